// Play scene enter and draw hooks. The draw hook picks one screen by play_scene_state: the world
// pass with the popups and status display, the two timed title cards, or nothing.
#include "game/scenes/play_scene_hooks.h"

#include <algorithm>

#include "game/definitions/named_data_objects.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/effects/particle_system.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_prompts.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_loop_task.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/math/node_tree.h"
#include "game/play/player_hits.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/play/session_timeline.h"
#include "game/play/session_update.h"
#include "game/pools/named_resources.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/play_helpers.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_data.h"
#include "game/scenes/ranking_update.h"
#include "game/scenes/stage_list.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/stages/stage_setup.h"
#include "game/system/debug_print.h"
#include "game/system/jobs.h"
#include "game/system/registry.h"
#include "game/text/popups.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "game/video/rumble.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace gr = flow::game_record;
using namespace scenes;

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
  const int32_t stage = RS32(flow::kGameRecord + gr::kCurrentStage);
  if (stage < 0 || stage >= kStageNone) return;
  const float cj = K(kImgPlayCj), ck = K(kImgPlayCk), cl = K(kImgPlayCl);
  draw2d::screen_quad_add(c, kPlayCaptionQuadColour, kPlayCaptionQuadColour, cl,
                          sgl_sub(sgl_mul(ck, w), sgl_mul(cj, g)), h, g);
  const uint32_t name = kStageTable + uint32_t(stage) * stage_record::kSize + stage_record::kName;
  const float x = plus ? sgl_add(sgl_mul(cj, h), y) : sgl_sub(sgl_mul(cj, h), y);
  text::screen_printf(c, kPlayCaptionFont, 0xFFFFFFFFu, kPlayCaptionFlags, name, x, sgl_mul(ck, w),
                      K(kImgPlayCc), cl);
}

uint8_t alpha_of(Ctx* c, float v) { return uint8_t(fctiwz(c, double(v))); }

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

void scenes::play_textures_preload(Ctx* c) {
  W32(kPlayOverlayTexture, 0);
  if (R32(kPlayTextureB) == 0)
    W32(kPlayTextureB,
        uint32_t(draw2d::texture_load(c, kNamePlayTextureB, kPlayTextureBGroup, 0, 0)));
  if (R32(kPlayTextureC) == 0)
    W32(kPlayTextureC,
        uint32_t(draw2d::texture_load(c, kNamePlayTextureC, kPlayTextureCGroup, 0, 0)));
}

// The overlay texture is dropped; the two fixed textures are loaded once.
GUEST_FN(8002BD78, 128, scenes::play_scene_preload) { play_textures_preload(c); }

void scenes::play_selector_cue(Ctx* c) {
  const uint32_t a = R32(flow::kGameRecord + gr::kSelectorA),
                 b = R32(flow::kGameRecord + gr::kSelectorB);
  // Out of range, the record's cue word would be read from elsewhere in the game record.
  if (a >= uint32_t(game_stats::kSelectorACount) || b >= uint32_t(game_stats::kSelectorBCount))
    return;
  const uint32_t selected =
      flow::kGameRecord + gr::kEntries + a * gr::kEntryRow + b * gr::kEntrySize;
  sound::sound_play_cue_b(c, kPlaySoundBank, R32(selected + selector_record::kOpeningCue));
}

void scenes::play_scene_setup(Ctx* c) {
  W32(kPlaySceneState, 0);
  W32(flow::kGameRecord + gr::kCurrentStage, 0);
  scenes::stage_list_setup(c);
  play_selector_cue(c);
}

GUEST_FN(8002BDF8, 124, scenes::play_scene_enter) { play_scene_setup(c); }

// Outside title card 6 the title waits (state and time back to 0). As the card begins: the
// cue and a rumble of the players in play without a view shake; then the stage number shows
// until Cf, and the closing cue ends it.
GUEST_FN(8002BE74, 1544, scenes::play_title_texts_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t state_word = flow::kGameRecord + gr::kTitleState,
                 time_word = flow::kGameRecord + gr::kTitleTime;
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
  const int32_t stage = RS32(flow::kGameRecord + gr::kCurrentStage);
  if (stage < 1 || stage >= kStageNone) return;
  const float w = RF32(kPlayScaleX), h = RF32(kPlayScaleY);
  text::screen_printf(c, kPlayCaptionFont, 0xFFFFFFFFu, kPlayCaptionFlags, kFmtPlayTitle,
                      sgl_mul(K(kImgPlayCk), w), sgl_mul(K(kImgPlayCi), h), K(kImgPlayCc),
                      K(kImgPlayCl), uint32_t(stage));
}

namespace {
namespace pr = play::player_record;
namespace psv = scenes::play_session_view;

// The update's constants that the draw hook and the overlay name as well.
constexpr uint32_t kImgZero = kImgPlayCl, kImgOne = kImgPlayCc, kImgHalf = kImgPlayCj,
                   kImgHold = kImgPlayCh, kImgBurst = kImgPlayCa, kImgSecondLine = kImgPlayCb,
                   kImgCreate = kImgPlayCg, kImgBurstZ = kImgPlayCk,
                   kImgTitleFadeRate = kImgOverlayFadeEnd, kImgEndFadeRate = kImgOverlayPulse;

bool in_play(uint32_t i) { return RS32(play::player(i) + pr::kState) == pr::kStateInPlay; }

void set_state(int32_t s) {
  W32(kPlayState, uint32_t(s));
  WF32(kPlayTimer, K(kImgZero));
}

// The full-view quad over the play scene, only while the overlay texture is held.
void fade_quad(Ctx* c, int32_t alpha) {
  if (R32(kPlayOverlayTexture) == 0) return;
  const int32_t w = RS32(flow::kViewWidthPx), h = RS32(flow::kViewHeightPx);
  const int32_t sw = RS32(flow::kScreenWidth), sh = RS32(flow::kScreenHeight);
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), uint32_t(alpha));
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, 0, 0, w, h + 32, 0, sw, h - sh, 0, K(kImgZero));
}

// The session fields: without a session state there is no record to read or write.
uint32_t session() { return R32(play::kSessionState); }

// The way out of play to an interlude screen: the overlay texture for the next screen, the
// reset job when one is asked for, the sounds stopped and the leaving cue of the selection.
void leave_play(Ctx* c, uint32_t job_tag) {
  W32(flow::kGameRecord + gr::kTextureA, R32(kPlayOverlayTexture));
  if (job_tag != 0) sys::job_start(c, job_tag, uint32_t(play::session_reset_job));
  sound::sound_table_op_b(c);
  const int32_t a = RS32(flow::kGameRecord + gr::kSelectorA),
                b = RS32(flow::kGameRecord + gr::kSelectorB);
  const uint32_t cue = a == 0 ? kLeavePlayCueBase : kLeavePlayCueBase + 1 + 3 * (a - 1) + b;
  sound::sound_play_cue_b(c, kPlaySoundBank, cue);
}

uint32_t load_screen_texture(Ctx* c, uint32_t word) {
  const uint32_t t = uint32_t(draw2d::texture_load_shared(c, kNamePlayScreenTexture));
  W32(word, t);
  return t;
}

bool stage_allowed(int32_t n, int32_t limit) {
  return RS32(kStageTable + uint32_t(n) * stage_record::kSize + stage_record::kRequiredLevel) <=
         limit;
}

// The requested stage, or the next allowed one after it (never stage 0, at most ten tries);
// -1 when there is none.
int32_t stage_pick(int32_t s) {
  const int32_t limit = RS32(kStageLevelLimit);
  if (stage_allowed(s % kStageCount, limit)) return s % kStageCount;
  const uint32_t row = kStageListGrid +
                       kStageExclusionRowSize * R32(flow::kGameRecord + gr::kSelectorA) +
                       kStageExclusionEntrySize * R32(flow::kGameRecord + gr::kSelectorB);
  for (int32_t i = 1; i < kStageCount; ++i) {
    int32_t n = (s + i) % kStageCount;
    if (n == 0) {
      ++i;
      n = (s + i) % kStageCount;
    }
    if (!stage_allowed(n, limit)) continue;
    bool excluded = false;
    for (uint32_t k = 0; k < kStageEntrySlots; ++k) excluded |= RS32(row + 4 * k) == n;
    if (!excluded) return n;
  }
  return -1;
}

void stage_start(Ctx* c, int32_t n) {
  const uint32_t s = session();
  if (s != 0) W8(s + psv::kStageStarted, 1);
  WF32(kPlayTimer, K(kImgZero));
  W8(kStageRunning, 0xFF);
  {
    GuestFrame fr(c, 64);
    crt::format_into_buffer(c, fr.at(0), kFmtStageSoundFile, uint32_t(n));
    sound::sound_file_load(c, fr.at(0), kStageSoundSlot);
  }
  sound::sound_table_op_b(c);
  sound::sound_play_cue(c, kPlaySoundBank, kCueStageStart);
  W32(flow::kGameRecord + gr::kTextureA, R32(kPlayOverlayTexture));
  effects::particle_pool_save(c);
  for (uint32_t i = 0; i < 2; ++i) WF32(play::player(i) + pr::kHitTimer, K(kImgPlayHitTimer));
  W32(kPlayState, 5);
  if (s != 0) W8(s + psv::kStageCount, uint8_t(R8(s + psv::kStageCount) + 1));
}

// A requested stage starts when it (or an allowed successor) has its routines, no stage module
// is running and a player is in play; otherwise the request is dropped. A negative request
// names no stage either.
void stage_advance(Ctx* c) {
  const int32_t s = RS32(flow::kGameRecord + gr::kCurrentStage);
  if (s == 0) return;
  const int32_t n = s < 0 ? -1 : stage_pick(s);
  if (n < 0) {
    W32(flow::kGameRecord + gr::kCurrentStage, 0);
    return;
  }
  W32(flow::kGameRecord + gr::kCurrentStage, uint32_t(n));
  const uint32_t st = kStageTable + uint32_t(n) * stage_record::kSize;
  if (RS8(kStageRunning) != 0 || R32(st + stage_record::kCreateRoutine) == 0 ||
      R32(st + stage_record::kFrameRoutine) == 0 || !(in_play(0) || in_play(1))) {
    W32(flow::kGameRecord + gr::kCurrentStage, 0);
    return;
  }
  stage_start(c, n);
}

int32_t state_play(Ctx* c, float f) {
  W8(kPlaySessionRan, 1);
  const uint32_t e = play::session_update(c, f);
  for (uint32_t p = 0; p < 2; ++p) {
    if (R8(kHudRefreshPending + p) != 1) continue;
    const uint32_t delay = kHudRefreshDelay + 4 * p;
    if (RS32(delay) == 0) {
      play::player_hud_commit(c, p);
      W8(kHudRefreshPending + p, 0);
    } else {
      W32(delay, uint32_t(std::max(RS32(delay) - 1, 0)));
    }
  }
  const uint32_t s = session();
  if (s != 0 && R32(s + psv::kStatusHoldWord) == 0) {
    if (R8(s + psv::kStatusHoldByte) != 1) scenes::play_players_step(c, video::kPlayerAimRecords);
    for (uint32_t i = 0; i < 2; ++i)
      effects::status_display_set_mode(c, i, uint8_t(RS8(play::player(0) + pr::kPartnerMode)), 0, 1,
                                       1);
  }
  text::popup_step(c, f);
  if (R8(kSharedResourcesEnabled) != 0 && R32(flow::kSharedResourcesBusy) == 0)
    scenes::game_shared_resources_update(c);

  if (e & kEventAbort) {
    sys::debug_print_alt(c, kTextPlayAbort);
    return 12;
  }
  if (e & kEventExit) {
    const uint32_t old = R32(kPlayExitTexture);
    if (old != 0) draw2d::texture_release(c, int32_t(old));
    W32(flow::kGameRecord + gr::kTextureB, load_screen_texture(c, kPlayExitTexture));
    return 10;
  }
  if (e & kEventAllOut) {
    for (uint32_t i = 0; i < 2; ++i) {
      if (!in_play(i)) continue;
      W8(play::player(i) + pr::kLives, 1);
      WF32(play::player(i) + pr::kGuardTimer, K(kImgZero));
      play::player_take_hit(c, i, 1, 0);
    }
    sys::job_start(c, kJobTagAllOut, uint32_t(play::session_reset_job));
    const uint32_t t = load_screen_texture(c, kPlayOutTexture);
    if (t != 0) W32(flow::kGameRecord + gr::kTextureB, t);
    for (uint32_t i = 0; i < 2; ++i)
      if (RS32(play::player(i) + pr::kState) == pr::kStateDown)
        WF32(play::player(i) + pr::kDownTimer, K(kImgPlayDownTimer));
    return 9;
  }
  if (e & kEventInterlude) {
    leave_play(c, R8(kRankingSkipFlag) == 0 ? kJobTagInterlude : 0);
    defs::named_data_object_create(c, 0, 0, 1);
    WF32(kPlayTimer, K(kImgZero));
    W16(kInterludeFrames, 0);
    W32(kPlayState, 3);
    return 0;
  }
  if (e & kEventMiss) {
    const uint32_t t = load_screen_texture(c, kPlayMissTexture);
    if (t != 0) W32(flow::kGameRecord + gr::kTextureA, t);
    if (R8(kRankingSkipFlag) == 0)
      sys::job_start(c, kJobTagMiss, uint32_t(play::session_reset_job));
    return 6;
  }
  if (e & kEventCleared) {
    leave_play(c, 0);
    W32(kPlayState, 1);
    defs::named_data_object_create(c, 1, 0, 0);
    if (s != 0) {
      W16(s + psv::kInterludeA, 0);
      W16(s + psv::kInterludeB, 0);
    }
    W8(kInterludeJobStarted, 0);
    W16(kInterludeFrames, 0);
    WF32(kPlayTimer, K(kImgZero));
    W32(flow::kGameRecord + gr::kCurrentStage, 0);
    return 0;
  }
  stage_advance(c);
  return 0;
}

// A player who asks to start skips the interlude ahead.
bool skip_requested() {
  for (uint32_t i = 0; i < 2; ++i)
    if (R32(play::player(i) + pr::kState) != 0 &&
        R32(video::aim(i) + video::aim_record::kRequestB) != 0)
      return true;
  return false;
}

// States 1 and 3: the interlude screens of the named-data object over the faded play scene.
int32_t state_interlude(Ctx* c, int32_t state, float f) {
  float t = RF32(kPlayTimer);
  const float one = K(kImgOne);
  fade_quad(c, t >= one ? kFadeInterlude
                        : fctiwz(c, sgl_add(K(kImgPlayFadeBase),
                                            sgl_mul(K(kImgPlayFadeRate), sgl_sub(one, t)))));
  W16(kInterludeFrames, uint16_t(R16(kInterludeFrames) + 1));
  const float step = K(kImgPlayStepMax);
  t = sgl_add(t, f >= step ? step : f);
  WF32(kPlayTimer, t);
  if (state != 1 && state != 3) {
    sys::debug_print_alt(c, kTextPlayBadInterlude);
    return 0;
  }
  const int8_t r = defs::named_data_object_update(c, f);
  if (r != 0 && skip_requested()) {
    t = sgl_add(t, K(kImgPlaySkip));
    WF32(kPlayTimer, t);
  }
  if (state == 3) return r != 0 && t > K(kImgHold) && R8(play::kSessionResetIdle) == 1 ? 8 : 0;
  if (r == 0) return 0;
  if (R8(kInterludeJobStarted) == 0) {
    sys::job_start(c, kJobTagNamedLoad, uint32_t(pools::named_resources_load_job));
    W8(kInterludeJobStarted, 1);
  } else if (t > K(kImgPlaySkip) && R8(pools::kNamedResourceLoadState) == 1) {
    defs::named_data_object_advance(c);
    set_state(2);
  }
  return 0;
}

// State 4: the offer of more lives over the faded scene.
void state_offer(Ctx* c, float f) {
  fade_quad(c, kFadeInterlude);
  if (defs::named_data_object_update(c, f) == 1) effects::status_display_draw(c);
  scenes::play_overlay_step(c, 0, f);
  if (int32_t(c->r[3]) == 1) set_state(2);
}

// State 2: the interlude fades out and play goes on.
void state_resume(Ctx* c, float f) {
  const float t = sgl_add(RF32(kPlayTimer), f);
  WF32(kPlayTimer, t);
  const bool held = t > K(kImgHold);
  fade_quad(c, held ? kFadeFull : fctiwz(c, sgl_mul(t, K(kImgPlayFadeBase))) / 2 + kFadeInterlude);
  if (defs::named_data_object_update(c, f) == 0 || !held) return;
  for (uint32_t i = 0; i < 2; ++i) play::player_record_init(c, i, 0, 0);
  play_selector_cue(c);
  set_state(0);
}

uint32_t stage_record_of(int32_t n) { return kStageTable + uint32_t(n) * stage_record::kSize; }
// The current stage, when it names one of the table's records.
bool current_stage(int32_t& n) {
  n = RS32(flow::kGameRecord + gr::kCurrentStage);
  return n >= 0 && n < kStageCount;
}

// The stage's per-frame routine with the time step; its result byte (0 without a routine).
uint8_t stage_frame(Ctx* c, int32_t n, float step) {
  const uint32_t fn = R32(stage_record_of(n) + stage_record::kFrameRoutine);
  return fn == 0 ? 0 : uint8_t(call<uint32_t>(c, fn, step));
}

void state_title(Ctx* c, float f) {
  const float t = sgl_add(RF32(kPlayTimer), f);
  WF32(kPlayTimer, t);
  scenes::play_title_texts_step(c, f);
  const float end = K(kImgPlayTitleFade);
  fade_quad(c, t >= end ? kFadeTitle
                        : fctiwz(c, sgl_add(K(kImgPlayTitleBase),
                                            sgl_mul(K(kImgPlayTitleRate), sgl_sub(end, t)))));
  if (t >= K(kImgPlayTitleEnd)) {
    sound::sound_table_op_b(c);
    set_state(6);
  }
}

// The eleven cones of the intro's burst.
void intro_burst(Ctx* c) {
  GuestFrame fr(c, 32);
  const uint32_t point = fr.at(0), axis = fr.at(12);
  WF32(axis, K(kImgZero));
  WF32(axis + 4, K(kImgOne));
  WF32(axis + 8, K(kImgZero));
  const uint32_t speed = kImgBurstZ + 4;
  for (uint32_t k = 0; k < kPlayBurstCount; ++k) {
    WF32(point, K(kImgHalf + 8 * k));
    WF32(point + 4, K(kImgHalf + 8 * k + 4));
    WF32(point + 8, K(kImgBurstZ));
    effects::particle_spawn_cone(c, int32_t(kPlayBurstKind), 0, point, axis,
                                 int32_t(kPlayBurstParticles), K(speed), K(speed + 4),
                                 K(speed + 8));
  }
  video::rumble_pulse(c, 1, K(kImgPlayRumble), K(kImgHalf));
}

void state_intro(Ctx* c, float f) {
  const float before = RF32(kPlayTimer);
  if (before == K(kImgZero)) {
    sound::sound_table_op_b(c);
    sound::sound_play_cue(c, kPlaySoundBank, kCueStageIntro);
  }
  const float t = sgl_add(before, f);
  WF32(kPlayTimer, t);
  fade_quad(c, kFadeIntro);
  scenes::play_title_texts_step(c, f);
  if (t >= K(kImgBurst) && before < K(kImgPlayBurstBefore)) intro_burst(c);
  int32_t n = 0;
  const float create = K(kImgCreate);
  if (t >= create && before < create && current_stage(n)) {
    const uint32_t st = stage_record_of(n);
    const uint32_t size = R32(st + stage_record::kMemoryKib) * 1024;
    if (size != 0) pools::named_slots_collect(c, size);
    const uint32_t fn = R32(st + stage_record::kCreateRoutine);
    if (fn != 0) sys::job_start(c, kJobTagStageCreate, fn);
  }
  if (t >= K(kImgPlayIntroEnd) && RS8(kStageRunning) == 1) {
    set_state(7);
    sound::sound_play_cue(c, kPlaySoundBank, kCueStageRun);
  }
}

// State 7: the stage runs under its title (standing still while a title shows).
void state_run_titled(Ctx* c, float f) {
  const float t = sgl_add(RF32(kPlayTimer), f);
  WF32(kPlayTimer, t);
  int32_t n = 0;
  if (!current_stage(n)) return;
  const uint32_t st = stage_record_of(n);
  if (R8(st + stage_record::kTitleLine) == 0) {
    stage_frame(c, n, f);
    if (t >= K(kImgHalf)) set_state(8);
    return;
  }
  stage_frame(c, n, K(kImgZero));
  const float hold = K(kImgHold);
  if (t >= hold) {
    set_state(8);
    return;
  }
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  const int32_t alpha = t > K(kImgPlayIntroEnd)
                            ? fctiwz(c, sgl_mul(K(kImgTitleFadeRate), sgl_sub(hold, t)))
                            : kFadeFull;
  const uint32_t a = uint32_t(alpha) & 0xFF;
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight), half = K(kImgHalf);
  draw2d::screen_quad_add(c, a, a, K(kImgZero), K(kImgZero), w, h);
  const uint32_t colour = 0xFFFFFF00u | a;
  text::screen_printf(c, kTitleFont, colour, kTitleFlags, st + stage_record::kTitleLine,
                      sgl_mul(half, w), sgl_mul(half, h), K(kImgOne), K(kImgZero));
  if (R8(st + stage_record::kTitleLine2) != 0 && t > K(kImgSecondLine))
    text::screen_printf(c, kTitleFont, colour, kTitleFlags, st + stage_record::kTitleLine2,
                        sgl_mul(half, w), sgl_add(sgl_mul(half, h), sgl_mul(K(kImgPlayCi), h)),
                        K(kImgOne), K(kImgZero));
}

// State 8: the stage runs until its routine reports it finished; its end runs as a job.
void state_run(Ctx* c, float f) {
  WF32(kPlayTimer, sgl_add(RF32(kPlayTimer), f));
  int32_t n = 0;
  if (!current_stage(n) || stage_frame(c, n, f) != 1) return;
  const uint32_t fn = R32(stage_record_of(n) + stage_record::kEndRoutine);
  // Without an end routine nothing is left to end: the stage module counts as gone.
  if (fn != 0) {
    sys::job_start(c, kJobTagStageEnd, fn);
    W8(kStageRunning, 0xFF);
  } else {
    W8(kStageRunning, 0);
  }
  W8(kInterludeJobStarted, 0);
  set_state(9);
}

void state_wind_down(Ctx* c, float f) {
  if (stages::stage_setup_step(c, f) == 0) return;
  if (R8(kPlayDirectStage) == 1) {
    set_state(10);
  } else if (R8(kInterludeJobStarted) == 0) {
    if (RS8(kStageRunning) != 0) return;
    sys::job_start(c, kJobTagStageUnload, uint32_t(pools::named_resources_stage_job));
    W8(kInterludeJobStarted, 1);
  } else if (R8(pools::kNamedResourceLoadState) != 0) {
    set_state(10);
  }
}

int32_t state_end(Ctx* c, float f) {
  const float t = sgl_add(RF32(kPlayTimer), f);
  WF32(kPlayTimer, t);
  stages::stage_setup_step(c, f);
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);
  const float one = K(kImgOne);
  fade_quad(c, t < one ? fctiwz(c, sgl_mul(t, K(kImgEndFadeRate))) : kFadeFull);
  if (t < one) return 0;
  stages::stage_setup_release(c);
  set_state(0);
  W32(flow::kGameRecord + gr::kCurrentStage, 0);
  sound::sound_file_unload(c, kStageSoundSlot);
  sound::sound_table_op_b(c);
  play_selector_cue(c);
  const float boost = sgl_mul(K(kImgHalf), RF32(kPlayStageBoostBase));
  for (uint32_t i = 0; i < 2; ++i)
    if (in_play(i) && RF32(play::player(i) + pr::kGuardTimer) < boost)
      WF32(play::player(i) + pr::kGuardTimer, boost);
  effects::particle_pool_restore(c);
  if (R8(kPlayDirectStage) == 1) {
    W8(kPlayDirectStage, 0);
    return 8;
  }
  return 0;
}

// The stage states' step: the frame time, at most the largest stage step.
float stage_step(float f) {
  const float m = K(kImgPlayStageStepMax);
  return f > m ? m : f;
}
}  // namespace

// One frame of the play scene by play_state: active play (0), the interlude screens (1-4) and
// the run of one stage module (5-10).
GUEST_FN(8002C47C, 6272, scenes::play_scene_update) {
  const float f = float(c->f[1][0]);
  W8(kPlaySessionRan, 0);
  const uint32_t state = R32(kPlayState);
  if (state >= uint32_t(kPlayStateCount)) {
    sys::debug_print_alt(c, kTextPlayBadState);
    c->r[3] = 0;
    return;
  }
  if (state != 0) W8(flow::kGameRecord + gr::kStatusHold, 1);
  if (state >= 5) W8(flow::kLoopFrameFlag, 1);
  const float sf = stage_step(f);
  int32_t result = 0;
  const uint32_t word = R32(kPlayStateTable + 4 * state);
  switch (word) {
    case 0x8002C4D4:
      result = state_play(c, f);
      break;
    case 0x8002CD38:
      result = state_interlude(c, int32_t(state), f);
      break;
    case 0x8002CFAC:
      state_offer(c, f);
      break;
    case 0x8002D040:
      state_resume(c, f);
      break;
    case 0x8002D190:
      state_title(c, sf);
      break;
    case 0x8002D288:
      state_intro(c, sf);
      break;
    case 0x8002D70C:
      state_run_titled(c, sf);
      break;
    case 0x8002D96C:
      state_run(c, sf);
      break;
    case 0x8002DA20:
      state_wind_down(c, sf);
      break;
    case 0x8002DAF0:
      result = state_end(c, sf);
      break;
    default:
      tail_call(c, word);
      return;
  }
  c->r[3] = uint32_t(result);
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
  if (R32(flow::kGameRecord + gr::kTextureA) == 0 && R32(flow::kGameRecord + gr::kTextureB) == 0)
    return;
  if (s == kPlayStateOverlay || RS8(kPlayDrawWorldFlag) == 1) world_pass(c);
  tail(c);
}

// Releases the three textures; a pending selection message (game record +0x31) is formatted,
// handed to the assertion stub and cleared.
GUEST_FN(8002E188, 196, scenes::play_scene_exit) {
  for (const uint32_t word : {kPlayOverlayTexture, kPlayTextureB, kPlayTextureC}) {
    const uint32_t t = R32(word);
    if (t != 0) draw2d::texture_release(c, int32_t(t));
    W32(word, 0);
  }
  if (R8(flow::kGameRecord + gr::kExitReport) == 0) return;
  GuestFrame fr(c, 256);
  crt::format_into_buffer(c, fr.at(0), kFmtPlayExitMessage, R32(flow::kGameRecord + gr::kSelectorA),
                          R32(flow::kGameRecord + gr::kSelectorB), kNamePlayTextureB);
  flow::stub_assert_return_zero(c, fr.at(0));
  W8(flow::kGameRecord + gr::kExitReport, 0);
}
