/*
 * Runs single frames of frontend_save_screen_step on a menu screen record and checks what they
 * leave in guest memory and which calls they make, in order. A frame advances the screen clock and
 * stops the rumble if due, then serves an active load, save or intro phase. If no phase ends the
 * frame, the screen logic latches a press, navigates, changes screen or updates the widgets. The
 * fakes return results that tests set through fixture members. The last test covers the two
 * release routines of the load and save phases.
 */
#include "game/frontend/frontend_screen_step.h"

#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/math/text_roll.h"
#include "game/sound/sound_facade.h"
#include "game/text/bitmap_text.h"
#include "game/text/screen_text.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/rumble.h"
#include "runtime/frames.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
using namespace frontend;
namespace msr = menu_screen_record;
namespace sb = save_block;

// A widget finds its update method through this table in guest memory, which is how the fake at
// kUpdateMethod gets to see the calls.
constexpr uint32_t kVtable = 0x80530000;  // one table for the test's widgets
constexpr uint32_t kUpdateMethod = 0x80531000;
constexpr uint32_t kWidgets = 0x80540000;
constexpr float C0 = 0.0f;

uint32_t screen(uint32_t n) { return kMenuScreenTable + msr::kSize * n; }
uint32_t widget(uint32_t i) { return kWidgets + 0x60 * i; }

// Fixture with a menu table whose records start with distinct kinds, so a search by kind has one
// answer unless a test changes that. The members load_result, save_result and roll_result are read
// when a fake is called, so a test may set them between steps. Both machines report 1, still
// running, by default.
class FrontendScreenStepTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(flow::kFrontendZero, C0);
    put_u32(kVtable + widget_vtable::kUpdate, kUpdateMethod);
    // Screen n has kind 100 + n unless a test says otherwise; no screen shows a time.
    for (uint32_t n = 0; n < kMenuScreenCount; ++n) put_u32(screen(n) + msr::kScreenKind, 100 + n);
    // 99 is no index of the table, so a test that expects a change of screen cannot pass on a
    // leftover value.
    put_u32(kCurrentScreenIndex, 99);
  }
  void step(uint32_t record, float dt) {
    // The call order starts afresh here, so count_of() and the comparisons with a wanted list
    // cover one frame. The counts kept by the fakes run on, and tests take differences of them.
    fake_call_order().clear();
    frontend_save_screen_step(&c, record, dt);
  }
  // Gives screen n `count` widgets.
  void widgets(uint32_t n, uint32_t count) {
    // The widget objects are common to all screens: slot i of any screen set up here points to
    // widget(i), so an address identifies a widget but not its screen.
    put_u32(screen(n) + msr::kItemCount, count);
    for (uint32_t i = 0; i < count; ++i) {
      put_u32(widget(i) + frontend_widget::kVtable, kVtable);
      put_u32(screen(n) + msr::kItemSlots + 4 * i, widget(i));
    }
  }
  size_t count_of(uint32_t addr) const {
    size_t k = 0;
    for (uint32_t a : fake_call_order()) k += a == addr;
    return k;
  }
  // The records menu_screen_reset was given.
  std::vector<uint32_t> resets() const {
    std::vector<uint32_t> v;
    for (const FakeCall& k : reset.calls()) v.push_back(k.arg(0));
    return v;
  }

  Fake rumble_stop{video::remote_rumble_stop};
  Fake load_machine{load_state_machine, [this](Ctx* k) { k->r[3] = uint32_t(load_result); }};
  Fake save_machine{save_state_machine, [this](Ctx* k) { k->r[3] = uint32_t(save_result); }};
  Fake load_release{load_screen_release};
  Fake save_release{save_screen_release};
  Fake records_check{save_block_records_check};
  Fake layout{menu_items_layout};
  Fake collect{save_block_collect_records};
  Fake refresh{menu_items_refresh};
  Fake text_setup{frontend_text_setup};
  Fake reset{menu_screen_reset};
  Fake text_clear{text::screen_text_clear};
  Fake roll_step{math::text_roll_step, [this](Ctx* k) { k->r[3] = roll_result; }};
  Fake roll_stop{math::text_roll_stop};
  Fake cue{sound::sound_play_cue_c};
  Fake assert_hook{video::assert_fail};
  Fake update{kUpdateMethod};
  int32_t load_result = 1, save_result = 1;
  uint32_t roll_result = 0;
};

// ---- Clock and rumble -------------------------------------------------------------------------
TEST_F(FrontendScreenStepTest, ClockAdvancesAndTheRumbleStopsWhenOffOrPastItsEnd) {
  // The clock is advanced first and compared after: 1 + 0.5 = 1.5 is past an end of 1.25 and stops
  // the rumble, while an end of 1.5 is merely reached and does not. An inactive rumble is stopped
  // whatever the times.
  const struct Case {
    uint8_t active;
    float clock, dt, until;
    bool stopped;
  } cases[] = {
      {0, 1.0f, 0.5f, 9.0f, true},
      {0, 0.0f, 0.0f, 0.0f, true},
      {1, 1.0f, 0.5f, 1.25f, true},
      {1, 1.0f, 0.5f, 1.5f, false},
      {1, 1.0f, 0.5f, 2.0f, false},
      // 1 + 2^-24 rounds back to 1 in single precision: the clock equals the end, not past it.
      {1, 1.0f, 0x1p-24f, 1.0f, false},
  };
  for (const Case& k : cases) {
    const std::string what =
        "active " + std::to_string(k.active) + " until " + std::to_string(k.until);
    put_u8(screen(0) + msr::kRumbleActive, k.active);
    put_f32(screen(0) + msr::kScreenClock, k.clock);
    put_f32(screen(0) + msr::kRumbleUntil, k.until);
    step(screen(0), k.dt);
    EXPECT_EQ(RF32(screen(0) + msr::kScreenClock), k.clock + k.dt) << what;
    EXPECT_EQ(count_of(video::remote_rumble_stop), k.stopped ? 1u : 0u) << what;
    EXPECT_EQ(R8(screen(0) + msr::kRumbleActive), k.active) << what;  // never cleared here
  }
}

// ---- Load and save phases ---------------------------------------------------------------------
TEST_F(FrontendScreenStepTest, LoadPhaseEndAppliesTheBlockAndStartsSavingInTheSameFrame) {
  // Result 0 ends the load phase. In that same frame the saved settings 2 and 3 and the live value
  // 1 replace the 7 in the three selectors, both screen parameters become -1, and the save phase
  // takes the value of kSavingEnabled. The pass with 1 then runs the save machine at once, whose
  // result 1 ends the frame before the widgets; the pass with 0 has no phase left and updates
  // them.
  for (const uint32_t saving : {1u, 0u}) {
    const std::string what = "saving " + std::to_string(saving);
    // The settings screen at index 5 with its selectors in slots 2, 3 and 6.
    put_u32(screen(5) + msr::kScreenKind, uint32_t(kSettingsScreenKind));
    const uint32_t sel[3] = {widget(10), widget(11), widget(12)};
    put_u32(screen(5) + msr::kItemSlots + 4 * kSettingASlot, sel[0]);
    put_u32(screen(5) + msr::kItemSlots + 4 * kSettingBSlot, sel[1]);
    put_u32(screen(5) + msr::kItemSlots + 4 * kSettingCSlot, sel[2]);
    put_u32(kSaveBlock + sb::kSettingA, 2);
    put_u32(kSaveBlock + sb::kSettingB, 3);
    put_u32(kSettingCLive, 1);
    for (uint32_t w : sel) put_u32(w + option_widget::kValueIndex, 7);
    put_u32(kSavingEnabled, saving);
    put_u8(kLoadPhaseActive, 1);
    put_u8(kLoadPhaseDone, 0);
    put_u8(kSavePhaseActive, 0);
    put_u32(kScreenParamA, 4);
    put_u32(kScreenParamB, 5);
    // A rumble allowed to run until 100 is not stopped by the clock, so the stops expected below
    // come from the phases themselves, one before each machine.
    put_u8(screen(0) + msr::kRumbleActive, 1);
    put_f32(screen(0) + msr::kRumbleUntil, 100.0f);
    widgets(0, 1);
    load_result = 0;
    save_result = 1;
    update.body({});
    const size_t updates = update.count();
    step(screen(0), 0.25f);

    EXPECT_EQ(R8(kLoadPhaseActive), 0u) << what;
    EXPECT_EQ(R8(kLoadPhaseDone), 1u) << what;
    EXPECT_EQ(R8(kSavePhaseActive), saving) << what;
    EXPECT_EQ(RS32(kScreenParamA), -1) << what;
    EXPECT_EQ(RS32(kScreenParamB), -1) << what;
    EXPECT_EQ(R32(sel[0] + option_widget::kValueIndex), 2u) << what;
    EXPECT_EQ(R32(sel[1] + option_widget::kValueIndex), 3u) << what;
    EXPECT_EQ(R32(sel[2] + option_widget::kValueIndex), 1u) << what;
    EXPECT_EQ(layout.calls().back().arg(0), kSaveBlock + sb::kEntryStatus) << what;
    EXPECT_EQ(refresh.calls().back().arg(0), kSaveBlock + sb::kUnlockFlags) << what;
    std::vector<uint32_t> want = {video::remote_rumble_stop, load_state_machine,
                                  load_screen_release,       save_block_records_check,
                                  menu_items_layout,         save_block_collect_records,
                                  menu_items_refresh};
    if (saving) {
      // The save machine runs at once and, still running, ends the frame.
      want.insert(want.end(), {frontend_text_setup, video::remote_rumble_stop, save_state_machine});
      EXPECT_EQ(update.count(), updates) << what;
    } else {
      want.push_back(kUpdateMethod);  // no phase left: the screen logic follows
    }
    EXPECT_EQ(fake_call_order(), want) << what;
  }
}

// Result 1 keeps the phase and ends the frame; 0 ends the save phase, releases its screen and lets
// the screen logic run. Other values, such as -1 or 3, raise an assertion and carry on: the phase
// stays active and the widgets are still updated, which makes two updates for the two widgets.
TEST_F(FrontendScreenStepTest, PhaseResultsEndTheFrameEndThePhaseOrMeetAnEmptyAssertion) {
  const struct Case {
    bool load;  // the phase under test
    int32_t result;
    uint8_t active_after;
    bool released, screen_logic, asserted;
  } cases[] = {
      {true, 1, 1, false, false, false}, {true, -1, 1, false, true, true},
      {true, 2, 1, false, true, true},   {false, 1, 1, false, false, false},
      {false, 0, 0, true, true, false},  {false, 3, 1, false, true, true},
      {false, -1, 1, false, true, true},
  };
  widgets(0, 2);
  put_u32(kSavingEnabled, 0);
  for (const Case& k : cases) {
    const std::string what = std::string(k.load ? "load " : "save ") + std::to_string(k.result);
    const uint32_t flag = k.load ? kLoadPhaseActive : kSavePhaseActive;
    put_u8(kLoadPhaseActive, k.load ? 1 : 0);
    put_u8(kSavePhaseActive, k.load ? 0 : 1);
    (k.load ? load_result : save_result) = k.result;
    // These totals run on over the whole table, so a row is judged by the difference.
    const size_t asserts = assert_hook.count(), updates = update.count();
    const size_t releases = (k.load ? load_release : save_release).count();
    step(screen(0), 0.5f);
    EXPECT_EQ(R8(flag), k.active_after) << what;
    EXPECT_EQ((k.load ? load_release : save_release).count() - releases, k.released ? 1u : 0u)
        << what;
    EXPECT_EQ(update.count() - updates, k.screen_logic ? 2u : 0u) << what;
    EXPECT_EQ(assert_hook.count() - asserts, k.asserted ? 1u : 0u) << what;
    EXPECT_EQ(count_of(k.load ? uint32_t(save_state_machine) : uint32_t(load_state_machine)), 0u)
        << what;
    if (k.asserted) {
      EXPECT_EQ(assert_hook.calls().back().arg(0), 0u) << what;
    }
  }
}

// ---- Intro ------------------------------------------------------------------------------------
TEST_F(FrontendScreenStepTest, IntroWaitsForTheRollThenEntersTheIntroScreen) {
  put_u32(screen(9) + msr::kScreenKind, uint32_t(kIntroNextScreenKind));
  widgets(0, 1);
  // The low byte of the roll's result decides: 0x100 and 0xFFFFFF00 have a zero low byte and go on
  // waiting, while 0x101 ends the intro just as 1 does.
  const struct Case {
    uint32_t roll;
    bool ends;
  } cases[] = {{0, false}, {0x100, false}, {0xFFFFFF00u, false}, {1, true}, {0x101, true}};
  for (const Case& k : cases) {
    const std::string what = "roll " + std::to_string(k.roll);
    put_u8(kIntroPhaseActive, 1);
    put_u32(kCurrentScreenIndex, 3);
    roll_result = k.roll;
    const size_t updates = update.count();
    step(screen(0), 0.125f);
    EXPECT_EQ(text_clear.calls().back().farg(0), 0.125) << what;
    EXPECT_EQ(roll_step.calls().back().farg(0), 0.125) << what;
    EXPECT_EQ(update.count(), updates) << what;  // never the screen logic
    if (!k.ends) {
      EXPECT_EQ(R8(kIntroPhaseActive), 1u) << what;
      EXPECT_EQ(fake_call_order(),
                (std::vector<uint32_t>{video::remote_rumble_stop, text::screen_text_clear,
                                       math::text_roll_step}))
          << what;
      EXPECT_EQ(R32(kCurrentScreenIndex), 3u) << what;
      continue;
    }
    EXPECT_EQ(R8(kIntroPhaseActive), 0u) << what;
    EXPECT_EQ(R32(kCurrentScreenIndex), 9u) << what;
    EXPECT_EQ(reset.calls().back().arg(0), screen(9)) << what;
    EXPECT_EQ(cue.calls().back().arg(0), kScreenChangeCue) << what;
    // On the ending frame the roll is stopped before the new screen is reset, and the cue comes
    // last.
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{video::remote_rumble_stop, text::screen_text_clear,
                                     math::text_roll_step, math::text_roll_stop, menu_screen_reset,
                                     sound::sound_play_cue_c}))
        << what;
  }
}

// The log shows the change of screen (not a stay on it) with the frames handed over so far.
TEST_F(FrontendScreenStepTest, AChangeOfScreenIsLogged) {
  put_u32(screen(9) + msr::kScreenKind, uint32_t(kIntroNextScreenKind));
  widgets(0, 1);
  roll_result = 1;
  frame_produced();
  frame_produced();
  // From 3 the index changes to 9 and one line is logged; from 9 the same entry takes place but
  // the index stays, so the log is empty. The two frame_produced() calls account for the 2 in the
  // text.
  for (const uint32_t from : {3u, 9u}) {
    LogCapture log;
    put_u8(kIntroPhaseActive, 1);
    put_u32(kCurrentScreenIndex, from);
    step(screen(0), 0.125f);
    ASSERT_EQ(R32(kCurrentScreenIndex), 9u);
    EXPECT_EQ(log.text(), from == 9 ? std::string()
                                    : "[frontend] frame 2: screen 9 (kind " +
                                          std::to_string(kIntroNextScreenKind) + ")\n")
        << "from screen " << from;
  }
}

// ---- Screen logic -----------------------------------------------------------------------------
TEST_F(FrontendScreenStepTest, EveryWidgetIsUpdatedWithTheFrameTime) {
  widgets(4, 3);
  std::vector<std::pair<uint32_t, double>> seen;
  // The fake reads the registers of a method call: the widget in r3 and the frame time in f1.
  // 0.375 is exact in single precision, so passing through a float leaves it equal to the double
  // compared below.
  update.body([&](Ctx* k) { seen.push_back({k->r[3], k->f[1][0]}); });
  step(screen(4), 0.375f);
  const std::vector<std::pair<uint32_t, double>> want = {
      {widget(0), 0.375}, {widget(1), 0.375}, {widget(2), 0.375}};
  EXPECT_EQ(seen, want);
}

// The word is cleared when it is exactly 1 and the screen has the play-choice kind: 2 stays 2, and
// kind 11 leaves 1 alone.
TEST_F(FrontendScreenStepTest, PlayChoiceScreenClearsTheLoaderWaitWordOnlyFromOne) {
  const struct Case {
    int32_t kind;
    uint32_t before, after;
  } cases[] = {{kPlayChoiceScreenKind, 1, 0},
               {kPlayChoiceScreenKind, 2, 2},
               {kPlayChoiceScreenKind, 0, 0},
               {11, 1, 1}};
  for (const Case& k : cases) {
    put_u32(screen(2) + msr::kScreenKind, uint32_t(k.kind));
    put_u32(kLoaderWaitActive, k.before);
    step(screen(2), 0.1f);
    EXPECT_EQ(R32(kLoaderWaitActive), k.after) << k.kind << " " << k.before;
  }
}

TEST_F(FrontendScreenStepTest, ShowTimeLatchesThePressAndTheFadeTimeThenNavigates) {
  // Screen 0 of kind 5 with parent kind 8 (screen 6).
  put_u32(screen(0) + msr::kScreenKind, 5);
  put_u32(screen(0) + msr::kParentKind, 8);
  put_u32(screen(6) + msr::kScreenKind, 8);
  widgets(0, 1);
  // Once the clock is strictly past the show time, the frame latches a press and skips the
  // widgets: 2.0 + 0.5 passes 2, but 1.5 + 0.5 equals it. When latched, the fade time is measured
  // from the press: 5.5 - 4.0 = 1.5 exceeds 1 and navigates, 5.5 - 4.5 = 1.0 does not. A show or
  // fade time of 0 turns its rule off. Going to the parent leaves the latch set.
  const struct Case {
    float show, fade, clock, press_time;
    uint8_t latched;
    uint8_t latched_after;
    bool navigates, updates;
  } cases[] = {
      // After the step's +0.5: clock = the value shown + 0.5.
      {2.0f, 1.0f, 1.0f, 0.0f, 0, 0, false, true},   // clock 1.5 below the show time
      {2.0f, 1.0f, 2.0f, 0.0f, 0, 1, false, false},  // clock 2.5 past it: latched
      {2.0f, 1.0f, 1.5f, 0.0f, 0, 0, false, true},   // clock 2.0 equals it
      {0.0f, 1.0f, 5.0f, 0.0f, 0, 0, false, true},   // no show time
      {2.0f, 1.0f, 5.0f, 4.0f, 1, 1, true, false},   // latched, 1.5 after the press
      {2.0f, 1.0f, 5.0f, 4.5f, 1, 1, false, false},  // exactly the fade time: the latch again
      {0.0f, 1.0f, 5.0f, 4.5f, 1, 1, false, true},   // not past the fade, no show time
      {0.0f, 0.0f, 5.0f, 0.0f, 1, 1, false, true},   // no fade time: never navigates
      {0.0f, 1.0f, 5.0f, 3.0f, 1, 1, true, false},   // 2.5 after the press
  };
  for (const Case& k : cases) {
    const std::string what = "clock " + std::to_string(k.clock) + " press " +
                             std::to_string(k.press_time) + " latched " + std::to_string(k.latched);
    put_f32(screen(0) + msr::kShowTime, k.show);
    put_f32(screen(0) + msr::kFadeTime, k.fade);
    put_f32(screen(0) + msr::kScreenClock, k.clock);
    put_f32(screen(0) + msr::kPressTime, k.press_time);
    put_u8(screen(0) + msr::kPressLatched, k.latched);
    put_u32(kCurrentScreenIndex, 0);
    const size_t updates = update.count();
    step(screen(0), 0.5f);
    EXPECT_EQ(R8(screen(0) + msr::kPressLatched), k.latched_after) << what;
    EXPECT_EQ(R32(kCurrentScreenIndex), k.navigates ? 6u : 0u) << what;
    EXPECT_EQ(update.count() - updates, k.updates ? 1u : 0u) << what;
  }
}

TEST_F(FrontendScreenStepTest, TimeoutNavigationFollowsTheIdleCycleTable) {
  // Screens: index 0 kind 0, index 1 kind 1, index 7 kind 20 (parent of both), index 8 kind 2,
  // index 9 kind 4 (parent 20).
  const uint32_t kinds[][2] = {{0, 0}, {1, 1}, {7, 20}, {8, 2}, {9, 4}};
  for (const auto& k : kinds) {
    put_u32(screen(k[0]) + msr::kScreenKind, k[1]);
    put_u32(screen(k[0]) + msr::kParentKind, 20);
  }
  // Cycling needs a zero press flag and a fitting counter: kind 0 goes to kind 1 at 0 and 2, and
  // kind 1 goes back to kind 0 at 1. The other pairings here, and the rows with a press, go to the
  // parent at index 7.
  const struct Case {
    uint32_t index;  // the screen shown
    uint8_t press;   // any_press_flag
    uint32_t n;
    uint32_t target;  // index made current
    bool cycles;
  } cases[] = {
      {0, 1, 0, 7, false}, {1, 1, 1, 7, false}, {0, 0, 0, 1, true},  {1, 0, 1, 0, true},
      {0, 0, 2, 1, true},  {0, 0, 1, 7, false}, {0, 0, 3, 7, false}, {1, 0, 0, 7, false},
      {1, 0, 2, 7, false}, {8, 0, 0, 7, false}, {8, 1, 1, 7, false}, {9, 0, 2, 7, false},
  };
  for (const Case& k : cases) {
    const std::string what = "screen " + std::to_string(k.index) + " press " +
                             std::to_string(k.press) + " n " + std::to_string(k.n);
    const uint32_t r = screen(k.index);
    put_f32(r + msr::kFadeTime, 1.0f);
    put_u8(r + msr::kPressLatched, 1);
    put_f32(r + msr::kPressTime, 0.5f);
    // After the step the clock is 3.25, which is 2.75 past the press and beyond the fade time of
    // 1, so all rows navigate and differ in where they go.
    put_f32(r + msr::kScreenClock, 3.0f);
    put_u8(kAnyPressFlag, k.press);
    put_u32(kTimeoutCounter, k.n);
    put_u32(kCurrentScreenIndex, k.index);
    const size_t resets_before = reset.count();
    step(r, 0.25f);
    EXPECT_EQ(R32(kCurrentScreenIndex), k.target) << what;
    ASSERT_EQ(reset.count(), resets_before + 1) << what;
    EXPECT_EQ(reset.calls().back().arg(0), screen(k.target)) << what;
    // Cycling raises the counter and wipes the latch, press time and clock of the screen being
    // left, so that screen can start over when the cycle returns to it. Going to the parent keeps
    // them, apart from the 0.25 the step added to the clock.
    EXPECT_EQ(R32(kTimeoutCounter), k.cycles ? k.n + 1 : k.n) << what;
    EXPECT_EQ(R8(r + msr::kPressLatched), k.cycles ? 0u : 1u) << what;
    EXPECT_EQ(RF32(r + msr::kPressTime), k.cycles ? C0 : 0.5f) << what;
    EXPECT_EQ(RF32(r + msr::kScreenClock), k.cycles ? C0 : 3.25f) << what;
  }
}

TEST_F(FrontendScreenStepTest, AnIdleScreenCyclesTwiceEachWayThenGoesToTheParent) {
  put_f32(flow::kFrontendZero, 0.0f);
  put_u32(screen(0) + msr::kScreenKind, 0);
  put_u32(screen(0) + msr::kParentKind, 30);
  // The two parents differ, so the last entry tells which screen gave up. The counter rises to 3
  // over the moves 0 to 1, 1 to 0 and 0 to 1; at 3, kind 1 does not cycle and goes to its own
  // parent, kind 31 at index 3.
  put_u32(screen(1) + msr::kScreenKind, 1);
  put_u32(screen(1) + msr::kParentKind, 31);
  put_u32(screen(2) + msr::kScreenKind, 30);
  put_u32(screen(3) + msr::kScreenKind, 31);
  for (uint32_t n : {0u, 1u}) {
    put_f32(screen(n) + msr::kFadeTime, 2.0f);
    put_f32(screen(n) + msr::kShowTime, 1.0f);
  }
  put_u32(kCurrentScreenIndex, 0);
  put_u32(kTimeoutCounter, 0);
  put_u8(kAnyPressFlag, 0);
  // Frames of 0.5 s on whatever screen is current; record the screens shown.
  std::vector<uint32_t> shown;
  // Indexes from 2 up are the parents and end the loop; the cap of 60 frames keeps an endless
  // cycle from hanging the test. menu_screen_reset is faked, so a second visit to screen 0 starts
  // from zero because the cycle itself cleared its clock and latch.
  for (int frame = 0; frame < 60 && R32(kCurrentScreenIndex) < 2; ++frame) {
    const uint32_t current = R32(kCurrentScreenIndex);
    if (shown.empty() || shown.back() != current) shown.push_back(current);
    step(screen(current), 0.5f);
  }
  shown.push_back(R32(kCurrentScreenIndex));
  EXPECT_EQ(shown, (std::vector<uint32_t>{0, 1, 0, 1, 3}));
  EXPECT_EQ(R32(kTimeoutCounter), 3u);
}

TEST_F(FrontendScreenStepTest, TransitionEntersTheRequestedScreenOrCrossFadesForTheValueGrid) {
  put_u32(screen(4) + msr::kScreenKind, 40);
  put_u32(screen(6) + msr::kScreenKind, uint32_t(kValueGridScreenKind));
  put_u32(screen(8) + msr::kScreenKind, uint32_t(kPlayChoiceScreenKind));
  put_u32(screen(10) + msr::kScreenKind, 41);
  // A pending transition is carried out once the clock is past its time; 1.0 against 1.0 still
  // waits and updates the widgets. Entering makes the target current. If either side is the value
  // grid, the target is reset but noted as the cross-fade screen, and the current index stays. On
  // the play-choice screen two parameters of 0 or more set kPendingStart instead and leave the
  // transition pending; -1 means unset, so a single -1 gives a plain change.
  const struct Case {
    const char* what;
    uint32_t from;
    int32_t requested;
    int32_t param_a, param_b;
    float clock, until;  // screen clock after the step, transition_time
    enum { kNone, kEnter, kFade, kPendingStart } outcome;
    uint32_t target;
  } cases[] = {
      {"plain", 4, 41, -1, -1, 2.0f, 1.0f, Case::kEnter, 10},
      {"not yet", 4, 41, -1, -1, 1.0f, 1.0f, Case::kNone, 0},
      {"to the grid", 4, kValueGridScreenKind, -1, -1, 2.0f, 1.0f, Case::kFade, 6},
      {"from the grid", 6, 40, -1, -1, 2.0f, 1.0f, Case::kFade, 4},
      {"play choice, both set", 8, 40, 0, 3, 2.0f, 1.0f, Case::kPendingStart, 0},
      {"play choice, b 0", 8, 40, 2, 0, 2.0f, 1.0f, Case::kPendingStart, 0},
      {"play choice, a unset", 8, 40, -1, 3, 2.0f, 1.0f, Case::kEnter, 4},
      {"play choice, b unset", 8, 40, 2, -1, 2.0f, 1.0f, Case::kEnter, 4},
      {"other screen, both set", 4, 41, 0, 0, 2.0f, 1.0f, Case::kEnter, 10},
      {"to the first record", 4, 100, -1, -1, 2.0f, 1.0f, Case::kEnter, 0},
  };
  for (const Case& k : cases) {
    const uint32_t r = screen(k.from);
    put_u8(r + msr::kTransitionPending, 1);
    put_u32(r + msr::kRequestedScreen, uint32_t(k.requested));
    // The step adds 0.25, so the table's clock is the value the routine compares.
    put_f32(r + msr::kScreenClock, k.clock - 0.25f);
    put_f32(r + msr::kTransitionTime, k.until);
    put_u32(kScreenParamA, uint32_t(k.param_a));
    put_u32(kScreenParamB, uint32_t(k.param_b));
    put_u8(kPendingStart, 0);
    put_u8(kCrossfadeActive, 0);
    // 7 and 77 are markers: a cross-fade has to overwrite both, and the other outcomes must leave
    // the screen word at 77.
    put_f32(kCrossfadeTimer, 7.0f);
    put_u32(kCrossfadeScreen, 77);
    put_u32(kCurrentScreenIndex, k.from);
    widgets(k.from, 1);
    const size_t resets_before = reset.count(), cues = cue.count(), updates = update.count();
    step(r, 0.25f);
    const bool entered = k.outcome == Case::kEnter || k.outcome == Case::kFade;
    EXPECT_EQ(R8(r + msr::kTransitionPending), entered ? 0u : 1u) << k.what;
    EXPECT_EQ(R8(kPendingStart), k.outcome == Case::kPendingStart ? 1u : 0u) << k.what;
    EXPECT_EQ(reset.count() - resets_before, entered ? 1u : 0u) << k.what;
    if (entered) {
      EXPECT_EQ(reset.calls().back().arg(0), screen(k.target)) << k.what;
    }
    EXPECT_EQ(update.count() - updates, k.outcome == Case::kNone ? 1u : 0u) << k.what;
    if (k.outcome == Case::kFade) {
      EXPECT_EQ(R32(kCurrentScreenIndex), k.from) << k.what;
      EXPECT_EQ(R8(kCrossfadeActive), 1u) << k.what;
      EXPECT_EQ(RF32(kCrossfadeTimer), C0) << k.what;
      EXPECT_EQ(R32(kCrossfadeScreen), k.target) << k.what;
      ASSERT_EQ(cue.count(), cues + 1) << k.what;
      EXPECT_EQ(cue.calls().back().arg(0), kStartPressCue) << k.what;
    } else {
      EXPECT_EQ(R32(kCurrentScreenIndex), k.outcome == Case::kEnter ? k.target : k.from) << k.what;
      EXPECT_EQ(R8(kCrossfadeActive), 0u) << k.what;
      EXPECT_EQ(R32(kCrossfadeScreen), 77u) << k.what;
      EXPECT_EQ(cue.count(), cues) << k.what;
    }
  }
}

TEST_F(FrontendScreenStepTest, AMissingScreenStopsTheChangeWithoutEnteringTheRecordBefore) {
  // This is the record at index -1, which a failed search would reach if its result were used as
  // an index. A matching kind just past the table and a selector slot just before it expose a
  // search that runs too far or a caller that goes on without a match.
  const uint32_t before = kMenuScreenTable - msr::kSize;
  put_u32(screen(0) + msr::kParentKind, 55);                 // no screen has kind 55
  put_u32(screen(kMenuScreenCount) + msr::kScreenKind, 55);  // the record past the table does
  put_f32(screen(0) + msr::kFadeTime, 1.0f);
  put_u8(screen(0) + msr::kPressLatched, 1);
  put_f32(screen(0) + msr::kScreenClock, 5.0f);
  put_u32(kCurrentScreenIndex, 0);
  step(screen(0), 0.5f);
  EXPECT_EQ(assert_hook.count(), 1u);
  EXPECT_EQ(assert_hook.call(0).arg(1), kNoScreenText);
  EXPECT_EQ(reset.count(), 0u);
  EXPECT_EQ(R32(kCurrentScreenIndex), 0u);

  // The same for a transition and for the end of the load phase without a settings screen.
  put_u8(screen(0) + msr::kPressLatched, 0);
  put_u8(screen(0) + msr::kTransitionPending, 1);
  put_u32(screen(0) + msr::kRequestedScreen, 56);
  step(screen(0), 0.5f);
  EXPECT_EQ(assert_hook.count(), 2u);
  EXPECT_EQ(reset.count(), 0u);
  EXPECT_EQ(R32(kCurrentScreenIndex), 0u);
  // The pending flag is dropped although no screen was found, so the request is not repeated in
  // the next frame.
  EXPECT_EQ(R8(screen(0) + msr::kTransitionPending), 0u);

  put_u8(kLoadPhaseActive, 1);
  load_result = 0;
  put_u32(before + msr::kItemSlots + 4 * kSettingASlot, widget(3));
  put_u32(widget(3) + option_widget::kValueIndex, 9);
  step(screen(0), 0.5f);
  EXPECT_EQ(assert_hook.count(), 3u);
  // The marker 9 survives: without a settings screen the selectors are skipped, while the records
  // check of the load's end still runs.
  EXPECT_EQ(R32(widget(3) + option_widget::kValueIndex), 9u);
  EXPECT_EQ(records_check.count(), 1u);
}

// Each search walks all 17 records: the wanted screen only in the last one is found by the
// intro's end, the time-out navigation, the transition and the load phase's end.
TEST_F(FrontendScreenStepTest, EverySearchFindsAScreenInTheLastRecord) {
  constexpr uint32_t kLast = kMenuScreenCount - 1;
  const uint32_t r = screen(0), last = screen(kLast);
  // Checks that the last record was entered without an assertion, then puts the current index back
  // to 0 so that the next stage has to change it again.
  auto entered_last = [&](const char* what) {
    EXPECT_EQ(assert_hook.count(), 0u) << what;
    EXPECT_EQ(R32(kCurrentScreenIndex), kLast) << what;
    ASSERT_FALSE(reset.calls().empty()) << what;
    EXPECT_EQ(reset.calls().back().arg(0), last) << what;
    put_u32(kCurrentScreenIndex, 0);
  };
  widgets(0, 1);

  put_u32(last + msr::kScreenKind, uint32_t(kIntroNextScreenKind));
  put_u8(kIntroPhaseActive, 1);
  roll_result = 1;
  step(r, 0.5f);
  entered_last("intro");

  put_u32(last + msr::kScreenKind, 60);
  put_u32(r + msr::kParentKind, 60);
  put_f32(r + msr::kFadeTime, 1.0f);
  put_u8(r + msr::kPressLatched, 1);
  put_f32(r + msr::kScreenClock, 5.0f);
  step(r, 0.5f);
  entered_last("time-out");

  put_u32(last + msr::kScreenKind, 61);
  // The last record no longer has kind 60, so the latch left by the previous stage must go:
  // navigating to the parent would now find no screen.
  put_u8(r + msr::kPressLatched, 0);
  put_u8(r + msr::kTransitionPending, 1);
  put_u32(r + msr::kRequestedScreen, 61);
  step(r, 0.5f);
  entered_last("transition");

  put_u32(last + msr::kScreenKind, uint32_t(kSettingsScreenKind));
  put_u32(last + msr::kItemSlots + 4 * kSettingASlot, widget(3));
  put_u32(kSaveBlock + sb::kSettingA, 2);
  put_u32(kSavingEnabled, 0);
  put_u8(kLoadPhaseActive, 1);
  load_result = 0;
  step(r, 0.5f);
  EXPECT_EQ(R32(widget(3) + option_widget::kValueIndex), 2u) << "settings";
  EXPECT_EQ(assert_hook.count(), 0u) << "settings";
}

TEST_F(FrontendScreenStepTest, AnEmptySelectorSlotOfTheSettingsScreenIsSkipped) {
  // Slot 3 holds no widget: the other two selectors still take their settings and nothing is
  // written at the low address an empty slot would give. The settings screen is the first.
  put_u32(screen(0) + msr::kScreenKind, uint32_t(kSettingsScreenKind));
  put_u32(screen(0) + msr::kItemSlots + 4 * kSettingASlot, widget(1));
  put_u32(screen(0) + msr::kItemSlots + 4 * kSettingBSlot, 0);
  put_u32(screen(0) + msr::kItemSlots + 4 * kSettingCSlot, widget(2));
  put_u32(kSaveBlock + sb::kSettingA, 1);
  put_u32(kSaveBlock + sb::kSettingB, 2);
  put_u32(kSettingCLive, 3);
  put_u32(kSavingEnabled, 0);
  put_u8(kLoadPhaseActive, 1);
  load_result = 0;
  // Screen 4 is stepped and not the settings screen, because the load's end finds the latter by
  // its kind.
  step(screen(4), 0.5f);
  EXPECT_EQ(R32(widget(1) + option_widget::kValueIndex), 1u);
  EXPECT_EQ(R32(widget(2) + option_widget::kValueIndex), 3u);
  EXPECT_EQ(R8(kLoadPhaseDone), 1u);
  EXPECT_EQ(records_check.count(), 1u);
}

// ---- Releases ---------------------------------------------------------------------------------
class PhaseReleaseTest : public GuestTest {};

// The load and save phases have matching release routines, run here through one table. Both
// textures go first, then the font. The font word becomes 0, so it no longer names freed memory,
// while the two texture words keep their handles 21 and 22.
TEST_F(PhaseReleaseTest, ReleasesFreeBothTexturesAndTheFontAndClearOnlyTheFontWord) {
  struct Phase {
    const char* what;
    void (*release)(Ctx*);
    uint32_t font, textures;
  };
  const Phase phases[] = {
      {"load", [](Ctx* k) { load_screen_release(k); }, kLoadScreenFont, kLoadScreenTextures},
      {"save", [](Ctx* k) { save_screen_release(k); }, kSaveScreenFont, kSaveScreenTextures},
  };
  // Listed in step with phases: the entry at n is the font word of the phase not being released.
  // Its marker shows that a release clears its own font word alone.
  const uint32_t other_font[] = {kSaveScreenFont, kLoadScreenFont};
  int n = 0;
  for (const Phase& p : phases) {
    // Made anew in each pass, so the counts start from zero and call(0) belongs to the phase under
    // test.
    Fake release{draw2d::texture_release};
    Fake font_free{text::text_free};
    put_u32(p.font, 0x80560000);
    put_u32(other_font[n++], 0x80570000);
    put_u32(p.textures, 21);
    put_u32(p.textures + 4, 22);
    fake_call_order().clear();
    p.release(&c);
    ASSERT_EQ(release.count(), 2u) << p.what;
    EXPECT_EQ(release.call(0).arg(0), 21u) << p.what;
    EXPECT_EQ(release.call(1).arg(0), 22u) << p.what;
    ASSERT_EQ(font_free.count(), 1u) << p.what;
    EXPECT_EQ(font_free.call(0).arg(0), 0x80560000u) << p.what;
    EXPECT_EQ(font_free.call(0).arg(1), 1u) << p.what;
    EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{draw2d::texture_release,
                                                        draw2d::texture_release, text::text_free}))
        << p.what;
    EXPECT_EQ(R32(p.font), 0u) << p.what;
    EXPECT_EQ(R32(other_font[n - 1]), 0x80570000u) << p.what;  // the other phase's font stays
    EXPECT_EQ(R32(p.textures), 21u) << p.what;
    EXPECT_EQ(R32(p.textures + 4), 22u) << p.what;
  }
}
}  // namespace
