// The save block's progress from the play statistics: the unlock flags collected from the kind
// counters, and the entry states and the all-completed word from the completion counters.
#include "game/frontend/save_block.h"

#include "game/flow/frontend_mode.h"
#include "game/frontend/save_statistics.h"
#include "runtime/guest.h"

using namespace frontend;

namespace {
namespace sb = save_block;
uint32_t status_word(uint32_t e) { return kSaveBlock + sb::kEntryStatus + 4 * e; }
}  // namespace

// The table's flag indexes are used as they stand: the game's data holds 0-10.
GUEST_FN(80050B44, 304, frontend::save_block_collect_records) {
  if (R8(flow::kAllUnlockedFlag) != 0)
    for (uint32_t f = 0; f < sb::kFlagCount; ++f) W32(unlock_flag_word(f), 1);
  for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
    const EntryPair pair = entry_pair(kEntryPairsCollect, e);
    for (uint32_t m = 0; m < kStatsSlots; ++m)
      for (uint32_t k = 0; k < kStatsKinds; ++k)
        if (R32(kind_counter(pair, m, k)) != 0) W32(unlock_flag_word(unlock_index(pair, k)), 1);
    irq_check(c);
  }
}

// A lock passes on within one call from a lower entry to a higher one (the states are read as
// they are being rewritten); a prerequisite of higher index counts with its unlocked state.
GUEST_FN(80050C74, 440, frontend::save_block_records_check) {
  int32_t all = 1;
  for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
    const EntryPair pair = entry_pair(kEntryPairsCheck, e);
    bool done = false;
    for (uint32_t k = 0; k < kStatsKinds; ++k) done = done || R32(completion_counter(pair, k)) != 0;
    W32(status_word(e), done ? 1 : 0);
    if (!done) all = 0;
  }
  for (uint32_t e = 0; e < sb::kEntryCount; ++e) {
    bool ok = true;
    for (uint32_t i = 0; i < 3 && ok; ++i) {
      const int32_t r = RS32(kEntryPrerequisites + 12 * e + 4 * i);
      if (r != -1 && RS32(status_word(uint32_t(r))) != 1) ok = false;
    }
    if (!ok && R8(flow::kAllUnlockedFlag) == 0) W32(status_word(e), uint32_t(sb::kLocked));
    irq_check(c);
  }
  W32(kSaveBlock + sb::kAllCompleted, uint32_t(all));
  c->r[3] = kSaveBlock;  // left in r3; no result
}
