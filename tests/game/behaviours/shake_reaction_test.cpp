/*
 * Checks the shake reaction: shake_hit aims the node along the view, keeps a copy of that matrix
 * in the object and installs shake_step, which rebuilds the node's matrix from the copy on each
 * frame. Up to time 1 the step adds a fading bounce to the height; a random turn is applied on
 * each frame until the routine clears itself at time 2. Fakes return recognisable matrices and
 * queued draws, so the expected matrix can be computed on the host. The last test pins down the
 * rounding of the float arithmetic.
 */
#include "game/behaviours/shake_reaction.h"

#include <bit>
#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/definitions/spawner.h"
#include "game/definitions/subdefs.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/system/memory.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace sk = shake_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kPartner = 0x80500400u;
constexpr uint32_t kPoint = 0x80500600u, kVector = 0x80500610u, kShape = 0x80500800u;
constexpr uint32_t kViewAxis = math::kMainCamera + math::camera_record::kAxisZ;
constexpr float kBounceEnd = 1.0f, kEnd = 2.0f, kUnit = 1.0f / 32768, kTurn = 0.125f;
// The diagonal of 2, 3, 4 and the translation of 9s differ from the identity and from the node's
// position, so it is plain which matrix a result came from.
constexpr M44 kAimed = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 9, 9, 9, 1};

class ShakeReactionTest : public DrawingReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgReactionOne, kBounceEnd);
    put_f32(kImgReactionBurstSpeed, 41.0f);
    put_f32(kImgWobbleStep, kTurn);
    put_f32(kImgBossBarWidth, 0.25f);
    put_f32(kImgFlightTime, kEnd);
    put_f32(kImgReactionRandomScale, kUnit);
    put_f32(kImgBurstAngle, 42.0f);
    put_f32(kImgBlastAngle, 0.5f);
    put_f32(kImgFlightSpread, 0.75f);
    put_f32(kImgShakeRate, 3.0f);
    put_v3(defs::kSubdefRangeValues, {0.5f, 0.25f, 0.125f});
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_u32(kObject + group_object::kHitRoutine, shake_hit.addr);
    put_u32(kNode + sn::kBlock, kShape);
    put_m44(kNode + sn::kMatrix, vecmat::kIdentity44);
    put_v3(kNode + sn::kWorldPosition, {4, 5, 6});
  }
  // The turn of a frame at time t from three draws.
  M44 turn(float t, uint32_t x, uint32_t y, uint32_t z) const {
    // The turn's strength starts at 1, dips to 2/3 at t = 2/3 and climbs to 2 at t = 2. At t = 0.5
    // it is 1 + (0.1875 - 0.5) = 0.6875.
    const float g = kBounceEnd + (0.75f * t * t - t);
    const auto a = [&](uint32_t r) { return kTurn * (float(r) * kUnit * g); };
    // The range values go in as the position, and the tag 1 marks mtx44_rotation_xyz as opposed to
    // the ordered variant, whose fake leaves 2.
    return angles_rotation({0.5f, 0.25f, 0.125f}, {a(x), a(y), a(z)}, 1);
  }

  Fake copy{sys::memcpy_flush, fake_memcpy_body};
  Fake aim{math::mtx44_aim, [](Ctx* c) { put_m44(c->r[3], kAimed); }};
  Fake spawner{defs::spawner_spawn, [](Ctx* c) { EXPECT_EQ(R32(c->r[1] + 8), 127u); }};
  Fake cone{effects::particle_spawn_cone_default};
  Fake free_{sys::mem_free};
};

TEST_F(ShakeReactionTest, TheHitAimsTheNodeAlongTheViewKeepingItsPointAndKeepsTheMatrix) {
  EXPECT_EQ(shake_hit(&c, kNode, kPoint, kVector, kObject, 0, 0), 0u);
  ASSERT_EQ(spawner.count(), 1u);
  EXPECT_EQ(spawner.call(0).arg(1), kShakeSpawnName);
  EXPECT_EQ(spawner.call(0).arg(2), kNode + sn::kWorldPosition);
  EXPECT_EQ(spawner.call(0).farg(0), kEnd);
  EXPECT_EQ(spawner.call(0).farg(1), kBounceEnd);
  EXPECT_EQ(spawner.call(0).farg(2), 0.0);
  ASSERT_EQ(cone.count(), 1u);
  EXPECT_EQ(int32_t(cone.call(0).arg(0)), kShakeParticle);
  EXPECT_EQ(cone.call(0).arg(2), kPoint);
  EXPECT_EQ(cone.call(0).arg(3), kVector);
  EXPECT_EQ(cone.call(0).arg(4), 15u);
  EXPECT_EQ(cone.call(0).farg(1), 42.0);
  ASSERT_EQ(cues.play.count(), 1u);
  EXPECT_EQ(cues.play.call(0).arg(1), kShakeCue);
  EXPECT_EQ(R32(kNode + sn::kMesh), kPartner);
  ASSERT_EQ(aim.count(), 1u);
  // The fake ignores its inputs, so the axes handed to mtx44_aim are checked by address.
  EXPECT_EQ(aim.call(0).arg(1), math::kImgUnitY);
  EXPECT_EQ(aim.call(0).arg(2), math::kImgTurnFixedAxis);
  EXPECT_EQ(aim.call(0).arg(3), math::kImgUnitY);
  EXPECT_EQ(aim.call(0).arg(4), kViewAxis);
  EXPECT_EQ(aim.call(0).arg(5), 1u);
  M44 kept = kAimed;
  // The aim overwrites the translation with 9s; the routine has to put the node's world position,
  // {4, 5, 6}, back or the node would jump.
  kept[12] = 4, kept[13] = 5, kept[14] = 6;
  EXPECT_EQ(get_m44(kNode + sn::kMatrix), kept);
  // The object's copy must be taken after the translation is restored, since the later frames
  // start from it.
  EXPECT_EQ(get_m44(kObject + sk::kMatrix), kept);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), shake_step.addr);
  EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
  EXPECT_EQ(RF32(kObject + sk::kClock), 0.0f);
  ASSERT_EQ(free_.count(), 1u);
  EXPECT_EQ(free_.call(0).arg(0), kShape);
  // The freed block's pointer is also zeroed, so the node does not keep a dangling address.
  EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
}

TEST_F(ShakeReactionTest, EachFrameRestoresTheKeptMatrixThenBouncesAndTurnsIt) {
  put_m44(kObject + sk::kMatrix, kAimed);
  put_u32(kObject + group_object::kStepRoutine, shake_step.addr);
  size_t sines = 0;
  // Stands in for the fixture's sine during this test, giving the same values but counting the
  // calls.
  Fake sine{math::trig_sin, [&](Ctx* c) {
              ++sines;
              vecmat::set_f1(c, std::sin(float(c->f[1][0])));
            }};
  struct Case {
    float clock, dt;
    bool bounce, ends;
  };
  // At t = 1 the bounce is over: no sine is taken.
  for (const Case& k : {Case{0.25f, 0.25f, true, false}, Case{0.75f, 0.25f, false, false},
                        Case{1.5f, 0.25f, false, false}, Case{1.75f, 0.25f, false, true}}) {
    SCOPED_TRACE(k.clock);
    put_f32(kObject + sk::kClock, k.clock);
    // Starting from the kept copy stops one frame's turn and bounce from piling up on the last.
    put_m44(kNode + sn::kMatrix, vecmat::kIdentity44);  // overwritten by the kept copy
    // The second draw carries bit 15 and must still count as 200, so the draws are cut to 15 bits.
    // The fourth is left over, as a frame takes three.
    draws({100, 0x8000 + 200, 300, 400});
    const size_t drawn = rand.count(), sined = sines;
    shake_step(&c, kNode, kObject, k.dt);
    EXPECT_EQ(rand.count() - drawn, 3u);
    EXPECT_EQ(sines - sined, k.bounce ? 1u : 0u);
    const float t = k.clock + k.dt;
    EXPECT_EQ(RF32(kObject + sk::kClock), t);
    M44 base = kAimed;
    if (k.bounce) {
      // At t = 0.5 the argument is (1.5 + 0.5) x 0.5 = 1, so the height rises by 0.8415 x 0.5 x
      // 0.25, about 0.105. The absolute value keeps the bounce from dipping below the resting
      // height.
      const float s = std::fabs(std::sin((3.0f * t + 0.5f) * t));
      base[13] = 9 + s * (kBounceEnd - t) * 0.25f;
    }
    // The turn is the left factor, so with translations in the last row it acts in the node's own
    // space before the kept placement. The final frame still writes its matrix.
    EXPECT_EQ(get_m44(kNode + sn::kMatrix), mul44(turn(t, 100, 200, 300), base));
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), k.ends ? 0u : shake_step.addr);
  }
}

// The sine's argument (rate x t + 0.5) x t, the bounce y + (s x (1 - t)) x height, g = 1 +
// ((spread x t) x t - t) and each angle turn x ((r x unit) x g), each step rounded to single:
// with a rate of 3, a sine of 0.9, a height factor of 0.3 over y = -0.1, a spread of 1.3, a turn
// of 0.7 and a unit of 1 / 32767 at t = 0.3, the argument is 0x3ED70A3F (...3E in double), the
// bounced y 0x3DB645A3 (...A2 in double, ...A1 regrouped), and each regrouping or double
// product moves an angle by an ulp.
TEST_F(ShakeReactionTest, TheBounceAndTheTurnRoundInTheirOrder) {
  const float k = 1.0f / 32767.0f;
  put_f32(kImgBossBarWidth, 0.3f);
  put_f32(kImgFlightSpread, 1.3f);
  put_f32(kImgWobbleStep, 0.7f);
  put_f32(kImgReactionRandomScale, k);
  std::vector<uint32_t> arguments;
  Fake sine{math::trig_sin, [&](Ctx* c) {
              arguments.push_back(f32_bits(float(c->f[1][0])));
              // A fixed answer keeps the expected bits independent of the host's sine.
              vecmat::set_f1(c, 0.9f);
            }};
  M44 base = kAimed;
  // Left at 3, this entry would add 0.25 x 3 = 0.75 to the height, and that larger sum could round
  // away the one-ulp difference being tested.
  base[5] = 0;  // the bounced height alone in the turned matrix's [3][1]
  base[13] = -0.1f;
  put_m44(kObject + sk::kMatrix, base);
  put_f32(kObject + sk::kClock, 0.1f);
  draws({25, 33, 50});
  shake_step(&c, kNode, kObject, 0.2f);
  // A single entry also shows that the sine is taken once per frame.
  EXPECT_EQ(arguments, (std::vector<uint32_t>{0x3ED70A3Fu}));
  const float t = 0.1f + 0.2f;
  base[13] = std::bit_cast<float>(0x3DB645A3u);
  const float g = 1.0f + (1.3f * t * t - t);
  const auto a = [&](float r) { return 0.7f * ((r * k) * g); };
  // Comparing bit patterns makes a difference of one ulp fail the test.
  EXPECT_EQ(vecmat::m44_bits(kNode + sn::kMatrix),
            vecmat::m44_bits(
                mul44(angles_rotation({0.5f, 0.25f, 0.125f}, {a(25), a(33), a(50)}, 1), base)));
}
}  // namespace
