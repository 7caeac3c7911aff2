// The attract scene, scene 2: steps the attract screens of the screen table, watches the two
// players' start requests and, once the game has idled long enough, starts a demo or a display
// task on a job thread and lends it the screen.
//
// The task and the scene share attract_task_state without locks (guest threads run one at a
// time): 0 idle, 1 started, 2 loading, 3 ready, 4 screen lent, 5 running, 6 ending.
#include "game/draw2d/ranking_board.h"
#include "game/flow/attract.h"
#include "game/flow/attract_screens.h"
#include "game/flow/display_jobs.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/play/player_start.h"
#include "game/scenes/ranking_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/file_sets.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"

using namespace flow;

namespace {

struct DisplayTask {
  uint32_t fn, arg;
};
// Display variants in the order they take turns (tags in kDisplayJobTags).
constexpr DisplayTask kDisplayTasks[4] = {
    {movie_display_task.addr, 1},
    {movie_display_task_b.addr, 0},
    {movie_display_task.addr, 0},
    {movie_display_task_b.addr, 1},
};

uint32_t screen_record(uint32_t index) {
  return kAttractScreenTable + attract_screen::kSize * index;
}

// Calls the enter or exit routine of a screen when the table has one; the record address and
// the index go in r3 and r4 as the game leaves them (the routines ignore them).
void screen_call(Ctx* c, uint32_t index, uint32_t which) {
  uint32_t rec = screen_record(index);
  uint32_t fn = R32(rec + which);
  if (fn != 0) call(c, fn, rec, index);
}

// Updates a screen with the frame time; true when it has finished (a missing update routine
// finishes at once).
bool screen_update(Ctx* c, uint32_t index, float dt) {
  uint32_t rec = screen_record(index);
  uint32_t fn = R32(rec + attract_screen::kUpdate);
  if (fn == 0) return true;
  return int8_t(call<uint32_t>(c, fn, rec, index, dt)) != 0;
}

// Leaves the current screen and enters `index`, with the sequence active again.
void switch_screen(Ctx* c, uint32_t index) {
  W8(kAttractSequenceActive, 1);
  screen_call(c, R8(kAttractScreenIndex), attract_screen::kExit);
  W8(kAttractScreenIndex, index);
  screen_call(c, index, attract_screen::kEnter);
}

// Master volume byte for a settings level 0..32: low 8 bits of level x 255 / 32.
uint32_t master_volume(uint32_t level) { return ((level * 255u) >> 5) & 0xFFu; }

bool demo_record_usable(uint32_t k) {
  uint32_t names =
      R32(sys::kFileSetTable + sys::file_set_record::kSize * k + sys::file_set_record::kNames);
  return names != 0 && R8(R32(names)) != 0;
}

// Starts the next demo: the first usable file-set record after the last one shown. False when
// no record is usable (the search stops after one round; the game would search forever).
bool start_demo(Ctx* c) {
  uint32_t k = R8(kAttractDemoIndex);
  for (uint32_t tries = 0; tries < sys::kFileSetRecords; ++tries) {
    k = k + 1 >= sys::kFileSetRecords ? 0 : k + 1;
    if (demo_record_usable(k)) {
      W8(kAttractDemoIndex, k);
      sys::job_start_flags_b(c, kDemoJobTag, game_loop_task.addr, k / 3, k % 3);
      return true;
    }
    irq_check(c);
  }
  return false;
}

void start_display_task(Ctx* c) {
  uint32_t v = R8(kAttractDisplayVariant) % 4;
  const DisplayTask& t = kDisplayTasks[v];
  sys::job_start_flags_a(c, kDisplayJobTags[v], t.fn, t.arg);
  W8(kAttractDisplayVariant, (v + 1) % 4);
}

// Starts an attract task when none runs, the game has idled past the threshold and nothing
// holds tasks back. Two demos for every display task while demos are enabled.
void maybe_start_task(Ctx* c) {
  if (RS32(kAttractTaskState) != kTaskIdle) return;
  float idle = RF32(kGameRecord + flow::game_record::kSceneTime);
  if (!(idle > RF32(kAttractIdleThreshold))) return;
  if (R8(scenes::kRankingSkipFlag) != 0) return;
  uint32_t counter = (R8(kAttractRotationCounter) + 1u) % 6;
  W8(kAttractRotationCounter, counter);
  bool started = true;
  if (counter % 3 != 0 && R8(kGameSettings + flow::game_settings::kDemosEnabled) != 0)
    started = start_demo(c);
  else
    start_display_task(c);
  // Without a usable demo record nothing was started: stay idle so that a later frame starts a
  // display task instead of waiting for a task that does not exist.
  if (started) W32(kAttractTaskState, uint32_t(kTaskStarted));
}

}  // namespace

// Scene enter hook: sequence at screen 0, texture panel, the attract scene's volume.
GUEST_FN(8000F188, 136, flow::attract_scene_enter) {
  W32(kAttractTaskState, uint32_t(kTaskIdle));
  W8(kAttractScreenIndex, 0);
  W8(kAttractSequenceActive, 1);
  draw2d::texture_panel_create(c);
  screen_call(c, R8(kAttractScreenIndex), attract_screen::kEnter);
  uint32_t level = R8(kGameSettings + flow::game_settings::kVolumeAttract);
  sound::sound_set_master_volume(c, master_volume(level));
}

// f1 = frame time (r3 = game_record, not read): starts the players who asked to, shows the join
// screen of a request that did not begin play, and shows the both-aims-idle screen once both
// aims have idled past the timeout. r3 = OR of the player_start results.
GUEST_FN(8000F210, 516, flow::attract_join_check) {
  float dt = float(c->f[1][0]);
  uint32_t started = 0;
  for (uint32_t p = 0; p < 2; ++p) {
    if (R32(video::aim(p) + video::aim_record::kRequestB) == 0) continue;
    started |= uint32_t(play::player_start(c, p));
    if (int8_t(started) != 1) {
      screen_call(c, R8(kAttractScreenIndex), attract_screen::kExit);
      W8(kAttractSequenceActive, 1);
      W8(kAttractScreenIndex, attract_screen::kJoin + p);
      screen_call(c, attract_screen::kJoin + p, attract_screen::kEnter);
    }
  }
  if (uint8_t(started) == 0) {
    constexpr int32_t kAimIdle = 2;  // aim state of an idle aim
    if (RS32(video::aim(0) + video::aim_record::kTrigger) == kAimIdle &&
        RS32(video::aim(1) + video::aim_record::kTrigger) == kAimIdle) {
      float timer = RF32(kAttractAimIdleTimer);
      float timeout = RF32(kAttractAimTimeout);
      if (timer < timeout) {
        timer = timer + dt;
        WF32(kAttractAimIdleTimer, timer);
        if (timer >= timeout && !(R8(kAttractSequenceActive) == 1 &&
                                  R8(kAttractScreenIndex) == attract_screen::kAimIdle))
          switch_screen(c, attract_screen::kAimIdle);
      }
    } else {
      W32(kAttractAimIdleTimer, R32(kImgZero));
    }
  }
  c->r[3] = started;
}

// f1 = frame time: one frame of the attract scene. r3 = 3 (play) when a player has started,
// else 0.
GUEST_FN(8000F414, 1124, flow::attract_scene_update) {
  float dt = float(c->f[1][0]);
  uint32_t started = 0;
  if (R8(kGameRecord + flow::game_record::kStartLocked) == 0) {
    started = attract_join_check(c, kGameRecord, dt);
  } else if (R8(kAttractSequenceActive) == 1 && R8(kAttractScreenIndex) == 0) {
    attract_timer_reset(c);
  } else {
    switch_screen(c, 0);
  }
  W8(kLoopFrameFlag, 1);

  if (R8(kAttractSequenceActive) == 0) {
    int32_t state = RS32(kAttractTaskState);
    if (state == kTaskIdle || state == kTaskEnding) W8(kAttractSequenceActive, 1);
  } else {
    maybe_start_task(c);
    uint32_t i = R8(kAttractScreenIndex);
    if (screen_update(c, i, dt)) {
      screen_call(c, i, attract_screen::kExit);
      uint32_t next = (i + 1) % attract_screen::kCycle;
      W8(kAttractScreenIndex, next);
      screen_call(c, next, attract_screen::kEnter);
      if (RS32(kAttractTaskState) == kTaskReady) {
        W8(kAttractSequenceActive, 0);
        W32(kAttractTaskState, uint32_t(kTaskShowing));
      }
    }
  }
  c->r[3] = uint8_t(started) != 0 ? 3 : 0;
}

// Scene draw hook: the screens queue their own drawing.
GUEST_FN(8000F878, 4, flow::attract_scene_draw) {}
