// Name record accumulation: adds the counters of one ranking and statistics record into another.
#include "game/draw2d/name_records.h"

#include "game/draw2d/ranking_board.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kMemcpyFlush = 0x8004A574;

inline void add32(uint32_t d, uint32_t s, uint32_t off) {
  W32(d + off, R32(d + off) + R32(s + off));
}
inline void add16(uint32_t d, uint32_t s, uint32_t off) {
  W16(d + off, R16(d + off) + R16(s + off));
}
inline void max16(uint32_t d, uint32_t s, uint32_t off) {
  uint32_t a = R16(d + off), b = R16(s + off);
  W16(d + off, a > b ? a : b);
}
}  // namespace

// r3 destination record, r4 source record.
GUEST_FN(8003737C, 360, draw2d::texture_panel_record_copy) {
  using R = name_record;
  uint32_t d = c->r[3], s = c->r[4];
  if (d == 0 || s == 0) return;
  add32(d, s, R::accumulated);
  add16(d, s, R::c40);
  add16(d, s, R::c42);
  add16(d, s, R::c44);
  add16(d, s, R::hits0);
  add32(d, s, R::value1);
  add32(d, s, R::score);
  add32(d, s, R::counter_a);
  add32(d, s, R::counter_b);
  add16(d, s, R::hits1);
  add16(d, s, R::hits2);
  max16(d, s, R::value3);
  max16(d, s, R::best48);
  add16(d, s, R::c50);
  add16(d, s, R::c46);
  call(c, kMemcpyFlush, d + R::marks, s + R::marks, R::mark_bytes);
  W8(s + R::marker, R8(d + R::marker));
}
