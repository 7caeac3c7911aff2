// Stage 9 from create to destroy through the stage table, the create running as a job on the
// virtual clock; the row module's routines are faked, so figures stay where they enter.
#include <algorithm>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage9.h"
#include "game/stages/stage9_figures.h"
#include "game/stages/stage9_rows.h"
#include "game/stages/stage_setup.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/boot_globals.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage9_stage_fixture.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage9_stage_test;
using stage_test::Payment;
using stage_test::payments;
using stage_test::sorted;
using stage_test::stage_table_frame;
using stage_test::stage_table_record;
namespace mr = sys::media_record;
namespace rw = stages::stage_setup_row;

// The time base runs at a quarter of the 243 MHz bus clock, which makes 60,750 ticks a
// millisecond; the 16 ms sleeps below are 972,000 ticks each.
constexpr uint64_t kTicksPerMs = 243'000'000 / 4 / 1000;

class Stage9ProtocolTest : public Stage9RunFixture {
 protected:
  void SetUp() override {
    Stage9RunFixture::SetUp();
    using namespace stages;
    // Pairs of a guest address and the float stored there. They are written after the base SetUp,
    // so where both set the same address the value here is the one the stage reads.
    const std::pair<uint32_t, float> values[] = {
        {kImgS9TimeStart, 3.0f},    {kImgS9MaxStep, 1.0f},      {kImgS9WavePeriod, 1.0f},
        {kImgS9End, -1.0f},         {kImgS9SpawnGap, 5.0f},     {kImgS9Speed, 1.0f},
        {kImgS9SpeedLast, 1.0f},    {kImgS9FlightRate, 1.0f},   {kImgS9LongFlight, 100.0f},
        {kImgS9LongLand, 0.75f},    {kImgS9ArcA, 0.0f},         {kImgS9ArcB, 0.0f},
        {kImgS9ArcD, 1.0f},         {kImgS9HitGround, 1000.0f}, {kImgS9HitBottom, -100.0f},
        {kImgS9HitTop, 100.0f},     {kImgS9HitReach, 20.0f},    {kImgS9HitReachStuck, 0.0f},
        {kImgS9SplashLife, 5.0f},   {kImgS9SplashHalf, 4.0f},   {kImgS9MarkLife, 2.0f},
        {kImgS9BurstZ, 1.0f},       {kImgS9DepthFar, 300.0f},   {kImgS9DepthNear, 100.0f},
        {kImgS9DepthDivisor, 1.0f},
    };
    for (auto [a, v] : values) put_f32(a, v);
    // Three of these fakes are also read back as results: the figure hit, the score payment and
    // the object call hook.
    fakes.add({draw2d::screen_quad_add, draw2d::overlay2d_draw, draw2d::quad2d_add_colour,
               text::screen_printf, sys::texture_attach_movie_checked, sound::sound_play_cue,
               effects::particle_system_update, effects::effect_lists_configure,
               effects::particle_spawn_toward, effects::particle_spawn_cone_default,
               stages::stage9_row_update, stages::stage9_figure_hit, play::player_add_score,
               sys::object_call_hook});
  }
  uint32_t record() { return stage_table_record(kStageIndex); }
  // Runs the stage's frame routine through the table with a step of 1/64, which a float holds
  // exactly, then sleeps 16 ms of virtual time. The result is taken before the sleep: 1 when there
  // is no stage object or the stage is done, 0 while it runs. The trigger is set to 2 after the
  // routine has returned, so whatever it held before is seen by one frame.
  uint32_t frame() {
    const uint32_t r = stage_table_frame(&c, kStageIndex, 1.0f / 64);
    os_sleep_ticks(&c, int64_t(16 * kTicksPerMs));
    put_u32(video::kPlayerAimRecords + video::aim_record::kTrigger, 2);
    return r;
  }
  // Writes the first four words of player 0's aim record. It runs nothing itself; the shot is
  // noticed by the next frame().
  void fire(int32_t x, int32_t y) {
    put_words(video::kPlayerAimRecords, {uint32_t(x), uint32_t(y), 0, 1});
  }
};

TEST_F(Stage9ProtocolTest, AThrowScoresAnotherLandsAndTheDestroyPaysBoth) {
  EXPECT_EQ(frame(), 1u) << "no stage object yet";
  // The routine's address comes from the table record, so a wrong table entry fails here too. A
  // result of 0 would mean that no job was started.
  ASSERT_NE(sys::job_start(&c, scenes::kJobTagStageCreate,
                           R32(record() + scenes::stage_record::kCreateRoutine)),
            0u);
  // The play scene runs the stage's frames once the create has set the ready flag.
  int waited = 0;
  // The create job advances while this thread sleeps on the virtual clock. The limit turns a
  // create that never sets the flag into a failure after about 1.6 virtual seconds instead of a
  // hang.
  while (RS8(scenes::kStageRunning) != 1) {
    os_sleep_ticks(&c, int64_t(16 * kTicksPerMs));
    ASSERT_LT(++waited, 100);
  }
  EXPECT_GT(waited, 5) << "the create waits frames between its loads";
  const uint32_t obj = R32(stages::kStage9Object);
  ASSERT_TRUE(heap.live(obj));
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  // Category 5 is looked for again at the end, where no live block may still carry it.
  EXPECT_EQ(heap.category_of(obj), 5u);
  EXPECT_EQ(R8(obj + so::kPlayerFlags), 1u);
  EXPECT_NE(R32(obj + so::kMovieTexture), 0u);
  EXPECT_EQ(R32(obj + so::kMovieTexture + 4), 0u) << "player 1 is not in play";

  // A figure stands in row 3 at row x 105 (screen x 400); the first shot aims at it.
  const uint32_t target = obj + so::kRows + 3 * sr::kSize + 15 * fg::kSize;
  // The figure is written straight into the row's last slot, number 15, in state 1, which is
  // walking. With row 3 at 130 wide and scale 2, screen x 400 is (400 - 320) / 2 + 65 = 105.
  put_u32(target + fg::kState, 1);
  put_f32(target + fg::kX, 105.0f);
  fire(400, 120);
  // The count runs on through the two later loops, so their limits of 120 and 1000 are totals
  // since the first shot.
  int frames = 0;
  while (fakes[stages::stage9_figure_hit].count() == 0) {
    ASSERT_EQ(frame(), 0u);
    ASSERT_LT(++frames, 60);
  }
  EXPECT_EQ(fakes[stages::stage9_figure_hit].call(0).arg(0), target);
  // The points follow the screen x of the hit: 400 doubled gives 800, the larger part of the 850
  // paid out at the end.
  EXPECT_EQ(RS32(obj + so::kScore), 2 * 400) << "a walking figure in row 3 counts double";
  EXPECT_EQ(R16(obj + so::kHitCount), 1u);
  EXPECT_GE(frames, 16) << "the object leaves at the movie's frame 16";

  // The second shot lands in row 6 where no figure stands: a splash and a landing.
  while (RS32(obj + so::kThrowFrame) != 0) frame();
  // The throw frame is back at 0 here, so the first throw is over before the second shot is set
  // up.
  fire(100, 250);
  while (R16(obj + so::kLandedCount) == 0) {
    ASSERT_EQ(frame(), 0u);
    ASSERT_LT(++frames, 120);
  }
  EXPECT_GT(RF32(obj + so::kRows + 6 * sr::kSize + sr::kSplashes), 0.0f);
  // Still one call, the one from the first shot: the landing in row 6 hit no figure.
  EXPECT_EQ(fakes[stages::stage9_figure_hit].count(), 1u);

  // The countdown runs out; waves entered every row on the way.
  uint32_t done = 0;
  // The frame result changes from 0 to 1 when the stage is over, and that ends the loop.
  while (done != 1) {
    done = frame();
    ASSERT_LT(++frames, 1000);
  }
  EXPECT_EQ(R32(obj + so::kRows + 4 * sr::kSize), 1u) << "row 4's first figure";
  const uint32_t line1 = stages::kStageSetupRecord + rw::kSize;
  EXPECT_EQ(RS32(line1 + rw::kP0Count), 1);
  EXPECT_EQ(RS32(line1 + rw::kP0Points), 50);
  EXPECT_EQ(RS32(stages::kStageSetupRecord + 3 * rw::kSize + rw::kP0Points), 850);
  ASSERT_NE(R32(stages::kResultsDisplay), 0u);

  ASSERT_NE(sys::job_start(&c, scenes::kJobTagStageEnd,
                           R32(record() + scenes::stage_record::kEndRoutine)),
            0u);
  int wind = 0;
  // The end routine is a job like the create, so the sleeps let it advance until it clears the
  // running flag.
  while (RS8(scenes::kStageRunning) != 0) {
    os_sleep_ticks(&c, int64_t(16 * kTicksPerMs));
    ASSERT_LT(++wind, 100);
  }
  // Called once the end job has cleared the flag. The payment, heap and texture checks below look
  // at the state after both steps.
  stages::stage_setup_release(&c);
  const Fake& pay = fakes[play::player_add_score];
  // Exactly one payment, to player 0. Player 1 was not in play and must not appear, not even with
  // 0 points.
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 850}}));
  EXPECT_EQ(R32(stages::kStage9Object), 0u);
  for (uint32_t b : heap.live()) EXPECT_NE(heap.category_of(b), 5u) << "every stage block freed";
  // Both lists are sorted because the release order need not match the load order; a texture
  // missed or released twice still makes them differ.
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  ASSERT_EQ(fakes[sys::object_call_hook].count(), 1u);
  // The object is freed by now, so obj serves as a plain number to compare and nothing is read
  // through it.
  EXPECT_EQ(fakes[sys::object_call_hook].call(0).arg(0), obj + so::kMovie);
}
}  // namespace
