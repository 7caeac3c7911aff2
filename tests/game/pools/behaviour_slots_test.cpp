/*
 * Follows the sixteen behaviour slots through their life on guest memory: the block is made, a
 * spawn claims a slot and its scene node, a step routine moves the node each frame, and an end or
 * hit routine shows effects and frees the slot. The fixtures build on one another, with
 * BehaviourTest holding the image constants and the block layout and later ones adding a flight in
 * progress, strike targets or a stage to collide with. Fakes replace the routines called and
 * either record arguments or do the arithmetic in single precision, since most results are
 * compared exactly. Slots, nodes and constants persist between cases, so loops restore what a step
 * changed.
 */
#include "game/pools/behaviour_slots.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/play/awards.h"
#include "game/play/player_hits.h"
#include "game/play/projectiles.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots_data.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "game/video/rumble.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace pools;
namespace bb = behaviour_block;
namespace bs = behaviour_slot;
namespace sn = sys::scene_node;

constexpr uint32_t kBlock = 0x80600000u;
constexpr uint32_t kNodes = 0x80610000u;  // slot i's node at kNodes + 0x100 * i
constexpr uint32_t kMesh = 0x80620000u;
constexpr uint32_t kStartPt = 0x80621000u, kGoalPt = 0x80621010u;
// Routine addresses stored in slots. kEnd and kOldStep get a Fake where a test expects them to
// run; kHit is only stored and compared.
constexpr uint32_t kHit = 0x80630000u, kEnd = 0x80630100u, kOldStep = 0x80630200u;
constexpr uint32_t kTable = 0x80640000u;

struct Constant {
  uint32_t addr;
  float value;
};
// The values need not match what the names suggest: kImgBehaviourMinusOne is -0.5, not -1. A
// routine that used a literal instead of reading the image would therefore give a different result
// from the one expected.
const Constant kConstants[] = {{kImgBehaviourZero, 0.0f},
                               {kImgGlideSpinRate, 2.5f},
                               {kImgGlideDuration, 1.25f},
                               {kImgHeadingRange, 6.2831855f},
                               {kImgBehaviourRandomScale, 3.0517578e-05f},
                               {kImgBehaviourMinusOne, -0.5f},
                               {kImgEmitterDepth, 3.0f},
                               {kImgFirstTrailSpeed, 1.75f},
                               {kImgTrailAngle, 0.75f},
                               {kImgBehaviourOne, 1.0f},
                               {kImgFlightDuration, 1.5f},
                               {kImgLobDuration, 2.0f},
                               {kImgLobRise, 4.0f},
                               {kImgApproachTrailAngle, 0.625f},
                               {kImgApproachTrailSpeed, 2.25f},
                               {kImgBounceRise, 5.0f},
                               {kImgBounceSpan, 2.5f},
                               {kImgProjectileTimeScale, 0.125f},
                               {kImgHomingTrailSpeed, 0.375f},
                               {kImgHomingTrailAngle, 0.3f},
                               {kImgHomingTrailRate, 20.0f},
                               {kImgArcSpinStep, 0.1f},
                               {kImgBallisticRise, 1.2f},
                               {kImgBallisticReach, 0.45f},
                               {kImgArcLiftCurve, -4.0f},
                               {kImgBehaviourFullTurn, 6.2831855f},
                               {kImgRollStep, 0.2f},
                               {kImgEaseCurve, -0.7f},
                               {kImgEaseRockRate, 3.3f},
                               {kImgEaseLiftScale, 0.05f}};

class BehaviourTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const Constant& k : kConstants) put_f32(k.addr, k.value);
    // The view looks along -z with y up. The three start angles differ from one another, so a
    // spawned node whose angles were mixed up or left alone shows.
    put_floats(kBehaviourViewAxis, {0.0f, 0.0f, -1.0f});
    put_floats(kBehaviourViewUp, {0.0f, 1.0f, 0.0f});
    put_floats(kBehaviourStartAngles, {0.5f, 0.25f, 0.125f});
  }
  uint32_t slot(uint32_t i) const { return kBlock + bb::kSlots + bs::kSize * i; }
  uint32_t node(uint32_t i) const { return kNodes + 0x100 * i; }
  // A block with its sixteen slots idle, each with its node.
  void make_block() {
    W32(kBehaviourBlock, kBlock);
    for (uint32_t i = 0; i < bb::kSlotCount; ++i) {
      // The flags value 5 stands for bits that the slot code must leave alone. Tests compare the
      // whole word with 5 or with 5 | kNodeIdle, which catches a write that touches more than the
      // idle bit.
      W32(slot(i) + bs::kNode, node(i));
      W32(node(i) + sn::kFlags, 5u | bs::kNodeIdle);
    }
  }
  // The mesh words after the sixteen slots, live-looking, so that a walk one slot too far shows:
  // its kind word is the first mesh, its node word the second.
  void put_meshes(uint32_t first) {
    put_words(kBlock + bb::kMeshes, {first, kMesh + 0x100, kMesh + 0x200, 0, kMesh + 0x400, 0, 0});
  }
  // Draws handed out in order. Once the list is used up the Fake answers 0 but goes on counting,
  // so next_rand tells how many draws a routine made.
  std::vector<int32_t> rands;
  size_t next_rand = 0;
  Fake rand{crt::rand, [this](Ctx* k) {
              k->r[3] = uint32_t(next_rand < rands.size() ? rands[next_rand] : 0);
              ++next_rand;
            }};
  Fake print{sys::debug_print};
};

// ---- init, reset, release, update --------------------------------------------------------------

class BehaviourSystemTest : public BehaviourTest {
 protected:
  static constexpr uint32_t kSet = 0x80650000u, kSetNodes = 0x80651000u;
  void SetUp() override {
    BehaviourTest::SetUp();
    // Init finds the set of meshes through this pointer and attaches the nodes it makes to the
    // instance table below.
    W32(kPickupFileSet, kSet);
    W32(kBehaviourInstanceTable, 0x80660000u);
    // The wanted names, in the order in which the block stores their meshes. The spelling differs
    // in case from the set's names, and "missing", "leaf" and "shard" have no counterpart there.
    const char* names[7] = {"Bolt", "rock", "ember", "missing", "star", "leaf", "shard"};
    for (uint32_t k = 0; k < 7; ++k)
      put_str(kBehaviourMeshNames + kBehaviourMeshNameSize * k, names[k]);
    // Set nodes: meshes named by their strings; "ROCK" twice, the first one counts.
    const char* meshes[6] = {"tree", "BOLT", "ROCK", "rock", "Ember", "STAR"};
    W32(kSet + sys::resource_set::kElementCount, 6);
    W32(kSet + sys::resource_set::kElements, kSetNodes);
    for (uint32_t j = 0; j < 6; ++j) {
      // Mesh j lies at kMesh + 0x100 * j with its name at +0x80, so BOLT is at +0x100, the first
      // ROCK at +0x200, Ember at +0x400 and STAR at +0x500.
      const uint32_t m = kMesh + 0x100 * j;
      W32(kSetNodes + sn::kSize * j + sn::kMesh, m);
      put_str(m + 0x80, meshes[j]);
    }
    // Shapes: none on BOLT, a kind-4 shape on ROCK, a kind-1 shape on Ember, kind 4 on STAR.
    W32(kMesh + 0x100 + mesh::mesh_object::kShape, 0);
    W32(kMesh + 0x200 + mesh::mesh_object::kShape, 0x80670000u);
    // The first halfword of a shape is its kind. Init keeps a shape of kind 4 and builds a new one
    // where there is none or the kind differs.
    put_u16(0x80670000u, 4);
    W32(kMesh + 0x400 + mesh::mesh_object::kShape, 0x80670100u);
    put_u16(0x80670100u, 1);
    W32(kMesh + 0x500 + mesh::mesh_object::kShape, 0x80670200u);
    put_u16(0x80670200u, 4);
  }
  // Serves init's allocation and logs its size and category; setting heap.fail makes the
  // allocation fail.
  GuestHeap heap{0x80680000u};
  // Compares the name stored in the mesh at +0x80 with the wanted name, ignoring case.
  Fake compare{crt::string_compare_nocase, [](Ctx* k) {
                 std::string a = get_str(k->r[3] + 0x80), b = get_str(k->r[4]);
                 for (auto& ch : a) ch = char(std::tolower(ch));
                 for (auto& ch : b) ch = char(std::tolower(ch));
                 k->r[3] = a == b ? 0u : 1u;
               }};
  // Answers an address derived from the mesh, so a stored shape can be traced back: mesh +0x100
  // yields +0x155.
  Fake build{mesh::object_shape_build, [](Ctx* k) { k->r[3] = k->r[3] + 0x55; }};
  // Nodes are handed out in order, which ties node i to slot i as long as init walks the slots
  // from 0 to 15.
  uint32_t made = 0;
  Fake alloc_node{sys::resource_alloc_init, [this](Ctx* k) {
                    k->r[3] = node(made++);
                    // A fresh node comes without the idle bit, so finding the bit later proves
                    // that init set it.
                    W32(k->r[3] + sn::kFlags, 5);
                  }};
  Fake attach{sys::instance_attach};
};

// One pass over the set resolves the seven meshes, then sixteen nodes are made, attached and
// marked idle. A name that is not found is only reported; init still answers 1.
TEST_F(BehaviourSystemTest, InitFindsTheMeshesAndMakesSixteenIdleNodes) {
  EXPECT_EQ(int32_t(behaviour_system_init(&c)), 1);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, bb::kSize);
  EXPECT_EQ(heap.allocs[0].category, 1u);
  const uint32_t block = R32(kBehaviourBlock);
  EXPECT_EQ(block, heap.allocs[0].addr);
  // The heap fills blocks with 0xA5: the block was cleared apart from what init wrote.
  EXPECT_EQ(R32(block + bs::kSize * 3 + bs::kStep), 0u);
  EXPECT_EQ(R8(block + bb::kQuotaHits), 0u);
  // rock gives the first ROCK at +0x200 and not the second at +0x300. The three names without a
  // mesh leave zeros in their places.
  const uint32_t want[7] = {kMesh + 0x100, kMesh + 0x200, kMesh + 0x400, 0, kMesh + 0x500, 0, 0};
  for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(R32(block + bb::kMeshes + 4 * k), want[k]) << k;
  // Shapes built for the mesh without one and the one of the wrong kind only.
  ASSERT_EQ(build.count(), 2u);
  // Only BOLT, which has no shape, and Ember, whose shape is of kind 1, need a new one. ROCK and
  // STAR already have kind 4.
  EXPECT_EQ(build.call(0).arg(0), kMesh + 0x100);
  EXPECT_EQ(build.call(1).arg(0), kMesh + 0x400);
  for (const FakeCall& b : build.calls()) {
    EXPECT_EQ(b.arg(1), 4u);
    EXPECT_EQ(b.arg(2), 1u);
  }
  // The built shape is stored in the mesh itself, while ROCK's shape pointer is left as it was.
  EXPECT_EQ(R32(kMesh + 0x100 + mesh::mesh_object::kShape), kMesh + 0x155);
  EXPECT_EQ(R32(kMesh + 0x200 + mesh::mesh_object::kShape), 0x80670000u);
  EXPECT_EQ(R32(kMesh + 0x400 + mesh::mesh_object::kShape), kMesh + 0x455);
  // The three names not found are reported with the name.
  ASSERT_EQ(print.count(), 3u);
  const uint32_t missing[3] = {3, 5, 6};
  for (uint32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(print.call(n).arg(0), kFmtBehaviourNoMesh);
    EXPECT_EQ(print.call(n).arg(1), kBehaviourMeshNames + kBehaviourMeshNameSize * missing[n]);
  }
  ASSERT_EQ(attach.count(), 16u);
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(R32(block + bs::kSize * i + bs::kNode), node(i));
    EXPECT_EQ(attach.call(i).arg(0), 0x80660000u);
    EXPECT_EQ(attach.call(i).arg(1), node(i));
    EXPECT_EQ(R32(node(i) + sn::kFlags), 5u | bs::kNodeIdle);
  }
}

// The checks run in this order: an existing block answers -1 without a message, a missing mesh set
// answers 0 before any memory is asked for, and a failed allocation answers 0 after one attempt.
TEST_F(BehaviourSystemTest, InitRefusals) {
  struct Case {
    const char* name;
    uint32_t existing, set;
    bool fail_alloc;
    int32_t result;
    uint32_t message;  // 0: none
    size_t allocs;
  } cases[] = {
      {"block exists", 0x80690000u, kSet, false, -1, 0, 0},
      {"no mesh set", 0, 0, false, 0, kFmtBehaviourNoMeshSet, 0},
      {"no memory", 0, kSet, true, 0, kFmtBehaviourNoBlock, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    heap.allocs.clear();
    heap.fail = k.fail_alloc;
    W32(kBehaviourBlock, k.existing);
    W32(kPickupFileSet, k.set);
    const size_t prints = print.count();
    EXPECT_EQ(int32_t(behaviour_system_init(&c)), k.result);
    EXPECT_EQ(heap.allocs.size(), k.allocs);
    // The block pointer is left as it was in all three cases: an existing block stays in use, and
    // a failed start leaves zero behind.
    EXPECT_EQ(R32(kBehaviourBlock), k.existing);
    ASSERT_EQ(print.count(), prints + (k.message != 0 ? 1 : 0));
    if (k.message != 0) {
      EXPECT_EQ(print.calls().back().arg(0), k.message);
    }
    // These counts run over all the cases, so a refusal that had already made or attached a node
    // would show here.
    EXPECT_EQ(alloc_node.count(), 0u);
    EXPECT_EQ(attach.count(), 0u);
  }
}

// Without a block the reset answers 0. With one it clears kinds, times and the quota count and
// sets the idle bits, but leaves step and end routines, world shapes and the mesh list in place.
TEST_F(BehaviourTest, ResetIdlesEverySlotAndKeepsTheRoutines) {
  W32(kBehaviourBlock, 0);
  EXPECT_EQ(int32_t(behaviour_system_reset(&c)), 0);
  make_block();
  W32(slot(5) + bs::kNode, 0);  // a slot without a node is still cleared
  put_u8(kBlock + bb::kQuotaHits, 255);
  for (uint32_t i = 0; i < 16; ++i) {
    W32(slot(i) + bs::kKind, i + 1);
    put_f32(slot(i) + bs::kElapsed, 9.0f);
    W32(slot(i) + bs::kStep, kOldStep);
    W32(slot(i) + bs::kEndRoutine, kEnd);
    W32(node(i) + sn::kFlags, 5);
    W32(node(i) + sn::kBlock, 0x80690000u + i);
  }
  put_f32(kImgBehaviourZero, -0.25f);  // the reset value is read from the image
  // A walk that took in a seventeenth slot would read these mesh words as a kind and a node,
  // clearing the first and setting the idle bit at kMesh + 0x100.
  put_meshes(kMesh);
  const std::vector<uint8_t> meshes = get_bytes(kBlock + bb::kMeshes, 4 * bb::kMeshCount);
  const uint32_t mesh_flags = R32(kMesh + 0x100 + sn::kFlags);
  EXPECT_EQ(int32_t(behaviour_system_reset(&c)), 1);
  EXPECT_EQ(get_bytes(kBlock + bb::kMeshes, 4 * bb::kMeshCount), meshes);
  EXPECT_EQ(R32(kMesh + 0x100 + sn::kFlags), mesh_flags);
  EXPECT_EQ(R8(kBlock + bb::kQuotaHits), 0u);
  for (uint32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(R32(slot(i) + bs::kKind), 0u);
    EXPECT_EQ(RF32(slot(i) + bs::kElapsed), -0.25f);
    EXPECT_EQ(R32(slot(i) + bs::kStep), kOldStep);
    EXPECT_EQ(R32(slot(i) + bs::kEndRoutine), kEnd);
    // Slot 5 no longer points at its node, so that node keeps its flags, although the slot itself
    // is cleared.
    EXPECT_EQ(R32(node(i) + sn::kFlags), i == 5 ? 5u : 5u | bs::kNodeIdle);
    // The reset neither frees nor forgets a node's world shape.
    EXPECT_EQ(R32(node(i) + sn::kBlock), 0x80690000u + i);
  }
}

// Detaching depends on the node's instance table, releasing only on the node's existence. The
// block itself goes last, and its pointer is cleared so that later calls find none.
TEST_F(BehaviourTest, ReleaseDetachesAttachedNodesAndFreesTheBlock) {
  Fake detach{sys::instance_detach};
  Fake release{sys::resource_release};
  Fake free{sys::mem_free};
  W32(kBehaviourBlock, 0);
  behaviour_system_release(&c);
  EXPECT_EQ(free.count() + release.count() + detach.count(), 0u);
  make_block();
  // Nodes 0, 3, 6, 9, 12 and 15 belong to no table: they are released without being detached. Slot
  // 7, which has no node, is skipped altogether.
  for (uint32_t i = 0; i < 16; ++i) W32(node(i) + sn::kInstanceTable, i % 3 == 0 ? 0 : 0x80660000u);
  W32(slot(7) + bs::kNode, 0);
  // As a seventeenth slot, these words would offer kMesh + 0x100 as a node, and an extra release
  // would appear in the list.
  put_meshes(kMesh);
  behaviour_system_release(&c);
  std::vector<uint32_t> detached, released;
  for (const FakeCall& k : detach.calls()) detached.push_back(k.arg(0));
  for (const FakeCall& k : release.calls()) {
    released.push_back(k.arg(0));
    EXPECT_EQ(k.arg(1), 0u);
  }
  std::vector<uint32_t> want_detached, want_released;
  for (uint32_t i = 0; i < 16; ++i) {
    if (i == 7) continue;
    want_released.push_back(node(i));
    if (i % 3 != 0) want_detached.push_back(node(i));
  }
  EXPECT_EQ(detached, want_detached);
  EXPECT_EQ(released, want_released);
  ASSERT_EQ(free.count(), 1u);
  EXPECT_EQ(free.call(0).arg(0), kBlock);
  EXPECT_EQ(int32_t(free.call(0).arg(1)), -1);
  EXPECT_EQ(R32(kBehaviourBlock), 0u);
}

// The answer is the number of used slots, not of steps run: five slots have a kind, but slot 4 has
// no step routine, so four steps run and the result is 5.
TEST_F(BehaviourTest, UpdateRunsTheStepOfEveryUsedSlot) {
  W32(kBehaviourBlock, 0);
  EXPECT_EQ(behaviour_system_update(&c, 0.5f), 0u);
  make_block();
  std::vector<uint32_t> stepped;
  std::vector<float> steps;
  // A step receives its slot in r3 and the frame's time in f1.
  Fake step{kOldStep, [&](Ctx* k) {
              stepped.push_back(k->r[3]);
              steps.push_back(float(k->f[1][0]));
            }};
  const uint32_t used[] = {0, 3, 4, 9, 15};
  for (uint32_t i : used) {
    W32(slot(i) + bs::kKind, 2);
    W32(slot(i) + bs::kStep, i == 4 ? 0u : kOldStep);  // slot 4 counts without a step
  }
  // The kind alone decides whether a slot is in use. A routine left over in a free slot must not
  // run.
  W32(slot(6) + bs::kStep, kOldStep);  // a free slot's step is not run
  put_meshes(kMesh);
  EXPECT_EQ(behaviour_system_update(&c, 0.0625f), 5u);
  EXPECT_EQ(stepped, (std::vector<uint32_t>{slot(0), slot(3), slot(9), slot(15)}));
  for (float s : steps) EXPECT_EQ(s, 0.0625f);
}

// ---- spawn -------------------------------------------------------------------------------------

class BehaviourSpawnTest : public BehaviourTest {
 protected:
  // The start and goal points differ on all three axes, so a swap of points or of coordinates
  // would show in the slot's copies.
  void SetUp() override {
    BehaviourTest::SetUp();
    make_block();
    put_floats(kStartPt, {1.0f, 2.0f, 3.0f});
    put_floats(kGoalPt, {-5.0f, 8.0f, 11.0f});
  }
  // The word defaults to 7, which most branches store unchanged as the spawner word.
  uint32_t spawn(int32_t kind, int32_t word = 7, uint32_t mesh = kMesh) {
    return behaviour_spawn(&c, mesh, kind, kStartPt, kGoalPt, kHit, kEnd, word);
  }
  // Points the kind at a branch of the spawn routine.
  void route(uint32_t kind, uint32_t branch) { W32(kBehaviourKindTable + 4 * kind, branch); }
  Fake emit{effects::particle_emitter_add};
  Fake cue{sound::sound_play_cue};
  // Really scales, because the emitter axis checked later is the view axis after this call.
  Fake scale{math::vec3_scale, [](Ctx* k) {
               const float s = float(k->f[1][0]);
               for (uint32_t i = 0; i < 12; i += 4) WF32(k->r[3] + i, RF32(k->r[4] + i) * s);
             }};
  // A fixed distance of 16 makes the projectile durations predictable: 0.125 x 16 = 2.
  Fake distance{math::vec3_distance, [](Ctx* k) { ret_f1(k, 16.0f); }};
  Fake rotation{math::mtx44_rotation_xyz};
  Fake world{math::shape_transform_to_world, [](Ctx* k) { k->r[3] = 0x80690000u; }};
};

// A spawn refuses without a block, for kind 0, without a mesh, and when no slot is free. It checks
// this before it writes or draws anything: the whole block is compared byte for byte and node 0
// must still be idle.
TEST_F(BehaviourSpawnTest, RefusalsChangeNothing) {
  route(1, 0x80091E70);
  struct Case {
    const char* name;
    bool block;
    int32_t kind;
    uint32_t mesh;
    bool full;
  } cases[] = {{"no block", false, 1, kMesh, false},
               {"kind 0", true, 0, kMesh, false},
               {"no mesh", true, 1, 0, false},
               {"all slots used", true, 1, kMesh, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    W32(kBehaviourBlock, k.block ? kBlock : 0);
    for (uint32_t i = 0; i < 16; ++i) W32(slot(i) + bs::kKind, k.full ? 3u : 0u);
    put_meshes(0);  // past the last slot: a free-looking kind and a node
    const std::vector<uint8_t> before = get_bytes(kBlock, bb::kSize);
    EXPECT_EQ(behaviour_spawn(&c, k.mesh, k.kind, kStartPt, kGoalPt, kHit, kEnd, 7), 0u);
    EXPECT_EQ(get_bytes(kBlock, bb::kSize), before);
    EXPECT_EQ(R32(node(0) + sn::kFlags), 5u | bs::kNodeIdle);
    EXPECT_EQ(rotation.count() + world.count() + rand.count(), 0u);
  }
}

// Only slots 2 and 9 are free, so two spawns in a row must land there in that order.
TEST_F(BehaviourSpawnTest, TakesTheFirstFreeSlotAndPlacesItsNode) {
  route(1, 0x80091E70);
  for (uint32_t i = 0; i < 16; ++i) W32(slot(i) + bs::kKind, i == 2 || i == 9 ? 0u : 4u);
  // A step left over from earlier use, placed here to show whether the spawn itself writes the
  // step field.
  W32(slot(2) + bs::kStep, kOldStep);
  EXPECT_EQ(spawn(1, -3), slot(2));
  const uint32_t s = slot(2), n = node(2);
  EXPECT_EQ(R32(s + bs::kKind), 1u);
  EXPECT_EQ(RS32(s + bs::kSpawnerWord), -3);
  EXPECT_EQ(R32(s + bs::kEndRoutine), kEnd);
  EXPECT_EQ(R32(s + bs::kHitRoutine), kHit);
  EXPECT_EQ(R32(s + bs::kStep), kOldStep);  // the tail branch installs no routine
  EXPECT_EQ(R32(n + sn::kMesh), kMesh);
  // The idle bit is taken off and the other flag bits are kept, which puts the node on show.
  EXPECT_EQ(R32(n + sn::kFlags), 5u);
  EXPECT_EQ(get_bytes(n + sn::kPosition, 12), get_bytes(kStartPt, 12));
  // The slot keeps its own copies of both points, and flights compute their line from these rather
  // than from the caller's memory.
  EXPECT_EQ(get_bytes(s + bs::kStart, 12), get_bytes(kStartPt, 12));
  EXPECT_EQ(get_bytes(s + bs::kGoal, 12), get_bytes(kGoalPt, 12));
  EXPECT_EQ(get_bytes(n + sn::kAngles, 12), get_bytes(kBehaviourStartAngles, 12));
  // The matrix is built from the node's position and start angles, and the world shape the call
  // below returns is stored in the node.
  ASSERT_EQ(rotation.count(), 1u);
  EXPECT_EQ(rotation.call(0).arg(0), n + sn::kMatrix);
  EXPECT_EQ(rotation.call(0).arg(1), n + sn::kPosition);
  EXPECT_EQ(rotation.call(0).arg(2), n + sn::kAngles);
  ASSERT_EQ(world.count(), 1u);
  EXPECT_EQ(world.call(0).arg(0), n);
  EXPECT_EQ(world.call(0).arg(1), 1u);
  EXPECT_EQ(R32(n + sn::kBlock), 0x80690000u);
  // The next spawn takes slot 9; a kind above 12 spawns without a set-up.
  EXPECT_EQ(spawn(13), slot(9));
  EXPECT_EQ(R32(slot(9) + bs::kKind), 13u);
  EXPECT_EQ(R32(slot(9) + bs::kStep), 0u);
  EXPECT_EQ(rand.count() + emit.count() + cue.count(), 0u);
}

// One emitter call as the spawn makes it.
struct Emit {
  int32_t kind;
  // Declared in the order in which the emitter takes its float arguments; the comparison below
  // walks them by index.
  float speed, lo, hi, rate, life, delay;
};

// Runs each branch of the spawn routine through the kind table and checks the step it installs,
// the fields it fills, its trail emitters, its cues and its random heading. A branch is chosen by
// the table entry, not by the kind itself, which is why kinds 5 and 7 can share one and still
// differ in their trails.
TEST_F(BehaviourSpawnTest, KindBranchesSetUpTheirFlights) {
  // A random scale, trail angle and duration that are not powers of two, draws and points whose
  // products and sums round, so that each product and sum rounds to single in its own order.
  put_f32(kImgBehaviourRandomScale, 3.3e-5f);
  put_f32(kImgTrailAngle, 0.3f);
  put_f32(kImgLobDuration, 1.3f);
  const float S[3] = {3.0f, 0.1f, 3.0f}, G[3] = {-5.1f, 7.1f, -5.1f};
  put_floats(kStartPt, {S[0], S[1], S[2]});
  put_floats(kGoalPt, {G[0], G[1], G[2]});
  // The draws: 23996 and 18914 (rand 0x18000 | 23996, 18914), r1 and r2 below.
  const float heading = std::bit_cast<float>(0x409F36EBu);  // (scale r1) range
  const float trail_life = K(kImgFlightDuration);
  // Two emitters share everything but kind and speed. The second takes its speed from
  // kImgGlideDuration, a constant that another branch uses as a duration.
  const std::vector<Emit> trails = {
      {25, K(kImgFirstTrailSpeed), K(kImgHeadingRange), K(kImgTrailAngle), K(kImgBehaviourOne),
       trail_life, K(kImgBehaviourZero)},
      {26, K(kImgGlideDuration), K(kImgHeadingRange), K(kImgTrailAngle), K(kImgBehaviourOne),
       trail_life, K(kImgBehaviourZero)}};
  // The approach uses the same two trails, but they live as long as its own flight, 1.3 instead of
  // 1.5.
  std::vector<Emit> approach_trails = trails;
  for (Emit& e : approach_trails) e.life = K(kImgLobDuration);
  // The projectile branches scale their flight time with the distance; here that makes 2.
  const float dist_dur = K(kImgProjectileTimeScale) * 16.0f;
  struct Case {
    const char* name;
    uint32_t branch;
    int32_t kind;
    uint32_t step;
    // Pairs of a field's offset in the slot and the exact float expected there.
    std::vector<std::pair<uint32_t, float>> fields;
    std::vector<Emit> emits;
    std::vector<uint32_t> cues;
    // Whether the branch draws a random y angle for the node; otherwise the start angle 0.25 must
    // still be there.
    bool heading;
    // The end routine expected in the slot. The blast flight installs its own in place of the
    // caller's kEnd.
    uint32_t end;
    int32_t spawner_word;
  };
  // Worked values: the approach's kParamB is (1 + 0.7919) x 6.2832 / 1.3, about 8.66. In the
  // homing row the last factor is 1.3, the lob duration, and not the slot's own duration of 2:
  // (0.6242 x 6.2832 + 0.3) x 1.3 is about 5.488. The ballistic kParamA is ((-5.1 - 3 + 7.1) -
  // 0.1) x 0.45, about -0.495, and kParamC is the same because x and z have equal coordinates.
  const std::vector<Case> cases = {
      {"glide",
       0x80091718,
       1,
       behaviour_glide_step,
       {{bs::kSpinRate, K(kImgGlideSpinRate)}, {bs::kDuration, K(kImgGlideDuration)}},
       {},
       {kBehaviourCueGlide},
       false,
       kEnd,
       -1},
      {"eased",
       0x80091760,
       2,
       behaviour_eased_flight_step,
       {{bs::kParamA, std::bit_cast<float>(0x3E3FBE1Au)},  // angle (r2 scale)
        {bs::kParamC, K(kImgBehaviourMinusOne)},
        {bs::kDuration, K(kImgFlightDuration)}},
       trails,
       {},
       true,
       kEnd,
       7},
      {"linear",
       0x80091888,
       3,
       behaviour_linear_flight_step,
       {{bs::kDuration, K(kImgFlightDuration)}},
       trails,
       {},
       true,
       kEnd,
       7},
      {"blast flight",
       0x8009195C,
       4,
       behaviour_linear_flight_step,
       {{bs::kDuration, K(kImgFlightDuration)}},
       trails,
       {kBehaviourCueBlastFlight},
       true,
       behaviour_end_blast,
       7},
      {"approach",
       0x80091A58,
       5,
       behaviour_approach_step,
       {{bs::kDuration, K(kImgLobDuration)},
        {bs::kParamB, std::bit_cast<float>(0x410A915Fu)}},  // ((1 + scale r1) range) / 1.3
       approach_trails,
       {},
       false,
       kEnd,
       7},
      {"approach kind 7",
       0x80091A58,
       7,
       behaviour_approach_step,
       {{bs::kDuration, K(kImgLobDuration)},
        {bs::kParamB, std::bit_cast<float>(0x410A915Fu)}},  // ((1 + scale r1) range) / 1.3
       {{25, K(kImgLobRise), K(kImgHeadingRange), K(kImgApproachTrailAngle), K(kImgBehaviourOne),
         K(kImgLobDuration), K(kImgBehaviourZero)},
        {26, K(kImgApproachTrailSpeed), K(kImgHeadingRange), K(kImgApproachTrailAngle),
         K(kImgBehaviourOne), K(kImgLobDuration), K(kImgBehaviourZero)}},
       {},
       false,
       kEnd,
       7},
      {"arc",
       0x80091B9C,
       6,
       behaviour_arc_step,
       {{bs::kDuration, K(kImgFlightDuration)}},
       {},
       {},
       false,
       kEnd,
       7},
      {"lob",
       0x80091BB4,
       8,
       behaviour_lob_step,
       {{bs::kParamB, K(kImgLobRise)},
        {bs::kParamA, (G[0] - S[0]) / K(kImgLobDuration)},
        {bs::kParamC, (G[2] - S[2]) / K(kImgLobDuration)},
        {bs::kDuration, K(kImgLobDuration)}},
       {},
       {},
       false,
       kEnd,
       7},
      {"bounce",
       0x80091C04,
       9,
       behaviour_bounce_step,
       {{bs::kParamB, K(kImgBounceRise)},
        {bs::kParamA, (G[0] - S[0]) / K(kImgBounceSpan)},
        {bs::kParamC, (G[2] - S[2]) / K(kImgBounceSpan)},
        {bs::kDuration, K(kImgLobDuration)}},
       {},
       {},
       false,
       kEnd,
       7},
      {"arc projectile",
       0x80091C54,
       10,
       play::projectile_flight_arc,
       {{bs::kDuration, dist_dur}},
       {},
       {},
       false,
       kEnd,
       7},
      {"homing projectile",
       0x80091C7C,
       11,
       play::projectile_flight_homing,
       {{bs::kDuration, dist_dur},
        {bs::kParamA, std::bit_cast<float>(0x3E73430Au)},  // angle (r1 scale)
        // ((r2 scale) range + angle) duration
        {bs::kParamB, std::bit_cast<float>(0x40AF9FB1u)},
        {bs::kParamC, K(kImgBehaviourMinusOne)}},
       {{26, K(kImgHomingTrailSpeed), K(kImgBehaviourZero), K(kImgHomingTrailAngle),
         K(kImgHomingTrailRate), dist_dur, K(kImgBehaviourZero)},
        {20, K(kImgBehaviourZero), K(kImgBehaviourZero), K(kImgBehaviourZero),
         K(kImgHomingTrailRate), dist_dur, K(kImgArcSpinStep)}},
       {},
       false,
       kEnd,
       7},
      {"ballistic projectile",
       0x80091DE4,
       12,
       play::projectile_flight_ballistic,
       {{bs::kParamB, K(kImgBallisticRise) * (G[1] - S[1])},
        // (((gx - sx) + gy) - sy) reach, and the same with z
        {bs::kParamA, std::bit_cast<float>(0xBEFD70ABu)},
        {bs::kParamC, std::bit_cast<float>(0xBEFD70ABu)},
        {bs::kDuration, K(kImgBehaviourOne)}},
       {},
       {},
       false,
       kEnd,
       7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Frees the slots again so that each case lands in slot 0, whose fields are then compared.
    for (uint32_t i = 0; i < 16; ++i) W32(slot(i) + bs::kKind, 0);
    // Fills the slot from kElapsed on with 99, so a field that a branch should set but does not
    // cannot pass on a value from the case before.
    for (uint32_t f = bs::kElapsed; f < bs::kSize; f += 4) put_f32(slot(0) + f, 99.0f);
    put_f32(node(0) + sn::kAngles + 4, 99.0f);
    route(uint32_t(k.kind), k.branch);
    rands = {0x18000 | 23996, 18914, 2};  // the coin (2) is even
    next_rand = 0;
    const size_t emits = emit.count(), cues = cue.count();
    // Check the emitters' origin and axis while they are in guest memory.
    emit.body([&](Ctx* x) {
      // The emitters start on the node's z axis at kImgEmitterDepth, and their axis is the view
      // axis (0, 0, -1) times -0.5, which gives +0.5 in z.
      EXPECT_EQ(RF32(x->r[4]), 0.0f);
      EXPECT_EQ(RF32(x->r[4] + 4), 0.0f);
      EXPECT_EQ(RF32(x->r[4] + 8), K(kImgEmitterDepth));
      EXPECT_EQ(RF32(x->r[5] + 8), -K(kImgBehaviourMinusOne));
    });
    // A single spawn has to make all the draws, emitter calls and cues of its branch.
    ASSERT_EQ(spawn(k.kind), slot(0));
    EXPECT_EQ(R32(slot(0) + bs::kStep), k.step);
    EXPECT_EQ(R32(slot(0) + bs::kEndRoutine), k.end);
    EXPECT_EQ(RS32(slot(0) + bs::kSpawnerWord), k.spawner_word);
    for (const auto& [field, value] : k.fields) EXPECT_EQ(RF32(slot(0) + field), value) << field;
    EXPECT_EQ(RF32(node(0) + sn::kAngles + 4), k.heading ? heading : 0.25f);
    {
      // Emitter calls accumulate over the cases, so only those after the count taken above belong
      // to this spawn.
      std::vector<FakeCall> got(emit.calls().begin() + long(emits), emit.calls().end());
      ASSERT_EQ(got.size(), k.emits.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(int32_t(got[i].arg(0)), k.emits[i].kind);
        // The trails are tied to the spawned node rather than to a fixed place.
        EXPECT_EQ(got[i].arg(3), node(0));
        const float f[6] = {k.emits[i].speed, k.emits[i].lo,   k.emits[i].hi,
                            k.emits[i].rate,  k.emits[i].life, k.emits[i].delay};
        for (int j = 0; j < 6; ++j) EXPECT_EQ(float(got[i].farg(j)), f[j]) << i << " " << j;
      }
    }
    ASSERT_EQ(cue.count() - cues, k.cues.size());
    for (size_t i = 0; i < k.cues.size(); ++i) {
      EXPECT_EQ(cue.call(cues + i).arg(0), kBehaviourSoundBank);
      EXPECT_EQ(cue.call(cues + i).arg(1), k.cues[i]);
    }
  }
}

// A glide reads the word as a player number: it moves to kAimedPlayer and the spawner word becomes
// -1. The splat at the end of a flight reads that field to decide whom it may hit.
TEST_F(BehaviourSpawnTest, GlideKeepsTheSpawnerWordAsTheAimedPlayer) {
  route(1, 0x80091718);
  spawn(1, 1);
  EXPECT_EQ(RS32(slot(0) + bs::kAimedPlayer), 1);
  EXPECT_EQ(RS32(slot(0) + bs::kSpawnerWord), -1);
}

TEST_F(BehaviourSpawnTest, CoinAndRisingGoal) {
  // An odd coin picks kImgBehaviourOne for the rocking sign; a goal below the start keeps the old
  // +44.
  route(2, 0x80091760);
  // The third draw is the coin and its lowest bit decides: 1 picks kImgBehaviourOne, while the 2
  // in the test above picked kImgBehaviourMinusOne.
  rands = {0, 0, 1};
  spawn(2);
  EXPECT_EQ(RF32(slot(0) + bs::kParamC), K(kImgBehaviourOne));
  // The eased branch draws exactly three times: heading, rock angle and coin.
  EXPECT_EQ(next_rand, 3u);
  route(12, 0x80091DE4);
  put_floats(kGoalPt, {0.0f, 1.0f, 0.0f});
  // Slot 0 is still taken, so the next spawn lands in slot 1. The 42 stands for whatever that
  // field held before.
  put_f32(slot(1) + bs::kParamB, 42.0f);
  spawn(12);
  EXPECT_EQ(RF32(slot(1) + bs::kParamB), 42.0f);
  // A goal level with the start keeps it too: only a rising goal sets it.
  put_floats(kGoalPt, {0.0f, 2.0f, 0.0f});
  put_f32(slot(2) + bs::kParamB, 42.0f);
  ASSERT_EQ(spawn(12), slot(2));
  EXPECT_EQ(RF32(slot(2) + bs::kParamB), 42.0f);
}

// ---- flights -----------------------------------------------------------------------------------

class BehaviourFlightTest : public BehaviourTest {
 protected:
  // Puts one flight into slot 0 at 0.5 of 2 seconds, from (1, 2, 3) to (5, 10, -1). The
  // differences (4, 8, -4) recur in the expected values of the flight tests below.
  void SetUp() override {
    BehaviourTest::SetUp();
    make_block();
    s = slot(0);
    n = node(0);
    W32(s + bs::kKind, 3);
    put_floats(s + bs::kStart, {1.0f, 2.0f, 3.0f});
    put_floats(s + bs::kGoal, {5.0f, 10.0f, -1.0f});
    put_f32(s + bs::kDuration, 2.0f);
    put_f32(s + bs::kElapsed, 0.5f);
    W32(s + bs::kEndRoutine, kEnd);
    W32(n + sn::kMesh, kMesh);
    // The mesh radius is the flight's reach for strikes and the ball's size in collisions.
    put_f32(kMesh + mesh::mesh_object::kRadius, 7.5f);
  }
  uint32_t s = 0, n = 0;
  std::vector<std::vector<float>> end_points;
  // The end routine gets a point and the slot. The point is copied during the call, since it may
  // lie in memory that is reused afterwards.
  Fake end{kEnd, [this](Ctx* k) {
             EXPECT_EQ(k->r[4], s);
             end_points.push_back({RF32(k->r[3]), RF32(k->r[3] + 4), RF32(k->r[3] + 8)});
           }};
  Fake world{math::shape_transform_to_world, [](Ctx* k) { k->r[3] = 0x80690000u; }};
  Fake rotation{math::mtx44_rotation_xyz};
  // By default nothing is near the node, so no flight strikes or ends early unless a test says so.
  Fake collect{candidate_positions_collect, [](Ctx* k) { k->r[3] = 0; }};
};

// At 0.75 of 2 seconds t is 0.375: x = 1 + 0.375 x 4 = 2.5, z = 1.5, and y = 2 + (-4 x 0.375 x
// 0.375 + 0.375 x (1.5 + 8)) = 5. The two angles advance by a fixed amount per call, whatever the
// frame's length.
TEST_F(BehaviourFlightTest, ArcFollowsItsParabola) {
  put_f32(n + sn::kAngles + 4, 6.2f);
  put_f32(n + sn::kAngles + 8, 1.0f);
  behaviour_arc_step(&c, s, 0.25f);
  const float e = 0.5f + 0.25f, t = e / 2.0f;
  EXPECT_EQ(RF32(s + bs::kElapsed), e);
  EXPECT_EQ(RF32(n + sn::kPosition), 1.0f + t * (5.0f - 1.0f));
  EXPECT_EQ(RF32(n + sn::kPosition + 8), 3.0f + t * (-1.0f - 3.0f));
  EXPECT_EQ(RF32(n + sn::kPosition + 4),
            2.0f + ((K(kImgArcLiftCurve) * t) * t + t * (K(kImgFlightDuration) + (10.0f - 2.0f))));
  // 6.2 + 0.1 passes the full turn and wraps once; 1.1 does not.
  EXPECT_EQ(RF32(n + sn::kAngles + 4), (6.2f + K(kImgArcSpinStep)) - K(kImgBehaviourFullTurn));
  EXPECT_EQ(RF32(n + sn::kAngles + 8), 1.0f + K(kImgArcSpinStep));
  // The matrix is rebuilt from the moved position and angles, and the node then takes the new
  // world shape.
  ASSERT_EQ(rotation.count(), 1u);
  EXPECT_EQ(rotation.call(0).arg(0), n + sn::kMatrix);
  EXPECT_EQ(R32(n + sn::kBlock), 0x80690000u);
  EXPECT_EQ(end.count(), 0u);
  EXPECT_EQ(collect.count(), 0u);  // the arc strikes nothing
}

// The arc's height sy + ((L x t) x t + t x (D + (gy - sy))) and its x and z, s + t x (g - s),
// each rounded to single at every step: with L = -4.3 at 0.649 s and points whose differences
// round, L x (t x t), (D + gy) - sy, or a product carried in double gives another point.
TEST_F(BehaviourFlightTest, TheArcsHeightRoundsInItsOrder) {
  put_f32(kImgArcLiftCurve, -4.3f);
  put_floats(s + bs::kStart, {0.1f, 0.7f, 1.3f});
  put_floats(s + bs::kGoal, {5.3f, 7.1f, 7.1f});
  // 0.5 + 0.149 gives t = 0.3245 and a height of about 2.8108. The bit patterns below tell apart
  // results that differ only in the last place.
  behaviour_arc_step(&c, s, 0.149f);
  EXPECT_EQ(R32(n + sn::kPosition), 0x3FE4C987u);
  EXPECT_EQ(R32(n + sn::kPosition + 4), 0x4033E37Au);
  EXPECT_EQ(R32(n + sn::kPosition + 8), 0x404BA786u);
}

// The arc goes on while elapsed over duration is not above one: exactly one continues, 0.1 / 0 is
// infinite and ends, and 0 / 0 or a NaN duration compares false and continues. The eased flight
// already ends when its time equals the duration, which includes zero against zero.
TEST_F(BehaviourFlightTest, EndTestsOfTheFlights) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    // The lambdas capture nothing and so convert to one plain function pointer type, which lets a
    // single table hold different steps.
    void (*step)(Ctx*, uint32_t, float);
    float elapsed, duration, dt;
    bool ends, eased = false;
  } cases[] = {
      {"arc past the end", [](Ctx* x, uint32_t a, float d) { behaviour_arc_step(x, a, d); }, 1.9f,
       2.0f, 0.2f, true},
      {"arc exactly at the end", [](Ctx* x, uint32_t a, float d) { behaviour_arc_step(x, a, d); },
       1.5f, 2.0f, 0.5f, false},
      {"arc zero duration", [](Ctx* x, uint32_t a, float d) { behaviour_arc_step(x, a, d); }, 0.0f,
       0.0f, 0.1f, true},
      {"arc zero over zero", [](Ctx* x, uint32_t a, float d) { behaviour_arc_step(x, a, d); }, 0.0f,
       0.0f, 0.0f, false},
      {"arc NaN duration", [](Ctx* x, uint32_t a, float d) { behaviour_arc_step(x, a, d); }, 0.0f,
       nan, 0.1f, false},
      {"glide past the end", [](Ctx* x, uint32_t a, float d) { behaviour_glide_step(x, a, d); },
       1.9f, 2.0f, 0.2f, true},
      {"linear past the end",
       [](Ctx* x, uint32_t a, float d) { behaviour_linear_flight_step(x, a, d); }, 1.9f, 2.0f, 0.2f,
       true},
      {"eased exactly at the end",
       [](Ctx* x, uint32_t a, float d) { behaviour_eased_flight_step(x, a, d); }, 1.5f, 2.0f, 0.5f,
       true, true},
      {"eased zero duration",
       [](Ctx* x, uint32_t a, float d) { behaviour_eased_flight_step(x, a, d); }, 0.0f, 0.0f, 0.0f,
       true, true},
  };
  Fake sub{math::vec3_sub};
  Fake norm{math::vec3_normalize_length, [](Ctx* k) { ret_f1(k, 1.0f); }};
  // Shifts the point by 100 in x and 200 in z, so an end point that went through the node's matrix
  // can be told from one that did not.
  Fake transform{math::mtx44_transform_point, [](Ctx* k) {
                   put_floats(k->r[3], {RF32(k->r[4]) + 100.0f, RF32(k->r[4] + 4),
                                        RF32(k->r[4] + 8) + 200.0f});
                 }};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    end_points.clear();
    put_f32(s + bs::kElapsed, k.elapsed);
    put_f32(s + bs::kDuration, k.duration);
    // A marker position: an ending frame has to leave it alone, while a flight that goes on
    // overwrites it.
    put_floats(n + sn::kPosition, {-9.0f, -9.0f, -9.0f});
    const size_t worlds = world.count();
    if (!k.ends) {
      // Not ended: the flight goes on (the arc moves the node and rebuilds its shape).
      k.step(&c, s, k.dt);
      EXPECT_TRUE(end_points.empty());
      // One more world shape than before means that this frame was flown in full.
      EXPECT_EQ(world.count(), worlds + 1);
      continue;
    }
    k.step(&c, s, k.dt);
    EXPECT_EQ(RF32(s + bs::kElapsed), k.elapsed + k.dt);
    ASSERT_EQ(end_points.size(), 1u);
    // The eased flight passes a point in front of its node: (0, 0, 3) after the transform becomes
    // (100, 0, 203). The other flights pass their goal.
    if (k.eased)
      EXPECT_EQ(end_points[0], (std::vector<float>{100.0f, 0.0f, K(kImgEmitterDepth) + 200.0f}));
    else
      EXPECT_EQ(end_points[0], (std::vector<float>{5.0f, 10.0f, -1.0f}));
    // Nothing moved.
    EXPECT_EQ(world.count(), worlds);
    EXPECT_EQ(RF32(n + sn::kPosition), -9.0f);
    // With no end routine the slot keeps running out, calling nothing.
    W32(s + bs::kEndRoutine, 0);
    // Without an end routine the eased flight does not even compute its end point. The slot stays
    // in use, because only an end routine frees it.
    const size_t transforms = transform.count();
    k.step(&c, s, k.dt);
    EXPECT_EQ(end_points.size(), 1u);
    EXPECT_EQ(transform.count(), transforms);
    // Put back for the next case, which expects the routine to be called.
    W32(s + bs::kEndRoutine, kEnd);
  }
}
// Normalizes in single precision; the length before.
void normalize3(Ctx* k) {
  const uint32_t v = k->r[3];
  const float x = RF32(v), y = RF32(v + 4), z = RF32(v + 8);
  const float len = std::sqrt(x * x + y * y + z * z);
  // Multiplies by the reciprocal instead of dividing. The expected values below do the same, and
  // the two ways can differ in the last bit.
  put_floats(v, {x * (1.0f / len), y * (1.0f / len), z * (1.0f / len)});
  ret_f1(k, len);
}

// Adds the strike lookup to a flight: a candidate's index picks a node of the object group, and
// the name of that node's mesh decides whether the object is struck.
class BehaviourMotionTest : public BehaviourFlightTest {
 protected:
  static constexpr uint32_t kManager = 0x80700000u, kGroupSet = 0x80700100u,
                            kGroupNodes = 0x80701000u;
  void SetUp() override {
    BehaviourFlightTest::SetUp();
    // The lookup goes from the manager to its resource set, to the set's node array and then to
    // the mesh in each node, so every link has to be in place.
    W32(behaviours::kObjectGroupManager, kManager);
    W32(kManager + behaviours::object_group_manager::kHeader, kGroupSet);
    W32(kGroupSet + sys::resource_set::kElements, kGroupNodes);
    for (uint32_t j = 0; j < 6; ++j)
      W32(kGroupNodes + sn::kSize * j + sn::kMesh, 0x80710000u + 0x100 * j);
    // Objects 2 and 5 have names that begin with "strike" and count; object 4 is in reach but must
    // be passed over.
    put_str(0x80710000u + 0x100 * 2 + 0x80, "strike_me");
    put_str(0x80710000u + 0x100 * 5 + 0x80, "strikeB");
    put_str(0x80710000u + 0x100 * 4 + 0x80, "other");
    put_str(kBehaviourStrikeName, "strike");
  }
  // Three candidates near the node: group objects 2, 4 and 5.
  Fake found{candidate_positions_collect, [](Ctx* k) {
               const int32_t idx[3] = {2, 4, 5};
               for (uint32_t i = 0; i < 3; ++i) {
                 const uint32_t r = kCandidateResults + candidate_entry::kSize * i;
                 W32(r + candidate_entry::kIndex, uint32_t(idx[i]));
               }
               k->r[3] = 3;
             }};
  // Matches the mesh's name (at +0x80) against the wanted prefix; answers in the low byte only.
  Fake prefix{str_prefix_nocase, [](Ctx* k) {
                const std::string a = get_str(k->r[3] + 0x80), b = get_str(k->r[4]);
                // A miss answers 0x100, which is not zero as a whole word. Code that tested more
                // than the low byte would strike object 4 as well.
                k->r[3] = a.rfind(b, 0) == 0 ? 0x101u : 0x100u;
              }};
  Fake service{behaviours::object_group_service};
  Fake norm{math::vec3_normalize_length, normalize3};
  Fake turn{math::mtx44_turn_toward};
  Fake axis{math::mtx44_rotation_axis};
  Fake multiply{math::mtx44_multiply};
  // Expects exactly one search and two strikes since the test began, so it fits after a single
  // step. The search is centred on the matrix's translation row, at +48, with the mesh radius as
  // its reach.
  void expect_strikes() {
    ASSERT_EQ(found.count(), 1u);
    EXPECT_EQ(found.call(0).arg(0), n + sn::kMatrix + 48);
    EXPECT_EQ(found.call(0).arg(1), 32u);
    EXPECT_EQ(found.call(0).arg(2), 0u);
    EXPECT_EQ(float(found.call(0).farg(0)), 7.5f);
    ASSERT_EQ(service.count(), 2u);
    const uint32_t hit[2] = {2, 5};
    for (uint32_t i = 0; i < 2; ++i) {
      // The strikes use result entries 0 and 2, because entry 1 belongs to the object whose name
      // does not match.
      const uint32_t r = kCandidateResults + candidate_entry::kSize * (i == 0 ? 0 : 2);
      EXPECT_EQ(service.call(i).arg(0), hit[i]);
      EXPECT_EQ(service.call(i).arg(1), r + candidate_entry::kPoint);
      EXPECT_EQ(service.call(i).arg(2), kBehaviourViewAxis);
      EXPECT_EQ(int32_t(service.call(i).arg(3)), -1);
      EXPECT_EQ(service.call(i).arg(4), 0u);
    }
    // The world shape was rebuilt after the move, so the node's own shape matches its new place.
    EXPECT_EQ(R32(n + sn::kBlock), 0x80690000u);
  }
};

// The flight moves at constant speed along the straight line. At t = 0.475 it has covered 0.475 of
// the length 9.798, which puts it near (2.9, 5.8, 1.1).
TEST_F(BehaviourMotionTest, LinearFlightRollsAlongItsLineAndStrikes) {
  put_f32(n + sn::kAngles + 4, 6.2f);
  behaviour_linear_flight_step(&c, s, 0.45f);
  const float t = 0.95f / 2.0f;  // len x t rounds to single before the scale
  const float d[3] = {4.0f, 8.0f, -4.0f}, S[3] = {1.0f, 2.0f, 3.0f};
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(RF32(n + sn::kMatrix + 48 + 4 * i), (d[i] * (1.0f / len)) * (len * t) + S[i]) << i;
  // 6.2 + 0.2 passes the full turn, so one turn comes off and about 0.117 stays.
  const float heading = (6.2f + K(kImgRollStep)) - K(kImgBehaviourFullTurn);
  EXPECT_EQ(RF32(n + sn::kAngles + 4), heading);
  ASSERT_EQ(turn.count(), 1u);
  EXPECT_EQ(turn.call(0).arg(0), n + sn::kMatrix);
  EXPECT_EQ(turn.call(0).arg(1), 0u);
  EXPECT_EQ(turn.call(0).arg(2), math::kImgCameraAimUp);
  EXPECT_EQ(turn.call(0).arg(4) & 0xFF, 1u);
  ASSERT_EQ(axis.count(), 1u);
  EXPECT_EQ(axis.call(0).arg(1), turn.call(0).arg(3));  // rolled about the travel direction
  EXPECT_EQ(float(axis.call(0).farg(0)), heading);
  ASSERT_EQ(multiply.count(), 1u);
  // The roll is the second operand, so the matrix becomes matrix x roll. The glide multiplies its
  // spin in from the other side.
  EXPECT_EQ(multiply.call(0).arg(0), n + sn::kMatrix);
  EXPECT_EQ(multiply.call(0).arg(1), n + sn::kMatrix);
  EXPECT_EQ(multiply.call(0).arg(2), axis.call(0).arg(0));
  expect_strikes();
  // A heading that lands exactly on the full turn is kept: only past it is a turn taken off.
  put_f32(n + sn::kAngles + 4, 6.08318567f);
  // Guards the case itself: the chosen start must add up to exactly the full turn in single
  // precision, or the equality would not be tested.
  ASSERT_EQ(6.08318567f + K(kImgRollStep), K(kImgBehaviourFullTurn));
  // Even with a zero time step the heading advances, because the roll is a fixed amount per call.
  behaviour_linear_flight_step(&c, s, 0.0f);
  EXPECT_EQ(RF32(n + sn::kAngles + 4), K(kImgBehaviourFullTurn));
}

// The node follows an eased curve along the line while it rocks about z and is lifted. Before one
// second the lift is ((2 - 4e) x e) x e, from then on 1.5 - e. At exactly 1.0 the second form
// gives 0.5, where the first would give -2.
TEST_F(BehaviourMotionTest, EasedFlightRocksAndLifts) {
  struct Case {
    float elapsed, sign;
    // The rock angle is negated unless kParamC is above zero, so a sign of exactly 0 counts as
    // negative.
    bool negated;
  } cases[] = {{0.25f, 1.0f, false},
               {1.5f, 0.0f, true},
               {0.5f, -2.0f, true},
               {1.0f, 1.0f, false}};  // at one the lift is already the falling one
  for (const Case& k : cases) {
    SCOPED_TRACE(k.elapsed);
    // Set back by the step of 0.125, so the flight computes with exactly the elapsed time named in
    // the case.
    put_f32(s + bs::kElapsed, k.elapsed - 0.125f);
    put_f32(s + bs::kParamA, 0.5f);
    put_f32(s + bs::kParamC, k.sign);
    std::vector<float> row3;
    float angle = 0.0f;
    Fake rz{math::mtx44_rotation_z, [&](Ctx* x) {
              angle = float(x->f[1][0]);
              // Numbers the matrix 1 to 16, which makes its second row 5, 6, 7. The lift is that
              // row times h written over the translation row, and the untouched last element must
              // still be 16.
              for (uint32_t i = 0; i < 16; ++i) put_f32(x->r[3] + 4 * i, float(i + 1));
            }};
    Fake mul{math::mtx44_multiply, [&](Ctx* x) {
               row3.clear();
               for (uint32_t i = 12; i < 16; ++i) row3.push_back(RF32(x->r[4] + 4 * i));
               EXPECT_EQ(x->r[3], n + sn::kMatrix);
               EXPECT_EQ(x->r[5], n + sn::kMatrix);
             }};
    // Without candidates only the motion remains to be checked.
    found.body([](Ctx* x) { x->r[3] = 0; });
    behaviour_eased_flight_step(&c, s, 0.125f);
    const float e = k.elapsed;
    const float a = K(kImgEaseRockRate) * e + 0.5f;
    EXPECT_EQ(angle, k.negated ? -a : a);
    float h = e < K(kImgBehaviourOne) ? ((K(kImgLobDuration) + K(kImgArcLiftCurve) * e) * e) * e
                                      : K(kImgFlightDuration) - e;
    h = h * K(kImgEaseLiftScale);
    EXPECT_EQ(row3, (std::vector<float>{5.0f * h, 6.0f * h, 7.0f * h, 16.0f}));
    const float d[3] = {4.0f, 8.0f, -4.0f}, S[3] = {1.0f, 2.0f, 3.0f};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // At e = 0.25 the fraction of the line is -0.7 x 0.0625 + 0.45 x 0.25 = 0.06875. It depends on
    // the elapsed time, not on progress through the duration.
    const float dist = (K(kImgEaseCurve) * (e * e) + K(kImgBallisticReach) * e) * len;
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(RF32(n + sn::kMatrix + 48 + 4 * i), (d[i] * (1.0f / len)) * dist + S[i]) << i;
  }
}

// At 0.1265 s with a lift curve of -4.3 the distance (E x (e x e) + R x e) x len, the lift
// ((D + L x e) x e) x e and the rock angle 3.3 x e + 0.3 each round apart from (E x e) x e,
// (D + L x e) x (e x e) and from any of their products carried in double.
TEST_F(BehaviourMotionTest, TheEasedFlightsDistanceAndLiftRoundInTheirOrder) {
  put_f32(kImgArcLiftCurve, -4.3f);
  // Starting from zero makes the elapsed time equal to the step bit for bit, without a rounded sum
  // in between.
  put_f32(s + bs::kElapsed, 0.0f);
  put_f32(s + bs::kParamA, 0.3f);
  put_f32(s + bs::kParamC, 1.0f);
  std::vector<float> row3;
  float angle = 0.0f;
  Fake rz{math::mtx44_rotation_z, [&](Ctx* x) {
            angle = float(x->f[1][0]);
            for (uint32_t i = 0; i < 16; ++i) put_f32(x->r[3] + 4 * i, float(i + 1));
          }};
  Fake mul{math::mtx44_multiply, [&](Ctx* x) {
             row3.clear();
             for (uint32_t i = 12; i < 16; ++i) row3.push_back(RF32(x->r[4] + 4 * i));
           }};
  found.body([](Ctx* x) { x->r[3] = 0; });
  const float e = std::bit_cast<float>(0x3E018937u);  // 0.1265
  behaviour_eased_flight_step(&c, s, e);
  EXPECT_EQ(angle, K(kImgEaseRockRate) * e + 0.3f);
  // The same lift as in the test above, with every product rounded in the order the routine has to
  // follow.
  const float h = (((K(kImgLobDuration) + -4.3f * e) * e) * e) * K(kImgEaseLiftScale);
  EXPECT_EQ(row3, (std::vector<float>{5.0f * h, 6.0f * h, 7.0f * h, 16.0f}));
  const float d[3] = {4.0f, 8.0f, -4.0f}, S[3] = {1.0f, 2.0f, 3.0f};
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const float dist = (K(kImgEaseCurve) * (e * e) + K(kImgBallisticReach) * e) * len;
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(RF32(n + sn::kMatrix + 48 + 4 * i), (d[i] * (1.0f / len)) * dist + S[i]) << i;
}

TEST_F(BehaviourMotionTest, GlideSpinsAlongTheLevelDirection) {
  // A step, spin rate and rise whose products round to single before their sums.
  put_f32(s + bs::kSpinRate, 1.3f);
  // A rise of 7.3 instead of 8 gives a direction and a height whose products do not come out even.
  put_f32(s + bs::kGoal + 4, 9.3f);
  const float dy = 9.3f - 2.0f;
  put_f32(n + sn::kAngles + 4, 1.0f);
  // This up vector is not at right angles to the flight, so removing the part along it really
  // changes the direction handed to the aim.
  put_floats(kBehaviourViewUp, {0.0f, 0.6f, 0.8f});
  Fake normalize{math::vec3_normalize, normalize3};
  Fake identity{math::mtx44_identity};
  std::vector<float> level;
  // The fourth argument is the levelled direction; it is read during the call because it need not
  // outlive it.
  Fake aim{math::mtx44_aim, [&](Ctx* x) {
             level = {RF32(x->r[6]), RF32(x->r[6] + 4), RF32(x->r[6] + 8)};
           }};
  Fake rx{math::mtx44_rotation_x};
  behaviour_glide_step(&c, s, 0.45f);
  const float t = (0.5f + 0.45f) / 2.0f;
  EXPECT_EQ(RF32(n + sn::kPosition), 1.0f + t * 4.0f);
  EXPECT_EQ(RF32(n + sn::kPosition + 4), 2.0f + t * dy);
  EXPECT_EQ(RF32(n + sn::kPosition + 8), 3.0f + t * -4.0f);
  // The spin is a rate times the frame's time, 1 + 1.3 x 0.45 = 1.585, unlike the fixed roll per
  // call of the linear flight.
  const float heading = 1.0f + 1.3f * 0.45f;
  EXPECT_EQ(RF32(n + sn::kAngles + 4), heading);
  // The direction without its part along the up vector, normalized.
  const float len = std::sqrt(4.0f * 4.0f + dy * dy + 4.0f * 4.0f);
  const float d[3] = {4.0f * (1.0f / len), dy * (1.0f / len), -4.0f * (1.0f / len)};
  const float up[3] = {0.0f, 0.6f, 0.8f};
  const float dot = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
  float w[3];
  // Subtracting up x (d . up) leaves the part at right angles to up. It is shorter than one and
  // has to be normalized again.
  for (int i = 0; i < 3; ++i) w[i] = d[i] - up[i] * dot;
  const float wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  EXPECT_EQ(level,
            (std::vector<float>{w[0] * (1.0f / wl), w[1] * (1.0f / wl), w[2] * (1.0f / wl)}));
  ASSERT_EQ(aim.count(), 1u);
  EXPECT_EQ(aim.call(0).arg(0), n + sn::kMatrix);
  EXPECT_EQ(aim.call(0).arg(1), math::kImgCameraHeadingRef);
  EXPECT_EQ(aim.call(0).arg(2), math::kImgUnitY);
  EXPECT_EQ(aim.call(0).arg(4), kBehaviourViewUp);
  ASSERT_EQ(rx.count(), 1u);
  EXPECT_EQ(float(rx.call(0).farg(0)), heading);
  ASSERT_EQ(multiply.count(), 1u);
  // The spin is the first operand, so the new matrix is spin x aimed matrix and the turn happens
  // in the node's own frame.
  EXPECT_EQ(multiply.call(0).arg(1), rx.call(0).arg(0));
  EXPECT_EQ(multiply.call(0).arg(2), n + sn::kMatrix);
  expect_strikes();
}
// ---- end and hit routines ----------------------------------------------------------------------

class BehaviourEndTest : public BehaviourTest {
 protected:
  static constexpr uint32_t kPoint = 0x80720000u;
  void SetUp() override {
    BehaviourTest::SetUp();
    make_block();
    // The impact reach is given squared: 400 stands for a distance of 20 and is compared with a
    // squared distance without a root.
    for (const auto& [a, v] :
         {std::pair{kImgImpactReachSq, 400.0f}, std::pair{kImgImpactPullBack, 2.0f},
          std::pair{kImgImpactBurstSpeed, 9.0f}, std::pair{kImgHurtNearDepth, 0.1f},
          std::pair{kImgImpactRumble, 0.7f}})
      put_f32(a, v);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_floats(kPoint, {1.0f, 2.0f, 3.0f});
    // Uses slot 3 and node 3, so a routine that worked on the first slot instead of the one passed
    // in would show.
    s = slot(3);
    n = node(3);
    W32(s + bs::kKind, 5);
    put_f32(s + bs::kElapsed, 1.5f);
    W32(s + bs::kStep, kOldStep);
    W32(s + bs::kHitRoutine, kHit);
    W32(s + bs::kEndRoutine, kEnd);
    W32(s + bs::kSpawnerWord, uint32_t(-1));
    W32(n + sn::kFlags, 5);
    W32(n + sn::kBlock, 0x80690000u);
  }
  // What a freed slot looks like: the node is idle, its world shape is freed and forgotten, the
  // time is reset, and routines and kind are zero. The spawner word is left alone, and the blast
  // depends on that. It expects a single free since the test began.
  void expect_finished(int32_t spawner_word = -1) {
    EXPECT_EQ(R32(n + sn::kFlags), 5u | bs::kNodeIdle);
    EXPECT_EQ(R32(n + sn::kBlock), 0u);
    ASSERT_EQ(free.count(), 1u);
    EXPECT_EQ(free.call(0).arg(0), 0x80690000u);
    EXPECT_EQ(int32_t(free.call(0).arg(1)), -1);
    EXPECT_EQ(RF32(s + bs::kElapsed), K(kImgBehaviourZero));
    for (uint32_t f : {bs::kStep, bs::kHitRoutine, bs::kEndRoutine, bs::kKind})
      EXPECT_EQ(R32(s + f), 0u) << f;
    EXPECT_EQ(RS32(s + bs::kSpawnerWord), spawner_word);  // kept
  }
  uint32_t s = 0, n = 0;
  Fake free{sys::mem_free};
  Fake toward{effects::particle_spawn_toward};
  Fake cone{effects::particle_spawn_cone};
  Fake cone_default{effects::particle_spawn_cone_default};
  Fake cue{sound::sound_play_cue};
  Fake scale{math::vec3_scale, [](Ctx* k) {
               const float f = float(k->f[1][0]);
               for (uint32_t i = 0; i < 12; i += 4) WF32(k->r[3] + i, RF32(k->r[4] + i) * f);
             }};
  // By default the point is in reach, in the middle of the screen and at half depth, so each case
  // needs to change only the value it is about.
  float distance_sq = 100.0f;
  Fake dist{math::vec3_distance_sq, [this](Ctx* k) { ret_f1(k, distance_sq); }};
  float sx = 320.0f, sy = 240.0f, sz = 0.5f;
  Fake project{math::mtx44_project_point, [this](Ctx* k) { put_floats(k->r[3], {sx, sy, sz}); }};
  std::vector<uint32_t> takes;  // results of player_take_hit for players 0 and 1
  // r3 carries the player number in and the answer out. A player number outside the list makes
  // at() throw instead of passing unnoticed.
  Fake take{play::player_take_hit, [this](Ctx* k) { k->r[3] = takes.at(k->r[3]); }};
  Fake rumble{video::rumble_pulse};
};

// An end on the player shows the impact first, frees the slot and then asks both players whether
// they take the hit. Here both refuse, so there is no rumble.
TEST_F(BehaviourEndTest, PlayerHitShowsTheImpactAndFreesTheSlot) {
  takes = {0, 0};
  std::vector<float> q;
  toward.body([&](Ctx* k) { q = {RF32(k->r[3]), RF32(k->r[3] + 4), RF32(k->r[3] + 8)}; });
  behaviour_end_player_hit(&c, kPoint, s);
  // q = view axis (0, 0, -1) x kImgImpactPullBack + point.
  EXPECT_EQ(q, (std::vector<float>{1.0f, 2.0f, 3.0f - 2.0f}));
  EXPECT_EQ(toward.call(0).arg(1), 0u);
  EXPECT_EQ(toward.call(0).arg(2) & 0xFF, 0u);
  ASSERT_EQ(cone.count(), 1u);
  const FakeCall& b = cone.call(0);
  EXPECT_EQ(b.arg(0), 7u);
  // The burst starts at the node's translation, while the reach and the screen test below use the
  // point passed in.
  EXPECT_EQ(b.arg(2), n + sn::kMatrix + 48);
  EXPECT_EQ(b.arg(3), kBehaviourViewAxis);
  EXPECT_EQ(b.arg(4), 5u);
  EXPECT_EQ(float(b.farg(0)), 9.0f);
  EXPECT_EQ(float(b.farg(1)), K(kImgHomingTrailAngle));
  EXPECT_EQ(float(b.farg(2)), K(kImgHeadingRange));
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), kBehaviourSoundBank);
  EXPECT_EQ(cue.call(0).arg(1), kBehaviourCueImpact);
  expect_finished();
  // Reach is measured from the main camera, which stands for the player's own place.
  ASSERT_EQ(dist.count(), 1u);
  EXPECT_EQ(dist.call(0).arg(0), math::kMainCamera + math::camera_record::kPosition);
  EXPECT_EQ(dist.call(0).arg(1), kPoint);
  EXPECT_EQ(project.call(0).arg(1), kPoint);
  EXPECT_EQ(project.call(0).arg(2), math::kMainCamera + math::camera_record::kWorldToScreen);
  ASSERT_EQ(take.count(), 2u);
  for (uint32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(take.call(p).arg(0), p);
    EXPECT_EQ(take.call(p).arg(1) & 0xFF, 1u);
    EXPECT_EQ(take.call(p).arg(2), 2u);
  }
  EXPECT_EQ(rumble.count(), 0u);
}

// A hit needs a squared distance below 400, a screen point strictly inside all four edges and a
// depth strictly between 0.1 and 1. A value equal to a bound fails, and so does NaN. Only the low
// byte of a player's answer counts: 0x201 is a hit, 0x100 is not.
TEST_F(BehaviourEndTest, PlayerHitReachAndBounds) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    float d, x, y, z;
    std::vector<uint32_t> takes;
    size_t take_calls, rumbles;
  } cases[] = {
      {"hit on player 1", 100.0f, 320.0f, 240.0f, 0.5f, {0, 1}, 2, 1},
      {"hit on player 0", 100.0f, 320.0f, 240.0f, 0.5f, {0x201, 0}, 2, 1},
      {"only high bytes", 100.0f, 320.0f, 240.0f, 0.5f, {0x100, 0x200}, 2, 0},
      {"too far", 400.0f, 320.0f, 240.0f, 0.5f, {1, 1}, 0, 0},
      {"distance NaN", nan, 320.0f, 240.0f, 0.5f, {1, 1}, 0, 0},
      {"x on the left edge", 100.0f, 0.0f, 240.0f, 0.5f, {1, 1}, 0, 0},
      {"x on the right edge", 100.0f, 640.0f, 240.0f, 0.5f, {1, 1}, 0, 0},
      {"y on the top edge", 100.0f, 320.0f, 0.0f, 0.5f, {1, 1}, 0, 0},
      {"y on the bottom edge", 100.0f, 320.0f, 480.0f, 0.5f, {1, 1}, 0, 0},
      {"depth at the near bound", 100.0f, 320.0f, 240.0f, 0.1f, {1, 1}, 0, 0},
      {"depth at the far bound", 100.0f, 320.0f, 240.0f, 1.0f, {1, 1}, 0, 0},
      {"depth NaN", 100.0f, 320.0f, 240.0f, nan, {1, 1}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // With no world shape in the node, freeing the slot has nothing to pass to mem_free, which the
    // count after the loop confirms.
    W32(n + sn::kBlock, 0);
    distance_sq = k.d;
    sx = k.x;
    sy = k.y;
    sz = k.z;
    takes = k.takes;
    const size_t t0 = take.count(), r0 = rumble.count(), c0 = cone.count();
    behaviour_end_player_hit(&c, kPoint, s);
    EXPECT_EQ(cone.count(), c0 + 1);  // the impact shows in every case
    // Either both players are asked or neither is; a hit on player 0 does not spare player 1 the
    // call.
    EXPECT_EQ(take.count() - t0, k.take_calls);
    ASSERT_EQ(rumble.count() - r0, k.rumbles);
    if (k.rumbles != 0) {
      EXPECT_EQ(rumble.calls().back().arg(0), 1u);
      EXPECT_EQ(float(rumble.calls().back().farg(0)), 0.7f);
      EXPECT_EQ(float(rumble.calls().back().farg(1)), K(kImgHomingTrailRate));
    }
  }
  EXPECT_EQ(free.count(), 0u);  // no world shape was left to free
}

// A missing point or slot makes the routine return at once, and the slot stays in use. Otherwise
// the depth only decides whether the impact shows. Here both bounds, 0 and 1, are included, unlike
// in the player's hit test.
TEST_F(BehaviourEndTest, ImpactShowsOnlyWithinTheDepthRange) {
  behaviour_end_impact(&c, 0, s);
  behaviour_end_impact(&c, kPoint, 0);
  EXPECT_EQ(project.count() + free.count(), 0u);
  EXPECT_EQ(R32(s + bs::kKind), 5u);
  struct Case {
    float z;
    bool shows;
  } cases[] = {{0.0f, true},    {1.0f, true},   {0.5f, true},
               {-0.01f, false}, {1.01f, false}, {std::nanf(""), false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.z);
    // Every call frees the slot, so it has to be marked as used again.
    W32(s + bs::kKind, 5);
    sz = k.z;
    const size_t t0 = toward.count(), c0 = cone.count(), q0 = cue.count(), p0 = project.count();
    std::vector<float> q;
    toward.body([&](Ctx* x) { q = {RF32(x->r[3]), RF32(x->r[3] + 4), RF32(x->r[3] + 8)}; });
    behaviour_end_impact(&c, kPoint, s);
    // The depth is that of the node's own place, not of the point passed in.
    EXPECT_EQ(project.call(p0).arg(1), n + sn::kMatrix + 48);
    EXPECT_EQ(toward.count() - t0, k.shows ? 1u : 0u);
    EXPECT_EQ(cone.count() - c0, k.shows ? 1u : 0u);
    EXPECT_EQ(cue.count() - q0, k.shows ? 1u : 0u);
    if (k.shows) {
      EXPECT_EQ(q, (std::vector<float>{1.0f, 2.0f, 3.0f + 1.0f}));  // point - view axis
      EXPECT_EQ(cone.calls().back().arg(4), 5u);
    }
    // An impact that is not shown still frees the slot and idles the node; otherwise a flight that
    // ended behind the viewer would hold its slot.
    EXPECT_EQ(R32(s + bs::kKind), 0u);
    EXPECT_EQ(R32(n + sn::kFlags) & bs::kNodeIdle, bs::kNodeIdle);
    // This ending never asks a player to take a hit.
    EXPECT_EQ(take.count(), 0u);
  }
}

// A hit by a player shows the impact at the point, frees the slot and only then credits the player
// with the node's place. The node must therefore keep its position after its slot is freed.
TEST_F(BehaviourEndTest, HitBonusCreditsTheShootingPlayer) {
  Fake bonus{play::player_bonus_event};
  for (uint32_t player : {0u, 1u}) {
    SCOPED_TRACE(player);
    W32(s + bs::kKind, 5);
    // Only the first round has a world shape, so the two hits together make one call of mem_free.
    W32(n + sn::kBlock, player == 0 ? 0x80690000u : 0u);
    behaviour_hit_bonus(&c, kPoint, s, player);
    EXPECT_EQ(toward.calls().back().arg(0), kPoint);
    EXPECT_EQ(cue.calls().back().arg(1), kBehaviourCueImpact);
    const FakeCall& d = cone_default.calls().back();
    EXPECT_EQ(d.arg(0), 7u);
    EXPECT_EQ(d.arg(2), kPoint);
    EXPECT_EQ(d.arg(3), kBehaviourViewAxis);
    EXPECT_EQ(d.arg(4), 10u);
    EXPECT_EQ(float(d.farg(0)), 9.0f);
    EXPECT_EQ(float(d.farg(1)), K(kImgHeadingRange));
    EXPECT_EQ(R32(s + bs::kKind), 0u);
    EXPECT_EQ(bonus.calls().back().arg(0), player);
    EXPECT_EQ(bonus.calls().back().arg(1), n + sn::kMatrix + 48);
  }
  EXPECT_EQ(bonus.count(), 2u);
  EXPECT_EQ(free.count(), 1u);
  // The bonus comes after the slot is freed.
  EXPECT_EQ(fake_call_order().back(), play::player_bonus_event.addr);
}
// This ending spawns an object at the point, by name, and adds a burst along the y axis before it
// frees its slot.
TEST_F(BehaviourEndTest, SpawnEndLeavesASpawnedObjectBehind) {
  put_f32(kImgEndSpawnSpeed, 6.5f);
  put_floats(math::kImgUnitY, {0.0f, 1.0f, 0.0f});
  std::vector<float> at;
  uint32_t priority = 0;
  Fake spawner{defs::spawner_spawn, [&](Ctx* k) {
                 at = {RF32(k->r[5]), RF32(k->r[5] + 4), RF32(k->r[5] + 8)};
                 // The integer arguments fill the eight registers r3 to r10, so this one travels
                 // on the guest stack, in the word at r1 + 8. It has to be read while the call
                 // runs.
                 priority = R32(k->r[1] + 8);
               }};
  std::vector<float> axis;
  cone_default.body([&](Ctx* k) { axis = {RF32(k->r[6]), RF32(k->r[6] + 4), RF32(k->r[6] + 8)}; });
  behaviour_end_spawn(&c, kPoint, s);
  ASSERT_EQ(spawner.count(), 1u);
  const FakeCall& k = spawner.call(0);
  EXPECT_EQ(k.arg(0), 1u);
  EXPECT_EQ(k.arg(1), kBehaviourSpawnName);
  EXPECT_NE(k.arg(2), kPoint);  // a copy of the point
  EXPECT_EQ(at, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(k.arg(i), 0u);
  EXPECT_EQ(k.arg(6) & 0xFF, 255u);
  EXPECT_EQ(k.arg(7), 0u);
  EXPECT_EQ(priority, 127u);
  EXPECT_EQ(float(k.farg(0)), K(kImgGlideDuration));
  EXPECT_EQ(float(k.farg(1)), K(kImgRollStep));
  EXPECT_EQ(float(k.farg(2)), K(kImgBehaviourZero));
  ASSERT_EQ(cone_default.count(), 1u);
  const FakeCall& d = cone_default.call(0);
  EXPECT_EQ(d.arg(0), 3u);
  // Spawn and burst share the same local copy of the point.
  EXPECT_EQ(d.arg(2), k.arg(2));
  EXPECT_EQ(axis, (std::vector<float>{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(d.arg(4), 40u);
  EXPECT_EQ(float(d.farg(0)), 6.5f);
  EXPECT_EQ(float(d.farg(1)), K(kImgHomingTrailAngle));
  EXPECT_EQ(cue.call(0).arg(1), kBehaviourCueImpact);
  expect_finished();
}

// The blast frees its slot, then searches twice around the node: first for group objects, all of
// which are struck without a look at their names, then for pooled objects, which get a hit
// reaction.
TEST_F(BehaviourEndTest, BlastStrikesGroupObjectsAndPooledObjects) {
  W32(n + sn::kMesh, kMesh);
  put_f32(kMesh + mesh::mesh_object::kRadius, 3.0f);
  // A word with more than its low byte set: the reaction must receive just the 2, and it must
  // still be readable after the slot is freed.
  W32(s + bs::kSpawnerWord, 0x1234502u);
  for (uint32_t i = 0; i < 20; ++i) W32(kPoolBObjects + 4 * i, 0x80740000u + 0x200 * i);
  // The answer to one search: the indices found and, for pooled objects, the hit coordinates.
  // Asking for a third round makes at() throw.
  struct Round {
    std::vector<int32_t> idx;
    std::vector<float> hx, hy;
  };
  std::vector<Round> rounds = {{{4, 9}, {0, 0}, {0, 0}},
                               {{3, 17, 1}, {2.7f, -1.5f, 9.99f}, {0.5f, 3.2f, -0.2f}}};
  size_t round = 0;
  Fake collect{candidate_positions_collect, [&](Ctx* k) {
                 const Round& r = rounds.at(round++);
                 for (size_t i = 0; i < r.idx.size(); ++i) {
                   const uint32_t a = kCandidateResults + candidate_entry::kSize * uint32_t(i);
                   W32(a + candidate_entry::kIndex, uint32_t(r.idx[i]));
                   put_f32(a + candidate_entry::kHitX, r.hx[i]);
                   put_f32(a + candidate_entry::kHitY, r.hy[i]);
                 }
                 k->r[3] = uint32_t(r.idx.size());
               }};
  Fake service{behaviours::object_group_service};
  Fake props{effects::mesh_props_trigger};
  Fake state{object_pool_b_hit_reaction};
  behaviour_end_blast(&c, kPoint, s);
  EXPECT_EQ(cone.call(0).arg(4), 15u);
  EXPECT_EQ(cue.call(0).arg(1), kBehaviourCueBlast);
  expect_finished(0x1234502);
  ASSERT_EQ(collect.count(), 2u);
  const uint32_t masks[2][2] = {{32, 0}, {2, 64}};
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(collect.call(i).arg(0), n + sn::kMatrix + 48);
    EXPECT_EQ(collect.call(i).arg(1), masks[i][0]);
    EXPECT_EQ(collect.call(i).arg(2), masks[i][1]);
    // The reach is four times the mesh radius, 4 x 3 = 12, for both searches.
    EXPECT_EQ(float(collect.call(i).farg(0)), K(kImgLobRise) * 3.0f);
  }
  ASSERT_EQ(service.count(), 2u);
  ASSERT_EQ(props.count(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t r = kCandidateResults + candidate_entry::kSize * i;
    // Each group candidate goes to the group service and then, by the same index, to the mesh
    // props.
    EXPECT_EQ(service.call(i).arg(0), uint32_t(rounds[0].idx[i]));
    EXPECT_EQ(service.call(i).arg(1), r + candidate_entry::kPoint);
    EXPECT_EQ(service.call(i).arg(2), r + candidate_entry::kSecond);
    EXPECT_EQ(int32_t(service.call(i).arg(3)), -1);
    EXPECT_EQ(props.call(i).arg(0) & 0xFF, 1u);
    EXPECT_EQ(props.call(i).arg(1), uint32_t(rounds[0].idx[i]));
  }
  ASSERT_EQ(state.count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const FakeCall& k = state.call(i);
    // A pooled candidate's index is turned into the object's address through the kPoolBObjects
    // table.
    EXPECT_EQ(k.arg(0), 0x80740000u + 0x200 * uint32_t(rounds[1].idx[i]));
    EXPECT_EQ(k.arg(1) & 0xFF, 2u);  // the freed slot's spawner word, low byte
    // The hit coordinates are cut toward zero: 2.7 becomes 2, -1.5 becomes -1 and 9.99 becomes 9.
    EXPECT_EQ(int32_t(k.arg(2)), int32_t(std::trunc(rounds[1].hx[i])));
    EXPECT_EQ(int32_t(k.arg(3)), int32_t(std::trunc(rounds[1].hy[i])));
    EXPECT_EQ(k.arg(4) & 0xFF, 1u);
    EXPECT_EQ(k.arg(5), 64u);
    EXPECT_EQ(k.arg(6), 0u);
  }
  // No candidates: nothing is struck.
  rounds = {{{}, {}, {}}, {{}, {}, {}}};
  round = 0;
  // Stands in for a slot whose shape is already gone, so the second blast only has its empty
  // searches to go through.
  W32(n + sn::kBlock, 0);
  behaviour_end_blast(&c, kPoint, s);
  EXPECT_EQ(service.count(), 2u);
  EXPECT_EQ(state.count(), 3u);
}
// One failed node does not fail the init. Its slot keeps a zero node and is not attached, and the
// other fifteen are set up as usual.
TEST_F(BehaviourSystemTest, ANodeThatCannotBeMadeLeavesItsSlotEmpty) {
  alloc_node.body([this](Ctx* k) {
    const uint32_t i = made++;
    k->r[3] = i == 4 ? 0u : node(i);
  });
  EXPECT_EQ(int32_t(behaviour_system_init(&c)), 1);
  const uint32_t block = R32(kBehaviourBlock);
  EXPECT_EQ(R32(block + bs::kSize * 4 + bs::kNode), 0u);
  ASSERT_EQ(attach.count(), 15u);
  for (const FakeCall& a : attach.calls()) EXPECT_NE(a.arg(1), 0u);
}

// The search settles on the first slot of kind 0. If that slot has no node the spawn fails, even
// though the fifteen slots after it are idle and complete.
TEST_F(BehaviourSpawnTest, ASlotWithoutANodeIsNotSpawnedInto) {
  route(1, 0x80091E70);
  W32(slot(0) + bs::kNode, 0);
  EXPECT_EQ(spawn(1), 0u);
  EXPECT_EQ(R32(slot(0) + bs::kKind), 0u);
  EXPECT_EQ(rotation.count() + world.count(), 0u);
}

// ---- thrown flights ----------------------------------------------------------------------------

class BehaviourThrowTest : public BehaviourFlightTest {
 protected:
  // A small stage of four nodes for the thrown object to meet, reached from the session through
  // its resource set.
  static constexpr uint32_t kSession = 0x80730000u, kStage = 0x80730100u, kStageNodes = 0x80731000u,
                            kStageMesh = 0x80732000u;
  // Two pairs of shapes: the mesh's and the node's own, and a temporary pair that the collision
  // step puts in their place and frees again.
  static constexpr uint32_t kTempShape = 0x80733000u, kTempWorld = 0x80734000u,
                            kOwnShape = 0x80735000u, kOwnWorld = 0x80736000u;
  void SetUp() override {
    BehaviourFlightTest::SetUp();
    for (const auto& [a, v] :
         {std::pair{kImgImpactReachSq, 400.0f}, std::pair{kImgArrivalNear, 0.25f},
          std::pair{kImgArrivalFar, 0.75f}, std::pair{kImgThrowGravity, -9.5f},
          std::pair{kImgLobBounceUp, -0.5f}, std::pair{kImgLobBounceSide, 0.8f},
          std::pair{kImgBounceUp, -0.6f}, std::pair{kImgBounceSide, -0.9f}})
      put_f32(a, v);
    // The resting speed is a double in the image, unlike the float constants around it.
    put_f64(kImgRestSpeed, 0.75);
    // Odd dimensions, so the quarter and three-quarter lines of the arrival area fall between
    // whole pixels: 641 x 0.25 = 160.25 and 479 x 0.75 = 359.25. Both are cut down to whole
    // numbers.
    put_f32(flow::kViewWidth, 641.0f);
    put_f32(flow::kViewHeight, 479.0f);
    W32(play::kSessionState, kSession);
    W32(kSession + play::session_state::kResourceSet, kStage);
    W32(kStage + sys::resource_set::kElementCount, 4);
    W32(kStage + sys::resource_set::kElements, kStageNodes);
    for (uint32_t j = 0; j < 4; ++j) {
      W32(stage(j) + sn::kMesh, kStageMesh + 0x100 * j);
      // A different radius for each stage node, so the depth test's argument shows which node it
      // was taken from.
      put_f32(kStageMesh + 0x100 * j + mesh::mesh_object::kRadius, 10.0f + float(j));
      W32(stage(j) + sn::kBlock, 0x80737000u + 0x100 * j);
    }
    W32(stage(1) + sn::kFlags, 0x10);  // hidden
    W32(kMesh + mesh::mesh_object::kShape, kOwnShape);
    W32(n + sn::kBlock, kOwnWorld);
    put_floats(n + sn::kPosition, {1.0f, 2.0f, 3.0f});
    // For thrown flights kParamA, kParamB and kParamC are the velocity in x, y and z, stored side
    // by side.
    put_floats(s + bs::kParamA, {4.0f, 6.0f, -2.0f});
    // The z angle is close to a full turn and wraps on the first step, while the y angle does not.
    put_floats(n + sn::kAngles, {0.5f, 1.0f, 6.25f});
    put_f32(s + bs::kElapsed, 0.25f);
  }
  static uint32_t stage(uint32_t j) { return kStageNodes + sn::kSize * j; }
  // Stage nodes outside the view (view_depth_test answers 1 for them).
  std::vector<uint32_t> outside = {stage(2)};
  // Recognises a stage node by the address of its translation row, which is what the step must
  // pass.
  Fake depth{flow::view_depth_test, [this](Ctx* k) {
               bool out = false;
               for (uint32_t o : outside) out = out || k->r[3] == o + sn::kMatrix + 48;
               k->r[3] = out ? 1u : 0u;
             }};
  // The stage node the node meets (0: none), with the contact point and normal it reports.
  uint32_t touches = 0;
  std::vector<float> contact = {7.0f, -1.5f, 8.0f}, normal = {0.0f, 1.0f, 0.0f};
  std::vector<uint32_t> shapes_seen;  // the node's world shape at each test
  // Takes the object's world shape and the stage node's, and writes contact point and normal only
  // on a hit. As a miss still answers 0x300, only the low byte may be tested.
  Fake meet{math::shape_intersect, [this](Ctx* k) {
              shapes_seen.push_back(k->r[3]);
              const bool hit = touches != 0 && k->r[4] == R32(touches + sn::kBlock);
              if (hit) {
                put_floats(k->r[5], {contact[0], contact[1], contact[2]});
                put_floats(k->r[6], {normal[0], normal[1], normal[2]});
              }
              k->r[3] = hit ? 0x301u : 0x300u;  // the low byte answers
            }};
  Fake build{mesh::object_shape_build, [](Ctx* k) { k->r[3] = kTempShape; }};
  Fake free{sys::mem_free};
  Fake cue{sound::sound_play_cue};
  std::vector<float> at_transform;  // the node's position when its matrix was built
  // Tells the two uses of the world transform apart by its second argument: 0 asks for a fresh
  // shape for the collision test, anything else for the node's own. It also records the position
  // at the moment the matrix is built, which shows whether a contact was resolved before that.
  void SetUpWorld() {
    world.body([this](Ctx* k) {
      // The temporary world shape must be built from the temporary mesh shape.
      if ((k->r[4] & 0xFF) == 0) {
        EXPECT_EQ(R32(kMesh + mesh::mesh_object::kShape), kTempShape);
      }
      k->r[3] = (k->r[4] & 0xFF) == 0 ? kTempWorld : 0x80690000u;
    });
    rotation.body([this](Ctx* k) {
      at_transform = {RF32(k->r[4]), RF32(k->r[4] + 4), RF32(k->r[4] + 8)};
    });
  }
  // The collision step's bookkeeping: a kind-1 shape of the mesh, a fresh world shape, both freed
  // to category 4 and the node's and mesh's own put back.
  // The collision step's bookkeeping since the counts given: a kind-1 shape of the mesh, a
  // fresh world shape, both freed to category 4 and the node's and mesh's own put back.
  void expect_collision_bookkeeping(size_t b0, size_t w0, size_t f0) {
    ASSERT_EQ(build.count(), b0 + 1);
    EXPECT_EQ(build.call(b0).arg(0), kMesh);
    EXPECT_EQ(build.call(b0).arg(1), 1u);
    EXPECT_EQ(build.call(b0).arg(2), 0u);
    ASSERT_GE(world.count(), w0 + 1);
    EXPECT_EQ(world.call(w0).arg(0), n);
    EXPECT_EQ(world.call(w0).arg(1) & 0xFF, 0u);
    ASSERT_EQ(free.count(), f0 + 2);
    // The temporary world shape is freed before the mesh shape it was built from.
    EXPECT_EQ(free.call(f0).arg(0), kTempWorld);
    EXPECT_EQ(free.call(f0 + 1).arg(0), kTempShape);
    EXPECT_EQ(free.call(f0).arg(1), 4u);
    EXPECT_EQ(free.call(f0 + 1).arg(1), 4u);
    // Every later spawn of this mesh would use the temporary shape after it was freed if the old
    // pointer did not come back.
    EXPECT_EQ(R32(kMesh + mesh::mesh_object::kShape), kOwnShape);
    // Every intersection test has to use the temporary shape and not the node's own.
    for (uint32_t w : shapes_seen) EXPECT_EQ(w, kTempWorld);
  }
};

// One step moves the object, applies gravity, tests the stage nodes for contact, spins it,
// rebuilds its shapes and strikes group objects by name. The strike needs the whole name to match,
// ignoring case, where the linear flight is content with a prefix.
TEST_F(BehaviourThrowTest, LobFliesBouncesSpinsAndStrikesByName) {
  SetUpWorld();
  // Candidates: group objects 2 (named for the strike), 4 (another name) and 5.
  static constexpr uint32_t kManager = 0x80700000u, kGroupSet = 0x80700100u,
                            kGroupNodes = 0x80701000u;
  W32(behaviours::kObjectGroupManager, kManager);
  W32(kManager + behaviours::object_group_manager::kHeader, kGroupSet);
  W32(kGroupSet + sys::resource_set::kElements, kGroupNodes);
  const char* names[6] = {"", "", "Target", "", "decoy", "TARGET"};
  for (uint32_t j = 0; j < 6; ++j) {
    W32(kGroupNodes + sn::kSize * j + sn::kMesh, 0x80710000u + 0x100 * j);
    put_str(0x80710000u + 0x100 * j, names[j]);
  }
  put_str(kBehaviourStrikeName, "target");
  Fake found{candidate_positions_collect, [](Ctx* k) {
               const uint32_t idx[3] = {2, 4, 5};
               for (uint32_t i = 0; i < 3; ++i)
                 W32(kCandidateResults + candidate_entry::kSize * i + candidate_entry::kIndex,
                     idx[i]);
               k->r[3] = 3;
             }};
  Fake equal{str_equal_nocase, [](Ctx* k) {
               std::string a = get_str(k->r[3]), b = get_str(k->r[4]);
               for (auto& ch : a) ch = char(std::tolower(ch));
               for (auto& ch : b) ch = char(std::tolower(ch));
               k->r[3] = a == b ? 0x201u : 0x200u;
             }};
  Fake service{behaviours::object_group_service};
  Fake impact{behaviour_end_impact};
  struct Case {
    const char* name;
    uint32_t touches;
    float vy0;  // the vertical velocity after the gravity step
  } cases[] = {{"no contact", 0, 6.0f},
               {"hidden node", stage(1), 6.0f},
               {"node outside the view", stage(2), 6.0f},
               {"contact", stage(3), 6.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    touches = k.touches;
    // Position, velocity, angles, time and shapes all change in a step, so every case starts from
    // the same state.
    put_floats(n + sn::kPosition, {1.0f, 2.0f, 3.0f});
    put_floats(s + bs::kParamA, {4.0f, 6.0f, -2.0f});
    put_floats(n + sn::kAngles, {0.5f, 1.0f, 6.25f});
    put_f32(s + bs::kElapsed, 0.25f);
    W32(kMesh + mesh::mesh_object::kShape, kOwnShape);
    W32(n + sn::kBlock, kOwnWorld);
    const size_t builds = build.count(), cues = cue.count(), services = service.count();
    const size_t worlds = world.count(), frees = free.count(), depths = depth.count();
    shapes_seen.clear();
    behaviour_lob_step(&c, s, 0.5f);
    EXPECT_EQ(RF32(s + bs::kElapsed), 0.75f);
    const bool hit = k.touches == stage(3);
    const float dt = 0.5f, r = 7.5f;
    // The position uses the velocity from before gravity: y = 2 + 6 x 0.5 = 5, while vy becomes 6
    // - 9.5 x 0.5 = 1.25.
    const float x = 1.0f + 4.0f * dt, y = 2.0f + 6.0f * dt, z = 3.0f + -2.0f * dt;
    const float vy = 6.0f + K(kImgThrowGravity) * dt;
    EXPECT_EQ(RF32(n + sn::kPosition), x);
    EXPECT_EQ(RF32(n + sn::kPosition + 8), z);
    // A contact lifts the object until its centre is one radius above the contact point: 5 + (7.5
    // - (5 + 1.5)) = 6, which is -1.5 + 7.5. The velocity then becomes 1.25 x -0.5 = -0.625 in y
    // and 4 x 0.8 = 3.2 in x.
    EXPECT_EQ(RF32(n + sn::kPosition + 4), hit ? y + (r - (y - -1.5f)) : y);
    EXPECT_EQ(RF32(s + bs::kParamB), hit ? vy * K(kImgLobBounceUp) : vy);
    EXPECT_EQ(RF32(s + bs::kParamA), hit ? 4.0f * K(kImgLobBounceSide) : 4.0f);
    EXPECT_EQ(RF32(s + bs::kParamC), hit ? -2.0f * K(kImgLobBounceSide) : -2.0f);
    EXPECT_EQ(cue.count() - cues, hit ? 1u : 0u);
    if (hit) {
      EXPECT_EQ(cue.calls().back().arg(0), kBehaviourSoundBank);
      EXPECT_EQ(cue.calls().back().arg(1), kBehaviourCueBounce);
    }
    // Spin per frame: y wraps at a full turn, z too, x is left.
    EXPECT_EQ(RF32(n + sn::kAngles), 0.5f);
    EXPECT_EQ(RF32(n + sn::kAngles + 4), 1.0f + K(kImgArcSpinStep));
    EXPECT_EQ(RF32(n + sn::kAngles + 8), (6.25f + K(kImgArcSpinStep)) - K(kImgBehaviourFullTurn));
    // The matrix was built from the corrected height, so the object is not drawn inside the floor
    // for a frame.
    EXPECT_EQ(at_transform, (std::vector<float>{x, RF32(n + sn::kPosition + 4), z}));
    expect_collision_bookkeeping(builds, worlds, frees);
    // The hidden node is never tested; the one outside the view is depth-tested only; the walk
    // stops at the contact (the last node).
    EXPECT_EQ(depth.count() - depths, 3u);
    EXPECT_EQ(depth.call(depths).arg(0), stage(0) + sn::kMatrix + 48);
    EXPECT_EQ(depth.call(depths).arg(1), 0u);
    EXPECT_EQ(float(depth.call(depths).farg(0)), 10.0f);
    EXPECT_EQ(depth.call(depths + 1).arg(0), stage(2) + sn::kMatrix + 48);
    // Stage nodes 0 and 3 are left for the intersection test, after the hidden node and the one
    // outside the view are dropped.
    EXPECT_EQ(shapes_seen.size(), 2u);
    // Strikes the two objects whose mesh bears the name, with the reach kImgFlightDuration x
    // radius.
    ASSERT_EQ(service.count() - services, 2u);
    EXPECT_EQ(service.call(services).arg(0), 2u);
    EXPECT_EQ(service.call(services + 1).arg(0), 5u);
    EXPECT_EQ(service.call(services).arg(1), kCandidateResults + candidate_entry::kPoint);
    EXPECT_EQ(service.call(services).arg(2), kBehaviourViewAxis);
    EXPECT_EQ(int32_t(service.call(services).arg(3)), -1);
    EXPECT_EQ(float(found.calls().back().farg(0)), K(kImgFlightDuration) * r);
    EXPECT_EQ(found.calls().back().arg(0), n + sn::kMatrix + 48);
    EXPECT_EQ(found.calls().back().arg(1), 32u);
    // The world shape is rebuilt in place last.
    EXPECT_EQ(world.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(R32(n + sn::kBlock), 0x80690000u);
  }
  EXPECT_EQ(impact.count(), 0u);
  EXPECT_EQ(end.count(), 0u);
}

// A lob has two endings. Progress past one goes to behaviour_end_impact even when the slot has an
// end routine. Earlier, it arrives when progress is above kImgHomingTrailRate and the object is
// near, in the middle area of the screen and in front; then the slot's end routine runs, or the
// impact if there is none.
TEST_F(BehaviourThrowTest, LobEndsByTimeOrOnArrival) {
  SetUpWorld();
  Fake impact{behaviour_end_impact};
  float dsq = 100.0f, sx = 320.0f, sy = 240.0f, sz = 0.5f;
  Fake dist{math::vec3_distance_sq, [&](Ctx* k) { ret_f1(k, dsq); }};
  Fake project{math::mtx44_project_point, [&](Ctx* k) { put_floats(k->r[3], {sx, sy, sz}); }};
  // Duration 2: progress = (elapsed + dt) / 2. The area: x in [160, 480], y in [119, 359] (the
  // bounds truncated from 160.25, 480.75, 119.75, 359.25).
  enum Outcome { kFlies, kTimeOut, kArrives };
  // The bounds are whole numbers after truncation and belong to the area: x = 480 arrives, while
  // 480.5 flies on although the untruncated line is at 480.75. A squared distance of exactly 400
  // is too far, and progress of exactly one is still an arrival rather than a time-out.
  struct Case {
    const char* name;
    float elapsed, dsq, x, y, z;
    bool end_routine;
    Outcome outcome;
  } cases[] = {
      {"early in the flight", 0.25f, 100.0f, 320.0f, 240.0f, 0.5f, true, kFlies},
      {"progress exactly kImgHomingTrailRate", 0.5f, 100.0f, 320.0f, 240.0f, 0.5f, true, kFlies},
      {"progress exactly one", 2.0f, 100.0f, 320.0f, 240.0f, 0.5f, true, kArrives},
      {"time out", 2.5f, 100.0f, 320.0f, 240.0f, 0.5f, true, kTimeOut},
      {"in the area", 1.0f, 100.0f, 320.0f, 240.0f, 0.5f, true, kArrives},
      {"in the area without end routine", 1.0f, 100.0f, 320.0f, 240.0f, 0.5f, false, kArrives},
      {"too far", 1.0f, 400.0f, 320.0f, 240.0f, 0.5f, true, kFlies},
      {"on the low corner", 1.0f, 100.0f, 160.0f, 119.0f, 0.5f, true, kArrives},
      {"on the high corner", 1.0f, 100.0f, 480.0f, 359.0f, 0.5f, true, kArrives},
      {"left of the area", 1.0f, 100.0f, 159.9f, 240.0f, 0.5f, true, kFlies},
      {"right of the area", 1.0f, 100.0f, 480.5f, 240.0f, 0.5f, true, kFlies},
      {"above the area", 1.0f, 100.0f, 320.0f, 118.9f, 0.5f, true, kFlies},
      {"below the area", 1.0f, 100.0f, 320.0f, 359.5f, 0.5f, true, kFlies},
      {"depth zero", 1.0f, 100.0f, 320.0f, 240.0f, 0.0f, true, kFlies},
      {"depth NaN", 1.0f, 100.0f, 320.0f, 240.0f, std::nanf(""), true, kFlies},
  };
  // The same constant is an emitter rate of 20 elsewhere. Here it is the smallest progress at
  // which an arrival is tested, and a progress of exactly 0.25 does not pass yet.
  put_f32(kImgHomingTrailRate, 0.25f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Set back by the step of 0.25, so the case names the time that the tests inside the step see.
    put_f32(s + bs::kElapsed, k.elapsed - 0.25f);
    put_f32(s + bs::kDuration, 2.0f);
    dsq = k.dsq;
    sx = k.x;
    sy = k.y;
    sz = k.z;
    W32(s + bs::kEndRoutine, k.end_routine ? kEnd : 0u);
    put_floats(n + sn::kPosition, {1.0f, 2.0f, 3.0f});
    const size_t ends = end_points.size(), impacts = impact.count(), builds = build.count();
    behaviour_lob_step(&c, s, 0.25f);
    const bool arrives = k.outcome == kArrives && k.end_routine;
    EXPECT_EQ(end_points.size() - ends, arrives ? 1u : 0u);
    EXPECT_EQ(impact.count() - impacts,
              k.outcome == kTimeOut || (k.outcome == kArrives && !k.end_routine) ? 1u : 0u);
    if (impact.count() > impacts) {
      EXPECT_EQ(impact.calls().back().arg(0), n + sn::kMatrix + 48);
      EXPECT_EQ(impact.calls().back().arg(1), s);
    }
    // An arrival ends the frame; a time-out still moves and collides.
    const bool moved = k.outcome != kArrives;
    EXPECT_EQ(build.count() - builds, moved ? 1u : 0u);
    // A flight that moved is at 1 + 4 x 0.25 = 2; one that arrived has not left 1.
    EXPECT_EQ(RF32(n + sn::kPosition), moved ? 1.0f + 4.0f * 0.25f : 1.0f);
    // Gravity changed the vertical velocity, so it is put back for the next case.
    put_floats(s + bs::kParamA, {4.0f, 6.0f, -2.0f});
  }
}

// Each axis is judged alone: it bounces when velocity times contact normal is below zero, that is,
// when the object moves against the normal. If the three speeds add up to less than the resting
// speed, the velocity is replaced by the start angles and nothing is pushed out.
TEST_F(BehaviourThrowTest, BounceFollowsTheContactNormalPerAxis) {
  SetUpWorld();
  touches = stage(0);
  const float r = 7.5f;
  struct Case {
    const char* name;
    std::vector<float> v, normal;
    bool rest;       // velocity replaced by the start angles
    // The axes expected to bounce. In the corner case x gives 4 x -0.5 and z gives -2 x 0.7, both
    // negative, while y gives 5.25 x 0.5 and is left alone.
    bool bounce[3];  // x, y, z
    float dt = 0.5f, gravity = -9.5f;
    std::vector<float> contact = {7.0f, -1.5f, 8.0f};
    float zero = 0.0f;  // the image's zero
  } cases[] = {
      {"floor under a falling object",
       {4.0f, -30.0f, -2.0f},
       {0.0f, 1.0f, 0.0f},
       false,
       {false, true, false}},
      {"normal along the motion",
       {4.0f, 30.0f, -2.0f},
       {0.0f, 1.0f, 0.0f},
       false,
       {false, false, false}},
      {"a corner", {4.0f, 10.0f, -2.0f}, {-0.5f, 0.5f, 0.7f}, false, {true, false, true}},
      {"below the resting speed",
       {0.25f, 4.5f, -0.2f},
       {0.0f, 1.0f, 0.0f},
       true,
       {false, false, false}},
      {"exactly the resting speed bounces",
       {0.25f, 4.5f, -0.25f},
       {0.0f, 1.0f, 0.0f},
       false,
       {false, true, false}},
      // A speed equal to the image's zero tests no axis: only one above it does.
      {"a speed equal to the zero",
       {0.25f, 4.5f, -0.5f},
       {0.0f, 1.0f, 0.0f},
       false,
       {false, false, false},
       0.5f,
       -9.5f,
       {7.0f, -1.5f, 8.0f},
       1.0f},
      // (|vx| + |vy|) + |vz| is 0.75 - 2^-24, below the resting speed; |vx| + (|vy| + |vz|)
      // would be 0.75 itself.
      {"just below the resting speed in the order of the sum",
       {std::bit_cast<float>(0x3EFFFFF8u), 4.5f, -std::bit_cast<float>(0x34580000u)},
       {0.0f, 1.0f, 0.0f},
       true,
       {false, false, false}},
      // Each step's product and sum rounds to single; z's product underflows to -0 in single,
      // so z does not bounce.
      {"moves and rests on the contact in single",
       {-9.9f, -29.7f, 1e-20f},
       {0.7f, 1.0f, -1e-30f},
       false,
       {true, true, false},
       0.2f,
       -9.8f,
       {-8.9f, -3.7f, 8.0f}},
  };
  // For the falling object y drops to 2 - 15 = -13 and is set to -1.5 + 7.5 = 6. Its speed of -30
  // - 4.75 = -34.75 times -0.6 turns into 20.85 upward.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    normal = k.normal;
    contact = k.contact;
    put_f32(kImgThrowGravity, k.gravity);
    put_f32(kImgBehaviourZero, k.zero);
    const float dt = k.dt;
    put_floats(n + sn::kPosition, {1.0f, 2.0f, 3.0f});
    put_floats(s + bs::kParamA, {k.v[0], k.v[1], k.v[2]});
    put_f32(s + bs::kElapsed, 0.25f);
    put_floats(n + sn::kAngles, {0.5f, 1.0f, 6.25f});
    const size_t builds = build.count(), worlds = world.count(), frees = free.count();
    shapes_seen.clear();
    behaviour_bounce_step(&c, s, dt);
    expect_collision_bookkeeping(builds, worlds, frees);
    const float pos[3] = {1.0f + k.v[0] * dt, 2.0f + k.v[1] * dt, 3.0f + k.v[2] * dt};
    // Gravity is added before the contact is judged, so the product and the resting test both see
    // the new vertical speed. With 4.5 and a step of 0.5 that is -0.25.
    const float vel[3] = {k.v[0], k.v[1] + K(kImgThrowGravity) * dt, k.v[2]};
    const float factor[3] = {K(kImgBounceSide), K(kImgBounceUp), K(kImgBounceSide)};
    const uint32_t at[3] = {0, 4, 8};
    for (uint32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const float p = pos[i];
      if (k.rest) {
        EXPECT_EQ(RF32(s + bs::kParamA + at[i]), RF32(kBehaviourStartAngles + at[i]));
        EXPECT_EQ(RF32(n + sn::kPosition + at[i]), p);
      } else {
        EXPECT_EQ(RF32(s + bs::kParamA + at[i]), k.bounce[i] ? vel[i] * factor[i] : vel[i]);
        // A bouncing axis ends one radius from the contact on its positive side, whatever the sign
        // of the normal.
        EXPECT_EQ(RF32(n + sn::kPosition + at[i]), k.bounce[i] ? p + (r - (p - contact[i])) : p);
      }
    }
    // The matrix is built after the contact is resolved, so it holds the corrected position.
    EXPECT_EQ(at_transform,
              (std::vector<float>{RF32(n + sn::kPosition), RF32(n + sn::kPosition + 4),
                                  RF32(n + sn::kPosition + 8)}));
    EXPECT_EQ(RF32(n + sn::kAngles + 4), 1.0f + K(kImgArcSpinStep));
    EXPECT_EQ(R32(n + sn::kBlock), 0x80690000u);
  }
  EXPECT_EQ(cue.count(), 0u);
  EXPECT_EQ(collect.count(), 0u);  // the bounce strikes nothing
  EXPECT_TRUE(end_points.empty());
}

// The bounce has no arrival test and no impact of its own. Past its duration it hands over to the
// end routine or, without one, does nothing at all.
TEST_F(BehaviourThrowTest, BounceEndsOnlyThroughItsEndRoutine) {
  SetUpWorld();
  put_f32(s + bs::kElapsed, 1.75f);
  behaviour_bounce_step(&c, s, 0.25f);  // progress exactly one: goes on
  EXPECT_TRUE(end_points.empty());
  EXPECT_EQ(build.count(), 1u);
  put_floats(n + sn::kPosition, {1.0f, 2.0f, 3.0f});
  behaviour_bounce_step(&c, s, 0.25f);
  ASSERT_EQ(end_points.size(), 1u);
  // The end routine gets the address of the node's position, not the goal point that the arc
  // passes.
  EXPECT_EQ(end.call(0).arg(0), n + sn::kPosition);
  EXPECT_EQ(end_points[0], (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(build.count(), 1u);  // nothing moved
  // Without an end routine it stays frozen in its slot.
  W32(s + bs::kEndRoutine, 0);
  behaviour_bounce_step(&c, s, 0.25f);
  EXPECT_EQ(end_points.size(), 1u);
  EXPECT_EQ(RF32(n + sn::kPosition), 1.0f);
  // The slot is not freed: without an end routine nothing clears the kind.
  EXPECT_EQ(R32(s + bs::kKind), 3u);
}

// ---- approach flight ---------------------------------------------------------------------------

class BehaviourApproachTest : public BehaviourFlightTest {
 protected:
  static constexpr uint32_t kManager = 0x80700000u;
  void SetUp() override {
    BehaviourFlightTest::SetUp();
    for (const auto& [a, v] :
         {std::pair{kImgApproachCurve, 0.375f}, std::pair{kImgSwayGrowth, 0.5f},
          std::pair{kImgBehaviourHalf, 0.25f}, std::pair{kImgWobbleRateMin, -2.0f},
          std::pair{kImgTurnPositive, 1.5f}, std::pair{kImgTurnNegative, -1.25f}})
      put_f32(a, v);
    // Seen from the start point (1, 2, 3) the camera lies at (0, 3, 4), a line of length exactly
    // 5. The approach flies toward this point and not toward the slot's goal.
    put_floats(math::kMainCamera + math::camera_record::kPosition, {1.0f, 5.0f, 7.0f});
    put_f32(s + bs::kParamA, 0.5f);   // wobble rate
    put_f32(s + bs::kParamB, 3.0f);   // sway frequency
    put_f32(s + bs::kParamC, 0.25f);  // wobble angle
    W32(behaviours::kObjectGroupManager, kManager);
    W32(kManager + behaviours::object_group_manager::kBossIndex, 4);
  }
  // This and the vector Fakes after it do the real arithmetic in single precision, because the
  // flight's position is checked and depends on each of them.
  Fake sub{math::vec3_sub, [](Ctx* k) {
             for (uint32_t i = 0; i < 12; i += 4)
               WF32(k->r[3] + i, RF32(k->r[4] + i) - RF32(k->r[5] + i));
           }};
  Fake norm{math::vec3_normalize_length, normalize3};
  Fake turn{math::mtx44_turn_toward};
  Fake scale{math::vec3_scale, [](Ctx* k) {
               const float f = float(k->f[1][0]);
               for (uint32_t i = 0; i < 12; i += 4) WF32(k->r[3] + i, RF32(k->r[4] + i) * f);
             }};
  Fake add{math::vec3_add, [](Ctx* k) {
             for (uint32_t i = 0; i < 12; i += 4)
               WF32(k->r[3] + i, RF32(k->r[4] + i) + RF32(k->r[5] + i));
           }};
  Fake copy{sys::memcpy_flush, [](Ctx* k) {
              for (uint32_t i = 0; i < k->r[5]; i += 4) W32(k->r[3] + i, R32(k->r[4] + i));
            }};
  // A straight line instead of a sine: an argument of 4.5 gives 0.5625, which makes the sway easy
  // to follow.
  Fake sine{math::trig_sin, [](Ctx* k) { ret_f1(k, float(k->f[1][0]) * 0.125f); }};
  std::vector<float> angles;   // of the two z rotations
  std::vector<float> w1_row3;  // the first matrix's translation row when multiplied
  Fake rz{math::mtx44_rotation_z, [this](Ctx* k) {
            angles.push_back(float(k->f[1][0]));
            for (uint32_t i = 0; i < 16; ++i) put_f32(k->r[3] + 4 * i, float(i + 1));
          }};
  // Of the two products only the first has a target other than the node's matrix. Its second
  // operand is the sway matrix, whose last row is recorded before the product overwrites it.
  Fake multiply{math::mtx44_multiply, [this](Ctx* k) {
                  if (k->r[3] != n + sn::kMatrix)
                    for (uint32_t i = 12; i < 16; ++i) w1_row3.push_back(RF32(k->r[5] + 4 * i));
                }};
  Fake service{behaviours::object_group_service};
};

// At 0.75 seconds the distance is (0.375 x 0.5625 + 0.75 x 0.375) x 5, about 2.461, which puts the
// node near (1, 3.477, 4.969). The sway grows with time, (1 + 0.5 x 0.75) x 0.5625, about 0.773.
TEST_F(BehaviourApproachTest, FliesTowardTheViewerAndWobbles) {
  rands = {0x12345};  // masked to 0x2345
  behaviour_approach_step(&c, s, 0.25f);
  const float e = 0.75f;
  EXPECT_EQ(RF32(s + bs::kElapsed), e);
  // The line from the start point (1, 2, 3) to the viewer (1, 5, 7): length 5.
  const float d[3] = {0.0f, 3.0f * (1.0f / 5.0f), 4.0f * (1.0f / 5.0f)}, S[3] = {1, 2, 3};
  const float dist = (K(kImgApproachCurve) * (e * e) + e * K(kImgApproachCurve)) * 5.0f;
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(RF32(n + sn::kMatrix + 48 + 4 * i), d[i] * dist + S[i]) << i;
  ASSERT_EQ(turn.count(), 1u);
  EXPECT_EQ(turn.call(0).arg(0), n + sn::kMatrix);
  EXPECT_EQ(turn.call(0).arg(1), 0u);
  EXPECT_EQ(turn.call(0).arg(2), math::kImgCameraAimUp);
  EXPECT_EQ(turn.call(0).arg(4) & 0xFF, 1u);
  ASSERT_EQ(sine.count(), 1u);
  EXPECT_EQ(float(sine.call(0).farg(0)), K(kImgLobDuration) * (e * 3.0f));
  const float sway =
      (K(kImgBehaviourOne) + K(kImgSwayGrowth) * e) * ((K(kImgLobDuration) * (e * 3.0f)) * 0.125f);
  // The angle advances by the old rate, 0.25 + 0.5 x 0.25 = 0.375. Only afterwards does the draw
  // change the rate: 0x2345 is 9029, scaled about 0.2755, so the new rate is 0.2755 - 0.25 + 0.5,
  // about 0.526.
  const float angle = 0.25f + 0.5f * 0.25f;
  EXPECT_EQ(RF32(s + bs::kParamC), angle);
  EXPECT_EQ(RF32(s + bs::kParamA),
            (K(kImgBehaviourRandomScale) * float(0x2345) - K(kImgBehaviourHalf)) + 0.5f);
  ASSERT_EQ(angles.size(), 2u);
  EXPECT_EQ(angles[0], angle);
  EXPECT_EQ(angles[1], e * K(kImgTurnPositive));  // the wobble angle is above zero
  // W1's translation row is its second row times the sway, then W1 = W2 x W1 and the node's
  // matrix = W1 x matrix.
  EXPECT_EQ(w1_row3, (std::vector<float>{5.0f * sway, 6.0f * sway, 7.0f * sway, 16.0f}));
  ASSERT_EQ(multiply.count(), 2u);
  EXPECT_EQ(multiply.call(0).arg(0), multiply.call(0).arg(2));
  EXPECT_EQ(rz.call(1).arg(0), multiply.call(0).arg(1));
  EXPECT_EQ(multiply.call(1).arg(0), n + sn::kMatrix);
  EXPECT_EQ(multiply.call(1).arg(1), multiply.call(0).arg(0));
  EXPECT_EQ(multiply.call(1).arg(2), n + sn::kMatrix);
  EXPECT_EQ(R32(n + sn::kBlock), 0x80690000u);
  ASSERT_EQ(collect.count(), 1u);
  EXPECT_EQ(collect.call(0).arg(0), n + sn::kMatrix + 48);
  EXPECT_EQ(collect.call(0).arg(1), 32u);
  // The approach searches within a quarter of the mesh radius, 0.25 x 7.5 = 1.875, a much smaller
  // reach than the linear flight's full radius.
  EXPECT_EQ(float(collect.call(0).farg(0)), K(kImgBehaviourHalf) * 7.5f);
  EXPECT_TRUE(end_points.empty());  // nothing in reach: the flight goes on
}

// At 0.337 s the distance (A x (e x e) + e x A) x len and the sway's angle K x (e x B), with
// K = 1.3, round apart from (A x e) x e and (K x e) x B. With a growth, rate, turn and random
// scale that do not divide evenly, the sway (1 + G x e) x sin, the wobble angle c + r x dt, the
// new rate (s x draw - h) + r and the turn e x T each round to single at every step: the sine's
// and the turn's arguments reach them as singles.
TEST_F(BehaviourApproachTest, TheApproachsDistanceAndSwayRoundInTheirOrder) {
  put_f32(kImgLobDuration, 1.3f);
  put_f32(kImgSwayGrowth, 0.7f);
  put_f32(kImgBehaviourRandomScale, 3.3e-5f);
  put_f32(kImgTurnPositive, 1.3f);
  // From zero, the elapsed time is exactly the step of 0.337.
  put_f32(s + bs::kElapsed, 0.0f);
  put_f32(s + bs::kParamA, 0.7f);
  rands = {1};
  behaviour_approach_step(&c, s, 0.337f);
  const float e = 0.337f;
  const float d[3] = {0.0f, 3.0f * (1.0f / 5.0f), 4.0f * (1.0f / 5.0f)}, S[3] = {1, 2, 3};
  const float dist = (K(kImgApproachCurve) * (e * e) + e * K(kImgApproachCurve)) * 5.0f;
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(RF32(n + sn::kMatrix + 48 + 4 * i), d[i] * dist + S[i]) << i;
  ASSERT_EQ(sine.count(), 1u);
  EXPECT_EQ(f32_bits(float(sine.call(0).farg(0))), f32_bits(1.3f * (e * 3.0f)));
  // Comparing the whole double shows that the argument was already rounded to single before the
  // call; the line above alone would hide extra digits by narrowing it.
  EXPECT_EQ(sine.call(0).farg(0), double(1.3f * (e * 3.0f)));
  const float sway = (1.0f + 0.7f * e) * ((1.3f * (e * 3.0f)) * 0.125f);
  EXPECT_EQ(w1_row3, (std::vector<float>{5.0f * sway, 6.0f * sway, 7.0f * sway, 16.0f}));
  EXPECT_EQ(RF32(s + bs::kParamC), 0.25f + 0.7f * e);
  EXPECT_EQ(RF32(s + bs::kParamA), (3.3e-5f * 1.0f - 0.25f) + 0.7f);
  ASSERT_EQ(rz.count(), 2u);
  EXPECT_EQ(rz.call(1).farg(0), double(e * 1.3f));
}

// The bounds are applied after the draw is added: -1.75 with a draw of 0 becomes exactly -2 and
// stays, while -50.25 is raised to -2. A draw of 0x10000 + 8192 counts as 8192, which scales to
// 0.25 and cancels the half constant.
TEST_F(BehaviourApproachTest, WobbleRateStaysWithinItsBounds) {
  constexpr float kRange = 6.2831855f;  // the fixture's heading range
  struct Case {
    float rate;
    int32_t draw;
    float want;
    // The turn direction is judged by the angle after this frame's advance: -0.25 + 1 x 0.25 is
    // exactly zero and turns the negative way, -0.125 + 0.25 is above zero and turns the positive
    // way.
    float angle = -100.0f;  // the wobble angle before the step
    float min = -2.0f, max = kRange;
    bool turn_positive = false;
  } cases[] = {
      {-50.0f, 0, -2.0f},                    // clamped up
      {50.0f, 0x7FFF, K(kImgHeadingRange)},  // clamped down
      {-1.75f, 0, -1.75f - 0.25f},           // exactly the lower bound stays
      {0.0f, 0x10000 + 8192, K(kImgBehaviourRandomScale) * 8192.0f - 0.25f},
      // A rate of +0 at a bound of -0 stays +0: only a rate strictly past a bound is replaced.
      {0.25f, 0, 0.0f, -100.0f, -0.0f},
      {0.25f, 0, 0.0f, -100.0f, -2.0f, -0.0f},
      // A wobble angle of exactly zero turns the negative way; one above zero the positive way.
      {1.0f, 0, 0.75f, -0.25f},
      {1.0f, 0, 0.75f, -0.125f, -2.0f, kRange, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rate << " from angle " << k.angle);
    put_f32(kImgWobbleRateMin, k.min);
    put_f32(kImgHeadingRange, k.max);
    put_f32(s + bs::kElapsed, 0.5f);
    put_f32(s + bs::kParamA, k.rate);
    put_f32(s + bs::kParamC, k.angle);
    rands = {k.draw};
    next_rand = 0;
    angles.clear();
    behaviour_approach_step(&c, s, 0.25f);
    // Compared as bits, because a float comparison would take -0 for +0 and miss a wrongly
    // replaced bound.
    EXPECT_EQ(R32(s + bs::kParamA), f32_bits(k.want));
    EXPECT_EQ(angles.at(1), 0.75f * K(k.turn_positive ? kImgTurnPositive : kImgTurnNegative));
  }
}

// The approach is over when its time reaches the duration, equality included, or when something is
// in reach after the move. The object met is struck through the group service, except when kind 7
// meets the boss: then the flight ends without a strike.
TEST_F(BehaviourApproachTest, EndsByTimeOrAtTheNearestGroupObject) {
  struct Case {
    const char* name;
    float elapsed;
    int32_t found, kind, nearest;
    bool serviced, ends;
  } cases[] = {
      {"time exactly up", 1.75f, 0, 3, 0, false, true},
      {"nothing in reach", 0.25f, 0, 3, 0, false, false},
      {"a group object", 0.25f, 2, 3, 9, true, true},
      {"the boss, kind 7", 0.25f, 2, 7, 4, false, true},
      {"the boss, other kind", 0.25f, 1, 6, 4, true, true},
      {"kind 7, not the boss", 0.25f, 1, 7, 5, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_f32(s + bs::kElapsed, k.elapsed);
    W32(s + bs::kKind, uint32_t(k.kind));
    collect.body([&](Ctx* x) {
      W32(kCandidateResults + candidate_entry::kIndex, uint32_t(k.nearest));
      // The second entry holds the boss's index, so a routine that looked beyond the nearest
      // object would treat "kind 7, not the boss" wrongly.
      W32(kCandidateResults + candidate_entry::kSize + candidate_entry::kIndex, 4);
      x->r[3] = uint32_t(k.found);
    });
    const size_t ends = end_points.size(), services = service.count(), turns = turn.count();
    behaviour_approach_step(&c, s, 0.25f);
    EXPECT_EQ(end_points.size() - ends, k.ends ? 1u : 0u);
    if (k.ends) {
      // Both endings pass the node's current place, not the goal.
      EXPECT_EQ(end.calls().back().arg(0), n + sn::kMatrix + 48);
    }
    EXPECT_EQ(turn.count() - turns, k.elapsed == 1.75f ? 0u : 1u);  // time up: no move
    ASSERT_EQ(service.count() - services, k.serviced ? 1u : 0u);
    if (k.serviced) {
      const FakeCall& v = service.calls().back();
      EXPECT_EQ(int32_t(v.arg(0)), k.nearest);
      EXPECT_EQ(v.arg(1), kCandidateResults + candidate_entry::kPoint);
      // The direction comes from the candidate entry itself; the linear flight and the lob pass
      // the view axis here instead.
      EXPECT_EQ(v.arg(2), kCandidateResults + candidate_entry::kSecond);
      EXPECT_EQ(int32_t(v.arg(3)), -1);
      EXPECT_EQ(v.arg(4), 0u);
    }
  }
}

// ---- knock-away and splat ----------------------------------------------------------------------

class BehaviourKnockTest : public BehaviourEndTest {
 protected:
  // Builds on the end fixture, so slot 3 and its adjustable distance, screen point and player
  // answers are in place as well.
  void SetUp() override {
    BehaviourEndTest::SetUp();
    for (const auto& [a, v] :
         {std::pair{kImgBehaviourHalf, 0.5f}, std::pair{kImgTurnPositive, 1.5f},
          std::pair{kImgKnockSpeed, 12.0f}, std::pair{kImgKnockGravity, 9.75f},
          std::pair{kImgSplatReachSq, 900.0f}, std::pair{kImgSplashTilt, 0.35f},
          std::pair{kImgSplashCone, 0.45f}})
      put_f32(a, v);
    put_floats(kBehaviourViewUp, {0.0f, 1.0f, 0.0f});
    W32(n + sn::kMesh, kMesh);
    put_f32(kMesh + mesh::mesh_object::kRadius, 7.5f);
  }
  // A real cross product, since the direction in which the object is knocked is computed from it.
  Fake cross{math::vec3_cross, [](Ctx* k) {
               const float ax = RF32(k->r[4]), ay = RF32(k->r[4] + 4), az = RF32(k->r[4] + 8);
               const float bx = RF32(k->r[5]), by = RF32(k->r[5] + 4), bz = RF32(k->r[5] + 8);
               put_floats(k->r[3], {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx});
             }};
  Fake normalize{math::vec3_normalize, normalize3};
  Fake world{math::shape_transform_to_world};
  Fake rot_axis{math::mtx44_rotation_axis};
  Fake transform_point{math::mtx44_transform_point};
};

// A knocked-away slot is not freed. It keeps its kind, gets a new step and loses its hit and end
// routines, so the flight that follows ends by its own tests.
TEST_F(BehaviourKnockTest, KnockAwaySendsTheObjectToTheShootersSide) {
  put_floats(kBehaviourViewAxis, {0.6f, 0.0f, -0.8f});
  struct Case {
    uint32_t player;
    // Player 0 gets the view axis times -0.5, every other number gets it unchanged, 7 included.
    float sign;                // the axis scale: kImgBehaviourMinusOne (-0.5) for player 0
    std::vector<float> knock;  // the knock vector stored
  } cases[] = {{0, -0.5f, {0.6f * -0.5f, 0.0f * -0.5f, -0.8f * -0.5f}},
               {1, 1.0f, {0.6f, 0.0f, -0.8f}},
               {7, 1.0f, {0.6f, 0.0f, -0.8f}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.player);
    W32(s + bs::kKind, 5);
    W32(s + bs::kStep, kOldStep);
    W32(s + bs::kHitRoutine, kHit);
    W32(s + bs::kEndRoutine, kEnd);
    W32(n + sn::kBlock, 0x80690000u);
    put_f32(s + bs::kElapsed, 1.5f);
    const size_t q0 = cue.count(), f0 = free.count();
    behaviour_hit_knock_away(&c, kPoint, s, k.player);
    ASSERT_EQ(cue.count() - q0, 3u);
    const uint32_t cues[3] = {kBehaviourCueKnockA, kBehaviourCueKnockB, kBehaviourCueSplat};
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(cue.call(q0 + i).arg(0), kBehaviourSoundBank);
      EXPECT_EQ(cue.call(q0 + i).arg(1), cues[i]);
    }
    const FakeCall& b = cone_default.calls().back();
    EXPECT_EQ(b.arg(0), 1u);
    EXPECT_EQ(b.arg(1) & 0xFF, 0u);
    EXPECT_EQ(b.arg(2), kPoint);
    EXPECT_EQ(b.arg(3), kBehaviourViewAxis);
    EXPECT_EQ(b.arg(4), 15u);
    EXPECT_EQ(float(b.farg(0)), 9.0f);
    EXPECT_EQ(float(b.farg(1)), K(kImgHomingTrailAngle));
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(RF32(s + bs::kKnock + 4 * i), k.knock[i]) << i;
    // (scaled) axis x up = (-a.z, 0, a.x); normalized, then scaled by kImgKnockSpeed.
    const float ax = 0.6f * k.sign, az = -0.8f * k.sign;
    // For player 0 the cross product is (-0.4, 0, -0.3), which normalizes to (-0.8, 0, -0.6) and
    // becomes (-9.6, 0, -7.2). Player 1 gets (9.6, 0, 7.2), the opposite side. The length of the
    // scaled axis drops out in the normalizing.
    const float v[3] = {-az, 0.0f, ax};
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_EQ(RF32(s + bs::kParamA), v[0] * (1.0f / len) * 12.0f);
    EXPECT_EQ(RF32(s + bs::kParamB), 0.0f);
    EXPECT_EQ(RF32(s + bs::kParamC), v[2] * (1.0f / len) * 12.0f);
    EXPECT_EQ(std::signbit(RF32(s + bs::kParamA)), k.sign < 0.0f);  // 0.8 x sign
    ASSERT_EQ(free.count() - f0, 1u);
    EXPECT_EQ(free.calls().back().arg(0), 0x80690000u);
    EXPECT_EQ(int32_t(free.calls().back().arg(1)), -1);
    // The world shape is given up at the hit, and the flight that follows does not build a new
    // one.
    EXPECT_EQ(R32(n + sn::kBlock), 0u);
    EXPECT_EQ(RF32(s + bs::kElapsed), K(kImgBehaviourZero));
    EXPECT_EQ(R32(s + bs::kStep), uint32_t(behaviour_knock_away_step));
    EXPECT_EQ(R32(s + bs::kHitRoutine), 0u);
    EXPECT_EQ(R32(s + bs::kEndRoutine), 0u);
    EXPECT_EQ(R32(s + bs::kKind), 5u);
    EXPECT_EQ(R32(n + sn::kFlags), 5u);  // still switched on
  }
}

// The object flies under gravity until it leaves the view or its time is past. The time is looked
// at first, so past the duration the view test is not called; exactly at the duration, or with a
// NaN duration, the flight goes on.
TEST_F(BehaviourKnockTest, KnockedAwayObjectFliesUntilOutOfViewOrTime) {
  const float nan = std::nanf("");
  bool inside = true;
  Fake depth{flow::view_depth_test, [&](Ctx* k) { k->r[3] = inside ? 0u : 1u; }};
  Fake rotation{math::mtx44_rotation_xyz};
  struct Case {
    const char* name;
    float elapsed, duration;
    bool inside, ends, tested;
    float dt = 0.25f;
  } cases[] = {
      {"inside, in time", 0.5f, 2.0f, true, false, true},
      {"inside, exactly at the duration", 1.75f, 2.0f, true, false, true},
      {"outside the view early", 0.5f, 2.0f, false, true, true},
      {"past the duration", 1.9f, 2.0f, true, true, false},
      {"NaN duration", 0.5f, nan, true, false, true},
      // Each product rounds to single before its sum.
      {"inside, a step whose products round", 0.5f, 2.0f, true, false, true, 0.45f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    inside = k.inside;
    W32(s + bs::kKind, 5);
    W32(s + bs::kStep, uint32_t(behaviour_knock_away_step));
    W32(n + sn::kFlags, 5);
    W32(n + sn::kBlock, 0x80690000u);
    put_f32(s + bs::kElapsed, k.elapsed);
    put_f32(s + bs::kDuration, k.duration);
    put_floats(s + bs::kParamA, {1.3f, 5.3f, -4.1f});
    put_f32(s + bs::kSpinRate, 3.1f);
    put_floats(n + sn::kPosition, {1.0f, 2.0f, 3.0f});
    put_floats(n + sn::kAngles, {0.5f, 7.0f, -1.0f});
    // A marker behind the angles: a spin loop that ran one word too far would change it.
    put_f32(n + sn::kAngles + 12, 20.0f);  // the word after the three angles
    const size_t d0 = depth.count(), f0 = free.count(), r0 = rotation.count();
    const float dt = k.dt;
    behaviour_knock_away_step(&c, s, dt);
    // The position uses the velocity from before gravity, as in the lob.
    EXPECT_EQ(RF32(n + sn::kPosition), 1.0f + 1.3f * dt);
    EXPECT_EQ(RF32(n + sn::kPosition + 4), 2.0f + 5.3f * dt);
    EXPECT_EQ(RF32(n + sn::kPosition + 8), 3.0f + -4.1f * dt);
    // All three angles turn at the same rate and may grow past a full turn, where the thrown
    // flights take one off.
    EXPECT_EQ(RF32(n + sn::kAngles), 0.5f + 3.1f * dt);
    EXPECT_EQ(RF32(n + sn::kAngles + 4), 7.0f + 3.1f * dt);  // no wrap
    EXPECT_EQ(RF32(n + sn::kAngles + 8), -1.0f + 3.1f * dt);
    EXPECT_EQ(RF32(n + sn::kAngles + 12), 20.0f);
    // This gravity is a positive constant that is subtracted, 5.3 - 9.75 x 0.25 = 2.8625. The lob
    // and the bounce add a negative one.
    EXPECT_EQ(RF32(s + bs::kParamB), 5.3f - K(kImgKnockGravity) * dt);
    // The matrix is rebuilt on every step, including the one that ends the flight.
    ASSERT_EQ(rotation.count() - r0, 1u);
    EXPECT_EQ(rotation.calls().back().arg(0), n + sn::kMatrix);
    EXPECT_EQ(depth.count() - d0, k.tested ? 1u : 0u);
    if (k.tested) {
      EXPECT_EQ(depth.calls().back().arg(0), n + sn::kPosition);
      EXPECT_EQ(depth.calls().back().arg(1), 0u);
      EXPECT_EQ(float(depth.calls().back().farg(0)), 7.5f);
    }
    EXPECT_EQ(R32(s + bs::kKind), k.ends ? 0u : 5u);
    EXPECT_EQ(R32(s + bs::kStep), k.ends ? 0u : uint32_t(behaviour_knock_away_step));
    EXPECT_EQ(R32(n + sn::kFlags), k.ends ? 5u | bs::kNodeIdle : 5u);
    EXPECT_EQ(R32(n + sn::kBlock), k.ends ? 0u : 0x80690000u);
    EXPECT_EQ(free.count() - f0, k.ends ? 1u : 0u);
    EXPECT_EQ(RF32(s + bs::kElapsed), k.ends ? K(kImgBehaviourZero) : k.elapsed + dt);
  }
  EXPECT_EQ(world.count(), 0u);  // the world shape is not rebuilt during this flight
}

// A splat can only hit the player it was aimed at. The goal must be near the camera, the start
// must lie strictly between depths 0 and 1, and the node must be on that player's half of the
// screen. If the player takes the hit the splat stays on show, otherwise the slot is freed.
TEST_F(BehaviourKnockTest, SplatStrikesTheAimedPlayerInItsHalf) {
  const float nan = std::nanf("");
  // The start point's depth, then the node's screen point.
  float start_depth = 0.5f;
  // Two points are projected, and the address tells them apart. The start's screen place of (-1,
  // -1) is off the screen, so only its depth can be what the routine uses.
  project.body([&](Ctx* k) {
    if (k->r[4] == s + bs::kStart)
      put_floats(k->r[3], {-1.0f, -1.0f, start_depth});
    else
      put_floats(k->r[3], {sx, sy, sz});
  });
  // The edges of the halves are included, so the middle line x = 320 counts for both players. The
  // squared distance must stay below 900. Any aimed number other than 0 or 1 has no half and is
  // never asked.
  struct Case {
    const char* name;
    int32_t player;
    float d, depth, x, y;
    uint32_t take;  // player_take_hit's answer
    bool called, shows;
  } cases[] = {
      {"player 0, left half", 0, 100.0f, 0.5f, 100.0f, 240.0f, 1, true, true},
      {"player 0 refused", 0, 100.0f, 0.5f, 100.0f, 240.0f, 0x100, true, false},
      {"player 0 on the middle line", 0, 100.0f, 0.5f, 320.0f, 240.0f, 1, true, true},
      {"player 1 on the middle line", 1, 100.0f, 0.5f, 320.0f, 240.0f, 1, true, true},
      {"player 0, right half", 0, 100.0f, 0.5f, 320.5f, 240.0f, 1, false, false},
      {"player 1, left half", 1, 100.0f, 0.5f, 319.5f, 240.0f, 1, false, false},
      {"player 1 on the right edge", 1, 100.0f, 0.5f, 640.0f, 480.0f, 1, true, true},
      {"player 0 on the left edge", 0, 100.0f, 0.5f, 0.0f, 0.0f, 1, true, true},
      {"below the screen", 1, 100.0f, 0.5f, 400.0f, 480.5f, 1, false, false},
      {"x NaN", 1, 100.0f, 0.5f, nan, 100.0f, 1, false, false},
      {"player 2", 2, 100.0f, 0.5f, 400.0f, 100.0f, 1, false, false},
      {"player -1", -1, 100.0f, 0.5f, 100.0f, 100.0f, 1, false, false},
      {"goal too far", 0, 900.0f, 0.5f, 100.0f, 240.0f, 1, false, false},
      {"start at depth zero", 0, 100.0f, 0.0f, 100.0f, 240.0f, 1, false, false},
      {"start at depth one", 0, 100.0f, 1.0f, 100.0f, 240.0f, 1, false, false},
      {"start depth NaN", 0, 100.0f, nan, 100.0f, 240.0f, 1, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    W32(s + bs::kKind, 5);
    W32(s + bs::kStep, kOldStep);
    W32(s + bs::kHitRoutine, kHit);
    W32(s + bs::kEndRoutine, kEnd);
    W32(s + bs::kAimedPlayer, uint32_t(k.player));
    W32(n + sn::kFlags, 5);
    W32(n + sn::kBlock, 0x80690000u);
    put_f32(s + bs::kElapsed, 1.5f);
    distance_sq = k.d;
    start_depth = k.depth;
    sx = k.x;
    sy = k.y;
    // The same answer for numbers 0 to 2, so a wrong call for player 2 is caught by the call count
    // and not by an exception.
    takes = {k.take, k.take, k.take};
    const size_t q0 = cue.count(), t0 = take.count(), c0 = cone_default.count(), d0 = dist.count(),
                 f0 = free.count();
    behaviour_end_splat(&c, kPoint, s);
    ASSERT_EQ(cue.count() - q0, 1u);
    EXPECT_EQ(cue.calls().back().arg(1), kBehaviourCueSplat);
    // The world shape is freed whether or not the splat hits, since neither outcome leaves an
    // object that can be struck.
    EXPECT_EQ(free.count() - f0, 1u);
    EXPECT_EQ(R32(n + sn::kBlock), 0u);
    EXPECT_EQ(RF32(s + bs::kElapsed), K(kImgBehaviourZero));
    EXPECT_EQ(R32(s + bs::kHitRoutine), 0u);
    EXPECT_EQ(R32(s + bs::kEndRoutine), 0u);
    EXPECT_EQ(dist.call(d0).arg(0), math::kMainCamera + math::camera_record::kPosition);
    EXPECT_EQ(dist.call(d0).arg(1), s + bs::kGoal);
    ASSERT_EQ(take.count() - t0, k.called ? 1u : 0u);
    if (k.called) {
      EXPECT_EQ(int32_t(take.calls().back().arg(0)), k.player);
      EXPECT_EQ(take.calls().back().arg(1) & 0xFF, 1u);
      // The last argument is 5, where the hit at the end of an ordinary flight passes 2.
      EXPECT_EQ(take.calls().back().arg(2), 5u);
      EXPECT_EQ(project.calls().back().arg(1), n + sn::kPosition);
    }
    EXPECT_EQ(cone_default.count() - c0, k.shows ? 1u : 0u);
    if (k.shows) {
      // A splat that shows keeps its slot in use and hands it to the hold step, which frees it
      // later.
      EXPECT_EQ(R32(s + bs::kKind), 5u);
      EXPECT_EQ(R32(s + bs::kStep), uint32_t(behaviour_splat_hold_step));
      EXPECT_EQ(R32(n + sn::kFlags), 5u);
    } else {
      EXPECT_EQ(R32(s + bs::kKind), 0u);
      EXPECT_EQ(R32(s + bs::kStep), 0u);
      EXPECT_EQ(R32(n + sn::kFlags), 5u | bs::kNodeIdle);
    }
  }
}

// The burst's direction is the scaled view axis tilted about the axis at right angles to it and to
// up, then normalized again.
TEST_F(BehaviourKnockTest, SplatSplashesAlongTheTiltedViewAxis) {
  takes = {1, 1};
  put_floats(kBehaviourViewAxis, {0.0f, 0.0f, -1.0f});
  sx = 100.0f;
  W32(s + bs::kAimedPlayer, 0);
  Fake rot{math::mtx44_rotation_axis};
  Fake transform{
      math::mtx44_transform_point, [](Ctx* k) {
        // Moves the point by (3, 4, 0) instead of turning it, so the direction can only come out
        // right if the transformed vector is the one that gets normalized and used.
        put_floats(k->r[3], {RF32(k->r[4]) + 3.0f, RF32(k->r[4] + 4) + 4.0f, RF32(k->r[4] + 8)});
      }};
  std::vector<float> dir;
  cone_default.body([&](Ctx* k) { dir = {RF32(k->r[6]), RF32(k->r[6] + 4), RF32(k->r[6] + 8)}; });
  behaviour_end_splat(&c, kPoint, s);
  // a = (0, 0, -1) x kImgBehaviourMinusOne = (0, 0, 0.5); u = a x up = (-0.5, 0, 0), normalized
  // (-1, 0, 0).
  ASSERT_EQ(rot.count(), 1u);
  const uint32_t u = rot.call(0).arg(1);
  EXPECT_EQ(RF32(u), -1.0f);
  EXPECT_EQ(RF32(u + 8), 0.0f);
  EXPECT_EQ(float(rot.call(0).farg(0)), 0.35f);
  ASSERT_EQ(transform.count(), 1u);
  // The point is transformed by the very matrix that the tilt was written to.
  EXPECT_EQ(transform.call(0).arg(2), rot.call(0).arg(0));
  // d = a moved by the fake transform: (3, 4, 0.5), normalized.
  const float len = std::sqrt(3.0f * 3.0f + 4.0f * 4.0f + 0.5f * 0.5f);
  // The length is the root of 25.25, about 5.025, which gives a direction of roughly (0.597,
  // 0.796, 0.100).
  EXPECT_EQ(dir,
            (std::vector<float>{3.0f * (1.0f / len), 4.0f * (1.0f / len), 0.5f * (1.0f / len)}));
  const FakeCall& b = cone_default.call(0);
  EXPECT_EQ(b.arg(0), 3u);
  EXPECT_EQ(b.arg(1) & 0xFF, 0u);
  EXPECT_EQ(b.arg(2), n + sn::kPosition);
  EXPECT_EQ(b.arg(4), 20u);
  EXPECT_EQ(float(b.farg(0)), 1.5f);
  EXPECT_EQ(float(b.farg(1)), 0.45f);
}

// The hold compares the time from before this frame with the duration. At 2.0 of 2.0 it goes on
// and reaches 2.25, and the next frame frees the slot. A negative duration ends on the first
// frame, and a NaN one never compares as past.
TEST_F(BehaviourKnockTest, SplatHoldLastsPastItsDurationByOneFrame) {
  struct Case {
    float elapsed, duration;
    bool ends;
  } cases[] = {{1.0f, 2.0f, false},
               {2.0f, 2.0f, false},
               {2.25f, 2.0f, true},
               {0.0f, -0.5f, true},
               {0.5f, std::nanf(""), false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.elapsed);
    W32(s + bs::kKind, 5);
    W32(s + bs::kStep, uint32_t(behaviour_splat_hold_step));
    W32(n + sn::kFlags, 5);
    put_f32(s + bs::kElapsed, k.elapsed);
    put_f32(s + bs::kDuration, k.duration);
    behaviour_splat_hold_step(&c, s, 0.25f);
    // An ending frame resets the time instead of adding the step to it.
    EXPECT_EQ(RF32(s + bs::kElapsed), k.ends ? K(kImgBehaviourZero) : k.elapsed + 0.25f);
    EXPECT_EQ(R32(s + bs::kKind), k.ends ? 0u : 5u);
    EXPECT_EQ(R32(s + bs::kStep), k.ends ? 0u : uint32_t(behaviour_splat_hold_step));
    EXPECT_EQ(R32(n + sn::kFlags), k.ends ? 5u | bs::kNodeIdle : 5u);
  }
  // The splat has already freed the world shape, so the hold frees the slot without a call of
  // mem_free.
  EXPECT_EQ(free.count(), 0u);
}
}  // namespace
