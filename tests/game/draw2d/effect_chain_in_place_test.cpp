// effect_chain_update runs its camera projection, difference and dot product and the list's add
// in place while those routines hold their registrations and the records are plain memory.
// Forwarding fakes at the three math routines (the same bodies, called through the table) take
// the call path, and a sprite in the uncached mirror takes the checked accessors: every path
// must leave the same words in guest memory and the same registers.
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "game/draw2d/effect_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "runtime/table.h"
#include "tests/game/draw2d/screen_heap_fakes.h"
#include "tests/game/math/unit_constants.h"

namespace {
using namespace draw2d_test;
namespace cam = math::camera_record;
namespace el = draw2d::effect_list;

constexpr uint32_t kSprite = 0x80600200u;
constexpr uint32_t kMirror = 0x40000000u;  // kSprite + kMirror: the same bytes, uncached
constexpr uint32_t kStackBytes = 0x200;    // the guest stack below the top that a call may use

struct Outcome {
  uint32_t result;
  std::array<uint32_t, 5> r;  // r3..r7
  double f1;
  uint32_t lr, r1, count;
  std::vector<uint8_t> stack, vertices;
};

class EffectChainInPlaceTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(draw2d::kImgEffectCellSize, 32.0f);
    put_f32(draw2d::kImgEffectCellInset, 1.0f);
    put_f32(draw2d::kImgEffectSpriteScale, 0.5f);
    put_f32(draw2d::kImgEffectNearDepth, 0.0f);
    put_f32(draw2d::kImgEffectScreenEdge, 0.0f);
    put_f32(draw2d::kImgEffectOrthoNear, 0.001f);
    put_f32(draw2d::kImgEffectAxisAngleLow, -0.001f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_unit_constants();
    put_str(kName, "effects");
    // A perspective camera: w grows with depth, so the projection divides for real.
    const uint32_t cm = math::kMainCamera;
    put_floats(cm + cam::kWorldToScreen, {30.0f, 0.5f, 0.0f, 0.0f, 0.25f, -30.0f, 0.0f, 0.0f, 3.0f,
                                          2.0f, 0.1f, 1.0f, 320.0f, 240.0f, 0.3f, 10.0f});
    put_floats(cm + cam::kPosition, {0.53f, -1.27f, -10.3f});
    put_floats(cm + cam::kAxisZ, {0.31f, 0.17f, -0.93f});
    put_f32(cm + cam::kFovCrossTan, 0.75f);
    put_f32(cm + cam::kFovTan, 0.6f);
    load.body([](Ctx* c) { c->r[3] = 7; });
    info.body([](Ctx* c) {
      put_u32(c->r[4] + 4, 128);
      put_u32(c->r[4] + 8, 64);
      c->r[3] = 1;
    });
    slot = uint32_t(draw2d::effect_list_create(&c, kName, 0, 1, 0, 0));
    ASSERT_LT(slot, draw2d::kEffectListSlots);
  }

  // Runs the update on a sprite (at kSprite, or at its mirror) from an empty list.
  Outcome run(const std::array<float, 6>& s, uint8_t additive, uint8_t cell, uint32_t clip,
              bool mirror) {
    const uint32_t hd = R32(draw2d::kEffectListTable + 4 * slot);
    W32(hd + el::kArrayA + el::kArrCount, 0);
    W32(hd + el::kArrayB + el::kArrCount, 0);
    put_floats(kSprite, {s[0], s[1], s[2], s[3], s[4], s[5]});
    put_u32(kSprite + 24, 0x80112233u);
    put_bytes(kSprite + 28, {additive, cell, 2, 1});
    mem_fill(kTestStackTop - kStackBytes, 0xEE, kStackBytes);
    c.r[1] = kTestStackTop;
    for (uint32_t i = 3; i <= 7; ++i) c.r[i] = 0;
    set_f(c, 1, 0.0);
    Outcome o;
    o.result =
        uint32_t(draw2d::effect_chain_update(&c, slot, kSprite + (mirror ? kMirror : 0), 0, clip));
    for (uint32_t i = 0; i < 5; ++i) o.r[i] = c.r[3 + i];
    o.f1 = c.f[1][0];
    o.lr = c.lr;
    o.r1 = c.r[1];
    const uint32_t arr = hd + (additive ? el::kArrayB : el::kArrayA);
    o.count = R32(arr + el::kArrCount);
    o.stack = get_bytes(kTestStackTop - kStackBytes, kStackBytes);
    o.vertices = get_bytes(R32(arr + el::kArrAddr), 4 * draw2d::effect_vertex::kSize);
    return o;
  }

  static constexpr uint32_t kName = 0x80600400u;
  HeapFakes heap;
  Fake load{draw2d::texture_load}, info{draw2d::texture_handle_clear};
  uint32_t slot = 0;
};

void expect_same(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.r, b.r);
  EXPECT_EQ(std::bit_cast<uint64_t>(a.f1), std::bit_cast<uint64_t>(b.f1));
  EXPECT_EQ(a.lr, b.lr);
  EXPECT_EQ(a.r1, b.r1);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.stack, b.stack);
  EXPECT_EQ(a.vertices, b.vertices);
}

TEST_F(EffectChainInPlaceTest, InPlaceCallAndCheckedPathsLeaveTheSameWordsAndRegisters) {
  struct Case {
    std::array<float, 6> sprite;  // x, y, z, size x, size y, angle
    uint8_t additive, cell;
    uint32_t clip;
  } cases[] = {
      // The first and the off-screen pair's depths (p - eye) . axis round apart in single under
      // any other grouping of the sum, or with a product in double.
      {{1.8f, 2.15f, 3.0f, 1.0f, 1.5f, 0.0f}, 0, 5, 1},      // placed inside the view
      {{-0.3f, 0.7f, 12.5f, 0.25f, 0.5f, 0.0f}, 1, 9, 1},    // additive, further away
      {{400.0f, 2.2f, 3.0f, 1.0f, 1.0f, 0.0f}, 0, 0, 1},     // off the right edge: clipped
      {{400.0f, 2.2f, 3.0f, 1.0f, 1.0f, 0.0f}, 0, 0, 0},     // the same without clipping
      {{0.2f, -0.4f, 6.0f, 2.0f, 0.75f, 0.0005f}, 0, 3, 1},  // angle inside the axis band
  };
  const HostFn project = fn_resolve(math::mtx44_project_point);
  const HostFn sub = fn_resolve(math::vec3_sub), dot = fn_resolve(math::vec3_dot);
  ASSERT_NE(project, nullptr);
  // The bench of the in-place path: the routines hold their own registrations.
  ASSERT_EQ(sub, &hle_adapt<math::vec3_sub_body>);
  ASSERT_EQ(dot, &hle_adapt<math::vec3_dot_body>);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sprite[0]);
    const Outcome in_place = run(k.sprite, k.additive, k.cell, k.clip, false);
    const Outcome checked = run(k.sprite, k.additive, k.cell, k.clip, true);
    Outcome called;
    {
      Fake p{math::mtx44_project_point, [project](Ctx* t) { project(t); }};
      Fake s{math::vec3_sub, [sub](Ctx* t) { sub(t); }};
      Fake d{math::vec3_dot, [dot](Ctx* t) { dot(t); }};
      called = run(k.sprite, k.additive, k.cell, k.clip, false);
      EXPECT_EQ(p.count(), 1u);
      EXPECT_EQ(d.count(), 1u);
    }
    expect_same(in_place, called);
    expect_same(in_place, checked);
    EXPECT_EQ(in_place.count, k.clip == 0 || k.sprite[0] < 10.0f ? 4u : 0u);
  }
}
}  // namespace
