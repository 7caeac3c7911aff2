// The save block: the game's save data in memory (entry status, unlock flags, settings, rankings)
// with the checks and collections that keep its derived fields current.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// Sets the unlock flags from the kind counters.
GUEST_DECL(save_block_collect_records, 80050B44, void());
// Recomputes the entry status and the all-completed flag from the completion counters.
GUEST_DECL(save_block_records_check, 80050C74, void());
}  // namespace frontend
