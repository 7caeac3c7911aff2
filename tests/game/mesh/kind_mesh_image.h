// The image data the kind-mesh builders read, written by the tests: the outline constants, the
// texture-coordinate bias and per-kind offsets, the scale, the mesh name and the dispatch's jump
// table. The constants are chosen distinct and partly inexact in binary, so that a coordinate
// taken from the wrong constant, or rounded in double, shows.
#pragma once
#include <cstdint>

#include "game/mesh/kind_mesh_builders.h"
#include "game/mesh/kind_mesh_set.h"
#include "tests/support/guest_test.h"

namespace kind_image {
inline constexpr float kOutline[14] = {-1.0f, 1.5f,  0.3f, -0.75f, 2.0f,  -1.25f, 0.25f,
                                       1.7f,  -0.5f, 3.0f, 1.1f,   -2.0f, 0.75f,  -1.5f};
inline constexpr float kLow = 2.5f, kZ = 0.375f, kBias = 0.5f, kScale = 1.3f;
inline float uv_offset_u(uint32_t k) { return 0.0625f * float(k) + 0.1f; }
inline float uv_offset_v(uint32_t k) { return -0.03125f * float(k) - 0.2f; }
// The code addresses of the dispatch's sixteen cases, kind 0 to 15 (the game's jump table).
inline constexpr uint32_t kCases[16] = {
    0x80025E98, 0x80025F30, 0x80025FC8, 0x80025FD8, 0x80026070, 0x80026080, 0x80026090, 0x800260A0,
    0x800260B0, 0x80026144, 0x800261D8, 0x8002626C, 0x80026304, 0x8002639C, 0x800263AC, 0x800263BC};

inline void put_all() {
  for (uint32_t i = 0; i < 14; ++i) put_f32(mesh::kImgKindOutline + 4 * i, kOutline[i]);
  put_f32(mesh::kImgKindOutlineLow, kLow);
  put_f32(mesh::kImgKindOutlineZ, kZ);
  put_f32(mesh::kImgKindUvBias, kBias);
  put_f32(mesh::kImgMeshKindScale, kScale);
  for (uint32_t k = 0; k < 16; ++k) {
    put_f32(mesh::kMeshKindUvOffsets + mesh::kMeshKindUvOffsetStride * k, uv_offset_u(k));
    put_f32(mesh::kMeshKindUvOffsets + mesh::kMeshKindUvOffsetStride * k + 4, uv_offset_v(k));
    put_u32(mesh::kMeshKindBuildTable + 4 * k, kCases[k]);
  }
  put_str(mesh::kMeshKindName, "kind");
}
}  // namespace kind_image
