// Resource sets (the records of a loaded scene set) and the file-set table of the sessions.
#pragma once
#include <cstdint>

inline constexpr uint32_t kFnResourceSetLoad = 0x80053820u;
inline constexpr uint32_t kFnResourceSetLoadFail = 0x80053868u;
inline constexpr uint32_t kFnResourceSetUnload = 0x80053DE4u;
inline constexpr uint32_t kFnFileSetLoad = 0x8009033Cu;
inline constexpr uint32_t kFnResourceSetStep = 0x800A9EA0u;

// Resource set record (category 4).
inline constexpr uint32_t kResourceSetSize = 96;
inline constexpr uint32_t kSetPathCount = 0;     // u32 camera paths
inline constexpr uint32_t kSetPaths = 4;         // u32 -> 104-byte records (category 4)
inline constexpr uint32_t kSetElementCount = 8;  // u32 shape elements
inline constexpr uint32_t kSetElements = 12;     // u32 -> 144-byte elements (category 4)
inline constexpr uint32_t kSetMeshCount = 68;    // u32 mesh records
inline constexpr uint32_t kSetMeshes = 72;       // u32 -> 80-byte mesh records (category 4)
inline constexpr uint32_t kSetFileData = 76;     // u32 the set file's data (owned)
inline constexpr uint32_t kSetFileCategory = 80; // u32 its category
// Shape element fields the unload touches.
inline constexpr uint32_t kElementSize = 144;
inline constexpr uint32_t kElementFlags = 0;
inline constexpr uint32_t kElementBusy = 0x4;  // transform pending: released only once clear
inline constexpr uint32_t kElementMesh = 112;
inline constexpr uint32_t kElementBlock = 120;
inline constexpr uint32_t kMeshRecordSize = 80;
inline constexpr uint32_t kMeshRecordBlock = 72;
inline constexpr uint32_t kMeshRecordMaterial = 76;

// `file_set_table`: 12 records of 540 bytes.
inline constexpr uint32_t kFileSetTable = 0x801EC8A0u;
inline constexpr uint32_t kFileSetRecordSize = 540;
inline constexpr uint32_t kFileSetRecords = 12;
inline constexpr uint32_t kFileSetDefinition = 0;  // text (128)
inline constexpr uint32_t kFileSetShared = 128;    // text (128)
inline constexpr uint32_t kFileSetNames = 256;     // u32 -> array of name addresses
inline constexpr uint32_t kFileSetNameCount = 260; // u32
inline constexpr uint32_t kFileSetNameMax = 5;
// Path prefixes filled from the game image.
inline constexpr uint32_t kPathPrefixes = 0x8025B340u;  // 3 x 64 bytes
inline constexpr uint32_t kPathPrefixSources[3] = {0x80199EDAu, 0x80199EDFu, 0x80199EEAu};
