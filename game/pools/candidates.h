// Candidate positions: the answer records of the spatial queries over everything that can be
// aimed at or hit in the play session.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// r3 from point, r4 to point, r5 kind mask, r6 tag (16 bits): fills the candidate list with the
// candidates of the masked kinds along the line; the number filled (0 = none).
GUEST_DECL(candidate_position_pick, 8003462C,
           int32_t(uint32_t from, uint32_t to, uint32_t kind_mask, uint16_t tag));
// r3 point, r4 kind mask, r5 flag mask, f1 radius: fills the candidate list with the objects
// within the radius, nearest first; the number filled.
GUEST_DECL(candidate_positions_collect, 8003517C,
           int32_t(uint32_t point, uint32_t kind_mask, uint32_t flag_mask, float radius));

// candidate_list: the entries candidate_positions_collect and candidate_position_pick write (40
// bytes each, kCandidateCount of them).
inline constexpr uint32_t kCandidateList = 0x801EE8F0u;
inline constexpr uint32_t kCandidateCount = 32;
namespace candidate_entry {
inline constexpr uint32_t kSize = 40;
inline constexpr uint32_t kSourceKind = 0;  // u32 (kSource*)
inline constexpr uint32_t kIndex = 4;       // s32 the source's object number
inline constexpr uint32_t kTag = 12;        // u16 hit flags of the shot
inline constexpr uint32_t kPoint = 16;      // vec3 the candidate point
// vec3 the second point; for a pooled object its x and y are the hit point in the object's
// frame pixels.
inline constexpr uint32_t kSecond = 28;
inline constexpr uint32_t kHitX = 28;  // f32
inline constexpr uint32_t kHitY = 32;  // f32
// Source kinds.
inline constexpr int32_t kSourceNone = 0, kSourcePooled = 1, kSourceBehaviour = 2;
inline constexpr int32_t kSourcePooledHurting = 3, kSourceProp = 4, kSourceItem = 5;
inline constexpr int32_t kSourceGroup = 6;
// The same fields by the names of the shot code.
inline constexpr uint32_t kSource = kSourceKind;
inline constexpr uint32_t kDistance = 8;  // f32 squared distance
inline constexpr uint32_t kPosition = kPoint, kVector = kSecond;
inline constexpr uint32_t kSourcePoolB = kSourcePooled;
}  // namespace candidate_entry
namespace candidate_record = candidate_entry;
inline constexpr uint32_t kCandidateResults = kCandidateList;
}  // namespace pools
