// The 2D quad draw list and the movie bindings that sit beside it in the game's image.
//
// Records (draw2d_list.h): draw2d_list (0x6508 bytes, one instance at kDraw2dList) holds 256 quads
// of four 24-byte draw2d_vertex records, a texture handle and a blend byte per quad, and the count.
// Each queued quad holds one texture reference; draw2d_flush draws the queue in runs of equal
// texture and blend byte under an orthographic projection, releases the references and
// empties it. movie_binding (24 bytes, texture_manager.h): the movie object, its video kit
// handle and the wanted frame of a movie-backed texture.
#include "game/draw2d/draw2d_list.h"

#include <array>
#include <cstring>

#include "game/draw2d/texture_manager.h"
#include "game/flow/view_setup.h"
#include "game/math/trig.h"
#include "game/math/vector_ops.h"
#include "game/math/view_state.h"
#include "game/system/memory.h"
#include "game/video/movie_manager.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "sdk/video_kit/video_kit.h"

namespace {
namespace dl = draw2d::draw2d_list;
namespace dv = draw2d::draw2d_vertex;
namespace mb = draw2d::movie_binding;
namespace mo = video::movie_object;

// ---- Movie bindings ---------------------------------------------------------------------------
// The movie object (if any) loses its kit handle unless it owns it; the binding's handle is
// closed unless the movie owns it; the binding ends all clear but for a handle left open.
void close_binding(uint32_t x) {
  uint32_t movie = R32(x + mb::kMovieObject);
  if (movie != 0) {
    if (R8(movie + mo::kSource) == 0) W32(movie + mo::kKitHandle, 0);
    W32(x + mb::kMovieObject, 0);
  }
  uint32_t kit = R32(x + mb::kKitHandle);
  if (kit != 0 && R32(x + mb::kOwned) == 0) {
    hle_video_kit_close(kit);
    W32(x + mb::kKitHandle, 0);
  }
  W32(x + mb::kOwned, 0);
  W32(x + mb::kFrame, 0);
  W32(x + mb::kMovieWordA, 0);
  W32(x + mb::kMovieWordB, 0);
}

// ---- Appenders --------------------------------------------------------------------------------
struct Corner {
  float x, y;
};

// Writes the corners (x, y, z) of a quad into the 48-byte guest array `at`.
void put_corners(uint32_t at, const std::array<Corner, 4>& k) {
  uint32_t z = R32(draw2d::kImgDraw2dZ);
  for (uint32_t i = 0; i < 4; ++i) {
    WF32(at + 12 * i, k[i].x);
    WF32(at + 12 * i + 4, k[i].y);
    W32(at + 12 * i + 8, z);
  }
}

std::array<Corner, 4> rect(float x, float y, float w, float h) {
  float x1 = x + w, y1 = y + h;
  return {{{x, y}, {x1, y}, {x1, y1}, {x, y1}}};
}

// uv of the four corners from a source rectangle (u0, v0) - (u1, v1).
std::array<Corner, 4> rect_uv(float u0, float v0, float u1, float v1) {
  return {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}};
}

// The append steps shared by the three appenders once the handle record is filled: returns
// 0 (no list, or full) or 1. `frame` is the caller's guest frame: corners at `corners`, four
// bytes of scratch at `scratch`.
uint32_t append(Ctx* c, uint32_t handle, uint32_t corners, uint32_t scratch,
                const std::array<Corner, 4>& pos, const std::array<Corner, 4>& uv, float angle,
                uint32_t colour, uint32_t blend) {
  uint32_t list = R32(draw2d::kDraw2dList);
  if (list == 0) return 0;
  uint32_t n = R32(list + dl::kCount);
  if (n >= dl::kCapacity) return 0;
  put_corners(corners, pos);
  if (math::float_abs(c, angle) > K(draw2d::kImgRotationThreshold))
    draw2d::quad2d_rotate_corners(c, corners, angle);
  W32(scratch, draw2d::draw2d_colour(colour));
  uint32_t quad = list + dl::kQuads + n * dl::kQuadSize;
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t v = quad + k * dv::kSize;
    sys::memcpy_flush(c, v + dv::kX, corners + 12 * k, 12u);
    sys::memcpy_flush(c, v + dv::kColour, scratch, 4u);
    WF32(v + dv::kV, uv[k].y);
    WF32(v + dv::kU, uv[k].x);
  }
  draw2d::texture_addref(c, handle);
  W32(list + dl::kHandles + 4 * n, handle);
  W8(list + dl::kBlend + n, blend);
  W32(list + dl::kCount, n + 1);
  return 1;
}

// Frame layout of the appenders: texture_info, corners, colour scratch.
constexpr uint32_t kFrInfo = 0, kFrCorners = 24, kFrScratch = 72, kFrSize = 76;

// The handle record; false (r3 set to the result) when the handle is refused.
bool fill_info(Ctx* c, uint32_t handle, uint32_t info) {
  if (handle == 0) {
    c->r[3] = uint32_t(-1);
    return false;
  }
  int32_t r = draw2d::texture_handle_clear(c, handle, info);
  if (int8_t(r) != 1) {
    c->r[3] = uint32_t(int32_t(int8_t(r)));
    return false;
  }
  return true;
}

float f(const Ctx* c, int i) { return float(c->f[i][0]); }

// ---- Flush ------------------------------------------------------------------------------------
// The one-stage TEV set-up the flush leaves behind (texture matrix at `texmtx`).
void one_stage_setup(Ctx* c, uint32_t texmtx) {
  gx::GXSetNumTevStages(c, 1u);
  gx::GXSetNumIndStages(c, 0u);
  gx::GXSetNumChans(c, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  mtx::PSMTXIdentity(c, texmtx);
  hle_GXSetTevIndirect(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  hle_GXSetTevSwapMode(0, 0, 0);
  hle_GXSetTevSwapModeTable(0, 0, 1, 2, 3);
  hle_GXLoadTexMtxImm(texmtx, 30, 1);
  hle_gx_set_tex_coord_gen(0, 0, 4, 60, 0, 125);
}

// Vertex format 0: position xyz f32, colour 0 RGBA8, texture coordinates st f32.
void vertex_formats(Ctx* c, bool second_uv) {
  gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrPos), 1u, 4u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrClr0), 1u, 5u, 0u);
  gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrTex0), 1u, 4u, 0u);
  if (second_uv) gx::gx_set_vertex_attribute_format(c, 0u, uint32_t(kGxAttrTex0 + 1), 1u, 4u, 0u);
}

// Sends the run's vertices to the write-gather port: x, y, z, colour R G B A, u, v (twice for
// the movie runs' second texture coordinate).
// A plain-memory quad is read through its host copy with one range check: the same values as
// R32 and R8 would give.
void send_plain_quad(const uint8_t* quad, bool second_uv) {
  const auto be32 = [](const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);
  };
  GatherBurst<44> port;
  for (uint32_t k = 0; k < 4; ++k) {
    const uint8_t* v = quad + k * dv::kSize;
    port.word(be32(v + dv::kX));
    port.word(be32(v + dv::kY));
    port.word(be32(v + dv::kZ));
    port.byte(v[dv::kColour + 3]);
    port.byte(v[dv::kColour + 2]);
    port.byte(v[dv::kColour + 1]);
    port.byte(v[dv::kColour]);
    const uint32_t u = be32(v + dv::kU), w = be32(v + dv::kV);
    port.word(u);
    port.word(w);
    if (second_uv) {
      port.word(u);
      port.word(w);
    }
  }
}

void send_run(Ctx* c, uint32_t list, uint32_t first, uint32_t n, bool second_uv) {
  for (uint32_t q = first; q < first + n; ++q) {
    uint32_t quad = list + dl::kQuads + q * dl::kQuadSize;
    if (__builtin_expect(plain_range(quad, dl::kQuadSize), 1)) {
      send_plain_quad(host_ptr(quad), second_uv);
      irq_check(c);
      continue;
    }
    {
      GatherBurst<44> port;  // one quad's vertices
      for (uint32_t k = 0; k < 4; ++k) {
        uint32_t v = quad + k * dv::kSize;
        port.word(R32(v + dv::kX));
        port.word(R32(v + dv::kY));
        port.word(R32(v + dv::kZ));
        for (uint32_t b = 4; b-- > 0;) port.byte(R8(v + dv::kColour + b));
        port.word(R32(v + dv::kU));
        port.word(R32(v + dv::kV));
        if (second_uv) {
          port.word(R32(v + dv::kU));
          port.word(R32(v + dv::kV));
        }
      }
    }
    irq_check(c);
  }
}

void begin_run(Ctx* c, uint32_t n) {
  gx::GXBegin(c, uint32_t(kGxQuads), 0u, (4 * (n & 0x3FFF)) & 0xFFFF);
}

void movie_run(Ctx* c, uint32_t list, uint32_t first, uint32_t n, uint32_t h) {
  if (draw2d::texture_is_drawable(c, h) == 0) return;
  draw2d::texture_entry_check(c, h);
  gx::gx_set_tex_gen_count(c, 1u);
  gx::gx_clear_vertex_descriptors(c);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  gx::GXSetTevOp(c, 0u, 1u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  hle_gx_set_tex_coord_gen(0, 1, 4, 60, 0, 125);
  int32_t r = draw2d::texture_bind(c, h);
  if (uint8_t(r) != 0) {
    vertex_formats(c, true);
    for (uint32_t a : {uint32_t(kGxAttrPos), uint32_t(kGxAttrClr0), uint32_t(kGxAttrTex0),
                       uint32_t(kGxAttrTex0 + 1)})
      gx::gx_set_vertex_descriptor(c, a, 1u);
    begin_run(c, n);
    send_run(c, list, first, n, true);
  }
  W32(draw2d::kDraw2dGxState, 1);
}

void ordinary_run(Ctx* c, uint32_t list, uint32_t first, uint32_t n, uint32_t h, uint32_t texmtx) {
  int32_t r = draw2d::texture_bind(c, h);
  if (uint8_t(r) == 0) return;
  if (R32(draw2d::kDraw2dGxState) == 1) one_stage_setup(c, texmtx);
  gx::gx_set_tex_gen_count(c, 1u);
  gx::gx_clear_vertex_descriptors(c);
  for (uint32_t a : {uint32_t(kGxAttrPos), uint32_t(kGxAttrClr0), uint32_t(kGxAttrTex0)})
    gx::gx_set_vertex_descriptor(c, a, 1u);
  vertex_formats(c, false);
  gx::GXSetTevOp(c, 0u, 0u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  begin_run(c, n);
  send_run(c, list, first, n, false);
  W32(draw2d::kDraw2dGxState, 5);
}

}  // namespace

// r3 = current binding A, r4 = previous binding B, r5 = movie object, r6 = frame. The same
// movie only takes the frame; another closes B, moves A into B and starts A afresh.
GUEST_FN(80017B18, 304, draw2d::movie_texture_release) {
  uint32_t a = c->r[3], b = c->r[4], movie = c->r[5], frame = c->r[6];
  if (R32(a + mb::kMovieObject) == movie) {
    W32(a + mb::kFrame, frame);
    return;
  }
  // A source without a movie object has nothing to detach.
  if (movie != 0 && R8(movie + mo::kSource) == 0) W32(movie + mo::kKitHandle, 0);
  close_binding(b);
  for (uint32_t off :
       {mb::kOwned, mb::kKitHandle, mb::kFrame, mb::kMovieObject, mb::kMovieWordA, mb::kMovieWordB})
    W32(b + off, R32(a + off));
  W32(a + mb::kMovieObject, movie);
  W32(a + mb::kOwned, movie != 0 ? R8(movie + mo::kSource) : 0);
  W32(a + mb::kKitHandle, 0);
  W32(a + mb::kMovieWordB, 0);
  W32(a + mb::kMovieWordA, 0);
  W32(a + mb::kFrame, frame);
}

// r3 = binding: detaches its movie and closes its kit handle (unless the movie owns it).
GUEST_FN(80017C48, 148, draw2d::movie_texture_close) { close_binding(c->r[3]); }

// Allocates the list once: -1 when it exists, 0 when the allocation fails, 1 otherwise.
GUEST_FN(80017CDC, 100, draw2d::draw2d_list_alloc) {
  if (R32(draw2d::kDraw2dList) != 0) {
    c->r[3] = uint32_t(-1);
    return;
  }
  uint32_t list = sys::mem_alloc(c, dl::kSize, dl::kHeapCategory);
  W32(draw2d::kDraw2dList, list);
  if (list == 0) {
    c->r[3] = 0;
    return;
  }
  crt::memset(c, list, 0, dl::kSize);
  c->r[3] = 1;
}

// Draws the queue in runs of equal texture and blend byte, restores the projection, leaves the
// one-stage TEV set-up, releases the queue's references and empties it.
GUEST_FN(80017D40, 2584, draw2d::draw2d_flush) {
  uint32_t list = R32(draw2d::kDraw2dList);
  if (list == 0) return;
  // Frame: saved projection (7 words), 4x4 projection, 3x4 view, texture matrix (filled as
  // 3x4 by the identity), camera position, up and target.
  GuestFrame fr(c, 28 + 64 + 48 + 48 + 36);
  uint32_t saved = fr.at(0), proj = fr.at(28), view = fr.at(92), texmtx = fr.at(140),
           eye = fr.at(188), up = fr.at(200), target = fr.at(212);
  hle_GXGetProjectionv(saved);
  gx::GXSetZMode(c, 0u, 7u, 0u);
  float zero = K(draw2d::kImgDraw2dZ);
  mtx::C_MTXOrtho(c, proj, zero, RF32(flow::kViewHeight), zero, RF32(flow::kViewWidth),
                  K(draw2d::kImgDraw2dNear), K(draw2d::kImgDraw2dFar));
  gx::GXSetProjection(c, proj, 1u);
  mem_copy(eye, draw2d::kImgDraw2dCameraPos, 12);
  mem_copy(up, draw2d::kImgDraw2dCameraUp, 12);
  mem_fill(target, 0, 12);
  mtx::C_MTXLookAt(c, view, eye, up, target);
  gx::GXLoadPosMtxImm(c, view, 0u);
  W32(draw2d::kDraw2dGxState, 0);
  one_stage_setup(c, texmtx);

  for (uint32_t i = 0; i < R32(list + dl::kCount);) {
    uint32_t h = R32(list + dl::kHandles + 4 * i);
    uint8_t b = R8(list + dl::kBlend + i);
    uint32_t n = 1;
    while (i + n < R32(list + dl::kCount) && R32(list + dl::kHandles + 4 * (i + n)) == h &&
           R8(list + dl::kBlend + i + n) == b) {
      ++n;
      irq_check(c);
    }
    if (b == 0) {
      math::empty_function_d(c, 0x8133u);
      gx::GXSetBlendMode(c, 1u, 4u, 5u, 0u);
    } else {
      math::empty_function_d(c, 0x8233u);
      gx::GXSetBlendMode(c, 1u, 4u, 1u, 0u);
    }
    if (draw2d::texture_get_flags(c, h) == draw2d::texture_entry::kKindMovie)
      movie_run(c, list, i, n, h);
    else
      ordinary_run(c, list, i, n, h, texmtx);
    i += n;
    irq_check(c);
  }

  hle_GXSetProjectionv(saved);
  one_stage_setup(c, texmtx);
  for (uint32_t i = 0; i < R32(list + dl::kCount); ++i) {
    draw2d::texture_release(c, R32(list + dl::kHandles + 4 * i));
    irq_check(c);
  }
  W32(list + dl::kCount, 0);
}

// r3 = four corners (x, y, z), f1 = angle: rotates them in place about the centre of the
// diagonal from corner 0 to corner 2.
GUEST_FN(80018758, 436, draw2d::quad2d_rotate_corners) {
  uint32_t p = c->r[3];
  float a = f(c, 1);
  float k = K(draw2d::kImgDraw2dHalf);
  float x0 = RF32(p), y0 = RF32(p + 4), x2 = RF32(p + 24), y2 = RF32(p + 28);
  float cx = x0 + k * (x2 - x0);
  float cy = y0 + k * (y2 - y0);
  for (uint32_t i = 0; i < 4; ++i) {
    WF32(p + 12 * i, RF32(p + 12 * i) - cx);
    WF32(p + 12 * i + 4, RF32(p + 12 * i + 4) - cy);
  }
  GuestFrame fr(c, 48);
  uint32_t tmp = fr.at(0);
  for (uint32_t i = 0; i < 4; ++i) {
    float x = RF32(p + 12 * i), y = RF32(p + 12 * i + 4);
    float xc = x * math::trig_cos(c, a);
    float ys = y * math::trig_sin(c, a);
    float xs = x * math::trig_sin(c, a);
    float yc = y * math::trig_cos(c, a);
    WF32(tmp + 12 * i, (xc - ys) + cx);
    WF32(tmp + 12 * i + 4, (xs + yc) + cy);
    W32(tmp + 12 * i + 8, R32(p + 12 * i + 8));
    irq_check(c);
  }
  sys::memcpy_flush(c, p, tmp, 48u);
}

// quad2d_add with the colour word level x 0x01010101 (stack +12 carries the level byte).
GUEST_FN(8001890C, 88, draw2d::quad2d_add_colour) {
  uint32_t sp = c->r[1];
  uint32_t sh = R32(sp + 8), level = R8(sp + 15), blend = R32(sp + 16);
  GuestFrame fr(c, 12);
  W32(fr.at(0), sh);
  W32(fr.at(4), level * 0x01010101u);
  W32(fr.at(8), blend);
  draw2d::quad2d_add.tail(c);
}

// r3-r6 = x, y, w, h (integers), r7 = handle, r8-r10 = source x, y, width (texels),
// stack +8 source height, +12 colour, +16 blend byte, f1 = angle: 1 queued, 0 not, -1 refused.
GUEST_FN(80018964, 1060, draw2d::quad2d_add) {
  int32_t x = int32_t(c->r[3]), y = int32_t(c->r[4]), w = int32_t(c->r[5]), h = int32_t(c->r[6]);
  uint32_t handle = c->r[7];
  int32_t sx = int32_t(c->r[8]), sy = int32_t(c->r[9]), sw = int32_t(c->r[10]);
  uint32_t sp = c->r[1];
  int32_t sh = RS32(sp + 8);
  uint32_t colour = R32(sp + 12), blend = R8(sp + 19);
  float angle = f(c, 1);
  GuestFrame fr(c, kFrSize);
  uint32_t info = fr.at(kFrInfo);
  if (!fill_info(c, handle, info)) return;
  float W = u32_to_float(R32(info + draw2d::texture_info::kWidth)),
        H = u32_to_float(R32(info + draw2d::texture_info::kHeight));
  float fsx = float(sx), fsy = float(sy);
  float u0 = fsx / W, u1 = float(sw) / W + fsx / W;
  float v0 = fsy / H, v1 = float(sh) / H + fsy / H;
  c->r[3] = append(c, handle, fr.at(kFrCorners), fr.at(kFrScratch),
                   rect(float(x), float(y), float(w), float(h)), rect_uv(u0, v0, u1, v1), angle,
                   colour, blend);
}

// r3 = handle, r4 = colour, r5 = blend byte, f1-f4 = x, y, w, h, f5-f8 = u0, v0, du, dv,
// stack +8 = angle (single).
GUEST_FN(80018D88, 736, draw2d::quad2d_add_b) {
  uint32_t handle = c->r[3], colour = c->r[4], blend = c->r[5] & 0xFF;
  float x = f(c, 1), y = f(c, 2), w = f(c, 3), h = f(c, 4);
  float u0 = f(c, 5), v0 = f(c, 6), du = f(c, 7), dv = f(c, 8);
  float angle = RF32(c->r[1] + 8);
  GuestFrame fr(c, kFrSize);
  if (!fill_info(c, handle, fr.at(kFrInfo))) return;
  c->r[3] = append(c, handle, fr.at(kFrCorners), fr.at(kFrScratch), rect(x, y, w, h),
                   rect_uv(u0, v0, u0 + du, v0 + dv), angle, colour, blend);
}

// r3 = handle, r4 = colour, r5 = blend byte, f1-f4 = x, y, w, h, f5/f6 and f7/f8 = uv of
// corners 0 and 1, stack +8/+12 uv of corner 3, +16/+20 uv of corner 2, +24 angle.
GUEST_FN(80019068, 800, draw2d::quad2d_add_c) {
  uint32_t handle = c->r[3], colour = c->r[4], blend = c->r[5] & 0xFF;
  float x = f(c, 1), y = f(c, 2), w = f(c, 3), h = f(c, 4);
  uint32_t sp = c->r[1];
  std::array<Corner, 4> uv{{{f(c, 5), f(c, 6)},
                            {f(c, 7), f(c, 8)},
                            {RF32(sp + 16), RF32(sp + 20)},
                            {RF32(sp + 8), RF32(sp + 12)}}};
  float angle = RF32(sp + 24);
  GuestFrame fr(c, kFrSize);
  if (!fill_info(c, handle, fr.at(kFrInfo))) return;
  c->r[3] = append(c, handle, fr.at(kFrCorners), fr.at(kFrScratch), rect(x, y, w, h), uv, angle,
                   colour, blend);
}

// r3 = value, r4 = digit strip, r5 = digit limit, r6 = flags (1 centre, 4 right-align, 2 exactly
// r5 digits with leading zeros), r7 = colour, r8 = blend, r9 = path (0 integer, else float),
// f1/f2 = x, y, f3/f4 = digit width, height (the zero constant: from the strip). 0, or -1
// when the strip's handle is refused.
GUEST_FN(80019388, 924, draw2d::quad2d_add_composite) {
  int32_t value = int32_t(c->r[3]);
  uint32_t handle = c->r[4], limit = c->r[5] & 0xFF, flags = c->r[6], colour = c->r[7],
           blend = c->r[8] & 0xFF, path = c->r[9] & 0xFF;
  float x = f(c, 1), y = f(c, 2), dw = f(c, 3), dh = f(c, 4);
  // Outgoing stack parameters at +0..+8 of the frame, the handle record after them.
  GuestFrame fr(c, 16 + draw2d::texture_info::kSize);
  uint32_t info = fr.at(16);
  int32_t r = draw2d::texture_handle_clear(c, handle, info);
  if (int8_t(r) != 1) {
    c->r[3] = uint32_t(-1);
    return;
  }
  float zero = K(draw2d::kImgDraw2dZ);
  uint32_t strip_w = R32(info + draw2d::texture_info::kWidth),
           strip_h = R32(info + draw2d::texture_info::kHeight);
  if (dh == zero) dh = u32_to_float(strip_h);
  if (dw == zero) dw = u32_to_float(strip_w) / K(draw2d::kImgDigitCells);
  // Digits least significant first; those past the held ones (a limit above 10 with flag 2)
  // read as leading zeros. A negative value draws its magnitude.
  std::array<uint8_t, 256> digits{};
  uint32_t n = 0;
  uint32_t mag = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  if (mag == 0) {
    n = 1;
  } else {
    while (mag != 0 && n < limit && n < 10) {
      digits[n++] = uint8_t(mag % 10);
      mag /= 10;
      irq_check(c);
    }
  }
  uint32_t m = (flags & 2) ? limit : n;
  float total = float(int32_t(m)) * dw;
  if (flags & 1)
    x = x - K(draw2d::kImgDraw2dHalf) * total;
  else if (flags & 4)
    x = x - total;
  float cell = u32_to_float(strip_w / 10);
  if (path != 0) cell = cell / u32_to_float(strip_w);
  for (uint32_t j = m; j-- > 0;) {
    float sx = cell * float(int32_t(digits[j]));
    if (path == 0) {
      W32(fr.at(0), strip_h);
      W32(fr.at(4), colour);
      W32(fr.at(8), blend);
      int32_t ix = fctiwz(c, x), iy = fctiwz(c, y);
      int32_t iw = fctiwz(c, dw), ih = fctiwz(c, dh);
      int32_t isx = fctiwz(c, sx), icell = fctiwz(c, cell);
      draw2d::quad2d_add(c, ix, iy, iw, ih, handle, isx, 0, icell, zero);
    } else {
      WF32(fr.at(0), zero);
      draw2d::quad2d_add_b(c, handle, colour, blend, x, y, dw, dh, sx, zero, cell,
                           K(draw2d::kImgDigitV));
    }
    x = x + dw;
    irq_check(c);
  }
  c->r[3] = 0;
}

int32_t draw2d::quad2d_add_grey(Ctx* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t handle,
                                int32_t src_x, int32_t src_y, int32_t src_w, int32_t src_h,
                                float angle, uint32_t grey, uint32_t blend) {
  GuestFrame fr(c, 16);
  W32(fr.at(0), uint32_t(src_h));
  W32(fr.at(4), grey & 0xFF);
  W32(fr.at(8), blend);
  return draw2d::quad2d_add_colour(c, x, y, w, h, int32_t(handle), src_x, src_y, src_w, angle);
}
