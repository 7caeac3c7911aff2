// A fixture of the source check: declarations that lie where no such thing can.
#pragma once
#include "runtime/decl.h"

namespace fixture {
GUEST_DECL(in_the_code, 80012340, void());           // fine
GUEST_DECL(in_low_memory, 80003F00, void());         // below the code
GUEST_DECL(in_the_data, 80250000, void());           // in the static data
GUEST_DECL(between_words, 80012342, void());         // not an instruction address
inline constexpr uint32_t kGlobal = 0x80388000u;     // fine
inline constexpr uint32_t kInTheHeap = 0x80500000u;  // past the static data
}  // namespace fixture
