// The program's command line: [--frames N] [--] [GAME_FOLDER], or -h / --help.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kUsageLine = "usage: dunmarrow [--frames N] [GAME_FOLDER]\n";

struct CommandLine {
  bool help = false;             // -h or --help: print the help text and end
  const char* folder = nullptr;  // the game folder argument, if any
  uint64_t frame_limit = 0;      // --frames N (0: none)
  std::string error;             // set for a bad command line: the message and the usage hint
};
// Reads argv[1..argc-1]. A bad command line (an unknown option, a missing or bad frame count,
// more than one folder) sets `error`; -h or --help ends the reading there.
CommandLine command_line_parse(int argc, char** argv);

// A positive decimal count up to `max`, or nullopt.
std::optional<uint64_t> parse_count(const char* s, uint64_t max = UINT64_MAX);
