/*
 * Builds the two texts that tell a user how to start the program. Both take their folder list from
 * game_folder_candidates, the list game_folder_find searches, so the paths shown are the paths
 * tried. Both close with the same hint on running without the game's files.
 */
#include "runtime/help_text.h"

#include "runtime/clock.h"
#include "runtime/command_line.h"
#include "runtime/game_folder.h"
#include "runtime/watchdog.h"

namespace {
// Has no final newline: help_text adds one, while no_game_folder_message returns the text without
// it, so its caller ends the line.
constexpr const char* kTryWithoutGame =
    "To try the program without the game's files: tools/run.sh in the source tree builds it\n"
    "and runs it on a synthetic game folder; or write one with make_game_folder FOLDER (built\n"
    "beside dunmarrow) and run dunmarrow FOLDER.";
}  // namespace

std::string no_game_folder_message(const std::string& exe_dir, const std::string& cwd) {
  std::string msg =
      "no game folder found: looked for tmd.bin (WAD layout) or sys/tmd.bin (disc layout) in";
  // One candidate per line, in search order, with the newline in front because the sentence before
  // it ends without one.
  for (const std::string& c : game_folder_candidates(exe_dir, cwd)) msg += "\n  " + c;
  msg += "\nPass the unpacked game folder as the first argument: dunmarrow PATH/TO/GAME\n";
  msg += kTryWithoutGame;
  return msg;
}

std::string help_text(const std::string& exe_dir, const std::string& cwd) {
  std::string t = kUsageLine;
  // Fixed prose: the relative folders, options and exit statuses named here do not follow the
  // code, so a change to any of them has to be repeated in this text. Only the folder list and the
  // hang time below are computed.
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
  // Ticks divided by ticks per second, so the printed default follows the clock constants.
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
