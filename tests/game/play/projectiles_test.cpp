/*
 * Checks how projectiles fly and end: the blast that finishes one, and the ballistic, arc and
 * homing steps that move one by a frame. The fixture lays out guest memory with a block of
 * behaviour slots, an object for each slot and one mesh they share. A test prepares slot 3 with
 * flight(), replaces the called routines with fakes, runs one step and compares the slot, the
 * object and the recorded calls. A step adds to the clock first, may end on the time limit, then
 * moves the object; arc and homing also look for near neighbours afterwards. Many floats are
 * compared exactly, so the expected values repeat the routine's order of rounding.
 */
#include "game/play/projectiles.h"

#include <bit>
#include <cmath>
#include <vector>

#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/play/player_actions.h"
#include "game/play/player_events.h"
#include "game/play/projectile_camera.h"
#include "game/play/session_helpers.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_states.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/memory.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace sl = pools::behaviour_slot;
namespace bs = pools::behaviour_slot;
namespace sn = sys::scene_node;
namespace mo = mesh::mesh_object;
namespace po = pools::pooled_object;
namespace ce = pools::candidate_entry;
namespace rse = sys::scene_node;

// The guest areas are spaced so that none of the tables built here overlaps another. The 0x100 and
// 0x200 steps also leave room for the one entry past each table that a later test writes.
constexpr uint32_t kBlock = 0x80500000u;    // behaviour block (slots first)
constexpr uint32_t kObjects = 0x80510000u;  // slot i's object at + 0x100 i
constexpr uint32_t kMesh = 0x80520000u;     // the objects' mesh
constexpr uint32_t kPooled = 0x80530000u;   // pooled object n at + 0x200 n, its node at + 0x100
constexpr uint32_t kState = 0x80540000u;
constexpr uint32_t kSet = 0x80541000u;
constexpr uint32_t kEntries = 0x80542000u;  // resource set elements
constexpr uint32_t kEntryDef = 0x80548000u;
constexpr uint32_t kWorldShape = 0x80549000u;  // the object's world shape before the frame
constexpr uint32_t kLocalShape = 0x8054A000u;  // the mesh's own shape

constexpr float kRadius = 2.5f;
// A matrix is 16 floats in rows of four. Its translation is the last row, from element 12, so 12 x
// 4 = 48 bytes in.
constexpr uint32_t kTranslation = sn::kMatrix + 48;

uint32_t slot_at(uint32_t i) { return kBlock + bs::kSize * i; }
uint32_t obj_at(uint32_t i) { return kObjects + 0x100 * i; }
uint32_t pooled_at(uint32_t n) { return kPooled + 0x200 * n; }

struct ImageConst {
  uint32_t addr;
  float value;
};
// Distance limits are stored as squares, each with an exact root: 1.5625 is 1.25 squared, 2.25 is
// 1.5 squared, 6.25 is 2.5 squared and 0.5625 is 0.75 squared. A neighbour can thus be put exactly
// on a limit.
const ImageConst kImage[] = {
    {kImgFlightLimit, 1.0f},   {kImgFlightRest, -1.0f},       {kImgSpinStep, 0.25f},
    {kImgSpinWrap, 6.0f},      {kImgGravity, -9.5f},          {kImgBounceY, -0.625f},
    {kImgBounceXZ, 0.75f},     {kImgArcMinDuration, 0.5f},    {kImgArcHeight, 4.0f},
    {kImgRollRate, 3.25f},     {kImgArcPooledLimit, 1.5625f}, {kImgWobbleAmplitude, 0.375f},
    {kImgArcSlotLimit, 2.25f}, {kImgHomingKind3Limit, 6.25f}, {kImgHomingPooledLimit, 0.5625f},
    {kImgBlastConeA, 12.0f},   {kImgBlastConeB, 0.3f},        {kImgBlastSizeFactor, 1.75f},
    {kImgBlastLifetime, 0.9f}, {kImgBlastNearRadius, 7.0f},
};
// Also a square, for a distance of 2, but stored as a double and so kept out of the float table.
constexpr double kArcKind3Limit = 4.0;

class ProjectilesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const auto& k : kImage) put_f32(k.addr, k.value);
    put_f64(kImgArcKind3Limit, kArcKind3Limit);
    put_u32(pools::kBehaviourBlock, kBlock);
    // Every slot has its own object, yet all objects point to the one mesh. A step that changes
    // the mesh's shape and does not put it back would therefore affect them all.
    for (uint32_t i = 0; i < pools::behaviour_block::kSlotCount; ++i) {
      put_u32(slot_at(i) + bs::kNode, obj_at(i));
      put_u32(obj_at(i) + sn::kMesh, kMesh);
    }
    put_f32(kMesh + mo::kRadius, kRadius);
    put_u32(kMesh + mo::kShape, kLocalShape);
  }

  // Slot 3 as a flight: its object at `pos`, its completion routine the faked end routine.
  uint32_t flight(float elapsed, float duration, bool with_finish = true) {
    const uint32_t s = slot_at(3);
    // A kind other than zero marks the slot as in use; the proximity scan passes over slots of
    // kind 0.
    put_u32(s + bs::kKind, 9);
    put_f32(s + sl::kElapsed, elapsed);
    put_f32(s + sl::kDuration, duration);
    // No component is the same at both ends, so motion shows on each axis: halfway along the
    // straight line is (5, -1, 8). The object itself starts at (100, 100, 100), off that line, so
    // a test can see whether a step moved it.
    put_floats(s + sl::kStart, {1.0f, 2.0f, 3.0f});
    put_floats(s + sl::kGoal, {9.0f, -4.0f, 13.0f});
    put_u32(s + sl::kEndRoutine, with_finish ? uint32_t(pools::behaviour_end_impact) : 0u);
    put_floats(obj_at(3) + sn::kPosition, {100.0f, 100.0f, 100.0f});
    return s;
  }
  void place(uint32_t node, float x, float y, float z) {
    // Writes only the matrix's translation, which is where the proximity scan finds a neighbour.
    // The node's separate position field is left as it was.
    put_floats(node + kTranslation, {x, y, z});
  }
};

// ---- projectile_blast_finish -------------------------------------------------------------------

struct BlastFakes {
  // One set of fakes per case: they stand in for the real routines while the struct lives, so it
  // must exist before the call, and a fresh one starts its counts at zero.
  Fake free_{sys::mem_free};
  Fake cue{sound::sound_play_cue};
  Fake view{flow::view_depth_test};
  Fake cone{effects::particle_spawn_cone_default};
  Fake spawn{defs::spawner_spawn};
  Fake collect{pools::candidate_positions_collect};
  Fake hub{player_event_hub};
  Fake aim{pools::object_pool_b_aim};
  std::vector<uint32_t> priorities;
  BlastFakes() {
    // The first eight integer arguments travel in r3 to r10, so the ninth, the priority, lies on
    // the guest stack at r1 + 8. It has to be read during the call, as the caller's frame is gone
    // afterwards.
    spawn.body([this](Ctx* c) { priorities.push_back(R32(c->r[1] + 8)); });
  }
};

TEST_F(ProjectilesTest, BlastFreesTheSlotAndTheWorldShapeAndPlaysTheCue) {
  for (bool in_view : {true, false}) {
    SCOPED_TRACE(in_view);
    const uint32_t s = slot_at(2), o = obj_at(2);
    // The slot is filled with values that are not zero, so that the clearing checked below can be
    // seen.
    put_u32(s + bs::kKind, 8);
    put_f32(s + sl::kElapsed, 0.4f);
    put_u32(s + sl::kStep, projectile_flight_arc);
    put_u32(s + sl::kEndRoutine, projectile_blast_finish);
    put_u32(s + sl::kHitRoutine, 0x1234u);
    put_u32(s + bs::kSpawnerWord, 1);
    put_u32(o + sn::kFlags, 0x05u);
    put_u32(o + sn::kBlock, kWorldShape);
    BlastFakes f;
    // The view test answers 0 for an object in view and 1 for one out of view.
    f.view.returns(in_view ? 0u : 1u);
    // The point handed over lies inside the slot itself, as it does when an arc or homing flight
    // runs out of time.
    projectile_blast_finish(&c, s + sl::kGoal, s);

    // 0x05 becomes 0x25: the finish adds bit 0x20 and keeps the flags that were there.
    EXPECT_EQ(R32(o + sn::kFlags), 0x25u);
    ASSERT_EQ(f.free_.count(), 1u);
    EXPECT_EQ(f.free_.call(0).arg(0), kWorldShape);
    EXPECT_EQ(f.free_.call(0).arg(1), 4u);
    EXPECT_EQ(R32(o + sn::kBlock), 0u);
    // The clock goes back to the rest value, -1, and not to zero.
    EXPECT_EQ(RF32(s + sl::kElapsed), K(kImgFlightRest));
    for (uint32_t off : {bs::kKind, sl::kStep, sl::kEndRoutine, sl::kHitRoutine})
      EXPECT_EQ(R32(s + off), 0u) << off;
    ASSERT_EQ(f.cue.count(), 1u);
    EXPECT_EQ(f.cue.call(0).arg(0), kProjectileCueBank);
    EXPECT_EQ(f.cue.call(0).arg(1), kCueProjectileBlast);
    ASSERT_EQ(f.view.count(), 1u);
    EXPECT_EQ(f.view.call(0).arg(0), o + sn::kPosition);
    EXPECT_EQ(f.view.call(0).arg(1), 0u);
    EXPECT_FLOAT_EQ(float(f.view.call(0).farg(0)), kRadius);
    // Out of view: nothing is thrown and nobody is told.
    const size_t effects = in_view ? 1u : 0u;
    EXPECT_EQ(f.cone.count(), effects);
    EXPECT_EQ(f.spawn.count(), effects);
    // Two queries are made for a blast in view, one wide and one near, and none for a blast out of
    // view.
    EXPECT_EQ(f.collect.count(), 2 * effects);
    EXPECT_EQ(f.hub.count(), 0u);  // both queries found nothing
  }
}

TEST_F(ProjectilesTest, BlastWithoutWorldShapeFreesNothing) {
  const uint32_t s = slot_at(0);
  BlastFakes f;
  // Reported out of view, so that only the steps common to both outcomes run: no free for the
  // missing shape, but still the cue.
  f.view.returns(1u);
  projectile_blast_finish(&c, obj_at(0) + sn::kPosition, s);
  EXPECT_EQ(f.free_.count(), 0u);
  EXPECT_EQ(f.cue.count(), 1u);
}

TEST_F(ProjectilesTest, BlastEffectsFollowTheLevelSetting) {
  // The level is compared as signed: -1 gives the plain definition like 0, while read as unsigned
  // it would be a huge level.
  const struct {
    int32_t level;
    uint32_t name;
  } cases[] = {{0, kBlastDefinitionPlain},
               {-1, kBlastDefinitionPlain},
               {3, kBlastDefinitionLevel},
               {5, kBlastDefinitionLevel}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.level);
    put_u32(pools::kLevelSetting, uint32_t(k.level));
    // A point unrelated to the object tells the two positions apart: the particles start at the
    // point given, the spawned definition at the object's own translation.
    const uint32_t s = slot_at(5), o = obj_at(5), point = 0x80570000u;
    BlastFakes f;
    f.view.returns(0u);
    projectile_blast_finish(&c, point, s);
    ASSERT_EQ(f.cone.count(), 1u);
    const FakeCall& cone = f.cone.call(0);
    EXPECT_EQ(int32_t(cone.arg(0)), kBlastParticleKind);
    // A byte argument; only its low eight bits carry meaning, so the rest of the register is
    // masked off.
    EXPECT_EQ(cone.arg(1) & 0xFF, 0u);
    EXPECT_EQ(cone.arg(2), point);
    EXPECT_EQ(cone.arg(3), kBlastConeAxis);
    EXPECT_EQ(cone.arg(4), kBlastParticleCount);
    EXPECT_EQ(float(cone.farg(0)), K(kImgBlastConeA));
    EXPECT_EQ(float(cone.farg(1)), K(kImgBlastConeB));
    ASSERT_EQ(f.spawn.count(), 1u);
    const FakeCall& sp = f.spawn.call(0);
    EXPECT_EQ(sp.arg(0), 1u);
    EXPECT_EQ(sp.arg(1), k.name);
    EXPECT_EQ(sp.arg(2), o + kTranslation);
    for (int a : {3, 4, 5, 7}) EXPECT_EQ(sp.arg(a), 0u) << a;
    EXPECT_EQ(sp.arg(6) & 0xFF, 255u);
    // The size scales with the mesh: 1.75 x 2.5 = 4.375.
    EXPECT_EQ(float(sp.farg(0)), K(kImgBlastSizeFactor) * kRadius);
    EXPECT_EQ(float(sp.farg(1)), K(kImgFlightLimit));
    EXPECT_EQ(float(sp.farg(2)), K(kImgBlastLifetime));
    EXPECT_EQ(f.priorities.at(0) & 0xFF, 127u);
  }
}

// The two queries of the blast and what each answer brings: the hub for any hit, and a hop for
// each pooled object of the wide query's answer.
TEST_F(ProjectilesTest, BlastHandsTheQueriesToTheHubAndSendsPooledObjectsHopping) {
  struct Rec {
    int32_t kind;
    uint32_t index;
  };
  // Only entries of source kind 1 name pooled objects. In the third case {2, 4} and {6, 1} count
  // towards the hub's total of 5, but only 4, 0 and 19 hop, in list order. Index 20 is one past
  // the pool: it is counted as well, but must not be used to look up an object.
  const struct {
    const char* what;
    std::vector<Rec> wide;
    int32_t near;
    std::vector<uint32_t> aimed;  // pooled object numbers
  } cases[] = {
      {"nothing near", {}, 0, {}},
      {"only the near query", {}, 2, {}},
      {"pooled and other kinds", {{1, 4}, {2, 4}, {1, 0}, {6, 1}, {1, 19}}, 0, {4, 0, 19}},
      {"both queries", {{5, 3}, {1, 7}}, 1, {7}},
      {"an index outside the pool", {{1, 20}, {1, 2}}, 0, {2}},
  };
  for (uint32_t n = 0; n < pools::kPoolBCount; ++n)
    put_u32(pools::kPoolBObjects + 4 * n, pooled_at(n));
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t s = slot_at(1), point = 0x80571000u;
    put_u32(s + bs::kSpawnerWord, 1);
    BlastFakes f;
    f.view.returns(0u);
    // Tells the two queries apart by their order. The first answer fills the candidate list and
    // returns its length; the second returns a count alone, so the hops must come from the wide
    // answer.
    int query = 0;
    f.collect.body([&](Ctx* c) {
      if (query++ == 0) {
        for (size_t i = 0; i < k.wide.size(); ++i) {
          const uint32_t e = pools::kCandidateList + ce::kSize * uint32_t(i);
          put_u32(e + ce::kSourceKind, uint32_t(k.wide[i].kind));
          put_u32(e + ce::kIndex, k.wide[i].index);
        }
        c->r[3] = uint32_t(k.wide.size());
      } else {
        c->r[3] = uint32_t(k.near);
      }
    });
    projectile_blast_finish(&c, point, s);

    ASSERT_EQ(f.collect.count(), 2u);
    const uint32_t masks[] = {kBlastMaskWide, kBlastMaskNear};
    const float radii[] = {K(kImgBlastWideRadius), K(kImgBlastNearRadius)};
    for (size_t q = 0; q < 2; ++q) {
      EXPECT_EQ(f.collect.call(q).arg(0), point);
      EXPECT_EQ(f.collect.call(q).arg(1), masks[q]);
      EXPECT_EQ(f.collect.call(q).arg(2), kBlastFlagMask);
      EXPECT_EQ(float(f.collect.call(q).farg(0)), radii[q]);
    }
    // The hub hears once from each query that found something, wide before near. The "both
    // queries" case gives {2, 1}, and a query without hits gives no call.
    std::vector<int32_t> counts;
    for (const FakeCall& h : f.hub.calls()) {
      EXPECT_EQ(h.arg(0), 1u);
      EXPECT_EQ(h.arg(2) & 0xFF, 0u);
      counts.push_back(int32_t(h.arg(1)));
    }
    std::vector<int32_t> want;
    if (!k.wide.empty()) want.push_back(int32_t(k.wide.size()));
    if (k.near > 0) want.push_back(k.near);
    EXPECT_EQ(counts, want);
    ASSERT_EQ(f.aim.count(), k.aimed.size());
    for (size_t i = 0; i < k.aimed.size(); ++i) {
      EXPECT_EQ(f.aim.call(i).arg(0), pooled_at(k.aimed[i]));
      EXPECT_EQ(f.aim.call(i).arg(1), point);
    }
  }
}

// ---- common: time limit ------------------------------------------------------------------------

TEST_F(ProjectilesTest, FlightsEndAtTheTimeLimit) {
  // The lambdas give the three steps one signature. The sums pass the limit in different ways:
  // ballistic compares the clock itself, 0.9 + 0.25 = 1.15 against 1, while arc and homing compare
  // clock over duration, 2.25 / 2 = 1.125 and 4.5 / 2 = 2.25.
  const struct {
    const char* what;
    void (*run)(Ctx*, uint32_t, float);
    float elapsed, duration, dt;
    bool at_goal;  // the completion's point is the destination (else the object's position)
  } cases[] = {
      {"ballistic past the limit",
       [](Ctx* c, uint32_t s, float d) { projectile_flight_ballistic(c, s, d); }, 0.9f, 0.0f, 0.25f,
       false},
      {"arc past t = 1", [](Ctx* c, uint32_t s, float d) { projectile_flight_arc(c, s, d); }, 1.5f,
       2.0f, 0.75f, true},
      {"homing past t = 1", [](Ctx* c, uint32_t s, float d) { projectile_flight_homing(c, s, d); },
       3.0f, 2.0f, 1.5f, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (bool with_finish : {true, false}) {
      const uint32_t s = flight(k.elapsed, k.duration, with_finish);
      Fake finish(pools::behaviour_end_impact);
      Fake rot(math::mtx44_rotation_xyz), turn(math::mtx44_turn_toward);
      // Two frames: without a completion routine the slot stays and only its clock runs.
      k.run(&c, s, k.dt);
      k.run(&c, s, k.dt);
      // Added one frame at a time, as the slot does it, because (e + dt) + dt and e + 2dt can
      // round differently.
      EXPECT_EQ(RF32(s + sl::kElapsed), (k.elapsed + k.dt) + k.dt);
      EXPECT_EQ(finish.count(), with_finish ? 2u : 0u);
      for (const FakeCall& f : finish.calls()) {
        // A flight with a destination ends there even though the object was not moved onto it; a
        // ballistic one has none and ends where the object is.
        EXPECT_EQ(f.arg(0), k.at_goal ? s + sl::kGoal : obj_at(3) + sn::kPosition);
        EXPECT_EQ(f.arg(1), s);
      }
      // The object is still at its starting place and no matrix was built, so the time limit is
      // tested before any movement.
      EXPECT_EQ(RF32(obj_at(3) + sn::kPosition), 100.0f);
      EXPECT_EQ(rot.count() + turn.count(), 0u);
    }
  }
}

// Exactly at the limit the flight goes on: the limit is exceeded, not reached.
TEST_F(ProjectilesTest, FlightsGoOnAtTheLimitItself) {
  // The inputs are exact in binary, so each sum hits the limit itself: 0.75 + 0.25 = 1, (1.5 +
  // 0.5) / 2 = 1 and (1 + 1) / 2 = 1.
  const struct {
    const char* what;
    void (*run)(Ctx*, uint32_t, float);
    float elapsed, duration, dt;
  } cases[] = {
      {"ballistic", [](Ctx* c, uint32_t s, float d) { projectile_flight_ballistic(c, s, d); },
       0.75f, 0.0f, 0.25f},
      {"arc", [](Ctx* c, uint32_t s, float d) { projectile_flight_arc(c, s, d); }, 1.5f, 2.0f,
       0.5f},
      {"homing", [](Ctx* c, uint32_t s, float d) { projectile_flight_homing(c, s, d); }, 1.0f, 2.0f,
       1.0f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t s = flight(k.elapsed, k.duration);
    // Only the ballistic step uses the velocity. It must not be zero, or the object would stay at
    // 100 and look as if the flight had ended.
    put_floats(s + sl::kVelocity, {1.0f, 1.0f, 1.0f});
    Fake finish(pools::behaviour_end_impact), free_(sys::mem_free);
    Fake rot(math::mtx44_rotation_xyz), world(math::shape_transform_to_world);
    world.returns(0u);
    Fake turn(math::mtx44_turn_toward), rz(math::mtx44_rotation_z), sine(math::trig_sin);
    k.run(&c, s, k.dt);
    EXPECT_EQ(finish.count(), 0u);
    // Ballistic and arc build their matrix from angles and homing turns the existing one, so
    // exactly one of the two routines is called whichever flight runs.
    EXPECT_EQ(rot.count() + turn.count(), 1u);
    EXPECT_NE(RF32(obj_at(3) + sn::kPosition), 100.0f);
  }
}

// ---- projectile_flight_ballistic ---------------------------------------------------------------

struct BallisticFakes {
  Fake rot{math::mtx44_rotation_xyz};
  Fake world{math::shape_transform_to_world};
  Fake local{mesh::object_shape_build};
  Fake view{flow::view_depth_test};
  Fake test{math::shape_intersect};
  Fake free_{sys::mem_free};
  Fake cue{sound::sound_play_cue};
  Fake finish{pools::behaviour_end_impact};
};

TEST_F(ProjectilesTest, BallisticMovesFallsSpinsAndRebuildsItsShape) {
  // With a step of 0.25 and a wrap of 6, 5.875 becomes 6.125 and wraps to 0.125, while 5.5 becomes
  // 5.75 and stays. 5.75 lands on 6 exactly and is kept at 6, since only a larger sum wraps.
  const struct {
    float ay, az;  // angles +0x64, +0x68 before the frame
  } cases[] = {{1.0f, 2.0f}, {5.875f, 0.5f}, {5.5f, 5.9f}, {5.75f, 0.5f}};  // 5.75: onto the wrap
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ay);
    const uint32_t s = flight(0.125f, 0.0f), o = obj_at(3);
    put_floats(s + sl::kVelocity, {2.0f, 3.0f, -4.0f});
    put_floats(o + sn::kPosition, {10.0f, 20.0f, 30.0f});
    put_floats(o + sn::kAngles, {0.75f, k.ay, k.az});
    put_u32(o + sn::kBlock, kWorldShape);
    BallisticFakes f;
    f.world.returns(0x8054B000u);
    const float dt = 0.0625f;
    projectile_flight_ballistic(&c, s, dt);

    EXPECT_EQ(RF32(s + sl::kElapsed), 0.125f + dt);
    EXPECT_EQ(RF32(o + sn::kPosition), 10.0f + 2.0f * dt);
    // The height uses the velocity from before gravity: 20 + 3 x 0.0625 = 20.1875. Only then does
    // the speed fall to 3 - 9.5 x 0.0625 = 2.40625. Applying gravity first would give a lower
    // height.
    EXPECT_EQ(RF32(o + sn::kPosition + 4), 20.0f + 3.0f * dt);
    EXPECT_EQ(RF32(o + sn::kPosition + 8), 30.0f + -4.0f * dt);
    EXPECT_EQ(RF32(s + sl::kVelocity + 4), 3.0f + K(kImgGravity) * dt);
    EXPECT_EQ(RF32(s + sl::kVelocity), 2.0f);
    const float step = K(kImgSpinStep), wrap = K(kImgSpinWrap);
    auto spun = [&](float a) { return a + step > wrap ? (a + step) - wrap : a + step; };
    // The spin turns the second and third angles and leaves the first alone.
    EXPECT_EQ(RF32(o + sn::kAngles), 0.75f);
    EXPECT_EQ(RF32(o + sn::kAngles + 4), spun(k.ay));
    EXPECT_EQ(RF32(o + sn::kAngles + 8), spun(k.az));
    ASSERT_EQ(f.rot.count(), 1u);
    EXPECT_EQ(f.rot.call(0).arg(0), o + sn::kMatrix);
    EXPECT_EQ(f.rot.call(0).arg(1), o + sn::kPosition);
    EXPECT_EQ(f.rot.call(0).arg(2), o + sn::kAngles);
    ASSERT_EQ(f.world.count(), 1u);
    EXPECT_EQ(f.world.call(0).arg(0), o);
    EXPECT_EQ(f.world.call(0).arg(1) & 0xFF, 0u);
    // The object now owns the newly built shape; the one it held before has to be freed, or each
    // frame would leak one.
    EXPECT_EQ(R32(o + sn::kBlock), 0x8054B000u);
    // The shape of the last frame is not lost.
    ASSERT_EQ(f.free_.count(), 1u);
    EXPECT_EQ(f.free_.call(0).arg(0), kWorldShape);
    EXPECT_EQ(f.free_.call(0).arg(1), 4u);
    EXPECT_EQ(f.cue.count(), 0u);
    EXPECT_EQ(f.view.count(), 0u);  // no session state: nothing to hit
    EXPECT_EQ(f.finish.count(), 0u);
  }
}

// A step of 0.3: each product is rounded to single before its sum (0.3f + single(1.3f x 0.3f),
// 0.1f + single(0.3f x 0.3f), 1.1f + single(1.7f x 0.3f), 0.3f + single(10 x 0.3f)); summed in
// double each would round to the neighbouring value.
TEST_F(ProjectilesTest, BallisticStepRoundsEachProduct) {
  put_f32(kImgGravity, 10.0f);
  const uint32_t s = flight(0.125f, 0.0f), o = obj_at(3);
  put_floats(s + sl::kVelocity, {1.3f, 0.3f, 1.7f});
  put_floats(o + sn::kPosition, {0.3f, 0.1f, 1.1f});
  put_u32(o + sn::kBlock, kWorldShape);
  BallisticFakes f;
  f.world.returns(0x8054B000u);
  projectile_flight_ballistic(&c, s, 0.3f);
  // Close to 0.69, 0.19, 1.61 and 3.3. They are compared as bit patterns because the difference
  // between the two ways of rounding is a single last bit.
  EXPECT_EQ(R32(o + sn::kPosition), 0x3F30A3D8u);
  EXPECT_EQ(R32(o + sn::kPosition + 4), 0x3E428F5Cu);
  EXPECT_EQ(R32(o + sn::kPosition + 8), 0x3FCE147Cu);
  EXPECT_EQ(R32(s + sl::kVelocity + 4), 0x40533333u);
}

// The contact scan over the session's resource set, element by element.
TEST_F(ProjectilesTest, BallisticBouncesOffTheFirstElementItTouches) {
  struct El {
    bool started;
    // 1 means out of view and skips the element. 0 and 2 both let it go on to the shape test, as
    // the third case shows with its 2.
    uint32_t view;  // view test answer
    bool touch;
  };
  // In the second case element 0 is dropped for its flag before the view test and element 1 by the
  // view test, so only element 2 meets the shape. In the third, element 1 touches and element 2 is
  // not even looked at.
  const struct {
    const char* what;
    std::vector<El> els;
    std::vector<size_t> viewed;  // elements given to the view test
    std::vector<size_t> tested;  // elements tested against the shape
    bool bounce;
  } cases[] = {
      {"no elements", {}, {}, {}, false},
      {"started and out of view are skipped",
       {{true, 0, true}, {false, 1, true}, {false, 0, false}},
       {1, 2},
       {2},
       false},
      {"first contact ends the scan",
       {{false, 0, false}, {false, 2, true}, {false, 0, true}},
       {0, 1},
       {0, 1},
       true},
  };
  // The scan reaches its elements through two pointers, from the session state to the resource set
  // and from there to the element array. Both must be set for anything to be tested.
  put_u32(kSessionState, kState);
  put_u32(kState + session_state::kResourceSet, kSet);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(kSet + sys::resource_set::kElementCount, uint32_t(k.els.size()));
    put_u32(kSet + sys::resource_set::kElements, kEntries);
    for (size_t i = 0; i < k.els.size(); ++i) {
      const uint32_t e = kEntries + rse::kSize * uint32_t(i);
      // Bit 0x10 is what marks an element as started; the other two bits are the same for both
      // sorts.
      put_u32(e + rse::kFlags, k.els[i].started ? 0x13u : 0x03u);
      put_u32(e + rse::kMesh, kEntryDef + 0x100 * uint32_t(i));
      // Each element gets its own radius, 10 + i, so the view test's argument shows which mesh it
      // was read from.
      put_f32(kEntryDef + 0x100 * uint32_t(i) + mesh::mesh_object::kRadius, 10.0f + float(i));
      put_u32(e + rse::kBlock, 0x80560000u + 0x100 * uint32_t(i));
    }
    const uint32_t s = flight(0.0f, 0.0f), o = obj_at(3);
    put_floats(s + sl::kVelocity, {2.0f, -3.0f, 4.0f});
    put_floats(o + sn::kPosition, {0.0f, 1.0f, 0.0f});
    put_u32(o + sn::kBlock, kWorldShape);
    BallisticFakes f;
    f.view.body([&](Ctx* c) {
      // Works back from the address passed to the element's number, and at() throws if the address
      // belongs to no listed element.
      const size_t i = (c->r[3] - rse::kWorldPosition - kEntries) / rse::kSize;
      c->r[3] = k.els.at(i).view;
    });
    // Every shape built, local or world, takes the next address, 0x10 further on. A test builds
    // its local shape just before its world shape, so the local one is always the world address
    // less 0x10; the checks below rely on that.
    uint32_t shapes = 0x80580000u;
    f.local.body([&](Ctx* c) { c->r[3] = shapes += 0x10; });
    f.world.body([&](Ctx* c) { c->r[3] = shapes += 0x10; });
    std::vector<uint32_t> a_shapes, b_shapes;
    f.test.body([&](Ctx* c) {
      // The object's mesh and slot hold the temporary shapes during the test.
      EXPECT_EQ(R32(kMesh + mo::kShape), R32(o + sn::kBlock) - 0x10);
      a_shapes.push_back(c->r[3]);
      b_shapes.push_back(c->r[4]);
      const size_t i = (c->r[4] - 0x80560000u) / 0x100;
      // The contact point is written even when the answer is no touch. The second case thus also
      // shows that the step ignores the point unless the test reports a hit.
      put_floats(c->r[5], {0.0f, -7.0f, 0.0f});
      c->r[3] = k.els.at(i).touch ? 1u : 0u;
    });
    const float dt = 0.5f;
    projectile_flight_ballistic(&c, s, dt);

    ASSERT_EQ(f.view.count(), k.viewed.size());
    for (size_t j = 0; j < k.viewed.size(); ++j) {
      const uint32_t i = uint32_t(k.viewed[j]);
      EXPECT_EQ(f.view.call(j).arg(0), kEntries + rse::kSize * i + rse::kWorldPosition);
      EXPECT_EQ(f.view.call(j).arg(1), 0u);
      EXPECT_EQ(float(f.view.call(j).farg(0)), 10.0f + float(i));
    }
    ASSERT_EQ(b_shapes.size(), k.tested.size());
    for (size_t j = 0; j < k.tested.size(); ++j)
      EXPECT_EQ(b_shapes[j], 0x80560000u + 0x100 * uint32_t(k.tested[j]));
    // Each test builds a sphere of the mesh and a world shape of it, freed after the test.
    ASSERT_EQ(f.local.count(), k.tested.size());
    for (const FakeCall& l : f.local.calls()) {
      EXPECT_EQ(l.arg(0), kMesh);
      EXPECT_EQ(int32_t(l.arg(1)), 1);
      EXPECT_EQ(int32_t(l.arg(2)), 0);
    }
    EXPECT_EQ(f.world.count(), k.tested.size() + 1);  // and the frame's own at the end
    for (const FakeCall& w : f.world.calls()) EXPECT_EQ(w.arg(1) & 0xFF, 0u);
    std::vector<uint32_t> freed;
    for (const FakeCall& m : f.free_.calls()) {
      EXPECT_EQ(m.arg(1), 4u);
      freed.push_back(m.arg(0));
    }
    std::vector<uint32_t> want_freed;
    // The temporary pair is freed after each test, local shape first. The shape from the last
    // frame goes last, so it must survive the scan although the object's pointer is borrowed
    // meanwhile.
    for (uint32_t a : a_shapes) {
      want_freed.push_back(a - 0x10);
      want_freed.push_back(a);
    }
    want_freed.push_back(kWorldShape);  // the world shape of the last frame
    EXPECT_EQ(freed, want_freed);
    // The mesh gets its own shape back. Other objects use the same mesh and would otherwise be
    // left with a pointer to freed memory.
    EXPECT_EQ(R32(kMesh + mo::kShape), kLocalShape);
    EXPECT_EQ(R32(o + sn::kBlock), shapes);

    // Gravity acts before the bounce: -3 - 9.5 x 0.5 = -7.75. The bounce then turns it into -7.75
    // x -0.625 = 4.84375 and damps the sideways speeds to 1.5 and 3.
    const float vy = -3.0f + K(kImgGravity) * dt;
    if (k.bounce) {
      EXPECT_EQ(RF32(s + sl::kVelocity + 4), vy * K(kImgBounceY));
      EXPECT_EQ(RF32(s + sl::kVelocity), 2.0f * K(kImgBounceXZ));
      EXPECT_EQ(RF32(s + sl::kVelocity + 8), 4.0f * K(kImgBounceXZ));
      // The object is set one radius above the contact point, -7 + 2.5 = -4.5, so it no longer
      // sinks into what it hit.
      EXPECT_EQ(RF32(o + sn::kPosition + 4), -7.0f + kRadius);
      ASSERT_EQ(f.cue.count(), 1u);
      EXPECT_EQ(f.cue.call(0).arg(0), kProjectileCueBank);
      EXPECT_EQ(f.cue.call(0).arg(1), kCueProjectileBounce);
    } else {
      EXPECT_EQ(RF32(s + sl::kVelocity + 4), vy);
      EXPECT_EQ(RF32(s + sl::kVelocity), 2.0f);
      EXPECT_EQ(RF32(o + sn::kPosition + 4), 1.0f + -3.0f * dt);
      EXPECT_EQ(f.cue.count(), 0u);
    }
  }
}

TEST_F(ProjectilesTest, BallisticWithoutResourceSetTestsNothing) {
  put_u32(kSessionState, kState);
  // The session state exists but its resource set is null, a different case from having no session
  // state at all.
  put_u32(kState + session_state::kResourceSet, 0);
  const uint32_t s = flight(0.0f, 0.0f);
  BallisticFakes f;
  projectile_flight_ballistic(&c, s, 0.25f);
  EXPECT_EQ(f.view.count() + f.test.count() + f.local.count(), 0u);
  // With nothing to scan, the frame still rebuilds the object's world shape once.
  EXPECT_EQ(f.world.count(), 1u);
}

// ---- projectile_flight_arc ---------------------------------------------------------------------

TEST_F(ProjectilesTest, ArcFollowsTheLineWithAHeightArcForLongFlights) {
  // Only durations above 0.5 get the height arc, so the second case, at 0.5 exactly, stays on the
  // straight line like the third. In the first, t = 0.25: the line gives y = 0.5 and the lift is
  // 0.75 x 1 x 2 = 1.5, so y is 2.
  const struct {
    float elapsed, duration, dt;
  } cases[] = {{0.0f, 2.0f, 0.5f}, {0.25f, 0.5f, 0.125f}, {0.1f, 0.4f, 0.1f}, {1.0f, 3.0f, 1.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.duration);
    const uint32_t s = flight(k.elapsed, k.duration), o = obj_at(3);
    put_floats(o + sn::kAngles, {0.5f, 5.875f, 1.0f});
    Fake rot(math::mtx44_rotation_xyz), world(math::shape_transform_to_world);
    world.returns(0x8054C000u);
    projectile_flight_arc(&c, s, k.dt);

    const float t = (k.elapsed + k.dt) / k.duration;
    const float start[3] = {1.0f, 2.0f, 3.0f}, goal[3] = {9.0f, -4.0f, 13.0f};
    float want[3];
    for (int a = 0; a < 3; ++a) want[a] = start[a] + (goal[a] - start[a]) * t;
    if (k.duration > K(kImgArcMinDuration))
      want[1] += (K(kImgFlightLimit) - t) * (K(kImgArcHeight) * t) * k.duration;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(RF32(o + sn::kPosition + 4 * a), want[a]) << a;
    // The arc spins by the same step and wrap as the ballistic flight: 6.125 becomes 0.125.
    EXPECT_EQ(RF32(o + sn::kAngles + 4), 5.875f + 0.25f - 6.0f);
    EXPECT_EQ(RF32(o + sn::kAngles + 8), 1.25f);
    ASSERT_EQ(rot.count(), 1u);
    EXPECT_EQ(rot.call(0).arg(1), o + sn::kPosition);
    ASSERT_EQ(world.count(), 1u);
    // The arc passes 1 here where the ballistic flight passes 0.
    EXPECT_EQ(world.call(0).arg(1) & 0xFF, 1u);
    EXPECT_EQ(R32(o + sn::kBlock), 0x8054C000u);
  }
}

// The lift ((1 - t) x (height x t)) x T, each product rounded: with T = 3, a height factor of
// 0.7 and t = 0.4 / 3, y comes out 0x3FB8A94C, where (1 - t) x ((height x t) x T) or
// (((1 - t) x height) x t) x T gives an ulp more.
TEST_F(ProjectilesTest, ArcLiftRoundsInItsOrder) {
  put_f32(kImgArcHeight, 0.7f);
  const uint32_t s = flight(0.3f, 3.0f), o = obj_at(3);
  Fake rot(math::mtx44_rotation_xyz), world(math::shape_transform_to_world);
  projectile_flight_arc(&c, s, 0.1f);
  // Close to 2.067, 1.443 and 4.333. Without the lift of about 0.243 the height would be 1.2.
  EXPECT_EQ(R32(o + sn::kPosition), 0x40044444u);
  EXPECT_EQ(R32(o + sn::kPosition + 4), 0x3FB8A94Cu);
  EXPECT_EQ(R32(o + sn::kPosition + 8), 0x408AAAABu);
}

// ---- proximity scan (arc and homing) -----------------------------------------------------------

struct Neighbour {
  // The sign chooses the table: zero or more is written to a behaviour slot, -1 means that the
  // pooled fields below are used instead.
  int32_t kind;    // another slot's kind (slot 6), or -1 for a pooled object
  bool self;       // the flight's own slot (of that kind) is the one near
  uint16_t flags;  // pooled object 4's flags
  uint32_t pooled_kind;
  float dist;  // distance of the neighbour (limits are squares of exact binary values)
};

TEST_F(ProjectilesTest, FlightsEndNearOtherBehavioursAndPooledObjects) {
  using Run = void (*)(Ctx*, uint32_t, float);
  const Run arc = [](Ctx* c, uint32_t s, float d) { projectile_flight_arc(c, s, d); };
  const Run homing = [](Ctx* c, uint32_t s, float d) { projectile_flight_homing(c, s, d); };
  // The smallest step past a limit used here; it is exact in binary, so the "beyond" distances are
  // too.
  const float over = 0.0625f;
  // A neighbour at the limit itself counts as near, unlike the time limit, which has to be passed.
  // Kinds 0 and 8, the flight's own slot, and kind 12 for homing do not end a flight even at
  // distance 0. Pooled objects need flag 1 without flag 2, and those of kind 3 have a limit of
  // their own, 2 for the arc and 2.5 for homing.
  const struct {
    const char* what;
    Run run;
    Neighbour n;
    bool ends;
  } cases[] = {
      {"arc: slot at its limit", arc, {7, false, 0, 0, 1.5f}, true},
      {"arc: slot beyond", arc, {7, false, 0, 0, 1.5f + over}, false},
      {"arc: free slot", arc, {0, false, 0, 0, 0.0f}, false},
      {"arc: kind 8", arc, {8, false, 0, 0, 0.0f}, false},
      {"arc: itself", arc, {7, true, 0, 0, 0.0f}, false},
      {"homing: slot at its limit", homing, {1, false, 0, 0, 1.0f}, true},
      {"homing: slot beyond", homing, {1, false, 0, 0, 1.0f + over}, false},
      {"homing: kind 12", homing, {12, false, 0, 0, 0.0f}, false},
      {"arc: pooled at its limit", arc, {-1, false, 1, 2, 1.25f}, true},
      {"arc: pooled beyond", arc, {-1, false, 1, 2, 1.25f + over}, false},
      {"arc: pooled kind 3 (double limit)", arc, {-1, false, 1, 3, 2.0f}, true},
      {"arc: pooled kind 3 beyond", arc, {-1, false, 1, 3, 2.0f + over}, false},
      {"arc: inactive pooled", arc, {-1, false, 0x4, 2, 0.0f}, false},
      {"arc: leaving pooled", arc, {-1, false, 0x3, 2, 0.0f}, false},
      {"homing: pooled at its limit", homing, {-1, false, 1, 2, 0.75f}, true},
      {"homing: pooled beyond", homing, {-1, false, 1, 2, 0.75f + over}, false},
      {"homing: pooled kind 3", homing, {-1, false, 1, 3, 2.5f}, true},
      {"homing: pooled kind 3 beyond", homing, {-1, false, 1, 3, 2.5f + over}, false},
      {"homing: leaving pooled", homing, {-1, false, 0x3, 3, 0.0f}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t n = 0; n < pools::kPoolBCount; ++n) {
      put_u32(pools::kPoolBObjects + 4 * n, pooled_at(n));
      put_u16(pooled_at(n) + po::kFlags, 0);
      put_u32(pooled_at(n) + po::kResource, pooled_at(n) + 0x100);
    }
    // Kinds are cleared before flight() is called, as it gives slot 3 its kind again.
    for (uint32_t i = 0; i < 16; ++i) put_u32(slot_at(i) + bs::kKind, 0);
    const uint32_t s = flight(0.0f, 4.0f), o = obj_at(3);
    Fake rot(math::mtx44_rotation_xyz), world(math::shape_transform_to_world);
    Fake turn(math::mtx44_turn_toward), free_(sys::mem_free);
    Fake rz(math::mtx44_rotation_z, [](Ctx* c) {
      // Elements 0, 5, 10 and 15 are the diagonal, so this writes an identity matrix and the
      // homing roll changes nothing.
      for (int i = 0; i < 16; ++i) put_f32(c->r[3] + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    });
    Fake finish(pools::behaviour_end_impact);
    // Once the flight has moved the object, the neighbour is placed at the distance asked,
    // everything else far away.
    auto arrange = [&] {
      // The distance must hold from the object's new place, which is known only once the step has
      // stored it, so this runs from inside a fake in the middle of the call.
      const uint32_t p = o + sn::kPosition;
      auto far = [&](uint32_t node) { place(node, 1e6f, 1e6f, 1e6f); };
      for (uint32_t i = 0; i < 16; ++i)
        if (obj_at(i) != o) far(obj_at(i));
      for (uint32_t n = 0; n < 20; ++n) far(pooled_at(n) + 0x100);
      uint32_t node;
      if (k.n.kind >= 0) {
        put_u32((k.n.self ? s : slot_at(6)) + bs::kKind, uint32_t(k.n.kind));
        node = k.n.self ? o : obj_at(6);
      } else {
        put_u16(pooled_at(4) + po::kFlags, k.n.flags);
        put_u32(pooled_at(4) + po::kKind, k.n.pooled_kind);
        node = pooled_at(4) + 0x100;
      }
      // Offset along y alone, so the squared distance is just dist squared. The arc is at (2, 3,
      // 4.25) by then and homing at (1.125, 1.90625, 3.15625), all exact, so no rounding blurs the
      // limit.
      place(node, RF32(p), RF32(p + 4) + k.n.dist, RF32(p + 8));
    };
    rot.body([&](Ctx*) { arrange(); });
    // The homing flight builds no matrix from angles: it arranges at its wobble (none).
    Fake sine(math::trig_sin, [&](Ctx* c) {
      arrange();
      // The result goes in both halves of f1, since the routine under test may use either one of
      // the pair.
      c->f[1][0] = c->f[1][1] = 0.0;
    });
    k.run(&c, s, 0.5f);
    ASSERT_EQ(finish.count(), k.ends ? 1u : 0u);
    if (k.ends) {
      EXPECT_EQ(finish.call(0).arg(0), o + sn::kPosition);
      EXPECT_EQ(finish.call(0).arg(1), s);
    }
  }
}

// Behaviours: the first near one ends the scan. Pooled objects: every near one calls the
// completion routine, unless an earlier call freed the slot.
TEST_F(ProjectilesTest, ProximityScanCallsOnceForBehavioursAndPerPooledObject) {
  for (uint32_t n = 0; n < pools::kPoolBCount; ++n) {
    put_u32(pools::kPoolBObjects + 4 * n, pooled_at(n));
    put_u32(pooled_at(n) + po::kResource, pooled_at(n) + 0x100);
    place(pooled_at(n) + 0x100, 1e6f, 0.0f, 0.0f);
  }
  for (uint32_t i = 0; i < 16; ++i) place(obj_at(i), 1e6f, 0.0f, 0.0f);
  // A near slot ends the whole scan, so the second case never reaches its pooled object. Pooled
  // objects do not end it: three near ones give three calls, or one if the first call cleared the
  // slot's completion routine.
  const struct {
    const char* what;
    std::vector<uint32_t> slots, pooled;
    bool frees;  // the completion routine frees the slot (the blast does)
    size_t calls;
  } cases[] = {
      {"two near slots", {1, 9}, {}, false, 1},
      {"two near slots and a pooled object", {1, 9}, {2}, false, 1},
      {"three near pooled objects", {}, {0, 5, 19}, false, 3},
      {"three near pooled objects, freed at the first", {}, {0, 5, 19}, true, 1},
      {"the last slot", {15}, {}, false, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const uint32_t s = flight(0.0f, 4.0f), o = obj_at(3);
    for (uint32_t i = 0; i < 16; ++i) put_u32(slot_at(i) + bs::kKind, 0);
    // The loop above also cleared slot 3, so the flight's own kind is put back.
    put_u32(s + bs::kKind, 9);
    for (uint32_t n = 0; n < 20; ++n) put_u16(pooled_at(n) + po::kFlags, 0);
    // A live-looking slot and pooled object just past their tables, near the flight: not seen.
    const uint32_t past_slot = slot_at(pools::behaviour_block::kSlotCount);
    const uint32_t past_pooled = pooled_at(pools::kPoolBCount);
    put_u32(past_slot + bs::kNode, obj_at(16));
    put_u32(past_slot + bs::kKind, 2);
    put_u32(pools::kPoolBObjects + 4 * pools::kPoolBCount, past_pooled);
    put_u32(past_pooled + po::kResource, past_pooled + 0x100);
    put_u16(past_pooled + po::kFlags, po::kFlagActive);
    put_u32(past_pooled + po::kKind, 1);
    Fake rot(math::mtx44_rotation_xyz), world(math::shape_transform_to_world);
    Fake finish(pools::behaviour_end_impact);
    // r4 is the second argument, the slot. Clearing its completion routine is how the blast marks
    // the slot as freed, and the scan has to read that field again before each call.
    if (k.frees) finish.body([&](Ctx* c) { put_u32(c->r[4] + sl::kEndRoutine, 0); });
    rot.body([&](Ctx*) {
      const uint32_t p = o + sn::kPosition;
      // The two entries past the tables sit exactly on the flight in every case, so a scan that
      // ran one too far would add a call.
      place(obj_at(16), RF32(p), RF32(p + 4), RF32(p + 8));
      place(past_pooled + 0x100, RF32(p), RF32(p + 4), RF32(p + 8));
      for (uint32_t i : k.slots) {
        put_u32(slot_at(i) + bs::kKind, 2);
        place(obj_at(i), RF32(p), RF32(p + 4), RF32(p + 8));
      }
      for (uint32_t n : k.pooled) {
        put_u16(pooled_at(n) + po::kFlags, po::kFlagActive);
        put_u32(pooled_at(n) + po::kKind, 1);
        place(pooled_at(n) + 0x100, RF32(p), RF32(p + 4), RF32(p + 8));
      }
    });
    projectile_flight_arc(&c, s, 0.5f);
    EXPECT_EQ(finish.count(), k.calls);
  }
}

// ---- projectile_flight_homing ------------------------------------------------------------------

// M x R as the matrix routine forms each element.
void mul44(const float* a, const float* b, float* out) {
  // Adds the four products from left to right in single precision. The order matters, as the
  // results are compared exactly. The output must not be one of the inputs, since it is written
  // while they are still being read.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      out[4 * r + k] = ((a[4 * r] * b[k] + a[4 * r + 1] * b[4 + k]) + a[4 * r + 2] * b[8 + k]) +
                       a[4 * r + 3] * b[12 + k];
}

// While it grows the wobble is a x single(elapsed x growth), with a = amplitude x sine: at
// 0.35 s with a sine of 0.3 and a growth of 0.9 it is 0x3D1126EB, where (a x elapsed) x growth
// or the product in double gives an ulp less. With the goal at the origin, an unturned matrix
// and an identity roll, it is the position's height. The roll, 0.3 + single(3.25 x elapsed),
// and the sine's argument, single(0.1 x elapsed), are rounded before they are used too.
TEST_F(ProjectilesTest, HomingWobbleGrowsInItsOrder) {
  put_f32(kImgWobbleGrowth, 0.9f);
  const uint32_t s = flight(0.05f, 4.0f), o = obj_at(3);
  // With start and goal both at the origin the path adds nothing, and whatever is left in the
  // position is the wobble.
  put_floats(s + sl::kStart, {0, 0, 0});
  put_floats(s + sl::kGoal, {0, 0, 0});
  put_f32(s + sl::kRollBase, 0.3f);
  // Above the rest value of -1, so the roll keeps its sign.
  put_f32(s + sl::kRollSide, 1.0f);
  put_f32(s + sl::kWobbleSpeed, 0.1f);
  Fake normalize(math::vec3_normalize), free_(sys::mem_free);
  const auto identity = [](Ctx* c) {
    put_floats(c->r[3], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  };
  Fake turn(math::mtx44_turn_toward, identity), rot(math::mtx44_rotation_z, identity);
  // The single value is widened, not the decimal 0.3, as the guest's single-precision result would
  // be.
  Fake sine(math::trig_sin, [](Ctx* c) { c->f[1][0] = c->f[1][1] = double(0.3f); });
  projectile_flight_homing(&c, s, 0.3f);
  EXPECT_EQ(R32(o + sn::kPosition), 0u);
  EXPECT_EQ(R32(o + sn::kPosition + 4), 0x3D1126EBu);
  EXPECT_EQ(R32(o + sn::kPosition + 8), 0u);
  ASSERT_EQ(rot.count(), 1u);
  // 3.25 x 0.35 = 1.1375, and with the base of 0.3 the roll is 1.4375. The sine's argument below
  // is about 0.035.
  EXPECT_EQ(rot.call(0).farg(0), double(std::bit_cast<float>(0x3FB80000u)));
  ASSERT_EQ(sine.count(), 1u);
  EXPECT_EQ(sine.call(0).farg(0), double(std::bit_cast<float>(0x3D0F5C2Au)));
}

TEST_F(ProjectilesTest, HomingTurnsTowardTheGoalRollsAndWobbles) {
  const struct {
    float elapsed, dt, side;
  } cases[] = {
      {0.0f, 0.25f, 1.0f},   // wobble still growing, roll positive
      {0.25f, 0.5f, -2.0f},  // full wobble, roll negated
      {1.0f, 0.5f, -1.0f},   // the selector equal to the rest value negates too
      {0.25f, 0.25f, 1.0f},  // at the grow time itself the wobble is full
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.elapsed);
    const uint32_t s = flight(k.elapsed, 4.0f), o = obj_at(3);
    // A position away from both start and goal shows which point the direction is measured from:
    // it must come out along (4, -10, 6).
    put_floats(o + sn::kPosition, {5.0f, 6.0f, 7.0f});
    put_f32(s + sl::kRollBase, 0.5f);
    put_f32(s + sl::kWobbleSpeed, 2.0f);
    put_f32(s + sl::kRollSide, k.side);
    put_u32(o + sn::kBlock, kWorldShape);
    // A working normalise, as the direction it leaves is checked further down. It has no guard for
    // length zero; the vectors used here are never zero.
    Fake normalize(math::vec3_normalize, [](Ctx* c) {
      const uint32_t v = c->r[3];
      const float x = RF32(v), y = RF32(v + 4), z = RF32(v + 8);
      const float l = std::sqrt(x * x + y * y + z * z);
      put_floats(v, {x / l, y / l, z / l});
    });
    // A quarter turn with a translation of (50, 60, 70). The step has to replace that translation
    // by the flight's new position, and any of it left over would show in the result.
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 60, 70, 1};
    std::vector<float> dir;
    Fake turn(math::mtx44_turn_toward, [&](Ctx* c) {
      // r6 is the fourth argument, a pointer to the direction. The vector is copied during the
      // call, since the memory behind it may be reused later.
      for (int i = 0; i < 3; ++i) dir.push_back(RF32(c->r[6] + 4 * i));
      for (int i = 0; i < 16; ++i) put_f32(c->r[3] + 4 * i, turned[i]);
    });
    float rz[16];
    double angle = 0;
    Fake rot(math::mtx44_rotation_z, [&](Ctx* c) {
      angle = c->f[1][0];
      // A real rotation, kept in rz as well, so the expected product is formed from the very
      // floats the step was given.
      const float cs = std::cos(float(angle)), sn_ = std::sin(float(angle));
      const float m[16] = {cs, sn_, 0, 0, -sn_, cs, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      for (int i = 0; i < 16; ++i) put_f32(c->r[3] + 4 * i, rz[i] = m[i]);
    });
    // Half the argument instead of a true sine, which is easy to follow: after 0.25 s at speed 2
    // the argument is 0.5, the result 0.25 and the wobble 0.375 x 0.25 = 0.09375 before growth.
    Fake sine(math::trig_sin, [](Ctx* c) { c->f[1][0] = c->f[1][1] = float(c->f[1][0]) * 0.5f; });
    Fake free_(sys::mem_free), world(math::shape_transform_to_world);
    projectile_flight_homing(&c, s, k.dt);

    const float elapsed = k.elapsed + k.dt, t = elapsed / 4.0f;
    // The turn onto the direction toward the goal, from the position before the move.
    ASSERT_EQ(turn.count(), 1u);
    EXPECT_EQ(turn.call(0).arg(0), o + sn::kMatrix);
    EXPECT_EQ(turn.call(0).arg(1), 0u);
    EXPECT_EQ(turn.call(0).arg(2), kHomingAxis);
    EXPECT_EQ(turn.call(0).arg(4) & 0xFF, 1u);
    const float g[3] = {9.0f - 5.0f, -4.0f - 6.0f, 13.0f - 7.0f};
    const float gl = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(dir.at(a), g[a] / gl) << a;
    // The roll.
    float want_angle = 0.5f + K(kImgRollRate) * elapsed;
    // Written as "not greater", so a selector equal to the rest value falls on the negated side.
    if (!(k.side > K(kImgFlightRest))) want_angle = -want_angle;
    EXPECT_EQ(float(angle), want_angle);
    ASSERT_EQ(sine.count(), 1u);
    EXPECT_EQ(float(sine.call(0).farg(0)), 2.0f * elapsed);
    float a = K(kImgWobbleAmplitude) * ((2.0f * elapsed) * 0.5f);
    if (elapsed < K(kImgWobbleGrowTime)) a *= elapsed * K(kImgWobbleGrowth);
    // The matrix: the turn with the new position, times the roll moved along its second row.
    const float start[3] = {1.0f, 2.0f, 3.0f}, goal[3] = {9.0f, -4.0f, 13.0f};
    float m[16], r[16], want[16];
    for (int i = 0; i < 16; ++i) m[i] = turned[i], r[i] = rz[i];
    for (int i = 0; i < 3; ++i) {
      // The path uses t squared, so the flight starts slowly and speeds up. At 0.75 s of 4, t is
      // 0.1875 and its square 0.03515625, which puts x at 1 + 8 x 0.03515625 = 1.28125.
      m[12 + i] = start[i] + (goal[i] - start[i]) * (t * t);
      // The offset follows the roll matrix's second row and not a fixed axis, so the wobble's
      // direction turns with the roll.
      r[12 + i] = r[4 + i] * a;
    }
    mul44(m, r, want);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(RF32(o + sn::kMatrix + 4 * i), want[i]) << i;
    // The stored position is the product's last row, wobble included, so position and matrix agree
    // after the step.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RF32(o + sn::kPosition + 4 * i), want[12 + i]) << i;
    // The world shape is dropped, not rebuilt.
    ASSERT_EQ(free_.count(), 1u);
    EXPECT_EQ(free_.call(0).arg(0), kWorldShape);
    EXPECT_EQ(free_.call(0).arg(1), 4u);
    EXPECT_EQ(R32(o + sn::kBlock), 0u);
    EXPECT_EQ(world.count(), 0u);
  }
}
}  // namespace
