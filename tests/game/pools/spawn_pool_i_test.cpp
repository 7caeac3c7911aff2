#include "game/pools/spawn_pool_i.h"

#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/definitions/subdefs.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/play/session_helpers.h"
#include "game/play/session_state.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/pools/session_hooks.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "game/system/resource_records.h"
#include "game/system/resource_sets.h"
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
  W32(entry(kSpawnPoolICount) + se::kResource, 0x80790000u);  // past the table: no entry
  spawn_pool_i_release(&c);
  EXPECT_EQ(R32(entry(kSpawnPoolICount) + se::kResource), 0x80790000u);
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
    EXPECT_EQ(get_bytes(res + sn::kMatrix + 60, 4), get_bytes(kCameraAim + 60, 4));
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
  // The first and the last record of the table are bound; a handle past it is not.
  for (const auto& [handle, bound] :
       {std::pair{0, true}, std::pair{127, true}, std::pair{128, false}}) {
    SCOPED_TRACE(handle);
    textures["frag6"] = handle;
    const size_t before = bind.count();
    spawn(6);
    ASSERT_EQ(bind.count() - before, bound ? 1u : 0u);
    if (bound) {
      EXPECT_EQ(bind.calls().back().arg(1),
                sys::kFrameAnimationTable + sys::media_record::kSize * uint32_t(handle));
    }
  }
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
  // Every entry flying and the live count below 19: the words past the table are no entries.
  put_f32(entry(3) + se::kLife, 1.0f);
  W32(kSpawnPoolILive, 17);
  put_f32(entry(kSpawnPoolICount) + se::kLife, 1.0f);
  put_f32(entry(kSpawnPoolICount + 1) + se::kLife, 0.0f);
  put_u32(entry(kSpawnPoolICount + 1) + se::kResource, R32(entry(0) + se::kResource));
  spawn(1);
  EXPECT_EQ(attach.count(), a0);
  EXPECT_EQ(RF32(entry(kSpawnPoolICount + 1) + se::kLife), 0.0f);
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
// ---- The per-frame walk ----------------------------------------------------------------------

constexpr uint32_t kWalkNodes = 0x80760000u;   // piece nodes, 0x100 apart
constexpr uint32_t kWalkMeshes = 0x80770000u;  // piece meshes, 0x100 apart
constexpr uint32_t kStage = 0x80780000u, kStageNodes = 0x80781000u, kSession = 0x80782000u;

class SpawnPoolIWalkTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgSpawnIFree, 0.0f);
    put_f32(kImgSpawnIPeriod, 0.1f);
    put_f64(kImgSpawnIRestSpeed, 0.01);
    put_f32(kImgSpawnISpinDamping, 0.5f);
    put_f64(kImgSpawnIStopSpeed, 0.05);
    put_f32(kImgSpawnIBounce, -0.5f);
    put_f32(kImgSpawnIPush, 2.0f);
    put_f32(kImgSpawnIMoveLife, 3.0f);
    put_f32(kImgSpawnIGravity, -10.0f);
    put_f32(kImgSpawnIUp, 1.0f);
    put_f32(kImgSpawnIFadeScale, 100.0f);
    put_floats(defs::kSubdefRangeValues, {0.0f, 0.0f, 0.0f});
    put_u32(play::kSessionState, kSession);
    put_u32(kSession + play::session_state::kResourceSet, kStage);
    put_u32(kStage + sys::resource_set::kElementCount, 0);
    put_u32(kStage + sys::resource_set::kElements, kStageNodes);
    put_u32(kSpawnPoolITickClock, 0);
    put_u32(kSpawnPoolILive, 5);
    for (uint32_t i = 0; i < kSpawnPoolICount; ++i) {
      put_f32(entry(i) + se::kLife, 0.0f);
      put_u32(entry(i) + se::kResource, kWalkNodes + 0x100 * i);
      put_u32(kWalkNodes + 0x100 * i + sn::kMesh, kWalkMeshes + 0x100 * i);
      put_f32(kWalkMeshes + 0x100 * i + mesh::mesh_object::kRadius, 0.5f);
      put_u32(kWalkMeshes + 0x100 * i + mesh::mesh_object::kShape, 0xAAAA0000u + i);
      put_u32(kWalkNodes + 0x100 * i + sn::kBlock, 0xBBBB0000u + i);
    }
    put_u32(
        sys::kFrameAnimationTable + sys::media_record::kSize * 2 + sys::media_record::kFrameCount,
        4);
  }
  uint32_t entry(uint32_t i) const { return kSpawnPoolI + se::kSize * i; }
  uint32_t node(uint32_t i) const { return kWalkNodes + 0x100 * i; }
  void piece(uint32_t i, float life, std::array<float, 3> v, float spin = 0.25f) {
    put_f32(entry(i) + se::kLife, life);
    put_floats(entry(i) + se::kVelocity, {v[0], v[1], v[2]});
    put_f32(entry(i) + se::kSpin, spin);
    put_f32(entry(i) + se::kSpeed, 3.0f);
    put_u32(entry(i) + se::kTexture, 2);
    put_u32(entry(i) + se::kFrame, 3);
    put_u8(entry(i) + se::kFlag, 0xFE);
    put_floats(node(i) + sn::kPosition, {1.0f, 2.0f, 3.0f});
  }
  void step(float dt) { spawn_pool_i_update(&c, dt); }

  Fake detach{sys::instance_detach};
  Fake build{mesh::object_shape_build, [](Ctx* k) { k->r[3] = 0x80790000u; }};
  uint32_t worlds = 0;
  Fake world{math::shape_transform_to_world,
             [this](Ctx* k) { k->r[3] = 0x807A0000u + 0x10 * worlds++ + k->r[4]; }};
  Fake view{flow::view_depth_test, [this](Ctx* k) { k->r[3] = outside.count(k->r[3]) ? 1u : 0u; }};
  std::set<uint32_t> outside;
  // Contact at `contact` with the normal `touch` on the stage node whose shape is `touched`.
  uint32_t touched = 0;
  std::array<float, 3> touch{0.0f, 1.0f, 0.0f}, contact{0.0f, 1.0f, 0.0f};
  Fake solve{math::shape_intersect, [this](Ctx* k) {
               if (k->r[4] != touched) {
                 k->r[3] = 0;
                 return;
               }
               put_floats(k->r[5], {contact[0], contact[1], contact[2]});
               put_floats(k->r[6], {touch[0], touch[1], touch[2]});
               k->r[3] = 1;
             }};
  Fake free_{sys::mem_free};
  Fake movie{sys::movie_texture_release_if_set};
  Fake rot{math::mtx44_rotation_z};
  Fake mul{math::mtx44_multiply};
  Fake bright{mesh::mesh_set_brightness};
};

TEST_F(SpawnPoolIWalkTest, TimerGivesAtMostOneStepPerCall) {
  piece(0, 5.0f, {0.0f, 1.0f, 0.0f});  // flying, above the move life: no motion
  struct Case {
    float dt, timer_after;
    bool stepped;
  };
  const Case cases[] = {
      {0.05f, 0.05f, false}, {0.04f, 0.09f, false}, {0.5f, 0.49f, true}, {0.0f, 0.39f, true}};
  for (const Case& k : cases) {
    const size_t frames = movie.count(), builds = build.count();
    step(k.dt);
    EXPECT_NEAR(RF32(kSpawnPoolITickClock), k.timer_after, 1e-6) << k.dt;
    EXPECT_EQ(movie.count() - frames, k.stepped ? 1u : 0u) << k.dt;
    EXPECT_EQ(build.count() - builds, k.stepped ? 1u : 0u) << k.dt;
  }
}

TEST_F(SpawnPoolIWalkTest, LifeRunsOutOnceAndReleases) {
  piece(0, 0.5f, {0.0f, 1.0f, 0.0f});
  piece(1, 0.2f, {0.0f, 1.0f, 0.0f});
  piece(2, 0.3f, {0.0f, 1.0f, 0.0f});
  step(0.3f);  // entry 1 runs out past zero, entry 2 exactly on it
  EXPECT_EQ(RF32(entry(0) + se::kLife), 0.5f - 0.3f);
  EXPECT_EQ(RF32(entry(1) + se::kLife), 0.0f);
  EXPECT_EQ(RF32(entry(2) + se::kLife), 0.0f);
  EXPECT_EQ(R32(kSpawnPoolILive), 3u);
  ASSERT_EQ(detach.count(), 2u);
  EXPECT_EQ(detach.call(0).arg(0), node(1));
  EXPECT_EQ(detach.call(1).arg(0), node(2));
  // Only the live piece moved and got a new world shape.
  EXPECT_EQ(RF32(node(1) + sn::kPosition + 4), 2.0f);
  EXPECT_EQ(R32(node(1) + sn::kBlock), 0xBBBB0001u);
  EXPECT_EQ(world.count(), 2u);  // the test shape and the refresh of entry 0
  step(0.3f);
  EXPECT_EQ(detach.count(), 3u);
  EXPECT_EQ(R32(kSpawnPoolILive), 2u);
  step(0.3f);  // free entries stay free
  EXPECT_EQ(detach.count(), 3u);
  // The last of the nineteen entries runs out too.
  piece(kSpawnPoolICount - 1, 0.2f, {0.0f, 1.0f, 0.0f});
  // The words past the table are no entry, though they look like one running out.
  put_f32(entry(kSpawnPoolICount) + se::kLife, 0.2f);
  put_u32(entry(kSpawnPoolICount) + se::kResource, node(0));
  step(0.3f);
  EXPECT_EQ(detach.count(), 4u);
  EXPECT_EQ(detach.calls().back().arg(0), node(kSpawnPoolICount - 1));
  EXPECT_EQ(RF32(entry(kSpawnPoolICount) + se::kLife), 0.2f);
}

// A step of 0.3: each product is rounded to single before it is used (1 + single(-3.7f x 0.3f),
// 2 + single(-10 x 0.3f), the spin single(0.7f x 0.7f) and the fade single(0.7f x 100) = 70,
// 69.999999 in double).
TEST_F(SpawnPoolIWalkTest, MotionFadeAndAnimation) {
  piece(0, 1.0f, {-3.7f, 2.0f, -4.0f}, 0.7f);
  put_u32(math::kMainCamera + math::camera_record::kAim + 60, 0x3F800000u);
  put_f32(node(0) + sn::kPosition + 12, 5.0f);  // the word after the position
  step(0.3f);
  // The view is copied whole, to its last word; only the position's three words move.
  EXPECT_EQ(R32(node(0) + sn::kMatrix + 60), 0x3F800000u);
  EXPECT_EQ(RF32(node(0) + sn::kPosition + 12), 5.0f);
  const float life = 1.0f - 0.3f;
  // Animation: frame 3 shown, then 0 (of 4).
  ASSERT_EQ(movie.count(), 1u);
  EXPECT_EQ(movie.call(0).arg(0), kWalkMeshes);
  EXPECT_EQ(movie.call(0).arg(1), sys::kFrameAnimationTable + sys::media_record::kSize * 2);
  EXPECT_EQ(movie.call(0).arg(2), 3u);
  EXPECT_EQ(int32_t(movie.call(0).arg(3)), -2);
  EXPECT_EQ(R32(entry(0) + se::kFrame), 0u);
  // Gravity, then the move along the new velocity.
  const float vy = 2.0f + -10.0f * 0.3f;
  EXPECT_EQ(RF32(entry(0) + se::kVelocity + 4), vy);
  const std::vector<float> pos{1.0f + -3.7f * 0.3f, 2.0f + vy * 0.3f, 3.0f + -4.0f * 0.3f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(RF32(node(0) + sn::kPosition + 4 * k), pos[k]);
    EXPECT_EQ(RF32(node(0) + sn::kMatrix + 48 + 4 * k), pos[k]);
  }
  ASSERT_EQ(rot.count(), 1u);
  EXPECT_EQ(rot.call(0).farg(0), double(life * 0.7f));
  ASSERT_EQ(mul.count(), 1u);
  EXPECT_EQ(mul.call(0).arg(0), node(0) + sn::kMatrix);
  EXPECT_EQ(mul.call(0).arg(1), rot.call(0).arg(0));
  EXPECT_EQ(mul.call(0).arg(2), math::kMainCamera + math::camera_record::kAim);
  ASSERT_EQ(bright.count(), 1u);
  EXPECT_EQ(bright.call(0).arg(1), 70u);
  EXPECT_EQ(R32(node(0) + sn::kBlock),
            world.calls().back().arg(0) == node(0) ? 0x807A0000u + 0x10 * (worlds - 1) + 1 : 0u);
  EXPECT_EQ(world.calls().back().arg(1), 1u);
}

// A life that reaches the move life exactly moves; one that reaches the fade's start exactly
// fades.
TEST_F(SpawnPoolIWalkTest, MotionAndFadeStartAtTheirLimits) {
  piece(0, 3.5f, {0.0f, 1.0f, 0.0f});
  piece(1, 1.5f, {0.0f, 1.0f, 0.0f});
  step(0.5f);
  EXPECT_EQ(rot.count(), 2u);
  ASSERT_EQ(bright.count(), 1u);
  EXPECT_EQ(bright.call(0).arg(0), kWalkMeshes + 0x100);
}

TEST_F(SpawnPoolIWalkTest, RestingPieceStopsLaterAnimation) {
  piece(0, 5.0f, {0.0f, 1.0f, 0.0f});
  piece(1, 5.0f, {0.0f, 0.0f, 0.0f}, 0.75f);  // rests
  piece(2, 5.0f, {0.0f, 1.0f, 0.0f});
  piece(3, 5.0f, {0.0f, 0.005f, 0.0f}, 0.75f);  // exactly at the rest speed
  put_f64(kImgSpawnIRestSpeed, double(0.005f));
  step(0.1f);
  ASSERT_EQ(movie.count(), 1u);
  EXPECT_EQ(movie.call(0).arg(0), kWalkMeshes);
  EXPECT_EQ(RF32(entry(1) + se::kSpin), 0.0f);
  EXPECT_EQ(RF32(entry(3) + se::kSpin), 0.375f);
  EXPECT_EQ(build.count(), 2u);  // entries 0 and 2 are tested against the stage
}

TEST_F(SpawnPoolIWalkTest, BouncesOffTheStage) {
  struct Case {
    std::array<float, 3> v, normal;
    std::array<float, 3> want_v, want_pos;
    const char* what;
  };
  // A radius of 0.3 and a push of 1.3: the wall's push is single(1.3f x -0.7f) x 3 (grouped the
  // other way or in double an ulp less). The contact (1/3, 1.1, 0) puts the piece back at
  // 1 + (0.3f - (1 - 1/3)) = 0x3F222223 and 2 + (0.3f - (2 - 1.1f)) = 0x3FB33334 (an ulp less
  // when the position's own terms are summed first).
  put_f32(kWalkMeshes + mesh::mesh_object::kRadius, 0.3f);
  put_f32(kImgSpawnIPush, 1.3f);
  contact = {1.0f / 3.0f, 1.1f, 0.0f};
  const Case cases[] = {
      {{1.0f, -2.0f, 0.5f},
       {0.0f, 1.0f, 0.0f},
       {1.0f, 1.0f, 0.5f},
       {1.0f, std::bit_cast<float>(0x3FB33334u), 3.0f},
       "floor"},
      {{1.0f, -2.0f, 0.5f},
       {-0.7f, 0.0f, 0.0f},
       {std::bit_cast<float>(0xC02EB852u), -2.0f, 0.5f},
       {std::bit_cast<float>(0x3F222223u), 2.0f, 3.0f},
       "wall"},
      // The normal times the velocity underflows to -0 in single: not heading into the floor.
      {{1.0f, -0.02f, 0.5f},
       {0.0f, 1e-44f, 0.0f},
       {1.0f, -0.02f, 0.5f},
       {1.0f, 2.0f, 3.0f},
       "an approach too slight for single"},
      {{1.0f, 2.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.5f}, {1.0f, 2.0f, 3.0f}, "away"},
      {{0.0f, -2.0f, 0.5f},
       {-1.0f, 0.0f, 0.0f},
       {0.0f, -2.0f, 0.5f},
       {1.0f, 2.0f, 3.0f},
       "along the wall"},
      {{0.01f, -0.02f, 0.01f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, "stop"},
      // (0.002f + 0.03f) + 0.018f is 0.049999997, under the stop speed of 0.05; summed from the
      // right it is 0.050000001 and the piece would bounce.
      {{0.002f, -0.03f, 0.018f},
       {0.0f, 1.0f, 0.0f},
       {0.0f, 0.0f, 0.0f},
       {1.0f, 2.0f, 3.0f},
       "stop at a speed just under the limit"},
  };
  // Three stage nodes: hidden, outside the view, and the one touched.
  put_u32(kStage + sys::resource_set::kElementCount, 3);
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t s = kStageNodes + sn::kSize * k;
    put_u32(s + sn::kFlags, k == 0 ? 0x10u : 0u);
    put_u32(s + sn::kMesh, kWalkMeshes);
    put_u32(s + sn::kBlock, 0x807B0000u + k);
  }
  outside.insert(kStageNodes + sn::kSize + sn::kMatrix + 48);
  touched = 0x807B0002u;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    piece(0, 5.0f, k.v);
    touch = k.normal;
    put_u32(kSpawnPoolITickClock, 0);
    const size_t frees = free_.count(), views = view.count();
    step(0.1f);
    EXPECT_EQ(view.count() - views, 2u);  // the hidden node takes no view test
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(RF32(entry(0) + se::kVelocity + 4 * i), k.want_v[i]) << i;
      EXPECT_EQ(RF32(node(0) + sn::kPosition + 4 * i), k.want_pos[i]) << i;
    }
    ASSERT_EQ(free_.count() - frees, 2u);
    EXPECT_EQ(free_.calls()[frees].arg(1), 4u);
    EXPECT_EQ(free_.calls()[frees + 1].arg(0), 0x80790000u);
    // The kept shapes are back in place.
    EXPECT_EQ(R32(kWalkMeshes + mesh::mesh_object::kShape), 0xAAAA0000u);
  }
  // A speed of exactly the stop speed still bounces.
  put_f64(kImgSpawnIStopSpeed, double((0.01f + 0.02f) + 0.01f));
  piece(0, 5.0f, {0.01f, -0.02f, 0.01f});
  touch = {0.0f, 1.0f, 0.0f};
  put_u32(kSpawnPoolITickClock, 0);
  step(0.1f);
  EXPECT_EQ(RF32(entry(0) + se::kVelocity + 4), -0.02f * -0.5f);
  // A speed equal to the image's zero (the free marker, made 0.0625 here) and not under the stop
  // speed is not pushed back: the velocity stays.
  put_f32(kImgSpawnIFree, 0.0625f);
  put_f64(kImgSpawnIStopSpeed, 0.0625);
  piece(0, 5.0f, {0.015625f, -0.03125f, 0.015625f});
  put_u32(kSpawnPoolITickClock, 0);
  step(0.1f);
  EXPECT_EQ(RF32(entry(0) + se::kVelocity + 4), -0.03125f);
}
}  // namespace
