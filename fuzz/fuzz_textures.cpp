// Texture palette files: a file of a temporary game folder, loaded through the disc stand-in
// and the file layer and bound as the game's palette-file loader does, then taken through the
// texture manager's load, bind, texel copy, sharing, release and destruction.
#include <string>
#include <vector>

#include "formats/game/draw2d/palette_files.h"
#include "formats/game/draw2d/texture_image.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/main_module.h"
#include "game/scenes/page_set.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"

namespace {
using namespace fuzz_game;
namespace te = draw2d::texture_entry;

constexpr uint32_t kName = kScratch, kMissing = kScratch + 0x100;

// The image data the texture manager reads and the free hook of the palette-file buffers that
// start-up installs.
void put_image_data() {
  gx_reset();
  put_texture_manager_image();
  W32(flow::kKitAllocHooks + 4 * 5, flow::kit_alloc_shim_free_11);
  put_str(scenes::kImgPaletteLoadText, "");
  put_str(kMissing, "absent.tpl");
}

// The loaded file differs from the input only where the bind turned an offset into the address
// it stands for, inside the file.
void check_only_rebased(uint32_t pal, FuzzInput file) {
  const uint32_t size = uint32_t(file.size());
  for (uint32_t o = 0; o + 4 <= size; o += 4) {
    const uint32_t was = uint32_t(file[o]) << 24 | uint32_t(file[o + 1]) << 16 |
                         uint32_t(file[o + 2]) << 8 | file[o + 3];
    const uint32_t now = R32(pal + o);
    if (now == was) continue;
    FUZZ_CHECK(was < size && now == pal + was,
               "palette word +" + std::to_string(o) + " changed other than by a rebase");
  }
}
}  // namespace

// The input is the palette file t.tpl; the default texture is a sound one-texture file.
DM_FUZZ_TARGET(texture_palette) {
  write_scratch_file("files/default.tpl", palette_files::make_palette(8, 8, 6));
  write_scratch_file("files/t.tpl", input);
  Ctx c;
  reset(&c);
  put_image_data();
  // A first open makes the file table, which stays: the heaps return to what they hold then.
  FUZZ_CHECK(sys::file_load(&c, kMissing, 0u) == 0, "a missing file was loaded");
  const HeapLevels levels;
  const Untouched untouched(&c);

  FUZZ_CHECK(draw2d::texture_manager_create(&c, 6u) == 1, "no texture manager");
  const int32_t def = RS32(draw2d::kTextureDefaultHandle);
  FUZZ_CHECK(def == 1, "the default texture did not load");
  put_str(kName, "T.bmp");
  const int32_t h = draw2d::texture_load(&c, kName, 0, 0, 1);
  if (h != def) {
    const uint32_t m = R32(draw2d::kTextureManager);
    const uint32_t e = R32(m + draw2d::texture_manager::kEntries) + te::kSize * uint32_t(h);
    const uint32_t pal = R32(e + te::kPalette), size = R32(e + te::kFileSize);
    FUZZ_CHECK(size == input.size(), "the entry's file size");
    FUZZ_CHECK(texture_palette_bound(pal, size), "a texture of a file that is not bound whole");
    check_only_rebased(pal, input);
    const GxTexObj t = gx_read_tex_obj(R32(e + te::kTexObject));
    FUZZ_CHECK(t.width >= 1 && t.width <= 1024 && t.height >= 1 && t.height <= 1024,
               "a texture past the size limits");
    const uint64_t bytes = palette_files::image_bytes(t.width, t.height, t.format);
    FUZZ_CHECK(t.image >= pal && t.image + bytes <= uint64_t(pal) + size,
               "the texture's image lies outside its file");
    FUZZ_CHECK(draw2d::texture_bind(&c, h) == 1, "a loaded texture does not bind");
    if (uint32_t copy = draw2d::texture_register_image(&c, h))
      sys::mem_free(&c, copy, int32_t(te::kHeapCategory));
    put_str(kName, "t.tpl");
    FUZZ_CHECK(draw2d::texture_load(&c, kName, 0, 0, 1) == h, "a second load does not share");
    FUZZ_CHECK(draw2d::texture_release(&c, h) == 1 && draw2d::texture_release(&c, h) == 1,
               "release");
    FUZZ_CHECK(draw2d::texture_is_drawable(&c, h) == 0, "the texture outlived its releases");
  }
  draw2d::texture_manager_destroy(&c);

  check_heaps("the texture manager destroyed");
  levels.check_same("the texture manager destroyed");
  untouched.check("the texture manager");
}
DM_FUZZ_SEEDS(texture_palette) {
  using palette_files::make_palette;
  std::vector<uint8_t> wrap = make_palette(8, 8, 4);
  palette_files::put_be32(wrap, 4, 0x20000001);
  std::vector<uint8_t> second = make_palette(8, 8, 4);
  palette_files::put_be32(second, 4, 2);
  palette_files::put_be32(second, 0x14, 0x20);  // the second descriptor shares the texture
  // Found by fuzzing: a texture header off a word boundary, whose image word the bind rebased
  // across two words.
  std::vector<uint8_t> unaligned = palette_files::two_texture_palette();
  palette_files::put_be32(unaligned, 0x0C, 0x16);
  // A file cut in the middle of its image, and a header that claims 16384 x 16384 texels.
  std::vector<uint8_t> half = make_palette(64, 64, 6);
  half.resize(0x60 + half.size() / 2);
  std::vector<uint8_t> huge = make_palette(8, 8, 4);
  palette_files::put_be32(huge, 0x20, 0x40004000);
  return {make_palette(8, 8, 6),
          make_palette(120, 4096, 6, 256),
          half,
          huge,
          make_palette(1024, 16, 0),
          palette_files::two_texture_palette(),
          wrap,
          second,
          unaligned};
}
