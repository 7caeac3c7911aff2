#include "game/behaviours/wobble_reaction.h"

#include <bit>
#include <cmath>

#include "game/behaviours/knock_off_reaction.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/mesh/mesh_objects.h"
#include "sdk/crt/crt.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace wo = wobble_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kChild = 0x80500600u;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;
constexpr float kStep = 0.25f, kUnit = 1.0f / 32768, kMaxLean = 0.6f, kTilt = 0.5f;
constexpr float kSpan = 2.0f, kSwingRate = 3.3f, kRockRate = 5.0f, kRadius = 1.5f;
constexpr double kSwingSize = 0.1, kRockSize = 0.2;

class WobbleReactionTest : public DrawingReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionOne, 1.0f);
    put_f32(kImgWindowCloseA, kSwingRate);
    put_f32(kImgWobbleStep, kStep);
    put_f32(kImgSpawnSize, kSpan);
    put_f32(kImgReactionRandomScale, kUnit);
    put_f32(kImgWobbleAngle, kTilt);
    put_f32(kImgFirstSpinRate, kRockRate);
    put_f32(kImgWobbleLeanMax, kMaxLean);
    put_f64(kImgWobbleSwing, kSwingSize);
    put_f64(kImgWobbleRock, kRockSize);
    put_v3(math::kImgUnitY, {0, 1, 0});
    put_v3(kViewPoint, {0, 0, -10});
    put_v3(kNode + sn::kPosition, {1, 0, 0});
    put_v3(kNode + sn::kAngles, {0.1f, 0.2f, 0.3f});
    put_u32(kNode + sn::kMesh, kMesh);
    put_f32(kMesh + mesh::mesh_object::kRadius, kRadius);
    put_u32(kNode + sn::kBlock, 0x80700000u);
  }
  // The matrix of a step at time t with the object's angles.
  M44 pose(float t) const {
    const float g = kSpan - t;
    const float lean =
        RF32(kObject + wo::kLean) + g * float(kSwingSize * std::sin(double(t * kSwingRate)));
    const float turn =
        RF32(kObject + wo::kTurn) + g * float(kRockSize * std::sin(double(1.0f + kRockRate * t)));
    return mul44(mul44(mul44(mul44(translation(0, kRadius, 0), axis_rotation({0, 1, 0}, turn)),
                             axis_rotation(get_v3(kObject + wo::kLeanAxis), lean)),
                       translation(0, -kRadius, 0)),
                 angles_rotation({1, 0, 0}, {0.1f, 0.2f, 0.3f}, 1));
  }

  Fake sine{crt::sine, [](Ctx* c) { vecmat::set_f1(c, std::sin(c->f[1][0])); }};
  Fake walk{math::node_tree_walk};
  Fake shape{math::shape_transform_to_world,
             [this](Ctx* c) { c->r[3] = 0x80600000u + uint32_t(shape.count() - 1); }};
};

TEST_F(WobbleReactionTest, EachHitLeansFurtherUpToTheLimitAndTurnsByOneStep) {
  struct Case {
    float lean;
    uint32_t draw;
    float want;
  };
  for (const Case& k : {Case{0.1f, 16384, 0.1f + (kStep * 16384 * kUnit + kStep)},
                        Case{0.0f, 0xFFFF8000u, kStep},  // only 15 bits of the draw count
                        Case{0.5f, 16384, kMaxLean}, Case{0.6f, 0, kMaxLean}}) {
    SCOPED_TRACE(k.lean);
    put_f32(kObject + wo::kLean, k.lean);
    put_f32(kObject + wo::kTurn, 1.0f);
    put_f32(kObject + wo::kClock, 1.25f);
    draws({k.draw, 0});
    EXPECT_EQ(wobble_hit(&c, kNode, 0, 0, kObject, 0, 0), 0u);
    EXPECT_EQ(RF32(kObject + wo::kLean), k.want);
    EXPECT_EQ(RF32(kObject + wo::kTurn), 1.0f + kStep);
    EXPECT_TRUE(pending.empty());
  }
}

// The lean grows by ((step x r) x unit + step) + lean and the axis turns by (r x unit) x tilt +
// tilt, each step rounded to single: with a step of 0.3, a unit of 1 / 32767, a tilt of 0.7 and
// the draws 1502 and 960, step x (r x unit), step + lean first or any product kept in double
// moves them by an ulp.
TEST_F(WobbleReactionTest, TheHitsDrawsRoundInTheirOrder) {
  put_f32(kImgWobbleStep, 0.3f);
  put_f32(kImgReactionRandomScale, 1.0f / 32767.0f);
  put_f32(kImgWobbleAngle, 0.7f);
  put_f32(kObject + wo::kLean, 0.1f);
  put_f32(kObject + wo::kTurn, 1.0f);
  draws({1502, 960});
  wobble_hit(&c, kNode, 0, 0, kObject, 0, 0);
  EXPECT_EQ(f32_bits(RF32(kObject + wo::kLean)), 0x3ED3D741u);
  const float angle = std::bit_cast<float>(0x3F38733Eu);
  EXPECT_EQ(get_v3(kObject + wo::kLeanAxis), vecmat::xform({10, 0, -1}, y_rotation(angle), false));
}

TEST_F(WobbleReactionTest, AHitDrawsALeanAxisAcrossTheLineOfSightAndAppliesThePoseAtOnce) {
  put_f32(kObject + wo::kLean, 0.1f);
  put_f32(kObject + wo::kTurn, 1.0f);
  put_f32(kObject + wo::kClock, 1.25f);
  put_u32(kNode + sn::kFirstChild, kChild);
  draws({0, 8192});
  wobble_hit(&c, kNode, 0, 0, kObject, 0, 0);
  // (view - node) = (-1, 0, -10), crossed with +y, turned about y by 8192 * unit * kImgWobbleAngle
  // + kImgWobbleAngle.
  const float angle = 8192 * kUnit * kTilt + kTilt;
  EXPECT_EQ(get_v3(kObject + wo::kLeanAxis), vecmat::xform({10, 0, -1}, y_rotation(angle), false));
  EXPECT_EQ(RF32(kObject + wo::kClock), 0.0f);
  EXPECT_EQ(get_m44(kNode + sn::kMatrix), pose(0));
  ASSERT_EQ(walk.count(), 1u);
  EXPECT_EQ(walk.call(0).arg(0), kChild);
  // The step's refresh and the hit's own.
  EXPECT_EQ(shape.count(), 2u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), wobble_step.addr);
  ASSERT_EQ(cues.play.count(), 2u);
  EXPECT_EQ(cues.play.call(0).arg(1), kToppleCue);
  EXPECT_EQ(cues.play.call(1).arg(1), kKnockOffCue);
  EXPECT_EQ(cues.play.call(1).arg(0), kReactionCueBank);
}

TEST_F(WobbleReactionTest, TheWobbleDiesAwayAndEndsWithOneMoreRefreshWithoutANewPose) {
  put_f32(kObject + wo::kLean, 0.3f);
  put_f32(kObject + wo::kTurn, 0.1f);
  put_v3(kObject + wo::kLeanAxis, {0, 0, 1});
  // A clock of 1.3 with a swing rate of 3.3: t x rate, 1 + rate x t and each angle's
  // lean + (span - t) x size x sine round in single; the pose's angles move by an ulp where any
  // of them is formed in double.
  put_f32(kObject + wo::kClock, 1.3f);
  put_u32(kObject + group_object::kStepRoutine, wobble_step.addr);
  wobble_step(&c, kNode, kObject, 0.7f);
  const M44 last = pose(1.3f);
  EXPECT_EQ(get_m44(kNode + sn::kMatrix), last);
  ASSERT_EQ(math_fakes.rotation_axis.count(), 2u);
  EXPECT_EQ(f32_bits(float(math_fakes.rotation_axis.call(0).farg(0))), 0x3E6CDF28u);  // turn
  EXPECT_EQ(f32_bits(float(math_fakes.rotation_axis.call(1).farg(0))), 0x3E71D1DEu);  // lean
  EXPECT_EQ(RF32(kObject + wo::kClock), 2.0f);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), wobble_step.addr);
  EXPECT_EQ(shape.count(), 1u);
  wobble_step(&c, kNode, kObject, 0.5f);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
  EXPECT_EQ(RF32(kObject + wo::kClock), 2.0f);
  EXPECT_EQ(get_m44(kNode + sn::kMatrix), last);
  EXPECT_EQ(shape.count(), 2u);
  // The lean angles stay.
  EXPECT_EQ(RF32(kObject + wo::kLean), 0.3f);
  EXPECT_EQ(RF32(kObject + wo::kTurn), 0.1f);
}
}  // namespace
