// Player hits: the guard time, the lives, the move into the continue countdown and the hit
// feedback.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "runtime/decl.h"

namespace play {
// r3 player index, r4 feedback byte (non-zero: hit cues and status flash), r5 hit kind: one hit.
GUEST_DECL(player_take_hit, 80088480, void(uint32_t player, int8_t feedback, int32_t kind));
// no_damage_mode: s32, 1 while no player takes hits.
inline constexpr uint32_t kNoDamageMode = flow::kSequenceFlagB;
}  // namespace play
