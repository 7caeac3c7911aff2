// Selection screen step and front-end rumble: the pointer selection of a front-end screen with its
// rumble pulse, the handling of a pressed button, and the reset of a screen that becomes current.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 screen record, r4 remote channel (for the rumble), r5 pointer x, r6 pointer y (pixels).
GUEST_DECL(menu_pointer_step, 8004C7AC,
           void(uint32_t screen, uint32_t channel, int32_t x, int32_t y));
// r3 screen record, r4 passed on to the activate method, r5 input code (one button bit).
GUEST_DECL(menu_select_step, 8004C9C8, void(uint32_t screen, uint32_t pass, uint32_t input));
// r3 screen record: resets its selection, clocks and highlights and stops all rumble motors.
GUEST_DECL(menu_screen_reset, 8004DDF8, void(uint32_t screen));

// screen_param_a, screen_param_b: s32 parameters posted by an image button, -1 when none.
inline constexpr uint32_t kScreenParamA = 0x80388B58u;
inline constexpr uint32_t kScreenParamB = 0x80388B5Cu;
}  // namespace frontend
