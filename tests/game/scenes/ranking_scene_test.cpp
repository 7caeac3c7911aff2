/*
 * Runs the ranking scene's enter, update, exit and player 2 start routines on guest memory, with
 * the routines they call replaced by recording fakes. A test writes the scene's words and the
 * player or aim records, calls one routine, then checks the memory left behind and the calls the
 * fakes saw. The state word ties the tests together: 0 and 1 belong to player 0, 2 and 3 to player
 * 1, and 4 is the finished state that makes update return a non-zero result. Enter must find the
 * placement counts that the ranking update writes, so the tests supply those counts through its
 * fake.
 */
#include "game/scenes/ranking_scene.h"

#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/play/loadable_slots.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/ranking_names.h"
#include "game/scenes/ranking_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/video/aim_input.h"
#include "runtime/guest.h"
#include "tests/support/guest_test.h"

namespace {
using namespace scenes;
namespace pr = play::player_record;
namespace ar = video::aim_record;

// The fakes are members, so they last for one test and their counts add up over a test's table of
// cases. Tests that loop therefore take a count before the call and compare the difference.
class RankingSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The start values differ from each other and from zero, so a timer that was not reloaded
    // shows up. 3.0 and 0.25 are the two limits that the admission cases of the name entry test
    // are built around.
    put_f32(kRankingTimerStart, 10.0f);
    put_f32(kRankingElapsedStart, 0.5f);
    put_f32(kRankingShowTime, 3.0f);
    put_f32(kRankingInputThreshold, 0.25f);
    const uint32_t names[5] = {kRankingTexture0, kRankingTexture1, kRankingTexture2,
                               kRankingTexture3, kRankingTexture4};
    for (uint32_t i = 0; i < 5; ++i) put_str(names[i], "tex" + std::to_string(i));
    put_str(play::player(0) + pr::kResult, "ANN");
    put_str(play::player(1) + pr::kResult, "BOB");
  }
  // Sets the counts from inside the faked ranking update, so they appear when enter calls it, as
  // real results would. The lambda copies n0 and n1 because it runs after this function has
  // returned.
  void placed(uint8_t n0, uint8_t n1) {
    update.body([=](Ctx*) {
      W8(kRankingPlaceCount, n0);
      W8(kRankingPlaceCount + 1, n1);
    });
  }
  Fake update{ranking_update};
  Fake clear{play::loadable_slot_clear}, set{play::loadable_slot_set};
  Fake run{play::loadable_slot_run}, post{play::loadable_slot_post};
  Fake panel{draw2d::texture_panel_create}, panel_destroy{draw2d::texture_panel_destroy};
  Fake cue{sound::sound_play_cue}, release{draw2d::texture_release};
  // Register 3 carries the name's address in and the handle out. The handle is built from the
  // fourth character, so "tex2" gives 0x40 + 2 = 0x42 and each texture can be matched to its name.
  Fake load{draw2d::texture_load, [](Ctx* k) { k->r[3] = 0x40 + R8(k->r[3] + 3) - '0'; }};
  Fake flush{draw2d::draw2d_flush}, overlay{draw2d::overlay2d_draw};
  Fake commit{ranking_name_commit};
  Fake running{play::screen_transition_running}, start{play::screen_transition_start};
};

// With no placements the scene goes straight to state 4 with 255 as the current player, meaning
// nobody. The slots are still cleared and the panel still created, so exit has its usual work to
// do.
TEST_F(RankingSceneTest, NoPlacementsEndsAtOnceWithoutSlotsOrTextures) {
  placed(0, 0);
  ranking_scene_enter(&c);
  EXPECT_EQ(R8(kRankingCurPlayer), 255u);
  EXPECT_EQ(R8(kRankingStepDone), 1u);
  EXPECT_EQ(R32(kRankingState), 4u);
  EXPECT_EQ(clear.count(), 1u);
  EXPECT_EQ(panel.count(), 1u);
  EXPECT_EQ(update.count(), 1u);
  // The counts are unsigned, so a sum of zero means that each of them is zero.
  EXPECT_EQ(cue.count() + load.count() + set.count(), 0u);
  struct Case {
    int32_t s0, s1;
    int32_t result;
  };
  for (const Case& k : {Case{0, 0, 8}, Case{1, 0, 11}, Case{0, 2, 11}}) {
    // A non-zero selector keeps the finished state from clearing the player states. The result
    // then depends on the values set here: 8 when both are 0, 11 when either is not.
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, 2);
    put_u32(play::player(0) + pr::kState, uint32_t(k.s0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.s1));
    EXPECT_EQ(ranking_scene_update(&c, 0.016f), k.result);
  }
  EXPECT_EQ(flush.count() + overlay.count() + run.count(), 0u);
  ranking_scene_exit(&c);
  EXPECT_EQ(clear.count(), 2u);
  EXPECT_EQ(panel_destroy.count(), 1u);
  // No texture was loaded on this path, so exit has no handle to release, though it still plays
  // its cue.
  EXPECT_EQ(release.count(), 0u);
  ASSERT_EQ(cue.count(), 1u);
  EXPECT_EQ(cue.call(0).arg(0), kRankingBank);
  EXPECT_EQ(cue.call(0).arg(1), kRankingExitCue);
}

// Player 0 is served first whenever it has a placement, even if player 1 has more, as with counts
// 1 and 3. Player 1 comes first only when player 0 has none, and then the state starts at 2
// instead of 0.
TEST_F(RankingSceneTest, EnterServesTheFirstPlacedPlayer) {
  struct Case {
    uint8_t n0, n1, keep;
    uint32_t cur, state;
    const char* name;
  };
  const Case cases[] = {
      {2, 0, 1, 0, 0, "ANN"}, {1, 3, 1, 0, 0, "ANN"}, {0, 1, 1, 1, 2, "BOB"}, {0, 1, 0, 1, 2, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.n0) << int(k.n1) << int(k.keep));
    placed(k.n0, k.n1);
    put_u8(play::player(k.cur) + pr::kKeepName, k.keep);
    // Stale values go in before each enter. Without them the checks for an emptied name and
    // cleared flags could pass on memory that was zero already.
    put_str(kRankingName, "zzzzzzz");
    put_u8(kRankingStepDone, 1);
    put_u8(kRankingCommitted, 1);
    put_u8(kRankingAuxFlag, 1);
    const size_t sets = set.count(), loads = load.count();
    ranking_scene_enter(&c);
    EXPECT_EQ(R8(kRankingCurPlayer), k.cur);
    EXPECT_EQ(R32(kRankingState), k.state);
    EXPECT_EQ(get_str(kRankingName), k.name);
    EXPECT_EQ(R8(kRankingNameValid), k.keep);
    EXPECT_EQ(R8(kRankingNameLen), std::string(k.name).size());
    EXPECT_EQ(RF32(kRankingTimer), 10.0f);
    EXPECT_EQ(RF32(kRankingElapsed), 0.5f);
    EXPECT_EQ(R8(kRankingStepDone) + R8(kRankingCommitted) + R8(kRankingAuxFlag), 0u);
    EXPECT_EQ(cue.calls().back().arg(1), kRankingEnterCue);
    ASSERT_EQ(load.count() - loads, 5u);
    for (uint32_t i = 0; i < 5; ++i) {
      // The fake counts loads over all cases, so this case's five calls start at index loads, not
      // at 0.
      EXPECT_EQ(get_str(load.call(loads + i).arg(0)), "tex" + std::to_string(i));
      EXPECT_EQ(load.call(loads + i).arg(1), 0u);
      EXPECT_EQ(load.call(loads + i).arg(2), 0u);
      EXPECT_EQ(R32(kRankingTextures + 4 * i), 0x40u + i);
    }
    ASSERT_EQ(set.count() - sets, 4u);
    // Each row holds the three routine addresses passed for one slot, in slot order. Slots 0 and 2
    // pass 0 as the last one; the two movie slots pass a release routine there.
    const uint32_t slots[4][3] = {
        {ranking_slot_data_clear, name_entry_banner_frame, 0},
        {scene7_movie_load_a, ranking_name_panel_frame, scene7_movie_release},
        {ranking_slot_data_clear, name_entry_panel_frame, 0},
        {scene7_movie_load_b, ranking_slot3_frame, scene7_movie_release_b}};
    for (uint32_t s = 0; s < 4; ++s) {
      const FakeCall& call = set.call(sets + s);
      EXPECT_EQ(call.arg(0), s);
      EXPECT_EQ(call.arg(1), slots[s][0]);
      EXPECT_EQ(call.arg(2), slots[s][1]);
      EXPECT_EQ(call.arg(3), slots[s][2]);
    }
  }
}

TEST_F(RankingSceneTest, KeptNameOfAFullFieldIsCutToSevenCharacters) {
  placed(1, 0);
  put_u8(play::player(0) + pr::kKeepName, 1);
  // Ten characters with no terminator among them, so the copy has to stop by count: seven are kept
  // and the length reads 7.
  put_bytes(play::player(0) + pr::kResult, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'});
  // A guard byte just after the length. It would change if the length were stored as a wider
  // value.
  put_u8(kRankingNameLen + 1, 0x5A);
  ranking_scene_enter(&c);
  EXPECT_EQ(get_str(kRankingName), "ABCDEFG");
  EXPECT_EQ(R8(kRankingNameLen), 7u);
  EXPECT_EQ(R8(kRankingNameLen + 1), 0x5Au);
}

// Zero marks an empty handle and is skipped, so five words give four releases. All five words are
// zero afterwards, which leaves nothing for a second exit to release again.
TEST_F(RankingSceneTest, ExitReleasesTheLoadedTextures) {
  // The last of the five held too; the word after them is not a handle of the scene's.
  put_words(kRankingTextures, {5, 0, 7, 8, 9, 0x66});
  ranking_scene_exit(&c);
  ASSERT_EQ(release.count(), 4u);
  EXPECT_EQ(release.call(0).arg(0), 5u);
  EXPECT_EQ(release.call(1).arg(0), 7u);
  EXPECT_EQ(release.call(2).arg(0), 8u);
  EXPECT_EQ(release.call(3).arg(0), 9u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(R32(kRankingTextures + 4 * i), 0u);
  EXPECT_EQ(R32(kRankingTextures + 20), 0x66u);
}

TEST_F(RankingSceneTest, NameEntryCommitsWhenInputIsAdmitted) {
  struct Case {
    float timer, dt;
    bool admitted;
  };
  // Admitted when the timer is above the display time and the frame reaches it, or the timer
  // is below the threshold.
  const Case cases[] = {{5.0f, 5.0f, true},  {5.0f, 4.9f, false},  {3.0f, 3.0f, false},
                        {0.2f, 0.01f, true}, {0.25f, 0.0f, false}, {-1.0f, 0.0f, true},
                        {2.0f, 2.0f, false}};
  // The frame has to reach the timer itself, not the display time. With 5.0 and 4.9 the timer
  // drops to 0.1, under both limits, yet nothing is committed: the limits are compared with the
  // timer before the frame is subtracted. At exactly 3.0 or 0.25 input is refused too.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.timer << " " << k.dt);
    put_u32(kRankingState, 2);
    put_u8(kRankingCurPlayer, 1);
    put_u32(video::aim(1) + ar::kRequestB, 1);
    put_f32(kRankingTimer, k.timer);
    put_f32(kRankingElapsed, 1.0f);
    const size_t commits = commit.count(), runs = run.count();
    EXPECT_EQ(ranking_scene_update(&c, k.dt), 0);
    ASSERT_EQ(commit.count() - commits, k.admitted ? 1u : 0u);
    if (k.admitted) {
      EXPECT_EQ(commit.calls().back().arg(0), video::aim(1));
      // The second argument is the player index times 32, so player 1 gives 32.
      EXPECT_EQ(commit.calls().back().arg(1), 32u);
    }
    // The timer runs down and the elapsed time up whether or not input was admitted, and the timer
    // may go below zero.
    EXPECT_EQ(RF32(kRankingTimer), k.timer - k.dt);
    EXPECT_EQ(RF32(kRankingElapsed), 1.0f + k.dt);
    ASSERT_EQ(run.count() - runs, 1u);
    EXPECT_EQ(float(run.calls().back().farg(0)), k.dt);
  }
  EXPECT_EQ(flush.count(), std::size(cases));
  EXPECT_EQ(overlay.count(), std::size(cases));
  EXPECT_EQ(flush.call(0).arg(0), 0u);
}

// Normally the current player alone may commit, so a request from the other one is ignored. With
// the partner mode of player 0 set, both records are looked at, player 0 first, and each one that
// asks is committed.
TEST_F(RankingSceneTest, WhichPlayersMayCommit) {
  struct Case {
    uint8_t cur, partner;
    uint32_t req0, req1;
    std::vector<uint32_t> committed;
  };
  const Case cases[] = {{0, 0, 1, 1, {0}}, {1, 0, 1, 1, {1}}, {0, 1, 1, 1, {0, 1}},
                        {0, 1, 0, 1, {1}}, {0, 0, 0, 1, {}},  {1, 1, 0, 0, {}}};
  // The record after the two aim records asks too: it is no player's.
  put_u32(video::aim(2) + ar::kRequestB, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.cur) << int(k.partner) << k.req0 << k.req1);
    put_u32(kRankingState, 0);
    put_u8(kRankingCurPlayer, k.cur);
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u32(video::aim(0) + ar::kRequestB, k.req0);
    put_u32(video::aim(1) + ar::kRequestB, k.req1);
    // Zero is below the 0.25 threshold, so the timer admits input in every case and the outcome
    // depends on who asks and who may.
    put_f32(kRankingTimer, 0.0f);
    const size_t before = commit.count();
    ranking_scene_update(&c, 0.016f);
    std::vector<uint32_t> got;
    // Dividing by 32 turns the argument back into a player index.
    for (size_t i = before; i < commit.count(); ++i) got.push_back(commit.call(i).arg(1) / 32);
    EXPECT_EQ(got, k.committed);
  }
}

// A finished step with more than one position left lowers the count, clears the done flag and
// posts to slot 0. At the last position the count stays at 1 and the flag stays set: the scene
// either finishes or starts the transition to player 1.
TEST_F(RankingSceneTest, ShownPositionsAdvanceThenMoveOn) {
  struct Case {
    uint32_t state;
    uint8_t done, n0, n1, cur;
    int32_t running;
    uint32_t state_after;
    uint8_t n_cur_after, done_after;
    bool posted, transition;
  };
  const Case cases[] = {
      {1, 0, 3, 1, 0, 0, 1, 3, 0, false, false},  // not finished yet
      {1, 1, 3, 1, 0, 0, 1, 2, 0, true, false},   // next position
      {1, 1, 1, 0, 0, 0, 4, 1, 1, false, false},  // last one, player 1 has none
      {1, 1, 1, 2, 0, 0, 1, 1, 1, false, true},   // last one: on to player 1
      {1, 1, 1, 2, 0, 1, 1, 1, 1, false, false},  // ... once no transition runs
      {3, 1, 0, 2, 1, 0, 3, 1, 0, true, false},   // player 1's next position
      {3, 1, 0, 1, 1, 0, 4, 1, 1, false, false},  // player 1's last
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.state << int(k.done) << int(k.n0) << int(k.n1) << k.running);
    put_u32(kRankingState, k.state);
    put_u8(kRankingStepDone, k.done);
    put_u8(kRankingPlaceCount, k.n0);
    put_u8(kRankingPlaceCount + 1, k.n1);
    put_u8(kRankingCurPlayer, k.cur);
    // With a transition already running the update must not start another. The state stays 1
    // during that time, so the same branch is reached again on each frame.
    running.returns(uint32_t(k.running));
    const size_t posts = post.count(), starts = start.count(), runs = run.count();
    // The result is 0 even in the cases that move to state 4. The finished result comes from the
    // next update, which finds state 4 already set.
    EXPECT_EQ(ranking_scene_update(&c, 0.02f), 0);
    EXPECT_EQ(run.count() - runs, 1u);
    EXPECT_EQ(R32(kRankingState), k.state_after);
    EXPECT_EQ(R8(kRankingPlaceCount + k.cur), k.n_cur_after);
    EXPECT_EQ(R8(kRankingStepDone), k.done_after);
    ASSERT_EQ(post.count() - posts, k.posted ? 1u : 0u);
    if (k.posted) {
      EXPECT_EQ(post.calls().back().arg(0), 0u);
      EXPECT_EQ(post.calls().back().arg(1), 1u);
    }
    ASSERT_EQ(start.count() - starts, k.transition ? 1u : 0u);
    if (k.transition) {
      EXPECT_EQ(start.calls().back().arg(0), 5u);
      // The transition receives the address of the routine that serves player 1. That routine
      // changes the state, which is why state_after is still 1 here.
      EXPECT_EQ(start.calls().back().arg(1), uint32_t(ranking_scene_start_player2));
    }
  }
  EXPECT_EQ(commit.count(), 0u);
}

TEST_F(RankingSceneTest, FinishedStateClearsPlayersOnlyForSelectorZero) {
  Fake debug(sys::debug_print_alt);
  struct Case {
    uint32_t state;
    int32_t selector;
    int32_t result;
    bool cleared;
  };
  // Only state 4 with selector exactly 0 clears the two players, and the result is 8 because both
  // states are then 0. Selector -1 counts as non-zero. State 9 is unknown: it prints a message and
  // clears nothing, even with selector 0.
  const Case cases[] = {{4, 0, 8, true}, {4, 1, 11, false}, {4, -1, 11, false}, {9, 0, 11, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.state << " " << k.selector);
    put_u32(kRankingState, k.state);
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.selector));
    put_u32(play::player(0) + pr::kState, 1);
    put_u32(play::player(1) + pr::kState, 2);
    put_u8(play::player(0) + pr::kLives, 3);
    put_u8(play::player(1) + pr::kLives, 4);
    put_u32(play::player(2) + pr::kState, 1);  // the record after the two players'
    put_u8(play::player(2) + pr::kLives, 5);
    const size_t prints = debug.count();
    EXPECT_EQ(ranking_scene_update(&c, 0.02f), k.result);
    EXPECT_EQ(R32(play::player(0) + pr::kState), k.cleared ? 0u : 1u);
    EXPECT_EQ(R32(play::player(1) + pr::kState), k.cleared ? 0u : 2u);
    EXPECT_EQ(R8(play::player(0) + pr::kLives), k.cleared ? 0u : 3u);
    EXPECT_EQ(R8(play::player(1) + pr::kLives), k.cleared ? 0u : 4u);
    EXPECT_EQ(R32(play::player(2) + pr::kState), 1u);
    EXPECT_EQ(R8(play::player(2) + pr::kLives), 5u);
    ASSERT_EQ(debug.count() - prints, k.state == 4 ? 0u : 1u);
    if (k.state != 4) {
      EXPECT_EQ(debug.calls().back().arg(0), kRankingUnknownStateText);
    }
  }
  // An unknown state picks its result by the same rule as the finished one, so with both player
  // states at 0 it gives 8 instead of 11.
  put_u32(kRankingState, 7);
  put_u32(play::player(0) + pr::kState, 0);
  put_u32(play::player(1) + pr::kState, 0);
  EXPECT_EQ(ranking_scene_update(&c, 0.02f), 8);
}

TEST_F(RankingSceneTest, StartPlayer2ServesPlayer1Afresh) {
  put_u8(play::player(1) + pr::kKeepName, 1);
  // These are the values left when player 0's last position has been shown. The routine has to
  // replace all of them, or player 1 would start with a spent timer and a step already done.
  put_u32(kRankingState, 1);
  put_u8(kRankingCurPlayer, 0);
  put_u8(kRankingCommitted, 1);
  put_u8(kRankingStepDone, 1);
  put_f32(kRankingTimer, -2.0f);
  fake_call_order().clear();
  ranking_scene_start_player2(&c);
  EXPECT_EQ(R32(kRankingState), 2u);
  EXPECT_EQ(R8(kRankingCurPlayer), 1u);
  EXPECT_EQ(get_str(kRankingName), "BOB");
  EXPECT_EQ(R8(kRankingNameLen), 3u);
  EXPECT_EQ(RF32(kRankingTimer), 10.0f);
  EXPECT_EQ(R8(kRankingCommitted) + R8(kRankingStepDone), 0u);
  // The slots must be cleared before the four new ones are set, or the clear would remove them.
  // The whole list is compared, so a repeated ranking update, texture load or enter cue would fail
  // here as well.
  const std::vector<uint32_t> order = {play::loadable_slot_clear, play::loadable_slot_set,
                                       play::loadable_slot_set, play::loadable_slot_set,
                                       play::loadable_slot_set};
  EXPECT_EQ(fake_call_order(), order);
}
}  // namespace
