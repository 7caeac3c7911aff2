// The player event hub: applies a player's action to the candidate records (hits, points,
// combos, awards).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player, r4 count of candidate records, r5 flag byte (non-zero: a miss ends the combo and
// pays the bonus): 1 or 0.
GUEST_DECL(player_event_hub, 80088B40, int32_t(uint32_t player, int32_t count, int8_t flag));
}  // namespace play
