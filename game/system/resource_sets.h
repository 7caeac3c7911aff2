// Resource sets: the records a scene set is loaded into, loaded from their set files and
// released with everything they hold.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sys {
// r3 set name, r4 address of the word that receives the set's handle, r5 flag byte: 1 when a
// set was stored, -1 when none could be loaded.
GUEST_DECL(resource_set_load, 80053820, int32_t(uint32_t name, uint32_t handle_out, uint8_t flag));
// Returns -1.
GUEST_DECL(resource_set_load_fail, 80053868, int32_t());
// r3 set (0 does nothing), r4 and r5 two words the callers pass (0 and 0 from the play
// session; not read here): releases every element (waiting while one is busy), the mesh
// records and the arrays, then the set; 1, or 0 for no set.
GUEST_DECL(resource_set_unload, 80053DE4, uint32_t(uint32_t set, uint32_t a, uint32_t b));

// `resource_set` record (96 bytes, heap category 4). Its elements are `scene_node`s.
namespace resource_set {
inline constexpr uint32_t kSize = 96;
inline constexpr uint32_t kHeapCategory = 4;   // the set, its arrays and their blocks
inline constexpr uint32_t kPathCount = 0;      // u32 camera paths
inline constexpr uint32_t kPaths = 4;          // u32 -> 104-byte records (category 4)
inline constexpr uint32_t kElementCount = 8;   // u32 shape elements
inline constexpr uint32_t kElements = 12;      // u32 -> `scene_node` array (category 4)
inline constexpr uint32_t kMeshCount = 68;     // u32 mesh records
inline constexpr uint32_t kMeshes = 72;        // u32 -> 80-byte mesh records (category 4)
inline constexpr uint32_t kFileData = 76;      // u32 the set file's data (owned)
inline constexpr uint32_t kFileCategory = 80;  // u32 its category
}  // namespace resource_set
namespace resource_set_mesh {
inline constexpr uint32_t kSize = 80;
inline constexpr uint32_t kBlock = 72;     // u32 category-4 block
inline constexpr uint32_t kMaterial = 76;  // u32 mesh_material
}  // namespace resource_set_mesh
}  // namespace sys
