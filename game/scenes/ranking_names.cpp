// The ranking scene's name commit and the slots' data clear (the slots' panel and plate frames
// lie among the name-entry pieces). The commit refuses a name that holds
// one of the forbidden words, stores the name in the player's three result records and in every
// list position the player reached, and starts the transition to the display of the positions.
#include "game/scenes/ranking_names.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/name_records.h"
#include "game/draw2d/ranking_board.h"
#include "game/play/loadable_slots.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "game/text/screen_text.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace pr = play::player_record;
namespace rp = ranking_placement;
namespace sd = ranking_slot_data;
constexpr uint32_t kTransitionNext = 5, kRows = 10;

}  // namespace

GUEST_FN(8002A8DC, 148, scenes::ranking_after_commit) {
  W32(kRankingState, R32(kRankingState) == 0 ? 1 : 3);
  W32(kRankingTimer, R32(kRankingShowTime));
  W8(kRankingAuxFlag, 0);
  play::loadable_slot_post(c, 0u, 1);
  play::loadable_slot_post(c, 1u, 5);
  play::loadable_slot_post(c, 2u, 3);
  play::loadable_slot_post(c, 3u, 3);
}

GUEST_FN(8002A970, 708, scenes::ranking_name_commit) {
  const uint32_t state = R32(kRankingState);
  if (R8(kRankingCommitted) != 0 || play::screen_transition_running(c) != 0 ||
      (state != 0 && state != 2))
    return;
  // A forbidden word anywhere in the name (letters in either case) empties it. An empty word in
  // the table would match every name: it is passed over.
  for (uint32_t i = 0; i < kRankingForbiddenWordCount && R8(kRankingNameValid) != 0; ++i) {
    const uint32_t word = kRankingForbiddenWords + kRankingForbiddenWordSize * i;
    const uint32_t n = crt::strlen(c, word);
    if (n == 0) continue;
    for (uint32_t k = 0; n + k <= R8(kRankingNameLen) && R8(kRankingNameValid) != 0; ++k) {
      if (crt::string_compare_nocase_bounded(c, kRankingName + k, word, n) == 0) {
        W8(kRankingNameValid, 0);
        W8(kRankingNameLen, 0);
      }
      irq_check(c);
    }
  }
  // The name ends at its length, at the truncation byte and at its last byte, before any copy:
  // the player's records get the same (possibly emptied) name as the lists. Cuts past the buffer
  // are not written.
  const uint32_t cur = R8(kRankingCurPlayer) & 1;
  if (R8(kRankingNameLen) < kRankingNameSize) W8(kRankingName + R8(kRankingNameLen), 0);
  if (R8(kRankingNameCut) < kRankingNameSize) W8(kRankingName + R8(kRankingNameCut), 0);
  W8(kRankingName + kRankingNameSize - 1, 0);
  crt::strcpy(c, play::player(cur) + pr::kResult, kRankingName);
  crt::strcpy(c, play::player(cur) + pr::kResultGame, kRankingName);
  crt::strcpy(c, play::player(cur) + pr::kResultKept, kRankingName);
  W8(play::player(cur) + pr::kKeepName, 1);
  const uint32_t count = std::min<uint32_t>(R8(kRankingPlaceCount + cur), kRankingPlacementMax);
  for (uint32_t u = 0; u < count; ++u) {
    const uint32_t pl = kRankingPlacements + kRankingPlacementList * cur + rp::kSize * u;
    const uint32_t block = R8(pl + rp::kBlock), list = R32(pl + rp::kList);
    const uint32_t pos = R8(pl + rp::kPosition);
    if (pos >= kRows || block >= draw2d::kNameRecordTables || list >= draw2d::kNameRecordCategories)
      continue;
    crt::strcpy(c,
                draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * block +
                    draw2d::kNameRecordCategoryStride * list + draw2d::name_record::kSize * pos +
                    draw2d::name_record::kName,
                kRankingName);
  }
  if (play::screen_transition_start(c, int32_t(kTransitionNext), ranking_after_commit.addr) != 1)
    ranking_after_commit(c);
  W8(kRankingCommitted, 1);
}

GUEST_FN(8002AC34, 44, scenes::ranking_slot_data_clear) {
  crt::memset(c, c->r[3] + sd::kFirst, 0, sd::kSize);
}
