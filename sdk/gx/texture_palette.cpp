// Texture palette files: binding a loaded file in place and building texture objects from it.
//
// A palette file (big-endian) starts with the version word 2142000, the number of textures and
// the offset of the descriptor table; each 8-byte descriptor holds the offsets of a texture
// header and of a colour-table header (0: none). Texture header: +0 u16 height, +2 u16 width,
// +4 u32 format, +8 u32 image offset, +12 wrap s, +16 wrap t, +20 minification filter,
// +24 magnification filter (u32 each), +28 f32 LOD bias, +32 u8 edge LOD, +33 u8 minimum LOD,
// +34 u8 maximum LOD. Colour-table header: +0 u16 entries, +4 u32 format, +8 u32 data offset
// (2 bytes per entry). Binding turns every offset into a guest address.
//
// An image is stored in tiles of 32 bytes (RGBA8: 64): 8 x 8 texels of the 4-bit formats, 8 x 4
// of the 8-bit ones, 4 x 4 of the 16- and 32-bit ones. A mipmapped texture (minimum and maximum
// LOD differ) stores its smaller levels after level 0, down to the maximum LOD.
#include <algorithm>
#include <optional>
#include <string>

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kPaletteVersion = 2142000;
constexpr uint32_t kFileHeader = 12, kDescriptor = 8, kTextureHeader = 36, kClutHeader = 12;
constexpr uint32_t kClutEntry = 2;
// The largest texture side and the deepest LOD of one (1024 down to 1 x 1).
constexpr uint32_t kMaxTextureSide = 1024, kMaxLod = 10;

// Tile width, height and bytes of a texture format; 0 bytes for a format the hardware lacks.
struct TileShape {
  uint32_t w, h, bytes;
};
TileShape tile_of(uint32_t format) {
  switch (format) {
    case 0:   // I4
    case 8:   // CI4
    case 14:  // CMPR
      return {8, 8, 32};
    case 1:  // I8
    case 2:  // IA4
    case 9:  // CI8
      return {8, 4, 32};
    case 3:   // IA8
    case 4:   // RGB565
    case 5:   // RGB5A3
    case 10:  // CI14X2
      return {4, 4, 32};
    case 6:  // RGBA8
      return {4, 4, 64};
    default:
      return {0, 0, 0};
  }
}

// Why the texture header at `tex` describes no texture the hardware takes (or nullptr), and
// else the bytes its image takes in `bytes`: every level it keeps, each in whole tiles.
const char* image_extent(uint32_t tex, uint64_t* bytes) {
  const uint32_t h = R16(tex), w = R16(tex + 2), format = R32(tex + 4);
  const uint32_t min_lod = R8(tex + 33), max_lod = R8(tex + 34);
  const TileShape t = tile_of(format);
  if (t.bytes == 0) return "unknown texture format";
  if (w == 0 || h == 0 || w > kMaxTextureSide || h > kMaxTextureSide)
    return "texture size outside the limits";
  const uint32_t levels = min_lod != max_lod ? max_lod + 1 : 1;
  if (levels > kMaxLod + 1) return "LOD outside the limits";
  *bytes = 0;
  for (uint32_t l = 0; l < levels; ++l) {
    const uint32_t lw = std::max(w >> l, 1u), lh = std::max(h >> l, 1u);
    *bytes += uint64_t((lw + t.w - 1) / t.w) * ((lh + t.h - 1) / t.h) * t.bytes;
  }
  return nullptr;
}

// A loaded palette file: its guest address and byte size.
struct PaletteFile {
  uint32_t pal, size;

  // The file offset a reference word stands for: a word below the file's address is an offset
  // (the file as loaded), one at or above it an address (the file bound already). Offsets are
  // below the file's size and addresses at or above its address, so the two never mix up.
  uint64_t offset_of(uint32_t v) const { return v < pal ? v : uint64_t(v) - pal; }
  // The guest address of a reference that `holds` checked.
  uint32_t address_of(uint32_t v) const { return pal + uint32_t(offset_of(v)); }
  // True when `n` bytes at the reference lie inside the file, after its header; with `bound`
  // the reference must be an address already. Tables and headers, whose words are read and
  // rebased as words, start on a word boundary (`align` 4); data may start anywhere.
  bool holds(uint32_t v, uint64_t n, bool bound, uint32_t align = 1) const {
    uint64_t off = offset_of(v);
    return (!bound || v >= pal) && off >= kFileHeader && off % align == 0 && off + n <= size;
  }
  // Turns an offset word into the address it stands for (0 and addresses stay).
  void rebase(uint32_t word) const {
    uint32_t v = R32(word);
    if (v != 0 && v < pal) W32(word, pal + v);
  }
};

// Why the file is not a sound palette, or nullptr when its version is right and every count
// and reference stays inside its bytes (in 64-bit arithmetic, so no count or offset wraps),
// its table and headers on word boundaries; with `bound` every reference must be an address
// already.
const char* damage(const PaletteFile& f, bool bound) {
  if (f.size == 0) return "the file is empty";
  if (f.size < kFileHeader) return "shorter than the file header";
  if (!mem_valid(f.pal, f.size)) return "not in guest memory";
  if (R32(f.pal) != kPaletteVersion) return "another version";
  const uint32_t count = R32(f.pal + 4), table_ref = R32(f.pal + 8);
  if (!f.holds(table_ref, uint64_t(count) * kDescriptor, bound, 4))
    return "descriptor table misplaced";
  const uint32_t table = f.address_of(table_ref);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t tex = R32(table + kDescriptor * i), clut = R32(table + kDescriptor * i + 4);
    if (tex != 0) {
      if (!f.holds(tex, kTextureHeader, bound, 4)) return "texture header misplaced";
      const uint32_t header = f.address_of(tex);
      uint64_t bytes = 0;
      if (const char* why = image_extent(header, &bytes)) return why;
      if (!f.holds(R32(header + 8), bytes, bound)) return "image outside the file";
    }
    if (clut != 0) {
      if (!f.holds(clut, kClutHeader, bound, 4)) return "colour-table header misplaced";
      const uint32_t header = f.address_of(clut);
      if (!f.holds(R32(header + 8), uint64_t(R16(header)) * kClutEntry, bound))
        return "colour table outside the file";
    }
  }
  return nullptr;
}
}  // namespace

std::optional<std::string> texture_palette_bind_checked(uint32_t pal, uint32_t size) {
  const PaletteFile f{pal, size};
  if (const char* why = damage(f, false)) return why;
  // Every word written below is one that damage() found inside the file, and every value an
  // address inside it.
  f.rebase(pal + 8);
  const uint32_t count = R32(pal + 4), table = R32(pal + 8);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t desc = table + kDescriptor * i;
    f.rebase(desc);
    f.rebase(desc + 4);
    if (uint32_t tex = R32(desc)) f.rebase(tex + 8);
    if (uint32_t clut = R32(desc + 4)) f.rebase(clut + 8);
  }
  // Headers that overlap one another can change under the rebasing (a count read as an address
  // half): the bound file must pass the checks again.
  if (const char* why = damage(f, true)) return std::string(why) + " once rebased";
  return std::nullopt;
}

bool hle_texture_palette_bind(uint32_t pal, uint32_t size) {
  if (std::optional<std::string> why = texture_palette_bind_checked(pal, size)) {
    log_line("gx", "texture_palette_bind: palette %08X (%u bytes) not bound: %s", pal, size,
             why->c_str());
    return false;
  }
  return true;
}

bool texture_palette_bound(uint32_t pal, uint32_t size) {
  return damage(PaletteFile{pal, size}, true) == nullptr;
}

// Builds texture `id` of a bound palette into the texture object `obj`. An id past the end, a
// palette that is not in memory or not bound (its references are still offsets, below it)
// leaves the object untouched (logged).
void hle_texture_palette_init_tex_obj(uint32_t pal, uint32_t obj, uint32_t id) {
  // The descriptor's address in 64-bit arithmetic: a large id does not wrap onto other memory.
  const bool known = mem_valid(pal, kFileHeader) && id < R32(pal + 4) && R32(pal + 8) > pal;
  const uint64_t desc = known ? uint64_t(R32(pal + 8)) + uint64_t(kDescriptor) * id : 0;
  if (!known || desc > 0xFFFFFFFFu || !mem_valid(uint32_t(desc), kDescriptor)) {
    log_line("gx", "texture_palette_init_tex_obj: no texture %u in palette %08X", id, pal);
    return;
  }
  uint32_t tex = R32(uint32_t(desc));
  if (tex <= pal || !mem_valid(tex, kTextureHeader)) {
    log_line("gx", "texture_palette_init_tex_obj: texture %u of palette %08X has no header", id,
             pal);
    return;
  }
  uint32_t min_lod = R8(tex + 33), max_lod = R8(tex + 34);
  hle_GXInitTexObj(obj, R32(tex + 8), R16(tex + 2), R16(tex), R32(tex + 4), R32(tex + 12),
                   R32(tex + 16), min_lod != max_lod ? 1 : 0);
  hle_GXInitTexObjLOD(obj, R32(tex + 20), R32(tex + 24), float(min_lod), float(max_lod),
                      RF32(tex + 28), 0, R8(tex + 32), 0);
}

HLE_FN(8016843C, 0xE0, gx::texture_palette_init_tex_obj, hle_texture_palette_init_tex_obj);
