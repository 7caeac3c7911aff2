// A save on a full disk, from the program's entry stand-in through the real front end on the
// synthetic game folder: a first boot creates the save (its two files on the NAND stand-in), the
// disk is then filled, and a second boot's save phase (started as soon as its load phase has read
// the save) runs out of room. The scripted player presses A at every prompt the save phase shows:
// the no-room prompt, then the question whether to play without saving. Nothing is deleted, both
// files are the first save's, and a third boot, with room again, reads the save back without a
// prompt.
//
// The disk is a tmpfs of 256 KiB that the test mounts (as root only: otherwise that form skips
// with the reason), or the NAND stand-in's own limit on the bytes it writes, which runs
// everywhere. With 36 KiB left on the tmpfs, the save file's new copy fits and replaces it, and
// the disc copy's does not; with 36 KiB of writes allowed, the save file's write runs out. A disk
// whose flush fails with an I/O error, or on which the rename over the old file fails, takes no
// save either, and the game is told so as by the full one.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/frontend_mode.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_states.h"
#include "game/frontend/widgets.h"
#include "runtime/boot_globals.h"
#include "runtime/entry.h"
#include "runtime/game_folder.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "sdk/nand/nand.h"
#include "sdk/wpad/host_input.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/scripted_player.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tests/support/small_disk.h"
#include "tools/synthetic_game.h"

namespace {
namespace fs = std::filesystem;

constexpr uint32_t kEntry = boot::kLowMemEnd;
constexpr int64_t kLeftFree = 36 << 10;

using namespace synthetic_menu;
using namespace scripted_player;

enum class Disk { kSmallFileSystem, kWriteLimit, kFailingFlush, kFailingRename };

// The save phase waiting at one of its prompts for a button.
bool save_prompt() {
  using namespace frontend;
  if (!R8(kSavePhaseActive)) return false;
  const uint32_t state = R32(kSaveState);
  if (state >= kSaveStateCount) return false;
  switch (R32(kSaveStateBlocks + 4 * state)) {
    case kSaveBlockFailure:
    case kSaveBlockAfterDelete:
    case kSaveBlockRestartPrompt:
    case kSaveBlockCreatePrompt:
    case kSaveBlockConfirm:
      return true;
    default:
      return false;
  }
}

class FrontendSaveFullDiskE2eTest : public SyntheticFolderTest,
                                    public testing::WithParamInterface<Disk> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    write_folder("dm_fe_full_e2e");
    nand_ = root_ / "nand";
    if (GetParam() == Disk::kSmallFileSystem) {
      disk_.emplace("dm_fe_full_e2e", 256 << 10);
      if (!disk_->mounted()) GTEST_SKIP() << disk_->why_not();
      nand_ = disk_->path() / "nand";
    }
    nand_set_root(nand_.string());
    game_data();
  }
  void TearDown() override {
    nand_set_write_room(-1);
    SyntheticFolderTest::TearDown();
    disk_.reset();
  }

  // A boot from clean memory: the runtime and guest memory start over; the game folder and the
  // NAND stay.
  void reboot() {
    GuestTest::SetUp();
    nand_set_root(nand_.string());
    game_data();
  }
  void game_data() {
    const GameLoad load = program_load_game({(root_ / "game").string(), GameLayout::Wad});
    ASSERT_EQ(load.error, "");
    ASSERT_EQ(load.entry, kEntry);
  }

  // One boot with the scripted player: every front-end frame runs the front end's own step, the
  // presses land in that frame's remote read, and the save state at each press is kept.
  void run(std::vector<Press> presses) {
    const FnEntry* own = lookup(flow::frontend_mode_step);
    ASSERT_NE(own, nullptr);
    const HostFn frontend_step = own->fn;
    size_t next = 0;
    int frames = 0;
    Fake step(flow::frontend_mode_step, [&](Ctx* k) {
      if (const Press* p = press_when_ready(presses, next)) {
        events_.push_back(std::string("press ") + p->name);
        if (R8(frontend::kSavePhaseActive)) prompt_states_.push_back(R32(frontend::kSaveState));
      }
      if (++frames > 3000) W8(flow::kFrontendAltChosen, 1);  // a run that stops moving ends
      const bool load = R8(frontend::kLoadPhaseActive);
      frontend_step(k);
      host_input_live().remote[0].hold(0);
      if (!load && R8(frontend::kLoadPhaseActive)) events_.push_back("load phase");
      if (saves_.written_again()) events_.push_back("saved");
    });
    entry_install(kEntry);
    dispatch(&boot_context(), kEntry);
    EXPECT_LT(frames, 3000) << "the run stopped moving";
    EXPECT_EQ(next, presses.size()) << "not every press was made";
  }

  fs::path banner_path() const { return fs::path(nand_home_path()) / "banner.bin"; }

  std::optional<SmallDisk> disk_;
  fs::path nand_;
  SaveWrites saves_;
  std::vector<std::string> events_;
  std::vector<uint32_t> prompt_states_;
};

TEST_P(FrontendSaveFullDiskE2eTest, ASaveThatRunsOutOfRoomKeepsThePreviousSave) {
  using namespace frontend;
  // The first boot: no save yet, created at the prompt.
  run({
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      {"create", load_state(5), kAimLeft},
      {"quit", on(kIntroNextScreenKind), kAimRight},
  });
  ASSERT_EQ(R32(kSavingEnabled), 1u);
  const std::vector<uint8_t> save = read_file(save_file_path()), banner = read_file(banner_path());
  ASSERT_EQ(save.size(), kSaveFileSize);
  ASSERT_EQ(banner.size(), kDiscCopySize);

  // The second boot on a full disk.
  const auto fail_commit = [&](int error) {
    if (GetParam() == Disk::kFailingFlush) nand_fail_commit(NandCommitStep::kFlush, error);
    if (GetParam() == Disk::kFailingRename) nand_fail_commit(NandCommitStep::kRename, error);
  };
  if (disk_) {
    ASSERT_TRUE(disk_->leave_free(kLeftFree));
  } else if (GetParam() == Disk::kWriteLimit) {
    nand_set_write_room(kLeftFree);
  }
  reboot();
  fail_commit(EIO);
  events_.clear();
  prompt_states_.clear();
  run({
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      {"prompt", save_prompt, kAimLeft},
      {"confirm", save_prompt, kAimLeft},
      {"quit", on(kIntroNextScreenKind), kAimRight},
  });
  // The tmpfs takes the save file's new copy (the same bytes again); the write limit does not.
  std::vector<std::string> expected = {"press title", "press start", "load phase"};
  if (disk_) expected.push_back("saved");
  expected.insert(expected.end(), {"press prompt", "press confirm", "press quit"});
  EXPECT_EQ(events_, expected);
  EXPECT_EQ(prompt_states_, (std::vector<uint32_t>{3, 6}))
      << "the no-room prompt, then the question whether to play without saving";
  EXPECT_EQ(R32(kSavingEnabled), 0u) << "playing without saving";
  EXPECT_EQ(read_file(save_file_path()), save) << "the save file is whole";
  EXPECT_EQ(read_file(banner_path()), banner) << "the disc copy is whole";
  EXPECT_EQ(std::distance(fs::directory_iterator(nand_home_path()), fs::directory_iterator()), 2)
      << "no unfinished copy is left beside them";
  if (disk_) {
    EXPECT_EQ(disk_->free_bytes(), kLeftFree);
  }

  // The third boot, with room again, reads the save and writes it back.
  if (disk_)
    disk_->free_fillers();
  else
    nand_set_write_room(-1);
  reboot();
  fail_commit(0);
  events_.clear();
  run({
      {"title", title_ready, kAimLeft},
      {"start", on(kStartScreenKind), kAimLeft},
      {"quit", on(kIntroNextScreenKind), kAimRight},
  });
  EXPECT_EQ(events_, (std::vector<std::string>{"press title", "press start", "load phase", "saved",
                                               "press quit"}));
  EXPECT_EQ(R32(kSavingEnabled), 1u);
  EXPECT_EQ(read_file(save_file_path()), save);
}

INSTANTIATE_TEST_SUITE_P(Disks, FrontendSaveFullDiskE2eTest,
                         testing::Values(Disk::kSmallFileSystem, Disk::kWriteLimit,
                                         Disk::kFailingFlush, Disk::kFailingRename),
                         [](const testing::TestParamInfo<Disk>& info) {
                           switch (info.param) {
                             case Disk::kSmallFileSystem:
                               return "SmallFileSystem";
                             case Disk::kWriteLimit:
                               return "WriteLimit";
                             case Disk::kFailingFlush:
                               return "FailingFlush";
                             case Disk::kFailingRename:
                               return "FailingRename";
                           }
                           return "";
                         });
}  // namespace
