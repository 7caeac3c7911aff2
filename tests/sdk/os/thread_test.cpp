/*
 * Checks thread scheduling and mutexes on the emulated clock. Thread bodies are fakes placed at
 * guest entry addresses, and they append to `order`, so a test can compare the exact sequence of
 * switches. The test itself runs as the default thread at priority 16, where a lower number is
 * more urgent. Equal or less urgent threads get their turn when it sleeps or blocks, and equal
 * ones also when it yields, while a more urgent one can take over inside a resume, a priority
 * change or an interrupt poll. Running code costs no ticks, which is why wake-up times can be
 * compared exactly.
 */
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
// Each thread index gets its own record, stack and entry address. Thread 1, for example, has its
// record at 0x80400400, its stack top at 0x80508000 and its entry at 0x80600100.
constexpr uint32_t kRec = 0x80400000, kRecStep = 0x400;
constexpr uint32_t kStack = 0x80500000, kStackStep = 0x4000;
constexpr uint32_t kEntry = 0x80600000;

void sleep_ticks(Ctx* c, uint64_t t) { os::OSSleepTicks(c, int64_t(t)); }

class OsThreadTest : public GuestTest {
 protected:
  // Creates thread i (record, stack and entry address chosen by i) at `prio`.
  uint32_t create(int i, int32_t prio, uint32_t param = 0) {
    uint32_t rec = kRec + kRecStep * uint32_t(i);
    // The stack argument is the top, as the stack grows down, hence i + 1: thread 0 gets
    // 0x80504000 with 0x4000 bytes below it. The final 0 leaves the thread attached, so its record
    // outlives its end until it is detached.
    EXPECT_EQ(hle_OSCreateThread(&c, rec, kEntry + 0x100 * uint32_t(i), param,
                                 kStack + kStackStep * uint32_t(i + 1), kStackStep, prio, 0),
              1u);
    return rec;
  }
  std::vector<std::string> order;
};

TEST_F(OsThreadTest, CreatedThreadWaitsForResumeAndRunsWhenTheCreatorSleeps) {
  uint32_t seen_param = 0, seen_sp = 0;
  Fake entry(kEntry, [&](Ctx* t) {
    seen_param = t->r[3];
    seen_sp = t->r[1];
    order.push_back("A");
    t->r[3] = 99;  // the entry's result becomes the exit value
  });
  uint32_t a = create(0, 16, 0x1234);
  // A new thread starts with a suspend count of 1. Resume returns the count from before the call,
  // so the first resume below gives 1.
  EXPECT_EQ(R32(a + os::thread::kSuspend), 1u);
  EXPECT_EQ(hle_OSIsThreadTerminated(a), 0u);
  sleep_ticks(&c, 10);
  EXPECT_TRUE(order.empty()) << "a created thread runs only once resumed";

  EXPECT_EQ(hle_OSResumeThread(&c, a), 1);
  EXPECT_TRUE(order.empty()) << "an equal priority does not take over";
  EXPECT_EQ(R16(a + os::thread::kState), kThreadReady);
  sleep_ticks(&c, 100);
  EXPECT_EQ(order, std::vector<std::string>{"A"});
  // The two sleeps add up to 10 + 100; the thread's own run added nothing.
  EXPECT_EQ(clock_now(), 110u);
  EXPECT_EQ(seen_param, 0x1234u);
  // The first stack pointer lies 8 bytes below the given top, here 0x80503FF8.
  EXPECT_EQ(seen_sp, kStack + kStackStep - 8);
  EXPECT_EQ(hle_OSIsThreadTerminated(a), 1u);
  EXPECT_EQ(R16(a + os::thread::kState), kThreadMoribund);
  EXPECT_EQ(R32(a + os::thread::kExitValue), 99u);
  EXPECT_EQ(hle_OSGetCurrentThread(), os::kDefaultThreadRecord);
}

TEST_F(OsThreadTest, HigherPriorityTakesOverAtResume) {
  uint32_t current_inside = 0;
  Fake entry(kEntry, [&](Ctx*) {
    current_inside = hle_OSGetCurrentThread();
    order.push_back("high");
  });
  uint32_t a = create(0, 10);
  EXPECT_EQ(hle_os_thread_get_base_priority(a), 10);
  // Priority 10 beats the caller's 16, so the thread runs to its end before this call returns and
  // "high" comes ahead of "main".
  hle_OSResumeThread(&c, a);
  order.push_back("main");
  EXPECT_EQ(order, (std::vector<std::string>{"high", "main"}));
  EXPECT_EQ(current_inside, a);
  EXPECT_EQ(hle_OSGetCurrentThread(), os::kDefaultThreadRecord);
}

TEST_F(OsThreadTest, ReadyThreadsRunByPriorityThenByReadiness) {
  // Threads 0..3 at priorities 20, 18, 18, 17; resumed in index order.
  const int32_t prios[] = {20, 18, 18, 17};
  // The fakes are kept on the heap so that they outlive the loop that makes them. Their bodies run
  // later too, during the sleep, so each captures `i` by value.
  std::vector<std::unique_ptr<Fake>> fakes;
  for (int i = 0; i < 4; ++i) {
    fakes.push_back(std::make_unique<Fake>(
        kEntry + 0x100 * uint32_t(i), [this, i](Ctx*) { order.push_back(std::to_string(i)); }));
    create(i, prios[i]);
  }
  for (int i = 0; i < 4; ++i) hle_OSResumeThread(&c, kRec + kRecStep * uint32_t(i));
  EXPECT_TRUE(order.empty()) << "all are below the main thread's priority 16";
  sleep_ticks(&c, 5);
  // Thread 3 is the most urgent at 17, threads 1 and 2 tie at 18 and keep their resume order, and
  // thread 0 at 20 comes last.
  EXPECT_EQ(order, (std::vector<std::string>{"3", "1", "2", "0"}));
}

TEST_F(OsThreadTest, HigherPrioritySleeperTakesOverAtTheInterruptPoll) {
  Fake entry(kEntry, [&](Ctx* t) {
    order.push_back("high sleeps");
    sleep_ticks(t, 100);
    order.push_back("high woke");
  });
  hle_OSResumeThread(&c, create(0, 10));
  // The wake-up was due at tick 100, but moving the clock to 200 does not switch threads by
  // itself; the switch happens in the poll below.
  clock_advance(200);  // the main thread runs on without sleeping; the wake-up is queued
  order.push_back("main");
  irq_check(&c);
  order.push_back("main again");
  EXPECT_EQ(order, (std::vector<std::string>{"high sleeps", "main", "high woke", "main again"}));
}

// Suspends add up and the thread can run only at a count of 0. The count goes 1 on creation, 0
// after the resume, then 1 and 2 after the suspends, so two more resumes are needed. Each call
// returns the count from before its change.
TEST_F(OsThreadTest, SuspendCountsNest) {
  Fake entry(kEntry, [&](Ctx*) { order.push_back("A"); });
  uint32_t a = create(0, 16);
  EXPECT_EQ(hle_OSResumeThread(&c, a), 1);
  EXPECT_EQ(hle_OSSuspendThread(&c, a), 0);
  EXPECT_EQ(hle_OSSuspendThread(&c, a), 1);
  EXPECT_EQ(RS32(a + os::thread::kSuspend), 2);
  sleep_ticks(&c, 10);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(hle_OSResumeThread(&c, a), 2);
  sleep_ticks(&c, 10);
  EXPECT_TRUE(order.empty()) << "still suspended once";
  EXPECT_EQ(hle_OSResumeThread(&c, a), 1);
  sleep_ticks(&c, 10);
  EXPECT_EQ(order, std::vector<std::string>{"A"});
  EXPECT_EQ(hle_OSResumeThread(&c, 0x80700000), -1) << "a record without a thread";
}

TEST_F(OsThreadTest, ThreadSuspendingItselfRunsAgainOnlyWhenResumed) {
  // Declared ahead of the body because the body reads it by reference; it is filled in before the
  // thread first runs.
  uint32_t a = 0;
  Fake entry(kEntry, [&](Ctx* t) {
    order.push_back("A1");
    // This call returns only after the main thread's second resume, so "A2" cannot appear during
    // the first sleep.
    hle_OSSuspendThread(t, a);
    order.push_back("A2");
  });
  a = create(0, 16);
  hle_OSResumeThread(&c, a);
  sleep_ticks(&c, 10);
  EXPECT_EQ(order, std::vector<std::string>{"A1"});
  hle_OSResumeThread(&c, a);
  sleep_ticks(&c, 10);
  EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2"}));
}

TEST_F(OsThreadTest, SleepersWakeInTimeOrder) {
  std::vector<uint64_t> times;
  // Thread 0 sleeps 300 ticks three times; thread 1 sleeps 500 twice.
  Fake e0(kEntry, [&](Ctx* t) {
    for (int k = 0; k < 3; ++k)
      sleep_ticks(t, 300), order.push_back("0"), times.push_back(clock_now());
  });
  Fake e1(kEntry + 0x100, [&](Ctx* t) {
    for (int k = 0; k < 2; ++k)
      sleep_ticks(t, 500), order.push_back("1"), times.push_back(clock_now());
  });
  hle_OSResumeThread(&c, create(0, 16));
  hle_OSResumeThread(&c, create(1, 16));
  // Both threads first run when this sleep starts at tick 0. Thread 0 then wakes at 300, 600 and
  // 900 and thread 1 at 500 and 1000, all inside the 2000 ticks.
  sleep_ticks(&c, 2000);
  EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "0", "0", "1"}));
  EXPECT_EQ(times, (std::vector<uint64_t>{300, 500, 600, 900, 1000}));
  EXPECT_EQ(clock_now(), 2000u);
}

TEST_F(OsThreadTest, YieldRoundRobinsEqualPriorities) {
  auto body = [&](const char* name) {
    // The name is captured by value, since the parameter of the outer lambda is gone when the
    // thread runs.
    return [&, name](Ctx* t) {
      for (int k = 0; k < 3; ++k) {
        order.push_back(std::string(name) + std::to_string(k));
        hle_OSYieldThread(t);
      }
    };
  };
  Fake e0(kEntry, body("A"));
  Fake e1(kEntry + 0x100, body("B"));
  hle_OSResumeThread(&c, create(0, 16));
  hle_OSResumeThread(&c, create(1, 16));
  hle_OSYieldThread(&c);  // the main thread goes behind both
  order.push_back("main");
  sleep_ticks(&c, 1);
  // A yielding thread goes to the back of the queue for its priority. The first round is A0, B0,
  // main; once main sleeps, A and B alternate alone through their remaining two turns.
  EXPECT_EQ(order, (std::vector<std::string>{"A0", "B0", "main", "A1", "B1", "A2", "B2"}));
}

TEST_F(OsThreadTest, YieldWithNoEqualThreadReturnsAtOnce) {
  Fake e0(kEntry, [&](Ctx*) { order.push_back("low"); });
  hle_OSResumeThread(&c, create(0, 20));
  // A yield does not give way to a less urgent thread: priority 20 has to wait until the main
  // thread sleeps.
  hle_OSYieldThread(&c);
  EXPECT_TRUE(order.empty());
  sleep_ticks(&c, 1);
  EXPECT_EQ(order, std::vector<std::string>{"low"});
}

TEST_F(OsThreadTest, ExitThreadEndsFromInsideCallsAndDetachFreesTheRecord) {
  Fake e0(kEntry, [&](Ctx* t) {
    order.push_back("before");
    // This does not return into the body, so "after" is never recorded. The exit value stays
    // readable in the moribund record until the detach turns it into an unused one.
    hle_OSExitThread(t, 7);
    order.push_back("after");
  });
  uint32_t a = create(0, 16);
  hle_OSResumeThread(&c, a);
  sleep_ticks(&c, 1);
  EXPECT_EQ(order, std::vector<std::string>{"before"});
  EXPECT_EQ(R32(a + os::thread::kExitValue), 7u);
  EXPECT_EQ(R16(a + os::thread::kState), kThreadMoribund);
  hle_os_thread_detach(a);
  EXPECT_EQ(R16(a + os::thread::kState), kThreadUnused);
  EXPECT_EQ(hle_OSIsThreadTerminated(a), 1u);
}

// Detaching while the thread still runs does not end it. It only skips the moribund stage, so the
// record is already unused when the body returns.
TEST_F(OsThreadTest, DetachedThreadFreesItsRecordWhenItEnds) {
  uint32_t a = 0;
  Fake e0(kEntry, [&](Ctx*) { hle_os_thread_detach(a); });
  a = create(0, 16);
  hle_OSResumeThread(&c, a);
  EXPECT_EQ(hle_OSIsThreadTerminated(a), 0u);
  sleep_ticks(&c, 1);
  EXPECT_EQ(R16(a + os::thread::kState), kThreadUnused);
  EXPECT_EQ(hle_OSIsThreadTerminated(a), 1u);
}

TEST_F(OsThreadTest, PriorityRangeAndChanges) {
  // Valid priorities are 0 to 31, so -1 and 32 test both edges; creation reports failure as 0.
  for (int32_t bad : {-1, 32, 100})
    EXPECT_EQ(hle_OSCreateThread(&c, kRec, kEntry, 0, kStack + kStackStep, kStackStep, bad, 0), 0u)
        << bad;
  EXPECT_EQ(hle_os_thread_get_base_priority(hle_OSGetCurrentThread()), os::kDefaultPriority);
  Fake e0(kEntry, [&](Ctx*) { order.push_back("A"); });
  uint32_t a = create(0, 20);
  hle_OSResumeThread(&c, a);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(hle_OSSetThreadPriority(&c, a, 40), 0u);
  EXPECT_EQ(hle_OSSetThreadPriority(&c, a, 3), 1u);  // now above the main thread: runs at once
  EXPECT_EQ(order, std::vector<std::string>{"A"});
  // The thread has already ended here, but its record was not detached and still answers with the
  // new priority.
  EXPECT_EQ(hle_OSGetThreadPriority(a), 3);
  EXPECT_EQ(hle_os_thread_get_base_priority(a), 3);
}

// A locks twice at tick 0, so its unlock at 100 only lowers the count and B stays blocked. The
// unlock at 200 frees the mutex and B gets it at that same tick. B has the same priority as A, so
// A first goes on to record "A unlocked".
TEST_F(OsThreadTest, MutexContentionBlocksUntilTheOwnerUnlocks) {
  constexpr uint32_t m = 0x80410000;
  hle_OSInitMutex(m);
  // Starts at a value that is neither the success nor the failure result, so the 0 found later
  // shows that B really tried.
  uint32_t try_result = 9;
  uint64_t b_locked_at = 0;
  Fake ea(kEntry, [&](Ctx* t) {
    hle_OSLockMutex(t, m);
    hle_OSLockMutex(t, m);  // recursive
    order.push_back("A locked");
    sleep_ticks(t, 100);
    hle_OSUnlockMutex(t, m);
    order.push_back("A unlocked once");
    sleep_ticks(t, 100);
    hle_OSUnlockMutex(t, m);
    order.push_back("A unlocked");
  });
  Fake eb(kEntry + 0x100, [&](Ctx* t) {
    try_result = hle_OSTryLockMutex(t, m);
    order.push_back("B waits");
    hle_OSLockMutex(t, m);
    b_locked_at = clock_now();
    order.push_back("B locked");
    hle_OSUnlockMutex(t, m);
  });
  uint32_t a = create(0, 16), b = create(1, 16);
  hle_OSResumeThread(&c, a);
  hle_OSResumeThread(&c, b);
  sleep_ticks(&c, 1000);
  EXPECT_EQ(try_result, 0u);
  EXPECT_EQ(b_locked_at, 200u);
  EXPECT_EQ(order, (std::vector<std::string>{"A locked", "B waits", "A unlocked once", "A unlocked",
                                             "B locked"}));
  EXPECT_EQ(R32(m + os::mutex::kOwner), 0u);
  EXPECT_EQ(R32(m + os::mutex::kCount), 0u);
  (void)b;
}

TEST_F(OsThreadTest, TryLockAndUnlockByOthers) {
  constexpr uint32_t m = 0x80410000;
  hle_OSInitMutex(m);
  // The owner may take the mutex again through the try call, which raises the count to 2; two
  // unlocks are then needed to clear the owner.
  EXPECT_EQ(hle_OSTryLockMutex(&c, m), 1u);
  EXPECT_EQ(hle_OSTryLockMutex(&c, m), 1u);
  EXPECT_EQ(R32(m + os::mutex::kOwner), os::kDefaultThreadRecord);
  EXPECT_EQ(R32(m + os::mutex::kCount), 2u);
  Fake ea(kEntry, [&](Ctx* t) { hle_OSUnlockMutex(t, m); });  // not the owner: ignored
  hle_OSResumeThread(&c, create(0, 16));
  sleep_ticks(&c, 1);
  EXPECT_EQ(R32(m + os::mutex::kCount), 2u);
  hle_OSUnlockMutex(&c, m);
  hle_OSUnlockMutex(&c, m);
  EXPECT_EQ(R32(m + os::mutex::kOwner), 0u);
}

TEST_F(OsThreadTest, AllThreadsBlockedWithNothingScheduledIsADeadlock) {
  constexpr uint32_t m = 0x80410000;
  hle_OSInitMutex(m);
  Fake ea(kEntry, [&](Ctx* t) {
    hle_OSLockMutex(t, m);
    hle_OSSuspendThread(t, hle_OSGetCurrentThread());
  });
  hle_OSResumeThread(&c, create(0, 16));
  // The sleep lets the other thread take the mutex and suspend itself first. The main thread then
  // blocks on a lock that nobody can release, with no sleeper left to wake, and the scheduler
  // throws instead of hanging.
  sleep_ticks(&c, 1);
  EXPECT_THROW(hle_OSLockMutex(&c, m), std::logic_error);
}
}  // namespace
