// Shared set-up for the math module's tests: the image constants at their addresses, the C
// runtime's double routines faked with the host libm, and small record helpers.
#pragma once
#include <array>
#include <cmath>
#include <deque>
#include <memory>

#include "game/math/math_image.h"
#include "game/math/mtx44.h"
#include "game/math/vec3.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

// Values the tests give the image's constants.
namespace img {
inline constexpr float kUnitTolerance = 1e-5f;
inline constexpr float kParallelTolerance = 1e-4f;
inline constexpr float kAngleEnd = 6.2831855f;  // single 2π
inline constexpr float kPi = 3.1415927f;
inline constexpr double kEndTolerance = 1e-4;
inline constexpr float kFovFactor = 0.5f;
inline constexpr float kDepthFactor = -2.0f;
inline constexpr float kAzimuthStep = 0.024543693f;  // 2π / 256
inline constexpr double kAnglesCosThreshold = 1e-6;
}  // namespace img

void put_math_constants();

// The runtime's sine, cosine, tan, arc_cosine, arc_sine, arc_tangent2 and square_root on the
// host libm, plus memcpy_flush as a plain guest copy and rand from a queue of values.
struct MathFakes {
  Fake sqrt_{kCrtSquareRoot, [](Ctx* c) { c->f[1][0] = std::sqrt(c->f[1][0]); }};
  Fake sin_{kCrtSine, [](Ctx* c) { c->f[1][0] = std::sin(c->f[1][0]); }};
  Fake cos_{kCrtCosine, [](Ctx* c) { c->f[1][0] = std::cos(c->f[1][0]); }};
  Fake tan_{kCrtTan, [](Ctx* c) { c->f[1][0] = std::tan(c->f[1][0]); }};
  Fake acos_{kCrtArcCosine, [](Ctx* c) { c->f[1][0] = std::acos(c->f[1][0]); }};
  Fake asin_{kCrtArcSine, [](Ctx* c) { c->f[1][0] = std::asin(c->f[1][0]); }};
  Fake atan2_{kCrtArcTangent2, [](Ctx* c) { c->f[1][0] = std::atan2(c->f[1][0], c->f[2][0]); }};
  Fake memcpy_flush{kFnMemcpyFlush, fake_memcpy_body};
  std::deque<uint32_t> rand_values;
  Fake rand_{kCrtRand, [this](Ctx* c) {
               uint32_t v = rand_values.empty() ? 0 : rand_values.front();
               if (!rand_values.empty()) rand_values.pop_front();
               c->r[3] = v;
             }};
};

class MathTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_math_constants();
    fk = std::make_unique<MathFakes>();
  }
  void TearDown() override { fk.reset(); }
  std::unique_ptr<MathFakes> fk;
};

using Mtx = std::array<float, 16>;
inline void put_vec3(uint32_t a, float x, float y, float z) { put_floats(a, {x, y, z}); }
inline std::array<uint32_t, 3> vec3_bits(uint32_t a) { return {R32(a), R32(a + 4), R32(a + 8)}; }
inline std::array<uint32_t, 3> bits3(float x, float y, float z) {
  return {f32_bits(x), f32_bits(y), f32_bits(z)};
}
void put_mtx(uint32_t a, const Mtx& m);
Mtx get_mtx(uint32_t a);
std::array<uint32_t, 16> mtx_bits(uint32_t a);
std::array<uint32_t, 16> mtx_bits(const Mtx& m);
Mtx identity_mtx();
// Host reference product (row vectors, A first) in double, for "close to" checks.
Mtx mtx_product(const Mtx& a, const Mtx& b);
