// The test binary runs the runtime on the virtual clock; a call to a guest address without a
// function fails the test with the dispatch message instead of ending the process.
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "tests/support/guest_test.h"

namespace {
// Reported as a failure of the running test even when it happens on another guest thread,
// whose host stack the exception then unwinds.
[[noreturn]] void throw_dispatch_failure(const std::string& message) {
  if (hthread_self() && hthread_self()->name != "boot" && hthread_self()->entry)
    ADD_FAILURE() << message << " (on guest thread " << hthread_self()->name << ")";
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
