// Stage 9 rows: the per-row update that draws a row's bands and decorations, ages its
// splashes, steps its figures and draws its marks and particle layer.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3 row of the current stage object, f1 frame step: draws the row back to front with its
// figures; nothing when there is no stage object or no row.
GUEST_DECL(stage9_row_update, 8007AD98, void(uint32_t row, float dt));

}  // namespace stages
