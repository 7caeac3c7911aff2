/*
 * Calls the stage 9 marker spawn on rows laid out in guest memory and checks its answer together
 * with the figure slots it leaves behind. The answers are 1 for a placed figure, 0 when the row is
 * full or its entry is blocked, and 255 for a bad row index. Each test fills slots by hand, spawns
 * once per case, then reads the slots back. Random numbers and sound cues come from fakes, whose
 * call counts run on through all cases of a test.
 */
#include "game/stages/stage9_spawn.h"

#include "game/sound/sound_facade.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage9_stage_fixture.h"

namespace {
using namespace stage9_stage_test;

class Stage9SpawnTest : public Stage9StageFixture {
 protected:
  void SetUp() override {
    Stage9StageFixture::SetUp();
    // The two speeds differ so that a test can tell which one the spawn picked.
    put_f32(stages::kImgS9SpawnGap, 20.0f);
    put_f32(stages::kImgS9Speed, 3.0f);
    put_f32(stages::kImgS9SpeedLast, 1.5f);
    fakes[crt::rand].returns(0x1237);
    fakes[sound::sound_play_cue].returns(0x40);
  }
  // A figure in use that blocks nothing on either side of row r (width 100 + 10 r).
  void busy(uint32_t r, uint32_t i, float x = 50.0f) {
    // State 2 tells a figure put here by hand from a newly spawned one, which has state 1; 0 is a
    // free slot.
    put_u32(figure(r, i) + fg::kState, 2);
    put_f32(figure(r, i) + fg::kX, x);
  }
  uint32_t spawn(uint32_t r, uint8_t side, uint8_t last) {
    return stages::stage9_marker_spawn(&c, uint8_t(r), side, last);
  }
};

TEST_F(Stage9SpawnTest, ARowIndexOfSevenOrMoreAnswers255AndChangesNothing) {
  for (uint32_t r : {7u, 200u}) {
    EXPECT_EQ(spawn(r, 0, 0), 255u);
  }
  for (uint32_t r = 0; r < 7; ++r) EXPECT_EQ(R32(figure(r, 0)), 0u);
  // A bad index is turned down before a random number is drawn.
  EXPECT_EQ(fakes[crt::rand].count(), 0u);
}

TEST_F(Stage9SpawnTest, FillsTheFirstFreeSlotFromItsEntrySide) {
  struct Case {
    const char* name;
    uint8_t side, last;
    float x, speed;
    uint8_t dir;
  };
  // Row 2 is 100 + 10 x 2 = 120 wide, so side 1 enters at x 120 and faces back with direction 0.
  const Case cases[] = {
      {"from the zero line", 0, 0, 0.0f, 3.0f, 1},
      {"from the row's end, last wave", 1, 1, 120.0f, 1.5f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mem_fill(row(2), 0, sr::kSplashes);
    busy(2, 0);
    // Stale bytes fill the slot so that a field found zero later must have been cleared by the
    // spawn; only the state is then zeroed, to make the slot free.
    mem_fill(figure(2, 1), 0xA5, fg::kSize);
    put_u32(figure(2, 1) + fg::kState, 0);
    EXPECT_EQ(spawn(2, k.side, k.last), 1u);
    const uint32_t f = figure(2, 1);
    EXPECT_EQ(R32(f + fg::kState), 1u);
    // 0x1237 & 3 = 3.
    EXPECT_EQ(R8(f + fg::kKind), 3u) << "rand & 3";
    EXPECT_EQ(R8(f + fg::kBrake), k.last);
    // Zero would not do for an empty value here, since it is the index of a row's first splash.
    EXPECT_EQ(R8(f + fg::kSplash), 0xFFu);
    EXPECT_EQ(R8(f + fg::kClimbOver), 0xFFu);
    EXPECT_EQ(R8(f + fg::kRowIndex), 2u);
    EXPECT_EQ(R8(f + fg::kDir), k.dir);
    EXPECT_EQ(RF32(f + fg::kX), k.x);
    EXPECT_EQ(RF32(f + fg::kSpeed), k.speed);
    EXPECT_EQ(R32(f + fg::kSound), 0x40u);
    for (uint32_t b : {0x04u, 0x0Eu, 0x0Fu, 0x18u, 0x1Cu, 0x20u, 0x28u})
      EXPECT_EQ(R8(f + b), 0u) << "byte " << b << " is cleared";
    EXPECT_EQ(R32(figure(2, 2)), 0u) << "one figure only";
  }
  const Fake& cue = fakes[sound::sound_play_cue];
  // One cue from each of the two cases.
  ASSERT_EQ(cue.count(), 2u);
  EXPECT_EQ(cue.call(0).arg(0), stages::kStage9Bank);
  EXPECT_EQ(cue.call(0).arg(1), stages::kCueStage9Roll);
}

TEST_F(Stage9SpawnTest, AFigureNearTheEntryBlocksTheSpawn) {
  // Row 1 is 110 wide; the gap is 20.
  struct Case {
    const char* name;
    uint8_t side;
    float x;
    bool placed;
  };
  // The distance is x from the left and 110 - x from the right: 110 - 90.5 = 19.5 blocks, while
  // exactly 20 does not.
  const Case cases[] = {
      {"left entry, figure inside the gap", 0, 19.5f, false},
      {"left entry, figure at the gap", 0, 20.0f, true},
      {"left entry, figure near the far end", 0, 109.0f, true},
      {"right entry, figure inside the gap", 1, 90.5f, false},
      {"right entry, figure at the gap", 1, 90.0f, true},
      {"right entry, figure near the zero line", 1, 1.0f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Without this, a figure placed at x 0 by one case would block the next left entry.
    mem_fill(row(1), 0, sr::kSplashes);
    busy(1, 3, k.x);  // after the free slots 0-2: the search goes on past them
    EXPECT_EQ(spawn(1, k.side, 0), k.placed ? 1u : 0u);
    EXPECT_EQ(R32(figure(1, 0)), k.placed ? 1u : 0u);
  }
}

TEST_F(Stage9SpawnTest, OnlyTheFirstFourSlotsStartARollingSound) {
  for (uint32_t i = 0; i < 4; ++i) busy(4, i);
  // The stale fill shows that the zero sound is written, not left over.
  mem_fill(figure(4, 4), 0xA5, fg::kSize);
  put_u32(figure(4, 4), 0);
  EXPECT_EQ(spawn(4, 0, 0), 1u);
  EXPECT_EQ(R32(figure(4, 4) + fg::kState), 1u);
  EXPECT_EQ(R32(figure(4, 4) + fg::kSound), 0u);
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), 0u);
}

TEST_F(Stage9SpawnTest, AFullRowTakesNoFigure) {
  // At x 50 these figures are clear of both entries, so only the lack of a free slot can refuse
  // the spawn.
  for (uint32_t i = 0; i < 16; ++i) busy(6, i);
  EXPECT_EQ(spawn(6, 1, 0), 0u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(R32(figure(6, i)), 2u);
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), 0u);
}

// The search reaches the row's last slot: as its only free slot, and as the figure that blocks.
TEST_F(Stage9SpawnTest, TheLastSlotIsSearchedToo) {
  struct Case {
    const char* name;
    bool last_busy;  // slot 15 holds a figure inside the gap, the others are free
    uint32_t result, slot0, slot15;
  };
  // In the second case slot 0 is free, yet the figure in slot 15 at x 10 is within 20 of the
  // entry, so nothing is placed.
  const Case cases[] = {
      {"the only free slot", false, 1, 2, 1},
      {"a figure inside the gap", true, 0, 0, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mem_fill(row(5), 0, sr::kSplashes);
    for (uint32_t i = 0; i < 15; ++i)
      if (!k.last_busy) busy(5, i);
    if (k.last_busy) busy(5, 15, 10.0f);
    EXPECT_EQ(spawn(5, 0, 0), k.result);
    EXPECT_EQ(R32(figure(5, 0)), k.slot0);
    EXPECT_EQ(R32(figure(5, 15)), k.slot15);
  }
}
}  // namespace
