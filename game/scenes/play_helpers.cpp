// The play scene's helper module: the available-stage count, the player step, the count
// formatter, the screen overlay, the title panel and the stage list set-up (one guest module,
// so one file, in guest-address order).
#include "game/scenes/play_helpers.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/flow/flow_setup.h"
#include "game/flow/game_record.h"
#include "game/play/player_actions.h"
#include "game/play/player_start.h"
#include "game/play/players.h"
#include "game/scenes/play_scene_data.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/stage_list.h"
#include "game/scenes/stage_table.h"
#include "game/sound/sound_facade.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "runtime/cpu.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace gr = flow::game_record;
namespace pr = play::player_record;
namespace aim = video::aim_record;
using namespace scenes;

uint32_t stage(int32_t i) { return kStageTable + uint32_t(i) * stage_record::kSize; }
int32_t required_level(int32_t i) { return RS32(stage(i) + stage_record::kRequiredLevel); }

// A player counts as joined in state 1 (in play) or 2 (down, about to continue).
bool joined(uint32_t i) {
  const int32_t s = RS32(play::player(i) + pr::kState);
  return s == pr::kStateInPlay || s == pr::kStateDown;
}
bool at_limit(uint32_t i) { return R8(play::player(i) + pr::kLives) >= R8(kPlayerLimits + i); }

void cue(Ctx* c, uint32_t name) { sound::sound_play_cue(c, kPlaySoundBank, name); }
void add_cue_timer(float d) { WF32(kPlayOverlayCueTimer, sgl_add(RF32(kPlayOverlayCueTimer), d)); }

// The overlay's layout (in units of the screen scale factors W and H).
constexpr uint32_t kLineCount = 5, kBoxCount = 3;
constexpr uint32_t kTextFont = 4, kTextFlags = 16, kCountFont = 2, kCountFlags = 17;
constexpr uint32_t kBoxColour = 0x7F000000u;
constexpr uint32_t kLineBuffer = 64, kCountBuffer = 32;
constexpr uint32_t kOverlayLines[kLineCount] = {
    kTextOverlayLine0, kTextOverlayLine1, kTextOverlayLine2, kTextOverlayLine3, kTextOverlayLine3};

// Step 1: the scene-start floor of the cue timer, the timers, and the joins.
void overlay_joins(Ctx* c, float f) {
  const float p = sgl_mul(K(kImgPlayCh), f);
  if (RF32(flow::kGameRecord + gr::kSceneTime) <= p &&
      RF32(kPlayOverlayCueTimer) < K(kImgOverlayCueReset))
    WF32(kPlayOverlayCueTimer, K(kImgOverlayCueReset));
  WF32(kPlayOverlayTimer, sgl_add(RF32(kPlayOverlayTimer), f));
  WF32(kPlayOverlayCueTimer, sgl_sub(RF32(kPlayOverlayCueTimer), f));
  if (R8(kPlayOverlayFlashFlag) != 0 || !(RF32(kPlayOverlayTimer) > K(kImgOverlayJoinTime))) return;
  for (uint32_t i = 0; i < 2; ++i) {
    if (!joined(i)) continue;
    const uint32_t a = video::aim(i);
    // A start request, or (without one) a trigger pulled this frame.
    const bool pulled = RS32(a + aim::kTrigger) == video::kTriggerPulled;
    if (R32(a + aim::kRequestB) != 0 || pulled) {
      if (play::player_start_scene(c, i) == 0) {
        if (R32(a + aim::kRequestB) == 0 && pulled) {
          add_cue_timer(-K(kImgOverlayRefuseCost));
          cue(c, kCueOverlayRefused);
        }
      } else {
        cue(c, kCueOverlayJoined);
        // The first player in at full count starts the cue count-down.
        if (at_limit(i) && !joined(1 - i)) WF32(kPlayOverlayCueTimer, K(kImgPlayCh));
      }
    }
    if (RS32(a + aim::kRequest) == 1) {
      add_cue_timer(-K(kImgPlayCc));
      cue(c, kCueOverlayRefused);
    }
  }
}

// Steps 5-7: the line texts (typed out up to `count` characters), the boxes and the counts.
void overlay_texts(Ctx* c, uint32_t count, uint32_t colour) {
  const float w = RF32(kPlayScaleX), h = RF32(kPlayScaleY);
  const float cc = K(kImgPlayCc), cj = K(kImgPlayCj), ci = K(kImgPlayCi), cl = K(kImgPlayCl);
  const float ck = K(kImgPlayCk);
  GuestFrame fr(c, kLineBuffer + kCountBuffer);
  const uint32_t line = fr.at(0), counted = fr.at(kLineBuffer);
  for (uint32_t i = 0; i < kLineCount && count != 0; ++i) {
    crt::strcpy(c, line, kOverlayLines[i]);
    const uint32_t len = crt::strlen(c, line);
    uint32_t shown = len;
    if (len > count) {
      W8(line + count, 0);
      shown = count;
    }
    count -= shown;
    const float y = sgl_mul(sgl_add(cj, sgl_mul(float(i), ci)), h);
    text::screen_printf(c, kTextFont, colour, kTextFlags, line, sgl_mul(ck, w), y, cc, cl);
    irq_check(c);
  }
  for (uint32_t k = 0; k < kBoxCount; ++k) {
    const float y = sgl_mul(sgl_add(cj, sgl_mul(float(k), ci)), h);
    draw2d::screen_quad_add(c, kBoxColour, kBoxColour, cl, y, w, sgl_mul(ci, h));
  }
  // One count per joined player, then the sum when both have joined.
  uint32_t total = 0, shown = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t n;
    if (i < 2) {
      if (!joined(i)) continue;
      n = R8(play::player(i) + pr::kLives);
      total += n;
      ++shown;
    } else {
      if (shown != 2) continue;
      n = total;
    }
    scenes::count_text_format(c, counted, n);
    const float x = sgl_mul(sgl_mul(float(i), cj), w);
    text::screen_printf(c, kCountFont, colour, kCountFlags, counted, x, sgl_mul(cc, h), cc, cl);
  }
}

// Step 8: the pending panel: two digit groups of the cue timer's whole seconds.
void overlay_panel(Ctx* c) {
  const uint32_t strip = R32(kPlayOverlayPending);
  if (strip == 0) return;
  const float timer = RF32(kPlayOverlayCueTimer);
  const float cl = K(kImgPlayCl), cc = K(kImgPlayCc), cj = K(kImgPlayCj);
  if (timer <= cl) cue(c, kCueOverlayRefused);
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw_b(c);
  const int32_t seconds = timer > cl ? fctiwz(c, double(timer)) : 0;
  const float w = RF32(kPlayScaleX), h = RF32(kPlayScaleY);
  // Faded by the cue timer: full below one second left, else by the fraction of a second.
  const float level = timer < cc ? cc : sgl_sub(timer, float(seconds));
  const uint32_t alpha = uint32_t(fctiwz(c, double(sgl_mul(level, 255.0f)))) & 0xFF;
  for (uint32_t i = 0; i < 2; ++i) {
    const float x = sgl_mul(sgl_add(sgl_mul(float(i), cj), sgl_mul(cj, cj)), w);
    draw2d::quad2d_add_composite(c, seconds, int32_t(strip), 2, 0, 0xFFFFFF00u | alpha, 0, 0, x,
                                 sgl_mul(cj, h), cl, cl);
  }
}

// quad2d_add (textured) or quad2d_add_colour (coloured), with the stack words source height,
// colour and blend byte.
void panel_quad(Ctx* c, bool coloured, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex,
                int32_t sy, int32_t sh, uint32_t colour) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(sh));
  W32(fr.at(4), colour);
  W32(fr.at(8), 0);
  if (coloured)
    draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(tex), 0, sy, w, 0.0f);
  else
    draw2d::quad2d_add(c, x, y, w, h, int32_t(tex), 0, sy, w, 0.0f);
}
}  // namespace

GUEST_FN(8002E24C, 120, scenes::stage_count_available) {
  uint8_t n = R8(kAvailableStageCount);
  if (n == 0) {
    const int32_t limit = RS32(kStageLevelLimit);
    for (int32_t i = 1; i < kStageCount; ++i)
      if (R32(stage(i) + stage_record::kFrameRoutine) != 0 && required_level(i) <= limit) ++n;
    W8(kAvailableStageCount, n);
  }
  c->r[3] = n;
}

GUEST_FN(8002E2C4, 328, scenes::play_players_step) {
  const uint32_t records = c->r[3];
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t a = records + i * aim::kSize;
    if (R32(a + aim::kRequestB) != 0) play::player_start(c, i);
    if (RS32(play::player(i) + pr::kState) != pr::kStateInPlay) continue;
    if (R8(flow::kGameRecord + gr::kExitReport) != 0) flow::return_one_a(c);
    if (RS32(a + aim::kRequest) == 1 && R8(kPlayPlayerEventFlag + i) == 0) {
      W8(kPlayPlayerEventFlag + i, 1);
      W32(kPlayPlayerEventWord + 4 * i, 1);
    }
    const uint32_t trigger = R32(a + aim::kTrigger);
    if (trigger == 0) {
      play::player_sounds_stop(c, i);
      continue;
    }
    GuestFrame fr(c, 8);
    WF32(fr.at(0), float(RS32(a + aim::kX)));
    WF32(fr.at(4), float(RS32(a + aim::kY)));
    play::player_actions_update(c, i, uint8_t(trigger), fr.at(0));
  }
}

GUEST_FN(8002E40C, 320, scenes::count_text_format) {
  const uint32_t buf = c->r[3];
  const uint32_t e = c->r[4] & 0xFF, d = R8(kCountDivisor);
  const uint32_t q = d != 0 ? e / d : 0;
  const uint32_t r = e - d * q;
  if (q == 0 && r == 0) {
    crt::format_into_buffer(c, buf, kFmtCountNone);
  } else if (q == 0) {
    crt::format_into_buffer(c, buf, kFmtCountPart, r, d);
  } else if (r == 0) {
    crt::format_into_buffer(c, buf, kFmtCountWhole, q);
    if (q > 1) crt::string_append(c, buf, kTextCountPlural);
    crt::string_append(c, buf, kTextCountSuffix);
  } else {
    crt::format_into_buffer(c, buf, kFmtCountMixed, q, r, d);
  }
}

GUEST_FN(8002E54C, 4384, scenes::play_overlay_step) {
  const uint32_t timed = c->r[3] & 0xFF;
  const float f = float(c->f[1][0]);
  if (timed == 0) overlay_joins(c, f);
  const bool anyone = joined(0) || joined(1);
  // Step 2: with nobody in play once the cue count-down has run out, the flash phase begins
  // (for good: joins are taken no more) and the timer restarts from zero.
  float timer = RF32(kPlayOverlayTimer);
  if (!anyone && R8(kPlayOverlayFlashFlag) == 0 && RF32(kPlayOverlayCueTimer) <= K(kImgPlayCl)) {
    W8(kPlayOverlayFlashFlag, 1);
    timer = K(kImgPlayCl);
  }
  const bool flash = R8(kPlayOverlayFlashFlag) != 0;
  // Step 3: the text colour.
  uint32_t colour;
  if (flash) {
    const float left = sgl_sub(K(kImgOverlayFadeEnd), timer);
    const uint32_t a = crt::__cvt_fp2unsigned(c, double(sgl_mul(left, K(kImgPlayCj)))) & 0xFF;
    colour = 0xFFFFFF00u | a;
  } else {
    const uint32_t b = uint32_t(fctiwz(c, double(sgl_mul(K(kImgOverlayPulse), timer))));
    colour = (b & 0xFF) * 0x01010101u;
  }
  // Step 4: past the blink start the lines blink: hidden while the tick count is odd, with the
  // blink cue on the frame it turns odd (the tick count of the frame before from timer - F).
  uint32_t count = 255;
  if (flash && timer > RF32(kPlayOverlayBlinkStart)) {
    const float rate = K(kImgOverlayBlinkRate);
    const int32_t ticks = fctiwz(c, double(sgl_mul(rate, timer)));
    const int32_t before = fctiwz(c, double(sgl_mul(rate, sgl_sub(timer, f))));
    if (ticks & 1) {
      count = 0;
      if ((before & 1) == 0) cue(c, kCueOverlayBlink);
    }
  }
  overlay_texts(c, count, colour);
  overlay_panel(c);
  // Step 9: the state back; bit 0 of the flags while a joined player is at its limit.
  WF32(kPlayOverlayTimer, timer);
  bool limit = false;
  for (uint32_t i = 0; i < 2; ++i) limit = limit || (joined(i) && at_limit(i));
  if (!anyone)
    W8(kPlayOverlayFlags, 0);
  else if (limit)
    W8(kPlayOverlayFlags, R8(kPlayOverlayFlags) | 1);
}

// The title panel: four coloured bars and the two halves of the panel texture, slid in from
// the right by the position (Cc = at rest) and faded by the alpha byte.
GUEST_FN(8002F66C, 820, scenes::play_panel_draw) {
  const uint32_t alpha = c->r[3] & 0xFF;
  float x = float(c->f[1][0]);
  const uint32_t panel = R32(kPlayPanelRecord);
  if (panel == 0) return;
  const float lo = K(kImgPlayCl), hi = K(kImgPlayCc);
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  const float w = RF32(kPlayScaleX), h = RF32(kPlayScaleY);
  const int32_t width = fctiwz(c, double(w));
  const int32_t slide = fctiwz(c, double(sgl_mul(sgl_sub(hi, x), w)));
  const int32_t centre = fctiwz(c, double(sgl_mul(K(kImgPlayCj), h)));
  const uint32_t tex = panel;
  constexpr int32_t kBar = 8, kHalf = 64;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t y = centre + (k < 2 ? -kHalf - kBar * (2 - k) : kHalf + kBar * (k - 2));
    panel_quad(c, true, slide, y, width, kBar, tex, 0, 1, alpha);
  }
  for (int32_t k = 0; k < 2; ++k)
    panel_quad(c, false, slide + k * (width / 2), centre - kHalf, width / 2, 2 * kHalf, tex,
               k * kHalf, kHalf, 0xFFFFFF00u | alpha);
}

GUEST_FN(8002F9A0, 812, scenes::stage_list_setup) {
  uint8_t bad[kStageGridRows][kStageGridColumns] = {};
  uint8_t usage[kStageCount] = {};
  bool all_good = true;
  const int32_t limit = RS32(kStageLevelLimit);
  auto slot = [](uint32_t r, uint32_t col, uint32_t k) {
    return kStageListGrid + r * kStageRowSize + col * kStageEntrySize + 4 * k;
  };
  for (uint32_t r = 0; r < kStageGridRows; ++r)
    for (uint32_t col = 0; col < kStageGridColumns; ++col)
      for (uint32_t k = 0; k < kStageEntrySlots; ++k) {
        const int32_t v = RS32(slot(r, col, k));
        if (v == 0) continue;
        // A negative index would read before the stage table and count outside `usage`: it is
        // as invalid as one past the end.
        if (v > 0 && v < kStageCount && required_level(v) <= limit) {
          ++usage[v];
          continue;
        }
        bad[r][col] = 1;
        W32(slot(r, col, k), uint32_t(kStageNone));
        all_good = false;
      }
  if (all_good) return;
  GuestFrame fr(c, 32);
  const uint32_t allowed = fr.at(0), candidates = fr.at(16);
  for (int32_t h = 0; h < kStageCount; ++h)
    W8(allowed + h, h != 0 && required_level(h) <= limit ? 1 : 0);
  for (uint32_t r = 0; r < kStageGridRows; ++r)
    for (uint32_t col = 0; col < kStageGridColumns; ++col) {
      if (bad[r][col] == 0) continue;
      sys::memcpy_flush(c, candidates, allowed, kStageCount);
      for (uint32_t k = 0; k < kStageEntrySlots; ++k) {
        if (RS32(slot(r, col, k)) < kStageCount) continue;
        for (uint32_t j = 0; j < kStageEntrySlots; ++j) {
          const int32_t v = RS32(slot(r, col, j));
          if (v >= 1 && v < kStageCount) W8(candidates + v, 0);
        }
        uint32_t best_count = 255, best = 0;
        for (uint32_t i = 0; i < uint32_t(kStageCount); ++i)
          if (R8(candidates + i) != 0 && usage[i] < best_count) {
            best_count = usage[i];
            best = i;
          }
        if (best != 0) {
          W32(slot(r, col, k), best);
          ++usage[best];
        }
      }
      irq_check(c);
    }
}
