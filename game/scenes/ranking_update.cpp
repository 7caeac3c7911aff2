// Ranking update: puts each player's result of the play into the four lists of the mode's
// ranking block (and, when every mode of the game is complete, a total record into the total
// block), shifting the entries below down, and records the positions reached so that the
// ranking scene can write the player's name into them.
#include "game/scenes/ranking_update.h"

#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/flow/game_record.h"
#include "game/play/players.h"
#include "game/pools/shared_utilities.h"
#include "game/system/debug_print.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace pr = play::player_record;
namespace nr = draw2d::name_record;
namespace rp = ranking_placement;
namespace gr = flow::game_record;

constexpr uint32_t kNoBlock = 255, kLists = 4, kRows = 10, kDropped = 11;
// The modes a complete game has played: (selector_a, selector_b).
constexpr uint8_t kPattern[10][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                     {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}};

uint32_t mode_result(uint32_t p, uint32_t a, uint32_t b) {
  return play::player(p) + pr::kModeResults + pr::kModeStrideA * a + pr::kModeStrideB * b;
}
uint32_t placement(uint32_t p, uint32_t u) {
  return kRankingPlacements + kRankingPlacementList * p + rp::kSize * u;
}
uint32_t block_address(uint32_t index) {
  return draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * index;
}
// Every mode of the pattern is complete in the bytes at `base` + 3 a + b.
bool all_complete(uint32_t base) {
  for (const auto& m : kPattern)
    if (R8(base + 3u * m[0] + m[1]) != 1) return false;
  return true;
}
bool in_play(uint32_t p) {
  const int32_t s = RS32(play::player(p) + pr::kState);
  return s == pr::kStateInPlay || s == pr::kStateDown;
}

// The candidate beats the entry: larger wins, an equal value does not.
bool beats(Ctx* c, uint32_t list, uint32_t candidate, float candidate_ratio, uint32_t entry) {
  switch (list) {
    case 0:
      return R32(candidate + nr::kScore) > R32(entry + nr::kScore);
    case 1:
      return R32(candidate + nr::kValue1) > R32(entry + nr::kValue1);
    case 2:
      return candidate_ratio > pools::candidate_record_total(c, entry, 0u);
    case 3:
      return R16(candidate + nr::kValue3) > R16(entry + nr::kValue3);
    default:
      sys::debug_print_alt(c, kRankingUnknownListText);
      return false;
  }
}

// Enters the candidate of player p into the four lists of the block.
void enter_lists(Ctx* c, uint32_t p, uint32_t candidate, uint32_t block_index) {
  const uint32_t block = block_address(block_index);
  const float ratio = pools::candidate_record_total(c, candidate, 1u);
  for (uint32_t j = 0; j < kLists; ++j) {
    const uint32_t list = block + draw2d::kNameRecordCategoryStride * j;
    uint32_t pos = 0;
    while (pos < kRows && !beats(c, j, candidate, ratio, list + nr::kSize * pos)) {
      ++pos;
      irq_check(c);
    }
    if (pos == kRows) continue;
    for (uint32_t e = kRows - 1; e > pos; --e)
      sys::memcpy_flush(c, list + nr::kSize * e, list + nr::kSize * (e - 1), nr::kSize);
    sys::memcpy_flush(c, list + nr::kSize * pos, candidate, nr::kSize);
    // Earlier players' placements at or below this position in the same list move down.
    for (uint32_t q = 0; q < p; ++q) {
      for (uint32_t u = 0; u < R8(kRankingPlaceCount + q); ++u) {
        const uint32_t pl = placement(q, u);
        if (R8(pl + rp::kBlock) == block_index && R32(pl + rp::kList) == j &&
            R8(pl + rp::kPosition) >= pos)
          W8(pl + rp::kPosition, R8(pl + rp::kPosition) + 1);
      }
    }
    // A player's list holds six placements: a seventh or eighth is not recorded.
    const uint32_t count = R8(kRankingPlaceCount + p);
    if (count >= kRankingPlacementMax) continue;
    const uint32_t pl = placement(p, count);
    W8(pl + rp::kBlock, block_index);
    W32(pl + rp::kList, j);
    W8(pl + rp::kPosition, pos);
    W8(kRankingPlaceCount + p, count + 1);
  }
}
}  // namespace

GUEST_FN(80029718, 264, scenes::ranking_placements_compact) {
  GuestFrame frame(c, kRankingPlacementList);
  const uint32_t local = frame.at(0);
  for (uint32_t p = 0; p < 2; ++p) {
    crt::memset(c, local, 0, kRankingPlacementList);
    const uint32_t count = std::min<uint32_t>(R8(kRankingPlaceCount + p), kRankingPlacementMax);
    uint32_t kept = 0;
    for (uint32_t v = 0; v < kRows && kept < count; ++v) {
      for (uint32_t u = 0; u < count; ++u) {
        const uint32_t pl = placement(p, u);
        if (R8(pl + rp::kPosition) != v) continue;
        sys::memcpy_flush(c, local + rp::kSize * kept, pl, rp::kSize);
        W8(pl + rp::kPosition, kDropped);
        ++kept;
      }
      irq_check(c);
    }
    W8(kRankingPlaceCount + p, kept);
    sys::memcpy_flush(c, kRankingPlacements + kRankingPlacementList * p, local,
                      kRankingPlacementList);
  }
}

GUEST_FN(80029820, 2124, scenes::ranking_update) {
  if (R8(kRankingSkipFlag) != 0) return;
  W8(kRankingPlaceCount, 0);
  W8(kRankingPlaceCount + 1, 0);
  const bool total = all_complete(flow::kGameRecord + gr::kAreaA);
  const uint32_t a = R32(flow::kGameRecord + gr::kSelectorA);
  const uint32_t b = R32(flow::kGameRecord + gr::kSelectorB);

  // Local records: the regular and the total candidate of each player.
  GuestFrame frame(c, 4 * nr::kSize);
  auto regular = [&](uint32_t p) { return frame.at(nr::kSize * p); };
  auto totals = [&](uint32_t p) { return frame.at(nr::kSize * (2 + p)); };
  for (uint32_t p = 0; p < 2; ++p) {
    sys::memcpy_flush(c, regular(p), mode_result(p, a, b), nr::kSize);
    W8(regular(p) + nr::kMarker, R8(play::player(p) + pr::kPartnerMode) == 1 ? 1 : 0);
  }

  // A block index outside the name-record block (255: none) is no block: nothing is entered.
  uint32_t regular_block = pools::ranking_block_index(c, 0u, uint8_t(a), uint8_t(b)) & 0xFF;
  if (regular_block >= draw2d::kNameRecordTables) regular_block = kNoBlock;
  uint32_t total_block = kNoBlock;
  if (total) {
    total_block = pools::ranking_block_index(c, 1u, 255u, 255u) & 0xFF;
    if (total_block >= draw2d::kNameRecordTables) total_block = kNoBlock;
    crt::memset(c, totals(0), 0, 2 * nr::kSize);
    for (uint32_t p = 0; p < 2; ++p) {
      W8(totals(p) + nr::kMarker, R8(play::player(p) + pr::kPartnerMode) == 1 ? 1 : 0);
      if (!in_play(p)) continue;
      if (!(R8(play::player(p) + pr::kFlag31) == 1 || p == 0 ||
            R8(play::player(p) + pr::kPartnerMode) == 0))
        continue;
      if (!all_complete(play::player(p) + pr::kCompleted)) continue;
      crt::format_into_buffer(c, totals(p), kRankingTotalNameFormat, p + 1);
      for (const auto& m : kPattern)
        draw2d::texture_panel_record_copy(c, totals(p), mode_result(p, m[0], m[1]));
    }
  }

  // Who enters: a player in play whose entry flag for the mode is 1 enters the regular block;
  // the total record goes in whenever it was made. Player 1 enters nothing as a partner.
  for (uint32_t p = 0; p < 2; ++p) {
    if (!in_play(p)) continue;
    if (p == 1 && R8(play::player(1) + pr::kPartnerMode) != 0) continue;
    const uint32_t flag = a == 0 ? R8(play::player(p) + pr::kEntryFlag)
                                 : R8(play::player(p) + pr::kCompleted + 3 * a + b);
    if (regular_block != kNoBlock && flag == 1) enter_lists(c, p, regular(p), regular_block);
    if (total_block != kNoBlock) enter_lists(c, p, totals(p), total_block);
  }
  ranking_placements_compact(c);
}
