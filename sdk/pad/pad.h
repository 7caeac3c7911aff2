// The GameCube controller library as the game calls it: reading the four channels' status
// records, clamping them, and resetting channels. The controllers are the host input record's
// (sdk/wpad/host_input.h). None of these routines has a known guest address: translated code
// calls the host functions.
#pragma once
#include <cstdint>

#include "sdk/wpad/host_input.h"

namespace pad {
// A channel's status record (12 bytes; four of them, channel n at + kSize * n).
namespace status {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kButtons = 0;    // u16
inline constexpr uint32_t kStickX = 2;     // s8
inline constexpr uint32_t kStickY = 3;     // s8
inline constexpr uint32_t kSubstickX = 4;  // s8
inline constexpr uint32_t kSubstickY = 5;  // s8
inline constexpr uint32_t kTriggerL = 6;   // u8
inline constexpr uint32_t kTriggerR = 7;   // u8
inline constexpr uint32_t kAnalogA = 8;    // u8
inline constexpr uint32_t kAnalogB = 9;    // u8
inline constexpr uint32_t kError = 10;     // s8: 0, kPadNoController, kPadNoData
}  // namespace status

// The clamp's limits: stick values within the dead zone read 0, larger ones are limited to the
// stick's range; trigger values below their threshold read 0.
inline constexpr int32_t kStickDeadZone = 15, kStickMax = 72, kSubstickMax = 59;
inline constexpr int32_t kTriggerThreshold = 30, kTriggerMax = 180;
}  // namespace pad

// Fills the four status records at `status` from the controllers; a channel with an error
// carries only its error byte (the rest cleared).
void hle_pad_read_status(uint32_t status);
// Clamps the sticks and triggers of the records read without error (the limits above).
void hle_pad_clamp_status(uint32_t status);
// Resets the channels whose bit 31 - n is set in `mask`.
void hle_pad_reset_channels(uint32_t mask);

struct PadState {
  uint32_t reads = 0, clamps = 0, resets = 0;
  uint32_t last_reset_mask = 0;
  uint32_t channel_resets[kInputChannels]{};
};
const PadState& pad_state();
void pad_reset();
