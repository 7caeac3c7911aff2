#include "game/text/font_archive.h"

#include <functional>
#include <string>
#include <vector>

#include "sdk/cache/cache.h"
#include "tests/game/text/font_fixture.h"

namespace {
using fontfile::Bytes;
namespace fo = text::font_res_object;
namespace ld = text::font_res_loader;
namespace fi = text::font_info_block;
namespace gs = text::glyph_sheet_block;
namespace gt = text::glyph_group_tables;

constexpr uint32_t kArea = FontTest::kObj + fo::kHeadSize;
constexpr uint32_t kObj2 = 0x80700000u;
constexpr uint32_t kScratch = 0x80500000u;

// The default font's file after a case's edits: first to the font, then to its bytes.
using FontEdit = std::function<void(fontfile::Font&)>;
using BytesEdit = std::function<void(Bytes&, const fontfile::Built&)>;
Bytes edited_font(const FontEdit& font, const BytesEdit& bytes) {
  fontfile::Font f = fontfile::default_font();
  if (font) font(f);
  const fontfile::Built built = fontfile::build(f);
  Bytes b = built.bytes;
  if (bytes) bytes(b, built);
  return b;
}

class FontArchiveTest : public FontTest {
 protected:
  // Sets obj up as font_res_load does before its feed, with a data area of `size` bytes.
  void start(uint32_t obj, uint32_t size) {
    mem_fill(obj, 0, size + fo::kHeadSize);
    W32(obj + fo::kDataArea, obj + fo::kHeadSize);
    W32(obj + fo::kDataSize, size);
    text::font_res_loader_init(&c, obj + fo::kLoader, obj + fo::kHeadSize, size,
                               text::kFontResDefaultGroups);
    W32(obj + fo::kLoader + ld::kState, 1);
  }
  int32_t feed(uint32_t obj, uint32_t from, uint32_t to) {
    return text::font_res_feed(&c, obj, obj + fo::kLoader, kFile + from, to - from);
  }
  // Loads as font_res_load does, but feeds the file in pieces of `piece` bytes; the statuses
  // of the feeds in order.
  std::vector<int32_t> feed_in_pieces(uint32_t obj, const Bytes& file, size_t piece) {
    put_bytes(kFile, file);
    start(obj, text::font_res_data_size(&c, kFile, text::kFontResDefaultGroups));
    std::vector<int32_t> statuses;
    for (size_t at = 0; at < file.size(); at += piece) {
      statuses.push_back(text::font_res_feed(&c, obj, obj + fo::kLoader, kFile + uint32_t(at),
                                             uint32_t(std::min(piece, file.size() - at))));
      if (statuses.back() != text::kFeedMore) break;
    }
    return statuses;
  }
};

// The blocks of a guest list whose link word is `next` bytes into each block.
size_t count_links(uint32_t first, uint32_t next) {
  size_t n = 0;
  for (uint32_t b = first; b; b = R32(b + next)) ++n;
  return n;
}

TEST_F(FontArchiveTest, NameListContainsFindsWholeItemsOnly) {
  struct Case {
    const char* list;
    const char* name;
    uint32_t found;
  } cases[] = {
      {"A, B ,C", "B", 1},      {"B", "B", 1},       {"AB,C", "B", 0},
      {"  B", "B", 0},          {"X,  B  ", "B", 1}, {"A,B,C", "B,C", 0},
      {"A,BB", "B", 0},         {"BB,B", "B", 1},    {"latin,kana", "kana", 1},
      {"latin,kana", "lat", 0}, {"", "B", 0},        {", B", "B", 1},
      {" B", "B", 0},           {"A,B", "A", 1},     {"A,B x", "B", 0},
  };
  // A comma in the byte before the list is not the list's: an item needs its comma inside.
  put_u8(kScratch - 1, ',');
  for (const Case& k : cases) {
    put_str(kScratch, k.list);
    put_str(kScratch + 0x100, k.name);
    EXPECT_EQ(text::name_list_contains(&c, kScratch, kScratch + 0x100), k.found)
        << '"' << k.list << "\" / \"" << k.name << '"';
  }
}

TEST_F(FontArchiveTest, HeaderValidChecksEveryField) {
  const Bytes good = fontfile::build(fontfile::default_font()).bytes;
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    uint32_t valid;
  } cases[] = {
      {"as built", 0, {}, 1},
      {"magic", 3, {'B'}, 0},
      {"byte-order mark", 4, {0xFF, 0xFE}, 0},
      {"version", 6, {0x01, 0x05}, 0},
      {"file size 32", 8, {0, 0, 0, 32}, 1},
      {"file size 31", 8, {0, 0, 0, 31}, 0},
      {"two blocks", 14, {0, 2}, 1},
      {"one block", 14, {0, 1}, 0},
  };
  for (const Case& k : cases) {
    Bytes b = good;
    std::copy(k.bytes.begin(), k.bytes.end(), b.begin() + std::ptrdiff_t(k.at));
    put_bytes(kScratch, b);
    EXPECT_EQ(
        text::font_res_header_valid(&c, kScratch, text::kTagArchive, text::kFontResVersion, 2u),
        k.valid)
        << k.what;
  }
}

TEST_F(FontArchiveTest, GroupTablesLieAtTheirAlignedFileOffsets) {
  // Two groups, three sheets, widths and maps: the tables at 44, 56, 68, 80, 88, 96.
  put_bytes(kScratch, fontfile::build(fontfile::default_font()).bytes);
  const uint32_t t = kScratch + 0x8000;
  text::font_res_group_tables(&c, t, kScratch);
  EXPECT_EQ(R32(t + gt::kFile), kScratch);
  EXPECT_EQ(R32(t + gt::kBlock), kScratch + 16);
  EXPECT_EQ(R32(t + gt::kSheetSizes), kScratch + 44);
  EXPECT_EQ(R32(t + gt::kWidthSizes), kScratch + 56);
  EXPECT_EQ(R32(t + gt::kCodeMapSizes), kScratch + 68);
  EXPECT_EQ(R32(t + gt::kSheetRows), kScratch + 80);
  EXPECT_EQ(R32(t + gt::kWidthRows), kScratch + 88);
  EXPECT_EQ(R32(t + gt::kCodeMapRows), kScratch + 96);
  EXPECT_EQ(R32(t + gt::kSheetRowBytes), 4u);
  EXPECT_EQ(R32(t + gt::kWidthRowBytes), 4u);
  EXPECT_EQ(R32(t + gt::kCodeMapRowBytes), 4u);
  // 33 sheets take two words a row.
  fontfile::Font f = fontfile::default_font();
  f.sheets = 33;
  put_bytes(kScratch, fontfile::build(f).bytes);
  text::font_res_group_tables(&c, t, kScratch);
  EXPECT_EQ(R32(t + gt::kSheetRowBytes), 8u);
  EXPECT_EQ(R32(t + gt::kWidthSizes), kScratch + 44 + 4 * 33);
}

TEST_F(FontArchiveTest, DataSizeCountsTheSelectedGroupsSheetsAndBlocks) {
  // sheets x 1,024 + max(selected width and map bodies, 540) + ((Align4(2 x 3) + 79) & ~31).
  struct Case {
    const char* selection;
    uint32_t size;
  } cases[] = {
      {"", 3 * 1024 + 540 + 64}, {"latin", 2 * 1024 + 540 + 64},
      {"kana", 1024 + 540 + 64}, {"latin, kana", 3 * 1024 + 540 + 64},
      {"nothing", 540 + 64},     {" latin", 540 + 64},
  };
  put_bytes(kFile, fontfile::build(fontfile::default_font()).bytes);
  for (const Case& k : cases) {
    put_str(kScratch, k.selection);
    EXPECT_EQ(text::font_res_data_size(&c, kFile, kScratch), k.size) << k.selection;
    select(k.selection);
    EXPECT_EQ(text::font_res_find_block(&c, kFile), k.size + 128) << k.selection;
  }
  // Width and map bodies above 540 bytes count in full: 200 more table entries in map 1.
  fontfile::Font f = fontfile::default_font();
  f.maps[1].last = 0x7E + 200;
  f.maps[1].data.resize(f.maps[1].data.size() + 200, 0xFFFF);
  put_bytes(kFile, fontfile::build(f).bytes);
  put_str(kScratch, "");
  EXPECT_EQ(text::font_res_data_size(&c, kFile, kScratch), 3 * 1024 + 444 + 400 + 64);
}

// The edges of what the size query reads: a row of 32 sheets, the tables' and names' ends at the
// block's end, a header-only block size, the file's end and the largest data area.
TEST_F(FontArchiveTest, DataSizeAtTheEdgesOfItsTables) {
  const uint32_t sheets = 0x10000000u;  // three of them, and 444 bytes of bodies in the default
  const uint32_t largest_width = 0x7FFFFFFFu - 3 * sheets - 64 - (444 - 128) + 8;
  struct Case {
    const char* what;
    FontEdit font;
    BytesEdit bytes;
    const char* selection;
    uint32_t size;
  } cases[] = {
      {"32 sheets fill one row word: latin's only",
       [](fontfile::Font& f) { f.sheets = 32; },
       {},
       "latin",
       2 * 1024 + 540 + 128},
      {"tables that end at the block's end, names in them",
       {},
       [](Bytes& b, auto&) {
         fontfile::be32(b, 20, 104 - 16);  // the code-map rows end at 104
         fontfile::be16(b, 38, 44);        // the first sheet size's high byte: ""
         fontfile::be16(b, 40, 44);
       },
       "",
       3 * 1024 + 540 + 64},
      {"a width-block size of its header alone",
       {},
       [](Bytes& b, auto&) { fontfile::be32(b, 56, 8); },
       "",
       3 * 1024 + 540 + 64},
      {"a file that ends with its glyph groups",
       {},
       [](Bytes& b, const fontfile::Built& built) {
         b.resize(16 + built.groups_size);
         fontfile::be32(b, 8, uint32_t(b.size()));
       },
       "",
       3 * 1024 + 540 + 64},
      {"a data area of 2^31 - 1 bytes",
       {},
       [=](Bytes& b, auto&) {
         fontfile::be32(b, 24, sheets);
         fontfile::be32(b, 56, largest_width);
       },
       "",
       0x7FFFFFFFu},
      {"a data area of 2^31 bytes",
       {},
       [=](Bytes& b, auto&) {
         fontfile::be32(b, 24, sheets);
         fontfile::be32(b, 56, largest_width + 1);
       },
       "",
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Bytes b = edited_font(k.font, k.bytes);
    put_bytes(kFile, b);
    put_str(kScratch, k.selection);
    LogCapture log;
    EXPECT_EQ(text::font_res_data_size(&c, kFile, kScratch), k.size);
    EXPECT_EQ(log.lines("font"), k.size ? 0 : 1);
  }
}

TEST_F(FontArchiveTest, LoaderInitSetsEveryField) {
  const uint32_t l = kScratch, area = 0x80510002u;
  mem_fill(l, 0x5A, ld::kSize);
  text::font_res_loader_init(&c, l, area, 1000u, text::kFontResDefaultGroups);
  for (uint32_t off = 0; off < ld::kSize; off += 4) {
    uint32_t want = 0;
    switch (off) {
      case ld::kState:
      case ld::kReturnState:
        want = 14;
        break;
      case ld::kBlockCount:
        want = 1;
        break;
      case ld::kSelection:
        want = text::kFontResDefaultGroups;
        break;
      case ld::kAreaStart:
      case ld::kCursor:
        want = area;
        break;
      case ld::kAreaEnd:
        want = area + 1000;
        break;
      case ld::kDecompContext:
        want = (area + 1000 - 540) & ~3u;
        break;
    }
    EXPECT_EQ(R32(l + off), want) << "offset " << off;
  }
  EXPECT_EQ(R16(l + ld::kGlyphsPerSheet), 0u);
}

TEST_F(FontArchiveTest, LoadPlacesEveryBlockInTheDataArea) {
  const fontfile::Built built = fontfile::build(fontfile::default_font());
  Fake flush(cache::DCFlushRange);
  ASSERT_EQ(load(built.bytes), 1u);
  expect_no_stray_writes(built.bytes);
  EXPECT_EQ(R32(kObj + fo::kDataArea), kArea);
  EXPECT_EQ(R32(kObj + fo::kDataSize), 3676u);
  EXPECT_EQ(R32(kObj + fo::kShiftTable), kArea);
  EXPECT_EQ(font_info(), kArea + 8);
  EXPECT_EQ(R8(kObj + fo::kEncoding), 0u);
  ASSERT_EQ(flush.count(), 1u);
  EXPECT_EQ(flush.call(0).arg(0), kArea);
  EXPECT_EQ(flush.call(0).arg(1), 3676u);
  EXPECT_EQ(get_bytes(kArea, 6), (Bytes{0, 0, 0, 0, 0, 0}));
  // The font information as in the file, its links set by the loader.
  const size_t finf = built.block.at("FINF") + 8;
  EXPECT_EQ(get_bytes(font_info(), 8), Bytes(built.bytes.begin() + std::ptrdiff_t(finf),
                                             built.bytes.begin() + std::ptrdiff_t(finf + 8)));
  EXPECT_EQ(R32(font_info() + fi::kSheets), kArea + 32);
  EXPECT_EQ(R32(font_info() + fi::kWidths), kArea + 3136);
  EXPECT_EQ(R32(font_info() + fi::kCodeMaps), kArea + 3412);
  EXPECT_EQ(R8(font_info() + fi::kHeight), 18u);
  // Width bodies 128, 128 and 20 bytes, map bodies 16, 124 and 28, each linked to the next.
  EXPECT_EQ(R32(kArea + 3136 + 4), kArea + 3264);
  EXPECT_EQ(R32(kArea + 3264 + 4), kArea + 3392);
  EXPECT_EQ(R32(kArea + 3392 + 4), 0u);
  EXPECT_EQ(R32(kArea + 3412 + 8), kArea + 3428);
  EXPECT_EQ(R32(kArea + 3428 + 8), kArea + 3552);
  EXPECT_EQ(R32(kArea + 3552 + 8), 0u);
  EXPECT_EQ(R16(kArea + 3552 + 12), 3u);  // the scan map's entry count
  // The sheet record: kept count, format without the compression bit, first sheet 32-aligned.
  const uint32_t rec = sheet_record();
  EXPECT_EQ(R16(rec + gs::kSheetCount), 3u);
  EXPECT_EQ(R16(rec + gs::kFormat), 0u);
  EXPECT_EQ(R32(rec + gs::kSheetData), kArea + 64);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(get_bytes(kArea + 64 + 1024 * uint32_t(k), 1024), built.sheets[size_t(k)]) << k;
}

TEST_F(FontArchiveTest, SelectionKeepsOnlyTheSheetsOfItsGroups) {
  struct Case {
    const char* selection;
    std::vector<uint16_t> shift;
    std::vector<int> kept;
    uint16_t alternate;  // the file's is 3, on sheet 0
  } cases[] = {
      {"", {0, 0, 0}, {0, 1, 2}, 3},
      {"latin", {0, 0xFFFF, 40}, {0, 2}, 3},
      {"kana", {0xFFFF, 40, 0xFFFF}, {1}, 0},
      {"nothing", {0xFFFF, 0xFFFF, 0xFFFF}, {}, 0},
  };
  const fontfile::Built built = fontfile::build(fontfile::default_font());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.selection);
    select(k.selection);
    ASSERT_EQ(load(built.bytes), 1u);
    expect_no_stray_writes(built.bytes);
    for (size_t s = 0; s < 3; ++s) EXPECT_EQ(R16(kArea + 2 * uint32_t(s)), k.shift[s]) << s;
    const uint32_t rec = sheet_record();
    EXPECT_EQ(R16(rec + gs::kSheetCount), k.kept.size());
    for (size_t i = 0; i < k.kept.size(); ++i)
      EXPECT_EQ(get_bytes(R32(rec + gs::kSheetData) + 1024 * uint32_t(i), 1024),
                built.sheets[size_t(k.kept[i])]);
    EXPECT_EQ(R16(font_info() + fi::kAlternate), k.alternate);
    // Every width block and code map is kept, whatever the selection.
    EXPECT_EQ(count_links(R32(font_info() + fi::kWidths), 4), 3u);
  }
}

TEST_F(FontArchiveTest, CompressedSheetsExpandInPlace) {
  for (uint8_t method : {0x10, 0x30, 0x24, 0x28}) {
    SCOPED_TRACE(int(method));
    fontfile::Font f = fontfile::default_font();
    f.compression = method;
    const fontfile::Built built = fontfile::build(f);
    for (const char* selection : {"", "latin", "kana"}) {
      select(selection);
      ASSERT_EQ(load(built.bytes), 1u) << selection;
      expect_no_stray_writes(built.bytes);
      const uint32_t rec = sheet_record();
      EXPECT_EQ(R16(rec + gs::kFormat), 0u) << "the compression bit is cleared";
      std::vector<int> kept = std::string(selection) == "latin"  ? std::vector<int>{0, 2}
                              : std::string(selection) == "kana" ? std::vector<int>{1}
                                                                 : std::vector<int>{0, 1, 2};
      ASSERT_EQ(R16(rec + gs::kSheetCount), kept.size());
      for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(get_bytes(R32(rec + gs::kSheetData) + 1024 * uint32_t(i), 1024),
                  built.sheets[size_t(kept[i])])
            << selection << " sheet " << kept[i];
    }
  }
}

TEST_F(FontArchiveTest, FeedingInPiecesGivesTheSameFontAsFeedingItWhole) {
  for (uint8_t method : {0, 0x10, 0x30, 0x24, 0x28}) {
    fontfile::Font f = fontfile::default_font();
    f.compression = method;
    const fontfile::Built built = fontfile::build(f);
    for (const char* selection : {"", "latin"}) {
      select(selection);
      ASSERT_EQ(load(built.bytes), 1u);
      const Snapshot whole = snapshot(kObj);
      for (size_t piece : {1, 2, 3, 5, 8, 13, 64, 1000}) {
        SCOPED_TRACE("method " + std::to_string(method) + " " + selection + " piece " +
                     std::to_string(piece));
        std::vector<int32_t> statuses = feed_in_pieces(kObj2, built.bytes, piece);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), text::kFeedDone);
        for (size_t i = 0; i + 1 < statuses.size(); ++i) ASSERT_EQ(statuses[i], 0) << i;
        EXPECT_EQ(statuses.size(), (built.bytes.size() + piece - 1) / piece);
        EXPECT_TRUE(snapshot(kObj2) == whole);
      }
    }
  }
}

// A first piece that ends inside the first block header holds its last bytes over while the
// file header's copy still waits at the cursor for the glyph groups. The held bytes must not
// land on that copy: its block count (here with a high byte the block size's could clobber,
// and a groups block of over 256 bytes) decides when the load is done.
TEST_F(FontArchiveTest, AFirstPieceEndingInTheFirstBlockHeaderKeepsTheFileHeader) {
  fontfile::Font f = fontfile::default_font();
  f.groups_pad = 300;
  const fontfile::Built built = fontfile::build(f);
  ASSERT_GE(built.groups_size, 256u);
  select("");
  ASSERT_EQ(load(built.bytes), 1u);
  const Snapshot whole = snapshot(kObj);
  Bytes more = built.bytes;  // says 256 blocks more than it has: never done
  fontfile::be16(more, 14, uint32_t(built.bytes[15]) + 0x100);
  for (size_t piece = 17; piece < 24; ++piece) {
    SCOPED_TRACE(piece);
    std::vector<int32_t> statuses = feed_in_pieces(kObj2, built.bytes, piece);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), text::kFeedDone);
    EXPECT_TRUE(snapshot(kObj2) == whole);
    statuses = feed_in_pieces(kObj2, more, piece);
    EXPECT_EQ(statuses.back(), text::kFeedMore);
    EXPECT_EQ(R32(kObj2 + fo::kFontInfo), 0u);
  }
}

// A compressed sheet whose stream the expander stops (here the first LZ item is a copy from
// before the output) is refused however the file is fed: the sheet would be part-written.
TEST_F(FontArchiveTest, ACompressedSheetThatDoesNotExpandIsRefusedWholeAndInPieces) {
  fontfile::Font f = fontfile::default_font();
  f.compression = 0x10;
  const fontfile::Built built = fontfile::build(f);
  Bytes b = built.bytes;
  b[built.sheet_data + 8] = 0x80;  // the first flag byte after the length and stream header
  select("");
  {
    LogCapture log;
    EXPECT_EQ(load(b), 0u);
    EXPECT_EQ(font_info(), 0u);
    EXPECT_GE(log.lines("font"), 1);
  }
  for (size_t piece : {1, 7, 64, 1000}) {
    SCOPED_TRACE(piece);
    std::vector<int32_t> statuses = feed_in_pieces(kObj2, b, piece);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), text::kFeedFailed);
    EXPECT_EQ(R32(kObj2 + fo::kFontInfo), 0u);
  }
}

TEST_F(FontArchiveTest, AFinishedLoadAnswersAtOnce) {
  ASSERT_EQ(load(fontfile::build(fontfile::default_font()).bytes), 1u);
  const uint32_t l = kObj + fo::kLoader;
  EXPECT_EQ(text::font_res_feed(&c, kObj, l, kFile, 0u), text::kFeedDone);
  W32(l + ld::kBlockCount, R32(l + ld::kBlocksRead) + 1);
  EXPECT_EQ(text::font_res_feed(&c, kObj, l, kFile, 0u), text::kFeedFailed);
}

TEST_F(FontArchiveTest, TheHeadersBlockCountEndsTheLoad) {
  fontfile::Font f = fontfile::default_font();
  f.block_count = 3;  // glyph groups, font information, glyph sheets
  ASSERT_EQ(load(f), 1u);
  EXPECT_EQ(R32(font_info() + fi::kWidths), 0u);
  EXPECT_EQ(R32(font_info() + fi::kCodeMaps), 0u);
  EXPECT_EQ(R16(sheet_record() + gs::kSheetCount), 3u);
  f.block_count = 5;  // two width blocks
  ASSERT_EQ(load(f), 1u);
  EXPECT_NE(R32(font_info() + fi::kWidths), 0u);
  EXPECT_EQ(R32(R32(R32(font_info() + fi::kWidths) + 4) + 4), 0u);
  EXPECT_EQ(R32(font_info() + fi::kCodeMaps), 0u);
}

TEST_F(FontArchiveTest, AFileCutShortStopsWaitingForMoreInput) {
  const fontfile::Built built = fontfile::build(fontfile::default_font());
  const size_t cuts[] = {built.block.at("FINF") + 4,   built.block.at("FINF") + 20,
                         built.block.at("TGLP") + 20,  built.sheet_data + 1500,
                         built.block.at("CMAP2") + 10, built.bytes.size() - 1};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Bytes b(built.bytes.begin(), built.bytes.begin() + std::ptrdiff_t(cut));
    fontfile::be32(b, 8, uint32_t(cut));
    LogCapture log;
    EXPECT_EQ(load(b), 0u);
    EXPECT_EQ(font_info(), 0u);
    EXPECT_NE(log.text().find("cut short"), std::string::npos);
    expect_no_stray_writes(b);
  }
}

struct Damage {
  const char* what;
  FontEdit font;
  BytesEdit bytes;
  bool at_find;  // refused by font_res_find_block (else by the load)
};

TEST_F(FontArchiveTest, DamagedFilesAreRefusedWithoutStrayReadsOrWrites) {
  auto body = [](const fontfile::Built& b, const char* block) { return b.block.at(block) + 8; };
  const Damage cases[] = {
      {"magic", {}, [](Bytes& b, auto&) { b[0] = 'X'; }, true},
      {"byte-order mark", {}, [](Bytes& b, auto&) { fontfile::be16(b, 4, 0xFFFE); }, true},
      {"version", {}, [](Bytes& b, auto&) { fontfile::be16(b, 6, 0x0105); }, true},
      {"file size", {}, [](Bytes& b, auto&) { fontfile::be32(b, 8, 31); }, true},
      {"block count", {}, [](Bytes& b, auto&) { fontfile::be16(b, 14, 1); }, true},
      {"first block", {}, [](Bytes& b, auto&) { b[16] = 'X'; }, true},
      {"groups block above the limit",
       {},
       [](Bytes& b, auto&) { fontfile::be32(b, 20, 16369); },
       true},
      {"groups block past the file",
       {},
       [](Bytes& b, auto&) { fontfile::be32(b, 20, uint32_t(b.size())); },
       true},
      {"group name outside the block",
       {},
       [](Bytes& b, const fontfile::Built& built) {
         fontfile::be16(b, 38, uint32_t(16 + built.groups_size));
       },
       true},
      {"the last group's name outside the block",
       {},
       [](Bytes& b, const fontfile::Built& built) {
         fontfile::be16(b, 40, uint32_t(16 + built.groups_size));
       },
       true},
      {"a group name whose terminator is the block's first byte past its end",
       {},
       [](Bytes& b, auto&) {
         const uint32_t kana = uint32_t(b[40]) << 8 | b[41];
         fontfile::be32(b, 20, kana + 4 - 16);
       },
       true},
      {"sheet count past the block",
       {},
       [](Bytes& b, auto&) { fontfile::be16(b, 32, 0x7FFF); },
       true},
      {"group count past the block", {}, [](Bytes& b, auto&) { fontfile::be16(b, 30, 900); }, true},
      {"width-block size below 8", {}, [](Bytes& b, auto&) { fontfile::be32(b, 56, 4); }, true},
      {"sheets beyond any memory",
       {},
       [](Bytes& b, auto&) { fontfile::be32(b, 24, 0x40000000u); },
       true},
      {"unknown block tag",
       {},
       [body](Bytes& b, const fontfile::Built& built) { b[body(built, "CWDH1") - 8] = 'X'; },
       false},
      {"sheets before the font information",
       [](fontfile::Font& f) {
         f.order = {"TGLP", "FINF"};
       },
       {},
       false},
      {"widths before the font information",
       [](fontfile::Font& f) {
         f.order = {"CWDH0", "FINF", "TGLP"};
       },
       {},
       false},
      {"code map before the font information",
       [](fontfile::Font& f) {
         f.order = {"CMAP0", "FINF", "TGLP"};
       },
       {},
       false},
      {"two font informations",
       [](fontfile::Font& f) {
         f.order = {"FINF", "FINF", "TGLP"};
       },
       {},
       false},
      {"two sheet blocks",
       [](fontfile::Font& f) {
         f.order = {"FINF", "TGLP", "TGLP"};
       },
       {},
       false},
      {"two glyph-group blocks",
       [](fontfile::Font& f) {
         f.order = {"FINF", "GLGR", "TGLP"};
       },
       {},
       false},
      {"no sheet block",
       [](fontfile::Font& f) {
         f.order = {"FINF", "CWDH0"};
       },
       {},
       false},
      {"zero cell width", [](fontfile::Font& f) { f.cell_w = 0; }, {}, false},
      {"zero cell height", [](fontfile::Font& f) { f.cell_h = 0; }, {}, false},
      {"zero columns", [](fontfile::Font& f) { f.cols = 0; }, {}, false},
      {"zero rows", [](fontfile::Font& f) { f.rows = 0; }, {}, false},
      {"cells other than the glyphs per sheet",
       {},
       [](Bytes& b, auto&) { fontfile::be16(b, 28, 41); },
       false},
      {"sheet image smaller than its pixels",
       [](fontfile::Font& f) { f.sheet_size = 1000; },
       {},
       false},
      {"zero sheet width", [](fontfile::Font& f) { f.sheet_w = 0; }, {}, false},
      {"unknown texture format", [](fontfile::Font& f) { f.format = 7; }, {}, false},
      {"sheet data before the record's end",
       {},
       [body](Bytes& b, const fontfile::Built& built) {
         fontfile::be32(b, body(built, "TGLP") + 20, uint32_t(body(built, "TGLP")));
       },
       false},
      {"expanded sheet of another size", [](fontfile::Font& f) { f.compression = 0x10; },
       [](Bytes& b, const fontfile::Built& built) { b[built.sheet_data + 4 + 2] ^= 0x01; }, false},
      {"extended stream header", [](fontfile::Font& f) { f.compression = 0x30; },
       [](Bytes& b, const fontfile::Built& built) {
         for (size_t k = 5; k < 8; ++k) b[built.sheet_data + k] = 0;
       },
       false},
      {"width block ending before it starts",
       {},
       [body](Bytes& b, const fontfile::Built& built) {
         fontfile::be16(b, body(built, "CWDH0"), 50);
         fontfile::be16(b, body(built, "CWDH0") + 2, 10);
       },
       false},
      {"width entries past the block",
       {},
       [body](Bytes& b, const fontfile::Built& built) {
         fontfile::be16(b, body(built, "CWDH2") + 2, 200);
       },
       false},
      {"code table past the block",
       {},
       [body](Bytes& b, const fontfile::Built& built) {
         fontfile::be16(b, body(built, "CMAP1") + 2, 0x7E + 100);
       },
       false},
      {"scan entries past the block",
       {},
       [body](Bytes& b, const fontfile::Built& built) {
         fontfile::be16(b, body(built, "CMAP2") + 12, 100);
       },
       false},
      {"a code table of one code without its entry",
       [](fontfile::Font& f) {
         f.maps[1] = {0x48, 0x48, 1, {}};
       },
       {},
       false},
      {"a scan map that ends inside its count's first entry",
       {},
       [](Bytes& b, const fontfile::Built& built) {
         fontfile::be32(b, built.block.at("CMAP2") + 4, 22);  // a 14-byte body
       },
       false},
      {"direct map without its glyph",
       {},
       [body](Bytes& b, const fontfile::Built& built) {
         fontfile::be32(b, body(built, "CMAP0") - 4, 20);  // a 12-byte body
       },
       false},
  };
  for (const Damage& k : cases) {
    SCOPED_TRACE(k.what);
    const Bytes b = edited_font(k.font, k.bytes);
    LogCapture log;
    put_bytes(kFile, b);
    size_ = 0;
    if (k.at_find) {
      EXPECT_EQ(text::font_res_find_block(&c, kFile), 0u);
    } else {
      ASSERT_NE(text::font_res_find_block(&c, kFile), 0u);
      EXPECT_EQ(load(b), 0u);
      EXPECT_EQ(font_info(), 0u);
    }
    EXPECT_GE(log.lines("font"), 1);
    expect_no_stray_writes(b);
  }
}

// A glyph-group block too short for its own counts is refused before they are read: with the
// file at the very end of guest memory a read past it would fault.
TEST_F(FontArchiveTest, AGroupsBlockShorterThanItsCountsIsRefusedWithoutReadingPastIt) {
  for (uint32_t block : {1u, 8u, 21u}) {
    SCOPED_TRACE(block);
    Bytes b = fontfile::build(fontfile::default_font()).bytes;
    b.resize(37);  // the counts end at 38
    fontfile::be32(b, 8, uint32_t(b.size()));
    fontfile::be32(b, 20, block);
    const uint32_t at = kMem2Base + kMem2Size - uint32_t(b.size());
    put_bytes(at, b);
    LogCapture log;
    EXPECT_EQ(text::font_res_find_block(&c, at), 0u);
    EXPECT_NE(log.text().find("glyph-group block of"), std::string::npos);
  }
}

// The smallest glyph-group block that holds its counts, in a file that ends with it, is read:
// it is refused for its tables, by the size query and by the feed.
TEST_F(FontArchiveTest, TheSmallestGroupsBlockIsCheckedForItsTables) {
  Bytes b = fontfile::build(fontfile::default_font()).bytes;
  b.resize(16 + 22);
  fontfile::be32(b, 8, uint32_t(b.size()));
  fontfile::be32(b, 20, 22);
  const uint32_t at = kMem2Base + kMem2Size - uint32_t(b.size());
  put_bytes(at, b);
  {
    LogCapture log;
    EXPECT_EQ(text::font_res_find_block(&c, at), 0u);
    EXPECT_NE(log.text().find("glyph-group tables end at 104, past the block's 38"),
              std::string::npos)
        << log.text();
  }
  put_bytes(kFile, b);
  start(kObj2, 0x1000);
  LogCapture log;
  EXPECT_EQ(feed(kObj2, 0, uint32_t(b.size())), text::kFeedFailed);
  EXPECT_NE(log.text().find("glyph-group tables end at 104, past the block's 38"),
            std::string::npos)
      << log.text();
}

TEST_F(FontArchiveTest, TheGroupsBlockLimitIsSixteenKilobytesWithTheHeader) {
  fontfile::Font f = fontfile::default_font();
  const size_t natural = fontfile::build(f).groups_size;
  f.groups_pad = uint32_t(16384 - 16 - natural);
  fontfile::Built built = fontfile::build(f);
  ASSERT_EQ(built.groups_size + 16, 16384u);
  put_bytes(kFile, built.bytes);
  EXPECT_NE(text::font_res_find_block(&c, kFile), 0u);
  f.groups_pad += 4;
  put_bytes(kFile, fontfile::build(f).bytes);
  LogCapture log;
  EXPECT_EQ(text::font_res_find_block(&c, kFile), 0u);
  EXPECT_EQ(log.lines("font"), 1);
}

TEST_F(FontArchiveTest, LinksInTheFileAreNeverFollowed) {
  fontfile::Font f = fontfile::default_font();
  f.order = {"FINF", "TGLP", "CWDH0", "CMAP0"};
  f.groups = {{"all", {0, 1, 2}, {0}, {0}}};
  f.widths.resize(1);
  f.maps.resize(1);
  fontfile::Built built = fontfile::build(f);
  Bytes b = built.bytes;
  const size_t finf = built.block.at("FINF") + 8;
  for (size_t k : {8, 12, 16}) fontfile::be32(b, finf + k, 0x81234560u);
  fontfile::be32(b, built.block.at("CWDH0") + 8 + 4, 0x81234580u);
  fontfile::be32(b, built.block.at("CMAP0") + 8 + 8, 0x81234570u);
  ASSERT_EQ(load(b), 1u);
  EXPECT_EQ(R32(font_info() + fi::kSheets), kArea + 32);
  const uint32_t w = R32(font_info() + fi::kWidths), m = R32(font_info() + fi::kCodeMaps);
  EXPECT_EQ(R32(w + 4), 0u);
  EXPECT_EQ(R32(m + 8), 0u);
  // Without width blocks or maps the font information's own fields stay 0.
  f.order = {"FINF", "TGLP"};
  built = fontfile::build(f);
  b = built.bytes;
  for (size_t k : {12, 16}) fontfile::be32(b, built.block.at("FINF") + 8 + k, 0x81234560u);
  ASSERT_EQ(load(b), 1u);
  EXPECT_EQ(R32(font_info() + fi::kWidths), 0u);
  EXPECT_EQ(R32(font_info() + fi::kCodeMaps), 0u);
}

TEST_F(FontArchiveTest, BlocksTheSizeQueryLeftOutCanLeaveNoRoom) {
  fontfile::Font f = fontfile::default_font();
  f.maps[1].last = 0x7E + 400;
  f.maps[1].data.resize(f.maps[1].data.size() + 400, 0xFFFF);
  select("kana");  // the latin code table is not counted, but it is loaded
  LogCapture log;
  const Bytes b = fontfile::build(f).bytes;
  EXPECT_EQ(load(b), 0u);
  EXPECT_EQ(font_info(), 0u);
  EXPECT_NE(log.text().find("no room"), std::string::npos);
  expect_no_stray_writes(b);
}

TEST_F(FontArchiveTest, HoldOverMovesTheUnreadInputAfterTheCursor) {
  struct Case {
    const char* what;
    uint32_t free, k;
    Bytes held, piece;
    uint32_t result;
  } cases[] = {
      {"nothing unread", 0, 8, {}, {}, 1},
      {"held and piece bytes", 16, 8, {1, 2, 3}, {4, 5}, 1},
      {"piece bytes only", 48, 24, {}, {9, 8, 7, 6, 5}, 1},
      {"held bytes only", 32, 16, {7, 7, 7}, {}, 1},
      {"no room for twice the record", 15, 8, {1}, {2}, 0},
  };
  const uint32_t l = kScratch, area = 0x80510000u, cur = area + 40;
  const uint32_t hold = 0x80520000u, piece = 0x80530000u;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    text::font_res_loader_init(&c, l, area, 40 + k.free, 0u);
    W32(l + ld::kCursor, cur);
    mem_fill(area, 0xEE, 40 + k.free + 64);
    put_bytes(hold, k.held);
    put_bytes(piece, k.piece);
    put_words(l + ld::kHoldStart, {hold - 2, hold, hold + uint32_t(k.held.size()), 8});
    put_words(l + ld::kPieceStart, {piece - 5, piece, piece + uint32_t(k.piece.size())});
    EXPECT_EQ(text::font_res_hold_over(&c, l + ld::kInput, l, k.k), k.result);
    const uint32_t n = uint32_t(k.held.size() + k.piece.size());
    if (k.result == 0) {
      EXPECT_EQ(get_bytes(area, 40 + k.free + 64), Bytes(40 + k.free + 64, 0xEE));
      continue;
    }
    if (n == 0) {
      EXPECT_EQ(R32(l + ld::kHoldStart), 0u);
      EXPECT_EQ(R32(l + ld::kHoldRead), 0u);
      EXPECT_EQ(R32(l + ld::kHoldEnd), 0u);
      EXPECT_EQ(R32(l + ld::kHoldRecord), 0u);
      continue;
    }
    Bytes moved = k.held;
    moved.insert(moved.end(), k.piece.begin(), k.piece.end());
    EXPECT_EQ(get_bytes(cur + k.k, n), moved);
    EXPECT_EQ(R32(l + ld::kHoldStart), cur + k.k);
    EXPECT_EQ(R32(l + ld::kHoldRead), cur + k.k);
    EXPECT_EQ(R32(l + ld::kHoldEnd), cur + k.k + n);
    EXPECT_EQ(R32(l + ld::kHoldRecord), k.k);
    EXPECT_EQ(R32(l + ld::kPieceRead), piece + uint32_t(k.piece.size()));
    EXPECT_EQ(get_bytes(area, 40 + k.k), Bytes(40 + k.k, 0xEE)) << "wrote before the area";
  }
}

namespace load_edges {
using fontfile::Built;
using fontfile::Font;

// Blocks at the edges of what the format allows load, each linked in its place.
TEST_F(FontArchiveTest, BlocksAtTheFormatsEdgesLoad) {
  struct Case {
    const char* what;
    std::function<void(Font&)> font;
  } cases[] = {
      {"a width block of one glyph",
       [](Font& f) {
         f.widths[2] = {40, 40, {{0, 6, 8}}};
       }},
      {"a code table that fills its block",
       [](Font& f) {
         f.maps[1] = {0x48, 0x49, 1, {80, 81}};
       }},
      {"an empty code table in the smallest block",
       [](Font& f) {
         f.maps[1] = {0x49, 0x48, 1, {}};
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Font f = fontfile::default_font();
    k.font(f);
    const Bytes b = fontfile::build(f).bytes;
    ASSERT_EQ(load(b), 1u);
    expect_no_stray_writes(b);
    EXPECT_EQ(count_links(R32(font_info() + fi::kWidths), 4), 3u);
    EXPECT_EQ(count_links(R32(font_info() + fi::kCodeMaps), 8), 3u);
  }
}

// Without glyph groups no sheet is selected: the other blocks load, no sheet does, and the
// alternate glyph (on a sheet not loaded) is cleared.
TEST_F(FontArchiveTest, AFileWithoutGlyphGroupsLoadsNoSheet) {
  Font f = fontfile::default_font();
  f.groups = {};
  const Bytes b = fontfile::build(f).bytes;
  put_bytes(kFile, b);
  EXPECT_EQ(text::font_res_data_size(&c, kFile, text::kFontResDefaultGroups), 540u + 64);
  ASSERT_EQ(load(b), 1u);
  expect_no_stray_writes(b);
  EXPECT_EQ(get_bytes(kArea, 6), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(R16(sheet_record() + gs::kSheetCount), 0u);
  EXPECT_EQ(R16(font_info() + fi::kAlternate), 0u);
  EXPECT_EQ(count_links(R32(font_info() + fi::kWidths), 4), 3u);
}

// The alternate glyph stays while its sheet is loaded; one on the sheet past the file's last
// (whose shift entry would be the word after the table) is cleared.
TEST_F(FontArchiveTest, AnAlternateGlyphPastTheLastSheetIsCleared) {
  struct Case {
    uint16_t alternate, kept;
  } cases[] = {{0, 0}, {119, 119}, {120, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.alternate);
    Font f = fontfile::default_font();
    f.alternate = k.alternate;
    ASSERT_EQ(load(f), 1u);
    EXPECT_EQ(R16(font_info() + fi::kAlternate), k.kept);
  }
}

// Sets the bits past `count` in each of `rows` rows of `row_bytes` bytes at file offset `at`.
void set_padding_bits(Bytes& b, size_t at, uint32_t rows, uint32_t count, uint32_t row_bytes) {
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t item = count; item < 8 * row_bytes; ++item)
      b[at + r * row_bytes + item / 8] |= uint8_t(0x80 >> (item % 8));
}

// What a load must not take into account: the bits past the counts in the group rows, a name
// offset past the groups', stale bytes in the data area. Each load equals that of the clean
// file into a clean object, and writes nothing outside it.
TEST_F(FontArchiveTest, ALoadIgnoresWhatLiesPastTheCounts) {
  struct Case {
    const char* what;
    int sheets;
    std::function<void(Bytes&)> bytes;
    const char* selection;
    bool stale;
  } cases[] = {
      // Two groups, four sheets (a shift table without padding), three widths and maps: the
      // rows at 84, 92 and 100.
      {"bits past the counts in every row", 4,
       [](Bytes& b) {
         set_padding_bits(b, 84, 2, 4, 4);
         set_padding_bits(b, 92, 2, 3, 4);
         set_padding_bits(b, 100, 2, 3, 4);
       },
       "", false},
      {"a name offset past the groups' that ends nowhere", 3,
       [](Bytes& b) { fontfile::be16(b, 42, 0xFFFF); }, "", false},
      {"a name offset past the groups' naming the selected group", 3,
       [](Bytes& b) { fontfile::be16(b, 42, uint32_t(b[40]) << 8 | b[41]); }, "kana", false},
      {"stale shift entries in the data area", 3, {}, "kana", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    select(k.selection);
    Font f = fontfile::default_font();
    f.sheets = k.sheets;
    const Bytes clean = fontfile::build(f).bytes;
    ASSERT_EQ(load(clean), 1u);
    const Snapshot want = snapshot(kObj);
    Bytes b = clean;
    if (k.bytes) k.bytes(b);
    if (!k.stale) {
      ASSERT_EQ(load(b), 1u);
    } else {  // every halfword of the object 1, the mark of a selected sheet
      put_bytes(kFile, b);
      size_ = text::font_res_find_block(&c, kFile);
      mem_fill(kObj - kGuard, kCanary, kGuard);
      for (uint32_t a = kObj; a < kObj + size_; a += 2) W16(a, 1);
      mem_fill(kObj + size_, kCanary, kGuard);
      ASSERT_EQ(text::font_res_load(&c, kObj, kFile), 1u);
    }
    expect_no_stray_writes(b);
    EXPECT_TRUE(snapshot(kObj) == want);
  }
}

// A piece that ends where a record ends leaves the loader past that record (not holding it
// over), and the rest of the file finishes the same load.
TEST_F(FontArchiveTest, APieceEndingAtARecordsEndTakesTheRecord) {
  struct Case {
    const char* what;
    uint8_t compression;
    std::function<size_t(const Built&)> cut;
    uint32_t state;  // the loader's after the first piece
  } cases[] = {
      {"the file header", 0, [](const Built&) { return size_t(16); }, 0},         // the next block
      {"the first block header", 0, [](const Built&) { return size_t(24); }, 2},  // its body
      {"the glyph-group block", 0, [](const Built& b) { return 16 + b.groups_size; }, 0},
      {"the glyph-sheet record", 0, [](const Built& b) { return b.block.at("TGLP") + 8 + 24; },
       10},  // skipping to the sheet data
      {"a compressed sheet's length and stream header", 0x10,
       [](const Built& b) { return b.sheet_data + 8; }, 11},  // expanding
  };
  select("");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Font f = fontfile::default_font();
    f.compression = k.compression;
    const Built built = fontfile::build(f);
    ASSERT_EQ(load(built.bytes), 1u);
    const Snapshot whole = snapshot(kObj);
    put_bytes(kFile, built.bytes);
    start(kObj2, text::font_res_data_size(&c, kFile, text::kFontResDefaultGroups));
    const uint32_t cut = uint32_t(k.cut(built));
    EXPECT_EQ(feed(kObj2, 0, cut), text::kFeedMore);
    EXPECT_EQ(R32(kObj2 + fo::kLoader + ld::kState), k.state);
    EXPECT_EQ(feed(kObj2, cut, uint32_t(built.bytes.size())), text::kFeedDone);
    EXPECT_TRUE(snapshot(kObj2) == whole);
  }
}

// A data area that ends where a record or block ends holds it: the load runs out of room at
// the next one, or finishes after the last block. The area is cut before the feed reaches the
// record (the glyph groups' copy needs its room first).
TEST_F(FontArchiveTest, ADataAreaEndingAtARecordsEndHoldsIt) {
  const Built built = fontfile::build(fontfile::default_font());
  const uint32_t groups = uint32_t(16 + built.groups_size);  // the header and groups' copy
  struct Case {
    const char* what;
    const char* from;  // the block before which the area is cut (none: before the file)
    uint32_t end;      // of the area, from its start
    const char* next;  // what then has no room (none: the load finishes)
  } cases[] = {
      {"the file header", nullptr, 16, "the glyph groups"},
      {"the glyph groups", nullptr, groups, "the sheet shift table"},
      {"the shift table after the glyph groups", nullptr, groups + 8, "a glyph sheet"},
      {"the font information", "FINF", 32, "the glyph-sheet record"},
      {"the glyph-sheet record", "TGLP", 56, "a glyph sheet"},
      {"the last sheet", "FINF", 3136, "width block"},
      {"the last width block", "FINF", 3412, "code map"},
      {"the last code map", "FINF", 3580, nullptr},
  };
  select("");
  put_bytes(kFile, built.bytes);
  const uint32_t l = kObj2 + fo::kLoader, area = kObj2 + fo::kHeadSize;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    start(kObj2, 3676);
    const uint32_t at = k.from ? uint32_t(built.block.at(k.from)) : 0;
    if (at) {
      ASSERT_EQ(feed(kObj2, 0, at), text::kFeedMore);
    }
    W32(l + ld::kAreaEnd, area + k.end);
    LogCapture log;
    const int32_t status = feed(kObj2, at, uint32_t(built.bytes.size()));
    if (!k.next) {
      EXPECT_EQ(status, text::kFeedDone);
      EXPECT_EQ(log.lines("font"), 0) << log.text();
      continue;
    }
    EXPECT_EQ(status, text::kFeedFailed);
    EXPECT_NE(log.text().find(std::string("no room in the data area for ") + k.next + " ("),
              std::string::npos)
        << log.text();
  }
}

// A record of up to 2^31 - 1 bytes goes to the hold-over routine, which decides the room (twice
// the record); a larger one is refused before it, as twice it would not fit 32 bits.
TEST_F(FontArchiveTest, TheLargestRecordHeldOverIsTwoGigabytesLessOne) {
  struct Case {
    uint32_t block;  // the glyph-group block's size: its body is the record
    size_t calls;
    int32_t status;
  } cases[] = {{8 + 0x7FFFFFFFu, 1, text::kFeedMore},  // a body of 2^31 - 1 bytes
               {8 + (1u << 31), 0, text::kFeedFailed}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.block);
    Bytes b = fontfile::build(fontfile::default_font()).bytes;
    fontfile::be32(b, 20, k.block);
    put_bytes(kFile, b);
    start(kObj2, 0x1000);
    Fake hold(text::font_res_hold_over);
    hold.returns(1);
    EXPECT_EQ(feed(kObj2, 0, uint32_t(b.size())), k.status);
    ASSERT_EQ(hold.count(), k.calls);
    if (k.calls) {
      EXPECT_EQ(hold.call(0).arg(2), k.block - 8);
    }
  }
}

// A data area whose end would be the top of the address space (its end word would wrap to 0)
// is refused as wrapping before the loader is fed.
TEST_F(FontArchiveTest, ADataAreaEndingAtTheTopOfTheAddressSpaceIsRefused) {
  const uint32_t area = kArea, size = uint32_t(0x100000000ull - area);
  const uint32_t sheets = 0x10000000u;  // three, and 444 bytes of bodies in the default
  Bytes b = fontfile::build(fontfile::default_font()).bytes;
  fontfile::be32(b, 24, sheets);
  fontfile::be32(b, 56, size - 3 * sheets - 64 - (444 - 128) + 8);
  put_bytes(kFile, b);
  ASSERT_EQ(text::font_res_data_size(&c, kFile, text::kFontResDefaultGroups), size);
  LogCapture log;
  EXPECT_EQ(text::font_res_load(&c, kObj, kFile), 0u);
  EXPECT_EQ(R32(kObj + fo::kDataSize), 0u);
  EXPECT_NE(log.text().find("wraps the address space"), std::string::npos) << log.text();
}
}  // namespace load_edges
}  // namespace
