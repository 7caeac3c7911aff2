/*
 * Checks the fixed system settings, both through the register-based call and through the direct
 * ones.
 */
#include "sdk/sc/sc.h"

#include "tests/support/guest_test.h"

namespace {
class ScTest : public GuestTest {};

TEST_F(ScTest, AnswersEnglishAndFourByThree) {
  // Filled with ones so that the 1 below must come from the call.
  c.r[3] = 0xFFFFFFFF;
  EXPECT_EQ(sc::SCGetLanguage(&c), 1u);
  EXPECT_EQ(c.r[3], 1u);
  EXPECT_EQ(hle_SCGetLanguage(), 1u);
  EXPECT_EQ(hle_SCGetAspectRatio(), 0u);
}
}  // namespace
