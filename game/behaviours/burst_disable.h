// The burst-and-disable reaction: one hit throws a burst upward and leaves the group object
// inert, without collision shapes, idle from the next frame on.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields the hit records for other code.
namespace burst_disable_object {
inline constexpr uint32_t kHeight = 4;      // f32 the node's y at the hit
inline constexpr uint32_t kHitValue = 8;    // f32 set by the hit, not read
inline constexpr uint32_t kDirection = 12;  // vec3 unit horizontal direction from the viewpoint
}  // namespace burst_disable_object

// r3 node, r4 r5 hit point and vector (not read), r6 group_object, r7 r8 not read: frees the
// shapes, takes the hit routine away, throws the burst; 0.
GUEST_DECL(burst_disable_hit, 800A2F64,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object: sets the node's idle flag and removes itself.
GUEST_DECL(burst_disable_step, 800A3094, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
