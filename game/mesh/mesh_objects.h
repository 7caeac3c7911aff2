// Mesh objects: meshes with their vertex data, materials and textures, created by the mesh
// builders and freed through the slots that hold them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 address of a word holding a mesh: frees the mesh and what it owns and clears the word.
GUEST_DECL(mesh_destroy, 800574C4, void(uint32_t slot));
// r3 address of a word holding a mesh_material: clears and frees it and clears the word.
GUEST_DECL(mesh_material_free, 800586A4, void(uint32_t slot));
// r3, r4 two u16 size parameters, r5 0: a new generated mesh object (its sub-object at +0x4C),
// 0 when none could be made.
GUEST_DECL(mesh_generate_b, 800590AC, uint32_t(uint16_t size_a, uint16_t size_b, uint32_t flag));
}  // namespace mesh
