// Texture panel and ranking board: loads the eleven board textures once, and draws one frame of a
// ranking table (band, ten rows with plates, ranks, names, values and marks, title, emblem and
// category label) from the rows of name_record_block.
#include "game/draw2d/ranking_board.h"

#include "game/draw2d/screen_lists.h"
#include "game/flow/view_setup.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kMemAlloc = 0x80049AD0, kMemFree = 0x80049B68, kMemset = 0x8000443C;
constexpr uint32_t kSprintf = 0x800E2384, kStrcpy = 0x800E3960, kStrcat = 0x800E3A64,
                   kStrtol = 0x800E5B88;
constexpr uint32_t kTextureLoad = 0x80037780, kTextureRelease = 0x80038594,
                   kTextureHeight = 0x80037D50, kTextureWidth = 0x80037DEC;
constexpr uint32_t kQuad2dAddColour = 0x8001890C, kQuad2dAdd = 0x80018964, kQuad2dAddB = 0x80018D88,
                   kQuad2dAddComposite = 0x80019388, kDraw2dFlush = 0x80017D40;
constexpr uint32_t kScreenQuadAdd = 0x80032EB8, kOverlay2dDraw = 0x800336D8;
constexpr uint32_t kScreenPrintf = 0x800A8934, kScreenTextWidth = 0x800A8B74,
                   kScreenFontGetA = 0x800A8A90, kScreenFontGetB = 0x800A8AB8,
                   kScreenFontGetC = 0x800A8AE0;
constexpr uint32_t kCharCodeClassify = 0x80035A98, kColourFromRgbBytes = 0x8009C36C;
constexpr uint32_t kTextDraw = 0x80036128, kRowDraw = 0x80036430, kMarksDraw = 0x80036834;

constexpr uint32_t kBoardFont = 4;
constexpr uint32_t kFmtInt = 0x8019183D, kFmtFloat = 0x80191840, kFmtChar = 0x8019183A;
constexpr uint32_t kSeparator = 0x80191879, kStageNames = 0x801915B8;
constexpr uint32_t kMarkQuadTable = 0x801B53D0, kMarkColourTable = 0x801B5CD8;

// Texture names of the eleven slots.
constexpr uint32_t kSlotNames[texture_panel::slots] = {
    0x80191735, 0x8019174C, 0x80191765, 0x8019177F, 0x80191796, 0x801917A9,
    0x801917C3, 0x801917DC, 0x801917F5, 0x8019180C, 0x80191823};

inline float K(uint32_t a) { return RF32(a); }
inline float W() { return RF32(flow::kViewWidth); }
inline float H() { return RF32(flow::kViewHeight); }

uint32_t panel_slot(uint32_t slot) {
  uint32_t p = R32(texture_panel_instance);
  return p != 0 ? R32(p + 4 * slot) : 0;
}

// quad2d_add_b with its rotation on the stack.
void quad_b(Ctx* c, uint32_t tex, uint32_t colour, uint32_t blend, float x, float y, float w,
            float h, float s0, float t0, float ds, float dt, float rotation) {
  GuestFrame fr(c, 8);
  WF32(fr.at(0), rotation);
  call(c, kQuad2dAddB, tex, colour, blend, x, y, w, h, s0, t0, ds, dt);
}

// quad2d_add / quad2d_add_colour: integer rectangle and source, stack words sh, colour, blend.
void quad_i(Ctx* c, uint32_t fn, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tex,
            int32_t sx, int32_t sy, int32_t sw, uint32_t sh, uint32_t colour, uint32_t blend,
            float rotation) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), sh);
  W32(fr.at(4), colour);
  W32(fr.at(8), blend);
  call(c, fn, x, y, w, h, tex, sx, sy, sw, rotation);
}

float font_a(Ctx* c) { return call<float>(c, kScreenFontGetA, kBoardFont); }
float font_b(Ctx* c) { return call<float>(c, kScreenFontGetB, kBoardFont); }
int32_t font_c(Ctx* c, uint32_t ch) {
  return int32_t(call<uint32_t>(c, kScreenFontGetC, ch, kBoardFont));
}

// Width of up to 8 characters: lower-case letters take a fixed advance.
float text_measure(Ctx* c, uint32_t name, float scale, bool underscore) {
  int32_t lower = fctiw(c, K(0x8038A298) * scale * font_a(c), true);
  float total = 0.0f;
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
  if (underscore) total += float(font_c(c, 0x5F)) * scale;
  return total;
}
}  // namespace

GUEST_FN(80035E68, 568, draw2d::texture_panel_create) {
  if (R32(texture_panel_instance) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t p = call<uint32_t>(c, kMemAlloc, texture_panel::size, texture_panel::heap_category);
  W32(texture_panel_instance, p);
  if (p == 0) {
    c->r[3] = 0;
    return;
  }
  call(c, kMemset, p, 0, texture_panel::size);
  for (uint32_t i = 0; i < texture_panel::slots; ++i)
    W32(p + 4 * i, call<uint32_t>(c, kTextureLoad, kSlotNames[i], 0, 0, 0));
  c->r[3] = 1;
}

GUEST_FN(800360A0, 136, draw2d::texture_panel_destroy) {
  uint32_t p = R32(texture_panel_instance);
  if (p == 0) return;
  for (uint32_t i = 0; i < texture_panel::slots; ++i) {
    uint32_t h = R32(p + 4 * i);
    if (h != 0) call(c, kTextureRelease, h);
    irq_check(c);
  }
  call(c, kMemFree, p, texture_panel::heap_category);
  W32(texture_panel_instance, 0);
}

// r3 name, r4 colour, r5 centre flag, r6 underscore flag, f1 x, f2 y, f3 scale, f4 maximum width.
GUEST_FN(80036128, 776, draw2d::texture_panel_text_draw) {
  uint32_t name = c->r[3], colour = c->r[4];
  bool centre = (c->r[5] & 0xFF) != 0, underscore = (c->r[6] & 0xFF) != 0;
  float x = float(c->f[1][0]), y = float(c->f[2][0]), scale = float(c->f[3][0]),
        max = float(c->f[4][0]);
  float total = text_measure(c, name, scale, underscore);
  if (max > 0.0f && max < total) {
    scale = scale * (max / total);
    total = text_measure(c, name, scale, underscore);
  }
  if (centre) {
    x = x - K(0x8038A2A0) * total;
    y = y - font_a(c) * scale;
  }
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t ch = R8(name + i);
    if (ch == 0) break;
    if (ch == ' ') {
      x = x + font_b(c) * scale * K(0x8038A2A0);
    } else {
      call_variadic(c, kScreenPrintf, kBoardFont, colour, 16, kFmtChar, ch, x, y, scale,
                    K(0x8038A280));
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
  if (rec == 0 || text == 0 || R32(texture_panel_instance) == 0) return;
  float vw = W(), vh = H();
  float w = K(0x8038A2A4) * vw * k, h = K(0x8038A2A8) * vh * k;
  float left = x - K(0x8038A2A0) * w, top = y - K(0x8038A2A0) * h;
  if (!(top <= vh && top + h >= K(0x8038A2AC) * vh)) return;
  float zero = K(0x8038A280), one = K(0x8038A2B0);

  uint32_t plate = panel_slot(marker == 0 ? texture_panel::plate : texture_panel::plate_marked);
  if (plate != 0) {
    quad_b(c, plate, 0xFFFFFFFF, 0, left, top, w, h, zero, zero, one, one, zero);
    if (pulse != 0)
      quad_b(c, plate, pulse * 0x01010101u, 1, left, top, w, h, zero, zero, one, one, zero);
  }
  float text_y = y + K(0x8038A2B4) * h;
  call_variadic(c, kScreenPrintf, kBoardFont, marker == 0 ? 0xFFFFFFFFu : 0xFFFFFF40u, 21, kFmtInt,
                rank, left + K(0x8038A2BC) * w, text_y - K(0x8038A2C0), K(0x8038A2B8) * k, zero);
  uint32_t colour = marker == 0 ? 0xFFFFFF40u : 0xFFFFFFFFu;
  if (pulse != 0) colour |= pulse;
  call(c, kTextDraw, name, colour, 1, 0, left + K(0x8038A2C4) * w, text_y, K(0x8038A2B8) * k,
       K(0x8038A2C8) * k);
  if (category == 2) {
    int32_t width = int32_t(call<uint32_t>(c, kScreenTextWidth, text, kBoardFont));
    float scale = width > 184 ? K(0x8038A2DC) / float(width) : K(0x8038A2E0);
    call_variadic(c, kScreenPrintf, kBoardFont, colour, 21, text, left + K(0x8038A2E4) * w, text_y,
                  scale * k, zero);
  } else if (uint32_t digits = panel_slot(texture_panel::digits); digits != 0) {
    uint32_t n = call<uint32_t>(c, kStrtol, text, 0, 10);
    call(c, kQuad2dAddComposite, n, digits, 7, 6, colour, 0, 1, left + K(0x8038A2CC) * w,
         top + K(0x8038A2D0) * h, K(0x8038A2D4) * w, K(0x8038A2D8) * h);
  }
  call(c, kMarksDraw, rec, x, y, k, left, top, w, h);
}

// r3 record, f1..f7 centre x, centre y, k, row left, row top, row width, row height.
GUEST_FN(80036834, 680, draw2d::texture_panel_marks_draw) {
  uint32_t rec = c->r[3];
  float k = float(c->f[3][0]), left = float(c->f[4][0]), top = float(c->f[5][0]),
        h = float(c->f[7][0]), w = float(c->f[6][0]);
  float zero = K(0x8038A280), one = K(0x8038A2B0);
  // A square mark of side c2F4 * h, starting c2EC * w into the row and c2F0 * h below its top;
  // marks are 34 units apart (scaled by k); the inner quad is inset by c2F8 of the side.
  float side = K(0x8038A2F4) * h;
  float inset = K(0x8038A2F8) * side;
  float y = top + K(0x8038A2F0) * h;
  float offset = 0.0f;
  for (uint32_t i = 1; i <= 16; ++i) {
    if (R8(rec + name_record::marks + i) != 0) {
      float x = left + K(0x8038A2EC) * w + offset * k;
      uint32_t q = kMarkQuadTable + 136 * i;
      uint32_t outer = R32(q + 128), inner = R32(q + 132);
      call(c, kScreenQuadAdd, outer, outer, x, y, side, side);
      call(c, kScreenQuadAdd, inner, inner, x + inset, y + inset, side - 2.0f * inset,
           side - 2.0f * inset);
      uint32_t rgb = kMarkColourTable + 4 * i;
      uint32_t sprite = panel_slot(texture_panel::mark);
      call(c, kColourFromRgbBytes, R8(rgb), R8(rgb + 1), R8(rgb + 2), R8(rgb + 3));
      if (sprite != 0)
        quad_b(c, sprite, 0xFFFFFFFF, 0, x, y, side, side, zero, zero, one, one, zero);
      call(c, kColourFromRgbBytes, 220, R8(rgb + 1), R8(rgb + 2), R8(rgb + 3));
      if (sprite != 0)
        quad_b(c, sprite, 0xFFFFFFFF, 1, x, y, side, side, zero, zero, one, one, zero);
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
  if (R32(texture_panel_instance) == 0 || table >= 11 || uint32_t(category) > 3) return;
  float vw = W(), vh = H(), zero = K(0x8038A280), one = K(0x8038A2B0);
  uint32_t band = panel_slot(texture_panel::background);
  if (s > zero) {
    if (band != 0) {
      uint32_t sw = call<uint32_t>(c, kTextureHeight, band);
      uint32_t sh = call<uint32_t>(c, kTextureWidth, band) >> 1;
      quad_i(c, kQuad2dAddColour, 0, 0, RS32(flow::kViewWidthPx), RS32(flow::kViewHeightPx), band,
             0, 0, int32_t(sw), sh, 255, 0, zero);
    }
    return;
  }
  GuestFrame fr(c, 48);
  uint32_t cls = fr.at(0), buf = fr.at(16);
  call(c, kCharCodeClassify, table, cls, cls + 1, cls + 2);
  bool final_table = R8(cls) != 0;
  uint32_t group = R8(cls + 1), stage = R8(cls + 2);
  uint32_t rows = name_record_block::addr + name_record_block::table_stride * table +
                  name_record_block::category_stride * uint32_t(category);

  if (band != 0)
    quad_b(c, band, 0xFFFFFFFF, 0, zero, K(0x8038A308) * vh, vw, K(0x8038A30C) * vh, zero,
           K(0x8038A2A0) * (K(0x8038A308) - s), one, K(0x8038A310), zero);

  float y = K(0x8038A314) + s;
  for (uint32_t r = 0; r < 10; ++r) {
    uint32_t rec = rows + name_record::size * r;
    switch (category) {
      case 0:
        call_variadic(c, kSprintf, buf, kFmtInt, R32(rec + name_record::score));
        break;
      case 1:
        call_variadic(c, kSprintf, buf, kFmtInt, R32(rec + name_record::value1));
        break;
      case 3:
        call_variadic(c, kSprintf, buf, kFmtInt, uint32_t(R16(rec + name_record::value3)));
        break;
      default: {
        uint32_t a = R32(rec + name_record::counter_a), b = R32(rec + name_record::counter_b);
        float ratio = zero;
        if (a != 0 && b < a) {
          int32_t hits = int32_t(R16(rec + name_record::hits0)) + R16(rec + name_record::hits1) +
                         R16(rec + name_record::hits2);
          ratio = (float(hits) * K(0x8038A284)) / float(double(a - b));
        }
        call_variadic(c, kSprintf, buf, kFmtFloat, double(ratio));
      }
    }
    bool draw = true;
    float d = zero;
    uint32_t p = 0;
    if (r == hl_row) {
      if (hl_time > 180) {
        draw = false;
      } else {
        d = float(int32_t(hl_time)) / K(0x8038A318);
        if (slide) d = d * K(0x8038A31C);
        uint32_t phase = (R8(texture_panel_pulse) + 5) & 0xFF;
        W8(texture_panel_pulse, phase);
        p = 2 * (phase < 128 ? phase : 255 - phase);
      }
    }
    if (draw)
      call(c, kRowDraw, r + 1, rec, rec, int32_t(RS8(rec + name_record::marker)), buf, category, p,
           vw * (K(0x8038A2A0) + d), vh * y, one, K(0x8038A2A0) + d);
    y = y + K(0x8038A2A8);
    irq_check(c);
  }

  call(c, kDraw2dFlush, 0);
  call(c, kOverlay2dDraw);

  struct Band {
    uint32_t colour;
    float y, h, t0, t1;
  } bands[3] = {
      {0xFFFFFFFF, zero, K(0x8038A308) * vh, K(0x8038A320), K(0x8038A324)},
      {0xA9A9A9A9, K(0x8038A308) * vh, K(0x8038A328) * vh, K(0x8038A324), K(0x8038A32C)},
      {0x54545454, K(0x8038A2D0) * vh, K(0x8038A328) * vh, K(0x8038A29C), K(0x8038A32C)},
  };
  if (band != 0)
    for (const Band& b : bands)
      quad_b(c, band, b.colour, 0, zero, b.y, vw, b.h, zero, b.t0, one, b.t1, zero);

  uint32_t title, colour;
  switch (final_table ? 255 : group) {
    case 0:
      title = 0x8019184A, colour = 0xFFFFFF00;
      break;
    case 1:
      title = 0x80191854, colour = 0xFF4090FF;
      break;
    case 2:
      title = 0x8019185C, colour = 0xFF00FF00;
      break;
    case 3:
      title = 0x80191863, colour = 0xFFFF5050;
      break;
    default:
      title = 0x8019186B, colour = 0xFFFFFFFF;
      break;
  }
  call(c, kStrcpy, buf, title);
  if (!final_table && group != 0) {
    call(c, kStrcat, buf, kSeparator);
    call(c, kStrcat, buf, kStageNames + 48 * group + 16 * stage);
  }
  int32_t width = int32_t(call<uint32_t>(c, kScreenTextWidth, buf, kBoardFont));
  float fw = float(width), scale = K(0x8038A330);
  if (K(0x8038A330) * fw >= K(0x8038A334) * vw) scale = (K(0x8038A334) * vw) / fw;
  call_variadic(c, kScreenPrintf, kBoardFont, 0xFFFFFFFFu, 21, buf, K(0x8038A2A0) * vw,
                K(0x8038A338) * vh, scale, zero);

  uint32_t plate = panel_slot(texture_panel::title);
  if (plate != 0 && K(0x8038A340) <= K(0x8038A33C) && K(0x8038A33C) <= one) {
    int32_t x0 = fctiw(c, K(0x8038A344) * vw, true), y0 = fctiw(c, K(0x8038A33C) * vh, true);
    int32_t x1 = fctiw(c, K(0x8038A2CC) * vw, true), y1 = fctiw(c, K(0x8038A348) * vh, true);
    uint32_t sw = call<uint32_t>(c, kTextureHeight, plate);
    uint32_t sh = call<uint32_t>(c, kTextureWidth, plate);
    quad_i(c, kQuad2dAdd, x0, y0, x1, y1, plate, 0, 0, int32_t(sw), sh, colour, 0, zero);
  }
  uint32_t emblem = panel_slot(texture_panel::emblem);
  if (emblem != 0 && K(0x8038A350) <= K(0x8038A34C) && K(0x8038A34C) <= one)
    quad_b(c, emblem, 0xFFFFFFFF, 1, K(0x8038A350) * vw, (K(0x8038A34C) - K(0x8038A33C)) * vh,
           K(0x8038A354) * vw, K(0x8038A358) * vh, K(0x8038A328), K(0x8038A328), K(0x8038A35C),
           K(0x8038A35C), zero);
  static constexpr uint32_t kLabelSlot[4] = {texture_panel::label_cat0, texture_panel::label_cat1,
                                             texture_panel::label_cat2, texture_panel::label_cat3};
  uint32_t label = panel_slot(kLabelSlot[category]);
  if (label != 0 && K(0x8038A364) <= K(0x8038A360) && K(0x8038A360) <= one)
    quad_b(c, label, 0xFFFFFFFF, 0, K(0x8038A2D0) * vw, K(0x8038A360) * vh, K(0x8038A368) * vw,
           K(0x8038A2B4) * vh, zero, zero, one, one, zero);
}
