// Texture palette files loaded by name through the palette-file loader: the game folder's file
// read by the file layer, checked and bound in place over its size, or refused. A loaded file is
// bound whole, differs from the input only by its rebased offsets, and its buffer belongs to the
// record (an offset may point at the file's end: an empty table there); a refused one leaves the
// record and the size word untouched and gives everything back.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/game/draw2d/palette_files.h"
#include "fuzz/fuzz_game_files.h"
#include "fuzz/fuzz_target.h"
#include "game/draw2d/texture_manager.h"
#include "game/scenes/page_set.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"

namespace {
using namespace fuzz_game;
namespace pr = scenes::palette_record;

constexpr uint32_t kName = kScratch, kMissing = kScratch + 0x100;
constexpr uint32_t kRecord = kScratch + 0x200, kSizeWord = kScratch + 0x210;
constexpr uint32_t kMarker = 0xC0DEC0DEu;
constexpr uint32_t kMaxInput = 1u << 20;
}  // namespace

DM_FUZZ_TARGET(palette_file) {
  if (input.size() > kMaxInput) return;
  write_scratch_file("files/p.tpl", input);
  Ctx c;
  reset(&c);
  put_str(scenes::kImgPaletteLoadText, "");
  put_str(kMissing, "absent.tpl");
  // A first open makes the file table, which stays.
  FUZZ_CHECK(scenes::tpl_file_load(&c, kRecord, kMissing, kSizeWord) == 0,
             "a missing file was loaded");
  const HeapLevels levels;
  const Untouched untouched(&c);
  put_str(kName, "p.tpl");
  for (uint32_t w : {kRecord, kRecord + 4, kSizeWord}) W32(w, kMarker);

  const int32_t r = scenes::tpl_file_load(&c, kRecord, kName, kSizeWord);
  if (r == 1) {
    const uint32_t pal = R32(kRecord + pr::kPalette), buffer = R32(kRecord + pr::kBuffer);
    const uint32_t size = R32(kSizeWord);
    FUZZ_CHECK(size == input.size(), "the size word");
    FUZZ_CHECK(texture_palette_bound(pal, size), "a loaded file that is not bound whole");
    FUZZ_CHECK(buffer != 0 && pal >= buffer, "the record owns the file's buffer");
    for (uint32_t o = 0; o + 4 <= size; o += 4) {
      const uint32_t was = uint32_t(input[o]) << 24 | uint32_t(input[o + 1]) << 16 |
                           uint32_t(input[o + 2]) << 8 | input[o + 3];
      const uint32_t now = R32(pal + o);
      FUZZ_CHECK(now == was || (was <= size && now == pal + was),
                 "palette word +" + std::to_string(o) + " changed other than by a rebase");
    }
    sys::mem_free(&c, buffer, int32_t(draw2d::texture_entry::kHeapCategory));
  } else {
    FUZZ_CHECK(r == 0, "a result other than 0 or 1");
    FUZZ_CHECK(R32(kRecord) == kMarker && R32(kRecord + 4) == kMarker && R32(kSizeWord) == kMarker,
               "a refused file wrote the record or the size word");
  }
  check_heaps("after the load");
  levels.check_same("after the load");
  untouched.check("the palette file load");
}
DM_FUZZ_SEEDS(palette_file) {
  std::vector<uint8_t> version = palette_files::make_palette(8, 8, 4);
  palette_files::put_be32(version, 0, 2142001);
  std::vector<uint8_t> short_table = palette_files::make_palette(8, 8, 4);
  palette_files::put_be32(short_table, 4, 0x20000001);
  std::vector<uint8_t> cut = palette_files::two_texture_palette();
  cut.resize(0x1F0);
  // Found by fuzzing: a colour-table header over the descriptor table, whose entry count the
  // bind's own rebasing turns into the high half of an address.
  std::vector<uint8_t> overlap(0x100, 0);
  const uint32_t words[] = {2142000, 2, 0x0C, 0x60, 0x60, 0x60, 0x0C, 0x60, 0x60, 0x60, 0x60};
  for (size_t i = 0; i < std::size(words); ++i) palette_files::put_be32(overlap, 4 * i, words[i]);
  palette_files::put_be32(overlap, 0x60, 0x00010001);  // a 1 x 1 texture; one colour entry
  palette_files::put_be32(overlap, 0x68, 0x60);        // the texture's image, the colours
  return {palette_files::make_palette(8, 8, 6),
          overlap,
          palette_files::two_texture_palette(),
          version,
          short_table,
          cut,
          {}};
}
