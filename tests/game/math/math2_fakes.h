// Reference stand-ins for the vector and matrix routines, the C runtime and the SDK matrix
// routines that the camera, view-state, collision and intersection code call by guest address.
// Plain host float arithmetic: the subjects' own arithmetic is what the tests pin down.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"
#include "game/math/math_image.h"

namespace math2 {

// The defaulted comparison uses float equality, so 0.0f equals -0.0f and a NaN component makes two
// vectors differ. A test that cares about the sign of zero has to compare raw words instead.
struct V3 {
  float x, y, z;
  bool operator==(const V3&) const = default;
};
using M44 = std::array<float, 16>;  // row-major mtx44
using M34 = std::array<float, 12>;  // row-major SDK 3x4

inline V3 get_v3(uint32_t a) { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }
inline void put_v3(uint32_t a, V3 v) { put_floats(a, {v.x, v.y, v.z}); }
inline M44 get_m44(uint32_t a) {
  M44 m;
  for (int i = 0; i < 16; ++i) m[i] = RF32(a + 4 * i);
  return m;
}
inline void put_m44(uint32_t a, const M44& m) {
  for (int i = 0; i < 16; ++i) WF32(a + 4 * i, m[i]);
}
inline M34 get_m34(uint32_t a) {
  M34 m;
  for (int i = 0; i < 12; ++i) m[i] = RF32(a + 4 * i);
  return m;
}
inline void put_m34(uint32_t a, const M34& m) {
  for (int i = 0; i < 12; ++i) WF32(a + 4 * i, m[i]);
}
// Returns raw bits, not floats, so a comparison tells -0 (0x80000000) from 0 and shows a
// difference of one ulp.
inline std::vector<uint32_t> words(uint32_t a, int n) {
  std::vector<uint32_t> w;
  for (int i = 0; i < n; ++i) w.push_back(R32(a + 4 * i));
  return w;
}
// Fills both slots of f1, the PowerPC floating-point return register, so a reader of either slot
// sees the result.
inline void set_f1(Ctx* c, double v) {
  c->f[1][0] = v;
  c->f[1][1] = v;
}

inline constexpr M44 kIdentity44 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Goes with the row-vector form in xform: transforming by mul44(a, b) applies a first, then b.
inline M44 mul44(const M44& a, const M44& b) {
  M44 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  return r;
}
// Treats both inputs as having an implied fourth row of 0 0 0 1. Points are column vectors here,
// so b applies first, the reverse of mul44.
inline M34 mul34(const M34& a, const M34& b) {
  M34 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      // Column 3 starts from a's own translation, which the implied row would have contributed.
      // With a's rotation part the identity and x translations of 5 in a and 2 in b, the result is
      // 5 + 2 = 7.
      float s = j == 3 ? a[4 * i + 3] : 0.0f;
      for (int k = 0; k < 3; ++k) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  return r;
}
// Gauss-Jordan inverse in double, rounded to float.
inline M44 inv44(const M44& m) {
  // Holds m in the left four columns and the identity in the right four. Reducing the left half to
  // the identity turns the right half into the inverse; m must be invertible, since a pivot of 0
  // would be divided by.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? m[4 * i + j] : (j - 4 == i ? 1.0 : 0.0);
  for (int col = 0; col < 4; ++col) {
    int piv = col;  // pivot only past a zero, so exact inputs stay exact
    while (piv < 3 && a[piv][col] == 0) ++piv;
    for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[piv][j]);
    // Copied out first because the loop below overwrites a[col][col] with 1 while later columns
    // still need the old pivot.
    double p = a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] /= p;
    for (int r = 0; r < 4; ++r)
      if (r != col) {
        // Saved for the same reason: the subtraction clears a[r][col] before the columns to its
        // right are done.
        double f = a[r][col];
        for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
      }
  }
  M44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[4 * i + j] = float(a[i][j + 4]);
  return r;
}
// Multiplies the row vector (x, y, z, 1) by m, so the translation sits in elements 12 to 14. With
// project set, the result is divided by its fourth component: (2, 4, 6) with a fourth component of
// 2 gives (1, 2, 3).
inline V3 xform(V3 p, const M44& m, bool project) {
  float o[4];
  for (int j = 0; j < 4; ++j) o[j] = p.x * m[j] + p.y * m[4 + j] + p.z * m[8 + j] + m[12 + j];
  if (project) return {o[0] / o[3], o[1] / o[3], o[2] / o[3]};
  return {o[0], o[1], o[2]};
}

// Guest addresses of the routines faked here.
inline constexpr uint32_t kVec3Add = 0x8009C184, kVec3Sub = 0x8009C1B8, kVec3Scale = 0x8009C1EC,
                          kVec3Dot = 0x8009C214, kVec3Cross = 0x800993B4,
                          kVec3Normalize = 0x800990D8, kFloatAbs = 0x8009C34C,
                          kSquareRoot = 0x800E9CF0, kMtx44Identity = 0x80099C88,
                          kMtx44Multiply = 0x8009A528, kMtx44TransformPoint = 0x8009945C,
                          kMtx44ProjectPoint = 0x800995AC, kMtx44Invert = 0x8009A9D8,
                          kMemset = 0x8000443C, kPSMTXIdentity = 0x800C2068,
                          kPSMTXConcat = 0x800C20C8, kPSMTXScale = 0x800C2488;

// Vector routines and the square root.
struct VectorFakes {
  // Destination in r3, operands in r4 and r5. Both operands are copied before the write, so the
  // destination may be one of them.
  Fake add{kVec3Add, [](Ctx* c) {
             V3 a = get_v3(c->r[4]), b = get_v3(c->r[5]);
             put_v3(c->r[3], {a.x + b.x, a.y + b.y, a.z + b.z});
           }};
  Fake sub{kVec3Sub, [](Ctx* c) {
             V3 a = get_v3(c->r[4]), b = get_v3(c->r[5]);
             put_v3(c->r[3], {a.x - b.x, a.y - b.y, a.z - b.z});
           }};
  Fake scale{kVec3Scale, [](Ctx* c) {
               V3 a = get_v3(c->r[4]);
               float s = float(c->f[1][0]);
               put_v3(c->r[3], {a.x * s, a.y * s, a.z * s});
             }};
  // The result goes to f1 and there is no destination pointer, so the operands move down to r3 and
  // r4.
  Fake dot{kVec3Dot, [](Ctx* c) {
             V3 a = get_v3(c->r[3]), b = get_v3(c->r[4]);
             set_f1(c, float(a.x * b.x + a.y * b.y) + a.z * b.z);
           }};
  Fake cross{
      kVec3Cross, [](Ctx* c) {
        V3 a = get_v3(c->r[4]), b = get_v3(c->r[5]);
        put_v3(c->r[3], {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
      }};
  Fake normalize{kVec3Normalize, [](Ctx* c) {
                   V3 v = get_v3(c->r[3]);
                   float s = v.x * v.x + v.y * v.y + v.z * v.z;
                   // A squared length of exactly 1 leaves the vector untouched, bit for bit.
                   if (s == 1.0f) return;
                   if (s > 0) {
                     float k = 1.0f / std::sqrt(s);
                     put_v3(c->r[3], {v.x * k, v.y * k, v.z * k});
                   } else {
                     // Reached for a zero vector and also for a NaN length, which fails the s > 0
                     // test.
                     put_v3(c->r[3], {0, 0, 0});
                   }
                 }};
  Fake abs{kFloatAbs, [](Ctx* c) { set_f1(c, std::fabs(c->f[1][0])); }};
  // The collision tests count these calls to check that no root is taken when no depth is wanted.
  Fake sqrt{kSquareRoot, [](Ctx* c) { set_f1(c, std::sqrt(c->f[1][0])); }};
};

// Matrix routines of the game and memset.
struct MatrixFakes {
  Fake identity{kMtx44Identity, [](Ctx* c) { put_m44(c->r[3], kIdentity44); }};
  Fake multiply{kMtx44Multiply,
                [](Ctx* c) { put_m44(c->r[3], mul44(get_m44(c->r[4]), get_m44(c->r[5]))); }};
  Fake transform{kMtx44TransformPoint,
                 [](Ctx* c) { put_v3(c->r[3], xform(get_v3(c->r[4]), get_m44(c->r[5]), false)); }};
  Fake project{kMtx44ProjectPoint,
               [](Ctx* c) { put_v3(c->r[3], xform(get_v3(c->r[4]), get_m44(c->r[5]), true)); }};
  // The source matrix is read from r5; r4 is ignored.
  Fake invert{kMtx44Invert, [](Ctx* c) { put_m44(c->r[3], inv44(get_m44(c->r[5]))); }};
  Fake memset{kMemset, fake_memset_body};
};

// The SDK's 3x4 matrix routines.
struct SdkMtxFakes {
  Fake identity{kPSMTXIdentity, [](Ctx* c) {
                  put_m34(c->r[3], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
                }};
  // Operands come first and the destination last, in r5, unlike the game's own multiply above.
  Fake concat{kPSMTXConcat,
              [](Ctx* c) { put_m34(c->r[5], mul34(get_m34(c->r[3]), get_m34(c->r[4]))); }};
  Fake scale{kPSMTXScale, [](Ctx* c) {
               put_m34(c->r[3], {float(c->f[1][0]), 0, 0, 0, 0, float(c->f[2][0]), 0, 0, 0, 0,
                                 float(c->f[3][0]), 0});
             }};
};

}  // namespace math2
