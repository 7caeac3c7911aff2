// The object group manager: turns the scene nodes of one resource set into group objects with the
// routines of their kinds, runs their per-frame routines, forwards hits and counts them per group.
// Also the fields of its records that other subsystems read or write.
#pragma once
#include <cstdint>

#include "game/behaviours/break_bob_reaction.h"
#include "game/mesh/panel_shatter.h"
#include "game/system/scene_nodes.h"
#include "runtime/decl.h"

namespace behaviours {
// object_group_manager: pointer word (small data) to the manager's 72-byte record, 0 = none.
inline constexpr uint32_t kObjectGroupManager = 0x80388D80u;
// The manager record (72 bytes). Where two modules know a field by its use in them, both names
// are kept.
namespace object_group_manager {
inline constexpr uint32_t kSize = 72;
inline constexpr int32_t kHeap = 4;
// u32 resource set handle of the current group, 0 = no group built. The set's word +8 is its
// node count, its word +12 the node array.
inline constexpr uint32_t kHeader = 0, kResourceSet = 0;
inline constexpr uint32_t kHeaderCount = 8;
inline constexpr uint32_t kGroups = 4, kObjects = 4;  // u32 array: word i = group_object of node i
inline constexpr uint32_t kRefreshGate = 8;           // u8: 0 = every object refreshes each frame
inline constexpr uint32_t kBossNode = 12;             // u32 scene node published for this frame
inline constexpr uint32_t kBossIndex = 16;            // s32 index of the boss object, -1 = none
inline constexpr uint32_t kTextureA = 20, kTextureB = 24;  // u32 texture handles
inline constexpr uint32_t kCategoryCounts = 28;     // 33 x u8 objects built per counting category
inline constexpr uint32_t kCategory28Count = 0x38;  // u8: category 28's count (a bonus grader's)
inline constexpr uint32_t kGroupHits = 61;          // 3 x u8 hits counted per group number
// kGroupFlagCount x u8 objects built per group number 0..2.
inline constexpr uint32_t kGroupFlags = 64, kGroupObjects = 64, kGroupFlagCount = 3;
inline constexpr uint32_t kPanelBreaks = 68;  // u16 panels shattered, cleared by build
}  // namespace object_group_manager
inline constexpr uint32_t kGroupCount = 3;  // group numbers 0..2
inline constexpr uint8_t kNoGroup = 255;    // group_object +104 of an object in no group

// The nodes of a group are the scene nodes of its resource set.
namespace scene_node = sys::scene_node;

// group_object (108 bytes, heap category 4): word i of the manager's object array.
namespace group_object {
inline constexpr uint32_t kSize = 108;
inline constexpr int32_t kHeap = 4;
inline constexpr uint32_t kPrivate = 0, kPrivateSize = 68;  // kPrivateSize bytes: the kind's state
inline constexpr uint32_t kHitRoutine = 68;                 // u32, 0 = cannot be hit
inline constexpr uint32_t kStepRoutine = 72;                // u32 per-frame routine
inline constexpr uint32_t kReleaseRoutine = 76;             // u32, 0 = none
inline constexpr uint32_t kPartnerMesh = 80;                // u32
inline constexpr uint32_t kOwnMesh = 84;                    // u32
inline constexpr uint32_t kMaskHigh = 88, kMaskLow = 92;    // s32, -1 at build
inline constexpr uint32_t kRefresh = 96;                    // u8 refresh request
inline constexpr uint32_t kKindByte = 97;                   // u8
inline constexpr uint32_t kHittable = 98;                   // u8 1 = the kind has a hit routine
inline constexpr uint32_t kHitCounted = 99;                 // u8 non-zero = hits not counted
inline constexpr uint32_t kCategory = 100;                  // s32 counting category 0..32
inline constexpr int32_t kCategoryCount = 33;
inline constexpr uint32_t kGroup = 104;  // u8 group number 0..2, kNoGroup
}  // namespace group_object
// The same fields as other modules name them.
namespace object_group {
inline constexpr uint32_t kMask = group_object::kMaskHigh;  // u64 over kMaskHigh and kMaskLow
inline constexpr uint32_t kKind = group_object::kHittable;
// u32: non-zero, a spread shot hands the group object to the event hub once.
inline constexpr uint32_t kWord44 = group_object::kHitRoutine;
}  // namespace object_group

// A behaviour record: its per-frame routine and that routine's word.
namespace behaviour_record {
inline constexpr uint32_t kRoutineWord = 68;  // u32
inline constexpr uint32_t kRoutine = 72;      // u32 guest code address
}  // namespace behaviour_record

// object_kind_table: 40-byte object_kind_records, up to the one named kKindTableEnd.
inline constexpr uint32_t kObjectKindTable = 0x801C48C0u;
// `object_kind_record`: 40 bytes.
namespace object_kind_record {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kName = 0;  // char[16], a case-insensitive prefix of mesh names
inline constexpr uint32_t kInitRoutine = 16, kHitRoutine = 20;  // u32 or 0
inline constexpr uint32_t kStepRoutine = 24;                    // u32
inline constexpr uint32_t kReleaseRoutine = 28;                 // u32 or 0
inline constexpr uint32_t kPopupByte = 0x1C;  // u8 in kReleaseRoutine (its top byte), read by hits
inline constexpr uint32_t kKindByte = 32;     // u8
inline constexpr uint32_t kCategory = 36;     // s32
}  // namespace object_kind_record

// Game data read by the manager.
inline constexpr uint32_t kInstanceTableMain = 0x80388850u;  // u32 instance table word
// group_quota_counts (u8) and the group completion values (u32, the words of
// scenes::kStageListGrid), each [selector A][B][group].
inline constexpr uint32_t kGroupQuotaCounts = mesh::kBreakThresholds;
inline constexpr uint32_t kQuotaRowA = 9, kQuotaRowB = 3;
inline constexpr uint32_t kValueRowA = 36, kValueRowB = 12;
// Strings of the game image.
inline constexpr uint32_t kGroupTextureA = 0x8019A90Fu, kGroupTextureB = 0x8019A926u;
inline constexpr uint32_t kGroupPrefix = 0x8019AA15u;   // name prefix with a group number
inline constexpr uint32_t kKindTableEnd = 0x8019AA18u;  // name of the terminating kind
inline constexpr uint32_t kPartnerPrefix = 0x8019AA24u;
inline constexpr uint32_t kMsgAlreadyInit = 0x8019A8A7u, kMsgNoMemory = 0x8019A8E0u;
inline constexpr uint32_t kMsgReleaseNoManager = 0x8019A940u, kMsgBuildNoManager = 0x8019A992u;
inline constexpr uint32_t kMsgBuildAgain = 0x8019A9CCu, kMsgObjectNoMemory = 0x8019A878u;
inline constexpr uint32_t kMsgResetNoManager = 0x8019AA29u, kMsgResetNoGroup = 0x8019AA63u;
inline constexpr uint32_t kMsgUpdateNoManager = 0x8019AA98u;
// The hit routine of the kind whose meshes take the manager's textures.
inline constexpr uint32_t kTexturedKindHit = break_bob_hit.addr;

// r3 node, r4 group_object, f1 frame time: the per-frame routine of a node that matched no kind.
GUEST_DECL(group_object_default_step, 8009C3AC, void(uint32_t node, uint32_t object, float dt));
// r3 definition record or 0: creates the manager (and builds its group for a non-zero r3); 1 on
// success or when it exists, 0 without memory, else the build's result.
GUEST_DECL(object_group_init, 8009C4E8, int32_t(uint32_t definition));
// Frees the objects, the node shapes, the resource set, the textures and the manager.
GUEST_DECL(object_group_release, 8009C5FC, void());
// r3 definition record, r4 loading flag (byte), r5 loading context: builds the group of the
// resource set the definition names; 1 when built, 0 on failure.
GUEST_DECL(object_group_build, 8009C7FC,
           int32_t(uint32_t definition, uint8_t flag, uint32_t context));
// r3 loading flag (a sign-extended byte; only its low byte counts), r4 loading context: releases
// the group, back to a manager without one.
GUEST_DECL(object_group_reset, 8009D084, void(int8_t flag, uint32_t context));
// r3 flag byte (non-zero also refreshes unmatched objects), f1 frame time: runs the per-frame
// routines.
GUEST_DECL(object_group_update, 8009D32C, void(uint8_t flag, float frame_time));
// r3 group object number, r4 position, r5 vector, r6 player or -1, r7 hit flags: counts the hit
// for the object's group and hands it to the object's hit routine; 1 nothing hit, 4 the routine
// took it, 2 it did not.
GUEST_DECL(object_group_service, 8009D474,
           int32_t(int32_t object, uint32_t position, uint32_t vector, int32_t player,
                   uint32_t flags));
}  // namespace behaviours
