/*
 * Runs play::special_update one call at a time on a session, a behaviour block and a pool of
 * objects laid out in guest memory. Fakes stand in for the routines it calls out to and record
 * their arguments. A run advances the session's timer; from a threshold on it looks for an aim
 * among slots, pooled objects and the boss node, lays a beam line through it, picks candidates
 * along the line, reports to the player and shows the effects. Firing rewinds the timer and an
 * ending rewrites the owner byte, so loops over cases must store both again before each run.
 */
#include <cmath>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/math/vector.h"
#include "game/play/enemy_shots.h"
#include "game/play/player_events.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/sound/sound_facade.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
namespace ss = play::session_state;
namespace po = pools::pooled_object;
namespace cr = pools::candidate_record;
namespace bs = pools::behaviour_slot;
namespace gm = behaviours::object_group_manager;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

// Each address starts a separate region. Even the extra slot 16 used below has its node at kNodes
// + 0x1000, far short of kObjects at kNodes + 0x10000, so the arrays cannot overwrite one another.
constexpr uint32_t kSession = 0x80500000, kBlock = 0x80510000, kNodes = 0x80520000;
constexpr uint32_t kObjects = 0x80530000, kManager = 0x80540000, kBossNode = 0x80541000;
// The beam's start leans toward this point in x and z. An aim at x = 10 gets a start at 10.5,
// while one at x = 150 gets 149.5.
constexpr V3 kCam = {100, 200, 300};
constexpr V3 kObjPos = {10, 20, 30};  // what object_pool_b_position answers

// One call of the player event hub. The record words are copied during the call because
// special_update can rewrite record 0 between its first and second report.
struct Event {
  uint32_t player;
  int32_t count;
  uint32_t mode;
  uint32_t rec0_source, rec0_index;
};

class SpecialTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    // With run()'s default step of 0.5 this timer reaches 1.0, past the 0.75 threshold, so a plain
    // run() fires as soon as there is an aim.
    put_u8(kSession + ss::kSpecialOwner, 1);
    put_f32(kSession + ss::kSpecialTimer, 0.5f);
    put_u32(pools::kBehaviourBlock, kBlock);
    for (uint32_t k = 0; k < pools::behaviour_block::kSlotCount; ++k)
      put_u32(slot(k) + bs::kNode, kNodes + 0x100 * k);
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i)
      put_u32(pools::kPoolBObjects + 4 * i, kObjects + 0x200 * i);
    put_v3(play::kShotCameraPosition, kCam);
    put_v3(play::kShotUp, {0, 1, 0});
    // Values the update reads from the image. The tests rely on 0.75 as the firing threshold, 10
    // as the end value, -2.5 as the timer left after an end, 8 as the beam's rise, 4 as its length
    // past the aim and 71 as the distance written to the record.
    const std::pair<uint32_t, float> image[] = {
        {play::kImgSessionFloatInit, 0.0f}, {play::kImgSpecialTimerInit, -2.5f},
        {play::kImgShotRaiseB, 0.75f},      {play::kImgSpecialEnd, 10.0f},
        {play::kImgBeamRaise, 8.0f},        {play::kImgSparkSpeed, 0.5f},
        {play::kImgBeamLength, 4.0f},       {play::kImgBeamDistance, 71.0f},
    };
    for (const auto& [a, v] : image) put_f32(a, v);
    put_unit_constants(1e-6f);
  }
  static uint32_t slot(uint32_t k) { return kBlock + bs::kSize * k; }
  static uint32_t obj(uint32_t i) { return kObjects + 0x200 * i; }
  // Makes slot k a used one, with a non-zero kind. The update accepts it as an aim only if its
  // spawner word is also -1.
  void use_slot(uint32_t k, int32_t word, V3 at) {
    put_u32(slot(k) + bs::kKind, 3);
    put_u32(slot(k) + bs::kSpawnerWord, uint32_t(word));
    put_v3(kNodes + 0x100 * k + behaviours::scene_node::kWorldPosition, at);
  }
  void run(float step = 0.5f) { play::special_update(&c, step); }
  float timer() const { return RF32(kSession + ss::kSpecialTimer); }

  Fake position{pools::object_pool_b_position, [](Ctx* t) { put_v3(t->r[4], kObjPos); }};
  // Number of candidate records the pick claims to have found; 0 makes the beam miss.
  int32_t pick_answer = 0;
  V3 pick_q{}, pick_r{};
  // Copies both end points of the beam while the call runs, then answers through r3, the register
  // that also carried the first argument.
  Fake pick{pools::candidate_position_pick, [this](Ctx* t) {
              pick_q = get_v3(t->r[3]);
              pick_r = get_v3(t->r[4]);
              t->r[3] = uint32_t(pick_answer);
            }};
  std::vector<Event> events;
  Fake hub{play::player_event_hub, [this](Ctx* t) {
             events.push_back({t->r[3], int32_t(t->r[4]), t->r[5],
                               R32(pools::kCandidateResults + cr::kSource),
                               R32(pools::kCandidateResults + cr::kIndex)});
           }};
  Fake scattered{effects::mesh_effect_spawn_scattered};
  Fake effect{effects::mesh_effect_spawn};
  Fake cue{sound::sound_play_cue};
  V3 mark_at{};
  Fake mark{effects::impact_mark_spawn, [this](Ctx* t) { mark_at = get_v3(t->r[3]); }};
};

// 0.25 + 0.25 = 0.5 is below the threshold, so only the timer moves. The next 0.25 lands exactly
// on 0.75, which already fires and sets the timer back to zero.
TEST_F(SpecialTest, WaitsUntilTheTimerReachesItsThreshold) {
  put_f32(kSession + ss::kSpecialTimer, 0.25f);
  use_slot(0, -1, {1, 2, 3});
  run(0.25f);
  EXPECT_EQ(timer(), 0.5f);
  EXPECT_EQ(pick.count(), 0u);
  EXPECT_EQ(hub.count(), 0u);
  run(0.25f);  // 0.75: at the threshold the beam fires
  EXPECT_EQ(pick.count(), 1u);
  EXPECT_EQ(timer(), 0.0f);
}

// With nothing to aim at, the timer runs on past the firing threshold until it reaches 10. 9.0 +
// 0.5 goes on, 9.5 + 0.5 ends exactly at the value, and 12.0 ends even with a zero step. An end
// sets the owner byte to 0xFF and the timer to -2.5.
TEST_F(SpecialTest, WithoutAnAimTheSpecialEndsAtItsEndValue) {
  struct Case {
    float timer, step;
    bool ends;
  };
  const Case cases[] = {
      {0.5f, 0.5f, false}, {9.0f, 0.5f, false}, {9.5f, 0.5f, true}, {12.0f, 0.0f, true}};
  for (const Case& k : cases) {
    put_u8(kSession + ss::kSpecialOwner, 1);
    put_f32(kSession + ss::kSpecialTimer, k.timer);
    run(k.step);
    EXPECT_EQ(R8(kSession + ss::kSpecialOwner), k.ends ? 0xFFu : 1u) << k.timer;
    EXPECT_EQ(timer(), k.ends ? -2.5f : k.timer + k.step) << k.timer;
  }
  EXPECT_EQ(pick.count() + hub.count() + scattered.count() + mark.count(), 0u);
}

// The search order is behaviour slots, then pooled objects, then the boss node. The boss node is
// taken once only: using it sets kSpecialGroupUsed, and with that byte set the update finds no
// aim.
TEST_F(SpecialTest, ChoosesTheAimInItsOrder) {
  struct Case {
    const char* what;
    bool slots, pool, manager;
    uint8_t group_used;
    uint32_t kind, source;
    V3 at;
    uint8_t group_used_after;
    bool last_slot = false, last_object = false;  // the aim only in the last slot or object
  };
  constexpr uint32_t kLastSlot = pools::behaviour_block::kSlotCount - 1;
  constexpr uint32_t kLastObject = pools::kPoolBCount - 1;
  const Case cases[] = {
      {"a slot first", true, true, true, 0, cr::kSourceBehaviour, 3, {1, 2, 3}, 0},
      {"then a pooled object", false, true, true, 0, cr::kSourcePoolB, 4, kObjPos, 0},
      {"then the boss node", false, false, true, 0, cr::kSourceGroup, 7, {5, 6, 7}, 1},
      {"the boss node once", false, false, true, 1, 0, 0, {}, 1},
      {"no manager", false, false, false, 0, 0, 0, {}, 0},
      {"the last slot", false, false, true, 0, cr::kSourceBehaviour, kLastSlot, {8, 8, 8}, 0, true},
      {"the last pooled object", false, false, true, 0, cr::kSourcePoolB, kLastObject, kObjPos, 0,
       false, true},
  };
  for (const Case& k : cases) {
    // Clearing the kinds and flags is enough to retire what the previous case set up, although
    // spawner words, nodes and object kinds stay behind.
    for (uint32_t s = 0; s < 16; ++s) put_u32(slot(s) + bs::kKind, 0);
    for (uint32_t i = 0; i < 20; ++i) put_u16(obj(i) + po::kFlags, 0);
    // A special-looking slot just past the block's sixteen is never the aim.
    put_u32(slot(16) + bs::kNode, kNodes + 0x100 * 16);
    use_slot(16, -1, {6, 6, 6});
    if (k.slots) {
      use_slot(1, 5, {9, 9, 9});                          // not the special's
      put_u32(slot(2) + bs::kSpawnerWord, uint32_t(-1));  // free
      use_slot(3, -1, {1, 2, 3});
      // Slot 4 qualifies as well, so the expected index 3 shows that the walk stops at its first
      // match.
      use_slot(4, -1, {4, 4, 4});
    }
    if (k.pool) {
      put_u16(obj(0) + po::kFlags, 0);                // inactive
      put_u16(obj(1) + po::kFlags, po::kFlagActive);  // kind 3
      put_u32(obj(1) + po::kKind, 3);
      put_u16(obj(2) + po::kFlags, po::kFlagActive | po::kFlagLeaving);
      // Object 4 is the first that qualifies: 0 is inactive, 1 has kind 3, 2 is leaving and 3 was
      // cleared above. The checked flag does not rule it out, and object 5 would match too if the
      // walk went on.
      put_u16(obj(4) + po::kFlags, po::kFlagActive | po::kFlagChecked);
      put_u16(obj(5) + po::kFlags, po::kFlagActive);
    }
    if (k.last_slot) use_slot(kLastSlot, -1, {8, 8, 8});
    if (k.last_object) put_u16(obj(kLastObject) + po::kFlags, po::kFlagActive);
    put_u32(behaviours::kObjectGroupManager, k.manager ? kManager : 0);
    put_u32(kManager + gm::kBossNode, kBossNode);
    put_u32(kManager + gm::kBossIndex, 7);
    put_v3(kBossNode + behaviours::scene_node::kWorldPosition, {5, 6, 7});
    put_u8(kSession + ss::kSpecialGroupUsed, k.group_used);
    put_f32(kSession + ss::kSpecialTimer, 1.0f);
    put_u8(kSession + ss::kSpecialOwner, 1);
    events.clear();
    const size_t positions = position.count();
    run();
    EXPECT_EQ(R8(kSession + ss::kSpecialGroupUsed), k.group_used_after) << k.what;
    // Without an aim the timer only advances, from 1.0 to 1.5, and no one is told anything.
    if (k.kind == 0) {
      EXPECT_TRUE(events.empty()) << k.what;
      EXPECT_EQ(timer(), 1.5f) << k.what;
      continue;
    }
    // Nothing picked: the aim is handed to the player as candidate record 0.
    ASSERT_EQ(events.size(), 2u) << k.what;
    EXPECT_EQ(events[1].rec0_source, k.kind) << k.what;
    EXPECT_EQ(events[1].rec0_index, k.source) << k.what;
    EXPECT_EQ(mark_at, k.at) << k.what;
    // The Fake counts over all cases, so only the difference tells whether this run asked for an
    // object's position. Slots and the boss node take theirs from the scene node instead.
    EXPECT_EQ(position.count() - positions, k.kind == cr::kSourcePoolB ? 1u : 0u) << k.what;
    if (k.kind == cr::kSourcePoolB) {
      EXPECT_EQ(position.calls().back().arg(0), obj(k.source));
    }
  }
}

// When the pick finds nothing, the update writes the aim itself into record 0 and reports a second
// time with a count of 1. Record 1 carries a marker to show that the write stays within one
// record.
TEST_F(SpecialTest, CandidateRecordOfAMissedAim) {
  use_slot(6, -1, {1, 2, 3});
  put_u32(pools::kCandidateResults + cr::kSize + cr::kSource, 0xAAAA);  // record 1 untouched
  run();
  const uint32_t r = pools::kCandidateResults;
  EXPECT_EQ(get_v3(r + cr::kVector), (V3{0, 1, 0}));
  EXPECT_EQ(get_v3(r + cr::kPosition), (V3{1, 2, 3}));
  EXPECT_EQ(RF32(r + cr::kDistance), 71.0f);
  EXPECT_EQ(R32(r + cr::kIndex), 6u);
  EXPECT_EQ(R16(r + cr::kTag), 0x800u);
  EXPECT_EQ(R32(r + cr::kSource), cr::kSourceBehaviour);
  EXPECT_EQ(R32(pools::kCandidateResults + cr::kSize + cr::kSource), 0xAAAAu);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].count, 0);
  EXPECT_EQ(events[1].count, 1);
  for (const Event& e : events) {
    EXPECT_EQ(e.player, 1u);
    EXPECT_EQ(e.mode, 0u);
  }
}

// The first report carries the pick's own count. A second follows only if none of the n records
// matches the aim in both source type and index.
TEST_F(SpecialTest, PickedAimIsReportedOnce) {
  // The aim is behaviour slot 3; records by (source type, index); n = records the pick found.
  struct Rec {
    uint32_t source, index;
  };
  struct Case {
    std::vector<Rec> recs;
    int32_t n;
    bool found;
  };
  const Case cases[] = {
      {{{2, 3}}, 1, true},
      {{{1, 3}, {6, 3}, {2, 3}}, 3, true},
      {{{1, 3}, {2, 4}}, 2, false},  // index or type differs
      {{{1, 1}, {2, 3}}, 1, false},  // the match lies beyond n
  };
  use_slot(3, -1, {1, 2, 3});
  for (const Case& k : cases) {
    // The records are written again for each case because a missed aim overwrites record 0. In the
    // third case record 2 still holds the match left by the second, but n = 2 keeps it out of the
    // search.
    for (size_t i = 0; i < k.recs.size(); ++i) {
      const uint32_t r = pools::kCandidateResults + cr::kSize * uint32_t(i);
      put_u32(r + cr::kSource, k.recs[i].source);
      put_u32(r + cr::kIndex, k.recs[i].index);
    }
    pick_answer = k.n;
    events.clear();
    put_f32(kSession + ss::kSpecialTimer, 1.0f);
    run();
    ASSERT_EQ(events.size(), k.found ? 1u : 2u) << k.n;
    EXPECT_EQ(events[0].count, k.n);
    if (!k.found) {
      EXPECT_EQ(events[1].count, 1);
    }
  }
}

// For P = (10, 20, 30), P - Q is (-0.5, -8, -0.5) with length about 8.031, so R lies 4 units
// beyond P and its y is about 20 - 3.984 = 16.016.
TEST_F(SpecialTest, BeamLineSideOfTheCamera) {
  // Q steps 0.5 toward the camera in x and z and rises 8; R = P + unit(P - Q) x 4.
  struct Case {
    V3 p, q;
  };
  const Case cases[] = {
      {{10, 20, 30}, {10.5f, 28, 30.5f}},
      {{150, 20, 400}, {149.5f, 28, 399.5f}},
      {{100, 0, 300}, {100.5f, 8, 300.5f}},  // equal: plus
      {{120, -4, 10}, {119.5f, 4, 10.5f}},
  };
  for (const Case& k : cases) {
    use_slot(0, -1, k.p);
    put_f32(kSession + ss::kSpecialTimer, 1.0f);
    run();
    // Q consists of halves that a float holds exactly and is compared as such; R goes through a
    // square root and gets a tolerance.
    EXPECT_EQ(pick_q, k.q);
    const float dx = k.p.x - k.q.x, dy = k.p.y - k.q.y, dz = k.p.z - k.q.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(pick_r.x, k.p.x + dx / len * 4, 1e-4);
    EXPECT_NEAR(pick_r.y, k.p.y + dy / len * 4, 1e-4);
    EXPECT_NEAR(pick_r.z, k.p.z + dz / len * 4, 1e-4);
    EXPECT_EQ(pick.calls().back().arg(2), 0x26u);
    EXPECT_EQ(pick.calls().back().arg(3), 0x800u);
  }
}

TEST_F(SpecialTest, EffectsAndTheRestartInOrder) {
  put_u8(kSession + ss::kSpecialOwner, 0);
  use_slot(2, -1, {1, 2, 3});
  pick_answer = 1;
  // Record 0 already names the aim, slot 2, so the hub is called once and the order checked below
  // has a single entry for it.
  put_u32(pools::kCandidateResults + cr::kSource, cr::kSourceBehaviour);
  put_u32(pools::kCandidateResults + cr::kIndex, 2);
  put_f32(kSession + ss::kSpecialTimer, 3.0f);
  run();
  ASSERT_EQ(scattered.count(), 1u);
  ASSERT_EQ(effect.count(), 1u);
  const FakeCall& a = scattered.call(0);
  const FakeCall& b = effect.call(0);
  EXPECT_EQ(a.arg(0), 5u);
  EXPECT_EQ(b.arg(0), 1u);
  EXPECT_EQ(a.arg(3), 20u);
  EXPECT_EQ(b.arg(3), 20u);
  EXPECT_EQ(a.arg(4), 195u);
  EXPECT_EQ(b.arg(4), 165u);
  EXPECT_EQ(a.arg(1), pick.calls().back().arg(0)) << "the same beam line";
  EXPECT_EQ(a.arg(2), pick.calls().back().arg(1));
  EXPECT_EQ(b.arg(1), a.arg(1));
  EXPECT_EQ(b.arg(2), a.arg(2));
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), play::kSessionCueBank);
  EXPECT_EQ(cue.call(0).arg(1), play::kCueSpecialBeam);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].player, 0u);
  EXPECT_EQ(mark_at, (V3{1, 2, 3}));
  EXPECT_EQ(timer(), 0.0f);
  // The owner stays after firing; only the timer starts again, so the special goes on.
  EXPECT_EQ(R8(kSession + ss::kSpecialOwner), 0u);
  std::vector<uint32_t> order;
  // The call log holds routine addresses. The pooled object's position query is filtered out so
  // that only the visible sequence is compared: pick, report, two effects, cue, mark.
  for (uint32_t x : fake_call_order())
    if (x != pools::object_pool_b_position) order.push_back(x);
  EXPECT_EQ(order,
            (std::vector<uint32_t>{pools::candidate_position_pick, play::player_event_hub,
                                   effects::mesh_effect_spawn_scattered, effects::mesh_effect_spawn,
                                   sound::sound_play_cue, effects::impact_mark_spawn}));
}

// The owner byte is widened as a signed value: 0x81 reaches the hub as 0xFFFFFF81, not as 0x81.
TEST_F(SpecialTest, OwnerIsPassedSignExtended) {
  put_u8(kSession + ss::kSpecialOwner, 0x81);
  use_slot(0, -1, {1, 2, 3});
  run();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].player, 0xFFFFFF81u);
}
}  // namespace
