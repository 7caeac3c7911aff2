// Random unit directions of the vector and matrix module: a polar angle from +y and an azimuth
// about it, each from one byte of the runtime's rand (two rand values per sample). The angle
// limits (radians) are used as the caller passes them in f1, f2.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 output `vec3`, f1 polar limit: a unit direction with polar angle in [0, limit] from +y.
GUEST_DECL(vec3_random_direction, 8009BCBC, void(uint32_t out, double limit));
// r3 output `vec3`, f1 lower, f2 upper polar limit: polar angle in [lower, upper] from +y.
GUEST_DECL(vec3_random_spread, 8009BDCC, void(uint32_t out, double lower, double upper));
// r3 output `vec3`, r4 unit axis, f1 polar limit: a unit direction within the cone of that
// half-angle about the axis; nothing when r3 or r4 is 0.
GUEST_DECL(vec3_random_in_cone, 8009BEE8, void(uint32_t out, uint32_t axis, double limit));

// Image constants: 255.0, the full value of a byte (single; the colours divide by it too); the
// signed integer-to-double conversion constant 2^52 + 2^31 (double); the azimuth step per unit
// of the second byte (single); the +y unit vector (0, 1, 0) about which samples are built
// (`vec3`; the camera's first aim axis too).
inline constexpr uint32_t kImgByteFull = 0x8038B790u;
inline constexpr uint32_t kImgSignedBias = 0x8038B770u;
inline constexpr uint32_t kImgAzimuthStep = 0x8038B7B8u;
inline constexpr uint32_t kImgUnitY = 0x801C488Cu;
}  // namespace math
