/*
 * Drives the pause overlay's frame loop over guest memory, with the functions it calls replaced by
 * fakes, and checks the button states, rumble, cursors, drawing, clock and home menu that result.
 * Each frame starts in the faked pause_choice_apply, which advances frame_ and clears
 * kPauseRunning once a button is chosen or limit_ is passed; the faked input_update then writes
 * that frame's aim and buttons where the loop reads them. The loop clears its button states on
 * entry, so a test that needs a preset state writes it from input_update. A second run within one
 * test needs frame_ set back to 0.
 */
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/flow/main_module.h"
#include "game/frontend/pause_overlay.h"
#include "game/play/players.h"
#include "game/sound/sound_facade.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/clock.h"
#include "sdk/os/os.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;
using namespace frontend;
namespace pts = pause_texture_set;
namespace ctl = video::controller_record;
constexpr uint32_t kCtl = video::kControllerRecords;
constexpr uint32_t kAim = video::kPlayerAimRecords;
constexpr uint32_t kPlayers = play::kPlayerTable;
constexpr uint32_t kRec = 0x80520000;

class PauseOverlayTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The time base runs at a quarter of the bus clock, so 243,000,000 / 4 / 1000 gives the figure
    // the clock test below counts in.
    put_u32(boot::kBusClockWord, 243'000'000);  // 60,750 ticks per ms
    put_f32(kPauseMsPerUnit, 1000.0f);
    put_f32(kPauseCursorOffscreen, -100.0f);
    put_f32(kPauseRumbleStrength, 0.75f);
    // The words that are not zero all differ, so the texture argument of a draw shows which word
    // of the record it came from.
    put_words(kRec, {10, 0, 0, 0, 0, 20, 24, 28, 32, 36});
    fakes.add({video::remote_rumble_update, video::remote_rumble_set, video::remote_rumble_stop_b,
               frontend::pause_overlay_draw, os::OSGetTime, video::input_update,
               video::home_menu_run, video::aim_input_update, video::frame_begin, video::frame_end,
               video::player_cursor_draw});
    fakes[video::controller_is_active].returns(1);
    // State 1 puts a player in play; with state 2 the loop neither updates the player's buttons
    // nor draws the cursor.
    put_u32(kPlayers + play::player_record::kState, 1);
    put_u32(kPlayers + play::player_record::kSize + play::player_record::kState, 1);
    // Player 2 points nowhere unless a test says otherwise.
    put_words(kAim + video::aim_record::kSize, {0, 0});
    // The closing rule of pause_choice_apply, with a frame limit.
    fakes[frontend::pause_choice_apply].body([this](Ctx* t) {
      uint32_t rec = t->r[3];
      for (uint32_t i = 0; i < 2; ++i)
        if (R32(rec + pts::kButton1State + 4 * i) == 2 ||
            R32(rec + pts::kButton2State + 4 * i) == 2)
          put_u32(kPauseRunning, 0);
      // Counting comes before the frame's work, so a limit of 1 allows one whole frame: frame_
      // becomes 1 and passes, then 2 > 1 ends the loop. Without the limit, a test in which nobody
      // chooses would never return.
      if (++frame_ > limit_) put_u32(kPauseRunning, 0);
    });
    // Per-frame input: player 1's aim and pressed buttons.
    fakes[video::input_update].body([this](Ctx*) {
      // frame_ is already 1 during the first frame, hence the - 1. Once the list runs out nothing
      // is written, and memory keeps its last aim and buttons.
      if (frame_ - 1 < inputs_.size()) {
        auto [x, y, pressed] = inputs_[frame_ - 1];
        put_words(kAim, {uint32_t(x), uint32_t(y)});
        put_u32(kCtl + ctl::kConnected, 1);
        put_u32(kCtl + ctl::kPressed, pressed);
      }
    });
  }
  void loop() { pause_overlay_loop(&c, kRec); }
  uint32_t s1(uint32_t i = 0) const { return R32(kRec + pts::kButton1State + 4 * i); }
  uint32_t s2(uint32_t i = 0) const { return R32(kRec + pts::kButton2State + 4 * i); }
  Fakes fakes;
  size_t frame_ = 0, limit_ = 1;
  std::vector<std::tuple<int32_t, int32_t, uint32_t>> inputs_;
};

// The loop is itself a fake here, so only the order around it is tested: sound pauses and rumble
// stops before it, and sound resumes after it returns. With kPauseBlocked set, none of the four is
// called.
TEST_F(PauseOverlayTest, RunPausesAroundTheLoopUnlessBlocked) {
  Fake loop_fake(pause_overlay_loop), pause(sound::sound_pause_all),
      resume(sound::sound_resume_all), stop(video::remote_rumble_stop);
  pause_overlay_run(&c, kRec);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{sound::sound_pause_all, video::remote_rumble_stop,
                                   pause_overlay_loop, sound::sound_resume_all}));
  EXPECT_EQ(loop_fake.call(0).arg(0), kRec);
  fake_call_order().clear();
  put_u32(kPauseBlocked, 1);
  pause_overlay_run(&c, kRec);
  EXPECT_TRUE(fake_call_order().empty());
}

// The edges are exclusive: x counts from 149 to 490, and y from 181 to 233 for button 1 or 271 to
// 323 for button 2. The cases sit on either side of each limit, so 490 hits and 491 misses.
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
    // The fake's count carries over from case to case, so only the difference is compared: one
    // rumble for a hit and none for a miss.
    size_t r0 = fakes[video::remote_rumble_set].count();
    loop();
    EXPECT_EQ(s1(), k.s1) << k.x << "," << k.y;
    EXPECT_EQ(s2(), k.s2) << k.x << "," << k.y;
    EXPECT_EQ(fakes[video::remote_rumble_set].count() - r0, k.s1 + k.s2);
  }
}

// Frame 1 points at button 1 (state 0 to 1, one rumble), frame 2 presses (1 to 2), and frame 3
// ends in pause_choice_apply before any input is read. The limit of 10 is only a backstop, and the
// third input is never used.
TEST_F(PauseOverlayTest, PressWhilePointingChoosesAndClosesNextFrame) {
  limit_ = 10;
  inputs_ = {{300, 200, 0}, {300, 200, 0x1}, {300, 200, 0}};
  loop();
  EXPECT_EQ(frame_, 3u) << "chosen in frame 2, closed at the start of frame 3";
  EXPECT_EQ(s1(), 2u);
  EXPECT_EQ(fakes[video::frame_end].count(), 2u);
  // Bit 1 pressed: both bits inverted, not cleared.
  EXPECT_EQ(R32(kCtl + ctl::kPressed), 0x2u) << "frame 3 closes before reading input";
  ASSERT_EQ(fakes[video::remote_rumble_set].count(), 1u) << "one rumble on entering";
  EXPECT_EQ(fakes[video::remote_rumble_set].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[video::remote_rumble_set].call(0).farg(1), 0.75);
  EXPECT_EQ(fakes[video::remote_rumble_stop_b].count(), 1u);
}

// A press of either low bit flips both, as an exclusive or with 3: 0x7 becomes 0x4 and 0x2 becomes
// 0x1. It raises a state of 1 to 2, trying button 1 first, so with both at 1 only button 1 is
// chosen. The hit test runs afterwards and leaves a 2 alone.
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
    fakes[video::input_update].body([&](Ctx*) {
      put_words(kAim, {300, 200});
      put_u32(kCtl + ctl::kConnected, 1);
      put_u32(kCtl + ctl::kPressed, k.pressed);
      put_u32(kRec + pts::kButton1State, k.s1_before);
      put_u32(kRec + pts::kButton2State, k.s2_before);
    });
    loop();
    EXPECT_EQ(R32(kCtl + ctl::kPressed), k.after) << k.pressed;
    EXPECT_EQ(s1(), k.s1_after) << k.pressed;
    EXPECT_EQ(s2(), k.s2_after) << k.pressed;
  }
}

// An inactive controller and a player out of play are treated differently. The first has its
// button states cleared and its cursor drawn off screen; the second is passed over, so its states
// stay at 1 and no cursor is drawn although its aim lies on button 1.
TEST_F(PauseOverlayTest, InactiveAndNonPlayingPlayers) {
  // Player 1 inactive, player 2 not playing.
  fakes[video::controller_is_active].body([](Ctx* t) { t->r[3] = t->r[3] == 0 ? 0 : 1; });
  put_u32(kPlayers + play::player_record::kSize + play::player_record::kState, 2);
  fakes[video::input_update].body([](Ctx*) {
    put_words(kRec + pts::kButton1State, {1, 1, 1, 1});
    put_words(kAim + video::aim_record::kSize, {300, 200});
  });
  loop();
  EXPECT_EQ(s1(0), 0u);
  EXPECT_EQ(s2(0), 0u);
  EXPECT_EQ(s1(1), 1u) << "kept";
  EXPECT_EQ(s2(1), 1u) << "kept";
  ASSERT_EQ(fakes[video::player_cursor_draw].count(), 1u);
  EXPECT_EQ(fakes[video::player_cursor_draw].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[video::player_cursor_draw].call(0).farg(0), -100.0);
  EXPECT_EQ(fakes[video::player_cursor_draw].call(0).farg(1), -100.0);
}

TEST_F(PauseOverlayTest, TheSecondPlayersCursorIsDrawn) {
  fakes[video::controller_is_active].body([](Ctx* t) { t->r[3] = t->r[3] == 0 ? 0 : 1; });
  fakes[video::input_update].body([](Ctx*) {
    put_words(kAim + video::aim_record::kSize, {300, 200});
  });
  loop();
  const auto& d = fakes[video::player_cursor_draw].calls();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].arg(0), 1u);
  EXPECT_EQ(d[1].farg(0), 300.0);
  EXPECT_EQ(d[1].farg(1), 200.0);
}

TEST_F(PauseOverlayTest, DrawsBackgroundAndHighlightedButtons) {
  inputs_ = {{300, 290, 0}};
  fakes[video::input_update].body([](Ctx*) {
    put_words(kAim, {300, 290});
    put_u32(kRec + pts::kButton1State + 4, 1);  // player 2 points at button 1
  });
  loop();
  const auto& d = fakes[frontend::pause_overlay_draw].calls();
  ASSERT_EQ(d.size(), 3u);
  // Takes the six integer arguments, r3 to r8: record, texture, width, height, x and y.
  auto args = [](const FakeCall& k) { return std::vector<uint32_t>(k.r + 3, k.r + 9); };
  // The record's words hold 10 (background), 24 (button 1 lit) and 32 (button 2).
  EXPECT_EQ(args(d[0]), (std::vector<uint32_t>{kRec, 10, 640, 480, 0, 0}));
  EXPECT_EQ(args(d[1]), (std::vector<uint32_t>{kRec, 24, 343, 55, 148, 180}));
  EXPECT_EQ(args(d[2]), (std::vector<uint32_t>{kRec, 32, 343, 55, 148, 270}));
  EXPECT_EQ(fakes[video::player_cursor_draw].call(0).farg(0), 300.0);
  EXPECT_EQ(fakes[video::player_cursor_draw].call(0).farg(1), 290.0);

  // A pending reset request skips the drawing but not the frame: frame_begin still runs once more
  // while the draw count stays at 3. frame_ has to restart from 0, or the faked closing rule would
  // end the second run before its first frame.
  put_u8(kResetRequest, 1);
  frame_ = 0;
  loop();
  EXPECT_EQ(fakes[frontend::pause_overlay_draw].count(), 3u) << "nothing drawn while skipped";
  EXPECT_EQ(fakes[video::frame_begin].count(), 2u);
}

// Each button rumbles when its own state goes from 0 to 1. Moving straight from one to the other
// gives two rumbles, and the third frame, still on button 2, adds none.
TEST_F(PauseOverlayTest, JumpBetweenButtonsRumblesAgain) {
  limit_ = 3;
  inputs_ = {{300, 200, 0}, {300, 300, 0}, {300, 300, 0}};
  loop();
  EXPECT_EQ(s1(), 1u) << "left highlighted until the pointer leaves both buttons";
  EXPECT_EQ(s2(), 1u);
  EXPECT_EQ(fakes[video::remote_rumble_set].count(), 2u);
}

TEST_F(PauseOverlayTest, TimeAdvancesByElapsedMilliseconds) {
  limit_ = 3;
  // The last reading is one tick short of a further millisecond, to show that the division rounds
  // down.
  uint32_t lows[] = {60'750 * 100, 60'750 * 250, 60'750 * 250 + 60'749};
  size_t n = 0;
  put_u32(kRec + pts::kPrevTick, 0);
  fakes[os::OSGetTime].body([&](Ctx* t) {
    t->r[3] = 0;
    // Any reading after the third repeats the last value, which keeps the index inside the array.
    t->r[4] = lows[std::min(n++, size_t(2))];
  });
  loop();
  // 100 ms, then 150 ms, then 0 ms (60,749 ticks round down): 0.1 + 0.15 seconds.
  const auto& u = fakes[video::remote_rumble_update].calls();
  ASSERT_GE(u.size(), 3u);
  EXPECT_EQ(u[0].farg(0), double(0.1f));
  EXPECT_EQ(u[1].farg(0), double(0.1f + 0.15f));
  EXPECT_EQ(u[2].farg(0), double(0.1f + 0.15f));
  // The previous tick is the full reading, not one rounded to a millisecond, so the 60,749
  // leftover ticks are not carried into the next frame.
  EXPECT_EQ(R32(kRec + pts::kPrevTick), lows[2]);
}

// Both controllers raise the flag in the same frame, yet the menu runs once, and it receives the
// word stored at kHomeMenuObject rather than that address.
TEST_F(PauseOverlayTest, HomeButtonRunsTheMenuOnce) {
  put_u32(kHomeMenuObject, 0x1234);
  fakes[video::input_update].body([](Ctx*) {
    put_u32(kCtl + ctl::kHome, 1);
    put_u32(kCtl + ctl::kSize + ctl::kHome, 1);
  });
  loop();
  ASSERT_EQ(fakes[video::home_menu_run].count(), 1u);
  EXPECT_EQ(fakes[video::home_menu_run].call(0).arg(0), 0x1234u);
}

TEST_F(PauseOverlayTest, TheSecondControllersHomeButtonRunsTheMenu) {
  put_u32(kHomeMenuObject, 0x1234);
  fakes[video::input_update].body([](Ctx*) { put_u32(kCtl + ctl::kSize + ctl::kHome, 1); });
  loop();
  ASSERT_EQ(fakes[video::home_menu_run].count(), 1u);
}

// Sets the flag where a third record would be, which catches a scan that runs one record too far.
TEST_F(PauseOverlayTest, AHomeFlagPastTheTwoControllerRecordsIsNotRead) {
  put_u32(kHomeMenuObject, 0x1234);
  fakes[video::input_update].body([](Ctx*) { put_u32(kCtl + 2 * ctl::kSize + ctl::kHome, 1); });
  loop();
  EXPECT_EQ(fakes[video::home_menu_run].count(), 0u);
}
}  // namespace
