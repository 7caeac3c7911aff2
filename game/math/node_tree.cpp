// Transform trees (0x8008019C-0x8008104B): world matrices of transform_node records, dirty
// flags over subtrees, the per-frame rebuild, view test and draw of one node, and baking a
// node's mesh into world space.
#include "game/math/math_image.h"
#include "game/math/mtx44.h"
#include "game/math/transform_node.h"
#include "runtime/guest.h"

namespace {
// world = rotation_xyz(position, angles) x parent world (a root keeps the local matrix).
void rebuild(Ctx* c, uint32_t node, uint32_t position, uint32_t angles) {
  call(c, kFnMtx44RotationXyz, node + kNodeWorld, position, angles);
  uint32_t parent = R32(node + kNodeParent);
  if (parent) call(c, kFnMtx44Multiply, node + kNodeWorld, node + kNodeWorld, parent + kNodeWorld);
}
void walk_children(Ctx* c, uint32_t node) {
  uint32_t child = R32(node + kNodeFirstChild);
  if (child) call(c, kFnNodeTreeWalk, child);
}
}  // namespace

// Depth first: the node, its first child's walk, then its next sibling's. The sibling step is
// taken as a loop (the same visiting order as the guest's tail recursion).
GUEST_FN(8008019C, 668, math::node_tree_walk) {
  for (uint32_t node = c->r[3]; node; node = R32(node + kNodeNextSibling)) {
    W32(node + kNodeFlags, R32(node + kNodeFlags) | kNodeFlagDirty);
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
  if (!node || !R32(node + kNodeMesh)) return;
  uint32_t flags = R32(node + kNodeFlags);
  if (flags & kNodeFlagSkipped) return;
  if ((flags & kNodeFlagDirty) || ((flags & kNodeFlagAlways) && !(flags & kNodeFlagBaked))) {
    W32(node + kNodeFlags, R32(node + kNodeFlags) & ~kNodeFlagDirty);
    rebuild(c, node, node + kNodePosition, node + kNodeAngles);
  }
  if (!(R32(node + kNodeFlags) & kNodeFlagNoViewTest)) {
    float radius = RF32(R32(node + kNodeMesh) + kMeshRadius);
    uint32_t outside = call<uint32_t>(c, kFnViewDepthTest, node + kNodeWorldPos,
                                      node + kNodeViewDepth, radius);
    if (outside & 0xFF) return;
  }
  uint32_t matrix = (R32(node + kNodeFlags) & kNodeFlagBaked) ? kImgBakedMatrix : node + kNodeWorld;
  call(c, kFnRegisteredMeshDraw, R32(node + kNodeMesh), matrix);
}

// A node without a mesh is taken as a mesh of no vertices (the guest would read address 0).
GUEST_FN(80080D28, 804, math::node_tree_transform_points) {
  uint32_t node = c->r[3];
  if (R32(node + kNodeFlags) & kNodeFlagBaked) return;
  rebuild(c, node, node + kNodePosition, node + kNodeAngles);
  walk_children(c, node);
  for (uint32_t i = 0;; ++i) {
    uint32_t mesh = R32(node + kNodeMesh);
    if (!mesh || i >= R16(mesh + kMeshVertexCount)) break;
    uint32_t v = R32(mesh + kMeshVertices) + 12 * i;
    call(c, kFnMtx44TransformPoint, v, v, node + kNodeWorld);
    irq_check(c);
  }
  if (uint32_t mesh = R32(node + kNodeMesh)) W8(mesh + kMeshRewritten, 1);
  W32(node + kNodeFlags, R32(node + kNodeFlags) | kNodeFlagBaked);
}
