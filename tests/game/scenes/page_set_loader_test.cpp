/*
 * Takes the page set through its life: allocating its block, loading a mode's movies and pages,
 * stepping the slot table and releasing it all. The loader's own code runs on guest memory, while
 * the slot, resource, print and sleep calls are fakes that record their arguments. The steps share
 * the block pointer and a signed state byte: loading is refused at -1, and stepping runs the table
 * at 1 but not at 0 or -1. A load writes the mode and variant into the block, and a release sets
 * both back to 0xFF. Tests that load more than once set the state byte again by hand.
 */
#include "game/scenes/page_set_loader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/play/loadable_slots.h"
#include "game/scenes/page_set.h"
#include "game/scenes/shared_resources.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "runtime/boot_globals.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace psb = scenes::page_set_block;
namespace mr = sys::media_record;
using scenes::kPageSetBlock;
using scenes::kPageSetState;

// kArgs holds the job's two argument words, the mode and then the variant.
constexpr uint32_t kBlock = 0x80500000u, kArgs = 0x80501000u;

// Guest address of resource record i. Movies go to records 0 to 2 and the full movie of mode 0
// goes to record 5.
uint32_t record(uint32_t i) { return kBlock + psb::kResources + mr::kSize * i; }

// One registration in the slot table: the slot number and the guest addresses of its load, frame
// and release routines.
struct Slot {
  uint32_t slot, load, frame, release;
  bool operator==(const Slot&) const = default;
};

// Starts each test with a zeroed block and state 0. The fakes keep the names and slots they are
// given, so tests can compare complete lists in call order.
class PageSetLoaderTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The game's strings: prefixes, name formats and timeline suffixes.
    put_str(scenes::kImgPrefixMode0, "extra/");
    put_str(scenes::kImgFmtMode0Movie, "extra/m%d.mov");
    put_str(scenes::kImgNameMode0Full, "extra/full.mov");
    put_str(scenes::kImgPrefixMode1, "c1/");
    // The first number is the variant plus one and the second is the movie's index, so variant 3
    // of mode 3 begins with "c3/r4_0.mov".
    put_str(scenes::kImgFmtMode1, "c1/r%d_%d.mov");
    put_str(scenes::kImgPrefixMode2, "c2/");
    put_str(scenes::kImgFmtMode2, "c2/r%d_%d.mov");
    put_str(scenes::kImgPrefixMode3, "c3/");
    put_str(scenes::kImgFmtMode3, "c3/r%d_%d.mov");
    put_str(scenes::kImgTimelineMode0, "tl.txt");
    put_str(scenes::kImgTimelineVariant0, "tl0.txt");
    put_str(scenes::kImgTimelineVariant1, "tl1.txt");
    put_str(scenes::kImgTimelineVariant2, "tl2.txt");
    put_f32(scenes::kImgPageC0, 0.0f);
    put_f32(scenes::kImgPageRollSpeed, 10.0f);
    put_u32(kPageSetBlock, kBlock);
    mem_fill(kBlock, 0, psb::kSize);
    put_u8(kPageSetState, 0);
    // Notes the name and the loading flag at the moment of each call, since the flag is back to 0
    // once the job ends and could not be checked afterwards.
    load.body([this](Ctx* k) {
      names.push_back(get_str(k->r[3]));
      busy_seen.push_back(R32(flow::kLoadingInProgress));
      k->r[3] = load_result;
    });
    set.body([this](Ctx* k) {
      slots.push_back({k->r[3], k->r[4], k->r[5], k->r[6]});
      k->r[3] = 1;
    });
    timeline.body([this](Ctx* k) {
      timeline_name = get_str(k->r[3]);
      k->r[3] = 1;
    });
  }
  // Passes full words although the loader keeps just the low byte of each, which lets a test send
  // values such as 0x104.
  void run(uint32_t mode, uint32_t variant) {
    put_words(kArgs, {mode, variant});
    scenes::page_set_load_job(&c, kArgs);
  }

  Fake clear{play::loadable_slot_clear};
  Fake set{play::loadable_slot_set};
  Fake timeline{play::loadable_slots_load_timeline};
  Fake load{sys::build_resource_path};
  Fake hook{sys::object_call_hook};
  Fake print{sys::debug_print};
  Fake print_alt{sys::debug_print_alt};
  Fake idle{sys::wait_idle_frames};
  Fake sleep{os::OSSleepTicks};
  // 1 means the resource loaded. Both 0 and 0xFF count as failures, so a check for nonzero would
  // not be enough.
  uint32_t load_result = 1;
  std::vector<std::string> names;
  std::vector<uint32_t> busy_seen;
  std::vector<Slot> slots;
  std::string timeline_name;
};

// The result is -1 when a block already exists, 0 when the allocation fails and 1 when a new block
// is made. A failed allocation leaves the block pointer at zero.
TEST_F(PageSetLoaderTest, ScreenDataAllocOnceClearedWithNoPageSet) {
  struct Case {
    bool exists, alloc_fails;
    int32_t result;
    uint32_t word;
  };
  for (const Case& k : {Case{true, false, -1, kBlock}, Case{false, true, 0, 0},
                        Case{false, false, 1, 0x81000000u}}) {
    GuestHeap heap;
    heap.fail = k.alloc_fails;
    put_u32(kPageSetBlock, k.exists ? kBlock : 0);
    EXPECT_EQ(scenes::screen_data_alloc(&c), k.result);
    EXPECT_EQ(R32(kPageSetBlock), k.word);
    if (k.exists) {
      EXPECT_TRUE(heap.allocs.empty());
    } else {
      ASSERT_EQ(heap.allocs.size(), 1u);
      EXPECT_EQ(heap.allocs[0].size, psb::kSize);
      EXPECT_EQ(heap.allocs[0].category, 4u);
    }
    if (k.result == 1) {
      EXPECT_EQ(R8(k.word + psb::kMode), 0xFFu);
      EXPECT_EQ(R8(k.word + psb::kVariant), 0xFFu);
      // The mode and variant are the first two bytes of the block and start as 0xFF, so the zero
      // check begins at offset 2.
      std::vector<uint8_t> rest = get_bytes(k.word + 2, psb::kSize - 2);
      EXPECT_EQ(rest, std::vector<uint8_t>(psb::kSize - 2, 0)) << "the fill marker is cleared";
    }
  }
}

// Without a block the job returns without even a message. With the state at -1 it prints the busy
// message, touches no slot or resource, and leaves the state alone.
TEST_F(PageSetLoaderTest, NoBlockOrALoadRunningDoesNothing) {
  put_u32(kPageSetBlock, 0);
  run(1, 0);
  EXPECT_EQ(clear.count(), 0u);
  EXPECT_EQ(print_alt.count(), 0u);
  put_u32(kPageSetBlock, kBlock);
  put_u8(kPageSetState, 0xFF);
  run(1, 0);
  EXPECT_EQ(clear.count(), 0u);
  EXPECT_EQ(load.count(), 0u);
  ASSERT_EQ(print_alt.count(), 1u);
  EXPECT_EQ(print_alt.call(0).arg(0), scenes::kImgMsgPageSetBusy);
  EXPECT_EQ(RS8(kPageSetState), -1);
}

TEST_F(PageSetLoaderTest, LoadsTheModesResourcesPagesAndTimeline) {
  using namespace scenes;
  // These four slots are registered in every mode and before the others. Slot 6 follows in mode 0
  // only, then slots 2 and 5, and the comparison depends on that order.
  const std::vector<Slot> common_head = {
      {0, page_backdrop_load, page_backdrop_frame, page_release_textures},
      {1, page_roll_load, page_roll_frame, page_release_textures},
      {3, page_ticker_load, page_ticker_frame, page_release_textures},
      {4, page_panel_load, page_panel_frame, page_release_textures}};
  const Slot full{6, page_fullmovie_load, page_fullmovie_frame, page_fullmovie_release};
  const Slot movies{2, page_movies_load, page_movies_frame, page_movies_release};
  struct Case {
    uint32_t mode, variant;
    std::vector<std::string> names;
    std::string prefix, timeline;
  };
  // Mode 0 ignores the variant, even 7, and uses its own timeline suffix. Variant 3 has no suffix,
  // so the timeline name is the bare prefix "c3/". Mode 0x104 counts as 4, which loads no movies
  // and keeps the old prefix, yet still registers the pages and loads a timeline.
  const Case cases[] = {
      {0,
       7,
       {"extra/m0.mov", "extra/m1.mov", "extra/m2.mov", "extra/full.mov"},
       "extra/",
       "extra/tl.txt"},
      {1, 0, {"c1/r1_0.mov", "c1/r1_1.mov", "c1/r1_2.mov"}, "c1/", "c1/tl0.txt"},
      {2, 1, {"c2/r2_0.mov", "c2/r2_1.mov", "c2/r2_2.mov"}, "c2/", "c2/tl1.txt"},
      {3, 2, {"c3/r3_0.mov", "c3/r3_1.mov", "c3/r3_2.mov"}, "c3/", "c3/tl2.txt"},
      {3, 0x103, {"c3/r4_0.mov", "c3/r4_1.mov", "c3/r4_2.mov"}, "c3/", "c3/"},
      {0x104, 1, {}, "old/", "old/tl1.txt"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    names.clear();
    slots.clear();
    busy_seen.clear();
    fake_call_order().clear();
    // Leftover values from an earlier load. The clock and the cleared flag must be reset, while
    // the prefix survives only when the mode is unknown.
    put_u8(kPageSetState, 1);
    put_str(kBlock + psb::kNamePrefix, "old/");
    put_u8(kBlock + psb::kLoadCleared, 9);
    put_f32(kBlock + psb::kClock, 5.0f);
    const size_t idles = idle.count(), clears = clear.count(), prints = print.count();
    run(k.mode, k.variant);
    EXPECT_EQ(names, k.names);
    EXPECT_EQ(busy_seen, std::vector<uint32_t>(k.names.size(), 1u));
    EXPECT_EQ(get_str(kBlock + psb::kNamePrefix), k.prefix);
    EXPECT_EQ(timeline_name, k.timeline);
    std::vector<Slot> want = common_head;
    if ((k.mode & 0xFF) == 0) want.push_back(full);
    want.push_back(movies);
    // Slot 5 differs between modes only in its frame routine: mode 0 takes the one for the extra
    // show.
    want.push_back(
        {5, page_pictures_load,
         (k.mode & 0xFF) == 0 ? uint32_t(page_pictures_frame_extra) : uint32_t(page_pictures_frame),
         page_release_textures});
    EXPECT_EQ(slots, want);
    EXPECT_EQ(idle.count() - idles, (k.mode & 0xFF) == 0 ? 1u : 0u);
    EXPECT_EQ(R8(kBlock + psb::kMode), k.mode & 0xFF);
    EXPECT_EQ(R8(kBlock + psb::kVariant), k.variant & 0xFF);
    EXPECT_EQ(R8(kBlock + psb::kLoadCleared), 0u);
    EXPECT_EQ(R32(flow::kLoadingInProgress), 0u);
    EXPECT_EQ(RF32(kBlock + psb::kClock), 0.0f);
    EXPECT_EQ(RS8(kPageSetState), 1);
    EXPECT_EQ(fake_call_order().front(), os::OSSleepTicks.addr) << "sleeps before anything";
    EXPECT_EQ(clear.count() - clears, 1u);
    // Records 0..2 get the movies, the extra entry's full movie record 5; type word 5.
    const size_t first = load.count() - k.names.size();
    for (size_t i = 0; i < k.names.size(); ++i) {
      EXPECT_EQ(load.call(first + i).arg(1), record(i == 3 ? 5 : uint32_t(i)));
      EXPECT_EQ(load.call(first + i).arg(2), 5u);
    }
    // The message receives the low byte, so 0x104 is reported as 4.
    if ((k.mode & 0xFF) > 3) {
      ASSERT_EQ(print.count() - prints, 1u);
      EXPECT_EQ(print.calls().back().arg(0), kImgMsgBadMode);
      EXPECT_EQ(print.calls().back().arg(1), 4u);
    } else if (k.mode == 0) {
      EXPECT_EQ(print.calls().back().arg(0), kImgMsgMode0);
    }
    if (k.mode == 0) {
      // The full-screen movie is registered after the idle wait.
      auto order = fake_call_order();
      auto at = std::find(order.begin(), order.end(), sys::wait_idle_frames.addr);
      ASSERT_NE(at, order.end());
      EXPECT_EQ(*(at + 1), play::loadable_slot_set.addr);
    }
  }
}

TEST_F(PageSetLoaderTest, SleepsFiveMillisecondsOfBusTicks) {
  // The time base runs at a quarter of the bus clock: 162000000 / 4 / 1000 = 40500 ticks a
  // millisecond, and five of them make 202500. The tick count is 64 bits wide, so argument 0 is
  // its high word and stays zero.
  put_u32(boot::kBusClockWord, 162000000u);
  run(2, 0);
  ASSERT_GE(sleep.count(), 5u) << "before, after the closes, and after each of three loads";
  EXPECT_EQ(sleep.count(), 5u);
  for (const FakeCall& k : sleep.calls()) {
    EXPECT_EQ(k.arg(0), 0u);
    EXPECT_EQ(k.arg(1), 5u * (162000000u / 4 / 1000));
  }
}

TEST_F(PageSetLoaderTest, ClosesLoadedRecordsFirstAndReportsFailedLoads) {
  // Any nonzero word marks a record as loaded, so 7 is closed just like 1, and the closing goes in
  // record order.
  put_u32(record(1) + mr::kOpen, 1);
  put_u32(record(4) + mr::kOpen, 7);
  load_result = 0;
  run(1, 1);
  ASSERT_EQ(hook.count(), 2u);
  EXPECT_EQ(hook.call(0).arg(0), record(1));
  EXPECT_EQ(hook.call(1).arg(0), record(4));
  EXPECT_EQ(R32(record(4) + mr::kOpen), 7u) << "the load does not clear the word";
  ASSERT_EQ(print_alt.count(), 3u);
  for (const FakeCall& k : print_alt.calls()) {
    EXPECT_EQ(k.arg(0), scenes::kImgMsgMovieFail);
    EXPECT_EQ(get_str(k.arg(1)).substr(0, 3), "c1/") << "with the name";
  }
  // Mode 0 reports the index, then the full movie by its own message.
  load_result = 0xFF;
  // A state of -1 would turn the second load away, so the state is set here and does not depend on
  // what the failed load left.
  put_u8(kPageSetState, 1);
  size_t before = print_alt.count();
  run(0, 0);
  ASSERT_EQ(print_alt.count() - before, 4u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(print_alt.call(before + i).arg(0), scenes::kImgMsgMode0MovieFail);
    EXPECT_EQ(print_alt.call(before + i).arg(1), i);
  }
  EXPECT_EQ(print_alt.call(before + 3).arg(0), scenes::kImgMsgMode0FullFail);
}

// The step is added to the clock before the table runs, and the table runs even on the frame that
// passes the limit. From 9, one second gives 10 and result 1; from 8.5 it gives 9.5 and result 0.
// With no block, or a state of 0 or -1, the result is 1 and the table is not run.
TEST_F(PageSetLoaderTest, StepCountsTheClockAndRunsTheTable) {
  Fake slots_run{play::loadable_slot_run};
  struct Case {
    bool block;
    int8_t state;
    float clock, step;
    uint32_t run_result, result;
    bool runs;
  };
  const Case cases[] = {
      {false, 1, 0, 1, 0, 1, false},  {true, 0, 0, 1, 0, 1, false}, {true, -1, 0, 1, 0, 1, false},
      {true, 1, 0, 1, 0, 0, true},    {true, 1, 0, 1, 1, 1, true},  {true, 1, 9, 1, 0, 1, true},
      {true, 1, 8.5f, 1, 0, 0, true},
  };
  for (const Case& k : cases) {
    size_t before = slots_run.count();
    slots_run.returns(k.run_result);
    put_u32(kPageSetBlock, k.block ? kBlock : 0);
    put_u8(kPageSetState, uint8_t(k.state));
    put_f32(kBlock + psb::kClock, k.clock);
    // Only the low byte of the result carries the answer.
    EXPECT_EQ(scenes::page_set_step(&c, k.step) & 0xFF, int32_t(k.result)) << k.clock;
    EXPECT_EQ(slots_run.count() - before, k.runs ? 1u : 0u);
    if (k.runs) {
      EXPECT_EQ(RF32(kBlock + psb::kClock), k.clock + k.step);
      EXPECT_EQ(slots_run.calls().back().farg(0), double(k.step));
    }
  }
  // A NaN clock is not past the limit.
  slots_run.returns(0);
  put_u32(kPageSetBlock, kBlock);
  put_u8(kPageSetState, 1);
  // NaN plus the step is still NaN, and every ordered comparison with it is false, so the table's
  // own result of 0 stands.
  put_u32(kBlock + psb::kClock, 0x7FC00000u);
  EXPECT_EQ(scenes::page_set_step(&c, 1.0f), 0);
}

TEST_F(PageSetLoaderTest, ReleaseClosesAndForgetsAndReloadsSharedResources) {
  Fake shared_release{scenes::game_shared_resources_release};
  Fake shared_load{scenes::game_shared_resources_load};
  struct Case {
    uint8_t enabled;
    int32_t column;
    bool reload;
  };
  // The shared resources are reloaded only when they are enabled and the selector in the game
  // record is 0. The other two cases each break one of these conditions.
  for (const Case& k : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 2, false}}) {
    size_t hooks = hook.count(), loads = shared_load.count();
    put_u8(scenes::kSharedResourcesEnabled, k.enabled);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.column));
    put_u32(record(0) + mr::kOpen, 1);
    put_u32(record(5) + mr::kOpen, 1);
    put_u32(record(6) + mr::kOpen, 1);  // past the block, where a seventh record would be open
    put_u8(kBlock + psb::kMode, 2);
    put_u8(kBlock + psb::kVariant, 1);
    put_u8(kPageSetState, 1);
    scenes::page_set_release(&c);
    ASSERT_EQ(hook.count() - hooks, 2u);
    EXPECT_EQ(hook.call(hooks).arg(0), record(0));
    EXPECT_EQ(hook.call(hooks + 1).arg(0), record(5));
    // Unlike the load, the release zeroes the open word itself after calling the hook, so a later
    // load will not close the same record again.
    EXPECT_EQ(R32(record(0) + mr::kOpen), 0u);
    EXPECT_EQ(R32(record(5) + mr::kOpen), 0u);
    EXPECT_EQ(R32(record(6) + mr::kOpen), 1u);
    EXPECT_EQ(R8(kBlock + psb::kMode), 0xFFu);
    EXPECT_EQ(R8(kBlock + psb::kVariant), 0xFFu);
    EXPECT_EQ(RS8(kPageSetState), 1) << "the state is kept";
    EXPECT_EQ(shared_load.count() - loads, k.reload ? 1u : 0u);
    if (k.reload) {
      EXPECT_EQ(shared_load.calls().back().arg(0), scenes::kSharedResourcesName);
    }
  }
  // Three releases clear the slot table three times, but the shared resources are released once,
  // in the one case that also loads them again.
  EXPECT_EQ(clear.count(), 3u);
  EXPECT_EQ(shared_release.count(), 1u);
  put_u32(kPageSetBlock, 0);
  scenes::page_set_release(&c);
  EXPECT_EQ(clear.count(), 3u) << "no block: nothing";
}
}  // namespace
