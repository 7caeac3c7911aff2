// Mesh tables: the mesh layer's boot-time set-up and its tables of registered meshes.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace mesh {
// Boot-time set-up of the mesh layer (its resource record); callers ignore the result.
GUEST_DECL(mesh_layer_init, 800572CC, void());
}  // namespace mesh
