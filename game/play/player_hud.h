// Player HUD element commit and anchor: commits a player's pending HUD value with its cue and
// keeps the element's world anchor.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player.
GUEST_DECL(player_hud_commit, 8008C1B8, void(uint32_t player));
}  // namespace play
