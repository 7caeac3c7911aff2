/*
 * Checks how the two key queries map a code to a state byte. Codes 0 to 255 index the main table,
 * 0x400 to 0x403 index a separate table of four bytes, and the other codes tried here answer 0.
 * Set-up gives both tables known bytes before each test. The held query reads bit 0 and changes
 * nothing, while the pressed query answers 2 for bit 1 and clears it, so one press is reported
 * once.
 */
#include <vector>

#include "game/video/aim_input.h"
#include "tests/support/guest_test.h"

namespace {
class KeyStateTest : public GuestTest {
 protected:
  // Every state byte gets a distinct pattern; the tests then read which byte a code reaches.
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t i = 0; i < 256; ++i) put_u8(video::kKeyStateTable + i, uint8_t(i));
    put_bytes(video::kKeyStateExtra, {0x03, 0x02, 0x01, 0x07});
    put_u8(video::kKeyStateTable + 256, 0x03);  // held and pressed: code 256 must not reach it
  }
  // Both tables in one copy, so that a comparison also shows a write that landed on another code's
  // byte.
  static std::vector<uint8_t> tables() {
    std::vector<uint8_t> all = get_bytes(video::kKeyStateTable, 256);
    for (uint8_t b : get_bytes(video::kKeyStateExtra, 4)) all.push_back(b);
    return all;
  }
};

TEST_F(KeyStateTest, HeldIsBitZeroOfTheCodesByte) {
  struct Case {
    uint32_t code, want;
  } cases[] = {
      {0, 0},     {1, 1},     {2, 0},     {3, 1},        {255, 1},         {254, 0},   {256, 0},
      {300, 0},   {0x3FF, 0}, {0x400, 1}, {0x401, 0},    {0x402, 1},       {0x403, 1}, {0x404, 0},
      {0x4FF, 0}, {0x500, 0}, {0xC00, 0}, {1u << 31, 0}, {0xFFFFFFFFu, 0},
  };
  const std::vector<uint8_t> before = tables();
  for (const Case& k : cases) EXPECT_EQ(video::key_is_held(&c, k.code), k.want) << k.code;
  EXPECT_EQ(tables(), before) << "the held query changes nothing";
}

TEST_F(KeyStateTest, PressedAnswersTwoOnceAndClearsTheBit) {
  struct Case {
    uint32_t code, byte_addr;
    uint8_t before;
  } cases[] = {
      {2, video::kKeyStateTable + 2, 0x02},     {7, video::kKeyStateTable + 7, 0x07},
      {255, video::kKeyStateTable + 255, 0xFF}, {0x400, video::kKeyStateExtra, 0x03},
      {0x401, video::kKeyStateExtra + 1, 0x02}, {0x403, video::kKeyStateExtra + 3, 0x07},
  };
  // Code 7 holds 0x07: the first query answers 2 and leaves 0x05, the second answers 0, and held
  // still answers 1.
  for (const Case& k : cases) {
    EXPECT_EQ(video::key_was_pressed(&c, k.code), 2u) << k.code;
    EXPECT_EQ(R8(k.byte_addr), uint8_t(k.before & ~2)) << "only bit 1 is cleared: " << k.code;
    EXPECT_EQ(video::key_was_pressed(&c, k.code), 0u) << "a second query: " << k.code;
    EXPECT_EQ(video::key_is_held(&c, k.code), uint32_t(k.before & 1)) << k.code;
  }
}

TEST_F(KeyStateTest, PressedOfAKeyNotPressedOrOutsideTheTablesChangesNothing) {
  const std::vector<uint8_t> before = tables();
  // 4 and 253 (0xFD) have other bits set but bit 1 clear.
  for (uint32_t code : {0u, 1u, 4u, 253u, 0x402u, 256u, 300u, 0x404u, 0x500u, 0xFFFFFFFFu})
    EXPECT_EQ(video::key_was_pressed(&c, code), 0u) << code;
  EXPECT_EQ(tables(), before);
}
}  // namespace
