// One frame of the particle system with all 1,024 slots live, in four mixed kinds (gravity with
// the colour ramp, grow-and-fade with jitter, ground bounce with the grey fade, additive with
// the speed fade): the per-frame update, which steps every particle and adds its sprite to an
// effect list through the camera projection, then the draws of the two particle lists, with
// the game's heap, lists, math and C runtime and the GX recorder. The texture manager's load,
// info and bind and the kind-mesh set build are host stubs (other subsystems' work). One iteration
// is one frame.
//
// Beside it the same frame written as plain host C++ on host floats: the same steps per
// particle, the sprite projected and its four corners appended to a host vertex array, and the
// array walked once as the draw would. The share of a 16.67 ms frame is the time / 16,667 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "game/draw2d/effect_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/vector.h"
#include "game/mesh/kind_mesh_set.h"
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "runtime/table.h"
#include "sdk/gx/gx.h"
#include "sdk/os/arena.h"

namespace {
using namespace effects;
namespace pt = particle;
namespace pk = particle_kind;
namespace blk = particle_system_block;
namespace cam = math::camera_record;

constexpr uint32_t kSlots = blk::kSlots;
constexpr float kDt = 1.0f / 60.0f, kGround = -100.0f;
constexpr uint16_t kFlags[4] = {0x0010 | 0x0800, 0x0004 | 0x0002, 0x0010 | 0x2000, 0x0001 | 0x1000};
constexpr int32_t kModes[4] = {0, 2, 3, 0};

HostFn g_saved[4];
void stub_texture_load(Ctx* c) { c->r[3] = 1; }
void stub_texture_info(Ctx* c) {
  W32(c->r[4] + draw2d::texture_info::kWidth, 64);
  W32(c->r[4] + draw2d::texture_info::kHeight, 64);
  c->r[3] = 1;
}
void stub_texture_bind(Ctx* c) { c->r[3] = 1; }
void stub_void(Ctx*) {}

void put_floats(uint32_t a, std::initializer_list<float> v) {
  for (float f : v) WF32(a, f), a += 4;
}

// Particle i's start: a grid across the view, a small velocity, life 1,000 of 1,000.
struct Start {
  float x, y, z, vx, vy, vz;
};
Start start_of(uint32_t i) {
  return {float(i % 32) * 2.0f - 31.0f,
          float(i / 32) * 1.25f - 20.0f,
          2.0f + float(i % 3),
          0.01f * float(i % 7) - 0.03f,
          0.02f,
          -0.005f * float(i % 5)};
}

void setup(Ctx* c) {
  runtime_reset();
  mem_reset();
  gx_reset();
  hle_OSSetMEM1ArenaLo(0x80400000);
  hle_OSSetMEM1ArenaHi(0x81000000);
  hle_OSSetMEM2ArenaLo(kMem2Base);
  hle_OSSetMEM2ArenaHi(0x93000000);
  WF32(kImgParticleDead, 0.0f);
  WF32(kImgHalf, 0.5f);
  WF32(kImgRandScale, 1.0f / 32768.0f);
  WF64(kImgIntBias, 4503601774854144.0);
  put_floats(kImgRampRed, {255.0f, -100.0f, 200.0f, 80.5f, 50.0f, 33.3f, 255.0f});
  WF32(kImgRampLow, 0.3f);
  WF32(kImgRampHigh, 0.8f);
  WF32(kImgByteMax, 255.0f);
  WF32(kImgSpeedFadeBase, 0.2f);
  WF32(kImgSpeedFadeSlope, 0.8f);
  WF32(kImgOne, 1.0f);
  WF32(kImgGravity, -0.05f);
  WF32(kImgJitterScale, 0.02f);
  WF32(kImgJitterOffset, 0.01f);
  WF32(kImgJitterScaleY, 0.03f);
  WF32(kImgTwo, 2.0f);
  WF32(kImgSparkleSize, 0.3f);
  WF32(math::kImgZero, 0.0f);
  WF32(math::kImgOne, 1.0f);
  WF32(flow::kViewWidth, 640.0f);
  WF32(flow::kViewHeight, 480.0f);
  WF32(flow::kGameRecord + flow::game_record::kFloat24, kGround);
  WF32(draw2d::kF318, 32.0f);
  WF32(draw2d::kF31C, 1.0f);
  WF32(draw2d::kF328, 0.5f);
  WF32(draw2d::kF32C, 0.0f);
  WF32(draw2d::kF330, 0.0f);
  WF32(draw2d::kF334, 0.01f);
  WF32(draw2d::kF338, -0.01f);
  // The camera: screen x = 320 + 10 x, y = 240 - 10 y, depth 0.5; eye at z = -10 looking +z.
  const uint32_t cm = math::kMainCamera;
  const float w2s[16] = {10, 0, 0, 0, 0, -10, 0, 0, 0, 0, 0, 0, 320, 240, 0.5f, 1};
  for (uint32_t i = 0; i < 16; ++i) WF32(cm + cam::kWorldToScreen + 4 * i, w2s[i]);
  put_floats(cm + cam::kPosition, {0.0f, 0.0f, -10.0f});
  put_floats(cm + cam::kAxisZ, {0.0f, 0.0f, -1.0f});
  WF32(cm + cam::kFovCrossTan, 1.0f);
  WF32(cm + cam::kFovTan, 1.0f);
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t r = kParticleKindTable + pk::kSize * (k + 1);
    W16(r + pk::kUpdateFlags, kFlags[k]);
    W32(r + pk::kBehaviourMode, uint32_t(kModes[k]));
    W8(r + pk::kImage, uint8_t(k));
    W8(r + pk::kDrawBytes, 1);
    W8(r + pk::kDrawBytes + 1, 1);
    W32(r + pk::kBehaviour, 0);
  }
  g_saved[0] = fn_override(draw2d::texture_load.addr, stub_texture_load);
  g_saved[1] = fn_override(draw2d::texture_handle_clear.addr, stub_texture_info);
  g_saved[2] = fn_override(draw2d::texture_bind.addr, stub_texture_bind);
  g_saved[3] = fn_override(mesh::mesh_kind_set_build.addr, stub_void);  // the kind meshes
  particle_system_init(c);
  const uint32_t b = R32(kParticleSystemBlock);
  for (uint32_t i = 0; i < kSlots; ++i) {
    const uint32_t p = b + pt::kSize * i;
    const Start s = start_of(i);
    W32(p + pt::kKind, 1 + i % 4);
    put_floats(p + pt::kPosition, {s.x, s.y, s.z, s.vx, s.vy, s.vz, 1.0f, 1.5f, 1.0f, 1.0f});
    W32(p + pt::kColour, 0xFF8040FFu);
    put_floats(p + pt::kLifeTotal, {1000.0f, 1000.0f, 0.5f, 0.99f, 0.0f, 0.0f});
  }
}

void finish() {
  fn_override(draw2d::texture_load.addr, g_saved[0]);
  fn_override(draw2d::texture_handle_clear.addr, g_saved[1]);
  fn_override(draw2d::texture_bind.addr, g_saved[2]);
  fn_override(mesh::mesh_kind_set_build.addr, g_saved[3]);
  gx_reset();
}

void BM_ParticleFrame_Translated(benchmark::State& st) {
  Ctx c = bench_guest_ctx();
  setup(&c);
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    st.ResumeTiming();
    particle_system_update(&c, 0, kDt);
    particle_effects_draw_first(&c);
    particle_effects_draw_second(&c);
  }
  st.counters["draws_per_frame"] = double(gx_draws().size());
  finish();
}
BENCHMARK(BM_ParticleFrame_Translated)->Unit(benchmark::kMicrosecond);

// The same frame on host floats.
struct HostParticle {
  uint32_t kind, colour;
  float pos[3], vel[3], size_a, size_b, scale_a, scale_b, total, left, bounce, drag;
};
struct HostVertex {
  float x, y, z;
  uint32_t colour;
  float s, t;
};

void BM_ParticleFrame_PlainHost(benchmark::State& st) {
  std::vector<HostParticle> ps(kSlots);
  for (uint32_t i = 0; i < kSlots; ++i) {
    const Start s = start_of(i);
    ps[i] = {1 + i % 4,
             0xFF8040FFu,
             {s.x, s.y, s.z},
             {s.vx, s.vy, s.vz},
             1.0f,
             1.5f,
             1.0f,
             1.0f,
             1000.0f,
             1000.0f,
             0.5f,
             0.99f};
  }
  std::vector<HostVertex> verts;
  verts.reserve(4 * kSlots);
  uint32_t seed = 1;
  const auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 16) & 0x7FFF);
  };
  double sink = 0;
  for (auto _ : st) {
    verts.clear();
    for (HostParticle& p : ps) {
      if (p.left == 0.0f) continue;
      const uint16_t flags = kFlags[p.kind - 1];
      if (kDt >= p.left) {
        p.left = 0.0f;
        continue;
      }
      p.left -= kDt;
      const float old_y = p.pos[1];
      const float s = flags & 0x1000 ? 0.2f + 0.8f * (p.left / p.total) : 1.0f;
      for (int k = 0; k < 3; ++k) p.pos[k] += p.vel[k] * (kDt * s);
      if (flags & 0x0010) p.vel[1] += -0.05f * kDt;
      for (float& v : p.vel) v *= p.drag;
      const int32_t mode = kModes[p.kind - 1];
      if (mode == 2) {
        for (int k = 0; k < 3; ++k)
          p.vel[k] += k == 1 ? rnd() * (1.0f / 32768.0f) * 0.03f - 0.02f
                             : rnd() * (1.0f / 32768.0f) * 0.02f - 0.01f;
      } else if (mode == 3 && old_y >= kGround && p.pos[1] < kGround) {
        p.pos[1] = kGround + (kGround - p.pos[1]);
        p.vel[1] = -p.vel[1];
        for (float& v : p.vel) v *= p.bounce;
      }
      if (flags & 0x0800) {
        const float f = p.left / p.total;
        const auto ch = [f](float a, float b) { return uint32_t(a + b * f) & 0xFF; };
        p.colour =
            0xFF000000u | ch(255.0f, -100.0f) << 16 | ch(200.0f, 80.5f) << 8 | ch(50.0f, 33.3f);
      } else if (flags & 0x2000) {
        uint32_t v = uint32_t((255.0f * p.left) / p.total);
        v |= v * 256;
        p.colour = v | v * 65536;
      }
      float a = p.size_a * p.scale_a, b = p.size_b * p.scale_b;
      if ((flags & 0x0002) && p.left < 1.0f) a *= p.left, b *= p.left;
      const float age = p.total - p.left;
      if ((flags & 0x0004) && age < 0.5f) a *= age * 2.0f, b *= age * 2.0f;
      // The camera projection and the sprite's four corners.
      const float x = 320.0f + 10.0f * p.pos[0], y = 240.0f - 10.0f * p.pos[1], z = 0.5f;
      const float d = p.pos[2] + 10.0f;
      const float hw = (0.5f * 640.0f * a) / d, hh = (0.5f * 480.0f * b) / d;
      if (x < 0.0f || x > 640.0f || y < 0.0f || y > 480.0f) continue;
      verts.push_back({x - hw, y - hh, z, p.colour, 0.0f, 0.0f});
      verts.push_back({x + hw, y - hh, z, p.colour, 1.0f, 0.0f});
      verts.push_back({x + hw, y + hh, z, p.colour, 1.0f, 1.0f});
      verts.push_back({x - hw, y + hh, z, p.colour, 0.0f, 1.0f});
    }
    for (const HostVertex& v : verts) sink += v.x + v.y + v.s;  // the draw's walk
    benchmark::DoNotOptimize(sink);
  }
  st.counters["vertices_per_frame"] = double(verts.size());
}
BENCHMARK(BM_ParticleFrame_PlainHost)->Unit(benchmark::kMicrosecond);
}  // namespace
