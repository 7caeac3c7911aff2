// The compiler's run-time support module: the double-to-unsigned conversion that compiled code
// calls for a cast.
#include <cmath>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"

// Truncation toward zero; 0 below zero, 0xFFFFFFFF at or above 2^32 and for NaN.
uint32_t hle___cvt_fp2unsigned(double x) {
  if (std::isnan(x) || x >= 4294967296.0) return 0xFFFFFFFFu;
  if (x < 0.0) return 0;
  return uint32_t(x);
}
HLE_FN(800DC218, 92, crt::__cvt_fp2unsigned, hle___cvt_fp2unsigned);
