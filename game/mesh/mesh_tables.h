// Mesh tables: fixed-size pools of generated quad meshes reused by key (image width and height
// in pixels, quad height in local units). An idle mesh built for the same key is handed out
// again, otherwise one is generated into an empty slot or an idle one is regenerated in place;
// a released mesh stays in its slot, idle. Also the mesh layer's boot step, which makes the
// shape builder's work tables.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// Boot step of the mesh layer: makes the three work tables of kShapeWorkRecords.
GUEST_DECL(mesh_layer_init, 800572CC, void());
// r3 capacity n, r4 kind byte, r5 shape flag, r6 origin byte (low 8 bits each): a new
// mesh_table with n empty slots, or 0 (nothing is left allocated).
GUEST_DECL(mesh_table_create, 80059948,
           uint32_t(int32_t capacity, uint8_t kind, uint8_t shape, uint8_t origin));
// r3 table or 0: destroys every mesh (one report per mesh still handed out) and the table.
GUEST_DECL(mesh_table_destroy, 80059A34, void(uint32_t table));
// r3 table, r4 image width, r5 image height (pixels), r6 address of a word for the mesh's
// quad_pixel_map or 0, f1 quad height: the mesh handed out, or 0 when every slot is handed out
// or the generation fails.
GUEST_DECL(mesh_table_acquire, 80059B2C,
           uint32_t(uint32_t table, int32_t width, int32_t height, uint32_t map_out, float key));
// r3 table, r4 mesh it handed out: makes the mesh idle (material cleared to opaque white, its
// texture dropped for a table of kind 0); 1, or 0 when the mesh is not in the table.
GUEST_DECL(mesh_release, 80059E18, int32_t(uint32_t table, uint32_t mesh));

// `mesh_table`: 20 bytes, heap category 4, as are its three arrays.
namespace mesh_table {
inline constexpr uint32_t kSize = 20;
inline constexpr uint32_t kSlots = 0;       // u32 array of capacity words: a mesh_object or 0
inline constexpr uint32_t kCapacity = 4;    // s32
inline constexpr uint32_t kMaps = 8;        // u32 array of capacity quad_pixel_maps, one per slot
inline constexpr uint32_t kInUse = 12;      // u32 array of capacity bytes: 1 while a mesh is out
inline constexpr uint32_t kKind = 16;       // u8, to the generators (signed); 0 drops textures
inline constexpr uint32_t kShapeFlag = 17;  // u8: not 0 builds a shape for each mesh handed out
inline constexpr uint32_t kOrigin = 18;     // u8, to mesh_generate (signed)
inline constexpr int32_t kHeapCategory = 4;
}  // namespace mesh_table

// shape_work_records: the shape builder's weld tables of vertices, edge vectors and normals
// (three words), with their capacities.
inline constexpr uint32_t kShapeWorkRecords = 0x80388BF8u;
inline constexpr uint32_t kShapeWorkRecordCount = 3;
inline constexpr uint16_t kShapeWorkVertexCapacity = 3072, kShapeWorkEdgeCapacity = 3072,
                          kShapeWorkNormalCapacity = 1024;
// The shape kind mesh_table_acquire builds (the welded polyhedron).
inline constexpr int32_t kTableShapeKind = 4;

// Image data: the acquire's key window (f32: a match lies strictly between the lower and the
// upper limit); the texts of the layer's reports (the boot step's assertion, its source file and
// line; a mesh destroyed while handed out; a failed regeneration; the generated meshes' name; a
// failed generation; the release of an idle mesh).
inline constexpr uint32_t kImgKeyUpper = 0x8038A808u;
inline constexpr uint32_t kImgKeyLower = 0x8038A80Cu;
inline constexpr uint32_t kMeshLayerInitFailText = 0x80197328u;
inline constexpr uint32_t kMeshSourceFileText = 0x8019734Fu;
inline constexpr int32_t kMeshLayerInitLine = 109;
inline constexpr uint32_t kTableDestroyInUseText = 0x801973C8u;
inline constexpr uint32_t kTableRegenerateFailText = 0x801973F6u;
inline constexpr uint32_t kTableMeshName = 0x80197415u;
inline constexpr uint32_t kTableGenerateFailText = 0x80197424u;
inline constexpr uint32_t kTableReleaseIdleText = 0x80197459u;

}  // namespace mesh
