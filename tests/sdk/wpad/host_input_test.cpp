// The host input record as the remote and controller stand-ins report it: the idle record, and
// scripts taken one record per poll.
#include "sdk/wpad/host_input.h"

#include <vector>

#include "sdk/kpad/kpad.h"
#include "sdk/pad/pad.h"
#include "sdk/wpad/wpad.h"
#include "tests/support/guest_test.h"

namespace {
namespace st = kpad::status;
constexpr uint32_t kType = 0x80500000, kStatus = 0x80500100, kPads = 0x80500400;

class HostInputTest : public GuestTest {
 protected:
  // One poll of a channel as the game's input_update makes it: a probe, and a read when the
  // probe found a readable remote. Returns the probe's answer.
  int32_t poll(uint32_t ch) {
    int32_t g = hle_WPADProbe(ch, kType);
    if (g == kRemoteReady && R32(kType) != kRemoteDevNone) hle_KPADRead(ch, kStatus, 1);
    return g;
  }
  // The game's round: channels 0 to 3 once each.
  std::vector<int32_t> round() {
    std::vector<int32_t> g;
    for (uint32_t ch = 0; ch < 4; ++ch) g.push_back(poll(ch));
    return g;
  }
};

TEST_F(HostInputTest, WithoutAScriptTwoIdleRemotesAndOneIdleControllerAnswer) {
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(round(), (std::vector<int32_t>{0, 0, -1, -1}));
    EXPECT_EQ(hle_WPADProbe(1, kType), 0);
    EXPECT_EQ(R32(kType), kRemoteDevCore);
    put_u32(kStatus + st::kHeld, 0xFFFFFFFF);
    put_u8(kStatus + st::kPointerValid, 9);
    EXPECT_EQ(hle_KPADRead(1, kStatus, 1), 1);
    EXPECT_EQ(R32(kStatus + st::kHeld), 0u);
    EXPECT_EQ(R32(kStatus + st::kPressed), 0u);
    EXPECT_EQ(R8(kStatus + st::kPointerValid), 0u) << "the pointer is off screen";
    EXPECT_EQ(R8(kStatus + st::kError), 0u);
    EXPECT_EQ(hle_WPADProbe(3, kType), -1);
    EXPECT_EQ(R32(kType), kRemoteDevNone);
  }
  hle_pad_read_status(kPads);
  const int8_t want_err[4] = {kPadOk, kPadNoController, kPadNoController, kPadNoController};
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(RS8(kPads + pad::status::kSize * n + pad::status::kError), want_err[n]) << n;
    EXPECT_EQ(R16(kPads + pad::status::kSize * n + pad::status::kButtons), 0u) << n;
  }
}

TEST_F(HostInputTest, EachRoundOfPollsTakesOneRecordPerChannelWhateverTheProbeAnswers) {
  std::vector<InputFrame> frames(6);
  frames[0].remote[0].hold(kRemoteA);
  frames[1].remote[0].absent();
  frames[2].remote[0].probe = kRemoteBusy;
  frames[3].remote[0].device_type = kRemoteDevNone;
  frames[4].remote[0].hold(kRemoteB).aim(0.25f, -0.5f);
  frames[5].remote[0].hold(kRemoteB);
  for (size_t i = 0; i < frames.size(); ++i) frames[i].remote[1].hold(uint32_t(i) << 8);
  frames[2].remote[2].probe = kRemoteReady;  // a third remote shows up once
  host_input_script(frames);

  struct Want {
    std::vector<int32_t> probes;
    uint32_t held0, held1;
  } want[] = {
      {{0, 0, -1, -1}, kRemoteA, 0x000},
      {{-1, 0, -1, -1}, kRemoteA, 0x100},
      {{-2, 0, 0, -1}, kRemoteA, 0x200},
      {{0, 0, -1, -1}, kRemoteA, 0x300},
      {{0, 0, -1, -1}, kRemoteB, 0x400},
      {{0, 0, -1, -1}, kRemoteB, 0x500},
      {{0, 0, -1, -1}, 0, 0},  // past the end: the idle live record
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    put_u32(kStatus + st::kHeld, kRemoteA);  // what an earlier read left
    std::vector<int32_t> probes;
    for (uint32_t ch = 0; ch < 4; ++ch) {
      probes.push_back(poll(ch));
      if (ch == 0) {
        EXPECT_EQ(R32(kStatus + st::kHeld), want[i].held0) << "round " << i;
      } else if (ch == 1) {
        EXPECT_EQ(R32(kStatus + st::kHeld), want[i].held1) << "round " << i;
      }
    }
    EXPECT_EQ(probes, want[i].probes) << "round " << i;
    for (uint32_t ch = 0; ch < 4; ++ch)
      EXPECT_EQ(host_input_remote_taken(ch), std::min(i + 1, frames.size())) << i << " ch " << ch;
  }
}

TEST_F(HostInputTest, ProbeAndReadOfAnEmptyChannelShareOneRecordAndAReadyProbeAloneTakesNone) {
  std::vector<InputFrame> frames(3);
  frames[0].remote[0].absent();
  frames[1].remote[0].hold(kRemoteOne);
  frames[2].remote[0].hold(kRemoteTwo);
  host_input_script(frames);
  // The Home menu's way: probe then read, every frame, whatever the probe says.
  EXPECT_EQ(hle_WPADProbe(0, kType), -1);
  EXPECT_EQ(hle_KPADRead(0, kStatus, 16), 0) << "no remote: no record";
  EXPECT_EQ(host_input_remote_taken(0), 1u);
  // A probe that finds a remote and is not followed by a read (the start-up's probe) leaves the
  // record to the next poll.
  EXPECT_EQ(hle_WPADProbe(0, kType), 0);
  EXPECT_EQ(hle_WPADProbe(0, kType), 0);
  EXPECT_EQ(host_input_remote_taken(0), 1u);
  EXPECT_EQ(hle_KPADRead(0, kStatus, 1), 1);
  EXPECT_EQ(R32(kStatus + st::kHeld), kRemoteOne);
  // Reads without probes take a record each.
  EXPECT_EQ(hle_KPADRead(0, kStatus, 1), 1);
  EXPECT_EQ(R32(kStatus + st::kHeld), kRemoteTwo);
  EXPECT_EQ(host_input_remote_taken(0), 3u);
}

TEST_F(HostInputTest, TheLiveRecordAppliesWithoutAndAfterAScriptAndAnEmptyScriptEndsOne) {
  host_input_live().remote[1].hold(kRemoteHome);
  hle_KPADRead(1, kStatus, 1);
  EXPECT_EQ(R32(kStatus + st::kPressed), kRemoteHome);
  std::vector<InputFrame> frames(1);
  frames[0].remote[1].hold(kRemotePlus);
  host_input_script(frames);
  hle_KPADRead(1, kStatus, 1);
  EXPECT_EQ(R32(kStatus + st::kHeld), kRemotePlus);
  hle_KPADRead(1, kStatus, 1);
  EXPECT_EQ(R32(kStatus + st::kHeld), kRemoteHome) << "the live record after the script";
  host_input_script(frames);
  host_input_script({});
  hle_KPADRead(1, kStatus, 1);
  EXPECT_EQ(R32(kStatus + st::kHeld), kRemoteHome);
  host_input_reset();
  hle_KPADRead(1, kStatus, 1);
  EXPECT_EQ(R32(kStatus + st::kHeld), 0u);
}

TEST_F(HostInputTest, TheControllersTakeOneRecordPerStatusRead) {
  std::vector<InputFrame> frames(2);
  frames[0].pad[0].buttons = 0x0100;
  frames[1].pad[0].error = kPadNoData;
  frames[1].pad[2] = PadInput{kPadOk, 0x0008, 1, 2, 3, 4, 5, 6, 7, 8};
  host_input_script(frames);
  hle_pad_read_status(kPads);
  EXPECT_EQ(R16(kPads + pad::status::kButtons), 0x0100u);
  EXPECT_EQ(host_input_pad_taken(), 1u);
  hle_pad_read_status(kPads);
  EXPECT_EQ(RS8(kPads + pad::status::kError), kPadNoData);
  EXPECT_EQ(get_bytes(kPads + 2 * pad::status::kSize, pad::status::kSize),
            (std::vector<uint8_t>{0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
  hle_pad_read_status(kPads);
  EXPECT_EQ(R16(kPads + pad::status::kButtons), 0u) << "the live record after the script";
  EXPECT_EQ(RS8(kPads + 2 * pad::status::kSize + pad::status::kError), kPadNoController);
  EXPECT_EQ(host_input_pad_taken(), 2u);
}
}  // namespace
