// The attract scene (scene 2): its small-data globals, the screen table of the game image, the
// records it shares with the rest of the game, the attract screens' textures and countdown, and
// the demo caption script. Everything is big-endian guest memory at fixed guest addresses.
#pragma once
#include <cstdint>

#include "game/flow/game_record.h"

#include "runtime/ctx.h"

// ---- Scene state (small data) ---------------------------------------------------------------
inline constexpr uint32_t kAttractTaskState = 0x80388780u;        // s32: task handshake, below
inline constexpr uint32_t kAttractSequenceActive = 0x80388784u;   // u8: 1 = screens are stepped
inline constexpr uint32_t kAttractScreenIndex = 0x80388785u;      // u8: current screen 0..10
inline constexpr uint32_t kAttractDemoIndex = 0x8038877Cu;        // u8: last demo record 0..11
inline constexpr uint32_t kAttractDisplayVariant = 0x8038877Du;   // u8: next display task 0..3
inline constexpr uint32_t kAttractRotationCounter = 0x80388128u;  // u8: task rotation 0..5
inline constexpr uint32_t kAttractAimIdleTimer = 0x80388778u;     // f32: both aims idle, seconds
inline constexpr uint32_t kAttractTaskBlock = 0x80388D3Eu;        // u8: no task starts while set
inline constexpr uint32_t kAttractUpdatedFlag = 0x80388871u;      // u8: set by every update

// attract_task_state values.
enum AttractTaskState : int32_t {
  kTaskIdle = 0,     // a new task may start
  kTaskStarted = 1,  // started on its job thread
  kTaskLoading = 2,  // written by the task
  kTaskReady = 3,    // the task waits for the screen
  kTaskShowing = 4,  // the screen is lent to the task
  kTaskRunning = 5,  // written by the task
  kTaskEnding = 6,   // the sequence resumes
};

// Screen table of the game image: 11 records {enter, update, exit}; a zero word = no routine.
inline constexpr uint32_t kAttractScreenTable = 0x801A9940u;
inline constexpr uint32_t kAttractScreenRecord = 12;
inline constexpr uint32_t kAttractScreenEnter = 0, kAttractScreenUpdate = 4, kAttractScreenExit = 8;
inline constexpr uint32_t kAttractCycleLength = 10;  // screens 0..9 cycle
inline constexpr uint32_t kAttractJoinScreen = 2;    // + player index
inline constexpr uint32_t kAttractAimIdleScreen = 10;

// Image constants (single floats).
inline constexpr uint32_t kAttractIdleThreshold = 0x80389730u;
inline constexpr uint32_t kAttractAimTimeout = 0x80389728u;
inline constexpr uint32_t kAttractAimTimerRest = 0x8038972Cu;
inline constexpr uint32_t kAttractTimerResetValue = 0x80389930u;

// Job tags and task functions.
inline constexpr uint32_t kDemoJobTag = 0x47164716u;
inline constexpr uint32_t kGameLoopTask = 0x8000F8F4u;
inline constexpr uint32_t kDisplayTaskA = 0x8001000Cu;
inline constexpr uint32_t kDisplayTaskB = 0x80010858u;

// ---- Records shared with the rest of the game (game_record, game_settings: game_record.h) ----
struct player_aim_record {
  static constexpr uint32_t address = 0x801EE8A0u;  // player p at + 32p
  static constexpr uint32_t size = 32;
  static constexpr uint32_t aim_state = 12;      // s32: 2 = idle
  static constexpr uint32_t start_request = 20;  // s32: non-zero when asked to start
  static constexpr int32_t kAimIdle = 2;
};

struct file_set_record {
  static constexpr uint32_t address = 0x801EC8A0u;  // record k at + 540k
  static constexpr uint32_t size = 540;
  static constexpr uint32_t count = 12;
  static constexpr uint32_t names = 256;  // u32: guest address of an array of name addresses
};

// ---- Attract screens ------------------------------------------------------------------------
inline constexpr uint32_t kAttractScreenTimer = 0x803887A0u;  // f32: countdown, seconds
inline constexpr uint32_t kAttractTextures = 0x801E9978u;     // u32[8]: texture handles
inline constexpr uint32_t kAttractTextureSlots = 8;
inline constexpr uint32_t kAttractPreviewTexture = 0x8038879Cu;  // u32: handle from the movie
inline constexpr uint32_t kAttractPreviewIndex = 0x80388798u;    // u8: next preview 0..7
inline constexpr uint32_t kAttractPreviewName = 0x80388130u;     // s32: name record or -1
inline constexpr uint32_t kAttractStatsCounter = 0x80388794u;    // s32: section 0..3
inline constexpr uint32_t kAttractStatsPage = 0x80388790u;       // u8: page 0..10
inline constexpr uint32_t kAttractStatsSecond = 0x80388791u;     // u8: 1 in the second half

// The file-backed object of the stage preview.
struct attract_preview_movie {
  static constexpr uint32_t address = 0x801E9998u;
  static constexpr uint32_t width = 8;    // u16
  static constexpr uint32_t height = 10;  // u16
  static constexpr uint32_t open = 28;    // u32: non-zero while open
  static constexpr uint32_t close = 60;   // u32: guest address of its close routine
};

// Preview table of the game image: 8 records, +0 name record's name, +32 movie file name.
struct attract_preview_entry {
  static constexpr uint32_t address = 0x801A99C8u;
  static constexpr uint32_t size = 560;
  static constexpr uint32_t count = 8;
  static constexpr uint32_t name = 0;
  static constexpr uint32_t file = 32;
};

// Name records that file_name_resolve indexes.
inline constexpr uint32_t kNameRecords = 0x80255EA0u;
inline constexpr uint32_t kNameRecordSize = 132;

// ---- Demo caption script --------------------------------------------------------------------
inline constexpr uint32_t kDemoCaptions = 0x80388788u;  // u32: the script record or 0

struct demo_caption_script {
  static constexpr uint32_t index = 0;      // u8: current caption
  static constexpr uint32_t count = 1;      // u8: 6
  static constexpr uint32_t captions = 4;   // u32: the caption array
  static constexpr uint32_t countdown = 8;  // f32: hold countdown, seconds
  static constexpr uint32_t texture = 12;   // u32: texture handle
  static constexpr uint32_t size = 16;
};

struct demo_caption {
  static constexpr uint32_t start = 0;       // f32: start time on the play clock
  static constexpr uint32_t flag = 4;        // u8
  static constexpr uint32_t placement = 8;   // f32[6]
  static constexpr uint32_t line1_pos = 32;  // f32[2]
  static constexpr uint32_t line2_pos = 40;  // f32[2]
  static constexpr uint32_t heading = 56;    // string
  static constexpr uint32_t line1 = 88;      // string
  static constexpr uint32_t line2 = 120;     // string
  static constexpr uint32_t size = 184;
  static constexpr uint32_t count = 6;
};

// The play-session state record's address (small data); +8 is the play clock (f32).
inline constexpr uint32_t kSessionState = 0x80388DB8u;
inline constexpr uint32_t kSessionPlayClock = 8;

// ---- Entry points ---------------------------------------------------------------------------
void f_8000F188(Ctx* c);  // attract_scene_enter
void f_8000F210(Ctx* c);  // attract_join_check
void f_8000F414(Ctx* c);  // attract_scene_update
void f_8000F878(Ctx* c);  // attract_scene_draw
void f_80010470(Ctx* c);  // timed_text_page_draw
void f_80010F80(Ctx* c);  // demo_captions_create
void f_80011724(Ctx* c);  // demo_captions_step
void f_80011BF0(Ctx* c);  // demo_captions_release
void f_80011C5C(Ctx* c);  // attract_textures_release
void f_80011CC0(Ctx* c);  // attract_stats_enter
void f_80011D30(Ctx* c);  // attract_stats_update
void f_80011E70(Ctx* c);  // attract_image_enter
void f_80011F08(Ctx* c);  // attract_timer_reset
void f_80011F14(Ctx* c);  // attract_image_b_enter
void f_80012188(Ctx* c);  // attract_image_c_enter
void f_800122C4(Ctx* c);  // attract_preview_enter
void f_8001294C(Ctx* c);  // attract_preview_exit
