// The shake: a hit group object takes its partner mesh, turns to face along the view and shakes
// with a random turn that grows and dies away, bouncing at first; it cannot be hit again.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a shaking group_object.
namespace shake_object {
inline constexpr uint32_t kClock = 0;   // f32
inline constexpr uint32_t kMatrix = 4;  // mtx44 the node's matrix as aimed at the hit
}  // namespace shake_object
inline constexpr uint32_t kShakeSpawnName = 0x8019AD40u, kShakeCue = 0x8019AD53u;
inline constexpr int32_t kShakeParticle = 29;

// r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 r8 not read: starts the shake;
// always 0.
GUEST_DECL(shake_hit, 800A4314,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the shake.
GUEST_DECL(shake_step, 800A4490, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
