#include "runtime/status.h"

#include <csignal>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/thread.h"
#include "tests/support/guest_test.h"

GUEST_FN(817E0100, 16, "test_fault_reader") { c->r[3] = R32(c->r[3]); }

namespace {
TEST(RuntimeStatusDeathTest, AbortWritesTheDumpAndEndsWithStatus3) {
  EXPECT_EXIT(
      {
        log_set_stream(stderr);
        HThread* t = hthread_self() ? hthread_self() : hthread_boot();
        t->ctx.pc = 0x817E0100;
        t->ctx.lr = 0x80001000;
        t->ctx.r[3] = 0xDEADBEEF;
        std::abort();
      },
      ::testing::ExitedWithCode(3),
      "fatal: SIGABRT(.|\n)*in 817E0100 test_fault_reader  lr=80001000(.|\n)*DEADBEEF");
}

TEST(RuntimeStatusDeathTest, GuestAccessOutsideMemoryNamesTheAddress) {
  EXPECT_EXIT(
      {
        log_set_stream(stderr);
        HThread* t = hthread_self() ? hthread_self() : hthread_boot();
        t->ctx.r[3] = 0x81800010;  // just past MEM1
        t->ctx.lr = 0x80002000;
        dispatch(&t->ctx, 0x817E0100);
      },
      ::testing::ExitedWithCode(3),
      "guest access outside guest memory at 81800010(.|\n)*in 817E0100 test_fault_reader");
}

TEST(RuntimeStatusTest, DumpListsEveryGuestThread) {
  HThread* t = hthread_self() ? hthread_self() : hthread_boot();
  t->ctx.pc = 0x817E0100;
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  status_dump_all(f, "hang: no frame for 8 s");
  std::fclose(f);
  std::string text(buf, len);
  std::free(buf);
  EXPECT_NE(text.find("[status] hang: no frame for 8 s"), std::string::npos);
  EXPECT_NE(text.find("thread " + t->name + ": in 817E0100 test_fault_reader"), std::string::npos)
      << text;
}
}  // namespace
