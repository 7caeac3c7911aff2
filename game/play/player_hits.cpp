// Player hits: whether a player takes a hit, the guard time it gives, the lives, the move into
// the continue countdown on the last life, the per-kind hit counters and the hit feedback; and
// the ordinary enemy attack that aims at the two players in turn.
#include "game/play/player_hits.h"

#include "game/effects/status_display.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/player_update.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "runtime/cpu.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
namespace sdp = effects::status_display_player;

bool on_field(int32_t s) { return s == pr::kStateInPlay || s == pr::kStateReady; }
// A turn outside 0..1 names no player.
bool turn_ready(int32_t i) {
  return i >= 0 && i <= 1 && on_field(RS32(play::player(uint32_t(i)) + pr::kState));
}
bool guard_out(uint32_t i) {
  return RF32(play::player(i) + pr::kGuardTimer) == K(play::kImgTimerFloor);
}

void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, play::kPlayerCueBank, name); }

// The hit cues of the kind, then the flash of the player's status block.
void feedback_of(Ctx* c, uint32_t i, int32_t kind) {
  if (kind == play::kHitKindSparkA || kind == play::kHitKindSparkB) {
    cue(c, play::kCueHitSpark);
  } else if (kind != play::kHitKindSilent) {
    cue(c, play::kCueHitFirst);
    cue(c, play::kCueHitSecond);
  }
  W8(effects::kStatusDisplayRecord + i * sdp::kSize + sdp::kHitFeedback, 1);
}

// The per-kind hit counter; a kind outside the statistics block is not counted.
void count_kind(Ctx* c, uint32_t p, int32_t kind) {
  scenes::game_stats_count_c(c, kind);
  if (kind < 0 || uint32_t(kind) >= pr::kStatsSize) return;
  const uint32_t a = p + pr::kStats + uint32_t(kind);
  W8(a, uint8_t(R8(a) + 1));
}

// The HUD element of record q may be triggered again by a hit once it has run long enough.
bool hud_retrigger(Ctx* c, uint32_t q, uint32_t i) {
  if ((R32(q + pr::kHud + he::kFlags) & he::kFlagRetrigger) == 0) return false;
  if (!(RF32(q + pr::kHud + he::kAge) >= K(play::kImgCommitInterval))) return false;
  play::hud_trigger(c, q + pr::kHud, 1, 1, i);
  W8(q + pr::kCount80, 0);
  return true;
}

// The last life: the player goes down and the continue countdown starts.
void go_down(Ctx* c, uint32_t p, uint32_t i, int8_t feedback, int32_t kind) {
  count_kind(c, p, kind);
  W8(p + pr::kLives, 0);
  if (R8(p + pr::kPartnerMode) == 0) {
    scenes::game_stats_noop(c, i, RF32(p + pr::kPlayTimer));
  } else {
    W32(play::player(1) + pr::kState, uint32_t(pr::kStateDown));
    scenes::game_stats_noop(c, 0u, RF32(p + pr::kPlayTimer));
  }
  W32(p + pr::kState, uint32_t(pr::kStateDown));
  W32(p + pr::kContinueTimer, R32(play::kImgDownCountdown));
  W32(p + pr::kHitTimer, R32(play::kImgTimerFloor));
  W32(p + pr::kHitKind, uint32_t(kind));
  W32(p + pr::kIdleGauge, R32(play::kImgTimerFloor));
  if (feedback != 0) feedback_of(c, i, kind);
  play::player_hold_release(c, i, 0);
  play::player_combo_end(c, i, 1);
  play::player_bonus_pay(c, i, 0, 0u);
  // Countdowns already running move onto the whole-number boundaries of the new one.
  for (uint32_t j = 0; j < pr::kPlayerCount; ++j) {
    if (j == i) continue;
    const uint32_t q = play::player(j);
    if (RS32(q + pr::kState) != pr::kStateDown) continue;
    const float t = RF32(q + pr::kContinueTimer);
    if (t == K(play::kImgDownCountdown)) continue;
    const float whole = float(fctiwz(c, t));
    WF32(q + pr::kContinueTimer, sgl_add(whole, K(play::kImgBlinkPeriod)));
  }
}
}  // namespace

GUEST_FN(80088480, 1432, play::player_take_hit) {
  uint32_t i = c->r[3];
  const int8_t feedback = int8_t(c->r[4]);
  const int32_t kind = int32_t(c->r[5]);
  c->r[3] = 0;
  if (i > 1) return;
  if (RS32(play::kNoDamageMode) == 1) return;
  if (i == 1 && R8(play::player(1) + pr::kPartnerMode) != 0) i = 0;
  const uint32_t p = play::player(i);
  const int32_t state = RS32(p + pr::kState);
  if (!on_field(state)) return;
  const float guard = RF32(p + pr::kGuardTimer);
  const float floor = K(play::kImgTimerFloor);
  if (guard < floor) return;
  // A running special protects everyone; without a session there is none.
  const uint32_t session = R32(play::kSessionState);
  if (session != 0 && RF32(session + play::session_state::kSpecialTimer) >= floor) return;
  if (kind == play::kHitKindSpaced) {
    if (!(sgl_sub(K(play::kHitGuardTime), guard) >= K(play::kImgKind4Spacing))) return;
  } else if (guard != floor) {
    return;
  }
  if (R8(p + pr::kLives) == 1 && state == pr::kStateInPlay) {
    go_down(c, p, i, feedback, kind);
    c->r[3] = 1;
    return;
  }
  if (state != pr::kStateReady) {
    W8(p + pr::kLives, uint8_t(R8(p + pr::kLives) - 1));
    count_kind(c, p, kind);
  }
  W32(p + pr::kGuardTimer, R32(play::kHitGuardTime));
  W32(p + pr::kHitTimer, R32(play::kImgTimerFloor));
  W32(p + pr::kHitKind, uint32_t(kind));
  if (feedback != 0) feedback_of(c, i, kind);
  if (!hud_retrigger(c, p, i) && R8(p + pr::kPartnerMode) != 0)
    hud_retrigger(c, play::player(1), i);
  c->r[3] = 1;
}

GUEST_FN(80088A18, 296, play::player_hit_in_turn) {
  const int8_t feedback = int8_t(c->r[3]);
  const int32_t p = RS8(play::kHitTurn);
  const int32_t q = (p + 1) % 2;
  int32_t result = -1;
  if (turn_ready(p) && guard_out(uint32_t(p))) {
    if (play::player_take_hit(c, uint32_t(p), feedback, play::kHitKindAttack) == 1)
      result = RS8(play::kHitTurn);
    if (turn_ready(q)) W8(play::kHitTurn, uint8_t(int8_t((RS8(play::kHitTurn) + 1) % 2)));
  } else if (turn_ready(q) && guard_out(uint32_t(q))) {
    W8(play::kHitTurn, uint8_t(q));
  }
  c->r[3] = uint32_t(result);
}
