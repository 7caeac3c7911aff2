#include "game/scenes/stage_list.h"

#include <array>
#include <climits>
#include <string>

#include "game/scenes/stage_table.h"
#include "game/system/memory.h"
#include "tests/support/guest_test.h"

namespace {
namespace sr = scenes::stage_record;
using scenes::kStageListGrid;
using scenes::kStageTable;

using Entry = std::array<int32_t, 3>;
using Grid = std::array<std::array<Entry, 3>, 4>;

uint32_t stage(int32_t i) { return kStageTable + uint32_t(i) * sr::kSize; }

class StageListTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Stages 1-10 exist; stage h needs level h (stage 0 needs nothing but is never a stage).
    for (int32_t h = 0; h < scenes::kStageCount; ++h) {
      put_u32(stage(h) + sr::kFrameRoutine, 0x80600000u + uint32_t(h));
      put_u32(stage(h) + sr::kRequiredLevel, uint32_t(h));
    }
    put_u32(scenes::kStageLevelLimit, 10);
  }
  void put_grid(const Grid& g) {
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t col = 0; col < 3; ++col)
        for (uint32_t k = 0; k < 3; ++k)
          put_u32(
              kStageListGrid + r * scenes::kStageRowSize + col * scenes::kStageEntrySize + 4 * k,
              uint32_t(g[r][col][k]));
  }
  Grid grid() const {
    Grid g{};
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t col = 0; col < 3; ++col)
        for (uint32_t k = 0; k < 3; ++k)
          g[r][col][k] = int32_t(R32(kStageListGrid + r * scenes::kStageRowSize +
                                     col * scenes::kStageEntrySize + 4 * k));
    return g;
  }
  // The candidate copy: counted, and done as the copy routine would.
  Fake copy{sys::memcpy_flush, [](Ctx* k) {
              for (uint32_t i = 0; i < k->r[5]; ++i) W8(k->r[3] + i, R8(k->r[4] + i));
            }};
};

// A grid where every row but the first holds stages 1-9 once each (three of each per row),
// so stage 10 is the least used.
Grid base_grid() {
  Grid g{};
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t col = 0; col < 3; ++col)
      for (uint32_t k = 0; k < 3; ++k) g[r][col][k] = int32_t(1 + col * 3 + k);
  return g;
}

TEST_F(StageListTest, AGoodGridIsLeftAsItIs) {
  Grid g = base_grid();
  g[0][0] = {0, 0, 0};
  g[3][2] = {10, 0, 4};
  put_grid(g);
  scenes::stage_list_setup(&c);
  EXPECT_EQ(grid(), g);
  EXPECT_EQ(copy.count(), 0u) << "no repair pass";
}

// One bad entry of the grid; the rest is base_grid. Usage of the base grid: stages 1-9 four
// times each, stage 10 never; the bad entry's own good values count as well.
TEST_F(StageListTest, RepairsEachBadSlotWithTheLeastUsedAllowedStage) {
  struct Case {
    std::string name;
    int32_t limit;
    Entry entry, want;
  };
  const Case cases[] = {
      // Entry (0,0) normally holds 1, 2, 3: replaced, their usage drops by one.
      {"out of range becomes stage 10", 10, {12, 2, 3}, {10, 2, 3}},
      {"then the least used of the others, lowest index first", 10, {12, 11, 3}, {10, 1, 3}},
      {"a stage is never given twice in an entry", 10, {1, 11, 11}, {1, 10, 2}},
      {"nor one its last slot holds", 10, {12, 3, 10}, {1, 3, 10}},
      {"above the level limit counts as bad", 9, {10, 2, 3}, {1, 2, 3}},
      {"a negative index is bad as well", 10, {-1, 2, 3}, {10, 2, 3}},
      {"far negative", 10, {INT32_MIN, 2, 3}, {10, 2, 3}},
      {"empty slots stay empty", 10, {0, 12, 0}, {0, 10, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(scenes::kStageLevelLimit, uint32_t(k.limit));
    Grid g = base_grid();
    g[0][0] = k.entry;
    put_grid(g);
    const size_t copies = copy.count();
    scenes::stage_list_setup(&c);
    Grid want = base_grid();
    want[0][0] = k.want;
    EXPECT_EQ(grid(), want);
    EXPECT_EQ(copy.count(), copies + 1) << "one candidate copy per bad entry";
  }
}

TEST_F(StageListTest, UsageCountsAcrossEntriesAndRepairs) {
  // Only stages 1-3 are allowed; the grid holds 1 twice and 2 once, and two entries are bad.
  put_u32(scenes::kStageLevelLimit, 3);
  Grid g{};
  g[0][0] = {1, 1, 2};
  g[1][1] = {5, 0, 0};  // 5 needs level 5: becomes 3 (used 0 times)
  g[2][2] = {7, 8, 0};  // then 2 (used once, 3 now once too: the lower index wins), then 3
  put_grid(g);
  scenes::stage_list_setup(&c);
  Grid want{};
  want[0][0] = {1, 1, 2};
  want[1][1] = {3, 0, 0};
  want[2][2] = {2, 3, 0};
  EXPECT_EQ(grid(), want);
  EXPECT_EQ(copy.count(), 2u);
  EXPECT_EQ(copy.call(0).arg(2), uint32_t(scenes::kStageCount));
}

TEST_F(StageListTest, WithoutACandidateTheSlotKeepsNone) {
  // Level 1 allows stage 1 only; an entry that already holds 1 gets nothing for its bad slots,
  // and stage 0 (needing level 0) is never chosen.
  put_u32(scenes::kStageLevelLimit, 1);
  Grid g{};
  g[3][0] = {1, 4, 12};
  g[3][1] = {9, 0, 0};
  put_grid(g);
  scenes::stage_list_setup(&c);
  Grid want{};
  want[3][0] = {1, 11, 11};
  want[3][1] = {1, 0, 0};
  EXPECT_EQ(grid(), want);

  put_u32(scenes::kStageLevelLimit, 0);
  g = Grid{};
  g[0][0] = {3, 0, 0};
  put_grid(g);
  scenes::stage_list_setup(&c);
  EXPECT_EQ(grid()[0][0], (Entry{11, 0, 0})) << "stage 0 is never a replacement";
}

// The repair reads and writes nothing past its tables: the word after the grid's last entry
// is neither repaired nor taken as one of that entry's stages, and the allowed table of
// kStageCount bytes leaves the byte after it as it was.
TEST_F(StageListTest, NothingPastTheGridOrTheAllowedTableIsTouched) {
  const uint32_t past_grid = kStageListGrid + scenes::kStageGridRows * scenes::kStageRowSize;
  const uint32_t stack = c.r[1];
  for (uint32_t a = stack - 0x400; a < stack; ++a) put_u8(a, 0xA5);
  uint8_t past_allowed = 0;
  Fake watch(sys::memcpy_flush, [&](Ctx* k) {
    past_allowed = R8(k->r[4] + uint32_t(scenes::kStageCount));
    for (uint32_t i = 0; i < k->r[5]; ++i) W8(k->r[3] + i, R8(k->r[4] + i));
  });
  // Stages 1 and 2 are allowed; 1 is used once, 2 twice: 1 is the repair.
  put_u32(scenes::kStageLevelLimit, 2);
  Grid g{};
  g[0][0] = {1, 0, 0};
  g[1][0] = {2, 2, 0};
  g[3][2] = {12, 0, 0};
  struct Case {
    const char* name;
    uint32_t past;
  };
  const Case cases[] = {
      {"a stage there is not one of the entry's own", 1},
      {"an out-of-range word there is not repaired", 99},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_grid(g);
    put_u32(past_grid, k.past);
    past_allowed = 0;
    scenes::stage_list_setup(&c);
    Grid want = g;
    want[3][2] = {1, 0, 0};
    EXPECT_EQ(grid(), want);
    EXPECT_EQ(R32(past_grid), k.past);
    EXPECT_EQ(past_allowed, 0xA5);
  }
}

TEST_F(StageListTest, AvailableCountIsCountedOnceAndKept) {
  struct Case {
    std::string name;
    int32_t limit;
    int32_t missing;  // a stage whose routine word is 0, or -1
    uint32_t want;
  };
  const Case cases[] = {
      {"all ten", 10, -1, 10}, {"stage 0 never counts", 100, -1, 10},
      {"by level", 4, -1, 4},  {"a missing stage does not count", 4, 2, 3},
      {"none", 0, -1, 0},      {"negative limit", -5, -1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(scenes::kAvailableStageCount, 0);
    for (int32_t h = 0; h < scenes::kStageCount; ++h)
      put_u32(stage(h) + sr::kFrameRoutine, 0x80600000u + uint32_t(h));
    // A live-looking record past the table's last stage never counts.
    put_u32(stage(scenes::kStageCount) + sr::kFrameRoutine, 0x80600000u);
    put_u32(stage(scenes::kStageCount) + sr::kRequiredLevel, 0);
    put_u32(scenes::kStageLevelLimit, uint32_t(k.limit));
    if (k.missing >= 0) put_u32(stage(k.missing) + sr::kFrameRoutine, 0);
    EXPECT_EQ(scenes::stage_count_available(&c), k.want);
    EXPECT_EQ(R8(scenes::kAvailableStageCount), k.want);
    // The count is kept while it is non-zero, whatever the limit says now; 0 is recounted.
    put_u32(scenes::kStageLevelLimit, 2);
    EXPECT_EQ(scenes::stage_count_available(&c), k.want != 0 ? k.want : 2u);
  }
}
}  // namespace
