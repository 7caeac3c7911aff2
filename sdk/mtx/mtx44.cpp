// The 4x4 projection matrices: perspective and orthographic.
#include <bit>
#include <cmath>
#include <cstring>

#include "runtime/guest.h"
#include "sdk/mtx/matrix_words.h"
#include "sdk/mtx/mtx.h"

namespace {
struct M44 {
  float m[4][4];
};

// The matrix as the guest stores it: sixteen big-endian words, row by row.
void store44(uint32_t a, const M44& r) {
  mtx_detail::store_matrix_words(a, mtx_detail::matrix_words(r.m));
}

M44 ortho(float top, float bottom, float left, float right, float near, float far) {
  M44 r{};
  float w = 1.0f / (right - left), h = 1.0f / (top - bottom), d = 1.0f / (far - near);
  r.m[0][0] = 2.0f * w;
  r.m[0][3] = -(right + left) * w;
  r.m[1][1] = 2.0f * h;
  r.m[1][3] = -(top + bottom) * h;
  r.m[2][2] = -d;
  r.m[2][3] = -far * d;
  r.m[3][3] = 1.0f;
  return r;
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
  // The last box's matrix is kept (see LastMatrix).
  const uint32_t in[6] = {std::bit_cast<uint32_t>(top),  std::bit_cast<uint32_t>(bottom),
                          std::bit_cast<uint32_t>(left), std::bit_cast<uint32_t>(right),
                          std::bit_cast<uint32_t>(near), std::bit_cast<uint32_t>(far)};
  thread_local mtx_detail::LastMatrix<4, 6> last;
  mtx_detail::store_matrix_words(
      m44, last.words(in, [&] { return ortho(top, bottom, left, right, near, far); }));
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800C2678, 0xEC, mtx::C_MTXPerspective, hle_C_MTXPerspective);
HLE_FN(800C2764, 0x400, mtx::C_MTXOrtho, hle_C_MTXOrtho);
