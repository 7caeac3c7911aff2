// vec3: three big-endian single floats x, y, z (12 bytes, 4-aligned), passed by guest address.
// The game's vector routines take the output first (r3), inputs after it, a scalar in f1.
#pragma once
#include <cmath>
#include <cstdint>

#include "game/math/math_image.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

namespace math {
// `vec3`: three big-endian single floats.
namespace vec3 {
inline constexpr uint32_t kX = 0, kY = 4, kZ = 8, kSize = 12;
}  // namespace vec3
}  // namespace math

// Earlier names of the declarations in this header and in the vector module headers.
inline constexpr uint32_t kVec3X = math::vec3::kX, kVec3Y = math::vec3::kY, kVec3Z = math::vec3::kZ,
                          kVec3Size = math::vec3::kSize;

inline constexpr uint32_t kFnVec3Normalize = math::vec3_normalize.addr;
inline constexpr uint32_t kFnVec3NormalizeLength = math::vec3_normalize_length.addr;
inline constexpr uint32_t kFnVec3Length = math::vec3_length.addr;
inline constexpr uint32_t kFnVec3LengthSq = math::vec3_length_sq.addr;
inline constexpr uint32_t kFnVec3TriangleNormal = math::vec3_triangle_normal.addr;
inline constexpr uint32_t kFnVec3Cross = math::vec3_cross.addr;
inline constexpr uint32_t kFnVec3DistanceSq = math::vec3_distance_sq.addr;
inline constexpr uint32_t kFnVec3Distance = math::vec3_distance.addr;
inline constexpr uint32_t kFnVec3PlaneDirection = math::vec3_plane_direction.addr;
inline constexpr uint32_t kFnVec3RandomDirection = math::vec3_random_direction.addr;
inline constexpr uint32_t kFnVec3RandomSpread = math::vec3_random_spread.addr;
inline constexpr uint32_t kFnVec3RandomInCone = math::vec3_random_in_cone.addr;
inline constexpr uint32_t kFnVec3Zero = math::vec3_zero.addr;
inline constexpr uint32_t kFnVec3Add = math::vec3_add.addr;
inline constexpr uint32_t kFnVec3Sub = math::vec3_sub.addr;
inline constexpr uint32_t kFnVec3Scale = math::vec3_scale.addr;
inline constexpr uint32_t kFnVec3Dot = math::vec3_dot.addr;
inline constexpr uint32_t kFnFloatAbs = math::float_abs.addr;
inline constexpr uint32_t kFnColourPremultiply = math::colour_premultiply.addr;
inline constexpr uint32_t kFnColourFromRgbBytes = math::colour_from_rgb_bytes.addr;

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
  float one = RF32(kImgOne), zero = RF32(kImgZero);
  if (unit_test && std::fabs(s - one) < RF32(kImgUnitTolerance)) return false;
  if (s > zero) {
    float l = float(crt_square_root(c, s));
    float inv = one / l;
    v = {v.x * inv, v.y * inv, v.z * inv};
    if (len) *len = l;
  } else {
    v = {zero, zero, zero};
    if (len) *len = zero;
  }
  return true;
}
