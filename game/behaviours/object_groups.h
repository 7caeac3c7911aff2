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
inline constexpr uint32_t kGroups = 4;      // u32 array of group pointers
inline constexpr uint32_t kBossNode = 12;   // u32 scene node published for this frame, 0 = none
inline constexpr uint32_t kBossIndex = 16;  // s32 index of the boss object, -1 = none
inline constexpr uint32_t kGroupFlags = 64, kGroupFlagCount = 3;  // u8 flags of three groups
inline constexpr uint32_t kByte38 = 0x38;  // u8, read by a bonus grader (at least 25 to grade)
}  // namespace object_group_manager

// A scene node: its 4x4 matrix, whose translation row is the node's world position.
namespace scene_node {
inline constexpr uint32_t kMatrix = 4, kWorldPosition = 52;
}  // namespace scene_node

namespace object_group {
inline constexpr uint32_t kMask = 0x58;  // u64 stage bits of the group
inline constexpr uint32_t kKind = 0x62;  // u8; kind 1 is counted by the results display

// u32: non-zero, a spread shot hands the group object to the event hub once.
inline constexpr uint32_t kWord44 = 0x44;
}  // namespace object_group

// A group object: a 144-byte record of the manager's object array (its list header +12).
namespace group_object {
inline constexpr uint32_t kSize = 144;
inline constexpr uint32_t kPosition = 68;  // vec3
inline constexpr uint32_t kName = 112;     // the name the group objects' events are matched on
}  // namespace group_object
inline constexpr uint32_t kObjectArray = 12;  // u32 in the manager's list header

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
// r3 group object number, r4 position, r5 vector, r6 player or -1, r7 hit flags: hands a hit to
// the object's hit routine; 1 nothing hit, 4 the routine took it, 2 it did not.
GUEST_DECL(object_group_service, 8009D474,
           int32_t(int32_t object, uint32_t position, uint32_t vector, int32_t player,
                   uint32_t flags));

// object_kind_table: 40-byte object_kind_records, indexed by the group object's kind byte.
inline constexpr uint32_t kObjectKindTable = 0x801C48C0u;
namespace object_kind_record {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kName = 0;          // char[16]
inline constexpr uint32_t kPopupByte = 0x1C;  // u8: non-zero = a hit shows the kind's name
}  // namespace object_kind_record
// group_object (108 bytes): word i of the manager's kGroups array.
namespace group_object {
inline constexpr uint32_t kKindByte = 97;   // u8
inline constexpr uint32_t kCategory = 100;  // s32 counting category 0..32
inline constexpr int32_t kCategoryCount = 33;
}  // namespace group_object

// r3 session entry, r4 wait flag (byte), r5 clock record: builds the entry's object groups.
GUEST_DECL(object_group_build, 8009C7FC, void(uint32_t entry, uint8_t wait, uint32_t clock));
// r3 progress-changed byte, f1 frame time: the groups' per-frame step.
GUEST_DECL(object_group_update, 8009D32C, void(uint8_t changed, float frame_time));
}  // namespace behaviours
