// Stage 3: five structures on a ground strip defended against falling enemies; the players'
// shots fly from the middle structure and burst into growing blasts that chain.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// The stage's create job: builds the stage object once.
GUEST_DECL(stage3_create, 80065298, void());
// r3 player, f1 aim x, f2 aim y: starts a shot from the launcher; 1, or 0 when no record is free.
GUEST_DECL(stage3_shot_fire, 8006565C, uint32_t(int32_t player, float x, float y));
// f1 frame time: moves, draws and bursts the shots.
GUEST_DECL(stage3_shots_update, 80065768, void(float dt));
// r3 owner, r4 chain level, f1 x, f2 y: starts a blast; 1, or 0 when no record is free.
GUEST_DECL(stage3_blast_add, 80065B0C, uint32_t(int8_t owner, uint8_t level, float x, float y));
// r3 two bytes receiving each player's highest chain level, f1 frame time: grows, draws and
// ends the blasts; enemies inside one are destroyed and start blasts of their own.
GUEST_DECL(stage3_blasts_update, 80065C24, void(uint32_t levels, float dt));
// f1 start x, f2 end x, f3 flight time, f4 launch delay: one enemy; 1, or 0 when refused.
GUEST_DECL(stage3_enemy_add, 80065F70,
           uint32_t(float start_x, float end_x, float flight, float delay));
// f1 flight-time factor: one enemy at a random standing structure.
GUEST_DECL(stage3_enemy_launch, 800661B4, void(float factor));
// r3 structure (5 and up: any standing one), r4 count, f1 flight time: a converging group.
GUEST_DECL(stage3_enemy_salvo, 800663E4, void(uint8_t structure, uint8_t count, float flight));
// f1 frame time: counts the enemies' delays down, moves and draws them, and lets them strike.
GUEST_DECL(stage3_enemies_update, 80066604, void(float dt));
// r3 stage record (not read), f1 frame time: the stage's frame; 1 when it is over.
GUEST_DECL(stage3_update, 8006689C, uint32_t(uint32_t record, float dt));
// The stage's destroy job: releases the object.
GUEST_DECL(stage3_destroy, 80066F1C, void());
// Writes stage 3's result rows, adds the structure bonuses and creates the results display.
GUEST_DECL(stage3_setup_fill, 80066FAC, void());
// f1 frame time: single launches on a countdown and the timed salvos and sweeps.
GUEST_DECL(stage3_enemy_spawner, 8006722C, void(float dt));

// stage3_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage3Object = 0x80388C78u;
inline constexpr int32_t kStage3Category = 5;
inline constexpr uint32_t kStage3Records = 64;  // enemies, blasts and shots each
inline constexpr uint32_t kStage3Structures = 5;

// `stage3_object`: 5,724 bytes.
namespace stage3_object {
inline constexpr uint32_t kSize = 0x165C;
inline constexpr uint32_t kGroundTexture = 0x0, kSheetTexture = 0x4, kBlastTexture = 0x8;  // u32
inline constexpr uint32_t kStageTimer = 0xC;                                               // f32
inline constexpr uint32_t kSpawnCountdown = 0x10;                                          // f32
inline constexpr uint32_t kBlastScale = 0x14;  // f32: a blast's full radius
inline constexpr uint32_t kEnemies = 0x18;     // 64 x stage3_enemy
inline constexpr uint32_t kBlasts = 0x918;     // 64 x stage3_blast
inline constexpr uint32_t kShots = 0xF18;      // 64 x stage3_shot
inline constexpr uint32_t kEnemyRing = 0x1618, kBlastRing = 0x1619, kShotRing = 0x161A;  // u8
inline constexpr uint32_t kTileHeight = 0x161C, kTileWidth = 0x1620;                     // s32
inline constexpr uint32_t kStructureX = 0x1624;  // s32[5]: left edges
inline constexpr uint32_t kFieldLineX = 0x1638;  // s32: the enemies' start height
inline constexpr uint32_t kGroundY = 0x163C;     // s32
inline constexpr uint32_t kLaunchY = 0x1640;     // f32
inline constexpr uint32_t kAlive = 0x1644;       // u8[5]
inline constexpr uint32_t kScore = 0x164C;       // s32[2]
inline constexpr uint32_t kKills = 0x1654;       // u16[2]
inline constexpr uint32_t kActive = 0x1658;      // u8[2]
inline constexpr uint32_t kShared = 0x165A;      // u8
}  // namespace stage3_object

// `stage3_enemy`: 36 bytes.
namespace stage3_enemy {
inline constexpr uint32_t kSize = 36;
inline constexpr uint32_t kX = 0x0, kY = 0x4, kEndX = 0x8, kEndY = 0xC;  // f32
inline constexpr uint32_t kFlight = 0x10;                                // f32: zero = free
inline constexpr uint32_t kDelay = 0x14;                                 // f32
inline constexpr uint32_t kFrame = 0x18;                                 // u8 0..14
inline constexpr uint32_t kHeading = 0x1C;                               // f32
inline constexpr uint32_t kVoice = 0x20;                                 // u32
}  // namespace stage3_enemy

// `stage3_blast`: 24 bytes.
namespace stage3_blast {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kOwner = 0x0;                                    // s8, -1 = free
inline constexpr uint32_t kLevel = 0x1;                                    // u8 chain level
inline constexpr uint32_t kX = 0x4, kY = 0x8, kRadius = 0xC, kAge = 0x14;  // f32
}  // namespace stage3_blast

// `stage3_shot`: 28 bytes.
namespace stage3_shot {
inline constexpr uint32_t kSize = 28;
inline constexpr uint32_t kOwner = 0x0;                                   // s8, -1 = free
inline constexpr uint32_t kX = 0x4, kY = 0x8, kAimX = 0xC, kAimY = 0x10;  // f32
inline constexpr uint32_t kFlight = 0x14;                                 // f32
inline constexpr uint32_t kVoice = 0x18;                                  // u32
}  // namespace stage3_shot

// Image strings: texture names, the sound bank and cues, the number format, row labels.
inline constexpr uint32_t kStage3NameGround = 0x80198440u, kStage3NameSheet = 0x80198459u;
inline constexpr uint32_t kStage3NameBlast = 0x80198476u;
inline constexpr uint32_t kStage3Bank = 0x8019849Cu;
inline constexpr uint32_t kCueStage3Start = 0x801984AFu, kCueStage3Shot = 0x801984BDu;
inline constexpr uint32_t kCueStage3Blast = 0x801984C8u, kCueStage3Enemy = 0x801984D4u;
inline constexpr uint32_t kCueStage3Strike = 0x801984DDu;
inline constexpr uint32_t kStage3FmtNumber = 0x801984EAu;
inline constexpr uint32_t kStage3LabelKills = 0x801984EDu, kStage3LabelStanding = 0x80198500u;
inline constexpr uint32_t kStage3LabelAll = 0x80198510u, kStage3LabelTotal = 0x8019851Eu;

// f32 image constants, by role (kImgS3StructStep is a double).
inline constexpr uint32_t kImgS3TileH = 0x8038AA08u, kImgS3TileW = 0x8038AA0Cu;
inline constexpr uint32_t kImgS3StructStep = 0x8038AA10u;
inline constexpr uint32_t kImgS3FieldLine = 0x8038AA18u, kImgS3LaunchY = 0x8038AA1Cu;
inline constexpr uint32_t kImgS3GroundY = 0x8038AA20u;
inline constexpr uint32_t kImgS3StageTime = 0x8038AA24u;  // also the shots' proximity reach
inline constexpr uint32_t kImgS3ScaleBoth = 0x8038AA28u, kImgS3ScaleOne = 0x8038AA2Cu;
inline constexpr uint32_t kImgS3Half = 0x8038AA40u;  // depth, blast growth end, centre factor
inline constexpr uint32_t kImgS3Zero = 0x8038AA44u;
inline constexpr uint32_t kImgS3ShotSpeed = 0x8038AA48u, kImgS3ShotZ = 0x8038AA4Cu;
inline constexpr uint32_t kImgS3Flip = 0x8038AA50u;  // trail axis, heading mirror, end line
inline constexpr uint32_t kImgS3TrailSpeed = 0x8038AA54u, kImgS3TrailAngle = 0x8038AA58u;
inline constexpr uint32_t kImgS3MarkerTime = 0x8038AA5Cu, kImgS3MarkerGrey = 0x8038AA60u;
inline constexpr uint32_t kImgS3MarkerGrow = 0x8038AA64u;
inline constexpr uint32_t kImgS3BlastLife = 0x8038AA68u;  // also text scale, default countdown
inline constexpr uint32_t kImgS3Double = 0x8038AA6Cu;     // middle structure's width factor
inline constexpr uint32_t kImgS3GrowBase = 0x8038AA70u, kImgS3GrowScale = 0x8038AA74u;
inline constexpr uint32_t kImgS3FadeGrey = 0x8038AA78u, kImgS3HeadingBase = 0x8038AA7Cu;
inline constexpr uint32_t kImgS3RandScale = 0x8038AA80u;  // rand() & 0x7FFF to a fraction
inline constexpr uint32_t kImgS3SweepMargin = 0x8038AA84u, kImgS3SweepFlight = 0x8038AA88u;
inline constexpr uint32_t kImgS3SweepDelay = 0x8038AA8Cu;  // also the strike burst's depth
inline constexpr uint32_t kImgS3AllDownTime = 0x8038AA90u, kImgS3SmokeRise = 0x8038AA94u;
inline constexpr uint32_t kImgS3ClockY = 0x8038AA98u, kImgS3P0X = 0x8038AA9Cu;
inline constexpr uint32_t kImgS3ScoreY = 0x8038AAA0u, kImgS3P1X = 0x8038AAA4u;
inline constexpr uint32_t kImgS3LastStretch = 0x8038AAA8u;
inline constexpr uint32_t kImgS3F0 = 0x8038AAACu, kImgS3Wait0 = 0x8038AAB0u;
inline constexpr uint32_t kImgS3PhaseLen = 0x8038AAB4u;
inline constexpr uint32_t kImgS3F1 = 0x8038AAB8u, kImgS3Wait1 = 0x8038AABCu;
inline constexpr uint32_t kImgS3F3 = 0x8038AAC0u;
inline constexpr uint32_t kImgS3F4 = 0x8038AAC4u, kImgS3Wait4 = 0x8038AAC8u;
inline constexpr uint32_t kImgS3FOther = 0x8038AACCu;  // also the salvos' flight time
inline constexpr uint32_t kImgS3Salvo8 = 0x8038AAD0u, kImgS3Sweep1 = 0x8038AAD4u;
inline constexpr uint32_t kImgS3Salvo6a = 0x8038AAD8u, kImgS3Salvo6b = 0x8038AADCu;
}  // namespace stages
