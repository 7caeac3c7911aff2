// Screen text drawing: the glyph layout, the rendering of one queue entry through the GX
// recorder (set-up, vertex words, alignment, shadow), and the draw pass over the queue.
#include "game/text/screen_text_draw.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/game/draw2d/screen_setup_calls.h"
#include "tests/game/text/screen_text_fixture.h"

namespace {
using namespace text_test;
namespace sv = text::screen_text_vertex;

constexpr uint32_t kText = 0x80500000;
constexpr int32_t kTex = 6;

struct Vert {
  float s, t, x, y, z;
};

// The four vertices of each character of `s` as the layout table describes them.
std::vector<Vert> expected_layout(uint32_t font, const std::string& s, float origin,
                                  float* pen_out = nullptr) {
  std::vector<Vert> out;
  float pen = origin, h = RF32(font_at(font) + sf::kCellHeight);
  for (unsigned char ch : s) {
    uint32_t g = glyph_at(font, ch >= 32 && ch <= 159 ? ch - 32u : 0u);
    float s0 = RF32(g + sg::kS0), s1 = RF32(g + sg::kS1), t0 = RF32(g + sg::kT0),
          t1 = RF32(g + sg::kT1);
    float xl = pen + RF32(g + sg::kBearing);
    float xr = xl + RF32(g + sg::kWidth);
    out.push_back({s1, t0, xr, 0, 0});
    out.push_back({s1, t1, xr, h, 0});
    out.push_back({s0, t1, xl, h, 0});
    out.push_back({s0, t0, xl, 0, 0});
    pen = xr + RF32(g + sg::kTrailing);
  }
  if (pen_out) *pen_out = pen;
  return out;
}

// The gather-port words of one pass over `verts`.
std::vector<GatherWrite> pass_words(const std::vector<Vert>& verts, float x0, float y0, float sx,
                                    float sy, uint32_t rgba) {
  std::vector<GatherWrite> w;
  auto f = [&](float v) { w.push_back({f32_bits(v), 4}); };
  for (const Vert& v : verts) {
    f(x0 + sx * v.x);
    f(y0 + sy * v.y);
    f(v.z);
    for (int i = 3; i >= 0; --i) w.push_back({(rgba >> (8 * i)) & 0xFF, 1});
    f(v.s);
    f(v.t);
  }
  return w;
}

class DrawTest : public ScreenTextTest {
 protected:
  void SetUp() override {
    ScreenTextTest::SetUp();
    put_f32(text::kSkAlign, 0.5f);
    put_f32(text::kSkShadow, 0.1f);
    put_f32(text::kSkNear, 0.0f);
    put_f32(text::kSkFar, 100.0f);
    put_floats(text::kTextEye, {0, 0, 10});
    put_floats(text::kTextUp, {0, 1, 0});
    put_f32(flow::kViewHeight, 480.0f);
    put_f32(flow::kViewWidth, 640.0f);
    // Font 2: cell height 11, cell width 7; A as in the worked example, others distinct.
    put_font(2, kTex, 11.0f, 7.0f);
    for (uint32_t g = 0; g < 128; ++g)
      put_metrics(2, g, float(g % 3), 4.0f + float(g % 5), float(g % 2));
    put_metrics(2, 'A' - 32, 1, 8, 2);
    put_metrics(2, 'B' - 32, 0.5f, 6.25f, 1.5f);
    bind.body([this](Ctx* k) {
      bind_at_call = gx_calls().size();
      k->r[3] = 1;
    });
  }
  uint32_t entry(const Entry& e, uint32_t i = 0) {
    put_entry(i, e);
    return entry_at(i);
  }
  Fake bind{draw2d::texture_bind};
  size_t bind_at_call = 0;
  Fake ortho{mtx::C_MTXOrtho, [](Ctx* k) { hle_adapt<hle_C_MTXOrtho>(k); }};
  Fake look{mtx::C_MTXLookAt, [](Ctx* k) { hle_adapt<hle_C_MTXLookAt>(k); }};
};

// ---- Layout ---------------------------------------------------------------------------------
TEST_F(DrawTest, LayoutWritesFourVerticesPerCharacterAndReturnsThePen) {
  mem_fill(text::kScreenTextVertices, 0xEE, text::kScreenTextVerticesSize);
  put_str(kText, "AB");
  float pen = text::screen_text_layout(&c, font_at(2), kText, uint16_t(2));
  // The worked example: A's top right at 9, bottom left at (1, 11); B's pen starts at 11.
  uint32_t a = text::kScreenTextVertices;
  EXPECT_EQ(RF32(a + sv::kX), 9.0f);
  EXPECT_EQ(RF32(a + sv::kY), 0.0f);
  EXPECT_EQ(RF32(a + 2 * sv::kSize + sv::kX), 1.0f);
  EXPECT_EQ(RF32(a + 2 * sv::kSize + sv::kY), 11.0f);
  EXPECT_EQ(RF32(a + sv::kCharSize + 3 * sv::kSize + sv::kX), 11.5f);  // 11 + B's bearing
  EXPECT_EQ(pen, 11.0f + 0.5f + 6.25f + 1.5f);
  float want_pen;
  std::vector<Vert> want = expected_layout(2, "AB", 0.0f, &want_pen);
  EXPECT_EQ(pen, want_pen);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    uint32_t v = text::kScreenTextVertices + sv::kSize * uint32_t(i);
    EXPECT_EQ(RF32(v + sv::kS), want[i].s);
    EXPECT_EQ(RF32(v + sv::kT), want[i].t);
    EXPECT_EQ(RF32(v + sv::kX), want[i].x);
    EXPECT_EQ(RF32(v + sv::kY), want[i].y);
    EXPECT_EQ(RF32(v + sv::kZ), 0.0f);
  }
  // The rest of the table is cleared.
  uint32_t rest = text::kScreenTextVerticesSize - 2 * sv::kCharSize;
  EXPECT_EQ(get_bytes(a + 2 * sv::kCharSize, rest), std::vector<uint8_t>(rest, 0));
}

TEST_F(DrawTest, LayoutMapsCharactersOutsideTheFontToTheSpace) {
  put_f32(text::kSkOrigin, 2.5f);  // the pen starts at the origin
  std::string s = {'\x1F', '\xA0', '\xFF', ' ', '\x9F', '\x01'};
  put_str(kText, s);
  float pen = text::screen_text_layout(&c, font_at(2), kText, uint16_t(s.size()));
  float want_pen;
  std::vector<Vert> want = expected_layout(2, s, 2.5f, &want_pen);
  EXPECT_EQ(pen, want_pen);
  for (size_t i = 0; i < want.size(); ++i) {
    uint32_t v = text::kScreenTextVertices + sv::kSize * uint32_t(i);
    EXPECT_EQ(RF32(v + sv::kX), want[i].x) << i;
    EXPECT_EQ(RF32(v + sv::kS), want[i].s) << i;
  }
  // 31, 160 and 255 share the space glyph's coordinates; 159 has glyph 127's.
  for (uint32_t ch = 0; ch < 3; ++ch)
    EXPECT_EQ(RF32(text::kScreenTextVertices + sv::kCharSize * ch + sv::kS),
              RF32(glyph_at(2, 0) + sg::kS1));
  EXPECT_EQ(RF32(text::kScreenTextVertices + sv::kCharSize * 4 + sv::kS),
            RF32(glyph_at(2, 127) + sg::kS1));
}

// A font record or a text given through the uncached mirror is read word by word; the table
// and the pen come out the same as through the cached addresses.
TEST_F(DrawTest, LayoutReadsTheSameThroughTheUncachedMirror) {
  put_f32(text::kSkOrigin, 0.25f);
  const std::string s = "AB\x01 \x9F~";
  put_str(kText, s);
  const auto uncached = [](uint32_t a) { return a - kMem1Base + kUncachedBase; };
  float want_pen;
  std::vector<Vert> want = expected_layout(2, s, 0.25f, &want_pen);
  const struct {
    uint32_t font, text;
  } cases[] = {{font_at(2), kText},
               {uncached(font_at(2)), kText},
               {font_at(2), uncached(kText)},
               {uncached(font_at(2)), uncached(kText)}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.font);
    SCOPED_TRACE(k.text);
    mem_fill(text::kScreenTextVertices, 0xEE, text::kScreenTextVerticesSize);
    float pen = text::screen_text_layout(&c, k.font, k.text, uint16_t(s.size()));
    EXPECT_EQ(f32_bits(pen), f32_bits(want_pen));
    for (size_t i = 0; i < want.size(); ++i) {
      uint32_t v = text::kScreenTextVertices + sv::kSize * uint32_t(i);
      EXPECT_EQ(R32(v + sv::kS), f32_bits(want[i].s)) << i;
      EXPECT_EQ(R32(v + sv::kT), f32_bits(want[i].t)) << i;
      EXPECT_EQ(R32(v + sv::kX), f32_bits(want[i].x)) << i;
      EXPECT_EQ(R32(v + sv::kY), f32_bits(want[i].y)) << i;
      EXPECT_EQ(R32(v + sv::kZ), 0u) << i;
    }
    uint32_t used = uint32_t(s.size()) * sv::kCharSize;
    EXPECT_EQ(get_bytes(text::kScreenTextVertices + used, text::kScreenTextVerticesSize - used),
              std::vector<uint8_t>(text::kScreenTextVerticesSize - used, 0));
  }
}

TEST_F(DrawTest, LayoutCountsAndRefusals) {
  put_f32(text::kSkOrigin, 0.75f);
  put_str(kText, std::string(300, 'A'));
  struct Case {
    uint32_t font, text, count;
    bool cleared;
    uint32_t chars;
  } cases[] = {
      {0, kText, 3, false, 0},                // no font record
      {font_at(2), 0, 3, false, 0},           // no text
      {font_at(2), kText, 0, true, 0},        // nothing to lay out: the table is still cleared
      {font_at(2), kText, 0x10002, true, 2},  // the count's low 16 bits
      // Mended: never more than the table's 128 characters.
      {font_at(2), kText, 300, true, 128},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    mem_fill(text::kScreenTextVertices, 0xEE, text::kScreenTextVerticesSize);
    mem_fill(text::kTextQueue, 0xEE, 64);
    c.r[3] = k.font;
    c.r[4] = k.text;
    c.r[5] = k.count;
    float pen = text::screen_text_layout.tail(&c);
    EXPECT_EQ(pen, k.chars ? 0.75f + 11.0f * float(k.chars) : 0.75f);
    uint32_t drawn = sv::kCharSize * k.chars;
    uint32_t rest = text::kScreenTextVerticesSize - drawn;
    EXPECT_EQ(get_bytes(text::kScreenTextVertices + drawn, rest),
              std::vector<uint8_t>(rest, k.cleared ? 0 : 0xEE));
    EXPECT_EQ(get_bytes(text::kTextQueue, 64), std::vector<uint8_t>(64, 0xEE));
  }
}

// ---- Rendering one entry --------------------------------------------------------------------
std::vector<std::string> setup_calls() { return draw2d_test::one_stage_pass_setup_calls(); }

TEST_F(DrawTest, RenderSetsUpGxAndSendsTheQuads) {
  Entry e;
  e.font = 2;
  e.text = "AB";
  e.x = 100;
  e.y = 200;
  e.rgba = 0x10203040;
  hle_C_MTXPerspective(0x80702000, 60.0f, 1.5f, 1.0f, 50.0f);
  hle_GXSetProjection(0x80702000, 0);
  GxState before = gx_state();
  size_t first = gx_calls().size();
  EXPECT_EQ(text::screen_text_render(&c, entry(e)), 1);

  std::vector<std::string> want = {"GXSetProjection"};  // the test's own
  for (const std::string& s : setup_calls()) want.push_back(s);
  want.insert(want.end(), {"GXBegin", "GXSetProjectionv", "GXSetZMode"});
  EXPECT_EQ(gx_call_names(), want);
  const GxCalls& calls = gx_calls();
  auto args = [&](size_t i) { return std::vector<uint32_t>(calls[first + i].args); };
  EXPECT_EQ(args(1), (std::vector<uint32_t>{0, 7, 0}));
  EXPECT_EQ(args(2)[1], 1u);  // orthographic
  EXPECT_EQ(args(3), (std::vector<uint32_t>{1, 4, 5, 0}));
  EXPECT_EQ(args(4), (std::vector<uint32_t>{1}));
  EXPECT_EQ(args(5), (std::vector<uint32_t>{1}));
  EXPECT_EQ(args(6), (std::vector<uint32_t>{1}));
  EXPECT_EQ(args(8), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(args(9), (std::vector<uint32_t>{0, 0, 0, 4}));
  EXPECT_EQ(args(10), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(args(11), (std::vector<uint32_t>{9, 1}));
  EXPECT_EQ(args(12), (std::vector<uint32_t>{11, 1}));
  EXPECT_EQ(args(13), (std::vector<uint32_t>{13, 1}));
  EXPECT_EQ(args(14), (std::vector<uint32_t>{0, 9, 1, 4, 0}));
  EXPECT_EQ(args(15), (std::vector<uint32_t>{0, 11, 1, 5, 0}));
  EXPECT_EQ(args(16), (std::vector<uint32_t>{0, 13, 1, 4, 0}));
  EXPECT_EQ(args(17)[1], 0u);  // position matrix slot 0
  EXPECT_EQ(args(18), (std::vector<uint32_t>{0x80, 0, 8}));
  EXPECT_EQ(args(20), (std::vector<uint32_t>{1, 3, 0}));
  // The texture is bound after the vertex formats, before the view matrix.
  ASSERT_EQ(bind.count(), 1u);
  EXPECT_EQ(bind.call(0).arg(0), uint32_t(kTex));
  EXPECT_EQ(bind_at_call, first + 17);
  // Projection: top and left at the origin, bottom and right at the view's size.
  ASSERT_EQ(ortho.count(), 1u);
  std::vector<double> box{0, 480, 0, 640, 0, 100};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ortho.call(0).farg(i), box[size_t(i)]) << i;
  EXPECT_EQ(args(2)[0], ortho.call(0).arg(0));
  ASSERT_EQ(look.count(), 1u);
  EXPECT_EQ(look.call(0).arg(1), text::kTextEye);
  EXPECT_EQ(look.call(0).arg(2), text::kTextUp);
  EXPECT_EQ(get_bytes(look.call(0).arg(3), 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(args(17)[0], look.call(0).arg(0));

  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_EQ(d.primitive, uint32_t(kGxQuads));
  EXPECT_EQ(d.vtx_fmt, 0u);
  EXPECT_EQ(d.nverts, 8u);
  EXPECT_EQ(d.vertex_size, 24u);
  EXPECT_TRUE(d.complete());
  EXPECT_EQ(d.state.z, (GxZMode{0, 7, 0}));
  EXPECT_EQ(d.state.blend, (GxBlend{1, 4, 5, 0}));
  EXPECT_EQ(d.state.proj_type, 1u);
  EXPECT_EQ(d.state.num_tex_gens, 1u);
  EXPECT_EQ(d.state.num_tev_stages, 1u);
  EXPECT_EQ(d.state.num_chans, 1u);
  EXPECT_EQ(d.words, pass_words(expected_layout(2, "AB", 0.0f), 100, 200, 1, 1, 0x10203040));
  // The worked example: A's vertex 0 at (109, 200), vertex 2 at (101, 211).
  EXPECT_EQ(d.words[0].value, f32_bits(109.0f));
  EXPECT_EQ(d.words[1].value, f32_bits(200.0f));
  EXPECT_EQ(d.words[18].value, f32_bits(101.0f));
  EXPECT_EQ(d.words[19].value, f32_bits(211.0f));
  // Afterwards: the projection as it was, depth compare on without update.
  EXPECT_EQ(gx_state().proj_type, before.proj_type);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before.proj[i]);
  EXPECT_EQ(gx_state().z, (GxZMode{1, 3, 0}));
}

TEST_F(DrawTest, AlignmentFlagsMoveTheWholeText) {
  Entry e;
  e.font = 2;
  e.text = "BAB";
  e.x = 50.5f;
  e.y = 60.25f;
  e.sx = 2.0f;
  e.sy = 1.5f;
  float width;
  std::vector<Vert> verts = expected_layout(2, e.text, 0.0f, &width);
  const float h = 11.0f;
  struct Case {
    uint32_t flags;
    float xo, yo;
  } cases[] = {
      {0, 0, 0},         {1, 0.5f * width, 0},
      {2, -width, 0},    {3, 0.5f * width, 0},  // centring wins
      {4, 0, 0.5f * h},  {8, 0, -h},
      {12, 0, 0.5f * h}, {5, 0.5f * width, 0.5f * h},
      {10, -width, -h},  {0xFFFFFFE0u, 0, 0},  // other bits are ignored
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    gx_reset();
    e.flags = k.flags;
    ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
    ASSERT_EQ(gx_draws().size(), 1u);
    EXPECT_EQ(gx_draws()[0].words,
              pass_words(verts, e.x + 2.0f * k.xo, e.y + 1.5f * k.yo, 2.0f, 1.5f, e.rgba));
  }
  // With no alignment the offsets are the origin constant.
  put_f32(text::kSkOrigin, 3.0f);
  gx_reset();
  e.flags = 0;
  ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
  EXPECT_EQ(gx_draws()[0].words, pass_words(expected_layout(2, e.text, 3.0f), e.x + 2.0f * 3.0f,
                                            e.y + 1.5f * 3.0f, 2.0f, 1.5f, e.rgba));
}

TEST_F(DrawTest, ShadowDrawsTheTextInBlackFirst) {
  Entry e;
  e.font = 2;
  e.text = "AB";
  e.x = 10;
  e.y = 20;
  e.sx = 1.25f;
  e.sy = 3.0f;
  e.rgba = 0x808040C0;
  e.flags = 16 | 2;
  float width;
  std::vector<Vert> verts = expected_layout(2, e.text, 0.0f, &width);
  ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
  ASSERT_EQ(gx_draws().size(), 2u);
  const float shadow = 0.1f, cw = 7.0f, h = 11.0f;
  EXPECT_EQ(gx_draws()[0].nverts, 8u);
  EXPECT_EQ(gx_draws()[0].words,
            pass_words(verts, e.x + e.sx * (-width + shadow * cw), e.y + e.sy * (0.0f + shadow * h),
                       e.sx, e.sy, 0x000000C0));
  EXPECT_EQ(gx_draws()[1].words, pass_words(verts, e.x + e.sx * -width, e.y, e.sx, e.sy, e.rgba));
  EXPECT_TRUE(gx_draws()[0].complete());
  EXPECT_TRUE(gx_draws()[1].complete());
}

// X = (x + sx × xo) + sx × vx, and in the shadow pass (x + sx × (xo + shadow × cw)) + sx × vx
// (Y likewise): centred "A" (width 11, vertices at x 9 and 1, y 0 and 11) at (1.3, 0.1) with
// scales 0.9 and 1/3. Factored as x + sx × (xo + vx), or with the shadow offset added
// separately, some of these words move by an ulp or two. At (0.1, 0.1) with scales 0.7 and 0.45,
// sx × xo and sy × yo (and sy × the shadow's offset) kept in double move the start of a pass.
TEST_F(DrawTest, VertexPositionsAddTheOffsetsInTheirOrder) {
  struct Pass {
    uint32_t x_right, x_left, y_top, y_bottom;
  };
  struct Case {
    float x, y, sx, sy;
    Pass passes[2];  // shadow, main
  } cases[] = {
      {1.3f,
       0.1f,
       0.9f,
       1.0f / 3.0f,
       {{0x416FAE13u, 0x40F8F5C1u, 0x40133333u, 0x40BEEEEFu},
        {0x41659999u, 0x40E4CCCDu, 0x3FF77778u, 0x40B33334u}}},
      {0.1f,
       0.1f,
       0.7f,
       0.45f,
       {{0x412BD70Au, 0x40A47AE0u, 0x40447AE0u, 0x410051EBu},
        {0x41240000u, 0x4094CCCCu, 0x4024CCCCu, 0x40F0CCCCu}}},
      // Scales 1.3 and 0.9: sx x 9 and sy x 11 kept in double move the right and bottom edges.
      {0.1f,
       0.1f,
       1.3f,
       0.9f,
       {{0x419EE148u, 0x41175C29u, 0x40C147ADu, 0x417F0A3Cu},
        {0x41979999u, 0x4108CCCCu, 0x40A19999u, 0x416F3332u}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    Entry e;
    e.font = 2;
    e.text = "A";
    e.x = k.x;
    e.y = k.y;
    e.sx = k.sx;
    e.sy = k.sy;
    e.flags = 16 | 4 | 1;
    gx_reset();
    ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
    ASSERT_EQ(gx_draws().size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      const std::vector<GatherWrite>& w = gx_draws()[p].words;
      ASSERT_EQ(w.size(), 36u);
      const Pass& q = k.passes[p];
      const uint32_t want[4][2] = {{q.x_right, q.y_top},
                                   {q.x_right, q.y_bottom},
                                   {q.x_left, q.y_bottom},
                                   {q.x_left, q.y_top}};
      for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(w[9 * v].value, want[v][0]) << "vertex " << v;
        EXPECT_EQ(w[9 * v + 1].value, want[v][1]) << "vertex " << v;
      }
    }
  }
}

TEST_F(DrawTest, TheAngleChangesNoVertex) {
  Entry e;
  e.font = 2;
  e.text = "ABBA";
  e.x = 5;
  e.y = 6;
  ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
  std::vector<GatherWrite> flat = gx_draws()[0].words;
  e.angle = 1.25f;
  ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
  EXPECT_EQ(gx_draws()[1].words, flat);
}

TEST_F(DrawTest, RenderRefusesWithoutAnyGxCall) {
  Entry e;
  e.text = "AB";
  put_font(3, 0, 11.0f, 7.0f);  // no texture
  struct Case {
    uint32_t font;
    bool null_entry;
  } cases[] = {{2, true}, {0xFFFFFFFF, false}, {5, false}, {1u << 31, false}, {3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.font);
    gx_reset();
    mem_fill(text::kScreenTextVertices, 0xEE, 64);
    e.font = k.font;
    uint32_t a = entry(e);
    EXPECT_EQ(text::screen_text_render(&c, k.null_entry ? 0u : a), -1);
    EXPECT_TRUE(gx_calls().empty());
    EXPECT_EQ(bind.count(), 0u);
    EXPECT_EQ(get_bytes(text::kScreenTextVertices, 64), std::vector<uint8_t>(64, 0xEE));
  }
}

// The ends of the font range draw as any loaded font does.
TEST_F(DrawTest, TheFirstAndTheLastFontAreDrawn) {
  for (uint32_t font : {0u, 4u}) {
    SCOPED_TRACE(font);
    gx_reset();
    put_font(font, kTex, 11.0f, 7.0f);
    put_metrics(font, 'A' - 32, 1, 8, 2);
    put_metrics(font, 'B' - 32, 0.5f, 6.25f, 1.5f);
    Entry e;
    e.font = font;
    e.text = "AB";
    e.x = 30;
    e.y = 40;
    ASSERT_EQ(text::screen_text_render(&c, entry(e)), 1);
    ASSERT_EQ(gx_draws().size(), 1u);
    EXPECT_EQ(gx_draws()[0].words,
              pass_words(expected_layout(font, "AB", 0.0f), 30, 40, 1, 1, e.rgba));
  }
}

TEST_F(DrawTest, AnEmptyTextStillSetsUpAndBeginsNoVertices) {
  Entry e;
  e.font = 2;
  e.flags = 16;
  EXPECT_EQ(text::screen_text_render(&c, entry(e)), 1);
  std::vector<std::string> want = setup_calls();
  want.insert(want.end(), {"GXBegin", "GXBegin", "GXSetProjectionv", "GXSetZMode"});
  EXPECT_EQ(gx_call_names(), want);
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(gx_draws()[1].nverts, 0u);
  EXPECT_TRUE(gx_draws()[1].words.empty());
}

TEST_F(DrawTest, PassesDrawTheTextsCharactersLaidOutForItsLength) {
  // A length field shorter than the text: the characters past it come from the cleared table.
  Entry e;
  e.font = 2;
  e.text = "AB";
  e.x = 30;
  e.y = 40;
  put_entry(0, e);
  put_u16(entry_at(0) + qe::kLength, 1);
  ASSERT_EQ(text::screen_text_render(&c, entry_at(0)), 1);
  std::vector<Vert> verts = expected_layout(2, "A", 0.0f);
  verts.resize(8, Vert{0, 0, 0, 0, 0});
  EXPECT_EQ(gx_draws()[0].nverts, 8u);
  EXPECT_EQ(gx_draws()[0].words, pass_words(verts, 30, 40, 1, 1, e.rgba));
}

// ---- The draw pass --------------------------------------------------------------------------
class DrawPassTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    render.body([this](Ctx* k) {
      rendered.push_back(get_str(k->r[3] + qe::kText, qe::kTextSize));
      k->r[3] = uint32_t(R32(k->r[3] + qe::kFont) == 3 ? -1 : 1);
    });
  }
  void queue(const std::vector<Entry>& es) {
    for (size_t i = 0; i < es.size(); ++i) put_entry(uint32_t(i), es[i]);
    set_count(uint32_t(es.size()));
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < count(); ++i) out.push_back(entry_text(i));
    return out;
  }
  Fake render{text::screen_text_render};
  std::vector<std::string> rendered;
};

TEST_F(DrawPassTest, DrawsDueTextsRetiresOneDrawTextsAndCompacts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto mk = [](const char* s, float time, uint8_t drawn = 0, uint32_t font = 2) {
    Entry e;
    e.text = s;
    e.time = time;
    e.drawn = drawn;
    e.font = font;
    return e;
  };
  queue({mk("once", 0.0f), mk("timed", 5.0f), mk("done", 5.0f, 1), mk("", 0.0f),
         mk("unloaded", 0.0f, 0, 3), mk("nan", nan), mk("below", -1.0f), mk("done1", 0.0f, 1)});
  put_entry(8, mk("past the count", 5.0f));  // a live-looking entry after the queue's last
  text::screen_text_draw(&c);
  EXPECT_EQ(R8(entry_at(8) + qe::kDrawn), 0u) << "the entry past the count is not drawn";
  EXPECT_EQ(rendered, (std::vector<std::string>{"once", "timed", "unloaded", "nan", "below"}));
  // One-draw texts are gone (the one whose font is missing too); drawn texts stay, marked.
  EXPECT_EQ(texts(), (std::vector<std::string>{"timed", "done", "nan", "below", "done1"}));
  for (uint32_t i = 0; i < count(); ++i) EXPECT_EQ(R8(entry_at(i) + qe::kDrawn), 1u) << i;
  // The projection is saved first and restored last, around every render.
  std::vector<std::string> names = gx_call_names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.front(), "GXGetProjectionv");
  EXPECT_EQ(names.back(), "GXSetProjectionv");
  EXPECT_EQ(gx_calls()[0].args[0], gx_calls()[1].args[0]);

  // A second pass in the same frame draws none of them; after an expiry step the timed ones
  // are drawn again.
  rendered.clear();
  text::screen_text_draw(&c);
  EXPECT_TRUE(rendered.empty());
  EXPECT_EQ(count(), 5u);
  text::screen_text_clear(&c, 1.0f);
  EXPECT_EQ(texts(), (std::vector<std::string>{"timed", "done", "nan"}));
  text::screen_text_draw(&c);
  EXPECT_EQ(rendered, (std::vector<std::string>{"timed", "done", "nan"}));
}

TEST_F(DrawPassTest, OneDrawIsTheOriginConstant) {
  put_f32(text::kSkOrigin, 2.0f);
  auto mk = [](const char* s, float time) {
    Entry e;
    e.text = s;
    e.time = time;
    e.font = 2;
    return e;
  };
  queue({mk("zero", 0.0f), mk("two", 2.0f), mk("more", 2.0000002f)});
  text::screen_text_draw(&c);
  EXPECT_EQ(rendered.size(), 3u);
  EXPECT_EQ(texts(), (std::vector<std::string>{"zero", "more"}));
}

TEST_F(DrawTest, TheRealPassDrawsEveryQueuedText) {
  put_f32(text::kSkOrigin, 0.0f);
  put_str(kText, "AB");
  put_str(kText + 64, "BA");
  text::screen_text_queue_add(&c, 2u, 0xFF112233u, 0u, kText, 1.0f, 2.0f, 0.0f, 1.0f, 1.0f, 0.0f);
  text::screen_text_queue_add(&c, 2u, 0x80FFFFFFu, 16u, kText + 64, 3.0f, 4.0f, 0.0f, 2.0f, 2.0f,
                              9.0f);
  text::screen_text_draw(&c);
  ASSERT_EQ(gx_draws().size(), 3u);
  EXPECT_EQ(gx_draws()[0].words, pass_words(expected_layout(2, "AB", 0), 1, 2, 1, 1, 0x112233FF));
  EXPECT_EQ(gx_draws()[2].words, pass_words(expected_layout(2, "BA", 0), 3, 4, 2, 2, 0x80808080));
  for (const GxDraw& d : gx_draws()) EXPECT_TRUE(d.complete());
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(entry_text(0), "BA");
}
}  // namespace
