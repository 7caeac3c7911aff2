/*
 * Exercises a text roll that shows caption pages and then a scrolling list, using round layout
 * constants so that expected values can be worked out by hand. A step advances the timer by speed
 * times step; phases 0 to 7 print a title and two captions, and phase 8 hands a scroll offset to
 * the draw routine. Fakes record the printed text and the sound cues, so the tests compare call
 * arguments. Phase and timer live in guest memory and carry over between calls, so each test seeds
 * the ones it depends on.
 */
#include "game/math/text_roll.h"

#include <cmath>

#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_test.h"

namespace {
using math::kTextRollCaptions, math::kTextRollLines, math::kTextRollPhase, math::kTextRollTimer;
namespace Line = math::text_roll_line;

constexpr uint32_t kTitleChoice = flow::kGameSettings + flow::game_settings::kAltText;
constexpr uint32_t kText = 0x80520000, kEmpty = 0x80520010;

struct Printed {
  uint32_t font, colour, style, text;
  float x, y, size, fourth;
  // Condition register bit 6, which a PowerPC variadic call sets when it passes floating-point
  // arguments in registers.
  bool floats_flag;
  bool operator==(const Printed&) const = default;
};

class TextRollTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    printed.clear();
    // The timer takes this value on a start and again when a page ends. In the list tests, 10 is
    // also the height a line must stay above to be drawn.
    put_f32(math::kImgRollStart, 10);
    put_f32(math::kImgRollCaptionX, 100);
    put_f32(math::kImgRollCaptionY1, 200);
    put_f32(math::kImgRollSpeed, 2);
    put_f32(math::kImgRollCaptionSize2, 1.5f);
    put_f32(math::kImgRollBottom, 400);
    put_f32(math::kImgRollSpaceStyled, 30);
    put_f32(math::kImgRollSpaceNormal, 20);
    put_f32(math::kImgRollListFade, 4);
    put_f32(math::kImgRollBottomFade, 350);
    put_f32(math::kImgRollStyledX, 60);
    put_f32(math::kImgRollLineSize, 0.75f);
    put_f32(math::kImgRollFadeInEnd, 50);
    put_f32(math::kImgRollCaptionFade, 5);
    put_f32(math::kImgRollFadeOutStart, 150);
    put_f32(math::kImgRollFadeOutEnd, 200);
    put_f32(math::kImgRollTitleY, 40);
    put_f32(math::kImgRollPageTime, 210);
    put_f32(math::kImgRollScrollSpeed, -3);
    // Expected positions are layout values times these scales: the title at (100, 40) is printed
    // at (200, 120).
    put_f32(flow::kViewWidth, 2);   // screen x scale
    put_f32(flow::kViewHeight, 3);  // screen y scale
    put_u8(kTitleChoice, 0);
    put_str(kText, "L");
    put_str(kEmpty, "");
    for (uint32_t i = 0; i < math::kTextRollLineCount; ++i) {
      // Every line shares one text, so the list tests tell lines apart by position, style and
      // colour.
      put_u32(kTextRollLines + Line::kSize * i + Line::kText, kText);
      put_u8(kTextRollLines + Line::kSize * i + Line::kStyle, 0);
    }
  }
  // Copies one byte into all four channels: grey(100) is 0x64646464. The argument must not exceed
  // 255, or the bytes carry into each other.
  static uint32_t grey(uint32_t u) { return u * 0x01010101u; }

  std::vector<Printed> printed;
  Fake cue{sound::sound_play_cue};
  // Declared after the vector its callback fills, so it is destroyed first.
  Fake print{
      text::screen_printf, [this](Ctx* c) {
        printed.push_back({c->r[3], c->r[4], c->r[5], c->r[6], float(c->f[1][0]), float(c->f[2][0]),
                           float(c->f[3][0]), float(c->f[4][0]), cr_bit(c, 6)});
      }};
  // The runtime's own unsigned conversion (truncating toward zero) turns alphas into bytes.
};

TEST_F(TextRollTest, StartResetsAndStopOnlyPlaysItsCue) {
  // Phase and timer start away from their reset values, so the checks after the start prove that
  // both were written.
  put_u8(kTextRollPhase, 9);
  put_f32(kTextRollTimer, 123);
  math::text_roll_start(&c);
  EXPECT_EQ(R8(kTextRollPhase), 0u);
  EXPECT_EQ(RF32(kTextRollTimer), 10.0f);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), math::kTextRollBankName);
  EXPECT_EQ(cue.call(0).arg(1), math::kTextRollStartCue);
  put_u8(kTextRollPhase, 4);
  math::text_roll_stop(&c);
  EXPECT_EQ(R8(kTextRollPhase), 4u);
  EXPECT_EQ(RF32(kTextRollTimer), 10.0f);
  ASSERT_EQ(cue.count(), 2u);
  EXPECT_EQ(cue.call(1).arg(0), math::kTextRollBankName);
  EXPECT_EQ(cue.call(1).arg(1), math::kTextRollStopCue);
}

TEST_F(TextRollTest, CaptionPages) {
  struct Case {
    const char* what;
    uint8_t page, choice;
    float timer, step;  // t = 2 * step + timer
    uint32_t title_colour;
    // False when t reaches the page time of 210: the title is still printed on that step, but the
    // two captions are not.
    bool lines;
    uint32_t line_colour;
    uint8_t page_after;
    // A page end drops the excess: t = 215 restarts at 10, just as t = 210 does.
    float timer_after;
  } cases[] = {
      {"first page fades the title in", 0, 0, 10, 5, grey(100), true, grey(100), 0, 20},
      {"middle page at full", 3, 1, 90, 5, 0xFFFFFFFF, true, 0xFFFFFFFF, 3, 100},
      {"last page fades the title out", 7, 0, 160, 5, grey(150), true, grey(150), 7, 170},
      {"other pages keep the title", 2, 0, 160, 5, 0xFFFFFFFF, true, grey(150), 2, 170},
      {"lines fade in on every page", 5, 0, 0, 4.5f, 0xFFFFFFFF, true, grey(45), 5, 9},
      {"full from the fade-in end", 0, 0, 40, 5, 0xFFFFFFFF, true, 0xFFFFFFFF, 0, 50},
      {"full up to the fade-out start", 7, 0, 140, 5, 0xFFFFFFFF, true, 0xFFFFFFFF, 7, 150},
      {"page ends at the duration", 4, 0, 200, 5, 0xFFFFFFFF, false, 0, 5, 10},
      {"page ends above the duration", 6, 0, 205, 5, 0xFFFFFFFF, false, 0, 7, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Runs the fixture's setup again for each row, which empties the recorded prints and restores
    // the constants and the choice byte.
    SetUp();
    put_u8(kTextRollPhase, k.page);
    put_u8(kTitleChoice, k.choice);
    put_f32(kTextRollTimer, k.timer);
    math::text_roll_step(&c, k.step);
    EXPECT_EQ(c.r[3], 0u);
    EXPECT_EQ(R8(kTextRollPhase), k.page_after);
    EXPECT_EQ(RF32(kTextRollTimer), k.timer_after);
    ASSERT_EQ(printed.size(), k.lines ? 3u : 1u);
    uint32_t format = k.choice ? math::kTextRollTitleFormat1 : math::kTextRollTitleFormat0;
    EXPECT_EQ(printed[0], (Printed{4, k.title_colour, 17, format, 200, 120, 50, 10, true}));
    if (k.lines) {
      uint32_t p = k.page;
      // Each page owns 50 bytes of captions, two strings 25 bytes apart: page 3 reads offsets 150
      // and 175.
      EXPECT_EQ(printed[1],
                (Printed{4, k.line_colour, 17, kTextRollCaptions + 50 * p, 200, 600, 2, 10, true}));
      EXPECT_EQ(printed[2], (Printed{4, k.line_colour, 17, kTextRollCaptions + 50 * p + 25, 200,
                                     300, 1.5f, 10, true}));
    }
  }
}

TEST_F(TextRollTest, LineAlphaKeepsItsLowByte) {
  put_f32(math::kImgRollCaptionFade, 6);  // fade factor: 45 * 6 = 270 -> 0x10E -> 0x0E
  put_u8(kTextRollPhase, 1);
  put_f32(kTextRollTimer, 0);
  // t = 45 is still below the fade-in end of 50, so the fade applies; the result wraps to a byte
  // instead of stopping at 255. Page 1 keeps its title at full, so only the captions show it.
  math::text_roll_step(&c, 22.5f);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[1].colour, grey(0x0E));
}

TEST_F(TextRollTest, ListPhaseDrawsAtTheScrollOffset) {
  // Both values have a high bit set: 0x100 must come back as 0 and 0x101 as 1, so bits above the
  // low byte cannot leak into the result.
  for (uint32_t drawn : {0x100u, 0x101u}) {
    Fake draw(math::text_roll_draw, [drawn](Ctx* c) { c->r[3] = drawn; });
    put_u8(kTextRollPhase, 8);
    put_f32(kTextRollTimer, 5);
    math::text_roll_step(&c, 1.0f);
    EXPECT_EQ(c.r[3], drawn & 1);
    ASSERT_EQ(draw.count(), 1u);
    EXPECT_EQ(draw.call(0).farg(0), -21.0);  // (2 * 1 + 5) * -3
    EXPECT_EQ(RF32(kTextRollTimer), 7.0f);
    EXPECT_EQ(R8(kTextRollPhase), 8u);
  }
  EXPECT_TRUE(printed.empty());
}

// t = speed × step + timer with the product rounded to single first: 0x3F9AE148 here, where
// the product formed in double gives 0x3F9AE147.
TEST_F(TextRollTest, TimerAdvancesByTheRoundedProduct) {
  // Replaces the list drawing, leaving the timer as the only thing observed.
  Fake draw(math::text_roll_draw);
  put_f32(math::kImgRollSpeed, 0.7f);
  put_u8(kTextRollPhase, 8);
  put_f32(kTextRollTimer, 0.3f);
  math::text_roll_step(&c, 1.3f);
  EXPECT_EQ(R32(kTextRollTimer), 0x3F9AE148u);
}

TEST_F(TextRollTest, ListLinesBetweenTheLimits) {
  // Line 0 has the second style (space 30), line 1 an empty text; the rest are normal (20).
  put_u8(kTextRollLines + Line::kStyle, 1);
  put_u32(kTextRollLines + Line::kSize + Line::kText, kEmpty);
  // Offset -395: line 0 at 35, line k at 35 + 20k.
  EXPECT_EQ(math::text_roll_draw(&c, -395.0f), 0u);
  ASSERT_EQ(printed.size(), 18u);  // lines 0 and 2..18 (395); line 19 would be at 415
  EXPECT_EQ(printed[0], (Printed{4, 0xFFFFFFFF, 18, kText, 120, 105, 0.75f, 10, true}));
  EXPECT_EQ(printed[1], (Printed{4, 0xFFFFFFFF, 16, kText, 40, 225, 0.75f, 10, true}));
  EXPECT_EQ(printed[14].y, 3 * 335.0f);
  EXPECT_EQ(printed[14].colour, 0xFFFFFFFFu);
  EXPECT_EQ(printed[15].colour, grey(180));  // 355: bottom fade (400 - 355) * 4
  EXPECT_EQ(printed[17].colour, grey(20));   // 395
}

TEST_F(TextRollTest, ListLimitsAndTheTopFade) {
  struct Case {
    const char* what;
    float offset;
    size_t count;
    float first_y;
    uint32_t first_colour;
    // Becomes 1 once the last line is at or above the top limit. Offset -30 also draws nothing,
    // but gives 0 because the lines are still below the bottom.
    uint32_t result;
  } cases[] = {
      {"top fade zone", -415, 20, 15, grey(60), 0},
      {"a line exactly at the top is not drawn", -420, 19, 30, 0xFFFFFFFF, 0},
      {"the top fade zone's end is at full", -410, 19, 20, 0xFFFFFFFF, 0},
      {"the bottom fade zone's start is at full", -80, 3, 350, 0xFFFFFFFF, 0},
      {"a line exactly at the bottom is not drawn", -30, 0, 0, 0, 0},
      {"one line above the bottom", -35, 1, 395, grey(20), 0},
      {"last line one above the top", -4459, 1, 11, grey(44), 0},
      {"last line at the top: done", -4460, 0, 0, 0, 1},
      {"all past the top", -9000, 0, 0, 0, 1},
  };
  put_u8(kTextRollLines + Line::kStyle, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    printed.clear();
    EXPECT_EQ(math::text_roll_draw(&c, k.offset), k.result);
    ASSERT_EQ(printed.size(), k.count);
    if (k.count) {
      EXPECT_EQ(printed[0].y, 3 * k.first_y);
      EXPECT_EQ(printed[0].colour, k.first_colour);
    }
  }
  printed.clear();
  EXPECT_EQ(math::text_roll_draw(&c, NAN), 0u);  // a NaN position is never done
  EXPECT_TRUE(printed.empty());
}
}  // namespace
