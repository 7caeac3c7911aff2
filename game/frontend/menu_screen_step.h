// The menu screen step: draws one front-end screen for one frame (its content, widgets and
// texts), or hands the frame to the save-data message screen while a save phase runs.
#pragma once
#include <cstdint>

#include "game/flow/frontend_mode.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "runtime/decl.h"

namespace frontend {
// r3 menu_screen_record, f1 horizontal offset.
GUEST_DECL(menu_screen_step, 8004CE64, void(uint32_t screen, float offset));

// The screen kinds with content of their own: the loader-wait screen with its pulsing item, the
// counter screen, the texture panel screen, and the two screens with a text below the items
// (the first only while no mode is selected).
inline constexpr int32_t kLoaderWaitScreenKind = 6, kCounterScreenKind = 12, kPanelScreenKind = 13,
                         kModeTextScreenKind = 14, kTextScreenKind = 15;

// loader_wait_done (u8): set by the first fade pass of a loader-wait screen; never cleared.
inline constexpr uint32_t kLoaderWaitDone = 0x80388B74u;
// loader_wait_active (u32): 1 while the step waits for the loader thread.
inline constexpr uint32_t kLoaderWaitActive = flow::kLoadingInProgress;
// menu_font (u32): the font object of the menu texts.
inline constexpr uint32_t kMenuFont = flow::kFrontendText;
// The loader thread's sleep while the step waits, in milliseconds.
inline constexpr uint32_t kLoaderWaitMs = 30;

// The two texts below the items (frontend_text_record kTextBelowItems, kModeTextBelowItems):
// the width of their widest line.
inline constexpr int32_t kBelowItemsWidth = 320;

// ---- Game data ------------------------------------------------------------------------------
// Four (dx, dy) float pairs: the counter text's shadow offsets; the counter's format.
inline constexpr uint32_t kCounterShadowOffsets = 0x80194158u;
inline constexpr uint32_t kCounterShadowCount = 4;
inline constexpr uint32_t kCounterFormat = 0x801947D0u;

// ---- Image constants ------------------------------------------------------------------------
// f64: the panel's period and its opacity scale; the pulsing item's period.
inline constexpr uint32_t kImgPanelPeriod = 0x8038A618u;
inline constexpr uint32_t kImgPanelOpacity = 0x8038A628u;
inline constexpr uint32_t kImgPulsePeriod = 0x8038A630u;
// f32: the panel's fade-in rate, the pulse's scale and divisor.
inline constexpr uint32_t kImgPanelRate = flow::kFrontendTransitionTime;
inline constexpr uint32_t kImgPulseScale = 0x8038A638u;
inline constexpr uint32_t kImgPulseDivisor = flow::kFrontendHomeDelay;
// f32: the counter text's position and scale; the lower texts' x (plus the offset) and y.
inline constexpr uint32_t kImgCounterX = 0x8038A63Cu;
inline constexpr uint32_t kImgCounterY = 0x8038A640u;
inline constexpr uint32_t kImgCounterScale = 0x8038A644u;
inline constexpr uint32_t kImgBelowItemsX = flow::kFrontendMoviePlaceC;
inline constexpr uint32_t kImgBelowItemsY = 0x8038A648u;
}  // namespace frontend
