// transform_node: 144-byte node of a model's transform tree (arrays use a 144-byte stride).
#pragma once
#include <cstdint>

#include "game/math/node_tree.h"

namespace math {
// `transform_node`.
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
}  // namespace math

// Earlier names of the declarations above.
inline constexpr uint32_t kNodeFlags = math::transform_node::kFlags;
inline constexpr uint32_t kNodeWorld = math::transform_node::kWorld;
inline constexpr uint32_t kNodeWorldPos = math::transform_node::kWorldPos;
inline constexpr uint32_t kNodePosition = math::transform_node::kPosition;
inline constexpr uint32_t kNodeViewDepth = math::transform_node::kViewDepth;
inline constexpr uint32_t kNodeAngles = math::transform_node::kAngles;
inline constexpr uint32_t kNodeMesh = math::transform_node::kMesh;
inline constexpr uint32_t kNodeParent = math::transform_node::kParent;
inline constexpr uint32_t kNodeFirstChild = math::transform_node::kFirstChild;
inline constexpr uint32_t kNodeNextSibling = math::transform_node::kNextSibling;
inline constexpr uint32_t kNodeSize = math::transform_node::kSize;

inline constexpr uint32_t kNodeFlagAlways = math::transform_node::kFlagAlways;
inline constexpr uint32_t kNodeFlagDirty = math::transform_node::kFlagDirty;
inline constexpr uint32_t kNodeFlagNoViewTest = math::transform_node::kFlagNoViewTest;
inline constexpr uint32_t kNodeFlagSkipped = math::transform_node::kFlagSkipped;
inline constexpr uint32_t kNodeFlagBaked = math::transform_node::kFlagBaked;

// Mesh object fields read here.
inline constexpr uint32_t kMeshVertexCount = 46;  // u16
inline constexpr uint32_t kMeshVertices = 48;     // vec3 array, 12-byte stride
inline constexpr uint32_t kMeshRewritten = 60;    // u8
inline constexpr uint32_t kMeshRadius = 64;       // f32 bounding radius

inline constexpr uint32_t kFnNodeTreeWalk = math::node_tree_walk.addr;
inline constexpr uint32_t kFnNodeTreeTransform = math::node_tree_transform.addr;
inline constexpr uint32_t kFnNodeTransformApply = math::node_transform_apply.addr;
inline constexpr uint32_t kFnNodeTreeTransformPoints = math::node_tree_transform_points.addr;
