// Named resource slots and their load groups: resources named by the definition files, loaded
// group by group in the background while the session starts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Runs one step of the pending load group: 1 after a step, 0 without a block, 255 when there is
// no next group.
GUEST_DECL(named_resource_load_wait, 8000D960, int32_t());
// r3 resource name, r4 address of a u32 or 0: registers the named slot; the slot number, or -1.
// With r4, the slot's 32-bit value (the common width of a sub-definition's resources) is
// written there.
GUEST_DECL(named_slot_register, 8000E4E0, int32_t(uint32_t name, uint32_t value_out));
}  // namespace pools
