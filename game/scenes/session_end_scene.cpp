// The session-end scene: on its one frame it stops the sounds, plays the closing cues, closes the
// play's statistics, resets the players (clearing the game-over byte of those out of play),
// refills the flow set-up table for one or two players, clears the completion bytes and the
// mode selectors of the game record and asks for the quit scene.
#include "game/scenes/session_end_scene.h"

#include "game/flow/flow_setup.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace pr = play::player_record;
namespace gr = flow::game_record;
}  // namespace

GUEST_FN(8002BBC8, 432, scenes::session_end_scene_update) {
  sound::sound_table_op_b(c);
  sound::sound_play_cue(c, kSessionEndBank, kSessionEndCue);
  if (RS32(play::player(0) + pr::kState) == pr::kStateInPlay)
    sound::sound_play_cue(c, kSessionEndBank, kSessionEndCuePlayer0);
  else if (RS32(play::player(1) + pr::kState) == pr::kStateInPlay)
    sound::sound_play_cue(c, kSessionEndBank, kSessionEndCuePlayer1);
  game_stats_mark_open(c);
  game_stats_summarise(c);
  for (uint32_t p = 0; p < 2; ++p) {
    if (R32(play::player(p) + pr::kState) == 0) W8(play::player(p) + pr::kGameOver, 0);
    play::player_record_init(c, p, 1u, 1u);
    W32(play::player(p) + pr::kHitTimer, R32(kSessionEndHitTimer));
  }
  const uint32_t level = R8(play::player(0) + pr::kPartnerMode) == 1 ? flow::game_settings::kLevelB
                                                                     : flow::game_settings::kLevelA;
  flow::flow_setup_table_fill(c, R32(flow::kGameSettings + level));
  crt::memset(c, flow::kGameRecord + gr::kAreaA, 0, 12u);
  crt::memset(c, flow::kGameRecord + gr::kAreaB, 0, 12u);
  W32(flow::kGameRecord + gr::kSelectorA, 0xFFFFFFFFu);
  W32(flow::kGameRecord + gr::kSelectorB, 0xFFFFFFFFu);
  W8(flow::kGameRecord + gr::kPartnerStarted, 255);
  W8(flow::kGameRecord + gr::kSkipUnlocked, 0);
  c->r[3] = 11;
}
