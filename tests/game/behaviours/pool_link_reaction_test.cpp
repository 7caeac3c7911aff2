/*
 * Checks pool_link_hit and mesh_swap_hit by calling them directly on hand-built guest memory.
 * SetUp lays out a node, its mesh, an object record and a table of pooled objects, and gives the
 * tuning constants distinct values so that an argument seen by a fake can be traced to the
 * constant it came from. The tests then compare the recorded calls and the fields left in the
 * object. Two pairs of fakes share one list per pair, which makes the order across both functions
 * of a pair checkable.
 */
#include "game/behaviours/pool_link_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/play/session_timeline.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace ce = pools::candidate_entry;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kPartner = 0x80500500u, kPoint = 0x80500600u, kVector = 0x80500610u;
constexpr uint32_t kPooled = 0x80580000u;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
constexpr uint32_t kViewUp = math::kMainCamera + math::camera_record::kAxisUp;
constexpr float kRadius = 2.0f, kPushOut = 3.0f;

class PoolLinkReactionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionBurstSpeed, 51.0f);
    put_f32(kImgLiftSpeed, 52.0f);
    put_f32(kImgBossBarWidth, 53.0f);
    put_f32(kImgSpawnSize, 5.0f);
    put_f32(kImgFlightTime, 6.0f);
    put_f32(kImgRockAmplitude, kPushOut);
    put_f32(kImgTumbleAxisCone, 54.0f);
    put_f32(kImgTumbleSpinBase, 55.0f);
    put_f32(kImgFlightSpread, 0.5f);
    put_f32(kImgReactionSparkSpeed, 56.0f);
    put_f32(kImgReactionSparkAngle, 57.0f);
    put_f32(kImgSpawnLife, 58.0f);
    put_f32(kImgShatterSparkAngle, 59.0f);
    put_v3(kNode + sn::kPosition, {1, 2, 3});
    put_u32(kNode + sn::kMesh, kMesh);
    put_f32(kMesh + mesh::mesh_object::kRadius, kRadius);
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_u32(kObject + group_object::kHitRoutine, pool_link_hit.addr);
    // A non-zero marker, so that a hit that clears the step field can be told from one that leaves
    // it alone.
    put_u32(kObject + group_object::kStepRoutine, 0x800C0000u);
    put_v3(kVector, {1, 0, 0});
    put_v3(kPoint, {7, 8, 9});
    put_u32(play::kConditionWord, 1);
    // The pointers stand 0x200 apart so that the position fake can turn an address back into an
    // index: entry 4 is 0x80580800, and 0x800 / 0x200 gives x = 4.
    for (uint32_t i = 0; i < 20; ++i) put_u32(pools::kPoolBObjects + 4 * i, kPooled + 0x200 * i);
  }
  vecmat::VectorFakes vec;
  Cues cues;
  Fake cone_default{effects::particle_spawn_cone_default};
  Fake cone{effects::particle_spawn_cone};
  std::vector<V3> spawned_at;
  Fake spawner{defs::spawner_spawn, [this](Ctx* c) {
                 // Under the PowerPC calling convention r1 + 8 holds the first argument that does
                 // not fit in registers, so it has to be read while the call is running.
                 EXPECT_EQ(R32(c->r[1] + 8), 127u);
                 spawned_at.push_back(get_v3(c->r[5]));
               }};
  // The position arrives in r4 here and in r5 for spawner_spawn; both fakes append to spawned_at.
  Fake spawner_alt{defs::spawner_spawn_alt,
                   [this](Ctx* c) { spawned_at.push_back(get_v3(c->r[4])); }};
  // Answers 44 for the partner mesh and 0 otherwise, so a 44 reaching set_texture proves that the
  // partner's texture was read.
  Fake get_texture{mesh::mesh_get_texture,
                   [](Ctx* c) { c->r[3] = c->r[3] == kPartner ? 44u : 0u; }};
  Fake set_texture{mesh::mesh_set_texture};
  // Leaves two results, kSize bytes apart, naming pool indices 4 and 9, and returns their count.
  Fake collect{pools::candidate_positions_collect, [](Ctx* c) {
                 put_u32(pools::kCandidateResults + ce::kIndex, 4);
                 put_u32(pools::kCandidateResults + ce::kSize + ce::kIndex, 9);
                 c->r[3] = 2;
               }};
  Fake position{pools::object_pool_b_position, [](Ctx* c) {
                  put_v3(c->r[4], {float((c->r[3] - kPooled) / 0x200), 0, 0});
                }};
  std::vector<std::pair<int32_t, V3>> effect_to;
  // Shares effect_to with the fake below, so one list shows how the two kinds of call interleave.
  Fake scattered{effects::mesh_effect_spawn_scattered, [this](Ctx* c) {
                   effect_to.push_back({int32_t(c->r[3]), get_v3(c->r[5])});
                   EXPECT_EQ(c->r[6], 16u);
                   EXPECT_EQ(c->r[7], 3u);
                 }};
  Fake straight{effects::mesh_effect_spawn, [this](Ctx* c) {
                  effect_to.push_back({int32_t(c->r[3]), get_v3(c->r[5])});
                  EXPECT_EQ(c->r[7], 37u);
                }};
  Fake hub{play::player_event_hub};
};

TEST_F(PoolLinkReactionTest, TheHitSpawnsAroundTheNodeAndLinksThePooledObjectsNear) {
  EXPECT_EQ(pool_link_hit(&c, kNode, kPoint, kVector, kObject, 1, 0), 1u);
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(1), kPoolLinkCue);
  ASSERT_EQ(cone_default.count(), 1u);
  EXPECT_EQ(int32_t(cone_default.call(0).arg(0)), kPoolLinkParticle);
  EXPECT_EQ(cone_default.call(0).arg(2), kNode + sn::kPosition);
  EXPECT_EQ(cone_default.call(0).arg(4), 25u);
  EXPECT_EQ(cone_default.call(0).farg(0), 56.0);
  // The spawn above the node, then twice pushed out along the hit vector.
  const V3 out{1 + kPushOut, 2, 3};
  // The first spawn sits 0.5 above the node's y of 2; the other two move x from 1 to 4, which is
  // the push of 3 along {1, 0, 0}.
  EXPECT_EQ(spawned_at, (std::vector<V3>{{1, 2.5f, 3}, out, out}));
  EXPECT_EQ(spawner.call(0).arg(1), kReactionSpawnName);
  EXPECT_EQ(spawner.call(0).farg(0), 5 * kRadius);
  EXPECT_EQ(spawner.call(0).farg(2), 58.0);
  ASSERT_EQ(spawner_alt.count(), 2u);
  EXPECT_EQ(int32_t(spawner_alt.call(1).arg(0)), 2);
  EXPECT_EQ(spawner_alt.call(1).arg(2), kViewAxis);
  EXPECT_EQ(spawner_alt.call(1).farg(0), 53.0);
  EXPECT_EQ(spawner_alt.call(1).farg(2), 55.0);
  EXPECT_EQ(set_texture.call(0).arg(0), kMesh);
  EXPECT_EQ(set_texture.call(0).arg(1), 44u);
  ASSERT_EQ(collect.count(), 1u);
  EXPECT_EQ(collect.call(0).arg(0), kNode + sn::kWorldPosition);
  EXPECT_EQ(collect.call(0).arg(1), 0x02u);
  EXPECT_EQ(collect.call(0).arg(2), 0x400u);
  EXPECT_EQ(collect.call(0).farg(0), 6.0);
  // Indices 4 and 9 come back as x = 4 and x = 9. The first object gets both its effects, 2 before
  // 1, before the second object is served.
  EXPECT_EQ(effect_to, (std::vector<std::pair<int32_t, V3>>{
                           {2, {4, 0, 0}}, {1, {4, 0, 0}}, {2, {9, 0, 0}}, {1, {9, 0, 0}}}));
  ASSERT_EQ(hub.count(), 1u);
  // The hub receives the player given to the hit and the number of objects collected.
  EXPECT_EQ(hub.call(0).arg(0), 1u);
  EXPECT_EQ(hub.call(0).arg(1), 2u);
  // The step field is cleared while the hit field still points at the same routine.
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), pool_link_hit.addr);
  // The push-out must not scale the caller's vector in place.
  EXPECT_EQ(get_v3(kVector), (V3{1, 0, 0}));
}

// There are two gates: a condition word above zero enables the links, and the notification also
// needs a player index that is not negative. Setting 1 with player -1 gives two objects times two
// effects, so 4, and no event.
TEST_F(PoolLinkReactionTest, TheLinksNeedTheSettingAndTheNotificationAPlayer) {
  struct Case {
    int32_t setting, player;
    size_t effects, notes;
  };
  for (const Case& k : {Case{0, 0, 0, 0}, Case{-3, 1, 0, 0}, Case{1, -1, 4, 0}, Case{2, 0, 4, 1}}) {
    SCOPED_TRACE(k.setting * 10 + k.player);
    put_u32(play::kConditionWord, uint32_t(k.setting));
    effect_to.clear();
    // The fakes' counts run on through the loop, so a baseline is taken before each hit.
    const size_t notes = hub.count(), spawns = spawner_alt.count();
    pool_link_hit(&c, kNode, kPoint, kVector, kObject, k.player, 0);
    EXPECT_EQ(effect_to.size(), k.effects);
    EXPECT_EQ(hub.count() - notes, k.notes);
    // The two pushed-out spawns depend on neither gate.
    EXPECT_EQ(spawner_alt.count() - spawns, 2u);
  }
}

TEST_F(PoolLinkReactionTest, TheMeshSwapShowsThePartnerWithTwoBurstsAtTheHitPoint) {
  // The second pass shows that the swap is not a toggle: a repeated hit leaves the partner in
  // place.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(mesh_swap_hit(&c, kNode, kPoint, kVector, kObject, 0, 0), 1u);
    EXPECT_EQ(R32(kNode + sn::kMesh), kPartner);
  }
  ASSERT_EQ(cues.play.count(), 2u);
  EXPECT_EQ(cues.play.call(1).arg(1), kCueBlast);
  ASSERT_EQ(cone_default.count(), 2u);
  EXPECT_EQ(int32_t(cone_default.call(1).arg(0)), kMeshSwapParticle);
  EXPECT_EQ(cone_default.call(1).arg(2), kPoint);
  EXPECT_EQ(cone_default.call(1).arg(3), kVector);
  EXPECT_EQ(cone_default.call(1).arg(4), 20u);
  EXPECT_EQ(cone_default.call(1).farg(1), 54.0);
  ASSERT_EQ(cone.count(), 2u);
  // The first burst follows the hit vector, while this one follows the camera's up axis.
  EXPECT_EQ(cone.call(1).arg(3), kViewUp);
  EXPECT_EQ(cone.call(1).arg(4), 10u);
  EXPECT_EQ(cone.call(1).farg(0), 52.0);
  EXPECT_EQ(cone.call(1).farg(2), 59.0);
  // Unlike pool_link_hit, the swap leaves the step routine as it was, so the marker from SetUp
  // survives.
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0x800C0000u);
}
}  // namespace
