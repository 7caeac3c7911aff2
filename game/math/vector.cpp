// Vector routines and point transforms of the vector and matrix module (0x800990D8-0x80099823).
// Single precision throughout: every product and sum rounded on its own, sums in the order
// the game takes them; lengths through the runtime's double square_root, rounded to single.
#include "game/math/vector.h"

#include <cmath>

#include "game/system/memory.h"
#include "runtime/guest_block.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
inline float sq_sum(float x, float y, float z) { return (x * x + y * y) + z * z; }
inline float root(Ctx* c, float s) { return float(crt::square_root(c, s)); }
}  // namespace

GUEST_FN(800990D8, 216, math::vec3_normalize) {
  with_access(
      [c](auto m) {
        auto a = m.run(c->r[3]);
        Vec3f v{a.rf(0), a.rf(4), a.rf(8)};
        if (vec3_normalize_parts(c, v, true)) a.wf(0, v.x), a.wf(4, v.y), a.wf(8, v.z);
      },
      vec3::kSize, c->r[3]);
}

GUEST_FN(800991B0, 184, math::vec3_normalize_length) {
  uint32_t a = c->r[3];
  Vec3f v = vec3_read(a);
  float len;
  vec3_normalize_parts(c, v, false, &len);
  vec3_write(a, v);
  ret_f1(c, len);
}

GUEST_FN(80099268, 80, math::vec3_length) {
  Vec3f v = vec3_read(c->r[3]);
  ret_f1(c, root(c, sq_sum(v.x, v.y, v.z)));
}

GUEST_FN(800992B8, 48, math::vec3_length_sq) {
  Vec3f v = vec3_read(c->r[3]);
  ret_f1(c, sq_sum(v.x, v.y, v.z));
}

GUEST_FN(800992E8, 204, math::vec3_triangle_normal) {
  Vec3f A = vec3_read(c->r[3]), B = vec3_read(c->r[4]), C = vec3_read(c->r[5]);
  Vec3f u{B.x - A.x, B.y - A.y, B.z - A.z}, w{C.x - B.x, C.y - B.y, C.z - B.z};
  vec3_write(c->r[6], {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x});
}

// Output = a × b. The guest writes each component as it is done and reads a and b again for
// the next, so an output equal to a or b goes through a temporary; reading both inputs whole
// first gives the same bits on every path (partial overlaps are the caller's to avoid).
GUEST_FN(800993B4, 168, math::vec3_cross) {
  with_access(
      [c](auto m) {
        auto out = m.run(c->r[3]), a = m.run(c->r[4]), b = m.run(c->r[5]);
        float p0 = a.rf(0), p1 = a.rf(4), p2 = a.rf(8);
        float q0 = b.rf(0), q1 = b.rf(4), q2 = b.rf(8);
        float r0 = p1 * q2 - p2 * q1, r1 = p2 * q0 - p0 * q2, r2 = p0 * q1 - p1 * q0;
        out.wf(0, r0), out.wf(4, r1), out.wf(8, r2);
      },
      vec3::kSize, c->r[3], c->r[4], c->r[5]);
}

// The point is read whole before any store, so the output may be the input; column 3 takes
// part only in the unused fourth lane. (An output overlapping the matrix is the caller's to
// avoid.)
GUEST_FN(8009945C, 336, math::mtx44_transform_point) {
  uint32_t out = c->r[3], in = c->r[4], mtx = c->r[5];
  float p[3];
  load_f32s(in, p);
  if (plain_range(mtx, 64) && plain_range(out, 12)) {
    // x', y', z' in three lanes, each ((x·m[0][k] + y·m[1][k]) + z·m[2][k]) + m[3][k].
    __m128 r = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p[0]), load4_be(mtx)),
                                                _mm_mul_ps(_mm_set1_ps(p[1]), load4_be(mtx + 16))),
                                     _mm_mul_ps(_mm_set1_ps(p[2]), load4_be(mtx + 32))),
                          load4_be(mtx + 48));
    store3_be(out, r);
    return;
  }
  float m[16], r[3];
  load_f32s(mtx, m);
  for (int k = 0; k < 3; ++k)
    r[k] = ((p[0] * m[k] + p[1] * m[4 + k]) + p[2] * m[8 + k]) + m[12 + k];
  store_f32s(out, r);
}

GUEST_FN(800995AC, 480, math::mtx44_project_point) {
  uint32_t out = c->r[3], in = c->r[4], m = c->r[5];
  // The input point is read again for each coordinate.
  auto col = [&](uint32_t k) {
    return ((RF32(in) * RF32(m + k) + RF32(in + 4) * RF32(m + 16 + k)) +
            RF32(in + 8) * RF32(m + 32 + k)) +
           RF32(m + 48 + k);
  };
  if (mtx44_project_point_plain(out, in, m)) return;
  float q = K(kImgOne) / col(12);
  if (out == in) {
    GuestFrame fr(c, 16);
    uint32_t tmp = fr.at(0);
    float x = col(0) * q, y = col(4) * q, z = col(8) * q;
    vec3_write(tmp, {x, y, z});
    sys::memcpy_flush(c, out, tmp, 12u);
  } else {
    WF32(out, col(0) * q);
    WF32(out + 4, col(4) * q);
    WF32(out + 8, col(8) * q);
  }
}

GUEST_FN(8009978C, 60, math::vec3_distance_sq) {
  Vec3f a = vec3_read(c->r[3]), b = vec3_read(c->r[4]);
  ret_f1(c, sq_sum(b.x - a.x, b.y - a.y, b.z - a.z));
}

GUEST_FN(800997C8, 92, math::vec3_distance) {
  Vec3f a = vec3_read(c->r[3]), b = vec3_read(c->r[4]);
  ret_f1(c, root(c, sq_sum(b.x - a.x, b.y - a.y, b.z - a.z)));
}
