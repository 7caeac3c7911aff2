// Putting a player into play: the start button of a player (new start, continue, special
// action), the refill in the play scene and the start of partner mode.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 player: 1 when a start or continue was paid, else 0.
GUEST_DECL(player_start, 80086A30, int32_t(uint32_t player));
// r3 player: the start of a player who joins while the play scene runs; non-zero when started.
GUEST_DECL(player_start_scene, 800873E4, int32_t(uint32_t player));
// Starts partner mode: 1 when it was started, else 0.
GUEST_DECL(player_start_alt, 800878B0, int32_t());

// u8: the lives that a start, a continue or a refill gives.
inline constexpr uint32_t kStartLives = 0x801EE209u;
// u32 0-9: the setting that selects the three ramp values of a new start.
inline constexpr uint32_t kStartRampSetting = 0x801EE214u;
}  // namespace play
