/*
 * Checks the stage 5 functions one at a time on guest memory that the tests lay out by hand, with
 * the calls around the tested function replaced by fakes that record arguments or give scripted
 * answers. A test writes the object's fields, calls one function on the context c, then reads back
 * memory, recorded calls and the answer. The fixtures build on one another: the base sets the
 * object word and the constants, and the derived ones add region heap answers, files and textures,
 * or an unpainted picture. Scripted queues are used up by a call, so they are refilled before the
 * next one.
 */
#include "game/stages/stage5.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay2d.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_mode.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "game/play/scoring.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/files.h"
#include "game/system/jobs.h"
#include "game/system/lists.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage_fakes.h"
#include "tests/support/guest_heap.h"
#include "tests/support/log_capture.h"

namespace {
using namespace stage_test;
namespace so = stages::stage5_object;
namespace sh = stages::stage5_shot;
namespace bx = stages::stage5_box;
namespace rg = stages::stage5_region;
namespace row = stages::stage_setup_row;

// The life tests start their guest heap at this same address, so the first object that create
// allocates lands here and the address helpers below work for it as well. Later allocations land
// elsewhere; those tests read the object word instead.
constexpr uint32_t kObj = 0x80800000;   // a stage object laid out by the tests
constexpr uint32_t kHeap = 0x80E00000;  // the region heap's address as the fake list gives it

// These helpers give guest addresses, not values, and check no bounds. Some tests rely on that and
// pass an index one past the end, to plant a value that the stage must not read or write.
uint32_t region(uint32_t r) { return stages::kStage5RegionTable + r * rg::kSize; }
uint32_t count_at(uint32_t r) { return kObj + so::kPixelCounts + 2 * r; }
uint32_t painted_at(uint32_t i, uint32_t r) {
  return kObj + so::kPainted + i * so::kPaintedStride + 2 * r;
}
uint32_t box(uint32_t r) { return kObj + so::kRegionBoxes + r * bx::kSize; }
uint32_t shot(uint32_t k) { return kObj + so::kShots + k * sh::kSize; }
// Both maps hold one byte a pixel in rows of 640, so (5, 479) is at 479 * 640 + 5 = 306565. The
// region map file has rows of 1,024 bytes instead, and its offsets can't be used here.
uint32_t region_px(int32_t x, int32_t y) { return kObj + so::kRegionMap + uint32_t(y * 640 + x); }
uint32_t owner_px(int32_t x, int32_t y) { return kObj + so::kOwnerMap + uint32_t(y * 640 + x); }
uint32_t splat(uint32_t i) { return stages::kStage5SplatList + i * stages::kStage5SplatSize; }
uint32_t line(uint32_t i) { return stages::kStageSetupRecord + i * row::kSize; }

class Stage5Test : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The tested functions take only the context and find the object through this word, so it has
    // to be set before any of them runs. Zero means that no stage object exists.
    put_u32(stages::kStage5Object, kObj);
    put_f32(stages::kImgS5Zero, 0.0f);
    put_f32(stages::kImgS5CpuStart, 1.0f);
    put_f32(stages::kImgS5CpuLead, 1.5f);
    put_f32(stages::kImgS5CpuShared, 0.4f);
    put_f32(stages::kImgS5AutoFire, 0.25f);
    put_f32(stages::kImgS5StageTime, 60.0f);
    // Random draws come from the queue in order, and an empty queue answers 0. A test that doesn't
    // script its draws therefore gets splat variant 0, whose mask the update fixture fills whole.
    fakes[crt::rand].body([this](Ctx* t) {
      t->r[3] = rands.empty() ? 0u : rands.front();
      if (!rands.empty()) rands.pop_front();
    });
  }
  Fakes fakes;
  std::deque<uint32_t> rands;
};

// ---- Computer painter ----

class Stage5CpuTest : public Stage5Test {
 protected:
  void SetUp() override {
    Stage5Test::SetUp();
    // Picking a goal needs both a computer index and a region heap; with either one absent it
    // returns before it touches the list.
    put_u8(kObj + so::kCpuIndex, 1);
    put_u32(kObj + so::kRegionHeap, kHeap);
    // Records the region number from r4 and its key from f1 in the order of the calls. Nothing is
    // sorted here, so the order in which entries come back out is set by the walk queue alone.
    fakes[sys::list_insert].body([this](Ctx* t) {
      inserted.push_back({t->r[4], float(t->f[1][0])});
      t->r[3] = 1;
    });
    // Each call hands out one scripted region through the pointer in r4 and answers 1. Once the
    // queue is empty it answers 0 and leaves the pointer's target as it was, which is how a pick
    // learns that no more entries follow.
    fakes[sys::list_walk].body([this](Ctx* t) {
      t->r[3] = 0;
      if (walk.empty()) return;
      put_u32(t->r[4], walk.front());
      walk.pop_front();
      t->r[3] = 1;
    });
    fakes.add({sys::list_clear});
  }
  std::vector<std::pair<uint32_t, float>> inserted;
  std::deque<uint32_t> walk;
};

// The key is value / (theirs - mine + 1). Region 0 is 6 pixels behind, so its key is 12 / (10 - 4
// + 1) = 12 / 7. Regions where the computer leads are left out, which keeps the divisor at 1 or
// more.
TEST_F(Stage5CpuTest, PickKeysTheRegionsTheComputerDoesNotLead) {
  // Computer index 1 against index 0.
  struct Case {
    uint16_t pixels, theirs, mine;
    uint8_t value;
    bool in;
    float key;
  };
  const Case cases[] = {
      {100, 10, 4, 12, true, 12.0f / 7.0f},  // behind by 6
      {100, 5, 5, 9, true, 9.0f},            // a tie: value / 1
      {100, 3, 8, 30, false, 0},             // the computer leads: left out
      {0, 0, 0, 40, false, 0},               // no pixels: left out
      {50, 0, 0, 7, true, 7.0f},
  };
  for (uint32_t r = 0; r < std::size(cases); ++r) {
    put_u16(count_at(r), cases[r].pixels);
    put_u16(painted_at(0, r), cases[r].theirs);
    put_u16(painted_at(1, r), cases[r].mine);
    put_u8(region(r) + rg::kValue, cases[r].value);
  }
  // This order is scripted and doesn't follow the keys (region 1's 9.0 is the largest), so the
  // test pins down which of the taken entries is chosen and not how the heap sorts.
  walk = {4, 0, 1};
  // Bit 15 shows whether the draw is masked: 0x8005 unmasked is 32773, and 32773 mod 3 = 1 would
  // choose region 0 instead of region 1.
  rands = {0x8000 + 5};  // masked to 5: 5 mod 3 = 2, the third taken
  stages::stage5_cpu_pick_region(&c);
  ASSERT_EQ(fakes[sys::list_clear].count(), 1u);
  std::vector<std::pair<uint32_t, float>> want;
  for (uint32_t r = 0; r < std::size(cases); ++r)
    if (cases[r].in) want.push_back({r, cases[r].key});
  EXPECT_EQ(inserted, want);
  EXPECT_EQ(R8(kObj + so::kCpuGoal), 1u);
  EXPECT_EQ(R8(kObj + so::kCpuGoalShots), 0u);
  // The last of the 51 regions is keyed too.
  constexpr uint32_t kLast = stages::kStage5Regions - 1;
  // A pixel count of 0 is enough to leave a region out, so the painted counts and values from the
  // first half can stay. Only region 50 is keyed then, with 6 / (0 - 0 + 1) = 6.
  for (uint32_t r = 0; r < std::size(cases); ++r) put_u16(count_at(r), 0);
  put_u16(count_at(kLast), 10);
  put_u8(region(kLast) + rg::kValue, 6);
  inserted.clear();
  walk = {kLast};
  rands = {0};
  stages::stage5_cpu_pick_region(&c);
  EXPECT_EQ(inserted, (std::vector<std::pair<uint32_t, float>>{{kLast, 6.0f}}));
}

// Twelve regions wait in the walk but only the first ten, 20 to 29, are taken. If all twelve were
// taken, 19 mod 12 = 7 would give region 27 instead of 29.
TEST_F(Stage5CpuTest, PickTakesAtMostTenAndDrawsAnyRegionWhenNoneCameOut) {
  for (uint32_t i = 0; i < 12; ++i) walk.push_back(20 + i);
  rands = {19};  // 19 mod 10 = 9: the tenth taken
  put_u8(kObj + so::kCpuGoalShots, 7);
  stages::stage5_cpu_pick_region(&c);
  EXPECT_EQ(fakes[sys::list_walk].count(), 10u);
  EXPECT_EQ(R8(kObj + so::kCpuGoal), 29u);
  EXPECT_EQ(R8(kObj + so::kCpuGoalShots), 0u);

  // Two entries are still queued after the ten walks. Without this clear the second pick would
  // take them and never reach the draw over all 51 regions.
  walk.clear();
  rands = {100};  // 100 mod 51
  stages::stage5_cpu_pick_region(&c);
  EXPECT_EQ(R8(kObj + so::kCpuGoal), 49u);
}

// Each half takes away one of the two things a pick needs. The goal 3 and the shot count 4 are
// markers: a pick that got past its checks would set the shot count to 0 and clear the list.
TEST_F(Stage5CpuTest, PickDoesNothingWithoutComputerOrHeap) {
  put_u8(kObj + so::kCpuGoal, 3);
  put_u8(kObj + so::kCpuGoalShots, 4);
  put_u32(kObj + so::kRegionHeap, 0);
  stages::stage5_cpu_pick_region(&c);
  put_u32(kObj + so::kRegionHeap, kHeap);
  put_u8(kObj + so::kCpuIndex, stages::kStage5None);
  stages::stage5_cpu_pick_region(&c);
  EXPECT_EQ(fakes[sys::list_clear].count(), 0u);
  EXPECT_EQ(R8(kObj + so::kCpuGoal), 3u);
  EXPECT_EQ(R8(kObj + so::kCpuGoalShots), 4u);
}

class Stage5CpuStepTest : public Stage5CpuTest {
 protected:
  void SetUp() override {
    Stage5CpuTest::SetUp();
    // Goal 6 is valid because its region has pixels, so a step can fire at it. The walk offers
    // region 9, a different number, so a test can tell a new goal from the old one.
    put_u8(kObj + so::kCpuGoal, 6);
    put_u16(count_at(6), 500);
    // The box holds four 16-bit values after its first word: left, top, width and height. The two
    // words therefore read as left 100, top 200, width 40 and height 30.
    put_words(box(6) + 4, {(100u << 16) | 200u, (40u << 16) | 30u});  // 100,200 40x30
    // Record 2 belongs to the computer, after the two players' records. It starts as empty so that
    // any other value after a step means that the computer has fired.
    put_u8(shot(2) + sh::kPlayer, stages::kStage5None);
    walk = {9};
  }
  void step(float dt) { stages::stage5_cpu_step(&c, dt); }
};

TEST_F(Stage5CpuStepTest, CountsDownThenFiresInsideTheGoalBox) {
  put_f32(kObj + so::kCpuCooldown, 0.5f);
  // 0.125 is below the cooldown of 0.5, so the step only subtracts it and leaves 0.375; neither a
  // shot nor a goal change happens on that path.
  step(0.125f);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kCpuCooldown), 0.375f);
  EXPECT_EQ(R8(shot(2) + sh::kPlayer), stages::kStage5None);

  // The first draw is x and the second is y. The high bit of the first must be masked off: 65581
  // mod 40 = 21 would put the shot at x = 121 instead of 105.
  rands = {0x10000 + 45, 31};  // x: 45 mod 40 = 5; y: 31 mod 30 = 1
  // The step is longer than what is left of the cooldown, so the computer acts. The cooldown then
  // restarts at the full interval of 0.25; the 0.025 by which the step overran isn't carried over.
  put_f32(kObj + so::kCpuCooldown, 0.1f);
  step(0.125f);
  EXPECT_EQ(R8(shot(2) + sh::kPlayer), 1u);
  EXPECT_EQ(RS32(shot(2) + sh::kX), 105);
  EXPECT_EQ(RS32(shot(2) + sh::kY), 201);
  EXPECT_EQ(R8(kObj + so::kCpuGoalShots), 1u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kCpuCooldown), 0.25f);  // the auto-fire interval

  // With a shared gun the computer waits 0.4 between shots, the value of kImgS5CpuShared, instead
  // of the auto-fire interval of 0.25.
  put_u8(kObj + so::kSharedGun, 1);
  rands = {0, 0};
  step(1.0f);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kCpuCooldown), 0.4f);
}

// A region of one pixel has a box with width and height 0, as the region setup test shows. A
// remainder by 0 has no defined result, so the shot must take left and top as they are, whatever
// is drawn.
TEST_F(Stage5CpuStepTest, AFlatBoxShootsItsOneRowAndColumn) {
  put_words(box(6) + 4, {(100u << 16) | 200u, 0u});
  rands = {12345, 777};
  step(1.0f);
  EXPECT_EQ(RS32(shot(2) + sh::kX), 100);
  EXPECT_EQ(RS32(shot(2) + sh::kY), 200);
}

// A goal is given up before the shot when it is invalid, or when at least five shots were fired
// and mine > lead * theirs. With a lead of 1.5 against 10 pixels the limit is 15: 16 gives the
// goal up and 15 still fires. The twentieth shot is different: it is fired first, and only then is
// a new goal picked, so that case expects both.
TEST_F(Stage5CpuStepTest, ChangesGoalWhenInvalidLeadingOrAfterTwentyShots) {
  struct Case {
    const char* name;
    uint8_t goal, shots;
    uint16_t mine, theirs;
    bool fired, picked;
    float lead = 1.5f;
  };
  const Case cases[] = {
      {"goal out of range: one past the last region", 51, 0, 0, 0, false, true},
      // 0.7f x 10 rounds to 7 in single: 7 is not past it (a hair under 7 unrounded).
      {"five shots, lead equal to the rounded factor", 6, 5, 7, 10, true, false, 0.7f},
      {"four shots while leading", 6, 4, 100, 10, true, false},
      {"five shots and leading by the factor", 6, 5, 16, 10, false, true},
      {"five shots, lead below the factor", 6, 5, 15, 10, true, false},
      {"the twentieth shot", 6, 19, 0, 100, true, true},
  };
  // With this word set, goal 51 would look like a region with pixels to code that tests only the
  // count. The goal number itself has to be compared with the number of regions.
  put_u16(count_at(stages::kStage5Regions), 1);  // the word past the counts is no region's
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_f32(stages::kImgS5CpuLead, k.lead);
    inserted.clear();
    walk = {9};
    put_u8(kObj + so::kCpuGoal, k.goal);
    put_u8(kObj + so::kCpuGoalShots, k.shots);
    put_u16(painted_at(1, 6), k.mine);
    put_u16(painted_at(0, 6), k.theirs);
    put_u8(shot(2) + sh::kPlayer, stages::kStage5None);
    // The fake's count grows over all cases, so a pick is recognised by the difference. Clearing
    // the list is part of each pick that gets past its first checks.
    const size_t clears = fakes[sys::list_clear].count();
    put_f32(kObj + so::kCpuCooldown, 0.0f);
    step(0.5f);
    EXPECT_EQ(R8(shot(2) + sh::kPlayer) != stages::kStage5None, k.fired);
    EXPECT_EQ(fakes[sys::list_clear].count() > clears, k.picked);
    if (k.picked) {
      EXPECT_EQ(R8(kObj + so::kCpuGoal), 9u);
    }
    // The cooldown restarts in each case, also when the step changed the goal without firing. A
    // change of goal before the shot therefore costs the computer one whole interval.
    EXPECT_FLOAT_EQ(RF32(kObj + so::kCpuCooldown), 0.25f);
  }
  // An empty goal region is replaced too.
  put_u8(kObj + so::kCpuGoal, 6);
  put_u16(count_at(6), 0);
  walk = {2};
  step(0.5f);
  EXPECT_EQ(R8(kObj + so::kCpuGoal), 2u);
}

// Setup scans the region map for the smallest and largest x and y of each region, creates the
// heap, sets the cooldown and picks the first goal. The planted pixels sit at the edges of the
// map, where a scan that is off by one row, column or region would give a different box.
TEST_F(Stage5CpuTest, RegionSetupFindsBoxesAndMakesTheHeap) {
  put_u8(kObj + so::kCpuIndex, 1);
  // 0xFF marks a pixel of no region. Zero would not do as a background, since 0 is a valid region
  // number and the whole picture would then be region 0.
  mem_fill(kObj + so::kRegionMap, 0xFF, 640 * 480);
  put_u8(region_px(10, 20), 3);
  put_u8(region_px(639, 25), 3);
  put_u8(region_px(300, 479), 3);
  put_u8(region_px(5, 7), 8);  // one pixel
  put_u16(count_at(3), 3);
  put_u16(count_at(8), 1);
  put_u16(count_at(2), 0);
  put_u8(region_px(50, 50), 2);                             // counted 0: its record stays
  put_u8(region_px(100, 200), stages::kStage5Regions - 1);  // the last region
  put_u16(count_at(stages::kStage5Regions - 1), 1);
  // Pixels on the map's first column and on the owner map after it (read as regions past the
  // last row or column would show), a byte past the region ids, and a count and a box word
  // past the 51 regions.
  put_u8(region_px(0, 30), 4);
  put_u16(count_at(4), 1);
  put_u8(region_px(3, 3), 9);
  put_u16(count_at(9), 1);
  put_u8(owner_px(0, 0), 9);
  put_u8(region_px(20, 20), stages::kStage5Regions);
  put_u16(count_at(stages::kStage5Regions), 1);
  // A marker in the word right after the object. Region number 51 is on the map with a count of 1,
  // so a loop that ran one region too far would have a box to write there.
  put_u32(kObj + so::kSize, 0xAAAAAAAAu);
  fakes[sys::list_create].returns(kHeap);
  walk = {8};
  stages::stage5_region_setup(&c);
  EXPECT_EQ(get_bytes(box(4) + 4, 8), (std::vector<uint8_t>{0, 0, 0, 30, 0, 0, 0, 0}));
  // Region 9 has one pixel at (3, 3) on the region map. Its second one is the first byte of the
  // owner map, which a scan past row 479 would read as (0, 480) and turn into left 0 and height
  // 477.
  EXPECT_EQ(get_bytes(box(9) + 4, 8), (std::vector<uint8_t>{0, 3, 0, 3, 0, 0, 0, 0}));
  EXPECT_EQ(R32(kObj + so::kSize), 0xAAAAAAAAu);
  EXPECT_EQ(c.r[3], 1u);
  ASSERT_EQ(fakes[sys::list_create].count(), 1u);
  EXPECT_EQ(fakes[sys::list_create].call(0).arg(0), 51u);
  EXPECT_EQ(fakes[sys::list_create].call(0).arg(1) & 0xFF, 0u);
  EXPECT_EQ(fakes[sys::list_create].call(0).arg(2) & 0xFF, 0u);
  EXPECT_EQ(R32(kObj + so::kRegionHeap), kHeap);
  // The last four bytes are distances between the outermost pixels, not numbers of pixels: 639 -
  // 10 = 629 is 2 * 256 + 117, and 479 - 20 = 459 is 256 + 203. This is why the one-pixel region 8
  // gets 0 and 0.
  EXPECT_EQ(get_bytes(box(3) + 4, 8), (std::vector<uint8_t>{0, 10, 0, 20, 2, 117, 1, 203}));
  EXPECT_EQ(get_bytes(box(8) + 4, 8), (std::vector<uint8_t>{0, 5, 0, 7, 0, 0, 0, 0}));
  EXPECT_EQ(get_bytes(box(2), 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(get_bytes(box(stages::kStage5Regions - 1) + 4, 8),
            (std::vector<uint8_t>{0, 100, 0, 200, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(RF32(kObj + so::kCpuCooldown), 1.0f);
  // Setup has picked the computer's first goal itself: region 8 is the only entry in the walk.
  EXPECT_EQ(R8(kObj + so::kCpuGoal), 8u);

  // When the heap can't be created, setup answers 0 and stores a zero heap word. The 9.0 shows
  // that it stops before it sets the cooldown.
  put_f32(kObj + so::kCpuCooldown, 9.0f);
  fakes[sys::list_create].returns(0);
  stages::stage5_region_setup(&c);
  EXPECT_EQ(c.r[3], 0u);
  EXPECT_EQ(R32(kObj + so::kRegionHeap), 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kCpuCooldown), 9.0f);
}

// ---- Tally, results rows and banner ----

TEST_F(Stage5Test, TallySumsLeadValuesAndSharesPoints) {
  // Old sums and points are put in first, because the tally has to start again from zero on each
  // call and not add to what the last one left.
  put_words(kObj + so::kCompletion, {0xFFFFFFFFu, 77, 88});
  struct Case {
    uint16_t pixels, a, b;
    uint8_t value;
    int32_t points;
  };
  const Case cases[] = {
      {200, 150, 50, 10, 1000},  // index 0 leads: 750 and 250 points
      {100, 10, 30, 20, 99},     // index 1 leads: 9.9 -> 9 and 29.7 -> 29
      {40, 20, 20, 40, 400},     // a tie: no value, 200 each
      {0, 5, 0, 100, 5000},      // no pixels: not looked at
  };
  for (uint32_t r = 0; r < std::size(cases); ++r) {
    put_u16(count_at(r), cases[r].pixels);
    put_u16(painted_at(0, r), cases[r].a);
    put_u16(painted_at(1, r), cases[r].b);
    put_u8(region(r) + rg::kValue, cases[r].value);
    put_u32(region(r) + rg::kPoints, uint32_t(cases[r].points));
  }
  // Points are truncated region by region before they are added. Index 0 gets 750 + 9 + 200 = 959;
  // its 9.9 points in region 1 count as 9. The region with no pixels must be skipped, as a share
  // of it would divide by zero.
  stages::stage5_tally(&c);
  EXPECT_EQ(R16(kObj + so::kCompletion), 10u);
  EXPECT_EQ(R16(kObj + so::kCompletion + 2), 20u);
  EXPECT_EQ(R32(kObj + so::kPoints), 750u + 9u + 200u);
  EXPECT_EQ(R32(kObj + so::kPoints + 4), 250u + 29u + 200u);
  // The last of the 51 regions is counted too.
  constexpr uint32_t kLast = stages::kStage5Regions - 1;
  put_u16(count_at(kLast), 10);
  put_u16(painted_at(0, kLast), 10);
  put_u16(painted_at(1, kLast), 0);
  put_u8(region(kLast) + rg::kValue, 5);
  put_u32(region(kLast) + rg::kPoints, 100);
  // The second tally runs over the first one's results. Sums that were carried over would give 10
  // + 15 = 25 here, while a fresh start gives 15.
  stages::stage5_tally(&c);
  EXPECT_EQ(R16(kObj + so::kCompletion), 15u);
  EXPECT_EQ(R32(kObj + so::kPoints), 750u + 9u + 200u + 100u);
}

// A region's share is (painted / pixels) x worth, truncated: 21 of 25 pixels of a 300-point
// region is 251.99998, 251 points, where (painted x worth) / pixels is 252; one region for
// each player.
TEST_F(Stage5Test, TheTallysShareRoundsInItsOrder) {
  for (uint32_t r = 0; r < 2; ++r) {
    put_u16(count_at(r), 25);
    // Index r holds 21 pixels of region r and the other index holds 4, so both columns add one
    // large and one small share: 251 + 48 = 299. The point lost to truncation goes to nobody.
    put_u16(painted_at(r, r), 21);
    put_u16(painted_at(1 - r, r), 4);
    put_u32(region(r) + rg::kPoints, 300);
  }
  stages::stage5_tally(&c);
  EXPECT_EQ(R32(kObj + so::kPoints), 251u + 48u);
  EXPECT_EQ(R32(kObj + so::kPoints + 4), 48u + 251u);
}

class Stage5ResultsTest : public Stage5Test {
 protected:
  void SetUp() override {
    Stage5Test::SetUp();
    put_str(stages::kStage5LabelCompletion, "COMPLETION");
    put_str(stages::kStage5LabelRegions, "REGIONS");
    put_str(stages::kStage5LabelBonus, "BONUS");
    put_str(stages::kStage5LabelTotal, "TOTAL");
    // Fills the rows with a non-zero byte so that a row the stage forgets to clear shows up. Rows
    // 2 and 3 and the rows after the total are expected to be all zero.
    mem_fill(stages::kStageSetupRecord, 0x5A, stages::kStageSetupRecordSize);
    fakes.add({stages::stage_setup_object_load});
  }
  void sums(uint16_t a, uint16_t b) {
    put_u16(kObj + so::kCompletion, a);
    put_u16(kObj + so::kCompletion + 2, b);
  }
};

TEST_F(Stage5ResultsTest, RowsCountSumsRegionsAndTotals) {
  sums(12, 30);
  put_words(kObj + so::kTotals, {5, 7});
  put_u8(kObj + so::kInPlay, 1);
  put_u8(kObj + so::kInPlay + 1, 0);
  // Regions led: index 0 in two, index 1 in one, one tie.
  put_u16(painted_at(0, 0), 9);
  put_u16(painted_at(0, 50), 1);
  put_u16(painted_at(1, 20), 4);
  put_u16(painted_at(0, 7), 3);
  put_u16(painted_at(1, 7), 3);
  // Each column gets its sum times 50 and its led regions times 250, added to the totals already
  // in the object. For index 0 that is 5 + 12 * 50 + 2 * 250 = 1105, and the tied region 7 counts
  // for neither. The result is written both to the total row and back to the object, where destroy
  // reads it to pay the players.
  stages::stage5_fill_results(&c);
  EXPECT_EQ(get_str(line(0)), "COMPLETION");
  EXPECT_EQ(R32(line(0) + row::kUnitPoints), 50u);
  EXPECT_EQ(R32(line(0) + row::kP0Count), 12u);
  EXPECT_EQ(R32(line(0) + row::kP0Points), 600u);
  EXPECT_EQ(R32(line(0) + row::kP1Count), 30u);
  EXPECT_EQ(R32(line(0) + row::kP1Points), 1500u);
  EXPECT_EQ(get_str(line(1)), "REGIONS");
  EXPECT_EQ(R32(line(1) + row::kUnitPoints), 250u);
  EXPECT_EQ(R32(line(1) + row::kP0Count), 2u);
  EXPECT_EQ(R32(line(1) + row::kP0Points), 500u);
  EXPECT_EQ(R32(line(1) + row::kP1Count), 1u);
  EXPECT_EQ(R32(line(1) + row::kP1Points), 250u);
  // Both sums are below 270, so there is no bonus and its row stays blank. The total keeps its
  // place in row 4, and the row count is 5 either way.
  EXPECT_EQ(get_bytes(line(2), row::kSize), std::vector<uint8_t>(row::kSize, 0));
  EXPECT_EQ(get_bytes(line(3), row::kSize), std::vector<uint8_t>(row::kSize, 0));
  EXPECT_EQ(get_str(line(4)), "TOTAL");
  EXPECT_EQ(R32(line(4) + row::kUnitPoints), 0u);
  EXPECT_EQ(R32(line(4) + row::kP0Points), 5u + 600u + 500u);
  EXPECT_EQ(R32(line(4) + row::kP1Points), 7u + 1500u + 250u);
  EXPECT_EQ(R32(kObj + so::kTotals), 1105u);
  EXPECT_EQ(R32(kObj + so::kTotals + 4), 1757u);
  for (uint32_t i = 5; i < 8; ++i)
    EXPECT_EQ(get_bytes(line(i), row::kSize), std::vector<uint8_t>(row::kSize, 0));
  EXPECT_EQ(R8(stages::kResultRowCount), 5u);
  ASSERT_EQ(fakes[stages::stage_setup_object_load].count(), 1u);
  const FakeCall& call = fakes[stages::stage_setup_object_load].call(0);
  EXPECT_EQ(call.arg(0) & 0xFF, 1u);
  EXPECT_EQ(call.arg(1) & 0xFF, 0u);
  EXPECT_EQ(call.arg(2) & 0xFF, 0u);
}

// The bonus needs a sum of at least 270 and a player who takes part. Index 0 is tried first, so
// with both complete only it is paid. A computer at index 0 doesn't use the bonus up: with 280
// against 275, player 1 still gets it.
TEST_F(Stage5ResultsTest, OneCompletionBonusAtMostPlayerZeroFirst) {
  struct Case {
    const char* name;
    uint16_t a, b;
    uint8_t in0, in1;
    int bonus;  // the column that gets it, -1 none
  };
  const Case cases[] = {
      {"both complete", 270, 300, 1, 1, 0},
      {"index 1 completes", 269, 270, 1, 1, 1},
      {"index 0 completes without its player", 280, 10, 0, 1, -1},
      {"index 0 is the computer, index 1 completes", 280, 275, 0, 1, 1},
      {"index 1 is the computer", 5, 290, 1, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    sums(k.a, k.b);
    // The function adds to the totals, so they go back to zero for each case. When both complete,
    // index 0 then ends at 270 * 50 + 10000 = 23500 and index 1 at 300 * 50 = 15000.
    put_words(kObj + so::kTotals, {0, 0});
    put_u8(kObj + so::kInPlay, k.in0);
    put_u8(kObj + so::kInPlay + 1, k.in1);
    stages::stage5_fill_results(&c);
    EXPECT_EQ(get_str(line(2)), k.bonus < 0 ? "" : "BONUS");
    EXPECT_EQ(R32(line(2) + row::kUnitPoints), 0u);
    EXPECT_EQ(R32(line(2) + row::kP0Points), k.bonus == 0 ? 10000u : 0u);
    EXPECT_EQ(R32(line(2) + row::kP1Points), k.bonus == 1 ? 10000u : 0u);
    EXPECT_EQ(R32(kObj + so::kTotals), k.a * 50u + (k.bonus == 0 ? 10000u : 0u));
    EXPECT_EQ(R32(kObj + so::kTotals + 4), k.b * 50u + (k.bonus == 1 ? 10000u : 0u));
  }
}

// Index 0 is looked at first, and a completed index without a player shows the computer's banner,
// 0x53. This differs from the bonus: with 270 and 300 and only player 1 in play, the banner names
// the computer although player 1 is paid the bonus.
TEST_F(Stage5Test, BannerShowsWhoCompletedCentredAndScaled) {
  put_words(kObj + so::kBanners, {0x51, 0x52, 0x53, 0x54});
  put_f32(stages::kImgS5BannerW, 384.0f);
  put_f32(stages::kImgS5BannerH, 512.0f);
  put_f32(stages::kImgS5BannerTurn, 0.5f);
  put_u32(flow::kViewWidthPx, 640);
  put_u32(flow::kViewHeightPx, 480);
  std::vector<Quad> quads;
  std::vector<Text> texts;
  record_draws(fakes, quads, texts);
  struct Case {
    uint16_t a, b;
    uint8_t in0, in1;
    uint32_t tex;
  };
  const Case cases[] = {
      {270, 0, 1, 0, 0x51},  {270, 300, 0, 1, 0x53}, {10, 270, 1, 1, 0x52},
      {10, 270, 1, 0, 0x53}, {269, 269, 1, 1, 0x54},
  };
  for (const Case& k : cases) {
    put_u16(kObj + so::kCompletion, k.a);
    put_u16(kObj + so::kCompletion + 2, k.b);
    put_u8(kObj + so::kInPlay, k.in0);
    put_u8(kObj + so::kInPlay + 1, k.in1);
    stages::stage5_draw_result_banner(&c, 0.25f, 0.5f);
  }
  ASSERT_EQ(quads.size(), std::size(cases));
  // The two sides are 384 * 0.5 and 512 * 0.5. The quad's last value, 0.75, is the turn of 0.25
  // passed in plus the 0.5 from kImgS5BannerTurn.
  for (size_t i = 0; i < quads.size(); ++i) {
    // 192 x 256 (truncated products), centred: (640 - 192) / 2, (480 - 256) / 2.
    EXPECT_EQ(quads[i], (Quad{224, 112, 192, 256, cases[i].tex, 0, 0, 384, 512, 255, 0, 0.75f}));
  }
  struct Size {
    float w, h, scale;
    int32_t qw, qh;  // the truncated single products
  };
  const Size sizes[] = {
      {3.0f, 512.0f, 0.9f, 2, 460},  // 2.7 -> 2, 460.8 -> 460
      // 3 x single(10 / 3) is 9.99999976 unrounded and 10.0 as a single.
      {3.0f, 3.0f, 10.0f / 3.0f, 10, 10},
  };
  for (const Size& k : sizes) {
    SCOPED_TRACE(k.scale);
    quads.clear();
    put_f32(stages::kImgS5BannerW, k.w);
    put_f32(stages::kImgS5BannerH, k.h);
    stages::stage5_draw_result_banner(&c, 0.0f, k.scale);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].w, k.qw);
    EXPECT_EQ(quads[0].h, k.qh);
    // The position comes from the truncated size, not from the exact product: a width of 2.7
    // becomes 2 and gives (640 - 2) >> 1 = 319.
    EXPECT_EQ(quads[0].x, (640 - k.qw) >> 1);
    EXPECT_EQ(quads[0].y, (480 - k.qh) >> 1);
  }
}

// ---- Create and destroy ----

constexpr uint32_t kMapData = 0x81000000, kMaskData = 0x81100000;

class Stage5LifeTest : public Stage5Test {
 protected:
  void SetUp() override {
    Stage5Test::SetUp();
    // Create builds an object only while this word is zero, so the address set by the base fixture
    // has to go.
    put_u32(stages::kStage5Object, 0);
    put_str(stages::kStage5FmtSplat, "splat%d");
    put_str(stages::kStage5FmtMask, "mask%d");
    fakes.add({sys::wait_idle_frames, sound::sound_play_cue, sys::file_close,
               draw2d::texture_release, draw2d::overlay_list_clear, draw2d::overlay_list_set_float,
               stages::stage5_region_setup});
    // The region picture is told apart by the address of its name, because these tests write no
    // string there. The third splat texture always fails to load. The remaining names get 0x70
    // plus the low byte of their address, so the expected handles below depend on where the names
    // lie.
    fakes[draw2d::texture_load].body([this](Ctx* t) {
      const std::string name = get_str(t->r[3]);
      t->r[3] = t->r[3] == stages::kStage5NameRegionTex ? region_tex
                : name == "splat0"                      ? 0x60u
                : name == "splat1"                      ? 0x61u
                : name == "splat2"                      ? 0u
                                                        : 0x70u + (t->r[3] & 0xFF);
    });
    // The map gets handle 0x300 and masks 0 and 1 get 0x310 and 0x311, from which the data fake
    // works out the address: mask n starts at kMaskData + n * 0x400. Any other name fails to open
    // with 0.
    fakes[sys::file_load].body([](Ctx* t) {
      const std::string name = get_str(t->r[3]);
      t->r[3] = t->r[3] == stages::kStage5FileMap ? 0x300u
                : name == "mask0"                 ? 0x310u
                : name == "mask1"                 ? 0x311u
                                                  : 0u;
    });
    fakes[sys::file_get_data].body([](Ctx* t) {
      t->r[3] = t->r[3] == 0x300 ? kMapData : kMaskData + (t->r[3] - 0x310) * 0x400;
    });
    fakes[sys::file_get_size].body(
        [this](Ctx* t) { t->r[3] = t->r[3] == 0x300 ? map_size : mask_size; });
    put_str(stages::kStage5FileMap, "s5map.bin");
    // Region r is marked by key 100 + r in the map file, so a key and a region number can't be
    // mistaken for each other in the results.
    for (uint32_t r = 0; r < 51; ++r) put_u8(region(r) + rg::kKey, uint8_t(100 + r));
  }
  void players(uint32_t s0, uint32_t s1, uint8_t partner) {
    namespace pr = play::player_record;
    put_u32(play::kPlayerTable + pr::kState, s0);
    put_u32(play::kPlayerTable + pr::kSize + pr::kState, s1);
    put_u8(play::kPlayerTable + pr::kPartnerMode, partner);
  }
  uint32_t region_tex = 0x40;
  // The bytes the stage reads: up to the last row's last pixel, and a whole mask.
  uint32_t map_size = 479 * 1024 + 640, mask_size = 32 * 32;
  GuestHeap heap{kObj, 32};
};

TEST_F(Stage5LifeTest, CreateBuildsTheMapsMasksAndTextures) {
  players(1, 1, 0);
  // Key 140 now belongs to no region and key 103 to two of them. The lookup takes the lower
  // number, so region 3 gets the pixel and region 40 stays empty.
  put_u8(region(40) + rg::kKey, 103);  // a second region with region 3's key: the first wins
  // Of these five bytes only 103 and 141 are keys, for regions 3 and 41. The others match no
  // region and become 0xFF on the map.
  put_bytes(kMapData, {103, 0, 253, 7, 141});
  put_u8(kMapData + 639, 110);
  put_u8(kMapData + 640, 111);  // past the picture's width
  put_u8(kMapData + 479 * 1024 + 5, 150);
  // A mask byte counts as painted when it isn't zero and is stored as 1. The 9 here and the 1 in
  // the next mask therefore add up to exactly 2 in the sum over all three masks below.
  put_u8(kMaskData + 1 * 32 + 2, 9);
  put_u8(kMaskData + 0x400 + 31 * 32 + 31, 1);
  put_u8(kMaskData + 0x800, 1);  // variant 2's texture is missing: its file is never read
  // Puts a used count and old entries in place. Create has to clear the count and the whole list,
  // up to the last byte of its capacity.
  put_u32(stages::kStage5SplatCount, 17);
  mem_fill(stages::kStage5SplatList, 0x33, stages::kStage5SplatCapacity * 16);
  stages::stage5_create(&c);
  ASSERT_EQ(R32(stages::kStage5Object), kObj);
  ASSERT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(heap.allocs[0].size, so::kSize);
  EXPECT_EQ(heap.allocs[0].category, 5u);
  EXPECT_EQ(R32(stages::kStage5SplatCount), 0u);
  EXPECT_EQ(get_bytes(stages::kStage5SplatList, 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(R8(stages::kStage5SplatList + stages::kStage5SplatCapacity * 16 - 1), 0u);
  EXPECT_EQ(get_bytes(region_px(0, 0), 5), (std::vector<uint8_t>{3, 0xFF, 0xFF, 0xFF, 41}));
  EXPECT_EQ(R8(region_px(639, 0)), 10u);
  EXPECT_EQ(R8(region_px(0, 1)), 0xFFu);  // column 640 is not row 1's first pixel
  EXPECT_EQ(R8(region_px(5, 479)), 50u);
  EXPECT_EQ(R16(count_at(3)), 1u);
  EXPECT_EQ(R16(count_at(40)), 0u);
  EXPECT_EQ(R16(count_at(41)), 1u);
  EXPECT_EQ(R16(count_at(10)), 1u);
  EXPECT_EQ(R16(count_at(11)), 0u);
  EXPECT_EQ(R16(count_at(50)), 1u);
  EXPECT_EQ(R8(owner_px(0, 0)), 0xFFu);
  EXPECT_EQ(R8(owner_px(639, 479)), 0xFFu);
  uint32_t mask_bytes = 0;
  for (uint32_t i = 0; i < 3 * 1024; ++i) mask_bytes += R8(kObj + so::kMasks + i);
  EXPECT_EQ(mask_bytes, 2u);
  EXPECT_EQ(R8(kObj + so::kMasks + 1 * 32 + 2), 1u);
  EXPECT_EQ(R8(kObj + so::kMasks + 1024 + 1023), 1u);
  // The map and the masks of the two loaded splat textures are closed. The region picture is
  // released again during create itself, so its handle 0x40 isn't among those that destroy has to
  // release.
  EXPECT_EQ(fakes[sys::file_close].count(), 3u);
  EXPECT_EQ(fakes[draw2d::texture_release].count(), 1u);
  EXPECT_EQ(fakes[draw2d::texture_release].call(0).arg(0), 0x40u);
  EXPECT_EQ(R32(kObj + so::kSplatTextures), 0x60u);
  EXPECT_EQ(R32(kObj + so::kSplatTextures + 4), 0x61u);
  EXPECT_EQ(R32(kObj + so::kSplatTextures + 8), 0u);
  EXPECT_EQ(R32(kObj + so::kBackground), 0x70u + 0x33u);
  EXPECT_EQ(R32(kObj + so::kBanners), 0x70u + 0x4Bu);
  EXPECT_EQ(R32(kObj + so::kBanners + 12), 0x70u + 0xB0u);
  // Load parameters: the region picture (1, 0, -1), splats (1, 0, 1), the rest (2, 0, -1).
  const Fake& load = fakes[draw2d::texture_load];
  ASSERT_EQ(load.count(), 9u);
  EXPECT_EQ(load.call(0).arg(1), 1u);
  EXPECT_EQ(int32_t(load.call(0).arg(3)), -1);
  EXPECT_EQ(load.call(1).arg(3), 1u);
  EXPECT_EQ(load.call(8).arg(1), 2u);
  EXPECT_EQ(load.call(8).arg(0), stages::kStage5NameBannerNone);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kTimer), 60.0f);
  EXPECT_EQ(fakes[sys::wait_idle_frames].count(), 8u);
  ASSERT_EQ(fakes[draw2d::overlay_list_set_float].count(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_set_float].call(0).arg(0) & 0xFF, 20u);
  ASSERT_EQ(fakes[sound::sound_play_cue].count(), 1u);
  EXPECT_EQ(fakes[sound::sound_play_cue].call(0).arg(1), stages::kCueStage5Start);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);

  // A second create only clears the splat list again.
  put_u32(stages::kStage5SplatCount, 4);
  // The flag is cleared first to show that create sets it even when the object already exists. In
  // that case nothing is allocated or loaded.
  put_u8(scenes::kStageRunning, 0);
  stages::stage5_create(&c);
  EXPECT_EQ(heap.allocs.size(), 1u);
  EXPECT_EQ(R32(stages::kStage5SplatCount), 0u);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
  EXPECT_EQ(fakes[draw2d::texture_load].count(), 9u);
}

TEST_F(Stage5LifeTest, CreateWithoutTheRegionPictureOrAnObject) {
  players(1, 0, 0);
  region_tex = 0;
  put_bytes(kMapData, {103});
  stages::stage5_create(&c);
  // The map data holds region 3's key at this pixel, yet without the region picture the pixel
  // stays unpaintable and isn't counted.
  EXPECT_EQ(R8(region_px(0, 0)), 0xFFu);
  EXPECT_EQ(R16(count_at(3)), 0u);
  EXPECT_EQ(fakes[draw2d::texture_release].count(), 1u);  // released with handle 0
  EXPECT_EQ(fakes[draw2d::texture_release].call(0).arg(0), 0u);

  put_u32(stages::kStage5Object, 0);
  put_u8(scenes::kStageRunning, 0);
  // With no memory for the object, create loads nothing but still marks the stage as running. The
  // update function then answers 1 at once, as it does whenever there is no object, so the stage
  // ends instead of hanging.
  heap.fail = true;
  const size_t loads = fakes[draw2d::texture_load].count();
  stages::stage5_create(&c);
  EXPECT_EQ(R32(stages::kStage5Object), 0u);
  EXPECT_EQ(fakes[draw2d::texture_load].count(), loads);
  EXPECT_EQ(R8(scenes::kStageRunning), 1u);
}

TEST_F(Stage5LifeTest, CreateSkipsFilesThatDoNotOpen) {
  players(1, 1, 0);
  fakes[sys::file_load].returns(0);
  LogCapture log;
  stages::stage5_create(&c);
  EXPECT_NE(log.text().find("[stage5] s5map.bin not loaded: no pixel can be painted"),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("[stage5] mask1 not loaded: its splats paint nothing"),
            std::string::npos);
  ASSERT_EQ(R32(stages::kStage5Object), kObj);
  // The third mask isn't asked for, since its texture didn't load. A mask that fails to open
  // doesn't cost the splat its texture: variant 1 keeps handle 0x61 and is drawn but paints
  // nothing.
  EXPECT_EQ(fakes[sys::file_load].count(), 3u);  // the map and the two masks with textures
  EXPECT_EQ(fakes[sys::file_get_data].count(), 0u);
  EXPECT_EQ(fakes[sys::file_close].count(), 0u);
  EXPECT_EQ(R8(region_px(0, 0)), 0xFFu);
  EXPECT_EQ(R16(count_at(0)), 0u);
  EXPECT_EQ(get_bytes(kObj + so::kMasks, 3 * 1024), std::vector<uint8_t>(3 * 1024, 0));
  EXPECT_EQ(R32(kObj + so::kSplatTextures + 4), 0x61u);
}

// A file shorter than what the stage reads of it is refused by name and closed: the map leaves
// every pixel unpaintable, a mask paints nothing. The sizes that hold it whole are taken.
TEST_F(Stage5LifeTest, CreateRefusesFilesShorterThanWhatItReads) {
  players(1, 1, 0);
  // This is the last byte that the stage reads, at offset 479 * 1024 + 639 = 491135, so a file has
  // to be at least 491136 bytes long. The rest of row 479 up to 1,024 bytes isn't needed.
  put_u8(kMapData + 479 * 1024 + 639, 103);  // the last pixel read: region 3
  mem_fill(kMaskData, 1, 2 * 0x400);
  struct Case {
    const char* what;
    uint32_t map_size, mask_size;
    bool map_read, masks_read;
    std::vector<std::string> log;
  } cases[] = {
      {"both whole", 479 * 1024 + 640, 1024, true, true, {}},
      {"the map a byte short",
       479 * 1024 + 639,
       1024,
       false,
       true,
       {"s5map.bin of 491135 bytes refused (491136 wanted): no pixel can be painted"}},
      {"the masks a byte short",
       480 * 1024,
       1023,
       true,
       false,
       {"mask0 of 1023 bytes refused (1024 wanted): its splats paint nothing",
        "mask1 of 1023 bytes refused (1024 wanted): its splats paint nothing"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    map_size = k.map_size;
    mask_size = k.mask_size;
    // Create only builds when no object exists, so each case starts without one. The heap gives
    // each new object its own address, which is why the checks go through obj and not through the
    // fixed address helpers.
    put_u32(stages::kStage5Object, 0);
    const size_t closes = fakes[sys::file_close].count();
    LogCapture log;
    stages::stage5_create(&c);
    const uint32_t obj = R32(stages::kStage5Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R8(obj + so::kRegionMap + 479 * 640 + 639), k.map_read ? 3u : 0xFFu);
    EXPECT_EQ(R16(obj + so::kPixelCounts + 2 * 3), k.map_read ? 1u : 0u);
    EXPECT_EQ(R8(obj + so::kMasks), k.masks_read ? 1u : 0u);
    EXPECT_EQ(R8(obj + so::kMasks + 1024 + 1023), k.masks_read ? 1u : 0u);
    EXPECT_EQ(fakes[sys::file_close].count() - closes, 3u) << "refused files are closed too";
    EXPECT_EQ(log.lines("stage5"), int(k.log.size())) << log.text();
    for (const std::string& l : k.log)
      EXPECT_NE(log.text().find("[stage5] " + l), std::string::npos) << log.text();
  }
}

// Only player state 1 counts as playing; state 3 does not. The computer takes the empty index when
// exactly one player is left. In partner mode the two guns share index 0, so the computer gets
// index 1 although both players are present. With nobody playing there is no computer, and region
// setup isn't called.
TEST_F(Stage5LifeTest, CreateSeatsTheComputerOppositeTheAbsentPlayer) {
  struct Case {
    uint32_t s0, s1;
    uint8_t partner, in0, in1, cpu;
  };
  const Case cases[] = {
      {1, 1, 0, 1, 1, 0xFF}, {1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 0},
      {0, 0, 0, 0, 0, 0xFF}, {1, 1, 1, 1, 0, 1}, {3, 1, 0, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.s0 << k.s1 << int(k.partner));
    put_u32(stages::kStage5Object, 0);
    players(k.s0, k.s1, k.partner);
    const size_t setups = fakes[stages::stage5_region_setup].count();
    stages::stage5_create(&c);
    const uint32_t obj = R32(stages::kStage5Object);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(R8(obj + so::kInPlay), k.in0);
    EXPECT_EQ(R8(obj + so::kInPlay + 1), k.in1);
    EXPECT_EQ(R8(obj + so::kSharedGun), k.partner);
    EXPECT_EQ(R8(obj + so::kCpuIndex), k.cpu);
    EXPECT_EQ(fakes[stages::stage5_region_setup].count() - setups, k.cpu != 0xFF ? 1u : 0u);
  }
}

TEST_F(Stage5LifeTest, DestroyPaysTheTotalsAndReleasesEverything) {
  struct Case {
    uint8_t in0, in1;
    uint32_t background, heap_word;
  };
  const Case cases[] = {{1, 1, 0x70, kHeap}, {1, 0, 0, 0}, {0, 1, 0x70, 0}};
  for (const Case& k : cases) {
    // The fakes live for one case only, so their counts start at zero each time and need no
    // differences. The heap belongs to the fixture, so its frees are compared with the number
    // before the call.
    Fake score(play::player_add_score);
    Fake release(draw2d::texture_release);
    Fake destroy(sys::list_destroy);
    const size_t frees = heap.frees.size();
    put_u32(stages::kStage5Object, kObj);
    put_u8(kObj + so::kInPlay, k.in0);
    put_u8(kObj + so::kInPlay + 1, k.in1);
    put_u8(kObj + so::kInPlay + 2, 1);  // the byte past the two players' is no player's
    put_words(kObj + so::kTotals, {1234, uint32_t(-5)});
    // Eight texture words in a row: the background, three splats and four banners. The background
    // decides for all of them: when it is 0, none is released even though the others hold handles.
    // When it is set, all eight are passed on in order, including the zero one.
    put_words(kObj + so::kBackground, {k.background, 0x60, 0x61, 0, 0x81, 0x82, 0x83, 0x84});
    put_u32(kObj + so::kRegionHeap, k.heap_word);
    put_u8(scenes::kStageRunning, 1);
    stages::stage5_destroy(&c);
    EXPECT_EQ(destroy.count(), k.heap_word != 0 ? 1u : 0u);
    if (k.heap_word != 0) {
      EXPECT_EQ(destroy.call(0).arg(0), kHeap);
    }
    std::vector<std::pair<uint32_t, int32_t>> paid;
    for (size_t i = 0; i < score.count(); ++i) {
      EXPECT_EQ(score.call(i).arg(2) & 0xFF, 0u);
      paid.push_back({score.call(i).arg(0), int32_t(score.call(i).arg(1))});
    }
    std::vector<std::pair<uint32_t, int32_t>> want;
    if (k.in0) want.push_back({0, 1234});
    if (k.in1) want.push_back({1, -5});
    EXPECT_EQ(paid, want);
    std::vector<uint32_t> released;
    for (size_t i = 0; i < release.count(); ++i) released.push_back(release.call(i).arg(0));
    const std::vector<uint32_t> all = {0x70, 0x60, 0x61, 0, 0x81, 0x82, 0x83, 0x84};
    EXPECT_EQ(released, k.background != 0 ? all : std::vector<uint32_t>{});
    ASSERT_EQ(heap.frees.size(), frees + 1);
    EXPECT_EQ(heap.frees.back().addr, kObj);
    EXPECT_EQ(heap.frees.back().category, 5u);
    EXPECT_EQ(R32(stages::kStage5Object), 0u);
    EXPECT_EQ(R8(scenes::kStageRunning), 0u);
  }
  // A second destroy finds no object and frees nothing, but it still clears the running flag.
  put_u8(scenes::kStageRunning, 1);
  const size_t frees = heap.frees.size();
  stages::stage5_destroy(&c);
  EXPECT_EQ(heap.frees.size(), frees);
  EXPECT_EQ(R8(scenes::kStageRunning), 0u);
}

// ---- The frame ----

// One quad2d_add call: its rectangle, texture and colour.
struct Splat {
  int32_t x, y, w, h;
  uint32_t tex, colour;
  bool operator==(const Splat&) const = default;
};

class Stage5UpdateTest : public Stage5Test {
 protected:
  void SetUp() override {
    Stage5Test::SetUp();
    // The owner map starts with nobody's pixels, while the region map stays zero, so the whole
    // picture is region 0 and a splat that lies inside it adds 1024 to owned().
    mem_fill(kObj + so::kOwnerMap, 0xFF, 640 * 480);
    mem_fill(kObj + so::kMasks, 1, 1024);  // variant 0 paints the whole square
    put_words(kObj + so::kSplatTextures, {0x60, 0x61, 0x62});
    put_u32(kObj + so::kBackground, 0x70);
    put_u8(kObj + so::kInPlay, 1);
    put_u8(kObj + so::kInPlay + 1, 1);
    put_u8(kObj + so::kCpuIndex, stages::kStage5None);
    put_f32(kObj + so::kTimer, 30.0f);
    // An interval well above the usual step of 0.125 keeps held triggers from firing by chance;
    // the tests that need auto-fire set their own value.
    put_f32(kObj + so::kAutoFire, 1.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    fakes.add({draw2d::overlay_list_add, sound::sound_play_cue, draw2d::draw2d_flush,
               draw2d::screen_quad_add, text::screen_printf_b, draw2d::overlay_list_draw,
               draw2d::overlay2d_draw, stages::stage5_cpu_step, stages::stage5_tally,
               stages::stage5_fill_results, stages::stage5_draw_result_banner,
               video::rumble_pattern_step, video::rumble_pulse, video::rumble_reset,
               draw2d::overlay_list_clear, draw2d::overlay_list_set_float});
    record_draws(fakes, quads, texts);
    fakes[draw2d::quad2d_add].body([this](Ctx* t) {
      const Quad q = quad_of(t);
      splats.push_back({q.x, q.y, q.w, q.h, q.tex, q.level});
      EXPECT_EQ(q.sh, 32);
      EXPECT_EQ(q.sw, 32);
    });
  }
  // State 1 is a pull, which fires in its own frame, 2 is a held trigger, which fires on auto-fire
  // ticks, and 0 is released. The state stays until it is set again, so a pull left in place fires
  // in the next frame too.
  void trigger(uint32_t p, int32_t state, int32_t x = 320, int32_t y = 240) {
    const uint32_t aim = video::kPlayerAimRecords + p * video::aim_record::kSize;
    put_words(aim, {uint32_t(x), uint32_t(y)});
    put_u32(aim + video::aim_record::kTrigger, uint32_t(state));
  }
  uint32_t frame(float dt = 0.125f) { return stages::stage5_update(&c, dt); }
  uint32_t owned(uint32_t i) const { return R16(painted_at(i, 0)); }
  std::vector<Quad> quads;
  std::vector<Text> texts;
  std::vector<Splat> splats;
};

TEST_F(Stage5UpdateTest, NoObjectEndsTheStageAtOnce) {
  put_u32(stages::kStage5Object, 0);
  EXPECT_EQ(frame(), 1u);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(fakes[draw2d::overlay2d_draw].count(), 0u);
}

// A splat covers x - 16 to x + 15 and the same in y. At x = 5 that is -11 to 20, of which the 21
// columns from 0 to 20 count; at y = 470 it is 454 to 485, of which the 26 rows up to 479 count.
TEST_F(Stage5UpdateTest, SplatsPaintOnlyInsideThePicture) {
  struct Case {
    int32_t x, y;
    uint32_t pixels;
  };
  const Case cases[] = {
      {320, 240, 1024},  {5, 240, 21 * 32}, {635, 240, 21 * 32}, {320, 470, 32 * 26},
      {320, 3, 32 * 19}, {-16, 240, 0},     {320, 500, 0},       {2, 2, 18 * 18},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    // Pixels that player 0 already owns aren't counted again, so both the owner map and the count
    // are reset for each case.
    mem_fill(kObj + so::kOwnerMap, 0xFF, 640 * 480);
    put_u16(painted_at(0, 0), 0);
    trigger(0, 1, k.x, k.y);
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(owned(0), k.pixels);
  }
  // The corner of the last one: (0, 0) painted, (18, 18) not.
  EXPECT_EQ(R8(owner_px(0, 0)), 0u);
  EXPECT_EQ(R8(owner_px(17, 17)), 0u);
  EXPECT_EQ(R8(owner_px(18, 17)), 0xFFu);
}

// The region map's row 480 would be the owner map's row 0, and the owner map's row 480 the
// counts after it: a splat at the bottom edge stops at row 479, whatever the owner map's first
// row holds (painted by player 0 there, a region number to a reader of row 480).
TEST_F(Stage5UpdateTest, ASplatAtTheBottomEdgeStopsAtTheLastRow) {
  // Player 0's mark is 0, which is also a valid region number. Code that read the region map's row
  // 480 would find region 0 here and count pixels that don't exist.
  mem_fill(owner_px(0, 0), 0, 640);
  // What the splat's columns 304-335 of an owner row 480 would be.
  const uint32_t past = kObj + so::kOwnerMap + 640 * 480 + 304;
  const std::vector<uint8_t> before = get_bytes(past, 32);
  trigger(1, 1, 320, 470);
  EXPECT_EQ(frame(), 0u);
  EXPECT_EQ(R16(painted_at(1, 0)), 32u * 26) << "rows 454-479";
  EXPECT_EQ(R16(painted_at(0, 0)), 0u);
  EXPECT_EQ(get_bytes(past, 32), before) << "nothing written past the owner map";
  EXPECT_EQ(get_bytes(owner_px(0, 0), 640), std::vector<uint8_t>(640, 0));
}

TEST_F(Stage5UpdateTest, PaintingMovesPixelsBetweenPainters) {
  // Region 4 in the rows 230-239, unpaintable rows 240-249, region 0 below.
  for (int32_t y = 230; y < 240; ++y) mem_fill(region_px(0, y), 4, 640);
  for (int32_t y = 240; y < 250; ++y) mem_fill(region_px(0, y), 0xFF, 640);
  trigger(0, 1);
  frame();
  // The splat covers rows 224 to 255. Ten of them, 230 to 239, lie in region 4 and give 320
  // pixels; region 0 gets six rows above and six below; the rows in between take no paint.
  EXPECT_EQ(R16(painted_at(0, 4)), 320u);
  EXPECT_EQ(owned(0), 32u * 12);
  EXPECT_EQ(R8(owner_px(320, 245)), 0xFFu);
  trigger(0, 1);
  frame();  // the same player again changes nothing
  EXPECT_EQ(R16(painted_at(0, 4)), 320u);
  EXPECT_EQ(owned(0), 32u * 12);
  trigger(0, 0);
  trigger(1, 1, 336, 240);  // half of the square over player 0's paint
  frame();
  // Player 1's square covers columns 320 to 351 and player 0's 304 to 335, so 16 columns change
  // hands. Player 0 drops from 320 to 160 in region 4 while player 1 gains all 320: a pixel is
  // taken from its old owner's count before it is added to the new one's.
  EXPECT_EQ(R16(painted_at(0, 4)), 160u);
  EXPECT_EQ(R16(painted_at(1, 4)), 320u);
  EXPECT_EQ(owned(0), 16u * 12);
  EXPECT_EQ(owned(1), 32u * 12);
  EXPECT_EQ(R8(owner_px(320, 230)), 1u);
  EXPECT_EQ(R8(owner_px(319, 230)), 0u);
  // The tally runs once in each frame that has a shot, also in the second one, where no pixel
  // changed owner.
  EXPECT_EQ(fakes[stages::stage5_tally].count(), 3u);
  // A frame without a shot leaves the tally alone.
  trigger(1, 0);
  frame();
  EXPECT_EQ(fakes[stages::stage5_tally].count(), 3u);
}

TEST_F(Stage5UpdateTest, HeldTriggersFireOnAutoFireTicks) {
  put_f32(kObj + so::kAutoFire, 0.25f);
  trigger(0, 2);
  frame(0.125f);  // 0.25 > 0.125: no tick
  EXPECT_EQ(R32(stages::kStage5SplatCount), 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kAutoFire), 0.125f);
  frame(0.125f);  // not above the step: a tick
  EXPECT_EQ(R32(stages::kStage5SplatCount), 1u);
  // A tick sets the timer back to the whole interval. The next frame therefore has no tick, and
  // the splat it adds comes from player 1's pull alone.
  EXPECT_FLOAT_EQ(RF32(kObj + so::kAutoFire), 0.25f);
  trigger(1, 1, 100, 100);  // a pull fires in its frame
  frame(0.125f);
  EXPECT_EQ(R32(stages::kStage5SplatCount), 2u);
  EXPECT_EQ(R32(splat(1) + 8), 1u);
  // A player who does not take part never fires.
  put_u8(kObj + so::kInPlay + 1, 0);
  frame(0.125f);
  EXPECT_EQ(R32(stages::kStage5SplatCount), 3u);  // player 0's tick only
  EXPECT_EQ(R32(splat(2) + 8), 0u);
  // No shots while the step or the timer is not above zero.
  trigger(0, 1);
  frame(0.0f);
  put_f32(kObj + so::kTimer, 0.1f);
  // The step takes the timer from 0.1 to below zero before shots are looked at, so even a pull in
  // this frame paints nothing.
  frame(0.125f);
  EXPECT_EQ(R32(stages::kStage5SplatCount), 3u);
}

TEST_F(Stage5UpdateTest, HeldFireOnThePointerCountsItsRequests) {
  // The interval is set to 0 before each frame so that each is an auto-fire tick. On source 64 the
  // held trigger takes the counter from 0 to 1, which raises the fade request, and the next tick
  // takes it back to 0 without one. Neither player is in play, so this doesn't depend on taking
  // part.
  put_f32(kObj + so::kAutoFire, 0.0f);
  put_u8(kObj + so::kInPlay, 0);
  put_u8(kObj + so::kInPlay + 1, 0);
  trigger(1, 2);
  put_u32(video::kAimInputSource, 64);
  frame();
  EXPECT_EQ(R8(kObj + so::kHeldFire), 1u);
  EXPECT_EQ(R8(flow::kFadeRequest), 1u);
  put_u8(flow::kFadeRequest, 0);
  put_f32(kObj + so::kAutoFire, 0.0f);
  frame();
  EXPECT_EQ(R8(kObj + so::kHeldFire), 0u);
  EXPECT_EQ(R8(flow::kFadeRequest), 0u);
  put_u32(video::kAimInputSource, 80);  // another source: the counter is left
  put_f32(kObj + so::kAutoFire, 0.0f);
  frame();
  EXPECT_EQ(R8(kObj + so::kHeldFire), 0u);
  EXPECT_EQ(R8(flow::kFadeRequest), 0u);
}

TEST_F(Stage5UpdateTest, SharedGunPaintsForPlayerZero) {
  // Player 1 doesn't take part, but with the shared gun its trigger still fires. The splat is
  // owned, listed and coloured as index 0's.
  put_u8(kObj + so::kInPlay + 1, 0);
  put_u8(kObj + so::kSharedGun, 1);
  trigger(1, 1, 200, 200);
  frame();
  EXPECT_EQ(owned(0), 1024u);
  EXPECT_EQ(owned(1), 0u);
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0], (Splat{184, 184, 32, 32, 0x60, 0xFFFF2000u}));
  ASSERT_EQ(fakes[draw2d::overlay_list_add].count(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_add].call(0).arg(2), 0u);
}

TEST_F(Stage5UpdateTest, ShotsGoInRecordOrderWithTheComputerLast) {
  put_u8(kObj + so::kCpuIndex, 1);
  put_u8(kObj + so::kInPlay + 1, 0);
  // Stands in for the computer's step by writing a shot into record 2 during the frame. The update
  // has to call it after clearing the records and before painting, or this shot would be lost.
  fakes[stages::stage5_cpu_step].body([](Ctx* t) {
    EXPECT_FLOAT_EQ(float(t->f[1][0]), 0.125f);
    const uint32_t s = R32(stages::kStage5Object) + so::kShots + 2 * sh::kSize;
    put_u8(s + sh::kPlayer, 1);
    put_words(s + sh::kX, {600, 50});
  });
  put_u8(shot(2) + sh::kPlayer, 1);          // last frame's shot is cleared first
  // Offset 33 is row 1, column 1 of the mask. For a splat at (600, 50), whose corner is (584, 34),
  // the one painted pixel is (585, 35).
  put_u8(kObj + so::kMasks + 1024 + 33, 1);  // variant 1: one pixel at (1, 1)
  // One draw is made for each shot, in record order. The high bit must be masked off: 0x8003 mod 3
  // is 2 unmasked and would choose the third variant, where the masked 3 gives variant 0.
  rands = {3 + 0x8000, 4};                   // variants 0, then 1
  trigger(0, 1, 10, 20);
  frame();
  ASSERT_EQ(R32(stages::kStage5SplatCount), 2u);
  EXPECT_EQ(RS32(splat(0)), 10);
  EXPECT_EQ(RS32(splat(0) + 4), 20);
  EXPECT_EQ(R32(splat(0) + 12), 0u);
  EXPECT_EQ(RS32(splat(1)), 600);
  EXPECT_EQ(R32(splat(1) + 8), 1u);
  EXPECT_EQ(R32(splat(1) + 12), 1u);
  EXPECT_EQ(owned(1), 1u);
  EXPECT_EQ(R8(owner_px(600 - 15, 50 - 15)), 1u);
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), 2u);
  EXPECT_EQ(fakes[sound::sound_play_cue].call(1).arg(1), stages::kCueStage5Splat);
  ASSERT_EQ(splats.size(), 2u);
  EXPECT_EQ(splats[1], (Splat{584, 34, 32, 32, 0x61, 0xFF2020FFu}));
}

TEST_F(Stage5UpdateTest, AFullSplatListKeepsTheSetupRecord) {
  // At capacity the splat still paints but is no longer listed, so the count stays in range. The
  // 16 bytes checked in the setup record are the size of one list entry.
  put_u32(stages::kStage5SplatCount, stages::kStage5SplatCapacity);
  mem_fill(stages::kStageSetupRecord, 0x5A, 16);
  trigger(0, 1);
  frame();
  EXPECT_EQ(owned(0), 1024u);  // the splat is painted
  EXPECT_EQ(R32(stages::kStage5SplatCount), stages::kStage5SplatCapacity);
  EXPECT_EQ(get_bytes(stages::kStageSetupRecord, 16), std::vector<uint8_t>(16, 0x5A));
}

TEST_F(Stage5UpdateTest, DrawsThePictureAndSplatsInBatches) {
  put_u32(stages::kStage5SplatCount, 402);
  // Entry 1 gets painter 2, which is neither index, and is skipped when drawing. The drawn list is
  // one behind from there on: splats[1] comes from entry 2 at (2, 4), with its corner at (-14,
  // -12).
  for (uint32_t i = 0; i < 402; ++i) put_words(splat(i), {i, 2 * i, i == 1 ? 2u : i % 2, i % 3});
  int flushes_seen = 0;
  fakes[draw2d::draw2d_flush].body([&](Ctx*) {
    ++flushes_seen;
    // Flushed after entries 0, 200 and 400, then once for the frame.
    const size_t drawn = splats.size();
    if (flushes_seen == 1) {
      EXPECT_EQ(drawn, 1u);
    }
    if (flushes_seen == 2) {
      EXPECT_EQ(drawn, 200u);
    }  // entry 1 is not drawn
    if (flushes_seen == 3) {
      EXPECT_EQ(drawn, 400u);
    }
  });
  frame();
  // The batches are counted by entry number, not by quads drawn. At entry 200 there have been 201
  // entries but 200 quads, because entry 1 was skipped.
  EXPECT_EQ(flushes_seen, 4);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0], (Quad{0, 0, 640, 480, 0x70, 0, 0, 640, 480, 255, 0, 0.0f}));
  ASSERT_EQ(splats.size(), 401u);
  EXPECT_EQ(splats[0], (Splat{-16, -16, 32, 32, 0x60, 0xFFFF2000u}));
  EXPECT_EQ(splats[1], (Splat{-14, -12, 32, 32, 0x62, 0xFFFF2000u}));
  EXPECT_EQ(splats[2], (Splat{-13, -10, 32, 32, 0x60, 0xFF2020FFu}));
}

TEST_F(Stage5UpdateTest, ScoreDisplayShowsSumsPointsAndTime) {
  std::vector<Text> btexts;
  fakes[text::screen_printf_b].body([&](Ctx* t) {
    btexts.push_back({t->r[3], t->r[4], get_str(t->r[6]), float(t->f[1][0]), float(t->f[2][0])});
    // A number's format string alone wouldn't show its value, so the argument from r7 is added to
    // the recorded text.
    if (get_str(t->r[6]) == "%d") btexts.back().text += "=" + std::to_string(int32_t(t->r[7]));
  });
  put_str(stages::kStage5FmtNumber, "%d");
  put_str(stages::kStage5LabelCompletion, "L1");
  put_str(stages::kStage5TextA, "TA");
  put_str(stages::kStage5TextB, "TB");
  put_str(stages::kStage5TextC, "TC");
  put_str(stages::kStage5TextTimeUp, "U");  // one character before the next text
  put_u16(kObj + so::kCompletion, 12);
  put_u16(kObj + so::kCompletion + 2, 34);
  put_words(kObj + so::kPoints, {5678, 91});
  // The frame subtracts its step before drawing, which leaves 12.75, and the display cuts that to
  // 12.
  put_f32(kObj + so::kTimer, 12.875f);
  std::vector<std::vector<uint32_t>> args;
  fakes[text::screen_printf].body([&](Ctx* t) {
    args.push_back({t->r[3], t->r[4], t->r[5], t->r[7], t->r[8]});
  });
  frame();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], (std::vector<uint32_t>{4, 0xFFFF0000u, 1, 12, 5678}));
  EXPECT_EQ(args[1], (std::vector<uint32_t>{4, 0xFF0000FFu, 1, 34, 91}));
  std::vector<std::string> shown;
  for (const Text& t : btexts) {
    EXPECT_EQ(t.font, 4u);
    EXPECT_EQ(t.colour, 0xFFFFFFFFu);
    shown.push_back(t.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"L1", "TA", "TB", "%d=12", "TC"}));
  EXPECT_EQ(fakes[draw2d::screen_quad_add].count(), 4u);
  EXPECT_EQ(fakes[draw2d::overlay2d_draw].count(), 1u);

  btexts.clear();
  put_f32(kObj + so::kTimer, 0.0f);
  put_f32(stages::kImgS5TimeUpEnd, -3.0f);
  // The time-up text takes the number's place as soon as no time is left, while the cues wait
  // until the timer is below zero.
  frame(0.0f);  // at zero: drawing only, no end sequence yet
  ASSERT_EQ(btexts.size(), 5u);
  EXPECT_EQ(btexts[3].text, "U");
  EXPECT_EQ(fakes[sound::sound_play_cue].count(), 0u);
}

// The end sequence's phases: time up to -3 (the banner grows to -1), the result to -5.
void end_sequence_constants() {
  put_f32(stages::kImgS5TimeUpEnd, -3.0f);
  put_f32(stages::kImgS5GrowEnd, -1.0f);
  put_f32(stages::kImgS5ResultEnd, -5.0f);
  put_f32(stages::kImgS5GrowFactor, 0.5f);
  // While the timer runs from 0 to -3, the banner's turn is the timer times this value: -0.5 gives
  // -1 and -2 gives -4. After that the turn is fixed at kImgS5ResultTurn.
  put_f32(stages::kImgS5Spin, 2.0f);
  put_f32(stages::kImgS5BannerScale, 0.75f);
  put_f32(stages::kImgS5ResultTurn, 0.25f);
}

// The banner is full size at the growth's end exactly, and the result starts at the time-up
// sequence's end exactly.
TEST_F(Stage5UpdateTest, TheEndSequencesThresholdsHoldAtEquality) {
  end_sequence_constants();
  std::vector<std::pair<float, float>> banners;
  fakes[stages::stage5_draw_result_banner].body([&](Ctx* t) {
    banners.push_back({float(t->f[1][0]), float(t->f[2][0])});
  });
  // Marks the time-up cues as played. The first frame below zero is otherwise spent on them and
  // draws no banner.
  put_u8(kObj + so::kTimeUpDone, 1);
  put_u8(shot(3) + sh::kPlayer, 7);  // the byte past the three shots is no shot's
  put_f32(kObj + so::kTimer, -1.0f);
  frame(0.0f);
  EXPECT_EQ(R8(shot(3) + sh::kPlayer), 7u);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0], (std::pair<float, float>{-2.0f, 0.75f}));
  // At exactly -3 the turn is already the result's fixed 0.25; the spinning banner would have -3 *
  // 2 = -6.
  put_f32(kObj + so::kTimer, -3.0f);
  frame(0.0f);
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[1].first, 0.25f) << "the result's turn";
}

TEST_F(Stage5UpdateTest, EndSequenceRunsOnTheTimer) {
  end_sequence_constants();
  put_f32(stages::kImgS5PulseTime, 1.5f);
  std::vector<std::pair<float, float>> banners;
  // The banner leaves its quad's answer (1: queued) in r3; the frame's own answer is still 0.
  fakes[stages::stage5_draw_result_banner].body([&](Ctx* t) {
    banners.push_back({float(t->f[1][0]), float(t->f[2][0])});
    t->r[3] = 1;
  });
  const auto cues = [&] {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < fakes[sound::sound_play_cue].count(); ++i)
      out.push_back(fakes[sound::sound_play_cue].call(i).arg(1));
    return out;
  };
  put_f32(kObj + so::kTimer, 0.0f);
  trigger(0, 1);
  EXPECT_EQ(frame(0.5f), 0u);  // -0.5: time up, cues only, no shot
  EXPECT_EQ(R32(stages::kStage5SplatCount), 0u);
  EXPECT_TRUE(banners.empty());
  EXPECT_EQ(cues(), (std::vector<uint32_t>{stages::kCueStage5TimeUpA, stages::kCueStage5TimeUpB}));
  // A step of 0 keeps the timer at -0.5, so the different outcome comes only from the cues having
  // been played in the frame before.
  EXPECT_EQ(frame(0.0f), 0u);  // -0.5 again: the growing banner
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_FLOAT_EQ(banners[0].first, -1.0f);
  EXPECT_FLOAT_EQ(banners[0].second, (1.0f - 0.5f) * 0.5f);
  EXPECT_EQ(frame(1.5f), 0u);  // -2: full size, still turning
  EXPECT_FLOAT_EQ(banners[1].first, -4.0f);
  EXPECT_FLOAT_EQ(banners[1].second, 0.75f);
  EXPECT_EQ(cues().size(), 2u);
  EXPECT_EQ(fakes[video::rumble_pulse].count(), 0u);

  EXPECT_EQ(frame(1.5f), 0u);  // -3.5: the result
  EXPECT_EQ(frame(0.5f), 0u);  // -4
  EXPECT_EQ(banners.back(), (std::pair<float, float>{0.25f, 0.75f}));
  // The rumble pattern steps in both result frames, while the pulse and the two result cues belong
  // to the first one only. The pulse's length of 1.5 comes from kImgS5PulseTime.
  EXPECT_EQ(fakes[video::rumble_pattern_step].count(), 2u);
  ASSERT_EQ(fakes[video::rumble_pulse].count(), 1u);
  EXPECT_EQ(fakes[video::rumble_pulse].call(0).arg(0), 1u);
  EXPECT_FLOAT_EQ(float(fakes[video::rumble_pulse].call(0).farg(0)), 60.0f);
  EXPECT_FLOAT_EQ(float(fakes[video::rumble_pulse].call(0).farg(1)), 1.5f);
  EXPECT_EQ(cues(), (std::vector<uint32_t>{stages::kCueStage5TimeUpA, stages::kCueStage5TimeUpB,
                                           stages::kCueStage5ResultA, stages::kCueStage5ResultB}));
  EXPECT_EQ(fakes[stages::stage5_fill_results].count(), 0u);

  // The last frame still draws its banner, the fifth after those at -0.5, -2, -3.5 and -4. Only
  // now are the result rows filled, and the answer 1 tells the caller that the stage is over.
  EXPECT_EQ(frame(1.0f), 1u);  // -5: finished
  EXPECT_EQ(banners.size(), 5u);
  EXPECT_EQ(fakes[stages::stage5_fill_results].count(), 1u);
  EXPECT_EQ(fakes[video::rumble_reset].count(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_clear].count(), 1u);
  ASSERT_EQ(fakes[draw2d::overlay_list_set_float].count(), 1u);
  EXPECT_EQ(fakes[draw2d::overlay_list_set_float].call(0).arg(0) & 0xFF, 0u);
  EXPECT_FLOAT_EQ(RF32(kObj + so::kTimer), -5.0f);
}
}  // namespace
