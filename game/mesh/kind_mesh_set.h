// The kind-mesh set: one record, made by the particle system when it starts, holding ready-built
// meshes of the sixteen mesh kinds for the particle effects (a flat textured mesh per kind, all
// cut from one atlas texture, and four untextured pyramid meshes per kind), with the float
// table, the list and the slot array that the panel shatter works with, and a shared-texture
// reference byte. Also the per-kind dispatch that builds one kind's mesh.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// f1 base, f2 step of the float table: 1 when a set exists afterwards (built now or already
// there), 0 when the record or the atlas texture could not be had.
GUEST_DECL(mesh_kind_set_build, 80024560, int32_t(float base, float step));
// Frees the set and everything it holds (only a report when there is none).
GUEST_DECL(mesh_kind_set_release, 800247BC, void());
// r3 kind (0-15; anything else, read unsigned, only reports), r4 texture handle, r5 flag (low
// byte 0: the flat textured mesh, else the pyramid mesh), f1 scale: the kind's new mesh, or 0.
GUEST_DECL(mesh_kind_build, 80025E6C,
           uint32_t(int32_t kind, int32_t texture, uint8_t flag, float scale));
// Returns 1 (reached only through pointers in the game's data).
GUEST_DECL(mesh_kind_return_one, 800277EC, int32_t());
// r3 texture handle: drops one reference of the set's shared texture when it is that one (the
// texture itself is not released); otherwise only a report.
GUEST_DECL(mesh_kind_texture_unref, 800277F4, void(int32_t handle));

// mesh_kind_set_ptr (small data): the one mesh_kind_set, 0 when none exists.
inline constexpr uint32_t kMeshKindSetPtr = 0x803888C8u;

// `mesh_kind_set`: 424 bytes, heap category 7, not cleared (the build writes every field).
namespace mesh_kind_set {
inline constexpr uint32_t kSize = 424;
inline constexpr uint32_t kEntryList = 0;            // u32 list (capacity 64, smallest first)
inline constexpr uint32_t kSlotArray = 4;            // u32 array of slot_capacity words, category 7
inline constexpr uint32_t kFloatTable = 8;           // 20 x f32: base + i x step
inline constexpr uint32_t kSlotCapacity = 88;        // s32 entries of the slot array
inline constexpr uint32_t kFlatMeshes = 92;          // kKindCount x u32 meshes, one per kind
inline constexpr uint32_t kAtlasTexture = 156;       // u32 texture handle of every flat mesh
inline constexpr uint32_t kPyramidMeshes = 160;      // kPyramidCount x u32 meshes: kind j mod 16
inline constexpr uint32_t kSharedTexture = 416;      // u32 texture handle, 0 at build
inline constexpr uint32_t kSharedTextureRefs = 420;  // u8 reference byte, 0 at build
inline constexpr uint32_t kFloatTableCount = 20, kKindCount = 16, kPyramidCount = 64;
inline constexpr uint32_t kListCapacity = 64, kSlotCapacityAtBuild = 64;
inline constexpr int32_t kHeapCategory = 7;
}  // namespace mesh_kind_set

// The jump table of mesh_kind_build (a code address per kind).
inline constexpr uint32_t kMeshKindBuildTable = 0x801B6B98u;

// Image data: the atlas texture's name; the scale of every kind mesh (f32); the reports (the set
// exists already, no record, no atlas texture, release without a set, kind out of range, a
// refused shared-texture release).
inline constexpr uint32_t kMeshKindAtlasName = 0x801906ADu;
inline constexpr uint32_t kImgMeshKindScale = 0x80389E00u;
inline constexpr uint32_t kMeshKindSetExistsText = 0x80190640u;
inline constexpr uint32_t kMeshKindSetNoMemoryText = 0x8019067Bu;
inline constexpr uint32_t kMeshKindSetNoAtlasText = 0x801906C9u;
inline constexpr uint32_t kMeshKindSetNoneText = 0x801906FAu;
inline constexpr uint32_t kMeshKindRangeText = 0x801907C1u;
inline constexpr uint32_t kMeshKindUnrefText = 0x80190844u;
}  // namespace mesh
