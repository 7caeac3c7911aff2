/*
 * Checks when and where stage 6 spawns its targets, one step at a time. A test writes the stage
 * timer, the spawn timer and the counters into guest memory, queues the random numbers the step
 * will draw, and runs it. The sprite spawn is faked: it records its arguments and reports success
 * or failure as the test chooses. The stage timer selects one of four bands, three placing spawns
 * at random and one sweeping the rows in a fixed pattern. Since rolls are used up in order, a
 * queue also fixes which draw decides what.
 */
#include "game/stages/stage6_spawn.h"

#include <algorithm>
#include <vector>

#include "game/stages/stage6.h"
#include "game/stages/stage6_field.h"
#include "sdk/crt/crt.h"
#include "tests/game/stages/stage6_fixture.h"

namespace {
using namespace stage_test;
using namespace stage6_test;

// The first three arguments of a spawn. The centre is read as signed, the other two as unsigned.
struct Spawn {
  int32_t centre;
  uint32_t layer, kind;
  bool operator==(const Spawn&) const = default;
};

class Stage6SpawnTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_constants();
    put_u32(stages::kStage6Object, kObj);
    put_u8(kObj + so::kSpawnLimit, 40);
    // Someone needs shots left, or a step ends the spawning at once and returns 1.
    put_u8(kObj + so::kShotsLeft, 10);
    put_u8(kObj + so::kPlayerFlags, 1);
    // r3 carries both the first argument and the result, so the arguments must be saved before it
    // is overwritten.
    fakes[stages::stage6_sprite_spawn].body([this](Ctx* t) {
      spawns.push_back({int32_t(t->r[3]), t->r[4], t->r[5]});
      t->r[3] = room ? 1u : 0u;
    });
    fakes[crt::rand].body([this](Ctx* t) {
      // An exhausted queue yields 0 rather than failing, so a draw beyond the queued ones goes
      // unnoticed here.
      t->r[3] = rolls.empty() ? 0u : rolls.front();
      if (!rolls.empty()) rolls.erase(rolls.begin());
    });
  }
  // Returns 1 once spawning is over and 0 while it goes on, whether or not this step spawned. The
  // timer written here is the stage's, which picks the band; the spawn timer is separate.
  uint32_t step(float timer, float dt = 0.25f) {
    put_f32(kObj + so::kTimer, timer);
    return stages::stage6_spawn_step(&c, dt);
  }
  float spawn_timer() const { return RF32(kObj + so::kSpawnTimer); }
  Fakes fakes;
  std::vector<Spawn> spawns;
  std::vector<uint32_t> rolls;
  bool room = true;
};

TEST_F(Stage6SpawnTest, SpawningEndsAtTheLimitOrWhenNobodyHasShotsLeft) {
  put_u8(kObj + so::kSpawnCount, 40);
  EXPECT_EQ(step(50.0f), 1u);
  put_u8(kObj + so::kSpawnCount, 39);
  put_u8(kObj + so::kShotsLeft, 0);
  EXPECT_EQ(step(50.0f), 1u);
  // The flags still name player 0 alone, yet player 1's remaining shot keeps the spawning alive.
  put_u8(kObj + so::kShotsLeft + 1, 1);
  EXPECT_EQ(step(50.0f), 0u) << "player 1 still shoots";
  EXPECT_EQ(spawns.size(), 1u);
}

TEST_F(Stage6SpawnTest, TheSpawnTimerCountsDownFirst) {
  put_f32(kObj + so::kSpawnTimer, 0.5f);
  EXPECT_EQ(step(50.0f, 0.125f), 0u);
  EXPECT_EQ(spawn_timer(), 0.375f);
  EXPECT_TRUE(spawns.empty());
  // 0.375 - 0.375 is exactly 0, so reaching zero is enough; the timer need not go below it.
  EXPECT_EQ(step(50.0f, 0.375f), 0u) << "a step as long as the timer spawns";
  EXPECT_EQ(spawns.size(), 1u);
}

// A random spawn: row = roll mod 3, centre = int(640 x (0.0625 + roll / 32768 x 0.875)).
TEST_F(Stage6SpawnTest, TheFirstBandSpawnsOneAtRandomWithARandomReload) {
  struct Case {
    uint8_t flags;
    float base;
  };
  for (const Case& k : {Case{1, 0.25f}, Case{2, 0.25f}, Case{3, 1.0f}, Case{4, 1.0f}}) {
    SCOPED_TRACE(int(k.flags));
    spawns.clear();
    put_u8(kObj + so::kPlayerFlags, k.flags);
    put_u8(kObj + so::kSpawnCount, 3);
    put_f32(kObj + so::kSpawnTimer, 0.0f);
    // 5 mod 3 gives row 2; 16384 is half the range, so 0.0625 + 0.5 x 0.875 = 0.5 and the centre
    // is 320; 8192 adds 0.375 to the base.
    rolls = {5, 16384, 8192};
    EXPECT_EQ(step(50.0f), 0u);
    EXPECT_EQ(spawns, (std::vector<Spawn>{{320, 2, 1}}));
    EXPECT_EQ(R8(kObj + so::kSpawnCount), 4u);
    EXPECT_EQ(spawn_timer(), k.base + 8192 * 1.5f / 32768) << "base + roll x 1.5 / 32768";
  }
}

// The centre int(vw x (low + (r x rs) x width)) and the reload base + (r x spread) x rs, one
// rounding a step: with rs = 1 / 32767, width 0.7 and r = 14043 the centre is 232 exactly (r x
// (rs x width) gives 231.99998); spread 1.3 with r = 214 reloads 0x3E8458D5 (r x (spread x rs)
// gives ...D6). The second draw, over a field 10000 wide from 0.3, spawns at 6163 and reloads
// 0x3E88BC12, where either product of the centre, or of the reload, kept in double gives 6162
// and ...11.
TEST_F(Stage6SpawnTest, TheRandomCentreAndReloadRoundInTheirOrder) {
  // Scaling by 1 / 32768, a power of two, does not round, so it could not tell one grouping from
  // another; 1 / 32767 can.
  put_f32(stages::kImgS6RandScale, 1.0f / 32767.0f);
  put_f32(stages::kImgS6SpawnWidth, 0.7f);
  put_f32(stages::kImgS6SpawnSpread, 1.3f);
  struct Case {
    float low, width;
    uint32_t roll_at, roll_reload;
    int32_t centre;
    uint32_t reload;
  };
  const Case cases[] = {{0.0625f, 640.0f, 14043, 214, 232, 0x3E8458D5u},
                        {0.3f, 10000.0f, 14806, 430, 6163, 0x3E88BC12u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.centre);
    spawns.clear();
    put_f32(stages::kImgS6AimLow, k.low);
    put_f32(flow::kViewWidth, k.width);
    put_u8(kObj + so::kSpawnCount, 3);
    put_f32(kObj + so::kSpawnTimer, 0.0f);
    rolls = {5, k.roll_at, k.roll_reload};
    EXPECT_EQ(step(50.0f), 0u);
    EXPECT_EQ(spawns, (std::vector<Spawn>{{k.centre, 2, 1}}));
    // Compared as bits, because the wrong grouping differs in the last one.
    EXPECT_EQ(f32_bits(spawn_timer()), k.reload);
  }
}

// A band starts just below its time: at 45 the second band's reload (spread 0.5 after a draw
// of 0 of 8), at 30 the sweep (no draw) and at 15 the spawns of kind 0.
TEST_F(Stage6SpawnTest, EachBandStartsBelowItsTime) {
  struct Case {
    float timer;
    std::vector<uint32_t> rolls;
    std::vector<Spawn> spawns;
    float reload;
  };
  // 8192 is a multiple of 8, which gives the draw of 0, and the fourth roll adds 0.5 x 0.25. Were
  // 45 still in the first band, the third roll would set the reload, to 0.25 + 0.375 = 0.625
  // instead of 0.375.
  const Case cases[] = {{45.0f, {5, 16384, 8192, 8192}, {{320, 2, 1}}, 0.25f + 0.5f * 0.25f},
                        {30.0f, {}, {{32, 0, 1}}, 0.25f},
                        {15.0f, {5, 16384, 8192, 8192}, {{320, 2, 0}}, 0.25f + 0.5f * 0.25f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.timer);
    spawns.clear();
    // Puts the sweep back at its first step, which is row 0 at centre 32.
    put_u8(kObj + so::kPatternCount, 0);
    put_f32(kObj + so::kSpawnTimer, 0.0f);
    rolls = k.rolls;
    EXPECT_EQ(step(k.timer), 0u);
    EXPECT_EQ(spawns, k.spawns);
    EXPECT_EQ(spawn_timer(), k.reload);
  }
}

TEST_F(Stage6SpawnTest, AFailedSpawnIsNotCounted) {
  room = false;
  rolls = {0, 0, 0};
  EXPECT_EQ(step(50.0f), 0u);
  // With rolls of 0 the centre is 640 x 0.0625 = 40 in row 0. The attempt is recorded even though
  // it fails.
  EXPECT_EQ(spawns, (std::vector<Spawn>{{40, 0, 1}}));
  EXPECT_EQ(R8(kObj + so::kSpawnCount), 0u);
  EXPECT_EQ(spawn_timer(), 0.25f) << "the next try waits for the timer again";
}

TEST_F(Stage6SpawnTest, TheSecondAndFourthBandsSometimesFollowUpQuickly) {
  struct Case {
    float timer;
    uint32_t kind, chance;
    float reload;
  };
  const Case cases[] = {
      {40.0f, 1, 7, 0.5f},
      {40.0f, 1, 15, 0.5f},
      {40.0f, 1, 6, 0.25f + 0.5f * 0.5f},
      {10.0f, 0, 7, 0.5f},
      {10.0f, 0, 3, 0.25f + 0.5f * 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.timer << " " << k.chance);
    spawns.clear();
    put_f32(kObj + so::kSpawnTimer, 0.0f);
    // The first two rolls place the spawn: row 1 and, from 0, centre 40.
    rolls = {1, 0, k.chance, 16384};
    EXPECT_EQ(step(k.timer), 0u);
    EXPECT_EQ(spawns, (std::vector<Spawn>{{40, 1, k.kind}}));
    EXPECT_EQ(spawn_timer(), k.reload);
  }
}

TEST_F(Stage6SpawnTest, TheThirdBandSweepsTheRowsAndMirrorsForTwoPlayers) {
  for (uint8_t flags : {1, 3}) {
    SCOPED_TRACE(int(flags));
    put_u8(kObj + so::kPlayerFlags, flags);
    put_u8(kObj + so::kPatternCount, 0);
    put_u8(kObj + so::kSpawnCount, 0);
    // Well above the 32 spawns of the mirrored sweep, so the limit cannot end it.
    put_u8(kObj + so::kSpawnLimit, 100);
    std::vector<Spawn> want;
    // One full cycle of 20 steps and one more, to see the pattern start over.
    for (int32_t n = 0; n < 21; ++n) {
      spawns.clear();
      put_f32(kObj + so::kSpawnTimer, 0.0f);
      ASSERT_EQ(step(20.0f), 0u);
      EXPECT_EQ(spawn_timer(), 0.25f);
      // Ten steps go right from 32 and ten come back from 608, 72 apart. Eight such moves span the
      // width, so k stops at 8 and the tenth step repeats the ninth.
      const int32_t m = n % 20, k = std::min(m < 10 ? m : m - 10, 8);
      const int32_t centre = m < 10 ? 32 + 72 * k : 608 - 72 * k;
      std::vector<Spawn> one = {{centre, uint32_t(k % 3), 1}};
      // On even steps two players also get the mirror image, in the opposite row: at m = 2 the
      // spawn is at 176 in row 2 and its twin at 464 in row 0.
      if (flags == 3 && m % 2 == 0) one.push_back({640 - centre, uint32_t(2 - k % 3), 1});
      EXPECT_EQ(spawns, one) << "step " << n;
      EXPECT_EQ(R8(kObj + so::kPatternCount), uint32_t((m + 1) % 20));
    }
    EXPECT_EQ(fakes[crt::rand].count(), 0u) << "the sweep draws nothing at random";
    // Of the 21 steps 11 have an even m, and their twins are counted too: 21 + 11 = 32.
    EXPECT_EQ(R8(kObj + so::kSpawnCount), flags == 3 ? 32u : 21u);
  }
}
}  // namespace
