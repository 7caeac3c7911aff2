// Random unit directions of the vector and matrix module (0x8009BCBC-0x8009C03F): a polar
// angle from +y and an azimuth about it, each from one byte of the runtime's rand. Every
// sample takes exactly two rand values, polar first.
#include <bit>

#include "game/math/math_image.h"
#include "game/math/mtx44.h"
#include "game/math/vec3.h"

namespace {
// A random byte as a float, by the image's signed conversion constant (exact for 0-255).
float random_byte(Ctx* c) {
  uint32_t b = call<uint32_t>(c, kCrtRand) & 0xFF;
  double d = std::bit_cast<double>((uint64_t(0x43300000) << 32) | (b ^ 0x80000000u));
  return float(d - RF64(kImgSignedBias));
}

// out = (sin θ cos φ, cos θ, sin θ sin φ) with θ = b1·q (+ lower), φ = b2·step.
void sample(Ctx* c, uint32_t out, float q, bool offset, double lower) {
  float theta = random_byte(c) * q;
  if (offset) theta = sgl_add(theta, lower);
  float phi = random_byte(c) * RF32(kImgAzimuthStep);
  float st = float(call<double>(c, kCrtSine, theta));
  float ct = float(call<double>(c, kCrtCosine, theta));
  float sp = float(call<double>(c, kCrtSine, phi));
  float cp = float(call<double>(c, kCrtCosine, phi));
  WF32(out + 4, ct);
  WF32(out + 8, st * sp);
  WF32(out, st * cp);
}
}  // namespace

GUEST_FN(8009BCBC, 272, math::vec3_random_direction) {
  uint32_t out = c->r[3];
  sample(c, out, sgl_div(c->f[1][0], RF32(kImgByteFull)), false, 0.0);
}

GUEST_FN(8009BDCC, 284, math::vec3_random_spread) {
  uint32_t out = c->r[3];
  double lower = c->f[1][0], upper = c->f[2][0];
  sample(c, out, sgl_sub(upper, lower) / RF32(kImgByteFull), true, lower);
}

GUEST_FN(8009BEE8, 344, math::vec3_random_in_cone) {
  uint32_t out = c->r[3], axis = c->r[4];
  double limit = c->f[1][0];
  if (!out || !axis) return;
  GuestFrame fr(c, 64);
  uint32_t turn = fr.at(0);
  call(c, kFnMtx44TurnToward, turn, 0u, kImgUnitY, axis, 1u);
  sample(c, out, sgl_div(limit, RF32(kImgByteFull)), false, 0.0);
  call(c, kFnMtx44TransformPoint, out, out, turn);
}
