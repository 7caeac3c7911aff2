// Name record accumulation: adds the counters of one ranking and statistics record into another.
#include "game/draw2d/name_records.h"

#include "game/draw2d/ranking_board.h"
#include "game/system/memory.h"
#include "runtime/guest.h"

namespace {
namespace nr = draw2d::name_record;

// The sum wraps modulo 2^32; nothing caps it at the top value.
inline void add32(uint32_t d, uint32_t s, uint32_t off) {
  W32(d + off, R32(d + off) + R32(s + off));
}
// Only the low 16 bits are kept: a counter at 65535 that gains 2 ends at 1.
inline void add16(uint32_t d, uint32_t s, uint32_t off) {
  W16(d + off, R16(d + off) + R16(s + off));
}
// Equal values leave the destination unchanged.
inline void max16(uint32_t d, uint32_t s, uint32_t off) {
  uint32_t a = R16(d + off), b = R16(s + off);
  W16(d + off, a > b ? a : b);
}
}  // namespace

// r3 destination record, r4 source record.
GUEST_FN(8003737C, 360, draw2d::texture_panel_record_copy) {
  uint32_t d = c->r[3], s = c->r[4];
  if (d == 0 || s == 0) return;
  add32(d, s, nr::kAccumulated);
  add16(d, s, nr::kChains);
  add16(d, s, nr::kContinues);
  add16(d, s, nr::kBigKills);
  add16(d, s, nr::kHits0);
  add32(d, s, nr::kValue1);
  add32(d, s, nr::kScore);
  add32(d, s, nr::kCounterA);
  add32(d, s, nr::kCounterB);
  add16(d, s, nr::kHits1);
  add16(d, s, nr::kHits2);
  max16(d, s, nr::kValue3);
  max16(d, s, nr::kBestComboAux);
  add16(d, s, nr::kKills);
  add16(d, s, nr::kEndSum);
  // The marks are overwritten, not merged, so the destination loses its own.
  sys::memcpy_flush(c, d + nr::kMarks, s + nr::kMarks, nr::kMarkBytes);
  // This store goes the other way, from destination to source, so the source record must be
  // writable and does not come out of the call unchanged.
  W8(s + nr::kMarker, R8(d + nr::kMarker));
}
