/*
 * Checks a swing that a hit starts and a step routine plays out, first by direct calls and then
 * through the object group manager. The hit shifts the mesh so that its highest vertex lies at y =
 * 0, raises the node by the same amount, and stores an axis and a zero clock. The step advances
 * that clock and turns the node's matrix by a fading cosine until the duration has passed, then
 * parks the clock at -1. The clock is the shared state: above zero it makes the hit refuse, and at
 * -1 it makes the step idle.
 */
#include "game/behaviours/swing_reaction.h"

#include <cmath>
#include <limits>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/mesh/mesh_objects.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace sw = swing_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kVerts = 0x80500600u, kDir = 0x80500800u, kPoint = 0x80500810u;
constexpr float kDuration = 2.0f, kEnded = -1.0f, kSearchStart = -1000.0f;

class SwingTest : public ReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Seven neighbouring constants are written in one run, so their order matters: zero, search
    // start, duration, ended mark, amplitude, one and the cosine's factor on time.
    put_floats(kImgReactionZero, {0.0f, kSearchStart, kDuration, kEnded, 0.5f, 1.0f, 3.0f});
    put_v3(kImgReactionAxis, {0, 0, 1});
    put_u32(kNode + sn::kMesh, kMesh);
    put_u32(kMesh + ms::kVertices, kVerts);
    put_v3(kNode + sn::kPosition, {10, 20, 30});
    put_m44(kNode + sn::kMatrix, translation(10, 20, 30));
    put_v3(kDir, {0, 3, 0});
  }
  // Sets the vertex count and the heights. x and z differ per vertex (i and -i), so a shift on the
  // wrong axis would show.
  void vertices(std::initializer_list<float> ys) {
    put_u16(kMesh + ms::kVertexCount, uint16_t(ys.size()));
    uint32_t i = 0;
    for (float y : ys) {
      put_v3(kVerts + 12 * i, {float(i), y, -float(i)});
      ++i;
    }
  }
  uint32_t hit() { return swing_hit(&c, kNode, kPoint, kDir, kObject, 0, 0); }
};

TEST_F(SwingTest, HitMovesThePivotToTheTopAndStartsTheSwing) {
  vertices({1.0f, 5.0f, 3.0f});
  put_v3(kVerts + 36, {3, 2, -3});  // past the count: not moved
  put_f32(kObject + sw::kClock, kEnded);
  EXPECT_EQ(hit(), 0u);
  // The top is 5, so the heights 1, 5 and 3 become -4, 0 and -2. The node rises from 20 to 25 to
  // make up for it, which leaves the mesh where it was in space.
  EXPECT_FLOAT_EQ(get_v3(kVerts).y, -4.0f);
  EXPECT_FLOAT_EQ(get_v3(kVerts + 12).y, 0.0f);
  EXPECT_FLOAT_EQ(get_v3(kVerts + 24).y, -2.0f);
  EXPECT_FLOAT_EQ(get_v3(kVerts + 24).x, 2.0f);  // only y moves
  EXPECT_EQ(get_v3(kVerts + 36), (V3{3, 2, -3}));
  // The flag records that the mesh now has its own altered vertices.
  EXPECT_EQ(R8(kMesh + ms::kVerticesCopied), 1u);
  EXPECT_FLOAT_EQ(RF32(kNode + sn::kPosition + 4), 25.0f);
  EXPECT_FLOAT_EQ(RF32(kNode + sn::kWorldPosition + 4), 25.0f);
  EXPECT_FLOAT_EQ(RF32(kNode + sn::kPosition), 10.0f);
  // cross((0,3,0), (0,0,1)) = (3,0,0), normalised.
  EXPECT_EQ(get_v3(kObject + sw::kAxis), (V3{1, 0, 0}));
  EXPECT_EQ(RF32(kObject + sw::kClock), 0.0f);
  EXPECT_EQ(RF32(kObject + sw::kHitValue), 0.0f);
  // Installing the step is what lets the manager run the swing on later updates.
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), swing_step.addr);
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(0), kReactionCueBank);
  EXPECT_EQ(cues.play.call(0).arg(1), kSwingCue);
}

TEST_F(SwingTest, HitWhileTheClockIsAboveTheStartIsRefused) {
  struct Case {
    float clock;
    bool taken;
  };
  // A NaN clock is accepted because the refusal depends on clock > 0, which is false for NaN.
  // Turning the guard round into "accept when clock <= 0" would change this case.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& k : {Case{0.25f, false}, Case{1.9f, false}, Case{0.0f, true}, Case{kEnded, true},
                        Case{nan, true}}) {
    SCOPED_TRACE(k.clock);
    // An accepted hit shifts the vertices and raises the node, so both are put back for each case.
    vertices({1.0f, 5.0f});
    put_f32(kNode + sn::kPosition + 4, 20.0f);
    put_f32(kObject + sw::kClock, k.clock);
    // A marker address and the axis (7, 7, 7) show that a refused hit leaves the object's fields
    // untouched, though it returns 0 just like an accepted one.
    put_u32(kObject + group_object::kStepRoutine, 0x80510000u);
    put_v3(kObject + sw::kAxis, {7, 7, 7});
    const size_t cues_before = cues.play.count();
    EXPECT_EQ(hit(), 0u);
    EXPECT_EQ(cues.play.count() - cues_before, k.taken ? 1u : 0u);
    EXPECT_FLOAT_EQ(get_v3(kVerts + 12).y, k.taken ? 0.0f : 5.0f);
    EXPECT_FLOAT_EQ(RF32(kNode + sn::kPosition + 4), k.taken ? 25.0f : 20.0f);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.taken ? swing_step.addr : 0x80510000u);
    EXPECT_EQ(get_v3(kObject + sw::kAxis), (k.taken ? V3{1, 0, 0} : V3{7, 7, 7}));
  }
}

TEST_F(SwingTest, PivotSearchStartsFromTheSearchConstant) {
  struct Case {
    std::initializer_list<float> ys;
    float moved;
  };
  // No vertex: the node still moves by the search start. A second hit finds the top at 0.
  for (const Case& k :
       {Case{{}, kSearchStart}, Case{{0.0f, -3.0f}, 0.0f}, Case{{-2000.0f}, kSearchStart}}) {
    // With no vertices, or only one at -2000, nothing beats the start of -1000, and the node drops
    // from 20 to -980. With 0 and -3 the top is 0 and nothing moves.
    vertices(k.ys);
    put_u8(kMesh + ms::kVerticesCopied, 0);
    put_f32(kNode + sn::kPosition + 4, 20.0f);
    // A clock of zero lets the next hit through; the accepted hit before it also left zero, so
    // this keeps the precondition explicit.
    put_f32(kObject + sw::kClock, 0.0f);
    hit();
    EXPECT_FLOAT_EQ(RF32(kNode + sn::kPosition + 4), 20.0f + k.moved);
    EXPECT_EQ(R8(kMesh + ms::kVerticesCopied), 1u);
  }
  // Only a higher vertex replaces the start: with a start of +0 a vertex at -0 is not taken, so
  // it is shifted by +0 and keeps its sign (taken, it would shift by itself to +0).
  put_f32(kImgSwingTopStart, 0.0f);
  vertices({-0.0f});
  put_f32(kObject + sw::kClock, 0.0f);
  hit();
  EXPECT_EQ(R32(kVerts + 4), f32_bits(-0.0f));
}

TEST_F(SwingTest, StepSwingsWithADecayingCosineUntilTheDuration) {
  struct Case {
    float clock, dt;
    bool swings;
    float clock_after;
  };
  // 1.5 + 0.5 = 2.0 still swings, though its angle has faded to zero, while 1.9 + 0.2 passes the
  // duration and sets -1. A clock already at -1 doesn't advance. -0.25 does run, so being negative
  // isn't enough to count as ended.
  for (const Case& k :
       {Case{0.0f, 0.5f, true, 0.5f}, Case{1.5f, 0.5f, true, 2.0f}, Case{1.9f, 0.2f, false, kEnded},
        Case{kEnded, 0.5f, false, kEnded}, Case{-0.25f, 0.25f, true, 0.0f}}) {
    SCOPED_TRACE(k.clock);
    put_f32(kObject + sw::kClock, k.clock);
    put_v3(kObject + sw::kAxis, {0, 1, 0});
    // The step multiplies its turn into the matrix already stored, so without this reset the cases
    // would build on each other.
    put_m44(kNode + sn::kMatrix, translation(10, 20, 30));
    const size_t turns = math_fakes.rotation_axis.count();
    swing_step(&c, kNode, kObject, k.dt);
    EXPECT_EQ(RF32(kObject + sw::kClock), k.clock_after);
    if (!k.swings) {
      EXPECT_EQ(math_fakes.rotation_axis.count(), turns);
      EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(translation(10, 20, 30)));
      continue;
    }
    const float t = k.clock_after;
    // For t = 0.5 this is (1 - 0.25) x 0.5 = 0.375, times cos(1.5), about 0.027. The factors are
    // grouped as the step groups them, because the comparison is exact.
    const float angle = ((1.0f - t / kDuration) * 0.5f) * std::cos(t * 3.0f);
    ASSERT_EQ(math_fakes.rotation_axis.count(), turns + 1);
    EXPECT_EQ(float(math_fakes.rotation_axis.calls().back().farg(0)), angle);
    EXPECT_EQ(float(math_fakes.cos.calls().back().farg(0)), t * 3.0f);
    // The turn is the left factor and the node's own matrix the right one; swapping them would
    // give another result.
    const M44 want = vecmat::mul44(axis_rotation({0, 1, 0}, angle), translation(10, 20, 30));
    EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(want));
  }
}
// The angle is ((1 - t / T) x amplitude) x cos: with an amplitude of 0.7 and a cosine of 0.9 at
// t = 0.3 it is 0x3F091687, where (amplitude - (t / T) x amplitude) x cos gives ...86.
TEST_F(SwingTest, TheSwingAngleRoundsInItsOrder) {
  put_floats(kImgReactionZero, {0.0f, kSearchStart, kDuration, kEnded, 0.7f, 1.0f, 3.0f});
  // A fixed cosine keeps the library's rounding out of the expected bits.
  Fake cosine{math::trig_cos, [](Ctx* c) { vecmat::set_f1(c, 0.9f); }};
  put_f32(kObject + sw::kClock, 0.1f);
  put_v3(kObject + sw::kAxis, {0, 1, 0});
  const size_t turns = math_fakes.rotation_axis.count();
  swing_step(&c, kNode, kObject, 0.2f);
  ASSERT_EQ(math_fakes.rotation_axis.count(), turns + 1);
  EXPECT_EQ(f32_bits(float(math_fakes.rotation_axis.calls().back().farg(0))), 0x3F091687u);
}

// ---- through the group manager ----

TEST_F(SwingTest, ThroughTheManagerTheSwingRunsItsTimeAndTheObjectStaysHittable) {
  put_single_object_group(kNode, kObject);
  put_u32(kObject + group_object::kHitRoutine, swing_hit.addr);
  vertices({1.0f, 5.0f});
  auto shoot = [&] { return object_group_service(&c, 0, kPoint, kDir, 0, 0); };
  EXPECT_EQ(shoot(), 2);
  EXPECT_EQ(cues.play.count(), 1u);
  int frames = 0;
  // The limit of 100 only keeps a swing that never ends from hanging the test.
  while (RF32(kObject + sw::kClock) != kEnded && frames < 100) {
    object_group_update(&c, 0, 0.5f);
    if (frames == 1) {
      // The clock is 1.0 after two updates, so the hit routine refuses. The manager still answers
      // 2, so its result can't tell an accepted hit from a refused one; the cue count does.
      EXPECT_EQ(shoot(), 2);  // refused while it swings
    }
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // 2.0 still swings, 2.5 ends
  // The updates at 0.5, 1.0, 1.5 and 2.0 turn the node; the fifth only ends the swing.
  EXPECT_EQ(math_fakes.rotation_axis.count(), 4u);
  EXPECT_EQ(cues.play.count(), 1u);
  // The step routine stays installed after the end and idles on the -1 clock. The next hit just
  // has to zero the clock again.
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), swing_step.addr);
  EXPECT_EQ(shoot(), 2);
  EXPECT_EQ(cues.play.count(), 2u);
  EXPECT_EQ(RF32(kObject + sw::kClock), 0.0f);
}
}  // namespace
