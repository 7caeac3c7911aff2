// The start of a benchmark that loads game files: the runtime reset on the virtual clock, and a
// game thread's context over the game's heaps.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "runtime/clock.h"
#include "runtime/ctx.h"
#include "runtime/memory.h"
#include "runtime/runtime.h"
#include "sdk/os/arena.h"

// As the boot hands a game thread over: stack near the top of MEM1, the two small-data bases,
// external interrupts on; the heaps made over MEM1 from 0x80400000 and the first 48 MiB of MEM2.
inline Ctx bench_boot_with_heaps() {
  clock_set_mode(ClockMode::Virtual);
  runtime_reset();
  Ctx c{};
  c.r[1] = 0x817FFF00u;
  c.r[13] = flow::kSdaBase;
  c.r[2] = flow::kSda2Base;
  c.msr = kBootMsr | kMsrEE;
  hle_OSSetMEM1ArenaLo(0x80400000u);
  hle_OSSetMEM1ArenaHi(0x81000000u);
  hle_OSSetMEM2ArenaLo(kMem2Base);
  hle_OSSetMEM2ArenaHi(kMem2Base + (48u << 20));
  mem_heaps_init(&c);
  return c;
}
