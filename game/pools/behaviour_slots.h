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

// Image constants of the behaviour module (single floats unless marked). One pool serves every
// kind: a constant is named by its value where the code shows it, else by its first role.
// Zero: reset elapsed time, no delay, the sign and depth tests.
inline constexpr uint32_t kImgBehaviourZero = 0x8038B520u;
inline constexpr uint32_t kImgGlideSpinRate = 0x8038B524u;  // the glide's spin rate
// The glide's duration; also the speed of the second trail and the end spawn's size.
inline constexpr uint32_t kImgGlideDuration = 0x8038B528u;
// The range of a random heading; also the trails' smallest angle, the wobble's highest rate, a cone
// angle.
inline constexpr uint32_t kImgHeadingRange = 0x8038B52Cu;
// The scale of a 15-bit random number to [0, 1).
inline constexpr uint32_t kImgBehaviourRandomScale = 0x8038B530u;
// Minus one: the emitters' axis behind the view, a rocking sign.
inline constexpr uint32_t kImgBehaviourMinusOne = 0x8038B534u;
// The emitters' and the eased flight's end point depth in front of the node.
inline constexpr uint32_t kImgEmitterDepth = 0x8038B538u;
inline constexpr uint32_t kImgFirstTrailSpeed = 0x8038B53Cu;  // the speed of the first trail
// The trails' greatest angle; also the scale of the rocking phase.
inline constexpr uint32_t kImgTrailAngle = 0x8038B540u;
// One: the end of progress, a rocking sign, the trails' rate, the farthest depth.
inline constexpr uint32_t kImgBehaviourOne = 0x8038B544u;
// The straight, eased and arc flights' duration and trail lifetime; also the arc's lift and the
// strike reach.
inline constexpr uint32_t kImgFlightDuration = 0x8038B548u;
// The lob's and the approach's duration; also the eased lift's curve and the sway's rate.
inline constexpr uint32_t kImgLobDuration = 0x8038B54Cu;
// The lob's rising speed; also a trail speed and the blast radius factor.
inline constexpr uint32_t kImgLobRise = 0x8038B550u;
// The greatest angle of the kind-7 approach's trails.
inline constexpr uint32_t kImgApproachTrailAngle = 0x8038B554u;
// The speed of the kind-7 approach's second trail.
inline constexpr uint32_t kImgApproachTrailSpeed = 0x8038B558u;
inline constexpr uint32_t kImgBounceRise = 0x8038B55Cu;  // the bounce's rising speed
// The time over which the bounce covers its way.
inline constexpr uint32_t kImgBounceSpan = 0x8038B560u;
// The projectiles' duration per unit of distance.
inline constexpr uint32_t kImgProjectileTimeScale = 0x8038B564u;
// The speed of the homing projectile's trail.
inline constexpr uint32_t kImgHomingTrailSpeed = 0x8038B568u;
// The homing trail's greatest angle; also the base of its rise and a burst angle.
inline constexpr uint32_t kImgHomingTrailAngle = 0x8038B56Cu;
// The homing emitters' rate; also the lob's arrival progress and the rumble's length.
inline constexpr uint32_t kImgHomingTrailRate = 0x8038B570u;
// The arc's spin step per frame; also the homing emitter's delay.
inline constexpr uint32_t kImgArcSpinStep = 0x8038B574u;
// The ballistic flight's rise per unit of height.
inline constexpr uint32_t kImgBallisticRise = 0x8038B578u;
// The ballistic flight's speed per unit of way; also the eased flight's linear term.
inline constexpr uint32_t kImgBallisticReach = 0x8038B57Cu;
// The arc's and the eased flight's lift curve.
inline constexpr uint32_t kImgArcLiftCurve = 0x8038B588u;
inline constexpr uint32_t kImgBehaviourFullTurn = 0x8038B58Cu;  // a full turn: the heading wrap
// The linear flight's roll step per frame; also the end spawn's scale.
inline constexpr uint32_t kImgRollStep = 0x8038B590u;
// The eased flight's quadratic distance term.
inline constexpr uint32_t kImgEaseCurve = 0x8038B594u;
inline constexpr uint32_t kImgEaseRockRate = 0x8038B598u;   // the eased flight's rocking rate
inline constexpr uint32_t kImgEaseLiftScale = 0x8038B59Cu;  // the eased flight's lift scale
// The squared reach of an impact on the players.
inline constexpr uint32_t kImgImpactReachSq = 0x8038B5A0u;
inline constexpr uint32_t kImgEndSpawnSpeed = 0x8038B5C8u;  // the end spawn's burst speed
// The impact's step toward the viewer along the view axis.
inline constexpr uint32_t kImgImpactPullBack = 0x8038B5CCu;
inline constexpr uint32_t kImgImpactBurstSpeed = 0x8038B5D0u;  // the impact burst's speed
// The nearest depth that hurts the players.
inline constexpr uint32_t kImgHurtNearDepth = 0x8038B5D4u;
inline constexpr uint32_t kImgImpactRumble = 0x8038B5D8u;  // the impact's rumble amplitude
// The near edge of the lob's arrival area (a fraction of the view).
inline constexpr uint32_t kImgArrivalNear = 0x8038B5A4u;
// The far edge of the lob's arrival area (a fraction of the view).
inline constexpr uint32_t kImgArrivalFar = 0x8038B5A8u;
inline constexpr uint32_t kImgThrowGravity = 0x8038B5ACu;   // the gravity of the thrown flights
inline constexpr uint32_t kImgLobBounceUp = 0x8038B5B0u;    // the lob's bounce: vertical factor
inline constexpr uint32_t kImgLobBounceSide = 0x8038B5B4u;  // the lob's bounce: horizontal factor
inline constexpr uint32_t kImgRestSpeed = 0x8038B5B8u;      // double: the bounce's resting speed
inline constexpr uint32_t kImgBounceUp = 0x8038B5C0u;       // the bounce: vertical factor
inline constexpr uint32_t kImgBounceSide = 0x8038B5C4u;     // the bounce: horizontal factor
inline constexpr uint32_t kImgApproachCurve = 0x8038B5DCu;  // the approach's distance curve
inline constexpr uint32_t kImgSwayGrowth = 0x8038B5E0u;     // the approach's sway growth
// One half: the wobble's drift, the strike reach, the screen's half.
inline constexpr uint32_t kImgBehaviourHalf = 0x8038B5E4u;
inline constexpr uint32_t kImgWobbleRateMin = 0x8038B5E8u;  // the approach's lowest wobble rate
// The approach's turn while its angle is positive; also the splash's speed.
inline constexpr uint32_t kImgTurnPositive = 0x8038B5ECu;
inline constexpr uint32_t kImgTurnNegative = 0x8038B5F0u;  // the approach's turn otherwise
inline constexpr uint32_t kImgKnockSpeed = 0x8038B5F4u;    // the knock-away speed
inline constexpr uint32_t kImgKnockGravity = 0x8038B5F8u;  // the knock-away gravity
// The squared reach of a splat on the players.
inline constexpr uint32_t kImgSplatReachSq = 0x8038B5FCu;
inline constexpr uint32_t kImgSplashTilt = 0x8038B600u;  // the splash's tilt
inline constexpr uint32_t kImgSplashCone = 0x8038B604u;  // the splash's cone
}  // namespace pools
