// The ranking board and its rows, checked against the board as its documents lay it out: the
// rows of name_record_block by their documented addressing and fields, and every position and
// size worked out here from the documented formulas. Each of the board's constants gets its own
// value, so a constant taken in place of another changes a result.
#include "game/draw2d/ranking_board.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/definitions/results_grades.h"
#include "game/draw2d/draw2d_list.h"
#include "game/draw2d/screen_lists.h"
#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/vector_ops.h"
#include "game/pools/bonus_graders.h"
#include "game/pools/shared_utilities.h"
#include "game/text/screen_text.h"
#include "runtime/irq.h"
#include "tests/game/draw2d/screen_heap_fakes.h"

namespace {
using namespace draw2d_test;

constexpr uint32_t kPanel = 0x80650000, kText = 0x80600000, kRec = 0x80600100;
constexpr float W = 640, H = 480;

// The board's constants c(0x8038A2xx), named by their addresses (c2A4 is
// c(0x8038A2A4)). All exact in single precision, and so are the products below; the tests of
// the rounding order write values of their own that round apart in single.
constexpr float c280 = 0, c284 = 100, c298 = 0.75f, c29C = 0.3125f, c2A0 = 0.5f, c2A4 = 0.625f,
                c2A8 = 0.125f, c2AC = -0.0625f, c2B0 = 1, c2B4 = 0.4375f, c2B8 = 1.25f,
                c2BC = 0.1875f, c2C0 = 3, c2C4 = 0.25f, c2C8 = 96, c2CC = 0.8125f, c2D0 = 0.34375f,
                c2D4 = 0.046875f, c2D8 = 0.53125f, c2DC = 200, c2E0 = 0.875f, c2E4 = 0.6875f,
                c2EC = 0.15625f, c2F0 = 0.21875f, c2F4 = 0.375f, c2F8 = 0.09375f, c308 = 0.140625f,
                c30C = 0.078125f, c310 = 0.59375f, c314 = 0.265625f, c318 = 60, c31C = -1,
                c320 = 0.015625f, c324 = 0.234375f, c328 = 0.46875f, c32C = 0.734375f, c330 = 1.5f,
                c334 = 0.5625f, c338 = 0.0546875f, c33C = 0.109375f, c340 = 0.03125f,
                c344 = 0.203125f, c348 = 0.171875f, c34C = 0.296875f, c350 = 0.1328125f,
                c354 = 0.1171875f, c358 = 0.1484375f, c35C = 0.90625f, c360 = 0.3203125f,
                c364 = 0.0234375f, c368 = 0.2421875f;
// Each constant at its declared name (the names' addresses are 0x8038A2xx).
const std::pair<uint32_t, float> kConstants[] = {
    {draw2d::kImgBoardZero, c280},         {draw2d::kImgBoardRatioScale, c284},
    {draw2d::kImgBoardLowerAdvance, c298}, {draw2d::kImgBoardBand3T0, c29C},
    {draw2d::kImgBoardHalf, c2A0},         {draw2d::kImgBoardRowW, c2A4},
    {draw2d::kImgBoardRowH, c2A8},         {draw2d::kImgBoardRowMinTop, c2AC},
    {draw2d::kImgBoardOne, c2B0},          {draw2d::kImgBoardTextRow, c2B4},
    {draw2d::kImgBoardTextScale, c2B8},    {draw2d::kImgBoardRankX, c2BC},
    {draw2d::kImgBoardRankLift, c2C0},     {draw2d::kImgBoardNameX, c2C4},
    {draw2d::kImgBoardNameMaxW, c2C8},     {draw2d::kImgBoardValueX, c2CC},
    {draw2d::kImgBoardValueY, c2D0},       {draw2d::kImgBoardDigitW, c2D4},
    {draw2d::kImgBoardDigitH, c2D8},       {draw2d::kImgBoardWideValueScale, c2DC},
    {draw2d::kImgBoardValueScale, c2E0},   {draw2d::kImgBoardRatioX, c2E4},
    {draw2d::kImgBoardMarkX, c2EC},        {draw2d::kImgBoardMarkY, c2F0},
    {draw2d::kImgBoardMarkSide, c2F4},     {draw2d::kImgBoardMarkInset, c2F8},
    {draw2d::kImgBoardBandEdge, c308},     {draw2d::kImgBoardBandH, c30C},
    {draw2d::kImgBoardBandT1, c310},       {draw2d::kImgBoardFirstRowY, c314},
    {draw2d::kImgBoardSlideDiv, c318},     {draw2d::kImgBoardSlideScale, c31C},
    {draw2d::kImgBoardBand1T0, c320},      {draw2d::kImgBoardBand1T1, c324},
    {draw2d::kImgBoardBandLowH, c328},     {draw2d::kImgBoardBandLowT1, c32C},
    {draw2d::kImgBoardTitleScale, c330},   {draw2d::kImgBoardTitleShare, c334},
    {draw2d::kImgBoardTitleY, c338},       {draw2d::kImgBoardPlateY, c33C},
    {draw2d::kImgBoardPlateYMin, c340},    {draw2d::kImgBoardPlateX, c344},
    {draw2d::kImgBoardPlateY1, c348},      {draw2d::kImgBoardEmblemY, c34C},
    {draw2d::kImgBoardEmblemX, c350},      {draw2d::kImgBoardEmblemW, c354},
    {draw2d::kImgBoardEmblemH, c358},      {draw2d::kImgBoardEmblemS1, c35C},
    {draw2d::kImgBoardLabelY, c360},       {draw2d::kImgBoardLabelYMin, c364},
    {draw2d::kImgBoardLabelW, c368},
};

// The slots' texture names in slot order: the labels of categories 2, 0, 3 and 1, the emblem,
// the two plates, the background, the title plate, the digit strip, the mark.
const uint32_t kSlotNames[11] = {draw2d::kImgPanelNameLabelCat2,   draw2d::kImgPanelNameLabelCat0,
                                 draw2d::kImgPanelNameLabelCat3,   draw2d::kImgPanelNameLabelCat1,
                                 draw2d::kImgPanelNameEmblem,      draw2d::kImgPanelNamePlate,
                                 draw2d::kImgPanelNamePlateMarked, draw2d::kImgPanelNameBackground,
                                 draw2d::kImgPanelNameTitle,       draw2d::kImgPanelNameDigits,
                                 draw2d::kImgPanelNameMark};
// Handles of a full panel: slot i holds 100 + i.
constexpr uint32_t kLabelCat2 = 100, kLabelCat0 = 101, kLabelCat3 = 102, kLabelCat1 = 103,
                   kEmblem = 104, kPlate = 105, kPlateMarked = 106, kBackground = 107,
                   kTitlePlate = 108, kDigits = 109, kMark = 110;

// Row r of category c of table t, as the game addresses it.
uint32_t row_addr(uint32_t t, uint32_t cat, uint32_t r) {
  return draw2d::kNameRecordBlock + 2880 * t + 720 * cat + 72 * r;
}
// Fields of a row (documented offsets).
constexpr uint32_t kMarker = 8, kScore = 12, kCounterA = 16, kCounterB = 20, kValue1 = 24,
                   kHits0 = 32, kHits1 = 34, kHits2 = 36, kValue3 = 38, kMarks = 52;

std::string format_f(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  return buf;
}

// A quad2d call as received, with its stack words.
struct Quad {
  uint32_t r[8];
  double f[8];
  uint32_t stack[3];
  float stack_f(int i) const { return std::bit_cast<float>(stack[i]); }
};
// A quad2d_add_b in its argument order: handle, colour, blend, x, y, width, height, then the
// source rectangle, and the rotation on the stack.
struct QuadB {
  uint32_t handle, colour, blend;
  float x, y, w, h, s0, t0, s1, t1, rotation;
};
void expect_quad_b(const Quad& q, const QuadB& want) {
  EXPECT_EQ(q.r[0], want.handle);
  EXPECT_EQ(q.r[1], want.colour);
  EXPECT_EQ(q.r[2], want.blend);
  const float f[8] = {want.x, want.y, want.w, want.h, want.s0, want.t0, want.s1, want.t1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(q.f[i], double(f[i])) << "f" << i + 1;
  EXPECT_EQ(q.stack_f(0), want.rotation);
}

class RankingBoardTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (auto [a, v] : kConstants) put_f32(a, v);
    put_f32(flow::kViewWidth, W);
    put_f32(flow::kViewHeight, H);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_str(draw2d::kImgPanelTitleGroup0, "GROUP0");
    put_str(draw2d::kImgPanelTitleGroup1, "GROUP1");
    put_str(draw2d::kImgPanelTitleGroup2, "GROUP2");
    put_str(draw2d::kImgPanelTitleGroup3, "GROUP3");
    put_str(draw2d::kImgPanelTitleFinal, "FINAL");
    put_str(draw2d::kImgPanelSeparator, "-");
    // Stage names: 16 bytes each, three per group.
    for (uint32_t g = 0; g < 4; ++g)
      for (uint32_t s = 0; s < 3; ++s)
        put_str(draw2d::kImgStageNames + 48 * g + 16 * s,
                "S" + std::to_string(g) + std::to_string(s));
    put_str(draw2d::kImgPanelFmtInt, "%d");
    put_str(draw2d::kImgPanelFmtFloat, "%f");
    put_str(draw2d::kImgPanelFmtChar, "%c");

    for (Fake* f : {&quad_b, &quad_i, &quad_colour})
      f->body([this, f](Ctx* c) {
        Quad q;
        for (int i = 0; i < 8; ++i) q.r[i] = c->r[3 + i], q.f[i] = c->f[1 + i][0];
        for (int i = 0; i < 3; ++i) q.stack[i] = R32(c->r[1] + 8 + 4 * i);
        (f == &quad_b ? quads_b : f == &quad_i ? quads_i : quads_colour).push_back(q);
      });
    width.body([this](Ctx* c) { c->r[3] = uint32_t(text_width(get_str(c->r[3]))); });
    // The documented classification of a table index.
    classify.body([](Ctx* c) {
      uint32_t t = c->r[3] & 0xFF;
      put_u8(c->r[4], t == 10);
      put_u8(c->r[5], t == 0 ? 0 : t == 10 ? 255 : (t - 1) / 3 + 1);
      put_u8(c->r[6], t == 0 || t == 10 ? 255 : (t - 1) % 3);
    });
    font_a.returns_float(20.0);
    font_b.returns_float(6.0);
    font_c.body([](Ctx* c) { c->r[3] = c->r[3] == '_' ? 5 : 10; });
  }
  void make_panel(std::vector<uint32_t> handles) {
    put_u32(draw2d::kTexturePanelInstance, kPanel);
    for (uint32_t i = 0; i < 11; ++i) put_u32(kPanel + 4 * i, i < handles.size() ? handles[i] : 0);
  }
  void all_slots() { make_panel({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}); }
  void draw(uint32_t table, int32_t cat, uint32_t row, uint32_t time, uint32_t slide, float s) {
    draw2d::texture_panel_draw(&c, table, cat, row, time, slide, s);
  }

  std::function<int(const std::string&)> text_width = [](const std::string& s) {
    return int(10 * s.size());
  };
  HeapFakes heap;
  std::vector<Quad> quads_b, quads_i, quads_colour;
  Fake load{draw2d::texture_load}, release{draw2d::texture_release}, tex_h{draw2d::texture_height},
      tex_w{draw2d::texture_width};
  Fake quad_b{draw2d::quad2d_add_b}, quad_i{draw2d::quad2d_add},
      quad_colour{draw2d::quad2d_add_colour}, composite{draw2d::quad2d_add_composite},
      flush{draw2d::draw2d_flush}, overlay{draw2d::overlay2d_draw},
      screen_quad{draw2d::screen_quad_add};
  Fake printf_{text::screen_printf}, width{text::screen_text_width},
      font_a{text::screen_font_get_a}, font_b{text::screen_font_get_b},
      font_c{text::screen_font_get_c}, classify{pools::grid_cell_from_code},
      rgb{math::colour_from_rgb_bytes};
};

TEST_F(RankingBoardTest, CreateLoadsElevenSlotsOnce) {
  uint32_t n = 0;
  load.body([&](Ctx* c) { c->r[3] = n == 3 ? 0 : 40 + n, ++n; });
  EXPECT_EQ(draw2d::texture_panel_create(&c), 1);
  uint32_t p = R32(draw2d::kTexturePanelInstance);
  EXPECT_EQ(heap.size_of(p), 44u);
  EXPECT_EQ(heap.category_of(p), 10u);
  ASSERT_EQ(load.count(), 11u);
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(load.call(i).arg(0), kSlotNames[i]);
    for (int a = 1; a < 4; ++a) EXPECT_EQ(load.call(i).arg(a), 0u);
    EXPECT_EQ(R32(p + 4 * i), i == 3 ? 0 : 40 + i);  // the result is stored unchecked
  }
  // A second create changes nothing.
  EXPECT_EQ(draw2d::texture_panel_create(&c), -1);
  EXPECT_EQ(R32(draw2d::kTexturePanelInstance), p);
  EXPECT_EQ(load.count(), 11u);
  EXPECT_EQ(heap.alloc.count(), 1u);
}

TEST_F(RankingBoardTest, CreateWithoutMemory) {
  heap.fail_at = 0;
  EXPECT_EQ(draw2d::texture_panel_create(&c), 0);
  EXPECT_EQ(R32(draw2d::kTexturePanelInstance), 0u);
  EXPECT_EQ(load.count(), 0u);
}

TEST_F(RankingBoardTest, DestroyReleasesNonZeroSlots) {
  draw2d::texture_panel_destroy(&c);  // no panel: nothing
  EXPECT_EQ(release.count() + heap.free.count(), 0u);
  make_panel({5, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9});
  put_u32(kPanel + 44, 12);  // the word past the eleven slots is none of them
  draw2d::texture_panel_destroy(&c);
  ASSERT_EQ(release.count(), 3u);
  EXPECT_EQ(release.call(0).arg(0), 5u);
  EXPECT_EQ(release.call(1).arg(0), 7u);
  EXPECT_EQ(release.call(2).arg(0), 9u);
  ASSERT_EQ(heap.free.count(), 1u);
  EXPECT_EQ(heap.free.call(0).arg(0), kPanel);
  EXPECT_EQ(heap.free.call(0).arg(1), 10u);
  EXPECT_EQ(R32(draw2d::kTexturePanelInstance), 0u);
}

TEST_F(RankingBoardTest, DestroyTakesInterruptsBetweenSlots) {
  make_panel({5, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9});
  std::vector<size_t> seen;  // releases done when the interrupt was taken
  post_irq([&](Ctx*) { seen.push_back(release.count()); });
  draw2d::texture_panel_destroy(&c);
  EXPECT_EQ(seen, (std::vector<size_t>{1}));
}

TEST_F(RankingBoardTest, DrawRefusesBadArguments) {
  Fake row(draw2d::texture_panel_row_draw);
  struct Case {
    bool panel;
    uint32_t table;
    int32_t cat;
  } cases[] = {{false, 0, 0}, {true, 11, 0}, {true, 0x10B, 0}, {true, 0, 4}, {true, 0, -1}};
  for (const Case& k : cases) {
    put_u32(draw2d::kTexturePanelInstance, 0);
    if (k.panel) all_slots();
    draw(k.table, k.cat, 255, 0, 0, -1);
  }
  EXPECT_TRUE(fake_call_order().empty());
  draw(0x100, 0, 255, 0, 0, -1);  // only the low byte of the table counts
  EXPECT_EQ(row.count(), 10u);
}

TEST_F(RankingBoardTest, ScrolledPastDrawsOnlyTheBackground) {
  Fake row(draw2d::texture_panel_row_draw);
  tex_h.returns(64);
  tex_w.returns(33);
  all_slots();
  draw(0, 0, 255, 0, 0, 0.5f);
  // quad2d_add_colour: (0, 0, Wi, Hi), slot 7, source (0, 0, texture_height), f1 c280; stack
  // half the texture_width, level 255, blend 0.
  ASSERT_EQ(quads_colour.size(), 1u);
  const Quad& q = quads_colour[0];
  EXPECT_EQ((std::vector<uint32_t>(q.r, q.r + 8)),
            (std::vector<uint32_t>{0, 0, 640, 480, kBackground, 0, 0, 64}));
  EXPECT_EQ(q.f[0], double(c280));
  EXPECT_EQ((std::vector<uint32_t>(q.stack, q.stack + 3)), (std::vector<uint32_t>{16, 255, 0}));
  EXPECT_EQ(row.count() + flush.count() + printf_.count() + quads_b.size(), 0u);
  // Without slot 7: nothing at all.
  put_u32(kPanel + 28, 0);
  draw(0, 0, 255, 0, 0, 0.5f);
  EXPECT_EQ(quads_colour.size(), 1u);
  // A scroll of exactly c280 is not past: the rows are drawn.
  draw(0, 0, 255, 0, 0, c280);
  EXPECT_EQ(row.count(), 10u);
  EXPECT_EQ(quads_colour.size(), 1u);
}

TEST_F(RankingBoardTest, RowsValuesAndHighlight) {
  std::vector<std::string> texts;
  Fake row(draw2d::texture_panel_row_draw, [&](Ctx* c) { texts.push_back(get_str(c->r[7])); });
  all_slots();
  // Table 4, category 1: the value column is the word +24 of each row.
  for (uint32_t r = 0; r < 10; ++r) {
    uint32_t a = row_addr(4, 1, r);
    put_u32(a + kValue1, 1000 - r);
    put_u32(a + kScore, 7);  // the other categories' columns stay out of the text
    put_u16(a + kValue3, 8);
    put_u8(a + kMarker, r == 2 ? 0xFF : 0);
  }
  struct Case {
    uint32_t time, slide;
    bool shown;
    uint32_t pulse;
  } cases[] = {{180, 0, true, 20}, {60, 1, true, 30}, {181, 0, false, 0}};
  put_u8(draw2d::kTexturePanelPulse, 5);
  const float s = -0.125f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    size_t base = row.count();
    texts.clear();
    draw(4, 1, 3, k.time, k.slide, s);
    ASSERT_EQ(row.count() - base, k.shown ? 10u : 9u);
    // d = time / c318, times c31C when sliding; the other rows have d = c280.
    float hl_d = float(k.time) / c318;
    if (k.slide) hl_d = hl_d * c31C;
    for (uint32_t i = 0; i < row.count() - base; ++i) {
      const FakeCall& rc = row.call(base + i);
      uint32_t r = k.shown || rc.arg(0) < 4 ? i : i + 1;
      bool hl = k.shown && r == 3;
      float y = c314 + s;
      for (uint32_t j = 0; j < r; ++j) y = y + c2A8;
      float d = hl ? hl_d : c280;
      EXPECT_EQ(rc.arg(0), r + 1);
      EXPECT_EQ(rc.arg(1), row_addr(4, 1, r));
      EXPECT_EQ(rc.arg(2), row_addr(4, 1, r));
      EXPECT_EQ(rc.arg(3), r == 2 ? 0xFFFFFFFFu : 0u);  // marker sign-extended
      EXPECT_EQ(rc.arg(5), 1u);
      EXPECT_EQ(rc.arg(6), hl ? k.pulse : 0u);
      EXPECT_EQ(rc.farg(0), double(W * (c2A0 + d)));
      EXPECT_EQ(rc.farg(1), double(H * y));
      EXPECT_EQ(rc.farg(2), double(c2B0));
      EXPECT_EQ(rc.farg(3), double(c2A0 + d));
      EXPECT_EQ(texts[i], std::to_string(1000 - r));
    }
  }
  EXPECT_EQ(R8(draw2d::kTexturePanelPulse), 15u);  // advanced once per drawn highlight
}

TEST_F(RankingBoardTest, ValueColumnsByCategory) {
  std::vector<std::string> texts;
  Fake row(draw2d::texture_panel_row_draw, [&](Ctx* c) { texts.push_back(get_str(c->r[7])); });
  all_slots();
  for (uint32_t cat = 0; cat < 4; ++cat)
    for (uint32_t r = 0; r < 10; ++r) {
      uint32_t a = row_addr(7, cat, r);
      put_u32(a + kScore, 100 + r);
      put_u32(a + kValue1, 200 + r);
      put_u16(a + kValue3, uint16_t(300 + r));
      put_u16(a + kValue3 + 2, 9);  // the next half-word is no part of the value
    }
  struct Case {
    int32_t cat;
    uint32_t first;
  } cases[] = {{0, 100}, {1, 200}, {3, 300}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cat);
    texts.clear();
    draw(7, k.cat, 255, 0, 0, -1);
    ASSERT_EQ(texts.size(), 10u);
    for (uint32_t r = 0; r < 10; ++r) EXPECT_EQ(texts[r], std::to_string(k.first + r)) << r;
    EXPECT_EQ(row.calls().back().arg(1), row_addr(7, uint32_t(k.cat), 9));
  }
}

TEST_F(RankingBoardTest, PulseWrapsAndFolds) {
  Fake row(draw2d::texture_panel_row_draw);
  all_slots();
  struct Case {
    uint8_t before, after;
    uint32_t p;
  } cases[] = {{0, 5, 10},    {120, 125, 250}, {122, 127, 254}, {123, 128, 254},
               {250, 255, 0}, {251, 0, 0},     {253, 2, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.before));
    put_u8(draw2d::kTexturePanelPulse, k.before);
    draw(0, 0, 0, 0, 0, -1);
    EXPECT_EQ(R8(draw2d::kTexturePanelPulse), k.after);
    EXPECT_EQ(row.call(row.count() - 10).arg(6), k.p);
    EXPECT_EQ(row.calls().back().arg(6), 0u);
  }
}

TEST_F(RankingBoardTest, CategoryTwoRatio) {
  std::vector<std::string> texts;
  Fake row(draw2d::texture_panel_row_draw, [&](Ctx* c) { texts.push_back(get_str(c->r[7])); });
  all_slots();
  // (u16 +32 + u16 +34 + u16 +36) * c284 / (u32 +16 - u32 +20), in single precision, when +16
  // is not 0 and +20 is below it; else c280.
  struct Case {
    uint32_t a, b;
    uint16_t h0, h1, h2;
    float ratio;
  } cases[] = {
      {10, 2, 1, 2, 3, float(6) * c284 / 8.0f},
      {0, 0, 1, 1, 1, c280},  // no shots
      {5, 5, 1, 1, 1, c280},  // B not below A
      {5, 9, 1, 1, 1, c280},
      {3, 0, 1, 1, 3, float(5) * c284 / 3.0f},  // 500 / 3: 5 x (100 / 3) would be 166.666656
      {3, 0, 1, 1, 1, float(3) * c284 / 3.0f},
  };
  for (uint32_t i = 0; i < 6; ++i) {
    uint32_t r = row_addr(0, 2, i);
    put_u32(r + kCounterA, cases[i].a);
    put_u32(r + kCounterB, cases[i].b);
    put_u16(r + kHits0, cases[i].h0);
    put_u16(r + kHits1, cases[i].h1);
    put_u16(r + kHits2, cases[i].h2);
  }
  draw(0, 2, 255, 0, 0, -1);
  ASSERT_EQ(texts.size(), 10u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(texts[i], format_f(double(cases[i].ratio))) << i;
  EXPECT_EQ(texts[2], "0.000000");
  EXPECT_EQ(texts[4], "166.666672");  // the single-precision quotient, printed as a double
  // With c284 100.3f the product 3 x c284 rounds to single before the quotient: 100.300011 (in
  // double 100.300003).
  put_f32(draw2d::kImgBoardRatioScale, 100.3f);
  texts.clear();
  draw(0, 2, 255, 0, 0, -1);
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[5], "100.300011");
}

TEST_F(RankingBoardTest, FlushOverlayThenBandsTitleEmblemLabel) {
  Fake row(draw2d::texture_panel_row_draw);
  tex_h.returns(64);
  tex_w.returns(32);
  all_slots();
  const float s = -1;
  draw(10, 3, 255, 0, 0, s);
  // Row quads are flushed with the rows before the decorations are queued.
  std::vector<uint32_t> order = fake_call_order();
  auto at = [&](uint32_t a) { return std::find(order.begin(), order.end(), a) - order.begin(); };
  EXPECT_LT(at(draw2d::texture_panel_row_draw), at(draw2d::draw2d_flush));
  EXPECT_EQ(at(draw2d::draw2d_flush) + 1, at(draw2d::overlay2d_draw));
  EXPECT_EQ(flush.call(0).arg(0), 0u);
  // Slot 7: the scrolling band, then the three bands; the emblem and the label.
  ASSERT_EQ(quads_b.size(), 6u);
  expect_quad_b(quads_b[0], {kBackground, 0xFFFFFFFF, 0, c280, c308 * H, W, c30C * H, c280,
                             c2A0 * (c308 - s), c2B0, c310, c280});
  expect_quad_b(quads_b[1], {kBackground, 0xFFFFFFFF, 0, c280, c280, W, c308 * H, c280, c320, c2B0,
                             c324, c280});
  expect_quad_b(quads_b[2], {kBackground, 0xA9A9A9A9, 0, c280, c308 * H, W, c328 * H, c280, c324,
                             c2B0, c32C, c280});
  expect_quad_b(quads_b[3], {kBackground, 0x54545454, 0, c280, c2D0 * H, W, c328 * H, c280, c29C,
                             c2B0, c32C, c280});
  // Title: final table, white, no stage name; printed with the title as the format.
  const FakeCall& title = printf_.calls().back();
  EXPECT_EQ(get_str(title.arg(3)), "FINAL");
  EXPECT_EQ(title.arg(0), 4u);
  EXPECT_EQ(title.arg(1), 0xFFFFFFFFu);
  EXPECT_EQ(title.arg(2), 21u);
  EXPECT_EQ(title.farg(0), double(c2A0 * W));
  EXPECT_EQ(title.farg(1), double(c338 * H));
  EXPECT_EQ(title.farg(2), double(c330));  // 50 wide: no scaling
  EXPECT_EQ(title.farg(3), double(c280));
  // Title plate: integer corners (c344 W, c33C H, c2CC W, c348 H), slot 8, source (0, 0,
  // texture_height), f1 c280; the stack: texture_width, the group colour, 0.
  ASSERT_EQ(quads_i.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>(quads_i[0].r, quads_i[0].r + 8)),
            (std::vector<uint32_t>{uint32_t(c344 * W), uint32_t(c33C * H), uint32_t(c2CC * W),
                                   uint32_t(c348 * H), kTitlePlate, 0, 0, 64}));
  EXPECT_EQ(quads_i[0].f[0], double(c280));
  EXPECT_EQ((std::vector<uint32_t>(quads_i[0].stack, quads_i[0].stack + 3)),
            (std::vector<uint32_t>{32, 0xFFFFFFFF, 0}));
  // Emblem (slot 4, additive) and the label of category 3 (slot 2).
  expect_quad_b(quads_b[4], {kEmblem, 0xFFFFFFFF, 1, c350 * W, (c34C - c33C) * H, c354 * W,
                             c358 * H, c328, c328, c35C, c35C, c280});
  expect_quad_b(quads_b[5], {kLabelCat3, 0xFFFFFFFF, 0, c2D0 * W, c360 * H, c368 * W, c2B4 * H,
                             c280, c280, c2B0, c2B0, c280});
}

TEST_F(RankingBoardTest, LabelsByCategory) {
  Fake row(draw2d::texture_panel_row_draw);
  all_slots();
  const uint32_t want[4] = {kLabelCat0, kLabelCat1, kLabelCat2, kLabelCat3};
  for (int32_t cat = 0; cat < 4; ++cat) {
    SCOPED_TRACE(cat);
    quads_b.clear();
    draw(0, cat, 255, 0, 0, -1);
    ASSERT_FALSE(quads_b.empty());
    EXPECT_EQ(quads_b.back().r[0], want[cat]);
  }
}

TEST_F(RankingBoardTest, DecorationsShowOnlyInsideTheirWindows) {
  Fake row(draw2d::texture_panel_row_draw);
  all_slots();
  // The title plate needs c340 <= c33C <= c2B0, the emblem c350 <= c34C <= c2B0, the label
  // c364 <= c360 <= c2B0.
  struct Case {
    uint32_t name;
    float value;
    bool plate, emblem, label;
  } cases[] = {
      {draw2d::kImgBoardPlateY, c340 - 0.0078125f, false, true, true},
      {draw2d::kImgBoardPlateY, c2B0 + 0.5f, false, true, true},
      {draw2d::kImgBoardEmblemY, c350 - 0.0078125f, true, false, true},
      {draw2d::kImgBoardEmblemY, c2B0 + 0.5f, true, false, true},
      {draw2d::kImgBoardLabelY, c364 - 0.0078125f, true, true, false},
      {draw2d::kImgBoardLabelY, c2B0, true, true, true},
      // Both ends of each window are inside it.
      {draw2d::kImgBoardPlateY, c340, true, true, true},
      {draw2d::kImgBoardPlateY, c2B0, true, true, true},
      {draw2d::kImgBoardEmblemY, c350, true, true, true},
      {draw2d::kImgBoardEmblemY, c2B0, true, true, true},
      {draw2d::kImgBoardLabelY, c364, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    for (auto [a, v] : kConstants) put_f32(a, v);
    put_f32(k.name, k.value);
    quads_b.clear();
    quads_i.clear();
    draw(1, 1, 255, 0, 0, -1);
    EXPECT_EQ(quads_i.size(), k.plate ? 1u : 0u);
    auto has = [&](uint32_t h) {
      return std::any_of(quads_b.begin(), quads_b.end(),
                         [&](const Quad& q) { return q.r[0] == h; });
    };
    EXPECT_EQ(has(kEmblem), k.emblem);
    EXPECT_EQ(has(kLabelCat1), k.label);
  }
}

// The title plate's corners truncate the products rounded to single: each of c344 0.175f,
// c33C 0.225f, c2CC 0.825f and c348 0.175f times W or H rounds up to an integer in single
// (112, 108, 528, 84) from just below it.
TEST_F(RankingBoardTest, TitlePlateCornersTruncateTheSingleProducts) {
  Fake row(draw2d::texture_panel_row_draw);
  all_slots();
  put_f32(draw2d::kImgBoardPlateX, 0.175f);
  put_f32(draw2d::kImgBoardPlateY, 0.225f);
  put_f32(draw2d::kImgBoardValueX, 0.825f);
  put_f32(draw2d::kImgBoardPlateY1, 0.175f);
  draw(1, 1, 255, 0, 0, -1);
  ASSERT_EQ(quads_i.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>(quads_i[0].r, quads_i[0].r + 4)),
            (std::vector<uint32_t>{112, 108, 528, 84}));
}

TEST_F(RankingBoardTest, TitlesByTable) {
  Fake row(draw2d::texture_panel_row_draw);
  all_slots();
  struct Case {
    uint32_t table;
    std::string title;
    uint32_t colour;
  } cases[] = {
      {0, "GROUP0", 0xFFFFFF00},     {1, "GROUP1-S10", 0xFF4090FF}, {5, "GROUP2-S21", 0xFF00FF00},
      {9, "GROUP3-S32", 0xFFFF5050}, {10, "FINAL", 0xFFFFFFFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.table);
    quads_i.clear();
    draw(k.table, 0, 255, 0, 0, -1);
    EXPECT_EQ(get_str(printf_.calls().back().arg(3)), k.title);
    ASSERT_EQ(quads_i.size(), 1u);
    EXPECT_EQ(quads_i[0].stack[1], k.colour);
  }
}

TEST_F(RankingBoardTest, WideTitleIsScaledToItsShare) {
  Fake row(draw2d::texture_panel_row_draw);
  all_slots();
  // c330 * width >= c334 * W (360) scales to c334 * W / width: from a width of 240 on.
  struct Case {
    int w;
    float scale;
  } cases[] = {{239, c330}, {240, c334 * W / 240.0f}, {400, c334 * W / 400.0f}, {720, 0.5f}};
  for (const Case& k : cases) {
    text_width = [&](const std::string&) { return k.w; };
    draw(0, 0, 255, 0, 0, -1);
    EXPECT_EQ(printf_.calls().back().farg(2), double(k.scale)) << k.w;
  }
  // The comparison and the quotient take the products rounded to single. With c330 1.67f,
  // c334 0x3FDC1B24 and a width of 659 both products round to 1100.53003 (exactly 1100.52997
  // and 1100.53009): equal, so scaled, to 0x3FD5C290, an ulp above c330.
  put_f32(draw2d::kImgBoardTitleScale, 1.67f);
  put_u32(draw2d::kImgBoardTitleShare, 0x3FDC1B24u);
  text_width = [](const std::string&) { return 659; };
  draw(0, 0, 255, 0, 0, -1);
  EXPECT_EQ(f32_bits(float(printf_.calls().back().farg(2))), 0x3FD5C290u);
}

TEST_F(RankingBoardTest, SlotsOfZeroAreSkipped) {
  Fake row(draw2d::texture_panel_row_draw);
  make_panel({});
  draw(1, 0, 255, 0, 0, -1);
  EXPECT_TRUE(quads_b.empty());
  EXPECT_TRUE(quads_i.empty());
  EXPECT_EQ(row.count(), 10u);
  EXPECT_EQ(printf_.count(), 1u);  // the title
}

// ---- Rows -------------------------------------------------------------------------------------

class RankingRowTest : public RankingBoardTest {
 protected:
  void row(uint32_t rank, int32_t marker, int32_t cat, uint32_t pulse, float x, float y, float k,
           const std::string& text = "1234") {
    put_str(kText, text);
    put_str(kRec, "ALICE");
    draw2d::texture_panel_row_draw(&c, rank, kRec, kRec, marker, kText, cat, pulse, x, y, k, 0.5f);
  }
  // The documented row geometry for a centre (x, y) and size factor k.
  struct Geometry {
    float w, h, left, top, text_y;
  };
  static Geometry geometry(float x, float y, float k) {
    Geometry g;
    g.w = c2A4 * W * k;
    g.h = c2A8 * H * k;
    g.left = x - c2A0 * g.w;
    g.top = y - c2A0 * g.h;
    g.text_y = y + c2B4 * g.h;
    return g;
  }
};

TEST_F(RankingRowTest, PlateRankNameDigits) {
  Fake text(draw2d::texture_panel_text_draw), marks(draw2d::texture_panel_marks_draw);
  all_slots();
  struct Case {
    int32_t marker;
    uint32_t pulse;
    uint32_t plate, rank_colour, name_colour;
  } cases[] = {
      {0, 0, kPlate, 0xFFFFFFFF, 0xFFFFFF40},
      {-1, 0, kPlateMarked, 0xFFFFFF40, 0xFFFFFFFF},
      {0, 0x21, kPlate, 0xFFFFFFFF, 0xFFFFFF61},
  };
  const float x = 320, y = 100, k = 1;
  const Geometry g = geometry(x, y, k);
  for (const Case& kc : cases) {
    SCOPED_TRACE(kc.marker * 100 + int(kc.pulse));
    quads_b.clear();
    size_t p0 = printf_.count(), t0 = text.count(), c0 = composite.count();
    row(3, kc.marker, 0, kc.pulse, x, y, k);
    ASSERT_EQ(quads_b.size(), kc.pulse ? 2u : 1u);
    expect_quad_b(quads_b[0],
                  {kc.plate, 0xFFFFFFFF, 0, g.left, g.top, g.w, g.h, c280, c280, c2B0, c2B0, c280});
    if (kc.pulse)
      expect_quad_b(quads_b[1], {kc.plate, kc.pulse * 0x01010101u, 1, g.left, g.top, g.w, g.h, c280,
                                 c280, c2B0, c2B0, c280});
    // Rank: font 4, placement 21, the integer format and the row number.
    ASSERT_EQ(printf_.count() - p0, 1u);
    const FakeCall& rank = printf_.calls().back();
    EXPECT_EQ(rank.arg(0), 4u);
    EXPECT_EQ(rank.arg(1), kc.rank_colour);
    EXPECT_EQ(rank.arg(2), 21u);
    EXPECT_EQ(rank.arg(3), draw2d::kImgPanelFmtInt);
    EXPECT_EQ(rank.arg(4), 3u);
    EXPECT_EQ(rank.farg(0), double(g.left + c2BC * g.w));
    EXPECT_EQ(rank.farg(1), double(g.text_y - c2C0));
    EXPECT_EQ(rank.farg(2), double(c2B8 * k));
    EXPECT_EQ(rank.farg(3), double(c280));
    // Name: centred, no underscore, at the text row, its maximum width c2C8 * k.
    ASSERT_EQ(text.count() - t0, 1u);
    const FakeCall& name = text.calls().back();
    EXPECT_EQ(name.arg(0), kRec);
    EXPECT_EQ(name.arg(1), kc.name_colour);
    EXPECT_EQ(name.arg(2), 1u);
    EXPECT_EQ(name.arg(3), 0u);
    EXPECT_EQ(name.farg(0), double(g.left + c2C4 * g.w));
    EXPECT_EQ(name.farg(1), double(g.text_y));
    EXPECT_EQ(name.farg(2), double(c2B8 * k));
    EXPECT_EQ(name.farg(3), double(c2C8 * k));
    // Value: the digit strip, up to 7 digits, flags 6, the float path.
    ASSERT_EQ(composite.count() - c0, 1u);
    const FakeCall& dg = composite.calls().back();
    EXPECT_EQ((std::vector<uint32_t>(dg.r + 3, dg.r + 10)),
              (std::vector<uint32_t>{1234, kDigits, 7, 6, kc.name_colour, 0, 1}));
    EXPECT_EQ(dg.farg(0), double(g.left + c2CC * g.w));
    EXPECT_EQ(dg.farg(1), double(g.top + c2D0 * g.h));
    EXPECT_EQ(dg.farg(2), double(c2D4 * g.w));
    EXPECT_EQ(dg.farg(3), double(c2D8 * g.h));
  }
  ASSERT_EQ(marks.count(), 3u);
  EXPECT_EQ(marks.call(0).arg(0), kRec);
  const double want[7] = {x, y, k, g.left, g.top, g.w, g.h};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(marks.call(0).farg(i), want[i]) << i;
}

TEST_F(RankingRowTest, CategoryTwoTextScale) {
  Fake text(draw2d::texture_panel_text_draw), marks(draw2d::texture_panel_marks_draw);
  all_slots();
  struct Case {
    int w;
    float scale;
  } cases[] = {{184, c2E0}, {185, c2DC / 185.0f}, {400, c2DC / 400.0f}};
  const float k = 0.5f;
  const Geometry g = geometry(320, 100, k);
  for (const Case& kc : cases) {
    text_width = [&](const std::string&) { return kc.w; };
    row(1, 0, 2, 0, 320, 100, k, "75.0");
    const FakeCall& v = printf_.calls().back();
    EXPECT_EQ(get_str(v.arg(3)), "75.0");
    EXPECT_EQ(v.arg(1), 0xFFFFFF40u);  // the name colour
    EXPECT_EQ(v.arg(2), 21u);
    EXPECT_EQ(v.farg(0), double(g.left + c2E4 * g.w));
    EXPECT_EQ(v.farg(1), double(g.text_y));
    EXPECT_EQ(v.farg(2), double(kc.scale * k)) << kc.w;
    EXPECT_EQ(width.calls().back().arg(1), 4u);
  }
  EXPECT_EQ(composite.count(), 0u);
}

// The row's geometry and every position in it, each product rounded to single in its documented
// order (w = (c2A4 x W) x k, h = (c2A8 x H) x k, left = x - c2A0 x w, ...), with constants and a
// size factor that round apart in single: c2A4 0.7f, c2A8 0.1f, c2BC 0.19f, c2C4 0.27f, c2D0
// 0.34f, and c2A0 0.3f with k 2.3f, then 0.5 with k 2.2f. The row at (320, 100) of category 0
// (the digit strip) and of category 2 (the ratio text).
TEST_F(RankingRowTest, RowGeometryRoundsEachProductInSingle) {
  Fake text(draw2d::texture_panel_text_draw), marks(draw2d::texture_panel_marks_draw);
  all_slots();
  put_f32(draw2d::kImgBoardRowW, 0.7f);
  put_f32(draw2d::kImgBoardRowH, 0.1f);
  put_f32(draw2d::kImgBoardRankX, 0.19f);
  put_f32(draw2d::kImgBoardNameX, 0.27f);
  put_f32(draw2d::kImgBoardValueY, 0.34f);
  struct Want {
    uint32_t w, h, left, top, rank_x, rank_y, name_x, name_y, value_x, value_y, digit_w, digit_h,
        ratio_x;
  };
  struct Case {
    float half, k;
    Want want;
  } cases[] = {
      {0.3f,
       2.3f,
       {0x4480CCCDu, 0x42DCCCCCu, 0x412E1460u, 0x4285C290u, 0x434EA7EEu, 0x43114CCCu, 0x43908B43u,
        0x43144CCCu, 0x4454051Eu, 0x42D0D4FEu, 0x42413334u, 0x426A9999u, 0x4433D1ECu}},
      {0.5f,
       2.2f,
       {0x44766667u, 0x42D33334u, 0xC32CCCCEu, 0x423CCCCCu, 0x41676C80u, 0x430F3334u, 0x42BA9FC0u,
        0x43123334u, 0x441D0000u, 0x42A63540u, 0x4238CCCDu, 0x42606667u, 0x43FC6667u}},
  };
  auto bits = [](double v) { return f32_bits(float(v)); };
  for (const Case& kc : cases) {
    SCOPED_TRACE(kc.k);
    put_f32(draw2d::kImgBoardHalf, kc.half);
    const Want& g = kc.want;
    quads_b.clear();
    row(3, 0, 0, 0, 320, 100, kc.k);
    ASSERT_EQ(quads_b.size(), 1u);
    EXPECT_EQ(bits(quads_b[0].f[0]), g.left);
    EXPECT_EQ(bits(quads_b[0].f[1]), g.top);
    EXPECT_EQ(bits(quads_b[0].f[2]), g.w);
    EXPECT_EQ(bits(quads_b[0].f[3]), g.h);
    const FakeCall& rank = printf_.calls().back();
    EXPECT_EQ(bits(rank.farg(0)), g.rank_x);
    EXPECT_EQ(bits(rank.farg(1)), g.rank_y);
    EXPECT_EQ(bits(text.calls().back().farg(0)), g.name_x);
    EXPECT_EQ(bits(text.calls().back().farg(1)), g.name_y);
    const FakeCall& dg = composite.calls().back();
    EXPECT_EQ(bits(dg.farg(0)), g.value_x);
    EXPECT_EQ(bits(dg.farg(1)), g.value_y);
    EXPECT_EQ(bits(dg.farg(2)), g.digit_w);
    EXPECT_EQ(bits(dg.farg(3)), g.digit_h);
    const FakeCall& m = marks.calls().back();
    const uint32_t to_marks[4] = {g.left, g.top, g.w, g.h};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bits(m.farg(3 + i)), to_marks[i]) << i;
    row(3, 0, 2, 0, 320, 100, kc.k, "75.0");
    EXPECT_EQ(bits(printf_.calls().back().farg(0)), g.ratio_x);
  }
}

TEST_F(RankingRowTest, RowsOutsideTheViewAreNotDrawn) {
  Fake text(draw2d::texture_panel_text_draw), marks(draw2d::texture_panel_marks_draw);
  all_slots();
  // Drawn while top <= H and top + h >= c2AC * H: h = 60, so y from -60 to 510.
  struct Case {
    float y;
    bool drawn;
  } cases[] = {{-61, false}, {-60, true}, {510, true}, {510.5f, false}};
  for (const Case& k : cases) {
    size_t n = marks.count();
    row(1, 0, 0, 0, 320, k.y, 1);
    EXPECT_EQ(marks.count() - n, k.drawn ? 1u : 0u) << k.y;
  }
  put_u32(draw2d::kTexturePanelInstance, 0);
  row(1, 0, 0, 0, 320, 100, 1);
  all_slots();
  draw2d::texture_panel_row_draw(&c, 1, kRec, 0, 0, kText, 0, 0, 320.0f, 100.0f, 1.0f, 0.5f);
  draw2d::texture_panel_row_draw(&c, 1, kRec, kRec, 0, 0, 0, 0, 320.0f, 100.0f, 1.0f, 0.5f);
  EXPECT_EQ(marks.count(), 2u);
  // With c2AC -0.7f the lowest top + h is c2AC x H rounded to single, -336 (in double
  // -335.9999943): y -366 is drawn, the float below it not.
  put_f32(draw2d::kImgBoardRowMinTop, -0.7f);
  for (auto [y, drawn] : {std::pair{-366.0f, true}, {std::nextafter(-366.0f, -400.0f), false}}) {
    size_t n = marks.count();
    row(1, 0, 0, 0, 320, y, 1);
    EXPECT_EQ(marks.count() - n, drawn ? 1u : 0u) << y;
  }
}

TEST_F(RankingRowTest, TextDrawMeasuresAndPrintsEachCharacter) {
  // Fonts: metric a 20, space 6, other characters 10 and the underscore 5; lower-case letters
  // advance int(c298 * scale * 20) = 15.
  struct Case {
    std::string name;
    uint32_t centre, underscore;
    float max;
    std::vector<std::pair<char, float>> printed;  // character and x
    float y;
  } cases[] = {
      // Upper case and digits advance 10 each; the string stops after 8 characters.
      {"ABCDEFGHIJ",
       0,
       0,
       0,
       {{'A', 100},
        {'B', 110},
        {'C', 120},
        {'D', 130},
        {'E', 140},
        {'F', 150},
        {'G', 160},
        {'H', 170}},
       50},
      // Centred: total = 10 + 6 + 15 = 31, so x starts at 100 - c2A0 * 31; a space moves 3.
      {"A a", 1, 0, 0, {{'A', 84.5f}, {'a', 97.5f}}, 30},
      // The underscore flag widens the measure by 5.
      {"A a", 1, 1, 0, {{'A', 82}, {'a', 95}}, 30},
      // Centred, the measure takes in all 8 characters too: 80 wide.
      {"ABCDEFGHIJ",
       1,
       0,
       0,
       {{'A', 60}, {'B', 70}, {'C', 80}, {'D', 90}, {'E', 100}, {'F', 110}, {'G', 120}, {'H', 130}},
       30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    size_t base = printf_.count();
    put_str(kText, k.name);
    draw2d::texture_panel_text_draw(&c, kText, 0x11223344, k.centre, k.underscore, 100.0f, 50.0f,
                                    1.0f, k.max);
    ASSERT_EQ(printf_.count() - base, k.printed.size());
    for (size_t i = 0; i < k.printed.size(); ++i) {
      const FakeCall& p = printf_.call(base + i);
      EXPECT_EQ(p.arg(0), 4u);
      EXPECT_EQ(p.arg(1), 0x11223344u);
      EXPECT_EQ(p.arg(2), 16u);
      EXPECT_EQ(p.arg(3), draw2d::kImgPanelFmtChar);
      EXPECT_EQ(p.arg(4), uint32_t(uint8_t(k.printed[i].first)));
      EXPECT_EQ(p.farg(0), double(k.printed[i].second)) << i;
      EXPECT_EQ(p.farg(1), double(k.y));
      EXPECT_EQ(p.farg(3), double(c280));
    }
  }
}

TEST_F(RankingRowTest, TextDrawFitsTheMaximumWidth) {
  put_str(kText, "ABCD");  // 40 wide at scale 1
  draw2d::texture_panel_text_draw(&c, kText, 0xFFFFFFFF, 1, 0, 100.0f, 50.0f, 1.0f, 20.0f);
  ASSERT_EQ(printf_.count(), 4u);
  EXPECT_EQ(printf_.call(0).farg(2), 0.5);
  EXPECT_EQ(printf_.call(0).farg(0), 90.0);  // centred on the fitted width of 20
  EXPECT_EQ(printf_.call(1).farg(0), 95.0);
  EXPECT_EQ(printf_.call(0).farg(1), 40.0);  // 50 - 20 * 0.5
}

// Each product and sum of the measure and the layout rounds to single in its documented order:
// lower = int((c298 x scale) x a); the fit scale x (max / total); the centre x - c2A0 x total and
// y - a x scale; a space's advance (b x scale) x c2A0, a character's c x scale. The inputs and
// the two constants round apart in single (the fonts: a and b as given, c 10, the underscore
// 5); each row's x of the characters printed, their y and scale are worked out in single.
TEST_F(RankingRowTest, TextDrawRoundsEachStepInSingle) {
  struct In {
    float x, y, scale, max, c298, a, b, half;
  };
  struct Case {
    const char* what;
    const char* name;
    uint32_t centre, underscore;
    In in;
    std::vector<uint32_t> xs;
    uint32_t y_bits, scale_bits;
  } cases[] = {
      // clang-format off
      // name, centre, underscore; x, y, scale, max, c298, a, b, c2A0; the xs, y and scale
      {"every step in single: the fit, the centre, the space, the advances", "Az a", 1, 1,
       {10.3f, 50.3f, 2.3f, 30, 0.7f, 20, 6.1f, 0.7f},
       {0xC11F4DE5u, 0xC074C9D8u, 0x409D9A86u}, 0x4218257Cu, 0x3F1CF8B2u},
      {"the fit's quotient and the underscore's width", "Az a", 1, 1,
       {100, 50, 1.3f, 30, 0.75f, 21.7f, 6, 0.5f},
       {0x42AA2E8Cu, 0x42B56FEEu, 0x42C411BAu}, 0x421726CAu, 0x3F1011BAu},
      {"the measured space", "Az a", 1, 1,
       {10.3f, 50, 1.3f, 20, 0.75f, 20, 6, 0.5f},
       {0x3F8F4518u, 0x40A33ABBu, 0x41246EB6u}, 0x422825A3u, 0x3ECBDBEEu},
      {"the measured characters", "AB CD", 1, 0,
       {100.1f, 50, 1.1f, 0, 0.75f, 20, 6, 0.5f},
       {0x4295999Au, 0x42AB999Au, 0x42C83334u, 0x42DE3334u}, 0x41E00000u, 0x3F8CCCCDu},
      {"lower case: 0.75 x 1.4f rounded, times 20, is 21 (in double 20.9999997)", "a", 1, 0,
       {100, 50, 1.4f, 0, 0.75f, 20, 6, 0.5f},
       {0x42B30000u}, 0x41B00000u, 0x3FB33333u},
      {"lower case: 0.75 x 1.8f rounded, times 20, is 26 (0.75 x 36 would be 27)", "a", 1, 0,
       {100, 50, 1.8f, 0, 0.75f, 20, 6, 0.5f},
       {0x42AE0000u}, 0x41600000u, 0x3FE66666u},
      // clang-format on
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const In& in = k.in;
    put_f32(draw2d::kImgBoardLowerAdvance, in.c298);
    put_f32(draw2d::kImgBoardHalf, in.half);
    font_a.returns_float(double(in.a));
    font_b.returns_float(double(in.b));
    put_str(kText, k.name);
    size_t base = printf_.count();
    draw2d::texture_panel_text_draw(&c, kText, 0xFFFFFFFF, k.centre, k.underscore, in.x, in.y,
                                    in.scale, in.max);
    ASSERT_EQ(printf_.count() - base, k.xs.size());
    for (size_t i = 0; i < k.xs.size(); ++i) {
      const FakeCall& p = printf_.call(base + i);
      EXPECT_EQ(f32_bits(float(p.farg(0))), k.xs[i]) << i;
      EXPECT_EQ(f32_bits(float(p.farg(1))), k.y_bits) << i;
      EXPECT_EQ(f32_bits(float(p.farg(2))), k.scale_bits) << i;
    }
  }
}

// The marks' positions rounded to single in their documented order: y = top + c2F0 x h and
// x = (left + c2EC x w) + offset x k, on operands that round apart in single. The byte past
// the sixteen marks is not one.
TEST_F(RankingRowTest, MarksRoundEachProductInSingle) {
  all_slots();
  put_bytes(kRec + kMarks, std::vector<uint8_t>(18, 0));
  for (uint32_t i : {2u, 5u, 16u, 17u}) put_u8(kRec + kMarks + i, 1);
  draw2d::texture_panel_marks_draw(&c, kRec, 320.0f, 100.0f, 0.7f, 55.2f, 4.8f, 471.4f, 85.3f);
  // Per mark: x, y, side, then the inner quad's x, y and side.
  const uint32_t want[3][6] = {
      {0x4300DB33u, 0x41BBACCEu, 0x41FFE667u, 0x4303DAE6u, 0x41D3AA68u, 0x41CFEB34u},
      {0x4318A800u, 0x41BBACCEu, 0x41FFE667u, 0x431BA7B3u, 0x41D3AA68u, 0x41CFEB34u},
      {0x433074CCu, 0x41BBACCEu, 0x41FFE667u, 0x4333747Fu, 0x41D3AA68u, 0x41CFEB34u},
  };
  ASSERT_EQ(screen_quad.count(), 6u);
  ASSERT_EQ(quads_b.size(), 6u);
  auto bits = [](double v) { return f32_bits(float(v)); };
  for (uint32_t m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    const FakeCall& outer = screen_quad.call(2 * m);
    const FakeCall& inner = screen_quad.call(2 * m + 1);
    const uint32_t got[6] = {bits(outer.farg(0)), bits(outer.farg(1)), bits(outer.farg(2)),
                             bits(inner.farg(0)), bits(inner.farg(1)), bits(inner.farg(2))};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], want[m][i]) << i;
    EXPECT_EQ(bits(outer.farg(3)), want[m][2]);
    EXPECT_EQ(bits(inner.farg(3)), want[m][5]);
    EXPECT_EQ(bits(quads_b[2 * m].f[0]), want[m][0]);
    EXPECT_EQ(bits(quads_b[2 * m].f[1]), want[m][1]);
  }
}

// The inner quad's side is side - (2 x inset) with the doubled inset rounded to single: an
// inset past half the largest single doubles to infinity, where a double product would leave
// a finite difference.
TEST_F(RankingRowTest, MarksDoubleTheInsetInSingle) {
  all_slots();
  put_bytes(kRec + kMarks, std::vector<uint8_t>(17, 0));
  put_u8(kRec + kMarks + 1, 1);
  put_f32(draw2d::kImgBoardMarkInset, 2.0f);
  const float h = 3.0e38f, side = c2F4 * h, inset = 2.0f * side;
  ASSERT_TRUE(std::isinf(2.0f * inset));
  ASSERT_TRUE(std::isfinite(float(double(side) - 2.0 * double(inset))));
  draw2d::texture_panel_marks_draw(&c, kRec, 320.0f, 100.0f, 1.0f, 0.0f, 0.0f, 480.0f, h);
  ASSERT_EQ(screen_quad.count(), 2u);
  const FakeCall& inner = screen_quad.call(1);
  EXPECT_EQ(f32_bits(float(inner.farg(2))), f32_bits(-INFINITY));
  EXPECT_EQ(f32_bits(float(inner.farg(3))), f32_bits(-INFINITY));
  EXPECT_EQ(f32_bits(float(inner.farg(1))), f32_bits(c2F0 * h + inset));
}

TEST_F(RankingRowTest, MarksLeaveNoGaps) {
  all_slots();
  put_bytes(kRec + kMarks, std::vector<uint8_t>(17, 0));
  put_u8(kRec + kMarks + 2, 1);
  put_u8(kRec + kMarks + 5, 1);
  put_u8(kRec + kMarks + 16, 1);  // the last of the sixteen marks
  put_u8(kRec + kMarks, 1);       // byte +52 is not a drawn mark
  // Mark i's two quad colours are the words +128 and +132 of the 136-byte entry i of the bonus
  // criteria; its four colour bytes are entry i of the grade colours.
  for (uint32_t i = 0; i <= 16; ++i) {
    put_u32(pools::kBonusCriteriaTable + 136 * i + 128, 0xFF000000 | i);
    put_u32(pools::kBonusCriteriaTable + 136 * i + 132, 0xFF000100 | i);
    put_bytes(defs::kGradeColourTable + 4 * i, {uint8_t(i), 2, 3, 4});
  }
  const float k = 2;
  draw2d::texture_panel_marks_draw(&c, kRec, 320.0f, 100.0f, k, 80.0f, 70.0f, 480.0f, 60.0f);
  ASSERT_EQ(screen_quad.count(), 6u);
  EXPECT_EQ(screen_quad.call(4).arg(0), 0xFF000010u);
  EXPECT_EQ(screen_quad.call(4).farg(0) - screen_quad.call(2).farg(0), double(34 * k));
  EXPECT_EQ(screen_quad.call(0).arg(0), 0xFF000002u);
  EXPECT_EQ(screen_quad.call(0).arg(1), 0xFF000002u);
  EXPECT_EQ(screen_quad.call(1).arg(0), 0xFF000102u);
  EXPECT_EQ(screen_quad.call(2).arg(0), 0xFF000005u);
  EXPECT_EQ(screen_quad.call(3).arg(1), 0xFF000105u);
  // The second mark 34 units (times k) right of the first, on the same line.
  EXPECT_EQ(screen_quad.call(2).farg(0) - screen_quad.call(0).farg(0), double(34 * k));
  EXPECT_EQ(screen_quad.call(0).farg(1), screen_quad.call(2).farg(1));
  ASSERT_EQ(rgb.count(), 6u);
  EXPECT_EQ((std::vector<uint32_t>{rgb.call(0).arg(0), rgb.call(0).arg(1), rgb.call(0).arg(2),
                                   rgb.call(0).arg(3)}),
            (std::vector<uint32_t>{2, 2, 3, 4}));
  EXPECT_EQ((std::vector<uint32_t>{rgb.call(1).arg(0), rgb.call(1).arg(1), rgb.call(1).arg(2),
                                   rgb.call(1).arg(3)}),
            (std::vector<uint32_t>{220, 2, 3, 4}));
  EXPECT_EQ(rgb.call(2).arg(0), 5u);
  // The sprite twice per mark: blended, then additive.
  ASSERT_EQ(quads_b.size(), 6u);
  EXPECT_EQ(quads_b[0].r[0], kMark);
  EXPECT_EQ(quads_b[0].r[2], 0u);
  EXPECT_EQ(quads_b[1].r[2], 1u);
  EXPECT_EQ(quads_b[2].f[0] - quads_b[0].f[0], double(34 * k));
  EXPECT_EQ(quads_b[0].stack_f(0), c280);
}

}  // namespace
