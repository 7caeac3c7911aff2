#include "game/pools/spawn_pool_i.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/session_hooks.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace pools;
namespace se = spawn_pool_i_entry;
namespace sn = sys::scene_node;

constexpr uint32_t kRecords = 0x80700000u;  // resource records handed out, 0x100 apart
constexpr uint32_t kMeshes = 0x80710000u;   // meshes handed out, 0x100 apart
constexpr uint32_t kPoint = 0x80720000u;
constexpr uint32_t kOwner = 0x80720100u;

class SpawnPoolITest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t k = 0; k < 7; ++k) put_f32(kSpawnPoolISizes + 4 * k, 10.0f + float(k));
    for (uint32_t k = 0; k < kSpawnPoolITextureCount; ++k)
      put_str(kSpawnPoolINames + kSpawnPoolINameSize * k, "frag" + std::to_string(k));
    put_f32(kImgSpawnIFree, 0.0f);
    put_f32(kImgSpawnILife, 2.5f);
    put_f32(kImgSpawnISpinSign, -1.0f);
    put_f32(kImgSpawnICone, 0.3f);
    put_f32(kImgSpawnIBoost, 4.0f);
    put_f32(kImgSpawnIDown, 1.0f);
    put_f32(kImgSpawnIUp, 3.0f);
    put_floats(kCameraPosition, {0.0f, 0.0f, 10.0f});
    for (uint32_t k = 0; k < 16; ++k) put_f32(kCameraAim + 4 * k, float(k + 1));
    W32(kInstanceOwner, kOwner);
    W32(kSpawnPoolILive, 0);
    for (const auto& [name, index] : std::map<std::string, int32_t>{{"frag0", 5},
                                                                    {"frag1", 6},
                                                                    {"frag2", 7},
                                                                    {"frag3", 8},
                                                                    {"frag4", 9},
                                                                    {"frag5", 10},
                                                                    {"frag6", 11},
                                                                    {"frag7", -1}})
      textures[name] = index;
  }
  uint32_t entry(uint32_t i) const { return kSpawnPoolI + se::kSize * i; }
  void build() {
    spawn_pool_i_init(&c);
    rgba_calls = rgba.count();
  }
  void spawn(uint32_t tex, uint8_t flag = 0, float speed = 2.0f, float spin = 0.5f) {
    spawn_pool_i_spawn(&c, tex, kPoint, flag, speed, spin);
  }

  uint32_t records = 0, meshes = 0, shapes = 0;
  Fake alloc{sys::resource_alloc_init, [this](Ctx* k) { k->r[3] = kRecords + 0x100 * records++; }};
  Fake generate{mesh::mesh_generate, [this](Ctx* k) { k->r[3] = kMeshes + 0x100 * meshes++; }};
  Fake shape{mesh::object_shape_build, [](Ctx* k) { k->r[3] = k->r[3] + 1; }};
  Fake world{math::shape_transform_to_world, [this](Ctx* k) { k->r[3] = 0x80730000u + shapes++; }};
  std::map<std::string, int32_t> textures;
  Fake resolve{sys::file_name_resolve,
               [this](Ctx* k) { k->r[3] = uint32_t(textures.at(get_str(k->r[3]))); }};
  Fake release{sys::resource_release};
  Fake detach{sys::instance_detach};
  Fake attach{sys::instance_attach};
  Fake bind{sys::movie_texture_release_if_set};
  Fake rgba{mesh::mesh_set_rgba};
  size_t rgba_calls = 0;
  Fake sub{math::vec3_sub, [](Ctx* k) {
             for (uint32_t i = 0; i < 12; i += 4)
               WF32(k->r[3] + i, RF32(k->r[4] + i) - RF32(k->r[5] + i));
           }};
  Fake normalize{math::vec3_normalize, [](Ctx* k) {
                   const float x = RF32(k->r[3]), y = RF32(k->r[3] + 4), z = RF32(k->r[3] + 8);
                   const float n = std::sqrt(x * x + y * y + z * z);
                   put_floats(k->r[3], {x / n, y / n, z / n});
                 }};
  // The cone gives the axis turned a little: (axis.x + 0.25, axis.y, axis.z).
  Fake cone{math::vec3_random_in_cone, [](Ctx* k) {
              put_floats(k->r[3], {RF32(k->r[4]) + 0.25f, RF32(k->r[4] + 4), RF32(k->r[4] + 8)});
            }};
  Fake scale{math::vec3_scale, [](Ctx* k) {
               const float s = float(k->f[1][0]);
               for (uint32_t i = 0; i < 12; i += 4) WF32(k->r[3] + i, RF32(k->r[4] + i) * s);
             }};
  std::vector<int32_t> rands;
  size_t next_rand = 0;
  Fake rand{crt::rand, [this](Ctx* k) {
              k->r[3] = uint32_t(next_rand < rands.size() ? rands[next_rand] : 0);
              ++next_rand;
            }};
};

TEST_F(SpawnPoolITest, InitBuildsNineteenEntriesAndPreloadsTheTextures) {
  build();
  const int32_t classes[19] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5};
  ASSERT_EQ(generate.count(), 19u);
  for (uint32_t i = 0; i < 19; ++i) {
    SCOPED_TRACE(i);
    const uint32_t e = entry(i), res = kRecords + 0x100 * i, m = kMeshes + 0x100 * i;
    EXPECT_EQ(R32(e + se::kResource), res);
    EXPECT_EQ(RS32(e + se::kSizeClass), classes[i]);
    EXPECT_EQ(R32(e + se::kTexture), 0u);
    EXPECT_EQ(RF32(e + se::kLife), 0.0f);
    EXPECT_EQ(R8(e + se::kFlag), 0u);
    const FakeCall& g = generate.call(i);
    EXPECT_EQ(g.arg(0), kSpawnPoolIMeshName);
    EXPECT_EQ(g.arg(1), 64u);
    EXPECT_EQ(g.arg(2), 64u);
    EXPECT_EQ(g.arg(3), 1u);
    EXPECT_EQ(g.arg(4), 0u);
    EXPECT_EQ(g.arg(5), 0u);
    EXPECT_EQ(float(g.farg(0)), 10.0f + float(classes[i]));
    EXPECT_EQ(R32(res + sn::kMesh), m);
    EXPECT_EQ(shape.call(i).arg(0), m);
    EXPECT_EQ(shape.call(i).arg(1), 4u);
    EXPECT_EQ(shape.call(i).arg(2), 1u);
    EXPECT_EQ(R32(m + kSpawnPoolIMeshShape), m + 1);
    EXPECT_EQ(R32(m + kSpawnPoolIMeshFlags), kSpawnPoolIMeshFlagsValue);
    EXPECT_EQ(world.call(i).arg(0), res);
    EXPECT_EQ(R32(res + sn::kBlock), 0x80730000u + i);
  }
  ASSERT_EQ(resolve.count(), 8u);
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(resolve.call(k).arg(0), kSpawnPoolINames + kSpawnPoolINameSize * k);
}

TEST_F(SpawnPoolITest, ReleaseAndStop) {
  build();
  W32(entry(4) + se::kResource, 0);
  spawn_pool_i_release(&c);
  ASSERT_EQ(release.count(), 18u);
  EXPECT_EQ(release.call(4).arg(0), kRecords + 0x100 * 5);
  EXPECT_EQ(release.call(0).arg(1), 1u);
  for (uint32_t i = 0; i < 19; ++i) EXPECT_EQ(R32(entry(i) + se::kResource), 0u);

  // Stop: every entry's instance detached, the live count cleared and the entries free (with a
  // marker that differs from the cleared life).
  records = 0;
  build();
  put_f32(kImgSpawnIFree, -1.0f);
  W32(kSpawnPoolILive, 7);
  for (uint32_t i = 0; i < 19; ++i) put_f32(entry(i) + se::kLife, 1.5f);
  spawn_pool_i_stop(&c);
  ASSERT_EQ(detach.count(), 19u);
  for (uint32_t i = 0; i < 19; ++i) {
    EXPECT_EQ(detach.call(i).arg(0), kRecords + 0x100 * i);
    EXPECT_EQ(RF32(entry(i) + se::kLife), -1.0f);
  }
  EXPECT_EQ(RS32(kSpawnPoolILive), 0);
}

TEST_F(SpawnPoolITest, SpawnFillsTheFirstFreeEntry) {
  build();
  put_floats(kPoint, {3.0f, 4.0f, 6.0f});
  put_f32(entry(0) + se::kLife, 0.75f);  // entry 0 is flying
  struct Case {
    uint32_t tex;
    uint8_t flag;
    int32_t r;
    float speed, spin, want_spin;
    uint32_t want_entry;
  };
  const Case cases[] = {{2, 1, 4, 2.0f, 0.5f, 0.5f, 1}, {0, 0, 7, 3.0f, 1.5f, -1.5f, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.want_entry);
    rands = {k.r};
    next_rand = 0;
    const int32_t live = RS32(kSpawnPoolILive);
    spawn(k.tex, k.flag, k.speed, k.spin);
    const uint32_t e = entry(k.want_entry), res = R32(e + se::kResource);
    EXPECT_EQ(RF32(e + se::kLife), 2.5f);
    EXPECT_EQ(R32(e + se::kFrame), 0u);
    EXPECT_EQ(RS32(e + se::kTexture), 5 + int32_t(k.tex));
    EXPECT_EQ(resolve.calls().back().arg(0), kSpawnPoolINames + kSpawnPoolINameSize * k.tex);
    EXPECT_EQ(get_bytes(e + se::kOrigin, 12), get_bytes(kPoint, 12));
    EXPECT_EQ(RF32(e + se::kSpin), k.want_spin);
    EXPECT_EQ(R8(e + se::kFlag), k.flag);
    EXPECT_EQ(RF32(e + se::kSpeed), k.speed);
    const FakeCall& b = bind.calls().back();
    EXPECT_EQ(b.arg(0), R32(res + sn::kMesh));
    EXPECT_EQ(b.arg(1), sys::kFrameAnimationTable + sys::media_record::kSize * (5 + k.tex));
    EXPECT_EQ(b.arg(2), 0u);
    EXPECT_EQ(b.arg(3) & 0xFF, k.flag);
    EXPECT_EQ(get_bytes(res + sn::kMatrix, 48), get_bytes(kCameraAim, 48));
    EXPECT_EQ(get_bytes(res + sn::kMatrix + 48, 12), get_bytes(kPoint, 12));
    EXPECT_EQ(get_bytes(res + sn::kPosition, 12), get_bytes(kPoint, 12));
    // Velocity: the cone about the direction to the camera, scaled by the speed, plus the boost.
    const float dx = -3.0f, dy = -4.0f, dz = 4.0f, n = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_FLOAT_EQ(RF32(e + se::kVelocity), (dx / n + 0.25f) * k.speed);
    EXPECT_FLOAT_EQ(RF32(e + se::kVelocity + 4), (dy / n) * k.speed + 4.0f);
    EXPECT_FLOAT_EQ(RF32(e + se::kVelocity + 8), (dz / n) * k.speed);
    EXPECT_EQ(float(cone.calls().back().farg(0)), 0.3f);
    EXPECT_EQ(attach.calls().back().arg(0), kOwner);
    EXPECT_EQ(attach.calls().back().arg(1), res);
    EXPECT_EQ(rgba.calls().back().arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(RS32(kSpawnPoolILive), live + 1);
  }
  // A texture that failed to load is not bound; the fragment still flies.
  const size_t b0 = bind.count();
  spawn(7);
  EXPECT_EQ(bind.count(), b0);
  EXPECT_EQ(RS32(entry(3) + se::kTexture), -1);
  EXPECT_EQ(RS32(kSpawnPoolILive), 3);
}

TEST_F(SpawnPoolITest, TwentySpawnsFillNineteenEntriesAndAFreedOneIsReusedFirst) {
  build();
  for (uint32_t n = 0; n < 20; ++n) spawn(n % 7);
  EXPECT_EQ(RS32(kSpawnPoolILive), 19);
  EXPECT_EQ(attach.count(), 19u);
  for (uint32_t i = 0; i < 19; ++i) EXPECT_EQ(attach.call(i).arg(1), kRecords + 0x100 * i);
  // The update frees entries 12 and 5.
  for (uint32_t i : {12u, 5u}) put_f32(entry(i) + se::kLife, 0.0f);
  W32(kSpawnPoolILive, 17);
  spawn(1);
  EXPECT_EQ(attach.calls().back().arg(1), kRecords + 0x100 * 5);
  spawn(1);
  EXPECT_EQ(attach.calls().back().arg(1), kRecords + 0x100 * 12);
  // A free entry while the live count says 19: refused.
  put_f32(entry(3) + se::kLife, 0.0f);
  const size_t a0 = attach.count();
  spawn(1);
  EXPECT_EQ(attach.count(), a0);
  EXPECT_EQ(RF32(entry(3) + se::kLife), 0.0f);
}

TEST_F(SpawnPoolITest, PlacersScatterFiveFragments) {
  struct Case {
    const char* what;
    bool second;
    float range;
    std::vector<int32_t> rands;
    uint32_t textures[5];
    float speeds[5];
    uint8_t flags[5];
  };
  const Case cases[] = {
      {"first set, range 10",
       false,
       10.0f,
       {9, 1, 10, 25, 4, 0, 7, 6},
       {0, 0, 1, 1, 2},
       {12, 3, 8, 7, 10},
       {1, 1, 1, 0, 0}},
      {"second set, range 1",
       true,
       1.0f,
       {5, 0, 6, 7, 8, 3, 9, 2},
       {5, 6, 4, 7, 3},
       {3, 3, 3, 3, 3},
       {0, 1, 1, 1, 0}},
      {"range below 1 gives the lowest speed",
       false,
       0.5f,
       {5, 1, 6, 7, 8, 0, 9, 1},
       {0, 0, 1, 1, 2},
       {3, 3, 3, 3, 3},
       {1, 1, 1, 0, 1}},
  };
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rands = k.rands;
    next_rand = 0;
    put_floats(kPoint, {1.0f, 20.0f, 2.0f});
    std::vector<float> ys;
    Fake watch(spawn_pool_i_spawn, [&](Ctx* x) { ys.push_back(RF32(x->r[4] + 4)); });
    if (k.second)
      spawn_pool_i_place_random_b(&c, kPoint, k.range);
    else
      spawn_pool_i_place_random(&c, kPoint, k.range);
    ASSERT_EQ(watch.count(), 5u);
    const float want_y[5] = {19.0f, 19.0f, 22.0f, 22.0f, 21.0f};
    for (uint32_t n = 0; n < 5; ++n) {
      SCOPED_TRACE(n);
      const FakeCall& f = watch.call(n);
      EXPECT_EQ(f.arg(0), k.textures[n]);
      EXPECT_EQ(f.arg(1), kPoint);
      EXPECT_EQ(f.arg(2) & 0xFF, k.flags[n]);
      EXPECT_EQ(float(f.farg(0)), k.speeds[n]);
      EXPECT_EQ(float(f.farg(1)), k.speeds[n]);
      EXPECT_EQ(ys[n], want_y[n]);
    }
    // Moved by the up step less twice the down step.
    EXPECT_EQ(RF32(kPoint + 4), 20.0f + 3.0f - 2.0f * 1.0f);
    EXPECT_EQ(next_rand, 8u);
  }
}
}  // namespace
