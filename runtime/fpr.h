// Floating-point register helpers of the translated code for single-precision values.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// A single in FPR `n` as the guest's single loads and single-precision operations leave it:
// the value in both paired-single slots.
inline void set_fpr_single(Ctx* c, int n, float v) { c->f[n][0] = c->f[n][1] = double(v); }
// A single-precision function result (in f1).
inline void ret_f1(Ctx* c, float v) { set_fpr_single(c, 1, v); }

// An unsigned word converted to double (exact) and rounded to single, as the guest's
// unsigned-to-float sequence followed by frsp does.
inline float u32_to_float(uint32_t v) { return float(double(v)); }
