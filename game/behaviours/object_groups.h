// The object group manager and the behaviour records of the shootable objects: the fields other
// subsystems read or write.
#pragma once
#include <cstdint>

namespace behaviours {
// object_group_manager: pointer word (small data) to the object group manager's record.
inline constexpr uint32_t kObjectGroupManager = 0x80388D80u;
namespace object_group_manager {
inline constexpr uint32_t kPanelBreaks = 68;  // u16 panels shattered in the play scene
inline constexpr uint32_t kHeader = 0;        // u32 list header, whose word +8 is the group count
inline constexpr uint32_t kHeaderCount = 8;
inline constexpr uint32_t kGroups = 4;  // u32 array of group pointers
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
}  // namespace behaviours
