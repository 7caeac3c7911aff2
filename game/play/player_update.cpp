// The players' per-frame update: timers, the in-play step (ramp, guard, hold, HUD commit
// timing), the timed player event, the continue countdown of a down player and its game over,
// and the gauge of down players.
#include "game/play/player_update.h"

#include "game/effects/status_display.h"
#include "game/flow/game_mode.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/object_pool_b.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "sdk/crt/crt.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
namespace te = play::timed_event_record;
namespace ar = video::aim_record;
namespace po = pools::pooled_object;

constexpr int32_t kSceneNoContinue = 9;  // while it runs no continue is taken
constexpr uint8_t kCommitReminderCount = 15;

int32_t state_of(uint32_t i) { return RS32(play::player(i) + pr::kState); }
void add_f32(uint32_t a, float dt) { WF32(a, sgl_add(RF32(a), dt)); }
void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, play::kPlayerCueBank, name); }
bool scene_takes_continues() { return RS32(flow::kCurrentScene) != kSceneNoContinue; }

// base + (x / divisor) * range with x the low 15 bits of rand, each step rounded to single.
float random_scaled(Ctx* c, uint32_t base, uint32_t range) {
  const int32_t x = crt::rand(c) & 0x7FFF;
  const float q = sgl_div(float(x), K(play::kImgEventDivisor));
  return sgl_add(K(base), sgl_mul(q, K(range)));
}

// The timed player event: counts the player's event_timer down; when it runs out, starts the
// shared event if it is idle, re-arms the timer and keeps the other player's timer apart.
void timed_event(Ctx* c, uint32_t i, float dt) {
  const uint32_t p = play::player(i);
  add_f32(p + pr::kEventTimer, -dt);
  if (!(RF32(p + pr::kEventTimer) < K(play::kImgTimerFloor))) return;
  const uint32_t ev = play::kTimedEventRecord;
  if (RS32(ev + te::kPhase) == te::kPhaseIdle) {
    cue(c, play::kCueTimedEvent);
    W32(ev + te::kPhase, uint32_t(te::kPhaseStarted));
    W32(ev + te::kTimer, R32(play::kImgTimedEventTime));
    const float count = random_scaled(c, play::kImgTimedCountBase, play::kImgTimedCountRange);
    W32(ev + te::kCount, uint32_t(fctiwz(c, count)));
    W8(ev + te::kDrawnSide, uint8_t(crt::rand(c) & 1));
  }
  WF32(p + pr::kEventTimer, random_scaled(c, play::kImgEventBase, play::kImgEventRange));
  const uint32_t other = play::player(i == 0 ? 1 : 0) + pr::kEventTimer;
  if (RF32(other) < K(play::kImgEventSpacing)) add_f32(other, K(play::kImgEventPushBack));
}

bool timed_event_due(uint32_t p, uint32_t session) {
  return RS32(play::kTimedEventSetting) >= 1 && RS32(p + pr::kState) == pr::kStateInPlay &&
         R8(session + play::session_state::kScriptEnded) != 1 && R8(p + pr::kSpecialStock) == 0 &&
         R8(p + pr::kLives) != 0;
}

// The chain of hits on a pooled object: released when the object is gone or inactive or the
// chain window has run out. An index outside the pool counts as a missing object.
void hold_step(Ctx* c, uint32_t i, float dt) {
  const uint32_t p = play::player(i);
  if (R16(p + pr::kHeldCount) == 0) return;
  const int32_t held = RS32(p + pr::kHeldObject);
  const uint32_t obj =
      held >= 0 && uint32_t(held) < pools::kPoolBCount ? R32(pools::kPoolBObjects + 4 * held) : 0;
  if (obj == 0 || RF32(p + pr::kHeldTimer) < dt || (R16(obj + po::kFlags) & po::kFlagActive) == 0) {
    play::player_hold_release(c, i, 1);
    W32(p + pr::kHeldTimer, R32(play::kImgTimerFloor));
  } else {
    add_f32(p + pr::kHeldTimer, -dt);
  }
}

// Commit timing of the HUD value: while a value is shown the timer rests; otherwise it runs up
// to the reminder cue and the time-out commit.
void commit_step(Ctx* c, uint32_t p, float dt) {
  if (R32(p + pr::kHud + he::kShown) != 0) {
    W32(p + pr::kCommitTimer, R32(play::kImgCommitTime));
    return;
  }
  if (R8(p + pr::kCount80) >= kCommitReminderCount && R8(p + pr::kCommitCuePlayed) == 0) {
    cue(c, play::kCueCommitReminder);
    W8(p + pr::kCommitCuePlayed, 1);
  }
  const float t = RF32(p + pr::kCommitTimer);
  if (t >= K(play::kImgCommitInterval)) {
    W16(p + pr::kStatCommitTimeouts, uint16_t(R16(p + pr::kStatCommitTimeouts) + 1));
    play::player_hud_commit_steps(c, p);
    W32(p + pr::kCommitTimer, R32(play::kImgCommitTime));
  } else if (t >= K(play::kImgCommitReminder) && R8(p + pr::kCommitCuePlayed) == 0) {
    cue(c, play::kCueCommitReminder);
    W8(p + pr::kCommitCuePlayed, 1);
  } else if (t < K(play::kImgTimerFloor)) {
    W32(p + pr::kCommitTimer, R32(play::kImgTimerFloor));
  } else {
    add_f32(p + pr::kCommitTimer, dt);
  }
}

// State 1 or 3: play time, ramp, guard, hold and HUD commit timing.
void in_play_step(Ctx* c, uint32_t i, float dt) {
  const uint32_t p = play::player(i);
  add_f32(p + pr::kPlayTimer, dt);
  add_f32(p + pr::kSessionTimer, dt);
  add_f32(p + pr::kRampTimer, dt);
  if (RF32(p + pr::kRampTimer) >= K(play::kImgRampInterval)) {
    add_f32(p + pr::kRampValue, K(play::kRampStep));
    W32(p + pr::kRampTimer, R32(play::kImgTimerFloor));
  }
  // A ready player's guard at or below the floor is left as it is.
  const float guard = RF32(p + pr::kGuardTimer);
  if (guard > K(play::kImgTimerFloor) || RS32(p + pr::kState) != pr::kStateReady) {
    if (guard > dt)
      WF32(p + pr::kGuardTimer, sgl_sub(guard, dt));
    else
      W32(p + pr::kGuardTimer, R32(play::kImgTimerFloor));
  }
  hold_step(c, i, dt);
  commit_step(c, p, dt);
}

// State 2: the continue countdown, with a tick cue per whole unit passed, the continue request
// and the fast countdown; its end settles the player's results and ends the game.
void countdown_step(Ctx* c, uint32_t i, float dt) {
  const uint32_t p = play::player(i);
  const uint8_t partner = R8(p + pr::kPartnerMode);
  if (partner == 1 && i != 0) return;  // in partner mode only player 0's record counts down
  if (RF32(p + pr::kContinueTimer) < dt) {
    W8(p + pr::kInSession, 0);
    play::player_results_settle(c, i, 1, 1);
    W8(p + pr::kGameOver, 1);
    W32(p + pr::kState, uint32_t(pr::kStateIdle));
    if (partner != 0) W32(play::player(1) + pr::kState, uint32_t(pr::kStateIdle));
    return;
  }
  const int32_t whole = fctiwz(c, RF32(p + pr::kContinueTimer));
  if (RF32(p + pr::kContinueTimer) < K(play::kImgContinueAccept)) {
    if (partner == 0) {
      if (RS32(video::aim(i) + ar::kTrigger) == 1 && scene_takes_continues())
        play::player_start(c, i);
    } else if ((RS32(video::aim(0) + ar::kTrigger) == 1 ||
                RS32(video::aim(1) + ar::kTrigger) == 1) &&
               scene_takes_continues()) {
      play::player_start(c, 0u);
    }
    if (RS32(video::aim(i) + ar::kRequest) == 1 ||
        (partner != 0 && RS32(video::aim(1) + ar::kRequest) == 1))
      add_f32(p + pr::kContinueTimer, -K(play::kImgBlinkPeriod));
  }
  add_f32(p + pr::kContinueTimer, -dt);
  if (fctiwz(c, RF32(p + pr::kContinueTimer)) != whole) cue(c, play::kCueCountdownTick);
}
}  // namespace

GUEST_FN(80087B74, 232, play::player_idle_gauge_step) {
  const float dt = float(c->f[1][0]);
  const bool active = state_of(0) == pr::kStateInPlay || state_of(1) == pr::kStateInPlay ||
                      RS32(flow::kCurrentScene) == kSceneNoContinue;
  for (uint32_t i = 0; i < pr::kPlayerCount; ++i) {
    if (state_of(i) != pr::kStateDown) continue;
    const uint32_t g = play::player(i) + pr::kIdleGauge;
    if (active) {
      add_f32(g, dt);
      if (RF32(g) > K(play::kImgGaugeMax)) W32(g, R32(play::kImgGaugeMax));
    } else {
      add_f32(g, -dt);
      if (RF32(g) < K(play::kImgTimerFloor)) W32(g, R32(play::kImgTimerFloor));
    }
  }
}

GUEST_FN(80087C5C, 1796, play::player_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t session = R32(play::kSessionState);
  if (session == 0) return;
  add_f32(play::kBlinkPhase, dt);
  if (RF32(play::kBlinkPhase) > K(play::kImgBlinkPeriod))
    add_f32(play::kBlinkPhase, -K(play::kImgBlinkPeriod));
  effects::status_display_player_update(c, dt);
  play::player_idle_gauge_step(c, dt);
  for (uint32_t i = 0; i < pr::kPlayerCount; ++i) {
    const uint32_t p = play::player(i);
    if (timed_event_due(p, session)) timed_event(c, i, dt);
    add_f32(p + pr::kHitTimer, dt);
    add_f32(p + pr::kTimer70, dt);
    play::hud_slot_tick(c, p + pr::kHud, dt);
    switch (RS32(p + pr::kState)) {
      case pr::kStateIdle:
        break;
      case pr::kStateInPlay:
      case pr::kStateReady:
        in_play_step(c, i, dt);
        break;
      case pr::kStateDown:
        countdown_step(c, i, dt);
        break;
      default:
        sys::debug_print(c, play::kFmtBadUpdateState);
        break;
    }
  }
  if (state_of(0) == pr::kStateInPlay || state_of(1) == pr::kStateInPlay)
    scenes::game_stats_accumulate(c, dt);
}
