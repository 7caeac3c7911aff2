// The save block: the game's save data in memory (format number, entry states, unlock flags,
// counters, the three option settings and a copy of the name records), its defaults, the
// appliers of the settings to the live records, and the routines that move progress between the
// block and the play statistics.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace frontend {
// Sets unlock flags from the statistics' kind counters (all of them while the all-unlocked flag
// is set); never clears one.
GUEST_DECL(save_block_collect_records, 80050B44, void());
// Recomputes the entry states (1 completed, 0 open, -1 locked by a prerequisite) and the
// all-completed word from the statistics' completion counters.
GUEST_DECL(save_block_records_check, 80050C74, void());
// Resets the block, the name records, the statistics and the live settings to the defaults.
GUEST_DECL(save_reset_defaults, 80053310, void());
// r3 value: stores setting_b and sets both live level words from it (2, 4, 6, 8 for 0-3).
GUEST_DECL(save_setting_apply, 800533D8, void(int32_t value));
// r3 value: stores setting_a, sets the live setting word from it (0, 3, 5 for 0-2) and has the
// particle kinds and the status display follow it.
GUEST_DECL(save_setting_a_apply, 80053454, void(int32_t value));
// r3 value: the live copy of setting_c and its low byte in the game record (not the block).
GUEST_DECL(setting_c_apply, 800534C8, void(int32_t value));
// Sets the statistics' kind counters back from the unlock flags (after a load).
GUEST_DECL(unlock_flags_restore, 800536F8, void());

// save_block: 31,792 bytes, stored byte for byte by the save file.
inline constexpr uint32_t kSaveBlock = 0x80233B80u;
// `save_block`: 31,792 bytes.
namespace save_block {
inline constexpr uint32_t kSize = 0x7C30, kHeaderSize = 0x70;
inline constexpr uint32_t kVersion = 0x00;          // u32 save_version
inline constexpr uint32_t kEntryStatus = 0x04;      // s32[10]: 1 completed, 0 open, -1 locked
inline constexpr uint32_t kUnlockFlags = 0x2C;      // u32[11], each 0 or 1
inline constexpr uint32_t kStartCount = 0x58;       // s32
inline constexpr uint32_t kStoredCount = 0x5C;      // s32: the persistent value of the counter
inline constexpr uint32_t kAllCompleted = 0x60;     // s32 all_entries_completed
inline constexpr uint32_t kSettingA = 0x64;         // s32, 0-2
inline constexpr uint32_t kSettingB = 0x68;         // s32, 0-3
inline constexpr uint32_t kSettingC = 0x6C;         // s32
inline constexpr uint32_t kNameRecordsCopy = 0x70;  // 31680 bytes: the name records' copy
inline constexpr uint32_t kVersionNumber = 11, kEntryCount = 10, kFlagCount = 11;
inline constexpr int32_t kDefaultCount = 30, kLocked = -1;
}  // namespace save_block

// ---- Game data ----------------------------------------------------------------------------
// entry_pairs: ten {s32 group, s32 sub-group} pairs naming each entry's statistics block; each
// routine reads its own copy.
inline constexpr uint32_t kEntryPairsCollect = 0x80194368u;
inline constexpr uint32_t kEntryPairsCheck = 0x801943B8u;
inline constexpr uint32_t kEntryPairsRestore = 0x80196CF0u;
// The unlock indexes are the words of scenes::kStageListGrid: s32 flag index by
// [group][sub-group][kind], 36 bytes a group, 12 a sub-group.
// entry_prerequisites: three s32 entry indexes per entry, -1 = none.
inline constexpr uint32_t kEntryPrerequisites = 0x80194408u;
}  // namespace frontend
