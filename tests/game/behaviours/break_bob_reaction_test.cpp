/*
 * Checks the hit and step routines of the break bob object against records laid out by hand in
 * guest memory. A hit on an intact object swaps the node's mesh for the partner, queries nearby
 * candidates, spawns effects and installs the step routine. Each step then advances a clock that
 * drives the rocking, the second spawn and the end. Fakes stand in for the queries, the aiming,
 * the player events and the spawner, and record their arguments. Several expectations are exact
 * single-precision bit patterns, so the order of the arithmetic matters as much as its result.
 */
#include "game/behaviours/break_bob_reaction.h"

#include <bit>
#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/random.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/play/session_timeline.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_states.h"
#include "game/pools/shared_utilities.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace bb = break_bob_object;
namespace ce = pools::candidate_entry;

// kOwn serves both as the address of the object's own mesh and as the place of its name text,
// which SetUp writes there.
constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kOwn = 0x80500400u;
constexpr uint32_t kPartner = 0x80500500u, kPoint = 0x80500600u;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
// These values are exact in binary, so sums such as 2 - kLowA = 1.9375 carry no rounding and can
// be compared for equality.
constexpr float kLowA = 0.0625f, kLowB = 0.125f, kEnd = 3.0f, kSecond = 1.5f, kWrap = 6.25f;
constexpr float kRadius = 2.0f;

// One recorded spawner call. The defaulted comparison takes floats exactly, with no tolerance, so
// an expected size or position must be computed with the same rounding as the routine's.
struct Spawn {
  uint32_t name;
  V3 at;
  float size, scale, life;
  uint32_t priority;
  bool operator==(const Spawn&) const = default;
};

class BreakBobReactionTest : public ReactionTest {
 protected:
  // Leaves an intact object: the node shows the own mesh, the hit routine is installed and the
  // condition word is 1. Tests change only what they are about.
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionOne, 1.0f);
    put_f32(kImgReactionFullTurn, kWrap);
    put_f32(kImgWindowCloseA, 21.0f);
    put_f32(kImgReactionHalf, 0.5f);
    put_f32(kImgReactionBurstSpeed, 22.0f);
    put_f32(kImgWobbleStep, kLowB);
    // This 7 and the 8 of kImgBreakCloseRadius come back as the float arguments of the first and
    // second candidate query, which shows which constant each query read.
    put_f32(kImgBossBlastSize, 7.0f);
    put_f32(kImgFlightTime, kEnd);
    put_f32(kImgBlastAngle, 23.0f);
    put_f32(kImgWobbleAngle, kLowA);
    put_f32(kImgRockRate, 3.0f);
    put_f32(kImgHopBurstAngle, 24.0f);
    put_f32(kImgRockAmplitude, 2.0f);
    put_f32(kImgHopTurnRate, 0.25f);
    put_f32(kImgSpawnLife, 9.0f);
    put_f32(kImgBreakCloseRadius, 8.0f);
    put_f32(kImgBreakSpawnHeight, 0.75f);
    put_f32(kImgBreakSecondSpawnTime, kSecond);
    put_f32(kImgBobHeight, 4.0f);
    put_f32(kImgBobBase, 0.5f);
    // The view point lies on the negative z side of the hit point, so the first spawn of a break
    // is expected at z = 3 - 0.5, moved towards the viewer.
    put_v3(kViewPoint, {0, 0, -10});
    put_v3(kPoint, {0, 0, 0});  // d = (0, 0, 0.5)
    put_v3(kNode + sn::kPosition, {1, 2, 3});
    put_u32(kNode + sn::kMesh, kOwn);
    put_u32(kObject + group_object::kOwnMesh, kOwn);
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_f32(kPartner + mesh::mesh_object::kRadius, kRadius);
    put_str(kOwn, "plain");
    // Above 0 this word selects the rich spawn and the second spawn of a break; at 0 a hit makes
    // the plain spawn alone.
    put_u32(play::kConditionWord, 1);
    put_u32(kObject + group_object::kHitRoutine, break_bob_hit.addr);
    // Fills the pool's pointer table so that an index can be read back from an aimed address:
    // entry 5 is 0x80580000 + 0x200 x 5 = 0x80580A00.
    for (uint32_t i = 0; i < 20; ++i)
      put_u32(pools::kPoolBObjects + 4 * i, 0x80580000u + 0x200 * i);
  }
  // Calls the routine directly, not through the object's hit routine field, so a test can hit
  // again after the break has cleared that field. A player of -1 means no player.
  uint8_t hit(int32_t player) { return break_bob_hit(&c, kNode, kPoint, 0, kObject, player, 0); }
  // Records for the next queries: (source kind, index) each.
  void results(std::vector<std::pair<int32_t, uint32_t>> first, int32_t second) {
    first_results = std::move(first);
    second_count = second;
  }

  std::vector<std::pair<int32_t, uint32_t>> first_results;
  int32_t second_count = 0;
  // Compares with case, unlike the routine it replaces, which is enough because the names written
  // by these tests are all lower case.
  Fake names{pools::str_equal_nocase,
             [](Ctx* c) { c->r[3] = get_str(c->r[3]) == get_str(c->r[4]) ? 1u : 0u; }};
  // Answers by the mask in r4. The query with mask 0x01 gets only a count, so the records of the
  // first query stay in the shared result table; any other mask writes first_results there.
  Fake collect{pools::candidate_positions_collect, [this](Ctx* c) {
                 if (c->r[4] == 0x01) {
                   c->r[3] = uint32_t(second_count);
                   return;
                 }
                 for (size_t k = 0; k < first_results.size(); ++k) {
                   const uint32_t r = pools::kCandidateResults + ce::kSize * uint32_t(k);
                   put_u32(r + ce::kSourceKind, uint32_t(first_results[k].first));
                   put_u32(r + ce::kIndex, first_results[k].second);
                 }
                 c->r[3] = uint32_t(first_results.size());
               }};
  Fake aim{pools::object_pool_b_aim};
  Fake hub{play::player_event_hub};
  std::vector<Spawn> spawns;
  // The name, position and three floats come in registers. The priority is read at r1 + 8, where
  // the calling convention puts the first argument that no longer fits in r3 to r10.
  Fake spawner{defs::spawner_spawn, [this](Ctx* c) {
                 EXPECT_EQ(int32_t(c->r[3]), 1);
                 EXPECT_EQ(c->r[9], 255u);
                 spawns.push_back({c->r[4], get_v3(c->r[5]), float(c->f[1][0]), float(c->f[2][0]),
                                   float(c->f[3][0]), R32(c->r[1] + 8)});
               }};
  Fake cone{effects::particle_spawn_cone_default};
};

TEST_F(BreakBobReactionTest, TheBreakingHitAimsThePooledObjectsAndTellsThePlayer) {
  // Records 0 and 2 have source kind 1 and record 1 has not, so the aims expected below are pool
  // entries 5 and 7.
  results({{1, 5}, {4, 6}, {1, 7}}, 2);
  // A pooled record past the three collected is not aimed.
  put_u32(pools::kCandidateResults + ce::kSize * 3 + ce::kSourceKind, 1);
  put_u32(pools::kCandidateResults + ce::kSize * 3 + ce::kIndex, 8);
  // The spawn height 1 + 1.3 x 1/3 rounds the product first: 0x3FB77778, not ...77.
  put_f32(kPartner + mesh::mesh_object::kRadius, 1.3f);
  put_f32(kImgBreakSpawnHeight, 1.0f / 3);
  put_f32(kNode + sn::kPosition + 4, 1.0f);
  // Player 1 is the last one told.
  EXPECT_EQ(hit(1), 1u);
  EXPECT_EQ(RS8(kObject + bb::kState), kBreakBobBroken);
  EXPECT_EQ(R32(kNode + sn::kMesh), kPartner);
  // The break clears the hit routine and installs the step routine, which hands the object over
  // from hits to frames.
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), break_bob_step.addr);
  ASSERT_EQ(collect.count(), 2u);
  EXPECT_EQ(collect.call(0).arg(0), kNode + sn::kWorldPosition);
  EXPECT_EQ(collect.call(0).arg(1), 0x02u);
  EXPECT_EQ(collect.call(0).arg(2), 64u);
  EXPECT_EQ(collect.call(0).farg(0), 7.0);
  EXPECT_EQ(collect.call(1).farg(0), 8.0);
  // Only the pooled objects (source 1) are aimed.
  ASSERT_EQ(aim.count(), 2u);
  EXPECT_EQ(aim.call(0).arg(0), 0x80580000u + 0x200 * 5);
  EXPECT_EQ(aim.call(1).arg(0), 0x80580000u + 0x200 * 7);
  EXPECT_EQ(aim.call(1).arg(1), kNode + sn::kWorldPosition);
  ASSERT_EQ(hub.count(), 2u);
  EXPECT_EQ(hub.call(0).arg(0), 1u);
  EXPECT_EQ(hub.call(0).arg(1), 3u);
  EXPECT_EQ(hub.call(1).arg(0), 1u);
  EXPECT_EQ(hub.call(1).arg(1), 2u);
  EXPECT_EQ(hub.call(1).arg(2), 0u);
  // Two spawns with the setting above 0, sized by the partner mesh.
  const V3 p1{1, 1 + kLowB, 3 - 0.5f}, p2{1, std::bit_cast<float>(0x3FB77778u), 3};
  // Both sizes are the flight time times the partner's radius, 3 x 1.3. Only the second spawn
  // carries the life of 9 from kImgSpawnLife.
  EXPECT_EQ(spawns, (std::vector<Spawn>{{kBreakBobSpawnRich, p1, kEnd * 1.3f, 0, 0, 127},
                                        {kReactionSpawnName, p2, kEnd * 1.3f, 0, 9, 127}}));
  ASSERT_EQ(cone.count(), 2u);
  EXPECT_EQ(cone.call(0).arg(3), kViewAxis);
  EXPECT_EQ(cone.call(1).arg(3), math::kImgUnitY);
  EXPECT_EQ(cone.call(1).farg(1), 24.0);
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(1), kBreakBobCue);
}

TEST_F(BreakBobReactionTest, AnAimThatPicksAnewChangesTheRecordsTheLoopReadsNext) {
  results({{1, 5}, {1, 6}}, 0);
  // Rewrites record 1 while record 0 is being aimed. The loop has to read each record after the
  // previous aim returns: the second aim goes to entry 9, where a copy taken beforehand would give
  // entry 6.
  aim.body([](Ctx*) {
    put_u32(pools::kCandidateResults + ce::kSize + ce::kSourceKind, 1);
    put_u32(pools::kCandidateResults + ce::kSize + ce::kIndex, 9);
  });
  hit(-1);
  ASSERT_EQ(aim.count(), 2u);
  EXPECT_EQ(aim.call(1).arg(0), 0x80580000u + 0x200 * 9);
  // No player: neither notification.
  EXPECT_EQ(hub.count(), 0u);
}

TEST_F(BreakBobReactionTest, TheOwnMeshNameSetsTheHeightFix) {
  struct Case {
    const char* name;
    float y;
  };
  put_str(kBreakBobMeshKeep, "keep");
  put_str(kBreakBobMeshLowA, "lowa");
  put_str(kBreakBobMeshLowB, "lowb");
  for (const Case& k :
       {Case{"keep", 2}, Case{"lowa", 2 - kLowA}, Case{"lowb", 2 - kLowB}, Case{"plain", 2}}) {
    SCOPED_TRACE(k.name);
    put_str(kOwn, k.name);
    // The previous hit left the partner shown, the state broken and the height possibly lowered.
    // Without restoring all three, the next case would be refused or start from the wrong height.
    put_u32(kNode + sn::kMesh, kOwn);
    put_u8(kObject + bb::kState, 0);
    put_f32(kNode + sn::kPosition + 4, 2);
    hit(0);
    EXPECT_EQ(RF32(kNode + sn::kPosition + 4), k.y);
  }
}

TEST_F(BreakBobReactionTest, ABrokenObjectIgnoresHitsAndAShownPartnerSkipsTheBreak) {
  // A refused hit returns 0 and leaves the state and the hit routine as they were, with no spawn
  // and no cue.
  for (int8_t s : {kBreakBobBroken, kBreakBobSecondSpawn, kBreakBobDone}) {
    put_u8(kObject + bb::kState, uint8_t(s));
    EXPECT_EQ(hit(0), 0u);
    EXPECT_EQ(RS8(kObject + bb::kState), s);
  }
  EXPECT_EQ(spawns.size(), 0u);
  EXPECT_EQ(cues.play.count(), 0u);
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), break_bob_hit.addr);
  // Any other state counts as intact; the partner already shown: no fix, no query, result 0.
  put_u8(kObject + bb::kState, 0xFF);
  put_u32(kNode + sn::kMesh, kPartner);
  put_u32(play::kConditionWord, 0);
  // The result is 0 here too, yet the state still becomes broken, the step routine is installed
  // and the cue plays. The return value alone does not tell a refused hit from this one.
  EXPECT_EQ(hit(0), 0u);
  EXPECT_EQ(RS8(kObject + bb::kState), kBreakBobBroken);
  EXPECT_EQ(collect.count(), 0u);
  EXPECT_EQ(hub.count(), 0u);
  EXPECT_EQ(RF32(kNode + sn::kPosition + 4), 2.0f);
  // A setting of 0: one spawn at the node position.
  EXPECT_EQ(spawns,
            (std::vector<Spawn>{{kBreakBobSpawnPlain, {1, 2, 3}, kEnd * kRadius, 0, 0, 127}}));
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), break_bob_step.addr);
  EXPECT_EQ(cues.play.count(), 1u);
}

TEST_F(BreakBobReactionTest, AFrameBobsAndRocksByTheLinearFactor) {
  put_u32(kNode + sn::kMesh, kPartner);
  put_v3(kNode + sn::kAngles, {0, 0, 0});
  // The clock comes first and the phase second: the step of 0.5 brings the clock to 1, so e is 0.5
  // and the phase goes from 6 to 6.125.
  put_floats(kObject, {0.5f, 6.0f, 0, 0});
  put_u8(kObject + bb::kState, uint8_t(kBreakBobBroken));
  // The row's height is row + (0.1 - 0.3), and the rotation's origin is zeroed whatever the
  // stack held.
  put_f32(kImgBobBase, 0.3f);
  put_f32(kNode + sn::kPosition + 4, 0.1f);
  // Fills the stack below the top with bytes that read as floats of about 0.747, so a rotation
  // origin left unset would show in the matrix.
  mem_fill(kTestStackTop - 0x400, 0x3F, 0x400);
  break_bob_step(&c, kNode, kObject, 0.5f);
  const float t = 1.0f, e = 1 - 0.5f * t;
  const float swing = e * 2.0f * std::sin(t * 3.0f);
  const float bob = 4.0f * std::fabs(std::sin(swing));
  float phase = 6.0f + e * 0.25f;  // 6.125: below the wrap
  EXPECT_EQ(RF32(kObject + bb::kClock), t);
  EXPECT_EQ(RF32(kObject + bb::kSwing), swing);
  EXPECT_EQ(RF32(kObject + bb::kBob), bob);
  EXPECT_EQ(RF32(kObject + bb::kPhase), phase);
  M44 base = vecmat::kIdentity44;
  base[13] = bob + 0.3f;
  M44 want = mul44(base, angles_rotation({0, 0, 0}, {0, phase, swing}, 2));
  want[12] += 1;
  want[13] += 0.1f - 0.3f;  // 0x3F29A0B2, not ...B3 summed from the left
  want[14] += 3;
  EXPECT_EQ(get_m44(kNode + sn::kMatrix), want);
  EXPECT_EQ(spawns.size(), 0u);
  // The next frame passes the wrap once.
  break_bob_step(&c, kNode, kObject, 0.0f);
  // 6.125 + 0.125 is exactly the wrap of 6.25, so reaching the limit already wraps and leaves 0.
  // The phase moves on although the time step is 0, since its increment is per frame and not
  // scaled by time.
  EXPECT_EQ(RF32(kObject + bb::kPhase), phase + e * 0.25f - kWrap);
}

// Each product rounds to single: at t = 0.2 + 0.7, e = 1 - 0.7 x t is 0x3EBD70A4 (...A5 with
// the product unrounded); the swing (e x 1/3) x 0.3 is 0x3D178D50 (...51 in double or as
// e x (1/3 x 0.3), ...52 from the unrounded e); the phase 0.1 + e x 1/3 is 0x3E64B17E (...7F
// in double, ...80 from the unrounded e).
TEST_F(BreakBobReactionTest, TheSwingAndThePhaseRoundInTheirOrder) {
  put_f32(kImgReactionHalf, 0.7f);
  put_f32(kImgRockAmplitude, 1.0f / 3);
  put_f32(kImgHopTurnRate, 1.0f / 3);
  // A fixed sine keeps the library's own rounding out of the expected bits, leaving only the order
  // of the multiplications to decide them.
  Fake sine{math::trig_sin, [](Ctx* c) { vecmat::set_f1(c, 0.3f); }};
  put_u32(kNode + sn::kMesh, kPartner);
  put_floats(kObject, {0.2f, 0.1f, 0, 0});
  put_u8(kObject + bb::kState, uint8_t(kBreakBobBroken));
  break_bob_step(&c, kNode, kObject, 0.7f);
  EXPECT_EQ(R32(kObject + bb::kSwing), 0x3D178D50u);
  EXPECT_EQ(R32(kObject + bb::kPhase), 0x3E64B17Eu);
}

// Every case steps by 0.5, and both limits are inclusive: 1.0 + 0.5 meets the second spawn time of
// 1.5, and 2.5 + 0.5 meets the flight time of 3. A broken object that passes both in one step
// still spawns before it is done, while the unknown state 7 ends in state 0 without a spawn.
TEST_F(BreakBobReactionTest, TheSecondSpawnAndTheEndFollowTheClock) {
  put_u32(kNode + sn::kMesh, kPartner);
  struct Case {
    float clock;
    int8_t state;
    int8_t after;
    size_t spawned;
    bool ends;
    uint32_t setting = 1;
  };
  for (const Case& k :
       {Case{0.0f, kBreakBobBroken, kBreakBobBroken, 0, false},
        Case{1.0f, kBreakBobBroken, kBreakBobSecondSpawn, 1, false},
        Case{1.0f, kBreakBobBroken, kBreakBobSecondSpawn, 1, false, 0},  // the plain spawn
        Case{1.0f, kBreakBobSecondSpawn, kBreakBobSecondSpawn, 0, false},
        Case{2.5f, kBreakBobSecondSpawn, kBreakBobDone, 0, true},
        Case{2.5f, kBreakBobBroken, kBreakBobDone, 1, true}, Case{2.5f, 7, 0, 0, true}}) {
    // Packs the case into one number for the failure message: clock 2.5, state 7 and setting 1
    // give 250 + 7 + 1000 = 1257.
    SCOPED_TRACE(k.clock * 100 + k.state + k.setting * 1000);
    put_u32(play::kConditionWord, k.setting);
    put_f32(kObject + bb::kClock, k.clock);
    put_u8(kObject + bb::kState, uint8_t(k.state));
    // Put back for each case, because a case that ends clears it and the check below would then
    // pass or fail on the leftover.
    put_u32(kObject + group_object::kStepRoutine, break_bob_step.addr);
    spawns.clear();
    break_bob_step(&c, kNode, kObject, 0.5f);
    EXPECT_EQ(RS8(kObject + bb::kState), k.after);
    ASSERT_EQ(spawns.size(), k.spawned);
    if (k.spawned) {
      const uint32_t name = k.setting > 0 ? kBreakBobSpawnRich : kBreakBobSpawnPlain;
      EXPECT_EQ(spawns[0], (Spawn{name, {1, 2, 3}, kEnd * kRadius, 0, 0, 127}));
    }
    // The end clears the step routine; until then it must stay installed for the next frame.
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.ends ? 0u : break_bob_step.addr);
  }
}
}  // namespace
