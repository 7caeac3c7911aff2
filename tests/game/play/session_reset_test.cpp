// The play-session reset: the guard of session_reset_idle, the wait steps and sleeps, the stop
// and reset hooks in their order, what is freed and detached, and the release and init that
// end it.
#include <gtest/gtest.h>

#include "game/flow/game_record.h"
#include "game/play/session.h"
#include "game/pools/shared_utilities.h"
#include "game/system/clock.h"
#include "game/system/jobs.h"
#include "runtime/boot_globals.h"
#include "tests/game/play/session_fakes.h"

namespace {
using namespace session_fakes;

constexpr uint32_t kStopwatch = 0x80540000u;
constexpr uint32_t kSetup = 0x80530000u;  // an object pool set-up record

class SessionResetTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // 243 MHz bus: 60,750,000 time-base ticks a second, 486 a 1/125,000 s, 607 in 10 us.
    put_u32(boot::kBusClockWord, 243000000u);
  }
  std::vector<uint32_t> waits() {
    std::vector<uint32_t> out;
    for (const FakeCall& k : n[pools::loading_wait_timed].calls()) out.push_back(k.arg(0));
    return out;
  }
};

TEST_F(SessionResetTest, WithoutASessionNothingHappens) {
  for (int8_t flag : {int8_t(0), int8_t(1)}) {
    for (uint8_t idle : {uint8_t(1), uint8_t(0)}) {
      SCOPED_TRACE(testing::Message() << int(flag) << " " << int(idle));
      W8(play::kSessionResetIdle, idle);
      play::session_reset(&c, flag, kStopwatch);
      EXPECT_TRUE(fake_call_order().empty());
      EXPECT_EQ(R8(play::kSessionResetIdle), idle);
    }
  }
}

TEST_F(SessionResetTest, WhileAResetIsUnderWayNoSecondOneRuns) {
  const uint32_t s = start();
  put_u32(s + ss::kStartIndex, 4);
  // Without the wait flag it returns at once; with it, it waits frame by frame until the
  // running reset sets the byte back to 1 (here on the third frame).
  struct Case {
    int8_t flag;
    size_t frames;
  };
  for (const Case& k : {Case{0, 0}, Case{1, 3}, Case{-128, 3}}) {
    SCOPED_TRACE(int(k.flag));
    fake_call_order().clear();
    W8(play::kSessionResetIdle, 0);
    size_t frames = 0;
    n[sys::wait_idle_frames].body([&](Ctx* t) {
      EXPECT_EQ(t->r[3], 1u);
      if (++frames == 3) W8(play::kSessionResetIdle, 1);
    });
    play::session_reset(&c, k.flag, kStopwatch);
    EXPECT_EQ(frames, k.frames);
    EXPECT_EQ(R8(play::kSessionResetIdle), k.frames ? 1u : 0u);
    EXPECT_EQ(calls_in({sys::wait_idle_frames}).size(), k.frames);
    EXPECT_EQ(fake_call_order().size(), k.frames);  // nothing else ran
    EXPECT_EQ(state(), s);
    EXPECT_EQ(int32_t(R32(s + ss::kStartIndex)), 4);
  }
}

TEST_F(SessionResetTest, ResetStopsEveryModuleInOrderAndStartsAFreshSession) {
  const uint32_t s = start();
  put_u32(s + ss::kStartIndex, 2);
  put_u32(s + ss::kDeffile, 0x80510000u);
  put_u32(s + ss::kProgressEnable, 0x80520000u);
  put_u32(s + ss::kCameraPath, 0x55);
  put_set({0x80600000u, 0, 0x80600100u});
  W8(scenes::kSharedResourcesEnabled, 1);
  put_u32(flow::kGameRecord + flow::game_record::kFloorHeight, 0);
  // While the body runs the guard byte is 0 and the start index already -1.
  std::vector<uint32_t> seen;
  n[defs::spawner_stop].body([&](Ctx*) {
    seen.push_back(R8(play::kSessionResetIdle));
    seen.push_back(R32(s + ss::kStartIndex));
  });
  play::session_reset(&c, 1, kStopwatch);
  EXPECT_EQ(seen, (seq({0, ~0u})));

  const std::vector<uint32_t> head = {scenes::game_shared_resources_release,
                                      pools::loading_wait_timed,
                                      os::OSSleepTicks,
                                      video::movie_close_all,
                                      pools::named_slots_hook_empty,
                                      effects::particle_system_reset};
  const std::vector<uint32_t> tail = {
      pools::loading_wait_timed,      os::OSSleepTicks,
      pools::object_pool_b_stop,      sys::mem_free,
      play::deffile_buffer_free,      pools::loading_wait_timed,
      behaviours::object_group_reset, sys::instance_detach,
      sys::instance_detach,           flow::resource_set_unload_entry,
      video::movie_close_all};
  const std::vector<uint32_t> watched = head + kStopOrder + tail + kReleaseOrder + kInitOrder +
                                        seq({pools::object_pool_b_hook_reset, sys::mem_alloc});
  // The reset ends in session_release (the record freed, every module released) and
  // session_init (every module up, a new record).
  EXPECT_EQ(calls_in(watched),
            among(head + kStopOrder + tail + seq({pools::named_slots_hook_empty, sys::mem_free}) +
                      kReleaseOrder + seq({scenes::game_shared_resources_release}) + kInitOrder +
                      seq({sys::mem_alloc}),
                  watched));
  EXPECT_EQ(waits(), (seq({kStopwatch, kStopwatch, kStopwatch})));
  ASSERT_EQ(n[os::OSSleepTicks].count(), 2u);
  for (const FakeCall& k : n[os::OSSleepTicks].calls()) {
    EXPECT_EQ(k.arg(0), 0u);    // high word
    EXPECT_EQ(k.arg(1), 607u);  // 486 x 10 / 8
  }
  EXPECT_EQ(n[pools::object_pool_b_stop].call(0).arg(0), 1u);
  EXPECT_EQ(RF32(flow::kGameRecord + flow::game_record::kFloorHeight), 0.75f);
  EXPECT_EQ(n[play::deffile_buffer_free].call(0).arg(0), 0x80510000u);
  EXPECT_EQ(heap.frees.at(0).addr, 0x80520000u);
  EXPECT_EQ(heap.frees.at(0).category, 4u);
  EXPECT_EQ(heap.frees.at(1).addr, s);
  const FakeCall& group = n[behaviours::object_group_reset].call(0);
  EXPECT_EQ(group.arg(0), 1u);
  EXPECT_EQ(group.arg(1), kStopwatch);
  // Only entries with an owner are detached.
  EXPECT_EQ(detached(), (seq({entry(0), entry(2)})));
  const FakeCall& unload = n[flow::resource_set_unload_entry].call(0);
  EXPECT_EQ(unload.arg(0), kSet);
  EXPECT_EQ(unload.arg(1) & 0xFF, 1u);
  EXPECT_EQ(unload.arg(2), kStopwatch);
  EXPECT_EQ(R32(s + ss::kResourceSet), 0u);
  EXPECT_EQ(R32(s + ss::kCameraPath), 0u);
  EXPECT_EQ(R32(s + ss::kProgressEnable), 0u);
  EXPECT_EQ(R32(s + ss::kDeffile), 0u);
  // A fresh record with its allocation fields.
  const uint32_t fresh = state();
  EXPECT_EQ(fresh, heap.allocs.at(1).addr);
  EXPECT_NE(fresh, s);
  EXPECT_EQ(R32(fresh + ss::kResourceSet), 0u);
  EXPECT_EQ(R32(fresh + ss::kStartIndex), ~0u);
  EXPECT_EQ(R8(fresh + ss::kProgressLast), 255u);
  EXPECT_EQ(R8(play::kSessionResetIdle), 1u);
}

TEST_F(SessionResetTest, OnlyTheLowByteOfTheFlagCounts) {
  struct Case {
    uint32_t r3;
    size_t waits;
    uint32_t group_flag;  // object_group_reset's r3: the flag as a sign-extended byte
  };
  for (const Case& k :
       {Case{0, 0, 0}, Case{0x100, 0, 0}, Case{0x181, 3, 0xFFFFFF81u}, Case{0xFFFFFF01u, 3, 1}}) {
    SCOPED_TRACE(k.r3);
    put_u32(play::kSessionState, 0);
    start();
    put_set({1});
    const size_t waits = n[pools::loading_wait_timed].count();
    const size_t groups = n[behaviours::object_group_reset].count();
    const size_t unloads = n[flow::resource_set_unload_entry].count();
    c.r[3] = k.r3;
    c.r[4] = kStopwatch;
    play::session_reset.tail(&c);
    EXPECT_EQ(n[pools::loading_wait_timed].count() - waits, k.waits);
    EXPECT_EQ(n[behaviours::object_group_reset].call(groups).arg(0), k.group_flag);
    EXPECT_EQ(n[flow::resource_set_unload_entry].call(unloads).arg(1) & 0xFF, k.r3 & 0xFF);
    EXPECT_EQ(R8(play::kSessionResetIdle), 1u);
  }
}

TEST_F(SessionResetTest, PoolResetHookRunsOnlyWithASetUpRecordThatAsksForIt) {
  struct Case {
    uint32_t setup;
    uint8_t byte;
    bool called;
  };
  for (const Case& k : {Case{0, 1, false}, Case{kSetup, 0, false}, Case{kSetup, 1, true},
                        Case{kSetup, 0x80, true}}) {
    SCOPED_TRACE(testing::Message() << k.setup << " " << int(k.byte));
    put_u32(play::kSessionState, 0);
    start();
    put_u32(pools::kObjectPoolSetup, k.setup);
    put_u8(kSetup + pools::object_pool_setup::kResetHook, k.byte);
    const size_t before = n[pools::object_pool_b_hook_reset].count();
    play::session_reset(&c, 0, 0);
    EXPECT_EQ(n[pools::object_pool_b_hook_reset].count() - before, k.called ? 1u : 0u);
    if (k.called) {
      EXPECT_EQ(calls_in({pools::object_pool_b_stop, pools::object_pool_b_hook_reset,
                          behaviours::object_group_reset}),
                (seq({pools::object_pool_b_stop, pools::object_pool_b_hook_reset,
                      behaviours::object_group_reset})));
    }
  }
}

TEST_F(SessionResetTest, ResetWithoutLoadedDataOrSharedResources) {
  const uint32_t s = start();
  play::session_reset(&c, 0, 0);
  EXPECT_EQ(n[scenes::game_shared_resources_release].count(), 0u);
  EXPECT_EQ(n[play::deffile_buffer_free].count(), 0u);
  EXPECT_EQ(n[pools::loading_wait_timed].count(), 0u);
  EXPECT_EQ(n[sys::instance_detach].count(), 0u);
  EXPECT_EQ(n[flow::resource_set_unload_entry].count(), 0u);
  EXPECT_EQ(n[os::OSSleepTicks].count(), 2u);
  // Only the old record was freed.
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, s);
  EXPECT_NE(state(), 0u);
}

// The background reset on a job thread, with the frame waits and sleeps on the virtual clock.
class SessionResetThreadTest : public SessionFixture<false> {
 protected:
  void SetUp() override {
    SessionFixture<false>::SetUp();
    put_u32(boot::kBusClockWord, 243000000u);
    put_f64(play::kImgResetJobSeconds, 0.5);
    // The job's waits on the loading screen give the processor away for a frame each.
    n[pools::loading_wait_timed].body([this](Ctx* t) {
      ++job_waits;
      sys::wait_idle_frames(t, 1);
    });
  }
  Fake now{sys::clock_now};
  Fake step{sys::clock_record_op};
  int job_waits = 0;
  static constexpr int64_t kTicksPerMs = 243000000 / 4 / 1000;
};

TEST_F(SessionResetThreadTest, AWaitingResetReturnsOnlyOnceTheJobsResetIsOver) {
  const uint32_t s = start();
  const uint32_t slot = sys::job_start(&c, 0x5E5u, uint32_t(play::session_reset_job));
  ASSERT_NE(slot, 0u);
  os_sleep_ticks(&c, kTicksPerMs);  // the job runs up to its first wait
  ASSERT_EQ(job_waits, 1);
  EXPECT_EQ(R8(play::kSessionResetIdle), 0u);
  EXPECT_EQ(state(), s);
  // A second reset with the wait flag waits frame by frame for the job's reset, then returns
  // without running one of its own.
  play::session_reset(&c, 1, kStopwatch);
  EXPECT_EQ(R8(play::kSessionResetIdle), 1u);
  EXPECT_EQ(job_waits, 3);
  EXPECT_EQ(n[defs::spawner_stop].count(), 1u);
  EXPECT_EQ(n[behaviours::object_group_reset].count(), 1u);
  for (const FakeCall& k : n[pools::loading_wait_timed].calls()) EXPECT_NE(k.arg(0), kStopwatch);
  size_t records = 0;
  for (const auto& a : heap.allocs) records += a.size == ss::kSize ? 1 : 0;
  EXPECT_EQ(records, 2u);  // the first record and the one the job's reset made
  EXPECT_NE(state(), s);
  EXPECT_FALSE(heap.live(s));
  // A reset without the wait flag runs at once now that none is under way.
  play::session_reset(&c, 0, 0);
  EXPECT_EQ(n[defs::spawner_stop].count(), 2u);
}
}  // namespace
