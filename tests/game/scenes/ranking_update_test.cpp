#include "game/scenes/ranking_update.h"

#include <string>
#include <vector>

#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/flow/game_record.h"
#include "game/play/players.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace {
using namespace scenes;
namespace pr = play::player_record;
namespace nr = draw2d::name_record;
namespace rp = ranking_placement;
namespace gr = flow::game_record;
constexpr uint32_t kRegular = 3, kTotal = 10, kA = 1, kB = 2;
constexpr uint8_t kPattern[10][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                     {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}};
// Past the two players' lists: the bytes that follow them in guest memory.
constexpr uint32_t kAfterLists = kRankingPlacements + 2 * kRankingPlacementList;

uint32_t result(uint32_t p, uint32_t a, uint32_t b) {
  return play::player(p) + pr::kModeResults + pr::kModeStrideA * a + pr::kModeStrideB * b;
}
uint32_t entry(uint32_t block, uint32_t list, uint32_t pos) {
  return draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * block +
         draw2d::kNameRecordCategoryStride * list + nr::kSize * pos;
}
uint32_t placement(uint32_t p, uint32_t u) {
  return kRankingPlacements + kRankingPlacementList * p + rp::kSize * u;
}
struct Placed {
  uint32_t block, list, pos;
  bool operator==(const Placed&) const = default;
};
std::vector<Placed> placements(uint32_t p) {
  std::vector<Placed> out;
  for (uint32_t u = 0; u < R8(kRankingPlaceCount + p); ++u)
    out.push_back({R8(placement(p, u) + rp::kBlock), R32(placement(p, u) + rp::kList),
                   R8(placement(p, u) + rp::kPosition)});
  return out;
}
// Values that rank at list position `pos` (ties with the entry there).
void set_values(uint32_t rec, uint32_t pos_list0, uint32_t pos_list1, uint32_t pos_list2,
                uint32_t pos_list3) {
  put_u32(rec + nr::kScore, 1000 - 100 * pos_list0);
  put_u32(rec + nr::kValue1, 100 - 10 * pos_list1);
  put_u16(rec + nr::kHits0, uint16_t(90 - 8 * pos_list2));
  put_u16(rec + nr::kValue3, uint16_t(50 - 5 * pos_list3));
}

class RankingUpdateTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_str(kRankingTotalNameFormat, "P%d");
    for (uint32_t block : {kRegular, kTotal})
      for (uint32_t j = 0; j < 4; ++j)
        for (uint32_t e = 0; e < 10; ++e) {
          const uint32_t rec = entry(block, j, e);
          put_str(rec, "E" + std::to_string(e));
          set_values(rec, e, e, e, e);
          put_u8(rec + nr::kMarks, uint8_t(block * 40 + j * 10 + e));
        }
    put_u32(flow::kGameRecord + gr::kSelectorA, kA);
    put_u32(flow::kGameRecord + gr::kSelectorB, kB);
    for (uint32_t p = 0; p < 2; ++p) {
      // Beaten by nothing unless a test says so: the smallest values.
      const uint32_t rec = result(p, kA, kB);
      put_str(rec, "");
      set_values(rec, 10, 10, 11, 10);
      put_u8(play::player(p) + pr::kCompleted + 3 * kA + kB, 1);
    }
    put_u32(play::player(0) + pr::kState, pr::kStateInPlay);
  }
  Fake block_index{pools::ranking_block_index, [](Ctx* k) {
                     k->r[3] = 0xAB00u | (k->r[3] == 0 ? kRegular : kTotal);  // low byte counts
                   }};
  Fake ratio{pools::candidate_record_total,
             [](Ctx* k) { ret_f1(k, float(R16(k->r[3] + nr::kHits0))); }};
  Fake add{draw2d::texture_panel_record_copy};
  Fake debug{sys::debug_print_alt};
};

// Every mode complete in the game record and for player p: the total pass runs for p.
void complete_all(uint32_t p) {
  for (const auto& m : kPattern) {
    put_u8(flow::kGameRecord + gr::kAreaA + 3 * m[0] + m[1], 1);
    put_u8(play::player(p) + pr::kCompleted + 3 * m[0] + m[1], 1);
  }
}

TEST_F(RankingUpdateTest, EachListPlacesBelowEqualEntries) {
  // Equal to entry 0 in list 0, beats entry 4 of list 1, equal to 9 in list 2, below all in 3.
  set_values(result(0, kA, kB), 0, 4, 9, 10);
  put_u32(result(0, kA, kB) + nr::kValue1, 100 - 10 * 4 + 1);
  put_str(result(0, kA, kB), "ME");
  ranking_update(&c);
  EXPECT_EQ(placements(0), (std::vector<Placed>{{kRegular, 0, 1}, {kRegular, 1, 4}}));
  EXPECT_EQ(placements(1), std::vector<Placed>{});
  EXPECT_EQ(block_index.call(0).arg(0), 0u);
  EXPECT_EQ(block_index.call(0).arg(1), kA);
  EXPECT_EQ(block_index.call(0).arg(2), kB);
  // List 0: the entries below move down one, entry 9 is lost.
  EXPECT_EQ(get_str(entry(kRegular, 0, 0)), "E0");
  EXPECT_EQ(get_str(entry(kRegular, 0, 1)), "ME");
  EXPECT_EQ(R8(entry(kRegular, 0, 1) + nr::kMarker), 0u);
  for (uint32_t e = 2; e < 10; ++e)
    EXPECT_EQ(get_str(entry(kRegular, 0, e)), "E" + std::to_string(e - 1));
  EXPECT_EQ(R8(entry(kRegular, 0, 9) + nr::kMarks), kRegular * 40 + 8);
  EXPECT_EQ(get_str(entry(kRegular, 1, 4)), "ME");
  // Lists 2 and 3 unchanged.
  for (uint32_t j : {2u, 3u})
    for (uint32_t e = 0; e < 10; ++e)
      EXPECT_EQ(get_str(entry(kRegular, j, e)), "E" + std::to_string(e));
  EXPECT_EQ(debug.count(), 0u) << "only the four lists are compared";
}

TEST_F(RankingUpdateTest, LaterPlayerPushesEarlierPlacementsDownAndOut) {
  struct Case {
    uint32_t pos0, pos1;  // the entries each beats before the other enters
    std::vector<Placed> p0;
    uint32_t placed1;
  };
  constexpr uint32_t kBetweenPlayer0AndAbove = 100;
  // Player 1 enters below an equal player 0 and below player 0's entry when it is lower; one
  // that beats player 0's new entry but not the entry above takes player 0's position.
  const Case cases[] = {{3, 2, {{kRegular, 0, 4}}, 2},
                        {9, 2, {}, 2},
                        {9, 0, {}, 0},
                        {3, 3, {{kRegular, 0, 3}}, 4},
                        {3, 4, {{kRegular, 0, 3}}, 5},
                        {3, kBetweenPlayer0AndAbove, {{kRegular, 0, 4}}, 3},
                        {8, kBetweenPlayer0AndAbove, {{kRegular, 0, 9}}, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pos0 << " " << k.pos1);
    SetUp();
    put_u32(play::player(1) + pr::kState, pr::kStateDown);
    set_values(result(0, kA, kB), 10, 10, 11, 10);
    set_values(result(1, kA, kB), 10, 10, 11, 10);
    // Beat the entry at pos (one above its value); player 1 between: one above player 0.
    put_u32(result(0, kA, kB) + nr::kScore, 1000 - 100 * k.pos0 + 1);
    put_u32(result(1, kA, kB) + nr::kScore,
            k.pos1 == kBetweenPlayer0AndAbove ? 1000 - 100 * k.pos0 + 2 : 1000 - 100 * k.pos1 + 1);
    ranking_update(&c);
    EXPECT_EQ(placements(0), k.p0);
    EXPECT_EQ(placements(1), (std::vector<Placed>{{kRegular, 0, k.placed1}}));
  }
}

TEST_F(RankingUpdateTest, WhoTakesPart) {
  struct Case {
    int32_t state0, state1;
    uint8_t flag0, flag1, partner1;
    size_t n0, n1;
  };
  const Case cases[] = {{1, 1, 1, 1, 0, 1, 1}, {2, 2, 1, 1, 0, 1, 1}, {0, 3, 1, 1, 0, 0, 0},
                        {1, 1, 0, 1, 0, 0, 1}, {1, 1, 1, 2, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.state0 << k.state1 << int(k.flag0) << int(k.flag1) << int(k.partner1));
    SetUp();
    put_u32(play::player(0) + pr::kState, uint32_t(k.state0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.state1));
    put_u8(play::player(0) + pr::kCompleted + 3 * kA + kB, k.flag0);
    put_u8(play::player(1) + pr::kCompleted + 3 * kA + kB, k.flag1);
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    // The record after the two players' looks like a third player ready to enter: not one.
    put_u32(play::player(2) + pr::kState, pr::kStateInPlay);
    put_u8(play::player(2) + pr::kCompleted + 3 * kA + kB, 1);
    for (uint32_t p = 0; p < 3; ++p) put_u32(result(p, kA, kB) + nr::kScore, 5000 + p);
    const size_t ratios = ratio.count();
    ranking_update(&c);
    EXPECT_EQ(placements(0).size(), k.n0);
    EXPECT_EQ(placements(1).size(), k.n1);
    // One candidate value per player that enters (r4 = 1), none for the third record.
    size_t candidates = 0;
    for (size_t i = ratios; i < ratio.count(); ++i) candidates += ratio.call(i).arg(1) == 1;
    EXPECT_EQ(candidates, k.n0 + k.n1);
  }
}

TEST_F(RankingUpdateTest, CandidatesAreCopiedFromTheTwoPlayersOnly) {
  Fake copy{sys::memcpy_flush, fake_memcpy_body};
  put_u32(play::player(1) + pr::kState, pr::kStateInPlay);
  ranking_update(&c);  // nobody places: the copies are the candidates' and the compaction's
  std::vector<uint32_t> from_players;
  for (const FakeCall& k : copy.calls())
    if (k.arg(1) >= play::player(0) && k.arg(1) < play::player(3)) from_players.push_back(k.arg(1));
  EXPECT_EQ(from_players, (std::vector<uint32_t>{result(0, kA, kB), result(1, kA, kB)}));
}

TEST_F(RankingUpdateTest, SelectorZeroUsesTheEntryFlag) {
  put_u32(flow::kGameRecord + gr::kSelectorA, 0);
  put_u32(flow::kGameRecord + gr::kSelectorB, 0);
  put_u32(result(0, 0, 0) + nr::kScore, 5000);
  put_u8(play::player(0) + pr::kCompleted, 1);
  put_u8(play::player(0) + pr::kEntryFlag, 0);
  ranking_update(&c);
  EXPECT_EQ(placements(0).size(), 0u);
  put_u8(play::player(0) + pr::kEntryFlag, 1);
  ranking_update(&c);
  EXPECT_EQ(placements(0), (std::vector<Placed>{{kRegular, 0, 0}}));
}

TEST_F(RankingUpdateTest, SkipFlagChangesNothing) {
  put_u8(kRankingSkipFlag, 1);
  put_u8(kRankingPlaceCount, 2);
  put_u8(kRankingPlaceCount + 1, 5);
  put_u32(result(0, kA, kB) + nr::kScore, 5000);
  const auto before = get_bytes(draw2d::kNameRecordBlock, 11 * draw2d::kNameRecordTableStride);
  ranking_update(&c);
  EXPECT_EQ(R8(kRankingPlaceCount), 2u);
  EXPECT_EQ(R8(kRankingPlaceCount + 1), 5u);
  EXPECT_EQ(get_bytes(draw2d::kNameRecordBlock, 11 * draw2d::kNameRecordTableStride), before);
  EXPECT_EQ(block_index.count(), 0u);
}

TEST_F(RankingUpdateTest, TotalsWhenEveryModeIsComplete) {
  const auto& pattern = kPattern;
  complete_all(0);
  // The record after the two players' looks complete and in play: it makes no total.
  put_u32(play::player(2) + pr::kState, pr::kStateInPlay);
  for (const auto& m : pattern) put_u8(play::player(2) + pr::kCompleted + 3 * m[0] + m[1], 1);
  // The totals' values come from the adds: the fake makes player 0's total beat everything.
  add.body([](Ctx* k) { set_values(k->r[3], 0, 0, 0, 0), put_u32(k->r[3] + nr::kScore, 9999); });
  ranking_update(&c);
  ASSERT_EQ(block_index.count(), 2u);
  EXPECT_EQ(block_index.call(1).arg(0), 1u);
  EXPECT_EQ(block_index.call(1).arg(1), 255u);
  EXPECT_EQ(block_index.call(1).arg(2), 255u);
  ASSERT_EQ(add.count(), 10u);  // player 1 is out of play
  for (size_t i = 0; i < 10; ++i)
    EXPECT_EQ(add.call(i).arg(1), result(0, pattern[i][0], pattern[i][1])) << i;
  EXPECT_EQ(get_str(entry(kTotal, 0, 0)), "P1");
  // At position 0 every entry moves down one.
  for (uint32_t e = 1; e < 10; ++e)
    EXPECT_EQ(get_str(entry(kTotal, 0, e)), "E" + std::to_string(e - 1));
  EXPECT_EQ(placements(0),
            (std::vector<Placed>{{kTotal, 0, 0}, {kTotal, 1, 1}, {kTotal, 2, 1}, {kTotal, 3, 1}}));
  EXPECT_EQ(R8(entry(kTotal, 0, 0) + nr::kMarker), 0u);
  // One incomplete mode of the game record: no total pass.
  SetUp();
  for (const auto& m : pattern) put_u8(flow::kGameRecord + gr::kAreaA + 3 * m[0] + m[1], 1);
  put_u8(flow::kGameRecord + gr::kAreaA + 3 * 3 + 1, 0);
  const size_t calls = block_index.count();
  ranking_update(&c);
  EXPECT_EQ(block_index.count(), calls + 1);
}

TEST_F(RankingUpdateTest, TheSecondPlayersTotalsAreAddedToo) {
  put_u32(play::player(0) + pr::kState, 0);
  put_u32(play::player(1) + pr::kState, pr::kStateInPlay);
  complete_all(1);
  ranking_update(&c);
  ASSERT_EQ(add.count(), 10u);
  EXPECT_EQ(add.call(0).arg(1), result(1, 0, 0));
}

TEST_F(RankingUpdateTest, CompactionSortsTheSecondPlayersListToo) {
  put_u8(kRankingPlaceCount, 0);
  put_u8(kRankingPlaceCount + 1, 2);
  const uint8_t positions[2] = {5, 2};
  for (uint32_t u = 0; u < 2; ++u) {
    put_u8(placement(1, u) + rp::kBlock, uint8_t(u));
    put_u32(placement(1, u) + rp::kList, 3);
    put_u8(placement(1, u) + rp::kPosition, positions[u]);
  }
  ranking_placements_compact(&c);
  EXPECT_EQ(placements(1), (std::vector<Placed>{{1, 3, 2}, {0, 3, 5}}));
}

TEST_F(RankingUpdateTest, SixPlacementsAtMostAndCompactionSorts) {
  // Each player alone (the other out of play): player 1's list is followed by other data.
  for (uint32_t p : {0u, 1u}) {
    SCOPED_TRACE(p);
    SetUp();
    put_u32(play::player(p) + pr::kState, pr::kStateInPlay);
    put_u32(play::player(1 - p) + pr::kState, p == 0 ? pr::kStateInPlay : 0);
    complete_all(p);
    add.body([](Ctx* k) { set_values(k->r[3], 0, 0, 0, 0); });  // ties entry 0 everywhere
    // The regular result places 5th, 3rd, 8th and 1st in lists 0-3.
    set_values(result(p, kA, kB), 4, 2, 7, 0);
    put_u32(result(p, kA, kB) + nr::kScore, 1000 - 400 + 1);
    put_u32(result(p, kA, kB) + nr::kValue1, 100 - 20 + 1);
    put_u16(result(p, kA, kB) + nr::kHits0, 90 - 56 + 1);
    put_u16(result(p, kA, kB) + nr::kValue3, 50 + 1);
    const uint32_t after_list = kRankingPlacements + kRankingPlacementList * (p + 1);
    if (p == 1) put_bytes(after_list, std::vector<uint8_t>(kRankingPlacementList, 0x5A));
    const auto next_bytes = get_bytes(after_list, kRankingPlacementList);
    ranking_update(&c);
    // Regular 4, 2, 7, 0 then the totals 1, 1 (the seventh and eighth are not recorded).
    EXPECT_EQ(placements(p), (std::vector<Placed>{{kRegular, 3, 0},
                                                  {kTotal, 0, 1},
                                                  {kTotal, 1, 1},
                                                  {kRegular, 1, 2},
                                                  {kRegular, 0, 4},
                                                  {kRegular, 2, 7}}));
    EXPECT_EQ(get_bytes(after_list, kRankingPlacementList), next_bytes);
  }
}

TEST_F(RankingUpdateTest, OnlyEarlierPlayersPlacementsMoveDown) {
  // Both passes in one block: a player's own earlier placement stays where it was entered, and
  // player 0's six placements end where player 1's list begins, which is not player 0's.
  block_index.body([](Ctx* k) { k->r[3] = kRegular; });
  put_u32(play::player(1) + pr::kState, pr::kStateInPlay);
  complete_all(0);
  complete_all(1);
  // Player 0's regular result beats entry 9 in every list, player 1's entry 5 of list 0.
  set_values(result(0, kA, kB), 9, 9, 9, 9);
  put_u32(result(0, kA, kB) + nr::kScore, 1000 - 900 + 1);
  put_u32(result(0, kA, kB) + nr::kValue1, 100 - 90 + 1);
  put_u16(result(0, kA, kB) + nr::kHits0, 90 - 72 + 1);
  put_u16(result(0, kA, kB) + nr::kValue3, 50 - 45 + 1);
  put_u32(result(1, kA, kB) + nr::kScore, 1000 - 500 + 1);
  add.body([](Ctx* k) { set_values(k->r[3], 0, 0, 0, 0); });  // the totals tie entry 0
  ranking_update(&c);
  // Player 0: 9, 9, 9, 9, then the totals at 1 in lists 0 and 1 (six); player 1's pushes
  // drop the four at 9. Player 1: regular at 6 in list 0 (below player 0's total), totals at
  // 2 in every list; its regular placement is not moved by its own total.
  EXPECT_EQ(placements(0), (std::vector<Placed>{{kRegular, 0, 1}, {kRegular, 1, 1}}));
  EXPECT_EQ(placements(1), (std::vector<Placed>{{kRegular, 0, 2},
                                                {kRegular, 1, 2},
                                                {kRegular, 2, 2},
                                                {kRegular, 3, 2},
                                                {kRegular, 0, 6}}));
}

TEST_F(RankingUpdateTest, CompactionDropsPushedOutAndKeepsTiesInOrder) {
  // The byte after the two counts and the bytes after the two lists are other data.
  put_u8(kRankingPlaceCount + 2, 0x5A);
  put_bytes(kAfterLists, std::vector<uint8_t>(kRankingPlacementList, 0x5A));
  const uint8_t positions[6] = {7, 10, 2, 9, 7, 12};
  put_u8(kRankingPlaceCount, 6);
  for (uint32_t u = 0; u < 6; ++u) {
    put_u8(placement(0, u) + rp::kBlock, uint8_t(u));
    put_u32(placement(0, u) + rp::kList, 3);
    put_u8(placement(0, u) + rp::kPosition, positions[u]);
  }
  put_u8(kRankingPlaceCount + 1, 0);
  ranking_placements_compact(&c);
  // The last position, 9, is kept.
  EXPECT_EQ(placements(0), (std::vector<Placed>{{2, 3, 2}, {0, 3, 7}, {4, 3, 7}, {3, 3, 9}}));
  EXPECT_EQ(placements(1), std::vector<Placed>{});
  EXPECT_EQ(c.r[1], kTestStackTop);
  EXPECT_EQ(R8(kRankingPlaceCount + 2), 0x5Au);
  EXPECT_EQ(get_bytes(kAfterLists, kRankingPlacementList),
            std::vector<uint8_t>(kRankingPlacementList, 0x5A));
}

TEST_F(RankingUpdateTest, BlockOutsideTheNameRecordsIsNotWritten) {
  constexpr uint32_t kLast = draw2d::kNameRecordTables - 1, kPast = draw2d::kNameRecordTables;
  struct Case {
    uint32_t regular, total;  // the block indexes answered; a total only when not 255
    bool entered;
  };
  // The last block of the table is entered; the one just past it and 255 are no block.
  const Case cases[] = {{kLast, 255, true},
                        {kPast, 255, false},
                        {255, 255, false},
                        {255, kLast, true},
                        {255, kPast, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.regular << " " << k.total);
    SetUp();
    block_index.body([=](Ctx* x) { x->r[3] = x->r[3] == 0 ? k.regular : k.total; });
    if (k.total != 255) complete_all(0);
    // Both candidates beat entry 0 of list 0 only.
    put_u32(result(0, kA, kB) + nr::kScore, 5000);
    add.body([](Ctx* x) { put_u32(x->r[3] + nr::kScore, 5000); });
    for (uint32_t block : {kLast, kPast, 255u}) {
      put_str(entry(block, 0, 0), "OLD");
      put_u32(entry(block, 0, 0) + nr::kScore, 7);
    }
    const size_t ratios = ratio.count();
    ranking_update(&c);
    const uint32_t block = k.regular != 255 ? k.regular : k.total;
    if (k.entered) {
      EXPECT_EQ(placements(0), (std::vector<Placed>{{block, 0, 0}}));
      EXPECT_EQ(get_str(entry(block, 0, 1)), "OLD");
    } else {
      EXPECT_EQ(placements(0), std::vector<Placed>{});
      EXPECT_EQ(get_str(entry(block, 0, 0)), "OLD");
      EXPECT_EQ(ratio.count(), ratios);
    }
  }
}
}  // namespace
