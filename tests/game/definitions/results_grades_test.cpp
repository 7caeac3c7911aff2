// The grade panels: the blink clock, the panel of the criterion being tallied and the row of
// marks of the criteria tallied so far.
#include "game/definitions/results_grades.h"

#include <bit>
#include <string>
#include <vector>

#include "game/definitions/named_data_objects.h"
#include "game/definitions/results_table.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/math/vector_ops.h"
#include "game/pools/bonus_graders.h"
#include "game/system/clock.h"
#include "game/text/screen_text.h"
#include "tests/game/definitions/named_data_object_fixture.h"

namespace {
using namespace defs;
namespace ndo = defs::named_data_object;
namespace res = play::player_result;
namespace bc = pools::bonus_criterion;

struct Quad {
  int32_t x, y, w, h;
  uint32_t tex, colour, blend;
  bool operator==(const Quad&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Quad& q) {
  return os << "{" << q.x << "," << q.y << " " << q.w << "x" << q.h << " tex " << q.tex << " "
            << std::hex << q.colour << std::dec << " blend " << q.blend << "}";
}
struct Text {
  uint32_t colour, flags, format;
  std::string arg;  // the grade text, or the number
  float x, y, sx;
  bool operator==(const Text&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Text& t) {
  return os << "{" << std::hex << t.colour << std::dec << " " << t.flags << " '" << t.arg << "' "
            << t.x << "," << t.y << " " << t.sx << "}";
}

class ResultsGradesTest : public NamedDataObjectFixture {
 protected:
  void SetUp() override {
    NamedDataObjectFixture::SetUp();
    put_f32(kNdoZero, 0.0f);
    put_f32(kNdoTextScale, 1.0f);  // the blink period
    put_f32(kNdoOne, 1.0f);
    put_f32(kNdoTallyWaitA, 0.5f);
    put_f32(kNdoTextHalf, 0.5f);
    put_f32(kNdoFadeScale, 510.0f);
    put_f32(kNdoColumnOffset, 0.5f);
    put_f32(kResultsRow3Y, 0.125f);  // the panel's left x
    put_f32(kGradeRightX, 0.375f);
    put_f32(kGradeTextWidth, 0.25f);
    put_f32(kGradeScaleMax, 2.0f);
    put_f32(kResultsRow8Y, 0.5f);
    put_f32(kResultsRow9Y, 0.7f);  // 0.7f x 480 is 336 in single, 335.99999 in double
    put_str(kGradeFmtNumber, "%u");
    // Criterion 5: grade texts and numbers.
    for (uint32_t g = 1; g <= 3; ++g) {
      uint32_t e = pools::kBonusCriteriaTable + bc::kSize * 5;
      put_str(e + bc::kGradeTexts + 32 * (g - 1), std::string(g * 4, char('A' + g)));
      put_u32(e + bc::kGradePoints + 4 * g, 100 * g);
    }
    live_object(7);
    put_u32(kObj + ndo::kTexture + 4, 0x42);
    put_u32(kObj + ndo::kTexture + 8, 0x43);
    put_u8(kObj + ndo::kTallyBase, 5);
    put_u8(kObj + ndo::kTallyBase + 1, 5);
    put_u8(list(0) + res::kGrades + 5, 2);
    put_u8(list(1) + res::kGrades + 5, 3);
    put_u8(kGradeBlinkRunning, 1);
    put_u8(kObj + ndo::kTallyState, kTallyShow);
    put_u8(kObj + ndo::kTallyState + 1, kTallyShow);
    put_u8(kObj + ndo::kTallyCount, 1);
    put_u8(kObj + ndo::kTallyCount + 1, 1);
  }
  void draw(uint32_t p) {
    texts.clear();
    quads.clear();
    named_data_object_grade_draw(&c, p, 0u);
  }
  void draw_list(uint32_t p) {
    quads.clear();
    named_data_object_grade_list_draw(&c, p, 0u);
  }

  std::vector<Text> texts;
  std::vector<Quad> quads;
  Fake clock_{sys::clock_now};
  Fake step_{sys::frame_timer_step, [](Ctx* t) { t->f[1][0] = t->f[1][1] = 0.25; }};
  Fake width_{text::screen_text_width,
              [](Ctx* t) { t->r[3] = uint32_t(8 * get_str(t->r[3]).size()); }};
  Fake print_{text::screen_printf_b, [this](Ctx* t) {
                EXPECT_EQ(t->r[3], 2u);
                std::string arg =
                    t->r[6] == kGradeFmtText ? get_str(t->r[7]) : std::to_string(t->r[7]);
                texts.push_back({t->r[4], t->r[5], t->r[6], arg, float(t->f[1][0]),
                                 float(t->f[2][0]), float(t->f[4][0])});
              }};
  Fake quad_{draw2d::quad2d_add, [this](Ctx* t) {
               uint32_t sp = t->r[1];
               EXPECT_EQ(R32(sp + 8), 20u);  // the texture's height
               EXPECT_EQ(t->r[10], tex_w_);  // its width
               quads.push_back({int32_t(t->r[3]), int32_t(t->r[4]), int32_t(t->r[5]),
                                int32_t(t->r[6]), t->r[7], R32(sp + 12), R32(sp + 16)});
             }};
  uint32_t tex_w_ = 30;
  Fake tw_{draw2d::texture_width, [this](Ctx* t) { t->r[3] = tex_w_; }};
  Fake th_{draw2d::texture_height, [](Ctx* t) { t->r[3] = 20; }};
  // Colours as their arguments, so the test sees what was asked for.
  Fake rgb_{math::colour_from_rgb_bytes, [](Ctx* t) {
              t->r[3] = (t->r[3] & 0xFF) << 24 | (t->r[4] & 0xFF) << 16 | (t->r[5] & 0xFF) << 8 |
                        (t->r[6] & 0xFF);
            }};
  Fake premultiply_{math::colour_premultiply,
                    [](Ctx* t) { t->r[3] = (t->r[3] & 0xFF) << 24 | 0x00ABCDEFu; }};
};

TEST_F(ResultsGradesTest, PastStateEightNothingIsDrawnOrTimed) {
  for (uint32_t s : {9u, 10u, 0xFFFFFFFFu}) {
    put_u32(kObj + ndo::kState, s);
    draw(0);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(step_.count(), 0u);
  }
  for (uint32_t s : {0u, 8u}) {
    put_u32(kObj + ndo::kState, s);
    draw(0);
    EXPECT_EQ(texts.size(), 2u) << s;
  }
}

TEST_F(ResultsGradesTest, TheBlinkRestartsWhileSeekingAndRunsForOnePeriod) {
  put_u8(kGradeBlinkRunning, 0);
  put_f32(kGradeBlinkTimer, 0.625f);
  struct Step {
    uint8_t tally_state;
    bool restart;
    float timer;
    uint8_t running;
  } steps[] = {{kTallySeek, true, 0.25f, 1},  {kTallySeek, false, 0.5f, 1},
               {kTallyShow, false, 0.75f, 1}, {kTallyShow, false, 0.0f, 0},
               {kTallyShow, false, 0.25f, 0}, {kTallySeek, true, 0.25f, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.timer);
    put_u8(kObj + ndo::kTallyState, s.tally_state);
    size_t clocks = clock_.count();
    draw(0);
    ASSERT_EQ(clock_.count() - clocks, s.restart ? 1u : 0u);
    if (s.restart) {
      EXPECT_EQ(clock_.calls().back().arg(0), kGradeBlinkClock);
    }
    EXPECT_EQ(step_.calls().back().arg(0), kGradeBlinkClock);
    EXPECT_EQ(RF32(kGradeBlinkTimer), s.timer);
    EXPECT_EQ(R8(kGradeBlinkRunning), s.running);
  }
}

TEST_F(ResultsGradesTest, ThePanelShowsTheGradeTextAndNumberOfTheTalliedCriterion) {
  put_f32(kGradeBlinkTimer, 0.25f);  // phase 0.5 after the step
  put_f32(kObj + ndo::kTallyTimer, 0.25f);
  for (uint32_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    put_f32(kGradeBlinkTimer, 0.25f);
    draw(p);
    uint32_t g = p == 0 ? 2 : 3;
    std::string text(g * 4, char('A' + g));
    float off = p == 0 ? 0.0f : 320.0f;
    float left = 80.0f + off, right = 240.0f + off, y = 240.0f;
    // Scale: min(2, 0.25 x 640 / (8 x characters)).
    float sx = std::min(2.0f, 160.0f / float(8 * text.size()));
    uint32_t colour = 0xFFFFFF00u | 127u;  // white, blue from phase 0.5
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (Text{colour, 20, kGradeFmtText, text, left, y, sx}));
    EXPECT_EQ(texts[1],
              (Text{colour, 22, kResultsFmtNumber, std::to_string(100 * g), right, y, 1.0f}));
    // Two quads on the third texture, grown to half size (tally 0.25 of a 0.5 wait).
    int32_t number_w = int32_t(8 * std::to_string(100 * g).size());
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0], (Quad{int32_t(left), 240, int32_t(float(8 * text.size()) * sx * 0.5f), 10,
                              0x43, colour, 0}));
    EXPECT_EQ(quads[1], (Quad{int32_t(right) - number_w, 240, number_w / 2, 10, 0x43, colour, 0}));
  }
}

// Player 1's panel on factors whose products round apart in single: the column, the text's
// scale and the quads' growth (grade 3: a text 96 wide, the number 300 24 wide; texture 20 high).
TEST_F(ResultsGradesTest, ThePanelsPositionsScaleAndGrowthRoundInSingle) {
  struct Case {
    float width, offset, text_width, tally, wait;
    uint32_t left, right, sx;  // bits
    int32_t text_quad_w, quad_h, number_quad_w;
  } cases[] = {
      // (0.125 + 0.3f) x 608 and (0.375 + 0.3f) x 608, the offset's product rounded first.
      {608.0f, 0.3f, 0.25f, 0.25f, 0.5f, 0x43813334u, 0x43CD3334u, 0x3FCAAAABu, 76, 10, 12},
      // 0.22f x 640 rounded, then / 96: 0x3FBBBBBC (not 0.22f x (640 / 96)).
      {640.0f, 0.5f, 0.22f, 0.25f, 0.5f, 0x43C80000u, 0x440C0000u, 0x3FBBBBBCu, 70, 10, 12},
      // 0.23f x 608 rounded, then / 96: 0x3FBA740D; in double throughout, or as 0.23f x
      // (608 / 96), 0x3FBA740E.
      {608.0f, 0.3f, 0.23f, 0.25f, 0.5f, 0x43813334u, 0x43CD3334u, 0x3FBA740Du, 69, 10, 12},
      // Size 0.225f / 0.5 = 0.45f: 20 x 0.45f is 9 in single, 8.99999976 in double; the text
      // quad 96 x sx (160) x 0.45f is 72, not 71.
      {640.0f, 0.5f, 0.25f, 0.225f, 0.5f, 0x43C80000u, 0x440C0000u, 0x3FD55555u, 72, 9, 10},
      // Size 0.125 / 0.3f = 0.41666666: the number's quad 24 x size is 10 in single, not 9.
      {640.0f, 0.5f, 0.25f, 0.125f, 0.3f, 0x43C80000u, 0x440C0000u, 0x3FD55555u, 66, 8, 10},
  };
  put_f32(kGradeBlinkTimer, 0.25f);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " " << k.offset << " " << k.text_width << " "
                                    << k.tally << " " << k.wait);
    put_f32(flow::kViewWidth, k.width);
    put_f32(kNdoColumnOffset, k.offset);
    put_f32(kGradeTextWidth, k.text_width);
    put_f32(kObj + ndo::kTallyTimer, k.tally);
    put_f32(kNdoTallyWaitA, k.wait);
    draw(1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(f32_bits(texts[0].x), k.left);
    EXPECT_EQ(f32_bits(texts[1].x), k.right);
    EXPECT_EQ(f32_bits(texts[0].sx), k.sx);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].x, int32_t(std::bit_cast<float>(k.left)));
    EXPECT_EQ(quads[0].w, k.text_quad_w);
    EXPECT_EQ(quads[0].h, k.quad_h);
    EXPECT_EQ(quads[1].x, int32_t(std::bit_cast<float>(k.right)) - 24);
    EXPECT_EQ(quads[1].w, k.number_quad_w);
    EXPECT_EQ(quads[1].h, k.quad_h);
  }
}

TEST_F(ResultsGradesTest, TheHighlightFollowsTheTallyState) {
  struct Case {
    uint8_t state;
    float tally;
    uint32_t colour;
    float fade = 510.0f;
  } cases[] = {{kTallySeek, 0.0f, 0},
               {kTallyShow, 0.0f, 0xFFFFFF00u | 127u},
               {kTallyPause, 0.0f, 0xFF000000u | 0x00ABCDEFu},  // alpha 255, clamped
               {kTallyPause, 0.25f, 0x7F000000u | 0x00ABCDEFu},
               {kTallyPause, 0.75f, 0x00ABCDEFu},  // alpha 0
               // (0.5 - 0.05f) x 300 is 135 in single, 134.99999 in double.
               {kTallyPause, 0.05f, 0x87000000u | 0x00ABCDEFu, 300.0f},
               {kTallyDone, 0.0f, 0},
               {7, 0.0f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.state) << " " << k.tally);
    put_u8(kObj + ndo::kTallyState, k.state);
    put_f32(kObj + ndo::kTallyTimer, k.tally);
    put_f32(kNdoFadeScale, k.fade);
    put_u8(kGradeBlinkRunning, 1);
    put_f32(kGradeBlinkTimer, 0.25f);
    put_u8(kGradeShownCount, 0);  // below the count: drawn in every state
    size_t premultiplies = premultiply_.count();
    draw(0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].colour, k.colour);
    EXPECT_EQ(quads[0].colour, k.colour);
    if (k.state == kTallyPause) {
      ASSERT_EQ(premultiply_.count(), premultiplies + 1);
      EXPECT_EQ(premultiply_.calls().back().arg(1), 0x00FFFFFFu);
    }
  }
}

TEST_F(ResultsGradesTest, ThePanelIsDrawnWhileTheListHasNotCaughtUp) {
  struct Case {
    uint8_t shown, count, state;
    bool drawn;
  } cases[] = {{0, 1, kTallyDone, true},  {1, 1, kTallyShow, true}, {1, 1, kTallyDone, false},
               {2, 1, kTallyShow, false}, {3, 4, kTallyDone, true}, {4, 4, kTallySeek, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.shown) << "/" << int(k.count) << " " << int(k.state));
    put_u8(kGradeShownCount, k.shown);
    put_u8(kObj + ndo::kTallyCount, k.count);
    put_u8(kObj + ndo::kTallyState, k.state);
    draw(0);
    EXPECT_EQ(texts.size(), k.drawn ? 2u : 0u);
    EXPECT_EQ(quads.size(), k.drawn ? 2u : 0u);
  }
}

TEST_F(ResultsGradesTest, ACriterionWithoutAGradeOrAPlayerWithoutAListHasNoPanel) {
  put_u8(list(0) + res::kGrades + 5, 0);
  draw(0);
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(quads.empty());
  live_object(7, false, true);
  draw(0);
  EXPECT_TRUE(texts.empty());
}

TEST_F(ResultsGradesTest, TheListDrawsAMarkPerGradedCriterionUpToTheTalliedOne) {
  // Grades at 0, 2, 5 and 6; the tally is at 5, so 6 is not drawn yet.
  for (uint32_t k : {0u, 2u, 5u, 6u}) {
    put_u8(list(1) + res::kGrades + k, uint8_t(1 + k % 3));
    put_bytes(kGradeColourTable + kGradeColourSize * k,
              {uint8_t(0xF0 + k), uint8_t(k), uint8_t(2 * k), uint8_t(3 * k)});
  }
  auto colour = [](uint32_t k) { return (0xF0 + k) << 24 | k << 16 | (2 * k) << 8 | 3 * k; };
  struct Case {
    uint8_t state;
    bool highlight;
  } cases[] = {{kTallySeek, false}, {kTallyShow, true}, {kTallyPause, false}, {kTallyDone, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.state));
    put_u8(kObj + ndo::kTallyState + 1, k.state);
    draw_list(1);
    // Column of player 1: (0.125 + 0.5) x 640 = 400; y = 0.7f x 480.
    std::vector<Quad> want = {{400, 336, 30, 20, 0x42, colour(0), 0},
                              {430, 336, 30, 20, 0x42, colour(2), 0},
                              {460, 336, 30, 20, 0x42, colour(5), 0}};
    if (k.highlight) want.push_back({460, 336, 30, 20, 0x42, colour(5), 1});
    EXPECT_EQ(quads, want);
    EXPECT_EQ(R8(kGradeShownCount + 1), 3u);
  }
  // A texture so wide that the fourth mark's offset, 3 x 44739256 = 134217768, is a tie in
  // single: rounded to even first (134217760), then moved by the column to 134218160; the sum
  // formed in double rounds once, to 134218176.
  put_u8(list(1) + res::kGrades + 1, 1);
  tex_w_ = 44739256;
  draw_list(1);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[1].x, 44739656);
  EXPECT_EQ(quads[2].x, 89478912);
  EXPECT_EQ(quads[3].x, 134218160);
}

TEST_F(ResultsGradesTest, TheListNeedsItsTextureAndAList) {
  put_u8(kGradeShownCount, 9);
  put_u32(kObj + ndo::kTexture + 4, 0);
  draw_list(0);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(tw_.count(), 0u);
  put_u32(kObj + ndo::kTexture + 4, 0x42);
  live_object(7, false, true);
  draw_list(0);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(R8(kGradeShownCount), 9u);
  // A tally base past the 17 criteria is read as the last one.
  live_object(7);
  put_u8(kObj + ndo::kTallyBase, 200);
  put_u8(kObj + ndo::kTallyState, kTallySeek);
  put_u8(list(0) + res::kGrades + 16, 1);
  draw_list(0);
  EXPECT_EQ(quads.size(), 2u);  // criteria 5 and 16
  EXPECT_EQ(R8(kGradeShownCount), 2u);
}
}  // namespace
