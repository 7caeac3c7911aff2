/*
 * Drives one frame of play at a time through play_scene_update and checks the state, timer,
 * requested scene and calls that come out. run() writes the state and timer, makes the faked
 * session update return the event bits, and calls the update, which picks a block from the state
 * table. Faked jobs, sounds, stage routines and drawing record their arguments in place of doing
 * the work. State 1 or 3 follows an event, state 2 leads back to play, and states 5 to 10 carry a
 * stage from its title to its end. Image constants are chosen test values, so expected times
 * follow from them.
 */
#include "game/scenes/play_scene_update.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/game/image_tables.h"
#include "game/definitions/named_data_objects.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_prompts.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/player_hits.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/play/session_update.h"
#include "game/pools/named_resources.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/ranking_update.h"
#include "game/scenes/shared_resources.h"
#include "game/scenes/stage_list.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "tests/support/guest_test.h"

namespace {
namespace gr = flow::game_record;
namespace pr = play::player_record;
namespace psv = scenes::play_session_view;
using namespace scenes;

constexpr uint32_t kRecord = flow::kGameRecord;
constexpr uint32_t kSession = 0x80501000u;
// The stage modules' routines (test addresses) and a routine in place of a state block.
constexpr uint32_t kCreate = 0x80510000u, kFrame = 0x80510100u, kEnd = 0x80510200u,
                   kOddBlock = 0x80510300u;
// A reference to an array of exactly eleven entries: if the image table ever changes its length,
// this no longer compiles, and the loops over eleven states are noticed at once.
constexpr const uint32_t (&kBlocks)[11] = image_tables::kPlayStateBlocks;
// Image floats as the tests write them.
constexpr float kZero = 0.0f, kOne = 1.0f, kHalf = 0.5f, kHold = 3.0f, kSkip = 2.0f,
                kStepMax = 0.1f, kStageStepMax = 0.05f, kFadeBase = 10.0f, kFadeRate = 100.0f,
                kTitleFade = 0.25f, kTitleEnd = 1.5f, kTitleBase = 1.3f, kTitleRate = 40.0f,
                kBurst = 0.2f, kBurstBefore = 0.2f, kCreateAt = 0.4f, kIntroEnd = 0.6f,
                kSecondLine = 1.25f, kTitleFadeRate = 80.0f, kEndFadeRate = 200.0f,
                kHitTimer = 7.0f, kDownTimer = 9.0f, kBoostBase = 6.0f;

// Address of a stage's record in the table. The number is not checked, so callers stay within 0 to
// 10.
uint32_t stage(uint32_t n) { return kStageTable + stage_record::kSize * n; }

class PlaySceneUpdateTest : public GuestTest {
 protected:
  // The starting point is selectors (1, 2), a stage level limit of 5, and one player in play.
  // Tests rely on these without repeating them.
  void SetUp() override {
    GuestTest::SetUp();
    // Each state gets its real block. A test may overwrite an entry to send a state to a routine
    // of its own.
    for (uint32_t i = 0; i < 11; ++i) put_u32(kPlayStateTable + 4 * i, kBlocks[i]);
    put_f32(kImgPlayCl, kZero);
    put_f32(kImgPlayCc, kOne);
    put_f32(kImgPlayCj, kHalf);
    put_f32(kImgPlayCh, kHold);
    put_f32(kImgPlaySkip, kSkip);
    put_f32(kImgPlayStepMax, kStepMax);
    put_f32(kImgPlayStageStepMax, kStageStepMax);
    put_f32(kImgPlayFadeBase, kFadeBase);
    put_f32(kImgPlayFadeRate, kFadeRate);
    put_f32(kImgPlayTitleFade, kTitleFade);
    put_f32(kImgPlayTitleEnd, kTitleEnd);
    put_f32(kImgPlayTitleBase, kTitleBase);
    put_f32(kImgPlayTitleRate, kTitleRate);
    put_f32(kImgPlayCa, kBurst);
    put_f32(kImgPlayBurstBefore, kBurstBefore);
    put_f32(kImgPlayCg, kCreateAt);
    put_f32(kImgPlayIntroEnd, kIntroEnd);
    put_f32(kImgPlayCb, kSecondLine);
    put_f32(kImgOverlayFadeEnd, kTitleFadeRate);
    put_f32(kImgOverlayPulse, kEndFadeRate);
    put_f32(kImgPlayHitTimer, kHitTimer);
    put_f32(kImgPlayDownTimer, kDownTimer);
    put_f32(kPlayStageBoostBase, kBoostBase);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 448);
    put_u32(flow::kScreenWidth, 640);
    put_u32(flow::kScreenHeight, 480);
    put_u32(play::kSessionState, kSession);
    put_str(kFmtStageSoundFile, "stage%02d.snd");
    // Selectors (1, 2) fix the sounds expected later: the opening cue is the word 0x80520000
    // written just below, and the leaving cue is number 527.
    put_u32(kRecord + gr::kSelectorA, 1);
    put_u32(kRecord + gr::kSelectorB, 2);
    put_u32(
        kRecord + gr::kEntries + gr::kEntryRow + 2 * gr::kEntrySize + selector_record::kOpeningCue,
        0x80520000u);
    put_u32(kStageLevelLimit, 5);
    // Stage 0 is left out, so it has no routines and cannot start unless a test gives it some.
    for (uint32_t n = 1; n < 11; ++n) {
      put_u32(stage(n) + stage_record::kCreateRoutine, kCreate);
      put_u32(stage(n) + stage_record::kFrameRoutine, kFrame);
      put_u32(stage(n) + stage_record::kEndRoutine, kEnd);
    }
    // A stage starts only while a player is in play. Without this line the stage start tests would
    // see their requests dropped.
    put_u32(play::player(0) + pr::kState, pr::kStateInPlay);
    fake_call_order().clear();
  }
  // One update in `state` with the play timer at `timer`; the result.
  int32_t run(uint32_t state, float timer, float f, uint32_t events = 0) {
    put_u32(kPlayState, state);
    put_f32(kPlayTimer, timer);
    // The update takes its events from the result of the session update, so the fake's return
    // value is how a test raises them. It stays set for later updates that do not go through
    // run().
    session.returns(events);
    fake_call_order().clear();
    return scenes::play_scene_update(&c, f);
  }
  uint32_t state() const { return R32(kPlayState); }
  float timer() const { return RF32(kPlayTimer); }
  std::vector<uint32_t> cue_numbers() const {
    std::vector<uint32_t> v;
    for (const auto& k : cue_b.calls()) v.push_back(k.arg(1));
    return v;
  }
  std::vector<uint32_t> job_tags() const {
    std::vector<uint32_t> v;
    for (const auto& k : jobs.calls()) v.push_back(k.arg(0));
    return v;
  }

  // Declared ahead of the quad fake, whose callback appends to it, so it is built first and
  // destroyed last.
  std::vector<int32_t> alphas;  // the fade quads' alpha words
  Fake session{play::session_update}, hud{play::player_hud_commit};
  Fake step{scenes::play_players_step}, mode{effects::status_display_set_mode};
  Fake popups{text::popup_step}, shared{scenes::game_shared_resources_update};
  Fake dbg{sys::debug_print_alt}, release{draw2d::texture_release};
  Fake load{draw2d::texture_load_shared}, hit{play::player_take_hit};
  Fake jobs{sys::job_start}, ndo_create{defs::named_data_object_create};
  Fake ndo_update{defs::named_data_object_update}, ndo_advance{defs::named_data_object_advance};
  Fake stop{sound::sound_table_op_b}, cue_b{sound::sound_play_cue_b};
  Fake cue{sound::sound_play_cue}, file_load{sound::sound_file_load};
  Fake file_unload{sound::sound_file_unload};
  Fake save{effects::particle_pool_save}, restore{effects::particle_pool_restore};
  // The alpha is passed on the guest stack, 12 bytes above r1, and not in a register. It has to be
  // read while the call runs, as that stack space is free for other use afterwards.
  Fake quad{draw2d::quad2d_add_colour,
            [this](Ctx* x) { alphas.push_back(int32_t(R32(x->r[1] + 12))); }};
  Fake setup_step{stages::stage_setup_step}, setup_release{stages::stage_setup_release};
  Fake cone{effects::particle_spawn_cone}, rumble{video::rumble_pulse};
  Fake collect{pools::named_slots_collect}, flush{draw2d::draw2d_flush};
  Fake overlay{draw2d::overlay2d_draw}, screen_quad{draw2d::screen_quad_add};
  Fake printf_{text::screen_printf}, init{play::player_record_init};
  Fake offer{scenes::play_overlay_step}, status{effects::status_display_draw};
  // Only the call and its step matter here; what the title step does with them is covered by
  // PlayTitleTest.
  Fake title{scenes::play_title_texts_step};
  Fake create{kCreate}, frame{kFrame}, end{kEnd};
};

TEST_F(PlaySceneUpdateTest, AStateOutOfRangePrintsAndDoesNothingElse) {
  // 11 is the first invalid state. The two large values are negative as signed numbers, so a
  // signed test against the upper limit alone would let them through.
  for (const uint32_t s : {11u, 12u, 1u << 31, 0xFFFFFFFFu}) {
    SCOPED_TRACE(s);
    // Set beforehand so that the 0 below shows the update clearing it. The check on the state
    // comes before the session update, which does not run at all here.
    put_u8(kPlaySessionRan, 1);
    EXPECT_EQ(run(s, kZero, 0.016f), 0);
    EXPECT_EQ(fake_call_order(), std::vector<uint32_t>{sys::debug_print_alt});
    EXPECT_EQ(dbg.calls().back().arg(0), kTextPlayBadState);
    EXPECT_EQ(R8(kPlaySessionRan), 0u);
    EXPECT_EQ(state(), s);
  }
}

TEST_F(PlaySceneUpdateTest, ATableEntryOutsideTheBlocksIsCalledAsARoutine) {
  Fake odd(kOddBlock);
  odd.returns(7);
  // The update knows its own blocks by address. Any other entry is called with the frame time, and
  // its result becomes the update's result, here 7.
  put_u32(kPlayStateTable + 4 * 4, kOddBlock);
  EXPECT_EQ(run(4, kZero, 0.25f), 7);
  ASSERT_EQ(odd.count(), 1u);
  EXPECT_FLOAT_EQ(float(odd.call(0).farg(0)), 0.25f);
  EXPECT_EQ(offer.count(), 0u);
}

TEST_F(PlaySceneUpdateTest, OnlyTheHighestPriorityEventActs) {
  struct Case {
    uint32_t events;
    int32_t result;
    uint32_t state;
    uint32_t texture_word;  // the texture word it loads into, 0 = none
  };
  // Going down the first six rows removes the highest bit each time: 0x8000 wins over 0x10, then
  // 0x08, 0x04, 0x02 and 0x01. The last three rows leave gaps to show that the order does not
  // depend on neighbouring bits: 0x0012 acts as 0x10 alone.
  const Case cases[] = {
      {0x801F, 12, 0, 0}, {0x001F, 10, 0, kPlayExitTexture}, {0x000F, 9, 0, kPlayOutTexture},
      {0x0007, 0, 3, 0},  {0x0003, 6, 0, kPlayMissTexture},  {0x0001, 0, 1, 0},
      {0x8000, 12, 0, 0}, {0x0012, 10, 0, kPlayExitTexture}, {0x0009, 9, 0, kPlayOutTexture},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.events);
    load.returns(0x33);
    const size_t loads = load.count(), creates = ndo_create.count();
    EXPECT_EQ(run(0, 0.5f, 0.016f, k.events), k.result);
    EXPECT_EQ(state(), k.state);
    EXPECT_EQ(R8(kPlaySessionRan), 1u);
    EXPECT_EQ(load.count(), loads + (k.texture_word != 0 ? 1u : 0u));
    if (k.texture_word != 0) {
      EXPECT_EQ(R32(k.texture_word), 0x33u);
    }
    // Only the two events that stay in this scene, and so move to state 1 or 3, create a named
    // object. The others ask for another scene through the result.
    EXPECT_EQ(ndo_create.count() - creates, k.state == 1 || k.state == 3 ? 1u : 0u);
    // Emptied so that the next case starts without an old texture and its check of the word cannot
    // pass on a value left from this one.
    put_u32(kPlayExitTexture, 0);
    put_u32(kPlayOutTexture, 0);
    put_u32(kPlayMissTexture, 0);
  }
}

TEST_F(PlaySceneUpdateTest, TheSessionRunsBeforeTheHudThePlayersAndThePopups) {
  put_u8(kSharedResourcesEnabled, 1);
  // Only the first player's record is given this mode, yet both status display calls below must
  // carry 0xFF: the second player's call takes it from the first record as well.
  put_u8(play::kPlayerTable + pr::kPartnerMode, 0xFF);
  run(0, kZero, 0.02f);
  EXPECT_EQ(
      fake_call_order(),
      (std::vector<uint32_t>{play::session_update, scenes::play_players_step,
                             effects::status_display_set_mode, effects::status_display_set_mode,
                             text::popup_step, scenes::game_shared_resources_update}));
  EXPECT_FLOAT_EQ(float(session.call(0).farg(0)), 0.02f);
  EXPECT_EQ(step.call(0).arg(0), video::kPlayerAimRecords);
  for (uint32_t i = 0; i < 2; ++i) {
    const FakeCall& m = mode.call(i);
    EXPECT_EQ(m.arg(0), i);
    EXPECT_EQ(m.arg(1) & 0xFF, 0xFFu);
    EXPECT_EQ(m.arg(2) & 0xFF, 0u);
    EXPECT_EQ(m.arg(3) & 0xFF, 1u);
    EXPECT_EQ(m.arg(4) & 0xFF, 1u);
  }
  EXPECT_FLOAT_EQ(float(popups.call(0).farg(0)), 0.02f);
}

TEST_F(PlaySceneUpdateTest, TheSessionsHoldFieldsAndTheSharedResourceFlagsGateTheirSteps) {
  struct Case {
    uint32_t hold_word;
    uint8_t hold_byte, enabled;
    uint32_t busy;
    size_t steps, modes, shared;
  };
  // A non-zero hold word stops the players' step and the status modes. The hold byte stops only
  // the players' step, and only at the value 1, as the fourth row with 2 shows. The shared
  // resources need their flag on and must not be busy; the session's hold fields do not matter to
  // them.
  const Case cases[] = {
      {0, 0, 1, 0, 1, 2, 1}, {1, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 2, 0},
      {0, 2, 1, 1, 1, 2, 0}, {5, 1, 0, 1, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hold_word * 100 + k.hold_byte * 10 + k.enabled);
    put_u32(kSession + psv::kStatusHoldWord, k.hold_word);
    put_u8(kSession + psv::kStatusHoldByte, k.hold_byte);
    put_u8(kSharedResourcesEnabled, k.enabled);
    put_u32(flow::kSharedResourcesBusy, k.busy);
    const size_t s = step.count(), m = mode.count(), sh = shared.count();
    run(0, kZero, 0.02f);
    EXPECT_EQ(step.count() - s, k.steps);
    EXPECT_EQ(mode.count() - m, k.modes);
    EXPECT_EQ(shared.count() - sh, k.shared);
    EXPECT_EQ(popups.count() > 0, true);
  }
}

TEST_F(PlaySceneUpdateTest, PendingHudRefreshesWaitTheirDelayThenCommit) {
  struct Case {
    uint8_t pending;
    int32_t delay;
    bool commits;
    uint8_t pending_after;
    int32_t delay_after;
  };
  // A refresh commits on a frame that finds its delay already at 0. A delay of 1 therefore drops
  // to 0 first and commits one frame later. A negative delay is brought to 0 without a commit, and
  // a pending value other than 1 leaves both fields alone.
  const Case cases[] = {{1, 0, true, 0, 0},  {1, 3, false, 1, 2}, {1, 1, false, 1, 0},
                        {0, 0, false, 0, 0}, {2, 4, false, 2, 4}, {1, -2, false, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.delay);
    for (uint32_t p = 0; p < 2; ++p) {
      put_u8(kHudRefreshPending + p, k.pending);
      put_u32(kHudRefreshDelay + 4 * p, uint32_t(k.delay));
    }
    // The byte past the two players' flags is no third player's: a due refresh there stays.
    put_u8(kHudRefreshPending + 2, 1);
    put_u32(kHudRefreshDelay + 8, 0);
    const size_t n = hud.count();
    run(0, kZero, 0.02f);
    ASSERT_EQ(hud.count() - n, k.commits ? 2u : 0u);
    EXPECT_EQ(R8(kHudRefreshPending + 2), 1u);
    if (k.commits) {
      // Both players are due in the same frame and commit in order, player 0 before player 1.
      EXPECT_EQ(hud.call(n).arg(0), 0u);
      EXPECT_EQ(hud.call(n + 1).arg(0), 1u);
    }
    for (uint32_t p = 0; p < 2; ++p) {
      EXPECT_EQ(R8(kHudRefreshPending + p), k.pending_after);
      EXPECT_EQ(int32_t(R32(kHudRefreshDelay + 4 * p)), k.delay_after);
    }
  }
}

TEST_F(PlaySceneUpdateTest, TheAbortAndExitEventsAskForTheirScenes) {
  EXPECT_EQ(run(0, kZero, 0.02f, kEventAbort), 12);
  EXPECT_EQ(dbg.calls().back().arg(0), kTextPlayAbort);
  // Exit: the previous texture is released (not when there is none) and the new one shown.
  for (const uint32_t old : {0u, 0x21u}) {
    // 0 stands for no texture: then nothing is released before the new one is loaded.
    put_u32(kPlayExitTexture, old);
    load.returns(0x44);
    const size_t r = release.count();
    EXPECT_EQ(run(0, kZero, 0.02f, kEventExit), 10);
    ASSERT_EQ(release.count() - r, old != 0 ? 1u : 0u);
    if (old != 0) {
      EXPECT_EQ(release.calls().back().arg(0), old);
    }
    EXPECT_EQ(load.calls().back().arg(0), kNamePlayScreenTexture);
    EXPECT_EQ(R32(kPlayExitTexture), 0x44u);
    // The new texture also goes into the game record, where a non-zero word lets the draw hook
    // show the normal view.
    EXPECT_EQ(R32(kRecord + gr::kTextureB), 0x44u);
  }
}

TEST_F(PlaySceneUpdateTest, AllPlayersOutHitsThoseInPlayAndStartsTheReset) {
  put_u32(play::player(0) + pr::kState, pr::kStateInPlay);
  put_u32(play::player(1) + pr::kState, pr::kStateDown);
  // Lives and guard are given values the update has to change, so the 1 and 0 checked below are
  // its own work; the faked hit changes neither.
  put_u8(play::player(0) + pr::kLives, 4);
  put_f32(play::player(0) + pr::kGuardTimer, 5.0f);
  // A live-looking record past the two players is not hit.
  put_u32(play::player(2) + pr::kState, pr::kStateInPlay);
  put_u8(play::player(2) + pr::kLives, 4);
  // The second pass lets the load fail. The scene's own word then takes the 0, but the game record
  // keeps its previous 0x99, so a failed load does not blank a texture that is already shown.
  for (const uint32_t tex : {0x55u, 0u}) {
    put_u32(kRecord + gr::kTextureB, 0x99);
    load.returns(tex);
    const size_t h = hit.count(), j = jobs.count();
    EXPECT_EQ(run(0, kZero, 0.02f, kEventAllOut), 9);
    ASSERT_EQ(hit.count() - h, 1u);
    EXPECT_EQ(hit.calls().back().arg(0), 0u);
    EXPECT_EQ(hit.calls().back().arg(1) & 0xFF, 1u);
    EXPECT_EQ(hit.calls().back().arg(2), 0u);
    EXPECT_EQ(R8(play::player(0) + pr::kLives), 1u);
    EXPECT_EQ(RF32(play::player(0) + pr::kGuardTimer), kZero);
    ASSERT_EQ(jobs.count() - j, 1u);
    EXPECT_EQ(jobs.calls().back().arg(0), kJobTagAllOut);
    EXPECT_EQ(jobs.calls().back().arg(1), uint32_t(play::session_reset_job));
    EXPECT_EQ(R32(kPlayOutTexture), tex);
    EXPECT_EQ(R32(kRecord + gr::kTextureB), tex != 0 ? tex : 0x99u);
    // The down timer starts again only for a player who is down. Player 0 is in play and keeps 0.
    EXPECT_EQ(RF32(play::player(1) + pr::kDownTimer), kDownTimer);
    EXPECT_EQ(RF32(play::player(0) + pr::kDownTimer), kZero);
    EXPECT_EQ(R8(play::player(2) + pr::kLives), 4u);
  }
}

TEST_F(PlaySceneUpdateTest, AllPlayersOutHitsTheSecondPlayerInPlay) {
  put_u32(play::player(0) + pr::kState, pr::kStateDown);
  put_u32(play::player(1) + pr::kState, pr::kStateInPlay);
  put_u8(play::player(1) + pr::kLives, 4);
  // A downed record past the two players keeps its timer.
  put_u32(play::player(2) + pr::kState, pr::kStateDown);
  put_f32(play::player(2) + pr::kDownTimer, 2.0f);
  // Player 0 is down this time, so the hit has to name player 1. This catches a loop that stops at
  // the first player or always passes 0.
  const size_t h = hit.count();
  EXPECT_EQ(run(0, kZero, 0.02f, kEventAllOut), 9);
  ASSERT_EQ(hit.count() - h, 1u);
  EXPECT_EQ(hit.calls().back().arg(0), 1u);
  EXPECT_EQ(R8(play::player(1) + pr::kLives), 1u);
  EXPECT_EQ(RF32(play::player(2) + pr::kDownTimer), 2.0f);
}

TEST_F(PlaySceneUpdateTest, LeavingPlayForAnInterludePlaysTheSelectionsLeavingCue) {
  struct Case {
    int32_t a, b;
    uint32_t cue;
  };
  // A first selector of 0 gives 524 whatever the second one is. From 1 on the number is 525 + 3 x
  // (A - 1) + B, so (1, 2) gives 527 and (3, 1) gives 532.
  const Case cases[] = {{0, 0, 524}, {0, 2, 524}, {1, 0, 525}, {1, 2, 527}, {3, 1, 532}};
  put_u32(kPlayOverlayTexture, 0x66);
  for (const Case& k : cases) {
    for (const uint8_t skip : {0, 1}) {
      SCOPED_TRACE(std::to_string(k.a) + "," + std::to_string(k.b) + " skip " +
                   std::to_string(skip));
      put_u32(kRecord + gr::kSelectorA, uint32_t(k.a));
      put_u32(kRecord + gr::kSelectorB, uint32_t(k.b));
      // The skip flag only suppresses the job. The state change, the cue and the named object are
      // the same with and without it.
      put_u8(kRankingSkipFlag, skip);
      // A non-zero count, so that the 0 below shows the frame counter starting afresh with the
      // interlude.
      put_u16(kInterludeFrames, 9);
      const size_t j = jobs.count();
      EXPECT_EQ(run(0, 2.0f, 0.02f, kEventInterlude), 0);
      EXPECT_EQ(state(), 3u);
      EXPECT_EQ(timer(), kZero);
      EXPECT_EQ(R16(kInterludeFrames), 0u);
      EXPECT_EQ(R32(kRecord + gr::kTextureA), 0x66u);
      EXPECT_EQ(cue_b.calls().back().arg(0), kPlaySoundBank);
      EXPECT_EQ(cue_b.calls().back().arg(1), k.cue);
      ASSERT_EQ(jobs.count() - j, skip == 0 ? 1u : 0u);
      if (skip == 0) {
        EXPECT_EQ(jobs.calls().back().arg(0), kJobTagInterlude);
      }
      const FakeCall& n = ndo_create.calls().back();
      EXPECT_EQ(n.arg(0) & 0xFF, 0u);
      EXPECT_EQ(n.arg(1) & 0xFF, 0u);
      EXPECT_EQ(n.arg(2) & 0xFF, 1u);
    }
  }
}

TEST_F(PlaySceneUpdateTest, TheMissAndClearedEventsLeavePlayTheirWays) {
  for (const uint8_t skip : {0, 1}) {
    put_u8(kRankingSkipFlag, skip);
    put_u32(kRecord + gr::kTextureA, 0x12);
    // The load fails on the first pass and succeeds on the second. A failed one leaves 0x12 in the
    // game record. The miss writes the first texture word, unlike the exit and all-out events,
    // which write the second.
    load.returns(skip != 0 ? 0x77 : 0);
    const size_t j = jobs.count();
    EXPECT_EQ(run(0, kZero, 0.02f, kEventMiss), 6);
    EXPECT_EQ(R32(kPlayMissTexture), skip != 0 ? 0x77u : 0u);
    EXPECT_EQ(R32(kRecord + gr::kTextureA), skip != 0 ? 0x77u : 0x12u);
    ASSERT_EQ(jobs.count() - j, skip == 0 ? 1u : 0u);
    if (skip == 0) {
      EXPECT_EQ(jobs.calls().back().arg(0), kJobTagMiss);
    }
  }
  // Cleared: to state 1 without a job, the interlude words and the stage request cleared.
  put_u8(kRankingSkipFlag, 0);
  // These words are set so that their zeros afterwards come from the event. The skip flag is off
  // at this point, so the missing job is a property of the cleared event and not of the flag.
  put_u16(kSession + psv::kInterludeA, 5);
  put_u16(kSession + psv::kInterludeB, 6);
  put_u8(kInterludeJobStarted, 1);
  put_u32(kRecord + gr::kCurrentStage, 4);
  const size_t j = jobs.count();
  EXPECT_EQ(run(0, 1.0f, 0.02f, kEventCleared), 0);
  EXPECT_EQ(jobs.count(), j);
  EXPECT_EQ(state(), 1u);
  EXPECT_EQ(timer(), kZero);
  EXPECT_EQ(R16(kSession + psv::kInterludeA), 0u);
  EXPECT_EQ(R16(kSession + psv::kInterludeB), 0u);
  EXPECT_EQ(R8(kInterludeJobStarted), 0u);
  EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 0u);
  // The named object is created with 1 here and with 0 for the interlude, which is how the two are
  // told apart although both play cue 527 for these selectors.
  EXPECT_EQ(ndo_create.calls().back().arg(0) & 0xFF, 1u);
  EXPECT_EQ(cue_numbers().back(), 527u);
  EXPECT_EQ(stop.count(), 1u);
}

TEST_F(PlaySceneUpdateTest, ARequestedStageIsSearchedForAndStartedOrDropped) {
  // Levels: stages 1-10 need 1..10, the limit is 5; the exclusion row of selectors (1, 2)
  // names stage 4.
  for (uint32_t n = 0; n < 11; ++n) put_u32(stage(n) + stage_record::kRequiredLevel, n);
  // SetUp gives stage 0 no routines, and the last case below has to start it.
  put_u32(stage(0) + stage_record::kCreateRoutine, kCreate);
  put_u32(stage(0) + stage_record::kFrameRoutine, kFrame);
  // One row down for the first selector 1 and two entries along for the second selector 2,
  // matching the selectors of SetUp.
  const uint32_t row = kStageListGrid + kStageExclusionRowSize + 2 * kStageExclusionEntrySize;
  put_words(row, {4, 4, 4});
  struct Case {
    int32_t request;
    int32_t limit;
    int32_t stored;  // the request afterwards
    bool starts;
  };
  // A request is reduced modulo 11 and tried first as it stands; only then does the search walk
  // upward and wrap around. Stage 0 is passed over while walking but accepted when asked for
  // directly, as the request of 11 shows. If nothing fits, the request is dropped to 0 and play
  // goes on in state 0.
  const Case cases[] = {
      {3, 5, 3, true},    // allowed as asked
      {14, 5, 3, true},   // taken modulo 11
      {6, 5, 1, true},    // 7..10 too high, 0 skipped, 1 accepted
      {8, 5, 1, true},    // 9, 10 too high, 11 = 0 skipped, 1
      {2, 1, 1, true},    // 3..10 too high, 0 skipped, 1 accepted on the ninth try
      {6, 0, 0, false},   // nothing allowed: gives up
      {-3, 5, 0, false},  // a negative request names no stage
      {11, 5, 0, true},   // 11 is stage 0, allowed as asked
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.request);
    put_u32(kStageLevelLimit, uint32_t(k.limit));
    put_u32(kRecord + gr::kCurrentStage, uint32_t(k.request));
    // A started stage leaves this byte non-zero, which would keep the next case from starting
    // anything.
    put_u8(kStageRunning, 0);
    const size_t loads = file_load.count();
    run(0, kZero, 0.02f);
    EXPECT_EQ(int32_t(R32(kRecord + gr::kCurrentStage)), k.stored);
    // A stored 0 can mean either stage 0 or a dropped request, so the state has to be checked too:
    // 5 only when a stage started.
    EXPECT_EQ(state(), k.starts ? 5u : 0u);
    EXPECT_EQ(file_load.count() - loads, k.starts ? 1u : 0u);
  }
  // The exclusion row keeps the search from a stage that is allowed by its level.
  put_u32(kStageLevelLimit, 5);
  // From 9 the search rejects 9 and 10 by level, passes over 0, rejects 1 to 3, which now need
  // level 9, skips the excluded 4, and arrives at 5.
  put_u32(kRecord + gr::kCurrentStage, 9);
  put_u8(kStageRunning, 0);
  put_u32(stage(1) + stage_record::kRequiredLevel, 9);
  put_u32(stage(2) + stage_record::kRequiredLevel, 9);
  put_u32(stage(3) + stage_record::kRequiredLevel, 9);
  put_u32(row + 4 * kStageEntrySlots, 5);  // the word past the row's slots names no exclusion
  run(0, kZero, 0.02f);
  EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 5u);  // 4 is excluded
  put_words(row, {0, 0, 4});                        // named by the row's last slot only
  // The earlier search has replaced the request with 5, so it has to be asked for again.
  put_u32(kRecord + gr::kCurrentStage, 9);
  put_u8(kStageRunning, 0);
  run(0, kZero, 0.02f);
  EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 5u);
  // From 3 with only stage 2 allowed: 4..10, 0 skipped, 1, and 2 on the tenth and last try.
  put_u32(kStageLevelLimit, 2);
  put_u32(stage(2) + stage_record::kRequiredLevel, 2);
  put_u32(kRecord + gr::kCurrentStage, 3);
  put_u8(kStageRunning, 0);
  run(0, kZero, 0.02f);
  EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 2u);
  EXPECT_EQ(state(), 5u);
}

TEST_F(PlaySceneUpdateTest, AStageStartsOnlyWhenNothingRunsItHasItsRoutinesAndAPlayerIsIn) {
  struct Case {
    int8_t running;
    uint32_t create, frame;
    int32_t p0, p1;
    bool starts;
  };
  // The running byte must be 0, and -1 blocks just as 1 does. A player counts only in state 1: the
  // pair 3 and 2 starts nothing although neither is 0. One player in play is enough, whichever of
  // the two it is.
  const Case cases[] = {
      {0, kCreate, kFrame, 1, 0, true},  {0, kCreate, kFrame, 0, 1, true},
      {1, kCreate, kFrame, 1, 1, false}, {-1, kCreate, kFrame, 1, 0, false},
      {0, 0, kFrame, 1, 0, false},       {0, kCreate, 0, 1, 0, false},
      {0, kCreate, kFrame, 3, 2, false}, {0, kCreate, kFrame, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.running) + " " + std::to_string(k.p0) + std::to_string(k.p1));
    put_u8(kStageRunning, uint8_t(k.running));
    put_u32(stage(3) + stage_record::kCreateRoutine, k.create);
    put_u32(stage(3) + stage_record::kFrameRoutine, k.frame);
    put_u32(play::player(0) + pr::kState, uint32_t(k.p0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.p1));
    put_u32(kRecord + gr::kCurrentStage, 3);
    EXPECT_EQ(run(0, 1.0f, 0.02f), 0);
    EXPECT_EQ(state(), k.starts ? 5u : 0u);
    // A request that cannot start is cleared and not kept, so it will not start by surprise on a
    // later frame when the condition comes true.
    EXPECT_EQ(R32(kRecord + gr::kCurrentStage), k.starts ? 3u : 0u);
  }
}

TEST_F(PlaySceneUpdateTest, AStageStartLoadsItsSoundsSavesTheParticlesAndCountsTheStage) {
  put_u32(kRecord + gr::kCurrentStage, 7);
  // Stage 7 would not be allowed under the usual limit, whatever level the record names up to 10,
  // so the limit is raised to keep the search out of this test.
  put_u32(kStageLevelLimit, 10);
  put_u32(kPlayOverlayTexture, 0x31);
  put_u8(kSession + psv::kStageCount, 2);
  put_f32(play::player(1) + pr::kHitTimer, 1.0f);
  put_f32(play::player(2) + pr::kHitTimer, 1.0f);  // past the table: untouched
  std::string name;
  // Replaces the fixture's fake of the same routine for this test and copies the file name during
  // the call, while the guest buffer behind r3 is sure to hold it.
  Fake file{sound::sound_file_load, [&](Ctx* x) { name = get_str(x->r[3]); }};
  EXPECT_EQ(run(0, 1.0f, 0.02f), 0);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{
                play::session_update, scenes::play_players_step, effects::status_display_set_mode,
                effects::status_display_set_mode, text::popup_step, sound::sound_file_load,
                sound::sound_table_op_b, sound::sound_play_cue, effects::particle_pool_save}));
  EXPECT_EQ(name, "stage07.snd");
  EXPECT_EQ(file.call(0).arg(1), kStageSoundSlot);
  EXPECT_EQ(cue.call(0).arg(0), kPlaySoundBank);
  EXPECT_EQ(cue.call(0).arg(1), kCueStageStart);
  EXPECT_EQ(R8(kSession + psv::kStageStarted), 1u);
  EXPECT_EQ(R8(kSession + psv::kStageCount), 3u);
  // 0xFF is -1, the value for a stage that is claimed but not yet running. It blocks a second
  // start, and the intro state waits until it turns to 1.
  EXPECT_EQ(uint8_t(R8(kStageRunning)), 0xFFu);
  EXPECT_EQ(R32(kRecord + gr::kTextureA), 0x31u);
  // Both players get the hit timer, though only player 0 is in play.
  EXPECT_EQ(RF32(play::player(0) + pr::kHitTimer), kHitTimer);
  EXPECT_EQ(RF32(play::player(1) + pr::kHitTimer), kHitTimer);
  EXPECT_EQ(RF32(play::player(2) + pr::kHitTimer), 1.0f);
  EXPECT_EQ(state(), 5u);
  EXPECT_EQ(timer(), kZero);
}

TEST_F(PlaySceneUpdateTest, InterludeAndStageFramesMarkTheGameRecordAndTheLoopFlag) {
  put_u32(kPlayStateTable + 4 * 0, kOddBlock);
  // All eleven states lead to the same do-nothing routine, so the two flags can only come from the
  // work the update does before it enters a state.
  for (uint32_t s = 0; s < 11; ++s) put_u32(kPlayStateTable + 4 * s, kOddBlock);
  Fake odd(kOddBlock);
  for (uint32_t s = 0; s < 11; ++s) {
    SCOPED_TRACE(s);
    put_u8(kRecord + gr::kStatusHold, 0);
    put_u8(flow::kLoopFrameFlag, 0);
    run(s, kZero, 0.02f);
    EXPECT_EQ(R8(kRecord + gr::kStatusHold), s >= 1 ? 1u : 0u);
    EXPECT_EQ(R8(flow::kLoopFrameFlag), s >= 5 ? 1u : 0u);
  }
}

TEST_F(PlaySceneUpdateTest, FadeQuadsCoverTheViewOnlyWhileTheOverlayTextureIsHeld) {
  ndo_update.returns(0);
  run(1, 0.5f, 0.02f);
  EXPECT_EQ(quad.count(), 0u);
  put_u32(kPlayOverlayTexture, 0x10);
  run(1, 0.5f, 0.02f);
  ASSERT_EQ(quad.count(), 1u);
  const FakeCall& q = quad.call(0);
  EXPECT_EQ(q.arg(0), 0u);
  EXPECT_EQ(q.arg(1), 0u);
  EXPECT_EQ(q.arg(2), 640u);
  // The view is 448 high and the screen 480. The difference of 32 is added to the height here and
  // shows up again as -32 in the seventh argument.
  EXPECT_EQ(q.arg(3), 448u + 32u);
  EXPECT_EQ(q.arg(4), 0u);
  EXPECT_EQ(q.arg(5), 640u);
  EXPECT_EQ(int32_t(q.arg(6)), 448 - 480);
  EXPECT_EQ(float(q.farg(0)), kZero);
  // Alpha: the fade base plus its rate times the time left to one, truncated.
  EXPECT_EQ(alphas.back(), int32_t(kFadeBase + kFadeRate * (kOne - 0.5f)));
}

TEST_F(PlaySceneUpdateTest, TheInterludeFadesInStepsItsTimerAndMayBeSkipped) {
  put_u32(kPlayOverlayTexture, 0x10);
  struct Case {
    float timer, f;
    int32_t alpha;
    float after;
  };
  // The alpha uses the timer as it was before this frame's step: 0.5 gives 10 + 100 x 0.5 = 60
  // although the timer ends at 0.52. From 1.0 on the alpha is a fixed value.
  const Case cases[] = {{0.5f, 0.02f, 60, 0.52f},
                        {1.0f, 0.02f, kFadeInterlude, 1.02f},
                        {0.9f, 0.5f, 20, 1.0f},  // the step is at most 0.1
                        {0.25f, 0.1f, 85, 0.35f}};
  ndo_update.returns(0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    put_u16(kInterludeFrames, 3);
    EXPECT_EQ(run(1, k.timer, k.f), 0);
    EXPECT_EQ(alphas.back(), k.alpha);
    EXPECT_FLOAT_EQ(timer(), k.after);
    EXPECT_EQ(R16(kInterludeFrames), 4u);
    // The named object gets the full frame time. Only the interlude's timer is limited, so in the
    // third case the object advances by 0.5 and the timer by 0.1.
    EXPECT_FLOAT_EQ(float(ndo_update.calls().back().farg(0)), k.f);
  }
  // With a base of 1.3, 100 x (1 - 0.383) is rounded to single (61.7) before the sum: 62.
  put_f32(kImgPlayFadeBase, 1.3f);
  run(1, 0.383f, 0.02f);
  EXPECT_EQ(alphas.back(), 62);
  put_f32(kImgPlayFadeBase, kFadeBase);
  // A frame time equal to the largest step takes the step: at a step of +0 and a frame time and
  // timer of -0 the timer becomes -0 + +0 = +0, not -0 + -0.
  put_f32(kImgPlayStepMax, 0.0f);
  run(1, -0.0f, -0.0f);
  // Compared as bits, since +0 and -0 are equal as floats.
  EXPECT_EQ(R32(kPlayTimer), 0u);
  put_f32(kImgPlayStepMax, kStepMax);
  // A player in the game asking to start skips ahead, once the object has finished.
  ndo_update.returns(1);
  put_u8(kInterludeJobStarted, 1);
  put_u32(video::kPlayerAimRecords + video::aim_record::kSize + video::aim_record::kRequestB, 1);
  put_u32(play::player(1) + pr::kState, pr::kStateReady);
  run(3, 0.5f, 0.02f);
  // 0.5 + 0.02 + 2 = 2.52: the skip comes on top of the normal step and does not replace it.
  EXPECT_FLOAT_EQ(timer(), 0.52f + kSkip);
  // Player 1's request stays set while that player leaves the game, so the next run also shows
  // that a request without a player in the game skips nothing.
  put_u32(play::player(1) + pr::kState, 0);
  // A request past the two players' records skips nothing.
  put_u32(play::player(2) + pr::kState, pr::kStateReady);
  put_u32(video::aim(2) + video::aim_record::kRequestB, 1);
  run(3, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(timer(), 0.52f);
  // With the player back and the request still set, only the unfinished object is left to hold the
  // skip back.
  ndo_update.returns(0);
  put_u32(play::player(1) + pr::kState, pr::kStateReady);
  run(3, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(timer(), 0.52f);
}

TEST_F(PlaySceneUpdateTest, StateOneStartsTheLoadJobThenWaitsForTheResources) {
  // The load job waits for the object to finish, however far the timer has run.
  ndo_update.returns(0);
  run(1, 5.0f, 0.02f);
  EXPECT_EQ(jobs.count(), 0u);
  ndo_update.returns(1);
  put_u8(kInterludeJobStarted, 0);
  run(1, 5.0f, 0.02f);
  ASSERT_EQ(jobs.count(), 1u);
  EXPECT_EQ(jobs.call(0).arg(0), kJobTagNamedLoad);
  EXPECT_EQ(jobs.call(0).arg(1), uint32_t(pools::named_resources_load_job));
  EXPECT_EQ(R8(kInterludeJobStarted), 1u);
  EXPECT_EQ(state(), 1u);
  struct Case {
    float timer;
    uint8_t loaded;
    bool advances;
  };
  // After its step the timer must lie above the skip time of 2, not just at it: 1.99 becomes 2.01
  // and goes on, while 2 - 0.02 lands on 2 and waits. The load state must be exactly 1, so 2 does
  // not count as loaded.
  for (const Case k :
       {Case{1.0f, 1, false}, Case{5.0f, 0, false}, Case{5.0f, 2, false}, Case{5.0f, 1, true},
        Case{1.99f, 1, true}, Case{kSkip - 0.02f, 1, false}}) {  // exactly the skip time: not yet
    SCOPED_TRACE(k.timer);
    put_u8(pools::kNamedResourceLoadState, k.loaded);
    const size_t a = ndo_advance.count();
    run(1, k.timer, 0.02f);
    EXPECT_EQ(ndo_advance.count() - a, k.advances ? 1u : 0u);
    EXPECT_EQ(state(), k.advances ? 2u : 1u);
    if (k.advances) {
      EXPECT_EQ(timer(), kZero);
    }
  }
  // The started flag is still set, so none of the waiting frames started the job again.
  EXPECT_EQ(jobs.count(), 1u);
}

TEST_F(PlaySceneUpdateTest, StateThreeAsksForSceneEightOnceTheResetIsIdle) {
  struct Case {
    uint8_t done;
    float timer;
    uint8_t idle;
    int32_t result;
  };
  // All three conditions are needed: a finished object, an idle reset and a timer above the hold
  // of 3. 2.99 passes because the step takes it to 3.01.
  const Case cases[] = {{1, 4.0f, 1, 8},  {0, 4.0f, 1, 0},         {1, 2.0f, 1, 0}, {1, 4.0f, 0, 0},
                        {1, 2.99f, 1, 8}, {1, kHold - 0.02f, 1, 0}};  // exactly the hold: not yet
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    ndo_update.returns(k.done);
    put_u8(play::kSessionResetIdle, k.idle);
    EXPECT_EQ(run(3, k.timer, 0.02f), k.result);
    // The update only asks for scene 8 and stays in state 3, so it gives the same answer each
    // frame until the scene is changed.
    EXPECT_EQ(state(), 3u);
  }
  EXPECT_EQ(jobs.count(), 0u);
  // A state 1-3 block entered from another state only prints.
  put_u32(kPlayStateTable + 4 * 4, 0x8002CD38u);
  // The state table entry of state 4 now leads to the interlude block, which checks the current
  // state itself before doing anything.
  run(4, kZero, 0.02f);
  EXPECT_EQ(dbg.calls().back().arg(0), kTextPlayBadInterlude);
  EXPECT_EQ(ndo_update.count(), std::size(cases)) << "not updated again";
}

TEST_F(PlaySceneUpdateTest, StateFourDrawsTheOfferAndGoesToTwoWhenItIsOver) {
  put_u32(kPlayOverlayTexture, 0x10);
  // Only a result of 1 ends the offer; 2 must leave the state alone, so the result is compared and
  // not just tested for non-zero.
  for (const uint32_t over : {0u, 1u, 2u}) {
    for (const uint8_t done : {0, 1}) {
      SCOPED_TRACE(over * 10 + done);
      ndo_update.returns(done);
      offer.returns(over);
      const size_t st = status.count();
      EXPECT_EQ(run(4, 0.3f, 0.02f), 0);
      EXPECT_EQ(alphas.back(), kFadeInterlude);
      EXPECT_EQ(status.count() - st, done == 1 ? 1u : 0u);
      EXPECT_EQ(offer.calls().back().arg(0) & 0xFF, 0u);
      EXPECT_FLOAT_EQ(float(offer.calls().back().farg(0)), 0.02f);
      EXPECT_EQ(state(), over == 1 ? 2u : 4u);
      // State 4 does not step the timer: it stays at 0.3 until the offer ends and sets it to 0.
      EXPECT_EQ(timer(), over == 1 ? kZero : 0.3f);
    }
  }
}

TEST_F(PlaySceneUpdateTest, StateTwoFadesOutThenPutsThePlayersBackIntoPlay) {
  put_u32(kPlayOverlayTexture, 0x10);
  struct Case {
    float timer;
    uint8_t done;
    int32_t alpha;
    bool resumes;
  };
  // Here the alpha uses the timer after the step, multiplied by 10, truncated, halved and added to
  // 125. 1.0 becomes 1.02, so 10 / 2 + 125 = 130; exactly at the hold it is 30 / 2 + 125 = 140.
  // Beyond the hold it is 255, even while the object is unfinished and the players have to wait.
  const Case cases[] = {
      {1.0f, 1, int32_t(1.02f * kFadeBase) / 2 + 125, false},
      {1.38f, 1, 14 / 2 + 125, false},  // 1.4 x 10 rounds to 14 in single
      {kHold - 0.02f, 1, int32_t(kHold * kFadeBase) / 2 + 125, false},  // not held
      {2.99f, 1, 255, true},
      {4.0f, 0, 255, false},
      {0.0f, 1, 125, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    ndo_update.returns(k.done);
    const size_t i = init.count(), cb = cue_b.count();
    run(2, k.timer, 0.02f);
    EXPECT_EQ(alphas.back(), k.alpha);
    EXPECT_EQ(init.count() - i, k.resumes ? 2u : 0u);
    EXPECT_EQ(cue_b.count() - cb, k.resumes ? 1u : 0u);
    EXPECT_EQ(state(), k.resumes ? 0u : 2u);
    if (k.resumes) {
      EXPECT_EQ(init.calls().back().arg(0), 1u);
      EXPECT_EQ(init.calls().back().arg(1), 0u);
      // Back in play, the scene sounds its opening cue again, the one SetUp stored for selectors
      // (1, 2).
      EXPECT_EQ(cue_b.calls().back().arg(1), 0x80520000u);
      EXPECT_EQ(timer(), kZero);
    }
  }
}

TEST_F(PlaySceneUpdateTest, TheStageTitleFadesAndEndsAfterItsTime) {
  put_u32(kPlayOverlayTexture, 0x10);
  struct Case {
    float timer, f;
    int32_t alpha;
    uint32_t state;
  };
  // The first frame ends at 0.05, so its alpha is 1.3 + 40 x 0.2 = 9.3, cut to 9. From 0.25 on the
  // alpha is fixed. The last row would end the title at 1.9 if its step were not limited; it ends
  // at 1.45 and stays in state 5.
  const Case cases[] = {{0.0f, 0.05f, int32_t(kTitleBase + kTitleRate * (0.25f - 0.05f)), 5},
                        // 40 x (0.25 - 0.1325) rounds to 4.7 before 1.3 is added: 6, not 5.
                        {0.0825f, 0.05f, 6, 5},
                        {0.2f, 0.05f, kFadeTitle, 5},
                        {1.45f, 0.05f, kFadeTitle, 6},
                        {1.4f, 0.5f, kFadeTitle, 5}};  // the step is at most 0.05
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    const size_t st = stop.count();
    run(5, k.timer, k.f);
    EXPECT_EQ(alphas.back(), k.alpha);
    // The title texts get the limited step, unlike the interlude's object, which gets the full
    // frame time.
    EXPECT_FLOAT_EQ(float(title.calls().back().farg(0)), std::min(k.f, kStageStepMax));
    EXPECT_EQ(state(), k.state);
    EXPECT_EQ(stop.count() - st, k.state == 6 ? 1u : 0u);
  }
  // Only a frame time above the largest step is cut: at a step of +0 a frame time of -0 is kept.
  put_f32(kImgPlayStageStepMax, 0.0f);
  run(5, 0.0f, -0.0f);
  // Needs signbit, because a normal comparison cannot tell -0 from +0.
  EXPECT_TRUE(std::signbit(title.calls().back().farg(0)));
  put_f32(kImgPlayStageStepMax, kStageStepMax);
}

TEST_F(PlaySceneUpdateTest, TheIntroPlaysItsCueThrowsTheBurstAndCreatesTheStageOnce) {
  put_u32(kRecord + gr::kCurrentStage, 4);
  put_u32(stage(4) + stage_record::kMemoryKib, 3);
  // The stage is claimed, but its create job has not reported back yet. The intro must not move on
  // while this holds, even when its time is over.
  put_u8(kStageRunning, 0xFF);
  put_u32(kPlayOverlayTexture, 0x10);
  // Walk the intro in steps of 0.05 (big frames are clamped to it).
  run(6, kZero, 1.0f);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(1), kCueStageIntro);
  EXPECT_EQ(alphas.back(), kFadeIntro);
  // Together with the first frame this makes 31 steps of at most 0.05, about 1.55 in all and well
  // past the intro's end at 0.6. The cue, rumble, collection and job below must still have
  // happened once each.
  for (int i = 0; i < 30; ++i) {
    put_f32(kPlayTimer, timer());
    fake_call_order().clear();
    scenes::play_scene_update(&c, 1.0f);
  }
  EXPECT_EQ(state(), 6u);  // waits: the create job has not finished
  EXPECT_EQ(cue.count(), 1u);
  EXPECT_EQ(cone.count(), kPlayBurstCount);
  for (const FakeCall& k : cone.calls()) {
    EXPECT_EQ(k.arg(0), kPlayBurstKind);
    EXPECT_EQ(k.arg(4), kPlayBurstParticles);
  }
  ASSERT_EQ(rumble.count(), 1u);
  EXPECT_EQ(rumble.call(0).arg(0), 1u);
  ASSERT_EQ(collect.count(), 1u);
  // The record holds the size in KiB and the collection takes bytes, so 3 becomes 3072.
  EXPECT_EQ(collect.call(0).arg(0), 3u * 1024u);
  ASSERT_EQ(jobs.count(), 1u);
  EXPECT_EQ(jobs.call(0).arg(0), kJobTagStageCreate);
  EXPECT_EQ(jobs.call(0).arg(1), kCreate);
  put_u8(kStageRunning, 1);
  run(6, timer(), 0.02f);
  EXPECT_EQ(state(), 7u);
  EXPECT_EQ(timer(), kZero);
  EXPECT_EQ(cue.calls().back().arg(1), kCueStageRun);
  // Exactly at the intro's end the stage runs as well.
  run(6, kIntroEnd - 0.02f, 0.02f);
  // Reaching the end is enough here, in contrast to the interlude, whose skip time has to be
  // passed.
  EXPECT_EQ(state(), 7u);
  // A stage without a memory size collects nothing.
  put_u32(stage(4) + stage_record::kMemoryKib, 0);
  // 0.39 + 0.02 crosses the create time of 0.4 again, so the job starts a second time while the
  // collection count stays at 1.
  run(6, 0.39f, 0.02f);
  EXPECT_EQ(collect.count(), 1u);
  EXPECT_EQ(jobs.count(), 2u);
}

// The create job starts on the frame whose step reaches the create time: one that ends on it,
// not one that starts on it.
TEST_F(PlaySceneUpdateTest, TheStageIsCreatedOnlyOnTheFrameThatReachesItsTime) {
  put_u32(kRecord + gr::kCurrentStage, 4);
  put_u8(kStageRunning, 0xFF);
  // The timer at the start of the frame. The stage is created when this is below 0.4 and the
  // stepped timer is at 0.4 or above, which holds for one frame only: 0.35 creates, while 0.4 has
  // had its turn and 0.3 is not there yet.
  const struct {
    float before;
    bool creates;
  } cases[] = {{0.35f, true}, {kCreateAt, false}, {0.3f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.before);
    const size_t started = jobs.count();
    run(6, k.before, 0.05f);
    EXPECT_EQ(timer(), k.before + 0.05f);
    EXPECT_EQ(jobs.count() - started, k.creates ? 1u : 0u);
  }
  // Guards the first case: if the sum rounded to another float, that case would no longer test the
  // exact boundary.
  EXPECT_EQ(0.35f + 0.05f, kCreateAt) << "the first frame ends exactly on the create time";
}

TEST_F(PlaySceneUpdateTest, TheStageRunsUnderItsTitleStandingStill) {
  put_u32(kRecord + gr::kCurrentStage, 2);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  // No title: the stage runs at the clamped step and state 8 follows at one half.
  put_u8(stage(2) + stage_record::kTitleLine, 0);
  // With an empty title line the stage moves from the start and gets the frame's step, as 0.02 is
  // below the limit.
  run(7, 0.2f, 0.02f);
  EXPECT_FLOAT_EQ(float(frame.calls().back().farg(0)), 0.02f);
  EXPECT_EQ(state(), 7u);
  run(7, kHalf - 0.02f, 0.02f);  // exactly one half
  EXPECT_EQ(state(), 8u);
  // Stage 0 is the table's first record and runs; 11 is past the table: nothing happens.
  put_u32(kRecord + gr::kCurrentStage, 0);
  run(7, 0.6f, 0.02f);
  EXPECT_EQ(state(), 8u);
  put_u32(kRecord + gr::kCurrentStage, 11);
  run(7, 0.6f, 0.02f);
  EXPECT_EQ(state(), 7u);
  put_u32(kRecord + gr::kCurrentStage, 2);
  // The same time that left stage 11 in state 7 moves stage 2 on, so it was the stage number that
  // held it.
  run(7, 0.49f, 0.02f);
  EXPECT_EQ(state(), 8u);
  EXPECT_EQ(printf_.count(), 0u);
  // A title: the stage stands still while the lines show.
  put_str(stage(2) + stage_record::kTitleLine, "FIRST");
  put_str(stage(2) + stage_record::kTitleLine2, "SECOND");
  struct Case {
    float timer;
    uint32_t alpha;
    size_t lines;
    uint32_t state;
  };
  // The second line is at half x h + Ci x h, each product rounded to single.
  const float half = 0.7f, ci = 1.0f / 3, h = 640.0f;
  put_f32(kImgPlayCj, half);
  put_f32(kImgPlayCi, ci);
  put_f32(flow::kViewHeight, h);
  // Up to and including 0.6 the text is fully opaque. After that the alpha is 80 x (3 - t): 140 at
  // 1.25 and 134 at 1.32. The second line appears only after 1.25, so exactly there one line is
  // still drawn. Reaching 3 ends the title, with nothing drawn on that frame.
  const Case cases[] = {
      {0.1f, 255, 0 + 1, 7},
      {0.5f, 255, 1, 7},
      {0.63f, 188, 1, 7},  // 80 x (3 - 0.65) rounds to 188 in single
      // Exactly at the intro's end, the second line's time and the hold.
      {kIntroEnd - 0.02f, 255, 1, 7},
      {kSecondLine - 0.02f, uint32_t(int32_t(kTitleFadeRate * (kHold - kSecondLine))), 1, 7},
      {kHold - 0.02f, 0, 0, 8},
      {1.3f, uint32_t(int32_t(kTitleFadeRate * (kHold - 1.32f))), 2, 7},
      {2.0f, uint32_t(int32_t(kTitleFadeRate * (kHold - 2.02f))), 2, 7},
      {2.99f, 0, 0, 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    const size_t p = printf_.count(), q = screen_quad.count();
    run(7, k.timer, 0.02f);
    // The frame routine is still called, but with a step of zero: the stage can draw itself
    // without moving.
    EXPECT_EQ(float(frame.calls().back().farg(0)), kZero);
    EXPECT_EQ(state(), k.state);
    EXPECT_EQ(printf_.count() - p, k.lines);
    EXPECT_EQ(screen_quad.count() - q, k.state == 7 ? 1u : 0u);
    if (k.state == 7) {
      EXPECT_EQ(screen_quad.calls().back().arg(0), k.alpha);
      // p was taken before the run, so this is the first line printed in this frame, even when a
      // second one follows.
      EXPECT_EQ(printf_.call(p).arg(0), kTitleFont);
      // White, with the alpha in the low byte, the same alpha the quad behind the text gets.
      EXPECT_EQ(printf_.call(p).arg(1), 0xFFFFFF00u | k.alpha);
      EXPECT_EQ(printf_.call(p).arg(2), kTitleFlags);
      EXPECT_EQ(get_str(printf_.call(p).arg(3)), "FIRST");
    }
    if (k.lines == 2) {
      EXPECT_EQ(get_str(printf_.calls().back().arg(3)), "SECOND");
      EXPECT_EQ(float(printf_.calls().back().farg(1)), float(half * h) + float(ci * h));
    }
  }
}

TEST_F(PlaySceneUpdateTest, AFinishedStageStartsItsEndJob) {
  put_u32(kRecord + gr::kCurrentStage, 5);
  put_u8(kStageRunning, 1);
  put_u8(kInterludeJobStarted, 1);
  frame.returns(0x100);  // only the low byte counts
  run(8, 1.0f, 0.02f);
  EXPECT_EQ(state(), 8u);
  EXPECT_FLOAT_EQ(timer(), 1.02f);
  // Only a low byte of exactly 1 means finished, so 2 keeps the stage running.
  frame.returns(2);
  run(8, 1.0f, 0.02f);
  EXPECT_EQ(state(), 8u);
  EXPECT_EQ(jobs.count(), 0u);
  frame.returns(1);
  run(8, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(float(frame.calls().back().farg(0)), kStageStepMax);
  EXPECT_EQ(state(), 9u);
  ASSERT_EQ(jobs.count(), 1u);
  EXPECT_EQ(jobs.call(0).arg(0), kJobTagStageEnd);
  EXPECT_EQ(jobs.call(0).arg(1), kEnd);
  // The stage counts as claimed until its end job is through, and the wind-down state waits for
  // that before it starts its own job.
  EXPECT_EQ(uint8_t(R8(kStageRunning)), 0xFFu);
  // Cleared because the wind-down uses the same flag to remember whether its reload job has been
  // started.
  EXPECT_EQ(R8(kInterludeJobStarted), 0u);
  // Without an end routine no job is started and the stage counts as gone.
  put_u32(stage(5) + stage_record::kEndRoutine, 0);
  // With no end job to report back, the update writes the 0 itself. Otherwise the wind-down would
  // wait for a change that never comes.
  run(8, 1.0f, 0.02f);
  EXPECT_EQ(jobs.count(), 1u);
  EXPECT_EQ(R8(kStageRunning), 0u);
  EXPECT_EQ(state(), 9u);
}

TEST_F(PlaySceneUpdateTest, TheWindDownWaitsForTheStageThenReloadsTheResources) {
  struct Case {
    uint8_t step, direct, started;
    int8_t running;
    uint8_t loaded;
    uint32_t state;
    bool job;
  };
  // Nothing happens until the stage set-up step returns 1. A direct stage then goes straight to
  // state 10. Otherwise the reload job starts once the stage byte is 0, and state 10 follows when
  // the load state is non-zero. Both 1 and 2 will do here, while the interlude accepts only 1.
  const Case cases[] = {
      {0, 1, 0, 0, 1, 9, false},   {1, 1, 0, -1, 0, 10, false}, {1, 0, 0, -1, 0, 9, false},
      {1, 0, 0, 0, 0, 9, true},    {1, 0, 1, 0, 0, 9, false},   {1, 0, 1, 0, 1, 10, false},
      {1, 0, 1, -1, 2, 10, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.step) + std::to_string(k.direct) + std::to_string(k.started) +
                 std::to_string(k.running) + std::to_string(k.loaded));
    setup_step.returns(k.step);
    put_u8(kPlayDirectStage, k.direct);
    put_u8(kInterludeJobStarted, k.started);
    put_u8(kStageRunning, uint8_t(k.running));
    put_u8(pools::kNamedResourceLoadState, k.loaded);
    const size_t j = jobs.count();
    run(9, 0.3f, 0.5f);
    EXPECT_FLOAT_EQ(float(setup_step.calls().back().farg(0)), kStageStepMax);
    EXPECT_EQ(state(), k.state);
    ASSERT_EQ(jobs.count() - j, k.job ? 1u : 0u);
    if (k.job) {
      EXPECT_EQ(jobs.calls().back().arg(0), kJobTagStageUnload);
      EXPECT_EQ(jobs.calls().back().arg(1), uint32_t(pools::named_resources_stage_job));
      // Records the start, so later frames wait for the load and do not start the job again.
      EXPECT_EQ(R8(kInterludeJobStarted), 1u);
    }
  }
}

TEST_F(PlaySceneUpdateTest, TheStageEndFadesOutAndGivesThePlayersTheirGuardBack) {
  put_u32(kPlayOverlayTexture, 0x10);
  put_u32(kRecord + gr::kCurrentStage, 6);
  run(10, 0.5f, 0.02f);
  // The timer after its step times the rate: 0.52 x 200, about 104. When the timer reaches 1 the
  // full value is used instead.
  EXPECT_EQ(alphas.back(), int32_t(0.52f * kEndFadeRate));
  EXPECT_EQ(state(), 10u);
  EXPECT_EQ(setup_release.count(), 0u);
  // At the end: the guard of players in play rises to half the base, never falls.
  const float boost = kHalf * kBoostBase;
  put_u32(play::player(1) + pr::kState, pr::kStateInPlay);
  // The boost is 0.5 x 6 = 3. Player 0 already has 5 and keeps it, while player 1 rises from 1 to
  // 3.
  put_f32(play::player(0) + pr::kGuardTimer, 5.0f);
  put_f32(play::player(1) + pr::kGuardTimer, 1.0f);         // the second player's guard rises
  put_u32(play::player(2) + pr::kState, pr::kStateInPlay);  // past the table: untouched
  put_f32(play::player(2) + pr::kGuardTimer, 1.0f);
  for (const uint8_t direct : {0, 1}) {
    SCOPED_TRACE(direct);
    // A stage entered directly asks for scene 8 at its end; one that came out of normal play
    // returns 0 and goes on in state 0.
    put_u8(kPlayDirectStage, direct);
    // The second frame ends exactly at one, which ends the state too.
    EXPECT_EQ(run(10, direct != 0 ? kOne - 0.02f : 0.99f, 0.02f), direct != 0 ? 8 : 0);
    EXPECT_EQ(alphas.back(), kFadeFull);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(timer(), kZero);
    EXPECT_EQ(R32(kRecord + gr::kCurrentStage), 0u);
    EXPECT_EQ(R8(kPlayDirectStage), 0u);
    EXPECT_EQ(RF32(play::player(0) + pr::kGuardTimer), 5.0f);
    EXPECT_EQ(RF32(play::player(1) + pr::kGuardTimer), boost);
    EXPECT_EQ(RF32(play::player(2) + pr::kGuardTimer), 1.0f);
    EXPECT_EQ(file_unload.calls().back().arg(0), kStageSoundSlot);
    EXPECT_EQ(cue_b.calls().back().arg(1), 0x80520000u);
    const std::vector<uint32_t> order(fake_call_order().begin(), fake_call_order().end());
    // The last fade quad is drawn before the set-up is released. The stage sounds are unloaded
    // before the opening cue starts, and the particles saved at the stage start come back last.
    EXPECT_EQ(order, (std::vector<uint32_t>{stages::stage_setup_step, draw2d::draw2d_flush,
                                            draw2d::overlay2d_draw, draw2d::quad2d_add_colour,
                                            stages::stage_setup_release, sound::sound_file_unload,
                                            sound::sound_table_op_b, sound::sound_play_cue_b,
                                            effects::particle_pool_restore}));
    // Put back below the boost, so that the second pass has to raise it again.
    put_f32(play::player(1) + pr::kGuardTimer, 1.0f);
  }
  // A guard equal to the boost is left as it is: +0 stays +0 under a boost of 0.5 x -0.
  put_f32(kPlayStageBoostBase, -0.0f);
  put_f32(play::player(1) + pr::kGuardTimer, 0.0f);
  run(10, 0.99f, 0.02f);
  // Compared as bits: had the boost of -0 been stored, the word would be 0x80000000.
  EXPECT_EQ(R32(play::player(1) + pr::kGuardTimer), 0u);
}
}  // namespace
