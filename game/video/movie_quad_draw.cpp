// Movie quads in 3D: a movie's wanted frame drawn on a quad rotated about x and y, under the
// caller's view or under the fixed look-at view of the front end.
#include "game/video/movie_quad_draw.h"

#include "game/video/movie_frames.h"
#include "game/video/movie_names.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {
namespace mq = video::movie_quad;

// A position component as the quad sends it: truncated to an integer, its low 16 bits.
void send_s16(const Ctx* c, float v) { W16(kGatherPort, uint16_t(fctiwz(c, v))); }
void send_f32(float v) { WF32(kGatherPort, v); }
}  // namespace

// r3 quad, r4-r7 colour, f1 and f2 the angles (handed on as they stand).
GUEST_FN(800561E8, 216, video::movie_quad3d_draw_b) {
  const uint32_t quad = c->r[3];
  const uint32_t red = c->r[4], green = c->r[5], blue = c->r[6], alpha = c->r[7];
  const float ax = float(c->f[1][0]), ay = float(c->f[2][0]);
  GuestFrame fr(c, 96);
  const uint32_t view = fr.at(0), eye = fr.at(48), up = fr.at(60), target = fr.at(72);
  for (uint32_t i = 0; i < 12; i += 4) {
    W32(eye + i, R32(video::kImgMovieEye + i));
    W32(up + i, R32(video::kImgMovieUp + i));
    WF32(target + i, 0.0f);
  }
  mtx::C_MTXLookAt(c, view, eye, up, target);
  video::movie_quad3d_draw(c, quad, view, red & 0xFF, green & 0xFF, blue & 0xFF, alpha & 0xFF, ax,
                           ay);
}

GUEST_FN(800562C0, 1352, video::movie_quad3d_draw) {
  const uint32_t quad = c->r[3], view = c->r[4];
  const uint8_t colour[4] = {uint8_t(c->r[5]), uint8_t(c->r[6]), uint8_t(c->r[7]),
                             uint8_t(c->r[8])};
  const float ax = float(c->f[1][0]), ay = float(c->f[2][0]);
  if (video::movie_frame_load(c, R32(quad + mq::kMovie), quad + mq::kPlayback,
                              quad + mq::kFrameTextures) == 0)
    return;

  GuestFrame fr(c, 144);
  const uint32_t rx = fr.at(0), ry = fr.at(48), m = fr.at(96);
  const float k = K(video::kImgMovieAngleFactor);
  mtx::PSMTXRotRad(c, rx, uint32_t('X'), k * ax);
  mtx::PSMTXRotRad(c, ry, uint32_t('y'), k * ay);
  mtx::PSMTXConcat(c, ry, rx, m);
  mtx::PSMTXConcat(c, view, m, m);

  gx::GXLoadPosMtxImm(c, m, 0u);
  gx::GXSetCullMode(c, 0u);
  gx::gx_clear_vertex_descriptors(c);
  gx::gx_set_tex_gen_count(c, 1u);
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumChans(c, 1u);
  gx::GXSetTevOp(c, 0u, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  video::movie_tev_setup(c, R32(quad + mq::kMovie), R32(quad + mq::kFrameTextures));

  // Format 0: position as three signed 16-bit integers, colour RGBA8, two float coordinates.
  gx::gx_set_vertex_attribute_format(c, 0u, 9u, 1u, 3u, 0u);
  gx::gx_set_vertex_descriptor(c, 9u, 1u);
  gx::gx_set_vertex_attribute_format(c, 0u, 11u, 1u, 5u, 0u);
  gx::gx_set_vertex_descriptor(c, 11u, 1u);
  gx::gx_set_vertex_attribute_format(c, 0u, 13u, 1u, 4u, 0u);
  gx::gx_set_vertex_descriptor(c, 13u, 1u);
  gx::gx_set_vertex_attribute_format(c, 0u, 14u, 1u, 4u, 0u);
  gx::gx_set_vertex_descriptor(c, 14u, 1u);

  const float half = K(video::kImgMovieHalfSize);
  const float hw = half * RF32(quad + mq::kWidth);
  const float hh = RF32(quad + mq::kHeight) * half;
  const float x = RF32(quad + mq::kX), y = RF32(quad + mq::kY), z = RF32(quad + mq::kZ);
  const float lo = K(video::kImgMovieTexLow), hi = K(video::kImgMovieTexHigh);
  struct Corner {
    float x, y, s, t;
  };
  const Corner corners[4] = {{x - hw, y - hh, lo, lo},
                             {x + hw, y - hh, hi, lo},
                             {x - hw, y + hh, lo, hi},
                             {x + hw, y + hh, hi, hi}};
  gx::GXBegin(c, kGxTriangleStrip, 0u, 4u);
  for (const Corner& v : corners) {
    send_s16(c, v.x);
    send_s16(c, v.y);
    send_s16(c, z);
    for (uint8_t b : colour) W8(kGatherPort, b);
    send_f32(v.s);
    send_f32(v.t);
    send_f32(v.s);
    send_f32(v.t);
  }
  video::movie_tev_restore(c);
}
