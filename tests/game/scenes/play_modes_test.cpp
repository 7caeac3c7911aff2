/*
 * Drives the play scene's preload, exit and direct start, and the two mode steps, against guest
 * memory, with the calls they make replaced by recording fakes. A test writes globals by address,
 * runs one function with the context, then checks the return value, the globals left behind and
 * the arguments the fakes received. The fakes also log into one shared call order, so it has to be
 * cleared just before a step whose whole sequence is compared. The first fixture runs the scene
 * functions for real, while the derived one fakes scene exit, drawing and direct start too, so
 * that the stage test step is seen alone.
 */
#include "game/scenes/play_modes.h"

#include <string>
#include <vector>

#include "game/definitions/spawner.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/impact_marks.h"
#include "game/effects/particle_emitters.h"
#include "game/effects/particle_system.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/pools/session_hooks.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_list.h"
#include "game/sound/sound_facade.h"
#include "game/system/boot_file.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/remote_input.h"
#include "sdk/gx/gx.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

namespace {
namespace gr = flow::game_record;
namespace pr = play::player_record;
using namespace scenes;

constexpr uint32_t kRecord = flow::kGameRecord;
// Used purely as a recognisable value: it is planted in the game record and expected back as a cue
// argument. The cue player is faked, so nothing has to exist at this address.
constexpr uint32_t kCue = 0x80520000u;

class PlayModesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The code under test takes its constants and strings from guest memory, so they must be
    // planted before a call. Short texts keep the expected results easy to spell out: stage 10
    // gives "s10", and the exit message becomes "2/1 pic".
    put_f32(kImgPlayCl, 0.0f);
    put_f32(kImgPlayHitTimer, 7.0f);
    put_str(kFmtStageSoundFile, "s%d");
    put_str(kFmtPlayExitMessage, "%d/%d %s");
    put_str(kNamePlayTextureB, "pic");
    put_str(kFmtStageTestBootLine, "next");
    put_u32(kRecord + gr::kSelectorA, 2);
    put_u32(kRecord + gr::kSelectorB, 1);
    // Selector A picks the row and selector B the entry within it, so with 2 and 1 the cue sits
    // two rows plus one entry into the table. Changing either selector without moving this write
    // would make the cue checks fail.
    put_u32(
        kRecord + gr::kEntries + 2 * gr::kEntryRow + gr::kEntrySize + selector_record::kOpeningCue,
        kCue);
    // The order list is shared by the fakes and outlives a single call, so each test starts from
    // an empty one.
    fake_call_order().clear();
  }
  Fake release{draw2d::texture_release}, load{draw2d::texture_load};
  Fake stub{flow::stub_assert_return_zero}, dbg{sys::debug_print};
  Fake stop{sound::sound_table_op_b}, file{sound::sound_file_load};
  Fake cue{sound::sound_play_cue}, cue_b{sound::sound_play_cue_b};
  Fake update{scenes::play_scene_update}, setup{scenes::stage_list_setup};
};

TEST_F(PlayModesTest, PreloadDropsTheOverlayAndLoadsOnlyTheMissingTextures) {
  struct Case {
    uint32_t b, c;
  };
  // The four combinations of present and missing handles. The trace number shows both, so 56 means
  // B was 5 and C was 6.
  for (const Case k : {Case{0, 0}, Case{5, 0}, Case{0, 6}, Case{5, 6}}) {
    SCOPED_TRACE(k.b * 10 + k.c);
    put_u32(kPlayOverlayTexture, 9);
    put_u32(kPlayTextureB, k.b);
    put_u32(kPlayTextureC, k.c);
    // The fake returns its second argument plus 0x40. B is asked for with 0 and C with 3, so their
    // handles come back as 0x40 and 0x43, and a swapped pair would be noticed.
    load.body([](Ctx* x) { x->r[3] = x->r[4] + 0x40; });  // the group tells them apart
    // Calls pile up over the cases, so the count is taken before the step and only the difference
    // is checked. The first new call, at index n, is B's when B is missing.
    const size_t n = load.count();
    scenes::play_scene_preload(&c);
    EXPECT_EQ(R32(kPlayOverlayTexture), 0u);
    EXPECT_EQ(load.count() - n, size_t(k.b == 0) + size_t(k.c == 0));
    EXPECT_EQ(R32(kPlayTextureB), k.b != 0 ? k.b : 0x40u);
    EXPECT_EQ(R32(kPlayTextureC), k.c != 0 ? k.c : 0x43u);
    if (k.b == 0) {
      EXPECT_EQ(load.call(n).arg(0), kNamePlayTextureB);
    }
    if (k.c == 0) {
      // C is loaded after B, so its request is the last one whether or not B was loaded too.
      EXPECT_EQ(load.calls().back().arg(0), kNamePlayTextureC);
    }
  }
}

TEST_F(PlayModesTest, ExitReleasesTheThreeTexturesAndReportsAPendingMessage) {
  put_u32(kPlayOverlayTexture, 1);
  put_u32(kPlayTextureB, 0);
  put_u32(kPlayTextureC, 3);
  put_u8(kRecord + gr::kExitReport, 0);
  scenes::play_scene_exit(&c);
  // Texture B is 0 and is skipped, which leaves two releases, handle 1 and then handle 3.
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), 1u);
  EXPECT_EQ(release.call(1).arg(0), 3u);
  EXPECT_EQ(R32(kPlayOverlayTexture), 0u);
  EXPECT_EQ(R32(kPlayTextureC), 0u);
  EXPECT_EQ(stub.count(), 0u);
  std::string message;
  // Reads the text while the call is running, so the check does not depend on the buffer keeping
  // its contents afterwards.
  stub.body([&](Ctx* x) { message = get_str(x->r[3]); });
  put_u8(kRecord + gr::kExitReport, 1);
  scenes::play_scene_exit(&c);
  // The first exit zeroed the handles, so a second one releases nothing more. Without that zeroing
  // the same texture would be released twice.
  EXPECT_EQ(release.count(), 2u);
  ASSERT_EQ(stub.count(), 1u);
  EXPECT_EQ(message, "2/1 pic");
  EXPECT_EQ(R8(kRecord + gr::kExitReport), 0u);
}

TEST_F(PlayModesTest, ADirectStageStartPreparesStateFiveAndMarksTheStageDirect) {
  // Valid stages run from 1 to 10. These are the values just outside both ends, plus a negative
  // one that an unsigned comparison alone would treat as huge.
  for (const int32_t bad : {0, 11, -1}) {
    SCOPED_TRACE(bad);
    put_u32(kPlayState, 2);
    scenes::play_stage_start_direct(&c, bad);
    EXPECT_EQ(dbg.calls().back().arg(0), kTextStageDirectBad);
    EXPECT_EQ(R32(kPlayState), 2u);
    // A refused stage prints its message and does nothing else: no sound is stopped, no file is
    // loaded and the state stays at 2.
    EXPECT_EQ(fake_call_order(), std::vector<uint32_t>{sys::debug_print});
    fake_call_order().clear();
  }
  for (const int32_t n : {1, 10}) {
    SCOPED_TRACE(n);
    std::string name;
    file.body([&](Ctx* x) { name = get_str(x->r[3]); });
    put_u32(kPlayOverlayTexture, 8);
    put_u32(kPlayTextureB, 0);
    put_u32(kPlayTextureC, 4);
    put_u8(kPlayDirectStage, 0);
    put_u32(kRecord + gr::kTextureA, 3);
    put_f32(kPlayTimer, 2.0f);
    put_f32(play::player(2) + pr::kHitTimer, 1.0f);  // past the two players: untouched
    load.returns(0x21);
    fake_call_order().clear();
    scenes::play_stage_start_direct(&c, n);
    // Sounds are stopped before the stage's own file is loaded, and the cue is played last. The
    // single texture load is for B, because C already holds 4. No release appears, so the overlay
    // handle is just set to 0.
    EXPECT_EQ(fake_call_order(),
              (std::vector<uint32_t>{sound::sound_table_op_b, sound::sound_file_load,
                                     draw2d::texture_load, sound::sound_play_cue}));
    EXPECT_EQ(name, "s" + std::to_string(n));
    EXPECT_EQ(file.calls().back().arg(1), kStageSoundSlot);
    EXPECT_EQ(int32_t(R32(kRecord + gr::kCurrentStage)), n);
    EXPECT_EQ(RF32(kPlayTimer), 0.0f);
    // The byte is cast to unsigned before comparing, so the check holds whether the read gives 255
    // or -1.
    EXPECT_EQ(uint8_t(R8(kStageRunning)), 0xFFu);
    EXPECT_EQ(R32(kPlayOverlayTexture), 0u);
    EXPECT_EQ(R32(kPlayTextureB), 0x21u);
    EXPECT_EQ(R32(kPlayTextureC), 4u);
    EXPECT_EQ(cue.calls().back().arg(1), kCueStageStart);
    // The 7.0 comes from the constant planted in SetUp. Only players 0 and 1 receive it, and the
    // record behind them keeps its 1.0.
    EXPECT_EQ(RF32(play::player(0) + pr::kHitTimer), 7.0f);
    EXPECT_EQ(RF32(play::player(1) + pr::kHitTimer), 7.0f);
    EXPECT_EQ(RF32(play::player(2) + pr::kHitTimer), 1.0f);
    EXPECT_EQ(R32(kRecord + gr::kTextureA), 0u);
    EXPECT_EQ(R32(kPlayState), 5u);
    EXPECT_EQ(R8(kPlayDirectStage), 1u);
  }
}

TEST_F(PlayModesTest, ThePlayModeRunsThePlaySceneOrSetsItUpAgain) {
  update.returns(9);
  put_u32(kPlayModeReset, 0);
  // The scene answers 9, yet the step still returns 1: this mode does not end on the scene's
  // answer, unlike the stage test mode.
  EXPECT_EQ(scenes::play_mode_step(&c, 0.03f), 1);
  ASSERT_EQ(update.count(), 1u);
  EXPECT_FLOAT_EQ(float(update.call(0).farg(0)), 0.03f);
  EXPECT_EQ(setup.count(), 0u);
  put_u32(kPlayModeReset, 1);
  put_u32(kPlayState, 7);
  put_u32(kRecord + gr::kCurrentStage, 4);
  EXPECT_EQ(scenes::play_mode_step(&c, 0.03f), 1);
  // The count is still 1, so a step that finds the reset flag set does the setup instead of a
  // scene update. It also clears the flag, which lets the next step run the scene again.
  EXPECT_EQ(update.count(), 1u);
  EXPECT_EQ(setup.count(), 1u);
  EXPECT_EQ(cue_b.calls().back().arg(0), kPlaySoundBank);
  EXPECT_EQ(cue_b.calls().back().arg(1), kCue);
  EXPECT_EQ(R32(kPlayState), 0u);
  EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 0u);
  EXPECT_EQ(R32(kPlayModeReset), 0u);
}

// Adds fakes for what the stage test step calls while starting, running a frame and shutting down.
// Because direct start and scene exit are faked here, a global that changes was changed by the
// step itself.
class StageTestModeTest : public PlayModesTest {
 protected:
  Fake cull{gx::GXSetCullMode}, start{play::player_start}, direct{scenes::play_stage_start_direct};
  Fake stats{scenes::game_stats_add_time}, quads{draw2d::screen_quads_reset};
  Fake input{video::input_update}, aim{video::aim_input_update};
  Fake begin{video::frame_begin}, end{video::frame_end}, empty{flow::empty_function_e};
  Fake draw{scenes::play_scene_draw}, fstats{flow::frame_stats_update};
  Fake flush{draw2d::draw2d_flush}, overlay{draw2d::overlay2d_draw_b};
  Fake active{video::controller_is_active}, cursor{video::player_cursor_draw};
  Fake object{video::overlay_object_draw};
  Fake p_reset{effects::particle_system_reset}, sp_stop{defs::spawner_stop};
  Fake em_reset{effects::particle_emitters_reset}, bh_reset{pools::behaviour_system_reset};
  Fake props{effects::mesh_props_reset}, pool_stop{pools::spawn_pool_i_stop};
  Fake mesh{effects::mesh_effect_reset}, marks{effects::impact_marks_reset};
  Fake exit_{scenes::play_scene_exit}, push{sys::boot_file_push_line};
  Fake cue_c{sound::sound_play_cue_c};
};

TEST_F(StageTestModeTest, TheFirstCallSetsUpThePlayersFreeOfChargeAndStartsTheStage) {
  for (const uint32_t second : {0u, 1u}) {
    SCOPED_TRACE(second);
    // The step sets this flag to 1, so it must be cleared on each pass or the second one would run
    // a frame instead of the setup.
    put_u8(kStageTestStarted, 0);
    put_u32(kStageTestStage, 6);
    put_u32(video::kControllerRecords + video::controller_record::kSize, second);
    std::vector<uint8_t> free_play;
    // Samples the setting during the player start, since it is 1 only for that time and reads 0
    // again once the step returns.
    start.body([&](Ctx*) { free_play.push_back(R8(flow::kGameSettings + 1)); });
    const size_t s = start.count(), d = direct.count();
    fake_call_order().clear();
    EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.02f), 1);
    EXPECT_EQ(update.count(), 0u);
    // Player 0 is started regardless, and the other player only when the first word of the second
    // controller record is not zero.
    EXPECT_EQ(start.count() - s, second != 0 ? 2u : 1u);
    EXPECT_EQ(start.call(s).arg(0), 0u);
    for (const uint8_t v : free_play) EXPECT_EQ(v, 1u);
    EXPECT_EQ(R8(flow::kGameSettings + flow::game_settings::kFreePlay), 0u);
    ASSERT_EQ(direct.count() - d, 1u);
    EXPECT_EQ(direct.calls().back().arg(0), 6u);
    EXPECT_EQ(cull.calls().back().arg(0), 0u);
    EXPECT_EQ(cue_b.calls().back().arg(1), kCue);
    EXPECT_EQ(R8(kStageTestStarted), 1u);
    EXPECT_EQ(fake_call_order().front(), scenes::stage_list_setup);
  }
}

// The log says which stage a stage-test run plays, as it starts and as it ends.
TEST_F(StageTestModeTest, TheLogSaysWhichStageStartsAndEnds) {
  LogCapture log;
  put_u8(kStageTestStarted, 0);
  put_u32(kStageTestStage, 7);
  EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.02f), 1);
  update.returns(0x30);  // a frame of play: nothing said
  EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.02f), 1);
  EXPECT_EQ(log.text(), "[stagetest] frame 0: stage 7 starts\n");
  update.returns(9);
  EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.02f), 0);
  EXPECT_EQ(log.text(),
            "[stagetest] frame 0: stage 7 starts\n"
            "[stagetest] frame 0: stage 7 ends (play scene answer 0x9)\n");
}

TEST_F(StageTestModeTest, LaterCallsRunAndDrawAFrameUntilThePlaySceneAsksForAScene) {
  put_u8(kStageTestStarted, 1);
  put_f64(kRecord + gr::kRunTime, 10.0);
  put_f32(kRecord + gr::kSceneTime, 1.5f);
  // Only controller 1 reports as active. Both are queried, but a single cursor is drawn, at the
  // position in the second aim record.
  active.body([](Ctx* x) { x->r[3] = x->r[3] == 1 ? 1 : 0; });
  put_u32(video::kPlayerAimRecords + video::aim_record::kSize + video::aim_record::kX, 100);
  // Minus 20 is stored as its 32-bit two's complement pattern. The step must read it as signed, or
  // the cursor would land near 4.29 billion.
  put_u32(video::kPlayerAimRecords + video::aim_record::kSize + video::aim_record::kY,
          uint32_t(-20));
  update.returns(0x30);  // no scene bits
  EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.25f), 1);
  EXPECT_DOUBLE_EQ(RF64(kRecord + gr::kRunTime), 10.25);
  EXPECT_FLOAT_EQ(RF32(kRecord + gr::kSceneTime), 1.75f);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{
                scenes::game_stats_add_time, draw2d::screen_quads_reset, video::input_update,
                video::aim_input_update, scenes::play_scene_update, video::frame_begin,
                flow::empty_function_e, scenes::play_scene_draw, flow::frame_stats_update,
                draw2d::draw2d_flush, draw2d::overlay2d_draw_b, video::controller_is_active,
                video::controller_is_active, video::player_cursor_draw, video::overlay_object_draw,
                video::frame_end}));
  EXPECT_EQ(flush.call(0).arg(0), 1u);
  EXPECT_EQ(cursor.call(0).arg(0), 1u);
  EXPECT_FLOAT_EQ(float(cursor.call(0).farg(0)), 100.0f);
  EXPECT_FLOAT_EQ(float(cursor.call(0).farg(1)), -20.0f);
  // A reset request leaves only the frame's begin and end.
  put_u8(flow::kResetRequest, 1);
  fake_call_order().clear();
  EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.25f), 1);
  EXPECT_EQ(std::vector<uint32_t>(fake_call_order().end() - 2, fake_call_order().end()),
            (std::vector<uint32_t>{video::frame_begin, video::frame_end}));
  // Still the one draw from the earlier frame, so the reset request suppressed the scene's
  // drawing.
  EXPECT_EQ(draw.count(), 1u);
}

TEST_F(StageTestModeTest, TheModeEndsOnTheFirstSceneRequestWithItsReason) {
  struct Case {
    uint32_t result;
    uint32_t text;
  };
  // The answer is a set of bits with a fixed priority. Bits 2 and 4 mean a miss and win over the
  // rest, so 12 (8 + 4) is a miss. Bit 8 means quit and beats bit 1, so 9 is a quit. Bit 1 alone
  // is a clear.
  const Case cases[] = {{6, kTextStageTestMiss},   {2, kTextStageTestMiss},
                        {12, kTextStageTestMiss},  {8, kTextStageTestQuit},
                        {9, kTextStageTestQuit},   {1, kTextStageTestClear},
                        {0x1F, kTextStageTestMiss}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.result);
    // Ending the mode clears both flags, so they are set again for each case.
    put_u8(kStageTestStarted, 1);
    put_u8(kPlayDirectStage, 1);
    // A live-looking record past the two players is not taken out of play.
    for (uint32_t i = 0; i < 3; ++i) put_u32(play::player(i) + pr::kState, pr::kStateInPlay);
    update.returns(k.result);
    std::string line;
    push.body([&](Ctx* x) { line = get_str(x->r[3]); });
    fake_call_order().clear();
    EXPECT_EQ(scenes::stage_test_mode_step(&c, 0.02f), 0);
    EXPECT_EQ(dbg.calls().back().arg(0), k.text);
    // The mode ends before a frame is opened, so no begin is left without its end.
    EXPECT_EQ(begin.count(), 0u);
    const std::vector<uint32_t>& o = fake_call_order();
    // Only the last twelve calls are compared, which are the shutdown; the calls of the ordinary
    // step come before them. The reason is printed first, and the boot line is pushed after the
    // scene's exit.
    const std::vector<uint32_t> tail(o.end() - 12, o.end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{sys::debug_print, effects::particle_system_reset,
                                           defs::spawner_stop, effects::particle_emitters_reset,
                                           pools::behaviour_system_reset, effects::mesh_props_reset,
                                           pools::spawn_pool_i_stop, effects::mesh_effect_reset,
                                           effects::impact_marks_reset, scenes::play_scene_exit,
                                           sys::boot_file_push_line, sound::sound_play_cue_c}));
    EXPECT_EQ(line, "next");
    EXPECT_EQ(cue_c.calls().back().arg(0), kCueStageTestEnd);
    EXPECT_EQ(R32(play::player(0) + pr::kState), 0u);
    EXPECT_EQ(R32(play::player(1) + pr::kState), 0u);
    EXPECT_EQ(R32(play::player(2) + pr::kState), pr::kStateInPlay);
    EXPECT_EQ(R8(kPlayDirectStage), 0u);
    // With the flag back at 0, the next call would take the setup path again.
    EXPECT_EQ(R8(kStageTestStarted), 0u);
  }
}
}  // namespace
