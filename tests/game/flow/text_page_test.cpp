#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/attract.h"
#include "tests/support/guest_test.h"

namespace {

constexpr uint32_t kQuadAdd = 0x80032EB8, kTextWidth = 0x800A8B74, kPrintf = 0x800A8934,
                   kStrcpy = 0x800E3960, kCvt = 0x800DC218;

struct Printed {
  std::string text;
  uint32_t colour;
  float x, y;
};

// Each string fits the gap to the next string of the image.
const std::pair<uint32_t, const char*> kStrings[] = {
    {0x80186A2D, "ABCDEFGH"},    {0x80186A36, "IJKL"},      {0x80186A3B, "MNOPQRSTU"},
    {0x80186A45, "v1 line one"}, {0x80186A52, "v1 l2"},     {0x80186A58, "v1 l3"},
    {0x80186A5E, "v2 line one"}, {0x80186A6B, "v2 l2"},     {0x80186A73, "v2 line 3"},
    {0x80186A7E, "v3 line one"}, {0x80186A8B, "v3 alt l3"}, {0x80186A96, "v3 line 3"},
};

class TextPageTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f64(0x80389788, 3.0);                 // full reveal after
    put_f64(0x80389780, 20.0);                // characters per second
    put_f64(0x80389790, 1.0);                 // backdrop fade-in end
    put_f64(0x80389798, 100.0);               // backdrop rate
    put_f64(0x803897A0, 8.0);                 // hold end
    put_f64(0x803897A8, 10.0);                // page end
    put_f64(0x803897B8, 77.5);                // closing ramp slope
    put_f64(0x803897B0, 100.0);               // closing ramp offset
    put_f64(0x803897D0, 127.5);               // text fade rate
    put_f64(0x80389770, 4503601774854144.0);  // 2^52 + 2^31
    put_floats(0x803897C0, {0.0f, 0.0f, 640.0f, 480.0f});
    put_f32(0x803897D8, 0.25f);
    put_f32(0x80389754, 0.125f);
    put_f32(0x803897E0, 0.1f);
    put_f32(0x80389750, 0.5f);
    put_f32(0x803897DC, 1.5f);
    put_f32(0x8038972C, 0.0f);
    put_f32(0x803888C4, 640.0f);
    put_f32(0x803888C0, 480.0f);
    for (auto [a, s] : kStrings) put_str(a, s);
  }

  uint32_t draw(uint32_t variant, double t) {
    printed.clear();
    c.r[3] = variant;
    c.f[1][0] = c.f[1][1] = t;
    f_80010470(&c);
    return c.r[3];
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Printed& p : printed) out.push_back(p.text);
    return out;
  }

  std::vector<Printed> printed;
  Fake quad_{kQuadAdd};
  Fake width_{kTextWidth, [](Ctx* t) { t->r[3] = uint32_t(8 * get_str(t->r[3]).size()); }};
  Fake printf_{
      kPrintf, [this](Ctx* t) {
        EXPECT_EQ(t->r[3], 4u);
        EXPECT_EQ(t->r[5], 16u);
        EXPECT_EQ(t->f[3][0], 1.5);
        EXPECT_EQ(t->f[4][0], 0.0);
        EXPECT_TRUE(cr_bit(t, 6));
        printed.push_back({get_str(t->r[6]), t->r[4], float(t->f[1][0]), float(t->f[2][0])});
      }};
  Fake strcpy_{kStrcpy, [](Ctx* t) { put_str(t->r[3], get_str(t->r[4])); }};
  Fake cvt_{kCvt, [](Ctx* t) {
              double x = t->f[1][0];
              t->r[3] = std::isnan(x) || x >= 4294967296.0 ? 0xFFFFFFFFu : x < 0 ? 0u : uint32_t(x);
            }};
};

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
}

TEST_F(TextPageTest, LinesAreCentredOnTheirFullWidthAndStepDown) {
  draw(0, 0.1);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].x, (640.0f - 64.0f) * 0.5f) << "centred on the whole line, not the cut";
  draw(0, 5.0);
  ASSERT_EQ(printed.size(), 3u);
  const float xs[3] = {(640.0f - 64.0f) * 0.5f, (640.0f - 32.0f) * 0.5f, (640.0f - 72.0f) * 0.5f};
  float y1 = 0.25f + 0.125f, y2 = y1 + 0.1f;
  const float ys[3] = {480.0f * 0.25f, 480.0f * y1, 480.0f * y2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(printed[i].x, xs[i]);
    EXPECT_EQ(printed[i].y, ys[i]);
    EXPECT_EQ(printed[i].colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(f32_bits(printed[2].y), f32_bits(480.0f * (0.375f + 0.1f)));
}

TEST_F(TextPageTest, BackdropAndTextFadeWithThePageTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    uint32_t variant;
    int32_t progress;
    double t;
    uint32_t alpha, result, colour;  // colour of the text, when printed
    double backdrop_rate = 100.0;
  } cases[] = {
      {"fading in", 0, 0, 0.5, 50, 0, 0xFFFFFFFF},
      {"fading in, truncated", 1, 0, 0.999, 99, 0, 0xFFFFFFFF},
      {"fade-in value keeps its low byte", 0, 0, 0.5, 0x2C, 0, 0xFFFFFFFF, 600.0},
      {"held", 0, 0, 1.0, 0x64, 0, 0xFFFFFFFF},
      {"held to the end of the hold", 3, 0, 7.9, 0x64, 0, 0xFFFFFFFF},
      {"closing, variant 0", 0, 0, 9.0, 100, 0, 0x7F7F7F7F},
      {"closing, variant 1", 1, 9, 9.5, 50, 0, 0x3F3F3F3F},
      {"closing ramp, variant 2", 2, 3, 9.0, 177, 0, 0x7F7F7F7F},
      {"closing ramp, variant 3", 3, 0, 8.5, 138, 0, 0xBFBFBFBF},
      {"variant 2 after progress fades out", 2, 4, 9.0, 100, 0, 0x7F7F7F7F},
      {"page over, variant 0", 0, 0, 10.0, 0, 1, 0},
      {"page over, variant 2: opaque", 2, 3, 10.0, 0xFF, 1, 0},
      {"page over, variant 3 after progress", 3, 4, 11.0, 0, 1, 0},
      {"negative time", 0, 0, -1.0, 0, 0, 0xFFFFFFFF},
      {"NaN time", 0, 0, nan, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_f64(0x80389798, k.backdrop_rate);
    put_u32(game_settings::address + game_settings::progress, uint32_t(k.progress));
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
  }
}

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
    W8(game_settings::address + game_settings::alt_text, k.alt);
    EXPECT_EQ(draw(k.variant, 5.0), 0u);
    EXPECT_EQ(texts(), k.lines);
  }
}

}  // namespace
