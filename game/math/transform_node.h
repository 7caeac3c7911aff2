// transform_node: 144-byte node of a model's transform tree (arrays use a 144-byte stride).
#pragma once
#include <cstdint>

inline constexpr uint32_t kNodeFlags = 0;      // u32 flags (kNodeFlag*)
inline constexpr uint32_t kNodeWorld = 4;      // mtx44 world matrix; row 3 (+52) the world position
inline constexpr uint32_t kNodeWorldPos = 52;
inline constexpr uint32_t kNodePosition = 68;  // vec3 relative to the parent
inline constexpr uint32_t kNodeViewDepth = 92; // f32 written by the view test
inline constexpr uint32_t kNodeAngles = 96;    // vec3 rotation angles
inline constexpr uint32_t kNodeMesh = 112;     // mesh object or 0
inline constexpr uint32_t kNodeParent = 132;
inline constexpr uint32_t kNodeFirstChild = 136;
inline constexpr uint32_t kNodeNextSibling = 140;
inline constexpr uint32_t kNodeSize = 144;

inline constexpr uint32_t kNodeFlagAlways = 0x02;  // rebuild every frame (unless baked)
inline constexpr uint32_t kNodeFlagDirty = 0x04;
inline constexpr uint32_t kNodeFlagNoViewTest = 0x08;
inline constexpr uint32_t kNodeFlagSkipped = 0x20;
inline constexpr uint32_t kNodeFlagBaked = 0x40;   // mesh vertices already in world space

// Mesh object fields read here.
inline constexpr uint32_t kMeshVertexCount = 46;  // u16
inline constexpr uint32_t kMeshVertices = 48;     // vec3 array, 12-byte stride
inline constexpr uint32_t kMeshRewritten = 60;    // u8
inline constexpr uint32_t kMeshRadius = 64;       // f32 bounding radius

inline constexpr uint32_t kFnNodeTreeWalk = 0x8008019C;
inline constexpr uint32_t kFnNodeTreeTransform = 0x80080438;
inline constexpr uint32_t kFnNodeTransformApply = 0x80080704;
inline constexpr uint32_t kFnNodeTreeTransformPoints = 0x80080D28;
