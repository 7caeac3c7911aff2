// From the program's entry stand-in into the guest main: the boot file's run-mode script
// starts the front end and then the normal game mode, whose scene manager enters, updates,
// draws and leaves the scenes of the scene table, until the quit scene ends the mode and the
// script. Subsystems that are not translated yet are faked at their guest addresses; the
// scenes' hooks are fakes placed in the scene table.
#include <filesystem>
#include <fstream>
#include <map>

#include "game/flow/game_mode.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "runtime/entry.h"
#include "runtime/thread.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/guest_test.h"

namespace {
namespace fs = std::filesystem;

// Guest functions of subsystems without a translation yet (video, input, fonts, sound,
// players, HUD, particles, the Home Button Menu ...): each answers 0.
constexpr uint32_t kUntranslated[] = {
#include "tests/e2e/untranslated.inc"
};

constexpr uint32_t kEntry = 0x80004000;
constexpr uint32_t kFrontendStep = 0x8004FADC;
constexpr uint32_t kHookBase = 0x817E2000;  // fake scene hooks: scene s at + 16 s

class BootToScenesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    root_ = fs::temp_directory_path() / ("dm_e2e_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "files");
    std::ofstream(root_ / "files" / "boot.txt") << "frontend\n";
    dvd_set_root(root_.string());
    // Boot globals and the game data the path reads.
    put_u32(0x800000F8, 243000000);
    put_u32(0x80000030, 0x80400000);  // MEM1 arena
    put_u32(0x80000034, 0x81700000);
    put_u32(0x80003124, 0x90000800);  // MEM2 arena
    put_u32(0x80003128, 0x933E0000);
    put_str(flow::kBootFileName, "boot.txt");
    // The other run modes get names that no line of this script begins with.
    for (uint32_t a : {0x80197EE7u, 0x80197F00u, 0x80197F0Eu, 0x80197F1Cu, 0x80197F30u, 0x80197F4Au,
                       0x80197F62u, 0x80197F77u, 0x80197F8Au, 0x80197F9Eu, 0x80197FB7u, 0x80197FC5u,
                       0x80197FD9u, 0x80197FEFu, 0x80198005u})
      put_str(a, "~x");
    put_str(0x80197910, "frontend");
    put_str(0x80198012, "game");
    put_f64(flow::kFrameTimeLimit, 0.1);
    // The flow set-up fill's case table: one case word per level, each inside the routine.
    for (uint32_t level = 0; level < 10; ++level) put_u32(0x801B69F8 + 4 * level, 0x80020554);
    for (uint32_t a : kUntranslated) {
      stubs_.push_back(std::make_unique<Fake>(a));
      stubs_.back()->returns(0);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  // Scene s's hooks: enter, update (answers the scripted next scene), draw and exit.
  void install_scene(uint32_t s, std::vector<uint32_t> updates) {
    const uint32_t hooks = kHookBase + 16 * s;
    const uint32_t entry = scene_table::entry(s);
    put_words(entry, {hooks, hooks + 4, hooks + 8, hooks + 12});
    auto log = [this, s](const char* what) { events_.push_back(what + std::to_string(s)); };
    scene_fakes_.push_back(std::make_unique<Fake>(hooks, [=, this](Ctx*) { log("enter"); }));
    auto left = std::make_shared<std::vector<uint32_t>>(std::move(updates));
    scene_fakes_.push_back(std::make_unique<Fake>(hooks + 4, [=, this](Ctx* k) {
      log("update");
      k->r[3] = 0;
      if (!left->empty()) {
        k->r[3] = left->front();
        left->erase(left->begin());
      }
    }));
    scene_fakes_.push_back(std::make_unique<Fake>(hooks + 8, [=, this](Ctx*) { log("draw"); }));
    scene_fakes_.push_back(std::make_unique<Fake>(hooks + 12, [=, this](Ctx* k) {
      events_.push_back("exit" + std::to_string(s) + "->" + std::to_string(k->r[3]));
    }));
  }

  fs::path root_;
  std::vector<std::unique_ptr<Fake>> stubs_, scene_fakes_;
  std::vector<std::string> events_;
};

TEST_F(BootToScenesTest, ScriptRunsTheFrontEndThenTheScenesUntilQuit) {
  install_scene(1, {0, 2});  // two frames, then scene 2
  install_scene(2, {11});    // one frame, then quit
  // The front end (its screens are another subsystem's): the first time it finishes loading
  // at once, asks for scene 1 and chains to the game mode, as its loader does; the second
  // time (after the game mode pushed it back) it ends the script.
  int frontend_runs = 0;
  Fake frontend(kFrontendStep, [&](Ctx* k) {
    events_.push_back("frontend");
    if (++frontend_runs == 1) {
      W32(flow::kLoadingInProgress, 0);
      W32(kRequestedScene, 1);
      // Pushed as the front end does, through the boot-file store.
      GuestFrame fr(k, 16);
      put_str(fr.at(0), "game");
      call(k, 0x80046E70, fr.at(0));
    }
    k->r[3] = 0;
  });

  HThread* boot = hthread_self() ? hthread_self() : hthread_boot();
  entry_set_main(flow::main);
  entry_install(kEntry);
  boot->ctx = Ctx{};
  boot->ctx.msr = kBootMsr | kMsrEE;
  dispatch(&boot->ctx, kEntry);  // returns when main returns

  EXPECT_EQ(events_, (std::vector<std::string>{"frontend", "enter1", "update1", "draw1",  // frame 1
                                               "update1", "draw1",  // frame 2: asks for scene 2
                                               "exit1->2", "enter2", "update2",
                                               "draw2",      // frame 3: asks to quit
                                               "exit2->11",  // frame 4: quit ends the mode
                                               "frontend"}));
  EXPECT_EQ(R32(kCurrentScene), 11u);
  EXPECT_EQ(R32(flow::kFrameParity), 1u) << "three frames of the game mode were counted";
}
}  // namespace
