// Collision shapes, triangle hulls and contact records (big-endian guest records), and the
// routines that make shape records and place a game object's shape in the world.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 slot holding a shape address, or 0; r4 face, r5 vertex, r6 edge, r7 normal count: a hull
// block for those counts (the slot's own when its counts match), or 0 when the allocation
// failed. (Also known as shape_mesh_alloc, camera_buffers_create.)
GUEST_DECL(shape_hull_ensure, 8001CF34,
           uint32_t(uint32_t slot, uint16_t faces, uint16_t vertices, uint16_t edges,
                    uint16_t normals));
// r3 slot holding a shape address, or 0: a 32-byte shape record, or 0 when the allocation
// failed. (Also known as shape_record_acquire, camera_buffers_reset.)
GUEST_DECL(shape_small_ensure, 8001D95C, uint32_t(uint32_t slot));
// r3 game object, r4 keep flag (low byte: not 0 = use the object's world-shape slot): the world
// `collision_shape`, or 0.
GUEST_DECL(shape_transform_to_world, 80080814, uint32_t(uint32_t object, uint8_t keep));

// `collision_shape`: the u16 kind at +0 selects the layout.
namespace collision_shape {
inline constexpr uint32_t kKind = 0;  // u16
// Sphere (1): +4 address of the centre vec3, +8 radius.
inline constexpr uint32_t kCentrePtr = 4, kRadius = 8;
// Hull (3, 4): +4 address of the collision_hull.
inline constexpr uint32_t kHullPtr = 4;
// Capsule (5, 6) and segment (8): two vec3 ends and a float (radius / length factor).
inline constexpr uint32_t kEndA = 4, kEndB = 16, kExtent = 28;
// Point (7): +4 address of a vec3.
inline constexpr uint32_t kPointPtr = 4;
inline constexpr uint16_t kSphere = 1, kHullB = 3, kHull = 4, kCapsule = 5, kCapsuleLocal = 6,
                          kPoint = 7, kSegment = 8;
inline constexpr uint32_t kSmallSize = 32;  // every kind but the hulls
}  // namespace collision_shape

// `collision_hull` (168 bytes).
namespace collision_hull {
inline constexpr uint32_t kVertexCount = 0, kEdgeCount = 2, kNormalCount = 4,
                          kFaceCount = 6;                                          // u16 each
inline constexpr uint32_t kVertices = 8, kEdges = 12, kNormals = 16, kFaces = 20;  // addresses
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

// Image constants: the 0.0 written into an object's translation row while directions are
// turned, and the diagnostic text of a shape kind that is not handled.
inline constexpr uint32_t kImgShapeTranslationZero = 0x8038B1D8u;
inline constexpr uint32_t kShapeUnknownKindText = 0x80199834u;
}  // namespace math

// Earlier names of the declarations above.
struct collision_shape {
  static constexpr uint32_t kind = math::collision_shape::kKind;
  static constexpr uint32_t centre_ptr = math::collision_shape::kCentrePtr,
                            radius = math::collision_shape::kRadius;
  static constexpr uint32_t hull_ptr = math::collision_shape::kHullPtr;
  static constexpr uint32_t end_a = math::collision_shape::kEndA,
                            end_b = math::collision_shape::kEndB,
                            extent = math::collision_shape::kExtent;
  static constexpr uint32_t point_ptr = math::collision_shape::kPointPtr;
  static constexpr uint16_t sphere = math::collision_shape::kSphere,
                            hull_b = math::collision_shape::kHullB,
                            hull = math::collision_shape::kHull,
                            capsule = math::collision_shape::kCapsule,
                            capsule_local = math::collision_shape::kCapsuleLocal,
                            point = math::collision_shape::kPoint,
                            segment = math::collision_shape::kSegment;
  static constexpr uint32_t small_size = math::collision_shape::kSmallSize;
};

struct collision_hull {
  static constexpr uint32_t vertex_count = math::collision_hull::kVertexCount,
                            edge_count = math::collision_hull::kEdgeCount,
                            normal_count = math::collision_hull::kNormalCount,
                            face_count = math::collision_hull::kFaceCount;
  static constexpr uint32_t vertices = math::collision_hull::kVertices,
                            edges = math::collision_hull::kEdges,
                            normals = math::collision_hull::kNormals,
                            faces = math::collision_hull::kFaces;
  static constexpr uint32_t plane_points = math::collision_hull::kPlanePoints;
  static constexpr uint32_t plane_normals = math::collision_hull::kPlaneNormals;
  static constexpr uint32_t size = math::collision_hull::kSize;
  static constexpr uint32_t block_hull = math::collision_hull::kBlockHull,
                            block_arrays = math::collision_hull::kBlockArrays;
};

struct hull_face {
  static constexpr uint32_t vertex = math::hull_face::kVertex;
  static constexpr uint32_t edge = math::hull_face::kEdge;
  static constexpr uint32_t normal = math::hull_face::kNormal;
  static constexpr uint32_t size = math::hull_face::kSize;
};

struct contact_record {
  static constexpr uint32_t point = math::contact_record::kPoint;
  static constexpr uint32_t depth = math::contact_record::kDepth;
  static constexpr uint32_t size = math::contact_record::kSize;
};
