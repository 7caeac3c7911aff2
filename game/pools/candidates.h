// The shootable candidates of a shot or a sweep: the 32 candidate records that the picking and
// collecting routines fill and the player's shot routines and event hub read.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 from point, r4 to point, r5 kind mask, r6 tag (16 bits): fills the candidate records with
// the candidates of the masked kinds along the line; the number filled (0 = none).
GUEST_DECL(candidate_position_pick, 8003462C,
           int32_t(uint32_t from, uint32_t to, uint32_t kind_mask, uint16_t tag));
// r3 point, r4 kind mask, r5 flag mask, f1 radius: fills the candidate records with the objects
// within the radius, nearest first; the number filled.
GUEST_DECL(candidate_positions_collect, 8003517C,
           int32_t(uint32_t point, uint32_t kind_mask, uint32_t flag_mask, float radius));

// candidate_records: 32 records of candidate_record::kSize bytes.
inline constexpr uint32_t kCandidateRecords = 0x801EE8F0u;
inline constexpr uint32_t kCandidateCount = 32;
namespace candidate_record {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kKind = 0x00;      // s32, below
inline constexpr uint32_t kIndex = 0x04;     // s32 index of the object within its kind
inline constexpr uint32_t kTag = 0x0C;       // u16 the picker's tag
inline constexpr uint32_t kPosition = 0x10;  // f32[3]
inline constexpr uint32_t kVector = 0x1C;    // f32[3]
// Kinds.
inline constexpr int32_t kNothing = 0, kPooled = 1, kBehaviour = 2, kPooledHurts = 3, kProp = 4,
                         kItem = 5, kGroup = 6;
}  // namespace candidate_record
}  // namespace pools
