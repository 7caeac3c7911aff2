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

// ---- Neighbours: declarations the mesh objects, mesh tables and mesh drawing headers ---------
// ---- (mesh_objects.h, mesh_tables.h, mesh_draw.h) do not hold yet. Remove this block when ----
// ---- they do; the names and values are theirs. ------------------------------------------------
// r3 vertex count, r4 vertices (12 bytes each), r5 not read, r6 texture coordinates (8 bytes
// each) or 0, r7 colour word, r8 index count, r9 indices (u16), r10 name or 0; the caller's
// stack word at +8 the flags word. A new mesh holding copies of the arrays, or 0.
GUEST_DECL(mesh_create, 80057E88,
           uint32_t(uint32_t vertex_count, uint32_t vertices, uint32_t unused, uint32_t uvs,
                    uint32_t colour, uint32_t index_count, uint32_t indices, uint32_t name));
// r3 mesh (0: -1), r4 texture handle (0: none): takes a reference on the new handle and drops
// the old one's (none when they are equal); 1.
GUEST_DECL(mesh_set_texture, 80057D70, int32_t(uint32_t mesh, int32_t handle));
// `mesh_object` fields used here (80 bytes).
namespace mesh_object {
inline constexpr uint32_t kSize = 80;
inline constexpr uint32_t kName = 0;             // char[32], NUL-terminated
inline constexpr uint32_t kFlags = 32;           // u32 flags word
inline constexpr uint32_t kIndexCount = 36;      // u16
inline constexpr uint32_t kIndices = 40;         // u16 array, three per triangle
inline constexpr uint32_t kIndicesCopied = 44;   // u8
inline constexpr uint32_t kVertexCount = 46;     // u16
inline constexpr uint32_t kVertices = 48;        // vec3 array, 12-byte stride
inline constexpr uint32_t kColour = 52;          // u32 alpha, red, green, blue (high to low)
inline constexpr uint32_t kUvs = 56;             // f32 u, v per vertex, or 0
inline constexpr uint32_t kVerticesCopied = 60;  // u8
inline constexpr uint32_t kUvsCopied = 62;       // u8
inline constexpr uint32_t kRadius = 64;          // f32 radius around the origin (generators)
inline constexpr uint32_t kRadiusSquared = 68;   // f32
inline constexpr uint32_t kShape = 72;           // shape record (object_shape_build) or 0
inline constexpr int32_t kBufferCategory = 4;    // its buffer, material and shape record
}  // namespace mesh_object
// shape_work_records: the weld tables of vertices, edge vectors and normals (three words, made
// by mesh_layer_init).
inline constexpr uint32_t kShapeWorkRecords = 0x80388BF8u;
// Image constants (f32) of the mesh layer: the unit and the negative unit.
inline constexpr uint32_t kImgMeshUnit = 0x8038A794u;
inline constexpr uint32_t kImgQuadZ = 0x8038A7ACu;
// Image data: the mesh layer's source-file name in its assertions.
inline constexpr uint32_t kMeshSourceFileText = 0x8019734Fu;
// ---- End of neighbours ------------------------------------------------------------------------
}  // namespace mesh
