// Stage list set-up and available-stage count: checks the stage grid against the stage records
// and the level limit (repairing bad entries with the least-used allowed stage), and counts the
// stages that may be chosen.
#pragma once
#include <cstdint>

#include "game/flow/game_record.h"
#include "runtime/decl.h"

namespace scenes {
// The available-stage count (u8), counted on the first call that finds it 0 and then kept.
GUEST_DECL(stage_count_available, 8002E24C, uint32_t());
// Rewrites stage_list_grid in place: every index out of range or above the level limit becomes
// the least-used allowed stage not yet in its entry (11 when there is none).
GUEST_DECL(stage_list_setup, 8002F9A0, void());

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

// stage_level_limit: the s32 setting of the game settings at +0x20.
inline constexpr uint32_t kStageLevelLimit = flow::kGameSettings + flow::game_settings::kProgress;
// available_stage_count: u8, 0 = not counted yet.
inline constexpr uint32_t kAvailableStageCount = 0x80388963u;
}  // namespace scenes
