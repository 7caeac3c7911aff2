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
// r3 kind, r4 byte, r5 position, r6 velocity or 0 (both copied), r7 user data or 0, r8 its
// length (at most 16), f1 parameter: spawns one particle (kinds 3 and 4 not at level_setting 2
// or below).
GUEST_DECL(particle_spawn, 800826B4,
           void(int32_t kind, uint8_t flag, uint32_t position, uint32_t velocity, uint32_t data,
                uint32_t length, float param));
// r3 position, r4 0, r5 direction, r6 a count byte the callers pass (0 or 255): a fixed burst.
GUEST_DECL(particle_spawn_burst, 800831D0,
           void(uint32_t position, int32_t arg, uint32_t direction, uint8_t count));
// r3 particle kind (1..51), r4 byte, r5 emission point, r6 cone axis, r7 count word, f1 f2:
// throws a cone of particles with the default spread.
GUEST_DECL(particle_spawn_cone_default, 80082F40,
           void(int32_t kind, uint8_t byte, uint32_t point, uint32_t axis, uint32_t count, float a,
                float b));
// Resets the particle system (each live particle's kind callback, then the pool cleared).
GUEST_DECL(particle_system_reset, 800812E0, void());
// Copies the particle pool aside (a heap-9 buffer); particle_pool_restore copies it back.
GUEST_DECL(particle_pool_save, 800824A4, void());
GUEST_DECL(particle_pool_restore, 80082534, void());
// r3 kind (1..51), r4 option byte, r5 point, r6 cone axis, r7 count, f1 speed, f2 f3 smallest
// and largest angle: throws count particles inside the cone; the number thrown.
GUEST_DECL(particle_spawn_cone, 80082F6C,
           int32_t(int32_t kind, uint8_t option, uint32_t point, uint32_t axis, int32_t count,
                   float speed, float angle_min, float angle_max));
// Clears the whole emitter table.
GUEST_DECL(particle_emitters_reset, 80084BC4, void());
// Reset hooks of the mesh effect (live instances detached) and of the mesh props.
GUEST_DECL(mesh_effect_reset, 80022FE8, void());
GUEST_DECL(mesh_props_reset, 8008FC68, void());
// Init and release hooks of the effect modules that the play-session hubs call.
GUEST_DECL(player_gauge_release, 8001C674, void());
GUEST_DECL(mesh_effect_init, 80021D58, void());
GUEST_DECL(mesh_effect_release, 80022000, void());
GUEST_DECL(particle_system_init, 8008104C, void());
GUEST_DECL(particle_system_release, 800814A4, void());
// r3 count: makes the table of count emitter records; 1 made, 0 allocation failed, 255 the
// table exists already.
GUEST_DECL(particle_emitters_init, 80084ABC, int32_t(int32_t count));
GUEST_DECL(particle_emitters_release, 80084C10, void());
GUEST_DECL(mesh_props_init, 8008F6BC, void());
GUEST_DECL(mesh_props_release, 8008FB94, void());
}  // namespace effects
