// Game record and play statistics: the per-game statistics block (counters, timings, results
// per play) that the scenes and the front end read, and its summary for the statistics pages.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// Clears the game statistics block.
GUEST_DECL(game_records_clear, 80012A80, void());
// Recomputes the play-statistics summary that the statistics pages show.
GUEST_DECL(game_stats_summarise, 80012AB0, void());
// f1 frame time: adds it to the current block's scene time, or to the idle time.
GUEST_DECL(game_stats_add_time, 80012D50, void(float dt));
// r3 kind 0-2 (low byte): event_counts[mode][kind] += 1 while the play scene runs a valid game.
GUEST_DECL(game_stats_count_event, 800132D8, void(uint8_t kind));
}  // namespace scenes
