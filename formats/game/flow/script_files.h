// The scripts the game reads at start-up, as the flow tests and the script fuzz targets build
// them: the boot file's run-mode lines (with the names and the parameter-line format the tests
// give the image) and the timed flow script (with the token formats they give it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/frontend_mode.h"
#include "game/flow/game_mode.h"
#include "game/flow/main_module.h"
#include "game/flow/main_module_modes.h"
#include "game/flow/test_modes.h"
#include "game/flow/test_view/test_view.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_file.h"
#include "game/frontend/save_messages.h"
#include "game/scenes/play_modes.h"
#include "game/text/loading_screen.h"
#include "game/video/remote_input.h"

namespace script_files {
// The run-mode names of main's table, in its order (mode 8 takes parameters, mode 9 options).
inline const char* const kRunModeNames[17] = {
    "alpha", "bravo",    "camera",  "memtest",  "idle", "foxtrot",
    "golf",  "session",  "options", "camera3d", "kilo", "savetest",
    "mike",  "november", "oscar",   "frontend", "game"};
// The image words holding those names, and the steps main's table pairs with them.
inline constexpr uint32_t kRunModeNameWords[17] = {
    flow::kRunModeName1,  flow::kRunModeName2,  flow::kRunModeName3,  flow::kRunModeName4,
    flow::kRunModeName5,  flow::kRunModeName6,  flow::kRunModeName7,  flow::kRunModeName8,
    flow::kRunModeName9,  flow::kRunModeName10, flow::kRunModeName11, flow::kRunModeName12,
    flow::kRunModeName13, flow::kRunModeName14, flow::kRunModeName15, flow::kFrontEndModeName,
    flow::kGameModeName};
inline constexpr uint32_t kRunModeSteps[17] = {flow::run_mode_step_1,
                                               flow::run_mode_step_2,
                                               flow::texture_test_mode_step,
                                               flow::mem_test_mode,
                                               flow::idle_test_mode_step,
                                               video::input_test_step,
                                               scenes::play_mode_step,
                                               flow::session_test_mode_step,
                                               scenes::stage_test_mode_step,
                                               flow::test_view_3d,
                                               frontend::language_test_mode_step,
                                               frontend::save_test_mode_step,
                                               frontend::load_screen_test_step,
                                               frontend::save_screen_test_step,
                                               text::text_test_mode_step,
                                               flow::frontend_mode_step,
                                               flow::game_mode_step};
// The scan of a parameter line: the mode name, two numbers, two words.
inline const char* const kModeParamsFormat = "%*s %d %d %s %s";

// The boot file: one line each.
inline std::string boot_file(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The flow script's token formats: header lines (a word and a number), an entry's time, slot and
// keyword, its two values.
inline const char* const kFlowHeaderFormat = "%s %d";
inline const char* const kFlowEntryFormat = "%f %d %s";
inline const char* const kFlowValuesFormat = "%d %d";
inline const char* const kFlowKeywords[5] = {"none", "start", "move", "stop", "fire"};

struct FlowEntry {
  std::string time;
  int slot;
  std::string keyword;
  int x, y;
};
// "version V", "count N", then one line per entry.
inline std::string flow_script_file(const std::vector<FlowEntry>& entries, int version = 1) {
  std::string out =
      "version " + std::to_string(version) + "\ncount " + std::to_string(entries.size()) + "\n";
  for (const FlowEntry& e : entries)
    out += e.time + " " + std::to_string(e.slot) + " " + e.keyword + " " + std::to_string(e.x) +
           " " + std::to_string(e.y) + "\n";
  return out;
}
}  // namespace script_files
