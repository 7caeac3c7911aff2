// Bitmap-font text: measuring, word wrap and drawing over the glyph lookup.
//
// Strings are read from a copy in a 256-byte buffer of the routine's frame, as the game reads
// them. The buffer (and two bytes after it) is cleared first and a string that would not fit
// is cut at 255 bytes, so no reading runs past the copy and no store lands outside it; a
// measure count outside the buffer is ignored. A character that a font cannot read (an encoding
// of 4 and above) steps one byte, so no string loops forever.
#include "game/text/bitmap_text.h"

#include "game/system/memory.h"
#include "game/text/font_archive.h"
#include "game/text/glyphs.h"
#include "runtime/gather_port.h"
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/crt/format.h"
#include "sdk/gx/gx.h"

namespace {
namespace bf = text::bitmap_font;
namespace gi = text::font_glyph_info;
namespace fm = text::font_metrics;

constexpr int32_t kHeapCategory = 4;
constexpr uint32_t kCopyBytes = text::kTextCopySize + 2;  // the copy and its zero guard
constexpr uint32_t kLineFeed = 10;

uint32_t bounded_length(uint32_t s, uint32_t max) {
  uint32_t n = 0;
  while (n < max && R8(s + n)) ++n;
  return n;
}

// The length of the copy format's text for the string, measured on the host: the guest
// formatter has no size limit. Its argument is in r5 as the formatter's call passes it.
size_t formatted_length(Ctx* c, uint32_t s) {
  c->r[5] = s;
  set_cr_bit(c, 6, false);
  VarArgs args = VarArgs::from_call(c, 2);
  char scratch[text::kTextCopySize];
  return crt_format_bounded(c, text::kTextCopyFormat, args, scratch, sizeof scratch);
}

// The string's copy at buf (kCopyBytes of the caller's frame): formatted when the text fits
// with its terminator, else the string itself cut at 255 bytes (a string of 256 bytes or more
// is not formatted).
void copy_string(Ctx* c, uint32_t buf, uint32_t s) {
  mem_fill(buf, 0, kCopyBytes);
  const uint32_t n = bounded_length(s, text::kTextCopySize);
  if (n < text::kTextCopySize && formatted_length(c, s) < text::kTextCopySize)
    crt::format_into_buffer(c, buf, text::kTextCopyFormat, s);
  else
    crt::memcpy(c, buf, s, std::min(n, text::kTextCopySize - 1));
}

// The next character's glyph into rec; the string after it (at least one byte on).
uint32_t next_glyph(Ctx* c, uint32_t obj, uint32_t p, uint32_t rec) {
  const uint32_t q = text::font_find_glyph(c, obj, p, rec);
  return q == p ? p + 1 : q;
}

float glyph_advance(uint32_t rec, float scale) { return float(R8(rec + gi::kAdvance)) * scale; }

// 1 + the line feeds of the string.
int32_t line_count(Ctx* c, uint32_t s) {
  int32_t lines = 1;
  for (uint32_t p = s; R8(p) != 0;) {
    const uint32_t lf = crt::strchr(c, p, int32_t(kLineFeed));
    if (!lf) break;
    ++lines;
    p = lf + 1;
  }
  return lines;
}

int32_t line_feed(uint32_t metrics) { return int8_t(R8(metrics + fm::kLineFeed)); }

void vertex(float x, float y, float z, const uint8_t rgba[4], uint32_t s, uint32_t t) {
  W32(kGatherPort, std::bit_cast<uint32_t>(x));
  W32(kGatherPort, std::bit_cast<uint32_t>(y));
  W32(kGatherPort, std::bit_cast<uint32_t>(z));
  for (int k = 0; k < 4; ++k) W8(kGatherPort, rgba[k]);
  W16(kGatherPort, s);
  W16(kGatherPort, t);
}

// Texture coordinates in 1/32768 of the sheet (an unsigned division, cut to 16 bits).
uint32_t tex_coord(uint32_t pixels, uint32_t size) {
  return size ? ((pixels * 32768u) / size) & 0xFFFF : 0;
}
}  // namespace

GUEST_FN(800458C4, 264, text::font_select) {
  const uint32_t font = c->r[3], name = c->r[4];
  const int32_t language = int32_t(c->r[5]);
  if (name) crt::strlen(c, name);
  const uint32_t size = text::font_res_find_block(c, text::kFontArchive);
  // A refused archive or a failed allocation leaves the font without an object.
  uint32_t obj = size ? sys::mem_alloc_align32(c, size, kHeapCategory) : 0;
  if (size && !obj) log_line("font", "no memory for a font object of %u bytes", size);
  W32(font + bf::kObject, obj);
  if (obj) {
    text::font_res_load(c, obj, text::kFontArchive);
    cache::DCFlushRange(c, obj, size);
  }
  const uint32_t encoding =
      language == text::kShiftJisLanguage ? text::kEncodingShiftJis : text::kEncodingCodePage;
  W32(font + bf::kEncoding, encoding);
  if (obj) text::font_set_flag(c, obj, encoding);
  c->r[3] = font;
}

GUEST_FN(800459CC, 100, text::text_free) {
  const uint32_t font = c->r[3];
  const int16_t flag = int16_t(c->r[4]);
  if (!font) {
    c->r[3] = 0;
    return;
  }
  if (const uint32_t obj = R32(font + bf::kObject)) sys::mem_free_alt(c, obj, kHeapCategory);
  if (flag > 0) sys::mem_free(c, font, kHeapCategory);
  c->r[3] = font;
}

GUEST_FN(80045A30, 36, text::text_alloc) { c->r[3] = sys::mem_alloc(c, c->r[3], kHeapCategory); }

GUEST_FN(80045A54, 404, text::text_measure) {
  const uint32_t obj = R32(c->r[3] + bf::kObject), s = c->r[4], count = c->r[5];
  const float scale = float(c->f[1][0]), advance = float(c->f[2][0]);
  GuestFrame frame(c, kCopyBytes + 2 + gi::kSize);
  const uint32_t buf = frame.at(0), rec = frame.at(kCopyBytes + 2);
  copy_string(c, buf, s);
  if (count < text::kTextCopySize) W8(buf + count, 0);  // -1 (and any count past the copy): all
  const float origin = RF32(text::kBtOrigin);
  float widest = origin;
  uint32_t p = buf;
  while (R8(p) != 0) {
    float line = origin;
    while (R8(p) != kLineFeed && R8(p) != 0) {
      irq_check(c);
      p = next_glyph(c, obj, p, rec);
      line += advance > origin ? advance : glyph_advance(rec, scale);
    }
    if (line > widest) widest = line;
    if (R8(p) == kLineFeed) ++p;
  }
  ret_f1(c, widest);
}

GUEST_FN(80045BE8, 204, text::text_char_metrics) {
  const uint32_t obj = R32(c->r[3] + bf::kObject), s = c->r[4];
  const float scale = float(c->f[1][0]);
  const int32_t lines = line_count(c, s);
  GuestFrame frame(c, fm::kSize);
  text::font_get_metrics(c, obj, frame.at());
  ret_f1(c, sgl_mul(double(line_feed(frame.at()) * lines), double(scale)));
}

GUEST_FN(80045CB4, 388, text::text_layout) {
  const uint32_t font = c->r[3];
  uint32_t out = c->r[4], src = c->r[5];
  const int32_t max_chars = int32_t(c->r[6]), max_width = int32_t(c->r[7]);
  const float scale = float(c->f[1][0]), advance = float(c->f[2][0]);
  if (max_chars == -1 && max_width == -1) return;
  uint32_t line_start = src;
  int32_t count = 0;
  for (;; ++src, ++out) {
    irq_check(c);
    const uint32_t ch = R8(src);
    if (ch == 0) break;
    W8(out, ch);
    ++count;
    bool brk = ch == kLineFeed;
    if (ch == ' ' || ch == '\t') {
      if (max_chars != -1 && count > max_chars) brk = true;
      if (max_width != -1 && text::text_measure(c, font, line_start, int32_t(src - line_start),
                                                scale, advance) > float(max_width))
        brk = true;
    }
    if (brk) {
      W8(out, kLineFeed);
      count = 0;
      line_start = src + 1;
    }
  }
  W8(out, 0);
}

GUEST_FN(80045E38, 1452, text::text_draw) {
  const uint32_t font = c->r[3], s = c->r[4], centre_x = c->r[5], centre_y = c->r[6];
  const uint8_t rgba[4] = {uint8_t(c->r[7]), uint8_t(c->r[8]), uint8_t(c->r[9]), uint8_t(c->r[10])};
  const float x = float(c->f[1][0]), z = float(c->f[3][0]);
  const float sx = float(c->f[4][0]), sy = float(c->f[5][0]), advance = float(c->f[6][0]);
  float y = float(c->f[2][0]);
  const uint32_t obj = R32(font + bf::kObject);
  GuestFrame frame(c, kCopyBytes + 2 + gi::kSize + fm::kSize + 2 + kGxTexObjSize + 4);
  const uint32_t buf = frame.at(0), rec = frame.at(kCopyBytes + 2);
  const uint32_t metrics = rec + gi::kSize, tex = metrics + fm::kSize + 2;
  const uint32_t colour = tex + kGxTexObjSize;

  gx::GXSetNumChans(c, 1u);
  gx::gx_set_tex_gen_count(c, 1u);
  hle_gx_set_tex_coord_gen(0, 1, 4, 60, 0, 125);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  gx::GXSetTevColorIn(c, 0u, 10u, 15u, 15u, 15u);
  hle_GXSetTevAlphaIn(0, 7, 4, 5, 7);
  hle_GXSetTevColorOp(0, 0, 0, 0, 1, 0);
  hle_GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
  gx::GXSetNumIndStages(c, 0u);
  hle_GXSetTevDirect(0);
  gx::GXSetBlendMode(c, 1u, 4u, 5u, 15u);
  gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrPos), 1u, 4u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrClr0), 1u, 5u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrTex0), 1u, 2u, 15u);
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_vertex_descriptor(c, uint32_t(kGxAttrPos), 1u);
  gx::gx_set_vertex_descriptor(c, uint32_t(kGxAttrClr0), 1u);
  gx::gx_set_vertex_descriptor(c, uint32_t(kGxAttrTex0), 1u);
  for (int k = 0; k < 4; ++k) W8(colour + uint32_t(k), rgba[k]);
  gx::GXSetChanMatColor(c, 4u, colour);

  const float origin = RF32(text::kBtOrigin), centre = RF32(text::kBtCentre);
  if (centre_y) {
    const int32_t lines = line_count(c, s);
    text::font_get_metrics(c, obj, metrics);
    const float h = sgl_mul(double(lines * line_feed(metrics)), double(sy));
    y = y - centre * h;
  }
  const bool utf16 = text::font_get_flag(c, obj) == text::kEncodingUtf16;
  text::font_get_metrics(c, obj, metrics);
  copy_string(c, buf, s);
  bool sheet_loaded = false;
  uint32_t last_sheet = 0;
  for (uint32_t token = hle_strtok(buf, text::kTextLineDelimiters); token;
       token = hle_strtok(0, text::kTextLineDelimiters)) {
    float pen = x;
    if (centre_x) {
      const float width = text::text_measure(c, font, token, -1, sx, advance);
      pen = sgl_sub(x, RF64(text::kBtCentreLine) * double(width));
    }
    for (uint32_t p = token; R8(p) != 0 || (utf16 && R8(p + 1) != 0);) {
      irq_check(c);
      const uint32_t next = next_glyph(c, obj, p, rec);
      const uint32_t sheet = R32(rec + gi::kSheet);
      const float glyph_adv = glyph_advance(rec, sx);
      if (sheet) {  // an empty glyph (no font, no sheet) draws nothing
        if (!sheet_loaded || sheet != last_sheet) {
          hle_GXInitTexObj(tex, sheet, R16(rec + gi::kSheetWidth), R16(rec + gi::kSheetHeight),
                           R32(rec + gi::kFormat), 0, 0, 0);
          hle_GXInitTexObjLOD(tex, 1, 1, origin, origin, origin, 0, 0, 0);
          gx::gx_load_texture_object(c, tex, 0u);
          sheet_loaded = true;
          last_sheet = sheet;
        }
        const float offset = advance > origin ? (advance - glyph_adv) * centre : origin;
        text::text_emit_glyphs(c, obj, rec, next, rgba[0], rgba[1], rgba[2], rgba[3], pen + offset,
                               y, z, sx, sy);
      }
      pen += advance > origin ? advance : glyph_adv;
      p = next;
    }
    y += float(line_feed(metrics));
  }
}

GUEST_FN(800463E4, 808, text::text_emit_glyphs) {
  const uint32_t g = c->r[4];
  const uint8_t rgba[4] = {uint8_t(c->r[6]), uint8_t(c->r[7]), uint8_t(c->r[8]), uint8_t(c->r[9])};
  const float x = float(c->f[1][0]), y = float(c->f[2][0]), z = float(c->f[3][0]);
  const float sx = float(c->f[4][0]), sy = float(c->f[5][0]);
  const uint32_t cell_x = R16(g + gi::kCellX), cell_y = R16(g + gi::kCellY);
  const uint32_t width = R8(g + gi::kWidth), height = R8(g + gi::kCellHeight);
  const uint32_t sheet_w = R16(g + gi::kSheetWidth), sheet_h = R16(g + gi::kSheetHeight);
  const uint32_t s0 = tex_coord(cell_x, sheet_w), s1 = tex_coord(cell_x + width, sheet_w);
  const uint32_t t0 = tex_coord(cell_y, sheet_h), t1 = tex_coord(cell_y + height, sheet_h);
  const float x0 = x + float(int8_t(R8(g + gi::kLeft))) * sx;
  const float x1 = x0 + float(width) * sx;
  const float y0 = y, y1 = y + float(height) * sy;
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, 4u);
  vertex(x0, y0, z, rgba, s0, t0);
  vertex(x1, y0, z, rgba, s1, t0);
  vertex(x1, y1, z, rgba, s1, t1);
  vertex(x0, y1, z, rgba, s0, t1);
}
