// Spawn pool I: builds, stops and releases the nineteen fragment entries, spawns one fragment
// into the first free entry, and scatters five at once around a point.
#include "game/pools/spawn_pool_i.h"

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
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace se = pools::spawn_pool_i_entry;
namespace sn = sys::scene_node;

float K(uint32_t a) { return RF32(a); }
uint32_t entry(uint32_t i) { return pools::kSpawnPoolI + se::kSize * i; }
uint32_t texture_name(uint32_t k) {
  return pools::kSpawnPoolINames + pools::kSpawnPoolINameSize * k;
}

// Size class of entry i: 0, 1, 2 repeating for the first nine, then 2 + (i mod 5).
int32_t size_class(uint32_t i) { return i < 9 ? int32_t(i % 3) : int32_t(2 + i % 5); }

// Five fragments around the point with the given texture numbers; speeds 3 .. n + 2 for the
// truncated speed range n.
void place(Ctx* c, uint32_t point, float range, const uint32_t (&textures)[5]) {
  // A range below 1 would divide by zero: it gives every fragment the lowest speed.
  int32_t n = fctiw(c, double(range), true);
  if (n < 1) n = 1;
  auto speed = [&] { return float(crt::rand(c) % n + 3); };
  auto spawn = [&](uint32_t k, uint8_t flag, float s) {
    pools::spawn_pool_i_spawn(c, textures[k], point, flag, s, s);
  };
  WF32(point + 4, RF32(point + 4) - K(pools::kImgSpawnIDown));
  float s = speed();
  spawn(0, uint8_t(crt::rand(c) & 1), s);
  spawn(1, 1, speed());
  WF32(point + 4, RF32(point + 4) + K(pools::kImgSpawnIUp));
  spawn(2, 1, speed());
  s = speed();
  spawn(3, uint8_t(crt::rand(c) & 1), s);
  WF32(point + 4, RF32(point + 4) - K(pools::kImgSpawnIDown));
  s = speed();
  spawn(4, uint8_t(crt::rand(c) & 1), s);
}
}  // namespace

GUEST_FN(80019724, 556, pools::spawn_pool_i_init) {
  for (uint32_t i = 0; i < pools::kSpawnPoolICount; ++i) {
    const uint32_t e = entry(i);
    mem_fill(e, 0, se::kSize);
    const uint32_t res = sys::resource_alloc_init(c);
    W32(e + se::kResource, res);
    const int32_t cls = size_class(i);
    W32(e + se::kSizeClass, uint32_t(cls));
    // A record that could not be allocated leaves the entry without a mesh; spawns skip it.
    if (res == 0) continue;
    const uint32_t m = mesh::mesh_generate(c, pools::kSpawnPoolIMeshName, 64, 64, 1, 0u, 0,
                                           RF32(pools::kSpawnPoolISizes + 4 * uint32_t(cls)));
    W32(res + sn::kMesh, m);
    if (m != 0) {
      W32(m + pools::kSpawnPoolIMeshShape, mesh::object_shape_build(c, m, 4, 1));
      W32(m + pools::kSpawnPoolIMeshFlags, pools::kSpawnPoolIMeshFlagsValue);
    }
    W32(res + sn::kBlock, math::shape_transform_to_world(c, res, 1));
    irq_check(c);
  }
  for (uint32_t k = 0; k < pools::kSpawnPoolITextureCount; ++k)
    sys::file_name_resolve(c, texture_name(k));
}

GUEST_FN(80019950, 108, pools::spawn_pool_i_release) {
  for (uint32_t i = 0; i < pools::kSpawnPoolICount; ++i) {
    const uint32_t e = entry(i);
    if (const uint32_t res = R32(e + se::kResource); res != 0) {
      sys::resource_release(c, res, 1);
      W32(e + se::kResource, 0);
    }
  }
}

GUEST_FN(800199BC, 92, pools::spawn_pool_i_stop) {
  // The entries are also marked free: the update would otherwise count each one down again
  // when its life ran out, taking the cleared live count below zero.
  const uint32_t free_marker = R32(pools::kImgSpawnIFree);
  for (uint32_t i = 0; i < pools::kSpawnPoolICount; ++i) {
    sys::instance_detach(c, R32(entry(i) + se::kResource));
    W32(entry(i) + se::kLife, free_marker);
  }
  W32(pools::kSpawnPoolILive, 0);
}

GUEST_FN(8001A064, 696, pools::spawn_pool_i_spawn) {
  const uint32_t tex_no = c->r[3], point = c->r[4];
  const uint8_t flag = uint8_t(c->r[5]);
  const float speed = float(c->f[1][0]), spin = float(c->f[2][0]);
  const float free_marker = K(pools::kImgSpawnIFree);
  uint32_t i = 0;
  while (i < pools::kSpawnPoolICount && RF32(entry(i) + se::kLife) != free_marker) ++i;
  if (i == pools::kSpawnPoolICount) return;
  if (RS32(pools::kSpawnPoolILive) >= int32_t(pools::kSpawnPoolICount)) return;
  const uint32_t e = entry(i);
  const uint32_t res = R32(e + se::kResource);
  // An entry whose record could not be built at init has nothing to fly.
  if (res == 0) return;
  WF32(e + se::kLife, K(pools::kImgSpawnILife));
  W32(e + se::kFrame, 0);
  const int32_t texture = sys::file_name_resolve(c, texture_name(tex_no));
  W32(e + se::kTexture, uint32_t(texture));
  for (uint32_t k = 0; k < 12; k += 4) W32(e + se::kOrigin + k, R32(point + k));
  const float s = (crt::rand(c) & 1) == 0 ? spin : spin * K(pools::kImgSpawnISpinSign);
  WF32(e + se::kSpin, s);
  W8(e + se::kFlag, flag);
  const uint32_t m = R32(res + sn::kMesh);
  // A texture that could not be loaded (-1) is not bound: the table has no record for it.
  if (texture >= 0 && uint32_t(texture) < sys::kFrameAnimationCount)
    sys::movie_texture_release_if_set(
        c, m, sys::kFrameAnimationTable + sys::media_record::kSize * uint32_t(texture), 0u,
        int8_t(flag));
  for (uint32_t k = 0; k < 64; k += 4) W32(res + sn::kMatrix + k, R32(pools::kCameraAim + k));
  for (uint32_t k = 0; k < 12; k += 4) {
    W32(res + sn::kPosition + k, R32(e + se::kOrigin + k));
    W32(res + sn::kMatrix + 48 + k, R32(e + se::kOrigin + k));
  }
  GuestFrame fr(c, 16);
  const uint32_t d = fr.at(0), velocity = e + se::kVelocity;
  math::vec3_sub(c, d, pools::kCameraPosition, e + se::kOrigin);
  math::vec3_normalize(c, d);
  math::vec3_random_in_cone(c, velocity, d, double(K(pools::kImgSpawnICone)));
  math::vec3_scale(c, velocity, velocity, double(speed));
  WF32(e + se::kSpeed, speed);
  WF32(velocity + 4, RF32(velocity + 4) + K(pools::kImgSpawnIBoost));
  W32(res + sn::kBlock, math::shape_transform_to_world(c, res, 1));
  sys::instance_attach(c, R32(pools::kInstanceOwner), res);
  mesh::mesh_set_rgba(c, m, 0xFFFFFFFFu);
  W32(pools::kSpawnPoolILive, R32(pools::kSpawnPoolILive) + 1);
}

GUEST_FN(8001A31C, 632, pools::spawn_pool_i_place_random) {
  static constexpr uint32_t kTextures[5] = {0, 0, 1, 1, 2};
  place(c, c->r[3], float(c->f[1][0]), kTextures);
}

GUEST_FN(8001A594, 632, pools::spawn_pool_i_place_random_b) {
  static constexpr uint32_t kTextures[5] = {5, 6, 4, 7, 3};
  place(c, c->r[3], float(c->f[1][0]), kTextures);
}
