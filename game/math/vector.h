// The vector routines and point transforms of the vector and matrix module (the game's module of
// vectors, matrices, table trigonometry, orientation, random directions and colours): normalising,
// lengths, distances, cross products and triangle normals of `vec3`s, and points through a
// `mtx44`. Float results in f1.
//
// `vec3`: three big-endian single floats x, y, z (12 bytes, 4-aligned), passed by guest address.
// The game's vector routines take the output first (r3), inputs after it, a scalar in f1.
#pragma once
#include <cmath>
#include <cstdint>

#include "runtime/decl.h"
#include "runtime/guest.h"
#include "runtime/guest_block.h"
#include "sdk/crt/crt.h"

namespace math {
// r3 v: scaled to unit length in place (a near-unit vector is left as it is; a zero or NaN
// vector becomes zero).
GUEST_DECL(vec3_normalize, 800990D8, void(uint32_t v));
// r3 v: scaled to unit length in place; its length before (0.0 for a zero vector).
GUEST_DECL(vec3_normalize_length, 800991B0, float(uint32_t v));
GUEST_DECL(vec3_length, 80099268, float(uint32_t v));
GUEST_DECL(vec3_length_sq, 800992B8, float(uint32_t v));
// r3 A, r4 B, r5 C, r6 output: output = (B - A) x (C - B), not normalised.
GUEST_DECL(vec3_triangle_normal, 800992E8, void(uint32_t a, uint32_t b, uint32_t c, uint32_t out));
// r3 output, r4 a, r5 b: output = a x b; the output may be a or b.
GUEST_DECL(vec3_cross, 800993B4, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output `vec3`, r4 point, r5 `mtx44`: output = [x y z 1] x M without w; the output may be
// the point.
GUEST_DECL(mtx44_transform_point, 8009945C, void(uint32_t out, uint32_t point, uint32_t m));
// r3 output `vec3`, r4 point, r5 `mtx44`: output = ([x y z 1] x M) / w; the output may be the
// point.
GUEST_DECL(mtx44_project_point, 800995AC, void(uint32_t out, uint32_t point, uint32_t m));
GUEST_DECL(vec3_distance_sq, 8009978C, float(uint32_t a, uint32_t b));
GUEST_DECL(vec3_distance, 800997C8, float(uint32_t a, uint32_t b));

// Image constants (single floats) shared by the routines of the vector and matrix module: 0.0,
// 1.0 and -1.0.
inline constexpr uint32_t kImgZero = 0x8038B74Cu;
inline constexpr uint32_t kImgOne = 0x8038B764u;
inline constexpr uint32_t kImgMinusOne = 0x8038B75Cu;
// |len^2 - 1| below it: the vector counts as unit length already.
inline constexpr uint32_t kImgUnitTolerance = 0x8038B780u;

// The plain path's arithmetic on host copies of the point (the matrix in plain memory): the
// four columns at once, lane k being ((x·m[0][k] + y·m[1][k]) + z·m[2][k]) + m[3][k], each
// lane times 1 / w; lanes 0-2 are the output.
[[gnu::always_inline]] inline __m128 mtx44_project_lanes(const float (&p)[3], uint32_t m) {
  __m128 r = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p[0]), load4_be(m)),
                                              _mm_mul_ps(_mm_set1_ps(p[1]), load4_be(m + 16))),
                                   _mm_mul_ps(_mm_set1_ps(p[2]), load4_be(m + 32))),
                        load4_be(m + 48));
  float q = K(kImgOne) / _mm_cvtss_f32(splat<3>(r));
  return _mm_mul_ps(r, _mm_set1_ps(q));
}

// mtx44_project_point's plain path: with the point, the matrix and the output in plain memory
// and the output overlapping neither, nothing the stores write is read again, so the four
// columns are taken at once, lane k being ((x·m[0][k] + y·m[1][k]) + z·m[2][k]) + m[3][k], and
// the output is each of the first three times 1 / w. False (nothing written) otherwise.
inline bool mtx44_project_point_plain(uint32_t out, uint32_t in, uint32_t m) {
  const auto apart = [](uint32_t a, uint32_t la, uint32_t b, uint32_t lb) {
    return a - b >= lb && b - a >= la;
  };
  if (!(out != in && plain_range(in, 12) && plain_range(m, 64) && plain_range(out, 12) &&
        apart(out, 12, in, 12) && apart(out, 12, m, 64)))
    return false;
  float p[3];
  load_f32s(in, p);
  store3_be(out, mtx44_project_lanes(p, m));
  return true;
}

// `vec3`: 12 bytes.
namespace vec3 {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8, kSize = 12;  // f32
}  // namespace vec3
// Copies the vec3 at src to dst a word at a time, x then y then z, each word loaded just before
// it is stored, as the guest's load and store pairs do (an overlapping copy moves the same way).
inline void vec3_copy(uint32_t dst, uint32_t src) {
  for (uint32_t k = 0; k < vec3::kSize; k += 4) W32(dst + k, R32(src + k));
}

// Host copies of a vec3's components, for the routines that work on them in registers.
struct Vec3f {
  float x, y, z;
};
inline Vec3f vec3_read(uint32_t v) { return {RF32(v), RF32(v + 4), RF32(v + 8)}; }
inline void vec3_write(uint32_t v, const Vec3f& p) {
  WF32(v, p.x);
  WF32(v + 4, p.y);
  WF32(v + 8, p.z);
}

// The module's normalising rule on host copies of the components: s = (x·x + y·y) + z·z; with
// `unit_test`, |s - 1| below the image's tolerance leaves the vector as it is (returns false);
// otherwise s > 0 scales by 1 / single(square_root(s)) and anything else (NaN included) gives
// zeros. Returns true when the components were rewritten; `len` gets the length (0 if zeroed).
inline bool vec3_normalize_parts(Ctx* c, Vec3f& v, bool unit_test, float* len = nullptr) {
  float s = (v.x * v.x + v.y * v.y) + v.z * v.z;
  float one = K(kImgOne), zero = K(kImgZero);
  if (unit_test && std::fabs(s - one) < K(kImgUnitTolerance)) return false;
  if (s > zero) {
    float l = float(crt::square_root(c, s));
    float inv = one / l;
    v = {v.x * inv, v.y * inv, v.z * inv};
    if (len) *len = l;
  } else {
    v = {zero, zero, zero};
    if (len) *len = zero;
  }
  return true;
}
}  // namespace math
