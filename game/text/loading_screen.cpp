// The loading screen: one loading_screen_record with five text lines, each in its own bitmap
// font, of which one is shown in white over an opaque black quad (with the overlay object when
// it is due), drawn as a whole frame while the game starts or waits.
#include "game/text/loading_screen.h"

#include "game/draw2d/screen_setup.h"
#include "game/flow/main_module.h"
#include "game/system/memory.h"
#include "game/text/bitmap_text.h"
#include "game/video/cursors.h"
#include "game/video/frame.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {
namespace ls = text::loading_screen_record;

uint32_t line_text(uint32_t rec, uint32_t i) { return rec + ls::kLines + ls::kLineSize * i; }
uint32_t line_font(uint32_t rec, uint32_t i) { return R32(rec + ls::kFonts + 4 * i); }

float origin() { return RF32(text::kBtOrigin); }

void vertex(float x, float y, float s, float t) {
  WF32(kGatherPort, x);
  WF32(kGatherPort, y);
  WF32(kGatherPort, origin());
  for (uint8_t v : {0, 0, 0, 255}) W8(kGatherPort, v);
  WF32(kGatherPort, s);
  WF32(kGatherPort, t);
}
}  // namespace

// The five fonts are made as font_select makes one (the game repeats its steps here; calling it
// has the same effect), each with the line's index as its language, so all read single bytes.
GUEST_FN(8004670C, 404, text::fonts_init) {
  const uint32_t rec = c->r[3];
  W32(rec + ls::kUnused, 0);
  W32(rec + ls::kCentre, 0);
  W32(rec + ls::kScaleX, R32(text::kBtDefaultScale));
  W32(rec + ls::kScaleY, R32(text::kBtDefaultScale));
  for (uint32_t i = 0; i < ls::kLineCount; ++i) {
    const uint32_t font = sys::mem_alloc(c, text::bitmap_font::kSize, 4);
    if (font != 0) text::font_select(c, font, text::kLoadingFontName, int32_t(i));
    W32(rec + ls::kFonts + 4 * i, font);
  }
  for (uint32_t i = 0; i < ls::kLineCount; ++i) crt::memset(c, line_text(rec, i), 0, ls::kLineSize);
  c->r[3] = rec;
}

GUEST_FN(800468A0, 196, text::text_layout_string) {
  const uint32_t rec = c->r[3], src = c->r[4], line = c->r[7];
  const int32_t x = int32_t(c->r[5]), y = int32_t(c->r[6]);
  const uint32_t centre = c->r[8];
  // A line outside the record's five would lay its text over the fonts and positions.
  if (line >= ls::kLineCount) return;
  // The layout writes as many bytes as its source has: a text longer than the line buffer is
  // laid out from a copy cut to fit, so it cannot run into the next line.
  const uint32_t length = crt::strlen(c, src);
  GuestFrame frame(c, ls::kLineSize);
  uint32_t from = src;
  if (length >= ls::kLineSize) {
    from = frame.at(0);
    crt::memcpy(c, from, src, ls::kLineSize - 1);
    W8(from + ls::kLineSize - 1, 0);
  }
  text::text_layout(c, line_font(rec, line), line_text(rec, line), from, text::kLoadingLineChars,
                    -1, RF32(text::kBtTextScale), origin());
  W32(rec + ls::kLineX + 4 * line, uint32_t(x));
  W32(rec + ls::kLineY + 4 * line, uint32_t(y));
  W32(rec + ls::kCentre, centre);
}

GUEST_FN(80046964, 8, text::loading_screen_set_value) { W32(c->r[3] + ls::kShownLine, c->r[4]); }

GUEST_FN(8004696C, 604, text::loading_screen_draw) {
  const uint32_t rec = c->r[3];
  // The frame: text_draw's ninth argument word (the parameter area at 8(r1)), the saved
  // projection, the orthographic projection, the view and the looked-at point.
  GuestFrame frame(c, 176);
  const uint32_t saved = frame.at(16), proj = frame.at(48), view = frame.at(112),
                 target = frame.at(160);
  hle_GXGetProjectionv(saved);
  video::frame_begin(c);
  if (R8(flow::kResetRequest) == 0) {
    gx::GXSetZMode(c, 0u, 7u, 0u);
    mtx::C_MTXOrtho(c, proj, origin(), RF32(text::kBtViewBottom), origin(),
                    RF32(text::kBtViewRight), RF32(text::kBtTextScale), RF32(text::kBtFar));
    gx::GXSetProjection(c, proj, 1u);
    draw2d::look_at_origin(c, view, text::kLoadingCameraEye, text::kLoadingCameraUp, target);
    gx::GXSetZMode(c, 0u, 7u, 0u);
    text::loading_screen_draw_quads(c);
    if (R8(video::kOverlayVisible) != 0) video::overlay_object_draw(c);
    // Only a line of the record with a font is drawn: another index would take its text and
    // font from outside the lines, and a line whose font could not be allocated has none.
    const uint32_t k = R32(rec + ls::kShownLine);
    if (k < ls::kLineCount && line_font(rec, k) != 0) {
      W32(frame.at(0), rec + ls::kUnused);
      text::text_draw(c, line_font(rec, k), line_text(rec, k),
                      R32(rec + ls::kCentre) != 0 ? 1u : 0u, 0u, 255u, 255u, 255u, 255u,
                      float(RS32(rec + ls::kLineX + 4 * k)), float(RS32(rec + ls::kLineY + 4 * k)),
                      origin(), RF32(rec + ls::kScaleX), RF32(rec + ls::kScaleY), origin());
    }
    gx::GXSetZMode(c, 1u, 3u, 1u);
  }
  video::frame_end(c);
  gx::GXSetBlendMode(c, 1u, 1u, 0u, 0u);
  hle_GXSetProjectionv(saved);
}

// One opaque black quad over the projection area, in whatever projection, TEV order and blend
// mode the caller left.
GUEST_FN(80046BC8, 680, text::loading_screen_draw_quads) {
  draw2d::colour_quad_format(c);
  const float o = origin(), right = RF32(text::kBtViewRight), bottom = RF32(text::kBtViewBottom),
              one = RF32(text::kBtTextScale);
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, 4u);
  vertex(o, o, o, o);
  vertex(right, o, one, o);
  vertex(right, bottom, one, one);
  vertex(o, bottom, o, one);
}
