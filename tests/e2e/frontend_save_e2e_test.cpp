// From the program's entry stand-in through the real front end, on the synthetic game folder
// (tools/make_game_folder's) loaded as the program loads it: its screens are built from the
// screen and item definitions of the folder's main.dol, a scripted player aims the remote and
// presses A on each of them, the load phase finds no save file and creates one on the NAND
// stand-in (a folder of this test), the play choice enters the game mode, and the next front end
// writes the progress the game mode counted. A second boot from clean memory over the same NAND
// folder reads the save file back. Only the game mode's scene hooks are fakes (scene 2, placed in
// the scene table); everything else on the way is the game's.
//
// Where the presses go in: main reads the remotes once a frame and the front end's step reads
// them again; each read is a new sample of the input record, and a button counts as newly
// pressed only in the first sample that holds it. The front end acts on the newly pressed
// buttons of its own read, so the scripted player puts A down in the input record just before
// that read (the front end's step at its address runs its own translation, with the record set
// around it) and lifts it again before main's next one.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/loader_thread.h"
#include "game/flow/main_module.h"
#include "game/flow/scene_table.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/menu_build.h"
#include "game/frontend/menu_screen_step.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_messages.h"
#include "game/frontend/save_states.h"
#include "game/frontend/save_statistics.h"
#include "game/frontend/selection_step.h"
#include "game/frontend/widgets.h"
#include "game/play/player_start.h"
#include "game/scenes/game_stats.h"
#include "game/video/aim_input.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "runtime/entry.h"
#include "runtime/game_folder.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "sdk/dvd/dvd.h"
#include "sdk/nand/nand.h"
#include "sdk/wpad/host_input.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

namespace {
namespace fs = std::filesystem;
namespace msr = frontend::menu_screen_record;
namespace sb = frontend::save_block;

constexpr uint32_t kEntry = boot::kLowMemEnd;
// Test-owned guest memory above the heap arena: the scene hooks.
constexpr uint32_t kHookBase = 0x817E2000;

// The folder's screens by index and the play choice's item slots (synthetic_menu); the scripted
// player's presses and where they aim (scripted_player).
using namespace synthetic_menu;
using namespace scripted_player;

class FrontendSaveE2eTest : public SyntheticFolderTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    write_folder("dm_fe_e2e");
    game_data();
  }
  void TearDown() override {
    nand_set_free_bytes(-1);
    SyntheticFolderTest::TearDown();
  }

  // A boot from clean memory: the runtime and guest memory start over; the game folder and the
  // NAND folder stay.
  void reboot() {
    GuestTest::SetUp();
    nand_set_root((root_ / "nand").string());
    game_data();
  }

  // What the console and the game image give the boot: the synthetic folder's title metadata
  // and main.dol, loaded by the program's loading path, which also makes the folder the disc.
  void game_data() {
    const GameLoad load = program_load_game({(root_ / "game").string(), GameLayout::Wad});
    ASSERT_EQ(load.error, "");
    ASSERT_EQ(load.entry, kEntry);
  }

  // Enters the game through the entry stand-in on the boot thread; returns when main returns.
  void enter() {
    entry_install(kEntry);
    dispatch(&boot_context(), kEntry);
  }

  // One boot with the scripted player: every front-end frame runs the front end's own step, the
  // presses land in that frame's remote read (main reads the remotes earlier in the frame, with
  // A up), and the screens shown are logged. Scene 2 of the game mode logs its hooks; its update
  // counts one frame of play in the statistics and quits.
  void run(std::vector<Press> presses) {
    const FnEntry* own = lookup(flow::frontend_mode_step);
    ASSERT_NE(own, nullptr);
    const HostFn frontend_step = own->fn;
    size_t next = 0;
    int frames = 0;
    Fake step(flow::frontend_mode_step, [&](Ctx* k) {
      if (const Press* p = press_when_ready(presses, next)) {
        events_.push_back(std::string("press ") + p->name);
        if (current_kind() == frontend::kPlayChoiceScreenKind)
          marks_.push_back(R8(R32(screen(kPlayScreen) + msr::kItemSlots + 4 * kMarkSlot) +
                              frontend::frontend_widget::kVisible) != 0);
      }
      // A run that stops moving ends through the alternative exit (and fails below).
      if (++frames > 3000) W8(flow::kFrontendAltChosen, 1);
      const bool load = R8(frontend::kLoadPhaseActive);
      frontend_step(k);
      host_input_live().remote[0].hold(0);
      if (!load && R8(frontend::kLoadPhaseActive)) events_.push_back("load phase");
      if (saves_.written_again()) events_.push_back("saved");
      if (R8(flow::kFrontendStarted)) {
        const int32_t kind = current_kind();
        if (screens_.empty() || screens_.back() != kind) screens_.push_back(kind);
        if (!scenes_placed_ && R32(flow::kLoaderFinished)) place_scenes();
      } else {
        screens_.push_back(-1);  // the front end has ended
      }
    });
    enter();
    EXPECT_LT(frames, 3000) << "the run stopped moving";
    EXPECT_EQ(next, presses.size()) << "not every press was made";
  }

  // Once the loader has installed the scene table: scene 1 (current) has no hooks, scene 2
  // the logging fakes.
  void place_scenes() {
    scenes_placed_ = true;
    put_words(flow::kSceneTable + 1 * flow::scene_hooks::kSize, {0, 0, 0, 0});
    put_words(flow::kSceneTable + 2 * flow::scene_hooks::kSize,
              {kHookBase, kHookBase + 4, kHookBase + 8, kHookBase + 12});
  }

  SaveWrites saves_;
  bool scenes_placed_ = false;
  std::vector<std::string> events_;
  std::vector<int32_t> screens_;
  std::vector<bool> marks_;  // entry 0's completed mark at each press on the play choice
};

TEST_F(FrontendSaveE2eTest, FirstBootCreatesTheSaveAndASecondBootReadsItBack) {
  using namespace frontend;
  const fs::path save = save_file_path();
  ASSERT_FALSE(fs::exists(save));
  std::vector<uint8_t> first_save;
  bool game_mode_done = false;
  const EntryPair played{1, 0};  // the statistics block of play choice (1, 1): entry 0
  {
    Fake enter_hook(kHookBase, [&](Ctx*) { events_.push_back("enter2"); });
    Fake update(kHookBase + 4, [&](Ctx* k) {
      events_.push_back("update2");
      first_save = read_file(save);
      scenes::game_stats_frame_update(k);
      k->r[3] = flow::kSceneQuit;
    });
    Fake draw(kHookBase + 8, [&](Ctx*) { events_.push_back("draw2"); });
    Fake exit_hook(kHookBase + 12, [&](Ctx* k) {
      events_.push_back("exit2->" + std::to_string(k->r[3]));
      game_mode_done = true;
    });
    run({
        {"title", title_ready, kAimLeft},
        {"start", on(kStartScreenKind), kAimLeft},
        // The load phase found no file: the create prompt waits for A.
        {"create", load_state(5), kAimLeft},
        // Setting A from its default 2 to the next value the selector offers, 0.
        {"settings", on(kIntroNextScreenKind), kAimLowerLeft},
        {"option", on(kSettingsScreenKind), kAimRight},
        {"back", on(kSettingsScreenKind), kAimLeft},
        {"menu", on(kIntroNextScreenKind), kAimLeft},
        {"play", on(kPlayChoiceScreenKind), kAimLeft},
        // The second front end, once its save phase has written the progress.
        {"quit", [&] { return game_mode_done && on(kPlayChoiceScreenKind)(); }, kAimRight},
    });
  }
  // clang-format off
  EXPECT_EQ(events_, (std::vector<std::string>{
                         "press title", "press start", "load phase", "press create", "saved",
                         "press settings", "press option", "press back", "press menu",
                         "press play",
                         "enter2", "update2", "draw2", "exit2->11",
                         "saved", "press quit"}));
  EXPECT_EQ(screens_, (std::vector<int32_t>{
                          kIdleScreenKindA, kStartScreenKind, kIntroNextScreenKind,
                          kSettingsScreenKind, kIntroNextScreenKind,
                          kPlayChoiceScreenKind, -1,  // into the game mode
                          kPlayChoiceScreenKind, -1}));
  // clang-format on
  EXPECT_EQ(marks_, (std::vector<bool>{false, true})) << "entry 0 completed shows its mark";
  EXPECT_EQ(RS32(flow::kGameRecord + flow::game_record::kSelectorA), 1) << "the play choice";
  EXPECT_EQ(RS32(flow::kGameRecord + flow::game_record::kSelectorB), 0);
  EXPECT_EQ(RS32(flow::kFrontendAltValue), kQuitValue);
  EXPECT_EQ(R32(kSavingEnabled), 1u);

  // The save file: the block byte for byte, then the 16 bytes of the buffer past it.
  ASSERT_EQ(first_save.size(), kSaveFileSize) << "the load phase created the file";
  EXPECT_EQ(be32(first_save, sb::kVersion), sb::kVersionNumber);
  EXPECT_EQ(be32(first_save, sb::kEntryStatus), 0u) << "nothing played yet";
  EXPECT_EQ(be32(first_save, sb::kStartCount), uint32_t(sb::kDefaultCount));
  EXPECT_EQ(be32(first_save, sb::kStoredCount), uint32_t(sb::kDefaultCount));
  EXPECT_EQ(be32(first_save, sb::kSettingA), 2u);
  EXPECT_EQ(be32(first_save, sb::kSettingB), 1u);
  const std::vector<uint8_t> second_save = read_file(save);
  ASSERT_EQ(second_save.size(), kSaveFileSize);
  EXPECT_EQ(be32(second_save, sb::kEntryStatus), 1u) << "the game mode's play completed entry 0";
  EXPECT_EQ(be32(second_save, sb::kSettingA), 0u) << "chosen on the settings screen";
  for (uint32_t e = 1; e < sb::kEntryCount; ++e)
    EXPECT_EQ(be32(second_save, sb::kEntryStatus + 4 * e), 0u) << e;
  EXPECT_EQ(std::vector<uint8_t>(second_save.begin(), second_save.begin() + sb::kSize),
            get_bytes(kSaveBlock, sb::kSize));
  EXPECT_EQ(std::vector<uint8_t>(second_save.begin() + sb::kSize, second_save.end()),
            std::vector<uint8_t>(kSaveFileSize - sb::kSize, 0));
  EXPECT_EQ(read_file(nand_home_path() + "/banner.bin").size(), kDiscCopySize)
      << "the disc copy is written beside it";

  // The second boot: the load phase reads the file (no prompt) and the progress is back.
  reboot();
  events_.clear();
  screens_.clear();
  scenes_placed_ = false;
  ASSERT_EQ(R32(kSaveBlock + sb::kEntryStatus), 0u);
  run({
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      {"quit", on(kIntroNextScreenKind), kAimRight},
  });
  EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "load phase", "saved",
                                               "press quit"}));
  EXPECT_EQ(screens_,
            (std::vector<int32_t>{kIdleScreenKindA, kStartScreenKind, kIntroNextScreenKind, -1}));
  EXPECT_EQ(R32(kSavingEnabled), 1u);
  EXPECT_EQ(R32(kSaveBlock + sb::kEntryStatus), 1u);
  EXPECT_EQ(R32(flow::kGameSettings + flow::game_settings::kProgress), 0u)
      << "setting A's live word from the value read back (the default gives 5)";
  EXPECT_EQ(R32(completion_counter(played, 0)), 1u) << "the read marks the entry's game completed";
  EXPECT_EQ(get_bytes(kSaveBlock, sb::kSize),
            std::vector<uint8_t>(second_save.begin(), second_save.begin() + sb::kSize));
  EXPECT_EQ(read_file(save), second_save) << "the save phase wrote the same block again";
}

// Without room on the NAND the load phase's space check leads to the restart prompt; A asks
// whether to play without saving, B there goes back, and A twice more plays without saving:
// nothing is written and the save block holds its defaults.
TEST_F(FrontendSaveE2eTest, WithoutRoomThePromptsLeadToPlayingWithoutSaving) {
  using namespace frontend;
  nand_set_free_bytes(0);
  put_u32(kSaveBlock + sb::kStoredCount, 7);  // replaced by the defaults
  run({
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      {"no room", load_state(3), kAimLeft},
      {"back", load_state(6), kAimLeft, kRemoteB},
      {"no room again", load_state(3), kAimLeft},
      {"without saving", load_state(6), kAimLeft},
      {"quit", on(kIntroNextScreenKind), kAimRight},
  });
  EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "load phase",
                                               "press no room", "press back", "press no room again",
                                               "press without saving", "press quit"}));
  EXPECT_EQ(screens_,
            (std::vector<int32_t>{kIdleScreenKindA, kStartScreenKind, kIntroNextScreenKind, -1}));
  EXPECT_EQ(R32(kSavingEnabled), 0u);
  EXPECT_EQ(R32(kLoadStateReturn), 3u) << "the confirmation came from the restart prompt";
  EXPECT_FALSE(fs::exists(save_file_path()));
  EXPECT_FALSE(fs::exists(nand_home_path() + "/banner.bin"));
  EXPECT_EQ(R32(kSaveBlock + sb::kVersion), sb::kVersionNumber);
  EXPECT_EQ(RS32(kSaveBlock + sb::kStoredCount), sb::kDefaultCount);
}
}  // namespace
