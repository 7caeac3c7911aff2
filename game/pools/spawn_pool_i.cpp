// Spawn pool I: builds, stops and releases the nineteen fragment entries, spawns one fragment
// into the first free entry, and scatters five at once around a point.
#include "game/pools/spawn_pool_i.h"

#include <cmath>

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
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

namespace {
namespace se = pools::spawn_pool_i_entry;
namespace sn = sys::scene_node;

// Guest address of entry i; callers keep i below kSpawnPoolICount, since nothing here checks it.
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
  int32_t n = fctiwz(c, double(range));
  if (n < 1) n = 1;
  // A range of 4.7 truncates to n = 4, so a rand result of 10 gives 10 % 4 + 3 = 5.
  auto speed = [&] { return float(crt::rand(c) % n + 3); };
  auto spawn = [&](uint32_t k, uint8_t flag, float s) {
    // One drawn number serves as both launch speed and spin, so faster fragments also turn faster.
    pools::spawn_pool_i_spawn(c, textures[k], point, flag, s, s);
  };
  // The caller's point itself is moved: down for fragments 0 and 1, up for 2 and 3, down again for
  // 4. It is not put back, so it ends one up step minus two down steps from where it began. Each
  // spawn copies the point into its entry, so later moves leave earlier fragments alone.
  WF32(point + 4, RF32(point + 4) - K(pools::kImgSpawnIDown));
  // The speed is drawn before the flag in a statement of its own. Both come from rand, and C++
  // does not fix the order in which call arguments are evaluated.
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

// Gives each entry its own record, mesh and world shape once; spawns then reuse them.
GUEST_FN(80019724, 556, pools::spawn_pool_i_init) {
  for (uint32_t i = 0; i < pools::kSpawnPoolICount; ++i) {
    const uint32_t e = entry(i);
    // This also wipes the record pointer, so spawn_pool_i_release has to run before a second init
    // or the old records can no longer be reached.
    mem_fill(e, 0, se::kSize);
    const uint32_t res = sys::resource_alloc_init(c);
    W32(e + se::kResource, res);
    // Entry 7 gets class 1, entry 9 gets 2 + 4 = 6 and entry 18 gets 2 + 3 = 5, so the class stays
    // within the seven sizes.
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
  // The returned indices are dropped here; a spawn resolves its name again to get the index.
  for (uint32_t k = 0; k < pools::kSpawnPoolITextureCount; ++k)
    sys::file_name_resolve(c, texture_name(k));
}

// Clearing the pointer makes a repeated release skip the entry and makes a spawn that picks it
// return early.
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

// For each live entry the steps run in order: age, collide, change frame, move, fade, rebuild the
// world shape. Ageing and movement use the frame time, while collisions, spin damping and frame
// changes wait for a tick of the shared clock.
GUEST_FN(80019A18, 1612, pools::spawn_pool_i_update) {
  const float dt = float(c->f[1][0]);
  const float k0 = K(pools::kImgSpawnIFree);
  float timer = RF32(pools::kSpawnPoolITickClock) + dt;
  bool physics = false, advance = false;
  if (timer >= K(pools::kImgSpawnIPeriod)) {
    // At most one period is taken off per call and the rest carries over: a clock at 2.5 periods
    // ticks once and keeps 1.5, so the next call ticks as well.
    timer = timer - K(pools::kImgSpawnIPeriod);
    physics = advance = true;
  }
  WF32(pools::kSpawnPoolITickClock, timer);
  GuestFrame f(c, 48);
  const uint32_t contact = f.at(0), normal = f.at(16), unused = f.at(32);
  for (uint32_t i = 0; i < pools::kSpawnPoolICount; ++i) {
    const uint32_t e = entry(i);
    const uint32_t node = R32(e + se::kResource);
    float life = RF32(e + se::kLife);
    if (life != k0) {
      life = life - dt;
      if (life <= k0) {
        // Life is set to the exact marker because spawn_pool_i_spawn finds a free entry by
        // equality.
        life = k0;
        W32(pools::kSpawnPoolILive, R32(pools::kSpawnPoolILive) - 1);
        sys::instance_detach(c, node);
      }
      WF32(e + se::kLife, life);
    }
    if (!(life > k0)) continue;
    const uint32_t mesh = R32(node + sn::kMesh);
    const uint32_t vel = e + se::kVelocity;
    float vy = RF32(vel + 4);
    // A vertical speed equal to k0 means the piece is at rest: it loses its spin, and the movement
    // step further down skips it.
    if (vy == k0) {
      advance = false;
      WF32(e + se::kSpin, k0);
    } else if (physics && std::fabs(double(vy)) <= RF64(pools::kImgSpawnIRestSpeed)) {
      advance = false;
      WF32(e + se::kSpin, RF32(e + se::kSpin) * K(pools::kImgSpawnISpinDamping));
    } else if (physics) {
      // Test a fresh world shape of the piece against the visible stage nodes.
      const uint32_t kept_shape = R32(node + sn::kBlock);
      const uint32_t kept_data = R32(mesh + mesh::mesh_object::kShape);
      const uint32_t data = mesh::object_shape_build(c, mesh, 1, 0);
      W32(mesh + mesh::mesh_object::kShape, data);
      const uint32_t world = math::shape_transform_to_world(c, node, 0u);
      W32(node + sn::kBlock, world);
      bool hit = false;
      const uint32_t set = R32(R32(play::kSessionState) + play::session_state::kResourceSet);
      const uint32_t n = set != 0 ? R32(set + sys::resource_set::kElementCount) : 0;
      const uint32_t nodes = set != 0 ? R32(set + sys::resource_set::kElements) : 0;
      // The search ends at the first hit, so contact and normal belong to that one node. Without a
      // resource set n is 0 and nothing is hit.
      for (uint32_t k = 0; k < n && nodes != 0 && !hit; ++k) {
        const uint32_t s = nodes + sn::kSize * k;
        if ((R32(s + sn::kFlags) & 0x10) != 0) continue;
        const float r = RF32(R32(s + sn::kMesh) + mesh::mesh_object::kRadius);
        if (flow::view_depth_test(c, s + sn::kMatrix + 48, 0u, r) == 1) continue;
        hit = math::shape_intersect(c, world, R32(s + sn::kBlock), contact, normal, unused) != 0;
        irq_check(c);
      }
      sys::mem_free(c, world, 4);
      sys::mem_free(c, data, 4);
      W32(node + sn::kBlock, kept_shape);
      W32(mesh + mesh::mesh_object::kShape, kept_data);
      if (hit) {
        float v[3] = {RF32(vel), RF32(vel + 4), RF32(vel + 8)};
        // This is the sum of the absolute components, not the vector's length: (1, -2, 0.5) gives
        // 3.5.
        const float s = std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
        if (double(s) < RF64(pools::kImgSpawnIStopSpeed)) {
          for (int k = 0; k < 3; ++k) v[k] = RF32(defs::kSubdefRangeValues + 4 * k);
        } else if (s > k0) {
          const float radius = RF32(mesh + mesh::mesh_object::kRadius);
          for (int axis : {1, 0, 2}) {
            const float nk = RF32(normal + 4 * axis);
            // Only an axis whose normal and velocity components multiply to less than k0 is
            // changed; the others keep their speed and position.
            if (nk == k0 || !(nk * v[axis] < k0)) continue;
            // The vertical speed is scaled from its current value, but a side speed is replaced by
            // one derived from the launch speed in kSpeed.
            if (axis == 1)
              v[1] = v[1] * K(pools::kImgSpawnIBounce);
            else
              v[axis] = K(pools::kImgSpawnIPush) * nk * RF32(e + se::kSpeed);
            const uint32_t p = node + sn::kPosition + 4 * axis;
            const float pos = RF32(p);
            // The sum comes to contact plus radius: with contact 2, radius 0.5 and position 2.1
            // the result is 2.5.
            WF32(p, pos + (radius - (pos - RF32(contact + 4 * axis))));
          }
        }
        for (int k = 0; k < 3; ++k) WF32(vel + 4 * k, v[k]);
      }
    }
    if (advance) {
      const int32_t index = int32_t(R32(e + se::kTexture));
      const uint32_t record = sys::kFrameAnimationTable + sys::media_record::kSize * index;
      const int32_t frame = int32_t(R32(e + se::kFrame));
      // The current frame is handed over before the stored number steps on; with 4 frames, 3 is
      // followed by 0.
      sys::movie_texture_release_if_set(c, mesh, record, uint32_t(frame),
                                        int8_t(R8(e + se::kFlag)));
      const int32_t count = int32_t(R32(record + sys::media_record::kFrameCount));
      // A record without frames would divide by zero: its piece stays on frame 0.
      W32(e + se::kFrame, count != 0 ? uint32_t((frame + 1) % count) : 0u);
    }
    // Read again because a bounce may have rewritten the velocity.
    vy = RF32(vel + 4);
    if (life <= K(pools::kImgSpawnIMoveLife) && vy != k0) {
      // Gravity changes the speed before the position uses it: speed 2, gravity -10 and a step of
      // 0.1 give speed 1 and a rise of 0.1.
      vy = vy + K(pools::kImgSpawnIGravity) * dt;
      WF32(vel + 4, vy);
      const uint32_t view = math::kMainCamera + math::camera_record::kAim;
      for (uint32_t k = 0; k < 64; k += 4) W32(node + sn::kMatrix + k, R32(view + k));
      GuestFrame m(c, 64);
      // The angle is remaining life times spin, not a running total, so damping the spin also
      // shifts the current angle.
      math::mtx44_rotation_z(c, m.at(0), double(life * RF32(e + se::kSpin)));
      math::mtx44_multiply(c, node + sn::kMatrix, m.at(0), view);
      for (int k = 0; k < 3; ++k) {
        const uint32_t p = node + sn::kPosition + 4 * k;
        WF32(p, RF32(p) + RF32(vel + 4 * k) * dt);
      }
      // The matrix was rebuilt from the camera's, so its translation has to be restored from
      // kPosition, which holds the real position.
      math::vec3_copy(node + sn::kMatrix + 48, node + sn::kPosition);
    }
    // The placers use this same constant as their upward step, so changing it alters both the fade
    // and the scatter.
    if (life <= K(pools::kImgSpawnIUp)) {
      const int32_t level = fctiwz(c, double(life * K(pools::kImgSpawnIFadeScale)));
      mesh::mesh_set_brightness(c, mesh, uint8_t(level), 0);
    }
    W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1u));
    irq_check(c);
  }
}

// Takes the first free entry and resets its state for a new flight. When the pool is full the
// request is dropped without any sign to the caller.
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
  math::vec3_copy(e + se::kOrigin, point);
  // An even random number keeps the spin as given; an odd one multiplies it by the sign factor.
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
  // Position and matrix translation must agree from the start, as the whole camera matrix was just
  // copied over the latter.
  for (uint32_t k = 0; k < 12; k += 4) {
    W32(res + sn::kPosition + k, R32(e + se::kOrigin + k));
    W32(res + sn::kMatrix + 48 + k, R32(e + se::kOrigin + k));
  }
  GuestFrame fr(c, 16);
  const uint32_t d = fr.at(0), velocity = e + se::kVelocity;
  // The cone's axis is the unit vector from the spawn point to the camera.
  math::vec3_sub(c, d, pools::kCameraPosition, e + se::kOrigin);
  math::vec3_normalize(c, d);
  math::vec3_random_in_cone(c, velocity, d, double(K(pools::kImgSpawnICone)));
  math::vec3_scale(c, velocity, velocity, double(speed));
  WF32(e + se::kSpeed, speed);
  // The boost is added after scaling, so it does not grow with the speed and is not part of the
  // stored kSpeed.
  WF32(velocity + 4, RF32(velocity + 4) + K(pools::kImgSpawnIBoost));
  W32(res + sn::kBlock, math::shape_transform_to_world(c, res, 1));
  sys::instance_attach(c, R32(pools::kInstanceOwner), res);
  // The entry's last flight may have left its mesh faded, so the colour is set back to full.
  mesh::mesh_set_rgba(c, m, 0xFFFFFFFFu);
  // Balanced by the update when the life runs out, or by the stop hook, which zeroes the count.
  W32(pools::kSpawnPoolILive, R32(pools::kSpawnPoolILive) + 1);
}

GUEST_FN(8001A31C, 632, pools::spawn_pool_i_place_random) {
  // Textures in launch order: both 0s leave from the first lowered height, both 1s from the raised
  // one and 2 from the last.
  static constexpr uint32_t kTextures[5] = {0, 0, 1, 1, 2};
  place(c, c->r[3], float(c->f[1][0]), kTextures);
}

GUEST_FN(8001A594, 632, pools::spawn_pool_i_place_random_b) {
  // This set uses textures 3 to 7 once each, so the two placers share none.
  static constexpr uint32_t kTextures[5] = {5, 6, 4, 7, 3};
  place(c, c->r[3], float(c->f[1][0]), kTextures);
}
