// Scoring: points added to or taken from a player's score (the score of the record's current
// result), with the combo multiplier, the partner redirection and the clamps to 0..9,999,999.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player index, r4 points, r5 use_combo byte (non-zero: multiply by the combo multiplier of
// the receiving record). Only a player in play scores; in partner mode player 1's points go to
// player 0's record.
GUEST_DECL(player_add_score, 800866A8, void(uint32_t player, int32_t points, uint8_t use_combo));
// The same arguments; the points are taken away.
GUEST_DECL(player_deduct_score, 80086774, void(uint32_t player, int32_t points, uint8_t use_combo));

inline constexpr int32_t kScoreMax = 9999999;
inline constexpr uint32_t kComboMultiplierMax = 10;
}  // namespace play
