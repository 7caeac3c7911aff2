// The topple and spin-hop reactions (0x8009F750-0x8009FE0F).
#include "game/behaviours/topple_spin_hop.h"

#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace to = topple_object;
namespace sh = spin_hop_object;

// The bounds record mesh_compute_bounds fills: min and max of x, y, z.
inline constexpr uint32_t kMinX = 0, kMaxX = 4, kMaxY = 12, kMinZ = 16, kMaxZ = 20;
// The same heap number must be given to the allocation and to the free.
inline constexpr int32_t kScratchHeap = 7;

// Frees the node's world-space shape and clears the pointer, so a repeated call finds 0 and does
// nothing. topple_step relies on this when it calls on every frame.
void drop_world_shape(Ctx* c, uint32_t node) {
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
    sys::mem_free(c, shape, 4);
    W32(node + sn::kBlock, 0);
  }
}
void put3(uint32_t a, float x, float y, float z) {
  WF32(a, x);
  WF32(a + 4, y);
  WF32(a + 8, z);
}
}  // namespace

// Picks a top corner as the pivot, moves the mesh so that the corner becomes its origin, and works
// out the axis and resting angle for topple_step. The mesh and the node's position must change by
// the same offset, or the object would jump.
GUEST_FN(8009F750, 796, behaviours::topple_hit) {
  const uint32_t node = c->r[3], point = c->r[4], vector = c->r[5], object = c->r[6];
  c->r[3] = 0;
  const uint32_t mesh = R32(node + sn::kMesh);
  const uint32_t count = R16(mesh + ms::kVertexCount);
  // A failed allocation returns 0 before anything is changed, so the object keeps its hit routine
  // and can be hit again.
  const uint32_t scratch = sys::mem_alloc(c, count * 12, kScratchHeap);
  if (scratch == 0) return;
  GuestFrame fr(c, 96);
  const uint32_t box = fr.at(0), a = fr.at(24), z = fr.at(36), a0 = fr.at(48), z0 = fr.at(60);
  const uint32_t r = fr.at(72);
  // The result is a single byte in a wider register, so the upper bits are masked off before the
  // test.
  if ((mesh::mesh_compute_bounds(c, mesh, box) & 0xFF) == 0)
    sys::debug_print(c, kToppleNoBounds, mesh);
  const float zero = K(kImgReactionZero);
  // The two top corners diagonally across the box, picked by the shot's direction.
  const bool x_min_first = math::vec3_dot(c, vector, math::kImgCameraHeadingRef) > zero;
  const bool z_max_first = math::vec3_dot(c, vector, math::kImgTurnFixedAxis) > zero;
  const float top = RF32(box + kMaxY);
  // With x from -1 to 1, z from -2 to 2 and both flags true, a is (-1, top, 2) and z is (1, top,
  // -2).
  put3(a, RF32(box + (x_min_first ? kMinX : kMaxX)), top,
       RF32(box + (z_max_first ? kMaxZ : kMinZ)));
  put3(z, RF32(box + (x_min_first ? kMaxX : kMinX)), top,
       RF32(box + (z_max_first ? kMinZ : kMaxZ)));
  // a and z are about to be transformed so that they can be compared with the hit point. The
  // copies stay in mesh coordinates, which the vertex shift below needs.
  math::vec3_copy(a0, a);
  math::vec3_copy(z0, z);
  math::mtx44_transform_point(c, z, z, node + sn::kMatrix);
  math::mtx44_transform_point(c, a, a, node + sn::kMatrix);
  // Squared distances are enough, since they are just compared with each other.
  const float dz = math::vec3_distance_sq(c, z, point);
  const float da = math::vec3_distance_sq(c, a, point);
  // The pivot is the corner farther from the hit.
  const uint32_t q = da > dz ? a0 : z0;
  // Scales the pivot in x and z and leaves it at the top height. With equal distances z0 is the
  // corner used.
  WF32(q, RF32(q) * K(kImgTopplePivotScale));
  WF32(q + 8, RF32(q + 8) * K(kImgTopplePivotScale));
  const uint32_t vertices = R32(mesh + ms::kVertices);
  // Every vertex is made relative to the pivot: with a pivot of (1, 2, -1), a vertex at (1, 2, 0)
  // becomes (0, 0, 1).
  for (uint32_t i = 0; i < count; ++i) {
    math::vec3_sub(c, vertices + 12 * i, vertices + 12 * i, q);
    irq_check(c);
  }
  W8(mesh + ms::kVerticesCopied, 1);
  math::vec3_add(c, node + sn::kPosition, node + sn::kPosition, q);
  math::mtx44_translation(c, node + sn::kMatrix, RF32(node + sn::kPosition),
                          RF32(node + sn::kPosition + 4), RF32(node + sn::kPosition + 8));
  // r points from the pivot back to the old mesh origin. Its cross product with the fixed axis
  // gives a hinge at right angles to both.
  put3(r, -RF32(q), -RF32(q + 4), -RF32(q + 8));
  math::vec3_normalize(c, r);
  math::vec3_cross(c, object + to::kAxis, r, kImgReactionAxis);
  // The argument is the pivot's height divided by its distance from the old origin: a pivot of (3,
  // 4, 0) gives 0.8.
  WF32(object + to::kFinalAngle, math::trig_arc_lookup(c, -RF32(r + 4)));
  WF32(object + to::kAngle, zero);
  WF32(object + to::kClock, zero);
  drop_world_shape(c, node);
  sys::mem_free(c, scratch, kScratchHeap);
  // With no hit routine left, the topple runs once and is not restarted by further shots.
  W32(object + group_object::kHitRoutine, 0);
  W32(object + group_object::kStepRoutine, topple_step.addr);
  WF32(object + to::kTurn, zero);
  sound::sound_play_cue(c, kReactionCueBank, kToppleCue);
  c->r[3] = 0;
}

// Returns 0 while a hop is running and 1 when it starts one. spin_hop_step clears the busy flag at
// the end, so the object can then be hit again.
GUEST_FN(8009FA6C, 176, behaviours::spin_hop_hit) {
  const uint32_t node = c->r[3], vector = c->r[5], object = c->r[6];
  c->r[3] = 0;
  if (RS8(object + sh::kBusy) == 1) return;
  const float zero = K(kImgReactionZero);
  WF32(object + sh::kClock, zero);
  WF32(object + sh::kTurn, zero);
  WF32(object + sh::kRock, zero);
  W8(object + sh::kBusy, 1);
  // The mesh itself is replaced here, not just its texture. The partner field stays the same, so
  // later hits set the same mesh again.
  W32(node + sn::kMesh, R32(object + group_object::kPartnerMesh));
  W32(object + group_object::kStepRoutine, spin_hop_step.addr);
  effects::particle_spawn_cone_default(c, 1, 0, node + sn::kPosition, vector, 30, K(kImgRockRate),
                                       K(kImgHopBurstAngle));
  sound::sound_play_cue(c, kReactionCueBank, kSwingCue);
  c->r[3] = 1;
}

// Combines a rocking about z, a turn about y and a hop whose height follows the rocking; k shrinks
// both the rocking and the turn as time passes.
GUEST_FN(8009FB1C, 408, behaviours::spin_hop_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + sh::kClock) + dt;
  WF32(object + sh::kClock, t);
  const float k = K(kImgReactionOne) - K(kImgReactionHalf) * t;
  // The routine removes itself but does not return, so the last frame still writes a full pose.
  if (t >= K(kImgFlightTime)) {
    W32(object + group_object::kStepRoutine, 0);
    W8(object + sh::kBusy, 0);
  }
  WF32(object + sh::kRock, k * K(kImgRockAmplitude) * math::trig_sin(c, t * K(kImgRockRate)));
  // The absolute sine keeps this between 0 and 1 and makes it zero when the object is upright, so
  // a full rock to both sides gives two hops.
  const float s = std::fabs(math::trig_sin(c, RF32(object + sh::kRock)));
  // The turn advances per call, scaled by k but not by dt. A single subtraction keeps it below a
  // full turn as long as one step is smaller than that.
  float turn = RF32(object + sh::kTurn) + k * K(kImgHopTurnRate);
  if (turn >= K(kImgReactionFullTurn)) turn = turn - K(kImgReactionFullTurn);
  WF32(object + sh::kTurn, turn);
  WF32(object + sh::kHop, K(kImgHopHeight) * s);
  math::mtx44_identity(c, node + sn::kMatrix);
  WF32(node + sn::kWorldPosition + 4, RF32(object + sh::kHop) + K(kImgHopBase));
  {
    GuestFrame fr(c, 96);
    const uint32_t angles = fr.at(0), origin = fr.at(16), turn_m = fr.at(32);
    put3(angles, K(kImgReactionZero), RF32(object + sh::kTurn), RF32(object + sh::kRock));
    // The origin is zeroed so that the matrix carries the rotation without an offset.
    crt::memset(c, origin, 0, 12);
    math::mtx44_rotation_xyz_ordered(c, turn_m, origin, angles);
    math::mtx44_multiply(c, node + sn::kMatrix, node + sn::kMatrix, turn_m);
  }
  const uint32_t w = node + sn::kWorldPosition, p = node + sn::kPosition;
  WF32(w, RF32(w) + RF32(p));
  // The base added above cancels here, leaving the node's height plus the hop: a hop of 0.5, a
  // base of 10 and a position of 3 give 10.5 - 7 = 3.5.
  WF32(w + 4, RF32(w + 4) + (RF32(p + 4) - K(kImgHopBase)));
  WF32(w + 8, RF32(w + 8) + RF32(p + 8));
}

// The angle starts at zero, swings past the resting angle and closes in on it as the overshoot
// shrinks.
GUEST_FN(8009FCB4, 348, behaviours::topple_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + to::kClock) + dt;
  WF32(object + to::kClock, t);
  const float final_angle = RF32(object + to::kFinalAngle);
  // The last frame stores the resting angle itself, so the end pose does not depend on where the
  // frame times fell.
  if (t >= K(kImgToppleDuration)) {
    W32(object + group_object::kStepRoutine, 0);
    WF32(object + to::kAngle, final_angle);
  } else {
    // At t = 0 the overshoot equals the resting angle and the cosine is 1, so the angle is 0. With
    // a duration of 2, the cosine reaching -1 at t = 0.5 gives 1.75 times the resting angle.
    const float overshoot = (K(kImgReactionOne) - t / K(kImgToppleDuration)) * final_angle;
    WF32(object + to::kAngle,
         final_angle - overshoot * math::trig_cos(c, t * K(kImgReactionFullTurn)));
  }
  math::mtx44_rotation_axis(c, node + sn::kMatrix, object + to::kAxis, RF32(object + to::kAngle));
  const float step = K(kImgToppleTurnStep);
  const float turn = RF32(object + to::kTurn);
  // The turn grows by a full step per call at first and later by a step scaled with the time left,
  // so it slows towards the end: with 0.4 left it adds 0.4 of a step.
  WF32(object + to::kTurn,
       t < K(kImgLiftSpeed) ? turn + step : turn + (K(kImgToppleDuration) - t) * step);
  {
    GuestFrame fr(c, 64);
    const uint32_t spin = fr.at(0);
    math::mtx44_rotation_y(c, spin, RF32(object + to::kTurn));
    // The turn about y is multiplied in after the tilt; swapping the two would give a different
    // pose.
    math::mtx44_multiply(c, node + sn::kMatrix, node + sn::kMatrix, spin);
  }
  math::vec3_copy(node + sn::kWorldPosition, node + sn::kPosition);
  // The shape is dropped on every frame, so one built since the hit does not linger in an outdated
  // pose.
  drop_world_shape(c, node);
}
