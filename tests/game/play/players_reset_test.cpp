/*
 * Checks, against fake guest memory, how two player records move between idle (state 0) and ready
 * (state 3). The fixture seeds the source constants and fills the player and status records with a
 * known byte, so that both written and untouched fields can be told apart. Two routines called
 * during the reset are replaced by fakes, which record their arguments and call order. The tests
 * then cover a reset with both players idle, a reset that must change nothing because a player is
 * not idle, and deactivation, which treats each player separately.
 */
#include <vector>

#include "game/effects/status_display.h"
#include "game/flow/flow_setup.h"
#include "game/play/hud_slots.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace sdp = effects::status_display_player;
uint32_t status(uint32_t p) { return effects::kStatusDisplayRecord + sdp::kSize * p; }
// The values all differ, so a field loaded from the wrong source fails its check. Each is also
// exact in binary floating point, which lets the tests compare with plain equality.
constexpr float kFloor = 0.25f, kCommit = 3.5f, kHitStart = 7.0f, kContinue = 9.5f,
                kSetupGuard = 1.75f;

class PlayersResetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgTimerFloor, kFloor);
    put_f32(kImgCommitTime, kCommit);
    put_f32(kImgHitTimeStart, kHitStart);
    put_f32(kImgContinueTime, kContinue);
    put_f32(flow::kFlowSetupRecord + flow::flow_setup_record::kResetGuard, kSetupGuard);
    put_u8(kStartLives, 3);
    // The fill must come before the state write, since it covers the whole record. State 0 is
    // needed because the reset acts only when both players are idle.
    for (uint32_t p = 0; p < 2; ++p) {
      put_bytes(play::player(p), std::vector<uint8_t>(pr::kSize, 0x5A));
      put_u32(play::player(p) + pr::kState, 0);
      put_bytes(status(p), std::vector<uint8_t>(sdp::kSize, 0x5A));
    }
  }
  Fake init{player_record_init};
  // The HUD module raises count_80 in its element's record; the reset clears it afterwards.
  Fake hud{hud_trigger, [](Ctx* k) {
             // r3 arrives holding the element's address, record + kHud, so taking kHud off gives
             // the record base. This must happen before r3 is overwritten with the result.
             W8(k->r[3] - pr::kHud + pr::kCount80, 7);
             k->r[3] = 1;
           }};
};

TEST_F(PlayersResetTest, ResetMakesBothIdlePlayersReady) {
  struct Case {
    uint8_t flag;
    float guard;
  };
  // A zero flag selects the setup guard (1.75) and a nonzero one the commit time (3.5). 0x80 shows
  // that the whole byte counts, not just its lowest bit.
  const Case cases[] = {{0, kSetupGuard}, {1, kCommit}, {0x80, kCommit}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.flag));
    for (uint32_t p = 0; p < 2; ++p) {
      // The previous case left both players ready, which would block the next reset. Partner mode
      // is set to 1 so that its clearing can be seen.
      put_u32(play::player(p) + pr::kState, 0);
      put_u8(play::player(p) + pr::kPartnerMode, 1);
    }
    // The fakes keep counting across cases: in the second case inits is 2, so player 1's call is
    // number 3.
    const size_t inits = init.count(), huds = hud.count();
    fake_call_order().clear();
    players_reset_for_game(&c, k.flag);
    const std::vector<uint32_t> order = {player_record_init, hud_trigger, player_record_init,
                                         hud_trigger};
    EXPECT_EQ(fake_call_order(), order);
    for (uint32_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      const uint32_t r = play::player(p);
      const FakeCall& i = init.call(inits + p);
      EXPECT_EQ(i.arg(0), p);
      EXPECT_EQ(i.arg(1), 1u);
      EXPECT_EQ(i.arg(2), 1u);
      const FakeCall& h = hud.call(huds + p);
      EXPECT_EQ(h.arg(0), r + pr::kHud);
      EXPECT_EQ(h.arg(1), 1u);
      EXPECT_EQ(h.arg(2), 1u);
      EXPECT_EQ(h.arg(3), p);
      EXPECT_EQ(R32(r + pr::kState), uint32_t(pr::kStateReady));
      EXPECT_EQ(RF32(r + pr::kTimer8C), kContinue);
      EXPECT_EQ(R8(r + pr::kFlag31), 1u);
      EXPECT_EQ(RF32(r + pr::kRampTimer), kFloor);
      EXPECT_EQ(RF32(r + pr::kContinueTimer), kContinue);
      EXPECT_EQ(R8(r + pr::kLives), 3u);
      EXPECT_EQ(RF32(r + pr::kHitTimer), kHitStart);
      EXPECT_EQ(RF32(r + pr::kTimer70), kHitStart);
      EXPECT_EQ(RF32(r + pr::kCommitTimer), kCommit);
      EXPECT_EQ(RF32(r + pr::kGuardTimer), k.guard);
      EXPECT_EQ(R8(r + pr::kCount80), 0u);
      EXPECT_EQ(R8(r + pr::kPartnerMode), 0u);
      EXPECT_EQ(R8(status(p) + sdp::kHitFeedback), 0u);
      EXPECT_EQ(RF32(status(p) + sdp::kRunTime), kHitStart);
      EXPECT_EQ(R32(status(p) + sdp::kCycleTime), 0x5A5A5A5Au);  // others left alone
      EXPECT_EQ(R32(status(p) + sdp::kPopupTime), 0x5A5A5A5Au);
      EXPECT_EQ(R32(r + pr::kPlayTimer), 0x5A5A5A5Au);
      EXPECT_EQ(R32(r + pr::kEventTimer), 0x5A5A5A5Au);
    }
  }
}

TEST_F(PlayersResetTest, ResetWaitsUntilBothPlayersAreIdle) {
  // Every pair has at least one nonzero state. The -1 entry shows that idle means exactly zero,
  // not zero or below.
  const int32_t states[][2] = {{1, 0}, {0, 1}, {2, 0}, {0, 2}, {3, 0}, {0, 3}, {3, 3}, {-1, 0}};
  for (const auto& s : states) {
    SCOPED_TRACE(testing::Message() << s[0] << "," << s[1]);
    put_u32(play::player(0) + pr::kState, uint32_t(s[0]));
    put_u32(play::player(1) + pr::kState, uint32_t(s[1]));
    const auto before = get_bytes(kPlayerTable, 2 * pr::kSize);
    const auto block = get_bytes(effects::kStatusDisplayRecord, 2 * sdp::kSize);
    players_reset_for_game(&c, 0);
    EXPECT_EQ(get_bytes(kPlayerTable, 2 * pr::kSize), before);
    EXPECT_EQ(get_bytes(effects::kStatusDisplayRecord, 2 * sdp::kSize), block);
  }
  // Checked once after the loop, as the counts add up over all the pairs.
  EXPECT_EQ(init.count(), 0u);
  EXPECT_EQ(hud.count(), 0u);
}

TEST_F(PlayersResetTest, DeactivateTurnsOnlyReadyPlayersIdle) {
  // In {2, 3, 2, 0} player 0 stays at 2 while player 1 drops from 3 to 0. State 4 stays put, so
  // the match is on 3 exactly, not 3 and above.
  const int32_t cases[][4] = {
      // states before, states after
      {3, 3, 0, 0}, {3, 1, 0, 1}, {2, 3, 2, 0}, {1, 2, 1, 2}, {0, 0, 0, 0}, {4, 3, 4, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k[0] << "," << k[1]);
    put_u32(play::player(0) + pr::kState, uint32_t(k[0]));
    put_u32(play::player(1) + pr::kState, uint32_t(k[1]));
    put_u32(play::player(2) + pr::kState, 3);  // a ready-looking record past the two players
    players_deactivate(&c);
    EXPECT_EQ(RS32(play::player(2) + pr::kState), 3);
    EXPECT_EQ(RS32(play::player(0) + pr::kState), k[2]);
    EXPECT_EQ(RS32(play::player(1) + pr::kState), k[3]);
    // The 32-bit read covers the lives byte and the three bytes after it, all still holding the
    // fill.
    EXPECT_EQ(R32(play::player(0) + pr::kLives), 0x5A5A5A5Au);
  }
}
}  // namespace
