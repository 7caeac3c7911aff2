// Resource sets.
//
// A resource set is the record a scene set is loaded into (see resource_sets.h): its camera
// paths, its shape elements with their meshes and blocks, its mesh records, and the data of the
// set file it came from. The file-list preloader loads the set file whole and keeps its data in
// the set; the entry arrays are filled by the modules that use the set.
#include "game/system/resource_sets.h"

#include <string>

#include "game/mesh/mesh_objects.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "game/system/scene_nodes.h"
#include "runtime/clock.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/crt/guest_text.h"
#include "sdk/os/os.h"

namespace {
constexpr uint64_t kBusySleepTicks = kTimeBaseHz / 1000;  // 1 ms
constexpr uint32_t kBusySleepMax = 10000;                 // 10 s, then the entry is let go
constexpr int32_t kCategory = sys::resource_set::kHeapCategory;
constexpr uint32_t kLogNameMax = 256;  // bytes of a set file's name shown in a line

// The file-list preloader: the set file read whole into a new set record; 0 when it cannot be.
// A set file that is empty, or cut short inside a line, is named in the log.
uint32_t preload_set(Ctx* c, uint32_t name) {
  uint32_t h = sys::file_load(c, name, 0u);
  if (!h) return 0;
  if (const std::string empty = sys::file_text_empty(h); !empty.empty())
    log_line("files", "set file %s %s: the set holds nothing from it",
             crt_read_str(name, kLogNameMax).c_str(), empty.c_str());
  else if (const uint32_t cut = sys::file_text_cut_line(h))
    log_line("files",
             "set file %s ends inside line %u, as a file cut there does: that line may be cut "
             "short, and what followed it is missing from the set",
             crt_read_str(name, kLogNameMax).c_str(), cut);
  uint32_t set = sys::mem_alloc(c, sys::resource_set::kSize, kCategory);
  if (!set) {
    sys::file_close(c, h);
    return 0;
  }
  mem_fill(set, 0, sys::resource_set::kSize);
  W32(set + sys::resource_set::kFileCategory, R32(h + sys::file_handle::kCategory));
  W32(set + sys::resource_set::kFileData, sys::file_scan(c, h));
  return set;
}

void free_if(Ctx* c, uint32_t block, int32_t category) {
  if (block) sys::mem_free(c, block, category);
}
}  // namespace

// r3 = set name, r4 = word for the handle, r5 = flag byte: 1 when a set was stored, else -1.
GUEST_FN(80053820, 72, sys::resource_set_load) {
  uint32_t name = c->r[3], out = c->r[4];
  uint32_t set = preload_set(c, name);
  W32(out, set);
  c->r[3] = set ? 1 : uint32_t(-1);
}

GUEST_FN(80053868, 8, sys::resource_set_load_fail) { c->r[3] = uint32_t(-1); }

// r3 = set (0 does nothing), r4, r5 = two words not read here: releases every element
// (sleeping while one is busy), the mesh records and the arrays, then the set. Result 1, 0 for
// no set.
GUEST_FN(80053DE4, 404, sys::resource_set_unload) {
  namespace rs = sys::resource_set;
  namespace node = sys::scene_node;
  namespace mesh_rec = sys::resource_set_mesh;
  uint32_t set = c->r[3];
  if (!set) {
    c->r[3] = 0;
    return;
  }
  uint32_t elems = R32(set + rs::kElements);
  for (uint32_t i = 0; elems && i < R32(set + rs::kElementCount); ++i) {
    uint32_t e = elems + node::kSize * i;
    uint32_t slept = 0;
    while (R32(e + node::kFlags) & node::kFlagTransformPending) {
      if (slept++ == kBusySleepMax) {
        log_line("mem", "set %08X: element %u still busy, released anyway", set, i);
        break;
      }
      os::OSSleepTicks(c, int64_t(kBusySleepTicks));
    }
    if (R32(e + node::kMesh)) mesh::mesh_destroy(c, e + node::kMesh);
    free_if(c, R32(e + node::kBlock), kCategory);
    W32(e + node::kBlock, 0);
  }
  uint32_t meshes = R32(set + rs::kMeshes);
  for (uint32_t i = 0; meshes && i < R32(set + rs::kMeshCount); ++i) {
    uint32_t m = meshes + mesh_rec::kSize * i;
    if (R32(m + mesh_rec::kMaterial)) mesh::mesh_material_free(c, m + mesh_rec::kMaterial);
    free_if(c, R32(m + mesh_rec::kBlock), kCategory);
  }
  free_if(c, elems, kCategory);
  free_if(c, meshes, kCategory);
  free_if(c, R32(set + rs::kPaths), kCategory);
  free_if(c, R32(set + rs::kFileData), int32_t(R32(set + rs::kFileCategory)));
  sys::mem_free(c, set, kCategory);
  c->r[3] = 1;
}
