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
// r3 point, r4 kind mask, r5 tag (16 bits), f1 radius: fills the candidate list with the
// objects within the radius, nearest first; the number filled.
GUEST_DECL(candidate_positions_collect, 8003517C,
           int32_t(uint32_t point, uint32_t kind_mask, uint32_t tag, float radius));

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
// candidate_staging: the records of the current query in the order they were found (40 bytes
// each, kCandidateCount of them).
inline constexpr uint32_t kCandidateStaging = 0x801EEDF0u;
// candidate_list: pointer word to the 32-entry priority list that ranks both queries, 0 = none.
inline constexpr uint32_t kCandidateRanking = 0x80388A28u;
// Kind mask bits of both queries.
inline constexpr uint32_t kMaskPooledHurting = 0x01, kMaskPooled = 0x02, kMaskBehaviour = 0x04;
inline constexpr uint32_t kMaskItem = 0x08, kMaskProp = 0x10, kMaskGroup = 0x20;
inline constexpr uint32_t kMaskFixedPoint = 0x40;
// The pool-B state word reported as kSourcePooledHurting.
inline constexpr uint32_t kPooledHurtingState = 3;
// Debug messages: a second list, no list at a pick, a full list (also shown and waited on by
// the collect), a failed removal.
inline constexpr uint32_t kImgCandidateListTwice = 0x80191378u;
inline constexpr uint32_t kImgCandidateNoList = 0x80191392u;
inline constexpr uint32_t kImgCandidateFull = 0x801913ABu;
inline constexpr uint32_t kImgCandidatePopFailed = 0x801913DCu;
// Ray test factors of the bounding-sphere test of the pick (single floats).
inline constexpr uint32_t kImgRayB = 0x8038A260u, kImgRayC = 0x8038A264u;
inline constexpr uint32_t kImgRayZero = 0x8038A268u, kImgRayT = 0x8038A26Cu;
}  // namespace pools
