// What the targets that run the boot file's run-mode script through main share: its neighbours
// stood in and the image's strings and constants it reads.
#pragma once
#include <cstdint>

#include "formats/game/flow/script_files.h"
#include "fuzz/fuzz_game_files.h"
#include "game/flow/main_module.h"
#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "runtime/table.h"

namespace fuzz_game {
// Game start-up and the frame's input, rumble, assert and frame-count neighbours do nothing;
// every mode's step, and address 0 (the step of an unmatched line), is `mode_step`. The boot
// file's name, the run modes' names, the mode parameters' format, the word prefixes and the
// frame time limit are put where main reads them.
inline void put_run_mode_script(StandIns& s, HostFn mode_step) {
  s.put(flow::game_startup, &does_nothing);
  for (uint32_t step : script_files::kRunModeSteps) s.put(step, mode_step);
  s.put(0, mode_step);
  for (uint32_t n : {uint32_t(video::input_update), uint32_t(video::remote_rumble_update),
                     uint32_t(video::assert_fail), uint32_t(video::video_frame_count_next)})
    s.put(n, &does_nothing);
  put_str(flow::kBootFileName, "boot.txt");
  for (int i = 0; i < 17; ++i)
    put_str(script_files::kRunModeNameWords[i], script_files::kRunModeNames[i]);
  put_str(flow::kModeParamsFormat, script_files::kModeParamsFormat);
  put_str(flow::kModeWord1Prefix, "no");
  put_str(flow::kBootWord2Prefix, "on");
  WF64(flow::kFrameTimeLimit, 0.1);
}
}  // namespace fuzz_game
