#include "game/system/debug_print.h"

#include <cstring>

#include "game/system/memory.h"
#include "tests/support/guest_test.h"

namespace {

class DebugPrintTest : public GuestTest {
 protected:
  void fill_registers() {
    for (int i = 3; i <= 10; ++i) c.r[i] = 0x1000u * uint32_t(i) + 7;
    for (int i = 1; i <= 8; ++i) c.f[i][0] = c.f[i][1] = 0.5 * i;
  }
};

// The debug print and the empty bodies (the memory module's empty_function_c among them) are
// called with the registers as they stand and must leave every one of them alone.
TEST_F(DebugPrintTest, EmptyFunctionsAndDebugPrintChangeNothing) {
  auto print = [](Ctx* k) { sys::debug_print.tail(k); };
  auto empty_a = [](Ctx* k) { sys::empty_function_a.tail(k); };
  auto empty_c = [](Ctx* k) { sys::empty_function_c.tail(k); };
  for (void (*fn)(Ctx*) : {+empty_c, +empty_a, +print}) {
    fill_registers();
    put_str(0x80330000, "format %d");
    c.r[3] = 0x80330000;
    Ctx before = c;
    fn(&c);
    EXPECT_EQ(0, memcmp(before.r, c.r, sizeof c.r));
    EXPECT_EQ(0, memcmp(before.f, c.f, sizeof c.f));
    EXPECT_EQ(get_str(0x80330000), "format %d");
  }
}

TEST_F(DebugPrintTest, DebugPrintAltForwardsEveryArgument) {
  Fake print(sys::debug_print);
  fill_registers();
  set_cr_bit(&c, 6, true);
  sys::debug_print_alt.tail(&c);
  ASSERT_EQ(print.count(), 1u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(print.call(0).arg(i), 0x1000u * uint32_t(i + 3) + 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(print.call(0).farg(i), 0.5 * (i + 1));
  EXPECT_TRUE(cr_bit(&c, 6));
}

}  // namespace
