// Stage list set-up and available-stage count: checks the stage grid against the stage records
// and the level, and counts the stages that may be chosen.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// The available-stage count (u8).
GUEST_DECL(stage_count_available, 8002E24C, uint32_t());
}  // namespace scenes
