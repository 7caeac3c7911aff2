#include <string>
#include <vector>

#include "game/system/jobs.h"
#include "runtime/clock.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kMemAlloc = 0x80049AD0;
constexpr uint32_t kJobA = 0x80600000, kJobB = 0x80600100;
constexpr uint64_t kTicksPerMs = 243'000'000 / 4 / 1000;

uint32_t slot(uint32_t i) { return kJobTable + i * kJobSlotSize; }

class JobsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(kBusClockWord, 243'000'000);
    // Stack blocks handed out one after another.
    alloc_.body([this](Ctx* a) {
      a->r[3] = next_stack_;
      next_stack_ += 0x4100;
    });
  }
  void sleep_ms(uint64_t ms) { os_sleep_ticks(&c, int64_t(ms * kTicksPerMs)); }
  Fake alloc_{kMemAlloc};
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
  c.r[3] = 0x47164716;
  c.r[4] = kJobA;
  c.r[5] = 2;
  c.r[6] = 1;
  f_800A57AC(&c);
  EXPECT_EQ(c.r[3], slot(0));
  EXPECT_TRUE(order.empty()) << "the job waits until the starter gives the CPU away";
  EXPECT_EQ(R32(slot(0) + kJobInUse), 1u);
  EXPECT_EQ(R32(slot(0) + kJobFunction), kJobA);
  EXPECT_EQ(R32(slot(0) + kJobTag), 0x47164716u);
  ASSERT_EQ(alloc_.count(), 1u);
  EXPECT_EQ(alloc_.call(0).arg(0), kJobStackSize);
  EXPECT_EQ(hle_os_thread_get_word_724(slot(0) + kJobThread), kOsDefaultPriority);

  sleep_ms(1);
  EXPECT_EQ(order, std::vector<std::string>{"job"});
  EXPECT_EQ(params, slot(0) + kJobParams);
  EXPECT_EQ(words[0], 2u);
  EXPECT_EQ(words[1], 1u);
  EXPECT_EQ(thread, slot(0) + kJobThread);
  EXPECT_LT(sp, 0x81000000u + kJobStackSize);
  EXPECT_GE(sp, 0x81000000u);
  EXPECT_EQ(R32(slot(0) + kJobInUse), 0u);
  EXPECT_EQ(hle_OSIsThreadTerminated(slot(0) + kJobThread), 1u);
}

TEST_F(JobsTest, StartersPassTheirParameterWords) {
  struct Case {
    const char* name;
    uint32_t addr;
    std::vector<uint32_t> regs;      // r3..
    std::vector<uint32_t> expected;  // the job's parameter words
  };
  const Case cases[] = {
      {"job_start", 0x800A56F0, {167, kJobA}, {167}},
      {"job_start_flags_a", 0x800A574C, {0x471647F6, kJobA, 1}, {1}},
      {"job_start_flags_b", 0x800A57AC, {0x10210184, kJobA, 7, 8}, {7, 8}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> got;
    Fake job(kJobA, [&](Ctx* t) {
      for (size_t i = 0; i < k.expected.size(); ++i) got.push_back(R32(t->r[3] + 4 * uint32_t(i)));
      got.push_back(R32(t->r[3] + 4 * uint32_t(k.expected.size())));  // the word after: 0
    });
    for (size_t i = 0; i < k.regs.size(); ++i) c.r[3 + i] = k.regs[i];
    call(&c, k.addr, k.regs[0], k.regs[1], k.regs.size() > 2 ? k.regs[2] : 0u,
         k.regs.size() > 3 ? k.regs[3] : 0u);
    EXPECT_EQ(c.r[3], slot(0)) << k.name;
    EXPECT_EQ(R32(slot(0) + kJobTag), k.regs[0]) << k.name;
    sleep_ms(1);
    std::vector<uint32_t> want = k.expected;
    want.push_back(0);
    EXPECT_EQ(got, want) << k.name;
  }
  EXPECT_EQ(alloc_.count(), 1u) << "the slot keeps its stack for the next job";
}

TEST_F(JobsTest, TwoJobsRunAtOnceAndEachFreesItsSlot) {
  auto body = [&](const char* name, int rounds) {
    return [&, name, rounds](Ctx* t) {
      for (int k = 0; k < rounds; ++k) {
        order.push_back(std::string(name) + std::to_string(k));
        t->r[3] = 1;
        f_800A5240(t);  // wait_idle_frames(1): 30 ms
      }
    };
  };
  Fake a(kJobA, body("a", 3));
  Fake b(kJobB, body("b", 2));
  call(&c, 0x800A56F0, 1u, kJobA);
  call(&c, 0x800A56F0, 2u, kJobB);
  EXPECT_EQ(c.r[3], slot(1));
  sleep_ms(45);
  EXPECT_EQ(order, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
  EXPECT_EQ(R32(slot(0) + kJobInUse), 1u);
  EXPECT_EQ(R32(slot(1) + kJobInUse), 1u);
  sleep_ms(20);  // 65 ms: b has returned from its second wait, a is in its third
  EXPECT_EQ(R32(slot(1) + kJobInUse), 0u);
  EXPECT_EQ(R32(slot(0) + kJobInUse), 1u);

  // The freed slot is the first free one again.
  Fake c2(0x80600200, [&](Ctx*) { order.push_back("c"); });
  call(&c, 0x800A56F0, 3u, 0x80600200u);
  EXPECT_EQ(c.r[3], slot(1));
  sleep_ms(40);
  EXPECT_EQ(order, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "c"}));
  EXPECT_EQ(R32(slot(0) + kJobInUse), 0u);
  EXPECT_EQ(R32(slot(1) + kJobInUse), 0u);
}

TEST_F(JobsTest, FullTableStartsNothing) {
  for (uint32_t i = 0; i < kJobSlotCount; ++i) put_u32(slot(i) + kJobInUse, 1);
  Fake job(kJobA, [&](Ctx*) { order.push_back("job"); });
  call(&c, 0x800A56F0, 0u, kJobA);
  EXPECT_EQ(c.r[3], 0u);
  call(&c, 0x800A574C, 0u, kJobA, 5u);
  EXPECT_EQ(c.r[3], 0u);
  put_u32(slot(31) + kJobInUse, 0);
  call(&c, 0x800A56F0, 0u, kJobA);
  EXPECT_EQ(c.r[3], slot(31));
  sleep_ms(1);
  EXPECT_EQ(order, std::vector<std::string>{"job"});
}

TEST_F(JobsTest, NoStackStartsNothing) {
  alloc_.returns(0);
  call(&c, 0x800A56F0, 0u, kJobA);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(R32(slot(0) + kJobInUse), 0u);
}

TEST_F(JobsTest, WaitIdleFramesWaitsForTheLoaderThenForFrames) {
  struct Case {
    const char* name;
    int32_t n;
    uint32_t busy_word;      // set at the start, cleared at 120 ms (0: none)
    int32_t busy_value;
    uint64_t elapsed_ms;
  };
  const Case cases[] = {
      {"one frame", 1, 0, 0, 30},
      {"zero", 0, 0, 0, 30},
      {"loader busy", 1, kLoaderBusyWord, 1, 150 + 30},  // three 50 ms sleeps pass 120 ms
      {"loader word 2 is not busy", 1, kLoaderBusyWord, 2, 30},
      {"remote lost", 1, kRemoteLostPlayer, 1, 150 + 30},
      {"remote word negative", 1, kRemoteLostPlayer, -1, 30},
      {"low battery", 1, kLowBatteryPending, 2, 150 + 30},
      // The frame counter moves every 20 ms: 3 frames at 60 ms, seen at the 66 ms sleep's end.
      {"three frames", 3, 0, 0, 66},
  };
  for (const Case& k : cases) {
    clock_reset();
    put_u32(kVideoFrameCounter, 500);
    if (k.busy_word) put_u32(k.busy_word, uint32_t(k.busy_value));
    uint64_t t0 = clock_now();
    if (k.busy_word) clock_at(t0 + 120 * kTicksPerMs, [w = k.busy_word] { put_u32(w, 0); });
    for (uint64_t ms = 20; ms <= 400; ms += 20)
      clock_at(t0 + ms * kTicksPerMs,
               [] { put_u32(kVideoFrameCounter, R32(kVideoFrameCounter) + 1); });
    c.r[3] = uint32_t(k.n);
    call(&c, 0x800A5240, uint32_t(k.n));
    EXPECT_EQ(clock_now() - t0, k.elapsed_ms * kTicksPerMs) << k.name;
    if (k.busy_word) put_u32(k.busy_word, 0);
  }
}
}  // namespace
