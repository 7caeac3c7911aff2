// The remote library's low level as the game calls it: start-up and the allocator of its device
// manager, probing a channel, dropping a remote, pairing, the information request and the
// rumble motors. The remotes are the host input record's (sdk/wpad/host_input.h); the motors,
// disconnections and pairing requests are recorded for inspection. None of these routines has
// a known guest address: translated code calls the host functions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "runtime/ctx.h"
#include "sdk/wpad/host_input.h"

namespace wpad {
// The information record that WPADGetInfoAsync fills (24 bytes; only these fields are set, the
// rest is cleared).
namespace info {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kLowBattery = 12;  // u32: 1 when the battery is low
}  // namespace info
}  // namespace wpad

// Installs the device manager's allocation and release functions (guest addresses). Nothing is
// allocated: there are no devices to manage.
void hle_wpad_register_allocator(uint32_t alloc, uint32_t free);
void hle_WPADInit();
// Channel `chan`'s state: 0 a remote is there, -1 none, another negative value busy. Stores the
// device type (253 for no remote) at `type_out` when it is not 0. Channels above 3 have none.
int32_t hle_WPADProbe(uint32_t chan, uint32_t type_out);
void hle_WPADDisconnect(uint32_t chan);
void hle_wpad_start_simple_sync();
// Fills the 24-byte record at `info` and calls `callback`(r3 = chan, r4 = 0) from the next
// interrupt delivery; returns 0. A channel without a remote answers -1 and never calls back.
int32_t hle_WPADGetInfoAsync(uint32_t chan, uint32_t info, uint32_t callback);
// command 1 starts the channel's motor, 0 stops it.
void hle_WPADControlMotor(uint32_t chan, uint32_t command);

// What the game asked of the library.
struct WpadMotorCall {
  uint32_t chan, command;
};
inline constexpr size_t kWpadMaxMotorCalls = 256;
struct WpadState {
  uint32_t alloc = 0, free = 0;  // the registered allocator
  uint32_t inits = 0, syncs = 0;
  std::deque<uint32_t> disconnects;  // channels, oldest first (the newest 256)
  uint32_t info_requests[kInputChannels]{};
  uint32_t motor[kInputChannels]{};         // 1 while running
  uint32_t motor_starts[kInputChannels]{};  // commands that started a stopped motor
  std::deque<WpadMotorCall> motor_calls;    // the newest kWpadMaxMotorCalls, oldest first
};
const WpadState& wpad_state();
void wpad_reset();
