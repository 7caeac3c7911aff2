// The 2D flush: 1,000 quads over 20 textures. The list holds 256 quads, so 1,000 quads take
// four flushes (256, 256, 256, 232); one benchmark iteration is those four flushes. Quads are
// laid out in guest memory directly (the appenders' neighbours are not needed), the textures
// are palette-kind entries with texture objects and counts high enough never to be freed.
// Counters: draws (recorded runs) per 1,000 quads.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {

constexpr uint32_t kQuads = 1000, kTextures = 20;
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObjects = 0x81010000u,
                   kList = 0x81100000u, kFrameTop = 0x817FFF00u;

void setup() {
  runtime_reset();
  gx_reset();
  WF32(kD2Zero, 0.0f);
  WF32(kD2Near, 0.0f);
  WF32(kD2Far, 1.0f);
  WF32(kD2ScreenBottom, 480.0f);
  WF32(kD2ScreenRight, 640.0f);
  WF32(kD2CameraPos + 8, 1.0f);
  WF32(kD2CameraUp + 4, 1.0f);
  W32(kTextureManagerWord, kMgr);
  W32(kMgr + kMgrEntries, kEntries);
  W32(kMgr + kMgrCount, kTextures + 1);
  for (uint32_t t = 1; t <= kTextures; ++t) {
    uint32_t e = kEntries + t * kTexEntrySize, obj = kObjects + t * kGxTexObjSize;
    hle_GXInitTexObj(obj, 0x81200000u, 16, 16, 6, 0, 0, 0);
    W32(e + kTexObject, obj);
    W32(e + kTexKind, uint32_t(kTexKindPalette));
    W32(e + kTexWidth, 16);
    W32(e + kTexHeight, 16);
    W32(e + kTexRefs, 0x40000000u);
  }
  W32(kDraw2dListWord, kList);
}

// Fills the list with quads [first, first + n) of the 1,000; `texture_of` picks the handle.
template <class F>
void fill(uint32_t first, uint32_t n, F texture_of) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t q = kList + i * kQuadSize, g = first + i;
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t v = q + k * kVtxSize;
      WF32(v + kVtxU, float(k & 1));
      WF32(v + kVtxV, float(k >> 1));
      W32(v + kVtxColour, 0xFF808080u);
      WF32(v + kVtxX, float(g % 40) * 16.0f + float(k & 1) * 16.0f);
      WF32(v + kVtxY, float(g / 40) * 16.0f + float(k >> 1) * 16.0f);
      WF32(v + kVtxZ, 0.0f);
    }
    W32(kList + kListHandles + 4 * i, texture_of(g));
    W8(kList + kListBlend + i, 0);
  }
  W32(kList + kListCount, n);
}

template <class F>
void run(benchmark::State& st, F texture_of) {
  setup();
  Ctx c{};
  c.r[1] = kFrameTop;
  c.msr = kMsrEE;
  size_t draws = 0;
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    st.ResumeTiming();
    for (uint32_t first = 0; first < kQuads; first += kListCapacity) {
      st.PauseTiming();
      fill(first, std::min(kListCapacity, kQuads - first), texture_of);
      st.ResumeTiming();
      call(&c, kDraw2dFlush);
    }
    st.PauseTiming();
    draws = gx_draws().size();
    st.ResumeTiming();
  }
  st.counters["draws_per_1000_quads"] = double(draws);
  st.counters["flushes_per_1000_quads"] = double((kQuads + kListCapacity - 1) / kListCapacity);
}

// Quads sorted by texture: 50 per texture, runs merge.
void BM_Draw2dFlush_SortedTextures(benchmark::State& st) {
  run(st, [](uint32_t g) { return 1 + g * kTextures / kQuads; });
}
BENCHMARK(BM_Draw2dFlush_SortedTextures)->Unit(benchmark::kMicrosecond);

// Textures interleaved quad by quad: every quad is its own run.
void BM_Draw2dFlush_InterleavedTextures(benchmark::State& st) {
  run(st, [](uint32_t g) { return 1 + g % kTextures; });
}
BENCHMARK(BM_Draw2dFlush_InterleavedTextures)->Unit(benchmark::kMicrosecond);

}  // namespace
