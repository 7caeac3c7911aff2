// Behaviour slots: the sixteen short-lived moving objects, their block, the spawn that starts
// one, the per-frame flight routines that move them and the end and hit routines that spawners
// hand to them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 mesh object, r4 kind, r5 start point, r6 goal point, r7 hit routine, r8 end routine, r9
// spawner word: starts a behaviour in the first free slot; the slot, or 0 when none was spawned.
GUEST_DECL(behaviour_spawn, 800915C8,
           uint32_t(uint32_t mesh, int32_t kind, uint32_t start, uint32_t goal,
                    uint32_t hit_routine, uint32_t end_routine, int32_t spawner_word));
// Per-frame routines of the slots (r3 slot, f1 frame time step): carry the node from the start
// to the goal point and call the end routine once the time is up.
GUEST_DECL(behaviour_arc_step, 80091EC0, void(uint32_t slot, float dt));
GUEST_DECL(behaviour_linear_flight_step, 80092078, void(uint32_t slot, float dt));
GUEST_DECL(behaviour_eased_flight_step, 800922F0, void(uint32_t slot, float dt));
GUEST_DECL(behaviour_glide_step, 800925E4, void(uint32_t slot, float dt));
GUEST_DECL(behaviour_lob_step, 800928E4, void(uint32_t slot, float dt));
GUEST_DECL(behaviour_bounce_step, 80092E4C, void(uint32_t slot, float dt));
// End routine and hit routine (r3 point, r4 slot): a burst that leaves a spawned object behind.
GUEST_DECL(behaviour_end_spawn, 80093284, void(uint32_t point, uint32_t slot));
// End routines (r3 point, r4 slot): hit the player aimed at, or leave an impact.
GUEST_DECL(behaviour_end_player_hit, 800933D8, void(uint32_t point, uint32_t slot));
GUEST_DECL(behaviour_end_impact, 800935E0, void(uint32_t point, uint32_t slot));
// End routine (r3 point, r4 slot): a blast that strikes the shootable objects around it.
GUEST_DECL(behaviour_end_blast, 8009374C, void(uint32_t point, uint32_t slot));
// Hit routine (r3 shot point, r4 slot, r5 player): the bonus of a shot behaviour.
GUEST_DECL(behaviour_hit_bonus, 80093994, void(uint32_t point, uint32_t slot, uint32_t player));
// Per-frame routine (r3 slot, f1 frame time step): wobbles toward the viewer.
GUEST_DECL(behaviour_approach_step, 80093AA4, void(uint32_t slot, float dt));
// Hit routine (r3 shot point, r4 slot, r5 player): knocks the object away across the view,
// to the side of the player who shot.
GUEST_DECL(behaviour_hit_knock_away, 80093DCC,
           void(uint32_t point, uint32_t slot, uint32_t player));
// Per-frame routine (r3 slot, f1 frame time step): the knocked-away flight under gravity.
GUEST_DECL(behaviour_knock_away_step, 80093F9C, void(uint32_t slot, float dt));
// End routine (r3 point, r4 slot): strikes the player the object was thrown at.
GUEST_DECL(behaviour_end_splat, 8009412C, void(uint32_t point, uint32_t slot));
// Per-frame routine (r3 slot, f1 frame time step): holds a splat for the slot's duration.
GUEST_DECL(behaviour_splat_hold_step, 800943FC, void(uint32_t slot, float dt));

// behaviour_block: pointer word to the behaviour system's block, 0 while not initialised.
inline constexpr uint32_t kBehaviourBlock = 0x80388D48u;
// `behaviour_block`: 1,440 bytes.
namespace behaviour_block {
inline constexpr uint32_t kSize = 0x5A0;
inline constexpr int32_t kHeapCategory = 1;
inline constexpr uint32_t kSlots = 0x000;  // kSlotCount x behaviour_slot
inline constexpr uint32_t kSlotCount = 16;
inline constexpr uint32_t kMeshes = 0x580;  // kMeshCount x u32 mesh objects (0 = name not found)
inline constexpr uint32_t kMeshCount = 7;
// Mesh templates the session script spawns.
inline constexpr uint32_t kTemplateB = 1408, kTemplateC = 1424, kTemplateA = 1428;  // u32
// u8 hits on the first kind-11 behaviour counted toward the play-mode quota; 255 = done.
// Cleared by behaviour_system_reset.
inline constexpr uint32_t kQuotaHits = 0x59C;
}  // namespace behaviour_block
// `behaviour_slot`: 88 bytes.
namespace behaviour_slot {
inline constexpr uint32_t kSize = 88;
inline constexpr uint32_t kKind = 0;       // u32, 0 = free
inline constexpr uint32_t kNode = 4;       // u32 scene node (made at init, never replaced)
inline constexpr uint32_t kElapsed = 8;    // f32
inline constexpr uint32_t kDuration = 12;  // f32 duration or time scale
inline constexpr uint32_t kStart = 16;     // vec3 start point
inline constexpr uint32_t kGoal = 28;      // vec3 goal point
inline constexpr uint32_t kParamA = 40;    // f32 velocity x, or the rocking phase
inline constexpr uint32_t kParamB = 44;    // f32 velocity y
inline constexpr uint32_t kParamC = 48;    // f32 velocity z, or the rocking sign
// The projectiles' names of the three words: a ballistic flight's velocity (vec3), a homing
// flight's roll base angle, wobble angular speed and roll selector (f32).
inline constexpr uint32_t kVelocity = kParamA;
inline constexpr uint32_t kRollBase = kParamA, kWobbleSpeed = kParamB, kRollSide = kParamC;
inline constexpr uint32_t kKnock = 52;        // vec3 knock vector
inline constexpr uint32_t kSpinRate = 64;     // f32
inline constexpr uint32_t kStep = 68;         // u32 per-frame routine: (slot, f1 dt)
inline constexpr uint32_t kEndRoutine = 72;   // u32 end routine: (point, slot)
inline constexpr uint32_t kHitRoutine = 76;   // u32 routine A: (hit point, slot, player)
inline constexpr uint32_t kSpawnerWord = 80;  // s32, -1 = the slot takes player hits
inline constexpr uint32_t kAimedPlayer = 84;  // s32 the spawner word of a gliding behaviour
inline constexpr uint32_t kNodeIdle = 0x20;   // scene node flag while the slot is idle
}  // namespace behaviour_slot

// pickup_file_set: pointer word to the item file set, whose meshes the behaviours borrow.
inline constexpr uint32_t kPickupFileSet = 0x80388D34u;
}  // namespace pools
