// Allocation through the memory library's allocator records.
#include "sdk/mem/mem_allocator.h"

#include "runtime/call.h"
#include "runtime/guest.h"
#include "runtime/log.h"

namespace {
// The record's routine at `entry` of its function table, 0 when it has none.
uint32_t routine(uint32_t allocator, uint32_t entry) {
  const uint32_t table = R32(allocator + mem_allocator::kFunctions);
  return table != 0 ? R32(table + entry) : 0;
}
}  // namespace

uint32_t hle_mem_allocator_alloc(Ctx* c, uint32_t allocator, uint32_t size) {
  const uint32_t fn = routine(allocator, mem_allocator::kAllocEntry);
  if (fn == 0) {
    log_line("mem", "allocator %08X has no allocate routine", allocator);
    return 0;
  }
  return call<uint32_t>(c, fn, allocator, size);
}

void hle_mem_allocator_free(Ctx* c, uint32_t allocator, uint32_t block) {
  const uint32_t fn = routine(allocator, mem_allocator::kFreeEntry);
  if (fn == 0) {
    log_line("mem", "allocator %08X has no free routine", allocator);
    return;
  }
  call<void>(c, fn, allocator, block);
}
