// The shatter: two twin hit routines answer a hit in place with cues, the partner mesh's
// texture, three particle bursts, a spawner effect and a notification of the player module; the
// first makes the object inert, the second leaves it hittable.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace behaviours {
// Fields of a shattered group_object.
namespace shatter_object {
inline constexpr uint32_t kClock = 0;     // f32, kImgReactionZero after a hit
inline constexpr uint32_t kHitWord = 48;  // u32, 0 after a hit, not read
inline constexpr uint32_t kHits = 52;     // u32 hits taken since the build
}  // namespace shatter_object
// The spawner definition of shatter_hit (shatter_hit_at_point's is kReactionSpawnName).
inline constexpr uint32_t kShatterSpawnName = 0x8019AD2Bu;

// r3 node, r4 r5 not read, r6 group_object, r7 player or -1, r8 not read: shatters the object
// at its node point and makes it inert; always 1.
GUEST_DECL(shatter_hit, 800A3A18,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
// As shatter_hit, spawning at the hit point r4 and leaving the object hittable; always 1.
GUEST_DECL(shatter_hit_at_point, 800A3C18,
           uint8_t(uint32_t node, uint32_t point, uint32_t vector, uint32_t object, int32_t player,
                   uint32_t flags));
}  // namespace behaviours
