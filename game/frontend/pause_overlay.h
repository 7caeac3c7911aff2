// The pause overlay: the textures and choices drawn over the frozen game while it is paused, and
// the players' choices applied once per overlay frame.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 not used, r4 texture handle (0: none bound), r5 width, r6 height, r7 left x, r8 top y
// (screen pixels): draws one textured rectangle in screen space and puts back the projection
// that was current before.
GUEST_DECL(pause_overlay_draw, 800512DC,
           void(uint32_t set, uint32_t texture, int32_t width, int32_t height, int32_t x,
                int32_t y));
// r3 pause_texture_set: applies the players' choices (end the overlay, take the players out of
// play), stopping the rumble of all remotes.
GUEST_DECL(pause_choice_apply, 8005175C, void(uint32_t set));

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
}  // namespace frontend
