// Shattering one panel: the shot entry on a 40 x 30 panel, through the real corner ordering,
// frames, grid, break propagation and shard launch, with the game's heap, lists, math and C
// runtime. The cue, the instance release and the particle system (cone and shard spawns) are
// host stubs: they are other subsystems' work and only counted here. The kind-mesh set is laid
// out once, as its build leaves it; its list and key array are reused from shatter to shatter,
// as in the game. Beside it the fixed 2 x 2 layout of the build (64 pyramid shards).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_support.h"
#include "formats/game/mesh/shard_blocks.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/game_mode.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/mesh/kind_mesh_builders.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/panel_shatter.h"
#include "game/sound/sound_facade.h"
#include "game/system/lists.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"

namespace {
namespace ks = mesh::mesh_kind_set;
namespace node = sys::scene_node;

constexpr uint32_t kPanel = 0x81600000u, kPanelMesh = 0x81601000u, kVertices = 0x81602000u,
                   kHit = 0x81603000u, kDirection = 0x81603010u, kBehaviour = 0x81604000u,
                   kCorners = 0x81605000u, kSet = 0x81610000u, kMeshes = 0x81620000u;

uint32_t g_spawned = 0;
void stub_spawn(Ctx* c) {
  ++g_spawned;
  c->r[3] = 1;
}

// The image constants, the kinds' reference points, the neighbour push's jump table, the math
// module's constants and the kind-mesh set with a list, a key array, its life table and meshes.
void setup(Ctx* c, BenchStubs& stubs) {
  bench_memory_reset();

  WF32(mesh::kImgMeshKindScale, 1.0f);
  WF32(mesh::kImgKindUvBias, 0.5f);
  WF32(mesh::kImgShatterConeA, 2.5f);
  WF32(mesh::kImgShatterConeB, 0.75f);
  WF32(mesh::kImgShatterFrameLimit, -4.0f);
  WF32(mesh::kImgShatterNoKey, -1.0f);
  WF32(mesh::kImgShatterCellSize, 10.0f);
  WF32(mesh::kImgShatterCellGoal, 20.0f);
  WF32(mesh::kImgKindOutlineZ, 0.0f);
  WF32(mesh::kImgKindOutlineLow, -0.5f);
  WF32(mesh::kImgShatterFar, 2.0f);
  WF32(mesh::kImgShatterSpeed, 0.125f);
  WF32(mesh::kImgShatterAxisTolerance, 0.001f);
  WF32(mesh::kImgShatterMinStart, 1.0e6f);
  WF32(mesh::kImgShatterMaxStart, -1.0e6f);
  static constexpr float kUv[16][2] = {
      {-0.4f, -0.1f}, {-0.3f, -0.4f}, {0.0f, -0.4f},  {0.3f, -0.4f},  {0.4f, -0.1f}, {-0.3f, 0.4f},
      {-0.2f, 0.1f},  {0.0f, -0.1f},  {0.15f, -0.2f}, {0.25f, -0.1f}, {0.2f, 0.1f},  {0.1f, 0.05f},
      {0.4f, 0.25f},  {-0.1f, 0.2f},  {0.1f, 0.4f},   {0.35f, 0.4f}};
  for (uint32_t k = 0; k < 16; ++k)
    bench_put_floats(mesh::kMeshKindUvOffsets + 8 * k, {kUv[k][0], kUv[k][1]});
  shatter_test::put_neighbour_table();

  WF32(math::kImgZero, 0.0f);
  WF32(math::kImgOne, 1.0f);
  WF32(math::kImgMinusOne, -1.0f);
  WF32(math::kImgUnitTolerance, 1.0e-6f);
  WF32(math::kImgParallelTolerance, 1.0e-5f);
  WF32(math::kImgTurnSameThreshold, 1.0e-6f);
  bench_put_floats(math::kImgCameraHeadingRef, {0.0f, 0.0f, 1.0f});

  W32(mesh::kMeshKindSetPtr, kSet);
  W32(kSet + ks::kEntryList, sys::list_create(c, 64u, 1, 1));
  W32(kSet + ks::kSlotArray, sys::mem_alloc(c, 256u, 7));
  W32(kSet + ks::kSlotCapacity, 64);
  for (uint32_t i = 0; i < ks::kFloatTableCount; ++i)
    WF32(kSet + ks::kFloatTable + 4 * i, 10.0f + float(i));
  for (uint32_t k = 0; k < 16; ++k) W32(kSet + ks::kFlatMeshes + 4 * k, kMeshes + 0x100 * k);
  for (uint32_t j = 0; j < 64; ++j)
    W32(kSet + ks::kPyramidMeshes + 4 * j, kMeshes + 0x1000 + 0x100 * j);

  stubs.add(sound::sound_play_cue.addr, bench_stub::zero);
  stubs.add(sys::instance_detach.addr, bench_stub::zero);
  stubs.add(effects::particle_spawn_cone_default.addr, bench_stub::nothing);
  stubs.add(effects::particle_spawn_with_instance.addr, stub_spawn);

  // A 40 x 30 panel (its vertices out of outline order), turned a quarter about z and moved,
  // shot near its centre; not the play scene, so no break award.
  static constexpr float kM[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 200, 300, 1};
  for (uint32_t i = 0; i < 16; ++i) WF32(kPanel + node::kMatrix + 4 * i, kM[i]);
  W32(kPanel + node::kMesh, kPanelMesh);
  W32(kPanel + node::kBlock, 0);
  W16(kPanelMesh + mesh::mesh_object::kVertexCount, 4);
  W32(kPanelMesh + mesh::mesh_object::kVertices, kVertices);
  W32(kPanelMesh + mesh::mesh_object::kShape, 0);
  bench_put_floats(kVertices, {0, 0, 0, 40, 30, 0, 40, 0, 0, 0, 30, 0});
  bench_put_floats(kHit, {113, 221, 300});
  bench_put_floats(kDirection, {0, 0, -1});
  W32(flow::kCurrentScene, 3);
}

void finish(benchmark::State& st, uint64_t shatters) {
  st.counters["shards_per_shatter"] = shatters ? double(g_spawned) / double(shatters) : 0.0;
}

// The whole entry: cue, panel release, corners into world space, cone, build and launch.
void BM_PanelShatter(benchmark::State& st) {
  Ctx c = bench_guest_ctx();
  BenchStubs stubs;
  setup(&c, stubs);
  g_spawned = 0;
  uint64_t n = 0;
  for (auto _ : st) {
    mesh::procedural_effect_create(&c, kPanel, kHit, kDirection, kBehaviour);
    ++n;
  }
  finish(st, n);
}
BENCHMARK(BM_PanelShatter)->Unit(benchmark::kMicrosecond);

// The build alone with the fixed 2 x 2 layout: every one of the 64 pyramid shards flies.
void BM_ShatterBuildFixedLayout(benchmark::State& st) {
  Ctx c = bench_guest_ctx();
  BenchStubs stubs;
  setup(&c, stubs);
  bench_put_floats(kCorners, {0, 0, 0, 30, 0, 0, 30, 40, 0, 0, 40, 0});
  bench_put_floats(kHit, {10, 25, 0});
  g_spawned = 0;
  uint64_t n = 0;
  for (auto _ : st) {
    mesh::shatter_build(&c, kCorners, kHit, 1);
    ++n;
  }
  finish(st, n);
}
BENCHMARK(BM_ShatterBuildFixedLayout)->Unit(benchmark::kMicrosecond);
}  // namespace
