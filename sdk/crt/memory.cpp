// The C library's memory module: moves and compares of byte blocks, in runs of host memory.
#include <cstring>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

uint32_t hle_memmove(uint32_t dst, uint32_t src, uint32_t n) {
  mem_copy(dst, src, n);
  return dst;
}
HLE_FN(800DFB48, 4, crt::memmove, hle_memmove);

// memcmp: the difference of the first differing bytes (unsigned), 0 when all n are equal.
int32_t hle_memory_compare(uint32_t a, uint32_t b, uint32_t n) {
  if (mem_valid(a, n) && mem_valid(b, n)) {
    const uint8_t* pa = host_ptr(mem_fold(a));
    const uint8_t* pb = host_ptr(mem_fold(b));
    if (std::memcmp(pa, pb, n) == 0) return 0;
    for (uint32_t i = 0;; ++i)
      if (pa[i] != pb[i]) return int32_t(pa[i]) - int32_t(pb[i]);
  }
  GuestBytes ga(a), gb(b);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t x = ga.next(), y = gb.next();
    if (x != y) return int32_t(x) - int32_t(y);
  }
  return 0;
}
HLE_FN(800DFC6C, 76, crt::memory_compare, hle_memory_compare);
