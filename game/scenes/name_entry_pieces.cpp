// The name-entry screen's slot pieces: the movie picture load and release pairs and the panel's
// phase machine.
#include "game/scenes/name_entry_pieces.h"

#include "game/draw2d/texture_manager.h"
#include "game/scenes/page_set_loader.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace pst = scenes::piece_state;
constexpr uint32_t kMovieOpenMode = 2;

uint32_t state_of(uint32_t entry) { return entry + play::slot_entry::kState; }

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

GUEST_FN(8002B288, 96, scenes::scene7_movie_release) { movie_release(c, c->r[3]); }

GUEST_FN(8002B2E8, 312, scenes::scene7_movie_load_b) {
  movie_load(c, c->r[3], scenes::kImgScene7MovieB, scenes::kImgScene7PictureB);
}

GUEST_FN(8002B700, 96, scenes::scene7_movie_release_b) { movie_release(c, c->r[3]); }

GUEST_FN(8002B760, 308, scenes::name_entry_panel_frame) {
  using namespace scenes;
  const uint32_t s = state_of(c->r[3]);
  const uint16_t command = uint16_t(c->r[4]);
  const float step = float(c->f[1][0]);
  if (command != 0) {
    W16(s + piece_state::kPhase, command);
    WF32(s + piece_state::kTimer, RF32(kImgPieceTimerStart));
  }
  const float t = RF32(s + piece_state::kTimer) + step;
  WF32(s + piece_state::kTimer, t);
  const float wait = RF32(kImgPanelWait), rest = RF32(kImgPanelRest);
  int8_t input = 0;
  float offset = rest;
  switch (R16(s + piece_state::kPhase)) {
    case 0:
      if (t > wait) {
        W16(s + piece_state::kPhase, 1);
        WF32(s + piece_state::kTimer, RF32(kImgPieceTimerStart));
      }
      return;
    case 1:
      if (t > wait) {
        W16(s + piece_state::kPhase, 2);
        W8(kNameEntryPanelIn, 1);
      } else {
        offset = rest + RF32(kImgPanelSlide) * (wait - t);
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
