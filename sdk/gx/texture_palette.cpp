// Texture palette files: binding a loaded file in place and building texture objects from it.
//
// A palette file (big-endian) starts with the version word 2142000, the number of textures and
// the offset of the descriptor table; each 8-byte descriptor holds the offsets of a texture
// header and of a colour-table header (0: none). Texture header: +0 u16 height, +2 u16 width,
// +4 u32 format, +8 u32 image offset, +12 wrap s, +16 wrap t, +20 minification filter,
// +24 magnification filter (u32 each), +28 f32 LOD bias, +32 u8 edge LOD, +33 u8 minimum LOD,
// +34 u8 maximum LOD. Colour-table header: +0 u16 entries, +4 u32 format, +8 u32 data offset.
// Binding turns every offset into a guest address.
#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kPaletteVersion = 2142000;

// Offsets are small; a word at or above the palette's own address is already bound.
void rebase(uint32_t word, uint32_t base) {
  uint32_t v = R32(word);
  if (v != 0 && v < base) W32(word, v + base);
}
}  // namespace

void hle_texture_palette_bind(uint32_t pal) {
  if (!mem_valid(pal, 12)) {
    log_line("gx", "texture_palette_bind: no palette at %08X", pal);
    return;
  }
  if (R32(pal) != kPaletteVersion) {
    log_line("gx", "texture_palette_bind: palette %08X has version %u, not bound", pal, R32(pal));
    return;
  }
  rebase(pal + 8, pal);
  uint32_t count = R32(pal + 4), table = R32(pal + 8);
  if (!mem_valid(table, count * 8)) {
    log_line("gx", "texture_palette_bind: palette %08X descriptor table out of memory", pal);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t desc = table + 8 * i;
    rebase(desc, pal);
    rebase(desc + 4, pal);
    uint32_t tex = R32(desc), clut = R32(desc + 4);
    if (tex && mem_valid(tex, 36)) rebase(tex + 8, pal);
    if (clut && mem_valid(clut, 12)) rebase(clut + 8, pal);
  }
}

// Builds texture `id` of a bound palette into the texture object `obj`. An id past the end or
// a palette that is not in memory leaves the object untouched (logged).
void hle_texture_palette_init_tex_obj(uint32_t pal, uint32_t obj, uint32_t id) {
  if (!mem_valid(pal, 12) || id >= R32(pal + 4) || !mem_valid(R32(pal + 8) + 8 * id, 8)) {
    log_line("gx", "texture_palette_init_tex_obj: no texture %u in palette %08X", id, pal);
    return;
  }
  uint32_t tex = R32(R32(pal + 8) + 8 * id);
  if (!mem_valid(tex, 36)) {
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
