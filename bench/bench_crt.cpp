// The C runtime's block routines over MEM1, beside the host routines they stand in for.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/guest.h"

namespace {
constexpr uint32_t kMemcpy = 0x80004338, kMemset = 0x8000443C, kStrlen = 0x800DC0AC,
                   kStrcmp = 0x800E3A90;
constexpr uint32_t kSrc = 0x80800000, kDst = 0x80A00000, kBytes = 1u << 20;

void BM_GuestMemcpy1MiB(benchmark::State& st) {
  Ctx c{};
  for (auto _ : st) {
    c.r[3] = kDst;
    c.r[4] = kSrc;
    c.r[5] = kBytes;
    dispatch(&c, kMemcpy);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kBytes);
}
BENCHMARK(BM_GuestMemcpy1MiB);

void BM_HostMemcpy1MiB(benchmark::State& st) {
  std::vector<char> src(kBytes, 1), dst(kBytes);
  for (auto _ : st) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kBytes);
}
BENCHMARK(BM_HostMemcpy1MiB);

void BM_GuestMemset1MiB(benchmark::State& st) {
  Ctx c{};
  for (auto _ : st) {
    c.r[3] = kDst;
    c.r[4] = 0x5A;
    c.r[5] = kBytes;
    dispatch(&c, kMemset);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kBytes);
}
BENCHMARK(BM_GuestMemset1MiB);

// A 64-byte string, the size of the game's names and paths.
void BM_GuestStrlen64(benchmark::State& st) {
  Ctx c{};
  mem_fill(kSrc, 'a', 64);
  W8(kSrc + 64, 0);
  for (auto _ : st) {
    c.r[3] = kSrc;
    dispatch(&c, kStrlen);
    benchmark::DoNotOptimize(c.r[3]);
  }
}
BENCHMARK(BM_GuestStrlen64);

void BM_GuestStrcmp64(benchmark::State& st) {
  Ctx c{};
  mem_fill(kSrc, 'a', 64);
  W8(kSrc + 64, 0);
  mem_copy(kDst, kSrc, 65);
  for (auto _ : st) {
    c.r[3] = kSrc;
    c.r[4] = kDst;
    dispatch(&c, kStrcmp);
    benchmark::DoNotOptimize(c.r[3]);
  }
}
BENCHMARK(BM_GuestStrcmp64);
}  // namespace
