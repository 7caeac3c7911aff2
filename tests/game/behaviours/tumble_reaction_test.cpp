/*
 * Checks the tumble reactions, in which a shot knocks an object loose and it flies, spins, bounces
 * and fades out. The hit routines share a launch that fills in axis, spin, velocity, lifetime and
 * tip offsets, reattaches the instance and installs the step routine; they differ in random draws,
 * cues and particle cones. The step tests start from a hand-written flight state and follow one or
 * two frames through the lifetime check, the fade, the contact tests and the move. Queued random
 * numbers and faked contact queries make the results exact.
 */
#include "game/behaviours/tumble_reaction.h"

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "tests/game/behaviours/flight_reaction_fakes.h"

namespace {
using namespace behaviours;
using namespace flight_test;
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace to = tumble_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kPoint = 0x80500600u, kVector = 0x80500610u, kShape = 0x80500700u;
constexpr uint32_t kTemplate = 0x80500800u;

class TumbleTest : public FlightReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    layout();
  }
  // Tests that loop over several hits call this again for each one, because a hit empties the hit
  // slot, frees the shape and changes the mesh flags.
  void layout() {
    put_pool();
    put_u32(kNode + sn::kMesh, kMesh);
    put_v3(kNode + sn::kPosition, {10, 20, 30});
    put_u32(kNode + sn::kBlock, kShape);
    put_u32(kMesh + ms::kFlags, 0x80);
    put_u32(pools::kInstanceOwner, kTemplate);
    // With the camera at (1, 2, 3) and the hit point at (4, 6, 3), the line of sight is (3, 4, 0),
    // of length 5, which keeps the aimed shot's numbers simple.
    put_v3(pools::kCameraPosition, {1, 2, 3});
    put_v3(pools::kCameraAxisZ, {0, 0, -1});
    put_v3(math::kImgUnitY, {0, 1, 0});
    put_v3(kPoint, {4, 6, 3});
    put_v3(kVector, {0.5f, 0.25f, -1});
    put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
  }
  RandQueue rnd;
  Fake free_block{sys::mem_free};
  Fake detach{sys::instance_detach};
  Fake attach{sys::instance_attach};
  Fake brightness{mesh::mesh_set_brightness};
  Fake pick{pools::candidate_position_pick};
};

// One row for each hit routine: how to call it, the cues it should play in order, and how many
// particle cones it should spawn.
struct Member {
  const char* name;
  std::function<uint8_t(Ctx*)> call;
  std::vector<uint32_t> cues;
  size_t cones;
};

// The three randomly spun members: the shared launch, then their own effects.
TEST_F(TumbleTest, RandomMembersKnockTheObjectLooseAlongTheViewDirection) {
  const std::vector<Member> members = {
      {"tumble_hit",
       [](Ctx* c) { return tumble_hit(c, kNode, kPoint, kVector, kObject, 0, 0); },
       {kCueTumble},
       0},
      {"tumble_hit_burst",
       [](Ctx* c) { return tumble_hit_burst(c, kNode, kPoint, kVector, kObject, 0, 0); },
       {kCueBlast},
       2},
      {"tumble_hit_spark",
       [](Ctx* c) { return tumble_hit_spark(c, kNode, kPoint, kVector, kObject, 1, 16); },
       {kToppleCue, kCueTumbleSpark},
       1},
  };
  for (const Member& mb : members) {
    SCOPED_TRACE(mb.name);
    layout();
    // This constant is both the factor and the base of the spin step.
    put_f32(kImgBossBarLeft, 0.3f);  // 5 x 0.3 + 0.3 rounds apart in single and in double
    // Only the masked low bits count: u1 u2 u3 of 8 bits, k1 of 3.
    rnd.values = {0x1203, 0x7F04, 0x0100, 0x7FFD};
    // The recorders keep counting across members, so each pass compares what was added after these
    // marks.
    const size_t cue_base = cues.play.count(), cone_base = parts.seen.size();
    EXPECT_EQ(mb.call(&c), 0u);
    // An empty queue shows that the hit made all four draws, so a later random user would not be
    // handed a leftover.
    EXPECT_TRUE(rnd.values.empty());
    EXPECT_EQ(get_v3(kObject + to::kAxis),
              normalized({K(kImgKnockAngleRate) * 3, K(kImgKnockAngleRate) * 4, 0}));
    EXPECT_EQ(RF32(kObject + to::kAngle), 0.0f);
    EXPECT_EQ(f32_bits(RF32(kObject + to::kSpinStep)), 0x3FE66666u);
    // The launch follows the camera's stored z axis, not the hit vector. The height is scaled by a
    // different constant from x and z, so the cone direction cannot simply be multiplied by one
    // speed.
    const V3 cone = cone_direction({0, 0, -1}, K(kImgTumbleLooseCone));
    EXPECT_EQ(get_v3(kObject + to::kVelocity),
              (V3{cone.x * K(kImgTumbleLooseSpeed), cone.y * K(kImgToppleDuration),
                  cone.z * K(kImgTumbleLooseSpeed)}));
    EXPECT_EQ(RF32(kObject + to::kLife), K(kImgFlightTime));
    // Both tips start at the node position; the offsets along the object's y axis take effect once
    // the step rebuilds them from the matrix.
    EXPECT_EQ(get_v3(kObject + to::kTipA), (V3{10, 20, 30}));
    EXPECT_EQ(get_v3(kObject + to::kTipB), (V3{10, 20, 30}));
    EXPECT_EQ(RF32(kObject + to::kOffsetA), K(kImgRockAmplitude));
    EXPECT_EQ(RF32(kObject + to::kOffsetB), K(kImgTumbleLooseTipB));
    EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), tumble_step.addr);
    // The shape's slot is emptied as well as freed, so that no later code can reach the released
    // block through the node.
    EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
    ASSERT_GE(free_block.count(), 1u);
    EXPECT_EQ(free_block.calls().back().arg(0), kShape);
    EXPECT_EQ(free_block.calls().back().arg(1), 4u);
    EXPECT_EQ(R32(kMesh + ms::kFlags), 0x100u);
    EXPECT_EQ(attach.calls().back().arg(0), kTemplate);
    EXPECT_EQ(attach.calls().back().arg(1), kNode);
    EXPECT_EQ(brightness.calls().back().arg(1) & 0xFF, 255u);
    EXPECT_EQ(brightness.calls().back().arg(2) & 0xFF, 0u);
    EXPECT_EQ(tail(cues.names(), cue_base), mb.cues);
    EXPECT_TRUE(cues.all_in_bank());
    EXPECT_EQ(parts.seen.size() - cone_base, mb.cones);
  }
}

TEST_F(TumbleTest, BurstAndSparkConesFollowTheHitVector) {
  rnd.values = {1, 1, 1, 0};
  tumble_hit_burst(&c, kNode, kPoint, kVector, kObject, 0, 0);
  const V3 b = get_v3(kVector);
  // Both burst cones start at the node and point along the hit vector. The spark's cone further
  // down starts at the hit point instead, and the recorded addresses tell the two apart.
  std::vector<Cone> burst = {
      {9, 0, {10, 20, 30}, b, 60, K(kImgReactionSparkSpeed), K(kImgTumbleAimCone)},
      {6, 0, {10, 20, 30}, b, 40, K(kImgToppleDuration), K(kImgTumbleBurstAngle)}};
  EXPECT_EQ(parts.seen, burst);
  EXPECT_EQ(parts.points, (std::vector<uint32_t>{kNode + sn::kPosition, kNode + sn::kPosition}));

  parts.seen.clear();
  parts.points.clear();
  // The burst emptied the hit slot, so it is filled again before the second routine runs.
  put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
  rnd.values = {1, 1, 1, 0};
  tumble_hit_spark(&c, kNode, kPoint, kVector, kObject, 0, 0);
  std::vector<Cone> spark = {
      {9, 0, {4, 6, 3}, b, 20, K(kImgReactionSparkSpeed), K(kImgTumbleAimCone)}};
  EXPECT_EQ(parts.seen, spark);
  EXPECT_EQ(parts.points, (std::vector<uint32_t>{kPoint}));
}

TEST_F(TumbleTest, AimedHitSpinsAcrossTheShotFromTheViewpoint) {
  // The aimed hit draws two numbers where the random members draw four: its axis comes from the
  // shot, so chance decides just the spin step and the upward speed.
  rnd.values = {0x7FFD, 0x0006};  // k1 = 5, k2 = 6
  // k x step + base rounds apart in single and in double with these.
  put_f32(kImgWobbleAngle, 0.7f);
  put_f32(kImgTumbleSpinBase, 1.3f);
  put_f32(kImgReactionHalf, 0.1f);
  put_f32(kImgLiftSpeed, 2.2f);
  EXPECT_EQ(tumble_hit_aimed(&c, kNode, kPoint, kVector, kObject, 0, 0), 0u);
  EXPECT_TRUE(rnd.values.empty());
  EXPECT_EQ(cues.names(), (std::vector<uint32_t>{kToppleCue, kSwingCue}));
  // The cues come before anything else the hit does.
  ASSERT_GE(fake_call_order().size(), 2u);
  EXPECT_EQ(fake_call_order()[0], sound::sound_play_cue.addr);
  EXPECT_EQ(fake_call_order()[1], sound::sound_play_cue.addr);
  // d = (3, 4, 0) / 5; side = d x (0, 1, 0) = (0, 0, 0.8).
  const V3 d = {0.6f, 0.8f, 0.0f};
  ASSERT_EQ(m.cone.count(), 2u);
  // The axis cone is requested before the velocity cone, and each result goes straight into the
  // object's field. The velocity is then scaled in place.
  EXPECT_EQ(m.cone.call(0).arg(0), kObject + to::kAxis);
  EXPECT_FLOAT_EQ(float(m.cone.call(0).farg(0)), K(kImgTumbleAxisCone));
  EXPECT_EQ(m.cone.call(1).arg(0), kObject + to::kVelocity);
  EXPECT_FLOAT_EQ(float(m.cone.call(1).farg(0)), K(kImgTumbleAimCone));
  // With d = (0.6, 0.8, 0) the last component is d.x x 1 = 0.6, so the object spins about z, at
  // right angles to both the shot and the vertical.
  const V3 side = {d.y * 0 - 0, 0 - d.x * 0, d.x * 1 - d.y * 0};
  EXPECT_EQ(get_v3(kObject + to::kAxis), cone_direction(side, K(kImgTumbleAxisCone)));
  EXPECT_EQ(f32_bits(RF32(kObject + to::kSpinStep)), 0x4099999Au);  // 5 x 0.7 + 1.3
  const V3 v = cone_direction(d, K(kImgTumbleAimCone));
  EXPECT_EQ(RF32(kObject + to::kVelocity), v.x * K(kImgSwingDuration));
  // The cone's height is thrown away and replaced by base + k2 x step = 2.2 + 6 x 0.1 = 2.8, so
  // the object goes up whatever the cone gives.
  EXPECT_EQ(f32_bits(RF32(kObject + to::kVelocity + 4)), 0x40333334u);  // 2.2 + 6 x 0.1
  EXPECT_EQ(RF32(kObject + to::kVelocity + 8), v.z * K(kImgSwingDuration));
  EXPECT_EQ(RF32(kObject + to::kLife), K(kImgLaunchLift));
  EXPECT_EQ(RF32(kObject + to::kOffsetA), K(kImgTumbleAimTipA));
  EXPECT_EQ(RF32(kObject + to::kOffsetB), K(kImgTumbleAimTipB));
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), tumble_step.addr);
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
  EXPECT_EQ(parts.seen.size(), 0u);
}

TEST_F(TumbleTest, HitsReattachTheInstanceAndFixTheMeshFlag) {
  struct Case {
    uint32_t flags_before, flags_after, shape;
  };
  // Flag 0x80 is exchanged for 0x100 and the other bits stay: 0x85 becomes 0x105. Without 0x80
  // nothing changes, so 0x04 does not gain 0x100. The rows with a shape of 0 check that no free is
  // made for an empty slot.
  for (const Case& k : std::vector<Case>{{0x80, 0x100, kShape},
                                         {0x85, 0x105, kShape},
                                         {0x180, 0x100, 0},
                                         {0x04, 0x04, 0},
                                         {0x100, 0x100, kShape}}) {
    SCOPED_TRACE(k.flags_before);
    put_u32(kMesh + ms::kFlags, k.flags_before);
    put_u32(kNode + sn::kBlock, k.shape);
    const size_t freed = free_block.count();
    fake_call_order().clear();
    rnd.values = {1, 2, 3, 4};
    tumble_hit(&c, kNode, kPoint, kVector, kObject, 0, 0);
    EXPECT_EQ(R32(kMesh + ms::kFlags), k.flags_after);
    EXPECT_EQ(free_block.count() - freed, k.shape ? 1u : 0u);
    std::vector<uint32_t> order;
    // Other fakes are filtered out so that just the relative order of these calls counts: the
    // instance is detached, the brightness set, and then the instance attached again.
    for (uint32_t a : fake_call_order()) {
      if (a == sys::instance_detach.addr || a == sys::instance_attach.addr ||
          a == mesh::mesh_set_brightness.addr)
        order.push_back(a);
    }
    EXPECT_EQ(order,
              (std::vector<uint32_t>{sys::instance_detach.addr, mesh::mesh_set_brightness.addr,
                                     sys::instance_attach.addr}));
  }
}

// A tumbling object as the hit leaves it.
class TumbleStepTest : public TumbleTest {
 protected:
  void SetUp() override {
    TumbleTest::SetUp();
    flight();
  }
  void flight() {
    layout();
    // The squared length is 4 + 16 + 36 = 56, the source of the sqrt(56) in the bounce
    // expectations.
    put_v3(kObject + to::kVelocity, {2, 4, -6});
    put_v3(kObject + to::kAxis, {0, 1, 0});
    put_f32(kObject + to::kAngle, 1.5f);
    put_f32(kObject + to::kSpinStep, 0.25f);
    put_f32(kObject + to::kLife, 5.0f);
    put_v3(kObject + to::kTipA, {10, 21, 30});
    put_v3(kObject + to::kTipB, {10, 19, 30});
    put_f32(kObject + to::kOffsetA, 1.0f);
    put_f32(kObject + to::kOffsetB, -1.0f);
    // The same constant gives the randomly spun hits their starting lifetime, so changing it here
    // affects both the fade and those hits.
    put_f32(kImgFlightTime, 2.0f);  // the fade begins below this lifetime
    put_f32(kImgTumbleFadeScale, 127.3f);
    put_m44(kNode + sn::kMatrix, vecmat::kIdentity44);
    // These stand for the contact the query would have found. They are filled in advance, because
    // the faked query returns just a number.
    put_v3(kNearestPoint, {11, 18, 30});
    put_v3(kNearestVector, {0, 1, 0});
    W32(kObject + group_object::kStepRoutine, tumble_step.addr);
    // Zero means the path is clear; a nonzero result means contact.
    pick.returns(0);
  }
  V3 tip(float y, const M44& r) { return vecmat::xform({0, y, 0}, r, false); }
};

TEST_F(TumbleStepTest, EndsBeforeMovingWhenTheLifetimeRunsOut) {
  const auto before = vecmat::m44_bits(kNode + sn::kMatrix);
  // The lifetime is reduced first, 5.0 - 5.5 = -0.5, and a negative value ends the step at once:
  // the instance is detached, the slot cleared, and the matrix and position keep their old values.
  tumble_step(&c, kNode, kObject, 5.5f);
  EXPECT_EQ(RF32(kObject + to::kLife), -0.5f);
  EXPECT_EQ(detach.count(), 1u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
  EXPECT_EQ(pick.count(), 0u);
  EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), before);
  EXPECT_EQ(get_v3(kNode + sn::kPosition), (V3{10, 20, 30}));
  EXPECT_EQ(brightness.count(), 0u);
}

TEST_F(TumbleStepTest, FadesBelowTheFadeLifetimeWithTheTruncatedLevel) {
  struct Case {
    float life, dt;
    bool fades;
    uint32_t level;  // 127.3 x (life - dt) rounded to single, then truncated
  };
  // A lifetime of exactly 2.0 does not fade yet, while 1.75 gives 127.3 x 1.75 = 222.775, cut to
  // 222. The fifth row reaches exactly 0 and still runs as a normal frame at level 0, so the end
  // needs a lifetime below zero.
  for (const Case& k : std::vector<Case>{{5.0f, 1.0f, false, 0},
                                         {2.5f, 0.5f, false, 0},
                                         {2.5f, 0.75f, true, 222},
                                         {1.0f, 0.25f, true, 95},
                                         {0.01f, 0.01f, true, 0},
                                         // 127.3 x this is 16.9999996: 17 once rounded to single
                                         {std::bit_cast<float>(0x3E08BF72u), 0.0f, true, 17}}) {
    SCOPED_TRACE(k.life);
    put_f32(kObject + to::kLife, k.life);
    const size_t before = brightness.count();
    tumble_step(&c, kNode, kObject, k.dt);
    ASSERT_EQ(brightness.count() - before, k.fades ? 1u : 0u);
    if (k.fades) {
      const FakeCall& call = brightness.calls().back();
      EXPECT_EQ(call.arg(0), kMesh);
      EXPECT_EQ(call.arg(1) & 0xFF, k.level);
      EXPECT_EQ(call.arg(2) & 0xFF, 1u);
    }
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), tumble_step.addr);
  }
}

// A frame of 0.3 and a velocity of (1.6, 3.2, -7.1): each position and the fall round apart where
// the velocity's product with the frame time is kept in double.
TEST_F(TumbleStepTest, FreeFlightMovesSpinsAndFalls) {
  pick.returns(0);
  put_v3(kObject + to::kVelocity, {1.6f, 3.2f, -7.1f});
  put_f32(kImgFlightGravity, 9.8f);
  tumble_step(&c, kNode, kObject, 0.3f);
  // The move uses the velocity from before gravity: y = 20 + 3.2 x 0.3 = 20.96. Gravity is applied
  // afterwards and leaves 3.2 - 9.8 x 0.3 = 0.26 for the next frame.
  const V3 p = {std::bit_cast<float>(0x4127AE14u), std::bit_cast<float>(0x41A7AE14u),
                std::bit_cast<float>(0x41DEF5C2u)};
  // The spin step is added once per frame without the frame time, so the angle is 1.5 + 0.25 =
  // 1.75 although the frame lasts 0.3.
  M44 r = axis_rotation({0, 1, 0}, 1.75f);
  r[12] = p.x, r[13] = p.y, r[14] = p.z;
  ASSERT_EQ(pick.count(), 3u);
  // Both tips and the centre are tested in this order, each from where it was before the move. All
  // three must be clear for free flight.
  const uint32_t starts[3] = {kObject + to::kTipA, kObject + to::kTipB, kNode + sn::kPosition};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pick.call(i).arg(0), starts[i]);
    EXPECT_EQ(pick.call(i).arg(2), kTumbleContactMask);
    EXPECT_EQ(pick.call(i).arg(3) & 0xFFFF, 0u);
  }
  EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(r));
  EXPECT_EQ(get_v3(kNode + sn::kPosition), p);
  // The tips are rebuilt from the new matrix, not moved along with the velocity, so they keep
  // their distance from the centre as the object spins.
  EXPECT_EQ(get_v3(kObject + to::kTipA), tip(1.0f, r));
  EXPECT_EQ(get_v3(kObject + to::kTipB), tip(-1.0f, r));
  EXPECT_EQ(RF32(kObject + to::kAngle), 1.75f);
  EXPECT_EQ(RF32(kObject + to::kSpinStep), 0.25f);
  EXPECT_EQ(get_v3(kObject + to::kVelocity), (V3{1.6f, std::bit_cast<float>(0x3E851EB8u), -7.1f}));
}

// A frame of 0.3 rounds the bounced step v x dt; the word after the position and the axis after the
// velocity show that the step moves three coordinates, no more.
TEST_F(TumbleStepTest, AContactBouncesFromTheOldPositionWithoutGravity) {
  // The segment that meets something: the first, the second or the third; later ones untested.
  for (size_t hit_at = 0; hit_at < 3; ++hit_at) {
    SCOPED_TRACE(hit_at);
    flight();
    put_v3(kObject + to::kAxis, {0.6f, 0.8f, 0});
    put_f32(kNode + sn::kPosition + 12, 7.0f);
    put_f32(kImgTumbleBounce, 0.875f);  // 0.6 x s x 0.3 rounds apart in double
    size_t n = 0;
    // The lambda holds a reference to n, which lives for one pass; a step run after that pass
    // needs a new body first. The contact value is 2, so a test for exactly 1 would fail.
    pick.body([&n, hit_at](Ctx* c) { c->r[3] = n++ == hit_at ? 2u : 0u; });
    const size_t before = pick.count();
    tumble_step(&c, kNode, kObject, 0.3f);
    EXPECT_EQ(pick.count() - before, hit_at + 1);
    // Damping comes before the spin is added, so the angle already grows by the smaller step in
    // the contact frame.
    const float step = 0.25f * K(kImgTumbleSpinDamp);
    EXPECT_EQ(RF32(kObject + to::kSpinStep), step);
    EXPECT_EQ(RF32(kObject + to::kAngle), 1.5f + step);
    const FakeCall& off = m.plane_direction.calls().back();
    EXPECT_EQ(off.arg(0), kObject + to::kVelocity);
    EXPECT_EQ(off.arg(1), kNode + sn::kPosition);
    EXPECT_EQ(off.arg(2), kNearestPoint);
    EXPECT_EQ(off.arg(3), kNearestVector);
    // The speed is measured before the new direction overwrites the velocity. The faked direction
    // is (0, 0.6, 0.8), so the bounced velocity is that times 0.875 x sqrt(56), about 6.55.
    const float s = K(kImgTumbleBounce) * std::sqrt(56.0f);
    const V3 v = {0.0f * s, 0.6f * s, 0.8f * s};
    EXPECT_EQ(get_v3(kObject + to::kVelocity), v);
    // The bounced velocity is applied to the position from before the frame, giving y of about 20
    // + 3.93 x 0.3 = 21.18. The blocked move is not added first, which would push the object into
    // the surface.
    const V3 p = {10 + v.x * 0.3f, 20 + v.y * 0.3f, 30 + v.z * 0.3f};
    EXPECT_EQ(get_v3(kNode + sn::kPosition), p);
    EXPECT_EQ(RF32(kNode + sn::kPosition + 12), 7.0f);
    M44 r = axis_rotation({0.6f, 0.8f, 0}, 1.5f + step);
    r[12] = p.x, r[13] = p.y, r[14] = p.z;
    EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix), vecmat::m44_bits(r));
    EXPECT_EQ(get_v3(kObject + to::kTipA), tip(1.0f, r));
    EXPECT_EQ(get_v3(kObject + to::kTipB), tip(-1.0f, r));
  }
}

TEST_F(TumbleStepTest, EachContactFrameDampsTheSpeedAndTheSpinAgain) {
  put_f32(kImgTumbleSpinDamp, 0.75f);  // spin damping
  put_f32(kImgTumbleBounce, 0.5f);     // speed damping
  // Contact is reported in both frames, so the damping builds up: the spin step goes from 0.25 to
  // 0.1875 and then 0.140625, and the angle ends at 1.828125.
  pick.returns(1);
  tumble_step(&c, kNode, kObject, 0.5f);
  tumble_step(&c, kNode, kObject, 0.5f);
  const float step1 = 0.25f * K(kImgTumbleSpinDamp), step2 = step1 * K(kImgTumbleSpinDamp);
  EXPECT_EQ(RF32(kObject + to::kSpinStep), step2);
  EXPECT_EQ(RF32(kObject + to::kAngle), (1.5f + step1) + step2);
  // The speed the second frame finds is the first frame's damped speed; no gravity either time.
  const float s1 = K(kImgTumbleBounce) * std::sqrt(56.0f);
  const V3 v1 = {0.0f * s1, 0.6f * s1, 0.8f * s1};
  // The faked direction has length 1, so the first frame's speed passes through unchanged and is
  // halved again: about 3.74, then 1.87.
  const float s2 = K(kImgTumbleBounce) * std::sqrt(v1.x * v1.x + v1.y * v1.y + v1.z * v1.z);
  const V3 v2 = {0.0f * s2, 0.6f * s2, 0.8f * s2};
  EXPECT_EQ(get_v3(kObject + to::kVelocity), v2);
  const V3 p1 = {10 + v1.x * 0.5f, 20 + v1.y * 0.5f, 30 + v1.z * 0.5f};
  EXPECT_EQ(get_v3(kNode + sn::kPosition),
            (V3{p1.x + v2.x * 0.5f, p1.y + v2.y * 0.5f, p1.z + v2.z * 0.5f}));
  EXPECT_EQ(s2, 0.5f * s1);
}
}  // namespace
