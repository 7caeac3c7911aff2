#include "game/effects/particle_behaviours.h"

#include <array>
#include <cmath>
#include <vector>

#include "game/definitions/subdefs.h"
#include "game/draw2d/effect_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_system.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/math/matrix.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/play/player_events.h"
#include "game/pools/candidates.h"
#include "game/system/registry.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace effects;
namespace pt = particle;
namespace pk = particle_kind;
namespace bd = behaviour_data;
namespace blk = particle_system_block;
namespace sp = draw2d::effect_sprite;
// A behaviour as the particle update reaches it: through its address in the kind table.
struct Behaviour {
  uint32_t addr;
  void operator()(Ctx* c, uint32_t p, uint32_t k, int8_t mode, float dt) const {
    call<void>(c, addr, p, k, mode, dt);
  }
};

constexpr uint32_t kBlock = 0x80700000u, kP = 0x80600000u, kOwnerRec = 0x80600100u;
constexpr uint32_t kInst = 0x80600200u, kOrient = 0x80600300u, kMesh = 0x80600400u;
constexpr int8_t kFirstId = 3, kSecondId = 5;
// The image constants by role (K1 = 0.5, the free value 0, F244 = 1, F260 = 2 as in the game).
constexpr float kDead = 0.0f, kK1 = 0.5f, kRandScale = 1.0f / 32768.0f, kGravity = -9.0f;

void math_identity(uint32_t a) {
  vecmat::put_m44(a, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}
uint32_t lcg(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 16) & 0x7FFF;
}

struct Sprite {
  float x, y, z, a, b, angle;
  uint32_t colour;
  uint8_t array, cell, cw, ch;
  uint32_t list;
};

class ParticleBehaviourTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgParticleDead, kDead);
    put_f32(kImgHalf, kK1);
    put_f32(kImgRandScale, kRandScale);
    put_f32(kImgSparkleSize, 0.75f);
    put_f32(kImgRampLow, 0.8f);
    put_f32(kImgScreenDepth, 4.0f);
    put_f32(kImgRampHigh, 1.25f);
    put_f32(kImgSpeedFadeSlope, 1.5f);
    put_f32(kImgOne, 1.0f);
    put_f32(kImgGravity, kGravity);
    put_f32(kImgReaimSpeedSlope, 0.01f);
    put_f32(kImgReaimAngle, 0.6f);
    put_f32(kImgTwo, 2.0f);
    put_f32(kImgBurstConeAngle, 0.3f);
    put_f32(kImgDebrisSpin, 0.1f);
    put_f32(kImgSteadyStretch, 0.2f);
    put_f32(kImgStretchLift, 0.4f);
    put_f32(kImgBurstConeSpeed, 6.0f);
    put_f32(flow::kGameRecord + flow::game_record::kFloorHeight, -1.0f);
    put_unit_constants();  // the matrix routines' own constants
    put_floats(defs::kSubdefRangeValues, {0.0f, 0.0f, 0.0f});
    put_u32(kParticleSystemBlock, kBlock);
    put_u8(kBlock + blk::kEffectListFirst, uint8_t(kFirstId));
    put_u8(kBlock + blk::kEffectListSecond, uint8_t(kSecondId));
    put_u32(crt::kRandState, 777);
    particle(7, 3.0f, 5.0f);
    sprite.body([this](Ctx* c) {
      const uint32_t s = c->r[4];
      sprites.push_back({RF32(s), RF32(s + 4), RF32(s + 8), RF32(s + sp::kSizeX),
                         RF32(s + sp::kSizeY), RF32(s + sp::kAngle), R32(s + sp::kColour),
                         R8(s + sp::kAdditive), R8(s + sp::kCell), R8(s + sp::kCellsW),
                         R8(s + sp::kCellsH), c->r[3]});
      EXPECT_EQ(c->r[5], 0u);  // a world point
      EXPECT_EQ(c->r[6], 1u);  // off-screen sprites dropped
      c->r[3] = 1;
    });
    spawn.body([this](Ctx* c) {
      spawned.push_back({RF32(c->r[5]), RF32(c->r[5] + 4), RF32(c->r[5] + 8)});
      c->r[3] = 1;
    });
  }
  // A live particle of `kind` (its kind record the table's) at (1, 2, 3) moving (0.5, 4, -1).
  void particle(uint32_t kind, float left, float total) {
    mem_fill(kP, 0, pt::kSize);
    put_u32(kP + pt::kKind, kind);
    put_floats(kP + pt::kPosition, {1.0f, 2.0f, 3.0f, 0.5f, 4.0f, -1.0f});
    put_u32(kP + pt::kColour, 0x80FF4020u);
    put_f32(kP + pt::kLifeTotal, total);
    put_f32(kP + pt::kLifeLeft, left);
    put_f32(kP + pt::kBounce, 0.5f);
    put_f32(kP + pt::kDrag, 0.9f);
    const uint32_t k = kind_rec(kind);
    put_u8(k + pk::kImage, 9);
    put_u8(k + pk::kDrawBytes, 4);
    put_u8(k + pk::kDrawBytes + 1, 2);
    put_f32(k + pk::kSizeStart, 3.0f);
    put_f32(k + pk::kSizeEnd, 6.0f);
  }
  static uint32_t kind_rec(uint32_t kind) { return kParticleKindTable + pk::kSize * kind; }
  float life() { return RF32(kP + pt::kLifeLeft); }
  uint32_t seed() { return R32(crt::kRandState); }
  void expect_sprite_base(const Sprite& s) {
    EXPECT_EQ(s.x, RF32(kP + pt::kPosition));
    EXPECT_EQ(s.z, RF32(kP + pt::kPosition + 8));
    EXPECT_EQ(s.angle, kDead);
    EXPECT_EQ(s.colour, 0x80FF4020u);
    EXPECT_EQ(s.cell, 9u);
    EXPECT_EQ(s.cw, 4u);
    EXPECT_EQ(s.ch, 2u);
  }

  std::vector<Sprite> sprites;
  std::vector<std::array<float, 3>> spawned;
  Fake sprite{draw2d::effect_chain_update};
  Fake spawn{particle_spawn};
  Fake cone{particle_spawn_cone};
  Fake bounce{particle_ground_bounce};
  Fake pick{pools::candidate_position_pick};
  Fake event{play::player_event_hub};
  Fake detach{sys::instance_detach};
  Fake get_texture{mesh::mesh_get_texture};
  Fake unref{mesh::mesh_kind_texture_unref};
  Fake direction{math::vec3_random_direction, [](Ctx* c) {
                   put_floats(c->r[3], {0.0f, 1.0f, 0.0f});
                 }};
  Fake rotation{math::mtx44_rotation_xyz};
};

// Eviction and reset call with r5 = 0 and f1 = the particle's own life left: every routine
// ends its particle; only the fuse, the stretch sprite (on an odd draw) and the mesh debris do
// more.
TEST_F(ParticleBehaviourTest, EvictionAlwaysEndsTheParticle) {
  struct Case {
    const char* name;
    Behaviour fn;
    size_t spawns, cones, sprites;
  };
  for (const Case& k : {
           Case{"mesh debris", {particle_behaviour_mesh_debris.addr}, 0, 0, 0},
           Case{"owned sprite", {particle_behaviour_owned_sprite.addr}, 0, 0, 0},
           Case{"projectile", {particle_behaviour_projectile.addr}, 0, 0, 0},
           Case{"pulse", {particle_behaviour_pulse_sprite.addr}, 0, 0, 0},
           Case{"bouncing", {particle_behaviour_bouncing_sprite.addr}, 0, 0, 0},
           Case{"burst fuse", {particle_behaviour_burst_fuse.addr}, 1, 3, 0},
       }) {
    SCOPED_TRACE(k.name);
    particle(7, 3.0f, 5.0f);
    put_u32(kP + bd::kOwner, kOwnerRec);
    put_u16(kOwnerRec + 4, 1);
    const size_t spawns = spawn.count(), cones = cone.count(), drawn = sprites.size();
    const uint32_t rand_before = seed();
    k.fn(&c, kP, kind_rec(7), 0, 3.0f);
    EXPECT_EQ(life(), kDead);
    EXPECT_EQ(spawn.count() - spawns, k.spawns);
    EXPECT_EQ(cone.count() - cones, k.cones);
    EXPECT_EQ(sprites.size() - drawn, k.sprites);
    EXPECT_EQ(seed(), rand_before);  // nothing drawn at random
    EXPECT_EQ(RF32(kP + pt::kPosition + 4), 2.0f);
  }
  EXPECT_EQ(event.count(), 0u);
  EXPECT_EQ(detach.count(), 0u);
}

// A null particle does nothing; a null kind record stops every routine but the fuse.
TEST_F(ParticleBehaviourTest, NullArguments) {
  for (Behaviour fn : {Behaviour{particle_behaviour_mesh_debris.addr},
                       Behaviour{particle_behaviour_owned_sprite.addr},
                       Behaviour{particle_behaviour_projectile.addr},
                       Behaviour{particle_behaviour_pulse_sprite.addr},
                       Behaviour{particle_behaviour_stretch_sprite.addr},
                       Behaviour{particle_behaviour_bouncing_sprite.addr},
                       Behaviour{particle_behaviour_burst_fuse.addr}}) {
    fn(&c, 0, kind_rec(7), 0, 10.0f);
    particle(7, 3.0f, 5.0f);
    fn(&c, kP, 0, 0, 10.0f);
    EXPECT_EQ(life(), fn.addr == particle_behaviour_burst_fuse.addr ? kDead : 3.0f);
  }
}

TEST_F(ParticleBehaviourTest, StretchSpriteLeavesAFollowUpOnAnOddDraw) {
  std::array<float, 3> velocity{};
  Fake follow(particle_spawn, [&](Ctx* c) {
    velocity = {RF32(c->r[6]), RF32(c->r[6] + 4), RF32(c->r[6] + 8)};
  });
  for (uint32_t s : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(s);
    particle(17, s <= 3 ? 0.1f : 0.5f, 5.0f);  // 0.5: a life equal to the step ends too
    put_u8(kP + pt::kScreenMode, 2);
    put_u32(crt::kRandState, s);
    uint32_t expect_seed = s;
    const bool odd = lcg(expect_seed) & 1;
    const size_t spawns = follow.count();
    particle_behaviour_stretch_sprite(&c, kP, kind_rec(17), 0, 0.5f);
    EXPECT_EQ(life(), kDead);
    ASSERT_EQ(follow.count() - spawns, odd ? 1u : 0u);
    if (!odd) continue;
    const FakeCall& call = follow.calls().back();
    EXPECT_EQ(int32_t(call.arg(0)), 20);
    EXPECT_EQ(call.arg(1), 2u);
    EXPECT_EQ(call.arg(2), kP + pt::kPosition);
    EXPECT_EQ(call.farg(0), double(kDead));
    EXPECT_EQ(velocity, (std::array<float, 3>{kDead, kK1, kDead}));
  }
}

TEST_F(ParticleBehaviourTest, OwnedSpriteGrowsInAndEndsWithItsOwner) {
  put_u32(kP + bd::kOwner, kOwnerRec);
  put_u16(kOwnerRec + 4, 0x8001);
  particle(7, 4.9f, 5.0f);
  put_u32(kP + bd::kOwner, kOwnerRec);
  particle_behaviour_owned_sprite(&c, kP, kind_rec(7), 0, 0.05f);
  ASSERT_EQ(sprites.size(), 1u);
  const Sprite& s = sprites[0];
  const float left = 4.9f - 0.05f, elapsed = 5.0f - left;
  EXPECT_EQ(life(), left);
  EXPECT_EQ(s.a, 3.0f * 1.0f);  // shrink F244 while life is above it
  const float b = 6.0f * (elapsed * 2.0f);
  EXPECT_EQ(s.b, b);
  EXPECT_EQ(s.y, 2.0f - kK1 * b);
  EXPECT_EQ(s.array, 1u);
  EXPECT_EQ(int32_t(s.list), kSecondId);
  expect_sprite_base(s);
  // Its owner's bit 0 clears: the next call ends it before any ageing or drawing.
  put_u16(kOwnerRec + 4, 0x8000);
  particle_behaviour_owned_sprite(&c, kP, kind_rec(7), 0, 0.05f);
  EXPECT_EQ(life(), kDead);
  EXPECT_EQ(sprites.size(), 1u);
  // Late in life: shrink follows the life left, grow is F244.
  particle(7, 0.6f, 5.0f);
  put_u32(kP + bd::kOwner, kOwnerRec);
  put_u16(kOwnerRec + 4, 1);
  particle_behaviour_owned_sprite(&c, kP, kind_rec(7), 0, 0.1f);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[1].a, 3.0f * (0.6f - 0.1f));
  EXPECT_EQ(sprites[1].b, 6.0f);
}

TEST_F(ParticleBehaviourTest, PulseSpriteSettlesFadesAndFlickers) {
  struct Case {
    uint32_t kind;
    float left, dt;
    int8_t mode;
  };
  for (const Case& k : {Case{13, 4.8f, 0.1f, 0}, Case{12, 4.8f, 0.1f, 1}, Case{12, 1.5f, 0.1f, 0},
                        Case{13, 0.8f, 0.0f, 1}}) {
    SCOPED_TRACE(k.left);
    particle(k.kind, k.left, 5.0f);
    const size_t n = sprites.size();
    uint32_t s0 = seed();
    particle_behaviour_pulse_sprite(&c, kP, kind_rec(k.kind), k.mode, k.dt);
    const float left = k.left - k.dt, elapsed = 5.0f - left;
    float f = elapsed <= kK1 * 5.0f ? 2.0f - (2.0f * elapsed) / 5.0f : 1.0f;
    if (left < 1.0f) f = left * f;
    if (k.mode == 0) f = f * (0.8f + (kRandScale * float(lcg(s0))) * kK1);
    EXPECT_EQ(seed(), s0);  // one draw only when not frozen
    ASSERT_EQ(sprites.size(), n + 1);
    const Sprite& s = sprites.back();
    EXPECT_EQ(s.a, 3.0f * f);
    EXPECT_EQ(s.b, 6.0f * f);
    EXPECT_EQ(s.y, 2.0f);
    EXPECT_EQ(s.array, k.kind == 13 ? 0u : 1u);
    EXPECT_EQ(int32_t(s.list), kSecondId);
    expect_sprite_base(s);
  }
}

TEST_F(ParticleBehaviourTest, StretchSpriteSizesAndList) {
  struct Case {
    uint32_t kind;
    float left;
    int8_t mode;
    uint8_t first;
  };
  // 0.6 - 0.1 is K1 exactly: still the first form.
  for (const Case& k : {Case{17, 3.0f, 0, 1}, Case{19, 3.0f, 1, 0}, Case{18, 0.4f, 0, 0},
                        Case{18, 3.0f, 1, 2}, Case{18, 0.6f, 1, 0}}) {
    SCOPED_TRACE(k.kind);
    particle(k.kind, k.left, 5.0f);
    put_u8(kP + bd::kFirstList, k.first);
    const size_t n = sprites.size();
    uint32_t s0 = seed();
    // The routine reads the kind's own record; the record passed only gates the call.
    particle_behaviour_stretch_sprite(&c, kP, kind_rec(40), k.mode, 0.1f);
    const float left = k.left - 0.1f;
    float a, b;
    if (left >= kK1) {
      const float v = k.mode == 0 ? (kRandScale * float(lcg(s0))) * 0.75f : 0.2f;
      const float g = v + 1.25f;
      a = (3.0f * kK1) * g;
      b = 6.0f * g;
    } else {
      a = 3.0f * left;
      b = 6.0f * (1.5f - left);
    }
    EXPECT_EQ(seed(), s0);
    ASSERT_EQ(sprites.size(), n + 1);
    const Sprite& s = sprites.back();
    EXPECT_EQ(s.a, a);
    EXPECT_EQ(s.b, b);
    EXPECT_EQ(s.y, 2.0f + 0.4f * b);
    EXPECT_EQ(s.array, k.kind == 17 || k.kind == 19 ? 1u : 0u);
    EXPECT_EQ(int32_t(s.list), k.first != 0 ? kFirstId : kSecondId);
    expect_sprite_base(s);
  }
}

// The sizes' factors in their stated grouping, with K1 = 0.7, a rand scale of 1 / 32767 and
// the game's own rand: the pulse's flicker F214 + (F1F0 x r) x K1, the stretch's (F1F0 x r) x
// F20C and (size x K1) x g. Each of these sizes moves by an ulp or more when one of those
// products is regrouped.
TEST_F(ParticleBehaviourTest, SpriteSizesRoundInTheirOrder) {
  constexpr float kHalf = 0.7f, kScale = 1.0f / 32767.0f;
  put_f32(kImgHalf, kHalf);
  put_f32(kImgRandScale, kScale);
  put_u32(crt::kRandState, 12345);
  {
    SCOPED_TRACE("pulse");
    particle(13, 4.3f, 5.0f);
    uint32_t s0 = seed();
    particle_behaviour_pulse_sprite(&c, kP, kind_rec(13), 0, 0.1f);
    const float left = 4.3f - 0.1f, elapsed = 5.0f - left;
    float f = 2.0f - (2.0f * elapsed) / 5.0f;
    f = f * (0.8f + (kScale * float(lcg(s0))) * kHalf);
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(f32_bits(sprites.back().a), f32_bits(3.0f * f));
    EXPECT_EQ(f32_bits(sprites.back().b), f32_bits(6.0f * f));
  }
  {
    SCOPED_TRACE("stretch");
    particle(17, 3.0f, 5.0f);
    put_u32(crt::kRandState, 12414);
    uint32_t s0 = seed();
    particle_behaviour_stretch_sprite(&c, kP, kind_rec(17), 0, 0.1f);
    const float g = (kScale * float(lcg(s0))) * 0.75f + 1.25f;
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(f32_bits(sprites.back().a), f32_bits((3.0f * kHalf) * g));
    EXPECT_EQ(f32_bits(sprites.back().b), f32_bits(6.0f * g));
  }
  {
    // The owned sprite's lift y - K1 x b, the product rounded first: b = 6 x (0.19999981 x 2).
    SCOPED_TRACE("owned sprite");
    particle(7, 4.9f, 5.0f);
    put_u32(kP + bd::kOwner, kOwnerRec);
    put_u16(kOwnerRec + 4, 1);
    particle_behaviour_owned_sprite(&c, kP, kind_rec(7), 0, 0.1f);
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites.back().a, 3.0f);
    EXPECT_EQ(f32_bits(sprites.back().b), 0x40199990u);
    EXPECT_EQ(f32_bits(sprites.back().y), 0x3EA3D740u);
  }
  // The pulse without its flicker: the turn at elapsed <= K1 x total with the product rounded
  // to single (3.5 <= 0.7 x 5 = 3.5, not the double 3.49999994), and the fade F260 -
  // (F260 x elapsed) / total rounded at each step: with F260 at 2.5 and elapsed 0.9000001 the
  // factor is 0.875 exactly, where a regrouped fade or one with a double step is an ulp less.
  struct Pulse {
    const char* name;
    float left, dt, total, two;
    uint32_t a, b;
  };
  for (const Pulse& k : {Pulse{"turn", 2.0f, 0.5f, 5.0f, 2.0f, 0x3FE66667u, 0x40666667u},
                         Pulse{"fade", 2.3f, 0.2f, 3.0f, 2.5f, 0x40A80000u, 0x41280000u}}) {
    SCOPED_TRACE(k.name);
    put_f32(kImgTwo, k.two);
    particle(13, k.left, k.total);
    particle_behaviour_pulse_sprite(&c, kP, kind_rec(13), 1, k.dt);
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(f32_bits(sprites.back().a), k.a);
    EXPECT_EQ(f32_bits(sprites.back().b), k.b);
  }
}

// Each sprite's ramp at the equality of its limits, with image constants of their own (K1 0.75,
// F244 1.25, F260 2.5) so that neither side of a limit gives the other's value: the owned
// sprite's grow at elapsed = K1, the pulse's turn at elapsed = K1 x total and its fade at a life
// left of F244, the bouncing sprite's size at F244 and the debris's shrink at F244.
TEST_F(ParticleBehaviourTest, SpriteRampsAtTheirLimits) {
  put_f32(kImgHalf, 0.75f);
  put_f32(kImgOne, 1.25f);
  put_f32(kImgTwo, 2.5f);
  struct Case {
    const char* name;
    Behaviour fn;
    float left, dt, total;
    float a, b;
  };
  for (const Case& k : {
           // elapsed 0.75 is not below K1: grow is F244, not 0.75 x F260.
           Case{"owned sprite",
                {particle_behaviour_owned_sprite.addr},
                4.5f,
                0.25f,
                5.0f,
                3.0f * 1.25f,
                6.0f * 1.25f},
           // elapsed 3 = K1 x 4: 2.5 - 7.5 / 4, then times the life left 1.
           Case{"pulse turn",
                {particle_behaviour_pulse_sprite.addr},
                1.5f,
                0.5f,
                4.0f,
                3.0f * 0.625f,
                6.0f * 0.625f},
           // life left 1.25 is not below F244: 2.5 - 6.875 / 4, not times 1.25.
           Case{"pulse fade",
                {particle_behaviour_pulse_sprite.addr},
                1.5f,
                0.25f,
                4.0f,
                3.0f * 0.78125f,
                6.0f * 0.78125f},
           // life left 1.25: the size, not the size times 1.25.
           Case{"bouncing",
                {particle_behaviour_bouncing_sprite.addr},
                1.5f,
                0.25f,
                4.0f,
                6.0f,
                6.0f},
       }) {
    SCOPED_TRACE(k.name);
    particle(7, k.left, k.total);
    put_u32(kP + bd::kOwner, kOwnerRec);
    put_u16(kOwnerRec + 4, 1);
    put_u8(kP + pt::kScreenMode, 1);  // no ground tests for the bouncing sprite
    const size_t n = sprites.size();
    k.fn(&c, kP, kind_rec(7), 1, k.dt);
    ASSERT_EQ(sprites.size(), n + 1);
    EXPECT_EQ(sprites.back().a, k.a);
    EXPECT_EQ(sprites.back().b, k.b);
  }
  EXPECT_EQ(sprites[0].y, 2.0f - 0.75f * 7.5f);  // the owned sprite's lift by K1

  // The debris at a life left of F244 keeps the translation's own diagonal (the matrix
  // routines' 1), not the life left.
  particle(7, 1.5f, 5.0f);
  put_u32(kP + bd::kInstance, kInst);
  put_u32(kP + bd::kOrientation, kOrient);
  put_u32(kInst + 112, kMesh);
  math_identity(kOrient);
  bounce.returns(0);
  particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 1, 0.25f);
  EXPECT_EQ(life(), 1.25f);
  EXPECT_EQ(RF32(kInst + 4), 1.0f);
  EXPECT_EQ(RF32(kInst + 4 + 20), 1.0f);
  EXPECT_EQ(RF32(kInst + 4 + 40), 1.0f);
}

TEST_F(ParticleBehaviourTest, BouncingSpriteScattersOnceOnEachGround) {
  const float dt = 0.7f;  // g dt = -6.3 rounds in single before its sum
  const auto fresh = [&](float own) {
    particle(7, 3.0f, 5.0f);
    put_f32(kP + bd::kOwnGround, own);
  };
  // Flight: position += v dt, vy += g dt, then the drag.
  fresh(0.25f);
  std::vector<float> before_x;
  bounce.body([&](Ctx* c) {
    before_x.push_back(RF32(c->r[4]));  // the position before the step
    c->r[3] = 0;
  });
  particle_behaviour_bouncing_sprite(&c, kP, kind_rec(7), 0, dt);
  EXPECT_EQ(RF32(kP + pt::kPosition), 1.0f + 0.5f * dt);
  EXPECT_EQ(RF32(kP + pt::kPosition + 4), 2.0f + 4.0f * dt);
  EXPECT_EQ(f32_bits(RF32(kP + pt::kVelocity + 4)), 0xC0047AE0u);  // (4 + -9 x 0.7) x 0.9
  ASSERT_EQ(bounce.count(), 2u);                                   // the global level, then its own
  EXPECT_EQ(bounce.call(0).farg(0), -1.0);
  EXPECT_EQ(bounce.call(1).farg(0), 0.25);
  EXPECT_EQ(before_x, (std::vector<float>{1.0f, 1.0f}));
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].a, 6.0f);
  EXPECT_EQ(sprites[0].b, 6.0f);
  EXPECT_EQ(sprites[0].array, 0u);

  // Its own ground: the level becomes the global one and the velocity is scattered: the speed
  // (a length of 1.3 here) times the bounce 0.5, times K1 + 0.01 x r, each product rounded to
  // single: r = 198 gives 0x3FCE5604 (a double product ...03).
  fresh(0.25f);
  int n = 0;
  bounce.body([&](Ctx* c) { c->r[3] = n++ == 1 ? 1u : 0u; });
  Fake length{math::vec3_length, [](Ctx* c) { vecmat::set_f1(c, double(1.3f)); }};
  put_u32(crt::kRandState, 1);
  uint32_t s0 = seed();
  ASSERT_EQ(lcg(s0) & 0xFF, 198u);
  particle_behaviour_bouncing_sprite(&c, kP, kind_rec(7), 0, dt);
  EXPECT_EQ(RF32(kP + bd::kOwnGround), -1.0f);
  EXPECT_EQ(R8(kP + bd::kSpriteBounced), 0u);
  ASSERT_EQ(direction.count(), 1u);
  EXPECT_FLOAT_EQ(direction.call(0).farg(0), 0.6f);
  EXPECT_EQ(vecmat::v3_bits(kP + pt::kVelocity), (vecmat::Bits3{0, 0x3FCE5604u, 0}));

  // The global ground: the first hit scatters and sets the flag, later hits only damp.
  fresh(0.25f);
  bounce.body([](Ctx* c) { c->r[3] = 1; });
  particle_behaviour_bouncing_sprite(&c, kP, kind_rec(7), 0, dt);
  EXPECT_EQ(R8(kP + bd::kSpriteBounced), 1u);
  EXPECT_EQ(direction.count(), 2u);
  put_floats(kP + pt::kVelocity, {2.0f, 2.0f, 2.0f});
  particle_behaviour_bouncing_sprite(&c, kP, kind_rec(7), 0, dt);
  EXPECT_EQ(direction.count(), 2u);
  EXPECT_EQ(RF32(kP + pt::kVelocity), (2.0f * 0.9f) * 0.5f);
  EXPECT_EQ(RF32(kP + bd::kOwnGround), 0.25f);

  // A screen-mode particle never tests the ground; near its end the size follows its life.
  fresh(0.25f);
  put_u8(kP + pt::kScreenMode, 1);
  put_f32(kP + pt::kLifeLeft, 1.0f);
  const size_t tests = bounce.count();
  particle_behaviour_bouncing_sprite(&c, kP, kind_rec(7), 0, 0.25f);
  EXPECT_EQ(bounce.count(), tests);
  EXPECT_EQ(sprites.back().a, 6.0f * 0.75f);
}

TEST_F(ParticleBehaviourTest, ProjectileHitSpawnsThreeDriftingParticlesAndOneEvent) {
  // Small coordinates and steps that are not powers of two: each product rounds to single
  // before its sum.
  const float dt = 0.1f;
  particle(7, 3.0f, 5.0f);
  put_floats(kP + pt::kPosition, {0.1f, 0.2f, -0.1f, 0.7f, 1.3f, -0.3f});
  put_f32(kP + pt::kSizeStart, 2.0f);  // the word after the velocity: no part of the step
  put_u8(kP + bd::kPlayer, 1);
  namespace ce = pools::candidate_entry;
  put_floats(pools::kCandidateList + ce::kPoint, {0.1f, -0.05f, 0.01f});
  put_floats(pools::kCandidateList + ce::kSecond, {0.0f, 2.0f, 0.0f});
  pick.body([this, dt](Ctx* c) {
    EXPECT_EQ(RF32(c->r[3]), 0.1f);          // from the old position
    EXPECT_EQ(c->r[4], kP + pt::kPosition);  // to the new one
    EXPECT_EQ(c->r[5], 0x3Fu);
    EXPECT_EQ(c->r[6], 0x100u);
    EXPECT_EQ(life(), 3.0f - dt);  // aged before the test
    c->r[3] = 1;
  });
  event.body([this, dt](Ctx*) { EXPECT_EQ(life(), 3.0f - dt); });  // ended after the report
  uint32_t s0 = seed();
  particle_behaviour_projectile(&c, kP, kind_rec(7), 0, dt);
  // 0.1 + 0.07, 0.2 + 0.13, -0.1 - 0.03 (a double product moves y and z by an ulp).
  EXPECT_EQ(vecmat::v3_bits(kP + pt::kPosition),
            (vecmat::Bits3{0x3E2E147Bu, 0x3EA8F5C2u, 0xBE051EB8u}))
      << "all three coordinates move";
  EXPECT_EQ(RF32(kP + pt::kVelocity), 0.7f * 0.9f);
  ASSERT_EQ(spawn.count(), 3u);
  // The drifts ((F1F0 x r) - K1) x 0.2 are products of about 0.1 added to coordinates as small.
  std::array<float, 3> q{0.1f, -0.05f + 2.0f * 0.75f, 0.01f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (float& v : q) v = v + ((kRandScale * float(lcg(s0))) - kK1) * 0.2f;
    EXPECT_EQ(int32_t(spawn.call(i).arg(0)), 13 + i);
    EXPECT_EQ(spawn.call(i).arg(1), 0u);
    EXPECT_EQ(spawn.call(i).arg(3), defs::kSubdefRangeValues);
    EXPECT_EQ(spawned[size_t(i)], q);
  }
  ASSERT_EQ(event.count(), 1u);
  EXPECT_EQ(event.call(0).arg(0), 1u);
  EXPECT_EQ(event.call(0).arg(1), 1u);
  EXPECT_EQ(event.call(0).arg(2), 0u);
  EXPECT_EQ(life(), kDead);
  EXPECT_TRUE(sprites.empty());
  // No hit: the sprite is drawn with the kind's sizes.
  particle(7, 3.0f, 5.0f);
  pick.returns(0);
  particle_behaviour_projectile(&c, kP, kind_rec(7), 0, 0.5f);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].a, 3.0f);
  EXPECT_EQ(sprites[0].b, 6.0f);
  EXPECT_EQ(sprites[0].array, 0u);
  EXPECT_EQ(life(), 2.5f);
}

TEST_F(ParticleBehaviourTest, MeshDebrisWaitsFallsSpinsAndShrinks) {
  const auto fresh = [&](float left) {
    particle(7, left, 5.0f);
    put_u32(kP + bd::kInstance, kInst);
    put_u32(kP + bd::kOrientation, kOrient);
    put_u32(kInst + 112, kMesh);
    put_u32(kInst + 124, 0x80800000u);
    math_identity(kOrient);
  };
  // Waiting: above F260 nothing moves.
  fresh(4.0f);
  mem_fill(kInst + 4, 0xEE, 64);
  particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 0, 0.5f);
  EXPECT_EQ(life(), 3.5f);
  EXPECT_EQ(RF32(kP + pt::kPosition), 1.0f);
  EXPECT_EQ(R32(kInst + 4), 0xEEEEEEEEu);
  EXPECT_EQ(bounce.count(), 0u);
  // Moving, frozen (r5 = 1), at a life left of exactly F260: no turn; the world matrix is the
  // orientation times the translation to the new position.
  fresh(2.5f);
  bounce.returns(0);
  particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 1, 0.5f);
  EXPECT_EQ(rotation.count(), 0u);
  EXPECT_EQ(RF32(kInst + 4 + 48), 1.0f + 0.5f * 0.5f);
  EXPECT_EQ(RF32(kInst + 4 + 52), 2.0f + 4.0f * 0.5f);
  EXPECT_EQ(RF32(kInst + 4), 1.0f);
  EXPECT_EQ(RF32(kP + pt::kVelocity + 4), (4.0f + kGravity * 0.5f) * 0.9f);
  // Shrinking and turning: the spin matrix from the velocity's angles times F2CC, and the
  // translation's diagonal set to the life left.
  fresh(1.0f);
  float angle_y = 0.0f;
  rotation.body([&](Ctx* c) {
    angle_y = RF32(c->r[5] + 4);
    math_identity(c->r[3]);
    WF32(c->r[3] + 4, 0.25f);  // a marker element of the spin matrix
  });
  particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 0, 0.25f);
  ASSERT_EQ(rotation.count(), 1u);
  EXPECT_EQ(rotation.call(0).arg(1), defs::kSubdefRangeValues);
  EXPECT_EQ(angle_y, ((4.0f + kGravity * 0.25f) * 0.9f) * 0.1f);
  EXPECT_EQ(RF32(kOrient + 4), 0.25f);  // M = M x S
  EXPECT_EQ(RF32(kInst + 4), 0.75f);
  EXPECT_EQ(RF32(kInst + 4 + 20), 0.75f);
  EXPECT_EQ(RF32(kInst + 4 + 40), 0.75f);
  EXPECT_EQ(RF32(kInst + 4 + 4), 0.25f * 0.75f);
  // The first ground hit scatters; every hit damps.
  fresh(1.0f);
  bounce.returns(1);
  particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 1, 0.25f);
  EXPECT_EQ(R8(kP + bd::kDebrisBounced), 1u);
  EXPECT_EQ(direction.count(), 1u);
  particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 1, 0.25f);
  EXPECT_EQ(direction.count(), 1u);
}

TEST_F(ParticleBehaviourTest, MeshDebrisEndGivesBackItsInstanceAndTexture) {
  struct Case {
    uint32_t instance, orientation;
    uint8_t holds;
    uint32_t link;
    size_t unrefs, detaches;
    float left;
  };
  get_texture.returns(33);
  // A missing instance or orientation ends the particle however much life it has; a life equal
  // to the step (0.5) ends it too.
  for (const Case& k :
       {Case{kInst, kOrient, 1, 0x80800000u, 1, 1, 0.1f}, Case{kInst, kOrient, 0, 0, 0, 0, 0.1f},
        Case{kInst, kOrient, 0, 0, 0, 0, 0.5f}, Case{kInst, 0, 1, 0x80800000u, 1, 1, 3.0f},
        Case{0, kOrient, 1, 0, 0, 0, 3.0f}}) {
    SCOPED_TRACE(testing::Message() << k.instance + k.orientation << " " << k.left);
    particle(7, k.left, 5.0f);
    put_u32(kP + bd::kInstance, k.instance);
    put_u32(kP + bd::kOrientation, k.orientation);
    put_u8(kP + bd::kHoldsTexture, k.holds);
    put_u32(kInst + 112, kMesh);
    put_u32(kInst + 124, k.link);
    const size_t unrefs = unref.count(), detaches = detach.count();
    particle_behaviour_mesh_debris(&c, kP, kind_rec(7), 0, 0.5f);
    EXPECT_EQ(life(), kDead);
    EXPECT_EQ(unref.count() - unrefs, k.unrefs);
    if (k.unrefs) {
      EXPECT_EQ(get_texture.calls().back().arg(0), kMesh);
      EXPECT_EQ(int32_t(unref.calls().back().arg(0)), 33);
    }
    EXPECT_EQ(detach.count() - detaches, k.detaches);
    EXPECT_EQ(R32(kInst + 112), k.instance ? 0u : kMesh);
  }
}

TEST_F(ParticleBehaviourTest, BurstFuseSpawnsItsBurstWhereTheParticleWas) {
  // Counting down: nothing drawn, nothing spawned; an unordered life also counts down.
  particle(7, 2.0f, 5.0f);
  particle_behaviour_burst_fuse(&c, kP, 0, 0, 0.5f);
  EXPECT_EQ(life(), 1.5f);
  put_f32(kP + pt::kLifeLeft, std::nanf(""));
  particle_behaviour_burst_fuse(&c, kP, 0, 0, 0.5f);
  EXPECT_TRUE(std::isnan(life()));
  EXPECT_EQ(cone.count() + spawn.count() + sprites.size(), 0u);
  // A screen-mode fuse converts its position back to screen terms.
  put_f32(flow::kViewHeight, 480.0f);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(draw2d::kEffectProjection + draw2d::effect_projection::kAspectScaled, 1.5f);
  put_f32(draw2d::kEffectProjection + draw2d::effect_projection::kFovTan, 1.25f);
  particle(7, 0.25f, 5.0f);
  put_u8(kP + pt::kScreenMode, 3);
  std::vector<std::array<float, 3>> cone_points;
  cone.body([&](Ctx* c) {
    cone_points.push_back({RF32(c->r[5]), RF32(c->r[5] + 4), RF32(c->r[5] + 8)});
    EXPECT_EQ(life(), kDead);  // ended before the spawns
  });
  particle_behaviour_burst_fuse(&c, kP, 0, 0, 0.5f);
  const float x = 1.0f, y = 2.0f, z = 3.0f;
  const std::array<float, 3> q{(640.0f + (x * 640.0f) / (z * 1.5f)) * kK1,
                               480.0f - (480.0f + (y * 480.0f) / (z * 1.25f)) * kK1,
                               (z - kK1) / 4.0f};
  ASSERT_EQ(cone.count(), 3u);
  ASSERT_EQ(spawn.count(), 1u);
  const int32_t kinds[] = {46, 48, 49};
  const uint32_t counts[] = {8, 4, 3};
  const float speeds[] = {6.0f, 1.25f, 1.25f}, angles[] = {0.3f, 0.6f, 0.6f};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(cone.call(i).arg(0)), kinds[i]);
    EXPECT_EQ(cone.call(i).arg(1), 3u);
    EXPECT_EQ(cone.call(i).arg(3), kP + pt::kVelocity);
    EXPECT_EQ(cone.call(i).arg(4), counts[i]);
    EXPECT_EQ(float(cone.call(i).farg(0)), speeds[i]);
    EXPECT_EQ(cone.call(i).farg(1), double(kDead));
    EXPECT_EQ(float(cone.call(i).farg(2)), angles[i]);
    EXPECT_EQ(cone_points[i], q);
  }
  EXPECT_EQ(int32_t(spawn.call(0).arg(0)), 47);
  EXPECT_EQ(spawn.call(0).arg(1), 3u);
  EXPECT_EQ(spawn.call(0).arg(3), defs::kSubdefRangeValues);
  EXPECT_EQ(spawned[0], q);
  // Between the first cone and the others: the kind-47 spawn.
  const auto& order = fake_call_order();
  std::vector<uint32_t> spawns;
  for (uint32_t a : order)
    if (a == cone.addr() || a == spawn.addr()) spawns.push_back(a);
  EXPECT_EQ(spawns, (std::vector<uint32_t>{cone.addr(), spawn.addr(), cone.addr(), cone.addr()}));
}
}  // namespace
