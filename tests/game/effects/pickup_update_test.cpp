// Pickup items: the per-frame update (time, turn, animation, placement, triggers) and the cube
// frames' 60-step animation.
#include <array>
#include <bit>
#include <vector>

#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "sdk/crt/crt.h"
#include "tests/game/effects/pickup_fixture.h"
#include "tests/support/mem_fakes.h"

namespace {
using namespace effects;
using namespace pickup_test;
namespace mr = sys::media_record;

constexpr uint32_t kView = math::kMainCamera + math::camera_record::kAim;

class PickupUpdateTest : public PickupFixture {
 protected:
  void SetUp() override {
    PickupFixture::SetUp();
    copy.body(fake_memcpy_body);
    world.body([](Ctx* k) { k->r[3] = k->r[3] + 0x100; });
  }
  Fake copy{sys::memcpy_flush};
  Fake rotate{math::mtx44_rotation_y};
  Fake world{math::shape_transform_to_world};
  Fake transform{math::mtx44_transform_point};
  Fake bind{sys::movie_texture_release_if_set};
  Fake cubes{pickup_cubes_animate};
};

TEST_F(PickupUpdateTest, TimeRunsDownAndEndsTheItem) {
  show(0, node_at(0), 0.5f);          // equal to the frame time: ends now
  show(1, node_at(1), 0.5f + 1e-6f);  // a little more: one more update
  show(2, 0, 0.25f);                  // no node: not updated
  show(3, node_at(3), 9.0f);
  put_u8(slot(3) + pi::kShown, 0);  // not shown: not updated
  mesh_props_update(&c, 0.5f);
  EXPECT_EQ(R8(slot(0) + pi::kShown), 0u);
  EXPECT_EQ(RF32(slot(0) + pi::kTime), kIdle);
  ASSERT_EQ(detach.count(), 1u);
  EXPECT_EQ(detach.call(0).arg(0), node_at(0));
  EXPECT_EQ(RF32(slot(1) + pi::kTime), (0.5f + 1e-6f) - 0.5f);
  EXPECT_GT(RF32(slot(1) + pi::kTime), 0.0f);
  EXPECT_EQ(RF32(slot(2) + pi::kTime), 0.25f);
  EXPECT_EQ(RF32(slot(3) + pi::kTime), 9.0f);
  ASSERT_EQ(world.count(), 1u);  // only the item that goes on
  EXPECT_EQ(world.call(0).arg(0), node_at(1));
  EXPECT_EQ(world.call(0).arg(1), 1u);
  EXPECT_EQ(R32(node_at(1) + sn::kBlock), node_at(1) + 0x100);
  mesh_props_update(&c, 0.5f);
  EXPECT_EQ(R8(slot(1) + pi::kShown), 0u);
  EXPECT_EQ(detach.count(), 2u);
  EXPECT_EQ(cubes.count(), 2u);
  // The last of the eleven slots runs down too; the words past it are no slot.
  show(kPickupItemCount - 1, node_at(kPickupItemCount - 1), 2.0f);
  put_u8(slot(kPickupItemCount) + pi::kShown, 1);
  put_u32(slot(kPickupItemCount) + pi::kNode, node_at(12));
  const size_t worlds = world.count();
  mesh_props_update(&c, 0.5f);
  EXPECT_EQ(RF32(slot(kPickupItemCount - 1) + pi::kTime), 1.5f);
  ASSERT_EQ(world.count(), worlds + 1);
  EXPECT_EQ(world.calls().back().arg(0), node_at(kPickupItemCount - 1));
  EXPECT_EQ(R8(slot(kPickupItemCount) + pi::kShown), 1u);
  EXPECT_EQ(detach.count(), 2u);
}

TEST_F(PickupUpdateTest, SetItemsTurnAndWrapOnce) {
  struct Case {
    float before, after;
  } cases[] = {
      {1.0f, 1.25f}, {5.5f, 5.75f}, {5.75f, 0.0f}, {5.9f, (5.9f + 0.25f) - 6.0f}, {12.5f, 6.75f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    show(4, node_at(4), 10.0f);
    put_f32(node_at(4) + sn::kAngles + 4, k.before);
    const size_t n = rotate.count();
    mesh_props_update(&c, 0.25f);
    EXPECT_EQ(RF32(node_at(4) + sn::kAngles + 4), k.after);
    ASSERT_EQ(rotate.count(), n + 1);
    EXPECT_EQ(rotate.calls().back().arg(0), node_at(4) + sn::kMatrix);
    EXPECT_EQ(rotate.calls().back().farg(0), double(k.after));
  }
  EXPECT_EQ(bind.count(), 0u);
}

TEST_F(PickupUpdateTest, ItemsFollowTheirPositionOrTheirParent) {
  const uint32_t a = node_at(0), b = node_at(1), parent = node_at(2);
  show(0, a, 10.0f);
  show(1, b, 10.0f);
  put_u32(slot(1) + pi::kParent, parent);
  put_floats(a + sn::kPosition, {1.0f, 2.0f, 3.0f});
  put_floats(a + sn::kMatrix + 48, {9.0f, 9.0f, 9.0f});
  mesh_props_update(&c, 0.5f);
  EXPECT_EQ(get_bytes(a + sn::kMatrix + 48, 12), get_bytes(a + sn::kPosition, 12));
  ASSERT_EQ(transform.count(), 1u);
  EXPECT_EQ(transform.call(0).arg(0), b + sn::kMatrix + 48);
  EXPECT_EQ(transform.call(0).arg(1), b + sn::kPosition);
  EXPECT_EQ(transform.call(0).arg(2), parent + sn::kMatrix);
  // The placement follows the turn and comes before the world shape.
  std::vector<uint32_t> order(fake_call_order().begin(), fake_call_order().end());
  const std::vector<uint32_t> expect = {
      math::mtx44_rotation_y, sys::memcpy_flush,           math::shape_transform_to_world,
      math::mtx44_rotation_y, math::mtx44_transform_point, math::shape_transform_to_world,
      pickup_cubes_animate};
  EXPECT_EQ(order, expect);
}

TEST_F(PickupUpdateTest, MadeItemsTakeTheViewAndLoopTheirAnimation) {
  const uint32_t node = node_at(0);
  const uint32_t o = sys::kFrameAnimationTable + mr::kSize * 6;
  put_u32(o + mr::kFrameCount, 3);
  show(0, node, 100.0f, 6);
  put_u32(node + sn::kMesh, mesh_at(0));
  for (uint32_t k = 0; k < 16; ++k) put_f32(kView + 4 * k, float(k) + 0.5f);
  std::vector<uint32_t> shown_frames, steps;
  for (int u = 0; u < 8; ++u) {
    mesh_props_update(&c, 0.5f);
    steps.push_back(R32(slot(0) + pi::kAnimStep));
  }
  for (const FakeCall& k : bind.calls()) {
    EXPECT_EQ(k.arg(0), mesh_at(0));
    EXPECT_EQ(k.arg(1), o);
    EXPECT_EQ(k.arg(3), 0u);
    shown_frames.push_back(k.arg(2));
  }
  EXPECT_EQ(steps, (std::vector<uint32_t>{1, 2, 3, 4, 5, 0, 1, 2}));
  EXPECT_EQ(shown_frames, (std::vector<uint32_t>{0, 1, 2, 0}));
  EXPECT_EQ(get_bytes(node + sn::kMatrix, 48), get_bytes(kView, 48));
  EXPECT_EQ(rotate.count(), 0u);
  EXPECT_EQ(RF32(node + sn::kAngles + 4), 0.0f);  // made items do not turn
}

TEST_F(PickupUpdateTest, ArmedTriggersRunDown) {
  const float times[4] = {kK, 2.0f, -0.5f, kNaN};
  for (uint32_t t = 0; t < 4; ++t) put_f32(trigger(t) + pt::kTime, times[t]);
  mesh_props_update(&c, 0.25f);
  EXPECT_EQ(RF32(trigger(0) + pt::kTime), kK - 0.25f);  // counted down, can no longer fire
  EXPECT_EQ(RF32(trigger(1) + pt::kTime), 1.75f);
  EXPECT_EQ(RF32(trigger(2) + pt::kTime), -0.5f);
  EXPECT_TRUE(std::isnan(RF32(trigger(3) + pt::kTime)));
  EXPECT_EQ(cubes.count(), 1u);
  put_f32(trigger(kPickupTriggerCount - 1) + pt::kTime, 2.0f);  // the last one, armed
  put_f32(trigger(kPickupTriggerCount) + pt::kTime, 2.0f);      // past the four: no trigger
  mesh_props_update(&c, 0.25f);
  EXPECT_EQ(RF32(trigger(kPickupTriggerCount - 1) + pt::kTime), 1.75f);
  EXPECT_EQ(RF32(trigger(kPickupTriggerCount) + pt::kTime), 2.0f);
}

// The cube frames: matrices checked as passed, colours as set.
class PickupCubeAnimateTest : public PickupFixture {
 protected:
  void SetUp() override {
    PickupFixture::SetUp();
    put_u32(kPickupCubeTexture, 77);
    multiply.body([this](Ctx* k) {
      std::array<float, 16> m{};
      for (uint32_t e = 0; e < 16; ++e) m[e] = RF32(k->r[4] + 4 * e);
      factors.push_back(m);
    });
    for (uint32_t n = 0; n < 12; ++n) put_u32(node_at(n) + sn::kMesh, mesh_at(n));
  }
  // Frame f follows item i; its faces are node_at(0..11) (A then B per face).
  void frame(uint32_t f, uint32_t item, uint8_t step, uint32_t colour) {
    put_u8(cube(f) + pc::kInUse, 1);
    put_u32(cube(f) + pc::kItem, item);
    put_u8(cube(f) + pc::kStep, step);
    put_u32(cube(f) + pc::kColour, colour);
    for (uint32_t n = 0; n < 6; ++n) {
      put_u32(cube(f) + pc::kFacesA + 4 * n, node_at(2 * n));
      put_u32(cube(f) + pc::kFacesB + 4 * n, node_at(2 * n + 1));
    }
  }
  Fake rotate{math::mtx44_rotation_y};
  Fake identity{math::mtx44_identity, [](Ctx* k) {
                  for (uint32_t e = 0; e < 16; ++e) WF32(k->r[3] + 4 * e, e % 5 == 0 ? 1.0f : 0.0f);
                }};
  Fake multiply{math::mtx44_multiply};
  Fake add{math::vec3_add};
  std::vector<std::array<float, 16>> factors;
};

TEST_F(PickupCubeAnimateTest, RisingHalfFadesScalesAndTurnsTheFaces) {
  const uint32_t item_node = node_at(20);
  show(kPickupItemCount - 1, item_node, 5.0f);      // the last item
  frame(1, kPickupItemCount - 1, 15, 0xFF804021u);  // steps to 16: ramp 16 / 32
  put_u8(cube(kPickupCubeCount) + pc::kInUse, 1);   // the byte past the last frame
  pickup_cubes_animate(&c);
  EXPECT_EQ(R8(cube(1) + pc::kStep), 16u);
  EXPECT_EQ(R8(cube(1) + pc::kInUse), 1u);
  ASSERT_EQ(rotate.count(), 1u);
  EXPECT_EQ(rotate.call(0).farg(0), double(96.0f / 60.0f));
  const uint32_t m1 = rotate.call(0).arg(0);
  // Layer B takes every byte of the colour times 0.5, truncated.
  ASSERT_EQ(rgba.count(), 6u);
  for (uint32_t n = 0; n < 6; ++n) {
    EXPECT_EQ(rgba.call(n).arg(0), mesh_at(2 * n + 1));
    EXPECT_EQ(rgba.call(n).arg(1), 0x7F402010u);
  }
  ASSERT_EQ(multiply.count(), 12u);
  ASSERT_EQ(add.count(), 12u);
  const uint32_t axis[6] = {1, 1, 0, 0, 2, 2};
  for (uint32_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const float offset = n % 2 ? -0.75f : 0.5f;
    for (uint32_t layer = 0; layer < 2; ++layer) {
      const uint32_t k = 2 * n + layer;
      const float scale = layer ? 1.5f : 1.0f;  // D - ramp on layer B
      const FakeCall& m = multiply.call(k);
      EXPECT_EQ(m.arg(0), node_at(k) + sn::kMatrix);
      EXPECT_EQ(m.arg(2), m1);
      std::array<float, 16> expect{};
      expect[0] = expect[5] = expect[10] = scale;
      expect[15] = 1.0f;
      expect[12 + axis[n]] = offset * scale;
      EXPECT_EQ(factors[k], expect);
      EXPECT_EQ(add.call(k).arg(0), node_at(k) + sn::kMatrix + 48);
      EXPECT_EQ(add.call(k).arg(1), node_at(k) + sn::kMatrix + 48);
      EXPECT_EQ(add.call(k).arg(2), item_node + sn::kMatrix + 48);
    }
  }
  EXPECT_EQ(detach.count(), 0u);
}

TEST_F(PickupCubeAnimateTest, FallingHalfAndTheCycleWrap) {
  struct Case {
    uint8_t before, after;
    uint32_t colour, faded;
    float scale, angle;
  } cases[] = {
      // v 45: ramp (60 - 45) / 32 = 0.46875; resting scale.
      {44, 45, 0x40FF0080u, 0x1E77003Cu, 1.0f, 270.0f / 60.0f},
      // v 59 wraps to 0: ramp 0, everything transparent, scale D.
      {59, 0, 0xFFFFFFFFu, 0u, 2.0f, 0.0f},
      // v 30 is the first falling step: ramp 30 / 32.
      {29, 30, 0x20u, 0x1Eu, 1.0f, 3.0f},
      // v 32: ramp 28 / 32, 255 x 0.875 = 223.125 truncated.
      {31, 32, 0x000000FFu, 0xDFu, 1.0f, 192.0f / 60.0f},
  };
  show(0, node_at(20), 5.0f);
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.before));
    factors.clear();
    frame(0, 0, k.before, k.colour);
    const size_t first = rgba.count();
    pickup_cubes_animate(&c);
    EXPECT_EQ(R8(cube(0) + pc::kStep), k.after);
    EXPECT_EQ(rgba.call(first).arg(1), k.faded);
    EXPECT_EQ(factors[1][0], k.scale);
    EXPECT_EQ(rotate.calls().back().farg(0), double(k.angle));
  }
}

TEST_F(PickupCubeAnimateTest, RampAndTurnOfOtherConstants) {
  struct Case {
    float ramp, turn;
    uint8_t before;
    uint32_t colour, faded, angle;
  } cases[] = {
      // Ramp 10 / 8 = 1.25 (A below the half cycle): 255 x 1.25 = 318 does not fit its byte.
      {8.0f, 6.0f, 9, 0x0000FF00u, 318u << 8, 0x3F800000u},
      // v 21: ramp single(21 / 30) = 0.7f, each byte times it rounds up in single
      // (10 x 0.7f = 6.9999999 gives 7); the turn single(6.1f x 21) / 60 = 0x4008A3D6 (in
      // double 0x4008A3D7).
      {30.0f, 6.1f, 20, 0x0A14C8FFu, 0x070E8CB2u, 0x4008A3D6u},
  };
  show(0, node_at(20), 5.0f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ramp);
    put_f32(kImgPickupRamp, k.ramp);
    put_f32(kImgPickupCubeTurn, k.turn);
    frame(0, 0, k.before, k.colour);
    const size_t first = rgba.count();
    pickup_cubes_animate(&c);
    EXPECT_EQ(rgba.call(first).arg(1), k.faded);
    EXPECT_EQ(float(rotate.calls().back().farg(0)), std::bit_cast<float>(k.angle));
  }
}

TEST_F(PickupCubeAnimateTest, AFrameWhoseItemEndedStopsAfterOneMoreStep) {
  show(2, node_at(20), 5.0f);
  put_u8(slot(2) + pi::kShown, 0);
  frame(0, 2, 7, 0xFFFFFFFFu);
  put_u32(node_at(3) + sn::kInstanceTable, kTable);
  put_u32(node_at(6) + sn::kInstanceTable, kTable);
  put_u32(node_at(11) + sn::kInstanceTable, kTable);  // the last face's second node
  put_u8(cube(1) + pc::kInUse, 0);                    // free frames are skipped
  put_u8(cube(1) + pc::kStep, 3);
  pickup_cubes_animate(&c);
  EXPECT_EQ(R8(cube(0) + pc::kInUse), 0u);
  EXPECT_EQ(R8(cube(0) + pc::kStep), 8u);
  ASSERT_EQ(detach.count(), 3u);
  EXPECT_EQ(detach.call(0).arg(0), node_at(3));
  EXPECT_EQ(detach.call(1).arg(0), node_at(6));
  EXPECT_EQ(detach.call(2).arg(0), node_at(11));
  EXPECT_EQ(multiply.count(), 12u);
  EXPECT_EQ(R8(cube(1) + pc::kStep), 3u);
  // Stopped: the next call leaves it alone.
  pickup_cubes_animate(&c);
  EXPECT_EQ(R8(cube(0) + pc::kStep), 8u);
  EXPECT_EQ(multiply.count(), 12u);
}

TEST_F(PickupCubeAnimateTest, AFrameOfANodelessItemStopsWithoutReadingItsNode) {
  show(4, 0, 5.0f);  // shown flag without a node cannot happen, but the slot has no node
  put_u8(slot(4) + pi::kShown, 0);
  frame(2, 4, 0, 0xFF00FF00u);
  frame(1, kPickupItemCount, 0, 0xFF00FF00u);  // an index out of range stops the frame too
  put_u32(slot(kPickupItemCount) + pi::kNode, node_at(21));  // the word past the last slot
  pickup_cubes_animate(&c);
  EXPECT_EQ(R8(cube(2) + pc::kInUse), 0u);
  EXPECT_EQ(R8(cube(1) + pc::kInUse), 0u);
  EXPECT_EQ(multiply.count(), 24u);
  EXPECT_EQ(add.count(), 0u);
}

TEST_F(PickupCubeAnimateTest, NothingRunsWithoutTheFaceTexture) {
  put_u32(kPickupCubeTexture, 0);
  show(0, node_at(20), 5.0f);
  frame(0, 0, 5, 0xFFFFFFFFu);
  pickup_cubes_animate(&c);
  EXPECT_EQ(R8(cube(0) + pc::kStep), 5u);
  EXPECT_EQ(rotate.count() + multiply.count() + rgba.count(), 0u);
}
}  // namespace
