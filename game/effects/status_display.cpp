// The status display record: the damage splash names of the setting, the boot-time load, the
// per-frame sweeps and timers, and the bonus sprite that crosses the screen and flies to the
// player who shot it.
#include "game/effects/status_display.h"

#include <bit>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_display_draw.h"
#include "game/effects/status_popup.h"
#include "game/effects/status_prompts.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/flow/scene_frame.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/play/awards.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_items.h"
#include "game/play/player_routines.h"
#include "game/play/players.h"
#include "game/play/session_state.h"
#include "game/scenes/play_scene_update.h"
#include "game/sound/sound_facade.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "game/video/remote_input.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace effects;

// The status display record follows the two player records.
static_assert(play::kPlayerTable + 2 * play::player_record::kSize == kStatusDisplayRecord);

namespace {
namespace sp = status_display_player;
namespace sb = status_bonus;
namespace pr = play::player_record;
namespace mr = sys::media_record;

constexpr uint32_t kMediaRecord = kStatusDisplayRecord + status_display_record::kMedia;
constexpr uint32_t kBonus = kStatusDisplayRecord + status_display_record::kBonus;
constexpr uint32_t kScenePlay = 5;
constexpr uint32_t kSweepPeriod = 300;
constexpr uint8_t kSweepEnd = 16, kSweepHandOver = 10;
constexpr int32_t kGoalLeft = 20, kGoalRight = 620, kGoalY = 230;
constexpr uint32_t kBonusAwardKind = 10;

inline uint32_t block(uint32_t p) { return kStatusDisplayRecord + sp::kSize * p; }
inline uint32_t name(uint32_t p, uint32_t k) {
  return kStatusNames + kStatusNamesStride * p + kStatusNameSize * k;
}

// Copies the splash names of the live setting into both players' name buffers 1 and 2.
void copy_splash_names(Ctx* c) {
  const int32_t setting = RS32(kStatusSetting);
  uint32_t a = kSplashNameNone, b = kSplashNameNone;
  if (setting >= 4) {
    a = kSplashNameFullA;
    b = kSplashNameFullB;
  } else if (setting >= 1) {
    a = kSplashNameMidA;
    b = kSplashNameMidB;
  }
  crt::strcpy(c, name(0, sp::kTexSplashA), a);
  crt::strcpy(c, name(1, sp::kTexSplashA), a);
  crt::strcpy(c, name(0, sp::kTexSplashB), b);
  crt::strcpy(c, name(1, sp::kTexSplashB), b);
}

inline uint32_t tex_slot(uint32_t p, uint32_t k) { return block(p) + sp::kTex + 4 * k; }

// Truncation toward zero of a single product, as an integer (saturating).

inline uint32_t cvt(Ctx* c, float v) { return crt::__cvt_fp2unsigned(c, double(v)); }

// quad2d_add (or quad2d_add_colour, whose colour word is a grey level) with its stack words:
// source height, colour, blend flag.
void quad(Ctx* c, bool grey, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, int32_t u,
          int32_t v, int32_t sw, uint32_t sh, uint32_t colour, uint32_t flag) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), colour);
  W32(fr.at(8), flag);
  if (grey)
    draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(tex), u, v, sw, K(kImgStatusZero));
  else
    draw2d::quad2d_add(c, x, y, w, h, int32_t(tex), u, v, sw, K(kImgStatusZero));
}

// The bonus sprite as an 85 x 85 square of the current movie frame, opaque white.
void draw_bonus(Ctx* c) {
  quad(c, true, RS32(kBonus + sb::kLeft), RS32(kBonus + sb::kTop), sb::kSide, sb::kSide,
       R32(kStatusMovieTexture), 0, 0, int32_t(R16(kMediaRecord + mr::kWidth)),
       R16(kMediaRecord + mr::kHeight), 255, 0);
}

// centre += trunc((goal - centre) * k): the difference converted exactly, the product single.
int32_t approach(Ctx* c, int32_t centre, int32_t goal, float k) {
  return centre + fctiwz(c, sgl_mul(double(goal - centre), k));
}
}  // namespace

GUEST_FN(8008C250, 640, effects::status_display_select_names) {
  draw2d::texture_release(c, RS32(tex_slot(0, sp::kTexSplashA)));
  draw2d::texture_release(c, RS32(tex_slot(1, sp::kTexSplashA)));
  draw2d::texture_release(c, RS32(tex_slot(0, sp::kTexSplashB)));
  draw2d::texture_release(c, RS32(tex_slot(1, sp::kTexSplashB)));
  copy_splash_names(c);
  for (uint32_t k : {sp::kTexSplashA, sp::kTexSplashB})
    for (uint32_t p = 0; p < 2; ++p)
      W32(tex_slot(p, k), uint32_t(draw2d::texture_load(c, name(p, k), 0, 0, 0)));
}

GUEST_FN(8008C4D0, 796, effects::status_display_load) {
  if (R32(kStatusDisplayTexture) == 0)
    W32(kStatusDisplayTexture, uint32_t(draw2d::texture_load(c, kIconTextureName, 3, 0, -1)));
  copy_splash_names(c);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t b = block(p);
    for (uint32_t n = 0; n < sp::kSweepCount; ++n) W8(b + sp::kSweep + n, 0);
    W16(b + sp::kSweepTimer, 0);
    for (uint32_t k = 0; k < sp::kTexCount; ++k)
      W32(tex_slot(p, k), uint32_t(draw2d::texture_load(c, name(p, k), 0, 0, 0)));
    W32(b + sp::kPopupTime, R32(kImgPopupStart));
  }
  if (sys::build_resource_path(c, kBonusMovieName, kMediaRecord, 2) != 0)
    W32(kStatusMovieTexture,
        uint32_t(draw2d::texture_load_alt(c, kBonusTextureName, kMediaRecord)));
}

GUEST_FN(8008C7EC, 340, effects::status_display_player_update) {
  const float dt = float(c->f[1][0]);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t b = block(p);
    W16(b + sp::kSweepTimer, uint16_t(R16(b + sp::kSweepTimer) + 1));
    float cycle = RF32(b + sp::kCycleTime) + dt;
    const float period = K(kImgStatusPeriod);
    if (period < cycle) cycle = cycle - period;
    WF32(b + sp::kCycleTime, cycle);
    WF32(b + sp::kRunTime, RF32(b + sp::kRunTime) + dt);
    if (R16(b + sp::kSweepTimer) >= kSweepPeriod) {
      W8(b + sp::kSweep + 9, 1);
      W16(b + sp::kSweepTimer, 0);
    }
    for (int32_t n = sp::kSweepCount - 1; n >= 0; --n) {
      const uint32_t a = b + sp::kSweep + uint32_t(n);
      if (R8(a) == 0) continue;
      const uint8_t v = uint8_t(R8(a) + 1);
      W8(a, v);
      if (v >= kSweepEnd)
        W8(a, 0);
      else if (v == kSweepHandOver && n != 0)
        W8(a - 1, 1);
    }
  }
  play::hud_items_step(c, dt);
  effects::status_display_bonus_step(c, dt);
}

namespace {
namespace tinfo = draw2d::texture_info;
constexpr uint32_t kInfoSize = 24;
constexpr int32_t kIconY = 420, kIconSize = 32, kGlowY = 404, kGlowSize = 64;
constexpr int32_t kGlowU = 224, kGlowV = 64, kGlowOffset = 16;
constexpr uint32_t kIconSweepLimit = 16, kIconsFullRow = 7, kNextIconLimit = 10;
constexpr int32_t kSideY = 200, kSideW = 64, kSideH = 40, kSideRightX = 576;
constexpr int32_t kStatusImageY = 250, kStatusImageX0 = 50, kStatusImageX1 = 320;
constexpr int32_t kFadeStart = 0x10FF, kFadeStep = 4, kFadeHold = 176, kFadeHigh = 4272;
constexpr int32_t kFadeBias = 4096;
// The hidden word of the HUD element: non-zero suppresses the status image.
constexpr uint32_t kStatusImageHidden = pr::kHud + 8;
}  // namespace

GUEST_FN(8008C940, 892, effects::status_display_draw_player_quads) {
  const uint32_t p = c->r[3];
  const uint32_t icons = R32(kStatusDisplayTexture);
  if (icons == 0) return;
  const uint32_t rec = play::player(p), b = block(p);
  const uint32_t n = R8(rec + pr::kLives);
  const float d = n < kIconsFullRow ? K(kImgIconStep) : K(kImgIconRowLength) / float(double(n - 1));
  float x0, step;
  int32_t v;
  if (p == 0) {
    x0 =
        R8(play::player(0) + pr::kPartnerMode) == 1 ? K(kImgIconStartCentre) : K(kImgIconStartLeft);
    step = d;
    v = 0;
  } else {
    x0 = K(kImgIconStartRight);
    step = d * K(kImgIconStepSign);
    v = kIconSize;
  }
  // A row without icons shows the next icon from the first cell.
  int32_t u = 0;
  float x = x0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t s = R8(b + sp::kSweep + i);
    u = s <= kIconSweepLimit ? int32_t(s >> 1) * kIconSize : 0;
    quad(c, true, fctiwz(c, x), kIconY, kIconSize, kIconSize, icons, u, v, kIconSize, kIconSize,
         255, 0);
    x = x + step;
  }
  const float t = RF32(rec + pr::kHitTimer);
  const float k = K(kImgFadeScale);
  if (t < K(kImgStatusOne) && n < kNextIconLimit) {
    const uint32_t grey = t > K(kImgStatusHalf) ? cvt(c, k - k * t) : 255u;
    quad(c, true, fctiwz(c, x), kIconY, kIconSize, kIconSize, icons, u, v, kIconSize, kIconSize,
         grey, 1);
  }
  const float h = RF32(rec + pr::kGuardTimer);
  if (!(h > K(kImgGlowGuard)) && !(h < K(kImgStatusZero))) return;
  const float g = RF32(kStatusGlowPhase);
  const uint32_t level = g < K(kImgStatusHalf) ? cvt(c, k * g) : cvt(c, k - k * g);
  const uint32_t colour = p == 0 ? (level << 24) | (level << 16) : 0xFF000000u | level;
  x = x0;
  for (uint32_t i = 0; i < n; ++i) {
    quad(c, false, fctiwz(c, x) - kGlowOffset, kGlowY, kGlowSize, kGlowSize, icons, kGlowU, kGlowV,
         kIconSize, kIconSize, colour, 1);
    x = x + step;
  }
}

GUEST_FN(8008CCBC, 480, effects::status_display_draw_splash) {
  const uint32_t p = c->r[3];
  const bool left = uint8_t(c->r[4]) != 0, right = uint8_t(c->r[5]) != 0;
  const bool centre = uint8_t(c->r[6]) != 0;
  const int32_t kind = int32_t(c->r[7]);
  const float t = float(c->f[1][0]);
  const float length = K(kImgFlashLength);
  if (!(t < length)) return;
  const uint32_t level = cvt(c, (length - t) * K(kImgSplashStrength) / length);
  const uint32_t quarter = level >> 2;
  uint32_t tex, colour;
  if (RS32(kStatusSetting) == 0) {
    tex = R32(tex_slot(0, sp::kTexSplashB));
    colour = p == 0 ? level * 0x1000000u + quarter * 0x10000u + level * 0x100u + quarter
                    : level * 0x1000000u + (quarter / 2) * 0x10000u + quarter * 0x100u + level;
  } else {
    const bool b = kind == 3 || kind == 5 || kind == 6;
    tex = R32(tex_slot(0, b ? sp::kTexSplashB : sp::kTexSplashA));
    colour = level * 0x01010101u;
  }
  if (tex == 0) return;
  const float sw = RF32(flow::kViewWidth);
  int32_t x = 0;
  if (centre)
    x = fctiwz(c, K(kImgCentreFactor) * sw);
  else if (right && !left)
    x = fctiwz(c, K(kImgStatusHalf) * sw);
  const int32_t src_w = int32_t(draw2d::texture_height(c, int32_t(tex)));
  const uint32_t src_h = draw2d::texture_width(c, int32_t(tex));
  quad(c, false, x, 0, RS32(flow::kViewWidthPx) >> 1, RS32(flow::kViewHeightPx), tex, 0, 0, src_w,
       src_h, colour, 0);
}

GUEST_FN(8008CE9C, 1112, effects::status_display_draw) {
  GuestFrame fr(c, kInfoSize);
  const uint32_t info = fr.at(0);
  const float zero = K(kImgStatusZero), half = K(kImgStatusHalf);
  const float sw = RF32(flow::kViewWidth), sh = RF32(flow::kViewHeight);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t rec = play::player(p), b = block(p);
    const bool partner = R8(rec + pr::kPartnerMode) != 0;
    const float t = RF32(rec + pr::kHitTimer);
    const float length = K(kImgFlashLength);
    if (t < length && R8(b + sp::kFlashEnable) == 1) {
      const int32_t alpha = fctiwz(c, (length - t) * K(kImgFlashStrength) / length);
      const uint32_t colour = (uint32_t(alpha) & 0xFF) * 0x1000000u + 0x00FF0000u;
      float x = zero, w = sw;
      if (RS32(play::player(0) + pr::kState) != 0 && RS32(play::player(1) + pr::kState) != 0 &&
          !partner) {
        w = half * sw;
        x = p == 0 ? zero : w;
      }
      draw2d::screen_quad_add(c, colour, colour, x, zero, w, sh);
      const uint8_t l = !partner && p == 0, r = !partner && p == 1, m = partner;
      effects::status_display_draw_splash(c, p, l, r, m, RS32(rec + pr::kHitKind), t);
    }
    const int32_t st = RS32(rec + pr::kState);
    if (st != pr::kStateInPlay && st != pr::kStateReady) continue;
    play::hud_element_draw(c, rec + pr::kHud, p);
    const uint32_t side = R32(tex_slot(p, sp::kTexSide));
    if (RS8(rec + pr::kSpecialStock) == 1 && side != 0 &&
        draw2d::texture_handle_clear(c, int32_t(side), info) == 1) {
      const int32_t w = RS32(info + tinfo::kWidth);
      const uint32_t h = R32(info + tinfo::kHeight);
      if (p == 0)
        quad(c, true, 0, kSideY, kSideW, kSideH, side, 0, 0, w, h, 255, 0);
      else
        quad(c, true, kSideRightX, kSideY, kSideW, kSideH, side, w, 0, -w, h, 255, 0);
    }
    if (RS32(rec + kStatusImageHidden) == 0) {
      const uint32_t fade = kStatusImageFade + 4 * p;
      int32_t v = RS32(fade);
      if (RS32(kStatusImageTriggers + kStatusImageTriggerStride * p) == 1)
        v = kFadeStart;
      else
        v = v > kFadeStep ? v - kFadeStep : 0;
      W32(fade, uint32_t(v));
      if (v != 0) {
        const uint32_t grey = v > kFadeHigh   ? uint32_t(v - kFadeBias) & 0xFF
                              : v > kFadeHold ? uint32_t(kFadeHold)
                                              : uint32_t(v);
        const uint32_t image = R32(tex_slot(p, sp::kTexStatus));
        draw2d::texture_handle_clear(c, int32_t(image), info);
        const int32_t w = RS32(info + tinfo::kWidth), h = RS32(info + tinfo::kHeight);
        quad(c, true, p == 0 ? kStatusImageX0 : kStatusImageX1, kStatusImageY, w, h, image, 0, 0, w,
             uint32_t(h), grey, 0);
      }
    }
    if ((partner || p == 0) && st != pr::kStateReady) {
      effects::status_display_draw_texts(c, p);
      effects::status_display_draw_player_quads(c, p);
    }
  }
  play::hud_items_draw(c);
}

namespace {
constexpr uint32_t kPromptFont = 4, kPromptFlags = 1, kCountFlags = 21;
constexpr uint32_t kSceneNoPrompt = 8;
constexpr uint32_t kFixedAlpha = 0xA0;
constexpr int32_t kPanelSourceH = 64, kIconSourceW = 128, kIconSourceH = 64, kQuadSource = 128;

inline float arg_f(const Ctx* c, int n) { return float(c->f[n][0]); }
// An integer converted to single precision exactly (through its double).
inline float to_float(int32_t v) { return float(double(v)); }

// Copies a line of the game's data into a buffer of `size` bytes of the caller's frame: by strcpy
// when it fits, otherwise cut to size - 1 characters, so a long line cannot run over the frame.
void copy_line(Ctx* c, uint32_t dst, uint32_t src, uint32_t size) {
  uint32_t n = 0;
  while (n < size && R8(src + n) != 0) ++n;
  if (n < size) {
    crt::strcpy(c, dst, src);
    return;
  }
  for (uint32_t i = 0; i + 1 < size; ++i) W8(dst + i, R8(src + i));
  W8(dst + size - 1, 0);
}
}  // namespace

GUEST_FN(8008D2F4, 924, effects::status_display_draw_continue_panel) {
  const uint32_t colour = c->r[3], p = c->r[4];
  const float x = arg_f(c, 1), y = arg_f(c, 2), s = arg_f(c, 3);
  const uint32_t rec = play::player(p);
  const uint32_t tex = R32(play::kPlayersTexture);
  const float w = RF32(flow::kViewWidth), hv = RF32(flow::kViewHeight);
  const float half = K(kImgStatusHalf);
  const float wf = s * (w * K(kImgPanelWidth));
  const float hf = (K(kImgLeftSide) * hv) * s;
  if (tex != 0) {
    const int32_t left = fctiwz(c, x - half * wf), top = fctiwz(c, y - half * hf);
    const int32_t h = fctiwz(c, hf);
    const int32_t w1 = fctiwz(c, K(kImgPanelEdgeWidth) * wf),
                  w2 = fctiwz(c, K(kImgPanelMiddleWidth) * wf);
    const int32_t w3 = fctiwz(c, K(kImgPanelEdgeWidth) * wf);
    quad(c, false, left, top, w1, h, tex, 0, 0, 32, kPanelSourceH, colour, 0);
    quad(c, false, left + w1, top, w2, h, tex, 32, 0, 64, kPanelSourceH, colour, 0);
    quad(c, false, left + w1 + w2, top, w3, h, tex, 96, 0, 32, kPanelSourceH, colour, 0);
  }
  const int32_t iy = fctiwz(c, y - K(kImgIconTop) * hf), ih = fctiwz(c, hf * K(kImgIconHeight));
  const int32_t n = fctiwz(c, RF32(rec + pr::kContinueTimer));
  int32_t ix, iw, u, v;
  if (n % 2 == 0) {
    ix = fctiwz(c, x - K(kImgIconLeftEven) * wf);
    iw = fctiwz(c, K(kImgIconWidth) * wf);
    u = p == 0 ? 0 : 128;
    v = 128;
  } else {
    ix = fctiwz(c, x - K(kImgIconLeftOdd) * wf);
    iw = fctiwz(c, K(kImgPanelMiddleWidth) * wf);
    if (flow::game_counter_consume(c, p, R8(rec + pr::kPartnerMode), 1, 0) == 1) {
      u = n % 4 == 3 ? 0 : 128;
      v = 192;
    } else {
      u = 0;
      v = 64;
    }
  }
  if (tex != 0)
    quad(c, false, ix, iy, iw, ih, tex, u, v, kIconSourceW, kIconSourceH, 0xFFFFFFFFu, 0);
}

GUEST_FN(8008D690, 936, effects::status_display_draw_continue) {
  const uint32_t p = c->r[3];
  if (p > 1) return;
  const uint32_t rec = play::player(p);
  const uint8_t partner = R8(rec + pr::kPartnerMode);
  if (partner != 0 && p != 0) return;
  const float half = K(kImgStatusHalf), one = K(kImgStatusOne), side = K(kImgCentreFactor);
  const float q = RF32(rec + pr::kContinueTimer);
  const float f = q - to_float(fctiwz(c, q));
  const uint32_t g = half > f ? 0u : cvt(c, (f - half) * K(kImgFadeScale));
  const uint32_t h = (std::rotl(g, 8) & ~0xFFu) | g;
  const uint32_t e = (std::rotl(h, 16) & ~0xFFFFu) | h;
  const uint32_t colour = p == 0 ? e | 0xFFFF0000u : e | 0xFF0000FFu;
  const float x0 = partner == 1 ? side + side : p == 1 ? half + side : side;
  const float u = RF32(rec + pr::kDownTimer);
  const float d = u - one;
  float py, ps, qs, qy, xf;
  if (u < one) {
    py = K(kImgPanelYStart);
    ps = one;
    qs = one;
    qy = K(kImgContinueQuadYStart);
    xf = x0;
  } else if (u < K(kImgStatusPeriod)) {
    py = K(kImgPanelYRate) * d + K(kImgPanelYStart);
    ps = one - d * K(kImgPanelShrink);
    qs = one - d * side;
    qy = d * K(kImgPanelEdgeWidth) + K(kImgContinueQuadYStart);
    xf = partner != 0 ? x0 : p == 0 ? x0 - K(kImgSlideRate) * d : x0 + K(kImgSlideRate) * d;
  } else {
    py = K(kImgPanelYEnd);
    ps = K(kImgIconWidth);
    qs = K(kImgPanelMiddleWidth);
    qy = K(kImgContinueQuadYEnd);
    xf = partner != 0 ? half : p == 0 ? K(kImgLeftSide) : K(kImgRightSide);
  }
  const float w = RF32(flow::kViewWidth), hv = RF32(flow::kViewHeight);
  effects::status_display_draw_continue_panel(c, colour, p, xf * w, py * hv, ps);
  const float xc = xf * w, yc = qy * hv;
  const uint32_t tex = R32(play::kPlayersTexture);
  if (tex != 0) {
    const float wq = (w * qs) * K(kImgContinueQuadWidth),
                hq = K(kImgContinueQuadHeight) * (hv * qs);
    quad(c, false, fctiwz(c, xc - half * wq), fctiwz(c, yc - half * hq), fctiwz(c, wq),
         fctiwz(c, hq), tex, kQuadSource, 0, kQuadSource, kQuadSource, colour, 0);
  }
  text::screen_printf(c, kPromptFont, 0xFFFFFFFFu, kCountFlags, kContinueCountFormat, xc, yc,
                      K(kImgCountScale) * qs, K(kImgStatusZero), fctiwz(c, q));
}

GUEST_FN(8008DA38, 376, effects::status_display_draw_prompt) {
  const uint32_t p = c->r[3];
  const bool one_player = uint8_t(c->r[4]) != 0, variant = uint8_t(c->r[5]) != 0;
  const bool counter_ok = uint8_t(c->r[6]) != 0;
  const uint32_t colour = c->r[7];
  if (R32(flow::kCurrentScene) == kSceneNoPrompt) return;
  float k;
  if (!one_player) {
    k = p == 0 ? K(kImgLeftSide) : K(kImgRightSide);
  } else {
    if (p != 0) return;
    k = K(kImgStatusHalf);
  }
  const float x = RF32(flow::kViewWidth) * k;
  const uint32_t first = variant ? kPromptVariantA : counter_ok ? kPromptReadyA : kPromptShortA;
  const uint32_t second = variant ? kPromptVariantB : counter_ok ? kPromptReadyB : kPromptShortB;
  GuestFrame fr(c, kPromptLineA + kPromptLineB);
  const uint32_t a = fr.at(0), b = fr.at(kPromptLineA);
  copy_line(c, a, first, kPromptLineA);
  copy_line(c, b, second, kPromptLineB);
  text::screen_printf(c, kPromptFont, colour, kPromptFlags, a, x, K(kImgPromptLine1Y),
                      K(kImgIconWidth), K(kImgStatusZero));
  text::screen_printf(c, kPromptFont, colour, kPromptFlags, b, x, K(kImgPromptLine2Y),
                      K(kImgIconWidth), K(kImgStatusZero));
}

GUEST_FN(8008DBB0, 444, effects::status_display_set_mode) {
  const uint32_t p = c->r[3];
  const uint8_t one_player = uint8_t(c->r[4]);
  const bool variant = uint8_t(c->r[5]) != 0, fixed = uint8_t(c->r[6]) != 0;
  const bool cont = uint8_t(c->r[7]) != 0;
  if (p > 1) return;
  const int32_t st = RS32(play::player(p) + pr::kState);
  if (st == pr::kStateInPlay) return;
  if (st == pr::kStateDown && cont) {
    effects::status_display_draw_continue(c, p);
    return;
  }
  uint32_t a = kFixedAlpha;
  if (!fixed) {
    const double time = RF64(flow::kGameRecord + flow::game_record::kRunTime);
    const float t = float(time) - to_float(fctiwz(c, time) & ~1);
    const float r = t > K(kImgStatusOne) ? (K(kImgStatusPeriod) - t) * K(kImgSplashStrength)
                                         : K(kImgSplashStrength) * t;
    a = uint32_t(fctiwz(c, K(kImgBlinkAlpha) * r)) & 0xFF;
  }
  const uint32_t colour = p == 0 ? (a << 24) | 0x00FF0000u : (a << 24) + 0xFFu;
  if (!variant) {
    const uint32_t ok = flow::game_counter_consume(c, p, one_player, 0, 0);
    if (R32(video::kControllerRecords + video::controller_record::kSize * p) != 0)
      effects::status_display_draw_prompt(c, p, one_player, 0, uint8_t(ok), colour);
  } else {
    effects::status_display_draw_prompt(c, p, one_player, 1, 0, colour);
  }
}

namespace {
// The counter of the texts: a halfword of the player record.
constexpr uint32_t kTextCounter = 0xB4;
constexpr uint32_t kTextLine = 8;
}  // namespace

// The counter texts of a player in play: the first line shows the counter, the second one is a
// caption below it, both at the player's side in white.
GUEST_FN(8008DD6C, 720, effects::status_display_draw_texts) {
  const uint32_t p = c->r[3];
  if (p > 1) return;
  const uint32_t rec = play::player(p);
  if (RS32(rec + pr::kState) != pr::kStateInPlay) return;
  GuestFrame fr(c, 2 * kTextLine);
  const uint32_t a = fr.at(0), b = fr.at(kTextLine);
  copy_line(c, a, kStatusTextFormatA, kTextLine);
  copy_line(c, b, kStatusTextFormatB, kTextLine);
  const float x = RF32(flow::kViewWidth) * (p == 0 ? K(kImgLeftSide) : K(kImgRightSide));
  const int32_t counter = int32_t(R16(rec + kTextCounter));
  text::screen_printf(c, kPromptFont, 0xFFFFFFFFu, kPromptFlags, a, x, K(kImgPromptLine1Y),
                      K(kImgIconWidth), K(kImgStatusZero), counter);
  text::screen_printf(c, kPromptFont, 0xFFFFFFFFu, kPromptFlags, b, x, K(kImgPromptLine2Y),
                      K(kImgIconWidth), K(kImgStatusZero));
}

namespace {
constexpr uint32_t kPopupFont = 4, kPopupFlags0 = 16, kPopupFlags1 = 18;
// Alpha and red (player 0) or alpha and blue (player 1) at level a.
inline uint32_t popup_colour(uint32_t p, uint32_t a) {
  return p == 0 ? (a | a << 8) << 16 : a | a << 24;
}
}  // namespace

GUEST_FN(8008E03C, 1036, effects::status_display_draw_overlay) {
  const float dt = arg_f(c, 1);
  GuestFrame fr(c, kInfoSize);
  const uint32_t info = fr.at(0);
  const float w = RF32(flow::kViewWidth), hv = RF32(flow::kViewHeight);
  const float limit = K(kImgPopupLength), one = K(kImgStatusOne), half = K(kImgStatusHalf);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t b = block(p);
    const float t = RF32(b + sp::kPopupTime) + dt;
    WF32(b + sp::kPopupTime, t);
    if (!(limit > t)) continue;
    const uint32_t a1 = t < half    ? 255u
                        : t < limit ? cvt(c, (limit - t) * K(kImgPopupTextFade))
                                    : 0u;
    text::screen_printf(c, kPopupFont, popup_colour(p, a1), p == 0 ? kPopupFlags0 : kPopupFlags1,
                        p == 0 ? kPopupFormat0 : kPopupFormat1,
                        (p == 0 ? K(kImgPopupTextX0) : K(kImgPopupTextX1)) * w,
                        hv * K(kImgPanelMiddleWidth), one, K(kImgStatusZero));
    const uint32_t tex = R32(tex_slot(p, sp::kTexPopup));
    if (tex == 0) continue;
    if (int8_t(draw2d::texture_handle_clear(c, int32_t(tex), info)) != 1) continue;
    const int32_t sw = RS32(info + tinfo::kWidth);
    const uint32_t sh = R32(info + tinfo::kHeight);
    const uint32_t a2 = t < one ? 255u : t < limit ? cvt(c, (limit - t) * K(kImgFadeScale)) : 0u;
    const int32_t x =
        p == 0 ? fctiwz(c, w * K(kImgPopupQuadX0)) : fctiwz(c, double(w) * RF64(kImgPopupQuadX1));
    const int32_t y = fctiwz(c, K(kImgPopupQuadY) * hv);
    const int32_t qw = fctiwz(c, K(kImgPopupQuadW) * w), qh = fctiwz(c, hv * K(kImgPopupQuadH));
    quad(c, false, x, y, qw, qh, tex, 0, 0, sw, sh, popup_colour(p, a2), 0);
    const int32_t cx = x + (qw >> 1), cy = y + (qh >> 1);
    float phase = K(kImgStatusPeriod) * t;
    phase = phase - to_float(fctiwz(c, phase));
    const uint32_t a3 = cvt(c, (one - phase) * K(kImgPopupTextFade));
    const float s = one + half * phase;
    const int32_t ws = fctiwz(c, to_float(qw) * s), hs = fctiwz(c, to_float(qh) * s);
    quad(c, false, cx - (ws >> 1), cy - (hs >> 1), ws, hs, tex, 0, 0, sw, sh, popup_colour(p, a3),
         1);
  }
}

GUEST_FN(8008E448, 1160, effects::status_display_bonus_step) {
  float dt = float(c->f[1][0]);
  if (R32(kMediaRecord + mr::kOpen) == 0 || R32(kStatusMovieTexture) == 0 ||
      RS32(kBonus + sb::kState) == sb::kStateIdle)
    return;
  const uint32_t session = R32(play::kSessionState);
  if (R32(flow::kCurrentScene) != kScenePlay || R32(scenes::kPlayState) != 0 ||
      R8(session + play::session_state::kScriptEnded) != 0) {
    W32(kBonus + sb::kState, sb::kStateIdle);
    return;
  }
  const float zero = K(kImgStatusZero);
  if (RS32(play::player(0) + pr::kState) != pr::kStateInPlay &&
      RS32(play::player(1) + pr::kState) != pr::kStateInPlay)
    dt = zero;
  const float timer = RF32(kBonus + sb::kTimer);
  const bool up = timer <= dt && dt > zero;
  switch (RS32(kBonus + sb::kState)) {
    case sb::kStateWaiting:
      if (up) {
        sound::sound_play_cue(c, kBonusCueBank, kBonusCueCrossing);
        W32(kBonus + sb::kState, sb::kStateCrossing);
        W32(kBonus + sb::kTimer, R32(kImgBonusCrossTime));
      } else {
        WF32(kBonus + sb::kTimer, timer - dt);
      }
      return;
    case sb::kStateCrossing: {
      if (up) {
        W32(kBonus + sb::kState, sb::kStateIdle);
        return;
      }
      const float left = timer - dt;
      WF32(kBonus + sb::kTimer, left);
      const float total = K(kImgBonusCrossTime);
      const float elapsed = total - left;
      uint32_t frame =
          crt::__cvt_fp2unsigned(c, double(elapsed * RF32(kMediaRecord + mr::kFrameRate)));
      const uint32_t count = R32(kMediaRecord + mr::kFrameCount);
      if (count != 0) frame %= count;
      if (frame != R32(kBonus + sb::kShownFrame)) {
        W32(kBonus + sb::kShownFrame, frame);
        sys::texture_attach_movie_checked(c, R32(kStatusMovieTexture), kMediaRecord, frame, 0);
      }
      float ratio = left / total;
      if (RS8(kBonus + sb::kReverse) != 0) ratio = K(kImgStatusOne) - ratio;
      W32(kBonus + sb::kTop, uint32_t(RS32(kBonus + sb::kCentreY) - sb::kHalf));
      const int32_t x = fctiwz(c, ratio * RF32(flow::kViewWidth));
      W32(kBonus + sb::kCentreX, uint32_t(x));
      W32(kBonus + sb::kLeft, uint32_t(x - sb::kHalf));
      draw_bonus(c);
      return;
    }
    case sb::kStateFlying: {
      const bool first = RS8(kBonus + sb::kShotByFirst) != 0;
      if (up) {
        play::player_award_bonus(c, first ? 0u : 1u, kBonusAwardKind,
                                 math::kMainCamera + math::camera_record::kPosition);
        W32(kBonus + sb::kState, sb::kStateIdle);
        return;
      }
      const float k = dt / timer;
      WF32(kBonus + sb::kTimer, timer - dt);
      const int32_t x = approach(c, RS32(kBonus + sb::kCentreX), first ? kGoalLeft : kGoalRight, k);
      W32(kBonus + sb::kCentreX, uint32_t(x));
      W32(kBonus + sb::kLeft, uint32_t(x - sb::kHalf));
      const int32_t y = approach(c, RS32(kBonus + sb::kCentreY), kGoalY, k);
      W32(kBonus + sb::kCentreY, uint32_t(y));
      W32(kBonus + sb::kTop, uint32_t(y - sb::kHalf));
      draw_bonus(c);
      return;
    }
    default:
      return;
  }
}

GUEST_FN(8008E8D0, 88, effects::status_display_randomize) {
  const float r = to_float(crt::rand(c) & 0x7FFF);
  ret_f1(c, r / K(kImgRandomDivisor) * K(kImgRandomRange) + K(kImgRandomBase));
}
