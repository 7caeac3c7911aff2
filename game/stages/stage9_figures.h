// Stage 9: the figures on wheels that roll along the seven rows. Their removal, one frame of
// walking, the contact query, the sprite, and the per-frame state machine.
#pragma once
#include <cstdint>

#include "game/math/camera.h"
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

// stage9_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage9Object = 0x80388CB8u;

namespace stage9_object {
inline constexpr uint32_t kStageTexture = 0x000;  // u32: the texture of every row quad
inline constexpr uint32_t kRows = 0x124;          // 7 stage9_row
}  // namespace stage9_object

namespace stage9_row {
inline constexpr uint32_t kSize = 1252;
inline constexpr uint32_t kCount = 7;
inline constexpr uint32_t kFigures = 0x000;   // 16 stage9_figure
inline constexpr uint32_t kSplashes = 0x2C0;  // 16 stage9_splash
inline constexpr uint32_t kMarks = 0x480;     // 8 shot marks of 12 bytes
inline constexpr uint32_t kParams = 0x4E0;    // u32: the row's stage9_row_params entry
inline constexpr uint32_t kFigureCount = 16, kSplashCount = 16;
}  // namespace stage9_row

// The seven row entries of the game's data (60 bytes each), row i at kStage9RowParams + 60 i.
inline constexpr uint32_t kStage9RowParams = 0x801C38C8u;
namespace stage9_row_params {
inline constexpr uint32_t kSize = 60;
inline constexpr uint32_t kWidth = 0x00;       // f32: the row spans the zero line to this
inline constexpr uint32_t kScale = 0x04;       // f32: screen units per row unit
inline constexpr uint32_t kBandTop = 0x08;     // s32 screen y
inline constexpr uint32_t kGroundY = 0x0C;     // s32 screen y the figures stand on
inline constexpr uint32_t kCoverY = 0x10;      // s32 screen y of the front cover band
inline constexpr uint32_t kBandBottom = 0x14;  // s32 screen y
// The decoration sprite: its cell in the stage texture, the x of its two copies and their y.
inline constexpr uint32_t kDecoU = 0x18, kDecoV = 0x1C, kDecoW = 0x20, kDecoH = 0x24;  // s32
inline constexpr uint32_t kDecoX0 = 0x28, kDecoX1 = 0x2C, kDecoY = 0x30;               // s32
inline constexpr uint32_t kLayer = 0x3A;  // u8: the row's effect-list layer
}  // namespace stage9_row_params

namespace stage9_figure {
inline constexpr uint32_t kSize = 44;
inline constexpr uint32_t kState = 0x00;      // s32: 0 free, 1-8 the states of the step
inline constexpr uint32_t kTimer = 0x04;      // f32: wait left (state 2), rest clock (state 5)
inline constexpr uint32_t kKind = 0x08;       // u8 0-3: the sprite cell
inline constexpr uint32_t kBrake = 0x09;      // u8: non-zero slows the walker to a stop
inline constexpr uint32_t kSplash = 0x0A;     // s8: splash sat in, -1 none
inline constexpr uint32_t kClimbOver = 0x0B;  // s8: figure climbed over, -1 none
inline constexpr uint32_t kDir = 0x0D;        // u8: 0 toward smaller x, else larger (mirrored)
inline constexpr uint32_t kX = 0x10;          // f32 row units
inline constexpr uint32_t kSpeed = 0x14;      // f32 along dir; negative moves against it
inline constexpr uint32_t kHeight = 0x18;     // f32 above the ground line, row units
inline constexpr uint32_t kVSpeed = 0x1C;     // f32, upward
inline constexpr uint32_t kPhase = 0x20;      // f32 wheel phase
inline constexpr uint32_t kSound = 0x24;      // u32 voice mask of the figure's own sound
inline constexpr uint32_t kRestCue = 0x28;    // u8 0-2: the rest's next cue
}  // namespace stage9_figure

namespace stage9_splash {
inline constexpr uint32_t kSize = 28;
inline constexpr uint32_t kLife = 0x00;   // f32: live while above the zero line
inline constexpr uint32_t kLeft = 0x04;   // f32 row units
inline constexpr uint32_t kRight = 0x08;  // f32 row units
inline constexpr uint32_t kTaken = 0x18;  // u8: a figure sits in it
}  // namespace stage9_splash

// The step's nine handler words, entry n for state n.
inline constexpr uint32_t kStage9FigureHandlers = 0x801C3A6Cu;
// The burst direction of a removed figure (three floats).
inline constexpr uint32_t kStage9BurstDirection = math::kImgCameraAimUp;
// Sound bank and the figures' cues.
inline constexpr uint32_t kStage9Bank = 0x801992D8u;
inline constexpr uint32_t kCueStage9Splash = 0x801992F5u;   // falls into a splash
inline constexpr uint32_t kCueStage9Bump = 0x80199301u;     // runs into a figure
inline constexpr uint32_t kCueStage9Wait = 0x8019930Eu;     // some of a waiting figure's draws
inline constexpr uint32_t kCueStage9Rest = 0x80199318u;     // rest phases 1 and 2
inline constexpr uint32_t kCueStage9RestEnd = 0x80199321u;  // rest phase 3

// Image constants (f32 unless noted), by role.
inline constexpr uint32_t kImgS9Zero = 0x8038AFBCu;       // the zero line
inline constexpr uint32_t kImgS9Half = 0x8038AFC0u;       // centring factor, wait and launch scale
inline constexpr uint32_t kImgS9BurstLift = 0x8038AFC8u;  // f64: added to the burst height
inline constexpr uint32_t kImgS9Unit = 0x8038AFD0u;
inline constexpr uint32_t kImgS9BurstDepthSlope = 0x8038AFD4u;
inline constexpr uint32_t kImgS9BodySize = 0x8038AFE0u;
// Contact score start; reversed angle factor; turn-back speed factor; bounce height factor.
inline constexpr uint32_t kImgS9Reverse = 0x8038AFE4u;
inline constexpr uint32_t kImgS9BodyLarge = 0x8038AFE8u;
inline constexpr uint32_t kImgS9BodyA = 0x8038AFECu, kImgS9BodyB = 0x8038AFF0u;
inline constexpr uint32_t kImgS9BodyC = 0x8038AFF4u, kImgS9BodyD = 0x8038AFF8u;
inline constexpr uint32_t kImgS9BodyE = 0x8038AFFCu, kImgS9BodyF = 0x8038B000u;
inline constexpr uint32_t kImgS9WheelA = 0x8038B004u, kImgS9WheelSize = 0x8038B008u;
inline constexpr uint32_t kImgS9WheelB = 0x8038B00Cu;
inline constexpr uint32_t kImgS9Ground = 0x8038B010u;     // height tolerance on the ground
inline constexpr uint32_t kImgS9LandSpeed = 0x8038B014u;  // slowest landing vspeed
inline constexpr uint32_t kImgS9HalfWidth = 0x8038B018u;
inline constexpr uint32_t kImgS9TouchHeight = 0x8038B01Cu;
inline constexpr uint32_t kImgS9SplashLive = 0x8038B020u;  // also the climb-over ramp offset
inline constexpr uint32_t kImgS9SplashCentre = 0x8038B024u;
inline constexpr uint32_t kImgS9TopSpeed = 0x8038B028u, kImgS9Accel = 0x8038B02Cu;
inline constexpr uint32_t kImgS9WalkPhase = 0x8038B030u;  // also the rest's phase step
inline constexpr uint32_t kImgS9PhasePeriod = 0x8038B034u;
inline constexpr uint32_t kImgS9PhasePerSpeed = 0x8038B038u;
// Wait time: offset, range, random scale; the first and last also rest phase lengths.
inline constexpr uint32_t kImgS9WaitBase = 0x8038B03Cu, kImgS9WaitRange = 0x8038B040u;
inline constexpr uint32_t kImgS9WaitRandom = 0x8038B044u;
inline constexpr uint32_t kImgS9SplashGap = 0x8038B048u;
inline constexpr uint32_t kImgS9FigureGap = 0x8038B04Cu;  // also the climb-over height
inline constexpr uint32_t kImgS9Brake = 0x8038B050u;
inline constexpr uint32_t kImgS9Sink = 0x8038B054u, kImgS9SinkTilt = 0x8038B058u;
inline constexpr uint32_t kImgS9Rest1A = 0x8038B05Cu, kImgS9Rest1B = 0x8038B060u;
inline constexpr uint32_t kImgS9Rest2A = 0x8038B064u, kImgS9Rest2B = 0x8038B068u;
inline constexpr uint32_t kImgS9RestEnd = 0x8038B06Cu;
inline constexpr uint32_t kImgS9Rest3A = 0x8038B070u, kImgS9Rest3B = 0x8038B074u;
inline constexpr uint32_t kImgS9HopAngle = 0x8038B078u, kImgS9Gravity = 0x8038B07Cu;
inline constexpr uint32_t kImgS9Bounce = 0x8038B080u;  // also a climb-over ramp start
inline constexpr uint32_t kImgS9ClimbOut = 0x8038B084u, kImgS9ClimbOutSpeed = 0x8038B088u;
inline constexpr uint32_t kImgS9HopStart = 0x8038B08Cu, kImgS9HopLength = 0x8038B090u;
inline constexpr uint32_t kImgS9HopHeight = 0x8038B094u;
inline constexpr uint32_t kImgS9ClimbFall = 0x8038B098u, kImgS9ClimbRate = 0x8038B09Cu;
inline constexpr uint32_t kImgS9ClimbRamp = 0x8038B0A0u, kImgS9ClimbDivisor = 0x8038B0A4u;
}  // namespace stages
