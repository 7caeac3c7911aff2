// The play-session bring-up and release: the module hooks in their fixed orders, the fields of
// session_state at allocation and at every init, the session resource record, and what the
// release frees and detaches.
#include "game/play/session.h"

#include <gtest/gtest.h>

#include "game/math/camera.h"
#include "tests/game/play/session_fakes.h"

namespace {
using namespace session_fakes;

// Checks bring-up, repeated init and release of the play session against fakes that record the
// order of calls, serve a heap and answer the resource load. The session pointer in guest memory
// steers it: at 0 an init brings up the modules and allocates a record, otherwise it refreshes
// fields of the one there, and a release puts the pointer back to 0. A start index other than -1
// makes a release run a reset first, unless one is already in progress. Call counts add up over a
// test, so loops over cases compare with counts taken before.
constexpr uint32_t kFill = 0xA5A5A5A5u;  // the heap fake's fill

TEST_F(SessionTest, FirstInitBringsTheModulesUpInOrderAndArmsTheRecord) {
  put_u32(math::kMainCamera + math::camera_record::kMode, 7);
  EXPECT_EQ(play::session_init(&c), 1);
  // The named slots check is in the filter but not in the expected list, so a call to it would
  // fail the comparison. The allocation comes after the modules are up.
  EXPECT_EQ(calls_in(kInitOrder + seq({sys::mem_alloc, sys::build_resource_path,
                                       pools::named_slots_init_check})),
            kInitOrder + seq({sys::mem_alloc, sys::build_resource_path}));
  EXPECT_EQ(n[behaviours::object_group_init].call(0).arg(0), 0u);
  EXPECT_EQ(n[defs::spawner_init].call(0).arg(0), play::kImgSpawnerFileName);
  EXPECT_EQ(n[effects::particle_emitters_init].call(0).arg(0), 16u);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, ss::kSize);
  EXPECT_EQ(heap.allocs[0].category, 4u);
  const uint32_t s = state();
  EXPECT_EQ(s, heap.allocs[0].addr);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), play::kImgSessionResourceName);
  EXPECT_EQ(load.call(0).arg(1), play::kSessionResourceRecord);
  EXPECT_EQ(load.call(0).arg(2), 5u);

  // Words and bytes at allocation and at every init, exactly.
  struct Word {
    uint32_t off, value;
  };
  const uint32_t half = f32_bits(0.75f);
  // Values are compared as raw words, so the floats are given by their bits and -1 as all ones.
  for (const Word& w :
       {Word{ss::kLevel, 0}, Word{ss::kDeffile, 0}, Word{ss::kNextEvent, ~0u},
        Word{ss::kLoopCounter, ~0u}, Word{ss::kCountdown, half}, Word{ss::kStartIndex, ~0u},
        Word{ss::kResourceSet, 0}, Word{ss::kHold, 0}, Word{ss::kCameraPath, 0},
        Word{ss::kProgressEnable, 0}, Word{ss::kProgressScale, half}, Word{ss::kSpecialTexture, 0},
        Word{ss::kSpecialTimer, f32_bits(-2.5f)}})
    EXPECT_EQ(R32(s + w.off), w.value) << std::hex << w.off;
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(R32(s + ss::kEventSlots + 4 * i), ~0u) << i;
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(R8(s + ss::kConditionFlags + i), 0u) << i;
  for (const Word& b :
       {Word{ss::kScriptEnded, 0}, Word{ss::kClearedAtAllocation, 0}, Word{ss::kClearedAtInit, 0},
        Word{ss::kLock, 0}, Word{ss::kGroupLast, 0}, Word{ss::kProgressLast, 255}})
    EXPECT_EQ(R8(s + b.off), b.value) << std::hex << b.off;
  EXPECT_EQ(R32(math::kMainCamera + math::camera_record::kMode), 1u);
  // Fields the hubs do not touch keep what the heap gave.
  for (uint32_t off : {0x08u, 0x0Cu, 0x18u, 0x1Cu, 0x20u, 0x2Cu, 0x30u, 0x80u, 0x94u, 0xA0u})
    EXPECT_EQ(R32(s + off), kFill) << std::hex << off;
  // The fill byte is 0xA5, so a clear of the whole record, or a store into a neighbouring field
  // that is too wide, would change it.
  for (uint32_t off : {0xC5u, 0xCEu, 0xCFu, 0xD5u, 0xD8u, 0xE4u, 0xE7u})
    EXPECT_EQ(R8(s + off), 0xA5u) << std::hex << off;
}

TEST_F(SessionTest, NamedSlotsCheckRunsOnlyWhenItsByteIsSet) {
  for (uint8_t flag : {uint8_t(0), uint8_t(1), uint8_t(0x80)}) {
    SCOPED_TRACE(int(flag));
    fake_call_order().clear();
    // With the pointer back at 0 the next init takes the first-time path, where the check belongs.
    // The value 0x80 shows that the byte is tested for nonzero and not for 1.
    put_u32(play::kSessionState, 0);
    W8(play::kNamedSlotsCheck, flag);
    const size_t before = n[pools::named_slots_init_check].count();
    play::session_init(&c);
    const auto order = calls_in(
        {pools::spawn_pool_i_init, pools::named_slots_init_check, effects::mesh_effect_init});
    if (flag == 0) {
      EXPECT_EQ(n[pools::named_slots_init_check].count(), before);
    } else {
      EXPECT_EQ(order, (seq({pools::spawn_pool_i_init, pools::named_slots_init_check,
                             effects::mesh_effect_init})));
    }
  }
}

TEST_F(SessionTest, FailedAllocationLeavesTheModulesUpAndNoRecord) {
  heap.fail = true;
  put_u32(play::kSessionResourceRecord + sys::media_record::kFrameCount, 0x1234);
  // The modules come up before the allocation, so they have run although the init answers 0. The
  // resource load comes after it and is not reached, and the resource record keeps its frame
  // count.
  EXPECT_EQ(play::session_init(&c), 0);
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(calls_in(kInitOrder), kInitOrder);
  EXPECT_EQ(load.count(), 0u);
  EXPECT_EQ(R32(play::kSessionResourceRecord + sys::media_record::kFrameCount), 0x1234u);
  // Without a record the release and the reset do nothing.
  fake_call_order().clear();
  play::session_release(&c);
  play::session_reset(&c, 1, 0x80500000u);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(SessionTest, LaterInitsOnlyReArmTheEveryInitFields) {
  const uint32_t s = start();
  // 0x11111111 differs from what an init writes, so a field that still holds it was left alone and
  // one that changed was set again.
  for (uint32_t off : {ss::kLevel, ss::kCountdown, ss::kStartIndex, ss::kSpecialTexture,
                       ss::kSpecialTimer, ss::kResourceSet, ss::kNextEvent, ss::kProgressEnable})
    put_u32(s + off, 0x11111111u);
  W8(s + ss::kScriptEnded, 9);
  W8(s + ss::kClearedAtInit, 9);
  W8(s + ss::kProgressLast, 9);
  EXPECT_EQ(play::session_init(&c), 1);
  EXPECT_EQ(state(), s);
  EXPECT_EQ(heap.allocs.size(), 1u);
  // The filter holds the whole module order, so the single entry left shows that no module was
  // brought up twice.
  EXPECT_EQ(calls_in(kInitOrder + seq({sys::build_resource_path})),
            seq({sys::build_resource_path}));
  EXPECT_EQ(R32(s + ss::kLevel), 0u);
  EXPECT_EQ(RF32(s + ss::kCountdown), 0.75f);
  EXPECT_EQ(R32(s + ss::kStartIndex), ~0u);
  EXPECT_EQ(R32(s + ss::kSpecialTexture), 0u);
  EXPECT_EQ(RF32(s + ss::kSpecialTimer), -2.5f);
  EXPECT_EQ(R8(s + ss::kScriptEnded), 0u);
  EXPECT_EQ(R8(s + ss::kClearedAtInit), 0u);
  // Allocation-only fields stay as they were.
  for (uint32_t off : {ss::kResourceSet, ss::kNextEvent, ss::kProgressEnable})
    EXPECT_EQ(R32(s + off), 0x11111111u) << std::hex << off;
  EXPECT_EQ(R8(s + ss::kProgressLast), 9u);
}

TEST_F(SessionTest, ResourceRecordIsClearedUnlessTheLoadAnswersOne) {
  struct Case {
    uint32_t result;
    bool kept;
  };
  // Just the low byte of the answer counts: 0x101 ends in 01 and keeps the record, while 2 and
  // 0xFF are nonzero and still clear it. The first case runs a first init and the others later
  // ones, so the rule is tried on both paths.
  for (const Case& k :
       {Case{1, true}, Case{0, false}, Case{0xFF, false}, Case{2, false}, Case{0x101, true}}) {
    SCOPED_TRACE(k.result);
    put_bytes(play::kSessionResourceRecord, std::vector<uint8_t>(sys::media_record::kSize, 0x3C));
    // A marker one byte past the record, so a clear that runs too far is seen.
    put_u8(play::kSessionResourceRecord + sys::media_record::kSize, 0x77);
    load_result = k.result;
    play::session_init(&c);
    const auto rec = get_bytes(play::kSessionResourceRecord, sys::media_record::kSize);
    EXPECT_EQ(rec, std::vector<uint8_t>(sys::media_record::kSize, k.kept ? 0x3C : 0));
    EXPECT_EQ(R8(play::kSessionResourceRecord + sys::media_record::kSize), 0x77u);
  }
}

TEST_F(SessionTest, ReleaseWithoutARecordDoesNothing) {
  // The hook and the shared byte are set so that a release without its check for a session record
  // would make calls.
  put_u32(play::kSessionResourceRecord + sys::media_record::kCloseHook, 0x80001000u);
  W8(scenes::kSharedResourcesEnabled, 1);
  play::session_release(&c);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(SessionTest, ReleaseFreesTheSessionDataAndReleasesEveryModuleInOrder) {
  const uint32_t s = start();
  put_set({0x80600000u, 0, 0x80600100u});
  put_u32(s + ss::kDeffile, 0x80510000u);
  put_u32(s + ss::kProgressEnable, 0x80520000u);
  put_u32(play::kSessionResourceRecord + sys::media_record::kCloseHook, 0x80001000u);
  W8(scenes::kSharedResourcesEnabled, 1);
  play::session_release(&c);
  // The close hook runs first, then one detach for each of the three entries, and the set, the
  // buffer and two memory blocks go before the modules. session_reset and mem_alloc are in the
  // filter below, so this also shows that a session with start index -1 is not reset.
  const std::vector<uint32_t> head = {sys::object_call_hook,
                                      pools::named_slots_hook_empty,
                                      sys::instance_detach,
                                      sys::instance_detach,
                                      sys::instance_detach,
                                      flow::resource_set_unload_entry,
                                      play::deffile_buffer_free,
                                      sys::mem_free,
                                      sys::mem_free};
  EXPECT_EQ(
      calls_in(head + kReleaseOrder +
               seq({scenes::game_shared_resources_release, play::session_reset, sys::mem_alloc})),
      head + kReleaseOrder + seq({scenes::game_shared_resources_release}));
  EXPECT_EQ(n[sys::object_call_hook].call(0).arg(0), play::kSessionResourceRecord);
  // Every entry is detached, with or without an owner.
  EXPECT_EQ(detached(), (seq({entry(0), entry(1), entry(2)})));
  const FakeCall& unload = n[flow::resource_set_unload_entry].call(0);
  EXPECT_EQ(unload.arg(0), kSet);
  EXPECT_EQ(unload.arg(1) & 0xFF, 0u);
  EXPECT_EQ(unload.arg(2), 0u);
  EXPECT_EQ(n[play::deffile_buffer_free].call(0).arg(0), 0x80510000u);
  // The record is freed last because it holds the pointer to the other block.
  ASSERT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.frees[0].addr, 0x80520000u);
  EXPECT_EQ(heap.frees[0].category, 4u);
  EXPECT_EQ(heap.frees[1].addr, s);
  EXPECT_EQ(heap.frees[1].category, 4u);
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(R32(s + ss::kResourceSet), 0u);
  EXPECT_EQ(R32(s + ss::kDeffile), 0u);
  // The next init brings every module up again.
  fake_call_order().clear();
  EXPECT_EQ(play::session_init(&c), 1);
  EXPECT_EQ(calls_in(kInitOrder), kInitOrder);
  EXPECT_NE(state(), 0u);
}

TEST_F(SessionTest, ReleaseSkipsWhatIsNotThere) {
  struct Case {
    uint32_t hook, deffile, block;
    uint8_t shared;
  };
  for (const Case& k : {Case{0, 0, 0, 0}, Case{0x80001000u, 0, 0, 0}, Case{0, 0x80510000u, 0, 0},
                        Case{0, 0, 0x80520000u, 0}, Case{0, 0, 0, 1}}) {
    SCOPED_TRACE(testing::Message()
                 << k.hook << " " << k.deffile << " " << k.block << " " << int(k.shared));
    // Clearing the pointer makes start() build a new record, so what the previous case attached
    // does not carry over.
    put_u32(play::kSessionState, 0);
    const uint32_t s = start();
    const size_t hooks = n[sys::object_call_hook].count(),
                 bufs = n[play::deffile_buffer_free].count(),
                 shared = n[scenes::game_shared_resources_release].count(),
                 frees = heap.frees.size();
    put_u32(play::kSessionResourceRecord + sys::media_record::kCloseHook, k.hook);
    put_u32(s + ss::kDeffile, k.deffile);
    put_u32(s + ss::kProgressEnable, k.block);
    W8(scenes::kSharedResourcesEnabled, k.shared);
    play::session_release(&c);
    EXPECT_EQ(n[sys::object_call_hook].count() - hooks, k.hook != 0 ? 1u : 0u);
    EXPECT_EQ(n[play::deffile_buffer_free].count() - bufs, k.deffile != 0 ? 1u : 0u);
    EXPECT_EQ(n[scenes::game_shared_resources_release].count() - shared, k.shared != 0 ? 1u : 0u);
    // The record itself is one free in each case, and the progress block adds a second.
    EXPECT_EQ(heap.frees.size() - frees, k.block != 0 ? 2u : 1u);
    EXPECT_EQ(heap.frees.back().addr, s);
    EXPECT_EQ(calls_in(kReleaseOrder), kReleaseOrder);
    EXPECT_EQ(n[flow::resource_set_unload_entry].count(), 0u);
    EXPECT_EQ(state(), 0u);
  }
}

TEST_F(SessionTest, ReleaseReadsTheEntryCountBeforeEveryEntry) {
  start();
  // The count goes 4, 3, 2 while the index goes 0, 1, 2, so the loop ends at 2. With the count
  // read once before the loop, all four entries would be detached.
  put_set({1, 1, 1, 1});
  // Each detach drops the last entry: entries 0 and 1 are detached, then the count is reached.
  n[sys::instance_detach].body(
      [](Ctx*) { put_u32(kSet + rs::kElementCount, R32(kSet + rs::kElementCount) - 1); });
  play::session_release(&c);
  EXPECT_EQ(detached(), (seq({entry(0), entry(1)})));
  EXPECT_EQ(n[flow::resource_set_unload_entry].count(), 1u);
}

TEST_F(SessionTest, ReleaseOfAnEmptyResourceSetStillUnloadsIt) {
  // All ones is -1 as a signed count and detaches nothing; an unsigned compare would walk on far
  // past the set.
  for (uint32_t count : {0u, ~0u}) {  // none, and a negative count
    SCOPED_TRACE(count);
    put_u32(play::kSessionState, 0);
    const uint32_t s = start();
    put_set({});
    put_u32(kSet + rs::kElementCount, count);
    const size_t unloads = n[flow::resource_set_unload_entry].count();
    play::session_release(&c);
    EXPECT_EQ(n[sys::instance_detach].count(), 0u);
    EXPECT_EQ(n[flow::resource_set_unload_entry].count(), unloads + 1);
    EXPECT_EQ(R32(s + ss::kResourceSet), 0u);
  }
}

TEST_F(SessionTest, ReleaseOfAStartedSessionRunsAWholeResetFirst) {
  const uint32_t first = start();
  // A first init leaves the index at -1; 3 marks the session as started, which is what sends the
  // release through the reset.
  put_u32(first + ss::kStartIndex, 3);
  play::session_release(&c);
  // The reset released the first record and made a second; the outer release freed that one.
  ASSERT_EQ(heap.allocs.size(), 2u);
  const uint32_t second = heap.allocs[1].addr;
  EXPECT_NE(second, first);
  EXPECT_FALSE(heap.live(first));
  EXPECT_FALSE(heap.live(second));
  EXPECT_EQ(state(), 0u);
  // The byte has to be 1 again after the reset, or the next release of a started session would
  // skip its own.
  EXPECT_EQ(R8(play::kSessionResetIdle), 1u);
  // The reset's own stop hooks include some of the release and init hooks.
  EXPECT_EQ(
      calls_in(kReleaseOrder + kInitOrder),
      among(kStopOrder + kReleaseOrder + kInitOrder + kReleaseOrder, kReleaseOrder + kInitOrder));
}

TEST_F(SessionTest, ReleaseDuringAResetReleasesTheRecordItHas) {
  const uint32_t s = start();
  put_u32(s + ss::kStartIndex, 3);
  // 0 stands for a reset in progress. The release then skips the reset in spite of the start
  // index, which keeps the two from calling each other without end, and it leaves the byte as it
  // found it.
  W8(play::kSessionResetIdle, 0);
  play::session_release(&c);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_FALSE(heap.live(s));
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(R8(play::kSessionResetIdle), 0u);
  EXPECT_EQ(n[defs::spawner_stop].count(), 0u);
  EXPECT_EQ(calls_in(kReleaseOrder + kInitOrder), kReleaseOrder);
}

TEST_F(SessionTest, ReleaseAfterAResetWhoseInitFailedReleasesTheModules) {
  const uint32_t s = start();
  put_u32(s + ss::kStartIndex, 3);
  // Set after start(), so the first record exists and the allocation inside the reset fails. The
  // outer release then finds no record to free, hence the single free below, yet it still releases
  // the modules that the failed init brought up.
  heap.fail = true;  // the reset's init cannot make a new record
  play::session_release(&c);
  EXPECT_EQ(state(), 0u);
  EXPECT_FALSE(heap.live(s));
  EXPECT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(
      calls_in(kReleaseOrder + kInitOrder),
      among(kStopOrder + kReleaseOrder + kInitOrder + kReleaseOrder, kReleaseOrder + kInitOrder));
}
}  // namespace
