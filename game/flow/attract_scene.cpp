// The attract scene, scene 2: steps the attract screens of the screen table, watches the two
// players' start requests and, once the game has idled long enough, starts a demo or a display
// task on a job thread and lends it the screen.
//
// The task and the scene share attract_task_state without locks (guest threads run one at a
// time): 0 idle, 1 started, 2 loading, 3 ready, 4 screen lent, 5 running, 6 ending.
#include "game/flow/attract.h"
#include "runtime/guest.h"

namespace {

constexpr uint32_t kPlayerStart = 0x80086A30u;
constexpr uint32_t kTexturePanelCreate = 0x80035E68u;
constexpr uint32_t kSoundSetMasterVolume = 0x800A6FFCu;
constexpr uint32_t kJobStartFlagsA = 0x800A574Cu;
constexpr uint32_t kJobStartFlagsB = 0x800A57ACu;
constexpr uint32_t kJoinCheck = 0x8000F210u;
constexpr uint32_t kTimerReset = 0x80011F08u;

struct DisplayTask {
  uint32_t tag, fn, arg;
};
// Display variants in the order they take turns.
constexpr DisplayTask kDisplayTasks[4] = {
    {0x471647F6u, kDisplayTaskA, 1},
    {0x471647F7u, kDisplayTaskB, 0},
    {0x471647FEu, kDisplayTaskA, 0},
    {0x471647FFu, kDisplayTaskB, 1},
};

uint32_t screen_record(uint32_t index) {
  return kAttractScreenTable + kAttractScreenRecord * index;
}

// Calls the enter or exit routine of a screen when the table has one; the record address and
// the index stay in r3 and r4 as the game leaves them.
void screen_call(Ctx* c, uint32_t index, uint32_t which) {
  uint32_t rec = screen_record(index);
  uint32_t fn = R32(rec + which);
  if (fn == 0) return;
  c->r[3] = rec;
  c->r[4] = index;
  c->lr = c->pc;
  dispatch(c, fn);
}

// Updates a screen with the frame time; true when it has finished (a missing update routine
// finishes at once).
bool screen_update(Ctx* c, uint32_t index, float dt) {
  uint32_t rec = screen_record(index);
  uint32_t fn = R32(rec + kAttractScreenUpdate);
  if (fn == 0) return true;
  c->r[3] = rec;
  c->r[4] = index;
  c->f[1][0] = c->f[1][1] = double(dt);
  c->lr = c->pc;
  dispatch(c, fn);
  return int8_t(c->r[3]) != 0;
}

// Leaves the current screen and enters `index`, with the sequence active again.
void switch_screen(Ctx* c, uint32_t index) {
  W8(kAttractSequenceActive, 1);
  screen_call(c, R8(kAttractScreenIndex), kAttractScreenExit);
  W8(kAttractScreenIndex, index);
  screen_call(c, index, kAttractScreenEnter);
}

// Master volume byte for a settings level 0..32: low 8 bits of level x 255 / 32.
uint32_t master_volume(uint32_t level) { return ((level * 255u) >> 5) & 0xFFu; }

bool demo_record_usable(uint32_t k) {
  uint32_t names =
      R32(file_set_record::address + file_set_record::size * k + file_set_record::names);
  return names != 0 && R8(R32(names)) != 0;
}

// Starts the next demo: the first usable file-set record after the last one shown. False when
// no record is usable (the search stops after one round; the game would search forever).
bool start_demo(Ctx* c) {
  uint32_t k = R8(kAttractDemoIndex);
  for (uint32_t tries = 0; tries < file_set_record::count; ++tries) {
    k = k + 1 >= file_set_record::count ? 0 : k + 1;
    if (demo_record_usable(k)) {
      W8(kAttractDemoIndex, k);
      call(c, kJobStartFlagsB, kDemoJobTag, kGameLoopTask, k / 3, k % 3);
      return true;
    }
    irq_check(c);
  }
  return false;
}

void start_display_task(Ctx* c) {
  uint32_t v = R8(kAttractDisplayVariant) % 4;
  const DisplayTask& t = kDisplayTasks[v];
  call(c, kJobStartFlagsA, t.tag, t.fn, t.arg);
  W8(kAttractDisplayVariant, (v + 1) % 4);
}

// Starts an attract task when none runs, the game has idled past the threshold and nothing
// holds tasks back. Two demos for every display task while demos are enabled.
void maybe_start_task(Ctx* c) {
  if (RS32(kAttractTaskState) != kTaskIdle) return;
  float idle = RF32(game_record::address + game_record::idle_time);
  if (!(idle > RF32(kAttractIdleThreshold))) return;
  if (R8(kAttractTaskBlock) != 0) return;
  uint32_t counter = (R8(kAttractRotationCounter) + 1u) % 6;
  W8(kAttractRotationCounter, counter);
  bool started = true;
  if (counter % 3 != 0 && R8(game_settings::address + game_settings::demos_enabled) != 0)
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
  call(c, kTexturePanelCreate);
  screen_call(c, R8(kAttractScreenIndex), kAttractScreenEnter);
  uint32_t level = R8(game_settings::address + game_settings::volume_attract);
  call(c, kSoundSetMasterVolume, master_volume(level));
}

// f1 = frame time (r3 = game_record, not read): starts the players who asked to, shows the join
// screen of a request that did not begin play, and shows the both-aims-idle screen once both
// aims have idled past the timeout. r3 = OR of the player_start results.
GUEST_FN(8000F210, 516, flow::attract_join_check) {
  float dt = float(c->f[1][0]);
  uint32_t started = 0;
  for (uint32_t p = 0; p < 2; ++p) {
    uint32_t aim = player_aim_record::address + player_aim_record::size * p;
    if (R32(aim + player_aim_record::start_request) == 0) continue;
    started |= call<uint32_t>(c, kPlayerStart, p);
    if (int8_t(started) != 1) {
      screen_call(c, R8(kAttractScreenIndex), kAttractScreenExit);
      W8(kAttractSequenceActive, 1);
      W8(kAttractScreenIndex, kAttractJoinScreen + p);
      screen_call(c, kAttractJoinScreen + p, kAttractScreenEnter);
    }
  }
  if (uint8_t(started) == 0) {
    uint32_t aim0 = player_aim_record::address, aim1 = aim0 + player_aim_record::size;
    if (RS32(aim0 + player_aim_record::aim_state) == player_aim_record::kAimIdle &&
        RS32(aim1 + player_aim_record::aim_state) == player_aim_record::kAimIdle) {
      float timer = RF32(kAttractAimIdleTimer);
      float timeout = RF32(kAttractAimTimeout);
      if (timer < timeout) {
        timer = timer + dt;
        WF32(kAttractAimIdleTimer, timer);
        if (timer >= timeout &&
            !(R8(kAttractSequenceActive) == 1 && R8(kAttractScreenIndex) == kAttractAimIdleScreen))
          switch_screen(c, kAttractAimIdleScreen);
      }
    } else {
      W32(kAttractAimIdleTimer, R32(kAttractAimTimerRest));
    }
  }
  c->r[3] = started;
}

// f1 = frame time: one frame of the attract scene. r3 = 3 (play) when a player has started,
// else 0.
GUEST_FN(8000F414, 1124, flow::attract_scene_update) {
  float dt = float(c->f[1][0]);
  uint32_t started = 0;
  if (R8(game_record::address + game_record::start_locked) == 0) {
    c->f[1][0] = c->f[1][1] = double(dt);
    started = call<uint32_t>(c, kJoinCheck, game_record::address);
  } else if (R8(kAttractSequenceActive) == 1 && R8(kAttractScreenIndex) == 0) {
    call(c, kTimerReset);
  } else {
    switch_screen(c, 0);
  }
  W8(kAttractUpdatedFlag, 1);

  if (R8(kAttractSequenceActive) == 0) {
    int32_t state = RS32(kAttractTaskState);
    if (state == kTaskIdle || state == kTaskEnding) W8(kAttractSequenceActive, 1);
  } else {
    maybe_start_task(c);
    uint32_t i = R8(kAttractScreenIndex);
    if (screen_update(c, i, dt)) {
      screen_call(c, i, kAttractScreenExit);
      uint32_t next = (i + 1) % kAttractCycleLength;
      W8(kAttractScreenIndex, next);
      screen_call(c, next, kAttractScreenEnter);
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
