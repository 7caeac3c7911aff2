// Collision shapes: the kind-tagged shape records, the two routines that allocate or reuse a
// shape in a slot, the pair tests between world shapes and the sphere and segment tests against
// a `collision_hull`. Radii are single floats. (An object's world shape is placed by
// shape_transform_to_world, node_tree.h.)
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 shape A, r4 shape B (0 allowed), r5 `contact_record` (required), r6 normal `vec3` or 0, r7
// face-normal `vec3` or 0 (written only by the segment-hull pair); 1 on contact, else 0.
// (Also known as geometry_solve.)
GUEST_DECL(shape_intersect, 8001C80C,
           uint32_t(uint32_t a, uint32_t b, uint32_t contact, uint32_t normal,
                    uint32_t face_normal));
// r3 point, r4 centre, f1 radius, r5 normal `vec3` or 0, r6 depth (f32) or 0; 1 when the point
// lies inside the sphere.
GUEST_DECL(intersect_point_sphere, 8001CCC0,
           uint32_t(uint32_t point, uint32_t centre, float radius, uint32_t normal,
                    uint32_t depth_out));
// r3 centre A, r4 centre B, f1 radius A, f2 radius B, r5 normal `vec3` or 0, r6
// `contact_record` or 0; 1 when the spheres overlap.
GUEST_DECL(intersect_sphere_sphere, 8001CDD8,
           uint32_t(uint32_t centre_a, uint32_t centre_b, float radius_a, float radius_b,
                    uint32_t normal, uint32_t contact));
// r3 slot holding a shape address, or 0; r4 face, r5 vertex, r6 edge, r7 normal count: a hull
// block for those counts (the slot's own when its counts match), or 0 when the allocation
// failed. (Also known as shape_mesh_alloc, camera_buffers_create.)
GUEST_DECL(shape_hull_ensure, 8001CF34,
           uint32_t(uint32_t slot, uint16_t faces, uint16_t vertices, uint16_t edges,
                    uint16_t normals));
// r3 centre, r4 `collision_hull`, f1 radius, r5 `contact_record`; 1 on contact (record filled).
GUEST_DECL(intersect_sphere_hull, 8001D0E0,
           uint32_t(uint32_t centre, uint32_t hull, float radius, uint32_t contact));
// r3 start, r4 end, r5 `collision_hull`, r6 `contact_record`, r7 face-normal `vec3` or 0; 1 on
// a hit (record filled: point and fraction).
GUEST_DECL(intersect_segment_hull, 8001D638,
           uint32_t(uint32_t start, uint32_t end, uint32_t hull, uint32_t contact,
                    uint32_t face_normal));
// r3 slot holding a shape address, or 0: a 32-byte shape record, or 0 when the allocation
// failed. (Also known as shape_record_acquire, camera_buffers_reset.)
GUEST_DECL(shape_small_ensure, 8001D95C, uint32_t(uint32_t slot));

// `collision_shape`: the u16 kind at +0 selects the layout.
namespace collision_shape {
inline constexpr uint32_t kKind = 0;  // u16
// Sphere (1): +4 address of the centre vec3, +8 radius.
inline constexpr uint32_t kCentrePtr = 4, kRadius = 8;  // u32, f32
// Hull (3, 4): +4 address of the collision_hull.
inline constexpr uint32_t kHullPtr = 4;  // u32
// Capsule (5, 6) and segment (8): two vec3 ends and a float (radius / length factor).
inline constexpr uint32_t kEndA = 4, kEndB = 16, kExtent = 28;  // vec3, vec3, f32
// Point (7): +4 address of a vec3.
inline constexpr uint32_t kPointPtr = 4;  // u32
inline constexpr uint16_t kSphere = 1, kHullB = 3, kHull = 4, kCapsule = 5, kCapsuleLocal = 6,
                          kPoint = 7, kSegment = 8;
inline constexpr uint32_t kSmallSize = 32;  // every kind but the hulls
}  // namespace collision_shape

// `collision_hull` (168 bytes).
namespace collision_hull {
inline constexpr uint32_t kVertexCount = 0, kEdgeCount = 2, kNormalCount = 4,
                          kFaceCount = 6;                                          // u16 each
inline constexpr uint32_t kVertices = 8, kEdges = 12, kNormals = 16, kFaces = 20;  // u32 addresses
inline constexpr uint32_t kPlanePoints = 24;                                       // 6 x vec3
inline constexpr uint32_t kPlaneNormals = 96;                                      // 6 x vec3
inline constexpr uint32_t kSize = 168;
// A hull shape block: shape header, then the hull at +32, then the arrays at +200.
inline constexpr uint32_t kBlockHull = 32, kBlockArrays = 200;
}  // namespace collision_hull

// `hull_face` (14 bytes).
namespace hull_face {
inline constexpr uint32_t kVertex = 0;   // 3 x u16
inline constexpr uint32_t kEdge = 6;     // 3 x u16
inline constexpr uint32_t kNormal = 12;  // u16
inline constexpr uint32_t kSize = 14;
}  // namespace hull_face

// `contact_record` (16 bytes).
namespace contact_record {
inline constexpr uint32_t kPoint = 0;   // vec3
inline constexpr uint32_t kDepth = 12;  // f32
inline constexpr uint32_t kSize = 16;
}  // namespace contact_record

// `hull_candidate_list`: u16 face indices collected by intersect_sphere_hull for its edge pass.
inline constexpr uint32_t kHullCandidateList = 0x801EB640u;
// `hull_last_face` (u32): the face intersect_segment_hull reports.
inline constexpr uint32_t kHullLastFace = 0x80388818u;
// `hull_face_test_count` (u32): faces examined by intersect_sphere_hull.
inline constexpr uint32_t kHullFaceTestCount = 0x8038881Cu;
// Image constants (single floats): 1.0, the numerator of the reciprocal distance and of
// 1 - fraction; 0.0, the threshold of the hull sign tests.
inline constexpr uint32_t kImgIntersectOne = 0x80389B60u;
inline constexpr uint32_t kImgHullSignZero = 0x80389B64u;
}  // namespace math
