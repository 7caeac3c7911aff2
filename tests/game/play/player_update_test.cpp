/*
 * Checks how player_update advances both player records by one frame, and tests
 * player_idle_gauge_step on its own. A frame needs a session record; it then moves the blink
 * phase, updates the status display, runs the timers and state logic of player 0 and then player
 * 1, and adds play time last. The fixture puts both players at rest and fakes the functions called
 * along the way, so a test wakes just the timer it is about, calls frame() and reads the records.
 * Random numbers come from a queue that each test fills in drawing order. The last test joins
 * frames with the real player_take_hit and follows a player from the first hit to game over.
 */
#include "game/play/player_update.h"

#include <string>
#include <vector>

#include "game/effects/status_display.h"
#include "game/flow/game_mode.h"
#include "game/play/hud_slots.h"
#include "game/play/player_actions.h"
#include "game/play/player_hits.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/object_pool_b.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
namespace pr = play::player_record;
namespace he = play::hud_element;
namespace te = play::timed_event_record;
namespace ar = video::aim_record;
namespace po = pools::pooled_object;
namespace ss = play::session_state;

constexpr uint32_t kSession = 0x80500000;
// The hold test places two objects here, 0x200 bytes apart: the one being held and an active
// decoy.
constexpr uint32_t kObjects = 0x80510000;  // pooled objects of the test
// Both records as raw bytes, so that one comparison covers each field, including those that no
// test names.
std::vector<uint8_t> records() { return get_bytes(play::kPlayerTable, 2 * pr::kSize); }

// Image constants with distinct values (exact in binary, so that sums stay readable).
constexpr float kFloor = 0.125f, kRest = 0.5f, kGaugeMax = 4.0f, kPeriod = 1.0f;
constexpr float kReminder = 2.0f, kInterval = 3.0f, kAccept = 8.0f, kRampEvery = 10.0f;
constexpr float kRampStep = 0.25f, kEventBase = 3.0f, kEventRange = 2.0f, kDivisor = 32768.0f;
constexpr float kEventTime = 6.0f, kCountBase = 2.0f, kCountRange = 4.0f;
constexpr float kSpacing = 1.0f, kPushBack = 0.5f;
// The frame is longer than the floor of 0.125. One step can therefore take a timer past the floor,
// and the tests can tell clamping to the floor from stopping at zero.
constexpr float kDt = 0.25f;

class PlayerUpdateTest : public GuestTest {
 protected:
  Fake status{effects::status_display_player_update};
  Fake cue{sound::sound_play_cue};
  // Numbers handed out by the rand fake, oldest first. Once the queue is empty the fake returns 0,
  // and rand_next stops at the number of queued values that were used.
  std::vector<uint32_t> rand_values;
  size_t rand_next = 0;
  Fake rnd{crt::rand, [this](Ctx* k) {
             k->r[3] = rand_next < rand_values.size() ? rand_values[rand_next++] : 0u;
           }};
  Fake tick{play::hud_slot_tick};
  Fake release{play::player_hold_release};
  Fake commit_cue{play::hud_trigger_cue};
  Fake debug{sys::debug_print};
  Fake settle{play::player_results_settle};
  Fake start{play::player_start};
  Fake accumulate{scenes::game_stats_accumulate};

  // Some tests call this again inside their loops to get the resting state back, which is why it
  // also empties the random queue. The fakes are not rebuilt by that, so those tests compare call
  // counts by difference.
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(play::kImgTimerFloor, kFloor);
    put_f32(play::kImgCommitTime, kRest);
    put_f32(play::kImgGaugeMax, kGaugeMax);
    put_f32(play::kImgBlinkPeriod, kPeriod);
    put_f32(play::kImgCommitReminder, kReminder);
    put_f32(play::kImgCommitInterval, kInterval);
    put_f32(play::kImgContinueAccept, kAccept);
    put_f32(play::kImgRampInterval, kRampEvery);
    put_f32(play::kRampStep, kRampStep);
    put_f32(play::kImgEventBase, kEventBase);
    put_f32(play::kImgEventRange, kEventRange);
    put_f32(play::kImgEventDivisor, kDivisor);
    put_f32(play::kImgTimedEventTime, kEventTime);
    put_f32(play::kImgTimedCountBase, kCountBase);
    put_f32(play::kImgTimedCountRange, kCountRange);
    put_f32(play::kImgEventSpacing, kSpacing);
    put_f32(play::kImgEventPushBack, kPushBack);
    put_u32(play::kSessionState, kSession);
    put_u32(flow::kCurrentScene, 5);
    rand_values.clear();
    rand_next = 0;
    // Resting values: idle state, an event timer too high to run out, a guard at its floor, a
    // commit timer at rest and a continue timer above the accept limit. A test that changes one of
    // them sees the effect of that change alone.
    for (uint32_t i = 0; i < 2; ++i) {
      put_u32(play::player(i) + pr::kState, 0);
      put_f32(play::player(i) + pr::kEventTimer, 50.0f);
      put_f32(play::player(i) + pr::kGuardTimer, kFloor);
      put_f32(play::player(i) + pr::kCommitTimer, kRest);
      put_f32(play::player(i) + pr::kContinueTimer, 9.0f);
    }
  }
  void frame(float dt = kDt) { play::player_update(&c, dt); }
  // Counts the cues of one name since the test began, so callers subtract an earlier result. On
  // the way it also checks the bank of each cue logged so far.
  size_t cues_of(uint32_t name) const {
    size_t n = 0;
    for (const FakeCall& k : cue.calls()) {
      EXPECT_EQ(k.arg(0), play::kPlayerCueBank);
      n += k.arg(1) == name;
    }
    return n;
  }
};

// ---- The frame ----

TEST_F(PlayerUpdateTest, WithoutASessionNothingHappens) {
  // States 1 and 2 would normally move several timers. With no session even the shared blink phase
  // and the status display stay still.
  put_u32(play::kSessionState, 0);
  put_u32(play::player(0) + pr::kState, 1);
  put_u32(play::player(1) + pr::kState, 2);
  put_f32(play::kBlinkPhase, 0.5f);
  const std::vector<uint8_t> before = records();
  frame();
  EXPECT_EQ(records(), before);
  EXPECT_EQ(RF32(play::kBlinkPhase), 0.5f);
  EXPECT_TRUE(fake_call_order().empty());
}

// The phase has to exceed the period before a period is taken off, and that happens once per
// frame. After a very long frame it can stay above the period, and later frames then bring it down
// one period at a time.
TEST_F(PlayerUpdateTest, TheBlinkPhaseWrapsOnce) {
  struct Case {
    float start, dt, want;
  };
  const Case cases[] = {
      {0.5f, 0.25f, 0.75f},
      {0.875f, 0.25f, 0.125f},  // 1.125 - 1
      {0.75f, 0.25f, 1.0f},     // at the period: not above it
      {0.5f, 2.5f, 2.0f},       // one subtraction only
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    put_f32(play::kBlinkPhase, k.start);
    frame(k.dt);
    EXPECT_EQ(RF32(play::kBlinkPhase), k.want);
  }
}

TEST_F(PlayerUpdateTest, AFrameStepsTheDisplayTheGaugeAndBothPlayers) {
  // Player 0 down and player 1 in play is the pair in which the gauge step has work to do: a down
  // player's gauge rises while the other one plays.
  put_u32(play::player(0) + pr::kState, 2);
  put_u32(play::player(1) + pr::kState, 1);
  put_f32(play::player(0) + pr::kIdleGauge, 1.0f);
  // Adding the index gives each record its own start value, so a step applied twice to one record,
  // or to the wrong one, would show.
  for (uint32_t i = 0; i < 2; ++i) {
    put_f32(play::player(i) + pr::kHitTimer, 1.0f + float(i));
    put_f32(play::player(i) + pr::kTimer70, 3.0f + float(i));
  }
  frame(0.5f);
  ASSERT_EQ(status.count(), 1u);
  EXPECT_EQ(status.call(0).farg(0), 0.5);
  EXPECT_EQ(RF32(play::player(0) + pr::kIdleGauge), 1.5f) << "the gauge step ran: player 1 in play";
  ASSERT_EQ(tick.count(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(tick.call(i).arg(0), play::player(i) + pr::kHud);
    EXPECT_EQ(tick.call(i).farg(0), 0.5);
    EXPECT_EQ(RF32(play::player(i) + pr::kHitTimer), 1.5f + float(i));
    EXPECT_EQ(RF32(play::player(i) + pr::kTimer70), 3.5f + float(i));
  }
  ASSERT_EQ(accumulate.count(), 1u);
  EXPECT_EQ(accumulate.call(0).farg(0), 0.5);
  // Player 0 is finished completely, including its countdown cue, before player 1's HUD element is
  // ticked. Statistics come after both.
  const std::vector<uint32_t> order = {effects::status_display_player_update, play::hud_slot_tick,
                                       sound::sound_play_cue, play::hud_slot_tick,
                                       scenes::game_stats_accumulate};
  EXPECT_EQ(fake_call_order(), order) << "player 0's countdown ticks as it drops from 9 to 8.5";
}

TEST_F(PlayerUpdateTest, PlayTimeIsCountedWhileAPlayerIsInPlay) {
  struct Case {
    int32_t s0, s1;
    bool counted;
  };
  // One player in state 1 is enough. Ready and down do not count as playing, and neither does the
  // unknown state 5.
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 3, false},
                        {3, 3, false}, {1, 1, true}, {5, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.s0) + " " + std::to_string(k.s1));
    put_u32(play::player(0) + pr::kState, uint32_t(k.s0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.s1));
    // The case with player 0 down runs the countdown, so the timer is filled up again for each
    // case and cannot reach game over.
    put_f32(play::player(0) + pr::kContinueTimer, 9.0f);
    const size_t n = accumulate.count();
    frame();
    EXPECT_EQ(accumulate.count() - n, k.counted ? 1u : 0u);
  }
}

// Timers shared by all states run before the state is looked at, so they advance even for state 5.
// A continue timer of 0.1 is shorter than the frame; had the state been treated as down, the
// results would have been settled.
TEST_F(PlayerUpdateTest, AStateOutOfRangeOnlyPrints) {
  put_u32(play::player(0) + pr::kState, 5);
  put_f32(play::player(0) + pr::kPlayTimer, 1.0f);
  put_f32(play::player(0) + pr::kContinueTimer, 0.1f);
  put_f32(play::player(0) + pr::kHitTimer, 1.0f);
  frame();
  ASSERT_EQ(debug.count(), 1u);
  EXPECT_EQ(debug.call(0).arg(0), play::kFmtBadUpdateState);
  EXPECT_EQ(RF32(play::player(0) + pr::kHitTimer), 1.25f) << "the timers of every state still run";
  EXPECT_EQ(RF32(play::player(0) + pr::kPlayTimer), 1.0f);
  EXPECT_EQ(RF32(play::player(0) + pr::kContinueTimer), 0.1f);
  EXPECT_EQ(RS32(play::player(0) + pr::kState), 5);
  EXPECT_EQ(settle.count(), 0u);
}

// ---- In play ----

TEST_F(PlayerUpdateTest, InPlayTimersAndTheRamp) {
  // `want_timer` and `want_value` are the ramp timer and the ramp value after one frame.
  struct Case {
    std::string name;
    int32_t state;
    float ramp_timer;
    float want_timer, want_value;
  };
  // The interval is 10 and the step 0.25. From 9.75 the timer reaches 10 exactly, which is enough:
  // the value goes from 7 to 7.25. From 9.875 it would reach 10.125, but it restarts at the floor
  // all the same, so the excess is dropped and not carried over.
  const Case cases[] = {
      {"in play", 1, 1.0f, 1.25f, 7.0f},
      {"ready", 3, 1.0f, 1.25f, 7.0f},
      {"interval reached", 1, 9.75f, kFloor, 7.25f},
      {"interval passed", 3, 9.875f, kFloor, 7.25f},
      {"idle: nothing", 0, 9.875f, 9.875f, 7.0f},
      {"down: nothing", 2, 9.875f, 9.875f, 7.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t p = play::player(1);
    put_u32(p + pr::kState, uint32_t(k.state));
    put_f32(p + pr::kContinueTimer, 9.0f);
    put_f32(p + pr::kPlayTimer, 2.0f);
    put_f32(p + pr::kSessionTimer, 4.0f);
    put_f32(p + pr::kRampTimer, k.ramp_timer);
    put_f32(p + pr::kRampValue, 7.0f);
    frame();
    // Play timer, session timer and ramp move together, in play and when ready. In the other two
    // states all of them stand still.
    const bool runs = k.state == 1 || k.state == 3;
    EXPECT_EQ(RF32(p + pr::kPlayTimer), runs ? 2.25f : 2.0f);
    EXPECT_EQ(RF32(p + pr::kSessionTimer), runs ? 4.25f : 4.0f);
    EXPECT_EQ(RF32(p + pr::kRampTimer), k.want_timer);
    EXPECT_EQ(RF32(p + pr::kRampValue), k.want_value);
  }
}

TEST_F(PlayerUpdateTest, TheGuardRunsDownToItsFloor) {
  // `dt` has a default, so that two cases can use a frame shorter than the floor.
  struct Case {
    std::string name;
    int32_t state;
    float guard, want;
    float dt = kDt;
  };
  // A guard no longer than the frame goes to the floor. A ready player's guard counts down just
  // while it is above the floor; a player in play has it counted regardless. With a frame of
  // 0.0625 the floor value 0.125 therefore stays for ready but becomes 0.0625 in play, and the
  // next normal frame lifts that back to the floor.
  const Case cases[] = {
      {"running", 1, 1.0f, 0.75f},
      {"last frame", 1, 0.2f, kFloor},
      {"exactly dt", 1, kDt, kFloor},
      {"below the floor, in play", 1, 0.0625f, kFloor},
      {"ready, running", 3, 1.0f, 0.75f},
      {"ready, at the floor", 3, kFloor, kFloor},
      {"ready, at the floor, a frame shorter than it: left", 3, kFloor, kFloor, 0.0625f},
      {"in play, at the floor, a frame shorter than it", 1, kFloor, 0.0625f, 0.0625f},
      {"ready, below the floor: left", 3, 0.0625f, 0.0625f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(play::player(0) + pr::kState, uint32_t(k.state));
    put_f32(play::player(0) + pr::kGuardTimer, k.guard);
    frame(k.dt);
    EXPECT_EQ(RF32(play::player(0) + pr::kGuardTimer), k.want);
  }
}

TEST_F(PlayerUpdateTest, TheHoldIsReleasedWhenItsObjectIsGoneOrItsWindowEnds) {
  // `count` is the chain length, `object` an index into the pool and `pointer` what the pool's
  // slot contains. `want` is the hold timer after the frame.
  struct Case {
    std::string name;
    uint16_t count;
    int32_t object;
    uint32_t pointer;
    uint16_t flags;
    float timer;
    bool released;
    float want;
  };
  const uint32_t obj = kObjects;
  // A window equal to the frame survives with 0.0 left and would end in the next frame; one of 0.2
  // is released at once. The hold is also dropped when the slot is empty, when the object lost its
  // active flag, or when the index lies outside 0 to 19. With a chain length of 0 none of this is
  // looked at.
  const Case cases[] = {
      {"no chain", 0, 3, 0, 0, 1.0f, false, 1.0f},
      {"running", 2, 3, obj, po::kFlagActive, 1.0f, false, 0.75f},
      {"window exactly dt", 2, 3, obj, po::kFlagActive, kDt, false, 0.0f},
      {"window shorter than dt", 2, 3, obj, po::kFlagActive, 0.2f, true, kFloor},
      {"object inactive", 1, 3, obj, 0x0002, 1.0f, true, kFloor},
      {"no object", 1, 3, 0, po::kFlagActive, 1.0f, true, kFloor},
      {"object 0", 1, 0, obj, po::kFlagActive, 1.0f, false, 0.75f},
      {"object 19", 1, 19, obj, po::kFlagActive, 1.0f, false, 0.75f},
      {"index outside the pool", 1, 20, obj, po::kFlagActive, 1.0f, true, kFloor},
      {"index -1", 1, -1, obj, po::kFlagActive, 1.0f, true, kFloor},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      const uint32_t p = play::player(who);
      put_u32(p + pr::kState, 1);
      put_u16(p + pr::kHeldCount, k.count);
      put_u32(p + pr::kHeldObject, uint32_t(k.object));
      put_f32(p + pr::kHeldTimer, k.timer);
      // The other slots, one past the end included, point at something active. Reading a wrong
      // slot would therefore look like a valid hold. Index 20 finds a usable pointer behind the
      // pool, so its release has to come from the range check.
      for (uint32_t j = 0; j < pools::kPoolBCount + 1; ++j)
        put_u32(pools::kPoolBObjects + 4 * j, j == uint32_t(k.object) ? k.pointer : obj + 0x200);
      put_u16(obj + po::kFlags, k.flags);
      put_u16(obj + 0x200 + po::kFlags, po::kFlagActive);
      const size_t n = release.count();
      frame();
      ASSERT_EQ(release.count() - n, k.released ? 1u : 0u);
      if (k.released) {
        // The second argument is 1 for each release made by the frame update, whatever the cause.
        EXPECT_EQ(release.calls().back().arg(0), who);
        EXPECT_EQ(release.calls().back().arg(1) & 0xFF, 1u);
      }
      EXPECT_EQ(RF32(p + pr::kHeldTimer), k.want);
      // The outer loop moves on to player 1 while player 0 still has a chain in its record. Back
      // in idle, player 0 cannot add a release of its own to the count.
      put_u32(p + pr::kState, 0);
    }
  }
}

TEST_F(PlayerUpdateTest, TheCommitTimingOfTheHudValue) {
  // `shown` and `pending` are the two halves of the HUD element: what is on display and what waits
  // to be committed. `played` is the flag that keeps the reminder cue from repeating.
  struct Case {
    std::string name;
    uint32_t shown, pending, flags;
    uint8_t count80, played;
    float timer;
    float want_timer;
    uint32_t reminders;
    bool timeout, commit;
    uint8_t want_played;
  };
  const uint32_t on = he::kFlagActive;
  // A shown value puts the timer back to rest, even with 20 shots counted. Otherwise the timer
  // counts, starting from the floor if it lies below. At 2.0 the reminder plays and the timer
  // waits one frame. With 15 shots the reminder comes from the shot count, which is tested first:
  // the flag is then set already, so the timer moves to 2.25 in the same frame and no second cue
  // plays.
  const Case cases[] = {
      {"a value shown rests the timer", 3, 7, on, 20, 0, 2.5f, kRest, 0, false, false, 0},
      {"counting", 0, 7, on, 0, 0, 1.0f, 1.25f, 0, false, false, 0},
      {"below the floor", 0, 7, on, 0, 0, 0.0625f, kFloor, 0, false, false, 0},
      {"at the floor: counting", 0, 7, on, 0, 0, kFloor, kFloor + kDt, 0, false, false, 0},
      {"reminder time", 0, 7, on, 0, 0, kReminder, kReminder, 1, false, false, 1},
      {"reminder played", 0, 7, on, 0, 1, kReminder, 2.25f, 0, false, false, 1},
      {"15 shots without a commit", 0, 7, on, 15, 0, 1.0f, 1.25f, 1, false, false, 1},
      {"15 shots at reminder time: one cue", 0, 7, on, 15, 0, kReminder, 2.25f, 1, false, false, 1},
      {"14 shots", 0, 7, on, 14, 0, 1.0f, 1.25f, 0, false, false, 0},
      {"time-out commits", 0, 7, on, 3, 1, kInterval, kRest, 0, true, true, 0},
      {"time-out, inactive", 0, 7, 0, 3, 1, 3.5f, kRest, 0, true, false, 1},
      {"time-out, nothing pending", 0, 0, on, 3, 1, 3.5f, kRest, 0, true, false, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t p = play::player(0);
    // Ready is used here, which shows that commit timing is not limited to players in play.
    put_u32(p + pr::kState, 3);
    put_u32(p + pr::kHud + he::kShown, k.shown);
    put_u32(p + pr::kHud + he::kPending, k.pending);
    put_u32(p + pr::kHud + he::kFlags, k.flags);
    put_u8(p + pr::kCount80, k.count80);
    put_u8(p + pr::kCommitCuePlayed, k.played);
    put_f32(p + pr::kCommitTimer, k.timer);
    put_u16(p + pr::kStatCommitTimeouts, 40);
    put_u16(p + pr::kStatCommits, 10);
    put_u16(p + pr::kStatCommitSum, 0xFFFF);
    const size_t n = cue.count(), t = commit_cue.count();
    frame();
    EXPECT_EQ(RF32(p + pr::kCommitTimer), k.want_timer);
    // Cuts out the cues of this frame, because the log still holds those of earlier cases.
    std::vector<FakeCall> cues(cue.calls().begin() + long(n), cue.calls().end());
    ASSERT_EQ(cues.size(), k.reminders);
    for (const FakeCall& q : cues) EXPECT_EQ(q.arg(1), play::kCueCommitReminder);
    // The time-out is counted even if nothing can be committed. The commit itself needs an active
    // element with a pending value.
    EXPECT_EQ(R16(p + pr::kStatCommitTimeouts), k.timeout ? 41u : 40u);
    EXPECT_EQ(R16(p + pr::kStatCommits), k.commit ? 11u : 10u);
    EXPECT_EQ(R16(p + pr::kStatCommitSum), 0xFFFFu) << "the shown value 0 is added";
    ASSERT_EQ(commit_cue.count() - t, k.commit ? 1u : 0u);
    if (k.commit) {
      // A commit clears the shot count and the reminder flag. When the time-out finds nothing to
      // commit, both stay, so a reminder that was already played remains marked as played.
      EXPECT_EQ(commit_cue.calls().back().arg(0), p + pr::kHud);
      EXPECT_EQ(R8(p + pr::kCount80), 0u);
    } else {
      EXPECT_EQ(R8(p + pr::kCount80), k.count80);
    }
    EXPECT_EQ(R8(p + pr::kCommitCuePlayed), k.want_played);
  }
}

// ---- The timed player event ----

TEST_F(PlayerUpdateTest, TheTimedEventStartsAndReArms) {
  for (uint32_t who : {0u, 1u}) {
    SCOPED_TRACE(who);
    // The second pass needs player 0 back in its resting state, since the first pass left it in
    // play with a short event timer.
    SetUp();
    put_u32(play::kTimedEventSetting, 1);
    const uint32_t p = play::player(who), other = play::player(1 - who);
    put_u32(p + pr::kState, 1);
    put_u8(p + pr::kLives, 2);
    put_f32(p + pr::kEventTimer, 0.25f);  // 0.25 - 0.25 = 0 < kFloor
    // Below the spacing of 1.0, so the start of this player's event delays the other one. The
    // shift is a fixed 0.5, giving 1.0, and it applies although the other player is idle.
    put_f32(other + pr::kEventTimer, 0.5f);
    // A zeroed record means that no event is running, which is what allows a new one to begin.
    put_bytes(play::kTimedEventRecord, std::vector<uint8_t>(te::kSize, 0));
    put_u8(play::kTimedEventRecord + te::kSide, 0xAA);  // the catcher's byte is not drawn here
    const size_t cues0 = cues_of(play::kCueTimedEvent);
    // x = 0x4000 (half): count 2 + 0.5 x 4 = 4; side 1; x = 0x2000: 3 + 0.25 x 2 = 3.5.
    rand_values = {0xABCD4000u, 0x00000003u, 0x12342000u};
    frame();
    EXPECT_EQ(RS32(play::kTimedEventRecord + te::kPhase), te::kPhaseStarted);
    EXPECT_EQ(RF32(play::kTimedEventRecord + te::kTimer), kEventTime);
    EXPECT_EQ(RS32(play::kTimedEventRecord + te::kCount), 4);
    EXPECT_EQ(R8(play::kTimedEventRecord + te::kDrawnSide), 1u);
    EXPECT_EQ(R8(play::kTimedEventRecord + te::kSide), 0xAAu);
    EXPECT_EQ(RF32(p + pr::kEventTimer), 3.5f);
    EXPECT_EQ(RF32(other + pr::kEventTimer), 1.0f) << "pushed back by 0.5";
    EXPECT_EQ(cues_of(play::kCueTimedEvent) - cues0, 1u);
    EXPECT_EQ(rand_next, 3u);

    // A running event is left to the actions step; the timer re-arms with one draw.
    put_f32(p + pr::kEventTimer, 0.0f);
    put_f32(other + pr::kEventTimer, 1.0f);  // not below the spacing
    // A marker the draw cannot produce, since the count lies between 2 and 5. If the running event
    // were restarted, 77 would be gone.
    put_u32(play::kTimedEventRecord + te::kCount, 77);
    // The largest 15-bit number. It gives just under 3 + 2 = 5, so the upper end of the range is
    // not reached.
    rand_values = {0x7FFFu};
    rand_next = 0;
    frame();
    EXPECT_EQ(RS32(play::kTimedEventRecord + te::kCount), 77);
    EXPECT_EQ(RF32(p + pr::kEventTimer), kEventBase + (32767.0f / kDivisor) * kEventRange);
    EXPECT_EQ(RF32(other + pr::kEventTimer), 1.0f);
    EXPECT_EQ(cues_of(play::kCueTimedEvent) - cues0, 1u);
    EXPECT_EQ(rand_next, 1u);
  }
}

// Both draws are base + (x / divisor) × range, one rounding a step. With a divisor of 1000 the
// count 0.1 + (1300 / 1000) × 3 is 3.9999998, truncated to 3, where (x × range) / divisor or
// x × (range / divisor) gives 4; the timer 1.3 + (135 / 1000) × 0.7 is 0x3FB27EFA, an ulp below
// the other groupings.
TEST_F(PlayerUpdateTest, TheTimedEventDrawsRoundInTheirOrder) {
  put_f32(play::kImgEventDivisor, 1000.0f);
  put_f32(play::kImgTimedCountBase, 0.1f);
  put_f32(play::kImgTimedCountRange, 3.0f);
  put_f32(play::kImgEventBase, 1.3f);
  put_f32(play::kImgEventRange, 0.7f);
  put_u32(play::kTimedEventSetting, 1);
  const uint32_t p = play::player(0);
  put_u32(p + pr::kState, 1);
  put_u8(p + pr::kLives, 2);
  put_f32(p + pr::kEventTimer, 0.25f);
  put_f32(play::player(1) + pr::kEventTimer, 50.0f);
  put_bytes(play::kTimedEventRecord, std::vector<uint8_t>(te::kSize, 0));
  // Count, side and re-arm time again. All three fit in 15 bits, so masking does not change them.
  rand_values = {1300u, 0u, 135u};
  frame();
  EXPECT_EQ(RS32(play::kTimedEventRecord + te::kCount), 3);
  // Raw bits are compared because the difference is a single step in the last place.
  EXPECT_EQ(R32(p + pr::kEventTimer), 0x3FB27EFAu);
}

TEST_F(PlayerUpdateTest, TheTimedEventWaitsForItsConditions) {
  // `c4` is written to the session byte at kScriptEnded, and `special` to the player's stock of
  // special actions.
  struct Case {
    std::string name;
    int32_t setting, state;
    uint8_t c4, special, lives;
    float timer, want;
  };
  // The timer needs a positive setting, a player in play, lives left and no special in stock. The
  // session byte stops it at 1 but not at 2. A condition that fails freezes the timer where it is
  // instead of letting it run out silently, so 0.25 stays 0.25. From 0.375 the step lands exactly
  // on the floor 0.125, and running out takes a value below that.
  const Case cases[] = {
      {"counts down", 1, 1, 0, 0, 2, 2.0f, 1.75f},
      {"setting 3", 3, 1, 0, 0, 2, 2.0f, 1.75f},
      {"setting 0", 0, 1, 0, 0, 2, 0.25f, 0.25f},
      {"setting -1", -1, 1, 0, 0, 2, 0.25f, 0.25f},
      {"ready", 1, 3, 0, 0, 2, 0.25f, 0.25f},
      {"session byte 1", 1, 1, 1, 0, 2, 0.25f, 0.25f},
      {"session byte 2", 1, 1, 2, 0, 2, 2.0f, 1.75f},
      {"special held", 1, 1, 0, 1, 2, 0.25f, 0.25f},
      {"no lives", 1, 1, 0, 0, 0, 0.25f, 0.25f},
      {"at the floor after the step: not run out", 1, 1, 0, 0, 2, 0.375f, kFloor},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(play::kTimedEventSetting, uint32_t(k.setting));
    put_u32(play::player(0) + pr::kState, uint32_t(k.state));
    put_u8(kSession + ss::kScriptEnded, k.c4);
    put_u8(play::player(0) + pr::kSpecialStock, k.special);
    put_u8(play::player(0) + pr::kLives, k.lives);
    put_f32(play::player(0) + pr::kEventTimer, k.timer);
    const size_t r = rnd.count();
    frame();
    EXPECT_EQ(RF32(play::player(0) + pr::kEventTimer), k.want);
    // No random number is drawn in any of these cases, so neither an event nor a re-arm took
    // place.
    EXPECT_EQ(rnd.count(), r);
  }
}

// ---- The continue countdown ----

TEST_F(PlayerUpdateTest, TheCountdownTicksOncePerWholeUnit) {
  // `fast` is the request value in the player's aim record, and `ticks` the number of countdown
  // cues expected from one frame.
  struct Case {
    std::string name;
    float timer;
    int32_t fast;
    float want;
    uint32_t ticks;
  };
  // A cue plays when the whole part of the timer changes: 5.125 to 4.875 goes from 5 to 4, and 5.0
  // to 4.75 does so too. The fast request takes off 1.25 instead of 0.25, yet 5.125 to 3.875 skips
  // from 5 to 3 with one cue. It works for a request of exactly 1 and a timer below 8; at 8.0 the
  // normal step applies.
  const Case cases[] = {
      {"5.5 -> 5.25", 5.5f, 0, 5.25f, 0},
      {"5.125 -> 4.875", 5.125f, 0, 4.875f, 1},
      {"5.0 -> 4.75", 5.0f, 0, 4.75f, 1},
      {"fast: 5.125 -> 3.875, one tick", 5.125f, 1, 3.875f, 1},
      {"fast: 5.5 -> 4.25", 5.5f, 1, 4.25f, 1},
      {"fast needs the value 1", 5.5f, 2, 5.25f, 0},
      {"fast ignored at the accept bound", kAccept, 1, 7.75f, 1},
      {"fast ignored above it", 8.5f, 1, 8.25f, 0},
      {"0.5 -> 0.25", 0.5f, 0, 0.25f, 0},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      const uint32_t p = play::player(who);
      put_u32(p + pr::kState, 2);
      put_f32(p + pr::kContinueTimer, k.timer);
      put_u32(video::aim(who) + ar::kRequest, uint32_t(k.fast));
      const size_t n = cue.count();
      frame();
      EXPECT_EQ(RF32(p + pr::kContinueTimer), k.want);
      EXPECT_EQ(cue.count() - n, k.ticks);
      if (k.ticks != 0) {
        EXPECT_EQ(cue.calls().back().arg(1), play::kCueCountdownTick);
      }
      EXPECT_EQ(RS32(p + pr::kState), 2);
      // Leaving the player down, or the request set, would let it go on counting and ticking while
      // the other player's cases run.
      put_u32(p + pr::kState, 0);
      put_u32(video::aim(who) + ar::kRequest, 0);
    }
  }
}

TEST_F(PlayerUpdateTest, ContinueRequestsDuringTheCountdown) {
  // `trigger0` and `trigger1` are the trigger values of the two aim records, and `started` is the
  // index that should be passed to player_start.
  struct Case {
    std::string name;
    uint32_t who;
    bool partner;
    int32_t trigger0, trigger1, scene;
    float timer;
    int32_t started;  // -1 none
  };
  // A trigger value of 1 asks for a continue, while 2, a held trigger, does not. The timer must be
  // below 8, so a countdown at exactly 8 ignores the request. Scene 9 blocks it altogether. In
  // partner mode either trigger works, and the start is requested for player 0 in both cases.
  const Case cases[] = {
      {"player 0", 0, false, 1, 0, 5, 5.5f, 0},
      {"player 1", 1, false, 0, 1, 5, 5.5f, 1},
      {"the other's trigger", 0, false, 0, 1, 5, 5.5f, -1},
      {"held trigger", 0, false, 2, 0, 5, 5.5f, -1},
      {"scene 9", 0, false, 1, 0, 9, 5.5f, -1},
      {"countdown still high", 1, false, 0, 1, 5, kAccept, -1},
      {"partner, player 0's trigger", 0, true, 1, 0, 5, 5.5f, 0},
      {"partner, player 1's trigger", 0, true, 0, 1, 5, 5.5f, 0},
      {"partner, scene 9", 0, true, 0, 1, 9, 5.5f, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    if (k.partner) {
      // Partner mode is written to both records and both players are down, the situation that a
      // shared last life leaves behind.
      put_u8(play::player(0) + pr::kPartnerMode, 1);
      put_u8(play::player(1) + pr::kPartnerMode, 1);
      put_u32(play::player(1) + pr::kState, 2);
    }
    put_u32(play::player(k.who) + pr::kState, 2);
    put_f32(play::player(k.who) + pr::kContinueTimer, k.timer);
    put_u32(video::aim(0) + ar::kTrigger, uint32_t(k.trigger0));
    put_u32(video::aim(1) + ar::kTrigger, uint32_t(k.trigger1));
    put_u32(flow::kCurrentScene, uint32_t(k.scene));
    const size_t n = start.count();
    frame();
    // player_start is a fake, so the player stays down after the request. One call per frame shows
    // that the partner pair does not ask twice.
    ASSERT_EQ(start.count() - n, k.started < 0 ? 0u : 1u);
    if (k.started >= 0) {
      EXPECT_EQ(start.calls().back().arg(0), uint32_t(k.started));
    }
  }
}

// One countdown serves both players, and it lives in player 0's record. Player 1's timer keeps its
// 5.5 through the frame, though player 1's inputs are still heard.
TEST_F(PlayerUpdateTest, PartnerModeCountsDownOnPlayerZerosRecord) {
  put_u8(play::player(0) + pr::kPartnerMode, 1);
  put_u8(play::player(1) + pr::kPartnerMode, 1);
  for (uint32_t i = 0; i < 2; ++i) {
    put_u32(play::player(i) + pr::kState, 2);
    put_f32(play::player(i) + pr::kContinueTimer, 5.5f);
  }
  put_u32(video::aim(1) + ar::kRequest, 1);  // player 1's fast input counts for the shared record
  frame();
  EXPECT_EQ(RF32(play::player(0) + pr::kContinueTimer), 4.25f);
  EXPECT_EQ(RF32(play::player(1) + pr::kContinueTimer), 5.5f);

  // The shared countdown runs out: both records become idle, the results of player 0 settle.
  put_f32(play::player(0) + pr::kContinueTimer, 0.125f);
  // Set in both records to show which one the end of the countdown clears.
  put_u8(play::player(0) + pr::kInSession, 1);
  put_u8(play::player(1) + pr::kInSession, 1);
  frame();
  // Both players become idle, but the closing work is done once, on the shared record: game over,
  // the cleared session flag and the settled results all belong to player 0. Player 1 keeps its
  // flags.
  EXPECT_EQ(RS32(play::player(0) + pr::kState), 0);
  EXPECT_EQ(RS32(play::player(1) + pr::kState), 0);
  EXPECT_EQ(R8(play::player(0) + pr::kGameOver), 1u);
  EXPECT_EQ(R8(play::player(1) + pr::kGameOver), 0u);
  EXPECT_EQ(R8(play::player(0) + pr::kInSession), 0u);
  EXPECT_EQ(R8(play::player(1) + pr::kInSession), 1u);
  ASSERT_EQ(settle.count(), 1u);
  EXPECT_EQ(settle.call(0).arg(0), 0u);
}

TEST_F(PlayerUpdateTest, TheCountdownRunsOutIntoGameOver) {
  for (uint32_t who : {0u, 1u}) {
    SCOPED_TRACE(who);
    SetUp();
    const uint32_t p = play::player(who);
    put_u32(p + pr::kState, 2);
    put_u8(p + pr::kInSession, 1);
    // A remaining time shorter than the frame ends the countdown at once. The timer is not lowered
    // first, so it keeps 0.2 and no tick is played.
    put_f32(p + pr::kContinueTimer, 0.2f);  // below dt
    put_u32(play::player(1 - who) + pr::kState, 1);
    bool seen_before = false;
    // Runs at the moment the results are settled and looks at the record in between. Reading it
    // after the frame could not show the order, because all the fields have their final values by
    // then.
    settle.body([&](Ctx*) {
      seen_before = R8(p + pr::kInSession) == 0 && R8(p + pr::kGameOver) == 0 &&
                    RS32(p + pr::kState) == pr::kStateDown;
    });
    const size_t n = settle.count(), q = cue.count();
    frame();
    ASSERT_EQ(settle.count() - n, 1u);
    EXPECT_EQ(settle.calls().back().arg(0), who);
    EXPECT_EQ(settle.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(settle.calls().back().arg(2) & 0xFF, 1u);
    EXPECT_TRUE(seen_before) << "settled after in_session, before game_over and state";
    EXPECT_EQ(RS32(p + pr::kState), 0);
    EXPECT_EQ(R8(p + pr::kGameOver), 1u);
    EXPECT_EQ(R8(p + pr::kInSession), 0u);
    EXPECT_EQ(RF32(p + pr::kContinueTimer), 0.2f) << "no last step";
    EXPECT_EQ(cue.count(), q) << "and no last tick";
    EXPECT_EQ(RS32(play::player(1 - who) + pr::kState), 1);
  }
}

// ---- The gauge of a down player ----

TEST_F(PlayerUpdateTest, TheGaugeOfADownPlayer) {
  // `other` is the second player's state, and `gauge` and `want` are the tested player's gauge
  // before and after one step.
  struct Case {
    std::string name;
    int32_t other;
    int32_t scene;
    float gauge, want;
  };
  // The gauge rises while the other player is in play, or in scene 9, and otherwise falls by the
  // frame time. It is held between the floor and the maximum: 3.875 + 0.25 = 4.125 is cut to 4,
  // and 0.25 - 0.25 = 0 is lifted to 0.125. Two players who are both down do not keep each other's
  // gauge up.
  const Case cases[] = {
      {"other in play: rises", 1, 5, 1.0f, 1.25f},
      {"other in play: capped", 1, 5, 3.875f, kGaugeMax},
      {"other in play: exactly the bound", 1, 5, 3.75f, kGaugeMax},
      {"scene 9: rises", 0, 9, 1.0f, 1.25f},
      {"nobody: falls", 0, 5, 1.0f, 0.75f},
      {"nobody: floor", 3, 5, 0.25f, kFloor},
      {"other down: falls", 2, 5, 2.0f, 1.75f},
  };
  for (uint32_t who : {0u, 1u}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name + " player " + std::to_string(who));
      put_u32(play::player(who) + pr::kState, 2);
      put_u32(play::player(1 - who) + pr::kState, uint32_t(k.other));
      // The other player starts at 2.0 in each case, so a fall to 1.75 shows up when that player
      // is down as well, and any other state must leave it alone.
      put_f32(play::player(1 - who) + pr::kIdleGauge, 2.0f);
      put_u32(flow::kCurrentScene, uint32_t(k.scene));
      put_f32(play::player(who) + pr::kIdleGauge, k.gauge);
      // A down-looking record just past the two players is not theirs.
      put_u32(play::player(2) + pr::kState, 2);
      put_f32(play::player(2) + pr::kIdleGauge, 2.0f);
      play::player_idle_gauge_step(&c, kDt);
      EXPECT_EQ(RF32(play::player(2) + pr::kIdleGauge), 2.0f);
      EXPECT_EQ(RF32(play::player(who) + pr::kIdleGauge), k.want);
      EXPECT_EQ(RF32(play::player(1 - who) + pr::kIdleGauge), k.other == 2 ? 1.75f : 2.0f)
          << "only down players keep a gauge";
    }
  }
  // Only a gauge past a bound is replaced by it: reaching a bound of -0 exactly, the gauge keeps
  // its +0.
  put_u32(play::player(0) + pr::kState, 2);
  // Positive and negative zero compare equal but have different bits, so a bound of -0 reveals how
  // the clamp is done. From -0.25 the gauge rises to +0, which is not greater than -0 and
  // therefore stays. A clamp that also replaced equal values would store the bits of -0, which are
  // not 0.
  put_f32(play::kImgGaugeMax, -0.0f);
  put_f32(play::kImgTimerFloor, -0.0f);
  put_u32(play::player(1) + pr::kState, 1);
  put_f32(play::player(0) + pr::kIdleGauge, -kDt);
  play::player_idle_gauge_step(&c, kDt);
  EXPECT_EQ(R32(play::player(0) + pr::kIdleGauge), 0u) << "rising onto the top";
  put_u32(play::player(1) + pr::kState, 0);
  // The same check in the other direction: 0.25 - 0.25 gives +0, which is not below the floor of
  // -0.
  put_f32(play::player(0) + pr::kIdleGauge, kDt);
  play::player_idle_gauge_step(&c, kDt);
  EXPECT_EQ(R32(play::player(0) + pr::kIdleGauge), 0u) << "falling onto the floor";
}
}  // namespace

namespace {
// ---- Hits and frames together ----

TEST_F(PlayerUpdateTest, TheGuardOfAHitRunsOutFrameByFrameAndTheLastLifeEndsInGameOver) {
  // player_take_hit runs for real in this test. These fakes stand in for functions outside the
  // frame update, in addition to those of the fixture.
  Fake count{scenes::game_stats_count_c}, noop{scenes::game_stats_noop};
  Fake trigger{play::hud_trigger}, combo_end{play::player_combo_end};
  Fake bonus{play::player_bonus_pay};
  constexpr float kHitGuard = 1.0f, kDown = 1.5f;
  // A guard of 1.0 and a countdown of 1.5 are exact multiples of the 0.25 frame, so the number of
  // frames until each one ends can be counted without rounding.
  put_f32(play::kHitGuardTime, kHitGuard);
  put_f32(play::kImgDownCountdown, kDown);
  put_f32(kSession + ss::kSpecialTimer, 0.0f);
  const uint32_t p = play::player(0);
  put_u32(p + pr::kState, 1);
  // Two lives: the first hit leaves one and starts the guard, and the second takes the last.
  put_u8(p + pr::kLives, 2);
  put_u8(p + pr::kInSession, 1);

  ASSERT_EQ(play::player_take_hit(&c, 0, 1, 1), 1);
  EXPECT_EQ(RF32(p + pr::kGuardTimer), kHitGuard);
  // 1.0 runs out in four frames of 0.25: 0.75, 0.5, 0.25, then the floor.
  for (int n = 0; n < 3; ++n) {
    frame();
    // The guard stands at 0.75, 0.5 and 0.25 in these three rounds. Each time it is above the
    // floor, and the hit is turned away with 0.
    EXPECT_EQ(play::player_take_hit(&c, 0, 1, 1), 0) << n;
  }
  // The remaining 0.25 equals the frame, which sends the guard to its floor. At the floor a hit
  // counts again.
  frame();
  EXPECT_EQ(RF32(p + pr::kGuardTimer), kFloor);
  ASSERT_EQ(play::player_take_hit(&c, 0, 1, 1), 1) << "the last life";
  EXPECT_EQ(RS32(p + pr::kState), pr::kStateDown);

  // The countdown of 1.5 ticks once as it passes 1 and ends in the seventh frame.
  const size_t ticks = cues_of(play::kCueCountdownTick);
  // The timer goes 1.25, 1.0, 0.75, 0.5, 0.25, 0.0. Its whole part changes once, between 1.0 and
  // 0.75, hence the single tick. At 0.25 the remaining time equals the frame, so it still steps
  // down to 0.0 and the player stays down.
  for (int n = 0; n < 6; ++n) frame();
  EXPECT_EQ(RS32(p + pr::kState), pr::kStateDown);
  EXPECT_EQ(RF32(p + pr::kContinueTimer), 0.0f);
  EXPECT_EQ(cues_of(play::kCueCountdownTick) - ticks, 1u);
  // Now 0.0 is shorter than the frame, so the countdown ends: the results are settled once and the
  // player returns to idle with game over set.
  frame();
  EXPECT_EQ(RS32(p + pr::kState), pr::kStateIdle);
  EXPECT_EQ(R8(p + pr::kGameOver), 1u);
  EXPECT_EQ(R8(p + pr::kInSession), 0u);
  EXPECT_EQ(settle.count(), 1u);
}
}  // namespace
