// Fakes shared by the screen-list, ranking-board and effect-list tests: a bump heap behind
// mem_alloc / mem_free, and memcpy_flush copying without its cache side (the C runtime's memset
// is its own stand-in).
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "game/system/memory.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace draw2d_test {

// Blocks come from a bump pointer in MEM1; freed blocks are only marked. Allocation number
// `fail_at` (0-based, counted over the whole test) and every size in `fail_sizes` answer 0.
class HeapFakes {
 public:
  HeapFakes()
      : alloc_(sys::mem_alloc, [this](Ctx* c) { c->r[3] = allocate(c->r[3], c->r[4]); }),
        free_(sys::mem_free, [this](Ctx* c) { release(c->r[3]); }),
        copy_(sys::memcpy_flush, fake_memcpy_body) {}

  uint32_t allocate(uint32_t size, uint32_t category) {
    uint32_t n = allocs_++;
    if ((fail_at && *fail_at == n) || fail_sizes.count(size)) return 0;
    uint32_t a = next_;
    next_ += (size + 31) & ~31u;
    mem_fill(a, 0xCD, size);  // fresh blocks are not zero: callers must clear what they rely on
    live_[a] = {size, category};
    return a;
  }
  void release(uint32_t a) {
    freed.insert(a);
    live_.erase(a);
  }
  bool live(uint32_t a) const { return live_.count(a) != 0; }
  uint32_t size_of(uint32_t a) const { return live_.at(a).first; }
  uint32_t category_of(uint32_t a) const { return live_.at(a).second; }
  size_t live_count() const { return live_.size(); }

  std::optional<uint32_t> fail_at;
  std::set<uint32_t> fail_sizes;
  std::set<uint32_t> freed;

  Fake alloc_, free_, copy_;

 private:
  uint32_t next_ = 0x80800000;
  uint32_t allocs_ = 0;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> live_;
};

inline void set_f(Ctx& c, int n, double v) {
  c.f[n][0] = v;
  c.f[n][1] = v;
}

}  // namespace draw2d_test
