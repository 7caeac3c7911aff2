// Font archives, loaded as the font set-up loads them (the size query, then the load into an
// object of that size), and used: glyph lookups in every encoding, measuring, wrapping and
// drawing. The file ends where guest memory ends, so a read past it faults; canaries around
// the object catch a write outside it. The same file fed in pieces must give the same font.
//
// The input is the file. Its size field is made to match the bytes given (a file that says it
// is longer is cut to what is there, one that says it is shorter is cut to that), since the
// loader can know a file's end only from that field. The input's length picks the selection.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game/text/font_files.h"
#include "fuzz/fuzz_target.h"
#include "game/text/bitmap_text.h"
#include "game/text/font_archive.h"
#include "game/text/glyphs.h"
#include "runtime/guest.h"

namespace {
namespace fo = text::font_res_object;
namespace ld = text::font_res_loader;
namespace fi = text::font_info_block;
namespace gs = text::glyph_sheet_block;
namespace gi = text::font_glyph_info;

constexpr uint32_t kMemEnd = kMem2Base + kMem2Size;
constexpr uint32_t kMaxFile = 0x100000;
constexpr uint32_t kObj = 0x80800000u, kObj2 = 0x80C00000u, kGuard = 0x1000;
constexpr uint32_t kMaxObject = 0x300000;  // the largest font object the fuzz gives memory for
constexpr uint32_t kFont = 0x80400000u, kStr = 0x80400100u, kRec = 0x80400400u, kOut = 0x80400800u;
const char* const kSelections[] = {"", "latin", "kana", "latin, kana"};

const std::vector<std::vector<uint8_t>> kStrings = {
    {'H', 'e', 'l', 'l', 'o', ',', ' ', 'W', 'o', 'r', 'l', 'd', '!'},
    {'A', 'B', 'C', '\n', 'x', 'y', 'z'},
    {0xC3, 0xA9, ' ', 0xE3, 0x81, 0x82, 0xF0, 0x9F, 0x98, 0x80, 0xC3},
    {0x82, 0xA0, 0x81, 0x40, 0x81, 0x7F, 0x41, 0x82},
    {0x80, 0xE9, 0xFF, 0x81, 0x00, 0x41},
};

std::vector<uint8_t> read(uint32_t a, uint32_t n) {
  std::vector<uint8_t> b(n);
  mem_read_block(a, b.data(), n);
  return b;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The file as the loader may see it: at least a header's worth, its size field its length.
std::vector<uint8_t> as_file(FuzzInput input) {
  std::vector<uint8_t> f(input.begin(), input.end());
  if (f.size() < 16) f.resize(16, 0);
  const uint32_t said = be32(f, 8);
  if (said < f.size()) f.resize(std::max<size_t>(said, 16));
  const uint32_t n = uint32_t(f.size());
  if (said > n) {
    for (int k = 0; k < 4; ++k) f[8 + size_t(k)] = uint8_t(n >> (24 - 8 * k));
  }
  return f;
}

bool inside(uint32_t a, uint64_t n, uint32_t lo, uint32_t hi) {
  return a >= lo && uint64_t(a) + n <= hi;
}

// A loaded object's parts lie in its data area.
void check_loaded(uint32_t obj) {
  const uint32_t area = R32(obj + fo::kDataArea);
  const uint32_t end = area + R32(obj + fo::kDataSize);
  const uint32_t info = R32(obj + fo::kFontInfo), rec = R32(info + fi::kSheets);
  FUZZ_CHECK(area == obj + fo::kHeadSize);
  FUZZ_CHECK(inside(info, fi::kSize, area, end), "font information outside the area");
  FUZZ_CHECK(inside(rec, gs::kSize, area, end), "sheet record outside the area");
  const uint64_t sheets = uint64_t(R16(rec + gs::kSheetCount)) * R32(rec + gs::kSheetSize);
  FUZZ_CHECK(inside(R32(rec + gs::kSheetData), sheets, area, end), "sheets outside the area");
  FUZZ_CHECK(
      inside(R32(obj + fo::kShiftTable), 2 * R16(obj + fo::kLoader + ld::kSheetCount), area, end),
      "shift table outside the area");
  uint32_t n = 0;
  for (uint32_t w = R32(info + fi::kWidths); w; w = R32(w + 4), ++n) {
    FUZZ_CHECK(inside(w, 8 + 3 * (int64_t(R16(w + 2)) - R16(w) + 1), area, end),
               "width block outside the area");
    FUZZ_CHECK(n < 0x10000, "a width chain without end");
  }
  for (uint32_t m = R32(info + fi::kCodeMaps); m; m = R32(m + 8), ++n) {
    FUZZ_CHECK(inside(m, 12, area, end), "code map outside the area");
    FUZZ_CHECK(n < 0x20000, "a code-map chain without end");
  }
}

void append_glyph(std::vector<uint8_t>& view, uint32_t rec, uint32_t area) {
  std::vector<uint8_t> b = read(rec, gi::kSize);
  const uint32_t sheet = R32(rec + gi::kSheet), rel = sheet ? sheet - area : 0xFFFFFFFFu;
  for (int k = 0; k < 4; ++k) b[size_t(k)] = uint8_t(rel >> (24 - 8 * k));
  view.insert(view.end(), b.begin(), b.end());
}

// Glyph lookups of a sample of glyphs and of strings in every encoding: each glyph's sheet is
// one of the kept sheets, no string is read past its terminator. The glyphs seen, sheet
// addresses relative to the data area.
std::vector<uint8_t> exercise_glyphs(Ctx* c, uint32_t obj, bool loaded) {
  std::vector<uint8_t> view;
  const uint32_t area = R32(obj + fo::kDataArea);
  const uint32_t rec = loaded ? R32(R32(obj + fo::kFontInfo) + fi::kSheets) : 0;
  const uint32_t first = rec ? R32(rec + gs::kSheetData) : 0;
  const uint64_t kept = rec ? uint64_t(R16(rec + gs::kSheetCount)) * R32(rec + gs::kSheetSize) : 0;
  std::vector<uint32_t> glyphs;
  for (uint32_t g = 0; g < 300; ++g) glyphs.push_back(g);
  for (uint32_t g : {0x7FFFu, 0x8000u, 0xFFFEu, 0xFFFFu}) glyphs.push_back(g);
  for (uint32_t g : glyphs) {
    text::font_glyph_info_fill(c, obj, g, kRec);
    const uint32_t sheet = R32(kRec + gi::kSheet);
    FUZZ_CHECK(!sheet || (loaded &&
                          inside(sheet, R32(rec + gs::kSheetSize), first, uint32_t(first + kept))),
               "a glyph on no kept sheet");
    append_glyph(view, kRec, area);
  }
  const uint32_t encoding = text::font_get_flag(c, obj);
  for (uint32_t e = 0; e <= 4; ++e) {
    text::font_set_flag(c, obj, uint8_t(e));
    for (const std::vector<uint8_t>& s : kStrings) {
      mem_write_block(kStr, s.data(), uint32_t(s.size()));
      mem_fill(kStr + uint32_t(s.size()), 0, 4);  // a 16-bit terminator whatever the parity
      const uint32_t end = kStr + uint32_t(s.size()) + (e == text::kEncodingUtf16 ? 3 : 0);
      uint32_t p = kStr;
      for (int k = 0; k < 64; ++k) {
        const uint32_t q = text::font_find_glyph(c, obj, p, kRec);
        FUZZ_CHECK(q >= p && q <= end, "a string read past its end");
        append_glyph(view, kRec, area);
        if (q == p) break;
        p = q;
      }
    }
  }
  text::font_set_flag(c, obj, uint8_t(encoding));
  return view;
}

// Text in a bitmap_font over the object: nothing but the guest stack and the output buffer
// may change, and a wrapped text keeps its length.
void exercise_text(Ctx* c, uint32_t obj) {
  W32(kFont, obj);
  W32(kFont + 4, text::kEncodingCodePage);
  const std::string s = "The quick brown fox\njumps over the lazy dog";
  mem_write_block(kStr, s.data(), uint32_t(s.size()));
  W8(kStr + uint32_t(s.size()), 0);
  text::text_measure(c, kFont, kStr, -1, 1.0f, 0.0f);
  text::text_char_metrics(c, kFont, kStr, 1.0f);
  text::text_layout(c, kFont, kOut, kStr, 8, 90, 1.0f, 0.0f);
  uint32_t n = 0;
  while (R8(kOut + n)) ++n;
  FUZZ_CHECK(n == s.size(), "a wrapped text of another length");
  text::text_draw(c, kFont, kStr, 1u, 1u, 255, 255, 255, 255, 320.0f, 240.0f, 0.0f, 1.0f, 1.0f,
                  0.0f);
}

uint32_t load_in_pieces(Ctx* c, uint32_t obj, uint32_t size, uint32_t file, uint32_t n,
                        std::mt19937& rng) {
  const uint32_t area = obj + fo::kHeadSize, l = obj + fo::kLoader;
  W32(obj + fo::kDataArea, area);
  W32(obj + fo::kDataSize, size - fo::kHeadSize);
  text::font_res_loader_init(c, l, area, size - fo::kHeadSize, text::kFontResDefaultGroups);
  W32(l + ld::kState, 1);
  int32_t status = text::kFeedMore;
  for (uint32_t at = 0; at < n && status == text::kFeedMore;) {
    const uint32_t piece = std::min<uint32_t>(n - at, rng() % 4 ? 1 + rng() % 48 : 1 + rng() % 600);
    status = text::font_res_feed(c, obj, l, file + at, piece);
    at += piece;
  }
  return status == text::kFeedDone;
}
}  // namespace

DM_FUZZ_TARGET(font_archive) {
  Ctx c;
  fuzz_reset(&c);
  const std::vector<uint8_t> file = as_file(input);
  if (file.size() > kMaxFile) return;
  const uint32_t at = kMemEnd - uint32_t(file.size());
  mem_write_block(at, file.data(), uint32_t(file.size()));
  const char* selection = kSelections[input.size() % 4];
  mem_write_block(text::kFontResDefaultGroups, selection, uint32_t(std::strlen(selection) + 1));
  WF32(text::kBtOrigin, 0.0f);
  WF32(text::kBtCentre, 0.5f);
  WF64(text::kBtCentreLine, 0.5);
  mem_write_block(text::kTextCopyFormat, "%s", 3);
  mem_write_block(text::kTextLineDelimiters, "\n", 2);

  const uint32_t size = text::font_res_find_block(&c, at);
  FUZZ_CHECK(read(at, uint32_t(file.size())) == file, "the size query wrote into the file");
  if (size == 0 || size > kMaxObject) return;
  const std::vector<Canary> guard = {{kObj - kGuard, kGuard}, {kObj + size, kGuard}};
  fill_canaries(guard);
  const bool loaded = text::font_res_load(&c, kObj, at) == 1;
  check_canaries(guard, "a font load");
  FUZZ_CHECK(read(at, uint32_t(file.size())) == file, "the load wrote into the file");
  if (loaded) check_loaded(kObj);
  if (!loaded) FUZZ_CHECK(R32(kObj + fo::kFontInfo) == 0, "a failed load left a font");
  const std::vector<uint8_t> whole = exercise_glyphs(&c, kObj, loaded);
  exercise_text(&c, kObj);
  check_canaries(guard, "text in a loaded font");

  std::mt19937 rng(uint32_t(std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))));
  const std::vector<Canary> guard2 = {{kObj2 - kGuard, kGuard}, {kObj2 + size, kGuard}};
  fill_canaries(guard2);
  const bool pieces = load_in_pieces(&c, kObj2, size, at, uint32_t(file.size()), rng);
  check_canaries(guard2, "a font fed in pieces");
  if (!pieces) return;
  FUZZ_CHECK(loaded, "the pieces loaded a font that the whole file does not");
  check_loaded(kObj2);
  FUZZ_CHECK(exercise_glyphs(&c, kObj2, true) == whole, "the pieces give another font");
}

DM_FUZZ_SEEDS(font_archive) {
  FuzzSeeds seeds;
  fontfile::Font f = fontfile::default_font();
  seeds.push_back(fontfile::build(f).bytes);
  for (uint8_t method : {0x10, 0x30, 0x24, 0x28}) {
    f.compression = method;
    seeds.push_back(fontfile::build(f).bytes);
  }
  f = fontfile::default_font();
  f.cols = 10, f.rows = 10, f.cell_w = 15, f.cell_h = 19;
  f.sheet_w = 168, f.sheet_h = 208, f.sheet_size = 21 * 26 * 32, f.sheets = 2;
  f.groups = {{"latin", {0}, {0}, {0}}, {"kana", {1}, {}, {}}};
  f.widths.resize(1);
  f.maps.resize(1);
  seeds.push_back(fontfile::build(f).bytes);
  f = fontfile::default_font();
  f.order = {"FINF", "CMAP2", "TGLP", "CWDH1"};
  f.block_count = 4;
  seeds.push_back(fontfile::build(f).bytes);
  std::vector<uint8_t> cut = fontfile::build(fontfile::default_font()).bytes;
  cut.resize(cut.size() / 2);
  seeds.push_back(cut);
  return seeds;
}
