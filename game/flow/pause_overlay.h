// The pause overlay: a modal screen with a background and two buttons that both players point at.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace flow {
// r3 the pause_texture_set: unless the overlay is blocked, runs it with the sounds paused and
// the rumble stopped.
GUEST_DECL(pause_overlay_run, 8005128C, void(uint32_t set));
// r3 the pause_texture_set: draws the overlay's frames until a button is chosen.
GUEST_DECL(pause_overlay_loop, 80051918, void(uint32_t set));

// pause_texture_set (56 bytes, its address in kPauseOverlayBlock). Button states, one s32 per
// player: 0 not pointed at, 1 pointed at, 2 chosen.
namespace pause_texture_set {
inline constexpr uint32_t kBackground = 0;                         // s32 texture handle
inline constexpr uint32_t kButton1State = 4;                       // s32 x 2
inline constexpr uint32_t kButton2State = 12;                      // s32 x 2
inline constexpr uint32_t kButton1Texture = 20, kButton1Lit = 24;  // s32: the lit one while pointed
inline constexpr uint32_t kButton2Texture = 32, kButton2Lit = 36;  // s32
inline constexpr uint32_t kExtraTexture = 40;                      // s32: loaded with the others
inline constexpr uint32_t kLoadWord = 44;                          // s32: set at load time
inline constexpr uint32_t kPrevTick = 48;  // u32: low time-base word of the last frame
inline constexpr uint32_t kTime = 52;      // f32: running time
inline constexpr uint32_t kSize = 56;
}  // namespace pause_texture_set

inline constexpr uint32_t kPauseRunning = 0x80388BA8u;  // u32 pause_running: 1 while it runs
inline constexpr uint32_t kPauseBlocked = 0x80388AACu;  // u32: the overlay does not open

// Image constants (f32).
inline constexpr uint32_t kPauseRumbleStrength = 0x8038A694u;
inline constexpr uint32_t kPauseMsPerUnit = 0x8038A6B8u;        // milliseconds per time unit
inline constexpr uint32_t kPauseCursorOffscreen = 0x8038A6BCu;  // inactive player's cursor
}  // namespace flow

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

using flow::kPauseBlocked;                                       // u32: the overlay does not open
using flow::kPauseRunning;                                       // u32: 1 while the overlay runs
inline constexpr uint32_t kHomeMenuArg = flow::kHomeMenuObject;  // u32
inline constexpr uint32_t kRumbleRequestA = flow::kViewOffsetY,
                          kRumbleRequestB = flow::kViewOffsetX;
inline constexpr uint32_t kDrawingSkipped = flow::kResetRequest;  // u8
using flow::kPlayerTable;
inline constexpr uint32_t kPlayerRecordSize = 1376;
using flow::kControllerRecords;
inline constexpr uint32_t kControllerRecordSize = 32;

void f_8005128C(Ctx* c);  // pause_overlay_run
void f_80051918(Ctx* c);  // pause_overlay_loop
