// Decimal text to a 32-bit integer (the library's integer text conversion).
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
// The magnitude of INT32_MIN: the largest a negative result can be.
constexpr uint64_t kInt32Span = uint64_t(INT32_MAX) + 1;
}  // namespace

// Decimal text to a signed 32-bit integer, as strtol(s, 0, 10): leading white space, an optional
// sign, digits; 0 when no digit starts there; out-of-range values saturate at INT32_MAX/INT32_MIN.
// Every caller passes no end pointer and base 10, so neither is looked at.
int32_t hle_string_to_long(uint32_t s, uint32_t, int32_t) {
  GuestBytes g(s);
  uint8_t ch = g.next();
  while (crt_is_space(ch)) ch = g.next();
  bool neg = false;
  if (ch == '+' || ch == '-') neg = ch == '-', ch = g.next();
  uint64_t v = 0;
  while (crt_is_digit(ch)) {
    if (v <= kInt32Span) v = v * 10 + uint64_t(ch - '0');
    ch = g.next();
  }
  if (neg) return v >= kInt32Span ? INT32_MIN : -int32_t(v);
  return v > 0x7FFFFFFFull ? INT32_MAX : int32_t(v);
}
HLE_FN(800E5B88, 4, crt::string_to_long, hle_string_to_long);
