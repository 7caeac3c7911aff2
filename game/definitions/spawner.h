// The definition-driven spawner: short-lived textured instances in reusable slots.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// Ends every live instance at once: 1, or 0 when there is no spawner.
GUEST_DECL(spawner_stop, 8001E178, int32_t());
}  // namespace defs
