/*
 * Tests the program's main loop, its start-up, the background thread that shows disc and notice
 * screens, and the small routines they lean on. These parts talk through shared words in guest
 * memory: button callbacks raise request bytes, the reset check reads them, main stalls while a
 * wait word is set, and the background thread clears such a word when its screen is dismissed.
 * Neighbouring routines are replaced by fakes that record their calls. Where a loop waits, a
 * scripted sleep or input fake changes a word in the middle of it so that the loop can end.
 */
#include "game/flow/main_module.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "formats/game/flow/script_files.h"
#include "game/draw2d/overlay2d.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_table.h"
#include "game/flow/test_modes.h"
#include "game/flow/test_view/test_view.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/pause_overlay.h"
#include "game/frontend/save_messages.h"
#include "game/math/trig.h"
#include "game/play/players.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/clock.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/text/loading_screen.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "game/video/video_setup.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"
#include "sdk/home_menu/home_menu.h"
#include "sdk/os/buttons.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

namespace ctl = video::controller_record;
constexpr uint32_t kSoundTableOpB = sound::sound_table_op_b,
                   kSoundPauseAll = sound::sound_pause_all,
                   kSoundResumeAll = sound::sound_resume_all;
constexpr uint32_t kFrameBegin = video::frame_begin, kFrameEnd = video::frame_end;
constexpr uint32_t kLoadingScreenDrawQuads = text::loading_screen_draw_quads,
                   kLoadingScreenDraw = text::loading_screen_draw;
constexpr uint32_t kViSetBlack = vi::vi_set_black_screen, kViFlush = vi::VIFlush,
                   kViWait = vi::VIWaitForRetrace;
constexpr uint32_t kHotRestart = os::os_hot_restart, kResetToSystem = os::os_reset_to_system,
                   kStandby = os::os_shutdown_to_standby;
constexpr uint32_t kOSGetTime = os::OSGetTime, kOSSleepTicks = os::OSSleepTicks;
constexpr uint32_t kInputUpdate = video::input_update,
                   kPlayerActivityStamp = video::player_activity_stamp;
constexpr uint32_t kFormat = crt::format_into_buffer, kTextLayout = text::text_layout_string;
constexpr uint32_t kTextForLanguage = frontend::language_index_get,
                   kRumbleStop = video::remote_rumble_stop;
constexpr uint32_t kCtl = video::kControllerRecords;
constexpr uint32_t kDriveState = sys::kDvdDriveStateLast;
constexpr uint32_t kHomeRequestWord = flow::kHomeRequest, kHomeMenu = flow::kHomeMenuObject;
// Just an address to recognise in recorded arguments; nothing is stored behind it here.
constexpr uint32_t kFont = 0x80500000;
// The time base ticks at a quarter of the bus clock, so this is 60750 ticks per millisecond. SetUp
// stores the same bus clock in guest memory, so that the sleeps computed by the code under test
// can be compared with multiples of this value.
constexpr uint32_t kTicksPerMs = 243000000 / 4 / 1000;

// Ends a guest routine that never returns, from inside one of its calls.
struct StopRoutine {};

// Base of the other fixtures below. It owns the recording fakes by address, so a test can look one
// up after the call. Tests that check counts or first calls per case clear the map between cases,
// so that call(0) and count() refer to the current one.
class FlowMainTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(boot::kBusClockWord, 243000000);
    put_u32(kFontObject, kFont);
  }
  // Fakes that only record, for every neighbour a test does not script.
  void fake_all(std::initializer_list<uint32_t> addrs) {
    for (uint32_t a : addrs) fakes_[a] = std::make_unique<Fake>(a);
  }
  // at() throws for an address that was not faked, so a wrong lookup fails loudly instead of
  // reporting zero calls.
  Fake& fake(uint32_t a) { return *fakes_.at(a); }
  std::map<uint32_t, std::unique_ptr<Fake>> fakes_;
};

// Each shim keeps its first argument, adds its fixed category as the second and hands back what
// the target leaves in r3. The free shims are checked for the returned value in the same way as
// the allocating ones.
TEST_F(FlowMainTest, AllocatorShimsForwardWithTheirHeapCategory) {
  struct Case {
    uint32_t shim, target, category;
  } cases[] = {{kit_alloc_shim_alloc_4, sys::mem_alloc, 4},
               {kit_alloc_shim_free_4, sys::mem_free, 4},
               {kit_alloc_shim_alloc_8, sys::mem_alloc, 8},
               {kit_alloc_shim_free_8, sys::mem_free, 8},
               {kit_alloc_shim_alloc_11, sys::mem_alloc, 11},
               {kit_alloc_shim_free_11, sys::mem_free, 11},
               {kit_alloc_shim_alloc32_12, sys::mem_alloc_align32, 12},
               {kit_alloc_shim_free_alt_12, sys::mem_free_alt, 12}};
  for (const Case& k : cases) {
    // Scoped to the iteration: a later case fakes the same target again, and its count has to
    // start from zero.
    Fake target(k.target);
    target.returns(0x90001000);
    // The shims are a table here: each is called by its address with r3 = the size or block.
    call(&c, k.shim, 0x1234u);
    ASSERT_EQ(target.count(), 1u) << std::hex << k.shim;
    EXPECT_EQ(target.call(0).arg(0), 0x1234u);
    EXPECT_EQ(target.call(0).arg(1), k.category) << std::hex << k.shim;
    EXPECT_EQ(c.r[3], 0x90001000u);
  }
}

// The callbacks do no work beyond raising a byte, and the bytes are independent: a reset leaves
// the power request alone. frame_end_reset_check acts on them later.
TEST_F(FlowMainTest, ButtonCallbacksOnlySetTheirRequestBytes) {
  reset_callback(&c);
  EXPECT_EQ(R8(kResetRequest), 1);
  EXPECT_EQ(R8(kPowerRequest), 0);
  power_callback(&c);
  EXPECT_EQ(R8(kPowerRequest), 1);
}

// A request that is fully served calls kSoundTableOpB, draws two last frames, turns the screen
// black and leaves through one of three exits. Power goes to standby. For a reset the last drive
// state decides: 5 and -3 return to the system, while 4, 6 and 11 do a hot restart.
TEST_F(FlowMainTest, FrameEndResetCheckServesResetAndPower) {
  struct Case {
    uint8_t reset, power;
    uint32_t stops_menu;
    int32_t drive;
    std::vector<uint32_t> calls;
  };
  const std::vector<uint32_t> final_frames = {kFrameBegin,
                                              kLoadingScreenDrawQuads,
                                              kFrameEnd,
                                              kFrameBegin,
                                              kLoadingScreenDrawQuads,
                                              kFrameEnd,
                                              kViSetBlack,
                                              kViFlush,
                                              kViWait};
  // Builds an expected order from its first and last call, since the nine calls between them are
  // the same for each exit.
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
      {1, 0, 1, 5, {kSoundTableOpB}},  // only the menu stops
      {1, 1, 1, 5,
       [&] {
         // With both requests raised and the reset limited to the menu, the reset part makes its
         // single call and the power part still runs. That is why kSoundTableOpB stands twice at
         // the front.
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
    // The stop counter runs on over the cases, so the difference is checked and not the total.
    uint32_t stops_before = home_menu_state().stops;
    frame_end_reset_check(&c);
    EXPECT_EQ(fake_call_order(), k.calls) << int(k.reset) << int(k.power) << k.drive;
    EXPECT_EQ(home_menu_state().stops - stops_before, k.reset && k.stops_menu ? 1u : 0u);
    if (!k.calls.empty() && k.calls.back() == kResetToSystem) {
      EXPECT_EQ(fake(kResetToSystem).call(0).arg(0), 0u);
    }
    // More than one call means that the final frames were drawn; the menu-only case has a lone
    // kSoundTableOpB and no frame to inspect.
    if (k.calls.size() > 1) {
      EXPECT_EQ(fake(kLoadingScreenDrawQuads).call(0).arg(0), kFont);
      EXPECT_EQ(fake(kViSetBlack).call(0).arg(0), 1u);
    }
    EXPECT_EQ(R8(kResetRequest), k.reset) << "request bytes are never cleared";
    fakes_.clear();
  }
}

// The phase is the counter modulo 4 and picks the loading text, but the counter itself is stored
// unwrapped: 7 becomes 8, not 0. The remainder keeps its sign, so -6 gives -2, which matches no
// text. The elapsed time must exceed 500 ms, hence no advance at exactly 500 x 60750 ticks.
TEST_F(FlowMainTest, TextOverlayStepAdvancesThePhaseAfter500Ms) {
  struct Case {
    uint32_t elapsed_ms_extra_ticks;  // ticks past the last stamp
    int32_t counter;
    uint32_t loading;
    int32_t want_counter;
    uint32_t want_phase_text;  // 0: nothing formatted
  } cases[] = {
      {500 * kTicksPerMs, 6, 1, 6, kLoadingText0 + 2 * kLoadingTextStride},  // 500 ms: phase 2
      {501 * kTicksPerMs, 6, 1, 7, kLoadingText0 + 3 * kLoadingTextStride},  // step to 7, phase 3
      {501 * kTicksPerMs, 3, 1, 4, kLoadingText0},                           // wraps to phase 0
      {501 * kTicksPerMs, 7, 0, 8, 0},  // not loading: nothing drawn
      {10, -6, 1, -6, 0},               // negative phase: nothing formatted
      {10, -8, 1, -8, kLoadingText0},   // -8 % 4 == 0
  };
  for (const Case& k : cases) {
    fake_call_order().clear();
    // The current time has 5 in its high word while the stored stamp has 0x77. The low words alone
    // give the small elapsed times that the cases name; a 64-bit difference would be far off. So
    // the table also shows that the high word is stored but takes no part in the comparison.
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
    text_overlay_step(&c);
    EXPECT_EQ(RS32(kPhaseCounter), k.want_counter);
    // Both halves of the stamp are rewritten when the counter moves; a remaining 0x77 shows that
    // the old stamp was kept.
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
    // The layout depends on loading alone. For counter -6 no text is formatted, yet the buffer is
    // still laid out as it stands.
    EXPECT_EQ(fake(kTextLayout).count(), k.loading ? 1u : 0u);
    if (k.loading) {
      const FakeCall& lay = fake(kTextLayout).call(0);
      EXPECT_EQ(std::vector<uint32_t>(
                    {lay.arg(0), lay.arg(1), lay.arg(2), lay.arg(3), lay.arg(4), lay.arg(5)}),
                std::vector<uint32_t>({kFont, kStartupText, 290, 220, 0, 0}));
      EXPECT_EQ(fake(kLoadingScreenDraw).call(0).arg(0), kFont);
    }
    // Input is polled once per call, loading or not.
    EXPECT_EQ(fake(kInputUpdate).count(), 1u);
    fakes_.clear();
  }
}

// One call serves one request: the scan stops at the first player whose Home word is set, clears
// that word and stamps the activity. The second player's request stays in memory and is picked up
// by the next call.
TEST_F(FlowMainTest, TextOverlayStepServesTheFirstHomeRequestOnly) {
  fake_all(
      {kOSGetTime, kInputUpdate, kPlayerActivityStamp, kFormat, kTextLayout, kLoadingScreenDraw});
  for (uint32_t i = 0; i < 3; ++i) {
    put_u32(kCtl + ctl::kSize * i + ctl::kConnected, 1);
    put_u32(kCtl + ctl::kSize * i + ctl::kHome, 1);
  }
  text_overlay_step(&c);
  EXPECT_EQ(fake(kPlayerActivityStamp).count(), 1u);
  EXPECT_EQ(R32(kCtl + ctl::kHome), 0u);
  EXPECT_EQ(R32(kCtl + ctl::kSize + ctl::kHome), 1u) << "player 1 not looked at";
  // Player 1's request alone is served.
  text_overlay_step(&c);
  EXPECT_EQ(fake(kPlayerActivityStamp).count(), 2u);
  EXPECT_EQ(R32(kCtl + ctl::kSize + ctl::kHome), 0u);
  // The third record is not a player's.
  text_overlay_step(&c);
  EXPECT_EQ(fake(kPlayerActivityStamp).count(), 2u);
  EXPECT_EQ(R32(kCtl + 2 * ctl::kSize + ctl::kHome), 1u);
}

// The routine pauses the sounds, copies the text into the message buffer and then sleeps in steps
// of 100 ms until someone else clears the word. Here the third sleep clears it, in the place of
// the background thread, which does so when the message is dismissed.
TEST_F(FlowMainTest, MessageWaitHoldsUntilTheWordIsCleared) {
  fake_all({kSoundPauseAll, kSoundResumeAll, kFormat});
  int sleeps = 0;
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    // The 64-bit tick count arrives in a register pair, high word in r3 and low word in r4. 100 ms
    // is 6075000 ticks, so the high word is 0.
    EXPECT_EQ(k->r[3], 0u);
    EXPECT_EQ(k->r[4], 100 * kTicksPerMs);
    if (++sleeps == 3) W32(kMessageWait, 0);
  });
  message_wait_paused(&c, 0x80300000u);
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
    // The sleep and the language lookup are left out of this list because each test scripts its
    // own.
    fake_all({kRumbleStop, kSoundPauseAll, kSoundResumeAll, kFormat, kTextLayout,
              kLoadingScreenDraw, kInputUpdate, frame_end_reset_check});
  }
  // EXPECT_THROW also fails if the thread routine returns by itself.
  void run() { EXPECT_THROW(background_thread(&c, 0u), StopRoutine); }
  std::vector<uint32_t> sleeps_;
};

// The expected sleeps trace one pass: two polls of 10 ms while the drive is in state 6, then 100
// ms after it has recovered, then the 300 ms that close the pass. By that last sleep the Home
// words of the four controller records are cleared, so a press made during the screen does not
// linger.
TEST_F(BackgroundThreadTest, DiscScreenShowsTheLanguageTextUntilTheDriveRecovers) {
  Fake lang(kTextForLanguage);
  lang.returns(1);
  put_u32(kDriveState, 6);
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    sleeps_.push_back(k->r[4]);
    if (sleeps_.size() == 2) W32(kDriveState, 0);           // second poll: the disc is back
    if (k->r[4] == 300 * kTicksPerMs) throw StopRoutine{};  // end of the pass
  });
  for (uint32_t i = 0; i < 4; ++i) put_u32(kCtl + ctl::kSize * i + ctl::kHome, 7);
  // A guard word: if it loses its 7, the clearing loop ran one record too far.
  put_u32(kCtl + 4 * ctl::kSize + ctl::kHome, 7);  // past the four records
  run();
  EXPECT_EQ(fake(kFormat).call(0).arg(0), kStartupText);
  EXPECT_EQ(fake(kFormat).call(0).arg(2), kDiscText1) << "language 1's disc text";
  const FakeCall& lay = fake(kTextLayout).call(0);
  EXPECT_EQ(lay.arg(1), kStartupText);
  EXPECT_EQ(lay.arg(2), 320u);
  EXPECT_EQ(lay.arg(5), 1u);
  EXPECT_EQ(sleeps_, (std::vector<uint32_t>{10 * kTicksPerMs, 10 * kTicksPerMs, 100 * kTicksPerMs,
                                            300 * kTicksPerMs}));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(R32(kCtl + ctl::kSize * i + ctl::kHome), 0u);
  EXPECT_EQ(R32(kCtl + 4 * ctl::kSize + ctl::kHome), 7u);
  EXPECT_EQ(fake(kSoundResumeAll).count(), 1u);
  EXPECT_EQ(fake(frame_end_reset_check).count(), 1u);
}

// The disc and notice screens look at both controllers: the second one's Home press is handed
// on, and its press of 0x400 ends the controller notice.
TEST_F(BackgroundThreadTest, TheScreensServeTheSecondController) {
  Fake lang(kTextForLanguage);
  for (uint32_t i = 0; i < 2; ++i) put_u32(kCtl + ctl::kSize * i + ctl::kConnected, 1);
  put_u32(kDriveState, 6);
  put_u32(kHomeRequestWord, 0);
  // The input fake plays the controller: each poll reports a Home press on the second record.
  fake(kInputUpdate).body([](Ctx*) { W32(kCtl + ctl::kSize + ctl::kHome, 1); });
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    sleeps_.push_back(k->r[4]);
    W32(kDriveState, 0);
    // The limit of 20 stops a screen that is not dismissed from looping forever. The size check at
    // the end of the test tells the two ways out apart.
    if (k->r[4] == 300 * kTicksPerMs || sleeps_.size() > 20) throw StopRoutine{};
  });
  run();
  EXPECT_EQ(R32(kHomeRequestWord), 1u) << "the disc screen's Home press";

  sleeps_.clear();
  put_u32(kHomeRequestWord, 0);
  put_u32(kControllerNotice, 1);
  fake(kInputUpdate).body([](Ctx*) {
    // The Home press is taken back so that this part sees just the button.
    W32(kCtl + ctl::kSize + ctl::kHome, 0);
    W32(kCtl + ctl::kSize + ctl::kPressed, 0x400);
  });
  run();
  EXPECT_EQ(R32(kControllerNotice), 0u) << "ended by the second controller";
  EXPECT_LT(sleeps_.size(), 20u);
}

// The third record is no player's: its Home press and its buttons end no screen.
TEST_F(BackgroundThreadTest, TheScreensIgnoreTheThirdRecord) {
  Fake lang(kTextForLanguage);
  // After four sleeps the words must still hold what the case put there. If the third record were
  // read, its Home press would raise the request word on the disc screen, or its 0x400 would end
  // the controller notice.
  const uint32_t third = kCtl + 2 * ctl::kSize;
  put_u32(third + ctl::kConnected, 1);
  put_u32(third + ctl::kHome, 1);
  put_u32(third + ctl::kPressed, 0x400);
  struct Case {
    int32_t drive;
    uint32_t notice, second;
    const char* screen;
  } cases[] = {{6, 0, 0, "disc"}, {0, 1, 0, "controller notice"}, {0, 0, 1, "second notice"}};
  for (const Case& k : cases) {
    put_u32(kDriveState, uint32_t(k.drive));
    put_u32(kControllerNotice, k.notice);
    put_u32(kSecondNotice, k.second);
    put_u32(kHomeRequestWord, 0);
    sleeps_.clear();
    // Inside this lambda k is the context and hides the case of the same name.
    Fake sleep(kOSSleepTicks, [&](Ctx* k) {
      sleeps_.push_back(k->r[4]);
      if (sleeps_.size() == 4) throw StopRoutine{};
    });
    run();
    EXPECT_EQ(R32(kHomeRequestWord), 0u) << k.screen;
    EXPECT_EQ(R32(kControllerNotice), k.notice) << k.screen;
    EXPECT_EQ(R32(kSecondNotice), k.second) << k.screen;
  }
}

// Language 3 has no text to format, so that step is skipped and the layout runs on whatever the
// buffer already holds. Drive state 11 brings up a screen just as 6 does.
TEST_F(BackgroundThreadTest, UnknownLanguageKeepsTheBufferButStillShowsTheScreen) {
  Fake lang(kTextForLanguage);
  lang.returns(3);
  put_u32(kDriveState, 11);
  Fake sleep(kOSSleepTicks, [&](Ctx*) {
    W32(kDriveState, 0);
    // emplace_back adds a zero and the increment makes it 1, so the left side is true each time.
    // The element is a mere tally mark; the size is the real condition.
    if (++sleeps_.emplace_back() && sleeps_.size() == 2) throw StopRoutine{};
  });
  run();
  EXPECT_EQ(fake(kFormat).count(), 0u);
  EXPECT_EQ(fake(kTextLayout).count(), 1u);
}

// State -1 leads to a screen without a way out. It is drawn once and then the loop just sleeps,
// with no input poll and no reset check. Five sleeps with the state already back at 0 show that a
// recovery is not acted on.
TEST_F(BackgroundThreadTest, FatalScreenStaysForGood) {
  Fake lang(kTextForLanguage);
  lang.returns(4);
  put_u32(kDriveState, uint32_t(-1));
  Fake sleep(kOSSleepTicks, [&](Ctx*) {
    W32(kDriveState, 0);  // even a recovered drive does not leave the screen
    if (++sleeps_.emplace_back() && sleeps_.size() == 5) throw StopRoutine{};
  });
  run();
  EXPECT_EQ(fake(kFormat).call(0).arg(2), kFatalText4);
  EXPECT_EQ(fake(kInputUpdate).count(), 0u);
  EXPECT_EQ(fake(kLoadingScreenDraw).count(), 1u);
  EXPECT_EQ(fake(frame_end_reset_check).count(), 0u);
}

// This screen polls without sleeping until the first controller presses, so the first sleep comes
// after the dismissal and can stop the thread at once. The second controller's press, made at poll
// 1, is still set at polls 2 and 3 and must not count there either.
TEST_F(BackgroundThreadTest, MessageScreenIsDismissedOnlyByTheFirstController) {
  Fake lang(kTextForLanguage);
  put_u32(kMessageWait, 1);
  put_u32(kCtl + ctl::kConnected, 1);
  put_u32(kCtl + ctl::kSize + ctl::kConnected, 1);
  int inputs = 0;
  fake(kInputUpdate).body([&](Ctx*) {
    ++inputs;
    if (inputs == 1) W32(kCtl + ctl::kSize + ctl::kPressed, 0x1);  // second controller: ignored
    if (inputs == 3) W32(kCtl + ctl::kPressed, 0x1);
  });
  Fake sleep(kOSSleepTicks, [&](Ctx*) { throw StopRoutine{}; });
  run();
  EXPECT_EQ(inputs, 3);
  EXPECT_EQ(R32(kMessageWait), 0u);
  EXPECT_EQ(fake(kTextLayout).call(0).arg(1), kMessageText);
  // message_wait_paused has already put the text into kMessageText, so this screen lays it out
  // without formatting anything.
  EXPECT_EQ(fake(kFormat).count(), 0u);
  EXPECT_EQ(fake(kSoundResumeAll).count(), 0u) << "the message wait resumes the sounds";
}

// Notice number n concerns controller record n - 1. Number 2 picks the second text, and its
// dismissal zeroes the connected word of record 1, although the press that dismisses it comes from
// record 0.
TEST_F(BackgroundThreadTest, ControllerNoticeTwoClearsTheSecondRecord) {
  Fake lang(kTextForLanguage);
  put_u32(kControllerNotice, 2);
  put_u32(kCtl + ctl::kConnected, 1);
  fake(kInputUpdate).body([&](Ctx*) { W32(kCtl + ctl::kPressed, 0x400); });
  Fake sleep(kOSSleepTicks, [&](Ctx* k) {
    if (k->r[4] == 300 * kTicksPerMs) throw StopRoutine{};
  });
  put_u32(kCtl + ctl::kSize + ctl::kConnected, 1);
  run();
  EXPECT_EQ(fake(kFormat).call(0).arg(2), kNoticeText2);
  EXPECT_EQ(R32(kControllerNotice), 0u);
  EXPECT_EQ(R32(kCtl + ctl::kSize + ctl::kConnected), 0u) << "record n - 1 = 1 is no longer usable";
  EXPECT_EQ(fake(kSoundResumeAll).count(), 1u);
}

TEST_F(BackgroundThreadTest, SecondNoticeWaitsWhileTheHomeMenuRuns) {
  Fake lang(kTextForLanguage);
  put_u32(kSecondNotice, 1);
  put_u32(kHomeMenuActive, 1);
  put_u32(kCtl + ctl::kConnected, 1);
  // The dismissing press is there from the start, so the notice would end on the first pass if the
  // running menu did not hold it back.
  put_u32(kCtl + ctl::kPressed, 0x8);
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
constexpr uint32_t kVideoRenderModeSelect = video::video_render_mode_select,
                   kVideoFramebuffersAlloc = video::video_framebuffers_alloc,
                   kInputInit = video::input_init, kVideoGxInit = video::video_gx_init,
                   kVideoViInit = video::video_vi_init, kMemNew = sys::mem_new,
                   kFontsInit = text::fonts_init,
                   kLoadingScreenSetValue = text::loading_screen_set_value,
                   kBootSettingsInit = boot_settings_init, kTrigTablesInit = math::trig_tables_init,
                   kHomeMenuSetup = video::home_menu_setup,
                   kTimedOverlayInit = video::aim_input_init,
                   kDraw2dSystemInit = draw2d::draw2d_system_init, kAssertFail = video::assert_fail;

class GameStartupTest : public FlowMainTest {};

// Runs start-up and checks what it leaves for the other routines: three allocated objects, six
// allocator hooks, cleared request and wait words, a live background thread and an installed reset
// callback. Several words are filled with junk beforehand, so that a zero afterwards cannot be
// there by chance.
TEST_F(GameStartupTest, BringsUpServicesAndSetsTheSharedWords) {
  fake_all({kVideoRenderModeSelect, kVideoFramebuffersAlloc, kVideoGxInit, kVideoViInit, kFormat,
            kTextLayout, kLoadingScreenSetValue, kBootSettingsInit, kTrigTablesInit,
            kTimedOverlayInit, kDraw2dSystemInit, kAssertFail});
  Fake input(kInputInit);
  input.returns(1);
  uint32_t next_block = 0x90100000;
  std::vector<uint32_t> sizes;
  // Hands out blocks 0x1000 apart, so a stored pointer tells which allocation it came from: 2640
  // bytes for the font, 244 for the Home menu, 56 for the pause overlay.
  Fake mem_new(kMemNew, [&](Ctx* k) {
    sizes.push_back(k->r[3]);
    k->r[3] = next_block;
    next_block += 0x1000;
  });
  Fake fonts(kFontsInit);  // returns its object
  // The answer lies 4 past the block. The expected 0x90101004 therefore proves that start-up keeps
  // the pointer returned by the set-up call, not the address it allocated.
  Fake home(kHomeMenuSetup, [](Ctx* k) { k->r[3] = k->r[3] + 4; });
  put_u32(video::kRenderModePtr, 0xABCD0000);
  put_u32(kDriveState, 9);
  put_u32(kMessageWait, 9);
  put_u8(kResetRequest, 1);
  put_words(kBackgroundBlock, {1, 2, 3, 4, 0x5EA1ED01});  // and the word past the block
  put_u32(kKitAllocHooks + 24, 0x5EA1ED00);               // the word past the six hooks
  // Start-up creates a thread with the priority of the current one, so the OS layer has to be
  // initialised first.
  hle_OSInit();

  game_startup(&c);

  EXPECT_EQ(sizes, (std::vector<uint32_t>{2640, 244, 56}));
  EXPECT_EQ(R32(kFontObject), 0x90100000u);
  EXPECT_EQ(R32(kHomeMenu), 0x90101004u);
  EXPECT_EQ(home.call(0).arg(1), 0xABCD0000u);
  EXPECT_EQ(R32(kPauseOverlayBlock), 0x90102000u);
  // The two shims of category 12 do not belong to this set of six.
  const uint32_t hooks[] = {kit_alloc_shim_alloc_4,  kit_alloc_shim_free_4,
                            kit_alloc_shim_alloc_8,  kit_alloc_shim_free_8,
                            kit_alloc_shim_alloc_11, kit_alloc_shim_free_11};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(R32(kKitAllocHooks + 4 * i), hooks[i]);
  EXPECT_EQ(R32(kKitAllocHooks + 24), 0x5EA1ED00u);
  EXPECT_EQ(R32(kLoadingInProgress), 2u);
  EXPECT_EQ(R32(kPointerLevels), 2u);
  EXPECT_EQ(R32(kPointerLevels + 4), 2u);
  for (uint32_t w : {kHomeRequestWord, kDriveState, kMessageWait, kControllerNotice, kSecondNotice})
    EXPECT_EQ(R32(w), 0u) << std::hex << w;
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(R32(kBackgroundBlock + 4 * i), 0u);
  EXPECT_EQ(R32(kBackgroundBlock + 16), 0x5EA1ED01u);
  EXPECT_EQ(R8(kResetRequest), 0);
  EXPECT_EQ(R8(sys::kMemFlagByte), 0);
  EXPECT_EQ(fake(kAssertFail).count(), 0u);
  // Start-up text, then the background thread at the boot thread's priority.
  EXPECT_EQ(fake(kFormat).call(0).arg(2), kStartupTextSource);
  EXPECT_EQ(fake(kTextLayout).call(0).arg(0), 0x90100000u);
  EXPECT_EQ(hle_OSIsThreadTerminated(kBackgroundThreadRecord), 0u);
  EXPECT_EQ(hle_OSGetThreadPriority(kBackgroundThreadRecord),
            hle_OSGetThreadPriority(hle_OSGetCurrentThread()));
  // The order of the later set-up calls.
  std::vector<uint32_t> order;
  // Other recorded calls are filtered out, which pins the order of these five without tying it to
  // the rest.
  for (uint32_t a : fake_call_order())
    if (a == kBootSettingsInit || a == kTrigTablesInit || a == kHomeMenuSetup ||
        a == kTimedOverlayInit || a == kDraw2dSystemInit)
      order.push_back(a);
  EXPECT_EQ(order, (std::vector<uint32_t>{kBootSettingsInit, kTrigTablesInit, kHomeMenuSetup,
                                          kTimedOverlayInit, kDraw2dSystemInit}));
  // The reset button now reaches the game's callback through the interrupt queue.
  os_press_reset_button();
  // Pressing the button just queues the interrupt; the callback runs in this check.
  irq_check(&c);
  EXPECT_EQ(R8(kResetRequest), 1);
}

// A zero from the allocator skips the constructor, so neither kFontsInit nor kHomeMenuSetup is
// called on a null block, and zero is what gets stored. Start-up still runs through to its return,
// with the assertion faked.
TEST_F(GameStartupTest, FailedAllocationsLeaveZeroWords) {
  fake_all({kVideoRenderModeSelect, kVideoFramebuffersAlloc, kVideoGxInit, kVideoViInit, kFormat,
            kTextLayout, kLoadingScreenSetValue, kBootSettingsInit, kTrigTablesInit,
            kTimedOverlayInit, kDraw2dSystemInit, kAssertFail, kInputInit, kFontsInit,
            kHomeMenuSetup});
  Fake mem_new(kMemNew);
  mem_new.returns(0);
  hle_OSInit();
  game_startup(&c);
  EXPECT_EQ(R32(kFontObject), 0u);
  EXPECT_EQ(R32(kHomeMenu), 0u);
  EXPECT_EQ(R32(kPauseOverlayBlock), 0u);
  EXPECT_EQ(fake(kFontsInit).count(), 0u);
  EXPECT_EQ(fake(kHomeMenuSetup).count(), 0u);
  EXPECT_EQ(fake(kAssertFail).count(), 1u) << "input_init answered 0";
}

// main, with every neighbour faked and the boot file's lines served from a queue.
class GuestMainTest : public FlowMainTest {
 protected:
  static constexpr uint32_t kFrameTimerStep = sys::frame_timer_step,
                            kBootFileRead = sys::boot_file_read,
                            kBootFileNextLine = sys::boot_file_next_line,
                            kDebugPrint = sys::debug_print,
                            kRumbleUpdate = video::remote_rumble_update,
                            kHomeMenuRun = video::home_menu_run,
                            kPauseOverlayRun = frontend::pause_overlay_run,
                            kPointerUpdate = video::remote_pointer_update,
                            kFrameCountNext = video::video_frame_count_next,
                            kBootOptionsParse = scenes::boot_options_parse;

  void SetUp() override {
    FlowMainTest::SetUp();
    // The name words hold guest addresses, and main compares a line with the strings found there.
    // A test can therefore rename a mode by writing over its string.
    for (int i = 0; i < 17; ++i)
      put_str(script_files::kRunModeNameWords[i], script_files::kRunModeNames[i]);
    put_f64(kFrameTimeLimit, 0.1);
    put_f64(kRumbleTime, 0.25);
    fake_all({game_startup, kBootFileRead, kDebugPrint, kInputUpdate, kRumbleUpdate,
              kPlayerActivityStamp, kHomeMenuRun, kPauseOverlayRun, kPointerUpdate, kFrameCountNext,
              kBootOptionsParse, kAssertFail, frame_end_reset_check});
    // An exhausted queue gives an empty line, which is what makes main return, so a test needs no
    // end marker after its own lines.
    next_line_ = std::make_unique<Fake>(kBootFileNextLine, [this](Ctx* k) {
      std::string line;
      if (!lines_.empty()) {
        line = lines_.front();
        lines_.erase(lines_.begin());
      }
      put_str(k->r[3], line);
    });
    timer_ = std::make_unique<Fake>(kFrameTimerStep, [this](Ctx* k) { k->f[1][0] = frame_time_; });
  }
  // A mode step that runs `frames` frames (returning 1) and then returns 0.
  std::unique_ptr<Fake> step(int mode, int frames, std::function<void(Ctx*)> each = {}) {
    // The lambda is copied into the fake, so the count lives behind a shared pointer that the
    // copies have in common. The comparison uses the count before the increment: with frames = 2
    // the step answers 1, 1, 0 and is called three times.
    auto counter = std::make_shared<int>(0);
    return std::make_unique<Fake>(script_files::kRunModeSteps[mode], [=](Ctx* k) {
      if (each) each(k);
      k->r[3] = (*counter)++ < frames ? 1 : 0;
    });
  }
  void run_main() { main(&c); }

  std::vector<std::string> lines_;
  double frame_time_ = 1.0 / 60;
  std::unique_ptr<Fake> next_line_, timer_;
};

// Start-up and the reading of the boot file still take place; the empty line is found after them
// and no mode step is entered.
TEST_F(GuestMainTest, AnEmptyFirstLineEndsAtOnce) {
  auto s = step(16, 1);
  run_main();
  EXPECT_EQ(s->count(), 0u);
  EXPECT_EQ(fake(game_startup).count(), 1u);
  EXPECT_EQ(fake(kBootFileRead).call(0).arg(0), kBootFileName);
  EXPECT_EQ(c.r[1], kTestStackTop) << "main's frame is given back";
}

// The comparison covers as many characters as the shorter of line and name has. So "ca" and
// "cameraXYZ" find the same mode, and "frontend mode" matches in spite of its extra word. "g"
// would fit "game", mode 16, as well, but mode 6 comes earlier in the table and wins.
TEST_F(GuestMainTest, LinesMatchOverTheShorterLengthInTableOrder) {
  struct Case {
    const char* line;
    int mode;
  } cases[] = {{"ca", 2}, {"camera3d", 2}, {"cameraXYZ", 2}, {"game", 16}, {"frontend mode", 15},
               {"g", 6},  {"fox", 5},      {"savetest", 11}, {"alpha", 0}};
  for (const Case& k : cases) {
    lines_ = {k.line};
    std::vector<std::unique_ptr<Fake>> steps;
    // With each of the seventeen steps faked, a wrong choice shows up as a count on another mode
    // instead of running real code.
    for (int m = 0; m < 17; ++m) steps.push_back(step(m, 0));
    run_main();
    for (int m = 0; m < 17; ++m)
      EXPECT_EQ(steps[m]->count(), m == k.mode ? 1u : 0u) << k.line << " mode " << m;
  }
  // The first match ends the search, the table's first mode's too: with the second mode's
  // name written the same, "alpha" still runs the first.
  put_str(script_files::kRunModeNameWords[1], script_files::kRunModeNames[0]);
  lines_ = {"alpha"};
  auto first = step(0, 0), second = step(1, 0);
  run_main();
  EXPECT_EQ(first->count(), 1u);
  EXPECT_EQ(second->count(), 0u);
  EXPECT_EQ(fake(kAssertFail).count(), 0u);
}

// The frontend step runs once, pushes "game" to the front of the queue and ends. The game step
// answers 1, 1, 0. The next line matches nothing, which reports an assertion but leaves the former
// step in place, so game is called a fourth time, answers 0 again, and the empty line ends main.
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
  // The frame count and the parity move just for calls that answered 1. The ending calls of both
  // modes leave them alone.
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
    // Posted from inside the step, the interrupt is still pending when the step answers 0.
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
  // The closing "line" is the empty read that makes main return.
  EXPECT_EQ(order,
            (std::vector<std::string>{"line", "step", "irq", "line", "step", "irq", "line"}));
}

// No earlier mode has left a step to run again, so the step address is still 0 and the call
// through it raises DispatchFailure. In the chaining test the same kind of line falls back on the
// previous step.
TEST_F(GuestMainTest, AnUnmatchedFirstLineCallsAddressZero) {
  lines_ = {"nothing like a mode"};
  try {
    run_main();
    FAIL() << "main returned";
  } catch (const DispatchFailure& e) {
    EXPECT_NE(std::string(e.what()).find("no function at 00000000"), std::string::npos);
  }
}

// Main looks at player 0, then at player 1. A Home press or an opened pause overlay for player 0
// ends that scan, so player 1's level stays at 3; in the other cases it drops to 2. Level changes
// need the in-play word at 1 and stay within 0 to 4, and the pointer update is called even when
// the level is already at its limit.
TEST_F(GuestMainTest, PlayersHomePauseAndPointerLevels) {
  struct Case {
    uint32_t scene, play_state, trig0, home0, in_play0, level0, pause_refused;
    uint32_t want_stamp, want_home_menu, want_pause, want_level0, want_pointer_updates;
    bool player1_served;
  } cases[] = {
      {6, 0, 0, 1, 1, 2, 0, 1, 0, 0, 2, 0, false},      // Home in scene 6: stamp only, P1 skipped
      {2, 5, 0, 1, 1, 2, 0, 1, 0, 0, 2, 0, false},      // play state 5: stamp only
      {2, 0, 0, 1, 1, 2, 0, 0, 1, 0, 2, 0, false},      // Home menu
      {5, 0, 0x200, 0, 1, 2, 0, 0, 0, 1, 2, 0, false},  // pause
      {5, 0, 0x200, 0, 1, 2, 1, 0, 0, 0, 2, 0, true},   // pause refused
      {4, 0, 0x200, 0, 1, 2, 0, 0, 0, 0, 2, 0, true},   // not scene 5
      {5, 0, 0x200, 0, 2, 2, 0, 0, 0, 0, 2, 0, true},   // in-play word not 1
      {3, 0, 0x40, 0, 1, 4, 0, 0, 0, 0, 4, 1, true},    // level up at 4: unchanged
      {3, 0, 0x40, 0, 1, 1, 0, 0, 0, 0, 2, 1, true},
      {3, 0, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 1, true},  // level down at 0: unchanged
      {3, 0, 0x80, 0, 1, 3, 0, 0, 0, 0, 2, 1, true},
      {3, 0, 0x40, 0, 0, 3, 0, 0, 0, 0, 3, 0, true},  // not in play: nothing
  };
  for (const Case& k : cases) {
    fakes_.clear();
    fake_all({game_startup, kBootFileRead, kDebugPrint, kInputUpdate, kRumbleUpdate,
              kPlayerActivityStamp, kHomeMenuRun, kPauseOverlayRun, kPointerUpdate, kFrameCountNext,
              kBootOptionsParse, kAssertFail, frame_end_reset_check});
    lines_ = {"game"};
    // The step ends on its first call, so each case makes a single pass over the players.
    auto s = step(16, 0);
    namespace pr = play::player_record;
    put_u32(flow::kCurrentScene, k.scene);
    put_u32(scenes::kPlayState, k.play_state);
    put_u32(kPauseRefused, k.pause_refused);
    put_u32(kCtl + ctl::kConnected, 1);
    put_u32(kCtl + ctl::kPressed, k.trig0);
    put_u32(kCtl + ctl::kHome, k.home0);
    put_u32(play::kPlayerTable + pr::kState, k.in_play0);
    put_u32(kPointerLevels, k.level0);
    // Player 1 asks to move its level down.
    put_u32(kCtl + ctl::kSize + ctl::kConnected, 1);
    // Player 1 is in play and presses the same button in each case, so its level shows whether the
    // scan got past player 0.
    put_u32(kCtl + ctl::kSize + ctl::kPressed, 0x80);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, 1);
    put_u32(kPointerLevels + 4, 3);
    // The third record is no player's: its Home press is not served.
    put_u32(kCtl + 2 * ctl::kSize + ctl::kConnected, 1);
    put_u32(kCtl + 2 * ctl::kSize + ctl::kHome, 1);
    run_main();
    EXPECT_EQ(fake(kPlayerActivityStamp).count(), k.want_stamp) << k.scene << "/" << k.trig0;
    EXPECT_EQ(fake(kHomeMenuRun).count(), k.want_home_menu) << k.scene << "/" << k.trig0;
    EXPECT_EQ(fake(kPauseOverlayRun).count(), k.want_pause) << k.scene << "/" << k.trig0;
    EXPECT_EQ(R32(kPointerLevels), k.want_level0) << k.scene << "/" << k.trig0;
    EXPECT_EQ(R32(kPointerLevels + 4), k.player1_served ? 2u : 3u) << k.scene << "/" << k.trig0;
    // Player 1 adds one update to those of player 0: where player 0 goes from 3 to 2, the total is
    // 1 + 1 = 2.
    EXPECT_EQ(fake(kPointerUpdate).count(), k.want_pointer_updates + (k.player1_served ? 1 : 0));
    // The Home word is cleared even where the press does no more than stamp the activity.
    if (k.home0) {
      EXPECT_EQ(R32(kCtl + ctl::kHome), 0u);
    }
    EXPECT_EQ(R32(kCtl + 2 * ctl::kSize + ctl::kHome), 1u) << k.scene << "/" << k.trig0;
  }
}

// The gates are passed one after another: message wait, controller notice, Home menu. Each sleep
// opens the gate that holds main at that moment, and the step must not run before the third. Three
// sleeps but two reset checks mean that one of the waits does without the check.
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
  put_u32(kHomeRequestWord, 1);
  lines_ = {"game"};
  auto s = step(16, 0, [&](Ctx*) { EXPECT_EQ(sleeps, 3); });
  run_main();
  EXPECT_EQ(s->count(), 1u);
  EXPECT_EQ(fake(frame_end_reset_check).count(), 2u);
  EXPECT_EQ(fake(kHomeMenuRun).count(), 1u) << "the Home request is served in the wait";
  EXPECT_EQ(R32(kHomeRequestWord), 0u);
}

// State 2 runs straight through and 3 waits. Because the comparison is unsigned, the negative
// states wait as well: -1 reads as 0xFFFFFFFF.
TEST_F(GuestMainTest, DriveWaitHoldsWhileTheStateIsAboveTwoUnsigned) {
  struct Case {
    uint32_t drive, home_request;
    bool waits;
  } cases[] = {{2, 1, false}, {3, 0, true}, {0xFFFFFFFF, 1, true}};  // -1 compares above 2
  for (const Case& k : cases) {
    fakes_.clear();
    fake_all({game_startup, kBootFileRead, kDebugPrint, kInputUpdate, kRumbleUpdate,
              kPlayerActivityStamp, kHomeMenuRun, kPauseOverlayRun, kPointerUpdate, kFrameCountNext,
              kBootOptionsParse, kAssertFail, frame_end_reset_check});
    std::vector<uint32_t> sleeps;
    Fake sleep(kOSSleepTicks, [&](Ctx* t) { sleeps.push_back(t->r[4]); });
    put_u32(kDriveState, k.drive);
    put_u32(kHomeRequestWord, k.home_request);
    // A recognisable pointer, so the check further down can show that the Home menu is run on the
    // stored object.
    put_u32(kHomeMenu, 0x80600000);
    lines_ = {"game"};
    auto s = step(16, 0);
    run_main();
    EXPECT_EQ(s->count(), 1u);
    // The expected tick count follows the integer steps of the conversion: 60750000 / 125000 =
    // 486, 50 x 486 = 24300, and 24300 / 8 = 3037 with the half dropped. Dividing in another order
    // could round differently.
    if (k.waits) {
      // One 50-microsecond sleep; the drive query (ready) then ends the wait.
      EXPECT_EQ(sleeps, std::vector<uint32_t>{50 * (243000000u / 4 / 125000) / 8}) << k.drive;
      EXPECT_EQ(fake(frame_end_reset_check).count(), 1u);
      // The wait writes the queried state back, so 3 or -1 turns into 0; without a wait the word
      // keeps its value.
      EXPECT_EQ(R32(kDriveState), 0u);
      EXPECT_EQ(fake(kHomeMenuRun).count(), k.home_request);
      if (k.home_request) {
        EXPECT_EQ(fake(kHomeMenuRun).call(0).arg(0), 0x80600000u);
      }
      EXPECT_EQ(R32(kHomeRequestWord), 0u);
    } else {
      EXPECT_TRUE(sleeps.empty());
      EXPECT_EQ(fake(frame_end_reset_check).count(), 0u);
      EXPECT_EQ(R32(kDriveState), k.drive);
      EXPECT_EQ(R32(kHomeRequestWord), k.home_request) << "served only inside a wait";
    }
  }
}

// After the mode name come two numbers and two words. The first word turns kModeSwitchA off if it
// begins with the stored prefix "no"; the second turns kBootWord2Flag on if it begins with "on".
// Letter case does not matter, and a missing word counts as no match, which gives 1 and 0.
TEST_F(GuestMainTest, ParameterLineSetsNumbersAndSwitches) {
  put_str(kModeParamsFormat, script_files::kModeParamsFormat);
  put_str(kModeWord1Prefix, "no");
  put_str(kBootWord2Prefix, "on");
  struct Case {
    const char* line;
    uint32_t a, b;
    uint8_t switch_a, switch_b;
  } cases[] = {{"session 3 7 NOSOUND ON", 3, 7, 0, 1},
               {"session 12 1 yes off", 12, 1, 1, 0},
               {"session 5", 5, 0, 1, 0}};
  for (const Case& k : cases) {
    lines_ = {k.line};
    // "session 5" supplies no second number. Zeroing the word here keeps the 1 of the case before
    // from deciding that check.
    put_u32(kModeNumberB, 0);
    auto s = step(7, 0);
    run_main();
    EXPECT_EQ(s->count(), 1u);
    EXPECT_EQ(R32(kModeNumberA), k.a) << k.line;
    EXPECT_EQ(R32(kModeNumberB), k.b) << k.line;
    EXPECT_EQ(R8(kModeSwitchA), k.switch_a) << k.line;
    EXPECT_EQ(R8(kBootWord2Flag), k.switch_b) << k.line;
  }
  lines_ = {"options fast"};
  auto s = step(8, 0);
  run_main();
  // The fakes were not cleared after the session lines, so a count of 1 also shows that those
  // lines do not reach the options parser.
  ASSERT_EQ(fake(kBootOptionsParse).count(), 1u);
}

// The two words of a parameter line go to 32-byte buffers on main's stack (after its 128-byte
// line buffer): each keeps its first 31 characters, and nothing past the buffers is written,
// however long the words of the line are.
TEST_F(GuestMainTest, ParameterLineWordsKeepWhatFitsTheirBuffers) {
  put_str(kModeParamsFormat, script_files::kModeParamsFormat);
  put_str(kModeWord1Prefix, "ab");
  put_str(kBootWord2Prefix, "cd");
  struct Case {
    // The lengths lie around the limit of 31 characters plus the terminator: 31 fits exactly and
    // 32 loses its last character. The longest line has 12 + 111 + 1 + 1 = 125 characters and
    // still fits the 128-byte line buffer.
    size_t len_a, len_b;
  } cases[] = {{31, 31}, {32, 5}, {40, 70}, {5, 105}, {111, 1}};
  for (const Case& k : cases) {
    const std::string a = "AB" + std::string(k.len_a - 2, 'x');
    // A one-letter word is shorter than the prefix "cd" and must not match. Mode names differ
    // here, since they are compared over the shorter length.
    const std::string b = k.len_b >= 2 ? "cd" + std::string(k.len_b - 2, 'Y') : "c";
    lines_ = {"session 4 9 " + a + " " + b};
    ASSERT_LT(lines_[0].size(), 128u);
    mem_fill(kTestStackTop, 0x5A, 0x100);  // the caller's part of the stack
    std::string got_a, got_b;
    auto s = step(7, 0, [&](Ctx* k) {
      // The buffers exist just while main's frame is live, so they are read from inside the step.
      // The first word lies at 8 + 128 = 136 from the stack pointer and the second 32 bytes later,
      // at 168.
      const uint32_t words = k->r[1] + 8 + 128;  // main's frame: line, then the two words
      got_a = get_str(words);
      got_b = get_str(words + 32);
    });
    run_main();
    SCOPED_TRACE(lines_.empty() ? "" : lines_[0]);
    auto lower = [](std::string t) {
      for (char& ch : t) ch = char(std::tolower(uint8_t(ch)));
      return t;
    };
    // Main stores the words in lower case, so the expected text is cut to 31 characters and
    // lowered before the comparison.
    EXPECT_EQ(got_a, lower(a.substr(0, 31)));
    EXPECT_EQ(got_b, lower(b.substr(0, 31)));
    EXPECT_EQ(R32(kModeNumberA), 4u);
    EXPECT_EQ(R32(kModeNumberB), 9u);
    EXPECT_EQ(R8(kModeSwitchA), 0u) << "the first word begins with ab";
    EXPECT_EQ(R8(kBootWord2Flag), k.len_b >= 2 ? 1u : 0u) << "the second word begins with cd";
    // The stack grows downwards, so a word written far past its buffer would climb out of main's
    // frame into this pattern.
    EXPECT_EQ(get_bytes(kTestStackTop, 0x100), std::vector<uint8_t>(0x100, 0x5A));
    EXPECT_EQ(c.r[1], kTestStackTop);
  }
}
}  // namespace
