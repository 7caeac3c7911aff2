// The front-end screen step: the per-frame logic of the screen being shown (save-data phases,
// intro, timed presses, transitions between screens), and the release of the two phases' message
// resources.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// Releases the load-phase message textures and font (the font word becomes 0).
GUEST_DECL(load_screen_release, 800487CC, void());
// r3 current menu_screen_record, f1 frame time in seconds.
GUEST_DECL(frontend_save_screen_step, 8004D5DC, void(uint32_t screen, float frame_time));
// Releases the save-phase message textures and font (the font word becomes 0).
GUEST_DECL(save_screen_release, 80051DF0, void());

// u8: set to 1 by a finished transition on a play-choice screen with both screen parameters set.
inline constexpr uint32_t kPendingStart = 0x80388B61u;
// s32: the count of the automatic screen changes of the time-out cycle.
inline constexpr uint32_t kTimeoutCounter = 0x80388B8Cu;
// kLoaderWaitActive (menu_screen_step.h) is reset from 1 to 0 while the play-choice screen is
// shown.

// Screen kinds the step treats apart: the two press-any-button screens of the idle cycle, the
// play-choice screen and the settings screen whose selectors the end of the load phase sets.
inline constexpr int32_t kIdleScreenKindA = 0, kIdleScreenKindB = 1, kPlayChoiceScreenKind = 12;
}  // namespace frontend
