/*
 * Runs the stage 10 routines on hand-written guest memory, with the functions around them faked to
 * record arguments and order, and compares fields, draws, cues and scores with exact values. One
 * object at a fixed address holds what the routines share: figures, hit mask, start queue, penalty
 * marks and per-player counters. Requests come from the scheduler or a wave, the queue step turns
 * due ones into figure states, the figure update moves and draws them, and the hit test judges
 * shots against the position that update stored. The last test runs them together.
 */
#include "game/stages/stage10.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/flow/attract.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/random.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/boot_globals.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"
#include "sdk/os/os.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"
#include "tests/support/log_capture.h"

namespace {
using namespace stage_test;
using namespace stages;
namespace so = stages::stage10_object;
namespace fg = stages::stage10_figure;
namespace rq = stages::spawn_request;
namespace pm = stages::penalty_mark;
namespace mr = sys::media_record;
namespace ar = video::aim_record;
namespace pr = play::player_record;
namespace row = stages::stage_setup_row;

// The tests that let create allocate the object use the same address: their GuestHeap starts at
// kObj, so the first block lands here and fig(), req() and mark() work on it too. A second create
// in one test gets a different block, and those tests read kStage10Object instead.
constexpr uint32_t kObj = 0x80600000;
constexpr uint32_t kBackground = 0x40;

// No index is checked here, and several tests rely on that. In the object the hit mask follows the
// eight figures, the queue follows the mask and the marks follow the queue, so fig(8) is the start
// of the mask and req(kStage10Requests) is mark(0). Those neighbours show whether a routine's loop
// or index check goes one too far.
uint32_t fig(uint32_t t) { return kObj + so::kFigures + t * fg::kSize; }
uint32_t req(uint32_t i) { return kObj + so::kQueue + i * rq::kSize; }
uint32_t mark(uint32_t i) { return kObj + so::kMarks + i * pm::kSize; }
uint32_t setup_row(uint32_t n) { return kStageSetupRecord + n * row::kSize; }
int32_t points(uint32_t s) { return RS32(kObj + so::kPoints + 4 * s); }
// The current run and the best run are the two halfwords of one word per player, hence the stride
// of 4 in both helpers. Tests that set them with put_words give both halves the same value, (2u <<
// 16) | 2u for example, so it does not matter which half comes first.
uint32_t streak(uint32_t s) { return R16(kObj + so::kStreak + 4 * s); }
uint32_t best(uint32_t s) { return R16(kObj + so::kBestStreak + 4 * s); }
float farg(const FakeCall& k, int n) { return float(k.farg(n)); }

// Fills in the constants the stage reads from guest memory. The values are exact in binary, so
// results built from them can be compared with EXPECT_EQ; a test about rounding first overrides
// one with a value such as 1.3. One constant can serve unrelated formulas: kImgS10DepthFront is
// the front row's spark depth and also a factor in the scheduler's re-arm time. Several share a
// value, so a test that must tell two apart changes one of them.
void image_constants() {
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  put_u32(flow::kViewWidthPx, 640);
  const std::pair<uint32_t, float> k[] = {
      {kImgS10Unit, 1.0f},
      {kImgS10DepthMid, 2.0f},
      {kImgS10DepthFront, 0.75f},
      {kImgS10Zero, 0.0f},
      {kImgS10HitTime, 0.5f},
      {kImgS10RiseScale, 0.5f},
      {kImgS10RandScale, 1.0f / 32768},
      {kImgS10Spark, 4.0f},
      {kImgS10ConeMin, 0.125f},
      {kImgS10ConeMax, 0.25f},
      {kImgS10TextZ, 1.0f},
      {kImgS10BobEnd, 0.875f},
      {kImgS10EndPhase, 10.0f},
      {kImgS10BobTurn, 0.25f},
      {kImgS10BobSlope, 2.0f},
      {kImgS10MaskColumnScale, 83.0f},
      {kImgS10MaskRowScale, 512.0f},
      {kImgS10DepthHitFront, 0.5f},
      {kImgS10BurstSpeed, 3.0f},
      {kImgS10BurstAngle, 0.375f},
      {kImgS10BurstSpeed2, 5.0f},
      {kImgS10StageTime, 60.0f},
      {kImgS10OverlayValue, 7.0f},
      {kImgS10Spread, 4.0f},
      {kImgS10TextY, 0.125f},
      {kImgS10Quad0Top, 1.0f},
      {kImgS10Quad0Height, 2.0f},
      {kImgS10Quad1Top, 3.0f},
      {kImgS10Quad1Height, 4.0f},
      {kImgS10Points0X, 0.25f},
      {kImgS10Points1X, 0.75f},
      {kImgS10WaveAt, 5.0f},
      {kImgS10WaveHoldPair, 1.5f},
      {kImgS10WaveHoldSolo, 2.5f},
      {kImgS10PaceBase, 1.0f},
      {kImgS10PaceSlope, 2.0f},
      {kImgS10PacePair, 0.5f},
      {kImgS10MarkReplace, 1.0f},
      {kImgS10MarkFade, 255.0f},
  };
  for (auto [a, v] : k) put_f32(a, v);
  // The cue fake reads these strings back from the address it is given, so a test compares the
  // names and order of cues instead of addresses. Two keys with the same text would make two cues
  // look alike in an expectation.
  const std::pair<uint32_t, const char*> s[] = {
      {kStage10Bank, "bank"},
      {kCueStage10Closing, "closing"},
      {kCueStage10Up, "up"},
      {kCueStage10MovieHitStrong, "movie-strong"},
      {kCueStage10MovieHit, "movie"},
      {kCueStage10HitA, "hit-a"},
      {kCueStage10HitB, "hit-b"},
      {kCueStage10Start, "start"},
      {kCueStage10Spawn, "spawn"},
      {kStage10FmtNumber, "%d"},
      {kStage10LabelHits, "HITS"},
      {kStage10LabelPenalties, "PENALTIES"},
      {kStage10LabelStreaks, "STREAK"},
      {kStage10LabelBonus, "BONUS"},
      {kStage10LabelTotal, "TOTAL"},
  };
  for (auto [a, v] : s) put_str(a, v);
}

// The figures where the create puts them (x, rail, width, height, inset, row).
void place(uint32_t t, int32_t x, int32_t base_y, int32_t w, int32_t h, uint8_t row_byte) {
  // The two zero words lie between the rail and the size. Tests that shoot without running an
  // update first write kLeft and kTop themselves after this call, because the hit test reads the
  // stored position. State, timers and the movie fields are not touched, so they keep what an
  // earlier step left.
  put_words(fig(t), {uint32_t(x), uint32_t(base_y), 0, 0, uint32_t(w), uint32_t(h)});
  put_u8(fig(t) + fg::kRow, row_byte);
}

class Stage10Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    put_u32(kStage10Object, kObj);
    put_u32(kObj + so::kBackground, kBackground);
    // A request is free when its slot byte is negative. Left at zero, the sixteen requests would
    // read as requests for figure 0 that are due at once, and the add would find no free place.
    for (uint32_t i = 0; i < kStage10Requests; ++i) put_u8(req(i) + rq::kSlot, 0xFF);
    // Draws come from the front of the list, and an empty list yields 0 instead of failing. A test
    // that cares how many draws a routine takes therefore also checks that `rands` is empty
    // afterwards, or that the unused ones are still there.
    fakes[crt::rand].body([this](Ctx* t) {
      int32_t v = 0;
      if (!rands.empty()) {
        v = rands.front();
        rands.pop_front();
      }
      t->r[3] = uint32_t(v);
    });
    // The handle returned follows the number of recorded cues: after cues.clear() the next cue
    // gets 0x901. Tests compare kVoice with that to see that the handle of the new cue was stored
    // in the figure.
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      EXPECT_EQ(get_str(t->r[3]), "bank");
      cues.push_back(get_str(t->r[4]));
      t->r[3] = 0x900 + uint32_t(cues.size());
    });
    record_draws(fakes, quads, texts);
  }
  // Puts a figure in the middle of a state without going through the queue. With the default move
  // time of 1 the state time is the same as the fraction of the move, which is how the curve tests
  // pick their points. The movie flag is written too, so leaving it out makes the figure a plain
  // one again.
  void state(uint32_t t, int32_t s, float st, float move = 1.0f, float hold = 1.0f,
             int8_t movie = 0) {
    put_u32(fig(t) + fg::kState, uint32_t(s));
    put_f32(fig(t) + fg::kStateTime, st);
    put_f32(fig(t) + fg::kMoveTime, move);
    put_f32(fig(t) + fg::kHoldTime, hold);
    put_u8(fig(t) + fg::kIsMovie, uint8_t(movie));
  }
  Fakes fakes;
  std::deque<int32_t> rands;
  std::vector<std::string> cues;
  std::vector<Quad> quads;
  std::vector<Text> texts;
};

// ---- Figure stepping ----

TEST_F(Stage10Test, FigureStatesChangeWhenTheirTimersRunOut) {
  place(3, 231, 305, 77, 342, 2);
  fakes.add({sound::sound_stop, effects::particle_spawn_cone});
  struct Case {
    const char* name;
    int32_t state;
    int8_t movie;
    float st, dt;
    int32_t want;
    float want_st;
    std::vector<std::string> cues;
    bool stopped, drawn;
    uint16_t missed;
  };
  // With move 1 and hold 2, a timer ends its state as soon as it reaches the limit, equality
  // included: 0.5 + 0.5 takes state 1 to 2, and 1.5 + 0.5 takes state 2 to 3, or to 6 for a movie
  // figure. The state time then restarts at 0 and the excess is lost, as 0.75 + 0.5 in the bobbing
  // case shows. States 3, 5 and 6 end in 0, but the end of state 3 is what adds to kMissed. State
  // 5 lasts 0.5, independent of the move time.
  const Case cases[] = {
      {"rising", 1, 0, 0.25f, 0.5f, 1, 0.75f, {}, false, true, 0},
      {"risen", 1, 0, 0.5f, 0.5f, 2, 0.0f, {"up"}, false, true, 0},
      {"bobbed, movie: no cue", 4, 1, 0.75f, 0.5f, 2, 0.0f, {}, false, true, 0},
      {"held up", 2, 0, 1.0f, 0.5f, 2, 1.5f, {}, false, true, 0},
      {"plain figure closes", 2, 0, 1.5f, 0.5f, 3, 0.0f, {"closing"}, true, true, 0},
      {"movie figure drops", 2, 1, 1.5f, 0.5f, 6, 0.0f, {}, false, true, 0},
      {"closing", 3, 0, 0.25f, 0.5f, 3, 0.75f, {}, false, true, 0},
      {"closed unhit: a miss", 3, 0, 0.75f, 0.25f, 0, 0.0f, {}, false, false, 1},
      {"hit: hidden", 5, 0, 0.0f, 0.25f, 5, 0.25f, {}, false, false, 0},
      {"hit over", 5, 0, 0.25f, 0.25f, 0, 0.0f, {}, false, false, 0},
      {"dropping", 6, 1, 0.25f, 0.25f, 6, 0.5f, {}, false, true, 0},
      {"dropped", 6, 1, 0.5f, 0.5f, 0, 0.0f, {}, false, false, 0},
      {"idle: the clock runs", 0, 0, 0.5f, 0.25f, 0, 0.75f, {}, false, false, 0},
      {"negative state: clock only", -1, 0, 0.5f, 0.25f, -1, 0.75f, {}, false, false, 0},
      {"state 7: clock only", 7, 0, 0.0f, 0.25f, 7, 0.25f, {}, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    state(3, k.state, k.st, 1.0f, 2.0f, k.movie);
    // A handle that the cue fake does not return marks the old voice. When the figure closes, the
    // stop has to name 0x77, the voice held so far, although kVoice holds the closing cue's 0x901
    // afterwards; storing the new handle before the stop would silence the wrong sound.
    put_u32(fig(3) + fg::kVoice, 0x77);
    put_u16(kObj + so::kMissed, 0);
    cues.clear();
    quads.clear();
    // Call counts of a fake grow over the whole test, so the loop compares the difference since
    // this point.
    const size_t stops = fakes[sound::sound_stop].count();
    stage10_figure_update(&c, 3, k.dt);
    EXPECT_EQ(RS32(fig(3) + fg::kState), k.want);
    EXPECT_EQ(RF32(fig(3) + fg::kStateTime), k.want_st);
    EXPECT_EQ(cues, k.cues);
    EXPECT_EQ(fakes[sound::sound_stop].count() - stops, k.stopped ? 1u : 0u);
    if (k.stopped) {
      EXPECT_EQ(fakes[sound::sound_stop].calls().back().arg(0), 0x77u);
    }
    if (!k.cues.empty()) {
      EXPECT_EQ(R32(fig(3) + fg::kVoice), 0x901u) << "the new cue is kept";
    }
    // The drawing goes by the state after the step. A figure that falls back to 0 in this call is
    // already gone from the screen, while one that changes from 1 to 2 is drawn in the same call.
    EXPECT_EQ(quads.size(), k.drawn ? 1u : 0u);
    EXPECT_EQ(R16(kObj + so::kMissed), k.missed);
  }
}

TEST_F(Stage10Test, FiguresRiseAlongTheirStateCurves) {
  place(4, 300, 400, 80, 200, 2);  // fully up: 0.5 x 200 = 100 pixels
  fakes.add({sound::sound_play_cue, effects::particle_spawn_cone});
  struct Case {
    const char* name;
    int32_t state;
    float dt;
    int32_t top;
  };
  // Each top is 400 less the risen height, cut to whole pixels. Closing goes on past the full
  // height: 100 x (1 + 4 x 0.5 x 0.5) = 200, so the figure leaves upwards. Dropping sinks back:
  // 100 x (1 - 0.25) = 75, top 325. In the bob, 100 x (1 - 2 x (0.5 - 0.25)) = 50 on the way back,
  // and past 0.875 the rise starts again: 100 x 0.0625 x 2 = 12.5, cut to 12, top 388.
  const Case cases[] = {
      {"rising, a quarter", 1, 0.25f, 375}, {"up (movie: no shake)", 2, 0.25f, 300},
      {"closing, half way", 3, 0.5f, 200},  {"bob, going up", 4, 0.125f, 375},
      {"bob, coming back", 4, 0.5f, 350},   {"bob, ducked", 4, 0.8f, 400},
      {"bob, up again", 4, 0.9375f, 388},   {"dropping, a quarter", 6, 0.25f, 325},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The movie flag keeps the random shake and the sparks out of these numbers. kMovieTexture is
    // still 0, so no inset is drawn and one quad per step remains.
    state(4, k.state, 0.0f, 1.0f, 2.0f, 1);
    quads.clear();
    stage10_figure_update(&c, 4, k.dt);
    ASSERT_EQ(quads.size(), 1u);
    // The source rectangle is 83 by 512, the size of the hit mask in columns and rows. Changing
    // one without the other would part the picture of a figure from the places on it that count as
    // hits.
    EXPECT_EQ(quads[0], (Quad{260, k.top, 80, 200, kBackground, 641, 0, 83, 512, 0xFF, 0, 0.0f}));
    EXPECT_EQ(RS32(fig(4) + fg::kLeft), 260);
    EXPECT_EQ(RS32(fig(4) + fg::kTop), k.top);
  }
}

// The risen height, truncated, in each state's grouping: rising, (K x h) x (t / move) is
// 9.999999 at 0.11 s of a 1.1 s move, where ((K x h) x t) / move is 10; bobbing back,
// (K x h) x (1 - slope x (p - turn)) is 45.999996 with slope 3 at p = 0.43, where distributing
// the slope gives 46.000004. Each is one pixel of the figure's top. Closing with spark 1.3,
// 100 x (1 + (1.3 x p) x p) is 104.99999 at p = 0x3E48D2AD, 105 in double or with p x p first;
// bobbing back at p = 0.46, 100 x (1 - single(3 x 0.21)) is 37, 36.999996 in double; dropping
// 0.754 s into a 1.3 s move, 100 x single(0.546 / 1.3) is 42, 41.999996 in the other forms.
TEST_F(Stage10Test, RisenHeightsRoundInTheirOrder) {
  place(4, 300, 400, 80, 200, 2);
  put_f32(kImgS10BobSlope, 3.0f);
  put_f32(kImgS10Spark, 1.3f);
  fakes.add({sound::sound_play_cue, effects::particle_spawn_cone});
  struct Case {
    const char* name;
    int32_t state;
    float dt, move;
    int32_t top;
    // The last case forms its expectation in unsigned arithmetic, because 400 less the least int
    // does not fit a signed one; the subtraction wraps as it does in a 32-bit register. The others
    // read as 400 less the truncated height: 9.999999 gives 9 and a top of 391, and a height of
    // exactly 37 gives 363.
    float slope = 3.0f;
  } cases[] = {
      {"rising", 1, 0.11f, 1.1f, 391},
      {"bob, coming back", 4, 0.43f, 1.0f, 355},
      {"closing", 3, std::bit_cast<float>(0x3E48D2ADu), 1.0f, 296},
      {"bob, coming back to a whole pixel", 4, 0.46f, 1.0f, 363},
      {"dropping", 6, 0.754f, 1.3f, 358},
      // Each bob phase starts at its limit: 1 - 3 x 0 up, 0 ducked, and (p - end) x slope
      // after, which is not a number for an infinite slope: it truncates to the least int.
      {"bob, at the turn", 4, 0.25f, 1.0f, 300},
      {"bob, ducked at its start", 4, 0.75f, 1.0f, 400},
      {"bob, at its end", 4, 0.875f, 1.0f,
       int32_t(400u - uint32_t(std::numeric_limits<int32_t>::min())),
       std::numeric_limits<float>::infinity()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_f32(kImgS10BobSlope, k.slope);
    // The state time starts at 0, so after the step it is dt bit for bit. The cases that depend on
    // an exact float need this: adding dt to some other start value would round it before it
    // reached the height formula.
    state(4, k.state, 0.0f, k.move, 2.0f, 1);
    stage10_figure_update(&c, 4, k.dt);
    EXPECT_EQ(RS32(fig(4) + fg::kTop), k.top);
  }
}

TEST_F(Stage10Test, PlainFiguresThatAreUpSparkAndShake) {
  struct Spark {
    int32_t kind;
    float x, y, z, speed;
  };
  std::vector<Spark> sparks;
  // r5 points at the spark's position, and the three floats are copied out during the call,
  // because that memory may hold something else once the routine has gone on.
  fakes[effects::particle_spawn_cone].body([&sparks](Ctx* t) {
    EXPECT_EQ(t->r[6], math::kImgUnitY);
    EXPECT_EQ(t->r[7], 3u);
    EXPECT_EQ(float(t->f[2][0]), 0.125f);
    EXPECT_EQ(float(t->f[3][0]), 0.25f);
    sparks.push_back(
        {int32_t(t->r[3]), RF32(t->r[5]), RF32(t->r[5] + 4), RF32(t->r[5] + 8), float(t->f[1][0])});
  });
  struct Case {
    uint32_t t;
    std::vector<int32_t> rands;
    int32_t kind;
    float speed, x, z;
    int32_t dx, dy;
    float rand_scale = 1.0f / 32768;
  };
  // Figure 6 (front row): left 318 - 47 = 271, 95 wide; figure 0: left 146, 63 wide; figure 5
  // (front row): left 3, 95 wide, where 3 + 95 x (0x3347 x 3.3 / 32768) rounds each product.
  const Case cases[] = {
      {6, {0x4000, 7, 4, 0}, 22, 4.0f, 271.0f + 47.5f, 0.75f, +2, -2},
      {6, {0xC000, 0x8001, 1, 3}, 21, 4.0f, 271.0f + 47.5f, 0.75f, -1, +1},
      {0, {0, 4, 2, 3}, 20, 1.0f, 146.0f, 1.0f, +1, -1},
      {1, {0, 9, 5, 1}, 20, 1.0f, 286.0f, 1.0f, +1, 0},
      {3, {0, 2, 0, 0}, 22, 4.0f, 193.0f, 2.0f, -1, -1},
      {5,
       {0x3347, 7, 4, 0},
       22,
       4.0f,
       std::bit_cast<float>(0x430096E4u),
       0.75f,
       +2,
       -2,
       3.3f / 32768},
  };
  place(6, 318, 418, 95, 422, 3);
  place(5, 50, 418, 95, 422, 3);
  place(0, 177, 233, 63, 280, 1);
  place(1, 317, 233, 63, 280, 1);
  place(3, 231, 305, 77, 342, 2);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    put_f32(kImgS10RandScale, k.rand_scale);
    state(k.t, 2, 0.0f);
    rands.assign(k.rands.begin(), k.rands.end());
    sparks.clear();
    quads.clear();
    stage10_figure_update(&c, k.t, 0.25f);
    EXPECT_TRUE(rands.empty()) << "four draws: x, kind, two shakes";
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0].kind, k.kind);
    // The spark is placed from the left edge before the shake: figure 0 is drawn at 147 after its
    // +1, yet its spark lies at 146. In height it sits on the rail, not on the moving top of the
    // figure.
    EXPECT_EQ(sparks[0].x, k.x);
    EXPECT_EQ(sparks[0].y, float(RS32(fig(k.t) + fg::kBaseY)));
    EXPECT_EQ(sparks[0].z, k.z);
    EXPECT_EQ(sparks[0].speed, k.speed);
    EXPECT_EQ(fakes[effects::particle_spawn_cone].calls().back().arg(1), R8(fig(k.t) + fg::kRow));
    const int32_t w = RS32(fig(k.t) + fg::kWidth), h = RS32(fig(k.t) + fg::kHeight);
    // Width and height are halved as integers, so 95 gives 47 and not 47.5. The top uses half the
    // height because that is how far a figure rises with a rise scale of 0.5.
    const int32_t left = RS32(fig(k.t) + fg::kX) - (w >> 1) + k.dx;
    const int32_t top = RS32(fig(k.t) + fg::kBaseY) - h / 2 + k.dy;
    EXPECT_EQ(RS32(fig(k.t) + fg::kLeft), left);
    EXPECT_EQ(RS32(fig(k.t) + fg::kTop), top);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x, left);
    EXPECT_EQ(quads[0].y, top);
  }
  // A movie figure that is up neither sparks nor shakes.
  state(6, 2, 0.0f, 1.0f, 1.0f, 1);
  sparks.clear();
  rands.assign({5, 5, 5, 5});
  // A movie figure takes none of the four draws. The order in which random numbers reach the
  // figures after it in a frame therefore depends on which of them are movie figures.
  stage10_figure_update(&c, 6, 0.25f);
  EXPECT_TRUE(sparks.empty());
  EXPECT_EQ(rands.size(), 4u);
  EXPECT_EQ(RS32(fig(6) + fg::kLeft), 271);
  EXPECT_EQ(RS32(fig(6) + fg::kTop), 418 - 211);
}

TEST_F(Stage10Test, AClosingFigureSparksAlongItsBottomOnceClearOfTheRail) {
  // Screen y grows downwards, so the figure is clear of its rail once top plus height is no
  // greater than the rail's y. At a quarter that is 275 + 200 = 475, still below 400 on the
  // screen; half way it is 200 + 200 = 400, and equality is enough for the sparks.
  place(5, 300, 400, 80, 200, 3);  // depth 0.75 for the front row
  struct Spark {
    int32_t kind;
    float x, y, z, speed, min, max;
    uint32_t count;
  };
  std::vector<Spark> sparks;
  fakes[effects::particle_spawn_cone].body([&sparks](Ctx* t) {
    sparks.push_back({int32_t(t->r[3]), RF32(t->r[5]), RF32(t->r[5] + 4), RF32(t->r[5] + 8),
                      float(t->f[1][0]), float(t->f[2][0]), float(t->f[3][0]), t->r[7]});
  });
  // A quarter of the way: 100 x (1 + 4 x 1/16) = 125 risen, the bottom 75 below the rail.
  state(5, 3, 0.0f);
  stage10_figure_update(&c, 5, 0.25f);
  EXPECT_TRUE(sparks.empty());
  EXPECT_EQ(RS32(fig(5) + fg::kTop), 275);
  // Half way: 200 risen, the bottom on the rail line. Odd draws add a kind-20 spark.
  state(5, 3, 0.25f);
  rands.assign({1, 0, 3, 2});
  stage10_figure_update(&c, 5, 0.25f);
  EXPECT_TRUE(rands.empty());
  const float z = 0.875f * 0.75f;
  std::vector<std::pair<int32_t, float>> got;
  for (const Spark& s : sparks) {
    EXPECT_EQ(s.y, 400.0f);
    EXPECT_EQ(s.z, z);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(s.speed, s.kind == 20 ? 1.0f : 4.0f);
    EXPECT_EQ(s.min, 0.0f);
    EXPECT_EQ(s.max, 0.125f);
    got.push_back({s.kind, s.x});
  }
  // Four spots 8 pixels apart, from 280 to 304 on a figure that spans 260 to 340, get one spark of
  // kind 21 and one of 22. The draws 1, 0, 3, 2 belong to the spots in this order, and the odd
  // ones, at 280 and 296, add the spark of kind 20.
  const std::vector<std::pair<int32_t, float>> want = {{21, 280}, {22, 280}, {20, 280}, {21, 288},
                                                       {22, 288}, {21, 296}, {22, 296}, {20, 296},
                                                       {21, 304}, {22, 304}};
  EXPECT_EQ(got, want);
}

TEST_F(Stage10Test, AMovieFigureShowsItsInsetAndLoopsTheMovie) {
  place(2, 457, 233, 63, 280, 1);
  put_words(fig(2) + fg::kInsetX, {10, 30, 48, 192});
  clip_set(kObj + so::kMovie, 10, 64, 128, 4.0f);
  put_u32(fig(2) + fg::kMovieTexture, 0x77);
  put_u32(fig(2) + fg::kMovieFrame, 0);
  fakes.add({sys::texture_attach_movie_checked});
  const Fake& attach = fakes[sys::texture_attach_movie_checked];
  // A hold time of 9 keeps the figure in state 2 through the steps below, so the differences
  // between them come from the movie clock. The frame is the movie time x the rate, cut to an
  // integer: 0.5 x 4 is 2, and 0.625 x 4 = 2.5 is still 2. The attach goes with a change of frame
  // and not with each draw.
  state(2, 2, 0.0f, 1.0f, 9.0f, 1);
  stage10_figure_update(&c, 2, 0.5f);  // frame 2
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x77u);
  EXPECT_EQ(attach.call(0).arg(1), kObj + so::kMovie);
  EXPECT_EQ(attach.call(0).arg(2), 2u);
  EXPECT_EQ(attach.call(0).arg(3), 8u);
  ASSERT_EQ(quads.size(), 2u);
  // The inset is placed relative to the figure's drawn corner: left 457 - 31 = 426 and top 233 -
  // 140 = 93. It is the second quad, so it lies over the figure.
  EXPECT_EQ(quads[1], (Quad{426 + 10, 93 + 30, 48, 192, 0x77, 0, 0, 64, 128, 0xFF, 0, 0.0f}));
  stage10_figure_update(&c, 2, 0.125f);  // still frame 2: not attached again
  EXPECT_EQ(attach.count(), 1u);
  EXPECT_EQ(RF32(fig(2) + fg::kMovieTime), 0.625f);
  // 2.375 + 0.125 = 2.5, and 2.5 x 4 = 10 equals the frame count, so 9 is the last frame that can
  // be shown. The wrap sets time and frame to 0 and keeps no remainder.
  put_f32(fig(2) + fg::kMovieTime, 2.375f);
  stage10_figure_update(&c, 2, 0.125f);  // frame 10 of 10: back to the start
  ASSERT_EQ(attach.count(), 2u);
  EXPECT_EQ(attach.call(1).arg(2), 0u);
  EXPECT_EQ(RF32(fig(2) + fg::kMovieTime), 0.0f);
  EXPECT_EQ(RS32(fig(2) + fg::kMovieFrame), 0);
  // Without a movie texture: no inset, and the movie clock stands.
  put_u32(fig(2) + fg::kMovieTexture, 0);
  quads.clear();
  stage10_figure_update(&c, 2, 0.5f);
  EXPECT_EQ(quads.size(), 1u);
  EXPECT_EQ(RF32(fig(2) + fg::kMovieTime), 0.0f);
  // At 10 frames a unit, 0.5 + 0.2 is 0.7f, whose product 6.99999988 rounds to frame 7.
  put_u32(fig(2) + fg::kMovieTexture, 0x77);
  clip_set(kObj + so::kMovie, 10, 64, 128, 10.0f);
  put_f32(fig(2) + fg::kMovieTime, 0.5f);
  stage10_figure_update(&c, 2, 0.2f);
  EXPECT_EQ(RS32(fig(2) + fg::kMovieFrame), 7);
  EXPECT_EQ(attach.calls().back().arg(2), 7u);
}

TEST_F(Stage10Test, FigureUpdateIgnoresIndexEightAndAMissingObject) {
  state(0, 1, 0.0f);
  // These words belong to the hit mask. With a 1 in the place of the state they look like a rising
  // figure, so an index check that let 8 through would advance a timer inside the mask. The second
  // half does the same for the pointer: figure 0 is ready to move, but with kStage10Object at 0
  // its clock has to stand.
  put_u32(kObj + so::kFigures + 8 * fg::kSize + fg::kState, 1);  // what index 8 would be
  stage10_figure_update(&c, 8, 0.25f);
  EXPECT_EQ(RF32(kObj + so::kFigures + 8 * fg::kSize + fg::kStateTime), 0.0f);
  put_u32(kStage10Object, 0);
  stage10_figure_update(&c, 0, 0.25f);
  EXPECT_EQ(RF32(fig(0) + fg::kStateTime), 0.0f);
  EXPECT_TRUE(quads.empty());
}

// ---- Hit test ----

class Stage10HitTest : public Stage10Test {
 protected:
  void SetUp() override {
    Stage10Test::SetUp();
    // Figure 0 up: left 146, top 100, 63 x 280, rail at 233. Mask rows map 280 -> 512.
    place(0, 177, 233, 63, 280, 1);
    // The hit test reads the stored left and top and does not work them out from the state, so
    // they are written directly. A top of 100 is not what an update would store for this figure,
    // which is 233 - 140 = 93; the expectations in this section go by the 100.
    put_words(fig(0) + fg::kLeft, {146, 100});
    state(0, 2, 0.0f);
    put_u32(fig(0) + fg::kVoice, 0x55);
    // A non-zero cell is part of the figure. Starting with a full mask leaves the box and the rail
    // as the only limits, and a test then clears single cells or the whole mask as it needs.
    mem_fill(kObj + so::kHitMask, 1, kStage10MaskSize);
    fakes.add(
        {sound::sound_stop, effects::particle_spawn_toward, effects::particle_spawn_cone_default});
  }
  // Repeats the routine's mapping for figure 0 as placed here: (170, 200) is row int(100 / 280 x
  // 512) = 182 and column int(24 / 63 x 83) = 31. The numbers 146, 100, 63 and 280 belong to this
  // SetUp, so the helper does not fit a figure that a test has placed anew.
  static uint32_t mask_at(int32_t x, int32_t y) {
    const int32_t r = int32_t(float(y - 100) / 280.0f * 512.0f);
    const int32_t k = int32_t(float(x - 146) / 63.0f * 83.0f);
    return kObj + so::kHitMask + uint32_t(r) * kStage10MaskColumns + uint32_t(k);
  }
};

TEST_F(Stage10HitTest, TheShotMustLieOnTheDrawnFigureAboveItsRailAndOnTheSilhouette) {
  struct Case {
    const char* name;
    int32_t state, x, y;
    bool clear_mask;
    int32_t want;
  };
  // Top, left and rail belong to the figure. The part under the rail does not: y 234 misses
  // although the figure's box reaches down to 380. Shots count in states 1, 2, 3, 4 and 6, while 0
  // and 5 refuse them, so a figure already hit cannot be scored again until it has gone back to
  // idle and started anew.
  const Case cases[] = {
      {"middle", 2, 170, 200, false, 1},
      {"on the rail line", 2, 170, 233, false, 1},
      {"one below the rail", 2, 170, 234, false, 0},
      {"top edge", 2, 170, 100, false, 1},
      {"above the top", 2, 170, 99, false, 0},
      {"left edge", 2, 146, 150, false, 1},
      {"left of it", 2, 145, 150, false, 0},
      {"right of it", 2, 210, 150, false, 0},
      {"between the arms", 2, 170, 200, true, 0},
      {"idle", 0, 170, 200, false, 0},
      {"already hit", 5, 170, 200, false, 0},
      {"rising", 1, 170, 200, false, 1},
      {"closing", 3, 170, 200, false, 1},
      {"bobbing", 4, 170, 200, false, 1},
      {"dropping", 6, 170, 200, false, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    state(0, k.state, 0.0f);
    mem_fill(kObj + so::kHitMask, 1, kStage10MaskSize);
    if (k.clear_mask) put_u8(mask_at(k.x, k.y), 0);
    EXPECT_EQ(stage10_figure_hit_test(&c, 1, 0, k.x, k.y), k.want);
    EXPECT_EQ(RS32(fig(0) + fg::kState), k.want == 1 ? 5 : k.state);
  }
}

TEST_F(Stage10HitTest, PointsThatScaleOutsideTheMaskAreMisses) {
  // The right edge maps to column 83 of 83, and with the rail below the figure's bottom the
  // bottom edge maps to row 512: both lie outside the mask, in bytes that are not its own.
  mem_fill(kObj + so::kHitMask, 0, kStage10MaskSize);
  // (209, 154): row 98, column 83, which is row 99's first byte. Opaque there, and the point
  // one column in is transparent: the edge is a miss.
  put_u8(kObj + so::kHitMask + 98 * kStage10MaskColumns + 83, 1);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 209, 154), 0);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 146, 155), 0) << "row 100 is clear";
  put_u8(kObj + so::kHitMask + 98 * kStage10MaskColumns + 81, 1);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 208, 154), 1) << "column 81 is opaque";
  state(0, 2, 0.0f);
  // With the rail below the figure's bottom, the bottom edge maps to row 512: the start queue,
  // whose free slots hold 0xFF.
  put_u32(fig(0) + fg::kBaseY, 400);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 146, 380), 0);
  EXPECT_EQ(R8(kObj + so::kHitMask + kStage10MaskSize), 0xFFu);
  EXPECT_EQ(RS32(fig(0) + fg::kState), 2);
  // Scale constants that reach further are misses as well, never reads outside the object.
  put_f32(kImgS10MaskRowScale, 1e9f);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 150, 200), 0);
  put_f32(kImgS10MaskRowScale, -512.0f);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 150, 200), 0);
  put_f32(kImgS10MaskRowScale, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 150, 200), 0);
  // One plain hit on this figure makes four bursts: at 100, 156 and 212, a fifth of 280 apart, and
  // one on the rail at 233, since 268 would be past it. A total of 4 therefore means that the
  // refused shots before and after it spawned nothing.
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 4u) << "the one hit only";
}

// The mask column is int((dx / width) x 83): one pixel into a figure 83 wide is 0.99999994,
// column 0, where (dx x 83) / width is column 1.
TEST_F(Stage10HitTest, TheMaskColumnRoundsInItsOrder) {
  place(0, 177, 233, 83, 280, 1);
  put_words(fig(0) + fg::kLeft, {146, 100});
  // y 200 falls into row 182. Column 1 of that row is cleared while its column 0 stays opaque, so
  // the shot counts if the column comes out as 0 and misses if the product is grouped the other
  // way.
  const int32_t row = int32_t(float(200 - 100) / 280.0f * 512.0f);
  put_u8(kObj + so::kHitMask + uint32_t(row) * kStage10MaskColumns + 1, 0);
  EXPECT_EQ(stage10_figure_hit_test(&c, 1, 0, 147, 200), 1);
  // Each product rounds to single: with 360 rows to a figure 200 high, 35 pixels down is
  // 0.175f x 360 = 63 (62.999999 unrounded); 3 pixels into 83 is 3/83 x 83 = 3 (2.9999999).
  // Only that cell is opaque.
  place(0, 177, 233, 83, 200, 1);
  put_words(fig(0) + fg::kLeft, {146, 100});
  put_f32(kImgS10MaskRowScale, 360.0f);
  state(0, 2, 0.0f);
  mem_fill(kObj + so::kHitMask, 0, kStage10MaskSize);
  put_u8(kObj + so::kHitMask + 63 * kStage10MaskColumns + 3, 1);
  EXPECT_EQ(stage10_figure_hit_test(&c, 1, 0, 149, 135), 1);
}

TEST_F(Stage10HitTest, APlainHitBurstsDownTheFigureAndStartsTheHitState) {
  // The bursts step down from the stored top by a fifth of the height, here 250 / 5 = 50. Where
  // the next one, 350, would pass the rail at 305, it is put on 305 and the loop ends. Six is the
  // limit, so a rail at 420 is not reached and the last burst stays at 350.
  place(3, 231, 305, 77, 250, 2);  // middle row: depth 0.5; bursts every 50 pixels
  put_words(fig(3) + fg::kLeft, {193, 100});
  state(3, 1, 0.625f);
  put_u32(fig(3) + fg::kVoice, 0x66);
  std::vector<std::pair<float, float>> at;
  fakes[effects::particle_spawn_toward].body([&at](Ctx* t) {
    EXPECT_EQ(t->r[4], 0u);
    EXPECT_EQ(t->r[5], 2u);
    EXPECT_EQ(RF32(t->r[3]), 231.0f);
    EXPECT_EQ(RF32(t->r[3] + 8), 0.5f);
    at.push_back({RF32(t->r[3]), RF32(t->r[3] + 4)});
  });
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 3, 230, 300), 1);
  std::vector<float> ys;
  for (auto [x, y] : at) ys.push_back(y);
  EXPECT_EQ(ys, (std::vector<float>{100, 150, 200, 250, 300, 305})) << "the last one on the rail";
  EXPECT_EQ(RS32(fig(3) + fg::kState), 5);
  EXPECT_EQ(RF32(fig(3) + fg::kStateTime), 0.0f);
  ASSERT_EQ(fakes[sound::sound_stop].count(), 1u);
  EXPECT_EQ(fakes[sound::sound_stop].call(0).arg(0), 0x66u);
  EXPECT_EQ(cues, (std::vector<std::string>{"hit-a", "hit-b"}));
  EXPECT_EQ(fakes[effects::particle_spawn_cone_default].count(), 0u);
  // A taller figure reaches its rail sooner: the loop ends there.
  at.clear();
  // Height 400 makes the step 80, and from top 0 the fifth position would be 320, already past the
  // rail at 305: five bursts instead of six.
  put_u32(fig(3) + fg::kHeight, 400);
  put_words(fig(3) + fg::kLeft, {193, 0});
  // The hit before left the figure in state 5, which takes no shots, so the state is set back
  // ahead of each further one. The list of bursts is cleared for the same reason, since the fake
  // keeps adding to it.
  state(3, 2, 0.0f);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 3, 230, 300), 1);
  ys.clear();
  for (auto [x, y] : at) ys.push_back(y);
  EXPECT_EQ(ys, (std::vector<float>{0, 80, 160, 240, 305}));
  // A rail on a burst line is not past it: that burst and one more on the rail.
  at.clear();
  put_u32(fig(3) + fg::kBaseY, 300);
  put_u32(fig(3) + fg::kHeight, 250);
  put_words(fig(3) + fg::kLeft, {193, 100});
  state(3, 2, 0.0f);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 3, 230, 300), 1);
  ys.clear();
  for (auto [x, y] : at) ys.push_back(y);
  EXPECT_EQ(ys, (std::vector<float>{100, 150, 200, 250, 300, 300}));
  // A rail below the sixth line: six bursts and no more.
  at.clear();
  put_u32(fig(3) + fg::kBaseY, 420);
  state(3, 2, 0.0f);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 3, 230, 300), 1);
  ys.clear();
  for (auto [x, y] : at) ys.push_back(y);
  EXPECT_EQ(ys, (std::vector<float>{100, 150, 200, 250, 300, 350}));
}

TEST_F(Stage10HitTest, BurstsTakeTheDepthOfTheFiguresRow) {
  // In the shared constants the middle and the front row both burst at depth 0.5. Setting the
  // front one to 0.625 makes the two rows distinguishable.
  put_f32(kImgS10DepthHitFront, 0.625f);
  struct Case {
    uint32_t t;
    float z;
  };
  for (const Case& k : {Case{2, 0.75f}, Case{4, 0.5f}, Case{5, 0.625f}}) {
    SCOPED_TRACE(k.t);
    // All three figures get row byte 2 and still burst at different depths, so the depth is chosen
    // by the figure's index and not by this byte.
    place(k.t, 231, 305, 77, 250, 2);
    put_words(fig(k.t) + fg::kLeft, {193, 100});
    state(k.t, 2, 0.0f);
    std::vector<float> zs;
    fakes[effects::particle_spawn_toward].body([&zs](Ctx* t) { zs.push_back(RF32(t->r[3] + 8)); });
    EXPECT_EQ(stage10_figure_hit_test(&c, 0, k.t, 230, 300), 1);
    ASSERT_FALSE(zs.empty());
    EXPECT_EQ(zs[0], k.z);
  }
}

TEST_F(Stage10HitTest, IndexEightIsNoFigure) {
  // The words where a ninth figure would lie (the first bytes of the mask) read as one that is
  // up over the whole screen: index 8 is refused all the same.
  const uint32_t f8 = kObj + so::kFigures + 8 * fg::kSize;
  put_words(f8 + fg::kX, {300, 470, 0, 0, 600, 470});
  put_u32(f8 + fg::kState, 2);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 8, 100, 100), 0);
  EXPECT_EQ(R32(f8 + fg::kState), 2u);
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 0u);
}

TEST_F(Stage10HitTest, TheBottomAndRightEdgesAreOnTheFigure) {
  // Scales that keep both edges inside the mask: row 500 of 512 and column 80 of 83; the rail
  // below the figure's bottom.
  put_f32(kImgS10MaskRowScale, 500.0f);
  put_f32(kImgS10MaskColumnScale, 80.0f);
  put_u32(fig(0) + fg::kBaseY, 400);
  struct Case {
    const char* name;
    int32_t x, y, want;
  };
  const Case cases[] = {
      {"bottom edge", 170, 380, 1},
      {"below it", 170, 381, 0},
      {"right edge", 209, 200, 1},
      {"right of it", 210, 200, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    state(0, 2, 0.0f);
    EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, k.x, k.y), k.want);
  }
}

TEST_F(Stage10HitTest, TheShotIsTestedAgainstTheFigureAsShakenThisFrame) {
  fakes.add({effects::particle_spawn_cone});
  // A draw of 2 gives +1 in this row: left 146 + 1 = 147, top 93 + 1 = 94. The shots at x 146 and
  // y 93 miss although an unshaken figure would cover both. The hit test thus depends on the
  // update of the same frame having run before it; otherwise it would judge the position drawn one
  // frame earlier.
  rands.assign({0, 0, 2, 2});  // sparks, then left + 1 and top + 1
  stage10_figure_update(&c, 0, 0.25f);
  EXPECT_EQ(RS32(fig(0) + fg::kLeft), 147);
  EXPECT_EQ(RS32(fig(0) + fg::kTop), 94);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 146, 150), 0);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 170, 93), 0);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 147, 94), 1);
}

TEST_F(Stage10HitTest, AMovieHitCostsAndDependsOnTheLiveSetting) {
  put_u8(fig(0) + fg::kIsMovie, 1);
  // The setting is read at the time of the hit, so a change between two shots takes effect at
  // once. At 4 the answer is -1 and the figure stays in state 2, so the next shot costs again. At
  // 5 the figure goes to state 5 with bursts and the stronger cue. The figure's voice is not
  // stopped in either case, unlike a plain hit.
  const uint32_t setting = flow::kGameSettings + flow::game_settings::kProgress;
  put_u32(setting, 4);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 170, 200), -1);
  EXPECT_EQ(RS32(fig(0) + fg::kState), 2) << "stays up and hittable";
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 0u);
  EXPECT_EQ(fakes[effects::particle_spawn_cone_default].count(), 0u);
  EXPECT_EQ(cues, std::vector<std::string>{"movie"});
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 170, 200), -1);

  cues.clear();
  put_u32(setting, 5);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 170, 200), -1);
  EXPECT_EQ(RS32(fig(0) + fg::kState), 5);
  EXPECT_EQ(cues, std::vector<std::string>{"movie-strong"});
  EXPECT_EQ(fakes[sound::sound_stop].count(), 0u);
  EXPECT_EQ(fakes[effects::particle_spawn_toward].count(), 4u);  // 100, 156, 212, then 233
  const Fake& cone = fakes[effects::particle_spawn_cone_default];
  // Two cones go with each of the four bursts, one called with 4, 8 and speed 3, the next with 40,
  // 4 and speed 5. The loop therefore walks the calls in pairs.
  ASSERT_EQ(cone.count(), 8u);
  for (size_t i = 0; i < cone.count(); i += 2) {
    EXPECT_EQ(cone.call(i).arg(0), 4u);
    EXPECT_EQ(cone.call(i).arg(4), 8u);
    EXPECT_EQ(farg(cone.call(i), 0), 3.0f);
    EXPECT_EQ(cone.call(i + 1).arg(0), 40u);
    EXPECT_EQ(cone.call(i + 1).arg(4), 4u);
    EXPECT_EQ(farg(cone.call(i + 1), 0), 5.0f);
    for (size_t j : {i, i + 1}) {
      EXPECT_EQ(cone.call(j).arg(1), 1u);
      EXPECT_EQ(cone.call(j).arg(3), math::kImgCameraAimUp);
      EXPECT_EQ(farg(cone.call(j), 1), 0.375f);
    }
  }
  put_u32(kStage10Object, 0);
  // Figure 0 is put back into state 2 so that the missing object is the one reason left for the
  // answer 0.
  state(0, 2, 0.0f);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 170, 200), 0);
  put_u32(kStage10Object, kObj);
  EXPECT_EQ(stage10_figure_hit_test(&c, 0, 8, 170, 200), 0);
}

// ---- Create and destroy ----

constexpr uint32_t kMaskHandle = 0x300, kMaskData = 0x80900000;

class Stage10LifeTest : public Stage10Test {
 protected:
  void SetUp() override {
    Stage10Test::SetUp();
    // Create allocates when kStage10Object is 0 and keeps an object it finds there. The base SetUp
    // has already written kObj, which would make create do nothing, so the pointer is cleared
    // first.
    put_u32(kStage10Object, 0);
    put_str(kStage10NamePicture, "picture");
    put_str(kStage10NameMask, "mask");
    put_str(kStage10MaskTag, "rb");
    put_str(kStage10NameMovie, "movie");
    put_str(kStage10FmtMovieTexture, "inset%d");
    fakes.add({sys::wait_idle_frames, sys::file_close, sys::texture_attach_movie_checked,
               effects::effect_lists_configure, draw2d::overlay_list_clear,
               draw2d::overlay_list_set_float, draw2d::texture_release, sys::object_call_hook,
               play::player_add_score, effects::particle_spawn_toward, sound::sound_stop});
    fakes[draw2d::texture_load].returns(kBackground);
    fakes[sys::file_load].returns(kMaskHandle);
    fakes[sys::file_get_data].returns(kMaskData);
    // The size is looked up at each call and not fixed here, which lets a test change `mask_size`
    // between two creates.
    fakes[sys::file_get_size].body([this](Ctx* t) { t->r[3] = mask_size; });
    fakes[sys::build_resource_path].body([](Ctx* t) {
      put_u32(t->r[4] + mr::kOpen, 1);
      t->r[3] = 0xFF;  // -1: still not 0, so the movie counts as open
    });
    // The fourth inset fails and the others are numbered by call, so the handles are 0x51 to 0x53
    // and 0x55 to 0x58. Create has to store the 0 and go on with the rest, and destroy has to pass
    // over it.
    fakes[draw2d::texture_load_alt].body([this](Ctx* t) {
      insets.push_back(get_str(t->r[3]));
      t->r[3] = insets.back() == "inset3" ? 0 : 0x50 + uint32_t(insets.size());
    });
    // The pattern repeats every 7 bytes while a mask row has 83, so a copy that is shifted by a
    // byte or a row differs from the source.
    for (uint32_t i = 0; i < kStage10MaskSize; ++i) put_u8(kMaskData + i, uint8_t(i % 7));
    // The queue starts right behind the mask in the object. A copy one byte too long would carry
    // this 9 into the slot byte of the first request, where the create test expects 0xFF.
    put_u8(kMaskData + kStage10MaskSize, 9);  // one byte past the mask
    players(1, 1, 0);
  }
  // Partner mode is set in player 0's record alone. A state of 1 is what create takes as being in
  // play.
  static void players(int32_t s0, int32_t s1, uint8_t partner) {
    put_u32(play::player(0) + pr::kState, uint32_t(s0));
    put_u32(play::player(1) + pr::kState, uint32_t(s1));
    put_u8(play::player(0) + pr::kPartnerMode, partner);
  }
  GuestHeap heap{kObj, 32};
  uint32_t mask_size = kStage10MaskSize;
  std::vector<std::string> insets;
};

TEST_F(Stage10LifeTest, CreateLaysOutTheGalleryAndLoadsItsFiles) {
  stage10_create(&c);
  ASSERT_EQ(R32(kStage10Object), kObj);
  EXPECT_EQ(heap.size_of(kObj), so::kSize);
  EXPECT_EQ(heap.category_of(kObj), 5u);
  struct Place {
    uint8_t row;
    int32_t x, y, w, h, ix, iy, iw, ih;
  };
  // The first number is the row byte: figures 0 to 2 form row 1, 3 and 4 row 2, and 5 to 7 row 3,
  // with one rail, size and inset per row. Spark depths, shake ranges and the strips drawn between
  // the rows depend on the same split by index, so a figure cannot change its row in this table
  // alone.
  const Place places[8] = {
      {1, 177, 233, 63, 280, 10, 30, 48, 192}, {1, 317, 233, 63, 280, 10, 30, 48, 192},
      {1, 457, 233, 63, 280, 10, 30, 48, 192}, {2, 231, 305, 77, 342, 15, 40, 58, 234},
      {2, 402, 305, 77, 342, 15, 40, 58, 234}, {3, 101, 418, 95, 422, 17, 50, 72, 289},
      {3, 318, 418, 95, 422, 17, 50, 72, 289}, {3, 532, 418, 95, 422, 17, 50, 72, 289},
  };
  for (uint32_t t = 0; t < 8; ++t) {
    SCOPED_TRACE(t);
    const Place& p = places[t];
    EXPECT_EQ(R8(fig(t) + fg::kRow), p.row);
    EXPECT_EQ(RS32(fig(t) + fg::kX), p.x);
    EXPECT_EQ(RS32(fig(t) + fg::kBaseY), p.y);
    EXPECT_EQ(RS32(fig(t) + fg::kWidth), p.w);
    EXPECT_EQ(RS32(fig(t) + fg::kHeight), p.h);
    EXPECT_EQ(RS32(fig(t) + fg::kInsetX), p.ix);
    EXPECT_EQ(RS32(fig(t) + fg::kInsetY), p.iy);
    EXPECT_EQ(RS32(fig(t) + fg::kInsetW), p.iw);
    EXPECT_EQ(RS32(fig(t) + fg::kInsetH), p.ih);
    EXPECT_EQ(R32(fig(t) + fg::kState), 0u) << "cleared, not the heap's fill";
    EXPECT_EQ(R8(fig(t) + fg::kIsMovie), 0u);
  }
  const Fake& waits = fakes[sys::wait_idle_frames];
  ASSERT_EQ(waits.count(), 5u);
  for (const FakeCall& k : waits.calls()) EXPECT_EQ(k.arg(0), 1u);
  const Fake& load = fakes[draw2d::texture_load];
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(get_str(load.call(0).arg(0)), "picture");
  EXPECT_EQ(load.call(0).arg(1), 3u);
  EXPECT_EQ(load.call(0).arg(2), 0u);
  EXPECT_EQ(int32_t(load.call(0).arg(3)), -1);
  EXPECT_EQ(R32(kObj + so::kBackground), kBackground);
  // The mask: the file's bytes, exactly the mask's length of them.
  EXPECT_EQ(get_str(fakes[sys::file_load].call(0).arg(0)), "mask");
  EXPECT_EQ(get_str(fakes[sys::file_load].call(0).arg(1)), "rb");
  EXPECT_EQ(get_bytes(kObj + so::kHitMask, kStage10MaskSize),
            get_bytes(kMaskData, kStage10MaskSize));
  EXPECT_EQ(R8(kObj + so::kQueue), 0xFFu);
  ASSERT_EQ(fakes[sys::file_close].count(), 1u);
  EXPECT_EQ(fakes[sys::file_close].call(0).arg(0), kMaskHandle);
  // The movie and its eight inset textures; a texture that failed is not attached.
  const Fake& open = fakes[sys::build_resource_path];
  ASSERT_EQ(open.count(), 1u);
  EXPECT_EQ(get_str(open.call(0).arg(0)), "movie");
  EXPECT_EQ(open.call(0).arg(1), kObj + so::kMovie);
  EXPECT_EQ(open.call(0).arg(2), 3u);
  EXPECT_EQ(insets, (std::vector<std::string>{"inset0", "inset1", "inset2", "inset3", "inset4",
                                              "inset5", "inset6", "inset7"}));
  const Fake& attach = fakes[sys::texture_attach_movie_checked];
  ASSERT_EQ(attach.count(), 7u);
  // `k` counts the attach calls. It falls one behind `t` after figure 3, whose texture failed and
  // was not attached.
  for (uint32_t t = 0, k = 0; t < 8; ++t) {
    const uint32_t tex = t == 3 ? 0 : 0x51 + t;
    EXPECT_EQ(R32(fig(t) + fg::kMovieTexture), tex);
    if (tex == 0) continue;
    EXPECT_EQ(attach.call(k).arg(0), tex);
    EXPECT_EQ(attach.call(k).arg(1), kObj + so::kMovie);
    EXPECT_EQ(attach.call(k).arg(2), 0u);
    EXPECT_EQ(attach.call(k).arg(3), 8u);
    ++k;
  }
  EXPECT_EQ(fakes[effects::effect_lists_configure].call(0).arg(0), 3u);
  EXPECT_EQ(RF32(kObj + so::kTimeLeft), 60.0f);
  EXPECT_EQ(RF32(kObj + so::kScheduleTime), 0.0f);
  for (uint32_t i = 0; i < kStage10Requests; ++i) EXPECT_EQ(RS8(req(i) + rq::kSlot), -1);
  EXPECT_EQ(R8(req(kStage10Requests) + rq::kSlot), 0u) << "the first mark's, past the queue";
  EXPECT_EQ(fakes[draw2d::overlay_list_clear].count(), 1u);
  const Fake& ov = fakes[draw2d::overlay_list_set_float];
  ASSERT_EQ(ov.count(), 1u);
  EXPECT_EQ(ov.call(0).arg(0), 20u);
  EXPECT_EQ(farg(ov.call(0), 0), 7.0f);
  EXPECT_EQ(cues, std::vector<std::string>{"start"});
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
}

TEST_F(Stage10LifeTest, CreateTakesThePlayersAsTheyStand) {
  struct Case {
    int32_t s0, s1;
    uint8_t partner, a0, a1, shared;
  };
  // State 1 counts as in play, 0 and 2 do not. In the cases with a partner byte, player 1 is left
  // out of the active bytes although its state is 1, and the shared flag is set. The flag is
  // stored as 1 and not as the byte itself, as the case with 7 shows.
  const Case cases[] = {{1, 1, 0, 1, 1, 0}, {1, 2, 0, 1, 0, 0}, {2, 1, 0, 0, 1, 0},
                        {1, 1, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 7, 1, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s0 << k.s1 << int(k.partner));
    // Clearing the pointer makes create run in full again. The earlier block stays allocated, so
    // the new object has another address and is read through the pointer.
    put_u32(kStage10Object, 0);
    players(k.s0, k.s1, k.partner);
    stage10_create(&c);
    const uint32_t obj = R32(kStage10Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R8(obj + so::kActive), k.a0);
    EXPECT_EQ(R8(obj + so::kActive + 1), k.a1);
    EXPECT_EQ(R8(obj + so::kSharedSlot), k.shared);
  }
}

TEST_F(Stage10LifeTest, AMaskFileThatIsMissingOrShortIsRefusedAndNothingCounts) {
  struct Case {
    const char* name;
    uint32_t handle, data, size;
    bool copied, closed;
  };
  // The copy needs a handle, a data pointer and at least as many bytes as the mask has. When it is
  // refused the mask stays zero as allocated, so no part of a short file is used. The close
  // follows the handle and not the success: a refused file that was opened is closed as well,
  // while a missing one has nothing to close.
  const Case cases[] = {
      {"missing", 0, kMaskData, kStage10MaskSize, false, false},
      {"one byte short", kMaskHandle, kMaskData, kStage10MaskSize - 1, false, true},
      {"empty", kMaskHandle, kMaskData, 0, false, true},
      {"failed read", kMaskHandle, 0, kStage10MaskSize, false, true},
      {"longer: the mask's part", kMaskHandle, kMaskData, kStage10MaskSize + 1, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kStage10Object, 0);
    fakes[sys::file_load].returns(k.handle);
    fakes[sys::file_get_data].returns(k.data);
    mask_size = k.size;
    const size_t closes = fakes[sys::file_close].count();
    std::string log;
    {
      LogCapture cap;
      stage10_create(&c);
      log = cap.text();
    }
    const uint32_t obj = R32(kStage10Object);
    ASSERT_NE(obj, 0u);
    const std::vector<uint8_t> mask = get_bytes(obj + so::kHitMask, kStage10MaskSize);
    if (k.copied) {
      EXPECT_EQ(mask, get_bytes(kMaskData, kStage10MaskSize));
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(mask, std::vector<uint8_t>(kStage10MaskSize, 0));
      EXPECT_NE(log.find("[stage10] hit mask mask "), std::string::npos) << "names the file\n"
                                                                         << log;
    }
    EXPECT_EQ(fakes[sys::file_close].count() - closes, k.closed ? 1u : 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 1u);
    // With a clear mask no shot counts: the stage goes on without hits.
    put_words(obj + so::kFigures + fg::kLeft, {146, 100});
    put_u32(obj + so::kFigures + fg::kState, 2);
    // The shot at (170, 200) looks at row 182, column 31, which is byte 182 x 83 + 31 = 15137 of
    // the mask. 15137 mod 7 is 3, so the copied pattern is opaque there and the shot counts; over
    // a cleared mask the same shot is a miss.
    EXPECT_EQ(stage10_figure_hit_test(&c, 0, 0, 170, 200), k.copied ? 1 : 0);
  }
}

TEST_F(Stage10LifeTest, CreateWithoutTheMovieMakesNoInsets) {
  // The replacement also drops the fake's write to kOpen, so neither the answer nor the record
  // says that the movie is open. The waits stay at five: they do not depend on the movie.
  fakes[sys::build_resource_path].returns(0);
  stage10_create(&c);
  EXPECT_TRUE(insets.empty());
  for (uint32_t t = 0; t < 8; ++t) EXPECT_EQ(R32(fig(t) + fg::kMovieTexture), 0u);
  EXPECT_EQ(fakes[sys::texture_attach_movie_checked].count(), 0u);
  EXPECT_EQ(fakes[sys::wait_idle_frames].count(), 5u);
}

TEST_F(Stage10LifeTest, CreateKeepsAnExistingObjectAndSurvivesAFailedAllocation) {
  // A non-zero pointer is kept without a new allocation. The running flag is set in this case and
  // also after a failed allocation, where the object stays 0. The frame routine answers 1 without
  // an object, so a stage that could not be created ends on its first frame.
  put_u32(kStage10Object, 0x80123450);
  stage10_create(&c);
  EXPECT_EQ(R32(kStage10Object), 0x80123450u);
  EXPECT_TRUE(heap.allocs.empty());
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  put_u32(kStage10Object, 0);
  put_u8(scenes::kStageRunning, 0);
  heap.fail = true;
  stage10_create(&c);
  EXPECT_EQ(R32(kStage10Object), 0u);
  EXPECT_EQ(fakes[draw2d::texture_load].count(), 0u);
  EXPECT_EQ(fakes[sys::file_load].count(), 0u);
  EXPECT_TRUE(cues.empty());
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
}

TEST_F(Stage10LifeTest, DestroyPaysThePlayersInPlayAndGivesEverythingBack) {
  stage10_create(&c);
  ASSERT_EQ(R32(kStage10Object), kObj);
  put_u8(kObj + so::kActive + 1, 0);
  put_u8(kObj + so::kSharedSlot, 1);  // the byte after the two is no third player
  // Player 1 has points but its active byte is 0, so they are not paid. Payment reads the active
  // bytes at the time of the destroy and not the player records that create looked at.
  put_words(kObj + so::kPoints, {700, 900});
  put_u32(kObj + so::kMovie + mr::kCloseHook, 0x80001234);
  stage10_destroy(&c);
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 700}}))
      << "slot 1's points are not paid to a player out of play";
  std::vector<uint32_t> released;
  for (const FakeCall& k : fakes[draw2d::texture_release].calls()) released.push_back(k.arg(0));
  // The insets go first, in figure order and without the one that failed, and the picture goes
  // last.
  EXPECT_EQ(released,
            (std::vector<uint32_t>{0x51, 0x52, 0x53, 0x55, 0x56, 0x57, 0x58, kBackground}));
  ASSERT_EQ(fakes[sys::object_call_hook].count(), 1u);
  EXPECT_EQ(fakes[sys::object_call_hook].call(0).arg(0), kObj + so::kMovie);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, kObj);
  EXPECT_EQ(heap.frees[0].category, 5u);
  EXPECT_EQ(R32(kStage10Object), 0u);
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
}

TEST_F(Stage10LifeTest, DestroyWithoutThePictureOnlyFreesTheObject) {
  // With no picture handle, destroy leaves out the texture releases and the movie's hook, but it
  // still pays the players, frees the object and sets the effect lists back. The two configure
  // calls are one from create and one from destroy, and the two payments counted further down are
  // those of the two players in play.
  fakes[draw2d::texture_load].returns(0);
  stage10_create(&c);
  stage10_destroy(&c);
  EXPECT_EQ(fakes[draw2d::texture_release].count(), 0u);
  EXPECT_EQ(fakes[sys::object_call_hook].count(), 0u);
  EXPECT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(fakes[effects::effect_lists_configure].count(), 2u);
  // Without an object the destroy only clears the created flag.
  put_u8(scenes::kStageRunning, 1);
  stage10_destroy(&c);
  EXPECT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(fakes[effects::effect_lists_configure].count(), 2u);
  EXPECT_EQ(fakes[play::player_add_score].count(), 2u);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
}

// ---- The frame ----

class Stage10RootTest : public Stage10Test {
 protected:
  void SetUp() override {
    Stage10Test::SetUp();
    put_f32(kObj + so::kTimeLeft, 30.0f);
    put_u8(kObj + so::kActive, 1);
    put_u8(kObj + so::kActive + 1, 1);
    // The stage's own routines are faked here along with the drawing. These tests cover the frame
    // routine by itself: the order of its calls, the search for a figure under a shot, and the
    // scoring that follows from whatever the faked hit test answers.
    fakes.add({effects::particle_system_update, stage10_queue_step, stage10_figure_update,
               draw2d::draw2d_flush, effects::stage_effects_draw, stage10_marks_draw,
               stage10_schedule_step, draw2d::screen_quad_add, draw2d::overlay_list_draw,
               draw2d::overlay_list_add, draw2d::overlay_list_clear, draw2d::overlay_list_set_float,
               stage10_mark_add, stage10_setup_fill});
    // Sample k lies k pixels right of the aim point.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      EXPECT_EQ(float(t->f[1][0]), 4.0f);
      W32(t->r[6], t->r[3] + t->r[5]);
      W32(t->r[7], t->r[4]);
    });
    // The figure `hit_figure` answers `hit_result` at x = `hit_x`.
    fakes[stage10_figure_hit_test].body([this](Ctx* t) {
      // The fake notes each question and gives a non-zero answer for one figure at one x. The
      // length of `tested` then tells how far the search went before it stopped.
      tested.push_back({t->r[3], t->r[4], int32_t(t->r[5])});
      t->r[3] = t->r[4] == hit_figure && int32_t(t->r[5]) == hit_x ? uint32_t(hit_result) : 0;
    });
  }
  void shoot(uint32_t p, int32_t x, int32_t y, int32_t trigger = 1) { shoot_at(p, x, y, trigger); }
  struct Tested {
    uint32_t slot, figure;
    int32_t x;
    bool operator==(const Tested&) const = default;
  };
  std::vector<Tested> tested;
  // There is no figure 99, so a test that sets nothing gets misses.
  uint32_t hit_figure = 99;
  int32_t hit_x = 0, hit_result = 0;
};

TEST_F(Stage10RootTest, TheFrameDrawsTheRowsBackToFront) {
  fake_call_order().clear();
  EXPECT_EQ(stage10_update(&c, 0.25f), 0u);
  EXPECT_EQ(RF32(kObj + so::kTimeLeft), 29.75f);
  using namespace draw2d;
  using namespace effects;
  const uint32_t q = quad2d_add_colour, fu = stage10_figure_update, fl = draw2d_flush,
                 fx = stage_effects_draw, pf = text::screen_printf;
  // The order carries meaning. The queue step comes before the figures, so a request that falls
  // due moves in the same frame; the scheduler comes after them, so what it asks for waits for the
  // next frame. The figures of a row are followed by the strip in front of them, a flush and the
  // effects of that layer, which puts the sparks of one row behind the figures of the next.
  const std::vector<uint32_t> want = {particle_system_update,
                                      stage10_queue_step,
                                      q,
                                      fu,
                                      fu,
                                      fu,
                                      q,
                                      fl,
                                      fx,
                                      fu,
                                      fu,
                                      q,
                                      fl,
                                      fx,
                                      fu,
                                      fu,
                                      fu,
                                      q,
                                      fl,
                                      fx,
                                      stage10_marks_draw,
                                      pf,
                                      stage10_schedule_step,
                                      screen_quad_add,
                                      screen_quad_add,
                                      pf,
                                      pf,
                                      overlay_list_draw};
  EXPECT_EQ(fake_call_order(), want);
  std::vector<uint32_t> figures, layers;
  for (const FakeCall& k : fakes[stage10_figure_update].calls()) {
    figures.push_back(k.arg(0));
    EXPECT_EQ(farg(k, 0), 0.25f);
  }
  for (const FakeCall& k : fakes[stage_effects_draw].calls()) layers.push_back(k.arg(0));
  EXPECT_EQ(figures, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(layers, (std::vector<uint32_t>{1, 2, 3}));
  // The strips overlap on the screen. The second starts at y 224, above the back row's rail at
  // 233, and comes after figures 0 to 2, so it lies over what hangs below that rail. The third,
  // from 293, does the same for the rail at 305, and the fourth, from 402, for the one at 418.
  EXPECT_EQ(quads,
            (std::vector<Quad>{{0, 0, 640, 233, kBackground, 0, 0, 640, 233, 0xFF, 0, 0},
                               {0, 224, 640, 83, kBackground, 0, 232, 640, 83, 0xFF, 0, 0},
                               {0, 293, 640, 129, kBackground, 0, 315, 640, 129, 0xFF, 0, 0},
                               {0, 402, 640, 68, kBackground, 0, 444, 640, 68, 0xFF, 0, 0}}));
  for (const FakeCall& k : fakes[draw2d_flush].calls()) EXPECT_EQ(k.arg(0), 0u);
  EXPECT_EQ(fakes[particle_system_update].call(0).arg(0), 0u);
  const Fake& sq = fakes[screen_quad_add];
  EXPECT_EQ(sq.call(0).arg(0), 0u);
  EXPECT_EQ(sq.call(0).arg(1), 0xFF000000u);
  EXPECT_EQ(sq.call(1).arg(0), 0xFF000000u);
  EXPECT_EQ(sq.call(1).arg(1), 0xFF000000u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(farg(sq.call(size_t(i)), 0), 0.0f);
    EXPECT_EQ(farg(sq.call(size_t(i)), 1), float(1 + 2 * i));
    EXPECT_EQ(farg(sq.call(size_t(i)), 2), 640.0f);
    EXPECT_EQ(farg(sq.call(size_t(i)), 3), float(2 + 2 * i));
  }
  EXPECT_EQ(farg(fakes[overlay_list_draw].call(0), 0), 0.25f);
}

TEST_F(Stage10RootTest, TheClockAndThePointsOfThePlayersInPlayAreShown) {
  put_f32(kImgS10TextY, 0.3f);
  put_f32(kImgS10Spread, 100.3f);
  put_f32(kObj + so::kTimeLeft, 12.75f);
  put_words(kObj + so::kPoints, {1200, 300});
  put_u8(kObj + so::kActive + 1, 0);
  stage10_update(&c, 0.25f);
  const Fake& pf = fakes[text::screen_printf];
  ASSERT_EQ(pf.count(), 2u);
  const uint32_t colour[2] = {0xFFFFFFFFu, 0xFFFF0000u};
  const int32_t value[2] = {12, 1200};
  // Positions are fractions of the view width: 1 x 640 for the clock and 0.25 x 640 = 160 for
  // player 0. The clock is reduced before it is shown and then truncated, so 12.75 less 0.25 is
  // printed as 12.
  const float x[2] = {640.0f, 160.0f};
  for (size_t i = 0; i < 2; ++i) {
    const FakeCall& k = pf.call(i);
    EXPECT_EQ(k.arg(0), 4u);
    EXPECT_EQ(k.arg(1), colour[i]);
    EXPECT_EQ(k.arg(2), 1u);
    EXPECT_EQ(k.arg(3), kStage10FmtNumber);
    EXPECT_EQ(int32_t(k.arg(4)), value[i]);
    EXPECT_EQ(farg(k, 0), x[i]);
    EXPECT_EQ(f32_bits(farg(k, 1)), 0x422ECCCCu);  // 0.3 x 480 rounded, less 100.3
    EXPECT_EQ(farg(k, 2), 1.0f);
    EXPECT_EQ(farg(k, 3), 0.0f);
  }
  put_u8(kObj + so::kActive + 1, 1);
  stage10_update(&c, 0.25f);
  // The first frame printed two texts and this one prints three, so the last of them, index 4,
  // holds player 1's points at 0.75 x 640 = 480.
  ASSERT_EQ(pf.count(), 5u);
  EXPECT_EQ(pf.call(4).arg(1), 0xFF0000FFu);
  EXPECT_EQ(int32_t(pf.call(4).arg(4)), 300);
  EXPECT_EQ(farg(pf.call(4), 0), 480.0f);
}

TEST_F(Stage10RootTest, AShotTriesTheSamplesInOrderAndTheFiguresInIndexOrder) {
  struct Case {
    const char* name;
    uint32_t figure;
    int32_t sample, result;
    size_t tests;
    int32_t points, good, penalty;
    uint32_t streak_after;
    int32_t overlay_x;
    bool marked;
  };
  // Player 0 starts with 800 points and a run of 2 (best 2).
  const Case cases[] = {
      {"plain hit, first sample", 2, 0, 1, 3, 1100, 1, 0, 3, 100, false},
      {"plain hit, fourth sample", 0, 3, 1, 25, 1100, 1, 0, 3, 103, false},
      {"movie hit", 7, 8, -1, 72, 300, 0, 1, 0, 108, true},
      {"miss", 99, 0, 0, 72, 800, 0, 0, 0, 100, false},
      {"an answer of 2 is no hit", 4, 1, 2, 13, 800, 0, 0, 0, 100, false},
  };
  // Nine samples with eight figures make 72 questions for a miss. The samples form the outer loop:
  // figure 0 at the fourth sample comes after 3 x 8 refusals, as question 25. An answer other than
  // 0 ends the search, but 1 and -1 are the ones that score. The 2 from figure 4 at the second
  // sample stops it after 8 + 5 = 13 questions and is then treated as a miss, which breaks the
  // run.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_words(kObj + so::kPoints, {800, 0});
    put_words(kObj + so::kStreak, {(2u << 16) | 2u, 0});
    put_words(kObj + so::kPenaltyHits, {0, 0});
    tested.clear();
    hit_figure = k.figure;
    hit_x = 100 + k.sample;
    hit_result = k.result;
    shoot(0, 100, 200);
    // Player 1 is in play and aims at the screen, but a trigger value of 2 does not start a
    // search. The check on `tested` below would show its questions otherwise, since it expects
    // slot 0 throughout.
    shoot(1, 0, 0, 2);  // held, not pulled: no shot
    const size_t marks = fakes[stage10_mark_add].count();
    const size_t adds = fakes[draw2d::overlay_list_add].count();
    stage10_update(&c, 0.25f);
    ASSERT_EQ(tested.size(), k.tests);
    for (size_t i = 0; i < tested.size(); ++i)
      EXPECT_EQ(tested[i], (Tested{0, uint32_t(i % 8), 100 + int32_t(i / 8)}));
    EXPECT_EQ(points(0), k.points);
    EXPECT_EQ(R16(kObj + so::kGoodHits), uint32_t(k.good));
    EXPECT_EQ(R16(kObj + so::kPenaltyHits), uint32_t(k.penalty));
    EXPECT_EQ(streak(0), k.streak_after);
    // A hit adds 300 points and 1 to the run, and a penalty takes 500. A penalty or a miss sets
    // the run to 0 but leaves the best run at the 2 it had, so the best changes when the current
    // run passes it.
    EXPECT_EQ(best(0), std::max(2u, k.streak_after));
    ASSERT_EQ(fakes[draw2d::overlay_list_add].count() - adds, 1u);
    const FakeCall& ov = fakes[draw2d::overlay_list_add].calls().back();
    // The overlay goes to the sample that scored, 103 for the fourth one, and to the aim point
    // itself when nothing did. One is added per shot and not one per sample.
    EXPECT_EQ(int32_t(ov.arg(0)), k.overlay_x);
    EXPECT_EQ(ov.arg(1), 200u);
    EXPECT_EQ(ov.arg(2), 0u);
    EXPECT_EQ(fakes[stage10_mark_add].count() - marks, k.marked ? 1u : 0u);
    if (k.marked) {
      const FakeCall& m = fakes[stage10_mark_add].calls().back();
      EXPECT_EQ(m.arg(0), 1u);
      EXPECT_EQ(int32_t(m.arg(1)), 108);
      EXPECT_EQ(m.arg(2), 200u);
    }
    put_u16(kObj + so::kGoodHits, 0);
  }
}

TEST_F(Stage10RootTest, PenaltiesNeverTakeThePointsBelowZero) {
  hit_figure = 1;
  hit_x = 50;
  hit_result = -1;
  // The subtraction stops at 0: 300 - 500 leaves 0, while 501 - 500 leaves 1. The penalty counter
  // goes up in all four cases, also where fewer than 500 points could be taken, and the result
  // rows use that counter.
  const std::pair<int32_t, int32_t> cases[] = {{300, 0}, {500, 0}, {501, 1}, {800, 300}};
  for (auto [before, after] : cases) {
    put_words(kObj + so::kPoints, {0, uint32_t(before)});
    shoot(1, 50, 60);
    stage10_update(&c, 0.25f);
    EXPECT_EQ(points(1), after) << before;
    EXPECT_EQ(fakes[stage10_mark_add].calls().back().arg(0), 0u) << "player 1's mark";
  }
  EXPECT_EQ(R16(kObj + so::kPenaltyHits + 2), 4u);
}

TEST_F(Stage10RootTest, RunsOfGoodHitsMakeTheBestStreak) {
  hit_figure = 5;
  hit_x = 10;
  // The run goes 1, 2, 3, then the miss sets it to 0 and the last hit makes it 1, while the best
  // stays at 3. Points and good hits are not touched by the miss: four hits make 1200.
  for (int32_t r : {1, 1, 1, 0, 1}) {
    hit_result = r;
    shoot(0, 10, 10);
    stage10_update(&c, 0.25f);
  }
  EXPECT_EQ(streak(0), 1u);
  EXPECT_EQ(best(0), 3u);
  EXPECT_EQ(points(0), 1200);
  EXPECT_EQ(R16(kObj + so::kGoodHits), 4u);
}

TEST_F(Stage10RootTest, ASharedGunScoresIntoSlotZeroButMissesBreakTheirOwnRun) {
  put_u8(kObj + so::kActive + 1, 0);
  put_u8(kObj + so::kSharedSlot, 1);
  // With the shared flag set, player 1's trigger is tried as slot 0, and the points and the run of
  // a hit go there: 4 becomes 5. The overlay still gets the shooter's number, 1. A miss is entered
  // under the shooter's own slot, so it clears the run of 6 in slot 1 and not the one that the
  // hits build up in slot 0.
  put_words(kObj + so::kStreak, {(4u << 16) | 4u, (6u << 16) | 6u});
  hit_figure = 0;
  hit_x = 300;
  hit_result = 1;
  shoot(1, 300, 40);
  stage10_update(&c, 0.25f);
  EXPECT_EQ(tested.front().slot, 0u);
  EXPECT_EQ(points(0), 300);
  EXPECT_EQ(points(1), 0);
  EXPECT_EQ(streak(0), 5u);
  EXPECT_EQ(fakes[draw2d::overlay_list_add].calls().back().arg(2), 1u);
  hit_result = 0;
  shoot(1, 300, 40);
  stage10_update(&c, 0.25f);
  EXPECT_EQ(streak(0), 5u) << "slot 0's run goes on";
  EXPECT_EQ(streak(1), 0u);
  EXPECT_EQ(best(1), 6u);
  // Without the shared gun a player out of play does not shoot.
  put_u8(kObj + so::kSharedSlot, 0);
  tested.clear();
  shoot(1, 300, 40);
  stage10_update(&c, 0.25f);
  EXPECT_TRUE(tested.empty());
}

TEST_F(Stage10RootTest, TheFrameThatEndsTheClockFinishesTheStage) {
  // The clock is reduced first and tested afterwards, and a value below 0 is what ends the stage.
  // 0.25 - 0.25 = 0 is therefore still a frame of play that returns 0, and the next one, at -0.25,
  // returns 1.
  put_f32(kObj + so::kTimeLeft, 0.25f);
  EXPECT_EQ(stage10_update(&c, 0.25f), 0u) << "0 is still on the clock";
  const size_t texts_before = fakes[text::screen_printf].count();
  size_t clocks = 0;
  for (const FakeCall& k : fakes[text::screen_printf].calls()) clocks += k.arg(1) == 0xFFFFFFFFu;
  EXPECT_EQ(clocks, 1u) << "the clock shows its 0";
  shoot(0, 100, 100);
  hit_figure = 0;
  hit_x = 100;
  hit_result = 1;
  // The end leaves no mark of its own: a second call finds the clock below 0 again, fills the rows
  // again and returns 1 again. The figures and the scheduler are stepped in these frames too,
  // while the shots, the texts and the overlay drawing are left out.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(stage10_update(&c, 0.25f), 1u);
    EXPECT_TRUE(tested.empty()) << "no shots after the end";
    EXPECT_EQ(fakes[text::screen_printf].count(), texts_before);
    EXPECT_EQ(fakes[stage10_setup_fill].count(), size_t(frame + 1));
    EXPECT_EQ(R8(flow::kLoopFrameFlag), 1u);
    const FakeCall& ov = fakes[draw2d::overlay_list_set_float].calls().back();
    EXPECT_EQ(ov.arg(0), 0u);
    EXPECT_EQ(farg(ov, 0), 0.0f);
    EXPECT_EQ(fakes[draw2d::overlay_list_clear].count(), size_t(frame + 1));
    EXPECT_EQ(fakes[stage10_schedule_step].count(), size_t(frame + 2));
    EXPECT_EQ(fakes[stage10_figure_update].count(), size_t(8 * (frame + 2)));
  }
  EXPECT_EQ(fakes[draw2d::overlay_list_draw].count(), 1u);
  EXPECT_EQ(RF32(kObj + so::kTimeLeft), -0.5f);
  put_u32(kStage10Object, 0);
  EXPECT_EQ(stage10_update(&c, 0.25f), 1u);
  EXPECT_EQ(fakes[stage10_setup_fill].count(), 2u);
}

// ---- Start queue, waves and the scheduler ----

class Stage10QueueTest : public Stage10Test {
 protected:
  void SetUp() override {
    Stage10Test::SetUp();
    // The add refuses a request that would not be finished when the clock ends, so a clock left at
    // 0 would make it refuse the requests in these tests.
    put_f32(kObj + so::kTimeLeft, 60.0f);
  }
  // Writes a request directly, past the checks of the add. That allows slots such as 8 or 9, which
  // the add does not accept, and puts a request into a chosen place so that the order in which the
  // step serves them is known.
  static void request(uint32_t i, int8_t t, float delay, uint32_t s = 1, float move = 2.0f,
                      float hold = 3.0f) {
    put_u8(req(i) + rq::kSlot, uint8_t(t));
    put_floats(req(i) + rq::kDelay, {delay, move, hold});
    put_u32(req(i) + rq::kState, s);
  }
  // The queue adds the scheduler asks for: each figure and its bob flag, each accepted.
  void record_adds(std::vector<uint32_t>& added, std::vector<int32_t>& bobs) {
    fakes[stage10_queue_add].body([&added, &bobs](Ctx* t) {
      added.push_back(t->r[3]);
      bobs.push_back(int32_t(t->r[4]));
      t->r[3] = 1;
    });
  }
};

TEST_F(Stage10QueueTest, AddFillsTheFirstFreeRequest) {
  // The answer is 1 for a stored request, 0 when there is no free place and -1 when the request is
  // refused. The third argument is the bob flag and sets the state the figure starts in: 0 gives
  // state 1, and another value, -7 included, gives state 4.
  EXPECT_EQ(stage10_queue_add(&c, 3, 0, 1.0f, 2.0f, 3.0f), 1);
  EXPECT_EQ(stage10_queue_add(&c, 5, -7, 0.5f, 0.25f, 0.125f), 1);
  EXPECT_EQ(RS8(req(0) + rq::kSlot), 3);
  EXPECT_EQ(RF32(req(0) + rq::kDelay), 1.0f);
  EXPECT_EQ(RF32(req(0) + rq::kMoveTime), 2.0f);
  EXPECT_EQ(RF32(req(0) + rq::kHoldTime), 3.0f);
  EXPECT_EQ(R32(req(0) + rq::kState), 1u);
  EXPECT_EQ(RS8(req(1) + rq::kSlot), 5);
  EXPECT_EQ(R32(req(1) + rq::kState), 4u) << "any bob flag but 0";
  put_u8(req(0) + rq::kSlot, 0x80);  // any negative slot is free
  EXPECT_EQ(stage10_queue_add(&c, 7, 1, 0.0f, 1.0f, 1.0f), 1);
  EXPECT_EQ(RS8(req(0) + rq::kSlot), 7);
  // The last free request is taken; with all sixteen busy there is no place, whatever the
  // bytes past the queue (the first mark's) hold.
  for (uint32_t i = 0; i < kStage10Requests - 1; ++i) put_u8(req(i) + rq::kSlot, 1);
  put_u8(req(kStage10Requests) + rq::kSlot, 0xFF);
  EXPECT_EQ(stage10_queue_add(&c, 2, 0, 0.0f, 1.0f, 1.0f), 1);
  EXPECT_EQ(RS8(req(kStage10Requests - 1) + rq::kSlot), 2);
  EXPECT_EQ(stage10_queue_add(&c, 2, 0, 0.0f, 1.0f, 1.0f), 0);
  EXPECT_EQ(R8(req(kStage10Requests) + rq::kSlot), 0xFFu);
}

TEST_F(Stage10QueueTest, AddRefusesWhatDoesNotFitOrHasNoPlace) {
  struct Case {
    const char* name;
    uint32_t figure;
    float time_left;
    bool object;
    int32_t want;
    float delay = 1.0f, move = 2.0f, hold = 3.0f;
  };
  // The request's run: 1 + 2 + 3, plus the margin of 1. Summed left to right in single,
  // 2.4 + 1 + 3.8 + 1 is 8.2f; any other grouping gives the next float up.
  const Case cases[] = {
      {"fits exactly", 4, 7.0f, true, 1},
      {"a little short", 4, 6.99f, true, -1},
      {"figure 8", 8, 60.0f, true, -1},
      {"low byte 5", 0x105, 60.0f, true, 1},
      {"no object", 4, 60.0f, false, -1},
      {"fits exactly, summed in order", 4, 8.2f, true, 1, 2.4f, 1.0f, 3.8f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(req(0) + rq::kSlot, 0xFF);
    // The clock may equal the sum: 7.0 is accepted for 1 + 2 + 3 + 1, and 6.99 is not. In the last
    // case the sum runs 3.4, 7.2, 8.2, and a sum one float higher would already be more than the
    // clock of 8.2 and turn the answer into -1.
    put_f32(kObj + so::kTimeLeft, k.time_left);
    put_u32(kStage10Object, k.object ? kObj : 0);
    // The call goes through the address with a whole word for the figure, so 0x105 arrives uncut
    // and the routine itself has to reduce it to its low byte, 5.
    EXPECT_EQ(call<int32_t>(&c, stage10_queue_add.addr, k.figure, 0u, k.delay, k.move, k.hold),
              k.want);
    EXPECT_EQ(RS8(req(0) + rq::kSlot), k.want == 1 ? int8_t(k.figure & 0xFF) : -1);
  }
  put_u32(kStage10Object, kObj);
  put_f32(kObj + so::kTimeLeft, 60.0f);
  // Only the last of the sixteen free: it is taken; then none is.
  for (uint32_t i = 0; i + 1 < kStage10Requests; ++i) put_u8(req(i) + rq::kSlot, 2);
  EXPECT_EQ(stage10_queue_add(&c, 6, 0, 0.0f, 1.0f, 1.0f), 1);
  EXPECT_EQ(RS8(req(kStage10Requests - 1) + rq::kSlot), 6);
  EXPECT_EQ(stage10_queue_add(&c, 1, 0, 0.0f, 1.0f, 1.0f), 0);
}

TEST_F(Stage10QueueTest, DueRequestsStartTheirFiguresAndBusyOnesAreDropped) {
  // A request is due when its delay is used up, equality included, so 0.5 less 0.5 starts in this
  // step. A due request is freed whether or not its figure could start: a busy figure costs the
  // request and does not postpone it. Figure 1 is also kept down while figure 6 is active, even if
  // both come due in one step, because the requests are served in order and 6 has started by then.
  request(0, 2, 0.5f, 4, 0.75f, 1.25f);  // due this frame
  request(1, 3, 0.75f);                  // counted down
  request(2, 6, 0.25f);                  // 6 and 1 due together: 6 starts, 1 is dropped
  request(3, 1, 0.0f);
  request(4, 4, 0.5f);  // figure 4 is busy: dropped
  state(4, 3, 0.5f, 9.0f, 9.0f);
  state(2, 0, 7.0f);
  put_u8(fig(2) + fg::kIsMovie, 1);  // no movie open: left as it is
  stage10_queue_step(&c, 0.5f);
  EXPECT_EQ(RS32(fig(2) + fg::kState), 4);
  EXPECT_EQ(RF32(fig(2) + fg::kStateTime), 0.0f);
  EXPECT_EQ(RF32(fig(2) + fg::kMoveTime), 0.75f);
  EXPECT_EQ(RF32(fig(2) + fg::kHoldTime), 1.25f);
  EXPECT_EQ(RS8(fig(2) + fg::kIsMovie), 1);
  EXPECT_EQ(RS8(req(1) + rq::kSlot), 3);
  EXPECT_EQ(RF32(req(1) + rq::kDelay), 0.25f);
  EXPECT_EQ(RS32(fig(6) + fg::kState), 1);
  EXPECT_EQ(RS32(fig(1) + fg::kState), 0);
  EXPECT_EQ(RS32(fig(4) + fg::kState), 3);
  EXPECT_EQ(RF32(fig(4) + fg::kMoveTime), 9.0f);
  for (uint32_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(RS8(req(i) + rq::kSlot), -1) << i;
  // With no movie open the step takes no random draw and leaves the movie flag as it was, which is
  // why figure 2 still has its 1.
  EXPECT_EQ(fakes[crt::rand].count(), 0u);
  // With figure 6 up, figure 1 waits its turn the other way round too.
  request(5, 1, 0.0f);
  stage10_queue_step(&c, 0.5f);
  EXPECT_EQ(RS32(fig(1) + fg::kState), 0);
  // A slot byte of 8 or more (never queued by the add) starts nothing.
  request(6, 9, 0.0f);
  stage10_queue_step(&c, 0.5f);
  EXPECT_EQ(RS8(req(6) + rq::kSlot), -1);
  // The last of the sixteen requests is served too.
  request(kStage10Requests - 1, 0, 0.0f);
  stage10_queue_step(&c, 0.5f);
  EXPECT_EQ(RS32(fig(0) + fg::kState), 1);
  EXPECT_EQ(RS8(req(kStage10Requests - 1) + rq::kSlot), -1);
  // Slot 8 is no figure: the idle words where a ninth would lie (the mask's) stay as they are.
  const uint32_t f8 = kObj + so::kFigures + 8 * fg::kSize;
  request(7, 8, 0.0f);
  stage10_queue_step(&c, 0.5f);
  EXPECT_EQ(R32(f8 + fg::kState), 0u);
  EXPECT_EQ(R32(f8 + fg::kMoveTime), 0u);
  EXPECT_EQ(RS8(req(7) + rq::kSlot), -1);
  // The bytes past the sixteenth request (the first mark's) were never read as one.
  EXPECT_EQ(R8(req(kStage10Requests) + rq::kSlot), 0u);
}

TEST_F(Stage10QueueTest, WithTheMovieOpenOneStartInEightIsAMovieFigure) {
  put_u32(kObj + so::kMovie + mr::kOpen, 1);
  request(0, 0, 0.0f);
  request(1, 5, 0.0f);
  put_u8(fig(5) + fg::kIsMovie, 1);
  // Once the movie is open each start takes one draw, and low three bits of 0 make a movie figure:
  // 0x7FF8 does, 0x7FF9 does not. The flag is written both ways, so the 1 that figure 5 had from
  // before is cleared.
  rands.assign({0x7FF8, 0x7FF9});
  stage10_queue_step(&c, 0.25f);
  EXPECT_EQ(RS8(fig(0) + fg::kIsMovie), 1);
  EXPECT_EQ(RS8(fig(5) + fg::kIsMovie), 0);
  EXPECT_TRUE(rands.empty());
}

TEST_F(Stage10QueueTest, WavesQueueSevenFiguresInTheirPatternOrder) {
  std::vector<uint32_t> slots;
  std::vector<float> delays;
  std::vector<int32_t> bobs;
  // The fake answers 0, as a full queue would, and the wave still asks for all seven figures. It
  // does not stop at the first one that finds no place.
  fakes[stage10_queue_add].body([&](Ctx* t) {
    slots.push_back(t->r[3]);
    bobs.push_back(int32_t(t->r[4]));
    delays.push_back(float(t->f[1][0]));
    EXPECT_EQ(float(t->f[2][0]), 1.5f);
    EXPECT_EQ(float(t->f[3][0]), 2.5f);
    t->r[3] = 0;
  });
  const std::vector<uint32_t> orders[8] = {
      {0, 1, 2, 3, 4, 5, 7}, {7, 6, 5, 4, 3, 2, 0}, {0, 3, 5, 6, 7, 4, 2}, {2, 4, 7, 6, 5, 3, 0},
      {5, 3, 0, 1, 2, 4, 7}, {7, 4, 2, 1, 0, 3, 5}, {0, 1, 2, 3, 4, 5, 7}, {5, 6, 7, 3, 4, 0, 2}};
  // Patterns 0 to 5 start one figure per step of 0.5. Patterns 6 and 7 start them in groups of
  // three, two and two, so the last group comes at 1 instead of 3.
  const std::vector<float> even = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3};
  const std::vector<float> grouped = {0, 0, 0, 0.5f, 0.5f, 1, 1};
  for (uint8_t p = 0; p < 8; ++p) {
    SCOPED_TRACE(int(p));
    slots.clear();
    delays.clear();
    bobs.clear();
    // Bob chance 0.5: a draw below half the range bobs.
    rands.assign({0x3FFF, 0x4000, 0, 0x7FFF, 0xBFFF, 0x8000, 1});
    // One draw per figure decides the bob, with the low fifteen bits over 32768 compared with the
    // chance. 0x3FFF is just under 0.5 and bobs, 0x4000 is exactly 0.5 and does not, and 0xBFFF
    // acts like 0x3FFF.
    stage10_wave_queue(&c, p, 1.5f, 2.5f, 0.5f, 0.5f);
    EXPECT_EQ(slots, orders[p]);
    EXPECT_EQ(delays, p < 6 ? even : grouped);
    EXPECT_EQ(bobs, (std::vector<int32_t>{1, 0, 1, 0, 1, 1, 1}));
    EXPECT_EQ(
        std::count(slots.begin(), slots.end(), 1u) + std::count(slots.begin(), slots.end(), 6u), 1)
        << "figures 1 and 6 never in one wave";
  }
  // With a scale of 1 / 32767 the draw's product rounds to single before the test: 0x3FFC
  // scales to 0x3EFFF200 (a little less in double), which is the chance itself: no bob.
  put_f32(kImgS10RandScale, 1.0f / 32767);
  bobs.clear();
  rands.assign({0x3FFC, 0x3FFC, 0x3FFC, 0x3FFC, 0x3FFC, 0x3FFC, 0});
  stage10_wave_queue(&c, 0, 1.5f, 2.5f, 0.5f, std::bit_cast<float>(0x3EFFF200u));
  EXPECT_EQ(bobs, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1}));
  put_f32(kImgS10RandScale, 1.0f / 32768);
  slots.clear();
  stage10_wave_queue(&c, 8, 1.5f, 2.5f, 0.5f, 0.5f);
  EXPECT_TRUE(slots.empty());
  call<void>(&c, stage10_wave_queue.addr, 0x107u, 1.5f, 2.5f, 0.5f, 0.5f);  // the low byte
  EXPECT_EQ(slots, orders[7]);
  slots.clear();
  put_u32(kStage10Object, 0);
  stage10_wave_queue(&c, 0, 1.5f, 2.5f, 0.5f, 0.5f);
  EXPECT_TRUE(slots.empty());
}

TEST_F(Stage10QueueTest, TheSchedulerStartsAFigureWhenItsTimerRunsOut) {
  std::vector<uint32_t> added;
  std::vector<std::pair<float, float>> times;
  fakes[stage10_queue_add].body([&](Ctx* t) {
    added.push_back(t->r[3]);
    EXPECT_EQ(int32_t(t->r[4]), 0);
    EXPECT_EQ(float(t->f[1][0]), 0.0f);
    times.push_back({float(t->f[2][0]), float(t->f[3][0])});
    t->r[3] = uint32_t(-1);  // refused: the cue is played all the same
  });
  put_f32(kObj + so::kTimeLeft, 30.0f);
  put_u8(kObj + so::kActive, 1);
  put_u8(kObj + so::kActive + 1, 1);
  // The draws are used in a fixed order: length, share of the move, figure, re-arm, re-arm
  // fraction. A share draw high enough would insert a bob draw before the figure, and a busy
  // figure would lead to another figure draw. Neither happens here, so five are enough.
  rands.assign({0x4000, 0, 2, 1, 0});
  stage10_schedule_step(&c, 0.25f);
  EXPECT_EQ(added, std::vector<uint32_t>{2});
  // Time 30 of 60: base 1 + 2 x 30 / 60 = 2; length (0.5 + 0.5 x 0.5) x 2 = 1.5, half of it
  // moving.
  EXPECT_EQ(times.back(), std::make_pair(0.75f, 0.75f));
  EXPECT_EQ(R32(fig(2) + fg::kVoice), 0x901u);
  EXPECT_EQ(cues, std::vector<std::string>{"spawn"});
  // Re-armed: (1 + 0.75 x 30 / 60) x (0.5 + 0) for two players.
  EXPECT_EQ(RF32(kObj + so::kScheduleTime), 0.6875f);
  EXPECT_TRUE(rands.empty());
  // Counting down draws nothing.
  stage10_schedule_step(&c, 0.25f);
  EXPECT_EQ(RF32(kObj + so::kScheduleTime), 0.4375f);
  EXPECT_EQ(added.size(), 1u);
  // One player: the pace constant of a single player; a draw of 16 re-arms at once.
  put_u8(kObj + so::kActive + 1, 0);
  put_f32(kObj + so::kScheduleTime, 0.25f);
  // Four draws and not five: when the re-arm draw sets the timer to 0 there is no fraction to
  // draw. The figure for the next frame's request can then be chosen as soon as the scheduler runs
  // again.
  rands.assign({0, 0, 5, 16});
  stage10_schedule_step(&c, 0.25f);
  EXPECT_EQ(times.back(), std::make_pair(0.5f, 0.5f)) << "no random share: 0.5 x 2";
  EXPECT_EQ(R32(fig(5) + fg::kVoice), 0x902u);
  EXPECT_EQ(RF32(kObj + so::kScheduleTime), 0.0f);
  put_f32(kObj + so::kScheduleTime, 0.0f);
  rands.assign({0, 0, 5, 1, 0});
  stage10_schedule_step(&c, 0.25f);
  // This is 1 + 0.75 x 30 / 60 = 1.375, taken times 1 for a single player. The pair above had the
  // factor 0.5 and so got 0.6875, which brings its figures twice as often.
  EXPECT_EQ(RF32(kObj + so::kScheduleTime), 1.375f);
}

// base = 1 + (slope x time) / stage time, length = (0.5 + f x hit time) x base, and the re-arm
// (1 + (depth x time) / stage time) x (pair pace + f x depth): with slope 1.3, hit time 0.7,
// depth 0.7, f from 1 / 32767 and 31.4 s left, slope x (time / stage time) or a distributed
// product moves the length by an ulp, and the re-arm likewise. With unit 1.1 and 53.6 s left,
// each product and quotient rounded to single before its sum (the share 0.5 + f x unit as
// well), where one formed in double moves the move time, the hold or the re-arm.
TEST_F(Stage10QueueTest, TheSchedulersTimesRoundInTheirOrder) {
  put_f32(kImgS10PaceSlope, 1.3f);
  put_f32(kImgS10HitTime, 0.7f);
  put_f32(kImgS10DepthFront, 0.7f);
  put_f32(kImgS10RandScale, 1.0f / 32767.0f);
  struct Case {
    float unit, left;
    std::vector<int32_t> rands;  // length, share, the slot, re-arm, re-arm fraction
    uint32_t move, hold, timer;
  };
  // Traced for the second case: the length is (0.5 + 19868 / 32767 x 0.7) x (1 + 1.3 x 53.6 / 60),
  // about 1.998. The share is 0.5 + 9141 / 32767 x 1.1, about 0.807, so the figure moves for about
  // 1.612 and holds for the remaining 0.386. The expected values are bit patterns because another
  // grouping differs in the last bits.
  const Case cases[] = {
      {1.0f, 31.4f, {2, 0, 2, 1, 1}, 0x3ED719DF, 0x3ED719DF, 0x3F2EE5EC},
      {1.1f, 53.6f, {19868, 9141, 2, 1, 14624}, 0x3FCE5A7D, 0x3EC592A8, 0x3FB36A4A},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.left);
    put_f32(kImgS10Unit, k.unit);
    std::vector<std::pair<uint32_t, uint32_t>> times;
    fakes[stage10_queue_add].body([&](Ctx* t) {
      times.push_back({f32_bits(float(t->f[2][0])), f32_bits(float(t->f[3][0]))});
    });
    put_f32(kObj + so::kTimeLeft, k.left);
    put_f32(kObj + so::kScheduleTime, 0.0f);
    put_u8(kObj + so::kActive, 1);
    put_u8(kObj + so::kActive + 1, 1);
    rands.assign(k.rands.begin(), k.rands.end());
    stage10_schedule_step(&c, 0.25f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], std::make_pair(k.move, k.hold));
    EXPECT_EQ(R32(kObj + so::kScheduleTime), k.timer);
    EXPECT_TRUE(rands.empty());
  }
}

TEST_F(Stage10QueueTest, TheSchedulerPicksAFreeFigureInFourDrawsAtMost) {
  std::vector<uint32_t> added;
  std::vector<int32_t> bobs;
  record_adds(added, bobs);
  state(6, 2, 0.0f);  // figure 1 is gated by figure 6
  state(3, 1, 0.0f);
  state(5, 4, 0.0f);
  // Draws: two fractions (the second one makes h 1.5: a bob draw), the bob, the slots, re-arm.
  rands.assign({0, 0x7FFF, 1, 1, 3, 5, 7, 0});
  // Figure 1 is idle itself but barred by figure 6, and 3 and 5 are busy, so 7 is taken at the
  // fourth try. A draw that meets a busy figure is simply repeated; the search does not move on to
  // the neighbouring index.
  stage10_schedule_step(&c, 0.25f);
  EXPECT_EQ(added, std::vector<uint32_t>{7}) << "the fourth draw";
  EXPECT_EQ(bobs, std::vector<int32_t>{1});
  EXPECT_TRUE(cues.empty()) << "a bobbing figure gets no spawn cue";
  EXPECT_TRUE(rands.empty());
  // A share of 0.5 lies below the bob line, so this list has no bob draw and goes straight to the
  // four figure draws. The last 0 is the re-arm draw: it is taken although no figure was found, so
  // the timer is set again after a failed pick as well.
  rands.assign({0, 0, 1, 3, 5, 6, 0});
  put_f32(kObj + so::kScheduleTime, 0.0f);
  stage10_schedule_step(&c, 0.25f);
  EXPECT_EQ(added.size(), 1u) << "four busy figures: nothing this time";
  EXPECT_TRUE(cues.empty());
  EXPECT_TRUE(rands.empty());
}

TEST_F(Stage10QueueTest, TheSchedulersLimitsBelongToTheirSide) {
  std::vector<uint32_t> added;
  std::vector<int32_t> bobs;
  record_adds(added, bobs);
  fakes.add({stage10_wave_queue});
  struct Case {
    const char* name;
    float left;
    std::vector<int32_t> rands;  // length, share, [bob], slots, re-arm, re-arm fraction
    uint32_t figure;
    int32_t bob;
    float timer;  // re-armed: (1 + 0.75 x left / 60) x (1 + 0)
  };
  // Equality falls on the side of the action at both limits: with 10 left the end phase has not
  // begun, and a share of exactly 0.875 asks for the bob draw, which is why that list is one
  // longer. The last case guards index 0, which a test for "found something" could mistake for no
  // figure.
  const Case cases[] = {
      // Exactly at the end phase singles still start.
      {"at the end phase", 10.0f, {0, 0, 2, 1, 0}, 2, 0, 1.125f},
      // A share of 0.5 + 12288 / 32768 is the bob line itself: the bob is drawn.
      {"a share at the bob line", 60.0f, {0, 0x3000, 1, 2, 1, 0}, 2, 1, 1.75f},
      // Figure 0 from the first draw is a free figure like any other.
      {"figure 0 at the first draw", 60.0f, {0, 0, 0, 1, 0}, 0, 0, 1.75f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    added.clear();
    bobs.clear();
    put_f32(kObj + so::kTimeLeft, k.left);
    put_f32(kObj + so::kScheduleTime, 0.0f);
    rands.assign(k.rands.begin(), k.rands.end());
    stage10_schedule_step(&c, 0.25f);
    EXPECT_EQ(added, std::vector<uint32_t>{k.figure});
    EXPECT_EQ(bobs, std::vector<int32_t>{k.bob});
    EXPECT_EQ(RF32(kObj + so::kScheduleTime), k.timer);
    EXPECT_TRUE(rands.empty());
  }
  EXPECT_EQ(fakes[stage10_wave_queue].count(), 0u);
}

TEST_F(Stage10QueueTest, LateInTheStageOneWaveComesAndSingleFiguresStop) {
  fakes.add({stage10_queue_add, stage10_wave_queue});
  // The scheduler sees the clock after this frame's subtraction, so it adds dt back to learn where
  // the frame began. 5.25 has not reached 5. At 4.75 the frame began at 5 and the wave comes; at
  // 4.5 it began at 4.75, already past the line, so there is no second wave. In this phase the
  // timer for single figures is set to 4 and reduced to 3.75, and no figure is asked for.
  put_f32(kObj + so::kTimeLeft, 5.25f);
  stage10_schedule_step(&c, 0.25f);  // below the end phase, above the wave line
  EXPECT_EQ(fakes[stage10_wave_queue].count(), 0u);
  EXPECT_EQ(RF32(kObj + so::kScheduleTime), 3.75f) << "held at the spread value";
  EXPECT_EQ(fakes[stage10_queue_add].count(), 0u);
  put_f32(kObj + so::kTimeLeft, 4.75f);  // crossed 5 during this frame
  rands.assign({1});
  stage10_schedule_step(&c, 0.25f);
  const Fake& wave = fakes[stage10_wave_queue];
  ASSERT_EQ(wave.count(), 1u);
  // The draw of 1 picks pattern 7 and the draw of 0 further down picks 6, the two patterns whose
  // figures start in groups. The wave gets a bob chance of 0, so its figures rise directly.
  EXPECT_EQ(wave.call(0).arg(0), 7u);
  EXPECT_EQ(farg(wave.call(0), 0), 0.75f);
  EXPECT_EQ(farg(wave.call(0), 1), 2.5f) << "one player";
  EXPECT_EQ(farg(wave.call(0), 2), 0.5f);
  EXPECT_EQ(farg(wave.call(0), 3), 0.0f);
  put_f32(kObj + so::kTimeLeft, 4.5f);
  // One active player with the shared flag is treated as two for the hold time, 1.5 instead of
  // 2.5, although the active bytes alone would say otherwise.
  put_u8(kObj + so::kSharedSlot, 1);
  stage10_schedule_step(&c, 0.25f);
  EXPECT_EQ(wave.count(), 1u) << "once per crossing";
  put_f32(kObj + so::kTimeLeft, 4.75f);
  rands.assign({0});
  stage10_schedule_step(&c, 0.25f);
  ASSERT_EQ(wave.count(), 2u);
  EXPECT_EQ(wave.call(1).arg(0), 6u);
  EXPECT_EQ(farg(wave.call(1), 1), 1.5f) << "a shared gun plays as a pair";
  EXPECT_EQ(fakes[stage10_queue_add].count(), 0u);
}

// ---- Penalty marks ----

TEST_F(Stage10Test, AMarkTakesTheFirstFreePlace) {
  put_f32(mark(0) + pm::kLife, 2.0f);
  put_f32(mark(1) + pm::kLife, std::numeric_limits<float>::quiet_NaN());
  // A place is taken when its life is above 0, and a NaN is not, so mark 1 counts as free. The 80
  // by 80 mark is centred on the shot: 300 - 40 = 260 and 200 - 40 = 160. It starts with a life of
  // 4.
  stage10_mark_add(&c, 1, 300, 200);
  EXPECT_EQ(RF32(mark(1) + pm::kLife), 4.0f);
  EXPECT_EQ(RS32(mark(1) + pm::kLeft), 260);
  EXPECT_EQ(RS32(mark(1) + pm::kTop), 160);
  EXPECT_EQ(RS32(mark(1) + pm::kWidth), 80);
  EXPECT_EQ(RS32(mark(1) + pm::kHeight), 80);
  EXPECT_EQ(R8(mark(1) + pm::kFirstPlayer), 1u);
  EXPECT_EQ(RF32(mark(0) + pm::kLife), 2.0f);
  call<void>(&c, stage10_mark_add.addr, 0x100u, 50, 50);  // the low byte of the flag
  EXPECT_EQ(R8(mark(2) + pm::kFirstPlayer), 0u);
  EXPECT_EQ(RS32(mark(2) + pm::kLeft), 10);
  put_u32(kStage10Object, 0);
  stage10_mark_add(&c, 1, 0, 0);
  EXPECT_EQ(RF32(mark(3) + pm::kLife), 0.0f);
  // A life of exactly zero is free, the first mark as well as a later one before a negative.
  put_u32(kStage10Object, kObj);
  for (uint32_t i = 0; i < kStage10Marks; ++i) put_f32(mark(i) + pm::kLife, 0.0f);
  stage10_mark_add(&c, 1, 300, 200);
  EXPECT_EQ(RF32(mark(0) + pm::kLife), 4.0f);
  put_f32(mark(1) + pm::kLife, 2.0f);
  put_f32(mark(2) + pm::kLife, 2.0f);
  put_f32(mark(3) + pm::kLife, 0.0f);
  put_f32(mark(7) + pm::kLife, -0.5f);
  stage10_mark_add(&c, 1, 300, 200);
  EXPECT_EQ(RF32(mark(3) + pm::kLife), 4.0f);
  EXPECT_EQ(RF32(mark(7) + pm::kLife), -0.5f);
}

TEST_F(Stage10Test, TheSeventeenthMarkReplacesTheOneWithTheLeastLifeLeft) {
  for (uint32_t i = 0; i < 16; ++i) put_f32(mark(i) + pm::kLife, 3.0f);
  // With no place free, the mark with the least life is replaced if that life is below 1. Of marks
  // 9 and 12, both at 0.5, the earlier one goes, because an equal value does not displace the one
  // already found. A life of exactly 1 is not below the line, so a full set of those keeps its
  // marks and the new one is dropped.
  put_f32(mark(5) + pm::kLife, 0.75f);
  put_f32(mark(9) + pm::kLife, 0.5f);
  put_f32(mark(12) + pm::kLife, 0.5f);
  stage10_mark_add(&c, 0, 100, 100);
  EXPECT_EQ(RF32(mark(9) + pm::kLife), 4.0f) << "the earliest of the least";
  EXPECT_EQ(RF32(mark(12) + pm::kLife), 0.5f);
  // The first mark is a candidate like the others: the least, it is the one replaced.
  for (uint32_t i = 0; i < 16; ++i) put_f32(mark(i) + pm::kLife, 3.0f);
  put_f32(mark(0) + pm::kLife, 0.25f);
  put_f32(mark(1) + pm::kLife, 0.5f);
  stage10_mark_add(&c, 0, 100, 100);
  EXPECT_EQ(RF32(mark(0) + pm::kLife), 4.0f);
  EXPECT_EQ(RF32(mark(1) + pm::kLife), 0.5f);
  // Without a mark below the replace line the new one is not recorded.
  for (uint32_t i = 0; i < 16; ++i) put_f32(mark(i) + pm::kLife, 1.0f);
  stage10_mark_add(&c, 0, 100, 100);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(RF32(mark(i) + pm::kLife), 1.0f);
  // The last of the sixteen is looked at: free, it is taken; below the line, it is replaced.
  for (const float last : {0.0f, 0.5f}) {
    put_f32(mark(kStage10Marks - 1) + pm::kLife, last);
    stage10_mark_add(&c, 0, 100, 100);
    EXPECT_EQ(RF32(mark(kStage10Marks - 1) + pm::kLife), 4.0f) << last;
  }
}

TEST_F(Stage10Test, MarksFadeOutAndExpire) {
  const auto put_mark = [](uint32_t i, float life, uint8_t first) {
    put_f32(mark(i) + pm::kLife, life);
    put_words(mark(i) + pm::kLeft, {uint32_t(10 * i), 20, 80, 80});
    put_u8(mark(i) + pm::kFirstPlayer, first);
  };
  put_mark(0, 4.5f, 1);                  // 4 of 4 left: full
  put_mark(1, 4.0f, 0);                  // 3.5 of 4: 0.875 x 255
  put_mark(3, 0.5f, 1);                  // runs out this frame
  put_mark(4, 0.25f, 1);                 // ran out
  put_mark(kStage10Marks - 1, 4.5f, 0);  // the last of the sixteen
  // The life is reduced first and drawn afterwards: 4.0 - 0.5 = 3.5, and 3.5 / 4 x 255 = 223.125
  // is cut to 223. A mark that reaches 0 is not drawn in that frame, and one that would fall below
  // is stored as 0, so 0.25 less 0.5 does not leave a negative life. The player flag selects the
  // picture: source row 0 with the flag set, 128 without it.
  stage10_marks_draw(&c, 0.5f);
  EXPECT_EQ(quads,
            (std::vector<Quad>{{0, 20, 80, 80, kBackground, 896, 0, 128, 128, 255, 0, 0},
                               {10, 20, 80, 80, kBackground, 896, 128, 128, 128, 223, 0, 0},
                               {150, 20, 80, 80, kBackground, 896, 128, 128, 128, 255, 0, 0}}));
  EXPECT_EQ(RF32(mark(0) + pm::kLife), 4.0f);
  EXPECT_EQ(RF32(mark(1) + pm::kLife), 3.5f);
  EXPECT_EQ(RF32(mark(3) + pm::kLife), 0.0f);
  EXPECT_EQ(RF32(mark(4) + pm::kLife), 0.0f);
  put_u32(kStage10Object, 0);
  stage10_marks_draw(&c, 0.5f);
  EXPECT_EQ(RF32(mark(0) + pm::kLife), 4.0f);
  put_u32(kStage10Object, kObj);
  // A fade of 10: 3.3 - 0.5 leaves 2.8, r = 0.7f, and 0.7f x 10 (6.99999988 exactly) rounds to
  // single first: alpha 7.
  put_f32(kImgS10MarkFade, 10.0f);
  for (uint32_t i = 0; i < kStage10Marks; ++i) put_f32(mark(i) + pm::kLife, 0.0f);
  put_mark(2, 3.3f, 0);
  put_mark(5, 4.5f, 0);  // 4 of 4 left: full, not 1 x the fade
  quads.clear();
  stage10_marks_draw(&c, 0.5f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].level, 7u);
  EXPECT_EQ(quads[1].level, 255u);
}

// ---- Result rows ----

class Stage10FillTest : public Stage10Test {
 protected:
  void SetUp() override {
    Stage10Test::SetUp();
    fakes.add({stage_setup_object_load});
    // The fill byte shows what the routine leaves untouched. Unused rows have to come out as zero,
    // so the fill must clear them itself and cannot count on an empty record.
    mem_fill(kStageSetupRecord, 0xEE, kStageSetupRecordSize);
    put_u8(kObj + so::kActive, 1);
    put_u8(kObj + so::kActive + 1, 1);
  }
  // Good hits and penalty hits keep the second player's halfword at +2, while the best runs are 4
  // apart because they share their words with the current runs.
  static void counts(uint16_t good0, uint16_t good1, uint16_t pen0, uint16_t pen1, uint16_t best0,
                     uint16_t best1, int32_t pts0, int32_t pts1, uint16_t missed = 0) {
    put_u16(kObj + so::kGoodHits, good0);
    put_u16(kObj + so::kGoodHits + 2, good1);
    put_u16(kObj + so::kPenaltyHits, pen0);
    put_u16(kObj + so::kPenaltyHits + 2, pen1);
    put_u16(kObj + so::kBestStreak, best0);
    put_u16(kObj + so::kBestStreak + 4, best1);
    put_words(kObj + so::kPoints, {uint32_t(pts0), uint32_t(pts1)});
    put_u16(kObj + so::kMissed, missed);
  }
  struct Row {
    std::string label;
    int32_t unit, p0, n0, p1, n1;
    bool operator==(const Row&) const = default;
  };
  // Reads as many rows as the stage has counted. The label is the text at the start of a row, so a
  // spacer, which is all zero, comes out with an empty one.
  static std::vector<Row> rows() {
    std::vector<Row> out;
    for (uint32_t n = 0; n < R8(kResultRowCount); ++n) {
      const uint32_t r = setup_row(n);
      out.push_back({get_str(r), RS32(r + row::kUnitPoints), RS32(r + row::kP0Points),
                     RS32(r + row::kP0Count), RS32(r + row::kP1Points), RS32(r + row::kP1Count)});
    }
    return out;
  }
};

TEST_F(Stage10FillTest, AClearStageGetsHitsStreaksBonusSpacerAndTotal) {
  // The hits row shows 300 per hit, but these points are not added again, since the shots already
  // brought them. Slot 0 gets 30000 + 3 x 400 = 31200, a bonus capped at 25000 and a total of
  // 56200. Slot 1 gets 10000 + 400 = 10400, which the bonus doubles to 20800. The totals are also
  // written to kPoints, the field that destroy pays out.
  counts(5, 2, 0, 0, 3, 1, 30000, 10000);
  stage10_setup_fill(&c);
  EXPECT_EQ(rows(), (std::vector<Row>{{"HITS", 300, 1500, 5, 600, 2},
                                      {"STREAK", 400, 1200, 3, 400, 1},
                                      {"BONUS", 0, 25000, 0, 10400, 0},
                                      {"", 0, 0, 0, 0, 0},
                                      {"TOTAL", 0, 56200, 0, 20800, 0}}));
  EXPECT_EQ(points(0), 56200);
  EXPECT_EQ(points(1), 20800);
  EXPECT_EQ(get_bytes(setup_row(5), 3 * row::kSize), std::vector<uint8_t>(3 * row::kSize, 0));
  const Fake& load = fakes[stage_setup_object_load];
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), 1u);
  EXPECT_EQ(load.call(0).arg(1), 1u);
  EXPECT_EQ(load.call(0).arg(2), 1u);
}

TEST_F(Stage10FillTest, TheCompletionBonusDoublesThePointsUpTo25000) {
  const std::pair<int32_t, int32_t> cases[] = {{30000, 55000}, {10000, 20000}, {0, 0}};
  put_u8(kObj + so::kActive + 1, 0);
  for (auto [before, after] : cases) {
    counts(0, 0, 0, 0, 0, 0, before, 0);
    stage10_setup_fill(&c);
    EXPECT_EQ(points(0), after) << before;
    EXPECT_EQ(RS32(setup_row(2) + row::kP0Points), after - before);
    EXPECT_EQ(RS32(setup_row(2) + row::kP1Points), 0) << "player 1 is not in play";
  }
  // Another call adds the bonuses once more.
  counts(0, 0, 0, 0, 2, 0, 1000, 0);
  // 1000 + 2 x 400 = 1800, and the bonus doubles it to 3600. The next call starts from that: 3600
  // + 800 = 4400, doubled to 8800. kPoints is both input and output, so the result depends on how
  // many times the fill has run.
  stage10_setup_fill(&c);
  EXPECT_EQ(points(0), 3600);
  stage10_setup_fill(&c);
  EXPECT_EQ(points(0), 8800);
}

TEST_F(Stage10FillTest, PenaltiesGetTheirRowAndCostTheSlotItsBonus) {
  // A penalty costs the bonus of its own slot and leaves the other's alone: slot 0 ends at 900 +
  // 400 = 1300, and slot 1 at 4200 + 2400 = 6600, doubled to 13200. The -1000 in the penalty row
  // is for display, as the points were taken when the shots fell. The row appears as soon as one
  // slot has a penalty.
  counts(4, 6, 2, 0, 1, 6, 900, 4200);
  stage10_setup_fill(&c);
  EXPECT_EQ(rows(), (std::vector<Row>{{"HITS", 300, 1200, 4, 1800, 6},
                                      {"PENALTIES", -500, -1000, 2, 0, 0},
                                      {"STREAK", 400, 400, 1, 2400, 6},
                                      {"BONUS", 0, 0, 0, 6600, 0},
                                      {"", 0, 0, 0, 0, 0},
                                      {"TOTAL", 0, 1300, 0, 13200, 0}}));
  EXPECT_EQ(fakes[stage_setup_object_load].call(0).arg(2), 1u);
}

TEST_F(Stage10FillTest, AMissedFigureOrAPenaltyForEveryoneLeavesNoBonusRow) {
  struct Case {
    const char* name;
    uint16_t pen0, pen1, missed;
    uint8_t a0, a1, shared;
    size_t rows;
  };
  const Case cases[] = {
      {"a figure got away", 0, 0, 1, 1, 1, 0, 4},
      {"penalties on both slots", 1, 1, 0, 1, 1, 0, 5},
      {"nobody in play", 0, 0, 0, 0, 0, 0, 4},
  };
  // A figure that got away takes the bonus from both slots, while penalties take it slot by slot.
  // When no slot earns one, the row is left out and the load call gets 0 as its third argument.
  // The streak points do not depend on being in play: with both active bytes at 0 the total is
  // still 800 + 400 = 1200.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    counts(1, 1, k.pen0, k.pen1, 1, 1, 800, 800, k.missed);
    put_u8(kObj + so::kActive, k.a0);
    put_u8(kObj + so::kActive + 1, k.a1);
    put_u8(kObj + so::kSharedSlot, k.shared);
    stage10_setup_fill(&c);
    const std::vector<Row> got = rows();
    ASSERT_EQ(got.size(), k.rows);
    EXPECT_EQ(got[k.rows - 3].label, "STREAK");
    EXPECT_EQ(got[k.rows - 2], (Row{"", 0, 0, 0, 0, 0}));
    EXPECT_EQ(got.back().label, "TOTAL");
    EXPECT_EQ(points(0), 1200);
    EXPECT_EQ(fakes[stage_setup_object_load].calls().back().arg(0), k.a0);
    EXPECT_EQ(fakes[stage_setup_object_load].calls().back().arg(2), 0u);
  }
  // The shared gun earns slot 0 its bonus with player 0 out of play.
  counts(1, 0, 0, 0, 0, 0, 800, 0);
  put_u8(kObj + so::kSharedSlot, 1);
  // Both active bytes are still 0 from the last case, so the shared flag alone makes slot 0 count
  // as played. The best run is 0, which leaves 800 to be doubled.
  stage10_setup_fill(&c);
  EXPECT_EQ(points(0), 1600);
}

// ---- The stage through the stage table ----

constexpr uint32_t kStageIndex = 10;

class Stage10ProtocolTest : public StageRunTest<kStageIndex> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    image_constants();
    // 32 frames of a quarter on the clock. No random fraction: each single figure is half a
    // unit long, half of it moving; the timer after the first is long, and from 6 left on the
    // single figures stop. At 5 left comes the wave.
    put_f32(kImgS10StageTime, 8.0f);
    put_f32(kImgS10RandScale, 0.0f);
    put_f32(kImgS10PaceSlope, 0.0f);
    // After the first figure the timer is set to (1 + 0.75 x 7.75 / 8) x 4, about 6.9. That is
    // longer than the 1.75 left until single figures stop, so exactly one comes before the wave.
    put_f32(kImgS10PacePair, 4.0f);
    put_f32(kImgS10EndPhase, 6.0f);
    put_u32(boot::kBusClockWord, 243'000'000);
    for (uint32_t p = 0; p < 2; ++p) put_u32(play::player(p) + pr::kState, 1);
    // The stage table entry holds the three routines, and from here on the test reaches them
    // through that entry and not by direct calls.
    put_words(record(), {stage10_create, stage10_update, stage10_destroy});
    put_str(kStage10NamePicture, "picture");
    put_str(kStage10NameMask, "mask");
    put_str(kStage10MaskTag, "rb");
    put_str(kStage10NameMovie, "movie");
    put_str(kStage10FmtMovieTexture, "inset%d");
    fakes.add({draw2d::draw2d_flush,
               draw2d::screen_quad_add,
               draw2d::quad2d_add,
               draw2d::overlay2d_draw,
               draw2d::texture_width,
               draw2d::texture_height,
               draw2d::texture_handle_clear,
               text::screen_printf_b,
               draw2d::overlay_list_add,
               draw2d::overlay_list_draw,
               draw2d::overlay_list_clear,
               draw2d::overlay_list_set_float,
               sys::texture_attach_movie_checked,
               sound::sound_stop,
               effects::particle_system_update,
               effects::stage_effects_draw,
               effects::effect_lists_configure,
               effects::particle_spawn_cone,
               effects::particle_spawn_toward,
               effects::particle_spawn_cone_default,
               play::player_add_score});
    record_draws(fakes, quads, texts);
    // A constant draw of 3 settles the choices: the single figure is number 3, the odd value picks
    // wave pattern 7, and low bits other than 0 keep the figures plain although the movie is open.
    // Fractions are 0 through the scale set above, so no figure bobs.
    fakes[crt::rand].returns(3);
    record_cue_names();
    record_textures({draw2d::texture_load, draw2d::texture_load_alt});
    fakes[sys::build_resource_path].body([](Ctx* t) {
      clip_set(t->r[4], 30, 64, 128, 10.0f);
      put_u32(t->r[4] + mr::kOpen, 1);
      t->r[3] = 1;
    });
    // Closing clears the open mark and notes the record, so a movie closed twice or not at all
    // shows in the list at the end.
    fakes[sys::object_call_hook].body([this](Ctx* t) {
      put_u32(t->r[3] + mr::kOpen, 0);
      closed.push_back(t->r[3]);
    });
    // The mask file: opaque everywhere. Its handle and data come from the test's heap.
    fakes[sys::file_load].body([this](Ctx* t) {
      file = heap.allocate(16, 4);
      data = heap.allocate(kStage10MaskSize, 2);
      mem_fill(data, 1, kStage10MaskSize);
      t->r[3] = file;
    });
    fakes[sys::file_get_data].body([this](Ctx* t) { t->r[3] = t->r[3] == file ? data : 0; });
    fakes[sys::file_get_size].returns(kStage10MaskSize);
    fakes[sys::file_close].body([this](Ctx* t) {
      EXPECT_EQ(t->r[3], file);
      heap.release(data, 2);
      heap.release(file, 4);
    });
    // Sample k lies k pixels right of the aim point.
    fakes[video::point_offset_by_direction].body([](Ctx* t) {
      W32(t->r[6], t->r[3] + t->r[5]);
      W32(t->r[7], t->r[4]);
    });
    loads_take_time(fakes);
  }
  uint32_t file = 0, data = 0;
  std::vector<uint32_t> closed;
};

TEST_F(Stage10ProtocolTest, FiguresAreShotUntilTheClockEndsAndEverythingIsGivenBack) {
  const float dt = 0.25f;
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  const int waited = wait_until_running(&c, 100);
  ASSERT_GE(waited, 0);
  EXPECT_GT(waited, 10) << "five loading waits of 50 ms";
  const uint32_t obj = R32(kStage10Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(loaded.size(), 9u) << "the picture and eight insets";
  EXPECT_EQ(cues, std::vector<std::string>{"start"});
  const auto figure_state = [obj](uint32_t t) {
    return RS32(obj + so::kFigures + t * fg::kSize + fg::kState);
  };
  // Centre of figure t as it stands fully up (the shake moves it a pixel or two).
  const auto centre = [obj](uint32_t t) {
    // A figure that is fully up shows half its height above the rail, so the middle of the visible
    // part lies a quarter of the height above it: 305 - 342 / 4 = 220 for figure 3. A point on the
    // rail itself could miss once the figure is moving.
    const uint32_t f = obj + so::kFigures + t * fg::kSize;
    return std::pair<int32_t, int32_t>{RS32(f + fg::kX),
                                       RS32(f + fg::kBaseY) - RS32(f + fg::kHeight) / 4};
  };
  int n = 0;
  const auto run_to = [&](int last) {
    while (n < last) {
      ASSERT_EQ(frame(dt), 0u) << "frame " << n + 1;
      ++n;
    }
  };
  const auto shoot_at = [&](uint32_t p, uint32_t t) {
    const auto [x, y] = centre(t);
    shoot(p, x, y);
  };
  // Frame 1 asks for figure 3 (every draw is 3); it is up on frame 2 and closing on frame 3,
  // where player 0 hits it and player 1 shoots at nothing.
  run_to(1);
  EXPECT_EQ(cues.back(), "spawn");
  run_to(2);
  EXPECT_EQ(figure_state(3), 2);
  // A shot is set up ahead of the frame that reads it, and that frame moves the figures before it
  // tries the shot. The figure seen as up after frame 2 has already begun to close when it is hit
  // in frame 3; move and hold last 0.25 each, one frame apiece.
  shoot_at(0, 3);
  shoot(1, 600, 40);
  run_to(3);
  EXPECT_EQ(figure_state(3), 5);
  EXPECT_EQ(RS32(obj + so::kPoints), 300);
  run_to(4);
  EXPECT_EQ(figure_state(3), 5);
  run_to(5);
  EXPECT_EQ(figure_state(3), 0) << "idle again after the hit time";
  // At 5 left (frame 13) the wave of pattern 7 is queued: 5, 6, 7 rise from frame 14, 3 and 4
  // from 15, 0 and 2 from 17; each is up three frames later. Figure 1 sits this wave out.
  run_to(13);
  // The wave is queued in frame 13, but the scheduler runs after that frame's queue step, so no
  // figure has started when the frame ends.
  for (uint32_t t = 0; t < 8; ++t) EXPECT_EQ(figure_state(t), 0) << t;
  run_to(16);
  EXPECT_EQ(figure_state(5), 2);
  shoot_at(0, 5);
  shoot_at(1, 7);
  run_to(17);
  EXPECT_EQ(figure_state(3), 2);
  shoot_at(0, 6);
  run_to(18);
  shoot_at(0, 3);
  shoot_at(1, 4);
  run_to(20);
  EXPECT_EQ(figure_state(0), 2);
  EXPECT_EQ(figure_state(2), 2);
  shoot_at(0, 0);
  shoot_at(1, 2);
  run_to(21);
  // State 3 here would be a figure whose hold time of 1.5 had run out. Left alone it would end as
  // a miss, and one miss removes the bonus of both players from the totals checked below.
  for (uint32_t t = 0; t < 8; ++t) EXPECT_NE(figure_state(t), 3) << "nothing got away: " << t;
  EXPECT_EQ(R16(obj + so::kGoodHits), 5u);
  EXPECT_EQ(R16(obj + so::kGoodHits + 2), 3u);
  EXPECT_EQ(R16(obj + so::kMissed), 0u);
  // The clock reaches 0 on frame 32 and runs out on frame 33.
  uint32_t done = 0;
  // The bound keeps a stage that does not finish from looping for good. `n` goes on from frame 21,
  // so the 33 below counts from the first frame of the stage.
  while (done == 0) {
    done = frame(dt);
    ++n;
    ASSERT_LT(n, 100);
  }
  EXPECT_EQ(n, 33);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), "spawn"), 1) << "one single figure, one wave";

  // Player 0: five hits in a row, player 1 a miss and three hits; both get the bonus.
  namespace row = stages::stage_setup_row;
  const auto at = [](uint32_t r, uint32_t off) { return RS32(setup_row(r) + off); };
  EXPECT_EQ(R8(kResultRowCount), 5u);
  EXPECT_EQ(get_str(setup_row(0)), "HITS");
  EXPECT_EQ(at(0, row::kP0Points), 1500);
  EXPECT_EQ(at(0, row::kP0Count), 5);
  EXPECT_EQ(at(0, row::kP1Points), 900);
  EXPECT_EQ(at(0, row::kP1Count), 3);
  EXPECT_EQ(get_str(setup_row(1)), "STREAK");
  EXPECT_EQ(at(1, row::kP0Count), 5);
  EXPECT_EQ(at(1, row::kP1Count), 3);
  EXPECT_EQ(get_str(setup_row(2)), "BONUS");
  // Player 0 has 5 x 300 + 5 x 400 = 3500, and the bonus brings 7000. Player 1 has 3 x 300 + 3 x
  // 400 = 2100 and ends at 4200: the shot at nothing came before its hits and does not shorten the
  // best run, and a missed shot is not a figure that got away.
  EXPECT_EQ(at(2, row::kP0Points), 3500);
  EXPECT_EQ(at(2, row::kP1Points), 2100);
  EXPECT_EQ(get_bytes(setup_row(3), row::kSize), std::vector<uint8_t>(row::kSize, 0));
  EXPECT_EQ(get_str(setup_row(4)), "TOTAL");
  EXPECT_EQ(at(4, row::kP0Points), 7000);
  EXPECT_EQ(at(4, row::kP1Points), 4200);
  ASSERT_NE(R32(kResultsDisplay), 0u);

  ASSERT_TRUE(finish_stage(&c, kStageIndex, dt));
  const Fake& pay = fakes[play::player_add_score];
  // The amounts are those of the total row, so payment comes after the rows have been filled.
  // Paying before the fill would give 1500 and 900.
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 7000}, {1, 4200}}));
  EXPECT_EQ(R32(kStage10Object), 0u);
  EXPECT_EQ(R32(kResultsDisplay), 0u);
  expect_only_job_stacks_live(heap);
  EXPECT_EQ(heap.live().size(), 1u) << "both jobs ran in one slot";
  // Both lists are sorted because the picture is loaded first and released last; what matters is
  // that the same handles appear equally often.
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  EXPECT_EQ(closed, std::vector<uint32_t>{obj + so::kMovie});
  EXPECT_EQ(fakes[effects::effect_lists_configure].calls().back().arg(0), 0u);
}
}  // namespace
