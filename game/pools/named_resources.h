// Named resource slots and their load groups: resources named by the definition files, loaded
// group by group in the background while the session starts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Runs one step of the pending load group: 1 after a step, 0 without a block, 255 when there is
// no next group.
GUEST_DECL(named_resource_load_wait, 8000D960, int32_t());
}  // namespace pools
