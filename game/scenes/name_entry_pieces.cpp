// The name-entry screen's slot pieces: the movie picture load and release pairs, the panel's
// phase machine, the banner of the position shown, and the ranking scene's name panel and name
// plate frames among them.
#include "game/scenes/name_entry_pieces.h"

#include <algorithm>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/play/loadable_slots.h"
#include "game/play/players.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/ranking_names.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/ranking_update.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace pst = scenes::piece_state;
constexpr uint32_t kMovieOpenMode = 2;

namespace sd = scenes::ranking_slot_data;
constexpr uint32_t kPanelFont = 4, kWhite = 0xFFFFFFFFu, kCentred = 1;

// One textured quad of the slots at colour level `level` (a byte).
void slot_quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t handle,
               uint32_t level) {
  draw2d::quad2d_add_grey(c, x, y, w, h, handle, 0, 0, w, h, 0.0f, level);
}

uint32_t state_of(uint32_t entry) { return entry + play::slot_entry::kState; }

// A command (0: none) starts its phase and restarts the piece's timer.
void take_command(uint32_t state, uint16_t command) {
  if (command == 0) return;
  W16(state + pst::kPhase, command);
  WF32(state + pst::kTimer, K(scenes::kImgPieceTimerStart));
}

// Opens the movie resource and a picture bound to it; on any failure gives back what was made
// and leaves both words 0.
void movie_load(Ctx* c, uint32_t entry, uint32_t resource, uint32_t picture) {
  const uint32_t s = state_of(entry);
  crt::memset(c, s, 0, pst::kCleared);
  const uint32_t record = sys::mem_alloc(c, sys::media_record::kSize, pst::kMovieCategory);
  int32_t texture = 0;
  if (record != 0 && sys::build_resource_path(c, resource, record, kMovieOpenMode) == 1) {
    texture = draw2d::texture_load_alt(c, picture, record);
    // A negative answer (a name too long) is a failure like 0, not a handle.
    if (texture > 0) {
      sys::texture_attach_movie_checked(c, uint32_t(texture), record, 0, 0);
      W32(s + pst::kMovie, record);
      W32(s + pst::kTexture, uint32_t(texture));
      return;
    }
  }
  if (record != 0) {
    sys::object_call_hook(c, record);
    sys::mem_free(c, record, pst::kMovieCategory);
  }
  if (texture > 0) draw2d::texture_release(c, texture);
  W32(s + pst::kTexture, 0);
  W32(s + pst::kMovie, 0);
}

// Closes the movie and frees its record, releases the picture; the words stay (the table clear
// that follows zeroes them).
void movie_release(Ctx* c, uint32_t entry) {
  const uint32_t s = state_of(entry);
  if (uint32_t movie = R32(s + pst::kMovie)) {
    sys::object_call_hook(c, movie);
    sys::mem_free(c, movie, pst::kMovieCategory);
  }
  if (uint32_t tex = R32(s + pst::kTexture)) draw2d::texture_release(c, int32_t(tex));
}
}  // namespace

GUEST_FN(8002AC60, 312, scenes::scene7_movie_load_a) {
  movie_load(c, c->r[3], scenes::kImgScene7MovieA, scenes::kImgScene7PictureA);
}

// The name panel: a message sets the mode and restarts the clock at the display time; modes 1-3
// draw the panel quad, the title, the name as typed so far and (modes 2 and 3) the hint line.
GUEST_FN(8002AD98, 1264, scenes::ranking_name_panel_frame) {
  const uint32_t entry = c->r[3];
  const uint32_t message = c->r[4] & 0xFFFF;
  const float dt = float(c->f[1][0]);
  if (message != 0) {
    W16(entry + sd::kMode, message);
    W32(entry + sd::kClock, R32(scenes::kRankingShowTime));
  }
  WF32(entry + sd::kClock, sgl_add(RF32(entry + sd::kClock), dt));
  const uint32_t mode = R16(entry + sd::kMode);
  if (mode < 1 || mode > 3) return;
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  const float x = sgl_mul(w, 0.5f);
  slot_quad(c, 0, fctiwz(c, sgl_mul(h, 0.25f)), fctiwz(c, w), fctiwz(c, sgl_mul(h, 0.5f)),
            R32(scenes::kRankingTextures + 4), 255);
  // The name as typed so far, at most 7 characters whatever the buffer holds.
  crt::string_copy_bounded(c, entry + sd::kName, scenes::kRankingName,
                           scenes::kRankingNameSize - 1);
  W8(entry + sd::kName + scenes::kRankingNameSize - 1, 0);
  const uint32_t len = crt::strlen(c, entry + sd::kName);
  text::screen_printf(c, kPanelFont, kWhite, kCentred, scenes::kRankingPanelTitle, x,
                      sgl_mul(h, 0.3125f), 1.0f, 0.0f);
  text::screen_printf(c, kPanelFont, kWhite, kCentred, scenes::kRankingPanelName, x,
                      sgl_mul(h, 0.5f), 1.0f, 0.0f, entry + sd::kName);
  if (mode >= 2)
    text::screen_printf(c, kPanelFont, kWhite, kCentred, scenes::kRankingPanelHint, x,
                        sgl_mul(h, 0.6875f), 1.0f, 0.0f, scenes::kRankingNameSize - 1 - len);
}

GUEST_FN(8002B288, 96, scenes::scene7_movie_release) { movie_release(c, c->r[3]); }

GUEST_FN(8002B2E8, 312, scenes::scene7_movie_load_b) {
  movie_load(c, c->r[3], scenes::kImgScene7MovieB, scenes::kImgScene7PictureB);
}

// The name plate: two quads and the plate prefix followed by the name.
GUEST_FN(8002B420, 736, scenes::ranking_slot3_frame) {
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);
  const int32_t iw = fctiwz(c, w), top = fctiwz(c, sgl_mul(h, 0.75f));
  const int32_t ih = fctiwz(c, sgl_mul(h, 0.125f));
  slot_quad(c, 0, top, iw, ih, R32(scenes::kRankingTextures + 12), 255);
  slot_quad(c, 0, top + ih, iw, ih, R32(scenes::kRankingTextures + 16), 255);
  // The prefix (cut to fit) and at most 7 characters of the name.
  constexpr uint32_t kPlate = 64, kPrefixMax = kPlate - scenes::kRankingNameSize;
  GuestFrame fr(c, kPlate);
  const uint32_t text = fr.at(0);
  crt::memset(c, text, 0, kPlate);
  crt::string_copy_bounded(c, text, scenes::kRankingPlatePrefix, kPrefixMax);
  W8(text + kPrefixMax, 0);
  const uint32_t at = crt::strlen(c, text);
  crt::string_copy_bounded(c, text + at, scenes::kRankingName, scenes::kRankingNameSize - 1);
  W8(text + at + scenes::kRankingNameSize - 1, 0);
  draw2d::texture_panel_text_draw(c, text, kWhite, 1u, 0u, sgl_mul(w, 0.5f), sgl_mul(h, 0.8125f),
                                  1.0f, 0.0f);
}

GUEST_FN(8002B700, 96, scenes::scene7_movie_release_b) { movie_release(c, c->r[3]); }

GUEST_FN(8002B760, 308, scenes::name_entry_panel_frame) {
  using namespace scenes;
  const uint32_t s = state_of(c->r[3]);
  const uint16_t command = uint16_t(c->r[4]);
  const float step = float(c->f[1][0]);
  take_command(s, command);
  const float t = RF32(s + piece_state::kTimer) + step;
  WF32(s + piece_state::kTimer, t);
  const float wait = K(kImgPanelWait), rest = K(kImgPanelRest);
  int8_t input = 0;
  float offset = rest;
  switch (R16(s + piece_state::kPhase)) {
    case 0:
      if (t > wait) {
        W16(s + piece_state::kPhase, 1);
        WF32(s + piece_state::kTimer, K(kImgPieceTimerStart));
      }
      return;
    case 1:
      if (t > wait) {
        W16(s + piece_state::kPhase, 2);
        W8(kNameEntryPanelIn, 1);
      } else {
        offset = rest + K(kImgPanelSlide) * (wait - t);
      }
      break;
    case 2:
      input = 1;
      break;
    default:
      return;
  }
  if (R8(kNameEntryNoShots) != 0) input = 0;
  name_entry_panel_draw(c, input, offset);
}

// The banner of the position shown: a command starts a phase; phase 1 fades the banner in, 2
// holds it, 1, 3 and 4 hold it until the done time and then fade it out, reporting the position
// shown (as a player's start request does in any phase but 0). The banner picture slides down
// from above the view as it fades in; the ranking board under it is drawn in full once the fade
// is full and as its band alone while it fades, on the list and row of the player's last
// placement still to show.
GUEST_FN(8002B894, 820, scenes::name_entry_banner_frame) {
  using namespace scenes;
  namespace rp = ranking_placement;
  const uint32_t s = state_of(c->r[3]);
  const uint16_t command = uint16_t(c->r[4]);
  const float step = float(c->f[1][0]);
  take_command(s, command);
  const uint32_t phase = R16(s + piece_state::kPhase);
  const uint32_t cur = R8(kRankingCurPlayer);
  const bool both = R8(play::kPlayerTable + play::player_record::kPartnerMode) == 1;
  if (phase != 0) {
    for (uint32_t b = 0; b < 2; ++b) {
      const uint32_t aim = video::aim(b);
      if ((b == cur || both) && R32(aim + video::aim_record::kRequestB) != 0)
        W8(kRankingStepDone, 1);
    }
  }
  const float t = sgl_add(RF32(s + piece_state::kTimer), sgl_mul(step, K(kImgBannerRate)));
  WF32(s + piece_state::kTimer, t);

  const float full = K(kImgBannerFull), hidden = K(kImgPieceTimerStart);
  float fade = hidden;
  switch (phase) {
    case 1: {
      // The position the scene posts for showing: it fades in, stays until the done time and
      // then, reported as shown, fades out as the closing phases do. Only a start request would
      // report it otherwise, and the remotes never make one.
      const float done = K(kImgBannerDoneTime);
      fade = std::min(sgl_mul(t, K(kImgBannerFadeIn)), full);
      if (t > done) {
        W8(kRankingStepDone, 1);
        fade = std::min(fade, sgl_sub(full, sgl_mul(sgl_sub(t, done), K(kImgBannerFadeOut))));
      }
      break;
    }
    case 2:
      fade = full;
      break;
    case 3:
    case 4: {
      const float done = K(kImgBannerDoneTime);
      fade = full;
      if (t > done) {
        W8(kRankingStepDone, 1);
        fade = sgl_sub(full, sgl_mul(sgl_sub(t, done), K(kImgBannerFadeOut)));
      }
      break;
    }
    default:
      break;
  }

  // The placement shown is the last of the player's count still to show; without a player
  // served or a count within the list there is nothing to show (the entry would lie outside
  // the lists).
  const uint32_t count = cur < 2 ? R8(kRankingPlaceCount + cur) : 0;
  if (count == 0 || count > kRankingPlacementMax || !(fade > hidden)) return;
  const uint32_t pl = kRankingPlacements + kRankingPlacementList * cur + rp::kSize * (count - 1);

  constexpr uint32_t kBannerPicture = 4;  // index in ranking_textures
  const uint32_t banner = R32(kRankingTextures + 4 * kBannerPicture);
  const int32_t bw = int32_t(draw2d::texture_height(c, int32_t(banner)));  // the width
  const int32_t bh = int32_t(draw2d::texture_width(c, int32_t(banner)));   // the height
  const int32_t bx = (fctiwz(c, RF32(flow::kViewWidth)) - bw) / 2;
  const int32_t by = fctiwz(c, sgl_mul(sgl_sub(fade, full), float(bh)));
  draw2d::quad2d_add_grey(c, bx, by, bw, bh, banner, 0, 0, bw, bh, 0.0f);
  // Rows from the fifth on slide the board to be seen.
  const uint32_t row = R8(pl + rp::kPosition);
  constexpr uint32_t kSlideFrom = 4;
  draw2d::texture_panel_draw(c, R8(pl + rp::kBlock), int32_t(R32(pl + rp::kList)), row,
                             uint32_t(fctiwz(c, t)) & 0xFF, row >= kSlideFrom ? 1u : 0u,
                             sgl_sub(full, fade));
}
