/*
 * Copies vectors and matrices between guest memory and host values, multiplies, inverts and
 * applies them in host arithmetic, and wires these pieces into fakes. A fake's handler typically
 * takes guest pointers from the general registers and scalars from the float registers, loads its
 * operands with the get functions, computes, and stores the result with the matching put function.
 * Operands are copied to the host before the result is written, so a destination may overlap a
 * source.
 */
#include "tests/support/vecmat.h"

#include <cmath>
#include <utility>

#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "sdk/crt/crt.h"
#include "sdk/mtx/mtx.h"

namespace vecmat {
V3 get_v3(uint32_t a) { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }
void put_v3(uint32_t a, V3 v) { put_floats(a, {v.x, v.y, v.z}); }
// Reads the raw words instead of floats, so a comparison tells -0 from +0 and can match NaN
// patterns, which float equality cannot do.
Bits3 v3_bits(uint32_t a) { return {R32(a), R32(a + 4), R32(a + 8)}; }
Bits3 bits3(float x, float y, float z) { return {f32_bits(x), f32_bits(y), f32_bits(z)}; }
M44 get_m44(uint32_t a) {
  M44 m;
  for (int i = 0; i < 16; ++i) m[i] = RF32(a + 4 * i);
  return m;
}
void put_m44(uint32_t a, const M44& m) {
  for (int i = 0; i < 16; ++i) WF32(a + 4 * i, m[i]);
}
Bits16 m44_bits(uint32_t a) {
  Bits16 b;
  for (int k = 0; k < 16; ++k) b[k] = R32(a + 4 * k);
  return b;
}
Bits16 m44_bits(const M44& m) {
  Bits16 b;
  for (int k = 0; k < 16; ++k) b[k] = f32_bits(m[k]);
  return b;
}
M34 get_m34(uint32_t a) {
  M34 m;
  for (int i = 0; i < 12; ++i) m[i] = RF32(a + 4 * i);
  return m;
}
void put_m34(uint32_t a, const M34& m) {
  for (int i = 0; i < 12; ++i) WF32(a + 4 * i, m[i]);
}
std::vector<uint32_t> words(uint32_t a, int n) {
  std::vector<uint32_t> w;
  for (int i = 0; i < n; ++i) w.push_back(R32(a + 4 * i));
  return w;
}
void set_f1(Ctx* c, double v) {
  c->f[1][0] = v;
  c->f[1][1] = v;
}

// Each partial sum is rounded to float, so the order of k affects the result: terms 1e8, 1, -1e8,
// 0 give 0, because 1e8 + 1 rounds back to 1e8. mul44_exact gives 1 for the same terms.
M44 mul44(const M44& a, const M44& b) {
  M44 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  return r;
}
M44 mul44_exact(const M44& a, const M44& b) {
  M44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += double(a[4 * i + k]) * b[4 * k + j];
      r[4 * i + j] = float(s);
    }
  return r;
}
M34 mul34(const M34& a, const M34& b) {
  M34 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      // The bottom row of b is implied as 0 0 0 1, so a's translation enters only column 3, and it
      // is added first. With identity rotations and x translations 5 and 2, r[3] is 5 + 1 * 2 = 7.
      float s = j == 3 ? a[4 * i + 3] : 0.0f;
      for (int k = 0; k < 3; ++k) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  return r;
}
// Reduces the left half of [m | identity] to the identity, which turns the right half into the
// inverse. The matrix must be invertible: the pivot search stops at row 3 even if that entry is
// zero too, and the division then yields infinities or NaN.
M44 inv44(const M44& m) {
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? m[4 * i + j] : (j - 4 == i ? 1.0 : 0.0);
  for (int col = 0; col < 4; ++col) {
    int piv = col;  // pivot only past a zero, so exact inputs stay exact
    while (piv < 3 && a[piv][col] == 0) ++piv;
    for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[piv][j]);
    // Copied first because the loop overwrites a[col][col] with 1. For a row starting 4, 8, the 8
    // must still be divided by 4 to give 2.
    double p = a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] /= p;
    for (int r = 0; r < 4; ++r)
      if (r != col) {
        // Saved for the same reason: the subtraction clears a[r][col] partway through the row.
        double f = a[r][col];
        for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
      }
  }
  M44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[4 * i + j] = float(a[i][j + 4]);
  return r;
}
V3 xform(V3 p, const M44& m, bool project) {
  float o[4];
  // Translation sits in m[12] to m[14]: (1, 2, 3) through an identity with m[12] = 5 gives (6, 2,
  // 3). o[3] is w, used only when projecting, and it is not checked for zero.
  for (int j = 0; j < 4; ++j) o[j] = p.x * m[j] + p.y * m[4 + j] + p.z * m[8 + j] + m[12 + j];
  if (project) return {o[0] / o[3], o[1] / o[3], o[2] / o[3]};
  return {o[0], o[1], o[2]};
}

// Results go through the pointer in r3 and sources start at r4, except that dot reads r3 and r4
// and answers in f1, and normalize works in place on r3.
VectorFakes::VectorFakes()
    : add(math::vec3_add,
          [](Ctx* c) {
            V3 a = get_v3(c->r[4]), b = get_v3(c->r[5]);
            put_v3(c->r[3], {a.x + b.x, a.y + b.y, a.z + b.z});
          }),
      sub(math::vec3_sub,
          [](Ctx* c) {
            V3 a = get_v3(c->r[4]), b = get_v3(c->r[5]);
            put_v3(c->r[3], {a.x - b.x, a.y - b.y, a.z - b.z});
          }),
      scale(math::vec3_scale,
            [](Ctx* c) {
              V3 a = get_v3(c->r[4]);
              float s = float(c->f[1][0]);
              put_v3(c->r[3], {a.x * s, a.y * s, a.z * s});
            }),
      dot(math::vec3_dot,
          [](Ctx* c) {
            V3 a = get_v3(c->r[3]), b = get_v3(c->r[4]);
            set_f1(c, float(a.x * b.x + a.y * b.y) + a.z * b.z);
          }),
      cross(
          math::vec3_cross,
          [](Ctx* c) {
            V3 a = get_v3(c->r[4]), b = get_v3(c->r[5]);
            put_v3(c->r[3], {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
          }),
      normalize(math::vec3_normalize,
                [](Ctx* c) {
                  V3 v = get_v3(c->r[3]);
                  float s = v.x * v.x + v.y * v.y + v.z * v.z;
                  // A squared length of exactly 1 leaves guest memory unwritten. Otherwise (3, 0,
                  // 4) has s = 25 and is scaled by 0.2 to about (0.6, 0, 0.8). Zero vectors, and
                  // those whose s is NaN, fail the next test and are stored as zeros.
                  if (s == 1.0f) return;
                  if (s > 0) {
                    float k = 1.0f / std::sqrt(s);
                    put_v3(c->r[3], {v.x * k, v.y * k, v.z * k});
                  } else {
                    put_v3(c->r[3], {0, 0, 0});
                  }
                }),
      abs(math::float_abs, [](Ctx* c) { set_f1(c, std::fabs(c->f[1][0])); }),
      sqrt(crt::square_root, &hle_adapt<hle_square_root>) {}

MatrixFakes::MatrixFakes()
    : identity(math::mtx44_identity, [](Ctx* c) { put_m44(c->r[3], kIdentity44); }),
      multiply(math::mtx44_multiply,
               [](Ctx* c) { put_m44(c->r[3], mul44(get_m44(c->r[4]), get_m44(c->r[5]))); }),
      transform(math::mtx44_transform_point,
                [](Ctx* c) { put_v3(c->r[3], xform(get_v3(c->r[4]), get_m44(c->r[5]), false)); }),
      project(math::mtx44_project_point,
              [](Ctx* c) { put_v3(c->r[3], xform(get_v3(c->r[4]), get_m44(c->r[5]), true)); }),
      invert(math::mtx44_invert, [](Ctx* c) { put_m44(c->r[3], inv44(get_m44(c->r[5]))); }),
      memset(crt::memset, &hle_adapt<hle_memset>) {}

// Unlike the game's multiply, concat takes its sources in r3 and r4 and its destination in r5.
SdkMtxFakes::SdkMtxFakes()
    : identity(mtx::PSMTXIdentity,
               [](Ctx* c) {
                 put_m34(c->r[3], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
               }),
      concat(mtx::PSMTXConcat,
             [](Ctx* c) { put_m34(c->r[5], mul34(get_m34(c->r[3]), get_m34(c->r[4]))); }),
      scale(mtx::PSMTXScale, [](Ctx* c) {
        put_m34(c->r[3], {float(c->f[1][0]), 0, 0, 0, 0, float(c->f[2][0]), 0, 0, 0, 0,
                          float(c->f[3][0]), 0});
      }) {}
}  // namespace vecmat
