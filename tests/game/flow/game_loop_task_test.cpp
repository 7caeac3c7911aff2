/*
 * Runs game_loop_task against guest memory with its neighbours replaced by fakes, and checks the
 * calls it makes, their order and arguments, and the state word it leaves behind. The fixture
 * seeds the constants, the parameters and the selected file-set record; a test then adjusts single
 * fakes, runs the task to its end and reads the shared call log and guest words. The hand-over
 * word carries the control flow: the task stops at 3 until the wait fake answers 4, plays in 5,
 * tears down in 6 and finishes at 0. Frame count is controlled by the fakes, since the task loops
 * until one of them reports an end. The last test covers scene2_exit, which is called directly,
 * outside the task.
 */
#include "game/flow/game_loop_task.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_prompts.h"
#include "game/flow/attract.h"
#include "game/flow/demo_captions.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/play/player_actions.h"
#include "game/play/player_hud.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_timeline.h"
#include "game/play/session_update.h"
#include "game/pools/named_resources.h"
#include "game/scenes/shared_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/file_sets.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_sets.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace {
using namespace flow;

// Neighbours of the task.
constexpr auto& kFlowScriptLoad = flow_script_load;
// These aliases are references to the game's own function objects, so a fake keyed by one replaces
// the very function the task calls. They convert to their guest address, which is what the call
// order holds and what the expected vectors are compared with.
constexpr auto& kFlowScriptStep = flow_script_step;
constexpr auto& kFlowScriptRelease = flow_script_release;
constexpr auto& kFlowSetupTableFill = flow_setup_table_fill;
constexpr auto& kMsgCreate = demo_captions_create;
constexpr auto& kMsgHold = demo_captions_step;
constexpr auto& kMsgRelease = demo_captions_release;
constexpr auto& kSessionStart = play::session_start;
constexpr auto& kSessionUpdate = play::session_update;
constexpr auto& kSessionReset = play::session_reset;
constexpr auto& kSessionReturnZero = play::session_return_zero;
constexpr auto& kPlayersReset = play::players_reset_for_game;
constexpr auto& kPlayersDeactivate = play::players_deactivate;
constexpr auto& kHudRefresh = play::player_hud_commit;
constexpr auto& kSoundsStop = play::player_sounds_stop;
constexpr auto& kActions = play::player_actions_update;
constexpr auto& kSharedLoad = scenes::game_shared_resources_load;
constexpr auto& kSharedUpdate = scenes::game_shared_resources_update;
constexpr auto& kSharedRelease = scenes::game_shared_resources_release;
constexpr auto& kNamedWait = pools::named_resource_load_wait;
constexpr auto& kClockNow = sys::clock_now;
constexpr auto& kClockOp = sys::clock_record_op;
constexpr auto& kFrameTimer = sys::frame_timer_step;
constexpr auto& kWait = sys::wait_idle_frames;
constexpr auto& kMemcpyFlush = sys::memcpy_flush;
constexpr auto& kInstRelease = sys::instance_table_release;
constexpr auto& kInstTransform = sys::instance_table_transform;
constexpr auto& kDebugPrint = sys::debug_print;
constexpr auto& kDebugPrintAlt = sys::debug_print_alt;
constexpr auto& kNodeApply = math::node_transform_apply;
constexpr auto& kPopupStep = text::popup_step;
constexpr auto& kPopupDraw = text::popup_draw;
constexpr auto& kPrintf = text::screen_printf;
constexpr auto& kStatusDraw = effects::status_display_draw;
constexpr auto& kStatusMode = effects::status_display_set_mode;
constexpr auto& kParticles1 = effects::particle_effects_draw_first;
constexpr auto& kParticles2 = effects::particle_effects_draw_second;
constexpr auto& kVolume = sound::sound_set_master_volume;
constexpr auto& kFlush = draw2d::draw2d_flush;
constexpr auto& kOverlayB = draw2d::overlay2d_draw_b;
constexpr auto& kQuadB = draw2d::quad2d_add_b;
constexpr auto& kScreenQuad = draw2d::screen_quad_add;
constexpr auto& kPanelDestroy = draw2d::texture_panel_destroy;

// The hand-over words (game_loop_state, game_loop_stop_request).
constexpr uint32_t kGameLoopState = kAttractTaskState;
// The task has no words of its own for this: it shares the state and the stop flag with the
// attract code. The state is accessed as a 32-bit word, the stop request as a single byte.
constexpr uint32_t kGameLoopStopRequest = kAttractSequenceActive;
// The view extents (flow::kViewWidth, kViewHeight) by the names screen_lists.h still gives them:
// view_setup.h cannot be included beside it until it drops them.
constexpr uint32_t kScreenWidthF = flow::kViewWidth, kScreenHeightF = flow::kViewHeight;
constexpr uint32_t kPlayerAimRecords = video::kPlayerAimRecords;

// Address of a file-set record: three seconds per first, so (2, 1) is record 7 and (3, 2) is
// record 11, the last of twelve. No range check, so (4, 0) gives record 12.
uint32_t selection(uint32_t first, uint32_t second) {
  return sys::kFileSetTable + (first * 3 + second) * sys::file_set_record::kSize;
}

// Guest scratch addresses: the two parameter words, then the pointer cell and the string that a
// record's name field leads to.
constexpr uint32_t kParams = 0x80500000;
constexpr uint32_t kNamePtr = 0x80500100, kNameStr = 0x80500110;

// Counts how often one guest address occurs in a call order; the comparison adds 1 for a match and
// 0 otherwise.
size_t count_in(const std::vector<uint32_t>& order, uint32_t a) {
  size_t n = 0;
  for (uint32_t x : order) n += x == a;
  return n;
}

class GameLoopTaskTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The caption numbers are picked so that results are exact: the fade runs from T = 3 to T = 5
    // at 100 per second, and the factors times 640 by 480 give whole pixels.
    put_f32(kImgZero, 0.0f);
    put_f64(kLoopClockOffset, -2.0);
    put_f32(kLoopMaxDt, 0.5f);               // largest dt
    put_f32(kLoopCaptionEnd, 5.0f);          // caption end
    put_f32(kLoopCaptionFadeStart, 3.0f);    // fade start
    put_f32(kLoopCaptionFadeScale, 100.0f);  // fade scale
    put_f32(kLoopTextX, 0.25f);
    put_f32(kLoopCaption1Y, 0.5f);
    put_f32(kLoopCaption1Scale, 1.5f);
    put_f32(kLoopCaption2Y, 0.625f);
    put_f32(kLoopCaption2Scale, 1.25f);
    put_f32(kLoopLabelYMessage, 0.75f);
    put_f32(kLoopLabelScale, 2.0f);
    put_f32(kScreenWidthF, 640.0f);
    put_f32(kScreenHeightF, 480.0f);
    // The task plays while this stays the current scene; a changed value ends the loop, as the
    // scene-left case shows.
    put_u32(flow::kCurrentScene, 2);
    put_str(kLoopScriptNameFormat, "flow%d%d.txt");
    // Four distinct table addresses, so that a test can tell from an argument which table a call
    // received.
    put_words(kInstanceTables, {0x81000000, 0x81000100, 0x81000200, 0x81000300});
    // Functions that no test expects, such as kFlush or kQuadB, are faked too. If the task called
    // one, it would appear in the log and break the exact order comparisons.
    fakes.add({kFlowScriptLoad,
               kFlowScriptStep,
               kFlowScriptRelease,
               kFlowSetupTableFill,
               kMsgCreate,
               kMsgHold,
               kMsgRelease,
               kSessionStart,
               kSessionUpdate,
               kSessionReset,
               kSessionReturnZero,
               kPlayersReset,
               kPlayersDeactivate,
               kHudRefresh,
               kSoundsStop,
               kActions,
               kSharedLoad,
               kSharedUpdate,
               kSharedRelease,
               kNamedWait,
               kClockNow,
               kClockOp,
               kFrameTimer,
               kWait,
               kInstRelease,
               kInstTransform,
               kDebugPrint,
               kDebugPrintAlt,
               kNodeApply,
               kPopupStep,
               kPopupDraw,
               kPrintf,
               kStatusDraw,
               kStatusMode,
               kParticles1,
               kParticles2,
               kVolume,
               kFlush,
               kOverlayB,
               kQuadB,
               kScreenQuad,
               kPanelDestroy});
    // A low byte of 1 means loaded; without it the task ends before any session work.
    fakes[kFlowScriptLoad].returns(1);
    fakes[kMemcpyFlush].body(fake_memcpy_body);
    // The starter answers "ready" with "go".
    fakes[kWait].body([](Ctx*) {
      // The task keeps calling the wait while the state is 3, so a run that gets that far needs
      // this answer to reach the frame loop. In other states the fake leaves the word alone,
      // because the same function is also called once per frame.
      if (R32(kGameLoopState) == 3) put_u32(kGameLoopState, 4);
    });
    // A quarter second is below the 0.5 clamp, so by default the session gets the frame time
    // unchanged.
    fakes[kFrameTimer].returns_float(0.25);
  }
  // Names the selection (first, second) and sets the parameter words. A first of 4 names the
  // record past the table's twelve, which the task must not read.
  void select(uint32_t first, uint32_t second, const std::string& name = "play") {
    put_words(kParams, {first, second});
    // Pairs outside the range set the parameters only. Writing a record for (1, 3) would compute 1
    // * 3 + 3 = 6, which is the record of (2, 0).
    if (first <= 4 && second < 3) {
      // The name is reached through two steps: the record field holds the address of a cell, and
      // the cell holds the address of the string. Tests can therefore null the cell without
      // touching the record.
      put_u32(selection(first, second) + sys::file_set_record::kNames, kNamePtr);
      put_u32(kNamePtr, kNameStr);
      put_str(kNameStr, name);
    }
  }
  // Ends the frame loop through the flow script after `frames` frames.
  void frames(int n) {
    // The counter lives in the fixture and is not reset here. A test that runs the task several
    // times must set frame_ to 0 before each run, or a later run would end after its first frame
    // whatever n is.
    fakes[kFlowScriptStep].body([this, n](Ctx* t) { t->r[3] = ++frame_ >= n ? 1 : 0; });
  }
  void run() { game_loop_task(&c, kParams); }
  Fakes fakes;
  int frame_ = 0;
};

// States 0 and 1 both get as far as the selection check, while 2 and 5 are refused before it and
// reported through the other print. In each case that one print must be the only call, so nothing
// has been set up that would need a teardown.
TEST_F(GameLoopTaskTest, BadStateOrSelectionExitsAtOnceWithStateZero) {
  struct Case {
    const char* what;
    uint32_t state, first, second;
    std::string name;
    uint32_t message;  // debug print that reports it
  };
  const Case cases[] = {
      {"first 0", 0, 0, 1, "x", kDebugPrint},    {"first 4", 1, 4, 0, "x", kDebugPrint},
      {"second 3", 0, 1, 3, "x", kDebugPrint},   {"empty name", 0, 2, 1, "", kDebugPrint},
      {"state 2", 2, 1, 1, "x", kDebugPrintAlt}, {"state 5", 5, 1, 1, "x", kDebugPrintAlt},
  };
  frames(1);  // a selection taken by mistake ends after one frame
  for (const Case& k : cases) {
    // The order log is shared by all fakes and grows across runs; clearing it lets each case
    // compare against its own calls. The per-fake call lists are not cleared by this, so call(0)
    // after the loop is the first matching case.
    fake_call_order().clear();
    put_u32(kGameLoopState, k.state);
    select(k.first, k.second, k.name);
    run();
    EXPECT_EQ(R32(kGameLoopState), 0u) << k.what;
    const auto& order = fake_call_order();
    ASSERT_EQ(order.size(), 1u) << k.what;
    EXPECT_EQ(order[0], k.message) << k.what;
  }
  EXPECT_EQ(fakes[kDebugPrint].call(0).arg(0), kLoopSelectionMessage);
  EXPECT_EQ(fakes[kDebugPrint].call(0).arg(1), 0u);
  EXPECT_EQ(fakes[kDebugPrintAlt].call(0).arg(0), kLoopStateMessage);
}

TEST_F(GameLoopTaskTest, NullNamePointerCountsAsAnEmptyName) {
  select(3, 2);
  // Must follow select, which fills this cell with a valid string address.
  put_u32(kNamePtr, 0);
  run();
  EXPECT_EQ(fake_call_order(), std::vector<uint32_t>{kDebugPrint});
  EXPECT_EQ(R32(kGameLoopState), 0u);
}

// Only the low byte of the load result counts: 0xFF and 0 stop the task with the load as its last
// call, while 0x101 goes on to start the session.
TEST_F(GameLoopTaskTest, FlowScriptNotLoadedEndsBeforeAnySessionWork) {
  for (uint32_t result : {0xFFu, 0u, 0x101u}) {  // low byte 1 of 0x101 loads
    fake_call_order().clear();
    frame_ = 0;
    frames(1);
    fakes[kFlowScriptLoad].returns(result);
    select(1, 1);
    run();
    EXPECT_EQ(R32(kGameLoopState), 0u);
    bool loaded = (result & 0xFF) == 1;
    EXPECT_EQ(count_in(fake_call_order(), kSessionStart), loaded ? 1u : 0u) << result;
    if (!loaded) {
      EXPECT_EQ(fake_call_order().back(), kFlowScriptLoad);
    }
  }
  // Call 0 belongs to the 0xFF run, so the name is built from the selection even when the load
  // then fails: (1, 1) through "flow%d%d.txt" gives "flow11.txt".
  EXPECT_EQ(get_str(fakes[kFlowScriptLoad].call(0).arg(0)), "flow11.txt");
}

// Pins the whole life of one run with a single frame. The order is compared as one list, so moving
// any call in the task between setup, frame and teardown shows up here.
TEST_F(GameLoopTaskTest, SetUpWaitsForGoThenPlaysAndTearsDown) {
  select(2, 1);
  frames(1);
  std::vector<uint32_t> states;
  fakes[kWait].body([&](Ctx*) {
    states.push_back(R32(kGameLoopState));
    // Holds the answer back until the third wait, to show that the task keeps waiting in state 3.
    // The fourth wait is the frame's own and sees 5, and the session reset sees 6, which gives 3,
    // 3, 3, 5, 6.
    if (R32(kGameLoopState) == 3 && states.size() == 3) put_u32(kGameLoopState, 4);
  });
  fakes[kSessionReset].body([&](Ctx*) { states.push_back(R32(kGameLoopState)); });
  // No message sequence for this selection, so the caption path is taken and neither the hold nor
  // the release of a message appears in the order.
  fakes[kMsgCreate].returns(0);
  run();
  EXPECT_EQ(states, (std::vector<uint32_t>{3, 3, 3, 5, 6}));
  EXPECT_EQ(R32(kGameLoopState), 0u);

  const std::vector<uint32_t> setup = {kFlowScriptLoad, kMsgCreate, kFlowSetupTableFill,
                                       kPlayersReset,   kClockNow,  kClockOp,
                                       kSessionStart,   kNamedWait, kWait,
                                       kWait,           kWait,      kClockNow};
  // One frame without input: both players' sounds are stopped, the instance tables are handled in
  // two pairs with a particle pass after each, and T = 0.25 is early enough for two caption lines
  // plus the label, hence three prints.
  const std::vector<uint32_t> frame = {
      kFrameTimer,    kSessionUpdate, kPopupStep,         kMemcpyFlush,   kFlowScriptStep,
      kSoundsStop,    kSoundsStop,    kInstRelease,       kInstTransform, kInstRelease,
      kInstTransform, kParticles1,    kInstRelease,       kInstTransform, kInstRelease,
      kInstTransform, kParticles2,    kSessionReturnZero, kPopupDraw,     kPrintf,
      kPrintf,        kPrintf,        kStatusDraw,        kStatusMode,    kStatusMode,
      kMemcpyFlush,   kWait};
  const std::vector<uint32_t> teardown = {kClockNow, kClockOp, kFlowScriptRelease,
                                          kPlayersDeactivate, kSessionReset};
  std::vector<uint32_t> want = setup;
  want.insert(want.end(), frame.begin(), frame.end());
  want.insert(want.end(), teardown.begin(), teardown.end());
  EXPECT_EQ(fake_call_order(), want);

  EXPECT_EQ(fakes[kMsgCreate].call(0).arg(0), 2u);
  EXPECT_EQ(fakes[kMsgCreate].call(0).arg(1), 1u);
  EXPECT_EQ(fakes[kFlowSetupTableFill].call(0).arg(0),
            R32(kGameSettings + flow::game_settings::kLevelA));
  // The address of the play clock record. The offset is applied with the same record as both
  // arguments, and that record then goes to the session start, the resource wait and the final
  // reset, so the test follows one address through all of them.
  uint32_t s40 = fakes[kClockNow].call(0).arg(0);
  EXPECT_EQ(fakes[kClockOp].call(0).arg(0), s40);
  EXPECT_EQ(fakes[kClockOp].call(0).arg(1), s40);
  EXPECT_EQ(fakes[kClockOp].call(0).farg(0), -2.0);
  const FakeCall& ss = fakes[kSessionStart].call(0);
  // Registers r3 to r6 hold the first four integer arguments: the selection 2 and 1, then 1, then
  // the clock record.
  EXPECT_EQ(std::vector<uint32_t>(ss.r + 3, ss.r + 7), (std::vector<uint32_t>{2, 1, 1, s40}));
  EXPECT_EQ(fakes[kNamedWait].call(0).arg(1), s40);
  EXPECT_NE(fakes[kClockNow].call(1).arg(0), s40) << "the frame stopwatch is a second record";
  EXPECT_EQ(fakes[kSessionReset].call(0).arg(0), 1u);
  EXPECT_EQ(fakes[kSessionReset].call(0).arg(1), s40);
  // Index 2 is the third release, the first of the second pair, so it must carry the third table.
  EXPECT_EQ(fakes[kInstRelease].call(2).arg(0), 0x81000200u);
  EXPECT_EQ(R8(kLoopFrameFlag), 1u);
}

// Three ways out of the loop besides the flow script. frames() is not called here, so the script
// does not end the run, and the frame count of 1 shows that the condition set during the session
// update is noticed in the same frame.
TEST_F(GameLoopTaskTest, LoopEndsOnSceneChangeStopRequestOrSessionEnd) {
  struct Case {
    const char* what;
    std::function<void(Ctx*)> update;  // session_update body
    uint32_t frames;
  };
  const Case cases[] = {
      {"session ends", [](Ctx* t) { t->r[3] = 1; }, 1},
      {"scene left",
       [](Ctx* t) {
         put_u32(flow::kCurrentScene, 3);
         t->r[3] = 0;
       },
       1},
      {"stop request",
       [](Ctx* t) {
         put_u8(kGameLoopStopRequest, 1);
         t->r[3] = 0;
       },
       1},
  };
  for (const Case& k : cases) {
    // The previous case may have left scene 3 or a raised stop byte, either of which could end the
    // next run for the wrong reason.
    put_u32(flow::kCurrentScene, 2);
    put_u8(kGameLoopStopRequest, 0);
    select(1, 0);
    fakes[kSessionUpdate].body(k.update);
    size_t before = fakes[kFrameTimer].count();
    run();
    EXPECT_EQ(fakes[kFrameTimer].count() - before, k.frames) << k.what;
    EXPECT_EQ(R32(kGameLoopState), 0u) << k.what;
  }
  // Every one of the three exits still passes through the session reset.
  EXPECT_EQ(fakes[kSessionReset].count(), 3u);
}

TEST_F(GameLoopTaskTest, CaptionColourFollowsThePlayTime) {
  struct Case {
    double dt;  // the only frame's time: T after it
    bool caption;
    uint32_t colour;
  };
  const Case cases[] = {
      {2.9, true, 0xFFFF0000u},  // below the fade start
      {3.0, true, 0xC8C80000u},  // at the fade start: (5 - 3) * 100
      {4.0, true, 0x64640000u},  // (5 - 4) * 100
      {4.5, true, 0x32320000u}, {5.0, false, 0},
  };
  // A caption entry is 64 bytes, two lines of 32, indexed like the file sets: (2, 2) is entry 8.
  put_str(kCaptionTable + (2 * 3 + 2) * 64, "line one");
  put_str(kCaptionTable + (2 * 3 + 2) * 64 + 32, "line two");
  for (const Case& k : cases) {
    frame_ = 0;
    frames(1);
    // These times exceed the 0.5 clamp, but the caption follows the unclamped total, so one frame
    // is enough to reach any T.
    fakes[kFrameTimer].returns_float(k.dt);
    size_t before = fakes[kPrintf].count();
    select(2, 2);
    run();
    size_t printed = fakes[kPrintf].count() - before;
    // Two caption lines and the label, or the label alone once T has reached the end time.
    ASSERT_EQ(printed, k.caption ? 3u : 1u) << k.dt;
    if (k.caption) {
      const FakeCall& l1 = fakes[kPrintf].call(before);
      const FakeCall& l2 = fakes[kPrintf].call(before + 1);
      EXPECT_EQ(l1.arg(0), 4u);
      // The fade level fills the two upper bytes: at T = 4.5 it is (5 - 4.5) * 100 = 50, or 0x32.
      EXPECT_EQ(l1.arg(1), k.colour) << k.dt;
      EXPECT_EQ(l1.arg(2), 21u);
      EXPECT_EQ(get_str(l1.arg(3)), "line one");
      EXPECT_EQ(get_str(l2.arg(3)), "line two");
      // Factors times the view size: 0.25 * 640 = 160 for x, 0.5 * 480 = 240 for the first line
      // and 0.625 * 480 = 300 for the second.
      EXPECT_EQ(l1.farg(0), 160.0);
      EXPECT_EQ(l1.farg(1), 240.0);
      EXPECT_EQ(l1.farg(2), 1.5);
      EXPECT_EQ(l2.farg(1), 300.0);
      EXPECT_EQ(l2.farg(2), 1.25);
      EXPECT_EQ(l2.farg(3), 0.0);
    }
    // The label is the last text of the frame, with or without a caption before it.
    const FakeCall& label = fakes[kPrintf].call(before + printed - 1);
    EXPECT_EQ(label.arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(label.arg(3), kLoopLabel);
    EXPECT_EQ(label.farg(1), 120.0) << "label y = x factor * height";
    EXPECT_EQ(label.farg(2), 2.0);
  }
}

// The clamp applies to what the session and the popups receive, not to the play time. If T grew by
// the clamped 0.5, both frames would still show the caption and the count would be 6 instead of 4.
TEST_F(GameLoopTaskTest, LongFrameIsClampedForTheSessionButCountsInFull) {
  frames(2);
  fakes[kFrameTimer].returns_float(4.0);  // T = 4 after frame 1, 8 after frame 2
  select(3, 0);
  run();
  ASSERT_EQ(fakes[kSessionUpdate].count(), 2u);
  EXPECT_EQ(fakes[kSessionUpdate].call(0).farg(0), 0.5);
  EXPECT_EQ(fakes[kPopupStep].call(0).farg(0), 0.5);
  // Caption in frame 1 (T = 4), none in frame 2 (T = 8): 3 + 1 texts.
  EXPECT_EQ(fakes[kPrintf].count(), 4u);
}

// With a message sequence active the captions are dropped, although T would still be early enough
// for them, and the message code may take time away from the frame before the session sees it.
TEST_F(GameLoopTaskTest, MessageSelectionHasNoCaptionAndHoldsTime) {
  frames(2);
  fakes[kMsgCreate].returns(0x101);  // low byte 1
  // The hold-time call swallows the first frame's time.
  int holds = 0;
  // The hold call receives the address of the frame time in r3 and changes it in place. Zeroing it
  // once gives the session 0 and then 0.25, and leaves one popup step for two frames.
  fakes[kMsgHold].body([&](Ctx* t) {
    if (++holds == 1) put_f32(t->r[3], 0.0f);
  });
  Fake draw(message_sequence_draw);
  select(1, 2);
  run();
  EXPECT_EQ(fakes[kPlayersReset].call(0).arg(0), 1u);
  EXPECT_EQ(fakes[kSessionUpdate].call(0).farg(0), 0.0);
  EXPECT_EQ(fakes[kSessionUpdate].call(1).farg(0), 0.25);
  EXPECT_EQ(fakes[kPopupStep].count(), 1u) << "no popup step while the time is held";
  EXPECT_EQ(draw.count(), 2u);
  ASSERT_EQ(fakes[kPrintf].count(), 2u) << "label only";
  EXPECT_EQ(fakes[kPrintf].call(0).arg(1), 0xFFFFFF00u);
  EXPECT_EQ(fakes[kPrintf].call(0).arg(3), kLoopLabelMessage);
  // The message label has its own height factor: 0.75 * 480 = 360.
  EXPECT_EQ(fakes[kPrintf].call(0).farg(1), 360.0);
  EXPECT_EQ(fakes[kMsgRelease].count(), 1u);
  // Drawn before the label text.
  const auto& order = fake_call_order();
  // Finds the first occurrence of each address, so the comparison speaks for the first frame.
  auto d = std::find(order.begin(), order.end(), message_sequence_draw.addr);
  auto p = std::find(order.begin(), order.end(), kPrintf.addr);
  EXPECT_LT(d - order.begin(), p - order.begin());
}

// What the script writes into the aim records must act on the players in the same frame and be
// gone afterwards. The starting values 7 and 9 are there to recognise the restored records of both
// players.
TEST_F(GameLoopTaskTest, ScriptInputLastsOneFrameAndDrivesThePlayers) {
  frames(1);
  put_words(kPlayerAimRecords, {7, 7, 7, 0, 0});
  put_words(kPlayerAimRecords + video::aim_record::kSize, {9, 9, 9, 0, 0});
  fakes[kFlowScriptStep].body([](Ctx* t) {
    // Signed integer coordinates come first, so -20 checks that the sign survives the conversion
    // to float. The trigger 0x1FF reaches the player action as 0xFF.
    put_words(kPlayerAimRecords, {uint32_t(-20), 300, 0, 0x1FF, 1});  // trigger, HUD refresh
    t->r[3] = 1;
  });
  float aim[2] = {};
  // The third argument is a pointer to the aim pair. The floats are copied while the call runs,
  // because the recorded call keeps only the address.
  fakes[kActions].body([&](Ctx* t) {
    aim[0] = RF32(t->r[5]);
    aim[1] = RF32(t->r[5] + 4);
  });
  select(2, 0);
  run();
  ASSERT_EQ(fakes[kHudRefresh].count(), 1u);
  EXPECT_EQ(fakes[kHudRefresh].call(0).arg(0), 0u);
  ASSERT_EQ(fakes[kActions].count(), 1u);
  EXPECT_EQ(fakes[kActions].call(0).arg(0), 0u);
  EXPECT_EQ(fakes[kActions].call(0).arg(1), 0xFFu);
  EXPECT_EQ(aim[0], -20.0f);
  EXPECT_EQ(aim[1], 300.0f);
  // Player 0 has the trigger set and gets an action; only player 1, whose trigger is 0, has its
  // sounds stopped.
  ASSERT_EQ(fakes[kSoundsStop].count(), 1u);
  EXPECT_EQ(fakes[kSoundsStop].call(0).arg(0), 1u);
  EXPECT_EQ(R32(kPlayerAimRecords), 7u) << "restored at the end of the frame";
  EXPECT_EQ(R32(kPlayerAimRecords + video::aim_record::kTrigger), 0u);
  EXPECT_EQ(R32(kPlayerAimRecords + video::aim_record::kSize), 9u);
}

// A load result of 0xFF means still pending and is asked again, 1 means loaded and is followed by
// one update, and 0 ends the attempt. After 600 pending answers the task gives up and prints once;
// a plain failure prints nothing there.
TEST_F(GameLoopTaskTest, SharedResourcesLoadWithinSixHundredFrames) {
  struct Case {
    const char* what;
    std::vector<uint32_t> results;  // load results, the last repeated
    size_t loads;
    bool updated;  // update(1) after the load
    bool timeout;
  };
  const Case cases[] = {
      {"loaded at the third", {0xFF, 0xFF, 1}, 3, true, false},
      {"failed", {0xFF, 0}, 2, false, false},
      {"pending throughout", {0xFF}, 600, false, true},
  };
  put_u8(scenes::kSharedResourcesEnabled, 1);
  put_u32(kSharedResourcesBusy, 1);  // no per-frame update
  for (const Case& k : cases) {
    fake_call_order().clear();
    frame_ = 0;
    frames(1);
    size_t n = 0;
    // The index stops at the last entry, so {0xFF} stays pending forever and {0xFF, 0xFF, 1}
    // succeeds on the third call.
    fakes[kSharedLoad].body(
        [&](Ctx* t) { t->r[3] = k.results[std::min(n++, k.results.size() - 1)]; });
    size_t loads0 = fakes[kSharedLoad].count(), upd0 = fakes[kSharedUpdate].count();
    size_t alt0 = fakes[kDebugPrintAlt].count();
    select(3, 1);
    run();
    EXPECT_EQ(fakes[kSharedLoad].count() - loads0, k.loads) << k.what;
    EXPECT_EQ(fakes[kSharedUpdate].count() - upd0, k.updated ? 1u : 0u) << k.what;
    EXPECT_EQ(fakes[kDebugPrintAlt].count() - alt0, k.timeout ? 1u : 0u) << k.what;
    EXPECT_EQ(fakes[kSharedLoad].call(loads0).arg(0),
              selection(3, 1) + sys::file_set_record::kShared);
    // The setup calls fill indices 0 to 7, from the script load to the named resource wait, so
    // index 8 is the first call after them: the old shared set is released before the new load
    // begins.
    EXPECT_EQ(fake_call_order()[8], kSharedRelease.addr) << "after the session calls";
    EXPECT_EQ(R32(kGameLoopState), 0u);
  }
}

// The node transform is applied once per frame, so two frames give two calls. The last case keeps
// a node address but disables the shared resources, and then neither updates nor transforms may
// happen.
TEST_F(GameLoopTaskTest, SharedResourcesUpdateAndNodeEachFrameWhenEnabled) {
  struct Case {
    uint8_t enabled;
    uint32_t busy, node;
    size_t updates, nodes;
  };
  const Case cases[] = {{1, 0, 0x81200000, 3, 2}, {1, 1, 0, 0, 0}, {0, 0, 0x81200000, 0, 0}};
  for (const Case& k : cases) {
    frame_ = 0;
    frames(2);
    put_u8(scenes::kSharedResourcesEnabled, k.enabled);
    put_u32(kSharedResourcesBusy, k.busy);
    put_u32(scenes::kSharedResourceRecord, k.node);
    fakes[kSharedLoad].returns(1);
    size_t u0 = fakes[kSharedUpdate].count(), n0 = fakes[kNodeApply].count();
    select(1, 1);
    run();
    // One update(1) after the load when enabled, one update(0) per frame while not busy.
    size_t want_updates = k.enabled ? 1 + (k.busy ? 0 : 2) : 0;
    EXPECT_EQ(fakes[kSharedUpdate].count() - u0, want_updates);
    EXPECT_EQ(fakes[kNodeApply].count() - n0, k.nodes);
    if (k.nodes) {
      EXPECT_EQ(fakes[kNodeApply].call(n0).arg(0), k.node);
    }
  }
}

// The exit function of the current screen, if its table entry is not null, must run before the
// panel, the volume and the flow script are dealt with. Index 0 has a null entry and goes straight
// to the panel.
TEST_F(GameLoopTaskTest, SceneExitRunsTheStarterExitAndUndoesTheEnter) {
  struct Case {
    uint8_t index;
    uint32_t exit_fn;
    uint8_t volume;
    uint32_t want_volume;
  };
  // The expected volumes fit setting * 8 - 1: 32 gives 255, 16 gives 127 and 1 gives 7.
  const Case cases[] = {{0, 0, 32, 255}, {3, 0x80600000, 16, 127}, {9, 0x80600000, 1, 7}};
  for (const Case& k : cases) {
    fake_call_order().clear();
    Fake exit_fn(0x80600000);
    put_u8(kAttractScreenIndex, k.index);
    put_u32(kAttractScreenTable + attract_screen::kSize * k.index + attract_screen::kExit,
            k.exit_fn);
    put_u8(kGameSettings + flow::game_settings::kVolumeOutside, k.volume);
    scene2_exit(&c);
    std::vector<uint32_t> want = {kPanelDestroy, kVolume, kFlowScriptRelease};
    if (k.exit_fn) want.insert(want.begin(), 0x80600000);
    EXPECT_EQ(fake_call_order(), want);
    // The volume fake keeps its calls from earlier cases, so the last one belongs to this case.
    EXPECT_EQ(fakes[kVolume].calls().back().arg(0), k.want_volume);
  }
}
}  // namespace
