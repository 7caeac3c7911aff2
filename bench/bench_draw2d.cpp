// The 2D flush: 1,000 quads over 20 textures. The list holds 256 quads, so 1,000 quads take
// four flushes (256, 256, 256, 232); one benchmark iteration is those four flushes, of four
// lists filled once. Quads are laid out in guest memory directly (the appenders' neighbours are
// not needed), the textures are palette-kind entries with texture objects and counts high enough
// never to be freed. Counters: draws (recorded runs) per 1,000 quads. Beside them, the limit: a
// plain host loop that reads the same vertices and writes the same words into a host buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_draw2d_setup.h"
#include "bench/bench_support.h"
#include "game/draw2d/draw2d_list.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
namespace dl = draw2d::draw2d_list;
namespace vtx = draw2d::draw2d_vertex;

constexpr uint32_t kQuads = 1000, kTextures = 20;
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObjects = 0x81010000u,
                   kList = 0x81100000u, kFrameTop = 0x817FFF00u;

void setup() {
  runtime_reset();
  gx_reset();
  bench_draw2d_constants();
  bench_palette_textures(kMgr, kEntries, kObjects, kTextures + 1, 1, kTextures, 16, 16);
}

// The 1,000 quads in four lists of up to 256, each list's quads [first, first + n) of the
// 1,000; `texture_of` picks the handle. The flush empties a list (its count) and leaves the
// rest as it was, so a list is refilled by putting its count back.
constexpr uint32_t kLists = (kQuads + dl::kCapacity - 1) / dl::kCapacity, kListStride = 0x8000;
uint32_t list_at(uint32_t k) { return kList + k * kListStride; }
uint32_t list_count(uint32_t k) { return std::min(dl::kCapacity, kQuads - k * dl::kCapacity); }

template <class F>
void fill(F texture_of) {
  for (uint32_t k = 0; k < kLists; ++k) {
    uint32_t list = list_at(k), n = list_count(k);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t q = list + dl::kQuads + i * dl::kQuadSize, g = k * dl::kCapacity + i;
      for (uint32_t j = 0; j < 4; ++j) {
        uint32_t v = q + j * vtx::kSize;
        WF32(v + vtx::kU, float(j & 1));
        WF32(v + vtx::kV, float(j >> 1));
        W32(v + vtx::kColour, 0xFF808080u);
        WF32(v + vtx::kX, float(g % 40) * 16.0f + float(j & 1) * 16.0f);
        WF32(v + vtx::kY, float(g / 40) * 16.0f + float(j >> 1) * 16.0f);
        WF32(v + vtx::kZ, 0.0f);
      }
      W32(list + dl::kHandles + 4 * i, texture_of(g));
      W8(list + dl::kBlend + i, 0);
    }
  }
}

// One iteration: the four lists, each made current with its count and given to `flush`. The
// recorder's history is emptied between iterations, outside the timing.
template <class F, class Flush>
void run(benchmark::State& st, F texture_of, Flush flush) {
  setup();
  fill(texture_of);
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    st.ResumeTiming();
    for (uint32_t k = 0; k < kLists; ++k) {
      W32(draw2d::kDraw2dList, list_at(k));
      W32(list_at(k) + dl::kCount, list_count(k));
      flush(list_at(k));
    }
  }
  st.counters["draws_per_1000_quads"] = double(gx_draws().size());
  st.counters["flushes_per_1000_quads"] = double(kLists);
  gx_reset();
}

uint32_t sorted(uint32_t g) { return 1 + g * kTextures / kQuads; }
uint32_t interleaved(uint32_t g) { return 1 + g % kTextures; }

void flush_run(benchmark::State& st, uint32_t (*texture_of)(uint32_t)) {
  Ctx c = bench_caller_ctx();
  c.r[1] = kFrameTop;
  c.msr = kMsrEE;
  run(st, texture_of, [&](uint32_t) { draw2d::draw2d_flush(&c, 0); });
}

// Quads sorted by texture: 50 per texture, runs merge.
void BM_Draw2dFlush_SortedTextures(benchmark::State& st) { flush_run(st, sorted); }
BENCHMARK(BM_Draw2dFlush_SortedTextures)->Unit(benchmark::kMicrosecond);

// Textures interleaved quad by quad: every quad is its own run.
void BM_Draw2dFlush_InterleavedTextures(benchmark::State& st) { flush_run(st, interleaved); }
BENCHMARK(BM_Draw2dFlush_InterleavedTextures)->Unit(benchmark::kMicrosecond);

// The limit: the flush's vertex words (x, y, z, colour bytes R G B A, u, v per vertex) read
// from the same list and appended to a host buffer as the port's packed entries (value and
// width), with none of the GX calls and none of the port.
void BM_Draw2dFlush_PlainHostLoop(benchmark::State& st) {
  std::vector<uint64_t> buf(size_t(kQuads) * 4 * 9);
  auto put = [](uint64_t*& out, uint32_t value, uint32_t width) {
    *out++ = value | uint64_t(width) << 32;
  };
  run(st, sorted, [&](uint32_t list) {
    uint64_t* out = buf.data() + (list - kList) / kListStride * dl::kCapacity * 4 * 9;
    uint32_t n = R32(list + dl::kCount);
    for (uint32_t q = 0; q < n; ++q)
      for (uint32_t k = 0; k < 4; ++k) {
        uint32_t v = list + dl::kQuads + q * dl::kQuadSize + k * vtx::kSize;
        put(out, R32(v + vtx::kX), 4);
        put(out, R32(v + vtx::kY), 4);
        put(out, R32(v + vtx::kZ), 4);
        for (uint32_t b = 4; b-- > 0;) put(out, R8(v + vtx::kColour + b), 1);
        put(out, R32(v + vtx::kU), 4);
        put(out, R32(v + vtx::kV), 4);
      }
    W32(list + dl::kCount, 0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Draw2dFlush_PlainHostLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
