// The launch reaction: a hit group object counts its hits, shows its partner mesh and is launched
// into a spinning flight away from the viewpoint, scoring from the fourth hit on and knocking on
// the objects it flies through.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a launched group_object; a spin-flying one uses the first six.
namespace launch_object {
inline constexpr uint32_t kTime = 0;        // f32 flight time
inline constexpr uint32_t kAxis1 = 4;       // vec3 unit spin axis 1
inline constexpr uint32_t kAxis2 = 16;      // vec3 unit spin axis 2
inline constexpr uint32_t kRate1 = 28;      // f32 angle about axis 1 per unit of flight time
inline constexpr uint32_t kRate2 = 32;      // f32 angle about axis 2 per unit of flight time
inline constexpr uint32_t kVelocity = 36;   // vec3 per unit of the frame time
inline constexpr uint32_t kBurstDone = 48;  // s32 1 once the flight's burst was thrown
// The chain tumble's name for kBurstDone: 1 once its clock passed the same time (no burst).
inline constexpr uint32_t kLate = kBurstDone;
inline constexpr uint32_t kHits = 52;  // u32 hits taken since the group was built
}  // namespace launch_object
// Hits before a launch scores; from then on each hit pays its count times kLaunchPointsPerHit.
inline constexpr uint32_t kLaunchFreeHits = 3;
inline constexpr int32_t kLaunchPointsPerHit = 1000;
// Candidate kinds a flight knocks on: the group's own scene nodes.
inline constexpr uint32_t kLaunchKnockMask = 0x20;

// Strings of the launch hits.
inline constexpr uint32_t kCueLaunchBurstA = 0x8019AC87u, kCueLaunchBurstB = 0x8019ABD0u;
inline constexpr uint32_t kLaunchRelaySource = 0x8019AC5Fu;    // mesh name that relays a hit
inline constexpr uint32_t kLaunchRelayReceiver = 0x8019AC6Cu;  // mesh name of the receivers

// The launch hit routines: r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 player
// index or -1, r8 shot flags; each counts the hit, may score it and (re)launches the object; 0.
// The object stays hittable.
// Also hands the hit on to every receiver node while the node shows the relay source mesh.
GUEST_DECL(launch_hit_relay, 800A0C14,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// Also throws a spawner effect and two particle cones.
GUEST_DECL(launch_hit_burst, 800A0FF4,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the flight.
GUEST_DECL(launch_flight_step, 800A1408, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
