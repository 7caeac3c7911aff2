// The road of one play on the synthetic game folder, on the virtual clock: the folder (written
// with the road's options) is loaded as the program loads it and entered through the entry
// stand-in; the scripted player presses through the front end to the play choice, whose entry
// chooses the selection; the game mode's scene 1 asks for the selection scene, which loads the
// selection's play session in a job and hands over to the play scene, whose state 0 runs the
// session. Nothing on the road is faked: the scripted player's presses go into the front end's
// own remote reads, and the game mode's step, the selection scene's update and the play scene's
// update run their own translations around the watch.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/pause_overlay.h"
#include "game/flow/scene_table.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_start.h"
#include "game/play/session_state.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/select_scene.h"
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
#include "tests/e2e/scripted_player.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_road.h"

namespace {
namespace fs = std::filesystem;
namespace gr = flow::game_record;
namespace ss = play::session_state;
using namespace scripted_player;

class PlayRoadE2eTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    log_set_stream(log_);
    root_ = fs::temp_directory_path() / ("dm_road_e2e_" + std::to_string(::getpid()));
    ASSERT_EQ(synthetic_game_write((root_ / "game").string(), nullptr, synthetic_road_options()),
              std::nullopt);
    nand_set_root((root_ / "nand").string());
    const GameLoad load = program_load_game({(root_ / "game").string(), GameLayout::Wad});
    ASSERT_EQ(load.error, "");
    entry_ = load.entry;
  }
  void TearDown() override {
    log_set_stream(nullptr);
    std::fclose(log_);
    nand_set_root("");
    fs::remove_all(root_);
  }

  // The log of the run so far.
  std::string log_text() {
    std::fflush(log_);
    std::rewind(log_);
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, log_)) text += line;
    return text;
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
      RemoteInput& remote = host_input_live().remote[0];
      const Aim aim = next < presses.size() ? presses[next].aim : kAimLeft;
      remote.aim(aim.x, aim.y);
      remote.hold(0);
      if (R8(flow::kFrontendStarted) && next < presses.size() && presses[next].ready()) {
        remote.hold(presses[next].button);
        events_.push_back(std::string("press ") + presses[next].name);
        ++next;
      }
      // A run that stops moving ends through the alternative exit (and fails below).
      if (++frames > 6000) W8(flow::kFrontendAltChosen, 1);
      const bool load = R8(frontend::kLoadPhaseActive);
      frontend_step(k);
      remote.hold(0);
      if (!load && R8(frontend::kLoadPhaseActive)) events_.push_back("load phase");
      // The create and the save phase write in one frame; each frame that wrote counts once.
      std::error_code ec;
      const auto written = fs::last_write_time(fs::path(nand_home_path()) / "save.dat", ec);
      if (!ec && written != last_write_) events_.push_back("saved"), last_write_ = written;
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
    // Every frame handed over, also those of loops that run inside main (the pause overlay's).
    Fake retrace(vi::VIWaitForRetrace, [&](Ctx* k) {
      hle_VIWaitForRetrace(k);
      if (retrace_) retrace_();
    });
    HThread* boot = hthread_self() ? hthread_self() : hthread_boot();
    entry_set_main(flow::main);
    boot->ctx = Ctx{};
    boot->ctx.msr = kBootMsr | kMsrEE;
    program_enter(&boot->ctx, entry_);
    EXPECT_EQ(next, presses.size()) << "not every press was made";
    EXPECT_FALSE(stalled) << "the game mode stopped moving";
  }

  // Called after each game-mode frame and after each frame handed over.
  std::function<void()> game_frame_, retrace_;
  FILE* log_ = std::tmpfile();
  fs::path root_;
  uint32_t entry_ = 0;
  fs::file_time_type last_write_{};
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
}  // namespace

namespace {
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
  // The overlay's own frames: the pointer over the second button, A pressed every eighth frame
  // (the first frames point at the button, a later press chooses it).
  int overlay_frames = 0;
  retrace_ = [&] {
    if (!R32(flow::kPauseRunning)) return;
    RemoteInput& remote = host_input_live().remote[0];
    const Aim aim = aim_at(320, 296);
    remote.aim(aim.x, aim.y);
    remote.hold(++overlay_frames % 8 == 0 ? uint32_t(kRemoteA) : 0u);
  };
  run(road_presses(scenes_), 1 << 30);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"press title", "press start", "load phase", "press create",
                                      "saved", "press menu", "press play", "saved", "press quit"}))
      << log_text();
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
  EXPECT_GT(overlay_frames, 8) << "the overlay ran its own frames";
  // No shot hit anything: the player's score is 0.
  EXPECT_EQ(RS32(p0 + pr::kResult + play::player_result::kScore), 0);

  // The save file the second front end wrote: the save block as the game holds it, the counter
  // the quit raised in its stored count, and no entry completed by the play given up.
  const std::vector<uint8_t> save = read_file(fs::path(nand_home_path()) / "save.dat");
  ASSERT_EQ(save.size(), frontend::kSaveFileSize);
  EXPECT_EQ(std::vector<uint8_t>(save.begin(), save.begin() + sb::kSize),
            get_bytes(frontend::kSaveBlock, sb::kSize));
  EXPECT_EQ(be32(save, sb::kVersion), sb::kVersionNumber);
  EXPECT_EQ(int32_t(be32(save, sb::kStoredCount)), counter_after);
  for (uint32_t e = 0; e < sb::kEntryCount; ++e)
    EXPECT_EQ(be32(save, sb::kEntryStatus + 4 * e), 0u) << e;
}
}  // namespace
