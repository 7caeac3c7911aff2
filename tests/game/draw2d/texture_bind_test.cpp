#include <string>
#include <vector>

#include "game/system/memory.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "sdk/video_kit/video_kit.h"
#include "tests/game/draw2d/draw2d_fixture.h"

namespace {

namespace mgr = draw2d::texture_manager;
namespace te = draw2d::texture_entry;
namespace mb = draw2d::movie_binding;
namespace ms = draw2d::movie_source;

constexpr uint32_t kSourceA = 0x80330000u, kSourceB = 0x80330100u, kMovieA = 0x80331000u,
                   kMovieB = 0x80332000u, kBindA = 0x80334000u, kBindB = 0x80334100u;

class TextureBindTest : public Draw2dTest {
 protected:
  // The kit handles the bindings closed.
  static const std::vector<uint32_t>& closed() { return video_kit_closed_handles(); }
  void SetUp() override {
    Draw2dTest::SetUp();
    ASSERT_EQ(create(8), 1u);
  }
  void source(uint32_t s, uint32_t movie, uint16_t h, uint16_t w, uint32_t frame) {
    put_u16(s + ms::kHeight, h);
    put_u16(s + ms::kWidth, w);
    put_u32(s + ms::kMovie, movie);
    put_u32(s + ms::kFrame, frame);
  }
  std::vector<uint32_t> binding(uint32_t b) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 6; ++i) out.push_back(R32(b + 4 * i));
    return out;
  }
  void put_binding(uint32_t b, std::vector<uint32_t> words) {
    for (uint32_t i = 0; i < 6; ++i) put_u32(b + 4 * i, words[i]);
  }
};

TEST_F(TextureBindTest, BindingAPaletteTextureLoadsItsObjectAndRecordsTheHandle) {
  tpl.files["a.tpl"] = make_palette(16, 8, 4);
  uint32_t h = load("a.tpl");
  uint32_t obj = R32(entry(h) + te::kTexObject);
  EXPECT_EQ(op(draw2d::texture_bind, h), 1u);
  EXPECT_EQ(R32(manager() + mgr::kBound), h);
  EXPECT_EQ(gx_state().tex[0].addr, obj);
  EXPECT_EQ(gx_state().tex[0].width, 16u);
  EXPECT_EQ(gx_state().tex[0].height, 8u);
  EXPECT_EQ(op(draw2d::texture_is_drawable, h), 1u);
}

TEST_F(TextureBindTest, BindResultsByKindAndState) {
  uint32_t screen = load_shared("screen");  // in use, but no texture object
  EXPECT_EQ(op(draw2d::texture_bind, screen), 0u);
  EXPECT_EQ(op(draw2d::texture_is_drawable, screen), 1u);
  put_u32(entry(screen) + te::kTexObject, R32(entry(1) + te::kTexObject));
  EXPECT_EQ(op(draw2d::texture_bind, screen), 1u);
  EXPECT_EQ(op(draw2d::texture_bind, 5), 0u);  // a free entry
  EXPECT_EQ(op(draw2d::texture_is_drawable, 5), 0u);
  // An entry of an unknown kind that holds an object binds nothing.
  put_u32(entry(5) + te::kTexObject, 0x81500000u);
  put_u32(entry(5) + te::kKind, 7);
  EXPECT_EQ(op(draw2d::texture_bind, 5), 0u);
}

TEST_F(TextureBindTest, MovieTexturesBindThroughTheMovieLayer) {
  source(kSourceA, kMovieA, 64, 128, 3);
  uint32_t h = load_alt("clip", kSourceA);
  uint32_t e = entry(h);
  put_u32(manager() + mgr::kBound, 0x77);
  for (uint32_t answer : {1u, 0u, 0xFFu, 0x102u}) {
    SCOPED_TRACE(answer);
    Fake set_frame(video::movie_set_frame);
    Fake prepare(video::movie_prepare_draw);
    prepare.returns(answer);
    EXPECT_EQ(op(draw2d::texture_bind, h), uint32_t(int32_t(int8_t(answer))));
    ASSERT_EQ(set_frame.count(), 1u);
    EXPECT_EQ(set_frame.call(0).arg(0), kMovieA);
    EXPECT_EQ(set_frame.call(0).arg(1), 3u);
    ASSERT_EQ(prepare.count(), 1u);
    EXPECT_EQ(prepare.call(0).arg(0), e + te::kBinding);
    EXPECT_EQ(prepare.call(0).arg(1), e + te::kPrevBinding);
    EXPECT_EQ(prepare.call(0).arg(2), e + te::kFrameBuffers);
  }
  EXPECT_EQ(R32(manager() + mgr::kBound), 0x77u);  // a movie bind leaves it
}

// A clip that never opened leaves its movie texture without a movie object: binding it shows
// nothing and leaves the movie layer alone (which would read the object at address 0).
TEST_F(TextureBindTest, AMovieTextureWithoutItsMovieBindsNothing) {
  source(kSourceA, 0, 64, 128, 3);
  uint32_t h = load_alt("clip", kSourceA);
  Fake set_frame(video::movie_set_frame);
  Fake prepare(video::movie_prepare_draw);
  prepare.returns(1);
  EXPECT_EQ(op(draw2d::texture_bind, h), 0u);
  EXPECT_EQ(set_frame.count(), 0u);
  EXPECT_EQ(prepare.count(), 0u);
}

TEST_F(TextureBindTest, AttachingMoviesKeepsThePreviousBinding) {
  uint32_t h = load_shared("screen");
  uint32_t e = entry(h);
  source(kSourceA, kMovieA, 64, 128, 3);
  source(kSourceB, kMovieB, 32, 48, 9);
  put_u32(kMovieA + video::movie_object::kKitHandle, 0xAA);
  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, h, kSourceA, 5u, 0)), 1u);
  EXPECT_EQ(RS32(e + te::kKind), te::kKindMovie);
  EXPECT_EQ(R32(e + te::kHeight), 64u);
  EXPECT_EQ(R32(e + te::kWidth), 128u);
  EXPECT_EQ(R32(e + te::kMovieSource), kSourceA);
  EXPECT_EQ(R32(e + te::kPrevSource), 0u);
  EXPECT_EQ(binding(e + te::kBinding), (std::vector<uint32_t>{kMovieA, 0, 0, 5, 0, 0}));
  EXPECT_EQ(R32(kMovieA + video::movie_object::kKitHandle),
            0u);  // selector 0: the movie's handle dropped

  // The same source only takes the frame.
  put_u32(e + te::kBinding + mb::kKitHandle, 0x31);
  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, h, kSourceA, 6u, 0)), 1u);
  EXPECT_EQ(binding(e + te::kBinding), (std::vector<uint32_t>{kMovieA, 0x31, 0, 6, 0, 0}));

  // A second source moves the first binding to the previous slot.
  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, h, kSourceB, 2u, 0)), 1u);
  EXPECT_EQ(R32(e + te::kMovieSource), kSourceB);
  EXPECT_EQ(R32(e + te::kPrevSource), kSourceA);
  EXPECT_EQ(binding(e + te::kPrevBinding), (std::vector<uint32_t>{kMovieA, 0x31, 0, 6, 0, 0}));
  EXPECT_EQ(binding(e + te::kBinding), (std::vector<uint32_t>{kMovieB, 0, 0, 2, 0, 0}));
  EXPECT_EQ(R32(e + te::kHeight), 32u);
  EXPECT_TRUE(closed().empty());

  // A third closes the oldest binding's handle.
  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, h, kSourceA, 1u, 0)), 1u);
  EXPECT_EQ(closed(), std::vector<uint32_t>{0x31});

  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, h, 0u, 1u, 0)), 0u);
  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, 0u, kSourceA, 1u, 0)), 0u);
  EXPECT_EQ(uint32_t(draw2d::texture_attach_movie(&c, 8u, kSourceA, 1u, 0)), 0u);
}

TEST_F(TextureBindTest, MovieTextureCloseCases) {
  struct Case {
    const char* what;
    std::vector<uint32_t> binding;
    uint8_t selector;
    std::vector<uint32_t> closed;
    std::vector<uint32_t> after;
    uint32_t movie_handle;  // the movie object's +168 afterwards (was 0x99)
  };
  const std::vector<Case> cases = {
      {"all zero", {0, 0, 0, 0, 0, 0}, 0, {}, {0, 0, 0, 0, 0, 0}, 0x99},
      {"handle closed", {kMovieA, 0x44, 1, 2, 3, 0}, 0, {0x44}, {0, 0, 0, 0, 0, 0}, 0},
      {"owned handle left open", {kMovieA, 0x44, 1, 2, 3, 1}, 1, {}, {0, 0x44, 0, 0, 0, 0}, 0x99},
      {"no movie, handle closed", {0, 0x45, 1, 2, 3, 0}, 0, {0x45}, {0, 0, 0, 0, 0, 0}, 0x99},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    video_kit_reset();
    put_binding(kBindA, k.binding);
    put_u8(kMovieA + video::movie_object::kSource, k.selector);
    put_u32(kMovieA + video::movie_object::kKitHandle, 0x99);
    draw2d::movie_texture_close(&c, kBindA);
    EXPECT_EQ(closed(), k.closed);
    EXPECT_EQ(binding(kBindA), k.after);
    EXPECT_EQ(R32(kMovieA + video::movie_object::kKitHandle), k.movie_handle);
  }
}

TEST_F(TextureBindTest, MovieTextureReleaseShiftsTheBinding) {
  // Same movie: only the frame changes.
  put_binding(kBindA, {kMovieA, 0x10, 0x11, 4, 0x12, 0});
  put_binding(kBindB, {kMovieB, 0x20, 0x21, 5, 0x22, 0});
  draw2d::movie_texture_release(&c, kBindA, kBindB, kMovieA, 9u);
  EXPECT_EQ(binding(kBindA), (std::vector<uint32_t>{kMovieA, 0x10, 0x11, 9, 0x12, 0}));
  EXPECT_EQ(binding(kBindB), (std::vector<uint32_t>{kMovieB, 0x20, 0x21, 5, 0x22, 0}));
  EXPECT_TRUE(closed().empty());

  // Another movie: B is closed, A moves into B, A starts afresh with the movie's selector.
  put_u8(kMovieB + video::movie_object::kSource, 3);
  put_u32(kMovieB + video::movie_object::kKitHandle, 0x66);
  draw2d::movie_texture_release(&c, kBindA, kBindB, kMovieB, 2u);
  EXPECT_EQ(closed(), std::vector<uint32_t>{0x20});
  EXPECT_EQ(binding(kBindB), (std::vector<uint32_t>{kMovieA, 0x10, 0x11, 9, 0x12, 0}));
  EXPECT_EQ(binding(kBindA), (std::vector<uint32_t>{kMovieB, 0, 0, 2, 0, 3}));
  EXPECT_EQ(R32(kMovieB + video::movie_object::kKitHandle),
            0x66u);  // selector set: its handle stays

  // A source without a movie object.
  draw2d::movie_texture_release(&c, kBindA, kBindB, 0u, 1u);
  EXPECT_EQ(binding(kBindA), (std::vector<uint32_t>{0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(binding(kBindB), (std::vector<uint32_t>{kMovieB, 0, 0, 2, 0, 3}));
}

TEST_F(TextureBindTest, BindWithSizeWithoutScratchAnswersZeroAndCopiesNothing) {
  Fake copy(sys::memcpy_flush);
  EXPECT_EQ(uint32_t(draw2d::texture_bind_with_size(&c, 0u, 0u, 4u, 4u)), 0u);
  EXPECT_EQ(copy.count(), 0u);
}

TEST_F(TextureBindTest, BindWithSizeCropsTheScratchImage) {
  constexpr uint32_t kBuf = 0x81600000u;
  // A 4x3 screen image (2 bytes per texel) as the scratch texture.
  uint32_t h = load_shared("scratch");
  uint32_t e = entry(h);
  put_u32(e + te::kWidth, 4);
  put_u32(e + te::kHeight, 3);
  put_u32(e + te::kTexObject, R32(entry(1) + te::kTexObject));
  struct Case {
    const char* what;
    uint32_t x, y, w, hgt;
    uint32_t result;
    std::vector<uint8_t> start;  // first bytes of the buffer afterwards
  };
  std::vector<uint8_t> img(24);
  for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i);
  const std::vector<Case> cases = {
      {"whole rows from the top: no copy", 0, 0, 4, 2, h, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"inner rectangle", 1, 1, 2, 2, h, {10, 11, 12, 13, 18, 19, 20, 21}},
      {"clamped to the image", 3, 2, 9, 9, h, {22, 23, 2, 3, 4, 5, 6, 7}},
      {"x outside", 4, 0, 1, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"y outside", 0, 3, 1, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"zero width", 0, 0, 0, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_bytes(kBuf, img);
    put_u32(manager() + mgr::kScratchBuffer, kBuf);
    put_u32(manager() + mgr::kScratchHandle, h);
    EXPECT_EQ(uint32_t(draw2d::texture_bind_with_size(&c, k.x, k.y, k.w, k.hgt)), k.result);
    EXPECT_EQ(get_bytes(kBuf, 8), k.start);
    if (k.result != 0) {
      EXPECT_EQ(R32(manager() + mgr::kScratchHandle), 0u);
    }
  }
  // A scratch texture that does not bind: 0, and the scratch handle is cleared anyway.
  put_u32(e + te::kTexObject, 0);
  put_u32(manager() + mgr::kScratchHandle, h);
  EXPECT_EQ(uint32_t(draw2d::texture_bind_with_size(&c, 0u, 0u, 1u, 1u)), 0u);
  EXPECT_EQ(R32(manager() + mgr::kScratchHandle), 0u);
}

TEST_F(TextureBindTest, RegisterImageCopiesTheTexturesBytes) {
  uint32_t h = load_shared("shot");
  uint32_t e = entry(h);
  put_u32(e + te::kWidth, 4);
  put_u32(e + te::kHeight, 2);
  constexpr uint32_t kPixels = 0x81650000u;
  std::vector<uint8_t> px(16);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(0x40 + i);
  put_bytes(kPixels, px);
  put_u32(e + te::kTexObject, kPixels);
  uint32_t blk = op(draw2d::texture_register_image, h);
  ASSERT_NE(blk, 0u);
  EXPECT_EQ(heap.allocs.back().size, 16u);  // 2 bytes per texel x 4 x 2
  EXPECT_EQ(heap.allocs.back().category, te::kHeapCategory);
  EXPECT_EQ(get_bytes(blk, 16), px);

  // Nothing to bind: the block goes back.
  put_u32(e + te::kTexObject, 0);
  size_t frees = heap.frees.size();
  EXPECT_EQ(op(draw2d::texture_register_image, h), 0u);
  ASSERT_EQ(heap.frees.size(), frees + 1);
  EXPECT_EQ(heap.frees.back().category, te::kHeapCategory);

  // A movie-backed texture binds without an object: nothing is copied.
  source(kSourceA, kMovieA, 2, 2, 0);
  uint32_t m = load_alt("clip", kSourceA);
  Fake set_frame(video::movie_set_frame);
  Fake prepare(video::movie_prepare_draw);
  prepare.returns(1);
  EXPECT_EQ(op(draw2d::texture_register_image, m), 0u);

  // No memory.
  heap.fail_from = int(heap.allocs.size());
  EXPECT_EQ(op(draw2d::texture_register_image, 1), 0u);
}

// A palette texture's +156 is its 32-byte texture object: the copy takes the texels from the
// object's image in the loaded file, and no further than the file's end (the copy asks 4 bytes a
// texel, whatever the format; the image ends the file).
TEST_F(TextureBindTest, RegisterImageCopiesAPaletteTexturesImageInsideItsFile) {
  struct Case {
    const char* what;
    uint16_t w, h;
    uint32_t format, copied;
  } cases[] = {
      {"RGBA8 image as large as the copy", 4, 4, 6, 64},
      {"image larger than the copy", 4, 2, 6, 32},
      {"image smaller than the copy: the rest stays clear", 8, 4, 1, 32},
      {"256 x 1024 I4: 1 MiB asked, the file's 128 KiB of image copied", 256, 1024, 0, 128 << 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> f = make_palette(k.w, k.h, k.format);
    for (size_t i = 0x60; i < f.size(); ++i) f[i] = uint8_t(0x80 + i);
    const std::string name = std::string("img") + std::to_string(k.w) + "x" + std::to_string(k.h);
    tpl.files[name] = f;
    const uint32_t h = load(name);
    ASSERT_NE(h, R32(draw2d::kTextureDefaultHandle));
    const uint32_t size = 4u * k.w * k.h;
    const uint32_t blk = op(draw2d::texture_register_image, h);
    ASSERT_NE(blk, 0u);
    EXPECT_EQ(heap.allocs.back().size, size);
    std::vector<uint8_t> want(f.begin() + 0x60, f.begin() + 0x60 + k.copied);
    EXPECT_EQ(get_bytes(blk, k.copied), want);
    const uint32_t rest = std::min<uint32_t>(size - k.copied, 0x1000);
    EXPECT_EQ(get_bytes(blk + k.copied, rest), std::vector<uint8_t>(rest, 0));
    sys::mem_free(&c, blk, te::kHeapCategory);
  }
  // An image that starts the file lies inside it: the copy takes the file's first bytes.
  std::vector<uint8_t> f = make_palette(4, 4, 6);
  for (size_t i = 0x60; i < f.size(); ++i) f[i] = uint8_t(0x11 + i);
  tpl.files["first.tpl"] = f;
  const uint32_t h = load("first.tpl");
  ASSERT_NE(h, R32(draw2d::kTextureDefaultHandle));
  const uint32_t pal = R32(entry(h) + te::kPalette);
  put_u32(R32(entry(h) + te::kTexObject), pal);  // the image word
  const uint32_t blk = op(draw2d::texture_register_image, h);
  ASSERT_NE(blk, 0u);
  EXPECT_EQ(R32(blk), 0x0020AF30u);                   // the file's first word
  EXPECT_EQ(get_bytes(blk, 64), get_bytes(pal, 64));  // as bound in place
}

TEST_F(TextureBindTest, FreePixelsOnlyForScreenImages) {
  uint32_t s = load_shared("screen");
  put_u32(entry(s) + te::kTexObject, 0x81700000u);
  put_u32(entry(s) + te::kSecondBuffer, 0x81710000u);
  EXPECT_EQ(op(draw2d::texture_free_pixels, s), 1u);
  EXPECT_EQ(R32(entry(s) + te::kTexObject), 0u);
  EXPECT_EQ(R32(entry(s) + te::kSecondBuffer), 0u);
  EXPECT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(op(draw2d::texture_free_pixels, s), 1u);  // nothing left to free
  EXPECT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(op(draw2d::texture_free_pixels, 1), 0u);  // the palette-file default
  EXPECT_NE(R32(entry(1) + te::kTexObject), 0u);
}

}  // namespace
