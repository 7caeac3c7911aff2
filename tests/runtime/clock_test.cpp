#include "runtime/clock.h"

#include "runtime/irq.h"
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

TEST_F(RuntimeClockTest, TimeBaseConversions) {
  EXPECT_EQ(kTimeBaseHz, 60'750'000u);
  EXPECT_EQ(ticks_from_ms(1000), kTimeBaseHz);
  EXPECT_EQ(ticks_from_ns(1'000'000'000), kTimeBaseHz);
  EXPECT_EQ(ns_from_ticks(kTimeBaseHz), 1'000'000'000u);
  EXPECT_EQ(mftb(), clock_now());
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
