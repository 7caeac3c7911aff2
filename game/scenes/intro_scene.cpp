// Scene 6: its enter hook starts the session reset and the chosen entry's cue, its exit hook
// releases the pictures and clears the players' game counters. Its update: the first named-data
// object over a full-screen quad that fades to a dim level, until a player's request or the end of
// phase 0, once the session reset is over, starts the transition to the ranking; then the second
// object over a quad fading in, which leads back to the play scene.
#include "game/scenes/intro_scene.h"

#include "game/definitions/named_data_objects.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/screen_elements.h"
#include "game/scenes/scene_hooks.h"
#include "game/sound/sound_facade.h"
#include "game/system/jobs.h"
#include "game/video/aim_input.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace scenes;

namespace {
namespace pr = play::player_record;
constexpr uint32_t kDimLevel = 85, kTransitionToRanking = 3;

// The full-screen quad: view-sized and untextured. `word` is its colour word (alpha blending)
// or, with `level`, its colour level.
void view_quad(Ctx* c, uint32_t word, bool level) {
  const int32_t w = RS32(flow::kViewWidthPx), h = RS32(flow::kViewHeightPx);
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(RS32(flow::kScreenHeight)));
  W32(fr.at(4), word);
  W32(fr.at(8), 0);
  if (level)
    draw2d::quad2d_add_colour(c, 0, 0, w, h, 0, 0, 0, RS32(flow::kScreenWidth), 0.0f);
  else
    draw2d::quad2d_add(c, 0, 0, w, h, 0, 0, 0, RS32(flow::kScreenWidth), 0.0f);
}

// The first object's quad with its colour word; the second object's at colour level `alpha`.
void fade_quad(Ctx* c, uint32_t colour) { view_quad(c, colour, false); }
void level_quad(Ctx* c, uint32_t alpha) { view_quad(c, alpha, true); }

// Releases the picture whose handle the word holds, if any, and clears the word.
void release_word(Ctx* c, uint32_t word) {
  if (const uint32_t h = R32(word); h != 0) draw2d::texture_release(c, int32_t(h));
  W32(word, 0);
}

bool player_requests(uint32_t p) {
  return R32(play::player(p) + pr::kState) != 0 &&
         R32(video::aim(p) + video::aim_record::kRequestB) != 0;
}
}  // namespace

GUEST_FN(800303DC, 40, scenes::scene6_finish) {
  W32(kScene6NextScene, 7);
  sound::sound_table_op_b(c);
}

GUEST_FN(80030404, 220, scenes::intro_scene_enter) {
  W32(kScene6Phase, 0);
  W32(kScene6NextScene, 0);
  defs::named_data_object_create(c, 0, 1, 0);
  release_word(c, kScene6Object2);
  sys::job_start(c, kScene6ResetJob, play::session_reset_job.addr);
  sound::sound_table_op_b(c);
  const int32_t column = RS32(flow::kGameRecord + flow::game_record::kSelectorA);
  uint32_t cue = kScene6CueExtra;
  if (column != 0)
    cue += 1 + uint32_t(3 * (column - 1) + RS32(flow::kGameRecord + flow::game_record::kSelectorB));
  sound::sound_play_cue_b(c, kScene6CueBank, cue);
  W32(kScene6Time, R32(kScene6PhaseStart));
  W32(kScene6NextScene, 0);
}

GUEST_FN(800304E0, 956, scenes::scene6_update) {
  float dt = float(c->f[1][0]);
  const float cap = RF32(kScene6FrameCap);
  if (dt > cap) dt = cap;
  W8(flow::kGameRecord + flow::game_record::kStatusHold, 1);
  WF32(kScene6Time, sgl_add(RF32(kScene6Time), dt));
  int32_t result = 0;
  switch (R32(kScene6Phase)) {
    case 0: {
      if (R32(kScene6Object) == 0) break;
      const float time = RF32(kScene6Time), end = RF32(kScene6FadeEnd);
      uint32_t a = kDimLevel;
      if (time < end) {
        const float m = sgl_mul(sgl_sub(end, time), RF32(kScene6FadeSlope));
        a = crt::__cvt_fp2unsigned(c, double(sgl_add(RF32(kScene6FadeBase), m)));
      }
      fade_quad(c, 0xFF000000u + a * 0x010101u);
      if (defs::named_data_object_update(c, dt) != 1) break;
      if (player_requests(0) || player_requests(1)) W32(kScene6Time, R32(kScene6Phase0End));
      // The byte is the session reset's idle flag: while the reset the enter hook started runs
      // (0) the presentation holds; once it is over (1) phase 0 may end. Read as a lock that is
      // normally clear, it would hold the scene for good once the reset had finished.
      if (R8(kScene6SkipLock) != 0 && RF32(kScene6Time) >= RF32(kScene6Phase0End) &&
          play::screen_transition_start(c, int32_t(kTransitionToRanking), scene6_finish.addr) ==
              1) {
        W32(kScene6Phase, 1);
        W32(kScene6Time, R32(kScene6PhaseStart));
      }
      break;
    }
    case 1:
      if (R32(kScene6Object) != 0) defs::named_data_object_update(c, dt);
      result = RS32(kScene6NextScene);
      break;
    case 2: {
      uint32_t alpha = 255;
      if (RF32(kScene6Time) >= RF32(kScene6FadeEnd))
        W32(kScene6Phase, 3);
      else
        alpha = uint32_t(fctiwz(c, sgl_mul(RF32(kScene6Time), RF32(kScene6Phase2Fade))));
      if (R32(kScene6Object2) != 0) {
        level_quad(c, alpha);
        defs::named_data_object_update(c, dt);
      }
      break;
    }
    case 3:
      if (R32(kScene6Object2) != 0) {
        level_quad(c, 255);
        if (defs::named_data_object_update(c, dt) == 1) result = 5;
      }
      break;
    default:
      break;
  }
  c->r[3] = uint32_t(result);
}

GUEST_FN(8003089C, 128, scenes::intro_scene_exit) {
  release_word(c, kScene6Object);
  release_word(c, kScene6Object2);
  // The players' game counters only: the records are not re-initialised in full.
  for (uint32_t p = 0; p < 2; ++p) play::player_record_init(c, p, 0, 1);
}
