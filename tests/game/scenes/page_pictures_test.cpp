// The picture show of slot 5 (the page set's module, its picture show routines).
#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/scenes/page_set.h"
#include "game/scenes/page_set_loader.h"
#include "game/sound/sound_facade.h"
#include "tests/support/guest_test.h"

namespace {
namespace ps = scenes::page_state;
namespace psb = scenes::page_set_block;
using namespace scenes;

constexpr uint32_t kBlock = 0x80500000u, kEntry = 0x80501000u, kState = kEntry + 0x0C;

struct Quad {
  int32_t x, y, w, h, tex;
  uint32_t grey;
  bool operator==(const Quad&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Quad& q) {
  return o << "{" << q.x << "," << q.y << "," << q.w << "," << q.h << " tex " << q.tex << " grey "
           << q.grey << "}";
}

class PagePicturesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(kPageSetBlock, kBlock);
    mem_fill(kBlock, 0, psb::kSize);
    put_str(kBlock + psb::kNamePrefix, "p/");
    mem_fill(kEntry, 0, 64);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    struct F {
      uint32_t a;
      float v;
    };
    for (const F& f : {F{kImgPageC0, 0}, F{kImgPageSlideTime, 1}, F{kImgPageFrameHeight, 256},
                       F{kImgPageHalf, 2}, F{kImgPageSlideRate, 1}, F{kImgPageSlideFrom, 512},
                       F{kImgPageSettleRate, 0.5f}, F{kImgPageSettleScale, 8},
                       F{kImgPageSettleTop, -4}, F{kImgPageOne, 3}, F{kImgPageFadeRate, 100},
                       F{kImgPageZoomRate, 0.5f}, F{kImgPageBoxLeft, 401}, F{kImgPageBoxTop, 16},
                       F{kImgPageBoxWidth, 213}, F{kImgPageBoxHeight, 200}})
      put_f32(f.a, f.v);
    put_words(kState + ps::kTexture0, {1, 2, 3, 4, 5});
    width.body([](Ctx* k) { k->r[3] = 10 * k->r[3]; });
    height.body([](Ctx* k) { k->r[3] = 20 * k->r[3]; });
    add.body([this](Ctx* k) {
      const uint32_t sp = k->r[1];
      quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]), int32_t(k->r[6]),
                       int32_t(k->r[7]), R32(sp + 12)});
      // Pictures always show their whole texture.
      EXPECT_EQ(k->r[8], 0u);
      EXPECT_EQ(k->r[9], 0u);
      EXPECT_EQ(k->r[10], 10 * k->r[7]);
      EXPECT_EQ(R32(sp + 8), 20 * k->r[7]);
      EXPECT_EQ(R32(sp + 16), 0u);
      k->r[3] = 1;
    });
  }
  template <class D>
  std::vector<Quad> frame(const D& fn, uint32_t command, float step) {
    quads.clear();
    fn(&c, kEntry, command, step);
    return quads;
  }
  void at(float t) { put_f32(kState + ps::kTimer, t); }
  std::vector<Quad> quads;
  Fake width{draw2d::texture_height};  // 0x80037D50 answers the width
  Fake height{draw2d::texture_width};
  Fake add{draw2d::quad2d_add_colour};
  Fake cue{sound::sound_play_cue};
  Fake overlay{draw2d::overlay2d_draw};
  Fake flush{draw2d::draw2d_flush};
};

const Quad kFrame{380, -4, 256, 256, 1, 176};
Quad box(int32_t tex, uint32_t grey) { return {401, 16, 213, 200, tex, grey}; }

TEST_F(PagePicturesTest, LoadNamesThePicturesOfTheEntry) {
  Fake load{draw2d::texture_load};
  std::vector<std::string> names;
  load.body([&](Ctx* k) {
    names.push_back(get_str(k->r[3]));
    EXPECT_EQ(k->r[4] | k->r[5] | k->r[6], 0u);
    k->r[3] = uint32_t(names.size()) + 10;
  });
  put_str(kImgFmtPictureFrame, "%sframe%s");
  put_str(kImgPictureFrameArg, ".tpl");
  put_str(kImgFmtPictureExtra1, "%sx1");
  put_str(kImgFmtPictureExtra2, "%sx2");
  put_str(kImgFmtPictureExtra3, "%sx3");
  put_str(kImgFmtPictureLastExtra, "%sxl");
  put_str(kImgFmtPicture1, "%spic%d");
  put_str(kImgFmtPictureLast, "%slast%d");
  struct Case {
    int8_t column, row;
    std::vector<std::string> names;
    std::vector<uint32_t> words;
  };
  const Case cases[] = {
      {0, 0, {"p/frame.tpl", "p/x1", "p/x2", "p/x3", "p/xl"}, {11, 12, 13, 14, 15}},
      {2, 1, {"p/frame.tpl", "p/pic2", "p/last1"}, {11, 12, 0, 0, 13}},
      {3, 2, {"p/frame.tpl", "p/pic3", "p/last2"}, {11, 12, 0, 0, 13}},
  };
  for (const Case& k : cases) {
    names.clear();
    mem_fill(kState, 0, ps::kSize);
    put_u16(kState + ps::kCommand, 4);
    put_f32(kState + ps::kTimer, 9);
    put_u8(kBlock + psb::kMode, uint8_t(k.column));
    put_u8(kBlock + psb::kVariant, uint8_t(k.row));
    page_pictures_load(&c, kEntry);
    EXPECT_EQ(names, k.names);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(R32(kState + ps::kTexture0 + 4 * i), k.words[i]);
    EXPECT_EQ(R16(kState + ps::kCommand), 0u);
    EXPECT_EQ(RF32(kState + ps::kTimer), 0.0f);
  }
}

TEST_F(PagePicturesTest, IntroSlidesSettlesAndFadesInPictureOne) {
  struct Case {
    float t;
    std::vector<Quad> quads;
  };
  const Case cases[] = {
      {0.0f, {{380, -256, 256, 256, 1, 176}}},  // y = 2 (256 t) - 256
      {0.5f, {{380, 0, 256, 256, 1, 176}}},
      {1.0f, {{380, -4, 256, 256, 1, 176}}},  // the slide time itself: settling, g = 0
      {1.5f, {{380, -8, 256, 258, 1, 176}}},  // g = 4 (t - 1); y = -4 - 2 g; h = g + 256
      {2.5f, {kFrame, box(2, 206)}},          // low byte of int(-0.5 x 100)
      {2.75f, {kFrame, box(2, 231)}},         // low byte of -25
      {2.74f, {kFrame, box(2, 230)}},         // -0.26 x 100 is -25.999999, -26 in single
      {3.0f, {kFrame, box(2, 255)}},
  };
  put_u16(kState + ps::kCommand, 1);
  for (const Case& k : cases) {
    at(k.t);
    EXPECT_EQ(frame(page_pictures_frame, 0, 0.0f), k.quads) << k.t;
  }
  // Rates that do not divide evenly: each product is rounded to single where it is formed,
  // slide m = (rate x t) x (from - h), y = half x m - h; settle g = (0.7 x (rate x (t - 1))) x 3,
  // y = -4 - g x half. Every other grouping, or a product kept in double, moves y or h by one.
  put_f32(kImgPageSlideRate, 1.3f);
  put_f32(kImgPageSlideFrom, 410);
  put_f32(kImgPageHalf, 2.2f);
  put_f32(kImgPageSettleRate, 0.7f);
  put_f32(kImgPageSettleScale, 3);
  const std::pair<uint32_t, Quad> uneven[] = {
      {0x3D276576u, {380, -238, 256, 256, 1, 176}},  // sliding
      {0x3FAA9FC1u, {380, -6, 256, 256, 1, 176}},    // settling
      {0x3FEA8F62u, {380, -8, 256, 258, 1, 176}},   {0x3FFFDF43u, {380, -10, 256, 258, 1, 176}},
      {0x400A9792u, {380, -11, 256, 259, 1, 176}},
  };
  for (const auto& [bits, want] : uneven) {
    at(std::bit_cast<float>(bits));
    EXPECT_EQ(frame(page_pictures_frame, 0, 0.0f), std::vector<Quad>{want}) << std::hex << bits;
  }
  put_f32(kImgPageSlideRate, 1);
  put_f32(kImgPageSlideFrom, 512);
  put_f32(kImgPageHalf, 2);
  put_f32(kImgPageSettleRate, 0.5f);
  put_f32(kImgPageSettleScale, 8);
  at(2.0f);
  put_u16(kState + ps::kCommand, 1);
  put_u32(kState + ps::kTexture1, 0);
  EXPECT_EQ(frame(page_pictures_frame_extra, 0, 0.0f), (std::vector<Quad>{kFrame}));
  put_u32(kState + ps::kTexture0, 0);
  at(0.5f);
  put_u32(kState + ps::kTexture1, 2);
  EXPECT_TRUE(frame(page_pictures_frame, 0, 0.0f).empty()) << "no frame: no step at all";
  at(2.5f);
  EXPECT_TRUE(frame(page_pictures_frame, 0, 0.0f).empty());
}

TEST_F(PagePicturesTest, CommandsPickTheStepAndRestartItsTimer) {
  at(1.75f);
  EXPECT_EQ(frame(page_pictures_frame, 2, 0.5f),
            (std::vector<Quad>{kFrame, box(2, 255), box(5, 0)}));
  EXPECT_EQ(RF32(kState + ps::kTimer), 0.0f) << "restarted from C0, the step not added";
  EXPECT_EQ(R16(kState + ps::kCommand), 2u);
  // Cross-fade 1 -> last: ~a and a with a = int(t x 100).
  EXPECT_EQ(frame(page_pictures_frame, 0, 1.0f),
            (std::vector<Quad>{kFrame, box(2, 155), box(5, 100)}));
  EXPECT_EQ(frame(page_pictures_frame, 0, 1.0f), (std::vector<Quad>{kFrame, box(5, 255)}));
  // The same command again restarts it.
  EXPECT_EQ(frame(page_pictures_frame, 2, 0.0f),
            (std::vector<Quad>{kFrame, box(2, 255), box(5, 0)}));
  // Steps past the last draw nothing on the three-step show.
  EXPECT_TRUE(frame(page_pictures_frame, 4, 0.0f).empty());
  EXPECT_TRUE(frame(page_pictures_frame, 5, 0.0f).empty());
  EXPECT_EQ(cue.count(), 0u) << "5 is not the last step of the three-step show";
}

TEST_F(PagePicturesTest, ExtraShowCrossFadesThroughItsFourPictures) {
  struct Case {
    uint32_t step;
    int32_t from, to;
  };
  for (const Case& k : {Case{2, 2, 3}, Case{3, 3, 4}, Case{4, 4, 5}}) {
    frame(page_pictures_frame_extra, k.step, 0.0f);
    // 0.29 x 100 is 28.999999, 29 in single.
    EXPECT_EQ(frame(page_pictures_frame_extra, 0, 0.29f),
              (std::vector<Quad>{kFrame, box(k.from, 226), box(k.to, 29)}))
        << k.step;
    put_u32(kState + ps::kTexture0 + 4 * uint32_t(k.from - 1), 0);
    EXPECT_EQ(frame(page_pictures_frame_extra, 0, 0.0f), (std::vector<Quad>{kFrame, box(k.to, 29)}))
        << "a missing picture is skipped";
  }
}

TEST_F(PagePicturesTest, ZoomGrowsTheLastPictureToTheView) {
  put_f32(kImgPageOne, 1.0f);
  struct Case {
    bool extra;
    uint32_t last_step;
  };
  for (const Case& k : {Case{true, 5}, Case{false, 3}}) {
    size_t cues = cue.count(), flushes = flush.count(), overlays = overlay.count();
    auto run = [&](uint32_t command, float step) {
      return k.extra ? frame(page_pictures_frame_extra, command, step)
                     : frame(page_pictures_frame, command, step);
    };
    EXPECT_EQ(run(k.last_step, 0.0f), (std::vector<Quad>{kFrame, {401, 16, 213, 200, 5, 255}}));
    ASSERT_EQ(cue.count() - cues, 1u) << "the cue of the last step, once";
    EXPECT_EQ(cue.calls().back().arg(0), kImgPageBank);
    EXPECT_EQ(cue.calls().back().arg(1), kImgPictureCue);
    // t = 1: p = 0.5, left 200.5, top 8, right 627, bottom 348.
    EXPECT_EQ(run(0, 1.0f), (std::vector<Quad>{kFrame, {200, 8, 426, 340, 5, 255}}));
    EXPECT_EQ(run(0, 1.0f), (std::vector<Quad>{kFrame, {0, 0, 640, 480, 5, 255}}));
    EXPECT_EQ(cue.count() - cues, 1u);
    EXPECT_EQ(overlay.count() - overlays, 3u);
    EXPECT_EQ(flush.count() - flushes, k.extra ? 3u : 0u);
    if (k.extra) {
      EXPECT_EQ(flush.calls().back().arg(0), 0u);
    }
  }
  // A box and a rate that do not divide evenly: right = w + (l + (zoom x ((view - l) - w)) x t)
  // with each operation rounded to single, and left = l x (1 - t x zoom); the width is
  // int(right - left), and the same down the view. Each other order moves a width or a height.
  put_f32(kImgPageZoomRate, 1.3f);
  put_f32(kImgPageBoxLeft, 401.3f);
  put_f32(kImgPageBoxWidth, 212.9f);
  put_f32(kImgPageBoxTop, 16.3f);
  put_f32(kImgPageBoxHeight, 199.9f);
  const std::pair<uint32_t, Quad> uneven[] = {
      {0x393CDDAAu, {401, 16, 213, 199, 5, 255}}, {0x3D56AC9Cu, {373, 15, 241, 218, 5, 255}},
      {0x3DB8CC04u, {354, 14, 263, 232, 5, 255}}, {0x3C893C0Eu, {392, 15, 222, 206, 5, 255}},
      {0x3C893C0Du, {392, 15, 222, 205, 5, 255}}, {0x3C9FBB61u, {391, 15, 223, 206, 5, 255}},
      {0x40000000u, {0, 0, 640, 480, 5, 255}},  // the half time itself: the whole view
  };
  put_u16(kState + ps::kCommand, 3);
  for (const auto& [bits, want] : uneven) {
    at(std::bit_cast<float>(bits));
    EXPECT_EQ(frame(page_pictures_frame, 0, 0.0f), (std::vector<Quad>{kFrame, want}))
        << std::hex << bits;
  }
  // The cue plays even without the last picture.
  put_u32(kState + ps::kTexture4, 0);
  size_t cues = cue.count();
  EXPECT_EQ(frame(page_pictures_frame, 3, 0.0f), (std::vector<Quad>{kFrame}));
  EXPECT_EQ(cue.count() - cues, 1u);
}
}  // namespace
