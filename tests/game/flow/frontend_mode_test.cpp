/*
 * Drives frontend_mode_step one frame at a time through three phases: the first call, which picks
 * a start screen and starts the loader thread; the steady frames, which read input, draw the
 * current screen and time transitions; and the ending, which frees widgets, pushes a line and
 * returns 0. The fixture fakes the step's neighbours, takes the time from now_ and selects the
 * phase through guest words such as kFrontendStarted and kPendingStart. Fakes keep their counts
 * across the steps of a test, so many checks are relative to a count taken just before a step.
 */
#include "game/flow/frontend_mode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/draw2d/ranking_board.h"
#include "game/flow/game_mode.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/save_block.h"
#include "game/frontend/selection_step.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/select_scene.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/debug_print.h"
#include "game/text/bitmap_text.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_names.h"
#include "game/video/movie_quad_draw.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/clock.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_state.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
using namespace flow;
namespace msr = frontend::menu_screen_record;
namespace ctl = video::controller_record;
constexpr uint32_t kGetTime = os::OSGetTime, kAssert = video::assert_fail;
// kRumbleStop is the address of menu_screen_reset, so a count of it below is a count of screen
// resets, and its argument is the screen that was reset.
constexpr uint32_t kRumbleStop = frontend::menu_screen_reset,
                   kBuild = frontend::menu_build_from_definition;
constexpr uint32_t kRecordsCheck = frontend::save_block_records_check,
                   kItemsLayout = frontend::menu_items_layout;
constexpr uint32_t kCollect = frontend::save_block_collect_records,
                   kItemsRefresh = frontend::menu_items_refresh;
constexpr uint32_t kTextSetup = frontend::frontend_text_setup,
                   kRecordsClear = scenes::game_records_clear,
                   kLangTexts = frontend::menu_language_texts;
constexpr uint32_t kTextAlloc = text::text_alloc, kFontSelect = text::font_select,
                   kTextFree = text::text_free;
constexpr uint32_t kSoundResume = sound::sound_resume_all, kInput = video::input_update,
                   kCue = sound::sound_play_cue_c;
// kTimedOverlay is the address of aim_input_update. The step calls it on a normal frame, so an
// unchanged count shows that a step ended early.
constexpr uint32_t kTimedOverlay = video::aim_input_update, kFrameBegin = video::frame_begin,
                   kFrameEnd = video::frame_end;
constexpr uint32_t kMovieC = video::movie_accessor_c, kMovieFrames = video::movie_frame_count,
                   kMovieSetFrame = video::movie_object_set_frame;
constexpr uint32_t kMovieDraw = video::movie_quad3d_draw_b,
                   kScreenStep = frontend::menu_screen_step, kCursor = video::player_cursor_draw;
// kRumbleUpdate is the address of menu_pointer_step, which receives the pointer position as its
// third and fourth arguments.
constexpr uint32_t kSaveStep = frontend::frontend_save_screen_step,
                   kRumbleUpdate = frontend::menu_pointer_step,
                   kSelect = frontend::menu_select_step;
constexpr uint32_t kPanelDestroy = draw2d::texture_panel_destroy, kDebugPrint = sys::debug_print;
constexpr uint32_t kRemoteRumbleStop = video::remote_rumble_stop,
                   kSetMode = scenes::game_record_set_mode;
constexpr uint32_t kPushLine = sys::boot_file_push_line;
constexpr uint32_t kCtl = video::kControllerRecords, kAim = video::kPlayerAimRecords;
// The guest's timer runs at a quarter of the bus clock: 243,000,000 / 4 / 1000 = 60,750 ticks per
// millisecond. It must agree with the bus clock word set in SetUp.
constexpr uint32_t kTicksPerMs = 243'000'000 / 4 / 1000;

// Works for an index equal to the screen count too, which gives the address just past the table;
// some tests plant a record there.
uint32_t screen(uint32_t i) { return frontend::kMenuScreenTable + msr::kSize * i; }

class FrontendModeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(boot::kBusClockWord, 243'000'000);
    // With this divisor a frame of 250 ms counts as 0.25, and the transition time of 1.0 below is
    // one second.
    put_f32(kFrontendFrameDivisor, 1000.0f);  // ms per frame unit
    put_f32(kFrontendZero, 0.0f);
    put_f32(kFrontendOne, 1.0f);
    put_f32(kFrontendFar, 100.0f);
    put_f32(kFrontendHomeDelay, 50.0f);
    put_f32(kFrontendTransitionTime, 1.0f);  // transition duration
    put_f32(kFrontendOldScreenScale, 2.0f);
    put_f32(kViewWidth, 640.0f);
    put_f32(kViewHeight, 480.0f);
    put_u32(kFrameTickLimit, 1000 * kTicksPerMs);
    // Kinds from 100 up match none of the kinds the step searches for, and marking the screens
    // built keeps the build pass idle. A test then changes just the screens it is about.
    for (uint32_t i = 0; i < frontend::kMenuScreenCount; ++i) {
      put_u32(screen(i) + msr::kScreenKind, 100 + i);
      put_u8(screen(i) + msr::kBuilt, 1);
    }
    for (uint32_t a : {kAssert,
                       kRumbleStop,
                       kRecordsCheck,
                       kItemsLayout,
                       kCollect,
                       kItemsRefresh,
                       kTextSetup,
                       kRecordsClear,
                       kLangTexts,
                       kFontSelect,
                       kTextFree,
                       kSoundResume,
                       kInput,
                       kCue,
                       kTimedOverlay,
                       kFrameBegin,
                       kFrameEnd,
                       kMovieC,
                       kMovieFrames,
                       kMovieSetFrame,
                       kMovieDraw,
                       kScreenStep,
                       kCursor,
                       kSaveStep,
                       kRumbleUpdate,
                       kSelect,
                       kPanelDestroy,
                       kDebugPrint,
                       kRemoteRumbleStop,
                       kSetMode,
                       kPushLine})
      fakes[a];
    // Marks the record as built, as the step expects afterwards; without it the same screen would
    // be built again on the next step.
    fakes[kBuild].body([](Ctx* t) { put_u8(t->r[3] + msr::kBuilt, 1); });
    fakes[kTextAlloc].returns(0x81300000);
    // The 64-bit time comes back in two registers, high word in r3 and low word in r4. The high
    // word stays 0, so tests control the low word alone.
    fakes[kGetTime].body([this](Ctx* t) {
      t->r[3] = 0;
      t->r[4] = now_;
    });
    // The text is copied during the call, so a later reuse of the guest buffer cannot change what
    // was recorded.
    fakes[kPushLine].body([this](Ctx* t) { pushed.push_back(get_str(t->r[3])); });
  }
  uint32_t step() { return frontend_mode_step(&c, 0.0f); }
  // Puts the step past its first call, on screen 3. An ending clears kFrontendStarted, so a test
  // that goes on after one has to call this again.
  void started() {
    put_u8(kFrontendStarted, 1);
    put_u32(kMenuCurrentScreen, 3);
  }
  Fakes fakes;
  uint32_t now_ = 0;
  std::vector<std::string> pushed;
};

TEST_F(FrontendModeTest, FirstCallStartsTheLoaderAndWaitsForIt) {
  // Kind 12 marks the start screen and kind 10 the settings screen; screen 6 is left unbuilt to
  // give the build pass one thing to do.
  put_u32(screen(4) + msr::kScreenKind, 12);
  put_u32(screen(5) + msr::kScreenKind, 10);
  put_u8(screen(6) + msr::kBuilt, 0);
  uint32_t widgets[3] = {0x81400000, 0x81400100, 0x81400200};
  // Slots 2 and 3 of the settings screen take the two saved settings and slot 6 the partner
  // setting, which is why the widgets end up with 7, 8 and 9.
  put_words(screen(5) + msr::kItemSlots + 4 * 2, {widgets[0], widgets[1]});  // slots 2 and 3
  put_u32(screen(5) + msr::kItemSlots + 4 * 6, widgets[2]);
  put_u32(kSaveBlock + save_block::kSettingA, 7);
  put_u32(kSaveBlock + save_block::kSettingB, 8);
  put_u32(kSaveBlock + save_block::kStoredCount, 1);
  put_u32(kPartnerSetting, 9);
  // The loader: checks the hand-shake, then sleeps twice and finishes.
  std::vector<uint32_t> seen;
  Fake loader(loader_thread, [&](Ctx* t) {
    // Read inside the thread, so these values prove the order: requests are deferred, loading is
    // flagged and the start screen 4 is chosen before the loader gets to run.
    seen = {R32(kTextureRequestsDeferred), R32(kLoadingInProgress), R32(kMenuCurrentScreen)};
    // The sleep hands control back to the step while kLoaderFinished is still 0. The flag read
    // after it must still be 1, which shows that the step kept waiting.
    os_sleep_ticks(t, 45 * kTicksPerMs);
    seen.push_back(R32(kLoadingInProgress));
    W32(kLoaderFinished, 1);
  });
  EXPECT_EQ(step(), 1u);
  ASSERT_EQ(loader.count(), 1u);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 1, 4, 1}));
  EXPECT_EQ(R32(kLoadingInProgress), 0u);
  EXPECT_EQ(R8(kFrontendStarted), 1u);
  EXPECT_EQ(RS32(frontend::kScreenParamA), -1);
  EXPECT_EQ(R32(frontend::kScreenParamB), 0u);
  EXPECT_EQ(R32(widgets[0] + kMenuWidgetValue), 7u);
  EXPECT_EQ(R32(widgets[1] + kMenuWidgetValue), 8u);
  EXPECT_EQ(R32(widgets[2] + kMenuWidgetValue), 9u);
  EXPECT_EQ(fakes[kRumbleStop].call(0).arg(0), screen(4));
  EXPECT_EQ(fakes[kBuild].call(0).arg(0), screen(6));
  EXPECT_EQ(fakes[kBuild].call(0).arg(1), kMenuDefinitionTable + kMenuDefinitionSize * 6);
  EXPECT_EQ(fakes[kBuild].call(0).arg(2), 6u);
  EXPECT_EQ(R32(kFrontendText), 0x81300000u);
  EXPECT_EQ(fakes[kFontSelect].call(0).arg(1), kFrontendFontName);
  EXPECT_EQ(fakes[kSoundResume].count(), 1u);
  EXPECT_EQ(hle_os_thread_get_base_priority(kLoaderThreadRecord), os::kDefaultPriority);
  // The stack base is the address where the screen table begins. As the stack grows down, the
  // loader's stack lies below the table.
  EXPECT_EQ(R32(kLoaderThreadRecord + os::thread::kStackBase), frontend::kMenuScreenTable);
}

TEST_F(FrontendModeTest, ResumeFlagStartsOnScreenZeroWithoutWaiting) {
  put_u8(kFrontendResumeFlag, 1);
  put_u32(kMenuCurrentScreen, 5);
  // This loader has no body and would not set kLoaderFinished, so a step that waited for it could
  // not return.
  Fake loader(loader_thread);
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(R32(kMenuCurrentScreen), 0u);
  EXPECT_EQ(fakes[kLangTexts].count(), 1u);
  EXPECT_EQ(loader.count(), 0u) << "the loader has not run yet";
  EXPECT_EQ(R8(kFrontendResumeFlag), 0u);
}

TEST_F(FrontendModeTest, FirstStartWithoutSaveSwitchesToScreen15) {
  // kStoredCount is not set here, while the first-call test sets it to 1. That leads to another
  // route: the alternative start screen of kind 7 is chosen first and then replaced by the screen
  // of kind 15.
  put_u32(screen(2) + msr::kScreenKind, 7);  // the alternative start screen
  put_u32(screen(8) + msr::kScreenKind, 15);
  put_u8(kFrontendAltChosen, 1);
  put_u32(kSaveBlock + save_block::kStartCount, 5);
  put_u32(kTextsToSetUp, 1);
  put_u32(kLoaderFinished, 1);
  Fake loader(loader_thread, [](Ctx*) { W32(kLoaderFinished, 1); });
  put_u32(kLoaderFinished, 0);
  step();
  EXPECT_EQ(R32(kSaveBlock + save_block::kStartCount), 15u);
  EXPECT_EQ(R32(kSaveBlock + save_block::kStoredCount), 15u);
  EXPECT_EQ(R32(kMenuCurrentScreen), 8u);
  // The two resets show that order: screen 2 as the chosen start, then screen 8, which ends up as
  // the current one.
  EXPECT_EQ(fakes[kRumbleStop].call(0).arg(0), screen(2));
  EXPECT_EQ(fakes[kRumbleStop].call(1).arg(0), screen(8));
  EXPECT_EQ(RS32(frontend::kScreenParamB), -1);
  EXPECT_EQ(fakes[kRecordsClear].count(), 1u);
  EXPECT_EQ(fakes[kRecordsCheck].count(), 2u);
  EXPECT_EQ(fakes[kTextSetup].count(), 3u);
  EXPECT_EQ(R8(kSavePhaseActive), 1u);
  EXPECT_EQ(fakes[kAssert].count(), 2u) << "no settings screen, twice";
  EXPECT_EQ(R8(kFrontendAltChosen), 0u);
}

// The search, the build pass and the ending's release each reach the last of the 17 screens.
TEST_F(FrontendModeTest, TheLastScreenIsFoundBuiltAndFreed) {
  // Index 16 of 17 screens; a loop that stopped one short would miss it in any of the three
  // passes.
  constexpr uint32_t kLast = frontend::kMenuScreenCount - 1;
  put_u32(screen(kLast) + msr::kScreenKind, 12);  // the start kind
  Fake loader(loader_thread, [](Ctx*) { W32(kLoaderFinished, 1); });
  step();
  EXPECT_EQ(R32(kMenuCurrentScreen), kLast);
  ASSERT_EQ(fakes[kRumbleStop].count(), 1u);
  EXPECT_EQ(fakes[kRumbleStop].call(0).arg(0), screen(kLast));

  started();  // on screen 3, which is built
  put_u8(screen(kLast) + msr::kBuilt, 0);
  step();
  ASSERT_EQ(fakes[kBuild].count(), 1u);
  EXPECT_EQ(fakes[kBuild].call(0).arg(0), screen(kLast));
  EXPECT_EQ(fakes[kBuild].call(0).arg(2), kLast);

  Fake dtor(0x80600000);
  // A widget's first word points to its vtable, and the destructor is the word at +8 there. The
  // fake at that address stands in for it.
  const uint32_t widget = 0x81600000, vtable = 0x81600100;
  put_u32(widget, vtable);
  put_u32(vtable + 8, 0x80600000);
  // The record begins with the item count, followed directly by the slots, so this is one item in
  // slot 0.
  put_words(screen(kLast), {1, widget});
  put_u8(frontend::kPendingStart, 1);
  EXPECT_EQ(step(), 0u);
  ASSERT_EQ(dtor.count(), 1u);
  EXPECT_EQ(dtor.call(0).arg(0), widget);
  EXPECT_EQ(R32(screen(kLast) + msr::kItemCount), 0u);
  EXPECT_EQ(R32(screen(kLast) + msr::kItemSlots), 0u);
  EXPECT_EQ(R8(screen(kLast) + msr::kBuilt), 0u);
}

// No screen of the start kind: the current screen stays and nothing is reset (the reset of
// index -1 wrote into the record before the table).
TEST_F(FrontendModeTest, AStartKindNoScreenHasLeavesTheCurrentScreen) {
  put_u32(kMenuCurrentScreen, 3);
  // A start kind planted right behind the table. A search running one record too far would find it
  // and report index 17 instead of nothing.
  put_u32(screen(frontend::kMenuScreenCount) + msr::kScreenKind, 12);  // past the table
  put_u8(screen(frontend::kMenuScreenCount) + msr::kBuilt, 1);
  Fake loader(loader_thread, [](Ctx*) { W32(kLoaderFinished, 1); });
  step();
  EXPECT_EQ(fakes[kRumbleStop].count(), 0u);
  EXPECT_EQ(R32(kMenuCurrentScreen), 3u);
  EXPECT_GE(fakes[kAssert].count(), 1u) << "the failed search is reported";
}

// The first screen is a screen like the others: the start kind and the settings found there.
TEST_F(FrontendModeTest, TheFirstScreenIsFoundForTheStartAndTheSettings) {
  struct Case {
    uint32_t start, settings;  // screens of the start kind (12) and of the settings kind (10)
  } cases[] = {{0, 5}, {4, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.start << " " << k.settings);
    // Wipes the kinds left by the case before; otherwise the screens of the first case would still
    // match in the second.
    for (uint32_t i = 0; i < frontend::kMenuScreenCount; ++i)
      put_u32(screen(i) + msr::kScreenKind, 100 + i);
    put_u32(screen(k.start) + msr::kScreenKind, 12);
    put_u32(screen(k.settings) + msr::kScreenKind, 10);
    const uint32_t widget = 0x81400000;
    put_u32(screen(k.settings) + msr::kItemSlots + 4 * 2, widget);
    put_u32(widget + kMenuWidgetValue, 0);
    put_u32(kSaveBlock + save_block::kSettingA, 7);
    // These two words send the step through its first call again, including the wait for a new
    // loader.
    put_u8(kFrontendStarted, 0);
    put_u32(kLoaderFinished, 0);
    put_u32(kMenuCurrentScreen, 3);
    Fake loader(loader_thread, [](Ctx*) { W32(kLoaderFinished, 1); });
    const size_t resets = fakes[kRumbleStop].count();
    step();
    EXPECT_EQ(R32(kMenuCurrentScreen), k.start);
    ASSERT_EQ(fakes[kRumbleStop].count(), resets + 1);
    EXPECT_EQ(fakes[kRumbleStop].calls().back().arg(0), screen(k.start));
    EXPECT_EQ(R32(widget + kMenuWidgetValue), 7u);
    // Empties the slot so that no screen of this case still leads to the widget when the next case
    // runs.
    put_u32(screen(k.settings) + msr::kItemSlots + 4 * 2, 0);
  }
}

TEST_F(FrontendModeTest, TheScreenLogNamesTheTableEnd) {
  LogCapture log;
  put_u32(screen(frontend::kMenuScreenCount - 1) + msr::kScreenKind, 12);
  frontend_screen_log(int32_t(frontend::kMenuScreenCount - 1), true);
  // The count itself, 17, is the first index outside the table. It and -1 must be named as such
  // and not looked up, whereas 16 still prints its kind.
  frontend_screen_log(int32_t(frontend::kMenuScreenCount), true);
  frontend_screen_log(-1, true);
  const std::string text = log.text();
  EXPECT_NE(text.find("screen 16 (kind 12)"), std::string::npos) << text;
  EXPECT_NE(text.find("screen 17 (outside the screen table)"), std::string::npos) << text;
  EXPECT_NE(text.find("screen -1 (outside the screen table)"), std::string::npos) << text;
}

TEST_F(FrontendModeTest, FrameTimeAndStallLimit) {
  struct Case {
    uint32_t prev, now, limit_ms;
    float frame;
  };
  const Case cases[] = {
      {0, 250 * kTicksPerMs, 1000, 0.25f},
      {0, 1000 * kTicksPerMs, 1000, 1.0f},  // at the limit: still a frame
      {0xFFFFFFFFu - kTicksPerMs + 1, 2 * kTicksPerMs, 1000, 0.003f},  // low word wraps
      {0, 1500 * kTicksPerMs, 1000, 0.0f},                             // a stall: no jump
  };
  started();
  for (const Case& k : cases) {
    put_u32(kFrontendTimeLow, k.prev);
    put_u32(kFrameTickLimit, k.limit_ms * kTicksPerMs);
    now_ = k.now;
    size_t n = fakes[kSaveStep].count();
    step();
    EXPECT_EQ(float(fakes[kSaveStep].call(n).farg(0)), k.frame);
    // The new time is stored even after a stall, whose frame counts as 0; the next frame is then
    // measured from here and the lost time is not made up later.
    EXPECT_EQ(R32(kFrontendTimeLow), k.now);
  }
}

TEST_F(FrontendModeTest, SteadyFrameDrawsInOrder) {
  started();
  put_u32(kFrontendMovie, 0x81500000);
  put_u8(kFrontendMovieStarted, 1);
  put_bytes(kMovieColour, {10, 20, 30});
  put_u32(0x81500000 + video::movie_quad::kFrame, 99);
  fakes[kMovieFrames].returns(100);
  // Drops calls recorded before the step, so that the list below holds this frame alone.
  fake_call_order().clear();
  EXPECT_EQ(step(), 1u);
  // The whole order of a frame, with the GX and matrix calls left in for the reader. They are
  // filtered out before the comparison and checked through gx_call_names() instead.
  std::vector<uint32_t> want = {kGetTime,       kInput,          kTimedOverlay,       kFrameBegin,
                                gx::GXSetZMode, mtx::C_MTXOrtho, gx::GXSetProjection, kMovieC,
                                kMovieFrames,   kMovieSetFrame,  kMovieDraw,          kScreenStep,
                                kCursor,        gx::GXSetZMode,  gx::GXSetBlendMode,  kFrameEnd,
                                kSaveStep,      kRumbleUpdate};
  std::vector<uint32_t> got;
  for (uint32_t a : fake_call_order()) got.push_back(a);
  // The GX and matrix stand-ins are the real ones, so they do not appear among the fakes.
  std::vector<uint32_t> fakes_only;
  for (uint32_t a : want)
    if (a != gx::GXSetZMode && a != mtx::C_MTXOrtho && a != gx::GXSetProjection &&
        a != gx::GXSetBlendMode)
      fakes_only.push_back(a);
  EXPECT_EQ(got, fakes_only);
  EXPECT_EQ(gx_call_names(), (std::vector<std::string>{"GXSetZMode", "GXSetProjection",
                                                       "GXSetZMode", "GXSetBlendMode"}));
  EXPECT_EQ(gx_state().proj_type, 1u) << "orthographic";
  EXPECT_EQ(gx_state().proj[0], 2.0f / 640.0f);
  const FakeCall& d = fakes[kMovieDraw].call(0);
  // Registers r3 to r7: the movie, its colour 10, 20, 30 as stored at kMovieColour, and 255 as the
  // last argument.
  EXPECT_EQ(std::vector<uint32_t>(d.r + 3, d.r + 8),
            (std::vector<uint32_t>{0x81500000, 10, 20, 30, 255}));
  EXPECT_EQ(R32(kMoviePollCounter), 1u);
  EXPECT_EQ(fakes[kScreenStep].call(0).arg(0), screen(3));
  EXPECT_EQ(fakes[kScreenStep].call(0).farg(0), 0.0);
  // The movie is polled every fourth frame.
  for (int i = 0; i < 4; ++i) step();
  // Steps 1 and 5 poll the movie and steps 2 to 4 do not, which makes two polls in five steps.
  EXPECT_EQ(fakes[kMovieC].count(), 2u);
  // Nothing drawn while a notice suspends drawing.
  put_u32(kControllerNotice, 1);
  size_t b = fakes[kFrameBegin].count();
  step();
  EXPECT_EQ(fakes[kFrameBegin].count(), b);
}

TEST_F(FrontendModeTest, TransitionEndsWhenItsTimeIsReached) {
  started();
  put_u8(kMenuTransitionActive, 1);
  put_u32(kMenuNextScreen, 9);
  // 0.75 plus this frame's 0.25 is exactly the duration of 1.0, so the transition has to end when
  // the time is reached, not when it is passed.
  put_f32(kMenuTransitionTime, 0.75f);
  now_ = 250 * kTicksPerMs;  // 0.25: exactly the duration
  step();
  ASSERT_EQ(fakes[kScreenStep].count(), 2u);
  EXPECT_EQ(fakes[kScreenStep].call(0).arg(0), screen(3));
  EXPECT_EQ(fakes[kScreenStep].call(0).farg(0), 2.0);  // old: 2 * p, p = 1
  EXPECT_EQ(fakes[kScreenStep].call(1).arg(0), screen(9));
  EXPECT_EQ(fakes[kScreenStep].call(1).farg(0), 0.0);
  EXPECT_EQ(R8(kMenuTransitionActive), 0u);
  EXPECT_EQ(R32(kMenuCurrentScreen), 9u);
  // The save step already gets the new screen, so the switch happens after the two screens are
  // drawn and before the save step of the same frame.
  EXPECT_EQ(fakes[kSaveStep].call(0).arg(0), screen(9));

  // Mid-way: p = 0.5 / 1.
  put_u8(kMenuTransitionActive, 1);
  put_u32(kMenuNextScreen, 2);
  put_f32(kMenuTransitionTime, 0.25f);
  now_ += 250 * kTicksPerMs;
  step();
  // Half way, the old screen gets 2 x 0.5 = 1.0 and the new one 500, which fits (1 - 0.5) x 1000
  // just as the 0 at the end fits p = 1. Calls 2 and 3 belong to this step, since the first one
  // made two.
  EXPECT_EQ(fakes[kScreenStep].call(2).farg(0), 1.0);
  EXPECT_EQ(fakes[kScreenStep].call(3).farg(0), 500.0);
  EXPECT_EQ(R32(kMenuCurrentScreen), 9u);
}

TEST_F(FrontendModeTest, CursorPositionAndSelectionBits) {
  struct Case {
    uint32_t pointer;
    int32_t mode_a;
    uint8_t shows;
    int32_t x, y;
  };
  const Case cases[] = {
      {2, -1, 1, 321, 123}, {1, -1, 1, -200, -200}, {2, 0, 1, -200, -200}, {2, -1, 0, -200, -200}};
  started();
  put_words(kAim, {321, 123});
  for (const Case& k : cases) {
    put_u32(kCtl + ctl::kPointerValid, k.pointer);
    put_u32(frontend::kScreenParamA, uint32_t(k.mode_a));
    put_u8(screen(3) + msr::kPointerEnabled, k.shows);
    size_t n = fakes[kCursor].count();
    step();
    EXPECT_EQ(fakes[kCursor].call(n).farg(0), double(k.x));
    EXPECT_EQ(fakes[kCursor].call(n).farg(1), double(k.y));
    EXPECT_EQ(fakes[kRumbleUpdate].call(n).arg(2), uint32_t(k.x));
    EXPECT_EQ(fakes[kRumbleUpdate].call(n).arg(3), uint32_t(k.y));
  }
  // One selection call is made per handled bit, lowest first. 0x2000 is set as well but has no
  // call, so the list ends at 4096.
  put_u32(kCtl + ctl::kPressed, 0x3005);  // bits 1, 4, 4096 and 8192
  step();
  std::vector<uint32_t> bits;
  for (const FakeCall& k : fakes[kSelect].calls()) bits.push_back(k.arg(2));
  EXPECT_EQ(bits, (std::vector<uint32_t>{1, 4, 4096}));
  // Hidden cursor: neither drawn nor fed to the rumble.
  put_u8(kCursorHiddenA, 1);
  size_t n = fakes[kCursor].count(), r = fakes[kRumbleUpdate].count();
  step();
  EXPECT_EQ(fakes[kCursor].count(), n);
  EXPECT_EQ(fakes[kRumbleUpdate].count(), r);
}

TEST_F(FrontendModeTest, EndingFreesWidgetsAndPushesTheChosenLine) {
  struct Case {
    uint8_t play, alt;
    std::string line;
  };
  put_str(kFrontendPlayLineFormat, "play");
  put_str(kFrontendAltLineFormat, "alt %d");
  // With both flags set the play line wins, and exactly one line is pushed.
  const Case cases[] = {{1, 0, "play"}, {0, 1, "alt 42"}, {1, 1, "play"}};
  for (const Case& k : cases) {
    started();
    pushed.clear();
    Fake dtor(0x80600000);
    uint32_t widget = 0x81600000, vtable = 0x81600100;
    put_u32(widget, vtable);
    put_u32(vtable + 8, 0x80600000);
    // A count of 3, then the slots: widget, empty, widget, and a fourth one beyond the count. The
    // empty slot is skipped, so the destructor runs twice.
    put_words(screen(4), {3, widget, 0, widget, widget});  // the slot past the count: not freed
    put_u32(frontend::kScreenParamA, 2);
    put_u32(frontend::kScreenParamB, 3);
    put_u32(kFrontendAltValue, 42);
    put_u32(kTextureRequestsDeferred, 1);
    put_u8(frontend::kPendingStart, k.play);
    put_u8(kFrontendAltChosen, k.alt);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(pushed, std::vector<std::string>{k.line});
    ASSERT_EQ(dtor.count(), 2u);
    EXPECT_EQ(dtor.call(0).arg(0), widget);
    EXPECT_EQ(dtor.call(0).arg(1), 1u);
    EXPECT_EQ(R32(screen(4) + msr::kItemCount), 0u);
    EXPECT_EQ(R32(screen(4) + msr::kItemSlots), 0u);
    // The slot past the count keeps its pointer: clearing, like freeing, stops at the count.
    EXPECT_EQ(R32(screen(4) + msr::kItemSlots + 4 * 3), widget);
    EXPECT_EQ(R8(screen(4) + msr::kBuilt), 0u);
    EXPECT_EQ(R8(kFrontendStarted), 0u);
    EXPECT_EQ(R32(kTextureRequestsDeferred), 0u);
    EXPECT_EQ(R32(kFrontendText), 0u);
  }
  // Two calls for three endings, matching the two rows with the play flag; the remote rumble is
  // stopped in all three.
  ASSERT_EQ(fakes[kSetMode].count(), 2u);
  EXPECT_EQ(fakes[kSetMode].call(0).arg(0), 2u);
  EXPECT_EQ(fakes[kSetMode].call(0).arg(1), 2u);
  EXPECT_EQ(fakes[kRemoteRumbleStop].count(), 3u);
  EXPECT_EQ(fakes[kTextFree].call(0).arg(1), 1u);
}

TEST_F(FrontendModeTest, HiddenSequenceSteps) {
  started();
  put_u32(kMenuCurrentScreen, 6);
  put_u32(kCtl + ctl::kConnected, 1);
  const uint32_t generic = 0x80050100;  // a step handler inside the function
  // One handler per state, ten in all: state 0 disarms, state 1 is the clearing step, states 2 to
  // 8 share an address inside the function, and state 9 is the final one.
  put_words(kMenuSequenceHandlers,
            {kMenuSequenceDisarm, kMenuSequenceStepClearing, generic, generic, generic, generic,
             generic, generic, generic, kMenuSequenceFinal});
  auto press = [&](uint32_t bits) {
    put_u32(kCtl + ctl::kPressed, bits);
    step();
  };
  press(kMenuSequenceArm);
  EXPECT_EQ(R32(kMenuSequenceArmed), 1u);
  EXPECT_EQ(R32(kMenuSequenceState), 1u);
  // The extra 0x1 shows the difference of the clearing step: its own bit is taken out of kPressed
  // before selection runs, so selection sees 1 alone.
  press(kMenuSequenceSteps[1] | 0x1);  // the clearing step removes its bit
  EXPECT_EQ(R32(kMenuSequenceState), 2u);
  EXPECT_EQ(fakes[kSelect].calls().back().arg(2), 1u);
  EXPECT_EQ(R32(kCtl + ctl::kPressed), 0x1u);
  // Seven correct presses take the state from 2 to 9, where the last button is awaited.
  for (uint32_t s = 2; s <= 8; ++s) press(kMenuSequenceSteps[s]);
  EXPECT_EQ(R32(kMenuSequenceState), 9u);
  press(kMenuSequenceFinalSecond);
  EXPECT_EQ(R32(kSequenceFlagB), 1u);
  EXPECT_EQ(R32(kMenuSequenceArmed), 0u);
  EXPECT_EQ(R32(kMenuSequenceState), 0u);
  ASSERT_EQ(fakes[kCue].count(), 1u);
  EXPECT_EQ(fakes[kCue].call(0).arg(0), kLoaderFirstSoundFile + kMenuSequenceCueSecond);

  // A wrong button disarms; a state above 9 disarms.
  press(kMenuSequenceArm);
  // After arming, the state is 1 and this bit is not the one it expects, so the sequence has to
  // start over.
  press(0x00800000);
  EXPECT_EQ(R32(kMenuSequenceArmed), 0u);
  put_u32(kMenuSequenceArmed, 1);
  // The table ends at state 9, so a state of 10 must disarm without a look into the table.
  put_u32(kMenuSequenceState, 10);
  press(0x1);
  EXPECT_EQ(R32(kMenuSequenceArmed), 0u);
  // Not on screen 6: nothing happens.
  put_u32(kMenuCurrentScreen, 5);
  press(kMenuSequenceArm);
  EXPECT_EQ(R32(kMenuSequenceArmed), 0u);
  // A handler outside the function is called and the step ends there.
  put_u32(kMenuCurrentScreen, 6);
  put_u32(kMenuSequenceArmed, 1);
  put_u32(kMenuSequenceState, 3);
  // Byte 12 is entry 3, the handler for the state set just above.
  put_u32(kMenuSequenceHandlers + 12, 0x80600400);
  Fake outside(0x80600400);
  size_t o = fakes[kTimedOverlay].count();
  press(0x1);
  EXPECT_EQ(outside.count(), 1u);
  EXPECT_EQ(fakes[kTimedOverlay].count(), o);
  // The function's extent ends before the word just past it.
  const uint32_t next = uint32_t(frontend_mode_step) + kFrontendModeStepSize;
  Fake after(next);
  put_u32(kMenuSequenceArmed, 1);
  put_u32(kMenuSequenceState, 3);
  put_u32(kMenuSequenceHandlers + 12, next);
  press(0x1);
  EXPECT_EQ(after.count(), 1u);
  EXPECT_EQ(fakes[kTimedOverlay].count(), o);
}

TEST_F(FrontendModeTest, HomeMenuEnabledAfterTheDelay) {
  started();
  // A limit far above the delays used here, so that none of these frames is taken for a stall and
  // counted as 0.
  put_u32(kFrameTickLimit, 100'000 * kTicksPerMs);
  put_f32(kFrontendFrameDivisor, 1.0f);  // one unit per ms
  put_u32(kFrontendTimeLow, 0);
  struct Case {
    uint32_t ms;
    uint32_t enabled;
    float time;
  };
  // The time adds up as 30, 30 + 19 = 49 and 49 + 1 = 50. Reaching the delay of 50 enables the
  // menu, and the 10 ms after that are no longer added.
  const Case cases[] = {{30, 0, 30.0f}, {19, 0, 49.0f}, {1, 1, 50.0f}, {10, 1, 50.0f}};
  now_ = 0;
  for (const Case& k : cases) {
    now_ += k.ms * kTicksPerMs;
    step();
    EXPECT_EQ(R32(video::kHomeMenuAllowed), k.enabled) << k.ms;
    EXPECT_EQ(RF32(kHomeDelayTime), k.time) << k.ms;
  }
  // A time at the delay adds no more and enables nothing: it is not below the delay.
  put_u32(video::kHomeMenuAllowed, 0);
  now_ += 10 * kTicksPerMs;
  step();
  EXPECT_EQ(R32(video::kHomeMenuAllowed), 0u);
  EXPECT_EQ(RF32(kHomeDelayTime), 50.0f);
}
}  // namespace
