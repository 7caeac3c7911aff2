// Fakes shared by the screen-list, ranking-board and effect-list tests: the guest heap fake at
// 32-byte steps, and memcpy_flush copying without its cache side (the C runtime's memset is its
// own stand-in).
#pragma once
#include <cstdint>

#include "game/system/memory.h"
#include "tests/support/guest_heap.h"
#include "tests/support/mem_fakes.h"

namespace draw2d_test {

// Blocks come from a bump pointer in MEM1, filled with 0xCD (fresh blocks are not zero: callers
// must clear what they rely on).
class HeapFakes : public GuestHeap {
 public:
  HeapFakes() : GuestHeap(0x80800000u, 32, 0xCD), copy_(sys::memcpy_flush, fake_memcpy_body) {}
  Fake copy_;
};

inline void set_f(Ctx& c, int n, double v) {
  c.f[n][0] = v;
  c.f[n][1] = v;
}

}  // namespace draw2d_test
