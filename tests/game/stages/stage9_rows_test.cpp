/*
 * Runs the update of a single stage 9 row on hand-written guest memory and checks what it draws,
 * in which order, and what it passes on. The base fixture lays out seven rows with their
 * parameters and records the quads, while the routines called by the update are replaced by fakes
 * that log their calls. Its tests cover the early exits, the drawing order and the rows at the
 * screen's edges. A derived fixture leaves the figure step real and adds the constants it reads,
 * so that a collision can be followed down to positions, timer and quads. The choice between the
 * two is a flag that has to be set before the base SetUp runs.
 */
#include "game/stages/stage9_rows.h"

#include <utility>
#include <vector>

#include "formats/game/image_tables.h"
#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage9_slots.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"

namespace {
using namespace stage_test;
namespace fg = stages::stage9_figure;
namespace rw = stages::stage9_row;
namespace rp = stages::stage9_params;

// The object sits at a fixed guest address and is not allocated; the texture value below is just a
// tag to recognise in the recorded quads.
constexpr uint32_t kObj = 0x80600000;
constexpr uint32_t kTexture = 0x55;
uint32_t row(uint32_t i) { return kObj + stages::stage9_object::kRows + i * rw::kSize; }
uint32_t params(uint32_t i) { return stages::kStage9RowParams + i * rp::kSize; }

// Each row gets different numbers, so a quad built from another row's parameters shows up as a
// wrong coordinate.
class Stage9RowTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(stages::kStage9Object, kObj);
    put_u32(kObj + stages::stage9_object::kTexture, kTexture);
    // The view is 608 wide while the bands are cut 640 wide from the texture, so the expected
    // quads have different screen and source widths.
    put_u32(flow::kViewWidthPx, 608);
    put_u32(flow::kViewHeightPx, 456);
    put_f32(stages::kImgS9Zero, 0.0f);
    // The last seven words describe the decorations: source corner (10, 20), size 30 x 40, the two
    // screen positions x 50 and x 500, and y 120 + i. Row 3's decorations therefore stand at y
    // 123.
    for (uint32_t i = 0; i < stages::kStage9Rows; ++i) {
      put_u32(row(i) + rw::kParams, params(i));
      // Row i: band 100 + 10 i .. 170 + 10 i, cover from 150 + 10 i.
      put_words(params(i) + rp::kBandTop,
                {100 + 10 * i, 0, 150 + 10 * i, 170 + 10 * i, 10, 20, 30, 40, 50, 500, 120 + i});
      // The layer is the row number plus one and comes back as the argument of the effects draw: 4
      // for row 3, 7 for row 6.
      put_u8(params(i) + rp::kLayer, uint8_t(i + 1));
    }
    record_draws(fakes, quads, texts);
    fakes.add({stages::stage9_group_draw_a, stages::stage9_group_draw_b, draw2d::draw2d_flush,
               effects::stage_effects_draw});
    if (fake_steps) fakes.add({stages::stage9_figure_step});
  }
  // SetUp reads this, so a derived fixture must change it before calling the base SetUp.
  bool fake_steps = true;
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

// The two conditions are tried apart: first a null row with the object present, then a valid row
// with the object pointer cleared.
TEST_F(Stage9RowTest, NothingWithoutObjectOrRow) {
  stages::stage9_row_update(&c, 0, 1.0f);
  put_u32(stages::kStage9Object, 0);
  stages::stage9_row_update(&c, row(2), 1.0f);
  EXPECT_TRUE(quads.empty());
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(Stage9RowTest, DrawsBandsDecorationsFiguresAndMarksInOrder) {
  fake_call_order().clear();
  stages::stage9_row_update(&c, row(3), 0.5f);
  const std::vector<Quad> want = {
      {0, 130, 608, 50, kTexture, 0, 130, 640, 50, 255, 0, 0.0f},  // background band
      {50, 123, 30, 40, kTexture, 10, 20, 30, 40, 255, 0, 0.0f},   // the two decorations
      {500, 123, 30, 40, kTexture, 10, 20, 30, 40, 255, 0, 0.0f},
      {0, 180, 608, 21, kTexture, 0, 180, 640, 21, 255, 0, 0.0f},  // cover down to 200
  };
  EXPECT_EQ(quads, want);
  std::vector<uint32_t> order;
  // The quad calls are left out to compare the order of the other routines; where the quads fall
  // between them is checked by index below.
  for (uint32_t a : fake_call_order())
    if (a != draw2d::quad2d_add_colour.addr) order.push_back(a);
  std::vector<uint32_t> expect = {stages::stage9_group_draw_a.addr};
  for (int i = 0; i < 16; ++i) expect.push_back(stages::stage9_figure_step.addr);
  expect.insert(expect.end(), {stages::stage9_group_draw_b.addr, draw2d::draw2d_flush.addr,
                               effects::stage_effects_draw.addr});
  EXPECT_EQ(order, expect);
  // The cover band comes after the figures.
  EXPECT_EQ(fake_call_order()[3], stages::stage9_group_draw_a.addr);
  // Calls 0 to 2 are the background and decorations, 3 the first group draw, 4 to 19 the sixteen
  // figure steps, which puts the cover at 20.
  EXPECT_EQ(fake_call_order()[20], draw2d::quad2d_add_colour.addr);

  const Fake& step = fakes[stages::stage9_figure_step];
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(step.call(i).arg(0), row(3) + i * fg::kSize);
    EXPECT_EQ(step.call(i).arg(1), row(3));
    EXPECT_EQ(step.call(i).farg(0), 0.5);
  }
  EXPECT_EQ(fakes[stages::stage9_group_draw_a].call(0).arg(0), row(3));
  EXPECT_EQ(fakes[stages::stage9_group_draw_a].call(0).farg(0), 0.5);
  EXPECT_EQ(fakes[stages::stage9_group_draw_b].call(0).arg(0), row(3));
  // The front pass ages splashes by the step it finds in f1. With 0 there it takes nothing off, so
  // a splash ages once per row update, in the back pass.
  EXPECT_EQ(fakes[stages::stage9_group_draw_b].call(0).farg(0), 0.0)
      << "f1 holds the cover band's rotation, not the step";
  EXPECT_EQ(fakes[draw2d::draw2d_flush].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[effects::stage_effects_draw].call(0).arg(0), 4u);
}

TEST_F(Stage9RowTest, TheFarthestAndNearestRowsReachTheScreenEdges) {
  stages::stage9_row_update(&c, row(0), 1.0f);
  ASSERT_EQ(quads.size(), 4u);
  // Row 0's background starts at the top of the screen.
  EXPECT_EQ(quads[0], (Quad{0, 0, 608, 150, kTexture, 0, 0, 640, 150, 255, 0, 0.0f}));
  EXPECT_EQ(quads[3], (Quad{0, 150, 608, 21, kTexture, 0, 150, 640, 21, 255, 0, 0.0f}));
  quads.clear();
  stages::stage9_row_update(&c, row(6), 1.0f);
  ASSERT_EQ(quads.size(), 4u);
  // Only the outermost rows are stretched: row 6 keeps its own band top of 160, and its cover
  // ignores the band bottom of 230 and runs from 210 to 456, 456 - 210 + 1 = 247 lines.
  EXPECT_EQ(quads[0], (Quad{0, 160, 608, 50, kTexture, 0, 160, 640, 50, 255, 0, 0.0f}));
  // Row 6's cover runs down to the screen's bottom line.
  EXPECT_EQ(quads[3], (Quad{0, 210, 608, 247, kTexture, 0, 210, 640, 247, 255, 0, 0.0f}));
  // Call 1, because row 0's update made call 0; clearing the quads does not reset the fakes.
  EXPECT_EQ(fakes[effects::stage_effects_draw].call(1).arg(0), 7u);
}

// The row with its real figure routines: a walker runs into a waiting figure and bumps.
class Stage9RowFiguresTest : public Stage9RowTest {
 protected:
  void SetUp() override {
    fake_steps = false;
    Stage9RowTest::SetUp();
    using namespace stages;
    // With the real step running, its nine handler addresses have to be in guest memory, one word
    // each.
    for (uint32_t i = 0; i < 9; ++i)
      put_u32(kStage9FigureHandlers + 4 * i, image_tables::kStage9FigureBlocks[i]);
    const std::pair<uint32_t, float> k[] = {
        {kImgS9Half, 0.5f},        {kImgS9Unit, 1.0f},          {kImgS9Reverse, -1.0f},
        {kImgS9BodySize, 32.0f},   {kImgS9BodyLarge, 1.5f},     {kImgS9WheelSize, 16.0f},
        {kImgS9HalfWidth, 10.0f},  {kImgS9TouchHeight, 2.0f},   {kImgS9Ground, 0.5f},
        {kImgS9PhasePeriod, 8.0f}, {kImgS9PhasePerSpeed, 0.5f}, {kImgS9FigureGap, 21.0f},
        {kImgS9WaitBase, 2.0f},    {kImgS9WaitRange, 0.5f},     {kImgS9WaitRandom, 0.75f},
    };
    for (const auto& [a, v] : k) put_f32(a, v);
    put_f32(flow::kViewWidth, 640.0f);
    // Width, scale and ground line are set for row 3 alone, so tests on this fixture have to use
    // that row.
    put_f32(params(3) + rp::kWidth, 200.0f);
    put_f32(params(3) + rp::kScale, 1.0f);
    put_u32(params(3) + rp::kGroundY, 190);
  }
};

TEST_F(Stage9RowFiguresTest, AWalkerBumpsIntoTheFigureAhead) {
  // Figure 0 walks right from 60 at speed 2 into figure 1, stuck at 75: they touch at 62, so
  // figure 0 waits 21 short of figure 1. Figure 1 shakes in place by (0, 0).
  fakes.add({sound::sound_stop, sound::sound_play_cue});
  // The draws are fixed so that the wait can be computed: the 6 in the timer's formula is the
  // second value. The sine and cosine below are those of angle 0.
  fakes[crt::rand].body([n = 0](Ctx* t) mutable {
    const uint32_t seq[] = {1, 6, 2, 1};
    t->r[3] = n < 4 ? seq[n++] : 0;
  });
  fakes[math::trig_sin_cos].body([](Ctx* t) {
    WF32(t->r[3], 0.0f);
    WF32(t->r[4], 1.0f);
  });
  const uint32_t f0 = row(3), f1 = row(3) + fg::kSize;
  put_u32(f0 + fg::kState, 1);
  put_f32(f0 + fg::kX, 60.0f);
  put_f32(f0 + fg::kSpeed, 2.0f);
  put_u8(f0 + fg::kDir, 1);
  put_u32(f1 + fg::kState, 4);
  put_f32(f1 + fg::kX, 75.0f);
  // A step of 1 moves figure 0 from 60 to 62, where it touches. It is then put back to 75 - 21 =
  // 54, behind where it started.
  stages::stage9_row_update(&c, row(3), 1.0f);
  EXPECT_EQ(R32(f0 + fg::kState), 2u);
  EXPECT_EQ(RF32(f0 + fg::kX), 54.0f);
  EXPECT_EQ(RF32(f0 + fg::kTimer), 2.125f);  // 0.5 x (0.75 x 6 x 0.5 + 2)
  EXPECT_EQ(R32(f1 + fg::kState), 4u);
  EXPECT_EQ(RF32(f1 + fg::kX), 75.0f);
  ASSERT_EQ(fakes[sound::sound_play_cue].count(), 1u);
  EXPECT_EQ(fakes[sound::sound_play_cue].call(0).arg(1), stages::kCueStage9Bump);
  EXPECT_EQ(fakes[crt::rand].count(), 4u);
  // Band, two decorations, three quads per figure, the cover.
  ASSERT_EQ(quads.size(), 10u);
  // Row x 54 in a row 200 wide at scale 1 is 54 - 100 + 320 = 274 on screen, and half the 32 pixel
  // body to the left gives 258. The source starts at 704 = 641 + 63 with a negative width, which
  // mirrors the picture for the figure walking right; figure 1 below uses the same picture
  // unmirrored.
  EXPECT_EQ(quads[3], (Quad{258, 174, 32, 32, kTexture, 704, 257, -63, 63, 255, 0, 0.0f}));
  EXPECT_EQ(quads[6], (Quad{279, 174, 32, 32, kTexture, 641, 257, 63, 63, 255, 0, 0.0f}));
  EXPECT_EQ(quads[9].y, 180);
}
}  // namespace
