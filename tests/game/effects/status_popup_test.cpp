// Status display popup and random value: the popup's times, text, main quad and pulse copy, and
// the one rand draw of the random value.
#include "game/effects/status_popup.h"

#include <bit>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/text/screen_text.h"
#include "sdk/crt/crt.h"
#include "tests/game/effects/status_fixture.h"

namespace {
using namespace effects;
using namespace status_test;
namespace tinfo = draw2d::texture_info;

class StatusPopupTest : public StatusQuadTest {
 protected:
  void SetUp() override {
    StatusQuadTest::SetUp();
    put_f32(kImgPopupTextFade, 100.0f);
    put_f32(kImgPopupTextX0, 0.25f);
    put_f32(kImgPopupTextX1, 0.75f);
    put_f32(kImgPopupQuadX0, 0.125f);
    put_f64(kImgPopupQuadX1, 0.4999999999);  // 319.99999994 in double, 320 as a single
    put_f32(kImgPopupQuadY, 0.25f);
    put_f32(kImgPopupQuadW, 0.2529296875f);  // 161.875: an odd width
    for (uint32_t p = 0; p < 2; ++p) put_f32(block(p) + sp::kPopupTime, 10.0f);
    info.body([](Ctx* k) {
      put_u32(k->r[4] + tinfo::kWidth, 128);
      put_u32(k->r[4] + tinfo::kHeight, 64);
      k->r[3] = k->r[3] == 99 ? 0xFFFFFF01u : k->r[3] == 98 ? uint32_t(-1) : 1;
    });
  }
  void only(uint32_t p, float t_before, uint32_t texture) {
    put_f32(block(p) + sp::kPopupTime, t_before);
    put_f32(block(1 - p) + sp::kPopupTime, 10.0f);
    put_u32(tex(p, sp::kTexPopup), texture);
  }
  static uint32_t colour(uint32_t p, uint32_t a) {
    return p == 0 ? (a << 24) | (a << 16) : (a << 24) | a;
  }
  Fake printf{text::screen_printf};
  Fake info{draw2d::texture_handle_clear};
};

TEST_F(StatusPopupTest, TimesAdvanceForBothEvenWhenIdle) {
  status_display_draw_overlay(&c, 0.5f);
  EXPECT_EQ(RF32(block(0) + sp::kPopupTime), 10.5f);
  EXPECT_EQ(RF32(block(1) + sp::kPopupTime), 10.5f);
  EXPECT_EQ(printf.count(), 0u);
  EXPECT_TRUE(quads.empty());
  // Reaching the limit ends the popup at once.
  only(0, 2.5f, 7);
  status_display_draw_overlay(&c, 0.5f);
  EXPECT_EQ(RF32(block(0) + sp::kPopupTime), 3.0f);
  EXPECT_EQ(printf.count(), 0u);
}

TEST_F(StatusPopupTest, TextFadesAfterItsHoldTime) {
  struct Case {
    uint32_t p;
    float t;
    uint32_t alpha;
  } cases[] = {{0, 0.25f, 255}, {1, 0.25f, 255}, {0, 0.5f, 250}, {1, 2.0f, 100}, {0, 2.75f, 25}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " t " << k.t);
    only(k.p, k.t - 0.125f, 0);
    const size_t n = printf.count();
    status_display_draw_overlay(&c, 0.125f);
    ASSERT_EQ(printf.count() - n, 1u);
    const FakeCall& q = printf.calls().back();
    EXPECT_EQ(q.arg(0), 4u);
    EXPECT_EQ(q.arg(1), colour(k.p, k.alpha));
    EXPECT_EQ(q.arg(2), k.p == 0 ? 16u : 18u);
    EXPECT_EQ(q.arg(3), k.p == 0 ? kPopupFormat0 : kPopupFormat1);
    EXPECT_EQ(q.farg(0), k.p == 0 ? 160.0 : 480.0);
    EXPECT_EQ(q.farg(1), 180.0);
    EXPECT_EQ(q.farg(2), 1.0);
    EXPECT_EQ(q.farg(3), 0.0);
    EXPECT_TRUE(quads.empty());  // no texture: the text line only
  }
}

TEST_F(StatusPopupTest, MainQuadAndPulseCopy) {
  struct Case {
    uint32_t p;
    float t;
    uint32_t a2, a3;
    int32_t x, px, py, pw, ph;
  } cases[] = {
      // phase 0.5: scale 1.25 -> 201 x 75 around (80 + 80, 120 + 30).
      {0, 0.25f, 255, 50, 80, 60, 113, 201, 75},
      {1, 0.25f, 255, 50, 319, 299, 113, 201, 75},
      // phase 0: scale 1, alpha 100.
      {0, 2.0f, 255, 100, 80, 80, 120, 161, 60},
      {1, 2.75f, 63, 50, 319, 299, 113, 201, 75},
      // At the end of the hold the fade starts: (3 - 1) x 255 = 510, past its byte.
      {0, 1.0f, 510, 100, 80, 80, 120, 161, 60},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " t " << k.t);
    quads.clear();
    only(k.p, k.t - 0.125f, 40 + k.p);
    status_display_draw_overlay(&c, 0.125f);
    const int32_t t = int32_t(40 + k.p);
    EXPECT_EQ(quads, (std::vector<Quad>{
                         {k.x, 120, 161, 60, t, 0, 0, 128, 64, colour(k.p, k.a2), 0, false},
                         {k.px, k.py, k.pw, k.ph, t, 0, 0, 128, 64, colour(k.p, k.a3), 1, false}}));
  }
}

TEST_F(StatusPopupTest, QuadPlaceAndSizeTakeTheProductsInSingle) {
  // 0.7f x 640 = 447.99999 and 0.7f x 480 = 335.99999 round up to 448 and 336 in single.
  for (uint32_t a : {kImgPopupQuadX0, kImgPopupQuadY, kImgPopupQuadW, kImgPopupQuadH})
    put_f32(a, 0.7f);
  only(0, 0.125f, 40);
  status_display_draw_overlay(&c, 0.125f);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].x, 448);
  EXPECT_EQ(quads[0].y, 336);
  EXPECT_EQ(quads[0].w, 448);
  EXPECT_EQ(quads[0].h, 336);
}

TEST_F(StatusPopupTest, PulseCopyTakesItsProductsInSingle) {
  struct Case {
    float width, t;  // the quad width's factor, the popup time
    int32_t qw, ws, hs;
    float half = 0.5f;
  } cases[] = {
      // Phase 0.3f, scale 1.15f: 60 x 1.15f = 68.999999 rounds to 69 in single.
      {0.2529296875f, 0.15f, 161, 185, 69},
      // Phase 0.6f, scale 1.3f: 70 x 1.3f = 90.999997 and 60 x 1.3f round to 91 and 78.
      {0.11f, 0.3f, 70, 91, 78},
      // Phase 0.28f, scale 1 + single(0.05 x 0.28f) = 1.014f (1.0140001 with the product in
      // double): 500 x 1.014f = 506.99997 stays below 507.
      {std::bit_cast<float>(0x3F483333u), 0.64f, 500, 506, 60, 0.05f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    quads.clear();
    put_f32(kImgPopupQuadW, k.width);
    put_f32(kImgStatusHalf, k.half);
    only(0, k.t - 0.125f, 40);
    status_display_draw_overlay(&c, 0.125f);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].w, k.qw);
    EXPECT_EQ(quads[1].w, k.ws);
    EXPECT_EQ(quads[1].h, k.hs);
  }
}

TEST_F(StatusPopupTest, InvalidTextureGivesTheTextOnly) {
  for (uint32_t handle : {98u, 0u}) {
    only(0, 0.0f, handle);
    status_display_draw_overlay(&c, 0.125f);
    EXPECT_TRUE(quads.empty()) << handle;
  }
  // Only the low byte of the answer counts: 0xFFFFFF01 is taken as valid.
  only(1, 0.0f, 99);
  status_display_draw_overlay(&c, 0.125f);
  EXPECT_EQ(quads.size(), 2u);
  EXPECT_EQ(printf.count(), 3u);
}

class StatusRandomizeTest : public GuestTest {};

TEST_F(StatusRandomizeTest, OneDrawOfTheSharedSequenceScaledIntoTheRange) {
  put_f32(kImgRandomDivisor, 32768.0f);
  put_f32(kImgRandomRange, 4.0f);
  put_f32(kImgRandomBase, 2.0f);
  struct Case {
    uint32_t seed;
  } cases[] = {{0}, {1}, {0xDEADBEEF}, {12345}};
  for (const Case& k : cases) {
    put_u32(crt::kRandState, k.seed);
    const uint32_t next = k.seed * 1103515245u + 12345u;
    const uint32_t draw = (next >> 16) & 0x7FFF;
    const float got = status_display_randomize(&c);
    EXPECT_EQ(R32(crt::kRandState), next);  // exactly one value consumed
    // draw / 32768 * 4 + 2 is exact in single precision for a 15-bit draw.
    EXPECT_EQ(got, 2.0f + float(draw) / 8192.0f) << k.seed;
    EXPECT_GE(got, 2.0f);
    EXPECT_LT(got, 6.0f);
  }
  // The draw is masked to 15 bits.
  Fake rnd(crt::rand);
  rnd.returns(0x18001);
  EXPECT_EQ(status_display_randomize(&c), 2.0f + 1.0f / 8192.0f);
  EXPECT_EQ(rnd.count(), 1u);
  // Constants that round apart: single(single(5 / 3) x 1.3) + 0.1 = 0x40111110; in double, or
  // as 5 / (3 / 1.3), 0x40111111.
  put_f32(kImgRandomDivisor, 3.0f);
  put_f32(kImgRandomRange, 1.3f);
  put_f32(kImgRandomBase, 0.1f);
  rnd.returns(5);
  EXPECT_EQ(status_display_randomize(&c), std::bit_cast<float>(0x40111110u));
}
}  // namespace
