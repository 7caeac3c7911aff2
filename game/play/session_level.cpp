// The session's level word, from the players' rank values.
#include "game/flow/flow_setup.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

namespace {
namespace ss = play::session_state;
namespace pr = play::player_record;

}  // namespace

GUEST_FN(800AD510, 308, play::session_level_update) {
  const uint32_t s = R32(play::kSessionState);
  // Outside scene 5 the level is forced to 0 before the player records are touched.
  if (int32_t(R32(flow::kCurrentScene)) != 5) {
    W32(s + ss::kLevel, 0);
    return;
  }
  const uint32_t p0 = play::player(0), p1 = play::player(1);
  float rank;
  // A player in state 0 does not count, so the other one's value is taken alone. Player 1 is also
  // left out while its partner mode is 1; otherwise the sum of both is scaled by the averaging
  // constant.
  if (R32(p0 + pr::kState) == 0)
    rank = RF32(p1 + pr::kRampValue);
  else if (R32(p1 + pr::kState) == 0)
    rank = RF32(p0 + pr::kRampValue);
  else if (R8(p1 + pr::kPartnerMode) == 1)
    rank = RF32(p0 + pr::kRampValue);
  else
    rank = sgl_mul(sgl_add(RF32(p0 + pr::kRampValue), RF32(p1 + pr::kRampValue)),
                   K(play::kImgRankAverage));
  const uint32_t row = R32(flow::kGameRecord + flow::game_record::kSelectorA);
  const uint32_t col = R32(flow::kGameRecord + flow::game_record::kSelectorB);
  // Rows are 12 bytes, columns 4: row 1, column 2 reads the word at +20.
  const float base = float(int32_t(R32(play::kLevelTable + 12 * row + 4 * col)));
  // The offset byte is signed, so 0xFE lowers the level by 2.
  const float offset =
      float(int8_t(R8(flow::kFlowSetupRecord + flow::flow_setup_record::kLevelOffset)));
  W32(s + ss::kLevel, uint32_t(fctiw(c, sgl_add(base, sgl_add(rank, offset)), false)));
}
