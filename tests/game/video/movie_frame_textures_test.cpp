/*
 * Tests the textures through which the GPU draws movie frames from planes stored as plain rows.
 * The planes lie one after another in one buffer, and small offset textures redirect each run of 8
 * pixels to where tiled addressing finds those bytes. frame_textures_layout has to run first,
 * because it leaves the plane offsets and the buffer size in the record;
 * movie_frame_textures_setup then takes or allocates the buffer and fills in plane addresses,
 * pitches and texture objects. The first tests check the helper routines alone, and the later ones
 * run both steps over a fake heap.
 */
#include "game/video/movie_frame_textures.h"

#include <cstring>

#include "game/system/memory.h"
#include "sdk/cache/cache.h"
#include "sdk/gx/gx_state.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace mft = video::movie_frame_textures;
namespace fb = video_kit::frame_buffers;

// The record begins with the texture objects of two sets, 128 bytes each, and the description
// follows at +256. Tests that fill the first 256 bytes with a pattern rely on this.
constexpr uint32_t kRec = 0x80500000u, kTable = 0x80510000u, kDst = 0x80520000u;
// Exact in binary, so the comparisons need no tolerance, and not zero, so a level-of-detail field
// left clear cannot pass for one that was set.
constexpr float kLod = 0.75f;

class FrameTexturesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(video::kImgMovieTexLod, kLod);
  }
  // A description at +256 of the record: sizes, set count, and the present flags of both sets.
  void describe(uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, uint32_t sets, bool luma,
                bool chroma, bool alpha) {
    const uint32_t d = kRec + mft::kDescription;
    put_words(d, {sets, w, h, cw, ch, 0});
    // Both sets are marked whatever `sets` says, so the set count alone decides how many are
    // built. Plane addresses and pitches are not written here.
    for (uint32_t s = 0; s < fb::kMaxSets; ++s) {
      put_u32(d + fb::plane(s, fb::kLuma), luma);
      put_u32(d + fb::plane(s, fb::kRedDiff), chroma);
      put_u32(d + fb::plane(s, fb::kBlueDiff), chroma);
      put_u32(d + fb::plane(s, fb::kAlpha), alpha);
    }
  }
  // Planes are clamped and sampled without filtering. Filtering would be wrong for them: texels
  // that are neighbours in tiled addressing are mostly not neighbours in a picture stored row by
  // row, so blending them would mix unrelated pixels.
  void expect_plane_object(uint32_t obj, uint32_t image, uint32_t w, uint32_t h) {
    GxTexObj t = gx_read_tex_obj(obj);
    EXPECT_EQ(t.image, image);
    EXPECT_EQ(t.width, w);
    EXPECT_EQ(t.height, h);
    EXPECT_EQ(t.format, 1u);  // 8-bit intensity
    EXPECT_EQ(t.wrap_s, 0u);
    EXPECT_EQ(t.wrap_t, 0u);
    EXPECT_EQ(t.mipmap, 0u);
    EXPECT_EQ(t.min_filter, 0u);
    EXPECT_EQ(t.mag_filter, 0u);
    EXPECT_EQ(t.min_lod, kLod);
    EXPECT_EQ(t.max_lod, kLod);
    EXPECT_EQ(t.lod_bias, kLod);
  }
};

TEST_F(FrameTexturesTest, TheAssertionHookChangesNothing) {
  for (int i = 0; i < 32; ++i) c.r[i] = 0x11110000u + uint32_t(i);
  for (int i = 0; i < 32; ++i) c.f[i][0] = c.f[i][1] = 1.5 + i;
  mem_fill(0x80500000u, 0x5A, 64);
  Ctx before = c;
  // A condition of 0 is the failing case. The hook still has to return with registers and memory
  // intact, because its caller carries on afterwards, as the layout of three sets does below.
  video::assert_fail(&c, 0u, 0x80500000u, 0x80500010u, 99);
  for (int i = 0; i < 32; ++i) {
    if (i >= 3 && i <= 6) continue;  // the arguments of this call
    EXPECT_EQ(c.r[i], before.r[i]) << "r" << i;
    EXPECT_EQ(c.f[i][0], before.f[i][0]) << "f" << i;
  }
  EXPECT_EQ(c.r[3], 0u);  // left as passed
  EXPECT_EQ(c.r[6], 99u);
  EXPECT_EQ(get_bytes(0x80500000u, 64), std::vector<uint8_t>(64, 0x5A));
}

// The planes are laid out as luma, alpha, red, blue, each size rounded up to 128 bytes, and an
// absent plane takes no room. For 33 x 17, luma's 561 bytes become 640 and each 17 x 9 chroma
// plane's 153 become 256, so red starts at 640, blue at 896, and the set ends at 1152. The offset
// of an absent plane is the place where it would have started.
TEST_F(FrameTexturesTest, PlaneLayoutByPresentPlanes) {
  struct Case {
    const char* what;
    uint32_t w, h, cw, ch;
    bool luma, chroma, alpha;
    uint32_t red, blue, alpha_off, set, offsets, luma_w, chroma_w;
  } cases[] = {
      {"640 x 480, no alpha", 640, 480, 320, 240, true, true, false, 307200, 384000, 307200, 460800,
       1024 + 512, 640, 320},
      {"alpha between luma and chroma", 64, 32, 32, 16, true, true, true, 4096, 4608, 2048, 5120,
       128 + 128, 64, 32},
      {"alpha without luma", 64, 32, 32, 16, false, true, true, 2048, 2560, 0, 3072, 256, 64, 32},
      {"no planes but luma", 64, 32, 32, 16, true, false, false, 2048, 2048, 2048, 2048, 256, 64,
       0},
      {"sizes rounded to 128", 33, 17, 17, 9, true, true, false, 640, 896, 640, 1152, 128 + 128, 33,
       17},
      {"520 wide: 65 runs, 68, then 128", 520, 4, 260, 2, true, true, false, 2176, 2816, 2176, 3456,
       1024 + 256, 520, 260},
      {"512 wide: 64 runs already", 512, 4, 256, 2, true, true, false, 2048, 2560, 2048, 3072,
       512 + 256, 512, 256},
      {"below 8 pixels: offset textures of 0", 4, 2, 2, 1, true, true, false, 128, 256, 128, 384, 0,
       4, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    describe(k.w, k.h, k.cw, k.ch, 2, k.luma, k.chroma, k.alpha);
    const uint32_t out = 0x80530000u;
    video::frame_planes_layout(&c, kRec + mft::kDescription, out, out + 4, out + 8, out + 12,
                               out + 16, out + 20, out + 24);
    EXPECT_EQ(R32(out), k.red);
    EXPECT_EQ(R32(out + 4), k.blue);
    EXPECT_EQ(R32(out + 8), k.alpha_off);
    EXPECT_EQ(R32(out + 12), k.set);
    // An offset texture has one column per 8 pixels, padded to a power of two, and four rows of
    // 2-byte entries. 520 pixels give 65 runs, so 128 columns and 1024 bytes; 260 pixels give 32
    // columns and 256 bytes. Each size is rounded up to 128 separately, which makes 64 pixels cost
    // 128 bytes instead of 64. Without chroma planes the reported chroma width is 0, but its
    // offset texture is still counted.
    EXPECT_EQ(R32(out + 16), k.offsets);
    EXPECT_EQ(R32(out + 20), k.luma_w);
    EXPECT_EQ(R32(out + 24), k.chroma_w);
  }
}

// The buffer holds the offset textures, every set, and 127 spare bytes that allow its start to be
// moved up to a multiple of 128. Three sets fail the asserted condition, yet the layout still
// answers 1 and sizes the buffer for all three. A width of 1025 is refused: the luma width is
// already in the record by then, but the buffer size is not written and the assertion is not
// reached.
TEST_F(FrameTexturesTest, LayoutAcceptsLumaUpTo1024AndSizesTheBuffer) {
  struct Case {
    uint32_t w, sets;
    int32_t result;
    uint32_t buffer_size;  // 0xEEEEEEEE: left as it was
    uint32_t assert_condition;
  } cases[] = {
      {640, 2, 1, 1536 + 460800 * 2 + 127, 1},
      {640, 1, 1, 1536 + 460800 + 127, 1},
      {640, 3, 1, 1536 + 460800 * 3 + 127, 0},
      {1024, 2, 1, 1536 + 786432 * 2 + 127, 1},
      {1025, 2, 0, 0xEEEEEEEE, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.w);
    // 1024 x 512 gives 524288 bytes of luma and twice 131072 of chroma, the 786432 in the table.
    // Both accepted widths need 128 luma and 64 chroma columns, hence 1536 bytes of offsets in
    // each case.
    uint32_t h = k.w == 640 ? 480 : 512;
    describe(k.w, h, (k.w + 1) / 2, h / 2, k.sets, true, true, false);
    put_u32(kRec + mft::kBufferSize, 0xEEEEEEEE);
    Fake assert_fail(video::assert_fail);
    EXPECT_EQ(video::frame_textures_layout(&c, kRec), k.result);
    EXPECT_EQ(R32(kRec + mft::kBufferSize), k.buffer_size);
    EXPECT_EQ(R32(kRec + mft::kLumaWidth), k.w);
    if (k.result == 1) {
      ASSERT_EQ(assert_fail.count(), 1u);
      EXPECT_EQ(assert_fail.call(0).arg(0), k.assert_condition);
      EXPECT_EQ(assert_fail.call(0).arg(1), video::kFrameLayoutAssertText);
      EXPECT_EQ(assert_fail.call(0).arg(2), video::kFrameLayoutSourceText);
      EXPECT_EQ(assert_fail.call(0).arg(3), 272u);
    } else {
      EXPECT_EQ(assert_fail.count(), 0u);
    }
  }
  // The 640 x 480 case of the layout, field by field.
  describe(640, 480, 320, 240, 2, true, true, false);
  ASSERT_EQ(video::frame_textures_layout(&c, kRec), 1);
  EXPECT_EQ(R32(kRec + mft::kRedOffset), 307200u);
  EXPECT_EQ(R32(kRec + mft::kBlueOffset), 384000u);
  EXPECT_EQ(R32(kRec + mft::kAlphaOffset), 307200u);
  EXPECT_EQ(R32(kRec + mft::kSetSize), 460800u);
  EXPECT_EQ(R32(kRec + mft::kOffsetTotal), 1536u);
  EXPECT_EQ(R32(kRec + mft::kChromaWidth), 320u);
  EXPECT_EQ(R32(kRec + mft::kBufferSize), 923263u);
}

// The offset table read as the GPU reads an 8-bit texture: every run of 8 linear pixels of every
// row lands where the tiled reading finds those linear bytes.
TEST_F(FrameTexturesTest, OffsetTablePutsEveryRunWhereTheTiledReadingFindsIt) {
  for (uint32_t w : {640u, 512u, 32u, 96u}) {
    SCOPED_TRACE(w);
    // n is the number of runs in a row. The five extra columns show whether the fill steps by the
    // stride and stops after the last run.
    const uint32_t n = w / 8, stride = n + 5;
    mem_fill(kTable, 0xCD, 2 * 5 * stride);  // the four rows and one past them
    video::indirect_offset_table_fill(&c, kTable, w, stride);
    // Four linear rows hold exactly as many bytes as one row of tiles, so four table rows serve
    // any height. Twelve picture rows check the repeat three times.
    for (uint32_t y = 0; y < 12; ++y) {
      const uint32_t r = y % 4;
      for (uint32_t col = 0; col < n; ++col) {
        const uint32_t e = kTable + 2 * (r * stride + col);
        const int ds = int(R8(e)) - 128, dt = int(R8(e + 1)) - 128;
        const uint32_t tx = 8 * uint32_t(int(col) + ds), ty = uint32_t(int(y) + dt);
        // Tiled 8-bit texture of width w: tiles of 8 x 4 texels, 32 bytes, left to right.
        for (uint32_t i = 0; i < 8; ++i) {
          const uint32_t x = tx + i;
          const uint32_t tiled = ((ty / 4) * (w / 8) + x / 8) * 32 + (ty % 4) * 8 + x % 8;
          ASSERT_EQ(tiled, y * w + 8 * col + i) << "run " << col << " row " << y;
        }
      }
    }
    for (uint32_t r = 0; r < 4; ++r)  // the padding columns are not written
      for (uint32_t col = n; col < stride; ++col)
        EXPECT_EQ(R16(kTable + 2 * (r * stride + col)), 0xCDCDu);
    EXPECT_EQ(get_bytes(kTable + 2 * 4 * stride, 2 * stride),
              std::vector<uint8_t>(2 * stride, 0xCD))
        << "only four rows are written";
  }
  // The documented entries for 640 pixels.
  video::indirect_offset_table_fill(&c, kTable, 640, 128);
  EXPECT_EQ(R16(kTable + 0), 0x8080u);        // (0, 0): 128, 128
  EXPECT_EQ(R16(kTable + 2), 0x7F81u);        // (1, 0): 127, 129
  EXPECT_EQ(R16(kTable + 8), 0x7D80u);        // (4, 0): 125, 128
  EXPECT_EQ(R16(kTable + 2 * 128), 0x947Fu);  // (0, 1): 148, 127
}

TEST_F(FrameTexturesTest, TileCopyPlacesRowsOfEightBytesInTilesOfFourRows) {
  // 10 units of 2 bytes per row (2 whole runs of 8 bytes, 4 bytes over), 6 rows (1 tile row).
  const uint32_t units = 10, rows = 6, stride = 20;
  for (uint32_t i = 0; i < stride * rows; ++i) put_u8(kTable + i, uint8_t(i));
  mem_fill(kDst, 0xCD, 256);
  video::tile_copy_8x4(&c, kDst, kTable, units, rows, 2);
  for (uint32_t tx = 0; tx < 2; ++tx)
    for (uint32_t j = 0; j < 4; ++j)
      for (uint32_t b = 0; b < 8; ++b)
        EXPECT_EQ(R8(kDst + 32 * tx + 8 * j + b), uint8_t(j * stride + 8 * tx + b))
            << tx << " " << j << " " << b;
  for (uint32_t i = 64; i < 256; ++i) EXPECT_EQ(R8(kDst + i), 0xCDu) << i;
}

TEST_F(FrameTexturesTest, OffsetTextureIsTheTiledTableFlushedAndDescribed) {
  Fake flush(cache::DCFlushRange);
  mem_fill(kDst, 0xCD, 2048);
  const uint32_t obj = 0x80540000u, w_out = 0x80540040u, h_out = 0x80540044u;
  // The guest stack pointer lives in the context from one call to the next, so the routine has to
  // leave it as it found it.
  const uint32_t sp = c.r[1];
  EXPECT_EQ(video::indirect_texture_build(&c, kDst, obj, w_out, h_out, 640), 1024u);
  EXPECT_EQ(c.r[1], sp);
  EXPECT_EQ(R32(w_out), 128u);
  EXPECT_EQ(R32(h_out), 4u);
  // Tile 0 holds entries 0-3 of each of the four rows.
  EXPECT_EQ(get_bytes(kDst, 8), (std::vector<uint8_t>{128, 128, 127, 129, 126, 130, 125, 131}));
  EXPECT_EQ(get_bytes(kDst + 8, 8), (std::vector<uint8_t>{148, 127, 147, 128, 146, 129, 145, 130}));
  // Tile 19 ends with entries 76-79 of row 3; tiles 20-31 are the unwritten columns.
  EXPECT_EQ(get_bytes(kDst + 32 * 19 + 24, 2), (std::vector<uint8_t>{128 + 79 - 76, 125}));
  EXPECT_EQ(R8(kDst + 1024), 0xCDu);
  // The CPU writes the tiles, so they have to leave its data cache before the GPU reads memory.
  // The range covers the full padded width.
  ASSERT_EQ(flush.count(), 1u);
  EXPECT_EQ(flush.call(0).arg(0), kDst);
  EXPECT_EQ(flush.call(0).arg(1), 1024u);
  GxTexObj t = gx_read_tex_obj(obj);
  EXPECT_EQ(t.image, kDst);
  EXPECT_EQ(t.width, 128u);
  EXPECT_EQ(t.height, 4u);
  EXPECT_EQ(t.format, 3u);  // two 8-bit channels
  // Wrapping repeats here, unlike on the planes, so that the four rows apply down the whole
  // picture. GX repeats only power-of-two sizes, which is why 80 columns become 128.
  EXPECT_EQ(t.wrap_s, 1u);
  EXPECT_EQ(t.wrap_t, 1u);
  EXPECT_EQ(t.mipmap, 0u);
  EXPECT_EQ(t.min_filter, 0u);
  EXPECT_EQ(t.mag_filter, 0u);
  EXPECT_EQ(t.min_lod, kLod);
  EXPECT_EQ(t.lod_bias, kLod);

  // Below 8 pixels: no texel, no byte.
  mem_fill(kDst, 0xCD, 64);
  // 7 / 8 gives no columns, so the size returned is 0, but the width word and the texture object
  // are still written, both with a width of 0.
  EXPECT_EQ(video::indirect_texture_build(&c, kDst, obj, w_out, h_out, 7), 0u);
  EXPECT_EQ(R32(w_out), 0u);
  EXPECT_EQ(get_bytes(kDst, 64), std::vector<uint8_t>(64, 0xCD));
  EXPECT_EQ(gx_read_tex_obj(obj).width, 0u);
}

class FrameTexturesSetupTest : public FrameTexturesTest {
 protected:
  // Declared before the fakes that use it, so it is destroyed after them. The allocator fakes take
  // the size or address in r3 and the category in r4, and the allocation's result goes back in r3.
  GuestHeap heap{0x81000000u, 32};
  Fake alloc32{sys::mem_alloc_align32,
               [this](Ctx* c) { c->r[3] = heap.allocate(c->r[3], c->r[4]); }};
  Fake free_alt{sys::mem_free_alt, [this](Ctx* c) { heap.release(c->r[3], c->r[4]); }};
  Fake flush{cache::DCFlushRange};
};

TEST_F(FrameTexturesSetupTest, PlacesEveryPlaneOfBothSetsAndBothOffsetTextures) {
  describe(640, 480, 320, 240, 2, true, true, false);
  ASSERT_EQ(video::frame_textures_layout(&c, kRec), 1);
  // Done after the layout and stopping short of the description, so the sizes stay valid. Any
  // object still holding 0xCD at the end was not written.
  mem_fill(kRec, 0xCD, 256);  // texture objects
  const uint32_t d = kRec + mft::kDescription;
  put_u32(d + fb::plane(0, fb::kAlpha) + fb::kBuffer, 0xAAAA);
  heap.next = 0x81000020u;  // a block that is not 128-aligned
  ASSERT_EQ(video::movie_frame_textures_setup(&c, kRec, 0u), 1);
  ASSERT_EQ(heap.allocs.size(), 1u);
  // The 923263 bytes of the layout, rounded up to a multiple of 32.
  EXPECT_EQ(heap.allocs[0].size, 923264u);
  EXPECT_EQ(heap.allocs[0].category, 12u);
  // The record keeps the block's own address, which freeing needs, while the planes start at the
  // aligned one.
  const uint32_t block = heap.allocs[0].addr, base = (block + 127) & ~127u;
  EXPECT_EQ(R32(kRec + mft::kPlaneBuffer), block);
  EXPECT_EQ(R32(kRec + mft::kReady), 1u);
  EXPECT_EQ(R32(kRec + mft::kStoreSize), 460800u);
  for (uint32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const uint32_t set = base + 460800 * s, objs = kRec + 128 * s;
    EXPECT_EQ(R32(d + fb::plane(s, fb::kLuma) + fb::kBuffer), set);
    EXPECT_EQ(R32(d + fb::plane(s, fb::kLuma) + fb::kPitch), 640u);
    EXPECT_EQ(R32(d + fb::plane(s, fb::kRedDiff) + fb::kBuffer), set + 307200);
    EXPECT_EQ(R32(d + fb::plane(s, fb::kRedDiff) + fb::kPitch), 320u);
    EXPECT_EQ(R32(d + fb::plane(s, fb::kBlueDiff) + fb::kBuffer), set + 384000);
    EXPECT_EQ(R32(d + fb::plane(s, fb::kBlueDiff) + fb::kPitch), 320u);
    expect_plane_object(objs + mft::kLumaObj, set, 640, 480);
    expect_plane_object(objs + mft::kRedObj, set + 307200, 320, 240);
    expect_plane_object(objs + mft::kBlueObj, set + 384000, 320, 240);
    EXPECT_EQ(get_bytes(objs + mft::kAlphaObj, 32), std::vector<uint8_t>(32, 0xCD));
  }
  EXPECT_EQ(R32(d + fb::plane(0, fb::kAlpha) + fb::kBuffer), 0xAAAAu);  // absent: untouched
  const uint32_t offsets = base + 2 * 460800;
  EXPECT_EQ(gx_read_tex_obj(kRec + mft::kLumaOffsetObj).image, offsets);
  EXPECT_EQ(R32(kRec + mft::kLumaOffsetWidth), 128u);
  EXPECT_EQ(R32(kRec + mft::kLumaOffsetHeight), 4u);
  EXPECT_EQ(gx_read_tex_obj(kRec + mft::kChromaOffsetObj).image, offsets + 1024);
  EXPECT_EQ(gx_read_tex_obj(kRec + mft::kChromaOffsetObj).width, 64u);
  EXPECT_EQ(R32(kRec + mft::kChromaOffsetWidth), 64u);
  EXPECT_EQ(R32(kRec + mft::kChromaOffsetHeight), 4u);
  // One flush for each offset texture; the planes get none here.
  ASSERT_EQ(flush.count(), 2u);
  EXPECT_EQ(flush.call(1).arg(0), offsets + 1024);
  EXPECT_EQ(flush.call(1).arg(1), 512u);
  // Aligning uses up part of the spare room. For a block at 0x81000020 the planes start 96 bytes
  // in, and 96 + 921600 + 1536 = 923232 still fits.
  EXPECT_LE(offsets + 1024 + 512, block + 923264);  // all inside the block
}

TEST_F(FrameTexturesSetupTest, AlphaPlaneSitsBetweenLumaAndChroma) {
  describe(64, 32, 32, 16, 1, true, true, true);
  ASSERT_EQ(video::frame_textures_layout(&c, kRec), 1);
  // Already a multiple of 128, so the planes start at the buffer's first byte.
  const uint32_t buffer = 0x80600000u;
  ASSERT_EQ(video::movie_frame_textures_setup(&c, kRec, buffer), 1);
  EXPECT_TRUE(heap.allocs.empty());  // the buffer given is used
  const uint32_t d = kRec + mft::kDescription;
  EXPECT_EQ(R32(d + fb::plane(0, fb::kAlpha) + fb::kBuffer), buffer + 2048);
  EXPECT_EQ(R32(d + fb::plane(0, fb::kAlpha) + fb::kPitch), 64u);
  EXPECT_EQ(R32(d + fb::plane(0, fb::kRedDiff) + fb::kBuffer), buffer + 4096);
  EXPECT_EQ(R32(d + fb::plane(0, fb::kBlueDiff) + fb::kBuffer), buffer + 4608);
  expect_plane_object(kRec + mft::kAlphaObj, buffer + 2048, 64, 32);
  EXPECT_EQ(R32(kRec + mft::kPlaneBuffer), buffer);
}

TEST_F(FrameTexturesSetupTest, WithoutABufferTheOldOneIsFreedAndNothingIsTouched) {
  describe(64, 32, 32, 16, 2, true, true, false);
  ASSERT_EQ(video::frame_textures_layout(&c, kRec), 1);
  put_u32(kRec + mft::kPlaneBuffer, 0x81230000u);
  // The old buffer's address lies past these 256 bytes and survives the fill.
  mem_fill(kRec, 0xCD, 256);
  heap.fail = true;
  EXPECT_EQ(video::movie_frame_textures_setup(&c, kRec, 0u), 0);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, 0x81230000u);
  EXPECT_EQ(heap.frees[0].category, 12u);
  // Clearing the word is what keeps the second call below from freeing the same block again.
  EXPECT_EQ(R32(kRec + mft::kPlaneBuffer), 0u);
  EXPECT_EQ(get_bytes(kRec, 256), std::vector<uint8_t>(256, 0xCD));
  EXPECT_EQ(R32(kRec + mft::kDescription + fb::plane(0, fb::kLuma) + fb::kBuffer), 0u);
  EXPECT_EQ(flush.count(), 0u);
  // No old buffer either: nothing freed.
  EXPECT_EQ(video::movie_frame_textures_setup(&c, kRec, 0u), 0);
  EXPECT_EQ(heap.frees.size(), 1u);
}

// The record has texture objects and descriptors for two sets: a larger count builds those two
// and writes nothing past them.
TEST_F(FrameTexturesSetupTest, MoreThanTwoSetsBuildOnlyTheRecordsTwo) {
  describe(64, 32, 32, 16, 3, true, true, false);
  // A set here takes 2048 bytes of luma and twice 512 of chroma, 3072 in all. The layout keeps the
  // count of 3; the limit of two is applied by the set-up.
  ASSERT_EQ(video::frame_textures_layout(&c, kRec), 1);
  ASSERT_EQ(video::movie_frame_textures_setup(&c, kRec, 0x80600000u), 1);
  // A third set's texture objects would lie over the description.
  const uint32_t d = kRec + mft::kDescription;
  EXPECT_EQ(R32(d + fb::kSetCount), 3u);
  EXPECT_EQ(R32(d + fb::kWidth), 64u);
  EXPECT_EQ(R32(d + fb::kHeight), 32u);
  EXPECT_EQ(R32(d + fb::plane(0, fb::kLuma) + fb::kBuffer), 0x80600000u);
  EXPECT_EQ(R32(kRec + mft::kDescription + fb::plane(1, fb::kLuma) + fb::kBuffer),
            0x80600000u + 3072);
  // The offset textures follow the two sets built.
  EXPECT_EQ(gx_read_tex_obj(kRec + mft::kLumaOffsetObj).image, 0x80600000u + 2 * 3072);
}

// The address is cleared once its block is freed, so a repeated call finds 0 and does nothing.
TEST_F(FrameTexturesSetupTest, FreeingPlanesOnlyWhenThereAreSome) {
  put_u32(kRec + mft::kPlaneBuffer, 0x81230000u);
  video::frame_textures_free_planes(&c, kRec);
  ASSERT_EQ(heap.frees.size(), 1u);
  EXPECT_EQ(heap.frees[0].addr, 0x81230000u);
  EXPECT_EQ(heap.frees[0].category, 12u);
  EXPECT_EQ(R32(kRec + mft::kPlaneBuffer), 0u);
  video::frame_textures_free_planes(&c, kRec);
  EXPECT_EQ(heap.frees.size(), 1u);
}
}  // namespace
