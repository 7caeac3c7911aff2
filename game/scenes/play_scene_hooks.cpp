// Play scene enter and draw hooks. The draw hook picks one screen by play_scene_state: the world
// pass with the popups and status display, the two timed title cards, or nothing.
#include "game/scenes/play_scene_hooks.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/status_display_draw.h"
#include "game/math/node_tree.h"
#include "game/play/session.h"
#include "game/play/session_timeline.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/stage_list.h"
#include "game/sound/sound_facade.h"
#include "game/system/registry.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/video/rumble.h"
#include "runtime/cpu.h"

namespace {
namespace gr = scenes::game_record;
using namespace scenes;

float K(uint32_t a) { return RF32(a); }
uint32_t record(uint32_t field) { return flow::kGameRecord + field; }

// One instance table: the per-frame sort, then the transforms.
void draw_table(Ctx* c, uint32_t index) {
  const uint32_t table = R32(kPlayInstanceTables + 4 * index);
  sys::instance_table_release(c, table);
  sys::instance_table_transform(c, table);
}

void world_pass(Ctx* c) {
  if (RS8(kPlayDrawListAFlag) != 0) draw_table(c, 0);
  if (RS8(kPlayDrawNodeFlag) != 0 && R32(kPlayDrawNode) != 0)
    math::node_transform_apply(c, R32(kPlayDrawNode));
  draw_table(c, 1);
  effects::particle_effects_draw_first(c);
  draw_table(c, 2);
  draw_table(c, 3);
  effects::particle_effects_draw_second(c);
}

// The popups, then the status display unless the session or the scene hides it. Without a
// session state there is nothing to read the hold fields from, so the status stays hidden.
void tail(Ctx* c) {
  play::session_return_zero(c);
  text::popup_draw(c);
  const uint32_t session = R32(play::kSessionState);
  if (session == 0) return;
  if (R32(session + play_session_view::kStatusHoldWord) == 0 &&
      R8(session + play_session_view::kStatusHoldByte) == 0 && RS8(kPlayStatusHiddenFlag) == 0)
    effects::status_display_draw(c);
}

// The current stage's name over a dark band; F is the slide of the caption (0..1), `plus`
// places the text below the band's centre (card 6) or above it (card 7).
void stage_caption(Ctx* c, float f, bool plus) {
  const float w = RF32(kPlayScaleX), h = RF32(kPlayScaleY);
  const float y = sgl_mul(sgl_sub(K(kImgPlayCc), f), h);
  const float g = sgl_mul(f, sgl_mul(K(kImgPlayCi), w));
  // A negative stage would take the name from before the stage table: no caption either.
  const int32_t stage = RS32(record(gr::kCurrentStage));
  if (stage < 0 || stage >= kStageNone) return;
  const float cj = K(kImgPlayCj), ck = K(kImgPlayCk), cl = K(kImgPlayCl);
  draw2d::screen_quad_add(c, kPlayCaptionQuadColour, kPlayCaptionQuadColour, cl,
                          sgl_sub(sgl_mul(ck, w), sgl_mul(cj, g)), h, g);
  const uint32_t name = kStageTable + uint32_t(stage) * stage_record::kSize + stage_record::kName;
  const float x = plus ? sgl_add(sgl_mul(cj, h), y) : sgl_sub(sgl_mul(cj, h), y);
  text::screen_printf(c, kPlayCaptionFont, 0xFFFFFFFFu, kPlayCaptionFlags, name, x, sgl_mul(ck, w),
                      K(kImgPlayCc), cl);
}

uint8_t alpha_of(Ctx* c, float v) { return uint8_t(fctiw(c, double(v), true)); }

// Card 6: the panel slides in, fades in and out; the caption slides in after the slide.
void card_in(Ctx* c, float t) {
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  const float ca = K(kImgPlayCa), cb = K(kImgPlayCb), cc = K(kImgPlayCc), cd = K(kImgPlayCd);
  const float ce = K(kImgPlayCe), cf = K(kImgPlayCf);
  uint8_t alpha = 0;
  float pos = cc;
  if (t < ca)
    pos = sgl_div(t, ca);
  else if (t >= cb && t < cd)
    alpha = alpha_of(c, sgl_mul(sgl_sub(t, cd), ce));
  else if (t >= cd && t < cf)
    alpha = alpha_of(c, sgl_mul(sgl_sub(cf, t), ce));
  play_panel_draw(c, alpha, pos);
  draw2d::draw2d_flush(c, 0);
  effects::particle_system_update(c, 0, K(kImgPlayCp));
  effects::stage_effects_draw(c, 0);
  if (t > ca) {
    const float f = t < K(kImgPlayCg) ? sgl_mul(sgl_sub(t, ca), K(kImgPlayCh)) : cc;
    stage_caption(c, f, true);
  }
}

// Card 7: the caption slides out; the panel slides out during the first part.
void card_out(Ctx* c, float t) {
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  stage_caption(c, sgl_mul(K(kImgPlayCh), sgl_sub(K(kImgPlayCj), t)), false);
  const float ca = K(kImgPlayCa);
  if (t < ca) play_panel_draw(c, 0, sgl_sub(K(kImgPlayCc), sgl_div(t, ca)));
}
}  // namespace

GUEST_FN(8002BDF8, 124, scenes::play_scene_enter) {
  W32(kPlaySceneState, 0);
  W32(record(gr::kCurrentStage), 0);
  scenes::stage_list_setup(c);
  // Selectors outside the game's range (-1 after the session end) name no per-selector record:
  // its cue word would be read from elsewhere in the game record, so no cue is played.
  const uint32_t a = R32(record(gr::kSelectorA)), b = R32(record(gr::kSelectorB));
  if (a >= uint32_t(game_stats::kSelectorACount) || b >= uint32_t(game_stats::kSelectorBCount))
    return;
  const uint32_t selected =
      record(gr::kSelectorRecords) + a * gr::kSelectorRecordRow + b * gr::kSelectorRecordSize;
  sound::sound_play_cue_b(c, kPlaySoundBank, R32(selected + selector_record::kOpeningCue));
}

// Outside title card 6 the title waits (state and time back to 0). As the card begins: the
// cue and a rumble of the players in play without a view shake; then the stage number shows
// until Cf, and the closing cue ends it.
GUEST_FN(8002BE74, 1544, scenes::play_title_texts_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t state_word = record(gr::kTitleState), time_word = record(gr::kTitleTime);
  if (RS32(kPlaySceneState) != kPlayStateCardIn) {
    W32(state_word, 0);
    WF32(time_word, 0.0f);
    return;
  }
  const uint32_t state = R32(state_word);
  if (state == 0) {
    sound::sound_play_cue(c, kPlaySoundBank, kCuePlayTitle);
    video::rumble_pulse(c, 0, K(kImgPlayCl), K(kImgPlayCl));
    W32(state_word, kPlayTitleShown);
    WF32(time_word, 0.0f);
    return;
  }
  if (state != kPlayTitleShown) return;
  const float t = sgl_add(RF32(time_word), dt);
  WF32(time_word, t);
  if (t >= K(kImgPlayCf)) {
    W32(state_word, kPlayTitleDone);
    sound::sound_play_cue(c, kPlaySoundBank, kCuePlayTitleEnd);
    return;
  }
  const int32_t stage = RS32(record(gr::kCurrentStage));
  if (stage < 1 || stage >= kStageNone) return;
  const float w = RF32(kPlayScaleX), h = RF32(kPlayScaleY);
  text::screen_printf(c, kPlayCaptionFont, 0xFFFFFFFFu, kPlayCaptionFlags, kFmtPlayTitle,
                      sgl_mul(K(kImgPlayCk), w), sgl_mul(K(kImgPlayCi), h), K(kImgPlayCc),
                      K(kImgPlayCl), uint32_t(stage));
}

GUEST_FN(8002DCFC, 1164, scenes::play_scene_draw) {
  const int32_t s = RS32(kPlaySceneState);
  const float t = RF32(kPlaySceneTimer);
  switch (s) {
    case kPlayStateOverlay:
      draw2d::draw2d_flush(c, 0);
      draw2d::overlay2d_draw(c);
      draw2d::draw2d_flush(c, 0);
      break;
    case kPlayStateCardIn:
      if (!(t == K(kImgPlayCl))) {  // unordered counts as different
        card_in(c, t);
        return;
      }
      break;
    case kPlayStateCardOut:
      if (t < K(kImgPlayCj)) card_out(c, t);
      return;
    case kPlayStateBlank:
      return;
    case kPlayStateEnter:
      world_pass(c);
      tail(c);
      return;
    default:
      break;
  }
  if (R32(record(gr::kScreenA)) == 0 && R32(record(gr::kScreenB)) == 0) return;
  if (s == kPlayStateOverlay || RS8(kPlayDrawWorldFlag) == 1) world_pass(c);
  tail(c);
}
