#include "game/draw2d/ranking_board.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/draw2d/screen_lists.h"
#include "game/flow/view_setup.h"
#include "runtime/irq.h"
#include "tests/game/draw2d/screen_heap_fakes.h"

namespace {
using namespace draw2d_test;

constexpr uint32_t kCreate = 0x80035E68, kDestroy = 0x800360A0, kTextDraw = 0x80036128,
                   kRowDraw = 0x80036430, kMarksDraw = 0x80036834, kDraw = 0x80036ADC;
constexpr uint32_t kSprintf = 0x800E2384, kStrcpy = 0x800E3960, kStrcat = 0x800E3A64,
                   kStrtol = 0x800E5B88;
constexpr uint32_t kTextureLoad = 0x80037780, kTextureRelease = 0x80038594,
                   kTextureHeight = 0x80037D50, kTextureWidth = 0x80037DEC;
constexpr uint32_t kQuad2dAddColour = 0x8001890C, kQuad2dAdd = 0x80018964, kQuad2dAddB = 0x80018D88,
                   kQuad2dAddComposite = 0x80019388, kDraw2dFlush = 0x80017D40;
constexpr uint32_t kScreenQuadAdd = 0x80032EB8, kOverlay2dDraw = 0x800336D8;
constexpr uint32_t kScreenPrintf = 0x800A8934, kScreenTextWidth = 0x800A8B74, kFontA = 0x800A8A90,
                   kFontB = 0x800A8AB8, kFontC = 0x800A8AE0;
constexpr uint32_t kClassify = 0x80035A98, kColourFromRgb = 0x8009C36C;
constexpr uint32_t kPanel = 0x80650000, kText = 0x80600000, kRec = 0x80600100;

constexpr uint32_t kSlotNames[11] = {0x80191735, 0x8019174C, 0x80191765, 0x8019177F,
                                     0x80191796, 0x801917A9, 0x801917C3, 0x801917DC,
                                     0x801917F5, 0x8019180C, 0x80191823};

uint32_t row_addr(uint32_t t, uint32_t cat, uint32_t r) {
  return name_record_block::addr + 2880 * t + 720 * cat + 72 * r;
}

// A quad2d call as received, with its stack words.
struct Quad {
  uint32_t r[8];
  double f[8];
  uint32_t stack[3];
};

class RankingBoardTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    const std::pair<uint32_t, float> k[] = {
        {0x8038A280, 0},      {0x8038A284, 100},     {0x8038A298, 0.5f},    {0x8038A29C, 0.3f},
        {0x8038A2A0, 0.5f},   {0x8038A2A4, 0.75f},   {0x8038A2A8, 0.125f},  {0x8038A2AC, 0},
        {0x8038A2B0, 1},      {0x8038A2B4, 0.5f},    {0x8038A2B8, 1},       {0x8038A2BC, 0.125f},
        {0x8038A2C0, 2},      {0x8038A2C4, 0.25f},   {0x8038A2C8, 100},     {0x8038A2CC, 0.75f},
        {0x8038A2D0, 0.25f},  {0x8038A2D4, 0.0625f}, {0x8038A2D8, 0.5f},    {0x8038A2DC, 200},
        {0x8038A2E0, 1},      {0x8038A2E4, 0.75f},   {0x8038A2EC, 0.25f},   {0x8038A2F0, 0.25f},
        {0x8038A2F4, 0.5f},   {0x8038A2F8, 0.125f},  {0x8038A308, 0.125f},  {0x8038A30C, 0.0625f},
        {0x8038A310, 0.5f},   {0x8038A314, 0.25f},   {0x8038A318, 60},      {0x8038A31C, -1},
        {0x8038A320, 0},      {0x8038A324, 0.25f},   {0x8038A328, 0.5f},    {0x8038A32C, 0.75f},
        {0x8038A330, 1},      {0x8038A334, 0.5f},    {0x8038A338, 0.0625f}, {0x8038A33C, 0.125f},
        {0x8038A340, 0},      {0x8038A344, 0.25f},   {0x8038A348, 0.25f},   {0x8038A34C, 0.25f},
        {0x8038A350, 0.125f}, {0x8038A354, 0.125f},  {0x8038A358, 0.125f},  {0x8038A35C, 0.875f},
        {0x8038A360, 0.25f},  {0x8038A364, 0},       {0x8038A368, 0.25f},
    };
    for (auto [a, v] : k) put_f32(a, v);
    put_f32(flow::kViewWidth, 640);
    put_f32(flow::kViewHeight, 480);
    put_u32(flow::kViewWidthPx, 640);
    put_u32(flow::kViewHeightPx, 480);
    put_str(0x8019184A, "GROUP0");
    put_str(0x80191854, "GROUP1");
    put_str(0x8019185C, "GROUP2");
    put_str(0x80191863, "GROUP3");
    put_str(0x8019186B, "FINAL");
    put_str(0x80191879, "-");
    for (uint32_t g = 0; g < 4; ++g)
      for (uint32_t s = 0; s < 3; ++s)
        put_str(0x801915B8 + 48 * g + 16 * s, "S" + std::to_string(g) + std::to_string(s));

    for (Fake* f : {&quad_b, &quad_i, &quad_colour})
      f->body([this, f](Ctx* c) {
        Quad q;
        for (int i = 0; i < 8; ++i) q.r[i] = c->r[3 + i], q.f[i] = c->f[1 + i][0];
        for (int i = 0; i < 3; ++i) q.stack[i] = R32(c->r[1] + 8 + 4 * i);
        (f == &quad_b ? quads_b : f == &quad_i ? quads_i : quads_colour).push_back(q);
      });
    sprintf_.body([](Ctx* c) {
      std::string out = get_str(c->r[4]) == "%d" ? std::to_string(c->r[5]) : "F";
      put_str(c->r[3], out);
    });
    strcpy_.body([](Ctx* c) { put_str(c->r[3], get_str(c->r[4])); });
    strcat_.body([](Ctx* c) { put_str(c->r[3], get_str(c->r[3]) + get_str(c->r[4])); });
    strtol_.body([](Ctx* c) { c->r[3] = uint32_t(std::stol(get_str(c->r[3]))); });
    width.body([this](Ctx* c) { c->r[3] = uint32_t(text_width(get_str(c->r[3]))); });
    classify.body([](Ctx* c) {
      uint32_t t = c->r[3] & 0xFF;
      put_u8(c->r[4], t == 10);
      put_u8(c->r[5], t == 0 ? 0 : t == 10 ? 255 : (t - 1) / 3 + 1);
      put_u8(c->r[6], t == 0 || t == 10 ? 255 : (t - 1) % 3);
    });
    font_a.returns_float(20.0);
    font_b.returns_float(6.0);
    font_c.body([](Ctx* c) { c->r[3] = c->r[3] == '_' ? 5 : 10; });
    put_str(0x8019183D, "%d");
    put_str(0x80191840, "%f");
    put_str(0x8019183A, "%c");
  }
  void make_panel(std::vector<uint32_t> handles) {
    put_u32(texture_panel_instance, kPanel);
    for (uint32_t i = 0; i < 11; ++i) put_u32(kPanel + 4 * i, i < handles.size() ? handles[i] : 0);
  }
  void all_slots() { make_panel({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}); }
  void draw(uint32_t table, int32_t cat, uint32_t row, uint32_t time, uint32_t slide, float s) {
    c.r[3] = table;
    c.r[4] = uint32_t(cat);
    c.r[5] = row;
    c.r[6] = time;
    c.r[7] = slide;
    set_f(c, 1, s);
    dispatch(&c, kDraw);
  }

  std::function<int(const std::string&)> text_width = [](const std::string& s) {
    return int(10 * s.size());
  };
  HeapFakes heap;
  std::vector<Quad> quads_b, quads_i, quads_colour;
  Fake load{kTextureLoad}, release{kTextureRelease}, tex_h{kTextureHeight}, tex_w{kTextureWidth};
  Fake quad_b{kQuad2dAddB}, quad_i{kQuad2dAdd}, quad_colour{kQuad2dAddColour},
      composite{kQuad2dAddComposite}, flush{kDraw2dFlush}, overlay{kOverlay2dDraw},
      screen_quad{kScreenQuadAdd};
  Fake sprintf_{kSprintf}, strcpy_{kStrcpy}, strcat_{kStrcat}, strtol_{kStrtol};
  Fake printf_{kScreenPrintf}, width{kScreenTextWidth}, font_a{kFontA}, font_b{kFontB},
      font_c{kFontC}, classify{kClassify}, rgb{kColourFromRgb};
};

TEST_F(RankingBoardTest, CreateLoadsElevenSlotsOnce) {
  uint32_t n = 0;
  load.body([&](Ctx* c) { c->r[3] = n == 3 ? 0 : 40 + n, ++n; });
  EXPECT_EQ(call<uint32_t>(&c, kCreate), 1u);
  uint32_t p = R32(texture_panel_instance);
  EXPECT_EQ(heap.size_of(p), 44u);
  EXPECT_EQ(heap.category_of(p), 10u);
  ASSERT_EQ(load.count(), 11u);
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(load.call(i).arg(0), kSlotNames[i]);
    for (int a = 1; a < 4; ++a) EXPECT_EQ(load.call(i).arg(a), 0u);
    EXPECT_EQ(R32(p + 4 * i), i == 3 ? 0 : 40 + i);  // the result is stored unchecked
  }
  // A second create changes nothing.
  EXPECT_EQ(int32_t(call<uint32_t>(&c, kCreate)), -1);
  EXPECT_EQ(R32(texture_panel_instance), p);
  EXPECT_EQ(load.count(), 11u);
  EXPECT_EQ(heap.alloc_.count(), 1u);
}

TEST_F(RankingBoardTest, CreateWithoutMemory) {
  heap.fail_at = 0;
  EXPECT_EQ(call<uint32_t>(&c, kCreate), 0u);
  EXPECT_EQ(R32(texture_panel_instance), 0u);
  EXPECT_EQ(load.count(), 0u);
}

TEST_F(RankingBoardTest, DestroyReleasesNonZeroSlots) {
  call(&c, kDestroy);  // no panel: nothing
  EXPECT_EQ(release.count() + heap.free_.count(), 0u);
  make_panel({5, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9});
  call(&c, kDestroy);
  ASSERT_EQ(release.count(), 3u);
  EXPECT_EQ(release.call(0).arg(0), 5u);
  EXPECT_EQ(release.call(1).arg(0), 7u);
  EXPECT_EQ(release.call(2).arg(0), 9u);
  ASSERT_EQ(heap.free_.count(), 1u);
  EXPECT_EQ(heap.free_.call(0).arg(0), kPanel);
  EXPECT_EQ(heap.free_.call(0).arg(1), 10u);
  EXPECT_EQ(R32(texture_panel_instance), 0u);
}

TEST_F(RankingBoardTest, DestroyTakesInterruptsBetweenSlots) {
  make_panel({5, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9});
  std::vector<size_t> seen;  // releases done when the interrupt was taken
  post_irq([&](Ctx*) { seen.push_back(release.count()); });
  call(&c, kDestroy);
  EXPECT_EQ(seen, (std::vector<size_t>{1}));
}

TEST_F(RankingBoardTest, DrawRefusesBadArguments) {
  Fake row(kRowDraw);
  struct Case {
    bool panel;
    uint32_t table;
    int32_t cat;
  } cases[] = {{false, 0, 0}, {true, 11, 0}, {true, 0x10B, 0}, {true, 0, 4}, {true, 0, -1}};
  for (const Case& k : cases) {
    put_u32(texture_panel_instance, 0);
    if (k.panel) all_slots();
    draw(k.table, k.cat, 255, 0, 0, -1);
  }
  EXPECT_TRUE(fake_call_order().empty());
  draw(0x100, 0, 255, 0, 0, -1);  // only the low byte of the table counts
  EXPECT_EQ(row.count(), 10u);
}

TEST_F(RankingBoardTest, ScrolledPastDrawsOnlyTheBackground) {
  Fake row(kRowDraw);
  tex_h.returns(64);
  tex_w.returns(33);
  all_slots();
  draw(0, 0, 255, 0, 0, 0.5f);
  ASSERT_EQ(quads_colour.size(), 1u);
  const Quad& q = quads_colour[0];
  EXPECT_EQ((std::vector<uint32_t>(q.r, q.r + 8)),
            (std::vector<uint32_t>{0, 0, 640, 480, 107, 0, 0, 64}));
  EXPECT_EQ(q.f[0], 0.0);
  EXPECT_EQ((std::vector<uint32_t>(q.stack, q.stack + 3)), (std::vector<uint32_t>{16, 255, 0}));
  EXPECT_EQ(row.count() + flush.count() + printf_.count() + quads_b.size(), 0u);
  // Without slot 7: nothing at all.
  put_u32(kPanel + 28, 0);
  draw(0, 0, 255, 0, 0, 0.5f);
  EXPECT_EQ(quads_colour.size(), 1u);
}

TEST_F(RankingBoardTest, RowsValuesAndHighlight) {
  std::vector<FakeCall> rows;
  std::vector<std::string> texts;
  Fake row(kRowDraw, [&](Ctx* c) { texts.push_back(get_str(c->r[7])); });
  all_slots();
  for (uint32_t r = 0; r < 10; ++r) {
    uint32_t a = row_addr(4, 1, r);
    put_u32(a + 24, 1000 - r);
    put_u8(a + 8, r == 2 ? 0xFF : 0);
  }
  struct Case {
    uint32_t time, slide;
    bool shown;
    float d;
    uint32_t pulse;
  } cases[] = {{180, 0, true, 3.0f, 20}, {60, 1, true, -1.0f, 30}, {181, 0, false, 0, 0}};
  put_u8(texture_panel_pulse, 5);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    size_t base = row.count();
    texts.clear();
    draw(4, 1, 3, k.time, k.slide, -0.125f);
    ASSERT_EQ(row.count() - base, k.shown ? 10u : 9u);
    for (uint32_t i = 0; i < row.count() - base; ++i) {
      const FakeCall& rc = row.call(base + i);
      uint32_t r = k.shown || rc.arg(0) < 4 ? i : i + 1;
      bool hl = k.shown && r == 3;
      float y = 0.25f - 0.125f + 0.125f * float(r);
      float d = hl ? k.d : 0.0f;
      EXPECT_EQ(rc.arg(0), r + 1);
      EXPECT_EQ(rc.arg(1), row_addr(4, 1, r));
      EXPECT_EQ(rc.arg(2), row_addr(4, 1, r));
      EXPECT_EQ(rc.arg(3), r == 2 ? 0xFFFFFFFFu : 0u);  // marker sign-extended
      EXPECT_EQ(rc.arg(5), 1u);
      EXPECT_EQ(rc.arg(6), hl ? k.pulse : 0u);
      EXPECT_EQ(rc.farg(0), double(640.0f * (0.5f + d)));
      EXPECT_EQ(rc.farg(1), double(480.0f * y));
      EXPECT_EQ(rc.farg(2), 1.0);
      EXPECT_EQ(rc.farg(3), double(0.5f + d));
      EXPECT_EQ(texts[i], std::to_string(1000 - r));
    }
  }
  EXPECT_EQ(R8(texture_panel_pulse), 15u);  // advanced once per drawn highlight
}

TEST_F(RankingBoardTest, PulseWrapsAndFolds) {
  Fake row(kRowDraw);
  all_slots();
  struct Case {
    uint8_t before, after;
    uint32_t p;
  } cases[] = {{0, 5, 10},    {120, 125, 250}, {122, 127, 254}, {123, 128, 254},
               {250, 255, 0}, {251, 0, 0},     {253, 2, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.before));
    put_u8(texture_panel_pulse, k.before);
    draw(0, 0, 0, 0, 0, -1);
    EXPECT_EQ(R8(texture_panel_pulse), k.after);
    EXPECT_EQ(row.call(row.count() - 10).arg(6), k.p);
    EXPECT_EQ(row.calls().back().arg(6), 0u);
  }
}

TEST_F(RankingBoardTest, CategoryTwoRatio) {
  Fake row(kRowDraw);
  all_slots();
  struct Case {
    uint32_t a, b;
    uint16_t h0, h1, h2;
    float ratio;
  } cases[] = {
      {10, 2, 1, 2, 3, 600.0f / 8.0f},
      {0, 0, 1, 1, 1, 0},  // no shots
      {5, 5, 1, 1, 1, 0},  // B not below A
      {5, 9, 1, 1, 1, 0},
      {3, 0, 0, 0, 1, 100.0f / 3.0f},
  };
  for (uint32_t i = 0; i < 5; ++i) {
    uint32_t r = row_addr(0, 2, i);
    put_u32(r + 16, cases[i].a);
    put_u32(r + 20, cases[i].b);
    put_u16(r + 32, cases[i].h0);
    put_u16(r + 34, cases[i].h1);
    put_u16(r + 36, cases[i].h2);
  }
  draw(0, 2, 255, 0, 0, -1);
  ASSERT_EQ(sprintf_.count(), 10u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sprintf_.call(i).arg(1), 0x80191840u);
    EXPECT_EQ(sprintf_.call(i).farg(0), double(cases[i].ratio)) << i;
  }
}

TEST_F(RankingBoardTest, FlushOverlayThenBandsTitleEmblemLabel) {
  Fake row(kRowDraw);
  tex_h.returns(64);
  tex_w.returns(32);
  all_slots();
  draw(10, 3, 255, 0, 0, -1);
  // Row quads are flushed with the rows before the decorations are queued.
  std::vector<uint32_t> order = fake_call_order();
  auto at = [&](uint32_t a) { return std::find(order.begin(), order.end(), a) - order.begin(); };
  EXPECT_LT(at(kRowDraw), at(kDraw2dFlush));
  EXPECT_EQ(at(kDraw2dFlush) + 1, at(kOverlay2dDraw));
  EXPECT_EQ(flush.call(0).arg(0), 0u);
  // Quads of slot 7: the top band, then three bands.
  ASSERT_EQ(quads_b.size(), 6u);
  std::vector<uint32_t> colours;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quads_b[i].r[0], 107u);
    colours.push_back(quads_b[i].r[1]);
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xA9A9A9A9, 0x54545454}));
  // Top band: source t0 = 0.5 * (0.125 - s) with s = -1.
  EXPECT_EQ(quads_b[0].f[5], 0.5625);
  EXPECT_EQ(quads_b[2].f[1], 60.0);  // 0.125 * H
  // Title: final table, white, no stage name; printed with the title as the format.
  EXPECT_EQ(strcat_.count(), 0u);
  const FakeCall& title = printf_.calls().back();
  EXPECT_EQ(get_str(title.arg(3)), "FINAL");
  EXPECT_EQ(title.arg(0), 4u);
  EXPECT_EQ(title.arg(1), 0xFFFFFFFFu);
  EXPECT_EQ(title.arg(2), 21u);
  EXPECT_EQ(title.farg(0), 320.0);
  EXPECT_EQ(title.farg(1), 30.0);
  EXPECT_EQ(title.farg(2), 1.0);  // 50 wide: no scaling
  // Title plate: integer corners, slot 8, group colour on the stack.
  ASSERT_EQ(quads_i.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>(quads_i[0].r, quads_i[0].r + 8)),
            (std::vector<uint32_t>{160, 60, 480, 120, 108, 0, 0, 64}));
  EXPECT_EQ((std::vector<uint32_t>(quads_i[0].stack, quads_i[0].stack + 3)),
            (std::vector<uint32_t>{32, 0xFFFFFFFF, 0}));
  // Emblem (slot 4, additive) and the label of category 3 (slot 2).
  EXPECT_EQ(quads_b[4].r[0], 104u);
  EXPECT_EQ(quads_b[4].r[2], 1u);
  EXPECT_EQ(quads_b[4].f[1], double((0.25f - 0.125f) * 480.0f));
  EXPECT_EQ(quads_b[5].r[0], 102u);
  EXPECT_EQ(quads_b[5].f[0], 160.0);
}

TEST_F(RankingBoardTest, TitlesByTable) {
  Fake row(kRowDraw);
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
  Fake row(kRowDraw);
  all_slots();
  struct Case {
    int w;
    float scale;
  } cases[] = {{319, 1.0f}, {320, 1.0f}, {400, 0.8f}, {640, 0.5f}};
  for (const Case& k : cases) {
    text_width = [&](const std::string&) { return k.w; };
    draw(0, 0, 255, 0, 0, -1);
    EXPECT_EQ(printf_.calls().back().farg(2), double(k.scale)) << k.w;
  }
}

TEST_F(RankingBoardTest, SlotsOfZeroAreSkipped) {
  Fake row(kRowDraw);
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
  void row(uint32_t rank, int32_t marker, uint32_t cat, uint32_t pulse, float x, float y, float k,
           const std::string& text = "1234") {
    put_str(kText, text);
    put_str(kRec, "ALICE");
    c.r[3] = rank;
    c.r[4] = kRec;
    c.r[5] = kRec;
    c.r[6] = uint32_t(marker);
    c.r[7] = kText;
    c.r[8] = cat;
    c.r[9] = pulse;
    set_f(c, 1, x);
    set_f(c, 2, y);
    set_f(c, 3, k);
    set_f(c, 4, 0.5);
    dispatch(&c, kRowDraw);
  }
};

TEST_F(RankingRowTest, PlateRankNameDigits) {
  Fake text(kTextDraw), marks(kMarksDraw);
  all_slots();
  struct Case {
    int32_t marker;
    uint32_t pulse;
    uint32_t plate, rank_colour, name_colour;
  } cases[] = {
      {0, 0, 105, 0xFFFFFFFF, 0xFFFFFF40},
      {-1, 0, 106, 0xFFFFFF40, 0xFFFFFFFF},
      {0, 0x21, 105, 0xFFFFFFFF, 0xFFFFFF61},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marker * 100 + int(k.pulse));
    quads_b.clear();
    size_t p0 = printf_.count(), t0 = text.count(), c0 = composite.count();
    row(3, k.marker, 0, k.pulse, 320, 100, 1);
    // w = 0.75 * 640 = 480, h = 0.125 * 480 = 60, left 80, top 70.
    ASSERT_EQ(quads_b.size(), k.pulse ? 2u : 1u);
    EXPECT_EQ(quads_b[0].r[0], k.plate);
    EXPECT_EQ(quads_b[0].r[1], 0xFFFFFFFFu);
    EXPECT_EQ(quads_b[0].r[2], 0u);
    EXPECT_EQ((std::vector<double>(quads_b[0].f, quads_b[0].f + 8)),
              (std::vector<double>{80, 70, 480, 60, 0, 0, 1, 1}));
    if (k.pulse) {
      EXPECT_EQ(quads_b[1].r[1], k.pulse * 0x01010101u);
      EXPECT_EQ(quads_b[1].r[2], 1u);
    }
    ASSERT_EQ(printf_.count() - p0, 1u);
    const FakeCall& rank = printf_.calls().back();
    EXPECT_EQ(rank.arg(1), k.rank_colour);
    EXPECT_EQ(rank.arg(3), 0x8019183Du);
    EXPECT_EQ(rank.arg(4), 3u);
    EXPECT_EQ(rank.farg(0), 140.0);  // 80 + 0.125 * 480
    EXPECT_EQ(rank.farg(1), 128.0);  // 100 + 30 - 2
    ASSERT_EQ(text.count() - t0, 1u);
    const FakeCall& name = text.calls().back();
    EXPECT_EQ(name.arg(0), kRec);
    EXPECT_EQ(name.arg(1), k.name_colour);
    EXPECT_EQ(name.arg(2), 1u);
    EXPECT_EQ(name.arg(3), 0u);
    EXPECT_EQ(name.farg(0), 200.0);
    EXPECT_EQ(name.farg(1), 130.0);
    EXPECT_EQ(name.farg(3), 100.0);
    ASSERT_EQ(composite.count() - c0, 1u);
    const FakeCall& dg = composite.calls().back();
    EXPECT_EQ((std::vector<uint32_t>(dg.r + 3, dg.r + 10)),
              (std::vector<uint32_t>{1234, 109, 7, 6, k.name_colour, 0, 1}));
    EXPECT_EQ(dg.farg(0), 440.0);  // 80 + 0.75 * 480
    EXPECT_EQ(dg.farg(1), 85.0);   // 70 + 0.25 * 60
    EXPECT_EQ(dg.farg(2), 30.0);
    EXPECT_EQ(dg.farg(3), 30.0);
  }
  ASSERT_EQ(marks.count(), 3u);
  EXPECT_EQ(marks.call(0).arg(0), kRec);
  EXPECT_EQ((std::vector<double>{marks.call(0).farg(3), marks.call(0).farg(4),
                                 marks.call(0).farg(5), marks.call(0).farg(6)}),
            (std::vector<double>{80, 70, 480, 60}));
}

TEST_F(RankingRowTest, CategoryTwoTextScale) {
  Fake text(kTextDraw), marks(kMarksDraw);
  all_slots();
  struct Case {
    int w;
    float scale;
  } cases[] = {{184, 1.0f}, {185, 200.0f / 185.0f}, {400, 0.5f}};
  for (const Case& k : cases) {
    text_width = [&](const std::string&) { return k.w; };
    row(1, 0, 2, 0, 320, 100, 0.5f, "75.0");
    const FakeCall& v = printf_.calls().back();
    EXPECT_EQ(get_str(v.arg(3)), "75.0");
    EXPECT_EQ(v.farg(2), double(k.scale * 0.5f)) << k.w;
  }
  EXPECT_EQ(composite.count(), 0u);
}

TEST_F(RankingRowTest, RowsOutsideTheViewAreNotDrawn) {
  Fake text(kTextDraw), marks(kMarksDraw);
  all_slots();
  struct Case {
    float y;
    bool drawn;
  } cases[] = {{-31, false}, {-30, true}, {510, true}, {510.5f, false}};  // h = 60
  for (const Case& k : cases) {
    size_t n = marks.count();
    row(1, 0, 0, 0, 320, k.y, 1);
    EXPECT_EQ(marks.count() - n, k.drawn ? 1u : 0u) << k.y;
  }
  put_u32(texture_panel_instance, 0);
  row(1, 0, 0, 0, 320, 100, 1);
  c.r[5] = 0;
  all_slots();
  dispatch(&c, kRowDraw);
  EXPECT_EQ(marks.count(), 2u);
}

TEST_F(RankingRowTest, TextDrawMeasuresAndPrintsEachCharacter) {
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
      // Centred: total = 10 + 6 + 10 ('a' fixed 0.5 * 1 * 20) = 26; a space moves 3.
      {"A a", 1, 0, 0, {{'A', 87}, {'a', 100}}, 30},
      // The underscore flag widens the measure by 5.
      {"A a", 1, 1, 0, {{'A', 84.5f}, {'a', 97.5f}}, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    size_t base = printf_.count();
    put_str(kText, k.name);
    c.r[3] = kText;
    c.r[4] = 0x11223344;
    c.r[5] = k.centre;
    c.r[6] = k.underscore;
    set_f(c, 1, 100);
    set_f(c, 2, 50);
    set_f(c, 3, 1);
    set_f(c, 4, k.max);
    dispatch(&c, kTextDraw);
    ASSERT_EQ(printf_.count() - base, k.printed.size());
    for (size_t i = 0; i < k.printed.size(); ++i) {
      const FakeCall& p = printf_.call(base + i);
      EXPECT_EQ(p.arg(0), 4u);
      EXPECT_EQ(p.arg(1), 0x11223344u);
      EXPECT_EQ(p.arg(2), 16u);
      EXPECT_EQ(p.arg(3), 0x8019183Au);
      EXPECT_EQ(p.arg(4), uint32_t(uint8_t(k.printed[i].first)));
      EXPECT_EQ(p.farg(0), double(k.printed[i].second)) << i;
      EXPECT_EQ(p.farg(1), double(k.y));
    }
  }
}

TEST_F(RankingRowTest, TextDrawFitsTheMaximumWidth) {
  put_str(kText, "ABCD");  // 40 wide at scale 1
  c.r[3] = kText;
  c.r[4] = 0xFFFFFFFF;
  c.r[5] = 1;
  c.r[6] = 0;
  set_f(c, 1, 100);
  set_f(c, 2, 50);
  set_f(c, 3, 1);
  set_f(c, 4, 20);
  dispatch(&c, kTextDraw);
  ASSERT_EQ(printf_.count(), 4u);
  EXPECT_EQ(printf_.call(0).farg(2), 0.5);
  EXPECT_EQ(printf_.call(0).farg(0), 90.0);  // centred on the fitted width of 20
  EXPECT_EQ(printf_.call(1).farg(0), 95.0);
  EXPECT_EQ(printf_.call(0).farg(1), 40.0);  // 50 - 20 * 0.5
}

TEST_F(RankingRowTest, MarksLeaveNoGaps) {
  all_slots();
  put_bytes(kRec + 52, std::vector<uint8_t>(17, 0));
  put_u8(kRec + 52 + 2, 1);
  put_u8(kRec + 52 + 5, 1);
  put_u8(kRec + 52, 1);  // byte +52 is not a drawn mark
  for (uint32_t i = 0; i <= 16; ++i) {
    put_u32(0x801B53D0 + 136 * i + 128, 0xFF000000 | i);
    put_u32(0x801B53D0 + 136 * i + 132, 0xFF000100 | i);
    put_bytes(0x801B5CD8 + 4 * i, {uint8_t(i), 2, 3, 4});
  }
  c.r[3] = kRec;
  for (int i = 0; i < 7; ++i) set_f(c, 1 + i, std::vector<double>{320, 100, 2, 80, 70, 480, 60}[i]);
  dispatch(&c, kMarksDraw);
  ASSERT_EQ(screen_quad.count(), 4u);
  EXPECT_EQ(screen_quad.call(0).arg(0), 0xFF000002u);
  EXPECT_EQ(screen_quad.call(1).arg(0), 0xFF000102u);
  EXPECT_EQ(screen_quad.call(2).arg(0), 0xFF000005u);
  EXPECT_EQ(screen_quad.call(3).arg(1), 0xFF000105u);
  // Second mark 34 units (times k) right of the first.
  EXPECT_EQ(screen_quad.call(2).farg(0) - screen_quad.call(0).farg(0), 68.0);
  EXPECT_EQ(screen_quad.call(0).farg(1), screen_quad.call(2).farg(1));
  ASSERT_EQ(rgb.count(), 4u);
  EXPECT_EQ((std::vector<uint32_t>{rgb.call(0).arg(0), rgb.call(0).arg(1), rgb.call(0).arg(2),
                                   rgb.call(0).arg(3)}),
            (std::vector<uint32_t>{2, 2, 3, 4}));
  EXPECT_EQ(rgb.call(1).arg(0), 220u);
  ASSERT_EQ(quads_b.size(), 4u);
  EXPECT_EQ(quads_b[0].r[0], 110u);
  EXPECT_EQ(quads_b[0].r[2], 0u);
  EXPECT_EQ(quads_b[1].r[2], 1u);
  EXPECT_EQ(quads_b[2].f[0] - quads_b[0].f[0], 68.0);
}

}  // namespace
