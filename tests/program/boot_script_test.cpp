// The boot script's check at guest address 0, called as main and as anything else calls it.
#include "program/boot_script.h"

#include "game/flow/main_module.h"
#include "tests/support/guest_test.h"

namespace {
class ProgramBootScriptTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(flow::kBootFileName, "boot.txt");
    put_str(flow::kFrontEndModeName, "frontend");
    put_str(flow::kGameModeName, "game");
  }
  Fake zero{0u, boot_script_no_mode_step};
};

// Main's call of its mode step while none is chosen: the run ends with status 1 and the message.
TEST_F(ProgramBootScriptTest, MainsCallEndsTheRunWithTheRunModes) {
  c.pc = flow::main;  // the running function: the call sets lr to it
  EXPECT_EXIT(call(&c, 0u), ::testing::ExitedWithCode(1),
              "boot file boot.txt: its first line \"\" names no run mode; .* among \"frontend\", "
              "\"game\"");
}

// Any other call at address 0 is a dispatch miss as before.
TEST_F(ProgramBootScriptTest, ACallFromElsewhereIsTheUsualDispatchMiss) {
  for (uint32_t caller : {0u, flow::main + 4, flow::game_startup.addr}) {
    c.pc = caller;
    try {
      call(&c, 0u);
      ADD_FAILURE() << "no miss for a call from " << std::hex << caller;
    } catch (const DispatchFailure& e) {
      EXPECT_NE(std::string(e.what()).find("no function at 00000000"), std::string::npos)
          << e.what();
    }
  }
}
}  // namespace
