// The ranking scene's name commit and its display slots. The commit refuses a name that holds
// one of the forbidden words, stores the name in the player's three result records and in every
// list position the player reached, and starts the transition to the display of the positions.
#include "game/scenes/ranking_names.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/flow/view_setup.h"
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
constexpr uint32_t kPanelFont = 4, kWhite = 0xFFFFFFFFu, kCentred = 1;

uint32_t player(uint32_t p) { return play::kPlayerTable + pr::kSize * p; }

// One textured quad of the slots at colour level `level`.
void slot_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t handle,
               uint32_t level) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(h));
  W32(fr.at(4), level);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(handle), 0, 0, w, 0.0f);
}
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
  crt::strcpy(c, player(cur) + pr::kResult, kRankingName);
  crt::strcpy(c, player(cur) + pr::kResultGame, kRankingName);
  crt::strcpy(c, player(cur) + pr::kResultKept, kRankingName);
  W8(player(cur) + pr::kKeepName, 1);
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

// The name panel: a message sets the mode and restarts the clock at the display time; modes 1-3
// draw the panel quad, the title, the name as typed so far and (modes 2 and 3) the hint line.
GUEST_FN(8002AD98, 1264, scenes::ranking_name_panel_frame) {
  const uint32_t entry = c->r[3];
  const uint32_t message = c->r[4] & 0xFFFF;
  const float dt = float(c->f[1][0]);
  if (message != 0) {
    W16(entry + sd::kMode, message);
    W32(entry + sd::kClock, R32(kRankingShowTime));
  }
  WF32(entry + sd::kClock, sgl_add(RF32(entry + sd::kClock), dt));
  const uint32_t mode = R16(entry + sd::kMode);
  if (mode < 1 || mode > 3) return;
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  const float x = sgl_mul(w, 0.5f);
  slot_quad(c, 0, fctiw(c, sgl_mul(h, 0.25f), true), fctiw(c, w, true),
            fctiw(c, sgl_mul(h, 0.5f), true), R32(kRankingTextures + 4), 255);
  // The name as typed so far, at most 7 characters whatever the buffer holds.
  crt::string_copy_bounded(c, entry + sd::kName, kRankingName, kRankingNameSize - 1);
  W8(entry + sd::kName + kRankingNameSize - 1, 0);
  const uint32_t len = crt::strlen(c, entry + sd::kName);
  text::screen_printf(c, kPanelFont, kWhite, kCentred, kRankingPanelTitle, x, sgl_mul(h, 0.3125f),
                      1.0f, 0.0f);
  text::screen_printf(c, kPanelFont, kWhite, kCentred, kRankingPanelName, x, sgl_mul(h, 0.5f), 1.0f,
                      0.0f, entry + sd::kName);
  if (mode >= 2)
    text::screen_printf(c, kPanelFont, kWhite, kCentred, kRankingPanelHint, x, sgl_mul(h, 0.6875f),
                        1.0f, 0.0f, kRankingNameSize - 1 - len);
}

// The name plate: two quads and the plate prefix followed by the name.
GUEST_FN(8002B420, 736, scenes::ranking_slot3_frame) {
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  const int32_t iw = fctiw(c, w, true), top = fctiw(c, sgl_mul(h, 0.75f), true);
  const int32_t ih = fctiw(c, sgl_mul(h, 0.125f), true);
  slot_quad(c, 0, top, iw, ih, R32(kRankingTextures + 12), 255);
  slot_quad(c, 0, top + ih, iw, ih, R32(kRankingTextures + 16), 255);
  // The prefix (cut to fit) and at most 7 characters of the name.
  constexpr uint32_t kPlate = 64, kPrefixMax = kPlate - kRankingNameSize;
  GuestFrame fr(c, kPlate);
  const uint32_t text = fr.at(0);
  crt::memset(c, text, 0, kPlate);
  crt::string_copy_bounded(c, text, kRankingPlatePrefix, kPrefixMax);
  W8(text + kPrefixMax, 0);
  const uint32_t at = crt::strlen(c, text);
  crt::string_copy_bounded(c, text + at, kRankingName, kRankingNameSize - 1);
  W8(text + at + kRankingNameSize - 1, 0);
  draw2d::texture_panel_text_draw(c, text, kWhite, 1u, 0u, sgl_mul(w, 0.5f), sgl_mul(h, 0.8125f),
                                  1.0f, 0.0f);
}
