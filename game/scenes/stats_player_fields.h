// The fields of a player record that the game statistics' frame update sums (game_stats.h).
#pragma once
#include <cstdint>

#include "game/play/players.h"

namespace scenes {
// What the frame update sums of a player record (play::player_record) besides its own names:
// the game result's score word and a u16 of the game result.
namespace stats_player_fields {
inline constexpr uint32_t kScoreSum =
    play::player_record::kResultGame + play::player_result::kScore;  // u32
inline constexpr uint32_t kCountSum = 0x106;                         // u16
}  // namespace stats_player_fields
}  // namespace scenes
