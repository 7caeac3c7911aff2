// Screen overlay pass: draws the queued screen lines, then the screen quads, then the screen
// text queue, and empties the two lists. Vertices go straight to the write-gather port.
#include "game/draw2d/overlay_pass.h"

#include "game/draw2d/screen_lists.h"
#include "game/draw2d/screen_setup.h"
#include "runtime/guest.h"
#include "runtime/mmio.h"
#include "sdk/gx/gx.h"

namespace {
constexpr uint32_t kScreenTextDraw = 0x800A8408, kEmptyFunctionD = 0x80094564;
constexpr uint32_t kGXSetBlendMode = 0x800DA7A0, kGXSetTexGenCount = 0x800D74A4,
                   kGXSetTevOp = 0x800D9DD0, kGXSetTevOrder = 0x800DA2D0, kGXBegin = 0x800D7E88,
                   kGXSetNumChans = 0x800D8BE0, kGXSetNumTevStages = 0x800DA42C,
                   kGXSetNumIndStages = 0x800D9D10;

constexpr uint32_t kZero = 0x8038A1E8;      // edges, line z, low texture coordinates
constexpr uint32_t kLineNear = 0x8038A1EC;  // near plane of the line pass
constexpr uint32_t kFar = 0x8038A1F0;       // far plane of both passes
constexpr uint32_t kOne = 0x8038A1F4;       // near of the quad pass, high texture coordinates
constexpr uint32_t kQuadZ = 0x8038A1F8;     // z of every quad vertex
constexpr uint32_t kLineEye = 0x801912B0, kLineUp = 0x801912BC;
constexpr uint32_t kQuadEye = 0x801912C8, kQuadUp = 0x801912D4;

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
  call(c, kEmptyFunctionD, 0x8131);
  ortho_view_setup(c, {fr.at(kSaveOff), fr.at(kOrthoOff), fr.at(kLookOff), fr.at(kTargetOff)},
                   z_enable, z_func, RF32(kZero), RF32(near), RF32(kFar), eye, up);
  call(c, kGXSetBlendMode, 1, 4, 5, logic_op);
}

void send_vertex(uint32_t v, uint32_t z, uint32_t s, uint32_t t) {
  fifo_f32(R32(v + screen_vertex::x));
  fifo_f32(R32(v + screen_vertex::y));
  fifo_f32(z);
  fifo_colour(v + screen_vertex::red);
  fifo_f32(s);
  fifo_f32(t);
}
}  // namespace

GUEST_FN(80032900, 40, draw2d::overlay2d_draw_b) {
  call(c, 0x80032AC0);
  call(c, 0x80033164);
  call(c, kScreenTextDraw);
}

GUEST_FN(80032AC0, 1016, draw2d::screen_lines_draw) {
  const screen_list_words& l = screen_line_list;
  uint32_t arr = R32(l.array), n = R32(l.count);
  if (arr == 0 || n == 0) return;
  GuestFrame fr(c, kFrame);
  pass_setup(c, fr, 1, 3, kLineNear, kLineEye, kLineUp, 15);
  call(c, kGXSetTexGenCount, 0);
  screen_vertex_format(c);
  call(c, kGXSetTevOp, 0, 4);
  call(c, kGXSetTevOrder, 0, 0, 0, 4);
  hle_GXSetIndTexOrder(0, 0, 0);
  call(c, kGXBegin, kPrimLines, 0, (n * 2) & 0xFFFF);
  uint32_t z = R32(kZero), lo = R32(kZero), hi = R32(kOne);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t rec = arr + i * screen_line::size;
    send_vertex(rec + screen_line::start, z, lo, lo);
    send_vertex(rec + screen_line::end, z, hi, hi);
    irq_check(c);
  }
  hle_GXSetProjectionv(fr.at(kSaveOff));
  call(c, kGXSetZMode, 1, 3, 1);
  W32(l.count, 0);
}

GUEST_FN(80033164, 1396, draw2d::screen_quads_draw) {
  const screen_list_words& l = screen_quad_list;
  uint32_t arr = R32(l.array), n = R32(l.count);
  if (arr == 0 || n == 0) return;
  GuestFrame fr(c, kFrame);
  pass_setup(c, fr, 0, 7, kOne, kQuadEye, kQuadUp, 0);
  call(c, kGXSetNumChans, 1);
  call(c, kGXSetTexGenCount, 0);
  call(c, kGXSetNumTevStages, 1);
  call(c, kGXSetNumIndStages, 0);
  screen_vertex_format(c);
  call(c, kGXSetTevOp, 0, 4);
  call(c, kGXBegin, kPrimQuads, 0, (n * 4) & 0xFFFF);
  uint32_t z = R32(kQuadZ), lo = R32(kZero), hi = R32(kOne);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t rec = arr + i * screen_quad::size;
    send_vertex(rec + 0, z, lo, lo);
    send_vertex(rec + 12, z, hi, lo);
    send_vertex(rec + 24, z, hi, hi);
    send_vertex(rec + 36, z, lo, hi);
    irq_check(c);
  }
  hle_GXSetProjectionv(fr.at(kSaveOff));
  W32(l.count, 0);
}

GUEST_FN(800336D8, 40, draw2d::overlay2d_draw) {
  call(c, 0x80032AC0);
  call(c, 0x80033164);
  call(c, kScreenTextDraw);
}
