// The attract scene (scene 2): its hooks, its small-data globals, the screen table of the game
// image, its image constants and the job tags of the attract tasks.
#pragma once
#include <cstdint>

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
// u8: current screen 0..10 (the index scene2_exit reads).
inline constexpr uint32_t kAttractScreenIndex = 0x80388785u;
inline constexpr uint32_t kAttractDemoIndex = 0x8038877Cu;        // u8: last demo record 0..11
inline constexpr uint32_t kAttractDisplayVariant = 0x8038877Du;   // u8: next display task 0..3
inline constexpr uint32_t kAttractRotationCounter = 0x80388128u;  // u8: task rotation 0..5
inline constexpr uint32_t kAttractAimIdleTimer = 0x80388778u;     // f32: both aims idle, seconds
// loop_frame_flag, u8: set to 1 by every update of the attract scene and every frame of its
// tasks; the scene manager reads it.
inline constexpr uint32_t kLoopFrameFlag = 0x80388871u;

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

// attract_screen_table (game image): 11 records {enter, update, exit} of guest function
// addresses, record r at + 12r; a zero word means no routine. Screens 0..9 cycle, 2 + p is
// player p's join screen, 10 the both-aims-idle screen.
inline constexpr uint32_t kAttractScreenTable = 0x801A9940u;
namespace attract_screen {
inline constexpr uint32_t kEnter = 0, kUpdate = 4, kExit = 8;  // u32 routine addresses
inline constexpr uint32_t kSize = 12, kCount = 11;
inline constexpr uint32_t kCycle = 10;    // screens 0..9 cycle
inline constexpr uint32_t kJoin = 2;      // + player index
inline constexpr uint32_t kAimIdle = 10;  // both aims idle
}  // namespace attract_screen

// Image constants (f32).
inline constexpr uint32_t kAttractIdleThreshold = 0x80389730u;  // idle time before a task starts
inline constexpr uint32_t kAttractAimTimeout = 0x80389728u;     // both-aims-idle timeout
// 0.0: the aim timer's rest value; the starting play time, the fourth float of the tasks' texts,
// the rotation angle of their quads.
inline constexpr uint32_t kImgZero = 0x8038972Cu;

// Job tags (opaque words naming the job): the demo, and the four display variants in the order
// they take turns (display_task_a with 1, _b with 0, _a with 0, _b with 1).
inline constexpr uint32_t kDemoJobTag = 0x47164716u;
inline constexpr uint32_t kDisplayJobTags[4] = {0x471647F6u, 0x471647F7u, 0x471647FEu, 0x471647FFu};
}  // namespace flow
