// The tumble reaction: four hit routines knock a group object loose with a velocity, a spin and a
// lifetime; the shared per-frame routine flies it under gravity, bounces it off the stage and
// fades it out.
#pragma once
#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/decl.h"

namespace behaviours {
// Private fields of a tumbling group_object.
namespace tumble_object {
inline constexpr uint32_t kVelocity = 0;   // vec3 per unit of the frame time
inline constexpr uint32_t kAxis = 12;      // vec3 spin axis
inline constexpr uint32_t kAngle = 24;     // f32 spin angle
inline constexpr uint32_t kSpinStep = 28;  // f32 added to the angle once a frame
inline constexpr uint32_t kLife = 32;      // f32 remaining lifetime
inline constexpr uint32_t kTipA = 36;      // vec3 world point of (0, offset A, 0) last frame
inline constexpr uint32_t kTipB = 48;      // vec3 world point of (0, offset B, 0) last frame
inline constexpr uint32_t kOffsetA = 60;   // f32
inline constexpr uint32_t kOffsetB = 64;   // f32
}  // namespace tumble_object
// Mesh flag bit a knocked-loose mesh trades for kTumbleMeshFlagSet.
inline constexpr uint32_t kTumbleMeshFlagCleared = 0x80, kTumbleMeshFlagSet = 0x100;
// Candidate kinds a tumbling object bounces off: the stage's scene nodes.
inline constexpr uint32_t kTumbleContactMask = 0x10;

// Cue names of the tumble hits.
inline constexpr uint32_t kCueTumble = 0x8019AC43u;
inline constexpr uint32_t kCueTumbleSpark = 0x8019AD76u;

// The tumble hit routines: r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 r8 not
// read; each knocks the object loose for good and returns 0.
// The aimed hit spins the object across the shot from the viewpoint (reads the hit point).
GUEST_DECL(tumble_hit_aimed, 8009FE10,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the tumble.
GUEST_DECL(tumble_step, 800A0038, void(uint32_t node, uint32_t object, float dt));
GUEST_DECL(tumble_hit, 800A03E0,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// Also throws two particle cones along the hit vector.
GUEST_DECL(tumble_hit_burst, 800A3E00,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// Also throws sparks from the hit point along the hit vector.
GUEST_DECL(tumble_hit_spark, 800A4A00,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));

// What the three randomly spun tumble hits share before their own effects: a random spin axis,
// a launch along the view direction, and the object handed to tumble_step.
void tumble_knock_loose_random(Ctx* c, uint32_t node, uint32_t object);
}  // namespace behaviours
