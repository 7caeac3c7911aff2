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
}  // namespace scenes
