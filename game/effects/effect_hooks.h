// The init, reset, update and release hooks of the effect modules, with the headers of the
// particle spawn variants and emitters (the particle system's own hooks are in particle_system.h).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace effects {
// Reset hooks of the mesh effect (live instances detached) and of the mesh props.
GUEST_DECL(mesh_effect_reset, 80022FE8, void());
GUEST_DECL(mesh_props_reset, 8008FC68, void());
// Init and release hooks of the effect modules that the play-session hubs call.
// r3 mode byte (the projection result), f1 frame time.
GUEST_DECL(mesh_effect_update, 80022BBC, void(uint8_t mode, float frame_time));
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
GUEST_DECL(mesh_effect_init, 80021D58, void());
GUEST_DECL(mesh_effect_release, 80022000, void());
GUEST_DECL(mesh_props_init, 8008F6BC, void());
GUEST_DECL(mesh_props_release, 8008FB94, void());
// r3 effect kind, r4 start point, r5 end point, r6 duration, r7 option bits: starts one
// instance of the textured mesh effect from the start facing the end; 0 when none was free.
GUEST_DECL(mesh_effect_spawn, 8002219C,
           int32_t(int32_t kind, uint32_t start, uint32_t end, int32_t duration, uint32_t flags));
// As mesh_effect_spawn, laid along the segment in up to five scattered parts.
GUEST_DECL(mesh_effect_spawn_scattered, 800224B4,
           int32_t(int32_t kind, uint32_t start, uint32_t end, int32_t duration, uint32_t flags));
// r3 event byte, r4 prop index: starts the mesh props of the armed triggers of that record for
// the event; 1 when one was started, else 0.
GUEST_DECL(mesh_props_trigger, 8008F4FC, int32_t(uint8_t event, int32_t prop));
// r3 prop index: takes the item of that record (its instance detached); 1 when taken, else 0.
GUEST_DECL(mesh_props_clear_slot, 8008FAF4, int32_t(int32_t prop));
// mesh_props: the 24-byte prop records (effects::mesh_prop, game/effects/pickups.h).
inline constexpr uint32_t kMeshProps = 0x8025B1B8u;
}  // namespace effects
