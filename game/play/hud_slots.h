// HUD slot and triggers: switches a player's HUD slot to an element and re-arms it with a cue.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 element, r4 kind (1-8), r5 keep flag (byte), r6 player: 1 when the element was set up.
GUEST_DECL(hud_trigger, 800B331C,
           int32_t(uint32_t element, int32_t kind, uint8_t keep, uint32_t player));
}  // namespace play
