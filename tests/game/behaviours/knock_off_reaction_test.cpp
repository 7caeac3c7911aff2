/*
 * Runs the two knock-off hit routines and the flight step against records laid out by hand in
 * guest memory, then reads the results back from the same addresses. A hit turns random draws and
 * the shot line into velocity, spin and angle rates in the object record and installs the step
 * routine there. The step moves the node from that record until the end test or the view test
 * stops it. The routines' constants sit in guest memory too, so the fixture writes them before any
 * call. The last test drives the same cycle through the object group manager.
 */
#include "game/behaviours/knock_off_reaction.h"

#include <bit>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "game/system/scene_nodes.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace ko = knock_off_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kPoint = 0x80500600u, kVector = 0x80500610u, kShape = 0x80500800u;
constexpr uint32_t kNewShape = 0x80500900u, kOwner = 0x80500A00u;
// kSide, kUp, kLift and kSpinUnit are powers of two, so scaling by them adds no rounding of its
// own and the tests can compare floats with exact equality.
constexpr float kSpread = 0.001f, kSide = 0.125f, kUp = 0.5f, kLift = 2.0f, kSpinUnit = 0.25f;
constexpr float kRate = 0.01f, kDrag = 0.9f, kGravity = 9.8f;

class KnockOffTest : public DrawingReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionOne, 1.0f);
    put_f32(kImgLiftSpeed, kLift);
    put_f32(kImgFlightTime, kUp);
    put_f32(kImgReactionRandomScale, kSpread);
    put_f32(kImgBlastAngle, kSpinUnit);
    // Five consecutive floats: the side factor of the throw, the scale of the angle rates, the
    // drag, the value stored as kHitValue (7) and the gravity that the step applies.
    put_floats(kImgWobbleAngle, {kSide, kRate, kDrag, 7.0f, kGravity});
    // With the hit point at (1, 2, 0) this makes the shot line, point minus camera, (1, 2, 10),
    // from which the expected cross products are worked.
    put_v3(math::kMainCamera + math::camera_record::kPosition, {0, 0, -10});
    put_v3(kImgReactionAxis, {0, 0, 1});
    put_v3(math::kImgUnitY, {0, 1, 0});
    put_u32(kNode + sn::kMesh, kMesh);
    put_f32(kMesh + mesh::mesh_object::kRadius, 3.0f);
    put_v3(kPoint, {1, 2, 0});
    put_v3(kVector, {0.6f, 0, -0.8f});
  }

  Fake copy{sys::memcpy_flush, fake_memcpy_body};
  Fake free_{sys::mem_free};
  // Clearing the owner word matters to the relaunch test: the second hit must find a node without
  // an owner.
  Fake unlink{sys::object_unlink_from_owner, [](Ctx* c) { W32(c->r[3] + sn::kOwner, 0); }};
  Fake shape{math::shape_transform_to_world, [](Ctx* c) { c->r[3] = kNewShape; }};
  Fake view{flow::view_depth_test};
};

TEST_F(KnockOffTest, EachHitRoutineAlternatesItsOwnAxisAndPlaysItsCues) {
  struct Case {
    bool second;
    uint32_t toggle;
  };
  for (const Case& k : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
    SCOPED_TRACE(k.second * 2 + k.toggle);
    const uint32_t own = k.second ? kKnockOffToggleB : kKnockOffToggle;
    const uint32_t other = k.second ? kKnockOffToggle : kKnockOffToggleB;
    put_u32(own, k.toggle);
    // The routines write 0 or 1 to a toggle, so a 7 that survives shows that the other routine's
    // toggle was left alone.
    put_u32(other, 7);
    // The draws are consumed in this order: velocity x, y and z, the spin speed, then the three
    // angle rates.
    draws({100, 200, 300, 5, 10, 20, 30});
    const size_t cues_before = cues.play.count();
    const uint32_t r = k.second ? knock_off_hit_b(&c, kNode, kPoint, kVector, kObject, 0, 0)
                                : knock_off_hit(&c, kNode, kPoint, kVector, kObject, 0, 0);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(R32(own), k.toggle == 1 ? 0u : 1u);
    EXPECT_EQ(R32(other), 7u);
    std::vector<uint32_t> played;
    for (size_t i = cues_before; i < cues.play.count(); ++i) {
      EXPECT_EQ(cues.play.call(i).arg(0), kReactionCueBank);
      played.push_back(cues.play.call(i).arg(1));
    }
    const std::vector<uint32_t> want = k.second
                                           ? std::vector<uint32_t>{kKnockOffCueB}
                                           : std::vector<uint32_t>{kKnockOffCue, kKnockOffCueB};
    EXPECT_EQ(played, want);
    // The shot line (1, 2, 10) crossed with (0, 0, 1) or (0, 1, 0).
    const V3 cross = k.toggle == 1 ? V3{2, -1, 0} : V3{-10, 0, 1};
    // Only x and z take the cross product. The height is the lift plus its own draw, 2 + 200 x
    // 0.001 x 0.5 = 2.1, whichever axis was used.
    const V3 v = get_v3(kObject + ko::kVelocity);
    EXPECT_EQ(v.x, cross.x + 100.0f * kSpread * kSide);
    EXPECT_EQ(v.y, kLift + 200.0f * kSpread * kUp);
    EXPECT_EQ(v.z, cross.z + 300.0f * kSpread * kSide);
    EXPECT_EQ(get_v3(kObject + ko::kSpinAxis), (V3{0.6f, 0, -0.8f}));
    EXPECT_EQ(RF32(kObject + ko::kSpinAngle), 0.0f);
    // The draw of 5 passes its mask unchanged, giving (5 + 2) x 0.25 = 1.75; the lift constant
    // doubles as the base of the spin speed.
    EXPECT_EQ(RF32(kObject + ko::kSpinSpeed), (5.0f + kLift) * kSpinUnit);
    EXPECT_EQ(get_v3(kObject + ko::kAngleRates), (V3{kRate * 10, kRate * 20, kRate * 30}));
    EXPECT_EQ(RF32(kObject + ko::kDrag), kDrag);
    EXPECT_EQ(RF32(kObject + ko::kHitValue), 7.0f);
    EXPECT_EQ(RF32(kObject + ko::kEndTest), 0.0f);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), knock_off_step.addr);
    EXPECT_TRUE(pending.empty());
  }
}

// The throw adds u x scale x side to x and z and sets y to lift + u x scale x up, the products
// from the left, each rounded to single: with a scale of 1 / 32767, a side factor of 0.13 and
// an up factor of 0.7, and a line whose cross product is (0, 0, 1), x is 0x3B06F1B2 (...B1 in
// double or as u x (scale x side)), y 0x4001C004 (...03 in double, with the second product in
// double or regrouped), z 0x3F80F31C (...1B regrouped).
TEST_F(KnockOffTest, TheThrowsDrawsRoundInTheirOrder) {
  const float k = 1.0f / 32767.0f;
  put_f32(kImgReactionRandomScale, k);
  put_f32(kImgWobbleAngle, 0.13f);
  put_f32(kImgFlightTime, 0.7f);
  put_u32(kKnockOffToggle, 0);
  // Level with the camera in z, the point gives the line (1, 2, 0), whose cross product with (0,
  // 1, 0) is (0, 0, 1).
  put_v3(kPoint, {1, 2, -10});
  draws({519, 1280, 1870, 5, 10, 20, 30});
  knock_off_hit(&c, kNode, kPoint, kVector, kObject, 0, 0);
  EXPECT_EQ(vecmat::v3_bits(kObject + ko::kVelocity),
            (vecmat::Bits3{0x3B06F1B2u, 0x4001C004u, 0x3F80F31Cu}));
}

TEST_F(KnockOffTest, RandomPartsAreMaskedBeforeUse) {
  // rand & 5 gives one of four spin speeds; the angle rates take the low byte; the velocity's
  // parts take 15 bits.
  struct Case {
    uint32_t draw;
    float speed_bits;
  };
  // The mask 5 keeps bits 0 and 2, so 0x7FFA gives 0, 0x7FFB gives 1, 0x7FFE gives 4 and 0x7FFF
  // gives 5. Bit 1 is dropped, which is why 0x2 gives 0 and 0x3 gives 1.
  for (const Case& k : {Case{0x7FFA, 0}, Case{0x7FFB, 1}, Case{0x7FFE, 4}, Case{0x7FFF, 5},
                        Case{0x2, 0}, Case{0x3, 1}}) {
    put_u32(kKnockOffToggle, 0);
    // 0x18000 has only bits 15 and 16 set, so the first draw shrinks to 4 in 15 bits. The low
    // bytes of the last three are 255, 0 and 255.
    draws({0x18000u + 4, 0, 0, k.draw, 0x1FF, 0x100, 0xFF});
    knock_off_hit(&c, kNode, kPoint, kVector, kObject, 0, 0);
    EXPECT_EQ(RF32(kObject + ko::kSpinSpeed), (k.speed_bits + kLift) * kSpinUnit);
    EXPECT_EQ(RF32(kObject + ko::kVelocity), -10.0f + 4.0f * kSpread * kSide);
    EXPECT_EQ(get_v3(kObject + ko::kAngleRates), (V3{kRate * 255, 0, kRate * 255}));
  }
}

TEST_F(KnockOffTest, OnlyANodeWithAnOwnerIsUnlinkedAndTakesItsWorldPlace) {
  for (uint32_t owner : {kOwner, 0u}) {
    SCOPED_TRACE(owner);
    put_u32(kNode + sn::kOwner, owner);
    put_u32(kNode + sn::kBlock, kShape);
    put_m44(kNode + sn::kMatrix, {0.5f, 0.25f, 0.125f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});
    put_v3(kNode + sn::kPosition, {1, 1, 1});
    put_v3(kNode + sn::kAngles, {9, 9, 9});
    const size_t unlinks = unlink.count(), frees = free_.count();
    knock_off_hit(&c, kNode, kPoint, kVector, kObject, 0, 0);
    EXPECT_EQ(unlink.count() - unlinks, owner ? 1u : 0u);
    EXPECT_EQ(get_v3(kNode + sn::kPosition), (owner ? V3{4, 5, 6} : V3{1, 1, 1}));
    EXPECT_EQ(get_v3(kNode + sn::kAngles), (owner ? V3{0.5f, 0.25f, 0.125f} : V3{9, 9, 9}));
    ASSERT_EQ(free_.count(), frees + 1);
    EXPECT_EQ(free_.calls().back().arg(0), kShape);
    EXPECT_EQ(free_.calls().back().arg(1), 4u);
    EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
  }
}

TEST_F(KnockOffTest, StepMovesWithTheOldVelocityThenAppliesGravityAndDrag) {
  put_v3(kObject + ko::kVelocity, {1, 2, 3});
  put_v3(kObject + ko::kAngleRates, {0.5f, -1, 2});
  put_v3(kObject + ko::kSpinAxis, {0, 0, 1});
  put_f32(kObject + ko::kSpinAngle, 0.75f);
  put_f32(kObject + ko::kSpinSpeed, 4.0f);
  put_f32(kObject + ko::kDrag, kDrag);
  put_f32(kObject + ko::kEndTest, 0.0f);
  put_u32(kObject + group_object::kStepRoutine, knock_off_step.addr);
  put_v3(kNode + sn::kPosition, {10, 20, 30});
  put_v3(kNode + sn::kAngles, {0.1f, 0.2f, 0.3f});
  put_u32(kNode + sn::kFlags, 0);
  put_f32(kObject + ko::kHitValue, 5.0f);
  put_f32(kNode + sn::kAngles + 12, 1.0f);  // the word past the angles
  view.returns(0);
  const float dt = 0.3f;
  knock_off_step(&c, kNode, kObject, dt);
  // Position and angles advance by the rates from before this step: y is 20 + 2 x 0.3 = 20.6, not
  // a move with the velocity already reduced by gravity.
  const V3 pos{10 + 1 * dt, 20 + 2 * dt, 30 + 3 * dt};
  const V3 angles{0.1f + 0.5f * dt, 0.2f + -1.0f * dt, 0.3f + 2.0f * dt};
  EXPECT_EQ(get_v3(kNode + sn::kPosition), pos);
  EXPECT_EQ(get_v3(kNode + sn::kAngles), angles);
  EXPECT_EQ(RF32(kNode + sn::kAngles + 12), 1.0f);
  EXPECT_EQ(RF32(kObject + ko::kSpinAngle), 0.75f + 4.0f * dt);
  // The matrix takes the spin angle from before the step, 0.75, but the angles and position from
  // after it; its translation is then the new position outright.
  M44 want = vecmat::mul44(axis_rotation({0, 0, 1}, 0.75f), angles_rotation(pos, angles, 1));
  want[12] = pos.x, want[13] = pos.y, want[14] = pos.z;
  EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(want));
  EXPECT_EQ(R32(kNode + sn::kBlock), kNewShape);
  EXPECT_EQ(shape.calls().back().arg(1) & 0xFF, 1u);
  const float vy = std::bit_cast<float>(0xBF70A3D8u);  // 2 - 9.8 x 0.3 (...DA in double)
  // Gravity comes first and drag scales the result, so y ends near -0.94 x 0.9 = -0.846.
  EXPECT_EQ(get_v3(kObject + ko::kVelocity), (V3{1 * kDrag, vy * kDrag, 3 * kDrag}));
  ASSERT_EQ(view.count(), 1u);
  EXPECT_EQ(view.call(0).arg(0), kNode + sn::kPosition);
  EXPECT_EQ(view.call(0).arg(1), 0u);
  EXPECT_EQ(float(view.call(0).farg(0)), 3.0f);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), knock_off_step.addr);
  EXPECT_EQ(R32(kNode + sn::kFlags), 0u);
  EXPECT_EQ(free_.count(), 0u);
}

TEST_F(KnockOffTest, TheFlightEndsOutOfViewOrPastTheEndTest) {
  struct Case {
    float end_test;
    uint32_t outside;
    bool ends;
    size_t view_tests;
  };
  // The end test is strict against 1: a value of 2 ends the flight before the view test is asked,
  // while exactly 1 lets it go on to that test.
  for (const Case& k : {Case{0.0f, 1, true, 1}, Case{2.0f, 0, true, 0}, Case{1.0f, 0, false, 1},
                        Case{0.0f, 0, false, 1}}) {
    SCOPED_TRACE(k.end_test);
    put_f32(kObject + ko::kEndTest, k.end_test);
    put_f32(kObject + ko::kDrag, 1.0f);
    put_u32(kObject + group_object::kStepRoutine, knock_off_step.addr);
    put_u32(kNode + sn::kFlags, 0x1);
    view.returns(k.outside);
    const size_t views = view.count(), frees = free_.count();
    knock_off_step(&c, kNode, kObject, 0.1f);
    EXPECT_EQ(view.count() - views, k.view_tests);
    EXPECT_EQ(R32(kNode + sn::kFlags), k.ends ? 0x21u : 0x1u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.ends ? 0u : knock_off_step.addr);
    EXPECT_EQ(R32(kNode + sn::kBlock), k.ends ? 0u : kNewShape);
    // The fourth case starts with the shape left by the third, and replacing it makes no free call
    // from the step.
    EXPECT_EQ(free_.count() - frees, k.ends ? 1u : 0u);
    if (k.ends) {
      // The block was 0 when the second case began, so the shape freed is one that the same step
      // had just made.
      EXPECT_EQ(free_.calls().back().arg(0), kNewShape);
    }
  }
}
// ---- through the group manager ----

TEST_F(KnockOffTest, AHitDuringTheFlightRelaunchesFromWhereTheObjectIs) {
  put_single_object_group(kNode, kObject);
  put_u32(kObject + group_object::kHitRoutine, knock_off_hit_b.addr);
  put_u32(kNode + sn::kOwner, kOwner);
  put_m44(kNode + sn::kMatrix, translation(4, 5, 6));
  put_u32(kKnockOffToggleB, 0);
  view.returns(0);
  auto shoot = [&] { return object_group_service(&c, 0, kPoint, kVector, 0, 0); };
  EXPECT_EQ(shoot(), 2);
  EXPECT_EQ(unlink.count(), 1u);
  EXPECT_EQ(get_v3(kNode + sn::kPosition), (V3{4, 5, 6}));
  for (int i = 0; i < 3; ++i) object_group_update(&c, 0, 0.1f);
  const V3 flown = get_v3(kNode + sn::kPosition);
  EXPECT_NE(flown, (V3{4, 5, 6}));
  EXPECT_EQ(shoot(), 2);
  EXPECT_EQ(unlink.count(), 1u);  // no owner any more
  // The second hit keeps the node's own position, because only a node with an owner has its place
  // read from the matrix.
  EXPECT_EQ(get_v3(kNode + sn::kPosition), flown);
  EXPECT_EQ(R32(kKnockOffToggleB), 0u);  // 0 -> 1 -> 0
  EXPECT_EQ(R32(kKnockOffToggle), 0u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), knock_off_step.addr);
  view.returns(1);
  object_group_update(&c, 0, 0.1f);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
  EXPECT_EQ(R32(kNode + sn::kFlags) & sn::kFlagSkipped, sn::kFlagSkipped);
}
}  // namespace
