// Name records, the rows of the ranking and statistics tables (name_record_block, ranking_board.h):
// their fields, and the accumulation of one into another.
#pragma once
#include <cstdint>

#include "game/play/players.h"
#include "runtime/decl.h"

namespace draw2d {
// A ranking row is a player's result record as the ranking keeps it: the same 72 bytes, its
// fields named by what the ranking board shows of them.
namespace name_record {
namespace res = play::player_result;
inline constexpr uint32_t kName = res::kName;            // 8 characters, zero-terminated if shorter
inline constexpr uint32_t kMarker = res::kPartnerMode;   // byte
inline constexpr uint32_t kScore = res::kScore;          // u32 value of category 0
inline constexpr uint32_t kCounterA = res::kShots;       // u32
inline constexpr uint32_t kCounterB = res::kCleanShots;  // u32
inline constexpr uint32_t kValue1 = res::kGroupHits;     // u32 value of category 1
inline constexpr uint32_t kAccumulated = res::kChainHits;  // u32
// u16: category 2 numerator
inline constexpr uint32_t kHits0 = res::kCount20, kHits1 = res::kCount22, kHits2 = res::kCount24;
inline constexpr uint32_t kValue3 = res::kBestCombo;  // u16 value of category 3
// u16 counters of a player's plays: closed hit chains, continues, big objects destroyed, the
// end-of-play sum; the largest pending bonus count (the larger value is kept); objects destroyed.
inline constexpr uint32_t kChains = res::kChains, kContinues = res::kContinues,
                          kBigKills = res::kCount2C, kEndSum = res::kEndSum;
inline constexpr uint32_t kBestComboAux = res::kBestComboAux, kKills = res::kCount32;
inline constexpr uint32_t kMarks = res::kGrades;  // 17 bytes; +53..+68 are the drawn marks
inline constexpr uint32_t kMarkBytes = res::kGradeCount;
inline constexpr uint32_t kSize = res::kSize;
}  // namespace name_record

// r3 destination record, r4 source record (nothing when either is 0): sums the counters, keeps
// the larger of the two best values, copies the marks into the destination and the
// destination's marker byte into the source.
GUEST_DECL(texture_panel_record_copy, 8003737C, void(uint32_t dst, uint32_t src));

}  // namespace draw2d
