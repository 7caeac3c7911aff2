// Collision shapes: the pair dispatcher with its inline sphere-capsule test, the sphere and point
// tests, the two tests against triangle hulls, and the two ensure routines that allocate or reuse
// a shape record in a slot.
//
// Single precision throughout; squared lengths are summed (x*x + y*y) + z*z and a miss costs no
// square root. The hull tests keep their candidate faces in one static list of the game image,
// so they are not reentrant.
//
// Shapes live in the categorised heap, category 4. Both ensure routines reuse what the slot
// already holds when they can, because moving objects refresh their world shape every frame.
#include "game/math/collision.h"

#include "game/math/segment_distance.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/system/memory.h"
#include "runtime/guest.h"
#include "sdk/crt/crt.h"

using namespace math;

namespace {
namespace S = math::collision_shape;
namespace H = math::collision_hull;
namespace F = math::hull_face;
namespace R = math::contact_record;

constexpr int32_t kHeapCategory = 4;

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
float square_root(Ctx* c, float q) { return float(crt::square_root(c, double(q))); }

// A face's corner k: its vertex and its edge vector.
struct Hull {
  uint32_t verts, edges, normals, faces;
  explicit Hull(uint32_t h)
      : verts(R32(h + H::kVertices)),
        edges(R32(h + H::kEdges)),
        normals(R32(h + H::kNormals)),
        faces(R32(h + H::kFaces)) {}
  uint32_t face(uint32_t i) const { return faces + F::kSize * i; }
  uint32_t vertex(uint32_t f, int k) const { return verts + 12 * R16(f + F::kVertex + 2 * k); }
  uint32_t edge(uint32_t f, int k) const { return edges + 12 * R16(f + F::kEdge + 2 * k); }
  uint32_t normal(uint32_t f) const { return normals + 12 * R16(f + F::kNormal); }
};

// cross(X - V, E) . N through the vector routines; tmp and crs are 12-byte guest temporaries.
float edge_side(Ctx* c, V3 x, uint32_t v, uint32_t e, uint32_t n, uint32_t tmp, uint32_t crs) {
  store(tmp, sub(x, load(v)));
  vec3_cross(c, crs, tmp, e);
  return vec3_dot(c, crs, n);
}

bool is_hull_kind(uint16_t k) { return k == S::kHullB || k == S::kHull; }

void set_result(Ctx* c, uint32_t v) { c->r[3] = v; }
}  // namespace

// r3 shape A, r4 shape B, r5 contact record, r6 normal or 0, r7 face normal or 0.
GUEST_FN(8001C80C, 1204, math::shape_intersect) {
  uint32_t a = c->r[3], b = c->r[4], rec = c->r[5], normal = c->r[6], face_normal = c->r[7];
  if (a == 0 || b == 0) return set_result(c, 0);
  GuestFrame fr(c, 48);
  uint16_t ka = R16(a + S::kKind), kb = R16(b + S::kKind);

  if (ka == S::kSphere && kb == S::kSphere) {
    // The sphere test takes a null record: the normal is then the raw difference, normalised
    // here.
    uint32_t hit = intersect_sphere_sphere(c, R32(a + S::kCentrePtr), R32(b + S::kCentrePtr),
                                           RF32(a + S::kRadius), RF32(b + S::kRadius), normal, rec);
    if (hit != 1) return set_result(c, 0);
    if (normal != 0) vec3_normalize(c, normal);
    return set_result(c, 1);
  }
  // Every caller passes a record; without one the other pairs would write at guest 0, so they
  // get a scratch record instead.
  if (rec == 0) rec = fr.at(16);
  if (ka == S::kSphere && kb == S::kHull) {
    uint32_t centre = R32(a + S::kCentrePtr);
    uint32_t hit =
        intersect_sphere_hull(c, centre, R32(b + S::kHullPtr), RF32(a + S::kRadius), rec);
    if (hit != 1) return set_result(c, 0);
    if (normal != 0) {
      store(normal, sub(load(centre), load(rec + R::kPoint)));
      vec3_normalize(c, normal);
    }
    return set_result(c, 1);
  }
  if ((ka == S::kSphere && kb == S::kCapsule) || (ka == S::kCapsule && kb == S::kSphere)) {
    uint32_t sphere = ka == S::kSphere ? a : b, capsule = ka == S::kSphere ? b : a;
    uint32_t p = R32(sphere + S::kCentrePtr);
    uint32_t e1 = capsule + S::kEndA, e2 = capsule + S::kEndB;
    uint32_t t_addr = fr.at(0);
    float q = point_segment_distance_sq(c, p, e1, e2, t_addr);
    float s = RF32(sphere + S::kRadius) + RF32(capsule + S::kExtent);
    if (!(q < s * s)) return set_result(c, 0);
    float t = RF32(t_addr);
    V3 v1 = load(e1), d = sub(load(e2), v1);
    V3 pt{v1.x + t * d.x, v1.y + t * d.y, v1.z + t * d.z};
    store(rec + R::kPoint, pt);
    // The game writes the normal unchecked; a null normal would be a write at guest 0.
    if (normal != 0) store(normal, sub(load(p), pt));
    WF32(rec + R::kDepth, s - square_root(c, q));
    return set_result(c, 1);
  }
  if ((ka == S::kSphere && kb == S::kPoint) || (ka == S::kPoint && kb == S::kSphere)) {
    uint32_t sphere = ka == S::kSphere ? a : b, pnt = ka == S::kSphere ? b : a;
    uint32_t hit = intersect_point_sphere(c, R32(pnt + S::kPointPtr), R32(sphere + S::kCentrePtr),
                                          RF32(sphere + S::kRadius), normal, rec + R::kDepth);
    return set_result(c, hit);
  }
  if (ka == S::kSegment && kb == S::kHull) {
    uint32_t tmp = fr.at(0);
    uint32_t hit =
        intersect_segment_hull(c, a + S::kEndA, a + S::kEndB, R32(b + S::kHullPtr), rec, tmp);
    if (hit != 1) return set_result(c, 0);
    if (normal != 0) {
      store(normal, sub(load(a + S::kEndA), load(rec + R::kPoint)));
      vec3_normalize(c, normal);
    }
    if (face_normal != 0) store(face_normal, load(tmp));
    float frac = RF32(rec + R::kDepth);
    WF32(rec + R::kDepth, RF32(a + S::kExtent) * (K(kImgIntersectOne) - frac));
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
    float k = K(kImgIntersectOne) / dist;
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
    float k = K(kImgIntersectOne) / dist;
    d = {d.x * k, d.y * k, d.z * k};
    store(rec + R::kPoint, V3{(-d.x) * ra, (-d.y) * ra, (-d.z) * ra});
    WF32(rec + R::kDepth, s - dist);
  }
  if (normal != 0) store(normal, d);
  set_result(c, 1);
}

// r3 slot or 0, r4 faces, r5 vertices, r6 edges, r7 normals (u16 each).
GUEST_FN(8001CF34, 428, math::shape_hull_ensure) {
  uint32_t slot = c->r[3];
  uint32_t faces = c->r[4] & 0xFFFF, verts = c->r[5] & 0xFFFF, edges = c->r[6] & 0xFFFF,
           normals = c->r[7] & 0xFFFF;
  if (slot != 0) {
    uint32_t b = R32(slot);
    if (b != 0) {
      if (is_hull_kind(R16(b + S::kKind))) {
        uint32_t h = R32(b + S::kHullPtr);
        if (R16(h + H::kVertexCount) == verts && R16(h + H::kEdgeCount) == edges &&
            R16(h + H::kNormalCount) == normals && R16(h + H::kFaceCount) == faces) {
          c->r[3] = b;
          return;
        }
      }
      sys::mem_free(c, b, kHeapCategory);
      W32(slot, 0);
    }
  }
  uint32_t size = H::kBlockArrays + 12 * (verts + edges + normals) + F::kSize * faces;
  uint32_t b = sys::mem_alloc(c, size, kHeapCategory);
  if (b == 0) {
    c->r[3] = 0;
    return;
  }
  uint32_t h = b + H::kBlockHull;
  uint32_t va = b + H::kBlockArrays;
  uint32_t ea = va + 12 * verts, na = ea + 12 * edges, fa = na + 12 * normals;
  W32(h + H::kVertices, va);
  W32(h + H::kEdges, ea);
  W32(h + H::kNormals, na);
  W32(h + H::kFaces, fa);
  W16(b + S::kKind, S::kHull);
  W32(b + S::kHullPtr, h);
  W16(h + H::kVertexCount, verts);
  W16(h + H::kEdgeCount, edges);
  W16(h + H::kNormalCount, normals);
  W16(h + H::kFaceCount, faces);
  if (slot != 0) W32(slot, b);
  c->r[3] = b;
}

// r3 centre, r4 collision_hull, f1 radius, r5 contact record.
GUEST_FN(8001D0E0, 1368, math::intersect_sphere_hull) {
  uint32_t centre = c->r[3], hull = c->r[4], rec = c->r[5];
  float r = float(c->f[1][0]);
  GuestFrame fr(c, 48);
  uint32_t tmp = fr.at(0), crs = fr.at(16), t_addr = fr.at(32);

  // Bounding planes reject a far sphere before any face is read.
  for (uint32_t i = 0; i < 6; ++i) {
    vec3_sub(c, tmp, centre, hull + H::kPlanePoints + 12 * i);
    float e = vec3_dot(c, tmp, hull + H::kPlaneNormals + 12 * i);
    if (e > r) return set_result(c, 0);
    irq_check(c);
  }

  float r2 = r * r;
  uint32_t n = 0;
  Hull h(hull);
  V3 cv = load(centre);
  for (uint32_t i = 0; i < R16(hull + H::kFaceCount); ++i, irq_check(c)) {
    W32(kHullFaceTestCount, R32(kHullFaceTestCount) + 1);
    uint32_t f = h.face(i), nrm = h.normal(f);
    store(tmp, sub(cv, load(h.vertex(f, 0))));
    float dist = vec3_dot(c, tmp, nrm);
    if (float_abs(c, dist) > r) continue;
    V3 nv = load(nrm);
    V3 q{cv.x - dist * nv.x, cv.y - dist * nv.y, cv.z - dist * nv.z};
    float zero = K(kImgHullSignZero);
    bool outside = edge_side(c, q, h.vertex(f, 0), h.edge(f, 0), nrm, tmp, crs) > zero ||
                   edge_side(c, q, h.vertex(f, 1), h.edge(f, 1), nrm, tmp, crs) > zero;
    if (!outside) {
      float c2 = edge_side(c, q, h.vertex(f, 2), h.edge(f, 2), nrm, tmp, crs);
      if (c2 < zero) {
        store(rec + R::kPoint, q);
        WF32(rec + R::kDepth, dist > zero ? r - dist : dist - r);
        return set_result(c, 1);
      }
    }
    W16(kHullCandidateList + 2 * n, i);
    ++n;
  }

  // Faces whose plane the sphere reaches but whose interior it misses: test their edges.
  for (uint32_t j = 0; j < n; ++j, irq_check(c)) {
    uint32_t f = h.face(R16(kHullCandidateList + 2 * j));
    for (int k = 0; k < 3; ++k) {
      uint32_t v = h.vertex(f, k), e = h.edge(f, k);
      float q = point_edge_distance_sq(c, centre, v, e, t_addr);
      if (q < r2) {
        float t = RF32(t_addr);
        V3 vv = load(v), ev = load(e);
        store(rec + R::kPoint, V3{vv.x + t * ev.x, vv.y + t * ev.y, vv.z + t * ev.z});
        WF32(rec + R::kDepth, r - square_root(c, q));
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
  for (uint32_t i = 0; i < R16(hull + H::kFaceCount); ++i, irq_check(c)) {
    uint32_t f = h.face(i), nrm = h.normal(f);
    V3 v0 = load(h.vertex(f, 0));
    float zero = K(kImgHullSignZero);
    store(tmp, sub(b, v0));
    float d1 = vec3_dot(c, tmp, nrm);
    if (d1 > zero) continue;
    store(tmp, sub(a, v0));
    float d0 = vec3_dot(c, tmp, nrm);
    if (d0 < zero) continue;
    float frac = float_abs(c, d0 / (d0 - d1));
    V3 d = sub(b, a);
    V3 x{a.x + frac * d.x, a.y + frac * d.y, a.z + frac * d.z};
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k)
      inside = !(edge_side(c, x, h.vertex(f, k), h.edge(f, k), nrm, tmp, crs) > zero);
    if (!inside) continue;
    store(rec + R::kPoint, x);
    WF32(rec + R::kDepth, frac);
    if (face_normal != 0) store(face_normal, load(nrm));
    W32(kHullLastFace, i);
    return set_result(c, 1);
  }
  set_result(c, 0);
}

// r3 slot or 0.
GUEST_FN(8001D95C, 172, math::shape_small_ensure) {
  uint32_t slot = c->r[3];
  uint32_t b = 0;
  if (slot != 0) {
    b = R32(slot);
    if (b != 0) {
      if (is_hull_kind(R16(b + S::kKind))) {
        sys::mem_free(c, b, kHeapCategory);
        b = 0;
      } else {
        crt::memset(c, b, 0, S::kSmallSize);
      }
    }
  }
  if (b == 0) b = sys::mem_alloc(c, S::kSmallSize, kHeapCategory);
  if (slot != 0) W32(slot, b);
  c->r[3] = b;
}
