/*
 * Drives session_shots_update, the per-frame step over the pool B objects, and checks what it
 * writes to memory and which calls it makes. The fixture lays out a session, a pool, a view and
 * the constants in guest memory, and puts fakes at the routines the step calls; these record their
 * arguments and give scripted answers. A test activates objects, chooses the result word their
 * step returns, runs one frame, then compares counters, event slots, launches, hits and call
 * order. Recorded calls add up through a test, so loops over cases either take a count before the
 * run or clear the recording lists.
 */
#include "game/play/enemy_shots.h"

#include <bit>
#include <map>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/play/player_hits.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_states.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/resource_sets.h"
#include "game/video/rumble.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
namespace ss = play::session_state;
namespace po = pools::pooled_object;
namespace cr = pools::candidate_record;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

// Guest addresses for the structures the step reads. Objects lie 0x200 apart from kObjects and
// definitions 16 bytes apart from kDefs, so a new block must not be placed inside those two runs.
constexpr uint32_t kSession = 0x80500000, kObjects = 0x80510000, kMeshRec = 0x80520000;
constexpr uint32_t kDefs = 0x80521000, kCounters = 0x80522000, kSetup = 0x80523000;
constexpr uint32_t kBlock = 0x80530000, kManager = 0x80540000, kSet = 0x80541000;
constexpr uint32_t kEntries = 0x80542000, kNames = 0x80550000;
// Both counters start out adjacent, and their addresses are passed to the step, which writes them
// itself.
constexpr uint32_t kCountState3 = kCounters, kCountOther = kCounters + 4;

// The arrival handler words of the step's table; the test's table maps kind i to kHandlers[i].
enum Handler : uint32_t {
  kHitInTurn = 0x800AC518,
  kAtCamera5 = 0x800AC554,
  kCentre4 = 0x800AC5B4,
  kCentre2 = 0x800AC74C,
  kAtCamera6 = 0x800AC914,
  kRaised3 = 0x800AC974,
  kOneSide = 0x800ACADC,
  kBothSides = 0x800ACCA0,
  kEmitters = 0x800ACE04,
  kImpact = 0x800ACF18,
  kByShotKind = 0x800AD010,
  kAreaEffect = 0x800AD4A4,
  kNothing = 0x800AD4BC,
};
// The position in this array is the object kind, so reordering it changes which kind each test
// activates. Tests that write a kind as a bare number depend on it too: 5 means kRaised3 and 12
// means kNothing.
constexpr uint32_t kHandlers[13] = {kHitInTurn,  kAtCamera5,  kCentre4,   kCentre2,  kAtCamera6,
                                    kRaised3,    kOneSide,    kBothSides, kEmitters, kImpact,
                                    kByShotKind, kAreaEffect, kNothing};
// Inverse of the table: kind_of(kRaised3) is 5. An unknown handler gives 99, which lies beyond the
// 13 entries.
uint32_t kind_of(uint32_t handler) {
  for (uint32_t k = 0; k < 13; ++k)
    if (kHandlers[k] == handler) return k;
  return 99;
}

// The three coordinates differ, so a swapped or dropped axis shows up in an expected aim point.
constexpr V3 kCam = {100, 200, 300};
constexpr V3 kObjPos = {10, 20, 30};  // what object_pool_b_position answers
// Mesh size of all the objects, which scales the launch height: with a raise of 1.5 a launch
// starts at y = 20 + 2 x 1.5 = 23.
constexpr float kSize = 2.0f;

// A launch recorded with the points as they were at the call.
struct Launch {
  // The fields follow the argument registers r3 to r9 of behaviour_spawn. hit and end are compared
  // with the addresses of the behaviour_hit and behaviour_end routines, and player is -1 when the
  // launch is aimed at no particular player.
  uint32_t mesh;
  int32_t kind;
  V3 start, goal;
  uint32_t hit, end;
  int32_t player;
};

// Fixture that gives each test a fully populated session with no object active. The fakes are
// members, and their lambdas write to other members of the fixture through this, so the recordings
// live as long as the fixture does.
class ShotsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    // An event slot holding -1 is free, so the list starts empty.
    for (uint32_t k = 0; k < ss::kEventSlotCount; ++k)
      put_u32(kSession + ss::kEventSlots + 4 * k, uint32_t(-1));
    // A scale other than 1 makes the scaled step distinguishable from the plain one: 0.5 x 2.5 =
    // 1.25.
    put_f32(kSession + ss::kStepScale, 2.5f);
    for (uint32_t k = 0; k < 13; ++k) put_u32(play::kShotArrivalHandlers + 4 * k, kHandlers[k]);
    // The objects share one mesh record, so changing its size changes it for all of them, but they
    // have separate definitions, so flags and shot kinds can be set per object.
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i) {
      put_u32(pools::kPoolBObjects + 4 * i, obj(i));
      put_u32(obj(i) + po::kMesh, kMeshRec);
      put_u32(obj(i) + po::kDefinition, kDefs + 16 * i);
    }
    put_f32(kMeshRec + po::kMeshSize, kSize);
    put_u32(pools::kObjectPoolSetup, kSetup);
    put_u32(pools::kBehaviourBlock, kBlock);
    // The mesh words encode their own index, so a launch recorded with mesh 0x81000004 shows that
    // entry 4 was read.
    for (uint32_t k = 0; k < 7; ++k)
      put_u32(kBlock + pools::behaviour_block::kMeshes + 4 * k, 0x81000000u + k);
    // The view: camera, axes, the identity projection and a translated screen-to-world.
    put_v3(play::kShotCameraPosition, kCam);
    // Up and forward are unit axes whose cross product is (1, 0, 0), the side vector. The
    // direction has length 2 rather than 1, so an aim that used forward in its place would come
    // out half as long.
    put_v3(play::kShotUp, {0, 1, 0});
    put_v3(play::kShotForward, {0, 0, 1});
    put_v3(play::kShotDirection, {0, 0, 2});
    vecmat::put_m44(play::kShotWorldToScreen, vecmat::kIdentity44);
    vecmat::M44 s2w = vecmat::kIdentity44;
    // Elements 12 to 14 are the translation. It moves a point by (1, 2, 3), which proves that a
    // screen point went through this matrix.
    s2w[12] = 1, s2w[13] = 2, s2w[14] = 3;
    vecmat::put_m44(play::kShotScreenToWorld, s2w);
    put_u32(flow::kViewWidthPx, 640);
    // The odd height tells integer halving from float halving: 481 >> 1 is 240, not 240.5.
    put_u32(flow::kViewHeightPx, 481);
    // The float width is a separate word from the pixel width; the left and right bounds of the
    // hit test are fractions of 640.
    put_f32(flow::kViewWidth, 640.0f);
    // Image constants, each distinct and exact in the sums the tests check.
    const std::pair<uint32_t, float> image[] = {
        {play::kImgSessionFloatInit, 0.0f},
        {play::kImgSpecialTimerInit, -2.5f},
        {play::kImgShotAngleScale, 2.0f},
        {play::kImgShotRandScale, 0.25f},
        {play::kImgShotBurstRaise, 0.5f},
        {play::kImgShotAngleFactor, 3.0f},
        {play::kImgShotRaiseA, 1.5f},
        {play::kImgShotAimReach, 4.0f},
        {play::kImgShotAimUp, 6.0f},
        {play::kImgShotRaiseB, 0.75f},
        {play::kImgShotSide0, -3.0f},
        {play::kImgShotSide1, 3.0f},
        {play::kImgShotSideUp, 5.0f},
        {play::kImgShotSideForward, 7.0f},
        {play::kImgShotTwinSpread, -2.0f},
        {play::kImgEmitterAX, 11.0f},
        {play::kImgEmitterAZ, 13.0f},
        {play::kImgEmitterB, 17.0f},
        {play::kImgEmitterB + 4, 19.0f},
        {play::kImgEmitterB + 8, 23.0f},
        {play::kImgEmitterSpeed, 29.0f},
        {play::kImgEmitterAngleMax, 31.0f},
        {play::kImgEmitterRate4, 37.0f},
        {play::kImgEmitterLife, 41.0f},
        {play::kImgEmitterRate3, 43.0f},
        {play::kImgShotLeftBound, 0.25f},
        {play::kImgShotRightBound, 0.75f},
        {play::kImgShotSpawnScale, 47.0f},
        {play::kImgShotRumbleAmplitude, 53.0f},
        {play::kImgShotRumbleDuration, 59.0f},
        {play::kImgSparkAngle, 61.0f},
        {play::kImgSparkSpeed, 0.5f},
        {play::kImgSparkSpread, 67.0f},
    };
    for (const auto& [a, v] : image) put_f32(a, v);
    put_unit_constants(1e-6f);
  }

  static uint32_t obj(uint32_t i) { return kObjects + 0x200 * i; }
  static uint32_t def(uint32_t i) { return kDefs + 16 * i; }
  // Writes just the flags and the kind. Timers, cues and positions set earlier in the same test
  // stay as they were.
  void activate(uint32_t i, uint32_t kind, uint16_t flags = po::kFlagActive) {
    put_u16(obj(i) + po::kFlags, flags);
    put_u32(obj(i) + po::kKind, kind);
  }
  // Runs the step with frame step 0.5.
  void run() { play::session_shots_update(&c, kCountState3, kCountOther, 0.5f, 0.5f); }
  // Object i arrives (and nothing else is active).
  void arrive(uint32_t i, uint32_t handler, uint32_t result = pools::kPoolBArrived) {
    // Other objects keep their flags and results, so a test that calls this in a loop must reuse
    // one index or the earlier objects step again. The result argument replaces the whole word, so
    // passing kPoolBBurst gives a burst without an arrival.
    activate(i, kind_of(handler));
    results[obj(i)] = result;
    run();
  }

  // An object with no entry here gets 0 from the fake below, which means no event, no burst and no
  // arrival.
  std::map<uint32_t, uint32_t> results;  // object -> result word of its step
  std::vector<uint32_t> clears;          // objects whose step clears their active flag
  Fake update{pools::object_pool_b_update, [this](Ctx* t) {
                const uint32_t o = t->r[3];
                // The flag is cleared inside the step call, before it returns, so a test can tell
                // whether the caller reads the flags before or after that call.
                for (uint32_t x : clears)
                  if (x == o) put_u16(o + po::kFlags, R16(o + po::kFlags) & ~po::kFlagActive);
                t->r[3] = results.count(o) ? results[o] : 0u;
              }};
  Fake query{pools::object_pool_b_query_zero, [](Ctx* t) { t->r[3] = 0; }};
  Fake position{pools::object_pool_b_position, [](Ctx* t) { put_v3(t->r[4], kObjPos); }};
  Fake on_screen{pools::object_pool_b_anchor_on_screen};
  Fake area{pools::object_pool_b_area_effect};
  // Points passed by address are copied at the moment of the call, because the memory behind them
  // may hold something else by the time the test looks.
  std::vector<V3> pick_from;
  Fake pick_rec{pools::candidate_position_pick, [this](Ctx* t) {
                  pick_from.push_back(get_v3(t->r[3]));
                  t->r[3] = pick_answer;
                }};
  uint32_t pick_answer = 0;
  Fake name{pools::str_prefix_nocase};
  Fake service{behaviours::object_group_service};
  std::vector<Launch> launches;
  Fake spawn{pools::behaviour_spawn, [this](Ctx* t) {
               launches.push_back({t->r[3], int32_t(t->r[4]), get_v3(t->r[5]), get_v3(t->r[6]),
                                   t->r[7], t->r[8], int32_t(t->r[9])});
             }};
  std::vector<std::pair<V3, V3>> emitter_vectors;
  Fake emitter{effects::particle_emitter_add, [this](Ctx* t) {
                 emitter_vectors.push_back({get_v3(t->r[4]), get_v3(t->r[5])});
               }};
  std::vector<std::pair<V3, V3>> cones;
  Fake cone{effects::particle_spawn_cone_default, [this](Ctx* t) {
              cones.push_back({get_v3(t->r[5]), get_v3(t->r[6])});
            }};
  // The spawner takes more integer arguments than fit in r3 to r10. The ninth is in the caller's
  // stack frame at r1 + 8, and has to be read while the call is in progress.
  uint32_t spawn_priority = 0;
  V3 spawn_at{};
  Fake spawner{defs::spawner_spawn, [this](Ctx* t) {
                 spawn_priority = R32(t->r[1] + 8);
                 spawn_at = get_v3(t->r[5]);
               }};
  // A nonzero answer means the player took the hit; the spark test sets 0 to refuse it.
  uint32_t take_answer = 1;
  Fake take{play::player_take_hit, [this](Ctx* t) { t->r[3] = take_answer; }};
  Fake in_turn{play::player_hit_in_turn};
  Fake rumble{video::rumble_pulse};
  Fake cue{sound::sound_play_cue};
  Fake print{sys::debug_print_alt};
  std::vector<uint32_t> rolls = {0};
  // Draws walk through rolls and wrap at its end. A test that gives a list of several draws must
  // reset this index for each case, or the case starts in the middle of its list.
  size_t next_roll = 0;
  Fake rnd{crt::rand, [this](Ctx* t) { t->r[3] = rolls[next_roll++ % rolls.size()]; }};
  // The rotation writes a matrix that swaps y and z, so that its use shows in the results.
  std::vector<double> angles;
  // Axis and angle are recorded side by side, one entry in each list per call, so equal indices
  // belong together.
  std::vector<V3> rotation_axes;
  Fake rotation{math::mtx44_rotation_axis, [this](Ctx* t) {
                  angles.push_back(t->f[1][0]);
                  rotation_axes.push_back(get_v3(t->r[4]));
                  vecmat::put_m44(t->r[3], {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
                }};

  // Players in the order they were asked, over the whole test; a test with several arrivals needs
  // hits_since instead.
  std::vector<uint32_t> hits() const {
    std::vector<uint32_t> out;
    for (const FakeCall& k : take.calls()) out.push_back(k.arg(0));
    return out;
  }
  // The players asked to take a hit from call `from` on, each asked for one hit of `kind`.
  std::vector<uint32_t> hits_since(size_t from, uint32_t kind) const {
    // Checks the hit count and kind as it collects, so the caller has just the player list left to
    // compare. A wrong kind is reported from here and not from the calling line.
    std::vector<uint32_t> out;
    for (size_t i = from; i < take.count(); ++i) {
      out.push_back(take.call(i).arg(0));
      EXPECT_EQ(take.call(i).arg(1), 1u);
      EXPECT_EQ(take.call(i).arg(2), kind);
    }
    return out;
  }
  uint32_t slot(uint32_t k) const { return R32(kSession + ss::kEventSlots + 4 * k); }
  // The calls made to the neighbours that act (not the step or the vector routines), in order.
  static std::vector<uint32_t> calls_among_order() {
    // Calls that are not in this list, such as the name comparison and the rotation, are dropped
    // from the result, so expected orders need not mention them.
    const uint32_t watched[] = {pools::object_pool_b_position,
                                pools::candidate_position_pick,
                                pools::behaviour_spawn,
                                sound::sound_play_cue,
                                play::player_take_hit,
                                defs::spawner_spawn,
                                video::rumble_pulse,
                                effects::particle_emitter_add,
                                effects::particle_spawn_cone_default,
                                play::player_hit_in_turn,
                                pools::object_pool_b_area_effect,
                                behaviours::object_group_service,
                                crt::rand,
                                sys::debug_print_alt,
                                pools::object_pool_b_anchor_on_screen};
    // Repeated calls are kept, which lets a test see two launches with a cue between them. The
    // order covers the whole test, so it suits tests with a single arrival.
    std::vector<uint32_t> out;
    for (uint32_t a : fake_call_order())
      for (uint32_t w : watched)
        if (a == w) out.push_back(a);
    return out;
  }
};

// ---- the frame step ----

TEST_F(ShotsTest, NoActiveObjectClearsTheCountersAndCallsNothing) {
  // Nonzero starting values prove that the step writes the zeros itself, even when there is
  // nothing to count.
  put_u32(kCountState3, 7);
  put_u32(kCountOther, 9);
  run();
  EXPECT_EQ(R32(kCountState3), 0u);
  EXPECT_EQ(R32(kCountOther), 0u);
  EXPECT_EQ(update.count(), 0u);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(ShotsTest, StepsEveryActiveObjectInOrderWithTheScaledStep) {
  // Activated out of order on purpose: the step must follow the pool's index order, 2, 9, 17.
  for (uint32_t i : {17u, 2u, 9u}) activate(i, 1);
  // A nonzero flags word without the active bit, so testing the word for nonzero would wrongly
  // step object 5.
  put_u16(obj(5) + po::kFlags, po::kFlagChecked);  // not active
  run();
  ASSERT_EQ(update.count(), 3u);
  const uint32_t order[] = {2, 9, 17};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(update.call(k).arg(0), obj(order[k]));
    EXPECT_EQ(update.call(k).farg(0), 0.5);
    EXPECT_EQ(update.call(k).farg(1), 1.25);  // 0.5 x session +0x30
  }
}

TEST_F(ShotsTest, CountsActiveObjectsAfterTheirStep) {
  struct Obj {
    uint32_t kind;
    uint16_t flags;
    bool cleared;  // the step clears the active flag
  };
  struct Case {
    const char* what;
    std::vector<Obj> objs;
    uint32_t state3, other;
  };
  // Kind 3 goes to the first counter and other kinds to the second, unless flag 4 is set or the
  // object is no longer active. In the third case two of three objects are cleared by their step,
  // which leaves one of kind 3 and none of the others.
  const Case cases[] = {
      {"one of each", {{3, 1, false}, {5, 1, false}}, 1, 1},
      {"not counted flag", {{3, 1 | 4, false}, {0, 1 | 4, false}, {7, 1, false}}, 0, 1},
      {"cleared by its step", {{3, 1, true}, {2, 1, true}, {3, 1, false}}, 1, 0},
      {"other flags do not matter", {{3, 1 | 2 | 0x40, false}, {12, 1 | 8, false}}, 1, 1},
      {"many in state 3", {{3, 1, false}, {3, 1, false}, {3, 1, false}, {4, 1, false}}, 3, 1},
  };
  for (const Case& k : cases) {
    // Cases use different numbers of objects, so the flags left by a longer case would otherwise
    // be counted in the next one.
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i) put_u16(obj(i) + po::kFlags, 0);
    clears.clear();
    for (size_t i = 0; i < k.objs.size(); ++i) {
      activate(uint32_t(i), k.objs[i].kind, k.objs[i].flags);
      if (k.objs[i].cleared) clears.push_back(obj(uint32_t(i)));
    }
    run();
    EXPECT_EQ(R32(kCountState3), k.state3) << k.what;
    EXPECT_EQ(R32(kCountOther), k.other) << k.what;
  }
}

TEST_F(ShotsTest, ObjectClearedByItsStepStillHasItsResultHandled) {
  // The result word is acted on whatever the flags say after the step, while the count uses those
  // flags. So event 0x12 is recorded and the object is still missing from the counter.
  activate(4, kind_of(kNothing));
  clears.push_back(obj(4));
  results[obj(4)] = 0x12;
  run();
  EXPECT_EQ(slot(0), 0x12u);
  EXPECT_EQ(R32(kCountOther), 0u);
}

TEST_F(ShotsTest, EntryNineteenWhileSuspended) {
  struct Case {
    uint32_t setup;
    uint8_t byte;
    bool stepped;
  };
  // Entry 19 is suspended when the setup exists and its byte is nonzero, with 0x80 covering the
  // top bit. The last case has a null setup pointer, which counts as not suspended.
  const Case cases[] = {{kSetup, 0, true}, {kSetup, 1, false}, {kSetup, 0x80, false}, {0, 0, true}};
  for (const Case& k : cases) {
    put_u32(pools::kObjectPoolSetup, k.setup);
    put_u8(kSetup + pools::object_pool_setup::kResetHook, k.byte);
    activate(19, 5);
    activate(18, 5);
    // Event 0x33 belongs to entry 19 alone, so slot 0 tells whether its result was used.
    results[obj(19)] = 0x33;
    results[obj(18)] = 0;
    for (uint32_t s = 0; s < 16; ++s) put_u32(kSession + ss::kEventSlots + 4 * s, uint32_t(-1));
    const size_t before = update.count(), queried = query.count();
    run();
    // Entry 18 steps in all cases. While entry 19 is suspended it gets the query call in place of
    // its step.
    EXPECT_EQ(update.count() - before, k.stepped ? 2u : 1u) << int(k.byte);
    EXPECT_EQ(query.count() - queried, k.stepped ? 0u : 1u) << int(k.byte);
    EXPECT_EQ(R32(kCountOther), 2u) << "counted either way";
    EXPECT_EQ(slot(0), k.stepped ? 0x33u : uint32_t(-1)) << "no events while suspended";
  }
  // Entry 18 is never suspended.
  put_u32(pools::kObjectPoolSetup, kSetup);
  put_u8(kSetup + pools::object_pool_setup::kResetHook, 1);
  // Entry 19 is made inactive, so the single step counted below must be that of entry 18.
  put_u16(obj(19) + po::kFlags, 0);
  const size_t before = update.count();
  run();
  EXPECT_EQ(update.count() - before, 1u);
}

TEST_F(ShotsTest, RecordsEventsInTheFirstFreeSlot) {
  struct Case {
    uint32_t result;
    std::vector<uint32_t> taken;  // slots already holding a number
    int32_t slot;                 // where the event lands, -1 = dropped with the message
    uint32_t stored;
  };
  // The low 8 bits decide whether there is an event and the low 12 bits are what is stored.
  // 0xFFFF0A01 has 0x01 in its low byte and is stored as 0xA01, while 0x300 has a zero low byte
  // and leaves the slots alone.
  const Case cases[] = {
      {0x05, {}, 0, 0x05},
      {0xABC, {0, 1, 2}, 3, 0xABC},
      {0xFFFF0A01, {1}, 0, 0xA01},  // low 12 bits of the whole word
      {0x801, {0, 2}, 1, 0x801},    // finished: still recorded
      {0x300, {}, -1, 0},           // no event number: nothing recorded, no message
      {0x0F, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15, 0x0F},
      {0x07, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, -1, 0},
  };
  for (const Case& k : cases) {
    for (uint32_t s = 0; s < 16; ++s) put_u32(kSession + ss::kEventSlots + 4 * s, uint32_t(-1));
    // Taken slots hold 100 + s, a different number in each, so an overwritten or shifted entry is
    // noticed.
    for (uint32_t s : k.taken) put_u32(kSession + ss::kEventSlots + 4 * s, 100 + s);
    put_u32(kSession + ss::kEventSlots + 4 * 16, uint32_t(-1));  // looks free, past the list
    const size_t printed = print.count();
    arrive(0, kNothing, k.result);
    for (uint32_t s = 0; s < 16; ++s) {
      bool was_taken = false;
      for (uint32_t t : k.taken) was_taken |= t == s;
      // Three outcomes per slot: the new event, the number it held before, or still free.
      const uint32_t want = int32_t(s) == k.slot ? k.stored : was_taken ? 100 + s : uint32_t(-1);
      EXPECT_EQ(slot(s), want) << std::hex << k.result << " slot " << s;
    }
    EXPECT_EQ(R32(kSession + ss::kEventSlots + 4 * 16), uint32_t(-1)) << std::hex << k.result;
    // The message needs both a full list and an event to record; a full list on its own is silent.
    const bool full = k.taken.size() == 16 && (k.result & 0xFF);
    ASSERT_EQ(print.count() - printed, full ? 1u : 0u) << std::hex << k.result;
    if (full) {
      EXPECT_EQ(print.calls().back().arg(0), play::kMsgShotEventsFull);
    }
  }
}

TEST_F(ShotsTest, ResultBitsSelectBurstAndArrival) {
  // kind 5 (handler kRaised3 launches) and kind 12 (the empty handler); the burst is seen by the
  // candidate pick.
  struct Case {
    uint32_t kind, result;
    bool burst, arrival;
  };
  // Bit 0x100 asks for the burst and 0x200 for the arrival, and 0x300 gives both. Bit 0x800
  // suppresses them, so 0xB00 does neither. Kind 12 has no burst even when its bit is set, and
  // kind 13 is past the last table entry, so its arrival runs nothing.
  const Case cases[] = {
      {5, 0x100, true, false},  {5, 0x200, false, true},   {5, 0x300, true, true},
      {5, 0xB00, false, false}, {5, 0x000, false, false},  {12, 0x100, false, false},
      {12, 0x300, false, true}, {13, 0x200, false, false},  // beyond the table: no handler
  };
  // The empty handler leaves no trace to count, so kind 12 is given the area effect handler, whose
  // call can be seen.
  put_u32(play::kShotArrivalHandlers + 4 * 12, kAreaEffect);
  for (const Case& k : cases) {
    activate(3, k.kind);
    results[obj(3)] = k.result;
    // Arrivals of kind 5 are counted by the size of this list, so it must be empty before each
    // run.
    launches.clear();
    const size_t picks = pick_rec.count(), areas = area.count();
    // Replaces the flags set by activate, because the area effect handler does its work only when
    // the object has the area effect flag.
    put_u16(obj(3) + po::kFlags, po::kFlagActive | po::kFlagAreaEffect);
    run();
    EXPECT_EQ(pick_rec.count() - picks, k.burst ? 1u : 0u) << k.kind << " " << std::hex << k.result;
    const size_t arrived = k.kind == 12 ? area.count() - areas : launches.size();
    EXPECT_EQ(arrived, k.arrival ? 1u : 0u) << k.kind << " " << std::hex << k.result;
  }
}

TEST_F(ShotsTest, BurstServicesTheGroupObjectOfTheBurstName) {
  // Builds the chain the step follows to a name: manager, set, element array, then the element
  // chosen by the picked candidate's index, 3. The word stored in that element is what the name
  // comparison must receive.
  put_u32(behaviours::kObjectGroupManager, kManager);
  put_u32(kManager + behaviours::object_group_manager::kHeader, kSet);
  put_u32(kSet + sys::resource_set::kElements, kEntries);
  put_u32(pools::kCandidateResults + cr::kIndex, 3);
  put_u32(kEntries + sys::scene_node::kSize * 3 + sys::scene_node::kMesh, kNames);
  struct Case {
    bool flip;
    uint32_t picked, same_name;
    bool serviced;
  };
  // The service needs a nonzero pick and then a matching name. With no pick the name is not
  // compared at all, which the third case checks.
  const Case cases[] = {
      {false, 1, 1, true}, {true, 4, 1, true}, {false, 0, 1, false}, {false, 2, 0, false}};
  for (const Case& k : cases) {
    // Bit 0x10 alone flips the offset. 0xEF sets all the other bits, to show that none of them
    // matters.
    put_u8(def(6) + pools::pool_b_definition::kFlags, k.flip ? 0x10 | 0x01 : 0xEF);
    pick_answer = k.picked;
    name.returns(k.same_name);
    pick_from.clear();
    const size_t names = name.count(), services = service.count();
    // The result has the burst bit without the arrival bit, so the handler kAtCamera6 must not
    // launch anything.
    arrive(6, kAtCamera6, pools::kPoolBBurst);
    EXPECT_TRUE(launches.empty());
    ASSERT_EQ(pick_rec.count() > 0, true);
    const FakeCall& p = pick_rec.calls().back();
    // The pick starts half a mesh size from the object: 2 x 0.5 = 1, so y is 20 + 1 = 21, or 20 -
    // 1 = 19 when flipped.
    EXPECT_EQ(pick_from.back(), (V3{10, k.flip ? 19.0f : 21.0f, 30})) << "size x 0.5 offset";
    EXPECT_EQ(p.arg(1), play::kShotCameraPosition);
    EXPECT_EQ(p.arg(2), 32u);
    EXPECT_EQ(p.arg(3), 16u);
    EXPECT_EQ(name.count() - names, k.picked ? 1u : 0u);
    if (k.picked) {
      EXPECT_EQ(name.calls().back().arg(0), kNames);
      EXPECT_EQ(name.calls().back().arg(1), play::kShotBurstGroupName);
    }
    ASSERT_EQ(service.count() - services, k.serviced ? 1u : 0u);
    if (k.serviced) {
      const FakeCall& s = service.calls().back();
      EXPECT_EQ(s.arg(0), 3u);
      EXPECT_EQ(s.arg(1), pools::kCandidateResults + cr::kPosition);
      EXPECT_EQ(s.arg(2), pools::kCandidateResults + cr::kVector);
      EXPECT_EQ(int32_t(s.arg(3)), -1);
      EXPECT_EQ(s.arg(4), 16u);
    }
  }
}

// ---- the arrival handlers ----

TEST_F(ShotsTest, AttackInTurnNeedsTheTimeAndTheScreen) {
  struct Case {
    float word24;
    uint8_t visible;
    bool asked, attacked;
  };
  // The countdown must have reached zero or gone below it before the screen is even asked about.
  // At 0.25 left there is no screen query; at 0 or -1 there is one, and its answer decides the
  // attack.
  const Case cases[] = {{0.0f, 1, true, true},
                        {-1.0f, 1, true, true},
                        {-1.0f, 0, true, false},
                        {0.25f, 1, false, false},
                        {0.0f, 0, true, false}};
  for (const Case& k : cases) {
    put_f32(kSession + ss::kCountdown, k.word24);
    on_screen.returns(k.visible);
    const size_t asked = on_screen.count(), attacks = in_turn.count();
    arrive(0, kHitInTurn);
    ASSERT_EQ(on_screen.count() - asked, k.asked ? 1u : 0u) << k.word24;
    if (k.asked) {
      EXPECT_EQ(on_screen.calls().back().arg(0), obj(0));
    }
    ASSERT_EQ(in_turn.count() - attacks, k.attacked ? 1u : 0u) << k.word24;
    if (k.attacked) {
      EXPECT_EQ(in_turn.calls().back().arg(0), 1u);
    }
  }
}

TEST_F(ShotsTest, LaunchesAtTheCamera) {
  // Raised by size x raise, the product rounded to single before the sum: 20 + single(2.3f x
  // 6.3f) and 20 + single(2.3f x 5.3f).
  put_f32(kMeshRec + po::kMeshSize, 2.3f);
  // The two raises differ, so each handler is tied to its own constant: 6.3 for kAtCamera5 and 5.3
  // for kAtCamera6.
  put_f32(play::kImgShotRaiseA, 6.3f);
  put_f32(play::kImgShotRaiseB, 5.3f);
  struct Case {
    uint32_t handler, mesh;
    int32_t kind;
    uint32_t y;
  };
  // The expected heights are given as bit patterns, about 34.49 and 32.19, because a different
  // rounding order may change just the last bit.
  const Case cases[] = {{kAtCamera5, 0, 5, 0x4209F5C2u}, {kAtCamera6, 4, 6, 0x4200C290u}};
  for (const Case& k : cases) {
    launches.clear();
    arrive(7, k.handler);
    ASSERT_EQ(launches.size(), 1u) << std::hex << k.handler;
    const Launch& l = launches[0];
    EXPECT_EQ(l.mesh, 0x81000000u + k.mesh);
    EXPECT_EQ(l.kind, k.kind);
    EXPECT_EQ(l.start, (V3{10, std::bit_cast<float>(k.y), 30}));
    EXPECT_EQ(l.goal, kCam);
    EXPECT_EQ(l.hit, uint32_t(pools::behaviour_hit_bonus));
    EXPECT_EQ(l.end, uint32_t(pools::behaviour_end_player_hit));
    EXPECT_EQ(l.player, -1);
  }
}

TEST_F(ShotsTest, CentreOrRandomAim) {
  // Neither scale is exact in single, so the order of rounding matters. Draw 3 runs as 1.3 x 3 =
  // 3.9, x 0.3 = 1.17, - 0.5 = 0.67, x 3 and negated = -2.01, the first entry of the map below.
  put_f32(play::kImgShotAngleScale, 0.3f);
  put_f32(play::kImgShotRandScale, 1.3f);
  // The turn, -((0.3f x (1.3f x r) - 0.5) x 3) rounded to single at each step, by the draw r.
  const std::map<uint32_t, uint32_t> turn = {{3, 0xC000A3D6u}, {5, 0xC08B3334u}, {2, 0xBF570A3Fu}};
  // Rolls: the first rand is the 70 % choice, the second the random angle.
  const V3 centre = {320 + 1, 240 + 2, 0 + 3};  // (640 >> 1, 481 >> 1, 0) moved by the matrix
  const V3 raised = {100, 206, 300};            // camera + up x 6
  // Random aim: (0, 0, 2) x 4 turned by the fake rotation (y and z swapped) + camera.
  const V3 random = {100, 208, 300};
  struct Case {
    uint32_t handler, mesh;
    int32_t kind;
    float raise;
    std::vector<uint32_t> rolls;
    bool first_choice;
  };
  // The draw is cut to 15 bits and reduced modulo 100, and a value below 70 takes the first
  // choice. 69 is the last that does and 70 the first that does not; 0x8000 + 169 becomes 169,
  // then 69, while 170 becomes 70.
  const Case cases[] = {
      {kCentre4, 2, 4, 1.5f, {69, 1}, true},           {kCentre4, 2, 4, 1.5f, {70, 3}, false},
      {kCentre4, 2, 4, 1.5f, {0x8000 + 169, 1}, true}, {kCentre2, 4, 2, 0.75f, {99, 5}, false},
      {kCentre2, 4, 2, 0.75f, {100, 1}, true},         {kRaised3, 4, 3, 0.75f, {0, 1}, true},
      {kRaised3, 4, 3, 0.75f, {0x7FFF, 2}, true},  // 32767 % 100 = 67
      {kRaised3, 4, 3, 0.75f, {170, 2}, false},    // 70 exactly: the random aim
  };
  for (const Case& k : cases) {
    launches.clear();
    angles.clear();
    rolls = k.rolls;
    // Starts the case at its first draw, so the choice and the angle come from the intended
    // entries.
    next_roll = 0;
    arrive(8, k.handler);
    ASSERT_EQ(launches.size(), 1u);
    const Launch& l = launches[0];
    const uint32_t roll = k.rolls[0] & 0x7FFF;
    const bool first = roll % 100 < 70;
    // Compares the hand-written column with the rule itself, so a mistake in the table is not
    // taken for one in the step.
    EXPECT_EQ(first, k.first_choice) << "table check";
    EXPECT_EQ(l.mesh, 0x81000000u + k.mesh);
    EXPECT_EQ(l.kind, k.kind);
    EXPECT_EQ(l.start, (V3{10, 20 + kSize * k.raise, 30}));
    EXPECT_EQ(l.hit, uint32_t(pools::behaviour_hit_bonus));
    EXPECT_EQ(l.player, -1);
    EXPECT_EQ(rnd.count() > 0, true);
    if (first) {
      // kRaised3 aims its first choice above the camera, while the two centre handlers aim at the
      // middle of the screen. The random aim is the same for all three.
      EXPECT_EQ(l.goal, k.handler == kRaised3 ? raised : centre) << std::hex << k.handler;
      EXPECT_EQ(l.end, uint32_t(pools::behaviour_end_player_hit));
      EXPECT_TRUE(angles.empty());
    } else {
      EXPECT_EQ(l.goal, random) << std::hex << k.handler;
      // The two aims end differently: a launch at the random point gets the impact routine, not
      // the player hit one.
      EXPECT_EQ(l.end, uint32_t(pools::behaviour_end_impact));
      ASSERT_EQ(angles.size(), 1u);
      // The angle is passed in a double register but was rounded to single, so the expected single
      // is widened before the exact comparison.
      EXPECT_EQ(angles[0], double(std::bit_cast<float>(turn.at(k.rolls[1] & 0x7FFF))));
      EXPECT_EQ(rotation_axes[0], (V3{0, 1, 0}));
    }
  }
}

TEST_F(ShotsTest, ThrownAtOneSide) {
  // s = up x forward = (1, 0, 0); aim = s x side + up x 5 + forward x 7 + camera.
  struct Case {
    int32_t state0, state1;
    uint32_t roll;
    int32_t player;
    V3 goal;
    size_t rolls;
  };
  // A nonzero state means in play. With one such player no number is drawn; with two, a draw of 4
  // picks player 0 and 7 picks player 1. Player 0 has side -3, giving x = 100 - 3 = 97, and player
  // 1 has side 3, giving 103. With neither, player is -1 and x is 100 + 1 = 101.
  const Case cases[] = {
      {1, 0, 0, 0, {97, 205, 307}, 0},   {0, 3, 0, 1, {103, 205, 307}, 0},
      {1, 2, 4, 0, {97, 205, 307}, 1},   {2, 1, 7, 1, {103, 205, 307}, 1},
      {0, 0, 0, -1, {101, 205, 307}, 0},  // neither in play: s added unscaled
  };
  for (const Case& k : cases) {
    put_u32(play::kPlayerTable + play::player_record::kState, uint32_t(k.state0));
    put_u32(play::kPlayerTable + play::player_record::kSize + play::player_record::kState,
            uint32_t(k.state1));
    rolls = {k.roll};
    const size_t drawn = rnd.count();
    launches.clear();
    arrive(9, kOneSide);
    ASSERT_EQ(launches.size(), 1u);
    const Launch& l = launches[0];
    // Checking the number of draws matters because an extra one would shift the random sequence
    // for whatever draws next.
    EXPECT_EQ(rnd.count() - drawn, k.rolls) << k.state0 << k.state1;
    EXPECT_EQ(l.player, k.player) << k.state0 << k.state1;
    EXPECT_EQ(l.goal, k.goal) << k.state0 << k.state1;
    EXPECT_EQ(l.mesh, 0x81000006u);
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.start, (V3{10, 23, 30}));
    EXPECT_EQ(l.hit, uint32_t(pools::behaviour_hit_knock_away));
    EXPECT_EQ(l.end, uint32_t(pools::behaviour_end_splat));
  }
}

TEST_F(ShotsTest, ThrownAtBothSidesWithTheCueBetween) {
  // Player states are not set here: both launches are made whoever is in play.
  arrive(10, kBothSides);
  ASSERT_EQ(launches.size(), 2u);
  // Second aim = first + (s x -3) x -2.
  const V3 goals[] = {{97, 205, 307}, {103, 205, 307}};
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(launches[p].player, p);
    // The second aim is derived from the first: -3 x -2 = 6 along the side vector takes x from 97
    // to 103.
    EXPECT_EQ(launches[p].goal, goals[p]);
    EXPECT_EQ(launches[p].start, (V3{10, 23, 30}));
    EXPECT_EQ(launches[p].mesh, 0x81000006u);
    EXPECT_EQ(launches[p].kind, 1);
    EXPECT_EQ(launches[p].hit, uint32_t(pools::behaviour_hit_knock_away));
    EXPECT_EQ(launches[p].end, uint32_t(pools::behaviour_end_splat));
  }
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), play::kSessionCueBank);
  EXPECT_EQ(cue.call(0).arg(1), play::kCueTwinLaunch);
  const std::vector<uint32_t> order = calls_among_order();
  EXPECT_EQ(order, (std::vector<uint32_t>{pools::object_pool_b_position, pools::behaviour_spawn,
                                          sound::sound_play_cue, pools::behaviour_spawn}));
}

TEST_F(ShotsTest, HitTestBySideOfTheScreen) {
  // Landing x (the identity projection) against 0.25 and 0.75 of the 640-wide screen, and
  // bounds that overlap.
  struct Case {
    float x, left, right;
    std::vector<uint32_t> players;
  };
  // Player 0 is hit left of the left bound, 0.25 x 640 = 160, and player 1 right of the right
  // bound, 0.75 x 640 = 480. Both comparisons are strict, so 160 and 480 hit nobody. With the
  // bounds swapped, 300 is below 480 and above 160, so both players are hit.
  const Case cases[] = {
      {100, 0.25f, 0.75f, {0}},
      {159.9f, 0.25f, 0.75f, {0}},
      {160, 0.25f, 0.75f, {}},
      {480, 0.25f, 0.75f, {}},
      {480.5f, 0.25f, 0.75f, {1}},
      {300, 0.25f, 0.75f, {}},
      {300, 0.75f, 0.25f, {0, 1}},
      {-5, 0.25f, -0.5f, {0, 1}},
      // On bounds that round in single: 0.3f x 640 = 192 (192.0000076 exactly), 0.7f x 640 =
      // 448 (447.9999924): a point on them is on neither side.
      {192, 0.3f, 0.7f, {}},
      {448, 0.3f, 0.7f, {}},
      {191.99998f, 0.3f, 0.7f, {0}},
  };
  for (const Case& k : cases) {
    put_f32(play::kImgShotLeftBound, k.left);
    put_f32(play::kImgShotRightBound, k.right);
    // The landing point comes from the object's local position, not from object_pool_b_position,
    // and y and z are set to values that must have no effect.
    put_v3(obj(11) + po::kLocalPosition, {k.x, 77, 88});
    const size_t before = take.count();
    arrive(11, kEmitters);
    EXPECT_EQ(hits_since(before, 3), k.players) << k.x;
  }
}

TEST_F(ShotsTest, EmittersOnTheObject) {
  put_u32(obj(12) + po::kResource, 0x81234560);
  // x = 100 lies left of the bound at 160, so player 0 is the one hit.
  put_v3(obj(12) + po::kLocalPosition, {100, 0, 0});
  arrive(12, kEmitters);
  ASSERT_EQ(emitter.count(), 2u);
  const float rates[] = {37, 43};
  const uint32_t kinds[] = {4, 3};
  for (size_t k = 0; k < 2; ++k) {
    const FakeCall& e = emitter.call(k);
    EXPECT_EQ(e.arg(0), kinds[k]);
    // The height 0.75 is used as it is, not multiplied by the mesh size of 2.
    EXPECT_EQ(emitter_vectors[k].first, (V3{11, 0.75f, 13}));
    EXPECT_EQ(emitter_vectors[k].second, (V3{17, 19, 23}));
    EXPECT_EQ(e.arg(3), 0x81234560u);
    // Both emitters share the speed, angle and life values and differ in kind and rate: kind 4 has
    // rate 37 and kind 3 has rate 43.
    const double want[] = {29, 0, 31, rates[k], 41, 0};
    for (int f = 0; f < 6; ++f) EXPECT_EQ(e.farg(f), want[f]) << k << " f" << f + 1;
  }
  EXPECT_EQ(hits(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(calls_among_order().back(), play::player_take_hit) << "the hits come last";
}

TEST_F(ShotsTest, ImpactSpawnsRumblesAndHits) {
  put_v3(obj(13) + po::kLocalPosition, {600, 0, 0});
  // State and timer start at other values, so the 1 and 0 checked below must have been written by
  // the handler.
  put_u32(obj(13) + po::kState, 5);
  put_f32(obj(13) + po::kStateTimer, 9.0f);
  arrive(13, kImpact);
  EXPECT_EQ(R32(obj(13) + po::kState), 1u);
  EXPECT_EQ(RF32(obj(13) + po::kStateTimer), 0.0f);
  ASSERT_EQ(spawner.count(), 1u);
  const FakeCall& s = spawner.call(0);
  EXPECT_EQ(s.arg(0), 1u);
  EXPECT_EQ(s.arg(1), play::kShotSpawnName);
  EXPECT_EQ(spawn_at, kObjPos);
  for (int a = 3; a <= 5; ++a) EXPECT_EQ(s.arg(a), 0u) << a;
  EXPECT_EQ(s.arg(6), 255u);
  EXPECT_EQ(s.arg(7), 0u);
  // The first size argument grows with the mesh, 2 x 37 = 74, while the second is the plain
  // constant 47.
  EXPECT_EQ(s.farg(0), double(kSize * 37.0f));
  EXPECT_EQ(s.farg(1), 47.0);
  EXPECT_EQ(s.farg(2), 0.0);
  EXPECT_EQ(spawn_priority, 127u);
  ASSERT_EQ(take.count(), 1u);
  // x = 600 is right of the bound at 480, so player 1 takes the hit, and the rumble goes to the
  // same player.
  EXPECT_EQ(take.call(0).arg(0), 1u);
  EXPECT_EQ(take.call(0).arg(2), 7u);
  ASSERT_EQ(rumble.count(), 1u);
  EXPECT_EQ(rumble.call(0).arg(0), 1u);
  EXPECT_EQ(rumble.call(0).farg(0), 53.0);
  EXPECT_EQ(rumble.call(0).farg(1), 59.0);
  EXPECT_EQ(calls_among_order(),
            (std::vector<uint32_t>{pools::object_pool_b_position, defs::spawner_spawn,
                                   play::player_take_hit, video::rumble_pulse}));
}

TEST_F(ShotsTest, ShotKindSelectsCuesAndHitKind) {
  struct Case {
    uint32_t shot;
    uint8_t sub;
    int32_t last_cue;
    std::vector<uint32_t> cues;
    int32_t cue_after;
  };
  // Shot kind 12 plays a pair of cues chosen by the script index, and stores 119 for index 0 or
  // 120 for index 1. If that number is already stored the pair is not repeated; if the other one
  // is, it plays. Index 2 and the other shot kinds leave both the sound and the stored number
  // alone.
  const Case cases[] = {
      {12, 0, -1, {play::kCueKind12A, play::kCueKind12B}, 119},
      {12, 0, 119, {}, 119},
      {12, 0, 120, {play::kCueKind12A, play::kCueKind12B}, 119},
      {12, 1, 119, {play::kCueKind12C, play::kCueKind12D}, 120},
      {12, 1, 120, {}, 120},
      {12, 2, 5, {}, 5},
      {11, 0, -1, {}, -1},
      {13, 1, -1, {}, -1},
  };
  for (const Case& k : cases) {
    put_u32(def(14) + pools::pool_b_definition::kShotKind, k.shot);
    put_u8(obj(14) + po::kScriptIndex, k.sub);
    put_u32(obj(14) + po::kCue, uint32_t(k.last_cue));
    put_v3(obj(14) + po::kLocalPosition, {10, 0, 0});
    const size_t cues = cue.count(), taken = take.count();
    arrive(14, kByShotKind);
    std::vector<uint32_t> got;
    for (size_t i = cues; i < cue.count(); ++i) {
      EXPECT_EQ(cue.call(i).arg(0), play::kSessionCueBank);
      got.push_back(cue.call(i).arg(1));
    }
    EXPECT_EQ(got, k.cues) << k.shot << " " << int(k.sub) << " " << k.last_cue;
    EXPECT_EQ(int32_t(R32(obj(14) + po::kCue)), k.cue_after);
    // The hit does not depend on the cues: x = 10 is on the left side, so player 0 is asked once
    // with hit kind 3 in all cases.
    ASSERT_EQ(take.count() - taken, 1u);
    EXPECT_EQ(take.calls().back().arg(0), 0u);
    EXPECT_EQ(take.calls().back().arg(2), 3u);
    EXPECT_TRUE(cones.empty());
  }
}

TEST_F(ShotsTest, KindFourteenSparksInFrontOfThePlayersHit) {
  // Landing sides, what player_take_hit answers, and where the sparks go: P0 = the side aim of
  // player 0 (97, 205, 307), P1 = P0 + (s x -3) x -2 = (103, 205, 307).
  const V3 p0 = {97, 205, 307}, p1 = {103, 205, 307};
  struct Case {
    float x, left, right;
    uint32_t answer;
    std::vector<uint32_t> asked;
    std::vector<V3> sparks;
  };
  // Sparks need a player on the landing side and a nonzero answer to the hit. In the fourth case
  // both players are asked and refuse, so there are none; in the last the shot lands in the middle
  // and nobody is asked.
  const Case cases[] = {
      {100, 0.25f, 0.75f, 1, {0}, {p0}},        {600, 0.25f, 0.75f, 1, {1}, {p1}},
      {300, 0.75f, 0.25f, 1, {0, 1}, {p0, p1}}, {300, 0.75f, 0.25f, 0, {0, 1}, {}},
      {300, 0.25f, 0.75f, 1, {}, {}},
  };
  for (const Case& k : cases) {
    put_u32(def(15) + pools::pool_b_definition::kShotKind, 14);
    put_f32(play::kImgShotLeftBound, k.left);
    put_f32(play::kImgShotRightBound, k.right);
    put_v3(obj(15) + po::kLocalPosition, {k.x, 0, 0});
    take_answer = k.answer;
    const size_t taken = take.count();
    cones.clear();
    angles.clear();
    rotation_axes.clear();
    arrive(15, kByShotKind);
    // Shot kind 14 asks for hit kind 6 where the other shot kinds ask for 3.
    EXPECT_EQ(hits_since(taken, 6), k.asked) << k.x;
    ASSERT_EQ(cones.size(), k.sparks.size()) << k.x;
    for (size_t i = 0; i < cones.size(); ++i) {
      EXPECT_EQ(cones[i].first, k.sparks[i]);
      // u = up x -2.5; axis = unit(u x forward) = (-1, 0, 0); d = unit(u turned) = (0, 0, -1).
      EXPECT_EQ(cones[i].second, (V3{0, 0, -1}));
      // The fake keeps the calls of earlier cases, so index from the end: with 3 calls in all and
      // 2 in this case, i = 0 reads call 1.
      const FakeCall& cc = cone.calls()[cone.count() - cones.size() + i];
      EXPECT_EQ(cc.arg(0), 3u);
      EXPECT_EQ(cc.arg(1), 0u);
      EXPECT_EQ(cc.arg(4), 20u);
      EXPECT_EQ(cc.farg(0), 0.5);
      EXPECT_EQ(cc.farg(1), 67.0);
    }
    if (!k.sparks.empty()) {
      // The direction is worked out once per arrival, so there is one rotation even when both
      // players get sparks.
      ASSERT_EQ(angles.size(), 1u);
      EXPECT_EQ(angles[0], 61.0);
      EXPECT_EQ(rotation_axes[0], (V3{-1, 0, 0}));
    }
  }
}

TEST_F(ShotsTest, AreaEffectOnlyWithItsFlag) {
  // Bit 0x40 is the one that matters. Adding flag 4, which keeps an object out of the counters,
  // does not stop the effect.
  for (uint16_t flags : {uint16_t(1), uint16_t(1 | 0x40), uint16_t(1 | 0x40 | 4)}) {
    activate(16, kind_of(kAreaEffect), flags);
    results[obj(16)] = pools::kPoolBArrived;
    const size_t before = area.count();
    run();
    ASSERT_EQ(area.count() - before, (flags & 0x40) ? 1u : 0u) << flags;
    if (flags & 0x40) {
      EXPECT_EQ(area.calls().back().arg(0), obj(16));
    }
  }
}

TEST_F(ShotsTest, EmptyHandlerDoesNothing) {
  arrive(17, kNothing);
  // An empty list also shows that arriving has no common side effect outside the handlers, such as
  // a sound or a position query.
  EXPECT_EQ(calls_among_order(), std::vector<uint32_t>{});
}

TEST_F(ShotsTest, TableDecidesTheHandler) {
  // The same object kind runs whatever handler its table word names.
  put_u32(play::kShotArrivalHandlers + 4 * 2, kAtCamera6);
  activate(1, 2);
  results[obj(1)] = pools::kPoolBArrived;
  run();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].kind, 6);
  // The usual handler of kind 2 draws random numbers, so a count of zero confirms that it did not
  // run.
  EXPECT_EQ(rnd.count(), 0u);
}

// A table word that names no handler is the guest's jump elsewhere: it runs there and the step
// goes no further.
TEST_F(ShotsTest, UnknownTableWordLeavesTheStep) {
  constexpr uint32_t kElsewhere = 0x80600000;
  Fake elsewhere(kElsewhere);
  put_u32(play::kShotArrivalHandlers + 4 * 2, kElsewhere);
  // Object 3 comes first in pool order and arrives; object 8 is active behind it and would be
  // stepped next if the loop went on.
  activate(3, 2);
  activate(8, 5);
  results[obj(3)] = pools::kPoolBArrived;
  run();
  EXPECT_EQ(elsewhere.count(), 1u);
  // One update call, for object 3, shows that control did not come back to the loop after the
  // jump.
  ASSERT_EQ(update.count(), 1u);
  EXPECT_EQ(update.call(0).arg(0), obj(3));
}
}  // namespace
