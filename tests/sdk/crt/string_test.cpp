#include <string>
#include <vector>

#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kMemcpy = 0x80004338, kMemset = 0x8000443C, kMemmove = 0x800DFB48,
                   kMemcmp = 0x800DFC6C, kStrlen = 0x800DC0AC, kStrcpy = 0x800E3960,
                   kStrncpy = 0x800E3A20, kStrcat = 0x800E3A64, kStrcmp = 0x800E3A90,
                   kStrchr = 0x800E3BEC, kStrrchr = 0x800E3C1C, kStrstr = 0x800E3ED0,
                   kNocaseN = 0x800E9E3C, kNocase = 0x800E9E40;
constexpr uint32_t kA = 0x80300000, kB = 0x80300400, kC = 0x80300800;

class StringTest : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    // The runtime's case table: A-Z fold to a-z, every other byte to itself.
    for (uint32_t i = 0; i < 256; ++i)
      put_u8(kCrtCaseTable + i, uint8_t(i >= 'A' && i <= 'Z' ? i + 32 : i));
  }
  int sign(uint32_t r) { return int32_t(r) < 0 ? -1 : int32_t(r) > 0 ? 1 : 0; }
};

TEST_F(StringTest, MemcpyMemmoveAndMemsetReturnTheDestination) {
  put_str(kA, "0123456789");
  EXPECT_EQ(call<uint32_t>(&c, kMemcpy, kB, kA, 11u), kB);
  EXPECT_EQ(get_str(kB), "0123456789");
  EXPECT_EQ(call<uint32_t>(&c, kMemset, kB + 2, 0x17A, 3u), kB + 2);  // only the low byte
  EXPECT_EQ(get_str(kB), "01zzz56789");
  EXPECT_EQ(call<uint32_t>(&c, kMemcpy, kB, kA, 0u), kB);
  EXPECT_EQ(call<uint32_t>(&c, kMemset, kB, 0u, 0u), kB);
  EXPECT_EQ(get_str(kB), "01zzz56789");
}

TEST_F(StringTest, OverlappingMovesAreSafeBothWays) {
  for (uint32_t fn : {kMemmove, kMemcpy}) {
    put_str(kA, "abcdefgh");
    call(&c, fn, kA + 2, kA, 6u);  // destination above the source: copied backward
    EXPECT_EQ(get_str(kA), "ababcdef") << std::hex << fn;
    put_str(kA, "abcdefgh");
    call(&c, fn, kA, kA + 2, 6u);
    EXPECT_EQ(get_str(kA), "cdefghgh") << std::hex << fn;
  }
}

TEST_F(StringTest, CopiesWorkAcrossTheUncachedMirrorAndLargeBlocks) {
  std::vector<uint8_t> block(100000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
  put_bytes(0x90000000, block);
  call(&c, kMemcpy, 0xC0400000u, 0x90000000u, uint32_t(block.size()));  // MEM2 to MEM1's mirror
  EXPECT_EQ(get_bytes(0x80400000, block.size()), block);
}

TEST_F(StringTest, MemoryCompare) {
  put_bytes(kA, {1, 2, 3, 0x80});
  put_bytes(kB, {1, 2, 3, 0x7F});
  EXPECT_EQ(call<uint32_t>(&c, kMemcmp, kA, kB, 3u), 0u);
  EXPECT_EQ(sign(call<uint32_t>(&c, kMemcmp, kA, kB, 4u)), 1);  // bytes compare unsigned
  EXPECT_EQ(sign(call<uint32_t>(&c, kMemcmp, kB, kA, 4u)), -1);
  EXPECT_EQ(call<uint32_t>(&c, kMemcmp, kA, kB, 0u), 0u);
}

TEST_F(StringTest, LengthCopyAndAppend) {
  put_str(kA, "");
  EXPECT_EQ(call<uint32_t>(&c, kStrlen, kA), 0u);
  std::string big(5000, 'q');
  put_str(kA, big);
  EXPECT_EQ(call<uint32_t>(&c, kStrlen, kA), 5000u);
  put_str(kA, "abc");
  mem_fill(kB, 0xEE, 16);
  EXPECT_EQ(call<uint32_t>(&c, kStrcpy, kB, kA), kB);
  EXPECT_EQ(get_bytes(kB, 5), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0xEE}));
  EXPECT_EQ(call<uint32_t>(&c, kStrcat, kB, kA), kB);
  EXPECT_EQ(get_str(kB), "abcabc");
  put_str(kC, "");
  EXPECT_EQ(call<uint32_t>(&c, kStrcat, kB, kC), kB);
  EXPECT_EQ(get_str(kB), "abcabc");
}

TEST_F(StringTest, BoundedCopyPadsOrLeavesUnterminated) {
  put_str(kA, "abc");
  mem_fill(kB, 0xEE, 16);
  EXPECT_EQ(call<uint32_t>(&c, kStrncpy, kB, kA, 6u), kB);
  EXPECT_EQ(get_bytes(kB, 7), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0xEE}));
  mem_fill(kB, 0xEE, 16);
  call(&c, kStrncpy, kB, kA, 2u);
  EXPECT_EQ(get_bytes(kB, 3), (std::vector<uint8_t>{'a', 'b', 0xEE}));
  call(&c, kStrncpy, kB, kA, 0u);
  EXPECT_EQ(R8(kB), uint8_t('a'));
}

TEST_F(StringTest, Compares) {
  struct Case {
    const char *a, *b;
    int strcmp_sign, nocase_sign;
  } cases[] = {
      {"", "", 0, 0},           {"abc", "abc", 0, 0},   {"abc", "abd", -1, -1},
      {"abd", "abc", 1, 1},     {"ab", "abc", -1, -1},  {"abc", "ab", 1, 1},
      {"ABC", "abc", -1, 0},    {"Hello", "hELLO", -1, 0}, {"\xE9", "a", 1, 1},
      {"[", "a", -1, -1},  // '[' sits between 'Z' and 'a': the fold decides the order
      {"abcdefghijklmnop", "abcdefghijklmnoq", -1, -1},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu", 0, 0},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst", 1, 1},
  };
  for (const Case& k : cases) {
    put_str(kA, k.a);
    put_str(kB, k.b);
    EXPECT_EQ(sign(call<uint32_t>(&c, kStrcmp, kA, kB)), k.strcmp_sign) << k.a << "|" << k.b;
    EXPECT_EQ(sign(call<uint32_t>(&c, kNocase, kA, kB)), k.nocase_sign) << k.a << "|" << k.b;
  }
  // Bytes after equal terminators do not count, also inside one eight-byte step.
  put_bytes(kA, {'a', 'b', 'c', 0, 'X', 'Y', 'Z', 'W', 'V', 0});
  put_bytes(kB, {'a', 'b', 'c', 0, 'A', 'B', 'C', 'D', 'E', 0});
  EXPECT_EQ(call<uint32_t>(&c, kStrcmp, kA, kB), 0u);
  put_str(kA, "PREfix-one");
  put_str(kB, "prefix-two");
  EXPECT_EQ(call<uint32_t>(&c, kNocaseN, kA, kB, 7u), 0u);
  EXPECT_EQ(sign(call<uint32_t>(&c, kNocaseN, kA, kB, 8u)), -1);
  EXPECT_EQ(call<uint32_t>(&c, kNocaseN, kA, kB, 0u), 0u);
  EXPECT_EQ(hle_strncmp(kA, kB, 0), 0);
  put_str(kA, "prefix-one");
  EXPECT_EQ(hle_strncmp(kA, kB, 7), 0);
  EXPECT_LT(hle_strncmp(kA, kB, 8), 0);
  put_str(kB, "pre");
  EXPECT_EQ(hle_strncmp(kA, kB, 3), 0);
  EXPECT_GT(hle_strncmp(kA, kB, 4), 0);  // the terminator ends the shorter one
}

TEST_F(StringTest, CompareNocaseReadsTheCaseTableFromGuestMemory) {
  put_u8(kCrtCaseTable + '1', '2');  // a table that folds '1' onto '2'
  put_str(kA, "a1");
  put_str(kB, "A2");
  EXPECT_EQ(call<uint32_t>(&c, kNocase, kA, kB), 0u);
}

TEST_F(StringTest, Searches) {
  put_str(kA, "path/to/file.tga");
  EXPECT_EQ(call<uint32_t>(&c, kStrchr, kA, uint32_t('/')), kA + 4);
  EXPECT_EQ(call<uint32_t>(&c, kStrchr, kA, uint32_t('z')), 0u);
  EXPECT_EQ(call<uint32_t>(&c, kStrchr, kA, 0u), kA + 16);  // the terminator
  EXPECT_EQ(call<uint32_t>(&c, kStrchr, kA, 0x12Fu), kA + 4);  // as a char
  EXPECT_EQ(call<uint32_t>(&c, kStrrchr, kA, uint32_t('/')), kA + 7);
  EXPECT_EQ(call<uint32_t>(&c, kStrrchr, kA, uint32_t('z')), 0u);
  EXPECT_EQ(call<uint32_t>(&c, kStrrchr, kA, 0u), kA + 16);
  put_str(kB, ".tga");
  EXPECT_EQ(call<uint32_t>(&c, kStrstr, kA, kB), kA + 12);
  put_str(kB, ".tgax");
  EXPECT_EQ(call<uint32_t>(&c, kStrstr, kA, kB), 0u);
  put_str(kB, "");
  EXPECT_EQ(call<uint32_t>(&c, kStrstr, kA, kB), kA);
  put_str(kC, "");
  put_str(kB, "a");
  EXPECT_EQ(call<uint32_t>(&c, kStrstr, kC, kB), 0u);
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
  EXPECT_EQ(hle_strtok(0, kB), 0u);  // stays used up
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
