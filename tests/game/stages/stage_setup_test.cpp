/*
 * Drives the results display through load, step and release against a fake heap and fake draw
 * calls, and checks the object in guest memory, the texts and quads queued and the handles given
 * back. A load must come first, since a step adds its time to the loaded object and a release
 * clears the pointer that makes a second load answer -1. The fixture fills the score rows and
 * collects what a step draws, so tests compare whole lists of strings. Layout positions are
 * compared as exact float bits.
 */
#include "game/stages/stage_setup.h"

#include <string>
#include <vector>

#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
namespace row = stages::stage_setup_row;
namespace rd = stages::results_display;

constexpr uint32_t kBackdrop = 0x31;

class StageSetupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The step scales its layout by these two values: the backdrop quad must come out 640 x 480
    // and text positions are fractions of them. A test may overwrite them before it steps.
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_str(stages::kNameResultsTexture, "results");
    fakes.add({draw2d::texture_load, draw2d::texture_release, draw2d::draw2d_flush,
               draw2d::overlay2d_draw, draw2d::texture_width, draw2d::texture_height});
    fakes[draw2d::texture_load].returns(kBackdrop);
    record_draws(fakes, quads, texts);
  }
  // Fills row r of the setup record: label, points per unit, then count and points for player 0
  // and player 1. Rows a test leaves unset have no label and draw nothing.
  void row_set(uint32_t r, const std::string& label, uint32_t unit, int32_t p0c, int32_t p0p,
               int32_t p1c, int32_t p1p) {
    const uint32_t a = stages::kStageSetupRecord + r * row::kSize;
    put_str(a + row::kLabel, label);
    put_u32(a + row::kUnitPoints, unit);
    put_u32(a + row::kP0Count, uint32_t(p0c));
    put_u32(a + row::kP0Points, uint32_t(p0p));
    put_u32(a + row::kP1Count, uint32_t(p1c));
    put_u32(a + row::kP1Points, uint32_t(p1p));
  }
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (const Text& t : texts) out.push_back(t.text);
    return out;
  }
  GuestHeap heap;
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

// Results are 1 for created, 0 when the allocation fails and -1 when a display already exists.
// Only the first may touch the game record and the loop flag.
TEST_F(StageSetupTest, ObjectLoadCreatesOnceAndReportsFailure) {
  struct Case {
    const char* name;
    uint32_t existing;  // display object before the call
    bool fail;
    int32_t result;
  };
  const Case cases[] = {
      {"created", 0, false, 1},
      {"no memory", 0, true, 0},
      {"already there", 0x80500000, false, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(stages::kResultsDisplay, k.existing);
    // A marker value: creation must zero it, while both other outcomes must leave it as it is.
    put_u32(flow::kGameRecord + flow::game_record::kTextureB, 0xDEAD);
    put_u8(flow::kLoopFrameFlag, 0);
    heap.fail = k.fail;
    // The heap's log grows across the cases, so each case compares with the count taken just
    // before its call.
    const size_t allocs = heap.allocs.size();
    EXPECT_EQ(stages::stage_setup_object_load(&c, 1, 0, 0x107), k.result);
    const uint32_t o = R32(stages::kResultsDisplay);
    if (k.result == 1) {
      ASSERT_EQ(heap.allocs.size(), allocs + 1);
      EXPECT_EQ(heap.allocs.back().size, rd::kSize);
      EXPECT_EQ(heap.allocs.back().category, 5u);
      EXPECT_EQ(o, heap.allocs.back().addr);
      EXPECT_EQ(get_bytes(o, 5), std::vector<uint8_t>(5, 0));
      EXPECT_EQ(R8(o + rd::kFlagA), 1u);
      EXPECT_EQ(R8(o + rd::kFlagB), 0u);
      // Only the low byte of the third argument is kept: 0x107 is stored as 7.
      EXPECT_EQ(R8(o + rd::kFlagC), 7u);
      EXPECT_EQ(R32(o + rd::kTexture), kBackdrop);
      EXPECT_EQ(R32(o + rd::kTextureB), 0u);
      EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kTextureB), 0u);
      EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
      const FakeCall& l = fakes[draw2d::texture_load].calls().back();
      EXPECT_EQ(l.arg(0), stages::kNameResultsTexture);
      EXPECT_EQ(l.arg(1), 3u);
      EXPECT_EQ(l.arg(2), 0u);
    } else {
      EXPECT_EQ(o, k.existing);
      EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kTextureB), 0xDEADu);
      EXPECT_EQ(R8(flow::kLoopFrameFlag), 0u);
      // A failed request is still logged, so "no memory" adds one entry; with a display present
      // nothing is requested at all.
      EXPECT_EQ(heap.allocs.size(), allocs + (k.existing == 0 ? 1 : 0));
    }
  }
}

TEST_F(StageSetupTest, SecondLoadKeepsTheFirstObjectAndItsFlags) {
  ASSERT_EQ(stages::stage_setup_object_load(&c, 1, 1, 0), 1);
  const uint32_t o = R32(stages::kResultsDisplay);
  // Every argument differs from the first call's, so a write to any of the three flags would show
  // below.
  EXPECT_EQ(stages::stage_setup_object_load(&c, 0, 0, 1), -1);
  EXPECT_EQ(R32(stages::kResultsDisplay), o);
  EXPECT_EQ(R8(o + rd::kFlagA), 1u);
  EXPECT_EQ(R8(o + rd::kFlagB), 1u);
  EXPECT_EQ(R8(o + rd::kFlagC), 0u);
  EXPECT_EQ(fakes[draw2d::texture_load].count(), 1u);
}

TEST_F(StageSetupTest, ReleaseGivesBackTheSetTexturesAndFreesTheObject) {
  struct Case {
    uint32_t tex_a, tex_b;
    std::vector<uint32_t> released;
  };
  // Texture A goes back before B, and a zero handle is skipped: {7, 9} gives 7 then 9, {0, 0}
  // gives no call.
  const Case cases[] = {{7, 0, {7}}, {0, 9, {9}}, {7, 9, {7, 9}}, {0, 0, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tex_a * 100 + k.tex_b);
    // A new recorder for each case, so the list built from it holds this case's releases alone.
    Fake release(draw2d::texture_release);
    fakes[draw2d::texture_load].returns(k.tex_a);
    ASSERT_EQ(stages::stage_setup_object_load(&c, 1, 0, 0), 1);
    const uint32_t o = R32(stages::kResultsDisplay);
    // The load leaves the second texture at 0, so the test stores a handle there itself.
    put_u32(o + rd::kTextureB, k.tex_b);
    stages::stage_setup_release(&c);
    std::vector<uint32_t> got;
    for (const FakeCall& f : release.calls()) got.push_back(f.arg(0));
    EXPECT_EQ(got, k.released);
    EXPECT_FALSE(heap.live(o));
    EXPECT_EQ(heap.frees.back().category, 5u);
    // The cleared pointer is also what lets the next case's load answer 1 instead of -1.
    EXPECT_EQ(R32(stages::kResultsDisplay), 0u);
  }
  const size_t frees = heap.frees.size();
  stages::stage_setup_release(&c);
  EXPECT_EQ(heap.frees.size(), frees) << "nothing to release without a display object";
}

TEST_F(StageSetupTest, StepWithoutDisplayIsCompleteAndDrawsNothing) {
  // Answering 1 here matters to callers that loop while the step returns 0, as finish_stage does:
  // with no display, a 0 would keep them waiting.
  EXPECT_EQ(stages::stage_setup_step(&c, 0.5f), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_TRUE(texts.empty());
}

// Values grow in proportion to elapsed time, cut to whole numbers: after 0.5, a count of 3 shows 1
// (from 1.5) and 450 points show 225. They are full at 1.0, but the step answers 1 only later,
// here at 3.0. A player whose flag is 0 gets no columns.
TEST_F(StageSetupTest, StepCountsTheRowsUpForTheParticipatingPlayers) {
  row_set(0, "HEADS", 150, 3, 450, 2, 300);
  // With unit points and counts at 0, this row shows just its label and the points.
  row_set(stages::kStageSetupRows - 1, "TOTAL", 0, 0, 450, 0, 300);  // the last row
  struct Case {
    const char* name;
    uint8_t a, b;
    float dt;  // one step from a fresh display
    std::vector<std::string> texts;
    uint8_t done;
  };
  const Case cases[] = {
      {"player 0, counting", 1, 0, 0.5f, {"HEADS", "150", "1", "225", "TOTAL", "225"}, 0},
      {"both, counted",
       1,
       1,
       1.0f,
       {"HEADS", "150", "3", "450", "2", "300", "TOTAL", "450", "300"},
       0},
      {"player 1, complete", 0, 1, 3.0f, {"HEADS", "150", "2", "300", "TOTAL", "300"}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The recorders append to these same vectors, so they are emptied before each case.
    texts.clear();
    quads.clear();
    ASSERT_EQ(stages::stage_setup_object_load(&c, k.a, k.b, 0), 1);
    EXPECT_EQ(stages::stage_setup_step(&c, k.dt), k.done);
    EXPECT_EQ(strings(), k.texts);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].tex, kBackdrop);
    EXPECT_EQ(quads[0].w, 640);
    EXPECT_EQ(quads[0].h, 480);
    EXPECT_EQ(quads[0].level, 255u);
    EXPECT_EQ(fakes[draw2d::overlay2d_draw].count() > 0, true);
    // Elapsed time lives in the display object; releasing it gives the next case a fresh start and
    // lets its load succeed.
    stages::stage_setup_release(&c);
  }
}

// A row's height and the points column are sums of single products: row 5 (0.2 + 5 x 0.075)
// and a view 280 wide (0.86 x 280 + 0.1 x 280) round differently when a product is not rounded
// to single before its sum.
TEST_F(StageSetupTest, StepRoundsEachProductOfTheLayoutToSingle) {
  put_f32(flow::kViewWidth, 280.0f);
  // Row 5 is the only one with a label, so the three strings expected below all share its height:
  // (0.2 + 0.375) x 480 = 276.
  row_set(5, "TOTAL", 0, 0, 450, 0, 300);
  ASSERT_EQ(stages::stage_setup_object_load(&c, 1, 1, 0), 1);
  stages::stage_setup_step(&c, 1.0f);
  ASSERT_EQ(strings(), (std::vector<std::string>{"TOTAL", "450", "300"}));
  for (const Text& t : texts) EXPECT_EQ(f32_bits(t.y), 0x438A0000u) << t.text;  // 276.0
  EXPECT_EQ(f32_bits(texts[0].x), 0x41B33333u);                                 // 0.08 x 280
  EXPECT_EQ(f32_bits(texts[1].x), 0x4325999Au);  // 0.62 x 280 + 0.1 x 280 - 3 digits x 12
  EXPECT_EQ(f32_bits(texts[2].x), 0x4368CCCCu);  // 0.86 x 280 + 0.1 x 280 - 36
}

TEST_F(StageSetupTest, StepAccumulatesTimeUntilComplete) {
  ASSERT_EQ(stages::stage_setup_object_load(&c, 1, 0, 0), 1);
  int frames = 0;
  while (stages::stage_setup_step(&c, 0.25f) == 0) ASSERT_LT(++frames, 100);
  // The loop counts only steps that answered 0: eleven reach 2.75, and the twelfth reaches 3.0 and
  // ends it uncounted.
  EXPECT_EQ(frames, 11) << "complete on the twelfth quarter step";
  EXPECT_TRUE(texts.empty()) << "an empty record shows no row";
}
}  // namespace

namespace {
// A zero is one digit wide (its logarithm is never taken), and the row past the last one, which
// lies beyond the record, is never read as a row.
TEST_F(StageSetupTest, StepRightAlignsAZeroAsOneDigitAndStopsAtTheLastRow) {
  row_set(0, "NONE", 0, 0, 0, 0, 0);
  // Puts a label exactly where one more row would start, so a loop running one row too far would
  // add "PAST" to the strings.
  put_str(stages::kStageSetupRecord + stages::kStageSetupRows * row::kSize, "PAST");
  ASSERT_EQ(stages::stage_setup_object_load(&c, 1, 0, 0), 1);
  stages::stage_setup_step(&c, 1.0f);
  ASSERT_EQ(strings(), (std::vector<std::string>{"NONE", "0"}));
  EXPECT_EQ(f32_bits(texts[1].x), 0x43E06666u);  // 0.62 x 640 + 0.1 x 640 - 1 digit x 12
  EXPECT_EQ(f32_bits(texts[1].y), 0x42C00000u);  // 0.2 x 480
}
}  // namespace
