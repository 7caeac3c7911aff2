/*
 * Runs the topple and spin-hop reactions on a node, object record and mesh laid out in guest
 * memory, then compares the fields they leave behind, mostly for exact equality. A hit prepares
 * the object and stores the address of a step routine; that step advances a clock, rebuilds the
 * node matrix and clears its own slot once its time is reached. The fixture pins the image
 * constants and fakes allocation, bounds, particles and printing, so expected values can be
 * recomputed in the test. The last tests reach the same routines through the object group service
 * and update calls.
 */
#include "game/behaviours/topple_spin_hop.h"

#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace to = topple_object;
namespace sh = spin_hop_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kVerts = 0x80500600u, kPoint = 0x80500800u, kVector = 0x80500810u;
constexpr uint32_t kShape = 0x80500900u, kScratch = 0x80500A00u, kPartner = 0x80500C00u;
// The topple turns at a constant step until 1.5 and at a shrinking one from there on, ending at
// 2.0. Expectations are computed from these constants, but the literal bit patterns and the frame
// counts further down were worked out for these values and must be redone if one changes.
constexpr float kToppleTime = 2.0f, kSlowFrom = 1.5f, kPivotScale = 0.5f, kTurnStep = 0.1f;
constexpr float kHopTime = 1.0f, kWrap = 3.0f, kDrop = 1.25f;

V3 normalized(V3 v) {
  const float s = v.x * v.x + v.y * v.y + v.z * v.z;
  const float k = 1.0f / std::sqrt(s);
  return {v.x * k, v.y * k, v.z * k};
}
// Argument order sets the sign: cross(r, up) with up = (0, 1, 0) gives (-r.z, 0, r.x), and
// swapping the two would reverse the expected topple axis.
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

class ToppleSpinHopTest : public ReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_floats(kImgReactionZero, {0.0f});
    put_f32(kImgReactionOne, 1.0f);
    // Serves two purposes: the spin-hop turn has 3.0 subtracted once it reaches 3.0, and the
    // topple swings with cos(t x 3.0).
    put_f32(kImgReactionFullTurn, kWrap);
    // Acts as the decay rate of the spin-hop, whose damping factor is 1 - 0.25 x t: 1 at the
    // start, 0.75 when the motion ends at t = 1.
    put_f32(kImgReactionHalf, 0.25f);
    put_f32(kImgToppleDuration, kToppleTime);
    put_f32(kImgLiftSpeed, kSlowFrom);
    put_f32(kImgFlightTime, kHopTime);
    // These floats lie side by side from this address, so their order matters. The expectations
    // below use 0.5 for the pivot scale, 4.0 inside the rock's sine, 0.2 for the particle cone,
    // 0.3 for the rock, 0.6 for the hop height, 0.05 for the turn rate, 1.25 for the drop and 0.1
    // for the topple's turn step.
    put_floats(kImgTopplePivotScale,
               {kPivotScale, 4.0f, 0.2f, 0.3f, 0.6f, 0.05f, kDrop, kTurnStep});
    put_v3(math::kImgCameraHeadingRef, {1, 0, 0});
    put_v3(math::kImgTurnFixedAxis, {0, 0, 1});
    put_v3(kImgReactionAxis, {0, 1, 0});
    put_u32(kNode + sn::kMesh, kMesh);
    put_u32(kMesh + ms::kVertices, kVerts);
    standing();
  }
  // The mesh and node as they stand before a topple.
  void standing() {
    put_u16(kMesh + ms::kVertexCount, 2);
    put_u8(kMesh + ms::kVerticesCopied, 0);
    put_v3(kVerts, {-1, 0, -2});
    put_v3(kVerts + 12, {3, 4, 6});
    put_v3(kNode + sn::kPosition, {10, 0, 0});
    put_m44(kNode + sn::kMatrix, translation(10, 0, 0));
    // Filling the record with 0xEE means a field that reads 0 after a hit was really written by it
    // and was not zero beforehand.
    for (uint32_t k = 0; k < 68; ++k) put_u8(kObject + k, 0xEE);
  }
  uint32_t topple(V3 vector, V3 point) {
    // The hit routine takes guest addresses, not values, so both vectors must be in guest memory
    // before the call.
    put_v3(kVector, vector);
    put_v3(kPoint, point);
    return topple_hit(&c, kNode, kPoint, kVector, kObject, 0, 0);
  }

  Fake alloc{sys::mem_alloc, [](Ctx* c) { c->r[3] = kScratch; }};
  Fake free_{sys::mem_free};
  Fake debug{sys::debug_print};
  // Bounds of the box (-1..3, 0..4, -2..6).
  Fake bounds{mesh::mesh_compute_bounds, [](Ctx* c) {
                // Limits come in pairs, minimum then maximum, for x, y and z, written through the
                // second argument. The 1 in r3 reports success.
                put_floats(c->r[4], {-1, 3, 0, 4, -2, 6});
                c->r[3] = 1;
              }};
  Fake cone{effects::particle_spawn_cone_default};
};

// ---- topple ----

TEST_F(ToppleSpinHopTest, TheTopCornerFartherFromTheHitBecomesThePivot) {
  struct Case {
    V3 vector, point, pivot;
  };
  // The corners (local, before the scale) for a shot along +x+z are (-1, 4, 6) and (3, 4, -2);
  // a zero dot product takes the other pair; the node stands at x = 10.
  for (const Case& k :
       {Case{{1, 0, 1}, {13, 4, -2}, {-1, 4, 6}}, Case{{1, 0, 1}, {9, 4, 6}, {3, 4, -2}},
        Case{{0, 0, 0}, {9, 4, 6}, {3, 4, -2}}, Case{{0, 0, 0}, {13, 4, -2}, {-1, 4, 6}},
        Case{{1, 0, 1}, {11, 4, 2}, {3, 4, -2}}, Case{{-1, 0, 1}, {13, 4, 6}, {-1, 4, -2}},
        Case{{1, 0, -1}, {9, 4, -2}, {3, 4, 6}}}) {
    SCOPED_TRACE(::testing::Message() << k.point.x << "," << k.point.z);
    // A topple shifts the vertices, moves the node and frees the shape, so the scene is laid out
    // again for each case.
    standing();
    put_v3(kVerts + 24, {7, 8, 9});  // past the vertex count: not moved
    put_u32(kNode + sn::kBlock, kShape);
    const size_t played = cues.play.count(), allocs = alloc.count(), frees = free_.count();
    put_u32(kObject + group_object::kHitRoutine, 0x80510000u);
    EXPECT_EQ(topple(k.vector, k.point), 0u);
    // The pivot is pulled halfway towards the local origin in x and z but stays at full height.
    // For the first case the corner (-1, 4, 6) gives q = (-0.5, 4, 3).
    const V3 q{k.pivot.x * kPivotScale, k.pivot.y, k.pivot.z * kPivotScale};
    EXPECT_EQ(get_v3(kVerts), (V3{-1 - q.x, 0 - q.y, -2 - q.z}));
    EXPECT_EQ(get_v3(kVerts + 12), (V3{3 - q.x, 4 - q.y, 6 - q.z}));
    EXPECT_EQ(get_v3(kVerts + 24), (V3{7, 8, 9}));
    EXPECT_EQ(R8(kMesh + ms::kVerticesCopied), 1u);
    // The node moves by +q and the vertices by -q, so nothing jumps on screen. In the first case
    // the first vertex has x = -1 + 0.5 = -0.5 and the node x = 9.5, which still adds up to the
    // old world x of 9.
    const V3 pos{10 + q.x, 0 + q.y, 0 + q.z};
    EXPECT_EQ(get_v3(kNode + sn::kPosition), pos);
    EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix),
              vecmat::m44_bits(translation(pos.x, pos.y, pos.z)));
    // r points from the new pivot to the old origin. The final angle is the angle between r and
    // straight down: for q = (-0.5, 4, 3) the length is about 5.025, so it is acos(4 / 5.025),
    // about 0.65 radians.
    const V3 r = normalized({-q.x, -q.y, -q.z});
    EXPECT_EQ(get_v3(kObject + to::kAxis), cross(r, {0, 1, 0}));
    EXPECT_EQ(RF32(kObject + to::kFinalAngle), std::acos(-r.y));
    EXPECT_EQ(RF32(kObject + to::kAngle), 0.0f);
    EXPECT_EQ(RF32(kObject + to::kClock), 0.0f);
    EXPECT_EQ(RF32(kObject + to::kTurn), 0.0f);
    EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), topple_step.addr);
    EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
    ASSERT_EQ(cues.play.count(), played + 1);
    EXPECT_EQ(cues.play.call(played).arg(0), kReactionCueBank);
    EXPECT_EQ(cues.play.call(played).arg(1), kToppleCue);
    ASSERT_EQ(alloc.count(), allocs + 1);
    // 24 bytes hold the six floats of the bounds. The block is requested with 7 and must be given
    // back with 7, while the node's shape is freed with 4.
    EXPECT_EQ(alloc.call(allocs).arg(0), 24u);
    EXPECT_EQ(alloc.call(allocs).arg(1), 7u);
    ASSERT_EQ(free_.count(), frees + 2);
    EXPECT_EQ(free_.call(frees).arg(0), kShape);
    EXPECT_EQ(free_.call(frees).arg(1), 4u);
    EXPECT_EQ(free_.call(frees + 1).arg(0), kScratch);
    EXPECT_EQ(free_.call(frees + 1).arg(1), 7u);
    EXPECT_EQ(debug.count(), 0u);
  }
}

TEST_F(ToppleSpinHopTest, AHitWithoutScratchMemoryIsIgnored) {
  // Without the scratch block the routine has to give up before it changes anything: both routine
  // slots and the vertices keep their values, and no cue plays.
  alloc.returns(0);
  put_u32(kObject + group_object::kHitRoutine, 0x80510000u);
  put_u32(kObject + group_object::kStepRoutine, 0x80510100u);
  EXPECT_EQ(topple({1, 0, 1}, {9, 4, 6}), 0u);
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0x80510000u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0x80510100u);
  EXPECT_EQ(get_v3(kVerts + 12), (V3{3, 4, 6}));
  EXPECT_EQ(cues.play.count() + bounds.count() + free_.count(), 0u);
}

TEST_F(ToppleSpinHopTest, FailedBoundsAreReportedAndTheHitGoesOn) {
  bounds.body([](Ctx* c) {
    put_floats(c->r[4], {0, 0, 0, 2, 0, 0});
    // The result is a byte, so 0x100 counts as failure although the whole register is not zero.
    // The bounds written are used all the same: the top is at y = 2, which lifts the node from
    // (10, 0, 0) to (10, 2, 0).
    c->r[3] = 0x100;  // low byte 0
  });
  topple({1, 0, 1}, {0, 0, 0});
  ASSERT_EQ(debug.count(), 1u);
  EXPECT_EQ(debug.call(0).arg(0), kToppleNoBounds);
  EXPECT_EQ(debug.call(0).arg(1), kMesh);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), topple_step.addr);
  EXPECT_EQ(get_v3(kNode + sn::kPosition), (V3{10, 2, 0}));
}

TEST_F(ToppleSpinHopTest, ToppleStepOvershootsTurnsAndStopsAtTheEnd) {
  struct Case {
    float clock, dt;
  };
  // From a turn of 0.01 the slowing step 0.01 + (2 - t) x 0.1 at t = 1.6 is 0x3D4CCCD0 (...CF
  // with the product in double).
  const float final_angle = 1.2f, turn0 = 0.01f;
  // The second case lands exactly on 1.5, which already belongs to the slowing part; the last
  // lands exactly on 2.0, which already counts as finished. The fifth runs past the end to 2.1.
  for (const Case& k : {Case{0.0f, 0.5f}, Case{1.25f, 0.25f}, Case{1.5f, 0.25f}, Case{1.3f, 0.3f},
                        Case{1.9f, 0.2f}, Case{1.5f, 0.5f}}) {
    SCOPED_TRACE(k.clock);
    put_f32(kObject + to::kClock, k.clock);
    put_f32(kObject + to::kFinalAngle, final_angle);
    put_f32(kObject + to::kTurn, turn0);
    put_v3(kObject + to::kAxis, {0, 0, 2});
    put_u32(kObject + group_object::kStepRoutine, topple_step.addr);
    put_v3(kNode + sn::kPosition, {1, 2, 3});
    put_u32(kNode + sn::kBlock, kShape);
    topple_step(&c, kNode, kObject, k.dt);
    const float t = k.clock + k.dt;
    const bool done = t >= kToppleTime;
    // The swing shrinks linearly to nothing at the end, and a negative cosine carries it past the
    // final angle. At t = 1.5 the cosine of 4.5 is about -0.21, so the angle is 1.2 + 0.25 x 1.2 x
    // 0.21, about 1.26.
    const float angle =
        done ? final_angle
             : final_angle - (1.0f - t / kToppleTime) * final_angle * std::cos(t * kWrap);
    // The slowing step is not clamped: at t = 2.1 it is (2 - 2.1) x 0.1 = -0.01, which takes the
    // turn back to about 0.
    const float turn = t < kSlowFrom ? turn0 + kTurnStep : turn0 + (kToppleTime - t) * kTurnStep;
    EXPECT_EQ(RF32(kObject + to::kClock), t);
    EXPECT_EQ(RF32(kObject + to::kAngle), angle);
    EXPECT_EQ(RF32(kObject + to::kTurn), turn);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), done ? 0u : topple_step.addr);
    M44 want = vecmat::mul44(axis_rotation({0, 0, 2}, angle), y_rotation(turn));
    // The position overwrites the translation row of the product, so neither rotation can move the
    // pivot point.
    want[12] = 1, want[13] = 2, want[14] = 3;
    EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(want));
    EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
    EXPECT_EQ(free_.calls().back().arg(0), kShape);
  }
}

// The angle is final - ((1 - t / T) x final) x cos: with a cosine of 0.9 at t = 0.3 it is
// 0x3E90624E, where final - (final - (t / T) x final) x cos gives ...50.
TEST_F(ToppleSpinHopTest, TheToppleAngleRoundsInItsOrder) {
  // A fixed cosine leaves the order of the multiplications as the sole source of rounding. Here t
  // = 0.3, so the angle is 1.2 - 0.85 x 1.2 x 0.9 = 0.282.
  Fake cosine{math::trig_cos, [](Ctx* c) { vecmat::set_f1(c, 0.9f); }};
  put_f32(kObject + to::kClock, 0.1f);
  put_f32(kObject + to::kFinalAngle, 1.2f);
  put_v3(kObject + to::kAxis, {0, 0, 2});
  put_u32(kNode + sn::kBlock, kShape);
  topple_step(&c, kNode, kObject, 0.2f);
  EXPECT_EQ(R32(kObject + to::kAngle), 0x3E90624Eu);
}

// ---- spin-hop ----

TEST_F(ToppleSpinHopTest, SpinHopHitIsRefusedOnlyWhileBusy) {
  struct Case {
    uint8_t busy;
    bool taken;
  };
  // Exactly 1 means busy. Other nonzero values such as 2 and 0xFF still let the hit through, so
  // the test cannot be loosened to nonzero.
  for (const Case& k : {Case{1, false}, Case{0, true}, Case{2, true}, Case{0xFF, true}}) {
    SCOPED_TRACE(int(k.busy));
    put_u8(kObject + sh::kBusy, k.busy);
    put_floats(kObject + sh::kClock, {0.5f, 0.6f, 0.7f});
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_u32(kObject + group_object::kStepRoutine, 0x80510000u);
    // A taken hit swaps in the partner mesh, so the starting mesh is restored before the next
    // case.
    put_u32(kNode + sn::kMesh, kMesh);
    put_v3(kVector, {0, 0, -1});
    const size_t cones = cone.count(), played = cues.play.count();
    EXPECT_EQ(spin_hop_hit(&c, kNode, kPoint, kVector, kObject, 0, 0), k.taken ? 1u : 0u);
    EXPECT_EQ(R8(kObject + sh::kBusy), k.taken ? 1u : k.busy);
    EXPECT_EQ(R32(kNode + sn::kMesh), k.taken ? kPartner : kMesh);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine),
              k.taken ? spin_hop_step.addr : 0x80510000u);
    // Reading three coordinates from the clock covers it and the two floats after it; a taken hit
    // zeroes them together, a refused one leaves them alone.
    EXPECT_EQ(get_v3(kObject + sh::kClock), (k.taken ? V3{0, 0, 0} : V3{0.5f, 0.6f, 0.7f}));
    ASSERT_EQ(cone.count() - cones, k.taken ? 1u : 0u);
    ASSERT_EQ(cues.play.count() - played, k.taken ? 1u : 0u);
    if (!k.taken) continue;
    EXPECT_EQ(cues.play.calls().back().arg(1), kSwingCue);
    const FakeCall& p = cone.calls().back();
    EXPECT_EQ(int32_t(p.arg(0)), 1);
    EXPECT_EQ(p.arg(2), kNode + sn::kPosition);
    EXPECT_EQ(p.arg(3), kVector);
    EXPECT_EQ(p.arg(4), 30u);
    EXPECT_EQ(float(p.farg(0)), 4.0f);
    EXPECT_EQ(float(p.farg(1)), 0.2f);
  }
}

TEST_F(ToppleSpinHopTest, SpinHopStepRebuildsTheMatrixAndEndsAfterItsTime) {
  struct Case {
    float clock, turn, dt;
  };
  // A turn that reaches the full turn exactly wraps to 0.
  for (const Case& k : {Case{0.0f, 0.0f, 0.1f}, Case{0.5f, 2.99f, 0.25f}, Case{0.9f, 1.0f, 0.1f},
                        Case{0.95f, 2.999f, 0.2f}, Case{0.0f, kWrap - 0.05f, 0.0f}}) {
    SCOPED_TRACE(k.clock + k.turn);
    put_f32(kObject + sh::kClock, k.clock);
    put_f32(kObject + sh::kTurn, k.turn);
    put_u8(kObject + sh::kBusy, 1);
    put_u32(kObject + group_object::kStepRoutine, spin_hop_step.addr);
    put_v3(kNode + sn::kPosition, {5, 0.3f, 7});  // the row adds (0.3 - 1.25), rounded first
    put_m44(kNode + sn::kMatrix, axis_rotation({1, 1, 1}, 9));  // dropped each frame
    spin_hop_step(&c, kNode, kObject, k.dt);
    const float t = k.clock + k.dt;
    const float decay = 1.0f - 0.25f * t;
    const float rock = decay * 0.3f * std::sin(t * 4.0f);
    // The turn grows by the damped rate and wraps by a single subtraction. In the second case t =
    // 0.75 and decay = 0.8125, so 2.99 + 0.0406 passes 3.0 and leaves about 0.031.
    float turn = k.turn + decay * 0.05f;
    if (turn >= kWrap) turn = turn - kWrap;
    // The hop follows the sine of the rock angle, not of the clock, and the absolute value keeps
    // it from going below the ground position.
    const float hop = 0.6f * std::fabs(std::sin(rock));
    const bool done = t >= kHopTime;
    EXPECT_EQ(RF32(kObject + sh::kClock), t);
    EXPECT_EQ(RF32(kObject + sh::kRock), rock);
    EXPECT_EQ(RF32(kObject + sh::kTurn), turn);
    EXPECT_EQ(RF32(kObject + sh::kHop), hop);
    EXPECT_EQ(R8(kObject + sh::kBusy), done ? 0u : 1u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), done ? 0u : spin_hop_step.addr);
    M44 lifted = vecmat::kIdentity44;
    // The drop is added before the rotation and taken off again with the position. With no rock
    // the two cancel, and the height is hop + 1.25 + (0.3 - 1.25) = hop + 0.3.
    lifted[13] = hop + kDrop;
    M44 want = vecmat::mul44(lifted, angles_rotation({0, 0, 0}, {0, turn, rock}, 2));
    want[12] = want[12] + 5;
    want[13] = want[13] + (0.3f - kDrop);
    want[14] = want[14] + 7;
    EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(want));
  }
}

// Each product rounds to single: at t = 0.2 + 0.7, k = 1 - 0.7 x t is 0x3EBD70A4 (...A5 with
// the product unrounded); the rock (k x 1/3) x 0.3 is 0x3D178D50 (...51 in double, ...52 from
// the unrounded k); the turn 0.1 + k x 1/3 is 0x3E64B17E (...7F in double, ...80 from the
// unrounded k).
TEST_F(ToppleSpinHopTest, TheRockAndTheTurnRoundInTheirOrder) {
  put_f32(kImgReactionHalf, 0.7f);
  put_f32(kImgRockAmplitude, 1.0f / 3);
  put_f32(kImgHopTurnRate, 1.0f / 3);
  Fake sine{math::trig_sin, [](Ctx* c) { vecmat::set_f1(c, 0.3f); }};
  put_f32(kObject + sh::kClock, 0.2f);
  put_f32(kObject + sh::kTurn, 0.1f);
  spin_hop_step(&c, kNode, kObject, 0.7f);
  EXPECT_EQ(R32(kObject + sh::kRock), 0x3D178D50u);
  EXPECT_EQ(R32(kObject + sh::kTurn), 0x3E64B17Eu);
}

// ---- through the group manager ----

class ToppleSpinHopGroupTest : public ToppleSpinHopTest {
 protected:
  void SetUp() override {
    ToppleSpinHopTest::SetUp();
    put_single_object_group(kNode, kObject);
  }
  // The service's result depends on the hit routine: 4 when it returns 1, 2 when it returns 0, and
  // 1 when the slot is empty.
  int32_t shoot() { return object_group_service(&c, 0, kPoint, kVector, 0, 0); }
};

TEST_F(ToppleSpinHopGroupTest, SpinHopIsTakenRefusedWhileMovingAndReArmedAfterwards) {
  for (uint32_t k = 0; k < 68; ++k) put_u8(kObject + k, 0);
  put_u32(kObject + group_object::kHitRoutine, spin_hop_hit.addr);
  put_u32(kObject + group_object::kPartnerMesh, kPartner);
  EXPECT_EQ(shoot(), 4);
  EXPECT_EQ(R32(kNode + sn::kMesh), kPartner);
  EXPECT_EQ(shoot(), 2);
  int frames = 0;
  // The frame limit ends the loop if the step never clears its slot, so the count below fails
  // instead of the test hanging.
  while (R32(kObject + group_object::kStepRoutine) != 0 && frames < 100) {
    object_group_update(&c, 0, 0.25f);
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // the clock reaches the motion's time on the fourth frame
  EXPECT_EQ(R8(kObject + sh::kBusy), 0u);
  const size_t turns = math_fakes.rotation_xyz_ordered.count();
  object_group_update(&c, 0, 0.25f);
  EXPECT_EQ(math_fakes.rotation_xyz_ordered.count(), turns);  // no routine runs any more
  EXPECT_EQ(shoot(), 4);
  // The hit routine stays in place throughout; it is the cleared busy byte that lets the object be
  // shot again. A topple instead empties the slot.
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), spin_hop_hit.addr);
}

TEST_F(ToppleSpinHopGroupTest, ATopplingObjectCannotBeHitAgainAndStopsAtTheEnd) {
  put_u32(kObject + group_object::kHitRoutine, topple_hit.addr);
  EXPECT_EQ(shoot(), 2);
  EXPECT_EQ(shoot(), 1);  // no hit routine any more
  EXPECT_EQ(cues.play.count(), 1u);
  int frames = 0;
  while (R32(kObject + group_object::kStepRoutine) != 0 && frames < 100) {
    object_group_update(&c, 0, 0.5f);
    ++frames;
  }
  // Four frames of 0.5 reach the topple time of 2.0 exactly, and the finished angle is copied from
  // the final angle, so exact equality holds.
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(RF32(kObject + to::kAngle), RF32(kObject + to::kFinalAngle));
}
}  // namespace
