#include "game/math/orientation.h"

#include <bit>
#include <cmath>

#include "game/math/matrix.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "tests/game/math/math_support.h"

namespace {
using namespace vecmat;
constexpr uint32_t M = 0x80500000, INV = 0x80500100, F = 0x80500200, T = 0x80500210;
constexpr uint32_t UP = 0x80500220, U = 0x80500230, OUT = 0x80500240, N = 0x80500250;
constexpr uint32_t P = 0x80500260, TABLE = 0x80600000;

class OrientationTest : public MathTest {
 protected:
  void turn(uint32_t inv, float fx, float fy, float fz, float tx, float ty, float tz,
            uint32_t flag = 0) {
    put_v3(F, {fx, fy, fz});
    put_v3(T, {tx, ty, tz});
    // The flag register as the caller leaves it: only its low byte counts.
    c.r[3] = M, c.r[4] = inv, c.r[5] = F, c.r[6] = T, c.r[7] = flag;
    math::mtx44_turn_toward.tail(&c);
  }
  V3 apply(uint32_t m, float x, float y, float z) {
    put_v3(P, {x, y, z});
    math::mtx44_transform_point(&c, P, P, m);
    return get_v3(P);
  }
  static void expect_vec(const V3& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
  }
};

TEST_F(OrientationTest, PlaneDirection) {
  // Any null address: nothing written.
  put_v3(OUT, {9, 9, 9});
  for (int i = 0; i < 4; ++i) {
    uint32_t args[4] = {OUT, F, T, N};
    args[i] = 0;
    math::vec3_plane_direction(&c, args[0], args[1], args[2], args[3]);
  }
  EXPECT_EQ(v3_bits(OUT), bits3(9, 9, 9));

  // b - a already unit and perpendicular to n: exactly b - a, no square root. Three words
  // only: the one past them keeps its sentinel.
  put_v3(F, {1, 2, 3});
  put_v3(T, {1.6f, 2.8f, 3});
  put_v3(N, {0, 0, 1});
  put_u32(OUT + 12, 0x5A5A5A5A);
  math::vec3_plane_direction(&c, OUT, F, T, N);
  EXPECT_EQ(v3_bits(OUT), bits3(1.6f - 1.0f, 2.8f - 2.0f, 0.0f));
  EXPECT_EQ(R32(OUT + 12), 0x5A5A5A5Au);
  EXPECT_EQ(fk->sqrt_.count(), 0u);

  // General case: the normal component removed, then normalised; output may be a.
  put_v3(F, {0, 0, 0});
  put_v3(T, {3, 5, 4});
  put_v3(N, {0, 1, 0});
  math::vec3_plane_direction(&c, F, F, T, N);
  expect_vec(get_v3(F), 0.6f, 0.0f, 0.8f);
  EXPECT_EQ(fk->sqrt_.count(), 1u);

  // Direction along the normal: the zero vector.
  put_v3(T, {0, 2, 0});
  put_v3(F, {0, 0, 0});
  math::vec3_plane_direction(&c, OUT, F, T, N);
  EXPECT_EQ(v3_bits(OUT), bits3(0, 0, 0));
}

// k = (o.z·n.z + (o.x·n.x + o.y·n.y)) · factor with o = b − a: added as o.x·n.x + (o.y·n.y +
// o.z·n.z), or z before y, k is an ulp larger and the direction's z ends two ulps lower.
TEST_F(OrientationTest, PlaneDirectionRoundsTheNormalComponentInItsOrder) {
  put_v3(F, {0, 0, 0});
  put_v3(T, {0.1f, 0.1f, 0.1f});
  put_v3(N, {0.1f, 0.1f, 1.3f});
  math::vec3_plane_direction(&c, OUT, F, T, N);
  EXPECT_EQ(fk->sqrt_.call(0).farg(0), double(std::bit_cast<float>(0x3CC04EA2u)));
  EXPECT_EQ(v3_bits(OUT), (Bits3{0x3F0E05ADu, 0x3F0E05ADu, 0xBF1EBB0Au}));
}

// The cosines handed to the arc-cosine: d = (f.x·t.x + t.y·f.y) + t.z·f.z of the turn and
// e = u.z·p.z + (p.x·u.x + u.y·p.y) of the aim's roll (its turn here the identity, so p is the
// up axis). Either summed x + (y + z), or with z before y, gives 0x3D5A740F.
TEST_F(OrientationTest, TheCosinesSumTheirTermsInOrder) {
  turn(0, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 1.0f / 3.0f);
  ASSERT_EQ(fk->acos_.count(), 1u);
  EXPECT_EQ(fk->acos_.call(0).farg(0), double(std::bit_cast<float>(0x3D5A740Eu)));
  reset_fakes();
  put_v3(F, {0.6f, 0.8f, 0});
  put_v3(T, {0.6f, 0.8f, 0});
  put_v3(UP, {0.1f, 0.1f, 0.1f});
  put_v3(U, {0.1f, 0.1f, 1.0f / 3.0f});
  math::mtx44_aim(&c, M, F, UP, T, U, 0);
  ASSERT_EQ(fk->acos_.count(), 1u);
  EXPECT_EQ(fk->acos_.call(0).farg(0), double(std::bit_cast<float>(0x3D5A740Eu)));
}

TEST_F(OrientationTest, TurnTowardSameDirectionIsTheIdentity) {
  put_m44(INV, M44{});
  turn(INV, 0.6f, 0.8f, 0, 0.6f, 0.8f, 0);
  EXPECT_EQ(m44_bits(M), m44_bits(kIdentity44));
  EXPECT_EQ(m44_bits(INV), m44_bits(kIdentity44));
}

TEST_F(OrientationTest, TurnTowardOppositeDirections) {
  // Not along z: a half turn about (-f.y, f.x, 0) normalised; the inverse is a copy of M.
  {
    Fake axis_spy(math::mtx44_rotation_axis, [](Ctx* c) {
      put_v3(c->r[3], {RF32(c->r[4]), RF32(c->r[4] + 4), RF32(c->r[4] + 8)});
    });
    turn(INV, 0.6f, 0.8f, 0, -0.6f, -0.8f, 0);
    ASSERT_EQ(axis_spy.count(), 1u);
    EXPECT_EQ(axis_spy.call(0).farg(0), double(img::kPi));
    EXPECT_NEAR(RF32(M), -0.8f, 1e-6);
    EXPECT_NEAR(RF32(M + 4), 0.6f, 1e-6);
    EXPECT_EQ(RF32(M + 8), 0.0f);
    ASSERT_EQ(fk->memcpy_flush.count(), 1u);
    EXPECT_EQ(fk->memcpy_flush.call(0).arg(0), INV);
    EXPECT_EQ(fk->memcpy_flush.call(0).arg(1), M);
    EXPECT_EQ(fk->memcpy_flush.call(0).arg(2), 64u);
  }
  turn(INV, 0.6f, 0.8f, 0, -0.6f, -0.8f, 0);
  expect_vec(apply(M, 0.6f, 0.8f, 0), -0.6f, -0.8f, 0);
  EXPECT_EQ(m44_bits(INV), m44_bits(M));

  // Along z: the image's fixed axis (1, 0, 0 here), copied in with memcpy_flush.
  fk->memcpy_flush.calls();
  turn(0, 0, 0, -1, 0, 0, 1);
  expect_vec(apply(M, 0, 0, -1), 0, 0, 1);
  expect_vec(apply(M, 0, 1, 0), 0, -1, 0);  // about x
  EXPECT_EQ(fk->memcpy_flush.calls().back().arg(1), math::kImgTurnFixedAxis);
  EXPECT_EQ(fk->memcpy_flush.calls().back().arg(2), 12u);
}

TEST_F(OrientationTest, TurnTowardGeneralCaseAndItsInverse) {
  put_m44(INV, M44{});
  turn(0, 1, 0, 0, 0, 1, 0);
  EXPECT_EQ(m44_bits(INV), m44_bits(M44{}));  // r4 = 0: only M written
  expect_vec(apply(M, 1, 0, 0), 0, 1, 0);
  turn(INV, 0.6f, 0, 0.8f, 0, 1, 0);
  expect_vec(apply(M, 0.6f, 0, 0.8f), 0, 1, 0);
  expect_vec(apply(INV, 0, 1, 0), 0.6f, 0, 0.8f);
}

TEST_F(OrientationTest, TurnTowardFlagSelectsTheTableArcCosine) {
  Fake axis_spy(math::mtx44_rotation_axis);
  for (uint32_t i = 0; i < 2048; ++i) put_f32(TABLE + 4 * i, float(i));
  put_u32(math::kTrigArcCosTable, TABLE);
  put_f32(math::kTrigArcScale, 1024.0f);
  // d = 0.5: table index trunc(1.5 · 1024) = 1536; the runtime gives acos(0.5).
  const float h = std::sqrt(0.75f);
  turn(INV, 1, 0, 0, 0.5f, h, 0, 0x100);  // only the low byte counts: runtime
  turn(INV, 1, 0, 0, 0.5f, h, 0, 1);
  ASSERT_EQ(axis_spy.count(), 4u);
  EXPECT_EQ(axis_spy.call(0).farg(0), double(float(std::acos(0.5))));
  EXPECT_EQ(axis_spy.call(1).farg(0), -double(float(std::acos(0.5))));
  EXPECT_EQ(axis_spy.call(2).farg(0), 1536.0);
  EXPECT_EQ(axis_spy.call(3).farg(0), -1536.0);
  EXPECT_EQ(fk->acos_.count(), 1u);
}

// The cosine goes to the arc-cosine as computed (directions need not be unit length): the
// table answers 0.0 from 1.0 up, pi from -1.0 down and entry 0 for NaN; the runtime gets it
// as it is.
TEST_F(OrientationTest, TurnTowardFeedsTheCosineUnclamped) {
  Fake axis_spy(math::mtx44_rotation_axis);
  for (uint32_t i = 0; i < 2048; ++i) put_f32(TABLE + 4 * i, float(i) + 0.5f);
  put_u32(math::kTrigArcCosTable, TABLE);
  put_f32(math::kTrigArcScale, 1024.0f);
  struct Case {
    float fx, tx;  // f = (fx, 0, 0), t = (tx, 1, 0)
    uint32_t flag;
    double want;  // angle handed to the rotation builder
  } cases[] = {
      {2, 1, 1, 0.0},        // d = 2
      {2, -1, 1, img::kPi},  // d = -2
      {NAN, 1, 1, 0.5},      // d = NaN: entry 0
      {2, 1, 0, NAN},        // runtime arc_cosine(2)
  };
  for (const Case& k : cases) {
    size_t before = axis_spy.count();
    turn(INV, k.fx, 0, 0, k.tx, 1, 0, k.flag);
    ASSERT_EQ(axis_spy.count(), before + 2) << k.fx << " " << k.tx;
    double got = axis_spy.call(before).farg(0), inv = axis_spy.call(before + 1).farg(0);
    if (std::isnan(k.want)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, k.want) << k.fx << " " << k.tx;
      EXPECT_EQ(inv, -k.want) << k.fx << " " << k.tx;
    }
  }
  EXPECT_EQ(fk->acos_.count(), 1u);
  EXPECT_EQ(fk->acos_.call(0).farg(0), 2.0);
}

// The roll cosine is clamped to [-1, 1] before its arc-cosine.
TEST_F(OrientationTest, AimClampsTheRollCosine) {
  for (float up : {2.0f, -2.0f}) {
    reset_fakes();
    put_v3(F, {1, 0, 0});
    put_v3(UP, {0, up, 0});
    put_v3(T, {1, 0, 0});
    put_v3(U, {0, 1, 0});
    math::mtx44_aim(&c, M, F, UP, T, U, 0);
    ASSERT_EQ(fk->acos_.count(), 1u) << up;
    EXPECT_EQ(fk->acos_.call(0).farg(0), up > 0 ? 1.0 : -1.0);
    for (int k = 0; k < 16; ++k) EXPECT_FALSE(std::isnan(RF32(M + 4 * k))) << up << " " << k;
  }
}

TEST_F(OrientationTest, AimRollsTheUpAxisTowardTheDesiredUp) {
  // Forward already on the aim and up already the desired up: e = 1, roll 0, the identity.
  put_v3(F, {1, 0, 0});
  put_v3(UP, {0, 1, 0});
  put_v3(T, {1, 0, 0});
  put_v3(U, {0, 1, 0});
  math::mtx44_aim(&c, M, F, UP, T, U, 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(RF32(M + 4 * k), kIdentity44[k]) << k;
  // A quarter roll either way; the sign comes from n = p × u against the forward axis.
  for (float uz : {1.0f, -1.0f}) {
    put_v3(U, {0, 0, uz});
    math::mtx44_aim(&c, M, F, UP, T, U, 0);
    expect_vec(apply(M, 1, 0, 0), 1, 0, 0);
    expect_vec(apply(M, 0, 1, 0), 0, 0, uz);
  }
  // Turned first (forward +z onto +x), then rolled about the aim.
  put_v3(F, {0, 0, 1});
  put_v3(U, {0, 0, 1});
  math::mtx44_aim(&c, M, F, UP, T, U, 0);
  expect_vec(apply(M, 0, 0, 1), 1, 0, 0, 1e-3f);
  expect_vec(apply(M, 0, 1, 0), 0, 0, 1, 1e-3f);
}

TEST_F(OrientationTest, ToAngles) {
  put_m44(M, kIdentity44);
  math::mtx44_to_angles(&c, M, OUT);
  expect_vec(get_v3(OUT), 0, 0, 0, 0);

  // A matrix of rotation_xyz gives its angles back.
  put_v3(P, {0, 0, 0});
  put_v3(N, {0.3f, -0.7f, 1.1f});
  math::mtx44_rotation_xyz(&c, M, P, N);
  math::mtx44_to_angles(&c, M, OUT);
  expect_vec(get_v3(OUT), 0.3f, -0.7f, 1.1f, 2e-6f);

  // M[1][2] = 1: the cosine of the first angle is below the threshold; the second angle is 0
  // and the third the arc tangent of M[1][0] over M[1][1], unscaled.
  M44 g = kIdentity44;
  g[6] = 1.0f, g[4] = 0.5f, g[5] = -0.25f;
  put_m44(M, g);
  math::mtx44_to_angles(&c, M, OUT);
  EXPECT_EQ(RF32(OUT), float(M_PI / 2));
  EXPECT_EQ(R32(OUT + 4), 0u);
  EXPECT_EQ(RF32(OUT + 8), float(std::atan2(0.5, -0.25)));
  EXPECT_EQ(fk->atan2_.calls().back().farg(0), 0.5);
  EXPECT_EQ(fk->atan2_.calls().back().farg(1), -0.25);
}
}  // namespace

namespace {
// The first angle's cosine must exceed the threshold strictly (a double comparison).
TEST_F(OrientationTest, ToAnglesThresholdIsStrict) {
  M44 g = kIdentity44;
  g[6] = 1.0f, g[4] = 0.5f, g[5] = -0.25f, g[2] = 0.75f, g[10] = 2.0f;
  const float co = float(std::cos(double(float(std::asin(1.0)))));  // tiny, negative
  struct Case {
    double threshold;
    bool scaled;  // the divided branch
  } cases[] = {{std::fabs(double(co)), false}, {std::nextafter(std::fabs(double(co)), 0.0), true}};
  for (const Case& k : cases) {
    put_m44(M, g);
    put_f64(math::kImgAnglesCosThreshold, k.threshold);
    math::mtx44_to_angles(&c, M, OUT);
    const FakeCall& last = fk->atan2_.calls().back();
    if (k.scaled) {
      EXPECT_EQ(fk->atan2_.count(), 2u);
      EXPECT_EQ(last.farg(0), double(-0.5f / co));
      EXPECT_EQ(last.farg(1), double(-0.25f / co));
    } else {
      EXPECT_EQ(fk->atan2_.count(), 1u);
      EXPECT_EQ(R32(OUT + 4), 0u);
      EXPECT_EQ(last.farg(0), 0.5);
      EXPECT_EQ(last.farg(1), -0.25);
    }
    reset_fakes();
  }
}
}  // namespace

namespace {
// Products are rounded to single before each sum or difference: formed in double, one of
// them moves the result by an ulp. The unit tolerance is widened so that no result is
// normalised and each is read back as computed.
TEST_F(OrientationTest, ProductsAreRoundedToSingle) {
  put_f32(math::kImgUnitTolerance, 1.0f);
  // Plane direction, o = b - a = (0.9, 0.45, 0.7), n = (0.025, 0.325, 1.3):
  // k = 0x3F8A147A (in double 0x3F8A147B), then o - n·k per component.
  put_v3(F, {0, 0, 0});
  put_v3(T, {0.9f, 0.45f, 0.7f});
  put_v3(N, {0x1.99999ap-6f, 0x1.4cccccp-2f, 1.3f});
  math::vec3_plane_direction(&c, OUT, F, T, N);
  EXPECT_EQ(v3_bits(OUT), (Bits3{0x3F5F7EFAu, 0x3DCB9584u, 0xBF33CED7u}));

  // The turn's axis f × t, unnormalised, and its cosine.
  {
    Fake axis_spy(math::mtx44_rotation_axis, [](Ctx* c) {
      put_v3(c->r[3], {RF32(c->r[4]), RF32(c->r[4] + 4), RF32(c->r[4] + 8)});
    });
    turn(0, 0.35f, 0.35f, 0.35f, 0.7f, 0.2f, 0.7f);
    ASSERT_EQ(axis_spy.count(), 1u);
    EXPECT_EQ(v3_bits(M), (Bits3{0x3E333332u, 0x00000000u, 0xBE333332u}));
  }
  reset_fakes();
  turn(0, 0.15f, 0.05f, 0.2f, 0.3f, 0.6f, 1.3f);
  ASSERT_EQ(fk->acos_.count(), 1u);
  EXPECT_EQ(fk->acos_.call(0).farg(0), double(std::bit_cast<float>(0x3EAB851Eu)));

  // The aim's roll cosine u · p, its turn the identity so that p is the up axis.
  reset_fakes();
  put_v3(F, {0.6f, 0.8f, 0});
  put_v3(T, {0.6f, 0.8f, 0});
  put_v3(UP, {0.55f, 0.45f, 1.7f});
  put_v3(U, {0.15f, 0.45f, 0.3f});
  math::mtx44_aim(&c, M, F, UP, T, U, 0);
  ASSERT_EQ(fk->acos_.count(), 1u);
  EXPECT_EQ(fk->acos_.call(0).farg(0), double(std::bit_cast<float>(0x3F4B8520u)));
}

// The turn's limits are strict: a value equal to its limit takes the other branch.
TEST_F(OrientationTest, TurnTowardLimitsAreStrict) {
  Fake axis_spy(math::mtx44_rotation_axis);
  // | |d| - 1 | equal to the parallel tolerance: the general turn by acos(0.5).
  put_f32(math::kImgParallelTolerance, 0.5f);
  turn(0, 1, 0, 0, 0.5f, std::sqrt(0.75f), 0);
  ASSERT_EQ(axis_spy.count(), 1u);
  EXPECT_EQ(axis_spy.call(0).farg(0), double(float(std::acos(0.5))));

  // |t - f|² = 2 against a same-direction threshold of 2: a half turn; just above: identity.
  put_f32(math::kImgParallelTolerance, 2.0f);
  struct Case {
    float threshold;
    size_t turns;
  } cases[] = {{2.0f, 1}, {std::nextafter(2.0f, 3.0f), 0}};
  for (const Case& k : cases) {
    size_t before = axis_spy.count();
    put_f32(math::kImgTurnSameThreshold, k.threshold);
    turn(0, 1, 0, 0, 0, 1, 0);
    ASSERT_EQ(axis_spy.count() - before, k.turns) << k.threshold;
    if (k.turns) {
      EXPECT_EQ(axis_spy.calls().back().farg(0), double(img::kPi));
    }
  }

  // |t - f|² = (g.y·g.y + g.x·g.x) + g.z·g.z of g = (0.6, 1/3, 0.3) is 0x3F0FA4FA, one ulp
  // under the threshold: the identity. Summed in another order or in double it is 0x3F0FA4FB.
  put_f32(math::kImgTurnSameThreshold, std::bit_cast<float>(0x3F0FA4FBu));
  size_t before = axis_spy.count();
  turn(0, 0, 0, 0, 0.6f, 1.0f / 3.0f, 0.3f);
  EXPECT_EQ(axis_spy.count(), before);
  EXPECT_EQ(m44_bits(M), m44_bits(kIdentity44));

  // Opposite directions with | |f.z| - 1 | equal to the tolerance: the axis across f, not
  // the image's fixed axis.
  put_f32(math::kImgTurnSameThreshold, 1.0f);
  put_f32(math::kImgParallelTolerance, 1.0f - 0.8f);
  reset_fakes();
  turn(0, 0, 0.6f, 0.8f, 0, -0.6f, -0.8f);
  EXPECT_EQ(axis_spy.calls().back().farg(0), double(img::kPi));
  EXPECT_EQ(fk->memcpy_flush.count(), 0u);
}

// The roll is negated only where |f + n|² is below 1, n = p × u (left unnormalised here):
// at exactly 1 it keeps its sign.
TEST_F(OrientationTest, AimNegatesTheRollBelowOneOnly) {
  put_f32(math::kImgUnitTolerance, 1.0f);
  put_f32(math::kImgParallelTolerance, 1.0f);  // f = t of length 0.5: taken as the same
  struct Case {
    float uy;    // u = (0, uy, 0), p = (1, 0, 0): n = (0, 0, uy)
    float sign;  // of the roll acos(0)
  } cases[] = {{0.5f, 1.0f}, {0.25f, -1.0f}};
  for (const Case& k : cases) {
    Fake axis_spy(math::mtx44_rotation_axis);
    put_v3(F, {0, 0, 0.5f});
    put_v3(T, {0, 0, 0.5f});
    put_v3(UP, {1, 0, 0});
    put_v3(U, {0, k.uy, 0});
    math::mtx44_aim(&c, M, F, UP, T, U, 0);
    ASSERT_EQ(axis_spy.count(), 1u) << k.uy;
    EXPECT_EQ(axis_spy.call(0).farg(0), k.sign * double(float(std::acos(0.0)))) << k.uy;
  }
}

// n = p × u and s = (sx·sx + sy·sy) + sz·sz of f + n, each product rounded to single: s is
// 0x3FD223D2 here, one ulp under an image 1.0 of 0x3FD223D3, so the roll is negated. Any
// product formed in double, or s summed x + (y + z), gives 0x3FD223D3 or more: not negated.
TEST_F(OrientationTest, AimSignSumRoundsInItsOrder) {
  Fake turn_spy(math::mtx44_turn_toward, [](Ctx* c) { put_m44(c->r[3], kIdentity44); });
  Fake axis_spy(math::mtx44_rotation_axis);
  put_f32(math::kImgUnitTolerance, 10.0f);
  put_f32(math::kImgOne, std::bit_cast<float>(0x3FD223D3u));
  put_v3(F, {0.1f, 0.6f, 0.05f});
  put_v3(T, {1, 0, 0});
  put_v3(UP, {0.65f, 0.45f, 1.3f});
  put_v3(U, {-0.8f, 0.65f, 0.65f});
  math::mtx44_aim(&c, M, F, UP, T, U, 0);
  ASSERT_EQ(axis_spy.count(), 1u);
  EXPECT_LT(axis_spy.call(0).farg(0), 0.0);
}
}  // namespace
