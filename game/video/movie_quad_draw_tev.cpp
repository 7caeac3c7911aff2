// The colour conversion of movie frames: one five-stage TEV pass samples the current set's
// chroma and luma planes (each an 8-bit intensity texture read through an offset texture that
// puts the linear bytes back in place), weighs them with the game's constants into colour, mixes
// in the grey carried by alpha and modulates by the vertex colour. movie_tev_restore puts the
// plain one-stage state back.
#include <bit>

#include "game/video/frame.h"
#include "game/video/movie_frame_textures.h"
#include "game/video/movie_manager.h"
#include "game/video/movie_quad_draw.h"
#include "runtime/guest.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {
namespace ft = video::movie_frame_textures;

constexpr uint32_t kNone = 255;

// An unsigned word as the game converts it: the double 2^52 + n minus the bias constant,
// rounded to single precision.
float word_to_float(uint32_t n) {
  const double biased = std::bit_cast<double>(uint64_t(0x43300000u) << 32 | n);
  return float(biased - RF64(video::kImgMovieIntToFloat));
}

// The alpha value that chooses the blend: 255 at or above the upper limit, 0 at or below the
// lower one, else addend + factor x source truncated to an integer.
int32_t blend_alpha(const Ctx* c) {
  const float f = K(video::kImgMovieAlphaSource);
  if (f >= K(video::kImgMovieAlphaUpper)) return 255;
  if (f <= K(video::kImgMovieAlphaLower)) return 0;
  const float product = K(video::kImgMovieAlphaFactor) * f;
  return fctiwz(c, K(video::kImgMovieAlphaAddend) + product);
}

// Stages 0 and 1: a chroma plane (map) weighed by a konstant colour, through indirect stage 1.
void chroma_stage(Ctx* c, uint32_t stage, uint32_t map, uint32_t d_colour, uint32_t d_alpha,
                  uint32_t scale, uint32_t kcolour, uint32_t kalpha) {
  hle_GXSetTevIndirect(stage, 1, 0, 7, 1, 0, 0, 0, 0, 0);
  gx::GXSetTevOrder(c, stage, 0u, map, kNone);
  gx::GXSetTevColorIn(c, stage, 15u, 8u, 14u, d_colour);
  hle_GXSetTevColorOp(stage, 0, 0, scale, 0, 0);
  hle_GXSetTevAlphaIn(stage, 7, 4, 6, d_alpha);
  hle_GXSetTevAlphaOp(stage, 1, 0, 0, 0, 0);
  hle_GXSetTevKColorSel(stage, kcolour);
  hle_GXSetTevKAlphaSel(stage, kalpha);
  hle_GXSetTevSwapMode(stage, 0, 0);
}
}  // namespace

GUEST_FN(80054BBC, 2396, video::movie_tev_setup) {
  namespace mo = video::movie_object;
  const uint32_t movie = c->r[3], rec = c->r[4];
  const uint32_t cur = R32(rec + ft::kCurrentSet);
  const uint32_t set = rec + ft::kSetObjects * cur;

  const uint32_t now = video::video_frame_count(c);
  W32(movie + mo::kLastUse, now);
  W32(rec + ft::kLastSetup, now);
  const int32_t alpha = blend_alpha(c);
  const bool alpha_plane = R32(rec + ft::kAlphaBuffer0) != 0;
  W32(rec + ft::kSetShown + 4 * cur, 1);

  gx::gx_load_texture_object(c, set + ft::kLumaObj, 0u);
  gx::gx_load_texture_object(c, rec + ft::kLumaOffsetObj, 1u);
  gx::gx_load_texture_object(c, rec + ft::kChromaOffsetObj, 2u);
  gx::gx_load_texture_object(c, set + ft::kRedObj, 3u);
  gx::gx_load_texture_object(c, set + ft::kBlueObj, 4u);
  if (alpha_plane) gx::gx_load_texture_object(c, set + ft::kAlphaObj, 5u);

  gx::GXSetNumChans(c, 1u);
  gx::gx_set_tex_gen_count(c, 4u);
  gx::GXSetNumTevStages(c, 5u);
  gx::GXSetNumIndStages(c, 3u);
  hle_GXSetIndTexOrder(0, 1, 1);
  hle_GXSetIndTexOrder(1, 2, 2);
  if (!alpha_plane && (alpha & 0xFF) == 255)
    gx::GXSetBlendMode(c, 1u, 1u, 0u, 0u);
  else
    gx::GXSetBlendMode(c, 1u, 4u, 5u, 0u);

  // Stage 0: blue-difference chroma onto colour register 0; stage 1: red-difference, doubled.
  chroma_stage(c, 0, 4, 2, 1, 0, 12, 28);
  chroma_stage(c, 1, 3, 0, 0, 1, 13, 29);

  // Stage 2: luma through the luma offsets (indirect stage 0).
  hle_GXSetTevIndirect(2, 0, 0, 7, 1, 0, 0, 0, 0, 0);
  gx::GXSetTevOrder(c, 2u, 3u, 0u, kNone);
  gx::GXSetTevColorIn(c, 2u, 15u, 8u, 12u, 0u);
  hle_GXSetTevColorOp(2, 0, 0, 0, 1, 0);
  hle_GXSetTevAlphaIn(2, 4, 7, 7, 0);
  hle_GXSetTevAlphaOp(2, 0, 0, 0, 1, 0);
  hle_GXSetTevSwapMode(2, 0, 0);

  // Stage 3: the grey blend; its alpha from the alpha plane when there is one.
  if (alpha_plane) {
    hle_GXSetTevIndirect(3, 0, 0, 7, 1, 0, 0, 0, 0, 0);
    gx::GXSetTevOrder(c, 3u, 3u, 5u, 4u);
  } else {
    gx::GXSetTevOrder(c, 3u, kNone, kNone, 4u);
  }
  gx::GXSetTevColorIn(c, 3u, 1u, 0u, 14u, 15u);
  hle_GXSetTevColorOp(3, 0, 0, 0, 1, 0);
  hle_GXSetTevAlphaIn(3, 7, alpha_plane ? 4 : 6, 5, 7);
  hle_GXSetTevAlphaOp(3, 0, 0, 0, 1, 0);
  hle_GXSetTevSwapMode(3, 0, 0);
  hle_GXSetTevKColorSel(3, 14);

  // Stage 4: the vertex colour.
  gx::GXSetTevOrder(c, 4u, kNone, kNone, 4u);
  gx::GXSetTevColorIn(c, 4u, 15u, 0u, 10u, 15u);
  hle_GXSetTevColorOp(4, 0, 0, 0, 1, 0);
  hle_GXSetTevAlphaIn(4, 7, 0, 5, 7);
  hle_GXSetTevAlphaOp(4, 0, 0, 0, 1, 0);
  hle_GXSetTevSwapMode(4, 0, 0);

  {
    // The constants go to the graphics library as copies in this frame.
    GuestFrame fr(c, 24);
    const uint32_t s10 = fr.at(0), k0 = fr.at(8), k1 = fr.at(12), k2 = fr.at(16);
    W32(s10, R32(video::kImgMovieTevColour0));
    W32(s10 + 4, R32(video::kImgMovieTevColour0 + 4));
    hle_GXSetTevColorS10(1, s10);
    W32(k0, R32(video::kImgMovieKColour0));
    hle_GXSetTevKColor(0, k0);
    W32(k1, R32(video::kImgMovieKColour1));
    hle_GXSetTevKColor(1, k1);
    W32(k2, R32(video::kImgMovieKColour2));
    hle_GXSetTevKColor(2, k2);
  }
  hle_GXSetTevSwapModeTable(0, 0, 1, 2, 3);
  hle_GXSetIndTexMtx(1, video::kImgMovieIndMtx, 4);

  // One offset texel per run of 8 pixels across; the 4 offset rows repeat down the plane.
  WF32(video::kMovieTexmtxLuma + video::kTexmtxScaleS,
       word_to_float(R32(rec + ft::kLumaPlaneWidth) / 8) /
           word_to_float(R32(rec + ft::kLumaOffsetWidth)));
  WF32(video::kMovieTexmtxLuma + video::kTexmtxScaleT,
       word_to_float(R32(rec + ft::kLumaPlaneHeight)) /
           word_to_float(R32(rec + ft::kLumaOffsetHeight)));
  WF32(video::kMovieTexmtxChroma + video::kTexmtxScaleS,
       word_to_float(R32(rec + ft::kChromaPlaneWidth) / 8) /
           word_to_float(R32(rec + ft::kChromaOffsetWidth)));
  WF32(video::kMovieTexmtxChroma + video::kTexmtxScaleT,
       word_to_float(R32(rec + ft::kChromaPlaneHeight)) /
           word_to_float(R32(rec + ft::kChromaOffsetHeight)));

  hle_gx_set_tex_coord_gen(0, 1, 4, 30, 0, 125);
  hle_gx_set_tex_coord_gen(1, 1, 4, 33, 0, 125);
  hle_gx_set_tex_coord_gen(2, 1, 4, 36, 0, 125);
  hle_gx_set_tex_coord_gen(3, 1, 5, 39, 0, 125);
  hle_GXLoadTexMtxImm(video::kImgMovieTexMtx, 30, 1);
  hle_GXLoadTexMtxImm(video::kMovieTexmtxLuma, 33, 1);
  hle_GXLoadTexMtxImm(video::kMovieTexmtxChroma, 36, 1);
  hle_GXLoadTexMtxImm(video::kImgMovieTexMtx, 39, 1);
}

GUEST_FN(80055518, 256, video::movie_tev_restore) {
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumIndStages(c, 0u);
  gx::GXSetNumChans(c, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  GuestFrame fr(c, 48);
  const uint32_t identity = fr.at(0);
  mtx::PSMTXIdentity(c, identity);
  hle_GXSetTevIndirect(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  hle_GXSetTevSwapMode(0, 0, 0);
  hle_GXSetTevSwapModeTable(0, 0, 1, 2, 3);
  hle_GXLoadTexMtxImm(identity, 30, 1);
  hle_gx_set_tex_coord_gen(0, 0, 4, 60, 0, 125);
}
