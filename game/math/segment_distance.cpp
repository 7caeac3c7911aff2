// Squared distance from a point to a segment, with the fraction of the nearest point along it.
// Two routines of the vector module; they call nothing and write only the fraction and f1.
#include "game/math/segment_distance.h"

#include "game/math/vector.h"
#include "runtime/guest.h"

using namespace math;

namespace {

struct V3 {
  float x, y, z;
};
V3 load(uint32_t a) { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }
float dot(V3 a, V3 b) {
  float s = a.x * b.x;
  s = s + a.y * b.y;
  return s + a.z * b.z;
}

// Shared body: d is the segment's direction, already formed by the caller.
float nearest(uint32_t p, uint32_t s0, V3 d, uint32_t t_out) {
  V3 ps = load(p), s = load(s0);
  V3 w{ps.x - s.x, ps.y - s.y, ps.z - s.z};
  float dp = dot(w, d);
  float t;
  // The image's 0.0 is the threshold and the fraction at the start, its 1.0 the one at the end.
  if (!(dp > K(kImgZero))) {
    t = K(kImgZero);
  } else {
    float len2 = dot(d, d);
    if (dp < len2) {
      t = dp / len2;
      w = {w.x - t * d.x, w.y - t * d.y, w.z - t * d.z};
    } else {
      t = K(kImgOne);
      w = {w.x - d.x, w.y - d.y, w.z - d.z};
    }
  }
  if (t_out != 0) WF32(t_out, t);
  return dot(w, w);
}
}  // namespace

// r3 point, r4 start, r5 edge vector (the segment ends at start + edge), r6 fraction out or 0.
GUEST_FN(80099824, 352, math::point_edge_distance_sq) {
  ret_f1(c, nearest(c->r[3], c->r[4], load(c->r[5]), c->r[6]));
}

// r3 point, r4 start, r5 end, r6 fraction out or 0.
GUEST_FN(80099984, 400, math::point_segment_distance_sq) {
  V3 a = load(c->r[4]), b = load(c->r[5]);
  ret_f1(c, nearest(c->r[3], c->r[4], V3{b.x - a.x, b.y - a.y, b.z - a.z}, c->r[6]));
}
