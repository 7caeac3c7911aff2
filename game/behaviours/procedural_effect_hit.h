// The procedural-effect reaction: a hit hands the group object to the procedural effect, then
// two timed particle bursts follow, each only by chance.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of the timed sequence.
namespace procedural_effect_object {
inline constexpr uint32_t kClock = 0;   // f32
inline constexpr uint32_t kPhase = 24;  // u8 0 first burst pending, 1 second pending, 2 done
}  // namespace procedural_effect_object
inline constexpr uint8_t kEffectFirstPending = 0, kEffectSecondPending = 1, kEffectDone = 2;

// r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 r8 the service's last two values,
// all handed on to procedural_effect_create; starts the sequence and takes the hit routine
// away; 0.
GUEST_DECL(procedural_effect_hit, 800A30AC,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: advances the clock and throws the bursts that are due.
GUEST_DECL(procedural_effect_step, 800A3104, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
