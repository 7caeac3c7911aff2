#include "game/math/segment_distance.h"

#include <cmath>

#include "game/math/vector.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/vecmat.h"

namespace {
using namespace vecmat;

constexpr uint32_t kP = 0x80500000, kS0 = 0x80500010, kS1 = 0x80500020, kT = 0x80500030;

class SegmentDistanceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_unit_constants();
  }
  // Runs both forms on the same segment; returns the squared distance, checks they agree.
  float run(V3 p, V3 s0, V3 s1, uint32_t t_out, float* t_edge) {
    put_v3(kP, p);
    put_v3(kS0, s0);
    put_v3(kS1, s1);
    float q = math::point_segment_distance_sq(&c, kP, kS0, kS1, t_out);
    float t_seg = t_out ? RF32(t_out) : 0;
    put_v3(kS1, {s1.x - s0.x, s1.y - s0.y, s1.z - s0.z});
    if (t_out) put_f32(t_out, -7.0f);
    float q_edge = math::point_edge_distance_sq(&c, kP, kS0, kS1, t_out);
    if (t_out) *t_edge = RF32(t_out);
    if (!std::isnan(q)) {
      EXPECT_EQ(f32_bits(q), f32_bits(q_edge));
    }
    if (t_out) {
      EXPECT_EQ(f32_bits(*t_edge), f32_bits(t_seg));
    }
    return q;
  }
};

TEST_F(SegmentDistanceTest, FractionAndSquaredDistanceByPosition) {
  struct Case {
    const char* what;
    V3 p, s0, s1;
    float t, q;
  } cases[] = {
      {"level with the start", {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.0f, 1.0f},
      {"behind the start", {-1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.0f, 2.0f},
      {"inside", {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0.5f, 1.0f},
      {"level with the end", {2, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1.0f, 1.0f},
      {"beyond the end", {3, 2, 0}, {0, 0, 0}, {2, 0, 0}, 1.0f, 5.0f},
      {"zero length", {2, 3, 1}, {1, 1, 1}, {1, 1, 1}, 0.0f, 5.0f},
      {"offset start", {5, 4, 3}, {1, 4, 3}, {1, 4, 11}, 0.0f, 16.0f},
      {"quarter", {1, 7, 0}, {0, 4, 0}, {4, 4, 0}, 0.25f, 9.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    float t_edge = -1;
    float q = run(k.p, k.s0, k.s1, kT, &t_edge);
    EXPECT_EQ(q, k.q);
    EXPECT_EQ(f32_bits(t_edge), f32_bits(k.t));
  }
}

// Dot products summed (x + y) + z, t = dot / len2, then w − t × d and w · w. Summed x + (y + z)
// or (x + z) + y the fraction comes out two ulps lower and the distance lower too; measured
// from the nearest point S0 + t × d instead of from w − t × d, the distance is an ulp lower.
TEST_F(SegmentDistanceTest, TheSumsAndTheNearestPointRoundInTheirOrder) {
  float t = -1;
  float q =
      run({0.1f, 1.0f / 3.0f, 2.0f}, {2.0f / 3.0f, 3.0f, 0.7f}, {-1.0f, 1.0f / 3.0f, 2.0f}, kT, &t);
  EXPECT_EQ(f32_bits(t), 0x3F57776Bu);
  EXPECT_EQ(f32_bits(q), 0x3F6B72D5u);
  // Each product rounded to single before its sum or difference: the last term of a dot
  // product, or t × d.x or t × d.z of the nearest point, formed in double moves the distance.
  q = run({0.3f, 0.2f, 0.3f}, {-1.0f, 1.0f / 3.0f, 2.0f}, {2.0f / 3.0f, 1.0f / 3.0f, -0.6f}, kT,
          &t);
  EXPECT_EQ(f32_bits(t), 0x3F30CA53u);
  EXPECT_EQ(f32_bits(q), 0x3D492805u);
}

TEST_F(SegmentDistanceTest, NanPointTakesTheStart) {
  float t = -1;
  float q = run({NAN, 0, 0}, {0, 0, 0}, {2, 0, 0}, kT, &t);
  EXPECT_TRUE(std::isnan(q));
  EXPECT_EQ(t, 0.0f);
}

TEST_F(SegmentDistanceTest, FractionsComeFromTheImageConstants) {
  // The stored 0.0 and 1.0 are the image's words, not literals.
  put_f32(math::kImgZero, -0.0f);
  float t = -1;
  run({0, 1, 0}, {0, 0, 0}, {2, 0, 0}, kT, &t);
  EXPECT_EQ(f32_bits(t), f32_bits(-0.0f));
  put_f32(math::kImgOne, 0.75f);
  float q = run({3, 2, 0}, {0, 0, 0}, {2, 0, 0}, kT, &t);
  EXPECT_EQ(t, 0.75f);
  EXPECT_EQ(q, 5.0f);  // the point is still measured to the end
  // Level with the end (the dot product equal to the length squared) is the end too.
  q = run({2, 1, 0}, {0, 0, 0}, {2, 0, 0}, kT, &t);
  EXPECT_EQ(t, 0.75f);
  EXPECT_EQ(q, 1.0f);
}

TEST_F(SegmentDistanceTest, NoFractionAddressWritesOnlyF1) {
  put_f32(kT, 42.0f);
  float q = run({1, 1, 0}, {0, 0, 0}, {2, 0, 0}, 0, nullptr);
  EXPECT_EQ(q, 1.0f);
  EXPECT_EQ(RF32(kT), 42.0f);
}
}  // namespace
