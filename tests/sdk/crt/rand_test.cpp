// rand: the recurrence on the guest state word.
#include "tests/sdk/crt/crt_test.h"

namespace {
class RandTest : public CrtTest {};

TEST_F(RandTest, RandFollowsItsRecurrenceOnTheGuestStateWord) {
  put_u32(crt::kRandState, 1);
  // The classic sequence of this generator from seed 1.
  const uint32_t want[] = {16838, 5758, 10113, 17515, 31051};
  for (uint32_t w : want) EXPECT_EQ(uint32_t(crt::rand(&c)), w);
  put_u32(crt::kRandState, 1);
  crt::rand(&c);
  EXPECT_EQ(R32(crt::kRandState), 1103527590u);
  put_u32(crt::kRandState, 0xFFFFFFFF);  // wraps modulo 2^32
  EXPECT_EQ(uint32_t(crt::rand(&c)), ((0xFFFFFFFFu * 1103515245u + 12345u) >> 16) & 0x7FFF);
  EXPECT_EQ(R32(crt::kRandState), 0xFFFFFFFFu * 1103515245u + 12345u);
}
}  // namespace
