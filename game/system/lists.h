// Lists: priority lists kept as binary heaps of (value word, single-precision key) pairs.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 capacity, r4 order byte (non-zero: smallest key first), r5 growable byte; a new empty
// list, 0 for a capacity of 0 or when memory runs out.
GUEST_DECL(list_create, 8008FFC0,
           uint32_t(uint32_t capacity, uint8_t smallest_first, uint8_t growable));
// r3 list (0 is left alone): frees both arrays and the record.
GUEST_DECL(list_destroy, 800900A8, void(uint32_t list));
// r3 list: empties it; 1, or 0 for a null list.
GUEST_DECL(list_clear, 800900FC, uint32_t(uint32_t list));
// r3 list, r4 value, f1 key: adds the pair; 1 when stored, 0 for a null list or a full list
// that cannot grow.
GUEST_DECL(list_insert, 8009011C, uint32_t(uint32_t list, uint32_t value, float key));
// r3 list, r4 address for the value (or 0), r5 address for the key (or 0): takes the root pair
// off the list; 1 when a pair was taken, 0 for a null or empty list.
GUEST_DECL(list_walk, 8009028C, uint32_t(uint32_t list, uint32_t value_out, uint32_t key_out));

// The list record (heap category 3, as are both arrays).
namespace list {
inline constexpr uint32_t kValues = 0;          // guest address of the value array (capacity words)
inline constexpr uint32_t kKeys = 4;            // guest address of the key array (capacity f32)
inline constexpr uint32_t kCount = 8;           // u32
inline constexpr uint32_t kCapacity = 12;       // u32
inline constexpr uint32_t kSmallestFirst = 16;  // u8: non-zero keeps the smallest key at the root
inline constexpr uint32_t kGrowable = 17;       // u8: non-zero doubles both arrays when full
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kHeapCategory = 3;
}  // namespace list
}  // namespace sys
