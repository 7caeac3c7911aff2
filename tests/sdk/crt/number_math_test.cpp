/*
 * Checks number conversion, random number and floating-point routines by calling them at their
 * guest addresses, plus a few host helpers called directly. Text inputs are first written to guest
 * memory, and the routine receives that address. The random generator keeps its state in a guest
 * word, which its test sets before a sequence and reads back after. Math results are mostly
 * compared for exact equality with the host library.
 */
#include <cmath>
#include <limits>

#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kCvt = 0x800DC218, kAtof = 0x800E5270, kAtol = 0x800E5B88, kRand = 0x800E2458;
constexpr uint32_t kText = 0x80300000;

class NumberTest : public CrtTest {
 protected:
  // The result is left in r3 of the shared context, so it is read before another call can replace
  // it.
  uint32_t rand_call() {
    dispatch(&c, kRand);  // no arguments
    return c.r[3];
  }
};

// 2147483648.5 is beyond the signed range yet still truncates to 0x80000000. NaN gives the
// maximum, not 0.
TEST_F(NumberTest, DoubleToUnsignedTruncatesAndSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    uint32_t want;
  } cases[] = {{0.0, 0},         {1.9, 1},          {-0.5, 0},           {-1.0, 0},
               {-inf, 0},        {2147483648.5, 0x80000000u},          {4294967295.9, 0xFFFFFFFFu},
               {4294967296.0, 0xFFFFFFFFu}, {1e300, 0xFFFFFFFFu}, {inf, 0xFFFFFFFFu},
               {nan, 0xFFFFFFFFu}, {123456.999, 123456}};
  for (const auto& k : cases) EXPECT_EQ(call<uint32_t>(&c, kCvt, k.x), k.want) << k.x;
}

TEST_F(NumberTest, DecimalTextToDouble) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {{"  -12.5e1xyz", -125.0}, {"abc", 0.0}, {".5", 0.5},   {"1e", 1.0},
               {"+3.", 3.0},             {"0.1", 0.1}, {"", 0.0},      {"7E-2", 0.07},
               {"-", 0.0},               {"\t\n42", 42.0}, {"1.5e+2;", 150.0}, {"0x10", 0.0}};
  for (const auto& k : cases) {
    put_str(kText, k.text);
    EXPECT_EQ(call<double>(&c, kAtof, kText), k.want) << k.text;
  }
}

TEST_F(NumberTest, DecimalTextToLong) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {{" -42abc", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"007", 7}, {"12 34", 12},
               {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999", INT32_MAX},
               {"-2147483648", INT32_MIN}, {"-99999999999", INT32_MIN}, {"0x1F", 0}};
  for (const auto& k : cases) {
    put_str(kText, k.text);
    // A result of -42 arrives as the word 0xFFFFFFD6, so it is cast before the signed comparison.
    EXPECT_EQ(int32_t(call<uint32_t>(&c, kAtol, kText)), k.want) << k.text;
  }
}

TEST_F(NumberTest, RandFollowsItsRecurrenceOnTheGuestStateWord) {
  put_u32(kCrtRandState, 1);
  // The classic sequence of this generator from seed 1.
  const uint32_t want[] = {16838, 5758, 10113, 17515, 31051};
  for (uint32_t w : want) EXPECT_EQ(rand_call(), w);
  // The five calls above moved the state on, so the seed is set again. One step gives 1103515245 +
  // 12345 = 1103527590, whose upper half is 16838, the first value expected above.
  put_u32(kCrtRandState, 1);
  rand_call();
  EXPECT_EQ(R32(kCrtRandState), 1103527590u);
  put_u32(kCrtRandState, 0xFFFFFFFF);  // wraps modulo 2^32
  // The new state's upper half is 48697, with bit 15 set, so the mask matters here: the result is
  // 15929.
  EXPECT_EQ(rand_call(), ((0xFFFFFFFFu * 1103515245u + 12345u) >> 16) & 0x7FFF);
  EXPECT_EQ(R32(kCrtRandState), 0xFFFFFFFFu * 1103515245u + 12345u);
}

class MathTest : public CrtTest {};

TEST_F(MathTest, KernelsAreTheHostsDoublePrecisionResults) {
  struct Case {
    uint32_t addr;
    double (*host)(double);
  } kernels[] = {{0x800E952C, [](double x) { return std::atan(x); }},
                 {0x800E9788, [](double x) { return std::cos(x); }},
                 {0x800E9B94, [](double x) { return std::sin(x); }},
                 {0x800E9C60, [](double x) { return std::tan(x); }}};
  const double args[] = {0.0, 0.5, -1.25, 3.14159265358979, 100.0, 1e-8, -1e6};
  for (const auto& k : kernels)
    for (double x : args)
      EXPECT_EQ(call<double>(&c, k.addr, x), k.host(x)) << std::hex << k.addr << " " << x;
  // No negative input here: its NaN result would fail EXPECT_EQ even against NaN, so -1.0 is
  // tested with isnan below.
  for (double x : {0.0, 0.5, 2.0, 1e-8, 1e10})
    EXPECT_EQ(call<double>(&c, 0x800E9CF0, x), std::sqrt(x)) << x;
  for (double x : {-1.0, -0.5, 0.0, 0.3, 1.0}) {
    EXPECT_EQ(call<double>(&c, 0x800E9CD8, x), std::acos(x)) << x;
    EXPECT_EQ(call<double>(&c, 0x800E9CDC, x), std::asin(x)) << x;
  }
  EXPECT_EQ(call<double>(&c, 0x800E9CF0, 2.0), std::sqrt(2.0));
  EXPECT_TRUE(std::isnan(call<double>(&c, 0x800E9CF0, -1.0)));
  EXPECT_EQ(hle_floor_double(-2.5), -3.0);
  EXPECT_EQ(hle_floor_double(2.5), 2.0);
  EXPECT_EQ(hle_log_base10(1000.0), 3.0);
  EXPECT_EQ(hle_log_base10(12345.0), std::log10(12345.0));
}

TEST_F(MathTest, TwoArgumentKernelsTakeF1ThenF2) {
  // Swapped arguments would give -pi/4 here, so this case pins the order.
  EXPECT_DOUBLE_EQ(call<double>(&c, 0x800E9CE0, 1.0, -1.0), 3 * M_PI / 4);  // atan2(y, x)
  EXPECT_DOUBLE_EQ(call<double>(&c, 0x800E9CE0, -1.0, 0.0), -M_PI / 2);
  EXPECT_EQ(call<double>(&c, 0x800E9CE0, 0.3, 0.7), std::atan2(0.3, 0.7));
  EXPECT_EQ(call<double>(&c, 0x800E9CE4, 7.5, 2.0), 1.5);  // fmod: sign of x
  EXPECT_EQ(call<double>(&c, 0x800E9CE4, -7.5, 2.0), -1.5);
  EXPECT_EQ(call<double>(&c, 0x800E9CE4, 7.5, -2.0), 1.5);
  // The double 0.1 is slightly above a tenth, so the remainder is just under 0.1, not 0.
  EXPECT_EQ(call<double>(&c, 0x800E9CE4, 10.0, 0.1), std::fmod(10.0, 0.1));
}
}  // namespace
