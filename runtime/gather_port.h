// The graphics write-gather port's hot path, shared by the store helpers (runtime/memory.h) and
// the hardware window (runtime/mmio.h, which documents the port).
//
// A store to the port is a count per port address and an append of one entry to the installed
// target's buffer; only a full buffer leaves the inline path. The port belongs to the guest
// thread holding the baton (interrupt callbacks run there too), so nothing here is locked.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Stores of `n` entries (gather_entry) at port byte `port`, as that many single stores would
// make them: one bounds check for the lot while the buffer has room for all of them.
inline void gather_port_store_n(uint32_t port, const uint64_t* entries, size_t n) {
  gather_detail::g_writes[port] += n;
  GatherTarget& t = *gather_detail::g_target;
  if (__builtin_expect(size_t(t.end - t.cur) >= n, 1)) {
    std::memcpy(t.cur, entries, n * sizeof(uint64_t));
    t.cur += n;
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    if (t.cur != t.end)
      *t.cur++ = entries[i];
    else
      t.full(t, entries[i]);
  }
}

// Drains the streamed stores (GatherBurst<N, true>) so that another host thread sees them:
// called before the baton is handed over. The thread that made them sees them without it.
inline void gather_stream_fence() {
#if defined(__x86_64__)
  _mm_sfence();
#endif
}

// A run of at most N port stores (to the port's first address) made on the host and counted
// at once: the same entries, in the same order, as that many guest stores. A streamed burst
// (kStream) writes its entries past the caches: for long runs of vertices that nothing reads
// back soon, which would otherwise push out the data their caller reuses. The entries go
// straight into the target's buffer when it has room for N, else into a local buffer sent
// through the ordinary path. Nothing else may use the port until send() (or the end of the
// burst); send before an interrupt check or a GX call. So no two bursts are ever open at once,
// and the local buffer is one per N rather than a member: a burst whose address is never taken
// keeps its cursor in a register (stores through it could alias a member otherwise).
template <size_t N, bool kStream = false>
class GatherBurst {
 public:
  GatherBurst() { begin(); }
  GatherBurst(const GatherBurst&) = delete;
  GatherBurst& operator=(const GatherBurst&) = delete;
  ~GatherBurst() { send(); }

  void word(uint32_t v) { put(gather_entry(v, 4)); }
  void byte(uint32_t v) { put(gather_entry(v & 0xFFu, 1)); }
  void send() {
    size_t n = size_t(out_ - start_);
    if (n == 0) return;
    if (__builtin_expect(start_ == local_, 0)) {
      gather_port_store_n(0, local_, n);
    } else {
      gather_detail::g_writes[0] += n;
      gather_detail::g_target->cur = out_;
    }
    begin();
  }

 private:
  void begin() {
    GatherTarget& t = *gather_detail::g_target;
    start_ = out_ = size_t(t.end - t.cur) >= N ? t.cur : local_;
  }
  // The caller makes at most N stores per send().
  void put(uint64_t entry) {
    assert(out_ - start_ < std::ptrdiff_t(N));
#if defined(__x86_64__)
    if constexpr (kStream) {
      _mm_stream_si64(reinterpret_cast<long long*>(out_++), static_cast<long long>(entry));
      return;
    }
#endif
    *out_++ = entry;
  }
  uint64_t* start_;
  uint64_t* out_;
  static inline uint64_t local_[N];
};
