// The pause overlay: sound and rumble paused, then a loop of frames of its own in which both
// players point at two buttons (a short rumble when a pointer enters one) and choose one by
// pressing; the overlay closes in the frame after a choice, when pause_choice_apply finds the
// chosen state and clears the running word. Each frame draws the picture and the two buttons as
// textured screen rectangles.
#include "game/frontend/pause_overlay.h"

#include <bit>

#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/game_settings.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/frontend/save_block.h"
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
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/os.h"

using namespace frontend;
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
GUEST_FN(8005128C, 80, frontend::pause_overlay_run) {
  uint32_t rec = c->r[3];
  if (R32(kPauseBlocked) != 0) return;
  sound::sound_pause_all(c);
  video::remote_rumble_stop(c);
  pause_overlay_loop(c, rec);
  sound::sound_resume_all(c);
}

// The overlay's drawing (one textured screen rectangle with a graphics set-up of its own) and
// the choices applied once per overlay frame.
namespace {
namespace pr = play::player_record;

enum : uint32_t {
  kDirect = 1,
  kComponents = 1,  // xyz, rgba, st: the full set
  kF32 = 4,
  kRgba8 = 5,
  kAlways = 7,
  kOrthographic = 1,
  kChannel0Alpha0 = 4,
  kModulate = 0,
  kBlend = 1,
  kFactorOne = 1,
  kFactorZero = 0,
  kSrcAlpha = 4,
  kInvSrcAlpha = 5,
};

void port_float(float v) { W32(kGatherPort, std::bit_cast<uint32_t>(v)); }
void port_word(uint32_t v) { W32(kGatherPort, v); }

void vertex(float x, float y, uint32_t z, uint32_t s, uint32_t t) {
  port_float(x);
  port_float(y);
  port_word(z);
  for (int i = 0; i < 4; ++i) W8(kGatherPort, 255);
  port_word(s);
  port_word(t);
}

// A player in play leaves it (counted on the shared counter unless play is free); one already
// out only has its +0x88 reset.
void take_out_of_play(uint32_t player) {
  const int32_t state = RS32(player + pr::kState);
  if (state == 1) {
    W32(player + pr::kState, 2);
    W32(player + pr::kContinueTimer, R32(frontend::kImgPauseOrigin));
    const uint32_t counter = flow::kGameRecord + flow::game_record::kCounter;
    if (R8(flow::kGameSettings + flow::game_settings::kFreePlay) == 0)
      W16(counter, uint16_t(R16(counter) + 1));
    W32(frontend::kSaveBlock + frontend::save_block::kStoredCount,
        uint32_t(int32_t(int16_t(R16(counter)))));
  } else if (state == 2) {
    W32(player + pr::kContinueTimer, R32(frontend::kImgPauseOrigin));
  }
}
}  // namespace

GUEST_FN(800512DC, 1152, frontend::pause_overlay_draw) {
  const int32_t tex = int32_t(c->r[4]), w = int32_t(c->r[5]), h = int32_t(c->r[6]),
                x = int32_t(c->r[7]), y = int32_t(c->r[8]);
  // Saved projection (7 floats), the orthographic projection, the camera matrix, its target.
  GuestFrame fr(c, 160);
  const uint32_t saved = fr.at(0), proj = fr.at(32), view = fr.at(96), target = fr.at(144);
  hle_GXGetProjectionv(saved);
  gx::GXSetZMode(c, 0u, kAlways, 0u);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumIndStages(c, 0u);
  gx::GXSetNumChans(c, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, kChannel0Alpha0);
  hle_GXSetIndTexOrder(0u, 0u, 0u);

  const float origin = K(frontend::kImgPauseOrigin);
  mtx::C_MTXOrtho(c, proj, origin, K(frontend::kImgPauseBottom), origin,
                  K(frontend::kImgPauseRight), K(frontend::kImgPauseNear),
                  K(frontend::kImgPauseFar));
  gx::GXSetProjection(c, proj, kOrthographic);
  for (uint32_t i = 0; i < 12; i += 4) WF32(target + i, 0.0f);
  mtx::C_MTXLookAt(c, view, frontend::kPauseCameraEye, frontend::kPauseCameraUp, target);
  gx::GXLoadPosMtxImm(c, view, 0u);

  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_descriptor(c, kGxAttrPos, kDirect);
  gx::gx_set_vertex_descriptor(c, kGxAttrClr0, kDirect);
  gx::gx_set_vertex_descriptor(c, kGxAttrTex0, kDirect);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrPos, kComponents, kF32, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrClr0, kComponents, kRgba8, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, kGxAttrTex0, kComponents, kF32, 0u);
  gx::GXSetTevOp(c, 0u, kModulate);
  gx::GXSetBlendMode(c, kBlend, kSrcAlpha, kInvSrcAlpha, 0u);
  if (tex != 0) draw2d::texture_bind(c, tex);

  // The corners as signed integers, the far ones summed with 32-bit wrap-around.
  const float l = float(x), top = float(y);
  const float r = float(int32_t(uint32_t(x) + uint32_t(w)));
  const float b = float(int32_t(uint32_t(y) + uint32_t(h)));
  const uint32_t z = R32(frontend::kImgPauseOrigin), s0 = z, s1 = R32(frontend::kImgPauseTexEnd);
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, 4u);
  vertex(l, top, z, s0, s0);
  vertex(r, top, z, s1, s0);
  vertex(r, b, z, s1, s1);
  vertex(l, b, z, s0, s1);

  gx::GXSetBlendMode(c, kBlend, kFactorOne, kFactorZero, 0u);
  hle_GXSetProjectionv(saved);
}

// Player 0's choice is applied before player 1's; a first-item choice is not looked at again
// for the second item.
GUEST_FN(8005175C, 444, frontend::pause_choice_apply) {
  const uint32_t set = c->r[3];
  for (uint32_t p = 0; p < 2; ++p) {
    if (RS32(set + pts::kButton1State + 4 * p) == 2) {
      W32(kPauseRunning, 0);
      video::remote_rumble_stop(c);
    } else if (RS32(set + pts::kButton2State + 4 * p) == 2) {
      video::remote_rumble_stop(c);
      W32(kPauseRunning, 0);
      const uint32_t player0 = play::player(0);
      take_out_of_play(player0);
      // With the shared record both players play on player 0's.
      if (R8(player0 + pr::kPartnerMode) == 0) take_out_of_play(player0 + pr::kSize);
    }
  }
}

// r3 = pause record; returns when the overlay is closed (the chosen state stays at 2).
GUEST_FN(80051918, 1068, frontend::pause_overlay_loop) {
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
        const uint32_t player = play::player(i);
        if (R32(player + play::player_record::kState) != 1) continue;
        const uint32_t aim = video::aim(i);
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
