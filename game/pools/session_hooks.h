// Reset and stop hooks of the pools that the play session and the stage-test mode call.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// Reset hook of the behaviour system.
GUEST_DECL(behaviour_system_reset, 8009140C, void());
// Stop hook of the 19-entry spawn pool: detaches the entries' instances.
GUEST_DECL(spawn_pool_i_stop, 800199BC, void());
}  // namespace pools
