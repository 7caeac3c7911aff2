// The enemy shots' frame step: steps the twenty pooled objects of the session, records their
// events, services group objects that bursts reach and runs the follow-up of each shot that
// arrives (flying behaviours, emitters, spawns) with the hits on the players.
#pragma once
#include <cstdint>

#include "game/math/camera.h"
#include "runtime/decl.h"

namespace play {
// r3 address of the counter of active shots in state 3, r4 address of the counter of the other
// active shots, f1 frame step, f2 (unused): one frame of the enemy shots.
GUEST_DECL(session_shots_update, 800AC258,
           void(uint32_t count_state3, uint32_t count_other, float step, float step2));

// Arrival handler table of the game image: one code word per pooled object kind 0..12.
inline constexpr uint32_t kShotArrivalHandlers = 0x801C50C8u;
inline constexpr uint32_t kShotArrivalCount = 13;

// The view the handlers aim with (fields of math::kMainCamera).
inline constexpr uint32_t kShotCameraPosition = math::kMainCamera + math::camera_record::kPosition;
inline constexpr uint32_t kShotUp = math::kMainCamera + math::camera_record::kAxisZ;
inline constexpr uint32_t kShotForward = math::kMainCamera + math::camera_record::kAxisUp;
inline constexpr uint32_t kShotDirection = math::kMainCamera + math::camera_record::kAxisSide;
inline constexpr uint32_t kShotWorldToScreen =
    math::kMainCamera + math::camera_record::kWorldToScreen;
inline constexpr uint32_t kShotScreenToWorld =
    math::kMainCamera + math::camera_record::kScreenToWorld;

// Strings of the game image.
inline constexpr uint32_t kMsgShotEventsFull = 0x8019B2CBu;   // the event list has no free slot
inline constexpr uint32_t kShotBurstGroupName = 0x8019B304u;  // group entries bursts act on
inline constexpr uint32_t kCueTwinLaunch = 0x8019B31Du;
inline constexpr uint32_t kShotSpawnName = 0x8019B329u;  // definition spawned on an impact
inline constexpr uint32_t kCueKind12A = 0x8019B33Cu, kCueKind12B = 0x8019B349u;  // sub-kind 0
inline constexpr uint32_t kCueKind12C = 0x8019B357u, kCueKind12D = 0x8019B364u;  // sub-kind 1

// Cue sets that a kind-12 shot remembers in pooled_object kCue.
inline constexpr int32_t kCueSetKind12A = 119, kCueSetKind12B = 120;

// Image constants (f32) of the step, by role.
inline constexpr uint32_t kImgShotAngleScale = 0x8038BAB8u;   // random aim: outer factor
inline constexpr uint32_t kImgShotRandScale = 0x8038BABCu;    // random aim: 1 / rand range
inline constexpr uint32_t kImgShotBurstRaise = 0x8038BAC0u;   // burst offset, random aim bias
inline constexpr uint32_t kImgShotAngleFactor = 0x8038BAC4u;  // random aim: angle factor
inline constexpr uint32_t kImgShotRaiseA = 0x8038BAC8u;       // launch height (kinds 5, 4, 1)
inline constexpr uint32_t kImgShotAimReach = 0x8038BACCu;     // random aim: reach
inline constexpr uint32_t kImgShotAimUp = 0x8038BAD0u;        // raised camera aim
inline constexpr uint32_t kImgShotRaiseB = 0x8038BAD4u;       // launch height (kinds 2, 6, 3)
inline constexpr uint32_t kImgShotSide0 = 0x8038BAD8u;        // side aim of player 0
inline constexpr uint32_t kImgShotSide1 = 0x8038BADCu;        // side aim of player 1
inline constexpr uint32_t kImgShotSideUp = 0x8038BAE0u;
inline constexpr uint32_t kImgShotSideForward = 0x8038BAE4u;
inline constexpr uint32_t kImgShotTwinSpread = 0x8038BAE8u;  // second side aim of a twin launch
// Emitter vectors A (x, z; y is kImgShotRaiseB) and B, and the emitters' floats.
inline constexpr uint32_t kImgEmitterAX = 0x8038BAECu, kImgEmitterAZ = 0x8038BAF0u;
inline constexpr uint32_t kImgEmitterB = 0x8038BAF4u;  // 3 consecutive floats
inline constexpr uint32_t kImgEmitterSpeed = 0x8038BB00u;
inline constexpr uint32_t kImgEmitterAngleMax = 0x8038BB04u;
inline constexpr uint32_t kImgEmitterRate4 = 0x8038BB08u;  // also the impact spawn's size factor
inline constexpr uint32_t kImgEmitterLife = 0x8038BB0Cu;
inline constexpr uint32_t kImgEmitterRate3 = 0x8038BB10u;
// Hit test: fractions of the screen width left of which player 0, right of which player 1 is hit.
inline constexpr uint32_t kImgShotLeftBound = 0x8038BB14u;
inline constexpr uint32_t kImgShotRightBound = 0x8038BB18u;
inline constexpr uint32_t kImgShotSpawnScale = 0x8038BB1Cu;
inline constexpr uint32_t kImgShotRumbleAmplitude = 0x8038BB20u;
inline constexpr uint32_t kImgShotRumbleDuration = 0x8038BB24u;
inline constexpr uint32_t kImgSparkAngle = 0x8038BB28u;
inline constexpr uint32_t kImgSparkSpeed = 0x8038BB2Cu;  // also the special beam's sideways step
inline constexpr uint32_t kImgSparkSpread = 0x8038BB30u;
}  // namespace play
