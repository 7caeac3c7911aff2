/*
 * Tests the table of moving HUD items by running the add, step and draw calls on records laid out
 * in guest memory. The fixture writes the limits, the gravity and one picture entry per kind, and
 * sets each record's life to the rest value. Adding fills a record, stepping ages and moves it,
 * and drawing turns live records into quads. A fake takes the place of the quad call and keeps its
 * arguments, so the drawing test can compare the whole list of quads in order.
 */
#include "game/play/hud_items.h"

#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "tests/support/guest_test.h"

namespace {
namespace hi = play::hud_item;
namespace it = play::hud_item_texture;

// The rest value lies below the free limit, so a record at rest counts as free, and a retired item
// (-1) can be told from one whose life merely ran down to 0.
constexpr float kRest = -1.0f, kFree = 0.0f, kLife = 2.0f, kGravity = 10.0f;

// An index of hi::kCount gives the address just past the table, which the last-record test uses on
// purpose.
uint32_t item(uint32_t i) { return play::kHudItems + i * hi::kSize; }

// A recorded quad2d_add_colour call, stack words included.
struct Quad {
  // The fake fills this by position, so the fields must stay in the order of the call's arguments,
  // with the angle last.
  int32_t x, y, w, h;
  uint32_t tex;
  int32_t su, sv, sw, sh;
  uint32_t level, mode;
  float angle;
  bool operator==(const Quad&) const = default;
};

class HudItemsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(play::kImgHudRest, kRest);
    put_f32(play::kImgHudItemFree, kFree);
    put_f32(play::kImgHudUnit, kLife);
    put_f32(play::kImgHudItemGravity, kGravity);
    // With the whole table at rest, successive adds take records 0, 1, 2 and so on; the drawing
    // test counts on this.
    for (uint32_t i = 0; i < hi::kCount; ++i) put_f32(item(i) + hi::kLife, kRest);
    for (uint32_t k = 0; k < it::kCount; ++k) {
      const uint32_t t = play::kHudItemTextures + k * it::kSize;
      // Each kind gets its own size and handle, so a quad shows which entry it came from: kind 3
      // is 40 by 13 with handle 0x43.
      put_u32(t + it::kWidth, 16 + 8 * k);
      put_u32(t + it::kHeight, 10 + k);
      put_u32(t + it::kHandle, 0x40 + k);
    }
  }
  std::vector<Quad> quads;
  // Eight integer arguments arrive in r3 to r10, three more on the stack from sp + 8, and the
  // angle in f1. The level and the mode are cut to their low byte, so their upper bits are not
  // compared.
  Fake quad{draw2d::quad2d_add_colour, [this](Ctx* k) {
              const uint32_t sp = k->r[1];
              quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]),
                               int32_t(k->r[6]), k->r[7], int32_t(k->r[8]), int32_t(k->r[9]),
                               int32_t(k->r[10]), int32_t(R32(sp + 8)), R32(sp + 12) & 0xFF,
                               R32(sp + 16) & 0xFF, float(k->f[1][0])});
            }};
  // The last four arguments are the x and y speeds, the angle and the spin. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void add(uint32_t kind, uint8_t mirrored, float x, float y) {
    ASSERT_EQ(play::hud_item_add(&c, kind, mirrored, x, y, 3.0f, -4.0f, 0.5f, 1.5f), 1);
  }
};

TEST_F(HudItemsTest, AddTakesTheFirstFreeRecordOrTheOneWithLeastLife) {
  struct Case {
    std::string name;
    std::vector<std::pair<uint32_t, float>> lives;  // records given a life (others idle)
    bool all_alive;
    uint32_t taken;
  };
  const Case cases[] = {
      {"all idle: the first", {}, false, 0},
      {"the first free after live ones", {{0, 1.0f}, {1, 0.5f}}, false, 2},
      {"a life at the free limit is free", {{0, kFree}}, false, 0},
      {"a life below the free limit is free", {{0, 1.0f}, {1, -0.5f}}, false, 1},
      {"all alive: the least life", {{7, 0.125f}, {20, 0.25f}}, true, 7},
      {"all alive: the first of equal lives", {{9, 0.125f}, {4, 0.125f}}, true, 4},
      {"only the last free", {}, false, hi::kCount - 1},
      {"all alive: the least life in the last", {{hi::kCount - 1, 0.125f}}, true, hi::kCount - 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The case before left a started record behind, so the whole table is written again.
    for (uint32_t i = 0; i < hi::kCount; ++i)
      put_f32(item(i) + hi::kLife, k.all_alive ? 1.0f : kRest);
    for (auto [i, life] : k.lives) put_f32(item(i) + hi::kLife, life);
    // Records before the expected one that are still at rest are made live, while lives named by
    // the case stay. For "only the last free" this fills 0 to kCount - 2 with 1.0 and leaves one
    // free record.
    if (!k.all_alive)
      for (uint32_t i = 0; i < k.taken; ++i)
        if (RF32(item(i) + hi::kLife) == kRest) put_f32(item(i) + hi::kLife, 1.0f);
    add(2, 1, 100.5f, 200.25f);
    const uint32_t e = item(k.taken);
    EXPECT_EQ(RF32(e + hi::kLife), kLife);
    EXPECT_EQ(R32(e + hi::kKind), 2u);
    EXPECT_EQ(RF32(e + hi::kX), 100.5f);
    EXPECT_EQ(RF32(e + hi::kY), 200.25f);
    EXPECT_EQ(RF32(e + hi::kVx), 3.0f);
    EXPECT_EQ(RF32(e + hi::kVy), -4.0f);
    EXPECT_EQ(RF32(e + hi::kAngle), 0.5f);
    EXPECT_EQ(RF32(e + hi::kSpin), 1.5f);
    EXPECT_EQ(R8(e + hi::kMirrored), 1u);
    // No case sets a life of 2, so a record holding kLife can only come from this add.
    uint32_t started = 0;
    for (uint32_t i = 0; i < hi::kCount; ++i) started += RF32(item(i) + hi::kLife) == kLife;
    EXPECT_EQ(started, 1u) << "one record is written";
  }
}

TEST_F(HudItemsTest, StepMovesLiveItemsAndRetiresSpentOnes) {
  struct Case {
    std::string name;
    float life, step;
    bool moved;
    float life_after;
  };
  const Case cases[] = {
      {"a live item moves", 1.0f, 0.25f, true, 0.75f},
      {"a life equal to the step dies unmoved", 0.25f, 0.25f, false, kRest},
      {"a life below the step dies unmoved", 0.125f, 0.25f, false, kRest},
      {"an idle item stays", kRest, 0.25f, false, kRest},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t e = item(5);
    put_f32(e + hi::kLife, k.life);
    // Six floats in a row from kX: x, y, x speed, y speed, angle, spin.
    put_floats(e + hi::kX, {10.0f, 20.0f, 4.0f, -8.0f, 1.0f, 2.0f});
    play::hud_items_step(&c, k.step);
    EXPECT_EQ(RF32(e + hi::kLife), k.life_after);
    // The position moves by the speed from before the step: y becomes 20 - 8 x 0.25 = 18, and then
    // the y speed becomes -8 + 10 x 0.25 = -5.5. Applying gravity first would give y = 18.625.
    const float s = k.step;
    const std::vector<float> want =
        k.moved ? std::vector<float>{10.0f + 4.0f * s,     20.0f + -8.0f * s, 4.0f,
                                     -8.0f + kGravity * s, 1.0f + 2.0f * s,   2.0f}
                : std::vector<float>{10.0f, 20.0f, 4.0f, -8.0f, 1.0f, 2.0f};
    // Exact comparison holds because these values and their products are exact in single
    // precision.
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(RF32(e + hi::kX + 4 * f), want[f]) << f;
  }
  // A step of 0.3f: each product is rounded to single before its sum (0.3f + single(1.3f x
  // 0.3f), 0.1f + single(0.3f x 0.3f), 0.3f + single(10 x 0.3f), 1.1f + single(1.7f x 0.3f));
  // summed in double each would round to the neighbouring value.
  const uint32_t e = item(5);
  put_f32(e + hi::kLife, 1.0f);
  put_floats(e + hi::kX, {0.3f, 0.1f, 1.3f, 0.3f, 1.1f, 1.7f});
  play::hud_items_step(&c, 0.3f);
  EXPECT_EQ(f32_bits(RF32(e + hi::kLife)), 0x3F333333u);
  // The x speed and the spin, third and sixth here, must come through a step unchanged.
  const uint32_t want[6] = {0x3F30A3D8u, 0x3E428F5Cu, f32_bits(1.3f),
                            0x40533333u, 0x3FCE147Cu, f32_bits(1.7f)};
  for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(f32_bits(RF32(e + hi::kX + 4 * f)), want[f]) << f;
}

TEST_F(HudItemsTest, TheLastRecordIsSteppedAndDrawn) {
  const uint32_t e = item(hi::kCount - 1);
  put_f32(e + hi::kLife, 1.0f);
  put_floats(e + hi::kX, {10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  put_u32(e + hi::kKind, 2);
  const uint32_t past = item(hi::kCount);  // a live-looking word past the table is not stepped
  // A loop running one record too far would turn this 1.0 into 0.75.
  put_f32(past + hi::kLife, 1.0f);
  play::hud_items_step(&c, 0.25f);
  EXPECT_EQ(RF32(e + hi::kLife), 0.75f);
  EXPECT_EQ(RF32(past + hi::kLife), 1.0f);
  play::hud_items_draw(&c);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].tex, 0x42u);
}

TEST_F(HudItemsTest, DrawGroupsByKindAndFlipsMirroredItems) {
  // Added out of kind order; the idle records (kind 0) are not drawn.
  add(3, 0, 5.75f, 6.5f);
  // Drawing cuts coordinates towards zero: -2.5 becomes -2, not -3, and 300.9 becomes 300.
  add(1, 1, -2.5f, 300.9f);
  add(0, 0, 40.0f, 50.0f);
  add(1, 0, 7.0f, 8.0f);
  put_u32(item(4) + hi::kKind, 4);  // the first kind without a picture is never drawn
  put_f32(item(4) + hi::kLife, 1.0f);
  play::hud_items_draw(&c);
  // A mirrored item reads its picture from the right edge with a negative width: for kind 1, 24
  // wide, the source starts at 24 and runs -24. The place and size on the screen stay the same.
  auto q = [](uint32_t kind, int32_t x, int32_t y, bool mirrored) {
    const int32_t w = int32_t(16 + 8 * kind), h = int32_t(10 + kind);
    return Quad{x, y, w, h, 0x40 + kind, mirrored ? w : 0, 0, mirrored ? -w : w, h, 255, 0, 0.5f};
  };
  // Kinds come in rising order, and within kind 1 the records keep their table order, so the
  // mirrored one, added earlier, comes first.
  EXPECT_EQ(quads, (std::vector<Quad>{q(0, 40, 50, false), q(1, -2, 300, true), q(1, 7, 8, false),
                                      q(3, 5, 6, false)}));
}
}  // namespace
