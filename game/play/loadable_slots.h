// The loadable slot table and its timeline: 16 slots, each a screen piece given as load,
// per-frame and release routines with 52 bytes of private state, driven by a timeline of timed
// commands read from a text file and by a queue of posted commands.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Allocates the slot table: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(loadable_slots_init, 800AA2FC, int32_t());
// f1 step: advances the timeline clock, hands each set slot its due command (or 0) and runs its
// per-frame routine (r3 entry, r4 command, f1 step); 1 when the timeline has ended, none is
// loaded or there is no table, else 0.
GUEST_DECL(loadable_slot_run, 800AA368, int32_t(float step));
// Runs each set release routine, frees the timeline and zeroes the table.
GUEST_DECL(loadable_slot_clear, 800AA59C, void());
// r3 slot (low 8 bits), r4 load routine or 0, r5 per-frame routine, r6 release routine or 0:
// sets a free slot and runs its load routine; 1, -1 for slot 16 or more or a slot in use, 0
// without a table or per-frame routine.
GUEST_DECL(loadable_slot_set, 800AA648,
           int32_t(uint8_t slot, uint32_t load, uint32_t frame, uint32_t release));
// r3 file name: 1 read, 0 no table or file or first allocation, -1 one loaded already or
// growing the event array failed.
GUEST_DECL(loadable_slots_load_timeline, 800AA6F0, int32_t(uint32_t name));
// r3 slot (low 8 bits), r4 command: 1 when queued for the next run, 0 without a table or with
// 16 commands waiting.
GUEST_DECL(loadable_slot_post, 800AA984, int32_t(uint8_t slot, uint16_t command));

inline constexpr uint32_t kLoadableSlots = 0x80388DB0u;  // loadable_slots: the table, 0 = none
// Messages handed to debug_print_alt, the file-load mode text and the timeline's scan formats.
inline constexpr uint32_t kSlotsMsgNoTable = 0x8019B0B0u;
inline constexpr uint32_t kSlotsMsgTimelineLoaded = 0x8019B0D6u;
inline constexpr uint32_t kSlotsTimelineMode = 0x8019B0FBu;
inline constexpr uint32_t kSlotsMsgNoFile = 0x8019B0FDu;
inline constexpr uint32_t kSlotsMsgNoEvents = 0x8019B11Du;
inline constexpr uint32_t kSlotsFmtEvent = 0x8019B145u;    // a float time and an s32 slot
inline constexpr uint32_t kSlotsFmtCommand = 0x8019B14Bu;  // an s32 command
inline constexpr uint32_t kSlotsMsgGrowFailed = 0x8019B14Eu;

// The table (1,088 bytes, heap category 4).
namespace loadable_slots {
inline constexpr uint32_t kSize = 0x440, kHeapCategory = 4, kSlotCount = 16, kPostMax = 16;
inline constexpr uint32_t kEntries = 0x000;        // kSlotCount x slot_entry
inline constexpr uint32_t kTimelineClock = 0x400;  // f32
inline constexpr uint32_t kEventList = 0x404;      // u32 slot_event array, 0 = no timeline
inline constexpr uint32_t kEventIndex = 0x408;     // u16 next event to examine
inline constexpr uint32_t kEventCount = 0x40A;     // u16
inline constexpr uint32_t kEventCapacity = 0x40C;  // u16
inline constexpr uint32_t kPostSlot = 0x40E;       // kPostMax x u8
inline constexpr uint32_t kPostCommand = 0x41E;    // kPostMax x u16
inline constexpr uint32_t kPostCount = 0x43E;      // u8
inline constexpr uint32_t kFirstCapacity = 16;
}  // namespace loadable_slots
// A slot's 64-byte entry: the three routines (a free slot has no frame routine), then its
// 52-byte slot_state.
namespace slot_entry {
inline constexpr uint32_t kSize = 64;
// u32 load, u32 frame, u32 release routine, kStateSize bytes: the slot_state.
inline constexpr uint32_t kLoad = 0x00, kFrame = 0x04, kRelease = 0x08, kState = 0x0C;
inline constexpr uint32_t kStateSize = 52;
}  // namespace slot_entry
// One timed command of the timeline (8 bytes).
namespace slot_event {
inline constexpr uint32_t kSize = 8, kTime = 0, kSlot = 4, kCommand = 6;  // f32, u8, u16
inline constexpr uint8_t kEndSlot = 255;                                  // ends the timeline
}  // namespace slot_event
}  // namespace play
