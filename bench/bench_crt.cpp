// The C runtime's block routines over MEM1, beside the host routines they stand in for.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_ctx.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
// Times direct calls of the guest block and string routines at fixed guest addresses, with
// std::memcpy as the host yardstick for the copy. The strings are written before the loop, so only
// the calls are timed. Source and destination start 2 MiB apart, so the two 1 MiB ranges cannot
// overlap.
constexpr uint32_t kSrc = 0x80800000, kDst = 0x80A00000, kBytes = 1u << 20;

void BM_GuestMemcpy1MiB(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  for (auto _ : st) {
    crt::memcpy(&c, kDst, kSrc, kBytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kBytes);
}
BENCHMARK(BM_GuestMemcpy1MiB);

void BM_HostMemcpy1MiB(benchmark::State& st) {
  std::vector<char> src(kBytes, 1), dst(kBytes);
  for (auto _ : st) {
    std::memcpy(dst.data(), src.data(), kBytes);
    // Makes the compiler treat the copied bytes as read, so it cannot drop a copy whose result
    // nothing uses.
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kBytes);
}
BENCHMARK(BM_HostMemcpy1MiB);

void BM_GuestMemset1MiB(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  for (auto _ : st) {
    crt::memset(&c, kDst, 0x5A, kBytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kBytes);
}
BENCHMARK(BM_GuestMemset1MiB);

// A 64-byte string, the size of the game's names and paths.
void BM_GuestStrlen64(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  mem_fill(kSrc, 'a', 64);
  W8(kSrc + 64, 0);
  for (auto _ : st) benchmark::DoNotOptimize(crt::strlen(&c, kSrc));
}
BENCHMARK(BM_GuestStrlen64);

void BM_GuestStrcmp64(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  mem_fill(kSrc, 'a', 64);
  W8(kSrc + 64, 0);
  // 65 bytes take in the terminator, so the strings are equal and no early difference ends the
  // comparison.
  mem_copy(kDst, kSrc, 65);
  for (auto _ : st) benchmark::DoNotOptimize(crt::strcmp(&c, kSrc, kDst));
}
BENCHMARK(BM_GuestStrcmp64);
}  // namespace
