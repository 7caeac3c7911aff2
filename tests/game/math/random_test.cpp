#include <cmath>

#include "tests/game/math/math_support.h"

namespace {
constexpr uint32_t OUT = 0x80500000, AXIS = 0x80500010;

class RandomDirTest : public MathTest {
 protected:
  void rand_bytes(std::initializer_list<uint32_t> v) { fk->rand_values.assign(v); }
};

TEST_F(RandomDirTest, DirectionFromTwoBytes) {
  rand_bytes({0x7A31, 0x0240});  // bytes 0x31 and 0x40
  const double limit = 1.2;
  c.r[3] = OUT, c.f[1][0] = limit;
  dispatch(&c, kFnVec3RandomDirection);
  float q = float(limit / 255.0);  // the double limit divided, rounded once
  float theta = 49.0f * q, phi = 64.0f * img::kAzimuthStep;
  float st = float(std::sin(double(theta))), ct = float(std::cos(double(theta)));
  float sp = float(std::sin(double(phi))), cp = float(std::cos(double(phi)));
  EXPECT_EQ(vec3_bits(OUT), bits3(st * cp, ct, st * sp));
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{kCrtRand, kCrtRand, kCrtSine, kCrtCosine, kCrtSine, kCrtCosine}));
  EXPECT_EQ(fk->sin_.call(0).farg(0), double(theta));
  EXPECT_EQ(fk->sin_.call(1).farg(0), double(phi));
}

TEST_F(RandomDirTest, LimitsAndUnitLength) {
  struct Case {
    uint32_t fn;
    double lower, upper;  // direction: upper unused, lower is the limit
    uint32_t b1, b2;
    float theta;  // expected polar angle
  } cases[] = {
      {kFnVec3RandomDirection, 0.0, 0, 200, 77, 0.0f},
      {kFnVec3RandomDirection, 0.8, 0, 255, 3, 255.0f * (0.8f / 255.0f)},
      {kFnVec3RandomSpread, 0.5, 0.5, 255, 9, 0.5f},  // equal limits: exactly the limit
      {kFnVec3RandomSpread, 0.25, 1.0, 0, 9, 0.25f},
      {kFnVec3RandomSpread, 1.0, 0.25, 255, 9, 255.0f * (-0.75f / 255.0f) + 1.0f},  // downward
  };
  for (const Case& k : cases) {
    fk.reset();
    fk = std::make_unique<MathFakes>();
    rand_bytes({k.b1 | 0x1200, k.b2 | 0x3400});
    c.r[3] = OUT, c.f[1][0] = k.lower, c.f[2][0] = k.upper;
    dispatch(&c, k.fn);
    EXPECT_EQ(fk->rand_.count(), 2u);
    EXPECT_EQ(fk->cos_.call(0).farg(0), double(k.theta));
    Vec3f v = vec3_read(OUT);
    EXPECT_EQ(v.y, float(std::cos(double(k.theta))));
    EXPECT_NEAR((v.x * v.x + v.y * v.y) + v.z * v.z, 1.0f, 1e-6);
  }
  // Limit 0: straight up whatever the bytes.
  fk.reset();
  fk = std::make_unique<MathFakes>();
  rand_bytes({0xFF, 0x99});
  c.r[3] = OUT, c.f[1][0] = 0.0;
  dispatch(&c, kFnVec3RandomDirection);
  Vec3f up = vec3_read(OUT);
  EXPECT_EQ(up.x, 0.0f);
  EXPECT_EQ(up.y, 1.0f);
  EXPECT_EQ(up.z, 0.0f);
}

TEST_F(RandomDirTest, ConeTurnsTheSampleOntoTheAxis) {
  // Null output or axis: nothing happens, no random values are used.
  for (auto [out, axis] : {std::pair{0u, AXIS}, std::pair{OUT, 0u}}) {
    c.r[3] = out, c.r[4] = axis, c.f[1][0] = 0.3;
    dispatch(&c, kFnVec3RandomInCone);
  }
  EXPECT_EQ(fk->rand_.count(), 0u);

  {
    Fake turn(kFnMtx44TurnToward, [](Ctx* c) {
      put_mtx(c->r[3], Mtx{0, 0, 2, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1});
    });
    put_vec3(AXIS, 1, 0, 0);
    rand_bytes({0, 0});
    c.r[3] = OUT, c.r[4] = AXIS, c.f[1][0] = 0.0;
    dispatch(&c, kFnVec3RandomInCone);
    ASSERT_EQ(turn.count(), 1u);
    EXPECT_EQ(turn.call(0).arg(1), 0u);
    EXPECT_EQ(turn.call(0).arg(2), kImgUnitY);
    EXPECT_EQ(turn.call(0).arg(3), AXIS);
    EXPECT_EQ(turn.call(0).arg(4), 1u);
    EXPECT_EQ(vec3_bits(OUT), bits3(1, 0, 0));  // (0, 1, 0) by the faked turn
  }
  // With the real turn (tables absent, so its table arc-cosine asks the runtime).
  put_vec3(AXIS, 0, 0, -1);
  rand_bytes({0x10, 0x20});
  c.r[3] = OUT, c.r[4] = AXIS, c.f[1][0] = 0.0;
  dispatch(&c, kFnVec3RandomInCone);
  Vec3f v = vec3_read(OUT);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 0, 1e-6);
  EXPECT_NEAR(v.z, -1, 1e-6);
  EXPECT_EQ(fk->rand_.count(), 4u);
}
}  // namespace
