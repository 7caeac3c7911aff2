/*
 * Exercises a hit that gives a mesh its partner's texture and surrounds it with a cue, two
 * particle cones and three spawns. The mesh name picks the first spawn's position and the
 * direction used by the cones and the second spawn; the third spawn follows the incoming vector.
 * The spawner and texture calls are faked, and the fakes record their register arguments for
 * comparison. Nothing is left running afterwards: the step routine, clock and hit word are
 * cleared, while the hit routine stays for the next hit.
 */
#include "game/behaviours/texture_swap.h"

#include <string>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/definitions/spawner.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "tests/game/behaviours/flight_reaction_fakes.h"

namespace {
using namespace behaviours;
using namespace flight_test;
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace ts = texture_swap_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kPartner = 0x80500500u, kVector = 0x80500610u;
constexpr int32_t kPartnerTexture = 77;

// What the spawner fakes saw: the position argument's value and the parameter word.
struct Spawn {
  // The kind comes from the first argument register and tells the two entry points apart in the
  // expectations: 1 for the plain spawn, 2 for the alternative one.
  uint32_t kind, name;
  V3 at;
  uint32_t direction, priority;
  float f1, f2, f3;
  bool operator==(const Spawn&) const = default;
};

class TextureSwapTest : public FlightReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_pool();
    put_str(kTextureSwapSideMesh, "side");
    put_u32(kNode + sn::kMesh, kMesh);
    put_v3(kNode + sn::kPosition, {10, 20, 30});
    put_f32(kMesh + ms::kRadius, 4.0f);
    put_u32(kObject + group_object::kPartnerMesh, kPartner);
    put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
    // Step routine, clock and hit word start out non-zero, so that clearing them can be seen.
    put_u32(kObject + group_object::kStepRoutine, 0x80700100u);
    put_f32(kObject + ts::kClock, 9.0f);
    put_u32(kObject + ts::kHitWord, 5);
    put_v3(kVector, {0, 0, -2});
    put_v3(pools::kCameraAxisZ, {0, 0, -1});
    get_texture.returns(uint32_t(kPartnerTexture));
  }
  uint8_t hit() { return texture_swap_hit(&c, kNode, 0x80500600u, kVector, kObject, 0, 0); }

  std::vector<Spawn> spawns;
  // Vectors arrive as guest addresses, so their values are copied during the call; reuse of that
  // memory afterwards can't alter the record. The priority doesn't travel in a register but is
  // read from the caller's stack at r1 + 8.
  Fake spawn{defs::spawner_spawn, [this](Ctx* c) {
               spawns.push_back({c->r[3], c->r[4], get_v3(c->r[5]), c->r[6], R32(c->r[1] + 8),
                                 float(c->f[1][0]), float(c->f[2][0]), float(c->f[3][0])});
             }};
  // The alternative entry lays out its arguments differently: position in r4, direction in r5 and
  // a byte in r8. It has no priority word here, so 0 is stored.
  Fake spawn_alt{defs::spawner_spawn_alt, [this](Ctx* c) {
                   spawns.push_back({c->r[3], c->r[8] & 0xFF, get_v3(c->r[4]), c->r[5], 0,
                                     float(c->f[1][0]), float(c->f[2][0]), float(c->f[3][0])});
                 }};
  Fake get_texture{mesh::mesh_get_texture};
  Fake set_texture{mesh::mesh_set_texture};
};

TEST_F(TextureSwapTest, EmissionPointAndDirectionFollowTheMeshName) {
  struct Case {
    std::string name;
    V3 p, d;
  };
  // "sidecar" takes the same values as "crate", which shows that the whole name must match and a
  // prefix isn't enough.
  const std::vector<Case> cases = {
      {"side",
       {10 - K(kImgReactionOne), 20 + K(kImgReactionHalf), 30 + K(kImgReactionHalf)},
       {0, 0, K(kImgReactionHalf)}},
      {"sidecar", {10, 20 + K(kImgFlightSpread), 30}, {0, 0, K(kImgTumbleSpinDamp)}},
      {"crate", {10, 20 + K(kImgFlightSpread), 30}, {0, 0, K(kImgTumbleSpinDamp)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    put_str(kMesh + ms::kName, k.name);
    spawns.clear();
    parts.seen.clear();
    const size_t cue_base = cues.play.count();
    EXPECT_EQ(hit(), 0u);
    ASSERT_EQ(cues.play.count() - cue_base, 1u);
    EXPECT_EQ(cues.names().back(), kCueTextureSwap);
    EXPECT_TRUE(cues.all_in_bank());
    const V3 d = normalized(k.d);
    const V3 pos = {10, 20, 30};
    // Both cones start at the node's position; the name-dependent point is used by the first spawn
    // alone.
    const std::vector<Cone> expect_cones = {
        {9, 0, pos, d, 5, K(kImgReactionSparkSpeed), K(kImgReactionSparkAngle)},
        {7, 0, pos, d, 5, K(kImgReactionBurstSpeed), K(kImgBossLabelY)}};
    EXPECT_EQ(parts.seen, expect_cones);
    const float s = K(kImgRockAmplitude);
    // The direction has unit length here, so this spawn lies exactly the rock amplitude away from
    // the node.
    const V3 along_d = {pos.x + d.x * s, pos.y + d.y * s, pos.z + d.z * s};
    // The hit vector is used as it comes, without normalising: with (0, 0, -2) the offset is twice
    // the amplitude.
    const V3 along_b = {pos.x + 0 * s, pos.y + 0 * s, pos.z + -2 * s};
    const std::vector<Spawn> expect_spawns = {
        {1, kReactionSpawnName, k.p, 0, kReactionSpawnPriority, K(kImgSpawnSize) * 4.0f, 0.0f,
         K(kImgSpawnLife)},
        {2, 255, along_d, pools::kCameraAxisZ, 0, K(kImgBossBarWidth), 0.0f, K(kImgTumbleSpinBase)},
        {2, 255, along_b, pools::kCameraAxisZ, 0, K(kImgBossBarWidth), 0.0f, K(kImgTumbleSpinBase)},
    };
    EXPECT_EQ(spawns, expect_spawns);
  }
}

TEST_F(TextureSwapTest, TakesThePartnersTextureAndStaysHittable) {
  put_str(kMesh + ms::kName, "crate");
  // Repeating the hit shows that it has no one-time state: each round reads the partner's texture
  // again and sets it on the node's own mesh.
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(hit(), 0u);
    ASSERT_EQ(set_texture.count(), size_t(n));
    EXPECT_EQ(get_texture.calls().back().arg(0), kPartner);
    EXPECT_EQ(set_texture.calls().back().arg(0), kMesh);
    EXPECT_EQ(set_texture.calls().back().arg(1), uint32_t(kPartnerTexture));
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
    EXPECT_EQ(RF32(kObject + ts::kClock), 0.0f);
    EXPECT_EQ(R32(kObject + ts::kHitWord), 0u);
    EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0x80700000u);
  }
  EXPECT_EQ(cues.play.count(), 3u);
  // Three hits with two cones and three spawns each.
  EXPECT_EQ(parts.seen.size(), 6u);
  EXPECT_EQ(spawns.size(), 9u);
}
}  // namespace
