// One single-precision operation on operands that may be doubles (a caller's f1..f4): the
// exact result rounded once to single, as the guest's fmuls/fadds/fsubs/fdivs do. Computing
// in double and then rounding to float would round twice; the rare ties that this makes wrong
// are settled with the exact error of the double operation. Float-only operands need none of
// this: their products, sums and quotients in float are already rounded once.
#pragma once
#include <cmath>

namespace single_detail {
// `approx` is the double result, `err_sign` the sign of (exact - approx).
inline float settle(double approx, double err_sign) {
  float f = float(approx);
  if (err_sign == 0 || !std::isfinite(approx) || double(f) == approx) return f;
  float g = std::nextafter(f, double(f) < approx ? HUGE_VALF : -HUGE_VALF);
  if ((double(f) + double(g)) * 0.5 != approx) return f;  // not a tie: f is right
  float hi = f > g ? f : g, lo = f > g ? g : f;
  return err_sign > 0 ? hi : lo;
}
}  // namespace single_detail

inline float sgl_mul(double a, double b) {
  double p = a * b;
  return single_detail::settle(p, std::fma(a, b, -p));
}
inline float sgl_add(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return single_detail::settle(s, (a - (s - bb)) + (b - bb));
}
inline float sgl_sub(double a, double b) { return sgl_add(a, -b); }
inline float sgl_div(double a, double b) {
  double q = a / b;
  double r = std::fma(-q, b, a);
  return single_detail::settle(q, r == 0 ? 0.0 : ((r > 0) == (b > 0) ? 1.0 : -1.0));
}
