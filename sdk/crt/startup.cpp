// The start-up code's block routines: memcpy and memset sit in the image's start-up module,
// beside the entry point (whose stand-in is runtime/entry.*).
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/guest.h"
#include "sdk/crt/crt.h"

// The game relies on memcpy copying backward when the destination lies above the source, so an
// overlapping move within one buffer is safe: the copy has memmove semantics.
HLE_FN(80004338, 80, crt::memcpy, hle_memcpy);

namespace {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Fills of a few kilobytes (the game clears its tables and records of that size every frame):
// where the host has 32-byte vector stores a plain store loop keeps ahead of the C library's
// string-store instruction, which it uses from 2 KB on. Larger fills go to the library.
constexpr uint32_t kWideFillMin = 2048, kWideFillMax = 65536;
__attribute__((target("avx2"))) void wide_fill(uint8_t* p, uint8_t value, uint32_t n) {
  const __m256i v = _mm256_set1_epi8(char(value));
  // The first and last 32 bytes unaligned, the rest in aligned stores (n >= 32).
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 32), v);
  uint8_t* q = p + (32 - (reinterpret_cast<uintptr_t>(p) & 31));
  uint8_t* const end = p + n - 32;
  for (; q + 128 <= end; q += 128) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 32), v);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 64), v);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q + 96), v);
  }
  for (; q < end; q += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
}
bool wide_fill_ok() {
  static const bool ok = __builtin_cpu_supports("avx2");
  return ok;
}
#endif
}  // namespace

uint32_t hle_memset(uint32_t dst, uint32_t value, uint32_t n) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (n - kWideFillMin <= kWideFillMax - kWideFillMin && mem_main_range(dst, n) && wide_fill_ok()) {
    wide_fill(host_ptr(dst), uint8_t(value), n);
    return dst;
  }
#endif
  mem_fill(dst, uint8_t(value), n);
  return dst;
}
HLE_FN(8000443C, 48, crt::memset, hle_memset);
