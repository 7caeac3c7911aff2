// The text roll: eight caption pages that fade in and out on a timer, then a list of lines that
// scrolls up the screen, fading at its top and bottom edges. Texts are queued on the screen text
// queue in screen font 4 and drawn later in the frame.
#include "game/math/text_roll.h"
#include "runtime/guest.h"

namespace {
// State.
constexpr uint32_t kPhase = 0x80388820;  // byte: 0-7 caption page, 8+ the list
constexpr uint32_t kTimer = 0x80388824;  // f32
// Game image data.
constexpr uint32_t kCaptions = 0x801B5E78;  // 25-byte texts, page p uses 2p and 2p + 1
constexpr uint32_t kLines = 0x801B6008;     // 12-byte entries: +4 text, +8 style byte
constexpr uint32_t kLineCount = 203;
constexpr uint32_t kScaleX = 0x803888C4, kScaleY = 0x803888C0;
constexpr uint32_t kTitleChoice = 0x801EE243;
constexpr uint32_t kBankName = 0x8018FFC8, kStartCue = 0x8018FFDB, kStopCue = 0x80190010;
constexpr uint32_t kTitleFormat0 = 0x8018FFFD, kTitleFormat1 = 0x8018FFE9;
// Constants (single floats) by role.
constexpr uint32_t kStart = 0x80389B98;     // timer start, list top, fourth placement value
constexpr uint32_t kCaptionX = 0x80389B9C;  // also y of the second caption line
constexpr uint32_t kCaptionY1 = 0x80389BA0;
constexpr uint32_t kSpeed = 0x80389BA4;  // also size of the first caption line
constexpr uint32_t kCaptionSize2 = 0x80389BA8;
constexpr uint32_t kBottom = 0x80389BAC;
constexpr uint32_t kSpaceStyled = 0x80389BB0;
constexpr uint32_t kSpaceNormal = 0x80389BB4;  // also x of normal lines, top fade zone
constexpr uint32_t kListFade = 0x80389BB8;
constexpr uint32_t kBottomFade = 0x80389BBC;
constexpr uint32_t kStyledX = 0x80389BC0;
constexpr uint32_t kLineSize = 0x80389BC4;
constexpr uint32_t kFadeInEnd = 0x80389BC8;  // also the title size
constexpr uint32_t kCaptionFade = 0x80389BCC;
constexpr uint32_t kFadeOutStart = 0x80389BD0;
constexpr uint32_t kFadeOutEnd = 0x80389BD4;
constexpr uint32_t kTitleY = 0x80389BD8;
constexpr uint32_t kPageTime = 0x80389BDC;
constexpr uint32_t kScrollSpeed = 0x80389BE0;

constexpr uint32_t kScreenFont = 4;
constexpr uint32_t kSoundPlayCue = 0x800A6FDC;
constexpr uint32_t kScreenPrintf = 0x800A8934;
constexpr uint32_t kCvtFp2Unsigned = 0x800DC218;
constexpr uint32_t kTextRollDraw = 0x8001DA4C;

// Grey-and-alpha word from an alpha value through the runtime's unsigned conversion.
uint32_t alpha_colour(Ctx* c, float alpha) {
  uint32_t u = call<uint32_t>(c, kCvtFp2Unsigned, double(alpha));
  uint32_t lo = u | (u << 8);
  return lo | (lo << 16);
}

void queue_text(Ctx* c, uint32_t colour, uint32_t style, uint32_t text, float x, float y,
                float size) {
  call_variadic(c, kScreenPrintf, kScreenFont, colour, style, text, x, y, size, RF32(kStart));
}
}  // namespace

GUEST_FN(8001DA08, 68, math::text_roll_start) {
  WF32(kTimer, RF32(kStart));
  W8(kPhase, 0);
  call(c, kSoundPlayCue, kBankName, kStartCue);
}

// f1 scroll offset; r3 = 1 once the last line is at or above the top.
GUEST_FN(8001DA4C, 404, math::text_roll_draw) {
  float top = RF32(kStart), bottom = RF32(kBottom);
  float y = bottom + float(c->f[1][0]);
  for (uint32_t i = 0; i < kLineCount; ++i, irq_check(c)) {
    uint32_t e = kLines + 12 * i;
    bool normal = R8(e + 8) == 0;
    y = y + RF32(normal ? kSpaceNormal : kSpaceStyled);
    uint32_t text = R32(e + 4);
    if (!(top < y && y < bottom) || R8(text) == 0) continue;
    uint32_t colour;
    if (y < RF32(kSpaceNormal))
      colour = alpha_colour(c, RF32(kListFade) * y);
    else if (y > RF32(kBottomFade))
      colour = alpha_colour(c, (bottom - y) * RF32(kListFade));
    else
      colour = 0xFFFFFFFF;
    queue_text(c, colour, normal ? 16 : 18, text,
               RF32(kScaleX) * RF32(normal ? kSpaceNormal : kStyledX), RF32(kScaleY) * y,
               RF32(kLineSize));
  }
  c->r[3] = y <= top ? 1 : 0;
}

// f1 frame step; r3 = 1 when the list has finished.
GUEST_FN(8001DBE0, 732, math::text_roll_step) {
  float step = float(c->f[1][0]);
  float t = RF32(kSpeed) * step + RF32(kTimer);
  WF32(kTimer, t);
  uint8_t page = R8(kPhase);
  if (page >= 8) {
    uint32_t done = call<uint32_t>(c, kTextRollDraw, t * RF32(kScrollSpeed));
    c->r[3] = (done & 0xFF) != 0 ? 1 : 0;
    return;
  }
  float sx = RF32(kScaleX), sy = RF32(kScaleY);
  float fade = RF32(kCaptionFade), fade_in_end = RF32(kFadeInEnd);

  uint32_t title_colour;
  if (page == 0 && t < fade_in_end)
    title_colour = alpha_colour(c, t * fade);
  else if (page == 7 && t > RF32(kFadeOutStart))
    title_colour = alpha_colour(c, (RF32(kFadeOutEnd) - t) * fade);
  else
    title_colour = 0xFFFFFFFF;
  uint32_t title = R8(kTitleChoice) == 0 ? kTitleFormat0 : kTitleFormat1;
  queue_text(c, title_colour, 17, title, RF32(kCaptionX) * sx, RF32(kTitleY) * sy, fade_in_end);

  if (t >= RF32(kPageTime)) {
    WF32(kTimer, RF32(kStart));
    W8(kPhase, page + 1);
    c->r[3] = 0;
    return;
  }

  float a;
  if (t < fade_in_end)
    a = t * fade;
  else if (t > RF32(kFadeOutStart))
    a = fade * (RF32(kFadeOutEnd) - t);
  else
    a = 255.0f;
  uint32_t b = uint32_t(fctiw(c, a, true)) & 0xFF;
  uint32_t line_colour = b * 0x01010101u;
  queue_text(c, line_colour, 17, kCaptions + 25 * (2 * page), RF32(kCaptionX) * sx,
             sy * RF32(kCaptionY1), RF32(kSpeed));
  queue_text(c, line_colour, 17, kCaptions + 25 * (2 * page + 1), RF32(kCaptionX) * sx,
             sy * RF32(kCaptionX), RF32(kCaptionSize2));
  c->r[3] = 0;
}

GUEST_FN(8001DEBC, 52, math::text_roll_stop) { call(c, kSoundPlayCue, kBankName, kStopCue); }
