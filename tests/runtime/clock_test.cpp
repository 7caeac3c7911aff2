#include "runtime/clock.h"

#include <time.h>

#include <atomic>

#include "runtime/irq.h"
#include "runtime/platform.h"
#include "tests/support/guest_test.h"

namespace {
class RuntimeClockTest : public GuestTest {};

TEST_F(RuntimeClockTest, VirtualTimeMovesOnlyWhenAdvancedAndEventsFireInOrder) {
  EXPECT_EQ(clock_mode(), ClockMode::Virtual);
  EXPECT_EQ(clock_now(), 0u);
  std::vector<std::string> fired;
  clock_at(300, [&] { fired.push_back("c@" + std::to_string(clock_now())); });
  clock_at(100, [&] {
    fired.push_back("a@" + std::to_string(clock_now()));
    clock_at(150, [&] { fired.push_back("nested@" + std::to_string(clock_now())); });
  });
  clock_at(100, [&] { fired.push_back("b@" + std::to_string(clock_now())); });
  EventId gone = clock_at(200, [&] { fired.push_back("cancelled"); });
  clock_cancel(gone);
  clock_advance(250);
  EXPECT_EQ(clock_now(), 250u);
  EXPECT_EQ(fired, (std::vector<std::string>{"a@100", "b@100", "nested@150"}));
  clock_advance_to(300);
  EXPECT_EQ(fired.back(), "c@300");
  EXPECT_FALSE(clock_next_event());
}

// Time that passes while the process is stopped: the events due meanwhile fire afterwards, in
// their order, late (the clock reads the time the process went on), and later ones wait.
TEST_F(RuntimeClockTest, EventsDueWhileStoppedFireLateInOrder) {
  std::vector<std::string> fired;
  clock_at(200, [&] { fired.push_back("b@" + std::to_string(clock_now())); });
  clock_at(100, [&] { fired.push_back("a@" + std::to_string(clock_now())); });
  clock_at(600, [&] { fired.push_back("c@" + std::to_string(clock_now())); });
  clock_advance_to(50);
  clock_advance_stopped_to(500);
  EXPECT_EQ(clock_now(), 500u);
  EXPECT_EQ(fired, (std::vector<std::string>{"a@500", "b@500"}));
  clock_advance_to(600);
  EXPECT_EQ(fired.back(), "c@600");
}

TEST_F(RuntimeClockTest, TimeBaseConversions) {
  EXPECT_EQ(kTimeBaseHz, 60'750'000u);
  EXPECT_EQ(ticks_from_ms(1000), kTimeBaseHz);
  EXPECT_EQ(ticks_from_ns(1'000'000'000), kTimeBaseHz);
  EXPECT_EQ(ns_from_ticks(kTimeBaseHz), 1'000'000'000u);
  EXPECT_EQ(mftb(), clock_now());
}

// Past the products that fit in 64 bits the conversions stay exact, and saturate where the
// result itself does not fit: a far deadline must not wrap round to a near one.
TEST_F(RuntimeClockTest, TimeBaseConversionsOfFarTimesSaturate) {
  constexpr uint64_t kFar = 1ull << 58;  // ticks; times 4000 does not fit
  EXPECT_EQ(ns_from_ticks(kFar), uint64_t((static_cast<unsigned __int128>(kFar) * 4000) / 243));
  EXPECT_GT(ns_from_ticks(kFar), kFar);
  EXPECT_EQ(ns_from_ticks(1ull << 62), UINT64_MAX);
  EXPECT_EQ(ns_from_ticks(UINT64_MAX), UINT64_MAX);
  EXPECT_EQ(ticks_from_ns(UINT64_MAX),
            uint64_t((static_cast<unsigned __int128>(UINT64_MAX) * 243) / 4000));
  EXPECT_EQ(ticks_from_ms(UINT64_MAX / 1000), UINT64_MAX);
  EXPECT_EQ(saturating_add(UINT64_MAX - 5, 5), UINT64_MAX);
  EXPECT_EQ(saturating_add(UINT64_MAX - 5, 6), UINT64_MAX);
  EXPECT_EQ(saturating_add(7, 5), 12u);
}

TEST_F(RuntimeClockTest, WaitSpansNeverGoNegativeOrOverflow) {
  using std::chrono::nanoseconds;
  struct Case {
    uint64_t now, deadline;
    nanoseconds want;
  } cases[] = {
      {1000, 999, nanoseconds(0)},     {1000, 1000, nanoseconds(0)},
      {1000, 1500, nanoseconds(500)},  {5, UINT64_MAX, nanoseconds(kPlatformMaxWaitNs)},
      {UINT64_MAX, 0, nanoseconds(0)},
  };
  for (const Case& k : cases)
    EXPECT_EQ(platform_wait_span(k.now, k.deadline), k.want) << k.now << " -> " << k.deadline;
}

// ---- The real clock's own waits ----------------------------------------------------------------
//
// These few tests wait for real, about 200 ms each. They assert on CPU time, which a spinning
// wait inflates and a loaded machine does not, rather than on elapsed time.

uint64_t cpu_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000'000ull + uint64_t(ts.tv_nsec);
}

class RealClockWaitTest : public GuestTest, public ::testing::WithParamInterface<uint64_t> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    clock_set_mode(ClockMode::Real);
  }
  void TearDown() override { clock_set_mode(ClockMode::Virtual); }
};

// No deadline, one past what the conversion to host time holds, and one near the largest tick:
// the idle wait sleeps until the timer posts an interrupt 200 ms later, and then delivers it.
// A far event scheduled first must not fire early.
TEST_P(RealClockWaitTest, IdleWaitSleepsUntilAnInterruptComes) {
  constexpr uint64_t kDelayTicks = kTimeBaseHz / 5;  // 200 ms
  std::atomic<bool> far_fired{false};
  clock_at(1ull << 62, [&] { far_fired = true; });
  std::atomic<int> delivered{0};
  clock_at(clock_now() + kDelayTicks, [&] { post_irq([&](Ctx*) { ++delivered; }); });
  const uint64_t thread_before = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  const uint64_t process_before = cpu_ns(CLOCK_PROCESS_CPUTIME_ID);
  const uint64_t deadline = GetParam();
  bool idle = deadline == UINT64_MAX ? clock_idle(&c) : clock_idle(&c, deadline);
  // A wait that ends early drains nothing: wait again, as the scheduler's loop does.
  while (idle && delivered == 0 && clock_now() < kDelayTicks * 3)
    idle = deadline == UINT64_MAX ? clock_idle(&c) : clock_idle(&c, deadline);
  const uint64_t thread_cpu = cpu_ns(CLOCK_THREAD_CPUTIME_ID) - thread_before;
  const uint64_t process_cpu = cpu_ns(CLOCK_PROCESS_CPUTIME_ID) - process_before;
  EXPECT_TRUE(idle);
  EXPECT_EQ(delivered, 1);
  EXPECT_GE(clock_now(), kDelayTicks) << "the wait ended before the interrupt was due";
  EXPECT_FALSE(far_fired) << "an event 2^62 ticks away fired";
  EXPECT_LT(thread_cpu, 50'000'000u) << "the waiting thread spun";
  EXPECT_LT(process_cpu, 100'000'000u) << "some thread spun while the clock waited";
}

INSTANTIATE_TEST_SUITE_P(Deadlines, RealClockWaitTest,
                         ::testing::Values(UINT64_MAX, 1ull << 62, UINT64_MAX - 1),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                           return info.param == UINT64_MAX   ? std::string("NoDeadline")
                                  : info.param == 1ull << 62 ? std::string("FarDeadline")
                                                             : std::string("LargestDeadline");
                         });

// A deadline that passes first ends the wait with nothing delivered, without spinning.
TEST_F(RealClockWaitTest, IdleWaitEndsAtItsDeadline) {
  const uint64_t deadline = clock_now() + kTimeBaseHz / 10;  // 100 ms
  const uint64_t thread_before = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  EXPECT_TRUE(clock_idle(&c, deadline));
  EXPECT_GE(clock_now(), deadline);
  EXPECT_LT(cpu_ns(CLOCK_THREAD_CPUTIME_ID) - thread_before, 30'000'000u);
}

TEST_F(RuntimeClockTest, RetraceInterruptsArriveAt5994Hz) {
  static int retraces = 0;
  retraces = 0;
  set_irq_handler(kIrqRetrace, [](Ctx*, int) { ++retraces; });
  uint64_t before = retrace_count();
  retrace_start();
  const uint64_t period = uint64_t(double(kTimeBaseHz) / kRetraceHz + 0.5);
  clock_advance(period - 1);
  irq_check(&c);
  EXPECT_EQ(retraces, 0);
  clock_advance(1);
  irq_check(&c);
  EXPECT_EQ(retraces, 1);
  clock_advance_to(kTimeBaseHz * 10);  // ten seconds: 599.4 retraces
  irq_check(&c);
  EXPECT_EQ(retraces, 599);
  EXPECT_EQ(retrace_count() - before, 599u);
  retrace_stop();
  clock_advance(kTimeBaseHz);
  irq_check(&c);
  EXPECT_EQ(retraces, 599);
}

TEST_F(RuntimeClockTest, DecrementerFiresWhenItPassesZero) {
  static int decs = 0;
  decs = 0;
  set_irq_handler(kIrqDecrementer, [](Ctx*, int) { ++decs; });
  dec_write(1000);
  clock_advance(1000);
  EXPECT_EQ(dec_read(), 0u);
  irq_check(&c);
  EXPECT_EQ(decs, 0);
  clock_advance(1);
  EXPECT_EQ(dec_read(), 0xFFFFFFFFu);
  irq_check(&c);
  EXPECT_EQ(decs, 1);
  dec_write(50);
  dec_write(1u << 31);  // negative: rewriting cancels, nothing pending
  clock_advance(100);
  irq_check(&c);
  EXPECT_EQ(decs, 1);
}

TEST_F(RuntimeClockTest, IdleAdvancesToTheNextEventOrDeadline) {
  int delivered = 0;
  clock_at(5000, [&] { post_irq([&](Ctx*) { ++delivered; }); });
  c.msr &= ~kMsrEE;  // idle delivery does not depend on the caller's mask
  EXPECT_TRUE(clock_idle(&c));
  EXPECT_EQ(clock_now(), 5000u);
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(clock_idle(&c, 7000));
  EXPECT_EQ(clock_now(), 7000u);
  EXPECT_FALSE(clock_idle(&c)) << "nothing can ever arrive";
}
}  // namespace
