// Stage 6's spawner: sprites on a timer, by how much play time is left.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// f1 frame time: spawns when the spawn timer runs out; 1 once spawning has ended.
GUEST_DECL(stage6_spawn_step, 8006FD50, uint32_t(float dt));
}  // namespace stages
