#include "tests/sdk/gx/gx_fixture.h"

namespace {
constexpr uint32_t kPal = 0x80310000, kObj = 0x80300200;

// Two textures: an RGBA8 one without a colour table and a CI8 one with mipmaps and a table.
void put_palette(uint32_t version = 2142000) {
  put_words(kPal, {version, 2, 0x0C, 0x20, 0, 0x60, 0x50});
  put_u16(kPal + 0x20, 16);  // height
  put_u16(kPal + 0x22, 32);  // width
  put_words(kPal + 0x24, {6, 0x100, 1, 2, 1, 0, f32_bits(0.5f)});
  put_bytes(kPal + 0x40, {1, 0, 0, 0});
  put_u16(kPal + 0x50, 16);
  put_words(kPal + 0x54, {1, 0x180});
  put_u16(kPal + 0x60, 8);
  put_u16(kPal + 0x62, 8);
  put_words(kPal + 0x64, {9, 0x200, 0, 0, 5, 1, f32_bits(0.0f)});
  put_bytes(kPal + 0x80, {0, 0, 3, 0});
}

TEST_F(GxTest, PaletteBindTurnsOffsetsIntoAddressesOnce) {
  put_palette();
  for (int pass = 0; pass < 2; ++pass) {  // a second bind changes nothing
    hle_texture_palette_bind(kPal);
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
  hle_texture_palette_bind(kPal);
  hle_texture_palette_bind(0);  // no palette at all: logged, nothing touched
  EXPECT_EQ(get_bytes(kPal, 0x90), before);
}

TEST_F(GxTest, PaletteEntryBuildsTextureObject) {
  put_palette();
  hle_texture_palette_bind(kPal);
  struct Case {
    uint32_t id, image, width, height, format, wrap_s, wrap_t, mipmap, min_f, mag_f, edge;
    float max_lod, bias;
  } cases[] = {
      {0, kPal + 0x100, 32, 16, 6, 1, 2, 0, 1, 0, 1, 0.0f, 0.5f},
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
  hle_texture_palette_bind(kPal);
  mem_fill(kObj, 0xEE, 32);
  auto before = get_bytes(kObj, 32);
  gx::texture_palette_init_tex_obj(&c, kPal, kObj, 2);  // past the last texture
  gx::texture_palette_init_tex_obj(&c, 0, kObj, 0);     // no palette loaded (a null palette word)
  EXPECT_EQ(get_bytes(kObj, 32), before);
}
}  // namespace
