// Timeline files of the loadable slot table, loaded by name through the table's own loader: the
// game folder's text file read by the file layer's token reader into the event array, which is
// then run frame by frame against sixteen set slots and cleared. A loaded timeline keeps its
// count within its capacity and hands each slot exactly the commands its events say; whatever
// the file holds, nothing outside the table and its array is written and the clear gives all
// back.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/play/loadable_slots.h"
#include "game/system/files.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_game;
namespace ls = play::loadable_slots;
namespace se = play::slot_entry;
namespace ev = play::slot_event;

constexpr uint32_t kName = kScratch, kMissing = kScratch + 0x100;
constexpr uint32_t kFrameFn = kScratch + 0x1000, kReleaseFn = kScratch + 0x1004;
constexpr uint32_t kMaxInput = 1u << 18;
constexpr int kFrames = 48;
constexpr float kStep = 0.75f;

uint32_t g_table = 0;
uint16_t g_seen[ls::kSlotCount];
int g_calls = 0, g_releases = 0;

// The slot routines: each records the command its slot received.
void slot_frame(Ctx* c) {
  const uint32_t n = (c->r[3] - g_table) / se::kSize;
  FUZZ_CHECK(c->r[3] == g_table + se::kSize * n && n < ls::kSlotCount, "a frame call off an entry");
  FUZZ_CHECK(c->r[4] <= 0xFFFF, "a command wider than 16 bits");
  g_seen[n] = uint16_t(c->r[4]);
  ++g_calls;
}
void slot_release(Ctx*) { ++g_releases; }

void put_image_data() {
  put_str(play::kSlotsFmtEvent, "%f %d");
  put_str(play::kSlotsFmtCommand, "%d");
  put_str(play::kSlotsTimelineMode, "r");
  for (uint32_t m : {play::kSlotsMsgNoTable, play::kSlotsMsgTimelineLoaded, play::kSlotsMsgNoFile,
                     play::kSlotsMsgNoEvents, play::kSlotsMsgGrowFailed})
    put_str(m, "");
}
}  // namespace

DM_FUZZ_TARGET(slot_timeline) {
  if (input.size() > kMaxInput) return;
  write_scratch_file("files/t.txt", input);
  Ctx c;
  reset(&c);
  put_image_data();
  StandIns stand_ins;
  stand_ins.put(kFrameFn, &slot_frame);
  stand_ins.put(kReleaseFn, &slot_release);
  put_str(kMissing, "absent.txt");
  // The table and the file table come first and stay.
  FUZZ_CHECK(play::loadable_slots_init(&c) == 1, "no slot table");
  g_table = R32(play::kLoadableSlots);
  FUZZ_CHECK(play::loadable_slots_load_timeline(&c, kMissing) == 0, "a missing file was loaded");
  FUZZ_CHECK(R32(g_table + ls::kEventList) == 0, "a missing file left an event array");
  const HeapLevels levels;
  const Untouched untouched(&c);
  for (uint32_t n = 0; n < ls::kSlotCount; ++n)
    FUZZ_CHECK(play::loadable_slot_set(&c, uint8_t(n), 0u, kFrameFn, kReleaseFn) == 1, "a set");
  put_str(kName, "t.txt");

  const int32_t r = play::loadable_slots_load_timeline(&c, kName);
  FUZZ_CHECK(r == 1 || r == -1, "a result other than 1 or -1 for a file that exists");
  const uint32_t list = R32(g_table + ls::kEventList);
  const uint32_t count = R16(g_table + ls::kEventCount);
  const uint32_t capacity = R16(g_table + ls::kEventCapacity);
  FUZZ_CHECK(list != 0, "no event array");
  FUZZ_CHECK(capacity >= ls::kFirstCapacity && (capacity & (capacity - 1)) == 0,
             "capacity " + std::to_string(capacity));
  FUZZ_CHECK(count <= capacity, "more events than room");
  FUZZ_CHECK(r == 1 || count == capacity, "a failed growth drops events read");
  // No file of this size holds more events than it has items of two characters.
  FUZZ_CHECK(count <= input.size() / 2 + 1, "more events than the file holds");
  for (uint32_t i = 0; i < count; ++i)
    FUZZ_CHECK(R8(list + ev::kSize * i + ev::kSlot + 1) == 0, "an event's spare byte");

  // Run it against a model of the timeline on the loaded events.
  float clock = 0.0f;
  uint32_t index = 0;
  bool ended = false;
  for (int frame = 0; frame < kFrames; ++frame) {
    uint16_t want[ls::kSlotCount] = {};
    clock += kStep;
    uint32_t i = index;
    bool finished = false;
    while (i < count && RF32(list + ev::kSize * i + ev::kTime) < clock) {
      const uint32_t e = list + ev::kSize * i;
      const uint8_t slot = R8(e + ev::kSlot);
      if (slot < ls::kSlotCount) want[slot] = R16(e + ev::kCommand);
      if (slot == ev::kEndSlot) {
        finished = true;
        i = count;
      }
      ++i;
    }
    index = i;
    finished = finished || index >= count;
    g_calls = 0;
    const int32_t done = play::loadable_slot_run(&c, kStep);
    FUZZ_CHECK(g_calls == int(ls::kSlotCount), "not every slot ran");
    FUZZ_CHECK(done == (finished ? 1 : 0), "frame " + std::to_string(frame) + ": the end flag");
    FUZZ_CHECK(!ended || done == 1, "an ended timeline started again");
    ended = ended || done == 1;
    for (uint32_t n = 0; n < ls::kSlotCount; ++n)
      FUZZ_CHECK(g_seen[n] == want[n], "frame " + std::to_string(frame) + ": slot " +
                                           std::to_string(n) + " got another command");
    FUZZ_CHECK(R16(g_table + ls::kEventIndex) == (index & 0xFFFF), "the event index");
  }
  g_releases = 0;
  play::loadable_slot_clear(&c);
  FUZZ_CHECK(g_releases == int(ls::kSlotCount), "not every slot was released");
  for (uint32_t o = 0; o < ls::kSize; o += 4) FUZZ_CHECK(R32(g_table + o) == 0, "a table left set");
  check_heaps("after the clear");
  levels.check_same("after the clear");
  untouched.check("the timeline load", {{g_table, ls::kSize}});
}
DM_FUZZ_SEEDS(slot_timeline) {
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string forty;
  for (int i = 0; i < 40; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%d.5 %d %d\n", i / 2, i % 17, 100 + i);
    forty += line;
  }
  return {text("0.0 0 1\n1.0 1 2\n2.5 2 3\n4 255 0\n9 3 4\n"),
          text(forty),
          text("0.5 3 7\n1.5 4\n"),
          text("0.25 1 5\nzz 2 6\n3 1 1\n"),
          text("-1 511 70000\n1e3 -1 -2\nnan 0 9\n"),
          {}};
}
