/*
 * Runs the overlay list routines on guest memory and checks the ring of timed entries, the shared
 * style (duration, size, frame rate) and the sprites that a draw emits. The fixture writes the
 * constants the routines read, and a fake quad routine turns its register and stack arguments into
 * Sprite records. Adding copies the style's duration into an entry; drawing takes the step off
 * that time, picks the frame from what is left and retires entries that fall below zero. The list
 * tests call init before adding or drawing, because init derives the style from the constants.
 */
#include "game/draw2d/overlay2d.h"

#include <bit>
#include <cmath>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/effect_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_display.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/debug_print.h"
#include "tests/support/guest_test.h"

namespace {

namespace oe = draw2d::overlay_list_entry;
// Zero and powers of two keep the arithmetic exact in single precision: the rate becomes 8 / 0.5 =
// 16, and a step of 1/16 moves an entry by one whole frame, so results need no tolerance.
constexpr float kDefaultDuration = 0.5f, kNumerator = 8.0f, kIdle = 0.0f;

struct Sprite {
  int32_t x, y, w, h;
  uint32_t tex, u, v, sw;
  double angle;
  uint32_t sh, level, last;
};

class Overlay2dTest : public GuestTest {
 protected:
  std::vector<Sprite> sprites;
  // Eight integer arguments arrive in r3 to r10 and the angle in f1; under the PowerPC calling
  // convention the remaining words lie on the stack from sp + 8.
  Fake quad_{draw2d::quad2d_add_colour, [this](Ctx* c) {
               uint32_t sp = c->r[1];
               sprites.push_back({int32_t(c->r[3]), int32_t(c->r[4]), int32_t(c->r[5]),
                                  int32_t(c->r[6]), c->r[7], c->r[8], c->r[9], c->r[10], c->f[1][0],
                                  R32(sp + 8), R32(sp + 12), R32(sp + 16)});
             }};

  void SetUp() override {
    GuestTest::SetUp();
    put_f32(draw2d::kImgOverlayDefaultDuration, kDefaultDuration);
    put_f32(draw2d::kImgOverlayRateNumerator, kNumerator);
    put_f32(draw2d::kImgOverlayIdle, kIdle);
    put_f64(draw2d::kImgOverlayBias, std::bit_cast<double>(0x4330000000000000ull));
    put_u32(effects::kStatusDisplayTexture, 7);
  }
  void init() { EXPECT_EQ(draw2d::overlay_list_init(&c), 1); }
  void add(int32_t x, int32_t y, uint32_t row) { draw2d::overlay_list_add(&c, x, y, row); }
  void draw(float step) { draw2d::overlay_list_draw(&c, step); }
  // overlay_list_set_float with f1 as given (a double, rounded by the routine itself).
  void set_float(double duration, uint32_t size) {
    c.f[1][0] = c.f[1][1] = duration;
    c.r[3] = size;
    draw2d::overlay_list_set_float.tail(&c);
  }
  uint32_t entry(uint32_t i) { return draw2d::kOverlayList + i * oe::kSize; }
};

TEST_F(Overlay2dTest, SystemInitBringsUpTheLayerInOrder) {
  // graphics_config +4 width, +8 height, +0xC flags, +0x14 the entry count, +0x18 and +0x1C.
  put_words(flow::kGraphicsConfig + flow::graphics_config::kWidth,
            {640, 480, 8, 0, 200, 0x8000, 0x2000});
  Fake view(flow::view_clear_setup), mgr(draw2d::texture_manager_create),
      mesh(mesh::mesh_layer_init), empty(sys::empty_function_a), list(draw2d::draw2d_list_alloc),
      effect(draw2d::effect_orientation_init);
  view.returns(1);
  fake_call_order().clear();
  EXPECT_EQ(draw2d::draw2d_system_init(&c), 1);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{flow::view_clear_setup, draw2d::texture_manager_create,
                                   mesh::mesh_layer_init, sys::empty_function_a,
                                   draw2d::draw2d_list_alloc, draw2d::effect_orientation_init}));
  EXPECT_EQ(view.call(0).arg(0), 640u);
  EXPECT_EQ(view.call(0).arg(1), 480u);
  EXPECT_EQ(view.call(0).arg(2), 8u);
  EXPECT_EQ(mgr.call(0).arg(0), 200u);
  EXPECT_EQ(empty.call(0).arg(0), 0x8000u);
  EXPECT_EQ(empty.call(0).arg(1), 0x2000u);

  // Success is the value 1, not merely non-zero: 2 stops the start-up just as 0 and -1 do, and the
  // value reaches the caller unchanged.
  for (uint32_t r : {0u, 2u, uint32_t(-1)}) {
    SCOPED_TRACE(r);
    view.returns(r);
    fake_call_order().clear();
    EXPECT_EQ(uint32_t(draw2d::draw2d_system_init(&c)), r);
    EXPECT_EQ(fake_call_order(), std::vector<uint32_t>{flow::view_clear_setup});
  }
}

TEST_F(Overlay2dTest, InitClearsTheListAndRestoresTheStyle) {
  // The seeded values make sure that the zeros and defaults seen afterwards were written by init.
  // The ring index is the exception: 9 survives, so the next add would go to slot 9, not slot 0.
  mem_fill(draw2d::kOverlayList, 0x5A, 256);
  put_u32(draw2d::kOverlayListNext, 9);
  put_u8(draw2d::kOverlayListSize, 3);
  init();
  EXPECT_EQ(get_bytes(draw2d::kOverlayList, 256), std::vector<uint8_t>(256, 0));
  EXPECT_EQ(RF32(draw2d::kOverlayListDuration), kDefaultDuration);
  EXPECT_EQ(R8(draw2d::kOverlayListSize), 29u);
  EXPECT_EQ(RF32(draw2d::kOverlayListFrameRate), 16.0f);
  EXPECT_EQ(R32(draw2d::kOverlayListNext), 9u);
}

TEST_F(Overlay2dTest, AddWritesTheRingAndWraps) {
  init();
  // Slot 3 gets x 3, y 103 and row 0x103, which is stored as 3. The sixteenth add brings the index
  // back to 0.
  for (int i = 0; i < 16; ++i) add(i, 100 + i, uint32_t(0x100 + i));
  EXPECT_EQ(R32(draw2d::kOverlayListNext), 0u);
  EXPECT_EQ(RS32(entry(3) + oe::kX), 3);
  EXPECT_EQ(RS32(entry(3) + oe::kY), 103);
  EXPECT_EQ(RF32(entry(3) + oe::kTime), kDefaultDuration);
  EXPECT_EQ(R8(entry(3) + oe::kRow), 3u);  // the low byte only
  EXPECT_EQ(R8(entry(3) + oe::kRow + 1), 0u);
  add(-5, -6, 1);  // the 17th overwrites the first
  EXPECT_EQ(RS32(entry(0) + oe::kX), -5);
  EXPECT_EQ(R32(draw2d::kOverlayListNext), 1u);
}

TEST_F(Overlay2dTest, DrawShowsTheFramesAsTimeRunsOut) {
  init();
  add(100, 50, 0);
  add(200, 60, 1);
  // Rate 16 frames per unit: time 0.5 starts at frame 8 (u 0); frames 4..0 give u 0..128.
  struct Step {
    float step;
    std::vector<uint32_t> u;  // per drawn sprite, entry 0 then 1
  };
  // The first six steps sum to the whole duration, 0.1875 + 5 * 0.0625 = 0.5, and so land on exact
  // zero. Up to frame 4, u is 32 * (4 - frame), so frame 1 gives 96; higher frames hold u at 0.
  const std::vector<Step> steps = {
      {0.1875f, {0, 0}},      // 0.3125 -> frame 5: above 4, u 0
      {0.0625f, {0, 0}},      // 0.25 -> 4
      {0.0625f, {32, 32}},    // 3
      {0.0625f, {64, 64}},    // 2
      {0.0625f, {96, 96}},    // 1
      {0.0625f, {128, 128}},  // exactly +0: still drawn, frame 0
      {0.0625f, {}},          // a zero word is idle from now on
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    sprites.clear();
    draw(steps[i].step);
    ASSERT_EQ(sprites.size(), steps[i].u.size());
    for (size_t k = 0; k < sprites.size(); ++k) EXPECT_EQ(sprites[k].u, steps[i].u[k]);
  }
  EXPECT_EQ(RF32(entry(0) + oe::kTime), kIdle);
}

TEST_F(Overlay2dTest, TheFrameIsTheSingleProductOfTimeAndRate) {
  init();
  // Must come before add: an entry copies the duration current at that moment, so a later change
  // would leave its time at 0.5.
  set_float(0.7, 29);  // rate 8 / 0.7f = 0x4136DB6E
  add(100, 50, 0);
  sprites.clear();
  // Time 0.7f - 0.4375 = 0x3E866666: times the rate it is 2.99999994, rounded to single 3.0.
  draw(0.4375f);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].u, 32u);  // frame 3, not 2
}

TEST_F(Overlay2dTest, DrawPassesTheSpriteArguments) {
  init();
  add(100, 50, 0);
  add(200, 60, 9);
  draw(0.0f);
  ASSERT_EQ(sprites.size(), 2u);
  // This refers into the vector and dangles once the size loop below clears sprites, so s must not
  // be read from there on.
  const Sprite& s = sprites[0];
  // The entry holds the centre and the quad takes its corner, so half the size comes off by
  // integer division: 29 / 2 = 14.
  EXPECT_EQ(s.x, 100 - 14);
  EXPECT_EQ(s.y, 50 - 14);
  EXPECT_EQ(s.w, 29);
  EXPECT_EQ(s.h, 29);
  EXPECT_EQ(s.tex, 7u);
  EXPECT_EQ(s.v, 64u);
  // Row 9 gives 96 and not 64 + 9 * 32 = 352, so the row is no plain multiplier of v.
  EXPECT_EQ(sprites[1].v, 96u);
  EXPECT_EQ(s.sw, 32u);
  EXPECT_EQ(s.sh, 32u);
  EXPECT_EQ(s.level, 255u);
  EXPECT_EQ(s.last, 0u);
  EXPECT_EQ(s.angle, double(kIdle));
  // Size 1 has half 0; size 4 has half 2.
  for (auto [size, half] : {std::pair{1u, 0}, std::pair{4u, 2}}) {
    sprites.clear();
    put_u8(draw2d::kOverlayListSize, uint8_t(size));
    draw(0.0f);
    EXPECT_EQ(sprites[0].x, 100 - half);
    EXPECT_EQ(sprites[0].w, int32_t(size));
  }
}

TEST_F(Overlay2dTest, AnEntryTakenBelowZeroExpiresUndrawn) {
  init();
  add(1, 2, 0);
  // 0.5 - 0.75 = -0.25 is below zero, so the entry goes idle without a last sprite.
  draw(0.75f);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(R32(entry(0) + oe::kTime), f32_bits(kIdle));
  // With another idle value, cleared entries are not idle: they expire on the first step.
  put_f32(draw2d::kImgOverlayIdle, -1.0f);
  // A step of 0 leaves the zero times at zero, not below it, so all 16 slots are drawn, including
  // the one that expired above.
  draw(0.0f);
  EXPECT_EQ(sprites.size(), 16u);  // words 0: drawn at frame 0
  sprites.clear();
  draw(0.0625f);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(RF32(entry(5) + oe::kTime), -1.0f);
}

// A texture handle of 0 ends the draw before any time is touched, so a waiting entry keeps its
// full 0.5.
TEST_F(Overlay2dTest, NothingAgesWithoutTheSpriteTexture) {
  init();
  add(1, 2, 0);
  put_u32(effects::kStatusDisplayTexture, 0);
  draw(0.1f);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(RF32(entry(0) + oe::kTime), kDefaultDuration);
}

TEST_F(Overlay2dTest, ANegativeStepAddsTime) {
  init();
  add(1, 2, 0);
  // The time runs 1.5, 2.5, 3.5, which at 16 frames per unit means frames 24, 40 and 56; u stays
  // at 0 instead of going negative.
  for (int i = 0; i < 3; ++i) draw(-1.0f);
  EXPECT_EQ(RF32(entry(0) + oe::kTime), 3.5f);
  EXPECT_EQ(sprites.size(), 3u);
  for (const Sprite& s : sprites) EXPECT_EQ(s.u, 0u);
}

TEST_F(Overlay2dTest, SetFloatChangesOrRestoresTheStyle) {
  init();
  struct Case {
    const char* what;
    double duration;
    uint32_t size;
    float want_duration;
    uint8_t want_size;
  };
  // The size is cut to its low byte before the zero test: 0x10A becomes 10, whereas 0x100 becomes
  // 0 and restores both duration and size. An idle duration restores them too; entries that copied
  // it would be skipped by draw.
  const std::vector<Case> cases = {
      {"taken", 2.0, 40, 2.0f, 40},
      {"low byte of the size", 0.25, 0x10A, 0.25f, 10},
      {"size 0 restores", 2.0, 0, kDefaultDuration, 29},
      {"size 0x100 restores", 2.0, 0x100, kDefaultDuration, 29},
      {"idle duration restores", double(kIdle), 50, kDefaultDuration, 29},
      {"rounded to single", 0.1, 5, 0.1f, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    set_float(k.duration, k.size);
    EXPECT_EQ(RF32(draw2d::kOverlayListDuration), k.want_duration);
    EXPECT_EQ(R8(draw2d::kOverlayListSize), k.want_size);
    EXPECT_EQ(RF32(draw2d::kOverlayListFrameRate), kNumerator / k.want_duration);
  }
  set_float(std::nan(""), 3);
  EXPECT_TRUE(std::isnan(RF32(draw2d::kOverlayListDuration)));  // NaN does not equal the idle value
}

TEST_F(Overlay2dTest, ClearKeepsTheRingIndexAndStyle) {
  init();
  add(1, 2, 3);
  // Both values differ from the defaults 0.5 and 29, so a clear that restored the style would
  // show.
  draw2d::overlay_list_set_float(&c, 1.0f, 12u);
  draw2d::overlay_list_clear(&c);
  EXPECT_EQ(get_bytes(draw2d::kOverlayList, 256), std::vector<uint8_t>(256, 0));
  EXPECT_EQ(R32(draw2d::kOverlayListNext), 1u);
  EXPECT_EQ(R8(draw2d::kOverlayListSize), 12u);
  EXPECT_EQ(RF32(draw2d::kOverlayListDuration), 1.0f);
  draw(0.1f);
  EXPECT_TRUE(sprites.empty());  // cleared entries are idle
}

}  // namespace
