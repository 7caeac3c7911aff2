// The player module's start routines: the start button of a player (new start, continue,
// special action), the refill of lives in the play scene and the start of partner mode. Every
// start and continue is paid from the shared play counter.
#include "game/play/player_start.h"

#include "game/effects/status_display.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_frame.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "sdk/crt/crt.h"

namespace {
namespace pr = play::player_record;
namespace sdp = effects::status_display_player;
namespace ss = play::session_state;

// Scene 5 is required by every check here. Play state 4 admits player_start_scene, while
// in_play_scene_play looks for state 0 of the same scene.
constexpr int32_t kPlayScene = 5, kPlayStateRefill = 4;

uint32_t status_block(uint32_t i) { return effects::kStatusDisplayRecord + i * sdp::kSize; }
int32_t state_of(uint32_t i) { return RS32(play::player(i) + pr::kState); }
// Down counts as active, so a player in the continue countdown can still buy a refill or open
// partner mode; idle and ready players do not count.
bool active(uint32_t i) {
  const int32_t s = state_of(i);
  return s == pr::kStateInPlay || s == pr::kStateDown;
}
// Moves the raw 32-bit word with no float conversion, so the bit pattern arrives unchanged.
void copy_f32(uint32_t to, uint32_t from) { W32(to, R32(from)); }

void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, play::kPlayerCueBank, name); }
uint32_t player_cue(uint32_t i) { return i == 0 ? play::kCuePlayer0 : play::kCuePlayer1; }

// Mode test: the play scene runs in its play state 0.
bool in_play_scene_play() {
  return RS32(flow::kCurrentScene) == kPlayScene && RS32(scenes::kPlayState) == 0;
}

// The timers, lives and state of a start or continue of record p, with status block i.
void start_setup(uint32_t p, uint32_t i, uint8_t lives) {
  // Shared by new start, continue and refill. Lives are replaced, not added to, and the state
  // becomes in play at once, so a caller that tests states afterwards already sees this player as
  // playing. In partner mode the callers pass record 0 with status block 0.
  copy_f32(p + pr::kRampTimer, play::kImgTimerFloor);
  copy_f32(p + pr::kContinueTimer, play::kImgContinueTime);
  W8(p + pr::kLives, lives);
  copy_f32(p + pr::kHitTimer, play::kImgHitTimeStart);
  copy_f32(p + pr::kTimer70, play::kImgHitTimeStart);
  copy_f32(p + pr::kCommitTimer, play::kImgCommitTime);
  W8(status_block(i) + sdp::kHitFeedback, 0);
  copy_f32(status_block(i) + sdp::kRunTime, play::kImgHitTimeStart);
  W32(p + pr::kState, uint32_t(pr::kStateInPlay));
  // in_play_step counts this guard down to the timer floor frame by frame.
  copy_f32(p + pr::kGuardTimer, play::kStartGuardTime);
}

// A continue counts in the result and raises the score by 1, outside the score's clamps.
void continue_count(uint32_t p) {
  // The continue count is 16 bits wide and wraps from 65535 to 0.
  const uint32_t r = p + pr::kResult;
  W16(r + play::player_result::kContinues, uint16_t(R16(r + play::player_result::kContinues) + 1));
  W32(r + play::player_result::kScore, R32(r + play::player_result::kScore) + 1);
}

// base + (x / divisor) * range, x the low 15 bits of rand, one rounding per step.
float random_interval(Ctx* c) {
  // x lies in 0 to 32767, and x = 0 gives exactly the base. The division, product and sum stay
  // separate because merging them could change the last bit of the result.
  const int32_t x = crt::rand(c) & 0x7FFF;
  const float q = sgl_div(float(x), K(play::kImgEventDivisor));
  return sgl_add(K(play::kImgEventBase), sgl_mul(q, K(play::kImgEventRange)));
}

void hud_retrigger(Ctx* c, uint32_t i) {
  play::hud_trigger(c, play::player(i) + pr::kHud, 1, 1, i);
  // commit_step plays its reminder cue once this count reaches 15, so clearing it restarts that
  // count.
  W8(play::player(i) + pr::kCount80, 0);
}

// The ramp fields of a new start: the image's switch picks one constant for all three.
// Returns false when the switch left through its default (the routine ends there).
bool ramp_values(Ctx* c, uint32_t p) {
  const uint32_t w = R32(play::kStartRampSetting);
  // A setting of 10 or more skips the table and leaves the ramp fields as player_record_init left
  // them; the start still goes on.
  if (w >= play::kRampSwitchCount) return true;
  uint32_t k;
  // The table word, not the index, decides the constant. Setting 3 reads the word at 0x801C4374 +
  // 12 = 0x801C4380, and if that holds 0x80086C08 the ramp starts from kImgRamp3.
  const uint32_t word = R32(play::kRampSwitchTable + 4 * w);
  switch (word) {
    case 0x80086BCC:
      k = play::kImgRamp0;
      break;
    case 0x80086BE0:
      k = play::kImgRamp1;
      break;
    case 0x80086BF4:
      k = play::kImgRamp2;
      break;
    case 0x80086C08:
      k = play::kImgRamp3;
      break;
    case 0x80086C1C:
      k = play::kImgRamp4;
      break;
    case 0x80086C30:
      k = play::kImgTimerFloor;
      break;
    case 0x80086C44:
      k = play::kImgRamp6;
      break;
    case 0x80086C58:
      k = play::kImgRamp7;
      break;
    case 0x80086C6C:
      k = play::kImgRamp8;
      break;
    case 0x80086C80:
      k = play::kImgRamp9;
      break;
    default:
      tail_call(c, word);
      return false;
  }
  // All three fields start equal; in_play_step later raises only kRampValue, by kRampStep per
  // interval.
  copy_f32(p + pr::kRampValue, k);
  copy_f32(p + pr::kRampBaseB, k);
  copy_f32(p + pr::kRampBaseA, k);
  return true;
}

// Payment comes first, so a refused start returns 0 before any cue and with the player's record
// untouched.
int32_t new_start(Ctx* c, uint32_t i) {
  const uint32_t p = play::player(i);
  // Only the low 16 bits of the stored count are kept: 65537 would arrive as 1. The reload happens
  // even if the payment is then refused.
  W16(flow::kGameRecord + flow::game_record::kCounter,
      uint16_t(R32(flow::kSaveBlock + flow::save_block::kStoredCount)));
  if (flow::game_counter_consume(c, uint8_t(i), 0, 0, 1) != 1) return 0;
  cue(c, play::kCueNewStart);
  cue(c, player_cue(i));
  // Must precede start_setup, whose timers a full initialisation would otherwise reset. State,
  // lives and partner mode are outside its reach, which is why they are written separately below.
  play::player_record_init(c, i, 1, 1);
  copy_f32(p + pr::kTimer8C, play::kImgContinueTime);
  W8(p + pr::kFlag31, R8(video::kAimPointerAbsolute) == 0 ? 1 : 0);
  // The tail-called code has left its result in r3; it is handed back because player_start writes
  // its return value into r3 again.
  if (!ramp_values(c, p)) return int32_t(c->r[3]);
  start_setup(p, i, R8(play::kStartLives));
  hud_retrigger(c, i);
  WF32(p + pr::kEventTimer, random_interval(c));
  // A new start ends partner mode, whoever presses.
  W8(play::player(1) + pr::kPartnerMode, 0);
  // Both bytes must agree: continue_play reads the presser's own, while special_action and
  // player_start_scene read player 0's.
  W8(play::player(0) + pr::kPartnerMode, 0);
  if (!in_play_scene_play()) copy_f32(status_block(i) + sdp::kPopupTime, play::kImgTimerFloor);
  return 1;
}

int32_t continue_play(Ctx* c, uint32_t i) {
  const uint32_t p = play::player(i);
  // Reset also when the continue is then refused.
  copy_f32(p + pr::kPlayTimer, play::kImgTimerFloor);
  if (R8(p + pr::kPartnerMode) == 0) {
    if (flow::game_counter_consume(c, uint8_t(i), 0, 1, 1) != 1) return 0;
    cue(c, player_cue(i));
    start_setup(p, i, R8(play::kStartLives));
    continue_count(p);
    play::player_hud_commit_steps(c, p);
    play::player_combo_end(c, i, 0);
    play::player_bonus_pay(c, i, 0, 0u);
    // Read after start_setup, so the continuing player already counts. If player 1 continues while
    // player 0 plays, both is true; if player 0 is down, it is false.
    const bool both = state_of(0) == pr::kStateInPlay && state_of(1) == pr::kStateInPlay;
    scenes::game_stats_play_begin(c, 1, both ? 1 : 0, 0);
    if (!in_play_scene_play()) copy_f32(status_block(i) + sdp::kPopupTime, play::kImgTimerFloor);
    return 1;
  }
  // Partner continue: player 0's record plays, whichever player pressed.
  if (flow::game_counter_consume(c, 0, 1, 1, 1) != 1) return 0;
  cue(c, player_cue(i));
  scenes::game_stats_play_begin(c, 1, 0, 1);
  const uint32_t p0 = play::player(0);
  start_setup(p0, 0, R8(play::kPartnerLives));
  continue_count(p0);
  // Player 1 needs only its state back, since lives and countdown live in record 0; countdown_step
  // idles both players together at game over.
  W32(play::player(1) + pr::kState, uint32_t(pr::kStateInPlay));
  play::player_hud_commit_steps(c, p0);
  play::player_hud_commit_steps(c, play::player(1));
  play::player_combo_end(c, 0, 0);
  play::player_bonus_pay(c, 0, 0, 0u);
  return 1;
}

// A player in play spends a stocked special action; the result is always 0.
int32_t special_action(Ctx* c, uint32_t i) {
  if (RS32(flow::kCurrentScene) != kPlayScene) return 0;
  const uint32_t s = R32(play::kSessionState);
  // Without a session record there is nothing to arm (the guest would read low memory).
  if (s == 0) return 0;
  if (R32(s + ss::kShotCountOther) == 0 && R32(s + ss::kBehaviourResult) == 0) return 0;
  // Refused while an owner is set and its timer has not dropped below the floor; an owner of -1 or
  // an expired timer lets a new action through.
  if (int8_t(R8(s + ss::kSpecialOwner)) != -1 &&
      RF32(s + ss::kSpecialTimer) >= K(play::kImgTimerFloor))
    return 0;
  int32_t chosen = -1;
  if (R8(play::player(0) + pr::kPartnerMode) != 0) {
    // Partners share their stock, and the lowest index holding any pays. If only player 1 has
    // stock, it is chosen even when player 0 pressed.
    for (uint32_t k = 0; k < 2 && chosen < 0; ++k)
      if (R8(play::player(k) + pr::kSpecialStock) != 0) chosen = int32_t(k);
  } else if (R8(play::player(i) + pr::kSpecialStock) != 0) {
    chosen = int32_t(i);
  }
  if (chosen < 0) return 0;
  // With kBonusAtStart non-zero the stock is not used up, so the action can be repeated.
  if (R32(flow::kBonusAtStart) == 0) W8(play::player(uint32_t(chosen)) + pr::kSpecialStock, 0);
  cue(c, play::kCueSpecial);
  play::special_start(c, uint8_t(chosen));
  return 0;
}
}  // namespace

// The player's state alone decides what the button does. countdown_step also calls this for a down
// player, which then takes the continue path.
GUEST_FN(80086A30, 2484, play::player_start) {
  const uint32_t i = c->r[3];
  int32_t result = 0;
  if (i <= 1) {
    switch (state_of(i)) {
      case pr::kStateIdle:
      case pr::kStateReady:
        result = new_start(c, i);
        break;
      case pr::kStateDown:
        result = continue_play(c, i);
        break;
      case pr::kStateInPlay:
        result = special_action(c, i);
        break;
      default:
        sys::debug_print(c, play::kFmtBadState);
        break;
    }
  }
  c->r[3] = uint32_t(result);
}

GUEST_FN(800873E4, 1228, play::player_start_scene) {
  const uint32_t i = c->r[3];
  c->r[3] = 0;
  if (RS32(flow::kCurrentScene) != kPlayScene || RS32(scenes::kPlayState) != kPlayStateRefill)
    return;
  if (i > 1) return;
  const uint32_t p = play::player(i);
  const uint8_t pm = R8(play::player(0) + pr::kPartnerMode);
  if (pm != 1 && !active(i)) return;
  if (pm == 0) {
    // The bound is kPartnerLives even outside partner mode, though the refill sets kStartLives.
    // With a bound of 5, a player holding 5 lives is turned away before anything is charged, and
    // one holding 4 may buy.
    if (!(R8(p + pr::kLives) < R8(play::kPartnerLives))) return;
    if (flow::game_counter_consume(c, uint8_t(i), 0, 1, 1) != 1) return;
    // Unlike in continue_play, a down partner counts here too.
    const bool both = active(0) && active(1);
    scenes::game_stats_play_begin(c, 1, both ? 1 : 0, 0);
    start_setup(p, i, R8(play::kStartLives));
    continue_count(p);
    play::player_hud_commit_steps(c, p);
  } else {
    const uint32_t p0 = play::player(0);
    if (!(R8(p0 + pr::kLives) < R8(play::kPartnerLives))) return;
    if (flow::game_counter_consume(c, 0, 1, 1, 1) != 1) return;
    scenes::game_stats_play_begin(c, 1, 0, 1);
    start_setup(p0, 0, R8(play::kPartnerLives));
    continue_count(p0);
    // A down player 1 returns to play along with record 0.
    W32(play::player(1) + pr::kState, uint32_t(pr::kStateInPlay));
    play::player_hud_commit_steps(c, p0);
    play::player_hud_commit_steps(c, play::player(1));
  }
  c->r[3] = 1;
}

GUEST_FN(800878B0, 708, play::player_start_alt) {
  c->r[3] = 0;
  // Exactly one player must be active: with none or both the sum is 0 or 2 and nothing is charged.
  if ((active(0) ? 1 : 0) + (active(1) ? 1 : 0) != 1) return;
  if (flow::game_counter_consume(c, 0, 1, 0, 1) == 0) return;
  cue(c, play::kCuePartnerStart);
  // Both records are cleared in full, so the player already in play also loses the totals gathered
  // so far.
  play::player_record_init(c, 0, 1, 1);
  play::player_record_init(c, 1, 1, 1);
  scenes::game_stats_play_begin(c, 0, 0, 1);
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  copy_f32(p0 + pr::kRampTimer, play::kImgTimerFloor);
  copy_f32(p0 + pr::kTimer8C, play::kImgContinueTime);
  W8(p0 + pr::kFlag31, R8(video::kAimPointerAbsolute) == 0 ? 1 : 0);
  W8(status_block(0) + sdp::kHitFeedback, 0);
  copy_f32(p0 + pr::kContinueTimer, play::kImgContinueTime);
  W8(p0 + pr::kLives, R8(play::kPartnerLives));
  copy_f32(p0 + pr::kHitTimer, play::kImgHitTimeStart);
  // player_update advances the hit timer of both records, so player 1 needs its own start value;
  // the other timers set here belong to record 0.
  copy_f32(p1 + pr::kHitTimer, play::kImgHitTimeStart);
  copy_f32(p0 + pr::kTimer70, play::kImgHitTimeStart);
  copy_f32(p0 + pr::kCommitTimer, play::kImgCommitTime);
  copy_f32(status_block(0) + sdp::kRunTime, play::kImgHitTimeStart);
  copy_f32(p0 + pr::kGuardTimer, play::kStartGuardTime);
  W32(p1 + pr::kState, uint32_t(pr::kStateInPlay));
  W32(p0 + pr::kState, uint32_t(pr::kStateInPlay));
  // Player 1's own byte is what makes countdown_step and player_results_settle leave early for it,
  // so that record 0 alone is counted down and settled.
  W8(p1 + pr::kPartnerMode, 1);
  W8(p0 + pr::kPartnerMode, 1);
  WF32(p0 + pr::kEventTimer, random_interval(c));
  hud_retrigger(c, 0);
  // Each record has its own HUD element, so both are triggered although they share lives.
  hud_retrigger(c, 1);
  c->r[3] = 1;
}
