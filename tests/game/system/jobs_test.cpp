/*
 * Starts guest functions as jobs and checks the job table around them. A start takes the first
 * free slot, fills it with the tag, flags, function and parameter words, and returns the slot's
 * address, or 0 when no slot or stack is to be had. The job runs only when the test sleeps on the
 * virtual clock, and its return frees the slot, so the tests start, look at the slot, sleep, then
 * look at what ran. Other tests time the idle wait that jobs use, or fake a lower call to see what
 * reaches it.
 */
#include "game/system/jobs.h"

#include <string>
#include <vector>

#include "game/effects/effect_hooks.h"
#include "game/effects/movie_scene.h"
#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "game/video/frame.h"
#include "runtime/clock.h"
#include "runtime/irq.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
namespace js = sys::job_slot;
constexpr uint32_t kJobA = 0x80600000, kJobB = 0x80600100;
// The time base counts at a quarter of the bus clock: 243,000,000 / 4 / 1000 = 60,750 ticks in a
// millisecond, with no remainder, so the tests can compare elapsed ticks exactly.
constexpr uint64_t kTicksPerMs = 243'000'000 / 4 / 1000;

uint32_t slot(uint32_t i) { return sys::kJobTable + i * js::kSize; }

// Replaces the allocator with one that hands out made-up stack addresses, so the tests can count
// allocations and tell which block a job's stack pointer lies in.
class JobsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Must hold the same 243 MHz as kTicksPerMs, or sleeps computed from this word would not match
    // the expected times.
    put_u32(boot::kBusClockWord, 243'000'000);
    // Stack blocks handed out one after another.
    alloc_.body([this](Ctx* a) {
      a->r[3] = next_stack_;
      next_stack_ += 0x4100;
    });
  }
  // Gives the CPU away for the given time; this is what lets started jobs run.
  void sleep_ms(uint64_t ms) { os_sleep_ticks(&c, int64_t(ms * kTicksPerMs)); }
  Fake alloc_{sys::mem_alloc};
  uint32_t next_stack_ = 0x81000000;
  std::vector<std::string> order;
};

TEST_F(JobsTest, JobRunsOnItsOwnThreadWithItsParameterWordsAndFreesItsSlot) {
  uint32_t params = 0, words[2] = {}, thread = 0, sp = 0;
  Fake job(kJobA, [&](Ctx* t) {
    params = t->r[3];
    words[0] = R32(params);
    words[1] = R32(params + 4);
    thread = hle_OSGetCurrentThread();
    sp = t->r[1];
    order.push_back("job");
  });
  put_u32(slot(0) + js::kParams + 4 * (sys::job_slot::kMaxParams - 1), 0xDEAD);  // a stale word
  EXPECT_EQ(sys::job_start_flags_b(&c, 0x47164716u, kJobA, 2u, 1u), slot(0));
  EXPECT_EQ(R32(slot(0) + js::kParams + 4 * (sys::job_slot::kMaxParams - 1)), 0u)
      << "the words past the job's parameters are cleared, the last one too";
  EXPECT_TRUE(order.empty()) << "the job waits until the starter gives the CPU away";
  EXPECT_EQ(R32(slot(0) + js::kInUse), 1u);
  EXPECT_EQ(R32(slot(0) + js::kFunction), kJobA);
  EXPECT_EQ(R32(slot(0) + js::kTag), 0x47164716u);
  ASSERT_EQ(alloc_.count(), 1u);
  EXPECT_EQ(alloc_.call(0).arg(0), sys::kJobStackSize);
  EXPECT_EQ(hle_os_thread_get_base_priority(slot(0) + js::kThread), os::kDefaultPriority);

  sleep_ms(1);
  // One entry shows that the job ran exactly once.
  EXPECT_EQ(order, std::vector<std::string>{"job"});
  EXPECT_EQ(params, slot(0) + js::kParams);
  EXPECT_EQ(words[0], 2u);
  EXPECT_EQ(words[1], 1u);
  EXPECT_EQ(thread, slot(0) + js::kThread);
  // The stack pointer seen inside the job lies in the first block the fake allocator handed out,
  // so the job did not borrow the starter's stack.
  EXPECT_LT(sp, 0x81000000u + sys::kJobStackSize);
  EXPECT_GE(sp, 0x81000000u);
  EXPECT_EQ(R32(slot(0) + js::kInUse), 0u);
  EXPECT_EQ(hle_OSIsThreadTerminated(slot(0) + js::kThread), 1u);
}

TEST_F(JobsTest, StartersPassTheirParameterWords) {
  struct Case {
    const char* name;
    uint32_t addr;
    std::vector<uint32_t> regs;      // r3..
    std::vector<uint32_t> expected;  // the job's parameter words
  };
  // job_start has no separate parameters: its first argument serves as both the tag and the single
  // parameter word, so 167 is expected in both places. The other three keep the tag out of the
  // parameters.
  const Case cases[] = {
      {"job_start", sys::job_start, {167, kJobA}, {167}},
      {"job_start_flags_a", sys::job_start_flags_a, {0x471647F6, kJobA, 1}, {1}},
      {"job_start_flags_b", sys::job_start_flags_b, {0x10210184, kJobA, 7, 8}, {7, 8}},
      {"job_start_flags_c", sys::job_start_flags_c, {0x10400965, kJobA, 4, 5, 6}, {4, 5, 6}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> got;
    Fake job(kJobA, [&](Ctx* t) {
      for (size_t i = 0; i < k.expected.size(); ++i) got.push_back(R32(t->r[3] + 4 * uint32_t(i)));
      got.push_back(R32(t->r[3] + 4 * uint32_t(k.expected.size())));  // the word after: 0
    });
    // Registers a starter does not take are zeroed, so that nothing left over from the previous
    // case can pass for a parameter.
    for (size_t i = 0; i < 5; ++i) c.r[3 + i] = i < k.regs.size() ? k.regs[i] : 0;
    EXPECT_EQ(tail_call<uint32_t>(&c, k.addr), slot(0)) << k.name;
    EXPECT_EQ(R32(slot(0) + js::kTag), k.regs[0]) << k.name;
    // The job writes to got by reference and must therefore run within this iteration. Its return
    // also frees slot 0, which the next case expects to receive again.
    sleep_ms(1);
    std::vector<uint32_t> want = k.expected;
    want.push_back(0);
    EXPECT_EQ(got, want) << k.name;
  }
  EXPECT_EQ(alloc_.count(), 1u) << "the slot keeps its stack for the next job";
}

// The starter copies only the count it is given: the caller's word after them is not its own.
TEST_F(JobsTest, StartCopiesOnlyTheGivenCountOfWords) {
  constexpr uint32_t kDesc = 0x80610000, kList = 0x80610100;
  put_u32(kDesc + sys::job_descriptor::kTag, 0x1234u);
  put_u32(kDesc + sys::job_descriptor::kFlags, 0);
  const uint32_t list[] = {7, 8, 0xBADu};
  for (uint32_t i = 0; i < 3; ++i) put_u32(kList + 4 * i, list[i]);
  Fake job(kJobA, [](Ctx*) {});
  c.r[3] = kDesc;
  c.r[4] = kJobA;
  c.r[5] = kList;
  c.r[6] = 2;
  EXPECT_EQ(tail_call<uint32_t>(&c, sys::job_start_ex), slot(0));
  EXPECT_EQ(R32(slot(0) + js::kParams), 7u);
  EXPECT_EQ(R32(slot(0) + js::kParams + 4), 8u);
  EXPECT_EQ(R32(slot(0) + js::kParams + 8), 0u);
  sleep_ms(1);
}

TEST_F(JobsTest, TwoJobsRunAtOnceAndEachFreesItsSlot) {
  // Builds a job body that logs its name and round, then waits. The name and the round count are
  // captured by value because this function has returned long before the job runs.
  auto body = [&](const char* name, int rounds) {
    return [&, name, rounds](Ctx* t) {
      for (int k = 0; k < rounds; ++k) {
        order.push_back(std::string(name) + std::to_string(k));
        sys::wait_idle_frames(t, 1);  // 30 ms
      }
    };
  };
  Fake a(kJobA, body("a", 3));
  Fake b(kJobB, body("b", 2));
  sys::job_start(&c, 1u, kJobA);
  // The first job has not run yet and still holds slot 0, so the second gets slot 1.
  EXPECT_EQ(sys::job_start(&c, 2u, kJobB), slot(1));
  // Both jobs log round 0 at once and round 1 at 30 ms; their next waits end at 60 ms, after this
  // check.
  sleep_ms(45);
  EXPECT_EQ(order, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
  EXPECT_EQ(R32(slot(0) + js::kInUse), 1u);
  EXPECT_EQ(R32(slot(1) + js::kInUse), 1u);
  sleep_ms(20);  // 65 ms: b has returned from its second wait, a is in its third
  EXPECT_EQ(R32(slot(1) + js::kInUse), 0u);
  EXPECT_EQ(R32(slot(0) + js::kInUse), 1u);

  // The freed slot is the first free one again.
  Fake c2(0x80600200, [&](Ctx*) { order.push_back("c"); });
  // Started at 65 ms, when "a2" (logged at 60 ms) is already in the list, so "c" comes last. The
  // 40 ms sleep below reaches 105 ms, past the end of a's third wait at 90 ms.
  EXPECT_EQ(sys::job_start(&c, 3u, 0x80600200u), slot(1));
  sleep_ms(40);
  EXPECT_EQ(order, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "c"}));
  EXPECT_EQ(R32(slot(0) + js::kInUse), 0u);
  EXPECT_EQ(R32(slot(1) + js::kInUse), 0u);
}

TEST_F(JobsTest, FullTableStartsNothing) {
  for (uint32_t i = 0; i < sys::kJobSlotCount; ++i) put_u32(slot(i) + js::kInUse, 1);
  Fake job(kJobA, [&](Ctx*) { order.push_back("job"); });
  EXPECT_EQ(sys::job_start(&c, 0u, kJobA), 0u);
  EXPECT_EQ(sys::job_start_flags_a(&c, 0u, kJobA, 5u), 0u);
  EXPECT_EQ(sys::job_start_flags_c(&c, 0u, kJobA, 5u, 6u, 7u), 0u);
  // With only this slot free, the scan has to pass 31 busy ones. The single "job" entry below also
  // proves that the three refused starts left nothing behind to run later.
  put_u32(slot(31) + js::kInUse, 0);
  EXPECT_EQ(sys::job_start(&c, 0u, kJobA), slot(31));
  sleep_ms(1);
  EXPECT_EQ(order, std::vector<std::string>{"job"});
}

TEST_F(JobsTest, NoStackStartsNothing) {
  alloc_.returns(0);
  EXPECT_EQ(sys::job_start(&c, 0u, kJobA), 0u);
  // A start that fails for want of a stack must leave the slot free, or each failure would use up
  // a slot.
  EXPECT_EQ(R32(slot(0) + js::kInUse), 0u);
}

TEST_F(JobsTest, WaitIdleFramesWaitsForTheLoaderThenForFrames) {
  struct Case {
    const char* name;
    int32_t n;
    uint32_t busy_word;  // set at the start, cleared at 120 ms (0: none)
    int32_t busy_value;
    uint64_t elapsed_ms;
  };
  // Counts of 0 and 1 take one fixed 30 ms sleep. Larger counts compare the frame counter after
  // each 33 ms sleep: at 33 ms it has moved by 1, at 66 ms by 3, so waits for two and for three
  // frames both end at 66 ms. The busy words are judged differently: 2 does not hold the wait in
  // kHomeMenuActive but does in kSecondNotice.
  const Case cases[] = {
      {"one frame", 1, 0, 0, 30},
      {"zero", 0, 0, 0, 30},
      {"loader busy", 1, flow::kHomeMenuActive, 1, 150 + 30},  // three 50 ms sleeps pass 120 ms
      {"loader word 2 is not busy", 1, flow::kHomeMenuActive, 2, 30},
      {"remote lost", 1, flow::kControllerNotice, 1, 150 + 30},
      {"remote word negative", 1, flow::kControllerNotice, -1, 30},
      {"low battery", 1, flow::kSecondNotice, 2, 150 + 30},
      // The frame counter moves every 20 ms: 3 frames at 60 ms, seen at the 66 ms sleep's end.
      {"three frames", 3, 0, 0, 66},
      {"two frames wait for frames too", 2, 0, 0, 66},
  };
  for (const Case& k : cases) {
    clock_reset();
    put_u32(video::kVideoFrameCounter, 500);
    if (k.busy_word) put_u32(k.busy_word, uint32_t(k.busy_value));
    uint64_t t0 = clock_now();
    if (k.busy_word) clock_at(t0 + 120 * kTicksPerMs, [w = k.busy_word] { put_u32(w, 0); });
    // Frames keep coming until 400 ms, well past the longest case of 180 ms, so the counter never
    // stalls during a wait.
    for (uint64_t ms = 20; ms <= 400; ms += 20)
      clock_at(t0 + ms * kTicksPerMs,
               [] { put_u32(video::kVideoFrameCounter, R32(video::kVideoFrameCounter) + 1); });
    sys::wait_idle_frames(&c, k.n);
    EXPECT_EQ(clock_now() - t0, k.elapsed_ms * kTicksPerMs) << k.name;
    // Cases whose value does not count as busy finish at 30 ms, before the event at 120 ms clears
    // the word, so it is cleared here for the next case.
    if (k.busy_word) put_u32(k.busy_word, 0);
  }
}

// Both sleep loops poll interrupts at their back-edge: an interrupt posted before the call ends
// the wait at the first poll, though the sleep itself (faked) delivers none. After 50 sleeps
// the fake ends the wait itself, so a loop that never polls fails instead of hanging.
TEST_F(JobsTest, WaitIdleFramesPollsInterruptsInBothSleepLoops) {
  // With a count of 1, the busy wait's sleep is followed by the fixed one, which makes 2. With a
  // count of 4, the interrupt moves the counter from 500 to 600, and that jump during the busy
  // wait already covers the four frames, so no further sleep follows.
  struct Case {
    const char* name;
    int32_t n;
    uint32_t busy_word;
    size_t sleeps;  // when the first poll ran the interrupt
  } cases[] = {{"loader busy", 1, flow::kHomeMenuActive, 2},
               {"remote lost", 4, flow::kControllerNotice, 1},
               {"frames", 4, 0, 1}};
  for (const Case& k : cases) {
    put_u32(video::kVideoFrameCounter, 500);
    put_u32(flow::kHomeMenuActive, 0);
    put_u32(flow::kControllerNotice, 0);
    if (k.busy_word) put_u32(k.busy_word, 1);
    auto end_wait = [] {
      put_u32(flow::kHomeMenuActive, 0);
      put_u32(flow::kControllerNotice, 0);
      put_u32(video::kVideoFrameCounter, 600);
    };
    size_t sleeps = 0, ran_at = 0;
    Fake sleep(os::OSSleepTicks, [&](Ctx*) {
      if (++sleeps == 50) end_wait();
    });
    // Records how many sleeps had happened when the interrupt ran: 0 would mean a poll before the
    // first sleep, 50 or more that the fake had to end the wait.
    post_irq([&](Ctx*) {
      ran_at = sleeps;
      end_wait();
    });
    sys::wait_idle_frames(&c, k.n);
    EXPECT_EQ(ran_at, 1u) << k.name << ": polled after the first sleep";
    EXPECT_EQ(sleeps, k.sleeps) << k.name;
  }
}

// The slot scan polls interrupts: one that frees a slot of a full table before the scan reaches
// it lets the job start there.
TEST_F(JobsTest, JobStartPollsInterruptsInItsSlotScan) {
  for (uint32_t i = 0; i < sys::kJobSlotCount; ++i) put_u32(slot(i) + js::kInUse, 1);
  int runs = 0;
  post_irq([&](Ctx*) {
    ++runs;
    put_u32(slot(5) + js::kInUse, 0);
  });
  Fake job(kJobA);
  // Slot 5 is returned only if the poll comes before the scan has passed it; a poll after the
  // whole scan would give 0.
  EXPECT_EQ(sys::job_start(&c, 0u, kJobA), slot(5));
  EXPECT_EQ(runs, 1);
}

// Each starter builds the descriptor {0, 0, flags, tag, 0, 0} on the caller's stack: job_start
// with the flag word 0, the three others with 1; the slot keeps both words.
TEST_F(JobsTest, StartersBuildTheirDescriptorWithTheirFlagWord) {
  struct Case {
    const char* name;
    uint32_t addr;
    std::vector<uint32_t> regs;  // r3..
    uint32_t flags;
    std::vector<uint32_t> params;
  };
  const uint32_t kFn = effects::movie_scene_load;
  const Case cases[] = {
      {"job_start", sys::job_start, {0x10210184, kFn}, 0, {0x10210184}},
      {"job_start_flags_a", sys::job_start_flags_a, {0x471647F6, kFn, 9}, 1, {9}},
      {"job_start_flags_b", sys::job_start_flags_b, {0x47164716, kFn, 2, 1}, 1, {2, 1}},
      {"job_start_flags_c",
       sys::job_start_flags_c,
       {0x10400965, kFn, f32_bits(1.0f), f32_bits(-2.0f), f32_bits(3.5f)},
       1,
       {f32_bits(1.0f), f32_bits(-2.0f), f32_bits(3.5f)}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> desc, params;
    // Stands in for the common starter and copies the descriptor and the parameter list during the
    // call, since both may lie in a stack frame that is gone once the starter returns.
    Fake start(sys::job_start_ex, [&](Ctx* j) {
      for (int i = 0; i < 6; ++i) desc.push_back(R32(j->r[3] + 4 * i));
      for (uint32_t i = 0; i < j->r[6]; ++i) params.push_back(R32(j->r[5] + 4 * i));
      j->r[3] = slot(0);
    });
    uint32_t sp = c.r[1];
    for (size_t i = 0; i < 5; ++i) c.r[3 + i] = i < k.regs.size() ? k.regs[i] : 0;
    EXPECT_EQ(tail_call<uint32_t>(&c, k.addr), slot(0)) << k.name;
    ASSERT_EQ(start.count(), 1u) << k.name;
    EXPECT_EQ(start.call(0).arg(1), kFn) << k.name;
    EXPECT_EQ(desc, (std::vector<uint32_t>{0, 0, k.flags, k.regs[0], 0, 0})) << k.name;
    EXPECT_EQ(params, k.params) << k.name;
    // The stack grows downwards, so a descriptor below the old stack pointer lies in the starter's
    // own frame; the next check shows that the frame was released.
    EXPECT_LT(start.call(0).arg(0), sp) << k.name << ": on the caller's stack";
    EXPECT_EQ(c.r[1], sp) << k.name;
  }
  // Through job_start_ex, the slot takes the flag word and the tag from the descriptor.
  for (const Case& k : cases) {
    Fake job(kFn);
    // job_start's flag word is 0, which an untouched slot could hold anyway; the filler makes the
    // check fail unless the word is really written.
    put_u32(slot(0) + js::kFlags, 0xEEEEEEEEu);
    for (size_t i = 0; i < 5; ++i) c.r[3 + i] = i < k.regs.size() ? k.regs[i] : 0;
    EXPECT_EQ(tail_call<uint32_t>(&c, k.addr), slot(0)) << k.name;
    EXPECT_EQ(R32(slot(0) + js::kFlags), k.flags) << k.name;
    EXPECT_EQ(R32(slot(0) + js::kTag), k.regs[0]) << k.name;
    // Lets the job finish, so that slot 0 is free for the next case.
    sleep_ms(1);
    EXPECT_EQ(job.count(), 1u) << k.name;
  }
}
}  // namespace
