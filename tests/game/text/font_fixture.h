// Fixture of the font tests: a font archive laid out at the game's address, an object loaded
// from it through the loader's entry points, canaries around the object, and a snapshot of
// what the load left in the data area (addresses relative to the area).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/game/text/font_files.h"
#include "game/text/bitmap_text.h"
#include "game/text/font_archive.h"
#include "game/text/glyphs.h"
#include "sdk/gx/gx.h"
#include "tests/support/guest_test.h"
#include "tests/support/log_capture.h"

class FontTest : public GuestTest {
 public:
  static constexpr uint32_t kFile = text::kFontArchive;
  static constexpr uint32_t kObj = 0x80600000u;
  static constexpr uint32_t kGuard = 256;
  static constexpr uint8_t kCanary = 0xA5;

 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    select("");
  }

  static void select(const std::string& groups) { put_str(text::kFontResDefaultGroups, groups); }

  // Places the file at kFile and loads it into kObj (cleared, with canaries on both sides).
  // Returns font_res_load's result, or 0 when font_res_find_block refused the file.
  uint32_t load(const fontfile::Bytes& file) {
    put_bytes(kFile, file);
    size_ = text::font_res_find_block(&c, kFile);
    if (!size_) return 0;
    mem_fill(kObj - kGuard, kCanary, kGuard);
    mem_fill(kObj, 0, size_);
    mem_fill(kObj + size_, kCanary, kGuard);
    return text::font_res_load(&c, kObj, kFile);
  }
  uint32_t load(const fontfile::Font& f) { return load(fontfile::build(f).bytes); }

  // The object and the file are the only bytes a load may change.
  void expect_no_stray_writes(const fontfile::Bytes& file) {
    EXPECT_EQ(get_bytes(kFile, file.size()), file) << "the load wrote into the file";
    if (!size_) return;
    EXPECT_EQ(get_bytes(kObj - kGuard, kGuard), fontfile::Bytes(kGuard, kCanary));
    EXPECT_EQ(get_bytes(kObj + size_, kGuard), fontfile::Bytes(kGuard, kCanary));
  }

  uint32_t font_info() const { return R32(kObj + text::font_res_object::kFontInfo); }
  uint32_t sheet_record() const { return R32(font_info() + text::font_info_block::kSheets); }

  // What a finished load means, with addresses relative to the data area.
  struct Snapshot {
    std::vector<uint8_t> shift, info, record;
    std::vector<std::vector<uint8_t>> sheets, widths, maps;
    uint32_t encoding;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot(uint32_t obj) const {
    namespace fi = text::font_info_block;
    namespace gs = text::glyph_sheet_block;
    Snapshot s;
    const uint32_t area = R32(obj), info = R32(obj + 4), rec = R32(info + fi::kSheets);
    const uint32_t count =
        R16(obj + text::font_res_object::kLoader + text::font_res_loader::kSheetCount);
    s.shift = get_bytes(R32(obj + 8), 2 * count);
    s.info = get_bytes(info, 24);
    for (uint32_t k : {8u, 12u, 16u}) {  // links, relative to the area
      uint32_t v = R32(info + k) ? R32(info + k) - area : 0xFFFFFFFFu;
      for (int b = 0; b < 4; ++b) s.info[k + uint32_t(b)] = uint8_t(v >> (24 - 8 * b));
    }
    s.record = get_bytes(rec, 24);
    uint32_t first = R32(rec + gs::kSheetData) - area;
    for (int b = 0; b < 4; ++b) s.record[20 + uint32_t(b)] = uint8_t(first >> (24 - 8 * b));
    for (uint32_t k = 0; k < R16(rec + gs::kSheetCount); ++k)
      s.sheets.push_back(
          get_bytes(R32(rec + gs::kSheetData) + k * R32(rec + gs::kSheetSize), R32(rec + 4)));
    for (uint32_t w = R32(info + fi::kWidths); w; w = R32(w + 4)) {
      uint32_t n = 8 + 3 * (R16(w + 2) - R16(w) + 1u);
      std::vector<uint8_t> body = get_bytes(w, n);
      body[4] = body[5] = body[6] = body[7] = 0;
      s.widths.push_back(body);
    }
    for (uint32_t m = R32(info + fi::kCodeMaps); m; m = R32(m + 8)) {
      const uint32_t method = R16(m + 4), n = R16(m + 2) - R16(m) + 1u;
      const uint32_t data = method == 0   ? 2
                            : method == 1 ? 2 * n
                            : method == 2 ? 2 + 4 * R16(m + 12)
                                          : 0;
      std::vector<uint8_t> body = get_bytes(m, 12 + data);
      body[8] = body[9] = body[10] = body[11] = 0;
      s.maps.push_back(body);
    }
    s.encoding = R8(obj + text::font_res_object::kEncoding);
    return s;
  }

  uint32_t size_ = 0;
};
