// The wobble: each hit leans a group object further (about the vertical axis and about a lean
// axis across the line of sight) and sets it rocking with an amplitude that dies away over a
// fixed time; the lean stays.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a wobbling group_object.
namespace wobble_object {
inline constexpr uint32_t kClock = 0;     // f32
inline constexpr uint32_t kLeanAxis = 4;  // vec3, not normalised
inline constexpr uint32_t kLean = 16;     // f32 lean angle, at most kImgWobbleLeanMax
inline constexpr uint32_t kTurn = 20;     // f32 angle about the vertical axis
}  // namespace wobble_object

// r3 node, r4 r5 not read, r6 group_object, r7 r8 not read: leans the object further and starts
// the wobble; always 0.
GUEST_DECL(wobble_hit, 800A2178,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the wobble.
GUEST_DECL(wobble_step, 800A267C, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
