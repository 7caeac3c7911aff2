#include "game/flow/main_module.h"

#include <map>
#include <stdexcept>

#include "runtime/irq.h"
#include "sdk/home_menu/home_menu.h"
#include "sdk/os/buttons.h"
#include "sdk/os/os.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

constexpr uint32_t kSoundTableOpB = 0x800A70C0, kSoundPauseAll = 0x800A7080,
                   kSoundResumeAll = 0x800A70A0;
constexpr uint32_t kFrameBegin = 0x80043560, kFrameEnd = 0x800436C4;
constexpr uint32_t kLoadingScreenDrawQuads = 0x80046BC8, kLoadingScreenDraw = 0x8004696C;
constexpr uint32_t kViSetBlack = 0x800CBB84, kViFlush = 0x800CBA04, kViWait = 0x800CAA80;
constexpr uint32_t kHotRestart = 0x800BE2E8, kResetToSystem = 0x800BE25C,
                   kStandby = 0x800BE098;
constexpr uint32_t kOSGetTime = 0x800C04A0, kOSSleepTicks = 0x800C03EC;
constexpr uint32_t kInputUpdate = 0x80044DA0, kPlayerActivityStamp = 0x80056CF4;
constexpr uint32_t kFormat = 0x800E2384, kTextLayout = 0x800468A0;
constexpr uint32_t kTextForLanguage = 0x80050E98, kRumbleStop = 0x8004555C;
constexpr uint32_t kFont = 0x80500000;
constexpr uint32_t kTicksPerMs = 243000000 / 4 / 1000;

// Ends a guest routine that never returns, from inside one of its calls.
struct StopRoutine {};

class FlowMainTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(kBusClockWord, 243000000);
    put_u32(kFontObject, kFont);
  }
  // Fakes that only record, for every neighbour a test does not script.
  void fake_all(std::initializer_list<uint32_t> addrs) {
    for (uint32_t a : addrs) fakes_[a] = std::make_unique<Fake>(a);
  }
  Fake& fake(uint32_t a) { return *fakes_.at(a); }
  std::map<uint32_t, std::unique_ptr<Fake>> fakes_;
};

TEST_F(FlowMainTest, AllocatorShimsForwardWithTheirHeapCategory) {
  struct Case {
    uint32_t shim, target, category;
  } cases[] = {{0x8005C794, 0x80049AD0, 4},  {0x8005C7B8, 0x80049B68, 4},
               {0x8005C7DC, 0x80049AD0, 8},  {0x8005C800, 0x80049B68, 8},
               {0x8005C824, 0x80049AD0, 11}, {0x8005C848, 0x80049B68, 11},
               {0x8005C86C, 0x80049B44, 12}, {0x8005C890, 0x80049F78, 12}};
  for (const Case& k : cases) {
    Fake target(k.target);
    target.returns(0x90001000);
    c.r[3] = 0x1234;
    dispatch(&c, k.shim);
    ASSERT_EQ(target.count(), 1u) << std::hex << k.shim;
    EXPECT_EQ(target.call(0).arg(0), 0x1234u);
    EXPECT_EQ(target.call(0).arg(1), k.category) << std::hex << k.shim;
    EXPECT_EQ(c.r[3], 0x90001000u);
  }
}

TEST_F(FlowMainTest, ButtonCallbacksOnlySetTheirRequestBytes) {
  dispatch(&c, 0x8005C8B4);
  EXPECT_EQ(R8(kResetRequest), 1);
  EXPECT_EQ(R8(kPowerRequest), 0);
  dispatch(&c, 0x8005C8C0);
  EXPECT_EQ(R8(kPowerRequest), 1);
}

TEST_F(FlowMainTest, FrameEndResetCheckServesResetAndPower) {
  struct Case {
    uint8_t reset, power;
    uint32_t stops_menu;
    int32_t drive;
    std::vector<uint32_t> calls;
  };
  const std::vector<uint32_t> final_frames = {
      kFrameBegin, kLoadingScreenDrawQuads, kFrameEnd, kFrameBegin, kLoadingScreenDrawQuads,
      kFrameEnd,   kViSetBlack,             kViFlush,  kViWait};
  auto with = [&](uint32_t head, uint32_t tail) {
    std::vector<uint32_t> v = {head};
    v.insert(v.end(), final_frames.begin(), final_frames.end());
    v.push_back(tail);
    return v;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {}},
      {1, 0, 0, 5, with(kSoundTableOpB, kResetToSystem)},
      {1, 0, 0, -3, with(kSoundTableOpB, kResetToSystem)},
      {1, 0, 0, 4, with(kSoundTableOpB, kHotRestart)},
      {1, 0, 0, 6, with(kSoundTableOpB, kHotRestart)},
      {1, 0, 0, 11, with(kSoundTableOpB, kHotRestart)},
      {1, 1, 0, 5, with(kSoundTableOpB, kResetToSystem)},  // reset first
      {0, 1, 0, 5, with(kSoundTableOpB, kStandby)},
      {1, 0, 1, 5, {kSoundTableOpB}},                       // only the menu stops
      {1, 1, 1, 5, [&] {
         auto v = with(kSoundTableOpB, kStandby);
         v.insert(v.begin(), kSoundTableOpB);
         return v;
       }()},
  };
  for (const Case& k : cases) {
    fake_call_order().clear();
    fake_all({kSoundTableOpB, kFrameBegin, kLoadingScreenDrawQuads, kFrameEnd, kViSetBlack,
              kViFlush, kViWait, kHotRestart, kResetToSystem, kStandby});
    put_u8(kResetRequest, k.reset);
    put_u8(kPowerRequest, k.power);
    put_u32(kResetOnlyStopsMenu, k.stops_menu);
    put_u32(kDriveState, uint32_t(k.drive));
    uint32_t stops_before = home_menu_state().stops;
    dispatch(&c, kFrameEndResetCheck);
    EXPECT_EQ(fake_call_order(), k.calls) << int(k.reset) << int(k.power) << k.drive;
    EXPECT_EQ(home_menu_state().stops - stops_before, k.reset && k.stops_menu ? 1u : 0u);
    if (!k.calls.empty() && k.calls.back() == kResetToSystem) {
      EXPECT_EQ(fake(kResetToSystem).call(0).arg(0), 0u);
    }
    if (k.calls.size() > 1) {
      EXPECT_EQ(fake(kLoadingScreenDrawQuads).call(0).arg(0), kFont);
      EXPECT_EQ(fake(kViSetBlack).call(0).arg(0), 1u);
    }
    EXPECT_EQ(R8(kResetRequest), k.reset) << "request bytes are never cleared";
    fakes_.clear();
  }
}

TEST_F(FlowMainTest, TextOverlayStepAdvancesThePhaseAfter500Ms) {
  struct Case {
    uint32_t elapsed_ms_extra_ticks;  // ticks past the last stamp
    int32_t counter;
    uint32_t loading;
    int32_t want_counter;
    uint32_t want_phase_text;  // 0: nothing formatted
  } cases[] = {
      {500 * kTicksPerMs, 6, 1, 6, 0x80197933},       // exactly 500 ms: no step; phase 2
      {501 * kTicksPerMs, 6, 1, 7, 0x8019793E},       // 501 ms: step to 7, phase 3
      {501 * kTicksPerMs, 3, 1, 4, 0x8019791D},       // wraps to phase 0
      {501 * kTicksPerMs, 7, 0, 8, 0},                // not loading: nothing drawn
      {10, -6, 1, -6, 0},                             // negative phase: nothing formatted
      {10, -8, 1, -8, 0x8019791D},                    // -8 % 4 == 0
  };
  for (const Case& k : cases) {
    fake_call_order().clear();
    const uint64_t now = 0x0000000500000000ull + 0x1000 + k.elapsed_ms_extra_ticks;
    Fake time(kOSGetTime, [now](Ctx* c) {
      c->r[3] = uint32_t(now >> 32);
      c->r[4] = uint32_t(now);
    });
    fake_all({kInputUpdate, kPlayerActivityStamp, kFormat, kTextLayout, kLoadingScreenDraw});
    put_u32(kPhaseStampLo, 0x1000);
    put_u32(kPhaseStampHi, 0x77);
    put_u32(kPhaseCounter, uint32_t(k.counter));
    put_u32(kLoadingInProgress, k.loading);
    dispatch(&c, 0x8005C9AC);
    EXPECT_EQ(RS32(kPhaseCounter), k.want_counter);
    if (k.want_counter != k.counter) {
      EXPECT_EQ(R32(kPhaseStampLo), uint32_t(now));
      EXPECT_EQ(R32(kPhaseStampHi), uint32_t(now >> 32));
    } else {
      EXPECT_EQ(R32(kPhaseStampHi), 0x77u);
    }
    if (k.want_phase_text) {
      ASSERT_EQ(fake(kFormat).count(), 1u);
      EXPECT_EQ(fake(kFormat).call(0).arg(0), kStartupText);
      EXPECT_EQ(fake(kFormat).call(0).arg(1), k.want_phase_text);
    } else {
      EXPECT_EQ(fake(kFormat).count(), 0u);
    }
    EXPECT_EQ(fake(kTextLayout).count(), k.loading ? 1u : 0u);
    if (k.loading) {
      const FakeCall& lay = fake(kTextLayout).call(0);
      EXPECT_EQ(std::vector<uint32_t>({lay.arg(0), lay.arg(1), lay.arg(2), lay.arg(3),
                                       lay.arg(4), lay.arg(5)}),
                std::vector<uint32_t>({kFont, kStartupText, 290, 220, 0, 0}));
      EXPECT_EQ(fake(kLoadingScreenDraw).call(0).arg(0), kFont);
    }
    EXPECT_EQ(fake(kInputUpdate).count(), 1u);
    fakes_.clear();
  }
}

TEST_F(FlowMainTest, TextOverlayStepServesTheFirstHomeRequestOnly) {
  fake_all({kOSGetTime, kInputUpdate, kPlayerActivityStamp, kFormat, kTextLayout,
            kLoadingScreenDraw});
  for (uint32_t i = 0; i < 2; ++i) {
    put_u32(kControllerRecords + 32 * i, 1);
    put_u32(kControllerRecords + 32 * i + 24, 1);
  }
  dispatch(&c, 0x8005C9AC);
  EXPECT_EQ(fake(kPlayerActivityStamp).count(), 1u);
  EXPECT_EQ(R32(kControllerRecords + 24), 0u);
  EXPECT_EQ(R32(kControllerRecords + 32 + 24), 1u) << "player 1 not looked at";
}

TEST_F(FlowMainTest, MessageWaitHoldsUntilTheWordIsCleared) {
  fake_all({kSoundPauseAll, kSoundResumeAll, kFormat});
  int sleeps = 0;
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    EXPECT_EQ(k->r[3], 0u);
    EXPECT_EQ(k->r[4], 100 * kTicksPerMs);
    if (++sleeps == 3) W32(kMessageWait, 0);
  });
  c.r[3] = 0x80300000;
  dispatch(&c, 0x8005D66C);
  EXPECT_EQ(sleeps, 3);
  EXPECT_EQ(fake_call_order().front(), kSoundPauseAll);
  EXPECT_EQ(fake_call_order().back(), kSoundResumeAll);
  ASSERT_EQ(fake(kFormat).count(), 1u);
  EXPECT_EQ(fake(kFormat).call(0).arg(0), kMessageText);
  EXPECT_EQ(fake(kFormat).call(0).arg(1), kFormatCopy);
  EXPECT_EQ(fake(kFormat).call(0).arg(2), 0x80300000u);
}

// The background thread never returns: each test scripts its neighbours and stops it from
// inside a sleep once the screen under test is over.
class BackgroundThreadTest : public FlowMainTest {
 protected:
  void SetUp() override {
    FlowMainTest::SetUp();
    fake_all({kRumbleStop, kSoundPauseAll, kSoundResumeAll, kFormat, kTextLayout,
              kLoadingScreenDraw, kInputUpdate, kFrameEndResetCheck});
  }
  void run() { EXPECT_THROW(dispatch(&c, 0x8005CB80), StopRoutine); }
  std::vector<uint32_t> sleeps_;
};

TEST_F(BackgroundThreadTest, DiscScreenShowsTheLanguageTextUntilTheDriveRecovers) {
  Fake lang(kTextForLanguage);
  lang.returns(1);
  put_u32(kDriveState, 6);
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    sleeps_.push_back(k->r[4]);
    if (sleeps_.size() == 2) W32(kDriveState, 0);         // second poll: the disc is back
    if (k->r[4] == 300 * kTicksPerMs) throw StopRoutine{};  // end of the pass
  });
  for (uint32_t i = 0; i < 4; ++i) put_u32(kControllerRecords + 32 * i + 24, 7);
  run();
  EXPECT_EQ(fake(kFormat).call(0).arg(0), kStartupText);
  EXPECT_EQ(fake(kFormat).call(0).arg(2), 0x80197977u) << "language 1's disc text";
  const FakeCall& lay = fake(kTextLayout).call(0);
  EXPECT_EQ(lay.arg(1), kStartupText);
  EXPECT_EQ(lay.arg(2), 320u);
  EXPECT_EQ(lay.arg(5), 1u);
  EXPECT_EQ(sleeps_, (std::vector<uint32_t>{10 * kTicksPerMs, 10 * kTicksPerMs,
                                            100 * kTicksPerMs, 300 * kTicksPerMs}));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(R32(kControllerRecords + 32 * i + 24), 0u);
  EXPECT_EQ(fake(kSoundResumeAll).count(), 1u);
  EXPECT_EQ(fake(kFrameEndResetCheck).count(), 1u);
}

TEST_F(BackgroundThreadTest, UnknownLanguageKeepsTheBufferButStillShowsTheScreen) {
  Fake lang(kTextForLanguage);
  lang.returns(3);
  put_u32(kDriveState, 11);
  Fake sleep(kOSSleepTicks, [&](Ctx*) {
    W32(kDriveState, 0);
    if (++sleeps_.emplace_back() && sleeps_.size() == 2) throw StopRoutine{};
  });
  run();
  EXPECT_EQ(fake(kFormat).count(), 0u);
  EXPECT_EQ(fake(kTextLayout).count(), 1u);
}

TEST_F(BackgroundThreadTest, FatalScreenStaysForGood) {
  Fake lang(kTextForLanguage);
  lang.returns(4);
  put_u32(kDriveState, uint32_t(-1));
  Fake sleep(kOSSleepTicks, [&](Ctx*) {
    W32(kDriveState, 0);  // even a recovered drive does not leave the screen
    if (++sleeps_.emplace_back() && sleeps_.size() == 5) throw StopRoutine{};
  });
  run();
  EXPECT_EQ(fake(kFormat).call(0).arg(2), 0x80197C1Eu);
  EXPECT_EQ(fake(kInputUpdate).count(), 0u);
  EXPECT_EQ(fake(kLoadingScreenDraw).count(), 1u);
  EXPECT_EQ(fake(kFrameEndResetCheck).count(), 0u);
}

TEST_F(BackgroundThreadTest, MessageScreenIsDismissedOnlyByTheFirstController) {
  Fake lang(kTextForLanguage);
  put_u32(kMessageWait, 1);
  put_u32(kControllerRecords, 1);
  put_u32(kControllerRecords + 32, 1);
  int inputs = 0;
  fake(kInputUpdate).body([&](Ctx*) {
    ++inputs;
    if (inputs == 1) W32(kControllerRecords + 32 + 20, 0x1);  // second controller: ignored
    if (inputs == 3) W32(kControllerRecords + 20, 0x1);
  });
  Fake sleep(kOSSleepTicks, [&](Ctx*) { throw StopRoutine{}; });
  run();
  EXPECT_EQ(inputs, 3);
  EXPECT_EQ(R32(kMessageWait), 0u);
  EXPECT_EQ(fake(kTextLayout).call(0).arg(1), kMessageText);
  EXPECT_EQ(fake(kFormat).count(), 0u);
  EXPECT_EQ(fake(kSoundResumeAll).count(), 0u) << "the message wait resumes the sounds";
}

TEST_F(BackgroundThreadTest, ControllerNoticeTwoClearsTheSecondRecord) {
  Fake lang(kTextForLanguage);
  put_u32(kControllerNotice, 2);
  put_u32(kControllerRecords, 1);
  fake(kInputUpdate).body([&](Ctx*) { W32(kControllerRecords + 20, 0x400); });
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    if (k->r[4] == 300 * kTicksPerMs) throw StopRoutine{};
  });
  put_u32(kControllerRecords + 32, 1);
  run();
  EXPECT_EQ(fake(kFormat).call(0).arg(2), 0x80197D4Bu);
  EXPECT_EQ(R32(kControllerNotice), 0u);
  EXPECT_EQ(R32(kControllerRecords + 32), 0u) << "record n - 1 = 1 is no longer usable";
  EXPECT_EQ(fake(kSoundResumeAll).count(), 1u);
}

TEST_F(BackgroundThreadTest, SecondNoticeWaitsWhileTheHomeMenuRuns) {
  Fake lang(kTextForLanguage);
  put_u32(kSecondNotice, 1);
  put_u32(kHomeMenuActive, 1);
  put_u32(kControllerRecords, 1);
  put_u32(kControllerRecords + 20, 0x8);
  int sleeps = 0;
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    ++sleeps;
    if (sleeps == 3) W32(kHomeMenuActive, 0);
    if (k->r[4] == 300 * kTicksPerMs) throw StopRoutine{};
  });
  run();
  EXPECT_EQ(fake(kInputUpdate).count(), 1u) << "no polling while the menu runs";
  EXPECT_EQ(R32(kSecondNotice), 0u);
  EXPECT_EQ(sleeps, 5);  // three while the menu runs, one after the dismissing poll, then 300 ms
}
}  // namespace

// ---- game_startup and main -----------------------------------------------------------------
namespace {
constexpr uint32_t kVideoRenderModeSelect = 0x80043038, kVideoFramebuffersAlloc = 0x800432D8,
                   kInputInit = 0x80044C4C, kVideoGxInit = 0x800433A8, kVideoViInit = 0x8004350C,
                   kMemNew = 0x8004A378, kFontsInit = 0x8004670C,
                   kLoadingScreenSetValue = 0x80046964, kBootSettingsInit = 0x80023074,
                   kTrigTablesInit = 0x80098D88, kHomeMenuSetup = 0x800475C0,
                   kTimedOverlayInit = 0x80033700, kDraw2dSystemInit = 0x80021A10,
                   kAssertFail = 0x80044168;

class GameStartupTest : public FlowMainTest {};

TEST_F(GameStartupTest, BringsUpServicesAndSetsTheSharedWords) {
  fake_all({kVideoRenderModeSelect, kVideoFramebuffersAlloc, kVideoGxInit, kVideoViInit,
            kFormat, kTextLayout, kLoadingScreenSetValue, kBootSettingsInit, kTrigTablesInit,
            kTimedOverlayInit, kDraw2dSystemInit, kAssertFail});
  Fake input(kInputInit);
  input.returns(1);
  uint32_t next_block = 0x90100000;
  std::vector<uint32_t> sizes;
  Fake mem_new(kMemNew, [&](Ctx* k) {
    sizes.push_back(k->r[3]);
    k->r[3] = next_block;
    next_block += 0x1000;
  });
  Fake fonts(kFontsInit);  // returns its object
  Fake home(kHomeMenuSetup, [](Ctx* k) { k->r[3] = k->r[3] + 4; });
  put_u32(0x80388A88, 0xABCD0000);
  put_u32(kDriveState, 9);
  put_u32(kMessageWait, 9);
  put_u8(kResetRequest, 1);
  put_words(kBackgroundBlock, {1, 2, 3, 4});
  hle_OSInit();

  dispatch(&c, kGameStartup);

  EXPECT_EQ(sizes, (std::vector<uint32_t>{2640, 244, 56}));
  EXPECT_EQ(R32(kFontObject), 0x90100000u);
  EXPECT_EQ(R32(kHomeMenuObject), 0x90101004u);
  EXPECT_EQ(home.call(0).arg(1), 0xABCD0000u);
  EXPECT_EQ(R32(kPauseOverlayBlock), 0x90102000u);
  const uint32_t hooks[] = {0x8005C794, 0x8005C7B8, 0x8005C7DC, 0x8005C800, 0x8005C824, 0x8005C848};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(R32(0x803881A4 + 4 * i), hooks[i]);
  EXPECT_EQ(R32(kLoadingInProgress), 2u);
  EXPECT_EQ(R32(kPointerLevels), 2u);
  EXPECT_EQ(R32(kPointerLevels + 4), 2u);
  for (uint32_t w : {kHomeRequest, kDriveState, kMessageWait, kControllerNotice, kSecondNotice})
    EXPECT_EQ(R32(w), 0u) << std::hex << w;
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(R32(kBackgroundBlock + 4 * i), 0u);
  EXPECT_EQ(R8(kResetRequest), 0);
  EXPECT_EQ(R8(kStartupByte), 0);
  EXPECT_EQ(fake(kAssertFail).count(), 0u);
  // Start-up text, then the background thread at the boot thread's priority.
  EXPECT_EQ(fake(kFormat).call(0).arg(2), 0x80197E57u);
  EXPECT_EQ(fake(kTextLayout).call(0).arg(0), 0x90100000u);
  EXPECT_EQ(hle_OSIsThreadTerminated(kBackgroundThreadRecord), 0u);
  EXPECT_EQ(hle_OSGetThreadPriority(kBackgroundThreadRecord),
            hle_OSGetThreadPriority(hle_OSGetCurrentThread()));
  // The order of the later set-up calls.
  std::vector<uint32_t> order;
  for (uint32_t a : fake_call_order())
    if (a == kBootSettingsInit || a == kTrigTablesInit || a == kHomeMenuSetup ||
        a == kTimedOverlayInit || a == kDraw2dSystemInit)
      order.push_back(a);
  EXPECT_EQ(order, (std::vector<uint32_t>{kBootSettingsInit, kTrigTablesInit, kHomeMenuSetup,
                                          kTimedOverlayInit, kDraw2dSystemInit}));
  // The reset button now reaches the game's callback through the interrupt queue.
  os_press_reset_button();
  irq_check(&c);
  EXPECT_EQ(R8(kResetRequest), 1);
}

TEST_F(GameStartupTest, FailedAllocationsLeaveZeroWords) {
  fake_all({kVideoRenderModeSelect, kVideoFramebuffersAlloc, kVideoGxInit, kVideoViInit,
            kFormat, kTextLayout, kLoadingScreenSetValue, kBootSettingsInit, kTrigTablesInit,
            kTimedOverlayInit, kDraw2dSystemInit, kAssertFail, kInputInit, kFontsInit,
            kHomeMenuSetup});
  Fake mem_new(kMemNew);
  mem_new.returns(0);
  hle_OSInit();
  dispatch(&c, kGameStartup);
  EXPECT_EQ(R32(kFontObject), 0u);
  EXPECT_EQ(R32(kHomeMenuObject), 0u);
  EXPECT_EQ(R32(kPauseOverlayBlock), 0u);
  EXPECT_EQ(fake(kFontsInit).count(), 0u);
  EXPECT_EQ(fake(kHomeMenuSetup).count(), 0u);
  EXPECT_EQ(fake(kAssertFail).count(), 1u) << "input_init answered 0";
}

// main, with every neighbour faked and the boot file's lines served from a queue.
class GuestMainTest : public FlowMainTest {
 protected:
  static constexpr uint32_t kFrameTimerStep = 0x800A8DB4, kBootFileRead = 0x80046FFC,
                            kBootFileNextLine = 0x80046F30, kDebugPrint = 0x8007FF2C,
                            kRumbleUpdate = 0x800454C8, kHomeMenuRun = 0x800477D8,
                            kPauseOverlayRun = 0x8005128C, kPointerUpdate = 0x800449F4,
                            kFrameCountNext = 0x80043E48, kBootOptionsParse = 0x8002FEB8;
  static constexpr uint32_t kNames[17] = {
      0x80197EE7, 0x80197F00, 0x80197F0E, 0x80197F1C, 0x80197F30, 0x80197F4A,
      0x80197F62, 0x80197F77, 0x80197F8A, 0x80197F9E, 0x80197FB7, 0x80197FC5,
      0x80197FD9, 0x80197FEF, 0x80198005, 0x80197910, 0x80198012};
  static constexpr uint32_t kSteps[17] = {
      0x80053F78, 0x80054168, 0x80038DF4, 0x8004A178, 0x8005C3F0, 0x800455C4,
      0x8002FCCC, 0x8005C468, 0x8002FFA4, 0x80013B04, 0x80050F50, 0x800534E0,
      0x80049638, 0x80052798, 0x800456B0, 0x8004FADC, 0x8005E180};

  void SetUp() override {
    FlowMainTest::SetUp();
    const char* names[17] = {"alpha", "bravo", "camera", "memtest", "idle", "foxtrot",
                             "golf", "session", "options", "camera3d", "kilo", "savetest",
                             "mike", "november", "oscar", "frontend", "game"};
    for (int i = 0; i < 17; ++i) put_str(kNames[i], names[i]);
    put_f64(kFrameTimeLimit, 0.1);
    put_f64(kRumbleTime, 0.25);
    fake_all({kGameStartup, kBootFileRead, kDebugPrint, kInputUpdate, kRumbleUpdate,
              kPlayerActivityStamp, kHomeMenuRun, kPauseOverlayRun, kPointerUpdate,
              kFrameCountNext, kBootOptionsParse, kAssertFail, kFrameEndResetCheck});
    next_line_ = std::make_unique<Fake>(kBootFileNextLine, [this](Ctx* k) {
      std::string line;
      if (!lines_.empty()) {
        line = lines_.front();
        lines_.erase(lines_.begin());
      }
      put_str(k->r[3], line);
    });
    timer_ = std::make_unique<Fake>(kFrameTimerStep, [this](Ctx* k) {
      k->f[1][0] = frame_time_;
    });
  }
  // A mode step that runs `frames` frames (returning 1) and then returns 0.
  std::unique_ptr<Fake> step(int mode, int frames, std::function<void(Ctx*)> each = {}) {
    auto counter = std::make_shared<int>(0);
    return std::make_unique<Fake>(kSteps[mode], [=](Ctx* k) {
      if (each) each(k);
      k->r[3] = (*counter)++ < frames ? 1 : 0;
    });
  }
  void run_main() { dispatch(&c, kMain); }

  std::vector<std::string> lines_;
  double frame_time_ = 1.0 / 60;
  std::unique_ptr<Fake> next_line_, timer_;
};

TEST_F(GuestMainTest, AnEmptyFirstLineEndsAtOnce) {
  auto s = step(16, 1);
  run_main();
  EXPECT_EQ(s->count(), 0u);
  EXPECT_EQ(fake(kGameStartup).count(), 1u);
  EXPECT_EQ(fake(kBootFileRead).call(0).arg(0), kBootFileName);
  EXPECT_EQ(c.r[1], kTestStackTop) << "main's frame is given back";
}

TEST_F(GuestMainTest, LinesMatchOverTheShorterLengthInTableOrder) {
  struct Case {
    const char* line;
    int mode;
  } cases[] = {{"ca", 2}, {"camera3d", 2}, {"cameraXYZ", 2}, {"game", 16}, {"frontend mode", 15},
               {"g", 6}, {"fox", 5}, {"savetest", 11}};
  for (const Case& k : cases) {
    lines_ = {k.line};
    std::vector<std::unique_ptr<Fake>> steps;
    for (int m = 0; m < 17; ++m) steps.push_back(step(m, 0));
    run_main();
    for (int m = 0; m < 17; ++m)
      EXPECT_EQ(steps[m]->count(), m == k.mode ? 1u : 0u) << k.line << " mode " << m;
  }
}

TEST_F(GuestMainTest, ModesRunFrameByFrameAndChainThroughPushedLines) {
  std::vector<float> times;
  auto game = step(16, 2, [&](Ctx* k) { times.push_back(float(k->f[1][0])); });
  auto front = step(15, 0, [&](Ctx*) { lines_.insert(lines_.begin(), "game"); });
  lines_ = {"frontend", "unknown line"};
  frame_time_ = 0.5;  // above the limit
  run_main();
  EXPECT_EQ(front->count(), 1u);
  EXPECT_EQ(game->count(), 3u + 1u) << "three frames, then the unmatched line keeps it running";
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times[0], float(0.1)) << "the frame time is limited";
  EXPECT_EQ(fake(kFrameCountNext).count(), 2u + 0u);
  EXPECT_EQ(R32(kFrameParity), 0u) << "toggled twice";
  EXPECT_EQ(fake(kAssertFail).call(0).arg(3), 942u);
  EXPECT_FLOAT_EQ(float(fake(kRumbleUpdate).call(0).farg(0)), 0.25f);
}

TEST_F(GuestMainTest, InterruptsAreTakenBetweenModesThatEndOnTheirFirstFrame) {
  // Each mode ends on its first frame; an interrupt raised meanwhile is served before the
  // next line is read, not only after a frame that kept its mode running.
  std::vector<std::string> order;
  auto front = step(15, 0, [&](Ctx*) {
    order.push_back("step");
    post_irq([&](Ctx*) { order.push_back("irq"); });
  });
  next_line_->body([&](Ctx* k) {
    order.push_back("line");
    std::string line;
    if (!lines_.empty()) {
      line = lines_.front();
      lines_.erase(lines_.begin());
    }
    put_str(k->r[3], line);
  });
  lines_ = {"frontend", "frontend"};
  run_main();
  EXPECT_EQ(order, (std::vector<std::string>{"line", "step", "irq", "line", "step", "irq",
                                             "line"}));
}

TEST_F(GuestMainTest, AnUnmatchedFirstLineCallsAddressZero) {
  lines_ = {"nothing like a mode"};
  try {
    run_main();
    FAIL() << "main returned";
  } catch (const DispatchFailure& e) {
    EXPECT_NE(std::string(e.what()).find("no function at 00000000"), std::string::npos);
  }
}

TEST_F(GuestMainTest, PlayersHomePauseAndPointerLevels) {
  struct Case {
    uint32_t scene, play_state, trig0, home0, in_play0, level0, pause_refused;
    uint32_t want_stamp, want_home_menu, want_pause, want_level0, want_pointer_updates;
    bool player1_served;
  } cases[] = {
      {6, 0, 0, 1, 1, 2, 0, 1, 0, 0, 2, 0, false},   // Home in scene 6: stamp only, P1 skipped
      {2, 5, 0, 1, 1, 2, 0, 1, 0, 0, 2, 0, false},   // play state 5: stamp only
      {2, 0, 0, 1, 1, 2, 0, 0, 1, 0, 2, 0, false},   // Home menu
      {5, 0, 0x200, 0, 1, 2, 0, 0, 0, 1, 2, 0, false},  // pause
      {5, 0, 0x200, 0, 1, 2, 1, 0, 0, 0, 2, 0, true},   // pause refused
      {4, 0, 0x200, 0, 1, 2, 0, 0, 0, 0, 2, 0, true},   // not scene 5
      {5, 0, 0x200, 0, 2, 2, 0, 0, 0, 0, 2, 0, true},   // in-play word not 1
      {3, 0, 0x40, 0, 1, 4, 0, 0, 0, 0, 4, 1, true},    // level up at 4: unchanged
      {3, 0, 0x40, 0, 1, 1, 0, 0, 0, 0, 2, 1, true},
      {3, 0, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 1, true},    // level down at 0: unchanged
      {3, 0, 0x80, 0, 1, 3, 0, 0, 0, 0, 2, 1, true},
      {3, 0, 0x40, 0, 0, 3, 0, 0, 0, 0, 3, 0, true},    // not in play: nothing
  };
  for (const Case& k : cases) {
    fakes_.clear();
    fake_all({kGameStartup, kBootFileRead, kDebugPrint, kInputUpdate, kRumbleUpdate,
              kPlayerActivityStamp, kHomeMenuRun, kPauseOverlayRun, kPointerUpdate,
              kFrameCountNext, kBootOptionsParse, kAssertFail, kFrameEndResetCheck});
    lines_ = {"game"};
    auto s = step(16, 0);
    put_u32(kSceneIndex, k.scene);
    put_u32(kPlaySceneState, k.play_state);
    put_u32(kPauseRefused, k.pause_refused);
    put_u32(kControllerRecords, 1);
    put_u32(kControllerRecords + 20, k.trig0);
    put_u32(kControllerRecords + 24, k.home0);
    put_u32(kPlayerTable + 0x18, k.in_play0);
    put_u32(kPointerLevels, k.level0);
    // Player 1 asks to move its level down.
    put_u32(kControllerRecords + 32, 1);
    put_u32(kControllerRecords + 32 + 20, 0x80);
    put_u32(kPlayerTable + 1376 + 0x18, 1);
    put_u32(kPointerLevels + 4, 3);
    run_main();
    EXPECT_EQ(fake(kPlayerActivityStamp).count(), k.want_stamp) << k.scene << "/" << k.trig0;
    EXPECT_EQ(fake(kHomeMenuRun).count(), k.want_home_menu) << k.scene << "/" << k.trig0;
    EXPECT_EQ(fake(kPauseOverlayRun).count(), k.want_pause) << k.scene << "/" << k.trig0;
    EXPECT_EQ(R32(kPointerLevels), k.want_level0) << k.scene << "/" << k.trig0;
    EXPECT_EQ(R32(kPointerLevels + 4), k.player1_served ? 2u : 3u) << k.scene << "/" << k.trig0;
    EXPECT_EQ(fake(kPointerUpdate).count(), k.want_pointer_updates + (k.player1_served ? 1 : 0));
    if (k.home0) {
      EXPECT_EQ(R32(kControllerRecords + 24), 0u);
    }
  }
}

TEST_F(GuestMainTest, WaitsHoldTheStepUntilTheGatesOpen) {
  int sleeps = 0;
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    ++sleeps;
    if (sleeps == 1) {
      EXPECT_EQ(k->r[4], 100 * kTicksPerMs);  // message wait
      W32(kMessageWait, 0);
    }
    if (sleeps == 2) W32(kControllerNotice, 0);
    if (sleeps == 3) W32(kHomeMenuActive, uint32_t(-1));  // negative counts as open
  });
  put_u32(kMessageWait, 1);
  put_u32(kControllerNotice, 1);
  put_u32(kHomeMenuActive, 1);
  put_u32(kHomeRequest, 1);
  lines_ = {"game"};
  auto s = step(16, 0, [&](Ctx*) { EXPECT_EQ(sleeps, 3); });
  run_main();
  EXPECT_EQ(s->count(), 1u);
  EXPECT_EQ(fake(kFrameEndResetCheck).count(), 2u);
  EXPECT_EQ(fake(kHomeMenuRun).count(), 1u) << "the Home request is served in the wait";
  EXPECT_EQ(R32(kHomeRequest), 0u);
}

TEST_F(GuestMainTest, DriveWaitHoldsWhileTheStateIsAboveTwoUnsigned) {
  struct Case {
    uint32_t drive, home_request;
    bool waits;
  } cases[] = {{2, 1, false}, {3, 0, true}, {0xFFFFFFFF, 1, true}};  // -1 compares above 2
  for (const Case& k : cases) {
    fakes_.clear();
    fake_all({kGameStartup, kBootFileRead, kDebugPrint, kInputUpdate, kRumbleUpdate,
              kPlayerActivityStamp, kHomeMenuRun, kPauseOverlayRun, kPointerUpdate,
              kFrameCountNext, kBootOptionsParse, kAssertFail, kFrameEndResetCheck});
    std::vector<uint32_t> sleeps;
    Fake sleep(kOSSleepTicks, [&](Ctx* t) { sleeps.push_back(t->r[4]); });
    put_u32(kDriveState, k.drive);
    put_u32(kHomeRequest, k.home_request);
    put_u32(kHomeMenuObject, 0x80600000);
    lines_ = {"game"};
    auto s = step(16, 0);
    run_main();
    EXPECT_EQ(s->count(), 1u);
    if (k.waits) {
      // One 50-microsecond sleep; the drive query (ready) then ends the wait.
      EXPECT_EQ(sleeps, std::vector<uint32_t>{50 * (243000000u / 4 / 125000) / 8}) << k.drive;
      EXPECT_EQ(fake(kFrameEndResetCheck).count(), 1u);
      EXPECT_EQ(R32(kDriveState), 0u);
      EXPECT_EQ(fake(kHomeMenuRun).count(), k.home_request);
      if (k.home_request) {
        EXPECT_EQ(fake(kHomeMenuRun).call(0).arg(0), 0x80600000u);
      }
      EXPECT_EQ(R32(kHomeRequest), 0u);
    } else {
      EXPECT_TRUE(sleeps.empty());
      EXPECT_EQ(fake(kFrameEndResetCheck).count(), 0u);
      EXPECT_EQ(R32(kDriveState), k.drive);
      EXPECT_EQ(R32(kHomeRequest), k.home_request) << "served only inside a wait";
    }
  }
}

TEST_F(GuestMainTest, ParameterLineSetsNumbersAndSwitches) {
  put_str(0x8019787D, "%*s %d %d %s %s");
  put_str(0x8019789C, "no");
  put_str(0x801978A2, "on");
  struct Case {
    const char* line;
    uint32_t a, b;
    uint8_t switch_a, switch_b;
  } cases[] = {{"session 3 7 NOSOUND ON", 3, 7, 0, 1},
               {"session 12 1 yes off", 12, 1, 1, 0},
               {"session 5", 5, 0, 1, 0}};
  for (const Case& k : cases) {
    lines_ = {k.line};
    put_u32(kModeNumberB, 0);
    auto s = step(7, 0);
    run_main();
    EXPECT_EQ(s->count(), 1u);
    EXPECT_EQ(R32(kModeNumberA), k.a) << k.line;
    EXPECT_EQ(R32(kModeNumberB), k.b) << k.line;
    EXPECT_EQ(R8(kModeSwitchA), k.switch_a) << k.line;
    EXPECT_EQ(R8(kModeSwitchB), k.switch_b) << k.line;
  }
  lines_ = {"options fast"};
  auto s = step(8, 0);
  run_main();
  ASSERT_EQ(fake(kBootOptionsParse).count(), 1u);
}
}  // namespace
