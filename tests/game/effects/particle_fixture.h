// Shared set-up of the particle tests: the image constants, a kind table, a block in guest
// memory without running init, and helpers to place particles and to draw rand from a queue.
#pragma once
#include <cstdint>
#include <deque>

#include "game/draw2d/effect_lists.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_heap.h"
#include "tests/support/vecmat.h"

namespace particle_test {
namespace blk = effects::particle_system_block;
namespace pt = effects::particle;
namespace pk = effects::particle_kind;

inline constexpr uint32_t kBlock = 0x80800000u;  // a block placed by the tests
inline constexpr uint32_t kSettingWord = flow::kGameSettings + flow::game_settings::kProgress;

inline uint32_t slot(uint32_t i) { return kBlock + pt::kSize * i; }
inline uint32_t kind_rec(uint32_t k) { return effects::kParticleKindTable + pk::kSize * k; }

// The game's int-to-float steps, for expected values.
inline float rf(uint32_t r) { return float(int32_t(r)); }

class ParticleTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using namespace effects;
    put_f32(kImgMeshKindBase, 0.25f);
    put_f32(kImgMeshKindStep, 0.75f);
    put_f32(kImgParticleDead, 0.0f);
    put_f32(kImgHalf, 0.5f);
    put_f32(kImgRandScale, 1.0f / 32768.0f);
    put_f32(kImgHitScale, 1.5f);
    put_f32(kImgHitLifetime, 3.0f);
    put_f64(kImgIntBias, 4503601774854144.0);
    put_f32(kImgMinusOne, -1.0f);
    put_f32(kImgSparkleSize, 0.3f);
    put_f32(kImgTrailSpeed, 0.2f);
    put_f32(kImgRampLow, 0.3f);
    put_f32(kImgScreenDepth, 0.125f);
    put_f32(kImgRampHigh, 0.8f);
    put_floats(kImgRampRed, {255.0f, -100.0f, 200.0f, 80.5f, 50.0f, 33.3f, 255.0f});
    put_f32(kImgSpeedFadeBase, 0.2f);
    put_f32(kImgSpeedFadeSlope, 0.8f);
    put_f32(kImgOne, 1.0f);
    put_f32(kImgGravity, -0.05f);
    put_f32(kImgJitterScale, 0.02f);
    put_f32(kImgJitterOffset, 0.01f);
    put_f32(kImgJitterScaleY, 0.03f);
    put_f32(kImgReaimSpeedSlope, 1.0f / 256.0f);
    put_f32(kImgReaimAngle, 0.7f);
    put_f32(kImgTwo, 2.0f);
    put_f32(kImgSlotWalkLimit, 1.0e6f);
    put_f32(kImgDragBase, 0.9f);
    put_f32(kImgDragStep, 0.01f);
    put_f32(kImgFullTurn, 6.2831855f);
    put_f32(kImgSpinScale, 0.2f);
    put_f32(kImgSpinOffset, 0.1f);
    put_f32(kImgSpinScaleB, 0.05f);
    put_f32(kImgSpinBase, 0.02f);
    put_f32(kImgStep, 0.1f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_f32(draw2d::kEffectProjection + draw2d::effect_projection::kAspectScaled, 1.3f);
    put_f32(draw2d::kEffectProjection + draw2d::effect_projection::kFovTan, 0.9f);
    put_u32(kSettingWord, 5);
    for (uint32_t k = 0; k < 52; ++k) put_kind(k, 0, 0, 0, 0);
  }
  // A kind record with sizes 2 and 6, lifetime 10, bounce 0.5, drag 0.98, image 7 + k.
  static void put_kind(uint32_t k, uint16_t spawn_flags, uint16_t update_flags, int32_t mode,
                       uint32_t behaviour) {
    const uint32_t r = kind_rec(k);
    put_u16(r + pk::kSpawnFlags, spawn_flags);
    put_u16(r + pk::kUpdateFlags, update_flags);
    put_u32(r + pk::kBehaviourMode, uint32_t(mode));
    put_u8(r + pk::kImage, uint8_t(7 + k));
    put_u8(r + pk::kDrawBytes, 2);
    put_u8(r + pk::kDrawBytes + 1, 3);
    put_floats(r + pk::kSizeStart, {2.0f, 6.0f, 10.0f, 0.5f, 0.98f});
    put_u32(r + pk::kBehaviour, behaviour);
  }
  // The block in guest memory as init leaves it (lists 4 and 5, no stage lists), without init.
  void place_block() {
    mem_fill(kBlock, 0, blk::kSize);
    put_u32(effects::kParticleSystemBlock, kBlock);
    put_u8(kBlock + blk::kEffectListFirst, 4);
    put_u8(kBlock + blk::kEffectListSecond, 5);
    for (uint32_t i = 0; i < blk::kStageListSlots; ++i)
      put_u8(kBlock + blk::kStageEffectLists + i, 0xFF);
  }
  // A live particle of a kind in slot i.
  void live(uint32_t i, uint32_t kind, float life_left, float life_total = 10.0f) {
    put_u32(slot(i) + pt::kKind, kind);
    put_f32(slot(i) + pt::kLifeTotal, life_total);
    put_f32(slot(i) + pt::kLifeLeft, life_left);
  }
  // rand answers from the queue (then 0), counting its calls.
  std::deque<uint32_t> rolls;
  Fake rand{crt::rand, [this](Ctx* t) {
              uint32_t v = 0;
              if (!rolls.empty()) {
                v = rolls.front();
                rolls.pop_front();
              }
              t->r[3] = v;
            }};
};
}  // namespace particle_test
