// The pause overlay: sound and rumble paused, then a loop of frames of its own in which both
// players point at two buttons (a short rumble when a pointer enters one) and choose one by
// pressing; the overlay closes in the frame after a choice, when pause_choice_apply finds the
// chosen state and clears the running word.
#include "game/flow/pause_overlay.h"

#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/frontend/pause_overlay.h"
#include "game/play/players.h"
#include "game/sound/sound_facade.h"
#include "game/system/ticks.h"
#include "game/video/aim_input.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "game/video/home_menu.h"
#include "game/video/remote_input.h"
#include "game/video/rumble.h"
#include "runtime/guest.h"
#include "sdk/os/os.h"

using namespace flow;

namespace {
namespace pts = pause_texture_set;
namespace ctl = video::controller_record;

bool inside(int32_t x, int32_t y, int32_t top, int32_t bottom) {
  return x >= 149 && x <= 490 && y >= top && y <= bottom;
}

// Points player `i` at a button: a rumble and state 1 unless it is already pointed at or chosen.
void enter_button(Ctx* c, uint32_t rec, uint32_t state_addr, uint32_t i) {
  int32_t s = RS32(state_addr);
  if (s == 1 || s == 2) return;
  video::remote_rumble_stop_b(c, i);
  video::remote_rumble_set(c, i, RF32(rec + pts::kTime), RF32(kPauseRumbleStrength));
  W32(state_addr, 1);
}
}  // namespace

// r3 = pause record.
GUEST_FN(8005128C, 80, flow::pause_overlay_run) {
  uint32_t rec = c->r[3];
  if (R32(kPauseBlocked) != 0) return;
  sound::sound_pause_all(c);
  video::remote_rumble_stop(c);
  pause_overlay_loop(c, rec);
  sound::sound_resume_all(c);
}

// r3 = pause record; returns when the overlay is closed (the chosen state stays at 2).
GUEST_FN(80051918, 1092, flow::pause_overlay_loop) {
  const uint32_t rec = c->r[3];
  W32(kPauseRunning, 1);
  for (uint32_t off :
       {pts::kButton1State, pts::kButton1State + 4, pts::kButton2State, pts::kButton2State + 4})
    W32(rec + off, 0);
  // The view offsets double as the rumble request words here.
  W32(kViewOffsetX, 0);
  W32(kViewOffsetY, 0);

  for (;;) {
    const uint32_t now = uint32_t(uint64_t(os::OSGetTime(c)));
    const uint32_t elapsed_ms = ticks_to_ms(now - R32(rec + pts::kPrevTick));
    W32(rec + pts::kPrevTick, now);
    float step = float(elapsed_ms) / RF32(kPauseMsPerUnit);
    WF32(rec + pts::kTime, RF32(rec + pts::kTime) + step);
    video::remote_rumble_update(c, RF32(rec + pts::kTime));

    frontend::pause_choice_apply(c, rec);
    if (R32(kPauseRunning) == 0) return;

    video::input_update(c);
    for (uint32_t i = 0; i < 2; ++i) {
      if (R32(video::kControllerRecords + ctl::kSize * i + ctl::kHome) != 0) {
        video::home_menu_run(c, R32(kHomeMenuObject));
        break;
      }
    }
    c->r[3] = 0;  // timed_overlay_update's argument (the aim input does not read it)
    video::aim_input_update.tail(c);
    video::frame_begin(c);

    if (R8(kResetRequest) == 0) {  // no drawing while a reset is pending
      frontend::pause_overlay_draw(c, rec, R32(rec + pts::kBackground), 640, 480, 0, 0);
      bool lit1 = RS32(rec + pts::kButton1State) == 1 || RS32(rec + pts::kButton1State + 4) == 1;
      bool lit2 = RS32(rec + pts::kButton2State) == 1 || RS32(rec + pts::kButton2State + 4) == 1;
      frontend::pause_overlay_draw(
          c, rec, R32(rec + (lit1 ? pts::kButton1Lit : pts::kButton1Texture)), 343, 55, 148, 180);
      frontend::pause_overlay_draw(
          c, rec, R32(rec + (lit2 ? pts::kButton2Lit : pts::kButton2Texture)), 343, 55, 148, 270);

      for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t s1 = rec + pts::kButton1State + 4 * i, s2 = rec + pts::kButton2State + 4 * i;
        if (video::controller_is_active(c, i) == 0) {
          video::player_cursor_draw(c, i, RF32(kPauseCursorOffscreen), RF32(kPauseCursorOffscreen));
          W32(s1, 0);
          W32(s2, 0);
          continue;
        }
        const uint32_t player = play::kPlayerTable + play::player_record::kSize * i;
        if (R32(player + play::player_record::kState) != 1) continue;
        const uint32_t aim = video::kPlayerAimRecords + video::aim_record::kSize * i;
        const int32_t x = RS32(aim + video::aim_record::kX), y = RS32(aim + video::aim_record::kY);
        video::player_cursor_draw(c, i, float(x), float(y));

        const uint32_t rec_ctl = video::kControllerRecords + ctl::kSize * i;
        const uint32_t pressed = R32(rec_ctl + ctl::kPressed);
        if (R32(rec_ctl + ctl::kConnected) == 1 && (pressed & 0x3) != 0) {
          if (RS32(s1) == 1)
            W32(s1, 2);
          else if (RS32(s2) == 1)
            W32(s2, 2);
          W32(rec_ctl + ctl::kPressed, (pressed ^ 0x1) ^ 0x2);
        }

        if (inside(x, y, 181, 233)) {
          enter_button(c, rec, s1, i);
        } else if (inside(x, y, 271, 323)) {
          enter_button(c, rec, s2, i);
        } else {
          W32(s1, 0);
          W32(s2, 0);
        }
      }
    }
    video::frame_end(c);
    irq_check(c);
  }
}
