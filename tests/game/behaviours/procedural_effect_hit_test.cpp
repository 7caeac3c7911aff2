/*
 * Checks a two-stage timed effect: procedural_effect_hit passes its arguments to the creator,
 * resets the clock and phase and installs procedural_effect_step, which then runs once per frame.
 * The step adds dt to the clock and, as each delay is passed, draws a random number that decides
 * whether a burst is spawned. The phase moves on whatever the draw says, and the step removes
 * itself after the second stage. The tests call both routines directly and set the clock and phase
 * by hand.
 */
#include "game/behaviours/procedural_effect_hit.h"

#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/mesh/panel_shatter.h"
#include "tests/game/behaviours/flight_reaction_fakes.h"

namespace {
using namespace behaviours;
using namespace flight_test;
namespace sn = scene_node;
namespace pe = procedural_effect_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u;

class ProceduralEffectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_pool();
    // A draw of 0x3FFF gives 16383 / 32768, just under one half, and 0x4000 gives exactly 0.5, so
    // the tables below can test both sides of a threshold.
    put_f32(kImgReactionRandomScale, 1.0f / 32768.0f);  // a draw becomes a chance in [0, 1)
    put_f32(kImgReactionHalf, 0.5f);                    // the first burst's chance
    put_f32(kImgSecondBurstChance, 0.25f);              // the second burst's chance
    put_f32(kImgTumbleSpinBase, 1.0f);                  // the first delay
    // Both delays are measured on the same clock, so the second stage is due past 2.0 and not past
    // 1.0 + 2.0.
    put_f32(kImgFlightSpread, 2.0f);                    // the second delay
    put_v3(kNode + sn::kPosition, {10, 20, 30});
    put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
  }
  RandQueue rnd;
  Cones parts;
  Fake create{mesh::procedural_effect_create};
};

TEST_F(ProceduralEffectTest, HitHandsAllItsArgumentsOnAndStartsTheClock) {
  // The clock and phase start out stale so that the reset done by the hit can be seen.
  put_f32(kObject + pe::kClock, 7.0f);
  put_u8(kObject + pe::kPhase, 2);
  EXPECT_EQ(procedural_effect_hit(&c, kNode, 0x80500600u, 0x80500610u, kObject, 1, 16), 0u);
  ASSERT_EQ(create.count(), 1u);
  const FakeCall& k = create.call(0);
  EXPECT_EQ((std::vector<uint32_t>{k.arg(0), k.arg(1), k.arg(2), k.arg(3), k.arg(4), k.arg(5)}),
            (std::vector<uint32_t>{kNode, 0x80500600u, 0x80500610u, kObject, 1u, 16u}));
  // The hit routine is cleared and the step takes over, so the object's own fields no longer lead
  // to a second start.
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), procedural_effect_step.addr);
  EXPECT_EQ(RF32(kObject + pe::kClock), 0.0f);
  EXPECT_EQ(R8(kObject + pe::kPhase), kEffectFirstPending);
}

TEST_F(ProceduralEffectTest, PhasesAdvanceOnTheirDelaysWhetherOrNotTheBurstsHappen) {
  // The bursts stand at equal distances on either side of the node along z, the first on the lower
  // side.
  const V3 first_at = {10, 20, 30 - K(kImgSwingAmplitude)},
           second_at = {10, 20, 30 + K(kImgSwingAmplitude)};
  const Cone first = {8,
                      0,
                      first_at,
                      {0, K(kImgEffectAxisY), K(kImgRockAmplitude)},
                      60,
                      K(kImgSecondSpinRate),
                      K(kImgBossBarLeft)};
  const Cone second = {8,
                       0,
                       second_at,
                       {0, K(kImgEffectAxisY), K(kImgTumbleLooseTipB)},
                       20,
                       K(kImgReactionSparkSpeed),
                       K(kImgBossBarLeft)};
  struct Case {
    float clock, dt;
    uint8_t phase;
    std::vector<int32_t> draws;
    uint8_t phase_after;
    std::vector<Cone> bursts;
    bool ends;
  };
  const std::vector<Case> cases = {
      {0.0f, 1.0f, 0, {}, 0, {}, false},               // at the delay: nothing yet
      {0.5f, 0.75f, 0, {0x3FFF}, 1, {first}, false},   // chance 0.49997 < 0.5
      {0.5f, 0.75f, 0, {0x4000}, 1, {}, false},        // chance 0.5: no burst, still phase 1
      {0.5f, 0.75f, 0, {0xF0001}, 1, {first}, false},  // only 15 bits count
      {1.5f, 0.25f, 1, {}, 1, {}, false},              // waiting for the second delay
      {1.5f, 0.5f, 1, {}, 1, {}, false},               // at the second delay: not yet
      {1.5f, 0.75f, 1, {0x1FFF}, 2, {second}, true},   // chance < 0.25
      {1.5f, 0.75f, 1, {0x2000}, 2, {}, true},
      {0.5f, 2.0f, 0, {0, 0}, 2, {first, second}, true},  // both delays in one frame
      {5.0f, 1.0f, 2, {}, 2, {}, false},                  // done: only the clock runs
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clock + k.dt);
    put_f32(kObject + pe::kClock, k.clock);
    put_u8(kObject + pe::kPhase, k.phase);
    // Installed again for each case, because a case that ends clears it. The last case begins in
    // phase 2 and keeps the routine, which shows that clearing belongs to the second stage's
    // transition and not to the phase value.
    W32(kObject + group_object::kStepRoutine, procedural_effect_step.addr);
    rnd.values.assign(k.draws.begin(), k.draws.end());
    const size_t draws = rnd.fake.count();
    parts.seen.clear();
    procedural_effect_step(&c, kNode, kObject, k.dt);
    // Exact comparison works here because the times are sums of binary fractions.
    EXPECT_EQ(RF32(kObject + pe::kClock), k.clock + k.dt);
    // One draw is taken per stage passed and none while waiting: the frame from 0.5 to 2.5 passes
    // both delays and takes two.
    EXPECT_EQ(rnd.fake.count() - draws, k.draws.size());
    EXPECT_EQ(R8(kObject + pe::kPhase), k.phase_after);
    EXPECT_EQ(parts.seen, k.bursts);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.ends ? 0u : procedural_effect_step.addr);
  }
}
}  // namespace
