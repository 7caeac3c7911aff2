/*
 * Drives player_add_score and player_deduct_score against two player records in guest memory and
 * reads the results back from there. The fixture puts both players in play with partner mode off.
 * The scoring tests then feed tables of cases through check, which sets up combos and scores,
 * makes one call and compares both players. The last test instead compares whole records, for
 * calls that have to leave them untouched.
 */
#include "game/play/scoring.h"

#include "game/play/players.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace res = player_result;
// The score sits in a result block nested inside the player record, so two offsets are added to
// the record's address.
uint32_t score_at(uint32_t p) { return play::player(p) + pr::kResult + res::kScore; }

class ScoringTest : public GuestTest {
 protected:
  // State and partner mode are set here because check does not touch them; a test that needs other
  // values writes them after this.
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t p = 0; p < 2; ++p) {
      put_u32(play::player(p) + pr::kState, uint32_t(pr::kStateInPlay));
      put_u8(play::player(p) + pr::kPartnerMode, 0);
      put_u16(play::player(p) + pr::kCombo, 0);
      put_u32(score_at(p), 0);
    }
  }
};

enum class Op { kAdd, kDeduct };

struct Case {
  const char* what;
  Op op;
  uint32_t player;
  int32_t points;
  uint8_t use_combo;
  // The combos are inputs only: check expects to read the same values back after the call.
  uint16_t combo0, combo1;
  int32_t score0, score1;
  int32_t want0, want1;
};

// One case: both combos and scores set, the call, both scores checked and the combos only read.
void check(Ctx* c, const Case& k) {
  SCOPED_TRACE(k.what);
  put_u16(play::player(0) + pr::kCombo, k.combo0);
  put_u16(play::player(1) + pr::kCombo, k.combo1);
  put_u32(score_at(0), uint32_t(k.score0));
  put_u32(score_at(1), uint32_t(k.score1));
  if (k.op == Op::kAdd)
    player_add_score(c, k.player, k.points, k.use_combo);
  else
    player_deduct_score(c, k.player, k.points, k.use_combo);
  // Both scores are compared in each case, so points credited to the wrong player fail even when
  // the right player's total is correct.
  EXPECT_EQ(int32_t(R32(score_at(0))), k.want0);
  EXPECT_EQ(int32_t(R32(score_at(1))), k.want1);
  EXPECT_EQ(R16(play::player(0) + pr::kCombo), k.combo0);
  EXPECT_EQ(R16(play::player(1) + pr::kCombo), k.combo1);
}

TEST_F(ScoringTest, MultiplierAndClampsOfOnePlayer) {
  // The multiplier is combo / 4 + 1, at most 10: combo 7 gives 1 + 1 = 2, 35 gives 8 + 1 = 9, and
  // 65535 is held at 10. The huge product is 0x7FFFFFFF x 10, whose low 32 bits are -10; wrapped
  // arithmetic would lower the score to 0 instead of reaching 9999999. Deductions use the same
  // multiplier: 30 at combo 8 takes 90 from 100 and leaves 10.
  const Case cases[] = {
      {"clamp at the maximum", Op::kAdd, 0, 20, 1, 0, 0, 9999990, 0, 9999999, 0},
      {"exactly the maximum", Op::kAdd, 0, 9, 0, 0, 0, 9999990, 0, 9999999, 0},
      {"combo 0 with use_combo", Op::kAdd, 0, 100, 1, 0, 0, 5, 0, 105, 0},
      {"combo 1 x1", Op::kAdd, 0, 100, 1, 1, 0, 0, 0, 100, 0},
      {"combo 3 x1", Op::kAdd, 0, 100, 1, 3, 0, 0, 0, 100, 0},
      {"combo 4 x2", Op::kAdd, 0, 100, 1, 4, 0, 0, 0, 200, 0},
      {"combo 7 x2", Op::kAdd, 0, 100, 1, 7, 0, 0, 0, 200, 0},
      {"combo 8 x3", Op::kAdd, 0, 100, 1, 8, 0, 0, 0, 300, 0},
      {"combo 35 x9", Op::kAdd, 0, 100, 1, 35, 0, 0, 0, 900, 0},
      {"combo 36 x10", Op::kAdd, 0, 100, 1, 36, 0, 0, 0, 1000, 0},
      {"combo 65535 x10", Op::kAdd, 0, 100, 1, 65535, 0, 0, 0, 1000, 0},
      {"use_combo 0 ignores combo", Op::kAdd, 0, 100, 0, 36, 0, 7, 0, 107, 0},
      {"use_combo only its byte", Op::kAdd, 1, 100, 0, 0, 36, 0, 7, 0, 107},
      {"player 1 own record", Op::kAdd, 1, 50, 1, 4, 8, 10, 10, 10, 160},
      {"huge product clamps", Op::kAdd, 0, 0x7FFFFFFF, 1, 40, 0, 1, 0, 9999999, 0},
      {"wrapping sum clamps", Op::kAdd, 0, 0x7FFFFFF0, 0, 0, 0, 9999000, 0, 9999999, 0},
      // A negative amount added lowers the score and stops at 0.
      {"negative add lowers", Op::kAdd, 0, -30, 0, 0, 0, 100, 0, 70, 0},
      {"negative add stops at 0", Op::kAdd, 0, -300, 1, 4, 0, 100, 0, 0, 0},
      {"deduct", Op::kDeduct, 0, 30, 0, 0, 0, 100, 0, 70, 0},
      {"deduct with combo 8", Op::kDeduct, 0, 30, 1, 8, 0, 100, 0, 10, 0},
      {"deduct more than the score", Op::kDeduct, 0, 101, 0, 0, 0, 100, 0, 0, 0},
      {"deduct from 0", Op::kDeduct, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"deduct all", Op::kDeduct, 1, 100, 0, 0, 0, 0, 100, 0, 0},
      // A negative amount taken away raises the score and stops at the maximum.
      {"negative deduct raises", Op::kDeduct, 0, -30, 0, 0, 0, 100, 0, 130, 0},
      {"negative deduct clamps", Op::kDeduct, 0, -30, 1, 40, 0, 9999900, 0, 9999999, 0},
  };
  for (const Case& k : cases) check(&c, k);
}

TEST_F(ScoringTest, PartnerModeCreditsPlayerZeroWithItsCombo) {
  // Where the two combos differ, the expected score shows whose was used: 100 points at player 0's
  // combo 8 are tripled, 500 + 300 = 800, while player 1's combo 36 would have given 1500. Player
  // 1's own score stays at 0 throughout.
  const Case cases[] = {
      {"player 1 adds to player 0", Op::kAdd, 1, 100, 0, 0, 0, 500, 0, 600, 0},
      {"player 0's combo applies", Op::kAdd, 1, 100, 1, 8, 36, 500, 0, 800, 0},
      {"player 0's zero combo", Op::kAdd, 1, 100, 1, 0, 36, 500, 0, 600, 0},
      {"player 0 itself", Op::kAdd, 0, 100, 1, 4, 36, 500, 0, 700, 0},
      {"shared score clamps", Op::kAdd, 1, 100, 0, 0, 0, 9999950, 0, 9999999, 0},
      // The shared score drops by the deduction (it is not zeroed).
      {"player 1 deducts from player 0", Op::kDeduct, 1, 100, 0, 0, 0, 500, 0, 400, 0},
      {"deduction with player 0's combo", Op::kDeduct, 1, 100, 1, 4, 0, 500, 0, 300, 0},
      {"deduction stops at 0", Op::kDeduct, 1, 600, 0, 0, 0, 500, 0, 0, 0},
  };
  for (uint32_t p = 0; p < 2; ++p) put_u8(play::player(p) + pr::kPartnerMode, 1);
  for (const Case& k : cases) check(&c, k);
}

TEST_F(ScoringTest, OnlyAnInPlayPlayerWithAValidIndexScores) {
  struct NoScore {
    const char* what;
    uint32_t player;
    int32_t state0, state1;
    uint8_t partner;
  };
  // Each row has a single reason to be refused. In the partner mode rows player 0 is in play and
  // would receive the points, yet the call is refused because player 1, who makes it, is not.
  const NoScore cases[] = {
      {"index 2", 2, 1, 1, 0},
      {"index -1", 0xFFFFFFFFu, 1, 1, 0},
      {"player 0 down", 0, 2, 1, 0},
      {"player 0 ready", 0, 3, 1, 0},
      {"player 0 idle", 0, 0, 1, 0},
      {"player 1 down", 1, 1, 2, 0},
      {"player 1 down in partner mode", 1, 1, 2, 1},
      {"player 1 idle in partner mode", 1, 1, 0, 1},
  };
  for (const NoScore& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(play::player(0) + pr::kState, uint32_t(k.state0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.state1));
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u8(play::player(1) + pr::kPartnerMode, k.partner);
    put_u32(score_at(0), 500);
    put_u32(score_at(1), 400);
    // The snapshots are taken after the setup writes and span the full record, so the comparison
    // covers more than the score.
    const auto before0 = get_bytes(play::player(0), pr::kSize),
               before1 = get_bytes(play::player(1), pr::kSize);
    player_add_score(&c, k.player, 100, 1);
    player_deduct_score(&c, k.player, 100, 1);
    EXPECT_EQ(get_bytes(play::player(0), pr::kSize), before0);
    EXPECT_EQ(get_bytes(play::player(1), pr::kSize), before1);
  }
}
}  // namespace
