/*
 * Runs the scene manager, the per-frame step around it and the mode's set-up on guest memory, with
 * the routines they call replaced by fakes. A test writes the scene request, flags and player
 * records as guest words, makes one call, then checks the words left behind, the arguments the
 * fakes recorded and the order they ran in, which the fakes share in one list. The first fixture
 * runs the real manager with fake scene hooks at made-up code addresses. The second puts fakes in
 * place of the manager and the set-up, so that just the frame around them is under test. Hooks
 * must exist before a step reaches a scene whose hook addresses were installed.
 */
#include "game/flow/game_mode.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_popup.h"
#include "game/flow/attract.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_frame.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/awards.h"
#include "game/play/hud_slots.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/jobs.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/clock.h"
#include "runtime/frames.h"
#include "runtime/irq.h"
#include "sdk/gx/gx.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/log_capture.h"

namespace {
using namespace flow;
namespace gr = game_record;
namespace pr = play::player_record;
// Neighbours of the scene manager.
constexpr uint32_t kGameStatsCountD = scenes::game_stats_add_time,
                   kDraw2dFlush = draw2d::draw2d_flush, kFlowFill = flow_setup_table_fill,
                   kOverlayListDraw = draw2d::overlay_list_draw,
                   kOverlayListClear = draw2d::overlay_list_clear,
                   kPlayerChangeTexts = player_change_texts,
                   kCounterStatusTexts = counter_status_texts, kFrameStats = frame_stats_update,
                   kOverlay2dDrawB = draw2d::overlay2d_draw_b,
                   kScreenQuadsReset = draw2d::screen_quads_reset,
                   kScreenQuadAdd = draw2d::screen_quad_add,
                   kOverlay2dDraw = draw2d::overlay2d_draw,
                   kTimedOverlayUpdate = video::aim_input_update,
                   kControllerIsActive = video::controller_is_active,
                   kTextureFreePixels = draw2d::texture_free_pixels,
                   kFrameBegin = video::frame_begin, kFrameEnd = video::frame_end,
                   kPushLine = sys::boot_file_push_line,
                   kOverlayObjectDraw = video::overlay_object_draw,
                   kCursorDraw = video::player_cursor_draw, kTextOverlayStep = text_overlay_step,
                   kPlayerStart = play::player_start, kPlayerStartAlt = play::player_start_alt,
                   kAwardBonus = play::player_award_bonus,
                   kStatusOverlay = effects::status_display_draw_overlay,
                   kStatusRandomize = effects::status_display_randomize,
                   kEmptyB = sys::empty_function_b, kRumbleStep = video::rumble_pattern_step,
                   kSoundTableOpB = sound::sound_table_op_b, kSoundLoad = sound::sound_file_load,
                   kSoundUnload = sound::sound_file_unload,
                   kScreenElementRun = play::screen_element_callback_run,
                   kHudTrigger = play::hud_trigger, kCullMode = gx::GXSetCullMode;

// The two player records lie one after the other, so the second starts one record size past the
// first.
constexpr uint32_t kPlayer0 = play::kPlayerTable, kPlayer1 = play::kPlayerTable + pr::kSize;
constexpr uint32_t kBusClock = 243'000'000;
// The clock runs at a quarter of the bus clock: 243,000,000 / 4 / 1000 gives 60,750 ticks to a
// millisecond.
constexpr uint64_t kTicksPerMs = kBusClock / 4 / 1000;

// Scene hooks faked at free code addresses: scene s gets enter/update/draw/exit at
// kHookBase + 0x100 * s + {0, 4, 8, 12}.
constexpr uint32_t kHookBase = 0x80600000;
// `which` is a byte offset, not an index: hook_addr(6, 8) is 0x80600608, the draw hook of scene 6.
uint32_t hook_addr(uint32_t s, uint32_t which) { return kHookBase + 0x100 * s + which; }

// Base for the tests that call the real manager. The fakes in `n` live as long as the test, so
// their call counts add up over repeated steps unless a test compares differences.
class GameModeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The phase times are divided by a value taken from this word; left at 0 they would come out
    // as 0.
    put_u32(boot::kBusClockWord, kBusClock);
  }
  // Installs scene s with the hooks named by `mask` (bit 0 enter, 1 update, 2 draw, 3 exit).
  void scene(uint32_t s, unsigned mask) {
    // A clear bit writes 0, which the manager takes as no hook, so a second call for the same
    // scene replaces its earlier set. For scene 6 and mask 0x5 the four words become 0x80600600,
    // 0, 0x80600608 and 0.
    for (uint32_t w = 0; w < 4; ++w)
      put_u32(kSceneTable + scene_hooks::kSize * s + 4 * w,
              (mask >> w) & 1 ? hook_addr(s, 4 * w) : 0);
  }
  // The manager is handed the address of the request, not its value, so the word has to be stored
  // first. It may be changed by the step, and the tests read it back from there.
  void step(uint32_t request, float dt = 0.5f) {
    put_u32(kRequestedScene, request);
    step_result = phase_manager_step(&c, kRequestedScene, dt);
  }
  // The manager's answer: 1 while the mode goes on, 0 once the quit scene is requested.
  uint32_t step_result = 0;
  // Neighbours whose calls would otherwise leave the code under test. Tests look one up by its
  // address to read its arguments or give it a body.
  FakeSet n{kGameStatsCountD,   kDraw2dFlush,        kOverlayListDraw,  kOverlayListClear,
            kPlayerChangeTexts, kCounterStatusTexts, kFrameStats,       kOverlay2dDrawB,
            kScreenQuadsReset,  kScreenQuadAdd,      kOverlay2dDraw,    kTimedOverlayUpdate,
            kTextureFreePixels, kStatusOverlay,      kEmptyB,           kRumbleStep,
            kSoundLoad,         kSoundUnload,        kScreenElementRun, kHudTrigger,
            kStatusRandomize,   kAwardBonus,         kPlayerStartAlt};
};

// Must stay where it was built: the update fakes hold a pointer to this object and read
// update_result at the time of the call, so a test may change it between steps.
struct Hooks {
  // One fake per hook of scenes 0..12 (only those installed are ever reached).
  std::vector<std::unique_ptr<Fake>> f;
  // What the update hooks return in r3, which the manager can take as the next scene request.
  uint32_t update_result = 0;
  Hooks() {
    for (uint32_t s = 0; s < 13; ++s)
      for (uint32_t w = 0; w < 4; ++w) {
        f.push_back(std::make_unique<Fake>(hook_addr(s, 4 * w)));
        // Index 1 is the update hook, at offset 4; the other three are given no return value.
        if (w == 1) f.back()->body([this](Ctx* c) { c->r[3] = update_result; });
      }
  }
  // Takes the same byte offset as hook_addr: at(6, 12) is f[4 * 6 + 3], the exit hook of scene 6.
  Fake& at(uint32_t s, uint32_t which) { return *f[4 * s + which / 4]; }
};

// The overlay list is emptied before the old scene leaves, and the screen quads are reset between
// the new scene's enter and update hooks, so what enter does comes before the reset and what
// update adds comes after it.
TEST_F(GameModeTest, SceneChangeRunsExitEnterUpdateDrawInOrder) {
  Hooks h;
  // Equal to the request, so the update hook asks for no further change and the request word still
  // reads 7 afterwards.
  h.update_result = 7;
  scene(6, 0xF);
  scene(7, 0xF);
  put_u32(flow::kCurrentScene, 6);
  step(7, 0.25f);
  // Scene 6's enter, update and draw hooks are in the filter but not in the expected list, which
  // shows that the old scene gets nothing but its exit.
  EXPECT_EQ(calls_among({hook_addr(6, 0), hook_addr(6, 4), hook_addr(6, 8), hook_addr(6, 12),
                         hook_addr(7, 0), hook_addr(7, 4), hook_addr(7, 8), hook_addr(7, 12),
                         kOverlayListClear, kScreenQuadsReset, kOverlayListDraw}),
            (std::vector<uint32_t>{kOverlayListClear, hook_addr(6, 12), hook_addr(7, 0),
                                   kScreenQuadsReset, hook_addr(7, 4), hook_addr(7, 8),
                                   kOverlayListDraw}));
  EXPECT_EQ(h.at(6, 12).call(0).arg(0), 7u) << "the exit hook gets the new scene";
  EXPECT_EQ(h.at(7, 0).call(0).arg(0), kSceneTable + scene_hooks::kSize * 7)
      << "the enter hook its record";
  EXPECT_FLOAT_EQ(h.at(7, 4).call(0).farg(0), 0.25);
  EXPECT_EQ(R32(flow::kCurrentScene), 7u);
  EXPECT_EQ(R32(kRequestedScene), 7u);
  EXPECT_EQ(step_result, 1u);
}

// One step per row. Request 0 and a request for the scene already running both count as no change;
// scene 11 ends the mode, and neither its enter, update nor draw hook may run.
TEST_F(GameModeTest, SceneChangeRules) {
  struct Case {
    const char* name;
    uint32_t current, request;
    bool exit_called, enter_called, update_called;
    uint32_t scene_after, result;
  };
  const Case cases[] = {
      {"no request", 6, 0, false, false, true, 6, 1},
      {"request of the current scene", 6, 6, false, false, true, 6, 1},
      {"ordinary change", 6, 8, true, true, true, 8, 1},
      {"from the quit scene: no exit hook", 11, 8, false, true, true, 8, 1},
      {"to the quit scene: exit hook, nothing after", 6, 11, true, false, false, 11, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Hooks h;
    // The update hook answers with the scene it belongs to, so the result of the step depends on
    // the row's request and not on a new one from the hook.
    h.update_result = k.scene_after;
    scene(6, 0xF);
    scene(8, 0xF);
    scene(11, 0xF);  // never reached through the manager even when installed
    put_u32(flow::kCurrentScene, k.current);
    // Cleared for each row because the quit row leaves it at 1, and the last check tells the rows
    // apart by it.
    put_u32(kLoadingInProgress, 0);
    step(k.request);
    EXPECT_EQ(h.at(k.current, 12).count(), k.exit_called ? 1u : 0u);
    if (k.exit_called) {
      EXPECT_EQ(h.at(k.current, 12).call(0).arg(0), k.request);
    }
    // With request 0 there is no new scene to look at, so the current scene's enter hook is the
    // one that must stay unused.
    EXPECT_EQ(h.at(k.request == 0 ? k.current : k.request, 0).count(), k.enter_called ? 1u : 0u);
    EXPECT_EQ(h.at(k.scene_after, 4).count(), k.update_called ? 1u : 0u);
    EXPECT_EQ(h.at(11, 0).count() + h.at(11, 4).count() + h.at(11, 8).count(), 0u);
    EXPECT_EQ(R32(flow::kCurrentScene), k.scene_after);
    EXPECT_EQ(step_result, k.result);
    EXPECT_EQ(R32(kLoadingInProgress), k.result == 0 ? 1u : 0u);
  }
}

// The log shows each scene change with the frames handed over so far, the scene and its name.
TEST_F(GameModeTest, EachSceneChangeIsLoggedWithTheFrameNumber) {
  Hooks h;
  for (uint32_t s : {2u, 5u, 9u}) scene(s, 0xF);
  put_u32(flow::kCurrentScene, 1);
  // Three frames are handed over before the first change, so its line says frame 3. A step of the
  // manager does not move this count, which is why scenes 5, 9 and 11 share frame 4.
  for (int i = 0; i < 3; ++i) frame_produced();
  LogCapture log;
  step(2);
  step(2);  // the current scene: no change
  step(0);
  frame_produced();
  step(5);
  step(9);
  step(11);
  std::string lines;
  const std::string text = log.text();
  // Gathers the text from each "[scene]" mark through the end of its line and skips the rest of
  // the log, so other messages cannot break the comparison.
  for (size_t at = 0; (at = text.find("[scene]", at)) != std::string::npos;
       at = text.find('\n', at))
    lines += text.substr(at, text.find('\n', at) + 1 - at);
  EXPECT_EQ(lines,
            "[scene] frame 3: scene 2 (attract)\n"
            "[scene] frame 4: scene 5 (play)\n"
            "[scene] frame 4: scene 9\n"
            "[scene] frame 4: scene 11 (quit)\n");
}

// A scene past the table of names is logged by its number alone. (Its hook record is the game
// record's first words: a run time of 0 and no frame time leave it with no hooks to run.)
TEST_F(GameModeTest, ASceneNumberPastTheNamesIsLoggedWithoutAName) {
  put_u32(flow::kCurrentScene, 1);
  LogCapture log;
  step(kSceneCount, 0.0f);
  EXPECT_NE(log.text().find("[scene] frame 0: scene 13\n"), std::string::npos) << log.text();
}

TEST_F(GameModeTest, ZeroUpdateHookKeepsTheRequestAndPausedSceneIsDrawnNotUpdated) {
  Hooks h;
  // Differs from the request on purpose: if an update hook's answer were stored in either half of
  // the test, the request word would read 9 instead of 6.
  h.update_result = 9;
  scene(6, 0x1 | 0x4);  // enter and draw only
  put_u32(flow::kCurrentScene, 6);
  step(6);
  EXPECT_EQ(R32(kRequestedScene), 6u);
  EXPECT_EQ(h.at(6, 8).count(), 1u);

  // Now the update hook is installed, so the pause flag alone keeps it from running. The draw
  // count goes from 1 to 2.
  scene(6, 0xF);
  put_u8(kScenePaused, 1);
  step(6);
  EXPECT_EQ(h.at(6, 4).count(), 0u);
  EXPECT_EQ(h.at(6, 8).count(), 2u);
  EXPECT_EQ(R32(kRequestedScene), 6u);
}

TEST_F(GameModeTest, PhaseTimesInMillisecondsGoToTheParityRecord) {
  Hooks h;
  scene(6, 0xF);
  put_u32(flow::kCurrentScene, 6);
  // The clock moves only inside the fakes, so a phase lasts as long as the hook or neighbour that
  // runs in it. Here 5 ms is 303,750 ticks.
  h.at(6, 4).body([](Ctx* t) {
    clock_advance(5 * kTicksPerMs);
    t->r[3] = 0;
  });
  // 7.5 ms, to show that the division drops the fraction: 455,625 ticks are recorded as 7.
  h.at(6, 8).body([](Ctx*) { clock_advance(7 * kTicksPerMs + kTicksPerMs / 2); });
  n[kOverlayListDraw].body([](Ctx*) { clock_advance(3 * kTicksPerMs); });
  n[kGameStatsCountD].body([](Ctx*) { clock_advance(2 * kTicksPerMs); });
  // The parity word picks one of two timing records. With 1 the second is written and the first
  // must still be zero at the end.
  put_u32(kFrameParity, 1);
  step(0);
  const uint32_t rec = kPhaseTiming + phase_timing::kSize;
  EXPECT_EQ(R32(rec + phase_timing::kPreUpdate), 2u);
  EXPECT_EQ(R32(rec + phase_timing::kUpdate), 5u);
  EXPECT_EQ(R32(rec + phase_timing::kDraw), 7u);
  EXPECT_EQ(R32(rec + phase_timing::kPostDraw), 3u);
  // The phases took 2 + 5 + 7.5 + 3 = 17.5 ms, which is cut to 17.
  EXPECT_EQ(R32(rec + phase_timing::kTotal), 17u);
  EXPECT_EQ(get_bytes(kPhaseTiming, phase_timing::kSize),
            std::vector<uint8_t>(phase_timing::kSize, 0));

  put_u32(boot::kBusClockWord, 0);  // a zero divisor gives 0
  step(0);
  // The same record is written again; otherwise the 5 from the step before would still be there.
  EXPECT_EQ(R32(rec + phase_timing::kUpdate), 0u);
}

TEST_F(GameModeTest, PreUpdateWorkAdvancesTheGameClocks) {
  Hooks h;
  // Update hook only. It returns 0, since update_result is left at its default.
  scene(6, 0x2);
  put_u32(flow::kCurrentScene, 6);
  put_f64(kGameRecord + gr::kRunTime, 10.0);
  put_f32(kGameRecord + gr::kSceneTime, 1.5f);
  // Second controller usable.
  put_u32(video::kControllerRecords + video::controller_record::kSize, 1);
  step(0, 0.25f);
  // Exact comparison is fine here: 10, 0.25 and 1.5 and their sums have exact binary forms.
  EXPECT_EQ(RF64(kGameRecord + gr::kRunTime), 10.25);
  EXPECT_EQ(RF32(kGameRecord + gr::kSceneTime), 1.75f);
  EXPECT_FLOAT_EQ(n[kGameStatsCountD].call(0).farg(0), 0.25) << "the play's time";
  EXPECT_EQ(R8(kSecondPlayerSeen), 1u);
  EXPECT_EQ(n[kEmptyB].count(), 1u);
  EXPECT_EQ(n[kTimedOverlayUpdate].call(0).arg(0), 0u);
  EXPECT_FLOAT_EQ(n[kScreenQuadsReset].call(0).farg(0), 0.25);

  put_u8(kEffectsOff, 1);
  step(0);
  EXPECT_EQ(n[kEmptyB].count(), 1u) << "effects switched off";
}

// The first flush comes right after the overlay list is drawn and the second after the screen
// element callback, so the texts of a scene other than 4 fall between the two.
TEST_F(GameModeTest, PostDrawWorkOrderAndSceneFourSkipsTheTexts) {
  Hooks h;
  for (uint32_t s : {4u, 6u}) {
    SCOPED_TRACE(s);
    scene(s, 0x2);
    put_u32(flow::kCurrentScene, s);
    // The shared call order is emptied for each scene, but the counts and arguments kept by each
    // fake are not.
    fake_call_order().clear();
    step(0);
    std::vector<uint32_t> want{kOverlayListDraw, kDraw2dFlush};
    if (s != 4)
      want.insert(want.end(),
                  {kPlayerChangeTexts, kOverlay2dDraw, kCounterStatusTexts, kStatusOverlay});
    want.insert(want.end(),
                {kScreenElementRun, kDraw2dFlush, kOverlay2dDrawB, kRumbleStep, kFrameStats});
    EXPECT_EQ(calls_among({kOverlayListDraw, kDraw2dFlush, kPlayerChangeTexts, kOverlay2dDraw,
                           kCounterStatusTexts, kStatusOverlay, kScreenElementRun, kOverlay2dDrawB,
                           kRumbleStep, kFrameStats}),
              want);
  }
  // Calls 0 and 1 both belong to scene 4's step, the first of the loop. The two flushes of a frame
  // are told apart by their argument, 0 then 1.
  EXPECT_EQ(n[kDraw2dFlush].call(0).arg(0), 0u);
  EXPECT_EQ(n[kDraw2dFlush].call(1).arg(0), 1u);
}

TEST_F(GameModeTest, FrameTexturesAreFreedAndTheFadeQuadAdded) {
  Hooks h;
  scene(6, 0x2);
  put_u32(flow::kCurrentScene, 6);
  // Two different handles, so the order of freeing shows. The step must write 0 back after
  // freeing, or the second step below would free 17 and 23 again.
  put_u32(kGameRecord + gr::kTextureA, 17);
  put_u32(kGameRecord + gr::kTextureB, 23);
  put_u8(kFadeRequest, 1);
  put_f32(kPlayStartA, 0.0f);
  put_f32(kFadeQuadWidth, 640.0f);
  put_f32(kFadeQuadHeight, 480.0f);
  step(0);
  ASSERT_EQ(n[kTextureFreePixels].count(), 2u);
  EXPECT_EQ(n[kTextureFreePixels].call(0).arg(0), 17u);
  EXPECT_EQ(n[kTextureFreePixels].call(1).arg(0), 23u);
  EXPECT_EQ(R32(kGameRecord + gr::kTextureA), 0u);
  EXPECT_EQ(R32(kGameRecord + gr::kTextureB), 0u);
  ASSERT_EQ(n[kScreenQuadAdd].count(), 1u);
  // The third and fourth float arguments are the quad's size, taken from the two words set above.
  EXPECT_EQ(n[kScreenQuadAdd].call(0).farg(2), 640.0);
  EXPECT_EQ(n[kScreenQuadAdd].call(0).farg(3), 480.0);

  put_u8(kLoopFrameFlag, 1);  // a loop frame ran: no fade quad
  step(0);
  EXPECT_EQ(n[kScreenQuadAdd].count(), 1u);
  EXPECT_EQ(n[kTextureFreePixels].count(), 2u) << "cleared handles are not freed again";
}

TEST_F(GameModeTest, EnteringSceneFourLoadsItsSoundFile) {
  Hooks h;
  scene(4, 0x3);
  // Any scene other than 4 would do: a request for the current scene runs no enter step and would
  // load nothing.
  put_u32(flow::kCurrentScene, 1);
  step(4);
  ASSERT_EQ(n[kSoundLoad].count(), 1u);
  EXPECT_EQ(n[kSoundLoad].call(0).arg(0), kMenuSoundFile);
  EXPECT_EQ(n[kSoundLoad].call(0).arg(1), 1u);
}

// Entering play sets the players up in a loop that polls interrupts: one posted before the
// call has run by the second player's turn, not before the first's.
TEST_F(GameModeTest, EnteringPlayPollsInterruptsInItsPlayerLoop) {
  Hooks h;
  scene(5, 0x3);
  put_u32(flow::kCurrentScene, 4);
  put_u32(kPartnerSetting, 1);
  bool ran = false;
  std::vector<bool> seen;  // at each player's turn: whether the interrupt had run
  // The HUD trigger is called once in each player's turn, so its body samples the flag per turn.
  // The expected {false, true} places a poll after the first player's call and before the
  // second's.
  n[kHudTrigger].body([&](Ctx*) { seen.push_back(ran); });
  post_irq([&](Ctx*) { ran = true; });
  step(5);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// Enters play twice from scene 4, with the bonus and partner words swapped between the passes.
TEST_F(GameModeTest, EnteringPlaySetsUpTheStageAndBothPlayers) {
  Hooks h;
  scene(5, 0x3);
  put_u32(flow::kCurrentScene, 4);
  // Filled in with the two selectors, 2 and 1 here, which gives "stage2_1.snd".
  put_str(kStageSoundFormat, "stage%d_%d.snd");
  put_u32(kGameRecord + gr::kSelectorA, 2);
  put_u32(kGameRecord + gr::kSelectorB, 1);
  put_u8(kGameSettings + game_settings::kLives, 3);
  // Starts at a nonzero state so that the reset to 0 during the first pass can be seen.
  put_u32(kPlayer1 + pr::kState, 1);
  std::string loaded;
  // The name is read while the call runs, so the check does not rely on its buffer keeping the
  // text afterwards.
  n[kSoundLoad].body([&](Ctx* t) { loaded = get_str(t->r[3]); });
  n[kStatusRandomize].returns_float(0.75);
  struct Mode {
    uint32_t bonus_word, partner_word;
    size_t awards, partner_starts;
  };
  // The partner word works the other way round from the bonus word: 0 starts the partner and 1
  // does not. A nonzero bonus word gives one award to each player, two in all.
  for (Mode m : {Mode{0, 1, 0, 0}, Mode{1, 0, 2, 1}}) {
    SCOPED_TRACE(m.bonus_word);
    put_u32(kBonusAtStart, m.bonus_word);
    put_u32(kPartnerSetting, m.partner_word);
    // The pass before left scene 5 current, and asking for the current scene again would skip the
    // enter work.
    put_u32(flow::kCurrentScene, 4);
    // The fakes keep their counts from the first pass, so the checks use the difference.
    size_t awards = n[kAwardBonus].count(), alt = n[kPlayerStartAlt].count();
    step(5);
    EXPECT_EQ(loaded, "stage2_1.snd");
    EXPECT_EQ(n[kSoundUnload].calls().back().arg(0), 1u);
    for (uint32_t p : {kPlayer0, kPlayer1}) {
      EXPECT_EQ(R8(p + pr::kLives), 3u);
      EXPECT_EQ(RF32(p + pr::kEventTimer), 0.75f);
    }
    // The last call is for the second player, so the loop goes from player 0 to player 1.
    EXPECT_EQ(n[kHudTrigger].calls().back().arg(0), kPlayer1 + pr::kHud);
    EXPECT_EQ(R32(kPlayer1 + pr::kState), 0u);
    EXPECT_EQ(n[kAwardBonus].count() - awards, m.awards);
    if (m.awards) {
      EXPECT_EQ(n[kAwardBonus].calls().back().arg(1), 10u);
      EXPECT_EQ(n[kAwardBonus].calls().back().arg(2),
                math::kMainCamera + math::camera_record::kPosition);
    }
    EXPECT_EQ(n[kPlayerStartAlt].count() - alt, m.partner_starts);
    // The flag byte is 1 exactly when the partner was started, so the expected number of starts
    // serves for both checks.
    EXPECT_EQ(R8(kGameRecord + gr::kPartnerStarted), m.partner_starts);
  }
}

// Runs the real game_mode_step with its two big callees faked, leaving its own gates, frame begin
// and end, cursors and quit handling to be checked. The base fixture's fakes are in place as well.
class GameModeStepTest : public GameModeTest {
 protected:
  uint32_t run(float dt = 0.5f) { return result = game_mode_step(&c, dt); }
  uint32_t result = 0;
  Fake setup{game_mode_setup};
  // manager_result is declared further down and not yet set when this fake is built. That is fine
  // because the body reads it when called, after construction.
  Fake manager{phase_manager_step, [this](Ctx* t) { t->r[3] = manager_result; }};
  FakeSet frame{kFrameBegin,        kFrameEnd,        kControllerIsActive, kCursorDraw,
                kOverlayObjectDraw, kTextOverlayStep, kSoundTableOpB,      kPushLine};
  uint32_t manager_result = 1;
};

// The two-player loop of the step polls interrupts: one posted before the call has run by the
// second player's turn, not before the first's.
TEST_F(GameModeStepTest, ThePlayerLoopPollsInterrupts) {
  // Marks the mode as set up, so the run goes straight to the frame.
  put_u8(kGameModeReady, 1);
  bool ran = false;
  std::vector<bool> seen;  // at each player's turn: whether the interrupt had run
  // The step asks about the controller once per player, which marks the turns. The body replaces
  // the whole answer, so it has to put a value in r3 itself.
  frame[kControllerIsActive].body([&](Ctx* t) {
    seen.push_back(ran);
    t->r[3] = 0;
  });
  post_irq([&](Ctx*) { ran = true; });
  run();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(GameModeStepTest, SetUpOnceThenOneManagedFrame) {
  run(0.5f);
  run(0.5f);
  // The set-up is a fake that changes nothing, so the mark that stops a second set-up has to be
  // made by the step itself.
  EXPECT_EQ(setup.count(), 1u);
  EXPECT_EQ(setup.call(0).arg(0), kRequestedScene);
  ASSERT_EQ(manager.count(), 2u);
  EXPECT_EQ(manager.call(0).arg(0), kRequestedScene);
  EXPECT_FLOAT_EQ(manager.call(0).farg(0), 0.5);
  EXPECT_EQ(calls_among(
                {kFrameBegin, phase_manager_step, kOverlayObjectDraw, kFrameEnd, kTextOverlayStep}),
            (std::vector<uint32_t>{kFrameBegin, phase_manager_step, kOverlayObjectDraw, kFrameEnd,
                                   kTextOverlayStep, kFrameBegin, phase_manager_step,
                                   kOverlayObjectDraw, kFrameEnd, kTextOverlayStep}));
  EXPECT_EQ(result, 1u);
}

TEST_F(GameModeStepTest, LoadingAndResetGates) {
  put_u8(kGameModeReady, 1);
  // Any nonzero value should hold the frame back, not just the 1 that the manager stores on
  // quitting. The step still returns 1, so the mode stays alive.
  put_u32(kLoadingInProgress, 2);
  run();
  EXPECT_EQ(frame[kFrameBegin].count(), 0u);
  EXPECT_EQ(manager.count(), 0u);
  EXPECT_EQ(result, 1u);

  put_u32(kLoadingInProgress, 0);
  put_u8(kResetRequest, 1);
  // Would end the mode if the manager were asked; the result of 1 below shows that its answer
  // plays no part during a reset.
  manager_result = 0;
  run();
  EXPECT_EQ(manager.count(), 0u) << "no scene manager while a reset is pending";
  EXPECT_EQ(frame[kFrameEnd].count(), 1u);
  EXPECT_EQ(result, 1u);
}

TEST_F(GameModeStepTest, CursorsOfActivePlayersInPlayOutsideSceneFour) {
  put_u8(kGameModeReady, 1);
  frame[kControllerIsActive].body([](Ctx* t) { t->r[3] = 1; });
  namespace ar = video::aim_record;
  // Stored as the two's complement word 0xFFFFFFF4. The step has to read it as signed, or the
  // cursor would land at 4294967284 instead of -12.
  put_u32(video::kPlayerAimRecords + ar::kX, uint32_t(-12));
  put_u32(video::kPlayerAimRecords + ar::kY, 200);
  put_u32(video::kPlayerAimRecords + ar::kSize + ar::kX, 300);
  put_u32(video::kPlayerAimRecords + ar::kSize + ar::kY, 40);
  struct Case {
    uint32_t scene, state0, state1;
    size_t cursors;
  };
  // In scene 6, two players in state 1 get two cursors, and states 0 and 2 get one between them.
  // In scene 4 there is none, even with both in state 1.
  for (Case k : {Case{6, 1, 1, 2}, Case{6, 0, 2, 1}, Case{4, 1, 1, 0}}) {
    SCOPED_TRACE(k.scene);
    put_u32(flow::kCurrentScene, k.scene);
    put_u32(kPlayer0 + pr::kState, k.state0);
    put_u32(kPlayer1 + pr::kState, k.state1);
    size_t before = frame[kCursorDraw].count();
    run();
    EXPECT_EQ(frame[kCursorDraw].count() - before, k.cursors);
  }
  // Calls 0 and 1 come from the first row, where both players had a cursor; the fake keeps its
  // history across rows.
  const FakeCall& first = frame[kCursorDraw].call(0);
  EXPECT_EQ(first.arg(0), 0u);
  EXPECT_EQ(first.farg(0), -12.0);
  EXPECT_EQ(first.farg(1), 200.0);
  EXPECT_EQ(frame[kCursorDraw].call(1).arg(0), 1u);
  EXPECT_EQ(frame[kCursorDraw].call(1).farg(0), 300.0);
}

TEST_F(GameModeStepTest, QuitChainsToTheFrontEnd) {
  put_str(kFrontEndModeName, "frontend");
  put_u8(kGameModeReady, 1);
  // An answer of 0 from the manager is what makes the step queue the next mode's name, clear the
  // ready mark and return 0 itself.
  manager_result = 0;
  std::string pushed;
  frame[kPushLine].body([&](Ctx* t) { pushed = get_str(t->r[3]); });
  run();
  EXPECT_EQ(pushed, "frontend");
  EXPECT_EQ(frame[kSoundTableOpB].count(), 1u);
  EXPECT_EQ(R8(kGameModeReady), 0u);
  EXPECT_EQ(result, 0u);
  // The first run began with the ready mark at 1 and needed no set-up. It cleared the mark on
  // quitting, so this run accounts for the single set-up call.
  run();
  EXPECT_EQ(setup.count(), 1u) << "a later run of the mode sets up again";
}

TEST_F(GameModeTest, SetupReadsTheSelectedEntryAndLeavesTheSecondNumber) {
  FakeSet s{kCullMode, kFlowFill, kPlayerStart};
  struct Case {
    int32_t a, b;
    uint32_t entry;
  };
  // Pairs (1, 0) and (2, 1) lead to entries 0 and 4, which fits (a - 1) * 3 + b. With the first
  // selector at 0, the pair (0, 2) leads to entry 9 instead.
  for (Case k : {Case{0, 2, 9}, Case{2, 1, 4}, Case{1, 0, 0}}) {
    SCOPED_TRACE(k.entry);
    namespace gs = game_settings;
    // Just the expected entry holds 1. Reading a different one of the ten would leave free play at
    // 0 and fail the check below.
    for (uint32_t e = 0; e < 10; ++e)
      put_u32(kSaveBlock + save_block::kEntryStatus + 4 * e, e == k.entry ? 1 : 0);
    put_u32(kGameRecord + gr::kSelectorA, uint32_t(k.a));
    put_u32(kGameRecord + gr::kSelectorB, uint32_t(k.b));
    put_u8(kGameSettings + gs::kFreePlay, 0);
    EXPECT_EQ(R8(kGameSettings + gs::kFreePlay), 0u);
    put_u32(0x80700000 + 32, 42);
    put_u32(kModeNumberB, 5);
    put_u32(kGameSettings + gs::kLevelA, 6);
    // Filled with a nonzero pattern, as are the byte and flag after it, so that clearing them is
    // visible.
    put_bytes(kGameRecord + gr::kAreaA, std::vector<uint8_t>(24, 0xAA));  // both 12-byte areas
    put_u8(kGameRecord + gr::kSkipUnlocked, 9);
    put_u8(kSecondPlayerSeen, 1);
    // Whatever r4 holds (here a record whose word +32 is 42), the second number stays.
    c.r[4] = 0x80700000;
    game_mode_setup(&c, kRequestedScene);
    EXPECT_EQ(R32(kModeNumberB), 5u);
    EXPECT_EQ(R8(kGameSettings + gs::kFreePlay), 1u);
    EXPECT_EQ(get_bytes(kGameRecord + gr::kAreaA, 24), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(R8(kGameRecord + gr::kSkipUnlocked), 0u);
    EXPECT_EQ(s[kFlowFill].calls().back().arg(0), 6u);
    EXPECT_EQ(s[kPlayerStart].calls().back().arg(0), 0u);
    EXPECT_EQ(R8(kSecondPlayerSeen), 0u);
    EXPECT_EQ(R8(kGameStarted), 1u);
  }
  put_u32(kModeNumberB, 5);
  // Adding 32 to this value wraps around to 0x10, so a read through r4 would not find a record.
  c.r[4] = 0xFFFFFFF0;  // no record there: the word is left
  game_mode_setup(&c, kRequestedScene);
  EXPECT_EQ(R32(kModeNumberB), 5u);
}
}  // namespace
