/*
 * Runs the three menu functions, menu_screen_reset, menu_pointer_step and menu_select_step,
 * against records laid out in guest memory, then reads those records back. The fixture fills in
 * the tuning constants, gives the screens distinct kinds and puts widgets on them whose vtable
 * slots lead to fakes. The functions' outward calls to widgets, sound, rumble, loading and
 * assertions land in fakes too, so a test can compare both the arguments and the overall call
 * order. Fakes count over a whole test, so tests that loop over cases compare against a count
 * taken before the call. Many loops also write the record fields again for each case, because a
 * step changes the record it works on.
 */
#include "game/frontend/selection_step.h"

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/widgets.h"
#include "game/math/text_roll.h"
#include "game/sound/sound_facade.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/rumble.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace fw = frontend_widget;
namespace msr = menu_screen_record;
namespace wv = widget_vtable;

constexpr uint32_t kVtable = 0x80530000;  // one table for the test's widgets
// The method of vtable slot s has the address kMethods + s. A fake placed at that address
// therefore receives the calls made through the slot.
constexpr uint32_t kMethods = 0x80531000;
constexpr uint32_t kWidgets = 0x80540000;

// The five values differ from each other, so reading the wrong constant changes a result. C4 lies
// below C0 on purpose: a press time that was reset to -1 is not above C0, and so the next press
// can latch.
constexpr float C0 = 0.0f, C1 = 2.0f, C2 = 0.25f, C3 = 0.5f, C4 = -1.0f;

// Also accepts n equal to kMenuScreenCount, which gives the record just past the table.
// AMissingScreenChangesNothing relies on that.
uint32_t screen(uint32_t n) { return kMenuScreenTable + msr::kSize * n; }
// The address depends on the item index alone, not on the screen. Two screens filled by widgets()
// share their widgets, and a later call overwrites the boxes of an earlier one.
uint32_t widget(uint32_t i) { return kWidgets + 0x40 * i; }

// Corners are given as x0, y0, x1, y1 and both corners belong to the box. The flags follow in the
// order visible, enabled, selectable, so {0, 0, 100, 100, true, false} is a visible but disabled
// item.
struct Box {
  int32_t x0, y0, x1, y1;
  bool visible = true, enabled = true, selectable = true;
};

class SelectionStepTest : public GuestTest {
 protected:
  // The base SetUp has to come first, since the writes below go to the guest memory it prepares.
  void SetUp() override {
    GuestTest::SetUp();
    // These constants live in guest memory, so a test can change one for itself, as the reset and
    // rumble tests do.
    put_f32(flow::kFrontendZero, C0);
    put_f32(kImgPressIgnoreTime, C1);
    put_f32(kImgRumblePulse, C2);
    put_f32(kImgRumblePause, C3);
    put_f32(kImgPressTimeReset, C4);
    // Fills just the four slots that have a fake. A widget method called through another slot
    // would need an entry here and a fake of its own.
    for (uint32_t s : {wv::kPointerNotify, wv::kActivate, wv::kSetHighlight, wv::kIsSelectable})
      put_u32(kVtable + s, kMethods + s);
    // Every screen has a kind of its own unless a test says otherwise: screen n has kind 100+n.
    for (uint32_t n = 0; n < kMenuScreenCount; ++n) put_u32(screen(n) + msr::kScreenKind, 100 + n);
  }
  // Places the widgets on screen `n`.
  void widgets(uint32_t n, const std::vector<Box>& boxes) {
    // The count is rewritten on each call, so a shorter list after a longer one leaves the old
    // slots in place but out of use.
    put_u32(screen(n) + msr::kItemCount, uint32_t(boxes.size()));
    for (uint32_t i = 0; i < boxes.size(); ++i) {
      const uint32_t w = widget(i);
      put_u32(w + fw::kVtable, kVtable);
      put_u8(w + fw::kEnabled, boxes[i].enabled);
      put_u8(w + fw::kVisible, boxes[i].visible);
      // The guest layout is left, right, top, bottom, while Box holds x0, y0, x1, y1. That is why
      // x1 is written before y0.
      put_words(w + fw::kLeft, {uint32_t(boxes[i].x0), uint32_t(boxes[i].x1), uint32_t(boxes[i].y0),
                                uint32_t(boxes[i].y1)});
      // Selectability is not a field of the guest widget here. It is kept on the host side and
      // handed out by the is_selectable fake.
      selectable[w] = boxes[i].selectable;
      put_u32(screen(n) + msr::kItemSlots + 4 * i, w);
    }
  }
  // The (widget, flag) pairs given to the highlight method.
  std::vector<std::pair<uint32_t, uint32_t>> highlights(size_t from = 0) const {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    // Starting at `from` leaves out the calls of earlier cases, as the fake's list keeps growing
    // through the test.
    for (size_t i = from; i < highlight.count(); ++i)
      v.push_back({highlight.call(i).arg(0), highlight.call(i).arg(1)});
    return v;
  }

  // Keyed by widget address. Looking up an address that widgets() never stored yields false, so
  // such a widget counts as not selectable.
  std::map<uint32_t, bool> selectable;
  Fake notify{kMethods + wv::kPointerNotify};
  Fake activate{kMethods + wv::kActivate};
  Fake highlight{kMethods + wv::kSetHighlight};
  // Register r3 carries the first argument in and the result out, so the widget address is read
  // from it before the answer replaces it.
  Fake is_selectable{kMethods + wv::kIsSelectable,
                     [this](Ctx* k) { k->r[3] = selectable[k->r[3]] ? 1 : 0; }};
  Fake rumble{video::remote_rumble_set_b};
  Fake rumble_stop{video::remote_rumble_stop};
  Fake assert_hook{video::assert_fail};
  // Counts calls of math::text_roll_stop, which the intro test expects as the first call when a
  // press ends the intro.
  Fake cue_b{math::text_roll_stop};
  Fake stop_sounds{sound::sound_table_op_b};
  Fake cue{sound::sound_play_cue_c};
  Fake load_setup{load_screen_setup};
};

// ---- menu_screen_reset ------------------------------------------------------------------------
TEST_F(SelectionStepTest, ResetClearsTheRecordUnhighlightsEveryItemAndStopsTheRumble) {
  // Each field starts with a value that differs from its reset value, so a field the reset left
  // alone would show up below.
  const uint32_t r = screen(3);
  widgets(3, {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
  put_u8(r + msr::kTransitionPending, 1);
  put_u8(r + msr::kRumbleActive, 1);
  put_u8(r + msr::kPressLatched, 1);
  for (uint32_t f : {msr::kScreenClock, msr::kTransitionTime, msr::kRumbleUntil})
    put_f32(r + f, 9.0f);
  put_u32(r + msr::kSelectedItem, 2);
  put_u32(r + msr::kRequestedScreen, 5);
  // These two are globals outside the screen record, yet the reset sets them to -1 as well.
  put_u32(kScreenParamA, 3);
  put_u32(kScreenParamB, 4);
  put_f32(flow::kFrontendZero, 0.125f);  // the clocks take the constant, not 0
  fake_call_order().clear();
  menu_screen_reset(&c, r);
  EXPECT_EQ(RF32(r + msr::kScreenClock), 0.125f);
  EXPECT_EQ(RF32(r + msr::kTransitionTime), 0.125f);
  EXPECT_EQ(RF32(r + msr::kRumbleUntil), 0.125f);
  // The press time goes to its own constant, not to the one used for the three clocks: -1 here
  // against 0.125.
  EXPECT_EQ(RF32(r + msr::kPressTime), C4);
  EXPECT_EQ(R8(r + msr::kTransitionPending), 0u);
  EXPECT_EQ(R8(r + msr::kRumbleActive), 0u);
  EXPECT_EQ(R8(r + msr::kPressLatched), 0u);
  EXPECT_EQ(int32_t(R32(r + msr::kSelectedItem)), -1);
  EXPECT_EQ(int32_t(R32(r + msr::kRequestedScreen)), -1);
  EXPECT_EQ(int32_t(R32(kScreenParamA)), -1);
  EXPECT_EQ(int32_t(R32(kScreenParamB)), -1);
  // All three items get flag 0, in slot order, although item 2 alone was selected.
  const std::vector<std::pair<uint32_t, uint32_t>> want = {
      {widget(0), 0}, {widget(1), 0}, {widget(2), 0}};
  EXPECT_EQ(highlights(), want);
  // The rumble is stopped once, after the last item has lost its highlight.
  const std::vector<uint32_t> order = {kMethods + wv::kSetHighlight, kMethods + wv::kSetHighlight,
                                       kMethods + wv::kSetHighlight, video::remote_rumble_stop};
  EXPECT_EQ(fake_call_order(), order);
}

// ---- menu_pointer_step ------------------------------------------------------------------------
TEST_F(SelectionStepTest, PointerSelectsTheFirstVisibleHitSelectableItem) {
  // Three overlapping boxes and one apart.
  const struct Case {
    // Shown with a failed check, since the cases share one loop.
    const char* what;
    std::vector<Box> boxes;
    int32_t x, y;
    int32_t old, want;  // selected_item before and after
    int32_t hit;        // the item highlighted, -1 none; -2: no highlight calls at all
    // Shows where the search stops. An invisible or missed item is not asked, and nothing after
    // the winning item is asked: "first of two" gives 1, "unselectable skipped" gives 2.
    size_t selectable_calls;
  } cases[] = {
      {"first of two", {{0, 0, 100, 100}, {50, 50, 150, 150}}, 60, 60, -1, 0, 0, 1},
      {"edges inclusive", {{10, 20, 30, 40}}, 30, 40, -1, 0, 0, 1},
      {"corner inclusive", {{10, 20, 30, 40}}, 10, 20, -1, 0, 0, 1},
      {"just outside", {{10, 20, 30, 40}}, 31, 40, 0, 0, -2, 0},
      {"invisible skipped", {{0, 0, 100, 100, false}, {0, 0, 100, 100}}, 5, 5, -1, 1, 1, 1},
      {"unselectable skipped",
       {{0, 0, 100, 100, true, true, false}, {0, 0, 100, 100}},
       5,
       5,
       -1,
       1,
       1,
       2},
      {"disabled wins but selects none",
       {{0, 0, 100, 100, true, false}, {0, 0, 100, 100}},
       5,
       5,
       1,
       -1,
       -1,
       1},
      {"nothing hit keeps the selection", {{0, 0, 100, 100}}, -200, -200, 0, 0, -2, 0},
      {"negative coordinates", {{-50, -50, -10, -10}, {0, 0, 9, 9}}, -20, -30, 1, 0, 0, 1},
  };
  for (const Case& k : cases) {
    widgets(1, k.boxes);
    put_u32(screen(1) + msr::kSelectedItem, uint32_t(k.old));
    // The fakes' counts before this case, so that the checks below look at this step's calls
    // alone.
    const size_t n0 = notify.count(), s0 = is_selectable.count(), h0 = highlight.count();
    menu_pointer_step(&c, screen(1), 2, k.x, k.y);
    EXPECT_EQ(int32_t(R32(screen(1) + msr::kSelectedItem)), k.want) << k.what;
    // The pointer position goes to each item on the screen, also to invisible ones and to those
    // after the hit. This must stop the test on failure, because the loop below indexes the calls
    // by item.
    ASSERT_EQ(notify.count() - n0, k.boxes.size()) << k.what;
    for (size_t i = 0; i < k.boxes.size(); ++i) {
      const FakeCall& f = notify.call(n0 + i);
      EXPECT_EQ(f.arg(0), widget(uint32_t(i)));
      EXPECT_EQ(f.arg(1), 2u);
      EXPECT_EQ(int32_t(f.arg(2)), k.x);
      EXPECT_EQ(int32_t(f.arg(3)), k.y);
    }
    EXPECT_EQ(is_selectable.count() - s0, k.selectable_calls) << k.what;
    for (size_t i = s0; i < is_selectable.count(); ++i) EXPECT_EQ(is_selectable.call(i).arg(1), 1u);
    std::vector<std::pair<uint32_t, uint32_t>> want;
    if (k.hit != -2) {
      // The item handled last. Without a selected item this is item 0, which then gets flag 0 like
      // the others.
      const uint32_t s = uint32_t(k.hit >= 0 ? k.hit : 0);
      // The other items are switched off first and the hit item is set last. With two items and a
      // hit on item 1 the calls are (widget 0, 0), (widget 1, 1). For the disabled hit they are
      // (widget 1, 0), (widget 0, 0).
      for (uint32_t i = 0; i < k.boxes.size(); ++i)
        if (i != s) want.push_back({widget(i), 0});
      want.push_back({widget(s), k.hit >= 0 ? 1u : 0u});
    }
    EXPECT_EQ(highlights(h0), want) << k.what;
  }
}

TEST_F(SelectionStepTest, AChangeOfSelectionPulsesTheRumbleOncePerPause) {
  widgets(0, {{0, 0, 9, 9}, {20, 0, 29, 9}});
  const uint32_t r = screen(0);
  put_u32(r + msr::kSelectedItem, uint32_t(-1));
  put_f32(r + msr::kRumbleUntil, C0);
  // A pulse of 0.2f and a pause of 0.1f: the limit pulse + (pause + rumble_until) is 0.3f at
  // first, then 0.2f + (0.1f + 1) = 0x3FA66667, one above the (0.2f + 0.1f) + 1 = 1.3f of the
  // other grouping.
  constexpr float kPulse = 0.2f;
  put_f32(kImgRumblePulse, kPulse);
  put_f32(kImgRumblePause, 0.1f);
  // Clock, pointer x, expected pulse.
  struct Step {
    float clock;
    int32_t x;
    bool pulse;
    float until;
  };
  // A pulse moves rumble_until to the clock plus the pulse length, here 0.8 + 0.2. The next limit
  // is counted from there.
  const float u1 = 0.8f + kPulse;  // 1
  const float lim2 = std::bit_cast<float>(0x3FA66667u);
  // Step by step: 0.3 changes the selection but is only at the limit, and the first 0.8 is past it
  // but changes nothing, so neither pulses. The second 0.8 does both and pulses. 1.2 lies before
  // the new limit, lim2 lies exactly on it, and the last step is just past it and pulses again.
  const Step seq[] = {
      {0.3f, 5, false, C0}, {0.8f, 5, false, C0},  {0.8f, 25, true, u1},
      {1.2f, 5, false, u1}, {lim2, 25, false, u1}, {lim2 + 0.001f, 5, true, lim2 + 0.001f + kPulse},
  };
  size_t pulses = 0;
  for (const Step& s : seq) {
    // The flag follows the change of selection and not the pulse: the first step sets it without a
    // rumble call. Clearing it here lets each step show whether it set the flag.
    put_u8(r + msr::kRumbleActive, 0);
    const int32_t before = int32_t(R32(r + msr::kSelectedItem));
    put_f32(r + msr::kScreenClock, s.clock);
    menu_pointer_step(&c, r, 3, s.x, 5);
    const bool changed = int32_t(R32(r + msr::kSelectedItem)) != before;
    EXPECT_EQ(R8(r + msr::kRumbleActive), changed ? 1u : 0u) << s.clock;
    if (s.pulse) {
      ++pulses;
      // Must hold before the last call is indexed on the next lines.
      ASSERT_EQ(rumble.count(), pulses) << s.clock;
      // The number passed to menu_pointer_step as its third argument comes back as the rumble
      // call's first argument.
      EXPECT_EQ(rumble.call(pulses - 1).arg(0), 3u);
      EXPECT_EQ(rumble.call(pulses - 1).arg(1), 1u);
    }
    EXPECT_EQ(rumble.count(), pulses) << s.clock;
    EXPECT_EQ(RF32(r + msr::kRumbleUntil), s.until) << s.clock;
  }
}

// ---- menu_select_step -------------------------------------------------------------------------
TEST_F(SelectionStepTest, AScreenThatAcceptsNoInputIgnoresEveryCode) {
  widgets(0, {{0, 0, 9, 9}});
  put_u32(screen(0) + msr::kSelectedItem, 0);
  put_u32(screen(0) + msr::kScreenKind, 20);
  // A running intro would be ended by an accepted press, as the next test shows. That it stays 1
  // tells that the code was dropped before that point.
  put_u8(kIntroPhaseActive, 1);
  // Sends each single-bit code from 0x1 to 0x1000, 13 in all.
  for (uint32_t code = 1; code <= 0x1000; code <<= 1) menu_select_step(&c, screen(0), 0, code);
  EXPECT_EQ(activate.count(), 0u);
  EXPECT_EQ(R8(kIntroPhaseActive), 1u);
  EXPECT_EQ(cue.count() + cue_b.count() + stop_sounds.count(), 0u);
}

TEST_F(SelectionStepTest, APressDuringTheIntroEndsItOnTheKindSevenScreen) {
  const uint32_t r = screen(0);
  put_u8(r + msr::kAcceptsInput, 1);
  put_u32(screen(9) + msr::kScreenKind, kIntroNextScreenKind);
  put_u32(screen(12) + msr::kScreenKind, kIntroNextScreenKind);  // the first one is taken
  widgets(9, {{0, 0, 1, 1}});
  // A selection that the reset must turn into -1, which proves that the new screen's record was
  // reset.
  put_u32(screen(9) + msr::kSelectedItem, 0);
  put_u8(kIntroPhaseActive, 1);
  put_u32(kCurrentScreenIndex, 0);
  fake_call_order().clear();
  menu_select_step(&c, r, 0, 0x1);
  EXPECT_EQ(R8(kIntroPhaseActive), 0u);
  EXPECT_EQ(R32(kCurrentScreenIndex), 9u);
  EXPECT_EQ(int32_t(R32(screen(9) + msr::kSelectedItem)), -1) << "reset";
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), kScreenChangeCue);
  // The highlight and rumble calls in the middle come from the reset of screen 9. The text roll is
  // stopped before it, and the sounds are stopped before the change cue plays, so the cue is not
  // cut off by the stop.
  const std::vector<uint32_t> order = {math::text_roll_stop, kMethods + wv::kSetHighlight,
                                       video::remote_rumble_stop, sound::sound_table_op_b,
                                       sound::sound_play_cue_c};
  EXPECT_EQ(fake_call_order(), order);
  EXPECT_EQ(activate.count(), 0u);
}

// Columns run from 0 to 3 and rows from 1 to 10, both wrapping. Codes 0x10 and 0x4 move the column
// down and up by one. Codes 0x8 and 0x20 move the row down and up by one and also put the column
// back to 0, so row 1, column 2 becomes row 10, column 0 on 0x8.
TEST_F(SelectionStepTest, TheValueGridStepsWrapAndStillReachTheWidget) {
  const uint32_t r = screen(2);
  put_u8(r + msr::kAcceptsInput, 1);
  put_u32(r + msr::kScreenKind, kValueGridScreenKind);
  // No parent screen. The clock of 5 is well past the input window of 1, and a parent could take
  // the press away from the widget.
  put_u32(r + msr::kParentKind, uint32_t(-1));
  widgets(2, {{0, 0, 1, 1}});
  put_u32(r + msr::kSelectedItem, 0);
  const struct {
    uint32_t code;
    int32_t row, column, want_row, want_column;
    bool clock_reset;
  } cases[] = {
      {0x10, 4, 0, 4, 3, true},  {0x10, 4, 2, 4, 1, true},  {0x10, 4, 1, 4, 0, true},
      {0x4, 4, 3, 4, 0, true},   {0x4, 4, 1, 4, 2, true},   {0x8, 1, 2, 10, 0, true},
      {0x8, 7, 3, 6, 0, true},   {0x20, 10, 2, 1, 0, true}, {0x20, 3, 1, 4, 0, true},
      {0x20, 9, 3, 10, 0, true}, {0x8, 10, 1, 9, 0, true},  {0x1, 5, 2, 5, 2, false},
      {0x2, 5, 2, 5, 2, false},
  };
  for (const auto& k : cases) {
    put_u32(kSelectValueRow, uint32_t(k.row));
    put_u32(kSelectValueColumn, uint32_t(k.column));
    // A step in the grid restarts the screen clock, so 5 must become C0. Codes 0x1 and 0x2 move
    // nothing and leave the 5.
    put_f32(r + msr::kScreenClock, 5.0f);
    put_f32(r + msr::kInputWindow, 1.0f);
    const size_t before = activate.count();
    menu_select_step(&c, r, 7, k.code);
    EXPECT_EQ(int32_t(R32(kSelectValueRow)), k.want_row) << k.code << " " << k.row;
    EXPECT_EQ(int32_t(R32(kSelectValueColumn)), k.want_column) << k.code << " " << k.column;
    EXPECT_EQ(RF32(r + msr::kScreenClock), k.clock_reset ? C0 : 5.0f) << k.code;
    // The grid step does not use up the code: the selected widget still gets it once, with the
    // caller's second number, 7, unchanged.
    ASSERT_EQ(activate.count(), before + 1) << k.code;
    EXPECT_EQ(activate.call(before).arg(0), widget(0));
    EXPECT_EQ(activate.call(before).arg(1), 7u);
    EXPECT_EQ(activate.call(before).arg(2), k.code);
  }
}

// A press counts as early while the clock is below C1, which is 2 here. An accepted press sets
// kAnyPressFlag. It also latches, and stores the clock as press time, if nothing is latched yet
// and the old press time is not above C0.
TEST_F(SelectionStepTest, PressAnyButtonScreensLatchTheFirstAcceptedPress) {
  const struct {
    int32_t kind;
    float clock, press_time;
    uint8_t latched;
    uint32_t counter;
    // Kept apart because a press can be accepted without latching again: the flag is then set
    // while the latch and the press time stay as they were.
    bool latches, flag;
  } cases[] = {
      {0, 1.0f, C4, 0, 0, false, false},  // early, no automatic change yet: ignored
      {0, 1.0f, C4, 0, 1, true, true},    // early after a time-out cycle
      {0, 2.0f, C4, 0, 0, true, true},    // at C1: not early
      {1, 0.5f, C4, 0, 0, true, true},    // kind 1 is never early
      {2, 1.9f, C4, 0, 5, false, false},  // kind 2 early: ignored entirely
      {2, 3.0f, C4, 0, 0, true, true},
      {1, 3.0f, C4, 1, 0, false, true},    // already latched: only the flag
      {1, 3.0f, 0.5f, 0, 0, false, true},  // a press time above C0: only the flag
      {1, 3.0f, C0, 0, 0, true, true},     // equal to C0 latches
  };
  const uint32_t r = screen(4);
  widgets(4, {{0, 0, 1, 1}});
  for (const auto& k : cases) {
    put_u8(r + msr::kAcceptsInput, 1);
    put_u32(r + msr::kScreenKind, uint32_t(k.kind));
    put_u32(r + msr::kSelectedItem, 0);
    put_f32(r + msr::kScreenClock, k.clock);
    put_f32(r + msr::kPressTime, k.press_time);
    put_u8(r + msr::kPressLatched, k.latched);
    put_u32(kTimeoutCounter, k.counter);
    put_u8(kAnyPressFlag, 0);
    menu_select_step(&c, r, 0, 0x2);
    const std::string label = std::to_string(k.kind) + " " + std::to_string(k.clock);
    EXPECT_EQ(R8(kAnyPressFlag), k.flag ? 1u : 0u) << label;
    EXPECT_EQ(R8(r + msr::kPressLatched), k.latches || k.latched ? 1u : 0u) << label;
    // After the latch the press time holds the clock of that press, for example 2 in the third
    // case. Otherwise the old value stays, so a later press cannot move it.
    EXPECT_EQ(RF32(r + msr::kPressTime), k.latches ? k.clock : k.press_time) << label;
  }
  EXPECT_EQ(activate.count(), 0u) << "the items of these screens get no code";
}

// The limit is the input window plus the fade time, where a negative part adds nothing. Window 1
// and fade 2 give 3, so clock 3.1 leaves for the parent and 3.0 does not. With both at -1 the
// limit is C0. The last case shows this, as clock 0 would be past any negative limit.
TEST_F(SelectionStepTest, APressAfterTheLimitGoesToTheParentScreen) {
  const uint32_t r = screen(1);
  put_u32(screen(14) + msr::kScreenKind, 40);
  const struct {
    float clock, window, fade;
    int32_t parent;
    bool to_parent;
  } cases[] = {
      {3.1f, 1.0f, 2.0f, 40, true},     // past 1 + 2
      {3.0f, 1.0f, 2.0f, 40, false},    // at the limit: the widget
      {3.0f, 1.0f, 2.0f, -1, false},    // no parent: the widget
      {1.5f, 1.0f, -2.0f, 40, true},    // a negative fade is not added
      {0.5f, -1.0f, -1.0f, 40, true},   // limit C0
      {0.0f, -1.0f, -1.0f, 40, false},  // not past C0
  };
  for (const auto& k : cases) {
    widgets(1, {{0, 0, 1, 1}});
    put_u8(r + msr::kAcceptsInput, 1);
    put_u32(r + msr::kScreenKind, 20);
    put_u32(r + msr::kSelectedItem, 0);
    put_u32(r + msr::kParentKind, uint32_t(k.parent));
    put_f32(r + msr::kScreenClock, k.clock);
    put_f32(r + msr::kInputWindow, k.window);
    put_f32(r + msr::kFadeTime, k.fade);
    put_u32(kCurrentScreenIndex, 1);
    // A marker: the parent's reset turns it into -1, and without a change of screen it stays 3.
    put_u32(screen(14) + msr::kSelectedItem, 3);
    const size_t before = activate.count();
    menu_select_step(&c, r, 0, 0x1);
    EXPECT_EQ(R32(kCurrentScreenIndex), k.to_parent ? 14u : 1u) << k.clock;
    EXPECT_EQ(int32_t(R32(screen(14) + msr::kSelectedItem)), k.to_parent ? -1 : 3) << k.clock;
    // The press goes one way or the other: to the parent screen, or to the selected widget.
    EXPECT_EQ(activate.count() - before, k.to_parent ? 0u : 1u) << k.clock;
  }
  // Nothing selected: the code goes nowhere.
  put_u32(r + msr::kSelectedItem, uint32_t(-1));
  // Rules out the parent as a destination too, so the code has no receiver left.
  put_u32(r + msr::kParentKind, uint32_t(-1));
  const size_t before = activate.count();
  menu_select_step(&c, r, 0, 0x1);
  EXPECT_EQ(activate.count(), before);
}

TEST_F(SelectionStepTest, TheStartScreenCrossFadesToItsParentOnAOnly) {
  const uint32_t r = screen(0);
  put_u32(screen(5) + msr::kScreenKind, 33);
  // The value serves both as the load flag and as the number of the round, so the expected cue
  // count before the press, done * 2, is 0 in the first round and 2 in the second.
  for (uint8_t done : {0, 1}) {
    widgets(5, {{0, 0, 1, 1}});
    widgets(0, {{0, 0, 1, 1}});
    put_u8(r + msr::kAcceptsInput, 1);
    put_u32(r + msr::kScreenKind, kStartScreenKind);
    put_u32(r + msr::kParentKind, 33);
    put_u32(r + msr::kSelectedItem, 0);
    put_u32(screen(5) + msr::kSelectedItem, 2);
    put_u8(kLoadPhaseDone, done);
    put_u8(kLoadPhaseActive, 0);
    put_u8(kCrossfadeActive, 0);
    put_f32(kCrossfadeTimer, 9.0f);
    put_u32(kCurrentScreenIndex, 0);
    // All the single-bit codes except A (0x1). They start no fade and play no cue, and the final
    // count of activate shows that they do not reach the widget either.
    for (uint32_t code = 2; code <= 0x1000; code <<= 1) menu_select_step(&c, r, 0, code);
    EXPECT_EQ(R8(kCrossfadeActive), 0u) << "only A starts it";
    const size_t c0 = cue.count();
    EXPECT_EQ(c0, size_t(done) * 2);
    fake_call_order().clear();
    menu_select_step(&c, r, 0, 0x1);
    EXPECT_EQ(R8(kCrossfadeActive), 1u);
    EXPECT_EQ(RF32(kCrossfadeTimer), C0);
    // The target is only noted here, while the current screen index stays on the start screen. The
    // target's record is already reset at the press.
    EXPECT_EQ(R32(kCrossfadeScreen), 5u);
    EXPECT_EQ(R32(kCurrentScreenIndex), 0u) << "changes when the cross-fade ends";
    EXPECT_EQ(int32_t(R32(screen(5) + msr::kSelectedItem)), -1);
    // The load phase is started by this press if it has not been done yet, and left alone
    // otherwise.
    EXPECT_EQ(R8(kLoadPhaseActive), done ? 0u : 1u);
    // The reset of the target screen comes first, then the two cues. The screen setup is loaded
    // after them, and just in the round where loading was not done.
    std::vector<uint32_t> order = {kMethods + wv::kSetHighlight, video::remote_rumble_stop,
                                   sound::sound_play_cue_c, sound::sound_play_cue_c};
    if (!done) order.push_back(load_screen_setup);
    EXPECT_EQ(fake_call_order(), order);
    ASSERT_EQ(cue.count(), c0 + 2);
    EXPECT_EQ(cue.call(c0).arg(0), kStartPressCue);
    EXPECT_EQ(cue.call(c0 + 1).arg(0), kScreenChangeCue);
    EXPECT_EQ(activate.count(), 0u);
  }
}

// Each of the three searches walks all 17 records: the wanted screen only in the first or only
// in the last one is found (made current, or the cross-fade's target) and reset.
TEST_F(SelectionStepTest, EverySearchFindsAScreenInTheFirstAndTheLastRecord) {
  // The screen shown lies strictly between the two records searched for, so the target is a
  // different record in both rounds.
  constexpr uint32_t kLast = kMenuScreenCount - 1, kShown = 3;
  const uint32_t r = screen(kShown);
  const struct Case {
    const char* what;
    int32_t wanted;
    uint8_t intro;
    int32_t kind;  // of the screen shown, with parent kind `wanted`
    bool fades;
  } cases[] = {
      {"intro press", kIntroNextScreenKind, 1, 20, false},
      {"start screen's cross-fade", 70, 0, kStartScreenKind, true},
      {"press after the limit", 71, 0, 20, false},
  };
  for (const Case& k : cases)
    for (uint32_t at : {0u, kLast}) {
      put_u32(screen(at) + msr::kScreenKind, uint32_t(k.wanted));
      put_u32(screen(at) + msr::kSelectedItem, 3);
      put_u8(r + msr::kAcceptsInput, 1);
      put_u32(r + msr::kScreenKind, uint32_t(k.kind));
      put_u32(r + msr::kParentKind, uint32_t(k.wanted));
      // With nothing selected, the press has no widget to go to, so the outcome depends on the
      // search alone.
      put_u32(r + msr::kSelectedItem, uint32_t(-1));
      // Past the limit of 1 + 2, which the third case needs to leave for its parent.
      put_f32(r + msr::kScreenClock, 3.1f);
      put_f32(r + msr::kInputWindow, 1.0f);
      put_f32(r + msr::kFadeTime, 2.0f);
      put_u8(kIntroPhaseActive, k.intro);
      put_u8(kLoadPhaseDone, 1);
      put_u8(kCrossfadeActive, 0);
      // A value that is no record index. It must survive the two cases that do not fade.
      put_u32(kCrossfadeScreen, 77);
      put_u32(kCurrentScreenIndex, kShown);
      const size_t asserts = assert_hook.count();
      menu_select_step(&c, r, 0, 0x1);
      EXPECT_EQ(assert_hook.count(), asserts) << k.what << at;
      EXPECT_EQ(int32_t(R32(screen(at) + msr::kSelectedItem)), -1) << k.what << at << ": reset";
      EXPECT_EQ(R32(kCurrentScreenIndex), k.fades ? kShown : at) << k.what << at;
      EXPECT_EQ(R32(kCrossfadeScreen), k.fades ? at : 77u) << k.what << at;
      // Gives the record its own kind back. If record 0 kept the wanted kind, the search would
      // stop there in the next round and never get to the last record.
      put_u32(screen(at) + msr::kScreenKind, 100 + at);
    }
}

// A screen kind that no screen has: the empty assertion, and nothing changes.
TEST_F(SelectionStepTest, AMissingScreenChangesNothing) {
  const uint32_t r = screen(3);
  widgets(3, {{0, 0, 1, 1}});
  put_u8(r + msr::kAcceptsInput, 1);
  put_u32(r + msr::kParentKind, 77);
  put_f32(r + msr::kScreenClock, 1.0f);
  put_u32(kCurrentScreenIndex, 3);
  // An index of -1 used for a screen that was not found would land on this record, one record size
  // before the table. A reset there would overwrite the 0x1234.
  const uint32_t guard = kMenuScreenTable - msr::kSize;
  put_u32(guard + msr::kSelectedItem, 0x1234);
  // The record past the table has the wanted kind: the search stops at the table's end.
  put_u32(screen(kMenuScreenCount) + msr::kScreenKind, 77);
  // Kind 20 takes the way of a press after the limit and the start screen's kind takes the
  // cross-fade, so both searches run without a match.
  for (int32_t kind : {20, kStartScreenKind}) {
    put_u32(r + msr::kScreenKind, uint32_t(kind));
    put_u8(kCrossfadeActive, 0);
    const size_t asserts = assert_hook.count();
    menu_select_step(&c, r, 0, 0x1);
    // Exactly one assertion per press. The test has to stop here if none came, since the next
    // lines index it.
    ASSERT_EQ(assert_hook.count(), asserts + 1) << kind;
    EXPECT_EQ(assert_hook.call(asserts).arg(1), kNoScreenText);
    EXPECT_EQ(assert_hook.call(asserts).arg(2), kMenuSourceFile);
    EXPECT_EQ(int32_t(assert_hook.call(asserts).arg(3)), kNoScreenLine);
    EXPECT_EQ(R32(kCurrentScreenIndex), 3u);
    EXPECT_EQ(R8(kCrossfadeActive), 0u);
    EXPECT_EQ(R32(guard + msr::kSelectedItem), 0x1234u) << "no record before the table";
  }
  // menu_screen_reset stops the rumble each time it runs, so a count of 0 means that no screen was
  // reset in either round.
  EXPECT_EQ(rumble_stop.count(), 0u);
  EXPECT_EQ(cue.count(), 0u);
}
}  // namespace
