// Weld tables: the tables of distinct vectors (vertices, edges, normals) the shape builders
// fill, each vector found again by a key made from its bits.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 entry count n: a new empty `weld_table` for n entries, 0 when an allocation fails.
GUEST_DECL(resource_record_alloc, 800AA0EC, uint32_t(uint16_t count));
// r3 `weld_table` or 0: empties it.
GUEST_DECL(weld_table_clear, 800AA1CC, void(uint32_t table));
// r3 three f32, r4 `weld_table`: the index of the first entry with the same key and values, or
// of the vector appended. The capacity is not consulted.
GUEST_DECL(weld_table_add, 800AA1E0, uint16_t(uint32_t vector, uint32_t table));

// `weld_table` (12 bytes, heap category 4, as are its arrays): +0 keys (n words), +4 vectors
// (n x 3 f32), +8 u16 count, +10 u16 capacity.
namespace weld_table {
// u32 keys, u32 vectors, u16 count, u16 capacity.
inline constexpr uint32_t kKeys = 0, kVectors = 4, kCount = 8, kCapacity = 10, kSize = 12;
inline constexpr uint32_t kVectorSize = 12;
inline constexpr int32_t kHeapCategory = 4;
}  // namespace weld_table
}  // namespace sys
