#include "tests/game/math/math_support.h"

void put_math_constants() {
  put_f32(kImgTrigAngleScale, 325.94932f);
  put_f32(kImgZero, 0.0f);
  put_f32(kImgTrigAngleStep, 0.0030679616f);
  put_f32(kImgTrigAngleEnd, img::kAngleEnd);
  put_f32(kImgTrigArcScale, 1024.0f);
  put_f32(kImgMinusOne, -1.0f);
  put_f32(kImgTrigArcStep, 1.0f / 1024.0f);
  put_f32(kImgOne, 1.0f);
  put_f32(kImgPi, img::kPi);
  put_u32(kImgSignedBias, 0x43300000), put_u32(kImgSignedBias + 4, 0x80000000);
  put_f64(kImgTrigEndTolerance, img::kEndTolerance);
  put_f32(kImgUnitTolerance, img::kUnitTolerance);
  put_f32(kImgBoundsMinStart, 1e30f);
  put_f32(kImgBoundsMaxStart, -1e30f);
  put_f32(kImgFovFactor, img::kFovFactor);
  put_f32(kImgByteFull, 255.0f);
  put_f32(kImgDepthFactor, img::kDepthFactor);
  put_f32(kImgPlaneNormalFactor, 1.0f);
  put_f32(kImgTurnSameThreshold, 1.0f);
  put_u32(kImgUnsignedBias, 0x43300000), put_u32(kImgUnsignedBias + 4, 0);
  put_f32(kImgParallelTolerance, img::kParallelTolerance);
  put_f64(kImgAnglesCosThreshold, img::kAnglesCosThreshold);
  put_f32(kImgAzimuthStep, img::kAzimuthStep);
  put_vec3(kImgTurnFixedAxis, 1.0f, 0.0f, 0.0f);
  put_vec3(kImgUnitY, 0.0f, 1.0f, 0.0f);
  put_mtx(kImgBakedMatrix, identity_mtx());
}

void put_mtx(uint32_t a, const Mtx& m) {
  for (int k = 0; k < 16; ++k) put_f32(a + 4 * k, m[k]);
}
Mtx get_mtx(uint32_t a) {
  Mtx m;
  for (int k = 0; k < 16; ++k) m[k] = RF32(a + 4 * k);
  return m;
}
std::array<uint32_t, 16> mtx_bits(uint32_t a) {
  std::array<uint32_t, 16> b;
  for (int k = 0; k < 16; ++k) b[k] = R32(a + 4 * k);
  return b;
}
std::array<uint32_t, 16> mtx_bits(const Mtx& m) {
  std::array<uint32_t, 16> b;
  for (int k = 0; k < 16; ++k) b[k] = f32_bits(m[k]);
  return b;
}
Mtx identity_mtx() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Mtx mtx_product(const Mtx& a, const Mtx& b) {
  Mtx r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += double(a[4 * i + k]) * b[4 * k + j];
      r[4 * i + j] = float(s);
    }
  return r;
}
