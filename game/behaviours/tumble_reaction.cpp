// The tumble reaction (0x8009FE10-0x800A0607): the aimed tumble hit, the per-frame tumble and
// the plain tumble hit; the burst and spark hits stand in their own files.
#include "game/behaviours/tumble_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/candidates.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace to = tumble_object;

// The result is a whole number from 0 to the mask, so a mask of 7 gives eight possible values,
// none negative.
float rand_masked(Ctx* c, int32_t mask) { return float(crt::rand(c) & mask); }

// Steps shared by every tumble hit once velocity, spin and offsets are set: both tips start at
// the node, the world shape goes, the object leaves the shot geometry for tumble_step, and its
// instance comes back at full brightness with the tumbling mesh flag.
void tumble_arm(Ctx* c, uint32_t node, uint32_t object, float offset_a, float offset_b) {
  // Until the first step both last-frame tips equal the node position, so that step's contact
  // tests run from the node out to each real tip.
  sys::memcpy_flush(c, object + to::kTipA, node + sn::kPosition, 12);
  sys::memcpy_flush(c, object + to::kTipB, node + sn::kPosition, 12);
  WF32(object + to::kOffsetA, offset_a);
  WF32(object + to::kOffsetB, offset_b);
  const uint32_t shape = R32(node + sn::kBlock);
  if (shape != 0) {
    sys::mem_free(c, shape, group_object::kHeap);
    // Clearing the pointer after the free keeps a later pass from freeing the same block again.
    W32(node + sn::kBlock, 0);
  }
  W32(object + group_object::kHitRoutine, 0);
  W32(object + group_object::kStepRoutine, tumble_step.addr);
  sys::instance_detach(c, node);
  mesh::mesh_set_brightness(c, R32(node + sn::kMesh), 255, 0);
  sys::instance_attach(c, R32(pools::kInstanceOwner), node);
  const uint32_t mesh = R32(node + sn::kMesh);
  const uint32_t flags = R32(mesh + ms::kFlags);
  // A mesh without the 0x80 bit keeps its flags; otherwise only the two bits change, for example
  // 0x83 becomes 0x103.
  if (flags & kTumbleMeshFlagCleared) {
    W32(mesh + ms::kFlags, (flags & ~kTumbleMeshFlagCleared) | kTumbleMeshFlagSet);
  }
}

// The body point at local (0, y, 0) carried by matrix m into out.
void tip_point(Ctx* c, uint32_t out, uint32_t local, float y, uint32_t m) {
  crt::memset(c, local, 0, 12);
  WF32(local + 4, y);
  math::mtx44_transform_point(c, out, local, m);
}
}  // namespace

// Neither the hit point nor the hit vector is taken, so the shot has no influence on the motion.
// The axis components are drawn as non-negative numbers, which keeps the spin axis in the positive
// octant before and after it is normalised.
void behaviours::tumble_knock_loose_random(Ctx* c, uint32_t node, uint32_t object) {
  WF32(object + to::kAxis, K(kImgKnockAngleRate) * rand_masked(c, 0xFF));
  WF32(object + to::kAxis + 4, K(kImgKnockAngleRate) * rand_masked(c, 0xFF));
  WF32(object + to::kAxis + 8, K(kImgKnockAngleRate) * rand_masked(c, 0xFF));
  math::vec3_normalize(c, object + to::kAxis);
  WF32(object + to::kAngle, K(kImgReactionZero));
  // With a draw of n this is n + 1 times the constant, so 0 still spins the object and 7 gives
  // eight times the slowest step.
  WF32(object + to::kSpinStep, rand_masked(c, 7) * K(kImgBossBarLeft) + K(kImgBossBarLeft));
  const uint32_t v = object + to::kVelocity;
  math::vec3_random_in_cone(c, v, pools::kCameraAxisZ, K(kImgTumbleLooseCone));
  // The cone only gives a direction; the horizontal components share one speed factor and the
  // vertical one has its own.
  WF32(v, RF32(v) * K(kImgTumbleLooseSpeed));
  WF32(v + 4, RF32(v + 4) * K(kImgToppleDuration));
  WF32(v + 8, RF32(v + 8) * K(kImgTumbleLooseSpeed));
  // The lifetime equals the limit below which tumble_step fades, so these objects start fading as
  // soon as frame time is taken off.
  WF32(object + to::kLife, K(kImgFlightTime));
  tumble_arm(c, node, object, K(kImgRockAmplitude), K(kImgTumbleLooseTipB));
}

// Builds the motion from the line between the camera and the hit point: the object flies roughly
// along that line and spins about an axis roughly across it. The hit vector in r5 is not used.
GUEST_FN(8009FE10, 552, behaviours::tumble_hit_aimed) {
  const uint32_t node = c->r[3], point = c->r[4], object = c->r[6];
  sound::sound_play_cue(c, kReactionCueBank, kToppleCue);
  sound::sound_play_cue(c, kReactionCueBank, kSwingCue);
  GuestFrame fr(c, 24);
  const uint32_t dir = fr.at(0), side = fr.at(12);
  math::vec3_sub(c, dir, point, pools::kCameraPosition);
  math::vec3_normalize(c, dir);
  // The cross product with the vertical unit vector gives a horizontal axis at right angles to the
  // shot, so the object rolls along its flight.
  math::vec3_cross(c, side, dir, math::kImgUnitY);
  math::vec3_random_in_cone(c, object + to::kAxis, side, K(kImgTumbleAxisCone));
  WF32(object + to::kAngle, K(kImgReactionZero));
  WF32(object + to::kSpinStep, rand_masked(c, 7) * K(kImgWobbleAngle) + K(kImgTumbleSpinBase));
  const uint32_t v = object + to::kVelocity;
  math::vec3_random_in_cone(c, v, dir, K(kImgTumbleAimCone));
  WF32(v, RF32(v) * K(kImgSwingDuration));
  const float k2 = rand_masked(c, 7);
  WF32(object + to::kLife, K(kImgLaunchLift));
  WF32(v + 8, RF32(v + 8) * K(kImgSwingDuration));
  // The vertical part from the cone is replaced, not scaled: the lift is the base speed plus 0 to
  // 7 steps, however steep the shot was.
  WF32(v + 4, K(kImgLiftSpeed) + k2 * K(kImgReactionHalf));
  tumble_arm(c, node, object, K(kImgTumbleAimTipA), K(kImgTumbleAimTipB));
  c->r[3] = 0;
}

// Works out the next pose in scratch memory, tests it for contact, and either commits it whole or
// drops it and bounces from the old pose.
GUEST_FN(800A0038, 936, behaviours::tumble_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float life = RF32(object + to::kLife) - dt;
  WF32(object + to::kLife, life);
  // Expiry takes the node out of display and clears the step routine, so this is the last call for
  // the object; the node itself is not freed here.
  if (life < K(kImgReactionZero)) {
    sys::instance_detach(c, node);
    W32(object + group_object::kStepRoutine, 0);
    return;
  }
  if (life < K(kImgFlightTime)) {
    // Only the low byte of the truncated product is used: 255 stays 255 but 256 would wrap to 0,
    // so the scale and the fade limit have to be changed together.
    const int32_t level = fctiwz(c, K(kImgTumbleFadeScale) * life);
    mesh::mesh_set_brightness(c, R32(node + sn::kMesh), uint8_t(level & 0xFF), 1);
  }
  GuestFrame fr(c, 64 + 4 * 12);
  const uint32_t rot = fr.at(0), p = fr.at(64), tip_a = fr.at(76), tip_b = fr.at(88);
  const uint32_t local = fr.at(100);
  const uint32_t pos = node + sn::kPosition, v = object + to::kVelocity;
  for (uint32_t k = 0; k < 12; k += 4) WF32(p + k, RF32(pos + k) + RF32(v + k) * dt);
  // The spin step is not multiplied by the frame time, so the spin speed follows the number of
  // frames, unlike the flight.
  const float t = RF32(object + to::kAngle) + RF32(object + to::kSpinStep);
  math::mtx44_rotation_axis(c, rot, object + to::kAxis, t);
  // The translation sits at byte 48 of the matrix; with it in place the tips come out as world
  // points, p plus the turned offset.
  math::vec3_copy(rot + 48, p);
  tip_point(c, tip_a, local, RF32(object + to::kOffsetA), rot);
  tip_point(c, tip_b, local, RF32(object + to::kOffsetB), rot);

  // Both tips and the centre are tested from their last position to the new one. The first contact
  // ends the chain, so no later test runs before the bounce reads kNearestPoint and
  // kNearestVector.
  const bool contact =
      pools::candidate_position_pick(c, object + to::kTipA, tip_a, kTumbleContactMask, 0) != 0 ||
      pools::candidate_position_pick(c, object + to::kTipB, tip_b, kTumbleContactMask, 0) != 0 ||
      pools::candidate_position_pick(c, pos, p, kTumbleContactMask, 0) != 0;
  if (!contact) {
    sys::memcpy_flush(c, node + sn::kMatrix, rot, 64);
    sys::memcpy_flush(c, pos, p, 12);
    sys::memcpy_flush(c, object + to::kTipA, tip_a, 12);
    sys::memcpy_flush(c, object + to::kTipB, tip_b, 12);
    WF32(object + to::kAngle, t);
    // Gravity is applied after the move, so it first shows in the next frame's position.
    WF32(v + 4, RF32(v + 4) - K(kImgFlightGravity) * dt);
    return;
  }
  // A bounce: damped spin and speed, the velocity turned off the surface that was met, and the
  // step taken from the old position; no gravity in this frame.
  const float step = RF32(object + to::kSpinStep) * K(kImgTumbleSpinDamp);
  WF32(object + to::kSpinStep, step);
  WF32(object + to::kAngle, RF32(object + to::kAngle) + step);
  // Normalising leaves only the direction in v, so the old length has to be kept here to restore
  // the speed after the turn. A speed of 10 comes back as 10 times the bounce factor.
  const float speed = math::vec3_normalize_length(c, v);
  math::vec3_plane_direction(c, v, pos, kNearestPoint, kNearestVector);
  math::vec3_scale(c, v, v, K(kImgTumbleBounce) * speed);
  for (uint32_t k = 0; k < 12; k += 4) WF32(pos + k, RF32(pos + k) + RF32(v + k) * dt);
  math::mtx44_rotation_axis(c, node + sn::kMatrix, object + to::kAxis, RF32(object + to::kAngle));
  math::vec3_copy(node + sn::kWorldPosition, pos);
  // The tips are rebuilt from the bounced matrix so that the next contact test starts where the
  // object now is.
  tip_point(c, object + to::kTipA, local, RF32(object + to::kOffsetA), node + sn::kMatrix);
  tip_point(c, object + to::kTipB, local, RF32(object + to::kOffsetB), node + sn::kMatrix);
}

GUEST_FN(800A03E0, 552, behaviours::tumble_hit) {
  const uint32_t node = c->r[3], object = c->r[6];
  tumble_knock_loose_random(c, node, object);
  sound::sound_play_cue(c, kReactionCueBank, kCueTumble);
  c->r[3] = 0;
}
