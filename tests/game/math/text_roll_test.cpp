#include <cmath>

#include "tests/game/math/math2_fakes.h"

namespace {
using namespace math2;

constexpr uint32_t kStart = 0x8001DA08, kDraw = 0x8001DA4C, kStep = 0x8001DBE0, kStop = 0x8001DEBC;
constexpr uint32_t kPhase = 0x80388820, kTimer = 0x80388824;
constexpr uint32_t kCaptions = 0x801B5E78, kLines = 0x801B6008;
constexpr uint32_t kPlayCue = 0x800A6FDC, kScreenPrintf = 0x800A8934, kCvt = 0x800DC218;
constexpr uint32_t kText = 0x80520000, kEmpty = 0x80520010;

struct Printed {
  uint32_t font, colour, style, text;
  float x, y, size, fourth;
  bool floats_flag;
  bool operator==(const Printed&) const = default;
};

class TextRollTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    printed.clear();
    put_floats(0x80389B98, {10, 100, 200, 2, 1.5f, 400, 30, 20, 4, 350, 60, 0.75f, 50, 5, 150, 200,
                            40, 210, -3});
    put_f32(0x803888C4, 2);  // screen x scale
    put_f32(0x803888C0, 3);  // screen y scale
    put_u8(0x801EE243, 0);
    put_str(kText, "L");
    put_str(kEmpty, "");
    for (uint32_t i = 0; i < 203; ++i) {
      put_u32(kLines + 12 * i + 4, kText);
      put_u8(kLines + 12 * i + 8, 0);
    }
  }
  static uint32_t grey(uint32_t u) { return u * 0x01010101u; }

  std::vector<Printed> printed;
  Fake cue{kPlayCue};
  Fake print{
      kScreenPrintf, [this](Ctx* c) {
        printed.push_back({c->r[3], c->r[4], c->r[5], c->r[6], float(c->f[1][0]), float(c->f[2][0]),
                           float(c->f[3][0]), float(c->f[4][0]), cr_bit(c, 6)});
      }};
  // The runtime's unsigned conversion truncates toward zero.
  Fake cvt{kCvt, [](Ctx* c) { c->r[3] = uint32_t(std::trunc(c->f[1][0])); }};
};

TEST_F(TextRollTest, StartResetsAndStopOnlyPlaysItsCue) {
  put_u8(kPhase, 9);
  put_f32(kTimer, 123);
  dispatch(&c, kStart);
  EXPECT_EQ(R8(kPhase), 0u);
  EXPECT_EQ(RF32(kTimer), 10.0f);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), 0x8018FFC8u);
  EXPECT_EQ(cue.call(0).arg(1), 0x8018FFDBu);
  put_u8(kPhase, 4);
  dispatch(&c, kStop);
  EXPECT_EQ(R8(kPhase), 4u);
  EXPECT_EQ(RF32(kTimer), 10.0f);
  ASSERT_EQ(cue.count(), 2u);
  EXPECT_EQ(cue.call(1).arg(0), 0x8018FFC8u);
  EXPECT_EQ(cue.call(1).arg(1), 0x80190010u);
}

TEST_F(TextRollTest, CaptionPages) {
  struct Case {
    const char* what;
    uint8_t page, choice;
    float timer, step;  // t = 2 * step + timer
    uint32_t title_colour;
    bool lines;
    uint32_t line_colour;
    uint8_t page_after;
    float timer_after;
  } cases[] = {
      {"first page fades the title in", 0, 0, 10, 5, grey(100), true, grey(100), 0, 20},
      {"middle page at full", 3, 1, 90, 5, 0xFFFFFFFF, true, 0xFFFFFFFF, 3, 100},
      {"last page fades the title out", 7, 0, 160, 5, grey(150), true, grey(150), 7, 170},
      {"other pages keep the title", 2, 0, 160, 5, 0xFFFFFFFF, true, grey(150), 2, 170},
      {"lines fade in on every page", 5, 0, 0, 4.5f, 0xFFFFFFFF, true, grey(45), 5, 9},
      {"page ends at the duration", 4, 0, 200, 5, 0xFFFFFFFF, false, 0, 5, 10},
      {"page ends above the duration", 6, 0, 205, 5, 0xFFFFFFFF, false, 0, 7, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    put_u8(kPhase, k.page);
    put_u8(0x801EE243, k.choice);
    put_f32(kTimer, k.timer);
    EXPECT_EQ(call<uint32_t>(&c, kStep, k.step), 0u);
    EXPECT_EQ(R8(kPhase), k.page_after);
    EXPECT_EQ(RF32(kTimer), k.timer_after);
    ASSERT_EQ(printed.size(), k.lines ? 3u : 1u);
    uint32_t format = k.choice ? 0x8018FFE9 : 0x8018FFFD;
    EXPECT_EQ(printed[0], (Printed{4, k.title_colour, 17, format, 200, 120, 50, 10, true}));
    if (k.lines) {
      uint32_t p = k.page;
      EXPECT_EQ(printed[1],
                (Printed{4, k.line_colour, 17, kCaptions + 50 * p, 200, 600, 2, 10, true}));
      EXPECT_EQ(printed[2],
                (Printed{4, k.line_colour, 17, kCaptions + 50 * p + 25, 200, 300, 1.5f, 10, true}));
    }
  }
}

TEST_F(TextRollTest, LineAlphaKeepsItsLowByte) {
  put_f32(0x80389BCC, 6);  // fade factor: 45 * 6 = 270 -> 0x10E -> 0x0E
  put_u8(kPhase, 1);
  put_f32(kTimer, 0);
  call(&c, kStep, 22.5f);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[1].colour, grey(0x0E));
}

TEST_F(TextRollTest, ListPhaseDrawsAtTheScrollOffset) {
  for (uint32_t drawn : {0x100u, 0x101u}) {
    Fake draw(kDraw, [drawn](Ctx* c) { c->r[3] = drawn; });
    put_u8(kPhase, 8);
    put_f32(kTimer, 5);
    EXPECT_EQ(call<uint32_t>(&c, kStep, 1.0f), drawn & 1);
    ASSERT_EQ(draw.count(), 1u);
    EXPECT_EQ(draw.call(0).farg(0), -21.0);  // (2 * 1 + 5) * -3
    EXPECT_EQ(RF32(kTimer), 7.0f);
    EXPECT_EQ(R8(kPhase), 8u);
  }
  EXPECT_TRUE(printed.empty());
}

TEST_F(TextRollTest, ListLinesBetweenTheLimits) {
  // Line 0 has the second style (space 30), line 1 an empty text; the rest are normal (20).
  put_u8(kLines + 8, 1);
  put_u32(kLines + 12 + 4, kEmpty);
  // Offset -395: line 0 at 35, line k at 35 + 20k.
  EXPECT_EQ(call<uint32_t>(&c, kDraw, -395.0f), 0u);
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
    uint32_t result;
  } cases[] = {
      {"top fade zone", -415, 20, 15, grey(60), 0},
      {"a line exactly at the top is not drawn", -420, 19, 30, 0xFFFFFFFF, 0},
      {"a line exactly at the bottom is not drawn", -30, 0, 0, 0, 0},
      {"one line above the bottom", -35, 1, 395, grey(20), 0},
      {"last line one above the top", -4459, 1, 11, grey(44), 0},
      {"last line at the top: done", -4460, 0, 0, 0, 1},
      {"all past the top", -9000, 0, 0, 0, 1},
  };
  put_u8(kLines + 8, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    printed.clear();
    EXPECT_EQ(call<uint32_t>(&c, kDraw, k.offset), k.result);
    ASSERT_EQ(printed.size(), k.count);
    if (k.count) {
      EXPECT_EQ(printed[0].y, 3 * k.first_y);
      EXPECT_EQ(printed[0].colour, k.first_colour);
    }
  }
  printed.clear();
  EXPECT_EQ(call<uint32_t>(&c, kDraw, NAN), 0u);  // a NaN position is never done
  EXPECT_TRUE(printed.empty());
}
}  // namespace
