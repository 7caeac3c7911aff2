// Floating score popups: short labels that appear where a player scored, pulse, fly to a
// column of six slots on that player's side of the screen and fade out; six entries per player.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// Allocates the popup block once and clears it.
GUEST_DECL(popup_table_init, 800A5888, void());
// f1 the frame's time step: moves and ages the popups.
GUEST_DECL(popup_step, 800A59D8, void(float time_step));
// Queues the live popups as screen texts.
GUEST_DECL(popup_draw, 800A5CFC, void());
}  // namespace text
