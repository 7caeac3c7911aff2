// The fixture of the end-to-end runs on the synthetic game folder: the folder written into a
// temporary directory of its own, the NAND stand-in's root beside it (nothing of a run reaches
// the user's), and the run's log kept in a temporary file; the folder loaded as the program loads
// it, and the frame drivers that run the front end and the game mode from its entry.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/scene_table.h"
#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/game_folder.h"
#include "runtime/log.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "sdk/nand/nand.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/host_input.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

class SyntheticFolderTest : public GuestTest {
 protected:
  // Writes the folder (under a directory named by `tag` and the process) and points the NAND
  // stand-in at the directory beside it.
  void write_folder(const std::string& tag, const SyntheticOptions& options = {}) {
    log_set_stream(log_);
    root_ = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
    ASSERT_EQ(synthetic_game_write(folder(), nullptr, options), std::nullopt);
    nand_set_root((root_ / "nand").string());
  }
  void TearDown() override {
    log_set_stream(nullptr);
    std::fclose(log_);
    nand_set_root("");
    std::filesystem::remove_all(root_);
  }
  std::string folder() const { return (root_ / "game").string(); }

  // Writes the folder as write_folder does and loads it as the program does (the TMD, main.dol,
  // the boot globals, the folder as the disc), keeping its entry point in entry_.
  void load_folder(const std::string& tag, const SyntheticOptions& options = {}) {
    write_folder(tag, options);
    load_game();
  }
  // Loads the folder written before (a boot from clean memory reloads it).
  void load_game() {
    const GameLoad load = program_load_game({folder(), GameLayout::Wad});
    ASSERT_EQ(load.error, "");
    entry_ = load.entry;
  }

  // Loads the folder as the program does and enters the game through the entry stand-in on the
  // boot thread, until main returns or the game has handed over `frame_limit` frames; true when
  // the limit ended the run.
  bool run_to_frame_limit(uint64_t frame_limit) {
    struct FrameLimit {};
    load_game();
    Fake retrace(vi::VIWaitForRetrace, [frame_limit](Ctx* k) {
      hle_VIWaitForRetrace(k);
      if (frames_produced() >= frame_limit) throw FrameLimit{};
    });
    entry_install(entry_);
    try {
      dispatch(&boot_context(), entry_);
    } catch (const FrameLimit&) {
      return true;
    }
    return false;
  }

  // What a run's frame drivers let the run watch besides: before and after each front-end frame
  // (`started`: the front end still runs), after each game-mode frame.
  struct FrameWatch {
    std::function<void()> before_frontend;
    std::function<void(bool started)> after_frontend;
    std::function<void()> after_game;
  };

  // The frame drivers of a run from the entry, for as long as they live. Before each front-end
  // frame the press that is due is made (the event "press NAME"), then the front end's own step
  // runs and the remote is let go; after each game-mode frame, which runs the mode's own step,
  // the scene it leaves current is kept in scenes_ when it changed. The front end and the game
  // mode count frames together, from the start of each run of the front end: past
  // `frontend_limit` the front end ends through the alternative exit, and past `game_limit`
  // (0: no limit) the game mode asks for the quit scene, which stalled() then tells.
  class FrameDrivers {
   public:
    FrameDrivers(SyntheticFolderTest& t, const std::vector<scripted_player::Press>& presses,
                 int frontend_limit, int game_limit = 0, FrameWatch watch = {})
        : presses_(presses),
          watch_(std::move(watch)),
          frontend_step_(lookup(flow::frontend_mode_step)->fn),
          game_step_(lookup(flow::game_mode_step)->fn),
          frontend_(flow::frontend_mode_step,
                    [this, &t, frontend_limit](Ctx* k) {
                      if (const scripted_player::Press* p =
                              scripted_player::press_when_ready(presses_, next_))
                        t.events_.push_back(std::string("press ") + p->name);
                      if (++frames_ > frontend_limit) W8(flow::kFrontendAltChosen, 1);
                      if (watch_.before_frontend) watch_.before_frontend();
                      frontend_step_(k);
                      host_input_live().remote[0].hold(0);
                      const bool started = R8(flow::kFrontendStarted) != 0;
                      if (watch_.after_frontend) watch_.after_frontend(started);
                      if (!started) frames_ = 0;
                    }),
          game_(flow::game_mode_step, [this, &t, game_limit](Ctx* k) {
            game_step_(k);
            if (watch_.after_game) watch_.after_game();
            const int32_t scene = RS32(flow::kCurrentScene);
            if (t.scenes_.empty() || t.scenes_.back() != scene) t.scenes_.push_back(scene);
            if (game_limit > 0 && ++frames_ > game_limit && !stalled_) {
              W32(flow::kRequestedScene, flow::kSceneQuit);
              stalled_ = true;
            }
          }) {}
    // Whether every press was made, and whether the game mode stopped moving.
    bool all_pressed() const { return next_ == presses_.size(); }
    bool stalled() const { return stalled_; }

   private:
    std::vector<scripted_player::Press> presses_;
    FrameWatch watch_;
    HostFn frontend_step_, game_step_;
    size_t next_ = 0;
    int frames_ = 0;
    bool stalled_ = false;
    Fake frontend_, game_;
  };

  // The log of the run so far, and its lines that name a file the run did not find.
  std::string log_text() {
    std::fflush(log_);
    std::rewind(log_);
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, log_)) text += line;
    return text;
  }
  std::string missing_files() { return scripted_player::missing_file_lines(log_text()); }

  FILE* log_ = std::tmpfile();
  std::filesystem::path root_;
  uint32_t entry_ = 0;
  std::vector<std::string> events_;  // what the run did, in order ("press title", ...)
  std::vector<int32_t> scenes_;      // the game mode's current scenes, each change once
};
