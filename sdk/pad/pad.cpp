/*
 * Copies the host's pad input into consecutive guest status records, one per channel, and in a
 * separate pass clamps their sticks and triggers in place. The read stores unclamped values, so
 * the clamp must follow it on the same records. Shared counters note each read, clamp and reset
 * call until the reset hook clears them.
 */
#include "sdk/pad/pad.h"

#include <cstdlib>

#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
PadState g_pad;

int32_t clamp_stick(int32_t v, int32_t max) {
  // The dead zone is cut off, not subtracted: a value just past it keeps its full size.
  if (std::abs(v) <= pad::kStickDeadZone) return 0;
  return v > max ? max : v < -max ? -max : v;
}
int32_t clamp_trigger(int32_t v) {
  if (v < pad::kTriggerThreshold) return 0;
  return v > pad::kTriggerMax ? pad::kTriggerMax : v;
}
}  // namespace

void hle_pad_read_status(uint32_t status) {
  namespace st = pad::status;
  ++g_pad.reads;
  const PadInput* in = host_input_pad_read();
  for (uint32_t n = 0; n < kInputChannels; ++n) {
    const PadInput& p = in[n];
    const uint32_t s = status + st::kSize * n;
    // Clearing first leaves a channel with an error showing neutral input beside its code, not the
    // previous read's buttons.
    mem_fill(s, 0, st::kSize);
    W8(s + st::kError, uint8_t(p.error));
    if (p.error != kPadOk) continue;
    W16(s + st::kButtons, p.buttons);
    W8(s + st::kStickX, uint8_t(p.stick_x));
    W8(s + st::kStickY, uint8_t(p.stick_y));
    W8(s + st::kSubstickX, uint8_t(p.substick_x));
    W8(s + st::kSubstickY, uint8_t(p.substick_y));
    W8(s + st::kTriggerL, p.trigger_l);
    W8(s + st::kTriggerR, p.trigger_r);
    W8(s + st::kAnalogA, p.analog_a);
    W8(s + st::kAnalogB, p.analog_b);
  }
}

void hle_pad_clamp_status(uint32_t status) {
  namespace st = pad::status;
  ++g_pad.clamps;
  for (uint32_t n = 0; n < kInputChannels; ++n) {
    const uint32_t s = status + st::kSize * n;
    if (RS8(s + st::kError) != kPadOk) continue;
    for (uint32_t f : {st::kStickX, st::kStickY})
      W8(s + f, uint8_t(clamp_stick(RS8(s + f), pad::kStickMax)));
    for (uint32_t f : {st::kSubstickX, st::kSubstickY})
      W8(s + f, uint8_t(clamp_stick(RS8(s + f), pad::kSubstickMax)));
    for (uint32_t f : {st::kTriggerL, st::kTriggerR}) W8(s + f, uint8_t(clamp_trigger(R8(s + f))));
  }
}

void hle_pad_reset_channels(uint32_t mask) {
  ++g_pad.resets;
  g_pad.last_reset_mask = mask;
  // Channel 0 is the mask's top bit: n = 0 tests 0x80000000, n = 1 tests 0x40000000.
  for (uint32_t n = 0; n < kInputChannels; ++n)
    if (mask & (1u << (31 - n))) ++g_pad.channel_resets[n];
}

const PadState& pad_state() { return g_pad; }
void pad_reset() { g_pad = PadState{}; }

static const ResetHook k_reset_pad_reset{&pad_reset};
