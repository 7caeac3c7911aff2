// Colours and the small component-wise routines at the end of the vector and matrix module
// (0x8009C040-0x8009C3AB).
#include "game/math/vector_ops.h"

#include <bit>

#include "game/math/random.h"
#include "game/math/vector.h"
#include "runtime/guest_block.h"

using namespace math;

namespace {
// A byte as a float, by the image's unsigned conversion constant (2^52).
inline float byte_float(uint32_t v) {
  return float(std::bit_cast<double>((uint64_t(0x43300000) << 32) | v) - RF64(kImgUnsignedBias));
}
}  // namespace

// 0xAARRGGBB with red, green and blue scaled by alpha / 255, truncated.
GUEST_FN(8009C040, 296, math::colour_premultiply) {
  uint32_t a = c->r[3] & 0xFF, rgb = c->r[4];
  float t = byte_float(a) / K(kImgByteFull);
  uint32_t result = a << 24;
  for (int sh = 16; sh >= 0; sh -= 8) {
    float p = byte_float((rgb >> sh) & 0xFF) * t;
    result |= (uint32_t(fctiwz(c, p)) & 0xFF) << sh;
  }
  c->r[3] = result;
}

GUEST_FN(8009C168, 28, math::vec3_zero) {
  uint32_t v = c->r[3], z = R32(kImgZero);
  W32(v, z);
  W32(v + 4, z);
  W32(v + 8, z);
}

// Component by component, so the output may be an input.
HLE_FN(8009C184, 52, math::vec3_add, math::vec3_add_body);

HLE_FN(8009C1B8, 52, math::vec3_sub, math::vec3_sub_body);

HLE_FN(8009C1EC, 40, math::vec3_scale, math::vec3_scale_body);

HLE_FN(8009C214, 48, math::vec3_dot, math::vec3_dot_body);

GUEST_FN(8009C244, 264, math::mtx44_scale) {
  uint32_t m = c->r[3];
  double s = c->f[1][0];
  float e[16];
  for (uint32_t k = 0; k < 16; ++k) e[k] = RF32(m + 4 * k);
  for (uint32_t k = 0; k < 16; ++k) WF32(m + 4 * k, sgl_mul(e[k], s));
}

GUEST_FN(8009C34C, 32, math::float_abs) {
  uint32_t bits = std::bit_cast<uint32_t>(float(c->f[1][0])) & 0x7FFFFFFFu;
  ret_f1(c, std::bit_cast<float>(bits));
}

GUEST_FN(8009C36C, 64, math::colour_from_rgb_bytes) {
  uint32_t a = c->r[3] & 0xFF;
  uint32_t rgb = ((c->r[4] & 0xFF) << 16) | ((c->r[5] & 0xFF) << 8) | (c->r[6] & 0xFF);
  c->r[3] = colour_premultiply(c, a, rgb);
}
