// The font archive loader. The feed is a loop over the loader's state; states 0, 2, 6 and 8
// have handlers of their own, the rest are run inline.
//
// Input is read in stream order: bytes held over from an earlier piece first, then the current
// piece. A record that is not all there yet is held over, copied into the data area k bytes
// after the cursor, and completed by the next piece.
//
// Beyond the checks the format asks for, the loader refuses (state 12, a "[font]" line) what
// would make it or the glyph code read or write outside the file or the data area: a first
// block other than the glyph groups, a repeated glyph-group, font-information or glyph-sheet
// block, a sheet, width or code-map block before the font information, tables or group names
// outside the glyph-group block, width entries or code-map data beyond their block, a glyph-
// sheet record with a zero cell size or count, a cell count other than the glyph groups'
// glyphs per sheet, a sheet image smaller than its pixels, sheet data that starts before the
// record's end, a compressed sheet whose expanded size is not the sheet image size (0 included:
// an extended stream header), a compressed sheet whose stream the expander stops, and a file
// without font information or glyph sheets. Sizes that do not fit 32 bits are refused rather
// than wrapped.
#include "game/text/font_archive.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/decomp/decomp.h"

namespace {
namespace fh = text::font_file_header;
namespace bh = text::block_header;
namespace gg = text::glyph_group_block;
namespace fi = text::font_info_block;
namespace gs = text::glyph_sheet_block;
namespace cw = text::char_width_block;
namespace cm = text::code_map_block;
namespace gt = text::glyph_group_tables;
namespace fo = text::font_res_object;
namespace ld = text::font_res_loader;

using text::kDecompContextSize;
using text::kFeedContinue;
using text::kFeedDone;
using text::kFeedFailed;
using text::kFeedMore;

constexpr uint32_t align4(uint32_t x) { return (x + 3) & ~3u; }
constexpr uint64_t align4(uint64_t x) { return (x + 3) & ~uint64_t(3); }
// The largest data area a file may ask for: its head and end must stay inside 32 bits.
constexpr uint64_t kMaxDataSize = 0x7FFFFFFFu;

enum State : uint32_t {
  kBlock = 0,
  kHeader = 1,
  kGroups = 2,
  kFontInfo = 3,
  kCodeMap = 4,
  kWidths = 5,
  kSheetInfo = 6,
  kSheets = 7,
  kPackedSheets = 8,
  kCopy = 9,
  kSkip = 10,
  kExpand = 11,
  kFailed = ld::kStateFailed,
};

void logv(const char* fmt, va_list ap) {
  char text[200];
  std::vsnprintf(text, sizeof text, fmt, ap);
  log_line("font", "font archive refused: %s", text);
}

void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  logv(fmt, ap);
  va_end(ap);
}

// A refusal of the file: logged, and the loader stays failed.
int32_t refuse(uint32_t l, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int32_t refuse(uint32_t l, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  logv(fmt, ap);
  va_end(ap);
  W32(l + ld::kState, kFailed);
  return kFeedFailed;
}

// No room in the data area: the state is kept, as for every failed room check.
int32_t no_room(const char* what, uint64_t need) {
  log_line("font", "font archive: no room in the data area for %s (%llu bytes)", what,
           static_cast<unsigned long long>(need));
  return kFeedFailed;
}

// ---- The input record ---------------------------------------------------------------------

uint32_t held(uint32_t l) { return R32(l + ld::kHoldEnd) - R32(l + ld::kHoldRead); }
uint32_t unread(uint32_t l) { return R32(l + ld::kPieceEnd) - R32(l + ld::kPieceRead); }
uint64_t available(uint32_t l) { return uint64_t(held(l)) + unread(l); }
uint64_t free_bytes(uint32_t l) {
  uint32_t cur = R32(l + ld::kCursor), end = R32(l + ld::kAreaEnd);
  return cur < end ? end - cur : 0;
}
uint32_t file_position(uint32_t l) {
  return R32(l + ld::kFileOffset) + (R32(l + ld::kPieceRead) - R32(l + ld::kPieceStart)) +
         (R32(l + ld::kHoldRead) - R32(l + ld::kHoldStart));
}
// Moves what has been read so far into the file offset.
void settle(uint32_t l) {
  W32(l + ld::kFileOffset, file_position(l));
  W32(l + ld::kPieceStart, R32(l + ld::kPieceRead));
  W32(l + ld::kHoldStart, R32(l + ld::kHoldRead));
}

struct Taken {
  uint32_t from_hold, from_piece;
};
// Reads n available bytes to dst (a move that tolerates overlap; memcpy for the copy state).
Taken take(Ctx* c, uint32_t l, uint32_t dst, uint32_t n, bool copy = false) {
  uint32_t h = std::min(n, held(l)), p = n - h;
  uint32_t hr = R32(l + ld::kHoldRead), pr = R32(l + ld::kPieceRead);
  if (h) copy ? crt::memcpy(c, dst, hr, h) : crt::memmove(c, dst, hr, h);
  if (p) copy ? crt::memcpy(c, dst + h, pr, p) : crt::memmove(c, dst + h, pr, p);
  W32(l + ld::kHoldRead, hr + h);
  W32(l + ld::kPieceRead, pr + p);
  return {h, p};
}
// Gives the last n bytes read back to the input.
void untake(uint32_t l, Taken t, uint32_t n) {
  uint32_t p = std::min(n, t.from_piece);
  W32(l + ld::kPieceRead, R32(l + ld::kPieceRead) - p);
  W32(l + ld::kHoldRead, R32(l + ld::kHoldRead) - (n - p));
}

// A record of k bytes is not all there: hold the rest of the input over for the next piece.
int32_t hold_over(Ctx* c, uint32_t l, uint64_t k) {
  settle(l);
  if (k > 0x7FFFFFFFu) return no_room("a held-over record", 2 * k);
  if (text::font_res_hold_over(c, l + ld::kInput, l, uint32_t(k))) return kFeedMore;
  return no_room("a held-over record", 2 * k);
}

// All input used while copying, skipping or expanding.
int32_t input_used_up(uint32_t l) {
  settle(l);
  W32(l + ld::kHoldStart, 0);
  W32(l + ld::kHoldRead, 0);
  W32(l + ld::kHoldEnd, 0);
  return kFeedMore;
}

void go(uint32_t l, uint32_t state, uint32_t to_do = 0, uint32_t return_state = 0) {
  W32(l + ld::kState, state);
  W32(l + ld::kToDo, to_do);
  W32(l + ld::kReturnState, return_state);
}

uint32_t shift_entry(uint32_t l, uint32_t sheet) {
  return R16(R32(l + ld::kShiftTable) + 2 * sheet);
}

// ---- The glyph-group block ------------------------------------------------------------------

struct Groups {
  uint32_t base;  // the file start (or its copy)
  uint32_t count, sheets, widths, maps;
  uint64_t a[7];  // a[1]..a[6]: the tables' file offsets
  uint64_t rs, rw, rm, end;
};

Groups read_groups(uint32_t base) {
  uint32_t b = base + fh::kSize;
  Groups g{base,
           R16(b + gg::kGroupCount),
           R16(b + gg::kSheetCount),
           R16(b + gg::kWidthCount),
           R16(b + gg::kCodeMapCount),
           {},
           0,
           0,
           0,
           0};
  g.rs = ((g.sheets + 31) / 32) * 4;
  g.rw = ((g.widths + 31) / 32) * 4;
  g.rm = ((g.maps + 31) / 32) * 4;
  g.a[1] = align4(uint64_t(38) + 2 * g.count);
  g.a[2] = align4(g.a[1] + 4 * g.sheets);
  g.a[3] = align4(g.a[2] + 4 * g.widths);
  g.a[4] = align4(g.a[3] + 4 * g.maps);
  g.a[5] = align4(g.a[4] + g.count * g.rs);
  g.a[6] = align4(g.a[5] + g.count * g.rw);
  g.end = g.a[6] + g.count * g.rm;
  return g;
}

uint32_t group_name(const Groups& g, uint32_t i) {
  return g.base + R16(g.base + fh::kSize + gg::kNames + 2 * i);
}

// The tables and the group names lie inside the block's first `limit` bytes of the file.
bool groups_fit(const Groups& g, uint64_t limit) {
  if (g.end > limit) {
    say("glyph-group tables end at %llu, past the block's %llu bytes",
        static_cast<unsigned long long>(g.end), static_cast<unsigned long long>(limit));
    return false;
  }
  for (uint32_t i = 0; i < g.count; ++i) {
    uint32_t off = R16(g.base + fh::kSize + gg::kNames + 2 * i);
    bool ended = false;
    for (uint64_t k = off; k < limit && !ended; ++k) ended = R8(g.base + uint32_t(k)) == 0;
    if (!ended) {
      say("the name of glyph group %u (offset %u) does not end inside its block", i, off);
      return false;
    }
  }
  return true;
}

bool row_bit(uint32_t row, uint32_t item) {
  return (R32(row + 4 * (item / 32)) >> (31 - item % 32)) & 1;
}

bool group_selected(Ctx* c, uint32_t selection, const Groups& g, uint32_t i) {
  return R8(selection) == 0 || text::name_list_contains(c, selection, group_name(g, i)) == 1;
}

// ---- Validation of a block whose copy has just ended ----------------------------------------

int32_t check_copied_block(uint32_t l) {
  const uint32_t tag = R32(l + ld::kTag), len = R32(l + ld::kBlockSize) - bh::kSize;
  if (R32(l + ld::kBlocksRead) == 0) return kFeedContinue;
  if (tag == text::kTagFontInfo) {
    // Links are the loader's to set: whatever the file holds there is cleared.
    uint32_t info = R32(l + ld::kFontInfo);
    W32(info + fi::kSheets, 0);
    W32(info + fi::kWidths, 0);
    W32(info + fi::kCodeMaps, 0);
  } else if (tag == text::kTagWidths) {
    uint32_t b = R32(l + ld::kLastWidth), first = R16(b + cw::kFirst), last = R16(b + cw::kLast);
    if (first > last) return refuse(l, "width block for glyphs %u to %u", first, last);
    uint64_t need = cw::kEntries + uint64_t(cw::kEntrySize) * (last - first + 1);
    if (need > len)
      return refuse(l, "width block needs %llu bytes, holds %u",
                    static_cast<unsigned long long>(need), len);
    W32(b + cw::kNext, 0);
  } else if (tag == text::kTagCodeMap) {
    uint32_t b = R32(l + ld::kLastCodeMap), first = R16(b + cm::kFirst), last = R16(b + cm::kLast);
    uint64_t need = cm::kData;
    switch (R16(b + cm::kMethod)) {
      case cm::kDirect:
        need = cm::kData + 2;
        break;
      case cm::kTable:
        need = cm::kData + (first <= last ? 2 * (uint64_t(last) - first + 1) : 0);
        break;
      case cm::kScan:
        need = len >= cm::kData + 2 ? cm::kData + 2 + 4 * uint64_t(R16(b + cm::kData)) : 14;
        break;
    }
    if (need > len)
      return refuse(l, "code map needs %llu bytes, holds %u", static_cast<unsigned long long>(need),
                    len);
    W32(b + cm::kNext, 0);
  }
  return kFeedContinue;
}

// ---- Inline states of the feed --------------------------------------------------------------

int32_t state_header(Ctx* c, uint32_t l) {
  if (available(l) < fh::kSize) return hold_over(c, l, fh::kSize);
  if (free_bytes(l) < fh::kSize) return no_room("the file header", fh::kSize);
  take(c, l, R32(l + ld::kCursor), fh::kSize);
  go(l, kBlock);
  return kFeedContinue;
}

int32_t state_font_info(uint32_t l) {
  const uint32_t size = R32(l + ld::kBlockSize);
  if (R32(l + ld::kFontInfo)) return refuse(l, "a second font-information block");
  if (size < bh::kSize + fi::kSize) return refuse(l, "font-information block of %u bytes", size);
  if (free_bytes(l) < size - bh::kSize) return no_room("the font information", size - 8);
  W32(l + ld::kFontInfo, R32(l + ld::kCursor));
  go(l, kCopy, size - bh::kSize, kBlock);
  return kFeedContinue;
}

// A code-map (field 16 of the font information, link +8) or width block (field 12, link +4).
int32_t state_linked(uint32_t l, bool code_map) {
  const uint32_t size = R32(l + ld::kBlockSize), info = R32(l + ld::kFontInfo);
  const uint32_t cur = R32(l + ld::kCursor);
  const char* what = code_map ? "code map" : "width block";
  if (!info) return refuse(l, "a %s before the font information", what);
  if (size < bh::kSize + (code_map ? cm::kData : cw::kEntries))
    return refuse(l, "%s of %u bytes", what, size);
  const uint32_t last_field = code_map ? ld::kLastCodeMap : ld::kLastWidth;
  const uint32_t last = R32(l + last_field);
  if (!last)
    W32(info + (code_map ? fi::kCodeMaps : fi::kWidths), cur);
  else
    W32(last + (code_map ? cm::kNext : cw::kNext), cur);
  W32(l + last_field, cur);
  if (free_bytes(l) < size - bh::kSize) return no_room(what, size - bh::kSize);
  go(l, kCopy, size - bh::kSize, kBlock);
  return kFeedContinue;
}

int32_t state_sheets(uint32_t l) {
  const uint32_t counter = R16(l + ld::kSheetCounter);
  if (counter >= R16(l + ld::kSheetCount)) {
    go(l, kBlock);
    return kFeedContinue;
  }
  const uint32_t n = R32(R32(R32(l + ld::kFontInfo) + fi::kSheets) + gs::kSheetSize);
  if (shift_entry(l, counter) == text::kSheetNotLoaded) {
    go(l, kSkip, n, kSheets);
  } else {
    if (free_bytes(l) < n) return no_room("a glyph sheet", n);
    go(l, kCopy, n, kSheets);
  }
  W16(l + ld::kSheetCounter, counter + 1);
  return kFeedContinue;
}

// Copy, skip or expand: n = what is left to do or what the input has, whichever is less.
int32_t state_stream(Ctx* c, uint32_t l, uint32_t state) {
  const uint32_t to_do = R32(l + ld::kToDo);
  const uint32_t n = uint32_t(std::min<uint64_t>(to_do, available(l)));
  if (state == kCopy) {
    uint32_t cur = R32(l + ld::kCursor);
    take(c, l, cur, n, true);
    W32(l + ld::kCursor, cur + n);
  } else {
    uint32_t h = std::min(n, held(l)), p = n - h;
    uint32_t hr = R32(l + ld::kHoldRead), pr = R32(l + ld::kPieceRead);
    if (state == kExpand) {
      uint32_t ctx = R32(l + ld::kDecompContext);
      // A stream the expander stopped (damaged data) leaves the sheet part-written, wherever
      // the file's pieces happen to end: refused.
      if (h && decomp::decomp_stream_read(c, ctx, hr, h) < 0)
        return refuse(l, "a compressed sheet that does not expand");
      if (p && decomp::decomp_stream_read(c, ctx, pr, p) < 0)
        return refuse(l, "a compressed sheet that does not expand");
    }
    W32(l + ld::kHoldRead, hr + h);
    W32(l + ld::kPieceRead, pr + p);
  }
  W32(l + ld::kToDo, to_do - n);
  if (to_do - n == 0) {
    W32(l + ld::kState, R32(l + ld::kReturnState));
    return kFeedContinue;
  }
  return input_used_up(l);
}

// The finished load: the object takes the loaded font.
int32_t complete(Ctx* c, uint32_t obj, uint32_t l) {
  const uint32_t info = R32(l + ld::kFontInfo);
  if (!info) return refuse(l, "no font-information block");
  const uint32_t sheets = R32(info + fi::kSheets);
  if (!sheets) return refuse(l, "no glyph-sheet block");
  const uint32_t start = R32(l + ld::kAreaStart), end = R32(l + ld::kAreaEnd);
  cache::DCFlushRange(c, start, end - start);
  W32(obj + fo::kDataArea, start);
  W32(obj + fo::kFontInfo, info);
  W32(obj + fo::kShiftTable, R32(l + ld::kShiftTable));
  W8(obj + fo::kEncoding, R8(info + fi::kEncoding));
  const uint32_t per_sheet = uint32_t(R16(sheets + gs::kColumns)) * R16(sheets + gs::kRows);
  if (text::font_res_remap_glyph(R32(l + ld::kShiftTable), R16(l + ld::kSheetCount), per_sheet,
                                 R16(info + fi::kAlternate)) == text::kSheetNotLoaded)
    W16(info + fi::kAlternate, 0);
  return kFeedDone;
}

// Bytes of a texture of a graphics-library format: tiles of 8x8, 8x4 or 4x4 texels, 32 bytes
// each (64 for the 32-bit format); 0 for a format a font sheet cannot have.
uint64_t texture_bytes(uint32_t format, uint32_t width, uint32_t height) {
  uint32_t tw, th, bytes = 32;
  switch (format) {
    case 0:   // 4-bit intensity
    case 8:   // 4-bit colour index
    case 14:  // compressed
      tw = 8, th = 8;
      break;
    case 1:  // 8-bit intensity
    case 2:  // 4-bit intensity and alpha
    case 9:  // 8-bit colour index
      tw = 8, th = 4;
      break;
    case 3:   // 8-bit intensity and alpha
    case 4:   // 16-bit colour
    case 5:   // 16-bit colour with alpha
    case 10:  // 14-bit colour index
      tw = 4, th = 4;
      break;
    case 6:  // 32-bit colour
      tw = 4, th = 4, bytes = 64;
      break;
    default:
      return 0;
  }
  return uint64_t((width + tw - 1) / tw) * ((height + th - 1) / th) * bytes;
}
// The data area a load of the file with the selection needs, 0 when the file is refused.
uint32_t data_size(Ctx* c, uint32_t file, uint32_t selection) {
  const uint32_t block = file + fh::kSize;
  if (!text::font_res_header_valid(c, file, text::kTagArchive, text::kFontResVersion,
                                   text::kFontResMinBlocks))
    return say("not a font archive header"), 0;
  if (R32(block + bh::kTag) != text::kTagGlyphGroups)
    return say("the first block is not the glyph groups"), 0;
  const uint64_t groups_end = uint64_t(R32(block + bh::kBlockSize)) + fh::kSize;
  // Its counts are read before the tables are checked against the block: they must be in it.
  if (groups_end > text::kFontResGroupsLimit || groups_end < fh::kSize + gg::kNames)
    return say("glyph-group block of %u bytes", R32(block + bh::kBlockSize)), 0;
  if (groups_end > R32(file + fh::kFileSize))
    return say("glyph-group block past the file's end"), 0;
  GuestFrame frame(c, gt::kSize);
  const uint32_t t = frame.at();
  text::font_res_group_tables(c, t, file);
  const Groups g = read_groups(file);
  if (!groups_fit(g, groups_end)) return 0;
  std::vector<bool> selected(g.count);
  for (uint32_t i = 0; i < g.count; ++i) selected[i] = group_selected(c, selection, g, i);
  // Sheets used by any selected group.
  uint64_t used_sheets = 0;
  for (uint32_t w = 0; 32 * w < g.sheets; ++w) {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < g.count; ++i)
      if (selected[i]) bits |= R32(R32(t + gt::kSheetRows) + i * uint32_t(g.rs) + 4 * w);
    used_sheets += std::popcount(bits);
  }
  // Body bytes of the width blocks and code maps that selected groups use.
  uint64_t bodies = 0;
  struct Kind {
    uint32_t count, sizes, rows, row_bytes;
  } kinds[] = {{g.widths, R32(t + gt::kWidthSizes), R32(t + gt::kWidthRows), uint32_t(g.rw)},
               {g.maps, R32(t + gt::kCodeMapSizes), R32(t + gt::kCodeMapRows), uint32_t(g.rm)}};
  for (const Kind& k : kinds)
    for (uint32_t item = 0; item < k.count; ++item) {
      bool used = false;
      for (uint32_t i = 0; i < g.count && !used; ++i)
        used = selected[i] && row_bit(k.rows + i * k.row_bytes, item);
      if (!used) continue;
      uint32_t size = R32(k.sizes + 4 * item);
      if (size < bh::kSize) return say("a block size of %u in the glyph-group tables", size), 0;
      bodies += size - bh::kSize;
    }
  const uint64_t sheet_bytes = (uint64_t(R32(block + gg::kSheetSize)) * used_sheets + 3) & ~3ull;
  const uint64_t table = (align4(uint64_t(2) * g.sheets) + 79) & ~31ull;
  const uint64_t size = sheet_bytes + std::max<uint64_t>(bodies, kDecompContextSize) + table;
  if (size > kMaxDataSize) return say("a data area of %llu bytes", (unsigned long long)size), 0;
  return uint32_t(size);
}
}  // namespace

namespace text {
uint32_t font_res_remap_glyph(uint32_t shift_table, uint32_t sheet_count, uint32_t per_sheet,
                              uint32_t glyph) {
  if (!shift_table) return glyph;
  if (per_sheet == 0 || glyph / per_sheet >= sheet_count) return kSheetNotLoaded;
  uint32_t entry = R16(shift_table + 2 * (glyph / per_sheet));
  return entry == kSheetNotLoaded ? kSheetNotLoaded : (glyph - entry) & 0xFFFF;
}
}  // namespace text

GUEST_FN(8016851C, 252, text::name_list_contains) {
  const uint32_t list = c->r[3], name = c->r[4];
  const uint32_t len = crt::strlen(c, name);
  for (uint32_t p = crt::strstr(c, list, name); p;) {
    irq_check(c);
    bool before = p == list;
    if (!before) {
      uint32_t q = p - 1;
      while (q > list && R8(q) == ' ') --q;
      before = R8(q) == ',';
    }
    if (before) {
      uint32_t comma = crt::strchr(c, p, ',');
      uint32_t end = comma ? comma : p + crt::strlen(c, p);
      uint32_t r = p + len;
      while (R8(r) == ' ') ++r;
      if (r == end) {
        c->r[3] = 1;
        return;
      }
    }
    // An empty name is found at the terminator last: no search may start past it.
    if (R8(p) == 0) break;
    p = crt::strstr(c, p + 1, name);
  }
  c->r[3] = 0;
}

GUEST_FN(80168618, 116, text::font_res_header_valid) {
  const uint32_t h = c->r[3], magic = c->r[4], version = c->r[5], min_blocks = c->r[6];
  c->r[3] = R32(h + fh::kMagic) == magic && R16(h + fh::kByteOrder) == text::kFontResByteOrder &&
            R16(h + fh::kVersion) == (version & 0xFFFF) &&
            uint64_t(R32(h + fh::kFileSize)) >= fh::kSize + uint64_t(bh::kSize) * min_blocks &&
            R16(h + fh::kBlockCount) >= min_blocks;
}

GUEST_FN(8016868C, 256, text::font_res_group_tables) {
  const uint32_t t = c->r[3], file = c->r[4];
  const Groups g = read_groups(file);
  W32(t + gt::kFile, file);
  W32(t + gt::kBlock, file + fh::kSize);
  W32(t + gt::kSheetSizes, file + uint32_t(g.a[1]));
  W32(t + gt::kWidthSizes, file + uint32_t(g.a[2]));
  W32(t + gt::kCodeMapSizes, file + uint32_t(g.a[3]));
  W32(t + gt::kSheetRows, file + uint32_t(g.a[4]));
  W32(t + gt::kWidthRows, file + uint32_t(g.a[5]));
  W32(t + gt::kCodeMapRows, file + uint32_t(g.a[6]));
  W32(t + gt::kSheetRowBytes, uint32_t(g.rs));
  W32(t + gt::kWidthRowBytes, uint32_t(g.rw));
  W32(t + gt::kCodeMapRowBytes, uint32_t(g.rm));
}

GUEST_FN(8016878C, 1072, text::font_res_data_size) { c->r[3] = data_size(c, c->r[3], c->r[4]); }

GUEST_FN(80168BBC, 280, text::font_res_hold_over) {
  const uint32_t l = c->r[4], k = c->r[5];
  const uint32_t n_hold = held(l), n_piece = unread(l);
  const uint32_t pr = R32(l + ld::kPieceRead), hr = R32(l + ld::kHoldRead);
  if (uint64_t(n_hold) + n_piece == 0) {
    W32(l + ld::kHoldStart, 0);
    W32(l + ld::kHoldRead, 0);
    W32(l + ld::kHoldEnd, 0);
    W32(l + ld::kHoldRecord, 0);
    c->r[3] = 1;
    return;
  }
  if (free_bytes(l) < 2 * uint64_t(k)) {
    c->r[3] = 0;
    return;
  }
  const uint32_t dst = R32(l + ld::kCursor) + k;
  if (n_hold) crt::memmove(c, dst, hr, n_hold);
  if (n_piece) crt::memmove(c, dst + n_hold, pr, n_piece);
  W32(l + ld::kHoldStart, dst);
  W32(l + ld::kHoldRead, dst);
  W32(l + ld::kHoldEnd, dst + n_hold + n_piece);
  W32(l + ld::kHoldRecord, k);
  W32(l + ld::kPieceStart, R32(l + ld::kPieceEnd));
  W32(l + ld::kPieceRead, R32(l + ld::kPieceEnd));
  c->r[3] = 1;
}

GUEST_FN(80168CD4, 128, text::font_res_loader_init) {
  const uint32_t l = c->r[3], area = c->r[4], size = c->r[5], selection = c->r[6];
  mem_fill(l, 0, ld::kSize);
  W32(l + ld::kState, ld::kStateInvalid);
  W32(l + ld::kReturnState, ld::kStateInvalid);
  W32(l + ld::kBlockCount, 1);
  W32(l + ld::kSelection, selection);
  W32(l + ld::kAreaStart, area);
  W32(l + ld::kAreaEnd, area + size);
  W32(l + ld::kCursor, area);
  W32(l + ld::kDecompContext, (area + size - kDecompContextSize) & ~3u);
}

GUEST_FN(80168D54, 504, text::font_res_step_block) {
  const uint32_t l = c->r[3];
  int32_t r = check_copied_block(l);
  if (r != kFeedContinue) {
    c->r[3] = uint32_t(r);
    return;
  }
  const uint32_t blocks_read = R32(l + ld::kBlocksRead);
  if (blocks_read >= R32(l + ld::kBlockCount)) {
    c->r[3] = kFeedDone;
    return;
  }
  if (available(l) < bh::kSize) {
    // Until the glyph groups are read the file header's copy waits at the cursor (its block
    // count is read there): the held bytes go past it, not over its second half.
    c->r[3] = uint32_t(hold_over(c, l, blocks_read ? bh::kSize : fh::kSize + bh::kSize));
    return;
  }
  take(c, l, l + ld::kTag, bh::kSize);
  const uint32_t tag = R32(l + ld::kTag);
  uint32_t next;
  switch (tag) {
    case text::kTagGlyphGroups:
      next = kGroups;
      break;
    case text::kTagFontInfo:
      next = kFontInfo;
      break;
    case text::kTagCodeMap:
      next = kCodeMap;
      break;
    case text::kTagWidths:
      next = kWidths;
      break;
    case text::kTagSheets:
      next = kSheetInfo;
      break;
    default:
      c->r[3] = uint32_t(refuse(l, "unknown block tag %08X", tag));
      return;
  }
  if ((blocks_read == 0) != (tag == text::kTagGlyphGroups)) {
    c->r[3] = uint32_t(refuse(l, blocks_read == 0 ? "the first block is not the glyph groups"
                                                  : "a second glyph-group block"));
    return;
  }
  W32(l + ld::kBlocksRead, blocks_read + 1);
  W32(l + ld::kCursor, align4(R32(l + ld::kCursor)));
  W32(l + ld::kState, next);
  c->r[3] = kFeedContinue;
}

GUEST_FN(80168F4C, 904, text::font_res_step_groups) {
  const uint32_t l = c->r[3], cur = R32(l + ld::kCursor), size = R32(l + ld::kBlockSize);
  auto result = [c](int32_t r) { c->r[3] = uint32_t(r); };
  if (R32(cur) != text::kTagArchive) return result(refuse(l, "the file header is missing"));
  if (size < gg::kNames) return result(refuse(l, "glyph-group block of %u bytes", size));
  const uint32_t body = size - bh::kSize;
  if (available(l) < body) return result(hold_over(c, l, body));
  const uint64_t copy = uint64_t(size) + fh::kSize;
  if (free_bytes(l) < copy) return result(no_room("the glyph groups", copy));
  W32(cur + fh::kSize + bh::kTag, R32(l + ld::kTag));
  W32(cur + fh::kSize + bh::kBlockSize, size);
  take(c, l, cur + fh::kSize + bh::kSize, body);
  if (!text::font_res_header_valid(c, cur, text::kTagArchive, text::kFontResVersion,
                                   text::kFontResMinBlocks) ||
      R32(cur + fh::kSize) != text::kTagGlyphGroups)
    return result(refuse(l, "not a font archive header"));
  GuestFrame frame(c, gt::kSize);
  const uint32_t t = frame.at();
  text::font_res_group_tables(c, t, cur);
  const Groups g = read_groups(cur);
  if (!groups_fit(g, copy)) return result(refuse(l, "glyph groups outside their block"));
  const uint32_t sheets = g.sheets, table_bytes = align4(2 * sheets);
  const uint32_t end = R32(l + ld::kAreaEnd), table = (end - table_bytes) & ~1u;
  if (free_bytes(l) < copy + table_bytes || table < cur + copy)
    return result(no_room("the sheet shift table", copy + table_bytes));
  const uint32_t per_sheet = R16(cur + fh::kSize + gg::kGlyphsPerSheet);
  const uint32_t block_count = R16(cur + fh::kBlockCount);
  const uint32_t selection = R32(l + ld::kSelection);
  for (uint32_t s = 0; s < sheets; ++s) W16(table + 2 * s, 0);
  for (uint32_t i = 0; i < g.count; ++i) {
    if (!group_selected(c, selection, g, i)) continue;
    const uint32_t row = R32(t + gt::kSheetRows) + i * uint32_t(g.rs);
    for (uint32_t s = 0; s < sheets; ++s)
      if (row_bit(row, s)) W16(table + 2 * s, 1);
  }
  uint32_t skipped = 0;
  for (uint32_t s = 0; s < sheets; ++s) {
    if (R16(table + 2 * s) == 1) {
      W16(table + 2 * s, skipped);
    } else {
      W16(table + 2 * s, text::kSheetNotLoaded);
      skipped += per_sheet;
    }
  }
  crt::memmove(c, cur, table, 2 * sheets);
  W32(l + ld::kShiftTable, cur);
  W32(l + ld::kCursor, cur + table_bytes);
  W16(l + ld::kSheetCount, sheets);
  W16(l + ld::kGlyphsPerSheet, per_sheet);
  W32(l + ld::kBlockCount, block_count);
  go(l, kBlock);
  result(kFeedContinue);
}

GUEST_FN(801692D4, 524, text::font_res_step_sheet_info) {
  const uint32_t l = c->r[3], info = R32(l + ld::kFontInfo);
  auto result = [c](int32_t r) { c->r[3] = uint32_t(r); };
  if (!info) return result(refuse(l, "glyph sheets before the font information"));
  if (R32(info + fi::kSheets)) return result(refuse(l, "a second glyph-sheet block"));
  if (available(l) < gs::kSize) return result(hold_over(c, l, gs::kSize));
  if (free_bytes(l) < gs::kSize) return result(no_room("the glyph-sheet record", gs::kSize));
  const uint32_t rec = R32(l + ld::kCursor);
  W32(info + fi::kSheets, rec);
  take(c, l, rec, gs::kSize);
  W32(l + ld::kCursor, rec + gs::kSize);
  const uint32_t cols = R16(rec + gs::kColumns), rows = R16(rec + gs::kRows);
  const uint32_t width = R16(rec + gs::kSheetWidth), height = R16(rec + gs::kSheetHeight);
  const uint32_t format = R16(rec + gs::kFormat) & ~gs::kCompressed;
  const uint32_t image = R32(rec + gs::kSheetSize);
  if (!R8(rec + gs::kCellWidth) || !R8(rec + gs::kCellHeight) || !cols || !rows)
    return result(refuse(l, "a zero cell size or count"));
  if (cols * rows != R16(l + ld::kGlyphsPerSheet))
    return result(refuse(l, "%u x %u cells, but %u glyphs per sheet", cols, rows,
                         R16(l + ld::kGlyphsPerSheet)));
  const uint64_t pixels = texture_bytes(format, width, height);
  if (!width || !height || !pixels)
    return result(refuse(l, "sheets of %u x %u in format %u", width, height, format));
  if (pixels > image)
    return result(refuse(l, "a %u x %u sheet needs %llu bytes, its image has %u", width, height,
                         static_cast<unsigned long long>(pixels), image));
  const bool compressed = R16(rec + gs::kFormat) & gs::kCompressed;
  W16(rec + gs::kFormat, format);
  uint32_t kept = 0;
  for (uint32_t s = 0; s < R16(l + ld::kSheetCount); ++s)
    kept += shift_entry(l, s) != text::kSheetNotLoaded;
  W16(rec + gs::kSheetCount, kept);
  const uint32_t first = (R32(l + ld::kCursor) + 31) & ~31u;
  W32(l + ld::kCursor, first);
  const uint32_t data = R32(rec + gs::kSheetData), pos = file_position(l);
  W32(rec + gs::kSheetData, first);
  if (data < pos) return result(refuse(l, "sheet data at %u, before the record's end", data));
  go(l, kSkip, data - pos, compressed ? kPackedSheets : kSheets);
  result(kFeedContinue);
}

GUEST_FN(801694E0, 472, text::font_res_step_packed_sheet) {
  const uint32_t l = c->r[3], counter = R16(l + ld::kSheetCounter);
  auto result = [c](int32_t r) { c->r[3] = uint32_t(r); };
  if (counter >= R16(l + ld::kSheetCount)) {
    go(l, kBlock);
    return result(kFeedContinue);
  }
  if (available(l) < 8) return result(hold_over(c, l, 8));
  GuestFrame frame(c, 8);
  const uint32_t prefix = frame.at();
  untake(l, take(c, l, prefix, 8), 4);  // the stream header stays in the input
  const uint32_t packed = R32(prefix),
                 expanded = decomp::decomp_get_uncompressed_size(c, prefix + 4);
  if (shift_entry(l, counter) == text::kSheetNotLoaded) {
    go(l, kSkip, packed, kPackedSheets);
  } else {
    const uint32_t cur = R32(l + ld::kCursor), ctx = R32(l + ld::kDecompContext);
    const uint32_t image = R32(R32(R32(l + ld::kFontInfo) + fi::kSheets) + gs::kSheetSize);
    if (expanded != image)
      return result(
          refuse(l, "a compressed sheet of %u bytes, the sheet image has %u", expanded, image));
    if (free_bytes(l) < uint64_t(expanded) + kDecompContextSize || uint64_t(cur) + expanded > ctx)
      return result(no_room("an expanded sheet", uint64_t(expanded) + kDecompContextSize));
    decomp::decomp_stream_init(c, ctx, cur);
    go(l, kExpand, packed, kPackedSheets);
    W32(l + ld::kCursor, cur + expanded);
  }
  W16(l + ld::kSheetCounter, counter + 1);
  result(kFeedContinue);
}

GUEST_FN(801696B8, 1660, text::font_res_feed) {
  const uint32_t obj = c->r[3], l = c->r[4], piece = c->r[5], length = c->r[6];
  if (R32(obj + fo::kFontInfo)) {
    c->r[3] = R32(l + ld::kBlocksRead) < R32(l + ld::kBlockCount) ? kFeedFailed : kFeedDone;
    return;
  }
  W32(l + ld::kPieceStart, piece);
  W32(l + ld::kPieceRead, piece);
  W32(l + ld::kPieceEnd, piece + length);
  const uint32_t input = l + ld::kInput;
  for (;;) {
    irq_check(c);
    const uint32_t state = R32(l + ld::kState);
    int32_t r;
    switch (state) {
      case kBlock:
        r = text::font_res_step_block(c, l, input);
        break;
      case kHeader:
        r = state_header(c, l);
        break;
      case kGroups:
        r = text::font_res_step_groups(c, l, input);
        break;
      case kFontInfo:
        r = state_font_info(l);
        break;
      case kCodeMap:
        r = state_linked(l, true);
        break;
      case kWidths:
        r = state_linked(l, false);
        break;
      case kSheetInfo:
        r = text::font_res_step_sheet_info(c, l, input);
        break;
      case kSheets:
        r = state_sheets(l);
        break;
      case kPackedSheets:
        r = text::font_res_step_packed_sheet(c, l, input);
        break;
      case kCopy:
      case kSkip:
      case kExpand:
        r = state_stream(c, l, state);
        break;
      case kFailed:
        r = kFeedFailed;
        break;
      default:
        W32(l + ld::kState, kFailed);
        r = kFeedFailed;
        break;
    }
    if (r == kFeedContinue) continue;
    if (r == kFeedDone) r = complete(c, obj, l);
    c->r[3] = uint32_t(r);
    return;
  }
}

GUEST_FN(80169D34, 56, text::font_res_find_block) {
  const uint32_t size = text::font_res_data_size(c, c->r[3], text::kFontResDefaultGroups);
  c->r[3] = size ? size + fo::kHeadSize : 0;
}

GUEST_FN(80169D6C, 172, text::font_res_load) {
  const uint32_t obj = c->r[3], file = c->r[4];
  if (!obj) {
    c->r[3] = 0;
    return;
  }
  const uint32_t area = obj + fo::kHeadSize;
  W32(obj + fo::kDataArea, area);
  W32(obj + fo::kFontInfo, 0);
  W32(obj + fo::kShiftTable, 0);
  uint32_t size = text::font_res_data_size(c, file, text::kFontResDefaultGroups);
  if (uint64_t(area) + size >= 0x100000000ull) {  // an end of 2^32 is 0 in the end word
    say("a data area at %08X of %u bytes wraps the address space", area, size);
    size = 0;
  }
  W32(obj + fo::kDataSize, size);
  const uint32_t l = obj + fo::kLoader;
  text::font_res_loader_init(c, l, area, size, text::kFontResDefaultGroups);
  W32(l + ld::kState, kHeader);
  if (!size) {  // a refused file (logged): nothing fits an empty data area
    c->r[3] = 0;
    return;
  }
  const int32_t status = text::font_res_feed(c, obj, l, file, R32(file + fh::kFileSize));
  if (status == kFeedMore) log_line("font", "font archive at %08X is cut short", file);
  c->r[3] = status == kFeedDone ? 1 : 0;
}
