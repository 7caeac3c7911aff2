// The menu screen step: the phase screens, the item opacities of the fades, the texture panel,
// the loader wait with its pulsing item, the counter text and the texts below the items.
#include "game/frontend/menu_screen_step.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/game_record.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/text/bitmap_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/boot_globals.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
using namespace frontend;
namespace msr = menu_screen_record;
namespace fw = frontend_widget;
namespace gr = flow::game_record;

constexpr uint32_t kScreen = 0x80520000;  // the record passed in r3
constexpr uint32_t kVtable = 0x80530000;
constexpr uint32_t kDrawMethod = 0x80531000;
constexpr uint32_t kWidgets = 0x80540000;
constexpr uint32_t kFont = 0x80550000;
constexpr uint32_t kTexts = 0x80556000;

constexpr float C0 = 0.0f, C1 = 1.0f;
// As a fade time, NaN makes every ordered comparison false, so the screen has to be treated as one
// without a fade.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t widget(uint32_t i) { return kWidgets + 0x40 * i; }

// Runs one step on a screen record that lies at an address of its own. The items share a vtable
// whose draw entry is a fake, so each drawn item is recorded with its address in r3, the offset in
// f1 and the opacity in f2.
class MenuScreenStepTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(flow::kFrontendZero, C0);
    put_f32(flow::kFrontendOne, C1);
    put_u32(kVtable + widget_vtable::kDraw, kDrawMethod);
    put_u32(kMenuFont, kFont);
    // The loader counts as finished by default; otherwise a loader-wait screen would keep sleeping
    // in tests that are not about the wait.
    put_u32(flow::kLoaderFinished, 1);
    // A quarter of this is the tick rate: 60,750,000 ticks a second, or 60,750 a millisecond.
    put_u32(boot::kBusClockWord, 243000000u);
  }
  // A screen of `kind` with `n` visible items (item i hidden when hidden[i]).
  void screen(int32_t kind, uint32_t n, float clock = 5.0f, float fade = C0, float show = 10.0f,
              std::vector<bool> hidden = {}) {
    // The default times (clock 5, no fade, shown for 10) put the screen in the middle of its
    // display, where the items are opaque.
    put_u32(kScreen + msr::kScreenKind, uint32_t(kind));
    put_u32(kScreen + msr::kItemCount, n);
    put_f32(kScreen + msr::kScreenClock, clock);
    put_f32(kScreen + msr::kFadeTime, fade);
    put_f32(kScreen + msr::kShowTime, show);
    for (uint32_t i = 0; i < n; ++i) {
      put_u32(widget(i) + fw::kVtable, kVtable);
      // Items past the end of the hidden list are visible, so a test lists only as many as it
      // needs.
      put_u8(widget(i) + fw::kVisible, i < hidden.size() && hidden[i] ? 0 : 1);
      put_u32(kScreen + msr::kItemSlots + 4 * i, widget(i));
    }
  }
  void step(float offset = 0.0f) { menu_screen_step(&c, kScreen, offset); }
  // The opacity each drawn widget got (f2), in order.
  std::vector<float> opacities() const {
    std::vector<float> v;
    for (const FakeCall& k : draw.calls()) v.push_back(float(k.farg(1)));
    return v;
  }

  // These fakes count over the whole test. A test that loops over cases compares differences or
  // declares a fake of its own inside the loop.
  Fake draw{kDrawMethod};
  Fake load_draw{load_screen_draw}, save_draw{save_screen_draw};
  Fake intro_draw{text::screen_text_draw};
  Fake panel{draw2d::texture_panel_draw}, flush{draw2d::draw2d_flush};
  Fake overlay{draw2d::overlay2d_draw};
  Fake text{text::text_draw}, layout{text::text_layout};
};

// The three phases are asked in the order load, save, intro, and the first active one draws alone:
// with all three set, just the load screen is drawn.
TEST_F(MenuScreenStepTest, PhaseScreensTakeTheWholeFrame) {
  struct Case {
    uint8_t load, save, intro;
    const Fake* want;
  } cases[] = {{1, 0, 0, &load_draw},
               {1, 1, 1, &load_draw},
               {0, 1, 0, &save_draw},
               {0, 1, 1, &save_draw},
               {0, 0, 1, &intro_draw}};
  // This kind with two items would draw both the items and the counter text, so the zero counts at
  // the end show that the normal path was not entered.
  screen(kCounterScreenKind, 2);
  for (const Case& k : cases) {
    const size_t before[] = {load_draw.count(), save_draw.count(), intro_draw.count()};
    put_u8(kLoadPhaseActive, k.load);
    put_u8(flow::kSavePhaseActive, k.save);
    put_u8(kIntroPhaseActive, k.intro);
    step();
    const Fake* fakes[] = {&load_draw, &save_draw, &intro_draw};
    for (int f = 0; f < 3; ++f)
      EXPECT_EQ(fakes[f]->count() - before[f], fakes[f] == k.want ? 1u : 0u) << f;
  }
  EXPECT_EQ(draw.count(), 0u);
  EXPECT_EQ(text.count(), 0u);
}

// Fade-in while the clock is below the fade time, unchanged while shown, fade-out after; item 0
// keeps the opacity it starts with.
TEST_F(MenuScreenStepTest, ItemOpacityFollowsTheFade) {
  // The show time S is 10 in all cases. With F = 2 the fade-out starts at 8, so clock 9 gives 1 -
  // (9 - 8) / 2 = 0.5 and clock 12 gives -1. A latched press moves the start to the press time:
  // pressed at 3, clock 4 gives 0.5 as well.
  struct Case {
    int32_t kind;
    float clock, fade;
    bool latched;
    float press;
    int32_t timeouts;
    float want;  // the opacity of items 1 and 2
  } cases[] = {
      {5, 1.0f, 2.0f, false, 0.0f, 0, 0.5f},    // fade-in
      {5, 5.0f, 2.0f, false, 0.0f, 0, 1.0f},    // shown
      {5, 8.0f, 2.0f, false, 0.0f, 0, 1.0f},    // S - F is still shown
      {5, 9.0f, 2.0f, false, 0.0f, 0, 0.5f},    // fade-out from S - F
      {5, 12.0f, 2.0f, false, 0.0f, 0, -1.0f},  // not limited
      {5, 4.0f, 2.0f, true, 3.0f, 0, 0.5f},     // fade-out from the press
      {5, 4.0f, 2.0f, true, 2.0f, 0, 0.0f},
      {5, 2.0f, 2.0f, true, 1.0f, 0, 0.5f},  // the fade-in ends before t = F: fades out
      // 1 - single(single(1.7f - 1) / 1.3f), not 1 - the double quotient (0x3EEC4EC3)
      {5, 1.7f, 1.3f, true, 1.0f, 0, std::bit_cast<float>(0x3EEC4EC4u)},
      {1, 1.0f, 2.0f, false, 0.0f, 0, 1.0f},  // kind 1 never fades in
      {1, 9.0f, 2.0f, false, 0.0f, 2, 1.0f},  // and fades out only at time-out 3
      {1, 9.0f, 2.0f, false, 0.0f, 3, 0.5f},
      {0, 1.0f, 2.0f, false, 0.0f, 0, 0.5f},  // kind 0 fades in only at time-out 0
      {0, 1.0f, 2.0f, false, 0.0f, 1, 1.0f},
      {0, 9.0f, 2.0f, false, 0.0f, 0, 1.0f},  // and never fades out
      {5, 1.0f, 0.0f, false, 0.0f, 0, 1.0f},  // no fade time
      {5, 1.0f, -1.0f, false, 0.0f, 0, 1.0f},
      {5, 1.0f, kNaN, false, 0.0f, 0, 1.0f},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& k = cases[n];
    // Declared inside the loop, it takes over the draw address for one case, so its call numbers
    // start at 0 each time.
    Fake d{kDrawMethod};
    screen(k.kind, 3, k.clock, k.fade, 10.0f);
    put_u8(kScreen + msr::kPressLatched, k.latched);
    put_f32(kScreen + msr::kPressTime, k.press);
    put_u32(kTimeoutCounter, uint32_t(k.timeouts));
    step(7.5f);
    ASSERT_EQ(d.count(), 3u) << n;
    // The fade is worked out after the first item has been handled, so item 0 is drawn with C1 in
    // every phase.
    EXPECT_EQ(float(d.call(0).farg(1)), C1) << n;
    for (size_t i = 1; i < 3; ++i)
      EXPECT_EQ(float(d.call(i).farg(1)), k.want) << n << " item " << i;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(d.call(i).arg(0), widget(uint32_t(i)));
      EXPECT_EQ(float(d.call(i).farg(0)), 7.5f) << "the offset";
    }
  }
}

// The opacity is updated even for an item that is not drawn. Item 1 is hidden, yet item 2 gets the
// fade-in value 1 / 4 = 0.25.
TEST_F(MenuScreenStepTest, HiddenItemsAreSkippedButTheOpacityCarries) {
  screen(5, 4, 1.0f, 4.0f, 10.0f, {false, true, false, true});
  step();
  ASSERT_EQ(draw.count(), 2u);
  EXPECT_EQ(draw.call(0).arg(0), widget(0));
  EXPECT_EQ(draw.call(1).arg(0), widget(2));
  EXPECT_EQ(opacities(), (std::vector<float>{C1, 0.25f}));
}

// ---- Texture panel ------------------------------------------------------------------------
TEST_F(MenuScreenStepTest, PanelFadesInEachPeriodAndShowsTheMappedRow) {
  // With a period of 4 and a rate of 2 the expected values fit 0.5 * 2 * (phase - 1), held between
  // 0 and 0.5. Clock 5.25 has phase 1.25 and gives 0.25, clock 4.5 has phase 0.5 and gives 0, and
  // clock 7.9 is limited to 0.5.
  put_f64(kImgPanelPeriod, 4.0);
  put_f64(kImgPanelOpacity, 0.5);
  struct Case {
    float clock;
    int32_t row, column;
    float alpha;
    uint32_t shown_row;
    float rate = 2.0f, one = C1;
  } cases[] = {{5.25f, 10, 2, 0.25f, 0},
               {4.5f, 0, 0, 0.0f, 10},
               {7.9f, 5, 3, 0.5f, 5},
               {1.0f, 1, 1, 0.0f, 1},
               {9.0f, 9, 0, 0.0f, 9},
               // With C1 = 0 and a falling rate, a period's start fades in from the rate's
               // product, -0 (neither C0 for a panel not yet fading, nor C1 for a full one).
               {4.0f, 1, 1, -0.0f, 1, -2.0f, 0.0f}};
  for (const Case& k : cases) {
    Fake p{draw2d::texture_panel_draw}, d{kDrawMethod};
    // The call order is shared by all fakes, so it is emptied to hold the calls of this case
    // alone.
    fake_call_order().clear();
    // Both constants are set again for each case because the last one changes them.
    put_f32(kImgPanelRate, k.rate);
    put_f32(flow::kFrontendOne, k.one);
    screen(kPanelScreenKind, 1, k.clock);
    put_u32(kSelectValueRow, uint32_t(k.row));
    put_u32(kSelectValueColumn, uint32_t(k.column));
    step(30.0f);
    ASSERT_EQ(p.count(), 1u);
    // Rows 10 and 0 change places, while the other rows tried here are passed on as they are.
    EXPECT_EQ(p.call(0).arg(0), k.shown_row) << k.clock;
    EXPECT_EQ(p.call(0).arg(1), uint32_t(k.column));
    EXPECT_EQ(p.call(0).arg(2), 0u);
    EXPECT_EQ(p.call(0).arg(3), 0u);
    EXPECT_EQ(p.call(0).arg(4), 1u);
    // Compares the bits, because -0 and 0 are equal as floats and the last case depends on telling
    // them apart.
    EXPECT_EQ(std::bit_cast<uint32_t>(float(p.call(0).farg(0))), std::bit_cast<uint32_t>(k.alpha))
        << k.clock;
    // The panel has to be flushed and the overlay drawn before the items, so that the items end up
    // on top.
    const std::vector<uint32_t> order = {draw2d::texture_panel_draw, draw2d::draw2d_flush,
                                         draw2d::overlay2d_draw, kDrawMethod};
    EXPECT_EQ(fake_call_order(), order);
    EXPECT_EQ(float(d.call(0).farg(0)), C0) << "the items of the panel screen do not slide";
  }
  EXPECT_EQ(flush.call(0).arg(0), 0u);
}

// ---- The loader-wait screen ---------------------------------------------------------------
TEST_F(MenuScreenStepTest, FirstFrameWaitsForTheLoaderInThirtyMillisecondSleeps) {
  put_u32(flow::kLoaderFinished, 0);
  put_u8(kLoaderWaitDone, 0);
  std::vector<uint32_t> active_while_sleeping;
  // The third sleep marks the loader as finished. Without that the step would never return, since
  // nothing else runs in the test to end the wait.
  Fake sleep(os::OSSleepTicks, [&](Ctx*) {
    active_while_sleeping.push_back(R32(kLoaderWaitActive));
    if (active_while_sleeping.size() == 3) put_u32(flow::kLoaderFinished, 1);
  });
  // The pulse is worked out for item 1 on this screen, so its constants need usable values: a
  // divisor left at zero would be divided by.
  put_f64(kImgPulsePeriod, 100.0);
  put_f32(kImgPulseScale, 0.0f);
  put_f32(kImgPulseDivisor, 1.0f);
  screen(kLoaderWaitScreenKind, 3, 5.0f, 2.0f, 10.0f);  // shown: item 1 sets the wait done
  step();
  ASSERT_EQ(sleep.count(), 3u);
  for (const FakeCall& k : sleep.calls()) {
    EXPECT_EQ(k.arg(0), 0u) << "r3, the high word";
    // The tick count is a 64-bit argument split over r3 and r4. The low half is 60,750 * 30 =
    // 1,822,500.
    EXPECT_EQ(k.arg(1), 243000000u / 4 / 1000 * 30) << "r4";
  }
  // The active flag is up during each sleep and is down again by the time the step returns.
  EXPECT_EQ(active_while_sleeping, (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(R32(kLoaderWaitActive), 0u);
  EXPECT_EQ(R8(kLoaderWaitDone), 1u);
  EXPECT_EQ(draw.count(), 3u);
  // The loader is unfinished again, but the done flag set by the first step keeps the second from
  // waiting.
  put_u32(flow::kLoaderFinished, 0);
  step();
  EXPECT_EQ(sleep.count(), 3u) << "no later frame waits";
}

// The done flag is set while item 1 is handled and the screen is fully shown. Each case takes away
// one condition: the clock is still in the fade-in, there is no fade time, or there is no item 1.
TEST_F(MenuScreenStepTest, WaitIsNotDoneWhileFadingOrWithoutFadeTime) {
  struct Case {
    float clock, fade;
    uint32_t items;
  } cases[] = {{1.0f, 2.0f, 3}, {5.0f, 0.0f, 3}, {5.0f, 2.0f, 1}};
  put_f64(kImgPulsePeriod, 100.0);
  put_f32(kImgPulseDivisor, 1.0f);
  for (const Case& k : cases) {
    put_u8(kLoaderWaitDone, 0);
    Fake sleep(os::OSSleepTicks);
    screen(kLoaderWaitScreenKind, k.items, k.clock, k.fade);
    step();
    // The second step shows that the flag stays down over several frames and not just on the
    // first.
    step();
    EXPECT_EQ(R8(kLoaderWaitDone), 0u) << k.clock << " " << k.fade;
    EXPECT_EQ(sleep.count(), 0u) << "the loader has finished";
  }
  // Without items the screen never waits, even for a loader that has not finished.
  put_u32(flow::kLoaderFinished, 0);
  Fake sleep(os::OSSleepTicks);
  screen(kLoaderWaitScreenKind, 0);
  step();
  EXPECT_EQ(sleep.count(), 0u);
}

TEST_F(MenuScreenStepTest, SecondItemPulsesAndTheRestFollow) {
  // Starts with the wait already over, so that only the pulse is measured.
  put_u8(kLoaderWaitDone, 1);
  put_f64(kImgPulsePeriod, 2.0);
  // The pulse is scale * phase / divisor, and a result above C1 is turned back as scale minus the
  // result. With a scale of 2, clock 0.25 gives 0.5, while clock 0.875 gives 1.75 and so 0.25.
  // Clock 2.25 is one period later and gives 0.5 again.
  struct Case {
    float clock, want;
    float scale = 2.0f, divisor = 1.0f;
  } cases[] = {{0.25f, 0.5f},
               {0.875f, 0.25f},
               {2.25f, 0.5f},
               {0.5f, 1.0f},
               {1.0f, 1.0f, 3.0f, 3.0f},  // exactly C1 is kept, not S - C1
               // single(3 x 0.9f) / 3, not 3 x single(0.9f / 3) or the double (0x3F666666)
               {0.9f, std::bit_cast<float>(0x3F666665u), 3.0f, 3.0f}};
  for (const Case& k : cases) {
    Fake d{kDrawMethod};
    put_f32(kImgPulseScale, k.scale);
    put_f32(kImgPulseDivisor, k.divisor);
    screen(kLoaderWaitScreenKind, 3, k.clock);
    step();
    ASSERT_EQ(d.count(), 3u);
    EXPECT_EQ(float(d.call(0).farg(1)), C1);
    EXPECT_EQ(float(d.call(1).farg(1)), k.want) << k.clock;
    EXPECT_EQ(float(d.call(2).farg(1)), k.want) << k.clock;
  }
}

// Up to t = S - F inclusive the screen is shown: the wait is done, and item 2 keeps item 1's
// pulse value (a fade-out there would give it 1 - (t - d) / F = C1).
TEST_F(MenuScreenStepTest, ShownUpToTheFadeOutStartOnTheLoaderWaitScreen) {
  put_u8(kLoaderWaitDone, 0);
  put_f64(kImgPulsePeriod, 2.0);
  put_f32(kImgPulseScale, 2.0f);
  put_f32(kImgPulseDivisor, 1.0f);
  // The fade-out would start at 10.25 - 2 = 8.25, exactly the clock. The pulse there has phase
  // 0.25 and gives 0.5, which differs from the C1 a fade-out would produce at its start.
  screen(kLoaderWaitScreenKind, 3, 8.25f, 2.0f, 10.25f);
  step();
  EXPECT_EQ(R8(kLoaderWaitDone), 1u);
  EXPECT_EQ(opacities(), (std::vector<float>{C1, 0.5f, 0.5f}));
}

// ---- The counter text ---------------------------------------------------------------------
TEST_F(MenuScreenStepTest, CounterTextWithFourShadowsOncePerItem) {
  put_str(kCounterFormat, "%d");
  put_f32(kImgCounterX, 100.0f);
  put_f32(kImgCounterY, 50.0f);
  put_f32(kImgCounterScale, 1.5f);
  // Four pairs of x and y: left, right, up and down by two.
  put_floats(kCounterShadowOffsets, {-2.0f, 0.0f, 2.0f, 0.0f, 0.0f, -2.0f, 0.0f, 2.0f});
  // The stored count stands in when the counter is zero or negative, which is why 0 and -2 both
  // show "30".
  put_u32(kSaveBlock + save_block::kStoredCount, 30);
  struct Case {
    int16_t counter;
    uint32_t items;
    std::string shown;
  } cases[] = {{7, 1, "7"}, {0, 2, "30"}, {-2, 1, "30"}, {12, 0, ""}};
  for (const Case& k : cases) {
    std::vector<std::string> strings;
    // The string is copied during the call, since the buffer behind the pointer may be written
    // again before the test looks at it.
    Fake t{text::text_draw, [&](Ctx* x) { strings.push_back(get_str(x->r[4])); }};
    put_u16(flow::kGameRecord + gr::kCounter, uint16_t(k.counter));
    screen(kCounterScreenKind, k.items);
    step(4.0f);
    // The whole set of five draws is repeated for each item, so two items give ten draws and a
    // screen without items shows no counter.
    ASSERT_EQ(t.count(), 5u * k.items) << k.counter;
    const float dx[] = {-2, 2, 0, 0}, dy[] = {0, 0, -2, 2};
    for (size_t n = 0; n < t.count(); ++n) {
      const FakeCall& a = t.call(n);
      // Draws 0 to 3 of each set are the half-transparent grey shadows and draw 4 is the opaque
      // black text, which must come last to lie over them.
      const size_t j = n % 5;
      EXPECT_EQ(strings[n], k.shown);
      EXPECT_EQ(a.arg(0), kFont);
      EXPECT_EQ(a.arg(2), 1u);
      EXPECT_EQ(a.arg(3), 1u);
      const uint32_t grey = j < 4 ? 128 : 0;
      EXPECT_EQ(a.arg(4), grey);
      EXPECT_EQ(a.arg(5), grey);
      EXPECT_EQ(a.arg(6), grey);
      EXPECT_EQ(a.arg(7), j < 4 ? 128u : 255u);
      // The step's offset of 4 moves the text sideways from 100 to 104; the vertical position does
      // not follow it.
      EXPECT_EQ(float(a.farg(0)), 104.0f + (j < 4 ? dx[j] : 0.0f)) << n;
      EXPECT_EQ(float(a.farg(1)), 50.0f + (j < 4 ? dy[j] : 0.0f)) << n;
      EXPECT_EQ(float(a.farg(2)), C0);
      EXPECT_EQ(float(a.farg(3)), 1.5f);
      EXPECT_EQ(float(a.farg(4)), 1.5f);
      EXPECT_EQ(float(a.farg(5)), C0);
    }
  }
}

// ---- The texts below the items ------------------------------------------------------------
TEST_F(MenuScreenStepTest, TextsBelowTheItems) {
  put_f32(kImgBelowItemsX, 320.0f);
  put_f32(kImgBelowItemsY, 400.0f);
  put_str(kTexts, "mode text");
  put_str(kTexts + 0x100, "plain text");
  put_u32(kFrontendTextRecord + frontend_text_record::kModeTextBelowItems, kTexts);
  put_u32(kFrontendTextRecord + frontend_text_record::kTextBelowItems, kTexts + 0x100);
  // The mode text needs both selectors to be zero, and 0xFFFFFFFF counts as set like any other
  // non-zero value. The plain text ignores them, as its case with 2 and 3 shows.
  struct Case {
    int32_t kind;
    uint32_t selector_a, selector_b;
    const char* shown;  // nullptr: none
  } cases[] = {{kModeTextScreenKind, 0, 0, "mode text"},
               {kModeTextScreenKind, 1, 0, nullptr},
               {kModeTextScreenKind, 0, 0xFFFFFFFF, nullptr},
               {kTextScreenKind, 2, 3, "plain text"},
               {16, 0, 0, nullptr}};
  for (const Case& k : cases) {
    std::vector<std::string> drawn;
    // The fake copies the source string in r5 to the output buffer in r4, so the drawn string
    // proves that the laid-out buffer is what reaches the draw call.
    Fake l{text::text_layout, [](Ctx* x) { put_str(x->r[4], get_str(x->r[5])); }};
    Fake t{text::text_draw, [&](Ctx* x) { drawn.push_back(get_str(x->r[4])); }};
    put_u32(flow::kGameRecord + gr::kSelectorA, k.selector_a);
    put_u32(flow::kGameRecord + gr::kSelectorB, k.selector_b);
    put_u32(kLoaderWaitActive, 1);
    screen(k.kind, 2);
    step(-10.0f);
    // Both text screens clear the flag, even when the selectors suppress the text, while kind 16
    // leaves it at 1.
    EXPECT_EQ(R32(kLoaderWaitActive), k.kind == 16 ? 1u : 0u) << k.kind;
    if (!k.shown) {
      EXPECT_EQ(t.count(), 0u) << k.kind;
      continue;
    }
    ASSERT_EQ(l.count(), 1u);
    EXPECT_EQ(l.call(0).arg(0), kFont);
    EXPECT_EQ(l.call(0).arg(3), 0xFFFFFFFFu);
    EXPECT_EQ(l.call(0).arg(4), 320u);
    EXPECT_EQ(float(l.call(0).farg(0)), C1);
    EXPECT_EQ(float(l.call(0).farg(1)), C0);
    // Drawn once although the screen has two items, unlike the counter text, which is repeated for
    // each of them.
    ASSERT_EQ(t.count(), 1u);
    EXPECT_EQ(drawn[0], k.shown);
    EXPECT_EQ(t.call(0).arg(4), 200u);
    EXPECT_EQ(t.call(0).arg(5), 128u);
    EXPECT_EQ(t.call(0).arg(6), 0u);
    EXPECT_EQ(t.call(0).arg(7), 255u);
    // The offset of -10 moves the text from 320 to 310, again sideways only.
    EXPECT_EQ(float(t.call(0).farg(0)), 310.0f);
    EXPECT_EQ(float(t.call(0).farg(1)), 400.0f);
    EXPECT_EQ(float(t.call(0).farg(3)), C1);
  }
}
}  // namespace
