// Selection screen step and front-end rumble: the pointer selection of a front-end screen with its
// rumble pulse, the handling of a pressed button, and the reset of a screen that becomes current.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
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

// select_value_row (s32, 1..10) and select_value_column (s32, 0..3): the position the
// direction codes move on a screen of kind 13.
inline constexpr uint32_t kSelectValueRow = 0x803881E8u;
inline constexpr uint32_t kSelectValueColumn = 0x80388B78u;
// any_press_flag (u8): set by a press on a press-any-button screen.
inline constexpr uint32_t kAnyPressFlag = 0x80388B90u;
// The cross-fade that a press on the start screen begins: active byte, timer, target index.
inline constexpr uint32_t kCrossfadeActive = flow::kMenuTransitionActive;
inline constexpr uint32_t kCrossfadeTimer = flow::kMenuTransitionTime;
inline constexpr uint32_t kCrossfadeScreen = flow::kMenuNextScreen;
// load_phase_done (u8) and load_phase_active (u8) of the front-end screen step.
inline constexpr uint32_t kLoadPhaseDone = flow::kFrontendByte6C;
inline constexpr uint32_t kLoadPhaseActive = flow::kCursorHiddenA;

// Screen kinds handled by the step: the press-any-button screens 0..2, the start screen, the
// screen the intro leads to, and the screen whose direction codes move the value position.
inline constexpr int32_t kStartScreenKind = 6, kIntroNextScreenKind = 7, kValueGridScreenKind = 13;
inline constexpr int32_t kValueRows = 10, kValueColumns = 4;

// f32 image constants: the screen time before which a press on a kind 0 or 2 screen may be
// ignored, the rumble pulse length, the pause between pulses, the reset value of press_time.
inline constexpr uint32_t kImgPressIgnoreTime = flow::kFrontendHomeDelay;
inline constexpr uint32_t kImgRumblePulse = 0x8038A60Cu;
inline constexpr uint32_t kImgRumblePause = 0x8038A610u;
inline constexpr uint32_t kImgPressTimeReset = 0x8038A64Cu;
// Cue names (game data) of the screen changes: the start press's first cue and the cue that
// follows the intro and the start press.
inline constexpr uint32_t kStartPressCue = 0x8019471Bu;
inline constexpr uint32_t kScreenChangeCue = 0x801947A3u;
// The assertion arguments of a failed screen search: expression text and line (the source
// file is kMenuSourceFile).
inline constexpr uint32_t kNoScreenText = 0x801944DDu;
inline constexpr int32_t kNoScreenLine = 2446;
}  // namespace frontend
