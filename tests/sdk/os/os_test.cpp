/*
 * Checks the OS calls for time, interrupts, report output, start-up and ending the run. Most tests
 * place arguments where a guest caller would, in the registers of the shared context `c`, on its
 * stack or in guest memory, then compare registers, memory or captured log text. The expected
 * ticks count from a clock that starts at zero in the test. The calls that end the process run
 * inside gtest's exit assertions, so the test binary itself survives them.
 */
#include "sdk/os/os.h"

#include <string>

#include "runtime/clock.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
class OsTest : public GuestTest {};

// The cases share one running clock, so their order matters and each `after` builds on the one
// before. Case two moves the clock from 1005 to 0xFFFFFFF0, and sleeping 0x20 then carries into
// the high word, giving 0x1'0000'0010.
TEST_F(OsTest, GetTimeReturnsBothWordsAndSleepTicksTakesThem) {
  struct Case {
    uint64_t advance;  // clock moved before the call
    uint32_t hi, lo;   // sleep argument
    uint64_t after;    // clock after the sleep
  };
  const Case cases[] = {
      {5, 0, 1000, 1005},
      {0xFFFFFFF0ull - 1005, 0, 0x20, 0x1'0000'0010ull},  // the sleep crosses the low word's wrap
      {0, 1, 0, 0x2'0000'0010ull},                        // high word only
      {0, 0, 0, 0x2'0000'0010ull},                        // zero: no time passes
      {0, 0xFFFFFFFF, 0xFFFFFF00, 0x2'0000'0010ull},      // negative: no time passes
  };
  for (const Case& k : cases) {
    clock_advance(k.advance);
    // The two words join into a signed count: 0xFFFFFFFF and 0xFFFFFF00 make -256, which has to
    // end at once instead of counting as a huge unsigned wait.
    os::OSSleepTicks(&c, int64_t(uint64_t(k.hi) << 32 | k.lo));
    EXPECT_EQ(uint64_t(os::OSGetTime(&c)), k.after) << k.lo;
    // A 64-bit result comes back with its high word in r3 and its low word in r4. The tick call
    // gives the low word alone, so it wraps to 0x10 in the second case.
    EXPECT_EQ(c.r[3], uint32_t(k.after >> 32)) << k.lo;
    EXPECT_EQ(c.r[4], uint32_t(k.after)) << k.lo;
    EXPECT_EQ(hle_OSGetTick(), uint32_t(k.after));
  }
}

TEST_F(OsTest, InterruptEnableFollowsTheMsrAndDeliversWhatIsPending) {
  int delivered = 0;
  // Disable, restore and enable return the previous state: 1 if interrupts were on, 0 if they were
  // off.
  EXPECT_EQ(hle_OSDisableInterrupts(&c), 1u);
  EXPECT_EQ(c.msr & kMsrEE, 0u);
  post_irq([&](Ctx*) { ++delivered; });
  // With the enable bit clear, even an explicit poll has to leave the interrupt queued.
  irq_check(&c);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(hle_OSDisableInterrupts(&c), 0u);
  EXPECT_EQ(hle_OSRestoreInterrupts(&c, 1), 0u);
  EXPECT_EQ(delivered, 1) << "enabling delivers the pending interrupt";
  EXPECT_NE(c.msr & kMsrEE, 0u);
  EXPECT_EQ(hle_OSRestoreInterrupts(&c, 0), 1u);
  EXPECT_EQ(c.msr & kMsrEE, 0u);
  EXPECT_EQ(hle_OSEnableInterrupts(&c), 0u);
  EXPECT_EQ(hle_OSEnableInterrupts(&c), 1u);
}

TEST_F(OsTest, ReportFormatsFromRegistersAndTheStack) {
  struct Case {
    const char* fmt;
    std::initializer_list<uint32_t> words;  // r4.. then the stack's parameter area
    double f1;
    const char* expected;
  };
  constexpr uint32_t kStr = 0x80300100;
  put_str(kStr, "disc");
  const Case cases[] = {
      {"%d %u %x %X%%\n",
       {uint32_t(-5), 4000000000u, 0xBEEF, 0xBEEF},
       0,
       "-5 4000000000 beef BEEF%"},
      {"[%5d|%-4d|%03u]", {42, 7, 9}, 0, "[   42|7   |009]"},
      {"%s=%c %08X", {kStr, 'Q', 0x1A2B}, 0, "disc=Q 00001A2B"},
      {"t=%.2f ms", {}, 3.14159, "t=3.14 ms"},
      {"%d %d %d %d %d %d %d %d %d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, "1 2 3 4 5 6 7 8 9"},
  };
  constexpr uint32_t kFmt = 0x80300000;
  for (const Case& k : cases) {
    put_str(kFmt, k.fmt);
    c.r[3] = kFmt;
    int r = 4;
    uint32_t stack = c.r[1] + 8;
    for (uint32_t w : k.words) {
      // r4 to r10 hold the first seven words and the rest go to the stack from r1 + 8. In the
      // nine-number case, 8 lands at r1 + 8 and 9 at r1 + 12.
      if (r <= 10)
        c.r[r++] = w;
      else
        put_u32(stack, w), stack += 4;
    }
    c.f[1][0] = k.f1;
    set_cr_bit(&c, 6, true);  // the caller passed floating arguments in registers
    // The table leaves out the final newline of the expected text; it is added back when the
    // format ends in one, as in the first case.
    EXPECT_EQ(os_format_report(&c),
              std::string(k.expected) + (k.fmt[std::strlen(k.fmt) - 1] == '\n' ? "\n" : ""))
        << k.fmt;
  }
  LogCapture log;
  put_str(kFmt, "frame %d done\n");
  os::OSReport(&c, kFmt, 12u);
  EXPECT_EQ(log.text(), "[OSReport] frame 12 done\n");
}

// A final newline closes the last line without opening an empty tagged one, a missing one is
// supplied, and empty text logs nothing.
TEST_F(OsTest, ReportTagsEveryLineOfItsText) {
  constexpr uint32_t kFmt = 0x80300000;
  const struct {
    const char* fmt;
    const char* logged;
  } cases[] = {
      {"help:\n  A  select\n  B  apply\n",
       "[OSReport] help:\n[OSReport]   A  select\n[OSReport]   B  apply\n"},
      {"no line end", "[OSReport] no line end\n"},
      {"a\n\nb", "[OSReport] a\n[OSReport] \n[OSReport] b\n"},
      {"", ""},
  };
  for (const auto& k : cases) {
    LogCapture log;
    put_str(kFmt, k.fmt);
    os::OSReport(&c, kFmt);
    EXPECT_EQ(log.text(), k.logged) << k.fmt;
  }
}

TEST_F(OsTest, InitTakesTheArenaAndMakesTheDefaultThread) {
  // The boot globals have to be in place before the init call, which reads them.
  put_u32(boot::kMem1ArenaLo, 0x80400000);
  put_u32(boot::kMem1ArenaHi, 0x81700000);
  hle_OSInit();
  EXPECT_EQ(hle_OSGetMEM1ArenaLo(), 0x80400000u);
  EXPECT_EQ(hle_OSGetMEM1ArenaHi(), 0x81700000u);
  EXPECT_EQ(hle_OSGetCurrentThread(), os::kDefaultThreadRecord);
  EXPECT_EQ(hle_os_thread_get_base_priority(os::kDefaultThreadRecord), 16);
  EXPECT_EQ(R16(os::kDefaultThreadRecord + os::thread::kState), kThreadRunning);
}

using OsDeathTest = OsTest;

TEST_F(OsDeathTest, PanicLogsAndEndsWithStatus3) {
  put_str(0x80300000, "video.c");
  put_str(0x80300100, "unknown tv format %d");
  // File name, line number and format take r3 to r5, so the format's own arguments start at r6.
  c.r[3] = 0x80300000;
  c.r[4] = 222;
  c.r[5] = 0x80300100;
  c.r[6] = 7;
  EXPECT_EXIT(hle_OSPanic(&c), ::testing::ExitedWithCode(3),
              "\\[OSPanic\\] video.c:222: unknown tv format 7");
}

TEST_F(OsDeathTest, PowerAndResetCallsEndTheRunWithStatus0) {
  // The lambdas capture nothing, so they convert to plain function pointers; their `c` is the
  // parameter, not the fixture's member.
  const struct {
    const char* name;
    void (*run)(Ctx*);
  } calls[] = {
      {"os_shutdown_to_standby", [](Ctx* c) { os::os_shutdown_to_standby(c); }},
      {"os_reset_to_system", [](Ctx* c) { os::os_reset_to_system(c, 0u); }},
      {"os_hot_restart", [](Ctx* c) { os::os_hot_restart(c); }},
  };
  for (const auto& k : calls)
    EXPECT_EXIT(k.run(&c), ::testing::ExitedWithCode(0), "\\[os\\] ") << k.name;
}
}  // namespace
