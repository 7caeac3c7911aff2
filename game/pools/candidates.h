// Candidate positions: the answer records of the spatial queries over everything that can be
// aimed at or hit in the play session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 segment start, r4 segment end (3 floats each), r5 source mask, r6 tag: fills the candidate
// results with what the segment hits, nearest to the start first; the number filled (0..32).
GUEST_DECL(candidate_position_pick, 8003462C,
           int32_t(uint32_t from, uint32_t to, uint32_t mask, uint32_t tag));

// candidate_results: kCandidateCount records of candidate_record::kSize bytes.
inline constexpr uint32_t kCandidateResults = 0x801EE8F0u;
inline constexpr uint32_t kCandidateCount = 32;

namespace candidate_record {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kSource = 0x00;    // u32 source type
inline constexpr uint32_t kIndex = 0x04;     // u32 index within the source
inline constexpr uint32_t kDistance = 0x08;  // f32 squared distance
inline constexpr uint32_t kTag = 0x0C;       // u16
inline constexpr uint32_t kPosition = 0x10;  // 3 x f32
inline constexpr uint32_t kVector = 0x1C;    // 3 x f32
// Source types.
inline constexpr uint32_t kSourcePoolB = 1, kSourceBehaviour = 2, kSourceGroup = 6;
}  // namespace candidate_record
}  // namespace pools
