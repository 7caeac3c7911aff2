// The benchmarks' particle system with all 1,024 slots live.
#pragma once
#include <cstdint>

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

// Four mixed kinds (1-4): gravity with the colour ramp, grow-and-fade with jitter, ground bounce
// with the grey fade, additive with the speed fade; the camera projects screen x = 320 + 10 x,
// y = 240 - 10 y. The texture manager's load, info and bind and the kind-mesh set build are host
// stubs (other subsystems' work).
namespace bench_particles {
inline constexpr float kGround = -100.0f;
inline constexpr uint16_t kFlags[4] = {0x0010 | 0x0800, 0x0004 | 0x0002, 0x0010 | 0x2000,
                                       0x0001 | 0x1000};
inline constexpr int32_t kModes[4] = {0, 2, 3, 0};

// Particle i's start: a grid across the view, a small velocity, life 1,000 of 1,000.
struct Start {
  float x, y, z, vx, vy, vz;
};
inline Start start_of(uint32_t i) {
  return {float(i % 32) * 2.0f - 31.0f,
          float(i / 32) * 1.25f - 20.0f,
          2.0f + float(i % 3),
          0.01f * float(i % 7) - 0.03f,
          0.02f,
          -0.005f * float(i % 5)};
}

// The system's image constants, the view, the camera and the four kinds.
inline void constants() {
  using namespace effects;
  namespace pk = particle_kind;
  namespace cam = math::camera_record;
  WF32(kImgParticleDead, 0.0f);
  WF32(kImgHalf, 0.5f);
  WF32(kImgRandScale, 1.0f / 32768.0f);
  WF64(kImgIntBias, 4503601774854144.0);
  bench_put_floats(kImgRampRed, {255.0f, -100.0f, 200.0f, 80.5f, 50.0f, 33.3f, 255.0f});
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
  WF32(flow::kGameRecord + flow::game_record::kFloorHeight, kGround);
  WF32(draw2d::kImgEffectCellSize, 32.0f);
  WF32(draw2d::kImgEffectCellInset, 1.0f);
  WF32(draw2d::kImgEffectSpriteScale, 0.5f);
  WF32(draw2d::kImgEffectNearDepth, 0.0f);
  WF32(draw2d::kImgEffectScreenEdge, 0.0f);
  WF32(draw2d::kImgEffectOrthoNear, 0.01f);
  WF32(draw2d::kImgEffectAxisAngleLow, -0.01f);
  // The camera: screen x = 320 + 10 x, y = 240 - 10 y, depth 0.5; eye at z = -10 looking +z.
  const uint32_t cm = math::kMainCamera;
  const float w2s[16] = {10, 0, 0, 0, 0, -10, 0, 0, 0, 0, 0, 0, 320, 240, 0.5f, 1};
  for (uint32_t i = 0; i < 16; ++i) WF32(cm + cam::kWorldToScreen + 4 * i, w2s[i]);
  bench_put_floats(cm + cam::kPosition, {0.0f, 0.0f, -10.0f});
  bench_put_floats(cm + cam::kAxisZ, {0.0f, 0.0f, -1.0f});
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
}

inline void stubs(BenchStubs& s) {
  s.add(draw2d::texture_load.addr, bench_stub::one);
  s.add(draw2d::texture_handle_clear.addr, bench_stub::texture_info_64);
  s.add(draw2d::texture_bind.addr, bench_stub::one);
  s.add(mesh::mesh_kind_set_build.addr, bench_stub::nothing);  // the kind meshes
}

// particle_system_init on the game's heaps, then every slot live.
inline void fill(Ctx* c) {
  namespace pt = effects::particle;
  effects::particle_system_init(c);
  const uint32_t b = R32(effects::kParticleSystemBlock);
  for (uint32_t i = 0; i < effects::particle_system_block::kSlots; ++i) {
    const uint32_t p = b + pt::kSize * i;
    const Start s = start_of(i);
    W32(p + pt::kKind, 1 + i % 4);
    bench_put_floats(p + pt::kPosition, {s.x, s.y, s.z, s.vx, s.vy, s.vz, 1.0f, 1.5f, 1.0f, 1.0f});
    W32(p + pt::kColour, 0xFF8040FFu);
    bench_put_floats(p + pt::kLifeTotal, {1000.0f, 1000.0f, 0.5f, 0.99f, 0.0f, 0.0f});
  }
}
}  // namespace bench_particles
