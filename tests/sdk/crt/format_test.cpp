#include "sdk/crt/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/log.h"
#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kFmt = 0x80300000, kBuf = 0x80301000, kStrs = 0x80302000;
constexpr uint32_t kAbc = kStrs, kEmpty = kStrs + 0x10, kLong = kStrs + 0x20;

class FormatTest : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    put_str(kAbc, "abc");
    put_str(kEmpty, "");
    put_str(kLong, "hello world");
  }
  // sprintf(kBuf, fmt, args...) as a caller makes it; returns the text and checks r3.
  std::string sprintf_call(const std::string& fmt, const std::vector<VArg>& args, bool cr6 = true) {
    put_str(kFmt, fmt);
    mem_fill(kBuf, 0xAA, 256);
    c.r[3] = kBuf;
    c.r[4] = kFmt;
    lay_out_varargs(c, 2, args, cr6);
    crt::format_into_buffer.tail(&c);
    std::string out = get_str(kBuf);
    EXPECT_EQ(c.r[3], out.size()) << fmt;
    return out;
  }
};

struct Case {
  const char* fmt;
  std::vector<VArg> args;
  const char* want;
};

TEST_F(FormatTest, IntegerCharAndStringConversions) {
  const Case cases[] = {
      {"%d|%i", {W(uint32_t(-42)), W(7)}, "-42|7"},
      {"%u", {W(0xFFFFFFFF)}, "4294967295"},
      {"%x %X %o", {W(0xBEEF), W(0xBEEF), W(8)}, "beef BEEF 10"},
      {"%#o %#x %#X %#x", {W(8), W(255), W(255), W(0)}, "010 0xff 0XFF 0"},
      {"%c%c%3c%-3c|", {W('h'), W('i'), W('x'), W('y')}, "hi  xy  |"},
      {"%s|%s|", {W(kAbc), W(kEmpty)}, "abc||"},
      {"[%5s][%-5s][%.2s][%.0s]", {W(kAbc), W(kAbc), W(kAbc), W(kAbc)}, "[  abc][abc  ][ab][]"},
      {"%s %.3s|%.0s|", {W(0), W(0), W(0)}, "(null) (nu||"},
      {"%5d|%-5d|%05d|%+d|% d|%+d",
       {W(42), W(42), W(42), W(42), W(42), W(uint32_t(-3))},
       "   42|42   |00042|+42| 42|-3"},
      {"%.3d|%8.3d|%-8.3d|%.0d|", {W(5), W(5), W(5), W(0)}, "005|     005|005     ||"},
      {"%08.3d|%-05d|%+05d", {W(5), W(5), W(5)}, "     005|5    |+0005"},
      {"%*d|%-*d|%.*d", {W(6), W(42), W(4), W(7), W(3), W(9)}, "    42|7   |009"},
      {"%*d|%.*d", {W(uint32_t(-4)), W(42), W(uint32_t(-1)), W(7)}, "42  |7"},
      // A precision of 0 from the argument is a precision, not none; 9 is a digit of both fields.
      {"%.*d|%.*f|%9d|%.9d", {W(0), W(0), W(0), D(2.5), W(1), W(1)}, "|2|        1|000000001"},
      {"%hd %hhd %hu %hhx", {W(0x12345678), W(0xFF), W(0x10001), W(0x1FF)}, "22136 -1 1 ff"},
      {"%ld %lu %lx", {W(uint32_t(-1)), W(0xFFFFFFFF), W(0xABC)}, "-1 4294967295 abc"},
      {"%lld|%llu|%llX",
       {DW(uint64_t(-5000000000LL)), DW(~0ull), DW(0x123456789ABCDEF0ull)},
       "-5000000000|18446744073709551615|123456789ABCDEF0"},
      {"%p|%12p|%-12p|",
       {W(0x80001234), W(0x10), W(0x10)},
       "0x80001234|        0x10|0x10        |"},
      {"100%% %5%|", {}, "100% %|"},
      {"%y|%5.2k", {}, "%y|%5.2k"},
      {"tail %", {}, "tail %"},
  };
  for (const Case& k : cases) EXPECT_EQ(sprintf_call(k.fmt, k.args), k.want) << k.fmt;
}

TEST_F(FormatTest, FloatConversionsRoundLikeTheCLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"%f", {D(3.14159)}, "3.141590"},
      {"%.2f|%.2f", {D(2.675), D(2.665)}, "2.67|2.67"},  // neither is a tie in binary
      {"%.0f %.0f %.0f %.0f", {D(0.5), D(1.5), D(2.5), D(-0.5)}, "0 2 2 -0"},
      {"%.1f|%-8.1f|", {D(0.25), D(2.25)}, "0.2|2.2     |"},
      {"%8.3f|%010.3f|%+.1f", {D(-3.14159), D(-1.5), D(2.0)}, "  -3.142|-00001.500|+2.0"},
      {"%#.0f|% f", {D(3.0), D(1.0)}, "3.| 1.000000"},
      {"%e|%E|%.0e|%+.1e",
       {D(12345.678), D(12345.678), D(5e10), D(0.0)},
       "1.234568e+04|1.234568E+04|5e+10|+0.0e+00"},
      {"%g|%g|%g|%G|%#g",
       {D(0.0001), D(1e-5), D(123456789.0), D(1e20), D(1.0)},
       "0.0001|1e-05|1.23457e+08|1E+20|1.00000"},
      {"%.3g|%10.4g|", {D(2.0 / 3.0), D(1234.5678)}, "0.667|      1235|"},
      {"%f|%F|%f", {D(inf), D(-inf), D(std::nan(""))}, "inf|-INF|nan"},
      {"%lf|%Lf", {D(1.25), D(-1.25)}, "1.250000|-1.250000"},
      {"%.*f", {W(3), D(1.0 / 3.0)}, "0.333"},
      {"%a", {D(1.0)}, "0x1p+0"},
  };
  for (const Case& k : cases) EXPECT_EQ(sprintf_call(k.fmt, k.args), k.want) << k.fmt;
}

// A conversion's field without its length and letter: flags (a subset of "-+ #0" by the bits of
// `set`), the width and the precision (none where negative).
std::string field_of(unsigned set, int width, int prec) {
  std::string field = "%";
  for (unsigned b = 0; b < 5; ++b)
    if (set >> b & 1) field += "-+ #0"[b];
  if (width >= 0) field += std::to_string(width);
  if (prec >= 0) field += "." + std::to_string(prec);
  return field;
}

// The integer conversions against the host C library, which the formatter promises to match:
// every flag set, widths, precisions, lengths and values at the edges of their types.
TEST_F(FormatTest, IntegerFieldsMatchTheHostLibrary) {
  const int kWidths[] = {-1, 1, 6, 13};
  const int kPrecs[] = {-1, 0, 1, 4, 11};
  const char kConvs[] = {'d', 'i', 'u', 'x', 'X', 'o'};
  const uint64_t kValues[] = {0,          1,          9,          0xBEEF,     0x7FFFFFFF,
                              1ull << 31, 0xFFFFFFFF, 0xFFFFFF80, 1ull << 63, ~0ull};
  const char* const kLens[] = {"", "hh", "h", "ll"};
  int bad = 0;
  for (unsigned set = 0; set < 32; ++set) {
    for (int w : kWidths)
      for (int p : kPrecs)
        for (const char* len : kLens)
          for (char conv : kConvs)
            for (uint64_t v : kValues) {
              const std::string field = field_of(set, w, p);
              std::string fmt = field + len + conv + "|";
              const bool wide = len[0] == 'l', sign = conv == 'd' || conv == 'i';
              char want[64];
              const std::string host = field + "ll" + conv + "|";
              uint64_t arg = wide ? v : uint32_t(v);
              uint64_t narrow = len[0] == 'h' ? (len[1] == 'h' ? arg & 0xFF : arg & 0xFFFF) : arg;
              if (sign) {
                int64_t s = len[0] == 'h' ? (len[1] == 'h' ? int8_t(arg) : int16_t(arg))
                            : wide        ? int64_t(arg)
                                          : int32_t(arg);
                std::snprintf(want, sizeof want, host.c_str(), (long long)s);
              } else {
                std::snprintf(want, sizeof want, host.c_str(), (unsigned long long)narrow);
              }
              std::string got = sprintf_call(fmt, {wide ? DW(arg) : W(uint32_t(arg))});
              if (got != want && ++bad <= 10)
                ADD_FAILURE() << fmt << " of " << v << ": " << got << " want " << want;
            }
  }
  EXPECT_EQ(bad, 0);
}

// The floating conversions keep every flag, width and precision the format gives.
TEST_F(FormatTest, FloatFieldsMatchTheHostLibrary) {
  const int kWidths[] = {-1, 3, 12};
  const int kPrecs[] = {-1, 0, 2, 7};
  const char kConvs[] = {'f', 'e', 'E', 'g', 'G', 'a'};
  const double kValues[] = {0.0, -0.0, 0.5, 2.5, -1.005, 123456.789, 1e-7, 9.9999996};
  int bad = 0;
  for (unsigned set = 0; set < 32; ++set) {
    for (int w : kWidths)
      for (int p : kPrecs)
        for (char conv : kConvs)
          for (double v : kValues) {
            const std::string fmt = field_of(set, w, p) + conv + "|";
            char want[64];
            std::snprintf(want, sizeof want, fmt.c_str(), v);
            std::string got = sprintf_call(fmt, {D(v)});
            if (got != want && ++bad <= 10)
              ADD_FAILURE() << fmt << " of " << v << ": " << got << " want " << want;
          }
  }
  EXPECT_EQ(bad, 0);
}

// Texts longer than the formatter's own 512-byte buffer come out whole, and the bounded form
// keeps the first bytes up to its buffer's size while counting all of them (%n included).
TEST_F(FormatTest, LongTextsAndTheBoundedForm) {
  EXPECT_EQ(sprintf_call("%600d|%s", {W(7), W(kLong)}), std::string(599, ' ') + "7|hello world");
  // A floating conversion one byte short of the formatter's 128-byte scratch text, and as long.
  EXPECT_EQ(sprintf_call("%127.1f|%128.1f", {D(1.5), D(-2.5)}),
            std::string(124, ' ') + "1.5|" + std::string(124, ' ') + "-2.5");
  constexpr uint32_t kN = 0x80303000;
  put_str(kFmt, "%s %d%n!");
  struct Cut {
    size_t cap;
    const char* kept;
  };
  const Cut cuts[] = {{0, ""},
                      {1, "h"},
                      {11, "hello world"},
                      {12, "hello world "},
                      {15, "hello world -42"},
                      {16, "hello world -42!"},
                      {40, "hello world -42!"}};
  for (const Cut& k : cuts) {
    lay_out_varargs(c, 1, {W(kLong), W(uint32_t(-42)), W(kN)});
    VarArgs args = VarArgs::from_call(&c, 1);
    char buf[40];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(crt_format_bounded(&c, kFmt, args, buf, k.cap), 16u) << k.cap;
    EXPECT_EQ(std::string(buf, std::min<size_t>(k.cap, 16)), k.kept) << k.cap;
    if (k.cap < 16) {
      EXPECT_EQ(buf[k.cap], '#') << k.cap;  // nothing past the buffer's size
    }
    EXPECT_EQ(R32(kN), 15u);
  }
}

TEST_F(FormatTest, MixedArgumentsKeepTheirOwnSequences) {
  // Integers and doubles are counted apart: the double takes f1 whatever its position.
  EXPECT_EQ(sprintf_call("%d %.1f %s %d", {W(1), D(2.5), W(kAbc), W(4)}), "1 2.5 abc 4");
  // A 64-bit value after one word skips r6 and takes r7:r8.
  EXPECT_EQ(sprintf_call("%d %lld %d", {W(1), DW(0x100000002ull), W(3)}), "1 4294967298 3");
  put_str(kFmt, "%d %lld");
  c.r[3] = kBuf;
  c.r[4] = kFmt;
  c.r[5] = 9;
  c.r[6] = 0xDEAD;  // skipped: the pair is r7:r8
  c.r[7] = 0;
  c.r[8] = 77;
  crt::format_into_buffer.tail(&c);
  EXPECT_EQ(get_str(kBuf), "9 77");
  // A caller through the declaration: words from r5, the double in f1 with CR bit 6 set.
  put_str(kFmt, "%d %.1f %s");
  EXPECT_EQ(crt::format_into_buffer(&c, kBuf, kFmt, 5u, 2.5, kAbc), 9);
  EXPECT_EQ(get_str(kBuf), "5 2.5 abc");
}

TEST_F(FormatTest, ArgumentsBeyondTheRegistersComeFromTheCallersParameterArea) {
  // Six words in r5..r10, then the parameter area at r1 + 8, laid out by hand.
  put_str(kFmt, "%d %d %d %d %d %d %d %d");
  c.r[3] = kBuf;
  c.r[4] = kFmt;
  for (int i = 0; i < 6; ++i) c.r[5 + i] = uint32_t(i + 1);
  put_u32(c.r[1] + 8, 7);
  put_u32(c.r[1] + 12, 8);
  crt::format_into_buffer.tail(&c);
  EXPECT_EQ(get_str(kBuf), "1 2 3 4 5 6 7 8");

  // A 64-bit value that does not fit r9:r10 goes to the parameter area, 8-byte aligned, and
  // no later word takes a register.
  put_str(kFmt, "%d %d %d %d %d %lld %d");
  c.r[3] = kBuf;                                             // r3 came back as the length
  for (int i = 0; i < 5; ++i) c.r[5 + i] = uint32_t(i + 1);  // r5..r9
  c.r[10] = 0xDEAD;
  put_u32(c.r[1] + 8, 0);
  put_u32(c.r[1] + 12, 66);
  put_u32(c.r[1] + 16, 7);
  crt::format_into_buffer.tail(&c);
  EXPECT_EQ(get_str(kBuf), "1 2 3 4 5 66 7");

  // Nine doubles: f1..f8, then the ninth from r1 + 8.
  put_str(kFmt, "%.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f");
  for (int i = 0; i < 8; ++i) c.f[1 + i][0] = i + 1;
  put_f64(c.r[1] + 8, 9.0);
  set_cr_bit(&c, 6, true);
  c.r[3] = kBuf;
  crt::format_into_buffer.tail(&c);
  EXPECT_EQ(get_str(kBuf), "1 2 3 4 5 6 7 8 9");

  // The same through the caller-side layout, mixed.
  EXPECT_EQ(sprintf_call("%d%d%d%d%d%d|%d|%.1f%.1f%.1f%.1f%.1f%.1f%.1f%.1f|%.1f|%lld",
                         {W(1), W(2), W(3), W(4), W(5), W(6), W(7), D(1), D(2), D(3), D(4), D(5),
                          D(6), D(7), D(8), D(9.5), DW(12)}),
            "123456|7|1.02.03.04.05.06.07.08.0|9.5|12");
}

TEST_F(FormatTest, DoublesInRegistersNeedConditionBitSix) {
  EXPECT_EQ(sprintf_call("%.1f %d", {D(1.5), W(3)}, true), "1.5 3");
  c.f[1][0] = 1.5;  // left in f1, but the caller did not say it passed floats
  EXPECT_EQ(sprintf_call("%.1f %d", {W(3)}, false), "0.0 3");
}

TEST_F(FormatTest, StoresTheCountSoFarThroughPercentN) {
  constexpr uint32_t kN = 0x80303000;
  put_u32(kN, 0xFFFFFFFF);
  put_u32(kN + 4, 0xFFFFFFFF);
  EXPECT_EQ(sprintf_call("abc%n%s%hn", {W(kN), W(kAbc), W(kN + 4)}), "abcabc");
  EXPECT_EQ(R32(kN), 3u);
  EXPECT_EQ(R16(kN + 4), 6u);
  EXPECT_EQ(R16(kN + 6), 0xFFFFu);
}

TEST_F(FormatTest, WritesTheTerminatorAndNothingAfterIt) {
  EXPECT_EQ(sprintf_call("%s", {W(kLong)}), "hello world");
  EXPECT_EQ(R8(kBuf + 11), 0u);
  EXPECT_EQ(R8(kBuf + 12), 0xAAu);
  EXPECT_EQ(sprintf_call("", {}), "");
  EXPECT_EQ(R8(kBuf), 0u);
  EXPECT_EQ(R8(kBuf + 1), 0xAAu);
}

TEST_F(FormatTest, TextNeverRunsPastTheEndOfItsMemoryWindow) {
  constexpr uint32_t kEnd = kMem1Base + kMem1Size;
  put_str(kFmt, "%s");
  c.r[3] = kEnd - 4;
  c.r[4] = kFmt;
  c.r[5] = kLong;
  crt::format_into_buffer.tail(&c);
  EXPECT_EQ(c.r[3], 11u);  // the length of the whole text
  EXPECT_EQ(get_str(kEnd - 4, 4), "hel");
  EXPECT_EQ(R8(kEnd - 1), 0u);
}

TEST_F(FormatTest, VaListFormReadsAndAdvancesTheRecord) {
  // A variadic caller with four fixed integer and four fixed float parameters (as the screen
  // printers have) spills r3..r10 and f1..f8 and hands over its va_list.
  constexpr uint32_t kVa = 0x80304000, kSave = 0x80304100, kOverflow = 0x80304200;
  put_str(kFmt, "%d %s %.2f %d %d %d|%.1f %.1f %.1f %.1f|%.1f");
  put_u8(kVa, 4);
  put_u8(kVa + 1, 4);
  put_u32(kVa + 4, kOverflow);
  put_u32(kVa + 8, kSave);
  put_u32(kSave + 16, 11);             // r7
  put_u32(kSave + 20, kAbc);           // r8
  put_u32(kSave + 24, 33);             // r9
  put_u32(kSave + 28, 44);             // r10
  put_f64(kSave + 32 + 8 * 4, 0.125);  // f5
  put_f64(kSave + 32 + 8 * 5, 6.0);
  put_f64(kSave + 32 + 8 * 6, 7.0);
  put_f64(kSave + 32 + 8 * 7, 8.0);
  put_u32(kOverflow, 55);          // the sixth integer
  put_u32(kOverflow + 4, 0xDEAD);  // skipped: doubles in the overflow area are 8-aligned
  put_f64(kOverflow + 8, 9.0);
  put_f64(kOverflow + 16, 2.5);
  c.r[3] = kBuf;
  c.r[4] = kFmt;
  c.r[5] = kVa;
  crt::format_into_buffer_bounded.tail(&c);
  EXPECT_EQ(get_str(kBuf), "11 abc 0.12 33 44 55|6.0 7.0 8.0 9.0|2.5");
  EXPECT_EQ(R8(kVa), 8u);
  EXPECT_EQ(R8(kVa + 1), 8u);
  EXPECT_EQ(R32(kVa + 4), kOverflow + 24);
  EXPECT_EQ(c.r[3], get_str(kBuf).size());
}

TEST_F(FormatTest, HostFormatterReadsCallArgumentsAfterTheFixedOnes) {
  // OSReport-style use: r3 = format, arguments from r4.
  put_str(kFmt, "%s=%d %.1f");
  c.r[3] = kFmt;
  lay_out_varargs(c, 1, {W(kAbc), W(5), D(0.5)});
  VarArgs args = VarArgs::from_call(&c, 1);
  EXPECT_EQ(crt_format(&c, kFmt, args), "abc=5 0.5");
}

TEST_F(FormatTest, FormatToStreamWritesOneLogLinePerTextLine) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  log_set_stream(f);
  put_str(kFmt, "error %d\nnext %s\n");
  c.r[3] = kFmt;
  lay_out_varargs(c, 1, {W(uint32_t(-7)), W(kAbc)});
  int32_t n = hle_format_to_stream(&c);
  put_str(kFmt, "");
  c.r[3] = kFmt;
  hle_format_to_stream(&c);  // an empty text logs nothing
  log_flush();
  log_set_stream(nullptr);
  std::rewind(f);
  std::string text;
  char line[256];
  while (std::fgets(line, sizeof line, f)) text += line;
  std::fclose(f);
  EXPECT_EQ(n, 18);
  EXPECT_EQ(text, "[OSReport] error -7\n[OSReport] next abc\n");
}
}  // namespace
