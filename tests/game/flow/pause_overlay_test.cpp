/*
 * Runs the pause overlay's frame loop against fakes and checks the guest memory and calls that
 * result. In each frame the kStopRumble fake runs first: it counts the frame and clears the
 * running flag once a button is chosen or the frame limit is passed. The kInput fake then uses
 * that count to write the scripted aim and buttons. Tests of the loop script the input, call
 * loop(), then read the button states in the record at kRec or the recorded calls.
 */
#include "game/flow/pause_overlay.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kSoundPause = 0x800A7080, kSoundResume = 0x800A70A0;
constexpr uint32_t kRumbleStop = 0x8004555C, kRumbleUpdate = 0x800454C8;
constexpr uint32_t kRumbleSet = 0x8004547C, kRumbleStopB = 0x800455A0;
constexpr uint32_t kLoop = 0x80051918, kDraw = 0x800512DC, kStopRumble = 0x8005175C;
constexpr uint32_t kGetTime = 0x800C04A0, kInput = 0x80044DA0, kHome = 0x800477D8;
constexpr uint32_t kTimedOverlay = 0x80033BE8, kFrameBegin = 0x80043560, kFrameEnd = 0x800436C4;
constexpr uint32_t kActive = 0x80034498, kCursor = 0x80056F1C;
constexpr uint32_t kAim = 0x801EE8A0;
constexpr uint32_t kRec = 0x80520000;

class PauseOverlayTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // 243,000,000 / 4 / 1000 = 60,750; the time test builds its clock readings on this rate.
    put_u32(0x800000F8, 243'000'000);  // 60,750 ticks per ms
    put_f32(0x8038A6B8, 1000.0f);
    put_f32(0x8038A6BC, -100.0f);
    put_f32(0x8038A694, 0.75f);
    // Word 0 is the background's draw argument, words 1 and 2 hold the two players' button 1
    // states, words 3 and 4 their button 2 states. From offset 20 on, each word holds its own byte
    // offset, so a draw call's second argument shows which word was read.
    put_words(kRec, {10, 0, 0, 0, 0, 20, 24, 28, 32, 36});
    for (uint32_t a : {kRumbleUpdate, kRumbleSet, kRumbleStopB, kDraw, kGetTime, kInput, kHome,
                       kTimedOverlay, kFrameBegin, kFrameEnd, kCursor})
      fakes[a];
    fakes[kActive].returns(1);
    put_u32(kPlayerTable + 24, 1);
    put_u32(kPlayerTable + kPlayerRecordSize + 24, 1);
    // Player 2 points nowhere unless a test says otherwise.
    put_words(kAim + 32, {0, 0});
    // The closing rule of pause_overlay_stop_rumble, with a frame limit.
    fakes[kStopRumble].body([this](Ctx* t) {
      uint32_t rec = t->r[3];
      for (uint32_t i = 0; i < 2; ++i)
        if (R32(rec + 4 + 4 * i) == 2 || R32(rec + 12 + 4 * i) == 2) put_u32(kPauseRunning, 0);
      // The count goes up before the comparison, so limit_ = 1 lets frame 1 run whole and stops at
      // the start of frame 2, before input is read.
      if (++frame_ > limit_) put_u32(kPauseRunning, 0);
    });
    // Per-frame input: player 1's aim and pressed buttons.
    fakes[kInput].body([this](Ctx*) {
      // The count is already 1 in the first frame, so frame n reads entry n - 1. Past the end of
      // the script nothing is written and the last input stays in memory.
      if (frame_ - 1 < inputs_.size()) {
        auto [x, y, pressed] = inputs_[frame_ - 1];
        put_words(kAim, {uint32_t(x), uint32_t(y)});
        put_u32(kControllerRecords, 1);
        put_u32(kControllerRecords + 20, pressed);
      }
    });
  }
  // frame_ is not reset here: a second call in one test must set it to 0 first, or the limit is
  // already passed and the loop ends before reading input.
  void loop() {
    c.r[3] = kRec;
    f_80051918(&c);
  }
  // Button 1's state for player i: 0 not pointed at, 1 pointed at, 2 chosen. s2 gives the same for
  // button 2.
  uint32_t s1(uint32_t i = 0) const { return R32(kRec + 4 + 4 * i); }
  uint32_t s2(uint32_t i = 0) const { return R32(kRec + 12 + 4 * i); }
  Fakes fakes;
  size_t frame_ = 0, limit_ = 1;
  std::vector<std::tuple<int32_t, int32_t, uint32_t>> inputs_;
};

TEST_F(PauseOverlayTest, RunPausesAroundTheLoopUnlessBlocked) {
  Fake loop_fake(kLoop), pause(kSoundPause), resume(kSoundResume), stop(kRumbleStop);
  c.r[3] = kRec;
  f_8005128C(&c);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{kSoundPause, kRumbleStop, kLoop, kSoundResume}));
  EXPECT_EQ(loop_fake.call(0).arg(0), kRec);
  fake_call_order().clear();
  put_u32(kPauseBlocked, 1);
  f_8005128C(&c);
  EXPECT_TRUE(fake_call_order().empty());
}

// The borders lie outside: x counts from 149 to 490, y from 181 to 233 for button 1 and from 271
// to 323 for button 2. Entering a button rumbles once, hence the expected count s1 + s2.
TEST_F(PauseOverlayTest, HitTestEdges) {
  struct Case {
    int32_t x, y;
    uint32_t s1, s2;
  };
  const Case cases[] = {{148, 200, 0, 0}, {149, 181, 1, 0}, {490, 233, 1, 0},
                        {300, 234, 0, 0}, {300, 180, 0, 0}, {300, 271, 0, 1},
                        {490, 323, 0, 1}, {491, 300, 0, 0}, {300, 324, 0, 0}};
  for (const Case& k : cases) {
    frame_ = 0;
    inputs_ = {{k.x, k.y, 0}};
    size_t r0 = fakes[kRumbleSet].count();
    loop();
    EXPECT_EQ(s1(), k.s1) << k.x << "," << k.y;
    EXPECT_EQ(s2(), k.s2) << k.x << "," << k.y;
    EXPECT_EQ(fakes[kRumbleSet].count() - r0, k.s1 + k.s2);
  }
}

// Frame 1 points at button 1 (state 1), frame 2 presses (state 2), and frame 3 stops on seeing the
// 2. The limit of 10 is only a backstop.
TEST_F(PauseOverlayTest, PressWhilePointingChoosesAndClosesNextFrame) {
  limit_ = 10;
  inputs_ = {{300, 200, 0}, {300, 200, 0x1}, {300, 200, 0}};
  loop();
  EXPECT_EQ(frame_, 3u) << "chosen in frame 2, closed at the start of frame 3";
  EXPECT_EQ(s1(), 2u);
  EXPECT_EQ(fakes[kFrameEnd].count(), 2u);
  // Bit 1 pressed: both bits inverted, not cleared.
  EXPECT_EQ(R32(kControllerRecords + 20), 0x2u) << "frame 3 closes before reading input";
  ASSERT_EQ(fakes[kRumbleSet].count(), 1u) << "one rumble on entering";
  EXPECT_EQ(fakes[kRumbleSet].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[kRumbleSet].call(0).farg(1), 0.75);
  EXPECT_EQ(fakes[kRumbleStopB].count(), 1u);
}

// Bit 0 or bit 1 makes a press, and both bits are flipped: 1 becomes 2, 2 becomes 1, 7 becomes 4.
// A press raises one state from 1 to 2, trying button 1 first, so states 1, 1 become 2, 1.
TEST_F(PauseOverlayTest, PressedBitsAreInverted) {
  struct Case {
    uint32_t pressed, after;
    uint32_t s1_before, s2_before, s1_after, s2_after;
  };
  // The pointer is inside button 1 throughout, so a button-1 state of 0 becomes 1 after the press.
  const Case cases[] = {
      {0x1, 0x2, 1, 0, 2, 0}, {0x2, 0x1, 0, 1, 1, 2}, {0x7, 0x4, 1, 1, 2, 1},
      {0x1, 0x2, 0, 0, 1, 0},  // nothing at 1: no choice (the hit test then points it)
      {0x4, 0x4, 1, 0, 1, 0},  // neither bit: no press
  };
  for (const Case& k : cases) {
    frame_ = 0;
    inputs_.clear();
    // Entry clears the states: set them from input_update of the first frame.
    fakes[kInput].body([&](Ctx*) {
      put_words(kAim, {300, 200});
      put_u32(kControllerRecords, 1);
      put_u32(kControllerRecords + 20, k.pressed);
      put_u32(kRec + 4, k.s1_before);
      put_u32(kRec + 12, k.s2_before);
    });
    loop();
    EXPECT_EQ(R32(kControllerRecords + 20), k.after) << k.pressed;
    EXPECT_EQ(s1(), k.s1_after) << k.pressed;
    EXPECT_EQ(s2(), k.s2_after) << k.pressed;
  }
}

// An inactive player loses its states and has its cursor put at -100, -100. An active one whose
// state word is 2 is passed over: its states stay and it gets no cursor call.
TEST_F(PauseOverlayTest, InactiveAndNonPlayingPlayers) {
  fakes[kActive].body([](Ctx* t) { t->r[3] = t->r[3] == 0 ? 0 : 1; });  // player 1 inactive
  put_u32(kPlayerTable + kPlayerRecordSize + 24, 2);                    // player 2 not playing
  fakes[kInput].body([](Ctx*) {
    put_words(kRec + 4, {1, 1, 1, 1});
    put_words(kAim + 32, {300, 200});
  });
  loop();
  EXPECT_EQ(s1(0), 0u);
  EXPECT_EQ(s2(0), 0u);
  EXPECT_EQ(s1(1), 1u) << "kept";
  EXPECT_EQ(s2(1), 1u) << "kept";
  ASSERT_EQ(fakes[kCursor].count(), 1u);
  EXPECT_EQ(fakes[kCursor].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[kCursor].call(0).farg(0), -100.0);
  EXPECT_EQ(fakes[kCursor].call(0).farg(1), -100.0);
}

TEST_F(PauseOverlayTest, DrawsBackgroundAndHighlightedButtons) {
  inputs_ = {{300, 290, 0}};
  fakes[kInput].body([](Ctx*) {
    put_words(kAim, {300, 290});
    put_u32(kRec + 8, 1);  // player 2 points at button 1
  });
  loop();
  const auto& d = fakes[kDraw].calls();
  ASSERT_EQ(d.size(), 3u);
  auto args = [](const FakeCall& k) { return std::vector<uint32_t>(k.r + 3, k.r + 9); };
  EXPECT_EQ(args(d[0]), (std::vector<uint32_t>{kRec, 10, 640, 480, 0, 0}));
  EXPECT_EQ(args(d[1]), (std::vector<uint32_t>{kRec, 24, 343, 55, 148, 180}));
  EXPECT_EQ(args(d[2]), (std::vector<uint32_t>{kRec, 32, 343, 55, 148, 270}));
  EXPECT_EQ(fakes[kCursor].call(0).farg(0), 300.0);
  EXPECT_EQ(fakes[kCursor].call(0).farg(1), 290.0);

  put_u8(kDrawingSkipped, 1);
  frame_ = 0;
  loop();
  EXPECT_EQ(fakes[kDraw].count(), 3u) << "nothing drawn while skipped";
  EXPECT_EQ(fakes[kFrameBegin].count(), 2u);
}

// Frame 2 enters button 2 without clearing button 1, and frame 3 stays inside it, so only the
// first two frames rumble.
TEST_F(PauseOverlayTest, JumpBetweenButtonsRumblesAgain) {
  limit_ = 3;
  inputs_ = {{300, 200, 0}, {300, 300, 0}, {300, 300, 0}};
  loop();
  EXPECT_EQ(s1(), 1u) << "left highlighted until the pointer leaves both buttons";
  EXPECT_EQ(s2(), 1u);
  EXPECT_EQ(fakes[kRumbleSet].count(), 2u);
}

TEST_F(PauseOverlayTest, TimeAdvancesByElapsedMilliseconds) {
  limit_ = 3;
  uint32_t lows[] = {60'750 * 100, 60'750 * 250, 60'750 * 250 + 60'749};
  size_t n = 0;
  put_u32(kRec + kPausePrevTick, 0);
  fakes[kGetTime].body([&](Ctx* t) {
    // The 64-bit time is returned with its high word in r3 and low word in r4. Calls after the
    // third repeat the last reading, so no more time passes.
    t->r[3] = 0;
    t->r[4] = lows[std::min(n++, size_t(2))];
  });
  loop();
  // 100 ms, then 150 ms, then 0 ms (60,749 ticks round down): 0.1 + 0.15 seconds.
  const auto& u = fakes[kRumbleUpdate].calls();
  ASSERT_GE(u.size(), 3u);
  EXPECT_EQ(u[0].farg(0), double(0.1f));
  EXPECT_EQ(u[1].farg(0), double(0.1f + 0.15f));
  EXPECT_EQ(u[2].farg(0), double(0.1f + 0.15f));
  // The raw reading is stored, so the 60,749 ticks short of a millisecond are dropped, not carried
  // into the next frame.
  EXPECT_EQ(R32(kRec + kPausePrevTick), lows[2]);
}

TEST_F(PauseOverlayTest, HomeButtonRunsTheMenuOnce) {
  put_u32(kHomeMenuArg, 0x1234);
  fakes[kInput].body([](Ctx*) {
    put_u32(kControllerRecords + 24, 1);
    put_u32(kControllerRecords + 32 + 24, 1);
  });
  loop();
  ASSERT_EQ(fakes[kHome].count(), 1u);
  EXPECT_EQ(fakes[kHome].call(0).arg(0), 0x1234u);
}
}  // namespace
