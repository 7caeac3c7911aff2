// Behaviour slots: the sixteen short-lived moving objects and their block.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 resource, r4 kind (0-12), r5 start point, r6 aim point, r7 routine A, r8 routine B, r9
// player: starts a behaviour in a free slot (none free, or a 0 kind or resource: nothing).
GUEST_DECL(behaviour_spawn, 800915C8,
           void(uint32_t resource, int32_t kind, uint32_t start, uint32_t aim, uint32_t routine_a,
                uint32_t routine_b, uint32_t player));
// behaviour_block: pointer word to the behaviour system's block, 0 while not initialised.
inline constexpr uint32_t kBehaviourBlock = 0x80388D48u;
namespace behaviour_block {
inline constexpr uint32_t kSlots = 0x000;  // kSlotCount behaviour_slot records
inline constexpr uint32_t kSlotCount = 16;
inline constexpr uint32_t kMeshes = 0x580;  // 7 x u32 mesh objects
// u8 hits on the first kind-11 behaviour counted toward the play-mode quota; 255 = done.
inline constexpr uint32_t kQuotaHits = 0x59C;
}  // namespace behaviour_block
namespace behaviour_slot {
inline constexpr uint32_t kSize = 88;
inline constexpr uint32_t kKind = 0;          // u32, 0 = free
inline constexpr uint32_t kHitRoutine = 76;   // u32 routine A: (hit point, slot, player)
inline constexpr uint32_t kSpawnerWord = 80;  // s32, -1 = the slot takes player hits
}  // namespace behaviour_slot
}  // namespace pools
