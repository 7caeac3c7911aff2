// The string module's routines, strlen and the case-insensitive routines.
#include <algorithm>
#include <string>
#include <vector>

#include "sdk/crt/guest_text.h"
#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kA = 0x80300000, kB = 0x80300400, kC = 0x80300800;

class StringTest : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    // The runtime's case table: A-Z fold to a-z, every other byte to itself.
    for (uint32_t i = 0; i < 256; ++i)
      put_u8(crt::kCaseTable + i, uint8_t(i >= 'A' && i <= 'Z' ? i + 32 : i));
  }
  int sign(int32_t r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }
};

TEST_F(StringTest, LengthCopyAndAppend) {
  put_str(kA, "");
  EXPECT_EQ(crt::strlen(&c, kA), 0u);
  std::string big(5000, 'q');
  put_str(kA, big);
  EXPECT_EQ(crt::strlen(&c, kA), 5000u);
  put_str(kA, "abc");
  mem_fill(kB, 0xEE, 16);
  EXPECT_EQ(crt::strcpy(&c, kB, kA), kB);
  EXPECT_EQ(get_bytes(kB, 5), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0xEE}));
  EXPECT_EQ(crt::string_append(&c, kB, kA), kB);
  EXPECT_EQ(get_str(kB), "abcabc");
  put_str(kC, "");
  EXPECT_EQ(crt::string_append(&c, kB, kC), kB);
  EXPECT_EQ(get_str(kB), "abcabc");
}

// Lengths of every size around the word steps, of bytes with the high bit set or equal to 1
// (which a word-at-a-time zero test must not take for 0), under limits below and above them,
// and of strings that run to the end of the first memory window (shorter and longer than the
// 32 bytes looked at first).
TEST_F(StringTest, LengthsOfEveryShortSizeAndLimit) {
  const uint8_t kFill[] = {0x80, 0x01, 0xFF, 0x81, 'a', 0x7F, 0x10};
  for (uint32_t len = 0; len <= 80; ++len) {
    for (uint32_t off = 0; off < 3; ++off) {
      SCOPED_TRACE(len);
      SCOPED_TRACE(off);
      const uint32_t s = kA + off;
      for (uint32_t i = 0; i < len; ++i) put_u8(s + i, kFill[(i + len) % sizeof kFill]);
      put_u8(s + len, 0);
      put_u8(s + len + 1, 0x01);  // after the terminator
      EXPECT_EQ(crt::strlen(&c, s), len);
      for (uint32_t max : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 200u})
        EXPECT_EQ(crt_strnlen(s, max), std::min(len, max)) << max;
    }
  }
  const uint32_t end = kMem1Base + kMem1Size;
  for (uint32_t len : {1u, 5u, 8u, 13u, 31u, 32u, 33u, 40u}) {
    SCOPED_TRACE(len);
    mem_fill(end - len, 'x', len);
    EXPECT_EQ(crt_strnlen(end - len, len), len);
    put_u8(end - 1, 0);
    EXPECT_EQ(crt::strlen(&c, end - len), len - 1);
  }
}

TEST_F(StringTest, BoundedCopyPadsOrLeavesUnterminated) {
  put_str(kA, "abc");
  mem_fill(kB, 0xEE, 16);
  EXPECT_EQ(crt::string_copy_bounded(&c, kB, kA, 6u), kB);
  EXPECT_EQ(get_bytes(kB, 7), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0xEE}));
  mem_fill(kB, 0xEE, 16);
  crt::string_copy_bounded(&c, kB, kA, 2u);
  EXPECT_EQ(get_bytes(kB, 3), (std::vector<uint8_t>{'a', 'b', 0xEE}));
  crt::string_copy_bounded(&c, kB, kA, 0u);
  EXPECT_EQ(R8(kB), uint8_t('a'));
}

TEST_F(StringTest, Compares) {
  struct Case {
    const char *a, *b;
    int strcmp_sign, nocase_sign;
  } cases[] = {
      {"", "", 0, 0},
      {"abc", "abc", 0, 0},
      {"abc", "abd", -1, -1},
      {"abd", "abc", 1, 1},
      {"ab", "abc", -1, -1},
      {"abc", "ab", 1, 1},
      {"ABC", "abc", -1, 0},
      {"Hello", "hELLO", -1, 0},
      {"\xE9", "a", 1, 1},
      {"[", "a", -1, -1},  // '[' sits between 'Z' and 'a': the fold decides the order
      {"abcdefghijklmnop", "abcdefghijklmnoq", -1, -1},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu", 0, 0},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst", 1, 1},
  };
  for (const Case& k : cases) {
    put_str(kA, k.a);
    put_str(kB, k.b);
    EXPECT_EQ(sign(crt::strcmp(&c, kA, kB)), k.strcmp_sign) << k.a << "|" << k.b;
    EXPECT_EQ(sign(crt::string_compare_nocase(&c, kA, kB)), k.nocase_sign) << k.a << "|" << k.b;
  }
  // Bytes after equal terminators do not count, also inside one eight-byte step.
  put_bytes(kA, {'a', 'b', 'c', 0, 'X', 'Y', 'Z', 'W', 'V', 0});
  put_bytes(kB, {'a', 'b', 'c', 0, 'A', 'B', 'C', 'D', 'E', 0});
  EXPECT_EQ(crt::strcmp(&c, kA, kB), 0);
  put_str(kA, "PREfix-one");
  put_str(kB, "prefix-two");
  EXPECT_EQ(crt::string_compare_nocase_bounded(&c, kA, kB, 7u), 0);
  EXPECT_EQ(sign(crt::string_compare_nocase_bounded(&c, kA, kB, 8u)), -1);
  EXPECT_EQ(crt::string_compare_nocase_bounded(&c, kA, kB, 0u), 0);
  EXPECT_EQ(hle_strncmp(kA, kB, 0), 0);
  put_str(kA, "prefix-one");
  EXPECT_EQ(hle_strncmp(kA, kB, 7), 0);
  EXPECT_LT(hle_strncmp(kA, kB, 8), 0);
  put_str(kB, "pre");
  EXPECT_EQ(hle_strncmp(kA, kB, 3), 0);
  EXPECT_GT(hle_strncmp(kA, kB, 4), 0);  // the terminator ends the shorter one
}

TEST_F(StringTest, CompareNocaseReadsTheCaseTableFromGuestMemory) {
  put_u8(crt::kCaseTable + '1', '2');  // a table that folds '1' onto '2'
  put_str(kA, "a1");
  put_str(kB, "A2");
  EXPECT_EQ(crt::string_compare_nocase(&c, kA, kB), 0);
}

TEST_F(StringTest, Searches) {
  put_str(kA, "path/to/file.tga");
  EXPECT_EQ(crt::strchr(&c, kA, uint32_t('/')), kA + 4);
  EXPECT_EQ(crt::strchr(&c, kA, uint32_t('z')), 0u);
  EXPECT_EQ(crt::strchr(&c, kA, 0u), kA + 16);     // the terminator
  EXPECT_EQ(crt::strchr(&c, kA, 0x12Fu), kA + 4);  // as a char
  EXPECT_EQ(crt::strrchr(&c, kA, uint32_t('/')), kA + 7);
  EXPECT_EQ(crt::strrchr(&c, kA, uint32_t('z')), 0u);
  EXPECT_EQ(crt::strrchr(&c, kA, 0u), kA + 16);
  put_str(kB, ".tga");
  EXPECT_EQ(crt::strstr(&c, kA, kB), kA + 12);
  put_str(kB, ".tgax");
  EXPECT_EQ(crt::strstr(&c, kA, kB), 0u);
  put_str(kB, "");
  EXPECT_EQ(crt::strstr(&c, kA, kB), kA);
  put_str(kC, "");
  put_str(kB, "a");
  EXPECT_EQ(crt::strstr(&c, kC, kB), 0u);
}

TEST_F(StringTest, Spans) {
  put_str(kA, "  \tkey = value");
  put_str(kB, " \t");
  put_str(kC, "=");
  EXPECT_EQ(hle_string_span_in_set(kA, kB), 3u);
  EXPECT_EQ(hle_strcspn(kA, kC), 7u);
  EXPECT_EQ(hle_strcspn(kA, kA + 100), 14u);  // empty set (zeroed memory): the whole length
  put_str(kC, "");
  EXPECT_EQ(hle_string_span_in_set(kA, kC), 0u);
  EXPECT_EQ(hle_string_span_in_set(kC, kB), 0u);
}

TEST_F(StringTest, StrtokSkipsRunsOfDelimitersAndKeepsItsPosition) {
  put_str(kA, ",,one,,two;three,");
  put_str(kB, ",;");
  std::vector<std::string> tokens;
  for (uint32_t t = hle_strtok(kA, kB); t != 0; t = hle_strtok(0, kB)) tokens.push_back(get_str(t));
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(hle_strtok(0, kB), 0u);        // stays used up
  EXPECT_EQ(get_bytes(kA + 5, 1)[0], 0u);  // the delimiter after a token became a terminator
  put_str(kC, ",,,");
  EXPECT_EQ(hle_strtok(kC, kB), 0u);
  put_str(kC, "solo");
  EXPECT_EQ(hle_strtok(kC, kB), kC);
  EXPECT_EQ(hle_strtok(0, kB), 0u);
  // Parsers of one line continue the same state across calls with different delimiter sets.
  put_str(kA, "cmd 12,34");
  put_str(kB, " ");
  put_str(kC, ",");
  EXPECT_EQ(get_str(hle_strtok(kA, kB)), "cmd");
  EXPECT_EQ(get_str(hle_strtok(0, kC)), "12");
  EXPECT_EQ(get_str(hle_strtok(0, kC)), "34");
}

TEST_F(StringTest, CaseMappingInPlace) {
  for (auto fn : {&hle_string_map_case_in_place, &hle_string_map_case_in_place_b}) {
    put_str(kA, "Tex_01.TGA @[Z]");
    EXPECT_EQ(fn(kA), kA);
    EXPECT_EQ(get_str(kA), "tex_01.tga @[z]");
    put_str(kA, "");
    EXPECT_EQ(fn(kA), kA);
    EXPECT_EQ(get_str(kA), "");
  }
}
}  // namespace
