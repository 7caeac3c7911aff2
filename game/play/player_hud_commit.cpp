// The commit of a player's pending HUD value (it follows the game reset routines in the player
// module; the anchor is in player_hud.cpp).
#include "game/play/hud_slots.h"
#include "game/play/player_hud.h"
#include "game/play/players.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
}  // namespace

void play::player_hud_commit_steps(Ctx* c, uint32_t p) {
  const uint32_t hud = p + pr::kHud;
  if ((R32(hud + he::kFlags) & he::kFlagActive) == 0) return;
  const uint32_t shown = R32(hud + he::kShown);
  if (shown == R32(hud + he::kPending)) return;
  W16(p + pr::kStatCommits, uint16_t(R16(p + pr::kStatCommits) + 1));
  // The running sum keeps 16 bits of the value shown before the commit.
  W16(p + pr::kStatCommitSum, uint16_t(R16(p + pr::kStatCommitSum) + shown));
  play::hud_trigger_cue(c, hud);
  W8(p + pr::kCount80, 0);
  W8(p + pr::kCommitCuePlayed, 0);
}

GUEST_FN(8008C1B8, 152, play::player_hud_commit) {
  const uint32_t i = c->r[3];
  if (i > 1) return;
  play::player_hud_commit_steps(c, play::player(i));
}
