// Black-box tests: the built dunmarrow executable run against small game folders in a
// temporary directory, with a copy of the executable inside it so the search starts there.
#include "runtime/program.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

extern "C" {
#include <libavutil/version.h>
}

#include "formats/runtime/image_files.h"
#include "game/flow/main_module.h"
#include "game/flow/main_module_modes.h"
#include "game/frontend/frontend_screen_step.h"
#include "game/frontend/selection_step.h"
#include "game/scenes/play_modes.h"
#include "runtime/dol.h"
#include "runtime/game_folder.h"
#include "tests/support/guest_test.h"
#include "tests/support/temp_dir.h"
#include "tools/synthetic_game.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
  double cpu_s = 0, wall_s = 0;  // the run's CPU time (user and system, every thread), wall time
};

constexpr const char* kHangSecondsVar = "DUNMARROW_HANG_SECONDS";

// The environment of a run: this process's without TMPDIR, TEMP, the watchdog's period and what
// `extra` sets, then TMPDIR set to `temp` when given and the `extra` variables ("NAME=VALUE").
std::vector<std::string> run_env(std::optional<std::string> temp,
                                 const std::vector<std::string>& extra = {}) {
  const auto named = [](const char* entry, const std::string& name) {
    return std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool dropped = named(*e, "TMPDIR") || named(*e, "TEMP") || named(*e, kHangSecondsVar);
    for (const std::string& x : extra) dropped = dropped || named(*e, x.substr(0, x.find('=')));
    if (!dropped) env.emplace_back(*e);
  }
  if (temp) env.push_back("TMPDIR=" + *temp);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Runs `exe` with `args` in `cwd` and the environment of run_env.
RunResult run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              std::optional<std::string> temp, const std::string& scratch,
              const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> env_store = run_env(temp, extra_env);
  std::vector<char*> envp, argv;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_store = {exe};
  arg_store.insert(arg_store.end(), args.begin(), args.end());
  for (auto& s : arg_store) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string out_path = scratch + "/stdout.txt", err_path = scratch + "/stderr.txt";

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {  // only async-signal-safe calls from here
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(120);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(121);
  }
  RunResult r;
  int ws = 0;
  rusage use{};
  if (pid > 0 && wait4(pid, &ws, 0, &use) == pid) {
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpu_s = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
              double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
  }
  r.out = read_text(out_path);
  r.err = read_text(err_path);
  return r;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

void write_text(const std::string& path, const std::string& text) {
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}
std::vector<uint8_t> read_bytes(const std::string& path) {
  const std::string s = read_text(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Reads `fd` until every writer has closed it, for at most `seconds`.
std::string read_until_closed(int fd, double seconds) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, size_t(n));
  }
  return text;
}

// Writes `v` at guest address `addr` of a main.dol image, inside the data section that holds
// it; false when no section does.
bool set_image_f32(std::vector<uint8_t>& dol, uint32_t addr, float v) {
  const DolParse parsed = dol_parse(dol);
  if (!parsed.dol) return false;
  for (const DolSection& s : parsed.dol->sections)
    if (s.size && addr >= s.addr && addr - s.addr + 4 <= s.size) {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      set_be32(dol, s.offset + (addr - s.addr), bits);
      return true;
    }
  return false;
}

// Writes the string `text` (with its terminator) at guest address `addr` of a main.dol image,
// inside the data section that holds it; false when no section does.
bool set_image_string(std::vector<uint8_t>& dol, uint32_t addr, const std::string& text) {
  const DolParse parsed = dol_parse(dol);
  if (!parsed.dol) return false;
  for (const DolSection& s : parsed.dol->sections)
    if (s.size && addr >= s.addr && addr - s.addr + text.size() + 1 <= s.size) {
      for (size_t i = 0; i <= text.size(); ++i)
        dol[s.offset + (addr - s.addr) + i] = i < text.size() ? uint8_t(text[i]) : 0;
      return true;
    }
  return false;
}

// A program started in the background; killed at the end of the scope if still running.
struct Child {
  pid_t pid = -1;
  bool ended = false;
  int ws = 0;  // the wait status once ended

  Child() = default;
  Child(Child&& o) noexcept : pid(o.pid), ended(o.ended), ws(o.ws) { o.pid = -1; }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Polls every 10 ms (real time: the program runs on the real clock) until `pred` holds or the
  // program has ended, at most `seconds`; true when `pred` held.
  template <class P>
  bool wait_until(double seconds, P pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      if (waitpid(pid, &ws, WNOHANG) == pid) {
        ended = true;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Waits at most `seconds` for the end; true when the program ended.
  bool wait_end(double seconds) {
    if (!ended) wait_until(seconds, [] { return false; });
    return ended;
  }
  ~Child() {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &ws, 0);
    }
  }
};

// How ProgramRunTest::start_program starts the program, beyond its arguments and environment.
struct Spawn {
  std::vector<int> blocked;  // signals blocked in the program's mask
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t address_space_limit = RLIM_INFINITY;  // ulimit -v, in bytes
  int err_fd = -1;  // standard error (else scratch/out.txt with standard output)
};
Spawn blocking(std::vector<int> signals) {
  Spawn s;
  s.blocked = std::move(signals);
  return s;
}
Spawn with_stderr(int fd, rlim_t file_size_limit = RLIM_INFINITY) {
  Spawn s;
  s.err_fd = fd;
  s.file_size_limit = file_size_limit;
  return s;
}

// The test folders' image has no boot script: start-up runs through, main finds no run mode
// and returns, and the program ends with status 0 after the entry's last log line.
constexpr int kMainReturned = 0;
constexpr const char* kMainReturnedLine = "[setup] __start returned";

// A temporary tree: the executable at T/a/b/c/bin/dunmarrow, the working directory T/w/x/y/z.
class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin());
    fs::create_directories(cwd());
    fs::create_directories(scratch());
    fs::copy_file(DM_PROGRAM_PATH, exe());
    fs::permissions(exe(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  std::string bin() const { return root / "a/b/c/bin"; }
  std::string cwd() const { return root / "w/x/y/z"; }
  std::string scratch() const { return root / "scratch"; }
  std::string exe() const { return bin() + "/dunmarrow"; }
  std::string log() const { return read_text(bin() + "/dunmarrow.log"); }

  // Starts the program in the background with `args` and the environment of run_env (no
  // TMPDIR); its standard output and error go to scratch/out.txt unless `how` says otherwise.
  Child start_program(const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env = {}, const Spawn& how = {}) {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : how.blocked) sigaddset(&blocked, sig);
    const rlimit fsize{how.file_size_limit, how.file_size_limit};
    const rlimit as{how.address_space_limit, how.address_space_limit};
    std::vector<std::string> env_store = run_env(std::nullopt, extra_env);
    std::vector<std::string> arg_store = {exe()};
    arg_store.insert(arg_store.end(), args.begin(), args.end());
    std::vector<char*> envp, argv;
    for (auto& s : env_store) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (auto& s : arg_store) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::string out = scratch() + "/out.txt";
    // The child starts with `blocked` in its mask: a signal sent before its exec waits there.
    sigset_t parent_mask;
    pthread_sigmask(SIG_BLOCK, &blocked, &parent_mask);
    Child child;
    child.pid = fork();
    if (child.pid != 0) pthread_sigmask(SIG_SETMASK, &parent_mask, nullptr);
    if (child.pid == 0) {  // only async-signal-safe calls from here
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || dup2(o, 1) < 0 || dup2(how.err_fd >= 0 ? how.err_fd : o, 2) < 0) _exit(120);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
      if (sigprocmask(SIG_SETMASK, &blocked, nullptr) != 0) _exit(122);
      if (how.file_size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(123);
      if (how.address_space_limit != RLIM_INFINITY && setrlimit(RLIMIT_AS, &as) != 0) _exit(124);
      execve(argv[0], argv.data(), envp.data());
      _exit(121);
    }
    return child;
  }

  RunResult run_program(const std::vector<std::string>& args = {},
                        std::optional<std::string> temp = std::nullopt,
                        const std::vector<std::string>& extra_env = {}) {
    return run(exe(), args, cwd(), temp, scratch(), extra_env);
  }

  // A complete game folder of the given layout at T/rel.
  void make_game(const std::string& rel, GameLayout layout,
                 const std::vector<uint8_t>& dol = test_dol()) {
    std::string g = root / rel;
    if (layout == GameLayout::Wad) {
      write_file(g + "/tmd.bin", test_tmd());
      write_file(g + "/main.dol", dol);
    } else {
      write_file(g + "/sys/tmd.bin", test_tmd());
      write_file(g + "/sys/boot.bin", make_boot_bin("RDMP52", 0, 0));
      write_file(g + "/sys/main.dol", dol);
    }
  }

  // The folder the log says was chosen, canonicalised.
  std::string chosen_folder(const std::string& log_text, std::string* layout) {
    const std::string key = "[setup] game folder: ";
    size_t at = log_text.rfind(key);
    if (at == std::string::npos) return "";
    size_t end = log_text.find('\n', at);
    std::string line = log_text.substr(at + key.size(), end - at - key.size());
    size_t paren = line.rfind(" (");
    *layout = line.substr(paren + 2, line.size() - paren - 3);
    return fs::weakly_canonical(line.substr(0, paren)).string();
  }

  TempDir root;
};

// --help: the usage, the options, the folders this executable looks in (in order), the
// watchdog's variable, the exit statuses and how to run without the game's files.
TEST_F(ProgramRunTest, HelpPrintsUsageOptionsSearchOrderAndExitStatuses) {
  for (const char* flag : {"--help", "-h"}) {
    RunResult r = run_program({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.out.rfind("usage: dunmarrow [--frames N] [GAME_FOLDER]\n", 0), 0u) << r.out;
    size_t at = 0;
    for (const std::string& part : {std::string("Options:"),
                                    std::string("  --frames N "),
                                    std::string("  -h, --help "),
                                    "\n  " + bin() + "/game\n",
                                    "\n  " + bin() + "/../game\n",
                                    "\n  " + bin() + "/../../game\n",
                                    "\n  " + bin() + "/../../../game\n",
                                    "\n  " + cwd() + "/game\n",
                                    "\n  " + cwd() + "/../game\n",
                                    "\n  " + cwd() + "/../../game\n",
                                    "\n  " + cwd() + "/../../../game\n",
                                    std::string(kHangSecondsVar),
                                    std::string("Exit status:"),
                                    std::string("\n  0  "),
                                    std::string("\n  1  a bad command line"),
                                    std::string("\n  1  set-up failure"),
                                    std::string("\n  2  "),
                                    std::string("\n  3  "),
                                    std::string("tools/run.sh"),
                                    std::string("make_game_folder FOLDER")}) {
      const size_t found = r.out.find(part, at);
      EXPECT_NE(found, std::string::npos) << flag << ": " << part << " (in this order)\n" << r.out;
      if (found != std::string::npos) at = found + 1;
    }
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Nothing reads a ticket: the WAD layout is the title metadata and the image.
    EXPECT_TRUE(has(r.out, "a WAD layout (tmd.bin, main.dol)")) << r.out;
  }
  EXPECT_FALSE(fs::exists(bin() + "/dunmarrow.log"));
}

TEST_F(ProgramRunTest, BadArgumentsAreRefused) {
  const std::string kCountRange = "a whole number from 1 to 18446744073709551615\n";
  RunResult r;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {{{"--bogus"}, "unknown option --bogus"},
               {{"a", "b"}, "too many arguments"},
               {{"--frames"}, "--frames needs a frame count"},
               {{"--frames", "0"}, "bad frame count 0: " + kCountRange},
               {{"--frames=12x"}, "bad frame count 12x: " + kCountRange},
               {{"--frames", "99999999999999999999"},
                "bad frame count 99999999999999999999: " + kCountRange},
               {{"a", "--frames", "3", "b"}, "too many arguments"}};
  for (const Case& c : cases) {
    r = run_program(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_TRUE(has(r.err, "usage: dunmarrow [--frames N] [GAME_FOLDER]")) << r.err;
  }
  EXPECT_FALSE(fs::exists(bin() + "/dunmarrow.log"));
}

TEST_F(ProgramRunTest, NoGameFolderAnywhereSaysWhereItLooked) {
  make_game("game", GameLayout::Wad);  // T/game: one level beyond the search
  RunResult r = run_program();
  EXPECT_EQ(r.status, 1);
  for (const std::string& part :
       {std::string("no game folder found"), std::string("tmd.bin (WAD layout)"),
        std::string("sys/tmd.bin (disc layout)"), bin() + "/game", bin() + "/../../../game",
        cwd() + "/game", cwd() + "/../../../game", std::string("dunmarrow PATH/TO/GAME"),
        std::string("tools/run.sh"), std::string("make_game_folder FOLDER")})
    EXPECT_TRUE(has(r.err, part)) << part << "\n" << r.err;
}

TEST_F(ProgramRunTest, BadHangWatchdogPeriodIsRefused) {
  make_game("game", GameLayout::Wad);
  for (const char* v : {"0", "x", "1.5", "86401", "99999999999999999999"}) {
    RunResult r =
        run_program({root / "game"}, std::nullopt, {std::string(kHangSecondsVar) + "=" + v});
    EXPECT_EQ(r.status, 1) << v;
    EXPECT_TRUE(has(r.err, std::string(kHangSecondsVar) + "=" + v +
                               ": the hang watchdog's period is a whole number of seconds from 1 "
                               "to 86400"))
        << r.err;
  }
  RunResult r = run_program({root / "game"}, std::nullopt, {std::string(kHangSecondsVar) + "=3"});
  EXPECT_EQ(r.status, kMainReturned) << r.err;
  EXPECT_TRUE(has(log(), "[setup] retrace at 59.94 Hz; hang watchdog: " + bin() +
                             "/dunmarrow_hang.txt after 3 s without a frame"))
      << log();
}

TEST_F(ProgramRunTest, FolderGivenThatIsMissingOrHoldsNoTmd) {
  fs::create_directories(root / "empty/sys");
  write_file(root / "empty/main.dol", test_dol());
  const std::string missing = "does not exist";
  struct Case {
    std::string arg, message;
  } cases[] = {
      {root / "nowhere", missing},
      {root / "empty/main.dol/game", missing},
      {root / "empty/main.dol", "is not a folder"},
      {root / "empty", "holds neither tmd.bin (WAD layout) nor sys/tmd.bin (disc layout)"},
  };
  for (const Case& c : cases) {
    RunResult r = run_program({c.arg});
    EXPECT_EQ(r.status, 1) << c.arg;
    EXPECT_TRUE(has(r.err, "game folder " + c.arg + " " + c.message)) << r.err;
    EXPECT_EQ(has(r.err, missing), c.message == missing) << r.err;
  }
}

// "--" ends the options: the argument after it is the folder, whatever it begins with.
TEST_F(ProgramRunTest, DoubleDashEndsTheOptions) {
  make_game("w/x/y/z/-game", GameLayout::Wad);
  RunResult r = run_program({"--", "-game"});
  EXPECT_EQ(r.status, kMainReturned) << r.err;
  EXPECT_TRUE(has(log(), "[setup] game folder: -game (WAD layout)")) << log();

  r = run_program({"--frames", "2", "--", "--help"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "game folder --help does not exist")) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;

  r = run_program({"--", "-game", "--"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "too many arguments")) << r.err;
}

TEST_F(ProgramRunTest, SearchOrderExecutableDirThenCurrentDirLayoutByTmd) {
  struct Game {
    std::string rel;
    GameLayout layout;
  };
  struct Case {
    const char* what;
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
    const char* code = layout == GameLayout::Wad ? "game RDMX, maker 01" : "game RDMP, maker 52";
    for (const std::string& part :
         {std::string("[setup] log: ") + bin() + "/dunmarrow.log",
          std::string("[setup] game folder: ") + (root / "game"),
          "[setup]   text section 0  " + hex8(kTestEntry) + "-" + hex8(kTestEntry + 0x200) +
              " (512 bytes from file offset 0x100)",
          std::string(
              "[setup]   data section 0  80200000-80200100 (256 bytes from file offset 0x300)"),
          std::string(
              "[setup]   data section 1  80300100-80300140 (64 bytes from file offset 0x400)"),
          std::string("[setup]   BSS             80300000-80301000 (4096 bytes cleared)"),
          "[setup]   entry point " + hex8(kTestEntry), std::string(code),
          "IOS version 00240000, MEM1 arena 80301000-" + hex8(boot::kStackBase) + ", MEM2 arena " +
              hex8(boot::kMem2ArenaLoDefault) + "-" + hex8(boot::kMem2ArenaHiDefault) +
              ", boot stack " + hex8(boot::kStackBase) +
              "-81800000, bus 243000000 Hz, CPU 729000000 Hz",
          std::string("[setup] disc files: ") + (root / "game") +
              (layout == GameLayout::Wad ? "\n" : "/files (no such folder"),
          "[setup] entering the game at " + hex8(kTestEntry) + " (main at " + hex8(flow::main) +
              ")",
          std::string("[boot] boot file cannot be read"), std::string(kMainReturnedLine)})
      EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    EXPECT_FALSE(has(text, "[dispatch]")) << text;
    EXPECT_TRUE(has(r.err, "dunmarrow: logging to " + bin() + "/dunmarrow.log")) << r.err;
  }
}

TEST_F(ProgramRunTest, BadImagesEndWithAMessageAndStatus1) {
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> dol;  // nullopt: no main.dol
    std::vector<std::string> message;
  } cases[] = {
      {"no main.dol", std::nullopt, {"main.dol is missing"}},
      {"empty main.dol", std::vector<uint8_t>{}, {"0 bytes, shorter than its 256-byte header"}},
      {"header cut short",
       cut_to(test_dol(), 0xE4),
       {"228 bytes, shorter than its 256-byte header"}},
      {"text section past the end of the file",
       cut_to(test_dol(), 0x180),
       {"text section 0 (0x200 bytes at 0x" + hex8(kTestEntry) +
        ", file offset 0x100) runs past the end of the file (384 bytes)"}},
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
    write_file(root / "game/tmd.bin", test_tmd());
    if (c.dol) write_file(root / "game/main.dol", *c.dol);
    RunResult r = run_program({root / "game"});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    for (const std::string& part : c.message) {
      EXPECT_TRUE(has(r.err, part)) << c.what << ": " << part << "\n" << r.err;
      EXPECT_TRUE(has(log(), "[setup] ")) << c.what;
      EXPECT_TRUE(has(log(), part)) << c.what << "\n" << log();
    }
    EXPECT_FALSE(has(log(), "entering the game")) << c.what;
  }
}

TEST_F(ProgramRunTest, EachRunStartsAFreshLogThatSetupFailuresReach) {
  RunResult r = run_program({root / "nowhere"});
  EXPECT_EQ(r.status, 1);
  std::string first = log();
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
  write_file(root / "game/sys/tmd.bin", {1, 2});
  write_file(root / "game/sys/main.dol", test_dol());
  RunResult r = run_program({root / "game"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "sys/tmd.bin: tmd.bin is too short")) << r.err;

  write_file(root / "game/sys/tmd.bin", test_tmd());
  r = run_program({root / "game"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, "sys/boot.bin is missing")) << r.err;
}

// Beside the executable, else in $TMPDIR (TEMP is no variable of this system), else on
// standard error.
TEST_F(ProgramRunTest, LogFallsBackToTmpdirThenStandardError) {
  make_game("game", GameLayout::Wad);
  fs::create_directories(bin() + "/dunmarrow.log");  // cannot be opened as a file
  fs::create_directories(root / "tmp");
  RunResult r = run_program({root / "game"}, root / "tmp");
  EXPECT_EQ(r.status, kMainReturned);
  std::string temp_log = read_text(root / "tmp/dunmarrow.log");
  EXPECT_TRUE(has(temp_log, "[setup] log: " + (root / "tmp/dunmarrow.log"))) << temp_log;
  EXPECT_TRUE(has(temp_log, kMainReturnedLine)) << temp_log;
  EXPECT_FALSE(has(r.err, "[setup]")) << r.err;

  fs::create_directories(root / "temp");
  struct Case {
    const char* what;
    std::vector<std::string> env;
  } cases[] = {{"TMPDIR unusable", {}}, {"TMPDIR unusable, TEMP set", {"TEMP=" + (root / "temp")}}};
  for (const Case& c : cases) {
    r = run_program({root / "game"}, root / "missing_dir", c.env);
    EXPECT_EQ(r.status, kMainReturned) << c.what;
    EXPECT_FALSE(fs::exists(root / "temp/dunmarrow.log")) << c.what;
    EXPECT_TRUE(has(r.err, "[setup] log: standard error")) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, "[setup]   entry point " + hex8(kTestEntry))) << c.what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, kMainReturnedLine)) << c.what << "\n" << r.err;
  }
}
// The save root's variables are read at start-up: a relative XDG_DATA_HOME is said to be ignored.
TEST_F(ProgramRunTest, ARelativeXdgDataHomeIsSaidToBeIgnored) {
  make_game("game", GameLayout::Wad);
  RunResult r = run_program({root / "game"}, std::nullopt,
                            {"DUNMARROW_NAND=", "XDG_DATA_HOME=saves", "HOME=" + (root / "home")});
  EXPECT_EQ(r.status, kMainReturned) << r.err;
  EXPECT_TRUE(has(log(),
                  "[setup] XDG_DATA_HOME \"saves\" is not an absolute path: ignored, as the "
                  "base-directory convention asks\n"))
      << log();
}

// An address-space limit (ulimit -v) below the guest memory's reservation: the set-up failure
// says why the reservation failed, on standard error and in the log.
TEST_F(ProgramRunTest, AGuestMemoryReservationThatFailsSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own reservations need more than the limit";
#endif
  make_game("game", GameLayout::Wad);
  Spawn how;
  how.address_space_limit = rlim_t(3) << 30;
  Child child = start_program({root / "game"}, {}, how);
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(child.wait_end(10.0));
  ASSERT_TRUE(WIFEXITED(child.ws)) << WTERMSIG(child.ws);
  EXPECT_EQ(WEXITSTATUS(child.ws), 1);
  const std::string why =
      "could not reserve 4 GiB of address space for guest memory: Cannot allocate memory (the "
      "address-space limit, ulimit -v, is 3072 MiB)\n";
  const std::string err = read_text(scratch() + "/out.txt");
  EXPECT_TRUE(has(err, "dunmarrow: " + why)) << err;
  EXPECT_TRUE(has(log(), "[setup] " + why)) << log();
}

// A damaged image whose stage test hands the boot file a line that names no stage runs stage 0
// again and again without a frame, logging the same lines each time: they are counted in one
// line, and the log stays small however long it goes on.
TEST_F(ProgramRunTest, ALineThatComesAgainAndAgainIsCountedNotRepeated) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  write_text(root / ("game/" + synthetic_boot_file_name()), "stagetest x\n");
  std::vector<uint8_t> dol = read_bytes(root / "game/main.dol");
  ASSERT_TRUE(set_image_string(dol, scenes::kFmtStageTestBootLine, "stagetest x"));
  write_file(root / "game/main.dol", dol);
  Child child = start_program({root / "game"}, {std::string(kHangSecondsVar) + "=1"});
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(child.wait_until(15.0, [&] { return has(log(), "hang report written to"); }))
      << log().substr(0, 4096);
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  child.wait_end(5.0);
  ASSERT_TRUE(child.ended);
  const std::string text = log();
  EXPECT_LT(text.size(), 64u << 10);
  const std::string group =
      "[boot] option without a valid number: ignored\n"
      "[stagetest] frame 1: stage 0 starts\n"
      "[stagetest] frame 1: stage 0 ends (play scene answer 0xC)\n"
      "[log] the last 3 lines came ";
  EXPECT_TRUE(has(text, group)) << text.substr(0, 4096);
  EXPECT_TRUE(has(text, "[setup] stopping after 1 frames: SIGTERM received, no frame for "))
      << text.substr(text.size() > 4096 ? text.size() - 4096 : 0);
}

// The movie libraries are no libraries of the program's start: the dynamic loader maps none of
// them (they come with the first movie), so that little passes before the stop signals are
// caught.
TEST_F(ProgramRunTest, TheMovieLibrariesAreNotLoadedAtStart) {
  RunResult r = run_program({}, std::nullopt, {"LD_TRACE_LOADED_OBJECTS=1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "libsndfile")) << r.out;
  for (const char* lib : {"libavformat", "libavcodec", "libavutil", "libswscale"})
    EXPECT_FALSE(has(r.out, lib)) << lib << "\n" << r.out;
}

// Movie libraries that cannot be loaded (here a library of another name in their place) are said
// once, and the run goes on without movies: the loader's set-up, which opens the background
// movie, gets done.
TEST_F(ProgramRunTest, MovieLibrariesThatCannotBeLoadedAreSaidAndTheRunGoesOn) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  Dl_info sndfile{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&sf_open), &sndfile), 0);
  fs::create_directories(root / "libs");
  fs::copy_file(sndfile.dli_fname,
                root / ("libs/libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR)));
  RunResult r = run_program({"--frames", "330", root / "game"}, std::nullopt,
                            {"LD_LIBRARY_PATH=" + (root / "libs")});
  const std::string text = log();
  EXPECT_EQ(r.status, 0) << text;
  EXPECT_EQ(count_of(text, "[video_kit] the movie libraries cannot be loaded ("), 1u) << text;
  EXPECT_TRUE(has(text, "): no movie plays\n")) << text;
  EXPECT_TRUE(has(text, "[loader] one-time set-up done")) << text;
  EXPECT_TRUE(has(text, "[setup] stopping after 330 frames: frame limit reached")) << text;
}

// Text from outside (here a folder argument, and the current folder's name in the help text)
// reaches the terminal and the log with its control bytes escaped: a name holding a terminal's
// clear-screen sequence does not clear it.
TEST_F(ProgramRunTest, ControlBytesFromOutsideAreEscaped) {
  const std::string folder = root / "game\x1b[2J";
  RunResult r = run_program({folder});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string shown = "game folder " + (root / "game\\x1B[2J") + " does not exist";
  EXPECT_TRUE(has(r.err, "dunmarrow: " + shown + "\n")) << r.err;
  EXPECT_TRUE(has(log(), "[setup] " + shown + "\n")) << log();
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(log().find('\x1b'), std::string::npos) << log();

  const std::string odd_cwd = root / "cwd\x1b[2J";
  fs::create_directories(odd_cwd);
  r = run(exe(), {"--help"}, odd_cwd, std::nullopt, scratch());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has(r.out, "\n  " + (root / "cwd\\x1B[2J/game") + "\n")) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
}

// A dangling symlink at the log's name beside the executable is replaced by the run's log, not
// followed: nothing is made where it points.
TEST_F(ProgramRunTest, ADanglingSymlinkAtTheLogIsNotFollowed) {
  make_game("game", GameLayout::Wad);
  fs::create_directories(root / "outside");
  fs::create_symlink(root / "outside/made.log", bin() + "/dunmarrow.log");
  RunResult r = run_program({root / "game"});
  EXPECT_EQ(r.status, kMainReturned) << r.err;
  EXPECT_FALSE(fs::exists(root / "outside/made.log"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(bin() + "/dunmarrow.log")));
  EXPECT_TRUE(has(log(), kMainReturnedLine)) << log();
}

// The synthetic game folder (tools/make_game_folder's): the run goes through start-up into the
// front end's frame loop and ends at the frame limit with status 0.
TEST_F(ProgramRunTest, SyntheticFolderRunsFramesUntilTheFrameLimit) {
  SyntheticGame g;
  ASSERT_EQ(synthetic_game_write(root / "game", &g), std::nullopt);
  // The title metadata, the image and the boot file first; the game's further files after.
  ASSERT_GE(g.files.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(g.files.begin(), g.files.begin() + 3),
            (std::vector<std::string>{"tmd.bin", "main.dol", "boot.txt"}));
  for (const std::string& f : g.files)
    EXPECT_TRUE(fs::is_regular_file(fs::path(root / "game") / f)) << f;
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
// few seconds of the real clock; then the start screen stays. The front end keeps producing
// frames, and the log shows its screens.
// The run waits for the retrace at the console's pace, and its frames need little work: it
// leaves the core idle most of the time (a waiting thread that spins takes all of one).
TEST_F(ProgramRunTest, SyntheticFolderRunFinishesTheLoadersSetUp) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  RunResult r = run_program({"--frames", "320", root / "game"});
  const std::string text = log();
  EXPECT_EQ(r.status, 0) << text;
#if defined(__SANITIZE_ADDRESS__)
  constexpr double kMaxCoreShare = 0.40;  // the sanitizers make every frame's work dearer
#else
  constexpr double kMaxCoreShare = 0.15;
#endif
  EXPECT_LT(r.cpu_s, kMaxCoreShare * r.wall_s)
      << r.cpu_s << " s of CPU time in " << r.wall_s << " s of the run";
  EXPECT_TRUE(has(text, "[loader] one-time set-up done")) << text;
  EXPECT_LT(text.find("[loader] one-time set-up done"),
            text.find("[setup] stopping after 320 frames: frame limit reached"))
      << text;
  std::vector<std::string> screens;
  for (size_t at = 0; (at = text.find("\n[frontend] frame ", at)) != std::string::npos; ++at) {
    const size_t colon = text.find(": ", at);
    screens.push_back(text.substr(colon + 2, text.find('\n', colon) - colon - 2));
  }
  using namespace synthetic_menu;
  const auto screen = [](uint32_t index, int32_t kind) {
    return "screen " + std::to_string(index) + " (kind " + std::to_string(kind) + ")";
  };
  const std::string title = screen(kTitleScreen, frontend::kIdleScreenKindA),
                    idle = screen(kIdleScreen, frontend::kIdleScreenKindB);
  EXPECT_EQ(screens, (std::vector<std::string>{title, idle, title, idle,
                                               screen(kStartScreen, frontend::kStartScreenKind)}))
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

// SIGINT, SIGTERM or SIGHUP while the game runs: the run ends at the next frame with status 0. The
// signal goes once the log shows the game entered; the stop comes at its next frame.
TEST_F(ProgramRunTest, SignalEndsTheRunAtTheNextFrame) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    fs::remove(bin() + "/dunmarrow.log");
    Child child = start_program({root / "game"});
    ASSERT_GT(child.pid, 0);
    const bool sent = child.wait_until(20.0, [&] {
      return has(log(), "[setup] entering the game at") && kill(child.pid, sig) == 0;
    });
    const bool ended = child.wait_end(20.0);
    const std::string text = log();
    ASSERT_TRUE(ended) << "the run did not end after signal " << sig << "\n" << text;
    EXPECT_TRUE(sent) << text;
    ASSERT_TRUE(WIFEXITED(child.ws)) << "ended by signal " << WTERMSIG(child.ws) << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(child.ws), 0) << text;
    const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
    EXPECT_TRUE(has(text, std::string(" frames: ") + name + " received\n")) << text;
    EXPECT_FALSE(has(text, "no frame for")) << text;
    EXPECT_FALSE(has(text, "[dispatch]")) << text;
  }
}

// A run that hangs without a frame (the idle test mode with an end time it never reaches):
// after the watchdog's report (its period set to 1 s here) one SIGTERM ends the run at once,
// with its log line and status 0, instead of waiting for a frame that never comes.
TEST_F(ProgramRunTest, SignalEndsAHungRunAtOnce) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  write_text(root / ("game/" + synthetic_boot_file_name()), "idle\n");
  std::vector<uint8_t> dol = read_bytes(root / "game/main.dol");
  ASSERT_TRUE(set_image_f32(dol, flow::kIdleEnd, 1e30f));
  write_file(root / "game/main.dol", dol);

  Child child = start_program({root / "game"}, {std::string(kHangSecondsVar) + "=1"});
  ASSERT_GT(child.pid, 0);
  const bool reported =
      child.wait_until(15.0, [&] { return has(log(), "hang report written to"); });
  ASSERT_TRUE(reported) << log();
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  const auto sent = std::chrono::steady_clock::now();
  child.wait_end(5.0);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  const std::string text = log();
  ASSERT_TRUE(child.ended) << "one SIGTERM did not end the hung run\n" << text;
  ASSERT_TRUE(WIFEXITED(child.ws)) << "ended by signal " << WTERMSIG(child.ws) << "\n" << text;
  EXPECT_EQ(WEXITSTATUS(child.ws), 0) << text;
  EXPECT_LT(took, 5.0);
  EXPECT_TRUE(
      has(text, "hang watchdog: " + bin() + "/dunmarrow_hang.txt after 1 s without a frame"))
      << text;
  EXPECT_TRUE(has(text, " frames: SIGTERM received, no frame for ")) << text;
  EXPECT_TRUE(fs::exists(bin() + "/dunmarrow_hang.txt"));
  EXPECT_FALSE(has(text, "[dispatch]")) << text;
}

// Whether signal `sig` sent to process `pid` waits there undelivered.
bool signal_pending(pid_t pid, int sig) {
  const std::string status = read_text("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("\nShdPnd:");
  if (at == std::string::npos) return false;
  return (std::stoull(status.substr(at + 8), nullptr, 16) >> (sig - 1)) & 1;
}

// The signals that the run's one `stopping after N frames: ...` line names, in its order
// ("X received", "X received twice", "X, then Y received", with or without ", no frame for
// S s"); none when the log has no such line or it reads otherwise.
std::vector<std::string> stop_line_signals(const std::string& text) {
  const size_t at = text.find("stopping after ");
  const size_t end = text.find('\n', at);
  const std::string frames = " frames: ";
  const size_t colon = at == std::string::npos ? at : text.find(frames, at);
  if (colon == std::string::npos || end == std::string::npos || colon > end) return {};
  std::string why = text.substr(colon + frames.size(), end - colon - frames.size());
  if (const size_t stall = why.find(", no frame for "); stall != std::string::npos)
    why.resize(stall);
  auto cut = [&](const std::string& tail) {
    if (why.size() < tail.size() || why.compare(why.size() - tail.size(), tail.size(), tail) != 0)
      return false;
    why.resize(why.size() - tail.size());
    return true;
  };
  std::vector<std::string> names;
  if (cut(" received twice")) {
    names = {why, why};
  } else if (cut(" received")) {
    const size_t then = why.find(", then ");
    names = then == std::string::npos
                ? std::vector<std::string>{why}
                : std::vector<std::string>{why.substr(0, then), why.substr(then + 7)};
  }
  for (const std::string& n : names)
    if (n.size() < 4 || n.compare(0, 3, "SIG") != 0) return {};
  return names;
}

const char* stop_signal_name(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "?";
}

// The hung run of SignalEndsAHungRunAtOnce, with a watchdog period it does not reach: the first
// stop request waits for a frame that never comes, and a second one ends the run at once, with
// one line that names both and status 0. No frame ever comes, so the run ends by the second
// request or not at all, however long a busy machine keeps the program from running; the second
// goes once the program has taken the first (two pending ones of a kind would be one).
TEST_F(ProgramRunTest, SecondStopSignalEndsTheRunAtOnce) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  write_text(root / ("game/" + synthetic_boot_file_name()), "idle\n");
  std::vector<uint8_t> dol = read_bytes(root / "game/main.dol");
  ASSERT_TRUE(set_image_f32(dol, flow::kIdleEnd, 1e30f));
  write_file(root / "game/main.dol", dol);
  struct Case {
    int first, second;
    std::string why;
  } cases[] = {{SIGTERM, SIGTERM, "SIGTERM received twice"},
               {SIGINT, SIGHUP, "SIGINT, then SIGHUP received"}};
  for (const Case& c : cases) {
    fs::remove(bin() + "/dunmarrow.log");
    Child child = start_program({root / "game"}, {std::string(kHangSecondsVar) + "=3600"});
    ASSERT_GT(child.pid, 0);
    // The run's one frame (the video set-up's) comes before the Home Button Menu is created;
    // a request sent before that frame would be served at it.
    ASSERT_TRUE(child.wait_until(20.0, [&] { return has(log(), "[home_menu] created"); })) << log();
    ASSERT_EQ(kill(child.pid, c.first), 0);
    const bool taken = child.wait_until(20.0, [&] { return !signal_pending(child.pid, c.first); });
    ASSERT_FALSE(child.ended) << c.why << ": the first request ended the run\n" << log();
    ASSERT_TRUE(taken) << c.why << ": the first signal was not taken\n" << log();
    child.wait_until(0.3, [] { return false; });
    EXPECT_FALSE(child.ended) << "the first request waits for a frame\n" << log();
    ASSERT_EQ(kill(child.pid, c.second), 0);
    child.wait_end(20.0);
    const std::string text = log();
    ASSERT_TRUE(child.ended) << c.why << ": the second signal did not end the run\n" << text;
    ASSERT_TRUE(WIFEXITED(child.ws)) << c.why << ": ended by signal " << WTERMSIG(child.ws);
    EXPECT_EQ(WEXITSTATUS(child.ws), 0) << text;
    EXPECT_TRUE(has(text, " frames: " + c.why + "\n")) << text;
    EXPECT_EQ(count_of(text, "stopping after"), 1u) << text;
  }
}

// Two signals at once while frames come (the first is served at the next frame, or the second
// ends the run before it): one line, status 0. The second goes once the first has been
// delivered (two pending ones would be one).
TEST_F(ProgramRunTest, TwoStopSignalsAtOnceEndTheRunOnce) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  Child child = start_program({root / "game"});
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(child.wait_until(20.0, [&] { return has(log(), "\n[frontend] frame "); })) << log();
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (signal_pending(child.pid, SIGTERM) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  child.wait_end(5.0);
  const std::string text = log();
  ASSERT_TRUE(child.ended) << text;
  ASSERT_TRUE(WIFEXITED(child.ws)) << "ended by signal " << WTERMSIG(child.ws) << "\n" << text;
  EXPECT_EQ(WEXITSTATUS(child.ws), 0) << text;
  EXPECT_EQ(count_of(text, "stopping after"), 1u) << text;
  EXPECT_TRUE(has(text, " frames: SIGTERM received")) << text;
}

// Requests that come before the program could serve them (here held back by the mask it is
// started with, and sent before its exec) are served once it can: one at the first frame (the
// watchdog's period out of reach, so a slow first frame cannot turn it into a stop at once). Of
// two at once, the program may serve the first before it takes the second, at this frame or
// the next, as the scheduler lets it run: the one line names one or both, and only what was sent.
TEST_F(ProgramRunTest, StopSignalsBeforeTheRunCanServeThemAreServed) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  struct Case {
    std::vector<int> sent;
    std::string line;  // the whole line, where timing cannot change it
  } cases[] = {{{SIGTERM}, "[setup] stopping after 1 frames: SIGTERM received\n"},
               {{SIGTERM, SIGINT}, ""}};
  for (const Case& c : cases) {
    fs::remove(bin() + "/dunmarrow.log");
    Child child =
        start_program({root / "game"}, {std::string(kHangSecondsVar) + "=3600"}, blocking(c.sent));
    ASSERT_GT(child.pid, 0);
    std::vector<std::string> sent;
    for (int sig : c.sent) {
      ASSERT_EQ(kill(child.pid, sig), 0);
      sent.push_back(stop_signal_name(sig));
    }
    child.wait_end(20.0);
    const std::string text = log();
    ASSERT_TRUE(child.ended) << "the request was not served\n" << text;
    ASSERT_TRUE(WIFEXITED(child.ws)) << "ended by signal " << WTERMSIG(child.ws) << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(child.ws), 0) << text;
    EXPECT_EQ(count_of(text, "stopping after"), 1u) << text;
    if (!c.line.empty()) {
      EXPECT_TRUE(has(text, c.line)) << text;
    }
    // Each signal named was sent, none named more often than it was sent.
    std::vector<std::string> named = stop_line_signals(text);
    EXPECT_FALSE(named.empty()) << text;
    std::vector<std::string> left = sent;
    for (const std::string& name : named) {
      auto at = std::find(left.begin(), left.end(), name);
      EXPECT_NE(at, left.end()) << name << " named but not sent\n" << text;
      if (at != left.end()) left.erase(at);
    }
  }
}

// Standard error a pipe whose reader has gone: its writes fail, and the run goes on to its end,
// whether the log is a file or has to be standard error itself.
TEST_F(ProgramRunTest, AClosedStandardErrorDoesNotEndTheRun) {
  make_game("game", GameLayout::Wad);
  struct Case {
    const char* what;
    bool log_file;
  } cases[] = {{"log file", true}, {"log on standard error", false}};
  for (const Case& c : cases) {
    fs::remove_all(bin() + "/dunmarrow.log");
    if (!c.log_file) fs::create_directories(bin() + "/dunmarrow.log");
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    close(p[0]);
    Child child =
        start_program({root / "game"}, {"TMPDIR=" + (root / "missing_dir")}, with_stderr(p[1]));
    close(p[1]);
    ASSERT_GT(child.pid, 0);
    child.wait_end(10.0);
    ASSERT_TRUE(child.ended) << c.what;
    ASSERT_TRUE(WIFEXITED(child.ws)) << c.what << ": ended by signal " << WTERMSIG(child.ws);
    EXPECT_EQ(WEXITSTATUS(child.ws), kMainReturned) << c.what;
    if (c.log_file) {
      EXPECT_TRUE(has(log(), kMainReturnedLine)) << log();
    }
  }
}

// A log file that reaches the file-size limit (ulimit -f) gives way to standard error, which
// says why and gets the rest of the log; the run goes on to its end.
TEST_F(ProgramRunTest, ALogAtTheFileSizeLimitGoesOnOnStandardError) {
  make_game("game", GameLayout::Wad);
  constexpr rlim_t kLimit = 1024;
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  Child child = start_program({root / "game"}, {}, with_stderr(p[1], kLimit));
  close(p[1]);
  ASSERT_GT(child.pid, 0);
  const std::string err = read_until_closed(p[0], 10.0);
  close(p[0]);
  child.wait_end(5.0);
  ASSERT_TRUE(child.ended) << err;
  ASSERT_TRUE(WIFEXITED(child.ws)) << "ended by signal " << WTERMSIG(child.ws) << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(child.ws), kMainReturned) << err;
  EXPECT_LE(fs::file_size(bin() + "/dunmarrow.log"), kLimit);
  EXPECT_TRUE(has(err, "[log] cannot write " + bin() +
                           "/dunmarrow.log (File too large): the log goes on on standard error\n"))
      << err;
  EXPECT_TRUE(has(err, kMainReturnedLine)) << err;
}

// The boot file's script, read by the game: a first line that names no run mode ends the run
// with status 1 and a message naming the line and the run modes (where the game would call
// address 0); an empty or missing boot file is said to be one, and main's return then ends the
// run with status 0.
TEST_F(ProgramRunTest, BootFileThatNamesNoRunModeSaysSo) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  const std::string boot = root / ("game/" + synthetic_boot_file_name());
  const std::string modes = "\"~x\", \"idle\", \"stagetest\", \"frontend\", \"game\"";
  const std::string no_line =
      "boot file boot.txt: no line (the file is empty or cannot be read), so the game has no run "
      "mode to run and ends at once; each line names one of the run modes " +
      modes;
  const auto no_mode = [&](const std::string& line) {
    return "boot file boot.txt: its first line \"" + line +
           "\" names no run mode; a line names the first run mode that it begins with, or that "
           "begins with it, among " +
           modes;
  };
  struct Case {
    const char* what;
    std::optional<std::string> script;  // nullopt: no boot file
    int status;
    std::string message;
  } cases[] = {
      {"first line names no mode", "nonsense\nfrontend\n", 1, no_mode("nonsense")},
      {"empty lines first", "\n\r\nstage test 1\r\nidle\n", 1, no_mode("stage test 1")},
      {"empty file", "", 0, no_line},
      {"only empty lines", "\n\r\n\n", 0, no_line},
      {"no boot file", std::nullopt, 0, no_line},
  };
  for (const Case& k : cases) {
    fs::remove(bin() + "/dunmarrow.log");
    fs::remove(boot);
    if (k.script) write_text(boot, *k.script);
    RunResult r = run_program({"--frames", "5", root / "game"});
    const std::string text = log();
    EXPECT_EQ(r.status, k.status) << k.what << "\n" << text;
    EXPECT_TRUE(has(r.err, "dunmarrow: " + k.message + "\n")) << k.what << "\n" << r.err;
    EXPECT_TRUE(has(text, "[boot] " + k.message + "\n")) << k.what << "\n" << text;
    EXPECT_FALSE(has(text, "[dispatch]")) << k.what << "\n" << text;
    EXPECT_EQ(has(text, kMainReturnedLine), k.status == 0) << k.what << "\n" << text;
    EXPECT_FALSE(has(text, "stopping after")) << k.what << ": no frame was made\n" << text;
  }
}

// A line that names a run mode (as a prefix of its name, or beginning with it) runs it: the
// check does not touch a valid script.
TEST_F(ProgramRunTest, BootFileThatNamesARunModeRuns) {
  ASSERT_EQ(synthetic_game_write(root / "game", nullptr), std::nullopt);
  for (const char* script : {"frontend\n", "front\n", "frontend and more\n"}) {
    fs::remove(bin() + "/dunmarrow.log");
    write_text(root / ("game/" + synthetic_boot_file_name()), script);
    RunResult r = run_program({"--frames", "3", root / "game"});
    const std::string text = log();
    EXPECT_EQ(r.status, 0) << script << text;
    EXPECT_TRUE(has(text, "[setup] stopping after 3 frames: frame limit reached")) << text;
    EXPECT_FALSE(has(text, "[boot]")) << text;
    EXPECT_FALSE(has(r.err, "boot file")) << r.err;
  }
}
}  // namespace
