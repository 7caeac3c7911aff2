// Vectors and matrices in tests: host copies of guest `vec3`, `mtx44` and SDK 3x4 matrices, their
// bit patterns, plain host reference arithmetic, and reference fakes of the game's vector and
// matrix routines and of the SDK's matrix routines for tests whose subject calls them. The
// fakes use plain host float arithmetic: the subjects' own arithmetic is what the tests pin
// down.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/guest_test.h"

namespace vecmat {
struct V3 {
  float x, y, z;
  bool operator==(const V3&) const = default;
};
using M44 = std::array<float, 16>;  // row-major mtx44
using M34 = std::array<float, 12>;  // row-major SDK 3x4
using Bits3 = std::array<uint32_t, 3>;
using Bits16 = std::array<uint32_t, 16>;

V3 get_v3(uint32_t a);
void put_v3(uint32_t a, V3 v);
Bits3 v3_bits(uint32_t a);
Bits3 bits3(float x, float y, float z);
M44 get_m44(uint32_t a);
void put_m44(uint32_t a, const M44& m);
Bits16 m44_bits(uint32_t a);
Bits16 m44_bits(const M44& m);
M34 get_m34(uint32_t a);
void put_m34(uint32_t a, const M34& m);
// n words from a.
std::vector<uint32_t> words(uint32_t a, int n);
// A float result in f1 as a stand-in leaves it (both slots).
void set_f1(Ctx* c, double v);

inline constexpr M44 kIdentity44 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A x B (row vectors, A first) in single precision, each element summed from k = 0.
M44 mul44(const M44& a, const M44& b);
// A x B in double, rounded once: a reference for "close to" checks.
M44 mul44_exact(const M44& a, const M44& b);
// a·b of SDK 3x4 matrices (bottom rows 0 0 0 1).
M34 mul34(const M34& a, const M34& b);
// Gauss-Jordan inverse in double, rounded to float.
M44 inv44(const M44& m);
// [x y z 1] x M, divided by w when `project`.
V3 xform(V3 p, const M44& m, bool project);

// The game's vector routines, and the C runtime's square root recorded as it runs.
struct VectorFakes {
  VectorFakes();
  Fake add, sub, scale, dot, cross, normalize, abs, sqrt;
};
// The game's matrix routines, and the C runtime's memset recorded as it runs.
struct MatrixFakes {
  MatrixFakes();
  Fake identity, multiply, transform, project, invert, memset;
};
// The SDK's 3x4 matrix routines.
struct SdkMtxFakes {
  SdkMtxFakes();
  Fake identity, concat, scale;
};
}  // namespace vecmat
