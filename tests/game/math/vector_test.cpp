#include "game/math/vector.h"

#include <bit>
#include <cmath>
#include <limits>

#include "game/math/vector_ops.h"
#include "tests/game/math/math_support.h"

namespace {
using namespace vecmat;
constexpr uint32_t A = 0x80500000, B = 0x80500100, C = 0x80500200, OUT = 0x80500300;

class Vec3Test : public MathTest {};

// Output separate, equal to a, equal to b: the same bits every time.
TEST_F(Vec3Test, ComponentWiseRoutinesAllowTheOutputToBeAnInput) {
  struct Case {
    const char* name;
    void (*run)(Ctx* c, uint32_t out);
    bool scale;
  } cases[] = {
      {"add", [](Ctx* c, uint32_t out) { math::vec3_add(c, out, A, B); }, false},
      {"sub", [](Ctx* c, uint32_t out) { math::vec3_sub(c, out, A, B); }, false},
      {"scale", [](Ctx* c, uint32_t out) { math::vec3_scale(c, out, A, 0.3f); }, true},
  };
  for (const Case& k : cases) {
    Bits3 first{};
    for (uint32_t out : {OUT, A, B}) {
      put_v3(A, {1.5f, -2.25f, 1e-3f});
      put_v3(B, {0.1f, 7.0f, -3.0f});
      k.run(&c, out);
      if (out == OUT) {
        first = v3_bits(OUT);
      } else if (!(k.scale && out == B)) {
        EXPECT_EQ(v3_bits(out), first) << k.name;
      }
    }
  }
  put_v3(A, {1.5f, -2.25f, 1e-3f});
  put_v3(B, {0.1f, 7.0f, -3.0f});
  math::vec3_add(&c, OUT, A, B);
  EXPECT_EQ(v3_bits(OUT), bits3(1.5f + 0.1f, -2.25f + 7.0f, 1e-3f - 3.0f));
  math::vec3_sub(&c, OUT, A, B);
  EXPECT_EQ(v3_bits(OUT), bits3(1.5f - 0.1f, -2.25f - 7.0f, 1e-3f + 3.0f));
}

TEST_F(Vec3Test, ScaleRoundsTheProductWithADoubleFactorOnce) {
  // (1 + 2^-23) × (1 + 2^-24 - 2^-47) lies 2^-70 below a single midpoint: rounded once it goes
  // down; rounded to double first it lands on the midpoint and goes up (to even).
  float x = 1.0f + std::ldexp(1.0f, -23);
  double s = 1.0 + std::ldexp(1.0, -24) - std::ldexp(1.0, -47);
  put_v3(A, {x, 1.0f, 0.0f});
  math::vec3_scale(&c, OUT, A, s);
  EXPECT_EQ(R32(OUT), f32_bits(x));
  EXPECT_EQ(R32(OUT + 4), f32_bits(float(s)));
  EXPECT_NE(f32_bits(float(double(x) * s)), R32(OUT));  // the double-rounded answer differs
}

// An output one word above the vector: each product is stored before the next component is
// read, so the first product is scaled again, and again.
TEST_F(Vec3Test, ScaleIntoAnOverlappingOutputReadsItsStoresBack) {
  put_v3(A, {1.5f, -2.25f, 4.0f});
  math::vec3_scale(&c, A + 4, A, 0.3f);
  const float p0 = 1.5f * 0.3f, p1 = p0 * 0.3f, p2 = p1 * 0.3f;
  EXPECT_EQ(R32(A), f32_bits(1.5f));
  EXPECT_EQ(v3_bits(A + 4), bits3(p0, p1, p2));
}

TEST_F(Vec3Test, ZeroStoresTheImageZero) {
  put_v3(A, {1, 2, 3});
  put_f32(math::kImgZero, -0.0f);  // the image word is stored as it is
  math::vec3_zero(&c, A);
  EXPECT_EQ(v3_bits(A), bits3(-0.0f, -0.0f, -0.0f));
}

TEST_F(Vec3Test, ReductionsRoundEachTermAndAddInOrder) {
  // x·x = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11; + z·z (2^-24) ties back to it. Summing in
  // double would give 1 + 2^-11 + 2^-23.
  float x = 1.0f + std::ldexp(1.0f, -12), z = std::ldexp(1.0f, -12);
  float want = 1.0f + std::ldexp(1.0f, -11);
  put_v3(A, {x, 0.0f, z});
  EXPECT_EQ(f32_bits(math::vec3_length_sq(&c, A)), f32_bits(want));
  put_v3(B, {x, 0.0f, z});
  EXPECT_EQ(f32_bits(math::vec3_dot(&c, A, B)), f32_bits(want));
  // Order (x + y) + z: 1e8 - 1e8 + 1 = 1, where x + (y + z) would give 0.
  put_v3(A, {1e4f, 1e4f, 1.0f});
  put_v3(B, {1e4f, -1e4f, 1.0f});
  math::vec3_dot(&c, A, B);
  EXPECT_EQ(c.f[1][0], 1.0);
  // Distance: differences b - a rounded, then squared.
  put_v3(A, {1, 2, 3});
  put_v3(B, {4, 6, 3});
  math::vec3_distance_sq(&c, A, B);
  EXPECT_EQ(c.f[1][0], 25.0);
  math::vec3_distance(&c, A, B);
  EXPECT_EQ(c.f[1][0], 5.0);
  EXPECT_EQ(fk->sqrt_.call(0).farg(0), 25.0);
  // z·z rounded before it is added: 0.09 + single(5.29) is 5.38 (0x40AC28F6); adding the
  // double square gives one ulp less.
  put_v3(A, {0.3f, 0.0f, 2.3f});
  EXPECT_EQ(f32_bits(math::vec3_length_sq(&c, A)), 0x40AC28F6u);
}

// The z term is added last. Each y·y and z·z is half an ulp of x·x: added one at a time they
// tie back to even, added to each other first they make a whole ulp. The first rows take
// x + (y + z), the second (x + z) + y; the length and distance rows are chosen so that the
// square root keeps the difference.
TEST_F(Vec3Test, SumsOfSquaresAddTheZTermLast) {
  const float h = std::ldexp(1.0f, -12);
  const float x = std::bit_cast<float>(0x3F800DDCu);  // 1.00042295
  struct Case {
    const char* name;
    float (*run)(Ctx* c);
    V3 v;
    uint32_t want;  // x + (y + z) or (x + z) + y gives one more
  } cases[] = {
      {"length_sq", [](Ctx* c) { return math::vec3_length_sq(c, A); }, {1, h, h}, 0x3F800000u},
      {"length_sq", [](Ctx* c) { return math::vec3_length_sq(c, A); }, {h, 1, h}, 0x3F800000u},
      {"distance_sq",
       [](Ctx* c) { return math::vec3_distance_sq(c, B, A); },
       {1, h, h},
       0x3F800000u},
      {"distance_sq",
       [](Ctx* c) { return math::vec3_distance_sq(c, B, A); },
       {h, 1, h},
       0x3F800000u},
      {"length", [](Ctx* c) { return math::vec3_length(c, A); }, {x, h, h}, 0x3F800DDCu},
      {"length", [](Ctx* c) { return math::vec3_length(c, A); }, {h, x, h}, 0x3F800DDCu},
      {"distance", [](Ctx* c) { return math::vec3_distance(c, B, A); }, {x, h, h}, 0x3F800DDCu},
      {"distance", [](Ctx* c) { return math::vec3_distance(c, B, A); }, {h, x, h}, 0x3F800DDCu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.name << " " << k.v.x);
    put_v3(A, k.v);
    put_v3(B, {0, 0, 0});
    EXPECT_EQ(f32_bits(k.run(&c)), k.want);
  }
}

TEST_F(Vec3Test, LengthAndDistanceOfNothingAreZero) {
  put_v3(A, {0, 0, 0});
  put_v3(B, {-2.5f, 1, 8});
  put_v3(C, {-2.5f, 1, 8});
  struct Case {
    const char* name;
    void (*run)(Ctx* c);
  } cases[] = {{"length", [](Ctx* c) { math::vec3_length(c, A); }},
               {"distance", [](Ctx* c) { math::vec3_distance(c, B, C); }}};
  for (const Case& k : cases) {
    c.f[1][0] = 99;
    k.run(&c);
    EXPECT_EQ(f32_bits(float(c.f[1][0])), 0u) << k.name;
  }
  put_v3(A, {3, 4, 12});
  math::vec3_length(&c, A);
  EXPECT_EQ(c.f[1][0], 13.0);
}

TEST_F(Vec3Test, CrossWithAliasedOutputMatchesSeparateOutput) {
  const float a[3] = {1.25f, -3.0f, 0.7f}, b[3] = {2.0f, 0.3f, -5.5f};
  put_v3(A, {a[0], a[1], a[2]});
  put_v3(B, {b[0], b[1], b[2]});
  math::vec3_cross(&c, OUT, A, B);
  auto want =
      bits3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
  EXPECT_EQ(v3_bits(OUT), want);
  for (uint32_t out : {A, B}) {
    put_v3(A, {a[0], a[1], a[2]});
    put_v3(B, {b[0], b[1], b[2]});
    math::vec3_cross(&c, out, A, B);
    EXPECT_EQ(v3_bits(out), want);
  }
  // a × a, in place too.
  put_v3(A, {0.1f, 0.2f, 0.3f});
  math::vec3_cross(&c, A, A, A);
  EXPECT_EQ(v3_bits(A), bits3(0, 0, 0));
  // Handedness: x × y = z.
  put_v3(A, {1, 0, 0});
  put_v3(B, {0, 1, 0});
  math::vec3_cross(&c, OUT, A, B);
  EXPECT_EQ(v3_bits(OUT), bits3(0, 0, 1));
}

TEST_F(Vec3Test, TriangleNormalFollowsTheWinding) {
  auto normal = [&](uint32_t p, uint32_t q, uint32_t r, uint32_t out) {
    math::vec3_triangle_normal(&c, p, q, r, out);
    return v3_bits(out);
  };
  put_v3(A, {0, 0, 0});
  put_v3(B, {2, 0, 0});
  put_v3(C, {2, 3, 0});
  EXPECT_EQ(normal(A, B, C, OUT), bits3(0, 0, 6));  // (B-A) × (C-B) = (2,0,0) × (0,3,0)
  EXPECT_EQ(normal(A, C, B, OUT), bits3(0, 0, -6));
  EXPECT_EQ(normal(A, B, C, B), bits3(0, 0, 6));  // output may be any of the points
  put_v3(B, {2, 0, 0});
  put_v3(C, {4, 0, 0});  // B - A == C - B
  EXPECT_EQ(normal(A, B, C, OUT), bits3(0, 0, 0));
  // Rounded edges and products: u = B - A, w = C - B, each product rounded before its
  // difference. Exactly, u × (C - A) = u × w; only the rounding of C - A tells it apart.
  struct Case {
    V3 a, b, c;
    Bits3 want;
  } cases[] = {
      {{2, 2, 0.5f}, {0, 0, 0}, {0, 0, 0.1f}, {0xBE4CCCCD, 0x3E4CCCCD, 0}},
      {{0.1f, 0.7f, 0.1f}, {0, 0, 0}, {0.3f, 2.3f, 1.0f / 3}, {0xBB5A7400, 0x3B5A7410, 0xBCA3D708}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a.x << " " << k.c.x);
    put_v3(A, k.a);
    put_v3(B, k.b);
    put_v3(C, k.c);
    EXPECT_EQ(normal(A, B, C, OUT), k.want);
  }
}

TEST_F(Vec3Test, NormalizeRules) {
  struct Case {
    float in[3];
    bool unit_test;  // vec3_normalize (true) or vec3_normalize_length
    size_t sqrt_calls;
    float want[3];
    float len;
  } cases[] = {
      // Within the tolerance of unit length: left exactly as it is, no square root.
      {{0.6f, 0.8f, 0.000001f}, true, 0, {0.6f, 0.8f, 0.000001f}, 0},
      {{0, 0, 0}, true, 0, {0, 0, 0}, 0},
      {{0, 0, 0}, false, 0, {0, 0, 0}, 0},
      {{NAN, 1, 2}, true, 0, {0, 0, 0}, 0},
      {{1, NAN, 2}, false, 0, {0, 0, 0}, 0},
      {{0, 0, -2}, true, 1, {0, 0, -1}, 0},
      {{0, 0, -2}, false, 1, {0, 0, -1}, 2},
  };
  for (const Case& k : cases) {
    reset_fakes();
    put_v3(A, {k.in[0], k.in[1], k.in[2]});
    c.f[1][0] = 77;
    if (k.unit_test)
      math::vec3_normalize(&c, A);
    else
      math::vec3_normalize_length(&c, A);
    EXPECT_EQ(v3_bits(A), bits3(k.want[0], k.want[1], k.want[2])) << k.in[0];
    EXPECT_EQ(fk->sqrt_.count(), k.sqrt_calls);
    if (!k.unit_test) {
      EXPECT_EQ(c.f[1][0], double(k.len));
    }
  }
}

TEST_F(Vec3Test, NormalizeLengthDividesEvenAUnitVector) {
  float v[3] = {0.6f, 0.8f, 0.000001f};
  float s = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
  float len = float(std::sqrt(double(s)));
  float inv = 1.0f / len;
  put_v3(A, {v[0], v[1], v[2]});
  math::vec3_normalize_length(&c, A);
  EXPECT_EQ(v3_bits(A), bits3(v[0] * inv, v[1] * inv, v[2] * inv));
  EXPECT_EQ(c.f[1][0], double(len));
  EXPECT_EQ(fk->sqrt_.count(), 1u);
}

TEST_F(Vec3Test, NormalizeMultipliesByTheReciprocalLength) {
  // For (3, 14, 0) the product with single(1 / len) differs from the quotient by len.
  float len = float(std::sqrt(205.0));
  float inv = 1.0f / len;
  ASSERT_NE(f32_bits(3.0f * inv), f32_bits(3.0f / len));
  put_v3(A, {3, 14, 0});
  math::vec3_normalize(&c, A);
  EXPECT_EQ(v3_bits(A), bits3(3.0f * inv, 14.0f * inv, 0.0f));
}

// Vectors seen through the uncached mirror take the checked path, and without the fake the C
// runtime's own square root runs in place: the bits are the same either way.
TEST_F(Vec3Test, CrossAndNormalizeGiveTheSameBitsOnEveryPath) {
  constexpr uint32_t kMirror = 0x40000000;  // 0x8xxxxxxx seen at 0xCxxxxxxx
  put_v3(A, {1.25f, -3.0f, 0.7f});
  put_v3(B, {2.0f, 0.3f, -5.5f});
  math::vec3_cross(&c, OUT, A, B);
  auto want = v3_bits(OUT);
  put_v3(OUT, {0, 0, 0});
  math::vec3_cross(&c, OUT | kMirror, A | kMirror, B);
  EXPECT_EQ(v3_bits(OUT), want);

  float len = float(std::sqrt(205.0));
  float inv = 1.0f / len;
  auto unit = bits3(3.0f * inv, 14.0f * inv, 0.0f);
  for (bool faked : {true, false}) {
    if (!faked) fk.reset();
    for (uint32_t at : {A, A | kMirror}) {
      put_v3(A, {3, 14, 0});
      c.lr = 0, c.f[1][0] = 77;
      math::vec3_normalize(&c, at);
      EXPECT_EQ(v3_bits(A), unit) << faked << std::hex << at;
      EXPECT_EQ(c.f[1][0], std::sqrt(205.0)) << "f1 keeps the square root's result";
      EXPECT_EQ(c.lr, math::vec3_normalize.addr) << "lr names normalize as the root's caller";
    }
  }
}

TEST_F(Vec3Test, FloatAbs) {
  struct Case {
    double in;
    uint32_t want;
  } cases[] = {
      {-0.0, 0x00000000},
      {-2.5, f32_bits(2.5f)},
      {3.0, f32_bits(3.0f)},
      {-0.1, f32_bits(float(0.1))},  // the single rounding of a double argument
      {-std::numeric_limits<double>::infinity(), 0x7F800000},
  };
  // The argument as the caller leaves it in f1, a double.
  for (const Case& k : cases) {
    c.f[1][0] = k.in;
    math::float_abs.tail(&c);
    EXPECT_EQ(f32_bits(float(c.f[1][0])), k.want) << k.in;
  }
  EXPECT_EQ(f32_bits(math::float_abs(&c, std::bit_cast<float>(0xFFC12345u))), 0x7FC12345u);
  c.f[1][0] = double(std::bit_cast<float>(0xFFC12345u));
  math::float_abs.tail(&c);
  EXPECT_EQ(f32_bits(float(c.f[1][0])), 0x7FC12345u);  // NaN keeps its payload, sign cleared
}

// A vec3 copy moves one word at a time, x first, each loaded just before it is stored, as the
// guest's pairs of loads and stores: a copy one word up repeats x, one word down shifts the words
// down; the word after the copy is left alone. The words are bit patterns (a NaN among them).
TEST_F(Vec3Test, CopyMovesOneWordAtATimeInOrder) {
  const uint32_t words[4] = {0x3FC00000u, 0xFFC12345u, 0xBF800000u, 0x12345678u};
  struct Case {
    const char* what;
    uint32_t dst, src;
    uint32_t want[5];  // the words at A .. A + 16 afterwards
  } cases[] = {
      {"apart", A + 20, A, {words[0], words[1], words[2], words[3], 0xAAAAAAAAu}},
      {"one word up", A + 4, A, {words[0], words[0], words[0], words[0], 0xAAAAAAAAu}},
      {"one word down", A, A + 4, {words[1], words[2], words[3], words[3], 0xAAAAAAAAu}},
      {"onto itself", A, A, {words[0], words[1], words[2], words[3], 0xAAAAAAAAu}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t i = 0; i < 4; ++i) W32(A + 4 * i, words[i]);
    for (uint32_t i = 4; i < 9; ++i) W32(A + 4 * i, 0xAAAAAAAAu);
    math::vec3_copy(k.dst, k.src);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(R32(A + 4 * i), k.want[i]) << "word " << i;
    if (k.dst == A + 20) {
      for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(R32(A + 20 + 4 * i), words[i]) << "copied " << i;
    }
    EXPECT_EQ(R32(A + 32), 0xAAAAAAAAu);
  }
}
}  // namespace
