// Ranking update: enters the results of a play into the ranking lists and records, per player,
// the list positions reached.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// Sorts each player's placements by position and drops those pushed out of the lists.
GUEST_DECL(ranking_placements_compact, 80029718, void());
// Enters both players' results of the play (regular and, when every mode is complete, total).
GUEST_DECL(ranking_update, 80029820, void());

// ranking_skip_flag: u8; while it is non-zero the ranking update does nothing.
inline constexpr uint32_t kRankingSkipFlag = 0x80388D3Eu;
// ranking_place_count: u8[2], the placements of player 0 and player 1.
inline constexpr uint32_t kRankingPlaceCount = 0x8038890Cu;
// ranking_placements: per player a 72-byte list of up to six placements.
inline constexpr uint32_t kRankingPlacements = 0x801EE788u;
inline constexpr uint32_t kRankingPlacementList = 72, kRankingPlacementMax = 6;
namespace ranking_placement {
inline constexpr uint32_t kSize = 12;
inline constexpr uint32_t kBlock = 0;     // u8 block index
inline constexpr uint32_t kList = 4;      // u32 list 0-3
inline constexpr uint32_t kPosition = 8;  // u8 0-9; 10 or more: dropped
}  // namespace ranking_placement
// Image texts: the total candidate's name format (one number, the player) and the debug text of
// an unknown list.
inline constexpr uint32_t kRankingTotalNameFormat = 0x80190AE4u;
inline constexpr uint32_t kRankingUnknownListText = 0x80190AEBu;
}  // namespace scenes
