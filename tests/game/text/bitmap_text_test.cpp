/*
 * Tests text measuring, line breaking and drawing with a bitmap font laid out in guest memory. A
 * string is written to kStr, the call gets a two-word font record at kFont (object address,
 * encoding), and the result is read from the return value, the buffer at kOut or the recorded GX
 * calls and draws. The fixture loads a known font, so expected widths and positions follow from a
 * few glyph advances. Constants and format strings that the text code reads from guest memory are
 * set up first; tests that change them rely on the set-up to restore them.
 */
#include "game/text/bitmap_text.h"

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "game/system/memory.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "tests/game/text/font_fixture.h"

namespace {
using fontfile::Bytes;
namespace bf = text::bitmap_font;
namespace gi = text::font_glyph_info;
namespace fo = text::font_res_object;

constexpr uint32_t kFont = 0x80580000u, kStr = 0x80500000u, kOut = 0x80501000u;
constexpr uint32_t kSheet0 = FontTest::kObj + fo::kHeadSize + 64;
// A sheet of 64 x 32 texels at 4 bits each takes 1024 bytes, so sheet 2 starts 2048 bytes after
// sheet 0.
constexpr uint32_t kSheet2 = kSheet0 + 2048;

// The default font in the code page: 'A' is glyph 33 (advance 8, width 4, cell 19,22), 'B'
// glyph 34 (advance 9, left 1, cell 25,22), 'C' glyph 35 (advance 5, left 2), ' ' glyph 0 (advance
// 5), 'H' glyph 80 on sheet 2 (advance 6, width 4, cell 1,1); 'a' glyph 105 (advance 6).
class BitmapTextTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    put_f32(text::kBtOrigin, 0.0f);
    put_f32(text::kBtCentre, 0.5f);
    put_f64(text::kBtCentreLine, 0.5);
    put_str(text::kTextCopyFormat, "%s");
    put_str(text::kTextLineDelimiters, "\n");
    ASSERT_EQ(load(fontfile::default_font()), 1u);
    // The encoding is kept twice, in the font object and in the record; both are set to the code
    // page so that the glyph numbers above hold.
    W8(kObj + fo::kEncoding, text::kEncodingCodePage);
    put_words(kFont, {kObj, text::kEncodingCodePage});
  }
  // A count of -1 means the whole string, and an advance of 0 is not above the origin of 0, so the
  // glyphs' own advances are used.
  float measure(const std::string& s, int32_t count = -1, float scale = 1.0f,
                float advance = 0.0f) {
    put_str(kStr, s);
    return text::text_measure(&c, kFont, kStr, count, scale, advance);
  }
  std::string layout(const std::string& s, int32_t max_chars, int32_t max_width) {
    put_str(kStr, s);
    // The fill makes a missing terminator visible: get_str would read on into the 0xEE bytes.
    mem_fill(kOut, 0xEE, 512);
    text::text_layout(&c, kFont, kOut, kStr, max_chars, max_width, 1.0f, 0.0f);
    return get_str(kOut);
  }
  void draw(const std::string& s, uint32_t cx = 0, uint32_t cy = 0, float x = 100.0f,
            float y = 50.0f, float sx = 1.0f, float sy = 1.0f, float advance = 0.0f) {
    put_str(kStr, s);
    text::text_draw(&c, kFont, kStr, cx, cy, 0x10, 0x20, 0x30, 0x40, x, y, 0.25f, sx, sy, advance);
  }
  // Each drawn quad's first vertex: x, y.
  std::vector<std::pair<float, float>> quad_origins() {
    // The first two words of a draw are the raw float bits of the first vertex's x and y.
    std::vector<std::pair<float, float>> out;
    for (const GxDraw& d : gx_draws())
      out.push_back(
          {std::bit_cast<float>(d.words[0].value), std::bit_cast<float>(d.words[1].value)});
    return out;
  }
  std::vector<uint32_t> sheets_loaded() {
    std::vector<uint32_t> out;
    for (const GxCall& call : gx_calls())
      if (std::string(call.name) == "GXInitTexObj") out.push_back(call.args[1]);
    return out;
  }
};

// Gives the writes expected for one quad, from top left clockwise. A vertex is three 4-byte
// floats, four colour bytes and two 2-byte texture coordinates, nine writes in all, so write 7 of
// a quad is the first s.
std::vector<GatherWrite> quad(float x0, float y0, float x1, float y1, float z, uint32_t s0,
                              uint32_t t0, uint32_t s1, uint32_t t1, const Bytes& rgba) {
  std::vector<GatherWrite> w;
  auto vertex = [&](float x, float y, uint32_t s, uint32_t t) {
    for (float v : {x, y, z}) w.push_back({std::bit_cast<uint32_t>(v), 4});
    for (uint8_t b : rgba) w.push_back({b, 1});
    w.push_back({s, 2});
    w.push_back({t, 2});
  };
  vertex(x0, y0, s0, t0);
  vertex(x1, y0, s1, t0);
  vertex(x1, y1, s1, t1);
  vertex(x0, y1, s0, t1);
  return w;
}

TEST_F(BitmapTextTest, AllocAndFreeUseTheGeneralCategory) {
  {
    Fake alloc(sys::mem_alloc);
    alloc.returns(0x80601000u);
    EXPECT_EQ(text::text_alloc(&c, 8u), 0x80601000u);
    ASSERT_EQ(alloc.count(), 1u);
    EXPECT_EQ(alloc.call(0).arg(0), 8u);
    EXPECT_EQ(alloc.call(0).arg(1), 4u);
  }
  // The object is freed whenever there is one, whatever the flag; the font record goes only with a
  // flag above 0, so -1 keeps it. The two use different free functions. A null font frees nothing.
  struct Case {
    uint32_t font, object;
    int16_t flag;
    bool frees_object, frees_font;
  } cases[] = {
      {0, 0, 1, false, false},        {kFont, kObj, 1, true, true}, {kFont, kObj, 0, true, false},
      {kFont, kObj, -1, true, false}, {kFont, 0, 1, false, true},
  };
  for (const Case& k : cases) {
    Fake free_alt(sys::mem_free_alt), free(sys::mem_free);
    W32(kFont, k.object);
    // The font address comes back even when the record has just been freed, so it is not proof of
    // a usable font.
    EXPECT_EQ(text::text_free(&c, k.font, k.flag), k.font);
    ASSERT_EQ(free_alt.count(), k.frees_object ? 1u : 0u);
    if (k.frees_object) {
      EXPECT_EQ(free_alt.call(0).arg(0), k.object);
      EXPECT_EQ(free_alt.call(0).arg(1), 4u);
    }
    ASSERT_EQ(free.count(), k.frees_font ? 1u : 0u);
    if (k.frees_font) {
      EXPECT_EQ(free.call(0).arg(0), kFont);
      EXPECT_EQ(free.call(0).arg(1), 4u);
    }
  }
}

TEST_F(BitmapTextTest, FontSelectLoadsTheArchiveAndSetsTheEncoding) {
  struct Case {
    int32_t language;
    uint32_t size, object;
    uint32_t encoding;
  } cases[] = {
      {0, 1000, 0x80640000u, 3},
      {1, 1000, 0x80640000u, 3},
      {5, 1000, 0x80640000u, 2},
      {9, 1000, 0x80640000u, 3},
      {-1, 1000, 0x80640000u, 3},
      {5, 0, 0, 2},     // a refused archive: nothing allocated or loaded
      {1, 1000, 0, 3},  // no memory: nothing loaded
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    put_str(kStr, "menu");
    Fake strlen(crt::strlen), find(text::font_res_find_block), alloc(sys::mem_alloc_align32),
        ld(text::font_res_load), flush(cache::DCFlushRange), flag(text::font_set_flag);
    find.returns(k.size);
    alloc.returns(k.object);
    fake_call_order().clear();
    // Fills both words with a marker, so the checks show that the object word is set to 0 on
    // failure instead of keeping its old value, and that the encoding is written even then.
    put_words(kFont, {0xDEADBEEFu, 0xDEADBEEFu});
    LogCapture log;
    EXPECT_EQ(text::font_select(&c, kFont, kStr, k.language), kFont);
    // A line is logged when the size is known but memory is refused; a size of 0 adds none here.
    EXPECT_EQ(log.lines("font"), k.size && !k.object ? 1 : 0);
    EXPECT_EQ(R32(kFont + bf::kObject), k.object);
    EXPECT_EQ(R32(kFont + bf::kEncoding), k.encoding);
    // The size must be known before memory is asked for, and the object must be loaded before its
    // cache range is flushed. The flag is set last, on the loaded object.
    std::vector<uint32_t> order = {crt::strlen, text::font_res_find_block};
    if (k.size) order.push_back(sys::mem_alloc_align32);
    if (k.object) {
      order.insert(order.end(),
                   {uint32_t(text::font_res_load), cache::DCFlushRange, text::font_set_flag});
    }
    EXPECT_EQ(fake_call_order(), order);
    EXPECT_EQ(strlen.call(0).arg(0), kStr);
    EXPECT_EQ(find.call(0).arg(0), text::kFontArchive);
    if (k.size) {
      EXPECT_EQ(alloc.call(0).arg(0), k.size);
      EXPECT_EQ(alloc.call(0).arg(1), 4u);
    }
    if (k.object) {
      EXPECT_EQ(ld.call(0).arg(0), k.object);
      EXPECT_EQ(ld.call(0).arg(1), text::kFontArchive);
      EXPECT_EQ(flush.call(0).arg(0), k.object);
      EXPECT_EQ(flush.call(0).arg(1), k.size);
      EXPECT_EQ(flag.call(0).arg(0), k.object);
      EXPECT_EQ(flag.call(0).arg(1), k.encoding);
    }
  }
}

TEST_F(BitmapTextTest, FontSelectGivesAFontThatMeasuresText) {
  put_bytes(text::kFontArchive, fontfile::build(fontfile::default_font()).bytes);
  uint32_t next = 0x80640000u;
  // Hands out cleared blocks from 0x80640000 upwards. r3 holds the size on entry and the address
  // on return, so the size is used before r3 is replaced; the next block starts at a multiple of
  // 32.
  Fake alloc(sys::mem_alloc_align32, [&](Ctx* x) {
    mem_fill(next, 0, x->r[3]);
    x->r[3] = std::exchange(next, next + ((x->r[3] + 31) & ~31u));
  });
  put_str(kStr, "menu");
  text::font_select(&c, kFont, kStr, 1);
  EXPECT_EQ(R32(kFont + bf::kObject), 0x80640000u);
  EXPECT_EQ(R8(0x80640000u + fo::kEncoding), text::kEncodingCodePage);
  // 8 for 'A' plus 9 for 'B': the object made by font_select measures like the one the fixture
  // loads.
  EXPECT_EQ(measure("AB"), 17.0f);
}

// The width is that of the widest line, not of the last: "C\nAB\nA" has widths 5, 17 and 8 and
// gives 17. With a fixed advance of 10, "ABC" is 3 * 10 = 30; with the glyphs' own advances at
// scale 2 it is (8 + 9 + 5) * 2 = 44. A count of 200 lies within the copy but past the text, so
// the terminator ends the line at 22.
TEST_F(BitmapTextTest, MeasureGivesTheWidestLine) {
  struct Case {
    std::string s;
    int32_t count;
    float scale, advance, width;
  } cases[] = {
      {"AB", -1, 1.0f, 0.0f, 17.0f},
      {"AB\nC", -1, 1.0f, 0.0f, 17.0f},
      {"C\nAB\nA", -1, 1.0f, 0.0f, 17.0f},
      {"AB", -1, 0.5f, 0.0f, 8.5f},
      {"A B", -1, 1.0f, 0.0f, 22.0f},
      {"ABC", -1, 1.0f, 10.0f, 30.0f},  // a fixed advance above the origin
      {"ABC", -1, 2.0f, -1.0f, 44.0f},  // at or below it: the glyphs' advances
      {"ABC", 1, 1.0f, 0.0f, 8.0f},
      {"ABC", 0, 1.0f, 0.0f, 0.0f},
      {"ABC", 200, 1.0f, 0.0f, 22.0f},
      {"ABC", 1000, 1.0f, 0.0f, 22.0f},  // a count past the copy is ignored
      {"ABC", -5, 1.0f, 0.0f, 22.0f},
      {"", -1, 1.0f, 0.0f, 0.0f},
      {"AB\n", -1, 1.0f, 0.0f, 17.0f},
      {std::string(300, 'A'), -1, 1.0f, 0.0f, 255 * 8.0f},  // cut at 255 bytes
  };
  for (const Case& k : cases)
    EXPECT_EQ(measure(k.s, k.count, k.scale, k.advance), k.width)
        << '"' << k.s.substr(0, 12) << "\" " << k.count;
  // Each advance is rounded to single precision before it is added.
  const float s = 0.1f;
  // 0.1f is not exact, so 22 * s computed in one step could differ in the last bit from the three
  // rounded products added up.
  EXPECT_EQ(measure("ABC", -1, s), float(8) * s + float(9) * s + float(5) * s);
  put_f32(text::kBtOrigin, 1.5f);
  // The advance of 1.0 is not above the origin of 1.5, so the glyph's 8 is used and the result is
  // 9.5.
  EXPECT_EQ(measure("A", -1, 1.0f, 1.0f), 1.5f + 8.0f) << "the origin starts every line";
  // A line as wide as the widest keeps the widest: -0 + 8 x +0 is +0, and the -0 stays.
  put_f32(text::kBtOrigin, -0.0f);
  EXPECT_EQ(f32_bits(measure("A", -1, 0.0f)), f32_bits(-0.0f));
  // A string that runs to the end of memory is read no further than the copy's 256 bytes.
  put_f32(text::kBtOrigin, 0.0f);
  const uint32_t end = kMem1Base + kMem1Size;
  mem_fill(end - 256, 'A', 256);
  // One of the copy's 256 bytes is its terminator, which leaves 255 glyphs of 8.
  EXPECT_EQ(text::text_measure(&c, kFont, end - 256, -1, 1.0f, 0.0f), 255 * 8.0f);
}

// The copy is the formatted text whenever it fits the 256 bytes with its terminator; a longer
// one, and a string of 256 bytes or more, is the string cut at 255 bytes.
TEST_F(BitmapTextTest, MeasureReadsTheFormattedCopyWhenItFits) {
  // The widths show which text was measured: each 'B' the format adds gives 9, so 18 more means
  // the formatted copy was used, and a plain multiple of 8 means the string itself.
  struct Case {
    const char* format;
    uint32_t length;  // of a string of 'A's
    float width;
  } cases[] = {
      {"B%sB", 3, 3 * 8 + 18},      // "BAAAB"
      {"B%sB", 252, 252 * 8 + 18},  // 254 bytes
      {"B%sB", 253, 253 * 8 + 18},  // 255 bytes: the last that fits
      {"B%sB", 254, 254 * 8},       // 256 bytes: the string itself
      {"B%sB", 300, 255 * 8},       // cut at 255
      {"%.4s", 255, 4 * 8},         // a format may shorten the text
      {"%.4s", 256, 255 * 8},       // a string of 256 bytes is not formatted
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.format << " " << k.length);
    put_str(text::kTextCopyFormat, k.format);
    EXPECT_EQ(measure(std::string(k.length, 'A')), k.width);
  }
}

TEST_F(BitmapTextTest, MeasureNeverLoopsOnAnUnreadableFont) {
  W8(kObj + fo::kEncoding, 4);  // reads nothing: each byte is stepped over
  EXPECT_EQ(measure("ABC"), 3 * 8.0f) << "three alternate glyphs (code 0)";
  W32(kFont, 0);  // no object at all: empty glyphs
  EXPECT_EQ(measure("ABC"), 0.0f);
}

// The height is the number of line breaks plus one, times the line feed of 20, times the scale. A
// trailing break therefore counts a further, empty line, and an empty string is still one line
// high.
TEST_F(BitmapTextTest, CharMetricsCountEveryLine) {
  struct Case {
    std::string s;
    float scale, height;
  } cases[] = {
      {"A", 1.0f, 20.0f},
      {"A\nB", 1.0f, 40.0f},
      {"A\n", 1.0f, 40.0f},
      {"", 1.0f, 20.0f},
      {"\n\n", 1.0f, 60.0f},
      {"A\nB", 0.5f, 20.0f},
      {"A", 0.3f, sgl_mul(20.0, 0.3f)},
  };
  for (const Case& k : cases) {
    put_str(kStr, k.s);
    EXPECT_EQ(text::text_char_metrics(&c, kFont, kStr, k.scale), k.height) << '"' << k.s << '"';
  }
  // The line feed is a signed byte.
  W8(font_info() + text::font_info_block::kLineFeed, 0xF0);
  put_str(kStr, "A\nB");
  EXPECT_EQ(text::text_char_metrics(&c, kFont, kStr, 1.0f), -32.0f);
}

// Limits are tested at a space or tab, which is turned into the line break, so the word that
// crosses the limit stays on its line. A character limit breaks once it is reached: "abc" breaks
// at 3 but not at 4. A width limit must be exceeded: "AB AB" is 39 wide, so 30 breaks after it and
// 39 does not. The last word is followed by no space, so it never causes a break.
TEST_F(BitmapTextTest, LayoutBreaksAtTheSpaceAfterTheWordThatOverflows) {
  struct Case {
    std::string in;
    int32_t chars, width;
    std::string out;
  } cases[] = {
      {"abc def", 3, -1, "abc\ndef"},         {"abc def", 4, -1, "abc def"},
      {"abcdefgh ij", 3, -1, "abcdefgh\nij"}, {"ab\tcd", 2, -1, "ab\ncd"},
      {"ab\ncd ef", 3, -1, "ab\ncd ef"},      {"a b c d", 2, -1, "a b\nc d"},
      {"AB AB AB", -1, 30, "AB AB\nAB"},      {"AB AB AB", -1, 39, "AB AB AB"},
      {"AB AB AB", -1, 16, "AB\nAB\nAB"},     {"", 3, -1, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(layout(k.in, k.chars, k.width), k.out) << k.in;
  // Without a limit nothing is written, not even the terminator.
  put_str(kStr, "abc def");
  mem_fill(kOut, 0xEE, 16);
  text::text_layout(&c, kFont, kOut, kStr, -1, -1, 1.0f, 0.0f);
  EXPECT_EQ(get_bytes(kOut, 16), Bytes(16, 0xEE));
}

TEST_F(BitmapTextTest, LayoutMeasuresTheLineUpToEachSpace) {
  // Reports 100 for more than 4 characters and 1 otherwise, so against the limit of 50 the
  // character count alone decides the breaks.
  Fake m(text::text_measure, [](Ctx* x) { ret_f1(x, x->r[5] > 4 ? 100.0f : 1.0f); });
  put_str(kStr, "ab cd ef g");
  text::text_layout(&c, kFont, kOut, kStr, -1, 50, 2.0f, 3.0f);
  EXPECT_EQ(get_str(kOut), "ab cd\nef g");
  ASSERT_EQ(m.count(), 3u);
  // At the first space "ab" is measured, at the second "ab cd", which breaks the line; the third
  // measures "ef" from offset 6, where the new line starts. The final "g" is not measured, hence
  // three calls.
  const uint32_t starts[] = {kStr, kStr, kStr + 6}, counts[] = {2, 5, 2};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.call(i).arg(0), kFont);
    EXPECT_EQ(m.call(i).arg(1), starts[i]) << i;
    EXPECT_EQ(m.call(i).arg(2), counts[i]) << i;
    EXPECT_EQ(m.call(i).farg(0), 2.0);
    EXPECT_EQ(m.call(i).farg(1), 3.0);
  }
}

TEST_F(BitmapTextTest, DrawSetsItsGraphicsStateThenOneQuadPerGlyph) {
  draw("A");
  std::vector<std::string> names = gx_call_names();
  const std::vector<std::string> want = {"GXSetNumChans",
                                         "gx_set_tex_gen_count",
                                         "gx_set_tex_coord_gen",
                                         "GXSetNumTevStages",
                                         "GXSetTevOrder",
                                         "GXSetTevColorIn",
                                         "GXSetTevAlphaIn",
                                         "GXSetTevColorOp",
                                         "GXSetTevAlphaOp",
                                         "GXSetNumIndStages",
                                         "GXSetTevDirect",
                                         "GXSetBlendMode",
                                         "gx_set_vertex_attribute_format",
                                         "gx_set_vertex_attribute_format",
                                         "gx_set_vertex_attribute_format",
                                         "gx_clear_vertex_descriptors",
                                         "gx_set_vertex_descriptor",
                                         "gx_set_vertex_descriptor",
                                         "gx_set_vertex_descriptor",
                                         "GXSetChanMatColor",
                                         "GXInitTexObj",
                                         "GXInitTexObjLOD",
                                         "gx_load_texture_object",
                                         "GXBegin"};
  ASSERT_EQ(names, want);
  const GxCalls& calls = gx_calls();
  // Arguments of the twenty state calls that come before any texture is set up. The last packs the
  // colour bytes 0x10 to 0x40 into one word, red first.
  const std::vector<std::vector<uint32_t>> args = {{1},
                                                   {1},
                                                   {0, 1, 4, 60, 0, 125},
                                                   {1},
                                                   {0, 0, 0, 4},
                                                   {0, 10, 15, 15, 15},
                                                   {0, 7, 4, 5, 7},
                                                   {0, 0, 0, 0, 1, 0},
                                                   {0, 0, 0, 0, 1, 0},
                                                   {0},
                                                   {0},
                                                   {1, 4, 5, 15},
                                                   {0, 9, 1, 4, 0},
                                                   {0, 11, 1, 5, 0},
                                                   {0, 13, 1, 2, 15},
                                                   {},
                                                   {9, 1},
                                                   {11, 1},
                                                   {13, 1},
                                                   {4, 0x10203040}};
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(calls[i].args, args[i]) << names[i];
  // The texture object's address is not known beforehand, so it is taken from the first call that
  // uses it and the next two must name the same one.
  const uint32_t tex = calls[20].args[0];
  EXPECT_EQ(calls[20].args, (std::vector<uint32_t>{tex, kSheet0, 64, 32, 0, 0, 0, 0}));
  EXPECT_EQ(calls[21].args, (std::vector<uint32_t>{tex, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(calls[22].args, (std::vector<uint32_t>{tex, 0}));
  // 0x80 is the GX quad primitive, vertex format 0, with four vertices.
  EXPECT_EQ(calls[23].args, (std::vector<uint32_t>{0x80, 0, 4}));
  // Glyph 33: left 0, width 4, cell height 6, cell (19, 22) on a 64 x 32 sheet.
  ASSERT_EQ(gx_draws().size(), 1u);
  // Texture coordinates have 15 fraction bits: column 19 of 64 is 19 * 32768 / 64 = 19 * 512, and
  // row 22 of 32 is 22 * 32768 / 32 = 22 * 1024.
  EXPECT_EQ(gx_draws()[0].words, quad(100.0f, 50.0f, 104.0f, 56.0f, 0.25f, 19 * 512, 22 * 1024,
                                      23 * 512, 28 * 1024, {0x10, 0x20, 0x30, 0x40}));
  EXPECT_TRUE(gx_draws()[0].complete());
  // Nothing is restored afterwards.
  EXPECT_EQ(gx_state().blend, (GxBlend{1, 4, 5, 15}));
}

// Just the sheet last loaded is remembered: "AHA" loads sheet 0 twice, because the 'H' on sheet 2
// came between. The memory carries over a line break, so the second 'A' in "HHA\nA" needs no load.
TEST_F(BitmapTextTest, DrawLoadsASheetOnlyWhenTheGlyphsSheetChanges) {
  struct Case {
    std::string s;
    std::vector<uint32_t> loads;
  } cases[] = {
      {"AAB", {kSheet0}},
      {"AHA", {kSheet0, kSheet2, kSheet0}},
      {"HHA\nA", {kSheet2, kSheet0}},
      {"", {}},
  };
  for (const Case& k : cases) {
    // Recorded calls pile up until a reset, and the counts below are for one string.
    gx_reset();
    draw(k.s);
    EXPECT_EQ(sheets_loaded(), k.loads) << k.s;
    size_t glyphs = 0;
    for (char ch : k.s) glyphs += ch != '\n';
    EXPECT_EQ(gx_draws().size(), glyphs) << k.s;
  }
}

// In the plain case 'B' starts at 100 + 8 + 1 = 109, its left offset included; at scale 2 it is
// 100 + (8 + 1) * 2 = 118. In cells of 10 a glyph is centred by its advance: 'A' gets (10 - 8) / 2
// = 1, giving 101, and 'B' gets 110 + 0.5 + 1 = 111.5.
TEST_F(BitmapTextTest, DrawPlacesGlyphsLineByLine) {
  using P = std::vector<std::pair<float, float>>;
  struct Case {
    const char* what;
    std::string s;
    // With cx set, each line is moved left by half its own width: "AB" starts at 100 - 8.5 = 91.5.
    // With cy set, the block moves up by half its height: two lines of 20 put the first at 50 - 20
    // = 30.
    uint32_t cx, cy;
    float sx, sy, advance;
    // Lines step by the unscaled line feed of 20, whatever sy is, and empty lines take no step.
    // The block height does count them and is scaled: three lines at sy 2 are 120 high, so the
    // first is at 50 - 60 = -10 and the next at 10.
    P origins;
  } cases[] = {
      {"proportional", "AB", 0, 0, 1.0f, 1.0f, 0.0f, {{100, 50}, {109, 50}}},  // B: left 1
      {"scaled", "AB", 0, 0, 2.0f, 3.0f, 0.0f, {{100, 50}, {118, 50}}},
      {"fixed cells", "AB", 0, 0, 1.0f, 1.0f, 10.0f, {{101, 50}, {111.5f, 50}}},
      {"lines step by the line feed", "A\nB", 0, 0, 1.0f, 3.0f, 0.0f, {{100, 50}, {101, 70}}},
      {"empty lines are skipped", "A\n\nB", 0, 0, 1.0f, 1.0f, 0.0f, {{100, 50}, {101, 70}}},
      {"centred lines", "AB\nC", 1, 0, 1.0f, 1.0f, 0.0f, {{91.5f, 50}, {100.5f, 50}, {99.5f, 70}}},
      {"centred block", "A\nB", 0, 1, 1.0f, 1.0f, 0.0f, {{100, 30}, {101, 50}}},
      {"centred block with an empty line",
       "A\n\nB",
       0,
       1,
       1.0f,
       2.0f,
       0.0f,
       {{100, -10}, {101, 10}}},
  };
  for (const Case& k : cases) {
    gx_reset();
    draw(k.s, k.cx, k.cy, 100.0f, 50.0f, k.sx, k.sy, k.advance);
    EXPECT_EQ(quad_origins(), k.origins) << k.what;
  }
  // A centring factor of 1/3: its product with the block's height is rounded to single before
  // the subtraction.
  put_f32(text::kBtCentre, 1.0f / 3);
  gx_reset();
  draw("A\nB", 0, 1);
  ASSERT_EQ(quad_origins().size(), 2u);
  // The glyph's y is the block's top, 40 being two lines of 20.
  EXPECT_EQ(quad_origins()[0].second, 50.0f - (1.0f / 3) * 40.0f);
}

TEST_F(BitmapTextTest, DrawWithoutAFontSetsTheStateButDrawsNothing) {
  W32(kFont, 0);
  draw("AB");
  EXPECT_EQ(gx_draws().size(), 0u);
  // The material colour is the last state call, so with no font object the state is complete but
  // no texture was initialised or loaded.
  EXPECT_EQ(gx_call_names().back(), "GXSetChanMatColor");
  fontfile::Font f = fontfile::default_font();
  // A font with zero columns is refused by the load; drawing with the object left from that must
  // still produce no quad.
  f.cols = 0;
  LogCapture log;
  ASSERT_EQ(load(f), 0u);
  put_words(kFont, {kObj, 3});
  gx_reset();
  draw("AB");
  EXPECT_EQ(gx_draws().size(), 0u);
}

TEST_F(BitmapTextTest, EmitGlyphsWritesOneQuad) {
  const uint32_t g = 0x80502000u;
  // The top byte of the second word, 0xFD, is a signed left offset of -3. The fourth word holds
  // the sheet's width and height as 16-bit halves, and the fifth the cell's x and y.
  put_words(g, {0x81000000u, 0xFD07090Bu, 4, 0x00400020u, 0x00100008u});
  text::text_emit_glyphs(&c, 0u, g, 0u, 1, 2, 3, 4, 0.1f, 0.1f, 0.5f, 0.1f, 1.1f);
  // left -3, width 7, cell height 11; sheet 64 x 32; cell (16, 8). Each product is rounded to
  // single before its sum.
  const float x0 = 0.1f + float(-3) * 0.1f, x1 = x0 + float(7) * 0.1f;
  const float y1 = 0.1f + float(11) * 1.1f;
  ASSERT_EQ(gx_draws().size(), 1u);
  EXPECT_EQ(gx_draws()[0].primitive, 0x80u);
  // The right edge in the sheet is 16 + 7 = 23 and the bottom 8 + 11 = 19, so the cell's texels do
  // not depend on the scale.
  EXPECT_EQ(gx_draws()[0].words,
            quad(x0, 0.1f, x1, y1, 0.5f, 16 * 512, 8 * 1024, 23 * 512, 19 * 1024, {1, 2, 3, 4}));
  // Texture coordinates are cut to 16 bits; a zero sheet size gives 0.
  put_words(g + 12, {0x00010001u, 0x00030000u});
  gx_reset();
  text::text_emit_glyphs(&c, 0u, g, 0u, 1, 2, 3, 4, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(gx_draws()[0].words[7].value, (3u * 32768u) & 0xFFFF);
  // The size word alone is replaced, so the cell's x is still 3 and the 0 comes from the zero
  // width.
  put_words(g + 12, {0u});
  gx_reset();
  text::text_emit_glyphs(&c, 0u, g, 0u, 1, 2, 3, 4, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(gx_draws()[0].words[7].value, 0u);
}
}  // namespace
