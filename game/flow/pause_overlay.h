// The pause overlay: a modal screen with a background and two buttons that both players point at.
#pragma once
#include <cstdint>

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
