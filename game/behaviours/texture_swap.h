// The texture-swap reaction: a hit group object throws particles and spawner effects and takes
// its partner mesh's texture, as often as it is hit.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields the hit resets.
namespace texture_swap_object {
inline constexpr uint32_t kClock = 0;     // f32
inline constexpr uint32_t kHitWord = 48;  // u32, 0 after a hit, not read
}  // namespace texture_swap_object
// The mesh name that emits from its side instead of its top.
inline constexpr uint32_t kTextureSwapSideMesh = 0x8019AC57u;

// r3 node, r4 hit point (not read), r5 hit vector, r6 group_object, r7 r8 not read: the effects
// and the partner's texture; 0. The object stays hittable.
GUEST_DECL(texture_swap_hit, 800A0984,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
}  // namespace behaviours
