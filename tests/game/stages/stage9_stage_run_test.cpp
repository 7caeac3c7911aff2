// Stage 9 played through the stage table on the virtual clock with its own row, figure and
// splash routines: three waves of figures enter and roll, scripted shots hit a walking figure
// and a figure stuck in a splash that an earlier landing made, figures walk off their rows and
// the last wave brakes to a rest. The scores, result rows and the release of everything the
// stage holds come from the stage's rules and the constants chosen below:
//  - a frame step of 1/64 and a speed of 32 row units move a figure 0.5 a frame; waves enter
//    when the countdown (3.0, one unit a wave) passes into updates 1, 65 and 129, even rows at
//    x 0 moving right, odd rows at their width moving left; the last wave brakes (64 a frame)
//    to a stop in its first frame;
//  - a shot read in update s launches in update s + 15 (movie frame 16 at 60 frames a unit,
//    starting on frame 2); a flight of 0.1 steps in updates s + 16 on; with these rows it is
//    over the aimed row from its fourth step, the hit test's first chance on that row;
//  - a hit counts the figure's row points times 2 (walking) or 1 (stuck); a landing 50.
#include <algorithm>
#include <array>
#include <vector>

#include "formats/game/image_tables.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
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
using stage_test::sleep_ms;
using stage_test::sorted;
namespace mr = sys::media_record;
namespace rw = stages::stage_setup_row;

constexpr float kDt = 1.0f / 64;
constexpr uint32_t kRed = 0xFFFF0000u;  // player 0's mark colour
constexpr uint32_t kVoice = 0x1000;     // sound_play_cue answers kVoice + its call number

constexpr const uint32_t (&kBlocks)[9] = image_tables::kStage9FigureBlocks;

struct Burst {
  float x, y, z;
  uint32_t layer;
};

class Stage9StageRunTest : public Stage9RunFixture {
 protected:
  void SetUp() override {
    Stage9RunFixture::SetUp();
    put_u32(flow::kViewWidthPx, 640);
    for (uint32_t i = 0; i < 9; ++i) put_u32(stages::kStage9FigureHandlers + 4 * i, kBlocks[i]);
    using namespace stages;
    const std::pair<uint32_t, float> values[] = {
        // Countdown, waves and throws.
        {kImgS9TimeStart, 3.0f},
        {kImgS9MaxStep, 1.0f},
        {kImgS9WavePeriod, 1.0f},
        {kImgS9End, -1.0f},
        {kImgS9SpawnGap, 5.0f},
        {kImgS9Speed, 32.0f},
        {kImgS9SpeedLast, 32.0f},
        {kImgS9FlightRate, 1.0f},
        {kImgS9LongFlight, 100.0f},
        {kImgS9ArcD, 1.0f},
        {kImgS9HitGround, 1000.0f},
        {kImgS9HitBottom, -100.0f},
        {kImgS9HitTop, 100.0f},
        {kImgS9HitReach, 3.0f},
        {kImgS9HitReachStuck, 6.0f},
        {kImgS9BurstZ, 1.0f},
        {kImgS9DepthFar, 300.0f},
        {kImgS9DepthNear, 100.0f},
        {kImgS9DepthDivisor, 1.0f},
        // Splashes and marks.
        {kImgS9SplashLife, 5.0f},
        {kImgS9SplashHalf, 4.0f},
        {kImgS9SplashFade, 0.25f},
        {kImgS9SplashMargin, 1.0f},
        {kImgS9MarkLife, 2.0f},
        // Figures: contact, sinking, braking and the rest.
        {kImgS9Reverse, -1.0f},
        {kImgS9HalfWidth, 2.0f},
        {kImgS9TouchHeight, 1.0f},
        {kImgS9Ground, 0.5f},
        {kImgS9Sink, 2.0f},
        {kImgS9SinkTilt, 0.5f},
        {kImgS9Brake, 64.0f},
        {kImgS9PhasePeriod, 8.0f},
        {kImgS9PhasePerSpeed, 0.0625f},
        {kImgS9WaitRandom, 0.25f},
        {kImgS9Rest1A, 0.75f},
        {kImgS9RestEnd, 100.0f},
        {kImgS9WalkPhase, 0.25f},
        {kImgS9BodySize, 40.0f},
        {kImgS9WheelSize, 16.0f},
    };
    for (auto [a, v] : values) put_f32(a, v);
    put_f64(kImgS9BurstLift, 0.25);
    fakes.add({draw2d::screen_quad_add, draw2d::overlay2d_draw, draw2d::quad2d_add_colour,
               draw2d::quad2d_add, draw2d::draw2d_flush, text::screen_printf,
               sys::texture_attach_movie_checked, effects::particle_system_update,
               effects::effect_lists_configure, effects::stage_effects_draw,
               effects::particle_spawn_cone_default, play::player_add_score,
               sys::object_call_hook});
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = kVoice + uint32_t(cues.size());
    });
    fakes[sound::sound_stop].body([this](Ctx* t) { stopped.push_back(t->r[3]); });
    fakes[effects::particle_spawn_toward].body([this](Ctx* t) {
      bursts.push_back({RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8), t->r[5]});
    });
  }

  // Stage object addresses of the object the create made.
  uint32_t at_row(uint32_t r) { return obj + so::kRows + r * sr::kSize; }
  uint32_t at_fig(uint32_t r, uint32_t i) { return at_row(r) + sr::kFigures + i * fg::kSize; }
  uint32_t at_splash(uint32_t r, uint32_t i) { return at_row(r) + sr::kSplashes + i * sp::kSize; }
  uint32_t at_mark(uint32_t r, uint32_t i) { return at_row(r) + sr::kMarks + i * mk::kSize; }

  // The play scene's frame: the stage's update through the table, then a frame's sleep; the
  // trigger is released after each frame so that a shot is read once.
  uint32_t frame() {
    const uint32_t r = stage_test::stage_table_frame(&c, kStageIndex, kDt);
    sleep_ms(&c, 16);
    for (uint32_t p = 0; p < 2; ++p) put_u32(video::aim(p) + video::aim_record::kTrigger, 2);
    return r;
  }
  // Plays updates until `n` have run since the create; none of them may end the stage.
  void play_to(int n) {
    while (updates < n) {
      ++updates;
      ASSERT_EQ(frame(), 0u) << "update " << updates;
    }
  }
  // Player p pulls the trigger aiming at a screen point; the next update reads it.
  void fire(int32_t x, int32_t y, uint32_t p = 0) {
    put_words(video::aim(p), {uint32_t(x), uint32_t(y), 0, 1});
  }
  // Runs the create job until the stage is ready and takes the object it made.
  void create() {
    ASSERT_TRUE(stage_test::start_create_job(&c, kStageIndex));
    int waited = 0;
    while (RS8(scenes::kStageRunning) != 1) {
      sleep_ms(&c, 16);
      ASSERT_LT(++waited, 100);
    }
    obj = R32(stages::kStage9Object);
    ASSERT_TRUE(heap.live(obj));
  }
  // Winds the stage down and checks that it let go of everything it held.
  void finish_and_check_released() {
    ASSERT_TRUE(stage_test::finish_stage(&c, kStageIndex, kDt));
    EXPECT_EQ(R32(stages::kStage9Object), 0u);
    EXPECT_FALSE(heap.live(obj));
    for (uint32_t b : heap.live()) EXPECT_NE(heap.category_of(b), 5u) << "every stage block freed";
    EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  }
  size_t cue_count(uint32_t name) const {
    return size_t(std::count(cues.begin(), cues.end(), name));
  }

  uint32_t obj = 0;
  int updates = 0;
  std::vector<uint32_t> cues, stopped;
  std::vector<Burst> bursts;
};

TEST_F(Stage9StageRunTest, FiguresRollAreHitSinkAndRestAndTheResultsAddUp) {
  ASSERT_NO_FATAL_FAILURE(create());
  ASSERT_EQ(R8(obj + so::kPlayerFlags), 1u);

  // Update 1: the first wave enters every row and takes its first step; the first shot aims
  // into row 3 (y 120) where that row's figure will be when the throw comes over it.
  fire(432, 120);
  ASSERT_NO_FATAL_FAILURE(play_to(1));
  for (uint32_t r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    const float width = 100.0f + 10.0f * float(r);
    EXPECT_EQ(RS32(at_fig(r, 0) + fg::kState), 1);
    EXPECT_EQ(R8(at_fig(r, 0) + fg::kDir), r % 2 == 0 ? 1u : 0u);
    EXPECT_EQ(RF32(at_fig(r, 0) + fg::kX), r % 2 == 0 ? 0.5f : width - 0.5f);
    EXPECT_EQ(RS32(at_fig(r, 1) + fg::kState), 0) << "one figure a wave";
  }
  EXPECT_EQ(RS32(obj + so::kThrowFrame), 1);
  EXPECT_EQ(RF32(at_mark(3, 0) + mk::kLife), 2.0f);
  EXPECT_EQ(RS32(at_mark(3, 0) + mk::kX), 432);
  EXPECT_EQ(R32(at_mark(3, 0) + mk::kColour), kRed);

  // Update 17: the movie is past frame 15, so a second shot may start; it aims into row 6.
  ASSERT_NO_FATAL_FAILURE(play_to(16));
  EXPECT_EQ(R8(obj + so::kThrows + th::kOwner), 0u) << "launched in update 16";
  fire(240, 250);
  ASSERT_NO_FATAL_FAILURE(play_to(19));
  const uint32_t target = at_fig(3, 0);
  EXPECT_EQ(RF32(target + fg::kX), 130.0f - 9.5f);
  const uint32_t target_voice = R32(target + fg::kSound);
  EXPECT_NE(target_voice, 0u);
  EXPECT_EQ(RS32(obj + so::kScore), 0) << "the throw passed rows 6, 5 and 4 without a hit";

  // Update 20: the throw's fourth step is over row 3 and meets the walking figure there.
  ASSERT_NO_FATAL_FAILURE(play_to(20));
  EXPECT_EQ(RS32(target + fg::kState), 0);
  EXPECT_EQ(R32(target + fg::kSound), 0u);
  EXPECT_EQ(RS32(obj + so::kScore), 2 * 400);
  EXPECT_EQ(R16(obj + so::kHitCount), 1u);
  EXPECT_EQ(R16(obj + so::kLandedCount), 0u);
  EXPECT_EQ(RS8(obj + so::kThrows + th::kOwner), -1) << "a hit frees the throw";
  EXPECT_NE(std::find(stopped.begin(), stopped.end(), target_voice), stopped.end());
  ASSERT_EQ(bursts.size(), 2u) << "the figure's burst, then the throw's";
  // The figure's burst point: its screen x, its ground line less the lift, depth 1 - scale.
  EXPECT_EQ(bursts[0].x, (120.5f - 65.0f) * 2.0f + 320.0f);
  EXPECT_EQ(bursts[0].y, 170.0f - 0.25f * 2.0f);
  EXPECT_EQ(bursts[0].z, -1.0f);
  EXPECT_EQ(bursts[0].layer, 4u);

  // Update 39: the second throw comes down in row 6 at row x 40, beside no figure: a splash
  // from 36 to 44, a landing.
  ASSERT_NO_FATAL_FAILURE(play_to(39));
  EXPECT_EQ(R16(obj + so::kLandedCount), 1u);
  EXPECT_EQ(RS32(obj + so::kScore), 800);
  const uint32_t pool = at_splash(6, 0);
  EXPECT_EQ(RF32(pool + sp::kLeft), 36.0f);
  EXPECT_EQ(RF32(pool + sp::kRight), 44.0f);
  EXPECT_EQ(RF32(pool + sp::kLife), 5.0f - kDt) << "aged by its row in the same update";
  ASSERT_EQ(bursts.size(), 3u);
  EXPECT_EQ(bursts[2].layer, 7u);

  // Row 6's first figure reaches the splash's near end (x 34 with its half width 2) in update
  // 68 and falls in; it slides in until it is the sink distance inside (x 38, update 76).
  const uint32_t sinker = at_fig(6, 0);
  ASSERT_NO_FATAL_FAILURE(play_to(67));
  EXPECT_EQ(RS32(sinker + fg::kState), 1);
  ASSERT_NO_FATAL_FAILURE(play_to(68));
  EXPECT_EQ(RS32(sinker + fg::kState), 3);
  EXPECT_EQ(RS8(sinker + fg::kSplash), 0);
  EXPECT_EQ(R8(pool + sp::kTaken), 1u);
  EXPECT_EQ(cue_count(stages::kCueStage9Splash), 1u);
  ASSERT_NO_FATAL_FAILURE(play_to(75));
  EXPECT_EQ(RS32(sinker + fg::kState), 3);
  ASSERT_NO_FATAL_FAILURE(play_to(76));
  EXPECT_EQ(RS32(sinker + fg::kState), 4);
  EXPECT_EQ(RF32(sinker + fg::kX), 38.0f);

  // Update 80: the stuck figure has not moved, its splash stopped ageing when it was taken
  // (aged in updates 39-68); the third shot aims at it.
  ASSERT_NO_FATAL_FAILURE(play_to(79));
  fire(240, 250);
  ASSERT_NO_FATAL_FAILURE(play_to(80));
  EXPECT_EQ(RF32(sinker + fg::kX), 38.0f);
  EXPECT_EQ(RF32(pool + sp::kLife), 5.0f - 30 * kDt);
  EXPECT_EQ(RF32(at_mark(6, 0) + mk::kLife), 2.0f - 63 * kDt) << "the second shot's mark";
  EXPECT_EQ(RF32(at_mark(6, 1) + mk::kLife), 2.0f) << "the third shot takes the next mark";
  EXPECT_EQ(RF32(at_mark(3, 0) + mk::kLife), 2.0f - 79 * kDt);

  // Update 99: the throw is 3.3 row units off the figure, beyond the reach for a walking one
  // but within that for a stuck one: a hit at 1 x 700; the splash closes.
  ASSERT_NO_FATAL_FAILURE(play_to(98));
  EXPECT_EQ(RS32(sinker + fg::kState), 4);
  ASSERT_NO_FATAL_FAILURE(play_to(99));
  EXPECT_EQ(RS32(sinker + fg::kState), 0);
  EXPECT_EQ(RS32(obj + so::kScore), 800 + 700);
  EXPECT_EQ(R16(obj + so::kHitCount), 2u);
  EXPECT_EQ(R16(obj + so::kLandedCount), 1u);
  EXPECT_EQ(RF32(pool + sp::kLife), 0.0f);
  EXPECT_EQ(R8(pool + sp::kTaken), 0u);
  ASSERT_EQ(bursts.size(), 5u);
  EXPECT_EQ(bursts[3].x, (38.0f - 80.0f) * 2.0f + 320.0f);
  EXPECT_EQ(bursts[3].y, 260.0f) << "a stuck figure bursts at its height, without the lift";

  // The rest of the stage: rows 0, 1 and 2's first figures walk off their rows (updates 201,
  // 221 and 241); the countdown runs out in update 257 (3 - 257/64 < -1).
  ASSERT_NO_FATAL_FAILURE(play_to(200));
  EXPECT_EQ(RS32(at_fig(0, 0) + fg::kState), 1);
  EXPECT_EQ(RF32(at_fig(0, 0) + fg::kX), 100.0f) << "a figure exactly at the row's end stays";
  ASSERT_NO_FATAL_FAILURE(play_to(256));
  ++updates;
  ASSERT_EQ(frame(), 1u) << "update 257 ends the stage";

  for (uint32_t r = 0; r < 7; ++r) {
    SCOPED_TRACE(r);
    const float width = 100.0f + 10.0f * float(r);
    const bool right = r % 2 == 0;
    // The first wave: hit in rows 3 and 6, walked off in rows 0-2, still rolling in 4 and 5.
    if (r != 3 && r != 6) {
      const uint32_t f = at_fig(r, 0);
      EXPECT_EQ(RS32(f + fg::kState), r < 3 ? 0 : 1);
      if (r < 3) {
        EXPECT_EQ(R32(f + fg::kSound), 0u);
      } else {
        EXPECT_EQ(RF32(f + fg::kX), right ? 128.5f : width - 128.5f);
      }
    }
    // The second wave, 193 steps from its entry (row 3's in the slot its hit figure freed);
    // row 6's passed the closed splash.
    const uint32_t g = at_fig(r, r == 3 ? 0 : 1);
    EXPECT_EQ(RS32(g + fg::kState), 1);
    EXPECT_EQ(RF32(g + fg::kX), right ? 96.5f : width - 96.5f);
    // The last wave took the first free slot, braked to a stop after one step and rests.
    const uint32_t h = at_fig(r, r == 3 ? 1 : r == 6 ? 0 : 2);
    EXPECT_EQ(RS32(h + fg::kState), 5);
    EXPECT_EQ(R8(h + fg::kBrake), 1u);
    EXPECT_EQ(RF32(h + fg::kSpeed), 0.0f);
    EXPECT_EQ(RF32(h + fg::kX), right ? 0.5f : width - 0.5f);
    EXPECT_EQ(RF32(h + fg::kTimer), 128 * kDt);
    EXPECT_EQ(R8(h + fg::kRestCue), 0u) << "all three rest cues played";
  }
  // Twenty-one figures entered, each in one of the first four slots with its rolling sound; the
  // seven resting ones played their three cues. Every cue of a figure and every removal stopped
  // a sound: the splash cue, 21 rest cues, two hits and three walk-offs.
  EXPECT_EQ(cue_count(stages::kCueStage9Roll), 21u);
  EXPECT_EQ(cue_count(stages::kCueStage9Rest), 14u);
  EXPECT_EQ(cue_count(stages::kCueStage9RestEnd), 7u);
  EXPECT_EQ(cue_count(stages::kCueStage9Bump), 0u);
  EXPECT_EQ(cue_count(stages::kCueStage9Throw), 3u);
  EXPECT_EQ(cue_count(stages::kCueStage9Land), 1u);
  EXPECT_EQ(cue_count(stages::kCueStage9Hit), 2u);
  EXPECT_EQ(stopped.size(), 1u + 21u + 2u + 3u);
  EXPECT_EQ(bursts.size(), 5u) << "walking off makes no burst";

  // The results: the hits, one landing at 50, and the total with the landing bonus.
  const auto line = [](uint32_t n) { return stages::kStageSetupRecord + n * rw::kSize; };
  EXPECT_EQ(R8(stages::kResultRowCount), 4u);
  EXPECT_EQ(RS32(line(0) + rw::kP0Points), 1500);
  EXPECT_EQ(RS32(line(1) + rw::kUnitPoints), 50);
  EXPECT_EQ(RS32(line(1) + rw::kP0Count), 1);
  EXPECT_EQ(RS32(line(1) + rw::kP0Points), 50);
  EXPECT_EQ(RS32(line(3) + rw::kP0Points), 1550);
  EXPECT_EQ(RS32(line(0) + rw::kP1Points), 0);
  EXPECT_EQ(RS32(line(3) + rw::kP1Points), 0);

  ASSERT_NO_FATAL_FAILURE(finish_and_check_released());
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 1550}})) << "player 1 is not in play";
  ASSERT_EQ(fakes[sys::object_call_hook].count(), 1u);
  EXPECT_EQ(fakes[sys::object_call_hook].call(0).arg(0), obj + so::kMovie);
}

// Two players: player 0 plays the same shots from its launch point on the left (x 165), aimed
// to meet the same figures; player 1 throws once, from the right (x 470), into row 2 where the
// throw lands clear of the figure (at row x 60) and counts for player 1. Splashes live one unit
// here, so that splash is gone before row 2's figure reaches it.
TEST_F(Stage9StageRunTest, TwoPlayersKeepTheirOwnScoresLandingsAndMarks) {
  put_u32(play::kPlayerTable + play::player_record::kSize + play::player_record::kState, 1);
  put_f32(stages::kImgS9SplashLife, 1.0f);
  put_f32(params(2) + pa::kFlightTime, 0.1f);
  ASSERT_NO_FATAL_FAILURE(create());
  ASSERT_EQ(R8(obj + so::kPlayerFlags), 3u);
  ASSERT_NE(R32(obj + so::kMovieTexture + 4), 0u);

  fire(436, 120);
  fire(320, 110, 1);
  ASSERT_NO_FATAL_FAILURE(play_to(1));
  EXPECT_EQ(R32(at_mark(2, 0) + mk::kColour), 0xFF0000FFu);
  EXPECT_EQ(RS32(at_mark(2, 0) + mk::kX), 320);
  ASSERT_NO_FATAL_FAILURE(play_to(16));
  EXPECT_EQ(RS8(obj + so::kThrows + th::kOwner), 0) << "player 0's throw leaves first";
  EXPECT_EQ(RS8(obj + so::kThrows + th::kSize + th::kOwner), 1);
  fire(240, 250);
  ASSERT_NO_FATAL_FAILURE(play_to(20));
  EXPECT_EQ(RS32(at_fig(3, 0) + fg::kState), 0);
  EXPECT_EQ(RS32(obj + so::kScore), 800);
  ASSERT_NO_FATAL_FAILURE(play_to(23));
  EXPECT_EQ(R16(obj + so::kLandedCount + 2), 1u) << "player 1's throw came down in row 2";
  EXPECT_EQ(R16(obj + so::kLandedCount), 0u);
  EXPECT_EQ(RF32(at_splash(2, 0) + sp::kLeft), 56.0f);
  EXPECT_EQ(RS32(obj + so::kScore + 4), 0);

  // Player 0's second throw makes row 6's splash; its figure falls in at update 68 and is
  // stuck from update 76; the third shot, read in update 80, hits it in update 99.
  ASSERT_NO_FATAL_FAILURE(play_to(79));
  EXPECT_EQ(RS32(at_fig(6, 0) + fg::kState), 4);
  EXPECT_EQ(RF32(at_splash(6, 0) + sp::kLife), 1.0f - 30 * kDt);
  fire(247, 250);
  ASSERT_NO_FATAL_FAILURE(play_to(99));
  EXPECT_EQ(RS32(at_fig(6, 0) + fg::kState), 0);
  EXPECT_EQ(RS32(obj + so::kScore), 800 + 700);
  EXPECT_EQ(R16(obj + so::kHitCount), 2u);
  EXPECT_EQ(R16(obj + so::kHitCount + 2), 0u);

  // Row 2's splash died before its figure came by: the figure walks off at update 241.
  ASSERT_NO_FATAL_FAILURE(play_to(240));
  EXPECT_EQ(RS32(at_fig(2, 0) + fg::kState), 1);
  EXPECT_EQ(RF32(at_splash(2, 0) + sp::kLife), kDt)
      << "it ages while its life exceeds the step, below the live line by then";
  ASSERT_NO_FATAL_FAILURE(play_to(256));
  EXPECT_EQ(RS32(at_fig(2, 0) + fg::kState), 0);
  ++updates;
  ASSERT_EQ(frame(), 1u);
  EXPECT_EQ(cue_count(stages::kCueStage9Land), 2u);
  EXPECT_EQ(cue_count(stages::kCueStage9Hit), 2u);
  EXPECT_EQ(cue_count(stages::kCueStage9Splash), 1u);

  const auto line = [](uint32_t n) { return stages::kStageSetupRecord + n * rw::kSize; };
  EXPECT_EQ(RS32(line(0) + rw::kP0Points), 1500);
  EXPECT_EQ(RS32(line(0) + rw::kP1Points), 0);
  EXPECT_EQ(RS32(line(1) + rw::kP0Count), 1);
  EXPECT_EQ(RS32(line(1) + rw::kP1Count), 1);
  EXPECT_EQ(RS32(line(1) + rw::kP1Points), 50);
  EXPECT_EQ(RS32(line(3) + rw::kP0Points), 1550);
  EXPECT_EQ(RS32(line(3) + rw::kP1Points), 50);

  ASSERT_NO_FATAL_FAILURE(finish_and_check_released());
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 1550}, {1, 50}}));
  EXPECT_EQ(fakes[sys::object_call_hook].count(), 2u) << "both movies closed";
}
}  // namespace
