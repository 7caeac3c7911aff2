// Stage 9: the figures on wheels that roll along the seven rows. Their removal, one frame of
// walking, the contact query, the sprite, and the per-frame state machine.
#pragma once
#include <cstdint>

#include "game/stages/stage9.h"
#include "runtime/decl.h"

namespace stages {
// r3 figure, r4 its row, r5 burst flag (low byte): frees the figure's splash, bursts particles
// at its screen point when the flag is set, stops its sound and frees the slot. Nothing for a
// null figure or row or a free slot.
GUEST_DECL(stage9_figure_hit, 80078CE8, void(uint32_t figure, uint32_t row, uint8_t burst));
// r3 kind, r4 screen y of the foot, r5 dir, r6 reversed, r7 shake (bytes), f1 screen x, f2 row
// scale, f3 walking phase, f4 tilt angle: queues the body and the two wheels as 2D quads.
GUEST_DECL(stage9_figure_draw, 80078E70,
           void(uint8_t kind, int32_t foot_y, uint8_t dir, uint8_t reversed, uint8_t shake, float x,
                float scale, float phase, float angle));
// r3 figure, r4 its row, r5 result byte or 0: 2 when another figure is in the way, 1 when a
// live splash lies under it, 0 when nothing is; the index found goes to the result byte.
GUEST_DECL(stage9_figure_contact, 800794D8,
           uint32_t(uint32_t figure, uint32_t row, uint32_t result));
// r3 figure, r4 its row, r5 the row's parameters (their first float is the row's right end), f1
// frame step: one frame of plain walking; 1 when the figure left the row and was removed, 0
// otherwise, -1 for a null argument.
GUEST_DECL(stage9_figure_walk, 8007970C,
           int32_t(uint32_t figure, uint32_t row, uint32_t params, float dt));
// r3 figure, r4 its row, f1 frame step: runs the figure's state handler and draws it.
GUEST_DECL(stage9_figure_step, 80079854, void(uint32_t figure, uint32_t row, float dt));

// The step's nine handler words, entry n for state n.
inline constexpr uint32_t kStage9FigureHandlers = 0x801C3A6Cu;
// The figures' cues (of kStage9Bank).
inline constexpr uint32_t kCueStage9Splash = 0x801992F5u;   // falls into a splash
inline constexpr uint32_t kCueStage9Bump = 0x80199301u;     // runs into a figure
inline constexpr uint32_t kCueStage9Wait = 0x8019930Eu;     // some of a waiting figure's draws
inline constexpr uint32_t kCueStage9Rest = 0x80199318u;     // rest phases 1 and 2
inline constexpr uint32_t kCueStage9RestEnd = 0x80199321u;  // rest phase 3

// Image constants (f32 unless noted), by role.
inline constexpr uint32_t kImgS9Half = kImgS9Centre;      // centring factor, wait and launch scale
inline constexpr uint32_t kImgS9BurstLift = 0x8038AFC8u;  // f64: added to the burst height
inline constexpr uint32_t kImgS9Unit = kImgS9One;
inline constexpr uint32_t kImgS9BurstDepthSlope = kImgS9FlightRate;
inline constexpr uint32_t kImgS9BodySize = 0x8038AFE0u;
// Contact score start; reversed angle factor; turn-back speed factor; bounce height factor.
inline constexpr uint32_t kImgS9Reverse = 0x8038AFE4u;
inline constexpr uint32_t kImgS9BodyLarge = 0x8038AFE8u;
inline constexpr uint32_t kImgS9BodyA = 0x8038AFECu, kImgS9BodyB = 0x8038AFF0u;
inline constexpr uint32_t kImgS9BodyC = 0x8038AFF4u, kImgS9BodyD = 0x8038AFF8u;
inline constexpr uint32_t kImgS9BodyE = 0x8038AFFCu, kImgS9BodyF = 0x8038B000u;
inline constexpr uint32_t kImgS9WheelA = 0x8038B004u, kImgS9WheelSize = 0x8038B008u;
inline constexpr uint32_t kImgS9WheelB = 0x8038B00Cu;
inline constexpr uint32_t kImgS9Ground = kImgS9BonusTop;        // height tolerance on the ground
inline constexpr uint32_t kImgS9LandSpeed = kImgS9BonusBottom;  // slowest landing vspeed
inline constexpr uint32_t kImgS9HalfWidth = 0x8038B018u;
inline constexpr uint32_t kImgS9TouchHeight = 0x8038B01Cu;
inline constexpr uint32_t kImgS9SplashLive = kImgS9SplashFade;  // also the climb-over ramp offset
inline constexpr uint32_t kImgS9SplashCentre = kImgS9SplashHalf;
inline constexpr uint32_t kImgS9TopSpeed = 0x8038B028u, kImgS9Accel = 0x8038B02Cu;
inline constexpr uint32_t kImgS9WalkPhase = 0x8038B030u;  // also the rest's phase step
inline constexpr uint32_t kImgS9PhasePeriod = 0x8038B034u;
inline constexpr uint32_t kImgS9PhasePerSpeed = 0x8038B038u;
// Wait time: offset, range, random scale; the first and last also rest phase lengths.
inline constexpr uint32_t kImgS9WaitBase = kImgS9MarkLife, kImgS9WaitRange = 0x8038B040u;
inline constexpr uint32_t kImgS9WaitRandom = kImgS9DepthFarZ;
inline constexpr uint32_t kImgS9SplashGap = kImgS9HitReach;
inline constexpr uint32_t kImgS9FigureGap = kImgS9HitTop;  // also the climb-over height
inline constexpr uint32_t kImgS9Brake = 0x8038B050u;
inline constexpr uint32_t kImgS9Sink = 0x8038B054u, kImgS9SinkTilt = 0x8038B058u;
inline constexpr uint32_t kImgS9Rest1A = 0x8038B05Cu, kImgS9Rest1B = 0x8038B060u;
inline constexpr uint32_t kImgS9Rest2A = 0x8038B064u, kImgS9Rest2B = 0x8038B068u;
inline constexpr uint32_t kImgS9RestEnd = 0x8038B06Cu;
inline constexpr uint32_t kImgS9Rest3A = 0x8038B070u, kImgS9Rest3B = 0x8038B074u;
inline constexpr uint32_t kImgS9HopAngle = 0x8038B078u, kImgS9Gravity = 0x8038B07Cu;
inline constexpr uint32_t kImgS9Bounce = 0x8038B080u;  // also a climb-over ramp start
inline constexpr uint32_t kImgS9ClimbOut = kImgS9SplashMargin, kImgS9ClimbOutSpeed = 0x8038B088u;
inline constexpr uint32_t kImgS9HopStart = 0x8038B08Cu, kImgS9HopLength = 0x8038B090u;
inline constexpr uint32_t kImgS9HopHeight = 0x8038B094u;
inline constexpr uint32_t kImgS9ClimbFall = 0x8038B098u, kImgS9ClimbRate = 0x8038B09Cu;
inline constexpr uint32_t kImgS9ClimbRamp = 0x8038B0A0u, kImgS9ClimbDivisor = kImgS9BurstZ;
}  // namespace stages
