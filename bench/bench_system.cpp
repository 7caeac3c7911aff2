// The system services' hot paths: the token reader against strtok_r over the same text, and
// allocation with many live blocks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
// The heaps over fresh arenas.
void heaps_fresh() { bench_arenas(); }

// About 1 MiB of definition-like lines.
std::string definition_text() {
  std::string s;
  std::mt19937 rng(7);
  const char* keys[] = {"object", "position", "scale", "texture", "sound", "timer"};
  while (s.size() < (1u << 20)) {
    s += keys[rng() % 6];
    s += " name_" + std::to_string(rng() % 1000) + " " + std::to_string(rng() % 100000) + " " +
         std::to_string(float(rng() % 10000) / 100.0f) + "\r\n";
    if (rng() % 10 == 0) s += "; comment line here\r\n";
  }
  return s;
}

// A file handle over the text in guest memory, as a load leaves it.
constexpr uint32_t kHandle = 0x80300000, kFmt = 0x80300100, kTok = 0x80300200;
constexpr uint32_t kData = kMem2Base;

void BM_FileReadToken(benchmark::State& st) {
  std::string text = definition_text();
  mem_write_block(kData, text.data(), uint32_t(text.size()));
  W8(kData + uint32_t(text.size()), 0);
  const char fmt[] = "%s";
  mem_write_block(kFmt, fmt, sizeof fmt);
  Ctx c = bench_guest_ctx();
  uint64_t tokens = 0;
  for (auto _ : st) {
    W32(kHandle + sys::file_handle::kLoadedSize, uint32_t(text.size()));
    W32(kHandle + sys::file_handle::kData, kData);
    W32(kHandle + sys::file_handle::kCursor, kData);
    while (sys::file_read_token(&c, kHandle, kFmt, kTok) == 1) ++tokens;
  }
  st.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FileReadToken)->Unit(benchmark::kMillisecond);

void BM_StrtokR(benchmark::State& st) {
  std::string text = definition_text();
  std::vector<char> buf(text.size() + 1);
  char out[128];
  uint64_t tokens = 0;
  for (auto _ : st) {
    std::memcpy(buf.data(), text.c_str(), text.size() + 1);
    char* save = nullptr;
    for (char* t = strtok_r(buf.data(), " \t\r\n", &save); t;
         t = strtok_r(nullptr, " \t\r\n", &save)) {
      std::strcpy(out, t);  // the guest reader copies each token out too
      benchmark::DoNotOptimize(out);
      ++tokens;
    }
  }
  st.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StrtokR)->Unit(benchmark::kMillisecond);

// Alloc/free pairs with 10,000 live blocks of mixed sizes in mixed categories.
void BM_MemAllocFree(benchmark::State& st) {
  heaps_fresh();
  Ctx c = bench_guest_ctx();
  std::mt19937 rng(3);
  const int32_t cats[] = {4, 8, 13, 12};
  struct Live {
    uint32_t p;
    int32_t cat;
  };
  std::vector<Live> live;
  auto size_of = [&]() -> uint32_t {
    return uint32_t(rng() % 8 ? rng() % 200 + 8 : rng() % 8000 + 200);
  };
  for (int i = 0; i < 10000; ++i) {
    int32_t cat = cats[rng() % 4];
    live.push_back({sys::mem_alloc(&c, size_of(), cat), cat});
  }
  std::vector<uint32_t> sizes(4096), picks(4096);
  for (auto& s : sizes) s = size_of();
  for (auto& p : picks) p = rng() % 10000;
  size_t k = 0;
  for (auto _ : st) {
    Live& l = live[picks[k & 4095]];
    sys::mem_free(&c, l.p, l.cat);
    l.p = sys::mem_alloc(&c, sizes[k & 4095], l.cat);
    ++k;
  }
  st.counters["allocs/s"] = benchmark::Counter(double(k), benchmark::Counter::kIsRate);
  if (!mem_heap_check(R32(sys::kHeapHandles))) st.SkipWithError("heap broken");
}
BENCHMARK(BM_MemAllocFree);
}  // namespace
