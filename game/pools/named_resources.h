// Named resource slots and their load groups: resources named by the definition files, each
// held in up to three variants (A, B, C: one path prefix each), loaded group by group in the
// background while the session starts and fetched on demand.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// named_slots_init, named_slots_release, named_slots_init_check and named_slots_hook_empty are
// declared with the other session hooks (session_hooks.h).
// Runs one step of the pending load group: 1 after a step, 0 without a block, 255 when there is
// no next group.
GUEST_DECL(named_resource_load_wait, 8000D960, int32_t());
// r3 slot index, r4 non-zero selects variant C, r5 non-zero selects variant B (when r4 is 0):
// the variant's record, loaded on first use; 0 when absent or not loadable.
GUEST_DECL(named_slot_get, 8000DCEC, uint32_t(int32_t slot, uint8_t variant_c, uint8_t variant_b));
// r3 is ignored (the callers pass a size): returns 0 and does nothing else.
GUEST_DECL(named_slots_collect, 8000DFF0, int32_t(uint32_t size));
// Job function: re-applies the group in force (steps back once, then runs one step) unless a
// step is running already.
GUEST_DECL(named_resources_stage_job, 8000E018, void(uint32_t arg));
// No arguments: unloads each variant that the first group does not want.
GUEST_DECL(named_slots_unload, 8000E0D0, void());
// r3 definition list (+0 items, +4 count; 68-byte items): builds the group want-flag table,
// one row per group (a kind-8 item opens a new group); 1, 0 without a block or list, -1 when
// the first table cannot be allocated (everything is released then).
GUEST_DECL(named_slots_load, 8000E22C, int32_t(uint32_t list));
// r3 resource name, r4 address of a u32 or 0: registers the named slot; the slot number, or -1.
// With r4, the slot's size word is written there.
GUEST_DECL(named_slot_register, 8000E4E0, int32_t(uint32_t name, uint32_t value_out));
// r3 slot list record, r4 non-zero wants variant B (else A), r5 non-zero also wants variant C:
// marks the listed slots in the current group's row; 1, or 0 without a block or a record.
GUEST_DECL(named_slots_mark, 8000E90C,
           int32_t(uint32_t record, uint8_t variant_b, uint8_t variant_c));
// Job function: runs the next group step unless a step is running already.
GUEST_DECL(named_resources_load_job, 8000EA74, void(uint32_t arg));
// Hooks reached through function words of the game image; both return 1.
GUEST_DECL(named_slots_hook_one_a, 8000EB3C, int32_t());
GUEST_DECL(named_slots_hook_one_b, 8000EB44, int32_t());

// named_resource_load_state: u8 ready flag of the background step, 1 while no step runs.
inline constexpr uint32_t kNamedResourceLoadState = 0x80388120u;
// u8 setting: when 1, registration does not probe variant B.
inline constexpr uint32_t kNamedSlotsSkipB = 0x80388221u;
// Strings of the slot check's report: source file and expression.
inline constexpr uint32_t kNamedSlotsCheckFile = 0x80186708u;
inline constexpr uint32_t kNamedSlotsCheckExpr = 0x80186728u;
inline constexpr int32_t kNamedSlotsCheckLine = 95;

// named_slots_block: pointer word to the named-slot block, 0 when absent (progress_record_ptr).
inline constexpr uint32_t kNamedSlotsBlock = 0x80388768u;
// `named_slots_block`: 91,032 bytes.
namespace named_slots_block {
inline constexpr uint32_t kSize = 91032;    // heap category kCategory
inline constexpr uint32_t kCategory = 4;    // of the block, its tables and slot records
inline constexpr uint32_t kSlotMax = 1000;  // slots, and bytes in one group row
inline constexpr uint32_t kRegistry = 0;    // u32 name registry (name -> slot index)
inline constexpr uint32_t kRegistryCapacity = 256;
inline constexpr uint32_t kVariants = 4;   // 3 x kSlotMax x u32 records: variant v at +4000 v
inline constexpr uint32_t kInfos = 12004;  // 3 x kSlotMax x u32 probe info words
inline constexpr uint32_t kVariantStride = 4000;
inline constexpr uint32_t kCount = 24004;         // u32 registered slots
inline constexpr uint32_t kNames = 24008;         // kSlotMax x kNameSize bytes: the names
inline constexpr uint32_t kNameSize = 63;         // at most 62 characters and a zero
inline constexpr uint32_t kSizes = 87008;         // kSlotMax x u32 size words
inline constexpr uint32_t kGroups = 91008;        // u32 group want-flag table, or 0
inline constexpr uint32_t kGroupCount = 91012;    // u8
inline constexpr uint32_t kCurrentGroup = 91013;  // u8, kNoGroup = none yet
inline constexpr uint32_t kNoGroup = 255;
// The same two bytes as other modules read them: stages of the load progress.
inline constexpr uint32_t kProgressCount = kGroupCount;    // u8 number of stages of the progress
inline constexpr uint32_t kProgressIndex = kCurrentGroup;  // u8 current stage
// Want bits of a slot in a group row.
inline constexpr uint8_t kWantA = 1, kWantB = 2, kWantC = 4;
}  // namespace named_slots_block

// A slot record (132 bytes, the layout of sys::media_record) is loaded in mode 3; the probe at
// registration (mode 1) gives its u16 size and u32 info word.
namespace named_slot_probe {
inline constexpr uint32_t kSize = 132;
inline constexpr uint32_t kSizeWord = 0x0A;  // u16
inline constexpr uint32_t kInfo = 0x30;      // u32
}  // namespace named_slot_probe

// The list read by named_slots_load and the slot list record of named_slots_mark.
namespace named_slots_list {
inline constexpr uint32_t kItems = 0, kCount = 4;  // u32 address, s32 count
inline constexpr uint32_t kItemSize = 68;
inline constexpr uint32_t kItemKind = 0x04;  // s32: 2 marks a slot list, 8 opens a group
inline constexpr uint32_t kItemRef = 0x14;   // u32: table entry (low 28 bits), bit 29 B, bit 31 C
inline constexpr int32_t kKindSlots = 2, kKindGroup = 8;
}  // namespace named_slots_list
namespace slot_list_record {
inline constexpr uint32_t kIndices = 0x14;  // kMaxIndices x s32, -1 = none
inline constexpr uint32_t kMaxIndices = 15;
inline constexpr uint32_t kIndexCount = 0x50;  // s32
}  // namespace slot_list_record
}  // namespace pools
