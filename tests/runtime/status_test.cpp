/*
 * Checks what the runtime writes when the process dies, and the dump it gives on request. Each
 * death test runs its block in a child process, so the log stream, registers and fault hook
 * changed there never reach the other tests; the parent matches the exit status and the child's
 * standard error. The two guest functions exist to be named in those dumps.
 */
#include "runtime/status.h"

#include <csignal>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/thread.h"
#include "tests/support/guest_test.h"

namespace status_test {
GUEST_DECL(test_fault_reader, 817E0100, uint32_t(uint32_t addr));
GUEST_DECL(test_endless_recursion, 817E0110, uint32_t(uint32_t depth));
}  // namespace status_test
using namespace status_test;

GUEST_FN(817E0100, 16, test_fault_reader) { c->r[3] = R32(c->r[3]); }
// Calls itself through the runtime for ever (the result is used, so it is no tail call).
GUEST_FN(817E0110, 16, test_endless_recursion) {
  c->r[3] = test_endless_recursion(c, c->r[3] + 1) + 1;
}

namespace {
// No guest function is running here, so pc, lr and r3 are planted by hand and the pattern looks
// for all three in the dump.
TEST(RuntimeStatusDeathTest, AbortWritesTheDumpAndEndsWithStatus3) {
  EXPECT_EXIT(
      {
        log_set_stream(stderr);
        HThread* t = hthread_self() ? hthread_self() : hthread_boot();
        t->ctx.pc = test_fault_reader;
        t->ctx.lr = 0x80001000;
        t->ctx.r[3] = 0xDEADBEEF;
        std::abort();
      },
      ::testing::ExitedWithCode(3),
      "fatal: SIGABRT(.|\n)*in 817E0100 test_fault_reader  lr=80001000(.|\n)*DEADBEEF");
}

// With the log in a file (which gets the dump) the user is told on standard error too, under the
// program's name.
TEST(RuntimeStatusDeathTest, AFatalErrorIsSaidOnStandardErrorBesideTheLog) {
  // Anchored at both ends, so this one line must be the whole of standard error.
  EXPECT_EXIT(
      {
        log_set_stream(std::tmpfile());
        std::abort();
      },
      ::testing::ExitedWithCode(3), "^dunmarrow: fatal: SIGABRT\n$");
}

TEST(RuntimeStatusDeathTest, GuestAccessOutsideMemoryNamesTheAddress) {
  EXPECT_EXIT(
      {
        status_set_guest_fault_hook(nullptr);  // the program's handling, without the tests'
        log_set_stream(stderr);
        HThread* t = hthread_self() ? hthread_self() : hthread_boot();
        t->ctx.r[3] = 0x81800010;  // just past MEM1
        t->ctx.lr = 0x80002000;
        test_fault_reader.tail(&t->ctx);
      },
      ::testing::ExitedWithCode(3),
      "guest access outside guest memory at 81800010(.|\n)*in 817E0100 test_fault_reader");
}

// The pattern takes any hex addresses, as the host stack moves between runs, but wants the
// recursing function named after them.
TEST(RuntimeStatusDeathTest, HostStackOverflowHasItsOwnLine) {
  EXPECT_EXIT(
      {
        log_set_stream(stderr);
        HThread* t = hthread_self() ? hthread_self() : hthread_boot();
        test_endless_recursion(&t->ctx, 0u);
      },
      ::testing::ExitedWithCode(3),
      "fatal: host stack overflow at 0x[0-9a-f]+ \\(stack 0x[0-9a-f]+-0x[0-9a-f]+\\): a "
      "recursion that does not end(.|\n)*test_endless_recursion");
}

TEST(RuntimeStatusTest, DumpListsEveryGuestThread) {
  HThread* t = hthread_self() ? hthread_self() : hthread_boot();
  t->ctx.pc = test_fault_reader;
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  status_dump_all(f, "hang: no frame for 8 s");
  // Closing comes before reading: open_memstream brings buf and len up to date only on a flush or
  // close. The buffer is then ours to free.
  std::fclose(f);
  std::string text(buf, len);
  std::free(buf);
  EXPECT_NE(text.find("[status] hang: no frame for 8 s"), std::string::npos);
  EXPECT_NE(text.find("thread " + t->name + ": in 817E0100 test_fault_reader"), std::string::npos)
      << text;
}
}  // namespace
