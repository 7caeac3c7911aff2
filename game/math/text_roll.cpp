// The text roll: eight caption pages that fade in and out on a timer, then a list of lines that
// scrolls up the screen, fading at its top and bottom edges. Texts are queued on the screen text
// queue in screen font 4 and drawn later in the frame.
#include "game/math/text_roll.h"

#include "game/flow/game_settings.h"
#include "game/flow/view_setup.h"
#include "game/sound/sound_facade.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
constexpr uint32_t kScreenFont = 4;
// The title format of a title choice byte (game_settings' alternative-text byte) of 0 / not 0.
constexpr uint32_t kTitleChoice = flow::kGameSettings + flow::game_settings::kAltText;

// Grey-and-alpha word from an alpha value through the runtime's unsigned conversion.
uint32_t alpha_colour(Ctx* c, float alpha) {
  uint32_t u = crt::__cvt_fp2unsigned(c, double(alpha));
  uint32_t lo = u | (u << 8);
  return lo | (lo << 16);
}

void queue_text(Ctx* c, uint32_t colour, uint32_t style, uint32_t format, float x, float y,
                float size) {
  text::screen_printf(c, kScreenFont, colour, style, format, x, y, size, K(kImgRollStart));
}
}  // namespace

GUEST_FN(8001DA08, 68, math::text_roll_start) {
  WF32(kTextRollTimer, K(kImgRollStart));
  W8(kTextRollPhase, 0);
  sound::sound_play_cue(c, kTextRollBankName, kTextRollStartCue);
}

// f1 scroll offset; r3 = 1 once the last line is at or above the top.
GUEST_FN(8001DA4C, 404, math::text_roll_draw) {
  float top = K(kImgRollStart), bottom = K(kImgRollBottom);
  float y = bottom + float(c->f[1][0]);
  for (uint32_t i = 0; i < kTextRollLineCount; ++i, irq_check(c)) {
    uint32_t e = kTextRollLines + text_roll_line::kSize * i;
    bool normal = R8(e + text_roll_line::kStyle) == 0;
    y = y + RF32(normal ? kImgRollSpaceNormal : kImgRollSpaceStyled);
    uint32_t text = R32(e + text_roll_line::kText);
    if (!(top < y && y < bottom) || R8(text) == 0) continue;
    uint32_t colour;
    if (y < K(kImgRollSpaceNormal))
      colour = alpha_colour(c, K(kImgRollListFade) * y);
    else if (y > K(kImgRollBottomFade))
      colour = alpha_colour(c, (bottom - y) * K(kImgRollListFade));
    else
      colour = 0xFFFFFFFF;
    queue_text(c, colour, normal ? 16 : 18, text,
               RF32(flow::kViewWidth) * RF32(normal ? kImgRollSpaceNormal : kImgRollStyledX),
               RF32(flow::kViewHeight) * y, K(kImgRollLineSize));
  }
  c->r[3] = y <= top ? 1 : 0;
}

// f1 frame step; r3 = 1 when the list has finished.
GUEST_FN(8001DBE0, 732, math::text_roll_step) {
  float step = float(c->f[1][0]);
  float t = K(kImgRollSpeed) * step + RF32(kTextRollTimer);
  WF32(kTextRollTimer, t);
  uint8_t page = R8(kTextRollPhase);
  if (page >= 8) {
    uint32_t done = text_roll_draw(c, t * K(kImgRollScrollSpeed));
    c->r[3] = (done & 0xFF) != 0 ? 1 : 0;
    return;
  }
  float sx = RF32(flow::kViewWidth), sy = RF32(flow::kViewHeight);
  float fade = K(kImgRollCaptionFade), fade_in_end = K(kImgRollFadeInEnd);

  uint32_t title_colour;
  if (page == 0 && t < fade_in_end)
    title_colour = alpha_colour(c, t * fade);
  else if (page == 7 && t > K(kImgRollFadeOutStart))
    title_colour = alpha_colour(c, (K(kImgRollFadeOutEnd) - t) * fade);
  else
    title_colour = 0xFFFFFFFF;
  uint32_t title = R8(kTitleChoice) == 0 ? kTextRollTitleFormat0 : kTextRollTitleFormat1;
  queue_text(c, title_colour, 17, title, K(kImgRollCaptionX) * sx, K(kImgRollTitleY) * sy,
             fade_in_end);

  if (t >= K(kImgRollPageTime)) {
    WF32(kTextRollTimer, K(kImgRollStart));
    W8(kTextRollPhase, page + 1);
    c->r[3] = 0;
    return;
  }

  float a;
  if (t < fade_in_end)
    a = t * fade;
  else if (t > K(kImgRollFadeOutStart))
    a = fade * (K(kImgRollFadeOutEnd) - t);
  else
    a = 255.0f;
  uint32_t b = uint32_t(fctiwz(c, a)) & 0xFF;
  uint32_t line_colour = b * 0x01010101u;
  queue_text(c, line_colour, 17, kTextRollCaptions + kTextRollCaptionSize * (2 * page),
             K(kImgRollCaptionX) * sx, sy * K(kImgRollCaptionY1), K(kImgRollSpeed));
  queue_text(c, line_colour, 17, kTextRollCaptions + kTextRollCaptionSize * (2 * page + 1),
             K(kImgRollCaptionX) * sx, sy * K(kImgRollCaptionX), K(kImgRollCaptionSize2));
  c->r[3] = 0;
}

GUEST_FN(8001DEBC, 52, math::text_roll_stop) {
  sound::sound_play_cue(c, kTextRollBankName, kTextRollStopCue);
}
