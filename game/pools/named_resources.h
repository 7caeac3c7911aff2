// Named resource slots and their load groups: resources named by the definition files, loaded
// group by group in the background while the session starts.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Runs one step of the pending load group: 1 after a step, 0 without a block, 255 when there is
// no next group.
GUEST_DECL(named_resource_load_wait, 8000D960, int32_t());
// r3 size in bytes: collects named-slot memory of that size before a stage is created.
GUEST_DECL(named_slots_collect, 8000DFF0, void(uint32_t size));
// Job workers (r3 the job's argument): the named resources loaded again after a stage, and the
// named-resource load of the play scene's interlude.
GUEST_DECL(named_resources_stage_job, 8000E018, void(uint32_t arg));
GUEST_DECL(named_resources_load_job, 8000EA74, void(uint32_t arg));

// named_resource_load_state: u8 written by the named-resource jobs (1 = loaded).
inline constexpr uint32_t kNamedResourceLoadState = 0x80388120u;
}  // namespace pools
