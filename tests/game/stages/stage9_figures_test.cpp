#include "game/stages/stage9_figures.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "formats/game/image_tables.h"
#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/math/vector_ops.h"
#include "game/sound/sound_facade.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"

namespace {
using namespace stage_test;
namespace fg = stages::stage9_figure;
namespace sp = stages::stage9_splash;
namespace rw = stages::stage9_row;
namespace rp = stages::stage9_params;

constexpr uint32_t kObj = 0x80600000;  // a stage object laid out by the tests
constexpr uint32_t kRow = kObj + stages::stage9_object::kRows + 2 * rw::kSize;
constexpr uint32_t kParams = stages::kStage9RowParams + 2 * rp::kSize;
constexpr uint32_t kTexture = 0x77;
constexpr uint32_t kVoice = 0x40;  // the figure's own sound

uint32_t fig(int i) { return kRow + rw::kFigures + uint32_t(i) * fg::kSize; }
uint32_t spl(int i) { return kRow + rw::kSplashes + uint32_t(i) * sp::kSize; }

constexpr const uint32_t (&kBlocks)[9] = image_tables::kStage9FigureBlocks;

class Stage9FigureTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(stages::kStage9Object, kObj);
    put_u32(kObj + stages::stage9_object::kTexture, kTexture);
    put_u32(kRow + rw::kParams, kParams);
    put_f32(kParams + rp::kWidth, 100.0f);
    put_f32(kParams + rp::kScale, 2.0f);
    put_u32(kParams + rp::kGroundY, 200);
    put_u8(kParams + rp::kLayer, 5);
    put_f32(flow::kViewWidth, 640.0f);
    for (int i = 0; i < 9; ++i)
      put_u32(stages::kStage9FigureHandlers + 4 * uint32_t(i), kBlocks[i]);
    using namespace stages;
    const std::pair<uint32_t, float> k[] = {
        {kImgS9Zero, 0.0f},          {kImgS9Half, 0.5f},
        {kImgS9Unit, 1.0f},          {kImgS9BurstDepthSlope, 0.125f},
        {kImgS9BodySize, 40.0f},     {kImgS9Reverse, -1.0f},
        {kImgS9BodyLarge, 1.5f},     {kImgS9BodyA, 2.0f},
        {kImgS9BodyB, 4.0f},         {kImgS9BodyC, 8.0f},
        {kImgS9BodyD, 3.0f},         {kImgS9BodyE, 10.0f},
        {kImgS9BodyF, 6.0f},         {kImgS9WheelA, 5.0f},
        {kImgS9WheelSize, 16.0f},    {kImgS9WheelB, 12.0f},
        {kImgS9Ground, 0.5f},        {kImgS9LandSpeed, -3.0f},
        {kImgS9HalfWidth, 10.0f},    {kImgS9TouchHeight, 2.0f},
        {kImgS9SplashLive, 0.25f},   {kImgS9SplashCentre, 15.0f},
        {kImgS9TopSpeed, 4.0f},      {kImgS9Accel, 0.5f},
        {kImgS9WalkPhase, 0.25f},    {kImgS9PhasePeriod, 8.0f},
        {kImgS9PhasePerSpeed, 0.5f}, {kImgS9WaitBase, 2.0f},
        {kImgS9WaitRange, 0.5f},     {kImgS9WaitRandom, 0.75f},
        {kImgS9SplashGap, 3.0f},     {kImgS9FigureGap, 21.0f},
        {kImgS9Brake, 0.5f},         {kImgS9Sink, 8.0f},
        {kImgS9SinkTilt, 0.5f},      {kImgS9Rest1A, 0.25f},
        {kImgS9Rest1B, 0.125f},      {kImgS9Rest2A, 2.0f},
        {kImgS9Rest2B, 4.0f},        {kImgS9RestEnd, 3.0f},
        {kImgS9Rest3A, 0.0625f},     {kImgS9Rest3B, 8.0f},
        {kImgS9HopAngle, 0.125f},    {kImgS9Gravity, 2.0f},
        {kImgS9Bounce, -0.5f},       {kImgS9ClimbOut, 20.0f},
        {kImgS9ClimbOutSpeed, 3.0f}, {kImgS9HopStart, 0.5f},
        {kImgS9HopLength, 0.25f},    {kImgS9HopHeight, 4.0f},
        {kImgS9ClimbFall, 1.0f},     {kImgS9ClimbRate, 0.0625f},
        {kImgS9ClimbRamp, 0.5f},     {kImgS9ClimbDivisor, 2.0f},
    };
    for (const auto& [a, v] : k) put_f32(a, v);
    put_f64(kImgS9BurstLift, 0.25);
  }
  // Figure i of the test row in a state, at x with a speed and a direction.
  void put_fig(int i, int32_t state, float x, float speed = 1.0f, uint8_t dir = 0) {
    put_u32(fig(i) + fg::kState, uint32_t(state));
    put_f32(fig(i) + fg::kX, x);
    put_f32(fig(i) + fg::kSpeed, speed);
    put_u8(fig(i) + fg::kDir, dir);
    put_u8(fig(i) + fg::kSplash, 0xFF);
    put_u8(fig(i) + fg::kClimbOver, 0xFF);
    put_u32(fig(i) + fg::kSound, kVoice);
  }
  void put_splash(int i, float life, float left, float right, uint8_t taken = 0) {
    put_floats(spl(i) + sp::kLife, {life, left, right});
    put_u8(spl(i) + sp::kTaken, taken);
  }
  // rand answers these values in turn (then 0).
  void rand_seq(std::vector<uint32_t> v) {
    fakes[crt::rand].body(
        [v, n = size_t(0)](Ctx* t) mutable { t->r[3] = n < v.size() ? v[n++] : 0; });
  }
  // The cues played, by name, each after a sound_stop of the figure's voice.
  std::vector<uint32_t> cues() {
    std::vector<uint32_t> out;
    const Fake& stop = fakes[sound::sound_stop];
    const Fake& play = fakes[sound::sound_play_cue];
    EXPECT_EQ(stop.count(), play.count());
    for (size_t i = 0; i < play.count(); ++i) {
      EXPECT_EQ(play.call(i).arg(0), stages::kStage9Bank);
      EXPECT_EQ(stop.call(i).arg(0), kVoice);
      out.push_back(play.call(i).arg(1));
    }
    return out;
  }
  float f32(uint32_t a) { return RF32(a); }
  Fakes fakes;
};

// ---- Removal ----

TEST_F(Stage9FigureTest, HitIgnoresNullArgumentsAndFreeSlots) {
  fakes.add({sound::sound_stop, effects::particle_spawn_toward});
  put_fig(0, 0, 10.0f);
  put_fig(1, 2, 10.0f);
  stages::stage9_figure_hit(&c, fig(0), kRow, 1);
  stages::stage9_figure_hit(&c, 0, kRow, 1);
  stages::stage9_figure_hit(&c, fig(1), 0, 1);
  EXPECT_EQ(fakes[sound::sound_stop].count(), 0u);
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 0u);
  EXPECT_EQ(R32(fig(1) + fg::kState), 2u);
}

TEST_F(Stage9FigureTest, HitFreesTheSlotAndItsSplashByState) {
  struct Case {
    int32_t state;
    int8_t splash;
    float life;     // of splash 4 afterwards
    uint8_t taken;  // of splash 4 afterwards
    int8_t after;   // the figure's splash index afterwards
  };
  const Case cases[] = {
      {3, 4, 0.0f, 0, -1},                         // sinking: the splash closes
      {4, 4, 0.0f, 0, -1},                         // stuck: the same
      {7, 4, 5.0f, 0, -1},                         // climbing out: only freed
      {1, 4, 5.0f, 0, -1},  {4, -1, 5.0f, 1, -1},  // no splash: nothing touched
      {4, 16, 5.0f, 1, 16},                        // out of range means none as well
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "state " << k.state << " splash " << int(k.splash));
    Fakes local;
    local.add({sound::sound_stop});
    put_fig(2, k.state, 30.0f);
    put_u8(fig(2) + fg::kSplash, uint8_t(k.splash));
    put_u8(fig(2) + fg::kRestCue, 2);
    put_splash(4, 5.0f, 20.0f, 40.0f, 1);
    stages::stage9_figure_hit(&c, fig(2), kRow, 0);
    EXPECT_EQ(f32(spl(4) + sp::kLife), k.life);
    EXPECT_EQ(R8(spl(4) + sp::kTaken), k.taken);
    EXPECT_EQ(RS8(fig(2) + fg::kSplash), k.after);
    ASSERT_EQ(local[sound::sound_stop].count(), 1u);
    EXPECT_EQ(local[sound::sound_stop].call(0).arg(0), kVoice);
    EXPECT_EQ(R32(fig(2) + fg::kState), 0u);
    EXPECT_EQ(R32(fig(2) + fg::kSound), 0u);
    EXPECT_EQ(R8(fig(2) + fg::kRestCue), 0u);
  }
}

TEST_F(Stage9FigureTest, HitClosesTheFirstSplashToo) {
  fakes.add({sound::sound_stop});
  put_fig(2, 3, 30.0f);
  put_u8(fig(2) + fg::kSplash, 0);
  put_splash(0, 5.0f, 20.0f, 40.0f, 1);
  stages::stage9_figure_hit(&c, fig(2), kRow, 0);
  EXPECT_EQ(f32(spl(0) + sp::kLife), 0.0f);
  EXPECT_EQ(R8(spl(0) + sp::kTaken), 0u);
  EXPECT_EQ(RS8(fig(2) + fg::kSplash), -1);
}

TEST_F(Stage9FigureTest, HitBurstsAtTheFiguresScreenPoint) {
  // Screen x = (30 - 0.5 x 100) x 2 + 0.5 x 640 = 280; depth 1 - 0.125 x 2.
  struct Case {
    int32_t state;
    float y;  // ground 200 - height x 2, the height lifted by 0.25 except when stuck
  };
  for (const Case& k : {Case{1, 196.5f}, Case{4, 197.0f}, Case{6, 196.5f}}) {
    SCOPED_TRACE(k.state);
    Fakes local;
    local.add({sound::sound_stop});
    std::vector<float> point;
    local[effects::particle_spawn_toward].body([&point](Ctx* t) {
      point = {RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8)};
    });
    put_fig(0, k.state, 30.0f);
    put_f32(fig(0) + fg::kHeight, 1.5f);
    stages::stage9_figure_hit(&c, fig(0), kRow, 1);
    ASSERT_EQ(local[effects::particle_spawn_toward].count(), 1u);
    const FakeCall& call = local[effects::particle_spawn_toward].call(0);
    EXPECT_EQ(call.arg(1), stages::kStage9BurstDirection);
    EXPECT_EQ(call.arg(2), 5u);
    EXPECT_EQ(point, (std::vector<float>{280.0f, k.y, 0.75f}));
  }
  Fakes local;
  local.add({sound::sound_stop, effects::particle_spawn_toward});
  put_fig(0, 1, 30.0f);
  stages::stage9_figure_hit(&c, fig(0), kRow, 0);
  EXPECT_EQ(local[effects::particle_spawn_toward].count(), 0u);
}

TEST_F(Stage9FigureTest, HitBurstPointRoundsToSingleAtEachStep) {
  // Half 0.3, scale 1.3, depth slope 0.7, view 6.4 wide, ground line 3, figure at 31.7 and 1.5
  // high: x = (31.7 - 0.3 x 100) x 1.3 + 0.3 x 6.4, y = 3 - (1.5 + lift) x 1.3 with the lift's
  // double sum rounded once in the product, z = 1 - 0.7 x 1.3; every product rounds to single.
  put_f32(stages::kImgS9Half, 0.3f);
  put_f32(stages::kImgS9BurstDepthSlope, 0.7f);
  put_f32(kParams + rp::kScale, 1.3f);
  put_u32(kParams + rp::kGroundY, 3);
  put_f32(flow::kViewWidth, 6.4f);
  struct Case {
    int32_t state;
    uint32_t y;
  };
  for (const Case& k : {Case{1, 0x3F39999C}, Case{4, 0x3F866667}}) {
    SCOPED_TRACE(k.state);
    Fakes local;
    local.add({sound::sound_stop});
    std::vector<uint32_t> point;
    local[effects::particle_spawn_toward].body([&point](Ctx* t) {
      point = {f32_bits(RF32(t->r[3])), f32_bits(RF32(t->r[3] + 4)), f32_bits(RF32(t->r[3] + 8))};
    });
    put_fig(0, k.state, 31.7f);
    put_f32(fig(0) + fg::kHeight, 1.5f);
    stages::stage9_figure_hit(&c, fig(0), kRow, 1);
    EXPECT_EQ(point, (std::vector<uint32_t>{0x408428F2, k.y, 0x3DB851F0}));
  }
}

// ---- Walking step ----

TEST_F(Stage9FigureTest, WalkRejectsNullArguments) {
  fakes.add({stages::stage9_figure_hit});
  put_fig(0, 6, 50.0f);
  EXPECT_EQ(stages::stage9_figure_walk(&c, 0, kRow, kParams, 1.0f), -1);
  EXPECT_EQ(stages::stage9_figure_walk(&c, fig(0), 0, kParams, 1.0f), -1);
  EXPECT_EQ(stages::stage9_figure_walk(&c, fig(0), kRow, 0, 1.0f), -1);
  EXPECT_EQ(f32(fig(0) + fg::kX), 50.0f);
}

TEST_F(Stage9FigureTest, WalkAcceleratesOnTheGroundAndMovesAlongItsDirection) {
  struct Case {
    const char* name;
    uint8_t dir;
    float speed, height, phase;
    float x, new_speed, new_phase;  // x from 50 with a step of 2
    float dt = 2.0f, x0 = 50.0f;
  };
  const Case cases[] = {
      {"dir 0 on the ground", 0, 1.0f, 0.0f, 3.0f, 47.0f, 1.5f, 2.75f},
      {"dir 1 on the ground", 1, 1.0f, 0.0f, 3.0f, 53.0f, 1.5f, 3.25f},
      {"below the ground counts as on it", 1, 1.0f, -0.5f, 3.0f, 53.0f, 1.5f, 3.25f},
      {"in the air: no gain", 1, 1.0f, 0.25f, 3.0f, 52.0f, 1.0f, 3.25f},
      {"at top speed: no gain", 0, 4.0f, 0.0f, 3.0f, 42.0f, 4.0f, 2.75f},
      {"the phase wraps below zero", 0, 1.0f, 0.0f, 0.125f, 47.0f, 1.5f, 7.875f},
      {"the phase wraps above the period", 1, 1.0f, 0.0f, 7.875f, 53.0f, 1.5f, 0.125f},
      {"a phase of the period itself stays", 1, 1.0f, 0.0f, 7.75f, 53.0f, 1.5f, 8.0f},
      {"a phase of zero stays", 0, 1.0f, 0.0f, 0.25f, 47.0f, 1.5f, 0.0f},
      {"a negative speed walks backward", 0, -2.0f, 0.0f, 3.0f, 53.0f, -1.5f, 2.75f},
      // 3.3 -+ 1.2 x 0.3, the product rounded to single before the sum
      {"dir 0, a step that rounds", 0, 0.7f, 0.0f, 3.0f, std::bit_cast<float>(0x403C28F6u), 1.2f,
       2.75f, 0.3f, 3.3f},
      {"dir 1, a step that rounds", 1, 0.7f, 0.0f, 3.0f, std::bit_cast<float>(0x406A3D70u), 1.2f,
       3.25f, 0.3f, 3.3f},
  };
  fakes.add({stages::stage9_figure_hit});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_fig(0, 6, k.x0, k.speed, k.dir);
    put_f32(fig(0) + fg::kHeight, k.height);
    put_f32(fig(0) + fg::kPhase, k.phase);
    EXPECT_EQ(stages::stage9_figure_walk(&c, fig(0), kRow, kParams, k.dt), 0);
    EXPECT_EQ(f32(fig(0) + fg::kX), k.x);
    EXPECT_EQ(f32(fig(0) + fg::kSpeed), k.new_speed);
    EXPECT_EQ(f32(fig(0) + fg::kPhase), k.new_phase);
  }
  EXPECT_EQ(fakes[stages::stage9_figure_hit].count(), 0u);
}

TEST_F(Stage9FigureTest, WalkRemovesAFigureThatLeavesEitherEnd) {
  struct Case {
    float x;
    uint8_t dir;
    int32_t result;
  };
  // Speed 4 (top speed: no gain), step 0.5: a move of 2.
  const Case cases[] = {{98.0f, 1, 0}, {98.5f, 1, 1}, {2.0f, 0, 0}, {1.5f, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    Fakes local;
    local.add({stages::stage9_figure_hit});
    put_fig(0, 6, k.x, 4.0f, k.dir);
    EXPECT_EQ(stages::stage9_figure_walk(&c, fig(0), kRow, kParams, 0.5f), k.result);
    ASSERT_EQ(local[stages::stage9_figure_hit].count(), size_t(k.result));
    if (k.result == 1) {
      EXPECT_EQ(local[stages::stage9_figure_hit].call(0).arg(0), fig(0));
      EXPECT_EQ(local[stages::stage9_figure_hit].call(0).arg(1), kRow);
      EXPECT_EQ(local[stages::stage9_figure_hit].call(0).arg(2) & 0xFF, 0u);
    }
  }
}

// ---- Contact query ----

TEST_F(Stage9FigureTest, ContactFindsTheFarthestTouchingFigure) {
  // The walker is figure 5 at x 50; half width 10, so figures within 20 touch.
  struct Other {
    int i;
    int32_t state;
    float x, height;
  };
  struct Case {
    const char* name;
    std::vector<Other> others;
    uint32_t result;
    uint8_t index;
  };
  const Case cases[] = {
      {"nobody there", {}, 0, 0xEE},
      {"a touching figure", {{2, 1, 60.0f, 0.0f}}, 2, 2},
      {"exactly touching", {{2, 1, 70.0f, 0.0f}}, 2, 2},
      {"just out of reach", {{2, 1, 70.5f, 0.0f}}, 0, 0xEE},
      {"a free slot is skipped", {{2, 0, 60.0f, 0.0f}}, 0, 0xEE},
      {"too high above", {{2, 1, 60.0f, 2.5f}}, 0, 0xEE},
      {"at the height limit", {{2, 1, 60.0f, 2.0f}}, 2, 2},
      {"the farther one wins", {{1, 1, 45.0f, 0.0f}, {9, 1, 62.0f, 0.0f}}, 2, 9},
      {"equal distances keep the lower index", {{3, 1, 44.0f, 0.0f}, {8, 1, 56.0f, 0.0f}}, 2, 3},
      {"one at the same x is found", {{7, 2, 50.0f, 0.0f}}, 2, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int i = 0; i < 16; ++i) put_u32(fig(i) + fg::kState, 0);
    for (int i = 0; i < 16; ++i) put_f32(spl(i) + sp::kLife, 0.0f);
    put_fig(5, 1, 50.0f);
    put_f32(fig(5) + fg::kHeight, 0.0f);
    for (const Other& o : k.others) {
      put_fig(o.i, o.state, o.x);
      put_f32(fig(o.i) + fg::kHeight, o.height);
    }
    constexpr uint32_t kOut = 0x80700000;
    put_u8(kOut, 0xEE);
    EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), k.result);
    EXPECT_EQ(R8(kOut), k.index);
  }
}

TEST_F(Stage9FigureTest, ContactFindsLiveSplashesOnlyNearTheGroundAndWithNoFigureInTheWay) {
  struct Splash {
    int i;
    float life, left, right;
  };
  struct Case {
    const char* name;
    float height;
    bool figure;  // a touching figure 1 as well
    std::vector<Splash> splashes;
    uint32_t result;
    uint8_t index;
  };
  // Walker at x 50 spans 40..60; a splash's centre is left + 15.
  const Case cases[] = {
      {"a live splash under it", 0.0f, false, {{6, 1.0f, 30.0f, 45.0f}}, 1, 6},
      {"a splash at its life limit is dead", 0.0f, false, {{6, 0.25f, 30.0f, 45.0f}}, 0, 0xEE},
      {"a splash ending at its left edge", 0.0f, false, {{6, 1.0f, 10.0f, 40.0f}}, 1, 6},
      {"a splash left of it", 0.0f, false, {{6, 1.0f, 10.0f, 39.5f}}, 0, 0xEE},
      {"a splash starting at its right edge", 0.0f, false, {{6, 1.0f, 60.0f, 90.0f}}, 1, 6},
      {"a splash right of it", 0.0f, false, {{6, 1.0f, 60.5f, 90.0f}}, 0, 0xEE},
      {"in the air", 0.5f, false, {{6, 1.0f, 30.0f, 45.0f}}, 0, 0xEE},
      {"slightly below the ground", -0.25f, false, {{6, 1.0f, 30.0f, 45.0f}}, 1, 6},
      {"the farther centre wins",
       0.0f,
       false,
       {{2, 1.0f, 33.0f, 45.0f}, {11, 1.0f, 40.0f, 52.0f}},
       1,
       11},
      {"a figure comes first", 0.0f, true, {{6, 1.0f, 30.0f, 45.0f}}, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int i = 0; i < 16; ++i) put_u32(fig(i) + fg::kState, 0);
    for (int i = 0; i < 16; ++i) put_f32(spl(i) + sp::kLife, 0.0f);
    put_fig(5, 1, 50.0f);
    put_f32(fig(5) + fg::kHeight, k.height);
    if (k.figure) {
      put_fig(1, 1, 55.0f);
      put_f32(fig(1) + fg::kHeight, k.height);
    }
    for (const Splash& s : k.splashes) put_splash(s.i, s.life, s.left, s.right);
    constexpr uint32_t kOut = 0x80700000;
    put_u8(kOut, 0xEE);
    EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), k.result);
    EXPECT_EQ(R8(kOut), k.index);
  }
}

TEST_F(Stage9FigureTest, ContactEdgesAndDistancesRoundToSingle) {
  // Half width 0.7: each edge is the walker's x -+ 0.7 rounded to single, and the gap to it is
  // taken from the rounded edges; the distance to a splash's centre from left + 15 rounded.
  put_f32(stages::kImgS9HalfWidth, 0.7f);
  struct Case {
    const char* name;
    float walker;
    float other;  // a figure's x, or a splash's left or right end
    uint8_t end;  // 0: a figure, 1: a splash's right end (left 30), 2: its left end (right 30)
    uint32_t result;
  };
  const Case cases[] = {
      {"a figure touching on the left", 16.8f, std::bit_cast<float>(0x41766664u), 0, 2},
      {"a figure touching on the right", 15.6f, std::bit_cast<float>(0x41880001u), 0, 2},
      {"a splash ending at its left edge", 40.9f, std::bit_cast<float>(0x4220CCCDu), 1, 1},
      {"a splash starting at its right edge", 15.9f, std::bit_cast<float>(0x4184CCCDu), 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int i = 0; i < 16; ++i) put_u32(fig(i) + fg::kState, 0);
    for (int i = 0; i < 16; ++i) put_f32(spl(i) + sp::kLife, 0.0f);
    put_fig(5, 1, k.walker);
    put_f32(fig(5) + fg::kHeight, 0.0f);
    if (k.end == 0) {
      put_fig(2, 1, k.other);
      put_f32(fig(2) + fg::kHeight, 0.0f);
    } else {
      put_splash(2, 1.0f, k.end == 1 ? 30.0f : k.other, k.end == 1 ? k.other : 30.0f);
    }
    constexpr uint32_t kOut = 0x80700000;
    put_u8(kOut, 0xEE);
    EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), k.result);
    EXPECT_EQ(R8(kOut), 2u);
  }
  // Both centres 0x412B3334 from the walker at 29.2 (lefts 24.9 and the next float up): the
  // tie keeps the lower index.
  for (int i = 0; i < 16; ++i) put_u32(fig(i) + fg::kState, 0);
  for (int i = 0; i < 16; ++i) put_f32(spl(i) + sp::kLife, 0.0f);
  put_fig(5, 1, 29.2f);
  put_f32(fig(5) + fg::kHeight, 0.0f);
  put_splash(3, 1.0f, std::bit_cast<float>(0x41C73333u), 40.0f);
  put_splash(8, 1.0f, std::bit_cast<float>(0x41C73334u), 40.0f);
  constexpr uint32_t kOut = 0x80700000;
  EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), 1u);
  EXPECT_EQ(R8(kOut), 3u);
}

TEST_F(Stage9FigureTest, ContactLooksAtSixteenFiguresAndSixteenSplashes) {
  constexpr uint32_t kOut = 0x80700000;
  put_fig(5, 1, 50.0f);
  put_fig(15, 1, 60.0f);
  EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), 2u);
  EXPECT_EQ(R8(kOut), 15u);
  put_u32(fig(15) + fg::kState, 0);
  put_splash(15, 1.0f, 30.0f, 45.0f);
  EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), 1u);
  EXPECT_EQ(R8(kOut), 15u);
  // What lies past either array (the first splash, the first mark) reads as a touching figure
  // and a live splash, and is neither.
  put_f32(spl(15) + sp::kLife, 0.0f);
  put_u32(fig(16) + fg::kState, 1);
  put_f32(fig(16) + fg::kX, 55.0f);
  put_f32(fig(16) + fg::kHeight, 0.0f);
  put_splash(16, 1.0f, 30.0f, 45.0f);
  put_u8(kOut, 0xEE);
  EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, kOut), 0u);
  EXPECT_EQ(R8(kOut), 0xEEu);
}

TEST_F(Stage9FigureTest, ContactWithoutResultByteOrArguments) {
  put_fig(5, 1, 50.0f);
  put_fig(6, 1, 55.0f);
  put_u8(0x80700000, 0xEE);
  EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), kRow, 0), 2u);
  EXPECT_EQ(stages::stage9_figure_contact(&c, 0, kRow, 0x80700000), 0u);
  EXPECT_EQ(stages::stage9_figure_contact(&c, fig(5), 0, 0x80700000), 0u);
  EXPECT_EQ(R8(0x80700000), 0xEEu);
}

// ---- Sprite ----

class Stage9DrawTest : public Stage9FigureTest {
 protected:
  void SetUp() override {
    Stage9FigureTest::SetUp();
    record_draws(fakes, quads, texts);
    // The table trigonometry answers a fixed sine 0.5 and cosine 0.25.
    fakes[math::trig_sin_cos].body([](Ctx* t) {
      WF32(t->r[3], 0.5f);
      WF32(t->r[4], 0.25f);
    });
  }
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

TEST_F(Stage9DrawTest, UprightFigureBodyAndWheels) {
  // Scale 2: a large body cell (128) and large wheels (64); kind 3 takes the cell at (+a, +a).
  stages::stage9_figure_draw(&c, 3, 200, 0, 0, 0, 100.0f, 2.0f, 1.5f, 0.75f);
  EXPECT_EQ(fakes[math::trig_sin_cos].call(0).farg(0), 0.75);
  const std::vector<Quad> want = {
      // body centre (101, 181), size 80
      {61, 141, 80, 80, kTexture, 769, 129, 127, 127, 255, 0, 0.75f},
      // wheels at (106, 180) and (112, 192), size 32, turning against the phase
      {90, 164, 32, 32, kTexture, 896, 128, 64, 64, 255, 0, -1.5f},
      {96, 176, 32, 32, kTexture, 896, 128, 64, 64, 255, 0, -1.5f},
  };
  EXPECT_EQ(quads, want);
  EXPECT_EQ(fakes[crt::rand].count(), 0u);
}

TEST_F(Stage9DrawTest, ReversedMirroredSmallFigure) {
  // Scale 0.5: the small body cell (64, second row) and small wheels (32); the angle is
  // flipped by the reverse factor; the mirrored sources start at the cell's right edge.
  stages::stage9_figure_draw(&c, 1, 200, 1, 1, 0, 100.0f, 0.5f, 1.5f, 0.75f);
  EXPECT_EQ(fakes[math::trig_sin_cos].call(0).farg(0), -0.75);
  const std::vector<Quad> want = {
      // body centre (101.25, 197.5), size 20
      {91, 187, 20, 20, kTexture, 768, 257, -63, 63, 255, 0, 0.75f},
      // wheels at (102.375, 196.25) and (103, 195), size 8
      {98, 192, 8, 8, kTexture, 928, 192, -32, 32, 255, 0, 1.5f},
      {99, 191, 8, 8, kTexture, 928, 192, -32, 32, 255, 0, 1.5f},
  };
  EXPECT_EQ(quads, want);
}

TEST_F(Stage9DrawTest, ShakeMovesTheWholeSpriteByTwoDraws) {
  // 0x8009 keeps 9 under the mask: 9 mod 5 - 2 = 2 units of scale 2; 5 mod 3 - 1 = 1 pixel.
  rand_seq({0x8009, 5});
  stages::stage9_figure_draw(&c, 3, 200, 0, 0, 1, 100.0f, 2.0f, 1.5f, 0.75f);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(fakes[crt::rand].count(), 2u);
  EXPECT_EQ(quads[0].x, 65);
  EXPECT_EQ(quads[0].y, 142);
  EXPECT_EQ(quads[1].x, 94);
  EXPECT_EQ(quads[1].y, 165);
  EXPECT_EQ(quads[2].x, 100);
  EXPECT_EQ(quads[2].y, 177);
}

TEST_F(Stage9DrawTest, CellChoiceFollowsKindAndScaleThresholds) {
  struct Case {
    uint8_t kind;
    float scale;
    int32_t u, v, wheel_v, wheel_w;
  };
  const Case cases[] = {
      {0, 2.0f, 641, 1, 128, 64},   {1, 2.0f, 769, 1, 128, 64},
      {2, 2.0f, 641, 129, 128, 64}, {0, 1.5f, 641, 257, 128, 64},  // not above the threshold
      {2, 1.0f, 641, 321, 128, 64}, {0, 0.5f, 641, 257, 192, 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.kind) << " at " << k.scale);
    quads.clear();
    stages::stage9_figure_draw(&c, k.kind, 200, 0, 0, 0, 100.0f, k.scale, 0.0f, 0.0f);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].sx, k.u);
    EXPECT_EQ(quads[0].sy, k.v);
    EXPECT_EQ(quads[1].sy, k.wheel_v);
    EXPECT_EQ(quads[1].sw, k.wheel_w);
    EXPECT_EQ(quads[2].sh, k.wheel_w);
  }
}

TEST_F(Stage9DrawTest, PiecesLieWhereTheirSinglePrecisionSumsTruncate) {
  // Constants that round, and points, scales and the table's sine and cosine chosen so that a
  // piece's centre or size lies on a whole pixel only with each product and sum rounded to
  // single in the order drawn: formed in double (or regrouped) it truncates one pixel off.
  using namespace stages;
  const std::pair<uint32_t, float> k[] = {
      {kImgS9BodyA, 1.3f},     {kImgS9BodyB, 0.7f},      {kImgS9BodyC, 2.3f},  {kImgS9BodyD, 1.1f},
      {kImgS9BodyE, 0.3f},     {kImgS9BodyF, 0.9f},      {kImgS9WheelA, 1.7f}, {kImgS9WheelB, 0.6f},
      {kImgS9BodySize, 41.3f}, {kImgS9WheelSize, 15.7f},
  };
  for (const auto& [a, v] : k) put_f32(a, v);
  struct Case {
    float x0;
    int32_t y0;
    float scale, sin, cos;
    uint8_t reversed, dir;
    int32_t shake;      // the x shake in units of scale, 9 for none (the y shake draws 0)
    int32_t pieces[9];  // body, wheel 0, wheel 1: x, y and size each
  };
  const Case cases[] = {
      {std::bit_cast<float>(0x417F5974u),
       -1,
       1.18f,
       -0.41f,
       -0.0f,
       1,
       1,
       -2,
       {-9, -25, 48, 5, -11, 18, 5, -10, 18}},  // the reversed body x
      {7.94f,
       -1,
       std::bit_cast<float>(0x40253B7Cu),
       0.86f,
       -0.31f,
       1,
       1,
       1,
       {-41, -54, 106, -6, -18, 40, -8, -21, 40}},  // reversed wheel 0 y
      {std::bit_cast<float>(0x40AABCE6u),
       2,
       2.17f,
       0.95f,
       -0.96f,
       1,
       1,
       1,
       {-35, -45, 89, -4, -13, 34, -8, -16, 34}},  // reversed wheel 0 x
      {17.04f,
       1,
       std::bit_cast<float>(0x3FF8C903u),
       0.09f,
       0.99f,
       1,
       0,
       -2,
       {-27, -35, 80, -1, -15, 30, -4, -15, 30}},  // the reversed body y
      {33.82f,
       1,
       std::bit_cast<float>(0x4013EB7Cu),
       0.94f,
       -0.33f,
       1,
       1,
       -1,
       {-15, -47, 95, 16, -14, 36, 15, -18, 36}},  // reversed wheel 0 y
      {std::bit_cast<float>(0x421AA0C4u),
       -1,
       2.47f,
       0.54f,
       -0.22f,
       0,
       1,
       -2,
       {-15, -55, 102, 12, -20, 38, 12, -19, 38}},  // wheel 0 x
      {8.47f,
       3,
       std::bit_cast<float>(0x3FD2C1E4u),
       -0.57f,
       0.65f,
       0,
       1,
       9,
       {-25, -28, 68, -6, -10, 25, -6, -11, 25}},  // the body y
      {std::bit_cast<float>(0x4191F3B6u),
       -1,
       2.04f,
       -0.4f,
       0.42f,
       1,
       1,
       -2,
       {-27, -42, 84, -2, -18, 32, 0, -17, 32}},  // reversed wheel 1 x
      {std::bit_cast<float>(0x40CBE368u),
       3,
       1.23f,
       -0.55f,
       -0.06f,
       0,
       1,
       2,
       {-14, -22, 50, -2, -7, 19, -2, -7, 19}},  // the body x
      {15.69f,
       2,
       std::bit_cast<float>(0x40726C9Cu),
       0.06f,
       -0.63f,
       0,
       1,
       9,
       {-55, -82, 156, -18, -29, 59, -17, -28, 59}},  // wheel 1 y
      {std::bit_cast<float>(0x4244EC6Bu),
       -1,
       2.12f,
       0.99f,
       -0.96f,
       0,
       1,
       -1,
       {8, -51, 87, 28, -17, 33, 30, -16, 33}},  // wheel 1 x
      {42.64f,
       4,
       std::bit_cast<float>(0x4212AAAAu),
       -0.62f,
       0.43f,
       1,
       0,
       9,
       {-750, -749, 1514, -251, -332, 575, -278, -294, 575}},  // reversed wheel 1 y
      {36.3f,
       5,
       20.0f,
       0.71f,
       0.98f,
       0,
       0,
       9,
       {-368, -385, 826, -99, -158, 314, -87, -150, 314}},  // the wheel size, the body size
      {17.21f,
       4,
       std::bit_cast<float>(0x4212AAAAu),
       0.24f,
       0.88f,
       0,
       0,
       9,
       {-740, -700, 1514, -230, -294, 575, -211, -288, 575}},  // wheel 0 y
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x0 << " at " << k.scale);
    quads.clear();
    const float s = k.sin, co = k.cos;
    fakes[math::trig_sin_cos].body([s, co](Ctx* t) {
      WF32(t->r[3], s);
      WF32(t->r[4], co);
    });
    if (k.shake != 9) rand_seq({uint32_t(k.shake + 2), 1});
    stages::stage9_figure_draw(&c, 0, k.y0, k.dir, k.reversed, k.shake != 9 ? 1 : 0, k.x0, k.scale,
                               0.0f, 0.0f);
    ASSERT_EQ(quads.size(), 3u);
    std::vector<int32_t> got;
    for (const Quad& q : quads) got.insert(got.end(), {q.x, q.y, q.w});
    EXPECT_EQ(got, std::vector<int32_t>(std::begin(k.pieces), std::end(k.pieces)));
    for (const Quad& q : quads) EXPECT_EQ(q.h, q.w);
  }
}

TEST_F(Stage9DrawTest, TheShakeRoundsAtTheTopOfTheRange) {
  // The shake's product of -2 to 2 units is exact in single but for an overflow: at the
  // largest scale two units are infinite, and the shaken x with them, where a double sum
  // would stay finite. Wheel 0 (x + scale x -1) is then infinite too: it truncates to the
  // largest word, less half its size.
  using namespace stages;
  const std::pair<uint32_t, float> k[] = {
      {kImgS9BodyC, 2.3f},
      {kImgS9BodyD, -1.0f},
      {kImgS9BodyE, -0.3f},
      {kImgS9WheelB, 1.0f},
  };
  for (const auto& [a, v] : k) put_f32(a, v);
  fakes[math::trig_sin_cos].body([](Ctx* t) {
    WF32(t->r[3], 0.0f);
    WF32(t->r[4], 1.0f);
  });
  const float top = std::numeric_limits<float>::max();
  rand_seq({4, 1});  // two units right, no y shake
  stages::stage9_figure_draw(&c, 0, 1, 0, 0, 1, -top, top, 0.0f, 0.0f);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[1].w, 0x7FFFFFFF);
  EXPECT_EQ(quads[1].x, 0x40000000);
}

// ---- Step ----

class Stage9StepTest : public Stage9FigureTest {
 protected:
  struct Drawn {
    uint32_t kind;
    int32_t y;
    uint32_t dir, reversed, shake;
    float x, scale, phase, angle;
  };
  void SetUp() override {
    Stage9FigureTest::SetUp();
    fakes.add({sound::sound_stop, sound::sound_play_cue, stages::stage9_figure_hit,
               stages::stage9_figure_walk});
    fakes[stages::stage9_figure_draw].body([this](Ctx* t) {
      drawn.push_back({t->r[3] & 0xFF, int32_t(t->r[4]), t->r[5] & 0xFF, t->r[6] & 0xFF,
                       t->r[7] & 0xFF, float(t->f[1][0]), float(t->f[2][0]), float(t->f[3][0]),
                       float(t->f[4][0])});
    });
    contact_says(0, 0);
  }
  // The contact query answers `result` with index j.
  void contact_says(uint32_t result, uint8_t j) {
    fakes[stages::stage9_figure_contact].body([result, j](Ctx* t) {
      if (result != 0 && t->r[5] != 0) W8(t->r[5], j);
      t->r[3] = result;
    });
  }
  void step(float dt, int i = 0) { stages::stage9_figure_step(&c, fig(i), kRow, dt); }
  std::vector<Drawn> drawn;
};

TEST_F(Stage9StepTest, NullFreeAndUnknownStates) {
  put_fig(0, 0, 30.0f);
  step(1.0f);
  stages::stage9_figure_step(&c, 0, kRow, 1.0f);
  put_fig(0, 1, 30.0f);
  stages::stage9_figure_step(&c, fig(0), 0, 1.0f);
  EXPECT_TRUE(drawn.empty());
  // Above 8 (unsigned): drawn only, with the defaults, at (30 - 50) x 2 + 320.
  for (int32_t s : {9, -1}) {
    drawn.clear();
    put_fig(0, s, 30.0f, 1.0f, 1);
    put_u8(fig(0) + fg::kKind, 2);
    put_f32(fig(0) + fg::kPhase, 1.25f);
    step(1.0f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, 2u);
    EXPECT_EQ(drawn[0].y, 200);
    EXPECT_EQ(drawn[0].dir, 1u);
    EXPECT_EQ(drawn[0].reversed, 0u);
    EXPECT_EQ(drawn[0].shake, 0u);
    EXPECT_EQ(drawn[0].x, 280.0f);
    EXPECT_EQ(drawn[0].scale, 2.0f);
    EXPECT_EQ(drawn[0].phase, 1.25f);
    EXPECT_EQ(drawn[0].angle, 0.0f);
    EXPECT_EQ(f32(fig(0) + fg::kX), 30.0f);
  }
}

TEST_F(Stage9StepTest, TheDrawnPointRoundsToSingleAtEachStep) {
  // (31.7 - 100 x 0.3) x 1.3 + 0.3 x 6.4, each product rounded to single: 0x408428F2.
  put_f32(stages::kImgS9Half, 0.3f);
  put_f32(kParams + rp::kScale, 1.3f);
  put_f32(flow::kViewWidth, 6.4f);
  put_fig(0, 9, 31.7f);
  step(1.0f);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(f32_bits(drawn[0].x), 0x408428F2u);
}

TEST_F(Stage9StepTest, AHandlerWordOutsideTheStepIsCalledInstead) {
  Fake other(stages::stage9_figure_contact.addr);
  put_u32(stages::kStage9FigureHandlers + 4 * 2, stages::stage9_figure_contact.addr);
  put_fig(0, 2, 30.0f);
  step(1.0f);
  ASSERT_EQ(other.count(), 1u);
  EXPECT_EQ(other.call(0).arg(0), fig(0));
  EXPECT_EQ(other.call(0).arg(1), kRow);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(Stage9StepTest, TheTableDecidesTheHandler) {
  // State 9 is out of the table; state 2 given the block of state 4 is stuck, not waiting.
  put_u32(stages::kStage9FigureHandlers + 4 * 2, kBlocks[4]);
  put_fig(0, 2, 30.0f);
  step(1.0f);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].shake, 1u);
  EXPECT_EQ(fakes[stages::stage9_figure_contact].count(), 0u);
}

TEST_F(Stage9StepTest, WalkingMovesAdvancesThePhaseAndQueriesContact) {
  put_fig(0, 1, 30.0f, 2.0f, 0);
  put_f32(fig(0) + fg::kPhase, 7.5f);
  step(0.5f);
  EXPECT_EQ(f32(fig(0) + fg::kX), 29.0f);
  EXPECT_EQ(f32(fig(0) + fg::kPhase), 0.5f);  // 7.5 + 0.5 x 2, less the period 8
  ASSERT_EQ(fakes[stages::stage9_figure_contact].count(), 1u);
  const FakeCall& q = fakes[stages::stage9_figure_contact].call(0);
  EXPECT_EQ(q.arg(0), fig(0));
  EXPECT_EQ(q.arg(1), kRow);
  EXPECT_NE(q.arg(2), 0u);
  EXPECT_EQ(R32(fig(0) + fg::kState), 1u);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x, 278.0f);
  EXPECT_EQ(drawn[0].angle, 0.0f);
}

// A figure that walks past either end of the row is removed without being drawn; one that
// lands on the end exactly stays on the row, drawn at the end.
TEST_F(Stage9StepTest, WalkingOffEitherEndRemovesButOntoItStays) {
  struct Case {
    float x;
    uint8_t dir;
    bool removed;
    float x_after;
  };
  for (const Case& k : {Case{0.5f, 0, true, 0.0f}, Case{99.5f, 1, true, 0.0f},
                        Case{1.0f, 0, false, 0.0f}, Case{99.0f, 1, false, 100.0f}}) {
    SCOPED_TRACE(k.x);
    Fakes local;
    local.add({stages::stage9_figure_hit});
    drawn.clear();
    put_fig(0, 1, k.x, 1.0f, k.dir);
    step(1.0f);
    if (!k.removed) {
      EXPECT_EQ(local[stages::stage9_figure_hit].count(), 0u);
      EXPECT_EQ(drawn.size(), 1u);
      EXPECT_EQ(f32(fig(0) + fg::kX), k.x_after);
      continue;
    }
    ASSERT_EQ(local[stages::stage9_figure_hit].count(), 1u);
    EXPECT_EQ(local[stages::stage9_figure_hit].call(0).arg(2) & 0xFF, 0u);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(fakes[stages::stage9_figure_contact].count(), 0u);
  }
}

TEST_F(Stage9StepTest, WalkingIntoAFreeSplashCapturesIt) {
  contact_says(1, 6);
  put_splash(6, 1.0f, 20.0f, 40.0f, 0);
  put_fig(0, 1, 30.0f, 1.0f, 1);
  step(1.0f);
  EXPECT_EQ(R32(fig(0) + fg::kState), 3u);
  EXPECT_EQ(RS8(fig(0) + fg::kSplash), 6);
  EXPECT_EQ(R8(spl(6) + sp::kTaken), 1u);
  EXPECT_EQ(cues(), std::vector<uint32_t>{stages::kCueStage9Splash});
  EXPECT_EQ(f32(fig(0) + fg::kX), 31.0f);
  EXPECT_EQ(fakes[crt::rand].count(), 0u);
}

TEST_F(Stage9StepTest, ABumpWaitsBesideWhatBlocksIt) {
  // Wait time from r = 5: 0.5 x (0.7 x 5 x 0.3 + 2), left to right, each step rounded to
  // single: 0x3FC33334.
  put_f32(stages::kImgS9WaitRandom, 0.7f);
  put_f32(stages::kImgS9WaitRange, 0.3f);
  struct Case {
    const char* name;
    uint32_t result;
    uint8_t dir;
    float speed;
    uint32_t first_rand;
    float x;
    uint8_t brake;
    std::vector<uint32_t> cues;
  };
  const Case cases[] = {
      {"forward into a taken splash", 1, 1, 1.0f, 1, 17.0f, 0, {}},
      {"backward into a taken splash", 1, 0, 1.0f, 1, 43.0f, 0, {}},
      {"dir 0 with a negative speed is forward", 1, 0, -1.0f, 1, 17.0f, 0, {}},
      {"forward into a figure", 2, 1, 1.0f, 1, 34.0f, 0, {stages::kCueStage9Bump}},
      {"backward into a figure", 2, 0, 1.0f, 1, 76.0f, 0, {stages::kCueStage9Bump}},
      {"a draw with low bits 0 brakes", 2, 1, 3.0f, 8, 34.0f, 1, {stages::kCueStage9Bump}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fakes local;
    local.add({sound::sound_stop, sound::sound_play_cue});
    contact_says(k.result, 6);
    rand_seq({k.first_rand, 0x10005});
    put_splash(6, 1.0f, 20.0f, 40.0f, 1);
    put_fig(6, 1, 55.0f);
    put_fig(0, 1, 30.0f, k.speed, k.dir);
    put_u8(fig(0) + fg::kBrake, 0);
    step(1.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), 2u);
    EXPECT_EQ(f32_bits(f32(fig(0) + fg::kTimer)), 0x3FC33334u);
    EXPECT_EQ(f32(fig(0) + fg::kX), k.x);
    EXPECT_EQ(R8(fig(0) + fg::kBrake), k.brake);
    EXPECT_EQ(R8(spl(6) + sp::kTaken), 1u);
    std::vector<uint32_t> played;
    for (const FakeCall& p : local[sound::sound_play_cue].calls()) played.push_back(p.arg(1));
    EXPECT_EQ(played, k.cues);
    // A braking figure slows down within the same step.
    EXPECT_EQ(f32(fig(0) + fg::kSpeed), k.brake ? k.speed - 0.5f : k.speed);
  }
}

TEST_F(Stage9StepTest, BrakingEndsInARest) {
  put_fig(0, 1, 30.0f, 0.75f, 1);
  put_u8(fig(0) + fg::kBrake, 1);
  put_f32(fig(0) + fg::kTimer, 3.0f);
  step(1.0f);
  EXPECT_EQ(f32(fig(0) + fg::kSpeed), 0.25f);
  EXPECT_EQ(R32(fig(0) + fg::kState), 1u);
  step(1.0f);  // 0.25 - 0.5 falls below the zero line
  EXPECT_EQ(f32(fig(0) + fg::kSpeed), 0.0f);
  EXPECT_EQ(R32(fig(0) + fg::kState), 5u);
  EXPECT_EQ(f32(fig(0) + fg::kTimer), 0.0f);
  step(0.25f);  // the speed equals the zero line: the figure rests and cues its first phase
  EXPECT_EQ(R32(fig(0) + fg::kState), 5u);
  EXPECT_EQ(f32(fig(0) + fg::kTimer), 0.25f);
  EXPECT_EQ(cues(), std::vector<uint32_t>{stages::kCueStage9Rest});
  // Exactly zero is not below the line: the figure walks on.
  put_fig(1, 1, 30.0f, 0.5f, 1);
  put_u8(fig(1) + fg::kBrake, 1);
  step(1.0f, 1);
  EXPECT_EQ(R32(fig(1) + fg::kState), 1u);
  EXPECT_EQ(f32(fig(1) + fg::kSpeed), 0.0f);
}

TEST_F(Stage9StepTest, BlockedFigureWalksOnWhenItsWayIsFree) {
  struct Case {
    const char* name;
    uint32_t result;
    uint8_t taken;
    uint32_t state;
    float x;
  };
  const Case cases[] = {
      {"nothing in the way", 0, 0, 1, 32.0f},
      {"only a free splash", 1, 0, 1, 32.0f},
      {"a taken splash", 1, 1, 2, 30.0f},
      {"a figure", 2, 0, 2, 30.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    contact_says(k.result, 3);
    put_splash(3, 1.0f, 20.0f, 40.0f, k.taken);
    put_fig(0, 2, 30.0f, 2.0f, 1);
    put_f32(fig(0) + fg::kTimer, 5.0f);
    step(1.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), k.state);
    EXPECT_EQ(f32(fig(0) + fg::kX), k.x);
    EXPECT_EQ(f32(fig(0) + fg::kTimer), 4.0f);
  }
  EXPECT_EQ(fakes[crt::rand].count(), 0u);
}

TEST_F(Stage9StepTest, BlockedFigureDrawsAgainWhenItsWaitRunsOut) {
  // Wait time from r = 2: 0.5 x (0.75 x 2 x 0.5 + 2) = 1.375.
  struct Case {
    uint32_t q;
    uint32_t state;
    float speed;
    std::vector<uint32_t> cues;
  };
  const Case cases[] = {
      {4, 1, -2.0f, {}},  // q 0: turns back
      {5, 2, 2.0f, {stages::kCueStage9Wait}},
      {6, 2, 2.0f, {}},
      {7, 2, 2.0f, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.q);
    Fakes local;
    local.add({sound::sound_stop, sound::sound_play_cue});
    contact_says(2, 3);
    rand_seq({2, k.q});
    put_fig(0, 2, 30.0f, 2.0f, 1);
    put_f32(fig(0) + fg::kTimer, 1.0f);
    step(1.0f);  // the timer reaches the zero line
    EXPECT_EQ(f32(fig(0) + fg::kTimer), 1.375f);
    EXPECT_EQ(R32(fig(0) + fg::kState), k.state);
    EXPECT_EQ(f32(fig(0) + fg::kSpeed), k.speed);
    EXPECT_EQ(f32(fig(0) + fg::kX), 30.0f);
    std::vector<uint32_t> played;
    for (const FakeCall& p : local[sound::sound_play_cue].calls()) played.push_back(p.arg(1));
    EXPECT_EQ(played, k.cues);
    EXPECT_EQ(local[sound::sound_stop].count(), k.cues.size());
  }
}

TEST_F(Stage9StepTest, SinkingTiltsIntoTheSplashUntilFullyIn) {
  // Splash 20..40; sink distance 8, full tilt 0.5.
  struct Case {
    const char* name;
    uint8_t dir;
    float x, speed;
    float angle, new_x;
    uint32_t state, reversed;
  };
  const Case cases[] = {
      {"forward, short of the left end", 1, 17.0f, 1.0f, 0.0f, 18.0f, 3, 0},
      {"forward, a quarter in", 1, 21.0f, 1.0f, 0.125f, 22.0f, 3, 0},
      {"forward, fully in", 1, 27.0f, 1.0f, 0.5f, 28.0f, 4, 0},
      {"forward, past it", 1, 35.0f, 1.0f, 0.5f, 28.0f, 4, 0},
      {"backward from the right", 0, 39.0f, 1.0f, 0.125f, 38.0f, 3, 0},
      {"backward, fully in", 0, 33.0f, 1.0f, 0.5f, 32.0f, 4, 0},
      {"dir 1 with a negative speed is backward", 1, 39.0f, -1.0f, 0.125f, 38.0f, 3, 1},
      {"dir 1 at a standstill is forward, not reversed", 1, 21.0f, 0.0f, 0.0625f, 21.0f, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    drawn.clear();
    put_splash(5, 1.0f, 20.0f, 40.0f, 1);
    put_fig(0, 3, k.x, k.speed, k.dir);
    put_u8(fig(0) + fg::kSplash, 5);
    put_f32(fig(0) + fg::kPhase, 1.0f);
    step(1.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), k.state);
    EXPECT_EQ(f32(fig(0) + fg::kX), k.new_x);
    EXPECT_EQ(f32(fig(0) + fg::kPhase), 1.0f + 0.5f * k.speed);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].angle, k.angle);
    EXPECT_EQ(drawn[0].reversed, k.reversed);
    EXPECT_EQ(drawn[0].shake, 0u);
  }
  // Right at the splash's end the tilt is the full tilt times 0: not a number for an infinite
  // tilt, where a start short of the end would be no tilt.
  put_f32(stages::kImgS9SinkTilt, std::numeric_limits<float>::infinity());
  drawn.clear();
  put_fig(0, 3, 19.0f, 1.0f, 1);
  put_u8(fig(0) + fg::kSplash, 5);
  step(1.0f);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(std::isnan(drawn[0].angle));
}

TEST_F(Stage9StepTest, StuckFigureShakesInPlace) {
  for (float speed : {2.0f, -2.0f, 0.0f}) {
    drawn.clear();
    put_fig(0, 4, 30.0f, speed, 1);
    put_f32(fig(0) + fg::kPhase, 4.0f);
    step(1.0f);
    EXPECT_EQ(f32(fig(0) + fg::kX), 30.0f);
    EXPECT_EQ(f32(fig(0) + fg::kPhase), 4.0f + 0.5f * speed);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].angle, 0.5f);
    EXPECT_EQ(drawn[0].shake, 1u);
    EXPECT_EQ(drawn[0].reversed, speed < 0 ? 1u : 0u);
    EXPECT_EQ(R32(fig(0) + fg::kState), 4u);
  }
}

TEST_F(Stage9StepTest, ThePhaseAdvancesByTheProductRoundedToSingle) {
  // 0.3 + 0.3 x 1.3 with the product rounded first: 0x3F30A3D8.
  put_f32(stages::kImgS9PhasePerSpeed, 0.3f);
  put_fig(0, 4, 30.0f, 1.3f, 1);
  put_f32(fig(0) + fg::kPhase, 0.3f);
  step(1.0f);
  EXPECT_EQ(f32_bits(f32(fig(0) + fg::kPhase)), 0x3F30A3D8u);
}

TEST_F(Stage9StepTest, ThePhaseWrapsOnlyPastItsEnds) {
  // A stuck figure's phase moves by 0.5 x speed: onto the period or onto zero it stays.
  struct Case {
    float phase, speed, want;
  };
  for (const Case& k : {Case{7.0f, 2.0f, 8.0f}, Case{1.0f, -2.0f, 0.0f}, Case{7.5f, 2.0f, 0.5f}}) {
    SCOPED_TRACE(k.phase);
    put_fig(0, 4, 30.0f, k.speed, 1);
    put_f32(fig(0) + fg::kPhase, k.phase);
    step(1.0f);
    EXPECT_EQ(f32(fig(0) + fg::kPhase), k.want);
  }
}

TEST_F(Stage9StepTest, RestRunsItsThreePhasesWithOneCueEach) {
  // Phases end at 0.75, 1 and 3; then the figure hops on.
  struct Case {
    float timer, dt;
    uint8_t cue_step;
    float angle;
    uint8_t new_step;
    std::vector<uint32_t> cues;
    uint32_t state;
    float phase;  // from 2
  };
  const Case cases[] = {
      // u = 0.5: 0.25 x 0.5 + 0.125 x 0.25
      {0.25f, 0.125f, 0, 0.15625f, 1, {stages::kCueStage9Rest}, 5, 2.0f},
      {0.25f, 0.125f, 1, 0.15625f, 1, {}, 5, 2.0f},
      // u = 0.5: 2 x 0.5 + 4 x 0.25
      {0.75f, 0.125f, 1, 2.0f, 2, {stages::kCueStage9Rest}, 5, 2.0f},
      {0.75f, 0.125f, 0, 2.0f, 0, {}, 5, 2.0f},
      // u = 0.5: 0.0625 x 0.5 + 8 x 0.25; the phase advances by 0.25 x u
      {1.5f, 0.5f, 2, 2.03125f, 0, {stages::kCueStage9RestEnd}, 5, 2.125f},
      {1.5f, 0.5f, 1, 2.03125f, 1, {}, 5, 2.125f},
      {2.5f, 0.5f, 0, 0.125f, 0, {}, 6, 2.25f},
      // Each phase starts at its limit: u = 0 there; at 3 the rest is over.
      {0.75f, 0.0f, 1, 0.0f, 2, {stages::kCueStage9Rest}, 5, 2.0f},
      {1.0f, 0.0f, 2, 0.0f, 0, {stages::kCueStage9RestEnd}, 5, 2.0f},
      {3.0f, 0.0f, 0, 0.125f, 0, {}, 6, 2.25f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.timer << " step " << int(k.cue_step));
    Fakes local;
    local.add({sound::sound_stop, sound::sound_play_cue});
    drawn.clear();
    put_fig(0, 5, 30.0f, 0.0f, 1);
    put_f32(fig(0) + fg::kTimer, k.timer);
    put_f32(fig(0) + fg::kPhase, 2.0f);
    put_u8(fig(0) + fg::kRestCue, k.cue_step);
    step(k.dt);
    EXPECT_EQ(R32(fig(0) + fg::kState), k.state);
    EXPECT_EQ(R8(fig(0) + fg::kRestCue), k.new_step);
    EXPECT_EQ(f32(fig(0) + fg::kPhase), k.phase);
    EXPECT_EQ(f32(fig(0) + fg::kTimer), k.state == 6 ? 0.0f : k.timer + k.dt);
    std::vector<uint32_t> played;
    for (const FakeCall& p : local[sound::sound_play_cue].calls()) played.push_back(p.arg(1));
    EXPECT_EQ(played, k.cues);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].angle, k.angle);
  }
}

TEST_F(Stage9StepTest, RestTiltsRoundToSingleAtEachStep) {
  // a u + b u u left to right, each product and the sum rounded to single; the third phase
  // advances the phase by 1.3 u, rounded before the sum.
  using namespace stages;
  const std::pair<uint32_t, float> k[] = {
      {kImgS9Rest1A, 0.7f}, {kImgS9Rest1B, 1.1f}, {kImgS9Rest2A, 0.3f},    {kImgS9Rest2B, 2.3f},
      {kImgS9Rest3A, 2.3f}, {kImgS9Rest3B, 2.3f}, {kImgS9WalkPhase, 1.3f},
  };
  for (const auto& [a, v] : k) put_f32(a, v);
  struct Case {
    float timer;
    uint32_t angle, phase;  // the phase from 0.7
  };
  const Case cases[] = {
      {0.1f, 0x3DE7324A, 0x3F333333},   // u = 0.1 / 0.75
      {0.85f, 0x3DB7E6F0, 0x3F333333},  // u = (0.85 - 0.75) / 0.7
      {2.9f, 0x40885812, 0x3FF7AE14},   // u = (2.9 - 1) / 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    drawn.clear();
    put_fig(0, 5, 30.0f, 0.0f, 1);
    put_f32(fig(0) + fg::kTimer, c.timer);
    put_f32(fig(0) + fg::kPhase, 0.7f);
    step(0.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), 5u);
    EXPECT_EQ(f32_bits(f32(fig(0) + fg::kPhase)), c.phase);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(f32_bits(drawn[0].angle), c.angle);
  }
}

TEST_F(Stage9StepTest, AStepPastPhaseTwoSkipsBothLaterCues) {
  put_fig(0, 5, 30.0f, 0.0f, 1);
  put_f32(fig(0) + fg::kTimer, 0.5f);
  put_u8(fig(0) + fg::kRestCue, 1);
  step(1.0f);  // 1.5: phase 3, but the cue step is still 1
  EXPECT_TRUE(cues().empty());
  EXPECT_EQ(R8(fig(0) + fg::kRestCue), 1u);
  step(2.0f);  // past the rest
  EXPECT_EQ(R32(fig(0) + fg::kState), 6u);
  EXPECT_EQ(R8(fig(0) + fg::kRestCue), 1u);
}

TEST_F(Stage9StepTest, ARestingFigureWithSpeedWalksAgain) {
  put_fig(0, 5, 30.0f, 0.5f, 1);
  put_f32(fig(0) + fg::kTimer, 0.25f);
  step(0.5f);
  EXPECT_EQ(R32(fig(0) + fg::kState), 1u);
  EXPECT_EQ(f32(fig(0) + fg::kTimer), 0.75f);
  EXPECT_EQ(f32(fig(0) + fg::kX), 30.0f);
  EXPECT_TRUE(cues().empty());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].angle, 0.0f);
}

TEST_F(Stage9StepTest, HoppingFigureFallsBouncesAndLands) {
  struct Case {
    const char* name;
    float height, vspeed, dt;
    float new_height, new_vspeed;
    float gravity = 2.0f;
  };
  const Case cases[] = {
      {"on the ground it only walks", 0.0f, 0.0f, 0.5f, 0.0f, 0.0f},
      {"rising: gravity", 1.0f, 2.0f, 0.5f, 2.0f, 1.0f},
      {"landing softly", 0.75f, -2.0f, 0.5f, 0.0f, 0.0f},
      {"too fast to land: bounces", 0.75f, -4.0f, 0.25f, 0.25f, 2.25f},
      {"below the ground while rising: no bounce", -1.0f, 4.0f, 0.125f, -0.5f, 3.75f},
      // The limits belong to the other side: a height of the ground band, the landing speed
      // itself, a fall that ends on the ground line, and a speed that reaches zero below it.
      {"at the edge of the ground band: no landing", 0.75f, -0.5f, 0.5f, 0.5f, -1.5f},
      {"at the landing speed: no landing", 0.75f, -3.0f, 0.125f, 0.375f, -3.25f},
      {"onto the ground line: no bounce", 0.5f, -4.0f, 0.125f, 0.0f, -4.25f},
      {"stopping below the ground: no bounce", -1.0f, 1.0f, 0.5f, -0.5f, 0.0f},
      // 1.3 + 1.3 x 0.7 and 1.3 - 1.3 x 0.7, the products rounded to single first
      {"rising, in single steps", 1.3f, 1.3f, 0.7f, std::bit_cast<float>(0x400D70A4u),
       std::bit_cast<float>(0x3EC7AE14u), 1.3f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    drawn.clear();
    Fakes local;
    local.add({stages::stage9_figure_walk});
    put_f32(stages::kImgS9Gravity, k.gravity);
    put_fig(0, 6, 30.0f, 1.0f, 1);
    put_f32(fig(0) + fg::kHeight, k.height);
    put_f32(fig(0) + fg::kVSpeed, k.vspeed);
    step(k.dt);
    ASSERT_EQ(local[stages::stage9_figure_walk].count(), 1u);
    const FakeCall& w = local[stages::stage9_figure_walk].call(0);
    EXPECT_EQ(w.arg(0), fig(0));
    EXPECT_EQ(w.arg(1), kRow);
    EXPECT_EQ(w.arg(2), kParams);
    EXPECT_EQ(w.farg(0), k.dt);
    EXPECT_EQ(f32(fig(0) + fg::kHeight), k.new_height);
    EXPECT_EQ(f32(fig(0) + fg::kVSpeed), k.new_vspeed);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].angle, 0.125f);
    EXPECT_EQ(drawn[0].y, 200);  // no lift in this state
  }
}

TEST_F(Stage9StepTest, FiguresRemovedByTheWalkAreNotDrawn) {
  for (int32_t state : {6, 7, 8}) {
    SCOPED_TRACE(state);
    Fakes local;
    local[stages::stage9_figure_walk].returns(1);
    drawn.clear();
    put_fig(0, state, 30.0f);
    put_u8(fig(0) + fg::kSplash, 2);
    put_u8(fig(0) + fg::kClimbOver, 3);
    put_f32(fig(0) + fg::kHeight, 1.0f);
    step(1.0f);
    EXPECT_EQ(local[stages::stage9_figure_walk].count(), 1u);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(f32(fig(0) + fg::kHeight), 1.0f);
  }
}

TEST_F(Stage9StepTest, ClimbingOutOfASplashHopsAndFreesIt) {
  // Splash 20..40; climb-out distance 20; the hop starts at 0.5 and lasts 0.25, height 4.
  struct Case {
    const char* name;
    uint8_t dir;
    float x;
    float height;
    uint32_t state;
    uint8_t taken;
    float vspeed;
    int32_t y;            // 200 minus 2 x height, truncated
    float hop = 4.0f;     // the hop's height
    float before = 0.0f;  // the height before the step
  };
  const Case cases[] = {
      {"dir 0 near the right end", 0, 35.0f, 0.0f, 7, 1, 0.0f, 200},
      // u = 0.625: w = 0.5, 4 x 0.25 - 4 x 0.5
      {"dir 0 into the hop", 0, 27.5f, -1.0f, 7, 1, 0.0f, 202},
      {"dir 1 into the hop", 1, 32.5f, -1.0f, 7, 1, 0.0f, 202},
      {"dir 1 out", 1, 40.0f, 0.0f, 6, 0, 3.0f, 200},
      {"dir 0 out", 0, 20.0f, 0.0f, 6, 0, 3.0f, 200},
      // u = 14.1 / 20, w = (u - 0.5) / 0.25; 1.3 w w - 1.3 w, each step rounded to single
      {"a hop that rounds", 1, 34.1f, std::bit_cast<float>(0xBE447C40u), 7, 1, 0.0f, 200, 1.3f},
      // u = 0.5 is the hop's start: w = 0, a height of 0
      {"dir 1 at the hop's start", 1, 30.0f, 0.0f, 7, 1, 0.0f, 200, 4.0f, 1.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    drawn.clear();
    put_f32(stages::kImgS9HopHeight, k.hop);
    put_splash(2, 0.0f, 20.0f, 40.0f, 1);
    put_fig(0, 7, k.x, 1.0f, k.dir);
    put_u8(fig(0) + fg::kSplash, 2);
    put_f32(fig(0) + fg::kHeight, k.before);
    put_f32(fig(0) + fg::kVSpeed, 0.0f);
    put_f32(fig(0) + fg::kTimer, 9.0f);
    step(1.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), k.state);
    EXPECT_EQ(f32(fig(0) + fg::kHeight), k.height);
    EXPECT_EQ(R8(spl(2) + sp::kTaken), k.taken);
    EXPECT_EQ(f32(fig(0) + fg::kVSpeed), k.vspeed);
    EXPECT_EQ(f32(fig(0) + fg::kTimer), k.state == 6 ? 0.0f : 9.0f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].y, k.y);
    EXPECT_EQ(drawn[0].angle, 0.125f);
  }
}

TEST_F(Stage9StepTest, ClimbingOverAnotherFigureRampsUpAndFinishes) {
  // The climber (figure 0, dir 1) climbs over figure 4 at x 50; half width 10, rate 1/16.
  // u = (x - 40) / 16. Same way: ramp past 0.5 = 21 x (u - 0.5) / 2, done at 1. Other way:
  // ramp past -0.5 = 21 x (0.25 + u) / 2, done at 0.25.
  struct Case {
    const char* name;
    float x;
    uint8_t other_dir;
    float other_speed;
    float height;  // before
    float new_height;
    uint32_t state;
    int32_t y;
  };
  const Case cases[] = {
      {"same way, before the ramp", 44.0f, 1, 1.0f, 0.5f, 0.5f, 8, 199},
      {"same way, on the ramp", 52.0f, 1, 1.0f, 0.5f, 2.625f, 8, 195},
      {"same way, above the ramp", 52.0f, 1, 1.0f, 3.0f, 3.0f, 8, 194},
      {"same way, over", 56.0f, 1, 1.0f, 0.5f, 21.0f, 6, 158},
      {"other dir backward is the same way", 52.0f, 0, -1.0f, 0.5f, 2.625f, 8, 195},
      {"other way by its dir", 40.0f, 0, 1.0f, 0.5f, 2.625f, 8, 195},
      {"other way by its speed", 40.0f, 1, -1.0f, 0.5f, 2.625f, 8, 195},
      {"other way, over", 44.0f, 0, 1.0f, 0.5f, 21.0f, 6, 158},
      // At the start of either ramp there is no ramp yet: a low height stays.
      {"same way, at the ramp's start", 48.0f, 1, 1.0f, -1.0f, -1.0f, 8, 202},
      {"an other at a standstill goes its dir's way", 52.0f, 1, 0.0f, 0.5f, 2.625f, 8, 195},
      {"other way, at the ramp's start", 32.0f, 0, 1.0f, -5.0f, -5.0f, 8, 210},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    drawn.clear();
    put_fig(4, 1, 50.0f, k.other_speed, k.other_dir);
    put_fig(0, 8, k.x, 2.0f, 1);
    put_u8(fig(0) + fg::kClimbOver, 4);
    put_f32(fig(0) + fg::kHeight, k.height);
    put_f32(fig(0) + fg::kVSpeed, 0.0f);
    step(1.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), k.state);
    EXPECT_EQ(f32(fig(0) + fg::kHeight), k.new_height);
    EXPECT_EQ(RS8(fig(0) + fg::kClimbOver), k.state == 6 ? -1 : 4);
    EXPECT_EQ(f32(fig(0) + fg::kVSpeed), k.state == 6 ? 1.0f : 0.0f);  // speed x 0.5
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].y, k.y);
  }
}

TEST_F(Stage9StepTest, ClimbingOverRampsInSingleSteps) {
  // Gap 0.7, rate 0.07, divisors 1.3 (other way) and 0.3 (same way): the distance along the
  // other's back, the ramp's product and its quotient each rounded to single.
  put_f32(stages::kImgS9FigureGap, 0.7f);
  put_f32(stages::kImgS9ClimbDivisor, 1.3f);
  put_f32(stages::kImgS9WaitBase, 0.3f);
  put_f32(stages::kImgS9ClimbRate, 0.07f);
  struct Case {
    const char* name;
    uint8_t dir;
    float x, other_x;
    uint8_t other_dir;
    uint32_t height;
  };
  const Case cases[] = {
      // u = (3.4 - (0.1 - 10)) x 0.07; 0.7 x (u - 0.5) / 0.3
      {"dir 1, same way", 1, 3.4f, 0.1f, 1, 0x3F80B9AD},
      // u = ((4.4 + 10) - 5.7) x 0.07; 0.7 x (u - 0.5) / 0.3
      {"dir 0, same way", 0, 5.7f, 4.4f, 0, 0x3E8237F7},
      // u = ((1.4 + 10) - 13.6) x 0.07; 0.7 x (0.25 + u) / 1.3
      {"dir 0, other way", 0, 13.6f, 1.4f, 1, 0x3D53BB49},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_fig(4, 1, k.other_x, 1.0f, k.other_dir);
    put_fig(0, 8, k.x, 2.0f, k.dir);
    put_u8(fig(0) + fg::kClimbOver, 4);
    put_f32(fig(0) + fg::kHeight, -10.0f);
    put_f32(fig(0) + fg::kVSpeed, 0.0f);
    step(1.0f);
    EXPECT_EQ(R32(fig(0) + fg::kState), 8u);
    EXPECT_EQ(f32_bits(f32(fig(0) + fg::kHeight)), k.height);
  }
}

TEST_F(Stage9StepTest, AClimbAlreadyAtItsRampKeepsItsHeight) {
  // A figure gap of 0 makes a ramp of +0 under a height of -0: the height is not below the
  // ramp and keeps its sign.
  put_f32(stages::kImgS9FigureGap, 0.0f);
  put_fig(4, 1, 50.0f, 1.0f, 1);
  put_fig(0, 8, 52.0f, 2.0f, 1);
  put_u8(fig(0) + fg::kClimbOver, 4);
  put_f32(fig(0) + fg::kHeight, -0.0f);
  put_f32(fig(0) + fg::kVSpeed, 0.0f);
  step(1.0f);
  EXPECT_EQ(R32(fig(0) + fg::kState), 8u);
  EXPECT_EQ(f32_bits(f32(fig(0) + fg::kHeight)), f32_bits(-0.0f));
}

TEST_F(Stage9StepTest, ClimbingOverFallsWhileItsVerticalSpeedIsNegative) {
  struct Case {
    float fall, height, vspeed, dt;
    float new_height, new_vspeed;
  };
  const Case cases[] = {
      {1.0f, 3.0f, -1.0f, 0.5f, 2.5f, -1.5f},
      // 1.3 - 1.3 x 0.7 and -1.3 - 1.3 x 0.7, the products rounded to single first
      {1.3f, 1.3f, -1.3f, 0.7f, std::bit_cast<float>(0x3EC7AE14u),
       std::bit_cast<float>(0xC00D70A4u)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fall);
    put_f32(stages::kImgS9ClimbFall, k.fall);
    put_fig(4, 1, 50.0f, 1.0f, 1);
    put_fig(0, 8, 44.0f, 2.0f, 1);
    put_u8(fig(0) + fg::kClimbOver, 4);
    put_f32(fig(0) + fg::kHeight, k.height);
    put_f32(fig(0) + fg::kVSpeed, k.vspeed);
    step(k.dt);
    EXPECT_EQ(f32(fig(0) + fg::kHeight), k.new_height);
    EXPECT_EQ(f32(fig(0) + fg::kVSpeed), k.new_vspeed);
  }
}

TEST_F(Stage9StepTest, TheLiftIsTheProductRoundedToSingleThenTruncated) {
  // Scale 10, a finished climb at the figure gap 0.7 high: 0.7f x 10 is 6.99999988 exactly,
  // 7 once rounded to single, so the foot is 7 pixels up.
  put_f32(kParams + rp::kScale, 10.0f);
  put_f32(stages::kImgS9FigureGap, 0.7f);
  put_fig(0, 8, 30.0f, 2.0f, 1);
  step(1.0f);
  EXPECT_EQ(R32(fig(0) + fg::kState), 6u);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].y, 193);
}

TEST_F(Stage9StepTest, ClimbsWithoutAValidIndexEndAtOnce) {
  // The splash or figure index lies outside 0-15: nothing is read through it.
  for (int32_t state : {7, 8}) {
    for (uint8_t index : {uint8_t(0xFF), uint8_t(16), uint8_t(0x7F)}) {
      SCOPED_TRACE(testing::Message() << state << " " << int(index));
      put_fig(0, state, 30.0f, 2.0f, 1);
      put_u8(fig(0) + (state == 7 ? fg::kSplash : fg::kClimbOver), index);
      put_f32(fig(0) + fg::kHeight, 0.5f);
      put_f32(fig(0) + fg::kVSpeed, 0.0f);
      step(1.0f);
      EXPECT_EQ(R32(fig(0) + fg::kState), 6u);
      EXPECT_EQ(f32(fig(0) + fg::kHeight), state == 7 ? 0.0f : 21.0f);
      EXPECT_EQ(f32(fig(0) + fg::kVSpeed), state == 7 ? 3.0f : 1.0f);
    }
  }
}
}  // namespace
