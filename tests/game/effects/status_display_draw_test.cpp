// Status display drawing: the damage flash and splash, side indicator, status image, the hand-off
// to the texts and icons, and the row of life icons with its next-icon and glow passes.
#include "game/effects/status_display_draw.h"

#include <string>
#include <vector>

#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/effects/status_prompts.h"
#include "game/play/hud_draw.h"
#include "game/play/hud_items.h"
#include "game/play/players.h"
#include "game/text/screen_text.h"
#include "tests/game/effects/status_fixture.h"

namespace {
using namespace effects;
using namespace status_test;
namespace tinfo = draw2d::texture_info;

constexpr uint32_t kHidden = pr::kHud + 8;  // the HUD element's word that hides the status image

// Runs the real status_display_draw with its callees faked, so the tests check which calls it
// makes, in what order and with what arguments. Quads the frame adds itself land in quads, which
// comes with the shared status fixture.
class StatusFrameTest : public StatusQuadTest {
 protected:
  // Both hit timers stand at 5, past the flash length of 2, so a test gets no flash or splash
  // unless it lowers a timer.
  void SetUp() override {
    StatusQuadTest::SetUp();
    put_f32(kImgFlashLength, 2.0f);
    put_f32(kImgFlashStrength, 255.0f);
    for (uint32_t p = 0; p < 2; ++p) put_f32(play::player(p) + pr::kHitTimer, 5.0f);  // no flash
    // Fakes the texture size query. The handle arrives in r3 and the result leaves in the same
    // register: -1 for handle 0, 1 for others. The size goes to the record that r4 points to.
    info.body([](Ctx* k) {
      put_u32(k->r[4] + tinfo::kWidth, 48);
      put_u32(k->r[4] + tinfo::kHeight, 24);
      k->r[3] = k->r[3] == 0 ? uint32_t(-1) : 1;
    });
  }
  Fake screen{draw2d::screen_quad_add};
  Fake splash{status_display_draw_splash};
  Fake hud{play::hud_element_draw};
  Fake items{play::hud_items_draw};
  Fake info{draw2d::texture_handle_clear};
  Fake texts{status_display_draw_texts};
  Fake icons{status_display_draw_player_quads};
};

// With both states nonzero a flash covers the hit player's half, starting at x 320 for player 1;
// with the other player's state at 0 it covers all 640. Partner mode also widens it to the whole
// screen and moves the splash to the centre. A flash needs an enable byte of exactly 1 (2 gives
// none) and a hit timer below the flash length.
TEST_F(StatusFrameTest, DamageFlashCoversTheScreenOrTheHitPlayersHalf) {
  struct Case {
    uint32_t p;
    uint8_t enable;
    float t;
    int32_t st0, st1;
    uint8_t partner;
    bool flash;
    float x, w;
    uint32_t l, r, m;
  } cases[] = {
      {0, 1, 0.5f, 1, 1, 0, true, 0.0f, 320.0f, 1, 0, 0},
      {1, 1, 0.5f, 1, 3, 0, true, 320.0f, 320.0f, 0, 1, 0},
      {1, 1, 0.5f, 0, 1, 0, true, 0.0f, 640.0f, 0, 1, 0},  // one player in play: whole screen
      {0, 1, 0.5f, 1, 0, 0, true, 0.0f, 640.0f, 1, 0, 0},
      {0, 1, 0.5f, 1, 1, 1, true, 0.0f, 640.0f, 0, 0, 1},  // shown in the centre
      {0, 1, 0.5f, 2, 2, 0, true, 0.0f, 320.0f, 1, 0, 0},  // states 2: flash but nothing else
      {0, 0, 0.5f, 1, 1, 0, false, 0, 0, 0, 0, 0},
      {0, 2, 0.5f, 1, 1, 0, false, 0, 0, 0, 0, 0},
      {0, 1, 2.0f, 1, 1, 0, false, 0, 0, 0, 0, 0},  // at the flash length: gone
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " enable " << int(k.enable) << " t " << k.t
                                    << " st " << k.st0 << "," << k.st1);
    put_u32(play::player(0) + pr::kState, uint32_t(k.st0));
    put_u32(play::player(1) + pr::kState, uint32_t(k.st1));
    // The other player keeps its enable byte at 1, so only its timer of 5 stops a second flash,
    // which would show in the counts. Hit kinds 6 and 7 differ so that the splash's fifth argument
    // tells whose record was read.
    for (uint32_t p = 0; p < 2; ++p) {
      put_f32(play::player(p) + pr::kHitTimer, p == k.p ? k.t : 5.0f);
      put_u8(block(p) + sp::kFlashEnable, p == k.p ? k.enable : 1);
      put_u8(play::player(p) + pr::kPartnerMode, p == k.p ? k.partner : 0);
      put_u32(play::player(p) + pr::kHitKind, 6 + p);
    }
    const size_t before = screen.count(), splashes = splash.count();
    status_display_draw(&c);
    ASSERT_EQ(screen.count() - before, k.flash ? 1u : 0u);
    ASSERT_EQ(splash.count() - splashes, k.flash ? 1u : 0u);
    if (!k.flash) continue;
    const FakeCall& q = screen.calls().back();
    // (2 - 0.5) * 255 / 2 = 191.25: alpha 191, red.
    EXPECT_EQ(q.arg(0), 0xBFFF0000u);
    EXPECT_EQ(q.arg(1), 0xBFFF0000u);
    EXPECT_EQ(q.farg(0), k.x);
    EXPECT_EQ(q.farg(1), 0.0);
    EXPECT_EQ(q.farg(2), k.w);
    EXPECT_EQ(q.farg(3), 480.0);
    const FakeCall& s = splash.calls().back();
    EXPECT_EQ(s.arg(0), k.p);
    EXPECT_EQ(s.arg(1), k.l);
    EXPECT_EQ(s.arg(2), k.r);
    EXPECT_EQ(s.arg(3), k.m);
    EXPECT_EQ(s.arg(4), 6 + k.p);
    EXPECT_EQ(s.farg(0), double(k.t));
  }
  // A length and strength that round apart: single(single(1.69 x 200) / 2.6) = 130, where the
  // quotient in double or 1.69 x single(200 / 2.6) give 129.
  put_f32(kImgFlashLength, 2.6f);
  put_f32(kImgFlashStrength, 200.0f);
  put_u32(play::player(0) + pr::kState, 1);
  put_u32(play::player(1) + pr::kState, 0);
  put_u8(play::player(0) + pr::kPartnerMode, 0);
  put_u8(block(0) + sp::kFlashEnable, 1);
  put_f32(play::player(0) + pr::kHitTimer, 0.91f);
  put_f32(play::player(1) + pr::kHitTimer, 5.0f);
  status_display_draw(&c);
  // 130 is 0x82 in the alpha byte; the other two orders of rounding would give 0x81.
  EXPECT_EQ(screen.calls().back().arg(0), 0x82FF0000u);
}

// States 1 and 3 get the HUD element, 0 and 2 get nothing of their own, and the texts and icons
// need state 1. Player 1 needs its partner byte as well: in state 1 without it only the HUD
// element is drawn, while player 0 gets both with the byte at 0.
TEST_F(StatusFrameTest, OnlyPlayersInPlayOrReadyGetTheirElements) {
  struct Case {
    int32_t st;
    uint8_t partner;
    uint32_t p;
    bool hud, texts;
  } cases[] = {{1, 0, 0, true, true}, {3, 0, 0, true, false},  {1, 0, 1, true, false},
               {1, 1, 1, true, true}, {0, 0, 0, false, false}, {2, 0, 0, false, false},
               {3, 1, 1, true, false}};
  // The record past the two players' is no third player's.
  put_u32(play::player(2) + pr::kState, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "st " << k.st << " p" << k.p << " partner " << int(k.partner));
    // The other player goes to state 0 in each case, so a count that grows by one belongs to k.p.
    const uint32_t other = 1 - k.p;
    put_u32(play::player(k.p) + pr::kState, uint32_t(k.st));
    put_u32(play::player(other) + pr::kState, 0);
    put_u8(play::player(k.p) + pr::kPartnerMode, k.partner);
    const size_t h = hud.count(), t = texts.count(), i = icons.count(), n = items.count();
    status_display_draw(&c);
    ASSERT_EQ(hud.count() - h, k.hud ? 1u : 0u);
    if (k.hud) {
      EXPECT_EQ(hud.calls().back().arg(0), play::player(k.p) + pr::kHud);
      EXPECT_EQ(hud.calls().back().arg(1), k.p);
    }
    ASSERT_EQ(texts.count() - t, k.texts ? 1u : 0u);
    ASSERT_EQ(icons.count() - i, k.texts ? 1u : 0u);
    if (k.texts) {
      EXPECT_EQ(texts.calls().back().arg(0), k.p);
      EXPECT_EQ(icons.calls().back().arg(0), k.p);
    }
    EXPECT_EQ(items.count() - n, 1u);  // after both players, always
  }
}

// Player 0 is set up so that one frame reaches the flash, the status image, the texts and the
// icons. The size query comes directly before the quad that uses the size. No side texture is set,
// so that one query and quad belong to the status image.
TEST_F(StatusFrameTest, FrameOrder) {
  put_u32(play::player(0) + pr::kState, 1);
  put_f32(play::player(0) + pr::kHitTimer, 0.0f);
  put_u8(block(0) + sp::kFlashEnable, 1);
  put_u32(tex(0, sp::kTexStatus), 5);
  put_u32(kStatusImageTriggers, 1);
  fake_call_order().clear();
  status_display_draw(&c);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{draw2d::screen_quad_add, status_display_draw_splash,
                                   play::hud_element_draw, draw2d::texture_handle_clear,
                                   draw2d::quad2d_add_colour, status_display_draw_texts,
                                   status_display_draw_player_quads, play::hud_items_draw}));
}

// Drawn only with a stock of exactly 1 and a nonzero handle. The query count shows the order of
// the checks: the texture's size is not asked for until both conditions hold.
TEST_F(StatusFrameTest, SideIndicatorIsMirroredForPlayerOne) {
  struct Case {
    uint32_t p;
    int8_t stock;
    uint32_t tex;
    bool drawn;
  } cases[] = {
      {0, 1, 9, true}, {1, 1, 9, true}, {0, 2, 9, false}, {0, 0, 9, false}, {1, 1, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " stock " << int(k.stock));
    quads.clear();
    put_u32(play::player(k.p) + pr::kState, 1);
    put_u32(play::player(1 - k.p) + pr::kState, 0);
    put_u32(play::player(k.p) + kHidden, 1);  // no status image
    put_u8(play::player(k.p) + pr::kSpecialStock, uint8_t(k.stock));
    put_u32(tex(k.p, sp::kTexSide), k.tex);
    const size_t infos = info.count();
    status_display_draw(&c);
    EXPECT_EQ(info.count() - infos, k.tex != 0 && k.stock == 1 ? 1u : 0u);
    if (!k.drawn) {
      EXPECT_TRUE(quads.empty());
      continue;
    }
    ASSERT_EQ(quads.size(), 1u);
    // Player 1's copy ends at the right edge, 576 + 64 = 640. The mirroring is done in the source
    // rectangle: it starts at u 48, the texture's full width, and a width of -48 runs back to 0.
    const Quad want = k.p == 0 ? Quad{0, 200, 64, 40, 9, 0, 0, 48, 24, 255, 0, true}
                               : Quad{576, 200, 64, 40, 9, 48, 0, -48, 24, 255, 0, true};
    EXPECT_EQ(quads[0], want);
  }
  // A handle the manager refuses is not drawn.
  quads.clear();
  // Handle 9 passes the zero check, so only the query's result of -1 can stop this quad. Player 1
  // is still in state 1 with a stock of 1 from the last case, but its side handle is 0, so it adds
  // nothing either.
  info.body([](Ctx* k) { k->r[3] = uint32_t(-1); });
  put_u8(play::player(0) + pr::kSpecialStock, 1);
  put_u32(play::player(0) + pr::kState, 1);
  put_u32(play::player(0) + kHidden, 1);
  put_u32(tex(0, sp::kTexSide), 9);
  status_display_draw(&c);
  EXPECT_TRUE(quads.empty());
}

// The word drops by 4 a draw and stops at 0, where nothing is drawn; a trigger of exactly 1
// reloads it with 0x10FF (4351) instead. The grey follows in stretches: 4273 shows 177, its low
// byte; 4272 and 177 both show 176; from 176 down the word itself is the grey, so 100 becomes 96
// and shows 96.
TEST_F(StatusFrameTest, StatusImageFadesByItsWord) {
  struct Case {
    int32_t trigger, before, after;
    int32_t grey;  // -1: not drawn
  } cases[] = {{1, 0, 0x10FF, 0xFF}, {1, 500, 0x10FF, 0xFF}, {0, 4276, 4272, 176},
               {0, 4277, 4273, 177}, {0, 0x10FF, 4347, 251}, {0, 180, 176, 176},
               {0, 181, 177, 176},   {0, 100, 96, 96},       {0, 5, 1, 1},
               {0, 4, 0, -1},        {0, 0, 0, -1},          {2, 8, 4, 4}};
  for (uint32_t p = 0; p < 2; ++p) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "p" << p << " trigger " << k.trigger << " " << k.before);
      quads.clear();
      put_u32(play::player(p) + pr::kState, 3);
      put_u32(play::player(1 - p) + pr::kState, 0);
      put_u32(tex(p, sp::kTexStatus), 5 + p);
      put_u32(kStatusImageTriggers + kStatusImageTriggerStride * p, uint32_t(k.trigger));
      put_u32(kStatusImageFade + 4 * p, uint32_t(k.before));
      status_display_draw(&c);
      EXPECT_EQ(RS32(kStatusImageFade + 4 * p), k.after);
      if (k.grey < 0) {
        EXPECT_TRUE(quads.empty());
        continue;
      }
      ASSERT_EQ(quads.size(), 1u);
      EXPECT_EQ(quads[0], (Quad{p == 0 ? 50 : 320, 250, 48, 24, int32_t(5 + p), 0, 0, 48, 24,
                                uint32_t(k.grey), 0, true}));
    }
  }
  // The HUD element's hidden word leaves the fade word alone and draws nothing.
  quads.clear();
  put_u32(play::player(0) + pr::kState, 1);
  // With a trigger of 1 waiting and the word at 40, neither the reload nor a step to 36 happens,
  // so the hidden word is checked before both. Player 1 is still in state 3 with its own word at 4
  // from the last case; this draw takes that to 0, so no quad comes from there.
  put_u32(play::player(0) + kHidden, 7);
  put_u32(kStatusImageTriggers, 1);
  put_u32(kStatusImageFade, 40);
  status_display_draw(&c);
  EXPECT_EQ(RS32(kStatusImageFade), 40);
  EXPECT_TRUE(quads.empty());
}

// ---- The splash ----
class StatusSplashTest : public StatusQuadTest {
 protected:
  void SetUp() override {
    StatusQuadTest::SetUp();
    put_f32(kImgFlashLength, 2.0f);
    put_u32(tex(0, 1), 21);
    put_u32(tex(0, 2), 22);
    put_u32(tex(1, 1), 31);
    put_u32(tex(1, 2), 32);
    // Width is 3 and height 5 times the handle, so a quad's source size shows that both were asked
    // of the texture being drawn: handle 22 gives 66 by 110.
    width.body([](Ctx* k) { k->r[3] = 3 * k->r[3]; });
    height.body([](Ctx* k) { k->r[3] = 5 * k->r[3]; });
  }
  Fake width{draw2d::texture_height};  // 0x80037D50 gives the source width
  Fake height{draw2d::texture_width};
};

// In these rows kinds 0, 4 and 7 take the first texture and 3, 5 and 6 the second. Kind 1 at
// setting 0 takes the second with a tint: from level 150, player 0 gets red and blue at the
// quarter, 37 (0x25), and player 1 gets red at 18 (0x12), green at 37 and full blue. The handles
// are player 0's for both players, so 31 and 32 never appear.
TEST_F(StatusSplashTest, TextureTintAndPosition) {
  // t = 0.5: level (2 - 0.5) * 200 / 2 = 150, quarter 37.
  struct Case {
    int32_t setting;
    uint32_t p;
    int32_t kind;
    uint8_t l, r, m;
    int32_t tex, x;
    uint32_t colour;
  } cases[] = {
      {0, 0, 1, 1, 0, 0, 22, 0, 0x96259625u},  // green tint, player 0's second texture
      {0, 1, 1, 0, 1, 0, 22, 320, 0x96122596u},
      {-1, 0, 3, 0, 0, 1, 22, 160, 0x96969696u},
      {5, 0, 3, 1, 0, 0, 22, 0, 0x96969696u},
      {5, 1, 5, 0, 1, 0, 22, 320, 0x96969696u},
      {5, 1, 6, 0, 0, 0, 22, 0, 0x96969696u},
      {3, 0, 0, 1, 1, 0, 21, 0, 0x96969696u},  // left and right: left
      {3, 0, 4, 0, 0, 1, 21, 160, 0x96969696u},
      {3, 1, 7, 0, 1, 0, 21, 320, 0x96969696u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << "setting " << k.setting << " p" << k.p << " kind " << k.kind);
    quads.clear();
    put_u32(kStatusSetting, uint32_t(k.setting));
    status_display_draw_splash(&c, k.p, k.l, k.r, k.m, k.kind, 0.5f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (Quad{k.x, 0, 320, 480, k.tex, 0, 0, 3 * k.tex, uint32_t(5 * k.tex),
                              k.colour, 0, false}));
  }
}

TEST_F(StatusSplashTest, LevelAndPlaceTakeTheirProductsInSingle) {
  // Level single(single(2.64 x 200) / 3) = 176 (175 in double, or as 2.64 x single(200 / 3));
  // the centre and the right-hand x 0.7f x 640 = 447.99999, 448 in single.
  put_f32(kImgFlashLength, 3.0f);
  put_f32(kImgSplashStrength, 200.0f);
  put_f32(kImgCentreFactor, 0.7f);
  put_f32(kImgStatusHalf, 0.7f);
  put_u32(kStatusSetting, 5);
  // Both passes expect 448 because the centre factor and the half hold the same 0.7. The level
  // starts from 3 - 0.36 = 2.64 and comes to 176, or 0xB0; 175 would be 0xAF.
  for (uint8_t centre : {1, 0}) {
    SCOPED_TRACE(int(centre));
    quads.clear();
    status_display_draw_splash(&c, 1, 0, 1, centre, 3, 0.36f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x, 448);
    EXPECT_EQ(quads[0].colour, 0xB0B0B0B0u);
  }
}

TEST_F(StatusSplashTest, NothingWithoutTimeOrTexture) {
  // At setting 5, kind 1 takes the first texture, the one whose handle is cleared below. At
  // setting 0 it would take the second, and the third call would draw.
  put_u32(kStatusSetting, 5);
  status_display_draw_splash(&c, 0, 1, 0, 0, 1, 2.0f);
  status_display_draw_splash(&c, 0, 1, 0, 0, 1, 7.0f);
  put_u32(tex(0, 1), 0);
  status_display_draw_splash(&c, 0, 1, 0, 0, 1, 0.5f);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(width.count(), 0u);
  // Just inside the flash: level (2 - 1.999) * 200 / 2 rounds down to 0.
  status_display_draw_splash(&c, 0, 1, 0, 0, 3, 1.999f);
  // A level of 0 still adds a quad, because the gate is on the time and not on the level. Kind 3
  // uses the second texture, whose handle is still set.
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].colour, 0u);
}

// ---- The life icons ----
class StatusIconsTest : public StatusQuadTest {
 protected:
  void SetUp() override {
    StatusQuadTest::SetUp();
    put_u32(kStatusDisplayTexture, 44);
    put_f32(kImgIconStep, 40.0f);
    put_f32(kImgIconRowLength, 280.0f);
    put_f32(kImgIconStartCentre, 100.0f);
    put_f32(kImgIconStartLeft, 50.0f);
    put_f32(kImgIconStartRight, 590.0f);
    put_f32(kImgGlowGuard, 10.0f);
    for (uint32_t p = 0; p < 2; ++p) put_f32(play::player(p) + pr::kHitTimer, 5.0f);
  }
  static Quad icon(int32_t x, int32_t u, int32_t v, uint32_t grey = 255, uint32_t flag = 0) {
    return {x, 420, 32, 32, 44, u, v, 32, 32, grey, flag, true};
  }
  // The 64 by 64 glow starts 16 left of and 16 above its 32 by 32 icon, so both share one centre.
  static Quad glow(int32_t x, uint32_t colour) {
    return {x - 16, 404, 64, 64, 44, 224, 64, 32, 32, colour, 1, false};
  }
};

// Two counts of the sweep byte make one cell: 5 gives cell 2 at u 64, and 16 gives cell 8 at u
// 256, while 17 falls back to cell 0. Player 1 reads the cells at v 32 and its icons run leftwards
// from 590.
TEST_F(StatusIconsTest, RowFollowsTheSweepAndTheSide) {
  put_u8(play::player(0) + pr::kLives, 3);
  put_bytes(block(0) + sp::kSweep, {0, 5, 17});
  status_display_draw_player_quads(&c, 0u);
  EXPECT_EQ(quads, (std::vector<Quad>{icon(50, 0, 0), icon(90, 64, 0), icon(130, 0, 0)}));
  quads.clear();
  put_u8(play::player(0) + pr::kPartnerMode, 1);
  put_u8(play::player(1) + pr::kLives, 2);
  put_bytes(block(1) + sp::kSweep, {16, 2});
  status_display_draw_player_quads(&c, 1u);
  EXPECT_EQ(quads, (std::vector<Quad>{icon(590, 256, 32), icon(550, 32, 32)}));
  quads.clear();
  // Player 0 in partner mode starts at the centre; eight lives share the row length.
  put_u8(play::player(0) + pr::kLives, 8);
  put_bytes(block(0) + sp::kSweep, {0, 0, 0, 0, 0, 0, 0, 0});
  status_display_draw_player_quads(&c, 0u);
  ASSERT_EQ(quads.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(quads[i], icon(100 + 40 * i, 0, 0)) << i;
}

TEST_F(StatusIconsTest, NextIconFadesInAfterAHit) {
  struct Case {
    uint8_t lives;
    float t;
    bool next;
    uint32_t grey;
  } cases[] = {{2, 0.75f, true, 63},
               {2, 0.25f, true, 255},
               {2, 0.5f, true, 255},
               {2, 1.0f, false, 0},
               {9, 0.75f, true, 63},
               {10, 0.75f, false, 0},
               {0, 0.25f, true, 255},
               // 255 - single(255 x 0.6f): the product rounds to 153 (101.99999 in double).
               {2, 0.6f, true, 102},
               // Seven lives, the first count that shares the row length.
               {7, 0.75f, true, 63}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.lives) << " t " << k.t);
    quads.clear();
    put_u8(play::player(0) + pr::kLives, k.lives);
    put_f32(play::player(0) + pr::kHitTimer, k.t);
    for (uint32_t i = 0; i < 10; ++i) put_u8(block(0) + sp::kSweep + i, uint8_t(2 * i));
    status_display_draw_player_quads(&c, 0u);
    // From seven lives on, the gaps between the icons share the row length: 280 / 6 = 46.67 for
    // seven and 35 for nine. The extra icon sits one more step on, for seven lives at 50 + 7 x
    // 46.67 = 376.67, cut to 376.
    const float d = k.lives < 7 ? 40.0f : 280.0f / float(k.lives - 1);
    ASSERT_EQ(quads.size(), k.lives + (k.next ? 1u : 0u));
    if (!k.next) continue;
    // The last icon's cell; the first cell for an empty row.
    const int32_t u = k.lives == 0 ? 0 : int32_t(k.lives - 1) * 32;
    float x = 50.0f;
    for (int i = 0; i < k.lives; ++i) x += d;
    EXPECT_EQ(quads.back(), icon(int32_t(x), u, 0, k.grey, 1));
  }
}

TEST_F(StatusIconsTest, GlowPassWhileGuarded) {
  struct Case {
    uint32_t p;
    float guard, phase;
    bool glow;
    uint32_t colour;
    float half = 0.5f;
  } cases[] = {{0, -1.0f, 0.25f, true, 0x3F3F0000u},
               {0, 11.0f, 0.75f, true, 0x3F3F0000u},
               {1, -0.5f, 0.25f, true, 0xFF00003Fu},
               {1, 20.0f, 0.5f, true, 0xFF00007Fu},
               {0, 0.0f, 0.25f, false, 0},
               {0, 10.0f, 0.25f, false, 0},
               // 255 - single(255 x 0.8f): the product rounds to 204 (50.99999 in double).
               {0, -1.0f, 0.8f, true, 0x33330000u},
               // A phase equal to the half takes the falling side: 255 - 63.75.
               {0, -1.0f, 0.25f, true, 0xBFBF0000u, 0.25f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " guard " << k.guard);
    quads.clear();
    put_f32(kImgStatusHalf, k.half);
    put_u8(play::player(k.p) + pr::kLives, 2);
    put_f32(play::player(k.p) + pr::kGuardTimer, k.guard);
    put_f32(kStatusGlowPhase, k.phase);
    status_display_draw_player_quads(&c, k.p);
    ASSERT_EQ(quads.size(), k.glow ? 4u : 2u);
    if (!k.glow) continue;
    const int32_t x0 = k.p == 0 ? 50 : 590, step = k.p == 0 ? 40 : -40;
    EXPECT_EQ(quads[2], glow(x0, k.colour));
    EXPECT_EQ(quads[3], glow(x0 + step, k.colour));
  }
  // Without the icon texture nothing at all.
  quads.clear();
  // The last case left player 0 with two lives and a guard timer of -1, so both passes would have
  // quads to add if the handle were not checked.
  put_u32(kStatusDisplayTexture, 0);
  status_display_draw_player_quads(&c, 0u);
  EXPECT_TRUE(quads.empty());
}
}  // namespace

// ---- The counter texts ----
class StatusCounterTextsTest : public StatusQuadTest {
 protected:
  void SetUp() override {
    StatusQuadTest::SetUp();
    put_f32(kImgPromptLine1Y, 400.0f);
    put_f32(kImgPromptLine2Y, 420.0f);
    put_str(kStatusTextFormatA, "N%d");
    put_str(kStatusTextFormatB, "HITS");
    // Keeps the string that r6 points to as it was passed, before formatting, so lines holds N%d
    // itself. The number travels separately and is checked as the fifth argument.
    printf.body([this](Ctx* k) { lines.push_back(get_str(k->r[6])); });
  }
  Fake printf{text::screen_printf};
  std::vector<std::string> lines;
};

// A player in state 1 gets two lines at one x, the counter at y 400 and the caption at 420. States
// 2 and 3 print nothing, and neither does index 2. The counter 65535 has to arrive as 65535, so
// the 16-bit value is read unsigned.
TEST_F(StatusCounterTextsTest, CounterAndCaptionAtThePlayersSideWhileInPlay) {
  struct Case {
    uint32_t p;
    int32_t st;
    uint16_t counter;
    bool drawn;
    double x;
  } cases[] = {{0, 1, 12, true, 120.0},
               {1, 1, 65535, true, 520.0},
               {0, 3, 5, false, 0},
               {1, 2, 5, false, 0},
               {2, 1, 5, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "p" << k.p << " st " << k.st);
    lines.clear();
    if (k.p < 2) {
      put_u32(play::player(k.p) + pr::kState, uint32_t(k.st));
      put_u16(play::player(k.p) + 0xB4, k.counter);
    }
    const size_t n = printf.count();
    status_display_draw_texts(&c, k.p);
    ASSERT_EQ(printf.count() - n, k.drawn ? 2u : 0u);
    if (!k.drawn) continue;
    EXPECT_EQ(lines, (std::vector<std::string>{"N%d", "HITS"}));
    const FakeCall& a = printf.call(n);
    const FakeCall& b = printf.call(n + 1);
    EXPECT_EQ(a.arg(0), 4u);
    EXPECT_EQ(a.arg(1), 0xFFFFFFFFu);
    EXPECT_EQ(a.arg(4), k.counter);
    EXPECT_EQ(a.farg(0), k.x);
    EXPECT_EQ(b.farg(0), k.x);
    EXPECT_EQ(a.farg(1), 400.0);
    EXPECT_EQ(b.farg(1), 420.0);
  }
}
