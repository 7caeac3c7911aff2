// The 3x4 matrices: identity, products, transpose, inverse, rotation, translation, scale and the
// view matrix.
#include "sdk/mtx/mtx.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "runtime/guest.h"
#include "sdk/mtx/matrix_words.h"

namespace {
struct M34 {
  float m[3][4];
};

// Matrices in plain memory move as one block of big-endian words; elsewhere (the hardware
// window) word by word, as the guest's loads and stores would.
M34 load34(uint32_t a) {
  M34 r;
  if (plain_range(a, sizeof r.m)) {
    uint32_t w[12];
    std::memcpy(w, host_ptr(a), sizeof w);
    for (int k = 0; k < 12; ++k) r.m[k / 4][k % 4] = std::bit_cast<float>(__builtin_bswap32(w[k]));
    return r;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = RF32(a + 16 * i + 4 * j);
  return r;
}
// The matrix as the guest stores it: twelve big-endian words, row by row.
void store34(uint32_t a, const M34& r) {
  mtx_detail::store_matrix_words(a, mtx_detail::matrix_words(r.m));
}

struct V3 {
  float x, y, z;
};
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalize(V3 v) {
  float inv = 1.0f / std::sqrt(dot(v, v));
  return {v.x * inv, v.y * inv, v.z * inv};
}
}  // namespace

void hle_PSMTXIdentity(uint32_t m) {
  M34 r{};
  r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
  store34(m, r);
}

void hle_PSMTXConcat(uint32_t a, uint32_t b, uint32_t ab) {
  M34 x = load34(a), y = load34(b), r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = x.m[i][0] * y.m[0][j] + x.m[i][1] * y.m[1][j] + x.m[i][2] * y.m[2][j];
      r.m[i][j] = j == 3 ? s + x.m[i][3] : s;
    }
  }
  store34(ab, r);
}

void hle_matrix_transpose(uint32_t src, uint32_t dst) {
  M34 s = load34(src), r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = s.m[j][i];
  store34(dst, r);
}

uint32_t hle_PSMTXInverse(uint32_t src, uint32_t dst) {
  M34 s = load34(src);
  const auto& m = s.m;
  float det = m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] +
              m[0][2] * m[1][0] * m[2][1] - m[2][0] * m[1][1] * m[0][2] -
              m[1][0] * m[0][1] * m[2][2] - m[0][0] * m[2][1] * m[1][2];
  if (det == 0.0f) return 0;
  float inv = 1.0f / det;
  M34 r;
  r.m[0][0] = (m[1][1] * m[2][2] - m[2][1] * m[1][2]) * inv;
  r.m[0][1] = -(m[0][1] * m[2][2] - m[2][1] * m[0][2]) * inv;
  r.m[0][2] = (m[0][1] * m[1][2] - m[1][1] * m[0][2]) * inv;
  r.m[1][0] = -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * inv;
  r.m[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * inv;
  r.m[1][2] = -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) * inv;
  r.m[2][0] = (m[1][0] * m[2][1] - m[2][0] * m[1][1]) * inv;
  r.m[2][1] = -(m[0][0] * m[2][1] - m[2][0] * m[0][1]) * inv;
  r.m[2][2] = (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * inv;
  // The inverse translation is -R^-1 · t.
  for (int i = 0; i < 3; ++i)
    r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
  store34(dst, r);
  return 1;
}

void hle_PSMTXRotRad(uint32_t m, uint32_t axis, float rad) {
  float s = std::sin(rad), c = std::cos(rad);
  M34 r{};
  switch (axis & 0xFF) {
    case 'x':
    case 'X':
      r.m[0][0] = 1.0f;
      r.m[1][1] = c, r.m[1][2] = -s;
      r.m[2][1] = s, r.m[2][2] = c;
      break;
    case 'y':
    case 'Y':
      r.m[0][0] = c, r.m[0][2] = s;
      r.m[1][1] = 1.0f;
      r.m[2][0] = -s, r.m[2][2] = c;
      break;
    case 'z':
    case 'Z':
      r.m[0][0] = c, r.m[0][1] = -s;
      r.m[1][0] = s, r.m[1][1] = c;
      r.m[2][2] = 1.0f;
      break;
    default:
      return;
  }
  store34(m, r);
}

void hle_PSMTXTrans(uint32_t m, float x, float y, float z) {
  M34 r{};
  r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
  r.m[0][3] = x, r.m[1][3] = y, r.m[2][3] = z;
  store34(m, r);
}

void hle_PSMTXScale(uint32_t m, float x, float y, float z) {
  M34 r{};
  r.m[0][0] = x, r.m[1][1] = y, r.m[2][2] = z;
  store34(m, r);
}

namespace {
// The view matrix of one eye, up and target, each a vec3's three words as loaded.
M34 look_at(const float (&in)[9]) {
  V3 eye{in[0], in[1], in[2]}, up{in[3], in[4], in[5]}, target{in[6], in[7], in[8]};
  V3 look = normalize({eye.x - target.x, eye.y - target.y, eye.z - target.z});
  V3 right = normalize(cross(up, look));
  V3 vup = cross(look, right);
  M34 r;
  V3 rows[3] = {right, vup, look};
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] = rows[i].x, r.m[i][1] = rows[i].y, r.m[i][2] = rows[i].z;
    r.m[i][3] = -dot(eye, rows[i]);
  }
  return r;
}
}  // namespace

void hle_C_MTXLookAt(uint32_t m, uint32_t eye_addr, uint32_t up_addr, uint32_t target_addr) {
  uint32_t in[9];  // the eye's, the up vector's and the target's words, in that order
  const uint32_t from[3] = {eye_addr, up_addr, target_addr};
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 3; ++k) in[3 * v + k] = R32(from[v] + 4 * k);
  thread_local mtx_detail::LastMatrix<3, 9> last;
  mtx_detail::store_matrix_words(m, last.words(in, [&in] {
    float f[9];
    for (int k = 0; k < 9; ++k) f[k] = std::bit_cast<float>(in[k]);
    return look_at(f);
  }));
}

// Guest sizes run to the next routine of the library (at most 0x400 bytes).
HLE_FN(800C2068, 0x60, mtx::PSMTXIdentity, hle_PSMTXIdentity);
HLE_FN(800C20C8, 0xCC, mtx::PSMTXConcat, hle_PSMTXConcat);
HLE_FN(800C2194, 0x50, mtx::matrix_transpose, hle_matrix_transpose);  // PSMTXTranspose
HLE_FN(800C21E4, 0xF8, mtx::PSMTXInverse, hle_PSMTXInverse);
HLE_FN(800C22DC, 0x12C, mtx::PSMTXRotRad, hle_PSMTXRotRad);
HLE_FN(800C2408, 0x80, mtx::PSMTXTrans, hle_PSMTXTrans);
HLE_FN(800C2488, 0x28, mtx::PSMTXScale, hle_PSMTXScale);
HLE_FN(800C24B0, 0x1C8, mtx::C_MTXLookAt, hle_C_MTXLookAt);
