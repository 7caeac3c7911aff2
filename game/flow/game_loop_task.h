// Scene 2's background work: the game-loop task (a self-running play on a job thread), the
// display jobs beside it, and the words they share with the scene-2 starter on the main thread.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// Hand-over word between the starter and the running job:
// 0 idle, 1 started, 2 setting up, 3 ready, 4 go, 5 playing, 6 finishing.
inline constexpr uint32_t kGameLoopState = 0x80388780u;        // u32
inline constexpr uint32_t kGameLoopStopRequest = 0x80388784u;  // u8: the frame loop ends at 1
inline constexpr uint32_t kStarterRoutineIndex = 0x80388785u;  // u8: entry of the starter's table
inline constexpr uint32_t kMessageSequence = 0x80388788u;      // u32: message_sequence block or 0
inline constexpr uint32_t kLoopFrameFlag = 0x80388871u;        // u8: set every frame of a job
inline constexpr uint32_t kCurrentScene = 0x8038885Cu;         // u32: the scene manager's index
inline constexpr uint32_t kSharedResourcesEnabled = 0x80388170u;  // u8
inline constexpr uint32_t kSharedResourcesBusy = 0x80388D38u;     // u32: update skipped while set
inline constexpr uint32_t kSharedNode = 0x803887B0u;              // u32: node transformed per frame
inline constexpr uint32_t kInstanceTables = 0x8038884Cu;          // u32[4]
inline constexpr uint32_t kScreenWidthF = 0x803888C4u;            // f32
inline constexpr uint32_t kScreenHeightF = 0x803888C0u;           // f32
inline constexpr uint32_t kScreenWidthI = 0x803888BCu;            // u32
inline constexpr uint32_t kScreenHeightI = 0x803888B8u;           // u32
inline constexpr uint32_t kPictureCountdown = 0x803887A0u;  // f32: timer of the screen routines

// The starter's routine table: 12-byte entries {enter, update, exit}.
inline constexpr uint32_t kStarterRoutines = 0x801A9940u;

// game_record (+0x68 on: three selections of 540 bytes per first selector, 1620 bytes each).
inline constexpr uint32_t kGameRecord = 0x801EC838u;
inline constexpr uint32_t kSelectionRecords = 0x801EC8A0u;
inline constexpr uint32_t kSelectionStride1 = 1620, kSelectionStride2 = 540;
inline constexpr uint32_t kSelectionSharedArg = 128;  // argument of game_shared_resources_load
inline constexpr uint32_t kSelectionNameRef = 256;    // u32 -> u32 -> name string
inline constexpr uint32_t kGameRecordShowFlag = kGameRecord + 0x2A;  // u8

// game_settings (84 bytes).
inline constexpr uint32_t kGameSettings = 0x801EE1F0u;
inline constexpr uint32_t kSettingsLevel = kGameSettings + 0x20;         // s32
inline constexpr uint32_t kSettingsFlowArg = kGameSettings + 0x24;       // u32
inline constexpr uint32_t kSettingsVolume = kGameSettings + 0x2C;        // u8, 0..32
inline constexpr uint32_t kSettingsPictureShown = kGameSettings + 0x52;  // u8
inline constexpr uint32_t kSettingsAltTexts = kGameSettings + 0x53;      // u8

// Caption tables: 64-byte records (two 32-byte lines), first * 3 + second.
inline constexpr uint32_t kCaptionTable = 0x801A9640u, kCaptionTableAlt = 0x801A9340u;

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
void f_80012A20(Ctx* c);  // camera_sound_cue_a_forward
void f_80012A40(Ctx* c);  // camera_view_update_forward
void f_80012A60(Ctx* c);  // camera_sound_cue_b_forward
