// The graphics write-gather port's hot path, shared by the store helpers (runtime/memory.h) and
// the hardware window (runtime/mmio.h, which documents the port).
//
// A store to the port is a count per port address and an append of one entry to the installed
// target's buffer; only a full buffer leaves the inline path. The port belongs to the guest
// thread holding the baton (interrupt callbacks run there too), so nothing here is locked.
#pragma once
#include <cstdint>

inline constexpr uint32_t kGatherPort = 0xCC008000u, kGatherPortSize = 16;

// A gather-port write as the port stores it: the value in the low 32 bits, the width above.
inline constexpr uint64_t gather_entry(uint32_t value, unsigned width) {
  return value | uint64_t(width) << 32;
}
inline constexpr unsigned gather_width(uint64_t entry) { return unsigned(entry >> 32); }

// A buffer the port appends to: each write's entry goes to *cur++ while cur != end; at end the
// port calls `full` with the entry instead, which makes room and appends it (moving cur and
// end) or puts it elsewhere. The owner keeps the target alive while it is installed.
struct GatherTarget {
  uint64_t* cur = nullptr;
  uint64_t* end = nullptr;
  void (*full)(GatherTarget& target, uint64_t entry) = nullptr;
};

namespace gather_detail {
extern GatherTarget* g_target;              // never null
extern uint64_t g_writes[kGatherPortSize];  // writes per port address
}  // namespace gather_detail

// A store of `width` bytes (the value already masked to them) at port byte `port` (< 16).
inline void gather_port_store(uint32_t port, uint32_t value, unsigned width) {
  ++gather_detail::g_writes[port];
  GatherTarget& t = *gather_detail::g_target;
  uint64_t e = gather_entry(value, width);
  if (__builtin_expect(t.cur != t.end, 1)) {
    *t.cur++ = e;
    return;
  }
  t.full(t, e);  // the sink or the owner's `full` must not use the gather port itself
}
