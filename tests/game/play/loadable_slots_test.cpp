/*
 * Exercises a table of sixteen loadable slots, each with load, frame and release routines, driven
 * by a timed event list and a queue of posted commands. Tests build the table in guest memory,
 * register fake routines at made-up addresses, and check which commands each frame routine
 * receives per run. The first fixture writes event lists directly, while the second derives from
 * it and feeds the loader a scripted token stream, so parsing and array growth are covered as
 * well. Both rely on one fake heap that records allocations and frees and can be told to fail.
 */
#include "game/play/loadable_slots.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace ls = loadable_slots;
namespace se = slot_entry;
namespace ev = slot_event;

constexpr uint32_t kTable = 0x80510000u, kEvents = 0x80520000u, kName = 0x80530000u;
constexpr uint32_t kFile = 0x80531000u;
// Slot routines of the test (guest code addresses).
constexpr uint32_t kLoadA = 0x80540000u, kFrameA = 0x80540100u, kReleaseA = 0x80540200u;
constexpr uint32_t kLoadB = 0x80540300u, kFrameB = 0x80540400u, kReleaseB = 0x80540500u;

// The slot entries lie at the start of the table, one after another.
uint32_t entry(uint32_t n) { return kTable + se::kSize * n; }

struct Event {
  float time;
  uint8_t slot;
  uint16_t command;
};

// One item of a timeline file as the file layer hands it out: an event's time and slot, or a
// command; `scans` false is text that does not scan (the cursor stays on it).
struct Item {
  // True for the time and slot pair that opens an event, false for the command that follows it.
  // The reader fake checks this against the format it is asked for.
  bool head;
  float time;
  int32_t word;
  bool scans = true;
};

class SlotTableTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The table is installed by hand and zeroed, so these tests do not depend on the init routine.
    // A zeroed table has free slots, no event list and an empty post queue.
    put_u32(kLoadableSlots, kTable);
    mem_fill(kTable, 0, ls::kSize);
    put_str(kName, "timeline.txt");
  }
  // Installs a ready event list as if it had been loaded. It does not touch the event index or the
  // clock, which are 0 after SetUp.
  void set_events(const std::vector<Event>& events) {
    for (size_t i = 0; i < events.size(); ++i) {
      const uint32_t e = kEvents + ev::kSize * uint32_t(i);
      put_f32(e + ev::kTime, events[i].time);
      put_u8(e + ev::kSlot, events[i].slot);
      put_u16(e + ev::kCommand, events[i].command);
    }
    put_u32(kTable + ls::kEventList, kEvents);
    put_u16(kTable + ls::kEventCount, uint16_t(events.size()));
    put_u16(kTable + ls::kEventCapacity, uint16_t(events.size()));
  }
  int32_t run(float step) { return loadable_slot_run(&c, step); }
  // The command each call of a frame routine received.
  static std::vector<uint32_t> commands(const Fake& f) {
    std::vector<uint32_t> out;
    for (const FakeCall& k : f.calls()) out.push_back(k.arg(1));
    return out;
  }
  GuestHeap heap{0x81000000u};
  // The zero-filling allocator goes through the same heap, so its blocks also appear in
  // heap.allocs and obey the heap's failure settings. Memory is cleared only when the allocation
  // succeeded.
  Fake calloc{sys::mem_calloc, [this](Ctx* t) {
                const uint32_t n = t->r[3] * t->r[4];
                const uint32_t a = heap.allocate(n, t->r[5]);
                if (a != 0) mem_fill(a, 0, n);
                t->r[3] = a;
              }};
  Fake print{sys::debug_print_alt};
};

// Init returns 1 for a new table, 0 when the allocation fails, and -1 when a table exists. In the
// last case the pointer is kept and nothing is allocated; only the failure prints a message.
TEST_F(SlotTableTest, InitAllocatesTheTableOnce) {
  struct Case {
    uint32_t existing;
    bool fail;
    int32_t result;
    uint32_t pointer;
    size_t prints;
  };
  for (const Case& k : {Case{0, false, 1, 0x81000000u, 0}, Case{0, true, 0, 0, 1},
                        Case{kTable, false, -1, kTable, 0}}) {
    put_u32(kLoadableSlots, k.existing);
    heap.fail = k.fail;
    const size_t before = calloc.count(), printed = print.count();
    // Rewinding the heap makes the next block land at the address the case expects.
    heap.next = 0x81000000u;
    EXPECT_EQ(loadable_slots_init(&c), k.result);
    EXPECT_EQ(R32(kLoadableSlots), k.pointer);
    EXPECT_EQ(print.count() - printed, k.prints);
    if (k.existing != 0) {
      EXPECT_EQ(calloc.count(), before);
    } else {
      ASSERT_EQ(calloc.count(), before + 1);
      EXPECT_EQ(calloc.calls().back().arg(0), ls::kSize);
      EXPECT_EQ(calloc.calls().back().arg(1), 1u);
      EXPECT_EQ(calloc.calls().back().arg(2), 4u);
    }
    if (k.prints) {
      EXPECT_EQ(print.calls().back().arg(0), kSlotsMsgNoTable);
    }
  }
}

TEST_F(SlotTableTest, SetFillsAFreeSlotAndRunsItsLoadRoutine) {
  Fake load(kLoadA, [](Ctx* t) {
    // The entry is complete when its load routine runs.
    EXPECT_EQ(R32(t->r[3] + se::kFrame), kFrameA);
  });
  // The state word is filled beforehand to show that setting a slot leaves it alone and that a
  // nonzero state does not make a slot count as taken.
  put_u32(entry(3) + se::kState, 0x12345678u);
  // Only the low byte of the slot number is used, so 0x103 means slot 3.
  EXPECT_EQ(loadable_slot_set(&c, 0x103u, kLoadA, kFrameA, kReleaseA), 1);
  EXPECT_EQ(R32(entry(3) + se::kLoad), kLoadA);
  EXPECT_EQ(R32(entry(3) + se::kFrame), kFrameA);
  EXPECT_EQ(R32(entry(3) + se::kRelease), kReleaseA);
  EXPECT_EQ(R32(entry(3) + se::kState), 0x12345678u);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), entry(3));
  // A slot without a load routine is set all the same.
  EXPECT_EQ(loadable_slot_set(&c, 15u, 0u, kFrameB, 0u), 1);
  EXPECT_EQ(R32(entry(15) + se::kFrame), kFrameB);
  EXPECT_EQ(load.count(), 1u);
}

TEST_F(SlotTableTest, SetRefusesWithoutTableFrameOrFreeSlot) {
  Fake load_b(kLoadB);
  ASSERT_EQ(loadable_slot_set(&c, 3u, 0u, kFrameA, kReleaseA), 1);
  struct Case {
    bool table;
    uint32_t slot, frame;
    int32_t result;
  };
  // A missing table or a null frame routine gives 0. A slot past 15 or one already set gives -1.
  // In each case the table must stay byte for byte the same and the load routine must not run.
  for (const Case& k :
       {Case{false, 4, kFrameB, 0}, Case{true, 4, 0, 0}, Case{true, 16, kFrameB, -1},
        Case{true, 255, kFrameB, -1}, Case{true, 3, kFrameB, -1}}) {
    put_u32(kLoadableSlots, k.table ? kTable : 0u);
    const std::vector<uint8_t> was = get_bytes(kTable, ls::kSize);
    EXPECT_EQ(loadable_slot_set(&c, k.slot, kLoadB, k.frame, kReleaseB), k.result) << k.slot;
    EXPECT_EQ(get_bytes(kTable, ls::kSize), was) << k.slot;
  }
  EXPECT_EQ(load_b.count(), 0u);
  EXPECT_EQ(R32(entry(3) + se::kFrame), kFrameA);
  EXPECT_EQ(R32(entry(3) + se::kRelease), kReleaseA);
}

// With no event list a run returns 1 at once, yet the frame routines are still called, with
// command 0 and the step as the float argument.
TEST_F(SlotTableTest, RunWithoutTimelineCallsEverySetSlotWithCommandZero) {
  Fake a(kFrameA), b(kFrameB);
  loadable_slot_set(&c, 0u, 0u, kFrameA, 0u);
  loadable_slot_set(&c, 9u, 0u, kFrameB, 0u);
  EXPECT_EQ(run(0.25f), 1);
  EXPECT_EQ(run(0.1f), 1);
  ASSERT_EQ(a.count(), 2u);
  ASSERT_EQ(b.count(), 2u);
  EXPECT_EQ(a.call(0).arg(0), entry(0));
  EXPECT_EQ(b.call(0).arg(0), entry(9));
  EXPECT_EQ(commands(a), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(commands(b), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(float(a.call(1).farg(0)), 0.1f);
  // The slots run in slot order; the clock is the single-precision sum of the steps.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{kFrameA, kFrameB, kFrameA, kFrameB}));
  EXPECT_EQ(R32(kTable + ls::kTimelineClock), f32_bits(0.25f + 0.1f));
}

// Slot 15 sits on the loop bound of both the run and the clear, so a loop that stops one short
// would fail here.
TEST_F(SlotTableTest, TheLastSlotIsRunAndReleased) {
  Fake a(kFrameA), release_a(kReleaseA);
  const uint32_t last = ls::kSlotCount - 1;
  loadable_slot_set(&c, last, 0u, kFrameA, kReleaseA);
  EXPECT_EQ(run(0.25f), 1);
  ASSERT_EQ(a.count(), 1u);
  EXPECT_EQ(a.call(0).arg(0), entry(last));
  loadable_slot_clear(&c);
  ASSERT_EQ(release_a.count(), 1u);
  EXPECT_EQ(release_a.call(0).arg(0), entry(last));
}

TEST_F(SlotTableTest, RunWithoutTableReturnsOne) {
  put_u32(kLoadableSlots, 0);
  EXPECT_EQ(run(1.0f), 1);
}

// The step is added to the clock first, and an event is due only when its time is strictly below
// the new value. A run returns 0 while events remain and 1 once the index reaches the count.
TEST_F(SlotTableTest, TimelineHandsOutDueCommands) {
  Fake a(kFrameA), b(kFrameB);
  loadable_slot_set(&c, 0u, 0u, kFrameA, 0u);
  loadable_slot_set(&c, 5u, 0u, kFrameB, 0u);
  // Time 0 fires on the first run; an event at the clock's value waits a frame; the last event
  // for a slot in one frame wins; slots 16-254 are ignored.
  set_events({{0.0f, 0, 7},
              {1.0f, 5, 11},
              {1.5f, 0, 12},
              {1.5f, 0, 13},
              {1.75f, 200, 99},
              {1.75f, 16, 98},
              {2.5f, 5, 14}});
  // The clock reads 1.0, 1.25, 1.75 and 2.75 after these steps. The event at 1.0 therefore waits
  // for the second run, the pair at 1.5 comes in the third, and those at 1.75 wait for the fourth.
  const std::vector<float> steps = {1.0f, 0.25f, 0.5f, 1.0f};
  std::vector<int32_t> results;
  for (float s : steps) results.push_back(run(s));
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, 1}));
  EXPECT_EQ(commands(a), (std::vector<uint32_t>{7, 0, 13, 0}));
  EXPECT_EQ(commands(b), (std::vector<uint32_t>{0, 11, 0, 14}));
  EXPECT_EQ(R16(kTable + ls::kEventIndex), 7u);
  // An ended timeline keeps returning 1 and hands out nothing.
  EXPECT_EQ(run(1.0f), 1);
  EXPECT_EQ(commands(b).back(), 0u);
}

// Slot 255 marks the end of the timeline. The command at 0.5 is still delivered in that run, but
// the one at 0.7 is dropped although the clock is already at 1.0.
TEST_F(SlotTableTest, EndEventStopsTheTimelineInItsFrame) {
  Fake a(kFrameA);
  loadable_slot_set(&c, 2u, 0u, kFrameA, 0u);
  set_events({{0.5f, 2, 1}, {0.6f, 255, 0}, {0.7f, 2, 2}, {5.0f, 2, 3}});
  EXPECT_EQ(run(1.0f), 1);
  EXPECT_EQ(commands(a), (std::vector<uint32_t>{1}));
  // The index lands one past the count: later events are never applied.
  EXPECT_EQ(R16(kTable + ls::kEventIndex), 5u);
  EXPECT_EQ(run(10.0f), 1);
  EXPECT_EQ(commands(a), (std::vector<uint32_t>{1, 0}));
}

// A comparison with NaN is false, so the first event never becomes due. The pass stops at the
// first event that is not due, which keeps the one at 0.1 from being reached.
TEST_F(SlotTableTest, UnorderedTimeEndsThePass) {
  Fake a(kFrameA);
  loadable_slot_set(&c, 0u, 0u, kFrameA, 0u);
  set_events({{std::numeric_limits<float>::quiet_NaN(), 0, 4}, {0.1f, 0, 5}});
  EXPECT_EQ(run(1.0f), 0);
  EXPECT_EQ(R16(kTable + ls::kEventIndex), 0u);
  EXPECT_EQ(commands(a), (std::vector<uint32_t>{0}));
}

TEST_F(SlotTableTest, PostsOverrideTheTimelineForOneRun) {
  Fake a(kFrameA), b(kFrameB);
  loadable_slot_set(&c, 1u, 0u, kFrameA, 0u);
  loadable_slot_set(&c, 2u, 0u, kFrameB, 0u);
  // Both events at time 0 are due in the first run. Slot 1 has posts waiting, so 0x42 replaces its
  // 10, while slot 2 still receives 20 from the timeline.
  set_events({{0.0f, 1, 10}, {0.0f, 2, 20}, {9.0f, 1, 30}});
  EXPECT_EQ(loadable_slot_post(&c, 0x101u, 0x10041u), 1);  // low bits: slot 1, command 0x41
  EXPECT_EQ(loadable_slot_post(&c, 1u, 0x42u), 1);
  // Slots past the last, the first of them included, are ignored.
  EXPECT_EQ(loadable_slot_post(&c, 77u, 0x43u), 1);
  EXPECT_EQ(loadable_slot_post(&c, 16u, 0x45u), 1);
  EXPECT_EQ(R8(kTable + ls::kPostSlot), 1u);
  EXPECT_EQ(R16(kTable + ls::kPostCommand), 0x41u);
  // Posts for slots past the last are accepted and take up queue places; they are skipped only
  // when the run works through the queue.
  EXPECT_EQ(R8(kTable + ls::kPostCount), 4u);
  EXPECT_EQ(run(1.0f), 0);
  EXPECT_EQ(commands(a), (std::vector<uint32_t>{0x42}));
  EXPECT_EQ(commands(b), (std::vector<uint32_t>{20}));
  // A run empties the queue, so a posted command is delivered once and the next run falls back to
  // 0.
  EXPECT_EQ(R8(kTable + ls::kPostCount), 0u);
  EXPECT_EQ(run(1.0f), 0);
  EXPECT_EQ(commands(a).back(), 0u);
  // A posted end ends the timeline; posts behind it still count.
  loadable_slot_post(&c, 255u, 0u);
  loadable_slot_post(&c, 2u, 0x44u);
  EXPECT_EQ(run(1.0f), 1);
  EXPECT_EQ(commands(b).back(), 0x44u);
  // A posted end puts the index at the count, 3, whereas an end event in the list leaves it one
  // past the count. Either way the event at 9.0 is not delivered when the clock later passes it.
  EXPECT_EQ(R16(kTable + ls::kEventIndex), 3u);
  EXPECT_EQ(run(100.0f), 1);
  EXPECT_EQ(commands(a).back(), 0u);
}

// The seventeenth post is refused with 0 and leaves the queue as it was. Commands are stored as
// 16-bit words, so the last one lies at offset 2 x 15. Posting without a table also gives 0.
TEST_F(SlotTableTest, PostQueueHoldsSixteen) {
  for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(loadable_slot_post(&c, k, uint16_t(k + 1)), 1);
  EXPECT_EQ(loadable_slot_post(&c, 0u, 99), 0);
  EXPECT_EQ(R8(kTable + ls::kPostCount), 16u);
  EXPECT_EQ(R16(kTable + ls::kPostCommand + 2 * 15), 16u);
  put_u32(kLoadableSlots, 0);
  EXPECT_EQ(loadable_slot_post(&c, 0u, 1), 0);
}

TEST_F(SlotTableTest, ClearReleasesEverySlotAndTheTimeline) {
  // The frame field must still be readable here: release routines run before the table is wiped.
  Fake release_a(kReleaseA, [](Ctx* t) { EXPECT_EQ(R32(t->r[3] + se::kFrame), kFrameA); });
  Fake release_b(kReleaseB);
  loadable_slot_set(&c, 4u, 0u, kFrameA, kReleaseA);
  // Slot 6 has no release routine, so clearing must skip the call but still empty the entry.
  loadable_slot_set(&c, 6u, 0u, kFrameB, 0u);
  loadable_slot_set(&c, 12u, 0u, kFrameB, kReleaseB);
  put_u32(entry(4) + se::kState, 0xFFFFFFFFu);
  set_events({{1.0f, 4, 1}});
  loadable_slot_post(&c, 4u, 2);
  put_f32(kTable + ls::kTimelineClock, 3.0f);
  loadable_slot_clear(&c);
  ASSERT_EQ(release_a.count(), 1u);
  EXPECT_EQ(release_a.call(0).arg(0), entry(4));
  ASSERT_EQ(release_b.count(), 1u);
  EXPECT_EQ(release_b.call(0).arg(0), entry(12));
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, kEvents);
  EXPECT_EQ(heap.frees[0].category, 4u);
  // Clearing wipes the whole table, including the state words, the queued posts and the clock. The
  // table block itself is not freed; the one recorded free is the event list.
  EXPECT_EQ(get_bytes(kTable, ls::kSize), std::vector<uint8_t>(ls::kSize, 0));
  // Cleared again: nothing to release or free; without a table nothing happens.
  loadable_slot_clear(&c);
  EXPECT_EQ(release_a.count(), 1u);
  EXPECT_EQ(heap.frees.size(), 1u);
  put_u32(kLoadableSlots, 0);
  loadable_slot_clear(&c);
}

// The timeline file read through the file layer's token reader.
class TimelineLoadTest : public SlotTableTest {
 protected:
  // Replaces the scripted file and rewinds the cursor, so one test can load several files in turn.
  void set_file(std::vector<Item> items) {
    items_ = std::move(items);
    pos_ = 0;
  }
  // Turns each event into the two items the loader reads for it: time with slot, then the command.
  static std::vector<Item> events_of(const std::vector<Event>& events) {
    std::vector<Item> out;
    for (const Event& e : events) {
      out.push_back({true, e.time, e.slot});
      out.push_back({false, 0.0f, e.command});
    }
    return out;
  }
  // Reads the events back from guest memory through the table's list pointer and count, so a stale
  // pointer after growth would show up as wrong data.
  std::vector<Event> loaded() const {
    std::vector<Event> out;
    const uint32_t list = R32(kTable + ls::kEventList);
    for (uint32_t i = 0; i < R16(kTable + ls::kEventCount); ++i) {
      const uint32_t e = list + ev::kSize * i;
      out.push_back({RF32(e + ev::kTime), R8(e + ev::kSlot), R16(e + ev::kCommand)});
    }
    return out;
  }
  std::vector<Item> items_;
  size_t pos_ = 0;
  Fake load{sys::file_load, [](Ctx* t) { t->r[3] = kFile; }};
  Fake close{sys::file_close};
  Fake at_end{sys::file_at_end, [this](Ctx* t) { t->r[3] = pos_ >= items_.size() ? 1 : 0; }};
  // Stands in for the token reader with scanf-like results: the number of fields stored, 0 when
  // the text does not match, -1 at the end. The cursor moves only after a successful read, so a
  // loader that retried unreadable text would loop forever.
  Fake read{sys::file_read_token, [this](Ctx* t) {
              EXPECT_EQ(t->r[3], kFile);
              if (pos_ >= items_.size()) {
                t->r[3] = uint32_t(-1);
                return;
              }
              const Item& it = items_[pos_];
              if (!it.scans) {
                t->r[3] = 0;
                return;
              }
              if (t->r[4] == kSlotsFmtEvent) {
                ASSERT_TRUE(it.head);
                WF32(t->r[5], it.time);
                W32(t->r[6], uint32_t(it.word));
                t->r[3] = 2;
              } else {
                ASSERT_EQ(t->r[4], kSlotsFmtCommand);
                ASSERT_FALSE(it.head);
                W32(t->r[5], uint32_t(it.word));
                t->r[3] = 1;
              }
              ++pos_;
            }};
};

// Times are compared by their bits, which tells 0.0 from -0.0 and lets equal NaN patterns match.
bool same(const std::vector<Event>& a, const std::vector<Event>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (f32_bits(a[i].time) != f32_bits(b[i].time) || a[i].slot != b[i].slot ||
        a[i].command != b[i].command)
      return false;
  return true;
}

// Forty events need two growths, from 16 to 32 and then to 64. The capacity doubles, and the
// contents must survive each move to a new array.
TEST_F(TimelineLoadTest, ReadsEventsInFileOrderGrowingTheArray) {
  std::vector<Event> events;
  for (uint32_t i = 0; i < 40; ++i)
    events.push_back({0.5f * float(i), uint8_t(i % 17), uint16_t(1000 + i)});
  set_file(events_of(events));
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), 1);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kName);
  EXPECT_EQ(load.call(0).arg(1), kSlotsTimelineMode);
  EXPECT_TRUE(same(loaded(), events));
  EXPECT_EQ(R16(kTable + ls::kEventCapacity), 64u);
  EXPECT_EQ(R16(kTable + ls::kEventIndex), 0u);
  // 16 events from mem_alloc, then 32 and 64 zero-filled; each old array freed.
  ASSERT_EQ(heap.allocs.size(), 3u);
  // Sixteen events of 8 bytes each make 0x80.
  EXPECT_EQ(heap.allocs[0].size, 0x80u);
  EXPECT_EQ(heap.allocs[0].category, 4u);
  ASSERT_EQ(calloc.count(), 2u);
  EXPECT_EQ(calloc.call(0).arg(0), 32u);
  EXPECT_EQ(calloc.call(0).arg(1), 8u);
  EXPECT_EQ(calloc.call(1).arg(0), 64u);
  EXPECT_EQ(calloc.call(1).arg(2), 4u);
  ASSERT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.frees[0].addr, heap.allocs[0].addr);
  EXPECT_EQ(heap.frees[1].addr, heap.allocs[1].addr);
  EXPECT_EQ(R32(kTable + ls::kEventList), heap.allocs[2].addr);
  EXPECT_EQ(close.count(), 1u);
  EXPECT_EQ(print.count(), 0u);
}

TEST_F(TimelineLoadTest, KeepsLowBitsOfSlotAndCommand) {
  // Slot values keep 8 bits and commands 16: 0x1FF becomes 0xFF, 0x12345 becomes 0x2345, and -2
  // becomes 0xFFFE. Times are stored as read, negative ones included.
  set_file({{true, 2.0f, 0x1FF}, {false, 0, 0x12345}, {true, -1.0f, -1}, {false, 0, -2}});
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), 1);
  EXPECT_TRUE(same(loaded(), {{2.0f, 0xFF, 0x2345}, {-1.0f, 0xFF, 0xFFFE}}));
}

TEST_F(TimelineLoadTest, IncompleteOrUnreadableEventsAreDropped) {
  struct Case {
    std::vector<Item> tail;
  };
  const std::vector<Item> good = events_of({{1.0f, 3, 4}, {2.0f, 5, 6}});
  // The three tails are an event with no command before the end, a head that does not scan, and a
  // command that does not scan. Reading stops there, the unfinished event is not counted, and the
  // load still returns 1.
  for (const Case& k : {Case{{{true, 3.0f, 7}}}, Case{{{true, 0, 0, false}, {true, 3.0f, 7}}},
                        Case{{{true, 3.0f, 7}, {false, 0, 0, false}, {false, 0, 8}}}}) {
    // The table is wiped between cases because a load is refused while an event list is present.
    mem_fill(kTable, 0, ls::kSize);
    std::vector<Item> file = good;
    file.insert(file.end(), k.tail.begin(), k.tail.end());
    set_file(file);
    EXPECT_EQ(loadable_slots_load_timeline(&c, kName), 1);
    EXPECT_TRUE(same(loaded(), {{1.0f, 3, 4}, {2.0f, 5, 6}}));
  }
  EXPECT_EQ(close.count(), 3u);
}

// Walks through the failures in the order the loader can meet them. A missing table gives 0
// without a message, and an existing list gives -1 before any file is opened.
TEST_F(TimelineLoadTest, FailuresReportAndGiveBack) {
  // No table.
  put_u32(kLoadableSlots, 0);
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), 0);
  EXPECT_EQ(load.count(), 0u);
  put_u32(kLoadableSlots, kTable);
  // A timeline loaded already.
  put_u32(kTable + ls::kEventList, kEvents);
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), -1);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kSlotsMsgTimelineLoaded);
  EXPECT_EQ(load.count(), 0u);
  put_u32(kTable + ls::kEventList, 0);
  // No file: the message with the name.
  {
    // This inner fake replaces the fixture's file loader only for the block, so the allocation
    // case after it gets a file again. With no file opened there is nothing to close.
    Fake missing(sys::file_load);
    missing.returns(0);
    EXPECT_EQ(loadable_slots_load_timeline(&c, kName), 0);
    ASSERT_EQ(print.count(), 2u);
    EXPECT_EQ(print.call(1).arg(0), kSlotsMsgNoFile);
    EXPECT_EQ(print.call(1).arg(1), kName);
    EXPECT_EQ(close.count(), 0u);
  }
  // The first allocation fails: the file is closed.
  heap.fail = true;
  set_file(events_of({{1.0f, 1, 1}}));
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), 0);
  EXPECT_EQ(print.call(2).arg(0), kSlotsMsgNoEvents);
  EXPECT_EQ(close.count(), 1u);
  EXPECT_EQ(R32(kTable + ls::kEventList), 0u);
}

// The seventeenth event needs a larger array, and that allocation fails. The loader returns -1 but
// leaves the first sixteen events usable in their original array, which must therefore not be
// freed.
TEST_F(TimelineLoadTest, GrowthFailureKeepsTheEventsRead) {
  std::vector<Event> events;
  for (uint32_t i = 0; i < 20; ++i) events.push_back({float(i), 1, uint16_t(i)});
  set_file(events_of(events));
  heap.fail_from = 1;  // the first array only
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), -1);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kSlotsMsgGrowFailed);
  EXPECT_EQ(close.count(), 1u);
  EXPECT_EQ(R16(kTable + ls::kEventCapacity), 16u);
  EXPECT_TRUE(same(loaded(), std::vector<Event>(events.begin(), events.begin() + 16)));
  EXPECT_EQ(R32(kTable + ls::kEventList), heap.allocs[0].addr);
  EXPECT_TRUE(heap.frees.empty());
}

TEST_F(TimelineLoadTest, ArrayStopsAtTheLargestSixteenBitCapacity) {
  // The count and capacity are 16-bit words: past 32768 events the array cannot grow.
  std::vector<Event> events(32769, Event{1.0f, 2, 3});
  set_file(events_of(events));
  EXPECT_EQ(loadable_slots_load_timeline(&c, kName), -1);
  EXPECT_EQ(R16(kTable + ls::kEventCapacity), 32768u);
  EXPECT_EQ(R16(kTable + ls::kEventCount), 32768u);
  EXPECT_EQ(print.calls().back().arg(0), kSlotsMsgGrowFailed);
  EXPECT_EQ(heap.size_of(R32(kTable + ls::kEventList)), 32768u * 8u);
}
}  // namespace
