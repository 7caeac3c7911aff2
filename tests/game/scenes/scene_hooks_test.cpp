/*
 * Runs the enter, update and exit hooks of scenes 8, 9, 10 and 12 against guest memory, with the
 * sound, drawing, text, resource and timing calls they make replaced by recording fakes. A test
 * writes state words and float constants, calls a hook, then reads the words back and checks which
 * calls were made with which arguments. Scenes 8, 9 and 12 keep their state in fixed guest words,
 * while scene 10 keeps it in a block found through kScene10Block. An update that returns 0 keeps
 * its scene running, and 11 reports that the scene is over. The fixture's fakes keep counting for
 * a whole test, so loops over cases compare against a count taken before the call.
 */
#include "game/scenes/scene_hooks.h"

#include <string>
#include <vector>

#include "game/definitions/named_data_objects.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_prompts.h"
#include "game/flow/attract.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/text_roll.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/session_end_scene.h"
#include "game/scenes/shared_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace pr = play::player_record;
namespace gr = flow::game_record;
namespace md = movie_descriptor;
namespace sb = scene10_block;
namespace ar = video::aim_record;
// Guest addresses used for the session record and for scene 10's block. They lie 0x10000 bytes
// apart, so the offsets written from one do not reach the other.
constexpr uint32_t kSession = 0x80500000u, kBlock = 0x80510000u;

// Supplies the constants and fakes the scene tests share. Neighbouring constants get different
// values, such as 1.5 and 2.5 for scene 9's frame time and rate but 7 and 8 for scene 10's, so a
// field filled from the wrong constant shows up in the comparison.
class SceneHooksTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The hooks reach the session through this pointer word, so it must hold kSession before a
    // test writes counters at offsets from kSession.
    put_u32(play::kSessionState, kSession);
    put_f32(kScene9TimerStart, 0.0f);
    put_f32(kScene9DescFrameTime, 1.5f);
    put_f32(kScene9DescFrameRate, 2.5f);
    put_f32(kScene9ShowTime, 2.0f);
    put_f32(kScene9EndTime, 5.0f);
    put_str(kScene9ResourceA, "first.mov");
    put_str(kScene9ResourceB, "again.mov");
    put_f32(kScene8Zero, 0.0f);
    // The text position is a fraction of the view: 0.5 x 640 gives the 320 and 0.25 x 480 the 120
    // that the scene 8 text test expects.
    put_f32(kScene8TextX, 0.5f);
    put_f32(kScene8TextY, 0.25f);
    put_f32(kScene8SkipFrom, 1.0f);
    put_f32(kScene8End, 6.0f);
    put_f32(kScene10TimerStart, 0.0f);
    put_f32(kScene10MovieTime, 4.0f);
    put_f32(kScene10VoiceTime, 3.0f);
    put_f32(kScene10FrameRate, 30.0f);
    put_f32(kScene10FadeTime, 1.0f);
    put_f32(kScene10RollStep, 1.0f);
    put_f32(kScene10EndTime, 100.0f);
    put_f32(kScene10DescFrameTime, 7.0f);
    put_f32(kScene10DescFrameRate, 8.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
  }
  // The fakes are members, so they are built before SetUp runs and last until the test ends.
  // Googletest makes a new fixture for each test, so counts do not carry over from one test to the
  // next.
  Fake stop{sound::sound_table_op_b}, cue{sound::sound_play_cue}, cue_b{sound::sound_play_cue_b};
  Fake advance{play::player_results_settle}, hud{play::player_hud_commit};
  Fake open{sys::build_resource_path}, hook{sys::object_call_hook};
  Fake load_alt{draw2d::texture_load_alt}, release{draw2d::texture_release};
  Fake quad{draw2d::quad2d_add_colour}, printf{text::screen_printf};
  Fake create{defs::named_data_object_create}, update{defs::named_data_object_update};
  Fake start{play::screen_transition_start}, running{play::screen_transition_running};
  Fake clock{sys::clock_now}, watch{sys::stopwatch_elapsed}, players{play::player_update};
};

// The reset value of 0.75 differs from the fixture's 0, which proves that enter copies
// kScene9TimerStart into the timer instead of storing a fixed zero. The second half shows the way
// out: scene9_finish stores 11 in the state and the next update returns it.
TEST_F(SceneHooksTest, Scene9EnterResetsItsState) {
  put_u32(kScene9State, 5);
  put_u32(kScene9Substep, 2);
  put_f32(kScene9TimerStart, 0.75f);
  put_u8(kScene9FlagA, 1);
  put_u8(kScene9FlagB, 1);
  scene9_enter(&c);
  EXPECT_EQ(R8(flow::kGameRecord + gr::kScene9FirstResource), 1u);
  // The four fields start as 5, 2, 1 and 1, so a field that enter left alone would make this sum
  // non-zero.
  EXPECT_EQ(R32(kScene9State) + R32(kScene9Substep) + R8(kScene9FlagA) + R8(kScene9FlagB), 0u);
  EXPECT_EQ(RF32(kScene9Timer), 0.75f);
  scene9_finish(&c);
  EXPECT_EQ(R32(kScene9State), 11u);
  EXPECT_EQ(scene9_update(&c, 0.016f), 11);
}

// Covers substep 0 for both resources and for three outcomes: the movie opens and its texture
// loads, the movie opens but the texture does not, and the movie does not open. In each outcome
// the scene still moves on to substep 1 instead of trying again.
TEST_F(SceneHooksTest, Scene9FirstFrameBooksTheSessionAndOpensTheMovie) {
  // The field first selects the resource name and the kind number, opened is the answer of the
  // path builder and handle the answer of the texture loader. The kind is compared only when
  // opened is 1, so its 0 in the last row is not used.
  struct Case {
    uint8_t first;
    int32_t opened;
    uint32_t handle;
    const char* name;
    uint32_t kind;
  };
  const Case cases[] = {{1, 1, 0x21, "first.mov", 280},
                        {0, 1, 0x22, "again.mov", 547},
                        {1, 1, 0, "first.mov", 280},
                        {0, 0, 0, "again.mov", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + std::to_string(k.handle));
    scene9_enter(&c);
    // Written after scene9_enter, because enter sets this flag to 1 and would hide the case for
    // the second resource.
    put_u8(flow::kGameRecord + gr::kScene9FirstResource, k.first);
    // Each pair of half-words is one pending amount and one total. The update adds the pending
    // part and clears it: 5 + 3 gives 8 at A2, and 17 + 7 gives 24 at A6.
    put_words(kSession + 0xA0, {0x00030005u, 0x00070011u});  // A0=3 A2=5 A4=7 A6=17
    put_u32(play::player(0) + pr::kState, 2);
    put_u32(play::player(1) + pr::kState, 3);  // both are advanced
    put_u32(play::player(2) + pr::kState, 1);  // the record past the two players' is none
    // The fake changes the record of the player it is given, so code that reads the states after
    // the call sees 1 in place of 2 or 3.
    advance.body([](Ctx* x) { W32(play::player(x->r[3]) + pr::kState, 1); });
    // 300 is not a power of two and 64 is. The loader is expected to get 512 and 64, so a size is
    // raised to the next power of two and one that already fits is kept.
    put_u16(kScene9Descriptor + md::kWidth, 300);
    put_u16(kScene9Descriptor + md::kHeight, 64);
    put_u32(kScene9Descriptor + md::kKind, 0);
    // A marker value: it must still be 9 afterwards, unless the failed texture load makes the
    // update clear the word to 0.
    put_f32(kScene9Descriptor + md::kOpen, 9.0f);
    put_u8(flow::kLoopFrameFlag, 0);
    std::string opened_name;
    open.body([&](Ctx* x) {
      // The name is copied while the call is running, because the argument is an address whose
      // contents may have changed by the time the test compares it.
      opened_name = get_str(x->r[3]);
      x->r[3] = uint32_t(k.opened);
    });
    uint32_t r5 = 0, r6 = 0;
    load_alt.body([&](Ctx* x) {
      r5 = x->r[5], r6 = x->r[6];
      x->r[3] = k.handle;
    });
    // The fixture's fakes have counted the earlier cases too, so the checks below use the growth
    // since this point.
    const size_t advances = advance.count(), huds = hud.count(), hooks = hook.count();
    const size_t loads = load_alt.count(), cues = cue.count();
    EXPECT_EQ(scene9_update(&c, 0.5f), 0);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
    EXPECT_EQ(R16(kSession + 0xA2), 8u);
    EXPECT_EQ(R16(kSession + 0xA6), 24u);
    EXPECT_EQ(R16(kSession + 0xA0) + R16(kSession + 0xA4), 0u);
    // This has to be an ASSERT, since the next lines index into the recorded calls and need both
    // entries to exist.
    ASSERT_EQ(advance.count() - advances, 2u);
    EXPECT_EQ(advance.call(advances).arg(0), 0u);
    EXPECT_EQ(advance.calls().back().arg(0), 1u);
    EXPECT_EQ(hud.count() - huds, 2u);
    EXPECT_EQ(opened_name, k.name);
    EXPECT_EQ(open.calls().back().arg(1), kScene9Descriptor);
    EXPECT_EQ(open.calls().back().arg(2), 5u);
    EXPECT_EQ(load_alt.count() - loads, k.opened == 1 ? 1u : 0u);
    EXPECT_EQ(cue.count() - cues, k.opened == 1 ? 1u : 0u);
    if (k.opened == 1) {
      EXPECT_EQ(RF32(kScene9Descriptor + md::kFrameTime), 1.5f);
      EXPECT_EQ(RF32(kScene9Descriptor + md::kFrameRate), 2.5f);
      EXPECT_EQ(R32(kScene9Descriptor + md::kKind), k.kind);
      EXPECT_EQ(r5, 512u);
      EXPECT_EQ(r6, 64u);
      EXPECT_EQ(cue.calls().back().arg(1), kScene9Cue);
    }
    EXPECT_EQ(R32(kScene9TextureB), k.handle);
    // An opened movie without a texture is undone: the object hook is called once and the open
    // word goes to 0. A movie that did not open has nothing to undo, so neither happens.
    const bool dropped = k.opened == 1 && k.handle == 0;
    EXPECT_EQ(hook.count() - hooks, dropped ? 1u : 0u);
    EXPECT_EQ(RF32(kScene9Descriptor + md::kOpen), dropped ? 0.0f : 9.0f);
    EXPECT_EQ(R32(kScene9Substep), 1u);
    // The frame lasted 0.5, yet the timer reads 0. The time spent on opening the movie is not
    // charged to its show time.
    EXPECT_EQ(RF32(kScene9Timer), 0.0f);
  }
}

// Follows scene 9 from the movie through the named object to its end, first with a transition that
// starts and then with one that does not.
TEST_F(SceneHooksTest, Scene9ShowsTheMovieThenTheObjectThenLeaves) {
  scene9_enter(&c);
  // Jumps past the opening frame. The texture handle is written by hand because substep 0, which
  // would store it, does not run.
  put_u32(kScene9Substep, 1);
  put_u32(kScene9TextureB, 0x33);
  EXPECT_EQ(scene9_update(&c, 1.0f), 0);
  EXPECT_EQ(create.count(), 0u);
  EXPECT_EQ(quad.calls().back().arg(4), 0x33u);
  EXPECT_EQ(scene9_update(&c, 1.0f), 0);  // the show time is reached
  ASSERT_EQ(create.count(), 1u);
  EXPECT_EQ(create.call(0).arg(0), 0u);
  EXPECT_EQ(create.call(0).arg(2), 1u);
  EXPECT_EQ(clock.call(0).arg(0), kScene9Stopwatch);
  EXPECT_EQ(R8(kScene9FlagA), 1u);
  EXPECT_EQ(cue_b.count(), 1u);
  EXPECT_EQ(R32(kScene9Substep), 2u);
  // The object runs until it has finished and the sequence time is over.
  struct Step {
    uint32_t done;
    double elapsed;
    bool leaves;
  };
  // Both conditions must hold before the scene leaves. At 9.0 the time is over but the object is
  // not done, at 4.0 the object is done but the time is short of 5.0, and at exactly 5.0 with the
  // object done the transition starts.
  const Step steps[] = {{0, 9.0, false}, {1, 4.0, false}, {1, 5.0, true}};
  start.returns(1);
  for (const Step& s : steps) {
    update.returns(s.done);
    watch.returns_float(s.elapsed);
    EXPECT_EQ(scene9_update(&c, 0.1f), 0);
    EXPECT_EQ(start.count(), s.leaves ? 1u : 0u);
    EXPECT_EQ(R8(flow::kGameRecord + gr::kStatusHold), 1u);
  }
  EXPECT_EQ(start.call(0).arg(0), 5u);
  EXPECT_EQ(start.call(0).arg(1), uint32_t(scene9_finish));
  // Starting the transition leaves the state alone. The change to 11 belongs to scene9_finish,
  // which is handed over as the transition's routine, and the faked transition does not call it.
  EXPECT_EQ(R32(kScene9State), 0u);  // the switch point ends it
  scene9_update(&c, 0.1f);
  // The fakes still answer done and 5.0, so the leaving condition holds again on this frame. A
  // second start would therefore show here if the scene did not remember the first.
  EXPECT_EQ(start.count(), 1u);  // only once
  // Without a transition the scene ends at once.
  scene9_enter(&c);
  put_u32(kScene9Substep, 2);
  // An answer of -1 means that no transition began, so nobody would call scene9_finish later. The
  // update must set state 11 itself; it still returns 0 on that frame and 11 on the next.
  start.returns(uint32_t(-1));
  update.returns(1);
  EXPECT_EQ(scene9_update(&c, 0.1f), 0);
  EXPECT_EQ(R32(kScene9State), 11u);
  EXPECT_EQ(scene9_update(&c, 0.1f), 11);
}

TEST_F(SceneHooksTest, Scene9ExitReleasesEverything) {
  Fake init(play::player_record_init);
  put_u32(kScene9TextureA, 4);
  put_u32(kScene9TextureB, 5);
  put_f32(kScene9Descriptor + md::kOpen, 1.0f);
  // The descriptor's hook word decides whether the object hook is called: not for 0, once for a
  // non-zero word. The rest of the exit work is done in both passes.
  for (uint32_t hook_word : {0u, 0x80001234u}) {
    put_u32(kScene9Descriptor + md::kHook, hook_word);
    const size_t hooks = hook.count();
    scene9_exit(&c);
    EXPECT_EQ(hook.count() - hooks, hook_word ? 1u : 0u);
  }
  // Two exits with two players each make four calls. Entry 1 is therefore the second player of the
  // first exit.
  ASSERT_EQ(init.count(), 4u);
  EXPECT_EQ(init.call(1).arg(0), 1u);
  EXPECT_EQ(init.call(1).arg(1), 0u);
  EXPECT_EQ(init.call(1).arg(2), 1u);
  EXPECT_EQ(release.call(0).arg(0), 4u);
  EXPECT_EQ(release.call(1).arg(0), 5u);
  EXPECT_EQ(R32(kScene9TextureA) + R32(kScene9TextureB), 0u);
  EXPECT_EQ(RF32(kScene9Descriptor + md::kOpen), 0.0f);
}

TEST_F(SceneHooksTest, Scene12ShowsItsTextsInTurn) {
  scene12_enter(&c);
  // Stored after enter, so the steps below count from exactly 0 whatever enter put there.
  put_f32(kScene12Timer, 0.0f);
  put_f32(kScene12TextY, 99.0f);
  // Three seconds each; the time is up after nine. Steps of 1.5 land on 3, 6 and 9 exactly:
  // each text starts at its own second and the time is up at nine itself.
  const uint32_t expected[] = {kScene12Text0, kScene12Text1, kScene12Text1, kScene12Text2,
                               kScene12Text2, kScene12Text2, kScene12Text2};
  // The timer moves before the text is picked. The first frame draws at 1.5 and still shows the
  // first text, while the second draws at 3.0 and already shows the second one.
  for (uint32_t i = 0; i < 7; ++i) {
    // Cleared before each frame, so a 1 afterwards was written by this very update. From the sixth
    // frame on, at 9.0 and 10.5, the flag is set again every time.
    put_u8(flow::kGameRecord + gr::kScene12Done, 0);
    EXPECT_EQ(scene12_update(&c, 1.5f), 0);
    EXPECT_EQ(printf.calls().back().arg(3), expected[i]) << i;
    EXPECT_EQ(float(printf.calls().back().farg(1)), 99.0f);
    EXPECT_EQ(R8(flow::kGameRecord + gr::kScene12Done), i >= 5 ? 1u : 0u) << i;
  }
  EXPECT_EQ(RF32(kScene12Timer), 10.5f);
}

TEST_F(SceneHooksTest, Scene8EnterLoadsThePictureAndClosesTheStatistics) {
  Fake load(draw2d::texture_load, [](Ctx* x) { x->r[3] = 0x55; });
  Fake closed(game_stats_mark_closed), summary(game_stats_summarise);
  put_str(kScene12Text2, "last text");
  // The picture's name directly follows the text in memory: "last text" is nine characters plus
  // its terminator, so the name begins at offset 10 and enter has to find it there.
  put_str(kScene12Text2 + 10, "picture.tpl");
  put_f32(kScene8Timer, 3.0f);
  // Drops what was logged before, so the comparison below sees just the calls of scene8_enter, in
  // sequence.
  fake_call_order().clear();
  scene8_enter(&c);
  EXPECT_EQ(get_str(load.call(0).arg(0)), "picture.tpl");
  EXPECT_EQ(R32(kScene8Texture), 0x55u);
  EXPECT_EQ(RF32(kScene8Timer), 0.0f);
  EXPECT_EQ(cue.call(0).arg(1), kScene8Cue);
  const std::vector<uint32_t> order = {draw2d::texture_load, sound::sound_table_op_b,
                                       sound::sound_play_cue, game_stats_mark_closed,
                                       game_stats_summarise};
  EXPECT_EQ(fake_call_order(), order);
  scene8_exit(&c);
  EXPECT_EQ(release.call(0).arg(0), 0x55u);
}

TEST_F(SceneHooksTest, Scene8PictureOrTextThenEnds) {
  Fake info(draw2d::texture_handle_clear);
  Fake status(effects::status_display_set_mode);
  // The fake fills in a size and answers 1, which selects the picture branch. Further down the
  // answer becomes -1 and the same update draws the text instead.
  info.body([](Ctx* x) {
    W32(x->r[4] + draw2d::texture_info::kWidth, 256);
    W32(x->r[4] + draw2d::texture_info::kHeight, 128);
    x->r[3] = 1;
  });
  put_u32(kScene8Texture, 0x55);
  put_f32(kScene8Timer, 0.0f);
  put_f32(flow::kFrameStatsDuration, 12.9f);
  put_f32(flow::kFrameStatsBetween, 34.2f);
  EXPECT_EQ(scene8_update(&c, 1.0f), 0);
  ASSERT_EQ(quad.count(), 1u);
  EXPECT_EQ(quad.call(0).arg(4), 0x55u);
  EXPECT_EQ(quad.call(0).arg(0), 256u);
  EXPECT_EQ(quad.call(0).arg(1), 128u);
  EXPECT_EQ(quad.call(0).arg(2), 12u);  // the two small-data floats, truncated
  EXPECT_EQ(quad.call(0).arg(3), 34u);
  EXPECT_EQ(printf.count(), 0u);
  // The status display is set once per player, and the second call names player 1.
  ASSERT_EQ(status.count(), 2u);
  EXPECT_EQ(status.call(1).arg(0), 1u);
  info.returns(uint32_t(-1));
  EXPECT_EQ(scene8_update(&c, 1.0f), 0);
  ASSERT_EQ(printf.count(), 1u);
  EXPECT_EQ(printf.call(0).arg(0), 4u);
  EXPECT_EQ(printf.call(0).arg(1), 0xFFFF0000u);
  EXPECT_EQ(printf.call(0).arg(3), kScene8Text);
  EXPECT_EQ(float(printf.call(0).farg(0)), 320.0f);
  EXPECT_EQ(float(printf.call(0).farg(1)), 120.0f);
  EXPECT_EQ(RF32(kScene8Timer), 2.0f);
  // Both triggers held past the skip threshold: the end time is added once per frame.
  put_u32(video::aim(0) + ar::kTrigger, video::kTriggerHeld);
  put_u32(video::aim(1) + ar::kTrigger, video::kTriggerHeld);
  put_f32(flow::kGameRecord + gr::kSceneTime, 5.0f);
  // The skip works by pushing the timer past the end: 2.0 + 0.5 + 6.0 is 8.5, and adding the end
  // time once for each player would give 14.5. Leaving also clears the record's scene time, which
  // was 5.
  EXPECT_EQ(scene8_update(&c, 0.5f), 11);
  EXPECT_EQ(RF32(kScene8Timer), 8.5f);
  EXPECT_EQ(RF32(flow::kGameRecord + gr::kSceneTime), 0.0f);
  // At the threshold itself there is no skip yet.
  put_f32(kScene8Timer, 1.0f);
  // The threshold of 1.0 is compared with the timer from before this frame is added, and must be
  // exceeded. After the frame the timer is 1.5, which would already have counted as past it.
  EXPECT_EQ(scene8_update(&c, 0.5f), 0);
  EXPECT_EQ(RF32(kScene8Timer), 1.5f);
  // One trigger held: no skip.
  put_u32(video::aim(1) + ar::kTrigger, video::kTriggerPulled);
  put_f32(kScene8Timer, 2.0f);
  EXPECT_EQ(scene8_update(&c, 0.5f), 0);
  EXPECT_EQ(RF32(kScene8Timer), 2.5f);
  put_f32(kScene8Timer, 5.9f);
  // The trigger pair is incomplete here, so the scene ends by time alone, when 5.9 plus 0.1
  // reaches the end time of 6.0.
  EXPECT_EQ(scene8_update(&c, 0.1f), 11);
}

// The helper is the routine that scene 10 hands to its closing transition. It must cope with a
// block that is already gone, and otherwise it sets the flag that lets state 5 finish.
TEST_F(SceneHooksTest, Scene8HelperMarksTheBlock) {
  put_u32(kScene10Block, 0);
  scene8_helper(&c);  // no block: nothing
  put_u32(kScene10Block, kBlock);
  put_u8(kBlock + sb::kHelperFlag, 0);
  scene8_helper(&c);
  EXPECT_EQ(R8(kBlock + sb::kHelperFlag), 1u);
}

// Decides where scene 10 begins. A progress above 2 and an opened movie lead to state 0, even when
// the texture load fails; in the other cases the named object is created at once and the scene
// starts in state 2.
TEST_F(SceneHooksTest, Scene10EnterSetsUpTheBlock) {
  Fake alloc(sys::mem_alloc, [](Ctx* x) { x->r[3] = kBlock; });
  Fake shared(game_shared_resources_release);
  struct Case {
    uint32_t block_before;
    int32_t progress;
    int32_t opened;
    uint32_t handle;
    uint32_t state;
    bool object;
  };
  // The first row starts without a block and must allocate one. The others find a block and reuse
  // it, so the allocation count does not grow.
  const Case cases[] = {{0, 3, 1, 0x44, 0, false},
                        {kBlock, 3, 1, 0, 0, false},
                        {kBlock, 3, 0, 0, 2, true},
                        {kBlock, 2, 1, 0x44, 2, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.block_before << " " << k.progress << " " << k.opened);
    put_u32(kScene10Block, k.block_before);
    put_u32(kBlock + sb::kTexture, 0x99);
    put_u32(flow::kGameSettings + flow::game_settings::kProgress, uint32_t(k.progress));
    open.returns(uint32_t(k.opened));
    load_alt.returns(k.handle);
    const size_t allocs = alloc.count(), creates = create.count(), hooks = hook.count();
    const size_t opens = open.count();
    scene10_enter(&c);
    EXPECT_EQ(alloc.count() - allocs, k.block_before == 0 ? 1u : 0u);
    EXPECT_EQ(R32(kScene10Block), kBlock);
    EXPECT_EQ(R32(kBlock + sb::kState), k.state);
    EXPECT_EQ(open.count() - opens, k.progress > 2 ? 1u : 0u);
    if (k.progress > 2) {
      EXPECT_EQ(open.calls().back().arg(0), kScene10Resource);
      EXPECT_EQ(open.calls().back().arg(1), kBlock + sb::kDescriptor);
    }
    if (k.progress > 2 && k.opened == 1) {
      EXPECT_EQ(R32(kBlock + sb::kDescriptor + md::kKind), 253u);
      EXPECT_EQ(RF32(kBlock + sb::kDescriptor + md::kFrameTime), 7.0f);
      EXPECT_EQ(load_alt.calls().back().arg(0), kScene10TextureName);
      EXPECT_EQ(R32(kBlock + sb::kTexture), k.handle);
      // As in scene 9, a movie whose texture did not load gets its object hook called, but here
      // the state stays 0.
      EXPECT_EQ(hook.count() - hooks, k.handle == 0 ? 1u : 0u);
    }
    EXPECT_EQ(create.count() - creates, k.object ? 1u : 0u);
    if (k.object) {
      EXPECT_EQ(create.calls().back().arg(1), 1u);
    }
  }
  EXPECT_EQ(shared.count(), 4u);
}

// A player whose state is 1 adds one play to the counter at offset 0x5C of the save block, and
// state 2 adds none. In partner mode the pair counts as a single play, even when player 0's own
// state is 0, and free play adds nothing.
TEST_F(SceneHooksTest, Scene10EnterCountsThePlays) {
  Fake shared(game_shared_resources_release);
  put_u32(kScene10Block, kBlock);
  // The movie does not open, which keeps enter on its short path while the counter is tested.
  open.returns(0);
  put_u32(play::player(2) + pr::kState, 1);  // the record past the two players' counts nothing
  struct Case {
    uint8_t free_play, partner;
    int32_t s0, s1;
    uint32_t added;
  };
  const Case cases[] = {{0, 0, 1, 1, 2}, {0, 0, 1, 0, 1}, {0, 0, 2, 0, 0},
                        {0, 1, 1, 1, 1}, {0, 1, 0, 1, 1}, {1, 0, 1, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.free_play) << int(k.partner) << k.s0 << k.s1);
    put_u8(flow::kGameSettings + flow::game_settings::kFreePlay, k.free_play);
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u32(play::player(0) + pr::kState, uint32_t(k.s0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.s1));
    advance.body([](Ctx*) {});
    put_u32(flow::kSaveBlock + 0x5C, 10);
    scene10_enter(&c);
    EXPECT_EQ(R32(flow::kSaveBlock + 0x5C), 10 + k.added);
  }
}

// Walks the block's state word from 0 to 6, changing one fake answer or one timer at a time so
// that each step has a single cause.
TEST_F(SceneHooksTest, Scene10RunsItsStatesAndLeaves) {
  Fake attach(sys::texture_attach_movie_checked), advance_obj(defs::named_data_object_advance);
  Fake job(sys::job_start), roll(math::text_roll_start), step(math::text_roll_step);
  put_u32(kScene10Block, kBlock);
  // A zeroed block gives state 0, a timer of 0 and a clear helper flag, which the first and the
  // last states depend on.
  put_bytes(kBlock, std::vector<uint8_t>(sb::kSize, 0));
  put_u32(kBlock + sb::kTexture, 0x44);
  // State 0: the movie until its time.
  // The frame is the time x 30 rounded to single: 0.7f x 30 rounds up to 21.
  EXPECT_EQ(scene10_update(&c, 0.7f), 0);
  EXPECT_EQ(attach.call(0).arg(2), 21u);
  EXPECT_EQ(quad.calls().back().arg(4), 0x44u);
  EXPECT_EQ(R32(kBlock + sb::kState), 0u);
  put_f32(kBlock + sb::kTimer, 3.5f);
  EXPECT_EQ(scene10_update(&c, 0.5f), 0);  // the movie time itself ends it
  ASSERT_EQ(R32(kBlock + sb::kState), 1u);
  EXPECT_EQ(release.calls().back().arg(0), 0x44u);
  EXPECT_EQ(R32(kBlock + sb::kTexture), 0u);
  EXPECT_EQ(RF32(kBlock + sb::kTimer), 0.0f);
  // State 1: the object.
  scene10_update(&c, 0.1f);
  EXPECT_EQ(create.count(), 1u);
  EXPECT_EQ(R32(kBlock + sb::kState), 2u);
  // State 2: until the object may go on and a player asks.
  update.returns(1);
  put_u32(video::aim(2) + ar::kRequestB, 1);  // the record past the two players' asks nothing
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 2u);
  // A request from either player is enough once the object's update answers 1. That one frame
  // advances the object, restarts the stopwatch, plays the cue and starts the job that resets the
  // session.
  put_u32(video::aim(1) + ar::kRequestB, 1);
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 3u);
  EXPECT_EQ(advance_obj.count(), 1u);
  EXPECT_EQ(clock.calls().back().arg(0), kBlock + sb::kStopwatch);
  EXPECT_EQ(cue.calls().back().arg(0), kScene10Bank);
  EXPECT_EQ(cue.calls().back().arg(1), kScene10CueA);
  EXPECT_EQ(job.call(0).arg(0), uint32_t(play::session_reset_job));
  EXPECT_EQ(job.call(0).arg(1), 269u);
  // State 3: the voice time.
  watch.returns_float(2.0);
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 3u);
  watch.returns_float(3.0);
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 4u);
  EXPECT_EQ(roll.count(), 1u);
  // State 4: the roll until it has finished or the end time (itself included) is reached.
  step.returns(0);
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 4u);
  put_f32(kBlock + sb::kTimer, 99.5f);
  scene10_update(&c, 0.5f);
  EXPECT_EQ(R32(kBlock + sb::kState), 5u);
  // Puts state 4 back so that its second way out, a roll that reports it has finished, can be
  // tried as well.
  put_u32(kBlock + sb::kState, 4);
  step.returns(1);
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 5u);
  // State 5 without a transition: it leaves at the fade time itself.
  start.returns(0);
  scene10_update(&c, 0.5f);
  EXPECT_EQ(R32(kBlock + sb::kState), 5u);
  scene10_update(&c, 0.5f);
  EXPECT_EQ(R32(kBlock + sb::kState), 6u);
  put_u32(kBlock + sb::kState, 5);
  put_f32(kBlock + sb::kTimer, 0.0f);
  // With one, its switch point lets the scene leave.
  start.returns(1);
  EXPECT_EQ(scene10_update(&c, 0.1f), 0);
  EXPECT_EQ(start.calls().back().arg(0), 5u);
  EXPECT_EQ(start.calls().back().arg(1), uint32_t(scene8_helper));
  scene8_helper(&c);
  // The timer is far below the fade time at this point, so it is the flag set by the helper that
  // moves the state to 6.
  scene10_update(&c, 0.1f);
  EXPECT_EQ(R32(kBlock + sb::kState), 6u);
  EXPECT_EQ(scene10_update(&c, 0.1f), 11);
  EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
}

// Without a block the update reports the end at once and exit has nothing to free. With one, exit
// calls the descriptor's hook, releases the block's texture and then scene 8's picture, frees the
// block and clears the pointer.
TEST_F(SceneHooksTest, Scene10WithoutABlockLeavesAndExitFreesIt) {
  Fake free_block(sys::mem_free);
  put_u32(kScene10Block, 0);
  EXPECT_EQ(scene10_update(&c, 0.1f), 11);
  scene10_exit(&c);
  EXPECT_EQ(free_block.count(), 0u);
  put_u32(kScene10Block, kBlock);
  put_u32(kBlock + sb::kTexture, 0x44);
  put_u32(kScene8Texture, 0x55);
  scene10_exit(&c);
  EXPECT_EQ(hook.call(0).arg(0), kBlock + sb::kDescriptor);
  ASSERT_EQ(release.count(), 2u);
  EXPECT_EQ(release.call(0).arg(0), 0x44u);
  EXPECT_EQ(release.call(1).arg(0), 0x55u);
  EXPECT_EQ(free_block.call(0).arg(0), kBlock);
  EXPECT_EQ(free_block.call(0).arg(1), 4u);
  EXPECT_EQ(R32(kScene10Block), 0u);
}
}  // namespace
