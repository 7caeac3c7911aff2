// The kind-mesh set's stub and its shared-texture release (0x800277EC-0x80027853; scene 9's finish
// routine follows).
#include "game/mesh/kind_mesh_set.h"
#include "game/system/debug_print.h"
#include "runtime/guest.h"

GUEST_FN(800277EC, 8, mesh::mesh_kind_return_one) { c->r[3] = 1; }

// r3 texture handle. No code stores a shared texture, so in practice only the report is made.
GUEST_FN(800277F4, 96, mesh::mesh_kind_texture_unref) {
  namespace ks = mesh::mesh_kind_set;
  const int32_t handle = int32_t(c->r[3]);
  const uint32_t set = R32(mesh::kMeshKindSetPtr);
  if (set == 0 || handle == 0 || handle != RS32(set + ks::kSharedTexture)) {
    sys::debug_print_alt(c, mesh::kMeshKindUnrefText);
    return;
  }
  W8(set + ks::kSharedTextureRefs, R8(set + ks::kSharedTextureRefs) - 1u);
}
