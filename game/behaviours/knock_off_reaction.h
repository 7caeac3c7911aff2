// The knock-off flight: two twin hit routines detach a shot group object from its owner and
// launch it spinning; the per-frame routine flies it until it leaves the view.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Private fields of a flying group_object.
namespace knock_off_object {
inline constexpr uint32_t kVelocity = 0;     // vec3 per unit of frame time
inline constexpr uint32_t kAngleRates = 12;  // vec3 rates of the node's three angles
inline constexpr uint32_t kHitValue = 24;    // f32, set by the hits, read by no flight routine
inline constexpr uint32_t kDrag = 28;        // f32 velocity factor per frame
inline constexpr uint32_t kSpinAxis = 36;    // vec3, the hit vector
inline constexpr uint32_t kSpinAngle = 48;   // f32
inline constexpr uint32_t kSpinSpeed = 52;   // f32 angle per unit of frame time
inline constexpr uint32_t kEndTest = 60;     // f32: the flight ends once above kImgReactionOne
}  // namespace knock_off_object
// u32 words (small data) alternating 0 and 1, one per hit routine: which axis the next launch
// crosses the shot line with.
inline constexpr uint32_t kKnockOffToggle = 0x80388228u, kKnockOffToggleB = 0x8038822Cu;
// Cues: the first hit routine plays both, the second only the second.
inline constexpr uint32_t kKnockOffCue = 0x8019ABE9u, kKnockOffCueB = 0x8019ABF6u;

// r3 node, r4 hit point, r5 hit vector, r6 group_object, r7 r8 not read: launches the object;
// always 0.
GUEST_DECL(knock_off_hit, 8009F014,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// As knock_off_hit, with its own alternation word and one cue.
GUEST_DECL(knock_off_hit_b, 8009F2DC,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// r3 node, r4 group_object, f1 frame time: one frame of the flight.
GUEST_DECL(knock_off_step, 8009F58C, void(uint32_t node, uint32_t object, float dt));
}  // namespace behaviours
