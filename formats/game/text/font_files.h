// Synthetic font archives for the font tests, the fuzz seeds and the benchmark: a description
// (groups, sheets, widths, code maps, block order) and the file it makes, with the file offsets
// of its parts so that tests can damage them.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/sdk/decomp/streams.h"

namespace fontfile {
using Bytes = std::vector<uint8_t>;

inline void be16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
inline void be32(Bytes& b, size_t at, uint32_t v) {
  be16(b, at, v >> 16);
  be16(b, at + 2, v);
}
inline uint32_t rd32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline size_t align(size_t x, size_t a) { return (x + a - 1) / a * a; }

struct Group {
  std::string name;
  std::vector<int> sheets, widths, maps;
};
struct Widths {
  uint16_t first, last;
  std::vector<std::array<uint8_t, 3>> entries;  // {left, width, advance} from first to last
};
struct CodeMap {
  uint16_t first, last, method;
  std::vector<uint16_t> data;  // direct: {first glyph}; table: entries; scan: N, then pairs
};

struct Font {
  // Font information.
  uint8_t line_feed = 20;
  uint16_t alternate = 3;
  std::array<uint8_t, 3> default_widths = {0, 4, 6};
  uint8_t encoding = 0, height = 18, width = 16, ascent = 14;
  // Glyph sheets.
  uint8_t cell_w = 5, cell_h = 6, metric_a = 3, metric_b = 4;
  uint16_t cols = 10, rows = 4, sheet_w = 64, sheet_h = 32, format = 0;  // 4-bit intensity
  uint32_t sheet_size = 1024;
  int sheets = 3;
  uint8_t compression = 0;  // 0 none, else a stream method (0x10, 0x30, 0x24, 0x28)
  std::vector<Group> groups;
  std::vector<Widths> widths;
  std::vector<CodeMap> maps;
  // Block order after the glyph groups: "FINF", "TGLP", "CWDH0", "CMAP1", ... (index in the
  // lists above); empty: FINF, TGLP, the widths, the maps.
  std::vector<std::string> order;
  int block_count = -1;     // the header's count (-1: the blocks written)
  uint32_t groups_pad = 0;  // extra bytes at the end of the glyph-group block
};

// Byte i of sheet k: a few distinct values, with repeats, so every method compresses it.
inline Bytes sheet_bytes(int k, uint32_t size) {
  Bytes v(size);
  for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t(0x11 * ((i / 5 + uint32_t(k) * 3) % 8));
  return v;
}

// The default font: three sheets of 40 glyphs; "latin" uses sheets 0 and 2, two width blocks
// and two code maps (codes 0x20-0x47 direct to glyphs 0-39, 0x48-0x7E by table to 80-119 with
// the last 15 codes unmapped); "kana" sheet 1, a width block for its first three glyphs and a
// scan map of three codes.
inline Font default_font() {
  Font f;
  f.groups = {{"latin", {0, 2}, {0, 1}, {0, 1}}, {"kana", {1}, {2}, {2}}};
  auto widths = [](uint16_t first, uint16_t last, uint8_t base) {
    Widths w{first, last, {}};
    for (uint32_t g = first; g <= last; ++g)
      w.entries.push_back({uint8_t(g % 3), uint8_t(base + g % 4), uint8_t(base + 2 + g % 5)});
    return w;
  };
  f.widths = {widths(0, 39, 3), widths(80, 119, 4), widths(40, 42, 6)};
  CodeMap table{0x48, 0x7E, 1, {}};
  for (uint32_t code = 0x48; code <= 0x7E; ++code)
    table.data.push_back(code < 0x48 + 40 ? uint16_t(80 + code - 0x48) : 0xFFFF);
  f.maps = {
      {0x20, 0x47, 0, {0}}, table, {0x3042, 0x3046, 2, {3, 0x3042, 40, 0x3044, 41, 0x3046, 42}}};
  return f;
}

struct Built {
  Bytes bytes;
  size_t groups = 16, groups_size = 0;  // the glyph-group block: offset and size
  std::map<std::string, size_t> block;  // block name -> file offset of its header
  size_t sheet_data = 0;                // file offset of the first sheet's data
  std::vector<Bytes> sheets;            // the expanded sheets
};

inline Built build(const Font& f) {
  Built out;
  Bytes& b = out.bytes;
  b.assign(16, 0);
  // ---- Glyph groups ----
  const uint32_t G = uint32_t(f.groups.size()), S = uint32_t(f.sheets),
                 W = uint32_t(f.widths.size()), M = uint32_t(f.maps.size());
  const uint32_t rs = (S + 31) / 32 * 4, rw = (W + 31) / 32 * 4, rm = (M + 31) / 32 * 4;
  const size_t a1 = align(38 + 2 * G, 4), a2 = align(a1 + 4 * S, 4), a3 = align(a2 + 4 * W, 4),
               a4 = align(a3 + 4 * M, 4), a5 = align(a4 + G * rs, 4), a6 = align(a5 + G * rw, 4),
               end = a6 + G * rm;
  auto width_block_size = [](const Widths& w) {
    return uint32_t(align(16 + 3 * w.entries.size(), 4));
  };
  auto map_block_size = [](const CodeMap& m) { return uint32_t(align(20 + 2 * m.data.size(), 4)); };
  b.resize(end, 0);
  be32(b, 16, 0x474C4752);
  be32(b, 24, f.sheet_size);
  be16(b, 28, uint32_t(f.cols) * f.rows);
  be16(b, 30, G);
  be16(b, 32, S);
  be16(b, 34, W);
  be16(b, 36, M);
  for (uint32_t s = 0; s < S; ++s) be32(b, a1 + 4 * s, f.sheet_size);
  for (uint32_t w = 0; w < W; ++w) be32(b, a2 + 4 * w, width_block_size(f.widths[w]));
  for (uint32_t m = 0; m < M; ++m) be32(b, a3 + 4 * m, map_block_size(f.maps[m]));
  auto set_bit = [&](size_t row, int item) {
    size_t at = row + 4 * size_t(item / 32);
    be32(b, at, rd32(b, at) | (1u << (31 - item % 32)));
  };
  for (uint32_t g = 0; g < G; ++g) {
    for (int s : f.groups[g].sheets) set_bit(a4 + g * rs, s);
    for (int w : f.groups[g].widths) set_bit(a5 + g * rw, w);
    for (int m : f.groups[g].maps) set_bit(a6 + g * rm, m);
  }
  for (uint32_t g = 0; g < G; ++g) {
    be16(b, 38 + 2 * g, uint32_t(b.size()));
    for (char ch : f.groups[g].name) b.push_back(uint8_t(ch));
    b.push_back(0);
  }
  b.resize(align(b.size() + f.groups_pad, 4), 0);
  out.groups_size = b.size() - 16;
  be32(b, 20, uint32_t(out.groups_size));
  out.block["GLGR"] = 16;

  // ---- The other blocks ----
  std::vector<std::string> order = f.order;
  if (order.empty()) {
    order = {"FINF", "TGLP"};
    for (uint32_t w = 0; w < W; ++w) order.push_back("CWDH" + std::to_string(w));
    for (uint32_t m = 0; m < M; ++m) order.push_back("CMAP" + std::to_string(m));
  }
  for (int k = 0; k < f.sheets; ++k) out.sheets.push_back(sheet_bytes(k, f.sheet_size));
  for (const std::string& name : order) {
    const size_t at = b.size();
    out.block[name] = at;
    const std::string tag = name.substr(0, 4);
    b.resize(at + 8, 0);
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(tag[size_t(k)]);
    if (tag == "FINF") {
      b.resize(at + 32, 0);
      b[at + 9] = f.line_feed;
      be16(b, at + 10, f.alternate);
      for (int k = 0; k < 3; ++k) b[at + 12 + size_t(k)] = f.default_widths[size_t(k)];
      b[at + 15] = f.encoding;
      b[at + 28] = f.height;
      b[at + 29] = f.width;
      b[at + 30] = f.ascent;
    } else if (tag == "TGLP") {
      b.resize(at + 32, 0);
      b[at + 8] = f.cell_w;
      b[at + 9] = f.cell_h;
      b[at + 10] = f.metric_a;
      b[at + 11] = f.metric_b;
      be32(b, at + 12, f.sheet_size);
      be16(b, at + 16, S);
      be16(b, at + 18, f.format | (f.compression ? 0x8000 : 0));
      be16(b, at + 20, f.cols);
      be16(b, at + 22, f.rows);
      be16(b, at + 24, f.sheet_w);
      be16(b, at + 26, f.sheet_h);
      out.sheet_data = align(b.size(), 32);
      be32(b, at + 28, uint32_t(out.sheet_data));
      b.resize(out.sheet_data, 0);
      for (const Bytes& sheet : out.sheets) {
        if (!f.compression) {
          b.insert(b.end(), sheet.begin(), sheet.end());
          continue;
        }
        Bytes stream = f.compression == 0x10   ? streams::lz(sheet)
                       : f.compression == 0x30 ? streams::run_length(sheet)
                                               : streams::huffman(sheet, f.compression & 0x0F);
        size_t len_at = b.size();
        be32(b, len_at, uint32_t(stream.size()));
        b.insert(b.end(), stream.begin(), stream.end());
      }
    } else if (tag == "CWDH") {
      const Widths& w = f.widths[size_t(std::stoi(name.substr(4)))];
      be16(b, at + 8, w.first);
      be16(b, at + 10, w.last);
      be32(b, at + 12, 0);
      for (const auto& e : w.entries) b.insert(b.end(), e.begin(), e.end());
      b.resize(at + width_block_size(w), 0);
    } else if (tag == "CMAP") {
      const CodeMap& m = f.maps[size_t(std::stoi(name.substr(4)))];
      be16(b, at + 8, m.first);
      be16(b, at + 10, m.last);
      be16(b, at + 12, m.method);
      be16(b, at + 14, 0);
      be32(b, at + 16, 0);
      for (uint16_t v : m.data) be16(b, b.size(), v);
      b.resize(at + map_block_size(m), 0);
    } else {  // an unknown block: eight bytes of body
      b.resize(at + 16, 0);
    }
    be32(b, at + 4, uint32_t(b.size() - at));
  }
  // ---- Header ----
  be32(b, 0, 0x52464E41);
  be16(b, 4, 0xFEFF);
  be16(b, 6, 0x0104);
  be32(b, 8, uint32_t(b.size()));
  be16(b, 12, 16);
  be16(b, 14, f.block_count >= 0 ? uint32_t(f.block_count) : uint32_t(order.size() + 1));
  return out;
}
}  // namespace fontfile
