// Name registries (sorted name -> value maps) and instance tables (the per-frame lists of
// records the scene draws).
#pragma once
#include <cstdint>

// Name registry header (12 bytes) and its entries, all from heap category 4:
//   +0 guest address of the entry array (capacity words, each the address of an entry,
//      the entries sorted by name with strcmp order, equal names in the order they were added)
//   +4 u32 count
//   +8 u32 capacity (doubled when an add finds the array full)
// Entry (132 bytes): +0 name (at most 127 characters and a NUL), +128 the value word.
inline constexpr uint32_t kRegistryEntries = 0, kRegistryCount = 4, kRegistryCapacity = 8,
                          kRegistrySize = 12;
inline constexpr uint32_t kRegistryEntryName = 0, kRegistryEntryValue = 128,
                          kRegistryEntrySize = 132, kRegistryNameMax = 127;
inline constexpr uint32_t kRegistryHeapCategory = 4;

// Instance table (24,008 bytes, heap category 4):
//   +0 u8 error count (detach found a record in no slot)
//   +2 u16 used-slot count
//   +4 u8 kind (selects the slot key constants)
//   +8 1,500 f32 slot keys
//   +6008 1,500 words: the record in each slot, 0 when free
//   +12008 12,000 bytes not used by these routines
// A registered record keeps its table at +124 and its slot at +128 (-1 when not registered).
inline constexpr uint32_t kInstErrors = 0, kInstCount = 2, kInstKind = 4, kInstKeys = 8,
                          kInstRecords = 6008, kInstTableSize = 24008, kInstSlots = 1500;
inline constexpr uint32_t kInstHeapCategory = 4;
inline constexpr uint32_t kRecordTable = 124, kRecordSlot = 128;
// Image constants: the key of a slot when attached and when freed, for kind != 0 and kind 0.
inline constexpr uint32_t kInstKeyFreedKind = 0x80389D18u, kInstKeyFreed = 0x80389D1Cu,
                          kInstKeyAttachedKind = 0x80389D20u, kInstKeyAttached = 0x80389D24u;
// The per-record draw step the transform pass calls (node transforms).
inline constexpr uint32_t kNodeTransformApply = 0x80080704u;
