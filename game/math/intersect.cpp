// Shape-against-shape collision tests: the pair dispatcher with its inline sphere-capsule test,
// the sphere and point tests, and the two tests against triangle hulls.
//
// Single precision throughout; squared lengths are summed (x*x + y*y) + z*z and a miss costs no
// square root. The hull tests keep their candidate faces in one static list of the game image,
// so they are not reentrant.
#include "game/math/collision.h"
#include "game/math/intersect.h"
#include "runtime/guest.h"

namespace {
constexpr uint32_t kOne = 0x80389B60;         // 1.0: reciprocal numerator, 1 - fraction
constexpr uint32_t kSignZero = 0x80389B64;    // 0.0: threshold of the hull sign tests
constexpr uint32_t kCandidates = 0x801EB640;  // u16 face indices for the edge pass
constexpr uint32_t kLastFace = 0x80388818;    // u32 face reported by the segment test
constexpr uint32_t kFaceTests = 0x8038881C;   // u32 faces examined by the sphere test

constexpr uint32_t kSquareRoot = 0x800E9CF0;
constexpr uint32_t kVec3Normalize = 0x800990D8;
constexpr uint32_t kVec3Cross = 0x800993B4;
constexpr uint32_t kVec3Sub = 0x8009C1B8;
constexpr uint32_t kVec3Dot = 0x8009C214;
constexpr uint32_t kFloatAbs = 0x8009C34C;
constexpr uint32_t kPointEdgeDistanceSq = 0x80099824;
constexpr uint32_t kPointSegmentDistanceSq = 0x80099984;
constexpr uint32_t kPointSphere = 0x8001CCC0;
constexpr uint32_t kSphereSphere = 0x8001CDD8;
constexpr uint32_t kSphereHull = 0x8001D0E0;
constexpr uint32_t kSegmentHull = 0x8001D638;

struct V3 {
  float x, y, z;
};
V3 load(uint32_t a) { return {RF32(a), RF32(a + 4), RF32(a + 8)}; }
void store(uint32_t a, V3 v) {
  WF32(a, v.x);
  WF32(a + 4, v.y);
  WF32(a + 8, v.z);
}
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float len_sq(V3 d) {
  float s = d.x * d.x;
  s = s + d.y * d.y;
  return s + d.z * d.z;
}
float square_root(Ctx* c, float q) { return float(call<double>(c, kSquareRoot, double(q))); }

// A face's corner k: its vertex and its edge vector.
struct Hull {
  uint32_t verts, edges, normals, faces;
  explicit Hull(uint32_t h)
      : verts(R32(h + collision_hull::vertices)),
        edges(R32(h + collision_hull::edges)),
        normals(R32(h + collision_hull::normals)),
        faces(R32(h + collision_hull::faces)) {}
  uint32_t face(uint32_t i) const { return faces + hull_face::size * i; }
  uint32_t vertex(uint32_t f, int k) const {
    return verts + 12 * R16(f + hull_face::vertex + 2 * k);
  }
  uint32_t edge(uint32_t f, int k) const { return edges + 12 * R16(f + hull_face::edge + 2 * k); }
  uint32_t normal(uint32_t f) const { return normals + 12 * R16(f + hull_face::normal); }
};

// cross(X - V, E) . N through the vector routines; tmp and crs are 12-byte guest temporaries.
float edge_side(Ctx* c, V3 x, uint32_t v, uint32_t e, uint32_t n, uint32_t tmp, uint32_t crs) {
  store(tmp, sub(x, load(v)));
  call(c, kVec3Cross, crs, tmp, e);
  return call<float>(c, kVec3Dot, crs, n);
}

void set_result(Ctx* c, uint32_t v) { c->r[3] = v; }
}  // namespace

// r3 shape A, r4 shape B, r5 contact record, r6 normal or 0, r7 face normal or 0.
GUEST_FN(8001C80C, 1204, math::shape_intersect) {
  uint32_t a = c->r[3], b = c->r[4], rec = c->r[5], normal = c->r[6], face_normal = c->r[7];
  if (a == 0 || b == 0) return set_result(c, 0);
  GuestFrame fr(c, 48);
  uint16_t ka = R16(a), kb = R16(b);
  using S = collision_shape;

  if (ka == S::sphere && kb == S::sphere) {
    // The sphere test takes a null record: the normal is then the raw difference, normalised
    // here.
    uint32_t hit = call<uint32_t>(c, kSphereSphere, R32(a + S::centre_ptr), R32(b + S::centre_ptr),
                                  RF32(a + S::radius), RF32(b + S::radius), normal, rec);
    if (hit != 1) return set_result(c, 0);
    if (normal != 0) call(c, kVec3Normalize, normal);
    return set_result(c, 1);
  }
  // Every caller passes a record; without one the other pairs would write at guest 0, so they
  // get a scratch record instead.
  if (rec == 0) rec = fr.at(16);
  if (ka == S::sphere && kb == S::hull) {
    uint32_t centre = R32(a + S::centre_ptr);
    uint32_t hit =
        call<uint32_t>(c, kSphereHull, centre, R32(b + S::hull_ptr), RF32(a + S::radius), rec);
    if (hit != 1) return set_result(c, 0);
    if (normal != 0) {
      store(normal, sub(load(centre), load(rec + contact_record::point)));
      call(c, kVec3Normalize, normal);
    }
    return set_result(c, 1);
  }
  if ((ka == S::sphere && kb == S::capsule) || (ka == S::capsule && kb == S::sphere)) {
    uint32_t sphere = ka == S::sphere ? a : b, capsule = ka == S::sphere ? b : a;
    uint32_t p = R32(sphere + S::centre_ptr);
    uint32_t e1 = capsule + S::end_a, e2 = capsule + S::end_b;
    uint32_t t_addr = fr.at(0);
    float q = call<float>(c, kPointSegmentDistanceSq, p, e1, e2, t_addr);
    float s = RF32(sphere + S::radius) + RF32(capsule + S::extent);
    if (!(q < s * s)) return set_result(c, 0);
    float t = RF32(t_addr);
    V3 v1 = load(e1), d = sub(load(e2), v1);
    V3 pt{v1.x + t * d.x, v1.y + t * d.y, v1.z + t * d.z};
    store(rec + contact_record::point, pt);
    // The game writes the normal unchecked; a null normal would be a write at guest 0.
    if (normal != 0) store(normal, sub(load(p), pt));
    WF32(rec + contact_record::depth, s - square_root(c, q));
    return set_result(c, 1);
  }
  if ((ka == S::sphere && kb == S::point) || (ka == S::point && kb == S::sphere)) {
    uint32_t sphere = ka == S::sphere ? a : b, pnt = ka == S::sphere ? b : a;
    uint32_t hit =
        call<uint32_t>(c, kPointSphere, R32(pnt + S::point_ptr), R32(sphere + S::centre_ptr),
                       RF32(sphere + S::radius), normal, rec + contact_record::depth);
    return set_result(c, hit);
  }
  if (ka == S::segment && kb == S::hull) {
    uint32_t tmp = fr.at(0);
    uint32_t hit =
        call<uint32_t>(c, kSegmentHull, a + S::end_a, a + S::end_b, R32(b + S::hull_ptr), rec, tmp);
    if (hit != 1) return set_result(c, 0);
    if (normal != 0) {
      store(normal, sub(load(a + S::end_a), load(rec + contact_record::point)));
      call(c, kVec3Normalize, normal);
    }
    if (face_normal != 0) store(face_normal, load(tmp));
    float frac = RF32(rec + contact_record::depth);
    WF32(rec + contact_record::depth, RF32(a + S::extent) * (RF32(kOne) - frac));
    return set_result(c, 1);
  }
  set_result(c, 0);
}

// r3 point, r4 centre, f1 radius, r5 normal or 0, r6 depth address or 0.
GUEST_FN(8001CCC0, 280, math::intersect_point_sphere) {
  uint32_t p = c->r[3], centre = c->r[4], normal = c->r[5], depth = c->r[6];
  float r = float(c->f[1][0]);
  V3 d = sub(load(p), load(centre));
  float q = len_sq(d);
  if (!(q < r * r)) return set_result(c, 0);
  if (depth != 0) {
    float dist = square_root(c, q);
    WF32(depth, r - dist);
    float k = RF32(kOne) / dist;
    d = {d.x * k, d.y * k, d.z * k};
  }
  if (normal != 0) store(normal, d);
  set_result(c, 1);
}

// r3 centre A, r4 centre B, f1 radius A, f2 radius B, r5 normal or 0, r6 record or 0.
GUEST_FN(8001CDD8, 348, math::intersect_sphere_sphere) {
  uint32_t pa = c->r[3], pb = c->r[4], normal = c->r[5], rec = c->r[6];
  float ra = float(c->f[1][0]), rb = float(c->f[2][0]);
  V3 d = sub(load(pa), load(pb));
  float s = ra + rb;
  float q = len_sq(d);
  if (!(q < s * s)) return set_result(c, 0);
  if (rec != 0) {
    float dist = square_root(c, q);
    float k = RF32(kOne) / dist;
    d = {d.x * k, d.y * k, d.z * k};
    store(rec + contact_record::point, V3{(-d.x) * ra, (-d.y) * ra, (-d.z) * ra});
    WF32(rec + contact_record::depth, s - dist);
  }
  if (normal != 0) store(normal, d);
  set_result(c, 1);
}

// r3 centre, r4 collision_hull, f1 radius, r5 contact record.
GUEST_FN(8001D0E0, 1368, math::intersect_sphere_hull) {
  uint32_t centre = c->r[3], hull = c->r[4], rec = c->r[5];
  float r = float(c->f[1][0]);
  GuestFrame fr(c, 48);
  uint32_t tmp = fr.at(0), crs = fr.at(16), t_addr = fr.at(32);

  // Bounding planes reject a far sphere before any face is read.
  for (uint32_t i = 0; i < 6; ++i) {
    call(c, kVec3Sub, tmp, centre, hull + collision_hull::plane_points + 12 * i);
    float e = call<float>(c, kVec3Dot, tmp, hull + collision_hull::plane_normals + 12 * i);
    if (e > r) return set_result(c, 0);
    irq_check(c);
  }

  float r2 = r * r;
  uint32_t n = 0;
  Hull h(hull);
  V3 cv = load(centre);
  for (uint32_t i = 0; i < R16(hull + collision_hull::face_count); ++i, irq_check(c)) {
    W32(kFaceTests, R32(kFaceTests) + 1);
    uint32_t f = h.face(i), nrm = h.normal(f);
    store(tmp, sub(cv, load(h.vertex(f, 0))));
    float dist = call<float>(c, kVec3Dot, tmp, nrm);
    if (call<float>(c, kFloatAbs, dist) > r) continue;
    V3 nv = load(nrm);
    V3 q{cv.x - dist * nv.x, cv.y - dist * nv.y, cv.z - dist * nv.z};
    float zero = RF32(kSignZero);
    bool outside = edge_side(c, q, h.vertex(f, 0), h.edge(f, 0), nrm, tmp, crs) > zero ||
                   edge_side(c, q, h.vertex(f, 1), h.edge(f, 1), nrm, tmp, crs) > zero;
    if (!outside) {
      float c2 = edge_side(c, q, h.vertex(f, 2), h.edge(f, 2), nrm, tmp, crs);
      if (c2 < zero) {
        store(rec + contact_record::point, q);
        WF32(rec + contact_record::depth, dist > zero ? r - dist : dist - r);
        return set_result(c, 1);
      }
    }
    W16(kCandidates + 2 * n, i);
    ++n;
  }

  // Faces whose plane the sphere reaches but whose interior it misses: test their edges.
  for (uint32_t j = 0; j < n; ++j, irq_check(c)) {
    uint32_t f = h.face(R16(kCandidates + 2 * j));
    for (int k = 0; k < 3; ++k) {
      uint32_t v = h.vertex(f, k), e = h.edge(f, k);
      float q = call<float>(c, kPointEdgeDistanceSq, centre, v, e, t_addr);
      if (q < r2) {
        float t = RF32(t_addr);
        V3 vv = load(v), ev = load(e);
        store(rec + contact_record::point, V3{vv.x + t * ev.x, vv.y + t * ev.y, vv.z + t * ev.z});
        WF32(rec + contact_record::depth, r - square_root(c, q));
        return set_result(c, 1);
      }
    }
  }
  set_result(c, 0);
}

// r3 start, r4 end, r5 collision_hull, r6 contact record, r7 face normal out or 0.
GUEST_FN(8001D638, 804, math::intersect_segment_hull) {
  uint32_t s0 = c->r[3], s1 = c->r[4], hull = c->r[5], rec = c->r[6], face_normal = c->r[7];
  GuestFrame fr(c, 32);
  uint32_t tmp = fr.at(0), crs = fr.at(16);
  Hull h(hull);
  V3 a = load(s0), b = load(s1);
  for (uint32_t i = 0; i < R16(hull + collision_hull::face_count); ++i, irq_check(c)) {
    uint32_t f = h.face(i), nrm = h.normal(f);
    V3 v0 = load(h.vertex(f, 0));
    float zero = RF32(kSignZero);
    store(tmp, sub(b, v0));
    float d1 = call<float>(c, kVec3Dot, tmp, nrm);
    if (d1 > zero) continue;
    store(tmp, sub(a, v0));
    float d0 = call<float>(c, kVec3Dot, tmp, nrm);
    if (d0 < zero) continue;
    float frac = call<float>(c, kFloatAbs, d0 / (d0 - d1));
    V3 d = sub(b, a);
    V3 x{a.x + frac * d.x, a.y + frac * d.y, a.z + frac * d.z};
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k)
      inside = !(edge_side(c, x, h.vertex(f, k), h.edge(f, k), nrm, tmp, crs) > zero);
    if (!inside) continue;
    store(rec + contact_record::point, x);
    WF32(rec + contact_record::depth, frac);
    if (face_normal != 0) store(face_normal, load(nrm));
    W32(kLastFace, i);
    return set_result(c, 1);
  }
  set_result(c, 0);
}
