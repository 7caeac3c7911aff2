/*
 * Drives timed_text_page_draw with chosen page times and variants and checks the backdrop quad,
 * the printed text and the returned flag. SetUp fills guest memory with the constants and strings
 * the routine reads; draw() loads the registers, empties printed and runs the routine. The quad,
 * width and print calls go to fakes, and the print fake checks its fixed arguments and appends to
 * printed, which the tests then read. A test that changes a constant does so after SetUp and
 * before draw().
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/screen_lists.h"
#include "game/flow/attract.h"
#include "game/flow/display_jobs.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/text/screen_text.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

struct Printed {
  std::string text;
  uint32_t colour;
  float x, y;
};

// Each string fits the gap to the next string of the image.
const std::pair<uint32_t, const char*> kStrings[] = {
    {kTextPage0Line1, "ABCDEFGH"},     {kTextPage0Line2, "IJKL"},
    {kTextPage0Line3, "MNOPQRSTU"},    {kTextPage1Line1, "v1 line one"},
    {kTextPage1Line2, "v1 l2"},        {kTextPage1Line3, "v1 l3"},
    {kTextPage2Line1, "v2 line one"},  {kTextPage2Line2, "v2 l2"},
    {kTextPage2Line3, "v2 line 3"},    {kTextPage3Line1, "v3 line one"},
    {kTextPage3Line3Alt, "v3 alt l3"}, {kTextPage3Line3, "v3 line 3"},
};

class TextPageTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f64(kTextPageRevealEnd, 3.0);          // full reveal after
    put_f64(kTextPageCharsPerSecond, 20.0);    // characters per second
    put_f64(kTextPageFadeInEnd, 1.0);          // backdrop fade-in end
    put_f64(kTextPageBackdropRate, 100.0);     // backdrop rate
    put_f64(kTextPageHoldEnd, 8.0);            // hold end
    put_f64(kTextPageEnd, 10.0);               // page end
    put_f64(kTextPageCloseSlope, 77.5);        // closing ramp slope
    put_f64(kTextPageCloseOffset, 100.0);      // closing ramp offset
    put_f64(kTextPageTextFadeRate, 127.5);     // text fade rate
    put_f64(kImgIntBias, 4503601774854144.0);  // 2^52 + 2^31
    put_f32(kTextPageQuadX, 0.0f);
    put_f32(kTextPageQuadY, 0.0f);
    put_f32(kTextPageQuadWidth, 640.0f);
    put_f32(kTextPageQuadHeight, 480.0f);
    put_f32(kTextPageFirstY, 0.25f);
    put_f32(kLoopCaption1Y, 0.125f);
    put_f32(kTextPageLineStep, 0.1f);
    put_f32(kLoopTextX, 0.5f);
    put_f32(kTextPageTextSize, 1.5f);
    put_f32(kImgZero, 0.0f);
    // The view extents (flow::kViewWidth, kViewHeight) by the names screen_lists.h still gives
    // them: view_setup.h cannot be included beside it until it drops them.
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    for (auto [a, s] : kStrings) put_str(a, s);
  }

  // The variant as a whole word in r3: the routine reads its low byte.
  uint32_t draw(uint32_t variant, double t) {
    // Emptied first, so printed and texts() describe the latest draw alone; the quad and width
    // fakes keep counting, which is why the tests compare their counts before and after.
    printed.clear();
    c.r[3] = variant;
    c.f[1][0] = c.f[1][1] = t;
    return timed_text_page_draw.tail(&c);
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Printed& p : printed) out.push_back(p.text);
    return out;
  }

  std::vector<Printed> printed;
  Fake quad_{draw2d::screen_quad_add};
  // Eight units a character keeps the sums easy to follow: "ABCDEFGH" measures 64 and, on a
  // 640-wide view, starts at (640 - 64) / 2 = 288.
  Fake width_{text::screen_text_width,
              [](Ctx* t) { t->r[3] = uint32_t(8 * get_str(t->r[3]).size()); }};
  Fake printf_{
      text::screen_printf, [this](Ctx* t) {
        EXPECT_EQ(t->r[3], 4u);
        EXPECT_EQ(t->r[5], 16u);
        EXPECT_EQ(t->f[3][0], 1.5);
        EXPECT_EQ(t->f[4][0], 0.0);
        // Under the PowerPC calling convention a caller sets condition bit 6 when a variadic call
        // passes floating-point arguments in registers.
        EXPECT_TRUE(cr_bit(t, 6));
        printed.push_back({get_str(t->r[6]), t->r[4], float(t->f[1][0]), float(t->f[2][0])});
      }};
};

// Time multiplied by the rate gives a character count, and a line uses up 20 of it whatever its
// length. At 1.05 s the count is 21: the first line takes 20 although its string has 8, which
// leaves one for the second line, "I". A fraction is dropped, so 0.8 at 0.04 s shows nothing.
TEST_F(TextPageTest, LinesAppearTwentyCharacterSlotsAtATime) {
  struct Case {
    double t;
    std::vector<std::string> lines;
  } cases[] = {
      {0.0, {}},
      {0.04, {}},                                // 0.8 characters
      {0.1, {"AB"}},                             // 2
      {0.45, {"ABCDEFGH"}},                      // 9: the whole short line
      {1.0, {"ABCDEFGH"}},                       // 20: the line's slots are used up
      {1.05, {"ABCDEFGH", "I"}},                 // 21
      {2.0, {"ABCDEFGH", "IJKL"}},               // 40
      {2.1, {"ABCDEFGH", "IJKL", "MN"}},         // 42
      {0.975, {"ABCDEFGH"}},                     // 19: the first line's last slot
      {3.0, {"ABCDEFGH", "IJKL", "MNOPQRSTU"}},  // 60, still counted
      {3.5, {"ABCDEFGH", "IJKL", "MNOPQRSTU"}},  // past the reveal: 59
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    size_t widths = width_.count();
    EXPECT_EQ(draw(0, k.t), 0u);
    EXPECT_EQ(texts(), k.lines);
    EXPECT_EQ(width_.count() - widths, k.lines.size());
  }
  // At the reveal's end the count still goes by the time: with the reveal over at 2 s, 2 s
  // shows 40 characters (two lines), not the full reveal.
  put_f64(kTextPageRevealEnd, 2.0);
  draw(0, 2.0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"ABCDEFGH", "IJKL"}));
}

TEST_F(TextPageTest, LinesAreCentredOnTheirFullWidthAndStepDown) {
  draw(0, 0.1);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].x, (640.0f - 64.0f) * 0.5f) << "centred on the whole line, not the cut";
  draw(0, 5.0);
  ASSERT_EQ(printed.size(), 3u);
  const float xs[3] = {(640.0f - 64.0f) * 0.5f, (640.0f - 32.0f) * 0.5f, (640.0f - 72.0f) * 0.5f};
  // The first gap has its own constant, 0.125, and the next uses the line step 0.1. The sums are
  // made in single precision before scaling, giving y of 120, 180 and about 228.
  float y1 = 0.25f + 0.125f, y2 = y1 + 0.1f;
  const float ys[3] = {480.0f * 0.25f, 480.0f * y1, 480.0f * y2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(printed[i].x, xs[i]);
    EXPECT_EQ(printed[i].y, ys[i]);
    EXPECT_EQ(printed[i].colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(f32_bits(printed[2].y), f32_bits(480.0f * (0.375f + 0.1f)));
}

// Up to 1 s the backdrop's alpha is time × 100 (0.5 s gives 50), then a constant 0x64 until 8 s.
// Closing is either a fade, (10 - t) × 100, so 9 s gives 100, or, for variants 2 and 3 at low
// progress, a ramp of (t - 8) × 77.5 + 100, so 9 s gives 177.5, cut to 177. Closing text has (10 -
// t) × 127.5 in all four colour bytes: 127, or 0x7F, at 9 s.
TEST_F(TextPageTest, BackdropAndTextFadeWithThePageTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    uint32_t variant;
    int32_t progress;
    double t;
    uint32_t alpha, result, colour;  // colour of the text, when printed
    // An altered constant separates rules that would otherwise agree. A rate of 600 gives 300 =
    // 0x12C at 0.5 s, of which 0x2C is kept. An offset of 90 would end the ramp at 245, so 0xFF
    // must come from the opaque case. An infinite rate would turn (10 - 10) × rate into NaN, yet
    // alpha has to be 0.
    uint32_t constant = 0;           // an image constant the row writes, and its value
    double value = 0;
  } cases[] = {
      {"fading in", 0, 0, 0.5, 50, 0, 0xFFFFFFFF},
      {"fading in, truncated", 1, 0, 0.999, 99, 0, 0xFFFFFFFF},
      {"fade-in value keeps its low byte", 0, 0, 0.5, 0x2C, 0, 0xFFFFFFFF, kTextPageBackdropRate,
       600.0},
      {"held from the fade-in's end", 0, 0, 1.0, 0x64, 0, 0xFFFFFFFF, kTextPageBackdropRate, 600.0},
      {"held to the end of the hold", 3, 0, 7.9, 0x64, 0, 0xFFFFFFFF},
      {"closing from the hold's end", 0, 0, 8.0, 200, 0, 0xC8C8C8C8, kTextPageTextFadeRate, 100.0},
      {"closing, variant 0", 0, 0, 9.0, 100, 0, 0x7F7F7F7F},
      {"closing, variant 1", 1, 9, 9.5, 50, 0, 0x3F3F3F3F},
      {"closing ramp, variant 2", 2, 3, 9.0, 177, 0, 0x7F7F7F7F},
      {"closing ramp, variant 3", 3, 0, 8.5, 138, 0, 0xBFBFBFBF},
      {"variant 2 after progress fades out", 2, 4, 9.0, 100, 0, 0x7F7F7F7F},
      {"page over, variant 0", 0, 0, 10.0, 0, 1, 0},
      {"page over, variant 0, however fast the fade", 0, 0, 10.0, 0, 1, 0, kTextPageBackdropRate,
       std::numeric_limits<double>::infinity()},
      {"page over, variant 2: opaque", 2, 3, 10.0, 0xFF, 1, 0, kTextPageCloseOffset, 90.0},
      {"page over, variant 3 after progress", 3, 4, 11.0, 0, 1, 0},
      {"negative time", 0, 0, -1.0, 0, 0, 0xFFFFFFFF},
      {"NaN time", 0, 0, nan, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The rows share guest memory, so a replaced constant is put back at the end of its row;
    // address 0 means that the row replaces none.
    const double kept = k.constant ? RF64(k.constant) : 0;
    if (k.constant) put_f64(k.constant, k.value);
    put_u32(kGameSettings + flow::game_settings::kProgress, uint32_t(k.progress));
    size_t quads = quad_.count();
    EXPECT_EQ(draw(k.variant, k.t), k.result);
    ASSERT_EQ(quad_.count(), quads + 1) << "the backdrop is drawn in every frame";
    const FakeCall& q = quad_.calls().back();
    EXPECT_EQ(q.arg(0), k.alpha << 24);
    EXPECT_EQ(q.arg(1), k.alpha << 24);
    EXPECT_EQ(q.farg(0), 0.0);
    EXPECT_EQ(q.farg(1), 0.0);
    EXPECT_EQ(q.farg(2), 640.0);
    EXPECT_EQ(q.farg(3), 480.0);
    if (k.result == 1) {
      EXPECT_TRUE(printed.empty());
    } else if (!printed.empty()) {
      EXPECT_EQ(printed[0].colour, k.colour);
    }
    if (k.constant) put_f64(k.constant, kept);
  }
}

// Variant 3 borrows the second line of page 0 and picks its third by the alternative-text byte;
// variant 2 runs with that byte set to show that it is ignored there. 0x100 has a low byte of 0
// and so draws page 0.
TEST_F(TextPageTest, EachVariantShowsItsOwnLines) {
  struct Case {
    uint32_t variant;
    uint8_t alt;
    std::vector<std::string> lines;
  } cases[] = {
      {0, 0, {"ABCDEFGH", "IJKL", "MNOPQRSTU"}},
      {1, 0, {"v1 line one", "v1 l2", "v1 l3"}},
      {2, 1, {"v2 line one", "v2 l2", "v2 line 3"}},
      {3, 0, {"v3 line one", "IJKL", "v3 line 3"}},
      {3, 1, {"v3 line one", "IJKL", "v3 alt l3"}},
      {4, 0, {"", "", ""}},                           // not a variant of the game: empty lines
      {0x100, 0, {"ABCDEFGH", "IJKL", "MNOPQRSTU"}},  // the variant is a byte
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.variant << " " << int(k.alt));
    W8(kGameSettings + flow::game_settings::kAltText, k.alt);
    EXPECT_EQ(draw(k.variant, 5.0), 0u);
    EXPECT_EQ(texts(), k.lines);
  }
}

}  // namespace
