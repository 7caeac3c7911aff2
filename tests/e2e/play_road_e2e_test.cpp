// The road of one play on the synthetic game folder (the fixture: road_fixture.h): the play
// choice's first picture button chooses selection (1, 0), whose play session the selection scene
// loads and the play scene runs; the pause overlay's quit and the hits at the session's group
// nodes, with the stages their groups' completions request.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/sdk/video_kit/movie_maker.h"
#include "game/behaviours/object_groups.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/scene_table.h"
#include "game/frontend/pause_overlay.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_layout.h"
#include "game/play/hud_slots.h"
#include "game/play/player_events.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/candidates.h"
#include "game/pools/named_resources.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/select_scene.h"
#include "game/scenes/stage_table.h"
#include "game/stages/stage1.h"
#include "game/stages/stage10.h"
#include "game/stages/stage_setup.h"
#include "game/system/resource_sets.h"
#include "runtime/entry.h"
#include "runtime/game_folder.h"
#include "runtime/log.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "sdk/nand/nand.h"
#include "sdk/vi/vi.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/road_fixture.h"
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/shown_frame.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_assets.h"
#include "tools/synthetic_road.h"

namespace {
namespace fs = std::filesystem;
using namespace road_e2e;

class PlayRoadE2eTest : public RoadE2eTest {};

// The play choice's entry presets selection (1, 0): the selection scene skips its screen, loads
// the selection's session in the play-load job and hands over to the play scene, whose state 0
// runs the session the job loaded.
TEST_F(PlayRoadE2eTest, TheChoiceLeadsThroughTheSelectionSceneIntoPlay) {
  run(road_presses(scenes_), 120);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"press title", "press start", "load phase", "press create",
                                      "saved", "press menu", "press play", "saved", "press quit"}))
      << log_text();
  // Scene 1 (current after the scene table's installation) asks for the selection scene, which
  // hands over to the play scene.
  EXPECT_EQ(scenes_, (std::vector<int32_t>{1, 4, 5, flow::kSceneQuit})) << log_text();
  // The preset choice (phase 2) skips the screen and the zoom: the full-screen picture (4), the
  // page set (5) and the wait for the play-load job (6); the exit leaves phase 0.
  EXPECT_EQ(phases_, (std::vector<int32_t>{2, 4, 5, 6, 0}));
  EXPECT_EQ(states_, (std::vector<int32_t>{0})) << "the play scene ran the session";
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorA), 1);
  EXPECT_EQ(RS32(flow::kGameRecord + gr::kSelectorB), 0);
  EXPECT_EQ(R8(play::kSessionLoadDone), 1u);
  const uint32_t s = R32(play::kSessionState);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(RS32(s + ss::kSelectorA), 1) << log_text();
  EXPECT_EQ(RS32(s + ss::kSelectorB), 0);
  EXPECT_NE(R32(s + ss::kDeffile), 0u) << "the selection's definition file is the script";
  // The session's resource set is the selection's set file, read whole through the disc.
  const uint32_t set = R32(s + ss::kResourceSet);
  ASSERT_NE(set, 0u);
  const std::vector<uint8_t> file = read_file(root_ / "game" / synthetic_road_set(1, 0));
  EXPECT_EQ(get_bytes(R32(set + sys::resource_set::kFileData), uint32_t(file.size())), file);
}

// In play, the scripted player presses One: the pause overlay opens; the player points at its
// second button and presses A, which takes the player in play out of it, counted on the shared
// counter, whose value the save block keeps. With no player in play the session answers its
// no-player event: the play scene leaves play for its closing screen (state 3), which asks for
// scene 8 once the session reset has finished; scene 8 ends the game mode. The next front end's
// save phase writes the save block through the NAND stand-in, and the play choice's quit value
// ends the script.
TEST_F(PlayRoadE2eTest, ThePauseOverlaysQuitEndsThePlayAndTheFrontEndSaves) {
  namespace pr = play::player_record;
  namespace sb = frontend::save_block;
  const uint32_t p0 = play::kPlayerTable, p1 = play::kPlayerTable + pr::kSize;
  int pause = 0, frames = 0;
  struct AtPause {
    int32_t state0, state1, counter;
    uint8_t partner;
  };
  std::vector<AtPause> at_pause;
  int32_t counter_after = -1;
  game_frame_ = [&] {
    RemoteInput& remote = host_input_live().remote[0];
    if (pause == 0 && RS32(flow::kCurrentScene) == 5 && RS32(scenes::kPlayState) == 0 &&
        ++frames > 30) {
      at_pause.push_back({RS32(p0 + pr::kState), RS32(p1 + pr::kState),
                          RS16(flow::kGameRecord + gr::kCounter), R8(p0 + pr::kPartnerMode)});
      remote.hold(kRemoteOne);  // newly pressed in main's next read
      pause = 1;
    } else if (pause == 1) {
      remote.hold(0);
      if (!R32(frontend::kPauseRunning) && counter_after < 0)
        counter_after = RS16(flow::kGameRecord + gr::kCounter);
    }
  };
  quit_in_the_overlay();
  run(road_presses(scenes_), 1 << 30);
  EXPECT_EQ(scenes_, (std::vector<int32_t>{1, 4, 5, 8, flow::kSceneQuit})) << log_text();
  EXPECT_EQ(states_, (std::vector<int32_t>{0, 3}));
  // Both remotes are connected: the front end started both players. The quit takes each player
  // in play out of it and counts it on the shared counter (play is not free by the settings'
  // defaults); in partner play player 1 plays on player 0's record and is not counted again.
  ASSERT_EQ(at_pause.size(), 1u);
  const AtPause& at = at_pause[0];
  EXPECT_EQ(at.state0, 1);
  EXPECT_EQ(at.state1, 1);
  EXPECT_EQ(R8(flow::kGameSettings + flow::game_settings::kFreePlay), 0u);
  const int32_t counted = (at.state0 == 1) + (at.partner == 0 && at.state1 == 1);
  EXPECT_EQ(counter_after, at.counter + counted);
  EXPECT_EQ(RS32(p0 + pr::kState), 0) << "out of play once the continue time ran out";
  EXPECT_EQ(RS32(p1 + pr::kState), 0);
  EXPECT_GT(overlay_frames_, 8) << "the overlay ran its own frames";
  // No shot hit anything: the player's score is 0.
  EXPECT_EQ(RS32(p0 + pr::kResult + play::player_result::kScore), 0);

  // The save file the second front end wrote keeps the counter the quit raised, and no entry
  // completed by the play given up.
  expect_the_front_end_saved(counter_after);
  const std::vector<uint8_t> save = read_file(save_file_path());
  for (uint32_t e = 0; e < sb::kEntryCount; ++e)
    EXPECT_EQ(be32(save, sb::kEntryStatus + 4 * e), 0u) << e;
}

// The selection's group record names the session's set: the test gives the group's set three
// nodes of group 0 and one of no group (the set file's contents are read by a preloader that no
// document describes). The session start builds the group while the groups run; in state 0 a
// hit at a node (the candidate query around the node, placed in the view, then player 0's event
// hub on its answer) hits group 0's nodes until its quota is met, which requests the stage of
// the group's completion value; the stage runs to its end, then the pause quit and the save
// follow as in the road above.
TEST_F(PlayRoadE2eTest, ShotsAtGroupZeroCompleteItsQuotaAndRequestItsStage) {
  namespace gm = behaviours::object_group_manager;
  namespace go = behaviours::group_object;
  namespace ce = pools::candidate_entry;
  group_meshes_ = {"GR00a", "GR00b", "GR00c", "tree"};
  int frames = 0, shots = 0;
  namespace pr = play::player_record;
  const uint32_t p0 = play::kPlayerTable;
  std::vector<Shot> shot_log;
  uint8_t built0 = 0, group_of_tree = 0;
  uint32_t objects = 0;
  game_frame_ = [&] {
    if (RS32(flow::kCurrentScene) != 5 || RS32(scenes::kPlayState) != 0 || shots >= 2 ||
        ++frames < 30)
      return;
    const uint32_t m = R32(behaviours::kObjectGroupManager);
    const uint32_t set = m != 0 ? R32(m + gm::kHeader) : 0;
    if (set == 0) return;
    objects = R32(set + sys::resource_set::kElementCount);
    built0 = R8(m + gm::kGroupObjects);
    const uint32_t array = R32(m + gm::kObjects);
    if (array == 0 || objects != 4) return;  // no group built: no shot (fails below)
    group_of_tree = R8(R32(array + 12) + go::kGroup);
    shot_log.push_back(shoot_node(set, uint32_t(shots)));
    ++shots;
  };
  // Some frames after the stage has ended and state 0 runs again, the player presses One and
  // chooses the pause overlay's quit, as in the road above.
  int after = 0, pause = 0;
  auto staged = [&] { return std::find(states_.begin(), states_.end(), 5) != states_.end(); };
  int32_t request_after_stage = -1, running_after = -2;
  uint32_t display_after = 1;
  uint8_t stages_started = 0, stage_started = 0, display_player0 = 0;
  bool display_shown = false, stage_object_seen = false;
  const std::function<void()> shoot = game_frame_;
  game_frame_ = [&] {
    shoot();
    if (RS32(scenes::kPlayState) == 8 && R32(stages::kStage10Object) != 0) stage_object_seen = true;
    if (RS32(scenes::kPlayState) == 9 && R32(stages::kResultsDisplay) != 0 && !display_shown) {
      display_shown = true;
      display_player0 = R8(R32(stages::kResultsDisplay) + stages::results_display::kFlagA);
    }
    RemoteInput& remote = host_input_live().remote[0];
    if (pause == 0 && staged() && RS32(flow::kCurrentScene) == 5 && RS32(scenes::kPlayState) == 0 &&
        ++after > 30) {
      request_after_stage = RS32(flow::kGameRecord + flow::game_record::kCurrentStage);
      const uint32_t session = R32(play::kSessionState);
      stages_started = R8(session + scenes::play_session_view::kStageCount);
      stage_started = R8(session + scenes::play_session_view::kStageStarted);
      running_after = RS8(scenes::kStageRunning);
      display_after = R32(stages::kResultsDisplay);
      remote.hold(kRemoteOne);
      pause = 1;
    } else if (pause == 1) {
      remote.hold(0);
    }
  };
  quit_in_the_overlay();
  run(road_presses(scenes_), 1 << 30);
  EXPECT_EQ(objects, 4u);
  EXPECT_EQ(built0, 3u) << "three nodes named for group 0";
  EXPECT_EQ(group_of_tree, behaviours::kNoGroup);
  // Each shot finds its node as the one group candidate and the hub counts it (0: it hit); the
  // quota (2, below the three built) is met by the second.
  const int32_t stage = RS32(scenes::kStageListGrid + behaviours::kValueRowA * 1);
  ASSERT_EQ(shot_log.size(), 2u) << log_text();
  int32_t score = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(shot_log[i].candidates, 1) << i;
    EXPECT_EQ(shot_log[i].type, uint32_t(ce::kSourceGroup)) << i;
    EXPECT_EQ(shot_log[i].index, i) << i;
    EXPECT_EQ(shot_log[i].hub, 0) << i;
    EXPECT_EQ(shot_log[i].points, group_hit_points(shot_log[i].combo)) << i;
    score += shot_log[i].points;
  }
  EXPECT_EQ(RS32(p0 + pr::kResult + play::player_result::kScore), score);
  EXPECT_EQ(RS32(p0 + pr::kResult + play::player_result::kScore + pr::kSize), 0)
      << "player 1 did not shoot";
  EXPECT_EQ(shot_log[0].request, 0);
  EXPECT_EQ(shot_log[1].request, stage);
  // The request starts the stage: its states 5-10 run and the play returns to state 0, the
  // request cleared; the pause overlay's quit then ends the play (state 3, scene 8).
  EXPECT_EQ(states_, (std::vector<int32_t>{0, 5, 6, 7, 8, 9, 10, 0, 3})) << log_text();
  EXPECT_EQ(request_after_stage, 0);
  EXPECT_EQ(stages_started, 1u) << "one stage started in the session";
  EXPECT_EQ(stage_started, 1u);
  EXPECT_EQ(running_after, 0) << "the stage module has ended";
  // The stage's results display is shown while the stage winds down, player 0 taking part, and
  // released at its end.
  EXPECT_TRUE(display_shown);
  EXPECT_EQ(display_player0, 1u);
  EXPECT_EQ(display_after, 0u);
  ASSERT_EQ(stage, 10) << "the road's selection offers stage 10 for group 0";
  EXPECT_TRUE(stage_object_seen) << "stage 10's create job made its object: " << log_text();
  EXPECT_EQ(scenes_, (std::vector<int32_t>{1, 4, 5, 8, flow::kSceneQuit})) << log_text();
  EXPECT_GT(overlay_frames_, 8);
  expect_the_front_end_saved(RS16(flow::kGameRecord + gr::kCounter));
}

// One play session through the three groups of its selection: the test gives the group's set
// three nodes of group 0, two of group 1, two of group 2 and one of no group. In state 0 hits at
// the nodes (as in the run above) meet each group's quota in turn, from the selection's quota
// row (0: every object built in the group); each completion requests the stage of its entry of
// the stage list grid (row selector A, column selector B, slot the group number), the stage runs
// through states 5-10 and the play returns to state 0 for the next group. A selection's entry
// has three slots and a node's group number is 0..2, so one session plays at most three stages.
// The pause overlay's quit and the save follow as in the road above.
TEST_F(PlayRoadE2eTest, EachGroupsCompletionPlaysTheStageOfItsGridSlotInOneSession) {
  namespace gm = behaviours::object_group_manager;
  namespace ce = pools::candidate_entry;
  namespace pr = play::player_record;
  namespace psv = scenes::play_session_view;
  constexpr uint32_t kGroups = behaviours::kGroupCount;
  const uint32_t p0 = play::kPlayerTable;
  group_meshes_ = {"GR00a", "GR00b", "GR00c", "GR01a", "GR01b", "GR02a", "GR02b", "tree"};
  const uint32_t built[kGroups] = {3, 2, 2};
  // The nodes hit, group by group: the first `complete` nodes of each group.
  std::vector<uint32_t> plan;
  uint32_t complete[kGroups];
  for (uint32_t g = 0, first = 0; g < kGroups; first += built[g], ++g) {
    const uint32_t quota = kSyntheticRoadGroupQuotas[g];
    complete[g] = quota == 0 ? built[g] : std::min(quota, built[g]);
    for (uint32_t i = 0; i < complete[g]; ++i) plan.push_back(first + i);
  }
  const int32_t a = kSyntheticRoadSelections[0].a, b = kSyntheticRoadSelections[0].b;
  auto grid = [&](uint32_t g) {
    return RS32(scenes::kStageListGrid + behaviours::kValueRowA * uint32_t(a) +
                behaviours::kValueRowB * uint32_t(b) + 4 * g);
  };
  std::vector<Shot> shot_log;
  // Per stage started: the stage the game record names in state 5, whether its results display
  // was shown in state 9 with player 0 taking part, and player 0's score at its start and end.
  struct Stage {
    int32_t number;
    bool display = false;
    uint8_t display_player0 = 0;
    int32_t score_before = 0, score_after = -1;
  };
  // Stage 1's actors not done when its results are filled (-1: never filled).
  int32_t stage1_undone = -1;
  const HostFn stage1_fill = lookup(stages::stage1_setup_fill)->fn;
  Fake fill(stages::stage1_setup_fill, [&](Ctx* k) {
    namespace s1 = stages::stage1_object;
    if (const uint32_t o = R32(stages::kStage1Object); o != 0) {
      stage1_undone = 0;
      for (uint32_t i = 0; i < s1::kActorCount; ++i)
        stage1_undone += R8(o + s1::kActors + stages::stage1_actor::kSize * i +
                            stages::stage1_actor::kDone) == 0;
    }
    stage1_fill(k);
  });
  std::vector<Stage> stages;
  int idle = 0, pause = 0;
  int32_t last_state = -1;
  uint8_t stage_count = 0, stage_started = 0, hits[kGroups] = {}, objects[kGroups] = {};
  int32_t request_at_pause = -1;
  uint32_t display_at_pause = 1;
  auto score0 = [&] { return RS32(p0 + pr::kResult + play::player_result::kScore); };
  game_frame_ = [&] {
    const int32_t state = RS32(scenes::kPlayState);
    const bool play = RS32(flow::kCurrentScene) == 5;
    if (play && state == 5 && last_state != 5)
      stages.push_back(
          {RS32(flow::kGameRecord + flow::game_record::kCurrentStage), false, 0, score0()});
    if (play && state == 9 && !stages.empty() && R32(stages::kResultsDisplay) != 0 &&
        !stages.back().display) {
      stages.back().display = true;
      stages.back().display_player0 =
          R8(R32(stages::kResultsDisplay) + stages::results_display::kFlagA);
    }
    if (play && state == 0 && last_state == 10) stages.back().score_after = score0();
    if (play) last_state = state;
    RemoteInput& remote = host_input_live().remote[0];
    if (pause == 1) {
      remote.hold(0);
      return;
    }
    if (!play || state != 0 || RS32(flow::kGameRecord + flow::game_record::kCurrentStage) != 0) {
      idle = 0;
      return;
    }
    if (++idle < 30) return;
    const uint32_t m = R32(behaviours::kObjectGroupManager);
    const uint32_t set = m != 0 ? R32(m + gm::kHeader) : 0;
    if (set == 0 || R32(m + gm::kObjects) == 0 ||
        R32(set + sys::resource_set::kElementCount) != group_meshes_.size())
      return;  // no group built: no shot (fails below)
    if (shot_log.size() == plan.size()) {
      // Every group is complete and its stage has ended: the pause overlay's quit.
      request_at_pause = RS32(flow::kGameRecord + flow::game_record::kCurrentStage);
      const uint32_t session = R32(play::kSessionState);
      stage_count = R8(session + psv::kStageCount);
      stage_started = R8(session + psv::kStageStarted);
      for (uint32_t g = 0; g < kGroups; ++g) {
        hits[g] = R8(m + gm::kGroupHits + g);
        objects[g] = R8(m + gm::kGroupObjects + g);
      }
      display_at_pause = R32(stages::kResultsDisplay);
      remote.hold(kRemoteOne);
      pause = 1;
      return;
    }
    shot_log.push_back(shoot_node(set, plan[shot_log.size()]));
  };
  quit_in_the_overlay();
  run(road_presses(scenes_), 1 << 30);

  // Each shot finds its node as the one group candidate and the hub counts it; the shot that
  // meets a group's quota requests the stage of the group's grid slot, the others nothing.
  ASSERT_EQ(shot_log.size(), plan.size()) << log_text();
  int32_t shot_points = 0;
  std::vector<int32_t> requested;
  for (size_t i = 0, g = 0, in_group = 0; i < plan.size(); ++i) {
    const Shot& s = shot_log[i];
    EXPECT_EQ(s.candidates, 1) << i;
    EXPECT_EQ(s.type, uint32_t(ce::kSourceGroup)) << i;
    EXPECT_EQ(s.index, int32_t(plan[i])) << i;
    EXPECT_EQ(s.hub, 0) << i;
    EXPECT_EQ(s.points, group_hit_points(s.combo)) << i;
    shot_points += s.points;
    const bool completes = ++in_group == complete[g];
    EXPECT_EQ(s.request, completes ? grid(uint32_t(g)) : 0) << i;
    if (completes) requested.push_back(s.request), ++g, in_group = 0;
  }
  for (uint32_t g = 0; g < kGroups; ++g) {
    EXPECT_EQ(objects[g], built[g]) << g;
    EXPECT_EQ(hits[g], complete[g]) << g;
  }
  // The road's selection offers three different stages: its grid entry's slots.
  EXPECT_EQ(requested, (std::vector<int32_t>{10, 1, 2}));
  // Each request starts its stage: states 5-10 run and the play returns to state 0, the request
  // cleared; the pause overlay's quit then ends the play (state 3, scene 8).
  std::vector<int32_t> expected_states{0};
  for (size_t i = 0; i < requested.size(); ++i)
    expected_states.insert(expected_states.end(), {5, 6, 7, 8, 9, 10, 0});
  expected_states.push_back(3);
  EXPECT_EQ(states_, expected_states) << log_text();
  ASSERT_EQ(stages.size(), requested.size()) << log_text();
  // Without a shot in them the stages pay player 0 only stage 1's bonus for the actors not done
  // at its end (six: 20,000; four or five: 5,000 for each above three); stage 10 pays its stage
  // points and stage 2 its hits' points and a bonus only with good hits, none of them here.
  ASSERT_GE(stage1_undone, 0) << "stage 1 filled its results";
  const int32_t stage1_bonus = stage1_undone == 6   ? 20000
                               : stage1_undone >= 4 ? (stage1_undone - 3) * 5000
                                                    : 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    EXPECT_EQ(stages[i].number, requested[i]) << i;
    EXPECT_TRUE(stages[i].display) << "stage " << stages[i].number << " shows its results";
    EXPECT_EQ(stages[i].display_player0, 1u) << "player 0 takes part in " << stages[i].number;
    EXPECT_EQ(stages[i].score_after - stages[i].score_before,
              stages[i].number == 1 ? stage1_bonus : 0)
        << "stage " << stages[i].number << " pays player 0";
  }
  EXPECT_EQ(stage_count, uint8_t(requested.size())) << "the session counts each stage started";
  EXPECT_EQ(stage_started, 1u);
  EXPECT_EQ(request_at_pause, 0);
  EXPECT_EQ(display_at_pause, 0u) << "the last results display is released at its stage's end";
  EXPECT_EQ(score0(), shot_points + stage1_bonus);
  EXPECT_EQ(RS32(p0 + pr::kSize + pr::kResult + play::player_result::kScore), 0)
      << "player 1 did not shoot";
  EXPECT_EQ(scenes_, (std::vector<int32_t>{1, 4, 5, 8, flow::kSceneQuit})) << log_text();
  EXPECT_GT(overlay_frames_, 8);
  expect_the_front_end_saved(RS16(flow::kGameRecord + gr::kCounter));
}

// The HUD's movie textures, made by the loader's set-up from the folder's HUD layout, whose
// element 4 plays the folder's HUD clip. In play the status display draws each player's HUD
// element; no award of the road shows element 4, so the first time player 0's element is drawn
// it is switched to element 4 as an award of it does (the HUD trigger). From then on player 0's
// first movie texture shows the clip's first frame, decoded from the clip file that the movie
// layer read into memory, as the libraries decode it.
TEST_F(PlayRoadE2eTest, TheHudsMovieTexturesShowTheFramesOfTheHudClip) {
  namespace pr = play::player_record;
  const std::vector<MoviePlanes> frames =
      movie_reference_decode(synthetic_clip_file(kSyntheticHudMovie));
  ASSERT_EQ(frames.size(), synthetic_clip(kSyntheticHudMovie).frames);
  const uint32_t slot = play::kPlayerTable + pr::kHud;
  const HostFn draw = lookup(play::hud_element_draw)->fn;
  int drawn = 0;
  ShownFrame shown;
  Fake hud(play::hud_element_draw, [&](Ctx* k) {
    if (k->r[3] == slot && drawn++ == 0) {
      const uint32_t args[2] = {k->r[3], k->r[4]};
      ASSERT_EQ(play::hud_trigger(k, slot, 4, 1, 0u), 1);
      k->r[3] = args[0], k->r[4] = args[1];
    }
    draw(k);
    if (shown.frame == 0) shown = shown_frame(R32(play::kHudMovieTextures));
  });
  run(road_presses(scenes_), 120);
  EXPECT_EQ(states_, (std::vector<int32_t>{0})) << "the play scene ran the session";
  ASSERT_GT(drawn, 1);
  ASSERT_EQ(shown.frame, 1u) << "player 0's movie texture shows the clip's first frame";
  EXPECT_EQ(shown.luma, frames[0].plane[0]);
}
}  // namespace
