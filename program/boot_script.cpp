/*
 * Wraps the game's reader of the boot file and puts a closing step at guest address 0. After a
 * read the wrapper keeps the script's first line in g_first_line, or tells the user that there is
 * none; the step at 0 later quotes that line when it ends the run. Both messages list the run
 * modes from guest memory, so they follow the loaded image.
 */
#include "program/boot_script.h"

#include <string>
#include <vector>

#include "game/flow/main_module.h"
#include "game/system/boot_file.h"
#include "runtime/guest.h"
#include "runtime/program.h"
#include "runtime/table.h"

namespace {
HostFn g_boot_file_read = nullptr;  // the game's own body
std::string g_first_line;           // of the script the last read stored

// A NUL-terminated guest string of at most `max` bytes; bytes outside printable ASCII as '?'.
std::string guest_string(uint32_t addr, uint32_t max) {
  std::string s;
  // Validity is checked byte by byte, so a string that runs up to the end of guest memory stops
  // there instead of reading past it.
  for (uint32_t i = 0; i < max && mem_valid(addr + i, 1); ++i) {
    const uint8_t b = R8(addr + i);
    if (b == 0) break;
    s += b >= 0x20 && b < 0x7F ? char(b) : '?';
  }
  return s;
}

// The run-mode names of the image, in the order main compares them, each once.
std::string run_mode_names() {
  static constexpr uint32_t kNames[] = {
      flow::kRunModeName1,  flow::kRunModeName2,  flow::kRunModeName3,  flow::kRunModeName4,
      flow::kRunModeName5,  flow::kRunModeName6,  flow::kRunModeName7,  flow::kRunModeName8,
      flow::kRunModeName9,  flow::kRunModeName10, flow::kRunModeName11, flow::kRunModeName12,
      flow::kRunModeName13, flow::kRunModeName14, flow::kRunModeName15, flow::kFrontEndModeName,
      flow::kGameModeName};
  std::vector<std::string> seen;
  std::string out;
  for (uint32_t a : kNames) {
    const std::string name = guest_string(a, sys::kBootLineSize);
    // An empty name would show as a bare pair of quotes, so it is left out.
    if (name.empty()) continue;
    bool dup = false;
    for (const std::string& s : seen) dup = dup || s == name;
    if (dup) continue;
    seen.push_back(name);
    out += (out.empty() ? "\"" : ", \"") + name + "\"";
  }
  return out;
}

std::string boot_file_name() { return guest_string(flow::kBootFileName, sys::kBootLineSize); }

void boot_file_read_noted(Ctx* c) {
  // The game's body runs first because the line count and the lines tested below are its output.
  g_boot_file_read(c);
  if (R32(sys::kBootLineCount) == 0) {
    g_first_line.clear();
    program_tell_user("boot", "boot file " + boot_file_name() +
                                  ": no line (the file is empty or cannot be read), so the game "
                                  "has no run mode to run and ends at once; each line names one "
                                  "of the run modes " +
                                  run_mode_names());
    return;
  }
  g_first_line = guest_string(sys::kBootLines, sys::kBootLineSize);
}
}  // namespace

void boot_script_no_mode_step(Ctx* c) {
  // Other null function pointers land here too; lr holds the caller's entry and tells main's call
  // from those.
  if (c->lr != flow::main) dispatch_miss(c, 0);
  program_end(1, "boot",
              "boot file " + boot_file_name() + ": its first line \"" + g_first_line +
                  "\" names no run mode; a line names the first run mode that it begins with, or "
                  "that begins with it, among " +
                  run_mode_names());
}

void boot_script_checks_install() {
  g_boot_file_read = fn_override(sys::boot_file_read, boot_file_read_noted);
  fn_override(0, boot_script_no_mode_step);
}
