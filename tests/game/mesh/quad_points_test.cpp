/*
 * Checks the two conversions between a float point and integer pixels, both driven by a map record
 * of size, scale and origin byte in guest memory. The fixture writes that record and marks the two
 * output words before a call, so a skipped store shows up. Results are compared exactly, NaN
 * aside, because truncation, rounding to single and 32-bit wrapping are part of the behaviour
 * being held fixed.
 */
#include "game/mesh/quad_points.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/mesh/quad_generator.h"
#include "tests/support/guest_test.h"

namespace {
namespace qm = mesh::quad_pixel_map;

constexpr uint32_t kMap = 0x80500000u, kX = 0x80500100u, kY = 0x80500104u;
constexpr uint32_t kUntouched = 0xDEADBEEFu;
// The conversion's answer for NaN and for values below the range.
constexpr uint32_t kMin = uint32_t(std::numeric_limits<int32_t>::min());
const float kScale9 = std::bit_cast<float>(0x40DD89D9u);

class QuadPointsTest : public GuestTest {
 protected:
  // Both outputs are marked again on each call, so a result left by the previous case can't pass
  // for a fresh one.
  void map(int32_t width, int32_t height, float sx, float sy, uint8_t origin) {
    put_u32(kMap + qm::kPixelWidth, uint32_t(width));
    put_u32(kMap + qm::kPixelHeight, uint32_t(height));
    put_f32(kMap + qm::kScaleX, sx);
    put_f32(kMap + qm::kScaleY, sy);
    put_u8(kMap + qm::kOrigin, origin);
    put_u32(kX, kUntouched);
    put_u32(kY, kUntouched);
  }
};

// x is added to half the width and y is taken from half the height, so y grows upward: 320 + 150 =
// 470 and 240 - 100 = 140 in the first case. Origin byte 1 starts y from the full height instead.
TEST_F(QuadPointsTest, PointToPixels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int32_t width, height;
    float sx, sy;
    uint8_t origin;
    float x, y;
    uint32_t px, py;
  } cases[] = {
      {640, 480, 100, 100, 0, 1.5f, 1.0f, 470, 140},
      {640, 480, 100, 100, 1, 0, 0, 320, 480},              // origin at the bottom edge
      {640, 480, 100, 100, 2, 0, 0, 320, 240},              // any other origin byte: the centre
      {640, 480, 100, 100, 0xFF, 0, 0, 320, 240},           // -1 is not 1
      {640, 480, 100, 100, 0, -0.007f, 0.007f, 320, 240},   // -0.7 and 0.7 pixel truncate to 0
      {640, 480, 100, 100, 0, -1.009f, -1.009f, 220, 340},  // -100.9 -> -100
      {-5, -7, 1, 1, 0, 0, 0, uint32_t(-3), uint32_t(-4)},  // odd negatives round down
      {-5, -7, 1, 1, 1, 0, 0, uint32_t(-3), uint32_t(-7)},
      {640, 480, 1, 1, 0, nan, nan, kMin + 320, kMin + 240},    // NaN converts to 0x80000000
      {640, 480, 1, 1, 0, 3e9f, 3e9f, kMin + 319, kMin + 241},  // saturated, then wrapped
      {640, 480, 1, 1, 0, -3e9f, -3e9f, kMin + 320, kMin + 240},
      // 1.3 x 0x40DD89D9 is 8.99999991 exactly: rounded to single it is 9 before the truncation.
      {0, 0, kScale9, kScale9, 0, 1.3f, 1.3f, 9, uint32_t(-9)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.px);
    map(k.width, k.height, k.sx, k.sy, k.origin);
    mesh::quad_point_to_pixels(&c, kMap, kX, kY, k.x, k.y);
    EXPECT_EQ(R32(kX), k.px);
    EXPECT_EQ(R32(kY), k.py);
  }
}

// The inverse subtracts in pixels, then divides by the scale: (470 - 320) / 100 = 1.5 and (240 -
// 140) / 100 = 1.0. With a zero scale, 10 / 0 gives infinity and 0 / 0 gives NaN.
TEST_F(QuadPointsTest, PixelsToPoint) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t width, height;
    float sx, sy;
    uint8_t origin;
    int32_t x, y;
    float px, py;
  } cases[] = {
      {640, 480, 100, 100, 0, 470, 140, 1.5f, 1.0f},
      {640, 480, 100, 100, 1, 320, 480, 0, 0},
      {640, 480, 100, 100, 1, 320, 0, 0, 4.8f},
      {640, 480, 100, 100, 2, 320, 140, 0, 1.0f},               // origin byte 2: centred
      {640, 480, 3, 3, 0, 321, 239, 1.0f / 3.0f, 1.0f / 3.0f},  // each division single
      {640, 480, 0, 0, 0, 330, 240, inf, std::nanf("")},        // zero scales: no error
      {-5, -7, 1, 1, 0, 0, 0, 3, -4},
      // 2^24 + 1 converts to 2^24 in single before the difference.
      {0, 0, 1, 1, 0, (1 << 24) + 1, 0, 16777216.0f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    map(k.width, k.height, k.sx, k.sy, k.origin);
    mesh::quad_pixels_to_point(&c, kMap, k.x, k.y, kX, kY);
    // NaN compares unequal even to itself, and its bits can vary, so it is only tested for being
    // NaN.
    if (std::isnan(k.py)) {
      EXPECT_TRUE(std::isnan(RF32(kY)));
    } else {
      // Comparing bits also tells 0 from -0, which a float comparison would accept.
      EXPECT_EQ(R32(kY), std::bit_cast<uint32_t>(k.py));
    }
    EXPECT_EQ(R32(kX), std::bit_cast<uint32_t>(k.px));
  }
}

// One null pointer must stop both stores: with only y null, x stays untouched too.
TEST_F(QuadPointsTest, ANullPointerWritesNothing) {
  const uint32_t none = 0;
  const uint32_t cases[][3] = {{none, kX, kY}, {kMap, none, kY}, {kMap, kX, none}};
  for (const auto& [m, x, y] : cases) {
    map(640, 480, 100, 100, 0);
    mesh::quad_point_to_pixels(&c, m, x, y, 1.0f, 1.0f);
    EXPECT_EQ(R32(kX), kUntouched);
    EXPECT_EQ(R32(kY), kUntouched);
    mesh::quad_pixels_to_point(&c, m, 1, 1, x, y);
    EXPECT_EQ(R32(kX), kUntouched);
    EXPECT_EQ(R32(kY), kUntouched);
  }
}
}  // namespace
