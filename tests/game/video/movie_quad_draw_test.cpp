/*
 * Checks the routines that draw a movie frame as a textured quad, by running them on guest memory
 * and comparing the logged GX calls, graphics state and vertex writes with exact expectations.
 * MovieTevTest runs the texture-stage set-up and its restore for real. MovieQuadTest replaces
 * those two and the frame loader with fakes, so it can test whether, when and with what arguments
 * they run. A draw loads a frame, stops if there is none, then loads the matrix, sets up the
 * stages, sends four vertices and restores. Constants the routines read from the game image are
 * written by the fixtures, so the expected numbers follow from values visible here.
 */
#include "game/video/movie_quad_draw.h"

#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_names.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/support/guest_test.h"
#include "tests/support/gx_log.h"
#include "tests/support/vecmat.h"

namespace {
namespace ft = video::movie_frame_textures;
namespace mq = video::movie_quad;
namespace mo = video::movie_object;

using Call = GxLoggedCall;
// Guest addresses 64 KB apart, which keeps the movie, texture record, quad, view matrix and
// scratch area from overlapping.
constexpr uint32_t kMovie = 0x80500000u, kRec = 0x80510000u, kQuad = 0x80520000u;
constexpr uint32_t kView = 0x80530000u, kScratch = 0x80540000u;
// The GX null value for a texture coordinate, texture map or colour channel that a stage doesn't
// use.
constexpr uint32_t kNone = 255;

// Holds a texture record and image constants that give a plain opaque frame from set 0; tests
// change only the fields they are about.
class MovieTevTest : public GuestTest {
 protected:
  // A member rather than a local, so the frame counter stays faked through the whole test body.
  // The value it returns, 1234, is what the use stamps are compared with.
  Fake frames_{video::video_frame_count};

  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    frames_.returns(1234);
    // The conversion places an integer word in the low bits of a double near 2^52 and subtracts
    // this constant, so another value here would shift the converted sizes.
    put_f64(video::kImgMovieIntToFloat, 4503599627370496.0);  // 2^52: words convert exactly
    // Two words hold four signed 16-bit components: 0xFF4D is -179, 0x0087 is 135, 0xFF1D is -227
    // and 0x0000 is 0. They reappear in that order in the expected GXSetTevColorS10 call.
    put_words(video::kImgMovieTevColour0, {0xFF4D0087u, 0xFF1D0000u});
    put_u32(video::kImgMovieKColour0, 0x11223344u);
    put_u32(video::kImgMovieKColour1, 0x55667788u);
    put_u32(video::kImgMovieKColour2, 0x99AABBCCu);
    // The source equals the upper limit, so the alpha byte is 255 and the set-up picks the opaque
    // blend unless a test changes these values.
    put_f32(video::kImgMovieAlphaUpper, 1.0f);
    put_f32(video::kImgMovieAlphaLower, 0.0f);
    put_f32(video::kImgMovieAlphaAddend, 0.0f);
    put_f32(video::kImgMovieAlphaFactor, 255.0f);
    put_f32(video::kImgMovieAlphaSource, 1.0f);
    // A 640 x 480 movie with 320 x 240 chroma: offset textures 128 x 4 and 64 x 4.
    put_u32(kRec + ft::kLumaPlaneWidth, 640);
    put_u32(kRec + ft::kLumaPlaneHeight, 480);
    put_u32(kRec + ft::kChromaPlaneWidth, 320);
    put_u32(kRec + ft::kChromaPlaneHeight, 240);
    put_u32(kRec + ft::kLumaOffsetWidth, 128);
    put_u32(kRec + ft::kLumaOffsetHeight, 4);
    put_u32(kRec + ft::kChromaOffsetWidth, 64);
    put_u32(kRec + ft::kChromaOffsetHeight, 4);
    // A different value in each element of the two 2 x 4 matrices shows which ones the set-up
    // rewrites: a stray write would replace 100 + i or 200 + i.
    for (uint32_t i = 0; i < 8; ++i) {
      put_f32(video::kMovieTexmtxLuma + 4 * i, 100.0f + float(i));
      put_f32(video::kMovieTexmtxChroma + 4 * i, 200.0f + float(i));
    }
  }

  // The calls the set-up makes, as the conversion program lays them out.
  static std::vector<Call> expected(uint32_t cur, bool alpha_plane, bool opaque) {
    // The two texture sets lie 128 bytes apart, and within a set the four texture objects lie 32
    // bytes apart. For cur = 1 the objects are at kRec + 128, 160, 192 and 224.
    const uint32_t set = kRec + 128 * cur;
    // The planes go to maps 0, 3 and 4. Maps 1 and 2 take the offset textures, whose addresses
    // don't depend on cur because both sets share them.
    std::vector<Call> e = {
        {"gx_load_texture_object", {set, 0}},
        {"gx_load_texture_object", {kRec + ft::kLumaOffsetObj, 1}},
        {"gx_load_texture_object", {kRec + ft::kChromaOffsetObj, 2}},
        {"gx_load_texture_object", {set + 32, 3}},
        {"gx_load_texture_object", {set + 64, 4}},
    };
    // Map 5 is loaded only when there is an alpha plane; stage 3 below samples it in the same
    // case.
    if (alpha_plane) e.push_back({"gx_load_texture_object", {set + 96, 5}});
    // Stages 0 and 1 add the scaled chroma samples to the signed colour register with clamping
    // off, so negative sums survive. Stage 2 adds luma and clamps. Clamping earlier would lose the
    // negative part before luma could offset it.
    std::vector<Call> rest = {
        {"GXSetNumChans", {1}},
        {"gx_set_tex_gen_count", {4}},
        {"GXSetNumTevStages", {5}},
        {"GXSetNumIndStages", {3}},
        {"GXSetIndTexOrder", {0, 1, 1}},
        {"GXSetIndTexOrder", {1, 2, 2}},
        {"GXSetBlendMode",
         opaque ? std::vector<uint32_t>{1, 1, 0, 0} : std::vector<uint32_t>{1, 4, 5, 0}},
        {"GXSetTevIndirect", {0, 1, 0, 7, 1, 0, 0, 0, 0, 0}},
        {"GXSetTevOrder", {0, 0, 4, kNone}},
        {"GXSetTevColorIn", {0, 15, 8, 14, 2}},
        {"GXSetTevColorOp", {0, 0, 0, 0, 0, 0}},
        {"GXSetTevAlphaIn", {0, 7, 4, 6, 1}},
        {"GXSetTevAlphaOp", {0, 1, 0, 0, 0, 0}},
        {"GXSetTevKColorSel", {0, 12}},
        {"GXSetTevKAlphaSel", {0, 28}},
        {"GXSetTevSwapMode", {0, 0, 0}},
        {"GXSetTevIndirect", {1, 1, 0, 7, 1, 0, 0, 0, 0, 0}},
        {"GXSetTevOrder", {1, 0, 3, kNone}},
        {"GXSetTevColorIn", {1, 15, 8, 14, 0}},
        {"GXSetTevColorOp", {1, 0, 0, 1, 0, 0}},
        {"GXSetTevAlphaIn", {1, 7, 4, 6, 0}},
        {"GXSetTevAlphaOp", {1, 1, 0, 0, 0, 0}},
        {"GXSetTevKColorSel", {1, 13}},
        {"GXSetTevKAlphaSel", {1, 29}},
        {"GXSetTevSwapMode", {1, 0, 0}},
        {"GXSetTevIndirect", {2, 0, 0, 7, 1, 0, 0, 0, 0, 0}},
        {"GXSetTevOrder", {2, 3, 0, kNone}},
        {"GXSetTevColorIn", {2, 15, 8, 12, 0}},
        {"GXSetTevColorOp", {2, 0, 0, 0, 1, 0}},
        {"GXSetTevAlphaIn", {2, 4, 7, 7, 0}},
        {"GXSetTevAlphaOp", {2, 0, 0, 0, 1, 0}},
        {"GXSetTevSwapMode", {2, 0, 0}},
    };
    e.insert(e.end(), rest.begin(), rest.end());
    // With an alpha plane, stage 3 samples map 5 through coordinate 3 and needs its indirect
    // lookup turned off explicitly. Without one it samples nothing, so its order names no
    // coordinate or map and no indirect call is expected.
    if (alpha_plane) {
      e.push_back({"GXSetTevIndirect", {3, 0, 0, 7, 1, 0, 0, 0, 0, 0}});
      e.push_back({"GXSetTevOrder", {3, 3, 5, 4}});
    } else {
      e.push_back({"GXSetTevOrder", {3, kNone, kNone, 4}});
    }
    // Stage 3 blends between the previous alpha and the previous colour, weighted by constant
    // colour 2, to join the channels carried separately so far. Its alpha input is the texture (4)
    // or a constant (6). Stage 4 multiplies the result by the vertex colour.
    std::vector<Call> tail = {
        {"GXSetTevColorIn", {3, 1, 0, 14, 15}},
        {"GXSetTevColorOp", {3, 0, 0, 0, 1, 0}},
        {"GXSetTevAlphaIn", {3, 7, alpha_plane ? 4u : 6u, 5, 7}},
        {"GXSetTevAlphaOp", {3, 0, 0, 0, 1, 0}},
        {"GXSetTevSwapMode", {3, 0, 0}},
        {"GXSetTevKColorSel", {3, 14}},
        {"GXSetTevOrder", {4, kNone, kNone, 4}},
        {"GXSetTevColorIn", {4, 15, 0, 10, 15}},
        {"GXSetTevColorOp", {4, 0, 0, 0, 1, 0}},
        {"GXSetTevAlphaIn", {4, 7, 0, 5, 7}},
        {"GXSetTevAlphaOp", {4, 0, 0, 0, 1, 0}},
        {"GXSetTevSwapMode", {4, 0, 0}},
        {"GXSetTevColorS10", {1, uint32_t(-179), 0x87, uint32_t(-227), 0}},
        {"GXSetTevKColor", {0, 0x11223344u}},
        {"GXSetTevKColor", {1, 0x55667788u}},
        {"GXSetTevKColor", {2, 0x99AABBCCu}},
        {"GXSetTevSwapModeTable", {0, 0, 1, 2, 3}},
        {"GXSetIndTexMtx", {1, video::kImgMovieIndMtx, 4}},
        {"gx_set_tex_coord_gen", {0, 1, 4, 30, 0, 125}},
        {"gx_set_tex_coord_gen", {1, 1, 4, 33, 0, 125}},
        {"gx_set_tex_coord_gen", {2, 1, 4, 36, 0, 125}},
        {"gx_set_tex_coord_gen", {3, 1, 5, 39, 0, 125}},
        {"GXLoadTexMtxImm", {video::kImgMovieTexMtx, 30, 1}},
        {"GXLoadTexMtxImm", {video::kMovieTexmtxLuma, 33, 1}},
        {"GXLoadTexMtxImm", {video::kMovieTexmtxChroma, 36, 1}},
        {"GXLoadTexMtxImm", {video::kImgMovieTexMtx, 39, 1}},
    };
    e.insert(e.end(), tail.begin(), tail.end());
    return e;
  }
};

// The blend is opaque only when there is no alpha plane and the computed alpha byte is exactly
// 255. Sources at or beyond a limit give 255 or 0 directly; between the limits the byte is the low
// 8 bits of the truncated addend + factor x source.
TEST_F(MovieTevTest, ProgramsTheConversionInOrderForEachPlaneSetAndBlend) {
  struct Case {
    uint32_t cur;
    bool alpha_plane;
    float source, addend, factor;
    bool opaque;
  } cases[] = {
      {0, false, 1.0f, 0.0f, 254.0f, true},    // at the upper limit: 255 (not 254)
      {0, false, 2.0f, 0.0f, 255.0f, true},    // above it
      {0, false, 0.0f, 255.0f, 9.0f, false},   // at the lower limit: 0 (not 255)
      {0, false, -1.0f, 9.0f, 255.0f, false},  // below it
      {0, false, 0.5f, 0.0f, 510.0f, true},    // addend + factor x source = 255
      {0, false, 0.5f, 0.0f, 509.99f, false},  // 254.995 truncates to 254
      {0, false, 0.5f, 1.0f, 510.0f, false},   // 256: only the low 8 bits count (0)
      {0, false, 0.5f, 256.0f, 510.0f, true},  // 511: low 8 bits 255
      {0, true, 2.0f, 0.0f, 255.0f, false},    // an alpha plane always blends
      {1, false, 2.0f, 0.0f, 255.0f, true},    // set 1 is bound
      {1, true, 0.0f, 0.0f, 255.0f, false},
  };
  for (const Case& k : cases) {
    // Clears the log, so that each case is compared with its own calls alone.
    gx_reset();
    put_u32(kRec + ft::kCurrentSet, k.cur);
    put_u32(kRec + ft::kAlphaBuffer0, k.alpha_plane ? 0x90100000u : 0);
    // Both flags start at zero, so the checks below can tell that only the current set gets marked
    // as shown.
    put_words(kRec + ft::kSetShown, {0, 0});
    put_f32(video::kImgMovieAlphaSource, k.source);
    put_f32(video::kImgMovieAlphaAddend, k.addend);
    put_f32(video::kImgMovieAlphaFactor, k.factor);
    // A stale stamp that differs from the faked frame count, so finding 1234 afterwards proves
    // that the set-up wrote it.
    put_u32(kMovie + mo::kLastUse, 7);
    video::movie_tev_setup(&c, kMovie, kRec);
    EXPECT_EQ(gx_logged_calls(), expected(k.cur, k.alpha_plane, k.opaque))
        << "set " << k.cur << " alpha plane " << k.alpha_plane << " source " << k.source
        << " factor " << k.factor;
    EXPECT_EQ(R32(kMovie + mo::kLastUse), 1234u) << "the movie counts as used this frame";
    EXPECT_EQ(R32(kRec + ft::kLastSetup), 1234u);
    EXPECT_EQ(R32(kRec + ft::kSetShown + 4 * k.cur), 1u);
    // 1 - cur is the index of the other set, whose flag has to stay clear.
    EXPECT_EQ(R32(kRec + ft::kSetShown + 4 * (1 - k.cur)), 0u);
    EXPECT_EQ(c.r[1], kTestStackTop) << "the constants' frame is gone";
  }
}

// The horizontal scale is the plane width / 8 over the offset texture's width, and the vertical
// scale is the plane height over the offset texture's height. The offset heights stay at the
// fixture's 4, so 300 gives 75 and 150 gives 37.5.
TEST_F(MovieTevTest, TextureMatricesScaleToTheOffsetTextures) {
  struct Case {
    uint32_t luma_w, luma_h, chroma_w, chroma_h, h_luma, h_chroma;
    double bias;
    float want[4];  // luma [0][0], [1][1], chroma [0][0], [1][1]
  } cases[] = {
      // 640 x 480 with 320 x 240 chroma: 80 / 128, 480 / 4, 40 / 64, 240 / 4.
      {640, 480, 320, 240, 128, 64, 4503599627370496.0, {0.625f, 120.0f, 0.625f, 60.0f}},
      // Widths not a multiple of 8 divide as integers first: 525 / 8 = 65.
      {525,
       300,
       262,
       150,
       128,
       64,
       4503599627370496.0,
       {65.0f / 128.0f, 75.0f, 32.0f / 64.0f, 37.5f}},
      // The bias is the game's: 8 less than 2^52 adds 8 to every converted word.
      {640,
       480,
       320,
       240,
       128,
       64,
       4503599627370488.0,
       {88.0f / 136.0f, 488.0f / 12.0f, 48.0f / 72.0f, 248.0f / 12.0f}},
  };
  // The division by 8 comes before the conversion to float. The last case shows it: 640 / 8 + 8 =
  // 88, where dividing after the conversion would give 648 / 8 = 81.
  for (const Case& k : cases) {
    put_f64(video::kImgMovieIntToFloat, k.bias);
    put_u32(kRec + ft::kLumaPlaneWidth, k.luma_w);
    put_u32(kRec + ft::kLumaPlaneHeight, k.luma_h);
    put_u32(kRec + ft::kChromaPlaneWidth, k.chroma_w);
    put_u32(kRec + ft::kChromaPlaneHeight, k.chroma_h);
    put_u32(kRec + ft::kLumaOffsetWidth, k.h_luma);
    put_u32(kRec + ft::kChromaOffsetWidth, k.h_chroma);
    video::movie_tev_setup(&c, kMovie, kRec);
    // Comparing bits rather than values demands the exact single-precision result, with no
    // rounding tolerance.
    EXPECT_EQ(R32(video::kMovieTexmtxLuma + video::kTexmtxScaleS), f32_bits(k.want[0])) << k.luma_w;
    EXPECT_EQ(R32(video::kMovieTexmtxLuma + video::kTexmtxScaleT), f32_bits(k.want[1])) << k.luma_h;
    EXPECT_EQ(R32(video::kMovieTexmtxChroma + video::kTexmtxScaleS), f32_bits(k.want[2]));
    EXPECT_EQ(R32(video::kMovieTexmtxChroma + video::kTexmtxScaleT), f32_bits(k.want[3]));
    // The other six elements of each matrix keep the game's values.
    for (uint32_t i : {1u, 2u, 3u, 4u, 6u, 7u}) {
      EXPECT_EQ(RF32(video::kMovieTexmtxLuma + 4 * i), 100.0f + float(i));
      EXPECT_EQ(RF32(video::kMovieTexmtxChroma + 4 * i), 200.0f + float(i));
    }
    // What the graphics library took in slots 33 and 36 is the rewritten matrices.
    EXPECT_EQ(gx_state().tex_mtx.at(33).mtx.m[0][0], k.want[0]);
    // Reading the graphics state shows that the matrices were loaded after the scales were
    // written; loading first would leave the fixture's 200-range values in the slot.
    EXPECT_EQ(gx_state().tex_mtx.at(36).mtx.m[1][1], k.want[3]);
  }
}

// The restore resets only what a simple one-texture draw needs, so callers can't count on every GX
// setting returning to its earlier value.
TEST_F(MovieTevTest, RestoreLeavesOneDirectStageAndIdentityMatrixZero) {
  // The set-up loads this matrix into slot 30, so the slot holds fives until the restore replaces
  // it. An identity found there afterwards can't be left over.
  put_floats(video::kImgMovieTexMtx, {5, 5, 5, 5, 5, 5, 5, 5});
  put_u32(kRec + ft::kCurrentSet, 0);
  video::movie_tev_setup(&c, kMovie, kRec);
  // Marks where the set-up's calls end, so that they can be cut from the log and only the
  // restore's calls compared.
  const size_t before = gx_calls().size();
  video::movie_tev_restore(&c);
  std::vector<Call> got = gx_logged_calls();
  got.erase(got.begin(), got.begin() + long(before));
  // Must stop the test on a mismatch, because the next line indexes the ninth call.
  ASSERT_EQ(got.size(), 10u);
  // The matrix address depends on the routine's stack frame, so it is taken from the log and
  // checked separately below.
  const uint32_t identity = got[8].second[0];
  EXPECT_EQ(got, (std::vector<Call>{
                     {"GXSetNumTevStages", {1}},
                     {"GXSetNumIndStages", {0}},
                     {"GXSetNumChans", {1}},
                     {"GXSetTevOrder", {0, 0, 0, 4}},
                     {"GXSetIndTexOrder", {0, 0, 0}},
                     {"GXSetTevIndirect", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                     {"GXSetTevSwapMode", {0, 0, 0}},
                     {"GXSetTevSwapModeTable", {0, 0, 1, 2, 3}},
                     {"GXLoadTexMtxImm", {identity, 30, 1}},
                     {"gx_set_tex_coord_gen", {0, 0, 4, 60, 0, 125}},
                 }));
  EXPECT_LT(identity, kTestStackTop) << "the identity matrix lies in the routine's frame";
  // The third row is zero because the load is of the 2 x 4 type, which takes only two rows.
  const GxMtx34 want{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}}};
  EXPECT_EQ(gx_state().tex_mtx.at(30).mtx, want);
  EXPECT_EQ(gx_state().num_tev_stages, 1u);
  // What the set-up left beyond stage 0 stays: the blend and stage 1's inputs.
  EXPECT_EQ(gx_state().blend, (GxBlend{1, 1, 0, 0}));
  // Input 0 and constant selector 13 are the values the set-up gave stage 1. The restore merely
  // lowers the stage count to one, so a later draw that uses more stages has to program them
  // itself.
  EXPECT_EQ(gx_state().tev[1].color_in[3], 0u);
  EXPECT_EQ(gx_state().tev[1].kcolor_sel, 13u);
  EXPECT_EQ(c.r[1], kTestStackTop);
}

// ---- The quads ------------------------------------------------------------------------------
class MovieQuadTest : public GuestTest {
 protected:
  // The half-size factor turns width 1 and height 3 into half extents of 0.5 and 1.5; the angle
  // factor halves the caller's angles.
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    put_f32(video::kImgMovieAngleFactor, 0.5f);
    put_f32(video::kImgMovieHalfSize, 0.5f);
    put_f32(video::kImgMovieTexLow, 0.0f);
    put_f32(video::kImgMovieTexHigh, 1.0f);
    put_u32(kQuad + mq::kMovie, kMovie);
    put_u32(kQuad + mq::kFrameTextures, kRec);
    // Fills x, y and z in consecutive words. The values cover a positive fraction, a negative
    // fraction and a number too large for a signed 16-bit integer.
    put_floats(kQuad + mq::kX, {10.7f, -3.3f, 40000.0f});
    put_f32(kQuad + mq::kWidth, 1.0f);
    put_f32(kQuad + mq::kHeight, 3.0f);
    // A quarter turn about x plus a translation, so multiplying the matrices in the wrong order
    // gives a visibly different result.
    vecmat::put_m34(kView, {1, 0, 0, 5, 0, 0, -1, 6, 0, 1, 0, 7});
  }
};

// A zero from the loader must end the draw before any GX call. The restore must not run either,
// since there was no set-up to undo.
TEST_F(MovieQuadTest, NoFrameDrawsNothingAndTouchesNoGraphicsState) {
  Fake load(video::movie_frame_load);
  load.returns(0);
  Fake tev(video::movie_tev_setup), restore(video::movie_tev_restore);
  video::movie_quad3d_draw(&c, kQuad, kView, 255u, 255u, 255u, 255u, 0.1f, 0.2f);
  ASSERT_EQ(load.count(), 1u);
  EXPECT_EQ(load.call(0).arg(0), kMovie);
  EXPECT_EQ(load.call(0).arg(1), kQuad + mq::kPlayback);
  // The loader gets the address of the quad's texture field, not the record pointer stored in it.
  EXPECT_EQ(load.call(0).arg(2), kQuad + mq::kFrameTextures);
  EXPECT_TRUE(gx_calls().empty());
  EXPECT_EQ(tev.count(), 0u);
  EXPECT_EQ(restore.count(), 0u);
}

TEST_F(MovieQuadTest, DrawsTheRotatedQuadWithTruncatedPositionsAndRestores) {
  Fake load(video::movie_frame_load);
  load.returns(1);
  std::vector<std::pair<uint32_t, float>> rotations;
  // Records the axis and angle, then performs the real rotation, because the position matrix
  // checked below is built from its output.
  Fake rot(mtx::PSMTXRotRad, [&](Ctx* k) {
    rotations.push_back({k->r[4], float(k->f[1][0])});
    hle_PSMTXRotRad(k->r[3], k->r[4], float(k->f[1][0]));
  });
  size_t tev_at = 0;
  // The fake makes no GX calls itself, so the log length at this moment splits the draw's calls
  // into those before the set-up and those after it.
  Fake tev(video::movie_tev_setup, [&](Ctx*) { tev_at = gx_calls().size(); });
  // Counts the draws already made when the restore runs. A value of 1 proves the order, which a
  // call count alone could not.
  size_t restore_draws = 0;
  Fake restore(video::movie_tev_restore, [&](Ctx*) { restore_draws = gx_draws().size(); });

  video::movie_quad3d_draw(&c, kQuad, kView, 0x1FFu, 0x80u, 0x40u, 0x120u, 0.25f, -0.75f);

  // Rotation about 'X' by k x ax and about 'y' by k x ay; M = view x Ry x Rx.
  ASSERT_EQ(rotations.size(), 2u);
  // Angles arrive multiplied by the image's factor of 0.5: 0.25 becomes 0.125 and -0.75 becomes
  // -0.375.
  EXPECT_EQ(rotations[0], (std::pair<uint32_t, float>{'X', 0.125f}));
  EXPECT_EQ(rotations[1], (std::pair<uint32_t, float>{'y', -0.375f}));
  // Builds the expected matrix with the same library routines, so the comparison can be exact. The
  // axis letter is lower case here and upper case in the draw, and both name the same axis.
  hle_PSMTXRotRad(kScratch, 'x', 0.125f);
  hle_PSMTXRotRad(kScratch + 48, 'y', -0.375f);
  hle_PSMTXConcat(kScratch + 48, kScratch, kScratch + 96);
  // The destination is also the second operand, so the view is applied on the left of the product
  // Ry x Rx.
  hle_PSMTXConcat(kView, kScratch + 96, kScratch + 96);
  const GxMtxSlot& pos = gx_state().pos_mtx[0];
  ASSERT_TRUE(pos.loaded);
  // Guest matrices are stored by rows: 16 bytes per row, 4 per element.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 4; ++col)
      EXPECT_EQ(pos.mtx.m[r][col], RF32(kScratch + 96 + 16 * r + 4 * col)) << r << "," << col;

  ASSERT_EQ(tev.count(), 1u);
  EXPECT_EQ(tev.call(0).arg(0), kMovie);
  EXPECT_EQ(tev.call(0).arg(1), kRec);
  std::vector<Call> got = gx_logged_calls();
  ASSERT_GE(got.size(), tev_at);
  const std::vector<Call> before(got.begin(), got.begin() + long(tev_at));
  EXPECT_EQ(before, (std::vector<Call>{
                        {"GXLoadPosMtxImm", {got[0].second[0], 0}},
                        {"GXSetCullMode", {0}},
                        {"gx_clear_vertex_descriptors", {}},
                        {"gx_set_tex_gen_count", {1}},
                        {"GXSetNumTevStages", {1}},
                        {"GXSetNumChans", {1}},
                        {"GXSetTevOp", {0, 1}},
                        {"GXSetTevOrder", {0, 0, 0, 4}},
                        {"GXSetIndTexOrder", {0, 0, 0}},
                    }));
  const std::vector<Call> after(got.begin() + long(tev_at), got.end());
  // Format 0 takes signed 16-bit positions without fraction bits, 8-bit RGBA and two pairs of
  // float coordinates, all sent directly. These calls have to agree with the write sizes checked
  // below, or the vertex stream would be misread.
  EXPECT_EQ(after, (std::vector<Call>{
                       {"gx_set_vertex_attribute_format", {0, 9, 1, 3, 0}},
                       {"gx_set_vertex_descriptor", {9, 1}},
                       {"gx_set_vertex_attribute_format", {0, 11, 1, 5, 0}},
                       {"gx_set_vertex_descriptor", {11, 1}},
                       {"gx_set_vertex_attribute_format", {0, 13, 1, 4, 0}},
                       {"gx_set_vertex_descriptor", {13, 1}},
                       {"gx_set_vertex_attribute_format", {0, 14, 1, 4, 0}},
                       {"gx_set_vertex_descriptor", {14, 1}},
                       {"GXBegin", {0x98, 0, 4}},
                   }));

  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_TRUE(d.complete());
  // x 10.7 +- 0.5 and y -3.3 +- 1.5 truncate toward zero; z 40000 goes as its low 16 bits.
  const uint32_t xs[4] = {10, 11, 10, 11}, ys[4] = {0xFFFC, 0xFFFC, 0xFFFF, 0xFFFF};
  const float s[4] = {0, 1, 0, 1}, t[4] = {0, 0, 1, 1};
  std::vector<GatherWrite> want;
  // Each vertex makes 11 writes: three of 2 bytes, four of 1 byte and four of 4 bytes. The colours
  // keep their low byte, so 0x1FF goes out as 0xFF and 0x120 as 0x20. The coordinate pair is sent
  // twice, once for each texture attribute.
  for (int v = 0; v < 4; ++v) {
    want.push_back({xs[v], 2});
    want.push_back({ys[v], 2});
    want.push_back({0x9C40, 2});
    for (uint32_t b : {0xFFu, 0x80u, 0x40u, 0x20u}) want.push_back({b, 1});
    for (float f : {s[v], t[v], s[v], t[v]}) want.push_back({f32_bits(f), 4});
  }
  EXPECT_EQ(d.words, want);
  EXPECT_EQ(restore.count(), 1u);
  EXPECT_EQ(restore_draws, 1u) << "restored after the draw";
  EXPECT_EQ(c.r[1], kTestStackTop);
}

// Conversion has two steps: truncation to a 32-bit integer, saturating at its limits, then a store
// of the low half. A direct clamp to 16 bits would send 0x7FFF for 3.0e9 instead of 0xFFFF.
TEST_F(MovieQuadTest, PositionsSaturateBeforeTheirLowSixteenBitsAreSent) {
  Fake load(video::movie_frame_load);
  load.returns(1);
  Fake tev(video::movie_tev_setup), restore(video::movie_tev_restore);
  struct Case {
    float x;
    uint32_t want_left;  // of x - 0.5
  } cases[] = {
      {3.0e9f, 0xFFFF},    // saturates at 0x7FFFFFFF
      {-3.0e9f, 0x0000},   // at 0x80000000
      {-0.9f, 0xFFFF},     // -1.4 truncates to -1
      {0.4f, 0x0000},      // -0.1 truncates to 0
      {65536.5f, 0x0000},  // 65536: low 16 bits 0
      {32767.7f, 0x7FFF},  // 32767.2 -> 32767
  };
  for (const Case& k : cases) {
    gx_reset();
    put_f32(kQuad + mq::kX, k.x);
    video::movie_quad3d_draw(&c, kQuad, kView, 0u, 0u, 0u, 0u, 0.0f, 0.0f);
    ASSERT_EQ(gx_draws().size(), 1u);
    // The first word of the draw is the x of the first vertex, the left edge, which lies half the
    // width of 1 below the quad's x.
    EXPECT_EQ(gx_draws()[0].words[0], (GatherWrite{k.want_left, 2})) << k.x;
  }
}

// Covers the variant that takes no view matrix: it builds one from the image's eye and up vectors
// and passes it on to the general draw.
TEST_F(MovieQuadTest, FixedViewLooksAtTheOriginAndMasksTheColour) {
  put_floats(video::kImgMovieEye, {0.0f, 2.0f, 9.0f});
  put_floats(video::kImgMovieUp, {0.0f, 1.0f, 0.0f});
  put_f32(video::kImgMovieUp + 12, 5.0f);  // the image's next word: no part of the view
  // The look-at target sits at kScratch + 64, beyond the 48 bytes of the matrix, so writing the
  // matrix can't disturb it.
  hle_C_MTXLookAt(kScratch, video::kImgMovieEye, video::kImgMovieUp, kScratch + 64);
  const std::vector<uint32_t> want_view = vecmat::words(kScratch, 12);
  std::vector<uint32_t> seen_view;
  // The matrix has to be copied while the faked draw is running, because it lies in the caller's
  // stack frame and that frame is gone once the routine returns.
  Fake draw(video::movie_quad3d_draw, [&](Ctx* k) { seen_view = vecmat::words(k->r[4], 12); });
  video::movie_quad3d_draw_b(&c, kQuad, 0x1FFu, 0x180u, 0x7Fu, 0x1000u, 0.3f, -0.6f);
  ASSERT_EQ(draw.count(), 1u);
  const FakeCall& k = draw.call(0);
  EXPECT_EQ(k.arg(0), kQuad);
  EXPECT_LT(k.arg(1), kTestStackTop) << "the view matrix lies in the routine's frame";
  // Colours are cut to their low byte before the call: 0x1FF becomes 0xFF, 0x180 becomes 0x80 and
  // 0x1000 becomes 0.
  EXPECT_EQ(k.arg(2), 0xFFu);
  EXPECT_EQ(k.arg(3), 0x80u);
  EXPECT_EQ(k.arg(4), 0x7Fu);
  EXPECT_EQ(k.arg(5), 0x00u);
  // The angles pass through unscaled. The general draw applies the angle factor, so applying it
  // here too would scale them twice.
  EXPECT_EQ(float(k.farg(0)), 0.3f);
  EXPECT_EQ(float(k.farg(1)), -0.6f);
  EXPECT_EQ(seen_view, want_view);
  EXPECT_EQ(c.r[1], kTestStackTop);
}
}  // namespace
