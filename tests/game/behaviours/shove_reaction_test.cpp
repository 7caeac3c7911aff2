#include "game/behaviours/shove_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/system/debug_print.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace so = shove_object;

constexpr uint32_t kManager = 0x80500000u, kSet = 0x80500100u, kObjects = 0x80500200u;
constexpr uint32_t kNodes = 0x80510000u, kObjectBase = 0x80520000u, kStray = 0x80530000u;
constexpr uint32_t kNodeCount = 3;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;
constexpr float kHalf = 0.5f, kFlip = -1.0f, kPush = 3.0f, kSpan = 4.0f;

uint32_t node(uint32_t i) { return kNodes + sn::kSize * i; }
uint32_t object(uint32_t i) { return kObjectBase + 0x80 * i; }

class ShoveReactionTest : public ReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_floats(
        kImgReactionZero,
        {0.0f, 0, 0, kFlip, 0, 1.0f});  // kImgReactionZero, kImgReactionMinusOne, kImgReactionOne
    put_f32(kImgReactionHalf, kHalf);
    put_f32(kImgRockAmplitude, kPush);
    put_f32(kImgBossBarLeft, kSpan);
    put_v3(math::kImgUnitY, {0, 1, 0});
    put_v3(kViewPoint, {0, 0, -10});
    put_u32(kObjectGroupManager, kManager);
    put_u32(kManager + object_group_manager::kResourceSet, kSet);
    put_u32(kManager + object_group_manager::kObjects, kObjects);
    put_u32(kSet + object_group_manager::kHeaderCount, kNodeCount);
    put_u32(kSet + sys::resource_set::kElements, kNodes);
    for (uint32_t i = 0; i < kNodeCount; ++i) put_u32(kObjects + 4 * i, object(i));
    // Node 1 hangs on node 0; node 2 stands alone.
    put_u32(node(1) + sn::kOwner, node(0));
    put_u32(node(0) + sn::kFirstChild, node(1));
  }
  Fake print{sys::debug_print};
  Fake walk{math::node_tree_walk};
  Fake shape{math::shape_transform_to_world,
             [this](Ctx* c) { c->r[3] = 0x80600000u + uint32_t(shape.count() - 1); }};
};

TEST_F(ShoveReactionTest, TurnAndPushFollowTheAngleBetweenRootLineAndLineOfSight) {
  // The hit point (0, 0, 0) seen from (0, 0, -10): the line of sight is +z.
  struct Case {
    V3 root;
    float rate, speed;
  };
  for (const Case& k : {Case{{0, 0, -2}, kHalf, kPush * (1 - kHalf)},  // parallel: |d| = 1
                        Case{{-2, 0, 0}, -0.0f, kPush},                // perpendicular: d = 0
                        Case{{-3, 0, -4}, 0.8f * kHalf * kFlip, kPush * (1 - 0.8f * kHalf)},
                        Case{{3, 0, -4}, 0.8f * kHalf, kPush * (1 - 0.8f * kHalf)}}) {
    SCOPED_TRACE(k.root.x);
    put_v3(node(0) + sn::kPosition, k.root);
    put_v3(0x80540000u, {0, 0, 0});
    EXPECT_EQ(shove_hit(&c, node(0), 0x80540000u, 0, object(0), 0, 0), 0u);
    EXPECT_FLOAT_EQ(RF32(object(0) + so::kTurnRate), k.rate);
    EXPECT_FLOAT_EQ(RF32(object(0) + so::kSpeed), k.speed);
  }
  EXPECT_EQ(cues.play.count(), 4u);
}

// The push speed is speed x (1 - |d| x rate), the difference first: with a speed of 1.3 and a
// rate of 0.7, speed - speed x (|d| x rate) would round apart.
TEST_F(ShoveReactionTest, ThePushSpeedRoundsInItsOrder) {
  put_f32(kImgRockAmplitude, 1.3f);
  put_f32(kImgReactionHalf, 0.7f);
  put_v3(node(0) + sn::kPosition, {1, 0, -4});
  put_v3(0x80540000u, {0, 0, 0});
  shove_hit(&c, node(0), 0x80540000u, 0, object(0), 0, 0);
  const float turn = RF32(object(0) + so::kTurnRate);  // |d| x 0.7, positive here
  ASSERT_GT(turn, 0.0f);
  EXPECT_EQ(R32(object(0) + so::kSpeed), f32_bits(1.3f * (1.0f - turn)));
}

TEST_F(ShoveReactionTest, AHitOnAChildShovesTheRootFromTheStart) {
  put_v3(node(0) + sn::kPosition, {0, 0, -2});
  put_floats(object(0), {9, 9, 9, 9, 0, 0, 0, 0.75f});  // clock, pivot, direction, angle
  put_u32(object(0) + group_object::kStepRoutine, 0x800C0000u);
  put_u32(object(1) + group_object::kStepRoutine, 0x800C0000u);
  put_v3(0x80540000u, {0, 5, 0});
  EXPECT_EQ(shove_hit(&c, node(1), 0x80540000u, 0, object(1), 0, 0), 0u);
  EXPECT_EQ(R32(object(1) + group_object::kStepRoutine), 0u);
  EXPECT_EQ(R32(object(0) + group_object::kStepRoutine), shove_step.addr);
  EXPECT_EQ(RF32(object(0) + so::kClock), 0.0f);
  EXPECT_EQ(get_v3(object(0) + so::kPivot), (V3{0, 0, 0}));
  // The push direction drops the height of the hit point: (0, 5, 10) becomes +z.
  EXPECT_EQ(get_v3(object(0) + so::kDirection), (V3{0, 0, 1}));
  // The turn angle is kept across shoves.
  EXPECT_EQ(RF32(object(0) + so::kAngle), 0.75f);
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(0), kReactionCueBank);
  EXPECT_EQ(cues.play.call(0).arg(1), kToppleCue);
  EXPECT_EQ(print.count(), 0u);
}

TEST_F(ShoveReactionTest, ARootOutsideTheGroupIsReportedAndChangesNothingElse) {
  put_u32(kStray + sn::kOwner, 0);
  put_u32(node(2) + sn::kOwner, kStray);  // node 2 hangs on a node of no group
  put_u32(object(2) + group_object::kStepRoutine, 0x800C0000u);
  put_u32(object(0) + group_object::kStepRoutine, 0x800C0000u);
  put_f32(object(0) + so::kClock, 2.0f);
  EXPECT_EQ(shove_hit(&c, node(2), 0x80540000u, 0, object(2), 0, 0), 0u);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), kShoveNoRoot);
  EXPECT_EQ(R32(object(2) + group_object::kStepRoutine), 0u);
  EXPECT_EQ(R32(object(0) + group_object::kStepRoutine), 0x800C0000u);
  EXPECT_EQ(RF32(object(0) + so::kClock), 2.0f);
  EXPECT_EQ(cues.play.count(), 0u);
}

TEST_F(ShoveReactionTest, AFrameSlidesAndTurnsByTheFallingFactorAndRebuildsTheMatrix) {
  const uint32_t o = object(0), n = node(0);
  put_floats(o, {1, 1, 2, 3, 0, 0.6f, 0.8f, 0.25f, 0.5f, 2});
  put_v3(n + sn::kPosition, {5, 6, 7});
  put_v3(n + sn::kAngles, {0.1f, 0.2f, 0.3f});
  put_u32(o + group_object::kStepRoutine, shove_step.addr);
  shove_step(&c, n, o, 1.0f);
  // t = 2, k = 1 - 2 / 4.
  const float k = 1 - 2 / kSpan, s = k * 2;
  EXPECT_EQ(RF32(o + so::kClock), 2.0f);
  const float angle = k * 0.5f * 1 / kSpan + 0.25f;
  EXPECT_EQ(RF32(o + so::kAngle), angle);
  const V3 pos{5 + s * 0 * 1 / kSpan, 6 + 0.6f * s * 1 / kSpan, 7 + 0.8f * s * 1 / kSpan};
  EXPECT_EQ(get_v3(n + sn::kPosition), pos);
  const M44 want = mul44(
      mul44(mul44(translation(1, 2, 3), axis_rotation({0, 1, 0}, angle)), translation(-1, -2, -3)),
      angles_rotation(pos, {0.1f, 0.2f, 0.3f}, 1));
  EXPECT_EQ(get_m44(n + sn::kMatrix), want);
  ASSERT_EQ(walk.count(), 1u);
  EXPECT_EQ(walk.call(0).arg(0), node(1));
  EXPECT_EQ(R32(o + group_object::kStepRoutine), shove_step.addr);
  EXPECT_EQ(shape.count(), 0u);
}

// Each step is ((component x s) x dt) / span, the turn ((k x rate) x dt) / span + angle and
// k = 1 - t / span, each step rounded to single. With a span of 3, a clock of 0.3 and a step of
// 0.7, a rate of 1.3 over an angle of 0.02, a speed of 1.1, a direction of 1/3 on each axis and a
// start at (0.05, 0.05, 0.02), k is 0x3F2AAAAA (...AB with the quotient in double), and every
// other grouping of a step or the turn, or forming one in double, moves the angle or a
// component by an ulp or more.
TEST_F(ShoveReactionTest, TheSlideAndTurnRoundInTheirOrder) {
  const uint32_t o = object(0), n = node(0);
  const float third = 1.0f / 3.0f;
  put_f32(kImgBossBarLeft, 3.0f);
  put_floats(o, {0.3f, 0, 0, 0, third, third, third, 0.02f, 1.3f, 1.1f});
  put_v3(n + sn::kPosition, {0.05f, 0.05f, 0.02f});
  shove_step(&c, n, o, 0.7f);
  EXPECT_EQ(R32(o + so::kClock), 0x3F800000u);  // t = 0.3 + 0.7 = 1
  EXPECT_EQ(R32(o + so::kAngle), 0x3E638E36u);
  EXPECT_EQ(vecmat::v3_bits(n + sn::kPosition),
            (vecmat::Bits3{0x3DDB363Bu, 0x3DDB363Bu, 0x3D9DC597u}));
}

TEST_F(ShoveReactionTest, TheShoveEndsOnTheFrameThatReachesItsSpanAndRefreshesTheTree) {
  const uint32_t o = object(0), n = node(0);
  put_u32(n + sn::kBlock, 0x80700000u);
  put_u32(node(1) + sn::kBlock, 0x80700100u);
  put_u32(node(1) + sn::kNext, node(2));  // the walk takes the child's siblings too
  put_u32(node(2) + sn::kBlock, 0x80700200u);
  put_u32(o + group_object::kStepRoutine, shove_step.addr);
  put_f32(o + so::kClock, kSpan - 1.5f);
  shove_step(&c, n, o, 1.0f);
  EXPECT_EQ(R32(o + group_object::kStepRoutine), shove_step.addr);
  EXPECT_EQ(shape.count(), 0u);
  shove_step(&c, n, o, 0.5f);  // t = 4 exactly
  EXPECT_EQ(R32(o + group_object::kStepRoutine), 0u);
  ASSERT_EQ(shape.count(), 3u);
  EXPECT_EQ(shape.call(0).arg(0), n);
  EXPECT_EQ(shape.call(1).arg(0), node(1));
  EXPECT_EQ(shape.call(2).arg(0), node(2));
  EXPECT_EQ(R32(n + sn::kBlock), 0x80600000u);
  EXPECT_EQ(R32(node(2) + sn::kBlock), 0x80600002u);
}

TEST_F(ShoveReactionTest, TheTreeRefreshGoesDepthFirstAndPassesOverNodesWithoutAShape) {
  // a -> (b -> d, c), a's sibling e; b has no shape.
  const uint32_t a = node(0), b = node(1), cc = node(2), d = kStray, e = kStray + sn::kSize;
  put_u32(a + sn::kFirstChild, b);
  put_u32(b + sn::kFirstChild, d);
  put_u32(b + sn::kNext, cc);
  put_u32(a + sn::kNext, e);
  for (uint32_t x : {a, cc, d, e}) put_u32(x + sn::kBlock, 0x80700000u);
  node_tree_refresh(&c, a);
  std::vector<uint32_t> order;
  for (const FakeCall& call : shape.calls()) {
    order.push_back(call.arg(0));
    EXPECT_EQ(call.arg(1), 1u);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{a, d, cc, e}));
  EXPECT_EQ(R32(b + sn::kBlock), 0u);
  EXPECT_EQ(R32(d + sn::kBlock), 0x80600001u);
  // A leaf without siblings refreshes only itself.
  node_tree_refresh(&c, d);
  EXPECT_EQ(shape.count(), 5u);
  EXPECT_EQ(R32(d + sn::kBlock), 0x80600004u);
}
}  // namespace
