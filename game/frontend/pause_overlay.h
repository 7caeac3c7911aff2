// The pause overlay: a modal screen over the frozen game with a background and two buttons that
// both players point at, the textures drawn in screen space and the choices applied once per
// overlay frame. pause_overlay_run and pause_overlay_loop are the game top level's: the guest
// main's per-player step opens the overlay through them, and the image keeps them in this module
// beside the drawing and the choices.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 the pause_texture_set: unless the overlay is blocked, runs it with the sounds paused and
// the rumble stopped.
GUEST_DECL(pause_overlay_run, 8005128C, void(uint32_t set));
// r3 not used, r4 texture handle (0: none bound), r5 width, r6 height, r7 left x, r8 top y
// (screen pixels): draws one textured rectangle in screen space and puts back the projection
// that was current before.
GUEST_DECL(pause_overlay_draw, 800512DC,
           void(uint32_t set, uint32_t texture, int32_t width, int32_t height, int32_t x,
                int32_t y));
// r3 pause_texture_set: applies the players' choices (end the overlay, take the players out of
// play), stopping the rumble of all remotes.
GUEST_DECL(pause_choice_apply, 8005175C, void(uint32_t set));
// r3 the pause_texture_set: draws the overlay's frames until a button is chosen.
GUEST_DECL(pause_overlay_loop, 80051918, void(uint32_t set));

// pause_texture_set (56 bytes, its address in flow::kPauseOverlayBlock). Button states, one s32
// per player: 0 not pointed at, 1 pointed at, 2 chosen.
namespace pause_texture_set {
inline constexpr uint32_t kBackground = 0;                         // s32 texture handle
inline constexpr uint32_t kButton1State = 4;                       // 2 x s32
inline constexpr uint32_t kButton2State = 12;                      // 2 x s32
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

// ---- Game data ------------------------------------------------------------------------------
// The overlay's camera: its position and up vector (three floats each); it looks at the origin.
inline constexpr uint32_t kPauseCameraEye = 0x80196B28u;
inline constexpr uint32_t kPauseCameraUp = 0x80196B34u;

// ---- Image constants (f32) ------------------------------------------------------------------
// The projection's top and left, the vertices' depth, the texture's near edge, and the value a
// player taken out of play gets in +0x88.
inline constexpr uint32_t kImgPauseOrigin = 0x8038A690u;
inline constexpr uint32_t kImgPauseBottom = 0x8038A698u;
inline constexpr uint32_t kImgPauseRight = 0x8038A69Cu;
inline constexpr uint32_t kImgPauseNear = 0x8038A6A0u;
inline constexpr uint32_t kImgPauseFar = 0x8038A6A4u;
inline constexpr uint32_t kImgPauseTexEnd = 0x8038A6A8u;  // the texture's far edge
// The loop's: the rumble when a pointer enters a button, its clock and the cursor of an inactive
// player.
inline constexpr uint32_t kPauseRumbleStrength = 0x8038A694u;
inline constexpr uint32_t kPauseMsPerUnit = 0x8038A6B8u;        // milliseconds per time unit
inline constexpr uint32_t kPauseCursorOffscreen = 0x8038A6BCu;  // inactive player's cursor
}  // namespace frontend
