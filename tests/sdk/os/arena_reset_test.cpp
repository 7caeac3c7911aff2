// The arena bounds are host-side OS state: a reset puts them back to a fresh OS (nothing set
// until OSInit reads the boot globals).
#include "runtime/runtime.h"
#include "sdk/os/arena.h"
#include "tests/support/guest_test.h"

namespace {
class OsArenaResetTest : public GuestTest {};

TEST_F(OsArenaResetTest, ResetForgetsBoundsSetByAnEarlierRun) {
  hle_OSSetMEM1ArenaLo(0x80400000);
  hle_OSSetMEM1ArenaHi(0x81000000);
  hle_OSSetMEM2ArenaLo(0x90100000);
  hle_OSSetMEM2ArenaHi(0x93000000);
  runtime_reset();
  EXPECT_EQ(hle_OSGetMEM1ArenaLo(), 0u);
  EXPECT_EQ(hle_OSGetMEM1ArenaHi(), 0u);
  EXPECT_EQ(hle_OSGetMEM2ArenaLo(), 0u);
  EXPECT_EQ(hle_OSGetMEM2ArenaHi(), 0u);
  // OSInit's reading of the boot globals still works after the reset.
  put_u32(boot::kMem1ArenaLo, 0x80300000);
  put_u32(boot::kMem2ArenaHi, 0x93200000);
  os_arena_init();
  EXPECT_EQ(hle_OSGetMEM1ArenaLo(), 0x80300000u);
  EXPECT_EQ(hle_OSGetMEM2ArenaHi(), 0x93200000u);
}
}  // namespace
