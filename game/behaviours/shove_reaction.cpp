// The shove and the node tree refresh (0x800A1668-0x800A2177).
#include "game/behaviours/shove_reaction.h"

#include <cmath>

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/behaviours/topple_spin_hop.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/resource_sets.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"

using namespace behaviours;

namespace {
namespace sn = scene_node;
namespace so = shove_object;
constexpr uint32_t kViewPoint = math::kMainCamera + math::camera_record::kPosition;

// Adds to a guest float in place.
void add_f32(uint32_t a, float v) { WF32(a, RF32(a) + v); }
}  // namespace

// A node without a shape is passed over, but its children are still visited. Recursion goes one
// level deeper per generation, so host stack use follows the depth of the tree. The starting
// node's following siblings are refreshed too, not just its subtree.
void behaviours::refresh_node_tree(Ctx* c, uint32_t node) {
  // The sibling step is the walk's last: a loop, so a long sibling list takes no host stack.
  for (uint32_t n = node; n != 0; n = R32(n + sn::kNext)) {
    // The returned block replaces the old pointer, so later readers must fetch kBlock again rather
    // than keep a copy.
    if (R32(n + sn::kBlock) != 0) W32(n + sn::kBlock, math::shape_transform_to_world(c, n, 1));
    if (const uint32_t child = R32(n + sn::kFirstChild); child != 0) refresh_node_tree(c, child);
    irq_check(c);
  }
}

// Climbs from the hit node to its root, finds the root's index in the group's node array and uses
// that index to reach the root's group_object. The shove is then stored there, so shove_step moves
// the whole tree whichever node was hit.
GUEST_FN(800A1668, 508, behaviours::shove_hit) {
  const uint32_t node = c->r[3], a = c->r[4], object = c->r[6];
  // A hit on a child stops that child's own per-frame routine, even if the root is then not found.
  if (R32(node + sn::kOwner) != 0) W32(object + group_object::kStepRoutine, 0);
  uint32_t root = node;
  while (R32(root + sn::kOwner) != 0) {
    root = R32(root + sn::kOwner);
    irq_check(c);
  }
  const uint32_t m = R32(kObjectGroupManager);
  const uint32_t set = R32(m + object_group_manager::kResourceSet);
  const uint32_t count = R32(set + object_group_manager::kHeaderCount);
  const uint32_t nodes = R32(set + sys::resource_set::kElements);
  uint32_t i = 0;
  // Nodes lie back to back, kSize bytes apart, so the root is found by comparing addresses. An
  // empty group ends the loop at once with i equal to count, which counts as not found.
  while (i < count && nodes + sn::kSize * i != root) {
    ++i;
    irq_check(c);
  }
  if (i >= count) {
    sys::debug_print(c, kShoveNoRoot);
    c->r[3] = 0;
    return;
  }
  // The object table runs parallel to the node array, with one 4-byte pointer per node.
  const uint32_t r = R32(R32(m + object_group_manager::kObjects) + 4 * i);
  const float zero = K(kImgReactionZero);
  WF32(r + so::kClock, zero);
  // With a zero pivot, the two pivot translations in shove_step cancel and the turn is about the
  // root's own origin.
  for (uint32_t k = 0; k < 12; k += 4) WF32(r + so::kPivot + k, zero);
  GuestFrame fr(c, 32);
  const uint32_t u = fr.at(0), v = fr.at(16);
  math::vec3_sub(c, u, a, root + sn::kPosition);
  math::vec3_normalize(c, u);
  math::vec3_sub(c, v, a, kViewPoint);
  math::vec3_normalize(c, v);
  // d is the absolute cosine between the root-to-hit line and the line of sight: 1 when they are
  // parallel, 0 when they are at right angles. It must be taken before the next line overwrites v
  // with the cross product, whose y sign then picks the sense of the turn.
  const float d = std::fabs(math::vec3_dot(c, u, v));
  math::vec3_cross(c, v, u, v);
  WF32(r + so::kTurnRate, d * K(kImgReactionHalf));
  if (RF32(v + 4) < K(kImgReactionZero))
    WF32(r + so::kTurnRate, RF32(r + so::kTurnRate) * K(kImgReactionMinusOne));
  W32(r + group_object::kStepRoutine, shove_step.addr);
  math::vec3_sub(c, r + so::kDirection, a, kViewPoint);
  // The height is cleared before normalizing, so the push is level and still has unit length.
  WF32(r + so::kDirection + 4, K(kImgReactionZero));
  math::vec3_normalize(c, r + so::kDirection);
  // A larger d gives more turn and less push. If the constants are 1 and 0.5 as named, d = 1
  // leaves half the push speed and d = 0 leaves all of it.
  WF32(r + so::kSpeed, K(kImgRockAmplitude) * (K(kImgReactionOne) - d * K(kImgReactionHalf)));
  sound::sound_play_cue(c, kReactionCueBank, kToppleCue);
  c->r[3] = 0;
}

// Both rates fade linearly with k and are divided by the span, so over the whole shove the root
// travels about half of kSpeed and turns by about half of kTurnRate, largely independent of the
// frame rate.
GUEST_FN(800A1864, 1356, behaviours::shove_step) {
  const uint32_t node = c->r[3], object = c->r[4];
  const float dt = float(c->f[1][0]);
  const float span = K(kImgBossBarLeft);
  const float t = RF32(object + so::kClock) + dt;
  WF32(object + so::kClock, t);
  const float k = K(kImgReactionOne) - t / span;
  WF32(object + so::kAngle,
       k * RF32(object + so::kTurnRate) * dt / span + RF32(object + so::kAngle));
  const float s = k * RF32(object + so::kSpeed);
  const uint32_t dir = object + so::kDirection, pos = node + sn::kPosition;
  add_f32(pos, s * RF32(dir) * dt / span);
  add_f32(pos + 4, RF32(dir + 4) * s * dt / span);
  add_f32(pos + 8, RF32(dir + 8) * s * dt / span);
  {
    const float px = RF32(object + so::kPivot), py = RF32(object + so::kPivot + 4);
    const float pz = RF32(object + so::kPivot + 8);
    const uint32_t mtx = node + sn::kMatrix;
    GuestFrame fr(c, 64);
    const uint32_t mm = fr.at(0);
    // The matrix is rebuilt from nothing each frame: pivot, turn, inverse pivot, then the node's
    // own angles and the position just moved. The multiplications do not commute, so this order
    // has to stay.
    math::mtx44_identity(c, mtx);
    math::mtx44_translation(c, mtx, px, py, pz);
    math::mtx44_rotation_axis(c, mm, math::kImgUnitY, RF32(object + so::kAngle));
    math::mtx44_multiply(c, mtx, mtx, mm);
    math::mtx44_identity(c, mm);
    math::mtx44_translation(c, mm, -px, -py, -pz);
    math::mtx44_multiply(c, mtx, mtx, mm);
    math::mtx44_rotation_xyz(c, mm, pos, node + sn::kAngles);
    math::mtx44_multiply(c, mtx, mtx, mm);
  }
  // The children are walked after the root's matrix is complete.
  if (const uint32_t child = R32(node + sn::kFirstChild); child != 0)
    math::node_tree_walk(c, child);
  // The world-space shapes are rebuilt just once, on the last frame; while the tree is moving they
  // are left as they were.
  if (!(t < span)) {
    W32(object + group_object::kStepRoutine, 0);
    refresh_node_tree(c, node);
  }
}

GUEST_FN(800A1DB0, 968, behaviours::node_tree_refresh) { refresh_node_tree(c, c->r[3]); }
