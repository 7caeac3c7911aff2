// Name record accumulation: adds the counters of one ranking and statistics record
// (name_record, ranking_board.h) into another.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// r3 destination record, r4 source record (nothing when either is 0): sums the counters, keeps
// the larger of the two best values, copies the marks into the destination and the
// destination's marker byte into the source.
GUEST_DECL(texture_panel_record_copy, 8003737C, void(uint32_t dst, uint32_t src));

}  // namespace draw2d
