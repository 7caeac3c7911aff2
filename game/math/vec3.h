// vec3: three big-endian single floats x, y, z (12 bytes, 4-aligned), passed by guest address.
// The game's vector routines take the output first (r3), inputs after it, a scalar in f1.
#pragma once
#include <cmath>
#include <cstdint>

#include "game/math/math_image.h"

#include "runtime/guest.h"
#include "sdk/crt/crt.h"

inline constexpr uint32_t kVec3X = 0, kVec3Y = 4, kVec3Z = 8, kVec3Size = 12;

// Entry points of the vector routines.
inline constexpr uint32_t kFnVec3Normalize = 0x800990D8;
inline constexpr uint32_t kFnVec3NormalizeLength = 0x800991B0;
inline constexpr uint32_t kFnVec3Length = 0x80099268;
inline constexpr uint32_t kFnVec3LengthSq = 0x800992B8;
inline constexpr uint32_t kFnVec3TriangleNormal = 0x800992E8;
inline constexpr uint32_t kFnVec3Cross = 0x800993B4;
inline constexpr uint32_t kFnVec3DistanceSq = 0x8009978C;
inline constexpr uint32_t kFnVec3Distance = 0x800997C8;
inline constexpr uint32_t kFnVec3PlaneDirection = 0x8009B2AC;
inline constexpr uint32_t kFnVec3RandomDirection = 0x8009BCBC;
inline constexpr uint32_t kFnVec3RandomSpread = 0x8009BDCC;
inline constexpr uint32_t kFnVec3RandomInCone = 0x8009BEE8;
inline constexpr uint32_t kFnVec3Zero = 0x8009C168;
inline constexpr uint32_t kFnVec3Add = 0x8009C184;
inline constexpr uint32_t kFnVec3Sub = 0x8009C1B8;
inline constexpr uint32_t kFnVec3Scale = 0x8009C1EC;
inline constexpr uint32_t kFnVec3Dot = 0x8009C214;
inline constexpr uint32_t kFnFloatAbs = 0x8009C34C;
inline constexpr uint32_t kFnColourPremultiply = 0x8009C040;
inline constexpr uint32_t kFnColourFromRgbBytes = 0x8009C36C;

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
