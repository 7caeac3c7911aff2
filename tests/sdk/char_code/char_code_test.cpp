/*
 * Runs two text converters on bytes placed in guest memory and compares status, bytes consumed and
 * 16-bit output units with expected values. The capacity and length cells work in both directions:
 * convert() stores the limits there, and after the call reads back the units written and bytes
 * consumed. Filler around the output exposes stray writes in each run. Table rows cover the single
 * cases, and a longer input checks that conversion carries on over many characters.
 */
#include "sdk/char_code/char_code.h"

#include <string>
#include <vector>

#include "tests/support/guest_test.h"

namespace {
// The output area has 0x400 bytes before the capacity cell, so with its sentinel unit a test can
// ask for at most 511 units.
constexpr uint32_t kOut = 0x80500000u, kCap = 0x80500400u, kLen = 0x80500404u, kIn = 0x80510000u;

class CharCodeTest : public GuestTest {
 protected:
  struct Result {
    int32_t status;
    uint32_t units, consumed;
    std::vector<uint16_t> out;
  };
  // Converts `in` with the converter `fn`; the input is followed by `after` (bytes the
  // converter must not read) and the output by a sentinel unit.
  template <class Fn>
  Result convert(const Fn& fn, const std::vector<uint8_t>& in, uint32_t cap,
                 const std::vector<uint8_t>& after = {0x82, 0xA0}) {
    std::vector<uint8_t> bytes = in;
    // For the cut lead byte {0x82}, memory holds 82 82 A0. Since 0x82 0x82 is a valid pair,
    // reading past the length would yield a character instead of the expected error.
    bytes.insert(bytes.end(), after.begin(), after.end());
    put_bytes(kIn, bytes);
    // The extra two bytes are the sentinel, present even when cap is 0.
    mem_fill(kOut, 0xEE, 2 * cap + 2);
    put_u32(kCap, cap);
    put_u32(kLen, uint32_t(in.size()));
    // Braced initialisers are evaluated left to right, so the converter runs before the two cells
    // are read back; reordering the fields of Result would break this.
    Result r{fn(&c, kOut, kCap, kIn, kLen), R32(kCap), R32(kLen), {}};
    for (uint32_t k = 0; k < r.units; ++k) r.out.push_back(R16(kOut + 2 * k));
    if (r.units < cap) {
      EXPECT_EQ(R16(kOut + 2 * r.units), 0xEEEEu) << "wrote past its units";
    }
    EXPECT_EQ(R16(kOut + 2 * cap), 0xEEEEu) << "wrote past the capacity";
    return r;
  }
};

struct Case {
  const char* what;
  std::vector<uint8_t> in;
  // Capacity counts 16-bit units, while consumed counts input bytes.
  uint32_t cap;
  int32_t status;
  uint32_t consumed;
  std::vector<uint16_t> out;
};

TEST_F(CharCodeTest, ShiftJisConvertsOneAndTwoByteCharacters) {
  const Case cases[] = {
      {"ascii letter", {0x41}, 1, 0, 1, {0x0041}},
      {"ascii backslash stays ascii", {0x5C}, 1, 0, 1, {0x005C}},
      {"hiragana a", {0x82, 0xA0}, 1, 0, 2, {0x3042}},
      {"ideographic space", {0x81, 0x40}, 1, 0, 2, {0x3000}},
      {"half-width katakana", {0xB1}, 1, 0, 1, {0xFF71}},
      {"kanji", {0x88, 0x9F}, 1, 0, 2, {0x4E9C}},
      {"a string", {0x41, 0x82, 0xA2, 0x42}, 4, 0, 4, {0x0041, 0x3044, 0x0042}},
      {"0x7F is no trail byte", {0x81, 0x7F}, 1, char_code::kCharCodeBadInput, 0, {}},
      {"lead byte cut by the input's end", {0x82}, 1, char_code::kCharCodeBadInput, 0, {}},
      {"stops before a bad sequence",
       {0x41, 0x81, 0x7F},
       4,
       char_code::kCharCodeBadInput,
       1,
       {0x0041}},
      {"output full", {0x41, 0x42}, 1, char_code::kCharCodeOutputFull, 1, {0x0041}},
      {"no room at all", {0x41}, 0, char_code::kCharCodeOutputFull, 0, {}},
      {"empty input", {}, 1, 0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Rows that fill the output exactly still expect status 0; full is reported only when input
    // remains, as with {0x41, 0x42} and one unit, which consumes 1.
    Result r = convert(char_code::char_code_convert_a, k.in, k.cap);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.consumed, k.consumed);
    EXPECT_EQ(r.out, k.out);
  }
}

TEST_F(CharCodeTest, CodePageConvertsEveryDefinedByteAndRefusesTheUndefinedOnes) {
  // 0xE9 keeps its value, but 0x80 becomes 0x20AC, so merely widening each byte would fail.
  const Case cases[] = {
      {"ascii", {0x61}, 1, 0, 1, {0x0061}},
      {"e acute", {0xE9}, 1, 0, 1, {0x00E9}},
      {"sharp s", {0xDF}, 1, 0, 1, {0x00DF}},
      {"euro sign", {0x80}, 1, 0, 1, {0x20AC}},
      {"oe ligature", {0x9C}, 1, 0, 1, {0x0153}},
      {"s caron", {0x8A}, 1, 0, 1, {0x0160}},
      {"no-break space", {0xA0}, 1, 0, 1, {0x00A0}},
      {"undefined 0x81", {0x81}, 1, char_code::kCharCodeBadInput, 0, {}},
      {"undefined 0x9D", {0x9D}, 1, char_code::kCharCodeBadInput, 0, {}},
      {"a word", {0x43, 0x61, 0x66, 0xE9}, 8, 0, 4, {0x43, 0x61, 0x66, 0xE9}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Result r = convert(char_code::char_code_convert_b, k.in, k.cap);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.consumed, k.consumed);
    EXPECT_EQ(r.out, k.out);
  }
}

TEST_F(CharCodeTest, LongInputsConvertAcrossTheConvertersChunks) {
  // 301 two-byte characters: a sequence straddles every 256-byte chunk boundary.
  std::vector<uint8_t> in;
  for (int i = 0; i < 301; ++i) in.insert(in.end(), {0x82, uint8_t(0xA0 + i % 4)});
  in.push_back(0x41);
  Result r = convert(char_code::char_code_convert_a, in, 400);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.consumed, in.size());
  // Stops the test here on a wrong count, because the checks below index up to out[301].
  ASSERT_EQ(r.units, 302u);
  // 0x82A0 a, 0x82A1 small i, 0x82A2 i, 0x82A3 small u.
  const uint16_t kana[] = {0x3042, 0x3043, 0x3044, 0x3045};
  for (int i = 0; i < 301; ++i) EXPECT_EQ(r.out[size_t(i)], kana[i % 4]) << i;
  EXPECT_EQ(r.out[301], 0x0041);
}
}  // namespace
