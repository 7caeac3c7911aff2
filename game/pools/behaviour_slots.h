// The 16 behaviour slots: behaviours spawned from a start point toward an aim point.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 resource, r4 kind (0-12), r5 start point, r6 aim point, r7 routine A, r8 routine B, r9
// player: starts a behaviour in a free slot (none free, or a 0 kind or resource: nothing).
GUEST_DECL(behaviour_spawn, 800915C8,
           void(uint32_t resource, int32_t kind, uint32_t start, uint32_t aim, uint32_t routine_a,
                uint32_t routine_b, uint32_t player));

// u32: the behaviour system's record (its resource words among others).
inline constexpr uint32_t kBehaviourSystem = 0x80388D48u;
namespace behaviour_system {
inline constexpr uint32_t kResourceA = 1412;  // u32 resource of the player's first behaviour
inline constexpr uint32_t kResourceB = 1424;  // u32 resource of the second
}  // namespace behaviour_system
}  // namespace pools
