// Player hits: the guard time, the lives, the move into the continue countdown and the hit
// feedback.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "runtime/decl.h"

namespace play {
// r3 player index, r4 feedback byte (non-zero: hit cues and status flash), r5 hit kind: one hit;
// 1 when it was taken, 0 when refused.
GUEST_DECL(player_take_hit, 80088480, int32_t(uint32_t player, int8_t feedback, int32_t kind));
// r3 feedback byte: an ordinary enemy attack on the player whose turn it is, passing the turn
// on; the player hit, or -1.
GUEST_DECL(player_hit_in_turn, 80088A18, int32_t(int8_t feedback));
// no_damage_mode: s32, 1 while no player takes hits.
inline constexpr uint32_t kNoDamageMode = flow::kSequenceFlagB;
}  // namespace play
