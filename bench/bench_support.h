// What the benchmarks share: a guest context as the game's threads run.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

inline constexpr uint32_t kBenchStackTop = 0x817FFF00u;

// Stack pointer near the top of MEM1, the two small-data bases, external interrupts enabled
// (nothing is delivered unless a benchmark queues it).
inline Ctx bench_guest_ctx() {
  Ctx c{};
  c.r[1] = kBenchStackTop;
  c.r[2] = kSda2Base;
  c.r[13] = kSdaBase;
  c.msr = kMsrEE;
  return c;
}
