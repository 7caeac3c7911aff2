#include "game/math/matrix.h"

#include <array>
#include <bit>
#include <cmath>

#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "tests/game/math/math_support.h"

namespace {
using namespace vecmat;
constexpr uint32_t MA = 0x80500000, MB = 0x80500100, MO = 0x80500200;
constexpr uint32_t P = 0x80500300, Q = 0x80500340, BOX = 0x80500400;

const M44 kM = {0.9f,  0.1f,  -0.3f, 0.25f,  -0.2f, 1.1f,  0.4f,  -0.5f,
                0.35f, -0.6f, 0.8f,  0.125f, 5.0f,  -7.5f, 2.25f, 1.5f};
const M44 kN = {1.3f,   -0.7f, 0.2f,  0.0f,   0.45f, 0.3f, -1.9f, 0.6f,
                -0.15f, 2.2f,  0.55f, -0.05f, -1.0f, 3.0f, 0.5f,  2.0f};

class Mtx44Test : public MathTest {
 protected:
  void multiply(uint32_t out, uint32_t a, uint32_t b) { math::mtx44_multiply(&c, out, a, b); }
  void transform(uint32_t out, uint32_t in, uint32_t m) {
    math::mtx44_transform_point(&c, out, in, m);
  }
  void project(uint32_t out, uint32_t in, uint32_t m) { math::mtx44_project_point(&c, out, in, m); }
};

TEST_F(Mtx44Test, IdentityAndTranslation) {
  put_m44(MA, kM);
  put_u32(MA + 64, 0x5A5A5A5A);  // past the matrix
  math::mtx44_identity(&c, MA);
  EXPECT_EQ(m44_bits(MA), m44_bits(kIdentity44));
  EXPECT_EQ(R32(MA + 64), 0x5A5A5A5Au);
  // A double in f3 is stored as a single; every element is written.
  put_m44(MA, kM);
  c.r[3] = MA, c.f[1][0] = 1.25, c.f[2][0] = -3.0, c.f[3][0] = 0.1;
  math::mtx44_translation.tail(&c);
  M44 t = kIdentity44;
  t[12] = 1.25f, t[13] = -3.0f, t[14] = float(0.1);
  EXPECT_EQ(m44_bits(MA), m44_bits(t));
  put_v3(P, {0, 0, 0});
  transform(Q, P, MA);
  EXPECT_EQ(v3_bits(Q), bits3(1.25f, -3.0f, float(0.1)));
}

TEST_F(Mtx44Test, MultiplyIsTheFullProductInElementOrder) {
  put_m44(MA, kM);
  put_m44(MB, kN);
  multiply(MO, MA, MB);
  auto product = [](const M44& a, const M44& b) {
    M44 p;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        p[4 * r + k] = ((a[4 * r] * b[k] + a[4 * r + 1] * b[4 + k]) + a[4 * r + 2] * b[8 + k]) +
                       a[4 * r + 3] * b[12 + k];
    return p;
  };
  M44 want = product(kM, kN);
  EXPECT_EQ(m44_bits(MO), m44_bits(want));
  // Any operand in the uncached mirror takes the element-by-element path: the same bits. N x M,
  // whose last products (column 3 of N by row 3 of M) are not exact.
  for (uint32_t mirrored = 0; mirrored < 3; ++mirrored) {
    put_m44(MO, kIdentity44);
    put_m44(MA, kN);
    put_m44(MB, kM);
    auto fold = [&](uint32_t a, uint32_t k) { return a + (mirrored == k ? kUncachedFold : 0); };
    multiply(fold(MO, 0), fold(MA, 1), fold(MB, 2));
    EXPECT_EQ(m44_bits(MO), m44_bits(product(kN, kM))) << mirrored;
  }
  // Output equal to A, to B, to both.
  struct Case {
    uint32_t out, a, b;
    M44 ma, mb;
  } cases[] = {{MA, MA, MB, kM, kN}, {MB, MA, MB, kM, kN}, {MA, MA, MA, kM, kM}};
  for (const Case& k : cases) {
    put_m44(MA, k.ma);
    put_m44(MB, k.mb);
    put_m44(MO, k.ma);
    put_m44(0x80500600, k.mb);
    multiply(0x80500700, MO, k.a == k.b ? MO : 0x80500600);
    auto separate = m44_bits(0x80500700);
    multiply(k.out, k.a, k.b);
    EXPECT_EQ(m44_bits(k.out), separate);
  }
}

TEST_F(Mtx44Test, IdentityIsNeutralInBothOrders) {
  M44 m = kM;
  m[1] = -0.0f;  // may come back as +0.0
  put_m44(MA, m);
  put_m44(MB, kIdentity44);
  for (bool left : {true, false}) {
    multiply(MO, left ? MB : MA, left ? MA : MB);
    M44 r = get_m44(MO);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(r[k], m[k]) << k;
  }
}

TEST_F(Mtx44Test, TranslationThenMatrixMovesThePointFirst) {
  math::mtx44_translation(&c, MA, 1.0f, 2.0f, -4.0f);
  put_m44(MB, kM);
  multiply(MO, MA, MB);
  put_v3(P, {0.5f, 0.25f, 3.0f});
  transform(Q, P, MO);
  V3 viaT = get_v3(Q);
  put_v3(P, {1.5f, 2.25f, -1.0f});
  transform(Q, P, MB);
  V3 direct = get_v3(Q);
  EXPECT_NEAR(viaT.x, direct.x, 1e-5);
  EXPECT_NEAR(viaT.y, direct.y, 1e-5);
  EXPECT_NEAR(viaT.z, direct.z, 1e-5);
}

TEST_F(Mtx44Test, TransformPointIgnoresColumnThreeAndMayWorkInPlace) {
  M44 m = kM, junk = kM;
  m[3] = m[7] = m[11] = 0, m[15] = 1;
  junk[3] = NAN, junk[7] = 1e30f, junk[11] = -7, junk[15] = 0;
  put_m44(MA, m);
  put_m44(MB, junk);
  const float x = 1.5f, y = -0.75f, z = 2.0f;
  put_v3(P, {x, y, z});
  transform(Q, P, MA);
  auto want =
      bits3(((x * m[0] + y * m[4]) + z * m[8]) + m[12], ((x * m[1] + y * m[5]) + z * m[9]) + m[13],
            ((x * m[2] + y * m[6]) + z * m[10]) + m[14]);
  EXPECT_EQ(v3_bits(Q), want);
  transform(Q, P, MB);
  EXPECT_EQ(v3_bits(Q), want);
  transform(P, P, MB);
  EXPECT_EQ(v3_bits(P), want);
}

TEST_F(Mtx44Test, ProjectPoint) {
  M44 m = kM;
  m[3] = m[7] = m[11] = 0, m[15] = 1;
  put_m44(MA, m);
  put_v3(P, {1.5f, -0.75f, 2.0f});
  transform(Q, P, MA);
  auto affine = v3_bits(Q);
  project(Q, P, MA);  // w = 1
  EXPECT_EQ(v3_bits(Q), affine);
  EXPECT_EQ(fk->memcpy_flush.count(), 0u);

  // Projective column: x' = (row sum) · (1 / w); in place through a 12-byte copy.
  put_m44(MA, kM);
  const float x = 1.5f, y = -0.75f, z = 2.0f;
  float w = ((x * kM[3] + y * kM[7]) + z * kM[11]) + kM[15];
  float q = 1.0f / w;
  auto want = bits3((((x * kM[0] + y * kM[4]) + z * kM[8]) + kM[12]) * q,
                    (((x * kM[1] + y * kM[5]) + z * kM[9]) + kM[13]) * q,
                    (((x * kM[2] + y * kM[6]) + z * kM[10]) + kM[14]) * q);
  project(Q, P, MA);
  EXPECT_EQ(v3_bits(Q), want);
  project(P, P, MA);
  EXPECT_EQ(v3_bits(P), want);
  ASSERT_EQ(fk->memcpy_flush.count(), 1u);
  EXPECT_EQ(fk->memcpy_flush.call(0).arg(0), P);
  EXPECT_EQ(fk->memcpy_flush.call(0).arg(2), 12u);

  // w = 0: infinities or NaN, no failure.
  M44 zero_w = kIdentity44;
  zero_w[15] = 0;
  put_m44(MA, zero_w);
  put_v3(P, {1, 0, 0});
  project(Q, P, MA);
  EXPECT_TRUE(std::isinf(RF32(Q)));
  EXPECT_TRUE(std::isnan(RF32(Q + 4)));  // 0 · inf
}

// An output that overlaps the point or the matrix without being the point: each coordinate is
// stored before the next is worked out, and the next reads the point and the matrix again,
// stores included.
TEST_F(Mtx44Test, ProjectPointIntoItsOwnInputsRereadsThem) {
  struct Case {
    const char* what;
    uint32_t point, out;
  };
  const Case cases[] = {{"output one word into the point", P, P + 4},
                        {"output one word below the point", P + 4, P},
                        {"output over row 0 of the matrix", P, MA + 4},
                        {"output apart (the whole-column path)", P, Q}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_m44(MA, kM);
    put_v3(k.point, {1.5f, -0.75f, 2.0f});
    // The guest's order, over a copy of the memory it reads: w first, then x, y, z, each
    // stored before the next one is read.
    std::array<float, 256> mem{};
    const uint32_t lo = 0x80500000;
    for (uint32_t a = lo; a < lo + 4 * 256; a += 4) mem[(a - lo) / 4] = RF32(a);
    auto at = [&](uint32_t a) -> float& { return mem[(a - lo) / 4]; };
    auto col = [&](uint32_t j) {
      return ((at(k.point) * at(MA + j) + at(k.point + 4) * at(MA + 16 + j)) +
              at(k.point + 8) * at(MA + 32 + j)) +
             at(MA + 48 + j);
    };
    const float q = 1.0f / col(12);
    for (uint32_t j = 0; j < 12; j += 4) at(k.out + j) = col(j) * q;
    project(k.out, k.point, MA);
    EXPECT_EQ(v3_bits(k.out), bits3(at(k.out), at(k.out + 4), at(k.out + 8)));
    for (uint32_t i = 0; i < 16; ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(RF32(MA + 4 * i)), std::bit_cast<uint32_t>(at(MA + 4 * i)))
          << i;
  }
  EXPECT_EQ(fk->memcpy_flush.count(), 0u);
}

// Each column of kR, with the point (1.3, 1/3, 0.1), rounds differently under every other
// grouping of ((x·m0 + y·m1) + z·m2) + m3: x·m0 + (y·m1 + z·m2), the translation added
// earlier, z before y. The projection then multiplies by 1 / w: dividing by w instead moves z'.
// Every path: the whole-column one, in place, and seen through the uncached mirror.
TEST_F(Mtx44Test, TransformAndProjectSumTheTermsInOrder) {
  constexpr uint32_t kMirror = 0x40000000;
  const M44 kR = {0.3f,         3.0f,  0.7f,  3.0f,  1.1f,  3.0f, 1.3f,        1.0f / 3.0f,
                  -1.0f / 3.0f, -1.3f, -0.7f, -1.3f, -0.1f, 1.1f, 2.0f / 3.0f, 0.7f};
  const Bits3 moved = {0x3F1F92C5u, 0x40BBD709u, 0x3FF851EAu};  // w = 0x40929875
  const Bits3 projected = {0x3E0B54E1u, 0x3FA4033Bu, 0x3ED8D21Fu};
  struct Case {
    const char* what;
    uint32_t out, in, m;
  } cases[] = {{"apart", Q, P, MA},
               {"in place", P, P, MA},
               {"output through the mirror", Q | kMirror, P, MA},
               {"matrix through the mirror", Q, P, MA | kMirror}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_m44(MA, kR);
    put_v3(P, {1.3f, 1.0f / 3.0f, 0.1f});
    transform(k.out, k.in, k.m);
    EXPECT_EQ(v3_bits(k.out & ~kMirror), moved);
    put_v3(P, {1.3f, 1.0f / 3.0f, 0.1f});
    project(k.out, k.in, k.m);
    EXPECT_EQ(v3_bits(k.out & ~kMirror), projected);
  }
}

TEST_F(Mtx44Test, ScaleMultipliesEveryElement) {
  put_m44(MA, kM);
  math::mtx44_scale(&c, MA, 1.0);
  EXPECT_EQ(m44_bits(MA), m44_bits(kM));
  math::mtx44_scale(&c, MA, 0.0);
  M44 z;
  for (int k = 0; k < 16; ++k) z[k] = std::signbit(kM[k]) ? -0.0f : 0.0f;
  EXPECT_EQ(m44_bits(MA), m44_bits(z));
  put_m44(MA, kM);
  math::mtx44_scale(&c, MA, -2.0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(RF32(MA + 4 * k), -2.0f * kM[k]);
}

TEST_F(Mtx44Test, PointsBoundsCubeTest) {
  struct Case {
    std::vector<float> pts;  // x, y, z per point
    int32_t count;
    std::array<float, 6> box;
    uint32_t result;
  } cases[] = {
      {{0.5f, 2.0f, 0.0f}, 1, {0.5f, 0.5f, 2.0f, 2.0f, 0.0f, 0.0f}, 0},     // min y above 1
      {{1.0f, -1.0f, 0.0f}, 1, {1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f}, 1},  // faces included
      {{3, 0, 0, -3, 0, 0}, 2, {-3, 3, 0, 0, 0, 0}, 1},                     // box spans the cube
      {{0, 0, -1.5f, 0, 0, -1.25f}, 2, {0, 0, 0, 0, -1.5f, -1.25f}, 0},     // max z below -1
      {{NAN, 0.5f, 0.5f, 0.25f, 0.5f, 0.5f}, 2, {0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f}, 1},
      {{5, 5, 5}, 0, {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f}, 0},  // start values
      {{5, 5, 5}, -3, {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f}, 0},
      // An equal value is no new extreme: -0 after +0 leaves +0 at both ends.
      {{0, 0, 0, -0.0f, -0.0f, -0.0f}, 2, {0, 0, 0, 0, 0, 0}, 1},
  };
  for (const Case& k : cases) {
    for (size_t i = 0; i < k.pts.size(); ++i) put_f32(P + 4 * uint32_t(i), k.pts[i]);
    // Past the box: a minimum and a maximum that any point would replace, apart from the
    // start values so that setting them up one axis too far shows too.
    put_f32(BOX + 24, 1e29f), put_f32(BOX + 28, -1e29f);
    EXPECT_EQ(math::points_bounds_cube_test(&c, k.count, P, BOX), k.result) << k.count;
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(R32(BOX + 4 * i), f32_bits(k.box[i])) << i;
    EXPECT_EQ(words(BOX + 24, 2), (std::vector<uint32_t>{f32_bits(1e29f), f32_bits(-1e29f)}));
  }
  // With a count of 0 the result depends only on the start values.
  put_f32(math::kImgBoundsMinStart, 0.0f), put_f32(math::kImgBoundsMaxStart, 0.0f);
  EXPECT_EQ(math::points_bounds_cube_test(&c, 0, P, BOX), 1u);
}
}  // namespace
