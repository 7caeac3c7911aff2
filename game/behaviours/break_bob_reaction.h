// Break-and-bob: the first hit breaks a group object (its partner mesh, the pooled objects near
// it aimed away, the player module told how many were near, spawner effects) and sets it bobbing
// and rocking for a while; it cannot be hit again.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a breaking group_object.
namespace break_bob_object {
inline constexpr uint32_t kClock = 0;   // f32
inline constexpr uint32_t kPhase = 4;   // f32 second rocking angle, wraps at kImgReactionFullTurn
inline constexpr uint32_t kSwing = 8;   // f32 third angle of the rocking
inline constexpr uint32_t kBob = 12;    // f32 height above kImgBobBase
inline constexpr uint32_t kState = 16;  // s8 (kBreakBob*), any other value is intact
}  // namespace break_bob_object
inline constexpr int8_t kBreakBobBroken = 2, kBreakBobSecondSpawn = 3, kBreakBobDone = 4;
// Own mesh names whose partner sits lower: no fix, lowered by kImgWobbleAngle, lowered by
// kImgWobbleStep.
inline constexpr uint32_t kBreakBobMeshKeep = 0x8019ACD3u, kBreakBobMeshLowA = 0x8019ACDCu;
inline constexpr uint32_t kBreakBobMeshLowB = 0x8019ACE5u;
// Spawner definitions: the richer pair, and the single one of a setting of 0 or less.
inline constexpr uint32_t kBreakBobSpawnRich = 0x8019AB94u, kBreakBobSpawnPlain = 0x8019AD00u;
inline constexpr uint32_t kBreakBobCue = 0x8019AD17u;

// r3 node, r4 hit point, r5 not read, r6 group_object, r7 player or -1, r8 not read: breaks the
// object; 1 when this hit switched its mesh, else 0.
GUEST_DECL(break_bob_hit, 800A32BC,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the bobbing.
GUEST_DECL(break_bob_step, 800A3764, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
