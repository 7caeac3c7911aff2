/*
 * Drives the spin flight's hit and step routines directly on one node and its object in guest
 * memory, with the random draws, matrix helpers and detach call faked. A hit turns nine draws into
 * two unit axes and a velocity, sets two spin rates, zeroes the clock and installs the step. The
 * step reads those fields back to move the node, rebuild its matrix and world shape and, past the
 * flight time, detach it. Since the object's fields carry everything from hit to step, a test can
 * fill them by hand and skip the hit.
 */
#include "game/behaviours/spin_flight.h"

#include <vector>

#include "game/behaviours/launch_reaction.h"
#include "game/behaviours/object_groups.h"
#include "game/system/registry.h"
#include "tests/game/behaviours/flight_reaction_fakes.h"

namespace {
using namespace behaviours;
using namespace flight_test;
namespace sn = scene_node;
namespace sf = launch_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kShape = 0x80500700u;

class SpinFlightTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The pool goes in first, so that the flight time written after it holds; the step cases below
    // are built around 3.0.
    put_pool();
    put_f32(kImgFlightTime, 3.0f);  // the flight time
    put_v3(kNode + sn::kPosition, {10, 20, 30});
    put_v3(kNode + sn::kAngles, {0.1f, 0.2f, 0.3f});
    put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
    m.world_shape.returns(kShape);
  }
  RandQueue rnd;
  FlightMath m;
  Fake detach{sys::instance_detach};
};

TEST_F(SpinFlightTest, HitDrawsNineValuesForAxesRatesAndVelocity) {
  // The low 15 bits of each draw count.
  rnd.values = {0x8001, 2, 3, 4, 5, 6, 7, 8, 0x7FFF9};
  EXPECT_EQ(spin_flight_hit(&c, kNode, 0x80500600u, 0x80500610u, kObject, 0, 0), 0u);
  EXPECT_TRUE(rnd.values.empty());
  const float k = K(kImgReactionRandomScale);
  // Draws are used in order, three per axis, and each axis is normalised. The first draw, 0x8001,
  // counts as 1 once bit 15 is masked off.
  EXPECT_EQ(get_v3(kObject + sf::kAxis1), normalized({k * 1, k * 2, k * 3}));
  EXPECT_EQ(get_v3(kObject + sf::kAxis2), normalized({k * 4, k * 5, k * 6}));
  EXPECT_EQ(RF32(kObject + sf::kRate1), K(kImgFirstSpinRate) * K(kImgReactionMinusOne));
  EXPECT_EQ(RF32(kObject + sf::kRate2), K(kImgSecondSpinRate));
  // The mask leaves 0x7FF9, or 32761, of the last draw.
  const float r9 = float(0x7FFF9 & 0x7FFF);
  // Draws 7 to 9 give the velocity. Only x and z carry the spread; y is the lift plus the scaled
  // draw.
  EXPECT_EQ(get_v3(kObject + sf::kVelocity),
            (V3{K(kImgFinaleFraction) + (7.0f * K(kImgFlightSpread)) * k,
                K(kImgSpinFlightLift) + 8.0f * k,
                K(kImgFinaleFraction) + k * (r9 * K(kImgFlightSpread))}));
  EXPECT_EQ(RF32(kObject + sf::kTime), 0.0f);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), spin_flight_step.addr);
  // The hit routine stays in place, so a node already in flight can be hit again.
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0x80700000u);
  EXPECT_EQ(detach.count(), 0u);
}

// The velocity draws base + (r x spread) x scale, lift + r x scale and base + scale x (r x
// spread), each product rounded to single: with a scale of 1 / 32767, a spread of 1.3 and a base
// and a lift of 0.1, x is 0x3DD229A4, y 0x3DECFD0E (...0D in double) and z 0x3DDCCE86, each a bit
// off regrouped or in double.
TEST_F(SpinFlightTest, VelocityDrawsRoundInTheirOrder) {
  put_f32(kImgReactionRandomScale, 1.0f / 32767.0f);
  put_f32(kImgFlightSpread, 1.3f);
  put_f32(kImgFinaleFraction, 0.1f);
  put_f32(kImgSpinFlightLift, 0.1f);
  // The first six draws only feed the axes; 66, 515 and 197 are the ones the expected bits depend
  // on.
  rnd.values = {1, 2, 3, 4, 5, 6, 66, 515, 197};
  spin_flight_hit(&c, kNode, 0x80500600u, 0x80500610u, kObject, 0, 0);
  EXPECT_EQ(vecmat::v3_bits(kObject + sf::kVelocity),
            (vecmat::Bits3{0x3DD229A4u, 0x3DECFD0Eu, 0x3DDCCE86u}));
}

TEST_F(SpinFlightTest, StepMovesTurnsAndEndsAfterTheFlightTime) {
  struct Case {
    float time, dt;
    bool ends;
  };
  // The end test is strictly greater: 2.5 + 0.5 = 3.0 still flies, while 2.5 + 0.75 = 3.25 ends.
  for (const Case& k : std::vector<Case>{{0.0f, 0.5f, false},
                                         {2.5f, 0.5f, false},  // exactly the flight time
                                         {2.5f, 0.75f, true}}) {
    SCOPED_TRACE(k.time);
    put_f32(kObject + sf::kTime, k.time);
    put_v3(kObject + sf::kAxis1, {1, 0, 0});
    put_v3(kObject + sf::kAxis2, {0, 0, 1});
    put_f32(kObject + sf::kRate1, 2.0f);
    put_f32(kObject + sf::kRate2, -1.0f);
    put_v3(kObject + sf::kVelocity, {2, 4, -6});
    // The step writes position, velocity and clock back, so each case must restore them.
    put_v3(kNode + sn::kPosition, {10, 20, 30});
    W32(kObject + group_object::kStepRoutine, spin_flight_step.addr);
    const size_t detached = detach.count(), shapes = m.world_shape.count();
    spin_flight_step(&c, kNode, kObject, k.dt);
    const float t = k.time + k.dt;
    EXPECT_EQ(RF32(kObject + sf::kTime), t);
    const V3 p = {10 + 2 * k.dt, 20 + 4 * k.dt, 30 - 6 * k.dt};
    EXPECT_EQ(get_v3(kNode + sn::kPosition), p);
    // Gravity is taken off after the move: y advances by the old 4 x dt, and only the next frame
    // sees the reduced speed.
    EXPECT_EQ(get_v3(kObject + sf::kVelocity), (V3{2, 4 - K(kImgFlightGravity) * k.dt, -6}));
    // Each spin angle is the whole flight time times its rate, not a per-frame increment, and the
    // product starts from identity. The matrix therefore doesn't depend on the one from the frame
    // before. The position in it is the one just moved.
    const M44 expect = vecmat::mul44(
        vecmat::mul44(vecmat::mul44(vecmat::kIdentity44, axis_rotation({1, 0, 0}, t * 2.0f)),
                      axis_rotation({0, 0, 1}, t * -1.0f)),
        angles_rotation(p, {0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(expect));
    // The frame that ends the flight still moves the node and refreshes its shape before the step
    // routine is cleared.
    EXPECT_EQ(m.world_shape.count() - shapes, 1u);
    EXPECT_EQ(m.world_shape.calls().back().arg(0), kNode);
    EXPECT_EQ(m.world_shape.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(R32(kNode + sn::kBlock), kShape);
    EXPECT_EQ(detach.count() - detached, k.ends ? 1u : 0u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.ends ? 0u : spin_flight_step.addr);
  }
}

TEST_F(SpinFlightTest, ASecondHitRestartsTheClockFromWhereTheNodeIs) {
  rnd.values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  spin_flight_hit(&c, kNode, 0, 0, kObject, 0, 0);
  spin_flight_step(&c, kNode, kObject, 1.0f);
  const V3 moved = get_v3(kNode + sn::kPosition);
  rnd.values = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  spin_flight_hit(&c, kNode, 0, 0, kObject, 0, 0);
  EXPECT_EQ(RF32(kObject + sf::kTime), 0.0f);
  EXPECT_EQ(get_v3(kObject + sf::kAxis1),
            normalized({K(kImgReactionRandomScale) * 9, K(kImgReactionRandomScale) * 8,
                        K(kImgReactionRandomScale) * 7}));
  // A new hit replaces axes, velocity and clock but leaves the position alone, so the second
  // flight continues from the point reached after one second.
  EXPECT_EQ(get_v3(kNode + sn::kPosition), moved);
  EXPECT_NE(moved, (V3{10, 20, 30}));
}
}  // namespace
