/*
 * Checks that guest threads run one at a time and pass control by hand. A test makes workers with
 * hthread_create, which does not start them, and baton_switch then runs the chosen thread until
 * something switches back to the caller. A thread that ends has nobody to return to by itself, so
 * the exit hook names the next thread, here the main one.
 */
#include "runtime/thread.h"

#include "tests/support/guest_test.h"

namespace {
HThread* test_thread() {
  // Booted at most once and then kept, since the static outlives each test's fixture.
  static HThread* self = hthread_self() ? hthread_self() : hthread_boot();
  return self;
}

class RuntimeThreadTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    main_ = test_thread();
  }
  HThread* main_ = nullptr;
};

TEST_F(RuntimeThreadTest, SwitchesHandTheBatonBackAndForth) {
  std::vector<std::string> order;
  HThread* worker = hthread_create(
      [&](HThread* self) {
        EXPECT_EQ(hthread_self(), self);
        EXPECT_EQ(hthread_running(), self);
        order.push_back("worker 1");
        baton_switch(main_);
        order.push_back("worker 2");
        self->ctx.r[3] = 42;
        baton_switch(main_);
      },
      0, "worker");
  EXPECT_FALSE(worker->started);
  order.push_back("main 1");
  baton_switch(worker);
  EXPECT_TRUE(worker->started);
  EXPECT_EQ(hthread_running(), main_);
  order.push_back("main 2");
  baton_switch(worker);
  order.push_back("main 3");
  EXPECT_EQ(order,
            (std::vector<std::string>{"main 1", "worker 1", "main 2", "worker 2", "main 3"}));
  // Set while the worker ran; it is now parked in its second baton_switch, so its registers can be
  // read.
  EXPECT_EQ(worker->ctx.r[3], 42u);
  baton_switch(main_);  // to oneself: nothing
}

HThread* g_after_exit = nullptr;
// Captures nothing, so the target comes from g_after_exit, which a test must set before its thread
// ends.
HThread* exit_to_main(HThread*) { return g_after_exit; }

TEST_F(RuntimeThreadTest, ExitingUnwindsAndTheHookPicksTheNextThread) {
  g_after_exit = main_;
  set_thread_exit_hook(exit_to_main);
  bool after_exit_ran = false;
  HThread* t = hthread_create(
      [&](HThread*) {
        W32(0x80002000, 1);
        hthread_exit();
        after_exit_ran = true;
      },
      0x80400000, "ender");
  baton_switch(t);
  EXPECT_TRUE(t->exited);
  EXPECT_FALSE(after_exit_ran);
  EXPECT_EQ(R32(0x80002000), 1u);
  EXPECT_EQ(hthread_running(), main_);
  EXPECT_EQ(t->os_thread, 0x80400000u);
}

TEST_F(RuntimeThreadTest, ManyThreadsRunOneAtATime) {
  constexpr int kThreads = 8;
  int inside = 0, max_inside = 0, steps = 0;
  std::vector<HThread*> ts;
  for (int i = 0; i < kThreads; ++i)
    ts.push_back(hthread_create([&](HThread*) {
      for (;;) {
        // No switch happens between the two counts, so a second thread here would raise max_inside
        // to 2.
        ++inside;
        max_inside = std::max(max_inside, inside);
        ++steps;
        --inside;
        baton_switch(main_);
      }
    }));
  for (int round = 0; round < 50; ++round)
    for (HThread* t : ts) baton_switch(t);
  EXPECT_EQ(steps, kThreads * 50);
  EXPECT_EQ(max_inside, 1);
}
}  // namespace

namespace {
TEST_F(RuntimeThreadTest, AHostFailureEndsOnlyThatGuestThread) {
  g_after_exit = main_;
  set_thread_exit_hook(exit_to_main);
  HThread* t = hthread_create([](HThread*) { throw std::runtime_error("boom"); }, 0, "failing");
  baton_switch(t);
  EXPECT_TRUE(t->exited);
  EXPECT_EQ(hthread_running(), main_);
}
}  // namespace
