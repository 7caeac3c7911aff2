#include "game/stages/stage9_slots.h"

#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "tests/game/stages/stage9_stage_fixture.h"

namespace {
using namespace stage9_stage_test;
using stage_test::Quad;

class Stage9SlotsTest : public Stage9StageFixture {
 protected:
  void SetUp() override {
    Stage9StageFixture::SetUp();
    put_f32(stages::kImgS9SplashLife, 9.0f);
    put_f32(stages::kImgS9SplashHalf, 6.0f);
    put_f32(stages::kImgS9SplashMargin, 2.0f);
    put_f32(stages::kImgS9SplashFade, 4.0f);
    put_f32(stages::kImgS9MarkLife, 30.0f);
    fakes[draw2d::quad2d_add_colour].body(
        [this](Ctx* t) { quads.push_back(stage_test::quad_of(t)); });
    fakes[draw2d::quad2d_add].body([this](Ctx* t) {
      marks.push_back(stage_test::quad_of(t));  // level holds the colour word here
    });
  }
  void put_splash(uint32_t r, uint32_t i, float life, bool taken, int32_t x = 384, int32_t w = 32) {
    put_f32(splash(r, i) + sp::kLife, life);
    put_u32(splash(r, i) + sp::kQuadX, uint32_t(x));
    put_u32(splash(r, i) + sp::kQuadW, uint32_t(w));
    put_u8(splash(r, i) + sp::kTaken, taken ? 1 : 0);
  }
  void put_mark(uint32_t r, uint32_t i, float life, int32_t x, uint32_t colour) {
    put_f32(mark(r, i) + mk::kLife, life);
    put_u32(mark(r, i) + mk::kX, uint32_t(x));
    put_u32(mark(r, i) + mk::kColour, colour);
  }
  // The splash routine as its caller calls it: the row in r11, r3 holding another row.
  uint32_t add_splash(uint32_t r, float x) {
    c.r[11] = row(r);
    c.r[3] = row(r == 0 ? 1 : 0);
    return stages::stage9_trail_add(&c, x);
  }
  std::vector<Quad> quads, marks;
};

TEST_F(Stage9SlotsTest, ASplashTakesTheFirstFreeSlotInRowUnits) {
  put_f32(splash(3, 0) + sp::kLife, 0.5f);  // live
  put_f32(splash(3, 1) + sp::kLife, 0.0f);  // at the zero line: free
  put_u8(splash(3, 1) + sp::kTaken, 1);
  EXPECT_EQ(add_splash(3, 400.0f), 1u);
  const uint32_t s = splash(3, 1);
  // Row 3: 130 wide, scale 2: screen x 400 is (400 - 320) / 2 + 65 = 105 row units.
  EXPECT_EQ(RF32(s + sp::kLife), 9.0f);
  EXPECT_EQ(RF32(s + sp::kLeft), 99.0f);
  EXPECT_EQ(RF32(s + sp::kRight), 111.0f);
  EXPECT_EQ(RS32(s + sp::kQuadX), 384) << "(6 + 2) x 2 screen units left of the landing";
  EXPECT_EQ(RS32(s + sp::kQuadW), 32);
  EXPECT_EQ(RF32(s + sp::kLandX), 400.0f);
  EXPECT_EQ(R8(s + sp::kTaken), 0u);
  EXPECT_EQ(RF32(splash(3, 0) + sp::kLife), 0.5f);
  EXPECT_EQ(RF32(splash(3, 2) + sp::kLife), 0.0f);
  EXPECT_EQ(RF32(splash(0, 0) + sp::kLife), 0.0f) << "the row in r3 is not the one";
}

TEST_F(Stage9SlotsTest, ASplashsRowPointRoundsToSingleAtEachStep) {
  // Centre 0.7 and scale 0.7: (400 - 0.7 x 640) / 0.7 + 130 x 0.7 with each product and the
  // quotient rounded to single; the ends lie 6 either side.
  put_f32(stages::kImgS9Centre, 0.7f);
  put_f32(params(3) + pa::kScale, 0.7f);
  EXPECT_EQ(add_splash(3, 400.0f), 1u);
  EXPECT_EQ(f32_bits(RF32(splash(3, 0) + sp::kLeft)), 0x41836DB8u);
  EXPECT_EQ(f32_bits(RF32(splash(3, 0) + sp::kRight)), 0x41E36DB8u);
}

TEST_F(Stage9SlotsTest, TheLastSplashSlotIsTakenWhenItAloneIsFree) {
  for (uint32_t i = 0; i < 15; ++i) put_f32(splash(3, i) + sp::kLife, 0.25f);
  EXPECT_EQ(add_splash(3, 400.0f), 1u);
  EXPECT_EQ(RF32(splash(3, 15) + sp::kLife), 9.0f);
}

TEST_F(Stage9SlotsTest, ASplashIsRefusedWhenAllSixteenLive) {
  for (uint32_t i = 0; i < 16; ++i) put_f32(splash(0, i) + sp::kLife, 0.25f);
  EXPECT_EQ(add_splash(0, 300.0f), 0u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(RF32(splash(0, i) + sp::kLife), 0.25f);
  EXPECT_EQ(RF32(splash(1, 0) + sp::kLife), 0.0f) << "the row in r3 is not the one";
}

TEST_F(Stage9SlotsTest, AMarkTakesAFreeSlotElseTheOldest) {
  struct Case {
    const char* name;
    std::vector<float> lives;  // of slots 0..7
    uint32_t taken;
  };
  const Case cases[] = {
      {"first free", {5, 5, 0, 0, 5, 5, 5, 5}, 2},
      {"free below the zero line", {5, -1, 5, 5, 5, 5, 5, 5}, 1},
      {"full: the smallest life", {5, 4, 6, 2, 3, 7, 9, 8}, 3},
      {"full, a tie: the first of them", {5, 2, 6, 2, 3, 7, 9, 8}, 1},
      {"full, the last is oldest", {5, 4, 6, 5, 3, 7, 9, 1}, 7},
      {"free at the zero line before one below it", {5, 0, -1, 5, 5, 5, 5, 5}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t i = 0; i < 8; ++i) put_mark(5, i, k.lives[i], 1, 2);
    stages::stage9_ring_add(&c, row(5), 321, 0xFFFF0000u);
    for (uint32_t i = 0; i < 8; ++i) {
      const bool t = i == k.taken;
      EXPECT_EQ(RF32(mark(5, i) + mk::kLife), t ? 30.0f : k.lives[i]) << i;
      EXPECT_EQ(RS32(mark(5, i) + mk::kX), t ? 321 : 1) << i;
      EXPECT_EQ(R32(mark(5, i) + mk::kColour), t ? 0xFFFF0000u : 2u) << i;
    }
  }
  stages::stage9_ring_add(&c, 0, 1, 1);  // no row: nothing happens
}

// The two passes are twins: each ages by the step in f1 the splashes above it that no figure
// sits in, draws them from its own rows of the texture between its own lines of the row, and
// draws every live mark; the back pass ages the marks too.
TEST_F(Stage9SlotsTest, EachPassAgesTheFreeSplashesAboveTheStepAndDrawsThemAndTheMarks) {
  using Pass = void (*)(Ctx*, uint32_t row, float dt);
  const Pass back = [](Ctx* t, uint32_t r, float dt) { stages::stage9_group_draw_a(t, r, dt); };
  const Pass front = [](Ctx* t, uint32_t r, float dt) { stages::stage9_group_draw_b(t, r, dt); };
  struct Case {
    const char* name;
    Pass pass;
    int32_t src_y, src_h;
    int32_t top, height;         // of a whole splash's quads
    int32_t shrunk_y, shrunk_h;  // of a splash at half its fade
    float mark_life[2];          // of marks 0 and 7 after the pass
  };
  // Row 3: band top 150, ground line 170, cover line 175, band bottom 180.
  const Case cases[] = {
      {"back", back, 0, 40, 150, 20, 155, 10, {26.0f, 8.0f}},
      {"front", front, 40, 24, 175, 5, 176, 2, {30.0f, 12.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    marks.clear();
    for (uint32_t i = 0; i < 16; ++i) put_splash(3, i, 0.0f, false);
    put_splash(3, 0, 10.0f, false);
    put_splash(3, 1, 1.0f, false);           // below the step: left alone, not drawn
    put_splash(3, 2, 10.0f, true);           // a figure sits in it: drawn, not aged
    put_splash(3, 3, 6.0f, false, 100, 40);  // falls to 2, half the fade of 4: half size
    put_splash(3, 4, 4.0f, false);           // at the step: left alone, not drawn
    put_splash(3, 15, 10.0f, false, 500);    // the last slot
    for (uint32_t i = 0; i < 8; ++i) put_mark(3, i, 0.0f, 0, 0);
    put_mark(3, 0, 30.0f, 200, 0xFF0000FFu);
    put_mark(3, 4, 0.0f, 300, 0xFFFF0000u);  // free
    put_mark(3, 7, 12.0f, 64, 0xFFFF0000u);  // the last slot
    k.pass(&c, row(3), 4.0f);
    const float lives[] = {6, 1, 10, 2, 4};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(RF32(splash(3, i) + sp::kLife), lives[i]) << i;
    EXPECT_EQ(RF32(splash(3, 15) + sp::kLife), 6.0f);
    EXPECT_EQ(RF32(mark(3, 0) + mk::kLife), k.mark_life[0]);
    EXPECT_EQ(RF32(mark(3, 4) + mk::kLife), 0.0f);
    EXPECT_EQ(RF32(mark(3, 7) + mk::kLife), k.mark_life[1]);
    const std::vector<Quad> want = {
        {384, k.top, 32, k.height, 0x77, 896, k.src_y, 128, k.src_h, 255, 0, 0.0f},
        {384, k.top, 32, k.height, 0x77, 896, k.src_y, 128, k.src_h, 255, 0, 0.0f},
        {110, k.shrunk_y, 20, k.shrunk_h, 0x77, 896, k.src_y, 128, k.src_h, 255, 0, 0.0f},
        {500, k.top, 32, k.height, 0x77, 896, k.src_y, 128, k.src_h, 255, 0, 0.0f},
    };
    EXPECT_EQ(quads, want);
    const std::vector<Quad> want_marks = {
        {136, 154, 128, 32, 0x77, 896, 288, 128, 32, 0xFF0000FFu, 0, 0.0f},
        {0, 154, 128, 32, 0x77, 896, 288, 128, 32, 0xFFFF0000u, 0, 0.0f},
    };
    EXPECT_EQ(marks, want_marks);
  }
}

TEST_F(Stage9SlotsTest, AShrinkingSplashsSizeIsTheProductRoundedToSingle) {
  // 3.3 - 0.5 leaves 2.8 of a fade of 4: 0.7f. A quad 10 x 20 shrinks to 7 x 14, each product
  // (6.99999988 and 13.9999998 exactly) rounded to single before it is truncated.
  put_splash(3, 0, 3.3f, false, 100, 10);
  stages::stage9_group_draw_a(&c, row(3), 0.5f);
  const std::vector<Quad> want = {{101, 153, 7, 14, 0x77, 896, 0, 128, 40, 255, 0, 0.0f}};
  EXPECT_EQ(quads, want);
}

TEST_F(Stage9SlotsTest, ASplashAtItsFadeLifeKeepsItsSize) {
  // 4.5 - 0.5 leaves exactly the fade of 4: not yet shrinking, so a width of 2^24 + 1 (which
  // a single-precision product would round to 2^24) stays whole.
  put_splash(3, 0, 4.5f, false, 100, 16777217);
  stages::stage9_group_draw_a(&c, row(3), 0.5f);
  const std::vector<Quad> want = {{100, 150, 16777217, 20, 0x77, 896, 0, 128, 40, 255, 0, 0.0f}};
  EXPECT_EQ(quads, want);
}

TEST_F(Stage9SlotsTest, TheWordPastTheEightMarksIsNoMark) {
  // With a zero line of -1 every mark of a fresh row is live, and so would the row's params
  // word be, read as a ninth mark's life: it is neither drawn nor aged.
  put_f32(stages::kImgS9Zero, -1.0f);
  stages::stage9_group_draw_a(&c, row(4), 0.5f);
  EXPECT_EQ(marks.size(), 8u);
  EXPECT_EQ(R32(row(4) + sr::kParams), params(4));
}

TEST_F(Stage9SlotsTest, BothPassesDoNothingWithoutAnObjectOrARow) {
  put_splash(1, 0, 10.0f, false);
  put_mark(1, 0, 10.0f, 5, 5);
  stages::stage9_group_draw_a(&c, 0, 1.0f);
  stages::stage9_group_draw_b(&c, 0, 1.0f);
  put_u32(stages::kStage9Object, 0);
  stages::stage9_group_draw_a(&c, row(1), 1.0f);
  stages::stage9_group_draw_b(&c, row(1), 1.0f);
  EXPECT_EQ(RF32(splash(1, 0) + sp::kLife), 10.0f);
  EXPECT_TRUE(quads.empty());
  EXPECT_TRUE(marks.empty());
}
}  // namespace
