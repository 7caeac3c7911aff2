// Transform trees: world matrices of `transform_node` records, dirty flags over subtrees, the
// per-frame node step and the baking of mesh vertices into world space.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 node (not 0): sets the dirty flag on it and on every node of its first-child and
// next-sibling links.
GUEST_DECL(node_tree_walk, 8008019C, void(uint32_t node));
// r3 node, r4 position, r5 angles (`vec3` each): rebuilds the node's world matrix from them
// and the parent, then flags the node's subtree dirty.
GUEST_DECL(node_tree_transform, 80080438, void(uint32_t node, uint32_t position, uint32_t angles));
// r3 node or 0: the per-frame step of one node (rebuild when needed, view test, draw).
GUEST_DECL(node_transform_apply, 80080704, void(uint32_t node));
// r3 node with a mesh: rebuilds its matrix, flags the subtree dirty, transforms the mesh's
// vertices into world space and marks the node baked.
GUEST_DECL(node_tree_transform_points, 80080D28, void(uint32_t node));
}  // namespace math
