/*
 * Checks the overlay pass that draws queued screen lines, then queued quads, then the text. Tests
 * write vertices and counts into guest-memory queues, run the pass, and compare the recorded GX
 * calls, vertex stream and state with hand-built expectations. The line and quad passes each save
 * the projection, install their own and put the saved one back, while the Z mode they leave behind
 * stays in force. Drawing a queue sets its count to 0, so a test must queue again before a further
 * run that should draw.
 */
#include <string>
#include <vector>

#include "game/draw2d/screen_lists.h"
#include "game/flow/view_setup.h"
#include "game/text/screen_text_draw.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/game/draw2d/screen_heap_fakes.h"
#include "tests/game/draw2d/screen_setup_calls.h"

namespace {
using namespace draw2d_test;

// These structures hold the guest addresses of a queue's words, so the pointer, count or capacity
// itself is reached through R32 or put_u32.
constexpr const draw2d::ScreenListWords& kLineList = draw2d::kScreenLineListWords;
constexpr const draw2d::ScreenListWords& kQuadList = draw2d::kScreenQuadListWords;
constexpr uint32_t kLines = 0x80700000, kQuads = 0x80701000;

// The closing GXSetZMode turns depth writes back on: the lines are drawn with {1, 3, 0} and the
// pass leaves {1, 3, 1}. The quad pass has no such call, which is why its {0, 7, 0} persists.
std::vector<std::string> line_pass_calls() {
  return joined({{"GXGetProjectionv", "GXSetZMode", "GXSetProjection", "GXLoadPosMtxImm",
                  "GXSetBlendMode", "gx_set_tex_gen_count"},
                 screen_vertex_format_calls(),
                 {"GXSetTevOp", "GXSetTevOrder", "GXSetIndTexOrder", "GXBegin", "GXSetProjectionv",
                  "GXSetZMode"}});
}
std::vector<std::string> quad_pass_calls() {
  return joined(
      {{"GXGetProjectionv", "GXSetZMode", "GXSetProjection", "GXLoadPosMtxImm", "GXSetBlendMode"},
       colour_quad_format_calls(),
       {"GXBegin", "GXSetProjectionv"}});
}

// Builds the expected stream write by write, sizes included. A float is one 4-byte write and a
// colour four 1-byte writes, so a vertex with position, colour and texture coordinates takes 3 + 4
// + 2 = 9.
struct W {
  std::vector<GatherWrite> w;
  W& f(float v) {
    w.push_back({f32_bits(v), 4});
    return *this;
  }
  W& rgba(uint32_t c) {
    // The high byte goes first: 0x11223344 is sent as 0x11, 0x22, 0x33, 0x44.
    for (int i = 3; i >= 0; --i) w.push_back({(c >> (8 * i)) & 0xFF, 1});
    return *this;
  }
};

class OverlayPassTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(draw2d::kImgScreenLow, 0.0f);  // edges, line z, low texture coordinates
    // The near planes differ, 2 for lines and 1 for quads, so the two projections can be told
    // apart.
    put_f32(draw2d::kImgScreenLineNear, 2.0f);
    put_f32(draw2d::kImgScreenFar, 100.0f);
    put_f32(draw2d::kImgScreenHigh, 1.0f);  // quad near, high texture coordinates
    put_f32(draw2d::kImgScreenQuadZ, -5.0f);
    put_f32(flow::kViewHeight, 480.0f);
    put_f32(flow::kViewWidth, 640.0f);
    put_floats(draw2d::kImgScreenLineEye, {0, 0, 10});
    put_floats(draw2d::kImgScreenLineUp, {0, 1, 0});
    put_floats(draw2d::kImgScreenQuadEye, {0, 0, 20});
    put_floats(draw2d::kImgScreenQuadUp, {0, 1, 0});
    put_u32(kLineList.array, kLines);
    put_u32(kLineList.capacity, 8);
    put_u32(kQuadList.array, kQuads);
    put_u32(kQuadList.capacity, 16);
  }
  // A queued vertex is 12 bytes: colour at 0, x at 4, y at 8. It has no z; each pass supplies that
  // from a constant.
  void put_vtx(uint32_t v, uint32_t rgba, float x, float y) {
    put_words(v, {rgba});
    put_floats(v + 4, {x, y});
  }
  void queue_lines() {
    put_vtx(kLines + 0, 0x11223344, 1, 2);
    put_vtx(kLines + 12, 0x11223344, 3, 4);
    put_vtx(kLines + 24, 0xFF0000FF, -1, -2);
    put_vtx(kLines + 36, 0xFF0000FF, 5, 6);
    // The count is in lines, not vertices: four vertices make 2.
    put_u32(kLineList.count, 2);
  }
  void queue_quad() {
    put_vtx(kQuads + 0, 0x01020304, 10, 20);
    put_vtx(kQuads + 12, 0x05060708, 30, 20);
    put_vtx(kQuads + 24, 0x090A0B0C, 30, 40);
    put_vtx(kQuads + 36, 0x0D0E0F10, 10, 40);
    put_u32(kQuadList.count, 1);
  }
  Fake text_draw{text::screen_text_draw};
  // The real matrix routines, recorded.
  Fake ortho{mtx::C_MTXOrtho, [](Ctx* c) { hle_adapt<hle_C_MTXOrtho>(c); }};
  Fake look{mtx::C_MTXLookAt, [](Ctx* c) { hle_adapt<hle_C_MTXLookAt>(c); }};
};

TEST_F(OverlayPassTest, DrawsLinesThenQuadsThenText) {
  queue_lines();
  queue_quad();
  // A perspective projection has type 0 and the passes use type 1, so a missing restore would show
  // in the type as well as the values.
  hle_C_MTXPerspective(0x80702000, 60.0f, 1.5f, 1.0f, 50.0f);
  hle_GXSetProjection(0x80702000, 0);  // a perspective projection in place beforehand
  GxState before = gx_state();
  draw2d::overlay2d_draw(&c);

  std::vector<std::string> want = {"GXSetProjection"};  // the test's own set-up
  for (const std::string& s : line_pass_calls()) want.push_back(s);
  for (const std::string& s : quad_pass_calls()) want.push_back(s);
  EXPECT_EQ(gx_call_names(), want);
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(text_draw.count(), 1u);
  EXPECT_EQ(fake_call_order().back(), text::screen_text_draw);

  const GxDraw& ld = gx_draws()[0];
  EXPECT_EQ(ld.primitive, uint32_t(kGxLines));
  EXPECT_EQ(ld.nverts, 4u);
  EXPECT_TRUE(ld.complete());
  W lw;
  // The stream sends position before colour although the queue stores colour first. The texture
  // coordinates are (0, 0) at a line's first end and (1, 1) at its second.
  lw.f(1).f(2).f(0).rgba(0x11223344).f(0).f(0).f(3).f(4).f(0).rgba(0x11223344).f(1).f(1);
  lw.f(-1).f(-2).f(0).rgba(0xFF0000FF).f(0).f(0).f(5).f(6).f(0).rgba(0xFF0000FF).f(1).f(1);
  EXPECT_EQ(ld.words, lw.w);
  EXPECT_EQ(ld.state.blend, (GxBlend{1, 4, 5, 15}));
  EXPECT_EQ(ld.state.z, (GxZMode{1, 3, 0}));
  EXPECT_EQ(ld.state.proj_type, 1u);
  EXPECT_EQ(ld.state.num_tex_gens, 0u);

  const GxDraw& qd = gx_draws()[1];
  EXPECT_EQ(qd.primitive, uint32_t(kGxQuads));
  EXPECT_EQ(qd.nverts, 4u);
  EXPECT_TRUE(qd.complete());
  W qw;
  qw.f(10).f(20).f(-5).rgba(0x01020304).f(0).f(0);
  qw.f(30).f(20).f(-5).rgba(0x05060708).f(1).f(0);
  qw.f(30).f(40).f(-5).rgba(0x090A0B0C).f(1).f(1);
  qw.f(10).f(40).f(-5).rgba(0x0D0E0F10).f(0).f(1);
  EXPECT_EQ(qd.words, qw.w);
  EXPECT_EQ(qd.state.blend, (GxBlend{1, 4, 5, 0}));
  EXPECT_EQ(qd.state.z, (GxZMode{0, 7, 0}));
  EXPECT_EQ(qd.state.num_chans, 1u);
  EXPECT_EQ(qd.state.num_tev_stages, 1u);

  // Projections: top 0, bottom H, left 0, right W; near/far per pass.
  ASSERT_EQ(ortho.count(), 2u);
  std::vector<double> want_line{0, 480, 0, 640, 2, 100}, want_quad{0, 480, 0, 640, 1, 100};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ortho.call(0).farg(i), want_line[i]);
    EXPECT_EQ(ortho.call(1).farg(i), want_quad[i]);
  }
  ASSERT_EQ(look.count(), 2u);
  EXPECT_EQ(look.call(0).arg(1), draw2d::kImgScreenLineEye);
  EXPECT_EQ(look.call(0).arg(2), draw2d::kImgScreenLineUp);
  EXPECT_EQ(look.call(1).arg(1), draw2d::kImgScreenQuadEye);
  EXPECT_EQ(look.call(1).arg(2), draw2d::kImgScreenQuadUp);
  // Argument 3 is the look-at target; 12 zero bytes are three floats of 0, the origin.
  EXPECT_EQ(get_bytes(look.call(0).arg(3), 12), std::vector<uint8_t>(12, 0));

  // Afterwards: projection restored, quad pass's Z mode kept, both lists empty.
  EXPECT_EQ(gx_state().proj_type, before.proj_type);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before.proj[i]);
  EXPECT_EQ(gx_state().z, (GxZMode{0, 7, 0}));
  EXPECT_EQ(R32(kLineList.count), 0u);
  EXPECT_EQ(R32(kQuadList.count), 0u);
  // Emptying resets the count but keeps the array pointer, so the queue can be filled again.
  EXPECT_EQ(R32(kLineList.array), kLines);

  // A second pass in the same frame draws nothing and calls no GX routine.
  size_t calls = gx_calls().size();
  draw2d::overlay2d_draw(&c);
  EXPECT_EQ(gx_calls().size(), calls);
  EXPECT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(text_draw.count(), 2u);
}

// Each case starts from Z mode {0, 1, 0}, which neither pass leaves behind, so a change by the
// empty case would show. The cases share the queues and rely on the preceding draw having emptied
// them.
TEST_F(OverlayPassTest, EachPassAloneLeavesItsZMode) {
  struct Case {
    bool lines, quads;
    std::vector<std::string> calls;
    GxZMode z;
  } cases[] = {
      {true, false, line_pass_calls(), {1, 3, 1}},
      {false, true, quad_pass_calls(), {0, 7, 0}},
      {false, false, {}, {0, 1, 0}},  // nothing queued: state untouched
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.calls.size());
    gx_reset();
    hle_GXSetZMode(0, 1, 0);
    // Setting the Z mode is itself recorded, so that many names are cut from the front before
    // comparing.
    size_t base = gx_calls().size();
    if (k.lines) queue_lines();
    if (k.quads) queue_quad();
    draw2d::overlay2d_draw_b(&c);
    std::vector<std::string> names = gx_call_names();
    names.erase(names.begin(), names.begin() + base);
    EXPECT_EQ(names, k.calls);
    EXPECT_EQ(gx_draws().size(), size_t(k.lines) + size_t(k.quads));
    EXPECT_EQ(gx_state().z, k.z);
  }
}

// The counts stay non-zero here, so it is the zero pointer that makes each pass return before its
// first GX call.
TEST_F(OverlayPassTest, ListWithArrayZeroIsSkipped) {
  queue_lines();
  queue_quad();
  put_u32(kLineList.array, 0);
  put_u32(kQuadList.array, 0);
  draw2d::screen_lines_draw(&c);
  draw2d::screen_quads_draw(&c);
  EXPECT_TRUE(gx_calls().empty());
  EXPECT_EQ(R32(kLineList.count), 2u);  // not drawn, so not emptied
}

TEST_F(OverlayPassTest, BothEntriesSendTheSameStream) {
  struct Run {
    std::vector<std::pair<std::string, std::vector<uint32_t>>> calls;
    std::vector<std::vector<GatherWrite>> draws;
  };
  auto run = [&](bool second_entry) {
    gx_reset();
    // Both queues are refilled for each run; the first run empties them, and the second would
    // otherwise record no draws to compare.
    queue_lines();
    queue_quad();
    if (second_entry)
      draw2d::overlay2d_draw_b(&c);
    else
      draw2d::overlay2d_draw(&c);
    Run r;
    for (const GxCall& g : gx_calls()) r.calls.push_back({g.name, g.args});
    for (const GxDraw& d : gx_draws()) r.draws.push_back(d.words);
    return r;
  };
  Run a = run(false), b = run(true);
  EXPECT_EQ(a.calls, b.calls);
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_EQ(a.draws.size(), 2u);
  EXPECT_EQ(text_draw.count(), 2u);
}

TEST_F(OverlayPassTest, FullListsUseOneBeginEach) {
  // 32 lines and 256 quads: the largest lists, one GXBegin each with 64 and 1,024 vertices.
  uint32_t la = 0x80710000, qa = 0x80720000;
  put_u32(kLineList.array, la);
  // The capacities are still 8 and 16 from SetUp: the draw follows the count, not the capacity.
  put_u32(kLineList.count, 32);
  put_u32(kQuadList.array, qa);
  put_u32(kQuadList.count, 256);
  for (uint32_t i = 0; i < 64; ++i) put_vtx(la + 12 * i, 0xFFFFFFFF, float(i), 0);
  for (uint32_t i = 0; i < 1024; ++i) put_vtx(qa + 12 * i, 0xFFFFFFFF, float(i), 1);
  draw2d::overlay2d_draw(&c);
  ASSERT_EQ(gx_draws().size(), 2u);
  EXPECT_EQ(gx_draws()[0].nverts, 64u);
  EXPECT_EQ(gx_draws()[1].nverts, 1024u);
  EXPECT_TRUE(gx_draws()[0].complete());
  EXPECT_TRUE(gx_draws()[1].complete());
  // With nine writes per vertex, write 1023 * 9 = 9207 is the x of the last vertex, which carries
  // its own index as x. A lost or extra write before it would shift another value into this place.
  EXPECT_EQ(gx_draws()[1].words[(1023 * 9)].value, f32_bits(1023.0f));
}

}  // namespace
