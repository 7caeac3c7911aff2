/*
 * Tests the load, frame and release functions of four pages in emulated guest memory, with the
 * texture, quad and text calls replaced by fakes. The fixture writes the block, the view size and
 * the page constants. A frame test then sets the stored command, timer and texture words of one
 * page state, runs a frame, and compares the queued quads and the timer left behind. A test that
 * needs a particular rate or position writes it after SetUp, which fills the whole constant table.
 * Floats are compared exactly, so the order of single-precision roundings is part of what is
 * checked.
 */
#include "game/scenes/page_set.h"

#include <map>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/game_record.h"
#include "game/flow/view_setup.h"
#include "game/scenes/page_set_loader.h"
#include "game/system/clock.h"
#include "game/system/resource_records.h"
#include "game/text/screen_text.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
namespace ps = scenes::page_state;
namespace psb = scenes::page_set_block;
namespace mr = sys::media_record;
using namespace scenes;

// The page functions take the entry's address, while the tests read and write the state that
// starts 0x0C bytes into it.
constexpr uint32_t kBlock = 0x80500000u, kEntry = 0x80501000u, kState = kEntry + 0x0C;

// One queued quad: the target rectangle, the texture handle, the source rectangle and the grey
// level, in the order the arguments arrive. The cases rely on that order in their brace lists.
struct Quad {
  int32_t x, y, w, h, tex, sx, sy, sw, sh;
  uint32_t grey;
  bool operator==(const Quad&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Quad& q) {
  return o << "{" << q.x << "," << q.y << "," << q.w << "," << q.h << " tex " << q.tex << " src "
           << q.sx << "," << q.sy << "," << q.sw << "," << q.sh << " grey " << q.grey << "}";
}

// Everything the pages call: texture loads by name, sizes by handle, the quads they queue.
class PageSetTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_u32(kPageSetBlock, kBlock);
    mem_fill(kBlock, 0, psb::kSize);
    put_str(kBlock + psb::kNamePrefix, "pre/");
    // 64 bytes cover the entry's first 12 bytes and the start of the state, so a test begins with
    // no command, timer 0 and no textures.
    mem_fill(kEntry, 0, 64);
    // Page floats: C0 = 0 and distinct small values.
    const float values[] = {0.0f,   3.0f,   0.25f,  0.5f,   0,     0,     2.0f,
                            0.5f,   40.0f,  1.0f,   4.0f,   20.0f, 0.25f, 0.5f,
                            10.0f,  1.0f,   255.0f, 401.0f, 0.5f,  16.0f, 213.0f,
                            200.0f, 100.0f, 3.0f,   0.125f, 0.75f, 0.0f,  200.0f};
    // The table is written as consecutive floats from C0. Tests later overwrite single entries by
    // name, so a new value belongs at the end or the ones after it shift.
    for (uint32_t i = 0; i < std::size(values); ++i) put_f32(kImgPageC0 + 4 * i, values[i]);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_str(kImgSuffixBackdrop, "back.tpl");
    put_str(kImgSuffixOverlay, "over.tpl");
    put_str(kImgSuffixRoll, "roll.tpl");
    put_str(kImgSuffixLogo, "logo.tpl");
    put_str(kImgSuffixStrip, "strip.tpl");
    put_str(kImgSuffixPanel, "panel.tpl");
    put_str(kImgFmtCaption, "%scap.tpl");
    put_str(kImgFmtCaptionRow, "%scap%d.tpl");
    // Logs the name and the three arguments after it, then answers with the handle registered for
    // that name. An unregistered name gives 0, which the frame functions treat as no texture.
    load.body([this](Ctx* k) {
      std::string n = get_str(k->r[3]);
      loads.push_back({n, k->r[4], k->r[5], k->r[6]});
      auto it = handles.find(n);
      k->r[3] = it == handles.end() ? 0 : it->second;
    });
    width.body([this](Ctx* k) { k->r[3] = sizes[k->r[3]].first; });
    height.body([this](Ctx* k) { k->r[3] = sizes[k->r[3]].second; });
    // The first eight integer arguments come in r3 to r10. The rest lie on the guest stack from sp
    // + 8: source height, grey, then the blend byte. The float angle is in f1.
    add.body([this](Ctx* k) {
      const uint32_t sp = k->r[1];
      quads.push_back({int32_t(k->r[3]), int32_t(k->r[4]), int32_t(k->r[5]), int32_t(k->r[6]),
                       int32_t(k->r[7]), int32_t(k->r[8]), int32_t(k->r[9]), int32_t(k->r[10]),
                       int32_t(R32(sp + 8)), R32(sp + 12)});
      // These two checks sit in the fake, so they apply to each quad queued in any of the tests.
      EXPECT_EQ(R32(sp + 16), 0u) << "blend byte";
      EXPECT_EQ(k->f[1][0], 0.0) << "the angle is C0";
      k->r[3] = 1;
    });
  }
  struct Load {
    std::string name;
    uint32_t mode, option, flag;
    bool operator==(const Load&) const = default;
  };
  // Runs one frame of a page. A command of 0 means that nothing new is asked and the stored
  // command stays in force; step is the frame time, passed in f1.
  void frame(uint32_t fn, uint32_t command, float step) {
    c.r[3] = kEntry;
    c.r[4] = command;
    c.f[1][0] = step;
    call<void>(&c, fn, kEntry, command);
  }
  float timer() { return RF32(kState + ps::kTimer); }

  // Texture name to handle, used by the load fake.
  std::map<std::string, uint32_t> handles;
  // Handle to width and height. An unlisted handle is inserted with size 0 x 0 instead of failing,
  // so a test must list the ones it draws.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> sizes;
  std::vector<Load> loads;
  std::vector<Quad> quads;
  Fake load{draw2d::texture_load};
  // The function names are crossed with what they return here. Pairing the fakes by name instead
  // would swap source width and height in the expected quads.
  Fake width{draw2d::texture_height};  // 0x80037D50: the width
  Fake height{draw2d::texture_width};  // 0x80037DEC: the height
  Fake add{draw2d::quad2d_add_colour};
  Fake release{draw2d::texture_release};
};

TEST_F(PageSetTest, LoadsNameTheirPicturesAfterThePrefix) {
  // The handles all differ, so a picture stored in the wrong word shows up.
  handles = {{"pre/back.tpl", 3},  {"pre/over.tpl", 4},  {"pre/roll.tpl", 5}, {"pre/logo.tpl", 6},
             {"pre/strip.tpl", 7}, {"pre/panel.tpl", 8}, {"pre/cap.tpl", 9},  {"pre/cap2.tpl", 10}};
  Fake rnd{crt::rand};
  // 7 is not a multiple of ten, so the ticker load keeps to its regular text and draws a single
  // random number.
  rnd.returns(7);
  struct Case {
    uint32_t fn;
    int32_t row;
    std::vector<Load> loads;
    std::vector<uint32_t> words;  // +8, +12
  };
  const Case cases[] = {
      {page_backdrop_load, 0, {{"pre/back.tpl", 0, 2, 0}, {"pre/over.tpl", 0, 2, 0}}, {3, 4}},
      {page_roll_load, 0, {{"pre/roll.tpl", 0, 2, 0}}, {5, 0}},
      {page_ticker_load, 0, {{"pre/logo.tpl", 0, 0, 0}, {"pre/strip.tpl", 0, 0, 0}}, {6, 7}},
      {page_panel_load, 0, {{"pre/panel.tpl", 0, 0, 0}, {"pre/cap.tpl", 0, 0, 0}}, {8, 9}},
      {page_panel_load, 2, {{"pre/panel.tpl", 0, 0, 0}, {"pre/cap2.tpl", 0, 0, 0}}, {8, 10}},
  };
  for (const Case& k : cases) {
    loads.clear();
    // Filling with 0xEE instead of 0 makes the load prove that it writes the texture words and the
    // timer itself.
    mem_fill(kEntry, 0xEE, 64);
    // Both places get the same row: 0 selects the caption without a number, 2 selects cap2.tpl.
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, uint32_t(k.row));
    put_u8(kBlock + psb::kVariant, uint8_t(k.row));
    call<void>(&c, k.fn, kEntry);
    EXPECT_EQ(loads, k.loads) << std::hex << k.fn;
    EXPECT_EQ(R32(kState + ps::kTexture0), k.words[0]);
    // A 0 here means that the second word is not checked, as for the roll page, which loads one
    // picture.
    if (k.words[1] != 0) {
      EXPECT_EQ(R32(kState + ps::kTexture1), k.words[1]);
    }
    EXPECT_EQ(timer(), 0.0f) << "C0";
  }
}

// The low 15 bits of the first random number decide: a multiple of ten takes an alternative text,
// picked by a second number. 0x8000 + 20 counts as 20 and so qualifies, though 32788 itself is no
// multiple of ten. Otherwise the text is at 64 x row + 192 x column, so row 1, column 2 gives 64 +
// 384 = 448. The alternatives ignore row and column: a second number of 0 gives +64, while 1 and 3
// give +128.
TEST_F(PageSetTest, TickerTextOneTimeInTenIsAnAlternative) {
  struct Case {
    std::vector<uint32_t> rands;
    int32_t column, row;
    uint32_t text;
  };
  const Case cases[] = {
      {{30, 1}, 2, 1, kImgTickerTexts + 128},
      {{30, 0}, 2, 1, kImgTickerTexts + 64},
      {{31}, 2, 1, kImgTickerTexts + 64 * 1 + 192 * 2},
      {{0x8000 + 20, 3}, 1, 0, kImgTickerTexts + 128},
      {{5}, 0, 0, kImgTickerTexts},
  };
  for (const Case& k : cases) {
    size_t n = 0;
    // at() throws if the load draws more numbers than the case lists; the comparison of n below
    // catches one that draws fewer.
    Fake rnd{crt::rand, [&](Ctx* x) { x->r[3] = k.rands.at(n++); }};
    put_u32(flow::kGameRecord + flow::game_record::kSelectorA, uint32_t(k.column));
    put_u32(flow::kGameRecord + flow::game_record::kSelectorB, uint32_t(k.row));
    // A leftover command, which the load must clear so that the page waits again.
    put_u16(kState + ps::kCommand, 9);
    page_ticker_load(&c, kEntry);
    // This word holds the guest address of the text, not a texture handle.
    EXPECT_EQ(R32(kState + ps::kTexture5), k.text) << k.rands[0];
    EXPECT_EQ(n, k.rands.size());
    EXPECT_EQ(R16(kState + ps::kCommand), 0u);
  }
}

TEST_F(PageSetTest, PagesZeroOneThreeWaitForTheirFirstCommand) {
  Fake print{text::screen_printf};
  for (uint32_t fn :
       {uint32_t(page_backdrop_frame), uint32_t(page_roll_frame), uint32_t(page_ticker_frame)}) {
    // The three functions share one state, so it is cleared before each takes its turn.
    mem_fill(kState, 0, ps::kSize);
    put_u32(kState + ps::kTexture0, 3);
    put_u32(kState + ps::kTexture1, 4);
    sizes[3] = {100, 1000};
    sizes[4] = {100, 1000};
    quads.clear();
    frame(fn, 0, 1.0f);
    EXPECT_TRUE(quads.empty()) << std::hex << fn;
    EXPECT_EQ(timer(), 0.0f) << "the timer waits too";
    // The first nonzero command is stored and the page draws in that same frame.
    frame(fn, 7, 1.0f);
    EXPECT_FALSE(quads.empty());
    EXPECT_EQ(R16(kState + ps::kCommand), 7u);
    frame(fn, 0, 1.0f);
    EXPECT_EQ(R16(kState + ps::kCommand), 7u) << "stays shown";
    // A later nonzero command replaces the stored one while the timer runs on, unlike on the panel
    // page, where commands 1 and 2 restart it.
    frame(fn, 2, 1.0f);
    EXPECT_EQ(R16(kState + ps::kCommand), 2u);
    EXPECT_NE(timer(), 0.0f) << "a command does not reset the timer";
  }
}

// The timer is the scroll position in texels and grows by speed x step. The overlay is drawn at
// the new position before the wrap is applied: from 50, 0.5 x 10 gives 55, which is drawn as 55
// and stored as 55 - 50 = 5. A position equal to the width, 50, is not wrapped yet. The source x
// drops the fraction, so 57.5 draws as 57 and leaves 7.5.
TEST_F(PageSetTest, BackdropOverlayScrollsAndWrapsPastItsWidth) {
  put_f32(kImgPageOverlaySpeed, 10.0f);
  put_u32(kState + ps::kTexture0, 3);
  put_u32(kState + ps::kTexture1, 4);
  sizes[3] = {320, 240};
  sizes[4] = {50, 60};
  // The command is stored directly, so the frames below can pass 0 and still draw.
  put_u16(kState + ps::kCommand, 1);
  struct Case {
    float before, step, after;
    int32_t sx;
  };
  for (const Case& k : {Case{0, 2.5f, 25, 25}, Case{45, 0.5f, 50, 50}, Case{50, 0.5f, 5, 55},
                        Case{0, 5.75f, 7.5f, 57}}) {
    quads.clear();
    put_f32(kState + ps::kTimer, k.before);
    frame(page_backdrop_frame, 0, k.step);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0], (Quad{0, 0, 640, 432, 3, 0, 0, 320, 240, 255}));
    EXPECT_EQ(quads[1], (Quad{0, 0, 640, 432, 4, k.sx, 0, 50, 60, 102}));
    EXPECT_EQ(timer(), k.after) << k.before;
  }
  // Without the backdrop only the overlay; without either nothing.
  put_u32(kState + ps::kTexture0, 0);
  quads.clear();
  frame(page_backdrop_frame, 0, 0.0f);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].tex, 4);
  put_u32(kState + ps::kTexture1, 0);
  frame(page_backdrop_frame, 0, 0.0f);
  // The list was not cleared after the previous frame, so a size still at 1 means that nothing was
  // added.
  EXPECT_EQ(quads.size(), 1u);
}

// Here the wrap comes before the draw, the reverse of the overlay: from 250, 0.75 x 100 gives 325,
// and both the timer and the source y become 25. A position equal to the height, 300, stays. The
// source height is the view's 480 even though the picture is 300 tall.
TEST_F(PageSetTest, RollScrollsThroughItsHeightWithAViewTallWindow) {
  put_f32(kImgPageRollSpeed, 100.0f);
  // 0.175 x 640 and 0.35 x 640 are just short of 112 and 224, which they round to in single.
  put_f32(kImgPageRollLeft, 0.175f);
  put_f32(kImgPageRollWidth, 0.35f);
  put_u32(kState + ps::kTexture0, 5);
  sizes[5] = {128, 300};
  put_u16(kState + ps::kCommand, 1);
  struct Case {
    float before, step, after;
  };
  // 100 x 2.3 rounds to 230 before 0.1 is added.
  for (const Case& k : {Case{0, 1.5f, 150}, Case{250, 0.5f, 300}, Case{250, 0.75f, 25},
                        Case{0.1f, 2.3f, 0x1.cc3334p+7f}}) {
    quads.clear();
    put_f32(kState + ps::kTimer, k.before);
    frame(page_roll_frame, 0, k.step);
    EXPECT_EQ(timer(), k.after);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (Quad{112, 0, 224, 432, 5, 0, int32_t(k.after), 128, 480, 255}));
  }
}

TEST_F(PageSetTest, TickerDrawsLogoStripAndAPulsingText) {
  Fake print{text::screen_printf};
  // Does the conversion on the host: the float comes in f1 and the truncated integer goes back in
  // r3.
  Fake cvt{crt::__cvt_fp2unsigned, [](Ctx* k) { k->r[3] = uint32_t(k->f[1][0]); }};
  // 0.175 x 640 and 0.7 x 640 are just short of 112 and 448, which they round to in single.
  put_f32(kImgPageStripLeft, 0.175f);
  put_f32(kImgPageStripWidth, 0.7f);
  put_f32(kImgPageZoomRate, 0.5f);  // pulse rate
  put_f32(kImgPageHalf, 0.5f);      // half period; also the text's speed
  put_f32(kImgPagePulseRange, 200.0f);
  put_f32(kImgPagePulseBase, 20.0f);
  put_f32(kImgPageOne, 1.0f);
  put_f32(kImgPageSettleRate, 0.75f);
  put_u32(kState + ps::kTexture0, 6);
  put_u32(kState + ps::kTexture1, 7);
  put_u32(kState + ps::kTexture5, 0x80502000u);
  sizes[6] = {64, 32};
  sizes[7] = {512, 24};
  struct Case {
    float t;     // after the step
    uint32_t g;  // grey level
  };
  // p = t / 2: fraction f; rising 200 f + 20 below 0.5, else falling 200 (1 - f) + 20. Each
  // product rounds to single before its sum: at 2.55 (rising) and 1.45 (falling) the level is
  // 75, with the product in double 74; at 2/3 the text's x is 640 x single(1 - t / 2).
  for (const Case& k : {Case{0.5f, 70}, Case{1.5f, 70}, Case{2.5f, 70}, Case{0.25f, 45},
                        Case{1.0f, 120}, Case{2.55f, 75}, Case{1.45f, 75}, Case{2.0f / 3, 86}}) {
    quads.clear();
    put_u16(kState + ps::kCommand, 1);
    // The frame adds its step before it draws, so starting 0.25 early puts the drawing at t.
    put_f32(kState + ps::kTimer, k.t - 0.25f);
    frame(page_ticker_frame, 0, 0.25f);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0], (Quad{10, 10, 100, 50, 6, 0, 0, 64, 32, 255}));
    EXPECT_EQ(quads[1], (Quad{112, 368, 448, 24, 7, 0, 0, 512, 24, 255}));
    const FakeCall& p = print.calls().back();
    EXPECT_EQ(p.arg(0), 4u);
    // The grey level fills all four colour bytes: 70 is 0x46, giving 0x46464646.
    EXPECT_EQ(p.arg(1), k.g * 0x01010101u) << k.t;
    EXPECT_EQ(p.arg(2), 0u);
    EXPECT_EQ(p.arg(3), 0x80502000u);
    // The text moves left and does not wrap with the pulse: at t = 0.5 it is at 480, at t = 2.5 at
    // -160, left of the view.
    EXPECT_EQ(float(p.farg(0)), (1.0f - k.t * 0.5f) * 640.0f);
    EXPECT_EQ(float(p.farg(1)), 360.0f);
    EXPECT_EQ(float(p.farg(2)), 1.0f);
    EXPECT_EQ(float(p.farg(3)), 0.0f);
  }
  // A half period that is not half the period: a fraction equal to it is on the falling side,
  // 200 (1 - 0.25) + 20, where the rising side would give 70.
  put_f32(kImgPageHalf, 0.25f);
  put_f32(kState + ps::kTimer, 0.25f);
  // The timer reaches 0.5, so the pulse fraction is 0.5 x 0.5 = 0.25, equal to the new half
  // period. The same constant is the text's speed, hence x = (1 - 0.5 x 0.25) x 640 = 560.
  frame(page_ticker_frame, 0, 0.25f);
  EXPECT_EQ(print.calls().back().arg(1), 170u * 0x01010101u);
  EXPECT_EQ(float(print.calls().back().farg(0)), 560.0f);
}

// Command 1 starts a slide that lasts until the timer reaches 1; then the panel rests at 384,
// where its 256 width ends at the view's right edge of 640. From there the caption's grey is 200 x
// (t - 1), and 255 once t reaches 2.
TEST_F(PageSetTest, PanelSlidesInOnCommandOneThenFadesItsCaption) {
  put_f32(kImgPageSettleScale, 60.0f);
  put_f32(kImgPagePanelRest, 10.0f);
  put_f32(kImgPageOne, 1.0f);
  put_f32(kImgPageCaptionFadeEnd, 2.0f);
  put_f32(kImgPageFadeRate, 200.0f);
  put_u32(kState + ps::kTexture0, 8);
  put_u32(kState + ps::kTexture1, 9);
  sizes[8] = {256, 128};
  sizes[9] = {200, 100};
  // Command 2 restarts the timer but draws nothing.
  put_f32(kState + ps::kTimer, 5.0f);
  // The step of a command frame is not added: the timer goes from 5 to 0, not to 0.5.
  frame(page_panel_frame, 2, 0.5f);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(timer(), 0.0f);
  frame(page_panel_frame, 0, 0.5f);
  EXPECT_TRUE(quads.empty());
  EXPECT_EQ(timer(), 0.5f) << "the timer runs";
  struct Case {
    uint32_t command;
    float step;
    std::vector<Quad> quads;
  };
  const Quad rest{384, 245, 256, 160, 8, 0, 0, 256, 128, 255};
  // The caption covers the same rectangle as the panel and is queued after it, with its own source
  // size.
  auto caption = [](uint32_t g) { return Quad{384, 245, 256, 160, 9, 0, 0, 200, 100, g}; };
  // The cases form one run, each starting from the timer its predecessor left: 0, 0.5, 1, 1.5,
  // 1.9, 2, 2.5, then a restart and 2/3. Inserting or reordering a case changes those after it.
  const Case cases[] = {
      {1, 0, {{700, 245, 256, 160, 8, 0, 0, 256, 128, 255}}},  // x = 700 - 690 t
      {0, 0.5f, {{355, 245, 256, 160, 8, 0, 0, 256, 128, 255}}},
      {0, 0.5f, {rest, caption(0)}},  // exactly c434: at rest, caption grey 0
      {0, 0.5f, {rest, caption(100)}},
      {0, 0.4f, {rest, caption(180)}},  // 200 x 0.9 is 179.999995, 180 in single
      {0, 0.1f, {rest, caption(255)}},  // 1.9 + 0.1 is 2 exactly: the fade's end is opaque
      {0, 0.5f, {rest, caption(255)}},
      {1, 0.25f, {{700, 245, 256, 160, 8, 0, 0, 256, 128, 255}}},     // restarts
      {0, 2.0f / 3, {{240, 245, 256, 160, 8, 0, 0, 256, 128, 255}}},  // 690 t rounds to 460
  };
  for (const Case& k : cases) {
    quads.clear();
    frame(page_panel_frame, k.command, k.step);
    EXPECT_EQ(quads, k.quads) << timer();
  }
  put_u32(kState + ps::kTexture0, 0);
  quads.clear();
  frame(page_panel_frame, 1, 0.0f);
  EXPECT_TRUE(quads.empty()) << "no panel: nothing";
}

TEST_F(PageSetTest, ReleaseTexturesReleasesEachSetWordInOrder) {
  // The stopwatch word after the six is not a handle.
  put_words(kState + ps::kTexture0, {3, 0, 5, 0, 0, 0x80502000u, 0x99});
  page_release_textures(&c, kEntry);
  // Three of the six words are nonzero; zeros are skipped, and 0x99 in the seventh must not reach
  // the release call.
  ASSERT_EQ(release.count(), 2u + 1u);
  EXPECT_EQ(release.call(0).arg(0), 3u);
  EXPECT_EQ(release.call(1).arg(0), 5u);
  EXPECT_EQ(release.call(2).arg(0), 0x80502000u) << "the ticker's text word goes too";
  // A released word keeps its old value, so a nonzero word alone does not show that the texture is
  // still loaded.
  EXPECT_EQ(R32(kState + ps::kTexture0), 3u) << "not cleared";
}
}  // namespace
