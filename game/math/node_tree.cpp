// Transform trees and world shapes (0x8008019C-0x8008104B): world matrices of transform_node
// records, dirty flags over subtrees, the per-frame rebuild, view test and draw of one node,
// baking a node's mesh into world space, and the placement of an object's definition shape in
// the world.
#include "game/math/node_tree.h"

#include "game/flow/view_setup.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/debug_print.h"
#include "game/system/mem_blocks.h"
#include "game/system/resource_sets.h"
#include "runtime/guest.h"

using namespace math;

namespace {
namespace N = sys::scene_node;
namespace M = mesh::mesh_object;
namespace O = sys::scene_node;
namespace S = math::collision_shape;
namespace H = math::collision_hull;

// world = rotation_xyz(position, angles) x parent world (a root keeps the local matrix).
void rebuild(Ctx* c, uint32_t node, uint32_t position, uint32_t angles) {
  mtx44_rotation_xyz(c, node + N::kMatrix, position, angles);
  uint32_t parent = R32(node + N::kOwner);
  if (parent) mtx44_multiply(c, node + N::kMatrix, node + N::kMatrix, parent + N::kMatrix);
}
void walk_children(Ctx* c, uint32_t node) {
  uint32_t child = R32(node + N::kFirstChild);
  if (child) node_tree_walk(c, child);
}

bool is_hull_kind(uint16_t k) { return k == S::kHullB || k == S::kHull; }

// Transforms `count` vec3 of a 12-byte array by the object's matrix; the count is re-read
// before each test, as the game does.
void transform_array(Ctx* c, uint32_t dst_field, uint32_t src_field, uint32_t count_field,
                     uint32_t d, uint32_t h, uint32_t matrix) {
  uint32_t dst = R32(d + dst_field), src = R32(h + src_field);
  for (uint32_t i = 0; i < R16(h + count_field); ++i, irq_check(c))
    mtx44_transform_point(c, dst + 12 * i, src + 12 * i, matrix);
}
}  // namespace

// Depth first: the node, its first child's walk, then its next sibling's. The sibling step is
// taken as a loop (the same visiting order as the guest's tail recursion).
GUEST_FN(8008019C, 668, math::node_tree_walk) {
  for (uint32_t node = c->r[3]; node; node = R32(node + N::kNext)) {
    W32(node + N::kFlags, R32(node + N::kFlags) | N::kFlagTransformPending);
    walk_children(c, node);
  }
}

GUEST_FN(80080438, 716, math::node_tree_transform) {
  uint32_t node = c->r[3];
  rebuild(c, node, c->r[4], c->r[5]);
  walk_children(c, node);
}

GUEST_FN(80080704, 272, math::node_transform_apply) {
  uint32_t node = c->r[3];
  if (!node || !R32(node + N::kMesh)) return;
  uint32_t flags = R32(node + N::kFlags);
  if (flags & N::kFlagSkipped) return;
  if ((flags & N::kFlagTransformPending) ||
      ((flags & N::kFlagAlways) && !(flags & N::kFlagBaked))) {
    W32(node + N::kFlags, R32(node + N::kFlags) & ~N::kFlagTransformPending);
    rebuild(c, node, node + N::kPosition, node + N::kAngles);
  }
  if (!(R32(node + N::kFlags) & N::kFlagNoViewTest)) {
    float radius = RF32(R32(node + N::kMesh) + M::kRadius);
    uint32_t outside = flow::view_depth_test(c, node + N::kWorldPosition, node + N::kDepth, radius);
    if (outside & 0xFF) return;
  }
  uint32_t matrix = (R32(node + N::kFlags) & N::kFlagBaked) ? kImgBakedMatrix : node + N::kMatrix;
  mesh::mesh_draw_with_matrix(c, R32(node + N::kMesh), matrix);
}

// r3 game object, r4 keep flag (low byte: use the object's world-shape slot).
GUEST_FN(80080814, 1300, math::shape_transform_to_world) {
  uint32_t obj = c->r[3];
  uint32_t src = R32(R32(obj + O::kMesh) + mesh::mesh_object::kShape);
  if (src == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t slot = (c->r[4] & 0xFF) != 0 ? obj + O::kBlock : 0;
  uint16_t kind = R16(src + S::kKind);

  if (kind == S::kSphere) {
    uint32_t w = shape_small_ensure(c, slot);
    if (w != 0) {
      W16(w + S::kKind, S::kSphere);
      W32(w + S::kCentrePtr, obj + O::kPosition);  // follows the object's live position
      W32(w + S::kRadius, R32(src + S::kRadius));
    }
    c->r[3] = w;
    return;
  }
  if (kind == S::kCapsule || kind == S::kCapsuleLocal) {
    uint32_t w = shape_small_ensure(c, slot);
    if (w != 0) {
      sys::resource_set_step(c, w, src, S::kSmallSize);
      W16(w + S::kKind, S::kCapsule);
      // Ends are moved by the position only; the matrix is not applied.
      vec3_add(c, w + S::kEndA, w + S::kEndA, obj + O::kPosition);
      vec3_add(c, w + S::kEndB, w + S::kEndB, obj + O::kPosition);
    }
    c->r[3] = w;
    return;
  }
  if (is_hull_kind(kind)) {
    uint32_t h = R32(src + S::kHullPtr);
    uint32_t w = shape_hull_ensure(c, slot, R16(h + H::kFaceCount), R16(h + H::kVertexCount),
                                   R16(h + H::kEdgeCount), R16(h + H::kNormalCount));
    if (w == 0) {
      c->r[3] = 0;
      return;
    }
    if (kind == S::kHullB) W16(w + S::kKind, S::kHullB);
    uint32_t d = R32(w + S::kHullPtr);
    uint32_t m = obj + O::kMatrix;
    sys::resource_set_step(c, R32(d + H::kFaces), R32(h + H::kFaces),
                           hull_face::kSize * R16(d + H::kFaceCount));
    transform_array(c, H::kVertices, H::kVertices, H::kVertexCount, d, h, m);
    for (uint32_t k = 0; k < 6; ++k, irq_check(c))
      mtx44_transform_point(c, d + H::kPlanePoints + 12 * k, h + H::kPlanePoints + 12 * k, m);

    // Directions turn without moving: clear the translation row for the rest.
    GuestFrame fr(c, 16);
    uint32_t saved = fr.at(0), t = obj + O::kWorldPosition;
    mem_copy(saved, t, 12);
    uint32_t zero = R32(kImgShapeTranslationZero);
    W32(t, zero);
    W32(t + 4, zero);
    W32(t + 8, zero);
    transform_array(c, H::kEdges, H::kEdges, H::kEdgeCount, d, h, m);
    transform_array(c, H::kNormals, H::kNormals, H::kNormalCount, d, h, m);
    for (uint32_t k = 0; k < 6; ++k, irq_check(c))
      mtx44_transform_point(c, d + H::kPlaneNormals + 12 * k, h + H::kPlaneNormals + 12 * k, m);
    mem_copy(t, saved, 12);
    c->r[3] = w;
    return;
  }
  sys::debug_print(c, kShapeUnknownKindText);
  c->r[3] = 0;
}

// A node without a mesh is taken as a mesh of no vertices (the guest would read address 0).
GUEST_FN(80080D28, 804, math::node_tree_transform_points) {
  uint32_t node = c->r[3];
  if (R32(node + N::kFlags) & N::kFlagBaked) return;
  rebuild(c, node, node + N::kPosition, node + N::kAngles);
  walk_children(c, node);
  for (uint32_t i = 0;; ++i) {
    uint32_t mesh = R32(node + N::kMesh);
    if (!mesh || i >= R16(mesh + M::kVertexCount)) break;
    uint32_t v = R32(mesh + M::kVertices) + 12 * i;
    mtx44_transform_point(c, v, v, node + N::kMatrix);
    irq_check(c);
  }
  if (uint32_t mesh = R32(node + N::kMesh)) W8(mesh + M::kVerticesCopied, 1);
  W32(node + N::kFlags, R32(node + N::kFlags) | N::kFlagBaked);
}
