/*
 * Runs session_end_scene_update on guest memory and checks what it leaves behind when a session
 * closes. The fixture seeds the settings, the game record and both player records with values that
 * mostly differ from the expected results, so a skipped write shows up. Sound, statistics, player
 * initialisation and table filling are faked, and the tests check their arguments and shared call
 * log. The players' state words steer the cues and the game-over flags, while player 0's partner
 * mode picks the level word passed to the refill.
 */
#include "game/scenes/session_end_scene.h"

#include <vector>

#include "game/flow/flow_setup.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace pr = play::player_record;
namespace gr = flow::game_record;

class SessionEndSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kSessionEndHitTimer, 2.5f);
    put_u32(flow::kGameSettings + flow::game_settings::kLevelA, 0x11u);
    put_u32(flow::kGameSettings + flow::game_settings::kLevelB, 0x22u);
    // Both areas are expected to be cleared as one run: offsets 0 to 23 must drop to 0, while the
    // marker at offset 24 catches a clear that goes one byte too far.
    for (uint32_t i = 0; i < 24; ++i) put_u8(flow::kGameRecord + gr::kAreaA + i, 1);
    put_u8(flow::kGameRecord + gr::kAreaA + 24, 0x77);  // the byte after the two areas
    put_u32(flow::kGameRecord + gr::kSelectorA, 2);
    put_u32(flow::kGameRecord + gr::kSelectorB, 1);
    put_u8(flow::kGameRecord + gr::kPartnerStarted, 1);
    put_u8(flow::kGameRecord + gr::kSkipUnlocked, 1);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u8(play::player(p) + pr::kGameOver, 1);
      put_f32(play::player(p) + pr::kHitTimer, 9.0f);
    }
  }
  Fake stop{sound::sound_table_op_b}, cue{sound::sound_play_cue};
  Fake open{game_stats_mark_open}, summary{game_stats_summarise};
  Fake init{play::player_record_init}, fill{flow::flow_setup_table_fill};
};

TEST_F(SessionEndSceneTest, ClosingCuesByPlayState) {
  struct Case {
    int32_t s0, s1;
    uint32_t second_cue;  // 0 = only the first cue
  };
  // A state of exactly 1 earns the second cue, and player 0 takes precedence: 1,1 gives player 0's
  // cue, 2,1 falls through to player 1's, and 2,3 gives none although both states are non-zero.
  const Case cases[] = {{1, 1, kSessionEndCuePlayer0},
                        {1, 0, kSessionEndCuePlayer0},
                        {2, 1, kSessionEndCuePlayer1},
                        {0, 1, kSessionEndCuePlayer1},
                        {0, 0, 0},
                        {2, 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s0 << "," << k.s1);
    // The fake keeps counting through the whole table, so a case is measured from the count it
    // started with.
    const size_t before = cue.count();
    put_u32(play::player(0) + pr::kState, uint32_t(k.s0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.s1));
    EXPECT_EQ(session_end_scene_update(&c, 0.016f), 11);
    ASSERT_EQ(cue.count() - before, k.second_cue ? 2u : 1u);
    EXPECT_EQ(cue.call(before).arg(0), kSessionEndBank);
    EXPECT_EQ(cue.call(before).arg(1), kSessionEndCue);
    if (k.second_cue) {
      EXPECT_EQ(cue.call(before + 1).arg(0), kSessionEndBank);
      EXPECT_EQ(cue.call(before + 1).arg(1), k.second_cue);
    }
  }
}

TEST_F(SessionEndSceneTest, ClosesStatisticsResetsPlayersAndGameRecordInOrder) {
  // Neither state is 1, so a single cue belongs in the expected order; 0 against 2 also separates
  // the cleared game-over flag from the kept one.
  put_u32(play::player(0) + pr::kState, 0);
  put_u32(play::player(1) + pr::kState, 2);
  fake_call_order().clear();
  EXPECT_EQ(session_end_scene_update(&c, 0.0f), 11);
  const std::vector<uint32_t> order = {sound::sound_table_op_b,    sound::sound_play_cue,
                                       game_stats_mark_open,       game_stats_summarise,
                                       play::player_record_init,   play::player_record_init,
                                       flow::flow_setup_table_fill};
  EXPECT_EQ(fake_call_order(), order);
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(init.call(p).arg(0), p);
    EXPECT_EQ(init.call(p).arg(1), 1u);
    EXPECT_EQ(init.call(p).arg(2), 1u);
    EXPECT_EQ(RF32(play::player(p) + pr::kHitTimer), 2.5f);
  }
  EXPECT_EQ(R8(play::player(0) + pr::kGameOver), 0u);  // out of play: cleared
  EXPECT_EQ(R8(play::player(1) + pr::kGameOver), 1u);  // still has a state: kept
  EXPECT_EQ(fill.call(0).arg(0), 0x11u);
  for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(R8(flow::kGameRecord + gr::kAreaA + i), 0u) << i;
  EXPECT_EQ(R8(flow::kGameRecord + gr::kAreaA + 24), 0x77u);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), -1);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), -1);
  EXPECT_EQ(R8(flow::kGameRecord + gr::kPartnerStarted), 255u);
  EXPECT_EQ(R8(flow::kGameRecord + gr::kSkipUnlocked), 0u);
}

TEST_F(SessionEndSceneTest, PartnerPlayRefillsFromTheSecondLevelWord) {
  // Mode 1 alone selects the second level word; 2 is tried to show that being non-zero is not
  // enough.
  for (uint8_t mode : {uint8_t(1), uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(mode));
    const size_t before = fill.count();
    put_u8(play::player(0) + pr::kPartnerMode, mode);
    session_end_scene_update(&c, 0.0f);
    ASSERT_EQ(fill.count(), before + 1);
    EXPECT_EQ(fill.call(before).arg(0), mode == 1 ? 0x22u : 0x11u);
  }
}
}  // namespace
