// Behaviour slots: the sixteen short-lived moving objects, their block, the spawn that starts
// one, the per-frame flight routines that move them and the end and hit routines that spawners
// hand to them.
#pragma once
#include <cstdint>

#include "game/definitions/subdefs.h"
#include "game/flow/scene_table.h"
#include "game/math/camera.h"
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
namespace behaviour_block {
inline constexpr uint32_t kSize = 0x5A0;
inline constexpr int32_t kHeapCategory = 1;
inline constexpr uint32_t kSlots = 0x000;  // kSlotCount behaviour_slot records
inline constexpr uint32_t kSlotCount = 16;
inline constexpr uint32_t kMeshes = 0x580;  // kMeshCount u32 mesh objects (0 = name not found)
inline constexpr uint32_t kMeshCount = 7;
// Mesh templates the session script spawns.
inline constexpr uint32_t kTemplateB = 1408, kTemplateC = 1424, kTemplateA = 1428;  // u32
// u8 hits on the first kind-11 behaviour counted toward the play-mode quota; 255 = done.
// Cleared by behaviour_system_reset.
inline constexpr uint32_t kQuotaHits = 0x59C;
}  // namespace behaviour_block
namespace behaviour_slot {
inline constexpr uint32_t kSize = 88;
inline constexpr uint32_t kKind = 0;          // u32, 0 = free
inline constexpr uint32_t kNode = 4;          // u32 scene node (made at init, never replaced)
inline constexpr uint32_t kElapsed = 8;       // f32
inline constexpr uint32_t kDuration = 12;     // f32 duration or time scale
inline constexpr uint32_t kStart = 16;        // vec3 start point
inline constexpr uint32_t kGoal = 28;         // vec3 goal point
inline constexpr uint32_t kParamA = 40;       // f32 velocity x, or the rocking phase
inline constexpr uint32_t kParamB = 44;       // f32 velocity y
inline constexpr uint32_t kParamC = 48;       // f32 velocity z, or the rocking sign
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
// behaviour_mesh_names: kMeshCount records of 32 bytes, each beginning with a mesh name.
inline constexpr uint32_t kBehaviourMeshNames = 0x801C4718u;
inline constexpr uint32_t kBehaviourMeshNameSize = 32;
// behaviour_kind_table: the set-up branch of behaviour_spawn for kinds 0 .. kBehaviourKindMax.
inline constexpr uint32_t kBehaviourKindTable = 0x801C47F8u;
inline constexpr uint32_t kBehaviourKindMax = 12;
// The rotation angles every spawned node starts with (the range values a timeline sets).
inline constexpr uint32_t kBehaviourStartAngles = defs::kSubdefRangeValues;
// The instance table the slots' nodes are attached to.
inline constexpr uint32_t kBehaviourInstanceTable = flow::kInstanceTables + 4;
// Camera vectors: the emitters' axis and the strike vector, and the up vector of the glide.
inline constexpr uint32_t kBehaviourViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
inline constexpr uint32_t kBehaviourViewUp = math::kMainCamera + math::camera_record::kAxisUp;

// Strings: report formats, the sound bank and cues, and the mesh name the flights strike.
inline constexpr uint32_t kFmtBehaviourNoMeshSet = 0x8019A120u;
inline constexpr uint32_t kFmtBehaviourNoBlock = 0x8019A154u;
inline constexpr uint32_t kFmtBehaviourNoMesh = 0x8019A17Du;  // the mesh name
inline constexpr uint32_t kBehaviourSoundBank = 0x8019A1ABu;
inline constexpr uint32_t kBehaviourCueGlide = 0x8019A1BEu;
inline constexpr uint32_t kBehaviourCueBlastFlight = 0x8019A1CAu;
inline constexpr uint32_t kBehaviourStrikeName = 0x8019A1DBu;
inline constexpr uint32_t kBehaviourCueImpact = 0x8019A203u;
inline constexpr uint32_t kBehaviourSpawnName = 0x8019A1F0u;  // the spawner definition left behind
inline constexpr uint32_t kBehaviourCueBlast = 0x8019A212u;
inline constexpr uint32_t kBehaviourCueBounce = 0x8019A1E1u;
inline constexpr uint32_t kBehaviourCueKnockA = 0x8019A223u;
inline constexpr uint32_t kBehaviourCueKnockB = 0x8019A232u;
inline constexpr uint32_t kBehaviourCueSplat = 0x8019A23Bu;  // also the third knock cue

// Image constants of the behaviour module (single floats), by their pool address.
inline constexpr uint32_t kImgC520 = 0x8038B520u;  // zero: reset elapsed time, no delay
inline constexpr uint32_t kImgC524 = 0x8038B524u;  // glide spin rate
inline constexpr uint32_t kImgC528 = 0x8038B528u;
inline constexpr uint32_t kImgC52C = 0x8038B52Cu;
inline constexpr uint32_t kImgC530 = 0x8038B530u;
inline constexpr uint32_t kImgC534 = 0x8038B534u;
inline constexpr uint32_t kImgC538 = 0x8038B538u;
inline constexpr uint32_t kImgC53C = 0x8038B53Cu;
inline constexpr uint32_t kImgC540 = 0x8038B540u;
inline constexpr uint32_t kImgC544 = 0x8038B544u;  // the end of progress
inline constexpr uint32_t kImgC548 = 0x8038B548u;
inline constexpr uint32_t kImgC54C = 0x8038B54Cu;
inline constexpr uint32_t kImgC550 = 0x8038B550u;
inline constexpr uint32_t kImgC554 = 0x8038B554u;
inline constexpr uint32_t kImgC558 = 0x8038B558u;
inline constexpr uint32_t kImgC55C = 0x8038B55Cu;
inline constexpr uint32_t kImgC560 = 0x8038B560u;
inline constexpr uint32_t kImgC564 = 0x8038B564u;
inline constexpr uint32_t kImgC568 = 0x8038B568u;
inline constexpr uint32_t kImgC56C = 0x8038B56Cu;
inline constexpr uint32_t kImgC570 = 0x8038B570u;
inline constexpr uint32_t kImgC574 = 0x8038B574u;  // arc spin step per frame
inline constexpr uint32_t kImgC578 = 0x8038B578u;
inline constexpr uint32_t kImgC57C = 0x8038B57Cu;
inline constexpr uint32_t kImgC588 = 0x8038B588u;
inline constexpr uint32_t kImgC58C = 0x8038B58Cu;  // the heading wrap (a full turn)
inline constexpr uint32_t kImgC590 = 0x8038B590u;  // linear roll step per frame
inline constexpr uint32_t kImgC594 = 0x8038B594u;
inline constexpr uint32_t kImgC598 = 0x8038B598u;
inline constexpr uint32_t kImgC59C = 0x8038B59Cu;
inline constexpr uint32_t kImgC5A0 = 0x8038B5A0u;  // squared reach of an impact on the players
inline constexpr uint32_t kImgC5C8 = 0x8038B5C8u;
inline constexpr uint32_t kImgC5CC = 0x8038B5CCu;
inline constexpr uint32_t kImgC5D0 = 0x8038B5D0u;  // impact burst speed
inline constexpr uint32_t kImgC5D4 = 0x8038B5D4u;  // nearest depth that hurts the players
inline constexpr uint32_t kImgC5D8 = 0x8038B5D8u;
inline constexpr uint32_t kImgC5A4 = 0x8038B5A4u;  // the near edge of the lob's arrival area
inline constexpr uint32_t kImgC5A8 = 0x8038B5A8u;  // the far edge of the lob's arrival area
inline constexpr uint32_t kImgC5AC = 0x8038B5ACu;  // gravity of the thrown flights
inline constexpr uint32_t kImgC5B0 = 0x8038B5B0u;  // lob bounce: vertical factor
inline constexpr uint32_t kImgC5B4 = 0x8038B5B4u;  // lob bounce: horizontal factor
inline constexpr uint32_t kImgC5B8 = 0x8038B5B8u;  // double: the bounce's resting speed
inline constexpr uint32_t kImgC5C0 = 0x8038B5C0u;  // bounce: vertical factor
inline constexpr uint32_t kImgC5C4 = 0x8038B5C4u;  // bounce: horizontal factor
inline constexpr uint32_t kImgC5DC = 0x8038B5DCu;  // approach: distance curve
inline constexpr uint32_t kImgC5E0 = 0x8038B5E0u;  // approach: sway growth
inline constexpr uint32_t kImgC5E4 = 0x8038B5E4u;  // wobble drift, strike reach, screen half
inline constexpr uint32_t kImgC5E8 = 0x8038B5E8u;  // approach: lowest wobble rate
inline constexpr uint32_t kImgC5EC = 0x8038B5ECu;
inline constexpr uint32_t kImgC5F0 = 0x8038B5F0u;
inline constexpr uint32_t kImgC5F4 = 0x8038B5F4u;  // knock-away speed
inline constexpr uint32_t kImgC5F8 = 0x8038B5F8u;  // knock-away gravity
inline constexpr uint32_t kImgC5FC = 0x8038B5FCu;  // squared reach of a splat on the players
inline constexpr uint32_t kImgC600 = 0x8038B600u;  // splash tilt
inline constexpr uint32_t kImgC604 = 0x8038B604u;  // splash cone
}  // namespace pools
