// The neighbour push of the break propagation: every kind's block, the grid edges that hold
// back the pushes across a cell's sides, and a table word that names no block.
#include <vector>

#include "game/mesh/panel_shatter.h"
#include "game/system/lists.h"
#include "tests/game/mesh/shatter_fixture.h"
#include "tests/support/guest_test.h"

namespace {
using shatter_test::put_neighbour_table;

constexpr uint32_t kList = 0x80500000;

// A shard's neighbours as the game's blocks list them: in the cell itself, or the given kind of
// the cell up, down, left or right.
enum Side { S, U, D, L, R };
struct Push {
  Side side;
  int kind;
};
const std::vector<Push> kExpected[16] = {
    {{S, 1}, {S, 5}, {L, 4}},
    {{S, 0}, {S, 6}, {U, 5}},
    {{S, 3}, {S, 6}, {S, 7}, {S, 8}, {S, 9}, {U, 14}},
    {{S, 2}, {S, 4}, {S, 8}, {S, 9}, {U, 15}},
    {{S, 3}, {S, 9}, {S, 10}, {R, 0}},
    {{S, 0}, {S, 6}, {S, 13}, {L, 15}, {D, 1}},
    {{S, 1}, {S, 2}, {S, 5}, {S, 13}},
    {{S, 2}, {S, 8}, {S, 11}, {S, 13}},
    {{S, 7}, {S, 9}, {S, 11}},
    {{S, 4}, {S, 8}, {S, 11}},
    {{S, 4}, {S, 9}, {S, 11}, {S, 14}},
    {{S, 7}, {S, 8}, {S, 9}, {S, 10}, {S, 14}},
    {{S, 10}, {S, 14}, {R, 0}},
    {{S, 5}, {S, 6}, {S, 7}, {S, 14}},
    {{S, 10}, {S, 11}, {S, 12}, {S, 13}, {S, 15}, {D, 2}},
    {{S, 12}, {S, 14}, {R, 5}, {D, 3}},
};

class ShardNeighboursTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_neighbour_table();
  }
  // The codes pushed for the shard, and checks that every push carried the list and the key.
  std::vector<uint32_t> push(int32_t code, int32_t cols, int32_t rows, float key = 3.0f) {
    Fake insert(sys::list_insert);
    insert.returns(1);
    mesh::shard_neighbours_push(&c, kList, code, cols, rows, key);
    std::vector<uint32_t> codes;
    for (const FakeCall& call : insert.calls()) {
      EXPECT_EQ(call.arg(0), kList);
      EXPECT_EQ(float(call.farg(0)), key);
      codes.push_back(call.arg(1));
    }
    return codes;
  }
};

// Every kind in the middle cell of a 3 x 3 grid pushes its whole list, in the block's order.
TEST_F(ShardNeighboursTest, EachKindPushesItsBlockInsideTheGrid) {
  const int32_t cols = 3, rows = 3, cell = 4;
  for (int kind = 0; kind < 16; ++kind) {
    SCOPED_TRACE(kind);
    std::vector<uint32_t> want;
    for (const Push& p : kExpected[kind]) {
      const int32_t target = p.side == S   ? cell
                             : p.side == U ? cell - cols
                             : p.side == D ? cell + cols
                             : p.side == L ? cell - 1
                                           : cell + 1;
      want.push_back(uint32_t(target * 16 + p.kind));
    }
    EXPECT_EQ(push(cell * 16 + kind, cols, rows), want);
  }
}

// The pushes across a side stop at the grid's edges; the same-cell pushes never do.
TEST_F(ShardNeighboursTest, GridEdgesHoldBackThePushesAcrossThem) {
  struct Case {
    const char* what;
    int32_t code, cols, rows;
    std::vector<uint32_t> want;
  };
  const std::vector<Case> cases = {
      {"kind 0 in column 0", 3 * 16 + 0, 3, 2, {3 * 16 + 1, 3 * 16 + 5}},
      {"kind 0 in column 1", 4 * 16 + 0, 3, 2, {4 * 16 + 1, 4 * 16 + 5, 3 * 16 + 4}},
      {"kind 15 in the last cell", 5 * 16 + 15, 3, 2, {5 * 16 + 12, 5 * 16 + 14}},
      {"kind 15 one row up", 2 * 16 + 15, 3, 2, {2 * 16 + 12, 2 * 16 + 14, 5 * 16 + 3}},
      {"kind 15 one column left", 4 * 16 + 15, 3, 2, {4 * 16 + 12, 4 * 16 + 14, 5 * 16 + 5}},
      {"kind 1 in row 0", 2 * 16 + 1, 3, 2, {2 * 16 + 0, 2 * 16 + 6}},
      {"kind 1 in row 1", 5 * 16 + 1, 3, 2, {5 * 16 + 0, 5 * 16 + 6, 2 * 16 + 5}},
      {"kind 14 in the last row",
       4 * 16 + 14,
       3,
       2,
       {4 * 16 + 10, 4 * 16 + 11, 4 * 16 + 12, 4 * 16 + 13, 4 * 16 + 15}},
      {"kind 4 in the last column", 2 * 16 + 4, 3, 2, {2 * 16 + 3, 2 * 16 + 9, 2 * 16 + 10}},
      {"kind 12 in the last column", 0 * 16 + 12, 1, 1, {10, 14}},
      {"kind 5 in a single cell", 5, 1, 1, {0, 6, 13}},
      {"kind 5 in column 1 of a row", 1 * 16 + 5, 4, 1, {16 + 0, 16 + 6, 16 + 13, 0 * 16 + 15}},
      // Rows come from the cell by the column count: cell 5 of a 2-column grid is row 2.
      {"kind 2 in row 2 of 2 columns",
       5 * 16 + 2,
       2,
       3,
       {5 * 16 + 3, 5 * 16 + 6, 5 * 16 + 7, 5 * 16 + 8, 5 * 16 + 9, 3 * 16 + 14}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(push(k.code, k.cols, k.rows), k.want);
  }
}

// The key goes to every push unchanged; the kind is the code's low four bits.
TEST_F(ShardNeighboursTest, KeyAndKindComeFromTheArguments) {
  EXPECT_EQ(push(16 * 16 + 8, 20, 20, 7.25f),
            (std::vector<uint32_t>{16 * 16 + 7, 16 * 16 + 9, 16 * 16 + 11}));
}

// The block comes from the table word, not from the kind: a table that sends kind 3 to the
// block of kind 7 gets kind 7's list, pushed with kind 3's cell.
TEST_F(ShardNeighboursTest, TheTableWordPicksTheBlock) {
  put_u32(mesh::kShardNeighboursTable + 4 * 3, shatter_test::kNeighbourBlocks[7]);
  EXPECT_EQ(push(4 * 16 + 3, 3, 3),
            (std::vector<uint32_t>{4 * 16 + 2, 4 * 16 + 8, 4 * 16 + 11, 4 * 16 + 13}));
}

// A table word that is none of the blocks is called as code, with the arguments as they stand.
TEST_F(ShardNeighboursTest, UnknownTableWordIsCalled) {
  constexpr uint32_t kElsewhere = 0x80510000;
  put_u32(mesh::kShardNeighboursTable + 4 * 9, kElsewhere);
  Fake other(kElsewhere);
  Fake insert(sys::list_insert);
  mesh::shard_neighbours_push(&c, kList, 9, 1, 1, 1.0f);
  ASSERT_EQ(other.count(), 1u);
  EXPECT_EQ(other.call(0).arg(0), kList);
  EXPECT_EQ(insert.count(), 0u);
  // The other kinds still reach their blocks.
  mesh::shard_neighbours_push(&c, kList, 8, 1, 1, 1.0f);
  EXPECT_EQ(insert.count(), 3u);
  EXPECT_EQ(other.count(), 1u);
}
}  // namespace
