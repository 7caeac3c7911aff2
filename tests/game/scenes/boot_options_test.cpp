/*
 * Drives boot_options_parse on command lines placed in guest memory and reads back its two
 * results, the return value and the word at kBootOptionValue. The fixture builds ten records whose
 * second words are 0x100 + i, so the value read back tells which record was chosen, and it poisons
 * the first words and the result.
 */
#include "game/scenes/boot_options.h"

#include <string>

#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace bor = boot_option_record;
constexpr uint32_t kText = 0x80500000u;

class BootOptionsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(kBootOptionDelimiters, " \t");
    put_str(kBootOptionKeyword, "stage");
    for (uint32_t i = 0; i < 10; ++i) {
      put_u32(kBootOptionTable + bor::kSize * i, 0xEEEE0000u + i);  // the other word of a record
      put_u32(kBootOptionTable + bor::kSize * i + bor::kValue, 0x100u + i);
    }
    // A refused line has to overwrite this with 0; an untouched result would fail the comparison.
    put_u32(kBootOptionValue, 0xDEADBEEFu);
  }
  int32_t parse(const std::string& line) {
    put_str(kText, line);
    return boot_options_parse(&c, kText);
  }
};

TEST_F(BootOptionsTest, NumberSelectsItsRecordsSecondWord) {
  struct Case {
    const char* line;
    uint32_t value;
  };
  // Numbers count from 1, so "stage 10" takes record 9 and yields 0x109. A value of 0 stands for a
  // refusal: return 0 and a zeroed result.
  const Case cases[] = {
      {"stage 1", 0x100},
      {"stage 10", 0x109},
      {"stage\t4", 0x103},
      {"  stage   7  ", 0x106},
      {"stage 0", 0},
      {"stage 11", 0},
      {"stage -1", 0},
      {"stage -2147483648", 0},
      {"stage abc", 0},
      {"stage", 0},
      {"", 0},
      {"stage 3x", 0},
      {"stage +2", 0x101},
      {"stage 99999999999", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(parse(k.line), k.value != 0 ? 1 : 0);
    EXPECT_EQ(R32(kBootOptionValue), k.value);
  }
}

TEST_F(BootOptionsTest, WrongKeywordStillSelectsByTheNumber) {
  EXPECT_EQ(parse("level 2"), 1);
  EXPECT_EQ(R32(kBootOptionValue), 0x101u);
}

TEST_F(BootOptionsTest, ZeroTableWordSelectsNothing) {
  put_u32(kBootOptionTable + bor::kSize * 4 + bor::kValue, 0);
  EXPECT_EQ(parse("stage 5"), 0);
  EXPECT_EQ(R32(kBootOptionValue), 0u);
}

TEST_F(BootOptionsTest, OverLongLineIsRefusedWithoutWritingPastTheBuffer) {
  // The copy would lie just below the caller's stack pointer: mark the caller's frame.
  const uint32_t sp = c.r[1];
  for (uint32_t i = 0; i < 64; ++i) put_u8(sp + i, 0xA5);
  // Eight characters plus size - 9 make size - 1, so with the terminator the line fills the buffer
  // exactly and one more character is refused. The x run is a third word, which doesn't spoil the
  // number.
  const std::string fits = "stage 3 " + std::string(kBootOptionBufferSize - 9, 'x');
  EXPECT_EQ(parse(fits), 1);
  EXPECT_EQ(R32(kBootOptionValue), 0x102u);
  for (size_t extra : {size_t(1), size_t(200), size_t(4000)}) {
    SCOPED_TRACE(extra);
    put_u32(kBootOptionValue, 0xDEADBEEFu);
    EXPECT_EQ(parse(fits + std::string(extra, 'y')), 0);
    EXPECT_EQ(R32(kBootOptionValue), 0u);
  }
  for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(R8(sp + i), 0xA5) << i;
  EXPECT_EQ(c.r[1], sp);
}

TEST_F(BootOptionsTest, NullTextSelectsNothing) {
  EXPECT_EQ(boot_options_parse(&c, 0u), 0);
  EXPECT_EQ(R32(kBootOptionValue), 0u);
}
}  // namespace
