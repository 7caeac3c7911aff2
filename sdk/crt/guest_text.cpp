/*
 * Measures guest strings by searching successive runs of host memory for the terminator, and
 * copies text between guest memory and host strings.
 */
#include "sdk/crt/guest_text.h"

#include <algorithm>
#include <cstring>

uint32_t crt_strnlen_runs(uint32_t s, uint32_t max) {
  uint32_t n = 0;
  while (n < max) {
    uint32_t a = s + n;
    // Main memory's first window without the window search: nearly every string lives there.
    uint32_t span = a - kMem1Base < kMem1Size ? kMem1Size - (a - kMem1Base) : plain_span(a);
    uint32_t run = std::min(span, max - n);
    // With no plain run at this address, one byte goes through the accessor and the next round
    // asks for a span again.
    if (run == 0) {
      if (R8(a) == 0) return n;
      ++n;
      continue;
    }
    const uint8_t* p = host_ptr(mem_fold(a));
    if (const void* z = std::memchr(p, 0, run))
      return n + uint32_t(static_cast<const uint8_t*>(z) - p);
    n += run;
  }
  return max;
}

std::string crt_read_str(uint32_t s, uint32_t max) {
  std::string out(crt_strnlen(s, max), '\0');
  mem_read_block(s, out.data(), uint32_t(out.size()));
  return out;
}

uint32_t crt_put_text(uint32_t dst, std::string_view text, uint32_t size) {
  if (size == 0) return 0;
  // One byte is kept for the terminator: "hello" with size 4 stores "hel" and a NUL, and returns
  // 3.
  uint32_t n = uint32_t(std::min<size_t>(text.size(), size - 1));
  mem_write_block(dst, text.data(), n);
  W8(dst + n, 0);
  return n;
}
