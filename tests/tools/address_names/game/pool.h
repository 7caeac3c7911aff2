// A tree for tools/check_decls.py: two constants named after the last digits of their own
// address, one of them an alias. The check must report both.
#pragma once
#include <cstdint>

namespace pool {
inline constexpr uint32_t kImgFF58 = 0x817FFF58u;
inline constexpr uint32_t kImgPoolEnd = 0x817FFF5Cu;
inline constexpr uint32_t kImgF5C = kImgPoolEnd;
}  // namespace pool
