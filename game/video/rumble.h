// Rumble and view shake: timed rumble pulses of the players' remotes, and the rumble requests
// whose view shake moves the viewport by random offsets while it runs.
//
// Two modules of the game's image: the motor wrappers beside the remote input (rumble.cpp) and
// the rumble requests that gameplay calls (rumble_requests.cpp).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// ---- The motor wrappers ------------------------------------------------------------------------
// r3 player (the remote channel), r4 on flag: switches the motor; returns the player's
// remote_motor_state byte. No stop time is kept.
GUEST_DECL(remote_rumble_set_b, 80045430, uint32_t(uint32_t player, uint32_t on));
// r3 player (the remote channel), f1 game-clock time, f2 pulse length in seconds: starts a pulse.
GUEST_DECL(remote_rumble_set, 8004547C, void(uint32_t player, float now, float length));
// f1 game-clock time: switches off the pulses that have run out.
GUEST_DECL(remote_rumble_update, 800454C8, void(float now));
// Switches the motors of all four channels off (the pulse records are left).
GUEST_DECL(remote_rumble_stop, 8004555C, void());
// r3 channel: switches its motor off (the pulse records are left).
GUEST_DECL(remote_rumble_stop_b, 800455A0, void(uint32_t channel));

// ---- The rumble requests -----------------------------------------------------------------------
// r3 shake flag (1 starts a view shake), f1 shake amplitude, f2 shake duration in seconds:
// rumbles every player in play for the fixed pulse length and sets the shake request.
GUEST_DECL(rumble_pulse, 800A6054, void(int32_t shake, float amplitude, float duration));
// f1 frame time in seconds: steps the view shake (random offsets that decay over its duration).
GUEST_DECL(rumble_pattern_step, 800A6130, void(float frame_time));
// Cancels a running view shake; the view offsets keep their last values.
GUEST_DECL(rumble_reset, 800A62B0, void());

// remote_rumble_records: four records (stride 8), player i at + remote_rumble_record::kSize i.
inline constexpr uint32_t kRemoteRumbleRecords = 0x80221908u;
namespace remote_rumble_record {
inline constexpr uint32_t kSize = 8;
inline constexpr uint32_t kEndTime = 0;  // f32 game-clock time at which the pulse ends
inline constexpr uint32_t kRunning = 4;  // u8: 1 while a pulse runs
}  // namespace remote_rumble_record

// shake_request: the view shake of the last rumble request (16 bytes).
inline constexpr uint32_t kShakeRequest = 0x802E1FE0u;
namespace shake_request {
inline constexpr uint32_t kActive = 0;      // s32: 1 while a shake runs
inline constexpr uint32_t kDuration = 4;    // f32 seconds
inline constexpr uint32_t kElapsed = 8;     // f32 seconds since the request
inline constexpr uint32_t kAmplitude = 12;  // f32 offset scale at the start
}  // namespace shake_request

// Game data (f32): the pulse length of a rumble request in seconds (also the shake offsets'
// bias), the shake's elapsed time at its request, the decay base, the offset scale and the
// scale of the random numbers.
inline constexpr uint32_t kImgRumblePulseLength = 0x8038B990u;
inline constexpr uint32_t kImgShakeElapsedStart = 0x8038B994u;
inline constexpr uint32_t kImgShakeDecayBase = 0x8038B998u;
inline constexpr uint32_t kImgShakeOffsetScale = 0x8038B99Cu;
inline constexpr uint32_t kImgShakeRandomScale = 0x8038B9A0u;
}  // namespace video
