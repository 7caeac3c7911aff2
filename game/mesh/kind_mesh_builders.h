// The kind-mesh builders: every mesh of the kind-mesh set is made from a flat outline of three to
// six points in the x-y plane (game constants times a scale), read as a triangle strip, either as
// a double-sided flat polygon with a texture or as a closed pyramid over the polygon with a
// centre vertex at a fixed depth. Texture coordinates are the points' x and y moved by the
// kind's offset, so one atlas holds the art of all kinds.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 outline (n points of 3 x f32), r4 point count n, r5 texture handle, r6 kind: the flat
// double-sided mesh carrying the texture, or 0.
GUEST_DECL(mesh_kind_make_flat, 800263F8,
           uint32_t(uint32_t outline, int32_t count, int32_t texture, int32_t kind));
// r3 outline, r4 point count n (3 to 11), r5 kind: the closed pyramid mesh (n + 1 vertices, no
// texture), or 0; more than 12 points are also reported.
GUEST_DECL(mesh_kind_make_pyramid, 8002661C,
           uint32_t(uint32_t outline, int32_t count, int32_t kind));
// The per-kind builders of kinds 2, 4, 5, 6, 7, 13, 14 and 15: r3 texture handle, r4 flag (low
// byte 0: flat, else pyramid), f1 scale: the maker's result.
GUEST_DECL(mesh_kind_shape_2, 80026ACC, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_4, 80026B98, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_5, 80026C64, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_6, 80026D68, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_7, 80026E34, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_13, 80026F00, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_14, 80026FCC, uint32_t(int32_t texture, uint8_t flag, float scale));
GUEST_DECL(mesh_kind_shape_15, 8002712C, uint32_t(int32_t texture, uint8_t flag, float scale));

// mesh_kind_uv_offsets: 16 entries of (u offset, v offset), 2 x f32, one per kind.
inline constexpr uint32_t kMeshKindUvOffsets = 0x801B6B18u;
inline constexpr uint32_t kMeshKindUvOffsetStride = 8;

// mesh_kind_scratch: the pyramid's positions (12 x vec3), texture coordinates (12 x 2 f32) and
// indices (72 x u16), overwritten by every pyramid (mesh_create copies them).
inline constexpr uint32_t kMeshKindScratchUvs = 0x801EE578u;
inline constexpr uint32_t kMeshKindScratchPositions = 0x801EE5D8u;
inline constexpr uint32_t kMeshKindScratchIndices = 0x801EE668u;
inline constexpr int32_t kMeshKindScratchPoints = 12;  // the centre included

// Every kind mesh: its colour, name (image data) and flags word.
inline constexpr uint32_t kMeshKindColour = 0xFFBFBFBFu;
inline constexpr uint32_t kMeshKindName = 0x801907F9u;
inline constexpr uint32_t kMeshKindFlags = 275;
inline constexpr int32_t kMeshKindHeapCategory = 7;  // the flat maker's temporary arrays

// Image constants (f32): the texture-coordinate bias B; the z of every outline point (also an
// unscaled outline coordinate); the outline coordinate at 0x80389E30; the fourteen outline
// coordinates from kImgKindOutline in steps of 4; the depth of the pyramid's centre (also the
// outline coordinate at index 11). The centre's weight is kImgMeshKindScale / n.
inline constexpr uint32_t kImgKindUvBias = 0x80389E10u;
inline constexpr uint32_t kImgKindOutlineZ = 0x80389E2Cu;
inline constexpr uint32_t kImgKindOutlineLow = 0x80389E30u;
inline constexpr uint32_t kImgKindOutline = 0x80389E48u;
inline constexpr uint32_t kImgKindOutlineCount = 14;
inline constexpr uint32_t kImgKindCentreZ = 0x80389E74u;

// Image data of the pyramid's report of an outline too long: the debug format, the routine's
// name, the source file and the assertion text, with the two lines they name.
inline constexpr uint32_t kMeshKindTooLongFormat = 0x80190804u;
inline constexpr uint32_t kMeshKindPyramidName = 0x801B6BD8u;
inline constexpr uint32_t kMeshKindSourceFileText = 0x8019082Bu;
inline constexpr uint32_t kMeshKindTooLongAssertText = 0x80190833u;
inline constexpr int32_t kMeshKindTooLongLine = 1195, kMeshKindTooLongAssertLine = 1196;
}  // namespace mesh
