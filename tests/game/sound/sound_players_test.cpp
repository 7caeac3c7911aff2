/*
 * Drives the sound players' frame code through records written in emulated memory, with faked
 * routines recording what gets called. The update job ticks the player table, the tick hands a
 * player its own time, and the stepper first advances the level ramps and then runs the program's
 * due commands through the operation table. The groups follow that path from the outside in,
 * faking the layer below: the job tests fake the tick, the tick tests fake the stepper, and the
 * step tests fake the ramps and the operations. The closing test joins the real layers and follows
 * one cue from its start to its release. Records persist within a test, so loops over cases reset
 * the words and recordings that an earlier case could leave behind.
 */
#include "game/sound/sound_players.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "game/sound/sound_cues.h"
#include "game/sound/sound_marks.h"
#include "game/sound/sound_voices.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "tests/game/sound/sound_fixture.h"

namespace {
using namespace sound_test;

struct JobEnd {};  // thrown by the wait fake to leave the job's endless loop

// ---- The update job ---------------------------------------------------------------------------
using SoundUpdateJobTest = SoundPlayersFixture;

// The job has no exit of its own, so the wait fake throws once three ticks have been counted. The
// throw comes from inside the third wait, which is why three waits are recorded as well as three
// ticks.
TEST_F(SoundUpdateJobTest, TicksTheTableThenWaitsOneIdleFrameForever) {
  Fake tick(sound::sound_players_tick);
  Fake wait(sys::wait_idle_frames, [&](Ctx*) {
    if (tick.count() == 3) throw JobEnd{};
  });
  EXPECT_THROW(sound::sound_update_job(&c), JobEnd);
  ASSERT_EQ(tick.count(), 3u);
  ASSERT_EQ(wait.count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tick.call(i).arg(0), sound::kSoundPlayerTable);
    EXPECT_EQ(int32_t(wait.call(i).arg(0)), 1);
  }
  std::vector<uint32_t> order(fake_call_order().begin(), fake_call_order().end());
  // Keeps just the two routines under test, so a call to some other fake cannot upset the
  // comparison of their order.
  std::erase_if(order, [](uint32_t a) {
    return a != sound::sound_players_tick && a != sys::wait_idle_frames;
  });
  EXPECT_EQ(order, (std::vector<uint32_t>{sound::sound_players_tick, sys::wait_idle_frames,
                                          sound::sound_players_tick, sys::wait_idle_frames,
                                          sound::sound_players_tick, sys::wait_idle_frames}));
}

// ---- The tick ---------------------------------------------------------------------------------
class SoundTickTest : public SoundPlayersFixture {
 protected:
  void SetUp() override {
    SoundPlayersFixture::SetUp();
    // Records the player from the first integer argument and the time from the first float
    // argument. With the stepper replaced, a test sees which players are stepped without any
    // program running or releasing them.
    step_.body([this](Ctx* t) { steps.push_back({t->r[3], float(t->f[1][0])}); });
  }
  Fake step_{sound::sound_player_step};
  std::vector<std::pair<uint32_t, float>> steps;
};

// A player's time is the sound time less its start time: 10 - 1.5 = 8.5 for player 0, 10 - 0.25 =
// 9.75 for player 5 and 10 - 9 = 1 for player 31. Neither a cue without voices nor an empty first
// slot keeps a player from being stepped.
TEST_F(SoundTickTest, StepsEachActivePlayerAtItsOwnTime) {
  uint32_t b = bank(-1, "bank", {{"two", 1, 2}, {"none", 2, 0}});
  use_player(player_at(0), entry_of(b, 0), {3, 4}, 1.5f);
  use_player(player_at(5), entry_of(b, 1), {}, 0.25f);
  use_player(player_at(31), entry_of(b, 0), {-1, 7}, 9.0f);
  // A live-looking record just past the table is no player.
  use_player(sound::kSoundPlayerTable + sp::kSize * sound::kSoundPlayerCount, entry_of(b, 1));
  set_time(10.0f);
  // The argument is 0 here, while the job passes the table's address. The players are found either
  // way, so the tick does not depend on it.
  sound::sound_players_tick(&c, 0u);
  EXPECT_EQ(clock_.count(), 1u) << "the sound time is read once per tick";
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], std::make_pair(player_at(0), 8.5f));
  EXPECT_EQ(steps[1], std::make_pair(player_at(5), 9.75f));
  EXPECT_EQ(steps[2], std::make_pair(player_at(31), 1.0f));
}

// The cue's voice count bounds the slots that are looked at. With slots {3, 4} and a count of 1, a
// pause on voice 4 goes unnoticed, while with a count of 2 it holds the player. An empty slot is
// passed over rather than ending the search, and a slot value of 16 is not used as a voice index.
TEST_F(SoundTickTest, APausedVoiceAmongTheFirstSlotsHoldsThePlayer) {
  struct Case {
    const char* what;
    uint32_t voices;
    std::vector<int32_t> held;
    int32_t paused;  // voice with the paused flag, or -1
    bool stepped;
  };
  const Case cases[] = {
      {"nothing paused", 2, {3, 4}, -1, true},
      {"first voice paused", 2, {3, 4}, 3, false},
      {"second voice paused", 2, {3, 4}, 4, false},
      {"paused voice after an empty slot", 2, {-1, 4}, 4, false},
      {"paused voice beyond the voice count", 1, {3, 4}, 4, true},
      {"no voices", 0, {3}, 3, true},
      // Last: the paused word past the voice table stays set for no later case.
      {"a slot past the voice table, the word there paused", 1, {16}, 16, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    steps.clear();
    // Clears the sixteen real voices, since a flag set by one case would otherwise hold the player
    // in the next.
    for (uint32_t v = 0; v < 16; ++v) put_u32(voice_at(v) + sv::kPaused, 0);
    uint32_t b = bank(-1, "bank", {{"cue", 1, k.voices}});
    use_player(player_at(2), entry_of(b, 0), k.held);
    if (k.paused >= 0) put_u32(voice_at(uint32_t(k.paused)) + sv::kPaused, 1);
    sound::sound_players_tick(&c, 0u);
    EXPECT_EQ(steps.size(), k.stepped ? 1u : 0u);
  }
}

// ---- Ramps ------------------------------------------------------------------------------------
using SoundRampsTest = SoundPlayersFixture;

// Fills a whole ramp record. State 0 is free and 1 is running; kind 0 is the one whose value is
// applied as a voice level. Times are on the player's own clock, and the values are signed so that
// a case can run below zero.
void put_ramp(uint32_t ramp, int32_t state, int32_t kind, float t0, float t1, int32_t v0,
              int32_t v1, int32_t voice) {
  put_u32(ramp + sr::kState, uint32_t(state));
  put_u32(ramp + sr::kKind, uint32_t(kind));
  put_f32(ramp + sr::kStartTime, t0);
  put_f32(ramp + sr::kEndTime, t1);
  put_u32(ramp + sr::kStartValue, uint32_t(v0));
  put_u32(ramp + sr::kEndValue, uint32_t(v1));
  put_u32(ramp + sr::kVoice, uint32_t(voice));
}

TEST_F(SoundRampsTest, AppliesTheValueAtTheProgressAndEndsAtFullProgress) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float t0, t1;
    int32_t v0, v1;
    float t;
    int32_t applied;
    int32_t state_after;
  };
  // In the last two cases progress is NaN, the zero-length ramp through 0 / 0. A NaN never
  // compares as having reached 1, so the ramp stays running, and its conversion to an integer
  // yields the lowest 32-bit value.
  const Case cases[] = {
      {"a quarter", 0.0f, 1.0f, 0, 200, 0.25f, 50, 1},
      {"truncated toward zero", 0.0f, 1.0f, 0, 200, 0.999f, 199, 1},
      {"full progress", 0.0f, 1.0f, 0, 200, 1.0f, 200, 0},
      {"capped past the end", 0.0f, 1.0f, 0, 200, 3.0f, 200, 0},
      {"no lower bound", 0.0f, 1.0f, 0, 200, -0.5f, -100, 1},
      {"downward, truncated toward zero", 2.0f, 4.0f, 255, 0, 3.0f, 127, 1},
      // 2^31 - 1 - (-2^31) wraps to -1; unwrapped, the sum would saturate at the maximum.
      {"the difference wraps as a 32-bit integer", 0.0f, 1.0f, kMin, 2147483647, 1.0f, kMin, 0},
      {"the sum is rounded to single", 0.0f, 1.0f, 16777217, 16777217, 0.5f, 16777216, 1},
      // 1 x 16777217 rounds to 2^24 before 1 is added, and 2^24 + 1 rounds back to 2^24; an
      // unrounded product would give 2^24 + 2.
      {"the product is rounded to single", 0.0f, 1.0f, 1, 16777218, 1.0f, 16777216, 0},
      {"a NaN progress applies the NaN conversion and keeps running", 0.0f, 1.0f, 0, 200, nan, kMin,
       1},
      {"a zero-length ramp at its time", 1.0f, 1.0f, 0, 200, 1.0f, kMin, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case expects exactly one applied level, so the pairs of voice and level from the case
    // before must go.
    levels.clear();
    uint32_t p = player_at(0);
    put_ramp(ramp_at(p, 0), 1, 0, k.t0, k.t1, k.v0, k.v1, 6);
    sound::sound_player_ramps_update(&c, p, k.t);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].first, 6);
    EXPECT_EQ(levels[0].second, k.applied);
    EXPECT_EQ(RS32(ramp_at(p, 0) + sr::kState), k.state_after);
  }
}

// At time 1 the ramp in record 1 is complete and gives 100, while the one in record 9 is halfway
// from 10 to 20 and gives 15. The levels arrive in record order. A ramp of another kind still runs
// out and frees its record, though no level is set for it.
TEST_F(SoundRampsTest, OnlyRunningRampsAdvanceAndOnlyKindZeroIsApplied) {
  uint32_t p = player_at(4);
  put_ramp(ramp_at(p, 0), 0, 0, 0.0f, 1.0f, 0, 100, 1);   // free
  put_ramp(ramp_at(p, 1), 1, 0, 0.0f, 1.0f, 0, 100, 2);   // running
  put_ramp(ramp_at(p, 2), 2, 0, 0.0f, 1.0f, 0, 100, 3);   // neither free nor running
  put_ramp(ramp_at(p, 5), 1, 3, 0.0f, 1.0f, 0, 100, 4);   // another kind: ends unapplied
  put_ramp(ramp_at(p, 9), 1, 0, 0.0f, 2.0f, 10, 20, 15);  // the last ramp
  // The words past the last ramp (the loop records) read as a running ramp: not one.
  put_ramp(ramp_at(p, 10), 1, 0, 0.0f, 1.0f, 0, 50, 7);
  sound::sound_player_ramps_update(&c, p, 1.0f);
  EXPECT_EQ(levels, (std::vector<std::pair<int32_t, int32_t>>{{2, 100}, {15, 15}}));
  EXPECT_EQ(RS32(ramp_at(p, 1) + sr::kState), 0);
  EXPECT_EQ(RS32(ramp_at(p, 2) + sr::kState), 2);
  EXPECT_EQ(RS32(ramp_at(p, 5) + sr::kState), 0);
  EXPECT_EQ(RS32(ramp_at(p, 9) + sr::kState), 1);
  EXPECT_EQ(RS32(ramp_at(p, 10) + sr::kState), 1);
}

// The ramp starts at the command's time, 2.5, and not at the moment of the call, so a command run
// late does not shift it; the end is 2.5 + 0.75 = 3.25. A record counts as free by its state, so
// the running one is skipped whatever its kind.
TEST_F(SoundRampsTest, AddTakesTheFirstFreeRampFromTheVoicesBaseLevel) {
  uint32_t p = player_at(1);
  uint32_t cmd = program({{3, 2.5f}});
  put_u32(voice_at(5) + sv::kBaseLevel, 40);
  put_ramp(ramp_at(p, 0), 1, 1, 0, 0, 0, 0, 0);  // running, of a kind that is not applied
  EXPECT_EQ(sound::sound_ramp_add(&c, cmd, p, 180, 5, 0.75f), 0);
  uint32_t r = ramp_at(p, 1);
  EXPECT_EQ(RS32(r + sr::kState), 1);
  EXPECT_EQ(RS32(r + sr::kKind), 0);
  EXPECT_EQ(RF32(r + sr::kStartTime), 2.5f);
  EXPECT_EQ(RF32(r + sr::kEndTime), 3.25f);
  EXPECT_EQ(RS32(r + sr::kStartValue), 40);
  EXPECT_EQ(RS32(r + sr::kEndValue), 180);
  EXPECT_EQ(RS32(r + sr::kVoice), 5);
  EXPECT_TRUE(levels.empty()) << "applied first at the next ramp update";
  // Time 2.875 is halfway between 2.5 and 3.25, so the level is 40 + 0.5 * (180 - 40) = 110.
  sound::sound_player_ramps_update(&c, p, 2.875f);
  EXPECT_EQ(levels, (std::vector<std::pair<int32_t, int32_t>>{{5, 110}}));
}

// The end time rounds back onto the start time here, which leaves a ramp of zero length like the
// one in the progress cases.
TEST_F(SoundRampsTest, AddEndTimeIsASingleSum) {
  uint32_t p = player_at(1);
  uint32_t cmd = program({{3, 16777216.0f}});
  EXPECT_EQ(sound::sound_ramp_add(&c, cmd, p, 1, 0, 1.0f), 0);
  EXPECT_EQ(RF32(ramp_at(p, 0) + sr::kEndTime), 16777216.0f);  // 2^24 + 1 rounds to even
}

// Guards the upper bound of the search: record 9 must still be tried when records 0 to 8 are
// running.
TEST_F(SoundRampsTest, AddTakesTheLastRampWhenTheOthersRun) {
  uint32_t p = player_at(1);
  uint32_t cmd = program({{3, 1.0f}});
  const uint32_t last = sp::kRampCount - 1;
  for (uint32_t i = 0; i < last; ++i) put_ramp(ramp_at(p, i), 1, 0, 0, 9, 1, 2, 3);
  EXPECT_EQ(sound::sound_ramp_add(&c, cmd, p, 99, 4, 1.0f), 0);
  EXPECT_EQ(RS32(ramp_at(p, last) + sr::kState), 1);
  EXPECT_EQ(RS32(ramp_at(p, last) + sr::kEndValue), 99);
}

// Failure must leave the running ramps alone. They were filled with an end value of 2, so a 99 in
// one of them would show that it had been overwritten.
TEST_F(SoundRampsTest, AddFailsWhenAllTenRun) {
  uint32_t p = player_at(1);
  uint32_t cmd = program({{3, 1.0f}});
  for (uint32_t i = 0; i < 10; ++i) put_ramp(ramp_at(p, i), 1, 0, 0, 9, 1, 2, 3);
  EXPECT_EQ(sound::sound_ramp_add(&c, cmd, p, 99, 4, 1.0f), -1);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(RS32(ramp_at(p, i) + sr::kEndValue), 2);
}

// An index beyond the sixteen voices has no base level to read, so the ramp starts from 0, yet the
// index itself is stored unchanged. 1000 is far outside and 16 is the first index outside.
TEST_F(SoundRampsTest, AddForAVoicePastTheTableStartsFromZero) {
  uint32_t p = player_at(1);
  uint32_t cmd = program({{3, 0.0f}});
  EXPECT_EQ(sound::sound_ramp_add(&c, cmd, p, 99, 1000, 1.0f), 0);
  EXPECT_EQ(RS32(ramp_at(p, 0) + sr::kStartValue), 0);
  EXPECT_EQ(RS32(ramp_at(p, 0) + sr::kVoice), 1000);
  // The first number past the table, with a live-looking level in the word there.
  put_u32(voice_at(16) + sv::kBaseLevel, 77);
  // Record 0 is still running from the add before, so this ramp lands in record 1.
  EXPECT_EQ(sound::sound_ramp_add(&c, cmd, p, 99, 16, 1.0f), 0);
  EXPECT_EQ(RS32(ramp_at(p, 1) + sr::kStartValue), 0);
}

// A ramp keeps its voice index: it goes on applying to a voice another player has taken, while
// its own player runs on the voice it still holds.
TEST_F(SoundRampsTest, ARampGoesOnOnAVoiceTakenByAnotherPlayer) {
  op_table({});
  // The one command is due at 5, later than both steps below, so no operation runs and the program
  // does not end. Whatever happens comes from the ramp and the ownership check.
  uint32_t b = bank(-1, "bank", {{"cue", 1, 2, 0xFF, 128, {{2, 5.0f}}}});
  uint32_t p = player_at(4);
  use_player(p, entry_of(b, 0), {3, 4});
  put_u32(voice_at(3) + sv::kOwner, player_at(9));
  put_ramp(ramp_at(p, 0), 1, 0, 0.0f, 1.0f, 0, 200, 3);
  sound::sound_player_step(&c, p, 0.5f);
  EXPECT_EQ(levels, (std::vector<std::pair<int32_t, int32_t>>{{3, 100}}));
  EXPECT_EQ(R32(p + sp::kEntry), entry_of(b, 0)) << "the player runs on with voice 4";
  EXPECT_EQ(RS32(ramp_at(p, 0) + sr::kState), 1);
  sound::sound_player_step(&c, p, 1.0f);
  EXPECT_EQ(levels.back(), std::make_pair(3, 200));
  EXPECT_EQ(RS32(ramp_at(p, 0) + sr::kState), 0);
  EXPECT_TRUE(stopped.empty());
}

// ---- The stepper ------------------------------------------------------------------------------
// Operations at the routine addresses of the operation table, recording (opcode, time word) for
// every call and running an optional action.
class SoundStepTest : public SoundPlayersFixture {
 protected:
  // The fakes sit at the routine addresses that the table built here names, so the stepper reaches
  // them through its own opcode lookup.
  void SetUp() override {
    SoundPlayersFixture::SetUp();
    op_table({2, 3, 4, 1});
    for (uint32_t op : {1u, 2u, 3u, 4u}) {
      ops_.push_back(std::make_unique<Fake>(op_routine(op), [this, op](Ctx* t) {
        // An operation gets the command in r3, the player in r4 and the address of the current
        // time in r5. The command is saved first because r3 also carries the result.
        uint32_t cmd = t->r[3];
        Call k{op, cmd, t->r[4], RF32(t->r[5]), t->r[6]};
        calls.push_back(k);
        // A result of 0 means done. It is set before the action runs so that the action can
        // replace it, as the test of a command that is not done does with 1.
        t->r[3] = 0;
        if (action) action(t, cmd);
      }));
    }
  }
  // The time is copied at the moment of the call, because the word it is read from can change as
  // the step goes on.
  struct Call {
    uint32_t opcode, command, player;
    float time;
    uint32_t fourth;
  };
  // The commands run, by index in the entry's program.
  std::vector<uint32_t> ran(uint32_t entry) const {
    // Turns command addresses back into program indices: the distance from the entry's first
    // command divided by the size of a command.
    std::vector<uint32_t> out;
    for (const Call& k : calls) out.push_back((k.command - R32(entry + se::kCommands)) / sc::kSize);
    return out;
  }
  // Builds a fresh entry and puts the test's player on it, also setting the member that the
  // actions and checks read. With the default of no voices the ownership check lets the player
  // run, so tests about commands need not hold any.
  uint32_t start(const std::vector<Cmd>& program, uint32_t voices = 0,
                 std::vector<int32_t> held = {}) {
    uint32_t b = bank(-1, "bank", {{"cue", 1, voices, 0xFF, 128, program}});
    entry = entry_of(b, 0);
    use_player(player, entry, held);
    return entry;
  }
  const uint32_t player = player_at(3);
  uint32_t entry = 0;
  std::vector<Call> calls;
  std::function<void(Ctx*, uint32_t)> action;
  std::vector<std::unique_ptr<Fake>> ops_;
  // Stands in for the ramp update, so its place before the commands can be checked and no ramp
  // affects the result.
  Fake ramps_{sound::sound_player_ramps_update};
};

TEST_F(SoundStepTest, RunsTheDueCommandsInOrderWithTheOperationConvention) {
  start({{2, 0.0f}, {3, 0.5f}, {4, 1.0f}, {2, 2.0f}});
  sound::sound_player_step(&c, player, 1.0f);
  ASSERT_EQ(calls.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].command, command_of(entry, i));
    EXPECT_EQ(calls[i].player, player);
    EXPECT_EQ(calls[i].time, 1.0f);
    EXPECT_EQ(calls[i].fourth, 0u);
  }
  EXPECT_EQ(calls[1].opcode, 3u);
  EXPECT_EQ(R32(player + sp::kStep), 3u);
  EXPECT_EQ(R32(player + sp::kEntry), entry);
  ASSERT_EQ(ramps_.count(), 1u);
  EXPECT_EQ(ramps_.call(0).arg(0), player);
  EXPECT_EQ(ramps_.call(0).farg(0), 1.0);
  EXPECT_EQ(fake_call_order().front(), uint32_t(sound::sound_player_ramps_update))
      << "the ramps advance before any command";
}

// An entry word of 0 marks a free player. The check comes before anything else, so not even the
// ramps advance.
TEST_F(SoundStepTest, AFreePlayerIsNotStepped) {
  start({{2, 0.0f}});
  put_u32(player + sp::kEntry, 0);
  sound::sound_player_step(&c, player, 5.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ramps_.count(), 0u);
}

// Once the last command has run the step equals the command count, and the release follows in the
// same call rather than one tick later. It stops the held voices and clears their owners.
TEST_F(SoundStepTest, TheProgramsEndReleasesThePlayer) {
  start({{2, 0.0f}, {3, 0.1f}}, 2, {6, 9});
  sound::sound_player_step(&c, player, 1.0f);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(R32(player + sp::kEntry), 0u);
  EXPECT_EQ(R32(player + sp::kStep), 0u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{6, 9}));
  EXPECT_EQ(R32(voice_at(6) + sv::kOwner), 0u);
  EXPECT_EQ(R32(voice_at(9) + sv::kOwner), 0u);
  EXPECT_EQ(slots(player, 3), (std::vector<int32_t>{6, 9, -1})) << "the slots keep their values";
}

TEST_F(SoundStepTest, AStepAtTheProgramsEndReleasesWithoutReadingPastIt) {
  // A command past the program's two, not yet due: the step at the end still releases.
  start({{2, 0.0f}, {3, 0.0f}, {4, 100.0f}}, 1, {5});
  // Cutting the count to 2 leaves the third command in memory beyond the end. Since it is due at
  // 100, a stepper that judged it by its time would just wait there and keep the player.
  put_u32(entry + se::kCount, 2);
  put_u32(player + sp::kStep, 2);
  sound::sound_player_step(&c, player, 1.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(R32(player + sp::kEntry), 0u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{5}));
}

// With a count of 0 the starting step is already at the end, so the release needs no command to
// have run.
TEST_F(SoundStepTest, AnEntryWithoutCommandsIsReleasedByItsFirstStep) {
  start({}, 1, {2});
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(R32(player + sp::kEntry), 0u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{2}));
}

// A player runs while at least one of its counted slots names a voice that still has it as owner,
// or when its cue has no voices. With slots {3, 4}, a count of 1 and voice 3 taken, owning voice 4
// does not help. The release is wider than this check: it also stops the voice in the slot beyond
// the count.
TEST_F(SoundStepTest, APlayerThatOwnsNoneOfItsVoicesIsReleased) {
  struct Case {
    const char* what;
    uint32_t voices;
    std::vector<int32_t> held;
    std::vector<int32_t> taken;  // voices given to another player
    bool runs;
  };
  const Case cases[] = {
      {"all voices owned", 2, {3, 4}, {}, true},
      {"one of two taken", 2, {3, 4}, {3}, true},
      {"first slot emptied", 2, {-1, 4}, {}, true},
      {"both taken", 2, {3, 4}, {3, 4}, false},
      {"all slots empty", 2, {-1, -1}, {}, false},
      {"owned voice beyond the voice count", 1, {3, 4}, {3}, false},
      {"no voices at all", 0, {}, {}, true},
      // The word past the voice table names the player: it is no voice of its.
      {"a slot past the voice table", 1, {16}, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    calls.clear();
    stopped.clear();
    for (uint32_t v = 0; v < 16; ++v) put_u32(voice_at(v) + sv::kOwner, 0);
    // The second command is due at 5, so at time 1 the program has not ended and a release can
    // only come from the ownership check.
    start({{2, 0.0f}, {3, 5.0f}}, k.voices, k.held);
    for (int32_t v : k.taken) put_u32(voice_at(uint32_t(v)) + sv::kOwner, player_at(20));
    sound::sound_player_step(&c, player, 1.0f);
    EXPECT_EQ(calls.size(), k.runs ? 1u : 0u);
    EXPECT_EQ(R32(player + sp::kEntry) != 0, k.runs);
    if (!k.runs) {
      std::vector<int32_t> named;
      for (int32_t v : k.held)
        if (v >= 0) named.push_back(v);
      EXPECT_EQ(stopped, named) << "the release stops even the voices taken since";
      for (int32_t v : named)  // the release leaves the word past the table alone
        EXPECT_EQ(R32(voice_at(uint32_t(v)) + sv::kOwner), v < 16 ? 0u : player);
    }
  }
}

// One call handles at most 100 commands, which bounds the work of a tick. Of 150 due commands, 100
// run in the first call; the other 50 run in the second, which then reaches the end and releases
// the player.
TEST_F(SoundStepTest, AHundredDueCommandsPerCall) {
  start(std::vector<Cmd>(150, Cmd{2, 0.0f}));
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(calls.size(), 100u);
  EXPECT_EQ(R32(player + sp::kStep), 100u);
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(calls.size(), 150u);
  EXPECT_EQ(R32(player + sp::kEntry), 0u);
}

// A command passed over for want of its mark uses up the budget like one that runs. The first call
// skips 100 of the 120; the second skips the other 20 and then reaches opcode 3.
TEST_F(SoundStepTest, SkippedCommandsCountAgainstTheBudget) {
  std::vector<Cmd> program(120, Cmd{2, 0.0f, 1u | (7u << 16)});  // need mark 7, never set
  program.push_back({3, 0.0f});
  start(program);
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(R32(player + sp::kStep), 100u);
  sound::sound_player_step(&c, player, 0.0f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].opcode, 3u);
}

// Commands run strictly in program order, so one that is not due blocks those behind it. A NaN
// time fails every comparison, and so the command at index 2 never runs although its own time is
// 0.
TEST_F(SoundStepTest, CommandsNotYetDueOrWithANaNTimeWait) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  start({{2, 0.0f}, {3, nan}, {4, 0.0f}});
  sound::sound_player_step(&c, player, 100.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0}));
  sound::sound_player_step(&c, player, 1e30f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0})) << "the NaN command never comes due";
  EXPECT_EQ(R32(player + sp::kStep), 1u);
}

// Opcode 1 ends the call when it is met after another command, and the step stays on it. The next
// call begins with it, runs it and carries on to the commands behind it.
TEST_F(SoundStepTest, TheStepBoundaryOpcodeRunsOnlyFirstInACall) {
  start({{2, 0.0f}, {1, 0.0f}, {3, 0.0f}});
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0})) << "stops in front of opcode 1 though due";
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(SoundStepTest, ABoundaryCommandThatHoldsTheStepRunsOncePerCall) {
  start({{1, 0.0f}, {2, 0.0f}});
  int held = 3;
  action = [&](Ctx*, uint32_t cmd) {
    // The stepper adds one to the step after an operation, so taking one off here brings it back
    // to the same command. That command is then no longer the first of the call, so the boundary
    // rule stops the loop instead of running it again.
    if (R32(cmd) == 1 && held-- > 0) put_u32(player + sp::kStep, R32(player + sp::kStep) - 1);
  };
  for (int i = 0; i < 3; ++i) sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 0, 0}));
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 0, 0, 0, 1}));
}

// An opcode missing from the table must not stall the program: it is reported with its number, the
// step moves on, and the command behind it runs in the same call.
TEST_F(SoundStepTest, AnUnknownOpcodeIsReportedAndPassedOver) {
  Fake report(sys::debug_print);
  start({{9, 0.0f}, {2, 0.0f}});
  sound::sound_player_step(&c, player, 0.0f);
  ASSERT_EQ(report.count(), 1u);
  EXPECT_EQ(report.call(0).arg(0), sound::kFmtUnknownOpcode);
  EXPECT_EQ(report.call(0).arg(1), 9u);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{1}));
}

TEST_F(SoundStepTest, TheOperationTableTakesTheFirstMatchAndEndsAtAZeroRoutine) {
  // Opcode 2 twice (the second routine must not run); opcode 4 only after the end.
  put_words(sound::kSoundOpTable, {2, op_routine(2), 2, op_routine(3), 5, 0, 4, op_routine(4)});
  Fake report(sys::debug_print);
  // Opcode 4 is listed only behind the end of the table, and opcode 5 is the end entry itself with
  // no routine. Both are therefore reported as unknown, in program order.
  start({{2, 0.0f}, {4, 0.0f}, {5, 0.0f}});
  sound::sound_player_step(&c, player, 0.0f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].opcode, 2u);
  ASSERT_EQ(report.count(), 2u);
  EXPECT_EQ(report.call(0).arg(1), 4u);
  EXPECT_EQ(report.call(1).arg(1), 5u);
}

// The current time is passed by address, and the stepper reads it again before judging the next
// command. Moving it from 0 to 5 makes the command at 4 due in the same call, while the one at 6
// still waits.
TEST_F(SoundStepTest, OperationsMoveTheCurrentTimeForTheCommandsAfterThem) {
  start({{2, 0.0f}, {3, 4.0f}, {4, 6.0f}});
  action = [&](Ctx* t, uint32_t cmd) {
    if (cmd == command_of(entry, 0)) put_f32(t->r[5], 5.0f);
  };
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(calls[1].time, 5.0f);
}

// The entry word is looked at again after an operation, so the second command does not run
// although it is due. The step still counts the command that ended the player.
TEST_F(SoundStepTest, AnOperationThatEndsThePlayerEndsTheStep) {
  start({{2, 0.0f}, {3, 0.0f}});
  action = [&](Ctx*, uint32_t) { put_u32(player + sp::kEntry, 0); };
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(R32(player + sp::kStep), 1u);
}

// The low bits of the flags choose the rule and the upper half holds the mark number. Bit 0 skips
// the command when the mark is missing, and bit 1 makes it pending instead and wins when both are
// set. A command that runs uses up its mark; with a number but neither bit, the command is skipped
// and the mark stays.
TEST_F(SoundStepTest, MarkFlagsDecideWhetherACommandRuns) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool mark_set;
    bool runs;
    bool pending;
    bool consumed;
  };
  const Case cases[] = {
      {"needs a mark that is there", 1u | (12u << 16), true, true, false, true},
      {"needs a mark that is not there", 1u | (12u << 16), false, false, false, true},
      {"waits for a mark that is there", 2u | (12u << 16), true, true, false, true},
      {"waits for a mark that is not there", 2u | (12u << 16), false, false, true, true},
      {"both bits, mark there", 3u | (12u << 16), true, true, false, true},
      {"both bits, mark not there", 3u | (12u << 16), false, false, true, true},
      {"a mark number alone skips", 12u << 16, true, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    calls.clear();
    sound::sound_marks_clear(&c);
    start({{2, 0.0f, k.flags}, {3, 0.0f}});
    if (k.mark_set) sound::sound_mark_set(&c, 12u);
    sound::sound_player_step(&c, player, 0.0f);
    EXPECT_EQ(ran(entry), k.runs ? (std::vector<uint32_t>{0, 1}) : (std::vector<uint32_t>{1}));
    EXPECT_EQ(R32(player + sp::kPending), k.pending ? command_of(entry, 0) : 0u);
    // A mark's word is 0 when it is not set. In the cases without the mark it is 0 from the start,
    // so the check says something about use only where the mark was set.
    EXPECT_EQ(R32(sound::kSoundMarkTable + 12 * 8) == 0, k.consumed);
  }
}

// With both bits set, the command runs through the first rule, which does not clear the pending
// word. It therefore runs again whenever its mark is set anew, and each such run moves the step on
// by one, from 1 to 2 and later from 3 to 4, the end of the program.
TEST_F(SoundStepTest, APendingCommandThatRunsThroughItsFirstBitStaysPending) {
  start({{2, 0.0f, 3u | (40u << 16)}, {3, 0.5f}, {4, 9.0f}, {2, 10.0f}});
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(R32(player + sp::kPending), command_of(entry, 0));
  sound::sound_mark_set(&c, 40u);
  sound::sound_player_step(&c, player, 0.0f);
  // It ran, the step went from 1 to 2 and command 2 came due at once at 9.
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(R32(player + sp::kPending), command_of(entry, 0));
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 2})) << "not again without the mark";
  sound::sound_mark_set(&c, 40u);
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0, 2, 0}));
  EXPECT_EQ(R32(player + sp::kEntry), 0u) << "its step ran out";
}

// The first call makes command 0 pending, goes on past it and runs command 1, leaving the step at
// 2. A pending command does not hold up those behind it, but its later run costs the program one
// of them, here command 2.
TEST_F(SoundStepTest, APendingCommandRunsWhenItsMarkArrivesAndPassesOverTheNextCommand) {
  start({{2, 0.0f, 2u | (30u << 16)}, {3, 1.0f}, {4, 2.0f}, {3, 3.0f}, {4, 9.0f}});
  sound::sound_player_step(&c, player, 1.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{1})) << "the later commands keep their times";
  EXPECT_EQ(R32(player + sp::kPending), command_of(entry, 0));
  sound::sound_player_step(&c, player, 1.5f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{1})) << "still no mark";
  sound::sound_mark_set(&c, 30u);
  sound::sound_player_step(&c, player, 1.5f);
  // The pending command runs at 1.5; the step moves from 2 to 3, passing over command 2, and
  // command 3 comes due at once at its own time.
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{1, 0, 3}));
  EXPECT_EQ(calls[1].time, 1.5f);
  EXPECT_EQ(calls[2].time, 3.0f);
  EXPECT_EQ(R32(player + sp::kPending), 0u);
  EXPECT_EQ(R32(player + sp::kStep), 4u);
}

// A nonzero result from the pending command means neither the step nor the current time is moved.
// Command 2 is therefore not passed over and runs because it is due at 1.0 anyway.
TEST_F(SoundStepTest, APendingCommandThatIsNotDoneKeepsTheStep) {
  start({{2, 0.0f, 2u | (30u << 16)}, {3, 0.5f}, {4, 1.0f}, {3, 9.0f}});
  sound::sound_player_step(&c, player, 0.5f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{1}));
  sound::sound_mark_set(&c, 30u);
  action = [&](Ctx* t, uint32_t cmd) {
    if (cmd == command_of(entry, 0)) t->r[3] = 1;
  };
  sound::sound_player_step(&c, player, 1.0f);
  // Not done: the step stays at 2 and the due loop runs command 2 at the caller's time.
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(calls[2].time, 1.0f);
  EXPECT_EQ(R32(player + sp::kStep), 3u);
}

// A pending command does not keep its player alive: becoming pending moves the step to 2, the
// command count, and the player is released without that command ever running.
TEST_F(SoundStepTest, APendingCommandAtTheProgramsEndReleasesThePlayer) {
  start({{2, 0.0f}, {3, 0.0f, 2u | (30u << 16)}}, 1, {5});
  sound::sound_player_step(&c, player, 0.0f);
  // Command 1 became pending and the program ran out: released with the pending word set.
  EXPECT_EQ(R32(player + sp::kEntry), 0u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{5}));
}

// The end is checked right after the step that a pending run adds. Command 2 has time 0 and would
// run at once if the stepper went on to it.
TEST_F(SoundStepTest, APendingCommandWhoseStepRunsOutReleasesThePlayer) {
  // A live-looking command past the program's two.
  start({{2, 0.0f, 2u | (30u << 16)}, {3, 5.0f}, {4, 0.0f}}, 1, {5});
  put_u32(entry + se::kCount, 2);
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(R32(player + sp::kStep), 1u);
  sound::sound_mark_set(&c, 30u);
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(ran(entry), (std::vector<uint32_t>{0}));
  EXPECT_EQ(R32(player + sp::kEntry), 0u) << "step 1 + 1 is past the two commands";
  EXPECT_EQ(stopped, (std::vector<int32_t>{5}));
}

// A player has a single pending word, so a second waiting command overwrites the first. Setting
// mark 30 afterwards runs nothing, because the player now waits for mark 31.
TEST_F(SoundStepTest, ALaterWaitingCommandReplacesThePendingOne) {
  start({{2, 0.0f, 2u | (30u << 16)}, {3, 0.0f, 2u | (31u << 16)}, {4, 8.0f}});
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_EQ(R32(player + sp::kPending), command_of(entry, 1));
  sound::sound_mark_set(&c, 30u);
  sound::sound_player_step(&c, player, 0.0f);
  EXPECT_TRUE(calls.empty()) << "the first waiting command was replaced";
}
}  // namespace

namespace {
// ---- A cue's whole life: lookup, start, ticks, ramps, operations and the release --------------
using SoundPlayerLifeTest = SoundPlayersFixture;

TEST_F(SoundPlayerLifeTest, ACueRunsItsProgramThroughTheTicksUntilItsSoundsEnd) {
  bool playing = true;
  op_table({1, 2, 3});
  // 2: a level ramp on the slot's voice over one second; 3: posts its event word; 1: stays on
  // its command while the voice plays, then ends the player.
  Fake level(op_routine(2), [](Ctx* t) {
    // Both arguments are read before r3 is overwritten with the result of adding the ramp.
    uint32_t cmd = t->r[3], p = t->r[4];
    t->r[3] = uint32_t(
        sound::sound_ramp_add(t, cmd, p, int32_t(R32(cmd + sc::kOperands)), slot(p, 0), 1.0f));
  });
  Fake event(op_routine(3), [](Ctx* t) {
    sound::sound_event_push(t, R32(t->r[3] + sc::kOperands));
    t->r[3] = 0;
  });
  // Taking one off the step cancels the stepper's advance, so the same command comes up again on
  // the next tick. Once the voice has ended, the release clears the entry and the step goes no
  // further.
  Fake wait_end(op_routine(1), [&](Ctx* t) {
    uint32_t p = t->r[4];
    if (playing)
      put_u32(p + sp::kStep, R32(p + sp::kStep) - 1);
    else
      sound_player_release(t, p);
    t->r[3] = 0;
  });
  set_time(10.0f);
  // The sound time at the start is 10, so the commands due at 0, 0.5 and 1 fall at sound times 10,
  // 10.5 and 11.
  uint32_t b = bank(
      0, "bank", {{"cue", 4, 1, 1u << 3, 128, {{2, 0.0f, 0, 200}, {3, 0.5f, 0, 77}, {1, 1.0f}}}});
  put_u32(voice_at(3) + sv::kBaseLevel, 0);
  // The result has bit 3 set, for the voice that the cue goes on to use. Starting the cue also
  // steps it once, so the ramp already exists before the first tick.
  EXPECT_EQ(sound::sound_manager_play_cue(&c, name("bank"), name("cue")), 1u << 3);
  uint32_t p = player_at(0);
  EXPECT_EQ(R32(p + sp::kEntry), entry_of(b, 0));
  EXPECT_EQ(level.count(), 1u) << "the first step ran the command due at 0";
  EXPECT_EQ(R32(entry_of(b, 0) + se::kPlays), 1u);

  // The player's time is 0.5, halfway through the ramp from 0 to 200, hence the level of 100. The
  // command posting the event is due exactly now.
  set_time(10.5f);
  sound::sound_players_tick(&c, sound::kSoundPlayerTable);
  EXPECT_EQ(levels, (std::vector<std::pair<int32_t, int32_t>>{{3, 100}}));
  EXPECT_EQ(event.count(), 1u);
  EXPECT_EQ(wait_end.count(), 0u) << "the boundary command waits for the next tick";

  set_time(11.0f);
  sound::sound_players_tick(&c, sound::kSoundPlayerTable);
  EXPECT_EQ(levels.back(), std::make_pair(3, 200));
  EXPECT_EQ(RS32(ramp_at(p, 0) + sr::kState), 0);
  EXPECT_EQ(wait_end.count(), 1u);
  // The sound time has not moved since the last tick, so this one shows that the held command runs
  // again by the tick alone.
  sound::sound_players_tick(&c, sound::kSoundPlayerTable);
  EXPECT_EQ(wait_end.count(), 2u) << "once per tick while the voice plays";
  EXPECT_EQ(levels.size(), 2u) << "the finished ramp applies nothing more";

  playing = false;
  sound::sound_players_tick(&c, sound::kSoundPlayerTable);
  EXPECT_EQ(R32(p + sp::kEntry), 0u);
  EXPECT_EQ(stopped, (std::vector<int32_t>{3}));
  EXPECT_EQ(R32(voice_at(3) + sv::kOwner), 0u);
  // A tick after the release must not reach the stepper's commands again, so the count stays at 3.
  sound::sound_players_tick(&c, sound::kSoundPlayerTable);
  EXPECT_EQ(wait_end.count(), 3u);

  const uint32_t out = 0x80700000;
  // The event posted at 10.5 is still queued after its player has ended. The pop returns 0 on
  // success and writes the event word to the given address.
  EXPECT_EQ(sound::sound_event_pop(&c, out), 0);
  EXPECT_EQ(R32(out), 77u);
}
}  // namespace
