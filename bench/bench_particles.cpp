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
// Both frames start each iteration from the same particles (restored outside the timing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_particle_setup.h"
#include "bench/bench_support.h"
#include "game/effects/particle_system.h"
#include "sdk/gx/gx.h"

namespace {
using namespace effects;
using bench_particles::kFlags;
using bench_particles::kGround;
using bench_particles::kModes;
using bench_particles::Start;
using bench_particles::start_of;

constexpr uint32_t kSlots = particle_system_block::kSlots;
constexpr float kDt = 1.0f / 60.0f;

void BM_ParticleFrame_Translated(benchmark::State& st) {
  Ctx c = bench_guest_ctx();
  bench_memory_reset();
  bench_particles::constants();
  BenchStubs stubs;
  bench_particles::stubs(stubs);
  bench_particles::fill(&c);
  // Every frame starts from the filled pool: off-screen sprites free their slots and the
  // particles drift, so without it later frames would do less work than the first.
  const uint32_t pool = R32(kParticleSystemBlock) + particle_system_block::kPool;
  std::vector<uint8_t> start(particle_system_block::kPoolSize);
  mem_read_block(pool, start.data(), uint32_t(start.size()));
  for (auto _ : st) {
    st.PauseTiming();
    gx_reset();
    mem_write_block(pool, start.data(), uint32_t(start.size()));
    st.ResumeTiming();
    particle_system_update(&c, 0, kDt);
    particle_effects_draw_first(&c);
    particle_effects_draw_second(&c);
  }
  st.counters["draws_per_frame"] = double(gx_draws().size());
  gx_reset();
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
  // Every frame starts from the same particles, as the translated frame does.
  const std::vector<HostParticle> start = ps;
  for (auto _ : st) {
    st.PauseTiming();
    ps = start;
    st.ResumeTiming();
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
