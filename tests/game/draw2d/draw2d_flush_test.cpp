/*
 * Queues quads with the guest's 2D drawing routines, flushes them, and checks the graphics calls
 * and state that the recorder captured. The fixture builds a texture manager, two ordinary
 * textures, one movie texture and an empty draw list. Each test then queues quads through `add`,
 * calls `flush`, and compares recorded draws, vertex words, reference counts or the leftover pipe
 * state. Guest memory, the recorder and the fakes are shared, so a test that flushes more than
 * once resets the recorder in between to count only the latest calls.
 */
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "game/draw2d/draw2d_list.h"
#include "game/flow/view_setup.h"
#include "game/math/vector_ops.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "runtime/irq.h"
#include "tests/game/draw2d/draw2d_fixture.h"

namespace {

namespace dl = draw2d::draw2d_list;
namespace te = draw2d::texture_entry;
namespace ms = draw2d::movie_source;
constexpr uint32_t kSource = 0x80330000u, kMovie = 0x80331000u;
// Both blends use the same mode and source factor; only the destination factor differs, 5 (inverse
// source alpha) against 1 (one), so a comparison tells the two apart by that field alone.
constexpr GxBlend kAlpha{1, 4, 5, 0}, kAdditive{1, 4, 1, 0};

class Draw2dFlushTest : public Draw2dTest {
 protected:
  // The argument and the result share f1, so the fake rewrites that register in place.
  Fake fabs_{math::float_abs, [](Ctx* c) { c->f[1][0] = std::fabs(c->f[1][0]); }};
  Fake set_frame_{video::movie_set_frame};
  Fake prepare_{video::movie_prepare_draw};
  uint32_t a = 0, b = 0, movie = 0;

  // Order matters: the base set-up resets the recorder and installs the manager image and default
  // palette, the palette files must be registered before they are loaded, and the manager must be
  // created before any load.
  void SetUp() override {
    Draw2dTest::SetUp();
    put_f32(draw2d::kImgDraw2dZ, 0.0f);
    put_f32(draw2d::kImgDraw2dNear, 0.0f);
    put_f32(draw2d::kImgDraw2dFar, 1.0f);
    put_f32(draw2d::kImgDraw2dHalf, 0.5f);
    put_f32(draw2d::kImgRotationThreshold, 0.001f);
    put_f32(flow::kViewHeight, 480.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_floats(draw2d::kImgDraw2dCameraPos, {0, 0, 1});
    put_floats(draw2d::kImgDraw2dCameraUp, {0, 1, 0});
    tpl.files["a.tpl"] = make_palette(16, 16, 4);
    tpl.files["b.tpl"] = make_palette(32, 32, 4);
    ASSERT_EQ(create(8), 1u);
    a = load("a.tpl");
    b = load("b.tpl");
    // The movie source record is filled in before `load_alt` is given its address; its 16 by 16
    // size matches the extent that `add` passes.
    put_u16(kSource + ms::kHeight, 16);
    put_u16(kSource + ms::kWidth, 16);
    put_u32(kSource + ms::kMovie, kMovie);
    movie = load_alt("clip", kSource);
    prepare_.returns(1);
    ASSERT_EQ(uint32_t(draw2d::draw2d_list_alloc(&c)), 1u);
    // Drops whatever set-up recorded, so tests see only the calls of their own flushes.
    gx_reset();
  }
  uint32_t list() { return R32(draw2d::kDraw2dList); }
  uint32_t refs(uint32_t h) { return R32(entry(h) + te::kRefs); }
  // Queues an 8 by 8 quad at (x, 0) with texture extent 16 by 16. The eight integer arguments from
  // x on fill r3 to r10, so the last three, 16, colour and blend, are passed on the guest stack
  // from r1 + 8. A failed assertion here leaves only this helper, not the calling test.
  void add(uint32_t handle, uint32_t blend, int32_t x = 0, uint32_t colour = 0xFF000000u) {
    put_u32(c.r[1] + 8, 16);
    put_u32(c.r[1] + 12, colour);
    put_u32(c.r[1] + 16, blend);
    ASSERT_EQ(draw2d::quad2d_add(&c, x, 0, 8, 8, int32_t(handle), 0, 0, 16, 0.0f), 1);
  }
  void flush() { draw2d::draw2d_flush(&c, 0); }
  uint32_t obj(uint32_t h) { return R32(entry(h) + te::kTexObject); }
  // Names of the calls between the n-th GXBegin and the one before it (or the start).
  std::vector<std::string> names() { return gx_call_names(); }
};

TEST_F(Draw2dFlushTest, NoListNoGraphicsCall) {
  put_u32(draw2d::kDraw2dList, 0);
  flush();
  EXPECT_TRUE(gx_calls().empty());
}

TEST_F(Draw2dFlushTest, RunsOfEqualTextureAndBlendShareOneDraw) {
  add(a, 0), add(a, 0), add(b, 0);
  flush();
  ASSERT_EQ(gx_draws().size(), 2u);
  const GxDraw& d0 = gx_draws()[0];
  const GxDraw& d1 = gx_draws()[1];
  EXPECT_EQ(d0.primitive, kGxQuads);
  EXPECT_EQ(d0.nverts, 8u);
  EXPECT_EQ(d1.nverts, 4u);
  EXPECT_TRUE(d0.complete());
  EXPECT_TRUE(d1.complete());
  // 24 bytes a vertex: three position floats (12), four colour bytes (4) and two texture
  // coordinate floats (8).
  EXPECT_EQ(d0.vertex_size, 24u);
  EXPECT_EQ(d0.state.tex[0].addr, obj(a));
  EXPECT_EQ(d1.state.tex[0].addr, obj(b));
  EXPECT_EQ(d0.state.blend, kAlpha);
  EXPECT_EQ(d0.state.proj_type, 1u);
  EXPECT_EQ(d0.state.z, (GxZMode{0, 7, 0}));
}

TEST_F(Draw2dFlushTest, RunsKeepQueueOrderAndSplitOnBlend) {
  struct Case {
    const char* what;
    std::vector<std::pair<char, uint32_t>> quads;  // texture, blend
    std::vector<uint32_t> nverts;
    std::vector<GxBlend> blends;
    std::string textures;  // of each run
  };
  // Runs are split on the raw blend value, not on the resulting mode: 7, 7, 1 gives 8 and 4
  // vertices although both draws are additive. Likewise a, b, a stays three draws, since only
  // neighbours are merged.
  const std::vector<Case> cases = {
      {"blend splits", {{'a', 0}, {'a', 1}}, {4, 4}, {kAlpha, kAdditive}, "aa"},
      {"equal quads apart",
       {{'a', 0}, {'b', 0}, {'a', 0}},
       {4, 4, 4},
       {kAlpha, kAlpha, kAlpha},
       "aba"},
      {"any non-zero blend is additive",
       {{'b', 7}, {'b', 7}, {'b', 1}},
       {8, 4},
       {kAdditive, kAdditive},
       "bb"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gx_reset();
    for (auto [t, blend] : k.quads) add(t == 'a' ? a : b, blend);
    // The slot past the last holds the last quad's texture and blend, as a longer earlier
    // frame leaves it: the run ends at the count all the same.
    const uint32_t n = R32(list() + dl::kCount);
    // Handles are four-byte words and blends single bytes, hence the different strides. With n =
    // 3, slot 3 becomes a copy of slot 2; a run reading past the count would draw 8 vertices where
    // 4 are expected.
    put_u32(list() + dl::kHandles + 4 * n, R32(list() + dl::kHandles + 4 * (n - 1)));
    put_u8(list() + dl::kBlend + n, R8(list() + dl::kBlend + n - 1));
    flush();
    ASSERT_EQ(gx_draws().size(), k.nverts.size());
    for (size_t i = 0; i < k.nverts.size(); ++i) {
      EXPECT_EQ(gx_draws()[i].nverts, k.nverts[i]);
      EXPECT_EQ(gx_draws()[i].state.blend, k.blends[i]);
      EXPECT_EQ(gx_draws()[i].state.tex[0].addr, obj(k.textures[i] == 'a' ? a : b)) << i;
    }
  }
}

TEST_F(Draw2dFlushTest, ExtendingARunTakesInterrupts) {
  add(a, 0), add(a, 0);
  std::vector<size_t> seen;  // draws begun when the interrupt was taken
  // Posted before the flush and taken inside it. The recorded 0 shows that it was taken while the
  // second quad was being joined to the run, before the draw began.
  post_irq([&](Ctx*) { seen.push_back(gx_draws().size()); });
  flush();
  EXPECT_EQ(seen, (std::vector<size_t>{0}));
  EXPECT_EQ(gx_draws().size(), 1u);
}

// A list in plain memory is sent from its host copy; one reached through the uncached mirror
// word by word: the same vertices either way.
TEST_F(Draw2dFlushTest, VerticesReachThePortAsPositionColourRgbaAndUv) {
  const uint32_t plain = list();
  auto f = [](float v) { return GatherWrite{std::bit_cast<uint32_t>(v), 4}; };
  auto u8 = [](uint32_t v) { return GatherWrite{v, 1}; };
  // Corners go round the quad: (3,0), (11,0), (11,8), (3,8). Colour 0x11223344 has alpha in its
  // top byte and is sent as 22 33 44 11. The far texture coordinate is 16 / 16 = 1 for the
  // 16-texel texture.
  std::vector<GatherWrite> v0 = {f(3),     f(0),     f(0), u8(0x22), u8(0x33),
                                 u8(0x44), u8(0x11), f(0), f(0)};
  std::vector<GatherWrite> v1 = {f(11),    f(0),     f(0), u8(0x22), u8(0x33),
                                 u8(0x44), u8(0x11), f(1), f(0)};
  std::vector<GatherWrite> v2 = {f(11),    f(8),     f(0), u8(0x22), u8(0x33),
                                 u8(0x44), u8(0x11), f(1), f(1)};
  std::vector<GatherWrite> v3 = {f(3),     f(8),     f(0), u8(0x22), u8(0x33),
                                 u8(0x44), u8(0x11), f(0), f(1)};
  for (uint32_t at : {plain, plain + kUncachedFold}) {
    SCOPED_TRACE(at);
    gx_reset();
    // Both addresses reach the same list, which the first pass's flush has already emptied, so
    // each pass holds one quad.
    put_u32(draw2d::kDraw2dList, at);
    add(a, 0, 3, 0x11223344u);
    flush();
    ASSERT_EQ(gx_draws().size(), 1u);
    const std::vector<GatherWrite>& w = gx_draws()[0].words;
    ASSERT_EQ(w.size(), 4u * 9u);
    EXPECT_EQ(std::vector<GatherWrite>(w.begin(), w.begin() + 9), v0);
    EXPECT_EQ(std::vector<GatherWrite>(w.begin() + 9, w.begin() + 18), v1);
    EXPECT_EQ(std::vector<GatherWrite>(w.begin() + 18, w.begin() + 27), v2);
    EXPECT_EQ(std::vector<GatherWrite>(w.begin() + 27, w.end()), v3);
  }
}

TEST_F(Draw2dFlushTest, ReferencesAreReleasedAndTheQueueEmptied) {
  // Counts are compared with their values before queuing: each queued quad holds one reference, so
  // a gains two here, and the flush gives them back.
  uint32_t ra = refs(a), rb = refs(b);
  add(a, 0), add(b, 1), add(a, 0);
  EXPECT_EQ(refs(a), ra + 2);
  flush();
  EXPECT_EQ(refs(a), ra);
  EXPECT_EQ(refs(b), rb);
  EXPECT_EQ(R32(list() + dl::kCount), 0u);
  gx_reset();
  flush();  // an empty queue still sets up and restores the pipe
  EXPECT_TRUE(gx_draws().empty());
  std::vector<std::string> n = names();
  // The current projection has to be read before the flush sets its own, or there would be nothing
  // to restore.
  EXPECT_EQ(n.front(), "GXGetProjectionv");
  EXPECT_NE(std::find(n.begin(), n.end(), "GXSetProjectionv"), n.end());
  EXPECT_EQ(std::count(n.begin(), n.end(), "GXSetNumTevStages"), 2);
}

TEST_F(Draw2dFlushTest, ATextureThatDoesNotBindDrawsNothingButIsReleased) {
  uint32_t screen = load_shared("screen");  // in use, no texture object
  add(screen, 0), add(a, 0);
  flush();
  ASSERT_EQ(gx_draws().size(), 1u);
  EXPECT_EQ(gx_draws()[0].state.tex[0].addr, obj(a));
  // The undrawn quad's reference is released too; the one that remains keeps the entry in use.
  EXPECT_EQ(refs(screen), 1u);
}

TEST_F(Draw2dFlushTest, TheProjectionBeforeTheFlushIsRestored) {
  constexpr uint32_t kProj = 0x80350000u;
  // A perspective matrix (type 0) whose six stored values, 2, 0.5, 3, 0.25, -1 and -2, are all
  // different and non-zero, so a lost or swapped one shows up.
  put_floats(kProj, {2, 0, 0.5f, 0, 0, 3, 0.25f, 0, 0, 0, -1, -2, 0, 0, -1, 0});
  hle_GXSetProjection(kProj, 0);
  float before[6];
  std::copy(std::begin(gx_state().proj), std::end(gx_state().proj), before);
  add(a, 0);
  flush();
  EXPECT_EQ(gx_state().proj_type, 0u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before[i]);
  EXPECT_EQ(gx_draws()[0].state.proj_type, 1u);
  // What is left behind: one stage, identity texture matrix 30 (2x4), Z off, last blend.
  EXPECT_EQ(gx_state().num_tev_stages, 1u);
  EXPECT_EQ(gx_state().num_ind_stages, 0u);
  EXPECT_EQ(gx_state().num_chans, 1u);
  ASSERT_EQ(gx_state().tex_mtx.count(30), 1u);
  EXPECT_EQ(gx_state().tex_mtx.at(30).type, 1u);
  EXPECT_EQ(gx_state().tex_mtx.at(30).mtx.m[0][0], 1.0f);
  EXPECT_EQ(gx_state().tex_mtx.at(30).mtx.m[1][1], 1.0f);
  EXPECT_EQ(gx_state().z, (GxZMode{0, 7, 0}));
  EXPECT_TRUE(gx_state().pos_mtx[0].loaded);
  EXPECT_EQ(gx_state().tex_gen[0].src, 4u);
  // 60 is the GX identity matrix slot, so coordinate generation does not go through the loaded
  // matrix 30.
  EXPECT_EQ(gx_state().tex_gen[0].mtx, 60u);
}

TEST_F(Draw2dFlushTest, MovieRunsDrawTwoCoordinatesAndOrdinaryRunsRestoreTheStage) {
  add(movie, 0), add(a, 0), add(b, 0);
  flush();
  ASSERT_EQ(gx_draws().size(), 3u);
  const GxDraw& m = gx_draws()[0];
  // The second coordinate pair adds 8 bytes to the ordinary 24, and two writes to the nine: words
  // 7 and 8 hold u and v, words 9 and 10 repeat them.
  EXPECT_EQ(m.vertex_size, 32u);
  EXPECT_TRUE(m.complete());
  EXPECT_EQ(m.words.size(), 4u * 11u);
  EXPECT_EQ(m.words[9], m.words[7]);  // u, v sent again for coordinate 1
  EXPECT_EQ(m.words[10], m.words[8]);
  EXPECT_EQ(set_frame_.count(), 1u);
  EXPECT_EQ(prepare_.count(), 1u);
  // Between the movie draw and the first ordinary draw the one-stage set-up comes again;
  // between the two ordinary draws it does not.
  auto tev_stage_calls = [&](size_t from, size_t to) {
    // Counts strictly between two draws by sequence number, so set-up before the first draw or
    // after the last is left out.
    int n = 0;
    for (const GxCall& k : gx_calls())
      if (k.seq > from && k.seq < to && std::string(k.name) == "GXSetNumTevStages") ++n;
    return n;
  };
  EXPECT_EQ(tev_stage_calls(gx_draws()[0].call_seq, gx_draws()[1].call_seq), 1);
  EXPECT_EQ(tev_stage_calls(gx_draws()[1].call_seq, gx_draws()[2].call_seq), 0);
  EXPECT_EQ(R32(draw2d::kDraw2dGxState), 5u);
}

TEST_F(Draw2dFlushTest, MovieRunsThatCannotDrawLeaveTheirMark) {
  // The movie layer has no frame: nothing drawn, the state still says a movie run happened.
  prepare_.returns(0);
  add(movie, 0);
  flush();
  EXPECT_TRUE(gx_draws().empty());
  // The movie run got as far as marking the state word before the missing frame stopped it.
  EXPECT_EQ(R32(draw2d::kDraw2dGxState), 1u);
  // A movie texture the drawable test rejects: no set-up at all for its run.
  prepare_.returns(1);
  // The movie layer has a frame again, so only the drawable test can stop the draw, and the call
  // names below come from the second flush alone.
  gx_reset();
  {
    // The override lasts only for this block, which must therefore contain both the queuing and
    // the flush.
    Fake drawable(draw2d::texture_is_drawable);
    drawable.returns(0);
    add(movie, 0);
    flush();
  }
  EXPECT_TRUE(gx_draws().empty());
  // The previous flush left 1 here, so 0 also shows that the mark does not carry over from one
  // flush to the next.
  EXPECT_EQ(R32(draw2d::kDraw2dGxState), 0u);
  std::vector<std::string> n = names();
  EXPECT_EQ(std::count(n.begin(), n.end(), "GXSetTevOp"), 0);
}

}  // namespace
