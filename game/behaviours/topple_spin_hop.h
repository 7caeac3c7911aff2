// Two reactions of one module: the topple (a shot group object tips over about one of its top
// corners and stays down) and the spin-hop (it shows its partner mesh and spins, rocks and hops
// in place for a while, then can be hit again).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a toppling group_object.
namespace topple_object {
inline constexpr uint32_t kTurn = 12;        // f32 turn about the vertical axis
inline constexpr uint32_t kAxis = 36;        // vec3 topple axis
inline constexpr uint32_t kAngle = 48;       // f32 current topple angle
inline constexpr uint32_t kFinalAngle = 56;  // f32
inline constexpr uint32_t kClock = 60;       // f32
}  // namespace topple_object
// Private fields of a spin-hopping group_object.
namespace spin_hop_object {
inline constexpr uint32_t kClock = 0;  // f32
inline constexpr uint32_t kTurn = 4;   // f32 second of the three angles
inline constexpr uint32_t kRock = 8;   // f32 third of the three angles
inline constexpr uint32_t kHop = 12;   // f32 hop height
inline constexpr uint32_t kBusy = 16;  // s8 1 while the motion runs
}  // namespace spin_hop_object
inline constexpr uint32_t kToppleCue = 0x8019AC3Au;
inline constexpr uint32_t kToppleNoBounds = 0x8019AC00u;  // debug format: bounds failed

// r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 r8 not read: moves the pivot to the
// top corner away from the hit and starts the topple; always 0.
GUEST_DECL(topple_hit, 8009F750,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 hit point (not read), r5 hit vector, r6 group_object, r7 r8 not read: shows the
// partner mesh and starts the motion; 1 taken, 0 while the motion runs.
GUEST_DECL(spin_hop_hit, 8009FA6C,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the spin-hop.
GUEST_DECL(spin_hop_step, 8009FB1C, void(uint32_t node, uint32_t object, float dt));
// r3 node, r4 group_object, f1 frame time: one frame of the topple.
GUEST_DECL(topple_step, 8009FCB4, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
