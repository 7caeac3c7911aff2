// The program: command line, game folder, log, main.dol, boot globals and entry.
//
// Exit statuses: 0 when the guest entry point returns or the run is stopped at a frame; 1 for
// set-up failures (no game folder, missing or bad TMD / main.dol, no guest memory); 2 for a call to
// a guest address without a translated function; 3 for SIGABRT or a fatal guest fault (with the
// status dump).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/ctx.h"
#include "runtime/game_folder.h"

// Command line: [--frames N] [GAME_FOLDER]. With --frames the run ends with status 0 (and a log
// line) at the N-th frame the game hands over; SIGINT or SIGTERM ends it the same way at the
// next frame.
int program_main(int argc, char** argv);

// SIGINT and SIGTERM ask for a stop at the next frame (frames_request_stop); a second one has
// its default action.
void program_install_stop_signals();

// The program's version.
inline constexpr const char* kProgramVersion = DM_VERSION;

// Opens a fresh dunmarrow.log for this run in `exe_dir`, else in the folder named by TEMP (the
// previous run's log is kept there as dunmarrow.old.log); returns the path opened, or an empty
// string when the log stays on standard error.
std::string program_open_log(const std::string& exe_dir);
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
// given to entry_set_main. Returns (after logging "__start returned") only if that main does.
void program_enter(Ctx* c, uint32_t entry);
