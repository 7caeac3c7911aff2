// The test harness's handling of guest access faults: a fault inside a call from a test fails
// that test with the guest address and the running function, and the process runs on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/guest.h"
#include "runtime/thread.h"
#include "tests/support/guest_test.h"

namespace guest_fault_test {
GUEST_DECL(test_store, 817E0300, void(uint32_t addr, uint32_t value));
GUEST_DECL(test_store_in_frame, 817E0310, void(uint32_t addr));
GUEST_DECL(test_neighbour, 817E0320, void(uint32_t addr));
GUEST_DECL(test_inner_neighbour, 817E0330, void());
}  // namespace guest_fault_test
using namespace guest_fault_test;

GUEST_FN(817E0300, 16, test_store) { W32(c->r[3], c->r[4]); }
// The store from inside a guest stack frame, so that the fault leaves a frame behind.
GUEST_FN(817E0310, 16, test_store_in_frame) {
  GuestFrame frame(c, 32);
  W32(frame.at(0), 1);
  test_store(c, c->r[3], 7u);
}

namespace {
constexpr uint32_t kPastMem1 = 0x81800010u;

// What the statements of EXPECT_FATAL_FAILURE (static functions) work on.
Ctx g_ctx;
uint32_t g_addr = 0;
HThread* g_main = nullptr;

void reset_ctx() {
  g_ctx = Ctx{};
  g_ctx.r[1] = kTestStackTop;
}

// A call that faults, as a test makes it. The exception that ends the test is caught here, so
// that the test of the harness goes on and can look at what the fault left.
void store_outside() {
  try {
    test_store_in_frame(&g_ctx, g_addr);
  } catch (const testing::AssertionException&) {
    return;
  }
  ADD_FAILURE() << "the faulting call returned";
}

// The fault inside a fake's body, which has set up a fake of its own for the call.
void store_outside_from_a_fake() {
  Fake neighbour(test_neighbour, [](Ctx* k) {
    Fake inner(test_inner_neighbour);
    test_store(k, k->r[3], 1u);
  });
  try {
    test_store_in_frame(&g_ctx, 0x80001000u);  // a valid store first, then the neighbour's
    test_neighbour(&g_ctx, g_addr);
  } catch (const testing::AssertionException&) {
    return;
  }
  ADD_FAILURE() << "the faulting call returned";
}

// A guest thread whose call faults; the thread ends and the baton comes back.
void store_outside_on_a_guest_thread() {
  set_thread_exit_hook([](HThread*) { return g_main; });
  HThread* t = hthread_create(
      [](HThread* self) {
        self->ctx.r[1] = kTestStackTop;
        test_store(&self->ctx, g_addr, 1u);
        ADD_FAILURE() << "the faulting call returned";
      },
      0, "faulter");
  baton_switch(t);
}

class GuestFaultTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    reset_ctx();
  }
};

TEST_F(GuestFaultTest, FailsTheTestWithTheAddressAndTheRunningFunction) {
  // Past MEM1, below it, between MEM2 and the mirror; each fault again after the one before.
  for (uint32_t addr : {kPastMem1, 0x00000100u, 0x94000000u, kPastMem1}) {
    SCOPED_TRACE(addr);
    g_addr = addr;
    char want[96];
    std::snprintf(want, sizeof want,
                  "guest access outside guest memory at %08X, in 817E0300 test_store "
                  "(lr=817E0310)",
                  addr);
    EXPECT_FATAL_FAILURE(store_outside(), want);
    // The context is as the call found it: no function running, the frame's r1 given back.
    EXPECT_EQ(g_ctx.pc, 0u);
    EXPECT_EQ(g_ctx.r[1], kTestStackTop);
  }
  // Guest memory and calls work on.
  test_store(&g_ctx, 0x80001000u, 0x12345678u);
  EXPECT_EQ(R32(0x80001000u), 0x12345678u);
}

TEST_F(GuestFaultTest, FakesLeftBehindByTheFaultGiveTheirEntriesBack) {
  g_addr = kPastMem1;
  EXPECT_FATAL_FAILURE(store_outside_from_a_fake(),
                       "guest access outside guest memory at 81800010, in 817E0300 test_store "
                       "(lr=817E0320)");
  EXPECT_EQ(fn_resolve(test_inner_neighbour), nullptr);
  EXPECT_EQ(fn_resolve(test_neighbour), nullptr);
  // The slots are free again: a new fake at the inner address answers.
  Fake again(test_inner_neighbour);
  test_inner_neighbour(&c);
  EXPECT_EQ(again.count(), 1u);
}

TEST_F(GuestFaultTest, FaultOnAGuestThreadEndsThatThread) {
  g_main = hthread_self() ? hthread_self() : hthread_boot();
  g_addr = kPastMem1;
  EXPECT_FATAL_FAILURE_ON_ALL_THREADS(store_outside_on_a_guest_thread(),
                                      "guest access outside guest memory at 81800010, in "
                                      "817E0300 test_store (lr=00000000) (on guest thread "
                                      "faulter)");
  EXPECT_EQ(hthread_running(), g_main);
  test_store(&c, 0x80001000u, 5u);
  EXPECT_EQ(R32(0x80001000u), 5u);
}

TEST(GuestFaultDeathTest, FaultOutsideAGuardedCallKeepsTheProgramsHandling) {
  // The test's own store, not inside a call into guest code.
  EXPECT_EXIT(put_u32(kPastMem1, 1), ::testing::ExitedWithCode(3),
              "guest access outside guest memory at 81800010");
}

// ---- The binary runs on ---------------------------------------------------------------------
// Two tests registered only in the nested run below: the first ends in a fault.
class FaultingDemo : public GuestTest {
  void TestBody() override {
    test_store(&c, kPastMem1, 1u);
    ADD_FAILURE() << "went on after the fault";
  }
};
class PassingDemo : public GuestTest {
  void TestBody() override {
    test_store(&c, 0x80001000u, 9u);
    EXPECT_EQ(R32(0x80001000u), 9u);
  }
};
constexpr const char* kDemoVariable = "DM_GUEST_FAULT_DEMO";
const bool g_demo_registered = [] {
  if (!std::getenv(kDemoVariable)) return false;
  testing::RegisterTest("GuestFaultDemo", "Faults", nullptr, nullptr, __FILE__, __LINE__,
                        []() -> GuestTest* { return new FaultingDemo; });
  testing::RegisterTest("GuestFaultDemo", "PassesAfter", nullptr, nullptr, __FILE__, __LINE__,
                        []() -> GuestTest* { return new PassingDemo; });
  return true;
}();

// `env` with the outer run's test-runner settings removed: the nested run is a run of its own, so
// it must not take the outer run's shard (it would run none or part of its two tests), report
// file, fail-fast or brief output.
std::string env_without_runner_settings() {
  std::string command = "env";
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string name(entry.substr(0, entry.find('=')));
    if (name.starts_with("GTEST_") || name.starts_with("TESTBRIDGE_") ||
        name == "XML_OUTPUT_FILE" || name == "TEST_PREMATURE_EXIT_FILE")
      command += " -u '" + name + "'";
  }
  return command;
}

TEST(GuestFaultBinaryTest, FaultingTestFailsAndTheNextOneRuns) {
  ASSERT_FALSE(g_demo_registered);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string command = env_without_runner_settings() + " " + kDemoVariable + "=1 '" + self +
                              "' --gtest_filter='GuestFaultDemo.*' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  const auto has = [&](const std::string& part) { return out.find(part) != std::string::npos; };
  EXPECT_TRUE(has("guest access outside guest memory at 81800010, in 817E0300 test_store")) << out;
  EXPECT_TRUE(has("[  FAILED  ] GuestFaultDemo.Faults")) << out;
  EXPECT_TRUE(has("[       OK ] GuestFaultDemo.PassesAfter")) << out;
  EXPECT_FALSE(has("went on after the fault")) << out;
  EXPECT_TRUE(has("1 FAILED TEST")) << out;
}
}  // namespace
