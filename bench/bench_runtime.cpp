// Costs of the runtime's hot paths, each beside the plain host form it is measured against.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench_ctx.h"
#include "runtime/guest.h"
#include "runtime/thread.h"

// The benchmarks' own guest function, where nothing of the game lives: r3 + r4.
namespace bench_runtime {
GUEST_DECL(bench_target, 80FFF000, uint32_t(uint32_t a, uint32_t b));
}  // namespace bench_runtime

GUEST_FN(80FFF000, 8, bench_runtime::bench_target) { c->r[3] = c->r[3] + c->r[4]; }

namespace {
using bench_runtime::bench_target;

__attribute__((noinline)) void direct_target(Ctx* c) { c->r[3] = c->r[3] + c->r[4]; }

void BM_DirectCall(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  void (*volatile fn)(Ctx*) = &direct_target;
  for (auto _ : st) {
    c.r[3] = 1;
    c.r[4] = 2;
    fn(&c);
    benchmark::DoNotOptimize(c.r[3]);
  }
}
BENCHMARK(BM_DirectCall);

void BM_TypedCall(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  for (auto _ : st) benchmark::DoNotOptimize(bench_target(&c, 1u, 2u));
}
BENCHMARK(BM_TypedCall);

// Calls through dispatch on `c`, the target an address known at run time.
void dispatch_loop(benchmark::State& st, Ctx c) {
  uint32_t target = bench_target;
  benchmark::DoNotOptimize(target);
  for (auto _ : st) {
    c.r[3] = 1;
    c.r[4] = 2;
    dispatch(&c, target);
    benchmark::DoNotOptimize(c.r[3]);
  }
}

void BM_Dispatch(benchmark::State& st) { dispatch_loop(st, bench_caller_ctx()); }
BENCHMARK(BM_Dispatch);

// The same call from host code (a context with pc 0, as a test or the program's entry makes
// it): the out-of-line path that translated callers never take.
void BM_DispatchFromHost(benchmark::State& st) { dispatch_loop(st, Ctx{}); }
BENCHMARK(BM_DispatchFromHost);

void BM_IrqCheckEmpty(benchmark::State& st) {
  Ctx c = bench_caller_ctx();
  c.msr = kMsrEE;
  for (auto _ : st) {
    irq_check(&c);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IrqCheckEmpty);

void BM_GuestR32(benchmark::State& st) {
  uint32_t a = 0x80100000;
  benchmark::DoNotOptimize(a);
  for (auto _ : st) {
    benchmark::DoNotOptimize(R32(a));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GuestR32);

constexpr uint32_t kCopyBytes = 16u << 20;

void BM_GuestCopy16MiB(benchmark::State& st) {
  const uint32_t src = kMem2Base, dst = kMem2Base + kCopyBytes;
  for (uint32_t i = 0; i < kCopyBytes; i += 4) W32(src + i, i);
  for (auto _ : st) {
    for (uint32_t i = 0; i < kCopyBytes; i += 4) W32(dst + i, R32(src + i));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kCopyBytes);
}
BENCHMARK(BM_GuestCopy16MiB);

void BM_HostMemcpy16MiB(benchmark::State& st) {
  std::vector<uint8_t> a(kCopyBytes, 1), b(kCopyBytes);
  for (auto _ : st) {
    // The buffers escape, so the copy cannot be dropped as dead (clang drops it otherwise).
    uint8_t* to = b.data();
    const uint8_t* from = a.data();
    benchmark::DoNotOptimize(to);
    benchmark::DoNotOptimize(from);
    std::memcpy(to, from, kCopyBytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kCopyBytes);
}
BENCHMARK(BM_HostMemcpy16MiB);

// Two guest threads passing the baton back and forth; one iteration is one round trip.
void BM_BatonRoundTrip(benchmark::State& st) {
  static HThread* main_thread = hthread_self() ? hthread_self() : hthread_boot();
  static HThread* echo = nullptr;
  if (!echo)
    echo = hthread_create(
        [](HThread*) {
          for (;;) baton_switch(main_thread);
        },
        0, "echo");
  for (auto _ : st) baton_switch(echo);
}
BENCHMARK(BM_BatonRoundTrip)->UseRealTime();
}  // namespace
