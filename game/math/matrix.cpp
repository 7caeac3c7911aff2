// The bounds test of a point run, the identity and translation matrices, the rotation builders,
// the matrix product, inversion and the perspective matrix of the vector and matrix module
// (0x80099B14-0x8009B2AB). Sines and cosines come from the runtime's double
// routines, each rounded to single before use; every other step is one single operation, in the
// grouping written below. All builders write all sixteen elements in ascending offset order
// and leave r3 = the output.
#include "game/math/matrix.h"

#include <cmath>

#include "game/math/vector.h"
#include "runtime/guest_block.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
struct SinCos {
  float s, c;
};
SinCos sin_cos(Ctx* c, double angle) {
  float s = float(crt::sine(c, angle));
  float co = float(crt::cosine(c, angle));
  return {s, co};
}
// Rows 0-2 as given; column 3 of those rows is 0.0.
void put_rows3(uint32_t m, const float (&r)[9]) {
  float zero = K(kImgZero);
  for (uint32_t i = 0; i < 3; ++i) {
    WF32(m + 16 * i, r[3 * i]);
    WF32(m + 16 * i + 4, r[3 * i + 1]);
    WF32(m + 16 * i + 8, r[3 * i + 2]);
    WF32(m + 16 * i + 12, zero);
  }
}
void put_all(uint32_t m, const float (&e)[16]) {
  for (uint32_t k = 0; k < 16; ++k) WF32(m + 4 * k, e[k]);
}

// One-axis rotation: c at `co`, s at `so`, -s at `no`, 1.0 at `one_a` and 60, 0.0 elsewhere.
void axis_rotation(Ctx* c, uint32_t co1, uint32_t co2, uint32_t so, uint32_t no, uint32_t one_a) {
  uint32_t m = c->r[3];
  SinCos t = sin_cos(c, c->f[1][0]);
  float e[16];
  for (float& v : e) v = K(kImgZero);
  e[co1 / 4] = e[co2 / 4] = t.c;
  e[so / 4] = t.s;
  e[no / 4] = -t.s;
  e[one_a / 4] = e[15] = K(kImgOne);
  put_all(m, e);
  c->r[3] = m;
}

// Row 3 of the three-angle builders: each component read just before it is stored.
void put_translation_row(uint32_t m, uint32_t t) {
  W32(m + 48, R32(t));
  W32(m + 52, R32(t + 4));
  W32(m + 56, R32(t + 8));
  W32(m + 60, R32(kImgOne));
}
}  // namespace

GUEST_FN(80099B14, 372, math::points_bounds_cube_test) {
  int32_t count = int32_t(c->r[3]);
  uint32_t pts = c->r[4], box = c->r[5];
  uint32_t lo = R32(kImgBoundsMinStart), hi = R32(kImgBoundsMaxStart);
  for (uint32_t k = 0; k < 24; k += 8) {
    W32(box + k, lo);
    W32(box + k + 4, hi);
  }
  for (int32_t i = 0; i < count; ++i) {
    uint32_t p = pts + 12 * uint32_t(i);
    for (uint32_t a = 0; a < 3; ++a)  // minima x, y, z
      if (RF32(p + 4 * a) < RF32(box + 8 * a)) W32(box + 8 * a, R32(p + 4 * a));
    for (uint32_t a = 0; a < 3; ++a)  // then maxima
      if (RF32(p + 4 * a) > RF32(box + 8 * a + 4)) W32(box + 8 * a + 4, R32(p + 4 * a));
    irq_check(c);
  }
  uint32_t result = 1;
  for (uint32_t a = 0; a < 3 && result; ++a)
    if (RF32(box + 8 * a) > K(kImgOne) || RF32(box + 8 * a + 4) < K(kImgMinusOne)) result = 0;
  c->r[3] = result;
}

GUEST_FN(80099C88, 180, math::mtx44_identity) {
  uint32_t m = c->r[3], one = R32(kImgOne), zero = R32(kImgZero);
  for (uint32_t k = 0; k < 64; k += 4) W32(m + k, (k % 20) == 0 ? one : zero);
}

GUEST_FN(80099D3C, 76, math::mtx44_translation) {
  uint32_t m = c->r[3], one = R32(kImgOne), zero = R32(kImgZero);
  for (uint32_t k = 0; k < 48; k += 4) W32(m + k, (k % 20) == 0 ? one : zero);
  WF32(m + 48, float(c->f[1][0]));
  WF32(m + 52, float(c->f[2][0]));
  WF32(m + 56, float(c->f[3][0]));
  W32(m + 60, one);
}

GUEST_FN(80099D88, 212, math::mtx44_rotation_x) { axis_rotation(c, 20, 40, 24, 36, 0); }
GUEST_FN(80099E5C, 212, math::mtx44_rotation_y) { axis_rotation(c, 0, 40, 32, 8, 20); }
GUEST_FN(80099F30, 212, math::mtx44_rotation_z) { axis_rotation(c, 0, 20, 4, 16, 40); }

// R_y(ay) x R_x(ax) x R_z(az) x T(r4).
GUEST_FN(8009A004, 452, math::mtx44_rotation_xyz) {
  uint32_t m = c->r[3], t = c->r[4], ang = c->r[5];
  SinCos x = sin_cos(c, RF32(ang));
  SinCos y = sin_cos(c, RF32(ang + 4));
  SinCos z = sin_cos(c, RF32(ang + 8));
  put_rows3(
      m, {y.c * z.c - (x.s * y.s) * z.s, y.c * z.s + (x.s * z.c) * y.s, y.s * (-x.c), (-z.s) * x.c,
          z.c * x.c, x.s, y.s * z.c + (z.s * x.s) * y.c, y.s * z.s - (z.c * x.s) * y.c, x.c * y.c});
  put_translation_row(m, t);
  c->r[3] = m;
}

// R_z(az) x R_x(ax) x R_y(ay) x T(r4).
GUEST_FN(8009A1C8, 456, math::mtx44_rotation_xyz_ordered) {
  uint32_t m = c->r[3], t = c->r[4], ang = c->r[5];
  SinCos x = sin_cos(c, RF32(ang));
  SinCos y = sin_cos(c, RF32(ang + 4));
  SinCos z = sin_cos(c, RF32(ang + 8));
  put_rows3(m, {z.c * y.c + (x.s * y.s) * z.s, x.c * z.s, (-y.s) * z.c + z.s * (y.c * x.s),
                (-y.c) * z.s + z.c * (y.s * x.s), z.c * x.c, z.s * y.s + (x.s * y.c) * z.c,
                y.s * x.c, -x.s, y.c * x.c});
  put_translation_row(m, t);
  c->r[3] = m;
}

// T(t) x R_y(ay) x R_x(ax); the z angle is not read.
GUEST_FN(8009A390, 408, math::mtx44_view_from_angles) {
  uint32_t m = c->r[3], t = c->r[4], ang = c->r[5];
  SinCos x = sin_cos(c, RF32(ang));
  SinCos y = sin_cos(c, RF32(ang + 4));
  put_rows3(m, {y.c, y.s * x.s, (-y.s) * x.c, K(kImgZero), x.c, x.s, y.s, y.c * (-x.s), x.c * y.c});
  // t is read again for every element that uses it.
  WF32(m + 48, RF32(t + 8) * y.s + RF32(t) * y.c);
  WF32(m + 52, ((RF32(t) * x.s) * y.s + RF32(t + 4) * x.c) - y.c * (RF32(t + 8) * x.s));
  WF32(m + 56, (((-RF32(t)) * x.c) * y.s + RF32(t + 4) * x.s) + y.c * (RF32(t + 8) * x.c));
  W32(m + 60, R32(kImgOne));
  c->r[3] = m;
}

GUEST_FN(8009A528, 1200, math::mtx44_multiply) {
  uint32_t out = c->r[3], a = c->r[4], b = c->r[5];
  // Both operands are read whole before the first store, so the output may be A or B. Element
  // [r][k] is ((A[r][0]·B[0][k] + A[r][1]·B[1][k]) + A[r][2]·B[2][k]) + A[r][3]·B[3][k]; the
  // fast path takes the four columns of a row at once, lane by lane in the same order.
  if (plain_range(a, 64) && plain_range(b, 64) && plain_range(out, 64)) {
    __m128 b0 = load4_be(b), b1 = load4_be(b + 16), b2 = load4_be(b + 32), b3 = load4_be(b + 48);
    __m128 rows[4];
    for (uint32_t r = 0; r < 4; ++r) {
      __m128 ar = load4_be(a + 16 * r);
      rows[r] = _mm_add_ps(
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(splat<0>(ar), b0), _mm_mul_ps(splat<1>(ar), b1)),
                     _mm_mul_ps(splat<2>(ar), b2)),
          _mm_mul_ps(splat<3>(ar), b3));
    }
    for (uint32_t r = 0; r < 4; ++r) store4_be(out + 16 * r, rows[r]);
    return;
  }
  float A[16], B[16], R[16];
  load_f32s(a, A);
  load_f32s(b, B);
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col)
      R[4 * r + col] =
          ((A[4 * r] * B[col] + A[4 * r + 1] * B[4 + col]) + A[4 * r + 2] * B[8 + col]) +
          A[4 * r + 3] * B[12 + col];
  store_f32s(out, R);
}

GUEST_FN(8009A9D8, 1180, math::mtx44_invert) {
  uint32_t dst = c->r[3], det_out = c->r[4], src = c->r[5];
  float M[4][4];
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t k = 0; k < 4; ++k) M[r][k] = RF32(src + mtx44::at(r, k));
  auto L = [&](int i, int j) { return M[i][0] * M[j][1] - M[j][0] * M[i][1]; };
  auto R = [&](int i, int j) { return M[i][2] * M[j][3] - M[j][2] * M[i][3]; };
  float L01 = L(0, 1), L02 = L(0, 2), L03 = L(0, 3), L12 = L(1, 2), L13 = L(1, 3), L23 = L(2, 3);
  float R01 = R(0, 1), R02 = R(0, 2), R03 = R(0, 3), R12 = R(1, 2), R13 = R(1, 3), R23 = R(2, 3);
  float C[16] = {
      (M[1][1] * R23 - M[2][1] * R13) + M[3][1] * R12,
      (M[2][1] * R03 - M[3][1] * R02) - M[0][1] * R23,
      (M[0][1] * R13 - M[1][1] * R03) + M[3][1] * R01,
      (M[1][1] * R02 - M[2][1] * R01) - M[0][1] * R12,
      (M[2][0] * R13 - M[3][0] * R12) - M[1][0] * R23,
      M[3][0] * R02 + (M[0][0] * R23 - M[2][0] * R03),
      (M[1][0] * R03 - M[3][0] * R01) - M[0][0] * R13,
      (M[0][0] * R12 - M[1][0] * R02) + M[2][0] * R01,
      (M[1][3] * L23 - M[2][3] * L13) + M[3][3] * L12,
      (M[2][3] * L03 - M[3][3] * L02) - M[0][3] * L23,
      M[3][3] * L01 + (M[0][3] * L13 - M[1][3] * L03),
      (M[1][3] * L02 - M[2][3] * L01) - M[0][3] * L12,
      (M[2][2] * L13 - M[3][2] * L12) - M[1][2] * L23,
      M[3][2] * L02 + (M[0][2] * L23 - M[2][2] * L03),
      (M[1][2] * L03 - M[3][2] * L01) - M[0][2] * L13,
      (M[0][2] * L12 - M[1][2] * L02) + M[2][2] * L01,
  };
  float det = M[0][0] * C[0] + ((M[3][0] * C[3] + M[2][0] * C[2]) + M[1][0] * C[1]);
  if (det_out) WF32(det_out, det);
  float inv = K(kImgOne) / det;
  for (uint32_t k = 0; k < 16; ++k) WF32(dst + 4 * k, C[k] * inv);
}

GUEST_FN(8009AE74, 372, math::mtx44_perspective) {
  uint32_t m = c->r[3];
  double fov = c->f[1][0], aspect = c->f[2][0], n = c->f[3][0], f = c->f[4][0];
  SinCos h = sin_cos(c, sgl_mul(fov, K(kImgFovFactor)));
  float cot = h.c / h.s;
  float inv = K(kImgOne) / sgl_sub(f, n);
  float e[16];
  for (float& v : e) v = K(kImgZero);
  e[0] = sgl_div(cot, aspect);
  e[5] = cot;
  e[10] = inv * sgl_add(f, n);
  e[11] = K(kImgOne);
  e[14] = inv * sgl_mul(sgl_mul(f, K(kImgDepthFactor)), n);
  put_all(m, e);
  c->r[3] = m;
}

GUEST_FN(8009AFE8, 708, math::mtx44_rotation_axis) {
  uint32_t m = c->r[3], axis = c->r[4];
  SinCos a = sin_cos(c, c->f[1][0]);
  Vec3f v = vec3_read(axis);  // a local copy: the caller's axis is never written
  vec3_normalize_parts(c, v, true);
  float x = v.x, y = v.y, z = v.z, s = a.s, co = a.c;
  float t = K(kImgOne) - co;
  put_rows3(m, {co + t * (x * x), t * (y * x) + z * s, t * (z * x) - y * s, t * (y * x) - z * s,
                co + (y * y) * t, x * s + (z * y) * t, t * (z * x) + y * s, (z * y) * t - s * x,
                co + t * (z * z)});
  float zero = K(kImgZero);
  WF32(m + 48, zero);
  WF32(m + 52, zero);
  WF32(m + 56, zero);
  WF32(m + 60, K(kImgOne));
  c->r[3] = m;
}
