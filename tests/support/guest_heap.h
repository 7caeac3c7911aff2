// The game's allocator faked for tests of its callers: mem_alloc hands out blocks from a bump
// region of guest memory (never reused), each filled with a marker byte so that a caller that
// relies on cleared memory shows; mem_free only records. Allocations can be made to fail: all of
// them while `fail` is set, from the `fail_from`-th on, the `fail_at`-th only, or any of a size
// in `fail_sizes` (counted over every allocation the heap has seen, failed ones included).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "game/system/memory.h"
#include "tests/support/guest_test.h"

class GuestHeap {
 public:
  struct Block {
    uint32_t addr, size, category;  // addr 0: a failed allocation
  };

  explicit GuestHeap(uint32_t base = 0x81000000u, uint32_t align = 8, uint8_t fill = 0xA5)
      : next(base),
        alloc(sys::mem_alloc, [this](Ctx* c) { c->r[3] = allocate(c->r[3], c->r[4]); }),
        free(sys::mem_free, [this](Ctx* c) { release(c->r[3], c->r[4]); }),
        align_(align),
        fill_(fill) {}

  uint32_t allocate(uint32_t size, uint32_t category) {
    uint32_t n = uint32_t(allocs.size());
    if (fail || (fail_from >= 0 && n >= uint32_t(fail_from)) || (fail_at && *fail_at == n) ||
        fail_sizes.count(size)) {
      allocs.push_back({0, size, category});
      return 0;
    }
    uint32_t a = next;
    next = (next + size + align_ - 1) & ~(align_ - 1);
    mem_fill(a, fill_, size);
    allocs.push_back({a, size, category});
    live_[a] = {size, category};
    return a;
  }
  void release(uint32_t a, uint32_t category) {
    frees.push_back({a, 0, category});
    freed.insert(a);
    live_.erase(a);
  }

  // Successful allocations not freed, in the order they were made.
  std::vector<uint32_t> live() const {
    std::vector<uint32_t> out;
    for (const Block& b : allocs)
      if (b.addr && live_.count(b.addr)) out.push_back(b.addr);
    return out;
  }
  bool live(uint32_t a) const { return live_.count(a) != 0; }
  size_t live_count() const { return live_.size(); }
  uint32_t size_of(uint32_t a) const { return live_.at(a).first; }
  uint32_t category_of(uint32_t a) const { return live_.at(a).second; }

  uint32_t next;
  bool fail = false;
  int fail_from = -1;
  std::optional<uint32_t> fail_at;
  std::set<uint32_t> fail_sizes;
  std::vector<Block> allocs, frees;
  std::set<uint32_t> freed;
  Fake alloc, free;

 private:
  uint32_t align_;
  uint8_t fill_;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> live_;
};
