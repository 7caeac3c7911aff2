// The knock-off flight (0x8009F014-0x8009F74F).
#include "game/behaviours/knock_off_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_objects.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/system/scene_nodes.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ko = knock_off_object;

float urand(Ctx* c) { return float(crt::rand(c) & 0x7FFF); }
void add_f32(uint32_t a, float v) { WF32(a, RF32(a) + v); }

// The launch both hit routines make, after their cues, with their alternation word.
void launch(Ctx* c, uint32_t toggle) {
  // Takes its arguments from r3 to r6, so a caller must put them back after any call of its own.
  const uint32_t node = c->r[3], point = c->r[4], vector = c->r[5], object = c->r[6];
  GuestFrame fr(c, 16);
  const uint32_t line = fr.at(0);
  math::vec3_sub(c, line, point, math::kMainCamera + math::camera_record::kPosition);
  // The velocity starts at right angles to the line from the camera to the hit point. The toggle
  // switches between two axes, so successive hits through the same routine take different
  // directions; each hit routine passes its own word and alternates by itself.
  if (R32(toggle) == 1) {
    math::vec3_cross(c, object + ko::kVelocity, line, kImgReactionAxis);
    W32(toggle, 0);
  } else {
    math::vec3_cross(c, object + ko::kVelocity, line, math::kImgUnitY);
    W32(toggle, 1);
  }
  const float spread = K(kImgReactionRandomScale);
  const uint32_t v = object + ko::kVelocity;
  add_f32(v, urand(c) * spread * K(kImgWobbleAngle));
  // Replaces the y of the cross product, while x and z are only nudged, so the upward speed
  // doesn't depend on the chosen axis.
  WF32(v + 4, K(kImgLiftSpeed) + urand(c) * spread * K(kImgFlightTime));
  add_f32(v + 8, urand(c) * spread * K(kImgWobbleAngle));
  sys::memcpy_flush(c, object + ko::kSpinAxis, vector, 12);
  WF32(object + ko::kSpinAngle, K(kImgReactionZero));
  // The mask 5 keeps bits 0 and 2, so the random part is 0, 1, 4 or 5 and never 2 or 3.
  WF32(object + ko::kSpinSpeed, (float(crt::rand(c) & 5) + K(kImgLiftSpeed)) * K(kImgBlastAngle));
  const float rate = K(kImgKnockAngleRate);
  WF32(object + ko::kAngleRates, rate * float(crt::rand(c) & 0xFF));
  WF32(object + ko::kAngleRates + 4, rate * float(crt::rand(c) & 0xFF));
  WF32(object + ko::kDrag, K(kImgKnockDrag));
  WF32(object + ko::kAngleRates + 8, rate * float(crt::rand(c) & 0xFF));
  // The pointer is cleared together with the free, so no later test of the field can find a block
  // that is gone.
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) {
    sys::mem_free(c, shape, 4);
    W32(node + sn::kBlock, 0);
  }
  // A node hanging on an owner keeps its place and orientation in the world on its own.
  if (R32(node + sn::kOwner) != 0) {
    // The step rebuilds the matrix from position and angles, so both must hold world values once
    // the owner is gone; otherwise the node would jump on its first frame of flight.
    sys::object_unlink_from_owner(c, node);
    sys::memcpy_flush(c, node + sn::kPosition, node + sn::kWorldPosition, 12);
    math::mtx44_to_angles(c, node + sn::kMatrix, node + sn::kAngles);
  }
  WF32(object + ko::kHitValue, K(kImgKnockSpare));
  W32(object + group_object::kStepRoutine, knock_off_step.addr);
  // At 0 the flight lasts until the view test ends it; a value above 1 would end it on the next
  // step without that test.
  WF32(object + ko::kEndTest, K(kImgReactionZero));
  c->r[3] = 0;
}
}  // namespace

GUEST_FN(8009F014, 712, behaviours::knock_off_hit) {
  const uint32_t r3 = c->r[3], r4 = c->r[4], r5 = c->r[5], r6 = c->r[6];
  sound::sound_play_cue(c, kReactionCueBank, kKnockOffCue);
  sound::sound_play_cue(c, kReactionCueBank, kKnockOffCueB);
  // The cue calls may overwrite the argument registers that launch reads, so the saved values go
  // back first.
  c->r[3] = r3, c->r[4] = r4, c->r[5] = r5, c->r[6] = r6;
  launch(c, kKnockOffToggle);
}

GUEST_FN(8009F2DC, 688, behaviours::knock_off_hit_b) {
  const uint32_t r3 = c->r[3], r4 = c->r[4], r5 = c->r[5], r6 = c->r[6];
  sound::sound_play_cue(c, kReactionCueBank, kKnockOffCueB);
  c->r[3] = r3, c->r[4] = r4, c->r[5] = r5, c->r[6] = r6;
  launch(c, kKnockOffToggleB);
}

// Moves the node, rebuilds its matrix, then changes the speed for the next frame, so gravity and
// drag first show one step later. When the flight ends, it clears its own step routine.
GUEST_FN(8009F58C, 452, behaviours::knock_off_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const uint32_t v = object + ko::kVelocity;
  add_f32(node + sn::kPosition + 4, RF32(v + 4) * dt);
  add_f32(node + sn::kPosition, RF32(v) * dt);
  add_f32(node + sn::kPosition + 8, RF32(v + 8) * dt);
  // Starts the matrix afresh from the spin about the hit vector; the turn of the angles and
  // position is multiplied on below. The spin angle grows after its use, so the first frame shows
  // an angle of 0.
  math::mtx44_rotation_axis(c, node + sn::kMatrix, object + ko::kSpinAxis,
                            RF32(object + ko::kSpinAngle));
  add_f32(object + ko::kSpinAngle, RF32(object + ko::kSpinSpeed) * dt);
  for (uint32_t k = 0; k < 12; k += 4)
    add_f32(node + sn::kAngles + k, RF32(object + ko::kAngleRates + k) * dt);
  {
    GuestFrame fr(c, 64);
    const uint32_t turn = fr.at(0);
    math::mtx44_rotation_xyz(c, turn, node + sn::kPosition, node + sn::kAngles);
    math::mtx44_multiply(c, node + sn::kMatrix, node + sn::kMatrix, turn);
  }
  // Launch has unlinked the node from any owner, so its own position is also its world position.
  math::vec3_copy(node + sn::kWorldPosition, node + sn::kPosition);
  W32(node + sn::kBlock, math::shape_transform_to_world(c, node, 1));
  WF32(v + 4, RF32(v + 4) - K(kImgFlightGravity) * dt);
  // Applied once per step to all three parts, including the y just lowered by gravity; the factor
  // is not scaled by dt.
  math::vec3_scale(c, v, v, RF32(object + ko::kDrag));
  // The flight goes on only while the view test, widened by the mesh's radius, returns 0.
  if (!(RF32(object + ko::kEndTest) > K(kImgReactionOne))) {
    const float radius = RF32(R32(node + sn::kMesh) + mesh::mesh_object::kRadius);
    if (flow::view_depth_test(c, node + sn::kPosition, 0, radius) == 0) return;
  }
  // Marks the node as skipped, stops further steps and gives back the shape block renewed above,
  // so nothing of the flight stays allocated in that field.
  W32(node + sn::kFlags, R32(node + sn::kFlags) | sn::kFlagSkipped);
  W32(object + group_object::kStepRoutine, 0);
  if (const uint32_t shape = R32(node + sn::kBlock); shape != 0) sys::mem_free(c, shape, 4);
  W32(node + sn::kBlock, 0);
}
