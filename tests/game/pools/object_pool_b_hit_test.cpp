// The hit reaction of the pool's objects.
#include <vector>

#include "game/pools/object_pool_b.h"
#include "game/sound/sound_facade.h"
#include "tests/game/pools/object_pool_b_fixture.h"

namespace {
using namespace pool_test;

// Handler words of the test's hit table, one state each (the table is game data).
constexpr uint32_t kLeavingOnly = 0x80008498, kCounted = 0x800084B0, kBreak = 0x80008518,
                   kToNine = 0x80008554, kRepeated = 0x80008588, kNothing = 0x800085E8,
                   kGeneral = 0x800085F0;
// Indexed by state, 0 to 11. States 1 to 6 have a handler of their own; state 0 and states 7 to 11
// share the general one.
constexpr uint32_t kHitTable[12] = {kGeneral, kLeavingOnly, kCounted, kBreak,   kToNine,  kRepeated,
                                    kNothing, kGeneral,     kGeneral, kGeneral, kGeneral, kGeneral};

// Prepares an object that has no link to follow and nothing against a pick: each rectangle in its
// table is unused and the extra destination is 255. Tests add rectangles and scripts to open one
// route at a time.
class HitTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // The reaction finds its handler through this guest table, so it must be filled before the
    // first hit.
    for (uint32_t i = 0; i < 12; ++i) put_u32(pools::kPoolBHitHandlers + 4 * i, kHitTable[i]);
    put_u32(kObj + po::kKind, 1);
    // A negative hit clock is below the pick limit of 2, so the clock does not block a random pick
    // by default.
    put_f32(kObj + po::kHitClock, -1.0f);
    script(0, ps::kFlagUsable, true);
    // The object keeps its own pointer to the current link table; giving the script its links does
    // not set it.
    put_u32(kObj + po::kLinks, links_at(0));
  }
  // Hits come from shooter 3. The helper takes the hit flags before the force byte, while the
  // reaction itself takes them the other way round.
  uint32_t hit(int32_t x, int32_t y, uint32_t hf = 0, uint8_t force = 0, uint32_t out = 0) {
    return pools::object_pool_b_hit_reaction(&c, kObj, 3, x, y, force, hf, out);
  }
  // The default timer of 5 is a value no handler writes in these tests, so an untouched timer can
  // be told from a restarted one.
  void state(uint32_t s, float timer = 5.0f) {
    put_u32(kObj + po::kState, s);
    put_f32(kObj + po::kStateTimer, timer);
  }
};

TEST_F(HitTest, NullObjectGivesZero) {
  // A marker that must survive, because a null object returns before the output is written.
  put_u32(kOut, 0x55);
  EXPECT_EQ(pools::object_pool_b_hit_reaction(&c, 0u, 0, 0, 0, 0, 0u, kOut), 0u);
  EXPECT_EQ(R32(kOut), 0x55u);
}

TEST_F(HitTest, ShieldAbsorbsPlainHits) {
  struct Case {
    uint8_t shield, step;
    uint16_t flags;
    uint32_t hf;
    bool absorbed;
    uint8_t shield_after;
  };
  // The step is taken off first, and the hit is absorbed if something is left: 3 - 1 = 2 absorbs,
  // 1 - 1 = 0 does not. Flags 0x200 and 0x20 empty the shield at once, 0x1000 counts as a plain
  // hit (9 - 4 = 5), and a leaving object's shield is not touched.
  const Case cases[] = {
      {3, 1, po::kFlagActive, 0, true, 2},
      {2, 1, po::kFlagActive, 0, true, 1},
      {1, 1, po::kFlagActive, 0, false, 0},
      {3, 1, po::kFlagActive, 0x200, false, 0},
      {3, 1, po::kFlagActive, 0x20, false, 0},
      {9, 4, po::kFlagActive, 0x1000, true, 5},
      {3, 1, po::kFlagActive | po::kFlagLeaving, 0, false, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.shield) << " hf " << k.hf);
    // State 6 answers 0, so any non-zero result must come from the shield.
    state(6);  // a state whose handler answers nothing
    put_u16(kObj + po::kFlags, k.flags);
    put_u8(kObj + po::kShield, k.shield);
    put_u8(kObj + po::kShieldStep, k.step);
    EXPECT_EQ(hit(1, 1, k.hf), k.absorbed ? pools::kHitShield : 0u);
    EXPECT_EQ(R8(kObj + po::kShield), k.shield_after);
  }
}

TEST_F(HitTest, StateHandlers) {
  struct Case {
    uint32_t state;
    int32_t level;
    uint32_t hf;
    float timer;
    uint8_t hits;
    uint32_t kind;
    uint32_t want;
    uint32_t want_state;
    float want_timer;
    uint8_t want_hits;
  };
  // A counted hit raises the count, restarts the timer and answers 0x02. With three hits already
  // and level 5, the count becomes 4, the state moves to 4 and 0x20 joins the answer. The window
  // of state 5 is open at 0.25 and closed at 0.5 itself.
  const Case cases[] = {
      {2, 5, 0, 5.0f, 0, 1, 0x02, 2, 0.0f, 1},    // counted
      {2, 5, 0, 5.0f, 3, 1, 0x22, 4, 0.0f, 4},    // the fourth hit at the top level
      {2, 4, 0, 5.0f, 3, 1, 0x02, 2, 0.0f, 4},    // not below level 5
      {2, 5, 0x400, 5.0f, 3, 1, 0, 2, 5.0f, 3},   // flag 0x400 is not counted
      {3, 3, 0, 5.0f, 0, 1, 0x100, 6, 0.25f, 0},  // breaks apart
      {3, 2, 0, 5.0f, 0, 1, 0, 3, 5.0f, 0},       // not below level 3
      {4, 4, 0, 5.0f, 0, 1, 0x80, 9, 0.0f, 0},    // to state 9
      {4, 3, 0, 5.0f, 0, 1, 0, 4, 5.0f, 0},
      {5, 5, 0, 0.25f, 1, 1, 0x06, 5, 0.0f, 2},  // repeated hit in the window
      {5, 5, 0, 0.5f, 1, 1, 0, 5, 0.5f, 1},      // window over
      {5, 5, 0, 0.25f, 3, 12, 0, 5, 0.25f, 3},   // kind 12 after three hits
      {5, 5, 0, 0.25f, 3, 11, 0x06, 5, 0.0f, 4},
      {6, 5, 0, 5.0f, 0, 1, 0, 6, 5.0f, 0},  // nothing
      {1, 5, 0, 5.0f, 0, 1, 0, 1, 5.0f, 0},  // only a leaving object reacts
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "state " << k.state << " level " << k.level);
    state(k.state, k.timer);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    put_u8(kObj + po::kHitCount, k.hits);
    put_u32(kObj + po::kKind, k.kind);
    // Both helpers are faked, so the state and timer values checked here are written by the
    // reaction itself.
    Fake brk(pools::object_pool_b_break_apart), stamp(pools::object_pool_b_stamp_random);
    EXPECT_EQ(hit(7, 8, k.hf), k.want);
    EXPECT_EQ(R32(kObj + po::kState), k.want_state);
    EXPECT_EQ(RF32(kObj + po::kStateTimer), k.want_timer);
    EXPECT_EQ(R8(kObj + po::kHitCount), k.want_hits);
    EXPECT_EQ(brk.count(), k.want == 0x100 ? 1u : 0u);
    // The random stamp goes with the answer 0x06 alone; it gets the hit point and the shooter.
    EXPECT_EQ(stamp.count(), k.want == 0x06 ? 1u : 0u);
    if (stamp.count() == 1) {
      EXPECT_EQ(stamp.call(0).arg(1), 7u);
      EXPECT_EQ(stamp.call(0).arg(2), 8u);
      EXPECT_EQ(stamp.call(0).arg(3), 3u);
    }
  }
}

TEST_F(HitTest, GeneralStateChangeByKindLevelAndFlags) {
  struct Case {
    uint32_t kind;
    int32_t level;
    uint32_t hf;
    uint32_t rand;  // the value the 0-9 draw is taken from
    uint32_t want_state;
    bool random_four;
  };
  // Kind 3 goes to state 7 whatever the flags. Level 1 gives state 10, and level 0 changes
  // nothing, while level -1 still does, so the test is for zero and not for a low level. With flag
  // 0x40 at level 5, a draw below 3 gives state 4: 12 leaves 2 and qualifies, 3 does not.
  const Case cases[] = {
      {3, 5, 0, 0, 7, false},
      {1, 1, 0x100, 0, 10, false},
      {1, 5, 0x100, 0, 1, false},
      {1, 5, 0x200, 0, 2, false},
      {1, 5, 0x400, 0, 3, false},
      {1, 5, 0, 0, 0, false},
      {1, 5, 0x40, 2, 4, true},
      {1, 5, 0x40, 3, 1, false},
      {1, 4, 0x40, 0, 1, false},
      {1, 5, 0x8000, 0, 1, false},
      {1, 0, 0x100, 0, 0, false},
      {1, -1, 0x40, 0, 1, false},
      {1, 5, 0x40 | 0x100, 12, 4, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " level " << k.level << " hf " << k.hf);
    state(0);
    put_u32(kObj + po::kKind, k.kind);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    put_u8(kObj + po::kSpecialRoute, 1);  // no random pick
    RandSeq r({k.rand});
    Fake cue(sound::sound_play_cue);
    const uint32_t res = hit(1, 1, k.hf);
    EXPECT_EQ(R32(kObj + po::kState), k.want_state);
    // State 0 means that no change took place, so there is no restarted timer to check.
    if (k.want_state != 0) {
      EXPECT_EQ(RF32(kObj + po::kStateTimer), 0.0f);
    }
    EXPECT_EQ(res, 0u);  // no link: the reaction reports nothing
    (void)k.random_four;
  }
  // The 0-9 draw is taken from level 2 up, though only level 5 can use it.
  struct Draw {
    int32_t level;
    uint32_t draws, want_state;
  };
  // Level 2 takes one draw of 0, which would give state 4 at level 5, and still ends in state 1.
  for (const auto& [level, draws, want_state] : {Draw{1, 0, 10}, Draw{2, 1, 1}}) {
    SCOPED_TRACE(level);
    state(0);
    put_u32(pools::kLevelSetting, uint32_t(level));
    put_u8(kObj + po::kSpecialRoute, 1);
    RandSeq r({0});
    hit(1, 1, 0x40);
    EXPECT_EQ(r.count(), draws);
    EXPECT_EQ(R32(kObj + po::kState), want_state);
  }
  // A state past the hit table takes the general change; the word past the table is not read.
  put_u32(pools::kPoolBHitHandlers + 4 * pools::kPoolBStateCount, kLeavingOnly);
  // The word after the table names the handler that ignores objects that are not leaving. Had it
  // been read, the state would stay put instead of becoming 1.
  state(pools::kPoolBStateCount);
  put_u32(pools::kLevelSetting, 5);
  hit(1, 1, 0x100);
  EXPECT_EQ(R32(kObj + po::kState), 1u);
}

// Flag 0x800 makes the reaction draw one of the other flags first, so two random numbers are used
// in order.
TEST_F(HitTest, RandomFlagChoosesTheReaction) {
  struct Case {
    uint32_t q;
    uint32_t want_state;
  };
  // q = 0 or 3 adds 0x40 (then a draw of 9: state 1), 1 adds 0x400 (state 3), 2 adds 0x100.
  for (const Case& k : {Case{0, 1}, Case{1, 3}, Case{2, 1}, Case{3, 1}, Case{5, 3}}) {
    state(0);
    put_u8(kObj + po::kSpecialRoute, 1);
    // The first value picks the flag and the second feeds the 0-9 draw, where 9 is too high for
    // state 4. The value 5 acts like 1, as its remainder by 4 is 1.
    RandSeq r({k.q, 9});
    hit(1, 1, 0x800);
    EXPECT_EQ(R32(kObj + po::kState), k.want_state) << k.q;
  }
}

TEST_F(HitTest, LinkRectanglesEdgesAndTheExtraLink) {
  const uint32_t lt = links_at(0);
  // Unused, whatever its edges; read as a ninth link its words would take (250, 260).
  rect(lt, 0, -1, 0, 250, 300, 7, 300);
  // Lies inside the next rectangle, so a point in both shows that the lower index wins.
  rect(lt, 1, 10, 20, 30, 40, 2, 22);
  rect(lt, 2, 0, 0, 100, 100, 3, 33);
  rect(lt, pl::kLinkCount - 1, 200, 200, 210, 210, 5, 55);  // the last of the eight
  // The extra destination catches points that lie in no used rectangle.
  put_u8(lt + pl::kExtraDest, 4);
  put_u32(lt + pl::kExtraKind, 44);
  // None of these scripts is flagged usable, so the object changes script without leaving.
  for (uint32_t i : {2u, 3u, 4u, 5u}) script(i, 0);
  struct Case {
    int32_t x, y;
    uint32_t want_dest, want_kind;
  };
  // Both corners (10, 20) and (30, 40) belong to the first used rectangle, so its edges are
  // inclusive. One step outside, at 9 or 31, the point falls to the larger rectangle.
  const Case cases[] = {{10, 20, 2, 22}, {30, 40, 2, 22}, {9, 20, 3, 33},    {31, 40, 3, 33},
                        {101, 5, 4, 44}, {-5, -5, 4, 44}, {205, 210, 5, 55}, {250, 260, 4, 44}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    state(0);
    // Overwritten by the kind of the link taken, so a stale value from the case before cannot
    // pass.
    put_u32(kOut, 0x99);
    // The fake leaves the object's links alone, so the next case is tested against the same table.
    Fake enter(pools::object_pool_b_enter_script);
    Fake cue(sound::sound_play_cue);
    const uint32_t r = hit(k.x, k.y, 0, 0, kOut);
    ASSERT_EQ(enter.count(), 1u);
    EXPECT_EQ(enter.call(0).arg(1), k.want_dest);
    EXPECT_EQ(R32(kOut), k.want_kind);
    EXPECT_EQ(r, pools::kHitCounted);
    ASSERT_EQ(cue.count(), 1u);
    EXPECT_EQ(cue.call(0).arg(1), pools::kCueHit);
  }
}

TEST_F(HitTest, AlternateFormDoublesTheHitPoint) {
  const uint32_t lt = links_at(0);
  rect(lt, 0, 20, 20, 30, 30, 2);
  script(2, 0);
  put_u16(kObj + po::kFlags, po::kFlagActive | po::kFlagAlternate);
  state(0);
  put_u8(kObj + po::kSpecialRoute, 1);
  Fake enter(pools::object_pool_b_enter_script);
  Fake cue(sound::sound_play_cue);
  // Doubled to (24, 26), which is inside; the point as given would lie outside.
  hit(12, 13);
  ASSERT_EQ(enter.count(), 1u);
  EXPECT_EQ(enter.call(0).arg(1), 2u);
  hit(20, 20);  // doubled to 40: outside
  EXPECT_EQ(enter.count(), 1u);
}

// With no rectangle to match, the reaction may choose a script near the hit point instead. Each
// refused case differs from the plain one by the condition that blocks the pick.
TEST_F(HitTest, NoLinkPicksAScriptOnlyUnderItsConditions) {
  script(2, 0);
  struct Case {
    const char* what;
    uint32_t kind;
    uint8_t hits, def_flags, special;
    uint32_t state;
    float hit_clock;
    bool picks;
  };
  // Three hits block kind 10 but not kind 9. The clock limit is inclusive: 2.0 still picks and 2.5
  // does not.
  const Case cases[] = {
      {"plain", 1, 0, 0, 0, 0, -1.0f, true},
      {"kind 3", 3, 0, 0, 0, 0, -1.0f, false},
      {"kind 10 hit thrice", 10, 3, 0, 0, 0, -1.0f, false},
      {"kind 9 hit thrice", 9, 3, 0, 0, 0, -1.0f, true},
      {"no re-pick", 1, 0, pd::kFlagNoRepick, 0, 0, -1.0f, false},
      {"hit clock at limit", 1, 0, 0, 0, 0, 2.0f, true},
      {"hit clock above", 1, 0, 0, 0, 0, 2.5f, false},
      {"special route", 1, 0, 0, 1, 0, -1.0f, false},
  };
  put_u32(pools::kLevelSetting, 0);  // no state change
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    state(k.state);
    put_u32(kObj + po::kKind, k.kind);
    put_u8(kObj + po::kHitCount, k.hits);
    put_u8(kDef + pd::kFlags, k.def_flags);
    put_u8(kObj + po::kSpecialRoute, k.special);
    put_f32(kObj + po::kHitClock, k.hit_clock);
    Fake pick(pools::object_pool_b_pick_script_at);
    // Slot 2 was given a script above, so the picked index leads to a real destination.
    pick.returns(2);
    Fake enter(pools::object_pool_b_enter_script);
    Fake cue(sound::sound_play_cue);
    const uint32_t r = hit(5, 6);
    EXPECT_EQ(pick.count(), k.picks ? 1u : 0u);
    EXPECT_EQ(r, k.picks ? pools::kHitCounted : 0u);
    if (k.picks) {
      EXPECT_EQ(pick.call(0).arg(1), 5u);
      // A successful pick restarts the hit clock, whatever it held before.
      EXPECT_EQ(RF32(kObj + po::kHitClock), 0.0f);
    }
  }
}

// A destination flagged usable sends the object away as well as changing its script, and both
// facts show in the result.
TEST_F(HitTest, UsableDestinationMakesTheObjectLeave) {
  script(2, ps::kFlagUsable);
  rect(links_at(0), 0, 0, 0, 50, 50, 2);
  struct Case {
    int32_t level;
    uint32_t kind;
    uint8_t force;
    uint32_t want_state;
    bool cue10;
  };
  // Level 0 moves the object to state 11, with an extra cue for kind 10. At level 5 the object is
  // marked as leaving too, but its state stays at 0.
  const Case cases[] = {{0, 1, 0, 11, false}, {0, 10, 0, 11, true}, {5, 1, 0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "level " << k.level << " kind " << k.kind);
    state(0);
    // The round before set the leaving flag, and a leaving object would get just the hit cue.
    put_u16(kObj + po::kFlags, po::kFlagActive);
    put_u32(kObj + po::kKind, k.kind);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    put_u8(kObj + po::kHitCount, 0);
    put_u32(kObj + po::kHitX, kNone);
    put_u8(kObj + po::kSpecialRoute, 1);
    RandSeq r({9});
    Fake enter(pools::object_pool_b_enter_script);
    Fake cue(sound::sound_play_cue);
    Fake state_cue(pools::object_pool_b_state_cue);
    EXPECT_EQ(hit(12, 13), pools::kHitLeft | pools::kHitCounted);
    EXPECT_EQ(flags() & po::kFlagLeaving, po::kFlagLeaving);
    EXPECT_EQ(R32(kObj + po::kState), k.want_state);
    EXPECT_EQ(state_cue.count(), 1u);
    EXPECT_EQ(cue.count(), k.cue10 ? 1u : 0u);
    if (k.want_state == 11) {
      EXPECT_EQ(R8(kObj + po::kShooter), 3u);
      EXPECT_EQ(R32(kObj + po::kHitX), 12u);
      EXPECT_EQ(R32(kObj + po::kHitY), 13u);
    }
  }
  // A leaving object only gets the hit cue.
  put_u8(kDef + pd::kFlags, pd::kFlagCueAlt);
  Fake enter(pools::object_pool_b_enter_script);
  Fake cue(sound::sound_play_cue);
  Fake state_cue(pools::object_pool_b_state_cue);
  EXPECT_EQ(hit(12, 13), pools::kHitCounted);
  EXPECT_EQ(state_cue.count(), 0u);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), pools::kCueBank);
  EXPECT_EQ(cue.call(0).arg(1), pools::kCueHitAlt);
}

// Forcing skips the links: the leave routine decides, and its low byte alone tells whether it
// succeeded.
TEST_F(HitTest, ForcedLeave) {
  put_u32(pools::kLevelSetting, 0);
  state(0);
  put_u32(kObj + po::kHitX, kNone);
  {
    // The inner scope ends this fake before another one is set on the same function.
    Fake leave(pools::object_pool_b_leave);
    leave.returns(0x100);  // the low byte is 0: nothing more
    Fake state_cue(pools::object_pool_b_state_cue);
    EXPECT_EQ(hit(1, 2, 0, 1), 0u);
    EXPECT_EQ(state_cue.count(), 0u);
  }
  Fake leave(pools::object_pool_b_leave);
  leave.returns(1);
  Fake state_cue(pools::object_pool_b_state_cue);
  Fake enter(pools::object_pool_b_enter_script);
  // The hit is reported as a departure but not as counted, and no script is entered.
  EXPECT_EQ(hit(1, 2, 0, 1), pools::kHitLeft);
  EXPECT_EQ(leave.call(0).arg(1), 3u);
  EXPECT_EQ(R32(kObj + po::kState), 11u);
  EXPECT_EQ(R32(kObj + po::kHitX), kNone);  // a forced leave keeps no hit point
  EXPECT_EQ(enter.count(), 0u);
  EXPECT_EQ(state_cue.count(), 1u);
  // Kind 12 of definition sound kind 12 is forced by the 0xFE0 group.
  put_u32(kObj + po::kKind, 12);
  put_u32(kDef + pd::kSoundKind, 12);
  state(0);
  put_u8(kObj + po::kSpecialRoute, 1);
  // The force byte is 0 here; 0x200 lies within 0xFE0, and together with the two kinds of 12 that
  // leads to a second leave call.
  hit(1, 2, 0x200);
  EXPECT_EQ(leave.count(), 2u);
}

// After five hits the link's own destination gives way to a script flagged special.
TEST_F(HitTest, SpecialRouteAfterFiveHits) {
  const uint32_t lt = links_at(0);
  rect(lt, 0, 0, 0, 50, 50, 2, 1);
  script(2, 0);
  script(6, ps::kFlagSpecial);
  // A second special script in a higher slot, which shows that the search takes the lowest one.
  script(8, ps::kFlagSpecial);
  struct Case {
    uint8_t hits;
    uint32_t hf;
    uint32_t want_dest;
    uint32_t want;
  };
  // Five hits divert from 2 to 6, four do not, and flag 0x1000 keeps the ordinary destination even
  // after five.
  const Case cases[] = {{5, 0, 6, pools::kHitCounted | pools::kHitSpecialRoute},
                        {4, 0, 2, pools::kHitCounted},
                        {5, 0x1000, 2, pools::kHitCounted}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.hits));
    state(0);
    put_u8(kObj + po::kHitCount, k.hits);
    Fake enter(pools::object_pool_b_enter_script);
    Fake cue(sound::sound_play_cue);
    EXPECT_EQ(hit(1, 1, k.hf, 0), k.want);
    ASSERT_EQ(enter.count(), 1u);
    EXPECT_EQ(enter.call(0).arg(1), k.want_dest);
  }
  // A destination that is a special script itself reports 0x08 too.
  rect(lt, 0, 0, 0, 50, 50, 8, 0);
  state(0);
  put_u8(kObj + po::kHitCount, 0);
  // At level 0 the general handler leaves the state alone, so the result comes from the link by
  // itself.
  put_u32(pools::kLevelSetting, 0);
  Fake enter(pools::object_pool_b_enter_script);
  Fake cue(sound::sound_play_cue);
  EXPECT_EQ(hit(1, 1), pools::kHitCounted | pools::kHitSpecialRoute);
}

TEST_F(HitTest, TheSpecialRouteFindsASpecialScriptInTheLastSlot) {
  const uint32_t lt = links_at(0);
  rect(lt, 0, 0, 0, 50, 50, 2, 1);
  script(2, 0);
  // A search that stops one slot short would miss this script and fall back to destination 2.
  script(pd::kScriptSlots - 1, ps::kFlagSpecial);
  state(0);
  put_u8(kObj + po::kHitCount, 5);
  Fake enter(pools::object_pool_b_enter_script);
  Fake cue(sound::sound_play_cue);
  EXPECT_EQ(hit(1, 1), pools::kHitCounted | pools::kHitSpecialRoute);
  ASSERT_EQ(enter.count(), 1u);
  EXPECT_EQ(enter.call(0).arg(1), pd::kScriptSlots - 1);
}

TEST_F(HitTest, NoFurtherLinkAndStateEleven) {
  script(2, 0);
  rect(links_at(0), 0, 0, 0, 50, 50, 2);
  put_u32(pools::kLevelSetting, 0);
  Fake cue(sound::sound_play_cue);
  {
    state(0);
    // Entering the script clears the links, as a script without a link table would, so the
    // reaction finds nothing to follow next.
    Fake enter(pools::object_pool_b_enter_script, [](Ctx* c) { W32(c->r[3] + po::kLinks, 0); });
    put_u8(kObj + po::kSpecialRoute, 1);  // and no pick possible afterwards
    EXPECT_EQ(hit(1, 1), pools::kHitCounted | pools::kHitNoFurtherLink);
  }
  // The fake above wiped the pointer; with it restored, state 11 alone has to account for the same
  // flag.
  put_u32(kObj + po::kLinks, links_at(0));
  state(11);
  Fake enter(pools::object_pool_b_enter_script);
  EXPECT_EQ(hit(1, 1), pools::kHitCounted | pools::kHitNoFurtherLink);
}

// The link matches and the hit is counted, but the keep flag stops the script change. The state
// change to 7 is separate and still happens.
TEST_F(HitTest, KindThreeWithKeepFlagStaysInItsScript) {
  script(2, 0);
  rect(links_at(0), 0, 0, 0, 50, 50, 2);
  put_u32(kObj + po::kKind, 3);
  put_u8(kDef + pd::kFlags, pd::kFlagKeepScript);
  state(0);
  Fake enter(pools::object_pool_b_enter_script);
  Fake cue(sound::sound_play_cue);
  EXPECT_EQ(hit(1, 1), pools::kHitCounted);
  EXPECT_EQ(enter.count(), 0u);
  EXPECT_EQ(R8(kObj + po::kHitCount), 1u);
  EXPECT_EQ(cue.count(), 0u);  // kind 3 plays no hit cue
  EXPECT_EQ(R32(kObj + po::kState), 7u);
}
}  // namespace
