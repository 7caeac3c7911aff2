// The compiler's double-to-unsigned conversion and the two text-to-number conversions.
#include <cmath>
#include <limits>

#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kText = 0x80300000;

class NumberTest : public CrtTest {};

// The inputs sit on both sides of each limit: 4294967295.9 still truncates to 0xFFFFFFFF, while
// 4294967296.0 is already too large and saturates to the same value. Anything negative gives 0.
TEST_F(NumberTest, DoubleToUnsignedTruncatesAndSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    uint32_t want;
  } cases[] = {{0.0, 0},
               {1.9, 1},
               {-0.5, 0},
               {-1.0, 0},
               {-inf, 0},
               {2147483648.5, 1u << 31},
               {4294967295.9, 0xFFFFFFFFu},
               {4294967296.0, 0xFFFFFFFFu},
               {1e300, 0xFFFFFFFFu},
               {inf, 0xFFFFFFFFu},
               {nan, 0xFFFFFFFFu},
               {123456.999, 123456}};
  for (const auto& k : cases) EXPECT_EQ(crt::__cvt_fp2unsigned(&c, k.x), k.want) << k.x;
}

TEST_F(NumberTest, DecimalTextToDouble) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {{"  -12.5e1xyz", -125.0},
               {"abc", 0.0},
               {".5", 0.5},
               {"1e", 1.0},
               {"+3.", 3.0},
               {"0.1", 0.1},
               {"", 0.0},
               {"7E-2", 0.07},
               {"-", 0.0},
               {"\t\n42", 42.0},
               {"1.5e+2;", 150.0},
               {"0x10", 0.0}};
  for (const auto& k : cases) {
    put_str(kText, k.text);
    // Equality is exact, so "0.1" and "7E-2" must give the very doubles the compiler makes of 0.1
    // and 0.07.
    EXPECT_EQ(crt::string_to_double(&c, kText), k.want) << k.text;
  }
}

// Values past either end saturate: 2147483648 is one too many and becomes INT32_MAX, while
// -2147483648 still fits exactly.
TEST_F(NumberTest, DecimalTextToLong) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {{" -42abc", -42},
               {"+7", 7},
               {"abc", 0},
               {"", 0},
               {"007", 7},
               {"12 34", 12},
               {"2147483647", INT32_MAX},
               {"2147483648", INT32_MAX},
               {"99999999999", INT32_MAX},
               {"-2147483648", INT32_MIN},
               {"-99999999999", INT32_MIN},
               {"0x1F", 0}};
  for (const auto& k : cases) {
    put_str(kText, k.text);
    // With base 10, "0x1F" ends at the 'x' and gives 0.
    EXPECT_EQ(crt::string_to_long(&c, kText, 0u, 10), k.want) << k.text;
  }
}

}  // namespace
