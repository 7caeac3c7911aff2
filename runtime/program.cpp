#include "runtime/program.h"

#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/boot_globals.h"
#include "runtime/dol.h"
#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/platform.h"
#include "runtime/runtime.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "runtime/watchdog.h"

namespace {
constexpr const char* kUsageLine = "usage: dunmarrow [--frames N] [GAME_FOLDER]\n";
// What a bad command line gets after its message.
constexpr const char* kUsageHint =
    "usage: dunmarrow [--frames N] [GAME_FOLDER]\n"
    "(dunmarrow --help: the options, where the game folder is looked for, the exit statuses)";
constexpr const char* kHangSecondsVar = "DUNMARROW_HANG_SECONDS";
constexpr uint64_t kMaxHangSeconds = 86400;

// Files larger than this are not read (main.dol sections fit in 88 MiB of guest memory).
constexpr size_t kMaxDolFile = 256u << 20;
constexpr size_t kMaxSmallFile = 1u << 20;

enum class ReadResult { Ok, Missing, NotAFile, TooLarge, Error };
int g_read_errno = 0;  // why the last read failed

ReadResult read_file(const std::string& path, size_t max, std::vector<uint8_t>* out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    g_read_errno = errno;
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Error;
  }
  if (!S_ISREG(st.st_mode)) return ReadResult::NotAFile;
  if (uint64_t(st.st_size) > max) return ReadResult::TooLarge;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    g_read_errno = errno;
    return ReadResult::Error;
  }
  out->resize(size_t(st.st_size));
  size_t n = out->empty() ? 0 : std::fread(out->data(), 1, out->size(), f);
  bool bad = std::ferror(f) != 0;
  g_read_errno = errno;
  std::fclose(f);
  if (bad) return ReadResult::Error;
  out->resize(n);  // a file that shrank since stat is read as it is now
  return ReadResult::Ok;
}

std::string read_error(ReadResult r, const std::string& path, size_t max) {
  switch (r) {
    case ReadResult::Missing:
      return path + " is missing";
    case ReadResult::NotAFile:
      return path + " is not a file";
    case ReadResult::TooLarge:
      return path + " is larger than " + std::to_string(max >> 20) + " MiB";
    default:
      return path + " could not be read: " + std::strerror(g_read_errno);
  }
}

std::string printable(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '?';
  return s;
}

std::string current_dir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A message for the user: to the log and, when the log is a file, to standard error as well.
void tell_user(const char* tag, const std::string& msg) {
  if (log_stream() != stderr) {
    log_line(tag, "%s", msg.c_str());
    log_flush();
  }
  platform_fatal_message(msg);
}

// A set-up failure: to the log (when it is a file) and as the one clear message on stderr.
int fail_setup(const std::string& msg) {
  tell_user("setup", msg);
  return 1;
}

constexpr const char* kTryWithoutGame =
    "To try the program without the game's files: tools/run.sh in the source tree builds it\n"
    "and runs it on a synthetic game folder; or write one with make_game_folder FOLDER (built\n"
    "beside dunmarrow) and run dunmarrow FOLDER.";

std::string not_found_message(const std::string& exe_dir, const std::string& cwd) {
  std::string msg =
      "no game folder found: looked for tmd.bin (WAD layout) or sys/tmd.bin (disc layout) in";
  for (const std::string& c : game_folder_candidates(exe_dir, cwd)) msg += "\n  " + c;
  msg += "\nPass the unpacked game folder as the first argument: dunmarrow PATH/TO/GAME\n";
  msg += kTryWithoutGame;
  return msg;
}

// The --help text, with the folders this executable would look in from `cwd`.
std::string help_text(const std::string& exe_dir, const std::string& cwd) {
  std::string t = kUsageLine;
  t += "\n"
       "Runs the game from an unpacked game folder: a WAD layout (tmd.bin, main.dol)\n"
       "or a disc layout (sys/tmd.bin, sys/boot.bin, sys/main.dol, files/...).\n"
       "\n"
       "Options:\n"
       "  --frames N   end the run (status 0) when the game has handed over its N-th frame\n"
       "  -h, --help   print this text\n"
       "  --           end of the options: the next argument is the game folder\n"
       "\n"
       "Without GAME_FOLDER the first of these folders that holds tmd.bin or sys/tmd.bin is used\n"
       "(game, ../game, ../../game and ../../../game below the executable's directory, then\n"
       "below the current directory):\n";
  for (const std::string& c : game_folder_candidates(exe_dir, cwd)) t += "  " + c + "\n";
  t += "\n"
       "The run is logged to dunmarrow.log beside the executable (else in $TMPDIR, or /tmp when\n"
       "TMPDIR is not set, else on standard error). When no frame has come for ";
  t += std::to_string(kHangTicks / kTimeBaseHz) + " s (N s with ";
  t += kHangSecondsVar;
  t += "=N), the hang report\n"
       "dunmarrow_hang.txt is written beside the executable. SIGINT, SIGTERM or SIGHUP ends the\n"
       "run (status 0) at the next frame, or without one once no frame has come for that long; a\n"
       "second one ends it at once.\n"
       "\n"
       "Exit status:\n"
       "  0  the game's main returned, or the run was stopped (--frames, SIGINT, SIGTERM,\n"
       "     SIGHUP)\n"
       "  1  a bad command line (an unknown option, a bad frame count, more than one folder)\n"
       "  1  set-up failure: game folder, TMD, main.dol, guest memory, a boot file whose first\n"
       "     line names no run mode\n"
       "  2  a call to a guest function that has no translation yet (named on standard error\n"
       "     and in the log)\n"
       "  3  SIGABRT, a guest access outside guest memory or a host stack overflow (with a\n"
       "     status dump in the log)\n";
  t += "\n";
  t += kTryWithoutGame;
  t += "\n";
  return t;
}

// Leaves the process without running static destructors: the clock's and the watchdog's
// threads may still be using them.
[[noreturn]] void program_exit(int status) {
  log_flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// The run ends once: a second path that gets there (a frame and a stop signal at the same
// moment) waits for the first one's exit.
std::atomic<bool> g_ending{false};
void claim_end() {
  if (g_ending.exchange(true))
    for (;;) pause();
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals' requests, as the handler takes them: how many came and the first two.
// Lock-free atomics, which a signal handler may touch.
std::atomic<int> g_stop_count{0};
std::atomic<int> g_stop_signals[2] = {0, 0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop requests are counted from signals");
sem_t g_stop_sem;  // posted by the signal handler for each request

void on_stop_signal(int sig) {
  const int n = g_stop_count.fetch_add(1);
  if (n < 2) g_stop_signals[n].store(sig);
  frames_request_stop();
  sem_post(&g_stop_sem);  // async-signal-safe: the stop watcher does the rest
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a stop request";
  }
}

const char* stop_signal_name() { return signal_name(g_stop_signals[0].load()); }

// Waits for the next stop request, at most `ms` milliseconds (forever when negative).
void wait_stop_request(int ms) {
  if (ms < 0) {
    while (sem_wait(&g_stop_sem) != 0) {
    }
    return;
  }
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_nsec += long(ms) * 1000000L;
  until.tv_sec += until.tv_nsec / 1000000000L;
  until.tv_nsec %= 1000000000L;
  while (sem_clockwait(&g_stop_sem, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
  }
}

// A stop request is served at the next frame; a run that produces none (a hang, as the watchdog
// counts it) is ended here instead, as soon as the stall lasts the watchdog's period, and a
// second request ends the run at once.
void stop_watcher() {
  wait_stop_request(-1);
  for (;;) {
    if (g_stop_count.load() >= 2) {
      claim_end();
      const int first = g_stop_signals[0].load(), second = g_stop_signals[1].load();
      char why[64];
      if (first == second)
        std::snprintf(why, sizeof why, "%s received twice", signal_name(first));
      else
        std::snprintf(why, sizeof why, "%s, then %s received", signal_name(first),
                      signal_name(second));
      log_line("setup", "stopping after %llu frames: %s",
               static_cast<unsigned long long>(frames_produced()), why);
      program_exit(0);
    }
    if (std::optional<uint64_t> stall = watchdog_stall()) {
      claim_end();
      log_line("setup", "stopping after %llu frames: %s received, no frame for %.1f s",
               static_cast<unsigned long long>(frames_produced()), stop_signal_name(),
               double(*stall) / double(kTimeBaseHz));
      program_exit(0);
    }
    wait_stop_request(50);
  }
}

void on_frame_stop(uint64_t frames, bool requested) {
  claim_end();
  if (requested)
    log_line("setup", "stopping after %llu frames: %s received",
             static_cast<unsigned long long>(frames), stop_signal_name());
  else
    log_line("setup", "stopping after %llu frames: frame limit reached",
             static_cast<unsigned long long>(frames));
  program_exit(0);
}

// The folder for temporary files: TMPDIR, or /tmp when it is not set or empty.
std::string temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? std::string(dir) : std::string("/tmp");
}

// A positive decimal count up to `max`, or nullopt.
std::optional<uint64_t> parse_count(const char* s, uint64_t max = UINT64_MAX) {
  if (!*s) return std::nullopt;
  uint64_t v = 0;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    if (v > (UINT64_MAX - uint64_t(*p - '0')) / 10) return std::nullopt;
    v = v * 10 + uint64_t(*p - '0');
  }
  if (v == 0 || v > max) return std::nullopt;
  return v;
}
}  // namespace

void program_catch_stop_signals() {
  static bool sem_ready = false;
  if (!sem_ready) {
    sem_ready = true;
    sem_init(&g_stop_sem, 0, 0);
  }
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kStopSignals) sigaddset(&sa.sa_mask, sig);
  // Restarted calls: a request is served at a frame, and the run's reads and writes go on.
  sa.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : kStopSignals) {
    // A hangup that whoever started the program ignores (nohup) stays ignored.
    struct sigaction old {};
    if (sig == SIGHUP && sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &sa, nullptr);
    sigaddset(&stops, sig);
  }
  // A request held back by a mask the program was started with comes now.
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  // A write to a closed pipe or past the file-size limit fails (EPIPE, EFBIG) instead of ending
  // the process: the log then gives way to standard error and says why.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void program_install_stop_signals() {
  program_catch_stop_signals();
  static bool watching = false;
  if (!watching) {
    watching = true;
    std::thread(stop_watcher).detach();
  }
}

std::string program_open_log(const std::string& exe_dir) {
  for (const std::string& dir : {exe_dir, temp_dir()}) {
    std::string path = dir + "/dunmarrow.log";
    if (log_open_run_file(path, dir + "/dunmarrow.old.log")) return path;
  }
  return {};
}

std::string program_started_line(const std::string& game_folder) {
  char when[64] = "?";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string("dunmarrow ") + kProgramVersion + " started " + when + ", game folder " +
         (game_folder.empty() ? "none" : game_folder);
}

GameLoad program_load_game(const GameFolder& folder) {
  GameLoad out;
  std::vector<uint8_t> tmd_file, boot_file, dol_file;
  ReadResult r = read_file(folder.tmd_path(), kMaxSmallFile, &tmd_file);
  if (r != ReadResult::Ok) {
    out.error = read_error(r, folder.tmd_path(), kMaxSmallFile);
    return out;
  }
  TmdInfo tmd;
  if (auto err = tmd_parse(tmd_file, &tmd)) {
    out.error = folder.tmd_path() + ": " + *err;
    return out;
  }
  log_line("setup", "%s: title %08X-%08X, group %04X, system version %016llX",
           folder.tmd_path().c_str(), uint32_t(tmd.title_id >> 32), uint32_t(tmd.title_id),
           tmd.group_id, static_cast<unsigned long long>(tmd.system_version));

  BootGlobals g;
  if (folder.layout == GameLayout::Disc) {
    r = read_file(folder.boot_bin_path(), kMaxSmallFile, &boot_file);
    if (r != ReadResult::Ok) {
      out.error = read_error(r, folder.boot_bin_path(), kMaxSmallFile);
      return out;
    }
    if (auto err = boot_ids_from_boot_bin(boot_file, &g)) {
      out.error = folder.boot_bin_path() + ": " + *err;
      return out;
    }
  } else {
    boot_ids_from_tmd(tmd, &g);
  }
  g.ios_version = boot_ios_version(tmd);

  r = read_file(folder.dol_path(), kMaxDolFile, &dol_file);
  if (r != ReadResult::Ok) {
    out.error = read_error(r, folder.dol_path(), kMaxDolFile);
    return out;
  }
  DolParse parsed = dol_parse(dol_file);
  if (!parsed.dol) {
    out.error = folder.dol_path() + ": " + parsed.error;
    return out;
  }
  const Dol& dol = *parsed.dol;
  // The entry stand-in takes the entry address over; a translated function there would be
  // lost, and the stand-in would call main again from main.
  if (const FnEntry* fn = lookup(dol.entry)) {
    char msg[160];
    std::snprintf(msg, sizeof msg,
                  ": entry point %08X is the translated function %s, not the image's start-up "
                  "code",
                  dol.entry, fn->name);
    out.error = folder.dol_path() + msg;
    return out;
  }
  if (auto err = boot_arenas(dol, &g)) {
    out.error = folder.dol_path() + ": " + *err;
    return out;
  }

  // Everything checked: now guest memory is written.
  dol_load(dol, dol_file);
  log_line("setup", "%s: %zu bytes loaded", folder.dol_path().c_str(), dol_file.size());
  for (int i = 0; i < kDolSectionCount; ++i) {
    const DolSection& s = dol.sections[size_t(i)];
    if (!s.size) continue;
    log_line("setup", "  %-15s %08X-%08X (%u bytes from file offset 0x%X)",
             dol_section_name(i).c_str(), s.addr, s.addr + s.size, s.size, s.offset);
  }
  if (dol.bss_size)
    log_line("setup", "  %-15s %08X-%08X (%u bytes cleared)", "BSS", dol.bss_addr,
             dol.bss_addr + dol.bss_size, dol.bss_size);
  log_line("setup", "  entry point %08X", dol.entry);

  boot_globals_write(g);
  log_line("setup",
           "boot globals: game %s, maker %s, disc %u version %u, IOS version %08X, "
           "MEM1 arena %08X-%08X, MEM2 arena %08X-%08X, boot stack %08X-%08X, "
           "bus %u Hz, CPU %u Hz",
           printable(g.game_code.data(), 4).c_str(), printable(g.maker_code.data(), 2).c_str(),
           g.disc_number, g.disc_version, g.ios_version, g.arena_lo, g.arena_hi, g.mem2_arena_lo,
           g.mem2_arena_hi, boot::kStackBase, kMem1Base + kMem1Size, uint32_t(kBusClockHz),
           uint32_t(kCpuClockHz));
  // The disc's files are the folder's: the disc stand-in reads them from this root.
  game_files_root_publish(folder.files_root());
  log_line("setup", "disc files: %s%s", folder.files_root().c_str(),
           is_dir(folder.files_root()) ? "" : " (no such folder: no disc file can be opened)");
  out.entry = dol.entry;
  return out;
}

void program_enter(Ctx* c, uint32_t entry) {
  entry_install(entry);
  log_line("setup", "entering the game at %08X (main at %08X)", entry, entry_game().main);
  log_flush();
  dispatch(c, entry);
  log_line("setup", "__start returned");
  log_flush();
}

void program_tell_user(const char* tag, const std::string& message) { tell_user(tag, message); }

void program_end(int status, const char* tag, const std::string& message) {
  claim_end();
  tell_user(tag, message);
  program_exit(status);
}

int program_main(int argc, char** argv, const GameEntry& game_entry) {
  program_catch_stop_signals();
  const char* folder_arg = nullptr;
  uint64_t frame_limit = 0;
  bool options_ended = false;  // after "--" every argument is the folder's
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options_ended) {
      if (folder_arg) return fail_setup(std::string("too many arguments\n") + kUsageHint);
      folder_arg = a;
      continue;
    }
    if (std::strcmp(a, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::fputs(help_text(platform_exe_dir(), current_dir()).c_str(), stdout);
      return 0;
    }
    if (std::strcmp(a, "--frames") == 0 || std::strncmp(a, "--frames=", 9) == 0) {
      const char* n = a[8] == '=' ? a + 9 : (i + 1 < argc ? argv[++i] : nullptr);
      if (!n) return fail_setup(std::string("--frames needs a frame count\n") + kUsageHint);
      std::optional<uint64_t> v = parse_count(n);
      if (!v)
        return fail_setup("bad frame count " + std::string(n) + ": a whole number from 1\n" +
                          kUsageHint);
      frame_limit = *v;
      continue;
    }
    if (a[0] == '-') return fail_setup("unknown option " + std::string(a) + "\n" + kUsageHint);
    if (folder_arg) return fail_setup(std::string("too many arguments\n") + kUsageHint);
    folder_arg = a;
  }
  uint64_t hang_seconds = kHangTicks / kTimeBaseHz;
  if (const char* h = std::getenv(kHangSecondsVar); h && *h) {
    std::optional<uint64_t> v = parse_count(h, kMaxHangSeconds);
    if (!v)
      return fail_setup(std::string(kHangSecondsVar) + "=" + h +
                        ": the hang watchdog's period is a whole number of seconds from 1 to " +
                        std::to_string(kMaxHangSeconds));
    hang_seconds = *v;
  }

  const std::string exe_dir = platform_exe_dir();
  GameFolder folder;
  std::string folder_error;
  if (folder_arg) {
    std::string path = folder_arg;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    folder.path = path;
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    const int err = errno;
    if (!exists || !S_ISDIR(st.st_mode)) {
      folder_error =
          "game folder " + path +
          (exists ? std::string(" is not a folder")
           : err == ENOENT || err == ENOTDIR
               ? std::string(" does not exist")
               : " cannot be used: " + std::string(std::strerror(err))) +
          "\nPass the unpacked game folder as the first argument: dunmarrow PATH/TO/GAME";
    } else if (auto layout = game_folder_layout(path)) {
      folder.layout = *layout;
    } else {
      folder_error = "game folder " + path +
                     " holds neither tmd.bin (WAD layout) nor sys/tmd.bin (disc layout)";
    }
  } else {
    const std::string cwd = current_dir();
    if (auto found = game_folder_find(exe_dir, cwd))
      folder = *found;
    else
      folder_error = not_found_message(exe_dir, cwd);
  }

  // The log first, so that every set-up failure reaches it.
  std::string log_path = program_open_log(exe_dir);
  if (!log_path.empty()) std::fprintf(stderr, "dunmarrow: logging to %s\n", log_path.c_str());
  log_line("setup", "%s", program_started_line(folder.path).c_str());
  log_line("setup", "log: %s", log_path.empty() ? "standard error" : log_path.c_str());
  if (!folder_error.empty()) return fail_setup(folder_error);
  log_line("setup", "executable directory: %s", exe_dir.c_str());
  log_line("setup", "game folder: %s (%s)", folder.path.c_str(), game_layout_name(folder.layout));

  runtime_init(ClockMode::Real);
  frames_set_stop(frame_limit, on_frame_stop);
  program_install_stop_signals();
  if (frame_limit)
    log_line("setup", "frame limit: %llu frames", static_cast<unsigned long long>(frame_limit));
  log_line("setup",
           "guest memory: MEM1 %08X-%08X, MEM2 %08X-%08X, locked cache %08X-%08X; %zu "
           "translated functions",
           kMem1Base, kMem1Base + kMem1Size, kMem2Base, kMem2Base + kMem2Size, kLockedCacheBase,
           kLockedCacheBase + kLockedCacheSize, size_t(FN_COUNT));

  GameLoad game = program_load_game(folder);
  if (!game.error.empty()) return fail_setup(game.error);

  // The boot guest thread: this host thread, on a cleared context.
  HThread* boot = hthread_boot();
  Ctx* c = &boot->ctx;
  *c = Ctx{};
  c->msr = kBootMsr;
  retrace_start();
  std::string hang_path = exe_dir + "/dunmarrow_hang.txt";
  watchdog_start(hang_path, hang_seconds * kTimeBaseHz);
  log_line("setup", "retrace at %.2f Hz; hang watchdog: %s after %llu s without a frame",
           kRetraceHz, hang_path.c_str(), static_cast<unsigned long long>(hang_seconds));

  entry_set_game(game_entry);
  program_enter(c, game.entry);
  program_exit(0);
}
