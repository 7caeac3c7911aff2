// Mesh objects (0x80058674-0x800587BB): the bounds of a mesh's vertices, and the release of a
// material (freed through its slot, or cleared in place).
#include "game/math/matrix.h"
#include "game/mesh/material_release.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;
}  // namespace

GUEST_FN(80058674, 48, mesh::mesh_compute_bounds) {
  const uint32_t mesh = c->r[3], box = c->r[4];
  c->r[3] = math::points_bounds_cube_test(c, R16(mesh + mo::kVertexCount),
                                          R32(mesh + mo::kVertices), box);
}

// An empty slot (or no slot) has nothing to free.
GUEST_FN(800586A4, 156, mesh::mesh_material_free) {
  const uint32_t slot = c->r[3];
  if (slot == 0) return;
  const uint32_t material = R32(slot);
  if (material == 0) return;
  mesh::detail::material_release(c, material);
  sys::mem_free(c, material, mm::kHeapCategory);
  W32(slot, 0);
}

GUEST_FN(80058740, 124, mesh::mesh_material_clear) {
  if (const uint32_t material = c->r[3]; material != 0) mesh::detail::material_release(c, material);
}
