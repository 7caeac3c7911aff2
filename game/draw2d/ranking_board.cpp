// Texture panel and ranking board: loads the eleven board textures once, and draws one frame of a
// ranking table (band, ten rows with plates, ranks, names, values and marks, title, emblem and
// category label) from the rows of name_record_block.
#include "game/draw2d/ranking_board.h"

#include "game/definitions/results_grades.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/name_records.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/vector_ops.h"
#include "game/pools/bonus_graders.h"
#include "game/pools/shared_utilities.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace {
namespace tp = draw2d::texture_panel;
namespace nr = draw2d::name_record;
namespace bc = pools::bonus_criterion;

// The measuring helpers and the print calls share this font; widths used for centring and fitting
// hold only while both sides use the same one.
constexpr uint32_t kBoardFont = 4;

// Texture names of the eleven slots, in slot order.
constexpr uint32_t kSlotNames[tp::kSlots] = {
    draw2d::kImgPanelNameLabelCat2,   draw2d::kImgPanelNameLabelCat0,
    draw2d::kImgPanelNameLabelCat3,   draw2d::kImgPanelNameLabelCat1,
    draw2d::kImgPanelNameEmblem,      draw2d::kImgPanelNamePlate,
    draw2d::kImgPanelNamePlateMarked, draw2d::kImgPanelNameBackground,
    draw2d::kImgPanelNameTitle,       draw2d::kImgPanelNameDigits,
    draw2d::kImgPanelNameMark};

// Read again at each use, in pixels as floats. Most layout constants are fractions that get
// multiplied by these two.
inline float W() { return RF32(flow::kViewWidth); }
inline float H() { return RF32(flow::kViewHeight); }

// The handle in the panel's slot at byte offset `slot` (texture_panel), 0 without a panel.
uint32_t panel_slot(uint32_t slot) {
  // A result of 0 covers both a missing panel and an empty slot, so callers test the handle and
  // skip just that quad.
  uint32_t p = R32(draw2d::kTexturePanelInstance);
  return p != 0 ? R32(p + slot) : 0;
}

// quad2d_add_b with its rotation on the stack.
void quad_b(Ctx* c, uint32_t tex, uint32_t colour, uint32_t blend, float x, float y, float w,
            float h, float s0, float t0, float ds, float dt, float rotation) {
  // The rotation goes into the first word of a guest stack frame, which has to stay alive until
  // the call returns.
  GuestFrame fr(c, 8);
  WF32(fr.at(0), rotation);
  draw2d::quad2d_add_b(c, int32_t(tex), colour, blend, x, y, w, h, s0, t0, ds, dt);
}

// quad2d_add or (with `level`) quad2d_add_colour: integer rectangle and source, stack words
// sh, colour, blend.
void quad_i(Ctx* c, bool level, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex,
            int32_t sx, int32_t sy, int32_t sw, uint32_t sh, uint32_t colour, uint32_t blend,
            float rotation) {
  // The source height, colour and blend travel as three consecutive stack words; their order is
  // fixed by the two quad functions called below.
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), colour);
  W32(fr.at(8), blend);
  if (level)
    draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(tex), sx, sy, sw, rotation);
  else
    draw2d::quad2d_add(c, x, y, w, h, int32_t(tex), sx, sy, sw, rotation);
}

float font_a(Ctx* c) { return text::screen_font_get_a(c, kBoardFont); }
float font_b(Ctx* c) { return text::screen_font_get_b(c, kBoardFont); }
int32_t font_c(Ctx* c, uint32_t ch) { return text::screen_font_get_c(c, ch, kBoardFont); }

// Width of up to 8 characters: lower-case letters take a fixed advance.
float text_measure(Ctx* c, uint32_t name, float scale, bool underscore) {
  // The advance is cut to a whole number before it is summed, so the total does not scale exactly:
  // an advance of 10.7 counts as 10 for each lower-case letter.
  int32_t lower = fctiwz(c, K(draw2d::kImgBoardLowerAdvance) * scale * font_a(c));
  float total = 0.0f;
  // A name of exactly 8 characters has no terminator, so the count ends the loop as well as a zero
  // byte.
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t ch = R8(name + i);
    if (ch == 0) break;
    if (ch >= 'a' && ch <= 'z')
      total += float(lower);
    else if (ch == ' ')
      total += font_b(c) * scale;
    else
      total += float(font_c(c, ch)) * scale;
    irq_check(c);
  }
  // The flag only reserves the width of one underscore (0x5F) after the name.
  if (underscore) total += float(font_c(c, 0x5F)) * scale;
  return total;
}
}  // namespace

// Returns -1 when a panel already exists, 0 when the allocation fails and 1 when the panel has
// been set up. An existing panel is left as it is.
GUEST_FN(80035E68, 568, draw2d::texture_panel_create) {
  if (R32(draw2d::kTexturePanelInstance) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t p = sys::mem_alloc(c, tp::kSize, tp::kHeapCategory);
  // The pointer is stored before the null test, so a failed allocation leaves the instance at 0
  // and a later call can try again.
  W32(draw2d::kTexturePanelInstance, p);
  if (p == 0) {
    c->r[3] = 0;
    return;
  }
  crt::memset(c, p, 0, tp::kSize);
  // Slot i receives the texture named by kSlotNames[i], so that array must stay in step with the
  // slot offsets that panel_slot is given. Load results are not tested here; a handle of 0 only
  // makes the drawing code leave out that texture.
  for (uint32_t i = 0; i < tp::kSlots; ++i)
    W32(p + tp::kSlotSize * i, uint32_t(draw2d::texture_load(c, kSlotNames[i], 0, 0, 0)));
  c->r[3] = 1;
}

// Does nothing without a panel. Empty slots are passed over, so a panel with some textures not
// loaded can be destroyed too.
GUEST_FN(800360A0, 136, draw2d::texture_panel_destroy) {
  uint32_t p = R32(draw2d::kTexturePanelInstance);
  if (p == 0) return;
  for (uint32_t i = 0; i < tp::kSlots; ++i) {
    uint32_t h = R32(p + tp::kSlotSize * i);
    if (h != 0) draw2d::texture_release(c, h);
    irq_check(c);
  }
  // The handles live inside this block, so it is freed only after the release loop, under the heap
  // category it was allocated with.
  sys::mem_free(c, p, tp::kHeapCategory);
  // Zeroing the instance lets texture_panel_create run again and makes the draw functions return
  // early.
  W32(draw2d::kTexturePanelInstance, 0);
}

// r3 name, r4 colour, r5 centre flag, r6 underscore flag, f1 x, f2 y, f3 scale, f4 maximum width.
GUEST_FN(80036128, 776, draw2d::texture_panel_text_draw) {
  uint32_t name = c->r[3], colour = c->r[4];
  // Only the low byte of each flag register counts.
  bool centre = (c->r[5] & 0xFF) != 0, underscore = (c->r[6] & 0xFF) != 0;
  float x = float(c->f[1][0]), y = float(c->f[2][0]), scale = float(c->f[3][0]),
        max = float(c->f[4][0]);
  float total = text_measure(c, name, scale, underscore);
  // A maximum of 0 or less means no limit. Otherwise the scale shrinks by max / total: a name 200
  // wide with a maximum of 150 is drawn at 0.75 of its scale. The width is measured again because
  // the truncated lower-case advance does not shrink in exact proportion.
  if (max > 0.0f && max < total) {
    scale = scale * (max / total);
    total = text_measure(c, name, scale, underscore);
  }
  // Centring comes after the fit, since both shifts depend on the final scale and width. Without
  // the flag, x and y are used as given.
  if (centre) {
    x = x - K(draw2d::kImgBoardHalf) * total;
    y = y - font_a(c) * scale;
  }
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t ch = R8(name + i);
    if (ch == 0) break;
    if (ch == ' ') {
      x = x + font_b(c) * scale * K(draw2d::kImgBoardHalf);
    } else {
      // Characters are printed one at a time, so that x can be advanced here from the font's own
      // width for each one.
      text::screen_printf(c, kBoardFont, colour, 16u, draw2d::kImgPanelFmtChar, x, y, scale,
                          K(draw2d::kImgBoardZero), ch);
      x = x + float(font_c(c, ch)) * scale;
    }
    irq_check(c);
  }
}

// r3 row number, r4 name, r5 record, r6 marker byte, r7 value text, r8 category, r9 pulse,
// f1 centre x, f2 centre y, f3 size factor k.
GUEST_FN(80036430, 1028, draw2d::texture_panel_row_draw) {
  uint32_t rank = c->r[3], name = c->r[4], rec = c->r[5], text = c->r[7];
  int32_t marker = int32_t(c->r[6]), category = int32_t(c->r[8]);
  uint32_t pulse = c->r[9] & 0xFF;
  float x = float(c->f[1][0]), y = float(c->f[2][0]), k = float(c->f[3][0]);
  // The name pointer is not tested, unlike the record and the value text.
  if (rec == 0 || text == 0 || R32(draw2d::kTexturePanelInstance) == 0) return;
  float vw = W(), vh = H();
  float w = K(draw2d::kImgBoardRowW) * vw * k, h = K(draw2d::kImgBoardRowH) * vh * k;
  float left = x - K(draw2d::kImgBoardHalf) * w, top = y - K(draw2d::kImgBoardHalf) * h;
  // Skips rows that lie wholly below the view or whose bottom edge is above the minimum line,
  // which happens as the board scrolls. Because the condition is negated as a whole, a NaN
  // position also returns.
  if (!(top <= vh && top + h >= K(draw2d::kImgBoardRowMinTop) * vh)) return;
  float zero = K(draw2d::kImgBoardZero), one = K(draw2d::kImgBoardOne);

  // The marker byte selects the plate and also swaps the two text colours below: with 0 the rank
  // gets 0xFFFFFFFF and the name 0xFFFFFF40, otherwise the reverse.
  uint32_t plate = panel_slot(marker == 0 ? tp::kPlate : tp::kPlateMarked);
  if (plate != 0) {
    quad_b(c, plate, 0xFFFFFFFF, 0, left, top, w, h, zero, zero, one, one, zero);
    // A second copy of the plate goes over the first with blend byte 1. The multiplication repeats
    // the pulse in all four colour bytes, so 0x40 gives 0x40404040; the earlier mask to 8 bits
    // keeps it from carrying between bytes.
    if (pulse != 0)
      quad_b(c, plate, pulse * 0x01010101u, 1, left, top, w, h, zero, zero, one, one, zero);
  }
  float text_y = y + K(draw2d::kImgBoardTextRow) * h;
  text::screen_printf(c, kBoardFont, marker == 0 ? 0xFFFFFFFFu : 0xFFFFFF40u, 21u,
                      draw2d::kImgPanelFmtInt, left + K(draw2d::kImgBoardRankX) * w,
                      text_y - K(draw2d::kImgBoardRankLift), K(draw2d::kImgBoardTextScale) * k,
                      zero, rank);
  uint32_t colour = marker == 0 ? 0xFFFFFF40u : 0xFFFFFFFFu;
  // The OR can only raise the low byte: 0xFFFFFF40 with a pulse of 0x80 becomes 0xFFFFFFC0, while
  // 0xFFFFFFFF stays the same. The value drawn below uses this colour as well.
  if (pulse != 0) colour |= pulse;
  draw2d::texture_panel_text_draw(c, name, colour, 1u, 0u, left + K(draw2d::kImgBoardNameX) * w,
                                  text_y, K(draw2d::kImgBoardTextScale) * k,
                                  K(draw2d::kImgBoardNameMaxW) * k);
  // Category 2 holds a formatted ratio and is printed as text; the other categories are whole
  // numbers drawn with the digit texture.
  if (category == 2) {
    int32_t width = text::screen_text_width(c, text, kBoardFont);
    // Above 184 the scale falls in inverse proportion to the width, so longer texts all come out
    // equally wide.
    float scale = width > 184 ? K(draw2d::kImgBoardWideValueScale) / float(width)
                              : K(draw2d::kImgBoardValueScale);
    text::screen_printf(c, kBoardFont, colour, 21u, text, left + K(draw2d::kImgBoardRatioX) * w,
                        text_y, scale * k, zero);
  } else if (uint32_t digits = panel_slot(tp::kDigits); digits != 0) {
    // Turns the caller's decimal text back into a number, so for these categories the text must be
    // a plain base 10 integer.
    int32_t n = crt::string_to_long(c, text, 0u, 10);
    draw2d::quad2d_add_composite(c, n, int32_t(digits), 7u, 6u, colour, 0u, 1u,
                                 left + K(draw2d::kImgBoardValueX) * w,
                                 top + K(draw2d::kImgBoardValueY) * h,
                                 K(draw2d::kImgBoardDigitW) * w, K(draw2d::kImgBoardDigitH) * h);
  }
  draw2d::texture_panel_marks_draw(c, rec, x, y, k, left, top, w, h);
}

// r3 record, f1..f7 centre x, centre y, k, row left, row top, row width, row height.
GUEST_FN(80036834, 680, draw2d::texture_panel_marks_draw) {
  uint32_t rec = c->r[3];
  // The centre in f1 and f2 is not read; each position follows from the row's left and top edges.
  // Width arrives in f6 and height in f7.
  float k = float(c->f[3][0]), left = float(c->f[4][0]), top = float(c->f[5][0]),
        h = float(c->f[7][0]), w = float(c->f[6][0]);
  float zero = K(draw2d::kImgBoardZero), one = K(draw2d::kImgBoardOne);
  // A square mark of the mark-side factor times h, starting the mark-x factor times w into the
  // row and the mark-y factor times h below its top; marks are 34 units apart (scaled by k); the
  // inner quad is inset by the inset factor of the side.
  float side = K(draw2d::kImgBoardMarkSide) * h;
  // Taking the inset off both sides keeps the inner quad centred: a side of 30 with an inset of 3
  // leaves an inner side of 24.
  float inset = K(draw2d::kImgBoardMarkInset) * side;
  float y = top + K(draw2d::kImgBoardMarkY) * h;
  float offset = 0.0f;
  // Byte 0 of the 17 mark bytes is never drawn. The same index i selects the mark byte, the
  // criterion's quad colours and the grade colour entry, so the three tables must keep the same
  // order.
  for (uint32_t i = 1; i <= 16; ++i) {
    if (R8(rec + nr::kMarks + i) != 0) {
      float x = left + K(draw2d::kImgBoardMarkX) * w + offset * k;
      uint32_t q = pools::kBonusCriteriaTable + bc::kSize * i;
      uint32_t outer = R32(q + bc::kQuadColourA), inner = R32(q + bc::kQuadColourB);
      draw2d::screen_quad_add(c, outer, outer, x, y, side, side);
      draw2d::screen_quad_add(c, inner, inner, x + inset, y + inset, side - 2.0f * inset,
                              side - 2.0f * inset);
      uint32_t rgb = defs::kGradeColourTable + defs::kGradeColourSize * i;
      // The sprite is laid over the square twice, first with blend byte 0 and then with 1. Without
      // the texture the two plain quads remain and the mark still takes its place.
      uint32_t sprite = panel_slot(tp::kMark);
      math::colour_from_rgb_bytes(c, R8(rgb), R8(rgb + 1), R8(rgb + 2), R8(rgb + 3));
      if (sprite != 0)
        quad_b(c, sprite, 0xFFFFFFFF, 0, x, y, side, side, zero, zero, one, one, zero);
      math::colour_from_rgb_bytes(c, 220u, R8(rgb + 1), R8(rgb + 2), R8(rgb + 3));
      if (sprite != 0)
        quad_b(c, sprite, 0xFFFFFFFF, 1, x, y, side, side, zero, zero, one, one, zero);
      // Advances only for a mark that is set, so marks close up to the left: with only marks 2 and
      // 5 set, they sit at offsets 0 and 34.
      offset = offset + 34.0f;
    }
    irq_check(c);
  }
}

// r3 table, r4 category, r5 highlighted row, r6 highlight time, r7 slide flag, f1 scroll s.
GUEST_FN(80036ADC, 2208, draw2d::texture_panel_draw) {
  uint32_t table = c->r[3] & 0xFF, hl_row = c->r[5] & 0xFF, hl_time = c->r[6] & 0xFF;
  int32_t category = int32_t(c->r[4]);
  bool slide = int8_t(c->r[7]) != 0;
  float s = float(c->f[1][0]);
  // The unsigned cast rejects negative categories too, as -1 becomes 0xFFFFFFFF. The record
  // address and the label slot lookup further down both depend on these bounds.
  if (R32(draw2d::kTexturePanelInstance) == 0 || table >= draw2d::kNameRecordTables ||
      uint32_t(category) >= draw2d::kNameRecordCategories)
    return;
  float vw = W(), vh = H(), zero = K(draw2d::kImgBoardZero), one = K(draw2d::kImgBoardOne);
  uint32_t band = panel_slot(tp::kBackground);
  // While the scroll value is positive, only the background is drawn, stretched over the whole
  // view; rows, title and labels appear once it reaches zero or less.
  if (s > zero) {
    if (band != 0) {
      // The source width is taken from texture_height and the source height from half of
      // texture_width.
      uint32_t sw = draw2d::texture_height(c, band);
      uint32_t sh = draw2d::texture_width(c, band) >> 1;
      quad_i(c, true, 0, 0, RS32(flow::kViewWidthPx), RS32(flow::kViewHeightPx), band, 0, 0,
             int32_t(sw), sh, 255, 0, zero);
    }
    return;
  }
  GuestFrame fr(c, 48);
  // The frame holds three cell bytes at its start and a text buffer at 16, which leaves 32 bytes
  // for each formatted value and for the full title with its terminator.
  uint32_t cls = fr.at(0), buf = fr.at(16);
  pools::grid_cell_from_code(c, table, cls, cls + 1, cls + 2);
  bool final_table = R8(cls) != 0;
  uint32_t group = R8(cls + 1), stage = R8(cls + 2);
  // Records are laid out by table, then category, then row. With 72-byte records, row 3 starts 216
  // bytes after this address.
  uint32_t rows = draw2d::kNameRecordBlock + draw2d::kNameRecordTableStride * table +
                  draw2d::kNameRecordCategoryStride * uint32_t(category);

  // The texture start depends on the scroll value, so the background pattern shifts as the rows
  // move.
  if (band != 0)
    quad_b(c, band, 0xFFFFFFFF, 0, zero, K(draw2d::kImgBoardBandEdge) * vh, vw,
           K(draw2d::kImgBoardBandH) * vh, zero,
           K(draw2d::kImgBoardHalf) * (K(draw2d::kImgBoardBandEdge) - s), one,
           K(draw2d::kImgBoardBandT1), zero);

  // Row centres are kept as fractions of the view height. The step at the end of the loop is the
  // same factor the row function uses for its height, so at a size factor of one the rows meet
  // without gaps.
  float y = K(draw2d::kImgBoardFirstRowY) + s;
  for (uint32_t r = 0; r < draw2d::kNameRecordRows; ++r) {
    uint32_t rec = rows + nr::kSize * r;
    switch (category) {
      case 0:
        crt::format_into_buffer(c, buf, draw2d::kImgPanelFmtInt, R32(rec + nr::kScore));
        break;
      case 1:
        crt::format_into_buffer(c, buf, draw2d::kImgPanelFmtInt, R32(rec + nr::kValue1));
        break;
      case 3:
        crt::format_into_buffer(c, buf, draw2d::kImgPanelFmtInt, uint32_t(R16(rec + nr::kValue3)));
        break;
      default: {
        uint32_t a = R32(rec + nr::kCounterA), b = R32(rec + nr::kCounterB);
        float ratio = zero;
        // Requiring b < a prevents both a division by zero and an unsigned wrap in a - b. With a =
        // 100, b = 20 and 40 hits in all, the ratio is 40 / 80 times the scale constant; in other
        // cases the text shows zero.
        if (a != 0 && b < a) {
          int32_t hits =
              int32_t(R16(rec + nr::kHits0)) + R16(rec + nr::kHits1) + R16(rec + nr::kHits2);
          ratio = (float(hits) * K(draw2d::kImgBoardRatioScale)) / float(double(a - b));
        }
        crt::format_into_buffer(c, buf, draw2d::kImgPanelFmtFloat, double(ratio));
      }
    }
    bool draw = true;
    float d = zero;
    uint32_t p = 0;
    // The highlighted row counts from 0, while the printed rank is r + 1. A number past the last
    // row highlights nothing.
    if (r == hl_row) {
      // The row stays hidden while its time is above 180. From there its sideways offset shrinks
      // with the time, and at 0 it sits in line with the other rows.
      if (hl_time > 180) {
        draw = false;
      } else {
        d = float(int32_t(hl_time)) / K(draw2d::kImgBoardSlideDiv);
        if (slide) d = d * K(draw2d::kImgBoardSlideScale);
        // The phase byte persists between calls and gains 5 per drawn highlight, wrapping at 256.
        // Folding it gives a triangle wave: phase 100 gives 200, 127 and 128 both give 254, 200
        // gives 110 and 255 gives 0.
        uint32_t phase = (R8(draw2d::kTexturePanelPulse) + 5) & 0xFF;
        W8(draw2d::kTexturePanelPulse, phase);
        p = 2 * (phase < 128 ? phase : 255 - phase);
      }
    }
    // The record address also serves as the name pointer, so the name is read from the start of
    // the record.
    if (draw)
      draw2d::texture_panel_row_draw(c, r + 1, rec, rec, int32_t(RS8(rec + nr::kMarker)), buf,
                                     category, p, vw * (K(draw2d::kImgBoardHalf) + d), vh * y, one,
                                     K(draw2d::kImgBoardHalf) + d);
    y = y + K(draw2d::kImgBoardRowH);
    irq_check(c);
  }

  // The rows are sent out here, before the heading is queued, so that the bands and title below
  // cover rows that have scrolled up beneath them.
  draw2d::draw2d_flush(c, 0);
  draw2d::overlay2d_draw(c);

  // Three strips with falling colour levels form the heading; the second starts where the first
  // ends. Layout constants are reused for unrelated things: kImgBoardValueY places the third
  // strip, the digits within a row and the label's x, so changing it moves all three.
  struct Band {
    uint32_t colour;
    float y, h, t0, t1;
  } bands[3] = {
      {0xFFFFFFFF, zero, K(draw2d::kImgBoardBandEdge) * vh, K(draw2d::kImgBoardBand1T0),
       K(draw2d::kImgBoardBand1T1)},
      {0xA9A9A9A9, K(draw2d::kImgBoardBandEdge) * vh, K(draw2d::kImgBoardBandLowH) * vh,
       K(draw2d::kImgBoardBand1T1), K(draw2d::kImgBoardBandLowT1)},
      {0x54545454, K(draw2d::kImgBoardValueY) * vh, K(draw2d::kImgBoardBandLowH) * vh,
       K(draw2d::kImgBoardBand3T0), K(draw2d::kImgBoardBandLowT1)},
  };
  if (band != 0)
    for (const Band& b : bands)
      quad_b(c, band, b.colour, 0, zero, b.y, vw, b.h, zero, b.t0, one, b.t1, zero);

  uint32_t title, colour;
  // The value 255 sends a final table to the default case, as does any group above 3. The colour
  // chosen here tints the title plate; the title text itself is always 0xFFFFFFFF.
  switch (final_table ? 255 : group) {
    case 0:
      title = draw2d::kImgPanelTitleGroup0, colour = 0xFFFFFF00;
      break;
    case 1:
      title = draw2d::kImgPanelTitleGroup1, colour = 0xFF4090FF;
      break;
    case 2:
      title = draw2d::kImgPanelTitleGroup2, colour = 0xFF00FF00;
      break;
    case 3:
      title = draw2d::kImgPanelTitleGroup3, colour = 0xFFFF5050;
      break;
    default:
      title = draw2d::kImgPanelTitleFinal, colour = 0xFFFFFFFF;
      break;
  }
  // The copy must come first, because the buffer still holds the last row's value text. Group 0
  // and final tables show the bare title; the others add a separator and the stage name found by
  // group and stage.
  crt::strcpy(c, buf, title);
  if (!final_table && group != 0) {
    crt::string_append(c, buf, draw2d::kImgPanelSeparator);
    crt::string_append(c, buf,
                       draw2d::kImgStageNames + draw2d::kStageNameGroupSize * group +
                           draw2d::kStageNameSize * stage);
  }
  int32_t width = text::screen_text_width(c, buf, kBoardFont);
  float fw = float(width), scale = K(draw2d::kImgBoardTitleScale);
  // A title that would reach the allowed share of the view is scaled to fill exactly that share:
  // with a limit of 320 and a width of 400 the scale is 0.8.
  if (K(draw2d::kImgBoardTitleScale) * fw >= K(draw2d::kImgBoardTitleShare) * vw)
    scale = (K(draw2d::kImgBoardTitleShare) * vw) / fw;
  text::screen_printf(c, kBoardFont, 0xFFFFFFFFu, 21u, buf, K(draw2d::kImgBoardHalf) * vw,
                      K(draw2d::kImgBoardTitleY) * vh, scale, zero);

  float plate_y = K(draw2d::kImgBoardPlateY);
  uint32_t plate = panel_slot(tp::kTitle);
  if (plate != 0 && K(draw2d::kImgBoardPlateYMin) <= plate_y && plate_y <= one) {
    int32_t x0 = fctiwz(c, K(draw2d::kImgBoardPlateX) * vw), y0 = fctiwz(c, plate_y * vh);
    // Despite their names, x1 and y1 are passed as the rectangle's width and height, not as its
    // far corner. Each is truncated to whole pixels.
    int32_t x1 = fctiwz(c, K(draw2d::kImgBoardValueX) * vw),
            y1 = fctiwz(c, K(draw2d::kImgBoardPlateY1) * vh);
    uint32_t sw = draw2d::texture_height(c, plate);
    uint32_t sh = draw2d::texture_width(c, plate);
    quad_i(c, false, x0, y0, x1, y1, plate, 0, 0, int32_t(sw), sh, colour, 0, zero);
  }
  float emblem_y = K(draw2d::kImgBoardEmblemY);
  uint32_t emblem = panel_slot(tp::kEmblem);
  // Drawn with blend byte 1, and placed vertically relative to the plate: moving plate_y down
  // moves the emblem up by the same amount.
  if (emblem != 0 && K(draw2d::kImgBoardEmblemX) <= emblem_y && emblem_y <= one)
    quad_b(c, emblem, 0xFFFFFFFF, 1, K(draw2d::kImgBoardEmblemX) * vw, (emblem_y - plate_y) * vh,
           K(draw2d::kImgBoardEmblemW) * vw, K(draw2d::kImgBoardEmblemH) * vh,
           K(draw2d::kImgBoardBandLowH), K(draw2d::kImgBoardBandLowH), K(draw2d::kImgBoardEmblemS1),
           K(draw2d::kImgBoardEmblemS1), zero);
  // The label of each category.
  static constexpr uint32_t kLabelSlot[4] = {tp::kLabelCat0, tp::kLabelCat1, tp::kLabelCat2,
                                             tp::kLabelCat3};
  // The label textures are not stored in category order, which is why the slot goes through
  // kLabelSlot rather than being computed from the category.
  float label_y = K(draw2d::kImgBoardLabelY);
  uint32_t label = panel_slot(kLabelSlot[category]);
  if (label != 0 && K(draw2d::kImgBoardLabelYMin) <= label_y && label_y <= one)
    quad_b(c, label, 0xFFFFFFFF, 0, K(draw2d::kImgBoardValueY) * vw, label_y * vh,
           K(draw2d::kImgBoardLabelW) * vw, K(draw2d::kImgBoardTextRow) * vh, zero, zero, one, one,
           zero);
}
