// The shared resource set: a resource record with a generated mesh, filled through the routine
// of a resource descriptor of the game's data; the play scenes and the game-loop task load it,
// refresh it each frame and release it.
#pragma once
#include <cstdint>

#include "game/system/resource_records.h"
#include "runtime/decl.h"

namespace scenes {
// r3 resource name: opens the descriptor, makes the record and its mesh and fills it; 1 when
// loaded, 0 or -1 as the resource open reported (the previous set is then left as it was).
GUEST_DECL(game_shared_resources_load, 80013858, int32_t(uint32_t name));
// Counts the refresh countdown down; while a set is loaded and the session state exists, fills
// the mesh again with the descriptor's value bounded by the refresh limit.
GUEST_DECL(game_shared_resources_update, 80013990, void());
// Runs the close hook of each descriptor loaded since the last release, releases the record.
GUEST_DECL(game_shared_resources_release, 80013A68, void());

// shared_resources_enabled: u8, non-zero while the shared set is held and drawn (the play
// draw hook draws its node while it is set; play_draw_node_flag).
inline constexpr uint32_t kSharedResourcesEnabled = 0x80388170u;
// shared_resource_record: the resource record (a scene node) of the set, or 0 (play_draw_node).
inline constexpr uint32_t kSharedResourceRecord = 0x803887B0u;
inline constexpr uint32_t kSharedResourceCount = 0x803887B4u;      // u32: loads since release
inline constexpr uint32_t kSharedResourceCountdown = 0x803887B8u;  // s8: frames to next refresh
inline constexpr uint32_t kSharedResourceLastValue = 0x80388138u;  // u32: the last refresh value
// The descriptor (a sys::media_record of the game's data); the release walks consecutive
// descriptors at its stride.
inline constexpr uint32_t kSharedResourceDescriptor = 0x801EB0E0u;
inline constexpr uint32_t kSharedRefreshLimit = 0x801EE280u;  // u32: highest refresh value
namespace shared_descriptor {
inline constexpr uint32_t kSize = sys::media_record::kSize;
inline constexpr uint32_t kValueBound = sys::media_record::kFrameCount;  // u32
inline constexpr uint32_t kMeshParamB = sys::media_record::kHeight;      // u16
inline constexpr uint32_t kMeshParamA = sys::media_record::kWidth;       // u16
inline constexpr uint32_t kSubValue = sys::media_record::kMovie;         // u32, into the mesh
inline constexpr uint32_t kFill = 0x38;  // u32 guest routine: r3 descriptor, r4 value
inline constexpr uint32_t kCloseHook = sys::media_record::kCloseHook;
}  // namespace shared_descriptor
// The record's flag bits changed by the load: 2 and 4 cleared, 8 set.
inline constexpr uint32_t kSharedRecordFlagsCleared = 2 | 4, kSharedRecordFlagsSet = 8;
// What the load and the refresh write into the generated mesh's material (mesh::mesh_material):
// the descriptor's movie into the first binding, the refresh value as its frame, and the quad
// flag.
// The countdown set by each refresh.
inline constexpr int32_t kSharedRefreshFrames = 10;
}  // namespace scenes
