// Stage 9: the splashes and shot marks of a row, put into their slots and drawn.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r11 row (set by the caller; r3 is not read), f1 screen x of the landing: takes the first free
// splash of the row; 1 when one was free, else 0.
GUEST_DECL(stage9_trail_add, 8007A66C, uint32_t(float x));
// r3 row (0 does nothing), r4 screen x, r5 colour word: takes the first free mark, or the oldest
// when all eight are live.
GUEST_DECL(stage9_ring_add, 8007A7C4, void(uint32_t row, int32_t x, uint32_t colour));
// r3 row, f1 frame step: ages the splashes that no figure sits in and the marks, and draws the
// back of each splash and the marks (behind the row's figures).
GUEST_DECL(stage9_group_draw_a, 8007A854, void(uint32_t row, float dt));
// r3 row, f1 frame step: the back pass's twin over the row's figures: ages the splashes as the
// back pass does (the marks it only draws) and draws the front of each splash and the marks.
GUEST_DECL(stage9_group_draw_b, 8007AB20, void(uint32_t row, float dt));
}  // namespace stages
