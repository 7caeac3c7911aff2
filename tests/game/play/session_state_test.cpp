// The timed event script: due events in file order, conditions, loops, flags, spawns, the
// advancing and clearing events, the end of the script, and damaged scripts.
#include "game/play/session_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "formats/game/play/event_handlers.h"
#include "game/definitions/deffile.h"
#include "game/draw2d/overlay2d.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/movie_scene.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module_modes.h"
#include "game/play/hud_slots.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_timeline.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "game/video/rumble.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
namespace ss = play::session_state;
namespace ev = defs::deffile_entry;
namespace pr = play::player_record;
namespace gr = flow::game_record;

using namespace event_handlers;

// Runs the script step against a session laid out by hand in guest memory, with the calls it makes
// recorded by fakes. A test writes events with script(), step() sets the script time and runs one
// frame, and the checks read guest memory and the recorded calls. State carries over between the
// steps of a test: script() replaces the events and rewinds the index but leaves flags, loop
// counter and ended byte alone, so loops over cases reset those themselves.
constexpr uint32_t kSession = 0x80500000u, kScript = 0x80501000u, kEvents = 0x80502000u;
constexpr uint32_t kSet = 0x80508000u, kElements = 0x80508100u, kBlock = 0x8050A000u;

// One script record in host form. What x, y and z mean depends on the kind, and ref -1 is stored
// as 0xFFFFFFFF, which names no element.
struct Event {
  float time;
  uint32_t kind;
  uint32_t arg = 0;
  float x = 0, y = 0, z = 0;
  int32_t ref = -1;
};

class ScriptTest : public GuestTest {
 protected:
  // Leaves the session idle but runnable: handlers for kinds 0 to 20 in the guest table, free
  // event slots and no loop, both marked with all ones, and a condition fake that answers 1 so
  // that events run unless a test rejects them.
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(play::kSessionState, kSession);
    put_u32(kSession + ss::kTimeline, kScript);
    put_u32(kScript + play::timeline::kEvents, kEvents);
    for (uint32_t i = 0; i < 21; ++i) put_u32(play::kEventHandlers + 4 * i, kHandlers[i]);
    for (uint32_t i = 0; i < ss::kEventSlotCount; ++i)
      put_u32(kSession + ss::kEventSlots + 4 * i, ~0u);
    put_u32(kSession + ss::kLoopCounter, ~0u);
    put_f32(play::kImgSessionFloatInit, 0.0f);
    put_f32(play::kImgCountdownLimit, 100.0f);
    put_u8(play::kPlayMode, 0);
    cond.returns(1);
  }
  // Vector B, vector C and the scalar of a record are not written here. A test that needs them
  // stores them after this call, at the address event() gives.
  void script(const std::vector<Event>& evs) {
    put_u32(kScript + play::timeline::kCount, uint32_t(evs.size()));
    for (size_t i = 0; i < evs.size(); ++i) {
      const uint32_t e = event(uint32_t(i));
      put_f32(e + ev::kTime, evs[i].time);
      put_u32(e + ev::kCommand, evs[i].kind);
      put_u32(e + ev::kArgument, evs[i].arg);
      put_floats(e + ev::kVector, {evs[i].x, evs[i].y, evs[i].z});
      put_u32(e + ev::kReference, uint32_t(evs[i].ref));
    }
    put_u32(kSession + ss::kNextEvent, 0);
  }
  static uint32_t event(uint32_t i) { return kEvents + ev::kSize * i; }
  // The frame length is not added to the stored time: with a loop end at 2.0 and its destination
  // at 1.5, step(2.0f) leaves exactly 1.5. The result comes from the handlers: 0 for plain events,
  // 1 for the advance, 2 for the cleared session.
  uint32_t step(float now) {
    put_f32(kSession + ss::kTimelineTime, now);
    return play::session_state_step(&c, 1.0f / 60);
  }
  int32_t next() const { return int32_t(R32(kSession + ss::kNextEvent)); }
  // The events whose flag kind ran: each flag event sets the flag its argument names.
  std::vector<uint32_t> flags() const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 8; ++i) out.push_back(R8(kSession + ss::kConditionFlags + i));
    return out;
  }

  // Answers whether an event may run: 1 in r3 lets it through, 0 rejects it. Its call count also
  // tells how many events a step looked at.
  Fake cond{play::session_event_condition};
  Fakes n = [] {
    Fakes f;
    f.add({flow::table_entry_get, pools::object_pool_b_spawn, effects::mesh_props_spawn,
           effects::mesh_props_step, play::session_timeline_seek, pools::object_pool_b_stop,
           play::player_results_settle, play::player_hud_commit, draw2d::overlay_list_clear,
           scenes::game_stats_frame_update, sound::sound_play_cue_b, pools::behaviour_spawn,
           video::rumble_pulse, pools::behaviour_system_reset, sys::job_start_flags_c,
           play::hud_trigger});
    return f;
  }();
};

// ---- the main loop ----

TEST_F(ScriptTest, DueEventsRunInFileOrderUntilALaterOne) {
  struct Case {
    float now;
    int32_t next;
    std::vector<uint32_t> flags;
  };
  // At 1.0 both events stamped 1.0 are due, so the index stops at 2. At 9.0 the list runs out and
  // it becomes -1. NaN compares false with each event time, so nothing is due and the index stays
  // at 0.
  const Case cases[] = {
      {0.5f, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {1.0f, 2, {1, 1, 0, 0, 0, 0, 0, 0}},
      {2.5f, 3, {1, 1, 1, 0, 0, 0, 0, 0}},
      {9.0f, -1, {1, 1, 1, 1, 0, 0, 0, 0}},
      {std::numeric_limits<float>::quiet_NaN(), 0, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.now);
    for (uint32_t i = 0; i < 8; ++i) put_u8(kSession + ss::kConditionFlags + i, 0);
    script({{1.0f, kFlagSet, 0}, {1.0f, kFlagSet, 1}, {2.0f, kFlagSet, 2}, {3.0f, kFlagSet, 3}});
    LogCapture log;
    EXPECT_EQ(step(k.now), 0u);
    EXPECT_EQ(next(), k.next);
    EXPECT_EQ(flags(), k.flags);
    // Running past the last event ends the script as such, not as a damaged index.
    EXPECT_EQ(log.lines("session"), 0);
  }
}

TEST_F(ScriptTest, RejectedEventIsSkippedAndTheIndexStillAdvances) {
  script({{0.0f, kFlagSet, 0}, {0.0f, kFlagSet, 1}, {0.0f, kFlagSet, 2}});
  cond.body([](Ctx* t) { t->r[3] = t->r[3] == event(1) ? 0 : 1; });
  step(1.0f);
  EXPECT_EQ(cond.count(), 3u);
  EXPECT_EQ(cond.call(1).arg(0), event(1));
  EXPECT_EQ(flags(), (std::vector<uint32_t>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(next(), -1);
}

TEST_F(ScriptTest, EndedScriptRunsOnlyInPlayModeOne) {
  for (uint8_t mode : {0, 1, 2}) {
    SCOPED_TRACE(int(mode));
    script({{0.0f, kFlagSet, 4}});
    // Needed because mode 1 sets this flag: mode 2 comes after it and would otherwise find the 1
    // left behind.
    put_u8(kSession + ss::kConditionFlags + 4, 0);
    put_u8(kSession + ss::kScriptEnded, 1);
    put_u8(play::kPlayMode, mode);
    EXPECT_EQ(step(1.0f), 0u);
    EXPECT_EQ(R8(kSession + ss::kConditionFlags + 4), mode == 1 ? 1u : 0u);
  }
}

TEST_F(ScriptTest, BadKindsAndFlagNumbersAreSkipped) {
  put_u8(kSession + ss::kConditionFlags + ss::kConditionFlagCount, 0x5A);  // the byte after them
  // Kind 21 is the first index past the 21 handlers, and 0xFFFFFFFF would pass a signed upper
  // bound check as -1. The valid flag 7 comes last, so it is set just when the step got past the
  // four bad events.
  script({{0.0f, 21},
          {0.0f, 0xFFFFFFFFu},
          {0.0f, kFlagSet, 8},
          {0.0f, kFlagClear, 9},
          {0.0f, kFlagSet, 7}});
  step(0.0f);
  EXPECT_EQ(flags(), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(R8(kSession + ss::kConditionFlags + ss::kConditionFlagCount), 0x5Au);
  EXPECT_EQ(next(), -1);
  script({{0.0f, kFlagClear, 7}});
  step(0.0f);
  EXPECT_EQ(R8(kSession + ss::kConditionFlags + 7), 0u);
}

// ---- handlers ----

TEST_F(ScriptTest, PathSegmentSetsTheTimingAndClampsThePosition) {
  struct Case {
    float now, start, end, speed, pos;
  };
  // The event time is 2.0 throughout, and position = start + (now - 2.0) * speed, held at the end.
  // At 2.5 that is 10 + 0.5 * 4 = 12; at 30.0 it would be 10 + 28 * 4 = 122 and becomes 50.
  const Case cases[] = {
      {2.5f, 10.0f, 50.0f, 4.0f, 10.0f + (2.5f - 2.0f) * 4.0f},
      {2.0f, 10.0f, 50.0f, 4.0f, 10.0f},
      {30.0f, 10.0f, 50.0f, 4.0f, 50.0f},
      // 1.1f + single((2.3f - 2) x 1.3f): an ulp above the sum of the exact product
      {2.3f, 1.1f, 50.0f, 1.3f, std::bit_cast<float>(0x3FBEB852u)},
      // A position equal to the end is kept as it is: +0 (from -0 + 0), not the end's -0.
      {2.0f, -0.0f, -0.0f, 4.0f, 0.0f},
  };
  for (const Case& k : cases) {
    script({{2.0f, kPath, 0, k.start, k.end, k.speed}});
    step(k.now);
    EXPECT_EQ(RF32(kSession + ss::kPathStart), k.start);
    EXPECT_EQ(RF32(kSession + ss::kPathEnd), k.end);
    EXPECT_EQ(RF32(kSession + ss::kPathSpeed), k.speed);
    // Compared by bits, because +0 and -0 are equal as floats and the last case differs from its
    // end value in the sign alone.
    EXPECT_EQ(R32(kSession + ss::kPathPosition), f32_bits(k.pos));
  }
}

// The rewound time is (now - end) + destination, in that order: (2.3f - 2) + 0.7f rounds to
// 0x3F7FFFFF, 2.3f - (2 - 0.7f) to 1.
TEST_F(ScriptTest, LoopRewindKeepsTheTimePastTheEnd) {
  script({{0.5f, kLoopStart, 2}, {0.7f, kFlagSet, 0}, {2.0f, kLoopEnd, 1}, {5.0f, kFlagSet, 1}});
  step(2.3f);
  // The end event takes the counter from 2 to 1. The rewound time lies just below 1.0, so the end
  // at 2.0 is not due again in this step and the counter drops once.
  EXPECT_EQ(R32(kSession + ss::kLoopCounter), 1u);
  EXPECT_EQ(R32(kSession + ss::kTimelineTime), 0x3F7FFFFFu);
}

TEST_F(ScriptTest, LoopRepeatsTheBodyByItsCountAndRewindsTheScriptTime) {
  // Loop start (count 2), body event 1 at 1.5, end at 2.0 going back to event 1: the script
  // time rewinds by end - destination.
  script({{1.0f, kLoopStart, 2}, {1.5f, kFlagSet, 0}, {2.0f, kLoopEnd, 1}, {5.0f, kFlagSet, 1}});
  // Events 0 to 2 are due. The end takes one from the counter and sets the time to (2.0 - 2.0) +
  // 1.5 = 1.5, at which event 1 is due again but the end is not.
  step(2.0f);
  EXPECT_EQ(R32(kSession + ss::kLoopCounter), 1u);
  EXPECT_EQ(next(), 2);  // the body ran again at the rewound time
  EXPECT_EQ(RF32(kSession + ss::kTimelineTime), 1.5f);
  // The second pass ends the loop (1 - 1 = 0 becomes -1) and goes on.
  EXPECT_EQ(play::session_state_step(&c, 0.0f), 0u);
  put_f32(kSession + ss::kTimelineTime, 2.0f);
  play::session_state_step(&c, 0.0f);
  EXPECT_EQ(int32_t(R32(kSession + ss::kLoopCounter)), -1);
  EXPECT_EQ(next(), 3);
}

TEST_F(ScriptTest, LoopWithCountZeroRepeatsUntilCancelled) {
  script({{0.0f, kLoopStart, 0}, {1.0f, kLoopEnd, 0}, {3.0f, kLoopCancel, 0, 7.5f}});
  // The end event does not lower a count of 0, so the counter still reads 0 after each pass. The
  // first pass begins at event 0 and the later ones at event 1, with the same outcome.
  for (int pass = 0; pass < 5; ++pass) {
    put_f32(kSession + ss::kTimelineTime, 1.0f);
    play::session_state_step(&c, 0.0f);
    EXPECT_EQ(R32(kSession + ss::kLoopCounter), 0u);
    EXPECT_EQ(next(), 1);  // the start ran again (reported as nested), the end waits
    EXPECT_EQ(RF32(kSession + ss::kTimelineTime), 0.0f);
  }
  EXPECT_EQ(n[play::session_timeline_seek].count(), 0u);
  // Cancelling: the counter goes to -1 and the timeline seeks to the event's time value.
  put_u32(kSession + ss::kNextEvent, 2);
  step(3.0f);
  EXPECT_EQ(int32_t(R32(kSession + ss::kLoopCounter)), -1);
  ASSERT_EQ(n[play::session_timeline_seek].count(), 1u);
  EXPECT_EQ(n[play::session_timeline_seek].call(0).arg(0) & 0xFF, 0u);
  EXPECT_EQ(n[play::session_timeline_seek].call(0).farg(0), 7.5);
}

TEST_F(ScriptTest, LoopMistakesAreReportedAndIgnored) {
  struct Case {
    const char* name;
    std::vector<Event> evs;
    int32_t counter, next;
  };
  // A destination is valid from 0 to count - 1. With two events, 2 is the first bad one, and
  // 0xFFFFFFF0 is -16 when read as signed. A refused jump leaves the counter at -1 and the index
  // moves on past the last event.
  const Case cases[] = {
      {"end without start", {{0.0f, kLoopEnd, 0}}, -1, -1},
      {"nested start", {{0.0f, kLoopStart, 3}, {0.0f, kLoopStart, 9}}, 3, -1},
      // A destination outside the script cancels the loop instead of reading past the events.
      {"destination past the end", {{0.0f, kLoopStart, 3}, {0.0f, kLoopEnd, 40}}, -1, -1},
      {"destination the event count", {{0.0f, kLoopStart, 3}, {0.0f, kLoopEnd, 2}}, -1, -1},
      {"negative destination", {{0.0f, kLoopStart, 3}, {0.0f, kLoopEnd, 0xFFFFFFF0u}}, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The nested start case leaves the counter at 3, so without this the next case would begin
    // inside a loop.
    put_u32(kSession + ss::kLoopCounter, ~0u);
    script(k.evs);
    step(0.0f);
    EXPECT_EQ(int32_t(R32(kSession + ss::kLoopCounter)), k.counter);
    EXPECT_EQ(next(), k.next);
  }
}

TEST_F(ScriptTest, ALoopThatNeverLetsTimePassIsCutForTheFrame) {
  // The loop end jumps to itself: every pass rewinds to the same time. The step stops after a
  // bounded number of events and the next frame goes on from there.
  script({{0.0f, kLoopStart, 0}, {1.0f, kLoopEnd, 1}});
  // Each pass computes (1.0 - 1.0) + 1.0, so the end event is due again at once and, with count 0,
  // the loop does not run out. Without a bound this call would not return.
  step(1.0f);
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(R32(kSession + ss::kLoopCounter), 0u);
  // Ten or more condition calls show that the loop did spin. The upper bound allows four per
  // script event plus 256, which is 264 for the two events here.
  EXPECT_GE(cond.count(), 10u);
  EXPECT_LE(cond.count(), 4u * 2 + 256);
}

TEST_F(ScriptTest, DamagedIndexEndsTheScript) {
  script({{0.0f, kFlagSet, 0}});
  // With one event the valid index is 0: 1 is the count itself, 7 is beyond it, and 0xFFFFFFFE is
  // -2, a negative index other than the -1 of an ended script.
  for (uint32_t bad : {1u, 7u, 0xFFFFFFFEu}) {
    put_u32(kSession + ss::kNextEvent, bad);
    EXPECT_EQ(step(5.0f), 0u);
    EXPECT_EQ(next(), -1);
    EXPECT_EQ(cond.count(), 0u);
  }
}

TEST_F(ScriptTest, ActiveIdsAreFreedByValueOrAll) {
  // Id 7 sits in slots 0, 3, 6, 9, 12 and 15, so a search that stops at the first match fails, and
  // the slots in between must keep their ids.
  script({{0.0f, kFreeId, 7}});
  for (uint32_t i = 0; i < 16; ++i)
    put_u32(kSession + ss::kEventSlots + 4 * i, i % 3 == 0 ? 7 : 100 + i);
  const uint32_t after = kSession + ss::kEventSlots + 4 * ss::kEventSlotCount;  // the hold word
  put_u32(after, 7);
  step(0.0f);
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(R32(kSession + ss::kEventSlots + 4 * i), i % 3 == 0 ? ~0u : 100 + i) << i;
  EXPECT_EQ(R32(after), 7u);
  put_u32(kSession + ss::kEventSlots + 4 * (ss::kEventSlotCount - 1), 5);  // the last one busy
  script({{0.0f, kFreeAll}});
  step(0.0f);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(R32(kSession + ss::kEventSlots + 4 * i), ~0u);
  EXPECT_EQ(R32(after), 7u);
}

// Runs ten events in one step, which also shows that the report and no-op kinds let the script go
// on. Of the countdown events, 100, 0 and -1 are refused, so 42 survives although -1 comes after
// it.
TEST_F(ScriptTest, ValueEventsWriteTheirTargets) {
  put_u32(flow::kGameRecord + gr::kFloorHeight, 0);
  put_f32(kSession + ss::kCountdown, 3.0f);
  script({{0.0f, kFloor, 0, 12.5f},
          {0.0f, kCue, 23},
          {0.0f, kRumble, 2, 0.25f, 0.75f},
          {0.0f, kCountdown, 0, 100.0f},
          {0.0f, kCountdown, 0, 0.0f},
          {0.0f, kCountdown, 0, 42.0f},
          {0.0f, kCountdown, 0, -1.0f},
          {0.0f, kReport, 0, 1, 2, 3},
          {0.0f, kReport2},
          {0.0f, kNothing}});
  EXPECT_EQ(step(0.0f), 0u);
  EXPECT_EQ(RF32(flow::kGameRecord + gr::kFloorHeight), 12.5f);
  ASSERT_EQ(n[sound::sound_play_cue_b].count(), 1u);
  EXPECT_EQ(n[sound::sound_play_cue_b].call(0).arg(0), play::kCueBank);
  EXPECT_EQ(n[sound::sound_play_cue_b].call(0).arg(1), 23u);
  ASSERT_EQ(n[video::rumble_pulse].count(), 1u);
  EXPECT_EQ(n[video::rumble_pulse].call(0).arg(0), 2u);
  EXPECT_EQ(n[video::rumble_pulse].call(0).farg(0), 0.25);
  EXPECT_EQ(n[video::rumble_pulse].call(0).farg(1), 0.75);
  EXPECT_EQ(RF32(kSession + ss::kCountdown), 42.0f);  // only the value strictly inside
  EXPECT_EQ(next(), -1);
}

TEST_F(ScriptTest, CountdownTakesOnlyAValueStrictlyBetweenZeroAndTheLimit) {
  struct Case {
    float v, countdown;
  };
  const Case cases[] = {{0.0f, 3.0f}, {0.5f, 0.5f}, {99.5f, 99.5f}, {100.0f, 3.0f}, {-1.0f, 3.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.v);
    put_f32(kSession + ss::kCountdown, 3.0f);
    script({{0.0f, kCountdown, 0, k.v}});
    step(0.0f);
    EXPECT_EQ(RF32(kSession + ss::kCountdown), k.countdown);
  }
}

TEST_F(ScriptTest, PlayersAdvanceAddsTheTotalsAndAdvancesBothPlayers) {
  put_u16(kSession + ss::kSpawnCount, 3);
  put_u16(kSession + ss::kSpawnTotal, 10);
  put_u16(kSession + ss::kPropCount, 5);
  put_u16(kSession + ss::kPropTotal, 1);
  script({{0.0f, kAdvance}});
  EXPECT_EQ(step(0.0f), 1u);
  EXPECT_EQ(R16(kSession + ss::kSpawnTotal), 13u);
  EXPECT_EQ(R16(kSession + ss::kPropTotal), 6u);
  EXPECT_EQ(R16(kSession + ss::kSpawnCount), 3u);
  // For each player the results are settled before the HUD commit, and player 0 is done with both
  // before player 1 begins. The pool stop comes first and the overlay clear last.
  EXPECT_EQ(calls_among({pools::object_pool_b_stop, play::player_results_settle,
                         play::player_hud_commit, draw2d::overlay_list_clear}),
            (std::vector<uint32_t>{pools::object_pool_b_stop, play::player_results_settle,
                                   play::player_hud_commit, play::player_results_settle,
                                   play::player_hud_commit, draw2d::overlay_list_clear}));
  EXPECT_EQ(n[pools::object_pool_b_stop].call(0).arg(0), 1u);
  for (uint32_t i = 0; i < 2; ++i) {
    const FakeCall& k = n[play::player_results_settle].call(i);
    EXPECT_EQ((std::vector<uint32_t>{k.arg(0), k.arg(1), k.arg(2)}),
              (std::vector<uint32_t>{i, 1, 0}));
    EXPECT_EQ(n[play::player_hud_commit].call(i).arg(0), i);
  }
}

TEST_F(ScriptTest, SessionClearedAdvancesPlayersByStateAndMarksTheEntry) {
  struct Case {
    int32_t s0, s1;
    std::vector<uint32_t> advanced, refreshed;
  };
  // State 0 skips the player. States 1, 2 and 3 are settled, but the HUD commit follows just for
  // state 1, as {2, 1} shows: both are settled and player 1 alone is committed.
  const Case cases[] = {{1, 0, {0}, {0}}, {2, 1, {0, 1}, {1}}, {0, 3, {1}, {}}, {0, 0, {}, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s0 * 10 + k.s1);
    // Declared inside the loop so that each case counts its own calls; the fixture's fakes would
    // add them up.
    Fakes local;
    local.add({play::player_results_settle, play::player_hud_commit});
    put_u32(play::kPlayerTable + pr::kState, uint32_t(k.s0));
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, uint32_t(k.s1));
    put_u32(play::kPlayerTable + 2 * pr::kSize + pr::kState, 1);  // past the two players
    put_u32(flow::kGameRecord + gr::kSelectorA, 2);
    put_u32(flow::kGameRecord + gr::kSelectorB, 1);
    for (uint32_t i = 0; i < 12; ++i) put_u8(flow::kGameRecord + gr::kAreaA + i, 0);
    put_u16(kSession + ss::kSpawnCount, 2);
    put_u16(kSession + ss::kSpawnTotal, 0);
    script({{0.0f, kCleared}});
    EXPECT_EQ(step(0.0f), 2u);
    std::vector<uint32_t> adv, ref;
    for (const FakeCall& x : local[play::player_results_settle].calls()) {
      adv.push_back(x.arg(0));
      EXPECT_EQ(x.arg(1), 1u);
      EXPECT_EQ(x.arg(2), 1u);
    }
    for (const FakeCall& x : local[play::player_hud_commit].calls()) ref.push_back(x.arg(0));
    EXPECT_EQ(adv, k.advanced);
    EXPECT_EQ(ref, k.refreshed);
    EXPECT_EQ(R16(kSession + ss::kSpawnTotal), 2u);
    for (uint32_t i = 0; i < 12; ++i)
      EXPECT_EQ(R8(flow::kGameRecord + gr::kAreaA + i), i == 3u * 2 + 1 ? 1u : 0u) << i;
  }
}

TEST_F(ScriptTest, ClearedSessionMarksOnlyAnEntryInsideTheTable) {
  struct Case {
    int32_t a, b, marked;  // the entry marked, -1 = none
  };
  // The table has 4 by 3 entries, numbered 3 * a + b, and both selectors are checked on their own.
  // For (0, 3) the number is 3 and for (1, -1) it is 2, both inside the table but belonging to
  // other pairs, so a check of the number alone would mark a wrong entry.
  const Case cases[] = {
      {0, 0, 0},  {3, 2, 11},  {0, 2, 2},  {3, 0, 9},  // the table's corners
      {4, 0, -1}, {-1, 0, -1}, {0, 3, -1}, {1, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a * 10 + k.b);
    put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(k.a));
    put_u32(flow::kGameRecord + gr::kSelectorB, uint32_t(k.b));
    // The window starts 8 bytes before the table and ends 20 after it. Unchecked, (-1, 0) would
    // mark entry -3 at window byte 5 and (4, 0) entry 12 at byte 20, so stray writes on both sides
    // are seen.
    mem_fill(flow::kGameRecord + gr::kAreaA - 8, 0, 40);
    script({{0.0f, kCleared}});
    EXPECT_EQ(step(0.0f), 2u);
    std::vector<uint8_t> want(40, 0);
    if (k.marked >= 0) want[8 + uint32_t(k.marked)] = 1;
    EXPECT_EQ(get_bytes(flow::kGameRecord + gr::kAreaA - 8, 40), want);
  }
}

TEST_F(ScriptTest, SpawnCountsResultsAndHonoursTheObjectLimit) {
  n[flow::table_entry_get].returns(0x80600000u);
  struct Case {
    uint32_t others, state3, code;
    bool spawned;
    uint32_t counted;  // +0xA0 after the event
  };
  // The two shot counters add up against a limit: 2 + 2 = 4 lets the spawn through, 3 + 2 = 5
  // refuses it. The other rows vary the result code: 1, 5 and 12 count as spawned, 0 and 3 are
  // tallied but not counted, and 13 lies past the thirteen tallies and is dropped.
  const Case cases[] = {
      {0, 0, 1, true, 1}, {2, 2, 5, true, 1},  {3, 2, 1, false, 0}, {0, 0, 0, true, 0},
      {0, 0, 3, true, 0}, {0, 0, 12, true, 1}, {0, 0, 13, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    Fake spawn(pools::object_pool_b_spawn);
    spawn.returns(k.code);
    mem_fill(kSession + ss::kSpawnResults, 0, 26);
    put_u16(kSession + ss::kSpawnCount, 0);
    put_u32(kSession + ss::kShotsOther, k.others);
    put_u32(kSession + ss::kShotsState3, k.state3);
    script({{0.0f, kSpawn, 0x00000009u}});
    step(0.0f);
    EXPECT_EQ(spawn.count(), k.spawned ? 1u : 0u);
    EXPECT_EQ(R16(kSession + ss::kSpawnCount), k.counted);
    for (uint32_t r = 0; r < 13; ++r)
      EXPECT_EQ(R16(kSession + ss::kSpawnResults + 2 * r), k.spawned && r == k.code ? 1u : 0u);
  }
}

TEST_F(ScriptTest, SpawnPassesTheTemplateOptionsAndPosition) {
  // Element 1 of the resource set at (100, 200, 300).
  put_u32(kSession + ss::kResourceSet, kSet);
  put_u32(kSet + sys::resource_set::kElementCount, 2);
  put_u32(kSet + sys::resource_set::kElements, kElements);
  put_floats(kElements + sys::scene_node::kWorldPosition, {10.0f, 20.0f, 30.0f});
  put_floats(kElements + 144 + sys::scene_node::kWorldPosition, {100.0f, 200.0f, 300.0f});
  // A live-looking node just past the set's two.
  put_floats(kElements + 288 + sys::scene_node::kWorldPosition, {1000.0f, 2000.0f, 3000.0f});
  std::vector<float> pos;
  // The position is copied while the call runs, because the memory r4 points to need not keep it
  // afterwards.
  Fake spawn(pools::object_pool_b_spawn, [&](Ctx* t) {
    pos = {RF32(t->r[4]), RF32(t->r[4] + 4), RF32(t->r[4] + 8)};
    t->r[3] = 1;
  });
  struct Case {
    uint32_t flags;
    int32_t ref;
    uint32_t tmpl, word, a, b, r9;
    std::vector<float> pos;
  };
  const uint32_t e = event(0);
  // The low bits of the word choose the template and the top four are options. Bit 30 passes
  // vector B, as 0x40000002 shows; bits 28 and 29 together bring the b byte and vector C;
  // 0xF0000011 adds bit 31 and with it the a byte. A valid reference adds the node's position: (1,
  // 2, 3) with element 1 gives (101, 202, 303).
  const Case cases[] = {
      {0x00000004u, -1, 4, 0, 0, 0, 0, {1, 2, 3}},
      {0xF0000011u, 1, 0x11, e + ev::kVectorB, 1, 1, e + ev::kVectorC, {101, 202, 303}},
      {0x40000002u, -1, 2, e + ev::kVectorB, 0, 0, 0, {1, 2, 3}},
      {0x30000002u, 5, 2, 0, 0, 1, e + ev::kVectorC, {1, 2, 3}},  // no such element: as is
      {0x00000004u, 0, 4, 0, 0, 0, 0, {11, 22, 33}},              // the first element
      {0x00000004u, 2, 4, 0, 0, 0, 0, {1, 2, 3}},                 // the count itself names none
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    Fake entry(flow::table_entry_get);
    entry.returns(0x80600000u);
    script({{0.25f, kSpawn, k.flags, 1, 2, 3, k.ref}});
    put_f32(e + ev::kScalar, 6.5f);
    step(1.0f);
    ASSERT_EQ(entry.count(), 1u);
    EXPECT_EQ(entry.call(0).arg(0), k.tmpl);
    const FakeCall& x = spawn.calls().back();
    EXPECT_EQ(x.arg(0), 0x80600000u);
    EXPECT_EQ(x.arg(2), k.word);
    EXPECT_EQ(x.arg(3) & 0xFF, k.a);
    EXPECT_EQ(x.arg(4) & 0xFF, k.b);
    EXPECT_EQ(x.arg(6), k.r9);
    EXPECT_EQ(x.farg(0), 6.5);
    // The second float is the event's own time, 0.25, and not the script time 1.0 of the step.
    EXPECT_EQ(x.farg(1), 0.25);
    EXPECT_EQ(pos, k.pos);
  }
  // A template that does not exist spawns nothing.
  Fake none(flow::table_entry_get);
  none.returns(0);
  const size_t before = spawn.count();
  script({{0.0f, kSpawn, 3}});
  step(0.0f);
  EXPECT_EQ(spawn.count(), before);
}

TEST_F(ScriptTest, PropEventsSpawnOrArmByTheirWord) {
  put_u32(kSession + ss::kResourceSet, kSet);
  put_u32(kSet + sys::resource_set::kElementCount, 2);
  put_u32(kSet + sys::resource_set::kElements, kElements);
  struct Case {
    uint32_t word;
    int32_t ref;
    bool spawned;
    uint32_t parent, kind, id;
  };
  // The word is compared as a float: -1.0 and -1.5 spawn at once. 0x80000005 has its sign bit set
  // too, but as a float it is a tiny negative number above -1.0, so it arms instead, with the top
  // bit as kind 1 and the rest as id 5.
  const Case cases[] = {
      {f32_bits(-1.0f), -1, true, 0, 0, 0},
      {f32_bits(-1.5f), 1, true, kElements + 144, 0, 0},
      {f32_bits(-1.0f), 0, true, kElements, 0, 0},  // the first element is a parent too
      {0x80000005u, 1, false, 0, 1, 5},
      {0x00000009u, -1, false, 0, 0, 9},
  };
  uint32_t props = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    Fake spawn(effects::mesh_props_spawn), arm(effects::mesh_props_step);
    put_u16(kSession + ss::kPropCount, 0);
    script({{0.0f, kProp, 17, 1, 2, 3, k.ref}});
    put_u32(event(0) + ev::kVectorB + 4, k.word);
    put_f32(event(0) + ev::kVectorB, 2.5f);
    step(0.0f);
    EXPECT_EQ(R8(kSession + ss::kPropEvents), ++props);
    if (k.spawned) {
      ASSERT_EQ(spawn.count(), 1u);
      EXPECT_EQ(arm.count(), 0u);
      const FakeCall& x = spawn.call(0);
      EXPECT_EQ((std::vector<uint32_t>{x.arg(0), x.arg(1), x.arg(2), x.arg(3) & 0xFF}),
                (std::vector<uint32_t>{17, event(0) + ev::kVector, k.parent, 0}));
      EXPECT_EQ(x.farg(0), 2.5);
      EXPECT_EQ(R16(kSession + ss::kPropCount), 0u);
    } else {
      ASSERT_EQ(arm.count(), 1u);
      EXPECT_EQ(spawn.count(), 0u);
      const FakeCall& x = arm.call(0);
      // The reference goes through as a raw index, -1 included, where the spawn above got a
      // resolved node address or 0.
      EXPECT_EQ((std::vector<uint32_t>{x.arg(0) & 0xFF, x.arg(1), x.arg(2), x.arg(3), x.arg(4)}),
                (std::vector<uint32_t>{k.kind, k.id, 17, event(0) + ev::kVector, uint32_t(k.ref)}));
      EXPECT_EQ(x.farg(0), 2.5);
      EXPECT_EQ(R16(kSession + ss::kPropCount), 1u);
    }
  }
}

TEST_F(ScriptTest, BehaviourEventsPickTheirTemplateAndKind) {
  namespace bb = pools::behaviour_block;
  put_u32(pools::kBehaviourBlock, kBlock);
  put_u32(kBlock + bb::kTemplateA, 0xA0);
  put_u32(kBlock + bb::kTemplateB, 0xB0);
  put_u32(kBlock + bb::kTemplateC, 0xC0);
  struct Case {
    uint32_t arg, mesh, kind;
  };
  // Kind 5 goes with template B and 12 with the other two. Argument 3 has no template and spawns
  // nothing, marked here by mesh 0.
  const Case cases[] = {{0, 0xA0, 12}, {1, 0xB0, 5}, {2, 0xC0, 12}, {3, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arg);
    std::vector<float> start;
    Fake spawn(pools::behaviour_spawn, [&](Ctx* t) {
      start = {RF32(t->r[5]), RF32(t->r[5] + 4), RF32(t->r[5] + 8)};
    });
    script({{0.0f, kBehaviour, k.arg, 4, 5, 6}});
    step(0.0f);
    if (k.mesh == 0) {
      EXPECT_EQ(spawn.count(), 0u);
      continue;
    }
    ASSERT_EQ(spawn.count(), 1u);
    const FakeCall& x = spawn.call(0);
    EXPECT_EQ((std::vector<uint32_t>{x.arg(0), x.arg(1), x.arg(4), x.arg(5), x.arg(6)}),
              (std::vector<uint32_t>{k.mesh, k.kind, play::kScriptBehaviourRoutine,
                                     play::kScriptBehaviourFinish, ~0u}));
    EXPECT_EQ(start, (std::vector<float>{4, 5, 6}));
  }
}

TEST_F(ScriptTest, EndOfScriptStopsEverythingAndReturnsAtOnce) {
  put_u8(flow::kLoopFrameFlag, 0);
  script({{0.0f, kAdvance}, {0.0f, kEnd, 0, 1.5f, 2.5f, 3.5f}, {0.0f, kFlagSet, 0}});
  // The result is the 1 that the advance event gave; the end event does not replace it. The end
  // also breaks off the step: the flag event is due at 0.0 as well but waits at index 2.
  EXPECT_EQ(step(0.0f), 1u);
  EXPECT_EQ(next(), 2);
  EXPECT_EQ(R8(kSession + ss::kConditionFlags), 0u);  // the event after it waits
  EXPECT_EQ(R8(kSession + ss::kScriptEnded), 1u);
  EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
  EXPECT_EQ(calls_among({pools::object_pool_b_stop, pools::behaviour_system_reset,
                         sys::job_start_flags_c, play::hud_trigger}),
            (std::vector<uint32_t>{pools::object_pool_b_stop, pools::object_pool_b_stop,
                                   pools::behaviour_system_reset, sys::job_start_flags_c,
                                   play::hud_trigger, play::hud_trigger}));
  const FakeCall& job = n[sys::job_start_flags_c].call(0);
  EXPECT_EQ((std::vector<uint32_t>{job.arg(1), job.arg(2), job.arg(3), job.arg(4)}),
            (std::vector<uint32_t>{effects::movie_scene_load.addr, f32_bits(1.5f), f32_bits(2.5f),
                                   f32_bits(3.5f)}));
  for (uint32_t i = 0; i < 2; ++i) {
    const FakeCall& h = n[play::hud_trigger].call(i);
    EXPECT_EQ((std::vector<uint32_t>{h.arg(0), h.arg(1), h.arg(2) & 0xFF, h.arg(3)}),
              (std::vector<uint32_t>{play::kPlayerTable + pr::kSize * i + pr::kHud, 1, 1, i}));
  }
  // As the last event it ends the script.
  script({{0.0f, kEnd}});
  // The first step set this byte, and in play mode 0 an ended script runs nothing, so it has to be
  // cleared first.
  put_u8(kSession + ss::kScriptEnded, 0);
  step(0.0f);
  EXPECT_EQ(next(), -1);
}
}  // namespace
