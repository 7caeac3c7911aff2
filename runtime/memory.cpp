/*
 * Sets up the guest's address space on the host and carries the accesses that the header's inline
 * fast paths hand over. Set-up reserves the whole 4 GiB range, then commits the windows of one
 * table; that table also drives the reset and the span search. Block transfers, copies and fills
 * ask how much committed memory follows an address, move such runs with host memory calls, and go
 * byte by byte for hardware registers.
 */
#include "runtime/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/log.h"
#include "runtime/platform.h"

namespace {
bool g_mem_ready = false;

struct Window {
  uint32_t base, size;
};
constexpr Window kWindows[] = {
    {kMem1Base, kMem1Size}, {kMem2Base, kMem2Size}, {kLockedCacheBase, kLockedCacheSize}};

// A set-up failure: to the log when it is a file, and to the user on standard error.
[[noreturn]] void fail(const std::string& msg) {
  // With the log on standard error, log_terminal alone shows the message, so it does not appear
  // there twice.
  if (log_stream() != stderr) log_line("setup", "%s", msg.c_str());
  log_terminal(msg);
  log_flush();
  std::exit(1);
}
}  // namespace

uint32_t plain_span(uint32_t a) {
  if (is_mmio(a)) return 0;
  a = mem_fold(a);
  for (const Window& w : kWindows)
    if (a - w.base < w.size) return w.size - (a - w.base);
  return 0;
}

void mem_init() {
  if (g_mem_ready) return;
  std::string why;
  if (!platform_reserve_fixed(kGuestBase, 1ull << 32, &why)) {
    fail("could not reserve 4 GiB of address space for guest memory: " + why);
  }
  for (const Window& w : kWindows) {
    if (!platform_commit(kGuestBase + w.base, w.size)) {
      char msg[96];
      std::snprintf(msg, sizeof msg, "could not commit guest memory at %08X (%u bytes)", w.base,
                    w.size);
      fail(msg);
    }
  }
  g_mem_ready = true;
}

bool mem_ready() { return g_mem_ready; }

// The ready flag stays set, so a later mem_init returns at once.
void mem_reset() {
  for (const Window& w : kWindows) platform_discard(kGuestBase + w.base, w.size);
}

// A zero length still needs a mapped `addr`.
bool mem_valid(uint32_t addr, uint32_t len) {
  uint32_t run = plain_span(addr);
  return run != 0 && len <= run;
}

uint32_t mem_read_slow(uint32_t a, unsigned width) {
  // Tested before the fold: the registers lie inside the mirror, and 0xCC000000 would fold to
  // 0x8C000000, which is in no window.
  if (is_mmio(a)) return mmio_read(a, width);
  a = mem_fold(a);
  const uint8_t* p = host_ptr(a);
  switch (width) {
    case 1:
      return *p;
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return __builtin_bswap16(v);
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return __builtin_bswap32(v);
    }
  }
}

void mem_write_slow(uint32_t a, uint32_t v, unsigned width) {
  if (is_mmio(a)) return mmio_write(a, v, width);
  a = mem_fold(a);
  uint8_t* p = host_ptr(a);
  switch (width) {
    case 1:
      *p = uint8_t(v);
      break;
    case 2: {
      uint16_t s = __builtin_bswap16(uint16_t(v));
      std::memcpy(p, &s, 2);
      break;
    }
    default: {
      uint32_t s = __builtin_bswap32(v);
      std::memcpy(p, &s, 4);
      break;
    }
  }
}

void mem_read_block(uint32_t src, void* dst, uint32_t len) {
  auto* out = static_cast<uint8_t*>(dst);
  while (len) {
    if (is_mmio(src)) {
      *out++ = uint8_t(mmio_read(src++, 1));
      --len;
      continue;
    }
    uint32_t a = mem_fold(src);
    // At least 1, since a span of 0 would leave `len` unchanged and loop forever.
    uint32_t run = std::min(len, std::max<uint32_t>(plain_span(a), 1));
    std::memcpy(out, host_ptr(a), run);  // an unmapped address faults and is reported
    out += run;
    src += run;
    len -= run;
  }
}

void mem_write_block(uint32_t dst, const void* src, uint32_t len) {
  auto* in = static_cast<const uint8_t*>(src);
  while (len) {
    if (is_mmio(dst)) {
      mmio_write(dst++, *in++, 1);
      --len;
      continue;
    }
    uint32_t a = mem_fold(dst);
    uint32_t run = std::min(len, std::max<uint32_t>(plain_span(a), 1));
    std::memcpy(host_ptr(a), in, run);
    in += run;
    dst += run;
    len -= run;
  }
}

void mem_copy_slow(uint32_t dst, uint32_t src, uint32_t len) {
  if (!len) return;
  // Other copies within MEM1 or MEM2 skip the window search.
  if (__builtin_expect(mem_main_range(dst, len) && mem_main_range(src, len), 1)) {
    std::memmove(host_ptr(dst), host_ptr(src), len);
    return;
  }
  if (mem_valid(dst, len) && mem_valid(src, len)) {
    // Folding both sides lets memmove see an overlap between an address and its mirror.
    std::memmove(host_ptr(mem_fold(dst)), host_ptr(mem_fold(src)), len);
    return;
  }
  // Rare: hardware window or a range across windows. Byte by byte, in memmove order.
  if (dst > src && dst - src < len) {
    // Downwards, so source bytes are read before being overwritten: with dst = src + 1, going up
    // would repeat the first byte.
    for (uint32_t i = len; i-- > 0;) W8(dst + i, R8(src + i));
  } else {
    for (uint32_t i = 0; i < len; ++i) W8(dst + i, R8(src + i));
  }
}

void mem_fill(uint32_t dst, uint8_t value, uint32_t len) {
  if (!len) return;
  if (mem_valid(dst, len)) {
    std::memset(host_ptr(mem_fold(dst)), value, len);
    return;
  }
  for (uint32_t i = 0; i < len; ++i) W8(dst + i, value);
}
