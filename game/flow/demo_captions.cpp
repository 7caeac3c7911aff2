// Demo caption script (the message sequence): six timed captions for the demo of one file-set
// record. When the play clock reaches a caption's start time the caption is held for a fixed
// time during which the demo's frame time is consumed; then the next caption waits for its time.
// While a caption is held it is drawn as a panel that zooms open, fades in and out, with the
// screen dimmed around it.
#include "game/flow/demo_captions.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/overlay_pass.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace flow;

namespace {
constexpr int32_t kCategory = 4;
// The demo the script belongs to: file-set row 1, column 2.
constexpr uint32_t kCaptionRow = 1, kCaptionColumn = 2;
// +8 of the play-session state record: the play clock (f32).
constexpr uint32_t kSessionPlayClock = 8;

// Where each caption's fields come from in the game image; 0 = field not set.
struct CaptionSource {
  uint32_t start;
  uint8_t flag;
  uint32_t placement[6];
  uint32_t line1_pos[2];
  uint32_t line2_pos[2];
  uint32_t heading, line1, line1_alt, line2;
};
constexpr CaptionSource kCaptions[message_step::kCount] = {
    {kDemoCaption0Start,
     0,
     {kDemoCaption0Place0, kDemoCaption0Place1, kDemoCaption0Place2, kDemoCaption0Place3,
      kDemoCaption0Place4, kDemoCaption0Place5},
     {kDemoCaption0Place4, kDemoCaption0Line1Y},
     {0, 0},
     kDemoCaption0Heading,
     kDemoCaption0Line1,
     kDemoCaption0Line1Alt,
     0},
    {kDemoCaption1Start,
     1,
     {kDemoCaption1Place0, kDemoCaption1Place1, kDemoCaption1Place2, kDemoCaption1Place3,
      kDemoCaption1Place4, kDemoCaption0Line1Y},
     {kDemoCaption1Place4, kDemoCaption1Line1Y},
     {kDemoCaption1Place4, kDemoCaption1Line2Y},
     kDemoCaption1Heading,
     kDemoCaption1Line1,
     kDemoCaption1Line1,
     kDemoCaption1Line2},
    {kDemoCaption2Start,
     0,
     {kDemoCaption2Place0, kDemoCaption2Place1, kDemoCaption2Place2, kDemoCaption2Place3,
      kDemoCaption2Place4, kDemoCaption2Place5},
     {kDemoCaption2Place4, kDemoCaption2Line1Y},
     {0, 0},
     kDemoCaption0Heading,
     kDemoCaption2Line1,
     kDemoCaption2Line1,
     0},
    {kDemoCaption3Start,
     1,
     {kDemoCaption3Place0, kDemoCaption3Place1, kDemoCaption3Place2, kDemoCaption3Place3,
      kDemoCaption0Place3, kDemoCaption3Place5},
     {kDemoCaption0Place3, kDemoCaption3Line1Y},
     {kDemoCaption0Place3, kDemoCaption3Line2Y},
     kDemoCaption3Heading,
     kDemoCaption3Line1,
     kDemoCaption3Line1,
     kDemoCaption3Line2},
    {kDemoCaption4Start,
     1,
     {kDemoCaption4Place0, kDemoCaption4Place1, kDemoCaption4Place2, kDemoCaption4Place3,
      kDemoCaption4Place4, kDemoCaption4Place5},
     {kDemoCaption4Place4, kDemoCaption4Line1Y},
     {kDemoCaption4Place4, kDemoCaption4Line2Y},
     kDemoCaption4Heading,
     kDemoCaption4Line1,
     kDemoCaption4Line1,
     kDemoCaption4Line2},
    {kDemoCaption5Start,
     0,
     {kDemoCaption5Place0, kDemoCaption5Place1, kDemoCaption5Place2, kDemoCaption5Place3,
      kDemoCaption4Place2, kDemoCaption5Place5},
     {kDemoCaption4Place2, kDemoCaption5Line1Y},
     {0, 0},
     kDemoCaption5Heading,
     kDemoCaption5Line1,
     kDemoCaption5Line1,
     0},
};

// Caption fields by line: placement of line i at kLineX/kLineY + 8i, text at kLineText + 32i.
constexpr uint32_t line_x(uint32_t i) {
  return message_step::kLineX + message_step::kLineStride * i;
}
constexpr uint32_t line_text(uint32_t i) {
  return message_step::kLineText + message_step::kLineTextSize * i;
}

// Frees the current script, if any, and clears the pointer.
void release_script(Ctx* c) {
  uint32_t rec = R32(kDemoCaptions);
  if (rec == 0) return;
  uint32_t tex = R32(rec + message_sequence::kTexture);
  if (tex != 0) draw2d::texture_release(c, int32_t(tex));
  uint32_t arr = R32(rec + message_sequence::kSteps);
  if (arr != 0) sys::mem_free(c, arr, kCategory);
  sys::mem_free(c, rec, kCategory);
  W32(kDemoCaptions, 0);
}

void fill_caption(Ctx* c, uint32_t cap, const CaptionSource& s, bool alt) {
  W32(cap + message_step::kStart, R32(s.start));
  W8(cap + message_step::kKind, s.flag);
  for (uint32_t i = 0; i < 6; ++i) W32(cap + message_step::kLeft + 4 * i, R32(s.placement[i]));
  for (uint32_t i = 0; i < 2; ++i) W32(cap + line_x(1) + 4 * i, R32(s.line1_pos[i]));
  if (s.line2_pos[0] != 0) {
    for (uint32_t i = 0; i < 2; ++i) W32(cap + line_x(2) + 4 * i, R32(s.line2_pos[i]));
  }
  crt::strcpy(c, cap + line_text(0), s.heading);
  crt::strcpy(c, cap + line_text(1), alt ? s.line1_alt : s.line1);
  if (s.line2 != 0) crt::strcpy(c, cap + line_text(2), s.line2);
}

void print_text(Ctx* c, uint32_t colour, uint32_t text, float x, float y, float scale, float f4) {
  text::screen_printf(c, 4u, colour, 21u, text, x, y, scale, f4);
}

}  // namespace

// r3 = row, r4 = column of the demo's file-set record: replaces the script; only the demo of
// row 1, column 2 has one. r3 = 1 when a script was created.
GUEST_FN(80010F80, 1956, flow::demo_captions_create) {
  uint32_t row = uint8_t(c->r[3]), column = uint8_t(c->r[4]);
  release_script(c);
  c->r[3] = 0;
  if (row != kCaptionRow || column != kCaptionColumn) return;
  uint32_t rec = sys::mem_alloc(c, message_sequence::kSize, kCategory);
  W32(kDemoCaptions, rec);
  if (rec == 0) {
    c->r[3] = 0;
    return;
  }
  crt::memset(c, rec, 0, message_sequence::kSize);
  W32(rec + message_sequence::kTexture,
      uint32_t(draw2d::texture_load(c, kDemoCaptionTexture, 0, 0, 0)));
  uint32_t bytes = message_step::kSize * message_step::kCount;
  uint32_t arr = sys::mem_alloc(c, bytes, kCategory);
  W32(rec + message_sequence::kSteps, arr);
  if (arr == 0) {
    release_script(c);
    c->r[3] = 0;
    return;
  }
  crt::memset(c, arr, 0, bytes);
  bool alt = R8(kGameSettings + flow::game_settings::kAltText) != 0;
  for (uint32_t i = 0; i < message_step::kCount; ++i)
    fill_caption(c, arr + message_step::kSize * i, kCaptions[i], alt);
  W8(rec + message_sequence::kStep, 0);
  W8(rec + message_sequence::kStepCount, message_step::kCount);
  c->r[3] = 1;
}

// r3 = address of the caller's frame time (f32): holds the current caption once the play clock
// reaches its start time, consuming the frame time while it is held.
GUEST_FN(80011724, 212, flow::demo_captions_step) {
  uint32_t rec = R32(kDemoCaptions), dt_addr = c->r[3];
  if (rec == 0 || dt_addr == 0) return;
  uint32_t index = R8(rec + message_sequence::kStep);
  if (index >= R8(rec + message_sequence::kStepCount)) return;
  float countdown = RF32(rec + message_sequence::kCountdown);
  float rest = RF32(kDemoCaptionRest);
  if (countdown > rest) {
    float dt = RF32(dt_addr);
    if (!(countdown > dt)) {
      WF32(rec + message_sequence::kCountdown, rest);
      W8(rec + message_sequence::kStep, index + 1);
    } else {
      WF32(rec + message_sequence::kCountdown, countdown - dt);
      WF32(dt_addr, rest);
    }
    return;
  }
  uint32_t cap = R32(rec + message_sequence::kSteps) + message_step::kSize * index;
  float clock = RF32(R32(play::kSessionState) + kSessionPlayClock);
  if (!(RF32(cap + message_step::kStart) > clock)) {
    WF32(dt_addr, rest);
    W32(rec + message_sequence::kCountdown, R32(kDemoCaptionHold));
  }
}

// r3 = kind (s8), r4 = alpha (low byte), f1-f4 = left, top, right, bottom: the panel quad with
// the script's texture and four dimming bands around it.
GUEST_FN(800117F8, 444, flow::message_panel_draw) {
  const int8_t kind = int8_t(c->r[3]);
  const uint32_t alpha = c->r[4] & 0xFF;
  const float left = float(c->f[1][0]), top = float(c->f[2][0]);
  const float right = float(c->f[3][0]), bottom = float(c->f[4][0]);
  const uint32_t block = R32(kDemoCaptions);
  if (!block) return;
  const uint32_t tex = R32(block + message_sequence::kTexture);
  if (!tex) return;
  const uint32_t colour = alpha * (kind == 0 ? 0x01000100u : 0x01010000u);
  float scaled = float(int32_t(alpha)) * K(kMessageDimNumerator);
  float dim_alpha = scaled / K(kMessageDimDivisor);
  uint32_t a = crt::__cvt_fp2unsigned(c, double(dim_alpha));
  const uint32_t dim = (a & 0xFF) << 24;
  const float o = K(kDemoCaptionRest), ext = K(kMessageExtent);
  {
    // quad2d_add_b takes its rotation angle from the caller's parameter word at r1 + 8: the
    // panel is drawn unrotated (the origin value), never with whatever that word held.
    GuestFrame fr(c, 8);
    WF32(fr.at(0), o);
    draw2d::quad2d_add_b(c, int32_t(tex), colour, 0u, left, top, right - left, bottom - top, o, o,
                         ext, ext);
  }
  const float w = RF32(kViewWidth), h = RF32(kViewHeight);
  draw2d::screen_quad_add(c, dim, dim, o, o, left, h);
  draw2d::screen_quad_add(c, dim, dim, right, o, w - right, h);
  draw2d::screen_quad_add(c, dim, dim, left, o, right - left, top);
  draw2d::screen_quad_add(c, dim, dim, left, bottom, right - left, h - bottom);
}

// Draws the held caption above everything queued so far.
GUEST_FN(800119B4, 572, flow::message_sequence_draw) {
  const uint32_t block = R32(kDemoCaptions);
  if (!block) return;
  const uint32_t step = R8(block + message_sequence::kStep);
  if (step >= R8(block + message_sequence::kStepCount)) return;
  const float cd = RF32(block + message_sequence::kCountdown);
  if (cd == K(kDemoCaptionRest)) return;
  const uint32_t s = R32(block + message_sequence::kSteps) + step * message_step::kSize;

  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw_b(c);

  float left = RF32(s + message_step::kLeft), top = RF32(s + message_step::kTop);
  float right = RF32(s + message_step::kRight), bottom = RF32(s + message_step::kBottom);
  int32_t panel_alpha = 255, text_alpha;
  if (cd > K(kMessageZoomEnd)) {
    text_alpha = 0;
    float f = K(kMessageZoom) * (cd - K(kMessageZoomEnd));
    float w = right - left, h = bottom - top;
    float dx = f * (K(kMessageZoom) * w);
    float dy = f * (K(kMessageZoom) * h);
    left = left - dx;
    top = top - dy;
    right = right + dx;
    bottom = bottom + dy;
  } else if (cd < K(kMessageFadeOut)) {
    float a = cd * K(kMessageAlphaScale);
    panel_alpha = text_alpha = fctiw(c, a, false);
  } else if (cd > K(kMessageFadeInEnd)) {
    float a = (K(kMessageFadeInRef) - cd) * K(kMessageAlphaScale);
    text_alpha = fctiw(c, a, false);
  } else {
    text_alpha = 255;
  }
  const int8_t kind = int8_t(R8(s + message_step::kKind));
  message_panel_draw(c, kind, uint32_t(panel_alpha), left, top, right, bottom);
  const uint32_t colour = (uint32_t(text_alpha) & 0xFF) * (kind == 0 ? 0x01000100u : 0x01010000u);
  if (colour == 0) return;
  for (uint32_t i = 0; i < 4; ++i) {
    print_text(c, colour, s + line_text(i), RF32(s + line_x(i)), RF32(s + line_x(i) + 4),
               K(kMessageExtent), K(kDemoCaptionRest));
  }
}

// Frees the script, if any.
GUEST_FN(80011BF0, 108, flow::demo_captions_release) { release_script(c); }
