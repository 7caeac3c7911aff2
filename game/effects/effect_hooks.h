// The particle spawn variants other modules call, the particle emitters, and the init, reset and
// release hooks of the effect modules (the particle system's own are in particle_system.h).
#pragma once
#include <cstdint>

#include "game/effects/particle_system.h"
#include "runtime/decl.h"

namespace effects {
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
// r3 count: makes the table of count emitter records; 1 made, 0 allocation failed, 255 the
// table exists already.
GUEST_DECL(particle_emitters_init, 80084ABC, int32_t(int32_t count));
GUEST_DECL(particle_emitters_release, 80084C10, void());
GUEST_DECL(mesh_props_init, 8008F6BC, void());
GUEST_DECL(mesh_props_release, 8008FB94, void());
// r3 kind, r4 origin, r5 axis (3 floats each, copied), r6 owner or 0, f1 speed, f2 f3 least and
// greatest angle, f4 rate, f5 life, f6 start delay: registers an emitter; 1 stored, else 0.
GUEST_DECL(particle_emitter_add, 80084C6C,
           int32_t(int32_t kind, uint32_t origin, uint32_t axis, uint32_t owner, float speed,
                   float angle_min, float angle_max, float rate, float life, float delay));
// r3 effect kind, r4 start point, r5 end point, r6 duration, r7 option bits: starts one
// instance of the textured mesh effect from the start facing the end; 0 when none was free.
GUEST_DECL(mesh_effect_spawn, 8002219C,
           int32_t(int32_t kind, uint32_t start, uint32_t end, int32_t duration, uint32_t flags));
// As mesh_effect_spawn, laid along the segment in up to five scattered parts.
GUEST_DECL(mesh_effect_spawn_scattered, 800224B4,
           int32_t(int32_t kind, uint32_t start, uint32_t end, int32_t duration, uint32_t flags));
}  // namespace effects
