// The library's case-insensitive string routines: compares through the runtime's case table
// and in-place case mapping.
#include <string>

#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"

namespace {
inline uint8_t ascii_lower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; }

// Compares through the runtime's case table: each byte maps to the table's byte at its index.
int32_t compare_nocase(uint32_t a, uint32_t b, uint32_t n) {
  GuestBytes ga(a), gb(b);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t x = ga.next(), y = gb.next();
    int32_t mx = R8(crt::kCaseTable + x), my = R8(crt::kCaseTable + y);
    if (mx != my) return mx - my;
    if (x == 0) return 0;
  }
  return 0;
}

// Lower-case mapping in place, in one block.
uint32_t map_lower_in_place(uint32_t s) {
  std::string text = crt_read_str(s);
  for (char& ch : text) ch = char(ascii_lower(uint8_t(ch)));
  mem_write_block(s, text.data(), uint32_t(text.size()));
  return s;
}
}  // namespace

int32_t hle_string_compare_nocase_bounded(uint32_t a, uint32_t b, uint32_t n) {
  return compare_nocase(a, b, n);
}
HLE_FN(800E9E3C, 4, crt::string_compare_nocase_bounded, hle_string_compare_nocase_bounded);

int32_t hle_string_compare_nocase(uint32_t a, uint32_t b) {
  return compare_nocase(a, b, 0xFFFFFFFFu);
}
HLE_FN(800E9E40, 4, crt::string_compare_nocase, hle_string_compare_nocase);

// ---- Without a known guest address: called by name ----------------------------------------
uint32_t hle_string_map_case_in_place(uint32_t s) { return map_lower_in_place(s); }
uint32_t hle_string_map_case_in_place_b(uint32_t s) { return map_lower_in_place(s); }
