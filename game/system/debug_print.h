// The game's debug prints, disabled in this build, and the empty hook beside them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// Variadic debug print, disabled in this build: prints nothing, changes no register.
GUEST_DECL(debug_print, 8007FF2C, int32_t(uint32_t format, ...));
// The second debug print entry: forwards every argument register to debug_print.
GUEST_DECL(debug_print_alt, 8007FF7C, int32_t(uint32_t format, ...));
// Empty hook: ignores its arguments (its one caller passes two words).
GUEST_DECL(empty_function_a, 8007FFCC, void(uint32_t a, uint32_t b));
}  // namespace sys
