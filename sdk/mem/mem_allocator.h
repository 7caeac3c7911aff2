// The memory library's allocator records: a 16-byte record whose first word addresses its
// function table (allocate at entry 0, free at entry 1, each a guest routine taking the record
// first). Allocating or freeing through a record calls the record's own routine.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

namespace mem_allocator {
inline constexpr uint32_t kFunctions = 0;  // guest pointer to the function table
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kAllocEntry = 0, kFreeEntry = 4;  // offsets in the function table
}  // namespace mem_allocator

// r3 allocator, r4 size to the record's allocate routine: its block, or 0. A record without a
// table or routine allocates nothing (logged).
uint32_t hle_mem_allocator_alloc(Ctx* c, uint32_t allocator, uint32_t size);
// r3 allocator, r4 block to the record's free routine; nothing for a record without one.
void hle_mem_allocator_free(Ctx* c, uint32_t allocator, uint32_t block);
