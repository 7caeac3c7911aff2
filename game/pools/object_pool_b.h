// The pool of twenty scripted, animated objects of a play session: the pooled_object record and
// the operations other modules call on it.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 object, r4 shooter byte, r5 x, r6 y (frame pixels), r7 force byte, r8 hit flags, r9 address
// of a u32 for the kind of the link followed, or 0: the reaction's bit set (kHit*).
GUEST_DECL(object_pool_b_hit_reaction, 800083AC,
           uint32_t(uint32_t object, uint8_t shooter, int32_t x, int32_t y, uint8_t force,
                    uint32_t hit_flags, uint32_t link_kind_out));
// r3 object or 0, r4 three floats (out) or 0: the point others aim at.
GUEST_DECL(object_pool_b_position, 8000B0A0, void(uint32_t object, uint32_t out));

// pool pointer array: the twenty pooled_object records, entry 0 first.
inline constexpr uint32_t kPoolBObjects = 0x801E9918u;
inline constexpr uint32_t kPoolBCount = 20;

inline constexpr uint32_t kHitLeft = 0x01;
inline constexpr uint32_t kHitCounted = 0x02;
inline constexpr uint32_t kHitNoFurtherLink = 0x04;
inline constexpr uint32_t kHitSpecialRoute = 0x08;
inline constexpr uint32_t kHitShield = 0x10;
inline constexpr uint32_t kHitRepeated = 0x20;
inline constexpr uint32_t kHitRandomState4 = 0x40;
inline constexpr uint32_t kHitState9 = 0x80;
inline constexpr uint32_t kHitState6 = 0x100;

// `pooled_object`: 292 bytes, one allocation each.
namespace pooled_object {
inline constexpr uint32_t kSize = 292;
inline constexpr uint32_t kKind = 0x00;           // u32
inline constexpr uint32_t kFlags = 0x04;          // u16
inline constexpr uint32_t kFlagNotCounted = 0x2;  // not counted by a bonus event's sweep
inline constexpr uint32_t kDefinition = 0x58;     // u32 pool_b_definition or 0
}  // namespace pooled_object

// `pool_b_definition` (game data, read only).
namespace pool_b_definition {
inline constexpr uint32_t kFlags = 4;  // u8 (kFlag*)
inline constexpr uint8_t kFlagCueAlt = 0x08;
}  // namespace pool_b_definition
}  // namespace pools
