// Mesh tables (0x80059948-0x80059F0B): creation and destruction of a table, the hand-out of a
// mesh by key and its return. A slot is empty, idle (a mesh with its in-use byte 0) or handed
// out; it never becomes empty again while the table lives.
#include "game/mesh/mesh_tables.h"

#include "game/flow/scene_table.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/object_shapes.h"
#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace mt = mesh::mesh_table;
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;
namespace qm = mesh::quad_pixel_map;
constexpr int32_t kCat = mt::kHeapCategory;

uint32_t slot_at(uint32_t table, int32_t i) { return R32(table + mt::kSlots) + 4 * uint32_t(i); }
uint32_t in_use_at(uint32_t table, int32_t i) { return R32(table + mt::kInUse) + uint32_t(i); }
uint32_t map_at(uint32_t table, int32_t i) {
  return R32(table + mt::kMaps) + qm::kSize * uint32_t(i);
}
void free_if(Ctx* c, uint32_t block) {
  if (block != 0) sys::mem_free(c, block, kCat);
}
}  // namespace

GUEST_FN(80059948, 236, mesh::mesh_table_create) {
  const int32_t n = int32_t(c->r[3]);
  const uint8_t kind = uint8_t(c->r[4]), shape = uint8_t(c->r[5]), origin = uint8_t(c->r[6]);
  const uint32_t table = sys::mem_alloc(c, mt::kSize, kCat);
  c->r[3] = 0;
  if (table == 0) return;
  W32(table + mt::kCapacity, uint32_t(n));
  W8(table + mt::kKind, kind);
  W8(table + mt::kShapeFlag, shape);
  W8(table + mt::kOrigin, origin);
  const uint32_t slots = sys::mem_alloc(c, 4 * uint32_t(n), kCat);
  W32(table + mt::kSlots, slots);
  const uint32_t maps = sys::mem_alloc(c, qm::kSize * uint32_t(n), kCat);
  W32(table + mt::kMaps, maps);
  const uint32_t in_use = sys::mem_alloc(c, uint32_t(n), kCat);
  W32(table + mt::kInUse, in_use);
  if (slots != 0 && maps != 0 && in_use != 0) {
    mem_fill(slots, 0, 4 * uint32_t(n));
    mem_fill(in_use, 0, uint32_t(n));
    c->r[3] = table;
    return;
  }
  free_if(c, slots);
  free_if(c, maps);
  free_if(c, in_use);
  sys::mem_free(c, table, kCat);
  c->r[3] = 0;
}

GUEST_FN(80059A34, 248, mesh::mesh_table_destroy) {
  const uint32_t table = c->r[3];
  if (table == 0) return;
  if (R32(table + mt::kSlots) != 0) {
    for (int32_t i = 0; i < RS32(table + mt::kCapacity); ++i, irq_check(c)) {
      if (R32(slot_at(table, i)) == 0) continue;
      if (R8(in_use_at(table, i)) != 0) sys::debug_print_alt(c, mesh::kTableDestroyInUseText);
      mesh::mesh_destroy(c, slot_at(table, i));
      W32(slot_at(table, i), 0);
    }
    sys::mem_free(c, R32(table + mt::kSlots), kCat);
  }
  free_if(c, R32(table + mt::kMaps));
  free_if(c, R32(table + mt::kInUse));
  sys::mem_free(c, table, kCat);
}

// One pass keeps the highest empty slot and the lowest idle one that does not match; a match
// ends the pass. The key matches when the height difference lies strictly inside the window
// (a NaN difference never does). An empty slot is preferred to regenerating an idle mesh.
GUEST_FN(80059B2C, 748, mesh::mesh_table_acquire) {
  const uint32_t table = c->r[3], out = c->r[6];
  const int32_t width = int32_t(c->r[4]), height = int32_t(c->r[5]);
  const double key = c->f[1][0];
  const float upper = K(mesh::kImgKeyUpper), lower = K(mesh::kImgKeyLower);
  int32_t empty = -1, idle = -1, s = -1;
  for (int32_t i = 0; i < RS32(table + mt::kCapacity); ++i, irq_check(c)) {
    if (R32(slot_at(table, i)) == 0) {
      empty = i;
      continue;
    }
    if (R8(in_use_at(table, i)) != 0) continue;
    const uint32_t map = map_at(table, i);
    const float d = sgl_sub(RF32(map + qm::kQuadHeight), key);
    if (RS32(map + qm::kPixelWidth) == width && RS32(map + qm::kPixelHeight) == height &&
        lower < d && d < upper) {
      s = i;
      break;
    }
    if (idle == -1) idle = i;
  }

  if (s == -1) {
    s = empty != -1 ? empty : idle;
    if (s == -1) {
      c->r[3] = 0;
      return;
    }
    const int8_t kind = RS8(table + mt::kKind);
    if (R32(slot_at(table, s)) == 0) {
      const uint32_t mesh = mesh::mesh_generate(c, mesh::kTableMeshName, width, height, kind,
                                                map_at(table, s), RS8(table + mt::kOrigin), key);
      if (mesh == 0) {
        if (R8(flow::kBootSettingsCopy) == 0) sys::debug_print_alt(c, mesh::kTableGenerateFailText);
        c->r[3] = 0;
        return;
      }
      W32(slot_at(table, s), mesh);
    } else if (mesh::mesh_regenerate(c, R32(slot_at(table, s)), map_at(table, s), width, height,
                                     kind, key) == 0) {
      sys::debug_print_alt(c, mesh::kTableRegenerateFailText);
      c->r[3] = 0;
      return;
    }
  }

  const uint32_t mesh = R32(slot_at(table, s));
  W8(in_use_at(table, s), 1);
  if (out != 0) W32(out, map_at(table, s));
  const uint32_t shape = R8(table + mt::kShapeFlag) != 0
                             ? mesh::object_shape_build(c, mesh, mesh::kTableShapeKind, 1)
                             : 0;
  W32(mesh + mo::kShape, shape);
  c->r[3] = mesh;
}

// The mesh keeps its slot, geometry, map and shape record; its material goes back to opaque
// white without a texture or movie. Mesh 0 is in no table: it would match the first empty slot
// and clear a material read from low memory.
GUEST_FN(80059E18, 244, mesh::mesh_release) {
  const uint32_t table = c->r[3], mesh = c->r[4];
  if (mesh == 0) {
    c->r[3] = 0;
    return;
  }
  int32_t i = 0;
  const int32_t n = RS32(table + mt::kCapacity);
  while (i < n && R32(slot_at(table, i)) != mesh) {
    ++i;
    irq_check(c);
  }
  if (i >= n) {
    c->r[3] = 0;
    return;
  }
  if (R8(in_use_at(table, i)) == 0) sys::debug_print_alt(c, mesh::kTableReleaseIdleText);
  if (R8(table + mt::kKind) == 0) mesh::mesh_set_texture(c, mesh, 0);
  const uint32_t material = R32(mesh + mo::kMaterial);
  mesh::mesh_material_clear(c, material);
  for (uint32_t b : {mm::kRed, mm::kGreen, mm::kBlue, mm::kAlpha}) W8(material + b, 255);
  W8(in_use_at(table, i), 0);
  c->r[3] = 1;
}
