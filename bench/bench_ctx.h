// The benchmarks' guest contexts. Each runs as a translated caller's would: a context's pc names
// the function that is running, so dispatch takes the path that translated callers take. A
// context with pc 0 is a call from host code (a test or the program's entry), which goes out of
// line; BM_DispatchFromHost measures that path on its own.
#pragma once
#include <cstdint>

#include "game/flow/main_module.h"
#include "runtime/ctx.h"

// The benchmarks' own guest addresses, where nothing of the game lives: the caller the
// contexts run as, and the stack top they are given.
inline constexpr uint32_t kBenchCallerPc = 0x80FFF100u;
inline constexpr uint32_t kBenchStackTop = 0x817FFF00u;

// A context inside a caller and nothing more: registers zero, interrupts masked.
inline Ctx bench_caller_ctx() {
  Ctx c{};
  c.pc = kBenchCallerPc;
  return c;
}

// As the game's threads run: stack pointer near the top of MEM1, the two small-data bases,
// external interrupts enabled (nothing is delivered unless a benchmark queues it).
inline Ctx bench_guest_ctx() {
  Ctx c = bench_caller_ctx();
  c.r[1] = kBenchStackTop;
  c.r[2] = flow::kSda2Base;
  c.r[13] = flow::kSdaBase;
  c.msr = kMsrEE;
  return c;
}
