// Screen-element transitions: one full-screen 2D transition at a time (a two-bar wipe or a short
// movie) with a completion callback at a fixed point inside it.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Creates the module: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(screen_elements_init, 800A952C, int32_t());
// f1 frame time: steps the running transition and calls its callback when due.
GUEST_DECL(screen_element_callback_run, 800A98B8, void(float frame_time));
}  // namespace play
