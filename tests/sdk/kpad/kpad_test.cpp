/*
 * Feeds host input to the remote-reading calls and checks the status record they write into guest
 * memory. A test sets up a remote's live state, reads a channel, then compares the record field by
 * field. Reads depend on earlier ones, because press and release edges come from the difference
 * with the buttons held before. The last test covers tuning values, which are kept per channel
 * with a count of how often they were set.
 */
#include "sdk/kpad/kpad.h"

#include <vector>

#include "tests/support/guest_test.h"

namespace {
namespace st = kpad::status;
constexpr uint32_t kStatus = 0x80500000;

class KpadTest : public GuestTest {};

// Pressed is what is held now and was not before; released is the reverse. Going from B and A to A
// and Home gives Home pressed and B released, while A shows in neither. The steps build on one
// another, so their order matters.
TEST_F(KpadTest, ReadsGiveHeldButtonsWithTheirPressAndReleaseEdges) {
  struct Step {
    uint32_t held, want_pressed, want_released;
  } steps[] = {
      {kRemoteB, kRemoteB, 0},
      {kRemoteB | kRemoteA, kRemoteA, 0},
      {kRemoteA | kRemoteHome, kRemoteHome, kRemoteB},
      {kRemoteA | kRemoteHome, 0, 0},
      {0, 0, kRemoteA | kRemoteHome},
  };
  for (const Step& s : steps) {
    host_input_live().remote[0].hold(s.held);
    ASSERT_EQ(hle_KPADRead(0, kStatus, 1), 1);
    EXPECT_EQ(R32(kStatus + st::kHeld), s.held);
    EXPECT_EQ(R32(kStatus + st::kPressed), s.want_pressed) << s.held;
    EXPECT_EQ(R32(kStatus + st::kReleased), s.want_released) << s.held;
  }
  EXPECT_EQ(kpad_channel(0).reads, std::size(steps));
}

TEST_F(KpadTest, AGoodSampleCarriesPointerAccelerationAndExtension) {
  RemoteInput& r = host_input_live().remote[1];
  r.aim(0.5f, -0.25f);
  // These values are exact in binary, so the float comparisons below need no tolerance.
  r.accel[0] = 0.125f, r.accel[1] = -1.5f, r.accel[2] = 2.0f;
  r.ext_buttons = 0xC003;
  r.ext_stick[0] = -0.75f, r.ext_stick[1] = 0.5f;
  r.device_type = 2;
  // Filling one record and four bytes more with 0xEE shows both that unset fields are cleared and
  // that nothing is written past the record, though the call offers room for 16.
  put_bytes(kStatus, std::vector<uint8_t>(st::kSize + 4, 0xEE));
  ASSERT_EQ(hle_KPADRead(1, kStatus, 16), 1);
  EXPECT_EQ(RF32(kStatus + st::kPointerX), 0.5f);
  EXPECT_EQ(RF32(kStatus + st::kPointerY), -0.25f);
  EXPECT_EQ(RS8(kStatus + st::kPointerValid), 2);
  EXPECT_EQ(RF32(kStatus + st::kAccel), 0.125f);
  EXPECT_EQ(RF32(kStatus + st::kAccel + 4), -1.5f);
  EXPECT_EQ(RF32(kStatus + st::kAccel + 8), 2.0f);
  EXPECT_EQ(R32(kStatus + st::kExtButtons), 0xC003u);
  EXPECT_EQ(RF32(kStatus + st::kExtStickX), -0.75f);
  EXPECT_EQ(RF32(kStatus + st::kExtStickY), 0.5f);
  EXPECT_EQ(R8(kStatus + st::kDeviceType), 2u);
  EXPECT_EQ(R8(kStatus + st::kError), 0u);
  EXPECT_EQ(R32(kStatus + 128), 0u) << "the fields not set are cleared";
  EXPECT_EQ(R8(kStatus + st::kSize), 0xEEu) << "one record written";
}

TEST_F(KpadTest, ErrorsAndVanishedDevicesCarryOnlyTheirBytes) {
  struct Case {
    int8_t error;
    int16_t read_type;
    uint8_t want_type;
    // An error leaves the remembered buttons alone, so B, still held, gives no new edge. A
    // vanished device forgets them, so B counts as pressed again.
    uint32_t want_pressed_after;  // pressed on the next good read of B held
  } cases[] = {
      {-2, -1, kRemoteDevCore, 0},         // the edge of B was already reported
      {-7, -1, kRemoteDevCore, 0},         //
      {0, kRemoteDevNone, 253, kRemoteB},  // the device left: B is new when it comes back
  };
  for (const Case& k : cases) {
    // Clears the buttons remembered from the previous case; otherwise the first read of B might
    // report no edge.
    kpad_reset();
    host_input_reset();
    RemoteInput& r = host_input_live().remote[0];
    r.hold(kRemoteB);
    // Uses up B's press edge before the fault is set.
    hle_KPADRead(0, kStatus, 1);
    r.read_error = k.error;
    r.read_device_type = k.read_type;
    r.aim(0.5f, 0.5f);
    // A failed sample still counts as one record read; the error and device type bytes tell it
    // apart. The aim set above must not reach the pointer field.
    ASSERT_EQ(hle_KPADRead(0, kStatus, 1), 1);
    EXPECT_EQ(RS8(kStatus + st::kError), k.error);
    EXPECT_EQ(R8(kStatus + st::kDeviceType), k.want_type);
    EXPECT_EQ(R32(kStatus + st::kHeld), 0u);
    EXPECT_EQ(RF32(kStatus + st::kPointerX), 0.0f);
    r.read_error = 0;
    r.read_device_type = -1;
    hle_KPADRead(0, kStatus, 1);
    // The cast prints the error as a number, since an int8_t would be streamed as a character.
    EXPECT_EQ(R32(kStatus + st::kPressed), k.want_pressed_after) << int(k.error);
  }
}

TEST_F(KpadTest, NoRemoteOrNoRoomReadsNothing) {
  // A marker that any write to the record's first word would destroy.
  put_u32(kStatus, 0xABCDEF01);
  EXPECT_EQ(hle_KPADRead(2, kStatus, 1), 0) << "channel 2 is empty";
  EXPECT_EQ(hle_KPADRead(4, kStatus, 1), 0);
  EXPECT_EQ(hle_KPADRead(0, kStatus, 0), 0);
  EXPECT_EQ(hle_KPADRead(0, kStatus, -1), 0);
  EXPECT_EQ(R32(kStatus), 0xABCDEF01u);
}

TEST_F(KpadTest, TuningIsKeptPerChannel) {
  hle_KPADInit();
  hle_kpad_update_sensor_bar_geometry(1);
  hle_kpad_set_param_pair_a(1, 0.5f, 0.25f);
  hle_kpad_set_param_pair_b(1, 1.5f, 2.5f);
  hle_kpad_set_param_pair_c(0, 3.0f, 4.0f);
  hle_kpad_set_param_pair_d(1, -1.0f, 1e-3f);
  hle_kpad_set_scaled_params(1, 7.0f, 8.0f);
  hle_kpad_set_param_pair_a(1, 0.75f, 0.125f);
  hle_kpad_set_param_pair_a(9, 1.0f, 1.0f);  // no such channel: ignored
  EXPECT_EQ(kpad_inits(), 1u);
  const KpadChannel& k = kpad_channel(1);
  EXPECT_EQ(k.sensor_bar_updates, 1u);
  // The third member counts the sets: pair a was set twice, so it holds the later values and 2.
  // Pair c was set on channel 0 alone and stays at its default here.
  EXPECT_EQ(k.pair_a, (KpadPair{0.75f, 0.125f, 2}));
  EXPECT_EQ(k.pair_b, (KpadPair{1.5f, 2.5f, 1}));
  EXPECT_EQ(k.pair_c, KpadPair{});
  EXPECT_EQ(k.pair_d, (KpadPair{-1.0f, 1e-3f, 1}));
  EXPECT_EQ(k.scaled, (KpadPair{7.0f, 8.0f, 1}));
  EXPECT_EQ(kpad_channel(0).pair_c, (KpadPair{3.0f, 4.0f, 1}));
  EXPECT_EQ(kpad_channel(0).sensor_bar_updates, 0u);
}
}  // namespace
