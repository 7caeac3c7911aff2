// Transform trees and world shapes: world matrices of `transform_node` records, dirty flags over
// subtrees, the per-frame node step, the baking of mesh vertices into world space, and the
// placement of a game object's collision shape in the world.
#pragma once
#include <cstdint>

#include "game/system/scene_nodes.h"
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
// r3 game object, r4 keep flag (low byte: not 0 = use the object's world-shape slot): the world
// `collision_shape` (collision.h), or 0.
GUEST_DECL(shape_transform_to_world, 80080814, uint32_t(uint32_t object, uint8_t keep));
// r3 node with a mesh: rebuilds its matrix, flags the subtree dirty, transforms the mesh's
// vertices into world space and marks the node baked.
GUEST_DECL(node_tree_transform_points, 80080D28, void(uint32_t node));

// `transform_node`: the 144-byte node of a model's transform tree is a sys::scene_node; the game
// object that shape_transform_to_world turns is one too, and the shape it copies is its mesh
// object's (mesh::mesh_object kShape).
namespace transform_node = sys::scene_node;

// Image data: the mtx44 a baked node's mesh is drawn with (its vertices are in world space
// already); the 0.0 written into an object's translation row while its shape's directions are
// turned; the diagnostic text of a shape kind that is not handled.
inline constexpr uint32_t kImgBakedMatrix = 0x801C3AE8u;
inline constexpr uint32_t kImgShapeTranslationZero = 0x8038B1D8u;
inline constexpr uint32_t kShapeUnknownKindText = 0x80199834u;
}  // namespace math
