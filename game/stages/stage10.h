// Stage 10: a shooting gallery. Eight pop-up figures in three rows rise from behind their rails
// between the strips of a backdrop picture; shots are tested against a silhouette mask, plain
// figures earn points and movie figures cost them, and a clock ends the stage.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace stages {
// r3 figure index, f1 frame time: steps the figure's state machine and draws it (nothing for an
// index of 8 or more, without a stage object, or in the idle and hit states).
GUEST_DECL(stage10_figure_update, 8007C79C, void(uint32_t figure, float dt));
// r3 score slot (not read), r4 figure index, r5 x, r6 y: tests the point against the figure as
// drawn and the silhouette mask; 1 a plain figure was hit, -1 a movie figure, 0 a miss.
GUEST_DECL(stage10_figure_hit_test, 8007D0E4,
           int32_t(uint32_t slot, uint32_t figure, int32_t x, int32_t y));
// The stage's create job: builds the object, loads the picture, the mask and the movie.
GUEST_DECL(stage10_create, 8007D4A8, void());
// f1 frame time: the stage's frame; 1 once the clock has run out (or without an object).
GUEST_DECL(stage10_update, 8007DB10, uint32_t(float dt));
// The stage's destroy job: pays the stage points, releases the textures and the object.
GUEST_DECL(stage10_destroy, 8007E204, void());
// Writes stage 10's result rows (adding the streak and completion bonuses to the stage points)
// and creates the results display. Needs a stage object.
GUEST_DECL(stage10_setup_fill, 8007E324, void());
// f1 frame time: counts the start requests down and starts the figures of those due.
GUEST_DECL(stage10_queue_step, 8007E724, void(float dt));
// r3 figure (low byte), r4 bob flag, f1 delay, f2 move time, f3 hold time: queues a start;
// 1 queued, 0 queue full, -1 refused (no object, figure 8 or more, not enough stage time left).
GUEST_DECL(stage10_queue_add, 8007E8C4,
           int32_t(uint8_t figure, int8_t bob, float delay, float move, float hold));
// r3 pattern 0-7, f1 move time, f2 hold time, f3 delay step, f4 bob probability: queues a wave
// of seven figures (nothing for a pattern of 8 or more).
GUEST_DECL(stage10_wave_queue, 8007E988,
           void(uint8_t pattern, float move, float hold, float step, float bob_chance));
// f1 frame time: feeds the queue with single figures and, late in the stage, one wave. Needs a
// stage object.
GUEST_DECL(stage10_schedule_step, 8007EDD0, void(float dt));
// r3 first-player flag, r4 x, r5 y: records a penalty mark centred on the point.
GUEST_DECL(stage10_mark_add, 8007F25C, void(uint8_t first_player, int32_t x, int32_t y));
// f1 frame time: ages and draws the penalty marks.
GUEST_DECL(stage10_marks_draw, 8007F358, void(float dt));

// stage10_object_ptr: guest address of the stage object, 0 = none.
inline constexpr uint32_t kStage10Object = 0x80388CC0u;
inline constexpr int32_t kStage10Category = 5;
inline constexpr uint32_t kStage10Figures = 8;
inline constexpr uint32_t kStage10Requests = 16, kStage10Marks = 16;
// The silhouette mask: 512 rows of 83 bytes, non-zero = opaque; the file holds exactly that.
inline constexpr uint32_t kStage10MaskRows = 512, kStage10MaskColumns = 83;
inline constexpr uint32_t kStage10MaskSize = kStage10MaskRows * kStage10MaskColumns;

namespace stage10_object {
inline constexpr uint32_t kSize = 0xABD0;
inline constexpr uint32_t kBackground = 0x0000;    // u32 texture: strips, figure image, marks
inline constexpr uint32_t kMovie = 0x0004;         // media_record of the inset movie
inline constexpr uint32_t kFigures = 0x0088;       // 8 x stage10_figure
inline constexpr uint32_t kHitMask = 0x02E8;       // 512 x 83 bytes
inline constexpr uint32_t kQueue = 0xA8E8;         // 16 x spawn_request
inline constexpr uint32_t kMarks = 0xAA28;         // 16 x penalty_mark
inline constexpr uint32_t kTimeLeft = 0xABA8;      // f32 stage clock
inline constexpr uint32_t kScheduleTime = 0xABAC;  // f32 scheduler timer
inline constexpr uint32_t kMissed = 0xABB0;        // u16 plain figures that closed unhit
inline constexpr uint32_t kStreak = 0xABB2;        // u16 at +4s: current run of good hits
inline constexpr uint32_t kBestStreak = 0xABB4;    // u16 at +4s: longest run
inline constexpr uint32_t kPenaltyHits = 0xABBA;   // u16[2] hits on movie figures
inline constexpr uint32_t kGoodHits = 0xABBE;      // u16[2] hits on plain figures
inline constexpr uint32_t kPoints = 0xABC4;        // s32[2] stage points, never below 0
inline constexpr uint32_t kActive = 0xABCC;        // u8[2] player in play at creation
inline constexpr uint32_t kSharedSlot = 0xABCE;    // u8: both players score into slot 0
}  // namespace stage10_object

// stage10_figure: 76 bytes, figure t at object + kFigures + kSize * t.
namespace stage10_figure {
inline constexpr uint32_t kSize = 76;
inline constexpr uint32_t kX = 0x00;                           // s32 centre x
inline constexpr uint32_t kBaseY = 0x04;                       // s32 rail line
inline constexpr uint32_t kLeft = 0x08, kTop = 0x0C;           // s32 as drawn this frame
inline constexpr uint32_t kWidth = 0x10, kHeight = 0x14;       // s32 drawn size
inline constexpr uint32_t kInsetX = 0x18, kInsetY = 0x1C;      // s32 inset, from left and top
inline constexpr uint32_t kInsetW = 0x20, kInsetH = 0x24;      // s32
inline constexpr uint32_t kMoveTime = 0x28, kHoldTime = 0x2C;  // f32
inline constexpr uint32_t kState = 0x30;                       // s32 0-6
inline constexpr uint32_t kStateTime = 0x34;                   // f32
inline constexpr uint32_t kVoice = 0x38;                       // u32 sound handle
inline constexpr uint32_t kMovieTexture = 0x3C;                // u32, 0 = none
inline constexpr uint32_t kRow = 0x40;                         // u8 1 back, 2 middle, 3 front
inline constexpr uint32_t kIsMovie = 0x41;                     // s8
inline constexpr uint32_t kMovieTime = 0x44;                   // f32
inline constexpr uint32_t kMovieFrame = 0x48;                  // s32
// States: idle, rising, up, closing (a plain figure not shot), rising with a bob, hit, dropping.
inline constexpr int32_t kIdle = 0, kRising = 1, kUp = 2, kClosing = 3, kBobbing = 4, kHit = 5,
                         kDropping = 6;
}  // namespace stage10_figure

// spawn_request: 20 bytes at object + kQueue + kSize * i.
namespace spawn_request {
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kSlot = 0x00;  // s8 figure, negative (0xFF) = free
inline constexpr uint32_t kDelay = 0x04, kMoveTime = 0x08, kHoldTime = 0x0C;  // f32
inline constexpr uint32_t kState = 0x10;                                      // u32 1 or 4
}  // namespace spawn_request

// penalty_mark: 24 bytes at object + kMarks + kSize * i.
namespace penalty_mark {
inline constexpr uint32_t kSize = 24;
inline constexpr uint32_t kLife = 0x00;                   // f32, free when not above zero
inline constexpr uint32_t kLeft = 0x04, kTop = 0x08;      // s32
inline constexpr uint32_t kWidth = 0x0C, kHeight = 0x10;  // s32 80
inline constexpr uint32_t kFirstPlayer = 0x14;            // u8
}  // namespace penalty_mark

// Image strings: the sound bank and cues, file names, formats and result labels.
inline constexpr uint32_t kStage10Bank = 0x80199400u;
inline constexpr uint32_t kCueStage10Closing = 0x80199413u, kCueStage10Up = 0x8019941Eu;
inline constexpr uint32_t kCueStage10MovieHitStrong = 0x80199429u;  // live setting 5 or more
inline constexpr uint32_t kCueStage10MovieHit = 0x80199436u;
inline constexpr uint32_t kCueStage10HitA = 0x8019943Fu, kCueStage10HitB = 0x8019944Bu;
inline constexpr uint32_t kStage10NamePicture = 0x80199456u, kStage10NameMask = 0x80199470u;
inline constexpr uint32_t kStage10MaskTag = 0x8019948Au, kStage10NameMovie = 0x8019948Du;
inline constexpr uint32_t kStage10FmtMovieTexture = 0x801994ABu;
inline constexpr uint32_t kCueStage10Start = 0x801994B7u, kStage10FmtNumber = 0x801994C7u;
inline constexpr uint32_t kStage10LabelHits = 0x801994CAu, kStage10LabelPenalties = 0x801994DDu;
inline constexpr uint32_t kStage10LabelStreaks = 0x801994EBu, kStage10LabelBonus = 0x801994F7u;
inline constexpr uint32_t kStage10LabelTotal = 0x80199505u, kCueStage10Spawn = 0x8019950Bu;

// f32 image constants. Several serve more than one use; the name gives the first.
inline constexpr uint32_t kImgS10Unit = 0x8038B120u;  // closing length; back depth; clock x;
                                                      // request margin; fade fraction
inline constexpr uint32_t kImgS10DepthMid = 0x8038B124u;
inline constexpr uint32_t kImgS10DepthFront = 0x8038B128u;  // also the wave's move time
inline constexpr uint32_t kImgS10Zero = 0x8038B12Cu;        // every timer's rest value
inline constexpr uint32_t kImgS10HitTime = 0x8038B130u;     // also the wave's delay step
inline constexpr uint32_t kImgS10RiseScale = 0x8038B134u;   // risen share of the height
inline constexpr uint32_t kImgS10RandScale = 0x8038B138u;   // rand & 0x7FFF to a fraction
inline constexpr uint32_t kImgS10Spark = 0x8038B13Cu;       // spark speed; mark life; closing
inline constexpr uint32_t kImgS10ConeMin = 0x8038B140u, kImgS10ConeMax = 0x8038B144u;
inline constexpr uint32_t kImgS10TextZ = 0x8038B148u;     // also the closing curve's base
inline constexpr uint32_t kImgS10BobEnd = 0x8038B14Cu;    // also the bob threshold of h
inline constexpr uint32_t kImgS10EndPhase = 0x8038B150u;  // also the closing sparks' divisor
inline constexpr uint32_t kImgS10BobTurn = 0x8038B154u, kImgS10BobSlope = 0x8038B158u;
inline constexpr uint32_t kImgS10MaskColumnScale = 0x8038B168u;
inline constexpr uint32_t kImgS10MaskRowScale = 0x8038B16Cu;
inline constexpr uint32_t kImgS10DepthHitFront = 0x8038B170u;  // also the base share of h
inline constexpr uint32_t kImgS10BurstSpeed = 0x8038B174u, kImgS10BurstAngle = 0x8038B178u;
inline constexpr uint32_t kImgS10BurstSpeed2 = 0x8038B17Cu;
inline constexpr uint32_t kImgS10StageTime = 0x8038B180u;
inline constexpr uint32_t kImgS10OverlayValue = 0x8038B184u;
inline constexpr uint32_t kImgS10Spread = 0x8038B188u;  // shot spread; text y offset; end pace
inline constexpr uint32_t kImgS10TextY = 0x8038B18Cu;
inline constexpr uint32_t kImgS10Quad0Top = 0x8038B190u, kImgS10Quad0Height = 0x8038B194u;
inline constexpr uint32_t kImgS10Quad1Top = 0x8038B198u, kImgS10Quad1Height = 0x8038B19Cu;
inline constexpr uint32_t kImgS10Points0X = 0x8038B1A0u, kImgS10Points1X = 0x8038B1A4u;
inline constexpr uint32_t kImgS10WaveAt = 0x8038B1A8u;
inline constexpr uint32_t kImgS10WaveHoldPair = 0x8038B1ACu, kImgS10WaveHoldSolo = 0x8038B1B0u;
inline constexpr uint32_t kImgS10PaceBase = 0x8038B1B4u, kImgS10PaceSlope = 0x8038B1B8u;
inline constexpr uint32_t kImgS10PacePair = 0x8038B1BCu;
inline constexpr uint32_t kImgS10MarkReplace = 0x8038B1C0u, kImgS10MarkFade = 0x8038B1C4u;
}  // namespace stages
