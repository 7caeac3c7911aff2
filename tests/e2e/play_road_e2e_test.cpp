// The road of one play on the synthetic game folder, on the virtual clock: the folder (written
// with the road's options) is loaded as the program loads it and entered through the entry
// stand-in; the scripted player presses through the front end to the play choice, whose entry
// chooses the selection; the game mode's scene 1 asks for the selection scene, which loads the
// selection's play session in a job and hands over to the play scene, whose state 0 runs the
// session. Nothing on the road is faked: the scripted player's presses go into the front end's
// own remote reads, and the game mode's step, the selection scene's update and the play scene's
// update run their own translations around the watch.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/pause_overlay.h"
#include "game/flow/resource_sets_entry.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/math/camera.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_helpers.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/pools/candidates.h"
#include "game/pools/named_resources.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/select_scene.h"
#include "game/scenes/stage_list.h"
#include "game/stages/stage1.h"
#include "game/stages/stage10.h"
#include "game/stages/stage_setup.h"
#include "game/system/memory.h"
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
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_road.h"

namespace {
namespace fs = std::filesystem;
namespace gr = flow::game_record;
namespace ss = play::session_state;
using namespace scripted_player;

class PlayRoadE2eTest : public SyntheticFolderTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    write_folder("dm_road_e2e", synthetic_road_options());
    const GameLoad load = program_load_game({folder(), GameLayout::Wad});
    ASSERT_EQ(load.error, "");
    entry_ = load.entry;
  }

  // Runs the game from its entry until main returns: the front end's frames with the presses,
  // the game mode's frames with the scenes they leave current, the play scene's updates with the
  // play states they leave. `play_frames` updates of the play scene after the session load has
  // finished, the play scene's update requests the quit scene.
  void run(std::vector<Press> presses, int play_frames) {
    const HostFn frontend_step = lookup(flow::frontend_mode_step)->fn;
    const HostFn game_step = lookup(flow::game_mode_step)->fn;
    const HostFn play_update = lookup(scenes::play_scene_update)->fn;
    size_t next = 0;
    int frames = 0, played = 0;
    bool stalled = false;
    Fake fe(flow::frontend_mode_step, [&](Ctx* k) {
      if (const Press* p = press_when_ready(presses, next))
        events_.push_back(std::string("press ") + p->name);
      // A run that stops moving ends through the alternative exit (and fails below).
      if (++frames > 6000) W8(flow::kFrontendAltChosen, 1);
      const bool load = R8(frontend::kLoadPhaseActive);
      frontend_step(k);
      host_input_live().remote[0].hold(0);
      if (!load && R8(frontend::kLoadPhaseActive)) events_.push_back("load phase");
      if (saves_.written_again()) events_.push_back("saved");
      if (!R8(flow::kFrontendStarted)) frames = 0;
    });
    Fake game(flow::game_mode_step, [&](Ctx* k) {
      game_step(k);
      if (game_frame_) game_frame_();
      const int32_t scene = RS32(flow::kCurrentScene);
      if (scenes_.empty() || scenes_.back() != scene) scenes_.push_back(scene);
      const int32_t phase = RS32(scenes::kScene4State);
      if (phases_.empty() || phases_.back() != phase) phases_.push_back(phase);
      // A game mode that stops moving ends through the quit scene (and fails below).
      if (++frames > 6000 && !stalled) W32(flow::kRequestedScene, flow::kSceneQuit), stalled = true;
    });
    Fake play(scenes::play_scene_update, [&](Ctx* k) {
      play_update(k);
      const int32_t state = RS32(scenes::kPlayState);
      if (states_.empty() || states_.back() != state) states_.push_back(state);
      if (R8(play::kSessionLoadDone) && ++played >= play_frames) k->r[3] = flow::kSceneQuit;
    });
    // The contents of a set file are read by a preloader that no document describes: the
    // loaded set gets the records its readers use, one camera path (without a track: the
    // camera stands) and no shape element.
    const HostFn set_load = lookup(sys::resource_set_load)->fn;
    Fake sets(sys::resource_set_load, [&](Ctx* k) {
      const uint32_t out = k->r[4];
      set_load(k);
      const uint32_t set = R32(out);
      if (set == 0 || R32(set + sys::resource_set::kPathCount) != 0) return;
      const uint32_t paths = sys::mem_alloc(k, play::camera_path::kSize, 4);
      mem_fill(paths, 0, play::camera_path::kSize);
      W32(set + sys::resource_set::kPathCount, 1);
      W32(set + sys::resource_set::kPaths, paths);
      k->r[3] = 1;  // the load's answer again (the allocation took r3)
    });
    // The group's set, loaded by name into the manager's set word.
    const HostFn named_load = lookup(flow::resource_set_load_named)->fn;
    Fake named(flow::resource_set_load_named, [&](Ctx* k) {
      const uint32_t out = k->r[4];
      const uint32_t manager = R32(behaviours::kObjectGroupManager);
      named_load(k);
      const uint32_t result = k->r[3];
      if (manager != 0 && out == manager + behaviours::object_group_manager::kHeader &&
          R32(out) != 0 && !group_meshes_.empty())
        give_group_nodes(k, R32(out));
      k->r[3] = result;
    });
    // Every frame handed over, also those of loops that run inside main (the pause overlay's).
    Fake retrace(vi::VIWaitForRetrace, [&](Ctx* k) {
      hle_VIWaitForRetrace(k);
      if (retrace_) retrace_();
    });
    program_enter(&boot_context(), entry_);
    EXPECT_EQ(next, presses.size()) << "not every press was made";
    EXPECT_FALSE(stalled) << "the game mode stopped moving";
    EXPECT_EQ(missing_files(), "") << "every file the road loads is in the folder";
  }

  // The group set's nodes, one per mesh name: identity matrices, meshes of radius 1 without
  // vertices and with a blank material.
  void give_group_nodes(Ctx* k, uint32_t set) {
    namespace sn = sys::scene_node;
    namespace mo = mesh::mesh_object;
    const uint32_t n = uint32_t(group_meshes_.size());
    const uint32_t nodes = sys::mem_alloc(k, sn::kSize * n, 4);
    mem_fill(nodes, 0, sn::kSize * n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t node = nodes + sn::kSize * i, m = sys::mem_alloc(k, mo::kSize, 4);
      mem_fill(m, 0, mo::kSize);
      put_str(m + mo::kName, group_meshes_[i]);
      WF32(m + mo::kRadius, 1.0f);
      WF32(m + mo::kRadiusSquared, 1.0f);
      const uint32_t material = sys::mem_alloc(k, mesh::mesh_material::kSize, 4);
      mem_fill(material, 0, mesh::mesh_material::kSize);
      W32(m + mo::kMaterial, material);
      for (uint32_t e = 0; e < 4; ++e) WF32(node + sn::kMatrix + 20 * e, 1.0f);
      W32(node + sn::kMesh, m);
    }
    W32(set + play::resource_set::kCount, n);
    W32(set + play::resource_set::kEntries, nodes);
  }

  // A hit at one of the group set's nodes, and what the game answered.
  struct Shot {
    int32_t candidates;
    uint32_t type;
    int32_t index, hub, request, points;
    uint32_t combo;  // player 0's combo before the shot
  };
  // Hits node `hit` of `set`: the node stands ten units along the camera's view axis, on
  // whichever side is in view, the others far off, each apart; then the candidate query around
  // the node and player 0's event hub on its answer.
  Shot shoot_node(uint32_t set, uint32_t hit) {
    namespace pr = play::player_record;
    namespace ce = pools::candidate_entry;
    const uint32_t p0 = play::kPlayerTable;
    const uint32_t nodes = R32(set + play::resource_set::kEntries);
    const uint32_t count = R32(set + play::resource_set::kCount);
    for (uint32_t i = 0; i < count; ++i)
      WF32(nodes + sys::scene_node::kSize * i + sys::scene_node::kMatrix + 48,
           1000.0f + 10.0f * float(i));
    const uint32_t cam = math::kMainCamera;
    const uint32_t at = nodes + sys::scene_node::kSize * hit + sys::scene_node::kMatrix + 48;
    for (float side : {10.0f, -10.0f}) {
      for (uint32_t k = 0; k < 3; ++k)
        WF32(at + 4 * k, RF32(cam + math::camera_record::kPosition + 4 * k) +
                             side * RF32(cam + math::camera_record::kAxisZ + 4 * k));
      if (flow::view_depth_test(&c, at, 0u, 1.0f) == 0) break;
    }
    const int32_t n = pools::candidate_positions_collect(&c, at, pools::kMaskGroup, 0x10u, 0.5f);
    const uint32_t r = pools::kCandidateResults;
    const uint32_t combo = R16(p0 + pr::kCombo);
    const int32_t before = RS32(p0 + pr::kResult + play::player_result::kScore);
    const uint32_t kind = R32(r + ce::kSourceKind), index = R32(r + ce::kIndex);
    const int32_t hub = play::player_event_hub(&c, 0, n, 0);
    return {n,
            kind,
            int32_t(index),
            hub,
            RS32(flow::kGameRecord + scenes::game_record::kCurrentStage),
            RS32(p0 + pr::kResult + play::player_result::kScore) - before,
            combo};
  }
  // A group object of no kind with a popup scores the spawned name's 100 points, times the
  // combo multiplier.
  static int32_t group_hit_points(uint32_t combo) {
    return 100 * int32_t(combo == 0 ? 1 : std::min<uint32_t>(combo / 4 + 1, 10));
  }
  // The pause overlay's own frames: the pointer over its second button (quit), A pressed every
  // eighth frame (the first frames point at the button, a later press chooses it).
  void quit_in_the_overlay() {
    retrace_ = [this] {
      if (!R32(flow::kPauseRunning)) return;
      RemoteInput& remote = host_input_live().remote[0];
      const Aim aim = aim_at(320, 296);
      remote.aim(aim.x, aim.y);
      remote.hold(++overlay_frames_ % 8 == 0 ? uint32_t(kRemoteA) : 0u);
    };
  }
  // The front end's presses and saves around one play, and the save file the second front end
  // wrote: the save block as the game holds it, `stored` in its stored count.
  void expect_the_front_end_saved(int32_t stored) {
    namespace sb = frontend::save_block;
    EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "load phase",
                                                 "press create", "saved", "press menu",
                                                 "press play", "saved", "press quit"}))
        << log_text();
    const std::vector<uint8_t> save = read_file(save_file_path());
    ASSERT_EQ(save.size(), frontend::kSaveFileSize);
    EXPECT_EQ(std::vector<uint8_t>(save.begin(), save.begin() + sb::kSize),
              get_bytes(frontend::kSaveBlock, sb::kSize));
    EXPECT_EQ(be32(save, sb::kVersion), sb::kVersionNumber);
    EXPECT_EQ(int32_t(be32(save, sb::kStoredCount)), stored);
  }

  // Called after each game-mode frame and after each frame handed over.
  std::function<void()> game_frame_, retrace_;
  int overlay_frames_ = 0;                 // the pause overlay's frames seen
  std::vector<std::string> group_meshes_;  // the group set's nodes (none: as the file has them)
  uint32_t entry_ = 0;
  SaveWrites saves_;
  std::vector<std::string> events_;
  std::vector<int32_t> scenes_, states_, phases_;  // the selection scene's phases
};

// The presses from the title to the play choice's entry and, once the game mode has ended, the
// play choice's quit value.
std::vector<Press> road_presses(const std::vector<int32_t>& scenes) {
  using namespace frontend;
  return {
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      // The load phase found no save file: the create prompt waits for A.
      {"create", load_state(5), kAimLeft},
      {"menu", on(kIntroNextScreenKind), kAimLeft},
      {"play", on(kPlayChoiceScreenKind), kAimLeft},
      {"quit", [&] { return !scenes.empty() && on(kPlayChoiceScreenKind)(); }, kAimRight},
  };
}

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
      if (!R32(flow::kPauseRunning) && counter_after < 0)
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
    objects = R32(set + play::resource_set::kCount);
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
      request_after_stage = RS32(flow::kGameRecord + scenes::game_record::kCurrentStage);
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
          {RS32(flow::kGameRecord + scenes::game_record::kCurrentStage), false, 0, score0()});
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
    if (!play || state != 0 || RS32(flow::kGameRecord + scenes::game_record::kCurrentStage) != 0) {
      idle = 0;
      return;
    }
    if (++idle < 30) return;
    const uint32_t m = R32(behaviours::kObjectGroupManager);
    const uint32_t set = m != 0 ? R32(m + gm::kHeader) : 0;
    if (set == 0 || R32(m + gm::kObjects) == 0 ||
        R32(set + play::resource_set::kCount) != group_meshes_.size())
      return;  // no group built: no shot (fails below)
    if (shot_log.size() == plan.size()) {
      // Every group is complete and its stage has ended: the pause overlay's quit.
      request_at_pause = RS32(flow::kGameRecord + scenes::game_record::kCurrentStage);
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
}  // namespace
