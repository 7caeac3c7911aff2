#include "game/flow/game_loop_task.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace {
// Neighbours of the task.
constexpr uint32_t kFlowScriptLoad = 0x8001FCDC, kFlowScriptStep = 0x80020040;
constexpr uint32_t kFlowScriptRelease = 0x8002049C, kFlowSetupTableFill = 0x80020514;
constexpr uint32_t kMsgCreate = 0x80010F80, kMsgHold = 0x80011724, kMsgRelease = 0x80011BF0;
constexpr uint32_t kSessionStart = 0x800AAE7C, kSessionUpdate = 0x800AD644;
constexpr uint32_t kSessionReset = 0x800ABC5C, kSessionReturnZero = 0x800AEA04;
constexpr uint32_t kPlayersReset = 0x8008C00C, kPlayersDeactivate = 0x8008C180;
constexpr uint32_t kHudRefresh = 0x8008C1B8, kSoundsStop = 0x8008A524, kActions = 0x8008A584;
constexpr uint32_t kSharedLoad = 0x80013858, kSharedUpdate = 0x80013990;
constexpr uint32_t kSharedRelease = 0x80013A68, kNamedWait = 0x8000D960;
constexpr uint32_t kClockNow = 0x800A8CEC, kClockOp = 0x800A8F40, kFrameTimer = 0x800A8DB4;
constexpr uint32_t kWait = 0x800A5240, kMemcpyFlush = 0x8004A574;
constexpr uint32_t kInstRelease = 0x800218D0, kInstTransform = 0x80021970;
constexpr uint32_t kDebugPrint = 0x8007FF2C, kDebugPrintAlt = 0x8007FF7C;
constexpr uint32_t kNodeApply = 0x80080704, kPopupStep = 0x800A59D8, kPopupDraw = 0x800A5CFC;
constexpr uint32_t kPrintf = 0x800A8934, kStatusDraw = 0x8008CE9C, kStatusMode = 0x8008DBB0;
constexpr uint32_t kParticles1 = 0x80082238, kParticles2 = 0x80082270;
constexpr uint32_t kVolume = 0x800A6FFC, kFlush = 0x80017D40, kOverlayB = 0x80032900;
constexpr uint32_t kQuadB = 0x80018D88, kScreenQuad = 0x80032EB8, kPanelDestroy = 0x800360A0;

constexpr uint32_t kParams = 0x80500000;
constexpr uint32_t kNamePtr = 0x80500100, kNameStr = 0x80500110;

size_t count_in(const std::vector<uint32_t>& order, uint32_t a) {
  size_t n = 0;
  for (uint32_t x : order) n += x == a;
  return n;
}

class GameLoopTaskTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x8038972C, 0.0f);
    put_f64(0x80389738, -2.0);
    put_f32(0x80389740, 0.5f);    // largest dt
    put_f32(0x80389744, 5.0f);    // caption end
    put_f32(0x8038974C, 3.0f);    // fade start
    put_f32(0x80389748, 100.0f);  // fade scale
    put_f32(0x80389750, 0.25f);
    put_f32(0x80389754, 0.5f);
    put_f32(0x80389758, 1.5f);
    put_f32(0x8038975C, 0.625f);
    put_f32(0x80389760, 1.25f);
    put_f32(0x80389764, 0.75f);
    put_f32(0x80389768, 2.0f);
    put_f32(kScreenWidthF, 640.0f);
    put_f32(kScreenHeightF, 480.0f);
    put_u32(kCurrentScene, 2);
    put_str(0x801868EF, "flow%d%d.txt");
    put_words(kInstanceTables, {0x81000000, 0x81000100, 0x81000200, 0x81000300});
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
    fakes[kFlowScriptLoad].returns(1);
    fakes[kMemcpyFlush].body(fake_memcpy_body);
    // The starter answers "ready" with "go".
    fakes[kWait].body([](Ctx*) {
      if (R32(kGameLoopState) == 3) put_u32(kGameLoopState, 4);
    });
    fakes[kFrameTimer].returns_float(0.25);
  }
  // Names the selection (first, second) and sets the parameter words.
  void select(uint32_t first, uint32_t second, const std::string& name = "play") {
    put_words(kParams, {first, second});
    uint32_t sel = kSelectionRecords + first * kSelectionStride1 + second * kSelectionStride2;
    if (first < 4 && second < 3) {
      put_u32(sel + kSelectionNameRef, kNamePtr);
      put_u32(kNamePtr, kNameStr);
      put_str(kNameStr, name);
    }
  }
  // Ends the frame loop through the flow script after `frames` frames.
  void frames(int n) {
    fakes[kFlowScriptStep].body([this, n](Ctx* t) { t->r[3] = ++frame_ >= n ? 1 : 0; });
  }
  void run() {
    c.r[3] = kParams;
    f_8000F8F4(&c);
  }
  Fakes fakes;
  int frame_ = 0;
};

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
  for (const Case& k : cases) {
    fake_call_order().clear();
    put_u32(kGameLoopState, k.state);
    select(k.first, k.second, k.name);
    run();
    EXPECT_EQ(R32(kGameLoopState), 0u) << k.what;
    const auto& order = fake_call_order();
    ASSERT_EQ(order.size(), 1u) << k.what;
    EXPECT_EQ(order[0], k.message) << k.what;
  }
  EXPECT_EQ(fakes[kDebugPrint].call(0).arg(0), 0x801868B5u);
  EXPECT_EQ(fakes[kDebugPrint].call(0).arg(1), 0u);
  EXPECT_EQ(fakes[kDebugPrintAlt].call(0).arg(0), 0x80186898u);
}

TEST_F(GameLoopTaskTest, NullNamePointerCountsAsAnEmptyName) {
  select(3, 2);
  put_u32(kNamePtr, 0);
  run();
  EXPECT_EQ(fake_call_order(), std::vector<uint32_t>{kDebugPrint});
  EXPECT_EQ(R32(kGameLoopState), 0u);
}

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
  EXPECT_EQ(get_str(fakes[kFlowScriptLoad].call(0).arg(0)), "flow11.txt");
}

TEST_F(GameLoopTaskTest, SetUpWaitsForGoThenPlaysAndTearsDown) {
  select(2, 1);
  frames(1);
  std::vector<uint32_t> states;
  fakes[kWait].body([&](Ctx*) {
    states.push_back(R32(kGameLoopState));
    if (R32(kGameLoopState) == 3 && states.size() == 3) put_u32(kGameLoopState, 4);
  });
  fakes[kSessionReset].body([&](Ctx*) { states.push_back(R32(kGameLoopState)); });
  fakes[kMsgCreate].returns(0);
  run();
  EXPECT_EQ(states, (std::vector<uint32_t>{3, 3, 3, 5, 6}));
  EXPECT_EQ(R32(kGameLoopState), 0u);

  const std::vector<uint32_t> setup = {kFlowScriptLoad, kMsgCreate, kFlowSetupTableFill,
                                       kPlayersReset,   kClockNow,  kClockOp,
                                       kSessionStart,   kNamedWait, kWait,
                                       kWait,           kWait,      kClockNow};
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
  EXPECT_EQ(fakes[kFlowSetupTableFill].call(0).arg(0), R32(kSettingsFlowArg));
  uint32_t s40 = fakes[kClockNow].call(0).arg(0);
  EXPECT_EQ(fakes[kClockOp].call(0).arg(0), s40);
  EXPECT_EQ(fakes[kClockOp].call(0).arg(1), s40);
  EXPECT_EQ(fakes[kClockOp].call(0).farg(0), -2.0);
  const FakeCall& ss = fakes[kSessionStart].call(0);
  EXPECT_EQ(std::vector<uint32_t>(ss.r + 3, ss.r + 7), (std::vector<uint32_t>{2, 1, 1, s40}));
  EXPECT_EQ(fakes[kNamedWait].call(0).arg(1), s40);
  EXPECT_NE(fakes[kClockNow].call(1).arg(0), s40) << "the frame stopwatch is a second record";
  EXPECT_EQ(fakes[kSessionReset].call(0).arg(0), 1u);
  EXPECT_EQ(fakes[kSessionReset].call(0).arg(1), s40);
  EXPECT_EQ(fakes[kInstRelease].call(2).arg(0), 0x81000200u);
  EXPECT_EQ(R8(kLoopFrameFlag), 1u);
}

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
         put_u32(kCurrentScene, 3);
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
    put_u32(kCurrentScene, 2);
    put_u8(kGameLoopStopRequest, 0);
    select(1, 0);
    fakes[kSessionUpdate].body(k.update);
    size_t before = fakes[kFrameTimer].count();
    run();
    EXPECT_EQ(fakes[kFrameTimer].count() - before, k.frames) << k.what;
    EXPECT_EQ(R32(kGameLoopState), 0u) << k.what;
  }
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
      {4.0, true, 0x64640000u},  // (5 - 4) * 100
      {4.5, true, 0x32320000u},
      {5.0, false, 0},
  };
  put_str(kCaptionTable + (2 * 3 + 2) * 64, "line one");
  put_str(kCaptionTable + (2 * 3 + 2) * 64 + 32, "line two");
  for (const Case& k : cases) {
    frame_ = 0;
    frames(1);
    fakes[kFrameTimer].returns_float(k.dt);
    size_t before = fakes[kPrintf].count();
    select(2, 2);
    run();
    size_t printed = fakes[kPrintf].count() - before;
    ASSERT_EQ(printed, k.caption ? 3u : 1u) << k.dt;
    if (k.caption) {
      const FakeCall& l1 = fakes[kPrintf].call(before);
      const FakeCall& l2 = fakes[kPrintf].call(before + 1);
      EXPECT_EQ(l1.arg(0), 4u);
      EXPECT_EQ(l1.arg(1), k.colour) << k.dt;
      EXPECT_EQ(l1.arg(2), 21u);
      EXPECT_EQ(get_str(l1.arg(3)), "line one");
      EXPECT_EQ(get_str(l2.arg(3)), "line two");
      EXPECT_EQ(l1.farg(0), 160.0);
      EXPECT_EQ(l1.farg(1), 240.0);
      EXPECT_EQ(l1.farg(2), 1.5);
      EXPECT_EQ(l2.farg(1), 300.0);
      EXPECT_EQ(l2.farg(2), 1.25);
      EXPECT_EQ(l2.farg(3), 0.0);
    }
    const FakeCall& label = fakes[kPrintf].call(before + printed - 1);
    EXPECT_EQ(label.arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(label.arg(3), 0x80186940u);
    EXPECT_EQ(label.farg(1), 120.0) << "label y = x factor * height";
    EXPECT_EQ(label.farg(2), 2.0);
  }
}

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

TEST_F(GameLoopTaskTest, MessageSelectionHasNoCaptionAndHoldsTime) {
  frames(2);
  fakes[kMsgCreate].returns(0x101);  // low byte 1
  // The hold-time call swallows the first frame's time.
  int holds = 0;
  fakes[kMsgHold].body([&](Ctx* t) {
    if (++holds == 1) put_f32(t->r[3], 0.0f);
  });
  Fake draw(0x800119B4);
  select(1, 2);
  run();
  EXPECT_EQ(fakes[kPlayersReset].call(0).arg(0), 1u);
  EXPECT_EQ(fakes[kSessionUpdate].call(0).farg(0), 0.0);
  EXPECT_EQ(fakes[kSessionUpdate].call(1).farg(0), 0.25);
  EXPECT_EQ(fakes[kPopupStep].count(), 1u) << "no popup step while the time is held";
  EXPECT_EQ(draw.count(), 2u);
  ASSERT_EQ(fakes[kPrintf].count(), 2u) << "label only";
  EXPECT_EQ(fakes[kPrintf].call(0).arg(1), 0xFFFFFF00u);
  EXPECT_EQ(fakes[kPrintf].call(0).arg(3), 0x80186934u);
  EXPECT_EQ(fakes[kPrintf].call(0).farg(1), 360.0);
  EXPECT_EQ(fakes[kMsgRelease].count(), 1u);
  // Drawn before the label text.
  const auto& order = fake_call_order();
  auto d = std::find(order.begin(), order.end(), 0x800119B4u);
  auto p = std::find(order.begin(), order.end(), kPrintf);
  EXPECT_LT(d - order.begin(), p - order.begin());
}

TEST_F(GameLoopTaskTest, ScriptInputLastsOneFrameAndDrivesThePlayers) {
  frames(1);
  put_words(kPlayerAimRecords, {7, 7, 7, 0, 0});
  put_words(kPlayerAimRecords + 32, {9, 9, 9, 0, 0});
  fakes[kFlowScriptStep].body([](Ctx* t) {
    put_words(kPlayerAimRecords, {uint32_t(-20), 300, 0, 0x1FF, 1});  // trigger, HUD refresh
    t->r[3] = 1;
  });
  float aim[2] = {};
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
  ASSERT_EQ(fakes[kSoundsStop].count(), 1u);
  EXPECT_EQ(fakes[kSoundsStop].call(0).arg(0), 1u);
  EXPECT_EQ(R32(kPlayerAimRecords), 7u) << "restored at the end of the frame";
  EXPECT_EQ(R32(kPlayerAimRecords + 12), 0u);
  EXPECT_EQ(R32(kPlayerAimRecords + 32), 9u);
}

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
  put_u8(kSharedResourcesEnabled, 1);
  put_u32(kSharedResourcesBusy, 1);  // no per-frame update
  for (const Case& k : cases) {
    fake_call_order().clear();
    frame_ = 0;
    frames(1);
    size_t n = 0;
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
              kSelectionRecords + 3 * kSelectionStride1 + kSelectionStride2 + kSelectionSharedArg);
    EXPECT_EQ(fake_call_order()[8], kSharedRelease) << "after the session calls";
    EXPECT_EQ(R32(kGameLoopState), 0u);
  }
}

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
    put_u8(kSharedResourcesEnabled, k.enabled);
    put_u32(kSharedResourcesBusy, k.busy);
    put_u32(kSharedNode, k.node);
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

TEST_F(GameLoopTaskTest, SceneExitRunsTheStarterExitAndUndoesTheEnter) {
  struct Case {
    uint8_t index;
    uint32_t exit_fn;
    uint8_t volume;
    uint32_t want_volume;
  };
  const Case cases[] = {{0, 0, 32, 255}, {3, 0x80600000, 16, 127}, {9, 0x80600000, 1, 7}};
  for (const Case& k : cases) {
    fake_call_order().clear();
    Fake exit_fn(0x80600000);
    put_u8(kStarterRoutineIndex, k.index);
    put_u32(kStarterRoutines + 12 * k.index + 8, k.exit_fn);
    put_u8(kSettingsVolume, k.volume);
    f_8000F87C(&c);
    std::vector<uint32_t> want = {kPanelDestroy, kVolume, kFlowScriptRelease};
    if (k.exit_fn) want.insert(want.begin(), 0x80600000);
    EXPECT_EQ(fake_call_order(), want);
    EXPECT_EQ(fakes[kVolume].calls().back().arg(0), k.want_volume);
  }
}

class MessageSequenceTest : public GuestTest {
 protected:
  static constexpr uint32_t kBlock = 0x80510000, kSteps = 0x80510100;
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(0x803898D8, 0.0f);    // origin
    put_f32(0x803898F8, 4.0f);    // end of the opening zoom
    put_f32(0x803898FC, 0.5f);    // zoom factor
    put_f32(0x80389900, 1.0f);    // fade-out start
    put_f32(0x80389904, 200.0f);  // alpha scale
    put_f32(0x80389908, 4.0f);    // fade-in reference
    put_f32(0x8038990C, 3.0f);    // fade-in end
    put_f32(0x803898E0, 3.0f);
    put_f32(0x803898E4, 4.0f);
    put_f32(0x803898E8, 1.0f);
    put_f32(kScreenWidthF, 640.0f);
    put_f32(kScreenHeightF, 480.0f);
    put_u32(kMessageSequence, kBlock);
    put_bytes(kBlock, {1, 2});
    put_u32(kBlock + kMsgSteps, kSteps);
    put_u32(kBlock + kMsgTexture, 77);
    uint32_t s = kSteps + kMsgStepSize;  // step 1
    put_u8(s + kStepKind, 0);
    put_floats(s + kStepLeft, {100, 50, 300, 150});
    for (uint32_t i = 0; i < 4; ++i) {
      put_floats(s + kStepLineX + 8 * i, {float(110 + i), float(60 + 10 * i)});
      put_str(s + kStepLineText + 32 * i, "line" + std::to_string(i));
    }
  }
  Fake flush{0x80017D40}, overlay{0x80032900}, panel{0x800117F8}, printf_{0x800A8934};
};

TEST_F(MessageSequenceTest, PhasesByCountdown) {
  struct Case {
    float countdown;
    uint32_t panel_alpha, text_colour;  // colour 0: no lines
    float left, top, right, bottom;
  };
  const Case cases[] = {
      // Opening: f = 0.5 * (6 - 4) = 1; dx = 1 * (0.5 * 200) = 100, dy = 50.
      {6.0f, 255, 0, 0, 0, 400, 200},
      {3.5f, 255, 100 * 0x01000100u, 100, 50, 300, 150},  // fade-in: (4 - 3.5) * 200
      {2.0f, 255, 255 * 0x01000100u, 100, 50, 300, 150},
      {0.75f, 150, 150 * 0x01000100u, 100, 50, 300, 150},  // fade-out
      {0.001f, 0, 0, 100, 50, 300, 150},                   // alpha rounds to 0
  };
  for (const Case& k : cases) {
    fake_call_order().clear();
    put_f32(kBlock + kMsgCountdown, k.countdown);
    size_t p0 = panel.count(), t0 = printf_.count();
    f_800119B4(&c);
    ASSERT_EQ(panel.count() - p0, 1u) << k.countdown;
    const FakeCall& p = panel.call(p0);
    EXPECT_EQ(p.arg(0), 0u);
    EXPECT_EQ(p.arg(1), k.panel_alpha) << k.countdown;
    EXPECT_EQ(p.farg(0), k.left) << k.countdown;
    EXPECT_EQ(p.farg(1), k.top) << k.countdown;
    EXPECT_EQ(p.farg(2), k.right) << k.countdown;
    EXPECT_EQ(p.farg(3), k.bottom) << k.countdown;
    size_t lines = printf_.count() - t0;
    EXPECT_EQ(lines, k.text_colour ? 4u : 0u) << k.countdown;
    for (size_t i = 0; i < lines; ++i) {
      const FakeCall& l = printf_.call(t0 + i);
      EXPECT_EQ(l.arg(1), k.text_colour);
      EXPECT_EQ(get_str(l.arg(3)), "line" + std::to_string(i));
      EXPECT_EQ(l.farg(0), 110.0 + double(i));
      EXPECT_EQ(l.farg(1), 60.0 + 10.0 * double(i));
    }
    EXPECT_EQ(fake_call_order()[0], 0x80017D40u);
    EXPECT_EQ(fake_call_order()[1], 0x80032900u);
  }
  EXPECT_EQ(flush.call(0).arg(0), 0u);
}

TEST_F(MessageSequenceTest, KindOtherThanZeroColoursRedGreen) {
  put_u8(kSteps + kMsgStepSize + kStepKind, 0xFE);  // -2
  put_f32(kBlock + kMsgCountdown, 2.0f);
  f_800119B4(&c);
  EXPECT_EQ(panel.call(0).arg(0), uint32_t(-2));
  EXPECT_EQ(printf_.call(0).arg(1), 0xFFFF0000u);
}

TEST_F(MessageSequenceTest, NothingDrawnWithoutAStep) {
  struct Case {
    const char* what;
    uint32_t block;
    uint8_t step;
    float countdown;
  };
  const Case cases[] = {{"no block", 0, 1, 2.0f},
                        {"step at count", kBlock, 2, 2.0f},
                        {"countdown at origin", kBlock, 1, 0.0f}};
  for (const Case& k : cases) {
    put_u32(kMessageSequence, k.block);
    put_u8(kBlock + kMsgStep, k.step);
    put_f32(kBlock + kMsgCountdown, k.countdown);
    f_800119B4(&c);
    EXPECT_TRUE(fake_call_order().empty()) << k.what;
  }
}

TEST_F(MessageSequenceTest, PanelQuadAndDimmingBands) {
  std::vector<float> angles;  // quad2d_add_b's stack angle (caller's r1 + 8)
  Fake quad(0x80018D88, [&](Ctx* c) { angles.push_back(RF32(c->r[1] + 8)); });
  Fake band(0x80032EB8);
  put_f32(0x803898D8, 0.0f);
  put_f32(c.r[1] + 8, 1.5f);  // whatever the caller's frame holds there must not reach the quad
  struct Case {
    uint32_t kind, alpha, colour, dim;
  };
  // Dimming alpha: alpha * 3 / 4, truncated.
  const Case cases[] = {{0, 255, 0xFF00FF00u, 191u << 24}, {1, 0x1A5, 0xA5A50000u, 123u << 24}};
  for (const Case& k : cases) {
    size_t q0 = quad.count(), b0 = band.count();
    c.r[3] = k.kind;
    c.r[4] = k.alpha;
    c.f[1][0] = 100;
    c.f[2][0] = 50;
    c.f[3][0] = 300;
    c.f[4][0] = 150;
    f_800117F8(&c);
    ASSERT_EQ(quad.count() - q0, 1u);
    const FakeCall& q = quad.call(q0);
    EXPECT_EQ(q.arg(0), 77u);
    EXPECT_EQ(q.arg(1), k.colour);
    EXPECT_EQ(q.arg(2), 0u);
    EXPECT_EQ(std::vector<double>(q.f + 1, q.f + 9),
              (std::vector<double>{100, 50, 200, 100, 0, 0, 1, 1}));
    EXPECT_EQ(angles.at(q0), 0.0f) << "the panel is not rotated";
    ASSERT_EQ(band.count() - b0, 4u);
    const std::vector<std::vector<double>> rects = {
        {0, 0, 100, 480}, {300, 0, 340, 480}, {100, 0, 200, 50}, {100, 150, 200, 330}};
    for (size_t i = 0; i < 4; ++i) {
      const FakeCall& b = band.call(b0 + i);
      EXPECT_EQ(b.arg(0), k.dim);
      EXPECT_EQ(b.arg(1), k.dim);
      EXPECT_EQ(std::vector<double>(b.f + 1, b.f + 5), rects[i]) << i;
    }
  }
  put_u32(kBlock + kMsgTexture, 0);
  f_800117F8(&c);
  EXPECT_EQ(quad.count(), 2u) << "no texture: nothing drawn";
  EXPECT_EQ(band.count(), 8u);
}
}  // namespace
