// The object group manager and the behaviour records of the shootable objects: the fields other
// subsystems read or write.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// object_group_manager: pointer word (small data) to the object group manager's record.
inline constexpr uint32_t kObjectGroupManager = 0x80388D80u;
namespace object_group_manager {
inline constexpr uint32_t kPanelBreaks = 68;  // u16 panels shattered in the play scene
inline constexpr uint32_t kHeader = 0;        // u32 list header, whose word +8 is the group count
inline constexpr uint32_t kHeaderCount = 8;
inline constexpr uint32_t kGroups = 4;     // u32 array of group pointers
inline constexpr uint32_t kByte38 = 0x38;  // u8, read by a bonus grader (at least 25 to grade)
}  // namespace object_group_manager

namespace object_group {
inline constexpr uint32_t kMask = 0x58;  // u64 stage bits of the group
inline constexpr uint32_t kKind = 0x62;  // u8; kind 1 is counted by the results display
}  // namespace object_group

// A behaviour record: its per-frame routine and that routine's word.
namespace behaviour_record {
inline constexpr uint32_t kRoutineWord = 68;  // u32
inline constexpr uint32_t kRoutine = 72;      // u32 guest code address
}  // namespace behaviour_record
// r3 0: init hook of the object group manager.
GUEST_DECL(object_group_init, 8009C4E8, void(int32_t arg));
// Release hook of the object group manager (textures and memory).
GUEST_DECL(object_group_release, 8009C5FC, void());
// r3 wait flag (sign-extended byte), r4 stopwatch or 0: reset hook of the object group manager.
GUEST_DECL(object_group_reset, 8009D084, void(int8_t wait, uint32_t stopwatch));
}  // namespace behaviours
