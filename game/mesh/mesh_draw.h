// Mesh drawing: loads a mesh's model matrix and draws its vertex data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// r3 mesh (0: nothing drawn), r4 address of its model matrix (3x4 floats).
GUEST_DECL(mesh_draw_with_matrix, 80057D14, void(uint32_t mesh, uint32_t matrix));
}  // namespace mesh
