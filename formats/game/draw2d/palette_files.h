// Texture palette file images for the texture tests and the palette fuzz target's seeds.
#pragma once
#include <cstdint>
#include <vector>

namespace palette_files {
inline void put_be32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
inline void put_be16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v >> 8);
  f[at + 1] = uint8_t(v);
}

// The bytes of level 0 of a width x height image: whole tiles of 32 bytes (64 for RGBA8, format
// 6), 8 x 8 texels for the 4-bit formats (0, 8, 14), 8 x 4 for the 8-bit ones (1, 2, 9), 4 x 4
// for the rest.
inline uint32_t image_bytes(uint32_t width, uint32_t height, uint32_t format) {
  const bool four_bit = format == 0 || format == 8 || format == 14;
  const bool eight_bit = format == 1 || format == 2 || format == 9;
  const uint32_t tw = four_bit || eight_bit ? 8 : 4, th = four_bit ? 8 : 4;
  return ((width + tw - 1) / tw) * ((height + th - 1) / th) * (format == 6 ? 64 : 32);
}

// Version 2142000, one texture, its header and an image at 0x60: its whole level 0, or
// `image_bytes` bytes.
inline std::vector<uint8_t> make_palette(uint16_t width, uint16_t height, uint32_t format,
                                         uint32_t image_bytes = ~0u) {
  if (image_bytes == ~0u) image_bytes = palette_files::image_bytes(width, height, format);
  std::vector<uint8_t> f(0x60 + image_bytes, 0);
  put_be32(f, 0, 2142000);
  put_be32(f, 4, 1);
  put_be32(f, 8, 0x0C);     // descriptor table
  put_be32(f, 0x0C, 0x20);  // texture header
  put_be32(f, 0x10, 0);     // no colour table
  put_be16(f, 0x20, height);
  put_be16(f, 0x22, width);
  put_be32(f, 0x24, format);
  put_be32(f, 0x28, 0x60);  // image
  return f;
}

// 0x2A0 bytes, two textures: an RGBA8 8 x 4 one without a colour table (image at 0x100, 128
// bytes) and a CI8 8 x 8 one with mipmaps down to LOD 3 (image at 0x200: 64 + 3 x 32 bytes, up to
// the file's end) and a colour table of 16 entries (header at 0x50, data at 0x180).
inline std::vector<uint8_t> two_texture_palette(uint32_t version = 2142000) {
  std::vector<uint8_t> f(0x2A0, 0);
  const uint32_t head[] = {version, 2, 0x0C, 0x20, 0, 0x60, 0x50};
  for (size_t i = 0; i < 7; ++i) put_be32(f, 4 * i, head[i]);
  put_be16(f, 0x20, 4);  // height
  put_be16(f, 0x22, 8);  // width
  const uint32_t tex0[] = {6, 0x100, 1, 2, 1, 0, 0x3F000000 /* 0.5f */};
  for (size_t i = 0; i < 7; ++i) put_be32(f, 0x24 + 4 * i, tex0[i]);
  f[0x40] = 1;  // edge LOD; minimum and maximum LOD 0
  put_be16(f, 0x50, 16);
  put_be32(f, 0x54, 1);
  put_be32(f, 0x58, 0x180);
  put_be16(f, 0x60, 8);
  put_be16(f, 0x62, 8);
  const uint32_t tex1[] = {9, 0x200, 0, 0, 5, 1, 0};
  for (size_t i = 0; i < 7; ++i) put_be32(f, 0x64 + 4 * i, tex1[i]);
  f[0x82] = 3;  // maximum LOD
  return f;
}
}  // namespace palette_files
