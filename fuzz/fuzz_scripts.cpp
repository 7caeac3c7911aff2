// The scripts read at start-up: the boot file's run-mode script, read by the guest main through
// the boot-file store, and the timed flow script, loaded by flow_script_load and stepped; each a
// file of a temporary game folder read through the disc stand-in and the file layer.
#include <string>
#include <vector>

#include "formats/game/flow/script_files.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_run_mode.h"
#include "fuzz/fuzz_target.h"
#include "game/flow/flow_setup.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/main_module.h"
#include "game/flow/test_modes.h"
#include "game/flow/test_view/test_view.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/scenes/boot_options.h"
#include "game/scenes/play_modes.h"
#include "game/system/boot_file.h"
#include "game/system/files.h"
#include "game/text/loading_screen.h"
#include "game/video/aim_input.h"
#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;

constexpr uint32_t kMissing = kScratch, kName = kScratch + 0x100, kSession = kScratch + 0x200;

// The image's case table of the C runtime: A-Z fold to a-z.
void put_case_table() {
  for (uint32_t ch = 0; ch < 256; ++ch)
    W8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
}

// ---- The run-mode script -------------------------------------------------------------------

uint32_t g_steps_run = 0, g_lines_parsed = 0;
bool g_line_too_long = false;

void mode_step(Ctx* c) {
  ++g_steps_run;
  c->r[3] = 0;
}
// boot_options_parse (not translated yet) only looks at the line it is given.
void options_parse(Ctx* c) {
  ++g_lines_parsed;
  if (crt_strnlen(c->r[3], sys::kBootLineSize) >= sys::kBootLineSize) g_line_too_long = true;
  c->r[3] = 1;
}
}  // namespace

// The input is the boot file. main runs the script line by line; game start-up, the frame's
// input, rumble and frame-count neighbours (not translated yet) are stood in, each mode ends on
// its first frame, and an unmatched first line, whose step is address 0 (the real run ends there
// with a dispatch miss), ends its mode the same way so that the rest of the script is read.
DM_FUZZ_TARGET(run_mode_script) {
  write_scratch_file("files/boot.txt", input);
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  put_run_mode_script(stand_ins, &mode_step);
  stand_ins.put(scenes::boot_options_parse, &options_parse);
  g_steps_run = g_lines_parsed = 0;
  g_line_too_long = false;
  const HeapLevels levels = open_file_table(&c, kMissing, "absent.txt");
  const Untouched untouched(&c);

  FUZZ_CHECK(flow::main(&c) == 0, "main did not end its script with 0");
  FUZZ_CHECK(R32(sys::kBootLineCount) == 0, "main ended with lines left in the store");
  FUZZ_CHECK(g_steps_run <= sys::kBootLineMax, "more modes ran than the file has lines");
  FUZZ_CHECK(!g_line_too_long, "a line longer than the store's");
  FUZZ_CHECK(R8(flow::kModeSwitchA) <= 1 && R8(flow::kBootWord2Flag) <= 1, "the switch bytes");
  check_heaps("the script");
  levels.check_same("the script");
  // The OS start-up main begins with sets up the arenas' boot words and the default thread's
  // record in low memory.
  untouched.check("main", {{boot::kMem1ArenaLo, 8},
                           {boot::kMem2ArenaLo, 8},
                           {os::kDefaultThreadRecord, os::thread::kSize}});
}
DM_FUZZ_SEEDS(run_mode_script) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  using script_files::boot_file;
  return {
      bytes(boot_file({"frontend"})),
      bytes(boot_file({"session 3 7 NOSOUND ON", "options fast", "game"})),
      bytes(boot_file({"session 12 1 yes off", "session 5", "nothing like a mode", "frontend"})),
      bytes(boot_file({"session 1 2 " + std::string(40, 'w') + " " + std::string(70, 'v')})),
      bytes("frontend\r\n\r\ngame\rsession 1 2 a b\n")};
}

// The input is the flow script. It is loaded, stepped against a session clock that runs past
// every entry, and released.
DM_FUZZ_TARGET(flow_script) {
  write_scratch_file("files/flow.txt", input);
  Ctx c;
  reset(&c);
  put_case_table();
  for (uint32_t k = 0; k < flow::kFlowKeywordCount; ++k)
    put_str(flow::kFlowKeywords + flow::kFlowKeywordCell * k, script_files::kFlowKeywords[k]);
  put_str(flow::kFlowFmtHeader, script_files::kFlowHeaderFormat);
  put_str(flow::kFlowFmtEntry, script_files::kFlowEntryFormat);
  put_str(flow::kFlowFmtValues, script_files::kFlowValuesFormat);
  put_str(flow::kFlowFileMode, "r");
  put_str(kName, "flow.txt");
  W32(play::kSessionState, kSession);
  const HeapLevels levels = open_file_table(&c, kMissing, "absent.txt");
  const Untouched untouched(&c);

  const uint32_t loaded = flow::flow_script_load(&c, kName);
  const uint32_t rec = R32(flow::kFlowScript);
  if (loaded == 1) {
    FUZZ_CHECK(rec != 0 && R32(rec + flow::flow_script::kState) == flow::flow_script::kStateEntries,
               "a loaded script is not in entry mode");
    const uint32_t count = R32(rec + flow::flow_script::kCount);
    for (float clock : {0.0f, 1.0f, 10.0f, 1000.0f, 1e30f}) {
      WF32(kSession + 8, clock);
      const uint32_t over = flow::flow_script_step(&c);
      FUZZ_CHECK(over <= 1, "the step's result");
      FUZZ_CHECK(R32(rec + flow::flow_script::kNext) <= count, "the next entry past the count");
      for (uint32_t s = 0; s < 2; ++s)
        FUZZ_CHECK(R8(rec + flow::flow_script::kActive + s) <= 1, "an active byte");
    }
    flow::flow_script_release(&c);
  } else {
    FUZZ_CHECK(loaded == 0 && rec == 0, "a refused script was kept");
  }
  FUZZ_CHECK(R32(flow::kFlowScript) == 0, "the script was not released");
  check_heaps("the flow script");
  levels.check_same("the flow script");
  untouched.check("the flow script");
}
DM_FUZZ_SEEDS(flow_script) {
  using script_files::flow_script_file;
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  return {bytes(flow_script_file({{"1.5", 0, "START", 10, 20},
                                  {"2.5", 1, std::string(300, 'k'), 30, 40},
                                  {"3.5", 1, "fire", 50, 60}})),
          bytes(flow_script_file({{"1.0", 0, "start", 10, 20},
                                  {"1.0", 0, "move", 11, 21},
                                  {"2.0", 1, "fire", 0, 0},
                                  {"4.0", 0, "stop", 0, 0},
                                  {"nan", 1, "start", 0, 0},
                                  {"6.0", 2, "none", 0, 0}},
                                 7)),
          bytes("version 1\ncount 268435456\n1 0 start 1 1\n"),
          bytes("version 1\ncount 2\n1e3 0 Fire -5 99999999999\n")};
}
