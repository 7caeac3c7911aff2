/*
 * Drives player_event_hub with hand-built candidate records and checks what it returns, which
 * neighbours it calls and what it writes to guest memory. A case follows one path: prepare()
 * resets the players and game data, a Neighbours object puts fakes in place of the called
 * functions, put_cand() writes the candidates, and hub() makes the call. The fakes record
 * arguments but mostly compute nothing, so the tests follow a value by its address or by a number
 * found nowhere else. The fakes also share one call log, which prepare() clears, so the order of
 * calls can be compared across functions. Tests that loop over cases must therefore call prepare()
 * and build new fakes inside the loop, in that order.
 */
#include "game/play/player_events.h"

#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/pickups.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/panel_shatter.h"
#include "game/play/awards.h"
#include "game/play/player_actions.h"
#include "game/play/player_hits.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace play;
namespace pr = player_record;
namespace res = player_result;
namespace ce = pools::candidate_entry;
uint32_t cand(uint32_t i) { return pools::kCandidateList + ce::kSize * i; }
uint32_t point_of(uint32_t i) { return cand(i) + ce::kPoint; }
// Gives each pooled object 0x200 bytes of its own, so object_at(7) is 0x80510E00. The definition
// record starts 0x10000 bytes after object 0, which leaves room for 128 objects before the two
// would overlap.
uint32_t object_at(uint32_t i) { return 0x80510000u + 0x200u * i; }
constexpr uint32_t kDefinition = 0x80520000u;
constexpr uint32_t kBlock = 0x80530000u;
// These blocks form a pointer chain that prepare() links together: the session points to the
// resource set, which points to the entries. The manager below is linked to its group array in the
// same way, so a test has to fill in only the last record of a chain.
constexpr uint32_t kSession = 0x80534000u, kSet = 0x80535000u, kEntries = 0x80536000u;
constexpr uint32_t kManager = 0x80538000u, kGroupArray = 0x80538100u, kGroupObject = 0x80538200u;
// A guest address that holds no code of its own. The behaviour tests put a Fake on it and store it
// in a slot, and a stored 0 stands for a slot without a routine.
constexpr uint32_t kRoutine = 0x80540100u;
constexpr uint32_t kMesh = 0x8053A000u;
constexpr float kFloor = 0.5f;

// Every neighbour of the hub, faked for one case.
struct Neighbours {
  // The call counts belong to these objects, so a new Neighbours starts a case at zero calls.
  // Return values set with returns() are likewise set again for each new object.
  Fake combo_end{player_combo_end}, pay{player_bonus_pay}, hold{player_hold_release};
  Fake add{player_add_score}, take_hit{player_take_hit}, award{player_award_bonus};
  Fake spawn{defs::spawner_spawn}, spawn_alt{defs::spawner_spawn_alt};
  Fake reaction{pools::object_pool_b_hit_reaction}, position{pools::object_pool_b_position};
  Fake fragments{pools::spawn_pool_i_place_random};
  Fake service{behaviours::object_group_service};
  Fake trigger{effects::mesh_props_trigger}, clear{effects::mesh_props_clear_slot};
  Fake cone{effects::particle_spawn_cone_default}, burst{effects::particle_spawn_burst};
  Fake stats{scenes::game_stats_count_event}, cue{sound::sound_play_cue};
  Fake popup{text::popup_add}, job{sys::job_start}, debug{sys::debug_print};
  Fake sub{math::vec3_sub}, normalize{math::vec3_normalize}, scale{math::vec3_scale};
  Fake vadd{math::vec3_add}, dot{math::vec3_dot}, plane{math::vec3_plane_direction};
  Fake arc{math::trig_arc_lookup}, rnd{crt::rand}, prefix{pools::str_prefix_nocase};
  Fake emitter{effects::particle_emitter_add}, behaviour{pools::behaviour_spawn};
  std::vector<std::string> popup_texts, spawn_names;
  std::vector<uint32_t> spawn_priorities;  // the outgoing parameter word of each spawn
  Neighbours() {
    // The release ends the hold as the real one does.
    hold.body([](Ctx* x) {
      // With object 3 held and a count of 4, these writes clear both before the hub goes on, and
      // RepeatedHitsOnTheHeldObject then expects object 7 with a count of 1. The first argument
      // arrives in r[3] and the second in r[4], which the tests read back as arg(0) and arg(1).
      W32(play::player(x->r[3]) + pr::kHeldObject, 0xFFFFFFFFu);
      W16(play::player(x->r[3]) + pr::kHeldCount, 0);
    });
    // The text is copied during the call because the pointer alone would show only what the buffer
    // holds later, after the hub may have reused or left it.
    popup.body([this](Ctx* x) { popup_texts.push_back(get_str(x->r[4])); });
    spawn.body([this](Ctx* x) {
      spawn_names.push_back(get_str(x->r[4]));
      spawn_priorities.push_back(R32(x->r[1] + 8));
    });
  }
  // The points each player_add_score call added, in order.
  std::vector<int32_t> points() const {
    // Points are read back as signed so that they compare directly with the int32_t lists in the
    // case tables.
    std::vector<int32_t> v;
    for (const FakeCall& k : add.calls()) v.push_back(int32_t(k.arg(1)));
    return v;
  }
};

class PlayerEventsTest : public GuestTest {
 protected:
  // Tests with a single case rely on this call alone. Tests with a case table call prepare() again
  // for each row, so that counters and flags from one row don't reach the next.
  void SetUp() override {
    GuestTest::SetUp();
    prepare();
  }
  // Both players in play with nothing open, an empty candidate list and the game data in place.
  static void prepare() {
    // The log is shared by the fakes, and several tests compare it whole, so calls left over from
    // an earlier case would make them fail.
    fake_call_order().clear();
    for (uint32_t p = 0; p < 2; ++p) {
      // The whole record is zeroed first, which lets the tests compare counters with absolute
      // values. The state, the held object and the name are then set on top, where -1 stands for
      // no held object.
      put_bytes(play::player(p), std::vector<uint8_t>(pr::kSize, 0));
      put_u32(play::player(p) + pr::kState, uint32_t(pr::kStateInPlay));
      put_u32(play::player(p) + pr::kHeldObject, 0xFFFFFFFFu);
      put_str(play::player(p) + pr::kResult + res::kName, "ACE");
    }
    put_bytes(pools::kCandidateList, std::vector<uint8_t>(ce::kSize * pools::kCandidateCount, 0));
    put_f32(kImgTimerFloor, kFloor);
    // The values differ from one another so that a swapped argument shows up. They are also exact
    // in binary, so the tests can compare floats with EXPECT_EQ and need no tolerance.
    put_f32(kImgFragmentsSpeed, 2.5f);
    put_f32(kImgHitEffectSize, 1.5f);
    put_f32(kImgHitEffectScale, 0.75f);
    put_f32(kImgHitEffectLife, 3.0f);
    put_f32(kImgPropConeSpeed, 6.0f);
    put_f32(kImgItemConeA, 7.0f);
    put_f32(kImgItemConeB, 8.0f);
    put_f32(kImgMultiHitPopupDistance, 12.0f);
    put_str(kHitEffectName, "hit");
    put_str(kHurtEffectName, "hurt");
    put_str(kFragmentsName, "FRAG");
    put_str(kGroupPopupHead, "<");
    put_str(kGroupPopupTail, ">");
    put_str(kGroupNameA, "nameA");
    put_str(kGroupNameB, "nameB");
    put_str(kMultiHitFormat, "%d HITS");
    put_str(kHurtPopupText, "OUCH");
    put_u32(kGroupNameSetting, 0);
    // Entry n holds 1000n + 7, so entry 2 is 2007 and entry 10 is 10007. The trailing 7 tells a
    // value taken from this table apart from the round scores such as 400 or 1000. The loop
    // includes kMultiHitMax itself, because that entry is read too.
    for (int32_t i = 0; i <= kMultiHitMax; ++i)
      put_u32(kMultiHitPoints + 4 * uint32_t(i), uint32_t(1000 * i + 7));
    put_u32(kAnnounceValue, 0);
    put_u32(kAnnounceCue, 0);
    // Zero means no announcement job is running. The multi-hit test stores a handle here to take
    // the other branch.
    put_u32(kAnnounceJob, 0);
    // Every table entry points to its own object of kind 1 without a definition. Tests that need
    // another kind or a definition change a single object after this.
    for (uint32_t i = 0; i < pools::kPoolBCount; ++i) {
      put_u32(pools::kPoolBObjects + 4 * i, object_at(i));
      put_u32(object_at(i) + pools::pooled_object::kKind, 1);
      put_u32(object_at(i) + pools::pooled_object::kDefinition, 0);
    }
    put_u8(kDefinition + pools::pool_b_definition::kFlags, 0);
    put_u32(pools::kBehaviourBlock, kBlock);
    put_u32(kSessionState, kSession);
    put_u32(kSession + session_state::kResourceSet, kSet);
    // Four elements make 0 to 3 the valid prop indices, which is the bound
    // PropHitTakesItsElementOnlyInsideTheSet checks from both sides.
    put_u32(kSet + sys::resource_set::kElementCount, 4);
    put_u32(kSet + sys::resource_set::kElements, kEntries);
    put_u32(behaviours::kObjectGroupManager, kManager);
    put_u32(kManager + behaviours::object_group_manager::kGroups, kGroupArray);
  }
  // Candidate i: a source kind, an object index and the hit flags; hit point (i, 2i, 3i) and the
  // second point's first two floats the frame pixel (10 + i, 20 + i) rounded down from .75.
  static void put_cand(uint32_t i, int32_t kind, int32_t index, uint16_t flags) {
    put_u32(cand(i) + ce::kSourceKind, uint32_t(kind));
    put_u32(cand(i) + ce::kIndex, uint32_t(index));
    put_u16(cand(i) + ce::kTag, flags);
    put_floats(point_of(i), {float(i), 2.0f * float(i), 3.0f * float(i)});
    // Candidate 0 stores 10.75 and 20.75, and the pooled-object test expects the integers 10 and
    // 20. Rounding to nearest would give 11 and 21, so the fraction shows that the conversion cuts
    // it off.
    put_floats(cand(i) + ce::kSecond, {10.75f + float(i), 20.75f + float(i), 0.0f});
  }
  // The count is signed and the flag is a signed byte, so the cases can pass a count of -3 or a
  // flag of -128 just as the hub would receive them.
  int32_t hub(uint32_t player, int32_t count, int8_t flag) {
    return player_event_hub(&c, player, count, flag);
  }
};

// A miss returns 0 as well, so the return value alone would not show a refusal. The flag is 1 and
// candidate 0 is a miss, so a call that got through would close the combo and pay the bonus, and
// the empty call log rules that out.
TEST_F(PlayerEventsTest, RefusedCallsChangeNothing) {
  struct Case {
    const char* what;
    uint32_t player;
    int32_t count;
    int32_t state0, state1;
    uint8_t partner1;
  };
  // States 0, 2 and 4 are refused here, while the next test gets through with states 1 and 3. In
  // the last row player 1 is in state 1 but has partner mode set, so player 0's state 2 refuses
  // the call.
  const Case cases[] = {
      {"index 2", 2, 1, 1, 1, 0}, {"index -1 read unsigned", 0xFFFFFFFFu, 1, 1, 1, 0},
      {"count 0", 0, 0, 1, 1, 0}, {"count negative", 0, -3, 1, 1, 0},
      {"idle", 0, 1, 0, 1, 0},    {"down", 1, 1, 1, 2, 0},
      {"state 4", 0, 1, 4, 1, 0}, {"partner: player 0's state decides", 1, 1, 2, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    put_u32(play::player(0) + pr::kState, uint32_t(k.state0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.state1));
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    put_cand(0, ce::kSourceNone, 0, 0);
    // Taken after the case's own states are written, so the comparison at the end sees only what
    // the hub changed.
    const std::vector<uint8_t> before = get_bytes(kPlayerTable, 2 * pr::kSize);
    EXPECT_EQ(hub(k.player, k.count, 1), 0);
    EXPECT_TRUE(fake_call_order().empty());
    EXPECT_EQ(get_bytes(kPlayerTable, 2 * pr::kSize), before);
  }
}

TEST_F(PlayerEventsTest, MissClosesTheTalliesOnlyWithTheFlag) {
  struct Case {
    uint32_t player;
    uint8_t partner1;
    int32_t state;
    int8_t flag;
    uint32_t receiver;  // index the neighbours get
  };
  // The third row passes player 1 in partner mode, and the neighbours must receive index 0. The
  // last row uses -128 to show that any nonzero byte counts as set, including a negative one.
  const Case cases[] = {
      {0, 0, 1, 1, 0}, {1, 0, 3, 1, 1}, {1, 1, 1, 1, 0}, {0, 0, 1, 0, 0}, {1, 0, 1, -128, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.player << " partner " << int(k.partner1) << " flag " << int(k.flag));
    prepare();
    Neighbours n;
    // The state goes into the receiver's record, because in partner mode that is the record that
    // decides whether the call is accepted.
    put_u32(play::player(k.receiver) + pr::kState, uint32_t(k.state));
    put_u8(play::player(1) + pr::kPartnerMode, k.partner1);
    put_cand(0, ce::kSourceNone, 0, 0);
    put_cand(1, ce::kSourceNone, 0, 0);
    EXPECT_EQ(hub(k.player, 2, k.flag), 0);
    if (k.flag == 0) {
      EXPECT_TRUE(fake_call_order().empty());
      continue;
    }
    // Two misses give two pairs of calls: the tallies are closed once per candidate, not once per
    // hub call, and the combo ends before its bonus is paid.
    const std::vector<uint32_t> want = {player_combo_end, player_bonus_pay, player_combo_end,
                                        player_bonus_pay};
    EXPECT_EQ(fake_call_order(), want);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(n.combo_end.call(i).arg(0), k.receiver);
      // Only the low byte is compared, because the parameter is a byte and the rest of its
      // register carries no meaning. The same mask is used for byte arguments throughout the
      // tests.
      EXPECT_EQ(n.combo_end.call(i).arg(1) & 0xFF, 1u);
      EXPECT_EQ(n.pay.call(i).arg(0), k.receiver);
      EXPECT_EQ(n.pay.call(i).arg(1) & 0xFF, 1u);
      EXPECT_EQ(n.pay.call(i).arg(2), point_of(uint32_t(i)));
    }
  }
}

TEST_F(PlayerEventsTest, UnknownKindsAreSkipped) {
  for (int32_t kind : {-1, 7, 100}) {
    SCOPED_TRACE(kind);
    prepare();
    Neighbours n;
    // All sixteen flag bits are set and the hub's flag is 1, so this shows that neither has an
    // effect when the source kind is unknown. The result is 1 here, where a list of misses gives
    // 0.
    put_cand(0, kind, 0, 0xFFFF);
    const std::vector<uint8_t> before = get_bytes(kPlayerTable, 2 * pr::kSize);
    EXPECT_EQ(hub(0, 1, 1), 1);
    EXPECT_TRUE(fake_call_order().empty());
    EXPECT_EQ(get_bytes(kPlayerTable, 2 * pr::kSize), before);
  }
}

TEST_F(PlayerEventsTest, PooledObjectHitByResultBits) {
  struct Case {
    const char* what;
    uint16_t flags;
    uint32_t bits;   // the hit reaction's result
    uint32_t kind;   // the object's kind
    uint8_t aux;     // combo_aux before
    int32_t result;  // the hub's
    // These are the expected counters after one hit, counted from the zeroed record. A value of 1
    // means the hit raised that counter.
    uint16_t counted, plain, state9, kind_hits, killed, big;
    uint8_t aux_after;
    bool pays;
    std::vector<int32_t> points;
  };
  // Bit 0x01 of the result destroys the object, for 400 points, and 0x02 raises the counted total.
  // In the 0x03 row a pending count of 3 is paid and stays 3. In the 0x09 row bit 0x08 raises the
  // count to 4 instead and nothing is paid. The first row also returns 0x01, but its flags never
  // reach the reaction, so the bit has no effect.
  const Case cases[] = {
      {"flags without a hit block", 0x0001, 0x01, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, false, {}},
      {"plain hit", 0x0040, 0x00, 2, 0, 1, 0, 1, 0, 1, 0, 0, 0, false, {}},
      {"counted, state 9, random", 0x0100, 0xC2, 3, 0, 1, 1, 0, 1, 1, 0, 0, 0, false, {}},
      {"destroyed", 0x0800, 0x01, 4, 0, 0, 0, 1, 0, 1, 1, 0, 0, false, {400}},
      {"destroyed pays the pending count", 0x0040, 0x03, 5, 3, 0, 1, 1, 0, 1, 1, 0, 3, true, {400}},
      {"special route adds to the count", 0x0040, 0x09, 5, 3, 0, 0, 1, 0, 1, 1, 0, 4, false, {400}},
      {"the big kind", 0x0040, 0x01, 12, 0, 0, 0, 1, 0, 0, 1, 1, 0, false, {400, 1000}},
      {"the big kind hit, not destroyed", 0x0040, 0x00, 12, 0, 1, 0, 1, 0, 0, 0, 0, 0, false, {}},
      {"kind 9 has no counter", 0x0040, 0x00, 9, 0, 1, 0, 1, 0, 0, 0, 0, 0, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    n.reaction.returns(k.bits);
    const uint32_t r = play::player(0);
    // Starting at 5 shows that a kill adds to the combo, giving 6, and that a hit without a kill
    // leaves it at 5.
    put_u16(r + pr::kCombo, 5);
    put_u8(r + pr::kComboAux, k.aux);
    // 9.0 lies well above the floor of 0.5, so the two outcomes can't be confused: a kill leaves
    // the timer at 0.5 and other hits leave it at 9.0.
    put_f32(r + pr::kTimer70, 9.0f);
    put_u32(object_at(7) + pools::pooled_object::kKind, k.kind);
    put_cand(0, ce::kSourcePooled, 7, k.flags);
    EXPECT_EQ(hub(0, 1, 0), k.result);

    // Of the flag values in the table, 0x0040, 0x0100 and 0x0800 lead to the hit reaction and
    // 0x0001 does not.
    const bool hit = (k.flags & kPooledHitFlags) != 0;
    ASSERT_EQ(n.reaction.count(), hit ? 1u : 0u);
    if (hit) {
      const FakeCall& call = n.reaction.call(0);
      EXPECT_EQ(call.arg(0), object_at(7));
      EXPECT_EQ(call.arg(1) & 0xFF, 0u);  // the shooter
      EXPECT_EQ(call.arg(2), 10u);
      EXPECT_EQ(call.arg(3), 20u);
      EXPECT_EQ(call.arg(4) & 0xFF, 0u);
      EXPECT_EQ(call.arg(5), k.flags);
      EXPECT_EQ(call.arg(6), 0u);
    }
    EXPECT_EQ(R16(r + kPooledCounted), k.counted);
    EXPECT_EQ(R16(r + kPooledPlain), k.plain);
    EXPECT_EQ(R16(r + kPooledState9), k.state9);
    // The sum shows how many kind counters moved, and the check below shows that it was the right
    // one. For kind 3 the sum is 1 and entry 3 is 1; for kinds 9 and 12 the sum stays 0.
    uint32_t kind_sum = 0;
    for (uint32_t i = 0; i < kPooledKindCount; ++i) kind_sum += R16(r + kPooledKindHits + 2 * i);
    EXPECT_EQ(kind_sum, k.kind_hits);
    if (k.kind_hits) {
      EXPECT_EQ(R16(r + kPooledKindHits + 2 * k.kind), 1u);
    }
    EXPECT_EQ(R16(r + pr::kResult + res::kCount32), k.killed);
    EXPECT_EQ(R16(r + pr::kCombo), 5u + k.killed);
    EXPECT_EQ(RF32(r + pr::kTimer70), k.killed ? kFloor : 9.0f);
    EXPECT_EQ(R16(r + pr::kResult + res::kCount2C), k.big);
    EXPECT_EQ(R8(r + pr::kComboAux), k.aux_after);
    ASSERT_EQ(n.pay.count(), k.pays ? 1u : 0u);
    if (k.pays) {
      EXPECT_EQ(n.pay.call(0).arg(1) & 0xFF, 1u);
      EXPECT_EQ(n.pay.call(0).arg(2), point_of(0));
    }
    EXPECT_EQ(n.points(), k.points);
    for (const FakeCall& a : n.add.calls()) EXPECT_EQ(a.arg(2) & 0xFF, 1u);
    EXPECT_EQ(n.cue.count(), k.big ? 1u : 0u);
    if (k.big) {
      EXPECT_EQ(n.cue.call(0).arg(1), kBigPooledCue);
    }
    // Only the big kind's kill leaves emitters and a behaviour.
    EXPECT_EQ(n.emitter.count(), k.big ? 2u : 0u);
    EXPECT_EQ(n.behaviour.count(), k.big ? 1u : 0u);
    // The hold moves to the object and its first hit scores nothing more.
    ASSERT_EQ(n.hold.count(), 1u);
    // This holds for each row, including the one whose flags never reach the hit reaction and
    // those where the object is destroyed. The old hold is released before the new one is
    // recorded, since the fake release writes -1 and 0 over both fields.
    EXPECT_EQ(n.hold.call(0).arg(1) & 0xFF, 1u);
    EXPECT_EQ(RS32(r + pr::kHeldObject), 7);
    EXPECT_EQ(R16(r + pr::kHeldCount), 1u);
  }
}

TEST_F(PlayerEventsTest, TheBigKindsKillLeavesEmittersAndABehaviour) {
  put_floats(kImgBigKillSpeed, {1.25f});
  // Seven consecutive floats, told apart by where they arrive: 0.5 and 0.75 go to both emitters,
  // 8.0 and 4.0 are the rates of the first and the second, 2.5 and 0.125 again go to both, and 3.5
  // is the height of the goal. They are set outside the loop because prepare() does not write
  // them.
  put_floats(kImgBigKillAngleMin, {0.5f, 0.75f, 8.0f, 4.0f, 2.5f, 0.125f, 3.5f});
  for (const bool block : {true, false}) {
    SCOPED_TRACE(block);
    prepare();
    Neighbours n;
    n.reaction.returns(pools::kHitLeft);
    // A case table, so that the shooter's name is not the fragments' one.
    for (uint32_t ch = 0; ch < 256; ++ch) put_u8(crt::kCaseTable + ch, uint8_t(ch));
    put_u32(pools::kBehaviourBlock, block ? kBlock : 0u);
    // The mesh is stored in both rounds, but in the second the pointer to the block is 0. The
    // expected mesh of 0 there shows that the hub reads it through the pointer.
    put_u32(kBlock + pools::behaviour_block::kMeshes + 4 * 3, kMesh);
    put_u32(object_at(7) + pools::pooled_object::kKind, kBigPooledKind);
    put_cand(0, ce::kSourcePooled, 7, 0x0040);
    EXPECT_EQ(hub(1, 1, 0), 0);
    // Two emitters at the hit point along the up vector, fixed in the world: kinds 4 and 3,
    // each with its own rate.
    ASSERT_EQ(n.emitter.count(), 2u);
    const uint32_t kinds[2] = {4, 3};
    const double rates[2] = {8.0, 4.0};
    for (size_t i = 0; i < 2; ++i) {
      const FakeCall& e = n.emitter.call(i);
      EXPECT_EQ(e.arg(0), kinds[i]) << i;
      EXPECT_EQ(e.arg(1), point_of(0)) << i;
      EXPECT_EQ(e.arg(2), math::kImgUnitY) << i;
      EXPECT_EQ(e.arg(3), 0u) << i;
      EXPECT_EQ(e.farg(0), 1.25) << i;
      EXPECT_EQ(e.farg(1), 0.5) << i;
      EXPECT_EQ(e.farg(2), 0.75) << i;
      EXPECT_EQ(e.farg(3), rates[i]) << i;
      EXPECT_EQ(e.farg(4), 2.5) << i;
      EXPECT_EQ(e.farg(5), 0.125) << i;
    }
    // The behaviour rises from the hit point to the goal above it: the block's fourth mesh,
    // the burst routine for both its shot and its arrival, taking player hits (-1).
    ASSERT_EQ(n.scale.count(), 1u);
    // The goal is a scratch vector known only by its address. The scale writes up times 3.5 into
    // it, the add puts the hit point on top in place, and the spawn must then receive the same
    // address. The fakes compute nothing, so this chain of addresses is what the test can check.
    const uint32_t goal = n.scale.call(0).arg(0);
    EXPECT_EQ(n.scale.call(0).arg(1), math::kImgUnitY);
    EXPECT_EQ(n.scale.call(0).farg(0), 3.5);
    ASSERT_EQ(n.vadd.count(), 1u);
    EXPECT_EQ(n.vadd.call(0).arg(0), goal);
    EXPECT_EQ(n.vadd.call(0).arg(1), goal);
    EXPECT_EQ(n.vadd.call(0).arg(2), point_of(0));
    ASSERT_EQ(n.behaviour.count(), 1u);
    const FakeCall& b = n.behaviour.call(0);
    EXPECT_EQ(b.arg(0), block ? kMesh : 0u);  // no block: no mesh, the spawn refuses
    EXPECT_EQ(b.arg(1), 11u);
    EXPECT_EQ(b.arg(2), point_of(0));
    EXPECT_EQ(b.arg(3), goal);
    EXPECT_EQ(b.arg(4), pools::behaviour_end_spawn.addr);
    EXPECT_EQ(b.arg(5), pools::behaviour_end_spawn.addr);
    EXPECT_EQ(b.arg(6), 0xFFFFFFFFu);
    // The order matters: points come before the effects, and the hold is released last. There is
    // no fragment spawn in the list, which depends on the case table above keeping the player's
    // name and the fragments' name different.
    const std::vector<uint32_t> want = {pools::object_pool_b_hit_reaction,
                                        player_add_score,
                                        player_add_score,
                                        sound::sound_play_cue,
                                        effects::particle_emitter_add,
                                        effects::particle_emitter_add,
                                        math::vec3_scale,
                                        math::vec3_add,
                                        pools::behaviour_spawn,
                                        player_hold_release};
    EXPECT_EQ(fake_call_order(), want);
  }
}

TEST_F(PlayerEventsTest, RepeatedHitsOnTheHeldObject) {
  struct Case {
    int32_t held;
    uint16_t count;
    bool releases;
    uint16_t after;
    std::vector<int32_t> points;
  };
  // The flags are 0 in these rows, so the points come from the hold alone. The first hit on an
  // object scores nothing extra, and a further hit on the same one adds 50 and raises the count,
  // as in 6 to 7. A hit on another object starts again at 1.
  const Case cases[] = {
      {-1, 0, true, 1, {}},
      {7, 1, false, 2, {50}},
      {7, 6, false, 7, {50}},
      {3, 4, true, 1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.held << "/" << k.count);
    prepare();
    Neighbours n;
    put_u32(play::player(0) + pr::kHeldObject, uint32_t(k.held));
    put_u16(play::player(0) + pr::kHeldCount, k.count);
    put_cand(0, ce::kSourcePooled, 7, 0);
    EXPECT_EQ(hub(0, 1, 0), 1);
    EXPECT_EQ(n.hold.count(), k.releases ? 1u : 0u);
    EXPECT_EQ(R16(play::player(0) + pr::kHeldCount), k.after);
    EXPECT_EQ(RS32(play::player(0) + pr::kHeldObject), 7);
    EXPECT_EQ(n.points(), k.points);
  }
}

TEST_F(PlayerEventsTest, PooledObjectEffects) {
  Neighbours n;
  n.reaction.returns(0);
  put_str(play::player(0) + pr::kResult + res::kName, "frag");
  put_u32(object_at(2) + pools::pooled_object::kDefinition, kDefinition);
  put_u8(kDefinition + pools::pool_b_definition::kFlags, pools::pool_b_definition::kFlagCueAlt);
  // The flags combine a hit with its visible effects: 0x0040 reaches the hit reaction, 0x0400 asks
  // for the hit effect, and kBurstFlag adds the particle burst.
  put_cand(0, ce::kSourcePooled, 2, 0x0440 | kBurstFlag);
  hub(0, 1, 0);
  ASSERT_EQ(n.fragments.count(), 1u);
  EXPECT_EQ(n.fragments.call(0).arg(0), point_of(0));
  EXPECT_EQ(n.fragments.call(0).farg(0), 2.5);
  ASSERT_EQ(n.cue.count(), 2u);
  EXPECT_EQ(n.cue.call(0).arg(0), kPlayerCueBank);
  EXPECT_EQ(n.cue.call(0).arg(1), kPooledCueA);
  EXPECT_EQ(n.cue.call(1).arg(1), kPooledCueB);
  ASSERT_EQ(n.spawn.count(), 1u);
  const FakeCall& s = n.spawn.call(0);
  EXPECT_EQ(s.arg(0), 1u);
  EXPECT_EQ(n.spawn_names[0], "hit");
  EXPECT_EQ(s.arg(2), point_of(0));
  EXPECT_EQ(s.arg(6) & 0xFF, 255u);
  EXPECT_EQ(s.farg(0), 1.5);
  EXPECT_EQ(s.farg(1), 0.75);
  EXPECT_EQ(s.farg(2), 3.0);
  // This value goes through the caller's stack frame and not a register, so it comes from the list
  // that the fake spawn fills.
  EXPECT_EQ(n.spawn_priorities[0], 127u);
  // The burst along the normalised direction from the camera to the hit point.
  ASSERT_EQ(n.sub.count(), 1u);
  EXPECT_EQ(n.sub.call(0).arg(1), point_of(0));
  EXPECT_EQ(n.sub.call(0).arg(2), math::kMainCamera + math::camera_record::kPosition);
  ASSERT_EQ(n.normalize.count(), 1u);
  // The direction is normalised in place: the subtraction's output is also the input here and the
  // burst's direction below.
  EXPECT_EQ(n.normalize.call(0).arg(0), n.sub.call(0).arg(0));
  ASSERT_EQ(n.burst.count(), 1u);
  EXPECT_EQ(n.burst.call(0).arg(0), point_of(0));
  EXPECT_EQ(n.burst.call(0).arg(2), n.sub.call(0).arg(0));
  // The fragments come before the hit reaction, and the cues and effects after it. The hold
  // changes last.
  const std::vector<uint32_t> want = {pools::spawn_pool_i_place_random,
                                      pools::object_pool_b_hit_reaction,
                                      sound::sound_play_cue,
                                      sound::sound_play_cue,
                                      defs::spawner_spawn,
                                      math::vec3_sub,
                                      math::vec3_normalize,
                                      effects::particle_spawn_burst,
                                      player_hold_release};
  EXPECT_EQ(fake_call_order(), want);
}

TEST_F(PlayerEventsTest, MultiHitBonusByNumberDestroyed) {
  struct Case {
    int32_t destroyed;
    uint16_t first_flags;
    uint32_t job_before;
    int32_t bonus;  // 0 = no bonus
  };
  // One kill earns no bonus. From two on, the bonus is the table entry for the number destroyed,
  // held at the last entry, so 11 still gives 10007. Thirteen gives three times that, 30021. Flag
  // 0x8000 on the first candidate suppresses the bonus, even for 12 kills.
  const Case cases[] = {
      {1, 0x0040, 0, 0},      {2, 0x0040, 0, 2007},   {3, 0x0040, 0x80600000u, 3007},
      {10, 0x0040, 0, 10007}, {11, 0x0040, 0, 10007}, {13, 0x0040, 0, 3 * 10007},
      {2, 0x8040, 0, 0},      {12, 0x8040, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.destroyed << " flags " << k.first_flags);
    prepare();
    Neighbours n;
    n.reaction.returns(pools::kHitLeft);
    n.job.returns(0x802DB600u);
    put_u32(kAnnounceJob, k.job_before);
    // One candidate per object destroyed (two on object 0 past twenty), a miss between them.
    uint32_t i = 0;
    // Only the first candidate carries the row's flags. The others have the plain hit flag, so a
    // suppressed bonus can be traced to that one record.
    for (int32_t d = 0; d < k.destroyed; ++d, ++i)
      put_cand(i, ce::kSourcePooled, d % 20, i == 0 ? k.first_flags : 0x0040);
    // The miss goes in after the last destroyed object and must not change the total. It raises i
    // as well, so two kills make a list of three candidates.
    put_cand(i++, ce::kSourceNone, 0, 0);
    EXPECT_EQ(hub(0, int32_t(i), 0), 0);
    std::vector<int32_t> want(size_t(k.destroyed), 400);
    if (k.bonus == 0) {
      EXPECT_EQ(n.points(), want);
      EXPECT_EQ(n.popup.count(), 0u);
      EXPECT_EQ(n.job.count() + n.debug.count(), 0u);
      EXPECT_EQ(R32(kAnnounceValue), 0u);
      continue;
    }
    // The bonus comes after the points of the single kills. For three kills the list is 400, 400,
    // 400, 3007.
    want.push_back(k.bonus);
    EXPECT_EQ(n.points(), want);
    EXPECT_EQ(R32(kAnnounceValue), uint32_t(k.destroyed));
    EXPECT_EQ(R32(kAnnounceCue), 729u);
    // The value and the cue checked above are written in both branches. Only the job differs: with
    // no handle stored a job is started and its handle kept, and with one stored a debug line is
    // printed and the handle stays as it was.
    if (k.job_before == 0) {
      ASSERT_EQ(n.job.count(), 1u);
      EXPECT_EQ(n.job.call(0).arg(0), 0xC78u);
      EXPECT_EQ(n.job.call(0).arg(1), player_job_worker.addr);
      EXPECT_EQ(R32(kAnnounceJob), 0x802DB600u);
      EXPECT_EQ(n.debug.count(), 0u);
    } else {
      EXPECT_EQ(n.job.count(), 0u);
      ASSERT_EQ(n.debug.count(), 1u);
      EXPECT_EQ(n.debug.call(0).arg(0), kAnnounceBusyFormat);
      EXPECT_EQ(R32(kAnnounceJob), k.job_before);
    }
    // The popup stands the given distance along the camera's forward axis from its position.
    ASSERT_EQ(n.scale.count(), 1u);
    EXPECT_EQ(n.scale.call(0).arg(1), math::kMainCamera + math::camera_record::kAxisZ);
    EXPECT_EQ(n.scale.call(0).farg(0), 12.0);
    ASSERT_EQ(n.vadd.count(), 1u);
    EXPECT_EQ(n.vadd.call(0).arg(0), n.scale.call(0).arg(0));
    EXPECT_EQ(n.vadd.call(0).arg(1), n.scale.call(0).arg(0));
    EXPECT_EQ(n.vadd.call(0).arg(2), math::kMainCamera + math::camera_record::kPosition);
    ASSERT_EQ(n.popup.count(), 1u);
    EXPECT_EQ(n.popup.call(0).arg(0), n.scale.call(0).arg(0));
    // The popup shows the true number destroyed, not the capped table index: thirteen kills show
    // 13 HITS although the points come from entry 10.
    EXPECT_EQ(n.popup_texts[0], std::to_string(k.destroyed) + " HITS");
    EXPECT_EQ(n.popup.call(0).arg(2), 0u);
    EXPECT_EQ(n.popup.call(0).arg(5) & 0xFFFF, 1u);
    EXPECT_EQ(fake_call_order().back(), text::popup_add.addr);
  }
}

TEST_F(PlayerEventsTest, BehaviourObjectHit) {
  struct Case {
    const char* what;
    int32_t spawner_word;
    uint32_t routine, kind;
    int32_t scene;
    uint8_t quota_before, limit;
    bool calls;
    uint8_t quota_after;
    bool event;
  };
  // The routine runs only if the spawner word is -1 and a routine is stored. The quota then counts
  // for kind 11 in scene 5: 2 becomes 3 under a limit of 4, and 3 reaches 4, which gives the award
  // and leaves 255. At 255 the quota is finished, and a further hit changes nothing.
  const Case cases[] = {
      {"routine called", -1, kRoutine, 3, 5, 0, 4, true, 0, false},
      {"slot busy: no routine", 2, kRoutine, 11, 5, 0, 4, false, 0, false},
      {"no routine", -1, 0, 11, 5, 0, 1, false, 0, false},
      {"quota counts", -1, kRoutine, 11, 5, 2, 4, true, 3, false},
      {"quota reached", -1, kRoutine, 11, 5, 3, 4, true, 255, true},
      {"quota done", -1, kRoutine, 11, 5, 255, 4, true, 255, false},
      {"quota only in scene 5", -1, kRoutine, 11, 4, 2, 3, true, 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    Fake routine(kRoutine);
    const uint32_t slot = kBlock + pools::behaviour_slot::kSize * 3;
    put_u32(slot + pools::behaviour_slot::kKind, k.kind);
    put_u32(slot + pools::behaviour_slot::kHitRoutine, k.routine);
    put_u32(slot + pools::behaviour_slot::kSpawnerWord, uint32_t(k.spawner_word));
    put_u8(kBlock + pools::behaviour_block::kQuotaHits, k.quota_before);
    put_u32(flow::kCurrentScene, uint32_t(k.scene));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 2);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, 1);
    // Entry 1 of mode (2, 1): limit and award; entries 0 and 2 around it must not be read.
    const uint32_t quota = mesh::kBreakThresholds + mesh::break_thresholds::kStrideA * 2 +
                           mesh::break_thresholds::kStrideB * 1;
    // The neighbours differ from the limit, so with a limit of 4 the bytes are 5, 4 and 6. Reading
    // entry 0 or 2 would move the point at which the quota is reached and fail the row that
    // expects 255.
    put_bytes(quota, {uint8_t(k.limit + 1), k.limit, uint8_t(k.limit + 2)});
    const uint32_t award =
        mesh::kBreakAwards + mesh::break_awards::kStrideA * 2 + mesh::break_awards::kStrideB * 1;
    // The awards are four-byte words while the limits are bytes, so entry 1 lies at offset 4 here
    // and at offset 1 there. Only 222 is the right award.
    put_words(award, {111, 222, 333});
    put_u32(flow::kGameRecord + flow::game_record::kAward, 0);
    put_u8(flow::kGameRecord + flow::game_record::kAwardKind, 0);
    put_cand(0, ce::kSourceBehaviour, 3, kHitEffectFlag);
    put_u8(play::player(1) + pr::kPartnerMode, 0);
    EXPECT_EQ(hub(1, 1, 0), 0);
    ASSERT_EQ(routine.count(), k.calls ? 1u : 0u);
    if (k.calls) {
      EXPECT_EQ(routine.call(0).arg(0), point_of(0));
      EXPECT_EQ(routine.call(0).arg(1), slot);
      EXPECT_EQ(routine.call(0).arg(2), 1u);
    }
    EXPECT_EQ(R8(kBlock + pools::behaviour_block::kQuotaHits), k.quota_after);
    EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kAward), k.event ? 222u : 0u);
    EXPECT_EQ(R8(flow::kGameRecord + flow::game_record::kAwardKind), k.event ? 1u : 0u);
    ASSERT_EQ(n.stats.count(), k.event ? 1u : 0u);
    if (k.event) {
      EXPECT_EQ(n.stats.call(0).arg(0) & 0xFF, 1u);
    }
    // The effect, the hit counter and the 200 points are expected in each row, even where the slot
    // is busy or has no routine.
    EXPECT_EQ(n.spawn.count(), 1u);
    EXPECT_EQ(R16(play::player(1) + pr::kResult + res::kCount22), 1u);
    EXPECT_EQ(n.points(), std::vector<int32_t>{200});
    EXPECT_EQ(n.add.call(0).arg(0), 1u);
  }
}

// The quota's limit and award are read only for selectors inside the mode table; the quota is
// counted either way.
TEST_F(PlayerEventsTest, BehaviourQuotaReadsTheTablesOnlyInsideTheModeTable) {
  struct Case {
    int32_t a, b;
    bool event;
  };
  // The inside rows are the corners of a table with selector A from 0 to 3 and B from 0 to 2. Each
  // outside row steps over a single edge.
  const Case cases[] = {{0, 0, true},  {3, 2, true},  {0, 2, true},   {3, 0, true},
                        {4, 0, false}, {0, 3, false}, {-1, 2, false}, {1, -1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << " " << k.b);
    prepare();
    Neighbours n;
    Fake routine(kRoutine);
    const uint32_t slot = kBlock + pools::behaviour_slot::kSize * 3;
    put_u32(slot + pools::behaviour_slot::kKind, 11);
    put_u32(slot + pools::behaviour_slot::kHitRoutine, kRoutine);
    put_u32(slot + pools::behaviour_slot::kSpawnerWord, ~0u);
    // Three hits are already counted, so this one makes four. Inside the table that meets the
    // limit of 4 and becomes 255; outside it the quota stays at 4, counted but not compared.
    put_u8(kBlock + pools::behaviour_block::kQuotaHits, 3);
    put_u32(flow::kCurrentScene, 5);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.a));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, uint32_t(k.b));
    // The entry the selectors name, in the table or past it, is reached by this hit.
    put_u8(mesh::kBreakThresholds + uint32_t(int32_t(mesh::break_thresholds::kStrideA) * k.a +
                                             int32_t(mesh::break_thresholds::kStrideB) * k.b + 1),
           4);
    // The products are signed so that a selector of -1 gives an address before the table. The
    // outside rows therefore find a plausible award there too, and they pass only if the hub
    // checks the selectors first.
    put_u32(mesh::kBreakAwards + uint32_t(int32_t(mesh::break_awards::kStrideA) * k.a +
                                          int32_t(mesh::break_awards::kStrideB) * k.b + 4),
            222);
    put_u32(flow::kGameRecord + flow::game_record::kAward, 0);
    put_cand(0, ce::kSourceBehaviour, 3, kHitEffectFlag);
    hub(0, 1, 0);
    EXPECT_EQ(routine.count(), 1u);
    EXPECT_EQ(R8(kBlock + pools::behaviour_block::kQuotaHits), k.event ? 255u : 4u);
    EXPECT_EQ(R32(flow::kGameRecord + flow::game_record::kAward), k.event ? 222u : 0u);
    EXPECT_EQ(n.stats.count(), k.event ? 1u : 0u);
  }
}

// Indices name a behaviour slot or a pooled object only inside their tables: a live-looking
// record just past each table is not hit.
TEST_F(PlayerEventsTest, IndicesOutsideTheirTablesHitNothing) {
  namespace bb = pools::behaviour_block;
  namespace bs = pools::behaviour_slot;
  struct Case {
    int32_t kind, index;
    bool hit;
  };
  // Each table is tried at its last valid index and one past it, where a bound that is off by one
  // would show.
  const int32_t last_slot = int32_t(bb::kSlotCount) - 1,
                last_object = int32_t(pools::kPoolBCount) - 1;
  const Case cases[] = {
      {ce::kSourceBehaviour, last_slot, true},
      {ce::kSourceBehaviour, int32_t(bb::kSlotCount), false},
      {ce::kSourcePooled, 0, true},
      {ce::kSourcePooled, last_object, true},
      {ce::kSourcePooled, int32_t(pools::kPoolBCount), false},
      {ce::kSourcePooledHurting, last_object, true},
      {ce::kSourcePooledHurting, int32_t(pools::kPoolBCount), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " " << k.index);
    prepare();
    Neighbours n;
    Fake routine(kRoutine);
    // The loop runs one step beyond the last slot on purpose, so that the record after the table
    // looks like a free slot with a routine. The pointer stored after the pooled objects below
    // does the same for that table.
    for (uint32_t i = 0; i <= bb::kSlotCount; ++i) {
      const uint32_t slot = kBlock + bb::kSlots + bs::kSize * i;
      put_u32(slot + bs::kKind, 3);
      put_u32(slot + bs::kHitRoutine, kRoutine);
      put_u32(slot + bs::kSpawnerWord, ~0u);
    }
    put_u32(pools::kPoolBObjects + 4 * pools::kPoolBCount, object_at(7));
    put_cand(0, k.kind, k.index, 0x0440);
    hub(0, 1, 0);
    // A slot hit is seen through the routine and an object hit through the reaction. Adding the
    // two counts lets one check cover both kinds of source.
    EXPECT_EQ(routine.count() + n.reaction.count(), k.hit ? 1u : 0u);
  }
}

TEST_F(PlayerEventsTest, HurtingObject) {
  // Only bit 0x01 decides here: 0x23 has further bits set and must give the same calls as 1, while
  // 0 stops after the reaction.
  for (uint32_t bits : {0u, 1u, 0x23u}) {
    SCOPED_TRACE(bits);
    prepare();
    Neighbours n;
    n.reaction.returns(bits);
    put_cand(0, ce::kSourcePooledHurting, 4, 0x0400);
    EXPECT_EQ(hub(0, 1, 0), 1);
    ASSERT_EQ(n.reaction.count(), 1u);
    const FakeCall& r = n.reaction.call(0);
    EXPECT_EQ(r.arg(0), object_at(4));
    // A shot at a pooled object passes the frame pixel and a 0 in the fifth argument; this source
    // passes zeros for the pixel and a 1 there.
    EXPECT_EQ(r.arg(2), 0u);
    EXPECT_EQ(r.arg(3), 0u);
    EXPECT_EQ(r.arg(4) & 0xFF, 1u);
    // The counter rises even when the reaction returns 0 and the player takes no hit.
    EXPECT_EQ(R8(play::player(0) + kHurtByPooled), 1u);
    // The first spawn is the hit effect asked for by flag 0x0400, and it precedes the reaction.
    // The list has no hold release, so a hurting object does not take over the player's hold.
    std::vector<uint32_t> want = {defs::spawner_spawn, pools::object_pool_b_hit_reaction};
    if (bits & 1) {
      for (uint32_t a :
           {player_combo_end.addr, player_bonus_pay.addr, player_take_hit.addr,
            pools::object_pool_b_position.addr, defs::spawner_spawn.addr, text::popup_add.addr})
        want.push_back(a);
      // The popup for the player, where the object stood.
      EXPECT_EQ(n.popup.call(0).arg(0), n.position.call(0).arg(1));
      EXPECT_EQ(n.popup_texts[0], "OUCH");
      EXPECT_EQ(n.popup.call(0).arg(2), 0u);
      EXPECT_EQ(n.popup.call(0).arg(3) & 0xFF, 0u);
      EXPECT_EQ(n.popup.call(0).arg(5) & 0xFFFF, 1u);
      EXPECT_EQ(n.take_hit.call(0).arg(0), 0u);
      EXPECT_EQ(n.take_hit.call(0).arg(1) & 0xFF, 0u);  // no feedback
      EXPECT_EQ(n.take_hit.call(0).arg(2), 4u);
      // The hub's flag is 0 in this test, yet the combo ends and its bonus is paid: being hurt
      // closes the tallies by itself.
      EXPECT_EQ(n.combo_end.call(0).arg(1) & 0xFF, 1u);
      EXPECT_EQ(n.pay.call(0).arg(2), point_of(0));
      EXPECT_EQ(n.position.call(0).arg(0), object_at(4));
      // The second effect appears at the position the object reported, not at the candidate's hit
      // point. It is the same address that the popup uses.
      EXPECT_EQ(n.spawn.call(1).arg(2), n.position.call(0).arg(1));
      EXPECT_EQ(n.spawn_names[1], "hurt");
    }
    EXPECT_EQ(fake_call_order(), want);
  }
}

TEST_F(PlayerEventsTest, PropHit) {
  struct Case {
    const char* what;
    uint16_t flags;
    int8_t flag;
    uint32_t hud_flags;
    uint32_t rand_value;
    uint8_t spark_name;  // str_prefix_nocase's answer
    bool cue;
    std::vector<uint32_t> cone_kinds;
  };
  // The name check chooses between two cones, of kinds 27 and 28, and a single cone of kind 1.
  // With the HUD bit 4 set the cue depends on a random draw, where 2 gives silence and 3 gives the
  // sound; with the bit clear a draw of 0 still plays it.
  const Case cases[] = {
      {"no effect flags", 0x0001, 0, 0, 0, 0, false, {}},
      {"sparking prop", 0x0010, 0, 0, 0, 1, true, {27, 28}},
      {"plain prop", 0x0020, 1, 0, 0, 0, true, {1}},
      {"quiet HUD, draw fails", 0x0400, 0, 4, 2, 0, false, {1}},
      {"quiet HUD, draw passes", 0x0400, 0, 4, 3, 0, true, {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    n.rnd.returns(k.rand_value);
    n.prefix.returns(k.spark_name);
    // The two results make a chain that can be followed: the dot product's 0.5 must reach the arc
    // lookup, and the lookup's 0.25 must arrive as the second float of each cone.
    n.arc.returns_float(0.25);
    n.dot.returns_float(0.5);
    put_u32(play::player(0) + pr::kHud + 4, k.hud_flags);
    put_u32(kEntries + sys::scene_node::kSize * 2 + sys::scene_node::kMesh, kMesh);
    put_cand(0, ce::kSourceProp, 2, k.flags);
    EXPECT_EQ(hub(0, 1, k.flag), 0);
    // The prop is triggered even in the first row, whose flags produce no effects at all. The
    // first argument is 0 for a prop, where GroupObjectHit expects 1.
    ASSERT_EQ(n.trigger.count(), 1u);
    EXPECT_EQ(n.trigger.call(0).arg(0) & 0xFF, 0u);
    EXPECT_EQ(n.trigger.call(0).arg(1), 2u);
    EXPECT_EQ(n.combo_end.count(), k.flag ? 1u : 0u);
    EXPECT_EQ(n.pay.count(), k.flag ? 1u : 0u);
    EXPECT_EQ(n.spawn.count(), (k.flags & 0x0400) ? 1u : 0u);
    EXPECT_EQ(n.cue.count(), k.cue ? 1u : 0u);
    if (k.cue) {
      EXPECT_EQ(n.cue.call(0).arg(1), kPropCue);
    }
    ASSERT_EQ(n.cone.count(), k.cone_kinds.size());
    for (size_t i = 0; i < k.cone_kinds.size(); ++i) {
      const FakeCall& cn = n.cone.call(i);
      EXPECT_EQ(cn.arg(0), k.cone_kinds[i]);
      EXPECT_EQ(cn.arg(2), point_of(0));
      EXPECT_EQ(cn.arg(3), cand(0) + ce::kSecond);
      // The number of particles goes with the kind: 10 for kind 27, 3 for kind 28 and 15 for the
      // plain kind 1.
      EXPECT_EQ(cn.arg(4), k.cone_kinds[i] == 27 ? 10u : k.cone_kinds[i] == 28 ? 3u : 15u);
      EXPECT_EQ(cn.farg(0), 6.0);
      EXPECT_EQ(cn.farg(1), 0.25);
    }
    if (!k.cone_kinds.empty()) {
      EXPECT_EQ(n.prefix.call(0).arg(0), kMesh);
      EXPECT_EQ(n.prefix.call(0).arg(1), kPropSparkName);
      EXPECT_EQ(n.arc.call(0).farg(0), 0.5);
      ASSERT_EQ(n.spawn_alt.count(), 1u);
      EXPECT_EQ(n.spawn_alt.call(0).arg(1),
                kEntries + sys::scene_node::kSize * 2 + sys::scene_node::kWorldPosition);
    } else {
      EXPECT_EQ(n.spawn_alt.count(), 0u);
    }
  }
}

// The prop's scene node is the resource set's element of its index, only inside the set.
TEST_F(PlayerEventsTest, PropHitTakesItsElementOnlyInsideTheSet) {
  // The set holds four elements, so 0 and 3 are its ends, while 4 and -1 lie just outside. Outside
  // the set no effect may be attached to a node.
  for (int32_t index : {0, 3, 4, -1}) {
    SCOPED_TRACE(index);
    prepare();
    Neighbours n;
    put_cand(0, ce::kSourceProp, index, 0x0020);
    hub(0, 1, 0);
    const bool inside = index >= 0 && index < 4;
    ASSERT_EQ(n.spawn_alt.count(), inside ? 1u : 0u);
    if (inside) {
      EXPECT_EQ(n.spawn_alt.call(0).arg(1), kEntries + sys::scene_node::kSize * uint32_t(index) +
                                                sys::scene_node::kWorldPosition);
    }
  }
}

TEST_F(PlayerEventsTest, ItemCollected) {
  // Only a mark of exactly 1 adds to the sum, taking it from 8 to 9. A mark of 2 leaves it at 8,
  // so the test is for equality and not for a nonzero byte.
  for (uint8_t marked : {0, 1, 2}) {
    SCOPED_TRACE(int(marked));
    prepare();
    Neighbours n;
    put_u8(effects::kMeshProps + effects::mesh_prop::kSize * 6 + effects::mesh_prop::kMarked,
           marked);
    put_u16(play::player(0) + pr::kResult + res::kEndSum, 8);
    put_cand(0, ce::kSourceItem, 6, 0);
    EXPECT_EQ(hub(0, 1, 0), 0);
    EXPECT_EQ(R16(play::player(0) + pr::kResult + res::kCount24), 1u);
    EXPECT_EQ(R16(play::player(0) + pr::kResult + res::kEndSum), marked == 1 ? 9u : 8u);
    ASSERT_EQ(n.clear.count(), 1u);
    EXPECT_EQ(n.clear.call(0).arg(0), 6u);
    ASSERT_EQ(n.cone.count(), 1u);
    EXPECT_EQ(n.cone.call(0).arg(0), 5u);
    EXPECT_EQ(n.cone.call(0).arg(4), 50u);
    EXPECT_EQ(n.cone.call(0).farg(0), 7.0);
    EXPECT_EQ(n.cone.call(0).farg(1), 8.0);
    EXPECT_EQ(n.points(), std::vector<int32_t>{300});
    ASSERT_EQ(n.award.count(), 1u);
    EXPECT_EQ(n.award.call(0).arg(1), 6u);
    EXPECT_EQ(n.award.call(0).arg(2), point_of(0));
    EXPECT_EQ(n.spawn.count(), 0u);
  }
}

TEST_F(PlayerEventsTest, GroupObjectHit) {
  struct Case {
    const char* what;
    uint8_t popup_byte;
    int32_t setting;
    int32_t category;
    std::string text;  // popup text or spawned name
    int32_t points;
  };
  // The popup byte chooses the branch. When set, the kind's name is shown between the head and the
  // tail, as in <DOOR>, for 2000 points. When clear, an effect is spawned for 100 points, named
  // nameA for setting 0 and nameB for the other settings tried, including -1.
  const Case cases[] = {
      {"named kind", 1, 0, 4, "<DOOR>", 2000},
      {"setting 0", 0, 0, 32, "nameA", 100},
      {"setting 1", 0, 1, 0, "nameB", 100},
      {"category out of range", 0, -1, 33, "nameB", 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    prepare();
    Neighbours n;
    put_u32(kGroupArray + 4 * 5, kGroupObject);
    put_u32(kGroupObject + behaviours::group_object::kCategory, uint32_t(k.category));
    put_u8(kGroupObject + behaviours::group_object::kKindByte, 3);
    // The kind byte is 3 and the records are 40 bytes long, so the name and popup byte go 120
    // bytes into the table.
    const uint32_t kind = behaviours::kObjectKindTable + 40 * 3;
    put_str(kind + behaviours::object_kind_record::kName, "DOOR");
    put_u8(kind + behaviours::object_kind_record::kPopupByte, k.popup_byte);
    put_u32(kGroupNameSetting, uint32_t(k.setting));
    // Starting at 6 shows that the hit adds to the total. The total rises even when the category
    // is out of range.
    put_u32(play::player(0) + pr::kResult + res::kGroupHits, 6);
    put_cand(0, ce::kSourceGroup, 5, 0x0012);
    EXPECT_EQ(hub(0, 1, 0), 0);
    ASSERT_EQ(n.trigger.count(), 1u);
    EXPECT_EQ(n.trigger.call(0).arg(0) & 0xFF, 1u);
    EXPECT_EQ(n.trigger.call(0).arg(1), 5u);
    ASSERT_EQ(n.service.count(), 1u);
    const FakeCall& s = n.service.call(0);
    EXPECT_EQ(s.arg(0), 5u);
    EXPECT_EQ(s.arg(1), point_of(0));
    EXPECT_EQ(s.arg(2), cand(0) + ce::kSecond);
    EXPECT_EQ(s.arg(3), 0u);
    EXPECT_EQ(s.arg(4), 0x0012u);
    EXPECT_EQ(R32(play::player(0) + pr::kResult + res::kGroupHits), 7u);
    // Category 32 is the last one counted. For category 33 the sum must stay 0, which shows that
    // the hub did not write into the word after the last counter.
    uint32_t sum = 0;
    // The 33 categories and the word after them.
    for (uint32_t i = 0; i < 34; ++i) sum += R16(play::player(0) + kGroupCategoryHits + 2 * i);
    const bool counted = k.category >= 0 && k.category < 33;
    EXPECT_EQ(sum, counted ? 1u : 0u);
    if (counted) {
      EXPECT_EQ(R16(play::player(0) + kGroupCategoryHits + 2 * uint32_t(k.category)), 1u);
    }
    if (k.popup_byte) {
      ASSERT_EQ(n.popup.count(), 1u);
      EXPECT_EQ(n.popup_texts[0], k.text);
      EXPECT_EQ(n.popup.call(0).arg(0), point_of(0));
      EXPECT_EQ(n.spawn.count(), 0u);
    } else {
      ASSERT_EQ(n.spawn.count(), 1u);
      EXPECT_EQ(n.spawn_names[0], k.text);
      EXPECT_EQ(n.popup.count(), 0u);
    }
    EXPECT_EQ(n.points(), std::vector<int32_t>{k.points});
  }
}

// An item leads to one bonus call, so the number of calls tells how many records were read. The
// hub is asked for 40, and reading on past the list would collect the extra item placed there and
// raise the count by at least one.
TEST_F(PlayerEventsTest, MoreThanThirtyTwoRecordsStopAtTheList) {
  Neighbours n;
  for (uint32_t i = 0; i < pools::kCandidateCount; ++i) put_cand(i, ce::kSourceItem, 1, 0);
  // The word after the list is not a candidate record.
  put_u32(cand(pools::kCandidateCount) + ce::kSourceKind, uint32_t(ce::kSourceItem));
  hub(0, 40, 0);
  EXPECT_EQ(n.award.count(), pools::kCandidateCount);
}
}  // namespace
