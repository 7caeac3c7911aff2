// Mesh objects: named records on the game heap that own one buffer of 16-bit indices, 12-byte
// vertex positions and optional texture coordinates, with a colour word, a flags word and a
// material (texture handle, movie bindings, the colour bytes sent with every vertex). Created,
// coloured, textured, measured and freed here; drawn by mesh_draw; freed through the slots
// that hold them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 vertex count, r4 index count (low 16 bits each; 0 refuses), r5 low byte: not 0 when
// texture coordinates are wanted. A new mesh_object with its zero-filled buffer and its
// material, colour 0xFFBFBFBF; 0 when an allocation fails (nothing is left allocated).
GUEST_DECL(mesh_alloc, 80057364,
           uint32_t(uint16_t vertex_count, uint16_t index_count, uint8_t with_uvs));
// r3 address of a word holding a mesh: frees the mesh and what it owns and clears the word.
GUEST_DECL(mesh_destroy, 800574C4, void(uint32_t slot));
// r3 mesh (0: -1), r4 texture handle (0: none): takes a reference on the new handle and drops
// the old one's (none when they are equal); 1.
GUEST_DECL(mesh_set_texture, 80057D70, int32_t(uint32_t mesh, int32_t handle));
// 666666: reached only through pointers in the game's data.
GUEST_DECL(mesh_layer_constant, 80057DF4, int32_t());
// r3 mesh, r4 texture name, r5 mode, r6 option, r7 flag (low byte, signed), handed to
// texture_load: the handle stored in the material (the old one is not released), or 0 when the
// mesh or the name is 0 or nothing was loaded.
GUEST_DECL(mesh_load_texture, 80057E00,
           int32_t(uint32_t mesh, uint32_t name, int32_t mode, int32_t option, int8_t flag));
// r3 mesh: the texture handle of its material, 0 for mesh 0.
GUEST_DECL(mesh_get_texture, 80057E6C, int32_t(uint32_t mesh));
// r3 vertex count, r4 vertices (12 bytes each), r5 not read, r6 texture coordinates (8 bytes
// each) or 0, r7 colour word, r8 index count, r9 indices (u16), r10 name or 0 (the default
// name); stack +8 the flags word. Counts above mesh_object::kMaxCount are refused. A new mesh
// holding copies of the arrays, or 0.
GUEST_DECL(mesh_create, 80057E88,
           uint32_t(uint32_t vertex_count, uint32_t vertices, uint32_t unused, uint32_t uvs,
                    uint32_t colour, uint32_t index_count, uint32_t indices, uint32_t name));
// r3 mesh (not 0), r4 level (low byte), r5 mode (low byte, signed): mode 0 sets all four colour
// bytes to the level; any other mode sets alpha to the level and scales red, green and blue by
// level / old alpha (clamped to kImgBrightnessClamp). The new colour word.
GUEST_DECL(mesh_set_brightness, 80057FC0, uint32_t(uint32_t mesh, uint8_t level, int8_t mode));
// r3 mesh (not 0), r4 colour word (alpha in bits 24-31, then red, green, blue).
GUEST_DECL(mesh_set_rgba, 800580D0, void(uint32_t mesh, uint32_t colour));
// r3 mesh (not 0), r4 six floats: min x, max x, min y, max y, min z, max z of its vertices;
// the bounds test's 1 or 0.
GUEST_DECL(mesh_compute_bounds, 80058674, uint32_t(uint32_t mesh, uint32_t box));
// r3 address of a word holding a mesh_material: clears and frees it and clears the word.
GUEST_DECL(mesh_material_free, 800586A4, void(uint32_t slot));
// r3 mesh_material: releases its texture, plane buffer and movie bindings and zero-fills it;
// the record stays allocated.
GUEST_DECL(mesh_material_clear, 80058740, void(uint32_t material));

// `mesh_object`: 80 bytes, heap category 8. Its buffer (category 4, zero-filled) holds the
// indices, the vertices, the texture coordinates when wanted and 4 spare bytes per vertex, its
// size rounded up to 32 bytes.
namespace mesh_object {
inline constexpr uint32_t kSize = 80;
inline constexpr uint32_t kName = 0;             // char[32], NUL-terminated
inline constexpr uint32_t kNameLimit = 31;       // characters kept of a caller's name
inline constexpr uint32_t kFlags = 32;           // u32 flags word (kFlagAdditive)
inline constexpr uint32_t kIndexCount = 36;      // u16
inline constexpr uint32_t kIndices = 40;         // u16 array, three per triangle; the buffer
inline constexpr uint32_t kIndicesCopied = 44;   // u8: 1 once the indices were copied in
inline constexpr uint32_t kVertexCount = 46;     // u16
inline constexpr uint32_t kVertices = 48;        // vec3 array, 12-byte stride
inline constexpr uint32_t kColour = 52;          // u32 alpha, red, green, blue (high to low)
inline constexpr uint32_t kUvs = 56;             // f32 u, v per vertex, or 0
inline constexpr uint32_t kVerticesCopied = 60;  // u8: 1 once the vertices were written
inline constexpr uint32_t kColourDirty = 61;     // u8: the colour changed since the last draw
inline constexpr uint32_t kUvsCopied = 62;       // u8: 1 once the coordinates were copied in
inline constexpr uint32_t kRadius = 64;          // f32 radius around the origin (generators)
inline constexpr uint32_t kRadiusSquared = 68;   // f32
inline constexpr uint32_t kShape = 72;           // u32 shape record (object_shape_build) or 0
inline constexpr uint32_t kMaterial = 76;        // u32 mesh_material

inline constexpr uint32_t kFlagAdditive = 0x200;     // drawn with additive blending
inline constexpr uint32_t kNewColour = 0xFFBFBFBFu;  // colour of a fresh mesh
inline constexpr uint32_t kMaxCount = 65000;         // largest vertex or index count accepted
inline constexpr int32_t kHeapCategory = 8;          // the record
inline constexpr int32_t kBufferCategory = 4;        // its buffer, material and shape record
}  // namespace mesh_object

// `mesh_material`: 68 bytes, zero-filled, heap category 4.
namespace mesh_material {
inline constexpr uint32_t kSize = 68;
inline constexpr uint32_t kTexture = 0;       // u32 texture handle, 0 = none
inline constexpr uint32_t kMovieA = 4;        // 24-byte movie binding; its first word the movie
inline constexpr uint32_t kMovieAFrame = 16;  // s32 the first binding's frame to show
inline constexpr uint32_t kMovieB = 28;       // 24-byte movie binding, the second
inline constexpr uint32_t kPlaneBuffer = 52;  // u32 the bindings' plane buffer, or 0
inline constexpr uint32_t kMirror = 56;       // u32, not 0: movie draws mirror u
inline constexpr uint32_t kQuad = 60;         // u32, 1: drawn as the static movie quad
inline constexpr uint32_t kRed = 64, kGreen = 65, kBlue = 66, kAlpha = 67;  // u8 sent per vertex
inline constexpr int32_t kHeapCategory = 4;
}  // namespace mesh_material

// Image data: the name of a mesh created without one; the largest channel value of a scaled
// brightness (f32).
inline constexpr uint32_t kMeshDefaultName = 0x80197357u;
inline constexpr uint32_t kImgBrightnessClamp = 0x8038A7B0u;
}  // namespace mesh
