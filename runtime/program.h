// The program: game folder, log, main.dol, boot globals and entry (the command line, the help
// text and the stop signals have files of their own).
//
// Exit statuses: 0 when the guest entry point returns or the run is stopped; 1 for set-up
// failures (no game folder, missing or bad TMD / main.dol, no guest memory, and what the game's
// own checks end with program_end); 2 for a call to a guest address without a translated
// function; 3 for SIGABRT or a fatal guest fault (with the status dump).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/ctx.h"
#include "runtime/entry.h"
#include "runtime/game_folder.h"

// The program's entry, handed the game's entry (its guest main and small-data bases, which the
// entry stand-in hands it: the runtime knows no other address of the game). Command line:
// [--frames N] [--] [GAME_FOLDER]. With --frames the run ends with status 0 (and a log line) at
// the N-th frame the game hands over; SIGINT, SIGTERM or SIGHUP ends it the same way at the next
// frame, or at once while the hang watchdog counts the run as hung (watchdog_stall) or when a
// second one comes. DUNMARROW_HANG_SECONDS sets the watchdog's period.
int program_main(int argc, char** argv, const GameEntry& game);

// A message for the user while the run goes on: to the log under `tag` and, when the log is a
// file, to standard error as well.
void program_tell_user(const char* tag, const std::string& message);
// Ends the run at once with `status`, after telling the user `message` as above.
[[noreturn]] void program_end(int status, const char* tag, const std::string& message);

// The program's version.
inline constexpr const char* kProgramVersion = DM_VERSION;

// Opens a fresh dunmarrow.log for this run in `exe_dir`, else in the folder for temporary files
// (TMPDIR, or /tmp when TMPDIR is not set or empty); the previous run's log is kept there as
// dunmarrow.old.log. Returns the path opened, or an empty string when the log stays on
// standard error.
std::string program_open_log(const std::string& exe_dir);
// The save root's environment, which the save library reads at its first use: a relative
// XDG_DATA_HOME is dropped (unset), as the base-directory convention asks, with a line that says
// so; a relative DUNMARROW_NAND, or a relative HOME when the root comes from it, gets a line
// that names the save root it makes, below the current folder.
void program_save_root_environment();
// The log's first line: version, local time and the game folder ("none" when there is none).
std::string program_started_line(const std::string& game_folder);

// Reads the folder's title metadata (and the disc header in the disc layout), loads main.dol
// into guest memory, writes the boot globals and publishes the folder's files root as the
// disc's (game_files_root), logging what went where. Nothing is written to guest memory, and
// nothing published, unless every file checks out.
struct GameLoad {
  uint32_t entry = 0;
  std::string error;  // set on failure: a message for the user
};
GameLoad program_load_game(const GameFolder& folder);

// Puts the start-up stand-in at `entry` and calls it on `c` through dispatch; it calls the main
// given to entry_set_game. Returns (after logging "__start returned") only if that main does.
void program_enter(Ctx* c, uint32_t entry);
