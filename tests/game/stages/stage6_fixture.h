// Shared set-up of the stage 6 play tests: the image constants, the row table, the animation
// records and an object in guest memory with its textures.
#pragma once
#include <cstdint>
#include <utility>

#include "formats/game/stages/stage6_image.h"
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

// The image constants (a minute of play) and the row table.
inline void put_constants() {
  for (auto [a, v] : stage6_image_floats(60.0f)) put_f32(a, v);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_u32(flow::kViewWidthPx, 640);
  namespace ly = stages::stage6_layer;
  for (uint32_t l = 0; l < 3; ++l) {
    const uint32_t r = stages::kStage6LayerTable + l * ly::kSize;
    put_f32(r + ly::kScale, kStage6Rows[l].scale);
    put_u32(r + ly::kBase, uint32_t(kStage6Rows[l].base));
    put_f32(r + ly::kPieceLife, kStage6Rows[l].life);
    put_f32(r + ly::kPieceScale, kStage6Rows[l].start);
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
