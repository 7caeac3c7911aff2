// Shared set-up of the stage 6 play tests: the image constants, the row table, the animation
// records and an object in guest memory with its textures.
#pragma once
#include <cstdint>
#include <utility>

#include "game/flow/view_setup.h"
#include "game/stages/stage6.h"
#include "tests/game/stages/stage_fakes.h"

namespace stage6_test {
namespace so = stages::stage6_object;
namespace sp = stages::stage6_sprite;
namespace pc = stages::stage6_piece;
namespace rc = stages::stage6_rect;

constexpr uint32_t kObj = 0x80600000;
inline uint32_t sprite(uint32_t i, uint32_t obj = kObj) {
  return obj + so::kSprites + i * sp::kSize;
}
inline uint32_t piece(uint32_t i, uint32_t obj = kObj) {
  return obj + so::kPieces + i * so::kPieceSize;
}
inline uint32_t anim(uint32_t i, uint32_t obj = kObj) {
  return obj + so::kAnims + i * so::kAnimSize;
}
// Sprite animations: 64 x 96 frames at 10 a second; the fall 20 frames, the hit 40, the
// answer 30, the rise 40. Pieces: 32 x 32 frames, 8 of them at 16 a second.
inline constexpr int32_t kSpriteFrames[4] = {20, 40, 30, 40};

// Distinct values for every constant the stage reads, exact in binary where tests compute.
inline void put_constants() {
  using namespace stages;
  const std::pair<uint32_t, float> k[] = {
      {kImgS6Zero, 0.0f},
      {kImgS6Lead, 0.25f},
      {kImgS6LeadRate, 2.0f},
      {kImgS6One, 1.0f},
      {kImgS6RiseEnd, 1.5f},
      {kImgS6SinkRate, 1.5f},
      {kImgS6FadeRate, 510.0f},
      {kImgS6RiseBase, 0.125f},
      {kImgS6ThrowLift, 10.0f},
      {kImgS6Cooldown, 2.0f},
      {kImgS6AnswerHold, 0.75f},
      {kImgS6StartTime, 3.0f},
      {kImgS6HitHold, 0.5f},
      {kImgS6HitEnd, 1.0f},
      {kImgS6HitFade, 510.0f},
      {kImgS6FallRate, 2.0f},
      {kImgS6AimLow, 0.0625f},
      {kImgS6Mid, 0.5f},
      {kImgS6RandScale, 1.0f / 32768.0f},
      {kImgS6AimBias, -0.125f},
      {kImgS6AimHigh, 0.9375f},
      {kImgS6HeightBase, 0.25f},
      {kImgS6HeightSpread, 0.5f},
      {kImgS6LinearCoef, -3.0f},
      {kImgS6BurstZ, -5.0f},
      {kImgS6BurstSpeedA, 3.0f},
      {kImgS6BurstAngle, 0.75f},
      {kImgS6BurstSpeedB, 6.0f},
      {kImgS6FrontScale, 2.0f},
      {kImgS6SpawnSpread, 1.5f},
      {kImgS6GaugeX, 100.0f},
      {kImgS6GaugeFill, 200.0f},
      {kImgS6GaugeY, 440.0f},
      {kImgS6GaugeW, 440.0f},
      {kImgS6GaugeH, 12.0f},
      {kImgS6GaugeMark, 4.0f},
      {kImgS6LowerBandY, 0.625f},
      {kImgS6PanelY, 0.25f},
      {kImgS6NearScale, 1.5f},
      {kImgS6IntroFade, 1020.0f},
      {kImgS6BandY, 400.0f},
      {kImgS6BandH, 80.0f},
      {kImgS6FadeBandY, 394.0f},
      {kImgS6TextX0, 40.0f},
      {kImgS6TextX1, 600.0f},
      {kImgS6PointsY, 410.0f},
      {kImgS6ShotsY, 430.0f},
      {kImgS6LabelY, 450.0f},
      {kImgS6IntroX, 300.0f},
      {kImgS6Band1, 45.0f},
      {kImgS6SpawnWidth, 0.875f},
      {kImgS6FarScale, 1.0f},
      {kImgS6Band2, 30.0f},
      {kImgS6Band3, 15.0f},
      {kImgS6UpperH, 0.4375f},
      {kImgS6UpperBandY, 0.375f},
      {kImgS6PlayTime, 60.0f},
      {kImgS6ShotRadius, 4.0f},
  };
  for (auto [a, v] : k) put_f32(a, v);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_u32(flow::kViewWidthPx, 640);
  // Rows: scale, base line, piece life, piece start scale.
  namespace ly = stages::stage6_layer;
  const struct {
    float scale;
    int32_t base;
    float life, start;
  } rows[3] = {{1.0f, 400, 1.0f, 1.25f}, {0.75f, 300, 1.25f, 0.75f}, {0.5f, 220, 1.5f, 0.5f}};
  for (uint32_t l = 0; l < 3; ++l) {
    const uint32_t r = stages::kStage6LayerTable + l * ly::kSize;
    put_f32(r + ly::kScale, rows[l].scale);
    put_u32(r + ly::kBase, uint32_t(rows[l].base));
    put_f32(r + ly::kPieceLife, rows[l].life);
    put_f32(r + ly::kPieceScale, rows[l].start);
  }
}

// The animation records of an object at `obj`, its textures 0x100 + i (sprites) and 0x200 + i
// (pieces).
inline void put_object(uint32_t obj = kObj) {
  for (uint32_t i = 0; i < 4; ++i) stage_test::clip_set(anim(i, obj), kSpriteFrames[i], 64, 96, 10);
  stage_test::clip_set(anim(4, obj), 8, 32, 32, 16);
  for (uint32_t i = 0; i < 16; ++i) {
    put_u32(sprite(i, obj) + sp::kTexture, 0x100 + i);
    put_u32(piece(i, obj) + pc::kTexture, 0x200 + i);
  }
}
inline void put_rect(uint32_t at, int32_t l, int32_t t, int32_t w, int32_t h) {
  put_words(at, {uint32_t(l), uint32_t(t), uint32_t(w), uint32_t(h)});
}
}  // namespace stage6_test
