// Reading and writing guest strings in runs of host memory: shared by the string, number,
// formatting and scanning stand-ins.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/memory.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Walks guest bytes from an address: host pointers within a window, the checked accessors at
// the window's end or in the hardware window (an unmapped address faults and is reported).
class GuestBytes {
 public:
  explicit GuestBytes(uint32_t a) : addr_(a) {}
  uint8_t next() {
    if (__builtin_expect(left_ == 0, 0)) refill();
    if (__builtin_expect(p_ == nullptr, 0)) return R8(addr_++);
    ++addr_;
    --left_;
    return *p_++;
  }
  // Guest address of the byte that next() returns next.
  uint32_t addr() const { return addr_; }
  // The bytes from addr() to the end of their run of host memory: a pointer to them and their
  // number in `left`, or null (left 0) in the hardware window or outside the windows, where
  // next() reads through the accessors. skip(k) passes k <= left of them.
  const uint8_t* run(uint32_t& left) {
    if (left_ == 0) refill();
    left = p_ ? left_ : 0;
    return p_;
  }
  void skip(uint32_t k) {
    addr_ += k;
    left_ -= k;
    p_ += k;
  }

 private:
  void refill() {
    left_ = plain_span(addr_);
    p_ = left_ ? host_ptr(mem_fold(addr_)) : nullptr;
  }
  uint32_t addr_;
  const uint8_t* p_ = nullptr;
  uint32_t left_ = 0;
};

// The C locale's white space (space, \t \n \v \f \r) and decimal digits, for the number parsers.
inline bool crt_is_space(uint8_t ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
inline bool crt_is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// Length of the NUL-terminated guest string at `s`; crt_strnlen looks at most `max` bytes.
// crt_strnlen_runs walks the string a run of host memory at a time; crt_strnlen first looks at
// the first 32 bytes of a string in main memory's first window (the game's texts are short):
// two vector compares in place of the walk. The bytes it reads past the terminator lie in the
// window and only decide nothing.
uint32_t crt_strnlen_runs(uint32_t s, uint32_t max);
inline uint32_t crt_strnlen(uint32_t s, uint32_t max) {
#if defined(__SSE2__)
  if (s - kMem1Base <= kMem1Size - 32 && max >= 32) {
    const uint8_t* p = host_ptr(s);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const uint32_t m = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, zero))) |
                       uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, zero))) << 16;
    if (m != 0) return uint32_t(__builtin_ctz(m));
  }
#endif
  return crt_strnlen_runs(s, max);
}
inline uint32_t crt_strlen(uint32_t s) { return crt_strnlen(s, 0xFFFFFFFFu); }
// Host copy of the guest string at `s` (at most `max` bytes).
std::string crt_read_str(uint32_t s, uint32_t max = 0xFFFFFFFFu);
// Writes at most size - 1 bytes of `text` and a terminator at `dst` (nothing when size is 0);
// returns the number of text bytes written.
uint32_t crt_put_text(uint32_t dst, std::string_view text, uint32_t size);
