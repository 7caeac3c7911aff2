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
// r3 position, r4 0, r5 direction, r6 a count byte the callers pass (0 or 255): a fixed burst.
GUEST_DECL(particle_spawn_burst, 800831D0,
           void(uint32_t position, int32_t arg, uint32_t direction, uint8_t count));
// r3 particle kind (1..51), r4 byte, r5 emission point, r6 cone axis, r7 count word, f1 f2:
// throws a cone of particles with the default spread.
GUEST_DECL(particle_spawn_cone_default, 80082F40,
           void(int32_t kind, uint8_t byte, uint32_t point, uint32_t axis, uint32_t count, float a,
                float b));
// r3 point (0: nothing), r4 direction or 0 (toward the viewer), r5 option byte: the five
// bursts of an impact at the point.
GUEST_DECL(particle_spawn_toward, 8008370C,
           void(uint32_t point, uint32_t direction, uint8_t option));
// r3 kind (1..51), r4 option byte, r5 point, r6 cone axis, r7 count, f1 speed, f2 f3 smallest
// and largest angle: throws count particles inside the cone; the number thrown.
GUEST_DECL(particle_spawn_cone, 80082F6C,
           int32_t(int32_t kind, uint8_t option, uint32_t point, uint32_t axis, int32_t count,
                   float speed, float angle_min, float angle_max));
// r3 cursor (two f32 screen coordinates), r4 player: a burst of particles at the cursor's point.
GUEST_DECL(particle_spawn_player_burst, 80083334, void(uint32_t cursor, uint32_t player));
// r3 point, r4 option byte, r5 count, f1 speed: count particles of kind 7 thrown in random
// directions at random speeds around the given one.
GUEST_DECL(particle_spawn_scatter, 800835E0,
           void(uint32_t point, uint8_t option, int32_t count, float speed));
// Clears the whole emitter table.
GUEST_DECL(particle_emitters_reset, 80084BC4, void());
// Reset hooks of the mesh effect (live instances detached) and of the mesh props.
GUEST_DECL(mesh_effect_reset, 80022FE8, void());
GUEST_DECL(mesh_props_reset, 8008FC68, void());
// Init and release hooks of the effect modules that the play-session hubs call.
// Job function: r3 the job's three parameter words (x, y, z floats); builds the movie scene
// that follows the end of a session's script.
GUEST_DECL(movie_scene_load, 8001B618, void(uint32_t args));
GUEST_DECL(player_gauge_release, 8001C674, void());
// f1 frame time: the gauge's per-frame step; 1 or 2 when the gauge ended the session, else 0.
GUEST_DECL(player_gauge_update, 8001BF30, int32_t(float frame_time));
// r3 mode byte (the projection result), f1 frame time.
GUEST_DECL(mesh_effect_update, 80022BBC, void(uint8_t mode, float frame_time));
// f1 frame time.
GUEST_DECL(particle_emitters_update, 80084E5C, void(float frame_time));
GUEST_DECL(mesh_props_update, 8008F13C, void(float frame_time));
// r3 event kind (byte), r4 event id, r5 item, r6 position (three floats), r7 node selector, f1
// time: arms a prop trigger; 1 when armed.
GUEST_DECL(mesh_props_step, 8008F3CC,
           uint32_t(uint8_t kind, int32_t id, int32_t item, uint32_t position, int32_t node,
                    float time));
// r3 item, r4 position (three floats), r5 parent node or 0, r6 source byte, f1 time: places a
// prop at once.
GUEST_DECL(mesh_props_spawn, 8008F8EC,
           void(int32_t item, uint32_t position, uint32_t parent, uint8_t source, float time));
// r3 mode byte (the projection result).
GUEST_DECL(texture_effect_update, 800A6DB4, void(uint8_t mode));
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
// r3 event byte, r4 prop index: starts the mesh prop of that record for the event.
GUEST_DECL(mesh_props_trigger, 8008F4FC, void(uint8_t event, int32_t prop));
// r3 prop index: detaches the mesh-prop instance of that record.
GUEST_DECL(mesh_props_clear_slot, 8008FAF4, void(int32_t prop));
// mesh_props: the 24-byte prop records.
inline constexpr uint32_t kMeshProps = 0x8025B1B8u;
namespace mesh_prop {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kMarked = 5;  // u8: 1 = counted in the results when collected
}  // namespace mesh_prop
}  // namespace effects
