// Stage list set-up and available-stage count: checks the stage grid against the stage records
// and the level limit (repairing bad entries with the least-used allowed stage), and counts the
// stages that may be chosen. The stage table and the grid are in stage_table.h.
#pragma once
#include <cstdint>

#include "game/flow/game_settings.h"
#include "runtime/decl.h"

namespace scenes {
// The available-stage count (u8), counted on the first call that finds it 0 and then kept.
GUEST_DECL(stage_count_available, 8002E24C, uint32_t());
// Rewrites stage_list_grid in place: every index out of range or above the level limit becomes
// the least-used allowed stage not yet in its entry (11 when there is none).
GUEST_DECL(stage_list_setup, 8002F9A0, void());

// stage_level_limit: the s32 setting of the game settings at +0x20.
inline constexpr uint32_t kStageLevelLimit = flow::kGameSettings + flow::game_settings::kProgress;
// available_stage_count: u8, 0 = not counted yet.
inline constexpr uint32_t kAvailableStageCount = 0x80388963u;
}  // namespace scenes
