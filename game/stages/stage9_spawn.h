// Stage 9: a new figure enters a row.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3 row index, r4 start side (0 at the zero line moving right, else at the row's width moving
// left), r5 last-wave flag (the figure brakes): 255 for a row index of 7 or more, 1 when a figure
// was placed, 0 when the row is full or a figure still stands near the entry.
GUEST_DECL(stage9_marker_spawn, 80078AE8, uint32_t(uint8_t row, uint8_t side, uint8_t last));
}  // namespace stages
