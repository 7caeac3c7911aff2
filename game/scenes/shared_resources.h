// The shared resource set: a resource record with its generated mesh that the play scenes and
// the game-loop task load once, refresh each frame and release.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// r3 resource name: loads the shared set; 1 when loaded, 0 or -1 as the resource open reported.
GUEST_DECL(game_shared_resources_load, 80013858, int32_t(uint32_t name));
GUEST_DECL(game_shared_resources_update, 80013990, void());
GUEST_DECL(game_shared_resources_release, 80013A68, void());

// shared_resources_enabled: u8, non-zero while the shared set is held and drawn (the play
// draw hook draws its node while it is set).
inline constexpr uint32_t kSharedResourcesEnabled = 0x80388170u;
// shared_resource_record: the resource record of the set (its node is drawn each frame), or 0.
inline constexpr uint32_t kSharedResourceRecord = 0x803887B0u;
}  // namespace scenes
