// Shared fixture of the C runtime tests: a clean runtime plus the C runtime's own host state,
// and a caller-side argument layout in the console's variadic convention.
#pragma once
#include <cstdint>
#include <vector>

#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

class CrtTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    crt_strtok_reset();
    crt_global_objects_reset();
  }
};

// One variadic argument as a caller passes it.
struct VArg {
  enum Kind { Word, Dword, Double } kind;
  uint64_t i = 0;
  double d = 0;
};
inline VArg W(uint32_t v) { return {VArg::Word, v, 0}; }
inline VArg DW(uint64_t v) { return {VArg::Dword, v, 0}; }
inline VArg D(double v) { return {VArg::Double, 0, v}; }

// Lays the arguments out as a caller does: integers into the registers after `fixed_gprs`
// (r3..r10), 64-bit ones into an odd-even aligned pair, doubles into f1..f8, the rest into the
// caller's parameter area from r1 + 8 (8-byte aligned for 64-bit values); CR bit 6 set when
// `cr6`.
inline void lay_out_varargs(Ctx& c, int fixed_gprs, const std::vector<VArg>& args,
                            bool cr6 = true) {
  int gpr = fixed_gprs, fpr = 0;
  uint32_t stack = c.r[1] + 8;
  for (const VArg& a : args) {
    switch (a.kind) {
      case VArg::Word:
        if (gpr < 8)
          c.r[3 + gpr++] = uint32_t(a.i);
        else
          put_u32(stack, uint32_t(a.i)), stack += 4;
        break;
      case VArg::Dword:
        gpr += gpr & 1;
        if (gpr < 7) {
          c.r[3 + gpr] = uint32_t(a.i >> 32);
          c.r[4 + gpr] = uint32_t(a.i);
          gpr += 2;
        } else {
          gpr = 8;
          stack = (stack + 7) & ~7u;
          put_u32(stack, uint32_t(a.i >> 32));
          put_u32(stack + 4, uint32_t(a.i));
          stack += 8;
        }
        break;
      case VArg::Double:
        if (fpr < 8) {
          c.f[1 + fpr][0] = a.d;
          ++fpr;
        } else {
          stack = (stack + 7) & ~7u;
          put_f64(stack, a.d);
          stack += 8;
        }
        break;
    }
  }
  set_cr_bit(&c, 6, cr6);
}
