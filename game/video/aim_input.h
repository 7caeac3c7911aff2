// Key state table and aim input: the per-player aim records (cursor position, trigger and
// request states) built each frame from the remotes, the pointer keys or the keys.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace video {
// Clears both aim records' trigger state and selects the remote sources; returns 1.
GUEST_DECL(aim_input_init, 80033700, uint32_t());
// Once per frame: updates both aim records from their sources.
GUEST_DECL(aim_input_update, 80033BE8, void());

// player_aim_records: two records, player i at kPlayerAimRecords + aim_record::kSize * i.
inline constexpr uint32_t kPlayerAimRecords = 0x801EE8A0u;
namespace aim_record {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kX = 0;               // s32 cursor x, screen pixels
inline constexpr uint32_t kY = 4;               // s32 cursor y, screen pixels
inline constexpr uint32_t kTriggerWasDown = 8;  // u8
inline constexpr uint32_t kTrigger = 12;        // s32: 0 up, 1 pulled this frame, 2 held
inline constexpr uint32_t kRequest = 16;        // s32: 1 = requested this frame
inline constexpr uint32_t kRequestB = 20;       // s32: second request flag (key sources)
}  // namespace aim_record
}  // namespace video
