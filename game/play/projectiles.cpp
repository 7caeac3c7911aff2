// Projectiles of the behaviour slots: the blast that ends a thrown projectile and the three
// per-frame flight routines. A flight ends by time, by contact or by coming near another
// behaviour or a pooled object; it then calls the slot's completion routine, which the spawner
// chose (the blast is one) and which frees the slot.
#include "game/play/projectiles.h"

#include "game/definitions/spawner.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/view_setup.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/play/player_events.h"
#include "game/play/projectile_camera.h"
#include "game/play/session_helpers.h"
#include "game/play/session_state.h"
#include "game/pools/behaviour_slots.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_states.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/system/resource_sets.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace play;

namespace {
namespace sl = pools::behaviour_slot;
namespace bs = pools::behaviour_slot;
namespace sn = sys::scene_node;
namespace mo = mesh::mesh_object;
namespace po = pools::pooled_object;
namespace ce = pools::candidate_entry;
namespace rse = sys::scene_node;

constexpr uint32_t kTranslation = sn::kMatrix + 48;  // row 3 of the node matrix
constexpr int32_t kShapeHeap = 4;
constexpr int32_t kLocalShapeKind = 1;  // a sphere of the mesh's radius
// The outgoing parameter word of spawner_spawn: the priority of the blast effect.
constexpr uint32_t kBlastPriority = 127;

uint32_t object_of(uint32_t slot) { return R32(slot + bs::kNode); }
float radius_of(uint32_t object) { return RF32(R32(object + sn::kMesh) + mo::kRadius); }

// Calls the slot's completion routine with the point, when it has one.
void finish(Ctx* c, uint32_t slot, uint32_t point) {
  const uint32_t routine = R32(slot + sl::kEndRoutine);
  if (routine != 0) call<void>(c, routine, point, slot);
}

// Turns the second and third angles by one spin step, each wrapped once past the wrap angle.
void spin(uint32_t object) {
  const float step = K(kImgSpinStep), wrap = K(kImgSpinWrap);
  for (uint32_t off : {sn::kAngles + 4, sn::kAngles + 8}) {
    float a = RF32(object + off) + step;
    WF32(object + off, a);
    if (a > wrap) WF32(object + off, a - wrap);
  }
}

// Frees the object's world shape, if any.
void drop_world_shape(Ctx* c, uint32_t object) {
  const uint32_t shape = R32(object + sn::kBlock);
  if (shape != 0) {
    sys::mem_free(c, shape, kShapeHeap);
    W32(object + sn::kBlock, 0);
  }
}

struct ScanLimits {
  uint32_t slot;           // f32 for other behaviours
  bool kind3_double;       // the kind-3 limit is a double
  uint32_t kind3, pooled;  // pooled objects of kind 3, of other kinds
};
constexpr ScanLimits kArcLimits{kImgArcSlotLimit, true, kImgArcKind3Limit, kImgArcPooledLimit};
constexpr ScanLimits kHomingLimits{kImgFlightLimit, false, kImgHomingKind3Limit,
                                   kImgHomingPooledLimit};

// Ends the flight when the object is near another live behaviour of a lower kind (at the
// first one found), or near an active pooled object that is not leaving (at each one found;
// a completion that freed the slot leaves nothing to call for the later ones).
void proximity_scan(Ctx* c, uint32_t slot, const ScanLimits& lim) {
  const uint32_t block = R32(pools::kBehaviourBlock);
  for (uint32_t i = 0; i < pools::behaviour_block::kSlotCount; ++i, irq_check(c)) {
    const uint32_t other = block + pools::behaviour_block::kSlots + bs::kSize * i;
    const int32_t kind = int32_t(R32(other + bs::kKind));
    if (kind == 0 || kind >= kProjectileKindLimit || other == slot) continue;
    const float d =
        math::vec3_distance_sq(c, object_of(slot) + sn::kPosition, object_of(other) + kTranslation);
    if (d <= K(lim.slot)) {
      finish(c, slot, object_of(slot) + sn::kPosition);
      return;
    }
  }
  for (uint32_t n = 0; n < pools::kPoolBCount; ++n, irq_check(c)) {
    const uint32_t p = R32(pools::kPoolBObjects + 4 * n);
    if (p == 0) continue;  // the pool is not set up
    const uint16_t flags = R16(p + po::kFlags);
    if ((flags & po::kFlagActive) == 0 || (flags & po::kFlagLeaving) != 0) continue;
    const float d = math::vec3_distance_sq(c, object_of(slot) + sn::kPosition,
                                           R32(p + po::kResource) + kTranslation);
    bool near;
    if (R32(p + po::kKind) == kProjectilePooledKind3)
      near = lim.kind3_double ? double(d) <= RF64(lim.kind3) : d <= K(lim.kind3);
    else
      near = d <= K(lim.pooled);
    if (near) finish(c, slot, object_of(slot) + sn::kPosition);
  }
}

// Position = start + (goal - start) x s.
void lerp_position(Ctx* c, uint32_t slot, uint32_t tmp, float s) {
  const uint32_t pos = object_of(slot) + sn::kPosition;
  math::vec3_sub(c, tmp, slot + sl::kGoal, slot + sl::kStart);
  math::vec3_scale(c, tmp, tmp, double(s));
  math::vec3_add(c, pos, slot + sl::kStart, tmp);
}

// Whether the object's sphere touches the world shape of a visible, unstarted element of the
// session's resource set; the contact point goes to `contact`. The object's local shape and
// world shape are built for the test only: both are freed and the old pointers put back.
bool contact_scan(Ctx* c, uint32_t object, uint32_t contact, uint32_t normal) {
  const uint32_t state = R32(kSessionState);
  if (state == 0) return false;
  const uint32_t set = R32(state + session_state::kResourceSet);
  if (set == 0) return false;  // no resource set loaded: nothing to hit
  const uint32_t count = R32(set + sys::resource_set::kElementCount);
  const uint32_t entries = R32(set + sys::resource_set::kElements);
  const uint32_t mesh = R32(object + sn::kMesh);
  for (uint32_t i = 0; i < count; ++i, irq_check(c)) {
    const uint32_t e = entries + rse::kSize * i;
    if ((R32(e + rse::kFlags) & rse::kFlagHidden) != 0) continue;
    const float r = RF32(R32(e + rse::kMesh) + mesh::mesh_object::kRadius);
    if ((flow::view_depth_test(c, e + rse::kWorldPosition, 0u, r) & 0xFF) == 1) continue;
    const uint32_t saved_local = R32(mesh + mo::kShape);
    W32(mesh + mo::kShape, mesh::object_shape_build(c, mesh, kLocalShapeKind, 0));
    const uint32_t saved_world = R32(object + sn::kBlock);
    W32(object + sn::kBlock, math::shape_transform_to_world(c, object, 0));
    const bool hit = math::shape_intersect(c, R32(object + sn::kBlock), R32(e + rse::kBlock),
                                           contact, normal, 0u) != 0;
    for (uint32_t slot_word : {mesh + mo::kShape, object + sn::kBlock}) {
      const uint32_t b = R32(slot_word);
      if (b != 0) sys::mem_free(c, b, kShapeHeap);
    }
    W32(mesh + mo::kShape, saved_local);
    W32(object + sn::kBlock, saved_world);
    if (hit) return true;
  }
  return false;
}
}  // namespace

GUEST_FN(800B5940, 656, play::projectile_blast_finish) {
  const uint32_t point = c->r[3], slot = c->r[4];
  const uint32_t object = object_of(slot);
  W32(object + sn::kFlags, R32(object + sn::kFlags) | kProjectileSpentFlag);
  drop_world_shape(c, object);

  WF32(slot + sl::kElapsed, K(kImgFlightRest));
  W32(slot + sl::kStep, 0);
  W32(slot + sl::kHitRoutine, 0);
  W32(slot + sl::kEndRoutine, 0);
  W32(slot + bs::kKind, 0);

  sound::sound_play_cue(c, kProjectileCueBank, kCueProjectileBlast);

  const float radius = radius_of(object);
  if ((flow::view_depth_test(c, object + sn::kPosition, 0u, radius) & 0xFF) != 0) return;

  effects::particle_spawn_cone_default(c, kBlastParticleKind, 0, point, kBlastConeAxis,
                                       kBlastParticleCount, K(kImgBlastConeA), K(kImgBlastConeB));
  const uint32_t name =
      int32_t(R32(pools::kLevelSetting)) > 0 ? kBlastDefinitionLevel : kBlastDefinitionPlain;
  {
    GuestFrame fr(c, 16);
    W32(fr.at(0), kBlastPriority);
    defs::spawner_spawn(c, 1, name, object + kTranslation, 0u, 0u, 0u, 255, 0u,
                        sgl_mul(K(kImgBlastSizeFactor), radius), K(kImgFlightLimit),
                        K(kImgBlastLifetime));
  }

  const uint32_t player = R32(slot + bs::kSpawnerWord);
  int32_t n = pools::candidate_positions_collect(c, point, kBlastMaskWide, kBlastFlagMask,
                                                 K(kImgBlastWideRadius));
  if (n > 0) {
    player_event_hub(c, player, n, 0);
    // The records are read as each is reached: the hop start may run a pick of its own.
    for (int32_t k = 0; k < n; ++k, irq_check(c)) {
      const uint32_t e = pools::kCandidateList + ce::kSize * uint32_t(k);
      if (int32_t(R32(e + ce::kSourceKind)) != ce::kSourcePooled) continue;
      const uint32_t index = R32(e + ce::kIndex);
      if (index >= pools::kPoolBCount) continue;  // not an entry of the pool
      pools::object_pool_b_aim(c, R32(pools::kPoolBObjects + 4 * index), point);
    }
  }
  n = pools::candidate_positions_collect(c, point, kBlastMaskNear, kBlastFlagMask,
                                         K(kImgBlastNearRadius));
  if (n > 0) player_event_hub(c, player, n, 0);
}

GUEST_FN(800B5BD0, 788, play::projectile_flight_ballistic) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const float elapsed = RF32(slot + sl::kElapsed) + dt;
  WF32(slot + sl::kElapsed, elapsed);
  const uint32_t object = object_of(slot);
  const uint32_t pos = object + sn::kPosition, vel = slot + sl::kVelocity;
  if (elapsed > K(kImgFlightLimit)) {
    finish(c, slot, pos);
    return;
  }
  for (uint32_t axis : {0u, 8u, 4u}) WF32(pos + axis, RF32(pos + axis) + RF32(vel + axis) * dt);
  WF32(vel + 4, RF32(vel + 4) + K(kImgGravity) * dt);

  GuestFrame fr(c, 32);
  const uint32_t contact = fr.at(0), normal = fr.at(16);
  if (contact_scan(c, object, contact, normal)) {
    WF32(vel + 4, RF32(vel + 4) * K(kImgBounceY));
    WF32(vel + 0, RF32(vel + 0) * K(kImgBounceXZ));
    WF32(vel + 8, RF32(vel + 8) * K(kImgBounceXZ));
    WF32(pos + 4, RF32(contact + math::contact_record::kPoint + 4) + radius_of(object));
    sound::sound_play_cue(c, kProjectileCueBank, kCueProjectileBounce);
  }

  spin(object);
  math::mtx44_rotation_xyz(c, object + sn::kMatrix, pos, object + sn::kAngles);
  // A new world shape each frame: the one of the last frame is freed first (it was lost).
  drop_world_shape(c, object);
  W32(object + sn::kBlock, math::shape_transform_to_world(c, object, 0));
}

GUEST_FN(800B5EE4, 744, play::projectile_flight_arc) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const float elapsed = RF32(slot + sl::kElapsed) + dt;
  WF32(slot + sl::kElapsed, elapsed);
  const float duration = RF32(slot + sl::kDuration);
  const float t = elapsed / duration;
  if (t > K(kImgFlightLimit)) {
    finish(c, slot, slot + sl::kGoal);
    return;
  }
  const uint32_t object = object_of(slot);
  const uint32_t pos = object + sn::kPosition;
  {
    GuestFrame fr(c, 16);
    lerp_position(c, slot, fr.at(0), t);
  }
  if (duration > K(kImgArcMinDuration)) {
    const float lift = (K(kImgFlightLimit) - t) * (K(kImgArcHeight) * t) * duration;
    WF32(pos + 4, RF32(pos + 4) + lift);
  }
  spin(object);
  math::mtx44_rotation_xyz(c, object + sn::kMatrix, pos, object + sn::kAngles);
  W32(object + sn::kBlock, math::shape_transform_to_world(c, object, 1));
  proximity_scan(c, slot, kArcLimits);
}

GUEST_FN(800B61CC, 880, play::projectile_flight_homing) {
  const uint32_t slot = c->r[3];
  const float dt = float(c->f[1][0]);
  const float elapsed = RF32(slot + sl::kElapsed) + dt;
  WF32(slot + sl::kElapsed, elapsed);
  const float t = elapsed / RF32(slot + sl::kDuration);
  if (t > K(kImgFlightLimit)) {
    finish(c, slot, slot + sl::kGoal);
    return;
  }
  const uint32_t object = object_of(slot);
  const uint32_t pos = object + sn::kPosition, m = object + sn::kMatrix;
  {
    GuestFrame fr(c, 80);
    const uint32_t dir = fr.at(0), r = fr.at(16);
    math::vec3_sub(c, dir, slot + sl::kGoal, pos);
    math::vec3_normalize(c, dir);
    math::mtx44_turn_toward(c, m, 0u, kHomingAxis, dir, 1);
    lerp_position(c, slot, dir, t * t);
    sys::memcpy_flush(c, object + kTranslation, pos, 12u);

    float angle = RF32(slot + sl::kRollBase) + K(kImgRollRate) * elapsed;
    if (!(RF32(slot + sl::kRollSide) > K(kImgFlightRest))) angle = -angle;
    math::mtx44_rotation_z(c, r, double(angle));
    float a =
        K(kImgWobbleAmplitude) * math::trig_sin(c, double(RF32(slot + sl::kWobbleSpeed) * elapsed));
    if (elapsed < K(kImgWobbleGrowTime)) a *= elapsed * K(kImgWobbleGrowth);
    math::vec3_scale(c, r + math::mtx44::at(3, 0), r + math::mtx44::at(1, 0), double(a));
    math::mtx44_multiply(c, m, m, r);
  }
  drop_world_shape(c, object);
  sys::memcpy_flush(c, pos, object + kTranslation, 12u);
  proximity_scan(c, slot, kHomingLimits);
}
