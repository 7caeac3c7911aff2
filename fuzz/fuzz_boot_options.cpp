// The boot file's option line: main reads the run-mode script and hands the options mode's line
// to boot_options_parse, which picks a value from the option table; then the whole input as one
// option text straight to the parser, longer than any line the store keeps.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/game/flow/script_files.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_run_mode.h"
#include "fuzz/fuzz_target.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/main_module.h"
#include "game/flow/test_modes.h"
#include "game/flow/test_view/test_view.h"
#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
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
#include "sdk/os/os.h"

namespace {
using namespace fuzz_game;
namespace bor = scenes::boot_option_record;

constexpr uint32_t kMissing = kScratch, kText = kScratch + 0x1000;
constexpr uint32_t kMaxText = 0x4000;

void mode_step(Ctx* c) { c->r[3] = 0; }

// The selected value is nothing or one of the table's values.
void check_value(const char* what) {
  const uint32_t v = R32(scenes::kBootOptionValue);
  bool known = v == 0;
  for (uint32_t i = 0; i < uint32_t(bor::kCount); ++i)
    known = known || v == R32(scenes::kBootOptionTable + bor::kSize * i + bor::kValue);
  FUZZ_CHECK(known, std::string(what) + ": a value that is not in the table");
}
}  // namespace

DM_FUZZ_TARGET(boot_options) {
  write_scratch_file("files/boot.txt", input);
  Ctx c;
  reset(&c);
  StandIns stand_ins;
  put_run_mode_script(stand_ins, &mode_step);
  put_str(scenes::kBootOptionDelimiters, " \t");
  put_str(scenes::kBootOptionKeyword, "options");
  for (uint32_t i = 0; i < uint32_t(bor::kCount); ++i) {
    W32(scenes::kBootOptionTable + bor::kSize * i, 0xB0B00000u + i);
    W32(scenes::kBootOptionTable + bor::kSize * i + bor::kValue, i == 6 ? 0 : 0x8040u + i);
  }
  put_str(kMissing, "absent.txt");
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  const HeapLevels levels;
  {
    const Untouched untouched(&c);
    FUZZ_CHECK(flow::main(&c) == 0, "main did not end its script with 0");
    check_value("the script");
    untouched.check("main", {{boot::kMem1ArenaLo, 8},
                             {boot::kMem2ArenaLo, 8},
                             {os::kDefaultThreadRecord, os::thread::kSize}});
  }
  check_heaps("the script");
  levels.check_same("the script");

  // The input as one text: the parser's copy must stay inside its frame.
  const uint32_t n = uint32_t(std::min<size_t>(input.size(), kMaxText));
  mem_write_block(kText, input.data(), n);
  W8(kText + n, 0);
  W32(scenes::kBootOptionValue, 0xFFFFFFFFu);
  const Untouched untouched(&c);
  const int32_t result = scenes::boot_options_parse(&c, kText);
  FUZZ_CHECK(result == (R32(scenes::kBootOptionValue) != 0 ? 1 : 0), "the result and the value");
  check_value("the text");
  untouched.check("the text");
}
DM_FUZZ_SEEDS(boot_options) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  using script_files::boot_file;
  return {bytes(boot_file({"options 3"})),
          bytes(boot_file({"options 10", "options 0", "options -4", "options 7"})),
          bytes(boot_file({"options x 2", "options", "options 99999999999999", "frontend"})),
          bytes(boot_file({"options " + std::string(150, '1')})),
          bytes("options\t5\r\noptions 1\n"),
          bytes("options -2147483648\noptions 2147483647\n")};
}
