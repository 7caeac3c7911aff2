// How the save block's routines find an entry's counters in the play statistics: each entry
// names a statistics block by a (group, sub-group) pair of a game-data table.
#pragma once
#include <cstdint>

#include "game/frontend/save_block.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/stage_table.h"
#include "runtime/guest.h"

namespace frontend {
struct EntryPair {
  uint32_t group, sub_group;
};
inline constexpr uint32_t kStatsSlots = 3, kStatsKinds = 3;

// Pair e of a table of ten pairs.
inline EntryPair entry_pair(uint32_t table, uint32_t e) {
  return {R32(table + 8 * e), R32(table + 8 * e + 4)};
}
inline uint32_t stats_block_of(EntryPair p) {
  return scenes::kGameStats + scenes::game_stats::kBlocks +
         p.group * scenes::game_stats::kSelectorARow + p.sub_group * scenes::game_stats::kBlockSize;
}
// Completion counter k (0-2) of the pair's block (the statistics' per-mode active-frame words).
inline uint32_t completion_counter(EntryPair p, uint32_t k) {
  return stats_block_of(p) + scenes::stats_block::kActiveFrames + 4 * k;
}
// Kind counter of slot m and kind k (0-2 each) of the pair's block.
inline uint32_t kind_counter(EntryPair p, uint32_t m, uint32_t k) {
  return stats_block_of(p) + scenes::stats_block::kEventCounts +
         scenes::stats_block::kEventCountsStride * m + 4 * k;
}
// The unlock flag that kind k of the pair's block stands for.
inline uint32_t unlock_index(EntryPair p, uint32_t k) {
  return R32(scenes::kStageListGrid + 36 * p.group + 12 * p.sub_group + 4 * k);
}
inline uint32_t unlock_flag_word(uint32_t f) {
  return kSaveBlock + save_block::kUnlockFlags + 4 * f;
}
}  // namespace frontend
