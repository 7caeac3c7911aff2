// Component-wise vector routines, the matrix scale, the float absolute value and the
// premultiplied colours of the vector and matrix module.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace math {
// r3 alpha (low byte), r4 colour 0x00RRGGBB: 0xAARRGGBB with red, green and blue scaled by
// alpha / 255, truncated. (Also known as colour_apply_packed.)
GUEST_DECL(colour_premultiply, 8009C040, uint32_t(uint8_t alpha, uint32_t rgb));
// r3 v: v = (0, 0, 0).
GUEST_DECL(vec3_zero, 8009C168, void(uint32_t v));
// r3 output, r4 a, r5 b: output = a + b, component by component (the output may be an input).
GUEST_DECL(vec3_add, 8009C184, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output, r4 a, r5 b: output = a - b, component by component (the output may be an input).
GUEST_DECL(vec3_sub, 8009C1B8, void(uint32_t out, uint32_t a, uint32_t b));
// r3 output, r4 v, f1 s: output = v x s. The factor is used as the caller passes it (a single
// or a double); each product is rounded to single.
GUEST_DECL(vec3_scale, 8009C1EC, void(uint32_t out, uint32_t v, double s));
GUEST_DECL(vec3_dot, 8009C214, float(uint32_t a, uint32_t b));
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
