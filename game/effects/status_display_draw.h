// Status display drawing: draws each player's part of the status display once per frame.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
GUEST_DECL(status_display_draw, 8008CE9C, void());
}  // namespace effects
