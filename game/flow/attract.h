// The attract scene (scene 2): its small-data globals, the screen table of the game image, the
// records it shares with the rest of the game, the attract screens' textures and countdown, and
// the demo caption script. Everything is big-endian guest memory at fixed guest addresses.
#pragma once
#include <cstdint>

#include "game/flow/attract_screens.h"
#include "game/flow/demo_captions.h"
#include "game/flow/display_jobs.h"
#include "game/flow/game_record.h"
#include "game/flow/text_page.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace flow {
// Enter hook of scene 2: the screen sequence at screen 0, the texture panel, the attract volume.
GUEST_DECL(attract_scene_enter, 8000F188, void());
// r3 the game record (not read), f1 frame time: serves the players' start requests and the
// both-aims-idle screen; the OR of the player_start results.
GUEST_DECL(attract_join_check, 8000F210, uint32_t(uint32_t record, float dt));
// Update hook of scene 2 (game_tasks_start), f1 frame time: steps the screens, starts the
// attract tasks; the scene to request (3 when a player has started, else 0).
GUEST_DECL(attract_scene_update, 8000F414, uint32_t(float dt));
// Draw hook of scene 2: does nothing.
GUEST_DECL(attract_scene_draw, 8000F878, void());

// ---- Small data -------------------------------------------------------------------------------
// attract_task_state (game_loop_state of the tasks), s32: the hand-shake with the attract task,
// one of AttractTaskState.
inline constexpr uint32_t kAttractTaskState = 0x80388780u;
// attract_sequence_active, u8: 1 while the screens are stepped; a task's frame loop
// (game_loop_stop_request) ends when it reads 1.
inline constexpr uint32_t kAttractSequenceActive = 0x80388784u;
inline constexpr uint32_t kAttractScreenIndex = 0x80388785u;      // u8: current screen 0..10
inline constexpr uint32_t kAttractDemoIndex = 0x8038877Cu;        // u8: last demo record 0..11
inline constexpr uint32_t kAttractDisplayVariant = 0x8038877Du;   // u8: next display task 0..3
inline constexpr uint32_t kAttractRotationCounter = 0x80388128u;  // u8: task rotation 0..5
inline constexpr uint32_t kAttractAimIdleTimer = 0x80388778u;     // f32: both aims idle, seconds
// loop_frame_flag, u8: set to 1 by every update of the attract scene and every frame of its
// tasks; the scene manager reads it.
inline constexpr uint32_t kLoopFrameFlag = 0x80388871u;

// attract_screen_table (game image): 11 records {enter, update, exit} of guest function
// addresses, record r at + 12r; a zero word means no routine. Screens 0..9 cycle, 2 + p is
// player p's join screen, 10 the both-aims-idle screen.
inline constexpr uint32_t kAttractScreenTable = 0x801A9940u;
namespace attract_screen {
inline constexpr uint32_t kEnter = 0, kUpdate = 4, kExit = 8, kSize = 12, kCount = 11;
}  // namespace attract_screen

// Image constants (f32).
inline constexpr uint32_t kAttractIdleThreshold = 0x80389730u;  // idle time before a task starts
inline constexpr uint32_t kAttractAimTimeout = 0x80389728u;     // both-aims-idle timeout
// 0.0: the aim timer's rest value; the starting play time, the fourth float of the tasks' texts,
// the rotation angle of their quads.
inline constexpr uint32_t kImgZero = 0x8038972Cu;
}  // namespace flow

// ---- Scene state (small data) ---------------------------------------------------------------
using flow::kAttractAimIdleTimer;
using flow::kAttractDemoIndex;
using flow::kAttractDisplayVariant;
using flow::kAttractRotationCounter;
using flow::kAttractScreenIndex;
using flow::kAttractSequenceActive;
using flow::kAttractTaskState;
inline constexpr uint32_t kAttractTaskBlock = 0x80388D3Eu;  // u8: no task starts while set
inline constexpr uint32_t kAttractUpdatedFlag = flow::kLoopFrameFlag;  // u8: set by every update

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
using flow::kAttractScreenTable;
inline constexpr uint32_t kAttractScreenRecord = 12;
inline constexpr uint32_t kAttractScreenEnter = 0, kAttractScreenUpdate = 4, kAttractScreenExit = 8;
inline constexpr uint32_t kAttractCycleLength = 10;  // screens 0..9 cycle
inline constexpr uint32_t kAttractJoinScreen = 2;    // + player index
inline constexpr uint32_t kAttractAimIdleScreen = 10;

// Image constants (single floats).
using flow::kAttractAimTimeout;
using flow::kAttractIdleThreshold;
inline constexpr uint32_t kAttractAimTimerRest = flow::kImgZero;
inline constexpr uint32_t kAttractTimerResetValue = flow::kAttractImageTime;

// Job tags and task functions.
inline constexpr uint32_t kDemoJobTag = 0x47164716u;
inline constexpr uint32_t kGameLoopTask = 0x8000F8F4u;  // game_loop_task (game_loop_task.h)
inline constexpr uint32_t kDisplayTaskA = flow::movie_display_task;
inline constexpr uint32_t kDisplayTaskB = flow::movie_display_task_b;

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
using flow::kAttractPreviewIndex;
using flow::kAttractPreviewTexture;
using flow::kAttractScreenTimer;
using flow::kAttractTextures;
using flow::kAttractTextureSlots;
inline constexpr uint32_t kAttractPreviewName = flow::kAttractPreviewRecord;
using flow::kAttractStatsCounter;
using flow::kAttractStatsPage;
using flow::kAttractStatsSecond;

// The file-backed object of the stage preview.
struct attract_preview_movie {
  static constexpr uint32_t address = flow::kAttractPreviewMovie;
  static constexpr uint32_t width = 8;    // u16
  static constexpr uint32_t height = 10;  // u16
  static constexpr uint32_t open = 28;    // u32: non-zero while open
  static constexpr uint32_t close = 60;   // u32: guest address of its close routine
};

// Preview table of the game image: 8 records, +0 name record's name, +32 movie file name.
struct attract_preview_entry {
  static constexpr uint32_t address = flow::kAttractPreviewTable;
  static constexpr uint32_t size = 560;
  static constexpr uint32_t count = 8;
  static constexpr uint32_t name = 0;
  static constexpr uint32_t file = 32;
};

// Name records that file_name_resolve indexes.
inline constexpr uint32_t kNameRecords = 0x80255EA0u;
inline constexpr uint32_t kNameRecordSize = 132;

// ---- Demo caption script --------------------------------------------------------------------
using flow::kDemoCaptions;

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
