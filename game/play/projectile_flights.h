// Projectile flights: the per-frame routines of the player module that behaviour_spawn installs
// for its ballistic, arcing and homing kinds.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace play {
// r3 behaviour slot, f1 frame time step.
GUEST_DECL(projectile_flight_ballistic, 800B5BD0, void(uint32_t slot, float dt));
GUEST_DECL(projectile_flight_arc, 800B5EE4, void(uint32_t slot, float dt));
GUEST_DECL(projectile_flight_homing, 800B61CC, void(uint32_t slot, float dt));
}  // namespace play
