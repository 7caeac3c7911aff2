// Behaviour slots: the sixteen short-lived moving objects, their block and the spawn, end and hit
// routines that spawners hand to them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 mesh object, r4 kind, r5 start point, r6 goal point, r7 hit routine, r8 end routine, r9
// spawner word: starts a behaviour in the first free slot; the slot, or 0 when none was spawned.
GUEST_DECL(behaviour_spawn, 800915C8,
           uint32_t(uint32_t mesh, int32_t kind, uint32_t start, uint32_t goal,
                    uint32_t hit_routine, uint32_t end_routine, int32_t spawner_word));
// End routines (r3 point, r4 slot): hit the player aimed at, or leave an impact.
GUEST_DECL(behaviour_end_player_hit, 800933D8, void(uint32_t point, uint32_t slot));
GUEST_DECL(behaviour_end_impact, 800935E0, void(uint32_t point, uint32_t slot));
// Hit routine (r3 shot point, r4 slot, r5 player): the bonus of a shot behaviour.
GUEST_DECL(behaviour_hit_bonus, 80093994, void(uint32_t point, uint32_t slot, uint32_t player));
// Hit routine (r3 shot point, r4 slot): knocks the object away across the view.
GUEST_DECL(behaviour_hit_knock_away, 80093DCC, void(uint32_t point, uint32_t slot));
// End routine (r3 point, r4 slot): strikes the player the object was thrown at.
GUEST_DECL(behaviour_end_splat, 8009412C, void(uint32_t point, uint32_t slot));

// behaviour_block: pointer word to the behaviour system's block, 0 while not initialised.
inline constexpr uint32_t kBehaviourBlock = 0x80388D48u;
namespace behaviour_block {
inline constexpr uint32_t kSlots = 0x000;  // kSlotCount behaviour_slot records
inline constexpr uint32_t kSlotCount = 16;
inline constexpr uint32_t kMeshes = 0x580;  // 7 x u32 mesh objects
// Mesh templates the session script spawns.
inline constexpr uint32_t kTemplateB = 1408, kTemplateC = 1424, kTemplateA = 1428;  // u32
// u8 hits on the first kind-11 behaviour counted toward the play-mode quota; 255 = done.
inline constexpr uint32_t kQuotaHits = 0x59C;
}  // namespace behaviour_block
namespace behaviour_slot {
inline constexpr uint32_t kSize = 88;
inline constexpr uint32_t kKind = 0;          // u32, 0 = free
inline constexpr uint32_t kNode = 4;          // u32 scene node
inline constexpr uint32_t kHitRoutine = 76;   // u32 routine A: (hit point, slot, player)
inline constexpr uint32_t kSpawnerWord = 80;  // s32, -1 = the slot takes player hits
}  // namespace behaviour_slot
}  // namespace pools
