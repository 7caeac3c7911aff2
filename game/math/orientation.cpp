// Directions and orientation of the vector and matrix module (0x8009B2AC-0x8009BCBB): a
// direction within a plane, the turn of one direction onto another, aiming with roll, and
// angles read back from a rotation.
#include "game/math/orientation.h"

#include <cmath>

#include "game/math/matrix.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/system/memory.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
// Arc-cosine by the caller's flag byte: the runtime's double routine, or the table.
float arc_cosine_by(Ctx* c, float d, uint32_t flag) {
  // Only the low byte counts, so 0x100 selects the runtime routine, whose double result is
  // narrowed to float.
  if ((flag & 0xFF) == 0) return float(crt::arc_cosine(c, d));
  return trig_table_arc_cosine(c, d);
}
}  // namespace

// The difference is stored in out before n is read, so out must not overlap n; it may be a or b,
// since each component is read before it is overwritten.
GUEST_FN(8009B2AC, 436, math::vec3_plane_direction) {
  uint32_t out = c->r[3], a = c->r[4], b = c->r[5], n = c->r[6];
  if (!out || !a || !b || !n) return;
  for (uint32_t k = 0; k < 12; k += 4) WF32(out + k, RF32(b + k) - RF32(a + k));
  float k = (RF32(out + 8) * RF32(n + 8) + (RF32(out) * RF32(n) + RF32(out + 4) * RF32(n + 4))) *
            K(kImgPlaneNormalFactor);
  WF32(out, RF32(out) - RF32(n) * k);
  WF32(out + 4, RF32(out + 4) - k * RF32(n + 4));
  WF32(out + 8, RF32(out + 8) - k * RF32(n + 8));
  Vec3f v = vec3_read(out);
  // When the normalise step returns 0, out keeps the unnormalised remainder.
  if (vec3_normalize_parts(c, v, true)) vec3_write(out, v);
}

// Both directions are copied before any output is written. The axis is from x to: (1,0,0) onto
// (0,1,0) gives axis (0,0,1), d = 0 and a quarter turn.
GUEST_FN(8009B460, 1140, math::mtx44_turn_toward) {
  uint32_t m = c->r[3], inv = c->r[4], flag = c->r[7];
  Vec3f f = vec3_read(c->r[5]), t = vec3_read(c->r[6]);
  Vec3f ax{f.y * t.z - t.y * f.z, f.z * t.x - t.z * f.x, f.x * t.y - t.x * f.y};
  float d = (f.x * t.x + t.y * f.y) + t.z * f.z;
  float one = K(kImgOne), tol = K(kImgParallelTolerance);
  GuestFrame fr(c, 16);
  uint32_t axis = fr.at(0);
  // Near-parallel directions have a cross product close to zero, which gives no usable axis.
  if (std::fabs(std::fabs(d) - one) < tol) {
    Vec3f g{t.x - f.x, t.y - f.y, t.z - f.z};
    float q = std::fabs((g.y * g.y + g.x * g.x) + g.z * g.z);
    // The squared distance tells the two parallel cases apart: about 0 for equal unit vectors,
    // about 4 for opposite ones.
    if (q < K(kImgTurnSameThreshold)) {
      mtx44_identity(c, m);
      if (inv) mtx44_identity(c, inv);
      return;
    }
    // Opposite directions: a half turn about an axis across f.
    if (std::fabs(std::fabs(f.z) - one) < tol) {
      // With f along z, the vector (-f.y, f.x, 0) used below would vanish, so a fixed axis stands
      // in.
      sys::memcpy_flush(c, axis, kImgTurnFixedAxis, 12u);
    } else {
      Vec3f across{-f.y, f.x, K(kImgZero)};
      vec3_normalize_parts(c, across, true);
      vec3_write(axis, across);
    }
    mtx44_rotation_axis(c, m, axis, K(kImgPi));
    // A half turn is its own inverse, so the 64 bytes are copied.
    if (inv) sys::memcpy_flush(c, inv, m, 64u);
    return;
  }
  // The cross product's length is the sine of the angle, so it is scaled to unit length first.
  vec3_normalize_parts(c, ax, true);
  vec3_write(axis, ax);
  float angle = arc_cosine_by(c, d, flag);
  mtx44_rotation_axis(c, m, axis, angle);
  // The axis is still intact here because mtx44_rotation_axis does not write it.
  if (inv) mtx44_rotation_axis(c, inv, axis, -angle);
}

GUEST_FN(8009B8D4, 788, math::mtx44_aim) {
  uint32_t m = c->r[3], fwd = c->r[4], up = c->r[5], aim = c->r[6], want = c->r[7];
  uint32_t flag = c->r[8] & 0xFF;
  GuestFrame fr(c, 80);
  uint32_t p_addr = fr.at(0), roll_m = fr.at(16);
  mtx44_turn_toward(c, m, 0u, fwd, aim, flag);
  // Carries the object's up through the first turn, so the roll is measured from where up ends.
  mtx44_transform_point(c, p_addr, up, m);
  Vec3f p = vec3_read(p_addr), u = vec3_read(want);
  float e = u.z * p.z + (p.x * u.x + u.y * p.y);
  // Rounding can push the dot product just past ±1, outside the arc-cosine's domain.
  if (e > K(kImgOne)) e = K(kImgOne);
  if (e < K(kImgMinusOne)) e = K(kImgMinusOne);
  float roll = arc_cosine_by(c, e, flag);
  Vec3f n{p.y * u.z - p.z * u.y, p.z * u.x - p.x * u.z, p.x * u.y - p.y * u.x};
  vec3_normalize_parts(c, n, true);
  Vec3f f = vec3_read(fwd);
  float sx = f.x + n.x, sy = f.y + n.y, sz = f.z + n.z;
  float s = (sx * sx + sy * sy) + sz * sz;
  if (K(kImgOne) > s) roll = -roll;
  mtx44_rotation_axis(c, roll_m, aim, roll);
  // The turn applies first, then the roll about the aim direction, which leaves the aimed forward
  // axis in place.
  mtx44_multiply(c, m, m, roll_m);
}

// Row 1 of the Y, X, Z product is (-cos ax·sin az, cos ax·cos az, sin ax), so element [1][2]
// yields ax directly.
GUEST_FN(8009BBE8, 212, math::mtx44_to_angles) {
  uint32_t m = c->r[3], out = c->r[4];
  float a0 = float(crt::arc_sine(c, RF32(m + mtx44::at(1, 2))));
  WF32(out, a0);
  float co = float(crt::cosine(c, a0));
  if (std::fabs(double(co)) > RF64(kImgAnglesCosThreshold)) {
    // Elements [0][2] and [2][2] are -sin ay·cos ax and cos ay·cos ax; dividing by co leaves the
    // sine and cosine of ay.
    float y1 = -RF32(m + mtx44::at(0, 2)) / co, x1 = RF32(m + mtx44::at(2, 2)) / co;
    WF32(out + 4, float(crt::arc_tangent2(c, y1, x1)));
    float y2 = -RF32(m + mtx44::at(1, 0)) / co, x2 = RF32(m + mtx44::at(1, 1)) / co;
    WF32(out + 8, float(crt::arc_tangent2(c, y2, x2)));
  } else {
    WF32(out + 4, K(kImgZero));
    WF32(out + 8,
         float(crt::arc_tangent2(c, RF32(m + mtx44::at(1, 0)), RF32(m + mtx44::at(1, 1)))));
  }
}
