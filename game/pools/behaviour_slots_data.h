// Game data of the behaviour slots' routines: the mesh names and the kind table of the image, the
// globals of other modules they read under their own names, their report formats and sound cues,
// and their float constants.
#pragma once
#include <cstdint>

#include "game/definitions/subdefs.h"
#include "game/flow/scene_table.h"
#include "game/math/camera.h"

namespace pools {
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
