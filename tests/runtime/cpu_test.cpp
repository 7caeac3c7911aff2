/*
 * Runs the helpers that carry out PowerPC instructions and compares the registers, flags and guest
 * memory they leave with expected values. Most tests set fields of the shared context c, call one
 * helper and read c back; the paired-single tests also go through guest memory, with a gqr
 * register choosing the number format and scale. Neighbouring bits and bytes are often preset to a
 * known pattern so that a write outside the intended field shows up. The address helpers at the
 * end are checked at compile time.
 */
#include <bit>
#include <cmath>
#include <limits>

#include "runtime/clock.h"
#include "tests/support/guest_test.h"

namespace {
class RuntimeCpuTest : public GuestTest {};

constexpr uint32_t kSignBit = 1u << 31;  // of a word; xer's summary overflow
constexpr uint32_t kBuf = 0x80500000;    // scratch

// The value is compared as signed, so 0xFFFFFFFF counts as less than zero. The top bit of xer is
// copied in beside the result, giving LT and SO together when it is set.
TEST_F(RuntimeCpuTest, Cr0ComparesWithZeroAndCopiesSummaryOverflow) {
  struct Case {
    uint32_t value, xer, nibble;
  } cases[] = {{0, 0, kCrEQ},
               {1, 0, kCrGT},
               {0x7FFFFFFF, 0, kCrGT},
               {kSignBit, 0, kCrLT},
               {0xFFFFFFFF, kSignBit, kCrLT | kCrSO},
               {0, kSignBit, kCrEQ | kCrSO}};
  for (const Case& k : cases) {
    c.cr = 0x0FFFFFFF;  // other fields must survive
    c.xer = k.xer;
    cr0(&c, k.value);
    EXPECT_EQ(cr_field(&c, 0), k.nibble) << std::hex << k.value;
    EXPECT_EQ(c.cr & 0x0FFFFFFF, 0x0FFFFFFFu);
  }
}

TEST_F(RuntimeCpuTest, FcmpSetsFieldAndStatusClass) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, b;
    uint32_t nibble;
  } cases[] = {{1, 2, kCrLT},
               {2, 1, kCrGT},
               {3, 3, kCrEQ},
               {0.0, -0.0, kCrEQ},
               {nan, 1, kCrUN},
               {1, nan, kCrUN},
               {-INFINITY, INFINITY, kCrLT}};
  for (const Case& k : cases) {
    // The first, second and last fields: field 0 is the top four bits of cr and field 7 the lowest
    // four, hence the shift of 28 - 4 * field below.
    for (int field : {0, 1, 7}) {
      c.cr = 0;
      // All bits are set except the four that fcmp replaces, so the check sees both a wrong result
      // and a damaged neighbour.
      c.fpscr = 0xFFFF0FFF;
      fcmp(&c, field, k.a, k.b);
      EXPECT_EQ(cr_field(&c, field), k.nibble) << k.a << " vs " << k.b;
      EXPECT_EQ(c.cr & ~(0xFu << (28 - 4 * field)), 0u);
      EXPECT_EQ(c.fpscr, 0xFFFF0FFFu | (k.nibble << 12));
    }
  }
}

// The rn values act as 0 nearest with ties to even, 1 toward zero, 2 up and 3 down: 2.5 gives 2
// but 3.5 gives 4. Results out of range saturate, and NaN gives INT32_MIN. Truncation overrides
// rn: 2.9 with rn 0 becomes 2, not 3.
TEST_F(RuntimeCpuTest, FctiwRoundsSaturatesAndHandlesNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x;
    uint32_t rn;
    bool truncate;
    int32_t want;
  } cases[] = {
      {2.5, 0, false, 2},
      {3.5, 0, false, 4},
      {-2.5, 0, false, -2},
      {-3.5, 0, false, -4},
      {2.4, 0, false, 2},
      {2.6, 0, false, 3},
      {2.9, 1, false, 2},
      {-2.9, 1, false, -2},
      {2.1, 2, false, 3},
      {-2.1, 2, false, -2},
      {2.9, 3, false, 2},
      {-2.1, 3, false, -3},
      {2.9, 0, true, 2},
      {-2.9, 2, true, -2},
      {nan, 0, false, INT32_MIN},
      {nan, 0, true, INT32_MIN},
      {1e10, 0, false, INT32_MAX},
      {-1e10, 0, true, INT32_MIN},
      {2147483647.0, 0, true, INT32_MAX},
      {2147483647.6, 0, false, INT32_MAX},
      {2147483647.6, 0, true, INT32_MAX},
      {-2147483648.0, 0, false, INT32_MIN},
      {-2147483648.9, 0, true, INT32_MIN},
      {INFINITY, 0, false, INT32_MAX},
      {-INFINITY, 0, true, INT32_MIN},
      {-0.4, 0, false, 0},
  };
  for (const Case& k : cases) {
    // Replaces the whole register, so rn sits in the low two bits and no status is left from the
    // case before.
    c.fpscr = k.rn;
    EXPECT_EQ(fctiw(&c, k.x, k.truncate), k.want)
        << k.x << " rn=" << k.rn << " trunc=" << k.truncate;
    if (k.truncate) {
      EXPECT_EQ(fctiwz(&c, k.x), k.want) << k.x << " rn=" << k.rn;
    }
  }
}

// Single-precision operations round the exact result once. With single operands that is the
// float operation; with double operands (a caller's f1) the double result can land on a tie
// between two singles and must be settled by the exact error.
TEST_F(RuntimeCpuTest, SingleOperationsRoundTheExactResultOnce) {
  const float inf = std::numeric_limits<float>::infinity();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float singles[][2] = {{1.5f, -0.75f},      {0.1f, 3.0f},  {1e30f, 1e10f}, {1e-30f, 1e-20f},
                              {tiny, 0.5f},        {-0.0f, 2.0f}, {inf, -2.0f},   {3.4e38f, 1e-38f},
                              {16777215.0f, 3.0f}, {0.3f, 0.7f}};
  for (const auto& p : singles) {
    SCOPED_TRACE(p[0]);
    // Compares bits because == would accept 0.0 for -0.0. The pairs include overflow (1e30 *
    // 1e10), underflow (1e-30 * 1e-20) and a half of the smallest subnormal.
    EXPECT_EQ(std::bit_cast<uint32_t>(sgl_mul(p[0], p[1])), std::bit_cast<uint32_t>(p[0] * p[1]));
    EXPECT_EQ(std::bit_cast<uint32_t>(sgl_div(p[0], p[1])), std::bit_cast<uint32_t>(p[0] / p[1]));
  }
  // (1 + 2^-24 - 2^-40)(1 + 2^-40) = 1 + 2^-24 + (2^-64 - 2^-80): just above the tie between 1
  // and the next single; the double product is the tie itself, which float() takes down.
  const double a = 1.0 + std::ldexp(1.0, -24) - std::ldexp(1.0, -40),
               b = 1.0 + std::ldexp(1.0, -40);
  // Confirms that rounding twice really gives the wrong answer here; otherwise the next checks
  // would prove nothing.
  ASSERT_EQ(float(a * b), 1.0f);
  EXPECT_EQ(sgl_mul(a, b), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(sgl_mul(-a, b), -std::nextafter(1.0f, 2.0f));
}

TEST_F(RuntimeCpuTest, PsqFastFormsMoveTwoSingles) {
  put_floats(kBuf, {1.25f, -3.0f});
  psq_load(&c, 5, kBuf);
  EXPECT_EQ(c.f[5][0], 1.25);
  EXPECT_EQ(c.f[5][1], -3.0);
  c.f[6][0] = 0.1;  // stored rounded to single
  c.f[6][1] = 7.0;
  psq_store(&c, 6, kBuf + 0x10);
  EXPECT_EQ(R32(kBuf + 0x10), f32_bits(0.1f));
  EXPECT_EQ(RF32(kBuf + 0x14), 7.0f);
}

// GQR: load type bits 16-18, load scale bits 24-29; store type bits 0-2, store scale bits 8-13.
constexpr uint32_t gqr_load(uint32_t type, int scale) {
  // The scale is a six-bit two's complement number, so -2 is stored as 0x3E and gqr_load(7, -2) is
  // 0x3E070000.
  return (type << 16) | (uint32_t(scale & 0x3F) << 24);
}
constexpr uint32_t gqr_store(uint32_t type, int scale) {
  return type | (uint32_t(scale & 0x3F) << 8);
}

// Integers are divided by 2 to the power of the scale. Type 6 with scale 2 reads 0x04 and 0xFE as
// 4 and -2, giving 1 and -0.5. Types 4 and 5 are unsigned bytes and halfwords, 6 and 7 the signed
// ones, and 0 is float.
TEST_F(RuntimeCpuTest, PsqSlowLoadsEveryTypeAndScale) {
  struct Case {
    uint32_t type;
    int scale;
    std::vector<uint8_t> bytes;
    double want0, want1;
  } cases[] = {
      {4, 0, {200, 7}, 200, 7},
      {4, 1, {200, 7}, 100, 3.5},
      {5, 0, {0xFF, 0xFE, 0x00, 0x02}, 65534, 2},
      {5, 8, {0x01, 0x00, 0x00, 0x80}, 1, 0.5},
      {6, 0, {0xFF, 0x80}, -1, -128},
      {6, 2, {0x04, 0xFE}, 1, -0.5},
      {7, 0, {0x80, 0x00, 0x7F, 0xFF}, -32768, 32767},
      {7, -2, {0xFF, 0xFF, 0x00, 0x03}, -4, 12},                // negative scale multiplies on load
      {0, 5, {0x3F, 0xC0, 0, 0, 0xC0, 0x20, 0, 0}, 1.5, -2.5},  // float ignores the scale
  };
  for (const Case& k : cases) {
    put_bytes(0x80005000, k.bytes);
    c.gqr[3] = gqr_load(k.type, k.scale);
    psq_load_slow(&c, 2, 0x80005000, false, 3);
    EXPECT_EQ(c.f[2][0], k.want0) << "type " << k.type << " scale " << k.scale;
    EXPECT_EQ(c.f[2][1], k.want1) << "type " << k.type << " scale " << k.scale;
    psq_load_slow(&c, 2, 0x80005000, true, 3);
    EXPECT_EQ(c.f[2][0], k.want0);
    EXPECT_EQ(c.f[2][1], 1.0) << "single form sets slot 1 to 1.0";
  }
}

// Storing runs the other way: multiply by 2 to the power of the scale, drop the fraction, clamp to
// the type. Type 6 with scale 1 turns -1.5 into -3 (0xFD) and 63.9 into 127.8, stored as 127. With
// scale -1, 9 is halved to 4.5 and stored as 4.
TEST_F(RuntimeCpuTest, PsqSlowStoresScaleTruncateAndClamp) {
  struct Case {
    uint32_t type;
    int scale;
    double v0, v1;
    std::vector<uint8_t> want;
  } cases[] = {
      {4, 0, 12.9, 300, {12, 255}},
      {4, 0, -5, 0.5, {0, 0}},
      {4, 2, 1.5, 63.75, {6, 255}},
      {5, 0, 70000, 513.7, {0xFF, 0xFF, 0x02, 0x01}},
      {6, 0, -200, 100.9, {0x80, 100}},
      {6, 1, -1.5, 63.9, {0xFD, 127}},
      {7, 0, -40000, -2.7, {0x80, 0x00, 0xFF, 0xFE}},
      {7, -1, 9, -9, {0x00, 0x04, 0xFF, 0xFC}},
      {0, 3, 1.5, -2.5, {0x3F, 0xC0, 0, 0, 0xC0, 0x20, 0, 0}},
  };
  for (const Case& k : cases) {
    mem_fill(0x80006000, 0xEE, 16);
    c.gqr[1] = gqr_store(k.type, k.scale);
    c.f[4][0] = k.v0;
    c.f[4][1] = k.v1;
    psq_store_slow(&c, 4, 0x80006000, false, 1);
    EXPECT_EQ(get_bytes(0x80006000, k.want.size()), k.want) << "type " << k.type;
    EXPECT_EQ(R8(0x80006000 + uint32_t(k.want.size())), 0xEE) << "wrote past the pair";
    // Refilled because the pair store left its second value where the guard byte must be seen
    // untouched.
    mem_fill(0x80006000, 0xEE, 16);
    psq_store_slow(&c, 4, 0x80006000, true, 1);
    size_t one = k.want.size() / 2;
    EXPECT_EQ(get_bytes(0x80006000, one),
              std::vector<uint8_t>(k.want.begin(), k.want.begin() + long(one)));
    EXPECT_EQ(R8(0x80006000 + uint32_t(one)), 0xEE) << "single form stores slot 0 only";
  }
}

TEST_F(RuntimeCpuTest, SpecialRegistersMapToTheContext) {
  // The gqr registers start at number 912, so 912 + 2 reaches gqr[2]; number 8 is lr.
  mtspr(&c, 912 + 2, 0x00040004);
  EXPECT_EQ(c.gqr[2], 0x00040004u);
  mtspr(&c, 8, 0x80001234);
  EXPECT_EQ(c.lr, 0x80001234u);
  mtspr(&c, 1008, 0x1);
  EXPECT_EQ(mfspr(&c, 1008), 0x1u);
  EXPECT_EQ(mfspr(&c, 555), 0u);  // unknown: reads 0
  mtspr(&c, 22, 1000);            // decrementer counts down with the clock
  clock_advance(300);
  EXPECT_EQ(mfspr(&c, 22), 700u);
}

TEST_F(RuntimeCpuTest, DcbzClearsTheAlignedBlock) {
  mem_fill(0x80007000, 0xAB, 96);
  // The address is rounded down to its 32-byte block: 0x80007027 clears 0x80007020 to 0x8000703F.
  // The fill covers a block on either side so that both edges can be checked.
  dcbz(0x80007027);
  EXPECT_EQ(R8(0x8000701F), 0xAB);
  for (uint32_t a = 0x80007020; a < 0x80007040; ++a) EXPECT_EQ(R8(a), 0) << std::hex << a;
  EXPECT_EQ(R8(0x80007040), 0xAB);
}

// Addresses from 0xC0000000 to 0xDFFFFFFF fold down by 0x40000000, so both views name the same
// memory; those just outside, 0xBFFFFFFF and 0xE0000000, are unchanged.
static_assert(mem_fold(0xC0001000) == 0x80001000);
static_assert(mem_fold(0xDFFFFFFF) == 0x9FFFFFFF);
static_assert(mem_fold(0xE0000000) == 0xE0000000);
static_assert(mem_fold(0xBFFFFFFF) == 0xBFFFFFFF);
// The device range runs from 0xCC000000 to 0xCDFFFFFF inclusive; both ends and the address just
// past each are tested.
static_assert(is_mmio(0xCC000000) && is_mmio(0xCDFFFFFF));
static_assert(!is_mmio(0xCBFFFFFF) && !is_mmio(0xCE000000));
}  // namespace
