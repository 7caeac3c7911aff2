/*
 * Exercises pool helpers against guest memory: name comparison, grid codes, a hit ratio, a paced
 * wait, a name-record reset and two spatial queries that rank candidates by distance. A test
 * writes inputs at fixed guest addresses, calls the function with the context c, and checks the
 * return value and the bytes left behind. Fakes stand in for called guest functions, so a test can
 * count calls, inspect register arguments and choose answers. CandidateTest builds the world for
 * the radius query, and PickTest adds shape hits along a segment. Both queries need the ranking
 * list created first and share one results table, so results must be read before the next query.
 */
#include "game/pools/candidates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/pickups.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_points.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/select_scene.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/lists.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/memory.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace pools;
namespace ce = candidate_entry;
namespace sn = sys::scene_node;
namespace po = pooled_object;
namespace nr = draw2d::name_record;

// The two strings sit 0x100 bytes apart, so the first, with its terminator, has to stay within 256
// bytes or it would run into the second.
constexpr uint32_t kText = 0x80500000u, kKey = 0x80500100u;
constexpr uint32_t kOut = 0x80500200u;

// ---- Name comparisons ------------------------------------------------------------------------

struct NamePair {
  const char* a;
  const char* b;  // nullptr: a null pointer
  // Expected answers for the same pair: prefix from str_equal_nocase, before_digits from
  // names_equal_before_digits.
  int32_t prefix, before_digits;
};

class NameCompareTest : public GuestTest {
 protected:
  // Turns a null host pointer into guest address 0 and copies anything else into guest memory, so
  // a pair can hold either a string or a null.
  uint32_t place(uint32_t at, const char* s) {
    if (s == nullptr) return 0;
    put_str(at, s);
    return at;
  }
};

// The pairs pin down two different rules. str_equal_nocase asks whether a begins with b, ignoring
// case, and a byte of b that is not a letter accepts whatever a has there: "A_B" matches "a b",
// and "abc1" matches "ABC2". names_equal_before_digits stops at the first digit or at the end of
// either name, so "abc" equals "abcdef" and "1" equals "x", but it compares other bytes strictly,
// so '_' and ' ' differ.
TEST_F(NameCompareTest, PrefixAndDigitRulesOnPairs) {
  const NamePair cases[] = {
      {"abcdef", "ABC", 1, 1},
      {"a1", "a2", 1, 1},
      {"", "", 1, 1},
      {"abc", "abcdef", 0, 1},
      {"1", "x", 0, 1},
      {"A_B", "a b", 1, 0},
      {"abc1", "ABC2", 1, 1},
      {"ab", "abc", 0, 1},
      {"a?c", "abc", 0, 0},
      {"ABC", "abc", 1, 1},
      {"abc", "abd", 0, 0},
      {"anything", "", 1, 1},
      {"[", "{", 1, 0},
      {"\xC1", "\xE1", 1, 0},
      {"x", "\x80", 1, 0},
      {"Hello", "hELLO", 1, 1},
      {"prefix9", "Prefix", 1, 1},
      // The ends of the letter and digit ranges.
      {"Z", "z", 1, 1},
      {"z", "Z", 1, 1},
      {"b", "A", 0, 0},
      {"y", "Z", 0, 0},
      {"B", "a", 0, 0},
      {"a", "z", 0, 0},
      {"a0x", "a0y", 0, 1},
      {"a9x", "a9y", 0, 1},
  };
  for (const NamePair& k : cases) {
    const uint32_t a = place(kText, k.a), b = place(kKey, k.b);
    EXPECT_EQ(str_equal_nocase(&c, a, b), k.prefix) << k.a << " / " << k.b;
    EXPECT_EQ(names_equal_before_digits(&c, a, b), k.before_digits) << k.a << " / " << k.b;
  }
}

TEST_F(NameCompareTest, NullPointers) {
  put_str(kText, "abc");
  // For str_equal_nocase null is not the same as empty: two nulls are equal and one null against
  // "abc" is not, in either order, whereas an empty b matches any a in the pairs above.
  EXPECT_EQ(str_equal_nocase(&c, 0u, 0u), 1);
  EXPECT_EQ(str_equal_nocase(&c, kText, 0u), 0);
  EXPECT_EQ(str_equal_nocase(&c, 0u, kText), 0);
  EXPECT_EQ(names_equal_before_digits(&c, 0u, kText), 1);
  EXPECT_EQ(names_equal_before_digits(&c, kText, 0u), 1);  // read as an empty name
}

// ---- Grid codes ------------------------------------------------------------------------------

class GridCodeTest : public GuestTest {};

TEST_F(GridCodeTest, CodesOfEveryCell) {
  struct Case {
    uint8_t flag, row, column;
    uint32_t code;
  };
  // A nonzero flag gives 10 whatever the cell holds, even row 200. Row 0 gives 0 for columns 0 and
  // 2, and a row of 4 or a column of 3 gives 255, also in row 0.
  std::vector<Case> cases = {{1, 0, 0, 10},  {7, 200, 9, 10}, {0, 0, 0, 0},   {0, 0, 2, 0},
                             {0, 0, 3, 255}, {0, 4, 0, 255},  {0, 1, 3, 255}, {0, 255, 255, 255}};
  // Rows 1 to 3 and columns 0 to 2 number the nine cells from left to right: row 1, column 0 is 1;
  // row 2, column 1 is (2 - 1) * 3 + 1 + 1 = 5; row 3, column 2 is 9.
  for (uint8_t row = 1; row <= 3; ++row)
    for (uint8_t col = 0; col <= 2; ++col) cases.push_back({0, row, col, (row - 1) * 3u + col + 1});
  for (const Case& k : cases)
    EXPECT_EQ(grid_code_from_cell(&c, k.flag, k.row, k.column), k.code)
        << int(k.flag) << " " << int(k.row) << " " << int(k.column);
}

class GridCellTest : public GuestTest {};

TEST_F(GridCellTest, CellsOfCodesAndRoundTrip) {
  struct Case {
    uint32_t code;  // only the low byte counts
    uint8_t flag, row, column;
  };
  // Codes past the grid are not refused; they go through the same division. 11 gives row 10 / 3 +
  // 1 = 4 and column 10 % 3 = 1, and 255 gives row 254 / 3 + 1 = 85 and column 2. Code 10 sets the
  // flag with 255 in row and column, and code 0 gives row 0 with column 255. 0x10A behaves as 10
  // and 0x200 as 0.
  const Case cases[] = {{10, 1, 255, 255},    {0, 0, 0, 255},    {1, 0, 1, 0},  {3, 0, 1, 2},
                        {4, 0, 2, 0},         {9, 0, 3, 2},      {11, 0, 4, 1}, {255, 0, 85, 2},
                        {0x10A, 1, 255, 255}, {0x200, 0, 0, 255}};
  for (const Case& k : cases) {
    // 0xEE is not an expected output, so a byte the function fails to write shows up in the
    // comparison.
    put_bytes(kOut, {0xEE, 0xEE, 0xEE});
    grid_cell_from_code(&c, k.code, kOut, kOut + 1, kOut + 2);
    EXPECT_EQ(get_bytes(kOut, 3), (std::vector<uint8_t>{k.flag, k.row, k.column})) << k.code;
    if (k.code <= 10) {  // the codes of the grid come back from their cells
      // Code 0 comes back with column 255, which is no valid column on the way in, so the round
      // trip passes column 0 instead.
      EXPECT_EQ(grid_code_from_cell(&c, k.flag, k.row, k.code == 0 ? 0 : k.column), k.code & 0xFF);
    }
  }
}

TEST_F(GridCellTest, NullOutputsAreNotWritten) {
  for (int skip = 0; skip < 3; ++skip) {
    put_bytes(kOut, {0xEE, 0xEE, 0xEE});
    // One output pointer at a time becomes null; the other two must still be written, so a null in
    // one position may not end the function early.
    const uint32_t out[3] = {skip == 0 ? 0u : kOut, skip == 1 ? 0u : kOut + 1,
                             skip == 2 ? 0u : kOut + 2};
    grid_cell_from_code(&c, 5u, out[0], out[1], out[2]);
    // Code 5 is row (5 - 1) / 3 + 1 = 2 and column 4 % 3 = 1 with the flag clear. The skipped byte
    // must keep its 0xEE.
    std::vector<uint8_t> want{0, 2, 1};
    want[skip] = 0xEE;
    EXPECT_EQ(get_bytes(kOut, 3), want) << skip;
  }
}

// ---- Counter ratio -----------------------------------------------------------------------------

class RatioTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The value for "no ratio" is read from guest memory. Setting it to -7 separates the guarded
    // path from a ratio that happens to compute to 0.
    put_f32(draw2d::kImgBoardZero, -7.0f);
    put_f32(draw2d::kImgBoardRatioScale, 100.0f);
  }
};

// The ratio is 100 * (h0 + h1 + h2) / (a - b). It is replaced by the constant when a is not above
// b, when the flag is set with fewer than 30 hits in total, or when the record is null. For a =
// 60, b = 50 and 15 hits it is 1500 / 10 = 150.
TEST_F(RatioTest, RatioAndItsGuards) {
  constexpr uint32_t r = 0x80500400u;
  struct Case {
    uint32_t a, b;
    uint16_t h0, h1, h2;
    uint8_t flag;
    bool zero;
  };
  const Case cases[] = {
      {0, 0, 5, 5, 5, 0, true},        // no span
      {50, 50, 5, 5, 5, 0, true},      // +20 equal to +16
      {50, 60, 5, 5, 5, 0, true},      // +20 above +16
      {60, 50, 5, 5, 5, 0, false},     // 15 / 10
      {60, 50, 10, 10, 9, 1, true},    // flag: 29 hits are too few
      {60, 50, 10, 10, 10, 1, false},  // flag: 30 hits count
      {7, 0, 1, 1, 1, 0, false},       // 300 / 7 rounded
      {0xFFFFFFFFu, 1, 0xFFFF, 0xFFFF, 0xFFFF, 1, false},
  };
  for (const Case& k : cases) {
    put_u32(r + nr::kCounterA, k.a);
    put_u32(r + nr::kCounterB, k.b);
    put_u16(r + nr::kHits0, k.h0);
    put_u16(r + nr::kHits1, k.h1);
    put_u16(r + nr::kHits2, k.h2);
    const float got = record_count_ratio(&c, r, k.flag);
    const uint32_t s = uint32_t(k.h0) + k.h1 + k.h2;
    // The rounding steps are part of what is checked: the product is rounded to single, the
    // division is done in double, and the quotient is rounded to single again. The subtraction is
    // unsigned, so 0xFFFFFFFF - 1 enters as 4294967294 and not as a negative number. The result is
    // compared bit by bit.
    const float want = k.zero ? -7.0f : float(double(100.0f * float(s)) / double(k.a - k.b));
    EXPECT_EQ(f32_bits(got), f32_bits(want)) << k.a << " " << k.b << " " << s;
  }
  // A null record takes the same constant, with the flag clear.
  EXPECT_EQ(record_count_ratio(&c, 0u, 0u), -7.0f);
}

// ---- Paced loading wait ----------------------------------------------------------------------

class LoadingWaitTest : public GuestTest {
 protected:
  Fake until{sys::clock_wait_until};
  Fake idle{sys::wait_idle_frames};
  Fake now{sys::clock_now};
  Fake add{sys::clock_record_op};
  // Shared by the four fakes: each appends its own address, so one vector shows the sequence of
  // calls across different functions.
  std::vector<uint32_t> order;
  void SetUp() override {
    GuestTest::SetUp();
    put_f64(kImgLoadingPace, 0.125);
    for (Fake* f : {&until, &idle, &now, &add}) {
      const uint32_t a = f->addr();
      f->body([this, a, f](Ctx* k) {
        order.push_back(a);
        // The other three fakes leave r3 alone; the choice between stopping and going on hangs on
        // the answer of clock_wait_until.
        if (f == &until) k->r[3] = result;
      });
    }
  }
  uint32_t result = 0;
};

// When clock_wait_until answers 0 the function ends there and the deadline is left alone. Any of
// the nonzero answers tried, 1 and 2, leads to one idle frame, then the current time stored in the
// deadline, then the pace added to it. The order matters: adding before clock_now would have the
// sum overwritten.
TEST_F(LoadingWaitTest, WaitsAndMovesTheDeadlineUnlessItIsPast) {
  constexpr uint32_t deadline = 0x80500600u;
  for (uint32_t r : {0u, 1u, 2u}) {
    order.clear();
    result = r;
    // Calls recorded by the fakes pile up over the loop while order is cleared, so the count is
    // compared with its value before this round.
    const size_t adds = add.count();
    loading_wait_timed(&c, deadline);
    if (r == 0) {
      EXPECT_EQ(order, std::vector<uint32_t>{sys::clock_wait_until});
      continue;
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{sys::clock_wait_until, sys::wait_idle_frames,
                                            sys::clock_now, sys::clock_record_op}));
    EXPECT_EQ(idle.calls().back().arg(0), 1u);
    EXPECT_EQ(now.calls().back().arg(0), deadline);
    ASSERT_EQ(add.count(), adds + 1);
    EXPECT_EQ(add.calls().back().arg(0), deadline);
    // The deadline is passed as both the first and the second argument, so the 0.125 read from
    // kImgLoadingPace is applied to it in place.
    EXPECT_EQ(add.calls().back().arg(1), deadline);
    EXPECT_EQ(add.calls().back().farg(0), 0.125);
  }
  EXPECT_EQ(until.calls().back().arg(0), deadline);
}

// ---- Name-record reset -----------------------------------------------------------------------

class NameRecordsResetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Three letters is below the cut of 4 used in the test and six is above it, so both the
    // untouched and the shortened name are covered.
    put_str(kImgDefaultName0, "AAA");
    put_str(kImgDefaultName1, "BBBBBB");
    put_str(kImgDefaultName2, "CCCCCC");
    put_str(kImgDefaultName3, "DDDDDD");
    // The fourth name has two sources. A nonzero kSelectFullPictureChoice takes kImgDefaultName3
    // and 0 takes this one.
    put_str(kImgDefaultName3Alt, "EEEEEE");
  }
  // Address of record k in category b of table a. With 11 tables of 4 categories of 10 records
  // there are 440 records, which over the 31680 bytes of the block comes to 72 bytes each.
  static uint32_t record(uint32_t a, uint32_t b, uint32_t k) {
    return draw2d::kNameRecordBlock + a * draw2d::kNameRecordTableStride +
           b * draw2d::kNameRecordCategoryStride + k * nr::kSize;
  }
};

TEST_F(NameRecordsResetTest, EveryRecordGetsItsDefaults) {
  for (uint8_t alt : {uint8_t(1), uint8_t(0)}) {
    put_u8(scenes::kSelectFullPictureChoice, alt);
    put_u8(scenes::kRankingNameCut, 4);
    // The whole block is filled with a pattern first, so a byte that the reset neither clears nor
    // sets is noticed. The word just past the block carries another pattern and has to survive.
    for (uint32_t k = 0; k < 31680; k += 4) put_u32(draw2d::kNameRecordBlock + k, 0xA5A5A5A5u);
    put_u32(draw2d::kNameRecordBlock + 31680, 0x5A5A5A5Au);
    pools::name_records_reset(&c);
    const char* names[] = {"AAA", "BBBB", "CCCC", alt ? "DDDD" : "EEEE"};
    for (uint32_t a = 0; a < 11; ++a)
      for (uint32_t b = 0; b < 4; ++b)
        for (uint32_t k = 0; k < 10; ++k) {
          const uint32_t r = record(a, b, k);
          SCOPED_TRACE(testing::Message() << a << " " << b << " " << k);
          // Starts as zeros, so bytes of the record not listed below are required to be 0 and not
          // merely ignored.
          std::vector<uint8_t> want(nr::kSize, 0);
          // Stores the value with its highest byte first, the byte order of guest memory, in the
          // given number of bytes: 1000 in 4 bytes becomes 00 00 03 E8.
          auto put = [&](uint32_t off, uint32_t v, int width) {
            for (int i = 0; i < width; ++i) want[off + i] = uint8_t(v >> (8 * (width - 1 - i)));
          };
          // The names rotate with the sum of all three indices, so neighbouring tables and
          // categories start on different names. Table 1, category 2, record 3 gives 6 % 4 = 2,
          // hence "CCCC".
          const std::string name = names[(k + a + b) % 4];
          for (size_t i = 0; i < name.size(); ++i) want[i] = uint8_t(name[i]);
          // The defaults fall with the rank, except for kCounterA. Record 0 has score 10000,
          // counter 130 * 2 = 260, 50, 130 hits, 10 and 10; record 9 has score 1000, counter 40 *
          // 11 = 440, 5, 40 hits, 1 and 1.
          put(nr::kScore, (10 - k) * 1000, 4);
          put(nr::kCounterA, (130 - 10 * k) * (k + 2), 4);
          put(nr::kValue1, 50 - 5 * k, 4);
          put(nr::kHits0, 130 - 10 * k, 2);
          put(nr::kValue3, 10 - k, 2);
          put(nr::kChains, 10 - k, 2);
          ASSERT_EQ(get_bytes(r, nr::kSize), want);
        }
    EXPECT_EQ(R32(draw2d::kNameRecordBlock + 31680), 0x5A5A5A5Au);
  }
  // The marks are cleared record by record, all 17 and not the byte after them, whatever the
  // block clear left.
  Fake clear(crt::memset);
  // The pattern has to be written again, because the passes above left finished records here whose
  // marks are already 0.
  for (uint32_t k = 0; k < 31680; k += 4) put_u32(draw2d::kNameRecordBlock + k, 0xA5A5A5A5u);
  pools::name_records_reset(&c);
  // The block is cleared by a single call, not by one call per record.
  ASSERT_EQ(clear.count(), 1u);
  for (uint32_t a = 0; a < 11; ++a)
    for (uint32_t b = 0; b < 4; ++b)
      for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t r = record(a, b, k);
        SCOPED_TRACE(testing::Message() << a << " " << b << " " << k);
        ASSERT_EQ(get_bytes(r + nr::kMarks, nr::kMarkBytes),
                  std::vector<uint8_t>(nr::kMarkBytes, 0));
        // Still the fill pattern: with the block clear replaced, this byte shows that the loop
        // over the marks stops after kMarkBytes.
        ASSERT_EQ(R8(r + nr::kMarks + nr::kMarkBytes), 0xA5u);
      }
}

// ---- Candidate list and the radius query -----------------------------------------------------

constexpr uint32_t kNodes = 0x80600000u;    // scene nodes of the test, 144 bytes apart
constexpr uint32_t kMesh = 0x80680000u;     // one mesh for all nodes
constexpr uint32_t kObjects = 0x80690000u;  // pool-B objects, 0x200 apart
constexpr uint32_t kBlock = 0x806A0000u;    // behaviour block
constexpr uint32_t kState = 0x806B0000u;    // session_state
constexpr uint32_t kStageSet = 0x806B1000u, kGroupSet = 0x806B1100u, kManager = 0x806B1200u;
constexpr uint32_t kQuery = 0x806B2000u;

class CandidateTest : public GuestTest {
 protected:
  // Supplies the guest allocations for the ranking list. It records what is freed, and its fail
  // switch makes allocation fail.
  GuestHeap heap;
  Fake print{sys::debug_print_alt};
  Fake wait{flow::message_wait_paused};
  // The view test is handed the address of the fourth row of a node's matrix, 48 bytes in. Taking
  // both offsets off again gives the node, which is looked up in outside; an answer of 1 means the
  // node is not in view.
  Fake view{flow::view_depth_test,
            [this](Ctx* k) { k->r[3] = outside.count(k->r[3] - sn::kMatrix - 48) ? 1u : 0u; }};
  Fake position{object_pool_b_position, [](Ctx* k) {
                  // The pool's position: its node's point moved by +1 in x.
                  const uint32_t node = R32(k->r[3] + po::kResource);
                  for (int i = 0; i < 3; ++i)
                    WF32(k->r[4] + 4 * i, RF32(node + 52 + 4 * i) + (i == 0 ? 1.0f : 0.0f));
                }};
  std::set<uint32_t> outside;
  // Number of nodes handed out so far. Nodes made one after another lie next to each other, which
  // the resource sets depend on because they hold a first address and a count.
  uint32_t nodes = 0;

  void SetUp() override {
    GuestTest::SetUp();
    put_floats(math::kImgUnitY, {0.0f, 1.0f, 0.0f});
    put_f32(kMesh + mesh::mesh_object::kRadius, 0.5f);
    put_floats(kQuery, {0.0f, 0.0f, 0.0f});
    // The camera is itself a candidate of the radius query, so by default it stands 100 units from
    // the query point, beyond the radii used. Tests that want it move it closer.
    put_floats(math::kMainCamera + math::camera_record::kPosition, {100.0f, 0.0f, 0.0f});
    put_u32(behaviours::kObjectGroupManager, kManager);
    put_u32(kManager + behaviours::object_group_manager::kHeader, kGroupSet);
    put_u32(play::kSessionState, kState);
    put_u32(kState + play::session_state::kResourceSet, kStageSet);
    // The pool is reached through a table of 20 pointers. The objects start inactive, and pooled()
    // switches on those a test needs.
    for (uint32_t i = 0; i < 20; ++i) put_u32(kPoolBObjects + 4 * i, kObjects + 0x200 * i);
    put_u32(kBehaviourBlock, kBlock);
    // The queries rank through this list, so a failed creation has to end the test here.
    ASSERT_EQ(candidate_list_init(&c), 1);
  }
  // Gives the node two different points: z is 0 in the one at +52 and 5 in the one at kPosition. A
  // result therefore tells which of them was read. The shape value 1 merely has to be nonzero for
  // the radius query.
  uint32_t node(float x, float y = 0.0f, uint32_t flags = 0, uint32_t shape = 1) {
    const uint32_t n = kNodes + sn::kSize * nodes++;
    put_u32(n + sn::kFlags, flags);
    put_floats(n + 52, {x, y, 0.0f});
    put_floats(n + sn::kPosition, {x, y, 5.0f});
    put_u32(n + sn::kMesh, kMesh);
    put_u32(n + sn::kBlock, shape);
    return n;
  }
  // The x given here is the node's, and the position fake adds 1 to it: an object placed at 1 is
  // at distance 2 from the origin and ranks with 4.
  void pooled(uint32_t i, float x, uint32_t state, bool active = true) {
    const uint32_t o = kObjects + 0x200 * i;
    put_u32(o + po::kKind, state);
    put_u16(o + po::kFlags, active ? po::kFlagActive : 0);
    put_u32(o + po::kResource, node(x));
  }
  void behaviour(uint32_t i, float x) {
    const uint32_t s = kBlock + behaviour_slot::kSize * i;
    put_u32(s + behaviour_slot::kKind, 3);
    put_u32(s + behaviour_slot::kNode, node(x));
  }
  // A prop counts as live when the byte at +4 is 1; a value of 2 is left out by the query. The
  // word at +8 points to its node.
  void prop(uint32_t i, float x, uint8_t live = 1) {
    const uint32_t p = effects::kMeshProps + effects::mesh_prop::kSize * i;
    put_u8(p + 4, live);
    put_u32(p + 8, node(x));
  }
  // A resource set of nodes at the given x (all made contiguous).
  void set_of(uint32_t set, std::initializer_list<float> xs, uint32_t flags = 0) {
    // Taken before the nodes are made, since the set points at the first of them. Nothing else may
    // create a node inside the loop.
    const uint32_t first = kNodes + sn::kSize * nodes;
    for (float x : xs) node(x, 0.0f, flags);
    put_u32(set + sys::resource_set::kElementCount, uint32_t(xs.size()));
    put_u32(set + sys::resource_set::kElements, first);
  }
  struct Found {
    uint32_t type, index;
    float d;
    // Distances are compared exactly. The coordinates in the radius tests have squares that a
    // float holds without rounding, such as 1.25 * 1.25 = 1.5625.
    bool operator==(const Found&) const = default;
  };
  // Reads the first n records of the shared table into host values. With n = 0 the result is
  // empty.
  std::vector<Found> results(int32_t n) {
    std::vector<Found> out;
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t r = kCandidateResults + ce::kSize * k;
      out.push_back({R32(r + ce::kSourceKind), R32(r + ce::kIndex), RF32(r + ce::kDistance)});
    }
    return out;
  }
};

TEST_F(CandidateTest, ListInitTwiceKeepsTheFirstAndReleaseClears) {
  const uint32_t list = R32(kCandidateRanking);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(R32(list + sys::list::kCapacity), 32u);
  EXPECT_EQ(R8(list + sys::list::kSmallestFirst), 1u);
  EXPECT_EQ(R8(list + sys::list::kGrowable), 0u);
  // A second creation answers -1, prints a message and keeps the existing list, so it neither
  // leaks nor replaces it. The answers are 1 for success, -1 for a list that exists and 0 for a
  // failed allocation.
  EXPECT_EQ(candidate_list_init(&c), -1);
  EXPECT_EQ(R32(kCandidateRanking), list);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kImgCandidateListTwice);
  // Frees are counted from here, so whatever was freed earlier does not enter the check.
  const size_t frees = heap.frees.size();
  candidate_list_release(&c);
  EXPECT_EQ(R32(kCandidateRanking), 0u);
  EXPECT_EQ(heap.frees.size(), frees + 3);  // both arrays and the record
  candidate_list_release(&c);               // no list: nothing to free
  EXPECT_EQ(heap.frees.size(), frees + 3);
  // With allocation failing, the list pointer must stay 0, or later queries would take it for a
  // usable list.
  heap.fail = true;
  EXPECT_EQ(candidate_list_init(&c), 0);
  EXPECT_EQ(R32(kCandidateRanking), 0u);
}

// Distances are squared throughout. The radius of 5 admits values up to 25, so the stage node at
// 50 falls out with 2500. The pooled object placed at 3 is measured from 4 and ranks at 16, and
// the camera at height 3 ranks at 9. The mask 0x7F switches on all seven sources.
TEST_F(CandidateTest, CollectRanksEverySourceNearestFirst) {
  pooled(0, 3.0f, 3);                        // distance from its position x 4: 16, type 3
  pooled(1, 1.0f, 0);                        // 4, type 1
  pooled(2, 0.5f, 0, false);                 // inactive
  behaviour(2, -2.5f);                       // 6.25
  prop(4, 1.5f);                             // 2.25, type 5
  prop(5, 0.1f, 2);                          // not live
  set_of(kStageSet, {0.25f, 50.0f, -1.0f});  // 0.0625, out of range, 1
  set_of(kGroupSet, {2.0f, 0.75f});          // 4 and 0.5625 (the groups run)
  put_floats(math::kMainCamera + math::camera_record::kPosition, {0.0f, 3.0f, 0.0f});  // 9
  const int32_t n = candidate_positions_collect(&c, kQuery, 0x7F, 0x12345u, 5.0f);
  ASSERT_EQ(n, 9);
  const std::vector<Found> want = {
      {ce::kSourceProp, 0, 0.0625f},        {ce::kSourceGroup, 1, 0.5625f},
      {ce::kSourceProp, 2, 1.0f},           {ce::kSourceItem, 4, 2.25f},
      {ce::kSourcePooled, 1, 4.0f},         {ce::kSourceGroup, 0, 4.0f},
      {ce::kSourceBehaviour, 2, 6.25f},     {ce::kSourceNone, 0, 9.0f},
      {ce::kSourcePooledHurting, 0, 16.0f},
  };
  std::vector<Found> got = results(n);
  // The two entries at 4 come out in the heap's order; compare them as a set.
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0], want[0]);
  EXPECT_EQ(got[1], want[1]);
  EXPECT_EQ(got[2], want[2]);
  EXPECT_EQ(got[3], want[3]);
  EXPECT_TRUE((got[4] == want[4] && got[5] == want[5]) || (got[4] == want[5] && got[5] == want[4]));
  EXPECT_EQ(got[6], want[6]);
  EXPECT_EQ(got[7], want[7]);
  EXPECT_EQ(got[8], want[8]);
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t r = kCandidateResults + ce::kSize * k;
    // The tag is kept in 16 bits, so 0x12345 arrives as 0x2345.
    EXPECT_EQ(R16(r + ce::kTag), 0x2345u);
    // The radius query has no surface hit to report, so the vector of each record is the unit Y
    // constant.
    EXPECT_EQ(get_bytes(r + ce::kVector, 12), get_bytes(math::kImgUnitY, 12));
  }
  // The pooled object's record holds its node's point, not the moved position.
  const uint32_t pooled_rec = kCandidateResults + ce::kSize * (got[4].type == 1 ? 4 : 5);
  EXPECT_EQ(RF32(pooled_rec + ce::kPosition), 1.0f);
  EXPECT_EQ(wait.count(), 0u);
  // The query takes its entries out of the list while it writes the results. Leftovers would be
  // ranked again by the next call.
  EXPECT_EQ(R32(R32(kCandidateRanking) + sys::list::kCount), 0u);
}

// Each of the low seven bits selects one source: 0x01 pooled objects in state 3, 0x02 pooled
// objects in other states, 0x04 behaviours, 0x08 props, 0x10 the stage set, 0x20 the groups and
// 0x40 the camera. 0x80 selects nothing.
TEST_F(CandidateTest, CollectMasksSelectSources) {
  pooled(0, 0.5f, 3);
  pooled(1, 0.5f, 1);
  behaviour(0, 1.0f);
  prop(0, 1.0f);
  set_of(kStageSet, {1.0f});
  set_of(kGroupSet, {1.0f});
  put_floats(math::kMainCamera + math::camera_record::kPosition, {1.0f, 0.0f, 0.0f});
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> types;
  };
  const Case cases[] = {{0x00, {}},  {0x01, {3}}, {0x02, {1}}, {0x04, {2}}, {0x08, {5}},
                        {0x10, {4}}, {0x20, {6}}, {0x40, {0}}, {0x80, {}},  {0x03, {3, 1}}};
  for (const Case& k : cases) {
    const int32_t n = candidate_positions_collect(&c, kQuery, k.mask, 0u, 2.0f);
    std::vector<uint32_t> types;
    for (const Found& f : results(n)) types.push_back(f.type);
    // Both pooled objects rank at 1.5 * 1.5 = 2.25, and the order of equal entries is not fixed,
    // so the types are sorted before comparing.
    if (k.types.size() == 2) std::sort(types.begin(), types.end(), std::greater<>());
    EXPECT_EQ(types, k.types) << k.mask;
    // Records past the returned count must read 0. The masks run one after another over the same
    // table, so old records would show up here.
    for (int32_t i = n; i < 32; ++i)
      EXPECT_EQ(R32(kCandidateResults + ce::kSize * i), 0u) << k.mask << " " << i;
  }
}

TEST_F(CandidateTest, CollectRadiusIsInclusiveAndViewAndFlagsFilter) {
  // 2.0 * 2.0 equals the squared radius of 4, so a comparison that left out the limit would lose
  // this prop.
  prop(0, 2.0f);  // exactly on the radius
  const uint32_t first = kNodes + sn::kSize * nodes;
  set_of(kStageSet, {2.0f, 1.0f, 1.5f});
  put_u32(first + sn::kSize + sn::kFlags, 0x10);  // hidden
  // Flag 0x40 changes which point is reported, not how the node is ranked: its distance stays 1.5
  // * 1.5 = 2.25. Measured from the point at z 5 it would be 27.25 and out of range.
  put_u32(first + 2 * sn::kSize + sn::kFlags, 0x40);
  outside.insert(first);  // outside the view
  EXPECT_EQ(candidate_positions_collect(&c, kQuery, 0x08, 0u, 2.0f), 1);
  EXPECT_EQ(results(1)[0], (Found{ce::kSourceItem, 0, 4.0f}));
  // View test while session +144 is 0: the node outside the view is skipped, the hidden one is
  // found; the node with flag 0x40 reports its local point.
  int32_t n = candidate_positions_collect(&c, kQuery, 0x10, 0u, 2.0f);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(results(n)[0], (Found{ce::kSourceProp, 1, 1.0f}));
  EXPECT_EQ(results(n)[1], (Found{ce::kSourceProp, 2, 2.25f}));
  EXPECT_EQ(RF32(kCandidateResults + ce::kSize + ce::kPosition + 8), 5.0f);
  EXPECT_EQ(RF32(kCandidateResults + ce::kPosition + 8), 0.0f);
  // Session +144 set: the hidden flag filters instead of the view.
  put_u32(kState + play::session_state::kProgressEnable, 1);
  n = candidate_positions_collect(&c, kQuery, 0x10, 0u, 2.0f);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(results(n)[0], (Found{ce::kSourceProp, 2, 2.25f}));
  EXPECT_EQ(results(n)[1], (Found{ce::kSourceProp, 0, 4.0f}));
}

// A group node has to pass three checks together: a nonzero shape, no hidden flag, and being in
// view. Nodes 0, 1 and 2 each fail one of them and lie at the same distance as node 3, so index 3
// alone remains.
TEST_F(CandidateTest, CollectGroupNodesNeedRunningGroupsTheShapeAndView) {
  const uint32_t first = kNodes + sn::kSize * nodes;
  set_of(kGroupSet, {1.0f, 1.0f, 1.0f, 1.0f});
  put_u32(first + sn::kBlock, 0);                 // no world shape
  put_u32(first + sn::kSize + sn::kFlags, 0x10);  // hidden
  outside.insert(first + 2 * sn::kSize);          // outside the view
  // The suspend word set, or no manager (or a manager without a group), gives no group node.
  struct Case {
    uint32_t word, manager, set;
    std::vector<uint32_t> indices;
  };
  // Any nonzero suspend word stops the group source, tried with 1 and with all bits set. A null
  // manager and a null set are skipped without an error.
  const Case cases[] = {{1, kManager, kGroupSet, {}},
                        {0, kManager, kGroupSet, {3}},
                        {0, 0, kGroupSet, {}},
                        {0, kManager, 0, {}},
                        {0xFFFFFFFFu, kManager, kGroupSet, {}}};
  for (const Case& k : cases) {
    put_u32(play::kObjectGroupWord, k.word);
    put_u32(behaviours::kObjectGroupManager, k.manager);
    put_u32(kManager + behaviours::object_group_manager::kHeader, k.set);
    std::vector<uint32_t> indices;
    for (const Found& f : results(candidate_positions_collect(&c, kQuery, 0x20, 0u, 2.0f))) {
      EXPECT_EQ(f.type, uint32_t(ce::kSourceGroup));
      indices.push_back(f.index);
    }
    EXPECT_EQ(indices, k.indices) << k.word << " " << k.manager << " " << k.set;
  }
}

// Each table is walked to its last entry and no further: the pooled object, behaviour slot and
// mesh prop past the last are never found. A pooled object exactly on the radius is.
TEST_F(CandidateTest, CollectWalksEachTableToItsLastEntry) {
  pooled(19, 4.0f, 0);  // its position is at x 5: on the radius of 5
  behaviour(behaviour_block::kSlotCount - 1, -1.5f);
  prop(effects::kPickupItemCount - 1, 1.25f);
  // Adds a pointer after the last table entry. The extra object would be at distance 1, and the
  // extra slot and prop at 0.25 and 0.5625, so a walk one step too long would put them ahead of
  // the expected results.
  put_u32(kPoolBObjects + 4 * 20, kObjects + 0x200 * 20);
  pooled(20, 0.0f, 0);
  behaviour(behaviour_block::kSlotCount, 0.5f);
  prop(effects::kPickupItemCount, 0.75f);
  const int32_t n = candidate_positions_collect(&c, kQuery, 0x0E, 0u, 5.0f);
  EXPECT_EQ(results(n),
            (std::vector<Found>{{ce::kSourceItem, effects::kPickupItemCount - 1, 1.5625f},
                                {ce::kSourceBehaviour, behaviour_block::kSlotCount - 1, 2.25f},
                                {ce::kSourcePooled, 19, 25.0f}}));
}

TEST_F(CandidateTest, CollectStopsAtThirtyTwoAndWaitsOnTheMessage) {
  // Exactly 32 nodes, the capacity of the list, all at squared distance 25.
  set_of(kStageSet, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                     5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  // At 0.25 this node would rank first if it were considered. A full list does not swap a far
  // entry for a nearer one, so the order of the sources decides what is kept.
  set_of(kGroupSet, {0.5f});  // nearer, but found after the list is full
  const int32_t n = candidate_positions_collect(&c, kQuery, 0x30, 0u, 10.0f);
  ASSERT_EQ(n, 32);
  for (const Found& f : results(n)) EXPECT_EQ(f.type, uint32_t(ce::kSourceProp));
  // The full list is reported once, through the call that waits on a message; the ray pick uses
  // the debug print for the same text.
  ASSERT_EQ(wait.count(), 1u);
  EXPECT_EQ(wait.call(0).arg(0), kImgCandidateFull);
  EXPECT_EQ(view.count(), 32u);  // the group source is not visited
}

TEST_F(CandidateTest, CollectWithoutAListReturnsZeroAfterClearingTheResults) {
  candidate_list_release(&c);
  put_u32(kCandidateResults + ce::kSize * 7, 99u);
  put_u32(kCandidateResults + ce::kSize * (kCandidateCount - 1), 99u);  // the last of the 32
  // A prop within the radius is present, so the 0 comes from the absent list and not from a lack
  // of candidates.
  prop(0, 1.0f);
  EXPECT_EQ(candidate_positions_collect(&c, kQuery, 0x08, 0u, 2.0f), 0);
  EXPECT_EQ(R32(kCandidateResults + ce::kSize * 7), 0u);
  EXPECT_EQ(R32(kCandidateResults + ce::kSize * (kCandidateCount - 1)), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kImgCandidatePopFailed);
}
// ---- The ray pick ----------------------------------------------------------------------------

class PickTest : public CandidateTest {
 protected:
  static constexpr uint32_t kA = 0x806B2100u, kB = 0x806B2110u;
  // Filled by address, so a test has to create the node before it can enter it here or in twos.
  std::set<uint32_t> misses;  // nodes whose shape the segment misses
  std::set<uint32_t> twos;    // nodes whose shape test answers 2
  std::vector<uint32_t> shapes_tested;
  // Stands in for the exact shape test and checks its arguments on each call: r3 points to the
  // segment record with A at +4 and B at +16, r4 to the shape, and r5 and r7 to the hit point and
  // vector to fill in. An answer of 0 is a miss.
  Fake solve{math::shape_intersect, [this](Ctx* k) {
               const uint32_t node = k->r[4] - 0x1000u;  // test shapes sit 0x1000 past their node
               shapes_tested.push_back(node);
               EXPECT_EQ(R16(k->r[3]), 8u);
               EXPECT_EQ(get_bytes(k->r[3] + 4, 12), get_bytes(kA, 12));
               EXPECT_EQ(get_bytes(k->r[3] + 16, 12), get_bytes(kB, 12));
               EXPECT_EQ(k->r[6], 0u);
               if (misses.count(node)) {
                 k->r[3] = 0;
                 return;
               }
               // Hit on the node's point, moved by 0.25 toward A; vector (1, 2, 3).
               for (int i = 0; i < 3; ++i)
                 WF32(k->r[5] + 4 * i, hit_at.count(node)
                                           ? hit_at[node][i]
                                           : RF32(node + 52 + 4 * i) - (i == 2 ? 0.25f : 0.0f));
               put_floats(k->r[7], {1.0f, 2.0f, 3.0f});
               // Only an answer of 1 is accepted as a hit. The 2 is given with a valid point and
               // vector, so a caller that tested for nonzero would wrongly keep the node.
               k->r[3] = twos.count(node) ? 2u : 1u;
             }};
  Fake rand_{crt::rand, [](Ctx* k) { k->r[3] = 1234; }};
  Fake pixels{mesh::quad_point_to_pixels, [](Ctx* k) {
                // column = 10 x local x, row = 10 x local y.
                put_u32(k->r[4], uint32_t(int32_t(10.0 * k->f[1][0])));
                // The values go through int32_t first because converting a negative float directly
                // to an unsigned type is undefined in C++. A local coordinate of -0.5 has to
                // arrive as -5.
                put_u32(k->r[5], uint32_t(int32_t(10.0 * k->f[2][0])));
              }};
  // Column -5 is the one transparent spot of the fake image; any other column, -15 included,
  // counts as opaque.
  Fake opaque{object_pool_b_hit_test, [](Ctx* k) { k->r[3] = int32_t(k->r[4]) != -5 ? 1u : 0u; }};
  std::map<uint32_t, std::array<float, 3>> hit_at;  // hit points other than the node's point

  void SetUp() override {
    CandidateTest::SetUp();
    put_floats(kA, {0.0f, 0.0f, -10.0f});
    put_floats(kB, {0.0f, 0.0f, 10.0f});
    // Factors the sphere test reads from guest memory, at plain values. The test of the sphere's
    // edges changes kImgRayC, the factor on its c term.
    put_f32(kImgRayB, 1.0f);
    put_f32(kImgRayC, 1.0f);
    put_f32(kImgRayZero, 0.0f);
    put_f32(kImgRayT, 1.0f);
    put_unit_constants();
  }
  // A node on the segment's line at (x, y, z) with its shape; identity matrix.
  uint32_t at(float x, float y, float z, uint32_t flags = 0) {
    const uint32_t n = node(x, y, flags, 0);
    // The shape address encodes its node, which is how the solve fake finds out which node is
    // being tested.
    put_u32(n + sn::kBlock, n + 0x1000u);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
    for (int i = 0; i < 16; ++i) put_f32(n + sn::kMatrix + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
    put_floats(n + 52, {x, y, z});
    return n;
  }
  // Replaces the whole stage set. Nodes of an earlier call stay in memory but are no longer
  // reachable through the set.
  void stage(std::initializer_list<std::array<float, 3>> points) {
    const uint32_t first = kNodes + sn::kSize * nodes;
    for (const auto& p : points) at(p[0], p[1], p[2]);
    put_u32(kStageSet + sys::resource_set::kElementCount, uint32_t(points.size()));
    put_u32(kStageSet + sys::resource_set::kElements, first);
  }
  // Squared distance from A to the fake's hit, which lies 0.25 nearer to A than the node. For a
  // node at z 0 that is 9.75 * 9.75 = 95.0625. It holds for hits on the line x = y = 0.
  float dist(float z) const { return (z - 0.25f + 10.0f) * (z - 0.25f + 10.0f); }
};

TEST_F(PickTest, WithoutAListNothingIsTouched) {
  candidate_list_release(&c);
  put_u32(kCandidateResults, 77u);
  stage({{0, 0, 0}});
  EXPECT_EQ(candidate_position_pick(&c, kA, kB, 0x3Fu, 0u), 0);
  // The pick gives up before it clears the table, so old records stay. The radius query differs:
  // without a list it clears them first.
  EXPECT_EQ(R32(kCandidateResults), 77u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kImgCandidateNoList);
  EXPECT_TRUE(shapes_tested.empty());
}

// The mesh radius is 0.5. The node 5 units to the side, the one at -20 behind A and the one at 30
// past B are dropped by the cheap sphere test, so the shape test sees nodes 0, 4, 5 and 6. The
// node at -10.2 contains A, 0.2 away, and must be tried although its centre is behind the start.
TEST_F(PickTest, SphereTestGatesTheShapeTest) {
  // Stage nodes: on the line (hit), off the line, behind A, beyond B, containing A, on the line
  // but missed by the shape, and one whose shape test answers 2.
  stage({{0, 0, 0}, {5, 0, 0}, {0, 0, -20}, {0, 0, 30}, {0, 0, -10.2f}, {0, 0, 4}, {0, 0, 6}});
  const uint32_t first = kNodes;
  misses.insert(first + 5 * sn::kSize);
  twos.insert(first + 6 * sn::kSize);
  const int32_t n = candidate_position_pick(&c, kA, kB, 0x10u, 0xABCDu);
  EXPECT_EQ(shapes_tested, (std::vector<uint32_t>{first, first + 4 * sn::kSize,
                                                  first + 5 * sn::kSize, first + 6 * sn::kSize}));
  ASSERT_EQ(n, 2);
  // Nearest to A first: the node containing A, then the one at 0.
  EXPECT_EQ(results(n), (std::vector<Found>{{ce::kSourceProp, 4, dist(-10.2f)},
                                            {ce::kSourceProp, 0, dist(0.0f)}}));
  for (int k = 0; k < n; ++k) {
    const uint32_t r = kCandidateResults + ce::kSize * k;
    EXPECT_EQ(R16(r + ce::kTag), 0xABCDu);
    EXPECT_EQ(RF32(r + ce::kVector + 4), 2.0f);
    EXPECT_EQ(RF32(r + ce::kVector + 8), 3.0f);  // the record's last word
    EXPECT_EQ(RF32(r + ce::kPosition + 8), k == 0 ? -10.45f : -0.25f);
  }
  EXPECT_EQ(view.count(), 0u);  // the stage nodes take no view test
  EXPECT_EQ(R32(kCandidateResults + ce::kSize * n + ce::kSourceKind), 0u);  // no record past them
}

TEST_F(PickTest, TheSphereTestIncludesItsEdges) {
  // A (0, 0, -10) to B (0, 0, 10), radius 0.5: each edge of the sphere test lets the shape be
  // tried, and a node just past it does not.
  struct Case {
    const char* what;
    float x, z;
    bool tried;
    // Factor for the c term of the discriminant in this case. 0 removes the term, which leaves the
    // direction check to decide, and 0.7 makes the product round.
    float ray_c = 1.0f;
  };
  // The segment is 20 long. A node at z 10.5 is entered at 10.5 - 0.5 = 10, exactly at B, and
  // counts, while 10.625 is entered at 10.125 and does not. Several cases come out differently if
  // an intermediate value is kept in double, so they also fix where the code rounds to single.
  const Case cases[] = {
      {"A exactly on the sphere counts as inside", 0.0f, -10.5f, true},
      {"A just outside, the node behind it", 0.0f, -10.6f, false},
      // x^2 + z^2 rounds to 0.25 with each square rounded to single, an ulp above in double.
      {"A on the sphere by the single sum of squares", std::bit_cast<float>(0x3EB33345u),
       std::bit_cast<float>(0xC125B690u), true},
      {"the line touching the sphere (no discriminant)", 0.5f, 0.0f, true},
      {"the line just missing it", 0.5001f, 0.0f, false},
      // b^2 = single(9.9f^2) and c cancel to a discriminant of 0 only with b^2 rounded first
      {"touching, with a square that rounds", 0.5f, -0.1f, true},
      {"the sphere entered exactly at B", 0.0f, 10.5f, true},
      {"entered just past B", 0.0f, 10.625f, false},
      // Without the discriminant's c term, a segment from beside the node (b = 0) is refused
      // only because it does not head toward the centre.
      {"b of 0 refused", 1.0f, -10.0f, false, 0.0f},
      {"b below 0 tried", 1.0f, -9.0f, true, 0.0f},
      // 100 - single(0.7f x c) is exactly 0 at this offset: touching (below 0 with the product
      // in double).
      {"touching, with a c term that rounds", std::bit_cast<float>(0x40D2196Cu), 0.0f, true, 0.7f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Written for every case, because the value from the case before is still in guest memory.
    put_f32(kImgRayC, k.ray_c);
    stage({{k.x, 0.0f, k.z}});
    shapes_tested.clear();
    candidate_position_pick(&c, kA, kB, 0x10u, 0u);
    EXPECT_EQ(shapes_tested.size(), k.tried ? 1u : 0u);
  }
  // A slanted direction (0.6, 0, 0.8), its products summed in single at each step: the node at
  // x 0x408BFFFA, z -5 lies just out of reach (within it with a product in double).
  Fake slant(math::vec3_normalize, [](Ctx* k) { put_floats(k->r[3], {0.6f, 0.0f, 0.8f}); });
  // The last case left 0.7 here, which would shift the limit.
  put_f32(kImgRayC, 1.0f);
  // Seen from A the node is at about (4.375, 0, 5). Its distance from the slanted line is 4.375 *
  // 0.8 - 5 * 0.6 = 0.5, just the radius, so the rounding of the products alone decides whether it
  // is tried.
  stage({{std::bit_cast<float>(0x408BFFFAu), 0.0f, -5.0f}});
  shapes_tested.clear();
  candidate_position_pick(&c, kA, kB, 0x10u, 0u);
  EXPECT_TRUE(shapes_tested.empty());
}

TEST_F(PickTest, SourcesMasksAndTheViewTest) {
  const uint32_t beh = at(0, 0, 3);
  put_u32(kBlock + behaviour_slot::kKind, 1);
  put_u32(kBlock + behaviour_slot::kNode, beh);
  const uint32_t p = effects::kMeshProps + effects::mesh_prop::kSize * 2;
  put_u8(p + 4, 1);
  put_u32(p + 8, at(0, 0, 1));
  // The group's nodes start here, after those of the behaviour and the prop, and the three calls
  // that follow have to stay together.
  const uint32_t first = kNodes + sn::kSize * nodes;
  at(0, 0, 2);
  at(0, 0, -1);
  const uint32_t hidden = at(0, 0, -2, 0x10);
  put_u32(kGroupSet + sys::resource_set::kElementCount, 3);
  put_u32(kGroupSet + sys::resource_set::kElements, first);
  outside.insert(first);  // group node 0 is outside the view
  struct Case {
    uint32_t mask;
    std::vector<Found> want;
  };
  // In the combined mask the order follows the distance and not the order of the sources: the
  // group node at -1, the prop at 1, the behaviour at 3. Bit 0x40, the camera in the radius query,
  // yields nothing here.
  const Case cases[] = {
      {0x04, {{ce::kSourceBehaviour, 0, dist(3)}}},
      {0x08, {{ce::kSourceItem, 2, dist(1)}}},
      {0x20, {{ce::kSourceGroup, 1, dist(-1)}}},
      {0x2C,
       {{ce::kSourceGroup, 1, dist(-1)},
        {ce::kSourceItem, 2, dist(1)},
        {ce::kSourceBehaviour, 0, dist(3)}}},
      {0x40, {}},
  };
  for (const Case& k : cases) {
    shapes_tested.clear();
    EXPECT_EQ(results(candidate_position_pick(&c, kA, kB, k.mask, 0u)), k.want) << k.mask;
    // Hidden nodes and nodes out of view must be dropped before the shape test, not just left out
    // of the results. At z -2 the hidden one would otherwise rank first.
    EXPECT_EQ(std::count(shapes_tested.begin(), shapes_tested.end(), hidden), 0);
    EXPECT_EQ(std::count(shapes_tested.begin(), shapes_tested.end(), first), 0);
  }
}

TEST_F(PickTest, GroupNodesAreHitOnlyWhileTheGroupsRun) {
  const uint32_t first = kNodes + sn::kSize * nodes;
  at(0, 0, 2);
  at(0, 0, -1);
  put_u32(kGroupSet + sys::resource_set::kElementCount, 2);
  put_u32(kGroupSet + sys::resource_set::kElements, first);
  struct Case {
    uint32_t word, manager;
    std::vector<Found> want;
  };
  const Case cases[] = {
      {1, kManager, {}},
      {0, kManager, {{ce::kSourceGroup, 1, dist(-1)}, {ce::kSourceGroup, 0, dist(2)}}},
      {0, 0, {}},
  };
  for (const Case& k : cases) {
    // Set again for each case, because a suspend word or a null manager would otherwise carry over
    // into the next one.
    put_u32(play::kObjectGroupWord, k.word);
    put_u32(behaviours::kObjectGroupManager, k.manager);
    shapes_tested.clear();
    EXPECT_EQ(results(candidate_position_pick(&c, kA, kB, 0x20u, 0u)), k.want) << k.word;
    // Suspended or without a manager the walk tests no group shape at all.
    EXPECT_EQ(shapes_tested.size(), k.want.size()) << k.word;
  }
}

TEST_F(PickTest, PooledObjectsNeedAnOpaquePixel) {
  // Three pool-B objects on the line; the middle one's hit lands left of its origin, where the
  // fake image is transparent.
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t o = kObjects + 0x200 * i;
    // State 3 makes the result kSourcePooledHurting and needs mask 0x01; the other objects come
    // back as kSourcePooled under 0x02.
    put_u32(o + po::kKind, i == 2 ? 3u : 1u);
    put_u16(o + po::kFlags, po::kFlagActive);
    put_u32(o + po::kMesh, 0x806C0000u + i);
    const uint32_t n = at(0, 0, float(i));
    put_u32(o + po::kResource, n);
    // The object's frame is moved by (-0.5 +i, -0.2, 0): the hit's local x is 0.5 - i.
    put_floats(n + sn::kMatrix + 48, {-0.5f + float(i), -0.2f, float(i)});
    // The object's origin has been moved off the line, so the hit is given explicitly to keep it
    // on the segment. Its local x is then 0.5, -0.5 and -1.5 for the three objects, which the
    // pixel fake turns into columns 5, -5 and -15.
    hit_at[n] = {0.0f, 0.0f, float(i) - 0.25f};
  }
  const int32_t n = candidate_position_pick(&c, kA, kB, 0x03u, 0u);
  // The random source is called once per pooled object tried, so its count shows how many were
  // reached, including the one rejected by its pixel.
  EXPECT_EQ(rand_.count(), 3u);
  ASSERT_EQ(opaque.count(), 3u);
  EXPECT_EQ(opaque.call(1).arg(0), kObjects + 0x200);
  EXPECT_EQ(int32_t(opaque.call(1).arg(1)), -5);
  ASSERT_EQ(pixels.count(), 3u);
  EXPECT_EQ(pixels.call(2).arg(0), 0x806C0002u);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(results(n), (std::vector<Found>{{ce::kSourcePooled, 0, dist(0)},
                                            {ce::kSourcePooledHurting, 2, dist(2)}}));
  // The pixel column and row are kept in the record as floats: 10 * 0.5 = 5 and 10 * 0.2 = 2.
  EXPECT_EQ(RF32(kCandidateResults + ce::kHitX), 5.0f);
  EXPECT_EQ(RF32(kCandidateResults + ce::kHitY), 2.0f);
  EXPECT_EQ(RF32(kCandidateResults + ce::kSize + ce::kHitX), -15.0f);
  // Only state 3 with mask 0x01.
  EXPECT_EQ(results(candidate_position_pick(&c, kA, kB, 0x01u, 0u)),
            (std::vector<Found>{{ce::kSourcePooledHurting, 2, dist(2)}}));
  // One call more than before: under mask 0x01 just the object in state 3 is tried.
  EXPECT_EQ(rand_.count(), 4u);
}

// The pick walks the pool and the mesh props to their last entries and no further.
TEST_F(PickTest, TheLastPooledObjectAndPropAreTriedAndNothingPastThem) {
  for (uint32_t i : {19u, 20u}) {
    const uint32_t o = kObjects + 0x200 * i;
    put_u32(kPoolBObjects + 4 * i, o);
    put_u32(o + po::kKind, 1);
    put_u16(o + po::kFlags, po::kFlagActive);
    put_u32(o + po::kResource, at(0, 0, i == 19 ? 1.0f : 2.0f));
  }
  for (uint32_t i : {effects::kPickupItemCount - 1, effects::kPickupItemCount}) {
    const uint32_t p = effects::kMeshProps + effects::mesh_prop::kSize * i;
    put_u8(p + 4, 1);
    // The prop past the end is nearer to A than the valid one, so reading it would change the
    // first result.
    put_u32(p + 8, at(0, 0, i == effects::kPickupItemCount ? -2.0f : -1.0f));
  }
  const int32_t n = candidate_position_pick(&c, kA, kB, 0x0Au, 0u);
  // A single call means that object 20, although active and on the line, was not even tried.
  EXPECT_EQ(rand_.count(), 1u);
  EXPECT_EQ(results(n),
            (std::vector<Found>{{ce::kSourceItem, effects::kPickupItemCount - 1, dist(-1)},
                                {ce::kSourcePooled, 19, dist(1)}}));
}

TEST_F(PickTest, FullListOnlyPrints) {
  const uint32_t first = kNodes + sn::kSize * nodes;
  // The depths repeat from 0 to 8, so all 33 nodes lie between A and B and would be hits. The last
  // is left out purely because the list holds 32.
  for (int i = 0; i < 33; ++i) at(0, 0, float(i % 9));
  put_u32(kStageSet + sys::resource_set::kElementCount, 33);
  put_u32(kStageSet + sys::resource_set::kElements, first);
  EXPECT_EQ(candidate_position_pick(&c, kA, kB, 0x10u, 0u), 32);
  // The walk ends when the list is full, so the shape of the 33rd node is not tested.
  EXPECT_EQ(shapes_tested.size(), 32u);
  EXPECT_EQ(wait.count(), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kImgCandidateFull);
}
}  // namespace
