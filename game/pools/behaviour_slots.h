// Behaviour slots: the sixteen short-lived moving objects and their block.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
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
