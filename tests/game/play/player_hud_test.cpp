/*
 * Tests two routines that serve the HUD element inside each player record. The commit updates the
 * record's statistics from the value shown so far, clears two bytes and triggers a cue, whose fake
 * then moves the pending value to the shown one. The anchor update builds a point from the main
 * camera's axes and position for players on the field, and results are compared bit by bit because
 * the order of the float sums matters.
 */
#include "game/play/player_hud.h"

#include <string>

#include "game/math/camera.h"
#include "game/play/hud_slots.h"
#include "game/play/players.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
namespace cam = math::camera_record;
using vecmat::V3;

uint32_t hud(uint32_t i) { return play::player(i) + pr::kHud; }

// ---- The commit ----

class HudCommitTest : public GuestTest {
 protected:
  // The HUD module shows the pending value; the statistics are read as the cue plays.
  uint32_t commits_at_cue = 0, sum_at_cue = 0;
  // r[3] carries the element's address, and subtracting kHud leads back to its player record.
  // Copying pending to shown is what makes a second commit find nothing new.
  Fake cue{play::hud_trigger_cue, [this](Ctx* k) {
             const uint32_t e = k->r[3];
             const uint32_t p = e - pr::kHud;
             commits_at_cue = R16(p + pr::kStatCommits);
             sum_at_cue = R16(p + pr::kStatCommitSum);
             W32(e + he::kShown, R32(e + he::kPending));
           }};

  // The 9 and the 1 are marks: a commit has to clear both bytes, and a call that does nothing has
  // to leave them.
  void arm(uint32_t i, uint32_t flags, uint32_t shown, uint32_t pending, uint16_t commits,
           uint16_t sum) {
    put_u32(hud(i) + he::kFlags, flags);
    put_u32(hud(i) + he::kShown, shown);
    put_u32(hud(i) + he::kPending, pending);
    put_u16(play::player(i) + pr::kStatCommits, commits);
    put_u16(play::player(i) + pr::kStatCommitSum, sum);
    put_u8(play::player(i) + pr::kCount80, 9);
    put_u8(play::player(i) + pr::kCommitCuePlayed, 1);
  }
};

TEST_F(HudCommitTest, CommitsOnlyAnActiveElementWithANewValue) {
  struct Case {
    std::string name;
    uint32_t flags, shown, pending;
    uint16_t commits, sum;
    bool committed;
    uint16_t commits_after, sum_after;
  };
  // A commit adds 1 to the count and the old shown value, not the pending one, to the sum: 100 +
  // 40 = 140. Both are 16 bits wide, so 0xFFFE + 0x10005 leaves 3 and 10 + 0xFFFFFFFE leaves 8.
  const Case cases[] = {
      {"new value", he::kFlagActive, 40, 55, 3, 100, true, 4, 140},
      {"other flag bits do not matter", 0xFFFFFFFFu, 7, 8, 0, 0, true, 1, 7},
      {"inactive element", 0x4000u, 40, 55, 3, 100, false, 3, 100},
      {"pending already shown", he::kFlagActive, 55, 55, 3, 100, false, 3, 100},
      {"the sum wraps at 65536", he::kFlagActive, 0x10005, 1, 1, 0xFFFE, true, 2, 3},
      {"a negative shown value", he::kFlagActive, 0xFFFFFFFEu, 0, 0, 10, true, 1, 8},
      {"the count wraps too", he::kFlagActive, 1, 2, 0xFFFF, 0, true, 0, 1},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      arm(who, k.flags, k.shown, k.pending, k.commits, k.sum);
      // The other player has a commit of its own waiting, so a routine that handled both records
      // would change the 50 or the 9.
      arm(1 - who, he::kFlagActive, 1, 2, 50, 60);
      const size_t before = cue.count();
      play::player_hud_commit(&c, who);
      EXPECT_EQ(R16(play::player(who) + pr::kStatCommits), k.commits_after);
      EXPECT_EQ(R16(play::player(who) + pr::kStatCommitSum), k.sum_after);
      ASSERT_EQ(cue.count() - before, k.committed ? 1u : 0u);
      EXPECT_EQ(R8(play::player(who) + pr::kCount80), k.committed ? 0u : 9u);
      EXPECT_EQ(R8(play::player(who) + pr::kCommitCuePlayed), k.committed ? 0u : 1u);
      if (k.committed) {
        EXPECT_EQ(cue.calls().back().arg(0), hud(who));
        EXPECT_EQ(commits_at_cue, k.commits_after) << "counted before the cue";
        EXPECT_EQ(sum_at_cue, k.sum_after);
      }
      // The other player's record is not touched.
      EXPECT_EQ(R16(play::player(1 - who) + pr::kStatCommits), 50u);
      EXPECT_EQ(R8(play::player(1 - who) + pr::kCount80), 9u);
    }
  }
}

// The first call adds 10 and the cue makes 25 the shown value. Shown and pending are then equal,
// so the second call does nothing.
TEST_F(HudCommitTest, ASecondCommitWithoutANewValueDoesNothing) {
  arm(0, he::kFlagActive, 10, 25, 0, 0);
  play::player_hud_commit(&c, 0);
  play::player_hud_commit(&c, 0);
  EXPECT_EQ(cue.count(), 1u);
  EXPECT_EQ(R16(play::player(0) + pr::kStatCommits), 1u);
  EXPECT_EQ(R16(play::player(0) + pr::kStatCommitSum), 10u);
}

// 0xFFFFFFFF is -1 as an unsigned index. Both elements wait with a new value, so a bad index that
// was masked or clamped to a valid one would commit.
TEST_F(HudCommitTest, AnIndexAboveOneIsIgnored) {
  for (uint32_t bad : {2u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad);
    arm(0, he::kFlagActive, 1, 2, 0, 0);
    arm(1, he::kFlagActive, 1, 2, 0, 0);
    play::player_hud_commit(&c, bad);
    EXPECT_EQ(cue.count(), 0u);
    EXPECT_EQ(R16(play::player(0) + pr::kStatCommits), 0u);
    EXPECT_EQ(R16(play::player(1) + pr::kStatCommits), 0u);
  }
}

// ---- The anchor ----

class HudAnchorTest : public GuestTest {
 protected:
  static constexpr uint32_t kCam = math::kMainCamera;
  // Magnitudes chosen so that another order of the sums gives other bits.
  V3 side{1.0e8f, -3.5f, 0.125f}, up{3.7f, 1.0e8f, -0.3f}, back{1.0e8f, 2.0f, 1.0e-3f};
  V3 pos{0.3f, -0.7f, 12.5f};
  // These factors are powers of two in size, so the products are exact and only the additions
  // round.
  float near = 1.0f, s0 = 1.0f, s1 = -2.0f, k = 1.0f;

  void SetUp() override {
    GuestTest::SetUp();
    vecmat::put_v3(kCam + cam::kAxisSide, side);
    vecmat::put_v3(kCam + cam::kAxisUp, up);
    vecmat::put_v3(kCam + cam::kAxisZ, back);
    vecmat::put_v3(kCam + cam::kPosition, pos);
    put_f32(kCam + cam::kNear, near);
    put_f32(play::kImgAnchorSide0, s0);
    put_f32(play::kImgAnchorSide1, s1);
    put_f32(play::kImgAnchorUp, k);
  }
  // The anchor in the routine's order, one rounding per step.
  V3 expected(float s) const {
    // Adds side, up, view axis and position for one component. Each sum is stored in a float, so
    // it is rounded before the next step.
    auto one = [&](float a, float u, float b, float p) {
      float v = a * s;
      v = v + u * k;
      v = v + b * -near;
      return v + p;
    };
    return {one(side.x, up.x, back.x, pos.x), one(side.y, up.y, back.y, pos.y),
            one(side.z, up.z, back.z, pos.z)};
  }
  void place(uint32_t i, int32_t state, uint32_t flags) {
    put_u32(play::player(i) + pr::kState, uint32_t(state));
    put_u32(hud(i) + he::kFlags, flags);
    vecmat::put_v3(play::player(i) + pr::kHudAnchor, {-1.0f, -2.0f, -3.0f});
  }
};

TEST_F(HudAnchorTest, AnchorsPlayersOnTheFieldWhoseElementIsAnchored) {
  struct Case {
    std::string name;
    int32_t state;
    uint32_t flags;
    bool rebuilt;
  };
  // A rebuild needs both a player in play or ready and the anchored bit. 0xFFFFBFFF sets every bit
  // except 0x4000, so no other flag can stand in for it.
  const Case cases[] = {
      {"in play, anchored", pr::kStateInPlay, he::kFlagAnchored, true},
      {"ready, anchored", pr::kStateReady, he::kFlagAnchored | he::kFlagActive, true},
      {"down keeps its last anchor", pr::kStateDown, he::kFlagAnchored, false},
      {"idle", pr::kStateIdle, he::kFlagAnchored, false},
      {"unknown state", 4, he::kFlagAnchored, false},
      {"in play, not anchored", pr::kStateInPlay, 0xFFFFBFFFu, false},
  };
  // Each row meets every row for the other player, 36 pairs in all, so neither player's state can
  // affect the other's anchor unnoticed.
  for (const Case& a : cases) {
    for (const Case& b : cases) {
      SCOPED_TRACE(a.name + " / " + b.name);
      place(0, a.state, a.flags);
      place(1, b.state, b.flags);
      place(2, pr::kStateInPlay, he::kFlagAnchored);  // a record past the two players
      play::players_anchor_update(&c);
      EXPECT_EQ(vecmat::v3_bits(play::player(2) + pr::kHudAnchor),
                vecmat::bits3(-1.0f, -2.0f, -3.0f));
      const V3 kept{-1.0f, -2.0f, -3.0f};
      EXPECT_EQ(
          vecmat::v3_bits(play::player(0) + pr::kHudAnchor),
          vecmat::bits3(a.rebuilt ? expected(s0).x : kept.x, a.rebuilt ? expected(s0).y : kept.y,
                        a.rebuilt ? expected(s0).z : kept.z));
      EXPECT_EQ(
          vecmat::v3_bits(play::player(1) + pr::kHudAnchor),
          vecmat::bits3(b.rebuilt ? expected(s1).x : kept.x, b.rebuilt ? expected(s1).y : kept.y,
                        b.rebuilt ? expected(s1).z : kept.z));
    }
  }
}

// Near 1e8 a float moves in steps of 8. So 1e8 + 3.7 rounds back to 1e8, subtracting 1e8 leaves 0,
// and adding the position gives exactly 0.3f.
TEST_F(HudAnchorTest, TheSumsRunInTheirOrder) {
  // With the view axis first the x component would be 4.3 or so; in order it is 0.3.
  place(0, pr::kStateInPlay, he::kFlagAnchored);
  place(1, pr::kStateIdle, 0);
  play::players_anchor_update(&c);
  EXPECT_EQ(vecmat::get_v3(play::player(0) + pr::kHudAnchor).x, 0.3f);
  EXPECT_EQ(vecmat::get_v3(play::player(0) + pr::kHudAnchor).y, 1.0e8f) << "-0.7 is lost at 1e8";
}

TEST_F(HudAnchorTest, ThePlayersDifferOnlyByTheSideOffset) {
  put_f32(play::kImgAnchorSide1, s0);
  place(0, pr::kStateInPlay, he::kFlagAnchored);
  place(1, pr::kStateInPlay, he::kFlagAnchored);
  play::players_anchor_update(&c);
  EXPECT_EQ(vecmat::v3_bits(play::player(0) + pr::kHudAnchor),
            vecmat::v3_bits(play::player(1) + pr::kHudAnchor));
  put_f32(play::kImgAnchorSide1, 0.5f);
  play::players_anchor_update(&c);
  // With 0.5 the x sum takes another path: 5e7 + 3.7 rounds to 50000004, and subtracting 1e8 gives
  // -49999996, far from player 0's 0.3.
  const V3 e = expected(0.5f);
  EXPECT_EQ(vecmat::v3_bits(play::player(1) + pr::kHudAnchor), vecmat::bits3(e.x, e.y, e.z));
  EXPECT_NE(vecmat::v3_bits(play::player(0) + pr::kHudAnchor),
            vecmat::v3_bits(play::player(1) + pr::kHudAnchor));
}
}  // namespace
