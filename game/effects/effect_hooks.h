// Effect-list hooks: the two drawing passes of the particle system's effect lists, called from the
// world pass of the play scene and the game-loop task; the particle spawners other modules call.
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
// r3 mesh, r4 `mtx44`, r5 position, r6 velocity (`vec3`s), r7 byte (sign-extended), f1 life
// time: launches a particle carrying an instance of the mesh; 1, or -1 when the particle block
// or a pointer is 0.
GUEST_DECL(particle_spawn_with_instance, 80082D94,
           int32_t(uint32_t mesh, uint32_t matrix, uint32_t position, uint32_t velocity,
                   int8_t byte, float life));
// r3 particle kind (1..51), r4 byte, r5 emission point, r6 cone axis, r7 count word, f1 f2:
// throws a cone of particles with the default spread.
GUEST_DECL(particle_spawn_cone_default, 80082F40,
           void(int32_t kind, uint8_t byte, uint32_t point, uint32_t axis, uint32_t count, float a,
                float b));
}  // namespace effects
