// What the panel shatter's tests lay out: the shatter's image constants, the kinds' reference
// points and neighbour jump table, the math module's constants for the real vector routines, and
// a kind-mesh set with its list, key array, life table and meshes.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/game/mesh/shard_blocks.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/mesh/kind_mesh_builders.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/panel_shatter.h"
#include "game/system/lists.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace shatter_test {
// The shatter's constants as the tests use them (cells of 10 units, a goal of 20 cells).
struct Image {
  float unit = 1.0f, half = 0.5f, cone_a = 2.5f, cone_b = 0.75f, frame_limit = -4.0f;
  float no_key = -1.0f, cell = 10.0f, goal = 20.0f, zero = 0.0f, clamp_low = -0.5f;
  float far = 2.0f, speed = 0.125f, axis_tolerance = 0.001f, min_start = 1.0e6f,
        max_start = -1.0e6f;
};
inline void put_image(const Image& m = {}) {
  put_f32(mesh::kImgMeshKindScale, m.unit);
  put_f32(mesh::kImgKindUvBias, m.half);
  put_f32(mesh::kImgShatterConeA, m.cone_a);
  put_f32(mesh::kImgShatterConeB, m.cone_b);
  put_f32(mesh::kImgShatterFrameLimit, m.frame_limit);
  put_f32(mesh::kImgShatterNoKey, m.no_key);
  put_f32(mesh::kImgShatterCellSize, m.cell);
  put_f32(mesh::kImgShatterCellGoal, m.goal);
  put_f32(mesh::kImgKindOutlineZ, m.zero);
  put_f32(mesh::kImgKindOutlineLow, m.clamp_low);
  put_f32(mesh::kImgShatterFar, m.far);
  put_f32(mesh::kImgShatterSpeed, m.speed);
  put_f32(mesh::kImgShatterAxisTolerance, m.axis_tolerance);
  put_f32(mesh::kImgShatterMinStart, m.min_start);
  put_f32(mesh::kImgShatterMaxStart, m.max_start);
}

// Reference points of the sixteen kinds (cell units from the cell's centre): the kinds that push
// across an edge lie along it.
inline constexpr float kUv[16][2] = {{-0.4f, -0.1f}, {-0.3f, -0.4f}, {0.0f, -0.4f}, {0.3f, -0.4f},
                                     {0.4f, -0.1f},  {-0.3f, 0.4f},  {-0.2f, 0.1f}, {0.0f, -0.1f},
                                     {0.15f, -0.2f}, {0.25f, -0.1f}, {0.2f, 0.1f},  {0.1f, 0.05f},
                                     {0.4f, 0.25f},  {-0.1f, 0.2f},  {0.1f, 0.4f},  {0.35f, 0.4f}};
inline void put_uv_offsets() {
  for (uint32_t k = 0; k < 16; ++k)
    put_floats(mesh::kMeshKindUvOffsets + 8 * k, {kUv[k][0], kUv[k][1]});
}

// The math module's constants that its vector and turn routines read.
inline void put_math_constants() {
  put_unit_constants(1.0e-6f);
  put_f32(math::kImgParallelTolerance, 1.0e-5f);
  put_f32(math::kImgTurnSameThreshold, 1.0e-6f);
  put_floats(math::kImgCameraHeadingRef, {0.0f, 0.0f, 1.0f});
}

// The kind-mesh set as its build leaves it: a list (capacity 64, smallest key first, growable),
// a key array of 64 floats, the life table 10, 11, ... 29 and made-up mesh addresses.
inline constexpr uint32_t kSet = 0x80600000;
inline constexpr uint32_t kFlatMesh0 = 0x80700000, kPyramidMesh0 = 0x80710000;
inline constexpr uint32_t kMeshStride = 0x100;
inline float life_entry(uint32_t i) { return 10.0f + float(i); }
inline void put_kind_set(Ctx* c) {
  namespace ks = mesh::mesh_kind_set;
  put_u32(mesh::kMeshKindSetPtr, kSet);
  put_u32(kSet + ks::kEntryList, sys::list_create(c, 64u, 1, 1));
  put_u32(kSet + ks::kSlotArray, sys::mem_alloc(c, 256u, 7));
  put_u32(kSet + ks::kSlotCapacity, 64);
  for (uint32_t i = 0; i < ks::kFloatTableCount; ++i)
    put_f32(kSet + ks::kFloatTable + 4 * i, life_entry(i));
  for (uint32_t k = 0; k < 16; ++k)
    put_u32(kSet + ks::kFlatMeshes + 4 * k, kFlatMesh0 + kMeshStride * k);
  for (uint32_t j = 0; j < 64; ++j)
    put_u32(kSet + ks::kPyramidMeshes + 4 * j, kPyramidMesh0 + kMeshStride * j);
}
inline uint32_t key_array() { return R32(kSet + mesh::mesh_kind_set::kSlotArray); }
inline std::vector<float> keys(uint32_t n) {
  std::vector<float> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(RF32(key_array() + 4 * i));
  return out;
}
}  // namespace shatter_test
