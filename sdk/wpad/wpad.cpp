/*
 * Answers the game's remote calls from the host input record and keeps what the game asked for in
 * one shared state. A probe can move the channel's script position, while the information request
 * only peeks, so asking for the battery leaves the script where it is. Motor commands change
 * nothing but that state.
 */
#include "sdk/wpad/wpad.h"

#include "runtime/guest.h"
#include "runtime/irq.h"
#include "runtime/runtime.h"

namespace {
WpadState g_wpad;

template <class T>
void push_bounded(std::deque<T>& q, T v, size_t cap) {
  if (q.size() == cap) q.pop_front();
  q.push_back(v);
}
}  // namespace

void hle_wpad_register_allocator(uint32_t alloc, uint32_t free) {
  g_wpad.alloc = alloc;
  g_wpad.free = free;
}

void hle_WPADInit() { ++g_wpad.inits; }

int32_t hle_WPADProbe(uint32_t chan, uint32_t type_out) {
  int32_t answer = kRemoteNone;
  uint32_t type = kRemoteDevNone;
  if (chan < kInputChannels) {
    const RemoteInput& r = host_input_remote_probe(chan);
    answer = r.probe;
    // A busy remote still reports its device type.
    if (answer != kRemoteNone) type = r.device_type;
  }
  if (type_out) W32(type_out, type);
  return answer;
}

void hle_WPADDisconnect(uint32_t chan) { push_bounded(g_wpad.disconnects, chan, 256); }

void hle_wpad_start_simple_sync() { ++g_wpad.syncs; }

int32_t hle_WPADGetInfoAsync(uint32_t chan, uint32_t info, uint32_t callback) {
  // The range test comes first because the peek indexes by channel unchecked.
  if (chan >= kInputChannels || host_input_remote_peek(chan).probe == kRemoteNone) return -1;
  ++g_wpad.info_requests[chan];
  // Captured at the request, so script steps before the delivery don't alter the reply.
  const bool low = host_input_remote_peek(chan).low_battery;
  // The answer comes back later, as the remote's reply would.
  post_irq([chan, info, callback, low](Ctx* c) {
    if (info) {
      mem_fill(info, 0, wpad::info::kSize);
      W32(info + wpad::info::kLowBattery, low ? 1 : 0);
    }
    if (callback) call<void>(c, callback, chan, 0u);
  });
  return 0;
}

void hle_WPADControlMotor(uint32_t chan, uint32_t command) {
  push_bounded(g_wpad.motor_calls, WpadMotorCall{chan, command}, kWpadMaxMotorCalls);
  if (chan >= kInputChannels) return;
  const uint32_t on = command == 1 ? 1 : 0;
  // Commands 1, 1, 0, 1 count two starts.
  if (on && !g_wpad.motor[chan]) ++g_wpad.motor_starts[chan];
  g_wpad.motor[chan] = on;
}

const WpadState& wpad_state() { return g_wpad; }
void wpad_reset() { g_wpad = WpadState{}; }

static const ResetHook k_reset_wpad_reset{&wpad_reset};
