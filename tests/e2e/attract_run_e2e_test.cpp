// The synthetic game folder (tools/make_game_folder's) on the virtual clock: the folder is
// written by the tool, loaded by the program's own loading path (TMD, main.dol, boot globals, the
// folder as the disc) and entered through the entry stand-in. Nothing of the game is faked: the
// scripted player's presses go into the front end's own remote reads (see the front-end e2e
// test for why the front end's step is wrapped), and the scene manager and the attract scene run
// from the scene table the loader thread installs.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/attract_screens.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/save_states.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/play/hud_layout.h"
#include "game/sound/sound_driver.h"
#include "game/text/screen_text.h"
#include "runtime/entry.h"
#include "runtime/game_folder.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "sdk/nand/nand.h"
#include "sdk/wpad/host_input.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_assets.h"
#include "tools/synthetic_game.h"

namespace {
namespace fs = std::filesystem;
using namespace scripted_player;

// The log's lines of one tag, without the tag and the frame number ("frame N: ").
std::vector<std::string> log_lines(const std::string& text, const std::string& tag) {
  std::vector<std::string> out;
  for (size_t at = 0; (at = text.find("\n" + tag, at)) != std::string::npos;) {
    at += 1 + tag.size();
    std::string line = text.substr(at, text.find('\n', at) - at);
    if (line.rfind("frame ", 0) == 0 && line.find(": ") != std::string::npos)
      line = line.substr(line.find(": ") + 2);
    out.push_back(line);
  }
  return out;
}

class AttractRunE2eTest : public SyntheticFolderTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    load_folder("dm_attract_e2e");
  }

  // Runs the game from its entry until main returns. Every front-end frame runs the front end's
  // own step with the presses put into its read; a front end that runs `frontend_frames` frames
  // without ending ends through the alternative exit. Each game-mode frame runs its own step, and
  // the attract scene's update runs its own translation until `attract_frames` updates have run,
  // then requests the quit scene.
  void run(std::vector<Press> presses, int frontend_frames, int attract_frames) {
    const HostFn attract_update = lookup(flow::attract_scene_update)->fn;
    int updates = 0;
    FrameWatch watch;
    watch.after_frontend = [this](bool started) {
      if (started) {
        served_ = R32(flow::kTextureRequestsDone);
        const int32_t kind = current_kind();
        if (screens_.empty() || screens_.back() != kind) screens_.push_back(kind);
      } else {
        screens_.push_back(-1);  // the front end has ended
      }
    };
    FrameDrivers drivers(*this, presses, frontend_frames, 0, watch);
    Fake attract(flow::attract_scene_update, [&](Ctx* k) {
      // The name of the picture the current screen shows (slot 0 of the attract textures).
      if (const uint32_t h = R32(flow::kAttractTextures)) {
        const uint32_t entries =
            R32(R32(draw2d::kTextureManager) + draw2d::texture_manager::kEntries);
        pictures_.insert(
            get_str(entries + draw2d::texture_entry::kSize * h + draw2d::texture_entry::kName, 64)
                .c_str());
      }
      attract_update(k);
      const uint32_t index = R8(flow::kAttractScreenIndex);
      if (attract_screens_.empty() || attract_screens_.back() != index)
        attract_screens_.push_back(index);
      if (++updates >= attract_frames) k->r[3] = flow::kSceneQuit;
    });
    program_enter(&boot_context(), entry_);
    EXPECT_TRUE(drivers.all_pressed()) << "not every press was made";
  }

  // The screen kinds of the log's front-end lines, and those the run saw: each run of the front
  // end logs its first screen and then each change.
  std::vector<int32_t> logged_screen_kinds() {
    std::vector<int32_t> kinds;
    for (const std::string& line : log_lines(log_text(), "[frontend] ")) {
      const size_t at = line.find("(kind ");
      if (at != std::string::npos) kinds.push_back(std::stoi(line.substr(at + 6)));
    }
    return kinds;
  }
  std::vector<int32_t> seen_screen_kinds() const {
    std::vector<int32_t> kinds;
    int32_t previous = -1;  // also the end of a run of the front end
    for (int32_t k : screens_) {
      if (k >= 0 && k != previous) kinds.push_back(k);
      previous = k;
    }
    return kinds;
  }

  std::vector<int32_t> screens_;
  std::vector<uint32_t> attract_screens_;
  std::set<std::string> pictures_;
  uint32_t served_ = 0;  // texture requests the loader had served in the last front-end frame
};

// Nobody presses: the title takes turns with the second idle screen and then hands over to the
// start screen, which waits for a press; the loader thread has finished its one-time set-up.
// Without a press the front end is never left.
TEST_F(AttractRunE2eTest, WithNobodyPressingTheFrontEndStaysOnTheStartScreen) {
  using namespace frontend;
  run({}, 900, 0);
  EXPECT_EQ(screens_, (std::vector<int32_t>{kIdleScreenKindA, kIdleScreenKindB, kIdleScreenKindA,
                                            kIdleScreenKindB, kStartScreenKind, -1}));
  EXPECT_EQ(R32(flow::kLoaderFinished), 1u);
  EXPECT_EQ(R32(flow::kLoaderSetupDone), 1u);
  EXPECT_GE(served_, flow::kLoaderFirstRequests) << "the menus' textures were served";
  EXPECT_TRUE(scenes_.empty()) << "the game mode never ran";
  EXPECT_EQ(logged_screen_kinds(), seen_screen_kinds()) << log_text();
  EXPECT_EQ(log_lines(log_text(), "[scene] "), std::vector<std::string>{}) << log_text();
  // The loader loaded both sound lists: each of their sound files is in the driver's table, with
  // the bytes the folder holds, tagged 0.
  namespace fe = sound::sound_file_entry;
  std::set<std::string> loaded;
  for (uint32_t i = 0; i < sound::kSoundFileCount; ++i) {
    const uint32_t e = sound::kSoundFileTable + fe::kSize * i;
    if (R32(e + fe::kData) == 0) continue;
    const std::string name = get_str(e + fe::kName, 64).c_str();
    loaded.insert(name);
    EXPECT_EQ(R32(e + fe::kFileSize), fs::file_size(root_ / "game" / name)) << name;
    EXPECT_EQ(RS32(e + fe::kTag), 0) << name;
  }
  EXPECT_EQ(loaded, (std::set<std::string>{"fe_move.wav", "fe_ok.wav", "shot.wav", "hit.wav"}));
  // The screen fonts have their glyph textures (not the default texture) and metrics.
  for (uint32_t i = 0; i < text::kScreenFontCount; ++i) {
    const uint32_t f = text::kScreenFont + text::screen_font::kSize * i;
    const int32_t tex = RS32(f + text::screen_font::kTexture);
    EXPECT_NE(tex, 0) << i;
    EXPECT_NE(tex, RS32(draw2d::kTextureDefaultHandle)) << i;
    EXPECT_GT(RF32(f + text::screen_font::kCellWidth), 0.0f) << i;
  }
  // The HUD layout is read: each element has its number, label, countdown and panel texture,
  // element 4's first movie gives the players' four movie textures their source, and the item
  // pictures are loaded.
  namespace he = play::hud_elements;
  const uint32_t block = R32(play::kHudElements);
  ASSERT_NE(block, 0u);
  for (int n = 1; n <= 8; ++n) {
    const uint32_t rec = block + he::kSize * uint32_t(n);
    EXPECT_EQ(RS32(rec + he::kNumber), n);
    EXPECT_EQ(get_str(rec + he::kLabel, he::kLabelLen).c_str(), synthetic_hud_label(n)) << n;
    EXPECT_EQ(RS32(rec + he::kDuration), synthetic_hud_count(n)) << n;
    EXPECT_NE(R32(rec + he::kTexA), 0u) << n;
    EXPECT_EQ(RS32(rec + he::kMovieA) != -1, n == 4) << n;
  }
  for (uint32_t i = 0; i < play::kHudMovieTextureCount; ++i)
    EXPECT_NE(R32(play::kHudMovieTextures + 4 * i), 0u) << i;
  for (uint32_t i = 0; i < play::hud_item_texture::kCount; ++i)
    EXPECT_NE(R32(play::kHudItemTextures + play::hud_item_texture::kSize * i +
                  play::hud_item_texture::kHandle),
              0u)
        << i;
}

// The player presses through the title, the start screen, the save-file prompt, the main menu
// and the play choice; the game mode starts with the attract scene, whose screen sequence steps
// through the screen table and starts over; the quit scene ends the game mode and the next front
// end (on the play choice) ends the script through its quit value.
TEST_F(AttractRunE2eTest, FrontEndLeadsToTheAttractSceneWhoseScreensStep) {
  using namespace frontend;
  // Two pictures a cycle of ten screens at 2 s each, and a few seconds more.
  const int kAttractFrames = 60 * 24;
  run(
      {
          {"title", title_ready, kAimLeft},
          {"start", on(kStartScreenKind), kAimLeft},
          // The load phase found no save file: the create prompt waits for A.
          {"create", load_state(5), kAimLeft},
          {"menu", on(kIntroNextScreenKind), kAimLeft},
          {"play", on(kPlayChoiceScreenKind), kAimLeft},
          {"quit", [this] { return !scenes_.empty() && on(kPlayChoiceScreenKind)(); }, kAimRight},
      },
      3000, kAttractFrames);
  EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "press create",
                                               "press menu", "press play", "press quit"}));
  EXPECT_EQ(screens_,
            (std::vector<int32_t>{kIdleScreenKindA, kStartScreenKind, kIntroNextScreenKind,
                                  kPlayChoiceScreenKind, -1, kPlayChoiceScreenKind, -1}));
  // The game mode's first frame enters scene 2 (the requested scene the image starts with) from
  // scene 1, which the loader's scene-table installation made current; the quit ends it.
  EXPECT_EQ(scenes_, (std::vector<int32_t>{2, flow::kSceneQuit}));
  // The log shows the same run: the scenes the manager entered, and the front end's screens.
  EXPECT_EQ(log_lines(log_text(), "[scene] "),
            (std::vector<std::string>{"scene 2 (attract)", "scene 11 (quit)"}))
      << log_text();
  EXPECT_EQ(logged_screen_kinds(), seen_screen_kinds()) << log_text();
  // The screens in table order, 0..9 and round again.
  ASSERT_GE(attract_screens_.size(), 11u);
  for (size_t i = 0; i < attract_screens_.size(); ++i)
    EXPECT_EQ(attract_screens_[i], i % flow::attract_screen::kCycle) << i;
  // The picture screens showed three of the folder's attract pictures: with the settings'
  // defaults (alternative texts on, a progress word of 5) the alternative first and third
  // pictures and the later second one.
  EXPECT_EQ(pictures_, (std::set<std::string>{get_str(flow::kAttractImageNameAlt, 64).c_str(),
                                              get_str(flow::kAttractImageBNameLater, 64).c_str(),
                                              get_str(flow::kAttractImageCNameAlt, 64).c_str()}));
  EXPECT_EQ(R8(flow::kAttractSequenceActive), 1u);
  EXPECT_EQ(RS32(flow::kAttractTaskState), flow::kTaskIdle) << "no attract task started";
}
}  // namespace
