// Stage 5 through the stage protocol: the create job, the frames through the stage table with
// scripted shots and the computer painter on the game's seeded random sequence, the result rows
// and the destroy job, on the virtual clock. The expected paint comes from a model of the
// documented generator and painting rules, kept apart from the stage's code.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage5.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "runtime/boot_globals.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/game/stages/stage_view.h"
#include "tests/support/guest_heap.h"

namespace {
using namespace stage_test;
namespace so = stages::stage5_object;
namespace rg = stages::stage5_region;
namespace row = stages::stage_setup_row;
namespace pr = play::player_record;
namespace ar = video::aim_record;

constexpr uint32_t kStageIndex = 5;
constexpr uint32_t kSeed = 0x2027u;
constexpr float kDt = 0.125f;
constexpr uint32_t kMapData = 0x80A00000u, kMaskData = 0x80B00000u;  // file contents
constexpr uint32_t kMapFile = 0x500, kMaskFile = 0x510;              // file handles
constexpr int kW = 640, kH = 480, kRegions = 51;

// Four paintable boxes in a row, 32 pixels apart so that a splat never reaches a neighbour;
// everything else is no region. Region c is marked by the key 10 + c in the map file.
struct Box {
  int left, top, right, bottom;
};
constexpr Box kBoxes[4] = {
    {16, 16, 143, 111}, {176, 16, 303, 111}, {336, 16, 463, 111}, {496, 16, 623, 111}};
constexpr uint8_t kValues[4] = {200, 100, 40, 20};
constexpr int32_t kWorth[4] = {1000, 800, 600, 400};

// Splat masks by variant: a full square, its left half, its top half.
bool mask_paints(int v, int i, int j) { return v == 0 || (v == 1 ? j < 16 : i < 16); }

// ---- The documented rules, on host maps ----

struct SplatEntry {
  int32_t x, y, player, variant;
  bool operator==(const SplatEntry&) const = default;
};

struct Picture {
  std::vector<int> region = std::vector<int>(kW * kH, -1);
  std::vector<int> owner = std::vector<int>(kW * kH, -1);
  int pixels[kRegions] = {};
  int painted[2][kRegions] = {};
  Picture() {
    for (int c = 0; c < 4; ++c)
      for (int y = kBoxes[c].top; y <= kBoxes[c].bottom; ++y)
        for (int x = kBoxes[c].left; x <= kBoxes[c].right; ++x) {
          region[y * kW + x] = c;
          ++pixels[c];
        }
  }
  // A 32 x 32 splat centred on (x, y): each paintable pixel under the mask becomes p's.
  void paint(int x, int y, int p, int v) {
    for (int i = 0; i < 32; ++i)
      for (int j = 0; j < 32; ++j) {
        const int px = x - 16 + j, py = y - 16 + i;
        if (px < 0 || px >= kW || py < 0 || py >= kH || !mask_paints(v, i, j)) continue;
        const int r = region[py * kW + px];
        int& o = owner[py * kW + px];
        if (r < 0 || o == p) continue;
        if (o >= 0) --painted[o][r];
        o = p;
        ++painted[p][r];
      }
  }
};

// The computer painter: it paints as index 1 against index 0.
struct Computer {
  Computer(DocumentedRand& r, const Picture& p) : rnd(r), pic(p) {}
  DocumentedRand& rnd;
  const Picture& pic;
  int goal = 0, shots = 0;
  float cooldown = 0;
  std::vector<int> goals;  // every goal it picked, in order

  void pick() {
    std::vector<std::pair<float, int>> keyed;
    for (int c = 0; c < kRegions; ++c) {
      const int mine = pic.painted[1][c], theirs = pic.painted[0][c];
      if (pic.pixels[c] == 0 || mine > theirs) continue;
      keyed.push_back({float(kValues[c]) / float(theirs - mine + 1), c});
    }
    std::sort(keyed.begin(), keyed.end(), [](auto a, auto b) { return a.first > b.first; });
    for (size_t i = 1; i < keyed.size(); ++i)
      EXPECT_NE(keyed[i - 1].first, keyed[i].first) << "equal keys leave the heap order open";
    const int k = int(std::min<size_t>(keyed.size(), 10));
    goal = k == 0 ? rnd.next() % kRegions : keyed[size_t(rnd.next() % k)].second;
    shots = 0;
    goals.push_back(goal);
  }
  std::optional<std::pair<int, int>> step(float dt) {
    if (dt < cooldown) {
      cooldown -= dt;
      return std::nullopt;
    }
    cooldown = 0.25f;
    const bool valid = goal < kRegions && pic.pixels[goal] != 0;
    if (!valid ||
        (shots >= 5 && float(pic.painted[1][goal]) > 1.5f * float(pic.painted[0][goal]))) {
      pick();
      return std::nullopt;
    }
    const Box& b = kBoxes[goal];
    const int x = b.left + rnd.next() % (b.right - b.left);
    const int y = b.top + rnd.next() % (b.bottom - b.top);
    if (++shots == 20) pick();
    return std::pair{x, y};
  }
};

// ---- The test ----

class Stage5ProtocolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using namespace stages;
    const std::pair<uint32_t, float> values[] = {
        {kImgS5Zero, 0.0f},        {kImgS5CpuStart, 1.0f},  {kImgS5CpuLead, 1.5f},
        {kImgS5CpuShared, 0.4f},   {kImgS5AutoFire, 0.25f}, {kImgS5StageTime, 4.0f},
        {kImgS5BannerScale, 1.0f}, {kImgS5BannerW, 384.0f}, {kImgS5BannerH, 256.0f},
        {kImgS5TimeUpEnd, -0.5f},  {kImgS5GrowEnd, -0.25f}, {kImgS5ResultEnd, -1.0f},
        {kImgS5GrowFactor, 1.0f},  {kImgS5Spin, 1.0f},      {kImgS5ResultTurn, 0.0f},
        {kImgS5BannerTurn, 0.0f},  {kImgS5PulseTime, 0.5f}};
    for (auto [a, v] : values) put_f32(a, v);
    put_view_640x480();
    put_u32(boot::kBusClockWord, 243'000'000);
    put_u32(crt::kRandState, kSeed);
    // Player 0 alone: the computer paints as index 1.
    put_u32(play::kPlayerTable + pr::kState, 1);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, 0);
    put_words(stage_table_record(kStageIndex), {stage5_create, stage5_update, stage5_destroy});
    for (uint32_t r = 0; r < uint32_t(kRegions); ++r)
      put_u8(region_entry(r) + rg::kKey, uint8_t(10 + r));
    for (uint32_t r = 0; r < 4; ++r) {
      put_u8(region_entry(r) + rg::kValue, kValues[r]);
      put_u32(region_entry(r) + rg::kPoints, uint32_t(kWorth[r]));
    }
    // The region map file: 1,024 bytes a row; a stray unknown key past the picture's width.
    mem_fill(kMapData, 0, 480 * 1024);
    for (int r = 0; r < 4; ++r)
      for (int y = kBoxes[r].top; y <= kBoxes[r].bottom; ++y)
        mem_fill(kMapData + uint32_t(y) * 1024 + uint32_t(kBoxes[r].left), uint8_t(10 + r),
                 uint32_t(kBoxes[r].right - kBoxes[r].left + 1));
    put_u8(kMapData + 700, 10);
    for (int v = 0; v < 3; ++v)
      for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
          put_u8(kMaskData + uint32_t(v) * 0x400 + uint32_t(i * 32 + j),
                 mask_paints(v, i, j) ? 7 : 0);
    put_str(kStage5FmtSplat, "splat%d");
    put_str(kStage5FmtMask, "mask%d");
    put_str(kStage5LabelCompletion, "PAINTED");
    put_str(kStage5LabelRegions, "REGIONS");
    put_str(kStage5LabelBonus, "BONUS");
    put_str(kStage5LabelTotal, "TOTAL");
    put_str(kStage5NameRegionTex, "regions");
    put_str(kStage5NameBackground, "picture");
    put_str(kStage5NameBanner0, "banner0");
    put_str(kStage5NameBanner1, "banner1");
    put_str(kStage5NameBannerCpu, "bannercpu");
    put_str(kStage5NameBannerNone, "bannernone");

    fakes.add({draw2d::draw2d_flush, draw2d::quad2d_add, draw2d::screen_quad_add,
               draw2d::overlay2d_draw, draw2d::overlay_list_add, draw2d::overlay_list_draw,
               draw2d::overlay_list_clear, draw2d::overlay_list_set_float, text::screen_printf_b,
               video::rumble_pulse, video::rumble_pattern_step, video::rumble_reset,
               play::player_add_score});
    record_draws(fakes, quads, texts);
    fakes[sound::sound_play_cue].body([this](Ctx* t) {
      cues.push_back(t->r[4]);
      t->r[3] = 0;
    });
    fakes[draw2d::texture_load].body([this](Ctx* t) {
      const uint32_t h = 0x100 + uint32_t(loaded.size());
      by_name[get_str(t->r[3])] = h;
      loaded.push_back(h);
      t->r[3] = h;
    });
    fakes[draw2d::texture_release].body([this](Ctx* t) { released.push_back(t->r[3]); });
    fakes[sys::file_load].body([this](Ctx* t) {
      const std::string name = get_str(t->r[3]);
      const uint32_t h = t->r[3] == stages::kStage5FileMap ? kMapFile
                         : name.rfind("mask", 0) == 0      ? kMaskFile + uint32_t(name[4] - '0')
                                                           : 0u;
      if (h != 0) files.push_back(h);
      t->r[3] = h;
    });
    fakes[sys::file_get_data].body([](Ctx* t) {
      t->r[3] = t->r[3] == kMapFile ? kMapData : kMaskData + (t->r[3] - kMaskFile) * 0x400;
    });
    fakes[sys::file_get_size].body(
        [](Ctx* t) { t->r[3] = t->r[3] == kMapFile ? stages::kStage5MapFileSize : 32u * 32; });
    fakes[sys::file_close].body([this](Ctx* t) { closed.push_back(t->r[3]); });
    loads_take_time(fakes);
  }
  static uint32_t region_entry(uint32_t r) { return stages::kStage5RegionTable + r * rg::kSize; }
  static uint32_t line(uint32_t i) { return stages::kStageSetupRecord + i * row::kSize; }
  // One frame of the play scene through the stage table; the triggers are let go afterwards.
  uint32_t frame() {
    const uint32_t r = stage_table_frame(&c, kStageIndex, kDt);
    put_u32(video::kPlayerAimRecords + ar::kTrigger, 0);
    sleep_ms(&c, 16);
    return r;
  }
  static void shoot(int32_t x, int32_t y) {
    put_words(video::kPlayerAimRecords, {uint32_t(x), uint32_t(y), 0, 1});
  }
  static std::vector<SplatEntry> splat_list() {
    std::vector<SplatEntry> out;
    for (uint32_t i = 0; i < R32(stages::kStage5SplatCount); ++i) {
      const uint32_t e = stages::kStage5SplatList + i * stages::kStage5SplatSize;
      out.push_back({RS32(e), RS32(e + 4), RS32(e + 8), RS32(e + 12)});
    }
    return out;
  }

  GuestHeap heap{0x81000000u, 32};
  Fakes fakes;
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<uint32_t> cues, loaded, released, files, closed;
  std::map<std::string, uint32_t> by_name;
};

TEST_F(Stage5ProtocolTest, PlayerAgainstTheComputerFromCreateToResultsAndEverythingFreed) {
  DocumentedRand rnd(kSeed);
  Picture pic;
  Computer cpu{rnd, pic};

  // Create: the play scene waits for the job while the clock runs.
  ASSERT_TRUE(start_create_job(&c, kStageIndex));
  const int waited = wait_until_running(&c, 200);
  ASSERT_GE(waited, 0);
  EXPECT_GT(waited, 20) << "eight loading waits of 50 ms";
  const uint32_t obj = R32(stages::kStage5Object);
  ASSERT_NE(obj, 0u);
  EXPECT_EQ(heap.size_of(obj), so::kSize);
  EXPECT_EQ(heap.category_of(obj), 5u);
  EXPECT_EQ(R8(obj + so::kCpuIndex), 1u);
  EXPECT_NE(R32(obj + so::kRegionHeap), 0u);
  for (uint32_t r = 0; r < uint32_t(kRegions); ++r)
    EXPECT_EQ(R16(obj + so::kPixelCounts + 2 * r), uint32_t(pic.pixels[r])) << "region " << r;
  // The computer's first goal was drawn at creation: all four regions untouched, keyed by value.
  cpu.cooldown = 1.0f;
  cpu.pick();
  EXPECT_EQ(R8(obj + so::kCpuGoal), uint32_t(cpu.goal));

  // Play: 31 frames of 1/8 s while the 4 s timer runs. Player 0 covers regions 0 and 1; one shot
  // lands half off the left edge of region 0 and one on no region at all.
  const std::map<int, std::pair<int, int>> script = {
      {2, {40, 40}},    {3, {72, 40}},    {4, {104, 40}},  {5, {136, 40}},  {6, {40, 72}},
      {7, {72, 72}},    {9, {104, 72}},   {10, {136, 72}}, {11, {40, 104}}, {12, {72, 104}},
      {13, {104, 104}}, {14, {136, 104}}, {15, {200, 40}}, {16, {240, 64}}, {17, {280, 90}},
      {18, {8, 60}},    {19, {320, 300}}, {21, {200, 90}}, {23, {280, 40}}, {25, {560, 64}}};
  std::vector<SplatEntry> want;
  std::vector<int> cpu_frames;
  int n = 0;
  float timer = 4.0f;
  uint32_t done = 0;
  while (done == 0) {
    ++n;
    ASSERT_LT(n, 100);
    timer -= kDt;
    if (timer > 0.0f) {
      std::vector<std::pair<int, int>> shots;  // by shot record: player 0's, the computer's
      std::vector<int> painters;
      if (auto s = script.find(n); s != script.end()) {
        shoot(s->second.first, s->second.second);
        shots.push_back(s->second);
        painters.push_back(0);
      }
      if (auto s = cpu.step(kDt)) {
        shots.push_back(*s);
        painters.push_back(1);
        cpu_frames.push_back(n);
      }
      for (size_t k = 0; k < shots.size(); ++k) {
        const int v = rnd.next() % 3;
        pic.paint(shots[k].first, shots[k].second, painters[k], v);
        want.push_back({shots[k].first, shots[k].second, painters[k], v});
      }
    }
    done = frame();
    EXPECT_EQ(R8(obj + so::kCpuGoal), uint32_t(cpu.goal)) << "frame " << n;
    EXPECT_EQ(R8(obj + so::kCpuGoalShots), uint32_t(cpu.shots)) << "frame " << n;
    if (n == 31) {
      EXPECT_EQ(splat_list(), want) << "every splat by the end of play";
    }
  }
  EXPECT_EQ(n, 40) << "play to 4 s, then the end sequence down to -1 s";
  EXPECT_EQ(splat_list(), want);
  // The computer's cooldown: 1 s to its first shot, then a shot every 1/4 s unless it changes
  // its goal instead.
  ASSERT_FALSE(cpu_frames.empty());
  EXPECT_EQ(cpu_frames.front(), 8);
  EXPECT_GT(cpu.goals.size(), 2u) << "the computer moved on from goals it leads";
  EXPECT_EQ(cues.back(), stages::kCueStage5ResultB);
  EXPECT_EQ(std::count(cues.begin(), cues.end(), stages::kCueStage5Splat), long(want.size()));
  for (int i = 0; i < 2; ++i)
    for (int r = 0; r < kRegions; ++r)
      EXPECT_EQ(R16(obj + so::kPainted + uint32_t(i) * so::kPaintedStride + 2 * uint32_t(r)),
                uint32_t(pic.painted[i][r]))
          << "index " << i << " region " << r;

  // The result rows: completion sums at 50, regions led at 250, the bonus, the totals.
  int sums[2] = {0, 0}, led[2] = {0, 0};
  for (int r = 0; r < kRegions; ++r) {
    const int a = pic.painted[0][r], b = pic.painted[1][r];
    if (a > b) sums[0] += kValues[r], ++led[0];
    if (b > a) sums[1] += kValues[r], ++led[1];
  }
  const bool bonus = sums[0] >= 270;  // player 1 does not take part: index 1 gets none
  const int32_t total0 = sums[0] * 50 + led[0] * 250 + (bonus ? 10000 : 0);
  const int32_t total1 = sums[1] * 50 + led[1] * 250;
  EXPECT_EQ(R8(stages::kResultRowCount), 5u);
  EXPECT_EQ(get_str(line(0)), "PAINTED");
  EXPECT_EQ(RS32(line(0) + row::kUnitPoints), 50);
  EXPECT_EQ(RS32(line(0) + row::kP0Count), sums[0]);
  EXPECT_EQ(RS32(line(0) + row::kP0Points), sums[0] * 50);
  EXPECT_EQ(RS32(line(0) + row::kP1Count), sums[1]);
  EXPECT_EQ(RS32(line(0) + row::kP1Points), sums[1] * 50);
  EXPECT_EQ(get_str(line(1)), "REGIONS");
  EXPECT_EQ(RS32(line(1) + row::kUnitPoints), 250);
  EXPECT_EQ(RS32(line(1) + row::kP0Count), led[0]);
  EXPECT_EQ(RS32(line(1) + row::kP1Count), led[1]);
  EXPECT_EQ(RS32(line(1) + row::kP1Points), led[1] * 250);
  EXPECT_EQ(get_str(line(2)), bonus ? "BONUS" : "");
  EXPECT_EQ(RS32(line(2) + row::kP0Points), bonus ? 10000 : 0);
  EXPECT_EQ(RS32(line(2) + row::kP1Points), 0);
  EXPECT_EQ(get_bytes(line(3), row::kSize), std::vector<uint8_t>(row::kSize, 0));
  EXPECT_EQ(get_str(line(4)), "TOTAL");
  EXPECT_EQ(RS32(line(4) + row::kP0Points), total0);
  EXPECT_EQ(RS32(line(4) + row::kP1Points), total1);
  ASSERT_NE(R32(stages::kResultsDisplay), 0u);
  // The last frame's banner, centred, names who completed the picture: player 0, else the
  // computer (index 1 has no player), else nobody.
  ASSERT_FALSE(quads.empty());
  const Quad& last = quads.back();
  const char* who = sums[0] >= 270 ? "banner0" : sums[1] >= 270 ? "bannercpu" : "bannernone";
  EXPECT_EQ(last.tex, by_name.at(who));
  EXPECT_EQ(last.x, 128);
  EXPECT_EQ(last.y, 112);

  // Destroy as a job while the results display steps.
  ASSERT_TRUE(finish_stage(&c, kStageIndex, kDt));
  const Fake& pay = fakes[play::player_add_score];
  EXPECT_EQ(payments(pay), (std::vector<Payment>{{0, total0}})) << "only player 0 takes part";
  EXPECT_EQ(R32(stages::kStage5Object), 0u);
  EXPECT_EQ(R32(stages::kResultsDisplay), 0u);
  expect_only_job_stacks_live(heap);
  EXPECT_EQ(heap.live().size(), 1u);
  EXPECT_EQ(sorted(released), sorted(loaded)) << "every texture released once";
  EXPECT_EQ(sorted(closed), sorted(files)) << "every file closed once";
  EXPECT_EQ(files.size(), 4u);
}
}  // namespace
