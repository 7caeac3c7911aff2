// Stage-test runs on the synthetic game folder with one of a stage's files removed or cut short,
// on the virtual clock: the stage is created without the file (the log names it and says what
// the stage does without it), plays, shows its results and winds down through the play scene's
// states, and the script ends with main's return, as with the whole folder.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_update.h"
#include "game/system/boot_file.h"
#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "sdk/vi/vi.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"
#include "tools/synthetic_play.h"

namespace {
namespace fs = std::filesystem;

// Ends a run that stops moving.
constexpr uint64_t kFrameLimit = 20000;

constexpr size_t kRemoved = ~size_t(0);
struct Damage {
  const char* name;  // the case's name in the test's
  int stage;
  const char* file;
  size_t keep;      // the bytes left of it, or kRemoved
  const char* log;  // the line that names it
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedStageFilesE2eTest : public SyntheticFolderTest,
                                 public testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    write_folder("dm_damaged_e2e");
  }

  // Returns when main returns (a run the frame limit ends has stopped moving).
  void run() { EXPECT_FALSE(run_to_frame_limit(kFrameLimit)) << "the run stopped moving"; }
};

TEST_P(DamagedStageFilesE2eTest, TheStageRunsWithoutTheFileAndTheLogNamesIt) {
  const Damage& d = GetParam();
  std::ofstream(fs::path(folder()) / synthetic_boot_file_name())
      << synthetic_stage_test_line(d.stage) << "\n";
  const fs::path file = fs::path(folder()) / d.file;
  ASSERT_TRUE(fs::exists(file)) << d.file;
  if (d.keep == kRemoved) {
    fs::remove(file);
  } else {
    ASSERT_LT(d.keep, fs::file_size(file));
    fs::resize_file(file, d.keep);
  }
  // The play scene's states the stage-test mode leaves, each once in a row.
  std::vector<int32_t> states;
  const HostFn step = lookup(scenes::stage_test_mode_step)->fn;
  Fake watch(scenes::stage_test_mode_step, [&](Ctx* k) {
    step(k);
    const int32_t s = RS32(scenes::kPlayState);
    if (states.empty() || states.back() != s) states.push_back(s);
  });
  run();
  const std::string log = log_text();
  EXPECT_EQ(states, (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 0})) << log;
  EXPECT_EQ(R32(sys::kBootLineCount), 0u) << "the script ran to its end";
  EXPECT_EQ(log.find("[dispatch]"), std::string::npos) << log;
  EXPECT_EQ(log.find("[status]"), std::string::npos) << log;
  EXPECT_NE(log.find(d.log), std::string::npos) << log;
  EXPECT_EQ(missing_files().find(d.file) != std::string::npos, d.keep == kRemoved)
      << missing_files();
}

// The synthetic folder's sizes: stage 7's map 256 x 512 bytes, stage 5's region map 480 rows of
// 1,024 bytes and masks of 32 x 32, stage 2's brush 8 x 8 cells, its board 32 x 32 RGBA8 texels.
const Damage kDamages[] = {
    {"Stage7MapRemoved", 7, "s7map.bin", kRemoved,
     "[stage7] score map s7map.bin not loaded: no shot scores"},
    {"Stage7MapCut", 7, "s7map.bin", 65536,
     "[stage7] score map s7map.bin of 65536 bytes refused (131072 wanted): no shot scores"},
    {"Stage5MapRemoved", 5, "s5map.bin", kRemoved,
     "[stage5] s5map.bin not loaded: no pixel can be painted"},
    {"Stage5MapCut", 5, "s5map.bin", 491135,
     "[stage5] s5map.bin of 491135 bytes refused (491136 wanted): no pixel can be painted"},
    {"Stage5MaskRemoved", 5, "s5mask0.bin", kRemoved,
     "[stage5] s5mask0.bin not loaded: its splats paint nothing"},
    {"Stage5MaskCut", 5, "s5mask2.bin", 512,
     "[stage5] s5mask2.bin of 512 bytes refused (1024 wanted): its splats paint nothing"},
    {"Stage2BrushRemoved", 2, "s2brush.bin", kRemoved,
     "[stage2] brush mask s2brush.bin not loaded: shots carve nothing"},
    {"Stage2BrushCut", 2, "s2brush.bin", 32,
     "[stage2] brush mask s2brush.bin of 32 bytes refused (64 wanted): shots carve nothing"},
    {"Stage2BoardImageRemoved", 2, "s2data.bin", kRemoved,
     "[stage2] board image s2data.bin not loaded: no board can be hit"},
    {"Stage2BoardTextureCut", 2, "s2board.tpl", 0x60 + 2048,
     "tpl_file_load: palette file \"s2board.tpl\" (2144 bytes) refused"},
};
INSTANTIATE_TEST_SUITE_P(Files, DamagedStageFilesE2eTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& i) { return i.param.name; });
}  // namespace
