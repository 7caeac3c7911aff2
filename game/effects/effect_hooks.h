// Effect-list hooks: the two drawing passes of the particle system's effect lists, called from the
// world pass of the play scene and the game-loop task.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// r3 0, f1 time step: steps and draws the particle system once.
GUEST_DECL(particle_system_update, 80081B3C, void(uint32_t mode, float dt));
GUEST_DECL(particle_effects_draw_first, 80082238, void());
GUEST_DECL(particle_effects_draw_second, 80082270, void());
// r3 0: draws the stage's effects.
GUEST_DECL(stage_effects_draw, 800823DC, void(uint32_t mode));
}  // namespace effects
