/*
 * Checks how controller input reaches the guest and how it is clamped. Host input is set per pad,
 * the read call writes it as status records at kPads, one per channel and kSize apart, and the
 * clamp call then changes those records in place. Channel resets are checked through the counters
 * of the pad state.
 */
#include "sdk/pad/pad.h"

#include "tests/support/guest_test.h"

namespace {
namespace st = pad::status;
constexpr uint32_t kPads = 0x80500000;

class PadTest : public GuestTest {};

// Stick values from -15 to 15 become 0, while 16 stays 16 because the dead zone is not subtracted.
// The main stick is limited to 72 and the second to 59; triggers below 30 become 0 and stop at
// 180.
TEST_F(PadTest, ClampZeroesTheDeadZoneAndLimitsTheRanges) {
  struct Case {
    int8_t in;
    int8_t want_stick, want_substick;
  } sticks[] = {{-128, -72, -59}, {-73, -72, -59}, {-60, -60, -59}, {-16, -16, -16},
                {-15, 0, 0},      {0, 0, 0},       {15, 0, 0},      {16, 16, 16},
                {59, 59, 59},     {60, 60, 59},    {72, 72, 59},    {127, 72, 59}};
  for (const Case& k : sticks) {
    PadInput& p = host_input_live().pad[1];
    p = PadInput{kPadOk, 0x1234, k.in, int8_t(-k.in), k.in, k.in, 0, 0, 200, 201};
    // The read has to come first in each round, as it replaces the values clamped in the round
    // before.
    hle_pad_read_status(kPads);
    hle_pad_clamp_status(kPads);
    const uint32_t s = kPads + st::kSize;
    EXPECT_EQ(RS8(s + st::kStickX), k.want_stick) << int(k.in);
    EXPECT_EQ(RS8(s + st::kSubstickX), k.want_substick) << int(k.in);
    EXPECT_EQ(RS8(s + st::kSubstickY), k.want_substick) << int(k.in);
    EXPECT_EQ(R16(s + st::kButtons), 0x1234u);
    EXPECT_EQ(R8(s + st::kAnalogA), 200u) << "analog buttons are not clamped";
  }
  struct Trig {
    uint8_t in, want;
  } triggers[] = {{0, 0}, {29, 0}, {30, 30}, {180, 180}, {181, 180}, {255, 180}};
  for (const Trig& k : triggers) {
    host_input_live().pad[0].trigger_l = k.in;
    host_input_live().pad[0].trigger_r = k.in;
    hle_pad_read_status(kPads);
    hle_pad_clamp_status(kPads);
    EXPECT_EQ(R8(kPads + st::kTriggerL), k.want) << int(k.in);
    EXPECT_EQ(R8(kPads + st::kTriggerR), k.want) << int(k.in);
  }
}

TEST_F(PadTest, RecordsWithAnErrorAreNotClamped) {
  put_u8(kPads + st::kSize * 3 + st::kError, uint8_t(kPadNoData));
  // 100 is above the stick limit of 72, so an unchanged value shows that the record was skipped.
  put_u8(kPads + st::kSize * 3 + st::kStickX, 100);
  hle_pad_clamp_status(kPads);
  EXPECT_EQ(R8(kPads + st::kSize * 3 + st::kStickX), 100u);
}

TEST_F(PadTest, ResetsAreCountedPerChannelBit) {
  // Channel 0 is the top bit and channel 3 is bit 28. Two calls were made, so `resets` is 2, and
  // channel 3 was in both.
  hle_pad_reset_channels((1u << 31) | (1u << 28));
  hle_pad_reset_channels(1u << 28);
  const PadState& s = pad_state();
  EXPECT_EQ(s.resets, 2u);
  EXPECT_EQ(s.last_reset_mask, 1u << 28);
  EXPECT_EQ(s.channel_resets[0], 1u);
  EXPECT_EQ(s.channel_resets[1], 0u);
  EXPECT_EQ(s.channel_resets[3], 2u);
}
}  // namespace
