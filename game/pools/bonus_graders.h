// Bonus criterion graders: the criteria on which a player's play is graded at its end, each with
// its grader routine and the points of each grade.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace pools {
// bonus_criteria_table: 17 entries of bonus_criterion (game image).
inline constexpr uint32_t kBonusCriteriaTable = 0x801B53D0u;
namespace bonus_criterion {
inline constexpr uint32_t kSize = 136;
inline constexpr uint32_t kGradeTexts = 0x04;   // three 32-byte texts, grade g at +32 (g - 1)
inline constexpr uint32_t kGradePoints = 0x60;  // s32 points of grade g at +4 g (g = 1-3)
inline constexpr uint32_t kGrader = 0x74;       // grader routine, 0 = criterion skipped
inline constexpr uint32_t kQuadColourA = 128;   // u32 colour words of the criterion's mark
inline constexpr uint32_t kQuadColourB = 132;
}  // namespace bonus_criterion
}  // namespace pools
