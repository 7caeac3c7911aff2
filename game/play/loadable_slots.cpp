// The loadable slot table: the 16 screen-piece slots, the timeline of timed commands read from a
// text file and the queue of posted commands, stepped once per frame by its client.
#include "game/play/loadable_slots.h"

#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace ls = play::loadable_slots;
namespace se = play::slot_entry;
namespace ev = play::slot_event;
// Every allocation and free of the table and its event list passes this category, so the two sides
// always match.
constexpr int32_t kCategory = int32_t(ls::kHeapCategory);
// The event count and capacity are 16-bit words: the array never grows past this many events.
constexpr uint32_t kMaxCapacity = 0x8000;

// Does no range check: n has to be below kSlotCount before the entry is read or written.
uint32_t entry_at(uint32_t table, uint32_t n) { return table + ls::kEntries + se::kSize * n; }
}  // namespace

// Returns 1 when the table is created, 0 when memory runs out and -1 when one exists already,
// which is left untouched.
GUEST_FN(800AA2FC, 108, play::loadable_slots_init) {
  if (R32(play::kLoadableSlots) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  // The zero fill matters: a zero frame word marks a free slot, and a zero list pointer means no
  // timeline is loaded.
  const uint32_t table = sys::mem_calloc(c, ls::kSize, 1u, kCategory);
  W32(play::kLoadableSlots, table);
  if (table == 0) {
    sys::debug_print_alt(c, play::kSlotsMsgNoTable);
    c->r[3] = 0;
    return;
  }
  c->r[3] = 1;
}

// f1 step. The timeline's due events and then the posted commands give each slot at most one
// command for this frame (the last one for a slot wins); every set slot then runs.
GUEST_FN(800AA368, 564, play::loadable_slot_run) {
  const float step = float(c->f[1][0]);
  const uint32_t table = R32(play::kLoadableSlots);
  if (table == 0) {
    c->r[3] = 1;
    return;
  }
  // A slot that gets no command this frame still runs, with command 0.
  uint16_t command[ls::kSlotCount] = {};
  uint32_t finished = 0;
  const float clock = float(RF32(table + ls::kTimelineClock) + step);
  // The clock advances even while no timeline is loaded, and loading does not reset it. Events
  // timed before the current clock are therefore all taken on the first step after a load.
  WF32(table + ls::kTimelineClock, clock);
  const uint32_t list = R32(table + ls::kEventList);
  if (list == 0) {
    finished = 1;
  } else {
    const uint32_t count = R16(table + ls::kEventCount);
    uint32_t i = R16(table + ls::kEventIndex);
    // The scan stops at the first event not yet due, so events must be stored in ascending time.
    // The comparison is strict: with a step of 0.5 taking the clock from 1.0 to 1.5, an event at
    // 1.0 is taken now and one at 1.5 waits for the next step.
    while (i < count && RF32(list + ev::kSize * i + ev::kTime) < clock) {
      const uint32_t e = list + ev::kSize * i;
      const uint8_t slot = R8(e + ev::kSlot);
      if (slot < ls::kSlotCount) {
        command[slot] = R16(e + ev::kCommand);
      } else if (slot == ev::kEndSlot) {
        finished = 1;
        // Together with the increment below this leaves the index at count + 1, which skips the
        // remaining events and keeps later frames reporting finished.
        i = count;
      }
      ++i;
      irq_check(c);
    }
    W16(table + ls::kEventIndex, i);
    if (R16(table + ls::kEventIndex) >= count) finished = 1;
  }
  const uint32_t posts = R8(table + ls::kPostCount);
  // Posts are applied after the timeline, so a post overrides a timeline command for the same
  // slot.
  for (uint32_t k = 0; k < posts; ++k) {
    const uint8_t slot = R8(table + ls::kPostSlot + k);
    if (slot < ls::kSlotCount) {
      command[slot] = R16(table + ls::kPostCommand + 2 * k);
    } else if (slot == ev::kEndSlot) {
      finished = 1;
      // A posted end also skips whatever the timeline still holds.
      W16(table + ls::kEventIndex, R16(table + ls::kEventCount));
    }
  }
  // Emptied before the handlers run, so a command posted from a frame handler is kept for the next
  // frame.
  W8(table + ls::kPostCount, 0);
  for (uint32_t n = 0; n < ls::kSlotCount; ++n) {
    const uint32_t entry = entry_at(table, n);
    const uint32_t frame = R32(entry + se::kFrame);
    // Slots run even on the frame that reports finished.
    if (frame != 0) call<void>(c, frame, entry, uint32_t(command[n]), step);
  }
  c->r[3] = finished;
}

// Empties the table but keeps it allocated, so slots and a timeline can be set again without
// another init. The release handlers run first, while their entries are still intact.
GUEST_FN(800AA59C, 172, play::loadable_slot_clear) {
  const uint32_t table = R32(play::kLoadableSlots);
  if (table == 0) return;
  for (uint32_t n = 0; n < ls::kSlotCount; ++n) {
    const uint32_t entry = entry_at(table, n);
    const uint32_t release = R32(entry + se::kRelease);
    if (release != 0) call<void>(c, release, entry);
  }
  const uint32_t list = R32(table + ls::kEventList);
  if (list != 0) sys::mem_free(c, list, kCategory);
  // Also resets the clock, the event index and count, and any waiting posts.
  crt::memset(c, table, 0, ls::kSize);
}

// Returns 1 when the slot is filled, 0 without a table or frame handler, and -1 when the slot is
// out of range or taken. The frame handler is mandatory because its word is what marks a slot as
// used.
GUEST_FN(800AA648, 168, play::loadable_slot_set) {
  const uint32_t slot = c->r[3] & 0xFF, load = c->r[4], frame = c->r[5], release = c->r[6];
  const uint32_t table = R32(play::kLoadableSlots);
  if (table == 0 || frame == 0) {
    c->r[3] = 0;
    return;
  }
  const uint32_t entry = entry_at(table, slot);
  if (slot >= ls::kSlotCount || R32(entry + se::kFrame) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  W32(entry + se::kLoad, load);
  W32(entry + se::kFrame, frame);
  W32(entry + se::kRelease, release);
  // Called only after all three handlers are stored, so the load handler sees a complete entry.
  if (load != 0) call<void>(c, load, entry);
  c->r[3] = 1;
}

// Reads "time slot" and "command" items until the file ends. An item that does not scan ends
// the timeline there as the file's end would (the cursor would not move past it again).
GUEST_FN(800AA6F0, 660, play::loadable_slots_load_timeline) {
  const uint32_t name = c->r[3];
  const uint32_t table = R32(play::kLoadableSlots);
  if (table == 0) {
    c->r[3] = 0;
    return;
  }
  if (R32(table + ls::kEventList) != 0) {
    sys::debug_print_alt(c, play::kSlotsMsgTimelineLoaded);
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t file = sys::file_load(c, name, play::kSlotsTimelineMode);
  if (file == 0) {
    sys::debug_print_alt(c, play::kSlotsMsgNoFile, name);
    c->r[3] = 0;
    return;
  }
  const uint32_t first = sys::mem_alloc(c, ls::kFirstCapacity * ev::kSize, kCategory);
  W32(table + ls::kEventList, first);
  if (first == 0) {
    sys::debug_print_alt(c, play::kSlotsMsgNoEvents);
    sys::file_close(c, file);
    c->r[3] = 0;
    return;
  }
  W16(table + ls::kEventCapacity, ls::kFirstCapacity);
  // The scanner writes its results to guest addresses, so the three values need space on the guest
  // stack.
  GuestFrame fr(c, 16);
  const uint32_t time = fr.at(0), slot = fr.at(4), command = fr.at(8);
  W32(time, 0);
  W32(slot, 0);
  W32(command, 0);
  uint32_t n = 0;
  while (sys::file_at_end(c, file) == 0) {
    const int32_t got = sys::file_read_token(c, file, play::kSlotsFmtEvent, time, slot);
    // A time and slot with no command after them are dropped. The end is not tested after the
    // command is read, so a complete last item is kept.
    if (sys::file_at_end(c, file) != 0 || got != 2) break;
    if (sys::file_read_token(c, file, play::kSlotsFmtCommand, command) != 1) break;
    while (n >= R16(table + ls::kEventCapacity)) {
      const uint32_t capacity = R16(table + ls::kEventCapacity);
      // Doubling stops at 0x8000 events, since 0x10000 would not fit the 16-bit capacity word.
      const uint32_t grown =
          capacity >= kMaxCapacity ? 0 : sys::mem_calloc(c, 2 * capacity, ev::kSize, kCategory);
      if (grown == 0) {
        sys::debug_print_alt(c, play::kSlotsMsgGrowFailed);
        // The events read so far stay loaded and playable although the result is -1.
        W16(table + ls::kEventCount, capacity);
        sys::file_close(c, file);
        c->r[3] = uint32_t(-1);
        return;
      }
      const uint32_t old = R32(table + ls::kEventList);
      sys::memcpy_flush(c, grown, old, capacity * ev::kSize);
      sys::mem_free(c, old, kCategory);
      W32(table + ls::kEventList, grown);
      W16(table + ls::kEventCapacity, 2 * capacity);
    }
    const uint32_t e = R32(table + ls::kEventList) + ev::kSize * n;
    // Copied as a raw word, which keeps the float's bits unchanged.
    W32(e + ev::kTime, R32(time));
    // Only the low byte is kept, so a slot written as 257 in the file becomes slot 1.
    W8(e + ev::kSlot, R32(slot) & 0xFF);
    W8(e + ev::kSlot + 1, 0);
    W16(e + ev::kCommand, R32(command) & 0xFFFF);
    ++n;
    irq_check(c);
  }
  W16(table + ls::kEventCount, n);
  sys::file_close(c, file);
  c->r[3] = 1;
}

// Queues a command for the next run and returns 1, or 0 when the queue is full. The slot number is
// not checked here; the run ignores one that is neither a slot nor the end mark.
GUEST_FN(800AA984, 104, play::loadable_slot_post) {
  const uint32_t slot = c->r[3] & 0xFF, command = c->r[4] & 0xFFFF;
  const uint32_t table = R32(play::kLoadableSlots);
  // A missing table counts as a full queue, so one test refuses both cases.
  const uint32_t posts = table == 0 ? ls::kPostMax : R8(table + ls::kPostCount);
  if (posts >= ls::kPostMax) {
    c->r[3] = 0;
    return;
  }
  W8(table + ls::kPostSlot + posts, slot);
  W16(table + ls::kPostCommand + 2 * posts, command);
  W8(table + ls::kPostCount, posts + 1);
  c->r[3] = 1;
}
