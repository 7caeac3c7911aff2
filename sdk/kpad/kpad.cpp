/*
 * Turns the host's input for a channel into one guest status record, remembering the last good
 * sample's buttons so the next read can tell presses from releases. The tuning setters only store
 * and count their values. Per-channel state and the init counter last until the reset hook clears
 * them.
 */
#include "sdk/kpad/kpad.h"

#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/wpad/wpad.h"

namespace {
KpadChannel g_chan[kInputChannels];
uint32_t g_inits = 0;

// The member pointer picks the pair to store; an out-of-range channel is ignored, and `sets` grows
// even when the values are unchanged.
void set_pair(KpadPair KpadChannel::*which, uint32_t chan, float a, float b) {
  if (chan >= kInputChannels) return;
  KpadPair& p = g_chan[chan].*which;
  p.a = a;
  p.b = b;
  ++p.sets;
}
}  // namespace

void hle_KPADInit() { ++g_inits; }

int32_t hle_KPADRead(uint32_t chan, uint32_t buf, int32_t count) {
  if (chan >= kInputChannels || count < 1) return 0;
  const RemoteInput& r = host_input_remote_read(chan);
  KpadChannel& k = g_chan[chan];
  if (r.probe == kRemoteNone) {
    // Forgetting the held buttons makes one still down when the remote returns count as newly
    // pressed.
    k.prev_held = 0;
    return 0;
  }
  namespace st = kpad::status;
  // Clearing first means the early returns below leave zeros, not stale buttons or pointer data.
  mem_fill(buf, 0, st::kSize);
  // A negative `read_device_type` means no override.
  const uint8_t device = r.read_device_type >= 0 ? uint8_t(r.read_device_type) : r.device_type;
  W8(buf + st::kDeviceType, device);
  W8(buf + st::kError, uint8_t(r.read_error));
  ++k.reads;
  if (device == kRemoteDevNone) {
    k.prev_held = 0;
    return 1;
  }
  if (r.read_error != 0) return 1;
  W32(buf + st::kHeld, r.buttons);
  // Both edges need the old `prev_held`, so it is updated after them: 0b0110 then 0b0011 gives
  // pressed 0b0001, released 0b0100.
  W32(buf + st::kPressed, r.buttons & ~k.prev_held);
  W32(buf + st::kReleased, k.prev_held & ~r.buttons);
  k.prev_held = r.buttons;
  for (uint32_t i = 0; i < 3; ++i) WF32(buf + st::kAccel + 4 * i, r.accel[i]);
  WF32(buf + st::kPointerX, r.pointer_x);
  WF32(buf + st::kPointerY, r.pointer_y);
  W8(buf + st::kPointerValid, uint8_t(r.pointer_valid));
  W32(buf + st::kExtButtons, r.ext_buttons);
  WF32(buf + st::kExtStickX, r.ext_stick[0]);
  WF32(buf + st::kExtStickY, r.ext_stick[1]);
  return 1;
}

void hle_kpad_update_sensor_bar_geometry(uint32_t chan) {
  if (chan < kInputChannels) ++g_chan[chan].sensor_bar_updates;
}
void hle_kpad_set_param_pair_a(uint32_t chan, float a, float b) {
  set_pair(&KpadChannel::pair_a, chan, a, b);
}
void hle_kpad_set_param_pair_b(uint32_t chan, float a, float b) {
  set_pair(&KpadChannel::pair_b, chan, a, b);
}
void hle_kpad_set_param_pair_c(uint32_t chan, float a, float b) {
  set_pair(&KpadChannel::pair_c, chan, a, b);
}
void hle_kpad_set_param_pair_d(uint32_t chan, float a, float b) {
  set_pair(&KpadChannel::pair_d, chan, a, b);
}
void hle_kpad_set_scaled_params(uint32_t chan, float a, float b) {
  set_pair(&KpadChannel::scaled, chan, a, b);
}

void hle_kpad_control_rumble() {
  // Testing before decrementing lets the unsigned counter reach channel 0 and stop.
  for (uint32_t chan = kInputChannels; chan-- > 0;) hle_WPADControlMotor(chan, 0);
}
HLE_FN(8014043C, 4, kpad::kpad_control_rumble, hle_kpad_control_rumble);

const KpadChannel& kpad_channel(uint32_t chan) { return g_chan[chan % kInputChannels]; }
uint32_t kpad_inits() { return g_inits; }
void kpad_reset() {
  for (KpadChannel& k : g_chan) k = KpadChannel{};
  g_inits = 0;
}

static const ResetHook k_reset_kpad_reset{&kpad_reset};
