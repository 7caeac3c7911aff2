#include "game/stages/stage6_field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage6.h"
#include "game/system/resource_records.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage6_fixture.h"

namespace {
using namespace stage_test;
using namespace stage6_test;

class Stage6FieldTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_constants();
    put_object();
    put_u32(stages::kStage6Object, kObj);
    fakes.add({sys::texture_attach_movie_checked, effects::particle_spawn_toward,
               effects::particle_spawn_cone_default});
    record_draws(fakes, quads, texts);
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = 0x900 + uint32_t(cues.size());
    });
    fakes[crt::rand].body([this](Ctx* t) {
      t->r[3] = rolls.empty() ? 0u : rolls.front();
      if (!rolls.empty()) rolls.erase(rolls.begin());
    });
    fakes[sys::resource_forward_op].body([this](Ctx* t) {
      lookups.push_back({t->r[3], t->r[4], t->r[5], t->r[6]});
      t->r[3] = pixel;
    });
  }
  void put_sprite(uint32_t i, int32_t state, uint8_t layer, float timer, int32_t frame = 0) {
    put_u32(sprite(i) + sp::kState, uint32_t(state));
    put_u8(sprite(i) + sp::kLayer, layer);
    put_f32(sprite(i) + sp::kTimer, timer);
    put_u32(sprite(i) + sp::kCentre, 200);
    put_u32(sprite(i) + sp::kFrame, uint32_t(frame));
  }
  void put_piece(uint32_t j, float life, float scale) {
    put_f32(piece(j) + pc::kLife, life);
    put_f32(piece(j) + pc::kScale, scale);
  }
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<uint32_t> cues, rolls;
  std::vector<std::vector<uint32_t>> lookups;
  uint32_t pixel = 1;
};

// ---- Spawning one sprite ----

TEST_F(Stage6FieldTest, SpawnTakesTheFirstFreeSlotAndShowsTheRiseFromFrameZero) {
  put_sprite(0, stages::kS6Hit, 0, 0.5f);
  put_sprite(1, stages::kS6Free, 2, 0.5f, 17);
  put_u8(sprite(1) + sp::kThrown, 1);
  put_rect(sprite(1) + sp::kRect, 1, 2, 3, 4);
  put_u32(sprite(1) + sp::kRect + 16, 0x5EB5);  // the word after the rectangle
  EXPECT_EQ(stages::stage6_sprite_spawn(&c, 333, 1, 0), 1u);
  EXPECT_EQ(R32(sprite(1) + sp::kRect + 16), 0x5EB5u);
  const uint32_t s = sprite(1);
  EXPECT_EQ(RS32(s + sp::kState), stages::kS6Rising);
  EXPECT_EQ(RS32(s + sp::kCentre), 333);
  EXPECT_EQ(R8(s + sp::kLayer), 1u);
  EXPECT_EQ(R8(s + sp::kKind), 0u);
  EXPECT_EQ(R8(s + sp::kThrown), 0u);
  EXPECT_EQ(RF32(s + sp::kTimer), 0.0f);
  EXPECT_EQ(RS32(s + sp::kFrame), 0);
  EXPECT_EQ(get_bytes(s + sp::kRect, 16), std::vector<uint8_t>(16, 0));
  const Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x101u);
  EXPECT_EQ(attach.call(0).arg(1), anim(3));
  EXPECT_EQ(attach.call(0).arg(2), 0u);
  EXPECT_EQ(attach.call(0).arg(3), 8u);
  EXPECT_EQ(RS32(sprite(0) + sp::kState), stages::kS6Hit) << "a busy slot is left alone";
}

TEST_F(Stage6FieldTest, SpawnFailsWithoutAFreeSlotOrAnObject) {
  for (uint32_t i = 0; i < 16; ++i) put_sprite(i, stages::kS6Cooling, 0, 0.0f);
  EXPECT_EQ(stages::stage6_sprite_spawn(&c, 100, 0, 1), 0u);
  put_sprite(15, stages::kS6Free, 0, 0.0f);
  put_u32(stages::kStage6Object, 0);
  EXPECT_EQ(stages::stage6_sprite_spawn(&c, 100, 0, 1), 0u);
  EXPECT_EQ(RS32(sprite(15) + sp::kState), stages::kS6Free);
  EXPECT_EQ(fakes[sys::texture_attach_movie_checked].count(), 0u);
}

// The spawn and the row step both reach the last of the sixteen slots.
TEST_F(Stage6FieldTest, TheLastSlotIsSpawnedIntoAndStepped) {
  const uint32_t last = stages::kStage6Sprites - 1;
  for (uint32_t i = 0; i < last; ++i) put_sprite(i, stages::kS6Cooling, 2, 0.0f);
  put_sprite(last, stages::kS6Free, 0, 0.0f);
  EXPECT_EQ(stages::stage6_sprite_spawn(&c, 200, 1, 0), 1u);
  EXPECT_EQ(RS32(sprite(last) + sp::kState), stages::kS6Rising);
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 1, 0.125f), 1u);
  EXPECT_EQ(RF32(sprite(last) + sp::kTimer), 0.125f);
  EXPECT_EQ(quads.size(), 1u);
}

// ---- The rows ----

// Row 0 (scale 1, base line 400) with 64 x 96 frames: top = 400 - int((U - 0.125) x 96).
TEST_F(Stage6FieldTest, EachStateRisesFadesAndMovesOnByItsClock) {
  struct Case {
    const char* what;
    int32_t state;
    float t0, dt;
    int32_t top;
    uint32_t alpha;
    int32_t frame, next;
    float t1;
  };
  const Case cases[] = {
      {"rise: climbing", 1, 0.0f, 0.125f, 388, 255, 1, 1, 0.125f},    // U 0.25
      {"rise: up", 1, 0.25f, 0.25f, 316, 255, 5, 1, 0.5f},            // U 1
      {"rise: sinking", 1, 1.0f, 0.25f, 352, 127, 12, 1, 1.25f},      // U 0.625, A 510 x 0.25
      {"rise: down", 1, 1.5f, 0.5f, 412, 0, 20, 1, 2.0f},             // U 0
      {"rise: ends", 1, 3.75f, 0.25f, 412, 0, 39, 2, 0.0f},           // frame 40 of 40
      {"answer: climbing", 3, 0.0f, 0.125f, 376, 255, 1, 3, 0.125f},  // U 0.375
      {"answer: up", 3, 0.25f, 0.25f, 316, 255, 5, 3, 0.5f},
      {"answer: sinking", 3, 0.5f, 0.25f, 172, 255, 7, 3, 0.75f},  // U 2.25 + 0.25
      {"answer: ends", 3, 2.875f, 0.125f, 412, 0, 29, 0, 0.0f},    // frame 30 of 30
      {"hit: held", 4, 0.0f, 0.25f, 316, 255, 2, 4, 0.25f},
      {"hit: fading", 4, 0.5f, 0.25f, 388, 127, 7, 4, 0.75f},  // U 0.25
      {"hit: frame 30", 4, 2.875f, 0.125f, 412, 0, 39, 5, 0.0f},
      {"fall: climbing", 5, 0.0f, 0.0625f, 376, 255, 1, 5, 0.125f},  // twice the step
      {"fall: up", 5, 1.0f, 0.25f, 316, 255, 15, 5, 1.5f},
      {"fall: ends", 5, 1.0f, 0.75f, 364, 255, 19, 0, 0.0f},  // U 0.5; frame 25 of 20
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    quads.clear();
    const Fake& attach = fakes[sys::texture_attach_movie_checked];
    const size_t attached = attach.count();
    put_sprite(3, k.state, 0, k.t0, -1);
    EXPECT_EQ(stages::stage6_sprites_draw(&c, 0, k.dt), 1u);
    EXPECT_EQ(RS32(sprite(3) + sp::kState), k.next);
    EXPECT_EQ(RF32(sprite(3) + sp::kTimer), k.t1);
    EXPECT_EQ(RS32(sprite(3) + sp::kFrame), k.frame);
    const uint32_t rec = anim(k.state == 1 ? 3 : k.state == 3 ? 2 : k.state == 4 ? 1 : 0);
    ASSERT_EQ(attach.count(), attached + 1);
    EXPECT_EQ(attach.call(attached).arg(1), rec);
    EXPECT_EQ(attach.call(attached).arg(2), uint32_t(k.frame));
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (Quad{168, k.top, 64, 96, 0x103, 0, 0, 64, 96, k.alpha, 0, 0.0f}));
    std::vector<int32_t> rect;
    for (uint32_t w = 0; w < 16; w += 4) rect.push_back(RS32(sprite(3) + sp::kRect + w));
    EXPECT_EQ(rect, (std::vector<int32_t>{168, k.top, 64, 96}));
  }
}

// The top edge is base - int((scale x (U - rise base)) x frame height): a rise at T = 0.1125 in
// a row of scale 1.1 with a frame 100 high drops by 11 exactly, where scale x ((U - rise base) x
// height) gives 10.999999 and a top one pixel lower.
TEST_F(Stage6FieldTest, ASpritesTopEdgeRoundsInItsOrder) {
  namespace ly = stages::stage6_layer;
  put_f32(stages::kStage6LayerTable + ly::kScale, 1.1f);
  stage_test::clip_set(anim(3), kSpriteFrames[3], 64, 100, 10);
  put_sprite(3, 1, 0, 0.1125f, -1);
  stages::stage6_sprites_draw(&c, 0, 0.0f);
  EXPECT_EQ(RS32(sprite(3) + sp::kRect + 4), RS32(stages::kStage6LayerTable + ly::kBase) - 11);
}

// Each product and sum of a row step rounds to single where it is formed: the clock's fall step,
// the frame, the fades, the standing height U, the top edge, the size and the throw's start.
// Each case's operands give another answer (an ulp of the clock or the throw's start, a unit of
// the frame, alpha, top or size) when that one term is kept in double or regrouped.
TEST_F(Stage6FieldTest, EachStepOfARowRoundsWhereItIsFormed) {
  using namespace stages;
  namespace ly = stages::stage6_layer;
  struct Case {
    const char* what;
    int32_t state;
    float t0, dt;
    std::vector<std::pair<uint32_t, float>> consts;
    uint16_t fw, fh;
    float scale;
    uint32_t t1;
    int32_t frame;
    uint32_t alpha;
    int32_t top, w, h;
    uint32_t lift;  // the throw's start height, 0 where nothing is thrown
  };
  // clang-format off
  const Case cases[] = {
      // 0.7 x 10 frames a second is frame 7 and 0.7 x 10 texels 7 wide and high, not 6.
      {"rise: frame and size", 1, 0.7f, 0.0f, {}, 10, 10, 0.7f,
       0x3F333333u, 7, 255, 394, 7, 7, 0},
      // T + single(1.3 x 0.1).
      {"fall: clock", 5, 0.1f, 0.1f, {{kImgS6FallRate, 1.3f}}, 64, 96, 1.0f,
       0x3E6B851Eu, 2, 255, 366, 64, 96, 0},
      // 10 x (1.9 - 1) is 9, not 8.999.
      {"rise: fade", 1, 1.0f, 0.0f, {{kImgS6RiseEnd, 1.9f}, {kImgS6FadeRate, 10.0f}}, 64, 96, 1.0f,
       0x3F800000u, 10, 9, 259, 64, 96, 0},
      // U = 0.25 + single(0.3 x 0.3): the top 42 up, not 43.
      {"rise: sink", 1, 1.2f, 0.0f, {{kImgS6SinkRate, 0.3f}}, 64, 100, 2.0f,
       0x3F99999Au, 12, 152, 358, 128, 200, 0},
      // U = single(3 - T) + 0.3, not 3 - (T - 0.3): 462 up, not 463.
      {"answer: sink", 3, 0.86f, 0.0f, {{kImgS6Lead, 0.3f}}, 64, 100, 2.0f,
       0x3F5C28F6u, 8, 255, -62, 128, 200, 0},
      // 100 x (1 - 0.55) is 45, not 44.999.
      {"hit: fade", 4, 0.55f, 0.0f, {{kImgS6HitFade, 100.0f}}, 64, 96, 1.0f,
       0x3F0CCCCDu, 5, 45, 369, 64, 96, 0},
      // single(0.9 x 0.875) x 80 is 62.999, not 63.
      {"rise: up", 1, 0.5f, 0.0f, {}, 64, 80, 0.9f,
       0x3F000000u, 5, 255, 338, 57, 72, 0},
      // The start 418 + single(1.3 x 1.56).
      {"rise: throw", 1, 2.4f, 0.0f, {{kImgS6ThrowLift, 1.3f}}, 64, 96, 1.56f,
       0x4019999Au, 24, 0, 418, 99, 149, 0x43D20396u},
      // Each stretch of the rise starts at its time: at the lead it stands up (U 1), at one it
      // starts sinking (U 0.25 + 1.3 x 0.5) and at its end it is gone (U 0).
      {"rise: at the lead", 1, 0.25f, 0.0f, {}, 64, 96, 1.0f,
       0x3E800000u, 2, 255, 316, 64, 96, 0},
      {"rise: at one", 1, 1.0f, 0.0f, {{kImgS6SinkRate, 1.3f}}, 64, 96, 1.0f,
       0x3F800000u, 10, 255, 326, 64, 96, 0},
      {"rise: at its end", 1, 1.5f, 0.0f, {}, 64, 96, 1.0f,
       0x3FC00000u, 15, 0, 412, 64, 96, 0},
      // So do the other states': an answer stands up at the lead, a hit starts fading at its hold
      // and is gone at its end (even under a fade without bound), a fall stands at the lead,
      // drops at the lead rate (U 3 - 1.5) and is gone at its end.
      {"answer: at the lead", 3, 0.25f, 0.0f, {}, 64, 96, 1.0f,
       0x3E800000u, 2, 255, 316, 64, 96, 0},
      {"hit: at its hold", 4, 0.5f, 0.0f, {}, 64, 96, 1.0f,
       0x3F000000u, 5, 255, 364, 64, 96, 0},
      {"hit: at its end", 4, 1.0f, 0.0f, {{kImgS6HitFade, INFINITY}}, 64, 96, 1.0f,
       0x3F800000u, 10, 0, 412, 64, 96, 0},
      {"fall: at the lead", 5, 0.25f, 0.0f, {}, 64, 96, 1.0f,
       0x3E800000u, 2, 255, 316, 64, 96, 0},
      {"fall: at the lead rate", 5, 1.5f, 0.0f, {{kImgS6LeadRate, 1.5f}}, 64, 96, 1.0f,
       0x3FC00000u, 15, 255, 268, 64, 96, 0},
      {"fall: at its end", 5, 3.0f, 0.0f, {}, 64, 96, 1.0f,
       0x00000000u, 19, 0, 412, 64, 96, 0},
  };
  // clang-format on

  Fake launch(stages::stage6_piece_launch);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_constants();
    for (auto [a, v] : k.consts) put_f32(a, v);
    put_f32(kStage6LayerTable + ly::kScale, k.scale);
    const uint32_t a = k.state == 1 ? 3 : k.state == 3 ? 2 : k.state == 4 ? 1 : 0;
    stage_test::clip_set(anim(a), kSpriteFrames[a], k.fw, k.fh, 10);
    put_sprite(3, k.state, 0, k.t0, 23);
    quads.clear();
    const size_t thrown = launch.count();
    stages::stage6_sprites_draw(&c, 0, k.dt);
    EXPECT_EQ(R32(sprite(3) + sp::kTimer), k.t1);
    EXPECT_EQ(RS32(sprite(3) + sp::kFrame), k.frame);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].level, k.alpha);
    EXPECT_EQ((std::vector<int32_t>{quads[0].y, quads[0].w, quads[0].h}),
              (std::vector<int32_t>{k.top, k.w, k.h}));
    ASSERT_EQ(launch.count(), thrown + (k.lift != 0 ? 1 : 0));
    if (k.lift != 0) {
      EXPECT_EQ(std::bit_cast<uint32_t>(float(launch.call(thrown).farg(1))), k.lift);
    }
  }
}

TEST_F(Stage6FieldTest, ACoolingSpriteIsCountedButNotDrawnAndFreedAfterItsTime) {
  put_sprite(0, stages::kS6Cooling, 2, 1.5f);
  put_sprite(1, stages::kS6Cooling, 2, 1.75f);
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 2, 0.25f), 2u) << "counted before the step";
  EXPECT_EQ(RS32(sprite(0) + sp::kState), stages::kS6Cooling);
  EXPECT_EQ(RF32(sprite(0) + sp::kTimer), 1.75f);
  EXPECT_EQ(RS32(sprite(1) + sp::kState), stages::kS6Free);
  EXPECT_EQ(RF32(sprite(1) + sp::kTimer), 0.0f);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 2, 0.25f), 1u);
}

TEST_F(Stage6FieldTest, OnlyTheGivenRowIsSteppedAndBadRowsDoNothing) {
  put_sprite(0, stages::kS6Rising, 1, 0.0f);
  put_sprite(1, stages::kS6Rising, 2, 0.0f);
  put_sprite(2, stages::kS6Rising, 1, 0.0f);
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 1, 0.125f), 2u);
  EXPECT_EQ(RF32(sprite(1) + sp::kTimer), 0.0f);
  // Row 1: scale 0.75, base line 300: 48 x 72 around the centre 200, U 0.25.
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].x, 176);
  EXPECT_EQ(quads[0].w, 48);
  EXPECT_EQ(quads[0].h, 72);
  EXPECT_EQ(quads[0].y, 300 - 9);
  // A row past the last and a record laid out past the last slot are not stepped.
  put_sprite(5, stages::kS6Rising, 3, 0.0f);
  put_sprite(stages::kStage6Sprites, stages::kS6Rising, 1, 0.0f);
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 3, 0.125f), 0u);
  EXPECT_EQ(RF32(sprite(5) + sp::kTimer), 0.0f);
  quads.clear();
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 1, 0.125f), 2u);
  EXPECT_EQ(RF32(sprite(stages::kStage6Sprites) + sp::kTimer), 0.0f);
  put_u32(stages::kStage6Object, 0);
  EXPECT_EQ(stages::stage6_sprites_draw(&c, 1, 0.125f), 0u);
  EXPECT_EQ(quads.size(), 2u);
}

TEST_F(Stage6FieldTest, ARiseThrowsItsPieceOnceWhenItPassesFrame24) {
  Fake launch(stages::stage6_piece_launch);
  launch.returns(1);
  put_sprite(4, stages::kS6Rising, 1, 2.3f, 23);
  put_u8(sprite(4) + sp::kKind, 1);
  stages::stage6_sprites_draw(&c, 1, 0.125f);  // T 2.425: frame 24, U 0 (faded out)
  ASSERT_EQ(launch.count(), 1u);
  EXPECT_EQ(launch.call(0).arg(0), 4u);
  EXPECT_EQ(launch.call(0).arg(1), 1u);
  EXPECT_EQ(launch.call(0).farg(0), 200.0);
  // top = 300 - int(0.75 x -0.125 x 96) = 309; the start is 7.5 above it.
  EXPECT_EQ(launch.call(0).farg(1), 309.0 + 7.5);
  EXPECT_EQ(launch.call(0).farg(2), 1.25);
  EXPECT_EQ(launch.call(0).farg(3), 0.75);
  EXPECT_EQ(R8(sprite(4) + sp::kThrown), 1u);
  stages::stage6_sprites_draw(&c, 1, 0.125f);
  EXPECT_EQ(launch.count(), 1u);
  // A long frame that jumps from 20 past 24 still throws, once.
  put_sprite(5, stages::kS6Rising, 0, 2.0f, 20);
  stages::stage6_sprites_draw(&c, 0, 1.0f);
  EXPECT_EQ(launch.count(), 2u);
  EXPECT_EQ(launch.call(1).arg(0), 5u);
  // A rise of 24 frames never reaches frame 24.
  stage_test::clip_set(anim(3), 24, 64, 96, 10);
  put_sprite(6, stages::kS6Rising, 2, 2.0f, 20);
  stages::stage6_sprites_draw(&c, 2, 1.0f);
  EXPECT_EQ(RS32(sprite(6) + sp::kState), stages::kS6Cooling);
  EXPECT_EQ(launch.count(), 2u);
}

TEST_F(Stage6FieldTest, ASpriteStillFinishesItsRiseWhenNoPieceSlotIsFree) {
  for (uint32_t j = 0; j < 16; ++j) put_piece(j, 0.5f, 1.0f);
  const auto before = get_bytes(piece(0), 16 * so::kPieceSize);
  put_sprite(0, stages::kS6Rising, 0, 3.5f, 23);
  stages::stage6_sprites_draw(&c, 0, 0.5f);  // frame 40: the rise ends
  EXPECT_EQ(get_bytes(piece(0), 16 * so::kPieceSize), before);
  EXPECT_EQ(RS32(sprite(0) + sp::kState), stages::kS6Cooling);
  EXPECT_TRUE(cues.empty());
}

// ---- The piece launch ----

TEST_F(Stage6FieldTest, ALaunchFillsTheFirstFreeSlotWithItsPath) {
  put_piece(0, 0.5f, 1.0f);
  put_piece(1, 0.0f, 1.0f);
  put_rect(piece(1) + pc::kRect, 5, 6, 7, 8);
  put_u32(piece(1) + pc::kRect + 16, 0x5EB5);  // the thrower's word, after the rectangle
  // Heights: A = 480 x (0.5 x 0.5 + 0.0625) = 150, B = 480 x (0.25 + 0.5 x 0.5) = 240; aim
  // 320 / 640 - 0.125 + 0.25 = 0.625 of the width.
  rolls = {16384, 16384, 16384};
  EXPECT_EQ(stages::stage6_piece_launch(&c, 7, 1, 320.0f, 300.0f, 1.25f, 0.75f), 1u);
  const uint32_t p = piece(1);
  EXPECT_EQ(RS32(p + pc::kFrame), -1);
  EXPECT_EQ(RF32(p + pc::kLife), 1.25f);
  EXPECT_EQ(RF32(p + pc::kLifeStart), 1.25f);
  EXPECT_EQ(RF32(p + pc::kAge), 0.0f);
  EXPECT_EQ(RF32(p + pc::kStartX), 320.0f);
  EXPECT_EQ(RF32(p + pc::kStartY), 300.0f);
  EXPECT_EQ(RF32(p + pc::kHeightA), 150.0f);
  EXPECT_EQ(RF32(p + pc::kHeightB), 240.0f);
  EXPECT_EQ(RF32(p + pc::kAimX), 400.0f);
  EXPECT_EQ(RF32(p + pc::kQuadY), 2 * 300.0f - 2 * 150.0f + 2 * 240.0f);
  EXPECT_EQ(RF32(p + pc::kLinY), 2 * 150.0f - 3 * 300.0f - 240.0f);
  EXPECT_EQ(RF32(p + pc::kQuadX), 80.0f);
  EXPECT_EQ(RF32(p + pc::kScale), 0.75f);
  EXPECT_EQ(RF32(p + pc::kScaleStart), 0.75f);
  EXPECT_EQ(get_bytes(p + pc::kRect, 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(R16(p + pc::kRect + 18), 0x5EB5u) << "the rectangle's clearing stops at its end";
  EXPECT_EQ(R8(p + pc::kThrower), 7u);
  EXPECT_EQ(cues, std::vector<uint32_t>{stages::kCueStage6Throw});
  EXPECT_EQ(R32(p + pc::kVoice), 0x901u);
  EXPECT_EQ(R32(p + pc::kTexture), 0x201u) << "the texture stays";
}

TEST_F(Stage6FieldTest, TheAimIsClampedToTheField) {
  struct Case {
    uint32_t kind;
    float x;
    uint32_t roll;
    float aim;
  };
  const Case cases[] = {
      {0, 320.0f, 0, 640.0f * 0.0625f},      // anywhere: 0 is below the low edge
      {0, 320.0f, 16384, 320.0f},            // anywhere: half way
      {1, 640.0f, 32767, 640.0f * 0.9375f},  // near a thrower at the right edge
      {1, 0.0f, 0, 640.0f * 0.0625f},        // near a thrower at the left edge
      {1, 160.0f, 8192, 640.0f * 0.25f},     // 0.25 - 0.125 + 0.125
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " " << k.x);
    put_piece(0, 0.0f, 1.0f);
    rolls = {0, k.roll, 0};
    ASSERT_EQ(stages::stage6_piece_launch(&c, 0, k.kind, k.x, 300.0f, 1.0f, 1.0f), 1u);
    EXPECT_EQ(RF32(piece(0) + pc::kAimX), k.aim);
  }
  // A zero aim at an edge of the other zero keeps its own sign: a draw of 0 scaled by -1 is -0,
  // not raised to a low edge of +0, and +0 is not lowered to a high edge of -0.
  struct Zero {
    float low, high, scale;
    uint32_t aim_bits;
  };
  for (const Zero& z : {Zero{0.0f, 1.0f, -1.0f, f32_bits(-0.0f)}, Zero{-1.0f, -0.0f, 1.0f, 0u}}) {
    SCOPED_TRACE(z.scale);
    put_f32(stages::kImgS6AimLow, z.low);
    put_f32(stages::kImgS6AimHigh, z.high);
    put_f32(stages::kImgS6RandScale, z.scale);
    put_piece(0, 0.0f, 1.0f);
    rolls = {0, 0, 0};
    ASSERT_EQ(stages::stage6_piece_launch(&c, 0, 0, 320.0f, 300.0f, 1.0f, 1.0f), 1u);
    EXPECT_EQ(R32(piece(0) + pc::kAimX), z.aim_bits);
  }
}

// The path's terms, each in its grouping: A = vh x ((rs x r1) x mid + low), t = (sx / hw + bias)
// + (rs x r3) x mid, B = vh x (base + (spread x rs) x r4), +40 = (half x sy - k2 x A) + half x B
// and +44 = (k2 x A + lin x sy) - B, each product and quotient rounded to single. With these
// constants the first draw's fields come out an ulp or more away under the other grouping of
// their terms; the second and third, when a product or quotient is kept in double (the start
// heights put half x sy, then lin x sy, close to k2 x A, so the difference keeps the lost bits).
TEST_F(Stage6FieldTest, ALaunchsPathTermsRoundInTheirOrder) {
  using namespace stages;
  const std::pair<uint32_t, float> values[] = {{kImgS6RandScale, 1.0f / 32767.0f},
                                               {kImgS6Mid, 0.7f},
                                               {kImgS6AimLow, 0.1f},
                                               {kImgS6AimBias, -0.1f},
                                               {kImgS6HeightBase, 0.3f},
                                               {kImgS6HeightSpread, 1.3f},
                                               {kImgS6LeadRate, 0.7f},
                                               {kImgS6Cooldown, 1.3f},
                                               {kImgS6LinearCoef, -3.0f}};
  for (auto [a, v] : values) put_f32(a, v);
  struct Case {
    std::vector<uint32_t> rolls;
    float sx, sy;
    uint32_t height_a, aim, height_b, quad_y, lin_y, quad_x;
  };
  const Case cases[] = {
      {{26837, 1236, 4039},
       333.0f,
       300.0f,
       0x43A198A3u,
       0x438EF311u,
       0x435CEABAu,
       0xC25E0894u,
       0xC42F3112u,
       0xC23C6778u},
      {{24365, 4843, 32363},
       257.0f,
       524.4f,
       0x4394EC0Bu,
       0x43819B83u,
       0x443E139Du,
       0x4400063Au,
       0xC4F349E6u,
       0x400DC180u},
      {{24365, 4843, 32363},
       257.0f,
       118.4f,
       0x4394EC0Bu,
       0x43819B83u,
       0x443E139Du,
       0x4363E5B2u,
       0xC43613CAu,
       0x400DC180u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sy);
    put_piece(0, 0.0f, 1.0f);
    rolls = k.rolls;
    ASSERT_EQ(stage6_piece_launch(&c, 0, 1, k.sx, k.sy, 1.0f, 1.0f), 1u);
    const uint32_t p = piece(0);
    EXPECT_EQ(R32(p + pc::kHeightA), k.height_a);
    EXPECT_EQ(R32(p + pc::kAimX), k.aim);
    EXPECT_EQ(R32(p + pc::kHeightB), k.height_b);
    EXPECT_EQ(R32(p + pc::kQuadY), k.quad_y);
    EXPECT_EQ(R32(p + pc::kLinY), k.lin_y);
    EXPECT_EQ(R32(p + pc::kQuadX), k.quad_x);
  }
}

TEST_F(Stage6FieldTest, NoLaunchWhenEveryPieceIsInFlight) {
  for (uint32_t j = 0; j < 16; ++j) put_piece(j, 0.25f, 1.0f);
  const auto before = get_bytes(piece(0), 16 * so::kPieceSize);
  EXPECT_EQ(stages::stage6_piece_launch(&c, 0, 1, 100.0f, 100.0f, 1.0f, 1.0f), 0u);
  EXPECT_EQ(get_bytes(piece(0), 16 * so::kPieceSize), before);
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(fakes[crt::rand].count(), 0u);
}

// ---- Flight and landing ----

void put_flight(uint32_t p, float life, float start_life) {
  put_f32(p + pc::kLife, life);
  put_f32(p + pc::kLifeStart, start_life);
  put_f32(p + pc::kStartX, 100.0f);
  put_f32(p + pc::kStartY, 200.0f);
  put_f32(p + pc::kQuadX, 160.0f);
  put_f32(p + pc::kLinY, -400.0f);
  put_f32(p + pc::kQuadY, 320.0f);
  put_f32(p + pc::kScaleStart, 1.0f);
  put_f32(p + pc::kAge, 0.0f);
  put_u32(p + pc::kFrame, 0xFFFFFFFFu);
}

TEST_F(Stage6FieldTest, APieceFliesAlongItsPathGrowingTowardTheFront) {
  put_flight(piece(2), 1.0f, 1.0f);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.25f), 1u);
  const uint32_t p = piece(2);
  EXPECT_EQ(RF32(p + pc::kLife), 0.75f);
  EXPECT_EQ(RF32(p + pc::kAge), 0.25f);
  EXPECT_EQ(RS32(p + pc::kFrame), 4);
  // Progress 0.25: scale 1 + (2 - 1) x 0.25, x = 100 + 160 / 16, y = 200 - 100 + 320 / 16.
  EXPECT_EQ(RF32(p + pc::kScale), 1.25f);
  std::vector<int32_t> rect;
  for (uint32_t k = 0; k < 16; k += 4) rect.push_back(RS32(p + pc::kRect + k));
  EXPECT_EQ(rect, (std::vector<int32_t>{110 - 20, 120 - 20, 40, 40}));
  const Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x202u);
  EXPECT_EQ(attach.call(0).arg(1), anim(4));
  EXPECT_EQ(attach.call(0).arg(2), 4u);
  EXPECT_EQ(attach.call(0).arg(3), 8u);
  // The same frame is not attached again; past the last frame it starts over.
  put_f32(p + pc::kAge, 0.25f);
  put_f32(p + pc::kLife, 0.75f);
  stages::stage6_pieces_update(&c, 0.0f);
  EXPECT_EQ(attach.count(), 1u);
  put_f32(p + pc::kAge, 0.4375f);
  stages::stage6_pieces_update(&c, 0.0625f);  // 0.5 s: frame 8 of 8
  EXPECT_EQ(RS32(p + pc::kFrame), 0);
  EXPECT_EQ(RF32(p + pc::kAge), 0.0f);
  EXPECT_EQ(attach.call(1).arg(2), 0u);
}

// Along the path x = sx + qx x p², y = (sy + ly x p) + qy x p², scale = s0 + (front - s0) x p.
// The first row's x is 74.99999 (75 with (qx x p) x p), the second's y 473 exactly (472.99997
// with sy + (ly x p + qy x p²)); the third's scale is 0x3F8C1DC1, an ulp below the blend
// s0 x (1 - p) + front x p.
TEST_F(Stage6FieldTest, APiecesPlaceAndScaleRoundInTheirOrder) {
  struct Case {
    float life, start_life, sx, sy, qx, ly, qy, s0;
    uint32_t scale;
    std::vector<int32_t> rect;
  } cases[] = {
      {0.351f, 0.468f, 65, 200, 160, -400, 320, 1.0f, 0x3FA00000u, {54, 100, 40, 40}},
      {0.283f, 0.989f, 100, 336, 160, 77.7f, 160, 1.0f, 0x3FDB5F84u, {154, 446, 54, 54}},
      {0.223f, 0.468f, 100, 200, 160, -400, 320, 0.1f, 0x3F8C1DC1u, {126, 61, 35, 35}},
      // x = sx + single(qx x p²) is 3 exactly and y = single(sy + ly x p) + qy x p² is 96:
      // with either product kept in double they come out 2.999998 and 95.99998.
      {0.1f,
       0.3f,
       74.111114501953125f,
       338,
       -160,
       -400,
       55.5f,
       1.0f,
       0x3FD55556u,
       {-23, 69, 53, 53}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.life);
    const uint32_t p = piece(2);
    put_flight(p, k.life, k.start_life);
    put_floats(p + pc::kStartX, {k.sx, k.sy});
    put_f32(p + pc::kQuadX, k.qx);
    put_f32(p + pc::kLinY, k.ly);
    put_f32(p + pc::kQuadY, k.qy);
    put_f32(p + pc::kScaleStart, k.s0);
    stages::stage6_pieces_update(&c, 0.0f);
    EXPECT_EQ(R32(p + pc::kScale), k.scale);
    std::vector<int32_t> rect;
    for (uint32_t o = 0; o < 16; o += 4) rect.push_back(RS32(p + pc::kRect + o));
    EXPECT_EQ(rect, k.rect);
  }
}

// A piece's frame and size are single products: at 10 frames a second an age of 0.7 is frame 7
// and a scale of 0.7 makes a 20 x 20 frame 14 x 14, where the double products give 6 and 13.
TEST_F(Stage6FieldTest, APiecesFrameAndSizeRoundToSingle) {
  stage_test::clip_set(anim(4), 8, 20, 20, 10);
  const uint32_t p = piece(2);
  put_flight(p, 1.0f, 1.0f);
  put_f32(p + pc::kAge, 0.7f);
  put_f32(p + pc::kScaleStart, 0.7f);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.0f), 1u);
  EXPECT_EQ(RS32(p + pc::kFrame), 7);
  EXPECT_EQ(RS32(p + pc::kRect + rc::kWidth), 14);
  EXPECT_EQ(RS32(p + pc::kRect + rc::kHeight), 14);
}

TEST_F(Stage6FieldTest, AZeroStepLandsNothing) {
  put_flight(piece(0), 0.5f, 1.0f);
  put_flight(piece(9), 0.125f, 1.0f);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.0f), 2u);
  EXPECT_EQ(RF32(piece(9) + pc::kLife), 0.125f);
  EXPECT_EQ(R8(kObj + so::kFaults), 0u);
  EXPECT_TRUE(cues.empty());
}

TEST_F(Stage6FieldTest, APieceThatLandsUnshotIsAFaultAndItsThrowerAnswers) {
  put_flight(piece(5), 0.25f, 1.0f);
  put_rect(piece(5) + pc::kRect, 300, 100, 41, 21);
  put_u8(piece(5) + pc::kThrower, 6);
  put_sprite(6, stages::kS6Cooling, 0, 1.0f);
  put_flight(piece(1), 0.5f, 1.0f);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.25f), 1u) << "life exactly zero lands";
  EXPECT_EQ(RF32(piece(5) + pc::kLife), 0.0f);
  EXPECT_EQ(R8(kObj + so::kFaults), 1u);
  EXPECT_EQ(cues, (std::vector<uint32_t>{stages::kCueStage6Land, stages::kCueStage6Answer}));
  EXPECT_EQ(R32(piece(5) + pc::kVoice), 0x901u);
  EXPECT_EQ(RS32(sprite(6) + sp::kState), stages::kS6Answering);
  EXPECT_EQ(RF32(sprite(6) + sp::kTimer), 0.0f);
  EXPECT_EQ(R32(sprite(6) + sp::kVoice), 0x902u);
  const Fake& toward = fakes[effects::particle_spawn_toward];
  ASSERT_EQ(toward.count(), 1u);
  EXPECT_EQ(toward.call(0).arg(1), math::kImgCameraAimUp);
  EXPECT_EQ(toward.call(0).arg(2), 1u);
  const Fake& cone = fakes[effects::particle_spawn_cone_default];
  ASSERT_EQ(cone.count(), 3u);
  const uint32_t kinds[] = {41, 41, 4};
  const double speeds[] = {3.0, 6.0, 3.0};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(cone.call(k).arg(0), kinds[k]);
    EXPECT_EQ(cone.call(k).arg(1), 1u);
    EXPECT_EQ(cone.call(k).arg(3), math::kImgCameraAimUp);
    EXPECT_EQ(cone.call(k).arg(4), 12u);
    EXPECT_EQ(cone.call(k).farg(0), speeds[k]);
    EXPECT_EQ(cone.call(k).farg(1), 0.75);
  }
  // One burst point for all four calls (its values: the next test).
  EXPECT_EQ(cone.call(0).arg(2), toward.call(0).arg(0));
}

TEST_F(Stage6FieldTest, TheBurstIsAtTheCentreOfTheLastRectangle) {
  std::vector<float> at;
  fakes[effects::particle_spawn_toward].body([&at](Ctx* t) {
    for (uint32_t k = 0; k < 3; ++k) at.push_back(RF32(t->r[3] + 4 * k));
  });
  put_flight(piece(0), 0.125f, 1.0f);
  put_rect(piece(0) + pc::kRect, 300, 100, 41, 21);
  stages::stage6_pieces_update(&c, 0.25f);
  EXPECT_EQ(at, (std::vector<float>{320.0f, 110.0f, -5.0f}));
}

TEST_F(Stage6FieldTest, AtMostFourThrowersAnswerAndOthersAreLeftAlone) {
  put_sprite(15, stages::kS6Answering, 0, 0.5f);                      // already answering: counts
  put_sprite(stages::kStage6Sprites, stages::kS6Answering, 0, 0.5f);  // past the slots: not
  for (uint32_t j = 0; j < 5; ++j) {
    put_flight(piece(j), 0.125f, 1.0f);
    put_u8(piece(j) + pc::kThrower, uint8_t(j));
    put_sprite(j, stages::kS6Cooling, 0, 1.0f);
  }
  put_flight(piece(5), 0.125f, 1.0f);
  put_u8(piece(5) + pc::kThrower, 5);
  put_sprite(5, stages::kS6Hit, 0, 0.5f);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.125f), 0u);
  for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(RS32(sprite(j) + sp::kState), stages::kS6Answering);
  EXPECT_EQ(RS32(sprite(3) + sp::kState), stages::kS6Free);
  EXPECT_EQ(RS32(sprite(4) + sp::kState), stages::kS6Free);
  EXPECT_EQ(RF32(sprite(4) + sp::kTimer), 0.0f);
  EXPECT_EQ(RS32(sprite(5) + sp::kState), stages::kS6Hit) << "a shot thrower keeps its state";
  EXPECT_EQ(RF32(sprite(5) + sp::kTimer), 0.5f);
  EXPECT_EQ(R8(kObj + so::kFaults), 6u);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), stages::kCueStage6Answer), 3);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), stages::kCueStage6Land), 6);
}

// ---- Drawing by band ----

TEST_F(Stage6FieldTest, PiecesAreDrawnInTheirScaleBandInSlotOrder) {
  put_piece(0, 0.5f, 1.5f);   // in (1, 1.5]
  put_piece(1, 0.5f, 1.0f);   // on the lower bound: not in
  put_piece(2, 0.0f, 1.25f);  // landed
  put_piece(3, 0.5f, 1.25f);
  put_piece(4, 0.5f, 1.75f);
  put_rect(piece(0) + pc::kRect, 10, 20, 30, 40);
  put_rect(piece(3) + pc::kRect, -5, 6, 7, 8);
  stages::stage6_pieces_draw(&c, 1.0f, 1.5f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], (Quad{10, 20, 30, 40, 0x200, 0, 0, 32, 32, 255, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{-5, 6, 7, 8, 0x203, 0, 0, 32, 32, 255, 0, 0.0f}));
}

// ---- Shot tests ----

TEST_F(Stage6FieldTest, ASpriteIsHitInsideItsRectangleAndFrameEdgesIncluded) {
  put_sprite(2, stages::kS6Rising, 1, 0.5f, 7);
  put_rect(sprite(2) + sp::kRect, 100, 50, 32, 48);  // half the 64 x 96 frame
  struct Case {
    int32_t x, y;
    bool in;
  };
  const Case cases[] = {{100, 50, true},  {132, 98, true},  {99, 60, false},
                        {133, 60, false}, {110, 49, false}, {110, 99, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    lookups.clear();
    put_u32(sprite(2) + sp::kState, stages::kS6Rising);
    EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, k.x, k.y), k.in ? 1u : 0u);
    if (k.in) {
      ASSERT_EQ(lookups.size(), 1u);
      EXPECT_EQ(lookups[0], (std::vector<uint32_t>{anim(3), 7, uint32_t(2 * (k.x - 100)),
                                                   uint32_t(2 * (k.y - 50))}));
    } else {
      EXPECT_TRUE(lookups.empty());
    }
  }
}

// The shot point is scaled to the frame as single((x - left) x frame width) / width, rounded to
// single before the truncation: a 1771-wide rectangle over a 65534-wide frame puts the point 1770
// in at column 65497, where the double quotient, or x times single(frame width / width), gives
// 65496. The same for the row.
TEST_F(Stage6FieldTest, TheShotPointIsScaledToTheFrameInSingle) {
  stage_test::clip_set(anim(3), kSpriteFrames[3], 65534, 65534, 10);
  put_sprite(2, stages::kS6Rising, 1, 0.5f, 7);
  put_rect(sprite(2) + sp::kRect, 10, 20, 1771, 1771);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, 10 + 1770, 20 + 1770), 1u);
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0], (std::vector<uint32_t>{anim(3), 7, 65497, 65497}));
}

TEST_F(Stage6FieldTest, AClearPixelOrABusyStateTakesNoShot) {
  put_sprite(0, stages::kS6Answering, 0, 0.5f, 3);
  put_rect(sprite(0) + sp::kRect, 0, 0, 64, 96);
  pixel = 0;
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, 10, 10), 0u);
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0][0], anim(2)) << "an answering sprite's frames";
  pixel = 1;
  for (int32_t s : {stages::kS6Cooling, stages::kS6Hit, stages::kS6Falling}) {
    put_u32(sprite(0) + sp::kState, uint32_t(s));
    EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, 10, 10), 0u);
  }
  EXPECT_EQ(lookups.size(), 1u);
}

// A sprite spawned this frame has no rectangle yet: the pixel scaling would divide by zero.
TEST_F(Stage6FieldTest, ASpriteNotYetDrawnTakesNoShot) {
  put_sprite(0, stages::kS6Rising, 0, 0.0f);
  put_rect(sprite(0) + sp::kRect, 0, 0, 0, 0);
  put_piece(0, 0.5f, 1.0f);
  put_rect(piece(0) + pc::kRect, 0, 0, 0, 0);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, 0, 0), 0u);
  EXPECT_EQ(stages::stage6_piece_shot(&c, 0, 0, 0), 0u);
  // No width, or no height, alone is enough.
  put_rect(sprite(0) + sp::kRect, 0, 0, 0, 96);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, 0, 10), 0u);
  put_rect(sprite(0) + sp::kRect, 0, 0, 64, 0);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 0, 10, 0), 0u);
  EXPECT_TRUE(lookups.empty());
}

TEST_F(Stage6FieldTest, TheNearestRowWinsAndOnEqualRowsTheLaterSlot) {
  for (uint32_t i : {1u, 4u, 9u}) put_rect(sprite(i) + sp::kRect, 0, 0, 64, 96);
  put_sprite(1, stages::kS6Rising, 1, 0.5f);
  put_sprite(4, stages::kS6Rising, 2, 0.5f);
  put_sprite(9, stages::kS6Rising, 1, 0.5f);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 1, 10, 10), 1u);
  EXPECT_EQ(RS32(sprite(9) + sp::kState), stages::kS6Hit);
  EXPECT_EQ(RS32(sprite(1) + sp::kState), stages::kS6Rising);
  EXPECT_EQ(RS32(sprite(4) + sp::kState), stages::kS6Rising);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 1, 10, 10), 1u);
  EXPECT_EQ(RS32(sprite(1) + sp::kState), stages::kS6Hit);
  // The first slot, once taken, is kept against a later one in a farther row.
  put_sprite(0, stages::kS6Rising, 1, 0.5f);
  put_rect(sprite(0) + sp::kRect, 0, 0, 64, 96);
  put_sprite(4, stages::kS6Rising, 2, 0.5f);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 1, 10, 10), 1u);
  EXPECT_EQ(RS32(sprite(0) + sp::kState), stages::kS6Hit);
  EXPECT_EQ(RS32(sprite(4) + sp::kState), stages::kS6Rising);
}

TEST_F(Stage6FieldTest, ASpriteHitBeforeItThrowsIsWorthMore) {
  struct Case {
    uint8_t thrown;
    int32_t points;
    uint32_t hits;
  };
  for (const Case& k : {Case{0, 750, 1}, Case{1, 200, 0}}) {
    SCOPED_TRACE(int(k.thrown));
    put_u32(kObj + so::kPoints + 4, 1000);
    put_u8(kObj + so::kHits + 1, 5);
    put_u8(kObj + so::kSpriteHits + 1, 2);
    put_sprite(0, stages::kS6Rising, 0, 0.5f);
    put_rect(sprite(0) + sp::kRect, 0, 0, 64, 96);
    put_u8(sprite(0) + sp::kThrown, k.thrown);
    cues.clear();
    ASSERT_EQ(stages::stage6_sprite_shot(&c, 1, 10, 10), 1u);
    EXPECT_EQ(RS32(kObj + so::kPoints + 4), 1000 + k.points);
    EXPECT_EQ(RS32(kObj + so::kPoints), 0);
    EXPECT_EQ(R8(kObj + so::kHits + 1), 5 + k.hits);
    EXPECT_EQ(R8(kObj + so::kSpriteHits + 1), 3u);
    EXPECT_EQ(RS32(sprite(0) + sp::kState), stages::kS6Hit);
    EXPECT_EQ(RF32(sprite(0) + sp::kTimer), 0.0f);
    EXPECT_EQ(cues, std::vector<uint32_t>{stages::kCueStage6SpriteHit});
    EXPECT_EQ(R32(sprite(0) + sp::kVoice), 0x901u);
  }
}

TEST_F(Stage6FieldTest, APieceShotDownBurstsIsFreedAndPaysByDistance) {
  struct Case {
    float scale;
    int32_t points;
  };
  // 100 x int((2 - scale) / 0.5 + 1).
  for (const Case& k : {Case{0.5f, 400}, Case{1.25f, 200}, Case{1.9f, 100}}) {
    SCOPED_TRACE(k.scale);
    put_u32(kObj + so::kPoints, 0);
    put_u8(kObj + so::kHits, 0);
    put_piece(0, 0.75f, 2.0f);  // not under the point
    put_rect(piece(0) + pc::kRect, 500, 500, 32, 32);
    put_piece(3, 0.75f, k.scale);
    put_rect(piece(3) + pc::kRect, 40, 60, 16, 16);
    put_u32(piece(3) + pc::kFrame, 6);
    lookups.clear();
    cues.clear();
    ASSERT_EQ(stages::stage6_piece_shot(&c, 0, 44, 76), 1u);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0], (std::vector<uint32_t>{anim(4), 6, 8, 32}));
    EXPECT_EQ(RS32(kObj + so::kPoints), k.points);
    EXPECT_EQ(R8(kObj + so::kHits), 1u);
    EXPECT_EQ(RF32(piece(3) + pc::kLife), 0.0f);
    EXPECT_EQ(RF32(piece(0) + pc::kLife), 0.75f);
    EXPECT_EQ(cues, std::vector<uint32_t>{stages::kCueStage6Land});
    EXPECT_EQ(R32(piece(3) + pc::kVoice), 0x901u);
  }
  const Fake& cone = fakes[effects::particle_spawn_cone_default];
  ASSERT_EQ(cone.count(), 9u);
  EXPECT_EQ(cone.call(0).arg(0), 41u);
  EXPECT_EQ(cone.call(0).arg(4), 12u);
  EXPECT_EQ(cone.call(2).arg(0), 4u);
  EXPECT_EQ(cone.call(2).arg(4), 20u);
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 3u);
}

// The shots, the flight and the drawing all reach the last sprite and piece slots.
TEST_F(Stage6FieldTest, TheLastSpriteAndPieceSlotsAreShotFlownAndDrawn) {
  const uint32_t s = stages::kStage6Sprites - 1, j = stages::kStage6Pieces - 1;
  put_sprite(s, stages::kS6Rising, 0, 0.5f);
  put_rect(sprite(s) + sp::kRect, 0, 0, 64, 96);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 1, 10, 10), 1u);
  EXPECT_EQ(RS32(sprite(s) + sp::kState), stages::kS6Hit);

  put_piece(j, 0.5f, 1.25f);
  put_rect(piece(j) + pc::kRect, 0, 0, 32, 32);
  stages::stage6_pieces_draw(&c, 1.0f, 1.5f);
  EXPECT_EQ(quads.size(), 1u);
  EXPECT_EQ(stages::stage6_piece_shot(&c, 1, 16, 16), 1u);
  EXPECT_EQ(RF32(piece(j) + pc::kLife), 0.0f);

  put_flight(piece(j), 1.0f, 1.0f);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.25f), 1u);
  EXPECT_EQ(RF32(piece(j) + pc::kLife), 0.75f);
}

// Records laid out past the last sprite and piece slots are neither shot nor flown.
TEST_F(Stage6FieldTest, NothingPastTheLastSpriteOrPieceSlotIsShotOrFlown) {
  const uint32_t s = sprite(stages::kStage6Sprites), p = piece(stages::kStage6Pieces);
  put_sprite(stages::kStage6Sprites, stages::kS6Rising, 0, 0.0f);
  put_rect(s + sp::kRect, 0, 0, 64, 96);
  EXPECT_EQ(stages::stage6_sprite_shot(&c, 1, 10, 10), 0u);
  put_flight(p, 1.0f, 1.0f);
  put_rect(p + pc::kRect, 0, 0, 32, 32);
  EXPECT_EQ(stages::stage6_piece_shot(&c, 1, 16, 16), 0u);
  EXPECT_EQ(stages::stage6_pieces_update(&c, 0.25f), 0u);
  EXPECT_EQ(RF32(p + pc::kLife), 1.0f);
  put_f32(p + pc::kScale, 1.25f);
  stages::stage6_pieces_draw(&c, 1.0f, 1.5f);
  EXPECT_TRUE(quads.empty());
}

// The worth int((front - scale) / B + 1), the difference first: with B = 0.7 a piece at scale
// 1.3000001 is worth exactly 2, where front / B - scale / B + 1 is 1.9999999 and pays 100 less.
TEST_F(Stage6FieldTest, APiecesWorthRoundsInItsOrder) {
  put_f32(stages::kImgS6Mid, 0.7f);
  put_piece(3, 0.75f, std::bit_cast<float>(0x3FA66667u));
  put_rect(piece(3) + pc::kRect, 40, 60, 16, 16);
  put_u32(piece(3) + pc::kFrame, 6);
  ASSERT_EQ(stages::stage6_piece_shot(&c, 0, 44, 76), 1u);
  EXPECT_EQ(RS32(kObj + so::kPoints), 200);
}

TEST_F(Stage6FieldTest, OfOverlappingPiecesTheLaterSlotIsShot) {
  for (uint32_t j : {2u, 6u, 11u}) {
    put_piece(j, 0.5f, 1.0f);
    put_rect(piece(j) + pc::kRect, 0, 0, 32, 32);
  }
  EXPECT_EQ(stages::stage6_piece_shot(&c, 1, 16, 16), 1u);
  EXPECT_EQ(RF32(piece(11) + pc::kLife), 0.0f);
  EXPECT_EQ(RF32(piece(6) + pc::kLife), 0.5f);
  EXPECT_EQ(RF32(piece(2) + pc::kLife), 0.5f);
  EXPECT_EQ(R8(kObj + so::kHits + 1), 1u) << "one piece per sample";
  EXPECT_EQ(RS32(kObj + so::kPoints + 4), 300);
}

TEST_F(Stage6FieldTest, ALandedPieceOrAMissTakesNoShot) {
  put_piece(0, 0.0f, 1.0f);
  put_rect(piece(0) + pc::kRect, 0, 0, 32, 32);
  put_piece(1, 0.5f, 1.0f);
  put_rect(piece(1) + pc::kRect, 100, 0, 32, 32);
  EXPECT_EQ(stages::stage6_piece_shot(&c, 0, 10, 10), 0u);
  pixel = 0;
  EXPECT_EQ(stages::stage6_piece_shot(&c, 0, 110, 10), 0u);
  EXPECT_EQ(RF32(piece(1) + pc::kLife), 0.5f);
  EXPECT_EQ(RS32(kObj + so::kPoints), 0);
  EXPECT_TRUE(cues.empty());
}
}  // namespace
