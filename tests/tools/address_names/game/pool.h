// A tree for tools/check_decls.py: two constants named after the last digits of their own
// address, one of them an alias, and a record field named after its own offset. The check must
// report all three, and not the first of a numbered series at offset 0.
#pragma once
#include <cstdint>

namespace pool {
inline constexpr uint32_t kImgFF58 = 0x817FFF58u;
inline constexpr uint32_t kImgPoolEnd = 0x817FFF5Cu;
inline constexpr uint32_t kImgF5C = kImgPoolEnd;
namespace pool_slot {
inline constexpr uint32_t kCorner0 = 0x00, kCorner1 = 0x08;
inline constexpr uint32_t kWord0C = 0x0C;
inline constexpr uint32_t kOwner = 0x10;
}  // namespace pool_slot
}  // namespace pool
