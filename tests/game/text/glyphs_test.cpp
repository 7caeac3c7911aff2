#include "game/text/glyphs.h"

#include <string>
#include <vector>

#include "sdk/char_code/char_code.h"
#include "tests/game/text/font_fixture.h"

namespace {
using fontfile::Bytes;
namespace gi = text::font_glyph_info;
namespace fm = text::font_metrics;
namespace fo = text::font_res_object;

constexpr uint32_t kArea = FontTest::kObj + fo::kHeadSize;
constexpr uint32_t kSheet0 = kArea + 64;  // the first kept sheet of the default font
constexpr uint32_t kStr = 0x80500000u, kCode = 0x80500100u, kRec = 0x80500200u;
constexpr uint32_t kRaw = 0x80510000u;  // an object that only has its encoding byte
constexpr uint32_t kScratchMetrics = 0x80500300u;

struct Glyph {
  uint32_t sheet, left, width, advance, cell_h, format, sheet_w, sheet_h, x, y;
  bool operator==(const Glyph&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Glyph& g) {
  return o << std::hex << "{sheet " << g.sheet << std::dec << ", " << g.left << "/" << g.width
           << "/" << g.advance << ", h " << g.cell_h << ", fmt " << g.format << ", " << g.sheet_w
           << "x" << g.sheet_h << ", at " << g.x << "," << g.y << "}";
}
Glyph read_glyph(uint32_t r) {
  return {R32(r + gi::kSheet),      R8(r + gi::kLeft),         R8(r + gi::kWidth),
          R8(r + gi::kAdvance),     R8(r + gi::kCellHeight),   R32(r + gi::kFormat),
          R16(r + gi::kSheetWidth), R16(r + gi::kSheetHeight), R16(r + gi::kCellX),
          R16(r + gi::kCellY)};
}
// A glyph of the default font: sheet image, widths, cell position.
Glyph at(uint32_t sheet, uint32_t left, uint32_t width, uint32_t advance, uint32_t x, uint32_t y) {
  return {sheet, left, width, advance, 6, 0, 64, 32, x, y};
}
constexpr Glyph kEmpty{};

class GlyphsTest : public FontTest {
 protected:
  void raw_font(uint32_t encoding) {
    mem_fill(kRaw, 0, 128);
    W8(kRaw + fo::kEncoding, encoding);
  }
  Glyph fill(uint32_t glyph, uint32_t obj = kObj) {
    mem_fill(kRec, 0xEE, gi::kSize);
    text::font_glyph_info_fill(&c, obj, glyph, kRec);
    return read_glyph(kRec);
  }
};

TEST_F(GlyphsTest, Utf8ReadCharTakesOneSequence) {
  struct Case {
    Bytes in;
    uint32_t code, consumed;
  } cases[] = {
      {{'A'}, 0x41, 1},
      {{0x7F}, 0x7F, 1},
      {{0xC3, 0xA9}, 0xE9, 2},
      {{0xDF, 0xBF}, 0x7FF, 2},
      {{0xE2, 0x82, 0xAC}, 0x20AC, 3},
      {{0xEF, 0xBF, 0xBF}, 0xFFFF, 3},
      {{0xC0, 0x80}, 0, 2},        // overlong
      {{0xE0, 0x9F, 0xBF}, 0, 3},  // overlong
      {{0xC2, 0x80}, 0x80, 2},     // the least of each length
      {{0xE0, 0xA0, 0x80}, 0x800, 3},
      {{0xED, 0x9F, 0xBF}, 0xD7FF, 3},  // beside the surrogates
      {{0xEE, 0x80, 0x80}, 0xE000, 3},
      {{0xED, 0xA0, 0x80}, 0, 3},  // the first and the last surrogate
      {{0xED, 0xBF, 0xBF}, 0, 3},
      {{0xF0, 0x9F, 0x98, 0x80}, 0, 4},  // beyond 16 bits
      {{0x80}, 0, 1},                    // a lone continuation byte
      {{0xF8, 0x80}, 0, 1},
      {{0xFF}, 0, 1},
      {{0xC3, 0x00}, 0, 1},  // cut by the terminator, which is left
      {{0xE2, 0x82, 0x00}, 0, 2},
      {{0xC3, 0x41}, 0, 2},  // a bad continuation byte is consumed
      {{0x00}, 0, 0},
  };
  for (const Case& k : cases) {
    Bytes in = k.in;
    in.push_back(0);
    put_bytes(kStr, in);
    put_u16(kCode, 0x5555);
    EXPECT_EQ(text::utf8_read_char(&c, kStr, kCode), k.consumed) << std::hex << int(k.in[0]);
    EXPECT_EQ(R16(kCode), k.code) << std::hex << int(k.in[0]);
  }
}

TEST_F(GlyphsTest, ReadCharFollowsTheObjectsEncoding) {
  struct Case {
    uint32_t encoding;
    Bytes in;
    uint32_t code, advance;
  } cases[] = {
      {0, {0xC3, 0xA9}, 0xE9, 2},
      {0, {0x00}, 0, 0},
      {1, {0x00, 0x41}, 0x41, 2},
      {1, {0x30, 0x42}, 0x3042, 2},
      {1, {0x00, 0x00}, 0, 0},
      {2, {0x41}, 0x41, 1},
      {2, {0x82, 0xA0}, 0x3042, 2},
      {2, {0x81, 0x40}, 0x3000, 2},
      {2, {0x81, 0x7F}, 0, 1},  // 0x7F is no trail byte: a lone lead byte, not convertible
      {2, {0x82, 0x00}, 0, 1},  // the terminator is no trail byte either
      {2, {0x00}, 0, 0},
      {3, {0xE9}, 0xE9, 1},
      {3, {0x80}, 0x20AC, 1},
      {3, {0x81}, 0, 1},  // undefined in the code page
      {3, {0x00}, 0, 0},
      {4, {0x41}, 0, 0},
      {0xFF, {0x41}, 0, 0},
  };
  for (const Case& k : cases) {
    raw_font(k.encoding);
    Bytes in = k.in;
    in.push_back(0);
    put_bytes(kStr, in);
    put_u16(kCode, 0x5555);
    EXPECT_EQ(text::font_read_char(&c, kRaw, kStr, kCode), kStr + k.advance)
        << k.encoding << " " << std::hex << int(k.in[0]);
    EXPECT_EQ(R16(kCode), k.code) << k.encoding << " " << std::hex << int(k.in[0]);
  }
  // A null object reads nothing.
  put_bytes(kStr, {0x41, 0});
  EXPECT_EQ(text::font_read_char(&c, 0u, kStr, kCode), kStr);
  EXPECT_EQ(R16(kCode), 0u);
}

TEST_F(GlyphsTest, ReadCharPassesOneCharacterToTheConverter) {
  struct Case {
    uint32_t encoding;
    Bytes in;
    uint32_t length;
    uint32_t converter_result, code;
  } cases[] = {
      {2, {0x82, 0xA0}, 2, 0, 0x82},  // the byte stays the code when the converter writes none
      {2, {0x81, 0x7F}, 1, 0, 0x81},
      {2, {0x41, 0x42}, 1, 1, 0},
      // Both ends of each lead byte range and the last trail byte, beside bytes just outside.
      {2, {0x9F, 0x40}, 2, 0, 0x9F},
      {2, {0xA0, 0x40}, 1, 0, 0xA0},
      {2, {0xE0, 0x40}, 2, 0, 0xE0},
      {2, {0xDF, 0x40}, 1, 0, 0xDF},
      {2, {0xFC, 0x40}, 2, 0, 0xFC},
      {2, {0xFD, 0x40}, 1, 0, 0xFD},
      {2, {0x81, 0xFC}, 2, 0, 0x81},
      {2, {0x81, 0xFD}, 1, 0, 0x81},
      {3, {0xE9, 0x41}, 1, 0, 0xE9},
      {3, {0xE9, 0x41}, 1, 0xFFFFFFFF, 0},
  };
  for (const Case& k : cases) {
    raw_font(k.encoding);
    put_bytes(kStr, k.in);
    uint32_t capacity = 0, length = 0;
    Fake conv(k.encoding == 2 ? uint32_t(char_code::char_code_convert_a)
                              : uint32_t(char_code::char_code_convert_b),
              [&](Ctx* x) {
                capacity = R32(x->r[4]);
                length = R32(x->r[6]);
                x->r[3] = k.converter_result;
              });
    EXPECT_EQ(text::font_read_char(&c, kRaw, kStr, kCode), kStr + k.length);
    ASSERT_EQ(conv.count(), 1u);
    EXPECT_EQ(conv.call(0).arg(0), kCode);
    EXPECT_EQ(conv.call(0).arg(2), kStr);
    EXPECT_EQ(capacity, 1u);
    EXPECT_EQ(length, k.length);
    EXPECT_EQ(R16(kCode), k.code);
  }
}

TEST_F(GlyphsTest, CodeMapLookupByMethod) {
  struct Case {
    const char* what;
    std::vector<uint16_t> map;  // first, last, method, 0, link (2 words), data
    uint32_t code, glyph;
  } cases[] = {
      {"direct", {0x20, 0x7E, 0, 0, 0, 0, 5}, 0x20, 5},
      {"direct inside", {0x20, 0x7E, 0, 0, 0, 0, 5}, 0x30, 21},
      {"direct wraps at 16 bits", {0x20, 0x7E, 0, 0, 0, 0, 0xFFF0}, 0x40, 0x10},
      {"table", {0x41, 0x43, 1, 0, 0, 0, 7, 0xFFFF, 9}, 0x41, 7},
      {"table hole", {0x41, 0x43, 1, 0, 0, 0, 7, 0xFFFF, 9}, 0x42, 0xFFFF},
      {"table last", {0x41, 0x43, 1, 0, 0, 0, 7, 0xFFFF, 9}, 0x43, 9},
      {"scan first", {10, 50, 2, 0, 0, 0, 5, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5}, 10, 1},
      {"scan middle", {10, 50, 2, 0, 0, 0, 5, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5}, 30, 3},
      {"scan last", {10, 50, 2, 0, 0, 0, 5, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5}, 50, 5},
      {"scan second", {10, 50, 2, 0, 0, 0, 5, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5}, 20, 2},
      {"scan fourth", {10, 50, 2, 0, 0, 0, 5, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5}, 40, 4},
      {"scan gap", {10, 50, 2, 0, 0, 0, 5, 10, 1, 20, 2, 30, 3, 40, 4, 50, 5}, 25, 0xFFFF},
      {"scan even count", {10, 40, 2, 0, 0, 0, 4, 10, 1, 20, 2, 30, 3, 40, 4}, 40, 4},
      {"scan one entry", {7, 7, 2, 0, 0, 0, 1, 7, 99}, 7, 99},
      {"scan no entries", {0, 0xFFFF, 2, 0, 0, 0, 0}, 5, 0xFFFF},
      {"other method", {0, 0xFFFF, 3, 0, 0, 0, 1}, 5, 0xFFFF},
  };
  for (const Case& k : cases) {
    for (size_t i = 0; i < k.map.size(); ++i) put_u16(kStr + 2 * uint32_t(i), k.map[i]);
    EXPECT_EQ(text::font_code_map_lookup(&c, kStr, k.code), k.glyph) << k.what;
  }
}

TEST_F(GlyphsTest, GlyphInfoLocatesTheGlyphOnTheKeptSheets) {
  struct Case {
    const char* selection;
    uint32_t glyph;
    Glyph want;
  } cases[] = {
      {"", 0, at(kSheet0, 0, 3, 5, 1, 1)},
      {"", 13, at(kSheet0, 1, 4, 8, 19, 8)},              // column 3, row 1
      {"", 39, at(kSheet0, 0, 6, 9, 55, 22)},             // the last of the first width block
      {"", 41, at(kSheet0 + 1024, 2, 7, 9, 7, 1)},        // the kana widths
      {"", 45, at(kSheet0 + 1024, 0, 4, 6, 31, 1)},       // no width block: the defaults
      {"", 95, at(kSheet0 + 2048, 2, 7, 6, 31, 8)},       // the second width block
      {"", 200, at(kSheet0, 0, 6, 8, 19, 1)},             // past the last sheet: glyph 3
      {"latin", 45, at(kSheet0, 0, 6, 8, 19, 1)},         // sheet not loaded: glyph 3
      {"latin", 95, at(kSheet0 + 1024, 2, 7, 6, 31, 8)},  // 40 glyphs skipped
      {"kana", 41, at(kSheet0, 2, 7, 9, 7, 1)},
      {"kana", 5, kEmpty},  // neither it nor the alternate (now 0) is loaded
  };
  const Bytes file = fontfile::build(fontfile::default_font()).bytes;
  for (const Case& k : cases) {
    select(k.selection);
    ASSERT_EQ(load(file), 1u);
    EXPECT_EQ(fill(k.glyph), k.want) << '"' << k.selection << "\" glyph " << k.glyph;
  }
  // Without a shift table a glyph number is taken as it is: the first one past the sheet
  // record's last sheet is empty.
  select("");
  ASSERT_EQ(load(file), 1u);
  W32(kObj + fo::kShiftTable, 0);
  EXPECT_EQ(fill(119), at(kSheet0 + 2048, 2, 7, 10, 55, 22));
  EXPECT_EQ(fill(120), kEmpty);
}

TEST_F(GlyphsTest, CellsAreCountedRowByRowWithAOnePixelBorder) {
  fontfile::Font f = fontfile::default_font();
  f.cols = 10, f.rows = 10, f.cell_w = 15, f.cell_h = 19;
  f.sheet_w = 168, f.sheet_h = 208, f.sheet_size = 21 * 26 * 32, f.sheets = 2;
  f.groups = {{"all", {0, 1}, {}, {}}};
  f.widths.clear();
  f.maps.clear();
  ASSERT_EQ(load(f), 1u);
  const Glyph g = fill(123);
  EXPECT_EQ(g.sheet, kSheet0 + f.sheet_size);
  EXPECT_EQ(g.x, 49u);
  EXPECT_EQ(g.y, 41u);
  EXPECT_EQ(g.cell_h, 19u);
  EXPECT_EQ(g.sheet_w, 168u);
  EXPECT_EQ(g.sheet_h, 208u);
}

TEST_F(GlyphsTest, AFontThatDidNotLoadHasOnlyEmptyGlyphs) {
  fontfile::Font f = fontfile::default_font();
  f.cell_w = 0;
  LogCapture log;
  ASSERT_EQ(load(f), 0u);
  EXPECT_EQ(fill(3), kEmpty);
  EXPECT_EQ(fill(3, 0u), kEmpty);
  put_bytes(kStr, {'A', 'B', 0});
  mem_fill(kRec, 0xEE, gi::kSize);
  W8(kObj + fo::kEncoding, text::kEncodingCodePage);
  EXPECT_EQ(text::font_find_glyph(&c, kObj, kStr, kRec), kStr + 1);
  EXPECT_EQ(read_glyph(kRec), kEmpty);
  const uint32_t m = kScratchMetrics;
  mem_fill(m, 0xEE, fm::kSize);
  text::font_get_metrics(&c, kObj, m);
  Bytes want(fm::kSize, 0);
  want[9] = 0xEE;
  EXPECT_EQ(get_bytes(m, fm::kSize), want);
}

TEST_F(GlyphsTest, FindGlyphReadsACharacterAndFallsBackToTheAlternate) {
  fontfile::Font f = fontfile::default_font();
  // A map after the table covering its unmapped codes: the first covering map decides.
  f.maps.push_back({0x70, 0x7E, 0, {100}});
  f.groups[0].maps.push_back(3);
  ASSERT_EQ(load(f), 1u);
  struct Case {
    uint32_t encoding;
    Bytes in;
    uint32_t advance;
    Glyph want;
  } cases[] = {
      {3, {'A'}, 1, at(kSheet0, 0, 4, 8, 19, 22)},                    // 0x41: glyph 33
      {3, {'G'}, 1, at(kSheet0, 0, 6, 9, 55, 22)},                    // 0x47, a map's last
      {3, {'H'}, 1, at(kSheet0 + 2048, 2, 4, 6, 1, 1)},               // 0x48: glyph 80
      {3, {'z'}, 1, at(kSheet0, 0, 6, 8, 19, 1)},                     // a hole: glyph 3
      {3, {0xE9}, 1, at(kSheet0, 0, 6, 8, 19, 1)},                    // no map: glyph 3
      {0, {0xE3, 0x81, 0x84}, 3, at(kSheet0 + 1024, 2, 7, 9, 7, 1)},  // U+3044: glyph 41
      {0, {0xE3, 0x81, 0x83}, 3, at(kSheet0, 0, 6, 8, 19, 1)},        // U+3043: not in the scan
      {3, {}, 0, at(kSheet0, 0, 6, 8, 19, 1)},                        // the terminator: code 0
  };
  for (const Case& k : cases) {
    W8(kObj + fo::kEncoding, k.encoding);
    Bytes in = k.in;
    in.push_back(0);
    put_bytes(kStr, in);
    mem_fill(kRec, 0xEE, gi::kSize);
    EXPECT_EQ(text::font_find_glyph(&c, kObj, kStr, kRec), kStr + k.advance);
    EXPECT_EQ(read_glyph(kRec), k.want) << std::hex << (k.in.empty() ? 0 : int(k.in[0]));
  }
}

TEST_F(GlyphsTest, MetricsComeFromTheFontInformationAndTheSheetRecord) {
  fontfile::Font f = fontfile::default_font();
  ASSERT_EQ(load(f), 1u);
  const uint32_t m = kScratchMetrics;
  mem_fill(m, 0xEE, fm::kSize);
  text::font_get_metrics(&c, kObj, m);
  EXPECT_EQ(get_bytes(m, fm::kSize), (Bytes{16, 18, 4, 14, 4, 3, 20, 5, 6, 0xEE, 0, 64, 0, 32}));
  // The descent is height - ascent in eight bits.
  f.height = 10;
  ASSERT_EQ(load(f), 1u);
  text::font_get_metrics(&c, kObj, m);
  EXPECT_EQ(R8(m + fm::kDescent), 0xFCu);
}

TEST_F(GlyphsTest, SetFlagStoresTheEncodingAndReturnsThePreviousOne) {
  ASSERT_EQ(load(fontfile::default_font()), 1u);
  EXPECT_EQ(text::font_get_flag(&c, kObj), 0u);
  EXPECT_EQ(text::font_set_flag(&c, kObj, 2), 0u);
  EXPECT_EQ(text::font_get_flag(&c, kObj), 2u);
  EXPECT_EQ(text::font_set_flag(&c, kObj, 4), 2u);
  put_bytes(kStr, {'A', 0});
  EXPECT_EQ(text::font_find_glyph(&c, kObj, kStr, kRec), kStr) << "encoding 4 reads nothing";
  // Only the low byte of r4 is stored.
  c.r[3] = kObj;
  c.r[4] = 0x1203;
  text::font_set_flag.tail(&c);
  EXPECT_EQ(c.r[3], 4u);
  EXPECT_EQ(text::font_get_flag(&c, kObj), 3u);
  EXPECT_EQ(text::font_get_flag(&c, 0u), 0u);
}
}  // namespace
