// Transition: the earlier vector names, until the tests use the module headers.
#pragma once
#include <cstdint>

#include "game/math/math_image.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"

// Earlier names of the declarations in this header and in the vector module headers.
inline constexpr uint32_t kVec3X = math::vec3::kX, kVec3Y = math::vec3::kY, kVec3Z = math::vec3::kZ,
                          kVec3Size = math::vec3::kSize;

// The address is the one given in GUEST_DECL, here 0x800990D8. This routine and the next are not
// interchangeable: this one leaves a near-unit vector untouched, while the length variant rescales
// every nonzero one.
inline constexpr uint32_t kFnVec3Normalize = math::vec3_normalize.addr;
inline constexpr uint32_t kFnVec3NormalizeLength = math::vec3_normalize_length.addr;
inline constexpr uint32_t kFnVec3Length = math::vec3_length.addr;
inline constexpr uint32_t kFnVec3LengthSq = math::vec3_length_sq.addr;
// Output goes last, in r6, whereas vec3_cross takes it first, in r3. With A (0,0,0), B (1,0,0), C
// (1,1,0) the edges are (1,0,0) and (0,1,0), giving (0,0,1).
inline constexpr uint32_t kFnVec3TriangleNormal = math::vec3_triangle_normal.addr;
inline constexpr uint32_t kFnVec3Cross = math::vec3_cross.addr;
// Skips the square root, so limits must be squared too: points (0,0,0) and (3,4,0) give 25 here
// and 5 from vec3_distance.
inline constexpr uint32_t kFnVec3DistanceSq = math::vec3_distance_sq.addr;
inline constexpr uint32_t kFnVec3Distance = math::vec3_distance.addr;
inline constexpr uint32_t kFnVec3PlaneDirection = math::vec3_plane_direction.addr;
inline constexpr uint32_t kFnVec3RandomDirection = math::vec3_random_direction.addr;
inline constexpr uint32_t kFnVec3RandomSpread = math::vec3_random_spread.addr;
inline constexpr uint32_t kFnVec3RandomInCone = math::vec3_random_in_cone.addr;
// The names from here down are declared in neither vector.h nor random.h, so they depend on this
// header's other includes.
inline constexpr uint32_t kFnVec3Zero = math::vec3_zero.addr;
inline constexpr uint32_t kFnVec3Add = math::vec3_add.addr;
inline constexpr uint32_t kFnVec3Sub = math::vec3_sub.addr;
inline constexpr uint32_t kFnVec3Scale = math::vec3_scale.addr;
inline constexpr uint32_t kFnVec3Dot = math::vec3_dot.addr;
inline constexpr uint32_t kFnFloatAbs = math::float_abs.addr;
inline constexpr uint32_t kFnColourPremultiply = math::colour_premultiply.addr;
inline constexpr uint32_t kFnColourFromRgbBytes = math::colour_from_rgb_bytes.addr;

using math::vec3_read;
using math::vec3_write;
using math::Vec3f;
