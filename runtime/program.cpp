/*
 * Takes a run from the command line to the game's entry point. program_main parses the arguments,
 * picks the game folder, opens the log, brings the runtime up, loads the game, starts the retrace
 * and the watchdog, and then gives its own thread to the game through dispatch. A set-up step that
 * fails hands a message back to program_main, which reports it and returns status 1. A folder
 * error is held until the log is open, and guest memory receives the game only after its files
 * have been checked.
 */
#include "runtime/program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "runtime/boot_globals.h"
#include "runtime/command_line.h"
#include "runtime/dol.h"
#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/help_text.h"
#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/platform.h"
#include "runtime/runtime.h"
#include "runtime/stop_signals.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "runtime/watchdog.h"

namespace {
namespace fs = std::filesystem;

// Files larger than this are not read (main.dol sections fit in 88 MiB of guest memory).
constexpr size_t kMaxDolFile = 256u << 20;
// Limit for the title metadata and boot.bin. read_error prints limits shifted down by 20 bits, so
// a limit should be a whole number of MiB.
constexpr size_t kMaxSmallFile = 1u << 20;

enum class ReadResult { Ok, Missing, NotAFile, TooLarge, Error };
// Set by read_file and used by read_error for ReadResult::Error, so the message has to be built
// before the next read_file call.
int g_read_errno = 0;  // why the last read failed

// Reads a whole file into `out`. On TooLarge or Error, `out` may keep its old contents or hold
// part of the file, so callers use it only after Ok.
ReadResult read_file(const std::string& path, size_t max, std::vector<uint8_t>* out) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) {
    g_read_errno = ec.value();
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
               ? ReadResult::Missing
               : ReadResult::Error;
  }
  // The type is checked before fopen, which could block on a named pipe. fs::status follows
  // symlinks, so a link to a regular file is accepted.
  if (!fs::is_regular_file(st)) return ReadResult::NotAFile;
  const uintmax_t size = fs::file_size(path, ec);
  // Turns an oversized file away before reading it. If the size cannot be had, the limit in the
  // read loop still applies.
  if (!ec && size > max) return ReadResult::TooLarge;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    g_read_errno = errno;
    return ReadResult::Error;
  }
  // Read to the end, whatever the size was: a file that grew or shrank since is read as it is
  // now, up to one byte past the limit.
  out->clear();
  uint8_t buf[1 << 16];
  size_t n = 0;
  // The test is <=, so reaching the limit exactly does not end the loop. With a limit of 1 MiB,
  // sixteen full 64 KiB reads give exactly 1 MiB; one more read either finds the end, and the file
  // is accepted, or adds bytes that make it TooLarge below.
  while (out->size() <= max && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
    out->insert(out->end(), buf, buf + n);
  const bool bad = std::ferror(f) != 0;
  // Taken before fclose, which may change errno. It has a meaning only when `bad` is set.
  g_read_errno = errno;
  std::fclose(f);
  if (bad) return ReadResult::Error;
  if (out->size() > max) return ReadResult::TooLarge;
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
    // Serves ReadResult::Error; the callers ask for a message only when the result is not Ok.
    default:
      return path + " could not be read: " + std::strerror(g_read_errno);
  }
}

// Makes ID bytes fit for a log line: each byte outside 0x20 to 0x7E becomes '?', so the result
// keeps the length n. The bytes 41 00 42 give "A?B".
std::string printable(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '?';
  return s;
}

// Falls back to "." when the system cannot name the current folder, for example after it was
// deleted.
std::string current_dir() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  return ec ? std::string(".") : cwd.string();
}

// An error counts as no folder, so a path that cannot be examined gives false.
bool is_dir(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// A message for the user: to the log and, when the log is a file, to standard error as well.
void tell_user(const char* tag, const std::string& msg) {
  // When the log is standard error itself, log_terminal alone carries the message, so it does not
  // appear twice.
  if (log_stream() != stderr) {
    log_line(tag, "%s", msg.c_str());
    log_flush();
  }
  log_terminal(msg);
}

// A set-up failure: to the log (when it is a file) and as the one clear message on stderr.
int fail_setup(const std::string& msg) {
  tell_user("setup", msg);
  return 1;
}

// The folder for temporary files: TMPDIR, or /tmp when it is not set or empty.
std::string temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? std::string(dir) : std::string("/tmp");
}

// The game folder argument checked, or the folder the search finds; `error` says why there is
// none.
GameFolder choose_folder(const char* folder_arg, const std::string& exe_dir, std::string* error) {
  GameFolder folder;
  if (!folder_arg) {
    const std::string cwd = current_dir();
    if (auto found = game_folder_find(exe_dir, cwd)) return *found;
    *error = no_game_folder_message(exe_dir, cwd);
    return folder;
  }
  // Trailing slashes are dropped so that paths built from this one have a single separator:
  // "/games/x//" becomes "/games/x". The size test keeps "/" from becoming empty.
  std::string path = folder_arg;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Set before the checks, so the log's first line can name the folder even when it is refused.
  folder.path = path;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_directory(st)) {
    *error = "game folder " + path +
             (!ec ? std::string(" is not a folder")
              : ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
                  ? std::string(" does not exist")
                  : " cannot be used: " + ec.message()) +
             "\nPass the unpacked game folder as the first argument: dunmarrow PATH/TO/GAME";
  } else if (auto layout = game_folder_layout(path)) {
    folder.layout = *layout;
  } else {
    *error =
        "game folder " + path + " holds neither tmd.bin (WAD layout) nor sys/tmd.bin (disc layout)";
  }
  return folder;
}
}  // namespace

std::string program_open_log(const std::string& exe_dir) {
  // The executable's folder is tried first; a folder where the log cannot be opened just passes
  // the turn to the next.
  for (const std::string& dir : {exe_dir, temp_dir()}) {
    std::string path = dir + "/dunmarrow.log";
    if (log_open_run_file(path, dir + "/dunmarrow.old.log")) return path;
  }
  return {};
}

void program_save_root_environment() {
  // Treats an empty variable like an unset one: both give nullptr, which `relative` below answers
  // with false.
  const auto var = [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
  };
  const auto relative = [](const char* v) { return v && v[0] != '/'; };
  const char* nand = var("DUNMARROW_NAND");
  if (const char* xdg = var("XDG_DATA_HOME"); relative(xdg)) {
    if (!nand)
      log_line("setup",
               "XDG_DATA_HOME \"%s\" is not an absolute path: ignored, as the base-directory "
               "convention asks",
               xdg);
    // Done after the message that prints the value and before XDG_DATA_HOME is looked up again
    // below. That second look then finds nothing, and HOME can decide the root.
    unsetenv("XDG_DATA_HOME");
  }
  const char* home = var("HOME");
  std::string root;
  // DUNMARROW_NAND comes first, and HOME counts only when neither other variable is set. In /work,
  // DUNMARROW_NAND=saves gives "/work/saves", while HOME=me alone gives
  // "/work/me/.local/share/dunmarrow/nand". An absolute path leaves `root` empty.
  if (relative(nand))
    root = current_dir() + "/" + nand;
  else if (!nand && !var("XDG_DATA_HOME") && relative(home))
    root = current_dir() + "/" + home + "/.local/share/dunmarrow/nand";
  // `root` is worked out for this message only; DUNMARROW_NAND and HOME are left as they are.
  if (!root.empty())
    log_line("setup",
             "%s \"%s\" is a relative path: the save root is \"%s\", below the current folder",
             nand ? "DUNMARROW_NAND" : "HOME", nand ? nand : home, root.c_str());
}

std::string program_started_line(const std::string& game_folder) {
  char when[64] = "?";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the local time cannot be worked out, the line shows "?" in its place.
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string("dunmarrow ") + kProgramVersion + " started " + when + ", game folder " +
         (game_folder.empty() ? "none" : game_folder);
}

// Each check that fails returns early with `error` set and `entry` still 0. Keep new checks above
// dol_load, the first write to guest memory here.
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
  // The disc layout takes the game's IDs from boot.bin, the other layout from the title metadata.
  // The IOS version comes from the metadata in both.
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
  // Refers into `parsed`, which therefore has to outlive every use of `dol`. dol_load also needs
  // the raw bytes in dol_file.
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
  // The last check that can fail; it fills the arena bounds in `g`, which are written and logged
  // below.
  if (auto err = boot_arenas(dol, &g)) {
    out.error = folder.dol_path() + ": " + *err;
    return out;
  }

  // Everything checked: now guest memory is written.
  dol_load(dol, dol_file);
  log_line("setup", "%s: %zu bytes loaded", folder.dol_path().c_str(), dol_file.size());
  for (int i = 0; i < kDolSectionCount; ++i) {
    const DolSection& s = dol.sections[size_t(i)];
    // A section of size zero is unused and gets no line. The printed end is one past the last
    // byte: 0x100 bytes at 80003100 show as 80003100-80003200.
    if (!s.size) continue;
    log_line("setup", "  %-15s %08X-%08X (%u bytes from file offset 0x%X)",
             dol_section_name(i).c_str(), s.addr, s.addr + s.size, s.size, s.offset);
  }
  if (dol.bss_size)
    log_line("setup", "  %-15s %08X-%08X (%u bytes cleared)", "BSS", dol.bss_addr,
             dol.bss_addr + dol.bss_size, dol.bss_size);
  log_line("setup", "  entry point %08X", dol.entry);

  // Written after the image, so the globals stand wherever both would touch the same address.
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
  // A missing files folder is only logged; the load still succeeds.
  log_line("setup", "disc files: %s%s", folder.files_root().c_str(),
           is_dir(folder.files_root()) ? "" : " (no such folder: no disc file can be opened)");
  out.entry = dol.entry;
  return out;
}

void program_enter(Ctx* c, uint32_t entry) {
  entry_install(entry);
  log_line("setup", "entering the game at %08X (main at %08X)", entry, entry_game().main);
  // Puts the set-up lines out before the game takes over this thread, which may not come back
  // here.
  log_flush();
  dispatch(c, entry);
  log_line("setup", "__start returned");
  log_flush();
}

void program_tell_user(const char* tag, const std::string& message) { tell_user(tag, message); }

void program_end(int status, const char* tag, const std::string& message) {
  // The end is claimed before the message is given, and the exit comes last so that the message is
  // out first.
  program_claim_end();
  tell_user(tag, message);
  program_exit(status);
}

int program_main(int argc, char** argv, const GameEntry& game_entry) {
  program_catch_stop_signals();
  const CommandLine line = command_line_parse(argc, argv);
  if (!line.error.empty()) return fail_setup(line.error);
  // Help returns before program_open_log runs, so asking for it does not move the previous run's
  // log aside.
  if (line.help) {
    // The folders it names are the user's: escaped as the log's lines are.
    std::fputs(log_escaped(help_text(platform_exe_dir(), current_dir())).c_str(), stdout);
    return 0;
  }
  const uint64_t frame_limit = line.frame_limit;
  // Kept in whole seconds, so the division drops any fraction; it is multiplied back into ticks
  // for watchdog_start.
  uint64_t hang_seconds = kHangTicks / kTimeBaseHz;
  // An empty variable counts as unset and leaves the default period. A bad value ends the run
  // before the log is opened.
  if (const char* h = std::getenv(kHangSecondsVar); h && *h) {
    std::optional<uint64_t> v = parse_count(h, kMaxHangSeconds);
    if (!v)
      return fail_setup(std::string(kHangSecondsVar) + "=" + h +
                        ": the hang watchdog's period is a whole number of seconds from 1 to " +
                        std::to_string(kMaxHangSeconds));
    hang_seconds = *v;
  }

  const std::string exe_dir = platform_exe_dir();
  std::string folder_error;
  // A failure is only noted here in folder_error and reported once the log is open.
  const GameFolder folder = choose_folder(line.folder, exe_dir, &folder_error);

  // The log first, so that every set-up failure reaches it.
  std::string log_path = program_open_log(exe_dir);
  if (!log_path.empty()) log_terminal("logging to " + log_path);
  log_line("setup", "%s", program_started_line(folder.path).c_str());
  log_line("setup", "log: %s", log_path.empty() ? "standard error" : log_path.c_str());
  if (!folder_error.empty()) return fail_setup(folder_error);
  log_line("setup", "executable directory: %s", exe_dir.c_str());
  log_line("setup", "game folder: %s (%s)", folder.path.c_str(), game_layout_name(folder.layout));
  program_save_root_environment();

  // Has to come before program_load_game, which looks the entry point up in the function table and
  // writes guest memory.
  runtime_init(ClockMode::Real);
  frames_set_stop(frame_limit, program_frame_stop);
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
  // Set after the context is cleared, which would otherwise wipe it.
  c->msr = kBootMsr;
  // The retrace and the watchdog start only after the load has succeeded, so the failure returns
  // above leave neither running.
  retrace_start();
  std::string hang_path = exe_dir + "/dunmarrow_hang.txt";
  watchdog_start(hang_path, hang_seconds * kTimeBaseHz);
  log_line("setup", "retrace at %.2f Hz; hang watchdog: %s after %llu s without a frame",
           kRetraceHz, hang_path.c_str(), static_cast<unsigned long long>(hang_seconds));

  // Set before program_enter, which logs the address of the game's main and then runs it.
  entry_set_game(game_entry);
  program_enter(c, game.entry);
  // Reached only when the game's main returns; the run then ends with status 0.
  program_exit(0);
}
