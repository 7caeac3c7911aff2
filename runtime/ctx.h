// The guest CPU context of one guest thread.
#pragma once
#include <cstddef>
#include <cstdint>

// Laid out for the translated code: argument/result registers first, one cache line aligned.
struct alignas(64) Ctx {
  uint32_t r[32];   // general-purpose registers
  double f[32][2];  // floating-point registers: paired-single slots 0 and 1
  uint32_t cr;      // condition register, field 0 in the top nibble
  uint32_t lr;      // link register
  uint32_t ctr;     // count register
  uint32_t xer;     // fixed-point exception register (bit 31 summary overflow)
  uint32_t fpscr;   // floating-point status and control (low 2 bits: rounding mode)
  uint32_t msr;     // machine state (0x8000 = external interrupts enabled)
  uint32_t gqr[8];  // paired-single quantization registers
  uint32_t pc;      // guest entry address of the function now running on this context
  uint32_t srr0, srr1;
  uint32_t sprg[4];
  uint32_t hid0, hid1, hid2, hid4;
  uint32_t wpar, dmau, dmal, l2cr;
  uint32_t dar, dsisr, ear, pvr;
  uint32_t mmcr0, mmcr1, pmc[4];
  uint32_t thrm[3], ictc;
};

static_assert(offsetof(Ctx, r) == 0);
static_assert(offsetof(Ctx, f) == 128);
static_assert(offsetof(Ctx, cr) == 640);
static_assert(offsetof(Ctx, msr) == 660);
static_assert(offsetof(Ctx, gqr) == 664);
static_assert(sizeof(Ctx) % 64 == 0 && sizeof(Ctx) <= 832);

inline constexpr uint32_t kMsrEE = 0x8000;    // external interrupts enabled
inline constexpr uint32_t kBootMsr = 0x2032;  // the boot context's machine state
