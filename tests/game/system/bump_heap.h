// A stand-in for the game's allocator in tests: mem_alloc hands out blocks from a bump region
// of guest memory (never reused), mem_free records what was freed. Allocations can be made to
// fail from a given call on.
#pragma once
#include <cstdint>
#include <vector>

#include "game/system/memory.h"
#include "tests/support/guest_test.h"

struct BumpHeap {
  struct Block {
    uint32_t addr, size, category;
  };

  explicit BumpHeap(uint32_t base = 0x81000000u)
      : next(base),
        alloc(sys::mem_alloc,
              [this](Ctx* c) {
                uint32_t size = c->r[3], cat = c->r[4];
                if (fail_from >= 0 && int(allocs.size()) >= fail_from) {
                  allocs.push_back({0, size, cat});
                  c->r[3] = 0;
                  return;
                }
                uint32_t a = next;
                next = (next + size + 7) & ~7u;
                // The game's blocks are not cleared: make stale contents visible.
                for (uint32_t i = 0; i < size; ++i) W8(a + i, 0xA5);
                allocs.push_back({a, size, cat});
                c->r[3] = a;
              }),
        free(sys::mem_free, [this](Ctx* c) {
          frees.push_back({c->r[3], 0, c->r[4]});
        }) {}

  // Successful allocations still live (allocated and not freed).
  std::vector<uint32_t> live() const {
    std::vector<uint32_t> out;
    for (const Block& b : allocs) {
      if (b.addr == 0) continue;
      bool freed = false;
      for (const Block& f : frees) freed = freed || f.addr == b.addr;
      if (!freed) out.push_back(b.addr);
    }
    return out;
  }

  uint32_t next;
  int fail_from = -1;  // index of the first allocation that fails (-1: none)
  std::vector<Block> allocs, frees;
  Fake alloc, free;
};
