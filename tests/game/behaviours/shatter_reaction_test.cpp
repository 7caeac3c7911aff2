/*
 * Checks shatter_hit and shatter_hit_at_point, two hits that share their cues, texture swap,
 * bursts, counter and pooled-object query. They differ in the spawn's name, place, size and scale,
 * and in that shatter_hit also clears the object's hit routine and frees the node's block. The
 * tests call them directly on memory laid out by SetUp and read the results from recording fakes
 * and from the object's fields. The last test walks through the conditions that decide whether the
 * query and the player event happen.
 */
#include "game/behaviours/shatter_reaction.h"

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
#include "game/system/memory.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace so = shatter_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kPartner = 0x80500500u, kPoint = 0x80500600u, kShape = 0x80500800u;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
constexpr float kRadius = 2.0f;

class ShatterReactionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionOne, 1.0f);
    put_f32(kImgReactionBurstSpeed, 31.0f);
    put_f32(kImgBossBlastSize, 3.0f);
    put_f32(kImgSpawnSize, 5.0f);
    put_f32(kImgRockRate, 32.0f);
    put_f32(kImgReactionSparkAngle, 33.0f);
    put_f32(kImgSpawnLife, 9.0f);
    put_f32(kImgShatterAngle, 34.0f);
    put_f32(kImgShatterSparkAngle, 35.0f);
    put_v3(kNode + sn::kPosition, {1, 2, 3});
    put_v3(kNode + sn::kWorldPosition, {4, 5, 6});
    put_v3(kPoint, {7, 8, 9});
    put_u32(kNode + sn::kMesh, kMesh);
    put_u32(kNode + sn::kBlock, kShape);
    put_f32(kMesh + mesh::mesh_object::kRadius, kRadius);
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_u32(kObject + group_object::kHitRoutine, 0x800C0000u);
    // Non-zero starting values for the hit word and the clock, so that the clearing done by a hit
    // is visible.
    put_u32(kObject + so::kHitWord, 7);
    put_f32(kObject + so::kClock, 3.0f);
    put_u32(play::kConditionWord, 1);
  }
  Cues cues;
  // Only the partner mesh yields 44, so that value in set_texture shows where the texture was
  // taken from.
  Fake get_texture{mesh::mesh_get_texture,
                   [](Ctx* c) { c->r[3] = c->r[3] == kPartner ? 44u : 0u; }};
  Fake set_texture{mesh::mesh_set_texture};
  Fake cone{effects::particle_spawn_cone_default};
  Fake spawner{defs::spawner_spawn, [](Ctx* c) { EXPECT_EQ(R32(c->r[1] + 8), 127u); }};
  Fake collect{pools::candidate_positions_collect, [](Ctx* c) { c->r[3] = 3; }};
  Fake hub{play::player_event_hub};
  Fake free_{sys::mem_free};
};

TEST_F(ShatterReactionTest, BothHitsPlayTheEffectsAndOnlyTheFirstMakesTheObjectInert) {
  struct Case {
    bool at_point;
    uint32_t name;
    uint32_t at;
    float size, scale;
  };
  // The sizes scale with the mesh radius of 2, giving 3 x 2 = 6 for shatter_hit and 5 x 2 = 10 at
  // the point.
  for (const Case& k : {Case{false, kShatterSpawnName, kNode + sn::kWorldPosition, 3 * kRadius, 1},
                        Case{true, kReactionSpawnName, kPoint, 5 * kRadius, 0}}) {
    SCOPED_TRACE(k.at_point);
    // The fields are put back for each case, because the first hit frees the block and clears the
    // hit routine.
    put_u32(kObject + so::kHits, 0);
    put_u32(kNode + sn::kBlock, kShape);
    put_u32(kObject + group_object::kHitRoutine, 0x800C0000u);
    put_u32(kObject + so::kHitWord, 7);
    put_f32(kObject + so::kClock, 3.0f);
    const size_t freed = free_.count();
    const uint8_t r = k.at_point ? shatter_hit_at_point(&c, kNode, kPoint, 0, kObject, 1, 0)
                                 : shatter_hit(&c, kNode, kPoint, 0, kObject, 1, 0);
    EXPECT_EQ(r, 1u);
    // Has to be an assertion that stops the test: indexing two back from the end of a shorter list
    // would be undefined.
    ASSERT_GE(cues.play.count(), 2u);
    EXPECT_EQ(cues.play.calls().end()[-2].arg(1), kCueTextureSwap);
    EXPECT_EQ(cues.play.calls().end()[-1].arg(1), kCueBlast);
    EXPECT_EQ(R32(kObject + so::kHits), 1u);
    EXPECT_EQ(set_texture.calls().back().arg(0), kMesh);
    EXPECT_EQ(set_texture.calls().back().arg(1), 44u);
    // The node keeps its own mesh and just the texture changes, unlike in a reaction that swaps in
    // the partner mesh.
    EXPECT_EQ(R32(kNode + sn::kMesh), kMesh);
    const FakeCall& s = spawner.calls().back();
    EXPECT_EQ(s.arg(1), k.name);
    EXPECT_EQ(s.arg(2), k.at);
    EXPECT_EQ(s.farg(0), k.size);
    EXPECT_EQ(s.farg(1), k.scale);
    EXPECT_EQ(s.farg(2), 9.0);
    const FakeCall& q = collect.calls().back();
    EXPECT_EQ(q.arg(0), kNode + sn::kWorldPosition);
    EXPECT_EQ(q.arg(1), 0x02u);
    EXPECT_EQ(q.arg(2), 0x100u);
    EXPECT_EQ(q.farg(0), 5.0);
    EXPECT_EQ(hub.calls().back().arg(0), 1u);
    // The count returned by the collect fake is passed on with the event.
    EXPECT_EQ(hub.calls().back().arg(1), 3u);
    // After shatter_hit the object has no hit routine and the node no block; the other variant
    // leaves both, so its object can be struck again.
    EXPECT_EQ(R32(kObject + group_object::kHitRoutine), k.at_point ? 0x800C0000u : 0u);
    EXPECT_EQ(R32(kNode + sn::kBlock), k.at_point ? kShape : 0u);
    EXPECT_EQ(free_.count() - freed, k.at_point ? 0u : 1u);
    EXPECT_EQ(RF32(kObject + so::kClock), 0.0f);
    EXPECT_EQ(R32(kObject + so::kHitWord), 0u);
  }
}

TEST_F(ShatterReactionTest, TheBurstsComeInTheirOrderAlongTheView) {
  // The hit vector is passed as 0, and the bursts take their direction from the camera's view axis
  // instead.
  shatter_hit(&c, kNode, kPoint, 0, kObject, 0, 0);
  ASSERT_EQ(cone.count(), 3u);
  // The order matters to the comparison: call i is matched against entry i of these tables, so the
  // first burst is kind 8 with 15 particles, speed 32 and angle 33.
  const int32_t kinds[] = {8, 6, 7};
  const uint32_t counts[] = {15, 15, 10};
  const double speeds[] = {32, 31, 32}, angles[] = {33, 34, 35};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(cone.call(i).arg(0)), kinds[i]);
    EXPECT_EQ(cone.call(i).arg(2), kNode + sn::kPosition);
    EXPECT_EQ(cone.call(i).arg(3), kViewAxis);
    EXPECT_EQ(cone.call(i).arg(4), counts[i]);
    EXPECT_EQ(cone.call(i).farg(0), speeds[i]);
    EXPECT_EQ(cone.call(i).farg(1), angles[i]);
  }
  // A second shatter_hit finds no world shape to free.
  shatter_hit(&c, kNode, kPoint, 0, kObject, 0, 0);
  // The first hit zeroed the block pointer, so the second one skips the free while the hit counter
  // still goes up.
  EXPECT_EQ(free_.count(), 1u);
  EXPECT_EQ(R32(kObject + so::kHits), 2u);
}

// The checks are staged. A condition word of zero or below skips the query altogether; with the
// query made, the event still needs a non-zero count and a player in range. Players -1 and 2 are
// refused and 0 is accepted, as 1 is in the first test.
TEST_F(ShatterReactionTest, TheNotificationNeedsTheSettingAPlayerAndPooledObjectsNear) {
  struct Case {
    int32_t setting, player;
    uint32_t near;
    bool queried, notified;
  };
  for (const Case& k :
       {Case{1, 0, 3, true, true}, Case{0, 0, 3, false, false}, Case{-1, 1, 3, false, false},
        Case{2, -1, 3, true, false}, Case{1, 2, 3, true, false}, Case{1, 0, 0, true, false}}) {
    // The label is different for each case: 103, 3, -87, 193, 123 and 100.
    SCOPED_TRACE(k.setting * 100 + k.player * 10 + int32_t(k.near));
    put_u32(play::kConditionWord, uint32_t(k.setting));
    collect.returns(k.near);
    // Taken before the hit because the fakes' counts add up over the whole loop.
    const size_t queries = collect.count(), notes = hub.count();
    shatter_hit_at_point(&c, kNode, kPoint, 0, kObject, k.player, 0);
    EXPECT_EQ(collect.count() - queries, k.queried ? 1u : 0u);
    EXPECT_EQ(hub.count() - notes, k.notified ? 1u : 0u);
    // The effects and the spawn happen whatever the notification does.
    EXPECT_EQ(spawner.calls().back().arg(2), kPoint);
  }
  // The counter is not reset between cases, so six hits leave 6 whichever gates were closed.
  EXPECT_EQ(R32(kObject + so::kHits), 6u);
  EXPECT_EQ(spawner.count(), 6u);
}
}  // namespace
