#include <cmath>
#include <vector>

#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "tests/game/math/math_support.h"

namespace {
using namespace vecmat;
constexpr uint32_t M = 0x80500000, M2 = 0x80500100, M3 = 0x80500180, V = 0x80500200;
constexpr uint32_t ANG = 0x80500210, DET = 0x80500220, AXIS = 0x80500230;

class RotationTest : public MathTest {
 protected:
  template <class Builder>
  M44 axis_rotation(const Builder& fn, double a) {
    fn(&c, M2, a);
    return get_m44(M2);
  }
  void expect_close(const M44& got, const M44& want, float tol = 2e-6f) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], want[k], tol) << "element " << k;
  }
};

TEST_F(RotationTest, OneAxisBuildersAtZeroAreTheIdentityWithANegativeZero) {
  struct Case {
    void (*build)(Ctx* c, uint32_t out, double angle);
    uint32_t neg_s;
  } cases[] = {{[](Ctx* c, uint32_t m, double a) { math::mtx44_rotation_x(c, m, a); }, 36},
               {[](Ctx* c, uint32_t m, double a) { math::mtx44_rotation_y(c, m, a); }, 8},
               {[](Ctx* c, uint32_t m, double a) { math::mtx44_rotation_z(c, m, a); }, 16}};
  for (const Case& k : cases) {
    put_m44(M, M44{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    put_u32(M + 64, 0x5EA1ED00);  // the word past the matrix
    k.build(&c, M, 0.0);
    auto want = m44_bits(kIdentity44);
    want[k.neg_s / 4] = f32_bits(-0.0f);
    EXPECT_EQ(m44_bits(M), want) << k.neg_s;
    EXPECT_EQ(R32(M + 64), 0x5EA1ED00u) << k.neg_s;
  }
}

TEST_F(RotationTest, OneAxisBuildersPlaceSineAndCosine) {
  const double a = 0.7;
  const float s = float(std::sin(a)), co = float(std::cos(a));
  struct Case {
    void (*build)(Ctx* c, uint32_t out, double angle);
    M44 want;
  } cases[] = {
      {[](Ctx* c, uint32_t m, double a) { math::mtx44_rotation_x(c, m, a); },
       {1, 0, 0, 0, 0, co, s, 0, 0, -s, co, 0, 0, 0, 0, 1}},
      {[](Ctx* c, uint32_t m, double a) { math::mtx44_rotation_y(c, m, a); },
       {co, 0, -s, 0, 0, 1, 0, 0, s, 0, co, 0, 0, 0, 0, 1}},
      {[](Ctx* c, uint32_t m, double a) { math::mtx44_rotation_z(c, m, a); },
       {co, s, 0, 0, -s, co, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  // A runtime routine may clobber r3; the builders still return with r3 = the output.
  fk->sin_.body([](Ctx* c) { c->f[1][0] = std::sin(c->f[1][0]), c->r[3] = 0; });
  for (const Case& k : cases) {
    k.build(&c, M, a);
    EXPECT_EQ(m44_bits(M), m44_bits(k.want));
    EXPECT_EQ(c.r[3], M);
  }
  // Handedness: a quarter turn about X takes +Y to +Z.
  math::mtx44_rotation_x(&c, M, M_PI / 2);
  put_v3(V, {0, 1, 0});
  math::mtx44_transform_point(&c, V, V, M);
  EXPECT_NEAR(RF32(V + 4), 0.0f, 1e-7);
  EXPECT_EQ(RF32(V + 8), 1.0f);
}

TEST_F(RotationTest, ThreeAngleBuildersComposeInTheirOrder) {
  const float ax = 0.3f, ay = -1.1f, az = 2.0f;
  M44 rx = axis_rotation(math::mtx44_rotation_x, ax),
      ry = axis_rotation(math::mtx44_rotation_y, ay),
      rz = axis_rotation(math::mtx44_rotation_z, az);
  M44 t = kIdentity44;
  t[12] = 4, t[13] = -5, t[14] = 6;
  struct Case {
    const char* name;
    void (*build)(Ctx* c, uint32_t out, uint32_t translation, uint32_t angles);
    M44 want;
  } cases[] = {
      {"xyz",
       [](Ctx* c, uint32_t m, uint32_t t, uint32_t a) { math::mtx44_rotation_xyz(c, m, t, a); },
       mul44_exact(mul44_exact(mul44_exact(ry, rx), rz), t)},
      {"xyz ordered",
       [](Ctx* c, uint32_t m, uint32_t t, uint32_t a) {
         math::mtx44_rotation_xyz_ordered(c, m, t, a);
       },
       mul44_exact(mul44_exact(mul44_exact(rz, rx), ry), t)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_v3(V, {4, -5, 6});
    put_v3(ANG, {ax, ay, az});
    k.build(&c, M, V, ANG);
    M44 got = get_m44(M);
    expect_close(got, k.want);
    EXPECT_EQ(got[12], 4.0f);
    EXPECT_EQ(got[15], 1.0f);
    EXPECT_EQ(R32(M + 12), 0u);
    // The angles may live in the output, and the translation may be the output's own row 3.
    put_m44(M, got);
    put_v3(M, {ax, ay, az});
    k.build(&c, M, M + 48, M);
    EXPECT_EQ(m44_bits(M), m44_bits(got));
  }
  // One element by its stated grouping: m[0][0] = cy·cz − (sx·sy)·sz.
  float sx = float(std::sin(ax)), sy = float(std::sin(ay)), cy = float(std::cos(ay));
  float sz = float(std::sin(az)), cz = float(std::cos(az));
  put_v3(ANG, {ax, ay, az});
  math::mtx44_rotation_xyz(&c, M, V, ANG);
  EXPECT_EQ(R32(M), f32_bits(cy * cz - (sx * sy) * sz));
}

TEST_F(RotationTest, ViewFromAnglesMovesThenTurnsAndIgnoresZ) {
  const float ax = 0.4f, ay = 0.9f;
  M44 rx = axis_rotation(math::mtx44_rotation_x, ax),
      ry = axis_rotation(math::mtx44_rotation_y, ay);
  M44 t = kIdentity44;
  t[12] = -2, t[13] = 3.5f, t[14] = 1;
  size_t sines = fk->sin_.count();
  put_v3(V, {-2, 3.5f, 1});
  put_v3(ANG, {ax, ay, 1.0f});
  math::mtx44_view_from_angles(&c, M, V, ANG);
  expect_close(get_m44(M), mul44_exact(mul44_exact(t, ry), rx), 4e-6f);
  auto first = m44_bits(M);
  put_v3(ANG, {ax, ay, -2.5f});
  math::mtx44_view_from_angles(&c, M, V, ANG);
  EXPECT_EQ(m44_bits(M), first);
  EXPECT_EQ(fk->sin_.count() - sines, 4u);  // two angles per call
}

TEST_F(RotationTest, PerspectiveElements) {
  const double fov = 1.3, aspect = 1.5, n = 0.5, f = 100.0;  // the sine's angle single(0.65)
  math::mtx44_perspective(&c, M, fov, aspect, n, f);
  float h = float(fov) * img::kFovFactor;
  float cot = float(std::cos(h)) / float(std::sin(h));
  float inv = 1.0f / (float(f) - float(n));
  M44 want{};
  want[0] = cot / float(aspect);
  want[5] = cot;
  want[10] = inv * (float(f) + float(n));
  want[11] = 1.0f;
  want[14] = inv * ((float(f) * img::kDepthFactor) * float(n));
  EXPECT_EQ(m44_bits(M), m44_bits(want));
  EXPECT_EQ(fk->sin_.call(0).farg(0), double(h));
  EXPECT_EQ(c.r[3], M);
  // No guard: equal near and far give infinities.
  math::mtx44_perspective(&c, M, fov, aspect, 2.0, 2.0);
  EXPECT_TRUE(std::isinf(RF32(M + 40)));
}

TEST_F(RotationTest, AxisRotationNormalisesACopyOfTheAxis) {
  // Zero axis: a uniform scale by cos.
  put_v3(V, {0, 0, 0});
  math::mtx44_rotation_axis(&c, M, V, 0.5);
  float co = float(std::cos(0.5));
  EXPECT_EQ(m44_bits(M), m44_bits(M44{co, 0, 0, 0, 0, co, 0, 0, 0, 0, co, 0, 0, 0, 0, 1}));
  EXPECT_EQ(fk->sqrt_.count(), 0u);
  EXPECT_EQ(c.r[3], M);

  // Length 2: normalised (one square root), the caller's axis unchanged, result = R_x.
  put_v3(V, {2, 0, 0});
  math::mtx44_rotation_axis(&c, M, V, 0.5);
  EXPECT_EQ(fk->sqrt_.count(), 1u);
  EXPECT_EQ(v3_bits(V), bits3(2, 0, 0));
  expect_close(get_m44(M), axis_rotation(math::mtx44_rotation_x, 0.5));

  // Within the tolerance of unit length the axis is used as it is: no square root.
  float nearly = 1.0f + 2e-6f;
  put_v3(V, {0, nearly, 0});
  math::mtx44_rotation_axis(&c, M, V, 0.5);
  EXPECT_EQ(fk->sqrt_.count(), 1u);
  float s = float(std::sin(0.5)), t = 1.0f - co;
  EXPECT_EQ(R32(M + 20), f32_bits(co + (nearly * nearly) * t));
  expect_close(get_m44(M), axis_rotation(math::mtx44_rotation_y, 0.5), 1e-5f);
  EXPECT_EQ(R32(M + 24), f32_bits(0.0f * s + (0.0f * nearly) * t));

  put_v3(V, {0, 0, 1});
  math::mtx44_rotation_axis(&c, M, V, -1.2);
  expect_close(get_m44(M), axis_rotation(math::mtx44_rotation_z, -1.2));

  // The axis may be read from the output itself.
  put_m44(M, M44{0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  math::mtx44_rotation_axis(&c, M, M, -1.2);
  expect_close(get_m44(M), axis_rotation(math::mtx44_rotation_z, -1.2));
}

// Every element with three factors or a sum of products, in its stated grouping. The sine and
// cosine fakes answer chosen values by angle (1: x, 2: y, 3: z, 4: the perspective's half
// angle, 5: the axis rotation's), for which the other grouping of each element checked here
// rounds differently: (sx·sy)·sz against sx·(sy·sz), t·(y·x) against (t·y)·x, the view's
// translation terms regrouped or reordered, (f·K)·n against f·(K·n), cot / aspect against
// cos / (sin · aspect).
TEST_F(RotationTest, BuildersRoundEachElementInItsGrouping) {
  struct SinCos {
    double angle;
    float s, c;
  };
  static constexpr SinCos kTable[] = {
      {1, 0.7f, 1.0f / 3.0f},
      {2, 0.9f, 1.7f},
      {3, 0.1f, -0.1f},
      {4, 0.6f, 0.8f},
      {5, 0.6f, -0.1f},
      // Angles 6-11: products that round differently when formed in double.
      {6, 1.1f, 0.45f},
      {7, 1.3f, 1.3f},
      {8, 0.6f, 0.7f},
      {9, 0.45f, 0.9f},
      {10, 1.7f, 0.55f},
      {11, 0.51f, 0.62f}};
  auto answer = [](bool sine) {
    return [sine](Ctx* c) {
      for (const SinCos& e : kTable)
        if (c->f[1][0] == e.angle) c->f[1][0] = sine ? e.s : e.c;
    };
  };
  fk->sin_.body(answer(true));
  fk->cos_.body(answer(false));
  put_f32(math::kImgDepthFactor, 2.0f / 3.0f);
  struct Elem {
    uint32_t offset, want;
  };
  struct Case {
    const char* name;
    void (*build)(Ctx* c);
    std::vector<Elem> elems;
    V3 angles = {1, 2, 3};
    V3 t = {1.0f / 3.0f, 1.0f / 3.0f, 1.7f};
  } cases[] = {
      {"xyz",
       [](Ctx* c) { math::mtx44_rotation_xyz(c, M, V, ANG); },
       {{0, 0xBE6E978Eu}, {4, 0x3DDB22D1u}, {32, 0x3CED916Cu}, {36, 0x3E560418u}}},
      {"xyz ordered",
       [](Ctx* c) { math::mtx44_rotation_xyz_ordered(c, M, V, ANG); },
       {{0, 0xBDDB22D1u}, {8, 0x3E560419u}, {16, 0xBE6E978Eu}, {24, 0xBCED9170u}}},
      {"view from angles",
       [](Ctx* c) { math::mtx44_view_from_angles(c, M, V, ANG); },
       {{48, 0x40062FCAu}, {52, 0xBFD9D781u}, {56, 0x3F8C5F94u}}},
      // Each product of these elements rounded to single before the sum.
      {"xyz, in single",
       [](Ctx* c) { math::mtx44_rotation_xyz(c, M, V, ANG); },
       {{4, 0x3FE3F7CEu}, {32, 0x3FE24DD2u}},
       {6, 7, 8}},
      {"xyz ordered, in single",
       [](Ctx* c) { math::mtx44_rotation_xyz_ordered(c, M, V, ANG); },
       {{0, 0x3FE24DD2u}, {8, 0xBD54FDF0u}, {16, 0x3E624DCCu}},
       {6, 7, 8}},
      {"view from angles, in single",
       [](Ctx* c) { math::mtx44_view_from_angles(c, M, V, ANG); },
       {{48, 0x4024E81Cu}, {52, 0x3FADDB24u}, {56, 0x3E5580FCu}},
       {9, 10, 3},
       {2.0f / 3.0f, 1.3f, 1.3f}},
      {"axis",
       [](Ctx* c) { math::mtx44_rotation_axis(c, M, AXIS, 5.0); },
       {{0, 0x3CB60B68u},
        {4, 0x3F24FA51u},
        {8, 0xBE1F49F5u},
        {16, 0xBE1F49F5u},
        {20, 0x3EC71C74u},
        {24, 0x3F305B07u},
        {32, 0x3F24FA51u},
        {36, 0x3E93E940u},
        {40, 0x3EC71C74u}}},
      {"axis, in single",
       [](Ctx* c) { math::mtx44_rotation_axis(c, M, AXIS, 11.0); },
       {{4, 0x3ED950C8u},
        {8, 0xBE82D82Eu},
        {16, 0xBE82D82Eu},
        {24, 0x3EAD82D8u},
        {32, 0x3ED950C8u},
        {36, 0xBA91A280u}}},
      // single(f x K) x n: with f x K unrounded, 0x3EEF2C29.
      {"perspective",
       [](Ctx* c) { math::mtx44_perspective(c, M, 8.0, 16.0f / 9.0f, 0.7f, 700.0); },
       {{0, 0x3F3FFFFFu}, {20, 0x3FAAAAAAu}, {40, 0x3F80419Au}, {56, 0x3EEF2C2Bu}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_v3(V, k.t);                                         // translation
    put_v3(AXIS, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f});  // a unit axis: used as it is
    put_v3(ANG, k.angles);
    k.build(&c);
    for (const Elem& e : k.elems) EXPECT_EQ(R32(M + e.offset), e.want) << "offset " << e.offset;
  }
}

class InvertTest : public RotationTest {
 protected:
  void invert(uint32_t dst, uint32_t det, uint32_t src) { math::mtx44_invert(&c, dst, det, src); }
};

TEST_F(InvertTest, IdentityInvertsExactly) {
  put_m44(M, kIdentity44);
  put_f32(DET, 5);
  invert(M2, DET, M);
  EXPECT_EQ(m44_bits(M2), m44_bits(kIdentity44));
  EXPECT_EQ(RF32(DET), 1.0f);
}

TEST_F(InvertTest, RigidMotionInvertsToTheTransposeWithTheBackTurnedTranslation) {
  put_v3(V, {3, -2, 7});
  put_v3(ANG, {0.3f, -0.8f, 1.7f});
  math::mtx44_rotation_xyz(&c, M, V, ANG);
  M44 m = get_m44(M);
  invert(M2, 0, M);
  M44 inv = get_m44(M2);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(inv[4 * r + k], m[4 * k + r], 1e-6) << r << k;
  for (int k = 0; k < 3; ++k) {
    double want = -(m[12] * m[4 * k] + m[13] * m[4 * k + 1] + m[14] * m[4 * k + 2]);
    EXPECT_NEAR(inv[12 + k], want, 1e-5);
  }
  expect_close(mul44_exact(m, inv), kIdentity44, 1e-5f);
  // In place: the same bits.
  invert(M, 0, M);
  EXPECT_EQ(m44_bits(M), m44_bits(inv));
}

TEST_F(InvertTest, DeterminantStores) {
  M44 m{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1};
  put_m44(M, m);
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

// The whole inverse, bit for bit, of full matrices chosen so that every other grouping rounds
// differently: the first one's determinant when its terms are summed from row 0 down or in two
// pairs; each of the sixteen cofactors, in one of the other two, when its inner difference is
// taken second ((a − b) + c as a − (b − c), c + (a − b) as (c + a) − b).
TEST_F(InvertTest, TheCofactorsAndTheDeterminantSumInTheirOrder) {
  struct Case {
    M44 m;
    uint32_t det;
    Bits16 inverse;
  } cases[] = {
      {{5, 1.3f, -1.7f, 1.1f, 0.45f, 1.1f, 5, 0.7f, -0.3f, 0.9f, 2.0f / 3.0f, 5, 0.7f, 0.45f, -0.3f,
        -0.3f},
       0x42384537u,  // the other sums give ...36 and ...39
       {0x3E977F0Fu, 0x3D8F31B2u, 0xBDF97797u, 0xBF48370Bu, 0xBEC11119u, 0x3BCD543Du, 0x3E7FDE6Fu,
        0x4032FA15u, 0x3D391272u, 0x3E483E28u, 0xBD8700C6u, 0xBEF4123Fu, 0x3DA30771u, 0xBCBC772Eu,
        0x3E204284u, 0xBEF935ADu}},
      {{1.3f, -0.3f, -0.3f, 2.25f, 1.1f, 0.9f, 2.0f / 3.0f, 0.7f, 1.3f, 3, 1.1f, 1.3f, 0.9f, -1.7f,
        0.45f, 2.25f},
       0xC0AA014Eu,  // all cofactors but C[1][2] and C[3][0]
       {0x3EC28395u, 0x3FE1A8A3u, 0xBF4421DDu, 0xBEF8B128u, 0x3DF12077u, 0xBEC7B5CCu, 0x3EB309BBu,
        0xBE4B300Au, 0xBF693333u, 0x3E5939E9u, 0x3E79FE39u, 0x3F3431CDu, 0x3DF41511u, 0xBF856ACCu,
        0x3F059700u, 0x3EB231DBu}},
      {{2.0f / 3.0f, 0.7f, 0.7f, 1.1f, 2.0f / 3.0f, 1.0f / 3.0f, 1.3f, 1.3f, 0.7f, 3, 0.9f, 3,
        2.0f / 3.0f, 2.0f / 3.0f, 0.7f, 0.9f},
       0x3E295EA0u,  // all cofactors but C[1][1]
       {0x406C08A8u, 0xBFC6E32Fu, 0xBF36A2D1u, 0x3DEB4255u, 0xC096851Au, 0xBE08341Eu, 0x3EF7A45Cu,
        0x408A8659u, 0xC0CF0364u, 0x3FC9FBB0u, 0x3EA5183Cu, 0x4091AEE1u, 0x40B9162Cu, 0x3CB59A51u,
        0xBDA51833u, 0xC0B71660u}},
      {{0.7f, -0.3f, -1.7f, 0.45f, 0.9f, 3, 0.1f, 2.25f, 5, 0.3f, 0.7f, 5, 1.1f, 0.1f, 1.0f / 3.0f,
        5},
       0x42CD9B1Cu,  // C[0][2] with M[1][1] x R03 unrounded gives ...1A
       {0x3D59D7C0u, 0xBC396E2Bu, 0x3E7F6006u, 0xBE7F0FB4u, 0xBC88DC87u, 0x3EAD805Eu, 0xBD059822u,
        0xBDF26D12u, 0xBF0E7BA9u, 0xBD8402B3u, 0x3DBD5D65u, 0xBC5AFA74u, 0x3CD2D9ABu, 0x37233498u,
        0xBD774E8Fu, 0x3E842006u}},
      // Each other grouping of the determinant, and C[1][0], C[1][2], C[2][0] and C[3][3] with
      // one product unrounded, give other bits.
      {{0.9f, -1.7f, 2.25f, 0.1f, 0.45f, 0.1f, 0.6f, 5, 5, 5, 5, -0.7f, 1.0f / 3.0f, 0.3f, 1.3f,
        1.7f},
       0x427B519Au,
       {0x3EA8CE8Cu, 0x3F0EFE26u, 0x3E4885D5u, 0xBFCA71E6u, 0xBEBCBD9Cu, 0xBE2E59D2u, 0x3D3AC252u,
        0x3F0A8E80u, 0x3D10425Fu, 0xBEB8BAE1u, 0xBD314D03u, 0x3F8548C4u, 0xBCD94E97u, 0x3E492512u,
        0xBC5A96D0u, 0x3BD72237u}},
      // C[0][2] with M[3][1] x R01 unrounded gives other bits throughout.
      {{3, 0.7f, 0.1f, 5, -0.7f, 0.1f, 5, 1.7f, 5, 5, 0.7f, 2.25f, 0.7f, 0.3f, 0.45f, 0.3f},
       0x4252A4FEu,
       {0xBC655FD3u, 0xBE39CFF7u, 0xBE02866Fu, 0x400DECE8u, 0xBD98CA2Au, 0x3DF8E5A9u, 0x3EA2A87Cu,
        0xBFE9FAA3u, 0xBD9A64DBu, 0x3E114DABu, 0xBD10ABE3u, 0x3F379F52u, 0x3E61A408u, 0x3DB6512Du,
        0x3D05FA05u, 0xBF8B63C0u}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.m[0]);
    put_m44(M, k.m);
    invert(M2, DET, M);
    EXPECT_EQ(R32(DET), k.det);
    EXPECT_EQ(m44_bits(M2), k.inverse);
  }
}

TEST_F(InvertTest, SingularSourceGivesInfinitiesAndStoresZero) {
  M44 m{1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  put_m44(M, m);
  put_f32(DET, 9);
  invert(M2, DET, M);
  EXPECT_EQ(RF32(DET), 0.0f);
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(std::isfinite(RF32(M2 + 4 * k))) << k;
}
}  // namespace
