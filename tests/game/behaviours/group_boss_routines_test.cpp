/*
 * Tests the init, hit and release routines of a boss shown on a generated mesh. Init resolves the
 * animations, allocates a canvas and puts the new mesh on the node; release undoes this. A hit is
 * turned into a pixel of the current animation frame, and only a solid pixel leads to the cue, the
 * damage, and then particles or the final payment. The canvas pointer ties the three together:
 * while it is zero, hits do nothing and release leaves the node's mesh and shape alone.
 */
#include "game/behaviours/group_boss_routines.h"

#include <string>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/game_record.h"
#include "game/math/random.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "sdk/crt/crt.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace bo = boss_object;
namespace ms = mesh::mesh_object;
namespace pr = play::player_record;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kOwnMesh = 0x80500400u;
constexpr uint32_t kGenMesh = 0x80500600u, kCanvas = 0x80500800u, kPoint = 0x80500A00u;
constexpr uint32_t kVector = 0x80500A10u, kShape = 0x80500C00u;

class GroupBossTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgSwingDuration, 0.75f);
    // Eight neighbouring constants with different values, so that an argument read from the wrong
    // one shows up. 5 and 8 are start times, 2 goes to the mesh generation, 0.4 is the flash time,
    // 1.5 and 0.3 go to the particle cone, 0.6 and 0.9 to the emitter.
    put_floats(kImgBossStartFirstMode, {5.0f, 8.0f, 2.0f, 0.4f, 1.5f, 0.3f, 0.6f, 0.9f});
    put_u32(kNode + sn::kMesh, kOwnMesh);
  }
  // A boss as init and its first active step leave it, in state s with frame f.
  void ready(int8_t hp, int8_t max, int8_t state = 1, uint32_t frame = 3) {
    put_u32(kObject + bo::kCanvas, kCanvas);
    put_u8(kObject + bo::kHitPoints, uint8_t(hp));
    put_u8(kObject + bo::kMaxHitPoints, uint8_t(max));
    put_u8(kObject + bo::kState, uint8_t(state));
    put_u32(kObject + bo::kFrame, frame);
    put_words(kObject + bo::kAnimations, {3, 4, 4, 6});
    // The node is only shifted, so the hit point (101, 203, 0) becomes (1, 3, 0) in the node's own
    // space.
    put_m44(kNode + sn::kMatrix, translation(100, 200, 0));
    put_v3(kPoint, {101, 203, 0});
    put_v3(kVector, {0, 0, -1});
  }
  uint32_t hit(int32_t player, uint32_t flags) {
    return group_boss_hit(&c, kNode, kPoint, kVector, kObject, player, flags);
  }

  vecmat::MatrixFakes mtx;
  Cues cues;
  Fake resolve{sys::file_name_resolve};
  Fake alloc{sys::mem_alloc, [](Ctx* c) { c->r[3] = kCanvas; }};
  Fake free_{sys::mem_free};
  Fake generate{mesh::mesh_generate, [](Ctx* c) { c->r[3] = kGenMesh; }};
  Fake rgba{mesh::mesh_set_rgba};
  // Takes the address of the mesh pointer, not the mesh, and clears the word there. Release
  // therefore has to pass the node's own field for its mesh to read 0 afterwards.
  Fake destroy{mesh::mesh_destroy, [](Ctx* c) { put_u32(c->r[3], 0); }};
  Fake detach{sys::instance_detach};
  // The fixed pixel (7, -9) lets a test follow both numbers through the later calls; the negative
  // one shows that the sign is kept.
  Fake to_pixels{mesh::quad_point_to_pixels, [](Ctx* c) {
                   put_u32(c->r[4], 7);
                   put_u32(c->r[5], uint32_t(-9));
                 }};
  Fake forward{sys::resource_forward_op};
  Fake pixel{sys::resource_callback_run};
  Fake cone{effects::particle_spawn_cone_default};
  V3 emitted_at{};
  // The position is copied during the call, as the argument is just a pointer to it.
  Fake emitter{effects::particle_emitter_add, [this](Ctx* c) { emitted_at = get_v3(c->r[4]); }};
  Fake rand{crt::rand};
  Fake score{play::player_add_score};
};

// ---- init ----

TEST_F(GroupBossTest, InitResolvesTheAnimationsAndGeneratesTheMesh) {
  for (int32_t selector : {1, 0, 2}) {
    SCOPED_TRACE(selector);
    // Put back for each round, because the round before left the generated mesh on the node.
    put_u32(kNode + sn::kMesh, kOwnMesh);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(selector));
    // Filling the object with 0xEE first means that a field found zero below was really written by
    // init.
    for (uint32_t k = 0; k < 68; ++k) put_u8(kObject + k, 0xEE);
    resolve.body([](Ctx* c) {
      c->r[3] = c->r[3] == kBossAnimationA ? 3u : c->r[3] == kBossAnimationB ? 4u : 6u;
    });
    const size_t resolves = resolve.count();
    group_boss_init(&c, kNode, kObject);
    // Four lookups for three names: the second name fills two slots, which gives the list {3, 4,
    // 4, 6}.
    ASSERT_EQ(resolve.count() - resolves, 4u);
    EXPECT_EQ(resolve.call(resolves + 0).arg(0), kBossAnimationA);
    EXPECT_EQ(resolve.call(resolves + 1).arg(0), kBossAnimationB);
    EXPECT_EQ(resolve.call(resolves + 2).arg(0), kBossAnimationB);
    EXPECT_EQ(resolve.call(resolves + 3).arg(0), kBossAnimationD);
    EXPECT_EQ(vecmat::words(kObject + bo::kAnimations, 4), (std::vector<uint32_t>{3, 4, 4, 6}));
    // Only selector 1 takes the first start time; 0 and 2 both get the other.
    EXPECT_EQ(RF32(kObject + bo::kStartTime), selector == 1 ? 5.0f : 8.0f);
    EXPECT_EQ(RF32(kObject + bo::kStateTime), 0.0f);
    EXPECT_EQ(RF32(kObject + bo::kFlashTime), 0.0f);
    EXPECT_EQ(RF32(kObject + bo::kDoneTime), 0.0f);
    for (uint32_t b : {bo::kFlashOn, bo::kState, bo::kHitPoints, bo::kMaxHitPoints})
      EXPECT_EQ(R8(kObject + b), 0u) << b;
    EXPECT_EQ(R16(kObject + bo::kParticleCooldown), 0u);
    EXPECT_EQ(RS32(kObject + bo::kShotCooldown), -1);
    EXPECT_EQ(R32(kObject + bo::kLastFrame), 0u);
    EXPECT_EQ(R32(kObject + bo::kCanvas), kCanvas);
    EXPECT_EQ(alloc.calls().back().arg(0), 36u);
    // The same 7 has to come back when the canvas is freed, as the failure and release tests
    // check.
    EXPECT_EQ(alloc.calls().back().arg(1), 7u);
    const FakeCall& g = generate.calls().back();
    EXPECT_EQ(g.arg(0), kBossMeshName);
    EXPECT_EQ(int32_t(g.arg(1)), 256);
    EXPECT_EQ(int32_t(g.arg(2)), 1);
    // For byte-sized arguments only the low eight bits of the register are compared.
    EXPECT_EQ(g.arg(3) & 0xFF, 1u);
    EXPECT_EQ(g.arg(4), kCanvas);
    EXPECT_EQ(g.arg(5) & 0xFF, 0u);
    EXPECT_EQ(float(g.farg(0)), 2.0f);
    EXPECT_EQ(R32(kNode + sn::kMesh), kGenMesh);
    EXPECT_EQ(rgba.calls().back().arg(0), kGenMesh);
    EXPECT_EQ(rgba.calls().back().arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(R32(kGenMesh + ms::kFlags), 323u);
  }
}

TEST_F(GroupBossTest, InitWithAMissingAnimationMakesNothing) {
  for (uint32_t missing : {kBossAnimationA, kBossAnimationB, kBossAnimationD}) {
    for (uint32_t k = 0; k < 68; ++k) put_u8(kObject + k, 0);
    // 99 marks a start time that init has not touched; it must still be there when a lookup
    // returns -1.
    put_f32(kObject + bo::kStartTime, 99.0f);
    resolve.body([missing](Ctx* c) { c->r[3] = c->r[3] == missing ? uint32_t(-1) : 5u; });
    group_boss_init(&c, kNode, kObject);
    EXPECT_EQ(RF32(kObject + bo::kStartTime), 99.0f);
    EXPECT_EQ(R32(kObject + bo::kCanvas), 0u);
    EXPECT_EQ(R32(kNode + sn::kMesh), kOwnMesh);
    EXPECT_EQ(RS32(kObject + bo::kShotCooldown), -1);  // the fields are set first
  }
  // The counts cover all three rounds, so no single missing name lets init reach the allocation.
  EXPECT_EQ(alloc.count() + generate.count() + rgba.count(), 0u);
}

TEST_F(GroupBossTest, InitWithoutMemoryForTheCanvasOrTheMeshLeavesTheBossInert) {
  // Every animation resolves here, so init gets as far as the allocation that is made to fail.
  resolve.returns(2);
  // No canvas: no mesh is generated, the node keeps its own.
  alloc.returns(0);
  group_boss_init(&c, kNode, kObject);
  EXPECT_EQ(generate.count(), 0u);
  EXPECT_EQ(R32(kObject + bo::kCanvas), 0u);
  EXPECT_EQ(R32(kNode + sn::kMesh), kOwnMesh);
  // No mesh: the canvas goes back to the heap.
  alloc.returns(kCanvas);
  generate.returns(0);
  group_boss_init(&c, kNode, kObject);
  // The pointer must be cleared along with the free; otherwise a later release would free the same
  // canvas again.
  EXPECT_EQ(R32(kObject + bo::kCanvas), 0u);
  EXPECT_EQ(R32(kNode + sn::kMesh), kOwnMesh);
  ASSERT_EQ(free_.count(), 1u);
  EXPECT_EQ(free_.call(0).arg(0), kCanvas);
  EXPECT_EQ(free_.call(0).arg(1), 7u);
  EXPECT_EQ(rgba.count(), 0u);
}

// ---- release ----

TEST_F(GroupBossTest, ReleaseFreesWhatInitMade) {
  struct Case {
    uint32_t instance, canvas, shape, mesh;
  };
  // The cases vary two independent questions. An instance table alone decides the detach, while
  // the canvas decides whether shape and mesh are given up.
  for (const Case& k : {Case{0x80509000u, kCanvas, kShape, kGenMesh}, Case{0, kCanvas, 0, 0},
                        Case{0x80509000u, 0, kShape, kGenMesh}, Case{0, 0, 0, kGenMesh}}) {
    put_u32(kNode + sn::kInstanceTable, k.instance);
    put_u32(kObject + bo::kCanvas, k.canvas);
    put_u32(kNode + sn::kBlock, k.shape);
    put_u32(kNode + sn::kMesh, k.mesh);
    const size_t detaches = detach.count(), frees = free_.count(), destroys = destroy.count();
    group_boss_release(&c, kNode, kObject);
    EXPECT_EQ(detach.count() - detaches, k.instance != 0 ? 1u : 0u);
    // Without a canvas, init never put a generated mesh on the node, so the mesh found there is
    // not the boss's to destroy.
    if (k.canvas == 0) {
      EXPECT_EQ(free_.count(), frees);
      EXPECT_EQ(destroy.count(), destroys);
      EXPECT_EQ(R32(kNode + sn::kMesh), k.mesh);
      EXPECT_EQ(R32(kNode + sn::kBlock), k.shape);
      continue;
    }
    std::vector<std::pair<uint32_t, uint32_t>> freed;
    for (size_t i = frees; i < free_.count(); ++i)
      freed.push_back({free_.call(i).arg(0), free_.call(i).arg(1)});
    std::vector<std::pair<uint32_t, uint32_t>> want;
    // The shape is freed before the canvas, and each with its own second argument, 4 and 7.
    if (k.shape) want.push_back({k.shape, 4});
    want.push_back({kCanvas, 7});
    EXPECT_EQ(freed, want);
    EXPECT_EQ(destroy.count() - destroys, k.mesh != 0 ? 1u : 0u);
    if (k.mesh) {
      EXPECT_EQ(destroy.calls().back().arg(0), kNode + sn::kMesh);
    }
    EXPECT_EQ(R32(kNode + sn::kMesh), 0u);
    EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
    EXPECT_EQ(R32(kObject + bo::kCanvas), 0u);
  }
}

// ---- hit ----

TEST_F(GroupBossTest, DamageDependsOnTheShotFlags) {
  struct Case {
    uint32_t flags;
    int8_t max;
    int8_t damage;
  };
  pixel.returns(0x10);
  // 1 is not a multiple of 6, so these surviving hits start no emitter.
  rand.returns(1);
  // 0x800 takes half the maximum, rounded down (35 gives 17), and wins over 0x40 when both are
  // set. 0x40 or 0x80 takes 7, and 0x20, 0x200 or 0x400 takes 2, whatever the maximum; other flags
  // take 1.
  for (const Case& k :
       {Case{0x800, 50, 25}, Case{0x800, 35, 17}, Case{0x840, 50, 25}, Case{0x40, 50, 7},
        Case{0x80, 35, 7}, Case{0x20, 50, 2}, Case{0x200, 50, 2}, Case{0x400, 50, 2},
        Case{0x0, 50, 1}, Case{0x101, 50, 1}, Case{0x10000, 50, 1}}) {
    SCOPED_TRACE(k.flags);
    // From 40 points even the largest damage, 25, leaves 15, so each case is a survived hit.
    ready(40, k.max);
    put_f32(kObject + bo::kFlashTime, 0.0f);
    const size_t cones = cone.count();
    EXPECT_EQ(hit(0, k.flags), 0u);
    EXPECT_EQ(RS8(kObject + bo::kHitPoints), 40 - k.damage);
    EXPECT_EQ(RF32(kObject + bo::kFlashTime), 0.4f);
    ASSERT_EQ(cone.count(), cones + 1);
    const FakeCall& p = cone.calls().back();
    EXPECT_EQ(int32_t(p.arg(0)), 1);
    EXPECT_EQ(p.arg(1) & 0xFF, 0u);
    EXPECT_EQ(p.arg(2), kPoint);
    EXPECT_EQ(p.arg(3), kVector);
    EXPECT_EQ(p.arg(4), 30u);
    EXPECT_EQ(float(p.farg(0)), 1.5f);
    EXPECT_EQ(float(p.farg(1)), 0.3f);
  }
  EXPECT_EQ(score.count(), 0u);
}

TEST_F(GroupBossTest, TheHitIsTestedAgainstThePixelOfTheCurrentFrame) {
  ready(40, 50, 2, 11);
  pixel.returns(0x300);  // low byte 0: transparent
  EXPECT_EQ(hit(0, 0), 0u);
  // The hit point in local space, then the pixel of the state's animation.
  ASSERT_EQ(to_pixels.count(), 1u);
  EXPECT_EQ(to_pixels.call(0).arg(0), kCanvas);
  EXPECT_EQ(float(to_pixels.call(0).farg(0)), 1.0f);
  EXPECT_EQ(float(to_pixels.call(0).farg(1)), 3.0f);
  ASSERT_EQ(forward.count(), 1u);
  // The animation id 4 picks the table entry, while the frame number 11 goes along as an argument.
  EXPECT_EQ(forward.call(0).arg(0), sys::kFrameAnimationTable + 4 * sys::media_record::kSize);
  EXPECT_EQ(forward.call(0).arg(1), 11u);
  EXPECT_EQ(int32_t(forward.call(0).arg(2)), 7);
  EXPECT_EQ(int32_t(forward.call(0).arg(3)), -9);
  ASSERT_EQ(pixel.count(), 1u);
  EXPECT_EQ(pixel.call(0).arg(0), kOwnMesh);
  EXPECT_EQ(pixel.call(0).arg(1), 11u);
  EXPECT_EQ(int32_t(pixel.call(0).arg(2)), 7);
  EXPECT_EQ(int32_t(pixel.call(0).arg(3)), -9);
  // A transparent pixel counts as a miss: no cue and no damage.
  EXPECT_EQ(cues.play.count(), 0u);
  EXPECT_EQ(R8(kObject + bo::kHitPoints), 40u);
  // A solid pixel plays the hit cue.
  pixel.returns(0x1);
  rand.returns(1);
  hit(0, 0);
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(0), kReactionCueBank);
  EXPECT_EQ(cues.play.call(0).arg(1), kBossHitCue);
  EXPECT_EQ(R8(kObject + bo::kHitPoints), 39u);
}

TEST_F(GroupBossTest, NothingHappensWithoutNodeCanvasOrHitPoints) {
  pixel.returns(0xFF);
  ready(40, 50);
  EXPECT_EQ(group_boss_hit(&c, 0, kPoint, kVector, kObject, 0, 0), 0u);
  // With no canvas the hit returns before the pixel lookup, so even a solid pixel has no effect.
  put_u32(kObject + bo::kCanvas, 0);
  EXPECT_EQ(hit(0, 0), 0u);
  EXPECT_EQ(pixel.count() + cues.play.count(), 0u);
  // No hit points yet: the cue plays, nothing else.
  ready(0, 0);
  hit(0, 0x800);
  EXPECT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(R8(kObject + bo::kHitPoints), 0u);
  // The random number is not drawn either, so such a hit leaves the sequence of draws unchanged.
  EXPECT_EQ(cone.count() + score.count() + rand.count(), 0u);
}

TEST_F(GroupBossTest, OneInSixSurvivedHitsStartsAnEmitterAtTheLocalPoint) {
  pixel.returns(0x20);
  // The draw is masked to 15 bits before the test for a multiple of 6. 0x800C becomes 12 and
  // emits, though unmasked it would leave 2; 0x7FFF is 32767, which leaves 1 and does not.
  for (uint32_t r : {0u, 6u, 0x8000u + 12u, 1u, 5u, 0x7FFFu}) {
    SCOPED_TRACE(r);
    ready(40, 50);
    rand.returns(r);
    const size_t emitters = emitter.count();
    hit(0, 0);
    const bool want = (r & 0x7FFF) % 6 == 0;
    ASSERT_EQ(emitter.count() - emitters, want ? 1u : 0u);
    if (!want) continue;
    const FakeCall& e = emitter.calls().back();
    EXPECT_EQ(int32_t(e.arg(0)), 31);
    // The point is given in the node's space, and the node itself goes along as the fourth
    // argument.
    EXPECT_EQ(emitted_at, (V3{1, 3, 0}));
    EXPECT_EQ(e.arg(2), math::kImgUnitY);
    EXPECT_EQ(e.arg(3), kNode);
    const float want_f[6] = {0.6f, 0.0f, 0.9f, 0.75f, 1.5f, 0.0f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(float(e.farg(i)), want_f[i]) << i;
  }
}

TEST_F(GroupBossTest, TheLastHitPaysTheShootingPlayer) {
  struct Case {
    int32_t player;
    int8_t hp;
    uint32_t flags;
  };
  pixel.returns(0x40);
  // Hit points stop at 0: with 3 left, a shot of 7 would give -4, yet the byte must read 0. The
  // other cases land on 0 exactly, among them 25 left against half of 50.
  for (const Case& k : {Case{0, 1, 0}, Case{1, 7, 0x40}, Case{1, 3, 0x40}, Case{-1, 1, 0},
                        Case{2, 2, 0x20}, Case{0, 25, 0x800}}) {
    SCOPED_TRACE(k.player);
    ready(k.hp, 50);
    // Both players start from the same known values, so a payment to the wrong one would show.
    for (uint32_t p : {0u, 1u}) {
      put_u16(play::player(p) + boss_player::kBossWins, 4);
      put_f32(play::player(p) + pr::kTimer70, 3.0f);
    }
    const size_t scores = score.count(), cones = cone.count();
    EXPECT_EQ(hit(k.player, k.flags), 0u);
    EXPECT_EQ(R8(kObject + bo::kHitPoints), 0u);
    // The last hit throws no cone; those particles belong to hits the boss survives.
    EXPECT_EQ(cone.count(), cones);
    // Only 0 and 1 name a player record. For -1 and 2 the boss still drops to 0, but nobody is
    // paid.
    const bool pays = k.player == 0 || k.player == 1;
    ASSERT_EQ(score.count() - scores, pays ? 1u : 0u);
    for (uint32_t p : {0u, 1u}) {
      const bool paid = pays && uint32_t(k.player) == p;
      EXPECT_EQ(R16(play::player(p) + boss_player::kBossWins), paid ? 5u : 4u);
      EXPECT_EQ(RF32(play::player(p) + pr::kTimer70), paid ? 0.0f : 3.0f);
    }
    if (!pays) continue;
    EXPECT_EQ(score.calls().back().arg(0), uint32_t(k.player));
    // The payment is a flat 2500, whatever damage the last shot did.
    EXPECT_EQ(int32_t(score.calls().back().arg(1)), 2500);
    EXPECT_EQ(score.calls().back().arg(2) & 0xFF, 1u);
  }
}
}  // namespace
