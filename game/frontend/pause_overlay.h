// The pause overlay: the textures and choices drawn over the frozen game while it is paused, and
// the players' choices applied once per overlay frame.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// r3 not used, r4 texture handle (0: none bound), r5 width, r6 height, r7 left x, r8 top y
// (screen pixels): draws one textured rectangle in screen space.
GUEST_DECL(pause_overlay_draw, 800512DC,
           void(uint32_t set, uint32_t texture, int32_t width, int32_t height, int32_t x,
                int32_t y));
// r3 pause_texture_set: applies the players' choices (end the overlay, take the players out of
// play), stopping the rumble of all remotes.
GUEST_DECL(pause_choice_apply, 8005175C, void(uint32_t set));
}  // namespace frontend
