// Guest memory: one fixed 4 GiB reservation, big-endian accessors.
//
// MEM1 (24 MiB at 0x80000000), MEM2 (64 MiB at 0x90000000) and the locked cache (64 KiB at
// 0xE0000000) are committed at guest_base() + guest address. The uncached mirror
// 0xC0000000-0xDFFFFFFF is folded 0x40000000 lower; the 32 MiB from 0xCC000000 are hardware
// registers and go to mmio_read / mmio_write. Everything else is unmapped: touching it faults,
// and the fault handler reports the guest address (see status.h).
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/gather_port.h"

// The one place that fixes the host base. AddressSanitizer's shadow gap covers the usual
// base, so the sanitizer build reserves higher up, clear of its shadow and allocator.
// GCC defines __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define DM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DM_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(DM_ADDRESS_SANITIZER)
inline constexpr uintptr_t kGuestBase = 0x5000'0000'0000ull;
#else
inline constexpr uintptr_t kGuestBase = 0x100'0000'0000ull;
#endif

inline constexpr uint32_t kMem1Base = 0x80000000u, kMem1Size = 24u << 20;
inline constexpr uint32_t kMem2Base = 0x90000000u, kMem2Size = 64u << 20;
inline constexpr uint32_t kLockedCacheBase = 0xE0000000u, kLockedCacheSize = 64u << 10;
inline constexpr uint32_t kMmioBase = 0xCC000000u, kMmioSize = 32u << 20;
// The uncached mirror: 0xC0000000-0xDFFFFFFF reads and writes 0x40000000 lower.
inline constexpr uint32_t kUncachedBase = 0xC0000000u, kUncachedSize = 0x20000000u;
inline constexpr uint32_t kUncachedFold = 0x40000000u;

// Reserves the 4 GiB and commits the windows; on failure prints why and exits with status 1.
void mem_init();
bool mem_ready();
// Gives back every committed page (they read as zero again): cheap, costs only what was touched.
void mem_reset();
// True when [addr, addr+len) lies wholly inside one committed window (after the mirror fold).
bool mem_valid(uint32_t addr, uint32_t len);

uint32_t mmio_read(uint32_t addr, unsigned width);
void mmio_write(uint32_t addr, uint32_t value, unsigned width);

inline constexpr bool is_mmio(uint32_t a) { return a - kMmioBase < kMmioSize; }
inline constexpr uint32_t mem_fold(uint32_t a) {
  return a - ((a - kUncachedBase < kUncachedSize) ? kUncachedFold : 0u);
}
// Host address of a folded, non-hardware guest address.
inline uint8_t* host_ptr(uint32_t a) { return reinterpret_cast<uint8_t*>(kGuestBase + a); }

// Plain memory, which host_ptr reaches directly:
// - plain_range: [a, a + len) lies below the uncached mirror, the hot loops' one-compare check
//   (an unmapped byte there faults through host_ptr exactly as through the accessors);
// - plain_span: the bytes of committed memory from `a` (after the mirror fold) to the end of
//   its window, 0 in the hardware window or outside the windows.
inline constexpr bool plain_range(uint32_t a, uint32_t len) { return a < kUncachedBase - len; }
uint32_t plain_span(uint32_t a);

uint32_t mem_read_slow(uint32_t a, unsigned width);
void mem_write_slow(uint32_t a, uint32_t v, unsigned width);

// Fast path: everything below the uncached mirror is plain memory; one predictable branch.
inline uint8_t R8(uint32_t a) {
  if (__builtin_expect(a >= kUncachedBase, 0)) return uint8_t(mem_read_slow(a, 1));
  return *host_ptr(a);
}
inline uint16_t R16(uint32_t a) {
  if (__builtin_expect(a >= kUncachedBase, 0)) return uint16_t(mem_read_slow(a, 2));
  uint16_t v;
  std::memcpy(&v, host_ptr(a), 2);
  return __builtin_bswap16(v);
}
inline uint32_t R32(uint32_t a) {
  if (__builtin_expect(a >= kUncachedBase, 0)) return mem_read_slow(a, 4);
  uint32_t v;
  std::memcpy(&v, host_ptr(a), 4);
  return __builtin_bswap32(v);
}
// Stores at or above the uncached mirror: the graphics write-gather port's appends stay inline
// (every vertex word of every draw goes there), the rest goes through the window's dispatch.
inline void mem_write_high(uint32_t a, uint32_t v, unsigned width) {
  if (uint32_t port = a - kGatherPort; __builtin_expect(port < kGatherPortSize, 1))
    return gather_port_store(port, v, width);
  mem_write_slow(a, v, width);
}

inline void W8(uint32_t a, uint32_t v) {
  if (__builtin_expect(a >= kUncachedBase, 0)) return mem_write_high(a, v & 0xFF, 1);
  *host_ptr(a) = uint8_t(v);
}
inline void W16(uint32_t a, uint32_t v) {
  if (__builtin_expect(a >= kUncachedBase, 0)) return mem_write_high(a, v & 0xFFFF, 2);
  uint16_t s = __builtin_bswap16(uint16_t(v));
  std::memcpy(host_ptr(a), &s, 2);
}
inline void W32(uint32_t a, uint32_t v) {
  if (__builtin_expect(a >= kUncachedBase, 0)) return mem_write_high(a, v, 4);
  uint32_t s = __builtin_bswap32(v);
  std::memcpy(host_ptr(a), &s, 4);
}
inline uint64_t R64(uint32_t a) { return (uint64_t(R32(a)) << 32) | R32(a + 4); }
inline void W64(uint32_t a, uint64_t v) {
  W32(a, uint32_t(v >> 32));
  W32(a + 4, uint32_t(v));
}
inline float RF32(uint32_t a) { return std::bit_cast<float>(R32(a)); }
// A single-float constant of the executable image at `a` (the guest loads it from the image at
// each use).
inline float K(uint32_t a) { return RF32(a); }
inline void WF32(uint32_t a, float v) { W32(a, std::bit_cast<uint32_t>(v)); }
inline double RF64(uint32_t a) { return std::bit_cast<double>(R64(a)); }
inline void WF64(uint32_t a, double v) { W64(a, std::bit_cast<uint64_t>(v)); }
inline int8_t RS8(uint32_t a) { return int8_t(R8(a)); }
inline int16_t RS16(uint32_t a) { return int16_t(R16(a)); }
inline int32_t RS32(uint32_t a) { return int32_t(R32(a)); }

// Block transfers between guest memory and the host, through the fold and the hardware window.
// They work in whole runs of host memory where the range is plain memory.
void mem_read_block(uint32_t src, void* dst, uint32_t len);
void mem_write_block(uint32_t dst, const void* src, uint32_t len);
// Guest-to-guest copy with memmove semantics, and fill. Copies of 4 to 16 bytes within MEM1 or
// within MEM2 (the game's vectors and records) are inline: every load before any store, so
// overlaps move as memmove's do; the rest goes out of line.
void mem_copy_slow(uint32_t dst, uint32_t src, uint32_t len);
inline bool mem_main_range(uint32_t a, uint32_t len) {
  return (a - kMem1Base < kMem1Size && len <= kMem1Size - (a - kMem1Base)) ||
         (a - kMem2Base < kMem2Size && len <= kMem2Size - (a - kMem2Base));
}
inline void mem_copy(uint32_t dst, uint32_t src, uint32_t len) {
  if (__builtin_expect(len - 4 <= 12 && mem_main_range(dst, len) && mem_main_range(src, len), 1)) {
    uint8_t* d = host_ptr(dst);
    const uint8_t* s = host_ptr(src);
    // The two halves overlap in the middle.
    if (len >= 8) {
      uint64_t a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + len - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + len - 8, &b, 8);
    } else {
      uint32_t a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, s + len - 4, 4);
      std::memcpy(d, &a, 4);
      std::memcpy(d + len - 4, &b, 4);
    }
    return;
  }
  mem_copy_slow(dst, src, len);
}
void mem_fill(uint32_t dst, uint8_t value, uint32_t len);
