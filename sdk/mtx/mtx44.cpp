// The 4x4 projection matrices: perspective and orthographic.
#include <cmath>

#include "runtime/guest.h"
#include "sdk/mtx/mtx.h"

namespace {
struct M44 {
  float m[4][4];
};

void store44(uint32_t a, const M44& r) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) WF32(a + 16 * i + 4 * j, r.m[i][j]);
}
}  // namespace

void hle_C_MTXPerspective(uint32_t m44, float fovy_deg, float aspect, float near, float far) {
  constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
  float angle = (fovy_deg * 0.5f) * kDegToRad;
  float cot = 1.0f / std::tan(angle);
  float inv_depth = 1.0f / (far - near);
  M44 r{};
  r.m[0][0] = cot / aspect;
  r.m[1][1] = cot;
  r.m[2][2] = -near * inv_depth;
  r.m[2][3] = -(far * near) * inv_depth;
  r.m[3][2] = -1.0f;
  store44(m44, r);
}

void hle_C_MTXOrtho(uint32_t m44, float top, float bottom, float left, float right, float near,
                    float far) {
  M44 r{};
  float w = 1.0f / (right - left), h = 1.0f / (top - bottom), d = 1.0f / (far - near);
  r.m[0][0] = 2.0f * w;
  r.m[0][3] = -(right + left) * w;
  r.m[1][1] = 2.0f * h;
  r.m[1][3] = -(top + bottom) * h;
  r.m[2][2] = -d;
  r.m[2][3] = -far * d;
  r.m[3][3] = 1.0f;
  store44(m44, r);
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800C2678, 0xEC, mtx::C_MTXPerspective, hle_C_MTXPerspective);
HLE_FN(800C2764, 0x400, mtx::C_MTXOrtho, hle_C_MTXOrtho);
