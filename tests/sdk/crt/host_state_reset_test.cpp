// The C runtime's host-side state (strtok's saved position, the chain of global objects) starts
// fresh after runtime_reset, as each test of the binary expects.
#include <stdexcept>
#include <vector>

#include "game/video/cursors.h"
#include "runtime/runtime.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kDtor = video::cursor_object_destroy, kObject = 0x8023C000, kBlock = 0x8023C100;
constexpr uint32_t kText = 0x80300000, kDelims = 0x80300100;

std::vector<int> g_statuses;
void record_exit(int status) { g_statuses.push_back(status); }

// Deliberately not the C runtime fixture: that one clears the state by hand.
class CrtHostStateResetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_statuses.clear();
    crt_set_exit_hook(&record_exit);
  }
  void TearDown() override { crt_set_exit_hook(nullptr); }
};

TEST_F(CrtHostStateResetTest, StrtokForgetsThePreviousStringAcrossAReset) {
  put_str(kText, "one two");
  put_str(kDelims, " ");
  EXPECT_EQ(hle_strtok(kText, kDelims), kText);  // saved position: "two"
  runtime_reset();
  // The next run puts its own text at the same place and continues without a string first.
  put_str(kText, "alpha beta");
  put_str(kDelims, " ");
  EXPECT_EQ(hle_strtok(0, kDelims), 0u);
}

TEST_F(CrtHostStateResetTest, GlobalObjectChainStartsEmptyAcrossAReset) {
  // The game registers its static objects with the same blocks every run: after a reset the
  // chain must not still lead to the block, or registering it again links it to itself.
  int calls = 0;
  Fake dtor(kDtor, [&](Ctx*) {
    if (++calls > 4) throw std::runtime_error("global-object chain loops");
  });
  hle___register_global_object(kObject, kDtor, kBlock);
  runtime_reset();
  hle___register_global_object(kObject, kDtor, kBlock);
  EXPECT_EQ(R32(kBlock + 0), 0u) << "the block is the only one in the chain";
  crt::exit(&c, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(g_statuses, std::vector<int>{0});
}
}  // namespace
