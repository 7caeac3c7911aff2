// The C library's string module: copy, append, compare, search, spans and tokens.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
// strtok's saved position (a guest address; 0 when the last string is used up). The toolchain's
// runtime keeps it in a hidden global whose address no caller needs.
uint32_t g_strtok_next = 0;

// Whether `ch` is in the set (the set's terminator is not part of it).
inline bool in_set(const std::string& set, uint8_t ch) {
  return ch != 0 && set.find(char(ch)) != std::string::npos;
}
}  // namespace

uint32_t hle_strcpy(uint32_t dst, uint32_t src) {
  mem_copy(dst, src, crt_strlen(src) + 1);
  return dst;
}
HLE_FN(800E3960, 192, crt::strcpy, hle_strcpy);

// strncpy: copies at most n bytes; a shorter source is padded with zeros up to n, a longer one
// leaves the destination unterminated.
uint32_t hle_string_copy_bounded(uint32_t dst, uint32_t src, uint32_t n) {
  uint32_t len = crt_strnlen(src, n);
  mem_copy(dst, src, len);
  mem_fill(dst + len, 0, n - len);
  return dst;
}
HLE_FN(800E3A20, 68, crt::string_copy_bounded, hle_string_copy_bounded);

uint32_t hle_string_append(uint32_t dst, uint32_t src) {
  mem_copy(dst + crt_strlen(dst), src, crt_strlen(src) + 1);
  return dst;
}
HLE_FN(800E3A64, 44, crt::string_append, hle_string_append);

int32_t hle_strcmp(uint32_t a, uint32_t b) { return hle_strncmp(a, b, 0xFFFFFFFFu); }
HLE_FN(800E3A90, 284, crt::strcmp, hle_strcmp);

uint32_t hle_strchr(uint32_t s, uint32_t ch) {
  uint8_t want = uint8_t(ch);
  GuestBytes g(s);
  for (;;) {
    uint32_t at = g.addr();
    uint8_t x = g.next();
    if (x == want) return at;
    if (x == 0) return 0;
  }
}
HLE_FN(800E3BEC, 48, crt::strchr, hle_strchr);

uint32_t hle_strrchr(uint32_t s, uint32_t ch) {
  uint8_t want = uint8_t(ch);
  uint32_t found = 0;
  GuestBytes g(s);
  for (;;) {
    uint32_t at = g.addr();
    uint8_t x = g.next();
    if (x == want) found = at;
    if (x == 0) return found;
  }
}
HLE_FN(800E3C1C, 72, crt::strrchr, hle_strrchr);

uint32_t hle_strstr(uint32_t hay, uint32_t needle) {
  std::string n = crt_read_str(needle);
  if (n.empty()) return hay;
  std::string h = crt_read_str(hay);
  size_t at = h.find(n);
  return at == std::string::npos ? 0 : hay + uint32_t(at);
}
HLE_FN(800E3ED0, 4, crt::strstr, hle_strstr);

// ---- Routines without a known guest address: called by name -------------------------------

int32_t hle_strncmp(uint32_t a, uint32_t b, uint32_t n) {
  while (n != 0) {
    // Compare on host pointers over the part where both strings lie in plain memory.
    uint32_t m = std::min({plain_span(a), plain_span(b), n});
    if (m == 0) {  // hardware window or a fault to report: one byte through the accessors
      uint8_t x = R8(a++), y = R8(b++);
      if (x != y) return int32_t(x) - int32_t(y);
      if (x == 0) return 0;
      --n;
      continue;
    }
    const uint8_t* pa = host_ptr(mem_fold(a));
    const uint8_t* pb = host_ptr(mem_fold(b));
    uint32_t i = 0;
    // Eight bytes at a time while they agree and hold no terminator.
    for (; i + 8 <= m; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, pa + i, 8);
      std::memcpy(&y, pb + i, 8);
      if (x != y || ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull)) break;
    }
    for (; i < m; ++i) {
      if (pa[i] != pb[i]) return int32_t(pa[i]) - int32_t(pb[i]);
      if (pa[i] == 0) return 0;
    }
    a += m;
    b += m;
    n -= m;
  }
  return 0;
}

uint32_t hle_strcspn(uint32_t s, uint32_t set) {
  std::string chars = crt_read_str(set);
  GuestBytes g(s);
  uint32_t n = 0;
  for (uint8_t x = g.next(); x != 0 && !in_set(chars, x); x = g.next()) ++n;
  return n;
}

uint32_t hle_string_span_in_set(uint32_t s, uint32_t set) {
  std::string chars = crt_read_str(set);
  GuestBytes g(s);
  uint32_t n = 0;
  while (in_set(chars, g.next())) ++n;
  return n;
}

uint32_t hle_strtok(uint32_t s, uint32_t delims) {
  if (s == 0) s = g_strtok_next;
  if (s == 0) return 0;
  s += hle_string_span_in_set(s, delims);
  if (R8(s) == 0) {
    g_strtok_next = 0;
    return 0;
  }
  uint32_t end = s + hle_strcspn(s, delims);
  if (R8(end) == 0) {
    g_strtok_next = 0;
  } else {
    W8(end, 0);
    g_strtok_next = end + 1;
  }
  return s;
}

void crt_strtok_reset() { g_strtok_next = 0; }

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_crt_strtok_reset{&crt_strtok_reset};
