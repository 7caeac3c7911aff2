// The kind-mesh set's build and release (0x80024560-0x800248B7).
#include "game/mesh/kind_mesh_set.h"

#include "game/draw2d/texture_manager.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/debug_print.h"
#include "game/system/lists.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace ks = mesh::mesh_kind_set;
}  // namespace

// f1 base, f2 step.
GUEST_FN(80024560, 604, mesh::mesh_kind_set_build) {
  const float base = float(c->f[1][0]), step = float(c->f[2][0]);
  // An existing set is kept as it is, float table included: this call's base and step are ignored,
  // yet the result is still 1.
  if (R32(mesh::kMeshKindSetPtr) != 0) {
    sys::debug_print_alt(c, mesh::kMeshKindSetExistsText);
    c->r[3] = 1;
    return;
  }
  const uint32_t set = sys::mem_alloc(c, ks::kSize, ks::kHeapCategory);
  W32(mesh::kMeshKindSetPtr, set);
  if (set == 0) {
    sys::debug_print_alt(c, mesh::kMeshKindSetNoMemoryText);
    c->r[3] = 0;
    return;
  }
  const int32_t atlas = draw2d::texture_load(c, mesh::kMeshKindAtlasName, 0, 0, 0);
  W32(set + ks::kAtlasTexture, uint32_t(atlas));
  if (atlas == 0) {
    sys::debug_print_alt(c, mesh::kMeshKindSetNoAtlasText);
    // Nothing but the record is owned yet, so it is freed directly. The release routine would walk
    // mesh slots that have not been written.
    sys::mem_free(c, set, ks::kHeapCategory);
    W32(mesh::kMeshKindSetPtr, 0);
    c->r[3] = 0;
    return;
  }
  // Whatever the makers, the list and the slot allocation give is stored as it comes.
  for (uint32_t k = 0; k < ks::kKindCount; ++k) {
    const uint32_t m = mesh::mesh_kind_build(c, int32_t(k), RS32(set + ks::kAtlasTexture), 0u,
                                             K(mesh::kImgMeshKindScale));
    // A result of 0 may stay in its slot, because mesh_destroy returns at once for a slot that
    // holds 0.
    W32(set + ks::kFlatMeshes + 4 * k, m);
    irq_check(c);
  }
  W32(set + ks::kEntryList, sys::list_create(c, ks::kListCapacity, 1u, 1u));
  W32(set + ks::kSlotCapacity, ks::kSlotCapacityAtBuild);
  W32(set + ks::kSlotArray, sys::mem_alloc(c, 4 * R32(set + ks::kSlotCapacity), ks::kHeapCategory));
  for (uint32_t i = 0; i < ks::kFloatTableCount; ++i) {
    // Each entry is computed from its index, not from the one before: base 1.0 and step 0.5 give
    // 1.0, 1.5, 2.0 and, at index 19, 10.5.
    WF32(set + ks::kFloatTable + 4 * i, float(i) * step + base);
    irq_check(c);
  }
  for (uint32_t j = 0; j < ks::kPyramidCount; ++j) {
    // The kinds repeat every 16 slots, so slots 1, 17, 33 and 49 each get their own mesh of kind
    // 1.
    const uint32_t m =
        mesh::mesh_kind_build(c, int32_t(j % ks::kKindCount), 0, 1u, K(mesh::kImgMeshKindScale));
    W32(set + ks::kPyramidMeshes + 4 * j, m);
    irq_check(c);
  }
  // The release tests this word to decide whether there is a texture to drop, so it must not keep
  // whatever the fresh allocation held.
  W32(set + ks::kSharedTexture, 0);
  W8(set + ks::kSharedTextureRefs, 0);
  c->r[3] = 1;
}

GUEST_FN(800247BC, 252, mesh::mesh_kind_set_release) {
  const uint32_t set = R32(mesh::kMeshKindSetPtr);
  if (set == 0) {
    sys::debug_print_alt(c, mesh::kMeshKindSetNoneText);
    return;
  }
  for (uint32_t k = 0; k < ks::kKindCount; ++k) {
    // The slot's address is passed, not the mesh, since mesh_destroy reads the mesh from it and
    // clears it.
    mesh::mesh_destroy(c, set + ks::kFlatMeshes + 4 * k);
    irq_check(c);
  }
  draw2d::texture_release(c, RS32(set + ks::kAtlasTexture));
  sys::list_destroy(c, R32(set + ks::kEntryList));
  sys::mem_free(c, R32(set + ks::kSlotArray), ks::kHeapCategory);
  for (uint32_t j = 0; j < ks::kPyramidCount; ++j) {
    mesh::mesh_destroy(c, set + ks::kPyramidMeshes + 4 * j);
    irq_check(c);
  }
  if (const int32_t shared = RS32(set + ks::kSharedTexture); shared != 0)
    draw2d::texture_release(c, shared);
  // The record goes last because every step above reads its handles from it. Clearing the pointer
  // then lets a later build start afresh.
  sys::mem_free(c, set, ks::kHeapCategory);
  W32(mesh::kMeshKindSetPtr, 0);
}
