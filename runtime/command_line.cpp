/*
 * Turns argv into a CommandLine in one left-to-right pass. The first argument that cannot be
 * accepted ends the pass through refused(), and --help ends it too, so a mistake after --help goes
 * unreported. Frame counts go through parse_count, whose refusal of 0 leaves a zero frame_limit to
 * mean only that no limit was given.
 */
#include "runtime/command_line.h"

#include <cstring>

namespace {
// What a bad command line gets after its message.
constexpr const char* kUsageHint =
    "usage: dunmarrow [--frames N] [GAME_FOLDER]\n"
    "(dunmarrow --help: the options, where the game folder is looked for, the exit statuses)";

CommandLine refused(const std::string& message) {
  CommandLine out;
  out.error = message + "\n" + kUsageHint;
  return out;
}
}  // namespace

std::optional<uint64_t> parse_count(const char* s, uint64_t max) {
  if (!*s) return std::nullopt;
  uint64_t v = 0;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    // Tested before the multiplication so v cannot wrap: at 1844674407370955161 a digit 5 still
    // fits, giving UINT64_MAX, while a 6 is refused.
    if (v > (UINT64_MAX - uint64_t(*p - '0')) / 10) return std::nullopt;
    v = v * 10 + uint64_t(*p - '0');
  }
  if (v == 0 || v > max) return std::nullopt;
  return v;
}

CommandLine command_line_parse(int argc, char** argv) {
  CommandLine out;
  bool options_ended = false;  // after "--" every argument is the folder's
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (options_ended) {
      if (out.folder) return refused("too many arguments");
      out.folder = a;
      continue;
    }
    if (std::strcmp(a, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      out.help = true;
      return out;
    }
    if (std::strcmp(a, "--frames") == 0 || std::strncmp(a, "--frames=", 9) == 0) {
      // After the match above, a[8] is either '=' or the terminator. In the two-argument form the
      // next argument is consumed whatever it looks like, so "--frames --help" is a bad count.
      const char* n = a[8] == '=' ? a + 9 : (i + 1 < argc ? argv[++i] : nullptr);
      if (!n) return refused("--frames needs a frame count");
      std::optional<uint64_t> v = parse_count(n);
      if (!v)
        return refused("bad frame count " + std::string(n) + ": a whole number from 1 to " +
                       std::to_string(UINT64_MAX));
      out.frame_limit = *v;
      continue;
    }
    if (a[0] == '-') return refused("unknown option " + std::string(a));
    if (out.folder) return refused("too many arguments");
    out.folder = a;
  }
  return out;
}
