// The game's memory manager: heaps over the MEM1 and MEM2 arenas, allocation by category,
// per-category statistics and the low-memory routine table.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace sys {
// r3 routine: stored in the first empty slot of `heap_table` (nothing when all ten are taken).
GUEST_DECL(heap_table_register, 80049818, void(uint32_t routine));
// r3 size, r4 heap category; a zero-filled, 4-byte-aligned block, 0 when no heap has room.
GUEST_DECL(mem_alloc, 80049AD0, uint32_t(uint32_t size, int32_t category));
// r3 count, r4 element size, r5 category; a zero-filled block of count x size bytes, or 0.
GUEST_DECL(mem_calloc, 80049AF4, uint32_t(uint32_t count, uint32_t size, int32_t category));
// r3 size, r4 category; a zero-filled, 32-byte-aligned block, or 0.
GUEST_DECL(mem_alloc_align32, 80049B44, uint32_t(uint32_t size, int32_t category));
// r3 block (0 does nothing), r4 the category it was allocated in.
GUEST_DECL(mem_free, 80049B68, void(uint32_t block, int32_t category));
// r3 size, r4 category, r5 alignment (a power of two); a zero-filled block, or 0.
GUEST_DECL(mem_alloc_aligned, 80049D68,
           uint32_t(uint32_t size, int32_t category, uint32_t alignment));
// r3 block, r4 category: as mem_free (the video kit's free callback).
GUEST_DECL(mem_free_alt, 80049F78, void(uint32_t block, int32_t category));
// The game's operator new: r3 size; builds the heaps on first use; a category-0 block, or 0.
GUEST_DECL(mem_new, 8004A378, uint32_t(uint32_t size));
// The game's operator delete: r3 a block from mem_new (0 does nothing).
GUEST_DECL(mem_delete, 8004A3C0, void(uint32_t block));
// r3 destination, r4 source, r5 byte count: memcpy, then the data-cache flush; the destination.
GUEST_DECL(memcpy_flush, 8004A574, uint32_t(uint32_t dst, uint32_t src, uint32_t count));
// r3 value: the manager's flag byte becomes 1 when it is non-zero, else 0.
GUEST_DECL(mem_set_flag, 8004A5C4, void(uint32_t value));
// The heap-pressure mask: bit 0 the movie heap, bit 1 the last MEM2 heap (0: none too full).
GUEST_DECL(mem_heap_locked_free, 8004A920, uint32_t());
// Returns with its first argument unchanged (an empty body).
GUEST_DECL(empty_function_c, 8004AA04, uint32_t(uint32_t value));

// `heap_table`: ten routine words, called when a heap runs short (cleared by the heap set-up).
inline constexpr uint32_t kHeapTable = 0x80225A30u;
inline constexpr uint32_t kHeapTableSlots = 10;
// `mem_category_stats`: one record per category at kMemCategoryStats + 40 x category
// (category -1 included, just below the first).
inline constexpr uint32_t kMemCategoryStats = 0x801C0D90u;
// `mem_category_stats`: 40 bytes.
namespace mem_category_stats {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kBytes = 32;  // u32 bytes in use, block overhead included
inline constexpr uint32_t kCount = 36;  // u32 number of allocations
}  // namespace mem_category_stats
inline constexpr int kMemCategoryMax = 15;
// Small-data words: the five heap handles (guest addresses of heap headers, 0 before the heaps
// exist), indexed by HeapIndex, and the manager's byte flag.
inline constexpr uint32_t kHeapHandles = 0x80388B1Cu;
inline constexpr int kHeapCount = 5;
inline constexpr uint32_t kMemFlagByte = 0x80388B19u;
// Image constants read by `mem_heap_locked_free`: the 1.0 that the free ratio is taken from,
// and the limits of the movie heap and of the last MEM2 heap.
inline constexpr uint32_t kPressureOne = 0x8038A5B8u;
inline constexpr uint32_t kPressureLimitMovie = 0x8038A5C8u;
inline constexpr uint32_t kPressureLimitLast = 0x8038A5CCu;

// The heaps, in the order of their handles at sys::kHeapHandles.
enum HeapIndex : int {
  kHeapMem1 = 0,
  kHeapMem2Main,
  kHeapMem2Sound,
  kHeapMem2Movie,
  kHeapMem2Last
};

// The heap header record (at a heap handle).
namespace heap {
// u32 magic, u32 start, u32 end, u32 size, u32 free bytes.
inline constexpr uint32_t kMagic = 0, kStart = 4, kEnd = 8, kSize = 12, kFree = 16;
inline constexpr uint32_t kMagicWord = 0x48454150u;  // "HEAP"
// The free lists: free blocks are sorted into kFirstLevels size classes, each split into
// kSecondLevels. A bit per first-level class that has a free block (kFirstLevelMap), a word of
// such bits per first-level class for its second-level classes (kSecondLevelMaps), and one list
// head per pair of classes (kListHeads, first level major). The header takes kHeaderSize bytes,
// a multiple of 32, at the start of the heap.
inline constexpr int kFirstLevels = 24, kSecondLevels = 16;
inline constexpr uint32_t kFirstLevelMap = 20, kSecondLevelMaps = 24;  // u32, kFirstLevels x u32
inline constexpr uint32_t kListHeads = kSecondLevelMaps + 4 * kFirstLevels;
inline constexpr uint32_t kHeaderSize = (kListHeads + 4 * kFirstLevels * kSecondLevels + 31) & ~31u;
// Every block starts with a 16-byte header; payloads are 16-byte aligned.
inline constexpr uint32_t kBlockHeader = 16;
}  // namespace heap
}  // namespace sys

// Builds the five heaps from the arenas when they do not exist yet (the heap set-up of the
// start-up code; `mem_new` and the allocator call it on first use). Takes the arenas whole.
void mem_heaps_init(Ctx* c);
// The heap that serves a category first.
int mem_category_heap(int32_t category);
// Free bytes of a heap (sum of its free blocks, their headers included), 0 for no heap.
uint32_t mem_heap_free_bytes(uint32_t heap);
// Checks a heap's block chain and free lists; returns false (and logs why) when broken.
bool mem_heap_check(uint32_t heap);
