// The players' reset for a new game (both records ready, with their timers, lives and HUD
// element set up) and the retirement of players still waiting for a start.
#include "game/effects/status_display.h"
#include "game/flow/flow_setup.h"
#include "game/play/hud_slots.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace pr = player_record;
namespace sdp = effects::status_display_player;
}  // namespace

// Takes effect only when both records are idle. It leaves both ready, so a second call returns at
// once until each has gone back to idle.
GUEST_FN(8008C00C, 372, play::players_reset_for_game) {
  const uint8_t guard_flag = uint8_t(c->r[3]);
  // One record in play, down or ready is enough to leave both untouched, the HUD elements and
  // status display included.
  if (R32(player(0) + pr::kState) != 0 || R32(player(1) + pr::kState) != 0) return;
  for (uint32_t i = 0; i < pr::kPlayerCount; ++i) {
    const uint32_t rec = player(i);
    const uint32_t status = effects::kStatusDisplayRecord + sdp::kSize * i;
    // Must come before the writes below: the full initialisation zeroes kFlag31 and the results,
    // statistics and special stock, so running it later would undo the 1 stored in kFlag31.
    player_record_init(c, i, 1u, 1u);
    W32(rec + pr::kState, uint32_t(pr::kStateReady));
    W32(rec + pr::kTimer8C, R32(kImgContinueTime));
    W8(rec + pr::kFlag31, 1);
    W32(rec + pr::kRampTimer, R32(kImgTimerFloor));
    W32(rec + pr::kContinueTimer, R32(kImgContinueTime));
    W8(rec + pr::kLives, R8(kStartLives));
    W32(rec + pr::kHitTimer, R32(kImgHitTimeStart));
    W32(rec + pr::kTimer70, R32(kImgHitTimeStart));
    W32(rec + pr::kCommitTimer, R32(kImgCommitTime));
    W8(status + sdp::kHitFeedback, 0);
    W32(status + sdp::kRunTime, R32(kImgHitTimeStart));
    W32(rec + pr::kGuardTimer,
        guard_flag == 0 ? R32(flow::kFlowSetupRecord + flow::flow_setup_record::kResetGuard)
                        : R32(kImgCommitTime));
    hud_trigger(c, rec + pr::kHud, 1, uint8_t(1), i);
    W8(rec + pr::kCount80, 0);
  }
  W8(player(1) + pr::kPartnerMode, 0);
  W8(player(0) + pr::kPartnerMode, 0);
}

// Moves only ready records to idle; a player in play or down keeps that state, and then
// players_reset_for_game still refuses to run.
GUEST_FN(8008C180, 56, play::players_deactivate) {
  for (uint32_t i = 0; i < pr::kPlayerCount; ++i)
    if (RS32(player(i) + pr::kState) == pr::kStateReady)
      W32(player(i) + pr::kState, uint32_t(pr::kStateIdle));
}
