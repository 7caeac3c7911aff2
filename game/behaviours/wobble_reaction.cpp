// The wobble (0x800A2178-0x800A2F63).
#include "game/behaviours/wobble_reaction.h"

#include "game/behaviours/knock_off_reaction.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/shove_reaction.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/sound/sound_facade.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace wo = wobble_object;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;

// A whole number from 0 to 32767; the callers scale it with kImgReactionRandomScale.
float urand(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
}  // namespace

// A hit during a running wobble restarts the clock but keeps the lean and turn gathered so far.
// The lean stops at its limit, while the turn grows by one fixed step per hit without one.
GUEST_FN(800A2178, 1284, behaviours::wobble_hit) {
  const uint32_t node = c->r[3], object = c->r[6];
  const float step = K(kImgWobbleStep);
  WF32(object + wo::kClock, K(kImgReactionZero));
  WF32(object + wo::kTurn, RF32(object + wo::kTurn) + step);
  // If the scaled random number is 0.5, the lean grows by 1.5 steps.
  float lean = step * urand(c) * K(kImgReactionRandomScale) + step + RF32(object + wo::kLean);
  if (lean > K(kImgWobbleLeanMax)) lean = K(kImgWobbleLeanMax);
  WF32(object + wo::kLean, lean);
  {
    GuestFrame fr(c, 80);
    const uint32_t q = fr.at(0), turn = fr.at(16);
    math::vec3_sub(c, q, kViewPoint, node + sn::kPosition);
    // The axis is horizontal and across the line of sight, then swung about the vertical by a
    // random angle so that hits from one spot do not all lean the same way.
    math::vec3_cross(c, object + wo::kLeanAxis, q, math::kImgUnitY);
    const float angle =
        urand(c) * K(kImgReactionRandomScale) * K(kImgWobbleAngle) + K(kImgWobbleAngle);
    math::mtx44_rotation_y(c, turn, angle);
    math::mtx44_transform_point(c, object + wo::kLeanAxis, object + wo::kLeanAxis, turn);
  }
  // A step with zero frame time poses the object at once and leaves the clock at its start.
  wobble_step(c, node, object, K(kImgReactionZero));
  refresh_node_tree(c, node);
  W32(object + group_object::kStepRoutine, wobble_step.addr);
  sound::sound_play_cue(c, kReactionCueBank, kToppleCue);
  sound::sound_play_cue(c, kReactionCueBank, kKnockOffCue);
  c->r[3] = 0;
}

GUEST_FN(800A267C, 2280, behaviours::wobble_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + wo::kClock);
  const float span = K(kImgSpawnSize);
  // The end leaves the last pose in place and clears only the step routine, so the hit routine
  // stays available.
  if (!(t < span)) {
    refresh_node_tree(c, node);
    W32(object + group_object::kStepRoutine, 0);
    return;
  }
  // The amplitude falls in a straight line: with a span of 4 it is 3 at time 1 and 1 at time 3.
  // Both angles swing around their stored values, which this routine does not change.
  const float g = span - t;
  const float swing = float(RF64(kImgWobbleSwing) * crt::sine(c, double(t * K(kImgWindowCloseA))));
  const float lean = RF32(object + wo::kLean) + g * swing;
  const float rock = float(RF64(kImgWobbleRock) *
                           crt::sine(c, double(K(kImgReactionOne) + K(kImgFirstSpinRate) * t)));
  const float turn = RF32(object + wo::kTurn) + g * rock;
  {
    const float zero = K(kImgReactionZero);
    const float h = RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
    const uint32_t mtx = node + sn::kMatrix;
    GuestFrame fr(c, 64);
    const uint32_t mm = fr.at(0);
    // The matrix is rebuilt from the node's position and angles every frame, so nothing
    // accumulates. Shifting by h before the rotations and by -h after them puts the pivot h below
    // the origin: with h = 2 the point (0, -2, 0) stays put while the origin swings.
    math::mtx44_identity(c, mtx);
    math::mtx44_translation(c, mtx, zero, h, zero);
    math::mtx44_rotation_axis(c, mm, math::kImgUnitY, turn);
    math::mtx44_multiply(c, mtx, mtx, mm);
    math::mtx44_rotation_axis(c, mm, object + wo::kLeanAxis, lean);
    math::mtx44_multiply(c, mtx, mtx, mm);
    math::mtx44_identity(c, mm);
    math::mtx44_translation(c, mm, zero, -h, zero);
    math::mtx44_multiply(c, mtx, mtx, mm);
    math::mtx44_rotation_xyz(c, mm, node + sn::kPosition, node + sn::kAngles);
    math::mtx44_multiply(c, mtx, mtx, mm);
  }
  if (const uint32_t child = R32(node + sn::kFirstChild); child != 0)
    math::node_tree_walk(c, child);
  refresh_node_tree(c, node);
  WF32(object + wo::kClock, t + dt);
}
