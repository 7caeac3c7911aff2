// The play session's special action: armed for a player, then run each frame by the session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player (byte): arms the session's special action for that player.
GUEST_DECL(special_start, 800AEEC0, void(uint8_t player));
}  // namespace play
