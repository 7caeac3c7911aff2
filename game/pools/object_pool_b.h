// The twenty pooled objects (pool B): the record, the pointer array and the operations the play
// session calls on them.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 object, r4 shooter byte, r5 x, r6 y (frame pixels), r7 force byte, r8 hit flags, r9 address
// of a u32 for the kind of the link followed, or 0: the reaction's bit set (kHit*).
GUEST_DECL(object_pool_b_hit_reaction, 800083AC,
           uint32_t(uint32_t object, uint8_t shooter, int32_t x, int32_t y, uint8_t force,
                    uint32_t hit_flags, uint32_t link_kind_out));
// r3 object, f1 frame step, f2 scaled step: runs the object's state machine for one frame; the
// result word's bits 0-7 are an event number (0 = none), bit 8 burst, bit 9 arrived, bit 11
// finished.
GUEST_DECL(object_pool_b_update, 800093C8, uint32_t(uint32_t object, float step, float scaled));
// r3 object, r4 address of 3 floats: writes the object's current position (nothing when either
// is 0).
GUEST_DECL(object_pool_b_position, 8000B0A0, void(uint32_t object, uint32_t out));
// r3 object: applies the object's effect around its effect point to the other pooled objects.
GUEST_DECL(object_pool_b_area_effect, 8000B468, void(uint32_t object));
// r3 object: 1 when its anchor point projects inside the screen, else 0 (0 for a null object).
GUEST_DECL(object_pool_b_anchor_on_screen, 8000D2FC, uint8_t(uint32_t object));
// Returns 0: stands in for the step of pool entry 19 while it is suspended.
GUEST_DECL(object_pool_b_query_zero, 8000D718, uint32_t());

// The pool's pointer array: kPoolBCount words, entry 0 first.
inline constexpr uint32_t kPoolBObjects = 0x801E9918u;
inline constexpr uint32_t kPoolBCount = 20;

// Result bits of object_pool_b_update.
inline constexpr uint32_t kPoolBEventMask = 0xFF;
inline constexpr uint32_t kPoolBBurst = 0x100, kPoolBArrived = 0x200, kPoolBFinished = 0x800;

// Bits of object_pool_b_hit_reaction's result.
inline constexpr uint32_t kHitLeft = 0x01;
inline constexpr uint32_t kHitCounted = 0x02;
inline constexpr uint32_t kHitNoFurtherLink = 0x04;
inline constexpr uint32_t kHitSpecialRoute = 0x08;
inline constexpr uint32_t kHitShield = 0x10;
inline constexpr uint32_t kHitRepeated = 0x20;
inline constexpr uint32_t kHitRandomState4 = 0x40;
inline constexpr uint32_t kHitState9 = 0x80;
inline constexpr uint32_t kHitState6 = 0x100;

// `pooled_object` (292 bytes): the fields the play session reads and writes.
namespace pooled_object {
inline constexpr uint32_t kSize = 0x124;
inline constexpr uint32_t kKind = 0x00;   // u32 kind number
inline constexpr uint32_t kFlags = 0x04;  // u16
inline constexpr uint16_t kFlagActive = 0x0001, kFlagLeaving = 0x0002;
inline constexpr uint16_t kFlagNotCounted = kFlagLeaving;  // not counted by a bonus event's sweep
inline constexpr uint16_t kFlagChecked = 0x0004;           // kept by a per-frame check; not counted
inline constexpr uint16_t kFlagAreaEffect = 0x0040;        // the effect point is valid
inline constexpr uint32_t kResource = 0x0C;                // u32 resource record
inline constexpr uint32_t kMesh = 0x10;                    // u32 mesh record (f32 kMeshSize)
inline constexpr uint32_t kMeshSize = 0x04;
inline constexpr uint32_t kState = 0x18;          // u32
inline constexpr uint32_t kStateTimer = 0x1C;     // f32
inline constexpr uint32_t kDefinition = 0x58;     // u32 pool_b_definition, 0 = none
inline constexpr uint32_t kDefFlags = 0x04;       // u8 of the definition
inline constexpr uint8_t kDefFlagFlip = 0x10;     // offsets point downward
inline constexpr uint32_t kDefKind = 0x08;        // u32 of the definition
inline constexpr uint32_t kScriptIndex = 0x60;    // u8
inline constexpr uint32_t kLocalPosition = 0xC4;  // 3 x f32
inline constexpr uint32_t kCue = 0x10C;           // s32 sound cue set, -1 = none
}  // namespace pooled_object

// `pool_b_definition` (game data, read only).
namespace pool_b_definition {
inline constexpr uint32_t kFlags = 4;  // u8 (kFlag*)
inline constexpr uint8_t kFlagCueAlt = 0x08;
}  // namespace pool_b_definition
}  // namespace pools
