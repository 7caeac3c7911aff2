// Rumble and view shake: timed rumble pulses of the players' remotes, and the rumble requests
// whose view shake moves the viewport by random offsets while it runs.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// r3 player (the remote channel), f1 game-clock time, f2 pulse length in seconds: starts a pulse.
GUEST_DECL(remote_rumble_set, 8004547C, void(uint32_t player, float now, float length));
// f1 game-clock time: switches off the pulses that have run out.
GUEST_DECL(remote_rumble_update, 800454C8, void(float now));
// Switches the motors of all four channels off (the pulse records are left).
GUEST_DECL(remote_rumble_stop, 8004555C, void());
// r3 channel: switches its motor off (the pulse records are left).
GUEST_DECL(remote_rumble_stop_b, 800455A0, void(uint32_t channel));
// f1 frame time in seconds: steps the rumble requests and the view shake.
GUEST_DECL(rumble_pattern_step, 800A6130, void(float frame_time));
}  // namespace video
