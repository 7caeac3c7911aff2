// The front-end screen step: the per-frame logic of the screen being shown (save-data phases,
// intro, timed presses, transitions between screens).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 current menu_screen_record, f1 frame time in seconds.
GUEST_DECL(frontend_save_screen_step, 8004D5DC, void(uint32_t screen, float frame_time));

// u8: set to 1 by a finished transition on a play-choice screen with both screen parameters set.
inline constexpr uint32_t kPendingStart = 0x80388B61u;
// s32: the count of the automatic screen changes of the time-out cycle.
inline constexpr uint32_t kTimeoutCounter = 0x80388B8Cu;
}  // namespace frontend
