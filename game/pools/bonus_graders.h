// Bonus criterion graders: the criteria on which a player's play is graded at its end, each with
// its grader routine and the points of each grade.
#pragma once
#include <cstdint>

#include "game/play/player_hits.h"
#include "game/play/players.h"
#include "runtime/decl.h"

namespace pools {
// bonus_criteria_table: 17 entries of bonus_criterion (game image).
inline constexpr uint32_t kBonusCriteriaTable = 0x801B53D0u;
namespace bonus_criterion {
inline constexpr uint32_t kSize = 136;
inline constexpr uint32_t kGradeTexts = 0x04;   // 3 x 32 bytes: grade g's text at +32 (g - 1)
inline constexpr uint32_t kGradePoints = 0x60;  // base of the s32 points: grade g's at +4 g (1-3)
inline constexpr uint32_t kGrader = 0x74;       // u32 grader routine, 0 = criterion skipped
inline constexpr uint32_t kQuadColourA = 128;   // u32 colour words of the criterion's mark
inline constexpr uint32_t kQuadColourB = 132;   // u32
}  // namespace bonus_criterion
static_assert(bonus_criterion::kQuadColourB + 4 <= bonus_criterion::kSize);
}  // namespace pools

namespace pools {
inline constexpr uint32_t kBonusCriteriaCount = 17;
inline constexpr uint32_t kBonusGradeMax = 3;

// r3 player index (low byte): grades the player against every criterion of
// kBonusCriteriaTable, pays the points of each grade and records the grades. (The result
// settlement also passes the session record in r4 and the player's earlier end-of-play sum in
// r5; they are not read.)
GUEST_DECL(player_bonus_evaluate, 8001A80C,
           void(uint8_t player, uint32_t session, uint32_t previous_sum));

// The graders: r3 player index, r4 the combined bonus_stats copy (a 72-byte
// play::player_result), r5 the player's bonus_counters (play::player_record kStats); the grade
// 0-3. They are reached only through the routine words of kBonusCriteriaTable.
GUEST_DECL(bonus_grader_1, 8001A9A8, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_2, 8001AA74, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_3, 8001AAC8, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_4, 8001AB20, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_5, 8001AB78, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_6, 8001AC38, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_7, 8001AC8C, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_8, 8001AD90, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_9, 8001AE4C, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_10, 8001AE94, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_11, 8001AED8, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_12, 8001AF2C, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_13, 8001AFE0, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_14, 8001B020, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));
GUEST_DECL(bonus_grader_15, 8001B08C, uint32_t(uint8_t player, uint32_t stats, uint32_t counters));

// s32 cleared at every evaluation, and the u8 count of criteria met by each player (read by
// the definition modules).
inline constexpr uint32_t kBonusEvalWord = 0x80388800u;
inline constexpr uint32_t kBonusCriteriaMet = 0x80388804u;

// The counters of bonus_counters (u16 unless marked) that the graders read: the statistics block
// of the player record (play::player_record kStats), at offsets from its start.
namespace bonus_counters {
inline constexpr uint32_t kHitsByKind = 0x00;  // 8 x u8: hits taken, by hit kind
inline constexpr uint32_t kSpacedHits = kHitsByKind + uint32_t(play::kHitKindSpaced);  // u8
inline constexpr uint32_t kHurtByPooled = 0x08;  // u8: set when a hurting object was shot
inline constexpr uint32_t kSwept = play::player_record::kStatSwept - play::player_record::kStats;
inline constexpr uint32_t kEmptyCounted =
    play::player_record::kStatEmptyCounted - play::player_record::kStats;
// Hits on pooled objects of kinds 2, 3, 4, 5 and 7 (u16 per object kind from kPooledKindHits).
inline constexpr uint32_t kPooledKindHits = 0x14;
inline constexpr uint32_t kPooledKind2Hits = kPooledKindHits + 2 * 2;
inline constexpr uint32_t kPooledKind3Hits = kPooledKindHits + 2 * 3;
inline constexpr uint32_t kPooledKind4Hits = kPooledKindHits + 2 * 4;
inline constexpr uint32_t kPooledKind5Hits = kPooledKindHits + 2 * 5;
inline constexpr uint32_t kPooledKind7Hits = kPooledKindHits + 2 * 7;
// u16: hits on pooled objects that their script counted, that left their state alone, and that
// sent them to state 9.
inline constexpr uint32_t kPooledCounted = 0x26, kPooledPlain = 0x28, kPooledState9 = 0x2A;
// Hits on group objects of counting categories 23 and 28 (u16 per category from
// kGroupCategoryHits).
inline constexpr uint32_t kGroupCategoryHits = 0x2C;
inline constexpr uint32_t kGroupCategory23Hits = kGroupCategoryHits + 2 * 23;
inline constexpr uint32_t kGroupCategory28Hits = kGroupCategoryHits + 2 * 28;
// 9 x u16: shots by HUD kind.
inline constexpr uint32_t kShotsByKind =
    play::player_record::kStatShotsByKind - play::player_record::kStats;
}  // namespace bonus_counters

// Image constants of the graders (floats unless marked double).
inline constexpr uint32_t kImgGrade1Second = 0x80389A68u;  // double
inline constexpr uint32_t kImgGrade1First = 0x80389A70u;   // double
inline constexpr uint32_t kImgGrade5First = 0x80389A80u;
inline constexpr uint32_t kImgGrade5Second = 0x80389A84u;
inline constexpr uint32_t kImgGradeWhole = 0x80389A88u;  // exact match of grades 5 and 12
inline constexpr uint32_t kImgGrade7RatioThird = 0x80389A8Cu;
inline constexpr uint32_t kImgGrade7AccThird = 0x80389A90u;
inline constexpr uint32_t kImgGrade7RatioSecond = 0x80389A94u;
inline constexpr uint32_t kImgGrade7AccSecond = 0x80389A98u;
inline constexpr uint32_t kImgGrade7RatioFirst = 0x80389A9Cu;
inline constexpr uint32_t kImgGrade7AccFirst = 0x80389AA0u;
inline constexpr uint32_t kImgGrade8Third = 0x80389AA4u;
inline constexpr uint32_t kImgGrade8Second = 0x80389AA8u;
inline constexpr uint32_t kImgGrade8First = 0x80389AACu;
inline constexpr uint32_t kImgGrade12First = 0x80389AB0u;
}  // namespace pools
