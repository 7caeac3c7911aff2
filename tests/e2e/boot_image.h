// What the console and the game image give every boot of the end-to-end tests: the bus clock,
// the arenas, the boot file's name, the run-mode names (the front end and the game mode; the
// others get names no line of a script begins with), the frame-time limit, the flow set-up
// fill's case table and the remote channel of each player slot.
#pragma once
#include "game/flow/flow_setup.h"
#include "game/flow/main_module.h"
#include "game/video/remote_input.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "tests/support/guest_test.h"

inline void put_boot_image_basics() {
  put_u32(boot::kBusClockWord, uint32_t(kBusClockHz));
  put_u32(boot::kMem1ArenaLo, 0x80400000);
  put_u32(boot::kMem1ArenaHi, 0x81700000);
  put_u32(boot::kMem2ArenaLo, boot::kMem2ArenaLoDefault);
  put_u32(boot::kMem2ArenaHi, boot::kMem2ArenaHiDefault);
  put_str(flow::kBootFileName, "boot.txt");
  for (uint32_t a :
       {flow::kRunModeName1, flow::kRunModeName2, flow::kRunModeName3, flow::kRunModeName4,
        flow::kRunModeName5, flow::kRunModeName6, flow::kRunModeName7, flow::kRunModeName8,
        flow::kRunModeName9, flow::kRunModeName10, flow::kRunModeName11, flow::kRunModeName12,
        flow::kRunModeName13, flow::kRunModeName14, flow::kRunModeName15})
    put_str(a, "~x");
  put_str(flow::kFrontEndModeName, "frontend");
  put_str(flow::kGameModeName, "game");
  put_f64(flow::kFrameTimeLimit, 0.1);
  // One case word per level, each inside the routine.
  for (uint32_t level = 0; level < 10; ++level)
    put_u32(flow::kFlowLevelCases + 4 * level, flow::flow_setup_table_fill + 0x40);
  put_words(video::kRemoteChannelTable, {0, 1, 2, 3});
}
