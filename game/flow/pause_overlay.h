// The pause overlay: a modal screen with a background and two buttons that both players point at.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// Pause record (56 bytes; pointer in the word 0x80388AA4).
inline constexpr uint32_t kPauseBackground = 0;   // s32 texture handle
inline constexpr uint32_t kPauseButton1 = 4;      // s32 x 2: button-1 state per player
inline constexpr uint32_t kPauseButton2 = 12;     // s32 x 2: button-2 state per player
inline constexpr uint32_t kPauseButton1Tex = 20;  // s32 (+24 while pointed at)
inline constexpr uint32_t kPauseButton1Lit = 24;
inline constexpr uint32_t kPauseButton2Tex = 32;  // s32 (+36 while pointed at)
inline constexpr uint32_t kPauseButton2Lit = 36;
inline constexpr uint32_t kPausePrevTick = 48;  // u32 low time-base word of the last frame
inline constexpr uint32_t kPauseTime = 52;      // f32 running time
// Button states: 0 not pointed at, 1 pointed at, 2 chosen.

inline constexpr uint32_t kPauseRunning = 0x80388BA8u;  // u32: 1 while the overlay runs
inline constexpr uint32_t kPauseBlocked = 0x80388AACu;  // u32: the overlay does not open
inline constexpr uint32_t kHomeMenuArg = 0x80388AA0u;   // u32
inline constexpr uint32_t kRumbleRequestA = 0x803888B0u, kRumbleRequestB = 0x803888B4u;
inline constexpr uint32_t kDrawingSkipped = 0x80388A9Cu;  // u8
inline constexpr uint32_t kPlayerTable = 0x8025A520u, kPlayerRecordSize = 1376;
inline constexpr uint32_t kControllerRecords = 0x80221828u, kControllerRecordSize = 32;

void f_8005128C(Ctx* c);  // pause_overlay_run
void f_80051918(Ctx* c);  // pause_overlay_loop
