#include <cmath>

#include "tests/game/math/math_support.h"

namespace {
constexpr uint32_t M = 0x80500000, M2 = 0x80500100, M3 = 0x80500180, V = 0x80500200;
constexpr uint32_t ANG = 0x80500210, DET = 0x80500220;

class RotationTest : public MathTest {
 protected:
  Mtx axis_rotation(uint32_t fn, double a) {
    c.r[3] = M2, c.f[1][0] = a;
    dispatch(&c, fn);
    return get_mtx(M2);
  }
  void expect_close(const Mtx& got, const Mtx& want, float tol = 2e-6f) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], want[k], tol) << "element " << k;
  }
};

TEST_F(RotationTest, OneAxisBuildersAtZeroAreTheIdentityWithANegativeZero) {
  struct Case {
    uint32_t fn, neg_s;
  } cases[] = {{kFnMtx44RotationX, 36}, {kFnMtx44RotationY, 8}, {kFnMtx44RotationZ, 16}};
  for (const Case& k : cases) {
    put_mtx(M, Mtx{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    c.r[3] = M, c.f[1][0] = 0.0;
    dispatch(&c, k.fn);
    auto want = mtx_bits(identity_mtx());
    want[k.neg_s / 4] = 0x80000000;
    EXPECT_EQ(mtx_bits(M), want) << std::hex << k.fn;
  }
}

TEST_F(RotationTest, OneAxisBuildersPlaceSineAndCosine) {
  const double a = 0.7;
  const float s = float(std::sin(a)), co = float(std::cos(a));
  struct Case {
    uint32_t fn;
    Mtx want;
  } cases[] = {
      {kFnMtx44RotationX, {1, 0, 0, 0, 0, co, s, 0, 0, -s, co, 0, 0, 0, 0, 1}},
      {kFnMtx44RotationY, {co, 0, -s, 0, 0, 1, 0, 0, s, 0, co, 0, 0, 0, 0, 1}},
      {kFnMtx44RotationZ, {co, s, 0, 0, -s, co, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  // A runtime routine may clobber r3; the builders still return with r3 = the output.
  fk->sin_.body([](Ctx* c) { c->f[1][0] = std::sin(c->f[1][0]), c->r[3] = 0; });
  for (const Case& k : cases) {
    c.r[3] = M, c.f[1][0] = a;
    dispatch(&c, k.fn);
    EXPECT_EQ(mtx_bits(M), mtx_bits(k.want));
    EXPECT_EQ(c.r[3], M);
  }
  // Handedness: a quarter turn about X takes +Y to +Z.
  c.r[3] = M, c.f[1][0] = M_PI / 2;
  dispatch(&c, kFnMtx44RotationX);
  put_vec3(V, 0, 1, 0);
  c.r[3] = V, c.r[4] = V, c.r[5] = M;
  dispatch(&c, kFnMtx44TransformPoint);
  EXPECT_NEAR(RF32(V + 4), 0.0f, 1e-7);
  EXPECT_EQ(RF32(V + 8), 1.0f);
}

TEST_F(RotationTest, ThreeAngleBuildersComposeInTheirOrder) {
  const float ax = 0.3f, ay = -1.1f, az = 2.0f;
  Mtx rx = axis_rotation(kFnMtx44RotationX, ax), ry = axis_rotation(kFnMtx44RotationY, ay),
      rz = axis_rotation(kFnMtx44RotationZ, az);
  Mtx t = identity_mtx();
  t[12] = 4, t[13] = -5, t[14] = 6;
  struct Case {
    uint32_t fn;
    Mtx want;
  } cases[] = {
      {kFnMtx44RotationXyz, mtx_product(mtx_product(mtx_product(ry, rx), rz), t)},
      {kFnMtx44RotationXyzOrdered, mtx_product(mtx_product(mtx_product(rz, rx), ry), t)},
  };
  for (const Case& k : cases) {
    put_vec3(V, 4, -5, 6);
    put_vec3(ANG, ax, ay, az);
    c.r[3] = M, c.r[4] = V, c.r[5] = ANG;
    dispatch(&c, k.fn);
    Mtx got = get_mtx(M);
    expect_close(got, k.want);
    EXPECT_EQ(got[12], 4.0f);
    EXPECT_EQ(got[15], 1.0f);
    EXPECT_EQ(R32(M + 12), 0u);
    // The angles may live in the output, and the translation may be the output's own row 3.
    put_mtx(M, got);
    put_vec3(M, ax, ay, az);
    c.r[3] = M, c.r[4] = M + 48, c.r[5] = M;
    dispatch(&c, k.fn);
    EXPECT_EQ(mtx_bits(M), mtx_bits(got));
  }
  // One element by its stated grouping: m[0][0] = cy·cz − (sx·sy)·sz.
  float sx = float(std::sin(ax)), sy = float(std::sin(ay)), cy = float(std::cos(ay));
  float sz = float(std::sin(az)), cz = float(std::cos(az));
  put_vec3(ANG, ax, ay, az);
  c.r[3] = M, c.r[4] = V, c.r[5] = ANG;
  dispatch(&c, kFnMtx44RotationXyz);
  EXPECT_EQ(R32(M), f32_bits(cy * cz - (sx * sy) * sz));
}

TEST_F(RotationTest, ViewFromAnglesMovesThenTurnsAndIgnoresZ) {
  const float ax = 0.4f, ay = 0.9f;
  Mtx rx = axis_rotation(kFnMtx44RotationX, ax), ry = axis_rotation(kFnMtx44RotationY, ay);
  Mtx t = identity_mtx();
  t[12] = -2, t[13] = 3.5f, t[14] = 1;
  size_t sines = fk->sin_.count();
  put_vec3(V, -2, 3.5f, 1);
  put_vec3(ANG, ax, ay, 1.0f);
  c.r[3] = M, c.r[4] = V, c.r[5] = ANG;
  dispatch(&c, kFnMtx44ViewFromAngles);
  expect_close(get_mtx(M), mtx_product(mtx_product(t, ry), rx), 4e-6f);
  auto first = mtx_bits(M);
  put_vec3(ANG, ax, ay, -2.5f);
  dispatch(&c, kFnMtx44ViewFromAngles);
  EXPECT_EQ(mtx_bits(M), first);
  EXPECT_EQ(fk->sin_.count() - sines, 4u);  // two angles per call
}

TEST_F(RotationTest, PerspectiveElements) {
  const double fov = 1.0, aspect = 1.5, n = 0.5, f = 100.0;
  c.r[3] = M, c.f[1][0] = fov, c.f[2][0] = aspect, c.f[3][0] = n, c.f[4][0] = f;
  dispatch(&c, kFnMtx44Perspective);
  float h = float(fov) * img::kFovFactor;
  float cot = float(std::cos(h)) / float(std::sin(h));
  float inv = 1.0f / (float(f) - float(n));
  Mtx want{};
  want[0] = cot / float(aspect);
  want[5] = cot;
  want[10] = inv * (float(f) + float(n));
  want[11] = 1.0f;
  want[14] = inv * ((float(f) * img::kDepthFactor) * float(n));
  EXPECT_EQ(mtx_bits(M), mtx_bits(want));
  EXPECT_EQ(fk->sin_.call(0).farg(0), double(h));
  EXPECT_EQ(c.r[3], M);
  // No guard: equal near and far give infinities.
  c.f[1][0] = fov, c.f[2][0] = aspect, c.f[3][0] = 2.0, c.f[4][0] = 2.0;
  dispatch(&c, kFnMtx44Perspective);
  EXPECT_TRUE(std::isinf(RF32(M + 40)));
}

TEST_F(RotationTest, AxisRotationNormalisesACopyOfTheAxis) {
  // Zero axis: a uniform scale by cos.
  put_vec3(V, 0, 0, 0);
  c.r[3] = M, c.r[4] = V, c.f[1][0] = 0.5;
  dispatch(&c, kFnMtx44RotationAxis);
  float co = float(std::cos(0.5));
  EXPECT_EQ(mtx_bits(M), mtx_bits(Mtx{co, 0, 0, 0, 0, co, 0, 0, 0, 0, co, 0, 0, 0, 0, 1}));
  EXPECT_EQ(fk->sqrt_.count(), 0u);
  EXPECT_EQ(c.r[3], M);

  // Length 2: normalised (one square root), the caller's axis unchanged, result = R_x.
  put_vec3(V, 2, 0, 0);
  c.r[3] = M, c.r[4] = V, c.f[1][0] = 0.5;
  dispatch(&c, kFnMtx44RotationAxis);
  EXPECT_EQ(fk->sqrt_.count(), 1u);
  EXPECT_EQ(vec3_bits(V), bits3(2, 0, 0));
  expect_close(get_mtx(M), axis_rotation(kFnMtx44RotationX, 0.5));

  // Within the tolerance of unit length the axis is used as it is: no square root.
  float nearly = 1.0f + 2e-6f;
  put_vec3(V, 0, nearly, 0);
  c.r[3] = M, c.r[4] = V, c.f[1][0] = 0.5;
  dispatch(&c, kFnMtx44RotationAxis);
  EXPECT_EQ(fk->sqrt_.count(), 1u);
  float s = float(std::sin(0.5)), t = 1.0f - co;
  EXPECT_EQ(R32(M + 20), f32_bits(co + (nearly * nearly) * t));
  expect_close(get_mtx(M), axis_rotation(kFnMtx44RotationY, 0.5), 1e-5f);
  EXPECT_EQ(R32(M + 24), f32_bits(0.0f * s + (0.0f * nearly) * t));

  put_vec3(V, 0, 0, 1);
  c.r[3] = M, c.r[4] = V, c.f[1][0] = -1.2;
  dispatch(&c, kFnMtx44RotationAxis);
  expect_close(get_mtx(M), axis_rotation(kFnMtx44RotationZ, -1.2));

  // The axis may be read from the output itself.
  put_mtx(M, Mtx{0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  c.r[3] = M, c.r[4] = M, c.f[1][0] = -1.2;
  dispatch(&c, kFnMtx44RotationAxis);
  expect_close(get_mtx(M), axis_rotation(kFnMtx44RotationZ, -1.2));
}

class InvertTest : public RotationTest {
 protected:
  void invert(uint32_t dst, uint32_t det, uint32_t src) {
    c.r[3] = dst, c.r[4] = det, c.r[5] = src;
    dispatch(&c, kFnMtx44Invert);
  }
};

TEST_F(InvertTest, IdentityInvertsExactly) {
  put_mtx(M, identity_mtx());
  put_f32(DET, 5);
  invert(M2, DET, M);
  EXPECT_EQ(mtx_bits(M2), mtx_bits(identity_mtx()));
  EXPECT_EQ(RF32(DET), 1.0f);
}

TEST_F(InvertTest, RigidMotionInvertsToTheTransposeWithTheBackTurnedTranslation) {
  put_vec3(V, 3, -2, 7);
  put_vec3(ANG, 0.3f, -0.8f, 1.7f);
  c.r[3] = M, c.r[4] = V, c.r[5] = ANG;
  dispatch(&c, kFnMtx44RotationXyz);
  Mtx m = get_mtx(M);
  invert(M2, 0, M);
  Mtx inv = get_mtx(M2);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(inv[4 * r + k], m[4 * k + r], 1e-6) << r << k;
  for (int k = 0; k < 3; ++k) {
    double want = -(m[12] * m[4 * k] + m[13] * m[4 * k + 1] + m[14] * m[4 * k + 2]);
    EXPECT_NEAR(inv[12 + k], want, 1e-5);
  }
  expect_close(mtx_product(m, inv), identity_mtx(), 1e-5f);
  // In place: the same bits.
  invert(M, 0, M);
  EXPECT_EQ(mtx_bits(M), mtx_bits(inv));
}

TEST_F(InvertTest, DeterminantStores) {
  Mtx m{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1};
  put_mtx(M, m);
  // r4 = 0: only the sixteen destination words are written.
  put_u32(M2 - 4, 0xAAAAAAAA), put_u32(M2 + 64, 0xBBBBBBBB);
  invert(M2, 0, M);
  EXPECT_EQ(R32(M2 - 4), 0xAAAAAAAAu);
  EXPECT_EQ(R32(M2 + 64), 0xBBBBBBBBu);
  EXPECT_EQ(RF32(M2), 0.5f);
  EXPECT_EQ(RF32(M2 + 48), -0.5f);
  // r4 inside the destination: element 5 overwrites the determinant.
  invert(M2, M2 + 20, M);
  EXPECT_EQ(RF32(M2 + 20), 0.25f);
  invert(M3, DET, M);
  EXPECT_EQ(RF32(DET), 4.0f);
}

TEST_F(InvertTest, SingularSourceGivesInfinitiesAndStoresZero) {
  Mtx m{1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  put_mtx(M, m);
  put_f32(DET, 9);
  invert(M2, DET, M);
  EXPECT_EQ(RF32(DET), 0.0f);
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(std::isfinite(RF32(M2 + 4 * k))) << k;
}
}  // namespace
