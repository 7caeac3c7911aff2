// Stage 7 through the stage protocol: the create job, the frames through the stage table from
// the opening picture to the results panel with scripted shots, an early shot and the waits on
// the game's seeded random sequence, and the destroy job, on the virtual clock.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "formats/game/stages/stage7_image.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage7.h"
#include "game/stages/stage_setup.h"
#include "game/system/debug_print.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/game/stages/stage_view.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
namespace so = stages::stage7_object;
namespace md = stages::stage7_media;
namespace mr = sys::media_record;
namespace pr = play::player_record;
namespace ar = video::aim_record;

constexpr uint32_t kStageIndex = 7;
constexpr uint32_t kSeed = 0x5EED7u;
constexpr float kDt = 0.125f;
constexpr uint32_t kCloseHook = 0x80500200u;
constexpr uint32_t kMapFile = 0x600;
constexpr int32_t kMapW = 256, kMapH = 512;

// The score map: 20 off the target, 100 in a wide box round the centre (127, 134), 126 in an
// inner box, 200 in the bull (a byte that reads negative where the shots are snapped).
uint8_t map_value(int32_t x, int32_t y) {
  const auto in = [&](int32_t l, int32_t r, int32_t t, int32_t b) {
    return x >= l && x <= r && y >= t && y <= b;
  };
  return in(125, 129, 132, 136)   ? 200
         : in(117, 137, 124, 144) ? 126
         : in(100, 155, 100, 170) ? 100
                                  : 20;
}

// The waits as documented: a pick 0-3 other than the last two, a base time by pick, and a
// jitter of up to half a second.
struct Waits {
  DocumentedRand& rnd;
  int last = 0, before = 0, pick = -1;
  float deadline = 0;
  void next() {
    int v;
    do v = rnd.next() % 4;
    while (v == last || v == before);
    before = last;
    last = pick = v;
    const float base[4] = {1.0f, 3.5f, 2.0f, 1.0f};
    deadline = base[v] + float(rnd.next()) * (1.0f / 32768) * 0.5f;
  }
};

// One results text: its colour, the format or text, and the number printed with it.
struct Printed {
  uint32_t colour;
  std::string text;
  int32_t value;
  bool operator==(const Printed&) const = default;
};

class Stage7ProtocolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using namespace stages;
    for (auto [a, v] : kStage7ImageFloats) put_f32(a, v);
    put_view_640x480();
    put_u32(boot::kBusClockWord, 243'000'000);
    put_u32(crt::kRandState, kSeed);
    for (uint32_t i = 0; i < 9; ++i)
      put_u32(kStage7StateTable + 4 * i, stage7_update.addr + 0x100 * (i + 1));
    // Probe i lies i pixels right of the aim point.
    for (uint32_t i = 0; i < 17; ++i) put_floats(video::kDirectionTable + 8 * i, {float(i), 0.0f});
    for (uint32_t p = 0; p < 2; ++p) put_u32(play::kPlayerTable + p * pr::kSize + pr::kState, 1);
    put_words(stage_table_record(kStageIndex), {stage7_create, stage7_update, stage7_destroy});
    put_str(kStage7FmtPoints, "%d");
    put_str(kStage7TextMiss, "MISS");
    put_str(kStage7LabelBonus, "BONUS");
    put_str(kStage7LabelTotal, "TOTAL");

    fakes.add({draw2d::draw2d_flush, draw2d::screen_quad_add, draw2d::overlay2d_draw,
               draw2d::overlay_list_add, draw2d::overlay_list_draw,
               sys::texture_attach_movie_checked, sys::file_scan, sound::sound_play_cue_b,
               play::player_add_score});
    record_draws(fakes, quads, texts);
    fakes[text::screen_printf].body([this](Ctx* t) {
      printed.push_back({t->r[4], get_str(t->r[6]), int32_t(t->r[7])});
    });
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = 0;
    });
    auto handle = [this](Ctx* t) {
      t->r[3] = 0x100 + uint32_t(loaded.size());
      loaded.push_back(t->r[3]);
    };
    fakes[draw2d::texture_load].body(handle);
    fakes[draw2d::texture_load_alt].body(handle);
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
    fakes[draw2d::texture_width].returns(640);
    fakes[draw2d::texture_height].returns(480);
    // The media: cut-scenes of 4 frames, a waiting loop of 8 and 280 x 320 pictures of 16, all at
    // 8 frames a second.
    fakes[sys::build_resource_path].body([this](Ctx* t) {
      const uint32_t m = t->r[4], obj = R32(stages::kStage7Object);
      const bool cut = m == obj + so::kMedia1 || m == obj + so::kMedia2 || m == obj + so::kMedia3;
      const bool loop = m == obj + so::kMedia4;
      clip_set(m, cut ? 4 : loop ? 8 : 16, 280, 320, 8.0f);
      put_f32(m + md::kTail, 0.1f);
      media_open(m, kCloseHook);
      opened.push_back(m);
      t->r[3] = 1;
    });
    record_media_closes(fakes, kCloseHook, closed);
    // The pictures are transparent in their first 20 columns.
    fakes[sys::resource_forward_op].body([](Ctx* t) { t->r[3] = t->r[5] < 20 ? 0 : 9; });
    fakes[sys::file_load].returns(kMapFile);
    fakes[sys::file_get_data].body([this](Ctx* t) {
      EXPECT_EQ(t->r[3], kMapFile);
      const uint32_t map = heap.allocate(kMapW * kMapH, 2);
      for (int32_t y = 0; y < kMapH; ++y)
        for (int32_t x = 0; x < kMapW; ++x) put_u8(map + uint32_t(y * kMapW + x), map_value(x, y));
      t->r[3] = map;
    });
    fakes[sys::file_get_size].returns(uint32_t(kMapW * kMapH));
  }
  // One frame of the play scene through the stage table; the triggers are let go afterwards.
  uint32_t frame() {
    quads.clear();
    printed.clear();
    const uint32_t r = stage_table_frame(&c, kStageIndex, kDt);
    for (uint32_t p = 0; p < 2; ++p)
      put_u32(video::kPlayerAimRecords + p * ar::kSize + ar::kTrigger, 0);
    sleep_ms(&c, 16);
    return r;
  }
  static void shoot(uint32_t p, int32_t x, int32_t y) {
    put_words(video::kPlayerAimRecords + p * ar::kSize, {uint32_t(x), uint32_t(y), 0, 1});
  }
  uint32_t state() const { return R32(obj + so::kState); }
  std::pair<int32_t, int32_t> shot(uint32_t p, uint32_t k) const {
    const uint32_t s = obj + so::kShots + p * 48 + k * 8;
    return {RS32(s), RS32(s + 4)};
  }
  int32_t points(uint32_t p, uint32_t k) const {
    return RS32(obj + so::kShotPoints + p * 24 + k * 4);
  }
  size_t count_cue(uint32_t name) const {
    return size_t(std::count(cues.begin(), cues.end(), name));
  }

  GuestHeap heap{0x81000000u, 32};
  Fakes fakes;
  uint32_t obj = 0;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<Printed> printed;
  std::vector<uint32_t> cues, loaded, released, opened, closed;
};

TEST_F(Stage7ProtocolTest, WaitEarlyShotShootAndResultsThenEverythingIsGivenBack) {
  DocumentedRand rnd(kSeed);
  Waits waits{rnd};
  using namespace stages;

  // Create: the play scene waits for the job.
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  const int waited = wait_until_running(&c, 100);
  ASSERT_GE(waited, 0);
  obj = R32(kStage7Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(heap.category_of(obj), 5u);
  EXPECT_EQ(R8(obj + so::kPlayerMask), 3u);
  EXPECT_EQ(opened.size(), 6u) << "records 4 to 8 and the first cut-scene";
  EXPECT_EQ(cues, std::vector<uint32_t>{kCueStage7Start});
  const uint32_t intro = R32(obj + so::kIntroTexture);
  ASSERT_NE(intro, 0u);

  const auto run = [&](int frames, uint32_t in_state) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_EQ(frame(), 0u);
      ASSERT_EQ(state(), in_state) << "frame " << i + 1 << " of " << frames;
    }
  };
  // The opening picture: nobody touches a controller, so it leaves at the minimum time of 2 s.
  run(15, 0);
  run(1, 1);
  // The opening movie (record 0, never opened) ends at once: the first wait starts.
  run(1, 2);
  waits.next();
  EXPECT_EQ(R8(kStage7WaitPick), uint32_t(waits.pick));
  EXPECT_EQ(RF32(obj + so::kWaitDeadline), waits.deadline);
  EXPECT_EQ(R32(obj + so::kIntroTexture), 0u);
  EXPECT_EQ(std::count(released.begin(), released.end(), intro), 1);
  // Player 2 shoots too early: a bonus step is lost and the first cut-scene plays.
  run(1, 2);
  shoot(1, 320, 240);
  run(1, 4);
  EXPECT_EQ(R8(obj + so::kBonusSteps), 1u);
  EXPECT_EQ(count_cue(kCueStage7Early), 1u);
  EXPECT_EQ(count_cue(kCueStage7Early1), 1u);
  EXPECT_EQ(R16(obj + so::kShotCount), 0u) << "an early shot is not recorded";
  // Its four frames take half a second; then the second cut-scene is made ready and the second
  // wait starts.
  run(3, 4);
  run(1, 2);
  EXPECT_EQ(R32(obj + so::kCurrentMedia), obj + so::kMedia2);
  EXPECT_EQ(opened.back(), obj + so::kMedia2);
  waits.next();
  EXPECT_EQ(R8(kStage7WaitPick), uint32_t(waits.pick));
  EXPECT_NE(waits.pick, waits.before) << "a pick never repeats the last one";
  EXPECT_EQ(R8(kStage7WaitPickHistory), uint32_t(waits.pick));
  EXPECT_EQ(R8(kStage7WaitPickHistory + 1), uint32_t(waits.before));
  EXPECT_EQ(RF32(obj + so::kWaitDeadline), waits.deadline);
  const int wait_frames = int(std::ceil(waits.deadline / kDt));
  run(wait_frames - 1, 2);
  run(1, 3);
  ASSERT_EQ(fakes[sound::sound_play_cue_b].count(), 1u) << "the first wait was cut short";
  EXPECT_EQ(fakes[sound::sound_play_cue_b].call(0).arg(1),
            kStage7WaitCueBase + uint32_t(waits.pick));

  // Shooting: player 1 hits the inner box (region code 2), player 2 misses the picture.
  run(1, 3);
  shoot(0, 310, 310);
  shoot(1, 100, 100);
  run(1, 7);
  EXPECT_EQ(R8(obj + so::kResultIndex), 2u);
  EXPECT_EQ(shot(0, 0), std::make_pair(130, 230));
  EXPECT_EQ(shot(1, 0), std::make_pair(-1, -1));
  // In the choice window player 2 hits the top band: the result movie restarts on code 0.
  run(1, 7);
  shoot(1, 307, 130);
  run(1, 7);
  EXPECT_EQ(R8(obj + so::kResultIndex), 0u);
  EXPECT_EQ(RF32(obj + so::kPhaseTimer), 0.0f);
  // Past the window player 1 shoots five more: the bull, the inner box, the transparent edge
  // (its probe hits 10 pixels to the right), the wide box and below the picture; a seventh pull
  // records nothing.
  run(6, 7);
  const std::pair<int32_t, int32_t> late[] = {{307, 214}, {300, 214}, {190, 214},
                                              {300, 180}, {420, 500}, {300, 214}};
  for (auto [x, y] : late) {
    shoot(0, x, y);
    run(1, 7);
  }
  EXPECT_EQ(R8(obj + so::kResultIndex), 0u) << "the late hits keep the choice";
  EXPECT_EQ(R8(obj + so::kShotCount), 6u);
  EXPECT_EQ(R8(obj + so::kShotCount + 1), 2u);
  // The 2 s result movie, restarted by the hit in the window, ends on its 16th frame since.
  run(3, 7);
  run(1, 8);

  // Snapped and scored. Player 1: (130, 230) is off the target and is pulled toward the centre
  // until (128, 163) reaches the wide box; the bull keeps its point; the inner box stays; the
  // edge shot (20, 134) is pulled to (105, 134); the wide box stays; the miss scores nothing.
  const std::pair<int32_t, int32_t> want0[] = {{128, 163}, {127, 134}, {120, 134},
                                               {105, 134}, {120, 100}, {-1, -1}};
  const int32_t points0[] = {500, 3000, 1500, 500, 500, 0};
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(shot(0, k), want0[k]) << "shot " << k;
    EXPECT_EQ(points(0, k), points0[k]) << "shot " << k;
  }
  // Player 2: the miss, then (127, 50) pulled to (127, 100).
  EXPECT_EQ(shot(1, 1), std::make_pair(127, 100));
  EXPECT_EQ(points(1, 0), 0);
  EXPECT_EQ(points(1, 1), 500);
  EXPECT_EQ(RS32(obj + so::kBonusPoints), 10000) << "two steps kept";
  EXPECT_EQ(RS32(obj + so::kTotalPoints), 16000);
  EXPECT_EQ(RS32(obj + so::kTotalPoints + 4), 10500);

  // The results panel: 3.5 s, every row revealed before the end.
  run(27, 8);
  ASSERT_EQ(frame(), 1u);
  const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
  const std::vector<Printed> rows = {{red, "%d", 500},   {blue, "MISS", 0},   {red, "%d", 3000},
                                     {blue, "%d", 500},  {red, "%d", 1500},   {red, "%d", 500},
                                     {red, "%d", 500},   {red, "MISS", 0},    {white, "BONUS", 0},
                                     {red, "%d", 10000}, {blue, "%d", 10000}, {white, "TOTAL", 0},
                                     {red, "%d", 16000}, {blue, "%d", 10500}};
  EXPECT_EQ(printed, rows);
  const uint32_t display = R32(kResultsDisplay);
  ASSERT_NE(display, 0u) << "the stage ended through its results";

  // Destroy as a job while the results display steps.
  ASSERT_TRUE(finish_stage(&c, kStageIndex, kDt));
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, 16000}, {1, 10500}}));
  EXPECT_EQ(R32(kStage7Object), 0u);
  EXPECT_EQ(R32(kResultsDisplay), 0u);
  EXPECT_EQ(RS8(scenes::kStageRunning), 0);
  expect_only_job_stacks_live(heap);
  EXPECT_EQ(heap.live().size(), 1u);
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  EXPECT_EQ(sorted(closed), sorted(opened)) << "every media record closed once";
  EXPECT_EQ(opened.size(), 7u);
}
}  // namespace
