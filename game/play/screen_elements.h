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
// r3 transition kind 1-7, r4 completion routine (called once at the switch point): 1 started,
// -1 when one runs already or the kind has no handler, 0 without the module or for a bad kind.
GUEST_DECL(screen_transition_start, 800A97F0, int32_t(int32_t kind, uint32_t done));
// 1 while a transition runs, else 0.
GUEST_DECL(screen_transition_running, 800A9A10, int32_t());
}  // namespace play
