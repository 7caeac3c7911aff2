// Resource sets (the records of a loaded scene set) and the file-set table of the sessions.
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
// r3 name of the file-set list: fills `file_set_table` from it; the number of records filled,
// 0 when the list cannot be read.
GUEST_DECL(file_set_load, 8009033C, uint32_t(uint32_t list_name));
// r3 destination, r4 source, r5 byte count: copies through memcpy_flush.
// (Also known as memcpy_flush_forward.)
GUEST_DECL(resource_set_step, 800A9EA0, void(uint32_t dst, uint32_t src, uint32_t count));

// `resource_set` record (96 bytes, heap category 4).
namespace resource_set {
inline constexpr uint32_t kSize = 96;
inline constexpr uint32_t kPathCount = 0;      // u32 camera paths
inline constexpr uint32_t kPaths = 4;          // u32 -> 104-byte records (category 4)
inline constexpr uint32_t kElementCount = 8;   // u32 shape elements
inline constexpr uint32_t kElements = 12;      // u32 -> `scene_node` array (category 4)
inline constexpr uint32_t kMeshCount = 68;     // u32 mesh records
inline constexpr uint32_t kMeshes = 72;        // u32 -> 80-byte mesh records (category 4)
inline constexpr uint32_t kFileData = 76;      // u32 the set file's data (owned)
inline constexpr uint32_t kFileCategory = 80;  // u32 its category
}  // namespace resource_set
// `scene_node`: the 144-byte node record of a loaded resource set (the set's elements, and the
// resource records of resource_alloc_init; the transform trees use the same layout).
namespace scene_node {
inline constexpr uint32_t kSize = 144;
inline constexpr uint32_t kFlags = 0;            // u32 (kFlagTransformPending, ...)
inline constexpr uint32_t kMatrix = 4;           // mtx44; translation row at +52
inline constexpr uint32_t kPosition = 68;        // vec3
inline constexpr uint32_t kAngles = 96;          // vec3
inline constexpr uint32_t kMesh = 112;           // u32 mesh object
inline constexpr uint32_t kAnimation = 116;      // u32 animation block (cleared on release)
inline constexpr uint32_t kBlock = 120;          // u32 category-4 block the node owns (world shape)
inline constexpr uint32_t kInstanceTable = 124;  // u32 the instance link (table, slot)
inline constexpr uint32_t kInstanceSlot = 128;
inline constexpr uint32_t kOwner = 132;                  // u32 parent / owner
inline constexpr uint32_t kFirstChild = 136;             // u32 first owned object (list head)
inline constexpr uint32_t kNext = 140;                   // u32 next object of the same owner
inline constexpr uint32_t kFlagTransformPending = 0x04;  // released only once clear
}  // namespace scene_node
namespace resource_set_mesh {
inline constexpr uint32_t kSize = 80;
inline constexpr uint32_t kBlock = 72;
inline constexpr uint32_t kMaterial = 76;
}  // namespace resource_set_mesh

// `file_set_table`: 12 records of 540 bytes.
inline constexpr uint32_t kFileSetTable = 0x801EC8A0u;
inline constexpr uint32_t kFileSetRecords = 12;
namespace file_set_record {
inline constexpr uint32_t kSize = 540;
inline constexpr uint32_t kDefinition = 0;   // text (128)
inline constexpr uint32_t kShared = 128;     // text (128)
inline constexpr uint32_t kNames = 256;      // u32 -> array of name addresses
inline constexpr uint32_t kNameCount = 260;  // u32
inline constexpr uint32_t kNameMax = 5;
}  // namespace file_set_record
// The three path prefixes (64 bytes each from kPathPrefixes), filled from three strings of the
// game image.
inline constexpr uint32_t kPathPrefixes = 0x8025B340u;
inline constexpr uint32_t kPathPrefixSize = 64;
inline constexpr uint32_t kPathPrefixSource0 = 0x80199EDAu;
inline constexpr uint32_t kPathPrefixSource1 = 0x80199EDFu;
inline constexpr uint32_t kPathPrefixSource2 = 0x80199EEAu;
}  // namespace sys

// Earlier names of the declarations above.
inline constexpr uint32_t kFnResourceSetLoad = sys::resource_set_load.addr;
inline constexpr uint32_t kFnResourceSetLoadFail = sys::resource_set_load_fail.addr;
inline constexpr uint32_t kFnResourceSetUnload = sys::resource_set_unload.addr;
inline constexpr uint32_t kFnFileSetLoad = sys::file_set_load.addr;
inline constexpr uint32_t kFnResourceSetStep = sys::resource_set_step.addr;
inline constexpr uint32_t kResourceSetSize = sys::resource_set::kSize;
inline constexpr uint32_t kSetPathCount = sys::resource_set::kPathCount;
inline constexpr uint32_t kSetPaths = sys::resource_set::kPaths;
inline constexpr uint32_t kSetElementCount = sys::resource_set::kElementCount;
inline constexpr uint32_t kSetElements = sys::resource_set::kElements;
inline constexpr uint32_t kSetMeshCount = sys::resource_set::kMeshCount;
inline constexpr uint32_t kSetMeshes = sys::resource_set::kMeshes;
inline constexpr uint32_t kSetFileData = sys::resource_set::kFileData;
inline constexpr uint32_t kSetFileCategory = sys::resource_set::kFileCategory;
inline constexpr uint32_t kElementSize = sys::scene_node::kSize;
inline constexpr uint32_t kElementFlags = sys::scene_node::kFlags;
inline constexpr uint32_t kElementBusy = sys::scene_node::kFlagTransformPending;
inline constexpr uint32_t kElementMesh = sys::scene_node::kMesh;
inline constexpr uint32_t kElementBlock = sys::scene_node::kBlock;
inline constexpr uint32_t kMeshRecordSize = sys::resource_set_mesh::kSize;
inline constexpr uint32_t kMeshRecordBlock = sys::resource_set_mesh::kBlock;
inline constexpr uint32_t kMeshRecordMaterial = sys::resource_set_mesh::kMaterial;
inline constexpr uint32_t kFileSetTable = sys::kFileSetTable;
inline constexpr uint32_t kFileSetRecordSize = sys::file_set_record::kSize;
inline constexpr uint32_t kFileSetRecords = sys::kFileSetRecords;
inline constexpr uint32_t kFileSetDefinition = sys::file_set_record::kDefinition;
inline constexpr uint32_t kFileSetShared = sys::file_set_record::kShared;
inline constexpr uint32_t kFileSetNames = sys::file_set_record::kNames;
inline constexpr uint32_t kFileSetNameCount = sys::file_set_record::kNameCount;
inline constexpr uint32_t kFileSetNameMax = sys::file_set_record::kNameMax;
inline constexpr uint32_t kPathPrefixes = sys::kPathPrefixes;
inline constexpr uint32_t kPathPrefixSources[3] = {sys::kPathPrefixSource0, sys::kPathPrefixSource1,
                                                   sys::kPathPrefixSource2};
