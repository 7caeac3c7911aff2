/*
 * Checks the attract scene: which screen routine runs in a frame, when a start request leads to
 * play, and when a demo or display task is started and given the screen. The guest screen table
 * points at fakes, and trace() turns the order of faked calls into a string such as U0 X0 E1. The
 * main state between frames is the screen index, the sequence-active byte, which is 0 while a task
 * owns the screen, and the task state, which goes from 0 up to 6 and back to 0. The last test runs
 * that handshake with a real job thread.
 */
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/draw2d/ranking_board.h"
#include "game/flow/attract.h"
#include "game/flow/attract_screens.h"
#include "game/flow/display_jobs.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/play/player_start.h"
#include "game/scenes/ranking_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/file_sets.h"
#include "game/system/jobs.h"
#include "game/system/resource_sets.h"
#include "game/video/aim_input.h"
#include "runtime/clock.h"
#include "sdk/os/os.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

constexpr auto& kPlayerStart = play::player_start;
constexpr auto& kPanelCreate = draw2d::texture_panel_create;
constexpr auto& kSetVolume = sound::sound_set_master_volume;
constexpr auto& kJobA = sys::job_start_flags_a;
constexpr auto& kJobB = sys::job_start_flags_b;
constexpr uint32_t kEnter = attract_screen::kEnter, kUpdate = attract_screen::kUpdate,
                   kExit = attract_screen::kExit;
constexpr uint32_t kScreenFns = 0x80700000;  // screen r: enter +16r, update +16r+4, exit +16r+8
// Screens 0 to 9 follow each other in a cycle; 10 is the idle screen, which is reached through the
// aim timeout and not from screen 9.
constexpr uint32_t kScreenCount = 11;
constexpr float kThreshold = 30.0f, kTimeout = 5.0f, kRest = 0.25f, kResetValue = 8.0f;

uint32_t screen_fn(uint32_t r, uint32_t which) { return kScreenFns + 16 * r + which; }
uint32_t file_set(uint32_t k) { return sys::kFileSetTable + sys::file_set_record::kSize * k; }
// Aim record fields as the attract scene reads them.
constexpr uint32_t kAimState = video::aim_record::kTrigger;       // s32: 2 = idle
constexpr uint32_t kStartRequest = video::aim_record::kRequestB;  // s32: asked to start
uint32_t settings(uint32_t field) { return kGameSettings + field; }
uint32_t record(uint32_t field) { return kGameRecord + field; }

// Gives each screen its three fakes once per test, while reset_case() renews guest memory for each
// case of a table. Call counts therefore keep growing from case to case, and tests that need the
// calls of one case compare with a count taken before it or clear the trace.
class AttractSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t r = 0; r < kScreenCount; ++r) {
      names_[screen_fn(r, 0)] = "E" + std::to_string(r);
      names_[screen_fn(r, 4)] = "U" + std::to_string(r);
      names_[screen_fn(r, 8)] = "X" + std::to_string(r);
      // The fakes are pushed in the order enter, update, exit, which screen() relies on for its
      // index 3 * r + which / 4.
      screens_.push_back(std::make_unique<Fake>(screen_fn(r, 0)));
      // The update fake reads finish_[r] when it is called, so a test can end a screen between two
      // frames by changing the array.
      screens_.push_back(
          std::make_unique<Fake>(screen_fn(r, 4), [this, r](Ctx* t) { t->r[3] = finish_[r]; }));
      screens_.push_back(std::make_unique<Fake>(screen_fn(r, 8)));
    }
    names_[kPlayerStart] = "start";
    names_[kPanelCreate] = "panel";
    names_[kSetVolume] = "volume";
    names_[kJobA] = "jobA";
    names_[kJobB] = "jobB";
    reset_case();
  }

  // Fresh guest memory for the next case of a table; the fakes stay.
  void reset_case() {
    // The base setup comes first because it renews guest memory; the table and constants below
    // would be lost the other way round. For the same reason a test writes its own values after
    // calling reset_case().
    GuestTest::SetUp();
    for (uint32_t r = 0; r < kScreenCount; ++r) {
      for (uint32_t w : {kEnter, kUpdate, kExit})
        put_u32(kAttractScreenTable + 12 * r + w, screen_fn(r, w));
      finish_[r] = 0;
    }
    put_f32(kAttractIdleThreshold, kThreshold);
    put_f32(kAttractAimTimeout, kTimeout);
    // A value other than 0 makes it visible that the timer reset loads this constant: the busy-aim
    // cases expect 0.25 afterwards.
    put_f32(kImgZero, kRest);
    put_f32(kAttractImageTime, kResetValue);
    W8(kAttractSequenceActive, 1);
    start_result_[0] = start_result_[1] = 0;
    clear_trace();
  }

  // Faked calls so far, by name ("E3" = enter of screen 3, "start0" = player_start(0), ...).
  std::string trace() const {
    std::string out;
    // Walks through the recorded player_start calls in step with their addresses in the call
    // order, beginning with the first call after the last clear_trace().
    size_t starts = start_base_;
    for (uint32_t a : fake_call_order()) {
      auto it = names_.find(a);
      std::string n = it != names_.end() ? it->second : "?";
      if (a == kPlayerStart) n += std::to_string(player_start_.call(starts++).arg(0));
      out += (out.empty() ? "" : " ") + n;
    }
    return out;
  }
  void clear_trace() {
    fake_call_order().clear();
    // This has to move together with the emptied call order, otherwise the start names would take
    // their player numbers from calls of an earlier case.
    start_base_ = player_start_.count();
  }
  Fake& screen(uint32_t r, uint32_t which) { return *screens_[3 * r + which / 4]; }

  uint32_t update(float dt = 1.0f / 60) { return attract_scene_update(&c, dt); }
  // Builds what the demo search looks at: a file set record whose name array holds a pointer to a
  // string 0x20 bytes further on. With usable set to false the array exists but its first name is
  // empty, which is a different case from a record without an array.
  void make_usable(uint32_t k, bool usable = true) {
    uint32_t names = 0x80500000 + 0x40 * k, str = names + 0x20;
    put_u32(file_set(k) + sys::file_set_record::kNames, names);
    put_u32(names, str);
    put_str(str, usable ? "demo" : "");
  }

  std::map<uint32_t, std::string> names_;
  std::vector<std::unique_ptr<Fake>> screens_;
  uint32_t finish_[kScreenCount] = {};
  uint32_t start_result_[2] = {0, 0};
  size_t start_base_ = 0;
  // The player number arrives in r3 and the result goes back in the same register.
  Fake player_start_{kPlayerStart, [this](Ctx* t) { t->r[3] = start_result_[t->r[3] & 1]; }};
  Fake panel_{kPanelCreate};
  Fake volume_{kSetVolume};
  Fake job_a_{kJobA};
  Fake job_b_{kJobB};
};

TEST_F(AttractSceneTest, EnterStartsAtScreenZeroWithTheAttractVolume) {
  // The volume is the low byte of level * 255 / 32 in whole numbers. Level 24 gives 191, 32 gives
  // 255, and 33 gives 262, which wraps to 6; levels above 32 are not clamped.
  const std::pair<uint8_t, uint32_t> levels[] = {{0, 0}, {24, 191}, {32, 255}, {33, 6}, {255, 240}};
  for (auto [level, volume] : levels) {
    clear_trace();
    // Stale values are planted in the state, the index and the active byte, so enter has to reset
    // all three.
    W32(kAttractTaskState, 5);
    W8(kAttractScreenIndex, 7);
    W8(kAttractSequenceActive, 0);
    W8(settings(flow::game_settings::kVolumeAttract), level);
    // The other volume setting holds a different level, so reading the wrong field would show: 9
    // would give 71.
    W8(settings(flow::game_settings::kVolumeOutside), 9);
    attract_scene_enter(&c);
    EXPECT_EQ(R32(kAttractTaskState), 0u);
    EXPECT_EQ(R8(kAttractScreenIndex), 0u);
    EXPECT_EQ(R8(kAttractSequenceActive), 1u);
    EXPECT_EQ(trace(), "panel E0 volume");
    EXPECT_EQ(volume_.calls().back().arg(0), volume) << int(level);
  }
  // The enter routine gets the record address and the index in r3 and r4.
  EXPECT_EQ(screen(0, 0).call(0).arg(0), kAttractScreenTable);
  EXPECT_EQ(screen(0, 0).call(0).arg(1), 0u);
  // A screen without an enter routine is simply not entered.
  put_u32(kAttractScreenTable + kEnter, 0);
  clear_trace();
  attract_scene_enter(&c);
  EXPECT_EQ(trace(), "panel volume");
}

TEST_F(AttractSceneTest, FinishedScreenIsFollowedByTheNextOfTheCycle) {
  struct Case {
    const char* what;
    uint32_t index, result;
    // 99 is no screen and leaves the table as it is; a value below kScreenCount names the screen
    // whose routine word is cleared.
    uint32_t no_update = 99, no_enter = 99, no_exit = 99;  // screens with a zero word
    const char* trace;
    // The next index is (index + 1) % 10, so 9 leads to 0 and the idle screen 10 to 1. The update
    // result counts as a byte: 0x100 has a zero low byte and keeps the screen running, while 0xFF
    // ends it.
    uint32_t next;
  } cases[] = {
      {"running", 0, 0, 99, 99, 99, "U0", 0},
      {"finished", 0, 1, 99, 99, 99, "U0 X0 E1", 1},
      {"last of the cycle", 9, 1, 99, 99, 99, "U9 X9 E0", 0},
      {"idle screen goes to 1", 10, 1, 99, 99, 99, "U10 X10 E1", 1},
      {"only the low byte counts", 3, 0x100, 99, 99, 99, "U3", 3},
      {"negative byte finishes", 3, 0xFF, 99, 99, 99, "U3 X3 E4", 4},
      {"no update routine lasts one frame", 4, 0, 4, 99, 99, "X4 E5", 5},
      {"missing exit and enter are skipped", 4, 1, 99, 5, 4, "U4", 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_case();
    W8(kAttractScreenIndex, k.index);
    finish_[k.index] = k.result;
    if (k.no_update < kScreenCount) put_u32(kAttractScreenTable + 12 * k.no_update + 4, 0);
    if (k.no_enter < kScreenCount) put_u32(kAttractScreenTable + 12 * k.no_enter, 0);
    if (k.no_exit < kScreenCount) put_u32(kAttractScreenTable + 12 * k.no_exit + 8, 0);
    clear_trace();
    EXPECT_EQ(update(0.5f), 0u);
    EXPECT_EQ(trace(), k.trace);
    // The index moves on even when the next screen has no enter routine.
    EXPECT_EQ(R8(kAttractScreenIndex), k.next);
    EXPECT_EQ(R8(kLoopFrameFlag), 1u);
  }
  // The update routine gets the frame time in f1.
  EXPECT_EQ(screen(4, 4).calls().back().farg(0), 0.5);
}

TEST_F(AttractSceneTest, StartRequestsStartPlayersAndShowTheJoinScreens) {
  struct Case {
    const char* what;
    uint32_t request[2];
    uint32_t result[2];
    const char* trace;
    // started is what the join check returns, and index is the screen shown afterwards. Player 1
    // is handled first, with join screen 2; player 2 has join screen 3. A refused player 1 does
    // not keep player 2 from being asked, but once player 1 has started, a refused player 2 no
    // longer changes the screen.
    uint32_t started, index;
  } cases[] = {
      {"no request", {0, 0}, {1, 1}, "", 0, 5},
      {"player 1 starts", {1, 0}, {1, 0}, "start0", 1, 5},
      {"player 1 does not begin", {1, 0}, {0, 0}, "start0 X5 E2", 0, 2},
      {"player 2 does not begin", {0, 7}, {0, 0}, "start1 X5 E3", 0, 3},
      {"neither begins: player 2's screen stays",
       {1, 1},
       {0, 0},
       "start0 X5 E2 start1 X2 E3",
       0,
       3},
      {"player 1 starts, player 2 changes nothing", {1, 1}, {1, 0}, "start0 start1", 1, 5},
      {"player 2 starts after player 1's join screen", {1, 1}, {0, 1}, "start0 X5 E2 start1", 1, 2},
      {"a result other than 1 still shows the join screen", {1, 0}, {2, 0}, "start0 X5 E2", 2, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_case();
    W8(kAttractScreenIndex, 5);
    // Starting from 0 separates a screen change, which sets the byte to 1, from a run that leaves
    // it alone.
    W8(kAttractSequenceActive, 0);
    put_u32(video::aim(0) + kStartRequest, k.request[0]);
    put_u32(video::aim(1) + kStartRequest, k.request[1]);
    put_u32(video::aim(2) + kStartRequest, 1);  // the third aim record: no player's
    start_result_[0] = k.result[0];
    start_result_[1] = k.result[1];
    clear_trace();
    EXPECT_EQ(attract_join_check(&c, kGameRecord, 0.5f), k.started);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(R8(kAttractScreenIndex), k.index);
    EXPECT_EQ(R8(kAttractSequenceActive), k.index == 5 ? 0u : 1u);

    // Through the scene's update: play is requested exactly when someone started.
    reset_case();
    W8(kAttractScreenIndex, 5);
    put_u32(video::aim(0) + kStartRequest, k.request[0]);
    put_u32(video::aim(1) + kStartRequest, k.request[1]);
    put_u32(video::aim(2) + kStartRequest, 1);  // the third aim record: no player's
    start_result_[0] = k.result[0];
    start_result_[1] = k.result[1];
    // Update returns 3 to request play. The start result 2 leads there as well as 1, although it
    // also brought up the join screen.
    EXPECT_EQ(update(), k.started != 0 ? 3u : 0u);
  }
}

TEST_F(AttractSceneTest, BothAimsIdleLeadToTheIdleScreenAfterTheTimeout) {
  // The timer grows by the frame time only while both aims are in state 2 and it is still below 5.
  // Screen 10 comes up in the frame that carries it over the limit: 4.5 + 0.5 = 5.0 switches. A
  // timer already at 5.0 stays unchanged and switches nothing, so the idle screen is not entered
  // again each frame.
  struct Case {
    const char* what;
    int32_t aim_state[2];
    float timer, dt;
    uint32_t index, active;
    bool started;
    float timer_after;
    const char* trace;
    uint32_t index_after;
  } cases[] = {
      {"counting", {2, 2}, 0.0f, 1.5f, 5, 1, false, 1.5f, "", 5},
      {"single-precision sum", {2, 2}, 0.1f, 0.2f, 5, 1, false, 0.1f + 0.2f, "", 5},
      {"reaches the timeout", {2, 2}, 4.5f, 0.5f, 5, 1, false, 5.0f, "X5 E10", 10},
      {"passes the timeout", {2, 2}, 4.5f, 1.0f, 5, 1, false, 5.5f, "X5 E10", 10},
      {"stays at or above the timeout", {2, 2}, 5.0f, 1.0f, 5, 1, false, 5.0f, "", 5},
      {"already showing the idle screen", {2, 2}, 4.5f, 1.0f, 10, 1, false, 5.5f, "", 10},
      {"idle screen while suspended is re-entered",
       {2, 2},
       4.5f,
       1.0f,
       10,
       0,
       false,
       5.5f,
       "X10 E10",
       10},
      {"one aim busy resets", {2, 1}, 3.0f, 1.0f, 5, 1, false, kRest, "", 5},
      {"other aim busy resets", {0, 2}, 3.0f, 1.0f, 5, 1, false, kRest, "", 5},
      {"a start leaves the timer alone", {2, 2}, 4.5f, 1.0f, 5, 1, true, 4.5f, "start0", 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_case();
    put_u32(video::aim(0) + kAimState, uint32_t(k.aim_state[0]));
    put_u32(video::aim(1) + kAimState, uint32_t(k.aim_state[1]));
    put_f32(kAttractAimIdleTimer, k.timer);
    W8(kAttractScreenIndex, k.index);
    W8(kAttractSequenceActive, k.active);
    if (k.started) {
      // Once a player has started, the timer is not advanced, so 4.5 stays although both aims are
      // idle.
      put_u32(video::aim(0) + kStartRequest, 1);
      start_result_[0] = 1;
    }
    clear_trace();
    attract_join_check(&c, kGameRecord, k.dt);
    EXPECT_EQ(RF32(kAttractAimIdleTimer), k.timer_after);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(R8(kAttractScreenIndex), k.index_after);
    // A trace that begins with an exit belongs to a case that changed the screen, and such a
    // change must leave the sequence active.
    if (k.trace[0] == 'X') {
      EXPECT_EQ(R8(kAttractSequenceActive), 1u);
    }
  }
}

TEST_F(AttractSceneTest, LockedStartsHoldScreenZero) {
  // With kStartLocked set, update keeps screen 0 up and running. If it is already up and active,
  // its timer is re-armed; otherwise the current screen is left and screen 0 entered, and its
  // update routine still runs in the same frame.
  struct Case {
    const char* what;
    uint32_t index, active;
    const char* trace;
  } cases[] = {
      {"screen 0 up: its timer is re-armed", 0, 1, "U0"},
      {"another screen: back to 0", 4, 1, "X4 E0 U0"},
      {"screen 0 while suspended: entered again", 0, 0, "X0 E0 U0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_case();
    W8(record(flow::game_record::kStartLocked), 1);
    put_u32(video::aim(0) + kStartRequest, 1);  // ignored while locked
    put_u32(video::aim(0) + kAimState, 2);
    put_u32(video::aim(1) + kAimState, 2);
    // With both aims idle, a join check would raise this to about 4.917 in one frame, so an
    // unchanged value shows that it was skipped.
    put_f32(kAttractAimIdleTimer, 4.9f);
    put_f32(kAttractScreenTimer, 0.5f);
    W8(kAttractScreenIndex, k.index);
    W8(kAttractSequenceActive, k.active);
    clear_trace();
    EXPECT_EQ(update(), 0u);
    EXPECT_EQ(trace(), k.trace);
    EXPECT_EQ(R8(kAttractScreenIndex), 0u);
    EXPECT_EQ(R8(kAttractSequenceActive), 1u);
    // The first case reloads the timer from 0.5 to 8. In the other two, update does not write it
    // and the enter routine is only a fake, so 0.5 remains.
    EXPECT_EQ(RF32(kAttractScreenTimer), k.index == 0 && k.active == 1 ? kResetValue : 0.5f);
    EXPECT_EQ(RF32(kAttractAimIdleTimer), 4.9f) << "the join check does not run";
  }
  // Tasks still start while the sequence is held.
  reset_case();
  W8(record(flow::game_record::kStartLocked), 1);
  // 40 is above the threshold of 30, and demos are off in fresh memory, so the start goes to the
  // display job.
  put_f32(record(flow::game_record::kSceneTime), 40.0f);
  update();
  EXPECT_EQ(job_a_.count(), 1u);
  EXPECT_EQ(R32(kAttractTaskState), 1u);
}

TEST_F(AttractSceneTest, TasksRotateTwoDemosForEveryDisplayTask) {
  for (uint32_t k = 0; k < sys::kFileSetRecords; ++k) make_usable(k);
  W8(settings(flow::game_settings::kDemosEnabled), 1);
  put_f32(record(flow::game_record::kSceneTime), 30.5f);
  // Each start: 'd' demo with its record, 'a' display task with its variant.
  struct Want {
    char kind;
    uint32_t n;
  } want[] = {{'d', 1}, {'d', 2},  {'a', 0}, {'d', 3},  {'d', 4}, {'a', 1},
              {'d', 5}, {'d', 6},  {'a', 2}, {'d', 7},  {'d', 8}, {'a', 3},
              {'d', 9}, {'d', 10}, {'a', 0}, {'d', 11}, {'d', 0}, {'a', 1}};
  const uint32_t tags[4] = {0x471647F6, 0x471647F7, 0x471647FE, 0x471647FF};
  const uint32_t fns[4] = {movie_display_task.addr, movie_display_task_b.addr,
                           movie_display_task.addr, movie_display_task_b.addr};
  // Variants 0 and 2 share one task function, 1 and 3 the other; the argument tells the two of a
  // pair apart.
  const uint32_t args[4] = {1, 0, 0, 1};
  size_t demos = 0, displays = 0;
  for (const Want& w : want) {
    SCOPED_TRACE(std::string(1, w.kind) + std::to_string(w.n));
    // The job starters are fakes, so no task brings the state back from 1 to 0; the test does it
    // before each turn.
    W32(kAttractTaskState, 0);
    update();
    EXPECT_EQ(R32(kAttractTaskState), 1u);
    if (w.kind == 'd') {
      ASSERT_EQ(job_b_.count(), ++demos);
      const FakeCall& k = job_b_.calls().back();
      EXPECT_EQ(k.arg(0), kDemoJobTag);
      EXPECT_EQ(k.arg(1), game_loop_task.addr);
      // The record number is split into a row and a column of three: record 11 gives 3 and 2.
      EXPECT_EQ(k.arg(2), w.n / 3);
      EXPECT_EQ(k.arg(3), w.n % 3);
      EXPECT_EQ(R8(kAttractDemoIndex), w.n);
    } else {
      ASSERT_EQ(job_a_.count(), ++displays);
      const FakeCall& k = job_a_.calls().back();
      EXPECT_EQ(k.arg(0), tags[w.n]);
      EXPECT_EQ(k.arg(1), fns[w.n]);
      EXPECT_EQ(k.arg(2), args[w.n]);
      // The stored variant is the one for the next display turn, while the demo index above is the
      // one just started.
      EXPECT_EQ(R8(kAttractDisplayVariant), (w.n + 1) % 4);
    }
    // No second start while the task runs.
    update();
    EXPECT_EQ(job_a_.count() + job_b_.count(), demos + displays);
  }
}

TEST_F(AttractSceneTest, WithoutDemosEveryStartIsADisplayTask) {
  for (uint32_t k = 0; k < sys::kFileSetRecords; ++k) make_usable(k);
  put_f32(record(flow::game_record::kSceneTime), 31.0f);
  std::vector<uint32_t> tags;
  for (int i = 0; i < 6; ++i) {
    W32(kAttractTaskState, 0);
    update();
    tags.push_back(job_a_.calls().back().arg(0));
  }
  EXPECT_EQ(job_b_.count(), 0u);
  EXPECT_EQ(tags, (std::vector<uint32_t>{0x471647F6, 0x471647F7, 0x471647FE, 0x471647FF, 0x471647F6,
                                         0x471647F7}));
  // The counter runs through six values even with demos off, so six starts bring it back to 0.
  EXPECT_EQ(R8(kAttractRotationCounter), 0u);
}

TEST_F(AttractSceneTest, DemoSearchSkipsUnusableRecordsAndWraps) {
  // The search begins after the current record, runs on from 11 to 0 and tries the current record
  // last. From 10, with 11 and 0 having empty names and 1 having no array, it arrives at 2.
  struct Case {
    const char* what;
    uint32_t from;
    std::vector<uint32_t> usable;      // the rest are empty
    std::vector<uint32_t> empty_name;  // have a name array whose first name is ""
    uint32_t chosen;
  } cases[] = {
      {"next record", 4, {5, 9}, {}, 5},
      {"skips records without names", 4, {9}, {}, 9},
      {"skips an empty first name", 4, {9}, {5, 6}, 9},
      {"wraps from 11 to 0", 11, {0}, {}, 0},
      {"wraps past the end", 10, {2}, {11, 0}, 2},
      {"only the current one", 6, {6}, {}, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_case();
    for (uint32_t r : k.usable) make_usable(r);
    for (uint32_t r : k.empty_name) make_usable(r, false);
    W8(settings(flow::game_settings::kDemosEnabled), 1);
    put_f32(record(flow::game_record::kSceneTime), 31.0f);
    W8(kAttractDemoIndex, k.from);
    size_t before = job_b_.count();
    update();
    ASSERT_EQ(job_b_.count() - before, 1u);
    EXPECT_EQ(job_b_.calls().back().arg(2), k.chosen / 3);
    EXPECT_EQ(job_b_.calls().back().arg(3), k.chosen % 3);
    EXPECT_EQ(R8(kAttractDemoIndex), k.chosen);
  }
}

TEST_F(AttractSceneTest, NoUsableDemoRecordStartsNothingUntilADisplayTurn) {
  W8(settings(flow::game_settings::kDemosEnabled), 1);
  put_f32(record(flow::game_record::kSceneTime), 31.0f);
  make_usable(3, false);
  // The first two turns of the rotation belong to demos. Each finds no record and starts no job,
  // yet the turn is used up; if it were not, the display turn of the third update would never
  // come.
  update();
  update();
  EXPECT_EQ(job_b_.count(), 0u);
  EXPECT_EQ(job_a_.count(), 0u);
  EXPECT_EQ(R32(kAttractTaskState), 0u) << "nothing to wait for";
  update();
  EXPECT_EQ(job_a_.count(), 1u);
  EXPECT_EQ(R32(kAttractTaskState), 1u);
}

TEST_F(AttractSceneTest, TasksStartOnlyWhenIdleLongEnoughAndNotHeldBack) {
  // A start needs task state 0, a scene time strictly above 30 and a zero skip flag. Comparisons
  // with NaN are false, so the NaN case would catch a check turned round into "not at or below the
  // threshold".
  struct Case {
    const char* what;
    int32_t state;
    float idle;
    uint8_t block;
    bool starts;
  } cases[] = {
      {"idle past the threshold", 0, 30.5f, 0, true},
      {"at the threshold", 0, kThreshold, 0, false},
      {"below", 0, 10.0f, 0, false},
      {"NaN idle time", 0, std::numeric_limits<float>::quiet_NaN(), 0, false},
      {"held back", 0, 30.5f, 1, false},
      {"task started", 1, 30.5f, 0, false},
      {"task ending", 6, 30.5f, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_case();
    W32(kAttractTaskState, uint32_t(k.state));
    put_f32(record(flow::game_record::kSceneTime), k.idle);
    W8(scenes::kRankingSkipFlag, k.block);
    // A start moves the counter from 4 to 5, while a frame that is held back must not use up a
    // turn.
    W8(kAttractRotationCounter, 4);
    size_t before = job_a_.count();
    update();
    EXPECT_EQ(job_a_.count() - before, k.starts ? 1u : 0u);
    EXPECT_EQ(R8(kAttractRotationCounter), k.starts ? 5u : 4u);
    EXPECT_EQ(RS32(kAttractTaskState), k.starts ? 1 : k.state);
  }
}

TEST_F(AttractSceneTest, ReadyTaskTakesTheScreenWhenTheCurrentScreenEnds) {
  // State 3 is a task that is ready and waiting for the screen.
  W32(kAttractTaskState, 3);
  W8(kAttractScreenIndex, 0);
  clear_trace();
  update();
  EXPECT_EQ(trace(), "U0");
  EXPECT_EQ(R32(kAttractTaskState), 3u) << "waits for the screen to finish";
  finish_[0] = 1;
  clear_trace();
  update();
  // Screen 1 is entered before the sequence is suspended. When the task is done, it therefore goes
  // on with U1 and is not entered a second time.
  EXPECT_EQ(trace(), "U0 X0 E1");
  EXPECT_EQ(R8(kAttractSequenceActive), 0u);
  EXPECT_EQ(R32(kAttractTaskState), 4u);

  // While the task owns the screen no screen routine runs.
  for (int32_t state : {4, 5, 3}) {
    W32(kAttractTaskState, uint32_t(state));
    W8(kLoopFrameFlag, 0);
    clear_trace();
    update();
    EXPECT_EQ(trace(), "");
    EXPECT_EQ(R8(kAttractSequenceActive), 0u);
    // The frame flag is set even in frames without a screen routine.
    EXPECT_EQ(R8(kLoopFrameFlag), 1u);
  }
  // The ending task gives the screen back; the screens run again from the next frame.
  W32(kAttractTaskState, 6);
  clear_trace();
  update();
  EXPECT_EQ(trace(), "");
  EXPECT_EQ(R8(kAttractSequenceActive), 1u);
  update();
  EXPECT_EQ(trace(), "U1");

  // A task that ends straight to idle also gives it back.
  W8(kAttractSequenceActive, 0);
  // A task can pass through 6 to 0 between two updates, so state 0 has to restore the sequence as
  // well.
  W32(kAttractTaskState, 0);
  update();
  EXPECT_EQ(R8(kAttractSequenceActive), 1u);
}

// The demo runs on a job thread of its own and shares the handshake with the scene.
TEST_F(AttractSceneTest, DemoTaskRunsOnAJobThreadAndLendsTheScreenBack) {
  put_u32(boot::kBusClockWord, 243'000'000);
  GuestHeap heap;
  // The call still goes through the fake and is counted, then is passed on to the registered
  // starter; the task function itself is faked below.
  job_b_.body([](Ctx* t) { lookup(kJobB)->fn(t); });  // the real job starter
  // From index 0 the search finds record 1 first and record 5 on the second turn.
  make_usable(1);
  make_usable(5);
  W8(settings(flow::game_settings::kDemosEnabled), 1);
  put_f32(record(flow::game_record::kSceneTime), 31.0f);
  // One sixtieth of a second in time base ticks, the unit that os_sleep_ticks takes.
  constexpr int64_t kFrame = kTimeBaseHz / 60;

  std::vector<std::pair<uint32_t, uint32_t>> demos;
  std::vector<int> suspended_frames;
  int frame = 0;
  // Plays the task's half of the handshake. The scene sets 1 at the start; the task reports 2
  // while preparing and 3 when ready, waits until the scene answers 4, holds the screen during 5,
  // gives it back with 6 and ends with 0. r3 points at two words, the row and column of the demo
  // record.
  Fake task(game_loop_task, [&](Ctx* t) {
    demos.push_back({R32(t->r[3]), R32(t->r[3] + 4)});
    W32(kAttractTaskState, 2);
    os_sleep_ticks(t, 2 * kFrame);
    W32(kAttractTaskState, 3);
    while (RS32(kAttractTaskState) != 4) os_sleep_ticks(t, kFrame);
    W32(kAttractTaskState, 5);
    os_sleep_ticks(t, 5 * kFrame);
    W32(kAttractTaskState, 6);
    os_sleep_ticks(t, kFrame);
    W32(kAttractTaskState, 0);
    // The third turn would be a display task. Its starter is a fake without a body, so the state
    // would stay at 1 and the final check for 0 would fail.
    if (demos.size() == 2) W8(scenes::kRankingSkipFlag, 1);  // no third task
  });
  // An update that sees state 3 thus also ends the current screen, and the handover to the task
  // needs no further frame.
  for (uint32_t& f : finish_) f = 1;  // every screen lasts one frame
  for (frame = 0; frame < 60; ++frame) {
    size_t before =
        screen(0, 4).count() + screen(1, 4).count() + screen(2, 4).count() + screen(3, 4).count();
    update();
    size_t after =
        screen(0, 4).count() + screen(1, 4).count() + screen(2, 4).count() + screen(3, 4).count();
    if (after == before) suspended_frames.push_back(frame);
    // The sleep lets the job thread run between two frames, so the next update sees the state it
    // has set.
    os_sleep_ticks(&c, kFrame);
  }
  // Records 1 and 5: row 0 column 1, then row 1 column 2.
  EXPECT_EQ(demos, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(job_b_.count(), 2u);
  EXPECT_GE(suspended_frames.size(), 10u) << "each demo holds the screen for several frames";
  EXPECT_EQ(R32(kAttractTaskState), 0u);
  EXPECT_EQ(R8(kAttractSequenceActive), 1u);
  EXPECT_EQ(R32(sys::kJobTable + sys::job_slot::kInUse), 0u) << "the job thread has ended";
}

}  // namespace
