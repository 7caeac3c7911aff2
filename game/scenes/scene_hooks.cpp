// Scenes 9, 12, 8 and 10. Scene 9 closes a play: it books the session's counts, moves the
// players on, plays a movie resource and then a named-data object, and leaves when the object
// has finished and the sequence time is over. Scene 12 shows three lines of text in turn. Scene 8
// shows a picture (or a waiting text) with both players' status, for a fixed time that a double
// hold shortens. Scene 10 plays a movie, a named-data object, a voice and the text roll, then
// leaves through a screen transition.
#include "game/scenes/scene_hooks.h"

#include "game/definitions/named_data_objects.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_prompts.h"
#include "game/flow/attract.h"
#include "game/flow/frontend_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/math/text_roll.h"
#include "game/play/player_hud.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/scenes/game_stats.h"
#include "game/scenes/session_end_scene.h"
#include "game/scenes/shared_resources.h"
#include "game/sound/sound_facade.h"
#include "game/system/clock.h"
#include "game/system/jobs.h"
#include "game/system/memory.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace pr = play::player_record;
namespace gr = flow::game_record;
namespace md = movie_descriptor;
namespace sb = scene10_block;
namespace ar = video::aim_record;

constexpr uint32_t kResourceMode = 5, kNameBuffer = 64, kQuit = 11;
constexpr uint32_t kScene10JobTag = 269;
// Seconds each of scene 12's texts is shown.
constexpr float kScene12TextTime = 3.0f;
// Session counts: the u16 at +0xA0 / +0xA4 booked into +0xA2 / +0xA6.
constexpr uint32_t kSessionCountA = 0xA0, kSessionTotalA = 0xA2, kSessionCountB = 0xA4,
                   kSessionTotalB = 0xA6;
// Save block: the counter of plays.
constexpr uint32_t kSavePlayCounter = 0x5C;

uint32_t state_of(uint32_t p) { return R32(play::player(p) + pr::kState); }

// Doubling from 1 while below the value.
uint32_t power_of_two(uint32_t v) {
  uint32_t n = 1;
  while (n < v && n < (1u << 31)) n <<= 1;
  return n;
}

void book_session_counts(bool clear) {
  const uint32_t s = R32(play::kSessionState);
  if (s == 0) return;  // no session record: nothing to book
  W16(s + kSessionTotalA, R16(s + kSessionTotalA) + R16(s + kSessionCountA));
  W16(s + kSessionTotalB, R16(s + kSessionTotalB) + R16(s + kSessionCountB));
  if (clear) {
    W16(s + kSessionCountA, 0);
    W16(s + kSessionCountB, 0);
  }
}

void advance_players(Ctx* c) {
  for (uint32_t p = 0; p < 2; ++p) {
    if (state_of(p) == 0) continue;
    play::player_results_settle(c, p, 1, 1);
    if (state_of(p) == 1) play::player_hud_commit(c, p);
  }
}

// Opens the movie resource into the descriptor and its texture: the handle, 0 when either
// failed (the descriptor's hook then runs and its float is cleared).
uint32_t open_movie(Ctx* c, uint32_t name, uint32_t texture_name, uint32_t desc, float frame_time,
                    float frame_rate, uint32_t kind, bool* opened) {
  *opened = false;
  if (int8_t(sys::build_resource_path(c, name, desc, kResourceMode)) != 1) return 0;
  *opened = true;
  WF32(desc + md::kFrameTime, frame_time);
  WF32(desc + md::kFrameRate, frame_rate);
  W32(desc + md::kKind, kind);
  const uint32_t w = power_of_two(R16(desc + md::kWidth));
  const uint32_t h = power_of_two(R16(desc + md::kHeight));
  c->r[5] = w;  // the sizes travel in r5/r6 beside the loader's two arguments
  c->r[6] = h;
  const uint32_t handle = uint32_t(draw2d::texture_load_alt(c, texture_name, desc));
  if (handle == 0) {
    sys::object_call_hook(c, desc);
    WF32(desc + md::kOpen, 0.0f);
  }
  return handle;
}

// One full-screen quad of the texture at colour level `level`.
void screen_quad(Ctx* c, uint32_t handle, uint32_t level) {
  const int32_t w = RS32(flow::kViewWidthPx), h = RS32(flow::kViewHeightPx);
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(h));
  W32(fr.at(4), level);
  W32(fr.at(8), 0);
  draw2d::quad2d_add_colour(c, 0, 0, w, h, int32_t(handle), 0, 0, w, 0.0f);
}

bool any_request() {
  for (uint32_t p = 0; p < 2; ++p)
    if (R32(video::aim(p) + ar::kRequestB) != 0) return true;
  return false;
}
}  // namespace

GUEST_FN(80027854, 12, scenes::scene9_finish) { W32(kScene9State, kQuit); }

GUEST_FN(80027860, 60, scenes::scene9_enter) {
  W8(flow::kGameRecord + gr::kScene9FirstResource, 1);
  W32(kScene9Substep, 0);
  W32(kScene9Timer, R32(kScene9TimerStart));
  W8(kScene9FlagB, 0);
  W32(kScene9State, 0);
  W8(kScene9FlagA, 0);
}

// Step 0: the first frame books the session and opens the movie; the movie is shown until the
// show time, then the clock starts with the named-data object, which runs until it has finished
// and the sequence time is over; the scene then leaves.
GUEST_FN(8002789C, 1908, scenes::scene9_update) {
  const float dt = float(c->f[1][0]);
  if (R32(kScene9State) == kQuit) {
    c->r[3] = kQuit;
    return;
  }
  if (R32(kScene9State) != 0) {
    c->r[3] = 0;
    return;
  }
  W8(flow::kLoopFrameFlag, 1);
  WF32(kScene9Timer, sgl_add(RF32(kScene9Timer), dt));
  switch (R32(kScene9Substep)) {
    case 0: {
      book_session_counts(true);
      advance_players(c);
      sound::sound_table_op_b(c);
      GuestFrame fr(c, kNameBuffer);
      const uint32_t name = fr.at(0);
      const bool first = R8(flow::kGameRecord + gr::kScene9FirstResource) != 0;
      crt::strcpy(c, name, first ? kScene9ResourceA : kScene9ResourceB);
      if (int8_t(sys::build_resource_path(c, name, kScene9Descriptor, kResourceMode)) == 1) {
        const uint32_t d = kScene9Descriptor;
        W32(d + md::kFrameTime, R32(kScene9DescFrameTime));
        W32(d + md::kFrameRate, R32(kScene9DescFrameRate));
        W32(d + md::kKind, first ? 280 : 547);
        sound::sound_play_cue(c, kScene9Bank, kScene9Cue);
        c->r[5] = power_of_two(R16(d + md::kWidth));
        c->r[6] = power_of_two(R16(d + md::kHeight));
        const uint32_t handle = uint32_t(draw2d::texture_load_alt(c, name, d));
        W32(kScene9TextureB, handle);
        if (handle == 0) {
          sys::object_call_hook(c, d);
          WF32(d + md::kOpen, 0.0f);
        }
      }
      W32(kScene9Substep, 1);
      W32(kScene9Timer, R32(kScene9TimerStart));
      break;
    }
    case 1:
      play::player_update(c, dt);
      if (R32(kScene9TextureB) != 0) screen_quad(c, R32(kScene9TextureB), 255);
      if (RF32(kScene9Timer) >= RF32(kScene9ShowTime)) {
        sys::clock_now(c, kScene9Stopwatch);
        W8(kScene9FlagA, 1);
        defs::named_data_object_create(c, 0, 0, 1);
        sound::sound_play_cue_b(c, kScene9Bank, kScene9Cue);
        W32(kScene9Substep, 2);
        W32(kScene9Timer, R32(kScene9TimerStart));
      }
      break;
    default: {
      W8(flow::kGameRecord + gr::kStatusHold, 1);
      play::player_update(c, dt);
      const bool done = defs::named_data_object_update(c, dt) == 1;
      // Once: the transition out, whose switch point ends the scene; at once when none starts.
      if (done && R8(kScene9FlagB) == 0 &&
          sys::stopwatch_elapsed(c, kScene9Stopwatch) >= RF32(kScene9EndTime)) {
        W8(kScene9FlagB, 1);
        if (play::screen_transition_start(c, 5, scene9_finish.addr) != 1) scene9_finish(c);
      }
      break;
    }
  }
  c->r[3] = 0;
}

GUEST_FN(80028010, 184, scenes::scene9_exit) {
  for (uint32_t p = 0; p < 2; ++p) play::player_record_init(c, p, 0u, 1u);
  sound::sound_table_op_b(c);
  draw2d::texture_release(c, RS32(kScene9TextureA));
  W32(kScene9TextureA, 0);
  draw2d::texture_release(c, RS32(kScene9TextureB));
  W32(kScene9TextureB, 0);
  if (R32(kScene9Descriptor + md::kHook) != 0) sys::object_call_hook(c, kScene9Descriptor);
  WF32(kScene9Descriptor + md::kOpen, 0.0f);
}

GUEST_FN(800280C8, 4, scenes::scene12_enter) {}

// The three texts one after another, kScene12TextTime seconds each; the scene's time is up
// after the three.
GUEST_FN(800280CC, 308, scenes::scene12_update) {
  const float dt = float(c->f[1][0]);
  const float t = sgl_add(RF32(kScene12Timer), dt);
  WF32(kScene12Timer, t);
  const float limit = 3.0f * kScene12TextTime;
  const uint32_t text = t < kScene12TextTime          ? kScene12Text0
                        : t < 2.0f * kScene12TextTime ? kScene12Text1
                                                      : kScene12Text2;
  text::screen_printf(c, 0u, 0xFFFFFFFFu, 1u, text, RF32(flow::kViewWidth), RF32(kScene12TextY),
                      1.0f, 0.0f);
  if (t >= limit) W8(flow::kGameRecord + gr::kScene12Done, 1);
  c->r[3] = 0;
}

GUEST_FN(80028200, 188, scenes::scene8_enter) {
  // The picture's name follows scene 12's last text in the image's strings.
  const uint32_t name = kScene12Text2 + crt::strlen(c, kScene12Text2) + 1;
  W32(kScene8Texture, uint32_t(draw2d::texture_load(c, name, 0, 0, -1)));
  W32(kScene8Timer, R32(kScene8Zero));
  sound::sound_table_op_b(c);
  sound::sound_play_cue(c, kScene9Bank, kScene8Cue);
  game_stats_mark_closed(c);
  game_stats_summarise(c);
}

GUEST_FN(800282BC, 424, scenes::scene8_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t handle = R32(kScene8Texture);
  bool drawn = false;
  if (handle != 0) {
    GuestFrame fr(c, draw2d::texture_info::kSize);
    const uint32_t info = fr.at(0);
    if ((draw2d::texture_handle_clear(c, int32_t(handle), info) & 0xFF) == 1) {
      const int32_t w = int32_t(R32(info + draw2d::texture_info::kWidth));
      const int32_t h = int32_t(R32(info + draw2d::texture_info::kHeight));
      GuestFrame q(c, 16);
      W32(q.at(0), uint32_t(h));
      W32(q.at(4), 0xFF);
      W32(q.at(8), 0);
      draw2d::quad2d_add_colour(c, w, h, fctiwz(c, RF32(flow::kFrameStatsDuration)),
                                fctiwz(c, RF32(flow::kFrameStatsBetween)), int32_t(handle), 0, 0, w,
                                RF32(kScene8Zero));
      drawn = true;
    }
  }
  if (!drawn)
    text::screen_printf(c, 4u, 0xFFFF0000u, 1u, kScene8Text,
                        sgl_mul(RF32(flow::kViewWidth), RF32(kScene8TextX)),
                        sgl_mul(RF32(flow::kViewHeight), RF32(kScene8TextY)), RF32(kScene8SkipFrom),
                        RF32(kScene8Zero));
  for (uint32_t p = 0; p < 2; ++p) effects::status_display_set_mode(c, p, 0, 0, 0, 0);
  const uint32_t aim0 = video::aim(0), aim1 = video::aim(1);
  if (RS32(aim0 + ar::kTrigger) == video::kTriggerHeld &&
      RS32(aim1 + ar::kTrigger) == video::kTriggerHeld &&
      RF32(kScene8Timer) > RF32(kScene8SkipFrom))
    WF32(kScene8Timer, sgl_add(RF32(kScene8Timer), RF32(kScene8End)));
  WF32(kScene8Timer, sgl_add(RF32(kScene8Timer), dt));
  if (RF32(kScene8Timer) < RF32(kScene8End)) {
    c->r[3] = 0;
    return;
  }
  W32(flow::kGameRecord + gr::kSceneTime, R32(kScene8Zero));
  c->r[3] = kQuit;
}

GUEST_FN(80028464, 52, scenes::scene8_exit) { draw2d::texture_release(c, RS32(kScene8Texture)); }

GUEST_FN(80028498, 24, scenes::scene8_helper) {
  const uint32_t block = R32(kScene10Block);
  if (block != 0) W8(block + sb::kHelperFlag, 1);
}

GUEST_FN(800284B0, 724, scenes::scene10_enter) {
  uint32_t block = R32(kScene10Block);
  if (block == 0) {
    block = sys::mem_alloc(c, sb::kSize, 4);
    W32(kScene10Block, block);
  } else {
    crt::memset(c, block, 0, sb::kSize);
  }
  if (block == 0) return;  // no memory: the update shows nothing and leaves
  W32(block + sb::kState, RS32(flow::kGameSettings + flow::game_settings::kProgress) <= 2 ? 1 : 0);
  book_session_counts(false);
  advance_players(c);
  sound::sound_table_op_b(c);
  if (R8(flow::kGameSettings + flow::game_settings::kFreePlay) == 0) {
    const uint32_t counter = flow::kSaveBlock + kSavePlayCounter;
    if (R8(play::player(0) + pr::kPartnerMode) == 1) {
      if (state_of(0) == 1 || state_of(1) == 1) W32(counter, R32(counter) + 1);
    } else {
      for (uint32_t p = 0; p < 2; ++p)
        if (state_of(p) == 1) W32(counter, R32(counter) + 1);
    }
  }
  game_shared_resources_release(c);
  bool opened = false;
  if (R32(block + sb::kState) == 0)
    W32(block + sb::kTexture,
        open_movie(c, kScene10Resource, kScene10TextureName, block + sb::kDescriptor,
                   RF32(kScene10DescFrameTime), RF32(kScene10DescFrameRate), 253, &opened));
  if (R32(block + sb::kState) != 0 || !opened) {
    WF32(block + sb::kDescriptor + md::kOpen, 0.0f);
    W32(block + sb::kState, 2);
    sound::sound_table_op_b(c);
    defs::named_data_object_create(c, 0, 1, 0);
  }
}

// States: 0 the movie (until its time), 1 the movie released and the object created, 2 the
// object until a player asks (or it has finished), 3 the voice cue and its time, 4 the text roll,
// 5 the transition out, 6 leave.
GUEST_FN(80028784, 1868, scenes::scene10_update) {
  const float dt = float(c->f[1][0]);
  const uint32_t block = R32(kScene10Block);
  if (block == 0) {
    c->r[3] = kQuit;
    return;
  }
  W8(flow::kLoopFrameFlag, 1);
  const uint32_t timer = block + sb::kTimer;
  WF32(timer, sgl_add(RF32(timer), dt));
  auto next = [&](uint32_t state) {
    W32(block + sb::kState, state);
    W32(timer, R32(kScene10TimerStart));
  };
  int32_t result = 0;
  switch (R32(block + sb::kState)) {
    case 0: {
      const uint32_t handle = R32(block + sb::kTexture);
      if (handle != 0) {
        const uint32_t frame = uint32_t(fctiwz(c, sgl_mul(RF32(timer), RF32(kScene10FrameRate))));
        sys::texture_attach_movie_checked(c, handle, block + sb::kDescriptor, frame, 0u);
        screen_quad(c, handle, 0xFF);
      }
      if (handle == 0 || RF32(timer) >= RF32(kScene10MovieTime)) {
        sys::object_call_hook(c, block + sb::kDescriptor);
        if (handle != 0) draw2d::texture_release(c, int32_t(handle));
        W32(block + sb::kTexture, 0);
        next(1);
      }
      break;
    }
    case 1:
      sound::sound_table_op_b(c);
      defs::named_data_object_create(c, 0, 1, 0);
      next(2);
      break;
    case 2: {
      W8(flow::kGameRecord + gr::kStatusHold, 1);
      const bool done = defs::named_data_object_update(c, dt) == 1;
      if (done && any_request()) {
        defs::named_data_object_advance(c);
        sys::clock_now(c, block + sb::kStopwatch);
        sound::sound_play_cue(
            c, kScene10Bank,
            R8(play::player(0) + pr::kPartnerMode) == 1 ? kScene10CueB : kScene10CueA);
        sys::job_start(c, play::session_reset_job.addr, kScene10JobTag);
        next(3);
      }
      break;
    }
    case 3:
      W8(flow::kGameRecord + gr::kStatusHold, 1);
      defs::named_data_object_update(c, dt);
      if (sys::stopwatch_elapsed(c, block + sb::kStopwatch) >= RF32(kScene10VoiceTime)) {
        math::text_roll_start(c);
        next(4);
      }
      break;
    case 4:
      screen_quad(c, 0, uint32_t(std::min(255.0f, sgl_mul(RF32(timer), 255.0f))));
      if (math::text_roll_step(c, sgl_mul(dt, RF32(kScene10RollStep))) != 0 ||
          RF32(timer) >= RF32(kScene10EndTime))
        next(5);
      break;
    case 5:
      if (R8(block + sb::kHelperFlag) != 0) {
        next(6);
      } else if (play::screen_transition_running(c) == 0 &&
                 play::screen_transition_start(c, 5, scene8_helper.addr) != 1 &&
                 RF32(timer) >= RF32(kScene10FadeTime)) {
        next(6);  // no transition can run: leave without it
      }
      break;
    case 6:
      result = kQuit;
      break;
    default:
      break;
  }
  c->r[3] = uint32_t(result);
}

GUEST_FN(80028ED0, 128, scenes::scene10_exit) {
  const uint32_t block = R32(kScene10Block);
  if (block == 0) return;
  sys::object_call_hook(c, block + sb::kDescriptor);
  draw2d::texture_release(c, RS32(block + sb::kTexture));
  draw2d::texture_release(c, RS32(kScene8Texture));
  sys::mem_free(c, block, 4);
  W32(kScene10Block, 0);
}
