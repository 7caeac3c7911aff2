// Screen-space line and quad lists. Both grow by doubling up to a fixed largest capacity and are
// emptied once per frame (screen_quads_reset) and by the overlay pass that draws them.
#include "game/draw2d/screen_lists.h"

#include "runtime/guest.h"

namespace {
constexpr uint32_t kScreenTextInit = 0x800A8278, kScreenTextClear = 0x800A82F4;
constexpr uint32_t kMemAlloc = 0x80049AD0, kMemFree = 0x80049B68, kMemcpyFlush = 0x8004A574;
constexpr uint32_t kColourApplyPacked = 0x8009C040;

void list_create(Ctx* c, const screen_list_words& l) {
  uint32_t a =
      call<uint32_t>(c, kMemAlloc, l.first_capacity * l.record_size, kScreenListHeapCategory);
  W32(l.array, a);
  W32(l.count, 0);
  W32(l.capacity, a != 0 ? l.first_capacity : 0);
}

// Makes room for one more record; false when the record has to be dropped.
bool list_make_room(Ctx* c, const screen_list_words& l) {
  uint32_t cap = R32(l.capacity);
  if (R32(l.count) < cap) return true;
  if (cap >= l.max_capacity) return false;
  uint32_t grown = call<uint32_t>(c, kMemAlloc, 2 * cap * l.record_size, kScreenListHeapCategory);
  if (grown == 0) return false;
  uint32_t old = R32(l.array);
  call(c, kMemcpyFlush, grown, old, cap * l.record_size);
  call(c, kMemFree, old, kScreenListHeapCategory);
  W32(l.array, grown);
  W32(l.capacity, 2 * cap);
  return true;
}

// A colour 0xAARRGGBB with a component above its alpha is premultiplied first.
uint32_t colour_rule(Ctx* c, uint32_t col) {
  uint32_t a = col >> 24, r = (col >> 16) & 0xFF, g = (col >> 8) & 0xFF, b = col & 0xFF;
  if (a < r || a < g || a < b) col = call<uint32_t>(c, kColourApplyPacked, a, col & 0xFFFFFF);
  return col;
}

void put_vertex(uint32_t v, uint32_t col, float x, float y) {
  W8(v + screen_vertex::red, col >> 16);
  W8(v + screen_vertex::green, col >> 8);
  W8(v + screen_vertex::blue, col);
  W8(v + screen_vertex::alpha, col >> 24);
  WF32(v + screen_vertex::x, x);
  WF32(v + screen_vertex::y, y);
}
}  // namespace

GUEST_FN(80032848, 140, draw2d::screen_quads_init) {
  call(c, kScreenTextInit);
  list_create(c, screen_line_list);
  list_create(c, screen_quad_list);
  c->r[3] = 1;
}

GUEST_FN(800328D4, 44, draw2d::screen_quads_reset) {
  call(c, kScreenTextClear);
  W32(screen_line_list.count, 0);
  W32(screen_quad_list.count, 0);
}

// r3 colour, f1 x0, f2 y0, f3 x1, f4 y1.
GUEST_FN(80032928, 408, draw2d::screen_line_add) {
  uint32_t col = c->r[3];
  float x0 = float(c->f[1][0]), y0 = float(c->f[2][0]);
  float x1 = float(c->f[3][0]), y1 = float(c->f[4][0]);
  const screen_list_words& l = screen_line_list;
  if (R32(l.array) == 0) return;
  if (!list_make_room(c, l)) return;
  col = colour_rule(c, col);
  uint32_t n = R32(l.count);
  uint32_t rec = R32(l.array) + n * screen_line::size;
  put_vertex(rec + screen_line::start, col, x0, y0);
  put_vertex(rec + screen_line::end, col, x1, y1);
  W32(l.count, n + 1);
}

// r3 top colour, r4 bottom colour, f1 x, f2 y, f3 width, f4 height.
GUEST_FN(80032EB8, 684, draw2d::screen_quad_add) {
  uint32_t top = c->r[3], bottom = c->r[4];
  float x = float(c->f[1][0]), y = float(c->f[2][0]);
  float w = float(c->f[3][0]), h = float(c->f[4][0]);
  const screen_list_words& l = screen_quad_list;
  if (R32(l.array) == 0) return;
  if (!list_make_room(c, l)) return;
  top = colour_rule(c, top);
  bottom = colour_rule(c, bottom);
  float x1 = x + w, y1 = y + h;
  uint32_t n = R32(l.count);
  uint32_t rec = R32(l.array) + n * screen_quad::size;
  put_vertex(rec + 0, top, x, y);
  put_vertex(rec + 12, top, x1, y);
  put_vertex(rec + 24, bottom, x1, y1);
  put_vertex(rec + 36, bottom, x, y1);
  W32(l.count, n + 1);
}
