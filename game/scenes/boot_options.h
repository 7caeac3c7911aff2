// Boot option parser: takes a keyword and a number from a boot-file mode line and selects one
// value of a ten-entry table for the stage test mode.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// r3 option text: 1 when an option value was selected, else 0.
GUEST_DECL(boot_options_parse, 8002FEB8, int32_t(uint32_t text));

// boot_option_value: s32, the selected value; 0 = nothing selected.
inline constexpr uint32_t kBootOptionValue = 0x80388934u;
// boot_option_table: ten 8-byte records; the word at +4 of record n - 1 is option n's value.
inline constexpr uint32_t kBootOptionTable = 0x801B7150u;
namespace boot_option_record {
inline constexpr uint32_t kSize = 8, kValue = 4;  // s32
inline constexpr int32_t kCount = 10;
}  // namespace boot_option_record
// Image texts: the token delimiter set and the expected keyword.
inline constexpr uint32_t kBootOptionDelimiters = 0x80190EFCu;
inline constexpr uint32_t kBootOptionKeyword = 0x80190F01u;
// Size of the parser's copy of the option text (with its terminator).
inline constexpr uint32_t kBootOptionBufferSize = 136;
}  // namespace scenes
