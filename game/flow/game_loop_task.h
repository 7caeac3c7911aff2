// Scene 2's background work: the game-loop task (a self-running play on a job thread), scene 2's
// exit hook and the drawing of the message sequence, with the words they share with the scene-2
// starter on the main thread (see also display_jobs.h for the display jobs beside it).
#pragma once
#include <cstdint>

#include "game/flow/attract.h"
#include "game/flow/demo_captions.h"
#include "game/flow/display_jobs.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace flow {
// Exit hook of scene 2: the exit routine of the current attract screen, the texture panel, the
// volume outside the attract scene, the flow script.
GUEST_DECL(scene2_exit, 8000F87C, void());
// Job function: r3 = guest address of the two parameter words (first and second selector of the
// play selection); plays one self-running round and leaves the attract task state at 0.
GUEST_DECL(game_loop_task, 8000F8F4, void(uint32_t params));
// r3 kind, r4 alpha (low byte), f1-f4 left, top, right, bottom: the message panel with the
// dimming bands around it.
GUEST_DECL(message_panel_draw, 800117F8,
           void(int8_t kind, uint8_t alpha, float left, float top, float right, float bottom));
// Draws the current step of the message sequence (the demo captions), if one is held.
GUEST_DECL(message_sequence_draw, 800119B4, void());

// caption_table: 64-byte records (two 32-byte lines), record first x 3 + second; the second
// table holds the alternative texts.
inline constexpr uint32_t kCaptionTable = 0x801A9640u;
inline constexpr uint32_t kCaptionTableAlt = 0x801A9340u;
inline constexpr uint32_t kCaptionRecordSize = 64, kCaptionLineSize = 32;

// Strings of the game image: diagnostics (debug_print and debug_print_alt print nothing), the
// flow script's name format (first, second) and the two labels.
inline constexpr uint32_t kLoopStateMessage = 0x80186898u;  // also the display jobs'
inline constexpr uint32_t kLoopSelectionMessage = 0x801868B5u;
inline constexpr uint32_t kLoopScriptNameFormat = 0x801868EFu;
inline constexpr uint32_t kLoopSharedTimeout = 0x801868FFu;
inline constexpr uint32_t kLoopLabel = 0x80186940u;
inline constexpr uint32_t kLoopLabelMessage = 0x80186934u;  // while a message sequence exists

// Image constants.
inline constexpr uint32_t kLoopClockOffset = 0x80389738u;  // f64: the session stopwatch's offset
// f32: largest frame time; also what the display jobs store as their movie_source +16.
inline constexpr uint32_t kLoopMaxDt = 0x80389740u;
inline constexpr uint32_t kLoopCaptionEnd = 0x80389744u;        // f32
inline constexpr uint32_t kLoopCaptionFadeScale = 0x80389748u;  // f32
inline constexpr uint32_t kLoopCaptionFadeStart = 0x8038974Cu;  // f32
// f32: x factor of all texts and y factor of the label; the text page's centring factor.
inline constexpr uint32_t kLoopTextX = 0x80389750u;
// f32: y factor of caption line 1; the text page's step after its first line.
inline constexpr uint32_t kLoopCaption1Y = 0x80389754u;
inline constexpr uint32_t kLoopCaption1Scale = 0x80389758u;  // f32
inline constexpr uint32_t kLoopCaption2Y = 0x8038975Cu;      // f32
inline constexpr uint32_t kLoopCaption2Scale = 0x80389760u;  // f32
inline constexpr uint32_t kLoopLabelYMessage = 0x80389764u;  // f32
inline constexpr uint32_t kLoopLabelScale = 0x80389768u;     // f32
// f32 of the message sequence: opening zoom, fades, dimming and the texture extent.
inline constexpr uint32_t kMessageDimNumerator = 0x803898E0u;
inline constexpr uint32_t kMessageDimDivisor = 0x803898E4u;
inline constexpr uint32_t kMessageExtent = 0x803898E8u;  // texture extent and text scale
inline constexpr uint32_t kMessageZoomEnd = 0x803898F8u;
inline constexpr uint32_t kMessageZoom = 0x803898FCu;
inline constexpr uint32_t kMessageFadeOut = 0x80389900u;
inline constexpr uint32_t kMessageAlphaScale = 0x80389904u;
inline constexpr uint32_t kMessageFadeInRef = 0x80389908u;
inline constexpr uint32_t kMessageFadeInEnd = 0x8038990Cu;
}  // namespace flow

// Hand-over word between the starter and the running job:
// 0 idle, 1 started, 2 setting up, 3 ready, 4 go, 5 playing, 6 finishing.
inline constexpr uint32_t kGameLoopState = flow::kAttractTaskState;             // u32
inline constexpr uint32_t kGameLoopStopRequest = flow::kAttractSequenceActive;  // u8: ends at 1
inline constexpr uint32_t kStarterRoutineIndex = flow::kAttractScreenIndex;     // u8
inline constexpr uint32_t kMessageSequence = flow::kDemoCaptions;               // u32: block or 0
using flow::kCurrentScene;                                        // u32: the scene manager's index
using flow::kLoopFrameFlag;                                       // u8: set every frame of a job
inline constexpr uint32_t kSharedResourcesEnabled = 0x80388170u;  // u8
inline constexpr uint32_t kSharedResourcesBusy = 0x80388D38u;     // u32: update skipped while set
inline constexpr uint32_t kSharedNode = 0x803887B0u;              // u32: node transformed per frame
using flow::kInstanceTables;                                      // u32[4]
inline constexpr uint32_t kScreenWidthF = flow::kViewWidth;       // f32
inline constexpr uint32_t kScreenHeightF = flow::kViewHeight;     // f32
inline constexpr uint32_t kScreenWidthI = flow::kViewWidthPx;     // u32
inline constexpr uint32_t kScreenHeightI = flow::kViewHeightPx;   // u32
inline constexpr uint32_t kPictureCountdown = flow::kAttractScreenTimer;  // f32

// The starter's routine table: 12-byte entries {enter, update, exit}.
inline constexpr uint32_t kStarterRoutines = flow::kAttractScreenTable;

// game_record (+0x68 on: three selections of 540 bytes per first selector, 1620 bytes each).
using flow::kGameRecord;
inline constexpr uint32_t kSelectionRecords = 0x801EC8A0u;
inline constexpr uint32_t kSelectionStride1 = 1620, kSelectionStride2 = 540;
inline constexpr uint32_t kSelectionSharedArg = 128;  // argument of game_shared_resources_load
inline constexpr uint32_t kSelectionNameRef = 256;    // u32 -> u32 -> name string
inline constexpr uint32_t kGameRecordShowFlag = kGameRecord + 0x2A;  // u8

// game_settings (84 bytes).
using flow::kGameSettings;
inline constexpr uint32_t kSettingsLevel = kGameSettings + 0x20;         // s32
inline constexpr uint32_t kSettingsFlowArg = kGameSettings + 0x24;       // u32
inline constexpr uint32_t kSettingsVolume = kGameSettings + 0x2C;        // u8, 0..32
inline constexpr uint32_t kSettingsPictureShown = kGameSettings + 0x52;  // u8
inline constexpr uint32_t kSettingsAltTexts = kGameSettings + 0x53;      // u8

// Caption tables: 64-byte records (two 32-byte lines), first * 3 + second.
using flow::kCaptionTable, flow::kCaptionTableAlt;

// player_aim_records: two 32-byte records (+0 x, +4 y, +12 trigger, +16 HUD refresh).
inline constexpr uint32_t kPlayerAimRecords = 0x801EE8A0u;

// message_sequence block (16 bytes) and its 184-byte step records.
inline constexpr uint32_t kMsgStep = 0;       // u8
inline constexpr uint32_t kMsgStepCount = 1;  // u8
inline constexpr uint32_t kMsgSteps = 4;      // u32
inline constexpr uint32_t kMsgCountdown = 8;  // f32
inline constexpr uint32_t kMsgTexture = 12;   // s32
inline constexpr uint32_t kMsgStepSize = 184;
inline constexpr uint32_t kStepKind = 4;  // s8
inline constexpr uint32_t kStepLeft = 8, kStepTop = 12, kStepRight = 16, kStepBottom = 20;
inline constexpr uint32_t kStepLineX = 24, kStepLineY = 28;  // + 8 * line
inline constexpr uint32_t kStepLineText = 56;                // + 32 * line

// movie_source (132 bytes; the jobs keep theirs on the stack).
inline constexpr uint32_t kMovieSourceSize = 132;
inline constexpr uint32_t kMovieFrames = 4;   // u32
inline constexpr uint32_t kMovieHeight = 8;   // u16
inline constexpr uint32_t kMovieWidth = 10;   // u16
inline constexpr uint32_t kMovieFps = 12;     // f32
inline constexpr uint32_t kMovieSecond = 16;  // f32

void f_8000F87C(Ctx* c);  // scene2_exit
void f_8000F8F4(Ctx* c);  // game_loop_task
void f_800117F8(Ctx* c);  // message_panel_draw
void f_800119B4(Ctx* c);  // message_sequence_draw
void f_8001000C(Ctx* c);  // movie_display_task
void f_80010858(Ctx* c);  // movie_display_task_b
void f_80011FAC(Ctx* c);  // timed_picture_step_a
void f_800120A8(Ctx* c);  // timed_picture_step_b
void f_80012210(Ctx* c);  // timed_picture_step_c
void f_800124E4(Ctx* c);  // timed_text_screen_step
void f_80012A20(Ctx* c);  // text_roll_start_forward
void f_80012A40(Ctx* c);  // text_roll_step_forward
void f_80012A60(Ctx* c);  // text_roll_stop_forward
