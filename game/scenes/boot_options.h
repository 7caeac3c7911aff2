// Boot option parser: takes a keyword and a number from a boot-file mode line and selects one
// value of a ten-entry table for the stage test mode.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// r3 option text: 1 when an option value was selected, else 0.
GUEST_DECL(boot_options_parse, 8002FEB8, int32_t(uint32_t text));
}  // namespace scenes
