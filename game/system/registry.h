// Name registries (sorted name -> value maps) and instance tables (the per-frame lists of
// records the scene draws).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 capacity, r4 owner (not kept); a new empty registry, 0 when an allocation fails.
GUEST_DECL(name_registry_create, 80020BC4, uint32_t(uint32_t capacity, uint32_t owner));
// r3 registry (0 is left alone): frees every entry, the array and the header.
GUEST_DECL(name_registry_destroy, 80020C90, void(uint32_t registry));
// r3 registry, r4 name, r5 value: enters a copy of the name with the value, after any entries
// of the same name; 1, or 0 when nothing was entered. Callers test the low byte.
GUEST_DECL(name_registry_add, 80020D28, uint8_t(uint32_t registry, uint32_t name, uint32_t value));
// r3 registry, r4 name: removes the first entry of that name; 1 when one was removed, else 0.
GUEST_DECL(name_registry_remove, 80020F78, uint32_t(uint32_t registry, uint32_t name));
// r3 registry, r4 name, r5 address of a word: on a hit stores the entry's value there and
// returns 1; else 0 (the word is untouched). Callers test the low byte. Names are kept and
// compared over their first 127 characters (find and remove cut a longer key as add does).
GUEST_DECL(name_registry_find, 800210F4,
           uint8_t(uint32_t registry, uint32_t name, uint32_t value_out));
// r3 kind byte; a new cleared `instance_table`, 0 when the allocation fails.
GUEST_DECL(instance_table_create, 800211F8, uint32_t(uint8_t kind));
// r3 table, r4 record: registers the record in the next slot; 1, or 0 for a null or full table
// or a record that is registered already.
GUEST_DECL(instance_attach, 8002128C, uint32_t(uint32_t table, uint32_t record));
// r3 record: unregisters it from its table; 0 for a null or unregistered record, else 1.
GUEST_DECL(instance_detach, 8002135C, uint32_t(uint32_t record));
// r3 table: the per-frame sort (the live slots ordered by key and packed to the front).
GUEST_DECL(instance_table_release, 800218D0, void(uint32_t table));
// r3 table: runs node_transform_apply on every registered record, in slot order.
GUEST_DECL(instance_table_transform, 80021970, void(uint32_t table));

// Name registry header (12 bytes, heap category 4, as are the array and the entries).
namespace name_registry {
inline constexpr uint32_t kEntries = 0;   // u32 the entry array (sorted by name)
inline constexpr uint32_t kCount = 4;     // u32
inline constexpr uint32_t kCapacity = 8;  // u32, doubled when an add finds the array full
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kHeapCategory = 4;
}  // namespace name_registry
// A registry entry (132 bytes): the name (at most 127 characters and a NUL), then the value.
namespace name_registry_entry {
inline constexpr uint32_t kName = 0, kValue = 128, kSize = 132;  // char[128], u32
inline constexpr uint32_t kNameMax = 127;
}  // namespace name_registry_entry

// `instance_table` (24,008 bytes, heap category 4).
namespace instance_table {
inline constexpr uint32_t kErrors = 0;      // u8 detach found a record in no slot
inline constexpr uint32_t kCount = 2;       // u16 used-slot count
inline constexpr uint32_t kKind = 4;        // u8 selects the slot key constants
inline constexpr uint32_t kKeys = 8;        // kSlots x f32 slot keys
inline constexpr uint32_t kRecords = 6008;  // kSlots x u32: the record in each slot, 0 when free
inline constexpr uint32_t kSize = 24008;
inline constexpr uint32_t kSlots = 1500;
inline constexpr uint32_t kHeapCategory = 4;
// A registered record keeps its table at +124 and its slot at +128 (-1 when not registered).
inline constexpr uint32_t kRecordTable = 124, kRecordSlot = 128;
}  // namespace instance_table
// Image constants: the key of a slot when freed and when attached, for kind != 0 and kind 0.
inline constexpr uint32_t kInstKeyFreedKind = 0x80389D18u;
inline constexpr uint32_t kInstKeyFreed = 0x80389D1Cu;
inline constexpr uint32_t kInstKeyAttachedKind = 0x80389D20u;
inline constexpr uint32_t kInstKeyAttached = 0x80389D24u;
}  // namespace sys
