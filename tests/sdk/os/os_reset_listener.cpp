// Gives every test of the binary a fresh OS and video stand-in, as the runtime's own reset does
// for memory, interrupts and the clock: threads of an earlier test are forgotten (their host
// threads stay parked) and the calling test thread becomes the default thread again.
#include <gtest/gtest.h>

#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

namespace {
class OsResetListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    os_reset();
    vi_reset();
  }
};

[[maybe_unused]] const bool g_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new OsResetListener);
  return true;
}();
}  // namespace
