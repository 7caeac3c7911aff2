/*
 * Drives a launch reaction through its hit routine and the step routine that the hit installs. The
 * hit counts itself, swaps the partner mesh onto the node, may pay a bonus, and fills the object
 * with velocity, spin axes and a clock. The step reads those fields back to move and turn the
 * node, passes the hit on to nearby nodes whose mesh name has the chain prefix, and detaches the
 * instance when the clock runs out. Node 0 is the one launched; nodes 1 and 2 are neighbours with
 * and without a chain mesh. Random draws are queued and engine calls faked, so results can be
 * worked out by hand.
 */
#include "game/behaviours/chain_tumble_emitter.h"

#include "game/behaviours/launch_reaction.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/math/camera.h"
#include "game/math/node_tree.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/scoring.h"
#include "game/pools/candidates.h"
#include "game/pools/shared_utilities.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace ct = launch_object;
namespace ce = pools::candidate_entry;

constexpr uint32_t kManager = 0x80500000u, kSet = 0x80500100u, kNodes = 0x80510000u;
constexpr uint32_t kObject = 0x80520000u, kOwnMesh = 0x80530000u, kPartner = 0x80530100u;
constexpr uint32_t kOtherMesh = 0x80530200u, kVector = 0x80540000u;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
constexpr float kSpeed = 2.0f, kSpread = 0.001f, kCentre = 0.5f, kLift = 4.0f, kGravity = 9.0f;
constexpr float kLate = 1.0f, kRateA = 0.7f, kRateB = 0.3f;

// The index here is the one candidate records carry, so records naming 1 and 2 lead to the meshes
// the fixture gives those nodes.
uint32_t node(uint32_t i) { return kNodes + sn::kSize * i; }

class ChainTumbleEmitterTest : public DrawingReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_floats(kImgReactionZero, {0.0f, 0, 0, -1.0f});  // kImgReactionZero, kImgReactionMinusOne
    put_f32(kImgToppleDuration, 11.0f);
    put_f32(kImgLaunchLift, kLift);
    // One constant serves twice: the hit multiplies the launch direction by it, and the step ends
    // the flight once the clock is past it. Changing kSpeed therefore moves both the expected
    // velocities and the end time.
    put_f32(kImgFlightTime, kSpeed);
    // A scale of 1 passes the masked draws through unchanged. A draw of 77 then adds 77 to the
    // lift of 4, and a draw of 1000 gives 0.001 x 1000 - 0.5 = 0.5 on x.
    put_f32(kImgReactionRandomScale, 1.0f);
    put_f32(kImgSecondSpinRate, kRateB);
    put_f32(kImgFlightGravity, kGravity);
    put_f32(kImgFirstSpinRate, kRateA);
    put_f32(kImgFlightSpread, kSpread);
    put_f32(kImgFlightSpreadCentre, kCentre);
    put_f32(kImgLateBurstTime, kLate);
    put_f32(kImgChainEmitterAngle, 13.0f);
    // The viewer sits on the z axis, so a node at the origin is launched along exactly (0, 0, 1).
    put_v3(kViewPoint, {0, 0, -10});
    put_v3(defs::kSubdefRangeValues, {7, 8, 9});
    // Manager, resource set and element array are linked here because a candidate result holds
    // just an index, which has to be turned into a node address.
    put_u32(kObjectGroupManager, kManager);
    put_u32(kManager + object_group_manager::kResourceSet, kSet);
    put_u32(kSet + sys::resource_set::kElements, kNodes);
    put_u32(node(0) + sn::kMesh, kOwnMesh);
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_f32(kPartner + mesh::mesh_object::kRadius, 2.5f);
    // A mesh's name is read from its start. With the prefix "chain", "chain_a" matches and "other"
    // does not, which decides the neighbours that are knocked on.
    put_str(kPartner, "chain_a");
    put_str(kOtherMesh, "other");
    put_str(kLaunchKnockPrefix, "chain");
    put_u32(node(1) + sn::kMesh, kPartner);
    put_u32(node(2) + sn::kMesh, kOtherMesh);
    put_v3(kVector, {0.5f, 0.25f, 0.125f});
  }
  uint8_t hit(int32_t player) {
    return chain_tumble_emitter_hit(&c, node(0), 0, kVector, kObject, player, 0);
  }

  Fake score{play::player_add_score};
  Fake popup{text::popup_add};
  // Holds two entries per emitter call, the block in r4 and then the one in r5. They are copied
  // during the call because the routine may pass a temporary whose contents are gone once it
  // returns.
  std::vector<V3> emitter_blocks;
  Fake emitter{effects::particle_emitter_add, [this](Ctx* c) {
                 emitter_blocks.push_back(get_v3(c->r[4]));
                 emitter_blocks.push_back(get_v3(c->r[5]));
                 c->r[3] = 1;
               }};
  Fake shape{math::shape_transform_to_world, [](Ctx* c) { c->r[3] = 0x80600000u; }};
  Fake detach{sys::instance_detach};
  // Answers 1 when the first string begins with the second. It does not fold case, so the names
  // and the prefix in these tests must agree in case.
  Fake names{pools::str_equal_nocase,
             [](Ctx* c) { c->r[3] = get_str(c->r[3]).starts_with(get_str(c->r[4])) ? 1u : 0u; }};
};

TEST_F(ChainTumbleEmitterTest, RepeatHitsOnAShownPartnerPayAGrowingBonus) {
  struct Case {
    uint32_t hits_before;
    bool shows_partner;
    // With -1 the score call is still made and carries the -1, but no popup is added.
    int32_t player;
    int32_t points;  // 0 = nothing paid
    bool popup;
  };
  // The bonus is 1000 times the count after the hit and starts with the fourth: 3 before gives 4 x
  // 1000 = 4000, 4 before gives 5000, while 2 before makes 3 and pays nothing.
  for (const Case& k : {Case{0, true, 0, 0, false}, Case{2, true, 0, 0, false},
                        Case{3, true, 0, 4000, true}, Case{4, true, 1, 5000, true},
                        Case{3, false, 0, 0, false}, Case{3, true, -1, 4000, false}}) {
    SCOPED_TRACE(k.hits_before * 10 + k.player);
    const size_t scores = score.count(), popups = popup.count();
    put_u32(kObject + ct::kHits, k.hits_before);
    // A node still showing its own mesh has not been launched yet, so even a fourth hit pays
    // nothing there. The hit is counted and the partner swapped in all the same.
    put_u32(node(0) + sn::kMesh, k.shows_partner ? kPartner : kOwnMesh);
    EXPECT_EQ(hit(k.player), 0u);
    EXPECT_EQ(R32(kObject + ct::kHits), k.hits_before + 1);
    EXPECT_EQ(R32(node(0) + sn::kMesh), kPartner);
    // This has to be an ASSERT: without a recorded call, back() below would read from an empty
    // list.
    ASSERT_EQ(score.count() - scores, k.points != 0 ? 1u : 0u);
    if (k.points != 0) {
      EXPECT_EQ(int32_t(score.calls().back().arg(0)), k.player);
      EXPECT_EQ(int32_t(score.calls().back().arg(1)), k.points);
      EXPECT_EQ(score.calls().back().arg(2), 0u);
    }
    ASSERT_EQ(popup.count() - popups, k.popup ? 1u : 0u);
    if (k.popup) {
      const FakeCall& p = popup.calls().back();
      EXPECT_EQ(p.arg(0), node(0) + sn::kWorldPosition);
      EXPECT_EQ(p.arg(1), kLaunchPopupText);
      EXPECT_EQ(int32_t(p.arg(2)), k.player);
    }
  }
}

TEST_F(ChainTumbleEmitterTest, TheLaunchPointsAwayFromTheViewerWithRandomAxesAndSpread) {
  put_v3(node(0) + sn::kPosition, {0, 0, 0});
  // Axis draws (3, 0, 4) and (0, 5, 0); the spreads 1000, 77 and 0 (masked to 15 bits).
  draws({3, 0, 4, 0, 0x18005, 0, 1000 + 0x8000, 77, 0});
  hit(0);
  // An empty queue shows that all nine values were taken: three for each axis, then the spreads
  // for x, y and z in that order.
  EXPECT_TRUE(pending.empty());
  const V3 a = get_v3(kObject + ct::kAxis1);
  EXPECT_FLOAT_EQ(a.x, 0.6f);
  EXPECT_FLOAT_EQ(a.z, 0.8f);
  EXPECT_EQ(get_v3(kObject + ct::kAxis2), (V3{0, 1, 0}));
  // The two spins turn opposite ways: the first rate is stored negated, the second as it is.
  EXPECT_EQ(RF32(kObject + ct::kRate1), -kRateA);
  EXPECT_EQ(RF32(kObject + ct::kRate2), kRateB);
  // (0, 0, 1) x kImgFlightTime; x and z spread alike, y replaced.
  EXPECT_EQ(get_v3(kObject + ct::kVelocity),
            (V3{kSpread * 1000 - kCentre, kLift + 77, kSpeed + (kSpread * 0 - kCentre)}));
  EXPECT_EQ(RF32(kObject + ct::kTime), 0.0f);
  EXPECT_EQ(R32(kObject + ct::kLate), 0u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), chain_tumble_plain_step.addr);
  ASSERT_EQ(emitter.count(), 1u);
  const FakeCall& e = emitter.call(0);
  EXPECT_EQ(int32_t(e.arg(0)), kChainTumbleParticle);
  EXPECT_EQ(e.arg(3), node(0));
  // 11 and 13 occur nowhere else among the constants, so they show that these arguments come from
  // kImgToppleDuration and kImgChainEmitterAngle.
  EXPECT_EQ(e.farg(0), 11.0);
  EXPECT_EQ(e.farg(2), 13.0);
  EXPECT_EQ(e.farg(3), kSpeed);
  EXPECT_EQ(e.farg(4), kSpeed);
  EXPECT_EQ(e.farg(5), 0.0);
  // The first block is the subdefinition's range values, the second the vector given to the hit.
  // It arrives unflipped because the velocity's z is 2 - 0.5 = 1.5, not negative.
  EXPECT_EQ(emitter_blocks, (std::vector<V3>{{7, 8, 9}, {0.5f, 0.25f, 0.125f}}));
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(1), kChainTumbleCue);
}

// The spread (spread x r) x unit - centre on x and unit x (spread x r) - centre on z, and the
// lift plus r x unit on y, each product rounded to single: with a unit of 1 / 32767, a spread
// of 1.3 and a lift of 0.1, x is 0xBDBCCB14 (...13 with the unit's product in double, or as
// spread x (r x unit)), y 0x3DECFD0E (...0D in double), and z rounds apart from its regrouped
// form.
TEST_F(ChainTumbleEmitterTest, TheLaunchSpreadRoundsInItsOrder) {
  const float k = 1.0f / 32767.0f;
  put_f32(kImgReactionRandomScale, k);
  put_f32(kImgFlightSpread, 1.3f);
  put_f32(kImgFlightSpreadCentre, 0.1f);
  put_f32(kImgLaunchLift, 0.1f);
  put_v3(node(0) + sn::kPosition, {0, 0, 0});
  draws({3, 0, 4, 0, 5, 0, 197, 515, 172});
  hit(0);
  // Compares bit patterns, since a tolerant float comparison would accept the last-bit differences
  // this test is there to catch.
  EXPECT_EQ(vecmat::v3_bits(kObject + ct::kVelocity),
            (std::array<uint32_t, 3>{0xBDBCCB14u, 0x3DECFD0Eu,
                                     f32_bits(kSpeed + (k * (1.3f * 172.0f) - 0.1f))}));
}

TEST_F(ChainTumbleEmitterTest, AForwardLaunchFlipsTheEmitterAxisDepthOnly) {
  put_v3(node(0) + sn::kPosition, {0, 0, -20});  // away from the viewer is -z
  hit(0);
  EXPECT_LT(RF32(kObject + ct::kVelocity + 8), 0.0f);
  EXPECT_EQ(emitter_blocks.at(1), (V3{0.5f, 0.25f, -0.125f}));
  // The flip must be made on a copy; the caller's vector keeps its sign.
  EXPECT_EQ(get_v3(kVector), (V3{0.5f, 0.25f, 0.125f}));
  // Side on, with no spread, the depth is 0: not forward, no flip.
  put_f32(kImgFlightSpreadCentre, 0.0f);
  put_v3(node(0) + sn::kPosition, {10, 0, -10});
  draws({3, 0, 4, 0, 5, 0, 0, 0, 0});
  emitter_blocks.clear();
  hit(0);
  // Read as an integer, the word must be +0; a float comparison would let -0 pass too.
  EXPECT_EQ(R32(kObject + ct::kVelocity + 8), 0u);
  EXPECT_EQ(emitter_blocks.at(1), (V3{0.5f, 0.25f, 0.125f}));
}

TEST_F(ChainTumbleEmitterTest, AFrameFliesSpinsAndKnocksOnTheChainNodesFromItsOwnCopy) {
  const uint32_t n = node(0);
  put_u32(n + sn::kMesh, kPartner);
  put_v3(n + sn::kPosition, {1, 2, 3});
  put_v3(n + sn::kAngles, {0.1f, 0.2f, 0.3f});
  // In order: clock 1, first axis x, second axis y, rates 0.5 and 0.25, velocity (2, 4, 6).
  put_floats(kObject, {1, 1, 0, 0, 0, 1, 0, 0.5f, 0.25f, 2, 4, 6});
  Fake collect{pools::candidate_positions_collect, [](Ctx* c) {
                 for (uint32_t k = 0; k < 3; ++k) {
                   const uint32_t r = pools::kCandidateResults + ce::kSize * k;
                   put_u32(r + ce::kIndex, std::array<uint32_t, 3>{1, 2, 0}[k]);
                   put_v3(r + ce::kPoint, {float(k), 0, 0});
                 }
                 c->r[3] = 3;
               }};
  std::vector<std::pair<int32_t, V3>> served;
  // Overwriting the results during the first call is the point of the fake. A step that read the
  // shared list as it went would find node 2 in the third record and never serve node 0.
  Fake service{object_group_service, [&](Ctx* c) {
                 served.push_back({int32_t(c->r[3]), get_v3(c->r[4])});
                 EXPECT_EQ(c->r[5], kViewAxis);
                 EXPECT_EQ(int32_t(c->r[6]), -1);
                 // A nested query overwrites the shared results.
                 for (uint32_t k = 0; k < 3; ++k)
                   put_u32(pools::kCandidateResults + ce::kSize * k + ce::kIndex, 2);
               }};
  chain_tumble_plain_step(&c, n, kObject, 1.0f);
  EXPECT_EQ(RF32(kObject + ct::kTime), 2.0f);
  // The node moves by the old velocity and gravity is taken off afterwards: y goes 2 + 4 = 6 and
  // the speed then drops to 4 - 9 = -5. The other order would put y at -3.
  EXPECT_EQ(get_v3(n + sn::kPosition), (V3{3, 6, 9}));
  EXPECT_EQ(RF32(kObject + ct::kVelocity + 4), 4 - kGravity);
  // The spin angles are the advanced clock times each rate, 2 x 0.5 and 2 x 0.25, not a sum over
  // frames. The node's own angles and its new position come last in the product.
  const M44 want = mul44(mul44(mul44(vecmat::kIdentity44, axis_rotation({1, 0, 0}, 2 * 0.5f)),
                               axis_rotation({0, 1, 0}, 2 * 0.25f)),
                         angles_rotation({3, 6, 9}, {0.1f, 0.2f, 0.3f}, 1));
  EXPECT_EQ(get_m44(n + sn::kMatrix), want);
  EXPECT_EQ(R32(n + sn::kBlock), 0x80600000u);
  ASSERT_EQ(collect.count(), 1u);
  EXPECT_EQ(collect.call(0).arg(0), n + sn::kWorldPosition);
  EXPECT_EQ(collect.call(0).arg(1), 0x20u);
  EXPECT_EQ(collect.call(0).arg(2), 0u);
  EXPECT_EQ(collect.call(0).farg(0), 2.5);
  // Nodes 1 and 0 show the chain mesh, node 2 does not; each at its own result's position.
  ASSERT_EQ(served.size(), 2u);
  EXPECT_EQ(served[0].first, 1);
  EXPECT_EQ(served[0].second, (V3{0, 0, 0}));
  EXPECT_EQ(served[1].first, 0);
  EXPECT_EQ(served[1].second, (V3{2, 0, 0}));
  EXPECT_EQ(R32(kObject + ct::kLate), 1u);
  // A clock of 2 equals the flight time without being past it, so the flight goes on.
  EXPECT_EQ(detach.count(), 0u);
}

TEST_F(ChainTumbleEmitterTest, AFullResultListIsKeptWithinTheFrame) {
  put_u32(node(0) + sn::kMesh, kPartner);
  // All records name node 2 (no chain mesh) but the last, which names node 1.
  Fake collect{pools::candidate_positions_collect, [](Ctx* c) {
                 for (uint32_t k = 0; k < pools::kCandidateCount; ++k) {
                   const uint32_t r = pools::kCandidateResults + ce::kSize * k;
                   put_u32(r + ce::kIndex, k + 1 < pools::kCandidateCount ? 2 : 1);
                   put_v3(r + ce::kPoint, {float(k), 0, 0});
                 }
                 // The count returned may exceed the records stored, so the step has to limit its
                 // copy and its loop to kCandidateCount.
                 c->r[3] = pools::kCandidateCount + 5;  // more found than kept
               }};
  std::vector<std::pair<int32_t, V3>> served;
  Fake service{object_group_service, [&](Ctx* c) {
                 served.push_back({int32_t(c->r[3]), get_v3(c->r[4])});
               }};
  // The pattern lies just above the stack pointer. A copy running over the end of the step's frame
  // would change these bytes.
  mem_fill(kTestStackTop, 0x5A, 0x100);  // the caller's part of the stack
  chain_tumble_plain_step(&c, node(0), kObject, 0.5f);
  EXPECT_EQ(
      served,
      (std::vector<std::pair<int32_t, V3>>{{1, V3{float(pools::kCandidateCount - 1), 0, 0}}}));
  EXPECT_EQ(get_bytes(kTestStackTop, 0x100), std::vector<uint8_t>(0x100, 0x5A));
  EXPECT_EQ(c.r[1], kTestStackTop);
}

TEST_F(ChainTumbleEmitterTest, TheLateFlagAndTheEndFollowTheClock) {
  put_u32(node(0) + sn::kMesh, kPartner);
  Fake collect{pools::candidate_positions_collect, [](Ctx* c) { c->r[3] = 0; }};
  put_u32(kObject + group_object::kStepRoutine, chain_tumble_plain_step.addr);
  struct Case {
    float clock;
    uint32_t late;
    bool ended;
  };
  // Late once past kImgLateBurstTime (1), ended once past kImgFlightTime (2); t = clock + 1.
  for (const Case& k :
       {Case{0, 0, false}, Case{0.5f, 1, false}, Case{1, 1, false}, Case{1.5f, 1, true}}) {
    SCOPED_TRACE(k.clock);
    put_f32(kObject + ct::kTime, k.clock);
    // Cleared for each case, so that a 1 afterwards was set by this very frame.
    put_u32(kObject + ct::kLate, 0);
    const size_t detached = detach.count(), collected = collect.count();
    chain_tumble_plain_step(&c, node(0), kObject, 1.0f);
    // Neighbours are looked up on each of these frames, the one that ends the flight included.
    EXPECT_EQ(collect.count(), collected + 1);
    EXPECT_EQ(R32(kObject + ct::kLate), k.late);
    EXPECT_EQ(detach.count() - detached, k.ended ? 1u : 0u);
  }
  EXPECT_EQ(detach.calls().back().arg(0), node(0));
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
}
}  // namespace
