// Screen-space line and quad lists and the overlay pass. Both lists grow by doubling up to a
// fixed largest capacity and are emptied once per frame (screen_quads_reset) and by the pass
// that draws them. The pass writes its vertices straight to the write-gather port.
#include "game/draw2d/screen_lists.h"

#include "game/draw2d/screen_ortho.h"
#include "game/draw2d/screen_setup.h"
#include "game/math/vector_ops.h"
#include "game/math/view_state.h"
#include "game/system/memory.h"
#include "game/text/screen_text.h"
#include "game/text/screen_text_draw.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"

namespace {
namespace sv = draw2d::screen_vertex;
namespace sl = draw2d::screen_line;
namespace sq = draw2d::screen_quad;
using draw2d::ScreenListWords;

// ---- Lists ------------------------------------------------------------------------------------
void list_create(Ctx* c, const ScreenListWords& l) {
  uint32_t a = sys::mem_alloc(c, l.first_capacity * l.record_size, draw2d::kScreenListHeapCategory);
  W32(l.array, a);
  W32(l.count, 0);
  W32(l.capacity, a != 0 ? l.first_capacity : 0);
}

// Makes room for one more record; false when the record has to be dropped.
bool list_make_room(Ctx* c, const ScreenListWords& l) {
  uint32_t cap = R32(l.capacity);
  if (R32(l.count) < cap) return true;
  if (cap >= l.max_capacity) return false;
  uint32_t grown = sys::mem_alloc(c, 2 * cap * l.record_size, draw2d::kScreenListHeapCategory);
  if (grown == 0) return false;
  uint32_t old = R32(l.array);
  sys::memcpy_flush(c, grown, old, cap * l.record_size);
  sys::mem_free(c, old, draw2d::kScreenListHeapCategory);
  W32(l.array, grown);
  W32(l.capacity, 2 * cap);
  return true;
}

// A colour 0xAARRGGBB with a component above its alpha is premultiplied first.
uint32_t colour_rule(Ctx* c, uint32_t col) {
  uint32_t a = col >> 24, r = (col >> 16) & 0xFF, g = (col >> 8) & 0xFF, b = col & 0xFF;
  if (a < r || a < g || a < b) col = math::colour_premultiply(c, a, col & 0xFFFFFF);
  return col;
}

void put_vertex(uint32_t v, uint32_t col, float x, float y) {
  W8(v + sv::kRed, col >> 16);
  W8(v + sv::kGreen, col >> 8);
  W8(v + sv::kBlue, col);
  W8(v + sv::kAlpha, col >> 24);
  WF32(v + sv::kX, x);
  WF32(v + sv::kY, y);
}

// ---- Overlay pass -----------------------------------------------------------------------------
constexpr uint32_t kPrimLines = 0xA8, kPrimQuads = 0x80;

// Frame layout of both passes: saved projection (7 floats), ortho 4x4, look-at 3x4, target.
constexpr uint32_t kSaveOff = 0, kOrthoOff = 32, kLookOff = 96, kTargetOff = 144, kFrame = 160;

inline void fifo_f32(uint32_t word) { W32(kGatherPort, word); }
inline void fifo_colour(uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) W8(kGatherPort, R8(v + i));
}

// Shared set-up: projection saved, Z mode, orthographic projection, camera, blend.
void pass_setup(Ctx* c, const GuestFrame& fr, uint32_t z_enable, uint32_t z_func, uint32_t near,
                uint32_t eye, uint32_t up, uint32_t logic_op) {
  math::empty_function_d(c, 0x8131u);
  draw2d::ortho_view_setup(
      c, {fr.at(kSaveOff), fr.at(kOrthoOff), fr.at(kLookOff), fr.at(kTargetOff)}, z_enable, z_func,
      K(draw2d::kImgScreenLow), RF32(near), K(draw2d::kImgScreenFar), eye, up);
  gx::GXSetBlendMode(c, 1u, 4u, 5u, logic_op);
}

void send_vertex(uint32_t v, uint32_t z, uint32_t s, uint32_t t) {
  fifo_f32(R32(v + sv::kX));
  fifo_f32(R32(v + sv::kY));
  fifo_f32(z);
  fifo_colour(v + sv::kRed);
  fifo_f32(s);
  fifo_f32(t);
}

// Both entries of the pass: lines, quads, then the screen text queue.
void overlay_pass(Ctx* c) {
  draw2d::screen_lines_draw(c);
  draw2d::screen_quads_draw(c);
  text::screen_text_draw(c);
}
}  // namespace

GUEST_FN(80032848, 140, draw2d::screen_quads_init) {
  text::screen_text_init(c);
  list_create(c, draw2d::kScreenLineListWords);
  list_create(c, draw2d::kScreenQuadListWords);
  c->r[3] = 1;
}

// f1 = frame time, handed on to the text queue as it stands.
GUEST_FN(800328D4, 44, draw2d::screen_quads_reset) {
  text::screen_text_clear.tail(c);
  W32(draw2d::kScreenLineListCount, 0);
  W32(draw2d::kScreenQuadListCount, 0);
}

GUEST_FN(80032900, 40, draw2d::overlay2d_draw_b) { overlay_pass(c); }

// r3 colour, f1 x0, f2 y0, f3 x1, f4 y1.
GUEST_FN(80032928, 408, draw2d::screen_line_add) {
  uint32_t col = c->r[3];
  float x0 = float(c->f[1][0]), y0 = float(c->f[2][0]);
  float x1 = float(c->f[3][0]), y1 = float(c->f[4][0]);
  const ScreenListWords& l = draw2d::kScreenLineListWords;
  if (R32(l.array) == 0) return;
  if (!list_make_room(c, l)) return;
  col = colour_rule(c, col);
  uint32_t n = R32(l.count);
  uint32_t rec = R32(l.array) + n * sl::kSize;
  put_vertex(rec + sl::kStart, col, x0, y0);
  put_vertex(rec + sl::kEnd, col, x1, y1);
  W32(l.count, n + 1);
}

GUEST_FN(80032AC0, 1016, draw2d::screen_lines_draw) {
  const ScreenListWords& l = draw2d::kScreenLineListWords;
  uint32_t arr = R32(l.array), n = R32(l.count);
  if (arr == 0 || n == 0) return;
  GuestFrame fr(c, kFrame);
  pass_setup(c, fr, 1, 3, draw2d::kImgScreenLineNear, draw2d::kImgScreenLineEye,
             draw2d::kImgScreenLineUp, 15);
  gx::gx_set_tex_gen_count(c, 0u);
  draw2d::screen_vertex_format(c);
  gx::GXSetTevOp(c, 0u, 4u);
  gx::GXSetTevOrder(c, 0u, 0u, 0u, 4u);
  hle_GXSetIndTexOrder(0, 0, 0);
  gx::GXBegin(c, kPrimLines, 0u, (n * 2) & 0xFFFF);
  uint32_t z = R32(draw2d::kImgScreenLow), lo = R32(draw2d::kImgScreenLow),
           hi = R32(draw2d::kImgScreenHigh);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t rec = arr + i * sl::kSize;
    send_vertex(rec + sl::kStart, z, lo, lo);
    send_vertex(rec + sl::kEnd, z, hi, hi);
    irq_check(c);
  }
  hle_GXSetProjectionv(fr.at(kSaveOff));
  gx::GXSetZMode(c, 1u, 3u, 1u);
  W32(l.count, 0);
}

// r3 top colour, r4 bottom colour, f1 x, f2 y, f3 width, f4 height.
GUEST_FN(80032EB8, 684, draw2d::screen_quad_add) {
  uint32_t top = c->r[3], bottom = c->r[4];
  float x = float(c->f[1][0]), y = float(c->f[2][0]);
  float w = float(c->f[3][0]), h = float(c->f[4][0]);
  const ScreenListWords& l = draw2d::kScreenQuadListWords;
  if (R32(l.array) == 0) return;
  if (!list_make_room(c, l)) return;
  top = colour_rule(c, top);
  bottom = colour_rule(c, bottom);
  float x1 = x + w, y1 = y + h;
  uint32_t n = R32(l.count);
  uint32_t rec = R32(l.array) + n * sq::kSize;
  put_vertex(rec + sq::kCorner0, top, x, y);
  put_vertex(rec + sq::kCorner1, top, x1, y);
  put_vertex(rec + sq::kCorner2, bottom, x1, y1);
  put_vertex(rec + sq::kCorner3, bottom, x, y1);
  W32(l.count, n + 1);
}

GUEST_FN(80033164, 1396, draw2d::screen_quads_draw) {
  const ScreenListWords& l = draw2d::kScreenQuadListWords;
  uint32_t arr = R32(l.array), n = R32(l.count);
  if (arr == 0 || n == 0) return;
  GuestFrame fr(c, kFrame);
  pass_setup(c, fr, 0, 7, draw2d::kImgScreenHigh, draw2d::kImgScreenQuadEye,
             draw2d::kImgScreenQuadUp, 0);
  draw2d::colour_quad_format(c);
  gx::GXBegin(c, kPrimQuads, 0u, (n * 4) & 0xFFFF);
  uint32_t z = R32(draw2d::kImgScreenQuadZ), lo = R32(draw2d::kImgScreenLow),
           hi = R32(draw2d::kImgScreenHigh);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t rec = arr + i * sq::kSize;
    send_vertex(rec + sq::kCorner0, z, lo, lo);
    send_vertex(rec + sq::kCorner1, z, hi, lo);
    send_vertex(rec + sq::kCorner2, z, hi, hi);
    send_vertex(rec + sq::kCorner3, z, lo, hi);
    irq_check(c);
  }
  hle_GXSetProjectionv(fr.at(kSaveOff));
  W32(l.count, 0);
}

GUEST_FN(800336D8, 40, draw2d::overlay2d_draw) { overlay_pass(c); }
