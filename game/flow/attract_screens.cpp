// Attract screen routines reached through the screen table: enter routines that load a
// full-screen image, a stage preview or a statistics page and arm the screen's countdown
// (attract_screen_timer, the picture screens' picture_countdown), the update routines that count
// it and draw (the statistics page, three timed pictures, the preview's text screen), the exit
// routines that give the textures back, and three forwarders to the text roll.
#include "game/flow/attract_screens.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/ranking_board.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_prompts.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/text_roll.h"
#include "game/scenes/game_stats.h"
#include "game/system/files.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {

constexpr int32_t kStatsSections = 4;
constexpr uint32_t kStatsPages = 11;

uint32_t slot(uint32_t i) { return kAttractTextures + 4 * i; }

void release(Ctx* c, uint32_t handle) { draw2d::texture_release(c, handle); }
uint32_t load(Ctx* c, uint32_t name) { return uint32_t(draw2d::texture_load(c, name, 0, 0, 1)); }

// Releases a slot's texture when it has one; the slot keeps the stale handle.
void release_slot(Ctx* c, uint32_t i) {
  if (R32(slot(i)) != 0) release(c, R32(slot(i)));
}

bool alt_text() { return R8(kGameSettings + flow::game_settings::kAltText) != 0; }
int32_t progress() { return RS32(kGameSettings + flow::game_settings::kProgress); }

// Next statistics section of half `second`: re-arms the countdown, and after every fourth section
// turns the page; after the last page the statistics are summarised again and the pages start
// over.
void stats_next_section(Ctx* c, uint32_t second) {
  int32_t counter = RS32(kAttractStatsCounter) + 1;
  W32(kAttractStatsCounter, uint32_t(counter));
  W32(kAttractScreenTimer, R32(kAttractStatsTime));
  W8(kAttractStatsSecond, second);
  if (counter < kStatsSections) return;
  W32(kAttractStatsCounter, 0);
  uint32_t page = (R8(kAttractStatsPage) + 1u) & 0xFFu;
  W8(kAttractStatsPage, page);
  if (page >= kStatsPages) {
    scenes::game_stats_summarise(c);
    W8(kAttractStatsPage, 0);
  }
}

uint32_t screen_width() { return R32(flow::kViewWidthPx); }
uint32_t screen_height() { return R32(flow::kViewHeightPx); }

// quad2d_add_colour: r3-r10 in registers, source height, level and blend byte in the caller's
// outgoing parameter words at r1 + 8, + 12 and + 16. The screens draw unrotated at the image's
// angle value (kAttractPreviewTime).
void quad(Ctx* c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tex, uint32_t sw,
          uint32_t sh) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), 255);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, x, y, w, h, tex, 0, 0, sw, K(kAttractPreviewTime));
}

// A quad showing the whole of a texture: source extents from the texture's own size.
void quad_texture(Ctx* c, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t tex) {
  uint32_t tw = draw2d::texture_height(c, int32_t(tex));
  uint32_t th = draw2d::texture_width(c, int32_t(tex));
  quad(c, x, y, w, h, tex, tw, th);
}

// Movie frame `fctiw(time * fps)` wrapped at the record's frame count (0 for a count of 0).
uint32_t looped_frame(Ctx* c, float time, uint32_t record) {
  float p = time * RF32(record + sys::media_record::kFrameRate);
  uint32_t n = uint32_t(fctiw(c, p, false));
  uint32_t count = R32(record + sys::media_record::kFrameCount);
  return count ? n % count : 0;
}

}  // namespace

// Releases every attract texture slot that holds a handle.
GUEST_FN(80011C5C, 100, flow::attract_textures_release) {
  for (uint32_t i = 0; i < kAttractTextureSlots; ++i) {
    if (R32(slot(i)) != 0) {
      release(c, R32(slot(i)));
      W32(slot(i), 0);
    }
    irq_check(c);
  }
}

// Statistics screen: next section, first half.
GUEST_FN(80011CC0, 112, flow::attract_stats_enter) { stats_next_section(c, 0); }

// f1 = frame time: counts the statistics screen down and draws the panel with its fade. Each
// screen runs two countdowns; r3 = 1 when the second has ended.
GUEST_FN(80011D30, 320, flow::attract_stats_update) {
  float dt = float(c->f[1][0]);
  float max_dt = RF32(kAttractStatsMaxDt);
  if (dt > max_dt) dt = max_dt;
  float step = RF32(kAttractImageBTime) * dt;
  float timer = RF32(kAttractScreenTimer) - step;
  WF32(kAttractScreenTimer, timer);

  float top = RF32(kAttractStatsRampTop);
  float fade;
  if (timer > top) {
    fade = RF32(kAttractPreviewTime);
  } else if (timer > RF32(kAttractStatsRampBottom)) {
    float part = RF32(kAttractStatsFadeLow) * (top - timer);
    fade = part * RF32(kAttractStatsRampScale);
  } else {
    fade = RF32(kAttractStatsFadeLow);
  }
  draw2d::texture_panel_draw(c, uint32_t(R8(kAttractStatsPage)), RS32(kAttractStatsCounter), 255u,
                             0u, 0u, fade);

  if (!(timer < RF32(kAttractPreviewTime))) {
    W8(kGameRecord + flow::game_record::kStatusHold, 1);
    c->r[3] = 0;
    return;
  }
  if (R8(kAttractStatsSecond) == 0) {
    stats_next_section(c, 1);
    c->r[3] = 0;
    return;
  }
  c->r[3] = 1;
}

// Full-screen image: the alternative name when the settings ask for it.
GUEST_FN(80011E70, 152, flow::attract_image_enter) {
  W32(kAttractScreenTimer, R32(kAttractImageTime));
  release_slot(c, kAttractSlotImage);
  W32(slot(kAttractSlotImage), load(c, alt_text() ? kAttractImageNameAlt : kAttractImageName));
}

// Re-arms the screen countdown (screen 0 held while starts are locked).
GUEST_FN(80011F08, 12, flow::attract_timer_reset) {
  W32(kAttractScreenTimer, R32(kAttractImageTime));
}

// Second full-screen image: the later one once the progress word is above 0.
GUEST_FN(80011F14, 152, flow::attract_image_b_enter) {
  release_slot(c, kAttractSlotImage);
  W32(slot(kAttractSlotImage),
      load(c, progress() > 0 ? kAttractImageBNameLater : kAttractImageBName));
  W32(kAttractScreenTimer, R32(kAttractImageBTime));
}

// f1 = dt: the picture at its own size, centred, while the countdown runs and the setting is on.
GUEST_FN(80011FAC, 252, flow::timed_picture_step_a) {
  const float dt = float(c->f[1][0]);
  const uint32_t h = R32(slot(kAttractSlotImage));
  if (h == 0 || !(RF32(kAttractScreenTimer) > K(kAttractPreviewTime)) ||
      R8(kGameSettings + flow::game_settings::kTestScreen) == 0) {
    c->r[3] = 1;
    return;
  }
  GuestFrame fr(c, draw2d::texture_info::kSize);
  const uint32_t info = fr.at(0);
  if ((draw2d::texture_handle_clear(c, int32_t(h), info) & 0xFF) != 1) {
    c->r[3] = 1;
    return;
  }
  WF32(kAttractScreenTimer, RF32(kAttractScreenTimer) - dt);
  const uint32_t w = R32(info + draw2d::texture_info::kWidth);
  const uint32_t ht = R32(info + draw2d::texture_info::kHeight);
  quad(c, (screen_width() - w) >> 1, (screen_height() - ht) >> 1, w, ht, h, w, ht);
  c->r[3] = 0;
}

// f1 = dt: counts down and draws the picture full screen; ends once dt exceeds what is left.
GUEST_FN(800120A8, 224, flow::timed_picture_step_b) {
  const float dt = float(c->f[1][0]);
  if (dt > RF32(kAttractScreenTimer)) {
    c->r[3] = 1;
    return;
  }
  WF32(kAttractScreenTimer, RF32(kAttractScreenTimer) - dt);
  if (uint32_t h = R32(slot(kAttractSlotImage))) {
    const uint32_t w = screen_width(), ht = screen_height();
    quad(c, 0, 0, w, ht, h, w, ht);
  }
  effects::status_display_set_mode(c, 0u, 0, 0, 0, 0);
  effects::status_display_set_mode(c, 1u, 0, 0, 0, 0);
  c->r[3] = 0;
}

// Third full-screen image. The game does not release slot 0 first.
GUEST_FN(80012188, 136, flow::attract_image_c_enter) {
  W32(kAttractScreenTimer, R32(kAttractImageCTime));
  W32(slot(kAttractSlotImage), load(c, alt_text() ? kAttractImageCNameAlt : kAttractImageCName));
}

// f1 = dt: the picture full screen from a 640 x 480 source, then the countdown.
GUEST_FN(80012210, 180, flow::timed_picture_step_c) {
  const float dt = float(c->f[1][0]);
  const uint32_t h = R32(slot(kAttractSlotImage));
  if (h == 0) {
    c->r[3] = 1;
    return;
  }
  quad(c, 0, 0, screen_width(), screen_height(), h, 640, 480);
  if (dt > RF32(kAttractScreenTimer)) {
    c->r[3] = 1;
    return;
  }
  WF32(kAttractScreenTimer, RF32(kAttractScreenTimer) - dt);
  c->r[3] = 0;
}

// Stage preview: the preview's name texture, its second image and the movie opened into the
// preview object. Before any progress only previews 1, 2, 4 and 6 are shown.
GUEST_FN(800122C4, 544, flow::attract_preview_enter) {
  if (progress() <= 0) {
    for (uint32_t i = R8(kAttractPreviewIndex); i == 0 || i == 3 || i == 5 || i == 7;
         i = R8(kAttractPreviewIndex)) {
      W8(kAttractPreviewIndex, (i + 1) & 7);
      irq_check(c);
    }
  }
  uint32_t e = R8(kAttractPreviewIndex);
  W32(kAttractScreenTimer, R32(kAttractPreviewTime));
  uint32_t entry = kAttractPreviewTable + attract_preview::kSize * e;
  int32_t r = sys::file_name_resolve(c, entry + attract_preview::kName);
  W32(kAttractPreviewRecord, uint32_t(r));
  if (r == -1) return;

  release_slot(c, kAttractSlotPreviewName);
  uint32_t name_record = sys::kFrameAnimationTable + sys::media_record::kSize * uint32_t(r);
  W32(slot(kAttractSlotPreviewName),
      uint32_t(draw2d::texture_load_alt(c, kAttractPreviewNameTexture, name_record)));
  release_slot(c, kAttractSlotPreviewImage);
  W32(slot(kAttractSlotPreviewImage), load(c, kAttractPreviewImage));

  constexpr uint32_t movie = kAttractPreviewMovie;
  if (sys::build_resource_path(c, entry + attract_preview::kFile, movie, 2u) == 1) {
    uint32_t tex = uint32_t(draw2d::texture_load_alt(c, kAttractPreviewMovieTexture, movie));
    W32(kAttractPreviewTexture, tex);
    if (tex == 0) {
      sys::object_call_hook(c, movie);
      W32(movie + sys::media_record::kOpen, 0);
    }
  } else {
    W32(movie + sys::media_record::kOpen, 0);
    W32(kAttractPreviewTexture, 0);
  }
}

// f1 = dt: the preview's text screen: background, looping movie, a title and thirteen lines
// typed out character by character, a second movie window and a label. The countdown counts up
// here.
GUEST_FN(800124E4, 1128, flow::timed_text_screen_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t k = R8(kAttractPreviewIndex);
  const uint32_t rec = kAttractPreviewTable + k * attract_preview::kSize;
  if (RS32(kAttractPreviewRecord) == -1 || !(RF32(kAttractScreenTimer) < K(kAttractStatsTime))) {
    c->r[3] = 1;
    return;
  }
  W8(kGameRecord + flow::game_record::kStatusHold, 1);
  const uint32_t wi = screen_width(), hi = screen_height();
  if (uint32_t bg = R32(slot(kAttractSlotPreviewImage))) quad_texture(c, 0, 0, wi, hi, bg);
  WF32(kAttractScreenTimer, RF32(kAttractScreenTimer) + dt);
  const uint32_t movie = R32(slot(kAttractSlotPreviewName));
  if (!movie) {
    c->r[3] = 1;
    return;
  }
  const float cd = RF32(kAttractScreenTimer);
  const uint32_t source =
      sys::kFrameAnimationTable + R32(kAttractPreviewRecord) * sys::media_record::kSize;
  sys::texture_attach_movie_checked(c, movie, source, looped_frame(c, cd, source), 0u);
  quad_texture(c, 118, 290, 150, 150, movie);
  const float wf = RF32(flow::kViewWidth), hf = RF32(flow::kViewHeight);
  text::screen_printf(c, 4u, 0xFFFFFFFFu, 21u, kTextScreenFirst, K(kTextScreenFirstX) * wf,
                      K(kTextScreenFirstY), K(kTextScreenFirstScale), K(kAttractPreviewTime));

  int32_t chars = 40;
  if (!(cd >= K(kTextScreenTypeTime))) {
    float q = cd / K(kTextScreenTypeTime);
    chars = fctiw(c, K(kTextScreenTypeChars) * q, false);
  }
  // The buffer holds 40 characters; a count outside 0..40 would copy past it.
  if (chars < 0) chars = 0;
  if (chars > 40) chars = 40;

  GuestFrame fr(c, 48);
  const uint32_t buf = fr.at(0);
  crt::memset(c, buf, 0, 40u);
  W32(buf + 40, 0);  // a terminator after a full 40-character copy
  crt::string_copy_bounded(c, buf, rec + attract_preview::kTitle, uint32_t(chars));
  const float x = K(kTextScreenTitleX) * wf;
  text::screen_printf_b(c, 2u, 0xFFFFFFFFu, 20u, buf, x, K(kTextScreenTitleY),
                        K(kAttractPreviewTime), K(kTextScreenTitleF4), K(kTextScreenTitleF5),
                        K(kAttractPreviewTime));
  float y = K(kTextScreenLineY);
  for (uint32_t i = 0; i < attract_preview::kLineCount; ++i) {
    crt::string_copy_bounded(c, buf, rec + attract_preview::kLines + attract_preview::kLineSize * i,
                             uint32_t(chars));
    text::screen_printf_b(c, 2u, 0xFFFFFFFFu, 20u, buf, x, y, K(kAttractPreviewTime),
                          K(kTextScreenLineF4), K(kTextScreenLineF5), K(kAttractPreviewTime));
    y = y + K(kTextScreenLineStep);
    irq_check(c);
  }

  const uint32_t second = R32(kAttractPreviewTexture);
  constexpr uint32_t kSecond = kAttractPreviewMovie;
  if (second && R8(kSecond + sys::media_record::kOpen)) {
    sys::texture_attach_movie_checked(c, second, kSecond, looped_frame(c, cd, kSecond), 0u);
    quad(c, 49, 58, 226, 140, second, R16(kSecond + sys::media_record::kWidth),
         R16(kSecond + sys::media_record::kHeight));
  }
  text::screen_printf(c, 4u, 0xFFFF3030u, 17u, k == 7 ? kTextScreenLabel7 : kTextScreenLabel,
                      K(kAttractStatsRampScale) * wf, K(kTextScreenLabelY) * hf,
                      K(kTextScreenTitleF5), K(kAttractPreviewTime));
  c->r[3] = 0;
}

// Leaves the preview: textures back, the movie closed, the next preview chosen.
GUEST_FN(8001294C, 212, flow::attract_preview_exit) {
  for (uint32_t i : {kAttractSlotPreviewName, kAttractSlotPreviewImage}) {
    if (R32(slot(i)) != 0) release(c, R32(slot(i)));
    W32(slot(i), 0);
  }
  uint32_t next = R8(kAttractPreviewIndex) + 1u;
  W8(kAttractPreviewIndex, next == attract_preview::kCount ? 0 : next);
  constexpr uint32_t movie = kAttractPreviewMovie;
  if (R32(movie + sys::media_record::kOpen) != 0) {
    sys::object_call_hook(c, movie);
    W32(movie + sys::media_record::kOpen, 0);
  }
  if (R32(kAttractPreviewTexture) != 0) {
    release(c, R32(kAttractPreviewTexture));
    W32(kAttractPreviewTexture, 0);
  }
}

// Forwarders reached through the game's tables: every argument register passes through.
GUEST_FN(80012A20, 32, flow::text_roll_start_forward) { math::text_roll_start.tail(c); }
GUEST_FN(80012A40, 32, flow::text_roll_step_forward) { math::text_roll_step.tail(c); }
GUEST_FN(80012A60, 32, flow::text_roll_stop_forward) { math::text_roll_stop.tail(c); }
