// Named resource slots and their load groups: resources named by the definition files, loaded
// group by group in the background while the session starts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Runs one step of the pending load group: 1 after a step, 0 without a block, 255 when there is
// no next group.
GUEST_DECL(named_resource_load_wait, 8000D960, int32_t());
// r3 size in bytes: collects named-slot memory of that size before a stage is created.
GUEST_DECL(named_slots_collect, 8000DFF0, void(uint32_t size));
// r3 the job's argument: the named resources loaded again after a stage (a job worker).
GUEST_DECL(named_resources_stage_job, 8000E018, void(uint32_t arg));
// Unloads every slot variant the current load group does not keep.
GUEST_DECL(named_slots_unload, 8000E0D0, void());
// r3 definition list (+0 items, +4 count): registers and loads the slots its items name; 1, 0
// (no block or no list) or -1 (no memory).
GUEST_DECL(named_slots_load, 8000E22C, int32_t(uint32_t list));
// r3 slot index, r4 byte (not 0: variant C), r5 byte (not 0: variant B when r4 is 0): the slot's
// animation record (a sys::media_record), loaded on first use, or 0.
GUEST_DECL(named_slot_get, 8000DCEC, uint32_t(int32_t slot, uint8_t variant_c, uint8_t variant_b));
// r3 resource name, r4 address of a u32 or 0: registers the named slot; the slot number, or -1.
// With r4, the slot's 32-bit value (the common width of a sub-definition's resources) is
// written there.
GUEST_DECL(named_slot_register, 8000E4E0, int32_t(uint32_t name, uint32_t value_out));
// r3 the job's argument: the named-resource load of the play scene's interlude (a job worker).
GUEST_DECL(named_resources_load_job, 8000EA74, void(uint32_t arg));

// named_resource_load_state: u8 written by the named-resource jobs (1 = loaded).
inline constexpr uint32_t kNamedResourceLoadState = 0x80388120u;

// named_slots_block: pointer word to the named-slot block, 0 when absent (progress_record_ptr).
inline constexpr uint32_t kNamedSlotsBlock = 0x80388768u;
namespace named_slots_block {
inline constexpr uint32_t kProgressCount = 0x16384;  // u8 number of stages of the progress
inline constexpr uint32_t kProgressIndex = 0x16385;  // u8 current stage
}  // namespace named_slots_block
}  // namespace pools
