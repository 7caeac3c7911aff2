// Ranking update: enters the results of a play into the ranking lists.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// ranking_skip_flag: u8; while it is non-zero the ranking update does nothing.
inline constexpr uint32_t kRankingSkipFlag = 0x80388D3Eu;
}  // namespace scenes
