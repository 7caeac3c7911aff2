// The object shape builder: turns a mesh_object into the shape record that the spawn,
// behaviour, object-group and prop modules keep beside their meshes: a sphere of the mesh's
// bounding radius (kind 1), a welded polyhedron with face normals, edge vectors and six
// bounding-box planes (kind 4), or an upright cylinder around the y axis (kinds 5 and 6).
//
// The records are the collision shapes of game/math/collision.h: `shape_record` is a 32-byte
// math::collision_shape, `shape_mesh_record` a hull block (shape header, math::collision_hull at
// +32, its arrays at +200) and `shape_triangle` a math::hull_face.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 mesh, r4 kind (1 sphere, 4 polyhedron, 5 or 6 cylinder), r5 attach flag (not 0: the
// record goes into the mesh's shape word, which also receives a 0 result): the shape record,
// or 0 for an unknown kind, a refused mesh or a failed allocation.
GUEST_DECL(object_shape_build, 800580E0, uint32_t(uint32_t mesh, int32_t kind, int32_t attach));

inline constexpr int32_t kShapeSphere = 1, kShapePolyhedron = 4, kShapeCylinder = 5,
                         kShapeCylinderAlt = 6;

// shape_triangle_buffer: the polyhedron's triangles (math::hull_face entries) as they are
// welded, copied into the record afterwards. Scratch of one build at a time.
inline constexpr uint32_t kShapeTriangleBuffer = 0x8023C108u;
inline constexpr uint32_t kShapeTriangleBufferSize = 0x3800;
inline constexpr uint32_t kShapeTriangleCapacity = 1024;

// Image constants (f32): the cylinder's start radius (also the top of the band of heights whose
// vertices widen it), the start values of its lowest and highest y, the bottom of that band.
inline constexpr uint32_t kImgCylinderRadius = 0x8038A7C0u;
inline constexpr uint32_t kImgCylinderLowest = 0x8038A7C4u;
inline constexpr uint32_t kImgCylinderHighest = 0x8038A7C8u;
inline constexpr uint32_t kImgCylinderBandBottom = 0x8038A7CCu;
// Image data: the report of an unknown kind (format with the kind and the mesh) and its
// assertion text, with the line the assertion names.
inline constexpr uint32_t kShapeUnknownKindText = 0x80197363u;
inline constexpr uint32_t kShapeUnknownKindAssertText = 0x80197391u;
inline constexpr int32_t kShapeUnknownKindLine = 1216;

}  // namespace mesh
