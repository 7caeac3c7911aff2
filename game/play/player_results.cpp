// Player result settlement: closes a player's play into the game totals, the kept totals and the
// per-mode result table.
#include "game/draw2d/name_records.h"
#include "game/flow/game_record.h"
#include "game/play/player_actions.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/bonus_graders.h"
#include "game/pools/session_hooks.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace pr = player_record;
namespace res = player_result;
namespace gr = flow::game_record;

// The larger of the u16 at `best` and `value`, kept at `best`.
void keep_best(uint32_t best, uint32_t value) {
  if (R16(best) < value) W16(best, uint16_t(value));
}
}  // namespace

// The play-mode selectors pick the completion byte and the per-mode table entry. Selectors
// outside 0-3 and 0-2 (the game record holds -1 while no entry is chosen) would index past the
// table into the statistics and the neighbouring record, so the completion byte and the table
// entry are only written for an entry that exists; the kept totals are added either way.
GUEST_FN(8008683C, 500, play::player_results_settle) {
  const uint32_t player = c->r[3];
  const bool settle = int8_t(c->r[4]) != 0;
  const bool final = int8_t(c->r[5]) != 0;
  if (player > 1) return;
  const uint32_t r = play::player(player);
  const uint8_t partner = R8(r + pr::kPartnerMode);
  W8(r + pr::kResultKept + res::kPartnerMode, partner);
  W8(r + pr::kResultGame + res::kPartnerMode, partner);
  W8(r + pr::kResult + res::kPartnerMode, partner);
  if (partner != 0 && player != 0) return;

  if (RS32(r + pr::kHeldObject) != -1) player_hold_release(c, player, 0);
  const uint32_t result = r + pr::kResult;
  if (final) {
    if (R16(r + pr::kCombo) != 0) player_combo_end(c, player, 0);
    if (R8(r + pr::kComboAux) != 0) player_bonus_pay(c, player, 0, 0u);
    const uint32_t session = R32(kSessionState);
    const uint16_t previous = R16(result + res::kEndSum);
    const uint8_t end_byte = session != 0 ? R8(session + session_state::kEndOfPlay) : 0;
    W16(result + res::kEndSum, uint16_t(previous + end_byte));
    pools::player_bonus_evaluate(c, uint8_t(player), session, uint32_t(previous));
  }
  keep_best(result + res::kBestCombo, R16(r + pr::kCombo));
  keep_best(result + res::kBestComboAux, R8(r + pr::kComboAux));
  if (settle || final) draw2d::texture_panel_record_copy(c, r + pr::kResultGame, result);
  if (!final) return;

  const int32_t a = RS32(flow::kGameRecord + gr::kSelectorA);
  const int32_t b = RS32(flow::kGameRecord + gr::kSelectorB);
  const bool entry =
      a >= 0 && a < int32_t(pr::kModeRows) && b >= 0 && b < int32_t(pr::kModeColumns);
  if (entry && R8(r + pr::kInSession) != 0)
    W8(r + pr::kCompleted + pr::kModeColumns * uint32_t(a) + uint32_t(b), 1);
  draw2d::texture_panel_record_copy(c, r + pr::kResultKept, r + pr::kResultGame);
  if (entry)
    sys::memcpy_flush(
        c, r + pr::kModeResults + pr::kModeStrideA * uint32_t(a) + pr::kModeStrideB * uint32_t(b),
        r + pr::kResultGame, res::kSize);
}
