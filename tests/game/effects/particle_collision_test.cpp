/*
 * Drives two particle collision functions through guest memory: a bounce off a horizontal level,
 * and a scene test that runs on one call in four. Each test writes a particle record and its
 * vectors at fixed addresses, passes those addresses in, and reads position, velocity and
 * out-slots back. The scene tests replace the pick and the reflection with fakes, so they check
 * which arguments go out and how the answers are combined, not the geometry itself.
 */
#include <cmath>
#include <vector>

#include "game/effects/particle_system.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/pools/candidates.h"
#include "tests/game/effects/particle_fixture.h"

namespace {
using namespace particle_test;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

constexpr uint32_t kP = 0x80600000u, kOld = 0x80600080u, kHit = 0x806000A0u, kNormal = 0x806000C0u,
                   kWord = 0x806000E0u;
// Filled into the out-slots before a call; finding it there afterwards shows that the call wrote
// nothing.
constexpr uint32_t kNoHit = 0x7F7F7F7Fu;

class ParticleCollisionTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    // Clearing the whole record also sets the collide counter to 0, so a test that wants the scene
    // check on its first call must set the counter after this.
    mem_fill(kP, 0, pt::kSize);
    for (uint32_t a : {kHit, kNormal}) put_words(a, {kNoHit, kNoHit, kNoHit});
    put_u32(kWord, kNoHit);
    put_v3(math::kImgUnitY, {0.0f, 1.0f, 0.0f});
  }
};

TEST_F(ParticleCollisionTest, GroundBounceReflectsADownwardCrossing) {
  // The expected bits are single-precision results, each step rounded: t = (level - old y) /
  // vy, hit = old + t * v in x and z, new y = 2 * level - y.
  struct Case {
    const char* name;
    float old_y, new_y, level;
    bool crosses;
    uint32_t hit_x, hit_z, new_pos_y;
  } cases[] = {
      // t = 0.46666667: t * v rounds before the sum.
      {"crosses", 1.0f, -0.5f, 0.3f, true, 0x3FA9D036u, 0xBFB258C0u, 0x3F8CCCCDu},
      {"lands exactly on the level", 1.0f, 0.25f, 0.25f, true, 0x3FACCCCDu, 0xBFACCCCDu,
       0x3E800000u},
      // 2 * level overflows in single: the new y is +inf, not the 3e38 of a double product.
      {"level near the top of the range", 3e38f, 1e38f, 2e38f, true, 0x7E0C6EB2u, 0x7E8266CAu,
       0x7F800000u},
      {"starts exactly on the level", 0.25f, -0.5f, 0.25f, false, 0, 0, 0},
      {"stays above", 1.0f, 0.5f, 0.25f, false, 0, 0, 0},
      {"rises through", -1.0f, 0.5f, 0.25f, false, 0, 0, 0},
      {"unordered", NAN, -0.5f, 0.25f, false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Runs again for each case, because a hit in one case would leave the out-slots written and
    // the no-hit branch below expects them untouched.
    SetUp();
    put_v3(kOld, {1.0f, k.old_y, -2.0f});
    put_v3(kP + pt::kPosition, {3.5f, k.new_y, -1.0f});
    put_v3(kP + pt::kVelocity, {0.7f, -1.5f, 1.3f});
    EXPECT_EQ(effects::particle_ground_bounce(&c, kP, kOld, kHit, kNormal, k.level),
              k.crosses ? 1 : 0);
    if (!k.crosses) {
      // The unordered case has its NaN in the old position only, so the new position can still be
      // compared by value.
      EXPECT_EQ(get_v3(kP + pt::kPosition), (V3{3.5f, k.new_y, -1.0f}));
      EXPECT_EQ(get_v3(kP + pt::kVelocity), (V3{0.7f, -1.5f, 1.3f}));
      EXPECT_EQ(R32(kHit), kNoHit);
      EXPECT_EQ(R32(kNormal + 4), kNoHit);
      continue;
    }
    // The hit point lies on the step's path, between the old and the new position.
    EXPECT_EQ(R32(kHit), k.hit_x);
    EXPECT_EQ(RF32(kHit + 4), k.level);
    EXPECT_EQ(R32(kHit + 8), k.hit_z);
    EXPECT_EQ(get_v3(kNormal), (V3{0.0f, 1.0f, 0.0f}));
    // Only y is mirrored about the level. x and z keep the full step, so the particle goes on from
    // 3.5 and not from the hit point; in the first case y becomes 2 * 0.3 + 0.5 = 1.1.
    EXPECT_EQ(RF32(kP + pt::kPosition), 3.5f);
    EXPECT_EQ(R32(kP + pt::kPosition + 4), k.new_pos_y);
    EXPECT_EQ(RF32(kP + pt::kPosition + 8), -1.0f);
    EXPECT_EQ(get_v3(kP + pt::kVelocity), (V3{0.7f, 1.5f, 1.3f}));
  }
}

TEST_F(ParticleCollisionTest, GroundBounceChecksItsPointers) {
  put_v3(kOld, {0.0f, 1.0f, 0.0f});
  put_v3(kP + pt::kPosition, {0.0f, -1.0f, 0.0f});
  put_v3(kP + pt::kVelocity, {0.0f, -2.0f, 0.0f});
  EXPECT_EQ(effects::particle_ground_bounce(&c, 0, kOld, kHit, kNormal, 0.0f), -1);
  EXPECT_EQ(effects::particle_ground_bounce(&c, kP, 0, kHit, kNormal, 0.0f), -1);
  // The refused calls left the particle below the level, so the same setup serves the next call,
  // which mirrors -1 about 0 to 1.
  EXPECT_EQ(RF32(kP + pt::kPosition + 4), -1.0f);
  // The out-pointers may be 0.
  EXPECT_EQ(effects::particle_ground_bounce(&c, kP, kOld, 0, 0, 0.0f), 1);
  EXPECT_EQ(RF32(kP + pt::kPosition + 4), 1.0f);
}

class SceneCollideTest : public ParticleCollisionTest {
 protected:
  bool meets = false;
  std::vector<std::pair<V3, V3>> segments;
  // Copies both end points during the call. The particle's stored start moves on to the tested
  // position afterwards, so reading it later would lose where the segment began.
  Fake pick{pools::candidate_position_pick, [this](Ctx* t) {
              segments.push_back({get_v3(t->r[3]), get_v3(t->r[4])});
              t->r[3] = meets ? 1 : 0;
            }};
  // The reflected direction: the test's fake answers (p - q) scaled by 0.5, the normal's x.
  Fake reflect{math::vec3_plane_direction, [](Ctx* t) {
                 V3 a = get_v3(t->r[4]), b = get_v3(t->r[5]), n = get_v3(t->r[6]);
                 // Putting the normal's x into z lets the expected 0.3 show that the right vector
                 // arrived as the normal, and the signs of x and y show the order of the two
                 // points.
                 put_v3(t->r[3], {(b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f, n.x});
               }};
  void SetUp() override {
    ParticleCollisionTest::SetUp();
    namespace cr = pools::candidate_record;
    put_u32(pools::kCandidateResults + cr::kIndex, 12);
    put_v3(pools::kCandidateResults + cr::kPosition, {1.0f, 2.0f, 0.05f});
    put_v3(pools::kCandidateResults + cr::kVector, {0.3f, 0.75f, 0.0f});
    put_v3(kP + pt::kPosition, {2.0f, 4.0f, 8.0f});
    put_v3(kP + pt::kLastTest, {-1.0f, -2.0f, -3.0f});
    put_v3(kP + pt::kVelocity, {9.0f, 9.0f, 9.0f});
  }
};

TEST_F(SceneCollideTest, TestsOnEveryFourthCall) {
  std::vector<int32_t> results;
  for (int i = 0; i < 8; ++i)
    results.push_back(effects::particle_scene_collide(&c, kP, kHit, kNormal, kWord));
  // A skipped call and a test that meets nothing both return 0, so only the pick's call count
  // tells them apart.
  EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(pick.count(), 2u);
  EXPECT_EQ(pick.call(0).arg(1), kP + pt::kPosition);
  EXPECT_EQ(pick.call(0).arg(2), 16u);
  EXPECT_EQ(pick.call(0).arg(3), 0u);
  EXPECT_EQ(segments[0].first, (V3{-1.0f, -2.0f, -3.0f}));
  EXPECT_EQ(segments[0].second, (V3{2.0f, 4.0f, 8.0f}));
  // The second test starts where the first ended.
  EXPECT_EQ(segments[1].first, (V3{2.0f, 4.0f, 8.0f}));
  // The counter wraps to 0 after each test: from 0, calls four and eight reach the pick.
  EXPECT_EQ(R8(kP + pt::kCollideCounter), 0u);
  EXPECT_EQ(R32(kHit), kNoHit);
  EXPECT_EQ(get_v3(kP + pt::kVelocity), (V3{9.0f, 9.0f, 9.0f}));
  EXPECT_EQ(effects::particle_scene_collide(&c, 0, kHit, kNormal, kWord), -1);
}

TEST_F(SceneCollideTest, AHitMovesTheParticleOffTheSurface) {
  meets = true;
  // At 3 the very next call is the fourth, so one call is enough to reach the pick.
  put_u8(kP + pt::kCollideCounter, 3);
  ASSERT_EQ(effects::particle_scene_collide(&c, kP, kHit, kNormal, kWord), 1);
  EXPECT_EQ(get_v3(kHit), (V3{1.0f, 2.0f, 0.05f}));
  EXPECT_EQ(get_v3(kNormal), (V3{0.3f, 0.75f, 0.0f}));
  EXPECT_EQ(R32(kWord), 12u);
  ASSERT_EQ(reflect.count(), 1u);
  EXPECT_EQ(reflect.call(0).arg(1), kP + pt::kPosition);
  EXPECT_EQ(reflect.call(0).arg(3), pools::kCandidateResults + pools::candidate_record::kVector);
  const V3 r{(1.0f - 2.0f) * 0.5f, (2.0f - 4.0f) * 0.5f, 0.3f};
  // hit + 0.1 x r, the product rounded to single before the sum: z is 0.08f (0x3DA3D70A), not
  // the 0x3DA3D70B of a double product.
  EXPECT_EQ(get_v3(kP + pt::kPosition), (V3{0.95f, 1.9f, 0.08f}));
  // The reflected direction replaces the velocity outright; nothing of the old 9s remains.
  EXPECT_EQ(get_v3(kP + pt::kVelocity), r);
  // Holds the position that was tested, not the one pushed off the surface, so the next segment
  // begins at the tested end.
  EXPECT_EQ(get_v3(kP + pt::kLastTest), (V3{2.0f, 4.0f, 8.0f}));

  // Without out-pointers only the particle changes.
  SetUp();
  meets = true;
  put_u8(kP + pt::kCollideCounter, 3);
  ASSERT_EQ(effects::particle_scene_collide(&c, kP, 0, 0, 0), 1);
  EXPECT_EQ(R32(kHit), kNoHit);
  EXPECT_EQ(R32(kWord), kNoHit);
  EXPECT_EQ(get_v3(kP + pt::kVelocity), r);
}
}  // namespace
