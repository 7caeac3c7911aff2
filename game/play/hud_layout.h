// HUD layout file and element records: the text layout file read once at boot that defines up to
// eight HUD elements.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 layout file name: 1 when read, 0 on a failure (everything loaded so far released).
GUEST_DECL(hud_layout_load, 800B1C5C, int32_t(uint32_t name));
}  // namespace play
