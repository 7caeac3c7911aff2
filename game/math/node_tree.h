// Transform trees and world shapes: world matrices of `transform_node` records, dirty flags over
// subtrees, the per-frame node step, the baking of mesh vertices into world space, and the
// placement of a game object's collision shape in the world.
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
// r3 game object, r4 keep flag (low byte: not 0 = use the object's world-shape slot): the world
// `collision_shape` (collision.h), or 0.
GUEST_DECL(shape_transform_to_world, 80080814, uint32_t(uint32_t object, uint8_t keep));
// r3 node with a mesh: rebuilds its matrix, flags the subtree dirty, transforms the mesh's
// vertices into world space and marks the node baked.
GUEST_DECL(node_tree_transform_points, 80080D28, void(uint32_t node));

// `transform_node`: 144-byte node of a model's transform tree (arrays use a 144-byte stride).
namespace transform_node {
inline constexpr uint32_t kFlags = 0;  // u32 flags (kFlag*)
inline constexpr uint32_t kWorld = 4;  // mtx44 world matrix; row 3 (+52) the world position
inline constexpr uint32_t kWorldPos = 52;
inline constexpr uint32_t kPosition = 68;   // vec3 relative to the parent
inline constexpr uint32_t kViewDepth = 92;  // f32 written by the view test
inline constexpr uint32_t kAngles = 96;     // vec3 rotation angles
inline constexpr uint32_t kMesh = 112;      // mesh object or 0
inline constexpr uint32_t kParent = 132;
inline constexpr uint32_t kFirstChild = 136;
inline constexpr uint32_t kNextSibling = 140;
inline constexpr uint32_t kSize = 144;

inline constexpr uint32_t kFlagAlways = 0x02;  // rebuild every frame (unless baked)
inline constexpr uint32_t kFlagDirty = 0x04;
inline constexpr uint32_t kFlagNoViewTest = 0x08;
inline constexpr uint32_t kFlagSkipped = 0x20;
inline constexpr uint32_t kFlagBaked = 0x40;  // mesh vertices already in world space
}  // namespace transform_node

// Fields of other subsystems' records that these routines use (their owners' headers do not
// name them yet).
// The game object.
namespace game_object {
inline constexpr uint32_t kMatrix = 4;        // mtx44 world matrix
inline constexpr uint32_t kTranslation = 52;  // its row 3
inline constexpr uint32_t kPosition = 68;     // vec3
inline constexpr uint32_t kDefinition = 112;  // the object's definition record
inline constexpr uint32_t kWorldShape = 120;  // the world-shape slot
}  // namespace game_object
// The object definition record.
namespace object_definition {
inline constexpr uint32_t kShape = 72;  // the source `collision_shape`, or 0
}  // namespace object_definition

// Image data: the mtx44 a baked node's mesh is drawn with (its vertices are in world space
// already); the 0.0 written into an object's translation row while its shape's directions are
// turned; the diagnostic text of a shape kind that is not handled.
inline constexpr uint32_t kImgBakedMatrix = 0x801C3AE8u;
inline constexpr uint32_t kImgShapeTranslationZero = 0x8038B1D8u;
inline constexpr uint32_t kShapeUnknownKindText = 0x80199834u;
}  // namespace math
