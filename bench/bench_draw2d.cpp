// The 2D flush: 1,000 quads over 20 textures. The list holds 256 quads, so 1,000 quads take
// four flushes (256, 256, 256, 232); one benchmark iteration is those four flushes. Quads are
// laid out in guest memory directly (the appenders' neighbours are not needed), the textures
// are palette-kind entries with texture objects and counts high enough never to be freed.
// Counters: draws (recorded runs) per 1,000 quads.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
namespace tm = draw2d::texture_manager;
namespace te = draw2d::texture_entry;
namespace dl = draw2d::draw2d_list;
namespace vtx = draw2d::draw2d_vertex;

constexpr uint32_t kQuads = 1000, kTextures = 20;
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObjects = 0x81010000u,
                   kList = 0x81100000u, kFrameTop = 0x817FFF00u;

void setup() {
  runtime_reset();
  gx_reset();
  WF32(draw2d::kImgDraw2dZ, 0.0f);
  WF32(draw2d::kImgDraw2dNear, 0.0f);
  WF32(draw2d::kImgDraw2dFar, 1.0f);
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kViewWidth, 640.0f);
  WF32(draw2d::kImgDraw2dCameraPos + 8, 1.0f);
  WF32(draw2d::kImgDraw2dCameraUp + 4, 1.0f);
  W32(draw2d::kTextureManager, kMgr);
  W32(kMgr + tm::kEntries, kEntries);
  W32(kMgr + tm::kCount, kTextures + 1);
  for (uint32_t t = 1; t <= kTextures; ++t) {
    uint32_t e = kEntries + t * te::kSize, obj = kObjects + t * kGxTexObjSize;
    hle_GXInitTexObj(obj, 0x81200000u, 16, 16, 6, 0, 0, 0);
    W32(e + te::kTexObject, obj);
    W32(e + te::kKind, uint32_t(te::kKindPalette));
    W32(e + te::kWidth, 16);
    W32(e + te::kHeight, 16);
    W32(e + te::kRefs, 0x40000000u);
  }
  W32(draw2d::kDraw2dList, kList);
}

// Fills the list with quads [first, first + n) of the 1,000; `texture_of` picks the handle.
template <class F>
void fill(uint32_t first, uint32_t n, F texture_of) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t q = kList + dl::kQuads + i * dl::kQuadSize, g = first + i;
    for (uint32_t k = 0; k < 4; ++k) {
      uint32_t v = q + k * vtx::kSize;
      WF32(v + vtx::kU, float(k & 1));
      WF32(v + vtx::kV, float(k >> 1));
      W32(v + vtx::kColour, 0xFF808080u);
      WF32(v + vtx::kX, float(g % 40) * 16.0f + float(k & 1) * 16.0f);
      WF32(v + vtx::kY, float(g / 40) * 16.0f + float(k >> 1) * 16.0f);
      WF32(v + vtx::kZ, 0.0f);
    }
    W32(kList + dl::kHandles + 4 * i, texture_of(g));
    W8(kList + dl::kBlend + i, 0);
  }
  W32(kList + dl::kCount, n);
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
    for (uint32_t first = 0; first < kQuads; first += dl::kCapacity) {
      st.PauseTiming();
      fill(first, std::min(dl::kCapacity, kQuads - first), texture_of);
      st.ResumeTiming();
      draw2d::draw2d_flush(&c, 0);
    }
    st.PauseTiming();
    draws = gx_draws().size();
    st.ResumeTiming();
  }
  st.counters["draws_per_1000_quads"] = double(draws);
  st.counters["flushes_per_1000_quads"] = double((kQuads + dl::kCapacity - 1) / dl::kCapacity);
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
