// Shared set-up for the vector and matrix module's tests: the image constants at their
// addresses, the C runtime's double routines recorded as they run, and the fixture.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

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

// The runtime's sine, cosine, tan, arc_cosine, arc_sine, arc_tangent2 and square_root, each
// recorded as its stand-in answers; memcpy_flush as a plain guest copy; rand from a queue of
// values.
struct MathFakes {
  MathFakes();
  Fake sqrt_, sin_, cos_, tan_, acos_, asin_, atan2_;
  Fake memcpy_flush;
  std::deque<uint32_t> rand_values;
  Fake rand_;
};

class MathTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_math_constants();
    fk = std::make_unique<MathFakes>();
  }
  void TearDown() override { fk.reset(); }
  // Fresh fakes with no calls recorded.
  void reset_fakes() {
    fk.reset();
    fk = std::make_unique<MathFakes>();
  }
  std::unique_ptr<MathFakes> fk;
};
