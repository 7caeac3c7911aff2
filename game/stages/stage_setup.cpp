// The shared stage set-up record's results display: created by a stage's set-up filler,
// stepped and drawn each frame of the results phase, released at its end.
#include "game/stages/stage_setup.h"

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/attract.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace stages;
namespace row = stages::stage_setup_row;
namespace rd = stages::results_display;

namespace {
// The tally's layout and timing, in screen units and frame-time units.
constexpr float kCountTime = 1.0f;  // the numbers count up over this time
constexpr float kShowTime = 3.0f;   // the tally is complete after this time
constexpr float kTopFraction = 0.2f, kRowFraction = 0.075f;
constexpr float kLabelFraction = 0.08f, kUnitFraction = 0.45f;
constexpr float kCountFraction[2] = {0.62f, 0.86f}, kPointsOffset = 0.1f;
constexpr float kDigitWidth = 12.0f;
constexpr uint32_t kFont = 4, kWhite = 0xFFFFFFFFu, kTextFlags = 1;
constexpr uint32_t kPlayerColour[2] = {0xFF6060FFu, 0x6060FFFFu};

// Right-aligns the decimal value at x: its digit count from the logarithm.
void number(Ctx* c, int32_t value, float x, float y, uint32_t colour) {
  GuestFrame fr(c, 48);
  const uint32_t fmt = fr.at(0), buf = fr.at(8);
  W8(fmt, '%');
  W8(fmt + 1, 'd');
  W8(fmt + 2, 0);
  crt::format_into_buffer(c, buf, fmt, uint32_t(value));
  int32_t digits = 1;
  if (value > 0) digits = int32_t(hle_floor_double(hle_log_base10(double(value)))) + 1;
  if (value < 0) digits = int32_t(hle_floor_double(hle_log_base10(-double(value)))) + 2;
  const float left = sgl_sub(x, sgl_mul(float(digits), kDigitWidth));
  text::screen_printf(c, kFont, colour, kTextFlags, buf, left, y, 1.0f, 0.0f);
}

// The part of a row value shown at time t while the numbers count up.
int32_t counted(int32_t v, float t) {
  if (t >= kCountTime) return v;
  return int32_t(double(v) * double(t / kCountTime));
}
}  // namespace

GUEST_FN(800749EC, 304, stages::stage_setup_object_load) {
  const uint8_t a = uint8_t(c->r[3]), b = uint8_t(c->r[4]), f = uint8_t(c->r[5]);
  if (R32(kResultsDisplay) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  const uint32_t o = sys::mem_alloc(c, rd::kSize, kResultsDisplayCategory);
  W32(kResultsDisplay, o);
  if (o == 0) {
    c->r[3] = 0;
    return;
  }
  crt::memset(c, o, 0, rd::kSize);
  W8(o + rd::kFlagA, a);
  W8(o + rd::kFlagB, b);
  W8(o + rd::kFlagC, f);
  W32(o + rd::kTexture, uint32_t(draw2d::texture_load(c, kNameResultsTexture, 3, 0, -1)));
  W32(o + rd::kTextureB, 0);
  W32(flow::kGameRecord + flow::game_record::kTextureB, R32(o + rd::kTextureB));
  W8(flow::kLoopFrameFlag, 1);
  c->r[3] = 1;
}

GUEST_FN(80074B1C, 2028, stages::stage_setup_step) {
  const float dt = float(c->f[1][0]);
  const uint32_t o = R32(kResultsDisplay);
  if (o == 0) {
    c->r[3] = 1;
    return;
  }
  const float t = sgl_add(RF32(o + rd::kTime), dt);
  WF32(o + rd::kTime, t);
  const float w = RF32(flow::kViewWidth), h = RF32(flow::kViewHeight);

  const int32_t tex = int32_t(R32(o + rd::kTexture));
  if (tex != 0) {
    GuestFrame fr(c, 16);
    W32(fr.at(0), draw2d::texture_width(c, tex));
    W32(fr.at(4), 255);
    W32(fr.at(8), 0);
    draw2d::quad2d_add_colour(c, 0, 0, fctiwz(c, w), fctiwz(c, h), tex, 0, 0,
                              int32_t(draw2d::texture_height(c, tex)), 0.0f);
  }
  draw2d::draw2d_flush(c, 0);

  const bool in[2] = {R8(o + rd::kFlagA) != 0, R8(o + rd::kFlagB) != 0};
  for (uint32_t r = 0; r < kStageSetupRows; ++r) {
    const uint32_t rw = kStageSetupRecord + r * row::kSize;
    if (R8(rw + row::kLabel) == 0) continue;
    const float y = sgl_mul(sgl_add(kTopFraction, sgl_mul(float(r), kRowFraction)), h);
    text::screen_printf(c, kFont, kWhite, kTextFlags, rw + row::kLabel, sgl_mul(kLabelFraction, w),
                        y, 1.0f, 0.0f);
    const int32_t unit = RS32(rw + row::kUnitPoints);
    if (unit != 0) number(c, unit, sgl_mul(kUnitFraction, w), y, kWhite);
    for (uint32_t p = 0; p < 2; ++p) {
      if (!in[p]) continue;
      const uint32_t pts = rw + (p == 0 ? row::kP0Points : row::kP1Points);
      const uint32_t cnt = rw + (p == 0 ? row::kP0Count : row::kP1Count);
      const float x = sgl_mul(kCountFraction[p], w);
      if (unit != 0) number(c, counted(RS32(cnt), t), x, y, kPlayerColour[p]);
      number(c, counted(RS32(pts), t), sgl_add(x, sgl_mul(kPointsOffset, w)), y, kPlayerColour[p]);
    }
  }
  draw2d::overlay2d_draw(c);
  c->r[3] = t >= kShowTime ? 1 : 0;
}

GUEST_FN(80075308, 104, stages::stage_setup_release) {
  const uint32_t o = R32(kResultsDisplay);
  if (o == 0) return;
  if (R32(o + rd::kTexture) != 0) draw2d::texture_release(c, int32_t(R32(o + rd::kTexture)));
  if (R32(o + rd::kTextureB) != 0) draw2d::texture_release(c, int32_t(R32(o + rd::kTextureB)));
  sys::mem_free(c, o, kResultsDisplayCategory);
  W32(kResultsDisplay, 0);
}

void stages::setup_row_fill(Ctx* c, uint32_t r, uint32_t label, int32_t unit, int32_t p0,
                            int32_t n0, int32_t p1, int32_t n1) {
  namespace row = stages::stage_setup_row;
  const uint32_t at = kStageSetupRecord + r * row::kSize;
  crt::strcpy(c, at + row::kLabel, label);
  W32(at + row::kUnitPoints, uint32_t(unit));
  W32(at + row::kP0Points, uint32_t(p0));
  W32(at + row::kP0Count, uint32_t(n0));
  W32(at + row::kP1Points, uint32_t(p1));
  W32(at + row::kP1Count, uint32_t(n1));
}
