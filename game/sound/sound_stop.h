// Stopping, pausing and resuming: cues stopped by voice mask, every player stopped at once, a
// voice taken from its holder for another cue, and pause-all / resume-all around the system
// menu.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// r3 voice mask: releases the current holder of every voice named (all its voices stop).
GUEST_DECL(sound_manager_stop, 8003D1C0, void(uint32_t mask));
// r3 player (0 does nothing), r4 voice index: the player gives the voice up; a player left
// without voices is released.
GUEST_DECL(sound_player_drop_voice, 8003D29C, void(uint32_t player, uint32_t voice));
// Releases all 32 players and clears the marks and the event ring.
GUEST_DECL(sound_manager_stop_all, 8003D3B0, void());
// The driver's pause-all: 0, or -1 without an output driver.
GUEST_DECL(sound_manager_pause_all, 8003D468, int32_t());
// The driver's resume-all: 0, or -1 without an output driver.
GUEST_DECL(sound_manager_resume_all, 8003D488, int32_t());
}  // namespace sound
