/*
 * Tests how one hit is refused or applied to a player, and how attacks alternate between the two
 * players. The fixture writes player records, constants and a session into guest memory, puts
 * fakes behind the statistics, sound, HUD and going-down calls, then runs the real routine and
 * reads memory back. Table loops call SetUp() again for each row while the fixture's fakes keep
 * counting, so checks there measure from an earlier count or clear the shared call order. The turn
 * logic is tested first with a faked hit routine, then with the real one.
 */
#include "game/play/player_hits.h"

#include <string>
#include <vector>

#include "game/effects/status_display.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/player_update.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "tests/support/guest_test.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
namespace sdp = effects::status_display_player;
namespace ss = play::session_state;

constexpr uint32_t kSession = 0x80500000;
uint32_t flash(uint32_t i) {
  return effects::kStatusDisplayRecord + i * sdp::kSize + sdp::kHitFeedback;
}
uint32_t stat(uint32_t i, int32_t kind) { return play::player(i) + pr::kStats + uint32_t(kind); }
// Both records and the status display, for "nothing changed" checks.
std::vector<uint8_t> snapshot() {
  return get_bytes(play::kPlayerTable, 2 * pr::kSize + effects::kStatusDisplayRecordSize);
}

// Image constants with distinct values, so that each field shows which one it took.
constexpr float kFloor = 0.25f, kGuard = 2.0f, kSpacing = 0.5f, kDown = 9.5f, kStep = 0.75f;
// The values above and this one are exact in binary, so rows that sit right on a boundary, such as
// 2.0 - 1.5 against a spacing of 0.5, compare without rounding error.
constexpr float kAgeLimit = 1.5f;

class PlayerHitsTest : public GuestTest {
 protected:
  Fake count{scenes::game_stats_count_c};
  Fake noop{scenes::game_stats_noop};
  Fake cue{sound::sound_play_cue};
  Fake trigger{play::hud_trigger};
  Fake release{play::player_hold_release};
  Fake combo_end{play::player_combo_end};
  Fake bonus{play::player_bonus_pay};

  void SetUp() override {
    GuestTest::SetUp();
    put_f32(play::kImgTimerFloor, kFloor);
    put_f32(play::kHitGuardTime, kGuard);
    put_f32(play::kImgKind4Spacing, kSpacing);
    put_f32(play::kImgDownCountdown, kDown);
    put_f32(play::kImgBlinkPeriod, kStep);
    put_f32(play::kImgCommitInterval, kAgeLimit);
    put_u32(play::kSessionState, kSession);
    // Zero means no special is running; the refusal table shows that a timer at kFloor already
    // protects the player.
    put_f32(kSession + ss::kSpecialTimer, 0.0f);
    for (uint32_t i = 0; i < 2; ++i) in_play(i, 3);
  }
  // Makes a player who can be hit: in play, with the guard timer exactly on its floor. The hit
  // timer of 7.0 and kind 99 are stale marks that an accepted hit must overwrite.
  static void in_play(uint32_t i, uint8_t lives) {
    put_u32(play::player(i) + pr::kState, uint32_t(pr::kStateInPlay));
    put_u8(play::player(i) + pr::kLives, lives);
    put_f32(play::player(i) + pr::kGuardTimer, kFloor);
    put_f32(play::player(i) + pr::kHitTimer, 7.0f);
    put_u32(play::player(i) + pr::kHitKind, 99);
  }
  static void partner() {
    put_u8(play::player(0) + pr::kPartnerMode, 1);
    put_u8(play::player(1) + pr::kPartnerMode, 1);
  }
  // Lists the cues played since the test began, in call order, and checks the bank of each on the
  // way. A caller that loops must skip the names of earlier rows itself.
  std::vector<uint32_t> cue_names() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : cue.calls()) {
      EXPECT_EQ(k.arg(0), play::kPlayerCueBank);
      out.push_back(k.arg(1));
    }
    return out;
  }
};

// ---- Refusals ----

TEST_F(PlayerHitsTest, RefusedHitsChangeNothing) {
  struct Case {
    std::string name;
    uint32_t index;
    int32_t kind;
    std::function<void()> setup;
  };
  // Kinds 1 and 5 need the guard timer to equal kFloor: 0.125 below it and 0.3 or 0.5 above it all
  // refuse. Kind 4 may land during a guard, but only once kGuard minus the timer reaches kSpacing.
  // In the partner row the hit names player 1, who is in play, yet player 0's state decides.
  const Case cases[] = {
      {"index 2", 2, 1, [] {}},
      {"index -1", 0xFFFFFFFFu, 1, [] {}},
      {"no-damage mode", 0, 1, [] { put_u32(play::kNoDamageMode, 1); }},
      {"idle", 0, 1, [] { put_u32(play::player(0) + pr::kState, 0); }},
      {"down", 1, 1, [] { put_u32(play::player(1) + pr::kState, 2); }},
      {"state out of range", 0, 1, [] { put_u32(play::player(0) + pr::kState, 5); }},
      {"guard below its floor", 0, 1, [] { put_f32(play::player(0) + pr::kGuardTimer, 0.125f); }},
      {"guard below its floor, kind 4", 0, 4,
       [] { put_f32(play::player(0) + pr::kGuardTimer, 0.125f); }},
      {"special running", 0, 1, [] { put_f32(kSession + ss::kSpecialTimer, kFloor); }},
      {"guard running", 1, 1, [] { put_f32(play::player(1) + pr::kGuardTimer, 0.5f); }},
      {"guard running, kind 5", 0, 5, [] { put_f32(play::player(0) + pr::kGuardTimer, 0.3f); }},
      // kGuard - 1.75 = 0.25, short of the spacing.
      {"kind 4 too soon", 0, 4, [] { put_f32(play::player(0) + pr::kGuardTimer, 1.75f); }},
      {"partner: player 0 not in play", 1, 1,
       [] {
         partner();
         put_u32(play::player(0) + pr::kState, 2);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    k.setup();
    const std::vector<uint8_t> before = snapshot();
    fake_call_order().clear();
    // Feedback is 1 here, so a refusal that still played cues or set the feedback byte would be
    // noticed.
    EXPECT_EQ(play::player_take_hit(&c, k.index, 1, k.kind), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(fake_call_order().empty());
  }
}

// ---- Hits taken ----

TEST_F(PlayerHitsTest, AHitTakesALifeAndGivesTheGuard) {
  struct Case {
    std::string name;
    uint32_t index;
    int32_t state;
    uint8_t lives;
    int32_t kind;
    int8_t feedback;
    float guard;
    uint8_t lives_after;
    bool counted;
    std::vector<uint32_t> cues;
  };
  const std::vector<uint32_t> pair = {play::kCueHitFirst, play::kCueHitSecond};
  const std::vector<uint32_t> spark = {play::kCueHitSpark};
  // A non-zero feedback byte, negative too, turns the cues on, and the kind picks them. A player
  // in the ready state gets the guard and the cues but loses no life and is not counted. With 0
  // lives the decrement gives 255, which is not zero, so the player stays in play.
  const Case cases[] = {
      {"kind 1", 0, 1, 3, 1, 1, kFloor, 2, true, pair},
      {"kind 2, player 1", 1, 1, 2, 2, 1, kFloor, 1, true, pair},
      {"kind 5", 0, 1, 3, 5, 1, kFloor, 2, true, spark},
      {"kind 6", 1, 1, 3, 6, 1, kFloor, 2, true, spark},
      {"kind 0: no cue", 0, 1, 3, 0, 1, kFloor, 2, true, {}},
      {"kind 7", 0, 1, 3, 7, 1, kFloor, 2, true, pair},
      {"kind 129, the last counter", 0, 1, 3, 129, 1, kFloor, 2, true, pair},
      {"negative feedback byte", 0, 1, 3, 1, -1, kFloor, 2, true, pair},
      {"no feedback", 0, 1, 3, 1, 0, kFloor, 2, true, {}},
      // kGuard - 1.0 = 1.0: spaced enough, although the guard still runs.
      {"kind 4 during a guard", 0, 1, 3, 4, 1, 1.0f, 2, true, pair},
      // kGuard - 1.5 = 0.5: exactly the spacing.
      {"kind 4 at the spacing", 1, 1, 3, 4, 1, 1.5f, 2, true, pair},
      {"ready: no life taken", 0, 3, 1, 1, 1, kFloor, 1, false, pair},
      {"ready, kind 4", 1, 3, 3, 4, 1, kFloor, 3, false, pair},
      {"no lives in play: the byte wraps", 0, 1, 0, 1, 1, kFloor, 255, true, pair},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    const uint32_t p = play::player(k.index), other = play::player(1 - k.index);
    put_u32(p + pr::kState, uint32_t(k.state));
    put_u8(p + pr::kLives, k.lives);
    put_f32(p + pr::kGuardTimer, k.guard);
    // With all counters at 4, one increment shows as a 5 and a write to the wrong counter is
    // caught too.
    put_bytes(p + pr::kStats, std::vector<uint8_t>(pr::kStatsSize, 4));
    put_u8(flash(0), 0);
    put_u8(flash(1), 0);
    const std::vector<uint8_t> other_before = get_bytes(other, pr::kSize);
    // SetUp() does not reset the fakes, so the row measures from the counts reached so far.
    const size_t c0 = count.count(), q0 = cue.count();
    EXPECT_EQ(play::player_take_hit(&c, k.index, k.feedback, k.kind), 1);
    EXPECT_EQ(R8(p + pr::kLives), k.lives_after);
    EXPECT_EQ(RF32(p + pr::kGuardTimer), kGuard);
    EXPECT_EQ(RF32(p + pr::kHitTimer), kFloor);
    EXPECT_EQ(RS32(p + pr::kHitKind), k.kind);
    EXPECT_EQ(RS32(p + pr::kState), k.state) << "not the last life";
    ASSERT_EQ(count.count() - c0, k.counted ? 1u : 0u);
    if (k.counted) {
      EXPECT_EQ(int32_t(count.calls().back().arg(0)), k.kind);
    }
    for (int32_t j = 0; j < int32_t(pr::kStatsSize); ++j)
      ASSERT_EQ(R8(stat(k.index, j)), j == k.kind && k.counted ? 5u : 4u) << j;
    const std::vector<uint32_t> names = cue_names();
    EXPECT_EQ(std::vector<uint32_t>(names.begin() + long(q0), names.end()), k.cues);
    EXPECT_EQ(R8(flash(k.index)), k.feedback != 0 ? 1u : 0u);
    EXPECT_EQ(R8(flash(1 - k.index)), 0u);
    EXPECT_EQ(get_bytes(other, pr::kSize), other_before);
    // No row takes the last life, so the going-down calls must still stand at zero for the whole
    // table, not just for this row.
    EXPECT_EQ(release.count() + combo_end.count() + bonus.count() + noop.count(), 0u);
  }
}

// The first hit lifts the guard timer from 0.25 to 2.0. That is off the floor, so the same hit
// repeated at once is refused and costs nothing.
TEST_F(PlayerHitsTest, ASecondHitInTheSameFrameIsRefused) {
  EXPECT_EQ(play::player_take_hit(&c, 0, 1, 1), 1);
  EXPECT_EQ(play::player_take_hit(&c, 0, 1, 1), 0);
  EXPECT_EQ(R8(play::player(0) + pr::kLives), 2u);
  EXPECT_EQ(R8(stat(0, 1)), 1u);
  EXPECT_EQ(count.count(), 1u);
  // The kind-4 rule looks at the spacing from the guard just given: 0 < kSpacing.
  EXPECT_EQ(play::player_take_hit(&c, 0, 1, 4), 0);
  // This leaves 1.5 on the timer: the 0.5 that has run off just meets the spacing, so kind 4 lands
  // while the guard still runs.
  put_f32(play::player(0) + pr::kGuardTimer, kGuard - kSpacing);
  EXPECT_EQ(play::player_take_hit(&c, 0, 1, 4), 1);
  EXPECT_EQ(R8(play::player(0) + pr::kLives), 1u);
}

// A zero session pointer has to count as no special running, so the hit goes through and 3 lives
// become 2.
TEST_F(PlayerHitsTest, WithoutASessionNoSpecialProtects) {
  put_u32(play::kSessionState, 0);
  EXPECT_EQ(play::player_take_hit(&c, 1, 1, 1), 1);
  EXPECT_EQ(R8(play::player(1) + pr::kLives), 2u);
}

// Counters exist for kinds 0 to 129. Other kinds still cost a life, but must not write a byte
// before or behind the counters.
TEST_F(PlayerHitsTest, AKindOutsideTheCountersIsNotCounted) {
  for (int32_t kind : {130, 1000, -1, -200}) {
    SCOPED_TRACE(kind);
    SetUp();
    // The extra 280 bytes carry the comparison past the two records, so a stray increment landing
    // there is seen as well.
    const std::vector<uint8_t> before = get_bytes(play::kPlayerTable, 2 * pr::kSize + 280);
    EXPECT_EQ(play::player_take_hit(&c, 0, 0, kind), 1);
    std::vector<uint8_t> after = get_bytes(play::kPlayerTable, 2 * pr::kSize + 280);
    // Only the fields of the hit itself change: lives, guard, hit timer and kind.
    EXPECT_EQ(after[pr::kLives], 2u);
    after[pr::kLives] = before[pr::kLives];
    // Putting the old four bytes of each field back hides the expected changes, and the whole
    // block can then be compared at once.
    for (uint32_t f : {pr::kGuardTimer, pr::kHitTimer, pr::kHitKind})
      for (uint32_t b = 0; b < 4; ++b) after[f + b] = before[f + b];
    EXPECT_EQ(after, before);
    EXPECT_EQ(int32_t(count.calls().back().arg(0)), kind) << "the statistics still see it";
  }
}

// ---- The last life ----

TEST_F(PlayerHitsTest, TheLastLifePutsThePlayerDown) {
  // With one life left the decrement reaches 0, and the player goes down instead of getting the
  // guard. Both feedback values run because the cues add two calls in the middle of the expected
  // order.
  for (uint32_t who : {0u, 1u}) {
    for (int8_t feedback : {int8_t(0), int8_t(1)}) {
      SCOPED_TRACE("player " + std::to_string(who) + " feedback " + std::to_string(feedback));
      SetUp();
      const uint32_t p = play::player(who);
      in_play(who, 1);
      put_f32(p + pr::kGuardTimer, kFloor);
      // The play timer must be handed on unchanged to a later call, while the continue timer and
      // the idle gauge must be replaced.
      put_f32(p + pr::kPlayTimer, 42.5f);
      put_f32(p + pr::kContinueTimer, 1.0f);
      put_f32(p + pr::kIdleGauge, 3.0f);
      put_u8(flash(who), 0);
      put_u8(stat(who, 2), 9);
      fake_call_order().clear();
      const size_t n0 = noop.count();
      EXPECT_EQ(play::player_take_hit(&c, who, feedback, 2), 1);
      EXPECT_EQ(RS32(p + pr::kState), pr::kStateDown);
      EXPECT_EQ(R8(p + pr::kLives), 0u);
      EXPECT_EQ(RF32(p + pr::kContinueTimer), kDown);
      EXPECT_EQ(RF32(p + pr::kGuardTimer), kFloor) << "no guard on the way down";
      EXPECT_EQ(RF32(p + pr::kHitTimer), kFloor);
      EXPECT_EQ(RS32(p + pr::kHitKind), 2);
      EXPECT_EQ(RF32(p + pr::kIdleGauge), kFloor);
      EXPECT_EQ(R8(stat(who, 2)), 10u);
      EXPECT_EQ(R8(flash(who)), feedback != 0 ? 1u : 0u);
      EXPECT_EQ(RS32(play::player(1 - who) + pr::kState), pr::kStateInPlay);
      ASSERT_EQ(noop.count() - n0, 1u);
      EXPECT_EQ(noop.calls().back().arg(0), who);
      EXPECT_EQ(noop.calls().back().farg(0), 42.5);
      EXPECT_EQ(release.calls().back().arg(0), who);
      EXPECT_EQ(release.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(combo_end.calls().back().arg(0), who);
      EXPECT_EQ(combo_end.calls().back().arg(1) & 0xFF, 1u);
      EXPECT_EQ(bonus.calls().back().arg(0), who);
      EXPECT_EQ(bonus.calls().back().arg(1) & 0xFF, 0u);
      EXPECT_EQ(bonus.calls().back().arg(2), 0u);
      // Statistics come first, then the cues if feedback is on, and release, combo end and bonus
      // last. The full list is compared, so one extra call fails it.
      std::vector<uint32_t> order = {scenes::game_stats_count_c, scenes::game_stats_noop};
      if (feedback != 0) order.insert(order.end(), 2, sound::sound_play_cue);
      order.insert(order.end(),
                   {play::player_hold_release, play::player_combo_end, play::player_bonus_pay});
      EXPECT_EQ(fake_call_order(), order) << "and no HUD trigger";
    }
  }
}

// When a player goes down while the other is already counting down, the other's timer is cut to
// its whole part and kStep is added: 5.6 becomes 5.75.
TEST_F(PlayerHitsTest, RunningCountdownsAreAlignedToWholeNumbers) {
  struct Case {
    std::string name;
    int32_t other_state;
    float other_timer, want;
  };
  // Truncation matters below zero: -0.6 becomes 0 and then 0.75, where rounding down would give
  // -0.25. A timer still equal to kDown is skipped, otherwise 9.5 would become 9.75.
  const Case cases[] = {
      {"down, 5.6 -> 5 + step", 2, 5.6f, 5.0f + kStep},
      {"down, 3.0 -> 3 + step", 2, 3.0f, 3.0f + kStep},
      {"down, -0.6 truncates toward zero", 2, -0.6f, 0.0f + kStep},
      {"down, just started: left", 2, kDown, kDown},
      {"in play: left", 1, 5.6f, 5.6f},
      {"idle: left", 0, 5.6f, 5.6f},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      SetUp();
      in_play(who, 1);
      const uint32_t other = play::player(1 - who);
      put_u32(other + pr::kState, uint32_t(k.other_state));
      put_f32(other + pr::kContinueTimer, k.other_timer);
      // A down-looking record past the two players is not a player.
      put_u32(play::player(2) + pr::kState, uint32_t(pr::kStateDown));
      put_f32(play::player(2) + pr::kContinueTimer, 5.6f);
      EXPECT_EQ(play::player_take_hit(&c, who, 0, 1), 1);
      EXPECT_EQ(RF32(play::player(2) + pr::kContinueTimer), 5.6f);
      EXPECT_EQ(RF32(other + pr::kContinueTimer), k.want);
      // The player who has just gone down holds exactly kDown, so the alignment leaves this timer
      // alone too.
      EXPECT_EQ(RF32(play::player(who) + pr::kContinueTimer), kDown);
    }
  }
}

// ---- Partner mode ----

TEST_F(PlayerHitsTest, PartnerHitsLandOnPlayerZerosRecord) {
  // In partner mode a hit on player 1 is played out on player 0's record. The different life
  // counts, 4 and 7, show which record paid.
  partner();
  put_u8(play::player(0) + pr::kLives, 4);
  put_u8(play::player(1) + pr::kLives, 7);
  const std::vector<uint8_t> p1 = get_bytes(play::player(1), pr::kSize);
  EXPECT_EQ(play::player_take_hit(&c, 1, 1, 3), 1);
  EXPECT_EQ(R8(play::player(0) + pr::kLives), 3u);
  EXPECT_EQ(R8(stat(0, 3)), 1u);
  EXPECT_EQ(RF32(play::player(0) + pr::kGuardTimer), kGuard);
  EXPECT_EQ(R8(flash(0)), 1u) << "the index became 0";
  EXPECT_EQ(R8(flash(1)), 0u);
  EXPECT_EQ(get_bytes(play::player(1), pr::kSize), p1);

  // The last life of the shared record puts both down; the calls name player 0.
  put_u8(play::player(0) + pr::kLives, 1);
  // The first hit left the guard at 2.0, which would refuse the next one, so it goes back to the
  // floor.
  put_f32(play::player(0) + pr::kGuardTimer, kFloor);
  put_f32(play::player(0) + pr::kPlayTimer, 8.0f);
  put_f32(play::player(1) + pr::kContinueTimer, 4.4f);
  EXPECT_EQ(play::player_take_hit(&c, 1, 0, 1), 1);
  EXPECT_EQ(RS32(play::player(0) + pr::kState), pr::kStateDown);
  EXPECT_EQ(RS32(play::player(1) + pr::kState), pr::kStateDown);
  // Index 0 finds the right call because the first hit was not fatal and made none of these calls.
  EXPECT_EQ(noop.call(0).arg(0), 0u);
  EXPECT_EQ(noop.call(0).farg(0), 8.0);
  EXPECT_EQ(release.call(0).arg(0), 0u);
  EXPECT_EQ(combo_end.call(0).arg(0), 0u);
  EXPECT_EQ(bonus.call(0).arg(0), 0u);
  EXPECT_EQ(RF32(play::player(0) + pr::kContinueTimer), kDown);
  // Player 1 has just entered state 2 with its own timer: it is aligned like a running one.
  EXPECT_EQ(RF32(play::player(1) + pr::kContinueTimer), 4.0f + kStep);
}

// ---- HUD feedback ----

TEST_F(PlayerHitsTest, AHitRetriggersTheHudElementThatRanLongEnough) {
  struct Case {
    std::string name;
    bool partner;
    uint32_t flags0;
    float age0;
    uint32_t flags1;
    float age1;
    int fired;  // -1 none, else the record whose element fired
  };
  const uint32_t on = he::kFlagRetrigger | he::kFlagActive;
  // An element fires when its retrigger bit is set and its age is at least 1.5; the active bit is
  // not needed. Outside partner mode the other player's element is ignored, however old. In
  // partner mode player 0's is tried first and player 1's only if that one does not fire, so two
  // ready elements still give one trigger.
  const Case cases[] = {
      {"alone, aged", false, on, 2.0f, 0, 0.0f, 0},
      {"alone, exactly the limit", false, he::kFlagRetrigger, kAgeLimit, 0, 0.0f, 0},
      {"alone, too young", false, on, 1.0f, on, 5.0f, -1},
      {"alone, bit 1 clear", false, he::kFlagActive, 5.0f, on, 5.0f, -1},
      {"partner, player 0 fires", true, on, 2.0f, on, 2.0f, 0},
      {"partner, player 1's element", true, on, 1.0f, on, 2.0f, 1},
      {"partner, neither", true, 0, 2.0f, on, 1.0f, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    if (k.partner) partner();
    put_u32(play::player(0) + pr::kHud + he::kFlags, k.flags0);
    put_f32(play::player(0) + pr::kHud + he::kAge, k.age0);
    put_u32(play::player(1) + pr::kHud + he::kFlags, k.flags1);
    put_f32(play::player(1) + pr::kHud + he::kAge, k.age1);
    put_u8(play::player(0) + pr::kCount80, 12);
    put_u8(play::player(1) + pr::kCount80, 13);
    const size_t t0 = trigger.count();
    // Player 1's hit in partner mode is player 0's.
    EXPECT_EQ(play::player_take_hit(&c, k.partner ? 1u : 0u, 0, 1), 1);
    ASSERT_EQ(trigger.count() - t0, k.fired < 0 ? 0u : 1u);
    if (k.fired >= 0) {
      const FakeCall& t = trigger.calls().back();
      EXPECT_EQ(t.arg(0), play::player(uint32_t(k.fired)) + pr::kHud);
      EXPECT_EQ(t.arg(1), 1u);
      EXPECT_EQ(t.arg(2) & 0xFF, 1u);
      EXPECT_EQ(t.arg(3), 0u);
    }
    EXPECT_EQ(R8(play::player(0) + pr::kCount80), k.fired == 0 ? 0u : 12u);
    EXPECT_EQ(R8(play::player(1) + pr::kCount80), k.fired == 1 ? 0u : 13u);
  }
}

// ---- Attacks in turn ----

TEST_F(PlayerHitsTest, AttacksInTurnChooseAndPassTheTurn) {
  // taken is what the faked hit routine answers, and it has no effect in rows where hit_index is
  // -1. result is the index of the player hit, or -1 for nobody.
  struct Case {
    std::string name;
    int8_t turn;
    int32_t state0, state1;
    float guard0, guard1;
    int32_t taken;      // the hit's answer
    int32_t hit_index;  // -1: no hit attempted
    int32_t result;
    int8_t turn_after;
  };
  const float run = 1.0f;
  // The player whose turn it is gets attacked when ready or in play with the guard on its floor.
  // The turn then passes if the other is on the field too, even after a refused hit. Otherwise
  // nobody is hit, and the turn moves only to a player who could be hit. Of the turns that name
  // nobody, the odd 5 and -1 go to 0 and the even 2 goes to 1.
  const Case cases[] = {
      {"0 hit, turn passes", 0, 1, 1, kFloor, kFloor, 1, 0, 0, 1},
      {"1 hit, turn passes", 1, 1, 3, kFloor, kFloor, 1, 1, 1, 0},
      {"0 refused, turn passes", 0, 1, 1, kFloor, kFloor, 0, 0, -1, 1},
      {"0 hit, player 1 idle keeps the turn", 0, 1, 0, kFloor, kFloor, 1, 0, 0, 0},
      {"0 hit, player 1 down keeps the turn", 0, 3, 2, kFloor, run, 1, 0, 0, 0},
      {"0 guarded: to 1", 0, 1, 1, run, kFloor, 1, -1, -1, 1},
      {"0 guarded, 1 guarded", 0, 1, 1, run, run, 1, -1, -1, 0},
      {"0 down: to 1", 0, 2, 3, kFloor, kFloor, 1, -1, -1, 1},
      {"1 idle: to 0", 1, 1, 0, kFloor, kFloor, 1, -1, -1, 0},
      {"1 idle, 0 guarded", 1, 1, 0, run, kFloor, 1, -1, -1, 1},
      {"a turn of 5 names nobody: to 0", 5, 1, 1, kFloor, kFloor, 1, -1, -1, 0},
      {"a turn of -1 names nobody: to 0", -1, 1, 1, kFloor, kFloor, 1, -1, -1, 0},
      {"a turn of 2 names nobody: to 1", 2, 1, 1, kFloor, kFloor, 1, -1, -1, 1},
  };
  for (int8_t feedback : {int8_t(0), int8_t(1)}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " feedback " + std::to_string(feedback));
      int32_t answer = k.taken;
      // Replaces the hit routine for this row only and returns the answer in r[3]. It leaves
      // guards, lives and states as the row set them, so only the turn logic acts.
      Fake hit(play::player_take_hit, [&answer](Ctx* x) { x->r[3] = uint32_t(answer); });
      put_u8(play::kHitTurn, uint8_t(k.turn));
      put_u32(play::player(0) + pr::kState, uint32_t(k.state0));
      put_u32(play::player(1) + pr::kState, uint32_t(k.state1));
      put_f32(play::player(0) + pr::kGuardTimer, k.guard0);
      put_f32(play::player(1) + pr::kGuardTimer, k.guard1);
      EXPECT_EQ(play::player_hit_in_turn(&c, feedback), k.result);
      EXPECT_EQ(RS8(play::kHitTurn), k.turn_after);
      ASSERT_EQ(hit.count(), k.hit_index < 0 ? 0u : 1u);
      if (k.hit_index >= 0) {
        EXPECT_EQ(hit.call(0).arg(0), uint32_t(k.hit_index));
        EXPECT_EQ(int8_t(hit.call(0).arg(1)), feedback);
        EXPECT_EQ(hit.call(0).arg(2), 1u) << "an ordinary attack";
      }
    }
  }
}

// Both routines are real here. Six attacks use up three lives each; the fifth puts player 0 down,
// and player 1 can still take the turn for the sixth.
TEST_F(PlayerHitsTest, AlternatingAttacksHitBothPlayersInTurn) {
  put_u8(play::kHitTurn, 0);
  std::vector<int32_t> results;
  for (int n = 0; n < 6; ++n) {
    results.push_back(play::player_hit_in_turn(&c, 0));
    // The per-frame update runs the guards out between attacks.
    put_f32(play::player(0) + pr::kGuardTimer, kFloor);
    put_f32(play::player(1) + pr::kGuardTimer, kFloor);
  }
  EXPECT_EQ(results, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(R8(play::player(0) + pr::kLives), 0u);
  EXPECT_EQ(RS32(play::player(0) + pr::kState), pr::kStateDown);
  EXPECT_EQ(RS32(play::player(1) + pr::kState), pr::kStateDown);

  // With player 0's guard running, the attack passes the turn to player 1 and hits nobody.
  SetUp();
  put_u8(play::kHitTurn, 0);
  put_f32(play::player(0) + pr::kGuardTimer, 1.0f);
  // This attack is spent on passing the turn. It does not go on to player 1 within the same call;
  // the next call does that.
  EXPECT_EQ(play::player_hit_in_turn(&c, 1), -1);
  EXPECT_EQ(RS8(play::kHitTurn), 1);
  EXPECT_EQ(R8(play::player(0) + pr::kLives), 3u);
  EXPECT_EQ(R8(play::player(1) + pr::kLives), 3u);
  EXPECT_EQ(play::player_hit_in_turn(&c, 1), 1);
  EXPECT_EQ(R8(play::player(1) + pr::kLives), 2u);
}
}  // namespace
