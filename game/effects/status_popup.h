// Status display popup and random value: the overlay drawn near the end of each frame and the
// random interval of a player's timed events.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// f1 frame time.
GUEST_DECL(status_display_draw_overlay, 8008E03C, void(float frame_time));
// A random float in the range the game data gives (one call of rand).
GUEST_DECL(status_display_randomize, 8008E8D0, float());
}  // namespace effects
