// Status display prompts and the continue element: for a player position not in play, the start
// prompt or, for a player out of lives, the continue panel with its countdown.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// r3 player, r4 one-player byte, r5 variant flag, r6 fixed-alpha flag, r7 continue flag (low
// bytes tested): draws the player's status element.
GUEST_DECL(status_display_set_mode, 8008DBB0,
           void(uint32_t player, uint8_t one_player, uint8_t variant, uint8_t fixed_alpha,
                uint8_t continue_flag));
}  // namespace effects
