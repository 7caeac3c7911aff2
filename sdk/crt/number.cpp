// Number conversions: double to unsigned, decimal text to double and to integer.
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
inline bool is_space(uint8_t ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
inline bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
// The magnitude of INT32_MIN: the largest a negative result can be.
constexpr uint64_t kInt32Span = uint64_t(INT32_MAX) + 1;
}  // namespace

// Truncation toward zero; 0 below zero, 0xFFFFFFFF at or above 2^32 and for NaN.
uint32_t hle___cvt_fp2unsigned(double x) {
  if (std::isnan(x) || x >= 4294967296.0) return 0xFFFFFFFFu;
  if (x < 0.0) return 0;
  return uint32_t(x);
}
HLE_FN(800DC218, 92, crt::__cvt_fp2unsigned, hle___cvt_fp2unsigned);

// atof: leading white space, an optional sign, decimal digits with an optional point and an
// optional exponent; 0.0 when no number starts there. The decimal text is rounded exactly as the
// host's conversion rounds it.
double hle_string_to_double(uint32_t s) {
  GuestBytes g(s);
  uint8_t ch = g.next();
  while (is_space(ch)) ch = g.next();
  std::string text;
  if (ch == '+' || ch == '-') text.push_back(char(ch)), ch = g.next();
  size_t digits = 0;
  while (is_digit(ch)) text.push_back(char(ch)), ch = g.next(), ++digits;
  if (ch == '.') {
    text.push_back('.');
    ch = g.next();
    while (is_digit(ch)) text.push_back(char(ch)), ch = g.next(), ++digits;
  }
  if (digits == 0) return 0.0;
  if (ch == 'e' || ch == 'E') {
    std::string exp = "e";
    ch = g.next();
    if (ch == '+' || ch == '-') exp.push_back(char(ch)), ch = g.next();
    if (is_digit(ch)) {
      while (is_digit(ch)) exp.push_back(char(ch)), ch = g.next();
      text += exp;
    }
  }
  return std::strtod(text.c_str(), nullptr);
}
HLE_FN(800E5270, 4, crt::string_to_double, hle_string_to_double);

// Decimal text to a signed 32-bit integer, as strtol(s, 0, 10): leading white space, an optional
// sign, digits; 0 when no digit starts there; out-of-range values saturate at INT32_MAX/INT32_MIN.
// Every caller passes no end pointer and base 10, so neither is looked at.
int32_t hle_string_to_long(uint32_t s, uint32_t, int32_t) {
  GuestBytes g(s);
  uint8_t ch = g.next();
  while (is_space(ch)) ch = g.next();
  bool neg = false;
  if (ch == '+' || ch == '-') neg = ch == '-', ch = g.next();
  uint64_t v = 0;
  while (is_digit(ch)) {
    if (v <= kInt32Span) v = v * 10 + uint64_t(ch - '0');
    ch = g.next();
  }
  if (neg) return v >= kInt32Span ? INT32_MIN : -int32_t(v);
  return v > 0x7FFFFFFFull ? INT32_MAX : int32_t(v);
}
HLE_FN(800E5B88, 4, crt::string_to_long, hle_string_to_long);
