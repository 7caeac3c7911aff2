// One frame of the spawner with its 250 instance slots full: spawner_update over 200 texture
// instances (every other one following an owner) and 50 resource-record instances, all fading,
// with the real count-down, owner matrices, view test and fade arithmetic. The spawner, its
// slots, scene nodes and meshes are laid out in guest memory directly; the lifetimes are long
// enough that nothing expires while the benchmark runs. Counter: live instances per frame.
#include <benchmark/benchmark.h>

#include "bench/bench_ctx.h"
#include "game/definitions/spawner.h"
#include "game/flow/main_module.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"

namespace {
namespace S = defs::spawner_state;
namespace I = defs::spawner_instance;
namespace N = sys::scene_node;
namespace MO = mesh::mesh_object;
namespace MR = sys::media_record;

constexpr uint32_t kState = 0x81000000u, kSlots = 0x81001000u, kNodes = 0x81010000u,
                   kMeshes = 0x81030000u, kMaterials = 0x81040000u, kOwners = 0x81050000u,
                   kFrameTop = 0x817FFF00u;
constexpr int32_t kRecordInstances = 50;

void put_translation(uint32_t m, float x, float y, float z) {
  mem_fill(m, 0, 64);
  for (uint32_t k = 0; k < 4; ++k) WF32(m + 20 * k, 1.0f);
  WF32(m + 48, x);
  WF32(m + 52, y);
  WF32(m + 56, z);
}

void setup() {
  runtime_reset();
  WF32(defs::kImgSpawnerZero, 0.0f);
  WF32(defs::kImgSpawnerStep, 1.0f / 60.0f);
  WF32(defs::kImgSpawnerFraction, 0.5f);
  WF32(defs::kImgSpawnerFadeScale, 2.0f);
  WF64(defs::kImgSpawnerU32Bias, 4503599627370496.0);
  WF32(math::kImgOne, 1.0f);
  mem_fill(kState, 0, S::kSize);
  W32(defs::kSpawnerStatePtr, kState);
  const uint32_t rec = sys::kFrameAnimationTable;
  W32(rec + MR::kFrameCount, 1);
  WF32(rec + MR::kFrameTime, 0.1f);
  for (int32_t i = 0; i < S::kSlotCount; ++i) {
    const uint32_t slot = kSlots + I::kSize * uint32_t(i), node = kNodes + N::kSize * uint32_t(i);
    const uint32_t mesh = kMeshes + 0x40 * uint32_t(i) * 2, mat = kMaterials + 0x50 * uint32_t(i);
    W32(kState + S::kSlots + 4 * uint32_t(i), slot);
    mem_fill(slot, 0, I::kSize);
    mem_fill(node, 0, N::kSize);
    mem_fill(mesh, 0, MO::kSize);
    mem_fill(mat, 0, mesh::mesh_material::kSize);
    W32(mesh + MO::kMaterial, mat);
    W32(mesh + MO::kColour, 0xFFFFFFFFu);
    WF32(mesh + MO::kRadius, 2.0f);
    put_translation(node + N::kMatrix, float(i), 1.0f, 50.0f);
    W32(node + N::kMesh, mesh);
    W32(slot + I::kResource, node);
    W32(slot + I::kState, i < kRecordInstances ? 1u : 0u);
    WF32(slot + I::kLifetime, 1.0e6f);
    WF32(slot + I::kTimeLeft, 4.0e5f);
    W8(slot + I::kBrightness, 255);
    W8(slot + I::kSpawnBrightness, 255);
    if (i % 2 == 1) {
      const uint32_t owner = kOwners + N::kSize * uint32_t(i);
      mem_fill(owner, 0, N::kSize);
      put_translation(owner + N::kMatrix, 0.0f, float(i), 0.0f);
      put_translation(slot + I::kLocal, 1.0f, 0.0f, 0.0f);
      W32(slot + I::kOwner, owner);
    }
  }
}

void BM_SpawnerUpdate_250Live(benchmark::State& st) {
  setup();
  Ctx c = bench_caller_ctx();
  c.r[1] = kFrameTop;
  c.r[2] = flow::kSda2Base;
  c.r[13] = flow::kSdaBase;
  c.msr = kMsrEE;
  defs::spawner_update(&c);  // the first frame applies the fade level; later ones only compute
  for (auto _ : st) defs::spawner_update(&c);
  int live = 0;
  for (int32_t i = 0; i < S::kSlotCount; ++i)
    live += R32(kSlots + I::kSize * uint32_t(i) + I::kState) != uint32_t(I::kFree);
  st.counters["live"] = live;
}
BENCHMARK(BM_SpawnerUpdate_250Live)->Unit(benchmark::kMicrosecond);
}  // namespace
