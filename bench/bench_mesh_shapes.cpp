// The shape builder's heaviest path: the welded-polyhedron record of a closed 200-face mesh (a
// banded sphere of 102 shared vertices), rebuilt into the record attached to the mesh as the
// mesh tables do, with every neighbour (weld tables, vector routines, bounds, heap) translated.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_support.h"
#include "game/flow/main_module.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/mesh/object_shapes.h"
#include "game/system/weld_tables.h"
#include "runtime/guest.h"

namespace {
namespace mo = mesh::mesh_object;
constexpr uint32_t kMesh = 0x81200000, kVerts = 0x81201000, kIndices = 0x81204000;

Ctx bench_ctx() {
  bench_arenas();
  WF32(math::kImgZero, 0.0f);
  WF32(math::kImgOne, 1.0f);
  WF32(math::kImgMinusOne, -1.0f);
  WF32(math::kImgUnitTolerance, 1e-5f);
  WF32(math::kImgBoundsMinStart, 1e30f);
  WF32(math::kImgBoundsMaxStart, -1e30f);
  WF32(mesh::kImgMeshUnit, 1.0f);
  WF32(mesh::kImgQuadZ, -1.0f);
  Ctx c = bench_caller_ctx();
  c.r[1] = 0x817FFF00;
  c.r[2] = flow::kSda2Base;
  c.r[13] = flow::kSdaBase;
  return c;
}

// A sphere of `bands` latitude bands and `segments` longitudes: two poles, shared ring vertices,
// 2 x segments x (bands - 1) faces. 10 segments and 11 bands give 200 faces over 102 vertices.
uint32_t put_sphere_mesh(uint32_t segments, uint32_t bands) {
  const float kPi = 3.14159265f;
  uint32_t v = 0;
  auto put = [&](float x, float y, float z) {
    WF32(kVerts + 12 * v, x), WF32(kVerts + 12 * v + 4, y), WF32(kVerts + 12 * v + 8, z);
    return v++;
  };
  const uint32_t top = put(0, 1, 0);
  for (uint32_t b = 1; b < bands; ++b) {
    const float t = kPi * float(b) / float(bands);
    for (uint32_t s = 0; s < segments; ++s) {
      const float p = 2 * kPi * float(s) / float(segments);
      put(std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p));
    }
  }
  const uint32_t bottom = put(0, -1, 0);
  uint32_t n = 0;
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    W16(kIndices + 2 * n, a), W16(kIndices + 2 * n + 2, b), W16(kIndices + 2 * n + 4, c);
    n += 3;
  };
  auto ring = [&](uint32_t b, uint32_t s) { return 1 + (b - 1) * segments + s % segments; };
  for (uint32_t s = 0; s < segments; ++s) tri(top, ring(1, s + 1), ring(1, s));
  for (uint32_t b = 1; b + 1 < bands; ++b)
    for (uint32_t s = 0; s < segments; ++s) {
      tri(ring(b, s), ring(b, s + 1), ring(b + 1, s));
      tri(ring(b + 1, s), ring(b, s + 1), ring(b + 1, s + 1));
    }
  for (uint32_t s = 0; s < segments; ++s) tri(bottom, ring(bands - 1, s), ring(bands - 1, s + 1));
  mem_fill(kMesh, 0, mo::kSize);
  W16(kMesh + mo::kVertexCount, v);
  W32(kMesh + mo::kVertices, kVerts);
  W16(kMesh + mo::kIndexCount, n);
  W32(kMesh + mo::kIndices, kIndices);
  return n / 3;
}

void BM_ShapeBuildPolyhedron200(benchmark::State& st) {
  Ctx c = bench_ctx();
  // The work tables as the mesh layer makes them at boot.
  W32(mesh::kShapeWorkRecords, sys::resource_record_alloc(&c, 3072));
  W32(mesh::kShapeWorkRecords + 4, sys::resource_record_alloc(&c, 3072));
  W32(mesh::kShapeWorkRecords + 8, sys::resource_record_alloc(&c, 1024));
  const uint32_t faces = put_sphere_mesh(10, 11);
  if (faces != 200 || mesh::object_shape_build(&c, kMesh, mesh::kShapePolyhedron, 1) == 0) {
    st.SkipWithError("no shape record");
    return;
  }
  for (auto _ : st) {
    benchmark::DoNotOptimize(mesh::object_shape_build(&c, kMesh, mesh::kShapePolyhedron, 1));
    benchmark::ClobberMemory();
  }
  namespace H = math::collision_hull;
  const uint32_t hull = R32(kMesh + mo::kShape) + H::kBlockHull;
  st.counters["vertices"] = R16(hull + H::kVertexCount);
  st.counters["edges"] = R16(hull + H::kEdgeCount);
  st.counters["normals"] = R16(hull + H::kNormalCount);
  st.counters["faces"] = R16(hull + H::kFaceCount);
}
BENCHMARK(BM_ShapeBuildPolyhedron200)->Unit(benchmark::kMicrosecond);
}  // namespace
