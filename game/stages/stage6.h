// Stage 6: rows of sprites that rise, throw pieces and fall; the players shoot both.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// The stage's create job: builds the object, its textures and animations, once.
GUEST_DECL(stage6_create, 8007035C, void());
// Writes stage 6's result rows, adds the bonuses to the points and creates the results display.
GUEST_DECL(stage6_fill_results, 80070E88, void());
// Pays the points to the players it admits and frees the object with what it holds.
GUEST_DECL(stage6_release, 800712E8, void());
// f1 frame time: the stage's frame; 1 when it is over (or there is no object).
GUEST_DECL(stage6_update, 800707E4, uint32_t(float dt));
// The stage's destroy job: the release, then one effect list.
GUEST_DECL(stage6_destroy, 8007147C, void());

// stage6_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage6Object = 0x80388C90u;
inline constexpr int32_t kStage6Category = 5;
inline constexpr uint32_t kStage6Sprites = 16, kStage6Pieces = 16, kStage6Anims = 5;

// `stage6_object`: 2,752 bytes.
namespace stage6_object {
inline constexpr uint32_t kSize = 0xAC0;
inline constexpr uint32_t kBackdrop = 0x000;  // u32 texture
inline constexpr uint32_t kSprites = 0x004;   // 16 x stage6_sprite
inline constexpr uint32_t kPieces = 0x2C8;    // 16 x kPieceSize bytes: stage6_pieces
inline constexpr uint32_t kPieceSize = 0x54;
inline constexpr uint32_t kAnims = 0x808;  // 5 x kAnimSize bytes: resource records
inline constexpr uint32_t kAnimSize = 132;
inline constexpr uint32_t kState = 0xA9C;           // s32 0..3
inline constexpr uint32_t kTimer = 0xAA0;           // f32
inline constexpr uint32_t kSpawnTimer = 0xAA4;      // f32
inline constexpr uint32_t kSpawnLimit = 0xAA8;      // u8
inline constexpr uint32_t kSpawnCount = 0xAA9;      // u8
inline constexpr uint32_t kFaults = 0xAAA;          // u8: pieces landed unshot
inline constexpr uint32_t kBonusThreshold = 0xAAB;  // u8
inline constexpr uint32_t kHits = 0xAAC;            // u8[2]
inline constexpr uint32_t kSpriteHits = 0xAAE;      // u8[2]
inline constexpr uint32_t kPlayerFlags = 0xAB0;     // u8: bits 0, 1; 4 = single mode
inline constexpr uint32_t kShotsLeft = 0xAB1;       // u8[2]
inline constexpr uint32_t kPatternCount = 0xAB3;    // u8
inline constexpr uint32_t kStreak = 0xAB4;          // u8[2]
inline constexpr uint32_t kBestStreak = 0xAB6;      // u8[2]
inline constexpr uint32_t kPoints = 0xAB8;          // s32[2]
}  // namespace stage6_object
namespace stage6_sprite {
inline constexpr uint32_t kSize = 0x2C;
inline constexpr uint32_t kState = 0;    // s32: 0 free .. 5 falling
inline constexpr uint32_t kTexture = 4;  // u32
inline constexpr uint32_t kLayer = 8;    // u8: row 0 (front) .. 2 (back)
inline constexpr uint32_t kKind = 9;     // u8: handed to the piece launch
inline constexpr uint32_t kThrown = 10;  // u8: 1 once the piece is out
inline constexpr uint32_t kTimer = 12;   // f32
inline constexpr uint32_t kCentre = 16;  // s32 screen x
inline constexpr uint32_t kFrame = 20;   // s32: last frame attached
inline constexpr uint32_t kRect = 24;    // s32 left, top, width, height
inline constexpr uint32_t kVoice = 40;   // u32
}  // namespace stage6_sprite
inline constexpr int32_t kS6Free = 0, kS6Rising = 1, kS6Cooling = 2, kS6Answering = 3;
inline constexpr int32_t kS6Hit = 4, kS6Falling = 5;
namespace stage6_piece {
inline constexpr uint32_t kTexture = 0;                  // u32
inline constexpr uint32_t kFrame = 4;                    // s32: last frame attached, -1 none
inline constexpr uint32_t kLife = 8;                     // f32: live while above zero
inline constexpr uint32_t kLifeStart = 12;               // f32
inline constexpr uint32_t kAge = 16;                     // f32 animation age
inline constexpr uint32_t kStartX = 20, kStartY = 24;    // f32
inline constexpr uint32_t kAimX = 28;                    // f32
inline constexpr uint32_t kHeightB = 32, kHeightA = 36;  // f32
inline constexpr uint32_t kQuadY = 40, kLinY = 44, kQuadX = 48;  // f32 path coefficients
inline constexpr uint32_t kScale = 52, kScaleStart = 56;         // f32
inline constexpr uint32_t kRect = 60;                            // s32 left, top, width, height
inline constexpr uint32_t kThrower = 76;                         // u8 sprite index
inline constexpr uint32_t kVoice = 80;                           // u32
}  // namespace stage6_piece
namespace stage6_anim {
inline constexpr uint32_t kLoaded = 0x1C;  // u32: non-zero once loaded
}
// Rectangle words of a sprite or piece.
namespace stage6_rect {
inline constexpr uint32_t kLeft = 0, kTop = 4, kWidth = 8, kHeight = 12;  // s32
}
// stage6_layer_table: three rows of the game's data, by layer.
inline constexpr uint32_t kStage6LayerTable = 0x80198C50u;
namespace stage6_layer {
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kScale = 0;        // f32
inline constexpr uint32_t kBase = 4;         // s32 screen y of the row
inline constexpr uint32_t kPieceLife = 8;    // f32
inline constexpr uint32_t kPieceScale = 12;  // f32
}  // namespace stage6_layer

// Image strings: texture and animation names, name formats, the sound bank, cue and labels.
inline constexpr uint32_t kStage6NameBackdrop = 0x80198CE2u;
inline constexpr uint32_t kStage6NameAnim0 = 0x80198CF8u, kStage6NameAnim1 = 0x80198D16u;
inline constexpr uint32_t kStage6NameAnim2 = 0x80198D31u, kStage6NameAnim3 = 0x80198D4Eu;
inline constexpr uint32_t kStage6NameAnim4 = 0x80198D6Bu;
inline constexpr uint32_t kStage6FmtSprite = 0x80198D89u, kStage6FmtPiece = 0x80198D94u;
inline constexpr uint32_t kStage6Bank = 0x80198C80u, kCueStage6Start = 0x80198DA1u;
inline constexpr uint32_t kCueStage6SpriteHit = 0x80198C93u, kCueStage6Throw = 0x80198C9Fu;
inline constexpr uint32_t kCueStage6Land = 0x80198CA5u, kCueStage6Answer = 0x80198CB4u;
inline constexpr uint32_t kCueStage6Miss = 0x80198DB1u, kCueStage6Empty = 0x80198DB6u;
// Screen texts: a number, two intro texts and the players' label line.
inline constexpr uint32_t kStage6FmtNumber = 0x80198CC9u, kStage6TextIntroA = 0x80198CCFu;
inline constexpr uint32_t kStage6TextIntroB = 0x80198CD4u, kStage6FmtLabel = 0x80198CDDu;
inline constexpr uint32_t kStage6LabelPlay = 0x80198DBFu, kStage6LabelHits = 0x80198DC5u;
inline constexpr uint32_t kStage6LabelClean = 0x80198DD3u, kStage6LabelShots = 0x80198DDBu;
inline constexpr uint32_t kStage6LabelStreak = 0x80198DE8u, kStage6LabelTotal = 0x80198DF4u;
// f32 image constants, by role (several serve more than one).
inline constexpr uint32_t kImgS6Zero = 0x8038ACA8u;
inline constexpr uint32_t kImgS6Lead = 0x8038ACACu;  // first stretch of a rise; closing length
inline constexpr uint32_t kImgS6LeadRate = 0x8038ACB0u;
inline constexpr uint32_t kImgS6One = 0x8038ACB4u;
inline constexpr uint32_t kImgS6RiseEnd = 0x8038ACB8u, kImgS6SinkRate = 0x8038ACBCu;
inline constexpr uint32_t kImgS6FadeRate = 0x8038ACC0u, kImgS6RiseBase = 0x8038ACC4u;
inline constexpr uint32_t kImgS6ThrowLift = 0x8038ACC8u;
inline constexpr uint32_t kImgS6Cooldown = 0x8038ACCCu;  // also a path coefficient
inline constexpr uint32_t kImgS6AnswerHold = 0x8038ACD0u;
// The length of state 0; also the end of an answer and a burst speed.
inline constexpr uint32_t kImgS6StartTime = 0x8038ACD4u;
inline constexpr uint32_t kImgS6HitHold = 0x8038ACD8u, kImgS6HitEnd = 0x8038ACDCu;
inline constexpr uint32_t kImgS6HitFade = 0x8038ACE0u, kImgS6FallRate = 0x8038ACE4u;
inline constexpr uint32_t kImgS6AimLow = 0x8038ACF8u;  // also the spawn centre base
inline constexpr uint32_t kImgS6Mid = 0x8038ACFCu;     // height spread, quick reload, band
inline constexpr uint32_t kImgS6RandScale = 0x8038AD00u;
inline constexpr uint32_t kImgS6AimBias = 0x8038AD04u, kImgS6AimHigh = 0x8038AD08u;
inline constexpr uint32_t kImgS6HeightBase = 0x8038AD0Cu;
inline constexpr uint32_t kImgS6HeightSpread = 0x8038AD10u;  // also a reload spread, layout
inline constexpr uint32_t kImgS6LinearCoef = 0x8038AD14u;
inline constexpr uint32_t kImgS6BurstZ = 0x8038AD18u, kImgS6BurstSpeedA = 0x8038AD1Cu;
inline constexpr uint32_t kImgS6BurstAngle = 0x8038AD20u;
inline constexpr uint32_t kImgS6BurstSpeedB = 0x8038AD24u;  // also the fade band's height
inline constexpr uint32_t kImgS6FrontScale = 0x8038AD28u;   // a piece's scale when it lands
inline constexpr uint32_t kImgS6SpawnSpread = 0x8038AD3Cu;
// Gauge layout: x of the bar, y, full width, height, fill width of a player, mark size.
inline constexpr uint32_t kImgS6GaugeX = 0x8038AD40u, kImgS6GaugeFill = 0x8038AD44u;
inline constexpr uint32_t kImgS6GaugeY = 0x8038AD48u, kImgS6GaugeW = 0x8038AD4Cu;
inline constexpr uint32_t kImgS6GaugeH = 0x8038AD50u, kImgS6GaugeMark = 0x8038AD54u;
inline constexpr uint32_t kImgS6LowerBandY = 0x8038AD58u;
inline constexpr uint32_t kImgS6PanelY = 0x8038AD60u;
inline constexpr uint32_t kImgS6NearScale = 0x8038AD64u;  // also the intro panel's height
inline constexpr uint32_t kImgS6IntroFade = 0x8038AD68u;
inline constexpr uint32_t kImgS6BandY = 0x8038AD74u, kImgS6BandH = 0x8038AD78u;
inline constexpr uint32_t kImgS6FadeBandY = 0x8038AD7Cu;
// Text layout: x of player 0's and player 1's column, y of the points, shots and label lines.
inline constexpr uint32_t kImgS6TextX0 = 0x8038AD80u, kImgS6TextX1 = 0x8038AD84u;
inline constexpr uint32_t kImgS6PointsY = 0x8038AD88u, kImgS6ShotsY = 0x8038AD8Cu;
inline constexpr uint32_t kImgS6LabelY = 0x8038AD90u, kImgS6IntroX = 0x8038AD94u;
inline constexpr uint32_t kImgS6Band1 = 0x8038AD98u, kImgS6SpawnWidth = 0x8038AD9Cu;
inline constexpr uint32_t kImgS6FarScale = 0x8038ADA0u;  // also a spawn reload base
inline constexpr uint32_t kImgS6Band2 = 0x8038ADA4u, kImgS6Band3 = 0x8038ADA8u;
inline constexpr uint32_t kImgS6UpperH = 0x8038ADACu, kImgS6UpperBandY = 0x8038ADB0u;
inline constexpr uint32_t kImgS6PlayTime = 0x8038ADB4u, kImgS6ShotRadius = 0x8038ADB8u;
}  // namespace stages
