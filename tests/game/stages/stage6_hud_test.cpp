/*
 * Checks what the stage 6 screen overlay draws, by writing the stage object into guest memory,
 * running the drawing code and comparing the calls it makes. The drawing primitives are replaced
 * by fakes that copy their argument registers into vectors, so a test compares whole lists, order
 * included. Those vectors and the fakes' call counts grow over a test; one that draws twice must
 * clear the vectors it compares or count from the earlier total. The tests of the whole overlay
 * also fake the gauge and look at the alpha it is handed, while the last two run the real gauge.
 */
#include "game/stages/stage6_hud.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/stages/stage6.h"
#include "game/text/screen_text.h"
#include "tests/game/stages/stage6_fixture.h"

namespace {
// Alpha sits in the top byte, so this is black at alpha 128. The intro card is later picked out by
// this colour, which works because the bands have other top colours.
constexpr uint32_t kHalfBlack = 0x80u << 24;
using namespace stage_test;
using namespace stage6_test;

// One screen quad: the colours come from r3 and r4, the rectangle from f1 to f4. Equality is exact
// on the floats, with no tolerance.
struct Screen {
  uint32_t top, bottom;
  float x, y, w, h;
  bool operator==(const Screen&) const = default;
};
struct Line {
  uint32_t colour;
  float x0, y0, x1, y1;
  bool operator==(const Line&) const = default;
};
// The value is whatever r7 holds, so a print is recorded with one integer argument after its
// format.
struct Print {
  uint32_t font, colour, flags, format, value;
  float x, y;
  bool operator==(const Print&) const = default;
};

class Stage6HudTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_constants();
    // The draw calls receive no object address; they find the object through this pointer.
    put_u32(stages::kStage6Object, kObj);
    // Comes back as the fifth value of the expected icon quads.
    put_u32(kObj + so::kBackdrop, 0x40);
    // With a limit of 40 and a bonus at 30 the gauge quotients, such as 10 / 40 and 30 / 40, are
    // exact in binary, so whole pixel positions can be expected.
    put_u8(kObj + so::kSpawnLimit, 40);
    put_u8(kObj + so::kBonusThreshold, 30);
    // These two get no body: the tests look at their arguments, their count or their place in the
    // call order.
    fakes.add({draw2d::draw2d_flush, draw2d::overlay2d_draw});
    record_draws(fakes, quads, texts);
    fakes[draw2d::screen_quad_add].body([this](Ctx* t) {
      screens.push_back({t->r[3], t->r[4], float(t->f[1][0]), float(t->f[2][0]), float(t->f[3][0]),
                         float(t->f[4][0])});
    });
    fakes[draw2d::screen_line_add].body([this](Ctx* t) {
      lines.push_back(
          {t->r[3], float(t->f[1][0]), float(t->f[2][0]), float(t->f[3][0]), float(t->f[4][0])});
    });
    fakes[text::screen_printf].body([this](Ctx* t) {
      prints.push_back(
          {t->r[3], t->r[4], t->r[5], t->r[6], t->r[7], float(t->f[1][0]), float(t->f[2][0])});
    });
  }
  // State 1 is play; the intro tests write state 0 instead and choose their own timer.
  void play(uint8_t flags) {
    put_u32(kObj + so::kState, 1);
    put_f32(kObj + so::kTimer, 20.0f);
    put_u8(kObj + so::kPlayerFlags, flags);
  }
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<Screen> screens;
  std::vector<Line> lines;
  std::vector<Print> prints;
};

TEST_F(Stage6HudTest, InPlayTheBandsAndTheLinesOfThePlayersTakingPartAreShown) {
  Fake gauge(stages::stage6_gauge_draw);
  struct Case {
    uint8_t flags;
    bool p0, p1;
  };
  // Flags 1 and 2 select player 0 and player 1, and 3 selects both. With 4 neither low bit is set,
  // and player 0's lines are expected as for 1.
  for (const Case& k :
       {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}, Case{4, true, false}}) {
    SCOPED_TRACE(int(k.flags));
    screens.clear();
    prints.clear();
    quads.clear();
    play(k.flags);
    put_u32(kObj + so::kPoints, 1234);
    put_u32(kObj + so::kPoints + 4, 5678);
    put_u8(kObj + so::kShotsLeft, 17);
    put_u8(kObj + so::kShotsLeft + 1, 23);
    // The gauge's count is not reset between cases, so the new call is found at the index equal to
    // the old count.
    const size_t gauges = gauge.count();
    stages::stage6_hud_draw(&c);
    EXPECT_EQ(fakes[draw2d::draw2d_flush].calls().back().arg(0), 1u);
    EXPECT_EQ(screens, (std::vector<Screen>{{0xFF000000u, 0xFF000000u, 0, 400, 640, 80},
                                            {0, 0xFF000000u, 0, 394, 640, 6}}));
    std::vector<Print> want;
    std::vector<Quad> icons;
    // Builds a player's three prints from top to bottom: points, shots left, then a label numbered
    // from 1. The label's flags differ by side, 0 at the left and 2 at the right, while both
    // numbers use 1.
    const auto player = [&](uint32_t p, uint32_t colour, float x, int32_t icon) {
      const uint32_t fmt = stages::kStage6FmtNumber;
      want.push_back({4, colour, 1, fmt, p == 0 ? 1234u : 5678u, x, 410});
      want.push_back({4, colour, 1, fmt, p == 0 ? 17u : 23u, x, 430});
      want.push_back({4, colour, p == 0 ? 0u : 2u, stages::kStage6FmtLabel, p + 1, x, 450});
      icons.push_back({icon, 418, 16, 40, 0x40, 992, 0, 32, 128, 255, 0, 0.0f});
    };
    // Player 0 must be added first, since the vectors are compared in drawing order.
    if (k.p0) player(0, 0xFFFF0000u, 40, 140);
    if (k.p1) player(1, 0xFF0000FFu, 600, 486);
    EXPECT_EQ(prints, want);
    EXPECT_EQ(quads, icons);
    ASSERT_EQ(gauge.count(), gauges + 1);
    EXPECT_EQ(gauge.call(gauges).arg(0), 255u);
  }
}

TEST_F(Stage6HudTest, TheIntroCardShowsTheTargetsAndHidesTheBands) {
  Fake gauge(stages::stage6_gauge_draw);
  put_u32(kObj + so::kState, 0);
  put_u8(kObj + so::kPlayerFlags, 2);
  // Only player 1 takes part here, so the 60 expected in the last text shows that the shots are
  // read from that player's slot.
  put_u8(kObj + so::kShotsLeft + 1, 60);
  // Timer 1.5 of 3: the card is fully in; the texts at 1020 x min(1.5, 1.25), capped.
  put_f32(kObj + so::kTimer, 1.5f);
  stages::stage6_hud_draw(&c);
  // A single screen quad means the card alone: the two bands would make it three.
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0], (Screen{kHalfBlack, kHalfBlack, 0, 120, 320, 720}));
  ASSERT_EQ(prints.size(), 4u);
  for (const Print& p : prints) {
    EXPECT_EQ(p.font, 4u);
    EXPECT_EQ(p.flags, 17u);
    EXPECT_EQ(p.colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(prints[1].value, 30u) << "the bonus threshold";
  EXPECT_EQ(prints[3].value, 60u) << "the shots of the player taking part";
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], (Quad{320, 150, 63, 90, 0x40, 934, 384, 90, 128, 255, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{335, 240, 25, 90, 0x40, 992, 0, 32, 128, 255, 0, 0.0f}));
  EXPECT_EQ(gauge.count(), 0u);
  EXPECT_EQ(fakes[draw2d::overlay2d_draw].count(), 1u);
}

TEST_F(Stage6HudTest, TheCardSlidesAndTheBandsFadeInAtTheEndOfTheIntro) {
  Fake gauge(stages::stage6_gauge_draw);
  put_u32(kObj + so::kState, 0);
  put_u8(kObj + so::kPlayerFlags, 1);
  // Timer 0.125: the card slides out (0.25 of its width left), no texts, bands at
  // 1020 x 0.125 = 127.
  put_f32(kObj + so::kTimer, 0.125f);
  stages::stage6_hud_draw(&c);
  ASSERT_EQ(screens.size(), 3u);
  // Halfway through the 0.25 slide only a quarter of the card's travel is done, so the motion is
  // not linear: x is 640 x (0.25 - 1) = -480.
  EXPECT_EQ(screens[0].x, 640 * (0.25f - 1));
  EXPECT_EQ(screens[1].top, 127u << 24);
  // The second band is a gradient whose top stays 0, as in play, so its fade is read from the
  // bottom colour.
  EXPECT_EQ(screens[2].bottom, 127u << 24);
  EXPECT_TRUE(quads.size() == 1 && quads[0].level == 127) << "the icon fades with the bands";
  ASSERT_EQ(gauge.count(), 1u);
  EXPECT_EQ(gauge.call(0).arg(0), 127u);
  EXPECT_EQ(prints.size(), 3u) << "player 0's lines only";
  EXPECT_EQ(prints[0].colour, 0x7FFF0000u);
  // Timer 2.875: the card slides in, the texts are at 1020 x 0.125; no bands yet.
  screens.clear();
  prints.clear();
  put_f32(kObj + so::kTimer, 2.875f);
  stages::stage6_hud_draw(&c);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].x, 640 * (0.25f - 1));
  ASSERT_EQ(prints.size(), 4u);
  EXPECT_EQ(prints[0].colour, 0x7FFFFFFFu);
  // Still the one call from the first draw: the second one made none.
  EXPECT_EQ(gauge.count(), 1u);
}

// The intro card shows strictly inside (0, 3), stands fully in from 0.25 to 2.75 with its texts
// from 0.25 on, and the bands show outside it.
TEST_F(Stage6HudTest, TheIntroCardsTimesAreMetExactly) {
  Fake gauge(stages::stage6_gauge_draw);
  put_u32(kObj + so::kState, 0);
  put_u8(kObj + so::kPlayerFlags, 1);
  struct Case {
    float timer;
    bool card;
    size_t prints;
    bool bands;
  };
  // The ends 0 and 3 already belong to the bands, with a player's three lines. At 0.25 the texts'
  // fade is 1020 x min(2.75, 0) = 0, yet the card's four texts are still printed.
  const Case cases[] = {{0.0f, false, 3, true},
                        {3.0f, false, 3, true},
                        {0.25f, true, 4, false},
                        {2.75f, true, 4, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    screens.clear();
    prints.clear();
    put_f32(kObj + so::kTimer, k.timer);
    stages::stage6_hud_draw(&c);
    const auto card = std::find_if(screens.begin(), screens.end(),
                                   [](const Screen& q) { return q.top == kHalfBlack; });
    // This has to be an ASSERT: with no card found, the check of its x would dereference end().
    ASSERT_EQ(card != screens.end(), k.card);
    if (k.card) {
      EXPECT_EQ(card->x, 0.0f) << "fully in";
    }
    EXPECT_EQ(prints.size(), k.prints);
    const bool bands =
        std::any_of(screens.begin(), screens.end(), [](const Screen& q) { return q.y == 400.0f; });
    EXPECT_EQ(bands, k.bands);
  }
}

// The texts' fade 1000 x min(3 - T, T - 0.25) at T 0.38 and the bands' 1000 x (0.25 - T) at
// T 0.01 are single products: 130 and 240, where the double products give 129 and 239.
TEST_F(Stage6HudTest, TheIntroFadesRoundToSingle) {
  Fake gauge(stages::stage6_gauge_draw);
  // Replaces the 1020 of the shared constants. The texts and the bands both scale by this value,
  // so one change serves both halves of the test.
  put_f32(stages::kImgS6IntroFade, 1000.0f);
  put_u32(kObj + so::kState, 0);
  put_u8(kObj + so::kPlayerFlags, 1);
  put_f32(kObj + so::kTimer, 0.38f);
  stages::stage6_hud_draw(&c);
  ASSERT_EQ(prints.size(), 4u);
  // 0x82 is 130. The alpha is cut to a whole number, so a product a hair under 130 would show as
  // 129.
  EXPECT_EQ(prints[0].colour, 0x82FFFFFFu);
  prints.clear();
  screens.clear();
  put_f32(kObj + so::kTimer, 0.01f);
  stages::stage6_hud_draw(&c);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[1].top, 240u << 24);
  ASSERT_EQ(gauge.count(), 1u);
  EXPECT_EQ(gauge.call(0).arg(0), 240u);
}

TEST_F(Stage6HudTest, TheGaugesFillByHitsAndMarkTheBonusForPlayersTakingPart) {
  put_u8(kObj + so::kHits, 10);
  put_u8(kObj + so::kHits + 1, 20);
  // Both fills are expected for either value of the flags; it is the bonus marks that depend on
  // who takes part.
  for (uint8_t flags : {1, 3}) {
    SCOPED_TRACE(int(flags));
    screens.clear();
    lines.clear();
    put_u8(kObj + so::kPlayerFlags, flags);
    stages::stage6_gauge_draw(&c, 0x80);
    // Bar 100..540 at y 440, 12 high; fills 200 x hits / 40 from each end.
    EXPECT_EQ(screens, (std::vector<Screen>{{kHalfBlack, kHalfBlack, 100, 440, 440, 12},
                                            {0x80FF0000u, 0x80FF0000u, 100, 440, 50, 12},
                                            {0x800000FFu, 0x800000FFu, 440, 440, 100, 12}}));
    // The bonus at 30 of 40: 150 in from each end.
    std::vector<Line> want = {{0x80FFFFFFu, 250, 436, 250, 456}, {0x80FFFFFFu, 246, 436, 254, 436}};
    // A mark is a vertical line with a cap 4 to either side. It runs from 440 - 4 = 436 to 440 +
    // 12 + 4 = 456. Player 1's is measured from the right end: 540 - 150 = 390.
    if (flags == 3) {
      want.push_back({0x80FFFFFFu, 390, 436, 390, 456});
      want.push_back({0x80FFFFFFu, 386, 436, 394, 436});
    }
    EXPECT_EQ(lines, want);
  }
  const auto& order = fake_call_order();
  // Finds the first call of each kind. If the overlay were never drawn, its iterator would be
  // end() and the comparison would fail as well.
  const auto overlay = std::find(order.begin(), order.end(), draw2d::overlay2d_draw.addr);
  const auto first_line = std::find(order.begin(), order.end(), draw2d::screen_line_add.addr);
  EXPECT_LT(overlay - order.begin(), first_line - order.begin()) << "the marks go on top";
}
// Fill = fill x single(hits / limit), player 1's bar from single(x + w) - fill, the mark the same
// way and its line down to single(y + h) + m. With a limit of 3 and these constants every one
// of them is an ulp or more away under the other grouping or with the quotient kept in double.
TEST_F(Stage6HudTest, TheGaugesFillsAndMarksRoundInTheirOrder) {
  using namespace stages;
  const std::pair<uint32_t, float> values[] = {{kImgS6GaugeFill, 210.1f}, {kImgS6GaugeX, 100.3f},
                                               {kImgS6GaugeW, 440.7f},    {kImgS6GaugeY, 0.3f},
                                               {kImgS6GaugeH, 12.1f},     {kImgS6GaugeMark, 4.0f}};
  for (auto [a, v] : values) put_f32(a, v);
  // A limit of 3 makes the quotient 2 / 3 inexact, so rounding matters. Hits and threshold are
  // both 2, so player 1's mark must land on the very bits where that player's fill starts.
  put_u8(kObj + so::kSpawnLimit, 3);
  put_u8(kObj + so::kBonusThreshold, 2);
  put_u8(kObj + so::kHits, 2);
  put_u8(kObj + so::kHits + 1, 2);
  put_u8(kObj + so::kPlayerFlags, 3);
  stages::stage6_gauge_draw(&c, 0xFF);
  ASSERT_EQ(screens.size(), 3u);
  // Two lines for each player, the mark before its cap, so indices 0 and 2 below are the marks.
  ASSERT_EQ(lines.size(), 4u);
  const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  EXPECT_EQ(bits(screens[1].w), 0x430C1112u) << "player 0's fill";
  EXPECT_EQ(bits(screens[2].x), 0x43C87777u) << "player 1's fill starts";
  EXPECT_EQ(bits(screens[2].w), 0x430C1112u) << "player 1's fill";
  EXPECT_EQ(bits(lines[0].x0), 0x43705DDFu) << "player 0's mark";
  EXPECT_EQ(bits(lines[0].y1), 0x41833334u) << "the mark's lower end";
  EXPECT_EQ(bits(lines[2].x0), 0x43C87777u) << "player 1's mark";
}
}  // namespace
