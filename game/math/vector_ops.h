// Component-wise vector routines, the matrix scale, the float absolute value and the
// premultiplied colours of the vector and matrix module.
#pragma once
#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/decl.h"
#include "runtime/guest_block.h"

namespace math {
// r3 alpha (low byte), r4 colour 0x00RRGGBB: 0xAARRGGBB with red, green and blue scaled by
// alpha / 255, truncated. (Also known as colour_apply_packed.)
GUEST_DECL(colour_premultiply, 8009C040, uint32_t(uint8_t alpha, uint32_t rgb));
// r3 v: v = (0, 0, 0).
GUEST_DECL(vec3_zero, 8009C168, void(uint32_t v));

// The bodies of the four component-wise leaves below. They need no context, so they are bound
// as typed host functions: a call runs the body in place (inlined into the caller) while the
// function table holds its registration, and a fake or override at the address is called as
// usual. Each reads and writes guest memory only, component by component in guest order.
[[gnu::always_inline]] inline void vec3_add_body(uint32_t out, uint32_t a, uint32_t b) {
  for (uint32_t k = 0; k < 12; k += 4) WF32(out + k, RF32(a + k) + RF32(b + k));
}
[[gnu::always_inline]] inline void vec3_sub_body(uint32_t out, uint32_t a, uint32_t b) {
  for (uint32_t k = 0; k < 12; k += 4) WF32(out + k, RF32(a + k) - RF32(b + k));
}
// vec3_scale's general path: each product rounded once to single from the factor as passed.
[[gnu::noinline, gnu::cold]] inline void vec3_scale_general(uint32_t out, uint32_t v, double s) {
  for (uint32_t k = 0; k < 12; k += 4) WF32(out + k, sgl_mul(RF32(v + k), s));
}
// The factor is the caller's f1 as passed (single or double); each product is rounded once.
[[gnu::always_inline]] inline void vec3_scale_body(uint32_t out, uint32_t v, double s) {
  // A single factor on plain memory, the output the vector itself or apart from it: each
  // product of two singles is rounded once in float, and no store is read back.
  if (single_detail::holds_single(s) && plain_range(out, 12) && plain_range(v, 12) &&
      (out == v || (out - v >= 12 && v - out >= 12))) {
    const float f = float(s);
    float x[3];
    load_f32s(v, x);
    const float r[3] = {x[0] * f, x[1] * f, x[2] * f};
    store_f32s(out, r);
    return;
  }
  vec3_scale_general(out, v, s);
}
[[gnu::always_inline]] inline float vec3_dot_body(uint32_t a, uint32_t b) {
  const float ax = RF32(a), ay = RF32(a + 4), az = RF32(a + 8);
  const float bx = RF32(b), by = RF32(b + 4), bz = RF32(b + 8);
  return (ax * bx + ay * by) + az * bz;
}

// r3 output, r4 a, r5 b: output = a + b, component by component (the output may be an input).
GUEST_DECL_HLE(vec3_add, 8009C184, vec3_add_body, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output, r4 a, r5 b: output = a - b, component by component (the output may be an input).
GUEST_DECL_HLE(vec3_sub, 8009C1B8, vec3_sub_body, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output, r4 v, f1 s: output = v x s. The factor is used as the caller passes it (a single
// or a double); each product is rounded to single.
GUEST_DECL_HLE(vec3_scale, 8009C1EC, vec3_scale_body, void(uint32_t out, uint32_t v, double s));
GUEST_DECL_HLE(vec3_dot, 8009C214, vec3_dot_body, float(uint32_t a, uint32_t b));
// r3 `mtx44` (in place), f1 factor as passed: all sixteen elements times the factor.
GUEST_DECL(mtx44_scale, 8009C244, void(uint32_t m, double s));
// |x| of x rounded to single (the sign bit cleared).
GUEST_DECL(float_abs, 8009C34C, float(float x));
// r3 alpha, r4 red, r5 green, r6 blue (low bytes): colour_premultiply of (alpha, 0x00RRGGBB).
GUEST_DECL(colour_from_rgb_bytes, 8009C36C,
           uint32_t(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue));

// Image constant: the unsigned integer-to-double conversion constant 2^52 (double). The colours'
// 255.0 is random.h's kImgByteFull.
inline constexpr uint32_t kImgUnsignedBias = 0x8038B7A0u;
}  // namespace math
