/*
 * Tests the launch reaction: a hit that throws an object away from the viewpoint, and the step
 * that carries it through the air. A hit counts itself, swaps the node to its partner mesh, fills
 * the flight state from nine random draws and installs the step; depending on the routine it also
 * relays the hit or throws a burst. The step moves and turns the node, bursts once, knocks
 * candidate nodes through the group service and finally removes itself. The service, score, popup
 * and spawn calls are faked, so the tests check the arguments they receive.
 */
#include "game/behaviours/launch_reaction.h"

#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/definitions/spawner.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/scoring.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "tests/game/behaviours/flight_reaction_fakes.h"

namespace {
using namespace behaviours;
using namespace flight_test;
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace lo = launch_object;
namespace gm = object_group_manager;
namespace cr = pools::candidate_record;

constexpr uint32_t kManager = 0x80510000u, kSet = 0x80510100u, kNodes = 0x80511000u;
constexpr uint32_t kMeshes = 0x80520000u;  // mesh i at kMeshes + 0x100 i
constexpr uint32_t kObject = 0x80530000u, kPartner = 0x80530400u, kShape = 0x80530700u;
constexpr uint32_t kPoint = 0x80530800u, kVector = 0x80530810u;

uint32_t node(uint32_t i) { return kNodes + sn::kSize * i; }
uint32_t mesh_of(uint32_t i) { return kMeshes + 0x100 * i; }
class LaunchTest : public FlightReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_pool();
    put_f32(kImgFlightTime, 3.0f);     // flight time and launch speed
    put_f32(kImgLateBurstTime, 1.0f);  // the flight's burst time
    put_str(kLaunchRelaySource, "relay");
    put_str(kLaunchRelayReceiver, "recv");
    put_str(kLaunchKnockPrefix, "KN");
    put_str(kLaunchPopupText, "x1000");
    put_u32(kObjectGroupManager, kManager);
    put_u32(kManager + gm::kResourceSet, kSet);
    put_u32(kSet + sys::resource_set::kElements, kNodes);
    // With the viewpoint at the origin and node 0 at (3, 0, 4), five units away, the launch
    // direction is (0.6, 0, 0.8).
    put_v3(pools::kCameraPosition, {0, 0, 0});
    put_v3(pools::kCameraAxisZ, {0, 0, -1});
    put_v3(math::kImgUnitY, {0, 1, 0});
    // This name is neither the relay source nor the receiver, so once a hit has swapped the mesh
    // the node no longer passes for either.
    put_str(kPartner + ms::kName, "partner");
    put_f32(kPartner + ms::kRadius, 2.0f);
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
    m.world_shape.returns(kShape);
  }
  // The group's nodes, by mesh name; node 0 is the hit one.
  void nodes(const std::vector<std::string>& names) {
    put_u32(kSet + gm::kHeaderCount, uint32_t(names.size()));
    for (uint32_t i = 0; i < names.size(); ++i) {
      put_u32(node(i) + sn::kMesh, mesh_of(i));
      put_str(mesh_of(i) + ms::kName, names[i]);
      put_f32(mesh_of(i) + ms::kRadius, 1.5f);
    }
    // Both places are set because the code reads both: the popup and the candidate search use the
    // world position, the flight's burst uses the local one.
    put_v3(node(0) + sn::kPosition, {3, 0, 4});
    put_v3(node(0) + sn::kWorldPosition, {3, 0, 4});
  }
  uint8_t relay(int32_t player) {
    return launch_hit_relay(&c, node(0), kPoint, kVector, kObject, player, 16);
  }
  uint8_t burst(int32_t player) {
    return launch_hit_burst(&c, node(0), kPoint, kVector, kObject, player, 16);
  }

  RandQueue rnd;
  Fake service{object_group_service};
  Fake score{play::player_add_score};
  Fake popup{text::popup_add};
  Fake spawn{defs::spawner_spawn};
  Fake detach{sys::instance_detach};
  Fake collect{pools::candidate_positions_collect};
};

TEST_F(LaunchTest, HitCountsSwapsAndLaunchesAwayFromTheViewpoint) {
  nodes({"crate"});
  // Three draws for the first axis, three for the second and three for the velocity. 0x8007 counts
  // as 7, because the draw is cut to 15 bits.
  rnd.values = {1, 2, 3, 4, 5, 6, 0x8007, 8, 9};
  // Left over from an earlier flight, a 1 here would suppress the new burst, so the hit has to
  // clear it.
  put_u32(kObject + lo::kBurstDone, 1);
  EXPECT_EQ(relay(0), 0u);
  EXPECT_TRUE(rnd.values.empty());
  EXPECT_EQ(R32(kObject + lo::kHits), 1u);
  EXPECT_EQ(R32(node(0) + sn::kMesh), kPartner);
  const float k = K(kImgReactionRandomScale);
  EXPECT_EQ(get_v3(kObject + lo::kAxis1), normalized({k * 1, k * 2, k * 3}));
  EXPECT_EQ(get_v3(kObject + lo::kAxis2), normalized({k * 4, k * 5, k * 6}));
  EXPECT_EQ(RF32(kObject + lo::kRate1), K(kImgFirstSpinRate) * K(kImgReactionMinusOne));
  EXPECT_EQ(RF32(kObject + lo::kRate2), K(kImgSecondSpinRate));
  // Away from the viewpoint: (3, 0, 4) / 5 at the launch speed, then the jitter.
  const V3 v = {0.6f * 3.0f, 0.0f, 0.8f * 3.0f};
  EXPECT_EQ(get_v3(kObject + lo::kVelocity),
            (V3{v.x + ((K(kImgFlightSpread) * 7.0f) * k - K(kImgFlightSpreadCentre)),
                K(kImgLaunchLift) + 8.0f * k,
                v.z + (k * (K(kImgFlightSpread) * 9.0f) - K(kImgFlightSpreadCentre))}));
  EXPECT_EQ(RF32(kObject + lo::kTime), 0.0f);
  EXPECT_EQ(R32(kObject + lo::kBurstDone), 0u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), launch_flight_step.addr);
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0x80700000u);
  EXPECT_EQ(cues.names(), (std::vector<uint32_t>{kToppleCue}));
  EXPECT_EQ(service.count(), 0u);
  EXPECT_EQ(score.count(), 0u);
}

// The jitter v + ((spread x r) x scale - centre) on x and v + (scale x (spread x r) - centre)
// on z, and lift + r x scale on y, each step rounded to single: with a scale of 1 / 32767, a
// spread of 1.3, a centre and a lift of 0.1 and v = (1.8, 0, 2.4), x is 0x3FDD71BC, y
// 0x3DECFD0E and z 0x40174488, each a bit off in double or regrouped.
TEST_F(LaunchTest, VelocityJitterRoundsInItsOrder) {
  nodes({"crate"});
  put_f32(kImgReactionRandomScale, 1.0f / 32767.0f);
  put_f32(kImgFlightSpread, 1.3f);
  put_f32(kImgFlightSpreadCentre, 0.1f);
  put_f32(kImgLaunchLift, 0.1f);
  // The first six draws only shape the axes. The last three give, for example, x = 1.8 + 1.3 x 757
  // / 32767 - 0.1, about 1.730.
  rnd.values = {1, 2, 3, 4, 5, 6, 757, 515, 1602};
  relay(0);
  EXPECT_EQ(vecmat::v3_bits(kObject + lo::kVelocity),
            (vecmat::Bits3{0x3FDD71BCu, 0x3DECFD0Eu, 0x40174488u}));
}

TEST_F(LaunchTest, ScoresFromTheFourthHitWhileThePartnerMeshShows) {
  nodes({"crate"});
  struct Case {
    uint32_t hits_before;
    bool shows_partner;
    bool scores;
  };
  // Scoring needs a new count of at least 4 and the partner mesh already on show before the hit
  // swaps it in. The last row wraps the unsigned count from 0xFFFFFFFF to 0, which is below 4.
  for (const Case& k : std::vector<Case>{{0, true, false},
                                         {2, true, false},
                                         {3, true, true},
                                         {6, true, true},
                                         {3, false, false},
                                         {0xFFFFFFFFu, true, false}}) {
    SCOPED_TRACE(k.hits_before);
    put_u32(kObject + lo::kHits, k.hits_before);
    put_u32(node(0) + sn::kMesh, k.shows_partner ? kPartner : mesh_of(0));
    const size_t scored = score.count();
    EXPECT_EQ(burst(1), 0u);
    const uint32_t hits = k.hits_before + 1;
    EXPECT_EQ(R32(kObject + lo::kHits), hits);
    ASSERT_EQ(score.count() - scored, k.scores ? 1u : 0u);
    ASSERT_EQ(popup.count(), score.count());
    if (k.scores) {
      EXPECT_EQ(score.calls().back().arg(0), 1u);
      // The score grows with the hits: 4000 for the fourth, 7000 for the seventh. The popup text
      // stays the same for both.
      EXPECT_EQ(int32_t(score.calls().back().arg(1)), int32_t(hits) * 1000);
      EXPECT_EQ(score.calls().back().arg(2) & 0xFF, 0u);
      const FakeCall& p = popup.calls().back();
      EXPECT_EQ(
          (std::vector<uint32_t>{p.arg(0), p.arg(1), p.arg(2), p.arg(3) & 0xFF, p.arg(4),
                                 p.arg(5) & 0xFFFF}),
          (std::vector<uint32_t>{node(0) + sn::kWorldPosition, kLaunchPopupText, 1u, 0u, 0u, 0u}));
    }
    EXPECT_EQ(R32(node(0) + sn::kMesh), kPartner);
  }
}

TEST_F(LaunchTest, RelayReachesEveryReceiverWhileTheSourceMeshShows) {
  struct Case {
    std::vector<std::string> names;
    std::vector<uint32_t> relayed;
  };
  // Receivers are matched by the whole name and by case, so RECV and recv2 are passed over, and
  // they are served in node order.
  const std::vector<Case> cases = {
      {{"relay", "recv", "box", "recv", "RECV", "recv2"}, {1, 3}},
      {{"relay", "box", "recv"}, {2}},   // the last node
      {{"relayX", "recv", "recv"}, {}},  // exact names only
      {{"relay", "box"}, {}},
      {{"recv", "recv"}, {0, 1}},  // a receiver that is hit relays nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.names.size());
    // Writing the nodes again puts the source mesh back on node 0, which the previous hit replaced
    // with the partner.
    nodes(k.names);
    put_u32(kObject + lo::kHits, 0);
    const size_t base = service.count();
    if (k.names[0] == "recv") {
      EXPECT_EQ(relay(1), 0u);
      EXPECT_EQ(service.count(), base);
      continue;
    }
    EXPECT_EQ(relay(1), 0u);
    std::vector<uint32_t> got;
    for (size_t i = base; i < service.count(); ++i) {
      const FakeCall& s = service.call(i);
      got.push_back(s.arg(0));
      EXPECT_EQ(s.arg(1), kPoint);
      EXPECT_EQ(s.arg(2), kVector);
      EXPECT_EQ(s.arg(3), 1u);
      EXPECT_EQ(s.arg(4), 16u);
    }
    EXPECT_EQ(got, k.relayed);
  }
}

TEST_F(LaunchTest, BurstHitPlaysTwoCuesAndThrowsItsEffects) {
  nodes({"crate"});
  struct Case {
    int32_t z_draw;  // the last draw: decides the sign of the velocity's z
    float scale, centre;
    bool flipped;
  };
  // A centre of 1000 turns z below the zero unless the draw outweighs it; one of 2.4 with no
  // draw leaves it exactly 0, which is not below.
  for (const Case& k : std::vector<Case>{
           {0x7FFF, 1, 1000, false}, {0, 0, 1000, true}, {0, 0, 0.8f * 3.0f, false}}) {
    SCOPED_TRACE(k.centre);
    put_v3(node(0) + sn::kPosition, {3, 0, 4});
    // A scale of 0 removes the draw from the jitter, so z is 2.4 - 1000 in the second row and 2.4
    // - 2.4 = 0 in the third.
    put_f32(kImgReactionRandomScale, k.scale);
    put_f32(kImgFlightSpreadCentre, k.centre);
    rnd.values = {1, 1, 1, 1, 1, 1, 1, 1, k.z_draw};
    parts.seen.clear();
    const size_t cue_base = cues.play.count(), spawned = spawn.count();
    EXPECT_EQ(burst(0), 0u);
    EXPECT_EQ(tail(cues.names(), cue_base),
              (std::vector<uint32_t>{kCueLaunchBurstA, kCueLaunchBurstB}));
    ASSERT_EQ(spawn.count() - spawned, 1u);
    const FakeCall& s = spawn.calls().back();
    EXPECT_EQ(s.arg(0), 1u);
    EXPECT_EQ(s.arg(1), kReactionSpawnName);
    EXPECT_EQ((std::vector<uint32_t>{s.arg(3), s.arg(4), s.arg(5), s.arg(6) & 0xFF, s.arg(7)}),
              (std::vector<uint32_t>{0, 0, 0, 255, 0}));
    // The size follows the partner's radius of 2, not the 1.5 of the crate mesh.
    EXPECT_FLOAT_EQ(float(s.farg(0)), K(kImgSpawnSize) * 2.0f);  // the partner's radius
    EXPECT_FLOAT_EQ(float(s.farg(1)), 0.0f);
    EXPECT_FLOAT_EQ(float(s.farg(2)), K(kImgSpawnLife));
    V3 d = normalized({0, K(kImgReactionHalf), K(kImgReactionHalf)});
    const bool below = RF32(kObject + lo::kVelocity + 8) < 0.0f;
    EXPECT_EQ(below, k.flipped);
    if (k.centre < 1000) {
      EXPECT_EQ(RF32(kObject + lo::kVelocity + 8), 0.0f);
    }
    // The effects lean the way the object flies: z is negated only when the velocity's z is
    // strictly below 0.
    if (below) d.z = d.z * K(kImgReactionMinusOne);
    const V3 pos = {3, 0, 4};
    const std::vector<Cone> expect = {
        {9, 0, pos, d, 60, K(kImgReactionSparkSpeed), K(kImgReactionSparkAngle)},
        {6, 0, pos, d, 20, K(kImgToppleDuration), K(kImgBossLabelY)}};
    EXPECT_EQ(parts.seen, expect);
  }
}

TEST_F(LaunchTest, SpawnEffectStartsAboveTheNodeWithItsPriority) {
  nodes({"crate"});
  V3 at{};
  uint32_t priority = 0;
  // The body reads through r5 and the stack during the call, because those bytes may be reused
  // once the caller returns. r1 + 8 is where the calling convention puts the first argument that
  // no longer fits in registers.
  spawn.body([&](Ctx* c) {
    at = get_v3(c->r[5]);
    priority = R32(c->r[1] + 8);
  });
  burst(0);
  EXPECT_EQ(at, (V3{3, 0 + K(kImgRockAmplitude), 4}));
  EXPECT_EQ(priority, kReactionSpawnPriority);
}

// A launched object in flight.
class LaunchFlightTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    // The prefix KN, taken without regard to case, fits nodes 0, 2 and 3; the crate is the one
    // that must not be knocked.
    nodes({"KNbox", "crate", "knot", "kn"});
    put_v3(node(0) + sn::kAngles, {0.1f, 0.2f, 0.3f});
    put_v3(kObject + lo::kAxis1, {1, 0, 0});
    put_v3(kObject + lo::kAxis2, {0, 0, 1});
    put_f32(kObject + lo::kRate1, 2.0f);
    put_f32(kObject + lo::kRate2, -1.0f);
    put_v3(kObject + lo::kVelocity, {2, 4, -6});
    put_f32(kObject + lo::kTime, 0.0f);
    W32(kObject + group_object::kStepRoutine, launch_flight_step.addr);
    collect.returns(0);
  }
  void candidates(const std::vector<uint32_t>& indices) {
    for (uint32_t k = 0; k < indices.size(); ++k) {
      const uint32_t e = pools::kCandidateResults + cr::kSize * k;
      put_u32(e + cr::kIndex, indices[k]);
      put_v3(e + cr::kPoint, {float(k), 1, 2});
    }
  }
};

TEST_F(LaunchFlightTest, StepMovesTurnsBurstsOnceAndEnds) {
  struct Case {
    float time, dt;
    uint32_t burst_before;
    bool bursts, ends;
  };
  // Both limits are strict: a total of exactly 1 does not burst and exactly 3 does not end. 0.5 +
  // 0.75 = 1.25 bursts, and 2.5 + 0.75 = 3.25 ends. The times are binary fractions, so the sums
  // are exact.
  for (const Case& k : std::vector<Case>{{0.0f, 0.5f, 0, false, false},
                                         {0.5f, 0.5f, 0, false, false},  // at the burst time
                                         {0.5f, 0.75f, 0, true, false},
                                         {1.5f, 0.5f, 1, false, false},
                                         {2.5f, 0.5f, 1, false, false},  // at the flight time
                                         {2.5f, 0.75f, 1, false, true}}) {
    SCOPED_TRACE(k.time + k.dt);
    put_f32(kObject + lo::kTime, k.time);
    put_u32(kObject + lo::kBurstDone, k.burst_before);
    put_v3(kObject + lo::kVelocity, {2, 4, -6});
    put_v3(node(0) + sn::kPosition, {3, 0, 4});
    W32(kObject + group_object::kStepRoutine, launch_flight_step.addr);
    parts.seen.clear();
    const size_t detached = detach.count();
    launch_flight_step(&c, node(0), kObject, k.dt);
    const float t = k.time + k.dt;
    EXPECT_EQ(RF32(kObject + lo::kTime), t);
    // The move uses the velocity from before gravity: with a step of 0.5 the node goes from (3, 0,
    // 4) to (4, 2, 1).
    const V3 p = {3 + 2 * k.dt, 0 + 4 * k.dt, 4 - 6 * k.dt};
    EXPECT_EQ(get_v3(node(0) + sn::kPosition), p);
    EXPECT_EQ(get_v3(kObject + lo::kVelocity), (V3{2, 4 - K(kImgFlightGravity) * k.dt, -6}));
    // The spin is rebuilt from the total flight time times the two rates, starting at the
    // identity, so no rounding builds up from step to step. The order is first axis, second axis,
    // then the node's own angles and position.
    const vecmat::M44 expect = vecmat::mul44(
        vecmat::mul44(vecmat::mul44(vecmat::kIdentity44, axis_rotation({1, 0, 0}, t * 2.0f)),
                      axis_rotation({0, 0, 1}, t * -1.0f)),
        angles_rotation(p, {0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(vecmat::m44_bits(node(0) + sn::kMatrix), vecmat::m44_bits(expect));
    EXPECT_EQ(R32(node(0) + sn::kBlock), kShape);
    const std::vector<Cone> burst_cones = {
        {6, 0, p, {0, 1, 0}, 10, K(kImgToppleDuration), K(kImgBossLabelY)}};
    EXPECT_EQ(parts.seen, k.bursts ? burst_cones : std::vector<Cone>{});
    EXPECT_EQ(R32(kObject + lo::kBurstDone), (k.bursts || k.burst_before) ? 1u : 0u);
    EXPECT_EQ(detach.count() - detached, k.ends ? 1u : 0u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.ends ? 0u : launch_flight_step.addr);
  }
}

TEST_F(LaunchFlightTest, KnocksOnTheCandidatesWithThePrefix) {
  candidates({1, 0, 2, 3});
  collect.returns(4);
  launch_flight_step(&c, node(0), kObject, 0.25f);
  ASSERT_EQ(collect.count(), 1u);
  EXPECT_EQ(collect.call(0).arg(0), node(0) + sn::kWorldPosition);
  EXPECT_EQ(collect.call(0).arg(1), kLaunchKnockMask);
  EXPECT_EQ(collect.call(0).arg(2), 0u);
  EXPECT_FLOAT_EQ(float(collect.call(0).farg(0)), 1.5f);
  // Candidates 1 (node 0, itself), 2 (node 2) and 3 (node 3) bear the prefix in any case.
  ASSERT_EQ(service.count(), 3u);
  // Each pair gives the index passed to the service and the candidate record it came from; the
  // record's point becomes the hit point, and the camera's z axis the direction.
  const uint32_t expect_nodes[3] = {0, 2, 3}, expect_entries[3] = {1, 2, 3};
  for (size_t i = 0; i < 3; ++i) {
    const FakeCall& s = service.call(i);
    EXPECT_EQ(s.arg(0), expect_nodes[i]);
    EXPECT_EQ(s.arg(1), pools::kCandidateResults + cr::kSize * expect_entries[i] + cr::kPoint);
    EXPECT_EQ(s.arg(2), pools::kCameraAxisZ);
    // A knock passes -1 as the player and 0 as the flags, unlike a relay, which hands on the
    // values it got.
    EXPECT_EQ(int32_t(s.arg(3)), -1);
    EXPECT_EQ(s.arg(4), 0u);
  }
}

TEST_F(LaunchFlightTest, ACountAboveTheSignedByteRangeKnocksOnNothing) {
  // Node 0 bears the prefix, so it would be knocked if the count were read as positive. 0x180 cut
  // to a signed byte is -128, and the loop runs no rounds.
  candidates({0});
  collect.returns(0x180);  // its low byte is negative
  launch_flight_step(&c, node(0), kObject, 0.25f);
  EXPECT_EQ(service.count(), 0u);
}
}  // namespace
