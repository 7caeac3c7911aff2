// The game's memory manager: heaps over the MEM1 and MEM2 arenas, allocation by category,
// per-category statistics and the low-memory routine table.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// Guest entry points.
inline constexpr uint32_t kFnHeapTableRegister = 0x80049818u;
inline constexpr uint32_t kFnMemAlloc = 0x80049AD0u;
inline constexpr uint32_t kFnMemCalloc = 0x80049AF4u;
inline constexpr uint32_t kFnMemAllocAlign32 = 0x80049B44u;
inline constexpr uint32_t kFnMemFree = 0x80049B68u;
inline constexpr uint32_t kFnMemAllocAligned = 0x80049D68u;
inline constexpr uint32_t kFnMemFreeAlt = 0x80049F78u;
inline constexpr uint32_t kFnMemNew = 0x8004A378u;
inline constexpr uint32_t kFnMemDelete = 0x8004A3C0u;
inline constexpr uint32_t kFnMemcpyFlush = 0x8004A574u;
inline constexpr uint32_t kFnMemSetFlag = 0x8004A5C4u;
inline constexpr uint32_t kFnMemHeapLockedFree = 0x8004A920u;

// `heap_table`: ten words, the low-memory routines called when a heap runs short.
inline constexpr uint32_t kHeapTable = 0x80225A30u;
inline constexpr uint32_t kHeapTableSlots = 10;
// `mem_category_stats`: 40-byte records at kMemStats + 40 x category (category -1 included).
inline constexpr uint32_t kMemStats = 0x801C0D90u;
inline constexpr uint32_t kMemStatsSize = 40;
inline constexpr uint32_t kMemStatBytes = 32;  // word: bytes in use, block overhead included
inline constexpr uint32_t kMemStatCount = 36;  // word: number of allocations
inline constexpr int kMemCategoryMax = 15;
// Small-data words: the five heap handles (guest addresses of heap headers, 0 before the
// heaps exist) and the manager's byte flag.
inline constexpr uint32_t kHeapHandles = 0x80388B1Cu;  // 5 words
inline constexpr int kHeapCount = 5;
enum HeapIndex : int { kHeapMem1 = 0, kHeapMem2Main, kHeapMem2Sound, kHeapMem2Movie, kHeapMem2Last };
inline constexpr uint32_t kMemFlagByte = 0x80388B19u;
// Game data read by `mem_heap_locked_free`.
inline constexpr uint32_t kPressureOne = 0x8038A5B8u;
inline constexpr uint32_t kPressureLimitMovie = 0x8038A5C8u;
inline constexpr uint32_t kPressureLimitLast = 0x8038A5CCu;

// Neighbours called by address.
inline constexpr uint32_t kFnMemcpy = 0x80004338u;
inline constexpr uint32_t kFnMemset = 0x8000443Cu;
inline constexpr uint32_t kFnDCFlushRange = 0x800B8B1Cu;

// Heap header (guest memory, at the heap handle).
inline constexpr uint32_t kHeapMagic = 0x48454150u;  // "HEAP"
inline constexpr uint32_t kHeapOffStart = 4, kHeapOffEnd = 8, kHeapOffSize = 12, kHeapOffFree = 16;
// Every block starts with a 16-byte header; payloads are 16-byte aligned.
inline constexpr uint32_t kBlockHeader = 16;

// Builds the five heaps from the arenas when they do not exist yet (the heap set-up of the
// start-up code; `mem_new` and the allocator call it on first use). Takes the arenas whole.
void mem_heaps_init(Ctx* c);
// The heap that serves a category first.
int mem_category_heap(int32_t category);
// Free bytes of a heap (sum of its free blocks, their headers included), 0 for no heap.
uint32_t mem_heap_free_bytes(uint32_t heap);
// Checks a heap's block chain and free lists; returns false (and logs why) when broken.
bool mem_heap_check(uint32_t heap);
