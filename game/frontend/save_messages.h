// Save-data message screens: the message screens of the load and save phases and the two test
// modes that show them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// Draws the save screen's background quad with its stored constants (no arguments, no result).
GUEST_DECL(save_screen_draw_default, 80049608, void());
// Mode steps (the frame time in f1 is not read); return 1.
GUEST_DECL(load_screen_test_step, 80049638, int32_t(float frame_time));
GUEST_DECL(save_screen_test_step, 80052798, int32_t(float frame_time));
}  // namespace frontend
