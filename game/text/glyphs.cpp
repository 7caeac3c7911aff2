// Glyph lookup and font metrics. Choices where the format leaves them open: a four-byte UTF-8
// sequence reads as code 0, like the other sequences a 16-bit code cannot hold; a glyph whose
// sheet is not loaded, when the alternate glyph's sheet is not loaded either, is an empty glyph.
// A sheet index past the file's sheets counts as a sheet not loaded.
#include "game/text/glyphs.h"

#include "game/text/font_archive.h"
#include "runtime/guest.h"
#include "sdk/char_code/char_code.h"

namespace {
namespace fi = text::font_info_block;
namespace gs = text::glyph_sheet_block;
namespace cw = text::char_width_block;
namespace cm = text::code_map_block;
namespace fo = text::font_res_object;
namespace ld = text::font_res_loader;
namespace gi = text::font_glyph_info;
namespace fm = text::font_metrics;

// Returns 0 both for a null object and for one whose load failed, so callers need only this one
// test for a font without glyphs.
uint32_t font_info(uint32_t obj) { return obj ? R32(obj + fo::kFontInfo) : 0; }

// The gap 0xA0 to 0xDF holds the single-byte characters of Shift-JIS, such as half-width katakana,
// so those bytes never start a pair.
bool lead_byte(uint32_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool trail_byte(uint32_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
}  // namespace

// The code must already lie within the map's first to last range, as font_find_glyph checks.
// Nothing here tests it, and a code outside would index outside the table. An unknown method
// leaves the result at 0xFFFF.
GUEST_FN(80169E18, 216, text::font_code_map_lookup) {
  const uint32_t map = c->r[3], code = c->r[4] & 0xFFFF, first = R16(map + cm::kFirst);
  uint32_t glyph = text::kSheetNotLoaded;
  switch (R16(map + cm::kMethod)) {
    case cm::kDirect:
      // The data word is the glyph of the first code: with first 0x20 and data word 5, code 0x41
      // gives glyph 0x26.
      glyph = (R16(map + cm::kData) + code - first) & 0xFFFF;
      break;
    case cm::kTable:
      // An entry may itself be 0xFFFF, which font_find_glyph treats as unmapped.
      glyph = R16(map + cm::kData + 2 * (code - first));
      break;
    // The data word counts the pairs that follow it, each a u16 code and a u16 glyph. The binary
    // search needs them in ascending code order.
    case cm::kScan: {
      const uint32_t entries = map + cm::kData + 2;
      // Signed, because high becomes -1 when there are no pairs or the code lies below the first
      // one, and that must end the loop.
      int32_t low = 0, high = int32_t(R16(map + cm::kData)) - 1;
      while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const uint32_t at = R16(entries + 4 * uint32_t(mid));
        if (at < code) {
          low = mid + 1;
        } else if (at > code) {
          high = mid - 1;
        } else {
          glyph = R16(entries + 4 * uint32_t(mid) + 2);
          break;
        }
      }
      break;
    }
  }
  c->r[3] = glyph;
}

GUEST_FN(80169EF0, 412, text::font_glyph_info_fill) {
  const uint32_t obj = c->r[3], rec = c->r[5];
  uint32_t g = c->r[4] & 0xFFFF;
  const uint32_t info = font_info(obj), sheets = info ? R32(info + fi::kSheets) : 0;
  // Cleared before any check, so each early return below leaves an empty glyph.
  mem_fill(rec, 0, gi::kSize);
  if (!sheets) return;
  const uint32_t cols = R16(sheets + gs::kColumns), per_sheet = cols * R16(sheets + gs::kRows);
  const uint32_t shift = R32(obj + fo::kShiftTable);
  const uint32_t sheet_count = R16(obj + fo::kLoader + ld::kSheetCount);
  uint32_t r = text::font_res_remap_glyph(shift, sheet_count, per_sheet, g);
  if (r == text::kSheetNotLoaded) {
    // g is replaced along with r, so the widths looked up later also belong to the alternate
    // glyph.
    g = R16(info + fi::kAlternate);
    r = text::font_res_remap_glyph(shift, sheet_count, per_sheet, g);
  }
  // The zero test must precede the division; it also guarantees that cols is not zero below.
  if (r == text::kSheetNotLoaded || per_sheet == 0 ||
      r / per_sheet >= R16(sheets + gs::kSheetCount))
    return;  // neither sheet is loaded: an empty glyph
  // With 10 columns and 5 rows, r = 123 gives sheet 2 and pos 23, hence column 3 and row 2.
  const uint32_t sheet = r / per_sheet, pos = r - sheet * per_sheet;
  const uint32_t col = pos % cols, row = pos / cols;
  W32(rec + gi::kSheet, R32(sheets + gs::kSheetData) + R32(sheets + gs::kSheetSize) * sheet);
  // The default widths stay in use when no block covers the glyph. Width blocks are searched by g,
  // the file's numbering, while r counts only kept sheets.
  uint32_t widths = info + fi::kDefaultWidths;
  for (uint32_t b = R32(info + fi::kWidths); b; b = R32(b + cw::kNext)) {
    if (R16(b + cw::kFirst) <= g && g <= R16(b + cw::kLast)) {
      widths = b + cw::kEntries + cw::kEntrySize * (g - R16(b + cw::kFirst));
      break;
    }
  }
  W8(rec + gi::kLeft, R8(widths));
  W8(rec + gi::kWidth, R8(widths + 1));
  W8(rec + gi::kAdvance, R8(widths + 2));
  const uint32_t cell_w = R8(sheets + gs::kCellWidth), cell_h = R8(sheets + gs::kCellHeight);
  W8(rec + gi::kCellHeight, cell_h);
  W32(rec + gi::kFormat, R16(sheets + gs::kFormat) & ~gs::kCompressed);
  W16(rec + gi::kSheetWidth, R16(sheets + gs::kSheetWidth));
  W16(rec + gi::kSheetHeight, R16(sheets + gs::kSheetHeight));
  // Cells are one pixel apart, with one pixel before the first: a cell width of 24 puts column 3
  // at x = 25 * 3 + 1 = 76.
  W16(rec + gi::kCellX, (cell_w + 1) * col + 1);
  W16(rec + gi::kCellY, (cell_h + 1) * row + 1);
}

// The code is zeroed first and stored only for a complete, valid sequence, so every other exit
// reports code 0. At the terminator 0 bytes are consumed, which keeps the caller on it.
GUEST_FN(8016A08C, 288, text::utf8_read_char) {
  const uint32_t s = c->r[3], code = c->r[4];
  W16(code, 0);
  const uint32_t b = R8(s);
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t n = 1, value, more;
  if (b < 0x80) {
    value = b, more = 0;
  } else if ((b & 0xE0) == 0xC0) {
    value = b & 0x1F, more = 1;
  } else if ((b & 0xF0) == 0xE0) {
    value = b & 0x0F, more = 2;
  } else if ((b & 0xF8) == 0xF0) {
    value = b & 0x07, more = 3;
  } else {
    c->r[3] = 1;  // a continuation byte or 0xF8-0xFF
    return;
  }
  for (uint32_t k = 0; k < more; ++k) {
    const uint32_t x = R8(s + n);
    if ((x & 0xC0) != 0x80) {
      // E3 followed by 41 consumes 2 bytes; E3 followed by 00 consumes 1, so the next read finds
      // the terminator.
      c->r[3] = n + (x != 0);  // a bad byte is consumed, the terminator is not
      return;
    }
    ++n;
    // Each continuation byte adds six bits: E3 81 82 goes 3, 193, 12354, which is 0x3042.
    value = value * 64 + (x & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0 from two bytes) and surrogates. No case accepts
  // more == 3, yet the whole sequence is still consumed.
  const bool ok =
      (more == 0 && value <= 0x7F) || (more == 1 && value >= 0x80 && value <= 0x7FF) ||
      (more == 2 && value >= 0x800 && value <= 0xFFFF && (value < 0xD800 || value > 0xDFFF));
  if (ok) W16(code, value);
  c->r[3] = n;
}

GUEST_FN(8016A1AC, 400, text::font_read_char) {
  const uint32_t obj = c->r[3], s = c->r[4], code = c->r[5];
  W16(code, 0);
  // A null object gets encoding 4, which matches no case: the code stays 0 and the string does not
  // advance.
  const uint32_t encoding = obj ? R8(obj + fo::kEncoding) : 4;
  uint32_t next = s;
  switch (encoding) {
    case text::kEncodingUtf8:
      next = s + text::utf8_read_char(c, s, code);
      break;
    case text::kEncodingUtf16: {
      const uint32_t unit = R16(s);
      W16(code, unit);
      // Units are read one at a time, so a surrogate pair comes back as two characters.
      next = unit ? s + 2 : s;
      break;
    }
    case text::kEncodingShiftJis:
    case text::kEncodingCodePage: {
      const uint32_t b = R8(s);
      W16(code, b);
      if (b == 0) break;
      const bool sjis = encoding == text::kEncodingShiftJis;
      // A lead byte without a valid trail byte counts as one byte. As 0 is no trail byte, a string
      // cut after a lead byte still ends at its terminator.
      const uint32_t length = sjis && lead_byte(b) && trail_byte(R8(s + 1)) ? 2 : 1;
      GuestFrame frame(c, 8);
      const uint32_t capacity = frame.at(0), in_length = frame.at(4);
      // The converters take guest addresses for both counts, hence the frame slots.
      W32(capacity, 1);
      W32(in_length, length);
      const int32_t r = sjis ? char_code::char_code_convert_a(c, code, capacity, s, in_length)
                             : char_code::char_code_convert_b(c, code, capacity, s, in_length);
      if (r != 0) W16(code, 0);
      // Advances even when the conversion failed, so a bad character cannot stall the caller.
      next = s + length;
      break;
    }
    default:
      break;
  }
  c->r[3] = next;
}

GUEST_FN(8016A33C, 264, text::font_find_glyph) {
  const uint32_t obj = c->r[3], s = c->r[4], out = c->r[5];
  GuestFrame frame(c, 4 + gi::kSize);
  const uint32_t code_at = frame.at(0), rec = frame.at(4);
  const uint32_t next = text::font_read_char(c, obj, s, code_at);
  const uint32_t code = R16(code_at), info = font_info(obj);
  uint32_t glyph = text::kSheetNotLoaded;
  // The first map whose range holds the code decides; if it yields 0xFFFF, later maps are not
  // tried.
  for (uint32_t map = info ? R32(info + fi::kCodeMaps) : 0; map; map = R32(map + cm::kNext)) {
    if (R16(map + cm::kFirst) <= code && code <= R16(map + cm::kLast)) {
      glyph = text::font_code_map_lookup(c, map, code);
      break;
    }
  }
  // Without font information glyph 0 is only a placeholder, since font_glyph_info_fill then
  // returns an empty record.
  if (glyph == text::kSheetNotLoaded) glyph = info ? R16(info + fi::kAlternate) : 0;
  text::font_glyph_info_fill(c, obj, glyph, rec);
  W32(out + gi::kSheet, R32(rec + gi::kSheet));
  W8(out + gi::kLeft, R8(rec + gi::kLeft));
  W8(out + gi::kWidth, R8(rec + gi::kWidth));
  W8(out + gi::kAdvance, R8(rec + gi::kAdvance));
  W8(out + gi::kCellHeight, R8(rec + gi::kCellHeight));
  W32(out + gi::kFormat, R32(rec + gi::kFormat));
  W16(out + gi::kSheetWidth, R16(rec + gi::kSheetWidth));
  W16(out + gi::kSheetHeight, R16(rec + gi::kSheetHeight));
  W16(out + gi::kCellX, R16(rec + gi::kCellX));
  W16(out + gi::kCellY, R16(rec + gi::kCellY));
  c->r[3] = next;
}

GUEST_FN(8016A444, 108, text::font_get_metrics) {
  const uint32_t obj = c->r[3], m = c->r[4];
  const uint32_t info = font_info(obj), sheets = info ? R32(info + fi::kSheets) : 0;
  const uint32_t height = sheets ? R8(info + fi::kHeight) : 0;
  const uint32_t ascent = sheets ? R8(info + fi::kAscent) : 0;
  // Everything hangs on sheets: when it is 0, info or the base may be 0 too, so nothing is read
  // and each metric is 0.
  auto from = [sheets](uint32_t base, uint32_t off) { return sheets ? R8(base + off) : 0u; };
  W8(m + fm::kWidth, from(info, fi::kWidth));
  W8(m + fm::kHeight, height);
  W8(m + fm::kSheetMetricB, from(sheets, gs::kMetricB));
  W8(m + fm::kAscent, ascent);
  W8(m + fm::kDescent, height - ascent);
  W8(m + fm::kSheetMetricA, from(sheets, gs::kMetricA));
  W8(m + fm::kLineFeed, from(info, fi::kLineFeed));
  W8(m + fm::kCellWidth, from(sheets, gs::kCellWidth));
  W8(m + fm::kCellHeight, from(sheets, gs::kCellHeight));
  W16(m + fm::kSheetWidth, sheets ? R16(sheets + gs::kSheetWidth) : 0);
  W16(m + fm::kSheetHeight, sheets ? R16(sheets + gs::kSheetHeight) : 0);
}

// Returns the encoding byte that font_read_char switches on. A null object gives 0, the same value
// as kEncodingUtf8.
GUEST_FN(8016A4B0, 8, text::font_get_flag) {
  const uint32_t obj = c->r[3];
  c->r[3] = obj ? R8(obj + fo::kEncoding) : 0;
}

// Takes effect from the next character read. The previous value is returned so that a caller can
// restore it; a null object is left alone and gives 0.
GUEST_FN(8016A4B8, 16, text::font_set_flag) {
  const uint32_t obj = c->r[3];
  const uint32_t previous = obj ? R8(obj + fo::kEncoding) : 0;
  if (obj) W8(obj + fo::kEncoding, c->r[4]);
  c->r[3] = previous;
}
