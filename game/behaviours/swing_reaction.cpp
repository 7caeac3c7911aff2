// The swing reaction (0x8009D68C-0x8009D873): the hit routine moves the mesh's pivot to its
// highest vertex and installs the per-frame routine that swings the node about that pivot.
#include "game/behaviours/swing_reaction.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/math/matrix.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/mesh/mesh_objects.h"
#include "game/sound/sound_facade.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "runtime/irq.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace sw = swing_object;
}  // namespace

// Measures the highest vertex, shifts the mesh so that this height becomes y = 0, and raises the
// node by the same amount. swing_step can then rotate about the node's origin and have the object
// hang from its top.
GUEST_FN(8009D68C, 284, behaviours::swing_hit) {
  const uint32_t node = c->r[3], direction = c->r[5], object = c->r[6];
  c->r[3] = 0;
  // A clock above zero means that a swing is running. swing_step parks it at the minus-one
  // constant when done, which lets the next hit in.
  if (RF32(object + sw::kClock) > K(kImgReactionZero)) return;
  const uint32_t mesh = R32(node + sn::kMesh);
  const uint32_t count = R16(mesh + ms::kVertexCount);
  const uint32_t vertices = R32(mesh + ms::kVertices);
  // The start value must lie below every vertex, or it would itself be taken as the top.
  float top = K(kImgSwingTopStart);
  for (uint32_t i = 0; i < count; ++i) {
    const float y = RF32(vertices + 12 * i + 4);
    if (y > top) top = y;
    irq_check(c);
  }
  // Vertices at heights 2 and 5 become -3 and 0 while the node goes up by 5, so the object stays
  // where it was. A later hit measures a top of 0 and shifts nothing, provided the start value is
  // negative.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t y = vertices + 12 * i + 4;
    WF32(y, RF32(y) - top);
    irq_check(c);
  }
  W8(mesh + ms::kVerticesCopied, 1);
  WF32(node + sn::kPosition + 4, RF32(node + sn::kPosition + 4) + top);
  WF32(node + sn::kWorldPosition + 4, RF32(node + sn::kWorldPosition + 4) + top);
  // The axis is at right angles to both the shot and the fixed axis, so the object swings along
  // the shot.
  math::vec3_cross(c, object + sw::kAxis, direction, kImgReactionAxis);
  math::vec3_normalize(c, object + sw::kAxis);
  WF32(object + sw::kClock, K(kImgReactionZero));
  WF32(object + sw::kHitValue, K(kImgReactionZero));
  W32(object + group_object::kStepRoutine, swing_step.addr);
  sound::sound_play_cue(c, kReactionCueBank, kSwingCue);
  c->r[3] = 0;
}

// The routine stays installed after the swing. From then on the parked clock plus a short frame
// time is still below zero, so each call parks it again and leaves the matrix alone.
GUEST_FN(8009D7A8, 204, behaviours::swing_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float t = RF32(object + sw::kClock) + dt;
  WF32(object + sw::kClock, t);
  if (t > K(kImgSwingDuration) || t < K(kImgReactionZero)) {
    WF32(object + sw::kClock, K(kImgReactionMinusOne));
    return;
  }
  // The amplitude falls in a straight line to zero at the end of the duration. The cosine starts
  // at 1, so the swing begins near full deflection rather than from rest.
  const float decay = (K(kImgReactionOne) - t / K(kImgSwingDuration)) * K(kImgSwingAmplitude);
  const float angle = decay * math::trig_cos(c, t * K(kImgReactionFullTurn));
  // The matrix is built from the swing alone, without the node's own angles. The rotation comes
  // first and the translation is multiplied in after it, which keeps the pivot fixed at the node's
  // position.
  math::mtx44_rotation_axis(c, node + sn::kMatrix, object + sw::kAxis, angle);
  GuestFrame fr(c, 64);
  const uint32_t move = fr.at(0);
  math::mtx44_translation(c, move, RF32(node + sn::kPosition), RF32(node + sn::kPosition + 4),
                          RF32(node + sn::kPosition + 8));
  math::mtx44_multiply(c, node + sn::kMatrix, node + sn::kMatrix, move);
}
