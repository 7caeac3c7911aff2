// Stage 9: seven rows of figures on wheels roll along the screen; a shot starts the player's
// throw animation, and the thrown object scores on the figures it meets and leaves a splash
// where it comes down. This header holds the stage object and its records, the lifecycle and
// the thrown objects.
#pragma once
#include <cstdint>

#include "game/math/camera.h"
#include "runtime/decl.h"

namespace stages {
// r3 player (signed byte; negative does nothing), r4 launch x, r5 launch ground y, r6 landing x,
// r7 landing ground y, f1 flight time, r9 the stage object (set by the caller; 0 does nothing):
// fills the first free thrown object; dropped when all 32 fly.
GUEST_DECL(stage9_item_add, 8007AFFC,
           void(int32_t owner, int32_t x, int32_t y, int32_t land_x, int32_t land_y,
                float duration));
// r3 thrown object, r4 row: scores and removes every figure of the row the object meets; 1 when
// it met one, else 0 (also for a zero argument or no stage object).
GUEST_DECL(stage9_throw_hit_test, 8007B0FC, uint32_t(uint32_t thrown, uint32_t row));
// f1 frame step: flies, tests, lands and frees the thrown objects; 1 when any was in flight at
// the start of the call.
GUEST_DECL(stage9_throws_update, 8007B43C, uint32_t(float dt));
// r3 first ground y of the band (inclusive), r4 its end (exclusive), r5 particle layer: the
// sprite particles of the thrown objects in that band of screen depth.
GUEST_DECL(stage9_throws_draw_band, 8007B838, void(int32_t from, int32_t to, uint8_t layer));
// f1 frame step: the players' throw movies; a thrown object leaves at frame 16.
GUEST_DECL(stage9_throw_anims_update, 8007B9DC, void(float dt));
// Fills the results table (the landing bonus is added to the stage scores too) and loads the
// results display: its answer.
GUEST_DECL(stage9_fill_results, 8007BC0C, int32_t());
// The stage's create job: the object, the throw movies and the stage texture.
GUEST_DECL(stage9_create, 8007BD80, void());
// f1 frame step: the stage's frame; 1 when it is over (or when there is no object).
GUEST_DECL(stage9_update, 8007C100, uint32_t(float dt));
// The stage's destroy job: releases what the object holds, credits the scores, frees it.
GUEST_DECL(stage9_destroy, 8007C680, void());

// stage9_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage9Object = 0x80388CB8u;
inline constexpr int32_t kStage9Category = 5;
inline constexpr uint32_t kStage9Rows = 7, kStage9Throws = 32;

// `stage9_object`: 10,768 bytes.
namespace stage9_object {
inline constexpr uint32_t kSize = 0x2A10;
inline constexpr uint32_t kTexture = 0x000;         // u32 stage sprite texture
inline constexpr uint32_t kMovie = 0x004;           // 2 x 132-byte media records, player 0 first
inline constexpr uint32_t kTimeLeft = 0x10C;        // f32 countdown
inline constexpr uint32_t kScore = 0x110;           // s32[2]
inline constexpr uint32_t kHitCount = 0x118;        // u16[2]
inline constexpr uint32_t kLandedCount = 0x11C;     // u16[2]
inline constexpr uint32_t kPlayerFlags = 0x120;     // u8: bit p player p plays, 4 shared score
inline constexpr uint32_t kRows = 0x124;            // 7 x stage9_row
inline constexpr uint32_t kThrows = 0x2360;         // 32 x stage9_throw: the thrown objects
inline constexpr uint32_t kMovieTexture = 0x29E0;   // u32[2], 0 = no throw movie
inline constexpr uint32_t kThrowFrame = 0x29E8;     // s32[2]: 0 idle, 1 shot, then movie frame
inline constexpr uint32_t kAnimTime = 0x29F0;       // f32[2]
inline constexpr uint32_t kAimX = 0x29F8;           // s32[2]
inline constexpr uint32_t kAimY = 0x2A00;           // s32[2]: ground y of the aimed row
inline constexpr uint32_t kThrowDuration = 0x2A08;  // f32[2]
}  // namespace stage9_object

// `stage9_row`: 1,252 bytes.
namespace stage9_row {
inline constexpr uint32_t kSize = 1252;
inline constexpr uint32_t kFigures = 0x000;   // kFigureCount x stage9_figure
inline constexpr uint32_t kSplashes = 0x2C0;  // kSplashCount x stage9_splash
inline constexpr uint32_t kMarks = 0x480;     // kMarkCount x stage9_mark
inline constexpr uint32_t kParams = 0x4E0;    // u32 guest address of the row's parameters
inline constexpr uint32_t kFigureCount = 16, kSplashCount = 16, kMarkCount = 8;
}  // namespace stage9_row

namespace stage9_figure {
inline constexpr uint32_t kSize = 44;
inline constexpr uint32_t kState = 0x00;      // s32: 0 free, 1-8 states
inline constexpr uint32_t kTimer = 0x04;      // f32: wait left (state 2), rest clock (state 5)
inline constexpr uint32_t kKind = 0x08;       // u8 sprite 0-3
inline constexpr uint32_t kBrake = 0x09;      // u8: the figure slows to a stop
inline constexpr uint32_t kSplash = 0x0A;     // s8 splash it sits in, -1 none
inline constexpr uint32_t kClimbOver = 0x0B;  // s8 figure it climbs over, -1 none
inline constexpr uint32_t kRowIndex = 0x0C;   // u8
inline constexpr uint32_t kDir = 0x0D;        // u8: 0 toward smaller x, else larger x
inline constexpr uint32_t kX = 0x10;          // f32 row units
inline constexpr uint32_t kSpeed = 0x14;      // f32
inline constexpr uint32_t kHeight = 0x18;     // f32 above the ground line, row units
inline constexpr uint32_t kVSpeed = 0x1C;     // f32
inline constexpr uint32_t kPhase = 0x20;      // f32 wheel phase
inline constexpr uint32_t kSound = 0x24;      // u32 voice mask of its rolling sound
inline constexpr uint32_t kRestCue = 0x28;    // u8 0-2: the rest's next cue
}  // namespace stage9_figure

namespace stage9_splash {
inline constexpr uint32_t kSize = 28;
inline constexpr uint32_t kLife = 0x00;   // f32: free at or below the zero line
inline constexpr uint32_t kLeft = 0x04;   // f32 row units
inline constexpr uint32_t kRight = 0x08;  // f32 row units
inline constexpr uint32_t kQuadX = 0x0C;  // s32 screen x of its quads
inline constexpr uint32_t kLandX = 0x10;  // f32 screen x of the landing
inline constexpr uint32_t kQuadW = 0x14;  // s32 screen width of its quads
inline constexpr uint32_t kTaken = 0x18;  // u8: a figure sits in it
}  // namespace stage9_splash

namespace stage9_mark {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kLife = 0x00;    // f32: free at or below the zero line
inline constexpr uint32_t kX = 0x04;       // s32 screen x
inline constexpr uint32_t kColour = 0x08;  // u32 colour word
}  // namespace stage9_mark

// The row parameter table of the game's data: seven 60-byte entries, read only.
inline constexpr uint32_t kStage9RowParams = 0x801C38C8u;
namespace stage9_params {
inline constexpr uint32_t kSize = 60;
inline constexpr uint32_t kWidth = 0x00;       // f32 row units
inline constexpr uint32_t kScale = 0x04;       // f32 screen units per row unit
inline constexpr uint32_t kBandTop = 0x08;     // s32 screen y
inline constexpr uint32_t kGroundY = 0x0C;     // s32 screen y
inline constexpr uint32_t kCoverY = 0x10;      // s32 screen y
inline constexpr uint32_t kBandBottom = 0x14;  // s32 screen y
// The decoration sprite: its cell in the stage texture, the x of its two copies and their y.
inline constexpr uint32_t kDecoU = 0x18, kDecoV = 0x1C, kDecoW = 0x20, kDecoH = 0x24;  // s32
inline constexpr uint32_t kDecoX0 = 0x28, kDecoX1 = 0x2C, kDecoY = 0x30;               // s32
inline constexpr uint32_t kFlightTime = 0x34;                                          // f32
inline constexpr uint32_t kPoints = 0x38;                                              // u16
inline constexpr uint32_t kLayer = 0x3A;  // u8 effect-list layer
}  // namespace stage9_params

// `stage9_throw`: 52 bytes.
namespace stage9_throw {
inline constexpr uint32_t kSize = 52;
inline constexpr uint32_t kOwner = 0x00;     // s8 thrower, -1 free
inline constexpr uint32_t kStartX = 0x04;    // f32
inline constexpr uint32_t kStartY = 0x08;    // f32 launch ground line
inline constexpr uint32_t kX = 0x0C;         // f32
inline constexpr uint32_t kY = 0x10;         // f32 ground line minus the arc height
inline constexpr uint32_t kLandX = 0x14;     // f32
inline constexpr uint32_t kLandY = 0x18;     // f32
inline constexpr uint32_t kGroundY = 0x1C;   // f32 ground line under the object
inline constexpr uint32_t kTrailDir = 0x20;  // f32[3] unit vector back along the flight
inline constexpr uint32_t kElapsed = 0x2C;   // f32
inline constexpr uint32_t kDuration = 0x30;  // f32
}  // namespace stage9_throw

// Image strings: movie and texture names, the sound bank and cues, labels, the number format.
inline constexpr uint32_t kStage9Bank = 0x801992D8u;
inline constexpr uint32_t kCueStage9Roll = 0x801992EBu;  // a new figure's rolling sound
inline constexpr uint32_t kCueStage9Land = 0x8019932Fu, kCueStage9Hit = 0x80199341u;
inline constexpr uint32_t kCueStage9Throw = 0x8019934Fu, kCueStage9Start = 0x801993EAu;
inline constexpr uint32_t kStage9LabelPoints = 0x80199359u, kStage9LabelLanded = 0x8019935Fu;
inline constexpr uint32_t kStage9LabelTotal = 0x8019936Eu;
inline constexpr uint32_t kStage9NameMovie0 = 0x80199374u, kStage9NameMovie1 = 0x8019938Eu;
inline constexpr uint32_t kStage9NameMovieTexture0 = 0x801993A9u;
inline constexpr uint32_t kStage9NameMovieTexture1 = 0x801993B1u;
inline constexpr uint32_t kStage9NameTexture = 0x801993BAu, kStage9NameTextureB = 0x801993D5u;
inline constexpr uint32_t kStage9FmtNumber = 0x801993F9u;
// Three floats: the direction of the landing burst.
inline constexpr uint32_t kStage9BurstDirection = math::kImgCameraAimUp;

// f32 image constants, by role.
inline constexpr uint32_t kImgS9SpawnGap = 0x8038AFB0u;  // a new figure needs this much room
inline constexpr uint32_t kImgS9SpeedLast = 0x8038AFB4u, kImgS9Speed = 0x8038AFB8u;
inline constexpr uint32_t kImgS9Zero = 0x8038AFBCu;    // the zero line
inline constexpr uint32_t kImgS9Centre = 0x8038AFC0u;  // centring factor; countdown x factor
inline constexpr uint32_t kImgS9One = 0x8038AFD0u;     // the unit; text scale
inline constexpr uint32_t kImgS9FlightRate = 0x8038AFD4u;
inline constexpr uint32_t kImgS9BonusTop = 0x8038B010u, kImgS9BonusBottom = 0x8038B014u;
inline constexpr uint32_t kImgS9SplashFade = 0x8038B020u;  // a splash shrinks below this life
inline constexpr uint32_t kImgS9SplashHalf = 0x8038B024u;  // half width, row units
inline constexpr uint32_t kImgS9MarkLife = 0x8038B03Cu;
inline constexpr uint32_t kImgS9DepthFarZ = 0x8038B044u;
inline constexpr uint32_t kImgS9HitReach = 0x8038B048u, kImgS9HitTop = 0x8038B04Cu;
inline constexpr uint32_t kImgS9SplashMargin = 0x8038B084u;  // quads reach past the splash
inline constexpr uint32_t kImgS9BurstZ = 0x8038B0A4u;
inline constexpr uint32_t kImgS9SplashLife = 0x8038B0A8u;  // also the second screen quad's height
inline constexpr uint32_t kImgS9HitBottom = 0x8038B0B4u, kImgS9HitReachStuck = 0x8038B0B8u;
inline constexpr uint32_t kImgS9LongFlight = 0x8038B0BCu, kImgS9LongLand = 0x8038B0C0u;
inline constexpr uint32_t kImgS9ArcA = 0x8038B0C4u, kImgS9ArcB = 0x8038B0C8u;
inline constexpr uint32_t kImgS9ArcD = 0x8038B0CCu;  // also the sprite particles' speed
inline constexpr uint32_t kImgS9HitGround = 0x8038B0D0u, kImgS9BurstZStep = 0x8038B0D4u;
inline constexpr uint32_t kImgS9DepthFar = 0x8038B0E0u, kImgS9DepthNear = 0x8038B0E4u;
inline constexpr uint32_t kImgS9DepthNearZ = 0x8038B0E8u, kImgS9DepthSlope = 0x8038B0ECu;
inline constexpr uint32_t kImgS9DepthDivisor = 0x8038B0F0u, kImgS9SpriteAngle = 0x8038B0F4u;
inline constexpr uint32_t kImgS9TimeStart = 0x8038B0F8u, kImgS9MaxStep = 0x8038B0FCu;
inline constexpr uint32_t kImgS9WavePeriod = 0x8038B100u;
inline constexpr uint32_t kImgS9Quad0Top = 0x8038B104u, kImgS9Quad0Height = 0x8038B108u;
inline constexpr uint32_t kImgS9Quad1Top = 0x8038B10Cu, kImgS9End = 0x8038B110u;
inline constexpr uint32_t kImgS9TextY = 0x8038B114u;
inline constexpr uint32_t kImgS9Score0X = 0x8038B118u, kImgS9Score1X = 0x8038B11Cu;
}  // namespace stages
