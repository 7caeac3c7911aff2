// The shove: a hit on any node of a node tree pushes the tree's root along the line of sight and
// turns it about the vertical axis, slowing to a stop over a fixed time; and the refresh of the
// world-space shapes of a node tree that the shove and the wobble end with.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a shoved root group_object.
namespace shove_object {
inline constexpr uint32_t kClock = 0;       // f32
inline constexpr uint32_t kPivot = 4;       // vec3 pivot offset of the turn
inline constexpr uint32_t kDirection = 16;  // vec3 unit push direction
inline constexpr uint32_t kAngle = 28;      // f32 turn angle, kept across shoves
inline constexpr uint32_t kTurnRate = 32;   // f32 at the start of the shove
inline constexpr uint32_t kSpeed = 36;      // f32 at the start of the shove
}  // namespace shove_object
// debug text: the hit node's root is not a node of the group.
inline constexpr uint32_t kShoveNoRoot = 0x8019AC98u;

// r3 node, r4 hit point, r5 not read, r6 group_object, r7 r8 not read: shoves the node's tree
// from its root; always 0.
GUEST_DECL(shove_hit, 800A1668,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 root node, r4 its group_object, f1 frame time: one frame of the shove.
GUEST_DECL(shove_step, 800A1864, void(uint32_t node, uint32_t object, float dt));
// r3 node (not 0): rebuilds the world-space shapes of the node, its child subtree and its
// following siblings, depth first.
GUEST_DECL(node_tree_refresh, 800A1DB0, void(uint32_t node));

// The walk node_tree_refresh makes, as the routines that inline it make it.
void refresh_node_tree(Ctx* c, uint32_t node);
}  // namespace behaviours
