/*
 * Checks the statistics record at kGameStats by calling its routines on guest memory and comparing
 * what changed. Two selectors in the game record pick one of 4 x 3 blocks, the player records
 * decide a mode from 0 to 2 that picks the slot inside the block, and several routines also look
 * at the current scene. Play begins without a usable block are counted in pending words, which the
 * session begin later moves into a block. The summary finally carries whole units out of the
 * accumulated times. The fixture starts from the play scene, selectors 1 and 2 and mode 1, so a
 * test sets just what it varies.
 */
#include "game/scenes/game_stats.h"

#include <climits>
#include <cmath>

#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/frontend/language_texts.h"
#include "game/play/players.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/stats_player_fields.h"
#include "game/system/debug_print.h"
#include "tests/support/guest_test.h"

namespace {
namespace gr = flow::game_record;
namespace gs = scenes::game_stats;
namespace sb = scenes::stats_block;
namespace tp = scenes::time_pair;
namespace pr = play::player_record;
namespace pf = scenes::stats_player_fields;
using scenes::kGameStats;

constexpr uint32_t kRecord = flow::kGameRecord;
constexpr uint32_t kPlayer0 = play::kPlayerTable, kPlayer1 = play::kPlayerTable + pr::kSize;

// Blocks lie in rows by a and columns by b. There is no range check here, so call it with a in
// 0..3 and b in 0..2; a negative selector cast to unsigned would give an address far away from the
// record.
uint32_t block_at(uint32_t a, uint32_t b) {
  return kGameStats + gs::kBlocks + a * gs::kSelectorARow + b * gs::kBlockSize;
}

// Snapshot of game_stats: the offsets of the bytes that changed since.
class StatsSnapshot {
 public:
  // The copy is taken at construction, so create the snapshot after the setup writes and right
  // before the call under test.
  StatsSnapshot() : before_(get_bytes(kGameStats, gs::kSize)) {}
  std::vector<uint32_t> changed() const {
    std::vector<uint8_t> now = get_bytes(kGameStats, gs::kSize);
    std::vector<uint32_t> out;
    // Compares values, not writes: a byte stored again with its old value doesn't appear in the
    // result.
    for (uint32_t i = 0; i < gs::kSize; ++i)
      if (now[i] != before_[i]) out.push_back(i);
    return out;
  }
  // Offsets of the words (4-aligned) that changed.
  std::vector<uint32_t> changed_words() const {
    std::vector<uint32_t> out;
    // changed() is in ascending order, so bytes of the same word follow each other and a look at
    // the last entry is enough to drop repeats. Offsets 5 and 7 both become 4 and give one entry.
    for (uint32_t i : changed())
      if (out.empty() || out.back() != (i & ~3u)) out.push_back(i & ~3u);
    return out;
  }

 private:
  std::vector<uint8_t> before_;
};

class GameStatsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(flow::kCurrentScene, scenes::kPlaySceneIndex);
    select(1, 2);
    set_mode(1);
  }
  void select(int32_t a, int32_t b) {
    put_u32(kRecord + gr::kSelectorA, uint32_t(a));
    put_u32(kRecord + gr::kSelectorB, uint32_t(b));
  }
  // Player records that make the player mode p.
  void set_mode(uint32_t p) {
    // A partner byte of 1 is enough for mode 0. Otherwise the states decide: player 0 alone in
    // state 1 gives mode 1, both players in state 1 give mode 2. All three fields are written each
    // time, so nothing is left from the mode set before.
    put_u8(kPlayer0 + pr::kPartnerMode, p == 0 ? 1 : 0);
    put_u32(kPlayer0 + pr::kState, 1);
    put_u32(kPlayer1 + pr::kState, p == 2 ? 1 : 0);
  }
  // A byte argument in a whole register: the routines take the low bits.
  void call_with_r3(uint32_t fn, uint32_t r3) {
    c.r[3] = r3;
    call<void>(&c, fn, r3);
  }
};

TEST_F(GameStatsTest, ClearZeroesExactlyTheRecord) {
  // Sixteen guard bytes of 0xCC on each side reveal a clear that starts too early or runs past the
  // end.
  put_bytes(kGameStats - 16, std::vector<uint8_t>(gs::kSize + 32, 0xCC));
  scenes::game_records_clear(&c);
  EXPECT_EQ(get_bytes(kGameStats, gs::kSize), std::vector<uint8_t>(gs::kSize, 0));
  EXPECT_EQ(get_bytes(kGameStats - 16, 16), std::vector<uint8_t>(16, 0xCC));
  EXPECT_EQ(get_bytes(kGameStats + gs::kSize, 16), std::vector<uint8_t>(16, 0xCC));
}

TEST_F(GameStatsTest, SelectorsPickTheBlockOrNone) {
  struct Case {
    int32_t a, b;
    bool valid;
  };
  // Each selector has its own limit: {0, 3} and {4, 0} each have one good half and must still
  // count nothing. INT32_MIN and the -1 cases require a check of the lower bound as well.
  const Case cases[] = {{0, 0, true},  {3, 2, true},   {1, 2, true},         {4, 0, false},
                        {0, 3, false}, {-1, 0, false}, {0, -1, false},       {3, 3, false},
                        {7, 1, false}, {2, 0, true},   {INT32_MIN, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "a " << k.a << " b " << k.b);
    select(k.a, k.b);
    StatsSnapshot snap;
    scenes::game_stats_count_event(&c, 1);
    if (k.valid) {
      // The fixture's mode 1 selects the second row of the event counts, and event kind 1 the
      // second word in that row, hence the + 4.
      const uint32_t at = block_at(uint32_t(k.a), uint32_t(k.b)) - kGameStats + sb::kEventCounts +
                          1 * sb::kEventCountsStride + 4;
      EXPECT_EQ(snap.changed_words(), std::vector<uint32_t>{at});
      EXPECT_EQ(R32(kGameStats + at), 1u);
    } else {
      EXPECT_TRUE(snap.changed().empty());
    }
  }
}

TEST_F(GameStatsTest, PlayerModeFromThePlayerRecords) {
  struct Case {
    uint8_t partner;
    int32_t state0, state1;
    uint32_t mode;
  };
  // State 1 is what counts as in play here: a player in state 2 beside one in state 1 still gives
  // mode 1. The partner byte needn't be exactly 1 for mode 0, as the row with 2 shows.
  const Case cases[] = {
      {1, 1, 1, 0},  // the partner byte wins even with both players in play
      {2, 0, 0, 0}, {0, 1, 1, 2}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 2, 1, 1}, {0, 1, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "partner " << int(k.partner) << " states " << k.state0 << "/" << k.state1);
    put_u8(kPlayer0 + pr::kPartnerMode, k.partner);
    put_u32(kPlayer0 + pr::kState, uint32_t(k.state0));
    put_u32(kPlayer1 + pr::kState, uint32_t(k.state1));
    StatsSnapshot snap;
    // The counter serves as a probe for the mode. Kind 5 lands at row start + 20, so the one
    // changed word tells which row, and thus which mode, was used.
    scenes::game_stats_count_c(&c, 5);
    const uint32_t at =
        block_at(1, 2) - kGameStats + sb::kCountsC + k.mode * sb::kCountsCStride + 5 * 4;
    EXPECT_EQ(snap.changed_words(), std::vector<uint32_t>{at});
  }
}

TEST_F(GameStatsTest, CountersByKind) {
  struct Case {
    const char* name;
    uint32_t fn;
    uint32_t r3;
    uint32_t base, stride;
    int32_t kind;  // -1: nothing is counted
  };
  // A row holds one word per kind, so the stride gives the number of kinds: 12 bytes for 3, 44 for
  // 11 and 32 for 8. The first kind past the end has to be refused, since its word would fall into
  // the next mode's row. Kind 0x302 counts as 2 because the event routine looks at the low byte.
  const Case cases[] = {
      {"event 0", scenes::game_stats_count_event, 0, sb::kEventCounts, 12, 0},
      {"event 2", scenes::game_stats_count_event, 2, sb::kEventCounts, 12, 2},
      {"event 3 is out", scenes::game_stats_count_event, 3, 0, 0, -1},
      {"event 255 is out", scenes::game_stats_count_event, 255, 0, 0, -1},
      {"event kind is the low byte", scenes::game_stats_count_event, 0x302, sb::kEventCounts, 12,
       2},
      {"b 0", scenes::game_stats_count_b, 0, sb::kCountsB, 44, 0},
      {"b 10", scenes::game_stats_count_b, 10, sb::kCountsB, 44, 10},
      {"b 11 is out", scenes::game_stats_count_b, 11, 0, 0, -1},
      {"b negative is out", scenes::game_stats_count_b, 0xFFFFFFFFu, 0, 0, -1},
      {"b far negative is out", scenes::game_stats_count_b, uint32_t(INT32_MIN), 0, 0, -1},
      {"c 0", scenes::game_stats_count_c, 0, sb::kCountsC, 32, 0},
      {"c 7", scenes::game_stats_count_c, 7, sb::kCountsC, 32, 7},
      {"c 8 is out", scenes::game_stats_count_c, 8, 0, 0, -1},
      {"c negative is out", scenes::game_stats_count_c, 0xFFFFFFF0u, 0, 0, -1},
  };
  for (uint32_t mode : {0u, 1u, 2u}) {
    set_mode(mode);
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << ", mode " << mode);
      StatsSnapshot snap;
      call_with_r3(k.fn, k.r3);
      if (k.kind < 0) {
        EXPECT_TRUE(snap.changed().empty());
        continue;
      }
      // The mode picks the row and the kind the word: "b 10" in mode 2 lies 2 x 44 + 40 = 128
      // bytes after the start of its counts.
      const uint32_t at =
          block_at(1, 2) - kGameStats + k.base + mode * k.stride + uint32_t(k.kind) * 4;
      EXPECT_EQ(snap.changed_words(), std::vector<uint32_t>{at});
    }
  }
  // Counts wrap modulo 2^32.
  const uint32_t word = block_at(1, 2) + sb::kCountsB + 2 * sb::kCountsBStride + 4;
  put_u32(word, 0xFFFFFFFFu);
  set_mode(2);
  scenes::game_stats_count_b(&c, 1);
  EXPECT_EQ(R32(word), 0u);
}

TEST_F(GameStatsTest, CountersOnlyInThePlayScene) {
  // The selectors and the mode stay usable from the fixture, so the scene alone has to stop the
  // calls. Scenes 4 and 6 are the direct neighbours of the play scene, 5.
  for (uint32_t scene : {0u, 4u, 6u, 11u}) {
    SCOPED_TRACE(scene);
    put_u32(flow::kCurrentScene, scene);
    StatsSnapshot snap;
    scenes::game_stats_count_b(&c, 1);
    scenes::game_stats_count_c(&c, 1);
    scenes::game_stats_count_event(&c, 1);
    scenes::game_stats_accumulate(&c, 0.5f);
    EXPECT_TRUE(snap.changed().empty());
  }
}

TEST_F(GameStatsTest, AddTimeGoesToTheSceneTimeOrTheIdleTime) {
  struct Case {
    const char* name;
    uint32_t scene;
    int32_t a, b;
    uint32_t mode;
    bool to_block;
  };
  // Time goes to the idle total for either of two reasons: a selector out of range in the play
  // scene, or another scene even though the selectors, 1 and 1, are good.
  const Case cases[] = {
      {"play scene, mode 0", 5, 0, 0, 0, true}, {"play scene, mode 2", 5, 3, 2, 2, true},
      {"play scene, mode 1", 5, 1, 1, 1, true}, {"selector_a 4", 5, 4, 0, 1, false},
      {"selector_b 3", 5, 0, 3, 1, false},      {"another scene", 7, 1, 1, 1, false},
  };
  const float dt = 1.0f / 60.0f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(flow::kCurrentScene, k.scene);
    select(k.a, k.b);
    set_mode(k.mode);
    const uint32_t target = k.to_block ? block_at(uint32_t(k.a), uint32_t(k.b)) +
                                             sb::kSceneTimePairs + k.mode * tp::kSize
                                       : kGameStats + gs::kIdleTime;
    // 2.25 is exact in binary, so the expected sum has just the rounding of the f64 addition. A
    // total kept in single precision would not match.
    put_f64(target, 2.25);
    StatsSnapshot snap;
    scenes::game_stats_add_time(&c, dt);
    EXPECT_EQ(RF64(target), 2.25 + double(dt)) << "an f64 addition of the single";
    // The subtraction is unsigned, so an offset below the target wraps to a huge number and fails
    // as well. Changes must stay within the eight bytes of the f64, which leaves the pair's unit
    // count alone.
    for (uint32_t off : snap.changed()) EXPECT_LT(off - (target - kGameStats), 8u);
  }
}

TEST_F(GameStatsTest, AccumulateSharesTwoPlayerTimeAfterRoundingToSingle) {
  const float factor = 0.3f, dt = 0.0166666f;
  put_f32(scenes::kStatsShareFactor, factor);
  // In mode 2 the step is multiplied by the share factor and the product is rounded to single
  // before it joins the f64 total. The f64 product of two singles is exact, as 24 + 24 significant
  // bits fit in 53, so the difference between the two values is purely that rounding.
  const double exact = double(dt) * double(factor);
  const double rounded = double(float(exact));
  ASSERT_NE(exact, rounded) << "the case must show the rounding";
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    set_mode(mode);
    const uint32_t pair = block_at(1, 2) + sb::kPlayerTimePairs + mode * tp::kSize;
    put_f64(pair, 10.0);
    scenes::game_stats_accumulate(&c, dt);
    // Modes 0 and 1 add the whole step of about 0.0167; mode 2 adds about 0.005, the step times
    // 0.3.
    EXPECT_EQ(RF64(pair), 10.0 + (mode == 2 ? rounded : double(dt)));
  }
  // With the same selectors game_stats_add_time would put the step into the idle time, while this
  // routine drops it.
  select(0, 3);
  StatsSnapshot snap;
  scenes::game_stats_accumulate(&c, dt);
  EXPECT_TRUE(snap.changed().empty()) << "no valid game: nothing, not even the idle time";
}

TEST_F(GameStatsTest, PlayBeginStarts) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    set_mode(mode);
    select(2, 1);
    StatsSnapshot snap;
    // The first flag marks a start. It makes the other two irrelevant: both are 1 here, yet just
    // the start count of the current mode changes, with no kind or player count.
    scenes::game_stats_play_begin(&c, 1, 1, 1);
    EXPECT_EQ(snap.changed_words(),
              std::vector<uint32_t>{block_at(2, 1) - kGameStats + sb::kStartCounts + 4 * mode});
    select(4, 1);
    StatsSnapshot snap2;
    // The arguments are placed in r3 to r5 by hand and the routine is entered through tail, so the
    // whole register reaches it. The low byte of 0x101 is 1, which still means a start. Selector 4
    // leaves no block, so the count goes to the pending words.
    c.r[3] = 0x101;  // the flags are bytes
    c.r[4] = 0;
    c.r[5] = 0;
    scenes::game_stats_play_begin.tail(&c);
    EXPECT_EQ(snap2.changed_words(), std::vector<uint32_t>{gs::kPendingStartCounts + 4 * mode});
  }
}

TEST_F(GameStatsTest, PlayBeginKinds) {
  struct Case {
    const char* name;
    bool valid;
    uint8_t variant, resumed;
    int32_t kind0, kind1, kind2;  // change of kind_counts (block) or pending_kind_counts
  };
  // A begin that isn't a start adds one to kind 1, or to kind 2 when the variant is nonzero.
  // Without a block, a resumed begin instead moves one count from kind 1 to kind 0 whatever the
  // variant: 100, 100, 100 becomes 101, 99, 100. With a block the resumed flag has no effect.
  const Case cases[] = {
      {"valid, variant 0", true, 0, 0, 0, 1, 0},
      {"valid, variant set", true, 1, 0, 0, 0, 1},
      {"valid, resumed changes nothing", true, 0, 1, 0, 1, 0},
      {"pending, variant 0", false, 0, 0, 0, 1, 0},
      {"pending, variant set", false, 7, 0, 0, 0, 1},
      {"pending, resumed", false, 0, 1, 1, -1, 0},
      {"pending, resumed with variant", false, 1, 1, 1, -1, 0},
  };
  set_mode(2);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    select(k.valid ? 3 : -1, 0);
    const uint32_t kinds =
        k.valid ? block_at(3, 0) + sb::kKindCounts : kGameStats + gs::kPendingKindCounts;
    put_words(kinds, {100, 100, 100});
    // The player count in the slot of mode 2. It grows by one, from 5 to 6, only when the begin
    // goes to a block; a pending begin leaves it to the session begin.
    const uint32_t players = block_at(3, 0) + sb::kPlayerCounts + 4 * 2;
    put_u32(players, 5);
    scenes::game_stats_play_begin(&c, 0, k.variant, k.resumed);
    EXPECT_EQ(R32(kinds), uint32_t(100 + k.kind0));
    EXPECT_EQ(R32(kinds + 4), uint32_t(100 + k.kind1));
    EXPECT_EQ(R32(kinds + 8), uint32_t(100 + k.kind2));
    EXPECT_EQ(R32(players), k.valid ? 6u : 5u);
  }
  put_u32(flow::kCurrentScene, 3);
  // The selectors are good again at this point, so it is the scene that sends the count to the
  // pending words.
  select(3, 0);
  put_words(kGameStats + gs::kPendingKindCounts, {0, 0, 0});
  scenes::game_stats_play_begin(&c, 0, 0, 0);
  EXPECT_EQ(R32(kGameStats + gs::kPendingKindCounts + 4), 1u) << "outside scene 5: pending";
}

TEST_F(GameStatsTest, PlayBeginResetsTheNamesAtTheLimit) {
  Fake names(pools::name_records_reset);
  const uint32_t counter = kGameStats + gs::kResetCounter;
  struct Case {
    uint16_t limit, before, after;
    size_t resets;
  };
  // The counter steps first and is compared afterwards. With limit 3, a counter of 1 becomes 2 and
  // stays, while 2 becomes 3, which resets the names and puts the counter back to 0. A counter
  // already past the limit, such as 7, resets too.
  const Case cases[] = {
      {3, 0, 1, 0},      {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 7, 0, 1},  // at or above the limit
      {0, 5, 6, 0},                                                 // 0: never
      {0, 0xFFFF, 0, 0},                                            // the counter wraps as u16
      {1, 0xFFFF, 0, 0},                                            // wrapped to 0: below 1
  };
  // The fake lives through all the cases, so its count is compared with a running total and not
  // with the number for one case.
  size_t resets = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << k.limit << " before " << k.before);
    put_u16(scenes::kStatsResetLimit, k.limit);
    put_u16(counter, k.before);
    scenes::game_stats_play_begin(&c, 0, 0, 0);
    resets += k.resets;
    EXPECT_EQ(R16(counter), k.after);
    EXPECT_EQ(names.count(), resets);
  }
  scenes::game_stats_play_begin(&c, 1, 0, 0);
  EXPECT_EQ(R16(counter), 0u) << "a start does not step the counter";
}

TEST_F(GameStatsTest, SessionBeginCountsAndMovesThePendingCounts) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    set_mode(mode);
    const uint32_t b = block_at(1, 2);
    put_words(b + sb::kKindCounts, {1, 2, 3});
    put_words(b + sb::kStartCounts, {10, 20, 30});
    put_words(b + sb::kPlayerCounts, {0, 0, 0});
    put_words(b + sb::kSessionCounts, {0, 0, 0});
    // 0xFFFFFFFF is what a resumed play begin leaves when it takes one from a pending count of 0.
    // Adding it wraps: 2 + 0xFFFFFFFF gives 1, so the correction reaches the block without signed
    // arithmetic.
    put_words(kGameStats + gs::kPendingKindCounts, {4, 0xFFFFFFFFu, 6});
    put_words(kGameStats + gs::kPendingStartCounts, {7, 8, 9});
    // A sentinel: a loop over the pending words that ran past the record would clear this word or
    // add it to a block.
    put_u32(kGameStats + gs::kSize, 50);  // the word after the record
    scenes::game_stats_session_begin(&c);
    // All six pending words move, whatever the mode is now, because the start counts were sorted
    // by the mode at the time they were made. So 1 + 4 gives 5 here and 10 + 7 gives 17 below.
    EXPECT_EQ(R32(b + sb::kKindCounts), 5u);
    EXPECT_EQ(R32(b + sb::kKindCounts + 4), 1u) << "a pending -1 subtracts";
    EXPECT_EQ(R32(b + sb::kKindCounts + 8), 9u);
    EXPECT_EQ(R32(b + sb::kStartCounts), 17u);
    EXPECT_EQ(R32(b + sb::kStartCounts + 4), 28u);
    EXPECT_EQ(R32(b + sb::kStartCounts + 8), 39u);
    for (uint32_t i = 0; i < 3; ++i) {
      // The player count grows by the number of players, two in mode 2 and one in the others,
      // while the session count grows by one in each mode. The slots of the other modes stay 0.
      EXPECT_EQ(R32(b + sb::kPlayerCounts + 4 * i), i == mode ? (mode == 2 ? 2u : 1u) : 0u);
      EXPECT_EQ(R32(b + sb::kSessionCounts + 4 * i), i == mode ? 1u : 0u);
      // The pending words are zeroed after the move; otherwise the next session would add them a
      // second time.
      EXPECT_EQ(R32(kGameStats + gs::kPendingKindCounts + 4 * i), 0u);
      EXPECT_EQ(R32(kGameStats + gs::kPendingStartCounts + 4 * i), 0u);
    }
    EXPECT_EQ(R32(kGameStats + gs::kSize), 50u);
  }
}

TEST_F(GameStatsTest, SessionBeginWithoutAGameShowsTheMessage) {
  put_str(scenes::kFmtStatsNoGame, "no game %d/%d");
  put_str(scenes::kTextStatsNoSession, "session");
  // Both selectors are out of range and differ from each other, so the printed text shows the
  // order of the two arguments.
  select(5, -2);
  std::string shown;
  // The text is copied inside the callback because it lies in the routine's own stack frame and
  // may be overwritten once the routine has returned.
  Fake wait(flow::message_wait_paused, [&](Ctx* k) { shown = get_str(k->r[3]); });
  Fake print(sys::debug_print_alt);
  fake_call_order().clear();
  // Set before the snapshot, so the last check also shows that pending counts are kept when there
  // is no block to take them.
  put_words(kGameStats + gs::kPendingKindCounts, {4, 5, 6});
  StatsSnapshot snap;
  const uint32_t sp = c.r[1];
  scenes::game_stats_session_begin(&c);
  EXPECT_EQ(shown, "no game -2/5") << "selector_b first, then selector_a";
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), scenes::kTextStatsNoSession);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{flow::message_wait_paused, sys::debug_print_alt}));
  EXPECT_LT(wait.call(0).arg(0), sp) << "the text is on the guest stack";
  EXPECT_EQ(c.r[1], sp);
  EXPECT_TRUE(snap.changed().empty());
}

TEST_F(GameStatsTest, FrameUpdateCountsThePlayers) {
  struct Case {
    const char* name;
    int32_t state0, state1;
    uint8_t partner0, partner1, flagged0, flagged1;
    uint32_t mode, active, flagged;
  };
  // In these cases a player is active in states 1 and 2 but not in 0 or 3, while the mode still
  // goes by state 1: both players in state 2 make two active ones in mode 1. Flagged means active
  // with a flag byte of exactly 1. A partner byte on player 1 leaves that player out of the counts
  // but doesn't change the mode, which stays 2.
  const Case cases[] = {
      {"both in play, both flagged", 1, 1, 0, 0, 1, 1, 2, 2, 2},
      {"player 1 idle", 1, 0, 0, 0, 1, 1, 1, 1, 1},
      {"player 0 ready, player 1 down", 3, 2, 0, 0, 1, 1, 1, 1, 1},
      {"a flag byte other than 1", 2, 2, 0, 0, 2, 1, 1, 2, 1},
      {"partner mode on player 0", 1, 1, 1, 0, 1, 1, 0, 2, 2},
      {"player 1 carrying the partner byte is skipped", 1, 1, 0, 1, 1, 1, 2, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The frame update adds to what is there, so each case has to start from a zeroed record.
    scenes::game_records_clear(&c);
    put_u32(kPlayer0 + pr::kState, uint32_t(k.state0));
    put_u32(kPlayer1 + pr::kState, uint32_t(k.state1));
    put_u8(kPlayer0 + pr::kPartnerMode, k.partner0);
    put_u8(kPlayer1 + pr::kPartnerMode, k.partner1);
    put_u8(kPlayer0 + pr::kInSession, k.flagged0);
    put_u8(kPlayer1 + pr::kInSession, k.flagged1);
    // The two players' values are chosen so that a sum tells who was added: 1000, 1 or 1001 for
    // the score, 40, 2 or 42 for the count, and 0.5, 0.25 or 0.75 for the timer.
    put_u32(kPlayer0 + pf::kScoreSum, 1000);
    put_u32(kPlayer1 + pf::kScoreSum, 1);
    put_u16(kPlayer0 + pf::kCountSum, 40);
    put_u16(kPlayer1 + pf::kCountSum, 2);
    put_f32(kPlayer0 + pr::kSessionTimer, 0.5f);
    put_f32(kPlayer1 + pr::kSessionTimer, 0.25f);
    // The record after the two players' looks in play and flagged: it is no player's.
    const uint32_t third = play::player(2);
    put_u32(third + pr::kState, 1);
    put_u8(third + pr::kInSession, 1);
    put_u32(third + pf::kScoreSum, 100000);
    put_u16(third + pf::kCountSum, 700);
    put_f32(third + pr::kSessionTimer, 8.0f);
    scenes::game_stats_frame_update(&c);
    const uint32_t b = block_at(1, 2);
    const uint32_t p = k.mode;
    for (uint32_t m = 0; m < 3; ++m) {
      // Checking all three slots also shows that no mode other than the current one was counted.
      EXPECT_EQ(R32(b + sb::kActiveFrames + 4 * m), m == p ? k.active : 0u) << m;
      EXPECT_EQ(R32(b + sb::kFlaggedFrames + 4 * m), m == p ? k.flagged : 0u) << m;
    }
    // What the flagged players add, player 0 before player 1.
    const bool f0 = k.flagged0 == 1 && k.state0 != 0 && k.state0 != 3;
    const bool f1 = k.flagged1 == 1 && k.state1 != 0 && k.state1 != 3 && k.partner1 != 1;
    EXPECT_EQ(R64(b + sb::kPlayerU32Sums + 8 * p), (f0 ? 1000u : 0u) + (f1 ? 1u : 0u));
    EXPECT_EQ(R32(b + sb::kPlayerU16Sums + 4 * p), (f0 ? 40u : 0u) + (f1 ? 2u : 0u));
    EXPECT_EQ(RF64(b + sb::kPlayerValuePairs + p * tp::kSize),
              (f0 ? 0.5 : 0.0) + (f1 ? 0.25 : 0.0));
  }
}

TEST_F(GameStatsTest, FrameUpdateSumsCarryIntoTheHighWord) {
  set_mode(1);
  put_u8(kPlayer0 + pr::kInSession, 1);
  put_u32(kPlayer0 + pf::kScoreSum, 0x20);
  const uint32_t sum = block_at(1, 2) + sb::kPlayerU32Sums + 8;
  // The sum is one 64-bit number with the high word first, and the slot of mode 1 starts at + 8.
  // Adding 0x20 to a low word of 0xFFFFFFF0 leaves 0x10 and carries one, so the high word goes
  // from 1 to 2.
  put_u32(sum, 1);
  put_u32(sum + 4, 0xFFFFFFF0u);
  scenes::game_stats_frame_update(&c);
  EXPECT_EQ(R32(sum), 2u);
  EXPECT_EQ(R32(sum + 4), 0x10u);
}

TEST_F(GameStatsTest, FrameUpdateWithoutAGamePrintsAndCountsNothing) {
  put_u32(flow::kCurrentScene, 2);  // no scene test: only the selectors decide
  select(1, 2);
  Fake print(sys::debug_print_alt);
  scenes::game_stats_frame_update(&c);
  EXPECT_EQ(print.count(), 0u);
  EXPECT_EQ(R32(block_at(1, 2) + sb::kActiveFrames + 4), 1u);
  // Selector_b 3 is one past the last column. Now the routine prints its text once and leaves the
  // record alone.
  select(0, 3);
  StatsSnapshot snap;
  scenes::game_stats_frame_update(&c);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), scenes::kTextStatsNoFrame);
  EXPECT_TRUE(snap.changed().empty());
}

TEST_F(GameStatsTest, OpenAndCloseChangeTheCountOncePerCycle) {
  const uint32_t open = kGameStats + gs::kOpenCount;
  put_u32(open, 5);
  struct Step {
    uint32_t fn;
    uint32_t count;
    uint8_t flag;
  };
  // The flag keeps repeated calls from counting twice. Opening adds one only when the flag is 0,
  // closing subtracts one only when it is 1, and both then store their own flag value. From 5 the
  // count goes 6, 6, 5, 5, 6.
  const Step steps[] = {
      {scenes::game_stats_mark_open, 6, 1},   {scenes::game_stats_mark_open, 6, 1},
      {scenes::game_stats_mark_closed, 5, 0}, {scenes::game_stats_mark_closed, 5, 0},
      {scenes::game_stats_mark_open, 6, 1},
  };
  for (const Step& s : steps) {
    call<void>(&c, s.fn);
    EXPECT_EQ(R32(open), s.count);
    EXPECT_EQ(R8(scenes::kGameStatsOpenFlag), s.flag);
  }
  put_u8(scenes::kGameStatsOpenFlag, 2);  // neither 0 nor 1: no count, the flag is set
  scenes::game_stats_mark_open(&c);
  EXPECT_EQ(R32(open), 6u);
  EXPECT_EQ(R8(scenes::kGameStatsOpenFlag), 1u);
  put_u8(scenes::kGameStatsOpenFlag, 2);
  scenes::game_stats_mark_closed(&c);
  EXPECT_EQ(R32(open), 6u);
  EXPECT_EQ(R8(scenes::kGameStatsOpenFlag), 0u);
  // The flag says open while the count is 0, so the close still subtracts.
  put_u32(open, 0);
  put_u8(scenes::kGameStatsOpenFlag, 1);
  scenes::game_stats_mark_closed(&c);
  EXPECT_EQ(R32(open), 0xFFFFFFFFu) << "the count wraps";
}

TEST_F(GameStatsTest, SummaryCarriesWholeUnitsOutOfEveryPair) {
  put_f64(scenes::kStatsUnitDivisor, 60.0);
  // Every pair of every block gets its own value; the idle time too.
  std::vector<uint32_t> pairs;
  for (uint32_t a = 0; a < 4; ++a)
    for (uint32_t b = 0; b < 3; ++b)
      for (uint32_t p = 0; p < 3; ++p)
        for (uint32_t base : {sb::kSceneTimePairs, sb::kPlayerTimePairs, sb::kPlayerValuePairs})
          pairs.push_back(block_at(a, b) + base + p * tp::kSize);
  pairs.push_back(kGameStats + gs::kIdleTime);
  // 4 x 3 blocks with 3 modes and 3 kinds of pair make 108, and the idle time is one more.
  ASSERT_EQ(pairs.size(), 109u);
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Each value holds 2 + i % 5 whole units of 60 plus 5.5, all exact in binary. For i = 3 that
    // is 305.5: five units join the count of 3 to make 8, and 5.5 stays.
    put_f64(pairs[i], 125.5 + 60.0 * double(i % 5));
    // Each pair starts from a different count, so units added to the wrong pair would show.
    put_u32(pairs[i] + tp::kUnits, uint32_t(i));
  }
  scenes::game_stats_summary_compute(&c);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RF64(pairs[i]), 5.5);
    EXPECT_EQ(R32(pairs[i] + tp::kUnits), uint32_t(i) + 2 + uint32_t(i % 5));
  }
}

TEST_F(GameStatsTest, SummaryCarryCases) {
  struct Case {
    double unit, acc, left;
    uint32_t units;
  };
  // The quotient is cut toward zero and its whole units are taken out of the time: 3.25 / 0.5
  // gives 6 and leaves 0.25. For -125.5 / 60 the cut gives -2, so -5.5 stays although the count
  // doesn't move. A value below one unit must come back bit for bit.
  const Case cases[] = {
      {60.0, 125.5, 5.5, 2},
      {60.0, 59.999, 59.999, 0},
      {60.0, 60.0, 0.0, 1},
      {60.0, -125.5, -5.5, 0},  // a negative quotient adds nothing to the unsigned count
      {0.5, 3.25, 0.25, 6},
      {1.0, 0.1 + 0.2, 0.1 + 0.2, 0},
      // More whole units than a signed word holds: the word's most goes, the rest stays, so
      // a second carry of the same pair would move the rest too.
      {1.0, 3e9, 3e9 - 2147483647.0, 2147483647},
  };
  // The idle time, the first pair of a row other than the first (after the last block of the
  // row before) and the first player time pair (after the three scene time pairs).
  const uint32_t pairs[] = {kGameStats + gs::kIdleTime, block_at(1, 0) + sb::kSceneTimePairs,
                            block_at(0, 0) + sb::kPlayerTimePairs};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.acc);
    put_f64(scenes::kStatsUnitDivisor, k.unit);
    for (uint32_t pair : pairs) {
      // The summary consumes the time it carries, so every pair is filled again for each case.
      put_f64(pair, k.acc);
      put_u32(pair + tp::kUnits, 100);
    }
    scenes::game_stats_summary_compute(&c);
    for (uint32_t pair : pairs) {
      EXPECT_EQ(RF64(pair), k.left) << std::hex << pair;
      EXPECT_EQ(R32(pair + tp::kUnits), 100 + k.units) << std::hex << pair;
    }
  }
}

TEST_F(GameStatsTest, SummariseRunsTheHookOnlyWhileTheGateIsSet) {
  Fake compute(scenes::game_stats_summary_compute);
  Fake hook(frontend::frontend_stub_true);
  fake_call_order().clear();
  put_u32(flow::kTextsToSetUp, 0);
  scenes::game_stats_summarise(&c);
  EXPECT_EQ(compute.count(), 1u);
  EXPECT_EQ(hook.count(), 0u);
  // The low byte of 0x100 is zero, so the hook runs only if the gate is tested as a whole word.
  put_u32(flow::kTextsToSetUp, 0x100);
  scenes::game_stats_summarise(&c);
  // The order list was cleared once, before both calls, so it begins with the compute of the
  // first, which ran no hook. The second call adds compute and then the hook.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{scenes::game_stats_summary_compute,
                                                      scenes::game_stats_summary_compute,
                                                      frontend::frontend_stub_true}));
}

TEST_F(GameStatsTest, EmptyRoutinesChangeNothing) {
  // A nonzero fill makes a stray store of 0 visible too.
  put_bytes(kGameStats, std::vector<uint8_t>(gs::kSize, 0x5A));
  StatsSnapshot snap;
  scenes::game_stats_noop(&c, 1u, 2.5f);
  scenes::stats_empty_stub(&c);
  EXPECT_TRUE(snap.changed().empty());
  // Although they do nothing, both routines must still be found by their guest address.
  EXPECT_NE(lookup(scenes::game_stats_noop), nullptr);
  EXPECT_NE(lookup(scenes::stats_empty_stub), nullptr);
}
}  // namespace
