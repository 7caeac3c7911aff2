// The swing reaction: a shot group object swings about its highest point with a decaying
// cosine about an axis across the shot.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a swinging group_object.
namespace swing_object {
inline constexpr uint32_t kAxis = 36;      // vec3 unit swing axis
inline constexpr uint32_t kHitValue = 48;  // f32, set at the hit, read by no swing routine
inline constexpr uint32_t kClock = 60;     // f32 swing clock
}  // namespace swing_object

// r3 node, r4 hit point (not read), r5 shot direction, r6 group_object, r7 r8 not read: starts a
// swing unless one runs; always 0.
GUEST_DECL(swing_hit, 8009D68C,
           uint8_t(uint32_t node, uint32_t point, uint32_t direction, uint32_t object,
                   int32_t player, uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the swing.
GUEST_DECL(swing_step, 8009D7A8, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
