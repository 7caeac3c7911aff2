#include "game/math/random.h"

#include <cmath>

#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/math_support.h"

namespace {
using namespace vecmat;
constexpr uint32_t OUT = 0x80500000, AXIS = 0x80500010;

class RandomDirTest : public MathTest {
 protected:
  void rand_bytes(std::initializer_list<uint32_t> v) { fk->rand_values.assign(v); }
};

TEST_F(RandomDirTest, DirectionFromTwoBytes) {
  rand_bytes({0x7A31, 0x0240});  // bytes 0x31 and 0x40
  const double limit = 1.2;
  math::vec3_random_direction(&c, OUT, limit);
  float q = float(limit / 255.0);  // the double limit divided, rounded once
  float theta = 49.0f * q, phi = 64.0f * img::kAzimuthStep;
  float st = float(std::sin(double(theta))), ct = float(std::cos(double(theta)));
  float sp = float(std::sin(double(phi))), cp = float(std::cos(double(phi)));
  EXPECT_EQ(v3_bits(OUT), bits3(st * cp, ct, st * sp));
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{crt::rand, crt::rand, crt::sine, crt::cosine,
                                                      crt::sine, crt::cosine}));
  EXPECT_EQ(fk->sin_.call(0).farg(0), double(theta));
  EXPECT_EQ(fk->sin_.call(1).farg(0), double(phi));
}

TEST_F(RandomDirTest, LimitsAndUnitLength) {
  struct Case {
    bool spread;          // vec3_random_spread, else vec3_random_direction
    double lower, upper;  // direction: upper unused, lower is the limit
    uint32_t b1, b2;
    float theta;  // expected polar angle
  } cases[] = {
      {false, 0.0, 0, 200, 77, 0.0f},
      {false, 0.8, 0, 255, 3, 255.0f * (0.8f / 255.0f)},
      {true, 0.5, 0.5, 255, 9, 0.5f},  // equal limits: exactly the limit
      {true, 0.25, 1.0, 0, 9, 0.25f},
      {true, 1.0, 0.25, 255, 9, 255.0f * (-0.75f / 255.0f) + 1.0f},  // downward
  };
  for (const Case& k : cases) {
    reset_fakes();
    rand_bytes({k.b1 | 0x1200, k.b2 | 0x3400});
    if (k.spread)
      math::vec3_random_spread(&c, OUT, k.lower, k.upper);
    else
      math::vec3_random_direction(&c, OUT, k.lower);
    EXPECT_EQ(fk->rand_.count(), 2u);
    EXPECT_EQ(fk->cos_.call(0).farg(0), double(k.theta));
    V3 v = get_v3(OUT);
    EXPECT_EQ(v.y, float(std::cos(double(k.theta))));
    EXPECT_NEAR((v.x * v.x + v.y * v.y) + v.z * v.z, 1.0f, 1e-6);
  }
  // Limit 0: straight up whatever the bytes.
  reset_fakes();
  rand_bytes({0xFF, 0x99});
  math::vec3_random_direction(&c, OUT, 0.0);
  V3 up = get_v3(OUT);
  EXPECT_EQ(up.x, 0.0f);
  EXPECT_EQ(up.y, 1.0f);
  EXPECT_EQ(up.z, 0.0f);
}

TEST_F(RandomDirTest, ConeTurnsTheSampleOntoTheAxis) {
  // Null output or axis: nothing happens, no random values are used.
  for (auto [out, axis] : {std::pair{0u, AXIS}, std::pair{OUT, 0u}}) {
    math::vec3_random_in_cone(&c, out, axis, 0.3);
  }
  EXPECT_EQ(fk->rand_.count(), 0u);

  {
    Fake turn(math::mtx44_turn_toward, [](Ctx* c) {
      put_m44(c->r[3], M44{0, 0, 2, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1});
    });
    put_v3(AXIS, {1, 0, 0});
    rand_bytes({0, 0});
    math::vec3_random_in_cone(&c, OUT, AXIS, 0.0);
    ASSERT_EQ(turn.count(), 1u);
    EXPECT_EQ(turn.call(0).arg(1), 0u);
    EXPECT_EQ(turn.call(0).arg(2), math::kImgUnitY);
    EXPECT_EQ(turn.call(0).arg(3), AXIS);
    EXPECT_EQ(turn.call(0).arg(4), 1u);
    EXPECT_EQ(v3_bits(OUT), bits3(1, 0, 0));  // (0, 1, 0) by the faked turn
  }
  // A non-zero limit: the polar angle is the first byte times limit / 255, the double limit
  // divided and rounded once (1.2 / 255 rounds differently when the limit is rounded first),
  // and the azimuth the second byte times the step.
  {
    Fake turn(math::mtx44_turn_toward, [](Ctx* c) {
      put_m44(c->r[3], M44{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    });
    reset_fakes();
    rand_bytes({0x12C8, 0x3440});  // bytes 200 and 64
    const double limit = 1.2;
    math::vec3_random_in_cone(&c, OUT, AXIS, limit);
    const float theta = 200.0f * float(limit / 255.0), phi = 64.0f * img::kAzimuthStep;
    ASSERT_NE(theta, 200.0f * (float(limit) / 255.0f));
    EXPECT_EQ(fk->sin_.call(0).farg(0), double(theta));
    EXPECT_EQ(fk->cos_.call(0).farg(0), double(theta));
    EXPECT_EQ(fk->sin_.call(1).farg(0), double(phi));
    const float st = float(std::sin(double(theta))), ct = float(std::cos(double(theta)));
    const float sp = float(std::sin(double(phi))), cp = float(std::cos(double(phi)));
    EXPECT_EQ(v3_bits(OUT), bits3(st * cp, ct, st * sp)) << "the identity turn keeps the sample";
  }
  // With the real turn (tables absent, so its table arc-cosine asks the runtime).
  put_v3(AXIS, {0, 0, -1});
  rand_bytes({0x10, 0x20});
  math::vec3_random_in_cone(&c, OUT, AXIS, 0.0);
  V3 v = get_v3(OUT);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 0, 1e-6);
  EXPECT_NEAR(v.z, -1, 1e-6);
  EXPECT_EQ(fk->rand_.count(), 4u);
}
}  // namespace
