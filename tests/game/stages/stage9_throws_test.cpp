/*
 * Tests the thrown objects of the stage from launch to landing: taking a free slot, the eased
 * flight arc, the test against a row's figures, the sprites drawn per depth band, and the throw
 * movies that trigger a launch. An object is in use while its owner byte is 0 or more, and -1
 * frees it, so most tests place one directly and read its fields after a single call. The flight
 * tests replace the hit test, and the movie tests replace the launch, so each step is checked
 * apart from the next. Several expected values are exact bit patterns, because the order of
 * single-precision rounding is part of the behaviour.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/effects/particle_spawn.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage9.h"
#include "game/stages/stage9_slots.h"
#include "game/system/resource_records.h"
#include "tests/game/stages/stage9_stage_fixture.h"

namespace {
using namespace stage9_stage_test;
namespace mr = sys::media_record;

// Base for the throw tests. Its constants are chosen so that positions and depths can be worked
// out by hand; tests of rounding or limits overwrite the ones they need.
class Stage9ThrowsTest : public Stage9StageFixture {
 protected:
  void SetUp() override {
    Stage9StageFixture::SetUp();
    put_u8(kObj + so::kPlayerFlags, 3);
    put_f32(stages::kImgS9FlightRate, 1.0f);
    // Durations above 15 follow the long-flight rules and come down at 0.75 of their time.
    put_f32(stages::kImgS9LongFlight, 15.0f);
    put_f32(stages::kImgS9LongLand, 0.75f);
    put_f32(stages::kImgS9ArcA, 1.0f);
    put_f32(stages::kImgS9ArcB, 2.0f);
    put_f32(stages::kImgS9ArcD, 1.0f);
    // Set far below the screen so that the hit test runs for any object, unless a test lowers the
    // limit.
    put_f32(stages::kImgS9HitGround, 1000.0f);
    put_f32(stages::kImgS9BurstZ, 50.0f);
    put_f32(stages::kImgS9BurstZStep, 5.0f);
    // An object hits when its height above the figure lies between -2 and 4, and when it is closer
    // than 6 sideways, or 10 for a stuck figure.
    put_f32(stages::kImgS9HitBottom, -2.0f);
    put_f32(stages::kImgS9HitTop, 4.0f);
    put_f32(stages::kImgS9HitReach, 6.0f);
    put_f32(stages::kImgS9HitReachStuck, 10.0f);
    put_f32(stages::kImgS9BonusTop, 3.0f);
    put_f32(stages::kImgS9BonusBottom, 1.0f);
    // The hit test takes its sideways distance through this call, so the fake has to return a true
    // absolute value.
    fakes[math::float_abs].body([](Ctx* t) { ret_f1(t, std::fabs(float(t->f[1][0]))); });
  }
  // A thrown object in flight.
  uint32_t put_throw(uint32_t j, int8_t owner, float sx, float sy, float lx, float ly, float dur,
                     float elapsed = 0.0f) {
    // The object is placed at its start point, so its current position equals the start until an
    // update moves it.
    const uint32_t t = thrown(j);
    put_u8(t + th::kOwner, uint8_t(owner));
    put_floats(t + th::kStartX, {sx, sy, sx, sy, lx, ly, sy});
    put_f32(t + th::kElapsed, elapsed);
    put_f32(t + th::kDuration, dur);
    return t;
  }
  // A launch as the throw movies make it, the stage object in r9.
  void launch(int32_t owner, int32_t x, int32_t y, int32_t lx, int32_t ly, float dur,
              uint32_t obj = kObj) {
    // The launch takes the stage object from register 9 and not from the global pointer word, so a
    // caller must have it there.
    c.r[9] = obj;
    stages::stage9_item_add(&c, owner, x, y, lx, ly, dur);
  }
};

// ---- Launch ----

TEST_F(Stage9ThrowsTest, ALaunchFillsTheFirstFreeObject) {
  // Slot 0 is taken, which makes slot 1 the first free one.
  put_u8(thrown(0), 1);
  // A leftover clock from an earlier flight; the launch must set it back to 0.
  put_f32(thrown(1) + th::kElapsed, 7.0f);
  put_u32(stages::kStage9Object, 0);  // the object comes in r9
  launch(1, 470, 425, -12, 140, 13.5f);
  const uint32_t t = thrown(1);
  EXPECT_EQ(RS8(t + th::kOwner), 1);
  EXPECT_EQ(RF32(t + th::kElapsed), 0.0f);
  EXPECT_EQ(RF32(t + th::kStartX), 470.0f);
  // The current position is filled along with the start, so the object has a valid place before
  // its first update.
  EXPECT_EQ(RF32(t + th::kX), 470.0f);
  EXPECT_EQ(RF32(t + th::kStartY), 425.0f);
  EXPECT_EQ(RF32(t + th::kY), 425.0f);
  EXPECT_EQ(RF32(t + th::kLandX), -12.0f);
  EXPECT_EQ(RF32(t + th::kLandY), 140.0f);
  EXPECT_EQ(RF32(t + th::kDuration), 13.5f);
  EXPECT_EQ(RS8(thrown(2)), -1);
}

// Nothing may be written when the owner is negative, when register 9 holds no object, or when no
// slot is free. The search must also stop after slot 31.
TEST_F(Stage9ThrowsTest, ALaunchIsDroppedForANegativeOwnerOrWhenAllFly) {
  launch(-1, 1, 2, 3, 4, 5.0f);
  for (uint32_t j = 0; j < 32; ++j) EXPECT_EQ(RS8(thrown(j)), -1);
  launch(1, 1, 2, 3, 4, 5.0f, 0);  // no object in r9, whatever the pointer word holds
  for (uint32_t j = 0; j < 32; ++j) EXPECT_EQ(RS8(thrown(j)), -1);
  // All 32 slots are taken, so the next launch finds none; slot 31 has to keep its owner 1 and its
  // start of 0.
  for (uint32_t j = 0; j < 32; ++j) put_u8(thrown(j), 0);
  put_u8(thrown(31), 1);
  put_u8(thrown(32), 0xFF);  // the first byte past the objects (a movie texture word's)
  launch(1, 1, 2, 3, 4, 5.0f);
  EXPECT_EQ(RS8(thrown(31)), 1);
  EXPECT_EQ(RF32(thrown(31) + th::kStartX), 0.0f);
  EXPECT_EQ(R8(thrown(32)), 0xFFu);
  // The last object is taken when it alone is free.
  put_u8(thrown(31), 0xFF);
  launch(0, 7, 2, 3, 4, 5.0f);
  EXPECT_EQ(RS8(thrown(31)), 0);
  EXPECT_EQ(RF32(thrown(31) + th::kStartX), 7.0f);
}

// ---- Hit test ----

class Stage9HitTest : public Stage9ThrowsTest {
 protected:
  void SetUp() override {
    Stage9ThrowsTest::SetUp();
    fakes.add({stages::stage9_figure_hit});
    // Row 2: 120 wide, ground line 140, band 120..150, 300 points. Screen x 400 is row x 100;
    // y 130 is 5 row units above the ground line.
    t = put_throw(0, 0, 0, 0, 0, 0, 10.0f);
    // The row point follows from a scale of 2: (400 - 320) / 2 + 60 = 100 across, where 320 is
    // half of 640 and 60 half the row's width, and (140 - 130) / 2 = 5 up.
    aim(400.0f, 130.0f, 140.0f);
  }
  // Moves the test object. The ground line is set apart from y because the band check uses the
  // former and the height above ground needs both.
  void aim(float x, float y, float ground) {
    put_f32(t + th::kX, x);
    put_f32(t + th::kY, y);
    put_f32(t + th::kGroundY, ground);
  }
  // Writes a figure of row 2, the row that hit() tests; x and height are in row units, not screen
  // pixels.
  void put_figure(uint32_t i, int32_t state, float x, float h, float vspeed = 0.0f) {
    put_u32(figure(2, i) + fg::kState, uint32_t(state));
    put_f32(figure(2, i) + fg::kX, x);
    put_f32(figure(2, i) + fg::kHeight, h);
    put_f32(figure(2, i) + fg::kVSpeed, vspeed);
  }
  uint32_t hit() { return stages::stage9_throw_hit_test(&c, t, row(2)); }
  uint32_t t = 0;
};

// The row's 300 points are multiplied by the figure's state: once for blocked or stuck, three
// times for resting, eight for climbing, and twice for walking, sinking and unknown states. A
// hopping figure gives eight times if it is not rising and its height is above 1 and at most 3,
// and five times otherwise.
TEST_F(Stage9HitTest, FiguresInReachScoreByTheirState) {
  struct Case {
    const char* name;
    int32_t state;
    float x, h, vspeed;
    int32_t points;  // 0: no hit
  };
  const Case cases[] = {
      {"walking", 1, 100, 3, 0, 600},
      {"blocked", 2, 100, 3, 0, 300},
      {"sinking", 3, 100, 3, 0, 600},
      {"stuck", 4, 100, 3, 0, 300},
      {"resting", 5, 100, 3, 0, 900},
      {"hopping low and falling", 6, 100, 2, 0, 2400},
      {"hopping at the bonus top", 6, 100, 3, -1, 2400},
      {"hopping at the bonus bottom", 6, 100, 1, 0, 1500},
      {"hopping upward", 6, 100, 2, 0.5f, 1500},
      {"climbing out", 7, 100, 3, 0, 2400},
      {"climbing over", 8, 100, 3, 0, 2400},
      {"state 9", 9, 100, 3, 0, 600},
      {"a negative state", -3, 100, 3, 0, 600},
      {"height at the upper limit", 1, 100, 1, 0, 600},
      {"height past the upper limit", 1, 100, 0.5f, 0, 0},
      {"height at the lower limit", 1, 100, 7, 0, 600},
      {"height past the lower limit", 1, 100, 7.5f, 0, 0},
      {"just in reach", 1, 105.5f, 3, 0, 600},
      {"at the reach", 1, 94, 3, 0, 0},
      {"stuck, in the wider reach", 4, 109, 3, 0, 300},
      {"stuck, at the wider reach", 4, 90, 3, 0, 0},
      {"blocked, outside the reach", 2, 109, 3, 0, 0},
      {"a free slot", 0, 100, 3, 0, 0},
  };
  // The object is 5 up, so heights 1 and 7 give differences of 4 and -2, both still hits, while
  // 0.5 and 7.5 miss. The sideways reach is exclusive: x 94 is exactly 6 away and misses, 105.5
  // hits, and a stuck figure is hit at 109 but not at 90.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u32(kObj + so::kScore, 1000);
    put_u16(kObj + so::kHitCount, 7);
    put_figure(5, k.state, k.x, k.h, k.vspeed);
    // The fake lives for the whole test, so only the growth of its count belongs to this case.
    const size_t before = fakes[stages::stage9_figure_hit].count();
    EXPECT_EQ(hit(), k.points != 0 ? 1u : 0u);
    EXPECT_EQ(RS32(kObj + so::kScore), 1000 + k.points);
    // The hit count rises together with the score and stays at 7 on a miss.
    EXPECT_EQ(R16(kObj + so::kHitCount), k.points != 0 ? 8u : 7u);
    const Fake& fh = fakes[stages::stage9_figure_hit];
    ASSERT_EQ(fh.count() - before, k.points != 0 ? 1u : 0u);
    if (k.points != 0) {
      EXPECT_EQ(fh.calls().back().arg(0), figure(2, 5));
      EXPECT_EQ(fh.calls().back().arg(1), row(2));
      EXPECT_EQ(fh.calls().back().arg(2) & 0xFF, 1u);
    }
  }
  EXPECT_EQ(RS32(kObj + so::kScore + 4), 0) << "player 1 never scored";
}

// Both the band of 120 to 150 and the screen of 0 to 640 include their edges. The band is compared
// with the object's ground line, not with its drawn y, which is 130 throughout.
TEST_F(Stage9HitTest, OnlyAnObjectOverTheRowsBandAndTheScreenIsTested) {
  struct Case {
    const char* name;
    float x, ground, figure_x;
    bool tested;
  };
  const Case cases[] = {
      {"on the band bottom", 400, 150, 100, true}, {"below the band", 400, 150.5f, 100, false},
      {"on the band top", 400, 120, 100, true},    {"above the band", 400, 119.5f, 100, false},
      {"at the left edge", 0, 140, -100, true},    {"left of the screen", -0.5f, 140, -100, false},
      {"at the right edge", 640, 140, 220, true},  {"right of the screen", 640.5f, 140, 220, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    aim(k.x, 130.0f, k.ground);
    // The figure is put right under the object, so only the bounds can cause a miss: screen x 0 is
    // row x -100 and 640 is row x 220.
    put_figure(0, 1, k.figure_x, 3.0f);
    EXPECT_EQ(hit(), k.tested ? 1u : 0u);
  }
  // A zero object, a zero row and a missing stage object each answer 0.
  EXPECT_EQ(stages::stage9_throw_hit_test(&c, 0, row(2)), 0u);
  EXPECT_EQ(stages::stage9_throw_hit_test(&c, t, 0), 0u);
  put_u32(stages::kStage9Object, 0);
  EXPECT_EQ(hit(), 0u);
  // One hit for each of the four cases marked as tested; the three calls with something missing
  // add none.
  EXPECT_EQ(fakes[stages::stage9_figure_hit].count(), 4u);
}

TEST_F(Stage9HitTest, TheRowPointRoundsToSingleAtEachStep) {
  // Centre 0.7 and scale 0.7: row x = (400 - 0.7 x 640) / 0.7 + 120 x 0.7 = 0x4176DB70, each
  // product and the quotient rounded to single. Figures exactly the reach of 6 away either
  // side are missed; a point off by one unit in the last place would take one of them.
  put_f32(stages::kImgS9Centre, 0.7f);
  put_f32(params(2) + pa::kScale, 0.7f);
  aim(400.0f, 130.0f, 140.0f);
  // At a scale of 0.7 the object is about 14.3 row units up, so a height of 12 leaves 2.3 and
  // keeps the height test out of the result.
  put_figure(3, 1, std::bit_cast<float>(0x41AB6DB8u), 12.0f);  // row x + 6
  put_figure(4, 1, std::bit_cast<float>(0x4116DB70u), 12.0f);  // row x - 6
  // The row point is about 15.43, so this figure is well within reach. It shows that the two
  // misses come from the distance and not from a test that never ran.
  put_figure(6, 1, 15.5f, 12.0f);
  EXPECT_EQ(hit(), 1u);
  const Fake& fh = fakes[stages::stage9_figure_hit];
  ASSERT_EQ(fh.count(), 1u);
  EXPECT_EQ(fh.call(0).arg(0), figure(2, 6));
}

TEST_F(Stage9HitTest, TheWordsPastTheSixteenFiguresAreNoFigure) {
  // A seventeenth figure would lie on the row's first splash: one in reach is not hit.
  put_figure(16, 1, 100, 3);
  EXPECT_EQ(hit(), 0u);
  // Figure 15 is the last real one and must still be found, which pins the loop's end from the
  // other side.
  put_figure(15, 1, 100, 3);
  EXPECT_EQ(hit(), 1u);
  ASSERT_EQ(fakes[stages::stage9_figure_hit].count(), 1u);
  EXPECT_EQ(fakes[stages::stage9_figure_hit].call(0).arg(0), figure(2, 15));
}

// The search does not stop at the first hit: a single object collects points from every figure
// within its reach.
TEST_F(Stage9HitTest, OneObjectScoresEveryFigureItMeetsForItsOwnerOrTheSharedScore) {
  put_u8(t, 1);
  put_figure(2, 1, 101, 3);
  // Both are 1 unit away. Figure 2 is walking for 600 and figure 9 is resting for 900, so player 1
  // gets 1500.
  put_figure(9, 5, 99, 2);
  put_figure(10, 1, 150, 3);  // out of reach
  EXPECT_EQ(hit(), 1u);
  EXPECT_EQ(RS32(kObj + so::kScore + 4), 600 + 900);
  EXPECT_EQ(R16(kObj + so::kHitCount + 2), 2u);
  const Fake& fh = fakes[stages::stage9_figure_hit];
  ASSERT_EQ(fh.count(), 2u);
  EXPECT_EQ(fh.call(0).arg(0), figure(2, 2));
  EXPECT_EQ(fh.call(1).arg(0), figure(2, 9));
  // The owner is still player 1, but flag 4 sends points and hit count to slot 0. Figures can be
  // hit again because the faked hit routine does not change their state.
  put_u8(kObj + so::kPlayerFlags, 4);
  EXPECT_EQ(hit(), 1u);
  EXPECT_EQ(RS32(kObj + so::kScore), 1500) << "shared mode credits player 0";
  EXPECT_EQ(R16(kObj + so::kHitCount), 2u);
  EXPECT_EQ(RS32(kObj + so::kScore + 4), 1500);
}

// ---- Flight ----

class Stage9FlightTest : public Stage9ThrowsTest {
 protected:
  void SetUp() override {
    Stage9ThrowsTest::SetUp();
    // With the hit test and the normalising step faked, flights go on unless a test asks for a
    // hit, and trail directions stay as raw differences.
    fakes.add({stages::stage9_throw_hit_test, stages::stage9_trail_add, sound::sound_play_cue,
               math::vec3_normalize});
    // The splash routine is also expected to find the row in register 11, so the value is caught
    // at the moment of the call.
    fakes[stages::stage9_trail_add].body([this](Ctx* t) { splash_r11 = t->r[11]; });
    // The position is copied during the call, since only a pointer to it is passed.
    fakes[effects::particle_spawn_toward].body([this](Ctx* t) {
      bursts.push_back({RF32(t->r[3]), RF32(t->r[3] + 4), RF32(t->r[3] + 8)});
    });
  }
  uint32_t update(float dt) { return stages::stage9_throws_update(&c, dt); }
  std::vector<std::vector<float>> bursts;
  uint32_t splash_r11 = 0;
};

// Worked through for the short flight: e = 0.9375, so x = 100 + 200 x 0.9375 = 287.5 and the
// ground line is 400 - 187.5 = 212.5. The arc is 10 x 0.5 x 2 x 0.5 = 5, which lifts y to 207.5.
// The long flight eases with the eighth power to 299.21875, and its extra factor brings the arc of
// 10 down to 5.
TEST_F(Stage9FlightTest, AnObjectFollowsItsEasedArc) {
  struct Case {
    const char* name;
    float dur, elapsed;
    float x, ground, y;
  };
  // From (100, 400) to (300, 200), half way: e = 1 - 0.5^4 or 1 - 0.5^8; the arc
  // A dur t (D + B t)(1 - t), once more (1 - t) for a long flight.
  const Case cases[] = {
      {"short flight", 10, 0, 287.5f, 212.5f, 207.5f},
      {"long flight", 20, 5, 299.21875f, 200.78125f, 195.78125f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t t = put_throw(3, 0, 100, 400, 300, 200, k.dur, k.elapsed);
    EXPECT_EQ(update(5.0f), 1u);
    EXPECT_EQ(RF32(t + th::kElapsed), k.elapsed + 5.0f);
    EXPECT_EQ(RF32(t + th::kX), k.x);
    EXPECT_EQ(RF32(t + th::kGroundY), k.ground);
    EXPECT_EQ(RF32(t + th::kY), k.y);
    // The trail points from the object back to its start. It is then normalised in place, and the
    // fake leaves the plain difference readable.
    EXPECT_EQ(RF32(t + th::kTrailDir), 100.0f - k.x);
    EXPECT_EQ(RF32(t + th::kTrailDir + 4), 400.0f - k.y);
    EXPECT_EQ(RF32(t + th::kTrailDir + 8), 0.0f);
    EXPECT_EQ(fakes[math::vec3_normalize].calls().back().arg(0), t + th::kTrailDir);
    EXPECT_EQ(RS8(t), 0) << "still in flight";
  }
  EXPECT_TRUE(bursts.empty());
  // At half rate a step of 10 moves the object's clock by 5 only.
  put_f32(stages::kImgS9FlightRate, 0.5f);
  const uint32_t t = put_throw(3, 0, 100, 400, 300, 200, 10);
  update(10.0f);
  EXPECT_EQ(RF32(t + th::kElapsed), 5.0f) << "the flight clock runs at its rate";
}

TEST_F(Stage9FlightTest, TheArcRoundsToSingleAfterEachStepInItsOrder) {
  // Rate 1.3 and arc constants A 0.9, B 0.3, D 1.3 that do not round alike in another grouping
  // or in double; each product and sum rounds to single, the arc left to right.
  put_f32(stages::kImgS9FlightRate, 1.3f);
  put_f32(stages::kImgS9ArcA, 0.9f);
  put_f32(stages::kImgS9ArcB, 0.3f);
  put_f32(stages::kImgS9ArcD, 1.3f);
  struct Case {
    const char* name;
    float dt, elapsed, dur, sx, sy, lx, ly;
    // Expected results as single-precision bit patterns, so a difference in the last place fails.
    // For the long flight the clock is 3.7 + 0.2 x 1.3 = 3.96, which is 0x407D70A4.
    uint32_t new_elapsed, x, ground, y, trail_x, trail_y;
  };
  const Case cases[] = {
      {"long flight", 0.2f, 3.7f, 17.1f, 1.1f, 0.7f, 7.7f, 3.1f, 0x407D70A4, 0x40DCB9F0, 0x4033BA6E,
       0xBD96FA40, 0xC0B986BD, 0x3F46127B},
      {"short flight", 1.3f, 0.9f, 5.3f, 3.7f, 0.9f, 5.3f, 5.3f, 0x4025C28E, 0x40A619A7, 0x409FF9BD,
       0x40519A56, 0xBFBECD02, 0xC01800BC},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Durations of 17.1 and 5.3 fall on either side of the limit of 15, so both easing and arc
    // formulas are pinned.
    const uint32_t t = put_throw(1, 0, k.sx, k.sy, k.lx, k.ly, k.dur, k.elapsed);
    EXPECT_EQ(update(k.dt), 1u);
    EXPECT_EQ(f32_bits(RF32(t + th::kElapsed)), k.new_elapsed);
    EXPECT_EQ(f32_bits(RF32(t + th::kX)), k.x);
    EXPECT_EQ(f32_bits(RF32(t + th::kGroundY)), k.ground);
    EXPECT_EQ(f32_bits(RF32(t + th::kY)), k.y);
    EXPECT_EQ(f32_bits(RF32(t + th::kTrailDir)), k.trail_x);
    EXPECT_EQ(f32_bits(RF32(t + th::kTrailDir + 4)), k.trail_y);
  }
}

// Short flights end at their full time and long ones at 0.75 of it. A duration of exactly 15 still
// counts as short, so at 0.8 it is in the air, while 16 is down at 0.75.
TEST_F(Stage9FlightTest, ShortAndLongFlightsComeDownAtTheirOwnFraction) {
  struct Case {
    const char* name;
    float dur, t;
    bool down;
  };
  const Case cases[] = {
      {"short, before the end", 10, 0.99f, false},     {"short, at the end", 10, 1.0f, true},
      {"at the limit: short rules", 15, 0.8f, false},  {"at the limit, at the end", 15, 1.0f, true},
      {"long, before its fraction", 16, 0.74f, false}, {"long, at its fraction", 16, 0.75f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The clock is set straight to the wanted fraction and the update adds a step of 0, so nothing
    // moves past the limit by accident.
    const uint32_t t = put_throw(0, 0, 100, 400, 300, 130, k.dur, k.dur * k.t);
    put_f32(t + th::kGroundY, 130.0f);
    update(0.0f);
    EXPECT_EQ(RS8(t), k.down ? -1 : 0);
    if (k.down) {
      // Coming down snaps the object to its landing point. This matters for long flights, whose
      // eased position at 0.75 is close to the target but not on it.
      EXPECT_EQ(RF32(t + th::kX), 300.0f);
      EXPECT_EQ(RF32(t + th::kY), 130.0f);
    }
  }
}

// The row is the first whose bottom is not above the object's ground line: 150 lies on row 2's
// bottom and gives row 2, 90.5 is just past row 0 and gives row 1, and whatever lies past 240 goes
// to row 6.
TEST_F(Stage9FlightTest, ALandingSplashesCountsAndBurstsInTheRowUnderIt) {
  // Row bottoms are 90, 120, ... 240 for rows 0-5. The burst depth is 1.3 - 0.7 x row, the
  // product rounded to single first (row 6: 0xC0399999, in double 0xC039999A).
  put_f32(stages::kImgS9BurstZ, 1.3f);
  put_f32(stages::kImgS9BurstZStep, 0.7f);
  struct Case {
    const char* name;
    int8_t owner;
    uint8_t flags;
    float ground;
    // The player slot whose landing count rises; with flags 4 this is slot 0 although the owner is
    // player 1.
    uint32_t row, landed_slot;
    uint32_t z;
  };
  const Case cases[] = {
      {"on row 2's bottom", 0, 3, 150, 2, 0, 0xBDCCCCD0},
      {"just below row 0", 1, 3, 90.5f, 1, 1, 0x3F199999},
      {"shared mode", 1, 4, 60, 0, 0, 0x3FA66666},
      {"past row 5", 0, 1, 240.5f, 6, 0, 0xC0399999},
      {"far below", 1, 2, 900, 6, 1, 0xC0399999},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bursts.clear();
    put_u8(kObj + so::kPlayerFlags, k.flags);
    // Sets two 16-bit counters with one word: 9 for player 0 in the upper half and 5 for player 1
    // in the lower.
    put_u32(kObj + so::kLandedCount, 0x00090005);
    const uint32_t t = put_throw(4, k.owner, 100, 400, 321, 150, 10, 10);
    // A landing step does not recompute the ground line, so this value picks the row even where it
    // disagrees with the landing y of 150.
    put_f32(t + th::kGroundY, k.ground);
    fake_call_order().clear();
    // The object is free by the time the call returns, yet it still counts as flying for this
    // frame.
    EXPECT_EQ(update(1.0f), 1u) << "live at the start of the call";
    const Fake& add = fakes[stages::stage9_trail_add];
    EXPECT_EQ(add.calls().back().arg(0), row(k.row));
    // The row has to arrive both as the first argument and in register 11.
    EXPECT_EQ(splash_r11, row(k.row));
    EXPECT_EQ(add.calls().back().farg(0), 321.0);
    EXPECT_EQ(fakes[stages::stage9_throw_hit_test].calls().back().arg(1), row(k.row));
    EXPECT_EQ(R16(kObj + so::kLandedCount), k.landed_slot == 0 ? 10u : 9u);
    EXPECT_EQ(R16(kObj + so::kLandedCount + 2), k.landed_slot == 1 ? 6u : 5u);
    ASSERT_EQ(bursts.size(), 1u);
    ASSERT_EQ(bursts[0].size(), 3u);
    EXPECT_EQ(bursts[0][0], 321.0f);
    // The burst uses the landing point's y and not the ground line that chose the row.
    EXPECT_EQ(bursts[0][1], 150.0f);
    EXPECT_EQ(f32_bits(bursts[0][2]), k.z);
    const Fake& burst = fakes[effects::particle_spawn_toward];
    EXPECT_EQ(burst.calls().back().arg(1), stages::kStage9BurstDirection);
    EXPECT_EQ(burst.calls().back().arg(2) & 0xFF, k.row + 1) << "the row's layer";
    EXPECT_EQ(fakes[sound::sound_play_cue].calls().back().arg(1), stages::kCueStage9Land);
    EXPECT_EQ(RS8(t), -1);
    // The hit test comes first, as a hit would cancel the landing. No trail direction is
    // normalised, since the object is no longer in the air.
    const std::vector<uint32_t> order = {stages::stage9_throw_hit_test, stages::stage9_trail_add,
                                         sound::sound_play_cue, effects::particle_spawn_toward};
    EXPECT_EQ(fake_call_order(), order);
  }
}

// A hit frees the object and leaves out splash and landing count, even in the step in which it
// would have come down.
TEST_F(Stage9FlightTest, AHitWinsOverTheLandingAndFreesTheObject) {
  fakes[stages::stage9_throw_hit_test].returns(1);
  struct Case {
    const char* name;
    float elapsed;
  };
  for (const Case& k : {Case{"in flight", 2}, Case{"coming down", 10}}) {
    SCOPED_TRACE(k.name);
    bursts.clear();
    const uint32_t t = put_throw(0, 1, 100, 400, 300, 100, 10, k.elapsed);
    put_f32(t + th::kGroundY, 100.0f);
    fake_call_order().clear();
    update(0.0f);
    EXPECT_EQ(RS8(t), -1);
    ASSERT_EQ(bursts.size(), 1u);
    // A hit spawns its burst before playing its cue, the reverse of a landing. An object still in
    // flight also has its trail normalised before the hit test.
    const std::vector<uint32_t> order = {stages::stage9_throw_hit_test,
                                         effects::particle_spawn_toward, sound::sound_play_cue};
    const std::vector<uint32_t> normalize_first = {
        math::vec3_normalize, stages::stage9_throw_hit_test, effects::particle_spawn_toward,
        sound::sound_play_cue};
    EXPECT_EQ(fake_call_order(), k.elapsed < 10 ? normalize_first : order);
    EXPECT_EQ(fakes[sound::sound_play_cue].calls().back().arg(1), stages::kCueStage9Hit);
  }
  EXPECT_EQ(fakes[stages::stage9_trail_add].count(), 0u);
  // The whole word is zero, so neither player was credited with a landing.
  EXPECT_EQ(R32(kObj + so::kLandedCount), 0u);
}

TEST_F(Stage9FlightTest, TheHitTestRunsOnlyAboveItsGroundLimit) {
  put_f32(stages::kImgS9HitGround, 160.0f);
  const uint32_t a = put_throw(0, 0, 100, 400, 300, 100, 10, 0);
  put_throw(1, 0, 100, 150, 300, 150, 10, 0);  // its ground line stays at 150 at t = 0
  put_throw(2, 0, 100, 160, 300, 160, 10, 0);
  update(0.0f);
  const Fake& test = fakes[stages::stage9_throw_hit_test];
  ASSERT_EQ(test.count(), 1u);
  EXPECT_EQ(test.call(0).arg(0), thrown(1));
  EXPECT_EQ(RS8(a), 0);
}

// The loop must reach slot 31. Its numbers are those of the short flight: halfway through, x is
// 287.5.
TEST_F(Stage9FlightTest, TheLastObjectFliesToo) {
  const uint32_t t = put_throw(31, 0, 100, 400, 300, 200, 10);
  EXPECT_EQ(update(5.0f), 1u);
  EXPECT_EQ(RF32(t + th::kElapsed), 5.0f);
  EXPECT_EQ(RF32(t + th::kX), 287.5f);
}

// The update's answer is what holds the stage clock, so it must be 0 with no object in flight and
// also without a stage object.
TEST_F(Stage9FlightTest, NothingInFlightAnswersZero) {
  EXPECT_EQ(update(1.0f), 0u);
  put_u32(stages::kStage9Object, 0);
  EXPECT_EQ(update(1.0f), 0u);
  EXPECT_EQ(fakes[stages::stage9_throw_hit_test].count(), 0u);
}

// ---- Sprite particles by depth band ----

TEST_F(Stage9ThrowsTest, EachObjectInTheBandSpawnsItsTwoSpriteKindsAtItsDepth) {
  put_f32(stages::kImgS9DepthFar, 180.0f);
  put_f32(stages::kImgS9DepthFarZ, -3.0f);
  put_f32(stages::kImgS9DepthNear, 120.0f);
  put_f32(stages::kImgS9DepthNearZ, -9.0f);
  // On the ramp: -3 + 1.3 x (180 - ground) / 7, the product rounded before the quotient.
  put_f32(stages::kImgS9DepthSlope, 1.3f);
  put_f32(stages::kImgS9DepthDivisor, 7.0f);
  put_f32(stages::kImgS9ArcD, 1.25f);
  // The 0.5 here and the 1.25 set for kImgS9ArcD come back as the two float arguments of each
  // spawn.
  put_f32(stages::kImgS9SpriteAngle, 0.5f);
  struct Spawn {
    int32_t kind;
    uint32_t layer, axis, count;
    float x, y, z, speed, angle;
    bool operator==(const Spawn&) const = default;
  };
  std::vector<Spawn> spawns;
  // Position floats are read through the pointer during the call; the axis is kept as an address
  // so it can be matched to its object.
  fakes[effects::particle_spawn_cone_default].body([&spawns](Ctx* t) {
    spawns.push_back({int32_t(t->r[3]), t->r[4] & 0xFF, t->r[6], t->r[7], RF32(t->r[5]),
                      RF32(t->r[5] + 4), RF32(t->r[5] + 8), float(t->f[1][0]), float(t->f[2][0])});
  });
  // Throw 6 lies on the near line itself: on the ramp.
  const float grounds[] = {100, 200, 99.5f, 150, 190, 170, 120};
  // Of the seven objects four are expected. Number 1 is at 200, the excluded end of the band,
  // number 2 at 99.5 is before its start, and number 5 has no owner.
  const int8_t owners[] = {0, 0, 0, 1, 0, -1, 0};
  for (uint32_t j = 0; j < 7; ++j) {
    const uint32_t t = put_throw(j, owners[j], 0, 0, 0, 0, 1);
    put_floats(t + th::kX, {float(j), 10.0f * float(j)});
    put_f32(t + th::kGroundY, grounds[j]);
  }
  put_f32(stages::kImgS9DepthFar, 180.0f);
  stages::stage9_throws_draw_band(&c, 100, 200, 6);
  const uint32_t ax0 = thrown(0) + th::kTrailDir, ax3 = thrown(3) + th::kTrailDir;
  const uint32_t ax4 = thrown(4) + th::kTrailDir, ax6 = thrown(6) + th::kTrailDir;
  // For ground 150: 1.3 x 30 = 39, 39 / 7 is about 5.571, and less 3 gives about 2.571. For ground
  // 120: 78 / 7 is about 11.143, giving about 8.143.
  const float kRampZ = std::bit_cast<float>(0x4024924Au);  // ground 150
  const float kNearZ = std::bit_cast<float>(0x41024925u);  // ground 120
  // Owner 0 uses kinds 23 and 24, owner 1 uses 25 and 26. The pair for one object shares position
  // and trail axis, and objects follow in slot order.
  const std::vector<Spawn> want = {
      {23, 6, ax0, 3, 0, 0, -9, 1.25f, 0.5f},      {24, 6, ax0, 3, 0, 0, -9, 1.25f, 0.5f},
      {25, 6, ax3, 3, 3, 30, kRampZ, 1.25f, 0.5f}, {26, 6, ax3, 3, 3, 30, kRampZ, 1.25f, 0.5f},
      {23, 6, ax4, 3, 4, 40, -3, 1.25f, 0.5f},     {24, 6, ax4, 3, 4, 40, -3, 1.25f, 0.5f},
      {23, 6, ax6, 3, 6, 60, kNearZ, 1.25f, 0.5f}, {24, 6, ax6, 3, 6, 60, kNearZ, 1.25f, 0.5f},
  };
  EXPECT_EQ(spawns, want);
  // On the far line itself the object is on the ramp: with an infinite slope its depth there is
  // not a number (infinity x 0), and just beyond the line the far depth.
  put_f32(stages::kImgS9DepthSlope, std::numeric_limits<float>::infinity());
  // Frees the earlier objects so that the spawns below come from the two new ones alone.
  for (uint32_t j = 0; j < 7; ++j) put_u8(thrown(j), 0xFF);
  put_f32(put_throw(0, 0, 0, 0, 0, 0, 1) + th::kGroundY, 180.0f);
  put_f32(put_throw(1, 0, 0, 0, 0, 0, 1) + th::kGroundY, 180.5f);
  spawns.clear();
  stages::stage9_throws_draw_band(&c, 100, 200, 6);
  // Spawns 0 and 1 belong to the object at 180, spawns 2 and 3 to the one at 180.5. An edge that
  // counted as far would give -3 for the first as well.
  ASSERT_EQ(spawns.size(), 4u);
  EXPECT_TRUE(std::isnan(spawns[0].z));
  EXPECT_EQ(spawns[2].z, -3.0f);
  // The last object is drawn; the bytes past it (the movie words) are no object, though they
  // read as one in the band.
  for (uint32_t j = 0; j < 2; ++j) put_u8(thrown(j), 0xFF);
  put_f32(put_throw(31, 0, 0, 0, 0, 0, 1) + th::kGroundY, 150.0f);
  put_u8(thrown(32), 0);
  put_f32(thrown(32) + th::kGroundY, 150.0f);
  spawns.clear();
  stages::stage9_throws_draw_band(&c, 100, 200, 6);
  ASSERT_EQ(spawns.size(), 2u);
  // Two spawns, both from slot 31; four would mean that the loop ran on into the movie words.
  EXPECT_EQ(spawns[0].axis, thrown(31) + th::kTrailDir);
}

// ---- Throw movies ----

class Stage9AnimTest : public Stage9ThrowsTest {
 protected:
  void SetUp() override {
    Stage9ThrowsTest::SetUp();
    for (uint32_t p = 0; p < 2; ++p) {
      const uint32_t m = kObj + so::kMovie + p * mr::kSize;
      // 30 frames at a rate of 2 give a movie 15 time units long, and the frame number is the time
      // doubled.
      put_u32(m + mr::kFrameCount, 30);
      put_u16(m + mr::kHeight, 300);
      put_u16(m + mr::kWidth, 256);
      put_f32(m + mr::kFrameRate, 2.0f);
      // Aim and duration differ by player, so a launch that mixes up the two sets of values is
      // caught.
      put_u32(kObj + so::kAimX + 4 * p, 200 + p);
      put_u32(kObj + so::kAimY + 4 * p, 140 + p);
      put_f32(kObj + so::kThrowDuration + 4 * p, 11.5f + float(p));
    }
    fakes[draw2d::quad2d_add_colour].body(
        [this](Ctx* t) { quads.push_back(stage_test::quad_of(t)); });
    fakes.add({sys::texture_attach_movie_checked, stages::stage9_item_add, sound::sound_play_cue});
    // Kept at call time because the launch routine depends on register 9 holding the stage object.
    fakes[stages::stage9_item_add].body([this](Ctx* t) { launch_r9 = t->r[9]; });
  }
  // Puts a player in the middle of a throw. The texture word must not be zero, or the player is
  // skipped.
  void playing(uint32_t p, int32_t frame, float time) {
    put_u32(kObj + so::kMovieTexture + 4 * p, 0x50 + p);
    put_u32(kObj + so::kThrowFrame + 4 * p, uint32_t(frame));
    put_f32(kObj + so::kAnimTime + 4 * p, time);
  }
  int32_t frame(uint32_t p) { return RS32(kObj + so::kThrowFrame + 4 * p); }
  std::vector<stage_test::Quad> quads;
  uint32_t launch_r9 = 0;
};

// The centred places go to a player only if the flags hold that player alone: 1 for player 0 and 2
// for player 1. Any other combination uses the side places, including flags 1 with player 1
// animating.
TEST_F(Stage9AnimTest, TheMovieQuadAndLaunchPointFollowThePlayerFlags) {
  struct Case {
    const char* name;
    uint8_t flags;
    uint32_t player;
    int32_t left, launch;
  };
  const Case cases[] = {
      {"player 0 alone", 1, 0, 165, 370},    {"player 1 alone", 2, 1, 220, 260},
      {"both, player 0", 3, 0, -40, 165},    {"both, player 1", 3, 1, 430, 470},
      {"shared, player 0", 4, 0, -40, 165},  {"flags 1, player 1", 1, 1, 430, 470},
      {"flags 2, player 0", 2, 0, -40, 165},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    quads.clear();
    put_u8(kObj + so::kPlayerFlags, k.flags);
    // Both textures are cleared so that just the player under test is animated and one quad
    // results.
    put_u32(kObj + so::kMovieTexture, 0);
    put_u32(kObj + so::kMovieTexture + 4, 0);
    playing(k.player, 15, 7.5f);
    launch_r9 = 0;
    // Crossing from frame 15 to 16 is what causes the launch, so its arguments can be checked
    // together with the quad.
    stages::stage9_throw_anims_update(&c, 0.5f);  // time 8 x 2 = frame 16
    const FakeCall& l = fakes[stages::stage9_item_add].calls().back();
    EXPECT_EQ(launch_r9, kObj) << "the stage object in r9";
    EXPECT_EQ(l.arg(0), k.player);
    EXPECT_EQ(int32_t(l.arg(1)), k.launch);
    EXPECT_EQ(l.arg(2), 425u);
    EXPECT_EQ(l.arg(3), 200 + k.player);
    EXPECT_EQ(l.arg(4), 140 + k.player);
    EXPECT_EQ(float(l.farg(0)), 11.5f + float(k.player));
    const std::vector<stage_test::Quad> want = {
        {k.left, 160, 240, 300, 0x50 + k.player, 0, 0, 256, 300, 255, 0, 0.0f}};
    EXPECT_EQ(quads, want);
  }
}

// Cue and launch fire when the frame passes 14 and 16, not when it equals them: a jump from 1 to
// 17 gives both, and going from 16 to 17 gives neither. Frame 30 equals the frame count and
// returns the movie to idle.
TEST_F(Stage9AnimTest, FramesAdvanceWithTheClockAndCueAndLaunchOnce) {
  struct Case {
    const char* name;
    int32_t frame;
    float time, dt;
    int32_t after;
    bool cue, launch;
    float rate = 2.0f;  // frames per unit of time
  };
  const Case cases[] = {
      {"idle stays idle", 0, 3.0f, 1.0f, 0, false, false},
      {"same frame: nothing shown", 5, 2.5f, 0.2f, 5, false, false},
      {"next frame", 5, 2.5f, 0.5f, 6, false, false},
      {"frame 14: the cue", 13, 6.5f, 0.5f, 14, true, false},
      {"frame 16: the launch", 15, 7.5f, 0.5f, 16, false, true},
      {"past 16 already", 16, 8.0f, 0.5f, 17, false, false},
      {"both in one step", 1, 0.5f, 8.0f, 17, true, true},
      {"the end: idle again", 29, 14.5f, 0.5f, 0, false, false},
      // 0.7f x 10 is 6.99999988 exactly, 7 once rounded to single.
      {"the product rounds to single", 5, 0.5f, 0.2f, 7, false, false, 10.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_u8(kObj + so::kPlayerFlags, 1);
    put_f32(kObj + so::kMovie + mr::kFrameRate, k.rate);
    playing(0, k.frame, k.time);
    fake_call_order().clear();
    stages::stage9_throw_anims_update(&c, k.dt);
    EXPECT_EQ(frame(0), k.after);
    // An idle movie's clock stands still, so 3.0 stays 3.0; in every other case the full step is
    // added, even if the frame does not change.
    EXPECT_EQ(RF32(kObj + so::kAnimTime), k.frame == 0 ? k.time : k.time + k.dt);
    std::vector<uint32_t> order;
    // The texture is attached again only on a frame change. At the end of the movie this attaches
    // frame 0, which is the picture left on screen.
    if (k.after != k.frame) order.push_back(sys::texture_attach_movie_checked);
    // The launch comes before the cue when one step crosses both.
    if (k.launch) order.push_back(stages::stage9_item_add);
    if (k.cue) order.push_back(sound::sound_play_cue);
    // The quad is drawn each time, whether the movie is idle or playing.
    order.push_back(draw2d::quad2d_add_colour);
    EXPECT_EQ(fake_call_order(), order);
    if (k.after != k.frame) {
      const FakeCall& a = fakes[sys::texture_attach_movie_checked].calls().back();
      EXPECT_EQ(a.arg(0), 0x50u);
      EXPECT_EQ(a.arg(1), kObj + so::kMovie);
      EXPECT_EQ(a.arg(2), uint32_t(k.after));
      EXPECT_EQ(a.arg(3), 0u);
    }
    if (k.cue) {
      EXPECT_EQ(fakes[sound::sound_play_cue].calls().back().arg(1), stages::kCueStage9Throw);
    }
  }
}

// The time becomes -4.5 and the frame -9. It is treated like a frame past the end, so the throw
// goes back to idle.
TEST_F(Stage9AnimTest, ANegativeFrameNumberCountsAsPastTheEnd) {
  put_u8(kObj + so::kPlayerFlags, 1);
  playing(0, 3, -5.0f);
  stages::stage9_throw_anims_update(&c, 0.5f);
  EXPECT_EQ(frame(0), 0);
}

// A zero texture word skips the player entirely: the frame stays at 5 although a full step has
// passed, and no quad is drawn.
TEST_F(Stage9AnimTest, APlayerWithoutAMovieIsSkipped) {
  playing(1, 5, 2.5f);
  put_u32(kObj + so::kMovieTexture + 4, 0);
  stages::stage9_throw_anims_update(&c, 1.0f);
  EXPECT_EQ(frame(1), 5);
  EXPECT_TRUE(quads.empty());
  // Without a stage object the call just has to return.
  put_u32(stages::kStage9Object, 0);
  stages::stage9_throw_anims_update(&c, 1.0f);
}
}  // namespace
