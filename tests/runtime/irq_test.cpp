/*
 * Checks how queued interrupt callbacks are delivered: posting only queues them, and irq_check
 * runs them once the context it is given has interrupts enabled in its MSR. Each callback works on
 * a copy of that context, so its lasting effects go through guest memory or host variables.
 */
#include "runtime/irq.h"

#include <thread>

#include "tests/support/guest_test.h"

namespace {
class RuntimeIrqTest : public GuestTest {};

TEST_F(RuntimeIrqTest, CallbacksRunOnlyWithInterruptsEnabled) {
  int runs = 0;
  post_irq([&](Ctx*) { ++runs; });
  c.msr &= ~kMsrEE;
  irq_check(&c);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(g_irq_pending.load(), 1u);
  c.msr |= kMsrEE;
  irq_check(&c);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(g_irq_pending.load(), 0u);
  irq_check(&c);
  EXPECT_EQ(runs, 1);
}

TEST_F(RuntimeIrqTest, EachCallbackGetsAMaskedCopyOnALowerStack) {
  c.r[1] = 0x817FFF38;
  c.r[5] = 77;
  Ctx before = c;
  std::vector<uint32_t> seen_r1, seen_msr;
  for (int i = 0; i < 2; ++i)
    post_irq([&](Ctx* k) {
      seen_r1.push_back(k->r[1]);
      seen_msr.push_back(k->msr);
      EXPECT_EQ(k->r[5], 77u);
      k->r[5] = 0;  // must not leak into the running context
      k->r[1] = 0;
      W32(0x80002000, R32(0x80002000) + 1);  // memory carries the effects
    });
  irq_check(&c);
  // Both callbacks start from the interrupted stack, not one below the other: 0x817FFF38 - 0x400 =
  // 0x817FFB38, rounded down to 16 bytes, gives 0x817FFB30 twice.
  EXPECT_EQ(seen_r1,
            (std::vector<uint32_t>{(0x817FFF38 - 1024) & ~15u, (0x817FFF38 - 1024) & ~15u}));
  for (uint32_t m : seen_msr) EXPECT_EQ(m, before.msr & ~kMsrEE);
  EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0) << "running registers unchanged";
  EXPECT_EQ(R32(0x80002000), 2u);
}

// The inner irq_check returns without running callback 3, so 2 is recorded first; the outer call
// goes on until the queue is empty and picks up 3.
TEST_F(RuntimeIrqTest, NestedPollsDoNotReenterAndLaterPostsStillRun) {
  std::vector<int> order;
  post_irq([&](Ctx* k) {
    order.push_back(1);
    post_irq([&](Ctx*) { order.push_back(3); });
    k->msr |= kMsrEE;  // even with interrupts re-enabled, no nested delivery
    irq_check(k);
    order.push_back(2);
  });
  irq_check(&c);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RuntimeIrqTest, FrontPostsJumpTheQueueAndOtherThreadsCanPost) {
  std::vector<int> order;
  post_irq([&](Ctx*) { order.push_back(1); });
  post_irq_front([&](Ctx*) { order.push_back(0); });
  // The join completes the third post before the poll, so the order is fixed.
  std::thread([&] { post_irq([&](Ctx*) { order.push_back(2); }); }).join();
  irq_check(&c);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(RuntimeIrqTest, RaisedInterruptsCallTheirHandler) {
  static int last = -1;
  set_irq_handler(kIrqDsp, [](Ctx* k, int n) {
    last = n;
    k->r[3] = 1;
  });
  raise_interrupt(kIrqDsp);
  raise_interrupt(kIrqIpc);  // no handler: nothing happens
  irq_check(&c);
  EXPECT_EQ(last, int(kIrqDsp));
  EXPECT_EQ(g_irq_pending.load(), 0u);
}
}  // namespace
