// The stage table and the stage list grid: each stage's routines, memory, required level and
// names, and the grid of the stages that each selection offers.
#pragma once
#include <cstdint>

namespace scenes {
// stage_table: 11 records of 104 bytes (index 0 is never a stage, 11 means none).
inline constexpr uint32_t kStageTable = 0x801B6CA8u;
namespace stage_record {
inline constexpr uint32_t kSize = 104;
inline constexpr uint32_t kCreateRoutine = 0x00;  // u32: run as a job when the stage starts
inline constexpr uint32_t kFrameRoutine = 0x04;   // u32: non-zero when the stage exists
inline constexpr uint32_t kEndRoutine = 0x08;     // u32: run as a job when the stage finishes
inline constexpr uint32_t kMemoryKib = 0x0C;      // s32: named-slot memory to collect, KiB
inline constexpr uint32_t kRequiredLevel = 0x10;  // s32: allowed when <= stage_level_limit
inline constexpr uint32_t kName = 0x14;           // char[20]: the stage name text
inline constexpr uint32_t kTitleLine = 0x28;      // char[32]: first title line, "" = no title
inline constexpr uint32_t kTitleLine2 = 0x48;     // char[32]: second title line, "" = none
}  // namespace stage_record
inline constexpr int32_t kStageCount = 11, kStageNone = 11;

// stage_list_grid: 4 rows x 3 columns of entries of three s32 stage indices (0 = empty slot,
// 1-10 a stage, 11 none), in writable image data. The same words are the object groups'
// completion values and the save data's unlock indexes.
inline constexpr uint32_t kStageListGrid = 0x801B71A0u;
inline constexpr uint32_t kStageGridRows = 4, kStageGridColumns = 3, kStageEntrySlots = 3;
inline constexpr uint32_t kStageEntrySize = 12, kStageRowSize = 36;
}  // namespace scenes
