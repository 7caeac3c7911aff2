#include <string>
#include <vector>

#include "formats/game/draw2d/palette_files.h"
#include "runtime/boot_globals.h"
#include "tests/sdk/gx/gx_fixture.h"

namespace {
constexpr uint32_t kPal = 0x80310000, kObj = 0x80300200;
// The file of put_palette: its last bytes are the second texture's image.
const uint32_t kPalSize = uint32_t(palette_files::two_texture_palette().size());

// Two textures: an RGBA8 one without a colour table and a CI8 one with mipmaps and a table.
void put_palette(uint32_t version = 2142000) {
  put_bytes(kPal, palette_files::two_texture_palette(version));
}

TEST_F(GxTest, PaletteBindTurnsOffsetsIntoAddressesOnce) {
  put_palette();
  EXPECT_FALSE(texture_palette_bound(kPal, kPalSize)) << "offsets before the bind";
  for (int pass = 0; pass < 2; ++pass) {  // a second bind changes nothing
    EXPECT_TRUE(hle_texture_palette_bind(kPal, kPalSize));
    EXPECT_TRUE(texture_palette_bound(kPal, kPalSize));
    EXPECT_EQ(R32(kPal + 8), kPal + 0x0C) << pass;
    EXPECT_EQ(R32(kPal + 0x0C), kPal + 0x20);
    EXPECT_EQ(R32(kPal + 0x10), 0u);  // no colour table stays 0
    EXPECT_EQ(R32(kPal + 0x14), kPal + 0x60);
    EXPECT_EQ(R32(kPal + 0x18), kPal + 0x50);
    EXPECT_EQ(R32(kPal + 0x28), kPal + 0x100);
    EXPECT_EQ(R32(kPal + 0x68), kPal + 0x200);
    EXPECT_EQ(R32(kPal + 0x58), kPal + 0x180);
  }
}

TEST_F(GxTest, PaletteWithOtherVersionIsNotBound) {
  put_palette(2142001);
  auto before = get_bytes(kPal, 0x90);
  EXPECT_FALSE(hle_texture_palette_bind(kPal, kPalSize));
  EXPECT_FALSE(hle_texture_palette_bind(0, kPalSize));  // no palette at all: logged
  EXPECT_EQ(get_bytes(kPal, 0x90), before);
}

// Every count and reference is checked against the file's size, in 64-bit arithmetic, before
// anything is rebased: a damaged file is refused whole and nothing in it or around it changes.
TEST_F(GxTest, PaletteBindRefusesAFileWhoseCountsOrOffsetsLeaveIt) {
  struct Case {
    const char* what;
    uint32_t at, word;  // the edit: a word of the file (at 0x1000: no edit)
    uint32_t size = kPalSize;
  } cases[] = {
      {"a count whose descriptor bytes wrap 32 bits", 4, 0x20000001},
      {"one descriptor too many for the file", 4, (kPalSize - 0x0C) / 8 + 1},
      {"descriptor table past the end", 8, kPalSize},
      {"descriptor table crossing the end", 8, kPalSize - 8},
      {"descriptor table over the file header", 8, 4},
      {"descriptor table whose address would wrap past 4 GiB", 8, 0xF0u - kPal},
      {"descriptor table at an address outside the file", 8, kPal + kPalSize},
      {"texture header crossing the end", 0x14, kPalSize - 20},
      {"texture header at an address in MEM2", 0x0C, kMem2Base},
      {"texture header inside the file header", 0x0C, 4},
      {"texture header off a word boundary", 0x0C, 0x16},
      {"descriptor table off a word boundary", 8, 0x0E},
      {"colour-table header off a word boundary", 0x18, 0x52},
      {"image past the end", 0x28, kPalSize},
      {"image below the file header", 0x68, 8},
      {"colour-table header past the end", 0x18, kPalSize},
      {"colour table longer than the file", 0x50, 0x00A00000},  // 160 entries from 0x180
      {"colour table at an address outside the file", 0x58, kPal + kPalSize + 0x10},
      {"file shorter than its header", 0x1000, 0, 8},
      {"file shorter than its second image", 0x1000, 0, 0x200},
      {"an image whose first tile crosses the end", 0x28, kPalSize - 64},
      {"file cut inside the second image's smaller levels", 0x1000, 0, kPalSize - 1},
      {"a texture of 16384 x 16384", 0x20, 0x40004000},
      {"a side of 1025 texels", 0x20, 0x00040401},
      {"a side of no texel", 0x20, 0x00000008},
      {"a format the hardware lacks", 0x24, 7},
      {"mipmaps down to LOD 11", 0x80, 0x00000B00},
  };
  const uint32_t boot_words = boot::kSimulatedMemSize;  // the words at 0x800000F0..0x800000FF
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_palette();
    if (k.at < 0x1000) put_u32(kPal + k.at, k.word);
    mem_fill(kPal + kPalSize, 0x5A, 0x100);
    put_words(boot_words, {0x01800000, 0, 243000000, 729000000});
    mem_fill(kMem2Base, 0x5A, 0x20);
    auto file = get_bytes(kPal, kPalSize + 0x100);
    EXPECT_FALSE(hle_texture_palette_bind(kPal, k.size));
    EXPECT_EQ(get_bytes(kPal, kPalSize + 0x100), file) << "the file and what follows it";
    EXPECT_EQ(get_bytes(boot_words, 16),
              (std::vector<uint8_t>{0x01, 0x80, 0, 0, 0, 0, 0, 0, 0x0E, 0x7B, 0xE2, 0xC0, 0x2B,
                                    0x73, 0xA8, 0x40}));
    EXPECT_EQ(get_bytes(kMem2Base, 0x20), std::vector<uint8_t>(0x20, 0x5A));
    EXPECT_FALSE(texture_palette_bound(kPal, k.size));
  }
}

// The image takes whole tiles of its format, and each level of a mipmapped texture: a file
// that holds exactly that is bound, one byte less is not.
TEST_F(GxTest, PaletteBindTakesAWholeImageUpToTheLimits) {
  using palette_files::make_palette;
  std::vector<uint8_t> equal_lods = palette_files::two_texture_palette();
  equal_lods[0x81] = 3;  // minimum LOD = maximum LOD: no mipmaps, level 0 only
  equal_lods.resize(0x240);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"1024 x 1024 I4: 512 KiB", make_palette(1024, 1024, 0)},
      {"1 x 1 RGBA8: one 64-byte tile", make_palette(1, 1, 6)},
      {"5 x 3 CI8: one 8 x 4 tile", make_palette(5, 3, 9)},
      {"9 x 9 I4: four 8 x 8 tiles", make_palette(9, 9, 0)},
      {"1024 x 4 RGB565: 256 tiles", make_palette(1024, 4, 4)},
      {"a mipmapped CI8 8 x 8 and its levels", palette_files::two_texture_palette()},
      {"the same without mipmaps", equal_lods},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_bytes(kPal, k.file);
    EXPECT_TRUE(hle_texture_palette_bind(kPal, uint32_t(k.file.size())));
    put_bytes(kPal, k.file);
    EXPECT_FALSE(hle_texture_palette_bind(kPal, uint32_t(k.file.size() - 1)));
  }
}

// A texture past the hardware's limits is refused even when the file holds its whole image: a
// side of 1025 texels, a format it does not have, mipmaps below LOD 10.
TEST_F(GxTest, PaletteBindRefusesWholeImagesPastTheLimits) {
  using palette_files::make_palette;
  std::vector<uint8_t> lod11 = make_palette(1, 1, 0, 12 * 32);  // 1 x 1 I4, LODs 0 to 11
  lod11[0x20 + 34] = 11;
  std::vector<uint8_t> lod10 = make_palette(1, 1, 0, 11 * 32);
  lod10[0x20 + 34] = 10;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool bound;
  } cases[] = {
      {"1025 texels wide", make_palette(1025, 8, 0), false},
      {"1025 texels high", make_palette(8, 1025, 0), false},
      {"format 7", make_palette(8, 8, 7, 0x1000), false},
      {"format 15", make_palette(8, 8, 15, 0x1000), false},
      {"mipmaps down to LOD 11", lod11, false},
      {"mipmaps down to LOD 10", lod10, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_bytes(kPal, k.file);
    EXPECT_EQ(hle_texture_palette_bind(kPal, uint32_t(k.file.size())), k.bound);
  }
}

// A colour-table header laid over the descriptor table passes the checks as loaded, but its
// rebasing turns the table's words into addresses, and the header's entry count with them: the
// bound file is checked again and refused.
TEST_F(GxTest, PaletteBindRefusesHeadersThatChangeUnderTheRebasing) {
  std::vector<uint8_t> file(0x100, 0);
  const uint32_t words[] = {2142000, 2, 0x0C, 0x60, 0x60, 0x60, 0x0C, 0x60, 0x60, 0x60, 0x60};
  for (size_t i = 0; i < std::size(words); ++i) palette_files::put_be32(file, 4 * i, words[i]);
  palette_files::put_be32(file, 0x60, 0x00010001);  // a 1 x 1 texture; one colour entry
  palette_files::put_be32(file, 0x68, 0x60);        // the texture's image, the colours
  put_bytes(kPal, file);
  EXPECT_EQ(hle_texture_palette_bind(kPal, uint32_t(file.size())), false);
  EXPECT_NE(R32(kPal + 0x18), 0x0Cu) << "refused only once rebased";
  put_bytes(kPal, file);
  EXPECT_FALSE(hle_texture_palette_bind(kPal, uint32_t(file.size())));
  EXPECT_FALSE(texture_palette_bound(kPal, uint32_t(file.size())));
}

// The references of a sound file may already be addresses (a file bound once), or shared by two
// descriptors: both are bound to the same addresses.
TEST_F(GxTest, PaletteBindTakesAddressesInsideTheFileAsBound) {
  put_palette();
  put_u32(kPal + 8, kPal + 0x0C);     // the table word bound already
  put_u32(kPal + 0x14, kPal + 0x20);  // the second descriptor shares the first texture
  EXPECT_TRUE(hle_texture_palette_bind(kPal, kPalSize));
  EXPECT_EQ(R32(kPal + 8), kPal + 0x0C);
  EXPECT_EQ(R32(kPal + 0x14), kPal + 0x20);
  EXPECT_EQ(R32(kPal + 0x28), kPal + 0x100) << "a shared header is rebased once";
  EXPECT_EQ(R32(kPal + 0x68), 0x200u) << "the header no descriptor names stays as it was";
  EXPECT_TRUE(texture_palette_bound(kPal, kPalSize));
  EXPECT_FALSE(texture_palette_bound(kPal, 0x100)) << "the same file cut before its image";
}

TEST_F(GxTest, PaletteEntryBuildsTextureObject) {
  put_palette();
  ASSERT_TRUE(hle_texture_palette_bind(kPal, kPalSize));
  struct Case {
    uint32_t id, image, width, height, format, wrap_s, wrap_t, mipmap, min_f, mag_f, edge;
    float max_lod, bias;
  } cases[] = {
      {0, kPal + 0x100, 8, 4, 6, 1, 2, 0, 1, 0, 1, 0.0f, 0.5f},
      {1, kPal + 0x200, 8, 8, 9, 0, 0, 1, 5, 1, 0, 3.0f, 0.0f},
  };
  for (const Case& k : cases) {
    mem_fill(kObj, 0xEE, 32);
    gx::texture_palette_init_tex_obj(&c, kPal, kObj, k.id);
    GxTexObj t = gx_read_tex_obj(kObj);
    SCOPED_TRACE(k.id);
    EXPECT_EQ(t.image, k.image);
    EXPECT_EQ(t.width, k.width);
    EXPECT_EQ(t.height, k.height);
    EXPECT_EQ(t.format, k.format);
    EXPECT_EQ(t.wrap_s, k.wrap_s);
    EXPECT_EQ(t.wrap_t, k.wrap_t);
    EXPECT_EQ(t.mipmap, k.mipmap);
    EXPECT_EQ(t.min_filter, k.min_f);
    EXPECT_EQ(t.mag_filter, k.mag_f);
    EXPECT_EQ(t.edge_lod, k.edge);
    EXPECT_EQ(t.min_lod, 0.0f);
    EXPECT_EQ(t.max_lod, k.max_lod);
    EXPECT_EQ(t.lod_bias, k.bias);
  }
}

TEST_F(GxTest, PaletteEntryThatDoesNotExistLeavesObject) {
  put_palette();
  ASSERT_TRUE(hle_texture_palette_bind(kPal, kPalSize));
  mem_fill(kObj, 0xEE, 32);
  auto before = get_bytes(kObj, 32);
  gx::texture_palette_init_tex_obj(&c, kPal, kObj, 2);  // past the last texture
  gx::texture_palette_init_tex_obj(&c, 0, kObj, 0);     // no palette loaded (a null palette word)
  EXPECT_EQ(get_bytes(kObj, 32), before);
  // A file the bind refused keeps its offsets, which are not addresses: its table offset 0x0C
  // plus 8 x id does not reach low memory, nor does a large id wrap onto it.
  put_palette();
  put_u32(kPal + 4, 0x20000001);
  EXPECT_FALSE(hle_texture_palette_bind(kPal, kPalSize));
  put_u32(0x8000000C, kPal + 0x20);  // a descriptor the offset as an address would find
  gx::texture_palette_init_tex_obj(&c, kPal, kObj, 0x10000000);
  gx::texture_palette_init_tex_obj(&c, kPal, kObj, 0);
  put_u32(kPal + 8, kPal + 0x0C);  // the table bound, the descriptors not
  put_u32(kPal + 4, 2);
  gx::texture_palette_init_tex_obj(&c, kPal, kObj, 0);
  put_u32(kPal + 4, 0x20000001);
  put_u32(kPal + 8, 0xFFFFFF00u);  // a table address where 8 x id wraps onto the palette
  put_u32(kPal + 0x20, kPal + 0x20);
  gx::texture_palette_init_tex_obj(&c, kPal, kObj, 0x10062024);
  EXPECT_EQ(get_bytes(kObj, 32), before);
}
}  // namespace
