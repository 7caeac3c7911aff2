// Effect-list hooks: the two drawing passes of the particle system's effect lists, called from the
// world pass of the play scene and the game-loop task.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
GUEST_DECL(particle_effects_draw_first, 80082238, void());
GUEST_DECL(particle_effects_draw_second, 80082270, void());
}  // namespace effects
