// Awards and bonus events: awards of numbered kinds (HUD element, extra life, special stock,
// points), each with its cue and a floating label.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player, r4 award kind (0-10), r5 address of the 3-float point of the label.
GUEST_DECL(player_award_bonus, 8008B254, void(uint32_t player, uint32_t kind, uint32_t point));
}  // namespace play
