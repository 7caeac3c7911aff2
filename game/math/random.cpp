// Random unit directions of the vector and matrix module (0x8009BCBC-0x8009C03F): a polar
// angle from +y and an azimuth about it, each from one byte of the runtime's rand. Every
// sample takes exactly two rand values, polar first.
#include "game/math/random.h"

#include <bit>

#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
// A random byte as a float, by the image's signed conversion constant (exact for 0-255): the
// byte with its sign bit flipped under the exponent word of 2^52.
float random_byte(Ctx* c) {
  constexpr uint32_t kSignBit = 1u << 31;
  uint32_t b = uint32_t(crt::rand(c)) & 0xFF;
  double d = std::bit_cast<double>((uint64_t(0x43300000) << 32) | (b ^ kSignBit));
  return float(d - RF64(kImgSignedBias));
}

// out = (sin θ cos φ, cos θ, sin θ sin φ) with θ = b1·q (+ lower), φ = b2·step.
void sample(Ctx* c, uint32_t out, float q, bool offset, double lower) {
  float theta = random_byte(c) * q;
  if (offset) theta = sgl_add(theta, lower);
  float phi = random_byte(c) * K(kImgAzimuthStep);
  float st = float(crt::sine(c, theta));
  float ct = float(crt::cosine(c, theta));
  float sp = float(crt::sine(c, phi));
  float cp = float(crt::cosine(c, phi));
  WF32(out + 4, ct);
  WF32(out + 8, st * sp);
  WF32(out, st * cp);
}
}  // namespace

GUEST_FN(8009BCBC, 272, math::vec3_random_direction) {
  uint32_t out = c->r[3];
  sample(c, out, sgl_div(c->f[1][0], K(kImgByteFull)), false, 0.0);
}

GUEST_FN(8009BDCC, 284, math::vec3_random_spread) {
  uint32_t out = c->r[3];
  double lower = c->f[1][0], upper = c->f[2][0];
  sample(c, out, sgl_sub(upper, lower) / K(kImgByteFull), true, lower);
}

GUEST_FN(8009BEE8, 344, math::vec3_random_in_cone) {
  uint32_t out = c->r[3], axis = c->r[4];
  double limit = c->f[1][0];
  if (!out || !axis) return;
  GuestFrame fr(c, 64);
  uint32_t turn = fr.at(0);
  mtx44_turn_toward(c, turn, 0u, kImgUnitY, axis, 1u);
  sample(c, out, sgl_div(limit, K(kImgByteFull)), false, 0.0);
  mtx44_transform_point(c, out, out, turn);
}
