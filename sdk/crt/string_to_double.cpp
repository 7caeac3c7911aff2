// Decimal text to double (the library's floating-point text conversion).
#include <cstdlib>
#include <string>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

// atof: leading white space, an optional sign, decimal digits with an optional point and an
// optional exponent; 0.0 when no number starts there. The decimal text is rounded exactly as the
// host's conversion rounds it.
double hle_string_to_double(uint32_t s) {
  GuestBytes g(s);
  uint8_t ch = g.next();
  while (crt_is_space(ch)) ch = g.next();
  std::string text;
  if (ch == '+' || ch == '-') text.push_back(char(ch)), ch = g.next();
  size_t digits = 0;
  while (crt_is_digit(ch)) text.push_back(char(ch)), ch = g.next(), ++digits;
  if (ch == '.') {
    text.push_back('.');
    ch = g.next();
    while (crt_is_digit(ch)) text.push_back(char(ch)), ch = g.next(), ++digits;
  }
  if (digits == 0) return 0.0;
  if (ch == 'e' || ch == 'E') {
    std::string exp = "e";
    ch = g.next();
    if (ch == '+' || ch == '-') exp.push_back(char(ch)), ch = g.next();
    if (crt_is_digit(ch)) {
      while (crt_is_digit(ch)) exp.push_back(char(ch)), ch = g.next();
      text += exp;
    }
  }
  return std::strtod(text.c_str(), nullptr);
}
HLE_FN(800E5270, 4, crt::string_to_double, hle_string_to_double);
