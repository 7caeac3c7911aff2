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
}  // namespace mesh
