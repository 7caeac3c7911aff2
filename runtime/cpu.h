// Instruction helpers of the translated code: condition fields, float conversion and compare,
// paired-single quantized transfers, special registers.
//
// Floating-point rules (the whole tree builds with -ffp-contract=off, never fast-math):
// single-precision steps are computed in float (each one rounded), double steps in double,
// fused multiply-adds only through std::fma where the guest fused; float-to-integer goes
// through fctiw, never a bare cast, so NaN and out-of-range values behave like the guest's.
#pragma once
#include <cmath>
#include <cstdint>

#include "runtime/ctx.h"
#include "runtime/memory.h"

// Condition-register field nibbles.
inline constexpr uint32_t kCrLT = 8, kCrGT = 4, kCrEQ = 2, kCrSO = 1, kCrUN = 1;

inline uint32_t cr_field(const Ctx* c, int field) { return (c->cr >> (28 - 4 * field)) & 0xF; }
inline void set_cr_field(Ctx* c, int field, uint32_t nibble) {
  int sh = 28 - 4 * field;
  c->cr = (c->cr & ~(0xFu << sh)) | ((nibble & 0xF) << sh);
}
// Bit `n` in the guest's numbering (0 = most significant).
inline bool cr_bit(const Ctx* c, int n) { return (c->cr >> (31 - n)) & 1; }
inline void set_cr_bit(Ctx* c, int n, bool v) {
  c->cr = (c->cr & ~(1u << (31 - n))) | (uint32_t(v) << (31 - n));
}

// cr0 from a result compared with 0 (signed), with XER's summary overflow.
inline void cr0(Ctx* c, uint32_t result) {
  int32_t s = int32_t(result);
  uint32_t n = s < 0 ? kCrLT : s > 0 ? kCrGT : kCrEQ;
  set_cr_field(c, 0, n | ((c->xer >> 31) & 1));
}
// Integer compares into a field (cmpw / cmplw).
inline void cmpw(Ctx* c, int field, int32_t a, int32_t b) {
  set_cr_field(c, field, (a < b ? kCrLT : a > b ? kCrGT : kCrEQ) | ((c->xer >> 31) & 1));
}
inline void cmplw(Ctx* c, int field, uint32_t a, uint32_t b) {
  set_cr_field(c, field, (a < b ? kCrLT : a > b ? kCrGT : kCrEQ) | ((c->xer >> 31) & 1));
}

// Floating compare into a field: LT, GT, EQ, or the unordered bit when either is NaN.
// The floating-point status word's condition code (FPCC, mask 0xF000) gets the same nibble.
void fcmp(Ctx* c, int field, double a, double b);

inline constexpr uint32_t kFpscrFpcc = 0x0000F000u;
inline constexpr uint32_t kFpscrRN = 0x3u;  // 0 nearest, 1 toward zero, 2 +inf, 3 -inf

// Float to signed 32-bit as the guest's conversion: NaN gives 0x80000000; with `truncate`
// toward zero, otherwise in fpscr's rounding mode (nearest: ties to even); results saturate
// at 0x7FFFFFFF and 0x80000000.
int32_t fctiw(const Ctx* c, double x, bool truncate);
// Float to signed 32-bit toward zero (the guest's fctiwz), with fctiw's NaN and saturation.
inline int32_t fctiwz(const Ctx* c, double x) { return fctiw(c, x, true); }

// Rounds to single precision (the guest's frsp).
inline double frsp(double x) { return double(float(x)); }
// Reciprocal and reciprocal square-root estimates, taken as the exactly rounded results.
double fres(double x);
double frsqrte(double x);

// ---- Single-precision values and results -------------------------------------------------------
// A single in FPR `n` as the guest's single loads and single-precision operations leave it:
// the value in both paired-single slots.
inline void set_fpr_single(Ctx* c, int n, float v) { c->f[n][0] = c->f[n][1] = double(v); }
// A single-precision function result (in f1).
inline void ret_f1(Ctx* c, float v) { set_fpr_single(c, 1, v); }

// An unsigned word converted to double (exact) and rounded to single, as the guest's
// unsigned-to-float sequence followed by frsp does.
inline float u32_to_float(uint32_t v) { return float(double(v)); }

// A double-precision function result (in f1, both slots as a stand-in's result leaves them).
inline void ret_f64(Ctx* c, double v) { c->f[1][0] = c->f[1][1] = v; }

// One single-precision operation on operands that may be doubles (a caller's f1..f4): the
// exact result rounded once to single, as the guest's fmuls/fadds/fsubs/fdivs do. Computing
// in double and then rounding to float would round twice; the rare ties that this makes wrong
// are settled with the exact error of the double operation. Float-only operands need none of
// this: their products, sums and quotients in float are already rounded once.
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
// x holds a single exactly (what the guest's single loads and single operations leave).
inline bool holds_single(double x) { return double(float(x)) == x; }
}  // namespace single_detail

// With both operands singles, the double product is exact and the double quotient rounds to
// single as the exact one would (53 >= 2 * 24 + 2), so no error term is needed.
inline float sgl_mul(double a, double b) {
  double p = a * b;
  if (single_detail::holds_single(a) && single_detail::holds_single(b)) return float(p);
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
  if (single_detail::holds_single(a) && single_detail::holds_single(b)) return float(q);
  double r = std::fma(-q, b, a);
  return single_detail::settle(q, r == 0 ? 0.0 : ((r > 0) == (b > 0) ? 1.0 : -1.0));
}

// Paired-single transfers. Fast forms: quantization register 0 holds the plain float type,
// two consecutive singles at `addr` to or from slots 0 and 1 of f[reg].
inline void psq_load(Ctx* c, int reg, uint32_t addr) {
  c->f[reg][0] = RF32(addr);
  c->f[reg][1] = RF32(addr + 4);
}
inline void psq_store(const Ctx* c, int reg, uint32_t addr) {
  WF32(addr, float(c->f[reg][0]));
  WF32(addr + 4, float(c->f[reg][1]));
}
// General forms under GQR[gqr]: float, u8, u16, s8 or s16 elements (types 0, 4, 5, 6, 7), a
// signed 6-bit power-of-two scale (divides on load, multiplies on store; integer stores are
// truncated toward zero and clamped to the type's range). With `single` only slot 0 moves and a
// load sets slot 1 to 1.0.
void psq_load_slow(Ctx* c, int reg, uint32_t addr, bool single, int gqr);
void psq_store_slow(const Ctx* c, int reg, uint32_t addr, bool single, int gqr);

// Special registers by number (mfspr/mtspr); an unknown number reads 0 and ignores writes.
uint32_t mfspr(const Ctx* c, int spr);
void mtspr(Ctx* c, int spr, uint32_t value);
// The time base (bus clock / 4).
uint64_t mftb();
// Zeroes the 32-byte block that holds `addr`.
void dcbz(uint32_t addr);
