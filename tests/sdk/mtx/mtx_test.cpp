#include "sdk/mtx/mtx.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "runtime/mmio.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using vecmat::get_m34;
using vecmat::get_m44;
using vecmat::M34;
using vecmat::M44;
using vecmat::put_m34;

constexpr uint32_t kA = 0x80300000, kB = 0x80300040, kOut = 0x80300080, kV = 0x803000C0;

void expect_near(const float* got, const float* want, int n, float tol = 1e-6f) {
  for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i;
}

constexpr M34 kGeneral = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr M34 kOther = {2, 0, 1, 1, 0, 1, 0, 2, 1, 0, 2, 3};

class MtxTest : public GuestTest {};

TEST_F(MtxTest, IdentityOverwritesEveryElement) {
  put_m34(kA, kGeneral);
  mtx::PSMTXIdentity(&c, kA);
  EXPECT_EQ(get_m34(kA), (M34{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

TEST_F(MtxTest, ConcatIntoSeparateOrAliasedDestination) {
  // kGeneral · kOther, worked by hand (bottom rows taken as 0 0 0 1).
  const M34 ab = {5, 2, 7, 18, 17, 6, 19, 46, 29, 10, 31, 74};
  struct Case {
    const char* name;
    uint32_t dst;
  } cases[] = {{"separate", kOut}, {"into a", kA}, {"into b", kB}};
  for (const Case& k : cases) {
    put_m34(kA, kGeneral);
    put_m34(kB, kOther);
    mtx::PSMTXConcat(&c, kA, kB, k.dst);
    EXPECT_EQ(get_m34(k.dst), ab) << k.name;
  }
}

// Each element is (x0·y0 + x1·y1) + x2·y2, plus x3 in the last column, rounded to single at each
// step; fractional operands round differently under any other order or in double. The words
// were worked out step by step in single precision.
TEST_F(MtxTest, ConcatRoundsEachElementInItsOrder) {
  // The first matrix from plain memory, then word by word from the hardware window (whose
  // registers read back what was written): its twelve words are read, and nothing after them.
  constexpr uint32_t kHardware = 0xCC002000;
  for (uint32_t a : {kA, kHardware}) {
    SCOPED_TRACE(a);
    put_m34(a, {1.3f, 0.6f, 0.3f, 0.7f, 0.3f, -1.7f, -1.7f, -1.7f, -0.2f, 2.3f, 1.0f / 3, 0.3f});
    put_m34(kB, {-1.7f, 0.1f, 2.3f, 2.3f, 0.6f, 0.1f, 1.1f, -1.7f, 0.7f, 1.1f, 1.0f / 3, 0.6f});
    mtx::PSMTXConcat(&c, a, kB, kOut);
    EXPECT_EQ(vecmat::words(kOut, 12),
              (std::vector<uint32_t>{0xBFD1EB85, 0x3F051EB8, 0x406FFFFF, 0x40366665, 0xC02E147C,
                                     0xC000A3D8, 0xBFDF92C7, 0x3F5C28F4, 0x3FFA06D4, 0x3F13A06E,
                                     0x400B9753, 0xC077AE15}));
  }
  EXPECT_EQ(mmio_counts(kHardware + 44).reads, 1u);
  EXPECT_EQ(mmio_counts(kHardware + 48).reads, 0u);
}

TEST_F(MtxTest, ConcatOrderAppliesBFirst) {
  mtx::PSMTXTrans(&c, kA, 1.0f, 2.0f, 3.0f);
  mtx::PSMTXScale(&c, kB, 2.0f, 3.0f, 4.0f);
  mtx::PSMTXConcat(&c, kA, kB, kOut);  // T·S: scale, then translate
  EXPECT_EQ(get_m34(kOut), (M34{2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3}));
  mtx::PSMTXConcat(&c, kB, kA, kOut);  // S·T: the translation is scaled too
  EXPECT_EQ(get_m34(kOut), (M34{2, 0, 0, 2, 0, 3, 0, 6, 0, 0, 4, 12}));
}

TEST_F(MtxTest, TransposeClearsTranslationAndMayAlias) {
  for (uint32_t dst : {kOut, kA}) {
    put_m34(kA, kGeneral);
    mtx::matrix_transpose(&c, kA, dst);
    EXPECT_EQ(get_m34(dst), (M34{1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0})) << std::hex << dst;
  }
}

TEST_F(MtxTest, InverseOfScaledTranslationIsExact) {
  const M34 m = {2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3};
  const M34 inv = {0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 0.125f, -0.375f};
  for (uint32_t dst : {kOut, kA}) {
    put_m34(kA, m);
    EXPECT_EQ(mtx::PSMTXInverse(&c, kA, dst), 1u);
    EXPECT_EQ(get_m34(dst), inv) << std::hex << dst;
  }
}

// The determinant is the six products (each left to right) summed left to right, + + + - - -;
// each cofactor is (p - q) times 1/det, negated before the product where its sign is odd; the
// translation is -((r0·t0 + r1·t1) + r2·t2). Every step rounds to single. Each matrix tells
// apart a different set of other orders; the words were worked out step by step in single
// precision.
TEST_F(MtxTest, InverseRoundsEachStepInItsOrder) {
  const float third = 1.0f / 3;
  struct Case {
    M34 m;
    std::vector<uint32_t> want;
  } cases[] = {
      // Nearly singular: the determinant's last bits decide every element.
      {{2.3f, 0.7f, 2.3f, 0.01f, 0.3f, -1.7f, third, third, 1.1f, 0.3f, 1.1f, 3.7f},
       {0xC438B043, 0xC1F00052, 0x44C23846, 0xC5B31C27, 0x415C004D, 0x00000000, 0xC1E60050,
        0x42D479E4, 0x4437C043, 0x41F00052, 0xC4C12045, 0x45B21973}},
      {{-7.1f, 1.1f, third, -7.1f, 10.3f, 0.7f, 0.3f, -7.1f, 1.1f, 0.3f, -7.1f, -1.7f},
       {0xBD3061A7, 0x3D89DD05, 0x3A57A7A2, 0x3E31C519, 0x3F200AB1, 0x3EDA0D21, 0x3D41ED39,
        0x40F15F77, 0x3CA1BDB9, 0x3CE8D9F6, 0xBE0E0BDD, 0x3DD971B4}},
      {{0.6f, 10.3f, 0.6f, -0.2f, 0.01f, 3.7f, -0.2f, -1.7f, 1.3f, -0.2f, 2.3f, 0.01f},
       {0xC13C322D, 0x42044265, 0x40BE321B, 0x42573180, 0x3EC93766, 0xBF554DB8, 0xBE332CCF,
        0xBFAB05F5, 0x40D5D63C, 0xC1961716, 0xC03C26CD, 0xC1F439ED}},
      {{third, 0.6f, 3.7f, 1.3f, -0.9f, 0.01f, 0.6f, -1.7f, -0.2f, 0.6f, 0.3f, 0.6f},
       {0x3E350298, 0xBF814AFE, 0xBE23C564, 0xBFECEDE7, 0xBD981BFE, 0xBED4F3FD, 0x3FDFBA3C,
        0xBFD461F6, 0x3E886432, 0x3E223FFE, 0xBE89BE53, 0x3DACFFC0}},
  };
  for (const Case& k : cases) {
    put_m34(kA, k.m);
    EXPECT_EQ(mtx::PSMTXInverse(&c, kA, kOut), 1u);
    EXPECT_EQ(vecmat::words(kOut, 12), k.want) << "m[0][0] " << k.m[0];
  }
}

TEST_F(MtxTest, InverseTimesMatrixIsIdentity) {
  mtx::PSMTXRotRad(&c, kA, uint32_t('y'), 0.7f);
  mtx::PSMTXTrans(&c, kB, 3.0f, -2.0f, 5.0f);
  mtx::PSMTXConcat(&c, kB, kA, kA);
  EXPECT_EQ(mtx::PSMTXInverse(&c, kA, kOut), 1u);
  mtx::PSMTXConcat(&c, kOut, kA, kB);
  const M34 id = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  expect_near(get_m34(kB).data(), id.data(), 12, 1e-5f);
}

TEST_F(MtxTest, SingularInverseReturnsZeroAndLeavesDestination) {
  const M34 singular[] = {
      {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0},  // two dependent rows
      {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},  // zero 3x3
  };
  for (const M34& m : singular) {
    put_m34(kA, m);
    put_m34(kOut, kOther);
    EXPECT_EQ(mtx::PSMTXInverse(&c, kA, kOut), 0u);
    EXPECT_EQ(get_m34(kOut), kOther);
  }
}

TEST_F(MtxTest, RotRadTakesEitherCaseAndTurnsPositively) {
  // A quarter turn: +Y toward +Z about X, +Z toward +X about Y, +X toward +Y about Z.
  const float h = float(M_PI / 2);
  struct Case {
    char axis;
    M34 want;
  } cases[] = {
      {'x', {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}}, {'X', {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}},
      {'y', {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0}}, {'Y', {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0}},
      {'z', {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}}, {'Z', {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& k : cases) {
    put_m34(kA, kGeneral);
    mtx::PSMTXRotRad(&c, kA, uint32_t(uint8_t(k.axis)), h);
    SCOPED_TRACE(k.axis);
    expect_near(get_m34(kA).data(), k.want.data(), 12);
  }
  put_m34(kA, kGeneral);
  mtx::PSMTXRotRad(&c, kA, uint32_t('w'), h);
  EXPECT_EQ(get_m34(kA), kGeneral);
}

TEST_F(MtxTest, TransAndScale) {
  put_m34(kA, kGeneral);
  mtx::PSMTXTrans(&c, kA, 1.5f, -2.0f, 3.25f);
  EXPECT_EQ(get_m34(kA), (M34{1, 0, 0, 1.5f, 0, 1, 0, -2.0f, 0, 0, 1, 3.25f}));
  put_m34(kA, kGeneral);
  mtx::PSMTXScale(&c, kA, 2.0f, -1.0f, 0.5f);
  EXPECT_EQ(get_m34(kA), (M34{2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0.5f, 0}));
}

TEST_F(MtxTest, LookAtBuildsViewMatrix) {
  struct Case {
    float eye[3], up[3], target[3];
    M34 want;
  } cases[] = {
      // Straight down -z from +10: the identity with the eye pushed back.
      {{0, 0, 10}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -10}},
      // From +x: view z is world x, view x is world -z.
      {{10, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, -10}},
      // Up not perpendicular to the view direction, target off the origin.
      {{1, 2, 7}, {0, 2, 1}, {1, 2, 3}, {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -7}},
  };
  for (const Case& k : cases) {
    vecmat::put_v3(kV, {k.eye[0], k.eye[1], k.eye[2]});
    vecmat::put_v3(kV + 12, {k.up[0], k.up[1], k.up[2]});
    vecmat::put_v3(kV + 24, {k.target[0], k.target[1], k.target[2]});
    mtx::C_MTXLookAt(&c, kOut, kV, kV + 12, kV + 24);
    expect_near(get_m34(kOut).data(), k.want.data(), 12);
  }
  // Fractional inputs, to the bit: the products, cross products and dot products (each
  // (x + y) + z) round to single at each step, as the words worked out that way. The vectors in
  // plain memory, then word by word in the hardware window (whose registers read back what was
  // written): each vector's three words are read, and nothing after them.
  constexpr uint32_t kHardware = 0xCC002000;
  for (uint32_t v : {kV, kHardware}) {
    SCOPED_TRACE(v);
    vecmat::put_v3(v, {0.1f, 0.7f, -0.9f});
    vecmat::put_v3(v + 16, {0.3f, 0.3f, 3.7f});
    vecmat::put_v3(v + 32, {-1.7f, 2.3f, 1.0f / 3});
    mtx::C_MTXLookAt(&c, kOut, v, v + 16, v + 32);
    EXPECT_EQ(vecmat::words(kOut, 12),
              (std::vector<uint32_t>{0x3F1D9C36, 0x3F47A3BF, 0xBDE7BACA, 0xBF35940E, 0x3ED84195,
                                     0xBE5249A6, 0x3F62028E, 0x3F656582, 0x3F2A4DBD, 0xBF17618B,
                                     0xBEE9610C, 0xBD80AC80}));
  }
  for (uint32_t end : {kHardware + 12, kHardware + 28, kHardware + 44})
    EXPECT_EQ(mmio_counts(end).reads, 0u) << std::hex << end;
}

// The view and screen matrices of the last inputs are kept: a repeated call must store the
// same words as a fresh one, a changed input must not get the kept matrix, and an output that
// overwrites an input must not change what the next call with those addresses reads.
TEST_F(MtxTest, RepeatedLookAtAndOrthoStoreTheSameWords) {
  const auto words = [](uint32_t a, int n) {
    std::vector<uint32_t> w;
    for (int k = 0; k < n; ++k) w.push_back(R32(a + 4 * k));
    return w;
  };
  const uint32_t kEye = kV, kUp = kV + 12, kTarget = kV + 24;
  const auto look = [&](vecmat::V3 eye, uint32_t out) {
    vecmat::put_v3(kEye, eye);
    vecmat::put_v3(kUp, {0.1f, 1, 0.2f});
    vecmat::put_v3(kTarget, {0.3f, -0.7f, 0.5f});
    mem_fill(out, 0xEE, 48);
    mtx::C_MTXLookAt(&c, out, kEye, kUp, kTarget);
    return words(out, 12);
  };
  const std::vector<uint32_t> a = look({1, 2, 7}, kOut), b = look({-3, 2, 5}, kOut);
  EXPECT_NE(a, b);
  EXPECT_EQ(look({1, 2, 7}, kOut), a);
  EXPECT_EQ(look({-3, 2, 5}, kA), b);
  // -0 and 0 are different inputs: the kept matrix of one is not the other's.
  const std::vector<uint32_t> z = look({0.0f, 2, 7}, kOut);
  EXPECT_EQ(look({-0.0f, 2, 7}, kB), look({-0.0f, 2, 7}, kOut));
  EXPECT_EQ(look({0.0f, 2, 7}, kA), z);
  // The matrix written over the eye: the next call reads the new words as its eye.
  look({1, 2, 7}, kOut);
  mtx::C_MTXLookAt(&c, kEye, kEye, kUp, kTarget);
  EXPECT_EQ(words(kEye, 12), a);
  std::vector<uint32_t> over = words(kEye, 3);
  mtx::C_MTXLookAt(&c, kOut, kEye, kUp, kTarget);
  vecmat::put_v3(kA, {std::bit_cast<float>(over[0]), std::bit_cast<float>(over[1]),
                      std::bit_cast<float>(over[2])});
  mtx::C_MTXLookAt(&c, kB, kA, kUp, kTarget);
  EXPECT_EQ(words(kOut, 12), words(kB, 12));
  EXPECT_NE(words(kOut, 12), a);

  const auto ortho = [&](float bottom, uint32_t out) {
    mem_fill(out, 0xEE, 64);
    mtx::C_MTXOrtho(&c, out, 0.0f, bottom, 0.0f, 640.0f, 0.0f, 1.0f);
    return words(out, 16);
  };
  const std::vector<uint32_t> p = ortho(480.0f, kOut), q = ortho(448.0f, kOut);
  EXPECT_NE(p, q);
  EXPECT_EQ(ortho(480.0f, kA), p);
  EXPECT_EQ(ortho(448.0f, kB), q);
  EXPECT_EQ(R32(kA + 4 * 5), std::bit_cast<uint32_t>(2.0f * (1.0f / (0.0f - 480.0f))));
}

TEST_F(MtxTest, PerspectiveByHand) {
  mem_fill(kOut, 0xFF, 64);
  mtx::C_MTXPerspective(&c, kOut, 90.0f, 2.0f, 1.0f, 3.0f);
  // cot(45 deg) = 1; depth: -n/(f-n), -fn/(f-n).
  const M44 want = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, -1.5f, 0, 0, -1, 0};
  expect_near(get_m44(kOut).data(), want.data(), 16);
  // The depth terms to the bit: -n · (1/(f-n)) and -(f·n) · (1/(f-n)), the product f·n rounded
  // to single before the second product.
  mtx::C_MTXPerspective(&c, kOut, 90.0f, 2.0f, 0.1f, 10.3f);
  EXPECT_EQ(R32(kOut + 4 * 10), 0xBC20A0A1u);
  EXPECT_EQ(R32(kOut + 4 * 11), 0xBDCECED0u);
}

TEST_F(MtxTest, OrthoByHand) {
  mem_fill(kOut, 0xFF, 64);
  // The game's screen box: top 0, bottom 480, left 0, right 640, near 0, far 1.
  mtx::C_MTXOrtho(&c, kOut, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
  const M44 want = {2.0f / 640, 0, 0, -1, 0, -2.0f / 480, 0, 1, 0, 0, -1, -1, 0, 0, 0, 1};
  expect_near(get_m44(kOut).data(), want.data(), 16);
}
}  // namespace
