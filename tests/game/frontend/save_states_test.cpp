#include "game/frontend/save_states.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/effects/particle_kinds.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display.h"
#include "game/frontend/save_block.h"
#include "game/frontend/save_file.h"
#include "game/pools/shared_utilities.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/video/home_menu.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/nand/nand.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/guest_test.h"

namespace {
namespace fs = std::filesystem;
using namespace frontend;
namespace sb = frontend::save_block;
namespace ctl = video::controller_record;

constexpr uint32_t kUntouched = 0xEEEEEEEEu;  // marks a word the step must not write

// The block each state selects in these tests; the game's own tables are data.
enum Role { kIo, kFailure, kAfterDelete, kSpace, kRestart, kCreatePrompt, kConfirm, kCreate };
constexpr uint32_t kStateOf[] = {0, 1, 2, 8, 3, 5, 6, 7};  // the first state of each role

// The two machines side by side.
struct Machine {
  const char* name;
  int32_t (*step)(Ctx*);
  uint32_t state, state_return, table, count;
  uint32_t blocks[8];  // by Role
  bool load;
};
const Machine kLoad{
    "load",
    [](Ctx* c) { return load_state_machine(c); },
    kLoadState,
    kLoadStateReturn,
    kLoadStateBlocks,
    kLoadStateCount,
    {kLoadBlockRead, kLoadBlockFailure, kLoadBlockAfterDelete, kLoadBlockSpaceCheck,
     kLoadBlockRestartPrompt, kLoadBlockCreatePrompt, kLoadBlockConfirm, kLoadBlockCreate},
    true};
const Machine kSave{
    "save",
    [](Ctx* c) { return save_state_machine(c); },
    kSaveState,
    kSaveStateReturn,
    kSaveStateBlocks,
    kSaveStateCount,
    {kSaveBlockWrite, kSaveBlockFailure, kSaveBlockAfterDelete, kSaveBlockSpaceCheck,
     kSaveBlockRestartPrompt, kSaveBlockCreatePrompt, kSaveBlockConfirm, kSaveBlockCreate},
    false};
const Machine* const kMachines[] = {&kLoad, &kSave};

enum Buttons : uint32_t {
  kNone = 0,
  kA = video::kGameButtonA,
  kB = video::kGameButtonB,
  kAB = kA | kB
};

// An answer of the read or the write: the result in r3 and the status word it leaves.
std::function<void(Ctx*)> answer(int32_t result, int32_t status) {
  return [=](Ctx* t) {
    W32(t->r[3], uint32_t(status));
    t->r[3] = uint32_t(result);
  };
}

// One frame of the first block: the answer of the read or the write, the buttons held, then
// the step's result, state, saving flag and deletes.
struct IoCase {
  int32_t result, status;
  uint32_t buttons;
  int32_t ret;
  uint32_t state, enabled;
  size_t deletes;
};

class SaveStatesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const Machine* m : kMachines) {
      // States 0..8 as kStateOf lays them out, save state 9 at the failure prompt.
      const Role by_state[] = {kIo,           kFailure, kAfterDelete, kRestart, kRestart,
                               kCreatePrompt, kConfirm, kCreate,      kSpace,   kFailure};
      for (uint32_t s = 0; s < m->count; ++s) put_u32(m->table + 4 * s, m->blocks[by_state[s]]);
    }
    put_u32(kSavingEnabled, kUntouched);
  }
  // Buttons newly pressed on remote `which` (the others idle but connected).
  void press(uint32_t buttons, uint32_t which = 2) {
    for (uint32_t i = 0; i < video::kControllerCount; ++i) {
      const uint32_t rec = video::kControllerRecords + ctl::kSize * i;
      put_u32(rec + ctl::kConnected, 1);
      put_u32(rec + ctl::kPressed, i == which ? buttons : 0);
    }
  }
  int32_t step(const Machine& m, uint32_t state) {
    put_u32(m.state, state);
    return m.step(&c);
  }
  // The first block's cases, `io` answering. B at the failure prompt remembers the state the
  // prompt was entered from, `prompt_from`.
  void io_cases(const Machine& m, Fake& io, uint32_t prompt_from,
                const std::vector<IoCase>& cases) {
    for (const IoCase& k : cases) {
      SCOPED_TRACE(testing::Message()
                   << k.result << " status " << k.status << " buttons " << k.buttons);
      io.body(answer(k.result, k.status));
      press(k.buttons);
      put_u32(m.state_return, kUntouched);
      const size_t deletes = del.count();
      EXPECT_EQ(step(m, 0), k.ret);
      EXPECT_EQ(R32(m.state), k.state);
      EXPECT_EQ(R32(kSavingEnabled), k.enabled);
      EXPECT_EQ(del.count() - deletes, k.deletes);
      EXPECT_EQ(R32(m.state_return), k.state == 6 ? prompt_from : kUntouched);
      put_u32(kSavingEnabled, kUntouched);
    }
  }

  Fake read{save_file_read};
  Fake write{save_file_write};
  Fake space{save_space_check};
  Fake del{save_files_delete};
  Fake reset{save_reset_defaults};
  Fake black{vi::vi_set_black_screen}, flush{vi::VIFlush}, retrace{vi::VIWaitForRetrace};
  Fake hot{os::os_hot_restart}, quit{crt::exit}, flush_wait{video::video_flush_and_wait};
};

// ---- The first block: the read and the write ----

TEST_F(SaveStatesTest, TheReadDecidesTheLoadPhasesWay) {
  // The read's failure prompt is state 1, set just before B is taken.
  io_cases(kLoad, read, 1,
           {
               {1, kSaveOk, kNone, 0, 0, 1, 0},                    // read and applied: the end
               {1, kSaveOk, kAB, 0, 0, 1, 0},                      // buttons play no part
               {1, kSaveNoFile, kA, 1, 8, kUntouched, 0},          // no file: the space check
               {-1, kSaveOpenFailed, kNone, 1, 1, kUntouched, 0},  // the failure prompt waits
               {0, kSaveOpenFailed, kNone, 1, 0, kUntouched, 0},   // only a negative result sets 1
               {-1, kSaveFailed, kA, 1, 2, kUntouched, 1},  // the prompt answers in this frame
               {-1, kSaveWrongVersion, kB, 1, 6, kUntouched, 0},
           });
  EXPECT_EQ(write.count() + space.count() + reset.count(), 0u);
  const uint32_t status = read.call(0).arg(0);
  EXPECT_LT(status, kTestStackTop);
  EXPECT_GE(status, kTestStackTop - 0x100) << "the status word is on the guest stack";
}

TEST_F(SaveStatesTest, TheWriteStatusChoosesTheSavePhasesPrompt) {
  // The write's own state 0 runs the failure prompt for an unlisted status.
  io_cases(kSave, write, 0,
           {
               {1, kSaveOk, kAB, 0, 0, 1, 0},  // written: the phase ends
               {-1, kSaveFailed, kA, 1, 1, kUntouched, 0},
               {-1, kSaveNoBlocks, kA, 1, 3, kUntouched, 0},
               {-1, kSaveNoEntries, kB, 1, 4, kUntouched, 0},
               {-1, kSaveCorrupt, kA, 1, 9, kUntouched, 0},
               // Any other status falls into the failure prompt at once.
               {-1, kSaveOpenFailed, kNone, 1, 0, kUntouched, 0},
               {-1, kSaveWrongVersion, kA, 1, 2, kUntouched, 1},
               {-1, kSaveNoFile, kB, 1, 6, kUntouched, 0},
           });
  EXPECT_EQ(read.count() + space.count() + reset.count(), 0u);
}

TEST_F(SaveStatesTest, AWriteThatLeavesTheStatusAloneCountsAsAPlainFailure) {
  // The write returns early without a status; the stack below holds what an earlier call left
  // there, a status that would have meant the damaged-file prompt.
  for (uint32_t a = kTestStackTop - 0x400; a < kTestStackTop; a += 4) put_u32(a, kSaveCorrupt);
  write.returns(uint32_t(-1));
  press(kNone);
  EXPECT_EQ(step(kSave, 0), 1);
  EXPECT_EQ(R32(kSaveState), 1u);
}

// ---- The prompts, shared by both machines ----

TEST_F(SaveStatesTest, PromptsWaitForAOrBAndAWins) {
  struct Case {
    Role role;
    uint32_t buttons;
    int32_t state;   // the state after the step; -1: the one it had
    bool remembers;  // the state was kept for the confirmation prompt
    int32_t ret;
    size_t deletes, restarts;
  } cases[] = {
      {kFailure, kNone, -1, false, 1, 0, 0},     {kFailure, kA, 2, false, 1, 1, 0},
      {kFailure, kB, 6, true, 1, 0, 0},          {kFailure, kAB, 2, false, 1, 1, 0},
      {kAfterDelete, kNone, -1, false, 1, 0, 0}, {kAfterDelete, kA, 8, false, 1, 0, 0},
      {kAfterDelete, kB, -1, false, 1, 0, 0},    {kRestart, kNone, -1, false, 1, 0, 0},
      {kRestart, kA, 6, true, 1, 0, 0},          {kRestart, kB, -1, false, 1, 0, 1},
      {kRestart, kAB, 6, true, 1, 0, 0},         {kCreatePrompt, kNone, -1, false, 1, 0, 0},
      {kCreatePrompt, kA, 7, false, 1, 0, 0},    {kCreatePrompt, kB, 6, true, 1, 0, 0},
      {kCreatePrompt, kAB, 7, false, 1, 0, 0},   {kConfirm, kNone, -1, false, 1, 0, 0},
      {kConfirm, kA, -1, false, 0, 0, 0},        {kConfirm, kAB, -1, false, 0, 0, 0},
  };
  for (const Machine* m : kMachines) {
    for (const Case& k : cases) {
      // Both states of the restart prompt behave alike.
      for (uint32_t s0 : k.role == kRestart ? std::vector<uint32_t>{3, 4}
                                            : std::vector<uint32_t>{kStateOf[k.role]}) {
        SCOPED_TRACE(testing::Message() << m->name << " state " << s0 << " buttons " << k.buttons);
        press(k.buttons, s0 % 4);
        put_u32(m->state_return, kUntouched);
        const size_t deletes = del.count(), resets = reset.count();
        const size_t restarts = m->load ? hot.count() : flush_wait.count();
        EXPECT_EQ(step(*m, s0), k.ret);
        EXPECT_EQ(R32(m->state), k.state < 0 ? s0 : uint32_t(k.state));
        EXPECT_EQ(R32(m->state_return), k.remembers ? s0 : kUntouched);
        EXPECT_EQ(del.count() - deletes, k.deletes);
        EXPECT_EQ((m->load ? hot.count() : flush_wait.count()) - restarts, k.restarts);
        // Giving up saving: only the load machine goes back to the defaults.
        const bool gave_up = k.role == kConfirm && k.ret == 0;
        EXPECT_EQ(R32(kSavingEnabled), gave_up ? 0u : kUntouched);
        EXPECT_EQ(reset.count() - resets, gave_up && m->load ? 1u : 0u);
        put_u32(kSavingEnabled, kUntouched);
      }
    }
  }
  EXPECT_EQ(read.count() + write.count() + space.count(), 0u);
}

TEST_F(SaveStatesTest, BInTheConfirmationGoesBackToTheRememberedPrompt) {
  for (const Machine* m : kMachines) {
    for (Role prompt : {kFailure, kRestart, kCreatePrompt}) {
      SCOPED_TRACE(testing::Message() << m->name << " role " << prompt);
      const uint32_t s0 = prompt == kRestart ? 4 : kStateOf[prompt];
      press(prompt == kRestart ? kA : kB);
      EXPECT_EQ(step(*m, s0), 1);
      ASSERT_EQ(R32(m->state), 6u);
      press(kB);
      EXPECT_EQ(m->step(&c), 1);
      EXPECT_EQ(R32(m->state), s0);
      EXPECT_EQ(R32(kSavingEnabled), kUntouched);
    }
  }
}

TEST_F(SaveStatesTest, TheSpaceCheckChoosesThePrompt) {
  const struct {
    int32_t answer;
    uint32_t state;
  } cases[] = {{kSpaceOk, 5}, {kSpaceNoBlocks, 3}, {kSpaceNoEntries, 4}, {kSpaceFailed, 5}, {99, 5},
               {-1, 5}};
  for (const Machine* m : kMachines) {
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << m->name << " answer " << k.answer);
      space.returns(uint32_t(k.answer));
      press(kAB);  // not looked at
      EXPECT_EQ(step(*m, 8), 1);
      EXPECT_EQ(R32(m->state), k.state);
    }
  }
  EXPECT_EQ(space.count(), 12u);
  EXPECT_EQ(del.count() + read.count() + write.count(), 0u);
}

TEST_F(SaveStatesTest, TheCreateBlockResetsTheBlockThenWrites) {
  for (const Machine* m : kMachines) {
    for (int32_t result : {1, -1}) {
      SCOPED_TRACE(testing::Message() << m->name << " result " << result);
      fake_call_order().clear();
      write.body(answer(result, kSaveNoBlocks));  // the status plays no part here
      press(kNone);
      EXPECT_EQ(step(*m, 7), result == 1 ? 0 : 1);
      EXPECT_EQ(fake_call_order(),
                (std::vector<uint32_t>{uint32_t(save_reset_defaults), uint32_t(save_file_write)}));
      EXPECT_EQ(R32(m->state), result == 1 ? 7u : 1u);
      EXPECT_EQ(R32(kSavingEnabled), result == 1 ? 1u : kUntouched);
      put_u32(kSavingEnabled, kUntouched);
    }
  }
}

// ---- Restart ----

TEST_F(SaveStatesTest, TheLoadMachineRestartsTheConsoleItself) {
  fake_call_order().clear();
  press(kB, 0);
  EXPECT_EQ(step(kLoad, 3), 1);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{uint32_t(vi::vi_set_black_screen), uint32_t(vi::VIFlush),
                                   uint32_t(vi::VIWaitForRetrace), uint32_t(os::os_hot_restart),
                                   uint32_t(crt::exit)}));
  EXPECT_EQ(black.call(0).arg(0), 1u);
  EXPECT_EQ(quit.call(0).arg(0), 0u);
  EXPECT_EQ(flush_wait.count(), 0u);
}

TEST_F(SaveStatesTest, TheSaveMachineRestartsThroughTheVideoRoutine) {
  fake_call_order().clear();
  press(kB, 3);
  EXPECT_EQ(step(kSave, 4), 1);
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{uint32_t(video::video_flush_and_wait)}));
}

// ---- Buttons ----

TEST_F(SaveStatesTest, OnlyAConnectedRemoteCounts) {
  // A connected record with A pressed past the last remote's is no remote.
  const uint32_t past = video::kControllerRecords + ctl::kSize * video::kControllerCount;
  put_u32(past + ctl::kConnected, 1);
  put_u32(past + ctl::kPressed, kA);
  for (const Machine* m : kMachines) {
    SCOPED_TRACE(m->name);
    press(kNone);
    EXPECT_EQ(step(*m, 5), 1);
    EXPECT_EQ(R32(m->state), 5u) << "nothing pressed";
    press(kA, 1);
    put_u32(video::kControllerRecords + ctl::kSize + ctl::kConnected, 0);
    EXPECT_EQ(step(*m, 5), 1);
    EXPECT_EQ(R32(m->state), 5u) << "a disconnected remote's A is not seen";
    put_u32(video::kControllerRecords + ctl::kSize + ctl::kConnected, 1);
    EXPECT_EQ(step(*m, 5), 1);
    EXPECT_EQ(R32(m->state), 7u);
  }
}

TEST_F(SaveStatesTest, TheSaveMachineAsksTheScans) {
  press(kNone);
  Fake scan_a(video::controller_scan_a), scan_b(video::controller_scan_b);
  scan_a.returns(0);
  scan_b.returns(1);
  EXPECT_EQ(step(kSave, 5), 1);
  EXPECT_EQ(R32(kSaveState), 6u);
  scan_a.returns(1);
  EXPECT_EQ(step(kSave, 5), 1);
  EXPECT_EQ(R32(kSaveState), 7u);
  EXPECT_EQ(scan_a.count(), 2u);
  EXPECT_EQ(scan_b.count(), 1u) << "B is asked only when A is not down";
}

// ---- States outside the tables ----

TEST_F(SaveStatesTest, AStatePastTheTableRunsNoBlock) {
  for (const Machine* m : kMachines) {
    for (uint32_t state : {m->count, m->count + 1, 1u << 31, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << m->name << " state " << state);
      press(kAB);
      EXPECT_EQ(step(*m, state), 1);
      EXPECT_EQ(R32(m->state), state);
    }
  }
  EXPECT_EQ(read.count() + write.count() + space.count() + del.count() + reset.count(), 0u);
  EXPECT_EQ(R32(kSavingEnabled), kUntouched);
}

TEST_F(SaveStatesTest, ATableEntryOutsideTheRoutineIsCalled) {
  constexpr uint32_t kElsewhere = 0x80500100;  // a routine of the test's own
  for (const Machine* m : kMachines) {
    SCOPED_TRACE(m->name);
    put_u32(m->table + 4 * 2, kElsewhere);
    Fake elsewhere(kElsewhere, [](Ctx* t) { t->r[3] = 0x55; });
    press(kA);
    EXPECT_EQ(step(*m, 2), 0x55);
    EXPECT_EQ(elsewhere.count(), 1u);
    EXPECT_EQ(R32(m->state), 2u);
  }
}

// ---- Through the real save file ----

class SaveStatesNandTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    root_ = fs::temp_directory_path() / ("dm_save_states_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    nand_set_root(root_.string());
    nand_set_free_bytes(64 << 20);
    put_u32(boot::kGameCode, 0x54455354);
    put_str(kSaveFileName, "save.dat");
    put_str(kDiscCopyName, "banner.bin");
    put_bytes(kDiscData, std::vector<uint8_t>(kDiscCopySize, 0x42));
    // States as the game's flow needs them: 0 read or write, 1 failure, 8 space check, 5 create
    // prompt, 7 create.
    put_words(kLoadStateBlocks,
              {kLoadBlockRead, kLoadBlockFailure, kLoadBlockAfterDelete, kLoadBlockRestartPrompt,
               kLoadBlockRestartPrompt, kLoadBlockCreatePrompt, kLoadBlockConfirm, kLoadBlockCreate,
               kLoadBlockSpaceCheck});
    put_words(kSaveStateBlocks, {kSaveBlockWrite, kSaveBlockFailure});
  }
  void TearDown() override {
    nand_set_write_room(-1);
    nand_set_root("");
    nand_set_free_bytes(-1);
    fs::remove_all(root_);
  }
  void press(uint32_t buttons) {
    put_u32(video::kControllerRecords + ctl::kConnected, 1);
    put_u32(video::kControllerRecords + ctl::kPressed, buttons);
  }
  fs::path save_path() const { return fs::path(nand_home_path()) / "save.dat"; }
  fs::path copy_path() const { return fs::path(nand_home_path()) / "banner.bin"; }

  static constexpr uint32_t kDiscData = 0x80510000, kDiscHandle = 0x80520000;
  fs::path root_;
  Fake names{pools::name_records_reset};
  Fake kinds{effects::particle_kinds_apply_setting};
  Fake status_names{effects::status_display_select_names};
  Fake load{sys::file_load_mode, [](Ctx* t) { t->r[3] = kDiscHandle; }};
  Fake data{sys::file_get_data, [](Ctx* t) { t->r[3] = kDiscData; }};
  Fake size{sys::file_get_size, [](Ctx* t) { t->r[3] = kDiscCopySize; }};
  Fake scan{sys::file_scan, [](Ctx* t) { t->r[3] = kDiscData; }};
  Fake free{sys::mem_free};
};

TEST_F(SaveStatesNandTest, AMissingSaveIsCreatedAndThenReadBack) {
  put_u32(kSavingEnabled, 0);
  put_u32(kLoadState, 0);
  press(kNone);
  // No save file: the space check, then the create prompt, waiting for A.
  EXPECT_EQ(load_state_machine(&c), 1);
  EXPECT_EQ(R32(kLoadState), 8u);
  EXPECT_EQ(load_state_machine(&c), 1);
  EXPECT_EQ(R32(kLoadState), 5u);
  EXPECT_EQ(load_state_machine(&c), 1);
  EXPECT_EQ(R32(kLoadState), 5u);
  press(kA);
  EXPECT_EQ(load_state_machine(&c), 1);
  EXPECT_EQ(R32(kLoadState), 7u);
  // The create block writes the defaults.
  put_u32(kSaveBlock + sb::kSettingB, 3);
  EXPECT_EQ(load_state_machine(&c), 0);
  EXPECT_EQ(R32(kSavingEnabled), 1u);
  ASSERT_TRUE(fs::exists(save_path()));
  EXPECT_EQ(fs::file_size(save_path()), kSaveFileSize);
  EXPECT_EQ(R32(kSaveBlock + sb::kSettingB), 1u) << "the defaults were written";

  // A later save phase keeps a changed setting; the next load phase reads it back.
  put_u32(kSaveBlock + sb::kSettingB, 2);
  put_u32(kSaveState, 0);
  EXPECT_EQ(save_state_machine(&c), 0);
  put_u32(kSaveBlock + sb::kSettingB, 0);
  put_u32(kSavingEnabled, 0);
  put_u32(kLoadState, 0);
  EXPECT_EQ(load_state_machine(&c), 0);
  EXPECT_EQ(R32(kSavingEnabled), 1u);
  EXPECT_EQ(R32(kSaveBlock + sb::kSettingB), 2u);
  EXPECT_EQ(R32(kSaveBlock + sb::kVersion), sb::kVersionNumber);
}

TEST_F(SaveStatesNandTest, ADamagedSaveLeadsToTheFailurePromptAndADelete) {
  std::vector<uint8_t> bad(kSaveFileSize, 0);
  bad[3] = 10;  // an older format
  fs::create_directories(nand_home_path());
  {
    std::FILE* f = std::fopen(save_path().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bad.data(), 1, bad.size(), f);
    std::fclose(f);
  }
  put_u32(kLoadState, 0);
  press(kNone);
  EXPECT_EQ(load_state_machine(&c), 1);
  EXPECT_EQ(R32(kLoadState), 1u);
  EXPECT_TRUE(fs::exists(save_path()));
  press(kA);
  EXPECT_EQ(load_state_machine(&c), 1);
  EXPECT_EQ(R32(kLoadState), 2u);
  EXPECT_FALSE(fs::exists(save_path()));
}

// A save phase that runs out of room keeps the save it could not replace: the full disk leads to
// the no-room prompt, whose A asks whether to play without saving, and A there gives saving up.
// Nothing is deleted; each file is the previous save's or, when it was written whole before the
// disk filled, the new one. A save whose flush to disk or rename over the old file fails, for
// whatever reason the host gives, goes the same way: the save is answered as failed (the game
// does not look at the close, so the write answers it), never with the prompt that offers to
// delete the save.
TEST_F(SaveStatesNandTest, ASaveThatRunsOutOfRoomKeepsThePreviousSave) {
  put_words(kSaveStateBlocks,
            {kSaveBlockWrite, kSaveBlockFailure, kSaveBlockAfterDelete, kSaveBlockRestartPrompt,
             kSaveBlockRestartPrompt, kSaveBlockCreatePrompt, kSaveBlockConfirm, kSaveBlockCreate,
             kSaveBlockSpaceCheck, kSaveBlockFailure});
  const auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
  };
  const auto setting_b = [](const std::vector<uint8_t>& file) {
    return file.size() == kSaveFileSize ? file[sb::kSettingB + 3] : 0xFF;
  };
  press(kNone);
  // A save replaces each file with a copy: the old bytes, then the new ones.
  constexpr int64_t kSaveWrites = 2 * int64_t(kSaveFileSize);
  struct Case {
    const char* what;
    int64_t room;  // the bytes the disk takes before it is full (-1: no limit)
    NandCommitStep step;
    int error;         // the host error that step fails with (0: none)
    const char* file;  // for that file
    bool new_save;
  };
  constexpr auto kFlush = NandCommitStep::kFlush, kRename = NandCommitStep::kRename;
  for (const Case& k :
       {Case{"the save file's copy", 1000, kFlush, 0, "", false},
        Case{"the save file's write", kSaveFileSize + 1000, kFlush, 0, "", false},
        Case{"the disc copy's copy", kSaveWrites + 1000, kFlush, 0, "", true},
        Case{"the save file's flush: an I/O error", -1, kFlush, EIO, "save.dat", false},
        Case{"the save file's flush: no room", -1, kFlush, ENOSPC, "save.dat", false},
        Case{"the save file's rename", -1, kRename, EIO, "save.dat", false},
        Case{"the disc copy's flush: over the quota", -1, kFlush, EDQUOT, "banner.bin", true},
        Case{"the disc copy's rename", -1, kRename, EACCES, "banner.bin", true}}) {
    SCOPED_TRACE(k.what);
    put_u32(kSaveBlock + sb::kSettingB, 2);
    put_u32(kSaveState, 0);
    ASSERT_EQ(save_state_machine(&c), 0) << "the previous save";
    const std::vector<uint8_t> banner = slurp(copy_path());
    ASSERT_EQ(banner.size(), kDiscCopySize);

    put_u32(kSaveBlock + sb::kSettingB, 3);
    put_u32(kSavingEnabled, 1);
    put_u32(kSaveState, 0);
    nand_set_write_room(k.room);
    nand_fail_commit(k.step, k.error, k.file);
    EXPECT_EQ(save_state_machine(&c), 1);
    EXPECT_EQ(R32(kSaveState), 3u) << "the no-room prompt";
    press(kA);
    EXPECT_EQ(save_state_machine(&c), 1);
    EXPECT_EQ(R32(kSaveState), 6u);
    EXPECT_EQ(save_state_machine(&c), 0);
    EXPECT_EQ(R32(kSavingEnabled), 0u) << "playing without saving";
    press(kNone);
    nand_set_write_room(-1);
    nand_fail_commit(k.step, 0);

    EXPECT_EQ(setting_b(slurp(save_path())), k.new_save ? 3 : 2) << "a whole save file";
    EXPECT_EQ(slurp(copy_path()), banner) << "the previous disc copy";
    EXPECT_EQ(std::distance(fs::directory_iterator(nand_home_path()), fs::directory_iterator()), 2)
        << "no unfinished copy is left beside them";
  }
}
}  // namespace
