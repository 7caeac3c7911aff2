#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/sdk/crt/scan_cases.h"
#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kIn = 0x80300000, kFmt = 0x80300400, kOut = 0x80301000;

class ScanTest : public CrtTest {
 protected:
  // sscanf(kIn, fmt, kOut, kOut + 64, ...) with `n` result pointers 64 bytes apart.
  int32_t scan(const char* in, const char* fmt, int n) {
    if (in) put_str(kIn, in);
    put_str(kFmt, fmt);
    mem_fill(kOut, 0xEE, 64 * 10);
    c.r[3] = in ? kIn : 0;
    c.r[4] = kFmt;
    std::vector<VArg> ptrs;
    for (int i = 0; i < n; ++i) ptrs.push_back(W(kOut + 64 * i));
    lay_out_varargs(c, 2, ptrs, false);
    int32_t r = hle_scan_string_formatted(&c);
    EXPECT_EQ(int32_t(c.r[3]), r);
    return r;
  }
  static uint32_t out(int i) { return kOut + 64 * i; }
};

TEST_F(ScanTest, IntegerConversions) {
  struct Case {
    const char* in;
    const char* fmt;
    int32_t want;
  } cases[] = {
      {"  -42", "%d", -42},     {"+7", "%d", 7},       {"0x1F", "%i", 31},  {"017", "%i", 15},
      {"-12", "%i", -12},       {"ff", "%x", 255},     {"0XfF", "%X", 255}, {"17", "%o", 15},
      {"4294967295", "%u", -1}, {"12345", "%3d", 123}, {"0x", "%x", 0},     {"9z", "%d", 9},
      {"aA", "%x", 0xAA},  // the first letter of each case is a hexadecimal digit
      {"70", "%o", 070},   // and 0 an octal one after the first
  };
  for (const auto& k : cases) {
    EXPECT_EQ(scan(k.in, k.fmt, 1), 1) << k.in << " " << k.fmt;
    EXPECT_EQ(RS32(out(0)), k.want) << k.in << " " << k.fmt;
  }
}

TEST_F(ScanTest, LengthModifiersStoreTheirWidth) {
  EXPECT_EQ(scan("-2 300 5 -9000000000", "%hd %hhu %hhd %lld", 4), 4);
  EXPECT_EQ(R16(out(0)), 0xFFFEu);
  EXPECT_EQ(R8(out(0) + 2), 0xEEu);
  EXPECT_EQ(R8(out(1)), 300u & 0xFF);
  EXPECT_EQ(R8(out(1) + 1), 0xEEu);
  EXPECT_EQ(R8(out(2)), 5u);
  EXPECT_EQ(int64_t(R64(out(3))), -9000000000LL);
}

TEST_F(ScanTest, FloatConversions) {
  EXPECT_EQ(scan("3.25 -1e3 .5 2.5e-1x", "%f %e %g %lf", 4), 4);
  EXPECT_EQ(RF32(out(0)), 3.25f);
  EXPECT_EQ(RF32(out(1)), -1000.0f);
  EXPECT_EQ(RF32(out(2)), 0.5f);
  EXPECT_EQ(RF64(out(3)), 0.25);
  EXPECT_EQ(scan("0.1", "%f", 1), 1);
  EXPECT_EQ(R32(out(0)), f32_bits(0.1f));  // the double rounded to single
  EXPECT_EQ(scan("0.1", "%lf", 1), 1);
  EXPECT_EQ(RF64(out(0)), 0.1);
  // An exponent mark without digits is read with the number (as the C library reads it), so
  // nothing is left for the %s.
  EXPECT_EQ(scan("1.5e", "%f%s", 2), 1);
  EXPECT_EQ(RF32(out(0)), 1.5f);
  EXPECT_EQ(R32(out(1)), 0xEEEEEEEEu);
  EXPECT_EQ(scan("0x1.8p1", "%lf", 1), 1);  // hexadecimal
  EXPECT_EQ(RF64(out(0)), 3.0);
  EXPECT_EQ(scan("NAN", "%lf", 1), 1);  // the names in capitals, 'A' the first of them
  EXPECT_TRUE(std::isnan(RF64(out(0))));
}

TEST_F(ScanTest, StringCharAndSetConversions) {
  EXPECT_EQ(scan("  hello world", "%s %s", 2), 2);
  EXPECT_EQ(get_str(out(0)), "hello");
  EXPECT_EQ(get_str(out(1)), "world");
  EXPECT_EQ(scan("abcdef", "%3s%s", 2), 2);
  EXPECT_EQ(get_str(out(0)), "abc");
  EXPECT_EQ(get_str(out(1)), "def");
  EXPECT_EQ(scan(" xyz", "%c%2c", 2), 2);  // %c does not skip white space, stores no terminator
  EXPECT_EQ(R8(out(0)), uint8_t(' '));
  EXPECT_EQ(R8(out(0) + 1), 0xEEu);
  EXPECT_EQ(get_bytes(out(1), 3), (std::vector<uint8_t>{'x', 'y', 0xEE}));
  EXPECT_EQ(scan("abc123,rest", "%[a-z]%[0-9],%[^,]", 3), 3);
  EXPECT_EQ(get_str(out(0)), "abc");
  EXPECT_EQ(get_str(out(1)), "123");
  EXPECT_EQ(get_str(out(2)), "rest");
  EXPECT_EQ(scan("]]x", "%[]]", 1), 1);
  EXPECT_EQ(get_str(out(0)), "]]");
  EXPECT_EQ(scan("aa-", "%[a-a]", 1), 1);  // a range of one character: the '-' is no member
  EXPECT_EQ(get_str(out(0)), "aa");
  EXPECT_EQ(scan("123", "%[a-z]", 1), 0);  // an empty set match is a matching failure
}

TEST_F(ScanTest, SuppressionCountAndLiterals) {
  EXPECT_EQ(scan("1 2", "%*d %d", 1), 1);
  EXPECT_EQ(RS32(out(0)), 2);
  EXPECT_EQ(scan("42abc", "%d%n", 2), 1);  // %n is not counted
  EXPECT_EQ(RS32(out(1)), 2);
  EXPECT_EQ(scan("x=5, y=6", "x=%d, y=%d", 2), 2);
  EXPECT_EQ(RS32(out(1)), 6);
  EXPECT_EQ(scan("y=5", "x=%d", 1), 0);
  EXPECT_EQ(scan("50%", "%d%%", 1), 1);
  EXPECT_EQ(scan("5 x", "%d %d", 2), 1);
  EXPECT_EQ(R32(out(1)), 0xEEEEEEEEu);  // untouched after the matching failure
}

// A width past the int range counts as none (a %c then reads one character), as the host
// library reads it. These are pinned here rather than compared with the host: its checked
// builds size a destination by the width.
TEST_F(ScanTest, WidthsPastTheIntRangeCountAsNone) {
  EXPECT_EQ(scan("ab5n", "%31111111111c5n", 1), 1);  // then '5' does not match 'b'
  EXPECT_EQ(get_bytes(out(0), 2), (std::vector<uint8_t>{'a', 0xEE}));
  EXPECT_EQ(scan("abc", "%2147483648c%n", 2), 1);
  EXPECT_EQ(get_bytes(out(0), 2), (std::vector<uint8_t>{'a', 0xEE}));
  EXPECT_EQ(RS32(out(1)), 1);
  EXPECT_EQ(scan("abc", "%2147483647c%n", 2), 1);
  EXPECT_EQ(get_bytes(out(0), 4), (std::vector<uint8_t>{'a', 'b', 'c', 0xEE}));
  EXPECT_EQ(RS32(out(1)), 3);
}

TEST_F(ScanTest, EndOfInputBeforeTheFirstConversionIsMinusOne) {
  EXPECT_EQ(scan(nullptr, "%d", 1), -1);
  EXPECT_EQ(scan("", "%d", 1), -1);
  EXPECT_EQ(scan("   ", "%s", 1), -1);
  EXPECT_EQ(scan("", "", 0), 0);
  EXPECT_EQ(scan("  ", "%", 0), 0);  // a format that ends inside its conversion stops there
  EXPECT_EQ(scan("abc", "%d", 1), 0);
  EXPECT_EQ(scan("7", "%d %d", 2), 1);
}

TEST_F(ScanTest, PointersBeyondTheRegistersComeFromTheParameterArea) {
  // Two numbers and two strings, as the boot-file reader scans a mode line, then more fields
  // than r5..r10 hold.
  EXPECT_EQ(scan("3 14 attract demo", "%d %d %s %s", 4), 4);
  EXPECT_EQ(RS32(out(0)), 3);
  EXPECT_EQ(RS32(out(1)), 14);
  EXPECT_EQ(get_str(out(2)), "attract");
  EXPECT_EQ(get_str(out(3)), "demo");
  EXPECT_EQ(scan("1 2 3 4 5 6 7 8", "%d %d %d %d %d %d %d %d", 8), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RS32(out(i)), i + 1);
  EXPECT_EQ(R32(c.r[1] + 8), out(6));  // the caller's parameter area held the last two
}

// The host C library's sscanf is the reference: the same input and format give the same count
// and the same values in every destination (each destination's type says how it is compared;
// an untouched one keeps its fill on both sides).
using scan_cases::Dst;
using HostCase = scan_cases::Case;

class ScanLikeHostTest : public ScanTest {
 protected:
  void check(const HostCase& k) {
    SCOPED_TRACE(std::string("\"") + k.in + "\" with \"" + k.fmt + "\"");
    ASSERT_LE(k.dsts.size(), 6u);
    alignas(8) unsigned char host[6][64];
    std::memset(host, 0xEE, sizeof host);
    int want = std::sscanf(k.in, k.fmt, host[0], host[1], host[2], host[3], host[4], host[5]);
    int32_t got = scan(k.in, k.fmt, int(k.dsts.size()));
    EXPECT_EQ(got, want);
    for (size_t i = 0; i < k.dsts.size(); ++i) {
      const unsigned char* h = host[i];
      uint32_t g = out(int(i));
      auto host_as = [h](auto v) {
        std::memcpy(&v, h, sizeof v);
        return v;
      };
      switch (k.dsts[i]) {
        case Dst::I8:
          EXPECT_EQ(R8(g), host_as(uint8_t())) << i;
          break;
        case Dst::I16:
          EXPECT_EQ(R16(g), host_as(uint16_t())) << i;
          break;
        case Dst::I32:
          EXPECT_EQ(R32(g), host_as(uint32_t())) << i;
          break;
        case Dst::I64:
          EXPECT_EQ(R64(g), host_as(uint64_t())) << i;
          break;
        case Dst::F32:
          EXPECT_EQ(R32(g), host_as(uint32_t())) << i;
          break;
        case Dst::F64:
          EXPECT_EQ(R64(g), host_as(uint64_t())) << i;
          break;
        case Dst::Text:
          EXPECT_EQ(get_bytes(g, 64), std::vector<uint8_t>(h, h + 64)) << i;
          break;
      }
    }
  }
};

// Integers are read as the C library's strtoll (d, i) and strtoull (u, x, X, o) read them:
// out of range saturates at the 64-bit limits, then the value is stored at its length.
TEST_F(ScanLikeHostTest, IntegersSaturateAtTheLimitsOf64Bits) {
  for (const HostCase& k : scan_cases::integers()) check(k);
}

// A 0x prefix is taken with the x even when no hexadecimal digit follows (the value is then 0).
TEST_F(ScanLikeHostTest, HexadecimalPrefixes) {
  for (const HostCase& k : scan_cases::hex_prefixes()) check(k);
}

// Floating conversions read hexadecimal floats, and take an exponent mark (and its sign) even
// when no digit follows it.
TEST_F(ScanLikeHostTest, FloatingConversions) {
  for (const HostCase& k : scan_cases::floats()) check(k);
}

// The end of the input before anything was assigned answers -1, even after a suppressed
// conversion; sets take ranges only in ascending order, and a ']' or '-' first as a member.
TEST_F(ScanLikeHostTest, EndOfInputAndSets) {
  for (const HostCase& k : scan_cases::end_and_sets()) check(k);
}

// %c with a width stores what the input still holds when it ends early, and counts.
TEST_F(ScanLikeHostTest, CharactersAndTheEndOfTheInput) {
  for (const HostCase& k : scan_cases::characters()) check(k);
}
}  // namespace
