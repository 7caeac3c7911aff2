// The remote library's high level as the game calls it: start-up, reading a channel into status
// records, the pointer tuning and the motors' switch-off. Reads come from the host input record
// (sdk/wpad/host_input.h); the tuning values are kept per channel for inspection (there is no
// sensor to process, so they change nothing). Only kpad_control_rumble has a known guest
// address; translated code calls the other host functions.
#pragma once
#include <cstdint>

#include "runtime/decl.h"
#include "sdk/wpad/host_input.h"

namespace kpad {
// Switches the rumble motors of channels 3, 2, 1 and 0 off.
GUEST_DECL(kpad_control_rumble, 8014043C, void());

// The status record KPADRead fills (132 bytes; the fields below are set, the rest cleared).
namespace status {
inline constexpr uint32_t kSize = 132;
inline constexpr uint32_t kHeld = 0;           // u32 buttons held (remote bits)
inline constexpr uint32_t kPressed = 4;        // u32 buttons pressed since the previous read
inline constexpr uint32_t kReleased = 8;       // u32 buttons released since the previous read
inline constexpr uint32_t kAccel = 12;         // 3 x f32 acceleration x, y, z
inline constexpr uint32_t kPointerX = 32;      // f32, normalised
inline constexpr uint32_t kPointerY = 36;      // f32
inline constexpr uint32_t kDeviceType = 92;    // u8: 253 no device
inline constexpr uint32_t kError = 93;         // s8: 0 good data
inline constexpr uint32_t kPointerValid = 94;  // s8
inline constexpr uint32_t kExtButtons = 96;    // u32 extension buttons
inline constexpr uint32_t kExtStickX = 108;    // f32
inline constexpr uint32_t kExtStickY = 112;    // f32
}  // namespace status
}  // namespace kpad

void hle_KPADInit();
// Reads channel `chan` into the status records at `buf` (room for `count`): writes the newest
// sample into the first record and returns 1; returns 0 without writing for a channel without
// a remote (or above 3) or a count below 1. A sample with a read error or no device carries only
// its device and error bytes and leaves the press and release edges for the next good sample.
int32_t hle_KPADRead(uint32_t chan, uint32_t buf, int32_t count);
void hle_kpad_update_sensor_bar_geometry(uint32_t chan);
void hle_kpad_set_param_pair_a(uint32_t chan, float a, float b);
void hle_kpad_set_param_pair_b(uint32_t chan, float a, float b);
void hle_kpad_set_param_pair_c(uint32_t chan, float a, float b);
void hle_kpad_set_param_pair_d(uint32_t chan, float a, float b);
void hle_kpad_set_scaled_params(uint32_t chan, float a, float b);
void hle_kpad_control_rumble();

// A channel's state as the game left it.
struct KpadPair {
  float a = 0, b = 0;
  uint32_t sets = 0;
  bool operator==(const KpadPair&) const = default;
};
struct KpadChannel {
  KpadPair pair_a, pair_b, pair_c, pair_d, scaled;
  uint32_t sensor_bar_updates = 0;
  uint32_t reads = 0;      // samples written
  uint32_t prev_held = 0;  // buttons of the last good sample
};
const KpadChannel& kpad_channel(uint32_t chan);  // chan 0..3
uint32_t kpad_inits();
void kpad_reset();
