// The test binary runs the runtime on the virtual clock; a call to a guest address without a
// function, and a guest access outside guest memory, fail the running test instead of ending
// the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
  // Saves go to a folder of this run, never the user's.
  const std::filesystem::path nand =
      std::filesystem::temp_directory_path() / ("dm_test_nand_" + std::to_string(::getpid()));
  ::setenv("DUNMARROW_NAND", nand.c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  runtime_init(ClockMode::Virtual);
  set_dispatch_miss_hook(throw_dispatch_failure);
  guest_fault_recovery_install();
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(nand, ec);
  return result;
}
