// Mesh objects (0x800572CC-0x800575CF): the mesh layer's boot step, which opens the module, then
// the allocation of a mesh with its buffer and material and its destruction through its slot.
#include "game/mesh/mesh_objects.h"

#include "game/mesh/material_release.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/memory.h"
#include "game/system/weld_tables.h"
#include "game/video/movie_frame_textures.h"
#include "runtime/guest.h"

namespace {
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;
}  // namespace

// The three work tables in order: vertices, edge vectors, normals. A failure is reported to
// the assertion hook (which does nothing) and start-up goes on.
GUEST_FN(800572CC, 152, mesh::mesh_layer_init) {
  const uint16_t capacity[mesh::kShapeWorkRecordCount] = {
      mesh::kShapeWorkVertexCapacity, mesh::kShapeWorkEdgeCapacity, mesh::kShapeWorkNormalCapacity};
  for (uint32_t i = 0; i < mesh::kShapeWorkRecordCount; ++i)
    W32(mesh::kShapeWorkRecords + 4 * i, sys::resource_record_alloc(c, capacity[i]));
  for (uint32_t i = 0; i < mesh::kShapeWorkRecordCount; ++i) {
    if (R32(mesh::kShapeWorkRecords + 4 * i) == 0) {
      video::assert_fail(c, 0u, mesh::kMeshLayerInitFailText, mesh::kMeshSourceFileText,
                         mesh::kMeshLayerInitLine);
      break;
    }
  }
}

// A material that cannot be allocated fails the whole allocation: every operation on a mesh
// reaches through its material, and a mesh without one would be a fault waiting for its first
// texture, colour refresh or draw.
GUEST_FN(80057364, 352, mesh::mesh_alloc) {
  const uint32_t v = c->r[3] & 0xFFFF, n = c->r[4] & 0xFFFF;
  const bool with_uvs = (c->r[5] & 0xFF) != 0;
  c->r[3] = 0;
  if (v == 0 || n == 0) return;
  const uint32_t mesh = sys::mem_alloc(c, mo::kSize, mo::kHeapCategory);
  if (mesh == 0) return;
  mem_fill(mesh, 0, mo::kSize);

  uint32_t size = 2 * n + 12 * v + 4 * v + (with_uvs ? 8 * v : 0);
  size = (size + 31) & ~31u;
  const uint32_t buffer = sys::mem_alloc(c, size, mo::kBufferCategory);
  if (buffer == 0) {
    sys::mem_free(c, mesh, mo::kHeapCategory);
    c->r[3] = 0;
    return;
  }
  mem_fill(buffer, 0, size);

  W16(mesh + mo::kVertexCount, v);
  W16(mesh + mo::kIndexCount, n);
  W32(mesh + mo::kIndices, buffer);
  W32(mesh + mo::kVertices, buffer + 2 * n);
  W32(mesh + mo::kColour, mo::kNewColour);
  W8(mesh + mo::kColourDirty, 1);
  W32(mesh + mo::kUvs, with_uvs ? buffer + 2 * n + 12 * v : 0);

  const uint32_t material = sys::mem_calloc(c, mm::kSize, 1u, mm::kHeapCategory);
  if (material == 0) {
    sys::mem_free(c, buffer, mo::kBufferCategory);
    sys::mem_free(c, mesh, mo::kHeapCategory);
    c->r[3] = 0;
    return;
  }
  W32(mesh + mo::kMaterial, material);
  c->r[3] = mesh;
}

GUEST_FN(800574C4, 268, mesh::mesh_destroy) {
  const uint32_t slot = c->r[3];
  if (slot == 0) return;
  const uint32_t mesh = R32(slot);
  if (mesh == 0) return;
  if (uint32_t shape = R32(mesh + mo::kShape); shape != 0) {
    sys::mem_free(c, shape, mo::kBufferCategory);
    W32(mesh + mo::kShape, 0);
  }
  if (uint32_t buffer = R32(mesh + mo::kIndices); buffer != 0) {
    sys::mem_free(c, buffer, mo::kBufferCategory);
    W32(mesh + mo::kIndices, 0);
  }
  if (uint32_t material = R32(mesh + mo::kMaterial); material != 0) {
    mesh::detail::material_release(c, material);
    sys::mem_free(c, material, mm::kHeapCategory);
    W32(mesh + mo::kMaterial, 0);
  }
  sys::mem_free(c, mesh, mo::kHeapCategory);
  W32(slot, 0);
}
