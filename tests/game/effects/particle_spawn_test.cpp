/*
 * Exercises the spawning routines built on top of particle_spawn: cones, the bursts made of cones,
 * the player's burst, the scatter and the particle that carries a mesh instance. The tests write
 * constants, kinds and vectors into guest memory, queue the rand answers in rolls, call the
 * routine and inspect what reached the next layer down. That layer is a Fake, so particle_spawn,
 * and for the bursts particle_spawn_cone too, record their arguments instead of filling slots. The
 * instance tests differ: their routine fills a slot itself, so they read the record back from a
 * placed block.
 */
#include "game/effects/particle_spawn.h"

#include <cmath>
#include <vector>

#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "tests/game/effects/particle_fixture.h"
#include "tests/game/math/unit_constants.h"

namespace {
using namespace particle_test;
using vecmat::get_v3;
using vecmat::put_v3;
using vecmat::V3;

// The vectors are 0x10 apart, which leaves room for three floats each, and kMatrix has the 64
// bytes up to kVel. Moving one of them must keep these gaps, or one input overwrites the next.
constexpr uint32_t kPos = 0x80600000u, kAxis = 0x80600010u, kDir = 0x80600020u;
constexpr uint32_t kCursor = 0x80600030u, kMatrix = 0x80600040u, kVel = 0x80600080u;
// The eye is a field of the main camera record, so a test moves the eye by writing this address.
constexpr uint32_t kEye = math::kMainCamera + math::camera_record::kPosition;

// One particle_spawn call as it was made: the vectors read at the time of the call.
struct Spawned {
  int32_t kind;
  // Holds the low byte of the register, so a caller passing 0x102 is recorded as mode 2.
  uint32_t mode;
  V3 position, velocity;
  // data is the guest address as passed and length the low byte of its register. The address may
  // point into the caller's frame, which is why data_byte is read during the call.
  uint32_t data, length;
  float life;
  // The first byte behind data, or 0 when data is null. A test that cares about the difference has
  // to look at data as well.
  uint8_t data_byte;
};

// One particle_spawn_cone call as it was made.
struct Cone {
  int32_t kind;
  // position stays an address here, unlike in Spawned: the bursts are expected to hand on the
  // caller's own pointer, and comparing addresses proves that.
  uint32_t mode, position;
  V3 axis;
  int32_t count;
  float speed, angle_min, angle_max;
};

// Replaces particle_spawn with a recorder whose results a test can script through answers. No slot
// is taken and no kind is consulted below this point, so what a test sees is the variant's own
// work.
class VariantSpawnTest : public ParticleTest {
 protected:
  void SetUp() override {
    // Must run before the writes below: the base set-up stores 0.1 at kImgStep and fills the kind
    // table, and 0.125 has to land on top of that.
    ParticleTest::SetUp();
    using namespace effects;
    // A power of two, so multiplying a velocity by it is exact. The expected positions of the
    // player's burst then do not hinge on how that product is rounded.
    put_f32(kImgStep, 0.125f);
    // Speeds are scaled by (r + 128) / 256 with r the low byte of a draw, so the factor runs from
    // 128 / 256 = 0.5 up to 383 / 256, just under 1.5.
    put_f32(kImgByteMax, 256.0f);
    // The values lie one after another from this address. The burst tests meet the first six again
    // as speeds 1.5, 2.5, 3.5 and 4.5 and as the widest angles 0.75 and 1.25 of the last two
    // cones.
    put_floats(kImgBurstSpeedA,
               {1.5f, 2.5f, 3.5f, 0.75f, 4.5f, 1.25f, 0.25f, 12.0f, 0.625f, 0.5f, 0.875f, 0.0625f});
    // Speed 5 with angle 0.4 for the first cone of particle_spawn_toward, then the speeds 6, 7 and
    // 8 of the other three.
    put_floats(kImgTowardSpeedA, {5.0f, 0.4f, 6.0f, 7.0f, 8.0f});
    put_f32(kImgReaimAngle, 0.7f);
    put_f32(kImgSpinScale, 0.2f);
    // Chosen with the position (1, 2, 4) of the impact test in mind: the difference (0, 0, 6)
    // normalises to exactly (0, 0, 1).
    put_v3(kEye, {1.0f, 2.0f, 10.0f});
  }
  vecmat::VectorFakes vec;
  vecmat::MatrixFakes mtx;
  std::vector<Spawned> spawned;
  std::vector<uint32_t> answers;  // particle_spawn results in turn (then 1)
  Fake spawn{effects::particle_spawn, [this](Ctx* t) {
               // A null velocity is recorded as the zero vector instead of being read, and the
               // vectors are copied now because the caller may reuse their memory for its next
               // particle.
               Spawned s{int32_t(t->r[3]),  t->r[4] & 0xFF,
                         get_v3(t->r[5]),   t->r[6] ? get_v3(t->r[6]) : V3{},
                         t->r[7],           t->r[8] & 0xFF,
                         float(t->f[1][0]), t->r[7] ? R8(t->r[7]) : uint8_t(0)};
               // Taken before the push, so the first call gets answers[0]. Calls past the end of
               // the list are answered with 1, a successful spawn.
               const size_t n = spawned.size();
               spawned.push_back(s);
               t->r[3] = n < answers.size() ? answers[n] : 1u;
             }};
};

// ---- Cones ------------------------------------------------------------------------------------

class ConeTest : public VariantSpawnTest {
 protected:
  // A unit vector in the cone's own frame, where y is the axis. Unequal x and y make a negated y
  // or a scaled x in the frame visible in the velocity.
  V3 spread_dir{0.6f, 0.8f, 0.0f};
  // Ignores the two angles and writes the same direction for each particle; the angles are checked
  // from the recorded call instead.
  Fake spread{math::vec3_random_spread, [this](Ctx* t) { put_v3(t->r[3], spread_dir); }};
  // Counting the absolute-value calls shows how many axis components were compared before the
  // frame was chosen.
  Fake& abs = vec.abs;
};

// The range check and the behaviour check come before the first draw. A refused call that still
// used up random numbers would shift the results of later calls, hence the counts on both spread
// and rand.
TEST_F(ConeTest, RefusedKindsSpawnNothingAndDrawNoNumbers) {
  // Kind 9 lies inside the range and is refused for its behaviour routine alone; the kinds set up
  // without one are accepted.
  put_kind(9, 0, 0, 0, 0x80700000u);
  put_v3(kAxis, {0.0f, 1.0f, 0.0f});
  for (int32_t kind : {0, 52, -1, 1000, 9}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(effects::particle_spawn_cone(&c, kind, 0, kPos, kAxis, 5, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(spread.count(), 0u);
    EXPECT_EQ(rand.count(), 0u);
    EXPECT_TRUE(spawned.empty());
  }
  // The ends of the range, 1 and 51, are kinds.
  for (int32_t kind : {1, 51}) {
    SCOPED_TRACE(kind);
    // answers stays empty, so the spawn succeeds and the cone reports 1 particle made.
    spawned.clear();
    EXPECT_EQ(effects::particle_spawn_cone(&c, kind, 0, kPos, kAxis, 1, 1.0f, 0.0f, 1.0f), 1);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, kind);
  }
}

// Follows the numbers of a whole cone: speed is (3 / 256) x (r + 128), so a draw of 0x1FF, cut to
// 255, gives about 4.49 and a velocity of about (2.69, 3.59, 0). With a step of 0.1 the start x
// moves from -0.3 to about -0.031.
TEST_F(ConeTest, ThrowsEachParticleAlongTheAxisWithARandomSpeed) {
  // Puts back 0.1, which has no exact float, so that a product carried in double leaves a visible
  // trace in the start bits below.
  put_f32(effects::kImgStep, 0.1f);
  put_v3(kPos, {-0.3f, -0.25f, 3.0f});
  put_v3(kAxis, {0.0f, 1.0f, 0.0f});  // the plain identity frame
  rolls = {0x1FF, 0x10, 0x7FAB};
  // A stack pointer 8-aligned, not 16: the frame's last vector ends at the caller's back-chain
  // word, which stays as it is.
  c.r[1] = kTestStackTop - 8;
  put_u32(c.r[1], 0x5A5A5A5Au);
  const float speed = 3.0f;
  EXPECT_EQ(effects::particle_spawn_cone(&c, 5, 0x102, kPos, kAxis, 3, speed, 0.25f, 0.75f), 3);
  ASSERT_EQ(spawned.size(), 3u);
  ASSERT_EQ(spread.count(), 3u);
  EXPECT_EQ(rand.count(), 3u);
  // The low bytes of the three draws: 0x1FF and 0x7FAB carry higher bits that must not count.
  const uint32_t r8[3] = {0xFF, 0x10, 0xAB};
  // The start, position + 0.1 x v, each product rounded to single before its sum (a double
  // product moves x and y of the first by an ulp or two).
  const uint32_t start_bits[3][2] = {
      {0xBCFB8520u, 0x3DDF5C2Cu}, {0xBE4B851Fu, 0xBDEB851Eu}, {0xBDB7D70Au, 0x3CF851F0u}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spread.call(i).farg(0), 0.25);
    EXPECT_EQ(spread.call(i).farg(1), 0.75);
    // The division comes first and the factor second, as separate single-precision steps. Folding
    // them into one expression could change the last bit that the velocity comparison looks at.
    const float u = speed / 256.0f;
    const float s = u * float(r8[i] + 128);
    const V3 v{s * 0.6f, s * 0.8f, s * 0.0f};
    const Spawned& p = spawned[i];
    EXPECT_EQ(p.kind, 5);
    EXPECT_EQ(p.mode, 2u);
    EXPECT_EQ(p.velocity, v);
    EXPECT_EQ(vecmat::bits3(p.position.x, p.position.y, p.position.z),
              (vecmat::Bits3{start_bits[i][0], start_bits[i][1], 0x40400000u}));
    EXPECT_EQ(p.data, 0u);
    EXPECT_EQ(p.length, 0u);
    EXPECT_EQ(p.life, 0.0f);  // the dead value: the kind's default
  }
  // The start points are worked out in a copy; the caller's position must survive, since the
  // bursts pass the same one to several cones.
  EXPECT_EQ(get_v3(kPos), (V3{-0.3f, -0.25f, 3.0f}));
  EXPECT_EQ(R32(kTestStackTop - 8), 0x5A5A5A5Au);
}

// The refused particle is included in the result. With answers 1, -1 and a count of 5, two calls
// are made and 2 is returned; a result of 0 does not stop the loop, so 0x100, 0, 1 and then the
// default 1 reach the full count of 4.
TEST_F(ConeTest, StopsAfterARefusedSpawnCountingIt) {
  put_v3(kAxis, {0.0f, 1.0f, 0.0f});
  struct Case {
    std::vector<uint32_t> answers;
    int32_t count, made;
  };
  // A result is taken as a signed byte: 0x1FF is -1, 0x100 is 0.
  const Case cases[] = {{{1, uint32_t(-1)}, 5, 2},
                        {{1, 1, 0x1FF}, 5, 3},
                        {{0x100, 0, 1}, 4, 4},
                        {{uint32_t(-1)}, 6, 1},
                        {{}, 0, 0},
                        {{}, -3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    spawned.clear();
    answers = k.answers;
    EXPECT_EQ(effects::particle_spawn_cone(&c, 5, 0, kPos, kAxis, k.count, 1.0f, 0.0f, 1.0f),
              k.made);
    EXPECT_EQ(spawned.size(), size_t(k.made));
  }
  EXPECT_GE(abs.count(), 6u);  // the frame is built even for no particles
}

// Rolls are left empty here, so r is 0 and a speed of 256 becomes 256 / 256 x 128 = 128. The
// spread direction (0.6, 0.8, 0) then shows up as (76.8, 102.4, 0) before the frame acts on it.
TEST_F(ConeTest, TheFrameFollowsTheAxis) {
  // An axis within 0.125 of y: the identity, with -1 in row 1, column 1 for a y below the dead
  // value (0); a y at it is not below it.
  struct Plain {
    V3 axis, velocity;
  };
  const Plain plain[] = {{{0.0f, -1.0f, 0.0f}, {0.6f * 128.0f, -0.8f * 128.0f, 0.0f}},
                         {{0.0f, 0.0f, 0.0f}, {0.6f * 128.0f, 0.8f * 128.0f, 0.0f}}};
  for (const Plain& k : plain) {
    SCOPED_TRACE(k.axis.y);
    spawned.clear();
    const size_t abs_before = abs.count();
    put_v3(kAxis, k.axis);
    EXPECT_EQ(effects::particle_spawn_cone(&c, 5, 0, kPos, kAxis, 1, 256.0f, 0.0f, 1.0f), 1);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].velocity, k.velocity);
    // Two comparisons, x and z: both components had to be found small before the plain frame was
    // taken.
    EXPECT_EQ(abs.count() - abs_before, 2u);
  }

  // Any other axis: a turn about (z, 0, -x) by the arc of y.
  Fake arc{math::trig_arc_lookup, [](Ctx* t) { vecmat::set_f1(t, 1.25); }};
  std::vector<V3> turn_axes;
  Fake rotation{math::mtx44_rotation_axis, [&turn_axes](Ctx* t) {
                  turn_axes.push_back(get_v3(t->r[4]));
                  vecmat::M44 m = vecmat::kIdentity44;
                  // A deliberate distortion in place of a real turn: if the matrix were built but
                  // not applied, x would stay 76.8 instead of 153.6.
                  m[0] = 2.0f;  // doubles x
                  vecmat::put_m44(t->r[3], m);
                }};
  struct Case {
    V3 axis;
    // 1 when x alone already rules the plain frame out, 2 when x is small and z had to be looked
    // at as well.
    size_t abs_calls;
  };
  // An x or z of exactly 0.125 is not within it.
  const Case cases[] = {{{0.6f, 0.8f, 0.0f}, 1},
                        {{0.05f, 0.5f, -0.5f}, 2},
                        {{0.125f, 0.5f, 0.0f}, 1},
                        {{0.0f, 0.5f, -0.125f}, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.axis.x);
    spawned.clear();
    const size_t abs_before = abs.count(), arcs_before = arc.count();
    put_v3(kAxis, k.axis);
    EXPECT_EQ(effects::particle_spawn_cone(&c, 5, 0, kPos, kAxis, 2, 256.0f, 0.0f, 1.0f), 2);
    EXPECT_EQ(abs.count() - abs_before, k.abs_calls);
    ASSERT_EQ(arc.count(), arcs_before + 1);  // once per call, not per particle
    EXPECT_EQ(arc.calls().back().farg(0), double(k.axis.y));
    ASSERT_FALSE(turn_axes.empty());
    // For the axis (0.6, 0.8, 0) this is (0, 0, -0.6). It is passed on without being normalised.
    EXPECT_EQ(turn_axes.back(), (V3{k.axis.z, 0.0f, -k.axis.x}));
    EXPECT_EQ(rotation.calls().back().farg(0), 1.25);
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[1].velocity, (V3{2.0f * 0.6f * 128.0f, 0.8f * 128.0f, 0.0f}));
  }
}

// The wrapper supplies the inner angle from kImgParticleDead. That word is set to -0.5 here
// because with its usual 0 a hard-coded zero would pass as well. The mode 0x1203 must arrive
// already cut to 3, as the argument is compared whole.
TEST_F(ConeTest, TheDefaultConeHasNoInnerAngle) {
  Fake cone{effects::particle_spawn_cone, [](Ctx* t) { t->r[3] = 17; }};
  put_f32(effects::kImgParticleDead, -0.5f);
  EXPECT_EQ(effects::particle_spawn_cone_default(&c, 12, 0x1203, kPos, kAxis, 9, 2.5f, 0.75f), 17);
  ASSERT_EQ(cone.count(), 1u);
  const FakeCall& k = cone.call(0);
  EXPECT_EQ(k.arg(0), 12u);
  EXPECT_EQ(k.arg(1), 3u);
  EXPECT_EQ(k.arg(2), kPos);
  EXPECT_EQ(k.arg(3), kAxis);
  EXPECT_EQ(k.arg(4), 9u);
  EXPECT_EQ(k.farg(0), 2.5);
  EXPECT_EQ(k.farg(1), -0.5);
  EXPECT_EQ(k.farg(2), 0.75);
}

// ---- Bursts of cones --------------------------------------------------------------------------

class BurstTest : public VariantSpawnTest {
 protected:
  std::vector<Cone> cones;
  Fake cone{effects::particle_spawn_cone, [this](Ctx* t) {
              cones.push_back({int32_t(t->r[3]), t->r[4] & 0xFF, t->r[5], get_v3(t->r[6]),
                               int32_t(t->r[7]), float(t->f[1][0]), float(t->f[2][0]),
                               float(t->f[3][0])});
              t->r[3] = 0;  // refused: the later calls are made all the same
            }};
};

// From setting 3 up the kinds are 3 and 4 whatever the variant. At setting 0, variant 0 gives 42
// and 43, variant 1 gives 44 and 45, and the other variants draw once: even (0x7FFE) picks the
// first pair, odd (0x3) the second. Settings 1, 2 and -1 spawn nothing and draw nothing.
TEST_F(BurstTest, TheSettingAndTheVariantChooseTheKinds) {
  struct Case {
    int32_t setting;
    uint8_t variant;
    std::vector<uint32_t> rolls;
    int32_t a, b;  // 0: nothing spawned
    size_t rand_calls;
  };
  const Case cases[] = {
      {5, 0, {}, 3, 4, 0},        {3, 1, {}, 3, 4, 0},   {3, 7, {}, 3, 4, 0},
      {0, 0, {}, 42, 43, 0},      {0, 1, {}, 44, 45, 0}, {0, 2, {0x7FFE}, 42, 43, 1},
      {0, 255, {0x3}, 44, 45, 1}, {1, 0, {}, 0, 0, 0},   {2, 1, {}, 0, 0, 0},
      {-1, 0, {}, 0, 0, 0},
  };
  put_v3(kDir, {0.0f, 0.6f, -0.8f});
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.setting << " " << int(k.variant));
    cones.clear();
    // The counter runs on through the cases, so the draws of a case are a difference. The roll
    // queue is replaced instead, which drops leftovers.
    const size_t rand_before = rand.count();
    rolls.assign(k.rolls.begin(), k.rolls.end());
    put_u32(kSettingWord, uint32_t(k.setting));
    effects::particle_spawn_burst(&c, kPos, 0x31, kDir, k.variant);
    EXPECT_EQ(rand.count() - rand_before, k.rand_calls);
    if (k.a == 0) {
      EXPECT_TRUE(cones.empty());
      continue;
    }
    ASSERT_EQ(cones.size(), 4u);
    // Two cones of the first kind, then two of the second.
    const int32_t kinds[4] = {k.a, k.a, k.b, k.b};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cones[i].kind, kinds[i]) << i;
  }
  // The last cone goes backward, so the reversal has to happen in a copy of the direction.
  EXPECT_EQ(get_v3(kDir), (V3{0.0f, 0.6f, -0.8f}));
}

// The axis is compared by bits because the reversed x is -0.0, which an ordinary float comparison
// takes as equal to 0.0. The inner angle -0.25 shows that it comes from kImgParticleDead and is
// not a literal zero.
TEST_F(BurstTest, FourConesTheLastOneBackward) {
  put_f32(effects::kImgParticleDead, -0.25f);
  put_v3(kDir, {0.0f, 0.6f, -0.8f});
  effects::particle_spawn_burst(&c, kPos, 0x31, kDir, 0);
  ASSERT_EQ(cones.size(), 4u);
  const Cone want[4] = {
      {3, 0x31, kPos, {0.0f, 0.6f, -0.8f}, 7, 1.5f, -0.25f, 0.3f},
      {3, 0x31, kPos, {0.0f, 0.6f, -0.8f}, 5, 2.5f, -0.25f, 0.5f},
      {4, 0x31, kPos, {0.0f, 0.6f, -0.8f}, 8, 3.5f, -0.25f, 0.75f},
      {4, 0x31, kPos, {-0.0f, -0.6f, 0.8f}, 10, 4.5f, -0.25f, 1.25f},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cones[i].kind, want[i].kind);
    EXPECT_EQ(cones[i].mode, want[i].mode);
    EXPECT_EQ(cones[i].position, want[i].position);
    EXPECT_EQ(vecmat::bits3(cones[i].axis.x, cones[i].axis.y, cones[i].axis.z),
              vecmat::bits3(want[i].axis.x, want[i].axis.y, want[i].axis.z));
    EXPECT_EQ(cones[i].count, want[i].count);
    EXPECT_EQ(cones[i].speed, want[i].speed);
    EXPECT_EQ(cones[i].angle_min, want[i].angle_min);
    EXPECT_EQ(cones[i].angle_max, want[i].angle_max);
  }
  EXPECT_EQ(get_v3(kDir), (V3{0.0f, 0.6f, -0.8f}));
}

// A null position ends the call at once, while a null direction is a valid request to aim at the
// eye. After the four cones one particle of kind 51 is spawned directly, with the unit direction
// itself as its velocity.
TEST_F(BurstTest, AnImpactAimsAtTheEyeOrAlongTheDirectionGiven) {
  put_v3(kPos, {1.0f, 2.0f, 4.0f});
  effects::particle_spawn_toward(&c, 0, kDir, 1);
  EXPECT_TRUE(cones.empty());
  EXPECT_TRUE(spawned.empty());

  struct Case {
    uint32_t direction;
    V3 given, want;
  };
  // The eye is at (1, 2, 10): straight along +z from the position.
  const Case cases[] = {{0, {}, {0.0f, 0.0f, 1.0f}},
                        {kDir, {0.6f, 0.0f, -0.8f}, {0.6f, 0.0f, -0.8f}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction);
    cones.clear();
    spawned.clear();
    if (k.direction) put_v3(kDir, k.given);
    // Bits above the low byte of the mode are dropped: 0x1402 arrives as 2 in the cones and in the
    // single particle.
    effects::particle_spawn_toward(&c, kPos, k.direction, 0x1402);
    ASSERT_EQ(cones.size(), 4u);
    const Cone want[4] = {{46, 2, kPos, k.want, 10, 5.0f, 0.0f, 0.4f},
                          {47, 2, kPos, k.want, 2, 6.0f, 0.0f, 0.7f},
                          {49, 2, kPos, k.want, 7, 7.0f, 0.0f, 0.7f},
                          {50, 2, kPos, k.want, 4, 8.0f, 0.0f, 0.2f}};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(cones[i].kind, want[i].kind);
      EXPECT_EQ(cones[i].mode, want[i].mode);
      EXPECT_EQ(cones[i].position, want[i].position);
      EXPECT_EQ(cones[i].axis, want[i].axis);
      EXPECT_EQ(cones[i].count, want[i].count);
      EXPECT_EQ(cones[i].speed, want[i].speed);
      EXPECT_EQ(cones[i].angle_min, want[i].angle_min);
      EXPECT_EQ(cones[i].angle_max, want[i].angle_max);
    }
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 51);
    EXPECT_EQ(spawned[0].mode, 2u);
    EXPECT_EQ(spawned[0].position, (V3{1.0f, 2.0f, 4.0f}));
    EXPECT_EQ(spawned[0].velocity, k.want);
    EXPECT_EQ(spawned[0].data, 0u);
    EXPECT_EQ(spawned[0].life, 0.0f);
  }
}

// ---- The player's burst -----------------------------------------------------------------------

class PlayerBurstTest : public VariantSpawnTest {
 protected:
  void SetUp() override {
    VariantSpawnTest::SetUp();
    // Side 0 uses 0.25 of the view width and side 2 uses 0.75; the 4.0 between them is the offset
    // added to the cursor.
    put_floats(effects::kImgPlayerBurstLeft, {0.25f, 4.0f, 0.75f, 0.5f});
    put_f32(effects::kImgRampLow, 0.3f);
    put_f32(effects::kImgOne, 1.0f);
    put_f32(effects::kImgMeshKindBase, 0.25f);
    // Moves the eye away from the (1, 2, 10) of the base set-up.
    put_v3(kEye, {0.0f, 0.0f, 0.0f});
  }
  std::vector<V3> projected;  // the points handed to the projection
  // The screen-to-world step: x doubled, z moved by 5.
  Fake project{math::mtx44_project_point, [this](Ctx* t) {
                 // Copied out before the result is written, so the fake also works if input and
                 // output are the same address.
                 const V3 p = get_v3(t->r[4]);
                 projected.push_back(p);
                 EXPECT_EQ(t->r[5], math::kMainCamera + math::camera_record::kScreenToWorld);
                 put_v3(t->r[3], {2.0f * p.x, p.y, p.z + 5.0f});
               }};
  // The random direction and the turned one differ on purpose: a velocity along (0.6, 0, 0.8)
  // proves that the transformed vector was used.
  Fake direction{math::vec3_random_direction, [](Ctx* t) { put_v3(t->r[3], {0.0f, 1.0f, 0.0f}); }};
  Fake transform{math::mtx44_transform_point, [](Ctx* t) { put_v3(t->r[3], {0.6f, 0.0f, 0.8f}); }};
};

// For side 0 the start is screen point (160, 144, 0) and the aim (104, 54, 1), which the fake
// projects to a start of (320, 144, 5). The first draw 0x40 keeps its low six bits, 0, so the
// speed is 0.5 x 224 = 112 and the particle begins at x = 320 + 67.2 x 0.125 = 328.4.
TEST_F(PlayerBurstTest, SevenParticlesFromTheSidesScreenPoint) {
  struct Case {
    uint32_t side;
    float x_fraction, aim_x;
    uint8_t flag;
  };
  const Case cases[] = {{0, 0.25f, 100.0f + 4.0f, 0}, {2, 0.75f, 100.0f - 4.0f, 1}};
  put_floats(kCursor, {100.0f, 50.0f});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.side);
    spawned.clear();
    projected.clear();
    rolls = {0x40, 0x3F, 0x7FC1, 0, 1, 2, 3};
    effects::particle_spawn_player_burst(&c, kCursor, k.side);
    ASSERT_EQ(projected.size(), 2u);
    EXPECT_EQ(projected[0], (V3{k.x_fraction * 640.0f, 0.3f * 480.0f, 0.0f}));
    EXPECT_EQ(projected[1], (V3{k.aim_x, 50.0f + 4.0f, 1.0f}));
    const V3 start{2.0f * k.x_fraction * 640.0f, 0.3f * 480.0f, 5.0f};
    ASSERT_EQ(spawned.size(), 7u);
    const int32_t kinds[7] = {12, 12, 10, 10, 10, 11, 11};
    // The draws after the cut to six bits: 0x40 becomes 0 and 0x7FC1 becomes 1.
    const uint32_t r6[7] = {0, 0x3F, 1, 0, 1, 2, 3};
    for (size_t i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      const Spawned& p = spawned[i];
      EXPECT_EQ(p.kind, kinds[i]);
      EXPECT_EQ(p.mode, 0u);
      EXPECT_EQ(p.length, 1u);
      // Just the two particles of kind 12 carry data, one byte telling the sides apart. The others
      // pass a null pointer with the same length of 1.
      if (i < 2) {
        EXPECT_NE(p.data, 0u);
        EXPECT_EQ(p.data_byte, k.flag);
      } else {
        EXPECT_EQ(p.data, 0u);
      }
      const float s = 0.5f * float(r6[i] + 224);
      const V3 v{s * 0.6f, s * 0.0f, s * 0.8f};
      EXPECT_EQ(p.velocity, v);
      EXPECT_EQ(p.position,
                (V3{start.x + v.x * 0.125f, start.y + v.y * 0.125f, start.z + v.z * 0.125f}));
      EXPECT_EQ(p.life, 0.0f);
    }
    // One random direction per particle; the count grows over both cases, so it is tested as a
    // multiple of seven.
    EXPECT_EQ(direction.count() % 7, 0u);
    EXPECT_EQ(direction.calls().back().farg(0), 0.25);
  }
}

// Stricter than the cone: any result but 1 ends the burst, 0 and 2 included. Results 1, 1, 0 give
// three calls. A setting of 0 or less ends it before the first projection.
TEST_F(PlayerBurstTest, StopsAtTheFirstRefusalAndNeedsAPositiveSetting) {
  put_floats(kCursor, {100.0f, 50.0f});
  struct Case {
    int32_t setting;
    std::vector<uint32_t> answers;
    size_t made;
  };
  const Case cases[] = {
      {5, {1, 1, 0}, 3}, {5, {uint32_t(-1)}, 1}, {1, {1, 1, 1, 1, 2}, 5}, {0, {}, 0}, {-2, {}, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    spawned.clear();
    projected.clear();
    answers = k.answers;
    put_u32(kSettingWord, uint32_t(k.setting));
    effects::particle_spawn_player_burst(&c, kCursor, 0);
    EXPECT_EQ(spawned.size(), k.made);
    if (k.made == 0) {
      EXPECT_TRUE(projected.empty());
    }
  }
}

// ---- The scatter ------------------------------------------------------------------------------

TEST_F(VariantSpawnTest, TheScatterThrowsKindSevenWithRandomSpeedAndLife) {
  Fake direction{math::vec3_random_direction, [](Ctx* t) { put_v3(t->r[3], {0.0f, 0.6f, 0.8f}); }};
  put_f32(effects::kImgByteMax, 256.0f);
  // The angle 1.5 is followed directly by 0.01, the factor in the life.
  put_floats(effects::kImgScatterAngle, {1.5f, 0.01f});
  put_floats(kind_rec(7) + pk::kLifeDefault, {3.0f});
  put_v3(kPos, {1.0f, 2.0f, 3.0f});
  rolls = {0x10, 0x1FF, 0x20, 0x30};
  effects::particle_spawn_scatter(&c, kPos, 0x104, 2, 6.0f);
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(rand.count(), 4u);
  const uint32_t m1[2] = {0x10 + 128, 0x20 + 128}, m2[2] = {0xFF + 128, 0x30 + 128};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(direction.call(i).farg(0), 1.5);
    const float s = float(m1[i]) * (6.0f / 256.0f);
    EXPECT_EQ(spawned[i].kind, 7);
    EXPECT_EQ(spawned[i].mode, 4u);
    EXPECT_EQ(spawned[i].position, (V3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(spawned[i].velocity, (V3{0.0f, 0.6f * s, 0.8f * s}));
    EXPECT_EQ(spawned[i].data, 0u);
    EXPECT_EQ(spawned[i].life, (3.0f * float(m2[i])) * 0.01f);
  }

  // Only a result byte of -1 stops it: other refusals go on.
  struct Case {
    std::vector<uint32_t> answers;
    int32_t count;
    size_t made;
  };
  // The low byte decides: -2 and 0x1FE both end in 0xFE, which is -2, so all three particles of
  // that case are made.
  const Case cases[] = {
      {{1, uint32_t(-1), 1}, 5, 2}, {{uint32_t(-2), 0, 0x1FE}, 3, 3}, {{}, 0, 0}, {{}, -1, 0}};
  for (const Case& k : cases) {
    spawned.clear();
    answers = k.answers;
    effects::particle_spawn_scatter(&c, kPos, 0, k.count, 1.0f);
    EXPECT_EQ(spawned.size(), k.made) << k.count;
  }
}

// The life is (kind life x m) x F, the kind's life first, each product rounded to single:
// 1.3 x 144 x 0.01 is 0x3FEF9DB2, where 1.3 x (144 x 0.01) or the products in double give ...B1.
TEST_F(VariantSpawnTest, TheScattersLifeRoundsInItsOrder) {
  Fake direction{math::vec3_random_direction, [](Ctx* t) { put_v3(t->r[3], {0.0f, 0.6f, 0.8f}); }};
  put_f32(effects::kImgByteMax, 256.0f);
  put_floats(effects::kImgScatterAngle, {1.5f, 0.01f});
  put_floats(kind_rec(7) + pk::kLifeDefault, {1.3f});
  // The first draw goes into the speed and the second into the life; 0x10 + 128 is the 144 of the
  // worked value.
  rolls = {0x10, 0x10};
  effects::particle_spawn_scatter(&c, kPos, 0, 1, 6.0f);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(f32_bits(spawned[0].life), 0x3FEF9DB2u);
}

// ---- The particle carrying a mesh instance ----------------------------------------------------

class InstanceSpawnTest : public VariantSpawnTest {
 protected:
  void SetUp() override {
    VariantSpawnTest::SetUp();
    place_block();
    put_u32(effects::kParticleInstanceTable, 0x80650000u);
    put_unit_constants();
    put_f32(effects::kImgOne, 1.0f);
    put_f32(effects::kImgHalf, 0.5f);
    put_f32(effects::kImgTwo, 2.0f);
    vecmat::M44 m = vecmat::kIdentity44;
    // Turned and moved at once, so the product with the translation comes out differently if its
    // two factors change places.
    m[0] = 0.0f, m[1] = 1.0f, m[4] = -1.0f, m[5] = 0.0f, m[12] = 0.5f;  // a quarter turn, moved
    vecmat::put_m44(kMatrix, m);
    put_v3(kPos, {1.0f, 2.0f, 3.0f});
    put_v3(kVel, {0.1f, 0.2f, 0.3f});
  }
  Fake attach{sys::instance_attach};
};

// One input is missing in each case. The refusal has to come before the ring index advances, or a
// slot would be used up without a particle in it.
TEST_F(InstanceSpawnTest, APointerOrTheBlockMissingRefuses) {
  struct Case {
    uint32_t block, mesh, matrix, position, velocity;
  };
  const Case cases[] = {{0, 0x80660000u, kMatrix, kPos, kVel},
                        {kBlock, 0, kMatrix, kPos, kVel},
                        {kBlock, 0x80660000u, 0, kPos, kVel},
                        {kBlock, 0x80660000u, kMatrix, 0, kVel},
                        {kBlock, 0x80660000u, kMatrix, kPos, 0}};
  for (const Case& k : cases) {
    put_u32(effects::kParticleSystemBlock, k.block);
    EXPECT_EQ(effects::particle_spawn_with_instance(&c, k.mesh, k.matrix, k.position, k.velocity, 3,
                                                    1.0f),
              -1);
    EXPECT_EQ(R32(kBlock + blk::kRingIndex), 0u);
    EXPECT_EQ(attach.count(), 0u);
  }
}

TEST_F(InstanceSpawnTest, FillsTheNextSlotAndAttachesItsInstance) {
  namespace sn = sys::scene_node;
  const uint32_t s = 1;  // the slot behind the one taken last
  const uint32_t inst = kBlock + blk::kInstanceRecords + blk::kInstanceRecordSize * s;
  // Bit 0x4 starts out set and has to be gone afterwards: 0xD becomes 0x9, with the other bits
  // kept.
  put_u32(inst + sn::kFlags, 0x0000000Du);
  // Old bytes everywhere, so a field left unwritten shows up as 0xEE in the checks at the end.
  mem_fill(slot(s), 0xEE, pt::kSize);
  put_f32(slot(s) + pt::kLifeLeft, 0.0f);  // free
  EXPECT_EQ(effects::particle_spawn_with_instance(&c, 0x80660000u, kMatrix, kPos, kVel, -3, 1.5f),
            1);
  EXPECT_EQ(R32(kBlock + blk::kRingIndex), s);
  const uint32_t p = slot(s);
  EXPECT_EQ(R32(inst + sn::kFlags), 0x00000009u);
  EXPECT_EQ(R32(inst + sn::kMesh), 0x80660000u);
  EXPECT_EQ(R32(p + pt::kInstanceRecord), inst);
  const uint32_t m = kBlock + blk::kInstanceMatrices + 64 * s;
  EXPECT_EQ(R32(p + pt::kInstanceMatrix), m);
  // The block keeps the caller's matrix as it came; the scene node gets it multiplied with the
  // move to the spawn position.
  EXPECT_EQ(vecmat::m44_bits(m), vecmat::m44_bits(kMatrix));
  vecmat::M44 move = vecmat::kIdentity44;
  move[12] = 1.0f, move[13] = 2.0f, move[14] = 3.0f;
  EXPECT_EQ(vecmat::m44_bits(inst + sn::kMatrix),
            vecmat::m44_bits(vecmat::mul44(vecmat::get_m44(kMatrix), move)));
  ASSERT_EQ(attach.count(), 1u);
  EXPECT_EQ(attach.call(0).arg(0), 0x80650000u);
  EXPECT_EQ(attach.call(0).arg(1), inst);
  // Kind 0, which particle_spawn refuses. The fields are therefore written here directly instead
  // of being taken from a kind record.
  EXPECT_EQ(R32(p + pt::kKind), 0u);
  EXPECT_EQ(RF32(p + pt::kDrag), 1.0f);
  EXPECT_EQ(R32(p + pt::kColour), 0xFFFFFFFFu);
  EXPECT_EQ(RF32(p + pt::kBounce), 0.5f);
  // The life passed in was 1.5, so the record lives 2 longer than asked.
  EXPECT_EQ(RF32(p + pt::kLifeTotal), 3.5f);
  EXPECT_EQ(RF32(p + pt::kLifeLeft), 3.5f);
  EXPECT_EQ(get_v3(p + pt::kPosition), (V3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(get_v3(p + pt::kVelocity), (V3{0.1f, 0.2f, 0.3f}));
  // The argument -3 is stored as a byte, 0xFD.
  EXPECT_EQ(R8(p + pt::kInstanceByte), 0xFDu);
  // The rest of the record is cleared.
  EXPECT_EQ(RF32(p + pt::kSizeStart), 0.0f);
  EXPECT_EQ(R32(p + pt::kRotation), 0u);
  EXPECT_EQ(R8(p + pt::kScreenMode), 0u);
  EXPECT_EQ(R8(p + pt::kTrailCounter), 0u);
}
}  // namespace
