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
// The stage's destroy job: the release, then one effect list.
GUEST_DECL(stage6_destroy, 8007147C, void());

// stage6_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage6Object = 0x80388C90u;
inline constexpr int32_t kStage6Category = 5;
inline constexpr uint32_t kStage6Sprites = 16, kStage6Pieces = 16, kStage6Anims = 5;

namespace stage6_object {
inline constexpr uint32_t kSize = 0xAC0;
inline constexpr uint32_t kBackdrop = 0x000;  // u32 texture
inline constexpr uint32_t kSprites = 0x004;   // 16 sprite slots
inline constexpr uint32_t kPieces = 0x2C8;    // 16 piece slots, word +0 the texture
inline constexpr uint32_t kPieceSize = 0x54;
inline constexpr uint32_t kAnims = 0x808;  // 5 resource records of 132 bytes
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
inline constexpr uint32_t kState = 0, kTexture = 4;
}  // namespace stage6_sprite
namespace stage6_anim {
inline constexpr uint32_t kLoaded = 0x1C;  // u32: non-zero once loaded
}

// Image strings: texture and animation names, name formats, the sound bank, cue and labels.
inline constexpr uint32_t kStage6NameBackdrop = 0x80198CE2u;
inline constexpr uint32_t kStage6NameAnim0 = 0x80198CF8u, kStage6NameAnim1 = 0x80198D16u;
inline constexpr uint32_t kStage6NameAnim2 = 0x80198D31u, kStage6NameAnim3 = 0x80198D4Eu;
inline constexpr uint32_t kStage6NameAnim4 = 0x80198D6Bu;
inline constexpr uint32_t kStage6FmtSprite = 0x80198D89u, kStage6FmtPiece = 0x80198D94u;
inline constexpr uint32_t kStage6Bank = 0x80198C80u, kCueStage6Start = 0x80198DA1u;
inline constexpr uint32_t kStage6LabelPlay = 0x80198DBFu, kStage6LabelHits = 0x80198DC5u;
inline constexpr uint32_t kStage6LabelClean = 0x80198DD3u, kStage6LabelShots = 0x80198DDBu;
inline constexpr uint32_t kStage6LabelStreak = 0x80198DE8u, kStage6LabelTotal = 0x80198DF4u;
// f32: the length of state 0.
inline constexpr uint32_t kImgS6StartTime = 0x8038ACD4u;
}  // namespace stages
