/*
 * Checks the bonus graders one at a time, then the evaluation that runs them from a criteria
 * table. The first fixture writes counts into fixed guest memory blocks, calls a grader directly
 * and compares the grade it returns. The second fills the table with graders replaced by fakes, so
 * its tests choose the grades and look at what is paid, recorded and counted. Both fixtures reset
 * their inputs through a prepare method, which must run before a case writes its own values
 * because it overwrites them.
 */
#include "game/pools/bonus_graders.h"

#include <functional>
#include <limits>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/draw2d/name_records.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/shared_utilities.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace pools;
namespace bc = bonus_criterion;
namespace bk = bonus_counters;
namespace pr = play::player_record;
namespace res = play::player_result;
namespace ss = play::session_state;

// Guest addresses of the input blocks. The counters begin 0x100 bytes after the stats, so the
// stats block has to fit in that gap or clearing one would touch the other.
constexpr uint32_t kStats = 0x80500000u;
constexpr uint32_t kCounters = 0x80500100u;
constexpr uint32_t kSession = 0x80510000u;
constexpr uint32_t kManager = 0x80520000u;

// Fixture for calling a grader directly. Stats and counters reach it as arguments, while the
// session and the object group manager are reached through global pointers that prepare sets.
class BonusGradersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    prepare();
  }
  // The inputs of every grader, cleared, and the image constants.
  void prepare() {
    // Whole blocks are cleared so that a case need only set the inputs it cares about, and nothing
    // carries over from the case before.
    mem_fill(kStats, 0, res::kSize);
    mem_fill(kCounters, 0, pr::kStatsSize);
    mem_fill(kSession, 0, ss::kSize);
    mem_fill(kManager, 0, 0x40);
    W32(play::kSessionState, kSession);
    W32(behaviours::kObjectGroupManager, kManager);
    // Grader 1 has its bounds stored as doubles, while the other graders' constants here are
    // singles. The width written must match the constant, as a wrong one would leave different
    // bits at the address.
    put_f64(kImgGrade1Second, 0.8);
    put_f64(kImgGrade1First, 0.5);
    put_f32(kImgGrade5First, 0.9f);
    put_f32(kImgGrade5Second, 0.5f);
    put_f32(kImgGradeWhole, 0.0f);
    // Three pairs running from grade 3 down to grade 1, each a ratio bound followed by an accuracy
    // bound. Shots per hit must be under the first and accuracy must reach the second: 150 shots
    // for 100 hits is 1.5, under 2.0, so an accuracy of 0.9 earns grade 3.
    put_floats(kImgGrade7RatioThird, {2.0f, 0.9f, 3.0f, 0.7f, 4.0f, 0.5f});
    // Lowest hits per chain for grades 3, 2 and 1, in that order.
    put_floats(kImgGrade8Third, {5.0f, 4.0f, 3.0f});
    put_f32(kImgGrade12First, 10.0f);
  }
  using Grader = std::function<uint32_t(Ctx*, uint8_t)>;
  // Runs one table of cases: each sets its inputs, then the grader is called for player p.
  struct Case {
    const char* what;
    // Called after prepare, so it may also replace one of the constants for its own case.
    std::function<void()> set;
    uint32_t want;
    uint8_t player = 0;
  };
  void run(const Grader& grader, const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      // Resetting per case also restores the constants and the global pointers, so a case that
      // changes a bound or zeroes the manager pointer does not affect the next one.
      prepare();
      k.set();
      EXPECT_EQ(grader(&c, k.player), k.want);
    }
  }
  template <class H>
  static Grader grader(const H& h) {
    // The lambda keeps a reference to h, not a copy. Pass a named grader that outlives the
    // returned function; a temporary would leave the reference dangling.
    return [&h](Ctx* k, uint8_t p) { return h(k, p, kStats, kCounters); };
  }
};

void stats16(uint32_t off, uint16_t v) { put_u16(kStats + off, v); }
void counters16(uint32_t off, uint16_t v) { put_u16(kCounters + off, v); }

TEST_F(BonusGradersTest, Grader1ComparesHitsWithTheSessionTotal) {
  auto set = [](uint16_t hits, uint16_t total) {
    return [=] {
      stats16(res::kCount20, hits);
      put_u16(kSession + ss::kSpawnTotal, total);
    };
  };
  // Equality is decided before any division, so 0 of 0 earns 3, whereas 5 of 0 becomes an infinite
  // ratio that passes the second bound and earns 2. Otherwise reaching 0.8 gives 2 and reaching
  // 0.5 gives 1.
  run(grader(bonus_grader_1), {{"equal", set(10, 10), 3},
                               {"both zero", set(0, 0), 3},
                               {"no total: infinite ratio", set(5, 0), 2},
                               {"at the second bound", set(8, 10), 2},
                               {"between", set(7, 10), 1},
                               {"at the first bound", set(5, 10), 1},
                               {"below", set(4, 10), 0},
                               // 0.8 is no single quotient: a second bound of 0.75 is met exactly.
                               {"exactly at a second bound of 0.75",
                                [=] {
                                  set(3, 4)();
                                  // 8 / 10 rounded to a single lies slightly above the double 0.8,
                                  // so that case would pass a strict comparison too. 3 / 4 is
                                  // exact in both widths, so this case alone shows that reaching
                                  // the second bound is enough.
                                  put_f64(kImgGrade1Second, 0.75);
                                },
                                2}});
}

TEST_F(BonusGradersTest, StepGradersOnOneCount) {
  struct Step {
    const char* what;
    Grader grader;
    std::function<void(uint32_t)> put;
    // Pairs of a count and the grade it must give, chosen mostly on either side of a threshold.
    std::vector<std::pair<uint32_t, uint32_t>> values;
  };
  // Grader 2 steps up at 4, 10 and 16. Grader 9 does not rise steadily: 0 gives 3, 1 to 59 give 0,
  // 60 to 89 give 2, and 90 gives 1. The values 65535 and 1u << 31 have their top bit set and
  // would fall below the thresholds if read as signed.
  const Step steps[] = {
      {"grader 2",
       grader(bonus_grader_2),
       [](uint32_t v) { stats16(res::kCount2C, uint16_t(v)); },
       {{0, 0}, {3, 0}, {4, 1}, {9, 1}, {10, 2}, {15, 2}, {16, 3}, {65535, 3}}},
      {"grader 6",
       grader(bonus_grader_6),
       [](uint32_t v) { counters16(bk::kSwept, uint16_t(v)); },
       {{4, 0}, {5, 1}, {9, 1}, {10, 2}, {14, 2}, {15, 3}}},
      {"grader 9",
       grader(bonus_grader_9),
       [](uint32_t v) { counters16(bk::kEmptyCounted, uint16_t(v)); },
       {{0, 3}, {1, 0}, {59, 0}, {60, 2}, {89, 2}, {90, 1}, {500, 1}}},
      {"grader 10",
       grader(bonus_grader_10),
       [](uint32_t v) { put_u32(kStats + res::kGroupHits, v); },
       {{39, 0}, {40, 1}, {69, 1}, {70, 2}, {99, 2}, {100, 3}, {1u << 31, 3}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // There is no reset between values, because each put overwrites the same count. Counts left by
    // earlier steps stay in memory and must not sway the later graders.
    for (auto [v, want] : s.values) {
      s.put(v);
      EXPECT_EQ(s.grader(&c, 0), want) << v;
    }
  }
}

TEST_F(BonusGradersTest, Grader3And4ReadTheirCounters) {
  auto set3 = [](uint16_t c1e, uint16_t c1c, uint16_t c22, uint16_t c18, uint16_t c1a) {
    return [=] {
      counters16(bk::kPooledKind5Hits, c1e);
      counters16(bk::kPooledKind4Hits, c1c);
      counters16(bk::kPooledKind7Hits, c22);
      counters16(bk::kPooledKind2Hits, c18);
      counters16(bk::kPooledKind3Hits, c1a);
    };
  };
  // The tests run in order, best grade first: 20 in the first count gives 3, then 45 in the second
  // gives 2, then a sum of 50 over the remaining three gives 1. 20 + 20 + 10 just reaches it and
  // 20 + 20 + 9 does not.
  run(grader(bonus_grader_3), {{"first count", set3(20, 0, 0, 0, 0), 3},
                               {"second count", set3(19, 45, 0, 0, 0), 2},
                               {"sum of three", set3(19, 44, 20, 20, 10), 1},
                               {"sum short", set3(19, 44, 20, 20, 9), 0}});
  auto set4 = [](uint16_t c26, uint16_t c28, uint16_t c2a) {
    return [=] {
      counters16(bk::kPooledCounted, c26);
      counters16(bk::kPooledPlain, c28);
      counters16(bk::kPooledState9, c2a);
    };
  };
  // Here the order matters more than the size of the grade. A nonzero +0x26 gives 1 even though
  // the other two counts would earn 2 or 3, and +0x2A likewise comes before +0x28.
  run(grader(bonus_grader_4), {{"+0x26 first", set4(1, 50, 1), 1},
                               {"+0x2A next", set4(0, 50, 1), 2},
                               {"+0x28 at 10", set4(0, 10, 0), 3},
                               {"+0x28 at 9", set4(0, 9, 0), 0}});
}

TEST_F(BonusGradersTest, Grader5TestsGradeOneFirst) {
  auto set = [](uint8_t count, uint16_t total, uint8_t byte8) {
    return [=] {
      put_u8(kCounters + bk::kSpacedHits, count);
      put_u8(kCounters + bk::kHurtByPooled, byte8);
      put_u16(kSession + ss::kSpawnResult3, total);
    };
  };
  // 9 of 10 stops at grade 1 and 5 of 10 at grade 2, so a higher ratio can earn the lower grade. 0
  // of 10 reaches grade 3, provided the byte at +0x08 is zero. A total of zero gives 0 whatever
  // the count.
  run(grader(bonus_grader_5), {{"no total", set(9, 0, 0), 0},
                               {"at the first bound", set(9, 10, 0), 1},
                               {"all: still grade 1", set(10, 10, 0), 1},
                               {"second bound", set(5, 10, 0), 2},
                               {"below both", set(4, 10, 0), 0},
                               {"exact match", set(0, 10, 0), 3},
                               {"exact match with +0x08", set(0, 10, 1), 0}});
}

TEST_F(BonusGradersTest, Grader7NeedsRatioAndAccuracyTogether) {
  float acc = 0;
  // Stands in for the accuracy calculation and returns acc in f1. It captures acc by reference, so
  // the value assigned in the loop is the one the grader receives.
  Fake total(candidate_record_total, [&](Ctx* k) { ret_f1(k, acc); });
  struct Case {
    const char* what;
    uint16_t hits;
    uint32_t shots;
    float acc;
    uint32_t want;
  };
  // A grade needs both of its bounds, so the weaker input decides. 50 shots for 20 hits is 2.5,
  // which misses the 2.0 for grade 3 but is under 3.0, hence grade 2 even with perfect accuracy.
  const Case cases[] = {
      {"grade 3", 100, 150, 1.0f, 3},
      {"accuracy only for 2", 100, 150, 0.8f, 2},
      {"accuracy only for 1", 100, 150, 0.6f, 1},
      {"accuracy too low", 100, 150, 0.4f, 0},
      {"ratio only for 2", 20, 50, 1.0f, 2},
      {"ratio too high", 10, 50, 1.0f, 0},
      // Each accuracy bound is reached at its equality, each ratio bound is not.
      {"accuracy at the third bound", 100, 150, 0.9f, 3},
      {"accuracy at the second bound", 100, 150, 0.7f, 2},
      {"accuracy at the first bound", 100, 150, 0.5f, 1},
      {"ratio at the third bound", 50, 100, 1.0f, 2},
      {"ratio at the second bound", 50, 150, 1.0f, 1},
      {"ratio at the first bound", 50, 200, 1.0f, 0},
      {"49 shots", 10, 49, 1.0f, 0},
      {"no hits", 0, 100, 1.0f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    stats16(res::kCount20, k.hits);
    put_u32(kStats + res::kShots, k.shots);
    acc = k.acc;
    // The fake's count runs on across the cases, so the number of calls is compared with its value
    // just before this one.
    const size_t n = total.count();
    EXPECT_EQ(bonus_grader_7(&c, 0, kStats, kCounters), k.want);
    // An assertion that stops the test, since the lines below read the last recorded call and need
    // one to exist.
    ASSERT_EQ(total.count(), n + 1);  // asked first, whatever follows
    EXPECT_EQ(total.calls().back().arg(0), kStats);
    EXPECT_EQ(total.calls().back().arg(1), 1u);
  }
}

TEST_F(BonusGradersTest, Grader8StepsDownThroughTheChainCounts) {
  auto set = [](uint16_t n, uint32_t hits) {
    return [=] {
      stats16(res::kChains, n);
      put_u32(kStats + res::kChainHits, hits);
    };
  };
  // Chain counts of 50, 35 and 20 open grades 3, 2 and 1, and a missed ratio falls through to the
  // next step. 240 hits over 50 chains is 4.8, short of 5.0 but above 4.0, so it earns 2. With 34
  // chains even a huge ratio earns just 1.
  run(grader(bonus_grader_8), {{"grade 3", set(50, 250), 3},
                               {"50 chains, ratio for 2", set(50, 240), 2},
                               {"35 chains", set(35, 105), 1},
                               {"35 chains at the second ratio", set(35, 140), 2},
                               {"20 chains at the first ratio", set(20, 60), 1},
                               {"34 chains, high ratio", set(34, 1000), 1},
                               {"19 chains", set(19, 1000), 0},
                               {"no chains", set(0, 5), 0},
                               {"nothing", set(0, 0), 0}});
}

TEST_F(BonusGradersTest, Grader11NeedsTheManagerCount) {
  auto set = [](uint8_t m, uint16_t c5a, uint16_t c64) {
    return [=] {
      put_u8(kManager + behaviours::object_group_manager::kCategory28Count, m);
      counters16(bk::kGroupCategory23Hits, c5a);
      counters16(bk::kGroupCategory28Hits, c64);
    };
  };
  // The manager's count must be at least 25 before the counters matter. Then 40 in +0x64 gives 3
  // and two zero counters give 2, so 39 in +0x64 earns less than none at all. A null manager
  // pointer gives 0.
  run(grader(bonus_grader_11),
      {{"manager at 24", set(24, 0, 40), 0},
       {"at 25, +0x64 at 40", set(25, 0, 40), 3},
       {"both zero", set(25, 0, 0), 2},
       {"+0x5A set", set(25, 1, 0), 0},
       {"+0x64 at 39", set(25, 0, 39), 0},
       {"no manager", [] { W32(behaviours::kObjectGroupManager, 0); }, 0}});
}

TEST_F(BonusGradersTest, Grader12SumsTheEightBytes) {
  auto set = [](std::vector<uint8_t> bytes, uint16_t continues, uint32_t p, float timer) {
    return [=] {
      put_bytes(kCounters + bk::kHitsByKind, bytes);
      stats16(res::kContinues, continues);
      put_f32(play::player(p) + pr::kSessionTimer, timer);
      // The other player gets a very long time, so reading the wrong record shows: 1000 / 10 is
      // 100, over the bound of 10, where the right record's 50 / 10 gives 5 and earns grade 1. The
      // expression 1 - p needs p to be 0 or 1.
      put_f32(play::player(1 - p) + pr::kSessionTimer, 1000.0f);
    };
  };
  // The sum of the bytes divides the time, and the quotient must be strictly below the bound: 100
  // / 10 equals 10 and gives 0. In the case with 20 in the last byte, 150 / 20 is 7.5 and passes.
  run(grader(bonus_grader_12),
      {{"sum equals the constant", set({0, 0, 0, 0, 0, 0, 0, 0}, 5, 0, 1.0f), 3},
       {"no continues", set({1, 2, 3, 4, 0, 0, 0, 0}, 0, 0, 1.0f), 2},
       {"time per unit below", set({1, 2, 3, 4, 0, 0, 0, 0}, 1, 0, 50.0f), 1},
       {"time per unit at the bound", set({1, 2, 3, 4, 0, 0, 0, 0}, 1, 0, 100.0f), 0},
       {"player 1's own record", set({0, 0, 0, 0, 0, 0, 0, 10}, 1, 1, 50.0f), 1, 1},
       {"all eight bytes count", set({0, 0, 0, 0, 0, 0, 0, 20}, 1, 0, 150.0f), 1},
       {"the byte after the eight is no hit count", set({0, 0, 0, 0, 0, 0, 0, 0, 1}, 5, 0, 1.0f),
        3},
       {"player 2 has no record",
        [=] {
          set({1, 2, 3, 4, 0, 0, 0, 0}, 1, 0, 1000.0f)();
          // Written where a third record would lie. Its quotient of 1 / 10 would earn grade 1, so
          // the expected 0 shows that the grader does not use it.
          put_f32(play::player(2) + pr::kSessionTimer, 1.0f);
        },
        0, 2},
       // 1 / 3 rounds up to single(1/3): a bound of single(1/3) is reached, not passed.
       {"a quotient rounded onto the bound",
        [=] {
          set({1, 2, 0, 0, 0, 0, 0, 0}, 1, 0, 1.0f)();
          // The quotient has to be rounded to a single before it is compared. An unrounded 1 / 3
          // is a little less than the single value and would wrongly earn grade 1.
          put_f32(kImgGrade12First, 1.0f / 3.0f);
        },
        0}});
}

TEST_F(BonusGradersTest, Grader13And15) {
  auto lives = [](uint32_t p, uint8_t n) {
    return [=] {
      put_u8(play::player(p) + pr::kLives, n);
      // Gives the other player the opposite answer: no life when n is 1, and one life otherwise. A
      // grader that read the wrong record would fail either way.
      put_u8(play::player(1 - p) + pr::kLives, 1 - (n == 1));
    };
  };
  run(grader(bonus_grader_13), {{"one life", lives(0, 1), 2},
                                {"no life", lives(0, 0), 0},
                                {"two lives", lives(0, 2), 0},
                                {"player 1", lives(1, 1), 2, 1},
                                {"player 2 has no record",
                                 [=] {
                                   lives(0, 0)();
                                   // One life in the place of a third record would earn grade 2 if
                                   // it were read.
                                   put_u8(play::player(2) + pr::kLives, 1);
                                 },
                                 0, 2}});
  auto set15 = [](uint8_t want, uint16_t got) {
    return [=] {
      put_u8(kSession + ss::kPropEvents, want);
      stats16(res::kCount24, got);
    };
  };
  // A zero session byte is refused before the comparison, so 0 against 0 gives 0 although the two
  // are equal.
  run(grader(bonus_grader_15), {{"session byte 0", set15(0, 0), 0},
                                {"equal", set15(5, 5), 1},
                                {"different", set15(5, 4), 0}});
}

TEST_F(BonusGradersTest, Grader14CountsTheNineElements) {
  auto set = [](std::vector<uint16_t> e) {
    return [=] {
      // Writes the full nine elements and fills those not listed with zero, so a short list
      // describes the whole array.
      for (uint32_t i = 0; i < 9; ++i)
        counters16(bk::kShotsByKind + 2 * i, i < e.size() ? e[i] : 0);
    };
  };
  // Element 1 on its own leaves grade 3 standing, while element 8 on its own drops it to 0. The
  // grade is therefore not a plain count of nonzero elements.
  run(grader(bonus_grader_14), {{"all zero", set({}), 3},
                                {"only element 1", set({0, 9}), 3},
                                {"elements 0, 2, 3, 4", set({1, 0, 1, 1, 1}), 2},
                                {"elements 1 to 4", set({0, 1, 1, 1, 1}), 2},
                                {"three elements", set({0, 1, 1, 1}), 0},
                                {"element 8 alone", set({0, 0, 0, 0, 0, 0, 0, 0, 4}), 0},
                                {"the word after the nine is no element",
                                 [=] {
                                   set({})();
                                   // Sits 18 bytes past the start, directly behind nine 16-bit
                                   // elements, so a loop running one step too far would lose the
                                   // grade 3.
                                   counters16(bk::kShotsByKind + 2 * 9, 7);
                                 },
                                 3}});
}

// ---- The evaluation ----------------------------------------------------------------------------

class BonusEvaluateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    prepare();
  }
  // Both players in play with marked grades, an empty criteria table.
  void prepare() {
    for (uint32_t p = 0; p < 2; ++p) {
      // Clear the record first; the state, grade marks and group hits written below lie inside it.
      mem_fill(play::player(p), 0, pr::kSize);
      W32(play::player(p) + pr::kState, uint32_t(pr::kStateInPlay));
      // 0xEE is a grade no fake returns, so a grade still holding it was not written by the
      // evaluation.
      for (uint32_t k = 0; k < 17; ++k)
        put_u8(play::player(p) + pr::kResult + res::kGrades + k, 0xEE);
      // Differs by player, 0x1000 and 0x1001, so a grader's input reveals whose block was copied.
      put_u32(play::player(p) + pr::kResult + res::kGroupHits, 0x1000 + p);
    }
    // A cleared entry has a null grader address, which the evaluation skips. Tests then fill in
    // just the entries they need.
    mem_fill(kBonusCriteriaTable, 0, bc::kSize * kBonusCriteriaCount);
    // This word and the two counts below start nonzero, so that clearing them can be told apart
    // from leaving them alone.
    W32(kBonusEvalWord, 0x55);
    put_bytes(kBonusCriteriaMet, {9, 9});
  }
  // Entry k graded by `grader`'s address with the points of grades 1-3.
  void put_entry(uint32_t k, uint32_t grader, int32_t p1, int32_t p2, int32_t p3) {
    const uint32_t e = kBonusCriteriaTable + bc::kSize * k;
    W32(e + bc::kGrader, grader);
    // The points are indexed by grade, one word each. Skipping 4 bytes leaves the word for grade 0
    // as it was, so grade 2 finds p2.
    put_words(e + bc::kGradePoints + 4, {uint32_t(p1), uint32_t(p2), uint32_t(p3)});
  }
  uint8_t grade(uint32_t p, uint32_t k) {
    return R8(play::player(p) + pr::kResult + res::kGrades + k);
  }

  // The score routines are replaced by fakes, so tests can check which one was called and with
  // what amount.
  Fake add{play::player_add_score};
  Fake deduct{play::player_deduct_score};
  // The destination is in r3 and the source in r4. With a cleared source the copy ends up holding
  // 7, while the player's own record keeps its value.
  Fake merge{draw2d::texture_panel_record_copy, [](Ctx* k) {
               // Marks the copy so that the graders' view of it shows.
               put_u32(k->r[3] + res::kCleanShots, R32(k->r[4] + res::kCleanShots) + 7);
             }};
};

TEST_F(BonusEvaluateTest, GradesPaysAndRecordsEachCriterion) {
  std::vector<uint32_t> seen_stats;
  // Captured by reference in the fake of grader 2, so changing it later alters the grade for the
  // second evaluation.
  uint32_t answer2 = 2;
  // The stack the copy goes to is marked, so that a word copied past the block shows.
  mem_fill(c.r[1] - 0x100, 0xA5, 0x110);
  put_u32(play::player(1) + pr::kResultGame, 0x600DF00Du);
  Fake g2(bonus_grader_2, [&](Ctx* k) {
    seen_stats.push_back(R32(k->r[4] + res::kGroupHits));
    EXPECT_EQ(R32(k->r[4] + res::kCleanShots), 7u);  // the totals were added into the copy
    // The rest is the record's block as it stood, to its last word (grade 16) and no further.
    const uint32_t block = play::player(1) + pr::kResult;
    // The comparison with the live record works because this grader sits in entry 0 and runs
    // before the evaluation has stored any grade of that pass.
    for (uint32_t w = 0; w < res::kSize; w += 4)
      if (w != res::kCleanShots) {
        EXPECT_EQ(R32(k->r[4] + w), R32(block + w)) << w;
      }
    // Still the stack fill, four bytes of 0xA5, which shows that the copy stopped at the end of
    // the block.
    EXPECT_EQ(R32(k->r[4] + res::kSize), 0xA5A5A5A5u);
    EXPECT_EQ(k->r[3], 1u);
    EXPECT_EQ(k->r[5], play::player(1) + pr::kStats);
    k->r[3] = 0xFF00 | answer2;  // only the low byte counts
  });
  Fake g3(bonus_grader_3, [](Ctx* k) { k->r[3] = 3; });
  Fake g4(bonus_grader_4, [](Ctx* k) { k->r[3] = 0; });
  Fake g5(bonus_grader_5, [](Ctx* k) { k->r[3] = 1; });
  put_entry(0, bonus_grader_2, 10, 20, 30);
  put_entry(1, 0, 1, 1, 1);  // skipped
  put_entry(2, bonus_grader_3, 5, 6, -70);
  // Grade 3 picks the negative points, which must go to the deduct routine as a positive 70.
  put_entry(3, bonus_grader_4, 100, 100, 100);
  put_entry(4, bonus_grader_5, 0, 0, 0);
  // Entry 4 earns grade 1 worth zero points: it counts as met yet calls neither score routine.
  // Entry 3 gets grade 0 and is recorded but not counted.
  player_bonus_evaluate(&c, 1, 0u, 0u);
  ASSERT_EQ(seen_stats.size(), 1u);
  EXPECT_EQ(seen_stats[0], 0x1001u);
  EXPECT_EQ(merge.call(0).arg(1), play::player(1) + pr::kResultGame);
  EXPECT_EQ(R32(kBonusEvalWord), 0u);
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(add.call(0).arg(0), 1u);
  EXPECT_EQ(add.call(0).arg(1), 20u);
  EXPECT_EQ(add.call(0).arg(2), 0u);
  ASSERT_EQ(deduct.count(), 1u);
  EXPECT_EQ(deduct.call(0).arg(1), 70u);
  EXPECT_EQ(R8(kBonusCriteriaMet + 1), 3u);  // criteria 0, 2 and 4
  EXPECT_EQ(R8(kBonusCriteriaMet), 9u);      // the other player's count stays
  // Grades are stored by table position, so the skipped entry 1 leaves its mark in place instead
  // of moving the later grades up.
  const uint8_t want[5] = {2, 0xEE, 3, 0, 1};
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(grade(1, k), want[k]) << k;
  for (uint32_t k = 5; k < 17; ++k) EXPECT_EQ(grade(1, k), 0xEEu) << k;
  for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(grade(0, k), 0xEEu);
  // A grade above 3 from a table routine is recorded and counted but pays nothing.
  answer2 = 9;
  player_bonus_evaluate(&c, 1, 0u, 0u);
  // The total stays at the one call from the first evaluation, as grade 9 has no points to pay.
  EXPECT_EQ(add.count(), 1u);
  EXPECT_EQ(grade(1, 0), 9u);
  // Again 3 and not 6: the count starts afresh with each evaluation.
  EXPECT_EQ(R8(kBonusCriteriaMet + 1), 3u);
}

TEST_F(BonusEvaluateTest, EligibilityByStateFlagAndPartner) {
  Fake g(bonus_grader_6, [](Ctx* k) { k->r[3] = 1; });
  put_entry(0, bonus_grader_6, 5, 5, 5);
  struct Case {
    const char* what;
    uint32_t player;
    int32_t state;
    uint8_t game_over, partner;
    bool graded;
  };
  // In play and down qualify by state, and idle needs the game over byte as well. Partner mode
  // shuts out player 1 but leaves player 0 graded.
  const Case cases[] = {
      {"in play", 0, pr::kStateInPlay, 0, 0, true},
      {"down", 0, pr::kStateDown, 0, 0, true},
      {"idle", 0, pr::kStateIdle, 0, 0, false},
      {"idle with the second byte", 0, pr::kStateIdle, 1, 0, true},
      {"ready", 0, pr::kStateReady, 0, 0, false},
      {"player 1 alone", 1, pr::kStateInPlay, 0, 0, true},
      {"player 1 as partner", 1, pr::kStateInPlay, 0, 1, false},
      {"player 0 with partner mode", 0, pr::kStateInPlay, 0, 1, true},
      {"player 2", 2, pr::kStateInPlay, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    // prepare has just cleared the table, so the entry must be put back or nothing would be graded
    // in any case.
    put_entry(0, bonus_grader_6, 5, 5, 5);
    // Player 2 has no record, so its case sets up player 0 as eligible instead. That record must
    // then stay ungraded, which shows that the player number alone causes the refusal.
    const uint32_t p = k.player < 2 ? k.player : 0;
    W32(play::player(p) + pr::kState, uint32_t(k.state));
    put_u8(play::player(p) + pr::kGameOver, k.game_over);
    // Partner mode is written to player 0's record even when player 1 is being evaluated.
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    const size_t n = g.count();
    player_bonus_evaluate(&c, k.player, 0u, 0u);
    EXPECT_EQ(g.count() - n, k.graded ? 1u : 0u);
    EXPECT_EQ(grade(p, 0), k.graded ? 1u : 0xEEu);
    if (k.player < 2) {
      EXPECT_EQ(R8(kBonusCriteriaMet + p), k.graded ? 1u : 0u);  // cleared before the check
      EXPECT_EQ(R32(kBonusEvalWord), 0u);
    } else {
      // A player number out of range leaves both counts and the evaluation word untouched, unlike
      // an ineligible player, whose count is cleared.
      EXPECT_EQ(get_bytes(kBonusCriteriaMet, 2), (std::vector<uint8_t>{9, 9}));
      EXPECT_EQ(R32(kBonusEvalWord), 0x55u);
    }
  }
}

TEST_F(BonusEvaluateTest, AllSeventeenMet) {
  Fake g(bonus_grader_9, [](Ctx* k) { k->r[3] = 3; });
  Fake past(bonus_grader_10, [](Ctx* k) { k->r[3] = 3; });
  // Grade 3 pays k + 1 points, a different amount for each entry, so the recorded calls show both
  // the order and that no entry was paid twice.
  for (uint32_t k = 0; k < 17; ++k) put_entry(k, bonus_grader_9, 1, 2, int32_t(k + 1));
  // It has a grader and points, so a loop going one entry too far would call the second fake and
  // pay 1000.
  put_entry(17, bonus_grader_10, 1000, 1000, 1000);  // a live-looking entry past the table
  player_bonus_evaluate(&c, 0, 0u, 0u);
  EXPECT_EQ(past.count(), 0u);
  EXPECT_EQ(R8(kBonusCriteriaMet), 17u);
  ASSERT_EQ(add.count(), 17u);
  for (uint32_t k = 0; k < 17; ++k) {
    EXPECT_EQ(add.call(k).arg(1), k + 1);
    EXPECT_EQ(grade(0, k), 3u);
  }
}
}  // namespace
