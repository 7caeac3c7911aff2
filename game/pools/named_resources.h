// Named resource slots and their load groups: resources named by the definition files, loaded
// group by group in the background while the session starts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Runs one step of the pending load group: 1 after a step, 0 without a block, 255 when there is
// no next group.
GUEST_DECL(named_resource_load_wait, 8000D960, int32_t());

// named_slots_block: pointer word to the named-slot block, 0 when absent (progress_record_ptr).
inline constexpr uint32_t kNamedSlotsBlock = 0x80388768u;
namespace named_slots_block {
inline constexpr uint32_t kProgressCount = 0x16384;  // u8 number of stages of the progress
inline constexpr uint32_t kProgressIndex = 0x16385;  // u8 current stage
}  // namespace named_slots_block
}  // namespace pools
