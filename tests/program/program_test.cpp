// Black-box tests: the built dunmarrow executable run against small game folders in a
// temporary directory, with a copy of the executable inside it so the search starts there.
#include "runtime/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "game/flow/main_module.h"
#include "runtime/game_folder.h"
#include "tests/program/temp_dir.h"
#include "tests/program/test_files.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

// POSIX leaves it to the program to declare this variable. It is the environment that the child
// processes are given.
extern char** environ;

namespace {
namespace fs = std::filesystem;

// The status keeps its initial -1 when fork or waitpid fails, which matches neither of the exit
// statuses the tests expect, 0 and 1.
struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// Runs `exe` with `args` in `cwd`; TEMP is set to `temp` when given and removed otherwise.
RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              std::optional<std::string> temp, const std::string& scratch) {
  // The strings are collected in full before pointers to them are taken, because a growing vector
  // moves its strings and would leave the pointers dangling. Comparing five characters, the equals
  // sign included, removes TEMP but keeps a variable such as TEMPDIR.
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TEMP=", 5) != 0) env_store.emplace_back(*e);
  if (temp) env_store.push_back("TEMP=" + *temp);
  std::vector<char*> envp, argv;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_store = {exe};
  arg_store.insert(arg_store.end(), args.begin(), args.end());
  for (auto& s : arg_store) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string out_path = scratch + "/stdout.txt", err_path = scratch + "/stderr.txt";

  // Everything that allocates memory is done before this point. The child of a process with
  // several threads may inherit a locked heap, so it may not build strings or vectors.
  pid_t pid = fork();
  if (pid == 0) {  // only async-signal-safe calls from here
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Statuses 120 and 121 stand for a failed redirection or directory change and a failed execve,
    // so neither can be mistaken for the program's own 0 or 1. The directory changes before
    // execve, so `exe` has to be an absolute path.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(120);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(121);
  }
  RunResult r;
  int ws = 0;
  // A child killed by a signal gets a status above 128: SIGSEGV, number 11, gives 139. The output
  // files are read after this wait, when the child has finished writing.
  if (pid > 0 && waitpid(pid, &ws, 0) == pid)
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.out = read_text(out_path);
  r.err = read_text(err_path);
  return r;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The test folders' image has no boot script: start-up runs through, main finds no run mode
// and returns, and the program ends with status 0 after the entry's last log line.
constexpr int kMainReturned = 0;
// Appears in the log only when main has returned, so tests also use its absence to show that main
// was still in its frame loop.
constexpr const char* kMainReturnedLine = "[setup] __start returned";

// An address as the log writes it.
std::string hex8(uint32_t v) {
  // Eight digits and the terminating zero need nine bytes. The result has no 0x prefix: 0x100
  // becomes 00000100.
  char s[16];
  std::snprintf(s, sizeof s, "%08X", v);
  return s;
}

// A temporary tree: the executable at T/a/b/c/bin/dunmarrow, the working directory T/w/x/y/z.
class ProgramRunTest : public ::testing::Test {
 protected:
  // The depth of the two directories matters. Three levels above bin is T/a and three above the
  // working directory is T/w, so the search stays inside the tree and does not reach T itself. The
  // scratch folder lies outside both paths.
  void SetUp() override {
    fs::create_directories(bin());
    fs::create_directories(cwd());
    fs::create_directories(scratch());
    // The program looks for games and writes its log beside its own executable, so each test runs
    // a private copy.
    fs::copy_file(DM_PROGRAM_PATH, exe());
    fs::permissions(exe(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  std::string bin() const { return root / "a/b/c/bin"; }
  std::string cwd() const { return root / "w/x/y/z"; }
  std::string scratch() const { return root / "scratch"; }
  std::string exe() const { return bin() + "/dunmarrow"; }
  std::string log() const { return read_text(bin() + "/dunmarrow.log"); }

  RunResult run_program(const std::vector<std::string>& args = {},
                        std::optional<std::string> temp = std::nullopt) {
    return run(exe(), args, cwd(), temp, scratch());
  }

  // A complete game folder of the given layout at T/rel.
  void make_game(const std::string& rel, GameLayout layout,
                 const std::vector<uint8_t>& dol = test_dol()) {
    // Existing files are left in place, so two calls with the same path and different layouts make
    // a folder that holds both, which the search test relies on.
    std::string g = root / rel;
    if (layout == GameLayout::Wad) {
      write_file(g + "/tmd.bin", test_tmd());
      write_file(g + "/main.dol", dol);
    } else {
      write_file(g + "/sys/tmd.bin", test_tmd());
      // The disc layout takes its game code from this file: RDMP52 is logged as game RDMP, maker
      // 52. In the WAD layout the code comes from tmd.bin.
      write_file(g + "/sys/boot.bin", make_boot_bin("RDMP52", 0, 0));
      write_file(g + "/sys/main.dol", dol);
    }
  }

  // The folder the log says was chosen, canonicalised.
  std::string chosen_folder(const std::string& log_text, std::string* layout) {
    const std::string key = "[setup] game folder: ";
    // Returns an empty string and leaves `layout` alone when the log names no folder.
    size_t at = log_text.rfind(key);
    if (at == std::string::npos) return "";
    size_t end = log_text.find('\n', at);
    std::string line = log_text.substr(at + key.size(), end - at - key.size());
    // The last " (" splits the path from the layout, so a folder name may itself contain
    // parentheses. For "/t/g (WAD layout)" the split is at 4 and the length 17 - 4 - 3 = 10 covers
    // "WAD layout" without the closing bracket.
    size_t paren = line.rfind(" (");
    *layout = line.substr(paren + 2, line.size() - paren - 3);
    // The search climbs with "..", so the logged path has to be reduced before it can be compared
    // with a plain one.
    return fs::weakly_canonical(line.substr(0, paren)).string();
  }

  TempDir root;
};

TEST_F(ProgramRunTest, HelpPrintsUsageAndBadArgumentsAreRefused) {
  RunResult r = run_program({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.out, "usage: dunmarrow [--frames N] [GAME_FOLDER]")) << r.out;
  struct Case {
    // The long number does not fit in 64 bits, so an overflowing count has to be refused rather
    // than wrapped. The last case puts an option between two folders, which are still counted as
    // two.
    std::vector<std::string> args;
    std::string message;
  } cases[] = {{{"--bogus"}, "unknown option --bogus"},
               {{"a", "b"}, "too many arguments"},
               {{"--frames"}, "--frames needs a frame count"},
               {{"--frames", "0"}, "bad frame count 0"},
               {{"--frames=12x"}, "bad frame count 12x"},
               {{"--frames", "99999999999999999999"}, "bad frame count 99999999999999999999"},
               {{"a", "--frames", "3", "b"}, "too many arguments"}};
  for (const Case& c : cases) {
    r = run_program(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_TRUE(has(r.err, "usage: dunmarrow [--frames N] [GAME_FOLDER]")) << r.err;
  }
  // Arguments are checked before the log is opened, so none of these runs leaves a log behind.
  EXPECT_FALSE(fs::exists(bin() + "/dunmarrow.log"));
}

TEST_F(ProgramRunTest, NoGameFolderAnywhereSaysWhereItLooked) {
  make_game("game", GameLayout::Wad);  // T/game: one level beyond the search
  RunResult r = run_program();
  EXPECT_EQ(r.status, 1);
  // The paths are expected with their ".." parts as searched, not reduced. The list covers the
  // first and last place of both searches.
  for (const std::string& part :
       {std::string("no game folder found"), std::string("tmd.bin (WAD layout)"),
        std::string("sys/tmd.bin (disc layout)"), bin() + "/game", bin() + "/../../../game",
        cwd() + "/game", cwd() + "/../../../game", std::string("dunmarrow PATH/TO/GAME")})
    EXPECT_TRUE(has(r.err, part)) << part << "\n" << r.err;
}

TEST_F(ProgramRunTest, FolderGivenThatIsMissingOrHoldsNoTmd) {
  // The folder has a sys directory and an image but no tmd.bin in either place: the title metadata
  // alone decides whether a folder counts as a game.
  fs::create_directories(root / "empty/sys");
  write_file(root / "empty/main.dol", test_dol());
  struct Case {
    std::string arg, message;
  } cases[] = {
      {root / "nowhere", "does not exist"},
      {root / "empty", "holds neither tmd.bin (WAD layout) nor sys/tmd.bin (disc layout)"},
  };
  for (const Case& c : cases) {
    RunResult r = run_program({c.arg});
    EXPECT_EQ(r.status, 1) << c.arg;
    EXPECT_TRUE(has(r.err, c.arg)) << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
  }
}

TEST_F(ProgramRunTest, SearchOrderExecutableDirThenCurrentDirLayoutByTmd) {
  struct Game {
    std::string rel;
    GameLayout layout;
  };
  struct Case {
    const char* what;
    // Made in the order given, though the order of creation has no effect on which one is chosen.
    std::vector<Game> games;
    std::string expect_rel, expect_layout;
  } cases[] = {
      {"WAD beside the executable",
       {{"a/b/c/bin/game", GameLayout::Wad}},
       "a/b/c/bin/game",
       "WAD layout"},
      {"disc three levels up", {{"a/game", GameLayout::Disc}}, "a/game", "disc layout"},
      {"nearer folder wins over layout",
       {{"a/b/c/game", GameLayout::Disc}, {"a/b/game", GameLayout::Wad}},
       "a/b/c/game",
       "disc layout"},
      {"both layouts in one folder: WAD",
       {{"a/b/game", GameLayout::Disc}, {"a/b/game", GameLayout::Wad}},
       "a/b/game",
       "WAD layout"},
      {"current directory", {{"w/x/y/z/game", GameLayout::Wad}}, "w/x/y/z/game", "WAD layout"},
      {"three levels above the current directory",
       {{"w/game", GameLayout::Disc}},
       "w/game",
       "disc layout"},
      {"executable's tree before the current directory",
       {{"w/x/y/z/game", GameLayout::Wad}, {"a/game", GameLayout::Disc}},
       "a/game",
       "disc layout"},
  };
  for (const Case& c : cases) {
    // Clears all eight places the search can reach, four per starting directory, so that a folder
    // left by an earlier case cannot win.
    for (const char* g : {"a/b/c/bin/game", "a/b/c/game", "a/b/game", "a/game", "w/x/y/z/game",
                          "w/x/y/game", "w/x/game", "w/game"})
      fs::remove_all(root / g);
    fs::remove(bin() + "/dunmarrow.log");
    for (const Game& g : c.games) make_game(g.rel, g.layout);
    RunResult r = run_program();
    EXPECT_EQ(r.status, kMainReturned) << c.what << "\n" << r.err;
    std::string layout;
    EXPECT_EQ(chosen_folder(log(), &layout), root / c.expect_rel) << c.what << "\n" << log();
    EXPECT_EQ(layout, c.expect_layout) << c.what;
  }
}

TEST_F(ProgramRunTest, ValidImageRunsFromTheEntryThroughStartUpUntilMainReturns) {
  for (GameLayout layout : {GameLayout::Wad, GameLayout::Disc}) {
    fs::remove_all(root / "game");
    fs::remove(bin() + "/dunmarrow.log");
    make_game("game", layout);
    RunResult r = run_program({root / "game"});
    EXPECT_EQ(r.status, kMainReturned) << r.err;
    std::string text = log();
    // The two layouts carry different codes, so the line also shows which file the code was read
    // from.
    const char* code = layout == GameLayout::Wad ? "game RDMX, maker 01" : "game RDMP, maker 52";
    // The addresses depend on one another. Data section 1 at 80300100 lies inside the BSS range,
    // the MEM1 arena starts where the BSS ends, at 80301000, and the boot stack takes the 64 KiB
    // above the arena's end. The disc layout's files folder is not made, and its absence is logged
    // without stopping the run.
    for (const std::string& part :
         {std::string("[setup] log: ") + bin() + "/dunmarrow.log",
          std::string("[setup] game folder: ") + (root / "game"),
          std::string(
              "[setup]   text section 0  80004000-80004200 (512 bytes from file offset 0x100)"),
          std::string(
              "[setup]   data section 0  80200000-80200100 (256 bytes from file offset 0x300)"),
          std::string(
              "[setup]   data section 1  80300100-80300140 (64 bytes from file offset 0x400)"),
          std::string("[setup]   BSS             80300000-80301000 (4096 bytes cleared)"),
          std::string("[setup]   entry point 80004000"), std::string(code),
          std::string("IOS version 00240000, MEM1 arena 80301000-817F0000, MEM2 arena "
                      "90000800-933E0000, boot stack 817F0000-81800000, bus 243000000 Hz, CPU "
                      "729000000 Hz"),
          std::string("[setup] disc files: ") + (root / "game") +
              (layout == GameLayout::Wad ? "\n" : "/files (no such folder"),
          "[setup] entering the game at 80004000 (main at " + hex8(flow::main) + ")",
          std::string("[boot] boot file cannot be read"), std::string(kMainReturnedLine)})
      EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    // A call to an address that has no function would be logged under this tag.
    EXPECT_FALSE(has(text, "[dispatch]")) << text;
    EXPECT_TRUE(has(r.err, "dunmarrow: logging to " + bin() + "/dunmarrow.log")) << r.err;
  }
}

TEST_F(ProgramRunTest, BadImagesEndWithAMessageAndStatus1) {
  // The header holds three tables of 4-byte entries, seven text sections followed by eleven data
  // sections: file offsets from 0x00, load addresses from 0x48 and sizes from 0x90. Entry 8 is
  // therefore data section 1 and entry 7 data section 0. The BSS size is at 0xDC and the entry
  // point at 0xE0.
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> dol;  // nullopt: no main.dol
    // Several values would pass if sums wrapped at 32 bits: offset 0xFFFFFFF0 plus 0x40 bytes
    // gives 0x30, and 0x80300000 plus 0xFFFFFF00 gives 0x802FFF00. The text section at 0x817FFF00
    // ends at 0x81800100, 256 bytes past MEM1.
    std::vector<std::string> message;
  } cases[] = {
      {"no main.dol", std::nullopt, {"main.dol is missing"}},
      {"empty main.dol", std::vector<uint8_t>{}, {"0 bytes, shorter than its 256-byte header"}},
      {"header cut short",
       cut_to(test_dol(), 0xE4),
       {"228 bytes, shorter than its 256-byte header"}},
      {"text section past the end of the file",
       cut_to(test_dol(), 0x180),
       {"text section 0 (0x200 bytes at 0x80004000, file offset 0x100) runs past the end of the "
        "file (384 bytes)"}},
      {"section offset far past the end",
       test_dol_edited(0x00 + 4 * 8, 0xFFFFFFF0),
       {"data section 1", "runs past the end of the file"}},
      {"section outside guest memory",
       test_dol_edited(0x48 + 4 * 7, 0x70000000),
       {"data section 0 (0x100 bytes at 0x70000000", "does not fit inside MEM1 or MEM2"}},
      {"section across the end of MEM1",
       test_dol_edited(0x48, 0x817FFF00),
       {"text section 0", "does not fit inside MEM1 or MEM2"}},
      {"huge BSS",
       test_dol_edited(0xDC, 0xFFFFFF00),
       {"BSS (0xFFFFFF00 bytes at 0x80300000) does not fit"}},
      {"entry outside guest memory", test_dol_edited(0xE0, 0x00000100), {"entry point 0x100"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "game");
    fs::remove(bin() + "/dunmarrow.log");
    // With a valid tmd.bin present the folder is accepted, so the failure has to come from the
    // image.
    write_file(root / "game/tmd.bin", test_tmd());
    if (c.dol) write_file(root / "game/main.dol", *c.dol);
    RunResult r = run_program({root / "game"});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    for (const std::string& part : c.message) {
      EXPECT_TRUE(has(r.err, part)) << c.what << ": " << part << "\n" << r.err;
      EXPECT_TRUE(has(log(), "[setup] ")) << c.what;
      EXPECT_TRUE(has(log(), part)) << c.what << "\n" << log();
    }
    // A bad image is refused before any guest code runs.
    EXPECT_FALSE(has(log(), "entering the game")) << c.what;
  }
}

TEST_F(ProgramRunTest, EachRunStartsAFreshLogThatSetupFailuresReach) {
  RunResult r = run_program({root / "nowhere"});
  EXPECT_EQ(r.status, 1);
  std::string first = log();
  // Searching backwards from position 0 can match only at the start of the text, so this checks
  // that the log begins with the line.
  EXPECT_EQ(first.rfind(std::string("[setup] dunmarrow ") + kProgramVersion + " started ", 0), 0u)
      << first;
  EXPECT_TRUE(has(first.substr(0, first.find('\n')), ", game folder " + (root / "nowhere")))
      << first;
  EXPECT_TRUE(has(first, "game folder " + (root / "nowhere") + " does not exist")) << first;

  make_game("game", GameLayout::Wad);
  r = run_program({root / "game"});
  EXPECT_EQ(r.status, kMainReturned) << r.err;
  std::string second = log();
  EXPECT_TRUE(has(second.substr(0, second.find('\n')), ", game folder " + (root / "game")));
  EXPECT_FALSE(has(second, "does not exist")) << "not appended to the previous run's";
  // The previous log is kept whole under the old name. After the third run below, that name holds
  // the second log, so one earlier run is kept, not a growing history.
  EXPECT_EQ(read_text(bin() + "/dunmarrow.old.log"), first);

  fs::remove_all(root / "game");
  r = run_program();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(log(), "no game folder found")) << log();
  EXPECT_TRUE(has(log().substr(0, log().find('\n')), ", game folder none")) << log();
  EXPECT_EQ(read_text(bin() + "/dunmarrow.old.log"), second);
}

TEST_F(ProgramRunTest, MessagesNameWhatIsWrongWithTheFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> dirs;  // made as folders where a file belongs
    std::vector<uint8_t> dol;
    std::string message;
  } cases[] = {
      {"tmd.bin a folder", {"tmd.bin"}, test_dol(), "/game/tmd.bin is not a file"},
      {"main.dol a folder", {"main.dol"}, test_dol(), "/game/main.dol is not a file"},
      {"entry at a translated function",
       {},
       test_dol_edited(0xE0, flow::main),
       "main.dol: entry point " + hex8(flow::main) +
           " is the translated function main, not the image's start-up code"},
  };
  // A folder made under a file's name stays in place, since the two writes below fill in only what
  // does not exist yet. Each case thus has a single thing wrong.
  for (const Case& c : cases) {
    fs::remove_all(root / "game");
    for (const std::string& d : c.dirs) fs::create_directories(fs::path(root / "game") / d);
    if (!fs::exists(root / "game/tmd.bin")) write_file(root / "game/tmd.bin", test_tmd());
    if (!fs::exists(root / "game/main.dol")) write_file(root / "game/main.dol", c.dol);
    RunResult r = run_program({root / "game"});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(log(), c.message)) << c.what << "\n" << log();
  }
}

TEST_F(ProgramRunTest, MissingTmdAndBootBinInTheDiscLayout) {
  // Two bytes are too few for title metadata. boot.bin is absent as well, but the metadata is read
  // first and its message is the one reported.
  write_file(root / "game/sys/tmd.bin", {1, 2});
  write_file(root / "game/sys/main.dol", test_dol());
  RunResult r = run_program({root / "game"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "sys/tmd.bin: tmd.bin is too short")) << r.err;

  // With the metadata repaired, the run gets as far as the missing boot.bin.
  write_file(root / "game/sys/tmd.bin", test_tmd());
  r = run_program({root / "game"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "sys/boot.bin is missing")) << r.err;
}

TEST_F(ProgramRunTest, LogFallsBackToTempThenStandardError) {
  make_game("game", GameLayout::Wad);
  fs::create_directories(bin() + "/dunmarrow.log");  // cannot be opened as a file
  fs::create_directories(root / "tmp");
  // With the log's usual path taken by a folder, TEMP is the second choice. Standard error then
  // carries no log lines.
  RunResult r = run_program({root / "game"}, root / "tmp");
  EXPECT_EQ(r.status, kMainReturned);
  std::string temp_log = read_text(root / "tmp/dunmarrow.log");
  EXPECT_TRUE(has(temp_log, "[setup] log: " + (root / "tmp/dunmarrow.log"))) << temp_log;
  EXPECT_TRUE(has(temp_log, kMainReturnedLine)) << temp_log;
  EXPECT_FALSE(has(r.err, "[setup]")) << r.err;

  struct Case {
    const char* what;
    std::optional<std::string> temp;
  } cases[] = {{"no TEMP", std::nullopt}, {"TEMP unusable", root / "missing_dir"}};
  // A missing TEMP and one naming a folder that does not exist both lead to standard error, and
  // the run still ends with status 0: the lack of a log file is no reason to stop.
  for (const Case& c : cases) {
    r = run_program({root / "game"}, c.temp);
    EXPECT_EQ(r.status, kMainReturned) << c.what;
    EXPECT_TRUE(has(r.err, "[setup] log: standard error")) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, "[setup]   entry point 80004000")) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, kMainReturnedLine)) << c.what << "\n" << r.err;
  }
}
// The synthetic game folder (tools/make_game_folder's): the run goes through start-up into the
// front end's frame loop and ends at the frame limit with status 0.
TEST_F(ProgramRunTest, SyntheticFolderRunsFramesUntilTheFrameLimit) {
  SyntheticGame g;
  // An empty result means the folder was written; otherwise it holds a value and the test stops
  // here.
  ASSERT_EQ(synthetic_game_write(root / "game", &g), std::nullopt);
  // The title metadata, the image and the boot file first; the game's further files after.
  ASSERT_GE(g.files.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(g.files.begin(), g.files.begin() + 3),
            (std::vector<std::string>{"tmd.bin", "main.dol", "boot.txt"}));
  for (const std::string& f : g.files)
    EXPECT_TRUE(fs::is_regular_file(fs::path(root / "game") / f)) << f;
  // A limit of 1 checks the smallest count accepted, 90 a run that goes on for a while.
  for (const char* limit : {"1", "90"}) {
    fs::remove(bin() + "/dunmarrow.log");
    RunResult r = run_program({"--frames", limit, root / "game"});
    const std::string text = log();
    EXPECT_EQ(r.status, 0) << limit << "\n" << text;
    EXPECT_TRUE(has(text, std::string("[setup] frame limit: ") + limit + " frames")) << text;
    EXPECT_TRUE(
        has(text, std::string("[setup] stopping after ") + limit + " frames: frame limit reached"))
        << text;
    EXPECT_FALSE(has(text, "[dispatch]")) << text;
    EXPECT_FALSE(has(text, kMainReturnedLine)) << "main is still in its frame loop\n" << text;
  }
}

// With nobody pressing, the title takes turns with the second idle screen and leaves screen
// index 0, so the loader thread goes past its wait and runs the game's one-time set-up within a
// few seconds of the real clock; the front end keeps producing frames.
TEST_F(ProgramRunTest, SyntheticFolderRunFinishesTheLoadersSetUp) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  RunResult r = run_program({"--frames", "240", root / "game"});
  const std::string text = log();
  EXPECT_EQ(r.status, 0) << text;
  EXPECT_TRUE(has(text, "[loader] one-time set-up done")) << text;
  // find gives the largest size_t for text that is absent, so a missing set-up line fails this
  // comparison too.
  EXPECT_LT(text.find("[loader] one-time set-up done"),
            text.find("[setup] stopping after 240 frames: frame limit reached"))
      << text;
  EXPECT_FALSE(has(text, "[dispatch]")) << text;
  EXPECT_FALSE(has(text, kMainReturnedLine)) << text;
  // The sound lists, their files and the sound definition file load without a report, and so
  // do the background movie, the font archive and the HUD layout.
  for (const char* tag : {"[sound]", "[audio_kit]", "[movie]", "[video_kit]", "[font]", "[hud]"})
    EXPECT_FALSE(has(text, tag)) << tag << "\n" << text;
  // Every file start-up and the play session's set-up load by a name of the image is in the
  // folder.
  EXPECT_FALSE(has(text, "not found")) << text;
}

// SIGINT or SIGTERM while the game runs: the run ends at the next frame with status 0. The
// signal goes once the log shows the game entered; the stop comes at its next frame.
TEST_F(ProgramRunTest, SignalEndsTheRunAtTheNextFrame) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  for (int sig : {SIGINT, SIGTERM}) {
    // The wait below looks for the entry line in this log. The SIGINT run's log would already
    // contain it, and SIGTERM would then be sent before the new process was ready.
    fs::remove(bin() + "/dunmarrow.log");
    std::string exe_path = exe(), folder = root / "game", out = scratch() + "/out.txt";
    // The array points into the strings above, which outlive the fork, so the child has nothing to
    // allocate.
    char* argv[] = {exe_path.data(), folder.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || dup2(o, 1) < 0 || dup2(o, 2) < 0) _exit(120);
      execve(exe_path.c_str(), argv, environ);
      _exit(121);
    }
    ASSERT_GT(pid, 0);
    // Polls the child (real time: it runs on the real clock) for at most 20 s.
    int ws = 0;
    bool sent = false, ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
      // A signal that arrived before the program had set its handler would end it by the default
      // action, with no exit status to check.
      if (!sent && has(log(), "[setup] entering the game at")) {
        kill(pid, sig);
        sent = true;
      }
      // With WNOHANG the call returns 0 while the child runs and its pid once it has ended. The
      // loop stops at that point, because a child can be collected only once.
      ended = waitpid(pid, &ws, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is killed and collected before the assertions, which leave the test on failure and
    // would otherwise leave it running.
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &ws, 0);
    }
    const std::string text = log();
    ASSERT_TRUE(ended) << "the run did not end after signal " << sig << "\n" << text;
    EXPECT_TRUE(sent) << text;
    // The exit status means something only after a normal exit, so this has to be established
    // before WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws) << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(ws), 0) << text;
    EXPECT_TRUE(
        has(text, std::string(" frames: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + " received"))
        << text;
    EXPECT_FALSE(has(text, "[dispatch]")) << text;
  }
}
}  // namespace
