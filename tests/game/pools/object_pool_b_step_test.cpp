// The per-frame step of the pool's objects: state handlers, clocks, script entries, path keys,
// placement and animation.
#include <bit>
#include <cmath>
#include <vector>

#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/flow_setup.h"
#include "game/math/node_tree.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/mesh/quad_points.h"
#include "game/pools/named_resources.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/session_hooks.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "tests/game/pools/object_pool_b_fixture.h"

namespace {
using namespace pool_test;

// Handler words of the state table, by state (the table is game data; the test's mapping).
constexpr uint32_t kSparks = 0x80009470, kFade = 0x8000947C, kBurst = 0x800094A0,
                   kPieces = 0x800094C4, kOneShot = 0x800095EC, kDrop = 0x800096D8,
                   kWait = 0x80009758, kVanish = 0x80009780, kSparks2 = 0x80009798,
                   kFadeOut = 0x800097A4, kFadeHit = 0x8000987C, kDormant = 0x80009974;

// The per-frame step with every neighbour faked.
class UpdateTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    put_u32(kObj + po::kEntryIndex, 0);
    put_u32(kObj + po::kPathIndex, 0);
    put_u8(kObj + po::kPendingScript, 255);
    put_u32(kObj + po::kHitX, kNone);
    put_u32(kObj + po::kHitY, kNone);
    animate.returns(1);
    script.returns(0);
    path.returns(0);
  }
  void handler(uint32_t s, uint32_t word) {
    put_u32(kObj + po::kState, s);
    put_u32(pools::kPoolBStateHandlers + 4 * s, word);
  }
  uint32_t step(float a = 0.5f, float b = 0.25f) {
    return pools::object_pool_b_update(&c, kObj, a, b);
  }
  // A fading object before its step: active, its node's mesh kInst, in state s with the fade's
  // handler word, its state timer and age as given.
  void fading(uint32_t s, uint32_t word, float timer, float age) {
    put_u16(kObj + po::kFlags, po::kFlagActive);
    put_u32(kRes + sn::kMesh, kInst);
    handler(s, word);
    put_f32(kObj + po::kStateTimer, timer);
    put_f32(kObj + po::kAge, age);
  }
  Fake script{pools::object_pool_b_run_script};
  Fake path{pools::object_pool_b_follow_path};
  Fake place{pools::object_pool_b_place_instance};
  Fake shape{math::shape_transform_to_world};
  Fake animate{pools::object_pool_b_animate};
  Fake sparks{pools::object_pool_b_emit_sparks};
  Fake unlink{sys::object_unlink_from_owner};
  Fake detach{sys::instance_detach};
  Fake mrel{mesh::mesh_release};
};

TEST_F(UpdateTest, InactiveOrNullRecordsAreNotTouched) {
  EXPECT_EQ(pools::object_pool_b_update(&c, 0u, 1.0f, 1.0f), 0u);
  put_u16(kObj + po::kFlags, po::kFlagLeaving);
  put_f32(kObj + po::kAge, 3.0f);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(RF32(kObj + po::kAge), 3.0f);
  EXPECT_EQ(script.count() + path.count() + place.count(), 0u);
}

TEST_F(UpdateTest, ClocksAdvanceByTheStepOfTheObjectsKind) {
  struct Case {
    uint16_t flags;
    float timer, hit_clock, countdown;
    float want_step, want_timer, want_hit_clock, want_countdown;
  };
  const Case cases[] = {
      {po::kFlagActive, 1.0f, 0.0f, 1.0f, 0.25f, 1.25f, 0.25f, 0.75f},
      {po::kFlagActive | po::kFlagLeaving, 1.0f, -1.0f, 0.25f, 0.5f, 1.5f, -1.0f, 0.0f},
      {po::kFlagActive, -1.0f, 2.0f, 0.0f, 0.25f, -1.0f, 2.25f, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    handler(1, kDormant);
    put_u32(kObj + po::kState, 12);  // no handler
    put_u16(kObj + po::kFlags, k.flags);
    put_f32(kObj + po::kStateTimer, k.timer);
    put_f32(kObj + po::kHitClock, k.hit_clock);
    put_f32(kObj + po::kCountdown, k.countdown);
    put_floats(kObj + po::kScriptTime, {1.0f, 2.0f});
    put_f32(kObj + po::kAge, 3.0f);
    put_f32(kObj + po::kActCheckClock, 4.0f);
    const size_t before = path.count();
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(RF32(kObj + po::kStateTimer), k.want_timer);
    EXPECT_EQ(RF32(kObj + po::kScriptTime), 1.0f + k.want_step);
    EXPECT_EQ(RF32(kObj + po::kPathClock), 2.0f + k.want_step);
    EXPECT_EQ(RF32(kObj + po::kAge), 3.0f + k.want_step);
    EXPECT_EQ(RF32(kObj + po::kActCheckClock), 4.0f + k.want_step);
    EXPECT_EQ(RF32(kObj + po::kHitClock), k.want_hit_clock);
    EXPECT_EQ(RF32(kObj + po::kCountdown), k.want_countdown);
    ASSERT_EQ(path.count(), before + 1);
    EXPECT_EQ(path.calls().back().farg(0), k.want_step);
    EXPECT_EQ(animate.calls().back().farg(0), k.want_step);
  }
  // A countdown of exactly the step ends at countdown - step, +0, not at the image's zero
  // (here -0: a store of the constant would show).
  put_f32(pools::kImgZero, -0.0f);
  put_u16(kObj + po::kFlags, po::kFlagActive);
  put_f32(kObj + po::kCountdown, 0.25f);
  step();
  EXPECT_EQ(R32(kObj + po::kCountdown), 0u);
}

TEST_F(UpdateTest, FrameOrderAndInstanceShape) {
  put_u32(kObj + po::kState, 0);
  put_u32(pools::kPoolBStateHandlers, kSparks);
  shape.returns(0x80590000);
  step();
  EXPECT_EQ(
      fake_call_order(),
      (std::vector<uint32_t>{pools::object_pool_b_emit_sparks, pools::object_pool_b_run_script,
                             pools::object_pool_b_follow_path, pools::object_pool_b_place_instance,
                             math::shape_transform_to_world, pools::object_pool_b_animate}));
  EXPECT_EQ(R32(kRes + sn::kBlock), 0x80590000u);
  EXPECT_EQ(shape.call(0).arg(1), 1u);
}

TEST_F(UpdateTest, ScriptResultsAndRetirement) {
  struct Case {
    uint32_t script_result;
    uint32_t entry, path;
    uint16_t extra_flags;
    uint32_t on_screen;
    uint32_t want;
    bool deactivated;
  };
  const Case cases[] = {
      {0x201, 0, 0, 0, 1, 0x201, false},
      {0x800, 0, 0, 0, 1, 0x800, true},
      {0x8000, 0, 0, 0, 1, 0x8000, true},
      {0, kNone, kNone, 0, 1, 0x800, true},
      {0, kNone, 0, 0, 1, 0, false},
      {0x10, 0, 0, po::kFlagCheckStay, 0, 0x810, true},
      {0x10, 0, 0, po::kFlagCheckStay, 1, 0x10, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script_result);
    put_u16(kObj + po::kFlags, po::kFlagActive | k.extra_flags);
    put_u32(kRes + sn::kMesh, kInst);
    put_u32(kObj + po::kState, 12);
    put_u32(kObj + po::kEntryIndex, k.entry);
    put_u32(kObj + po::kPathIndex, k.path);
    script.returns(k.script_result);
    Fake screen(pools::object_pool_b_mesh_on_screen);
    screen.returns(k.on_screen);
    const size_t before = place.count();
    EXPECT_EQ(step(), k.want);
    EXPECT_EQ((flags() & po::kFlagActive) == 0, k.deactivated);
    EXPECT_EQ(place.count() - before, k.deactivated ? 0u : 1u);
    EXPECT_EQ(screen.count(), k.extra_flags ? 1u : 0u);
  }
}

TEST_F(UpdateTest, StateFiveSkipsScriptAndPath) {
  put_u32(kObj + po::kState, 5);
  put_u32(pools::kPoolBStateHandlers + 20, kSparks);
  step();
  EXPECT_EQ(script.count(), 0u);
  EXPECT_EQ(path.count(), 0u);
  EXPECT_EQ(place.count(), 1u);
}

TEST_F(UpdateTest, PinnedPathEntersThePendingScript) {
  put_u32(kObj + po::kState, 12);
  script.body([](Ctx* c) {
    W32(c->r[4], 3);
    c->r[3] = 0;
  });
  put_u8(kObj + po::kPendingScript, 4);
  path.returns(0x100);  // low byte 0: not pinned
  Fake enter(pools::object_pool_b_enter_script);
  step();
  EXPECT_EQ(path.call(0).arg(1), 3u);
  EXPECT_EQ(enter.count(), 0u);
  path.returns(1);
  step();
  ASSERT_EQ(enter.count(), 1u);
  EXPECT_EQ(enter.call(0).arg(1), 4u);
  EXPECT_EQ(R8(kObj + po::kPendingScript), 255u);
}

TEST_F(UpdateTest, UnplayableAnimationReturnsExactlyRetiredAndStaysActive) {
  put_u32(kObj + po::kState, 12);
  script.returns(0x203);
  animate.returns(0x100);
  EXPECT_EQ(step(), 0x800u);
  EXPECT_EQ(flags(), po::kFlagActive);
}

TEST_F(UpdateTest, StateElevenStampsTheStoredHitPoint) {
  put_u32(kObj + po::kState, 11);
  put_u32(pools::kPoolBStateHandlers + 44, kSparks);
  put_u32(kObj + po::kHitX, 12);
  put_u32(kObj + po::kHitY, 34);
  put_u8(kObj + po::kShooter, 1);
  Fake stamp(pools::object_pool_b_stamp_random);
  step();
  ASSERT_EQ(stamp.count(), 1u);
  EXPECT_EQ(stamp.call(0).arg(1), 12u);
  EXPECT_EQ(stamp.call(0).arg(2), 34u);
  EXPECT_EQ(stamp.call(0).arg(3), 1u);
  EXPECT_EQ(R32(kObj + po::kHitX), kNone);
  EXPECT_EQ(R32(kObj + po::kHitY), kNone);
  step();
  EXPECT_EQ(stamp.count(), 1u);
}

TEST_F(UpdateTest, FactorHandlersScaleTheStep) {
  for (uint32_t word : {kFade, kBurst}) {
    handler(2, word);
    put_f32(kObj + po::kStateTimer, 0.0f);
    put_f32(kObj + po::kAge, 0.0f);
    Fake h(word == kFade ? pools::object_pool_b_state_fade : pools::object_pool_b_state_burst,
           [](Ctx* c) {
             WF32(c->r[4], 0.5f);
             c->r[3] = 0x40;
           });
    EXPECT_EQ(step(), 0x40u);
    EXPECT_EQ(RF32(kObj + po::kAge), 0.125f);
    EXPECT_EQ(h.call(0).arg(0), kObj);
  }
}

TEST_F(UpdateTest, WaitHandlerStopsTheClocks) {
  handler(6, kWait);
  put_f32(kObj + po::kStateTimer, 1.0f);
  put_f32(kObj + po::kAge, 2.0f);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(RF32(kObj + po::kAge), 2.0f);
  EXPECT_EQ(RF32(kObj + po::kStateTimer), 1.25f);
  put_f32(kObj + po::kStateTimer, 3.75f);
  EXPECT_EQ(step(), 0x800u);
  EXPECT_EQ(RF32(kObj + po::kAge), 2.25f);
}

TEST_F(UpdateTest, DormantHandlerFreezesTheTimer) {
  handler(7, kDormant);
  put_f32(kObj + po::kStateTimer, 0.0f);
  step();
  EXPECT_EQ(RF32(kObj + po::kStateTimer), -1.0f);
}

TEST_F(UpdateTest, VanishHandlerGetsTheStepAndVisibility) {
  handler(3, kVanish);
  Fake v(pools::object_pool_b_state_vanish, [](Ctx* c) {
    EXPECT_EQ(RF32(c->r[4]), 0.25f);
    EXPECT_EQ(R8(c->r[5]), 1u);
    WF32(c->r[4], 0.0f);
    W8(c->r[5], 0);
    c->r[3] = 0x4;
  });
  put_f32(kObj + po::kAge, 1.0f);
  EXPECT_EQ(step(), 0x4u);
  EXPECT_EQ(RF32(kObj + po::kAge), 1.0f);
  EXPECT_EQ(animate.count(), 0u);
}

TEST_F(UpdateTest, FadeOutRampsAndRetires) {
  struct Case {
    float timer;  // before the step of 0.25
    float want_age_step;
    bool brightness, retired;
    float slope = 0.75f;
  };
  const Case cases[] = {{0.0f, 0.25f * (1.0f - 0.75f * 0.25f), false, false},
                        // 0.25 x (1 - single(0.7f x 0.3f)): an ulp less than in double
                        {0.05f, std::bit_cast<float>(0x3E4A3D70u), false, false, 0.7f},
                        {0.75f, 0.0f, true, false},
                        {1.25f, 0.0f, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    put_f32(pools::kImgFadeSlope, k.slope);
    fading(9, kFadeOut, k.timer, 0.0f);
    Fake bright(mesh::mesh_set_brightness);
    EXPECT_EQ(step(), k.retired ? 0x800u : 0u);
    EXPECT_EQ(bright.count(), k.brightness ? 1u : 0u);
    if (k.brightness) {
      EXPECT_EQ(bright.call(0).arg(0), kInst);
      EXPECT_EQ(bright.call(0).arg(1), uint32_t(int32_t(0.5f * 255.0f)));  // halfway down
      EXPECT_EQ(bright.call(0).arg(2), 1u);
    }
    if (!k.retired) {
      EXPECT_EQ(RF32(kObj + po::kAge), k.want_age_step);
    }
  }
}

// At half time the fade-out ramp has begun: full brightness, no factor.
TEST_F(UpdateTest, FadeOutRampStartsAtHalfTime) {
  fading(9, kFadeOut, 0.25f, 0.0f);  // 0.5 after the step of 0.25
  Fake bright(mesh::mesh_set_brightness);
  EXPECT_EQ(step(), 0u);
  ASSERT_EQ(bright.count(), 1u);
  EXPECT_EQ(bright.call(0).arg(1) & 0xFF, 255u);
}

TEST_F(UpdateTest, FadeAfterAHitHidesTheObject) {
  handler(10, kFadeHit);
  put_u32(kObj + po::kHitX, 3);
  put_u32(kObj + po::kHitY, 4);
  put_f32(kObj + po::kStateTimer, 0.0f);  // first frame: still drawn
  step();
  EXPECT_EQ(animate.count(), 1u);
  step();
  EXPECT_EQ(animate.count(), 1u);
}

TEST_F(UpdateTest, FadeAfterAHitRampsAndRetires) {
  struct Case {
    float timer;  // before the step of 0.25
    bool brightness, retired;
  };
  for (const Case& k : {Case{0.0f, false, false}, Case{0.25f, true, false}, Case{1.0f, true, false},
                        Case{1.25f, false, true}}) {
    SCOPED_TRACE(k.timer);
    fading(10, kFadeHit, k.timer, 1.0f);
    Fake bright(mesh::mesh_set_brightness);
    EXPECT_EQ(step(), k.retired ? 0x800u : 0u);
    EXPECT_EQ(bright.count(), k.brightness ? 1u : 0u);
    if (!k.retired) {
      EXPECT_EQ(RF32(kObj + po::kAge), 1.0f);  // the factor stops the clocks
    }
  }
}

TEST_F(UpdateTest, BothSparkHandlersAndForeignTableWords) {
  for (uint32_t word : {kSparks, kSparks2}) {
    handler(0, word);
    put_f32(kObj + po::kStateTimer, 0.0f);
    const size_t before = sparks.count();
    step();
    EXPECT_EQ(sparks.count(), before + 1) << word;
  }
  // A table word that names no block of the step is run as code of its own.
  handler(0, pools::object_pool_b_place_instance);
  put_f32(kObj + po::kStateTimer, 0.0f);
  const size_t before = place.count(), scripts = script.count();
  step();
  EXPECT_EQ(place.count(), before + 1);
  EXPECT_EQ(script.count(), scripts);
}

TEST_F(UpdateTest, OneShotAnimationResolvesThenRunsOut) {
  handler(4, kOneShot);
  put_u16(kObj + po::kFlags, po::kFlagActive | po::kFlagAlternate);
  put_f32(kObj + po::kStateTimer, 0.0f);
  // 10 frames of 0.1f: single(0.1f x 10) is 1 (1.0000000149 exactly).
  const uint32_t anim = sys::kFrameAnimationTable + mr::kSize * 3;
  put_f32(anim + mr::kFrameTime, 0.1f);
  put_u32(anim + mr::kFrameCount, 10);
  Fake resolve(sys::file_name_resolve);
  resolve.returns(3);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(resolve.call(0).arg(0), pools::kOneShotNameAlt);
  EXPECT_EQ(R32(kObj + po::kAnim), anim);
  EXPECT_EQ(RF32(kObj + po::kAnimFrameTime), 0.1f);
  EXPECT_EQ(R32(kObj + po::kAnimCursor), kNone);
  EXPECT_EQ(sparks.count(), 1u);
  put_f32(kObj + po::kStateTimer, 0.5f);
  EXPECT_EQ(step(), 0u);  // 0.75 < 1.0
  put_f32(kObj + po::kStateTimer, 0.75f);
  EXPECT_EQ(step(), 0x800u);  // 1.0: the frames have run out
  EXPECT_EQ(sparks.count(), 3u);
  EXPECT_EQ(resolve.count(), 1u);
}

TEST_F(UpdateTest, OneShotAnimationThatCannotResolveRetires) {
  handler(4, kOneShot);
  put_f32(kObj + po::kStateTimer, 0.0f);
  Fake resolve(sys::file_name_resolve);
  resolve.returns(uint32_t(-1));
  Fake print(sys::debug_print_alt);
  EXPECT_EQ(step(), 0x800u);
  EXPECT_EQ(resolve.call(0).arg(0), pools::kOneShotName);
  EXPECT_EQ(print.call(0).arg(0), pools::kMsgOneShotMissing);
}

TEST_F(UpdateTest, PiecesAndDropHandlers) {
  put_f32(kObj + po::kUpOffset, 2.0f);
  vec(pools::kCameraUp, 0, 1, 0);
  vec(kRes + sn::kMatrix + 48, 1, 2, 3);
  vec(pools::kCameraPosition, 1, 4, 3);
  Fake place_i(pools::spawn_pool_i_place_random), place_b(pools::spawn_pool_i_place_random_b);
  Fake spawn(defs::spawner_spawn), norm(math::vec3_normalize), burst(effects::particle_spawn_burst);
  Fake cue(sound::sound_play_cue);
  std::vector<float> dir;
  norm.body([&](Ctx* c) {
    for (uint32_t k = 0; k < 3; ++k) dir.push_back(RF32(c->r[3] + 4 * k));
  });
  spawn.body([&](Ctx* c) { EXPECT_EQ(R32(c->r[1] + 8), 127u); });
  // The burst's direction stays within its vector: the stack's back chain, two frames up
  // from the burst, still leads to the caller's stack pointer.
  const uint32_t sp = c.r[1];
  burst.body([&](Ctx* c) { EXPECT_EQ(R32(R32(c->r[1])), sp); });
  handler(1, kPieces);
  put_u32(pools::kLevelSetting, 5);
  EXPECT_EQ(step(), 0x800u);
  ASSERT_EQ(place_i.count(), 1u);
  EXPECT_EQ(place_i.call(0).farg(0), 6.0);
  ASSERT_EQ(spawn.count(), 1u);
  EXPECT_EQ(spawn.call(0).arg(1), pools::kPieceDefinitionName);
  EXPECT_EQ(spawn.call(0).arg(6), 255u);
  EXPECT_EQ(spawn.call(0).farg(0), 3.0);
  EXPECT_EQ(dir, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(burst.count(), 2u);
  EXPECT_EQ(cue.call(0).arg(1), pools::kCueBurst);

  put_u16(kObj + po::kFlags, po::kFlagActive);
  put_u32(pools::kLevelSetting, 3);
  EXPECT_EQ(step(), 0x800u);  // below level 5: only the retirement
  EXPECT_EQ(place_i.count(), 1u);

  put_u16(kObj + po::kFlags, po::kFlagActive);
  handler(2, kDrop);
  put_f32(kObj + po::kStateTimer, 0.0f);
  EXPECT_EQ(step(), 0x800u);
  ASSERT_EQ(place_b.count(), 1u);
  EXPECT_EQ(place_b.call(0).farg(0), 5.0);
  EXPECT_EQ(RF32(place_b.call(0).arg(0) + 4), 4.0f);
  EXPECT_EQ(cue.calls().back().arg(1), pools::kCueDrop);
  put_u16(kObj + po::kFlags, po::kFlagActive);
  EXPECT_EQ(step(), 0u);  // not on later frames
  EXPECT_EQ(place_b.count(), 1u);
}

// ---- Script entries ----

// Action words of the entry table by entry type (the table is game data; the test's mapping).
constexpr uint32_t kActChance = 0x8000A0CC, kActAnim = 0x8000A1F0, kActCue = 0x8000A358,
                   kActSwitch = 0x8000A3A0, kActLow = 0x8000A3C0, kActSetRepeat = 0x8000A3D4,
                   kActRepeat = 0x8000A450, kActFinish = 0x8000A4E0, kActStay = 0x8000A504,
                   kActLanding = 0x8000A518, kActGroup = 0x8000A560, kActShield = 0x8000A56C,
                   kActNothing = 0x8000A578;
constexpr uint32_t kActions[17] = {kActChance,    kActAnim,   kActCue,     kActSwitch,  kActLow,
                                   kActSetRepeat, kActRepeat, kActFinish,  kActStay,    kActLanding,
                                   kActGroup,     kActShield, kActNothing, kActNothing, kActNothing,
                                   kActNothing,   kActNothing};
enum Type : uint32_t {
  kChance,
  kAnimation,
  kCue,
  kSwitch,
  kLow,
  kSetRepeat,
  kRepeat,
  kFinish,
  kStay,
  kLanding,
  kGroup,
  kShieldStep
};

struct Entry {
  float time;
  uint32_t type;
  int32_t p1;
  uint32_t p2;
};

class RunScriptTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    for (uint32_t i = 0; i < 17; ++i) put_u32(pools::kPoolBEntryActions + 4 * i, kActions[i]);
    put_u32(kObj + po::kRepeatCount, kNone);
  }
  // Script slot i with its entries; the object is in it at entry 0.
  uint32_t entries(uint32_t i, std::vector<Entry> list, int32_t exit = 0) {
    const uint32_t s = script(i, ps::kFlagUsable);
    const uint32_t base = kEntries + 0x400 * i;
    put_u32(s + ps::kEntries, base);
    put_u32(s + ps::kEntryCount, uint32_t(list.size()));
    put_u32(s + ps::kExitEntry, uint32_t(exit));
    for (size_t n = 0; n < list.size(); ++n) {
      const uint32_t e = base + pe::kSize * uint32_t(n);
      put_f32(e + pe::kTime, list[n].time);
      put_u32(e + pe::kType, list[n].type);
      put_u32(e + pe::kParam1, uint32_t(list[n].p1));
      put_u32(e + pe::kParam2, list[n].p2);
    }
    put_u32(kObj + po::kScript, s);
    put_u32(kObj + po::kEntryIndex, 0);
    return s;
  }
  uint32_t run() { return pools::object_pool_b_run_script(&c, kObj, kOut); }
};

TEST_F(RunScriptTest, DueEntriesRunInOrderAndStopAtTheFirstLaterOne) {
  entries(0,
          {{0.0f, kLow, 1, 0}, {0.5f, kShieldStep, 7, 0}, {0.5f, kLow, 2, 0}, {0.75f, kLow, 3, 0}});
  put_f32(kObj + po::kScriptTime, 0.5f);
  put_u32(kOut, 9);
  EXPECT_EQ(run(), 2u);
  EXPECT_EQ(R8(kObj + po::kShieldStep), 7u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 3u);
  EXPECT_EQ(R32(kOut), 0u);
  put_f32(kObj + po::kScriptTime, 1.0f);
  EXPECT_EQ(run(), 3u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), kNone);
  EXPECT_EQ(run(), 0u);  // ended: nothing runs
  put_f32(kObj + po::kScriptTime, NAN);
  put_u32(kObj + po::kEntryIndex, 0);
  EXPECT_EQ(run(), 0u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 0u);
}

TEST_F(RunScriptTest, TypesAboveTheTableDoNothing) {
  entries(0, {{0.0f, 17, 5, 0}, {0.0f, 0xFFFFFFFF, 5, 0}, {0.0f, kLow, 4, 0}});
  EXPECT_EQ(run(), 4u);
}

TEST_F(RunScriptTest, SwitchScriptRunsTheNewScriptsDueEntries) {
  entries(1, {{0.0f, kLow, 8, 0}, {0.5f, kLow, 9, 0}});
  entries(0, {{0.0f, kSwitch, 1, 0}, {0.0f, kLow, 5, 0}});
  put_f32(kObj + po::kScriptTime, 0.25f);
  Fake enter(pools::object_pool_b_enter_script, [](Ctx* c) {
    W32(c->r[3] + po::kScript, script_at(1));
    W32(c->r[3] + po::kEntryIndex, 0);
    WF32(c->r[3] + po::kScriptTime, 0.0f);
  });
  EXPECT_EQ(run(), 8u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 1u);
  EXPECT_EQ(enter.call(0).arg(1), 1u);
}

TEST_F(RunScriptTest, RepeatCounts) {
  struct Case {
    int32_t count;
    int32_t want_jumps;  // in a call with a clock that keeps the loop due
  };
  // Entries: 0 set repeat, 1 adds to the low byte, 2 repeats back to 0 (entry 1 runs again).
  for (const Case& k : {Case{2, 1}, Case{3, 2}, Case{1, 0}}) {
    SCOPED_TRACE(k.count);
    entries(0, {{0.0f, kSetRepeat, k.count, 0},
                {0.0f, kShieldStep, 0, 0},
                {0.0f, kRepeat, 0, 0},
                {9.0f, kLow, 1, 0}});
    put_u32(kObj + po::kRepeatCount, kNone);
    put_f32(kObj + po::kScriptTime, 0.0f);
    run();
    EXPECT_EQ(int32_t(R32(kOut)), k.want_jumps);
    EXPECT_EQ(R32(kObj + po::kRepeatCount), kNone);
    EXPECT_EQ(R32(kObj + po::kEntryIndex), 3u);
  }
}

TEST_F(RunScriptTest, RepeatMovesTheClockBackToTheTargetEntry) {
  entries(0, {{0.25f, kLow, 1, 0}, {1.0f, kRepeat, 0, 0}, {1.5f, kLow, 2, 0}});
  put_u32(kObj + po::kRepeatCount, 0);  // for ever
  put_u32(kObj + po::kEntryIndex, 1);
  put_f32(kObj + po::kScriptTime, 1.25f);
  EXPECT_EQ(run(), 0u);
  EXPECT_EQ(RF32(kObj + po::kScriptTime), 0.5f);  // 1.25 - 1.0 + 0.25
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 1u);
  EXPECT_EQ(R32(kOut), 1u);
  EXPECT_EQ(R32(kObj + po::kRepeatCount), 0u);
}

TEST_F(RunScriptTest, ScriptErrorsReturnAloneAndKeepTheIndex) {
  Fake print(sys::debug_print_alt);
  entries(0, {{0.0f, kLow, 0x33, 0}, {0.0f, kRepeat, 0, 0}});
  EXPECT_EQ(run(), 0x8000u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 0u);
  EXPECT_EQ(print.call(0).arg(0), pools::kMsgRepeatNone);
  entries(0, {{0.0f, kSetRepeat, 2, 0}, {0.0f, kSetRepeat, 2, 0}});
  EXPECT_EQ(run(), 0x8000u);
  EXPECT_EQ(print.call(1).arg(0), pools::kMsgRepeatOpen);
}

TEST_F(RunScriptTest, SetRepeatIsCappedForSomeKinds) {
  put_u8(flow::kFlowSetupRecord + flow::flow_setup_record::kGroup, 3);
  struct Case {
    uint32_t kind;
    int32_t p1;
    uint32_t want;
  };
  for (const Case& k : {Case{2, 5, 3}, Case{7, 5, 3}, Case{4, 3, 3}, Case{4, 5, 3}, Case{3, 5, 5},
                        Case{8, 9, 9}, Case{6, -4, uint32_t(-4)}}) {
    entries(0, {{0.0f, kSetRepeat, k.p1, 0}, {5.0f, kLow, 0, 0}});
    put_u32(kObj + po::kKind, k.kind);
    put_u32(kObj + po::kRepeatCount, kNone);
    run();
    EXPECT_EQ(R32(kObj + po::kRepeatCount), k.want) << k.kind;
  }
}

TEST_F(RunScriptTest, FinishJumpsPastTheExitEntry) {
  entries(0, {{0.0f, kFinish, 0, 0}, {0.0f, kLow, 1, 0}, {0.0f, kLow, 2, 0}, {5.0f, kLow, 3, 0}},
          1);
  EXPECT_EQ(run(), 0x802u);
  EXPECT_EQ(flags(), po::kFlagActive | po::kFlagLeaving | po::kFlagCheckStay);
  EXPECT_EQ(R8(kObj + po::kShooter), 255u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 3u);
}

TEST_F(RunScriptTest, LandingCueStayAndGroupEntries) {
  put_f32(kMap + qm::kQuadHeight, 1.3f);
  put_f32(pools::kImgLandingScale, 0.1f);
  vec(kObj + po::kCuePosition, 1, 2, 3);
  entries(0, {{0.0f, kLanding, 0x106, uint32_t(-3)},
              {0.0f, kStay, 0, 0},
              {0.0f, kCue, 0, 0x111},
              {0.0f, kCue, 1, 0x80590000},
              {0.0f, kGroup, 0, 0}});
  Fake cue(sound::sound_play_cue_alt_b, [](Ctx* c) {
    EXPECT_EQ(RF32(c->r[5] + 4), 2.0f);
    EXPECT_NE(c->r[5], kObj + po::kCuePosition);
  });
  Fake group(pools::object_pool_b_trigger_group_objects);
  run();
  EXPECT_EQ(R8(kObj + po::kPendingScript), 6u);
  // 1.3f x single(-3 x 0.1f); (1.3f x -3) x 0.1f, or the product in double, is an ulp off.
  EXPECT_EQ(R32(kObj + po::kLandingOffset), 0xBEC7AE15u);
  EXPECT_EQ(flags() & po::kFlagCheckStay, po::kFlagCheckStay);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), pools::kCueBank);
  EXPECT_EQ(cue.call(0).arg(1), 0x80590000u);
  EXPECT_EQ(R32(kObj + po::kCue), 0x80590000u);
  EXPECT_EQ(group.count(), 1u);
}

TEST_F(RunScriptTest, AnimationEntry) {
  put_u32(kDef + pd::kAnimIds + 8, 21);
  put_u32(kDef + pd::kAnimIds + 12, kNone);
  put_u32(kAnim + mr::kFrameCount, 5);
  put_f32(kAnim + mr::kFrameTime, 0.125f);
  Fake get(pools::named_slot_get);
  get.returns(kAnim);
  Fake print(sys::debug_print_alt);
  struct Case {
    uint32_t old_anim;
    uint32_t old_flags;
    uint32_t p2;
    int32_t old_frame;
    int32_t want_frame;
    uint32_t want_cursor;
  };
  const Case cases[] = {
      {0, 0, 0x00000003, 9, 3, kNone},            // a new animation: restart at 3
      {kAnim, 0, 0x00000009, 1, 4, kNone},        // restart clamped to the last frame
      {kAnim, 0, 0x00000005, 1, 4, kNone},        // the frame count itself: clamped too
      {kAnim, 0, 0x00040000, 2, 2, 7},            // same, only the direction changes
      {kAnim, 0x40000, 0x00040000, 2, 0, kNone},  // same direction: restart
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.p2);
    entries(0, {{0.0f, kAnimation, 2, k.p2}});
    put_u32(kObj + po::kAnim, k.old_anim);
    put_u32(kObj + po::kAnimFlags, k.old_flags);
    put_u32(kObj + po::kAnimFrame, uint32_t(k.old_frame));
    put_u32(kObj + po::kAnimCursor, 7);
    put_f32(kObj + po::kAnimClock, 3.0f);
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(get.calls().back().arg(0), 21u);
    EXPECT_EQ(R32(kObj + po::kPrevAnim), k.old_anim);
    EXPECT_EQ(R32(kObj + po::kAnim), kAnim);
    EXPECT_EQ(int32_t(R32(kObj + po::kAnimFrame)), k.want_frame);
    EXPECT_EQ(R32(kObj + po::kAnimCursor), k.want_cursor);
    EXPECT_EQ(R32(kObj + po::kAnimFlags), k.p2);
    EXPECT_EQ(RF32(kObj + po::kAnimFrameTime), 0.125f);
    EXPECT_EQ(RF32(kObj + po::kAnimClock), 0.0f);
  }
  EXPECT_EQ(print.count(), 0u);
  // An alternate object asks for its alternate variant; a missing one retires it.
  put_u16(kObj + po::kFlags, po::kFlagActive | po::kFlagAlternate);
  get.returns(0);
  entries(0, {{0.0f, kAnimation, 2, 0}, {0.0f, kLow, 1, 0}});
  EXPECT_EQ(run(), 0x801u);
  EXPECT_EQ(get.calls().back().arg(2), 1u);
  EXPECT_EQ(print.call(0).arg(0), pools::kMsgAnimationMissing);
  // Id -1 is an error exit.
  entries(0, {{0.0f, kAnimation, 3, 0}, {0.0f, kLow, 1, 0}});
  EXPECT_EQ(run(), 0x800u);
  EXPECT_EQ(R32(kObj + po::kEntryIndex), 0u);
  EXPECT_EQ(R32(kObj + po::kAnim), 0u);
  EXPECT_EQ(print.call(1).arg(0), pools::kMsgBadAnimationId);
  // Nothing in state 5.
  put_u32(kObj + po::kState, 5);
  entries(0, {{0.0f, kAnimation, 3, 0}});
  EXPECT_EQ(run(), 0u);
}

TEST_F(RunScriptTest, FireChance) {
  put_f32(flow::kFlowSetupRecord + flow::flow_setup_record::kChanceRampTime, 4.0f);
  Fake kind_cue(pools::object_pool_b_play_kind_cue);
  struct Case {
    int32_t chance, bonus;
    uint8_t can_act;
    float age;
    uint32_t draw;  // rand's value
    bool want;
    bool draws;
    float ramp = 4.0f;
  };
  const Case cases[] = {
      {100, 0, 1, 9.0f, 0, true, false},
      {0, 50, 1, 9.0f, 0, false, false},
      {50, 0, 0, 9.0f, 0, false, false},
      {10, -10, 1, 9.0f, 0, false, false},
      {30, 0, 1, 9.0f, 129, true, true},
      {30, 0, 1, 9.0f, 130, false, true},
      {30, 5, 1, 9.0f, 34, true, true},
      {40, 0, 1, 2.0f, 19, true, true},  // 19 + 20 < 40
      {40, 0, 1, 2.0f, 20, false, true},
      // 3 + single(30 x single(1 - single(0.3f / 3))) = 3 + 27 is not below 30 (26 in double).
      {30, 0, 1, 0.3f, 3, false, true, 3.0f},
      // No ramp: an age equal to it adds nothing (0 / 0 would add the NaN's conversion).
      {40, 0, 1, 0.0f, 50, false, true, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.chance << " " << k.draw);
    entries(0, {{0.0f, kChance, k.chance, 0}});
    put_f32(flow::kFlowSetupRecord + flow::flow_setup_record::kChanceRampTime, k.ramp);
    put_u32(kSession + play::session_state::kLevel, uint32_t(k.bonus));
    put_u8(kObj + po::kCanAct, k.can_act);
    put_f32(kObj + po::kActCheckClock, 0.5f);
    put_f32(kObj + po::kAge, k.age);
    put_f32(kObj + po::kCountdown, 1.0f);
    RandSeq r({k.draw});
    EXPECT_EQ(run(), k.want ? 0x200u : 0u);
    EXPECT_EQ(r.count(), k.draws ? 1u : 0u);
  }
  EXPECT_EQ(kind_cue.count(), std::size(cases));
  // The view check every period, and the countdown reload.
  entries(0, {{0.0f, kChance, 0, 0}});
  put_f32(kObj + po::kActCheckClock, 1.5f);
  put_f32(kObj + po::kCountdown, 0.0f);
  Fake screen(pools::object_pool_b_mesh_on_screen);
  screen.returns(0x102);
  EXPECT_EQ(run(), 0x100u);
  EXPECT_EQ(R8(kObj + po::kCanAct), 2u);
  EXPECT_EQ(RF32(kObj + po::kActCheckClock), 0.0f);
  EXPECT_EQ(RF32(kObj + po::kCountdown), 0.5f);
  // At exactly one period the view is not checked yet.
  entries(0, {{0.0f, kChance, 0, 0}});
  put_f32(kObj + po::kActCheckClock, 1.0f);
  put_u8(kObj + po::kCanAct, 7);
  run();
  EXPECT_EQ(screen.count(), 1u);
  EXPECT_EQ(R8(kObj + po::kCanAct), 7u);
  EXPECT_EQ(RF32(kObj + po::kActCheckClock), 1.0f);
}

TEST_F(RunScriptTest, KindCues) {
  constexpr uint32_t kPos0 = 0x80009EC4, kPos9 = 0x8000A000, kPlain7 = 0x80009FC0,
                     kPlain8b = 0x8000A024, kSilent = 0x8000A058;
  put_u32(pools::kPoolBKindCues + 0, kPos0);
  put_u32(pools::kPoolBKindCues + 4, kPos9);
  put_u32(pools::kPoolBKindCues + 8, kPlain7);
  put_u32(pools::kPoolBKindCues + 12, kPlain8b);
  put_u32(pools::kPoolBKindCues + 16, kSilent);
  vec(kObj + po::kCuePosition, 4, 5, 6);
  struct Case {
    uint32_t kind;
    bool positional;
    uint32_t cue;  // 0: none
  };
  const Case cases[] = {{0, true, pools::kCueKind0},
                        {1, true, pools::kCueKind9},
                        {2, false, pools::kCueKind7},
                        {3, false, pools::kCueKind8},
                        {4, false, 0},
                        {15, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    put_u32(kDef + pd::kSoundKind, k.kind);
    Fake pos(sound::sound_play_cue_alt, [](Ctx* c) { EXPECT_EQ(RF32(c->r[5] + 8), 6.0f); });
    Fake plain(sound::sound_play_cue);
    Fake print(sys::debug_print_alt);
    pools::object_pool_b_play_kind_cue(&c, kObj);
    const Fake& used = k.positional ? pos : plain;
    EXPECT_EQ(pos.count() + plain.count(), k.cue ? 1u : 0u);
    if (k.cue) {
      EXPECT_EQ(used.call(0).arg(0), pools::kCueBank);
      EXPECT_EQ(used.call(0).arg(1), k.cue);
    }
    EXPECT_EQ(print.count(), k.kind > 14 ? 1u : 0u);
  }
  put_u32(kObj + po::kDefinition, 0);
  Fake plain(sound::sound_play_cue);
  pools::object_pool_b_play_kind_cue(&c, kObj);
  EXPECT_EQ(plain.count(), 0u);
}

// ---- Path keys ----

class PathTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    vec(pools::kCameraUp, 0, 1, 0);
    put_u8(kObj + po::kPendingScript, 255);
    // The matrix applied to key offsets doubles them (the transform is faked).
    transform.body([](Ctx* c) {
      for (uint32_t k = 0; k < 12; k += 4) WF32(c->r[3] + k, 2.0f * RF32(c->r[4] + k));
    });
  }
  void keys(std::vector<std::vector<float>> list) {
    const uint32_t s = script(0, ps::kFlagUsable);
    put_u32(s + ps::kPathKeys, kKeys);
    put_u32(s + ps::kPathKeyCount, uint32_t(list.size()));
    for (size_t n = 0; n < list.size(); ++n) {
      const uint32_t k = kKeys + pk::kSize * uint32_t(n);
      put_u32(k + pk::kKind, uint32_t(int32_t(list[n][0])));
      put_floats(k + pk::kTime, {list[n][1], list[n][2], list[n][3], list[n][4], list[n][5]});
    }
    put_u32(kObj + po::kScript, s);
    put_u32(kObj + po::kPathIndex, 0);
  }
  uint32_t follow(float step, int32_t repeats = 0) {
    return pools::object_pool_b_follow_path(&c, kObj, step, repeats);
  }
  Fake transform{math::mtx44_transform_point};
};

TEST_F(PathTest, KeyKindsSetPositionsAndMoves) {
  struct Case {
    int32_t kind;
    std::vector<float> want_local, want_base;
    float want_timer;
  };
  const Case cases[] = {
      {1, {1, 1, 1}, {12, 24, 36}, 0.0f},  // W is twice the key's offset (1, 2, 3)
      {2, {1, 1, 1}, {3, 5, 7}, 0.0f},    {3, {12, 24, 36}, {0, 0, 0}, 0.0f},
      {4, {3, 5, 7}, {0, 0, 0}, 0.0f},    {5, {1, 1, 1}, {0, 0, 0}, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    keys({{float(k.kind), 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}});
    vec(kObj + po::kCuePosition, 10, 20, 30);
    vec(kObj + po::kLocalPosition, 1, 1, 1);
    vec(kObj + po::kBasePosition, 0, 0, 0);
    put_f32(kObj + po::kRebaseTimer, 0.0f);
    put_f32(kObj + po::kPathClock, 0.0f);
    EXPECT_EQ(follow(0.0f), 0u);
    EXPECT_EQ(transform.calls().back().arg(2), pools::kCameraTurn);
    EXPECT_EQ(R32(kObj + po::kPathIndex), kNone);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(RF32(kObj + po::kBasePosition + 4 * i), k.want_base[i]);
    if (k.kind == 1 || k.kind == 2) {
      EXPECT_EQ(RF32(kObj + po::kRebaseTimer), 4.0f);  // a step of 0 moves nothing
    } else {
      for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(RF32(kObj + po::kLocalPosition + 4 * i), k.want_local[i]);
      EXPECT_EQ(RF32(kObj + po::kRebaseTimer), k.want_timer);
    }
  }
}

TEST_F(PathTest, MoveTowardTheBase) {
  keys({{0, 5.0f, 0, 0, 0, 0}});
  put_f32(kObj + po::kPathClock, 0.0f);
  vec(kObj + po::kLocalPosition, 0, 0, 0);
  vec(kObj + po::kBasePosition, 4, 8, -4);
  put_f32(kObj + po::kRebaseTimer, 2.0f);
  follow(0.5f);
  EXPECT_EQ(RF32(kObj + po::kRebaseTimer), 1.5f);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition), 1.0f);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition + 4), 2.0f);
  EXPECT_EQ(R32(kObj + po::kPathIndex), 0u);  // the key is not due yet
  follow(1.5f);                               // f = 1: not above one, still a proportional step
  EXPECT_EQ(RF32(kObj + po::kLocalPosition), 4.0f);
  EXPECT_EQ(RF32(kObj + po::kRebaseTimer), 0.0f);
  put_f32(kObj + po::kRebaseTimer, 0.25f);
  vec(kObj + po::kBasePosition, 9, 9, 9);
  follow(0.5f);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition + 8), 9.0f);
  EXPECT_EQ(RF32(kObj + po::kRebaseTimer), 0.0f);
  // Each step is local + single((base - local) x single(0.3f / 0.7f)), rounded to single.
  vec(kObj + po::kLocalPosition, 0.1f, 0.3f, 0.7f);
  vec(kObj + po::kBasePosition, 1.3f, 2.3f, 3.7f);
  put_f32(kObj + po::kRebaseTimer, 0.7f);
  follow(0.3f);
  EXPECT_EQ(R32(kObj + po::kLocalPosition), 0x3F1D41D5u);
  EXPECT_EQ(R32(kObj + po::kLocalPosition + 4), 0x3F941D42u);
  EXPECT_EQ(R32(kObj + po::kLocalPosition + 8), 0x3FFE2BE4u);
  EXPECT_EQ(R32(kObj + po::kRebaseTimer), 0x3ECCCCCCu);
  // A step of exactly the timer is still proportional: 0.3f + (0.1f - 0.3f) x 1 is an ulp
  // under 0.1f, which a copy of the base would give.
  vec(kObj + po::kLocalPosition, 0.3f, 0, 0);
  vec(kObj + po::kBasePosition, 0.1f, 0, 0);
  put_f32(kObj + po::kRebaseTimer, 0.5f);
  follow(0.5f);
  EXPECT_EQ(R32(kObj + po::kLocalPosition), 0x3DCCCCCCu);
}

TEST_F(PathTest, JumpKeysUseTheFramesRepeats) {
  // Keys: 0 at 0.25 (kind 4 adds W), 1 at 1.0 jumps back to key 0, 2 at 1.0 (kind 4 too).
  keys({{4, 0.25f, 1, 0, 0, 0}, {6, 1.0f, 0, 0, 0, 0.9f}, {4, 1.0f, 0, 0, 1, 0}});
  vec(kObj + po::kLocalPosition, 0, 0, 0);
  put_f32(kObj + po::kPathClock, 1.0f);
  Fake print(sys::debug_print);
  follow(0.0f, 1);
  // The jump leaves the clock at 1.0 - 1.0 + 0.25 and continues after key 0.
  EXPECT_EQ(RF32(kObj + po::kPathClock), 0.25f);
  EXPECT_EQ(R32(kObj + po::kPathIndex), 1u);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition), 2.0f);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition + 8), 0.0f);
  EXPECT_EQ(print.count(), 0u);
  // Without repeats the jump key is passed over.
  put_u32(kObj + po::kPathIndex, 1);
  put_f32(kObj + po::kPathClock, 1.0f);
  follow(0.0f, 0);
  EXPECT_EQ(RF32(kObj + po::kLocalPosition + 8), 2.0f);
  EXPECT_EQ(R32(kObj + po::kPathIndex), kNone);
  // Repeats left over are reported.
  put_u32(kObj + po::kPathIndex, 0);
  put_f32(kObj + po::kPathClock, 0.0f);
  follow(0.0f, 2);
  ASSERT_EQ(print.count(), 1u);
  EXPECT_EQ(print.call(0).arg(0), pools::kMsgPathRepeats);
  // A jump naming the key just past the list is passed over, and the path ends at its last
  // key: a live-looking key past the list, not yet due, is neither jumped to nor waited on.
  keys({{6, 0.0f, 0, 0, 0, 2.0f}, {4, 0.0f, 0, 0, 1, 0}});
  put_u32(kKeys + 2 * pk::kSize + pk::kKind, 4);
  put_floats(kKeys + 2 * pk::kSize + pk::kTime, {9.0f, 0, 0, 0, 0});
  put_f32(kObj + po::kPathClock, 1.0f);
  follow(0.0f, 1);
  EXPECT_EQ(R32(kObj + po::kPathIndex), kNone);
  EXPECT_EQ(RF32(kObj + po::kPathClock), 1.0f);
  EXPECT_EQ(print.count(), 2u);  // the repeat was not used
}

TEST_F(PathTest, OwnMatrixIsUsedForOffsets) {
  keys({{3, 0.0f, 1, 1, 1, 0}});
  put_u16(kObj + po::kFlags, po::kFlagActive | po::kFlagOwnMatrix);
  follow(0.0f);
  EXPECT_EQ(transform.call(0).arg(2), kObj + po::kOwnMatrix);
  EXPECT_EQ(transform.call(0).arg(1), kKeys + pk::kOffset);
}

TEST_F(PathTest, FloorPinning) {
  put_f32(pools::kFloorHeight, 1.0f);
  vec(pools::kCameraUp, 0, 0.9f, 0);
  struct Case {
    uint8_t pending;
    float start_y, base_y, landing;
    uint32_t want;
    float want_y;
  };
  const Case cases[] = {
      {4, 0.0f, 5.0f, 0.5f, 1, 0.5f},   // below at the start: pinned though the move lifts it
      {4, 2.0f, -2.0f, 0.5f, 1, 0.5f},  // the move takes it below
      {4, 2.0f, 2.0f, 0.5f, 0, 2.0f},
      // 0.37f + single(0.9f x 0.7f) is the floor itself in single (below it in double): neither
      // the start nor the move's end is below.
      {4, 0.37f, 2.0f, 0.7f, 0, 2.0f},
      {4, 2.0f, 0.37f, 0.7f, 0, 0.37f},
      {255, 0.0f, 0.0f, 0.5f, 0, 0.0f},  // no pending script: never pinned
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start_y);
    keys({});
    put_u32(kObj + po::kPathIndex, kNone);
    put_u8(kObj + po::kPendingScript, k.pending);
    put_f32(kObj + po::kLandingOffset, k.landing);
    vec(kObj + po::kLocalPosition, 0, k.start_y, 0);
    vec(kObj + po::kBasePosition, 0, k.base_y, 0);
    put_f32(kObj + po::kRebaseTimer, 0.5f);
    put_f32(kRes + sn::kMatrix + 52, 77.0f);
    EXPECT_EQ(follow(1.0f), k.want);
    EXPECT_EQ(RF32(kObj + po::kLocalPosition + 4), k.want_y);
    if (k.want) {
      EXPECT_EQ(RF32(kObj + po::kBasePosition + 4), 0.5f);
      EXPECT_EQ(RF32(kRes + sn::kMatrix + 52), 0.5f);
    } else {
      EXPECT_EQ(RF32(kRes + sn::kMatrix + 52), 77.0f);
    }
  }
}

// ---- Animation playback ----

class AnimateTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    put_u32(kObj + po::kAnim, kAnim);
    put_u32(kAnim + mr::kOpen, 1);
    put_u32(kAnim + mr::kFrameCount, 5);
    put_f32(kAnim + mr::kFrameTime, 0.25f);
    put_f32(kObj + po::kAnimFrameTime, 0.25f);
    put_u32(kAnim + mr::kShowFrame, kShow);
  }
  static constexpr uint32_t kShow = 0x80009470;  // any code address for the frame routine
};

TEST_F(AnimateTest, FramesAdvanceWrapAndClamp) {
  struct Case {
    uint32_t flags;
    int32_t cursor;
    float clock, step;
    int32_t want_frame;
    float want_clock;
    float frame_time = 0.25f;
  };
  const Case cases[] = {
      {0, 1, 0.0f, 0.5f, 3, 0.0f},
      {0, 1, 0.125f, 0.25f, 2, 0.125f},
      {0, 3, 0.0f, 1.0f, 4, 0.0f},                    // past the end: the last frame
      {po::kAnimLoop, 3, 0.0f, 1.0f, 2, 0.0f},        // 7 mod 5
      {po::kAnimBackwards, 1, 0.0f, 0.75f, 0, 0.0f},  // below 0: the first frame
      {po::kAnimBackwards | po::kAnimLoop, 1, 0.0f, 0.75f, 3, 0.0f},  // -2 + 5
      {0, 2, 0.0f, 0.125f, 2, 0.125f},                                // no frame change
      // 0.3f - single(3 x 0.1f) is 0 (7.5e-9 with the product in double).
      {0, 0, 0.0f, 0.3f, 3, 0.0f, 0.1f},
      // single(0.7f / 0.1f) is 7 (6.9999998 in double): 7 mod 5.
      {po::kAnimLoop, 0, 0.0f, 0.7f, 2, 0.0f, 0.1f},
      // The far ends: a clock of exactly one frame time advances; frame 0 and the frame
      // count reached exactly.
      {0, 1, 0.0f, 0.25f, 2, 0.0f},
      {po::kAnimBackwards | po::kAnimLoop, 2, 0.0f, 0.5f, 0, 0.0f},
      {0, 3, 0.0f, 0.5f, 4, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.cursor << " " << k.step);
    put_u32(kObj + po::kAnimFlags, k.flags);
    put_u32(kObj + po::kAnimCursor, uint32_t(k.cursor));
    put_u32(kObj + po::kAnimFrame, uint32_t(k.cursor));
    put_f32(kObj + po::kAnimClock, k.clock);
    put_f32(kAnim + mr::kFrameTime, k.frame_time);
    put_f32(kObj + po::kAnimFrameTime, k.frame_time);
    Fake show(kShow), bind(sys::movie_texture_release_if_set);
    EXPECT_EQ(pools::object_pool_b_animate(&c, kObj, k.step), 1u);
    EXPECT_EQ(int32_t(R32(kObj + po::kAnimFrame)), k.want_frame);
    EXPECT_EQ(RF32(kObj + po::kAnimClock), k.want_clock);
    EXPECT_EQ(int32_t(R32(kObj + po::kAnimCursor)), k.want_frame);
    const bool changed = k.want_frame != k.cursor;
    ASSERT_EQ(show.count(), changed ? 1u : 0u);
    ASSERT_EQ(bind.count(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(show.call(0).arg(0), kAnim);
      EXPECT_EQ(show.call(0).arg(2), 0u);
      EXPECT_EQ(bind.call(0).arg(0), kInst);
      EXPECT_EQ(bind.call(0).arg(1), kAnim);
      EXPECT_EQ(int32_t(bind.call(0).arg(2)), k.want_frame);
      EXPECT_EQ(bind.call(0).arg(3), 0u);
    }
  }
}

TEST_F(AnimateTest, MirroredFramesAndMissingInstances) {
  put_u32(kObj + po::kAnimFlags, po::kAnimMirrored);
  put_u32(kObj + po::kAnimCursor, kNone);
  Fake show(kShow), bind(sys::movie_texture_release_if_set);
  EXPECT_EQ(pools::object_pool_b_animate(&c, kObj, 0.0f), 1u);
  ASSERT_EQ(bind.count(), 1u);
  EXPECT_EQ(bind.call(0).arg(3), 1u);
  put_u32(kRes + sn::kMesh, 0);
  put_u32(kObj + po::kAnimCursor, 3);
  EXPECT_EQ(pools::object_pool_b_animate(&c, kObj, 0.0f), 1u);
  EXPECT_EQ(bind.count(), 1u);
  EXPECT_EQ(R32(kObj + po::kAnimCursor), 0u);
}

TEST_F(AnimateTest, UnplayableAnimations) {
  EXPECT_EQ(pools::object_pool_b_animate(&c, 0u, 1.0f), 0u);
  put_u32(kAnim + mr::kOpen, 0);
  EXPECT_EQ(pools::object_pool_b_animate(&c, kObj, 1.0f), 0u);
  EXPECT_EQ(flags(), po::kFlagActive | po::kFlagNoAnimation);
  put_u16(kObj + po::kFlags, po::kFlagActive);
  put_u32(kObj + po::kAnim, 0);
  EXPECT_EQ(pools::object_pool_b_animate(&c, kObj, 1.0f), 0u);
  EXPECT_EQ(flags(), po::kFlagActive | po::kFlagNoAnimation);
}

// ---- Placement ----

TEST_F(PoolTest, PlaceInstanceCopiesTheAimMatrixAndTranslation) {
  for (uint32_t k = 0; k < 16; ++k) put_f32(pools::kCameraAim + 4 * k, float(k + 1));
  vec(kObj + po::kLocalPosition, 7, 8, 9);
  put_u32(kObj + po::kState, 0);
  pools::object_pool_b_place_instance(&c, kObj);
  for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(RF32(kRes + sn::kMatrix + 4 * k), float(k + 1));
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 48), 7.0f);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 56), 9.0f);
  // Anchored: the anchor's matrix places it.
  put_u32(kObj + po::kAnchor, 0x80580000);
  Fake t(math::mtx44_transform_point);
  pools::object_pool_b_place_instance(&c, kObj);
  ASSERT_EQ(t.count(), 1u);
  EXPECT_EQ(t.call(0).arg(0), kRes + sn::kMatrix + 48);
  EXPECT_EQ(t.call(0).arg(1), kObj + po::kLocalPosition);
  EXPECT_EQ(t.call(0).arg(2), 0x80580000u + sn::kMatrix);
}

TEST_F(PoolTest, PlaceInstanceHopAndShake) {
  put_u32(kObj + po::kState, 8);
  vec(kObj + po::kHopDirection, 1, 0, 2);
  put_f32(kObj + po::kHopTime, 2.0f);
  put_f32(kObj + po::kHopScale, 3.0f);
  put_f32(kObj + po::kStateTimer, 0.5f);  // swinging: 0.5 < 2 x 0.5
  Fake sine(math::trig_sin);
  sine.returns_float(0.5);
  pools::object_pool_b_place_instance(&c, kObj);
  EXPECT_EQ(sine.call(0).farg(0), 0.75);  // 0.5 x 3 / 2
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 48), 1.5f);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 56), 3.0f);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 52), -2.0f * 0.25f + 2.0f * 2.0f * 0.5f);
  put_f32(kObj + po::kStateTimer, 2.5f);  // the hop is over: full scale, no height
  pools::object_pool_b_place_instance(&c, kObj);
  EXPECT_EQ(sine.count(), 1u);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 48), 3.0f);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 52), 0.0f);

  put_u32(kObj + po::kState, 3);
  put_f32(kObj + po::kStateTimer, 0.5f);
  RandSeq r({0x8000 + 8, 16, 4});  // 8 x 0.125 x 2 - 1 = 1, then 3, then 0
  pools::object_pool_b_place_instance(&c, kObj);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 48), 1.0f);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 52), 3.0f);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 56), 0.0f);
  put_f32(kObj + po::kStateTimer, 1.0f);
  pools::object_pool_b_place_instance(&c, kObj);
  EXPECT_EQ(r.count(), 3u);
}

// The swing's angle (t x A) / P, the hop's height a x (t x t) + (b x T) x t and the shake's
// (r x unit) x scale - bias, each in its grouping: with A = 1.3, P = 0.7, a = -2.3, b = 1.3,
// T = 1.7, a unit of 1 / 32767 and a scale of 1.3, t x (A / P), b x (T x t) and r x (unit x
// scale) each round apart.
TEST_F(PoolTest, PlaceInstanceHopAndShakeRoundInTheirOrder) {
  put_f32(pools::kImgHopAngle, 1.3f);
  put_f32(pools::kImgHopPeriod, 0.7f);
  put_f32(pools::kImgHopA, -2.3f);
  put_f32(pools::kImgHopB, 1.3f);
  put_f32(pools::kImgShakeUnit, 1.0f / 32767.0f);
  put_f32(pools::kImgShakeScale, 1.3f);
  put_f32(pools::kImgShakeBias, 0.1f);
  vec(kObj + po::kLocalPosition, 1.1f, 0, 0.3f);
  put_u32(kObj + po::kState, 8);
  vec(kObj + po::kHopDirection, 0.9f, 0, 0.7f);
  put_f32(kObj + po::kHopTime, 1.7f);
  put_f32(kObj + po::kHopScale, 3.0f);
  Fake sine(math::trig_sin);
  sine.returns_float(0.5);
  // The camera's aim is copied to its last word, and no further: the node's position follows.
  put_u32(pools::kCameraAim + 60, 0x3F800000u);
  put_f32(kRes + sn::kPosition, 9.5f);
  put_f32(kObj + po::kStateTimer, 0.3f);
  pools::object_pool_b_place_instance(&c, kObj);
  EXPECT_EQ(R32(kRes + sn::kMatrix + 60), 0x3F800000u);
  EXPECT_EQ(RF32(kRes + sn::kPosition), 9.5f);
  // At t = 0.7f the hop's height rounds apart under each other grouping and in double; the
  // sideways steps 1.1f + single(0.9f x 1.5) and 0.3f + single(0.7f x 1.5) do too.
  for (float t : {0.3f, 0.37f, 0.7f}) {
    SCOPED_TRACE(t);
    put_f32(kObj + po::kStateTimer, t);
    pools::object_pool_b_place_instance(&c, kObj);
    EXPECT_EQ(f32_bits(float(sine.calls().back().farg(0))), f32_bits((t * 1.3f) / 0.7f));
    EXPECT_EQ(R32(kRes + sn::kMatrix + 48), 0x401CCCCCu);
    EXPECT_EQ(R32(kRes + sn::kMatrix + 52), f32_bits(-2.3f * (t * t) + (1.3f * 1.7f) * t));
    EXPECT_EQ(R32(kRes + sn::kMatrix + 56), 0x3FACCCCCu);
  }
  // At the hop's time the height is no longer added.
  put_f32(kObj + po::kStateTimer, 1.7f);
  pools::object_pool_b_place_instance(&c, kObj);
  EXPECT_EQ(RF32(kRes + sn::kMatrix + 52), 0.0f);
  // The swing ends at single(1.7f x 0.9f) = 0x3FC3D70A, below the exact product: a timer there
  // no longer swings, one an ulp below does.
  put_f32(pools::kImgHopFraction, 0.9f);
  for (const auto& [bits, swings] : {std::pair{0x3FC3D70Au, false}, std::pair{0x3FC3D709u, true}}) {
    const size_t before = sine.count();
    put_u32(kObj + po::kStateTimer, bits);
    pools::object_pool_b_place_instance(&c, kObj);
    EXPECT_EQ(sine.count() - before, swings ? 1u : 0u) << std::hex << bits;
  }
  put_u32(kObj + po::kState, 3);
  put_f32(kObj + po::kStateTimer, 0.5f);
  // Each shake is added to the position after its bias is taken off.
  RandSeq r({172, 66, 40});
  pools::object_pool_b_place_instance(&c, kObj);
  const float k = 1.0f / 32767.0f, draws[3] = {172.0f, 66.0f, 40.0f}, local[3] = {1.1f, 0, 0.3f};
  for (uint32_t a = 0; a < 3; ++a) {
    const float want = local[a] + ((draws[a] * k) * 1.3f - 0.1f);
    EXPECT_EQ(R32(kRes + sn::kMatrix + 48 + 4 * a), f32_bits(want)) << a;
  }
}

// Each axis is single(up x offset) + translation: 1 + single(0.9f x 1.3f) and so on, each an
// ulp from the sum of the exact product.
TEST_F(PoolTest, PositionIsTheUpOffsetAboveTheTranslation) {
  vec(pools::kCameraUp, 0.9f, 1.1f, 1.3f);
  vec(kRes + sn::kMatrix + 48, 1, 2, 3);
  put_f32(kObj + po::kUpOffset, 1.3f);
  vec(kOut, 9, 9, 9);
  put_f32(kOut + 12, 9.0f);  // the word after the point stays
  pools::object_pool_b_position(&c, kObj, kOut);
  EXPECT_EQ(RF32(kOut + 12), 9.0f);
  EXPECT_EQ(R32(kOut), 0x400AE148u);
  EXPECT_EQ(R32(kOut + 4), 0x405B851Eu);
  EXPECT_EQ(R32(kOut + 8), 0x4096147Au);
  vec(kOut + 0x10, 9, 9, 9);
  pools::object_pool_b_position(&c, 0u, kOut + 0x10);
  pools::object_pool_b_position(&c, kObj, 0u);
  EXPECT_EQ(RF32(kOut + 0x10), 9.0f);
}
}  // namespace

namespace {
using namespace pool_test;

// Inputs the game's data should never hold, answered without a host fault.
TEST_F(PoolTest, DamagedDataIsHandledSafely) {
  // A frame of no pixels offers no surface point (no remainder by zero).
  put_u32(kObj + po::kAnim, kAnim);
  put_u16(kAnim + mr::kWidth, 0);
  put_u16(kAnim + mr::kHeight, 8);
  {
    RandSeq r({1});
    Fake q(sys::resource_callback_dispatch);
    EXPECT_EQ(pools::object_pool_b_random_surface_point(&c, kObj, kOut, kOut + 0x20), 0u);
    EXPECT_EQ(q.count(), 0u);
  }
  // A looping animation without frames rests on frame -1 instead of dividing by zero.
  put_u32(kAnim + mr::kOpen, 1);
  put_u32(kAnim + mr::kFrameCount, 0);
  put_f32(kAnim + mr::kFrameTime, 0.25f);
  put_f32(kObj + po::kAnimFrameTime, 0.25f);
  put_u32(kObj + po::kAnimFlags, po::kAnimLoop);
  put_u32(kObj + po::kAnimCursor, 2);
  put_u32(kRes + sn::kMesh, 0);
  EXPECT_EQ(pools::object_pool_b_animate(&c, kObj, 0.5f), 1u);
  EXPECT_EQ(int32_t(R32(kObj + po::kAnimFrame)), -1);
  // A jump key naming a key outside the list is passed over.
  const uint32_t s = script(0, ps::kFlagUsable);
  put_u32(s + ps::kPathKeys, kKeys);
  put_u32(s + ps::kPathKeyCount, 1);
  put_u32(kKeys + pk::kKind, 6);
  put_floats(kKeys + pk::kTime, {0.0f, 0, 0, 0, 7.0f});
  put_u32(kObj + po::kScript, s);
  put_u32(kObj + po::kPathIndex, 0);
  put_u8(kObj + po::kPendingScript, 255);
  put_f32(kObj + po::kPathClock, 0.5f);
  {
    Fake t(math::mtx44_transform_point);
    Fake print(sys::debug_print);
    EXPECT_EQ(pools::object_pool_b_follow_path(&c, kObj, 0.0f, 1), 0u);
    EXPECT_EQ(R32(kObj + po::kPathIndex), kNone);
    EXPECT_EQ(RF32(kObj + po::kPathClock), 0.5f);
    EXPECT_EQ(print.count(), 1u);  // the jump was not used
  }
  // A leave fallback whose script 0 has no link table enters nothing.
  put_u8(kDef + pd::kFlags, pd::kFlagLeaveSlot0);
  put_u32(s + ps::kLinks, 0);
  {
    Fake enter(pools::object_pool_b_enter_script);
    EXPECT_EQ(pools::object_pool_b_leave(&c, kObj, 1), 1u);
    EXPECT_EQ(enter.count(), 0u);
  }
  // Spawn skips an entry whose allocation failed at set-up.
  for (uint32_t i = 0; i < 20; ++i) put_u32(pools::kPoolBObjects + 4 * i, 0);
  put_u32(pools::kPoolBObjects + 4 * 3, kObj);
  put_u16(kObj + po::kFlags, 0);
  put_u32(pools::kPoolBSpawnCursor, 0);
  {
    Fake act(pools::object_pool_b_activate);
    act.returns(1);
    pools::object_pool_b_spawn(&c, kDef, kOut, 0u, 0, 0, 1.0f);
    ASSERT_EQ(act.count(), 1u);
    EXPECT_EQ(act.call(0).arg(0), kObj);
  }
}
}  // namespace
