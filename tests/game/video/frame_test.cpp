/*
 * Checks the start and end of a video frame: the viewport shifted by the view offset, the black
 * bars over the edges that the shift uncovers, and the swap of two frame buffers around a retrace.
 * frame_begin copies the pending offset into the applied one, and the bar pass, which frame_end
 * also runs, uses the applied one, so a later change does not affect the current frame. The tests
 * write either pair directly to run each step alone, and compare the recorded GX and VI calls.
 */
#include "game/video/frame.h"

#include <array>
#include <string>
#include <vector>

#include "game/video/frame_data.h"
#include "game/video/video_setup.h"
#include "runtime/clock.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/vi/vi.h"
#include "tests/game/draw2d/screen_setup_calls.h"
#include "tests/support/guest_test.h"

namespace {
namespace rm = video::render_mode;
constexpr uint32_t kFb0 = 0x90200000, kFb1 = 0x90300000;
// All five values are exact in binary, so the vertex words can be compared bit for bit without
// rounding differences.
constexpr float kW = 640.0f, kH = 456.0f, kNear = 0.5f, kFar = 100.0f, kDepth = -0.25f;

class FrameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    // The mode is reached through this pointer, so it has to lead to the copy whose width, height
    // and field flag the tests fill in.
    put_u32(video::kRenderModePtr, video::kRenderModeCopy);
    put_u16(video::kRenderModeCopy + rm::kFbWidth, 608);
    put_u16(video::kRenderModeCopy + rm::kEfbHeight, 448);
    put_f32(video::kImgZ0, 0.0f);
    put_f32(video::kImgZ1, 1.0f);
    put_f32(video::kViewWidth, kW);
    put_f32(video::kViewHeight, kH);
    put_f32(video::kBorderOrthoNear, kNear);
    put_f32(video::kBorderOrthoFar, kFar);
    put_f32(video::kBorderDepth, kDepth);
    put_floats(video::kBorderCameraPos, {0.0f, 0.0f, 10.0f});
    put_floats(video::kBorderCameraUp, {0.0f, 1.0f, 0.0f});
    put_u32(video::kFrameBuffer0, kFb0);
    put_u32(video::kFrameBuffer1, kFb1);
  }
  // Sets the offsets that the next frame_begin takes over; a bar pass run alone does not look at
  // them. Negative numbers are stored as two's complement words.
  void offsets(int32_t x, int32_t y) {
    put_u32(video::kViewOffsetX, uint32_t(x));
    put_u32(video::kViewOffsetY, uint32_t(y));
  }
  // Sets the offsets of the frame being drawn, which frame_begin would normally write. This lets
  // the bar pass be tested without beginning a frame.
  void applied(int32_t x, int32_t y) {
    put_u32(video::kViewOffsetAppliedX, uint32_t(x));
    put_u32(video::kViewOffsetAppliedY, uint32_t(y));
  }
};

// The gather-port words of one border vertex.
std::vector<GatherWrite> vertex_words(float x, float y, float s, float t) {
  return {{f32_bits(x), 4}, {f32_bits(y), 4}, {f32_bits(kDepth), 4}, {0, 1},          {0, 1},
          {0, 1},           {255, 1},         {f32_bits(s), 4},      {f32_bits(t), 4}};
}
// A bar's four vertices from its corners, in the order the pass writes them.
std::vector<GatherWrite> bar_words(float x1, float y1, float x2, float y2) {
  // The corners go round the quad: (x1, y1), (x2, y1), (x2, y2), (x1, y2), with texture
  // coordinates from 0 to 1 to match. Swapping two of them would fail the comparison, as the words
  // are checked in sequence.
  std::vector<GatherWrite> w;
  for (auto [x, y, s, t] :
       {std::array<float, 4>{x1, y1, 0, 0}, std::array<float, 4>{x2, y1, 1, 0},
        std::array<float, 4>{x2, y2, 1, 1}, std::array<float, 4>{x1, y2, 0, 1}}) {
    auto v = vertex_words(x, y, s, t);
    w.insert(w.end(), v.begin(), v.end());
  }
  return w;
}

TEST_F(FrameTest, BeginSetsTheShiftedViewportForTheModeAndResetsTheCaches) {
  struct Case {
    int32_t x, y;
    uint8_t field_rendering;
    uint32_t retraces;  // before the call: the field is their parity
    const char* want_viewport;
  } cases[] = {
      {0, 0, 0, 0, "GXSetViewport"},
      {5, -3, 0, 0, "GXSetViewport"},
      {-7, 12, 1, 0, "GXSetViewportJitter"},
      {-7, 12, 1, 1, "GXSetViewportJitter"},
      {-2147483647 - 1, 0, 0, 0, "GXSetViewport"},
  };
  for (const Case& k : cases) {
    gx_reset();
    clock_reset();
    vi_reset();
    hle_VIInit();
    retrace_start();
    // Waiting for a number of retraces sets the parity that field rendering depends on: none gives
    // field 0, one gives field 1.
    for (uint32_t i = 0; i < k.retraces; ++i) vi::VIWaitForRetrace(&c);
    put_u8(video::kRenderModeCopy + rm::kFieldRendering, k.field_rendering);
    offsets(k.x, k.y);
    // 99 appears in none of the cases, so the applied offsets can match at the end only if
    // frame_begin wrote them.
    applied(99, 99);
    video::frame_begin(&c);
    EXPECT_EQ(gx_call_names(),
              (std::vector<std::string>{k.want_viewport, "gx_invalidate_vertex_cache",
                                        "gx_set_vertex_array", "gx_set_vertex_array",
                                        "gx_invalidate_all_textures"}))
        << k.x;
    // The arguments are the offset as floats, the mode's 608 x 448 size and the depth range 0 to 1
    // from the two constants. The lowest 32-bit integer is among the cases because its conversion
    // to float must keep the sign; as a power of two it converts exactly.
    std::vector<uint32_t> want = {f32_bits(float(k.x)), f32_bits(float(k.y)), f32_bits(608.0f),
                                  f32_bits(448.0f),     f32_bits(0.0f),       f32_bits(1.0f)};
    // The jittered viewport takes one more argument, the field, which is the lowest bit of the
    // retrace count.
    if (k.field_rendering) want.push_back(k.retraces & 1);
    const GxCalls& g = gx_calls();
    EXPECT_EQ(g[0].args, want) << k.x;
    EXPECT_EQ(g[2].args, (std::vector<uint32_t>{kGxAttrPos, video::kFramePositionArray, 6}));
    EXPECT_EQ(g[3].args, (std::vector<uint32_t>{kGxAttrClr0, video::kFrameColourArray, 4}));
    EXPECT_EQ(RS32(video::kViewOffsetAppliedX), k.x);
    EXPECT_EQ(RS32(video::kViewOffsetAppliedY), k.y);
  }
}

TEST_F(FrameTest, ZeroOffsetDrawsNoBorderAndTouchesNoGraphicsState) {
  applied(0, 0);
  offsets(8, 8);  // the next frame's offsets do not count
  video::frame_shake_border_draw(&c);
  EXPECT_TRUE(gx_calls().empty());
  EXPECT_TRUE(gx_draws().empty());
}

TEST_F(FrameTest, BorderBarsCoverTheEdgesTheOffsetUncovered) {
  // The sign of an offset picks the side. For x = 5 the bar covers -5 to 0 on the left; for x = -3
  // it covers 640 to 643 on the right, and y works the same way with top and bottom. Zero counts
  // as the right or bottom side with no extent. The vertical bar is lengthened by the y offset, so
  // it also covers the corner, and the horizontal one stays between 0 and 640.
  struct Case {
    int32_t x, y;
    std::array<float, 4> vertical, horizontal;  // x1, y1, x2, y2
  } cases[] = {
      {5, 0, {-5, 0, 0, kH}, {0, kH, kW, kH}},                 // the horizontal bar has no height
      {-3, 4, {kW, -4, kW + 3, kH}, {0, -4, kW, 0}},           //
      {7, 9, {-7, -9, 0, kH}, {0, -9, kW, 0}},                 //
      {-2, -6, {kW, 0, kW + 2, kH + 6}, {0, kH, kW, kH + 6}},  //
      {0, -1, {kW, 0, kW, kH + 1}, {0, kH, kW, kH + 1}},       // the vertical bar has no width
  };
  for (const Case& k : cases) {
    gx_reset();
    applied(k.x, k.y);
    // A projection of the frame's own that the pass must give back.
    hle_GXSetProjection(0x80500000, 0);
    // A copy, not a reference: the recorder's state changes during the pass, and the old
    // projection is needed for comparison afterwards.
    const GxState before = gx_state();
    video::frame_shake_border_draw(&c);
    ASSERT_EQ(gx_draws().size(), 1u) << k.x << "," << k.y;
    const GxDraw& d = gx_draws()[0];
    EXPECT_EQ(d.primitive, kGxQuads);
    EXPECT_EQ(d.vtx_fmt, 0u);
    // Both bars go out in one draw of two quads, even when one of them has no area.
    EXPECT_EQ(d.nverts, 8u);
    EXPECT_TRUE(d.complete());
    EXPECT_EQ(d.state.proj_type, 1u) << "drawn under the orthographic projection";
    std::vector<GatherWrite> want =
        bar_words(k.vertical[0], k.vertical[1], k.vertical[2], k.vertical[3]);
    std::vector<GatherWrite> h =
        bar_words(k.horizontal[0], k.horizontal[1], k.horizontal[2], k.horizontal[3]);
    want.insert(want.end(), h.begin(), h.end());
    EXPECT_EQ(std::vector<GatherWrite>(d.words), want) << k.x << "," << k.y;

    const GxState& after = gx_state();
    EXPECT_EQ(after.proj_type, before.proj_type) << "the saved projection is back";
    EXPECT_EQ(std::vector<float>(after.proj, after.proj + 6),
              std::vector<float>(before.proj, before.proj + 6));
    // The projection is the one thing given back. Depth, blending and the texture stage stay as
    // the pass set them, so whatever draws next has to set its own.
    EXPECT_EQ(after.z, (GxZMode{0, 7, 0}));
    EXPECT_EQ(after.blend, (GxBlend{1, 4, 5, 0}));
    EXPECT_EQ(after.tev[0].tex_coord, 0u);
    EXPECT_EQ(after.tev[0].channel, 4u);
    EXPECT_EQ(after.num_tex_gens, 0u);
    EXPECT_EQ(after.num_chans, 1u);
    EXPECT_EQ(after.num_tev_stages, 1u);
    EXPECT_TRUE(after.pos_mtx[0].loaded);
  }
}

TEST_F(FrameTest, BorderPassCallsInOrderWithTheProjectionAndCameraOfTheImage) {
  applied(5, 0);
  // Without a body these fakes compute nothing, but they record the matrix addresses, which are
  // then matched against the addresses that reach GXSetProjection and GXLoadPosMtxImm.
  Fake ortho(mtx::C_MTXOrtho);
  Fake look(mtx::C_MTXLookAt);
  video::frame_shake_border_draw(&c);
  EXPECT_EQ(gx_call_names(), draw2d_test::joined({draw2d_test::one_stage_pass_setup_calls(),
                                                  {"GXBegin", "GXSetProjectionv"}}));
  const GxCalls& g = gx_calls();
  EXPECT_EQ(g[8].args, (std::vector<uint32_t>{0, 4}));
  EXPECT_EQ(g[9].args, (std::vector<uint32_t>{0, 0, 0, 4}));
  EXPECT_EQ(g[10].args, (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(g[11].args, (std::vector<uint32_t>{kGxAttrPos, 1}));
  EXPECT_EQ(g[12].args, (std::vector<uint32_t>{kGxAttrClr0, 1}));
  EXPECT_EQ(g[13].args, (std::vector<uint32_t>{kGxAttrTex0, 1}));
  EXPECT_EQ(g[14].args, (std::vector<uint32_t>{0, kGxAttrPos, 1, 4, 0}));
  EXPECT_EQ(g[15].args, (std::vector<uint32_t>{0, kGxAttrClr0, 1, 5, 0}));
  EXPECT_EQ(g[16].args, (std::vector<uint32_t>{0, kGxAttrTex0, 1, 4, 0}));
  EXPECT_EQ(g[19].args[0], g[0].args[0]) << "restored from where it was saved";

  ASSERT_EQ(ortho.count(), 1u);
  const FakeCall& o = ortho.call(0);
  EXPECT_EQ(g[2].args, (std::vector<uint32_t>{o.arg(0), 1}));
  // The six floats are top, bottom, left, right, near and far. Top 0 and bottom 456 put the origin
  // in the upper left corner with y growing downwards, which the bar coordinates depend on.
  EXPECT_EQ(std::vector<double>(o.f + 1, o.f + 7),
            (std::vector<double>{0.0, kH, 0.0, kW, kNear, kFar}));
  ASSERT_EQ(look.count(), 1u);
  const FakeCall& l = look.call(0);
  EXPECT_EQ(l.arg(1), video::kBorderCameraPos);
  EXPECT_EQ(l.arg(2), video::kBorderCameraUp);
  EXPECT_EQ(g[17].args, (std::vector<uint32_t>{l.arg(0), 0}));
  EXPECT_NE(l.arg(3), 0u);
  // The target vector is read through the address the call received, after the pass has returned,
  // so the check relies on that memory not having been reused since.
  EXPECT_EQ(get_bytes(l.arg(3), 12), std::vector<uint8_t>(12, 0)) << "looking at the origin";
}

TEST_F(FrameTest, AnOffsetChangedAfterBeginDoesNotMoveThatFramesBars) {
  offsets(5, 0);
  video::frame_begin(&c);
  offsets(-3, 4);
  // Drops the calls of frame_begin, so the single draw counted below is the bar pass. The bars
  // expected are those for (5, 0), not for the later (-3, 4).
  gx_reset();
  video::frame_shake_border_draw(&c);
  ASSERT_EQ(gx_draws().size(), 1u);
  std::vector<GatherWrite> want = bar_words(-5, 0, 0, kH);
  std::vector<GatherWrite> h = bar_words(0, kH, kW, kH);
  want.insert(want.end(), h.begin(), h.end());
  EXPECT_EQ(std::vector<GatherWrite>(gx_draws()[0].words), want);
}

TEST_F(FrameTest, EndShowsThePreviousCopyWaitsForTheRetraceSwapsAndCopiesThisFrame) {
  hle_VIInit();
  retrace_start();
  put_u32(video::kFrameBufferCurrent, kFb1);
  put_u8(video::kDisplayUnblankPending, 1);
  // No offset means no bars, which keeps the call lists below down to those of frame_end itself.
  applied(0, 0);
  // The current buffer holds the previous frame's picture. It is handed over for display, and
  // after the retrace this frame is copied into the other one: 1 is shown while 0 is filled, then
  // the reverse. Copying before the retrace would write into the buffer still on screen.
  struct Frame {
    uint32_t shown_next, copied_into;
    bool unblanks;
  } frames[] = {{kFb1, kFb0, true}, {kFb0, kFb1, false}, {kFb1, kFb0, false}};
  uint64_t last_tick = 0;
  for (const Frame& f : frames) {
    gx_reset();
    vi_reset();
    hle_VIInit();
    video::frame_end(&c);
    std::vector<std::string> want_vi = {"VISetNextFrameBuffer", "VIFlush", "VIWaitForRetrace"};
    // The screen is unblanked once, between handing over the buffer and the flush, so that the
    // flush carries both changes. The pending flag is then cleared, and later frames leave the
    // call out.
    if (f.unblanks) want_vi.insert(want_vi.begin() + 1, "vi_set_black_screen");
    EXPECT_EQ(vi_call_names(), want_vi);
    EXPECT_EQ(gx_call_names(), (std::vector<std::string>{"GXSetZMode", "GXSetColorUpdate",
                                                         "GXDrawDone", "GXCopyDisp"}));
    const GxCalls& g = gx_calls();
    EXPECT_EQ(g[0].args, (std::vector<uint32_t>{1, 3, 1}));
    EXPECT_EQ(g[1].args, (std::vector<uint32_t>{1}));
    EXPECT_EQ(g[3].args, (std::vector<uint32_t>{f.copied_into, 1}));
    const ViCalls& v = vi_calls();
    EXPECT_EQ(v[0].arg, f.shown_next);
    // gx_seq is the number of GX calls made before this VI call. The value 2 places it after
    // GXSetZMode and GXSetColorUpdate and before GXDrawDone.
    EXPECT_EQ(v[0].gx_seq, 2u) << "handed over after the colour update";
    EXPECT_EQ(v.back().gx_seq, 2u) << "the retrace comes before the copy";
    if (f.unblanks) {
      EXPECT_EQ(v[1].arg, 0u);
    }
    EXPECT_EQ(R32(video::kFrameBufferCurrent), f.copied_into);
    EXPECT_EQ(R8(video::kDisplayUnblankPending), 0u);
    // The clock is not reset between the frames, so a frame that skipped its wait would show the
    // same time as the one before.
    EXPECT_GT(clock_now(), last_tick) << "each frame waits for its own retrace";
    last_tick = clock_now();
    EXPECT_EQ(vi_display().frame_buffer, f.shown_next) << "shown from the retrace on";
  }
}

TEST_F(FrameTest, EndDrawsTheBorderFirst) {
  hle_VIInit();
  retrace_start();
  put_u32(video::kFrameBufferCurrent, 0x90400000);  // neither buffer: the swap picks the first
  applied(-3, 4);
  video::frame_end(&c);
  EXPECT_EQ(gx_call_names().front(), "GXGetProjectionv");
  EXPECT_EQ(gx_draws().size(), 1u);
  // The bar pass leaves {0, 7, 0} behind, so frame_end must set the depth mode after it and not
  // before.
  EXPECT_EQ(gx_state().z, (GxZMode{1, 3, 1})) << "reset after the border's";
  EXPECT_EQ(R32(video::kFrameBufferCurrent), kFb0);
}

TEST_F(FrameTest, FrameCounterAdvancesByOneAndWraps) {
  struct Case {
    uint32_t start;
  } cases[] = {{0}, {41}, {0xFFFFFFFF}};
  for (const Case& k : cases) {
    put_u32(video::kVideoFrameCounter, k.start);
    // The advancing call returns the number from before the step, while the plain read returns the
    // new one and does not move it, which is why it is read twice. From 0xFFFFFFFF the count goes
    // on to 0.
    EXPECT_EQ(video::video_frame_count_next(&c), k.start);
    EXPECT_EQ(video::video_frame_count(&c), k.start + 1);
    EXPECT_EQ(video::video_frame_count(&c), k.start + 1);
  }
}

TEST_F(FrameTest, ClearWordPairClearsBothWords) {
  put_words(0x80500000, {1, 2, 3});
  // The two addresses are independent and may come in any order. The word between them must
  // survive, which shows that this is two single stores and not a range.
  video::clear_word_pair(&c, 0x80500008u, 0x80500000u);
  EXPECT_EQ(R32(0x80500000), 0u);
  EXPECT_EQ(R32(0x80500004), 2u);
  EXPECT_EQ(R32(0x80500008), 0u);
}
}  // namespace
