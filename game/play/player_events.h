// The player event hub: resolves what a player's shot hit into destruction, points, combos and
// awards.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player index, r4 number of candidate results to apply, r5 0 (non-zero also starts the
// player's jobs for the fixed point).
GUEST_DECL(player_event_hub, 80088B40, void(uint32_t player, int32_t count, int32_t mode));
}  // namespace play
