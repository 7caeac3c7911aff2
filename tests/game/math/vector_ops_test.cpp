#include "game/math/vector_ops.h"

#include "tests/game/math/math_support.h"

namespace {
class ColourTest : public MathTest {};

TEST_F(ColourTest, Premultiply) {
  struct Case {
    uint32_t alpha, colour, want;
  } cases[] = {
      {255, 0x00123456, 0xFF123456},   {0, 0x00FFFFFF, 0x00000000},    {0, 0x00123456, 0x00000000},
      {0x80, 0x00C08040, 0x80604020},   // 96.38 → 96: always truncated
      {0x1FF, 0xFF808080, 0xFF808080},  // bits above the bytes are ignored
      {0x80, 0x40C08040, 0x80604020},   // the colour's top byte is no channel
      {1, 0x00FFFFFF, 0x01010101},     {0xFE, 0x00FF0001, 0xFEFE0000},
  };
  // The registers as the caller leaves them: only the low byte of r3 is the alpha.
  for (const Case& k : cases) {
    c.r[3] = k.alpha, c.r[4] = k.colour;
    EXPECT_EQ(math::colour_premultiply.tail(&c), k.want) << std::hex << k.alpha << " " << k.colour;
    EXPECT_EQ(c.r[3], k.want);
  }
}

TEST_F(ColourTest, FromRgbBytesMasksAndForwards) {
  Fake spy(math::colour_premultiply, [](Ctx* c) { c->r[3] = 0xCAFE0000u | c->r[3]; });
  c.r[3] = 0x180, c.r[4] = 0x1C0, c.r[5] = 0x280, c.r[6] = 0xF40;
  math::colour_from_rgb_bytes.tail(&c);
  ASSERT_EQ(spy.count(), 1u);
  EXPECT_EQ(spy.call(0).arg(0), 0x80u);
  EXPECT_EQ(spy.call(0).arg(1), 0x00C08040u);
  EXPECT_EQ(c.r[3], 0xCAFE0080u);
}

TEST_F(ColourTest, FromRgbBytesGivesThePremultipliedWord) {
  EXPECT_EQ(math::colour_from_rgb_bytes(&c, 0x80, 0xC0, 0x80, 0x40), 0x80604020u);
}
}  // namespace
