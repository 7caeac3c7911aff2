// Stage 8: up to sixteen runners run along six fixed screen paths in planned waves while the
// players shoot them; six escapes fail the stage. A background animation paces the waves, a
// panel movie reacts to the escapes.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// The stage's create job: builds the object, its textures and movie records, and the paths'
// directions and lengths (once per run).
GUEST_DECL(stage8_create, 80075370, void());
// r3 path (low byte), r4/r5 addresses of the f32 x and y, r6/r7 addresses of the direction's
// x and y (0: not wanted), f1 position 0..1 along the path: the point there. Nothing is
// written for a path of 6 or more, a null x or y address or a position outside 0..1.
GUEST_DECL(stage8_path_point, 80075894,
           void(uint32_t path, uint32_t x, uint32_t y, uint32_t dir_x, uint32_t dir_y, float u));
// f1 frame time: moves the live runners, lets the ones at their path's end escape.
GUEST_DECL(stage8_runners_update, 800759D8, void(float dt));
// r3 player (0, 1; 255 for no player), r4 x, r5 y: shoots the runners at the first sample
// point that hits any; 1 when one was hit, else 0.
GUEST_DECL(stage8_shot_test, 80075C5C, uint32_t(uint32_t player, int32_t x, int32_t y));
// r3 path, r4 reverse flag, f1 duration: puts a runner in the first free record (state 0 only).
GUEST_DECL(stage8_spawn_runner, 80075F74, void(uint32_t path, uint32_t reverse, float duration));
// f1 frame time: ages and draws the hit marks.
GUEST_DECL(stage8_hit_marks_draw, 80076060, void(float dt));
// r3 full-screen brightness, r4 full-screen flicker, r5 panel-frame brightness, r6 panel
// flicker (bytes): the two layers of the layer atlas.
GUEST_DECL(stage8_layers_draw, 80076244,
           void(uint32_t brightness, uint32_t flicker, uint32_t panel_brightness,
                uint32_t panel_flicker));
// f1 frame step: the background animation's phases, the wave releases and the ending.
GUEST_DECL(stage8_update_sequencer, 80076560, void(float dt));
// f1 frame time: the panel movie, its disturbance after an escape, the failure movie and finale.
GUEST_DECL(stage8_panel_movie_update, 80076DF4, void(float dt));
// The bars, the panel sprite, the escape gauge and, in play, the time and the points.
GUEST_DECL(stage8_hud_draw, 80077950, void());
// f1 frame step: the stage's frame; 1 when it is over (or when there is no object).
GUEST_DECL(stage8_update, 80077B6C, uint32_t(float dt));
// The stage's destroy job: pays the points out and frees the object.
GUEST_DECL(stage8_destroy, 80078040, void());
// Plans up to five waves of runners over the six paths and releases the first (state 0 only).
GUEST_DECL(stage8_plan_waves, 800781E8, void());
// Writes stage 8's result rows, adds the bonuses and creates the results display.
GUEST_DECL(stage8_fill_results, 80078638, void());

// stage8_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage8Object = 0x80388CB0u;
inline constexpr int32_t kStage8Category = 5;
inline constexpr uint32_t kStage8Runners = 16, kStage8Marks = 16, kStage8Paths = 6;
inline constexpr uint32_t kStage8Waves = 5;
inline constexpr uint8_t kStage8EscapesToFail = 6;
inline constexpr uint32_t kStage8NoPlayer = 255;  // the shot test's player for a clean-up test

// stage8_path_table: six paths of twelve points, in writable image data. Create computes the
// directions and lengths; a point after the first at (0, 0) ends its path.
inline constexpr uint32_t kStage8PathTable = 0x801C3328u;
inline constexpr uint32_t kStage8PathSize = 240, kStage8PathPoints = 12;
namespace stage8_point {
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kX = 0, kY = 4;         // f32 screen position
inline constexpr uint32_t kDirX = 8, kDirY = 12;  // f32 unit direction toward the next point
inline constexpr uint32_t kLength = 16;           // f32 distance to the next point, 0 on the last
}  // namespace stage8_point
// stage8_path_lengths: six f32 total lengths, written by create.
inline constexpr uint32_t kStage8PathLengths = 0x80255E88u;

// `stage8_object`: 1,608 bytes.
namespace stage8_object {
inline constexpr uint32_t kSize = 0x648;
inline constexpr uint32_t kLayerTexture = 0x000, kSpriteTexture = 0x004;  // u32 handles
inline constexpr uint32_t kMovieTexture = 0x008, kExtraTexture = 0x00C;   // u32 handles
inline constexpr uint32_t kPanelTexture = 0x010;                          // u32 handle
inline constexpr uint32_t kRunners = 0x014;                               // 16 x stage8_runner
inline constexpr uint32_t kHitMarks = 0x194;                              // 16 x stage8_mark
inline constexpr uint32_t kRecords = 0x254;  // 6 x kRecordSize bytes: media records
inline constexpr uint32_t kRecordSize = 0x84;
inline constexpr uint32_t kStageTimer = 0x584, kSequenceTimer = 0x588;   // f32
inline constexpr uint32_t kPanelMovieTime = 0x58C, kEscapeTime = 0x590;  // f32
inline constexpr uint32_t kLiveRunners = 0x594, kEscapedCount = 0x595;   // u8
inline constexpr uint32_t kSequencePhase = 0x596;                        // u8 0..2
inline constexpr uint32_t kPanelFrame = 0x598, kShownFrame = 0x59C;      // s32, -1 = none
inline constexpr uint32_t kEscapeFlag = 0x5A0, kWaveCounter = 0x5A1;     // u8
inline constexpr uint32_t kPlayerFlags = 0x5A2;  // u8: 4 shared, else bit p = player p plays
inline constexpr uint32_t kPoints = 0x5A4, kShots = 0x5AC, kHits = 0x5B4;  // s32[2] each
inline constexpr uint32_t kState = 0x5BC;                                  // u8 0..4
inline constexpr uint32_t kReloadLayer = 0x5BD, kWaveLevel = 0x5BE;        // u8
inline constexpr uint32_t kWavePlan = 0x5C0;  // f32[5][6]: per-wave path durations, 0 = none
inline constexpr uint32_t kWaveRowSize = 24;
inline constexpr uint32_t kEscapeVoice = 0x638, kSequenceVoice = 0x63C;  // u32 voice masks
inline constexpr uint32_t kFinaleVoice = 0x644;                          // u32 voice mask
}  // namespace stage8_object

// Media records: 0 and 1 the quiet animation phases, 2 the spawning animation, 3 the ending's
// second part, 4 the panel movie, 5 the failure movie.
inline constexpr uint32_t stage8_record(uint32_t obj, uint32_t i) {
  return obj + stage8_object::kRecords + i * stage8_object::kRecordSize;
}

// `stage8_runner`: 24 bytes.
namespace stage8_runner {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kPath = 0, kReverse = 1;  // u8, s8
inline constexpr uint32_t kTime = 4;                // f32: live from 0, kImgS8Free when free
inline constexpr uint32_t kDuration = 8;            // f32
inline constexpr uint32_t kX = 12, kY = 16;         // f32
inline constexpr uint32_t kVoice = 20;              // u32
}  // namespace stage8_runner

namespace stage8_mark {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kX = 0, kY = 4;  // s32
inline constexpr uint32_t kTimer = 8;      // f32: live while above zero
}  // namespace stage8_mark

// States of the update root.
namespace stage8_state {
inline constexpr uint8_t kPlay = 0, kFailure = 1, kSuccess = 2, kEnding = 3, kFinished = 4;
}

// Image strings: texture and movie names, the sound bank and cues, result labels.
inline constexpr uint32_t kStage8NameLayer = 0x801990C8u, kStage8NameSprite = 0x801990DFu;
inline constexpr uint32_t kStage8NameRecord1 = 0x801990F9u, kStage8NameRecord0 = 0x80199118u;
inline constexpr uint32_t kStage8NameRecord2 = 0x80199136u, kStage8NameRecord3 = 0x80199156u;
inline constexpr uint32_t kStage8NameRecord4 = 0x80199175u;
inline constexpr uint32_t kStage8NameRecord5Finale = 0x80199195u;  // level limit 4 or more
inline constexpr uint32_t kStage8NameRecord5 = 0x801991B8u;        // below 4
inline constexpr uint32_t kStage8NameMovie = 0x801991D7u, kStage8NamePanel = 0x801991E3u;
inline constexpr uint32_t kStage8Bank = 0x801991EFu;
inline constexpr uint32_t kCueStage8Start = 0x80199202u, kCueStage8Escape = 0x8019920Fu;
inline constexpr uint32_t kCueStage8RunnerEnd = 0x80199219u, kCueStage8Hit = 0x80199225u;
inline constexpr uint32_t kCueStage8Spawn = 0x8019922Eu;
inline constexpr uint32_t kStage8NameLayerReload = 0x80199238u;
inline constexpr uint32_t kCueStage8Wave = 0x80199255u, kCueStage8Phase0 = 0x80199261u;
inline constexpr uint32_t kCueStage8Finale0 = 0x80199276u, kCueStage8Finale1 = 0x80199281u;
inline constexpr uint32_t kCueStage8Finale2 = 0x80199287u;
inline constexpr uint32_t kStage8FmtNumber = 0x8019928Eu;
inline constexpr uint32_t kStage8LabelHits = 0x80199291u, kStage8LabelAccuracy = 0x80199298u;
inline constexpr uint32_t kStage8LabelClear = 0x801992A7u, kStage8LabelPerfect = 0x801992B6u;
inline constexpr uint32_t kStage8LabelRemaining = 0x801992C4u, kStage8LabelTotal = 0x801992D0u;

// f32 image constants. Several serve more than one role; the roles are listed.
inline constexpr uint32_t kImgS8StageTime = 0x8038AEB8u;  // the stage's time at create
inline constexpr uint32_t kImgS8Zero = 0x8038AEBCu;       // every timer's idle value
inline constexpr uint32_t kImgS8Free = 0x8038AEC0u;  // a free runner's time; reversed direction
inline constexpr uint32_t kImgS8EscapeIdle = 0x8038AEC4u;  // escape_time at create
// The end of the path; the accuracy cap; the disturbance's end; the gauge's full fraction.
inline constexpr uint32_t kImgS8One = 0x8038AEC8u;
inline constexpr uint32_t kImgS8TimerClamp = 0x8038AECCu;  // the stage time left after 6 escapes
inline constexpr uint32_t kImgS8RunnerZ = 0x8038AED0u;
inline constexpr uint32_t kImgS8TrailSpeed = 0x8038AED4u;
inline constexpr uint32_t kImgS8TrailAngle = 0x8038AED8u;  // also the debris burst's angle
// The strong part of a disturbance; the success fade's end; a new mark's timer; burst x.
inline constexpr uint32_t kImgS8Mid = 0x8038AEDCu;
inline constexpr uint32_t kImgS8GlowAngle = 0x8038AEE0u;
inline constexpr uint32_t kImgS8ProbeRadius = 0x8038AEE4u;  // also spark speeds
inline constexpr uint32_t kImgS8HitZ = 0x8038AEE8u;
inline constexpr uint32_t kImgS8ConeMin = 0x8038AEECu, kImgS8ConeMax = 0x8038AEF0u;
inline constexpr uint32_t kImgS8MarkSpin = 0x8038AEF4u;
inline constexpr uint32_t kImgS8RandScale = 0x8038AEF8u;  // rand() to 0..1
inline constexpr uint32_t kImgS8MarkFade = 0x8038AEFCu;   // also the panel flicker's spread
inline constexpr uint32_t kImgS8MarkScale = 0x8038AF00u;
inline constexpr uint32_t kImgS8Level = 0x8038AF04u;  // 0..1 to a grey level
inline constexpr uint32_t kImgS8MarkSize = 0x8038AF08u;
inline constexpr uint32_t kImgS8FlickerBase = 0x8038AF18u;  // also the finale bursts' last z
// The late part of the stage; the countdown's first part; the disturbance's time jump.
inline constexpr uint32_t kImgS8Late = 0x8038AF28u;
inline constexpr uint32_t kImgS8SlowStep = 0x8038AF2Cu;  // also the finale rumble's duration
inline constexpr uint32_t kImgS8FastStep = 0x8038AF30u;
inline constexpr uint32_t kImgS8ReleasePoint = 0x8038AF34u;
inline constexpr uint32_t kImgS8EndingSplit = 0x8038AF38u;
inline constexpr uint32_t kImgS8DimScale = 0x8038AF3Cu;
inline constexpr uint32_t kImgS8JumpBase = 0x8038AF40u, kImgS8JumpScale = 0x8038AF44u;
inline constexpr uint32_t kImgS8DimLevel = 0x8038AF48u;
inline constexpr uint32_t kImgS8Rumble = 0x8038AF4Cu;  // also the first bar's height
// The finale's bursts (some also serve the wave plan and the HUD, named there).
inline constexpr uint32_t kImgS8Burst1Z = 0x8038AF50u, kImgS8Burst2Y = 0x8038AF54u;
inline constexpr uint32_t kImgS8Burst2Z = 0x8038AF58u;      // also the wave plan's random spread
inline constexpr uint32_t kImgS8Burst2Speed = 0x8038AF5Cu;  // also the gauge's escape divisor
inline constexpr uint32_t kImgS8Burst2Speed4 = 0x8038AF60u;
inline constexpr uint32_t kImgS8Burst3Y = 0x8038AF64u;  // also the time text's x
inline constexpr uint32_t kImgS8Burst3Speed = 0x8038AF68u;
inline constexpr uint32_t kImgS8Burst3Speed4 = 0x8038AF6Cu;  // also the second bar's height
inline constexpr uint32_t kImgS8FadeBase = 0x8038AF70u, kImgS8FadeSlope = 0x8038AF74u;
inline constexpr uint32_t kImgS8Bar1Y = 0x8038AF78u, kImgS8Bar2Y = 0x8038AF7Cu;
inline constexpr uint32_t kImgS8GaugeWidth = 0x8038AF80u, kImgS8GaugeRight = 0x8038AF84u;
inline constexpr uint32_t kImgS8GaugeY = 0x8038AF88u, kImgS8GaugeHeight = 0x8038AF8Cu;
inline constexpr uint32_t kImgS8TextY = 0x8038AF90u, kImgS8TextX0 = 0x8038AF94u;
inline constexpr uint32_t kImgS8TextX1 = 0x8038AF98u;  // also the wave durations' base factor
inline constexpr uint32_t kImgS8Countdown = 0x8038AF9Cu;
inline constexpr uint32_t kImgS8GlowAfter = 0x8038AFA0u;
inline constexpr uint32_t kImgS8WaveBase = 0x8038AFA4u, kImgS8WavePairs = 0x8038AFA8u;
}  // namespace stages
