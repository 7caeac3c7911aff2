#include "game/stages/stage3.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
namespace so = stages::stage3_object;
namespace en = stages::stage3_enemy;
namespace bl = stages::stage3_blast;
namespace sh = stages::stage3_shot;
namespace pr = play::player_record;
namespace ar = video::aim_record;

constexpr uint32_t kObj = 0x80600000;  // a stage object laid out by the tests
constexpr uint32_t kVoice = 0x4321;

uint32_t enemy(uint32_t i) { return kObj + so::kEnemies + i * en::kSize; }
uint32_t blast(uint32_t i) { return kObj + so::kBlasts + i * bl::kSize; }
uint32_t shot(uint32_t i) { return kObj + so::kShots + i * sh::kSize; }

// The view and the image constants the stage reads, chosen so that the tests can follow the
// arithmetic.
void image_constants() {
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_u32(flow::kViewWidthPx, 640);
  using namespace stages;
  put_f32(kImgS3TileH, 0.125f);
  put_f32(kImgS3TileW, 0.15625f);
  put_f64(kImgS3StructStep, 1.0 / 6.0);
  put_f32(kImgS3FieldLine, -0.0625f);
  put_f32(kImgS3LaunchY, 0.8125f);
  put_f32(kImgS3GroundY, 0.875f);
  put_f32(kImgS3StageTime, 60.0f);
  put_f32(kImgS3ScaleBoth, 48.0f);
  put_f32(kImgS3ScaleOne, 32.0f);
  put_f32(kImgS3Half, 0.5f);
  put_f32(kImgS3Zero, 0.0f);
  put_f32(kImgS3ShotSpeed, 8.0f);
  put_f32(kImgS3ShotZ, -1.0f);
  put_f32(kImgS3Flip, -1.0f);
  put_f32(kImgS3TrailSpeed, 3.0f);
  put_f32(kImgS3TrailAngle, 0.25f);
  put_f32(kImgS3MarkerTime, 2.0f);
  put_f32(kImgS3MarkerGrey, 100.0f);
  put_f32(kImgS3MarkerGrow, 16.0f);
  put_f32(kImgS3BlastLife, 1.0f);
  put_f32(kImgS3Double, 2.0f);
  put_f32(kImgS3GrowBase, 0.25f);
  put_f32(kImgS3GrowScale, 0.75f);
  put_f32(kImgS3FadeGrey, 255.0f);
  put_f32(kImgS3HeadingBase, 1.5707964f);
  put_f32(kImgS3RandScale, 1.0f / 32768.0f);
  put_f32(kImgS3SweepMargin, 40.0f);
  put_f32(kImgS3SweepFlight, 4.0f);
  put_f32(kImgS3SweepDelay, 0.5f);
  put_f32(kImgS3AllDownTime, -0.5f);
  put_f32(kImgS3SmokeRise, -2.0f);
  put_f32(kImgS3ClockY, 20.0f);
  put_f32(kImgS3P0X, 0.125f);
  put_f32(kImgS3ScoreY, 440.0f);
  put_f32(kImgS3P1X, 0.75f);
}

class Stage3Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    f.add({draw2d::quad2d_add, draw2d::quad2d_add_colour, draw2d::draw2d_flush,
           draw2d::screen_quad_add, draw2d::texture_handle_clear, draw2d::texture_release,
           effects::particle_spawn, effects::particle_spawn_cone_default,
           effects::particle_spawn_toward, effects::particle_system_update,
           effects::stage_effects_draw, effects::effect_lists_configure, sound::sound_stop,
           sys::wait_idle_frames, sys::mem_free, text::screen_printf, text::screen_printf_b,
           stages::stage_setup_object_load});
    f[sound::sound_play_cue].returns(kVoice);
    f[crt::rand].body([this](Ctx* t) { t->r[3] = next_ < rands_.size() ? rands_[next_++] : 0; });
  }
  // A laid-out object: the view above gives tiles 100 x 60, structures at 0, 106, 213, 426,
  // 533, ground at 420, launch height 390.
  void make_object() {
    put_u32(stages::kStage3Object, kObj);
    put_words(kObj, {11, 12, 13});
    put_f32(kObj + so::kStageTimer, 30.0f);
    for (uint32_t i = 0; i < 64; ++i) {
      put_u8(shot(i) + sh::kOwner, 0xFF);
      put_u8(blast(i) + bl::kOwner, 0xFF);
    }
    put_f32(kObj + so::kBlastScale, 32.0f);
    put_u32(kObj + so::kTileHeight, 60);
    put_u32(kObj + so::kTileWidth, 100);
    put_words(kObj + so::kStructureX, {0, 106, 213, 426, 533});
    put_u32(kObj + so::kFieldLineX, uint32_t(-40));
    put_u32(kObj + so::kGroundY, 420);
    put_f32(kObj + so::kLaunchY, 390.0f);
    put_bytes(kObj + so::kAlive, {1, 1, 1, 1, 1});
    put_u8(kObj + so::kActive, 1);
  }
  // The quads given to quad2d_add from now on, in order.
  std::vector<Quad>& capture_quads() {
    f[draw2d::quad2d_add].body([this](Ctx* t) { quads_.push_back(quad_of(t)); });
    return quads_;
  }
  // Blast 0 live at (100, 200), level 2, at its full radius of 32.
  void put_full_blast() {
    put_u8(blast(0), 1);
    put_u8(blast(0) + bl::kLevel, 2);
    put_floats(blast(0) + bl::kX, {100.0f, 200.0f});
    put_f32(blast(0) + bl::kAge, 0.5f);
  }
  void put_enemy(uint32_t i, float x, float y, float flight, float delay = 0.0f) {
    put_floats(enemy(i), {x, y, x, y, flight, delay});
    put_u32(enemy(i) + en::kVoice, 0x500 + i);
  }
  void rands(std::vector<uint32_t> v) {
    rands_ = std::move(v);
    next_ = 0;
  }
  Fakes f;
  std::vector<uint32_t> rands_;
  size_t next_ = 0;
  std::vector<Quad> quads_;
};

// ---- Create and destroy ----

TEST_F(Stage3Test, CreateBuildsTheObjectFromTheViewAndThePlayers) {
  struct Case {
    const char* name;
    uint32_t s0, s1;
    uint8_t partner;
    uint8_t a0, a1, shared;
    float scale;
  };
  const Case cases[] = {
      {"one player", 1, 0, 0, 1, 0, 0, 32.0f},
      {"only player 1", 0, 1, 0, 0, 1, 0, 32.0f},
      {"both players", 1, 1, 0, 1, 1, 0, 48.0f},
      {"one shared score", 1, 0, 1, 1, 0, 1, 48.0f},
      {"a state other than 1 does not take part", 2, 3, 0, 0, 0, 0, 32.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(stages::kStage3Object, 0);
    put_u32(play::player(0) + pr::kState, k.s0);
    put_u32(play::player(1) + pr::kState, k.s1);
    put_u8(play::player(0) + pr::kPartnerMode, k.partner);
    put_u32(play::player(2) + pr::kState, 1);  // the record past the two players' is none
    put_u8(kObj + 0x1000, 0x5A);               // stale data the create clears
    Fakes g;
    g.add({sys::wait_idle_frames, effects::effect_lists_configure});
    g[sys::mem_alloc].returns(kObj);
    uint32_t next_tex = 7;
    g[draw2d::texture_load].body([&next_tex](Ctx* t) { t->r[3] = next_tex++; });
    stages::stage3_create(&c);
    EXPECT_EQ(g[sys::mem_alloc].call(0).arg(0), so::kSize);
    EXPECT_EQ(g[sys::mem_alloc].call(0).arg(1), 5u);
    EXPECT_EQ(R32(stages::kStage3Object), kObj);
    EXPECT_EQ(R8(kObj + 0x1000), 0);
    ASSERT_EQ(g[draw2d::texture_load].count(), 3u);
    const uint32_t names[] = {stages::kStage3NameGround, stages::kStage3NameSheet,
                              stages::kStage3NameBlast};
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(g[draw2d::texture_load].call(i).arg(0), names[i]);
      EXPECT_EQ(g[draw2d::texture_load].call(i).arg(1), i == 0 ? 2u : 3u);
      EXPECT_EQ(R32(kObj + 4 * i), 7 + i);
    }
    EXPECT_EQ(g[sys::wait_idle_frames].count(), 5u);
    for (uint32_t i = 0; i < 64; ++i) {
      EXPECT_EQ(R8(shot(i)), 0xFF);
      EXPECT_EQ(R8(blast(i)), 0xFF);
    }
    EXPECT_EQ(get_bytes(kObj + so::kAlive, 5), std::vector<uint8_t>(5, 1));
    EXPECT_EQ(RS32(kObj + so::kTileHeight), 60);
    EXPECT_EQ(RS32(kObj + so::kTileWidth), 100);
    std::vector<int32_t> xs;
    for (uint32_t i = 0; i < 5; ++i) xs.push_back(RS32(kObj + so::kStructureX + 4 * i));
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 106, 213, 426, 533}));  // 106.67 steps, truncated
    EXPECT_EQ(RS32(kObj + so::kFieldLineX), -40);
    EXPECT_EQ(RS32(kObj + so::kGroundY), 420);
    EXPECT_EQ(RF32(kObj + so::kLaunchY), 390.0f);
    EXPECT_EQ(RF32(kObj + so::kStageTimer), 60.0f);
    EXPECT_EQ(R8(kObj + so::kActive), k.a0);
    EXPECT_EQ(R8(kObj + so::kActive + 1), k.a1);
    EXPECT_EQ(R8(kObj + so::kShared), k.shared);
    EXPECT_EQ(RF32(kObj + so::kBlastScale), k.scale);
    ASSERT_EQ(g[effects::effect_lists_configure].count(), 1u);
    EXPECT_EQ(g[effects::effect_lists_configure].call(0).arg(0), 2u);
    ASSERT_FALSE(f[sound::sound_play_cue].calls().empty());
    EXPECT_EQ(f[sound::sound_play_cue].calls().back().arg(0), stages::kStage3Bank);
    EXPECT_EQ(f[sound::sound_play_cue].calls().back().arg(1), stages::kCueStage3Start);
    EXPECT_EQ(R8(scenes::kStageRunning), 1);
  }
}

// The sizes from the view are products rounded to single before they are truncated: each of
// these rounds to the whole number (a hair short of it unrounded).
TEST_F(Stage3Test, CreateRoundsTheViewProductsToSingle) {
  put_f32(stages::kImgS3TileH, 0.7f);        // x 480: 336
  put_f32(stages::kImgS3TileW, 0.7f);        // x 640: 448
  put_f32(stages::kImgS3FieldLine, -0.35f);  // x 640: -224
  put_f32(stages::kImgS3GroundY, 0.9f);      // x 480: 432
  f[sys::mem_alloc].returns(kObj);
  stages::stage3_create(&c);
  EXPECT_EQ(RS32(kObj + so::kTileHeight), 336);
  EXPECT_EQ(RS32(kObj + so::kTileWidth), 448);
  EXPECT_EQ(RS32(kObj + so::kFieldLineX), -224);
  EXPECT_EQ(RS32(kObj + so::kGroundY), 432);
}

TEST_F(Stage3Test, CreateDestroyCreateGivesAFreshObjectAndTogglesTheStageFlag) {
  f[sys::mem_alloc].returns(kObj);
  f[draw2d::texture_load].returns(9);
  stages::stage3_create(&c);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
  put_u8(shot(5), 0);
  put_u8(blast(9), 1);
  put_u32(kObj + so::kScore, 1234);
  // A second create while the object exists changes nothing but the flag.
  put_u8(scenes::kStageRunning, 0);
  stages::stage3_create(&c);
  EXPECT_EQ(f[sys::mem_alloc].count(), 1u);
  EXPECT_EQ(R8(shot(5)), 0);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
  stages::stage3_destroy(&c);
  EXPECT_EQ(R32(stages::kStage3Object), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 0);
  EXPECT_EQ(f[draw2d::texture_release].count(), 3u);
  ASSERT_EQ(f[sys::mem_free].count(), 1u);
  EXPECT_EQ(f[sys::mem_free].call(0).arg(0), kObj);
  EXPECT_EQ(f[sys::mem_free].call(0).arg(1), 5u);
  stages::stage3_create(&c);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
  EXPECT_EQ(R8(shot(5)), 0xFF);
  EXPECT_EQ(R8(blast(9)), 0xFF);
  EXPECT_EQ(R32(kObj + so::kScore), 0u);
}

TEST_F(Stage3Test, CreateWithoutMemoryOnlySetsTheFlag) {
  f[sys::mem_alloc].returns(0);
  stages::stage3_create(&c);
  EXPECT_EQ(R32(stages::kStage3Object), 0u);
  EXPECT_EQ(f[draw2d::texture_load].count(), 0u);
  EXPECT_EQ(f[effects::effect_lists_configure].count(), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1);
}

TEST_F(Stage3Test, DestroyReleasesOnlyLoadedTexturesInOrder) {
  make_object();
  put_words(kObj, {11, 0, 13});
  put_u8(scenes::kStageRunning, 1);
  stages::stage3_destroy(&c);
  ASSERT_EQ(f[draw2d::texture_release].count(), 2u);
  EXPECT_EQ(f[draw2d::texture_release].call(0).arg(0), 11u);
  EXPECT_EQ(f[draw2d::texture_release].call(1).arg(0), 13u);
  EXPECT_EQ(f[sys::mem_free].count(), 1u);
  EXPECT_EQ(f[effects::effect_lists_configure].call(0).arg(0), 0u);
  // Without an object only the effect lists go and the flag is cleared.
  put_u8(scenes::kStageRunning, 1);
  stages::stage3_destroy(&c);
  EXPECT_EQ(f[sys::mem_free].count(), 1u);
  EXPECT_EQ(f[effects::effect_lists_configure].count(), 2u);
  EXPECT_EQ(R8(scenes::kStageRunning), 0);
}

// ---- Shots ----

TEST_F(Stage3Test, ShotFireTakesTheNextFreeRecordAfterTheLastOne) {
  make_object();
  EXPECT_EQ(stages::stage3_shot_fire(&c, 1, 300.0f, 200.0f), 1u);
  EXPECT_EQ(R8(kObj + so::kShotRing), 1);  // record 0 is reached only by wrapping
  EXPECT_EQ(int8_t(R8(shot(1) + sh::kOwner)), 1);
  EXPECT_EQ(RF32(shot(1) + sh::kX), 320.0f);
  EXPECT_EQ(RF32(shot(1) + sh::kY), 390.0f);
  EXPECT_EQ(RF32(shot(1) + sh::kAimX), 300.0f);
  EXPECT_EQ(RF32(shot(1) + sh::kAimY), 200.0f);
  EXPECT_EQ(RF32(shot(1) + sh::kFlight), 0.0f);
  EXPECT_EQ(R32(shot(1) + sh::kVoice), kVoice);
  EXPECT_EQ(f[sound::sound_play_cue].call(0).arg(1), stages::kCueStage3Shot);

  struct Case {
    const char* name;
    uint8_t ring;
    std::vector<uint32_t> free_records;
    uint32_t result, ring_after;
  };
  const Case cases[] = {
      {"wraps past the end", 63, {0}, 1, 0},
      {"skips busy records", 10, {40}, 1, 40},
      {"a full table", 5, {}, 0, 5},
      {"only the record taken last is free", 7, {7}, 0, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t i = 0; i < 64; ++i) put_u8(shot(i), 0);
    for (uint32_t i : k.free_records) put_u8(shot(i), 0xFF);
    put_u8(kObj + so::kShotRing, k.ring);
    EXPECT_EQ(stages::stage3_shot_fire(&c, 0, 1.0f, 2.0f), k.result);
    EXPECT_EQ(R8(kObj + so::kShotRing), k.ring_after);
  }
}

TEST_F(Stage3Test, ShotsFlyTowardTheAimWithTrailAndMarker) {
  make_object();
  Fake add(stages::stage3_blast_add);
  struct Cone {
    int32_t kind, count;
    std::vector<float> pos, dir;
  };
  std::vector<Cone> cones;
  f[effects::particle_spawn_cone_default].body([&cones](Ctx* t) {
    EXPECT_EQ(t->r[4], 2u);
    EXPECT_EQ(float(t->f[1][0]), 3.0f);
    EXPECT_EQ(float(t->f[2][0]), 0.25f);
    cones.push_back({int32_t(t->r[3]),
                     int32_t(t->r[7]),
                     {RF32(t->r[5]), RF32(t->r[5] + 4), RF32(t->r[5] + 8)},
                     {RF32(t->r[6]), RF32(t->r[6] + 4), RF32(t->r[6] + 8)}});
  });
  std::vector<Quad>& quads = capture_quads();
  struct Case {
    const char* name;
    int8_t owner;
    float flight;
    int32_t kind0, kind1;
    int32_t size;
    uint32_t colour;
  };
  const Case cases[] = {
      {"player 0, marker shrinking", 0, 0.0f, 23, 24, 40, 100u * 0x01010000u},
      {"player 1, marker shrinking", 1, 0.0f, 25, 26, 40, 100u * 0x01000001u},
      {"marker settled", 0, 1.5f, 23, 24, 24, 255u * 0x01010000u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cones.clear();
    quads.clear();
    put_u8(shot(3), uint8_t(k.owner));
    put_floats(shot(3) + sh::kX, {320.0f, 390.0f, 320.0f, 100.0f, k.flight});
    stages::stage3_shots_update(&c, 1.0f);
    EXPECT_EQ(RF32(shot(3) + sh::kFlight), k.flight + 1.0f);
    EXPECT_EQ(RF32(shot(3) + sh::kX), 320.0f);
    EXPECT_EQ(RF32(shot(3) + sh::kY), 382.0f);  // one step of 8 toward the aim
    ASSERT_EQ(cones.size(), 2u);
    EXPECT_EQ(cones[0].kind, k.kind0);
    EXPECT_EQ(cones[1].kind, k.kind1);
    for (const Cone& cn : cones) {
      EXPECT_EQ(cn.count, 1);
      EXPECT_EQ(cn.pos, (std::vector<float>{320.0f, 382.0f, -1.0f}));
      EXPECT_EQ(cn.dir, (std::vector<float>{0.0f, 290.0f, 0.0f}));  // the way left, flipped
    }
    ASSERT_EQ(quads.size(), 1u);
    const int32_t s = k.size;
    EXPECT_EQ(quads[0],
              (Quad{320 - s / 2, 100 - s / 2, s, s, 12, 480, 0, 32, 32, k.colour, 0, 0.0f}));
    EXPECT_EQ(int8_t(R8(shot(3))), k.owner);
  }
  EXPECT_EQ(add.count(), 0u);
}

// A shot steps x += dx x step / d, the product first: from (320, 390) toward (500.1, 10.3) its
// y, and toward (400, 300) its x, come out an ulp away under dx x (step / d).
TEST_F(Stage3Test, ShotStepsRoundInTheirOrder) {
  make_object();
  struct Case {
    float ax, ay;
    uint32_t x, y;
  } cases[] = {{500.1f, 10.3f, 0x43A0DB6Cu, 0x43C13167u},
               {400.0f, 300.0f, 0x43A15428u, 0x43C18154u},
               // The squares are rounded to single before their sum: toward (125.3, 152.9) y
               // comes out an ulp away from a sum of an unrounded square.
               {125.3f, 152.9f, 0x439EBB13u, 0x43C17450u},
               // y += single(single(dy x step) / d): toward (298.9, 437.5) it is an ulp away
               // with the product or the quotient kept in double.
               {298.9f, 437.5f, 0x439F3026u, 0x43C4D3EAu}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ax);
    put_u8(shot(3), 0);
    put_floats(shot(3) + sh::kX, {320.0f, 390.0f, k.ax, k.ay, 0.0f});
    stages::stage3_shots_update(&c, 0.5f);
    EXPECT_EQ(R32(shot(3) + sh::kX), k.x);
    EXPECT_EQ(R32(shot(3) + sh::kY), k.y);
  }
}

// The marker's grey int(single(flight x 100)) and size 24 + int(single((2 - flight) x grow)):
// at a flight of 0.7 with a grow of 10 they are 70 and 37, where the double products give 69
// and 36.
TEST_F(Stage3Test, TheMarkersGreyAndSizeRoundToSingle) {
  make_object();
  put_f32(stages::kImgS3MarkerGrow, 10.0f);
  std::vector<Quad>& quads = capture_quads();
  put_u8(shot(3), 0);
  put_floats(shot(3) + sh::kX, {320.0f, 390.0f, 320.0f, 100.0f, 0.7f});
  stages::stage3_shots_update(&c, 0.0f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0],
            (Quad{320 - 18, 100 - 18, 37, 37, 12, 480, 0, 32, 32, 70u * 0x01010000u, 0, 0.0f}));
  // At the marker time itself the marker has settled.
  quads.clear();
  put_floats(shot(3) + sh::kX, {320.0f, 390.0f, 320.0f, 100.0f, 2.0f});
  stages::stage3_shots_update(&c, 0.0f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0],
            (Quad{320 - 12, 100 - 12, 24, 24, 12, 480, 0, 32, 32, 255u * 0x01010000u, 0, 0.0f}));
}

TEST_F(Stage3Test, ShotsBurstOnArrivalOrNearALiveEnemy) {
  make_object();
  struct Case {
    const char* name;
    float aim_x, aim_y;
    bool enemy_near;
    float bx, by;
  };
  const Case cases[] = {
      {"aim within one step", 324.0f, 385.0f, false, 324.0f, 385.0f},
      {"aim exactly one step away", 320.0f, 382.0f, false, 320.0f, 382.0f},
      {"a live enemy within reach", 320.0f, 100.0f, true, 320.0f, 390.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fake add(stages::stage3_blast_add);
    Fake stop(sound::sound_stop);
    put_u8(shot(8), 1);
    put_floats(shot(8) + sh::kX, {320.0f, 390.0f, k.aim_x, k.aim_y, 0.0f});
    put_u32(shot(8) + sh::kVoice, 0x99);
    put_enemy(20, 330.0f, 340.0f, k.enemy_near ? 3.0f : 0.0f);  // 10 + 50 = 60: in reach
    put_enemy(21, 330.0f, 340.0f, 0.0f);  // a free record in reach counts for nothing
    put_enemy(stages::kStage3Records, 330.0f, 340.0f, 3.0f);  // past the table: no enemy
    stages::stage3_shots_update(&c, 1.0f);
    ASSERT_EQ(add.count(), 1u);
    EXPECT_EQ(int8_t(add.call(0).arg(0)), 1);
    EXPECT_EQ(add.call(0).arg(1), 1u);
    EXPECT_EQ(float(add.call(0).farg(0)), k.bx);
    EXPECT_EQ(float(add.call(0).farg(1)), k.by);
    EXPECT_EQ(int8_t(R8(shot(8))), -1);
    ASSERT_EQ(stop.count(), 1u);
    EXPECT_EQ(stop.call(0).arg(0), 0x99u);
    put_enemy(20, 0.0f, 0.0f, 0.0f);
  }
}

// The shot walk and its search for a live enemy both reach the last of the 64 records.
TEST_F(Stage3Test, TheLastShotBurstsNearTheLastEnemy) {
  make_object();
  constexpr uint32_t kLast = stages::kStage3Records - 1;
  Fake add(stages::stage3_blast_add);
  Fake stop(sound::sound_stop);
  put_u8(shot(kLast), 1);
  put_floats(shot(kLast) + sh::kX, {320.0f, 390.0f, 320.0f, 100.0f, 0.0f});
  put_enemy(kLast, 330.0f, 340.0f, 3.0f);
  stages::stage3_shots_update(&c, 1.0f);
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(float(add.call(0).farg(0)), 320.0f);
  EXPECT_EQ(float(add.call(0).farg(1)), 390.0f);
  EXPECT_EQ(int8_t(R8(shot(kLast))), -1);
}

// ---- Blasts ----

TEST_F(Stage3Test, BlastAddStartsABlastWithBurstAndCue) {
  make_object();
  put_u8(kObj + so::kBlastRing, 62);
  std::vector<float> point;
  f[effects::particle_spawn_toward].body([&point](Ctx* t) {
    point = {RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8)};
    EXPECT_EQ(t->r[4], 0u);
    EXPECT_EQ(t->r[5], 1u);
  });
  put_floats(blast(63) + bl::kRadius, {5.0f, 0.0f, 7.0f});
  EXPECT_EQ(stages::stage3_blast_add(&c, 1, 4, 50.0f, 60.0f), 1u);
  EXPECT_EQ(R8(kObj + so::kBlastRing), 63);
  EXPECT_EQ(int8_t(R8(blast(63))), 1);
  EXPECT_EQ(R8(blast(63) + bl::kLevel), 4);
  EXPECT_EQ(RF32(blast(63) + bl::kX), 50.0f);
  EXPECT_EQ(RF32(blast(63) + bl::kY), 60.0f);
  EXPECT_EQ(RF32(blast(63) + bl::kRadius), 0.0f);
  EXPECT_EQ(RF32(blast(63) + bl::kAge), 0.0f);
  EXPECT_EQ(point, (std::vector<float>{50.0f, 60.0f, -1.0f}));
  EXPECT_EQ(f[sound::sound_play_cue].call(0).arg(1), stages::kCueStage3Blast);
  // After the last record the ring goes on from the first.
  put_u8(blast(0), 0xFF);
  EXPECT_EQ(stages::stage3_blast_add(&c, 0, 2, 1.0f, 1.0f), 1u);
  EXPECT_EQ(R8(kObj + so::kBlastRing), 0);
  EXPECT_EQ(int8_t(R8(blast(0))), 0);
  for (uint32_t i = 0; i < 64; ++i) put_u8(blast(i), 0);
  EXPECT_EQ(stages::stage3_blast_add(&c, 0, 1, 1.0f, 1.0f), 0u);
  EXPECT_EQ(f[sound::sound_play_cue].count(), 2u) << "no cue for a refused blast";
}

TEST_F(Stage3Test, BlastsGrowFadeAndEnd) {
  make_object();
  f[draw2d::texture_handle_clear].body([](Ctx* t) {
    put_words(t->r[4] + 4, {64, 32});
    t->r[3] = 1;
  });
  std::vector<Quad>& quads = capture_quads();
  put_u8(blast(0), 0);
  put_u8(blast(0) + bl::kLevel, 3);
  put_floats(blast(0) + bl::kX, {100.0f, 200.0f});  // age 0: growing
  put_u8(blast(5), 1);
  put_u8(blast(5) + bl::kLevel, 1);  // a lower level first: the later, higher one wins
  put_floats(blast(5) + bl::kX, {300.5f, 100.0f});
  put_f32(blast(5) + bl::kAge, 0.5f);  // fading
  put_u8(blast(9), 1);
  put_u8(blast(9) + bl::kLevel, 2);
  put_f32(blast(9) + bl::kAge, 0.9f);  // ends this frame
  const uint32_t levels = 0x80700000;
  put_words(levels, {0xFFFFFFFF});
  stages::stage3_blasts_update(&c, levels, 0.25f);
  EXPECT_EQ(R8(levels), 3);
  EXPECT_EQ(R8(levels + 1), 2);
  EXPECT_EQ(R8(levels + 2), 0xFF);  // only two bytes are the area
  // (1 - (0.25 * 2 - 1)^2) * 0.75 + 0.25 = 0.8125 of the full 32.
  EXPECT_EQ(RF32(blast(0) + bl::kRadius), 26.0f);
  EXPECT_EQ(RF32(blast(5) + bl::kRadius), 32.0f);
  EXPECT_EQ(int8_t(R8(blast(9))), -1);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0], (Quad{74, 174, 52, 52, 13, 0, 0, 64, 32, 128u * 0x01010101u, 0, 0.0f}));
  EXPECT_EQ(quads[1], (Quad{268, 68, 64, 64, 13, 0, 0, 64, 32, 63u * 0x01010101u, 0, 0.0f}));
  // No blast for a player: that byte stays 0.
  put_u8(blast(5), 0xFF);
  stages::stage3_blasts_update(&c, levels, 0.25f);
  EXPECT_EQ(R8(levels), 3);
  EXPECT_EQ(R8(levels + 1), 0);
}

// A blast fades from the end of its growth on and ends at its life exactly.
TEST_F(Stage3Test, ABlastFadesFromItsGrowthsEndAndEndsAtItsLife) {
  make_object();
  std::vector<Quad>& quads = capture_quads();
  put_u8(blast(0), 0);
  put_floats(blast(0) + bl::kX, {100.0f, 200.0f});
  put_f32(blast(0) + bl::kAge, 0.25f);
  put_u8(blast(1), 0);
  put_f32(blast(1) + bl::kAge, 0.75f);
  stages::stage3_blasts_update(&c, 0x80700000, 0.25f);  // ages 0.5 and 1
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].level, 127u * 0x01010101u) << "fading at the growth's end";
  EXPECT_EQ(RF32(blast(0) + bl::kRadius), 32.0f);
  EXPECT_EQ(int8_t(R8(blast(1))), -1) << "ended at its life";
}

// A growing blast's radius is scale x ((life - q x q) x 0.75 + 0.25): at age 0.2 with a scale
// of 1.3 x 32 it is 0x41F2F1AA, an ulp above (scale x (life - q x q)) x 0.75 + scale x 0.25.
TEST_F(Stage3Test, AGrowingBlastsRadiusRoundsInItsOrder) {
  make_object();
  put_f32(kObj + so::kBlastScale, 1.3f * 32.0f);
  put_u8(blast(0), 0);
  put_floats(blast(0) + bl::kX, {100.0f, 200.0f});
  put_f32(blast(0) + bl::kAge, 0.1f);
  const uint32_t levels = 0x80700000;
  stages::stage3_blasts_update(&c, levels, 0.1f);
  EXPECT_EQ(R32(blast(0) + bl::kRadius), 0x41F2F1AAu);
  // q = single(age x K) - life: with K = 1.3 at age 0.18 the radius is 0x41BA587E, where
  // age x K kept in double gives ...81.
  put_f32(stages::kImgS3Double, 1.3f);
  put_f32(blast(0) + bl::kAge, 0.18f);
  stages::stage3_blasts_update(&c, levels, 0.0f);
  EXPECT_EQ(R32(blast(0) + bl::kRadius), 0x41BA587Eu);
}

// A fading blast's grey is int(single((life - age) x fade)): 100 x (1 - 0.55) is 45, where the
// double product gives 44.
TEST_F(Stage3Test, AFadingBlastsGreyRoundsToSingle) {
  make_object();
  put_f32(stages::kImgS3FadeGrey, 100.0f);
  std::vector<Quad>& quads = capture_quads();
  put_u8(blast(0), 0);
  put_floats(blast(0) + bl::kX, {100.0f, 200.0f});
  put_f32(blast(0) + bl::kAge, 0.55f);
  stages::stage3_blasts_update(&c, 0x80700000, 0.0f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].level, 45u * 0x01010101u);
}

// The reach is the square root of the squares' sum, each square rounded to single: an enemy at
// (130.72, 208.96) is 32 exactly from a full blast at (100, 200) and is destroyed, where a sum
// of an unrounded square puts it an ulp past the radius.
TEST_F(Stage3Test, ABlastReachesAnEnemyAtItsRoundedDistance) {
  make_object();
  put_full_blast();
  put_enemy(1, 130.72f, 208.96f, 2.0f);
  Fake add(stages::stage3_blast_add);
  Fake stop(sound::sound_stop);
  stages::stage3_blasts_update(&c, 0x80700000, 0.0f);
  EXPECT_EQ(add.count(), 1u);
  EXPECT_EQ(RF32(enemy(1) + en::kFlight), 0.0f);
}

TEST_F(Stage3Test, BlastsDestroyEnemiesInReachAndChain) {
  make_object();
  put_full_blast();
  put_enemy(1, 100.0f, 231.0f, 2.0f);        // in reach
  put_enemy(2, 100.0f, 233.0f, 2.0f);        // just outside
  put_enemy(3, 110.0f, 200.0f, 2.0f, 1.0f);  // still waiting to start
  put_enemy(4, 90.0f, 200.0f, 0.0f);         // a free record
  put_enemy(5, 122.0f, 222.0f, 2.0f);        // 31.1 away: in reach
  for (uint8_t shared : {0, 1}) {
    SCOPED_TRACE(shared ? "shared score" : "own score");
    Fake add(stages::stage3_blast_add);
    Fake stop(sound::sound_stop);
    put_u8(kObj + so::kShared, shared);
    put_words(kObj + so::kScore, {1000, 2000});
    put_words(kObj + so::kKills, {0x00030004});
    put_u8(blast(0), 1);
    put_f32(blast(0) + bl::kAge, 0.5f);
    put_f32(enemy(1) + en::kFlight, 2.0f);
    put_f32(enemy(5) + en::kFlight, 2.0f);
    stages::stage3_blasts_update(&c, 0x80700000, 0.0f);
    ASSERT_EQ(add.count(), 2u);
    EXPECT_EQ(int8_t(add.call(0).arg(0)), 1);
    EXPECT_EQ(add.call(0).arg(1), 3u);
    EXPECT_EQ(float(add.call(0).farg(0)), 100.0f);
    EXPECT_EQ(float(add.call(0).farg(1)), 231.0f);
    EXPECT_EQ(float(add.call(1).farg(0)), 122.0f);
    EXPECT_EQ(RF32(enemy(1) + en::kFlight), 0.0f);
    EXPECT_EQ(RF32(enemy(5) + en::kFlight), 0.0f);
    EXPECT_EQ(RF32(enemy(2) + en::kFlight), 2.0f);
    EXPECT_EQ(RF32(enemy(3) + en::kFlight), 2.0f);
    ASSERT_EQ(stop.count(), 2u);
    EXPECT_EQ(stop.call(0).arg(0), 0x501u);
    EXPECT_EQ(stop.call(1).arg(0), 0x505u);
    if (shared) {
      EXPECT_EQ(RS32(kObj + so::kScore), 1300);
      EXPECT_EQ(R16(kObj + so::kKills), 5);
      EXPECT_EQ(RS32(kObj + so::kScore + 4), 2000);
    } else {
      EXPECT_EQ(RS32(kObj + so::kScore), 1000);
      EXPECT_EQ(RS32(kObj + so::kScore + 4), 2300);
      EXPECT_EQ(R16(kObj + so::kKills + 2), 6);
    }
  }
}

// The blast walk and its search for enemies in reach both reach the last of the 64 records.
TEST_F(Stage3Test, TheLastBlastDestroysTheLastEnemy) {
  make_object();
  constexpr uint32_t kLast = stages::kStage3Records - 1;
  Fake add(stages::stage3_blast_add);
  Fake stop(sound::sound_stop);
  put_u8(blast(kLast), 1);
  put_u8(blast(kLast) + bl::kLevel, 2);
  put_floats(blast(kLast) + bl::kX, {10.0f, 200.0f});
  put_f32(blast(kLast) + bl::kAge, 0.5f);
  put_enemy(kLast, 10.0f, 231.0f, 2.0f);
  // The enemy slot past the table lies on blast 0: a fresh blast far off, whose words read as an
  // enemy in flight at (0, 200), in the last blast's reach.
  put_u8(blast(0), 0);
  put_u8(blast(0) + bl::kLevel, 1);
  put_floats(blast(0) + bl::kX, {200.0f, 900.0f});
  put_f32(enemy(stages::kStage3Records) + en::kFlight, 2.0f);
  stages::stage3_blasts_update(&c, 0x80700000, 0.0f);
  EXPECT_EQ(RF32(enemy(kLast) + en::kFlight), 0.0f);
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(add.call(0).arg(1), 3u);
  EXPECT_EQ(RF32(enemy(stages::kStage3Records) + en::kFlight), 2.0f);
  EXPECT_EQ(RS32(kObj + so::kScore + 4), 150);
}

TEST_F(Stage3Test, AChainedBlastReachesFurtherEnemiesInTheSameFrame) {
  make_object();
  put_u8(blast(0), 0);
  put_u8(blast(0) + bl::kLevel, 1);
  put_floats(blast(0) + bl::kX, {100.0f, 200.0f});
  put_f32(blast(0) + bl::kAge, 0.5f);
  put_enemy(1, 100.0f, 230.0f, 2.0f);
  put_enemy(2, 100.0f, 260.0f, 2.0f);  // reached only from the first enemy's blast
  stages::stage3_blasts_update(&c, 0x80700000, 0.0f);
  // The first kill's blast took record 1 and ran in the same pass at its first radius (8),
  // short of the second enemy; grown, it takes that one with a level 3 blast.
  EXPECT_EQ(R8(blast(1) + bl::kLevel), 2);
  put_f32(blast(1) + bl::kAge, 0.5f);
  stages::stage3_blasts_update(&c, 0x80700000, 0.0f);
  EXPECT_EQ(RF32(enemy(2) + en::kFlight), 0.0f);
  EXPECT_EQ(R8(blast(2) + bl::kLevel), 3);
  EXPECT_EQ(RS32(kObj + so::kScore), 300);
  EXPECT_EQ(R16(kObj + so::kKills), 2);
}

// ---- Enemy spawning ----

TEST_F(Stage3Test, EnemyAddFillsTheNextFreeRecordAndAimsItsHeading) {
  make_object();
  EXPECT_EQ(stages::stage3_enemy_add(&c, 300.0f, 100.0f, 4.0f, 2.0f), 1u);
  EXPECT_EQ(R8(kObj + so::kEnemyRing), 1);
  const uint32_t e = enemy(1);
  EXPECT_EQ(RF32(e + en::kX), 300.0f);
  EXPECT_EQ(RF32(e + en::kY), -40.0f);
  EXPECT_EQ(RF32(e + en::kEndX), 100.0f);
  EXPECT_EQ(RF32(e + en::kEndY), 390.0f);
  EXPECT_EQ(RF32(e + en::kFlight), 4.0f);
  EXPECT_EQ(RF32(e + en::kDelay), 2.0f);
  EXPECT_EQ(R8(e + en::kFrame), 0);
  EXPECT_EQ(R32(e + en::kVoice), kVoice);
  EXPECT_EQ(f[sound::sound_play_cue].call(0).arg(1), stages::kCueStage3Enemy);
  // Leftward: the angle from straight down, mirrored.
  const double d = std::sqrt(200.0 * 200.0 + 430.0 * 430.0);
  EXPECT_NEAR(RF32(e + en::kHeading), -(1.5707964 - std::acos(430.0 / d)), 1e-5);
  EXPECT_EQ(stages::stage3_enemy_add(&c, 100.0f, 100.0f, 4.0f, 0.0f), 1u);
  EXPECT_NEAR(RF32(enemy(2) + en::kHeading), 1.5707964f, 1e-6);  // straight down
  EXPECT_EQ(stages::stage3_enemy_add(&c, 100.0f, 300.0f, 4.0f, 0.0f), 1u);
  EXPECT_NEAR(RF32(enemy(3) + en::kHeading), 1.5707964 - std::acos(430.0 / d), 1e-5);
}

// The heading base - acos(single(dy / d)), d the square root of single(dx²) + single(dy²):
// from 393 to 95.1 above a launch line at 377.7 it is 0xBF738692, an ulp or more away with
// either square or the quotient kept in double.
TEST_F(Stage3Test, AnEnemysHeadingRoundsToSingle) {
  make_object();
  put_f32(kObj + so::kLaunchY, 377.7f);
  EXPECT_EQ(stages::stage3_enemy_add(&c, 393.0f, 95.1f, 4.0f, 0.0f), 1u);
  EXPECT_EQ(R32(enemy(1) + en::kHeading), 0xBF738692u);
}

TEST_F(Stage3Test, EnemyAddRefusals) {
  struct Case {
    const char* name;
    float flight, delay;
    std::vector<uint8_t> alive;
    uint8_t ring;
    std::vector<uint32_t> busy;  // 64 = every record but the ones listed free below
    std::vector<uint32_t> free_records;
    uint32_t result, ring_after;
  };
  const Case cases[] = {
      {"arrives as the timer runs out", 20.0f, 10.0f, {1, 1, 1, 1, 1}, 0, {}, {}, 0, 0},
      {"arrives just before", 20.0f, 9.5f, {1, 1, 1, 1, 1}, 0, {}, {}, 1, 1},
      {"no structure stands", 1.0f, 0.0f, {0, 0, 0, 0, 0}, 0, {}, {}, 0, 0},
      {"busy records are skipped", 1.0f, 0.0f, {0, 0, 0, 0, 1}, 0, {64}, {30}, 1, 30},
      {"wraps to record 0", 1.0f, 0.0f, {1, 1, 1, 1, 1}, 63, {64}, {0}, 1, 0},
      {"every record busy", 1.0f, 0.0f, {1, 1, 1, 1, 1}, 4, {64}, {}, 0, 4},
      {"only the record used last is free", 1.0f, 0.0f, {1, 1, 1, 1, 1}, 4, {64}, {4}, 0, 4},
      {"a waiting record is busy", 1.0f, 0.0f, {1, 1, 1, 1, 1}, 0, {1}, {}, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    make_object();
    for (uint32_t i = 0; i < 64; ++i) put_enemy(i, 0.0f, 0.0f, 0.0f);
    if (!k.busy.empty() && k.busy[0] == 64) {
      for (uint32_t i = 0; i < 64; ++i) put_f32(enemy(i) + en::kFlight, 1.0f);
    } else {
      for (uint32_t i : k.busy) put_f32(enemy(i) + en::kDelay, 1.0f);
    }
    for (uint32_t i : k.free_records) put_f32(enemy(i) + en::kFlight, 0.0f);
    put_bytes(kObj + so::kAlive, k.alive);
    put_u8(kObj + so::kEnemyRing, k.ring);
    EXPECT_EQ(stages::stage3_enemy_add(&c, 10.0f, 20.0f, k.flight, k.delay), k.result);
    EXPECT_EQ(R8(kObj + so::kEnemyRing), k.ring_after);
  }
}

// Only the five structures count: a standing byte after the last of them is no structure to
// aim at, and no blast is read past the last blast record.
TEST_F(Stage3Test, NothingPastTheLastStructureOrBlastCounts) {
  make_object();
  put_bytes(kObj + so::kAlive, {0, 0, 0, 0, 0, 1});
  EXPECT_EQ(stages::stage3_enemy_add(&c, 10.0f, 20.0f, 4.0f, 0.0f), 0u);
  Fake add(stages::stage3_enemy_add);
  rands({0, 0, 0, 0});
  stages::stage3_enemy_launch(&c, 2.0f);
  EXPECT_EQ(add.count(), 0u);
  const uint32_t past = blast(64);
  put_u8(past + bl::kOwner, 0);
  put_u8(past + bl::kLevel, 9);
  const uint32_t levels = 0x80700000;
  stages::stage3_blasts_update(&c, levels, 0.0f);
  EXPECT_EQ(R8(levels), 0u);
}

TEST_F(Stage3Test, LaunchAimsAtARandomStandingStructure) {
  make_object();
  Fake add(stages::stage3_enemy_add);
  // Standing 1, 3, 4: rand 4 picks the second of them; then end, flight and start fractions.
  put_bytes(kObj + so::kAlive, {0, 1, 0, 1, 1});
  rands({4, 16384, 16384, 8192});
  stages::stage3_enemy_launch(&c, 3.0f);
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(float(add.call(0).farg(0)), 160.0f);
  EXPECT_EQ(float(add.call(0).farg(1)), 476.0f);  // 426 + 100 x 0.5
  EXPECT_EQ(float(add.call(0).farg(2)), 3.0f);    // 3 x (0.75 + 0.5 x 0.5)
  EXPECT_EQ(float(add.call(0).farg(3)), 0.0f);
  // The middle structure is twice as wide.
  put_bytes(kObj + so::kAlive, {0, 0, 1, 0, 0});
  rands({0x12345, 16384 | 0x8000, 0, 0});
  stages::stage3_enemy_launch(&c, 2.0f);
  ASSERT_EQ(add.count(), 2u);
  EXPECT_EQ(float(add.call(1).farg(1)), 313.0f);  // 213 + 200 x 0.5
  EXPECT_EQ(float(add.call(1).farg(2)), 1.5f);
  put_bytes(kObj + so::kAlive, {0, 0, 0, 0, 0});
  rands({});
  stages::stage3_enemy_launch(&c, 2.0f);
  EXPECT_EQ(add.count(), 2u);
  EXPECT_EQ(f[crt::rand].count(), 8u);
}

// The middle structure's end point left + width x K x u and the flight F x (0.75 + u x 0.5),
// one rounding a step: with K = 1.3, a width of 97 and u = 6513 / 32768 the end is 0x436E1053
// (width x (K x u) gives ...52); F = 0.7 with u = 0.25 gives 0x3F1CCCCD (F x 0.75 + F x (u x
// 0.5) gives ...CC).
TEST_F(Stage3Test, LaunchEndAndFlightRoundInTheirOrder) {
  make_object();
  put_f32(stages::kImgS3Double, 1.3f);
  put_u32(kObj + so::kTileWidth, 97);
  Fake add(stages::stage3_enemy_add);
  put_bytes(kObj + so::kAlive, {0, 0, 1, 0, 0});
  rands({0, 6513, 8192, 0});
  stages::stage3_enemy_launch(&c, 0.7f);
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(f32_bits(float(add.call(0).farg(1))), 0x436E1053u);
  EXPECT_EQ(f32_bits(float(add.call(0).farg(2))), 0x3F1CCCCDu);
}

// With fractions of 1 / 32767 each product rounds where it is formed: the middle structure's
// end 213 + single(single(97 x 1.3) x u) at u = 585 / 32767 is 0x43574056, another's
// 426 + single(single(97 x r) / 32767) at r = 507 is 0x43D5C01C, and the flight
// 0.7 x single(0.75 + single(u x 0.5)) at u = 11 / 32767 is 0x3F066E19; with the products or
// the sum kept in double each is an ulp away.
TEST_F(Stage3Test, LaunchEndAndFlightRoundToSingle) {
  make_object();
  put_f32(stages::kImgS3Double, 1.3f);
  put_f32(stages::kImgS3RandScale, 1.0f / 32767.0f);
  put_u32(kObj + so::kTileWidth, 97);
  Fake add(stages::stage3_enemy_add);
  struct Case {
    uint8_t structure;
    uint32_t roll;
    uint32_t end;
  };
  for (const Case& k : {Case{2, 585, 0x43574056u}, Case{3, 507, 0x43D5C01Cu}}) {
    SCOPED_TRACE(int(k.structure));
    std::vector<uint8_t> alive(5, 0);
    alive[k.structure] = 1;
    put_bytes(kObj + so::kAlive, alive);
    rands({0, k.roll, 11, 0});
    const size_t n = add.count();
    stages::stage3_enemy_launch(&c, 0.7f);
    ASSERT_EQ(add.count(), n + 1);
    EXPECT_EQ(f32_bits(float(add.call(n).farg(1))), k.end);
    EXPECT_EQ(f32_bits(float(add.call(n).farg(2))), 0x3F066E19u);
  }
}

TEST_F(Stage3Test, SalvoConvergesOnOneStructure) {
  struct Case {
    const char* name;
    uint8_t structure;
    std::vector<uint8_t> alive;
    std::vector<float> ends;
  };
  const Case cases[] = {
      {"a standing structure", 3, {0, 0, 0, 1, 0}, {451.0f, 476.0f, 501.0f}},
      {"the middle one, twice as wide", 2, {1, 1, 1, 1, 1}, {263.0f, 313.0f, 363.0f}},
      {"a destroyed one: a random standing one", 0, {0, 1, 0, 0, 0}, {131.0f, 156.0f, 181.0f}},
      {"any structure", 5, {0, 1, 0, 0, 0}, {131.0f, 156.0f, 181.0f}},
      {"none standing", 5, {0, 0, 0, 0, 0}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    make_object();
    Fake add(stages::stage3_enemy_add);
    put_bytes(kObj + so::kAlive, k.alive);
    rands({7});
    stages::stage3_enemy_salvo(&c, k.structure, 3, 2.5f);
    ASSERT_EQ(add.count(), k.ends.size());
    for (size_t i = 0; i < k.ends.size(); ++i) {
      EXPECT_EQ(float(add.call(i).farg(0)), 160.0f * float(i + 1));
      EXPECT_EQ(float(add.call(i).farg(1)), k.ends[i]);
      EXPECT_EQ(float(add.call(i).farg(2)), 2.5f);
      EXPECT_EQ(float(add.call(i).farg(3)), 0.0f);
    }
  }
}

// The last structure is a salvo's target like any; a random pick of the first one is kept.
TEST_F(Stage3Test, ASalvoTakesTheLastStructureAndARandomFirstOne) {
  make_object();
  Fake add(stages::stage3_enemy_add);
  put_bytes(kObj + so::kAlive, {1, 1, 1, 1, 1});
  stages::stage3_enemy_salvo(&c, 4, 1, 2.5f);
  ASSERT_EQ(add.count(), 1u);
  EXPECT_EQ(float(add.call(0).farg(1)), 583.0f);  // 533 + 100 / 2
  put_bytes(kObj + so::kAlive, {1, 0, 0, 0, 0});
  rands({0});
  stages::stage3_enemy_salvo(&c, 5, 1, 2.5f);
  ASSERT_EQ(add.count(), 2u);
  EXPECT_EQ(float(add.call(1).farg(1)), 50.0f);
}

// A salvo's end points are left + single(k x single(width / parts)): the fifth of five on a
// structure 100 wide at 426 ends at 0x43FEAAAA, where k x b kept in double gives ...AB.
TEST_F(Stage3Test, ASalvosEndPointsRoundToSingle) {
  make_object();
  Fake add(stages::stage3_enemy_add);
  put_bytes(kObj + so::kAlive, {0, 0, 0, 1, 0});
  stages::stage3_enemy_salvo(&c, 3, 5, 2.5f);
  ASSERT_EQ(add.count(), 5u);
  EXPECT_EQ(f32_bits(float(add.call(4).farg(1))), 0x43FEAAAAu);
}

class Stage3SpawnerTest : public Stage3Test {
 protected:
  void SetUp() override {
    Stage3Test::SetUp();
    using namespace stages;
    put_f32(kImgS3LastStretch, 10.0f);
    put_f32(kImgS3PhaseLen, 20.0f);
    put_floats(kImgS3F0, {0.5f, 5.0f});  // factor 0, countdown 0
    put_floats(kImgS3F1, {1.5f, 15.0f});
    put_f32(kImgS3F3, 3.5f);
    put_floats(kImgS3F4, {4.5f, 45.0f});
    put_f32(kImgS3FOther, 9.5f);
    put_floats(kImgS3Salvo8, {500.0f, 400.0f, 300.0f, 200.0f});
    make_object();
  }
};

TEST_F(Stage3SpawnerTest, CountdownLaunchesByThePhaseOfTheTimer) {
  struct Case {
    float timer;
    float countdown, factor;
  };
  const Case cases[] = {
      {5.0f, 5.0f, 0.5f},    // the last stretch
      {15.0f, 5.0f, 0.5f},   // phase 0
      {30.0f, 15.0f, 1.5f},  // phase 1
      {50.0f, 0.75f, 0.5f},  // phase 2
      {70.0f, 3.0f, 3.5f},   // phase 3
      {90.0f, 45.0f, 4.5f},  // phase 4
      {110.0f, 1.0f, 9.5f},  // beyond
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    Fake launch(stages::stage3_enemy_launch);
    put_f32(kObj + so::kStageTimer, k.timer);
    put_f32(kObj + so::kSpawnCountdown, 0.25f);  // not above dt
    stages::stage3_enemy_spawner(&c, 0.25f);
    EXPECT_EQ(RF32(kObj + so::kSpawnCountdown), k.countdown);
    ASSERT_EQ(launch.count(), 1u);
    EXPECT_EQ(float(launch.call(0).farg(0)), k.factor);
    put_f32(kObj + so::kSpawnCountdown, 2.0f);
    stages::stage3_enemy_spawner(&c, 0.25f);
    EXPECT_EQ(RF32(kObj + so::kSpawnCountdown), 1.75f);
    EXPECT_EQ(launch.count(), 1u);
  }
}

TEST_F(Stage3SpawnerTest, TimedPatternsRunOnTheFrameTheTimerPassesThem) {
  struct Case {
    float timer;
    int salvo_count;  // 0: none
    bool sweep;
  };
  const Case cases[] = {
      {499.5f, 8, false}, {500.0f, 0, false}, {499.0f, 0, false}, {399.5f, 0, true},
      {299.5f, 6, false}, {199.5f, 6, false}, {9.5f, 0, true},    {150.0f, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    Fake salvo(stages::stage3_enemy_salvo);
    Fake add(stages::stage3_enemy_add);
    put_f32(kObj + so::kStageTimer, k.timer);
    put_f32(kObj + so::kSpawnCountdown, 100.0f);
    rands({1});
    stages::stage3_enemy_spawner(&c, 0.5f);
    ASSERT_EQ(salvo.count(), k.salvo_count ? 1u : 0u);
    if (k.salvo_count) {
      EXPECT_GE(salvo.call(0).arg(0) & 0xFF, 5u);
      EXPECT_EQ(salvo.call(0).arg(1) & 0xFF, uint32_t(k.salvo_count));
      EXPECT_EQ(float(salvo.call(0).farg(0)), 9.5f);
    }
    EXPECT_EQ(add.count(), k.sweep ? 10u : 0u);
  }
}

TEST_F(Stage3SpawnerTest, SweepsCrossTheFieldFromARandomSide) {
  for (uint32_t r : {1u, 2u}) {
    SCOPED_TRACE(r);
    Fake add(stages::stage3_enemy_add);
    put_f32(kObj + so::kStageTimer, 399.5f);
    put_f32(kObj + so::kSpawnCountdown, 100.0f);
    rands({r});
    stages::stage3_enemy_spawner(&c, 0.5f);
    ASSERT_EQ(add.count(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
      // Margin 40, step (640 - 2 x 40) / 40 = 14.
      const float x0 = r == 1 ? 40.0f + 14.0f * float(i) : 600.0f - 14.0f * float(i);
      EXPECT_EQ(float(add.call(i).farg(0)), x0);
      EXPECT_EQ(float(add.call(i).farg(1)), 640.0f - x0);
      EXPECT_EQ(float(add.call(i).farg(2)), 4.0f);
      EXPECT_EQ(float(add.call(i).farg(3)), 0.5f * float(i));
    }
  }
}

// The sweep's step is (view width - 2 x margin) / margin: with a margin of 37 the second enemy
// starts at 0x4251306F, where view width / margin - 2 would put it an ulp lower.
// The second start is m + single(single(vw - single(K x m)) / m): with K 1.7 and m 43 it is
// 0x4260BC22, where K x m kept in double gives ...21.
TEST_F(Stage3SpawnerTest, TheSweepStepRoundsInItsOrder) {
  struct Case {
    float margin, k;
    uint32_t second;
  };
  for (const Case& k : {Case{37.0f, 2.0f, 0x4251306Fu}, Case{43.0f, 1.7f, 0x4260BC22u}}) {
    SCOPED_TRACE(k.margin);
    put_f32(stages::kImgS3SweepMargin, k.margin);
    put_f32(stages::kImgS3Double, k.k);
    Fake add(stages::stage3_enemy_add);
    put_f32(kObj + so::kStageTimer, 399.5f);
    put_f32(kObj + so::kSpawnCountdown, 100.0f);
    rands({1});
    stages::stage3_enemy_spawner(&c, 0.5f);
    ASSERT_EQ(add.count(), 10u);
    EXPECT_EQ(float(add.call(0).farg(0)), k.margin);
    EXPECT_EQ(f32_bits(float(add.call(1).farg(0))), k.second);
  }
}

// At the last stretch's start the phases already count: a timer of 10 over phases of 5 is
// phase 2.
TEST_F(Stage3SpawnerTest, ThePhasesCountFromTheLastStretchOn) {
  put_f32(stages::kImgS3PhaseLen, 5.0f);
  Fake launch(stages::stage3_enemy_launch);
  put_f32(kObj + so::kStageTimer, 10.0f);
  put_f32(kObj + so::kSpawnCountdown, 0.25f);
  stages::stage3_enemy_spawner(&c, 0.25f);
  EXPECT_EQ(RF32(kObj + so::kSpawnCountdown), 0.75f);
}

// The phase is int(single(timer / length)): 2.1 / 0.7 rounds to 3 exactly, phase 3, where the
// double quotient truncates to phase 2.
TEST_F(Stage3SpawnerTest, ThePhaseIsASingleQuotient) {
  put_f32(stages::kImgS3LastStretch, 0.0f);
  put_f32(stages::kImgS3PhaseLen, 0.7f);
  Fake launch(stages::stage3_enemy_launch);
  put_f32(kObj + so::kStageTimer, 2.1f);
  put_f32(kObj + so::kSpawnCountdown, 0.25f);
  stages::stage3_enemy_spawner(&c, 0.25f);
  EXPECT_EQ(RF32(kObj + so::kSpawnCountdown), 3.0f);
  ASSERT_EQ(launch.count(), 1u);
  EXPECT_EQ(float(launch.call(0).farg(0)), 3.5f);
}

// ---- Enemy step and draw ----

TEST_F(Stage3Test, EnemiesWaitThenFlyInEqualPartsOfTheWayLeft) {
  make_object();
  std::vector<Quad> quads;
  f[draw2d::quad2d_add_colour].body([&quads](Ctx* t) { quads.push_back(quad_of(t)); });
  put_floats(enemy(0), {100.0f, 0.0f, 200.0f, 100.0f, 4.0f, 2.0f});  // waits on
  put_floats(enemy(1), {100.0f, 0.0f, 200.0f, 100.0f, 4.0f, 1.0f});  // starts this frame
  put_f32(enemy(1) + en::kHeading, 0.5f);
  put_u8(enemy(1) + en::kFrame, 14);
  put_floats(enemy(2), {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.5f});  // free, its delay cleared
  stages::stage3_enemies_update(&c, 1.0f);
  EXPECT_EQ(RF32(enemy(0) + en::kDelay), 1.0f);
  EXPECT_EQ(RF32(enemy(0) + en::kX), 100.0f);
  EXPECT_EQ(RF32(enemy(1) + en::kDelay), 0.0f);
  EXPECT_EQ(RF32(enemy(1) + en::kFlight), 3.0f);
  EXPECT_EQ(RF32(enemy(1) + en::kX), 125.0f);
  EXPECT_EQ(RF32(enemy(1) + en::kY), 25.0f);
  EXPECT_EQ(R8(enemy(1) + en::kFrame), 0);  // 15 wraps to 0
  EXPECT_EQ(RF32(enemy(2) + en::kDelay), 0.0f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0], (Quad{116, 13, 18, 24, 12, 0, 0, 32, 64, 255, 0, 0.5f}));
  stages::stage3_enemies_update(&c, 1.0f);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(RF32(enemy(1) + en::kX), 150.0f);
  EXPECT_EQ(RF32(enemy(0) + en::kX), 125.0f);
  EXPECT_EQ(quads.back().sx, 32);
  EXPECT_EQ(f[effects::particle_spawn_toward].count(), 0u);
}

// An enemy moves x + single((ex - x) x single(dt / flight)): from (334.3, 453.2) toward
// (541.3, 132.9) with 0.7 s to go, a step of 0.25 s puts it at (0x43CC1D42, 0x43A96750), each
// an ulp away with its product kept in double.
TEST_F(Stage3Test, AnEnemysStepRoundsToSingle) {
  make_object();
  put_floats(enemy(0), {334.3f, 453.2f, 541.3f, 132.9f, 0.7f, 0.0f});
  stages::stage3_enemies_update(&c, 0.25f);
  EXPECT_EQ(R32(enemy(0) + en::kX), 0x43CC1D42u);
  EXPECT_EQ(R32(enemy(0) + en::kY), 0x43A96750u);
}

TEST_F(Stage3Test, TheLastOfTheSixtyFourEnemiesIsStepped) {
  make_object();
  const uint32_t last = enemy(stages::kStage3Records - 1);
  put_floats(last, {100.0f, 0.0f, 200.0f, 100.0f, 4.0f, 1.0f});
  const uint32_t past = enemy(stages::kStage3Records);  // a live-looking record past the table
  put_floats(past, {100.0f, 0.0f, 200.0f, 100.0f, 4.0f, 1.0f});
  stages::stage3_enemies_update(&c, 1.0f);
  EXPECT_EQ(RF32(last + en::kFlight), 3.0f);
  EXPECT_EQ(RF32(last + en::kX), 125.0f);
  EXPECT_EQ(RF32(past + en::kFlight), 4.0f);
  EXPECT_EQ(RF32(past + en::kDelay), 1.0f);
  EXPECT_EQ(RF32(past + en::kX), 100.0f);
}

TEST_F(Stage3Test, EnemiesStrikeTheStructureUnderTheirEndPoint) {
  struct Case {
    float end_x;
    uint32_t hit;
  };
  const Case cases[] = {{-5.0f, 0},  {105.9f, 0}, {106.0f, 1}, {300.0f, 2},
                        {532.5f, 3}, {533.0f, 4}, {900.0f, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.end_x);
    make_object();
    Fake toward(effects::particle_spawn_toward, [](Ctx* t) {
      EXPECT_EQ(RF32(t->r[3] + 4), 390.0f);
      EXPECT_EQ(RF32(t->r[3] + 8), 0.5f);
      EXPECT_EQ(t->r[4], 0u);
      EXPECT_EQ(t->r[5], 1u);
    });
    Fake cue(sound::sound_play_cue);
    Fake quad(draw2d::quad2d_add_colour);
    put_floats(enemy(9), {k.end_x, 380.0f, k.end_x, 390.0f, 0.5f, 0.0f});
    stages::stage3_enemies_update(&c, 0.5f);
    EXPECT_EQ(RF32(enemy(9) + en::kFlight), 0.0f);
    EXPECT_EQ(RF32(enemy(9) + en::kX), k.end_x);  // no last move
    EXPECT_EQ(quad.count(), 0u);
    ASSERT_EQ(toward.count(), 1u);
    EXPECT_EQ(RF32(toward.call(0).arg(0)), k.end_x);
    std::vector<uint8_t> alive(5, 1);
    alive[k.hit] = 0;
    EXPECT_EQ(get_bytes(kObj + so::kAlive, 5), alive);
    ASSERT_EQ(cue.count(), 2u);
    for (const FakeCall& call : cue.calls()) {
      EXPECT_EQ(call.arg(0), stages::kStage3Bank);
      EXPECT_EQ(call.arg(1), stages::kCueStage3Strike);
    }
    EXPECT_EQ(RF32(kObj + so::kStageTimer), 30.0f);
  }
}

TEST_F(Stage3Test, TheLastStructureDownEndsTheTimerOnEveryStrike) {
  make_object();
  put_bytes(kObj + so::kAlive, {0, 0, 0, 0, 1});
  put_floats(enemy(0), {600.0f, 380.0f, 600.0f, 390.0f, 0.5f, 0.0f});
  put_floats(enemy(1), {10.0f, 380.0f, 10.0f, 390.0f, 0.5f, 0.0f});  // a destroyed one again
  stages::stage3_enemies_update(&c, 1.0f);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), -0.5f);
  put_f32(kObj + so::kStageTimer, 7.0f);
  put_floats(enemy(1), {10.0f, 380.0f, 10.0f, 390.0f, 0.5f, 0.0f});
  stages::stage3_enemies_update(&c, 1.0f);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), -0.5f);
  EXPECT_EQ(f[sound::sound_play_cue].count(), 6u);
}

// ---- Update root ----

class Stage3RootTest : public Stage3Test {
 protected:
  void SetUp() override {
    Stage3Test::SetUp();
    make_object();
    record_draws(f, quads, texts);
    f[text::screen_printf_b].body([this](Ctx* t) {
      scores.push_back({t->r[4], int32_t(t->r[7]), float(t->f[1][0]), float(t->f[2][0])});
    });
    f[draw2d::texture_handle_clear].body([](Ctx* t) {
      put_words(t->r[4] + 4, {512, 40});
      t->r[3] = 1;
    });
    f.add({stages::stage3_shots_update, stages::stage3_blasts_update, stages::stage3_enemies_update,
           stages::stage3_enemy_spawner, stages::stage3_shot_fire, stages::stage3_setup_fill});
  }
  struct Score {
    uint32_t colour;
    int32_t value;
    float x, y;
  };
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<Score> scores;
};

TEST_F(Stage3RootTest, WithoutObjectOrTexturesTheStageIsOver) {
  for (uint32_t missing : {0u, 1u, 2u}) {
    SCOPED_TRACE(missing);
    make_object();
    if (missing == 0) put_u32(stages::kStage3Object, 0);
    if (missing == 1) put_u32(kObj + so::kGroundTexture, 0);
    if (missing == 2) put_u32(kObj + so::kSheetTexture, 0);
    EXPECT_EQ(stages::stage3_update(&c, 0, 1.0f), 1u);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(f[stages::stage3_shots_update].count(), 0u);
  }
}

TEST_F(Stage3RootTest, RunningFrameDrawsStepsAndFires) {
  put_u8(kObj + so::kActive + 1, 1);
  put_u32(play::player(0) + pr::kState, 1);
  put_u32(play::player(1) + pr::kState, 1);
  put_words(video::aim(0), {300, 400, 0, 1});  // below the structures' top line
  put_words(video::aim(1), {50, 70, 0, 2});    // held, not pulled: no shot
  put_u32(play::player(2) + pr::kState, 1);    // the records past the two players' are none
  put_words(video::aim(2), {60, 80, 0, 1});
  put_words(kObj + so::kScore, {1200, 3400});
  EXPECT_EQ(stages::stage3_update(&c, 0, 0.5f), 0u);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), 29.5f);
  for (uint32_t a : {uint32_t(stages::stage3_shots_update), uint32_t(stages::stage3_enemies_update),
                     uint32_t(stages::stage3_enemy_spawner)}) {
    ASSERT_EQ(f[a].count(), 1u);
    EXPECT_EQ(float(f[a].call(0).farg(0)), 0.5f);
  }
  EXPECT_EQ(float(f[stages::stage3_blasts_update].call(0).farg(0)), 0.5f);
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(quads[0], (Quad{0, 380, 640, 40, 11, 0, 0, 512, 40, 255, 0, 0.0f}));
  const Quad structures[] = {
      {0, 360, 100, 60, 12, 256, 160, 128, 64, 255, 0, 0.0f},
      {106, 360, 100, 60, 12, 256, 64, 128, 64, 255, 0, 0.0f},
      {213, 300, 200, 120, 12, 0, 64, 256, 128, 255, 0, 0.0f},
      {426, 360, 100, 60, 12, 384, 64, 128, 64, 255, 0, 0.0f},
      {533, 360, 100, 60, 12, 384, 160, 128, 64, 255, 0, 0.0f},
  };
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(quads[1 + i], structures[i]) << i;
  ASSERT_EQ(f[draw2d::screen_quad_add].count(), 1u);
  const FakeCall& shade = f[draw2d::screen_quad_add].call(0);
  EXPECT_EQ(shade.arg(0), 0x80u << 24);  // half-transparent black
  EXPECT_EQ(shade.arg(1), 0xFF000000u);
  EXPECT_EQ(float(shade.farg(1)), 420.0f);
  EXPECT_EQ(float(shade.farg(3)), 60.0f);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(texts[0].x, 320.0f);
  EXPECT_EQ(texts[0].y, 20.0f);
  EXPECT_EQ(f[text::screen_printf].call(0).arg(4), 29u);
  ASSERT_EQ(f[stages::stage3_shot_fire].count(), 1u);
  const FakeCall& fire = f[stages::stage3_shot_fire].call(0);
  EXPECT_EQ(fire.arg(0), 0u);
  EXPECT_EQ(float(fire.farg(0)), 300.0f);
  EXPECT_EQ(float(fire.farg(1)), 360.0f);  // held at the top line
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].colour, 0xFFFF0000u);
  EXPECT_EQ(scores[0].value, 1200);
  EXPECT_EQ(scores[0].x, 80.0f);
  EXPECT_EQ(scores[0].y, 440.0f);
  EXPECT_EQ(scores[1].colour, 0xFF0000FFu);
  EXPECT_EQ(scores[1].value, 3400);
  EXPECT_EQ(scores[1].x, 480.0f);
  EXPECT_EQ(f[stages::stage3_setup_fill].count(), 0u);
}

TEST_F(Stage3RootTest, BrokenStructuresDrawTheirLowerHalfAndSmoke) {
  put_bytes(kObj + so::kAlive, {1, 0, 0, 1, 1});
  std::vector<std::vector<float>> smoke;
  f[effects::particle_spawn].body([&smoke](Ctx* t) {
    EXPECT_EQ(t->r[3], 20u);
    EXPECT_EQ(t->r[4], 1u);
    smoke.push_back({RF32(t->r[5]), RF32(t->r[5] + 4), RF32(t->r[5] + 8), RF32(t->r[6]),
                     RF32(t->r[6] + 4), RF32(t->r[6] + 8)});
  });
  rands({3, 16384, 8192, 2});  // structure 1 smokes, structure 2 does not
  stages::stage3_update(&c, 0, 0.5f);
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_EQ(quads[2], (Quad{106, 390, 100, 30, 12, 256, 128, 128, 32, 255, 0, 0.0f}));
  EXPECT_EQ(quads[3], (Quad{213, 360, 200, 60, 12, 0, 192, 256, 64, 255, 0, 0.0f}));
  ASSERT_EQ(smoke.size(), 1u);
  EXPECT_EQ(smoke[0], (std::vector<float>{156.0f, 390.0f, 0.5f, 0.0f, -0.5f, 0.0f}));
}

// The smoke starts at x + single(single(w x r1) x scale) and rises single(single(r2 x scale) x
// rise): with a scale of 1 / 32767 and a rise of -1.7, draws 41 and 16929 give 0x42D44010 and
// 0xBF60D85D, an ulp or more away with a product kept in double or scale x rise taken first.
TEST_F(Stage3RootTest, TheSmokesPlaceAndRiseRoundToSingle) {
  put_f32(stages::kImgS3RandScale, 1.0f / 32767.0f);
  put_f32(stages::kImgS3SmokeRise, -1.7f);
  put_bytes(kObj + so::kAlive, {1, 0, 1, 1, 1});
  std::vector<uint32_t> smoke;
  f[effects::particle_spawn].body([&smoke](Ctx* t) { smoke = {R32(t->r[5]), R32(t->r[6] + 4)}; });
  rands({3, 41, 16929});
  stages::stage3_update(&c, 0, 0.5f);
  EXPECT_EQ(smoke, (std::vector<uint32_t>{0x42D44010u, 0xBF60D85Du}));
}

TEST_F(Stage3RootTest, CleanUpRemovesOneEnemyPerFrameThenTheStageEnds) {
  put_f32(kObj + so::kStageTimer, 0.0f);
  put_u8(kObj + so::kActive + 1, 1);
  put_u8(kObj + so::kShared, 1);  // only player 0's score is shown
  put_u32(play::player(0) + pr::kState, 1);
  put_words(video::aim(0), {300, 100, 0, 1});
  put_enemy(4, 10.0f, 20.0f, 2.0f);
  put_enemy(9, 30.0f, 40.0f, 2.0f);
  EXPECT_EQ(stages::stage3_update(&c, 0, 0.25f), 0u);
  EXPECT_EQ(RF32(enemy(4) + en::kFlight), 0.0f);
  EXPECT_EQ(RF32(enemy(9) + en::kFlight), 2.0f);
  ASSERT_EQ(f[effects::particle_spawn_toward].count(), 1u);
  EXPECT_EQ(RF32(f[effects::particle_spawn_toward].call(0).arg(0)), 10.0f);
  EXPECT_EQ(RF32(f[effects::particle_spawn_toward].call(0).arg(0) + 4), 20.0f);
  EXPECT_EQ(f[sound::sound_stop].call(0).arg(0), 0x504u);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), -0.25f);
  EXPECT_EQ(f[stages::stage3_enemy_spawner].count(), 0u);
  EXPECT_EQ(f[stages::stage3_shot_fire].count(), 0u);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(scores.size(), 1u);
  stages::stage3_update(&c, 0, 0.25f);
  EXPECT_EQ(RF32(enemy(9) + en::kFlight), 0.0f);
  stages::stage3_update(&c, 0, 0.5f);  // nobody left: only the timer moves
  EXPECT_EQ(f[effects::particle_spawn_toward].count(), 2u);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), -1.0f);
  EXPECT_EQ(f[stages::stage3_setup_fill].count(), 0u);
  EXPECT_EQ(stages::stage3_update(&c, 0, 0.5f), 0u);  // -1.0 is not below the end line
  EXPECT_EQ(stages::stage3_update(&c, 0, 0.5f), 1u);
  EXPECT_EQ(f[stages::stage3_setup_fill].count(), 1u);
  EXPECT_EQ(RF32(kObj + so::kStageTimer), -1.5f);
}

TEST_F(Stage3RootTest, CleanUpReachesTheLastEnemyRecord) {
  put_f32(kObj + so::kStageTimer, 0.0f);
  put_enemy(stages::kStage3Records - 1, 10.0f, 20.0f, 2.0f);
  put_enemy(stages::kStage3Records, 30.0f, 40.0f, 2.0f);  // past the table: no enemy
  stages::stage3_update(&c, 0, 0.25f);
  EXPECT_EQ(RF32(enemy(stages::kStage3Records - 1) + en::kFlight), 0.0f);
  EXPECT_EQ(f[effects::particle_spawn_toward].count(), 1u);
  stages::stage3_update(&c, 0, 0.25f);  // nobody left
  EXPECT_EQ(f[effects::particle_spawn_toward].count(), 1u);
  EXPECT_EQ(RF32(enemy(stages::kStage3Records) + en::kFlight), 2.0f);
}

// ---- Result rows ----

TEST_F(Stage3Test, SetupFillWritesKillsStructuresBonusAndTotal) {
  namespace row = stages::stage_setup_row;
  put_str(stages::kStage3LabelKills, "KILLS");
  put_str(stages::kStage3LabelStanding, "STANDING");
  put_str(stages::kStage3LabelAll, "ALL");
  put_str(stages::kStage3LabelTotal, "TOTAL");
  struct Case {
    std::vector<uint8_t> alive;
    uint8_t a1, shared;
    int32_t n;
    uint32_t total_row;
    uint32_t second_flag;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, 1, 0, 0, 3, 1},
      {{1, 0, 1, 0, 1}, 1, 1, 3, 3, 0},
      {{1, 1, 1, 1, 1}, 0, 0, 5, 4, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n);
    make_object();
    Fake load(stages::stage_setup_object_load);
    put_bytes(kObj + so::kAlive, k.alive);
    put_u8(kObj + so::kAlive + 5, 1);  // past the five structures: not counted
    put_u8(kObj + so::kActive + 1, k.a1);
    put_u8(kObj + so::kShared, k.shared);
    put_words(kObj + so::kScore, {1500, 300});
    put_words(kObj + so::kKills, {0x000A0002});
    put_u8(stages::kStageSetupRecord + 0x190, 0x77);  // stale: cleared first
    stages::stage3_setup_fill(&c);
    const auto at = [](uint32_t r, uint32_t off) {
      return RS32(stages::kStageSetupRecord + r * row::kSize + off);
    };
    const uint32_t r0 = stages::kStageSetupRecord;
    EXPECT_EQ(get_str(r0), "KILLS");
    EXPECT_EQ(at(0, row::kUnitPoints), 150);
    EXPECT_EQ(at(0, row::kP0Points), 1500);
    EXPECT_EQ(at(0, row::kP0Count), 10);
    EXPECT_EQ(at(0, row::kP1Points), 300);
    EXPECT_EQ(at(0, row::kP1Count), 2);
    EXPECT_EQ(get_str(r0 + row::kSize), "STANDING");
    EXPECT_EQ(at(1, row::kUnitPoints), 4000);
    for (uint32_t off : {row::kP0Points, row::kP1Points}) EXPECT_EQ(at(1, off), k.n * 4000);
    for (uint32_t off : {row::kP0Count, row::kP1Count}) EXPECT_EQ(at(1, off), k.n);
    const int32_t bonus = k.n * 4000 + (k.n == 5 ? 20000 : 0);
    if (k.n == 5) {
      EXPECT_EQ(get_str(r0 + 2 * row::kSize), "ALL");
      EXPECT_EQ(at(2, row::kP0Points), 20000);
      EXPECT_EQ(at(2, row::kP1Points), 20000);
      EXPECT_EQ(at(2, row::kUnitPoints), 0);
    } else {
      EXPECT_EQ(get_bytes(r0 + 2 * row::kSize, row::kSize), std::vector<uint8_t>(row::kSize, 0));
    }
    EXPECT_EQ(get_bytes(r0 + (k.total_row - 1) * row::kSize, row::kSize),
              std::vector<uint8_t>(row::kSize, 0));
    EXPECT_EQ(get_str(r0 + k.total_row * row::kSize), "TOTAL");
    EXPECT_EQ(at(k.total_row, row::kP0Points), 1500 + bonus);
    EXPECT_EQ(at(k.total_row, row::kP1Points), 300 + bonus);
    EXPECT_EQ(RS32(kObj + so::kScore), 1500 + bonus);
    EXPECT_EQ(RS32(kObj + so::kScore + 4), 300 + bonus);
    EXPECT_EQ(R8(stages::kResultRowCount), k.total_row + 1);
    EXPECT_EQ(R8(stages::kStageSetupRecord + 0x190), 0);
    ASSERT_EQ(load.count(), 1u);
    EXPECT_EQ(load.call(0).arg(0), 1u);
    EXPECT_EQ(load.call(0).arg(1), k.second_flag);
    EXPECT_EQ(load.call(0).arg(2), 0u);
  }
}
}  // namespace

namespace {
// ---- The whole stage through the stage table, on the virtual clock ----

constexpr uint32_t kStageIndex = 3;

class Stage3ProtocolTest : public StageRunTest<kStageIndex> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    using namespace stages;
    // 40 frames of half a time unit; the reach of a shot near an enemy is the same constant.
    put_f32(kImgS3StageTime, 20.0f);
    put_f32(kImgS3ShotSpeed, 2000.0f);  // a shot reaches its aim point on its first step
    // With rand() always 0 the spawner launches one enemy every 8 frames from (0, -40) straight
    // down onto structure 0's left edge (0, 390) in 12 frames; no timed pattern comes due.
    const std::pair<uint32_t, float> spawner[] = {
        {kImgS3LastStretch, -100.0f}, {kImgS3PhaseLen, 1000.0f},
        {kImgS3Wait0, 4.0f},          {kImgS3F0, 8.0f},
        {kImgS3Salvo8, 1000.0f},      {kImgS3Sweep1, 1000.0f},
        {kImgS3Salvo6a, 1000.0f},     {kImgS3Salvo6b, 1000.0f}};
    for (auto [a, v] : spawner) put_f32(a, v);
    put_u32(boot::kBusClockWord, 243'000'000);
    for (uint32_t p = 0; p < 2; ++p) put_u32(play::player(p) + pr::kState, 1);
    put_words(record(), {stage3_create, stage3_update, stage3_destroy});
    put_str(kStage3LabelKills, "KILLS");
    put_str(kStage3LabelStanding, "STANDING");
    put_str(kStage3LabelAll, "ALL");
    put_str(kStage3LabelTotal, "TOTAL");
    fakes.add({draw2d::draw2d_flush, draw2d::screen_quad_add, draw2d::quad2d_add,
               draw2d::overlay2d_draw, draw2d::texture_width, draw2d::texture_height,
               draw2d::texture_handle_clear, sound::sound_stop, effects::particle_system_update,
               effects::stage_effects_draw, effects::effect_lists_configure,
               effects::particle_spawn, effects::particle_spawn_toward,
               effects::particle_spawn_cone_default, text::screen_printf_b, play::player_add_score,
               crt::rand});
    record_draws(fakes, quads, texts);
    record_cue_names();
    put_str(kCueStage3Start, "start");
    put_str(kCueStage3Shot, "shot");
    put_str(kCueStage3Blast, "blast");
    put_str(kCueStage3Enemy, "enemy");
    put_str(kCueStage3Strike, "strike");
    record_textures({draw2d::texture_load});
    loads_take_time(fakes);
  }
};

TEST_F(Stage3ProtocolTest, StructuresAreDefendedUntilTheClockEndsAndEverythingIsGivenBack) {
  const float dt = 0.5f;
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  // The play scene waits for the create job: the clock runs, no frame is stepped.
  const int waited = wait_until_running(&c, 100);
  ASSERT_GE(waited, 0);
  EXPECT_GT(waited, 10) << "five loading waits of 50 ms";
  const uint32_t obj = R32(stages::kStage3Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(heap.category_of(obj), 5u);
  EXPECT_EQ(loaded.size(), 3u);
  EXPECT_EQ(RF32(obj + so::kBlastScale), 48.0f) << "both players take part";
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 2u);
  EXPECT_EQ(cues, std::vector<std::string>{"start"});

  // Enemies are launched on frames 1, 9, 17 and 25 and move from the next frame on, 430 / 12
  // pixels a frame. A shot fired on frame n bursts at its aim point on frame n + 1, before the
  // enemies move: so it meets an enemy launched on frame m at y = -40 + 430 * (n - m) / 12.
  int n = 0;
  uint32_t done = 0;
  auto run_to = [&](int last) {
    while (n < last) {
      done = frame(dt);
      ASSERT_EQ(done, 0u) << "frame " << n + 1;
      ++n;
    }
  };
  run_to(1);
  const uint32_t e0 = obj + so::kEnemies + en::kSize;  // the ring starts after record 0
  EXPECT_EQ(RF32(e0 + en::kY), -40.0f);
  EXPECT_EQ(RF32(e0 + en::kEndY), 390.0f);
  run_to(4);
  shoot(0, 10, 100);  // enemy 1 will be at (0, 103.3)
  run_to(5);
  EXPECT_EQ(R8(obj + so::kShots + sh::kOwner + sh::kSize), 0u) << "player 0's shot is out";
  run_to(6);
  EXPECT_EQ(RF32(e0 + en::kFlight), 0.0f) << "destroyed by the blast";
  EXPECT_EQ(RS32(obj + so::kScore), 150);
  EXPECT_EQ(R16(obj + so::kKills), 1u);
  run_to(11);
  shoot(0, 5, 70);     // enemy 2 (launched on frame 9) at (0, 67.5)
  shoot(1, 600, 100);  // nothing there: its blast ends without a kill
  run_to(13);
  EXPECT_EQ(RS32(obj + so::kScore), 300);
  EXPECT_EQ(R16(obj + so::kKills), 2u);
  EXPECT_EQ(RS32(obj + so::kScore + 4), 0);
  // Enemy 3 (frame 17) is left alone and strikes structure 0 on frame 29.
  run_to(28);
  EXPECT_EQ(R8(obj + so::kAlive), 1u);
  run_to(29);
  EXPECT_EQ(get_bytes(obj + so::kAlive, 5), (std::vector<uint8_t>{0, 1, 1, 1, 1}));
  shoot(1, 0, 140);  // enemy 4 (frame 25) at (0, 139.2), for player 1
  run_to(31);
  EXPECT_EQ(RS32(obj + so::kScore + 4), 150);
  EXPECT_EQ(R16(obj + so::kKills + 2), 1u);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "shot"), 4);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "strike"), 2) << "one strike, two cues";
  // The launch on frame 33 no longer fits the clock; the clock runs out on frame 40, and the
  // end line (-1) is passed on frame 44.
  while (done == 0) {
    done = frame(dt);
    ++n;
    ASSERT_LT(n, 100);
  }
  EXPECT_EQ(n, 44);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "enemy"), 4);

  // The last frame wrote the result rows: player 0 two kills, player 1 one, four standing.
  namespace row = stages::stage_setup_row;
  const auto at = [](uint32_t r, uint32_t off) {
    return RS32(stages::kStageSetupRecord + r * row::kSize + off);
  };
  const uint32_t r0 = stages::kStageSetupRecord;
  EXPECT_EQ(get_str(r0), "KILLS");
  EXPECT_EQ(at(0, row::kP0Points), 300);
  EXPECT_EQ(at(0, row::kP0Count), 2);
  EXPECT_EQ(at(0, row::kP1Points), 150);
  EXPECT_EQ(at(0, row::kP1Count), 1);
  EXPECT_EQ(get_str(r0 + row::kSize), "STANDING");
  EXPECT_EQ(at(1, row::kP0Count), 4);
  EXPECT_EQ(at(1, row::kP1Points), 16000);
  EXPECT_EQ(get_bytes(r0 + 2 * row::kSize, row::kSize), std::vector<uint8_t>(row::kSize, 0))
      << "a structure fell: no bonus row";
  EXPECT_EQ(get_str(r0 + 3 * row::kSize), "TOTAL");
  EXPECT_EQ(at(3, row::kP0Points), 16300);
  EXPECT_EQ(at(3, row::kP1Points), 16150);
  EXPECT_EQ(R8(stages::kResultRowCount), 4u);
  ASSERT_NE(R32(stages::kResultsDisplay), 0u);

  // Destroy as a job while the results display steps.
  ASSERT_TRUE(finish_stage(&c, kStageIndex, dt));
  // Stage 3 holds no points for the players: its destroy pays nothing.
  EXPECT_EQ(fakes[play::player_add_score].count(), 0u);
  EXPECT_EQ(R32(stages::kStage3Object), 0u);
  EXPECT_EQ(R32(stages::kResultsDisplay), 0u);
  expect_only_job_stacks_live(heap);
  EXPECT_EQ(heap.live().size(), 1u) << "both jobs ran in one slot";
  EXPECT_FALSE(heap.live(obj));
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 0u);
}
}  // namespace
