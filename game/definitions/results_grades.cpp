// Grade panels of the results display: per player, the panel of the criterion being tallied (its
// grade text, its number and two quads, with a blinking highlight) and the row of marks of the
// criteria tallied so far.
#include "game/definitions/results_grades.h"

#include <algorithm>

#include "game/definitions/named_data_objects.h"
#include "game/definitions/results_table.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/vector_ops.h"
#include "game/play/players.h"
#include "game/pools/bonus_graders.h"
#include "game/system/clock.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace defs;
namespace ndo = defs::named_data_object;
namespace bc = pools::bonus_criterion;

namespace {

// The panel's left x factor is the results table's row-3 y factor (one image constant).
constexpr uint32_t kGradeLeftX = kResultsRow3Y;
constexpr uint32_t kGradeFont = 2;
constexpr uint32_t kNumberSize = 16;

// quad2d_add of the whole texture, with its source height, colour and blend byte on the stack.
void quad(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex, uint32_t tw,
          uint32_t th, uint32_t colour, uint32_t blend) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), th);
  W32(fr.at(4), colour);
  W32(fr.at(8), blend);
  draw2d::quad2d_add(c, x, y, w, h, int32_t(tex), 0, 0, int32_t(tw), K(kNdoZero));
}

// x of player p's column from a factor of text_layout_width.
float column(uint32_t p, uint32_t factor) {
  float w = K(flow::kViewWidth);
  float x = K(factor) * w;
  if (p == 1) x = x + K(kNdoColumnOffset) * w;
  return x;
}

uint8_t clamp_byte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }
}  // namespace

// r3 player.
GUEST_FN(80097340, 2040, defs::named_data_object_grade_draw) {
  uint32_t p = c->r[3] & 1;
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0 || R32(o + ndo::kState) > 8) return;
  uint8_t ts = R8(o + ndo::kTallyState + p);

  // The blink clock: restarted while the player seeks, one period long.
  const float zero = K(kNdoZero), period = K(kNdoTextScale);
  if (ts == kTallySeek && R8(kGradeBlinkRunning) == 0) {
    sys::clock_now(c, kGradeBlinkClock);
    WF32(kGradeBlinkTimer, zero);
    W8(kGradeBlinkRunning, 1);
  }
  float blink = sgl_add(K(kGradeBlinkTimer), sys::frame_timer_step(c, kGradeBlinkClock));
  if (blink >= period) {
    blink = zero;
    W8(kGradeBlinkRunning, 0);
  }
  WF32(kGradeBlinkTimer, blink);
  float phase = blink / period;

  // The criterion being tallied and its grade; a criterion without a grade has no panel.
  uint32_t list = R32(o + ndo::kStats + 4 * p);
  if (list == 0) return;
  uint32_t k =
      std::min<uint32_t>(R8(o + ndo::kTallyBase + p), play::player_result::kGradeCount - 1);
  uint32_t g = R8(list + play::player_result::kGrades + k);
  if (g == 0) return;
  uint32_t entry = pools::kBonusCriteriaTable + bc::kSize * k;
  uint32_t text = entry + bc::kGradeTexts + 32 * (g - 1);
  uint32_t number = R32(entry + bc::kGradePoints + 4 * g);

  const float w = K(flow::kViewWidth), h = K(flow::kViewHeight), one = K(kNdoOne);
  float left = column(p, kGradeLeftX), right = column(p, kGradeRightX);
  float text_w = float(text::screen_text_width(c, text, kGradeFont));
  float sx = std::min(K(kGradeScaleMax), K(kGradeTextWidth) * w / text_w);

  // Highlight: a blinking white while shown, fading out during the pause; none otherwise. The
  // quads grow in over the first tally wait.
  float tally = RF32(o + ndo::kTallyTimer);
  uint32_t colour = 0;
  float size = one;
  if (ts == kTallyShow) {
    colour = math::colour_from_rgb_bytes(c, 255, 255, 255, clamp_byte(fctiwz(c, phase * 255.0f)));
    size = std::min(one, tally / K(kNdoTallyWaitA));
  } else if (ts == kTallyPause) {
    uint8_t alpha = clamp_byte(fctiwz(c, (K(kNdoTextHalf) - tally) * K(kNdoFadeScale)));
    colour = math::colour_premultiply(c, alpha, 0x00FFFFFFu);
  }

  uint8_t shown = R8(kGradeShownCount + p), count = R8(o + ndo::kTallyCount + p);
  if (!(shown < count || (shown == count && ts != kTallyDone))) return;
  float y = K(kResultsRow8Y) * h;
  text::screen_printf_b(c, kGradeFont, colour, 20u, kGradeFmtText, left, y, zero, sx, one, zero,
                        text);
  text::screen_printf_b(c, kGradeFont, colour, 22u, kResultsFmtNumber, right, y, zero, one, one,
                        zero, number);
  uint32_t tex = R32(o + ndo::kTexture + 8);
  uint32_t tw = draw2d::texture_width(c, int32_t(tex)),
           th = draw2d::texture_height(c, int32_t(tex));
  int32_t qh = fctiwz(c, u32_to_float(th) * size);
  quad(c, fctiwz(c, left), fctiwz(c, y), fctiwz(c, text_w * sx * size), qh, tex, tw, th, colour, 0);
  GuestFrame fr(c, kNumberSize);
  crt::format_into_buffer(c, fr.at(0), kGradeFmtNumber, number);
  float number_w = float(text::screen_text_width(c, fr.at(0), kGradeFont));
  quad(c, fctiwz(c, right - number_w), fctiwz(c, y), fctiwz(c, number_w * size), qh, tex, tw, th,
       colour, 0);
}

// r3 player.
GUEST_FN(80097B38, 4396, defs::named_data_object_grade_list_draw) {
  uint32_t p = c->r[3] & 1;
  uint32_t o = R32(kNamedDataObjectPtr);
  if (o == 0) return;
  uint32_t tex = R32(o + ndo::kTexture + 4);
  uint32_t list = R32(o + ndo::kStats + 4 * p);
  if (tex == 0 || list == 0) return;
  uint32_t tw = draw2d::texture_width(c, int32_t(tex)),
           th = draw2d::texture_height(c, int32_t(tex));
  float left = column(p, kGradeLeftX);
  int32_t y = fctiwz(c, K(kResultsRow9Y) * K(flow::kViewHeight));
  uint32_t base =
      std::min<uint32_t>(R8(o + ndo::kTallyBase + p), play::player_result::kGradeCount - 1);
  bool highlight = R8(o + ndo::kTallyState + p) == kTallyShow;
  uint32_t n = 0;
  for (uint32_t k = 0; k <= base; ++k) {
    if (R8(list + play::player_result::kGrades + k) != 0) {
      uint32_t rgb = kGradeColourTable + kGradeColourSize * k;
      uint32_t colour =
          math::colour_from_rgb_bytes(c, R8(rgb), R8(rgb + 1), R8(rgb + 2), R8(rgb + 3));
      int32_t x = fctiwz(c, left + float(n) * u32_to_float(tw));
      quad(c, x, y, int32_t(tw), int32_t(th), tex, tw, th, colour, 0);
      if (k == base && highlight) quad(c, x, y, int32_t(tw), int32_t(th), tex, tw, th, colour, 1);
      ++n;
    }
    irq_check(c);
  }
  W8(kGradeShownCount + p, uint8_t(n));
}
