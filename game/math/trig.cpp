// Table trigonometry (start of the vector and matrix module, 0x80098D88-0x800990D7): five
// 2,048-entry tables filled once at start-up, and lookups by truncated index.
//
// The fill and the lookups have no bounds of their own in the game; here the fill stops at the
// table's 2,048th entry and a lookup clamps its index to the table, so no image step or scale
// can reach past the blocks. An allocation that fails leaves its table address 0, its entries
// unwritten, and the lookups on it fall back to the runtime functions.
#include "game/math/trig.h"

#include <cmath>

#include "game/math/vector.h"
#include "game/system/memory.h"
#include "runtime/log.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
uint32_t alloc_table(Ctx* c) {
  uint32_t t = sys::mem_alloc(c, kTrigTableBytes, 4);
  if (!t) log_line("math", "trig table allocation failed");
  return t;
}
inline void put_entry(uint32_t table, uint32_t k, double v) {
  if (table) WF32(table + k, float(v));
}
inline uint32_t table_offset(int32_t i) {
  if (i < 0) i = 0;
  if (i >= int32_t(kTrigTableEntries)) i = kTrigTableEntries - 1;
  return uint32_t(i) * 4;
}

// trig_sin / trig_cos: the runtime outside [0, end], the end values near the end, else the table.
template <class RuntimeFn>
float angle_lookup(Ctx* c, double angle, const RuntimeFn& crt_fn, uint32_t table_var,
                   uint32_t end_value) {
  float end = K(kImgTrigAngleEnd);
  if (angle < double(K(kImgZero)) || angle > double(end)) return float(crt_fn(c, angle));
  if (std::fabs(double(sgl_sub(end, angle))) < RF64(kImgTrigEndTolerance)) return RF32(end_value);
  int32_t i = fctiwz(c, sgl_mul(angle, RF32(kTrigAngleScale)));
  uint32_t table = R32(table_var);
  if (!table) return float(crt_fn(c, angle));
  return RF32(table + table_offset(i));
}
}  // namespace

float math::trig_table_arc_cosine(Ctx* c, double x) {
  if (x >= double(K(kImgOne))) return K(kImgZero);
  if (x <= double(K(kImgMinusOne))) return K(kImgPi);
  int32_t i = fctiwz(c, sgl_add(K(kImgOne), x) * RF32(kTrigArcScale));
  uint32_t table = R32(kTrigArcCosTable);
  if (!table) return float(crt::arc_cosine(c, x));
  return RF32(table + table_offset(i));
}

GUEST_FN(80098D88, 356, math::trig_tables_init) {
  uint32_t cos_t = alloc_table(c);
  W32(kTrigCosTable, cos_t);
  uint32_t sin_t = alloc_table(c);
  W32(kTrigSinTable, sin_t);
  uint32_t tan_t = alloc_table(c);
  W32(kTrigTanTable, tan_t);
  W32(kTrigAngleScale, R32(kImgTrigAngleScale));
  float a = K(kImgZero);
  for (uint32_t k = 0; a < K(kImgTrigAngleEnd) && k < kTrigTableBytes; k += 4) {
    double s = crt::sine(c, a);
    double co = crt::cosine(c, a);
    put_entry(cos_t, k, co);
    put_entry(sin_t, k, s);
    double t = crt::tan(c, a);
    a = a + K(kImgTrigAngleStep);
    put_entry(tan_t, k, t);
    irq_check(c);
  }

  uint32_t acos_t = alloc_table(c);
  W32(kTrigArcCosTable, acos_t);
  uint32_t asin_t = alloc_table(c);
  W32(kTrigArcSinTable, asin_t);
  W32(kTrigArcScale, R32(kImgTrigArcScale));
  float x = K(kImgMinusOne);
  for (uint32_t k = 0; x < K(kImgOne) && k < kTrigTableBytes; k += 4) {
    double ac = crt::arc_cosine(c, x);
    double as = crt::arc_sine(c, x);
    put_entry(acos_t, k, ac);
    x = x + K(kImgTrigArcStep);
    put_entry(asin_t, k, as);
    irq_check(c);
  }
}

GUEST_FN(80098EEC, 112, math::trig_sin_cos) {
  uint32_t sin_out = c->r[3], cos_out = c->r[4];
  double angle = c->f[1][0];
  WF32(sin_out, float(crt::sine(c, angle)));
  WF32(cos_out, float(crt::cosine(c, angle)));
}

GUEST_FN(80098F5C, 140, math::trig_cos) {
  ret_f1(c, angle_lookup(c, c->f[1][0], crt::cosine, kTrigCosTable, kImgOne));
}

GUEST_FN(80098FE8, 140, math::trig_sin) {
  ret_f1(c, angle_lookup(c, c->f[1][0], crt::sine, kTrigSinTable, kImgZero));
}

GUEST_FN(80099074, 100, math::trig_arc_lookup) { ret_f1(c, trig_table_arc_cosine(c, c->f[1][0])); }
