// The loadable slot table and its timeline: 16 slots of resources loaded and shown at timed
// points of the session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// Allocates the slot table: 1, 0 when the allocation failed, -1 when it exists.
GUEST_DECL(loadable_slots_init, 800AA2FC, int32_t());
// f1 frame time: advances the timeline, delivers the queued messages and runs each slot's frame
// routine (r3 entry, r4 its message or 0, f1 frame time); 1 when the timeline has ended.
GUEST_DECL(loadable_slot_run, 800AA368, int32_t(float frame_time));
// Runs each installed finish routine, frees the event list and clears the table.
GUEST_DECL(loadable_slot_clear, 800AA59C, void());
// r3 slot 0-15, r4 init routine or 0, r5 frame routine, r6 finish routine or 0: installs them
// in a free slot and runs the init; 1, 255 for a bad or busy slot, 0 without a table or frame.
GUEST_DECL(loadable_slot_set, 800AA648,
           int32_t(uint32_t slot, uint32_t init, uint32_t frame, uint32_t finish));
// r3 file name: 1 read, 0 no table or file or memory, -1 one loaded already or growing failed.
GUEST_DECL(loadable_slots_load_timeline, 800AA6F0, int32_t(uint32_t name));
// r3 slot, r4 message: 1 when queued, 0 without a table or with the queue full.
GUEST_DECL(loadable_slot_post, 800AA984, int32_t(uint32_t slot, uint16_t message));
// A slot's 64-byte entry: the three routines, then its 52-byte slot_state.
namespace slot_entry {
inline constexpr uint32_t kLoad = 0x00, kFrame = 0x04, kRelease = 0x08, kState = 0x0C;
inline constexpr uint32_t kStateSize = 52;
}  // namespace slot_entry
}  // namespace play
