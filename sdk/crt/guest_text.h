// Reading and writing guest strings in runs of host memory: shared by the string, number,
// formatting and scanning stand-ins.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/memory.h"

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
uint32_t crt_strlen(uint32_t s);
uint32_t crt_strnlen(uint32_t s, uint32_t max);
// Host copy of the guest string at `s` (at most `max` bytes).
std::string crt_read_str(uint32_t s, uint32_t max = 0xFFFFFFFFu);
// Writes at most size - 1 bytes of `text` and a terminator at `dst` (nothing when size is 0);
// returns the number of text bytes written.
uint32_t crt_put_text(uint32_t dst, std::string_view text, uint32_t size);
