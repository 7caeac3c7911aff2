// The guest image a synthetic main.dol is cut from, and the further files of the synthetic game
// folder, as the folder's writer and the modules that add game data to it share them.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Guest bytes by address; the sections are cut from it.
class SyntheticImage {
 public:
  void u8(uint32_t a, uint8_t v) { bytes_[a] = v; }
  void u32(uint32_t a, uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(a + uint32_t(i), uint8_t(v >> (24 - 8 * i)));
  }
  void f32(uint32_t a, float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    u32(a, b);
  }
  void words(uint32_t a, std::initializer_list<uint32_t> vs) {
    for (uint32_t v : vs) u32(a, v), a += 4;
  }
  void bytes(uint32_t a, const std::vector<uint8_t>& vs) {
    for (uint8_t v : vs) u8(a++, v);
  }
  void f64(uint32_t a, double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    u32(a, uint32_t(b >> 32));
    u32(a + 4, uint32_t(b));
  }
  void str(uint32_t a, const std::string& s) {
    for (size_t i = 0; i <= s.size(); ++i) u8(a + uint32_t(i), i < s.size() ? uint8_t(s[i]) : 0);
  }
  uint32_t end() const { return bytes_.empty() ? 0 : bytes_.rbegin()->first + 1; }

  // Contiguous runs whose gaps are at most `gap` bytes (the gaps are zero-filled), widening the
  // gap until the runs fit in `max` sections.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sections(size_t max) const {
    for (uint32_t gap = 0x1000;; gap *= 2) {
      std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
      for (const auto& [a, v] : bytes_) {
        if (out.empty() || a - (out.back().first + uint32_t(out.back().second.size())) > gap)
          out.push_back({a, {}});
        auto& s = out.back();
        s.second.resize(a - s.first, 0);
        s.second.push_back(v);
      }
      if (out.size() <= max) return out;
    }
  }

 private:
  std::map<uint32_t, uint8_t> bytes_;
};

// Files of the folder besides tmd.bin, main.dol and the boot file: path relative to the folder
// (in the WAD layout the disc stand-in reads the folder itself) and contents.
using SyntheticFiles = std::map<std::string, std::vector<uint8_t>>;

// A texture palette file (version 2142000) holding one RGBA8 texture of w x h texels, its image
// at kSyntheticPaletteImage with every byte `fill`.
inline constexpr size_t kSyntheticPaletteImage = 0x60;
inline std::vector<uint8_t> synthetic_palette_file(uint16_t w, uint16_t h, uint8_t fill) {
  std::vector<uint8_t> f(kSyntheticPaletteImage + 4u * w * h, fill);
  const auto be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  std::fill(f.begin(), f.begin() + kSyntheticPaletteImage, uint8_t(0));
  be32(0x00, 2142000);  // version
  be32(0x04, 1);        // one texture
  be32(0x08, 0x0C);     // its descriptor
  be32(0x0C, 0x20);     // texture header
  be32(0x10, 0);        // no colour table
  f[0x20] = uint8_t(h >> 8), f[0x21] = uint8_t(h);
  f[0x22] = uint8_t(w >> 8), f[0x23] = uint8_t(w);
  be32(0x24, 6);                       // RGBA8
  be32(0x28, kSyntheticPaletteImage);  // image
  return f;
}
