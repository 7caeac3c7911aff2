// The double-precision math routines.
#include <cmath>

#include "tests/sdk/crt/crt_test.h"

namespace {
class MathTest : public CrtTest {};

TEST_F(MathTest, KernelsAreTheHostsDoublePrecisionResults) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to these plain function pointers, and inside them the double
    // argument selects the right std overload.
    double (*run)(Ctx*, double);
    double (*host)(double);
  } kernels[] = {
      {"atan", [](Ctx* c, double x) { return crt::math_double_kernel(c, x); },
       [](double x) { return std::atan(x); }},
      {"cos", [](Ctx* c, double x) { return crt::cosine(c, x); },
       [](double x) { return std::cos(x); }},
      {"sin", [](Ctx* c, double x) { return crt::sine(c, x); },
       [](double x) { return std::sin(x); }},
      {"tan", [](Ctx* c, double x) { return crt::tan(c, x); },
       [](double x) { return std::tan(x); }},
  };
  const double args[] = {0.0, 0.5, -1.25, 3.14159265358979, 100.0, 1e-8, -1e6};
  // Equality is exact, so even a last-bit difference from the host fails.
  for (const auto& k : kernels)
    for (double x : args) EXPECT_EQ(k.run(&c, x), k.host(x)) << k.name << " " << x;
  // Square root, arc cosine and arc sine get their own lists because the shared arguments leave
  // their domains, and a NaN result never compares equal.
  for (double x : {0.0, 0.5, 2.0, 1e-8, 1e10})
    EXPECT_EQ(crt::square_root(&c, x), std::sqrt(x)) << x;
  for (double x : {-1.0, -0.5, 0.0, 0.3, 1.0}) {
    EXPECT_EQ(crt::arc_cosine(&c, x), std::acos(x)) << x;
    EXPECT_EQ(crt::arc_sine(&c, x), std::asin(x)) << x;
  }
  c.f[1][0] = 2.0;  // through the registered entry too, not only in place
  EXPECT_EQ(crt::square_root.tail(&c), std::sqrt(2.0));
  EXPECT_TRUE(std::isnan(crt::square_root(&c, -1.0)));
  // Floor goes towards minus infinity; truncation would give -2.
  EXPECT_EQ(hle_floor_double(-2.5), -3.0);
  EXPECT_EQ(hle_floor_double(2.5), 2.0);
  EXPECT_EQ(hle_log_base10(1000.0), 3.0);
  EXPECT_EQ(hle_log_base10(12345.0), std::log10(12345.0));
}

TEST_F(MathTest, TwoArgumentKernelsTakeF1ThenF2) {
  // Swapped arguments would give -pi/4 here.
  EXPECT_DOUBLE_EQ(crt::arc_tangent2(&c, 1.0, -1.0), 3 * M_PI / 4);  // atan2(y, x)
  EXPECT_DOUBLE_EQ(crt::arc_tangent2(&c, -1.0, 0.0), -M_PI / 2);
  EXPECT_EQ(crt::arc_tangent2(&c, 0.3, 0.7), std::atan2(0.3, 0.7));
  EXPECT_EQ(crt::fmod(&c, 7.5, 2.0), 1.5);  // fmod: sign of x
  // -7.5 is -3 * 2 - 1.5; a floored modulo would give 0.5.
  EXPECT_EQ(crt::fmod(&c, -7.5, 2.0), -1.5);
  EXPECT_EQ(crt::fmod(&c, 7.5, -2.0), 1.5);
  // The double 0.1 lies slightly above a tenth, so the remainder is just under 0.1, not 0.
  EXPECT_EQ(crt::fmod(&c, 10.0, 0.1), std::fmod(10.0, 0.1));
}
}  // namespace
