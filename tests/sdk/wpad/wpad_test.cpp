#include "sdk/wpad/wpad.h"

#include <vector>

#include "runtime/irq.h"
#include "sdk/kpad/kpad.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kInfo = 0x80500000, kCallback = 0x80600000, kType = 0x80500100;

class WpadTest : public GuestTest {};

TEST_F(WpadTest, TheInformationRequestAnswersLaterThroughTheCallback) {
  struct Case {
    bool low_battery;
    uint32_t want_word;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& k : cases) {
    host_input_live().remote[1].low_battery = k.low_battery;
    // The filler makes both steps visible: 0xEE still in place means the request has written
    // nothing yet, and zeros later mean the record was cleared around the battery word.
    put_bytes(kInfo, std::vector<uint8_t>(wpad::info::kSize, 0xEE));
    Fake cb(kCallback);
    EXPECT_EQ(hle_WPADGetInfoAsync(1, kInfo, kCallback), 0);
    EXPECT_EQ(cb.count(), 0u) << "the answer is not there at once";
    EXPECT_EQ(R32(kInfo + wpad::info::kLowBattery), 0xEEEEEEEEu);
    irq_check(&c);
    ASSERT_EQ(cb.count(), 1u);
    EXPECT_EQ(cb.call(0).arg(0), 1u);
    EXPECT_EQ(cb.call(0).arg(1), 0u);
    EXPECT_EQ(R32(kInfo + wpad::info::kLowBattery), k.want_word);
    EXPECT_EQ(R32(kInfo), 0u) << "the rest of the record is cleared";
  }
  EXPECT_EQ(wpad_state().info_requests[1], 2u);
}

TEST_F(WpadTest, AnEmptyChannelRefusesTheInformationRequest) {
  Fake cb(kCallback);
  // Channels 2 and 3 have no remote in the idle record, and 4 is past the last channel. A refused
  // request never reaches the callback.
  for (uint32_t ch : {2u, 3u, 4u}) EXPECT_EQ(hle_WPADGetInfoAsync(ch, kInfo, kCallback), -1) << ch;
  irq_check(&c);
  EXPECT_EQ(cb.count(), 0u);
}

TEST_F(WpadTest, ProbeWritesTheDeviceTypeOnlyWhereAsked) {
  host_input_live().remote[0].device_type = 5;
  put_u32(kType, 0x12345678);
  EXPECT_EQ(hle_WPADProbe(0, 0), 0);
  EXPECT_EQ(R32(kType), 0x12345678u);
  EXPECT_EQ(hle_WPADProbe(0, kType), 0);
  EXPECT_EQ(R32(kType), 5u);
  EXPECT_EQ(hle_WPADProbe(7, kType), -1) << "there are four channels";
  EXPECT_EQ(R32(kType), uint32_t(kRemoteDevNone));
  host_input_live().remote[0].probe = kRemoteBusy;
  EXPECT_EQ(hle_WPADProbe(0, kType), kRemoteBusy);
  EXPECT_EQ(R32(kType), 5u) << "a busy remote still names its type";
}

TEST_F(WpadTest, MotorsDisconnectionsAndPairingAreRecorded) {
  hle_wpad_register_allocator(0x80600100, 0x80600200);
  hle_WPADInit();
  // Channel 0 gets 1, 1, 0, 1 in all: the second call finds the motor running, so two starts are
  // counted while the history takes every call.
  hle_WPADControlMotor(0, 1);
  hle_WPADControlMotor(0, 1);
  hle_WPADControlMotor(1, 1);
  hle_WPADControlMotor(0, 0);
  hle_WPADControlMotor(0, 1);
  hle_WPADDisconnect(2);
  hle_WPADDisconnect(3);
  hle_wpad_start_simple_sync();
  const WpadState& s = wpad_state();
  EXPECT_EQ(s.alloc, 0x80600100u);
  EXPECT_EQ(s.free, 0x80600200u);
  EXPECT_EQ(s.inits, 1u);
  EXPECT_EQ(s.syncs, 1u);
  EXPECT_EQ(std::vector<uint32_t>(s.disconnects.begin(), s.disconnects.end()),
            (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(s.motor[0], 1u);
  EXPECT_EQ(s.motor[1], 1u);
  EXPECT_EQ(s.motor_starts[0], 2u) << "a start of a running motor is not a start";
  EXPECT_EQ(s.motor_calls.size(), 5u);

  // Sends command 0 to channels 3 down to 0. These calls are appended to the five above, which is
  // why the loop starts at 5.
  kpad::kpad_control_rumble(&c);
  std::vector<uint32_t> order;
  for (size_t i = 5; i < s.motor_calls.size(); ++i) {
    order.push_back(s.motor_calls[i].chan);
    EXPECT_EQ(s.motor_calls[i].command, 0u);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1, 0}));
  for (uint32_t ch = 0; ch < 4; ++ch) EXPECT_EQ(s.motor[ch], 0u) << ch;
}

TEST_F(WpadTest, TheMotorHistoryKeepsTheNewestCalls) {
  // Three calls too many push out i = 0, 1 and 2, so the oldest one kept is i = 3, on channel 3.
  for (uint32_t i = 0; i < kWpadMaxMotorCalls + 3; ++i) hle_WPADControlMotor(i % 4, i & 1);
  const WpadState& s = wpad_state();
  ASSERT_EQ(s.motor_calls.size(), kWpadMaxMotorCalls);
  EXPECT_EQ(s.motor_calls.front().chan, 3u);
  EXPECT_EQ(s.motor_calls.back().chan, (kWpadMaxMotorCalls + 2) % 4);
  wpad_reset();
  EXPECT_TRUE(wpad_state().motor_calls.empty());
}
}  // namespace
