// Transition: the earlier node names, until the tests use the module headers.
#pragma once
#include <cstdint>

#include "game/math/node_tree.h"

// Earlier names of the declarations above.
inline constexpr uint32_t kNodeFlags = math::transform_node::kFlags;
// Each alias takes its value from the math constant at compile time, so a layout change made there
// reaches both names at once; a number written here instead could drift from it. The aliases sit
// at global scope, so no using directive is needed.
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

// These come from the kFlag constants, while kNodeFlags comes from kFlags. All are plain uint32_t,
// so swapping one for the other compiles without an error.
inline constexpr uint32_t kNodeFlagAlways = math::transform_node::kFlagAlways;
inline constexpr uint32_t kNodeFlagDirty = math::transform_node::kFlagDirty;
inline constexpr uint32_t kNodeFlagNoViewTest = math::transform_node::kFlagNoViewTest;
inline constexpr uint32_t kNodeFlagSkipped = math::transform_node::kFlagSkipped;
inline constexpr uint32_t kNodeFlagBaked = math::transform_node::kFlagBaked;

// These belong to mesh_object, a separate layout from transform_node; kNodeMesh is still a
// transform_node constant despite its similar name.
inline constexpr uint32_t kMeshVertexCount = math::mesh_object::kVertexCount;
inline constexpr uint32_t kMeshVertices = math::mesh_object::kVertices;
inline constexpr uint32_t kMeshRewritten = math::mesh_object::kRewritten;
inline constexpr uint32_t kMeshRadius = math::mesh_object::kRadius;

// Holds the routine's guest address as an integer, not something callable. The argument list stays
// with the math declaration, so a changed signature raises no error in code that uses only this
// number.
inline constexpr uint32_t kFnNodeTreeWalk = math::node_tree_walk.addr;
inline constexpr uint32_t kFnNodeTreeTransform = math::node_tree_transform.addr;
inline constexpr uint32_t kFnNodeTransformApply = math::node_transform_apply.addr;
inline constexpr uint32_t kFnNodeTreeTransformPoints = math::node_tree_transform_points.addr;
