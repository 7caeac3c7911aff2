// Scoring: adds points to or takes them from a player's score.
#include "game/play/scoring.h"

#include <algorithm>

#include "game/play/players.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace pr = player_record;
namespace res = player_result;

// Changes the score of the record that receives the named player's points by `sign` x points,
// multiplied by min(combo / 4 + 1, 10) when use_combo is set and that record's combo is
// non-zero. Only a player in play scores; in partner mode player 1's points go to player 0.
//
// The result is computed from the receiving record's own score and clamped to 0..9,999,999, so
// a negative amount stops at 0 when added and at the maximum when taken away, and a partner's
// deduction lowers the shared score. (Tested against the named player's own score, player 1's
// zero in partner mode, the wrap checks would zero the shared score at every deduction and set
// it to the maximum at every negative addition.)
void change_score(Ctx*, uint32_t player, int32_t points, uint8_t use_combo, int64_t sign) {
  if (player > 1) return;
  const uint32_t named = play::player(player);
  if (RS32(named + pr::kState) != pr::kStateInPlay) return;
  const uint32_t target =
      (R8(named + pr::kPartnerMode) != 0 && player != 0) ? play::player(0) : named;
  const uint32_t combo = R16(target + pr::kCombo);
  int64_t change = points;
  if (use_combo != 0 && combo != 0)
    change *= std::min<uint32_t>(combo / 4 + 1, kComboMultiplierMax);
  const uint32_t score = target + pr::kResult + res::kScore;
  const int64_t now = int64_t(RS32(score)) + sign * change;
  W32(score, uint32_t(int32_t(std::clamp<int64_t>(now, 0, kScoreMax))));
}
}  // namespace

GUEST_FN(800866A8, 204, play::player_add_score) {
  change_score(c, c->r[3], int32_t(c->r[4]), uint8_t(c->r[5]), 1);
}

GUEST_FN(80086774, 200, play::player_deduct_score) {
  change_score(c, c->r[3], int32_t(c->r[4]), uint8_t(c->r[5]), -1);
}
