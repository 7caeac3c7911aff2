// Lists: priority lists kept as binary heaps of (value word, single-precision key) pairs.
#pragma once
#include <cstdint>

// List record (20 bytes, heap category 3, as are both arrays):
//   +0  guest address of the value array (capacity words)
//   +4  guest address of the key array (capacity f32)
//   +8  u32 count
//   +12 u32 capacity
//   +16 u8 order: non-zero keeps the smallest key at the root, 0 the largest
//   +17 u8 growable: non-zero doubles both arrays when an insert finds the list full
inline constexpr uint32_t kListValues = 0, kListKeys = 4, kListCount = 8, kListCapacity = 12,
                          kListSmallestFirst = 16, kListGrowable = 17, kListSize = 20;
inline constexpr uint32_t kListHeapCategory = 3;
