#include <functional>

#include "formats/runtime/image_files.h"
#include "game/flow/main_module.h"
#include "game/system/boot_file.h"
#include "runtime/boot_globals.h"
#include "runtime/entry.h"
#include "runtime/log.h"
#include "runtime/program.h"
#include "runtime/runtime.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/arena.h"
#include "tests/support/guest_test.h"
#include "tests/support/temp_dir.h"

namespace load_game_test {
// A main of the test's own, where the game keeps no code: the stand-in calls whatever is set.
GUEST_DECL(test_main, 817E0200, int32_t());
}  // namespace load_game_test

namespace {
using load_game_test::test_main;

// Gives each test its own game folder and sends the log to a temporary file, which a test swaps
// for one of its own when it wants to read the lines.
class ProgramLoadGameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    log_set_stream(quiet_log);  // the [setup] lines are checked where they matter
  }
  void TearDown() override {
    // The log has to let go of the stream before it is closed, or a later line would go to a
    // closed FILE.
    log_set_stream(nullptr);
    std::fclose(quiet_log);
  }
  FILE* quiet_log = std::tmpfile();
  TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::string game = dir / "game";
  void write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    write_file(game + "/" + rel, bytes);
  }
  void expect_image_loaded() {
    for (const TestSection& s : test_sections())
      EXPECT_EQ(get_bytes(s.addr, s.bytes.size()), s.bytes) << std::hex << s.addr;
    EXPECT_EQ(R32(0x80300000), 0u);  // BSS below the data section inside it
    EXPECT_EQ(R32(0x80300FFC), 0u);
    EXPECT_EQ(R32(boot::kDiscMagicWord), kDiscMagic);
    EXPECT_EQ(R32(boot::kBootMagicWord), kBootMagic);
    // The arena begins where the image ends: BSS 0x80300000 + 0x1000 = 0x80301000.
    EXPECT_EQ(R32(boot::kMem1ArenaLo), 0x80301000u);
    EXPECT_EQ(R32(boot::kMem1ArenaHi), boot::kStackBase);
    EXPECT_EQ(R32(boot::kIosVersion), 0x00240000u);
  }
};

TEST_F(ProgramLoadGameTest, WadLayoutLoadsImageAndTakesIdsFromTmd) {
  write("tmd.bin", test_tmd());
  write("main.dol", test_dol());
  // Stale bytes make the zero checks on the BSS mean something.
  mem_fill(0x80300000, 0xAA, 0x1000);
  FILE* log = std::tmpfile();
  log_set_stream(log);
  GameLoad r = program_load_game({game, GameLayout::Wad});
  log_set_stream(quiet_log);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.entry, kTestEntry);
  expect_image_loaded();
  EXPECT_EQ(get_str(boot::kGameCode, 6).substr(0, 6), "RDMX01");

  std::rewind(log);
  std::string text;
  char line[512];
  while (std::fgets(line, sizeof line, log)) text += line;
  std::fclose(log);
  // The parts may come in any order. Printed ranges have exclusive ends, so 512 bytes from
  // kTestEntry end at kTestEntry + 0x200.
  for (const std::string& part :
       {std::string("[setup] ") /* every line is tagged */,
        "text section 0  " + hex8(kTestEntry) + "-" + hex8(kTestEntry + 0x200) + " (512 bytes",
        std::string("data section 1  80300100-80300140"),
        std::string("BSS             80300000-80301000"), "entry point " + hex8(kTestEntry),
        std::string("game RDMX, maker 01"), "MEM1 arena 80301000-" + hex8(boot::kStackBase)})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(ProgramLoadGameTest, DiscLayoutTakesIdsFromTheDiscHeader) {
  write("sys/tmd.bin", test_tmd());
  // The TMD beside it carries RDMX01, so finding RDMP52 in memory shows that the ids of boot.bin
  // win.
  write("sys/boot.bin", make_boot_bin("RDMP52", 0, 1));
  write("sys/main.dol", test_dol());
  GameLoad r = program_load_game({game, GameLayout::Disc});
  ASSERT_EQ(r.error, "");
  expect_image_loaded();
  EXPECT_EQ(get_bytes(boot::kGameCode, 8),
            (std::vector<uint8_t>{'R', 'D', 'M', 'P', '5', '2', 0, 1}));
}

// Start-up makes the folder's files the disc: the game's own boot-file read then finds
// files/boot.txt of a disc-layout folder, boot.txt beside tmd.bin in a WAD-layout folder.
TEST_F(ProgramLoadGameTest, TheGameReadsItsFilesFromTheFolderLoaded) {
  // Above the heaps' arena: the name and a file info record for the drive.
  constexpr uint32_t kName = boot::kStackBase, kInfo = boot::kStackBase + 0x100;
  Fake frame_end(flow::frame_end_reset_check);
  struct Case {
    GameLayout layout;
    std::string boot_txt, root;  // relative to the game folder
  } cases[] = {{GameLayout::Disc, "files/boot.txt", "/files"}, {GameLayout::Wad, "boot.txt", ""}};
  // The case is k because c is the fixture's Ctx, which boot_file_read takes below.
  for (const Case& k : cases) {
    SCOPED_TRACE(game_layout_name(k.layout));
    // The reset takes away the disc of the pass before, which the hle_DVDOpen check below relies
    // on.
    runtime_reset();
    std::filesystem::remove_all(game);
    if (k.layout == GameLayout::Wad) {
      write("tmd.bin", test_tmd());
      write("main.dol", test_dol());
    } else {
      write("sys/tmd.bin", test_tmd());
      write("sys/boot.bin", make_boot_bin("RDMP52", 0, 1));
      write("sys/main.dol", test_dol());
    }
    write(k.boot_txt, {'m', 'o', 'd', 'e', '\n', 'n', 'e', 'x', 't', '\n'});
    put_str(kName, "boot.txt");
    EXPECT_EQ(hle_DVDOpen(kName, kInfo), 0u) << "no disc before start-up";

    FILE* log = std::tmpfile();
    log_set_stream(log);
    GameLoad r = program_load_game({game, k.layout});
    log_set_stream(quiet_log);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(game_files_root(), game + k.root);
    std::rewind(log);
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, log)) text += line;
    std::fclose(log);
    // The newline in the searched text ends the path, so a WAD folder reported with a further
    // subfolder does not match.
    EXPECT_NE(text.find("[setup] disc files: " + game + k.root + "\n"), std::string::npos) << text;

    os_arena_init();  // the heaps come from the arenas start-up wrote
    sys::boot_file_read(&c, kName);
    // The newline that ends the file does not open a third, empty line.
    ASSERT_EQ(R32(sys::kBootLineCount), 2u);
    EXPECT_EQ(get_str(sys::kBootLines), "mode");
    EXPECT_EQ(get_str(sys::kBootLines + sys::kBootLineSize), "next");
  }
  // A refused folder publishes nothing.
  runtime_reset();
  // The WAD case ran last, so the folder still holds its tmd.bin and only main.dol is missing.
  std::filesystem::remove(game + "/main.dol");
  EXPECT_NE(program_load_game({game, GameLayout::Wad}).error, "");
  EXPECT_EQ(game_files_root(), "");
}

// All checks have to come before the first write: guest memory is not reset between cases, so a
// stray write would show in its own case and could show in later ones. The boot-stack case has a
// BSS that does fit, as 0x80300000 + 0x01500000 = 0x81800000 is just MEM1's end, and is refused
// for the stack alone.
TEST_F(ProgramLoadGameTest, BadFilesWriteNothingToGuestMemory) {
  struct Case {
    const char* what;
    GameLayout layout;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::vector<std::string> message;
  } cases[] = {
      {"no main.dol", GameLayout::Wad, {{"tmd.bin", test_tmd()}}, {"/game/main.dol is missing"}},
      {"no TMD", GameLayout::Wad, {{"main.dol", test_dol()}}, {"/game/tmd.bin is missing"}},
      {"short TMD",
       GameLayout::Wad,
       {{"tmd.bin", cut_to(test_tmd(), 0x100)}, {"main.dol", test_dol()}},
       {"tmd.bin", "shorter"}},
      {"no boot.bin",
       GameLayout::Disc,
       {{"sys/tmd.bin", test_tmd()}, {"sys/main.dol", test_dol()}},
       {"sys/boot.bin is missing"}},
      {"short boot.bin",
       GameLayout::Disc,
       {{"sys/tmd.bin", test_tmd()}, {"sys/boot.bin", {'R', 'D'}}, {"sys/main.dol", test_dol()}},
       {"boot.bin", "too short"}},
      {"short main.dol",
       GameLayout::Wad,
       {{"tmd.bin", test_tmd()}, {"main.dol", cut_to(test_dol(), 0x80)}},
       {"main.dol", "shorter than its 256-byte header"}},
      {"truncated section",
       GameLayout::Wad,
       {{"tmd.bin", test_tmd()}, {"main.dol", cut_to(test_dol(), 0x420)}},
       {"data section 1", "runs past the end"}},
      {"section outside memory",
       GameLayout::Wad,
       {{"tmd.bin", test_tmd()}, {"main.dol", test_dol_edited(0x48 + 4 * 7, 0x81FFFF00)}},
       {"data section 0", "does not fit"}},
      {"huge BSS",
       GameLayout::Wad,
       {{"tmd.bin", test_tmd()}, {"main.dol", test_dol_edited(0xDC, 0x7FFFFFFF)}},
       {"BSS", "does not fit"}},
      {"BSS over the boot stack",
       GameLayout::Wad,
       {{"tmd.bin", test_tmd()}, {"main.dol", test_dol_edited(0xDC, 0x01500000)}},
       {"boot stack"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(game);
    std::filesystem::create_directories(game);
    for (const auto& [rel, bytes] : c.files) write(rel, bytes);
    GameLoad r = program_load_game({game, c.layout});
    EXPECT_FALSE(r.error.empty()) << c.what;
    for (const std::string& part : c.message)
      EXPECT_NE(r.error.find(part), std::string::npos) << c.what << ": " << r.error;
    // The boot block, the start of the text section and the start of data section 0 must all be
    // untouched.
    EXPECT_EQ(R32(boot::kBootMagicWord), 0u) << c.what;
    EXPECT_EQ(R32(kTestEntry), 0u) << c.what;
    EXPECT_EQ(R32(0x80200000), 0u) << c.what;
  }
}

TEST_F(ProgramLoadGameTest, EntryStandInCallsMainOnTheBootStack) {
  Fake main_fn(test_main);
  entry_set_game({test_main, flow::kSdaBase, flow::kSda2Base});
  // Clears the slot and keeps what was there, so that it can be put back after the run and later
  // tests find it unchanged.
  HostFn old = fn_override(kTestEntry, nullptr);
  entry_install(kTestEntry);
  put_u32(boot::kStackTop, 0xFFFFFFFFu);  // stale stack contents
  Ctx boot{};
  boot.msr = kBootMsr;
  dispatch(&boot, kTestEntry);
  fn_override(kTestEntry, old);
  ASSERT_EQ(main_fn.count(), 1u);
  // The call to main carries the entry's own address as lr, and both arguments are 0.
  EXPECT_EQ(main_fn.call(0).lr, kTestEntry);
  EXPECT_EQ(main_fn.call(0).arg(0), 0u);
  EXPECT_EQ(main_fn.call(0).arg(1), 0u);
  EXPECT_EQ(boot.r[1], boot::kStackTop);
  EXPECT_EQ(R32(boot::kStackTop), 0u) << "the end of the back chain";
  // entry_set_game takes the SDA base before the SDA2 base; r13 gets the first and r2 the second,
  // as PowerPC EABI code expects.
  EXPECT_EQ(boot.r[2], flow::kSda2Base);
  EXPECT_EQ(boot.r[13], flow::kSdaBase);
  EXPECT_EQ(boot.pc, 0u);
}

TEST_F(ProgramLoadGameTest, ReturnFromMainEndsTheEntryWithItsLogLine) {
  Fake main_fn(test_main);
  entry_set_game({test_main, flow::kSdaBase, flow::kSda2Base});
  HostFn old = fn_override(kTestEntry, nullptr);
  FILE* log = std::tmpfile();
  log_set_stream(log);
  Ctx boot{};
  // No entry_install is needed before program_enter; the context and the address are enough.
  program_enter(&boot, kTestEntry);
  log_set_stream(quiet_log);
  fn_override(kTestEntry, old);
  EXPECT_EQ(main_fn.count(), 1u);
  std::rewind(log);
  std::string text;
  char line[256];
  while (std::fgets(line, sizeof line, log)) text += line;
  std::fclose(log);
  EXPECT_EQ(text, "[setup] entering the game at " + hex8(kTestEntry) +
                      " (main at 817E0200)\n"
                      "[setup] __start returned\n");
}

// The game runs from the entry through its start-up: with no boot script main finds no run
// mode and returns, and no guest function it reaches on the way lacks a translation.
TEST_F(ProgramLoadGameTest, EntryStandInRunsStartUpThroughUntilMainReturns) {
  // The boot block as the program writes it: the game's heaps take their room from the arenas.
  BootGlobals g;
  g.arena_lo = 0x80400000;
  g.arena_hi = boot::kStackBase;
  g.mem2_arena_lo = boot::kMem2ArenaLoDefault;
  g.mem2_arena_hi = boot::kMem2ArenaHiDefault;
  boot_globals_write(g);
  // This time main is the game's own, not a fake, so start-up really runs.
  entry_set_game(flow::kGameEntry);
  HostFn old = fn_override(kTestEntry, nullptr);
  entry_install(kTestEntry);
  FILE* log = std::tmpfile();
  log_set_stream(log);
  Ctx boot{};
  // A missed dispatch throws; catching it here turns it into a test failure and still lets the log
  // and the override be put back.
  try {
    dispatch(&boot, kTestEntry);
  } catch (const DispatchFailure& e) {
    ADD_FAILURE() << e.what();
  }
  log_set_stream(quiet_log);
  fn_override(kTestEntry, old);
  std::rewind(log);
  std::string text;
  char line[256];
  while (std::fgets(line, sizeof line, log)) text += line;
  std::fclose(log);
  // No disc was set in this test, so the boot file read fails, says so and leaves the line count
  // at 0.
  EXPECT_NE(text.find("[boot] boot file cannot be read\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[dispatch]"), std::string::npos) << text;
  EXPECT_EQ(R32(sys::kBootLineCount), 0u);
}
// The runtime knows no main of its own: until one is set (runtime_reset clears it), entering
// misses at address 0.
TEST_F(ProgramLoadGameTest, EntryWithoutAMainMisses) {
  // A main is set first so that the reset has something to clear.
  entry_set_game({test_main, flow::kSdaBase, flow::kSda2Base});
  runtime_reset();
  EXPECT_EQ(entry_game().main, 0u);
  HostFn old = fn_override(kTestEntry, nullptr);
  entry_install(kTestEntry);
  Ctx boot{};
  try {
    dispatch(&boot, kTestEntry);
    ADD_FAILURE() << "the entry returned";
  } catch (const DispatchFailure& e) {
    // rfind from position 0 can match only at the start, so this is a prefix test and the rest of
    // the message is free.
    EXPECT_EQ(std::string(e.what()).rfind("[dispatch] no function at 00000000 ", 0), 0u)
        << e.what();
  }
  fn_override(kTestEntry, old);
}
}  // namespace
