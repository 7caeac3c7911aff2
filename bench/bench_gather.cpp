// One word written to the write-gather port while a draw is open (what every vertex word of
// every draw costs), beside one plain W32 to guest memory. The open draw is restarted every
// kWordsPerDraw words, outside the timing, so the history stays small.
#include <benchmark/benchmark.h>

#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kWordsPerDraw = 1u << 16;

void BM_GatherPortWordWrite(benchmark::State& st) {
  runtime_reset();
  gx_reset();
  hle_GXBegin(kGxQuads, 0, 4);
  uint32_t port = kGatherPort, n = 0;
  benchmark::DoNotOptimize(port);
  for (auto _ : st) {
    W32(port, n);
    benchmark::ClobberMemory();
    if (++n == kWordsPerDraw) {
      st.PauseTiming();
      gx_reset();
      hle_GXBegin(kGxQuads, 0, 4);
      n = 0;
      st.ResumeTiming();
    }
  }
  gx_reset();
}
BENCHMARK(BM_GatherPortWordWrite);

void BM_PlainW32(benchmark::State& st) {
  runtime_reset();
  uint32_t addr = 0x80100000u, n = 0;
  benchmark::DoNotOptimize(addr);
  for (auto _ : st) {
    W32(addr, n);
    benchmark::ClobberMemory();
    ++n;
  }
}
BENCHMARK(BM_PlainW32);
}  // namespace
