/*
 * Carries out the guest instructions that need more than an inline helper: floating compares and
 * conversions, quantized paired-single transfers and special-register moves. State lives in the
 * caller's Ctx, except that the time base and decrementer are read from the runtime clock. The
 * paired-single routines decode a quantization register once and hand each element to load_elem or
 * store_elem, while mfspr and mtspr handle the clock-backed numbers first and find the rest
 * through spr_field.
 */
#include "runtime/cpu.h"

#include <cmath>
#include <limits>

#include "runtime/clock.h"

namespace {
// What the conversion answers for NaN and below the range, and at the top of the range.
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
}  // namespace

void fcmp(Ctx* c, int field, double a, double b) {
  uint32_t n;
  // NaN has to be tested first: both ordered comparisons are false for it, so it would otherwise
  // come out as equal.
  if (std::isnan(a) || std::isnan(b))
    n = kCrUN;
  else if (a < b)
    n = kCrLT;
  else if (a > b)
    n = kCrGT;
  else
    n = kCrEQ;
  set_cr_field(c, field, n);
  c->fpscr = (c->fpscr & ~kFpscrFpcc) | (n << 12);
}

int32_t fctiw(const Ctx* c, double x, bool truncate) {
  // NaN would pass both range checks below and reach the integer cast, which is undefined for it.
  if (std::isnan(x)) return kInt32Min;
  double r;
  if (truncate) {
    r = std::trunc(x);
  } else {
    switch (c->fpscr & kFpscrRN) {
      case 0: {
        // The floor's parity settles ties: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. For an
        // infinity diff is NaN, so the last branch runs and r stays infinite for the saturation
        // below.
        double fl = std::floor(x), diff = x - fl;
        if (diff > 0.5)
          r = fl + 1;
        else if (diff < 0.5)
          r = fl;
        else
          r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
        break;
      }
      case 1:
        r = std::trunc(x);
        break;
      case 2:
        r = std::ceil(x);
        break;
      default:
        r = std::floor(x);
        break;
    }
  }
  // The range is checked after rounding, so 2147483647.5 rounded up saturates, while rounded down
  // it is exactly the maximum and converts normally.
  if (r > double(kInt32Max)) return kInt32Max;
  if (r < double(kInt32Min)) return kInt32Min;
  return int32_t(r);
}

double fres(double x) { return double(float(1.0 / x)); }
// Unlike fres, the result stays in double precision.
double frsqrte(double x) { return 1.0 / std::sqrt(x); }

namespace {
unsigned elem_size(unsigned type) {
  switch (type) {
    case 4:
    case 6:
      return 1;
    case 5:
    case 7:
      return 2;
    default:
      return 4;
  }
}
// Signed 6-bit scale field.
int scale_of(uint32_t bits) { return int(bits & 0x3F) - ((bits & 0x20) ? 64 : 0); }

// Types 0 to 3 all read a float and ignore the scale. An integer is divided by 2^scale: a u8 of 24
// with scale 4 loads as 1.5.
double load_elem(uint32_t addr, unsigned type, int scale) {
  double v;
  switch (type) {
    case 4:
      v = R8(addr);
      break;
    case 5:
      v = R16(addr);
      break;
    case 6:
      v = RS8(addr);
      break;
    case 7:
      v = RS16(addr);
      break;
    default:
      return RF32(addr);
  }
  return double(float(std::ldexp(v, -scale)));
}

void store_elem(uint32_t addr, double v, unsigned type, int scale) {
  if (type < 4) return WF32(addr, float(v));
  // NaN is stored as 0. Scaling comes before truncation and clamping: 1.7 with scale 4 is 27.2 and
  // stores 27, while 20.0 becomes 320 and a u8 stores 255.
  double s = std::isnan(v) ? 0.0 : std::trunc(double(float(std::ldexp(v, scale))));
  double lo = 0, hi = 0;
  switch (type) {
    case 4:
      lo = 0, hi = 255;
      break;
    case 5:
      lo = 0, hi = 65535;
      break;
    case 6:
      lo = -128, hi = 127;
      break;
    default:
      lo = -32768, hi = 32767;
      break;
  }
  s = s < lo ? lo : s > hi ? hi : s;
  if (elem_size(type) == 1)
    W8(addr, uint32_t(int32_t(s)));
  else
    W16(addr, uint32_t(int32_t(s)));
}
}  // namespace

// Loads use the upper half of the quantization register, with the type in bits 16-18 and the scale
// from bit 24 (bit 0 least significant). Stores use the lower half, so one register can hold
// different formats for each direction.
void psq_load_slow(Ctx* c, int reg, uint32_t addr, bool single, int gqr) {
  uint32_t q = c->gqr[gqr & 7];
  unsigned type = (q >> 16) & 7;
  int scale = scale_of(q >> 24);
  c->f[reg][0] = load_elem(addr, type, scale);
  c->f[reg][1] = single ? 1.0 : load_elem(addr + elem_size(type), type, scale);
}

void psq_store_slow(const Ctx* c, int reg, uint32_t addr, bool single, int gqr) {
  uint32_t q = c->gqr[gqr & 7];
  unsigned type = q & 7;
  int scale = scale_of(q >> 8);
  store_elem(addr, c->f[reg][0], type, scale);
  if (!single) store_elem(addr + elem_size(type), c->f[reg][1], type, scale);
}

namespace {
// Maps an SPR number to its field in the context; nullptr for the ones kept elsewhere.
uint32_t* spr_field(Ctx* c, int spr) {
  switch (spr) {
    case 1:
      return &c->xer;
    case 8:
      return &c->lr;
    case 9:
      return &c->ctr;
    case 18:
      return &c->dsisr;
    case 19:
      return &c->dar;
    case 26:
      return &c->srr0;
    case 27:
      return &c->srr1;
    case 272:
    case 273:
    case 274:
    case 275:
      return &c->sprg[spr - 272];
    case 282:
      return &c->ear;
    case 287:
      return &c->pvr;
    case 912:
    case 913:
    case 914:
    case 915:
    case 916:
    case 917:
    case 918:
    case 919:
      return &c->gqr[spr - 912];
    case 920:
      return &c->hid2;
    case 921:
      return &c->wpar;
    case 922:
      return &c->dmau;
    case 923:
      return &c->dmal;
    case 936:
    // Both numbers of such a pair reach the same field, so a write through one is seen through the
    // other.
    case 952:
      return &c->mmcr0;
    case 940:
    case 956:
      return &c->mmcr1;
    case 937:
    case 953:
      return &c->pmc[0];
    case 938:
    case 954:
      return &c->pmc[1];
    case 941:
    case 957:
      return &c->pmc[2];
    case 942:
    case 958:
      return &c->pmc[3];
    case 1008:
      return &c->hid0;
    case 1009:
      return &c->hid1;
    case 1011:
      return &c->hid4;
    case 1017:
      return &c->l2cr;
    case 1019:
      return &c->ictc;
    case 1020:
    case 1021:
    case 1022:
      return &c->thrm[spr - 1020];
    default:
      return nullptr;
  }
}
}  // namespace

uint32_t mfspr(const Ctx* c, int spr) {
  switch (spr) {
    case 22:
      return dec_read();
    case 268:
      return uint32_t(mftb());
    case 269:
      return uint32_t(mftb() >> 32);
    default:
      break;
  }
  // The cast only lets spr_field serve reads and writes alike; nothing is written through this
  // pointer.
  const uint32_t* f = spr_field(const_cast<Ctx*>(c), spr);
  return f ? *f : 0;
}

void mtspr(Ctx* c, int spr, uint32_t value) {
  // The time-base numbers 268 and 269 have no field, so writing them does nothing.
  if (spr == 22) return dec_write(value);
  if (uint32_t* f = spr_field(c, spr)) *f = value;
}

uint64_t mftb() { return clock_now(); }

// The address is rounded down to its block: 0x1234 clears 0x1220 through 0x123F.
void dcbz(uint32_t addr) { mem_fill(addr & ~31u, 0, 32); }
