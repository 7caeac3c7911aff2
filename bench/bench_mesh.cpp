// One mesh of 1,000 vertices (a 40 x 25 grid, 1,872 triangles, 5,616 indices) drawn through
// mesh_draw into the GX recorder: textured (a palette-kind texture of a texture manager, bound
// through texture_bind; 8 bytes per index) and untextured (6 bytes per index). One iteration is
// one draw; the recorder's history is emptied between iterations, outside the timing. The mesh
// is laid out in guest memory directly. Counters: indices and bytes of vertex data per draw.
#include <benchmark/benchmark.h>

#include "bench/bench_ctx.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/main_module.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/video/frame.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"

namespace {
namespace tm = draw2d::texture_manager;
namespace te = draw2d::texture_entry;
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;

constexpr uint32_t kCols = 40, kRows = 25, kVertices = kCols * kRows;
constexpr uint32_t kIndices = (kCols - 1) * (kRows - 1) * 6;
constexpr uint32_t kMgr = 0x81000000u, kEntries = 0x81000100u, kObject = 0x81010000u,
                   kMesh = 0x81100000u, kMat = 0x81100100u, kIdx = 0x81110000u,
                   kVerts = 0x81120000u, kUvs = 0x81130000u, kFrameTop = 0x817FFF00u;
constexpr int32_t kTex = 1;

void setup(bool textured) {
  runtime_reset();
  gx_reset();
  W32(draw2d::kTextureManager, kMgr);
  W32(kMgr + tm::kEntries, kEntries);
  W32(kMgr + tm::kCount, 2);
  const uint32_t e = kEntries + kTex * te::kSize;
  hle_GXInitTexObj(kObject, 0x81200000u, 64, 64, 6, 0, 0, 0);
  W32(e + te::kTexObject, kObject);
  W32(e + te::kKind, uint32_t(te::kKindPalette));
  W32(e + te::kWidth, 64);
  W32(e + te::kHeight, 64);
  W32(e + te::kRefs, 0x40000000u);
  W8(mesh::kMeshQuadDrawableReady, 1);
  W32(video::kVideoFrameCounter, 1);

  mem_fill(kMesh, 0, mo::kSize);
  mem_fill(kMat, 0, mm::kSize);
  for (uint32_t r = 0; r < kRows; ++r) {
    for (uint32_t q = 0; q < kCols; ++q) {
      const uint32_t v = r * kCols + q;
      WF32(kVerts + 12 * v, float(q));
      WF32(kVerts + 12 * v + 4, float(r));
      WF32(kVerts + 12 * v + 8, 0.0f);
      WF32(kUvs + 8 * v, float(q) / float(kCols - 1));
      WF32(kUvs + 8 * v + 4, float(r) / float(kRows - 1));
    }
  }
  uint32_t k = 0;
  for (uint32_t r = 0; r + 1 < kRows; ++r) {
    for (uint32_t q = 0; q + 1 < kCols; ++q) {
      const uint32_t a = r * kCols + q, b = a + 1, d = a + kCols, e2 = d + 1;
      for (uint32_t i : {a, b, d, d, b, e2}) W16(kIdx + 2 * k++, i);
    }
  }
  W16(kMesh + mo::kIndexCount, kIndices);
  W32(kMesh + mo::kIndices, kIdx);
  W16(kMesh + mo::kVertexCount, kVertices);
  W32(kMesh + mo::kVertices, kVerts);
  W32(kMesh + mo::kUvs, kUvs);
  W32(kMesh + mo::kColour, 0xFF8040C0u);
  W8(kMesh + mo::kColourDirty, 1);
  W32(kMesh + mo::kMaterial, kMat);
  W32(kMat + mm::kTexture, textured ? uint32_t(kTex) : 0u);
}

void run(benchmark::State& st, bool textured) {
  setup(textured);
  Ctx c = bench_caller_ctx();
  c.r[1] = kFrameTop;
  c.r[2] = flow::kSda2Base;
  c.r[13] = flow::kSdaBase;
  c.msr = kMsrEE;
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    st.ResumeTiming();
    mesh::mesh_draw(&c, kMesh, 1u);
  }
  const GxDraws& draws = gx_draws();
  st.counters["indices_per_draw"] = double(kIndices);
  st.counters["bytes_per_draw"] = draws.empty() ? 0.0 : double(draws.back().bytes);
  gx_reset();
}

void BM_MeshDraw_Textured1000Vertices(benchmark::State& st) { run(st, true); }
BENCHMARK(BM_MeshDraw_Textured1000Vertices)->Unit(benchmark::kMicrosecond);

void BM_MeshDraw_Untextured1000Vertices(benchmark::State& st) { run(st, false); }
BENCHMARK(BM_MeshDraw_Untextured1000Vertices)->Unit(benchmark::kMicrosecond);
}  // namespace
