// The fixture of the end-to-end runs of the road of a play on the synthetic game folder, on the
// virtual clock: the folder (written with the road's options) is loaded as the program loads it
// and entered through the entry stand-in; the scripted player presses through the front end to
// the play choice, whose picture button chooses a selection; the game mode's scene 1 asks for the
// selection scene, which loads the selection's play session in a job and hands over to the play
// scene, whose state 0 runs the session. Nothing on the road is faked: the scripted player's
// presses go into the front end's own remote reads, and the game mode's step, the selection
// scene's update and the play scene's update run their own translations around the watch. What
// the game does not do itself is read a set file's contents: the preloader that reads them is
// described by no document, so the run gives the loaded set its records (see run()).
#pragma once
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
#include "game/flow/resource_sets_entry.h"
#include "game/flow/scene_table.h"
#include "game/flow/view_setup.h"
#include "game/frontend/pause_overlay.h"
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

namespace road_e2e {
namespace gr = flow::game_record;
namespace ss = play::session_state;
using namespace scripted_player;

class RoadE2eTest : public SyntheticFolderTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    load_folder("dm_road_e2e", synthetic_road_options());
  }

  // Runs the game from its entry until main returns: the front end's frames with the presses,
  // the game mode's frames with the scenes they leave current, the play scene's updates with the
  // play states they leave. `play_frames` updates of the play scene after the session load has
  // finished, the play scene's update requests the quit scene.
  void run(std::vector<Press> presses, int play_frames) {
    const HostFn play_update = lookup(scenes::play_scene_update)->fn;
    int played = 0;
    // A run that stops moving ends through the alternative exit or the quit scene (and fails
    // below).
    bool load = false;
    FrameWatch watch;
    watch.before_frontend = [&] { load = R8(frontend::kLoadPhaseActive) != 0; };
    watch.after_frontend = [&](bool) {
      if (!load && R8(frontend::kLoadPhaseActive)) events_.push_back("load phase");
      if (saves_.written_again()) events_.push_back("saved");
    };
    watch.after_game = [this] {
      if (game_frame_) game_frame_();
      const int32_t phase = RS32(scenes::kScene4State);
      if (phases_.empty() || phases_.back() != phase) phases_.push_back(phase);
    };
    FrameDrivers drivers(*this, presses, 6000, 6000, watch);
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
    EXPECT_TRUE(drivers.all_pressed()) << "not every press was made";
    EXPECT_FALSE(drivers.stalled()) << "the game mode stopped moving";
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
    W32(set + sys::resource_set::kElementCount, n);
    W32(set + sys::resource_set::kElements, nodes);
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
    const uint32_t nodes = R32(set + sys::resource_set::kElements);
    const uint32_t count = R32(set + sys::resource_set::kElementCount);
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
            RS32(flow::kGameRecord + flow::game_record::kCurrentStage),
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
      if (!R32(frontend::kPauseRunning)) return;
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

  // A boot from clean memory: the runtime and guest memory start over; the game folder and the
  // NAND folder stay.
  void reboot() {
    GuestTest::SetUp();
    nand_set_root((root_ / "nand").string());
    load_game();
  }

  // Called after each game-mode frame and after each frame handed over.
  std::function<void()> game_frame_, retrace_;
  int overlay_frames_ = 0;                 // the pause overlay's frames seen
  std::vector<std::string> group_meshes_;  // the group set's nodes (none: as the file has them)
  SaveWrites saves_;
  std::vector<int32_t> states_, phases_;  // the selection scene's phases
};

// The presses from the title to the play choice's picture button `button` (see
// synthetic_menu::play_button_point) and, once the game mode has ended, the play choice's quit
// value.
inline std::vector<Press> road_presses(const std::vector<int32_t>& scenes, uint32_t button = 0) {
  using namespace frontend;
  const synthetic_menu::Point at = synthetic_menu::play_button_point(button);
  return {
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      // The load phase found no save file: the create prompt waits for A.
      {"create", load_state(5), kAimLeft},
      {"menu", on(kIntroNextScreenKind), kAimLeft},
      {"play", on(kPlayChoiceScreenKind), aim_at(at.x, at.y)},
      {"quit", [&] { return !scenes.empty() && on(kPlayChoiceScreenKind)(); }, kAimRight},
  };
}
}  // namespace road_e2e
