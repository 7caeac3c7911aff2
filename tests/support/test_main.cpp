// The test binary runs the runtime on the virtual clock; a call to a guest address without a
// function fails the test with the dispatch message instead of ending the process.
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/table.h"
#include "tests/support/guest_test.h"

namespace {
[[noreturn]] void throw_dispatch_failure(const std::string& message) {
  throw DispatchFailure(message);
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  runtime_init(ClockMode::Virtual);
  set_dispatch_miss_hook(throw_dispatch_failure);
  return RUN_ALL_TESTS();
}
