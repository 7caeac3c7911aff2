// Stage 7: a shooting round on movies. The players wait a random time without shooting, then
// each has six shots at the shooting movie; a score map turns the shots into points.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// The stage's create job: builds the object, loads its textures, media and score map.
GUEST_DECL(stage7_create, 800714B0, void());
// r3 screen x, r4 screen y, r5 media record, r6 word for the plane lookup: -1 miss, else the
// region code 0, 1 or 2 of the picture's point.
GUEST_DECL(stage7_hit_region, 800718E4,
           int32_t(int32_t x, int32_t y, uint32_t record, uint32_t frame));
// r3 media record, r4 word for the plane lookup: records this frame's trigger pulls; the region
// code of the last hit, or -1.
GUEST_DECL(stage7_record_shot, 800719A4, int32_t(uint32_t record, uint32_t frame));
// Pulls recorded shots that landed off the scoring area toward the map's centre.
GUEST_DECL(stage7_snap_shots, 80071C00, void());
// Scores the recorded shots on the score map and adds the bonus to the totals.
GUEST_DECL(stage7_score_shots, 80071DEC, void());
// f1 frame step: the end-of-stage results panel, revealed row by row.
GUEST_DECL(stage7_draw_results, 80071FF4, void(float dt));
// f1 frame step: the top panel with the bonus-step icons and the players' cylinders.
GUEST_DECL(stage7_draw_hud, 80072934, void(float dt));
// f1 frame step: the stage's frame; 1 when it is over (or when there is no object).
GUEST_DECL(stage7_update, 80072D40, uint32_t(float dt));
// Hands the totals to the players and frees the object with all it holds.
GUEST_DECL(stage7_release, 80074804, void());
// The stage's destroy job: releases the object and clears the stage's ready flag.
GUEST_DECL(stage7_destroy, 800749C4, void());

// stage7_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage7Object = 0x80388C98u;
inline constexpr int32_t kStage7Category = 5;
inline constexpr int32_t kStage7MapCategory = 2;
// The score map: rows of 256 bytes, the scoring reads 512 of them.
inline constexpr uint32_t kStage7MapWidth = 256, kStage7MapRows = 512;
inline constexpr uint32_t kStage7MapSize = kStage7MapWidth * kStage7MapRows;

namespace stage7_object {
inline constexpr uint32_t kSize = 0x5B0;
inline constexpr uint32_t kMediaSize = 0x84;
// media_record: 0 the opening picture's (never opened), 1-3 cut-scenes, 4 the waiting loop,
// 5 the shooting movie, 6-8 the result movies.
inline constexpr uint32_t kMedia0 = 0x000, kMedia1 = 0x084, kMedia2 = 0x108, kMedia3 = 0x18C;
inline constexpr uint32_t kCurrentMedia = 0x210;  // u32: the cut-scene record shown
inline constexpr uint32_t kMedia4 = 0x214;        // 5 x media_record: media 4..8
inline constexpr uint32_t kHudTextureB = 0x4AC, kHudTextureA = 0x4B0;                        // u32
inline constexpr uint32_t kIntroTexture = 0x4B4, kMovieTexture = 0x4B8;                      // u32
inline constexpr uint32_t kCutsceneTexture = 0x4BC;                                          // u32
inline constexpr uint32_t kIntroFrame = 0x4C0, kMovieFrame = 0x4C4, kCutsceneFrame = 0x4C8;  // s32
inline constexpr uint32_t kPhaseTimer = 0x4CC, kMovieTimer = 0x4D0;                          // f32
inline constexpr uint32_t kIdleTimer = 0x4D4, kWaitDeadline = 0x4D8;                         // f32
inline constexpr uint32_t kState = 0x4DC;       // u32 0..8
inline constexpr uint32_t kBonusSteps = 0x4E0;  // u8 0..3
inline constexpr uint32_t kPlayerMask = 0x4E1;  // u8: 4 shared, else bit p = player p plays
inline constexpr uint32_t kRoundClosed = 0x4E2, kResultIndex = 0x4E3;  // u8
inline constexpr uint32_t kScoreMap = 0x4E4;                           // u32
inline constexpr uint32_t kScoreMapWidth = 0x4E8;                      // s32 row stride
inline constexpr uint32_t kShotCount = 0x4EC;                          // u8[2]
inline constexpr uint32_t kShots = 0x4F0;        // 2 x 48 bytes: per player 6 x {s32 x, s32 y}
inline constexpr uint32_t kShotPoints = 0x550;   // 2 x 24 bytes: per player 6 x s32
inline constexpr uint32_t kBonusPoints = 0x580;  // s32
inline constexpr uint32_t kTotalPoints = 0x584;  // s32[2]
inline constexpr uint32_t kRowTimers = 0x58C;    // f32[6]
inline constexpr uint32_t kIconTimers = 0x5A4;   // f32[3]
inline constexpr uint32_t kShotsPerPlayer = 6;
}  // namespace stage7_object

// The media record fields stage 7 reads.
namespace stage7_media {
inline constexpr uint32_t kCount = 0x04;                  // u32 frame count
inline constexpr uint32_t kHeight = 0x08, kWidth = 0x0A;  // u16
inline constexpr uint32_t kRate = 0x0C;                   // f32 frames per second
inline constexpr uint32_t kTail = 0x10;                   // f32
inline constexpr uint32_t kOpen = 0x1C;                   // u32: non-zero while open
}  // namespace stage7_media

// Image strings: texture, media and file names, the sound bank and cues, result texts.
inline constexpr uint32_t kStage7NameHudB = 0x80198E00u, kStage7NameHudA = 0x80198E1Bu;
inline constexpr uint32_t kStage7NameIntro = 0x80198E37u;
inline constexpr uint32_t kStage7NameMedia4 = 0x80198E55u, kStage7NameMedia5 = 0x80198E76u;
inline constexpr uint32_t kStage7NameMedia6 = 0x80198E93u, kStage7NameMedia7 = 0x80198EB3u;
inline constexpr uint32_t kStage7NameMedia8 = 0x80198ED4u;
inline constexpr uint32_t kStage7NameMovieTexture = 0x80198EF6u;
inline constexpr uint32_t kStage7NameMedia1 = 0x80198F01u;
inline constexpr uint32_t kStage7NameCutsceneTexture = 0x80198F1Cu;
inline constexpr uint32_t kStage7NameMap = 0x80198F25u, kStage7MapMode = 0x80198F42u;
inline constexpr uint32_t kStage7Bank = 0x80198F45u;
inline constexpr uint32_t kCueStage7Start = 0x80198F58u;
inline constexpr uint32_t kCueStage7Hit = 0x80198F6Au, kCueStage7Miss = 0x80198F77u;
inline constexpr uint32_t kStage7FmtPoints = 0x80198F7Cu, kStage7TextMiss = 0x80198F7Fu;
inline constexpr uint32_t kStage7LabelBonus = 0x80198F84u, kStage7LabelTotal = 0x80198F8Fu;
inline constexpr uint32_t kStage7FmtIntroDone = 0x80198F95u;  // debug_print, state 1 ends
inline constexpr uint32_t kCueStage7Early = 0x80198FDBu;      // an early shot; the round lost
inline constexpr uint32_t kCueStage7Early1 = 0x80198FE6u, kCueStage7Early2 = 0x80198FF2u;
inline constexpr uint32_t kCueStage7Early3 = 0x80198FFEu;
inline constexpr uint32_t kCueStage7NoHit = 0x8019900Au, kCueStage7Choice = 0x8019901Fu;
inline constexpr uint32_t kCueStage7Closed = 0x8019902Bu;
inline constexpr uint32_t kStage7NameMedia2 = 0x8019903Au, kStage7NameMedia3 = 0x80199055u;
inline constexpr uint32_t kStage7WaitCueBase = 2078;  // sound id of waiting cue 0

// The update root's state blocks, entry i for state i (nine words of the game's data).
inline constexpr uint32_t kStage7StateTable = 0x801C3300u;
// The waiting picks: the last one, then the two before it (u8 each).
inline constexpr uint32_t kStage7WaitPick = 0x80388CA0u;
inline constexpr uint32_t kStage7WaitPickHistory = 0x80388CA1u;  // 0x80388CA1, 0x80388CA2
inline constexpr uint32_t kStage7WaitCuePlayed = 0x80388C9Cu;    // u8

// f32 image constants, by role.
inline constexpr uint32_t kImgS7ProbeRadius = 0x8038ADC0u;
inline constexpr uint32_t kImgS7SnapDivisor = 0x8038ADC4u;
inline constexpr uint32_t kImgS7Fade = 0x8038ADD8u;        // HUD fade scale; panel fade-in rate
inline constexpr uint32_t kImgS7Grow = 0x8038ADDCu;        // HUD growth end; panel fade-in end
inline constexpr uint32_t kImgS7Darken = 0x8038ADE0u;      // darkening scale
inline constexpr uint32_t kImgS7Zero = 0x8038ADE4u;        // every timer's idle value
inline constexpr uint32_t kImgS7Reveal = 0x8038ADE8u;      // first reveal
inline constexpr uint32_t kImgS7Divisor = 0x8038ADECu;     // HUD fade divisor; reveal period
inline constexpr uint32_t kImgS7TimerStart = 0x8038ADF0u;  // a started row or icon timer
inline constexpr uint32_t kImgS7MarkBase = 0x8038ADF4u, kImgS7MarkSlope = 0x8038ADF8u;
inline constexpr uint32_t kImgS7MarkEnd = 0x8038ADFCu;
inline constexpr uint32_t kImgS7PanelScale = 0x8038AE00u;  // score map to panel pixels
inline constexpr uint32_t kImgS7TextX0 = 0x8038AE04u, kImgS7RowY0 = 0x8038AE08u;
inline constexpr uint32_t kImgS7RowStep = 0x8038AE0Cu, kImgS7TextX1 = 0x8038AE10u;
inline constexpr uint32_t kImgS7LabelX = 0x8038AE14u, kImgS7BonusY = 0x8038AE18u;
inline constexpr uint32_t kImgS7TotalY = 0x8038AE1Cu;
inline constexpr uint32_t kImgS7SizeEnd = 0x8038AE20u;  // end of the icon size ramp
inline constexpr uint32_t kImgS7SizeBase = 0x8038AE24u, kImgS7SizeSlope = 0x8038AE28u;
inline constexpr uint32_t kImgS7FadeEnd = 0x8038AE2Cu;
inline constexpr uint32_t kImgS7PromptFrom = 0x8038AE30u;  // the prompts show after this
inline constexpr uint32_t kImgS7PromptRate = 0x8038AE38u, kImgS7PromptFade = 0x8038AE3Cu;
inline constexpr uint32_t kImgS7GlowRate = 0x8038ADC8u;
inline constexpr uint32_t kImgS7IntroMax = 0x8038AE40u, kImgS7IntroMin = 0x8038AE44u;
inline constexpr uint32_t kImgS7Wait0 = 0x8038AE48u;  // base wait of picks 0 and 3
inline constexpr uint32_t kImgS7Wait1 = 0x8038AE4Cu;  // pick 1; the results' time; cut-scene slack
inline constexpr uint32_t kImgS7Wait2 = 0x8038AE50u;  // pick 2; the lost round's time
inline constexpr uint32_t kImgS7Jitter = 0x8038AE54u, kImgS7JitterScale = 0x8038AE58u;
}  // namespace stages
