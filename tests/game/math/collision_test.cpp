#include "game/math/collision.h"

#include <bit>
#include <cmath>

#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "tests/game/math/math_support.h"
#include "tests/game/math/unit_constants.h"

namespace {
using namespace vecmat;
namespace S = math::collision_shape;
namespace H = math::collision_hull;
using math::kHullCandidateList, math::kHullFaceTestCount, math::kHullLastFace;

// Guest layout of the test data.
constexpr uint32_t kA = 0x80500000, kB = 0x80500040, kRec = 0x80500080, kNormal = 0x805000A0,
                   kFaceNormal = 0x805000C0, kCentreA = 0x80500100, kCentreB = 0x80500110,
                   kPointB = 0x80500120, kDepth = 0x80500130, kHull = 0x80501000;
constexpr uint32_t kSentinel = 0x5A5A5A5A;

class IntersectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(math::kImgIntersectOne, 1.0f);
    put_f32(math::kImgHullSignZero, 0.0f);
    put_unit_constants();
    for (uint32_t a : {kRec, kRec + 4, kRec + 8, kRec + 12, kNormal, kNormal + 4, kNormal + 8,
                       kFaceNormal, kFaceNormal + 4, kFaceNormal + 8, kDepth})
      put_u32(a, kSentinel);
  }
  void sphere(uint32_t s, uint32_t centre, V3 at, float r) {
    put_u16(s + S::kKind, S::kSphere);
    put_u32(s + S::kCentrePtr, centre);
    put_v3(centre, at);
    put_f32(s + S::kRadius, r);
  }
  void two_ends(uint32_t s, uint16_t kind, V3 e1, V3 e2, float extent) {
    put_u16(s + S::kKind, kind);
    put_v3(s + S::kEndA, e1);
    put_v3(s + S::kEndB, e2);
    put_f32(s + S::kExtent, extent);
  }
  void point(uint32_t s, uint32_t p, V3 at) {
    put_u16(s + S::kKind, S::kPoint);
    put_u32(s + S::kPointPtr, p);
    put_v3(p, at);
  }
  // One triangle in the plane y = 0 with normal +y, vertices counter-clockwise about it:
  // (0,0,0), (0,0,4), (4,0,0); the bounding box [-1,5] x [-1,1] x [-1,5]. Its normal is the
  // second of two, so a fourth corner read past the face's three (vertex 0 along edge 1, from
  // the edge and normal indices) runs from (0,0,0) to (4,0,-4), outside the triangle. A second
  // face past the face count has that segment as its every edge.
  static constexpr uint32_t kVerts = kHull + 200, kEdges = kVerts + 36, kNormals = kEdges + 36;
  void triangle_hull() {
    uint32_t v = kVerts, e = kEdges, n = kNormals, f = n + 24;
    put_u16(kHull + H::kVertexCount, 3);
    put_u16(kHull + H::kEdgeCount, 3);
    put_u16(kHull + H::kNormalCount, 2);
    put_u16(kHull + H::kFaceCount, 1);
    put_words(kHull + H::kVertices, {v, e, n, f});
    put_floats(v, {0, 0, 0, 0, 0, 4, 4, 0, 0});
    put_floats(e, {0, 0, 4, 4, 0, -4, -4, 0, 0});
    put_floats(n, {0, -1, 0, 0, 1, 0});
    for (int i = 0; i < 7; ++i) put_u16(f + 2 * i, uint16_t(i < 6 ? i % 3 : 1));
    for (int i = 0; i < 7; ++i) put_u16(f + 14 + 2 * i, uint16_t(i < 3 ? 0 : 1));
    put_floats(kHull + H::kPlanePoints, {5, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 0, 0, -1});
    put_floats(kHull + H::kPlaneNormals, {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1});
  }
  void hull_shape(uint32_t s) {
    triangle_hull();
    put_u16(s + S::kKind, S::kHull);
    put_u32(s + S::kHullPtr, kHull);
  }
  uint32_t intersect(uint32_t a, uint32_t b, uint32_t normal = kNormal,
                     uint32_t face_normal = kFaceNormal, uint32_t rec = kRec) {
    return math::shape_intersect(&c, a, b, rec, normal, face_normal);
  }
  VectorFakes vec;
};

TEST_F(IntersectTest, NullShapesAndUnsupportedPairsGiveNothing) {
  sphere(kA, kCentreA, {0, 0, 0}, 1);
  EXPECT_EQ(intersect(0, kA), 0u);
  EXPECT_EQ(intersect(kA, 0), 0u);
  // Every pair outside (1,1) (1,4) (1,5) (5,1) (1,7) (7,1) (8,4), with overlapping geometry.
  struct Pair {
    uint16_t a, b;
  } pairs[] = {{4, 1}, {4, 4}, {5, 5}, {5, 4}, {7, 7}, {7, 4}, {8, 1}, {8, 5}, {1, 0},
               {1, 2}, {1, 3}, {1, 6}, {1, 8}, {1, 9}, {0, 1}, {3, 1}, {6, 1}, {2, 2}};
  for (Pair p : pairs) {
    SCOPED_TRACE(testing::Message() << p.a << "," << p.b);
    put_u16(kA + S::kKind, p.a);
    put_u16(kB + S::kKind, p.b);
    put_u32(kA + S::kCentrePtr, kCentreA);
    put_u32(kB + S::kCentrePtr, kCentreA);
    EXPECT_EQ(intersect(kA, kB), 0u);
  }
  for (uint32_t a : {kRec, kRec + 12, kNormal, kFaceNormal}) EXPECT_EQ(R32(a), kSentinel);
  EXPECT_EQ(fake_call_order().size(), 0u);
}

TEST_F(IntersectTest, SphereSphere) {
  sphere(kA, kCentreA, {0, 0, 0}, 1.5f);
  sphere(kB, kCentreB, {2, 0, 0}, 1.0f);
  EXPECT_EQ(intersect(kA, kB), 1u);
  // Point of A's surface facing B, as an offset from A's centre; the zero components carry
  // the sign of the negated difference.
  EXPECT_EQ(words(kRec, 4), (std::vector<uint32_t>{f32_bits(1.5f), f32_bits(-0.0f), f32_bits(-0.0f),
                                                   f32_bits(0.5f)}));
  EXPECT_EQ(get_v3(kNormal), (V3{-1, 0, 0}));  // from B toward A
  EXPECT_EQ(vec.normalize.count(), 1u);

  // Exactly rA + rB apart: no contact, nothing written. 1.7f × 1.7f rounds down to q.
  put_u32(kRec, kSentinel);
  put_v3(kCentreB, {1.7f, 0, 0});
  put_f32(kB + S::kRadius, 1.7f - 1.5f);
  EXPECT_EQ(intersect(kA, kB), 0u);
  EXPECT_EQ(R32(kRec), kSentinel);
  // A NaN centre fails the comparison.
  put_v3(kCentreB, {NAN, 0, 0});
  EXPECT_EQ(intersect(kA, kB), 0u);
}

TEST_F(IntersectTest, SphereSphereWithoutNormalStillFillsTheRecord) {
  sphere(kA, kCentreA, {0, 0, 0}, 1.5f);
  sphere(kB, kCentreB, {0, -2, 0}, 1.0f);
  EXPECT_EQ(intersect(kA, kB, 0), 1u);
  EXPECT_EQ(get_v3(kRec), (V3{-0.0f, -1.5f, -0.0f}));
  EXPECT_EQ(RF32(kRec + 12), 0.5f);
  EXPECT_EQ(vec.normalize.count(), 0u);
  EXPECT_EQ(R32(kNormal), kSentinel);
}

TEST_F(IntersectTest, SphereSphereWithoutRecordNormalisesTheRawDifference) {
  sphere(kA, kCentreA, {0, 0, 0}, 1.5f);
  sphere(kB, kCentreB, {2, 0, 0}, 1.0f);
  V3 before_normalising{};
  Fake normalize(math::vec3_normalize, [&](Ctx* c) {
    before_normalising = get_v3(c->r[3]);
    put_v3(c->r[3], {-1, 0, 0});
  });
  EXPECT_EQ(intersect(kA, kB, kNormal, kFaceNormal, 0), 1u);
  // The sphere test got no record: no square root, and A - B reached the normalisation.
  EXPECT_EQ(vec.sqrt.count(), 0u);
  EXPECT_EQ(before_normalising, (V3{-2, 0, 0}));
  EXPECT_EQ(get_v3(kNormal), (V3{-1, 0, 0}));
  for (uint32_t a : {kRec, kRec + 12}) EXPECT_EQ(R32(a), kSentinel);
}

TEST_F(IntersectTest, SphereSphereWorkerWithoutRecordGivesTheRawDifference) {
  put_v3(kCentreA, {0, 0, 0});
  put_v3(kCentreB, {2, 0, 0});
  EXPECT_EQ(math::intersect_sphere_sphere(&c, kCentreA, kCentreB, 1.5f, 1.0f, kNormal, 0u), 1u);
  EXPECT_EQ(get_v3(kNormal), (V3{-2, 0, 0}));
  EXPECT_EQ(vec.sqrt.count(), 0u);  // no square root without a record
}

// The contact test q < r × r with q = (dx·dx + dy·dy) + dz·dz, each square rounded to single
// before it is added. Each difference leaves q an ulp below r × r (a hit) where another order
// or an unrounded square would make it reach r × r (a miss).
TEST_F(IntersectTest, TheSphereTestsSumTheSquaresInOrder) {
  const float x = std::bit_cast<float>(0x3F356000u), y = std::bit_cast<float>(0x3921E89Bu);
  const float r = 0x1.6e8946p-1f;  // r × r = 0x3F033333
  struct Case {
    const char* what;
    V3 d;
    float r;
  } cases[] = {
      // r × r = 0x3F0080E5. dy·dy and dz·dz are each under half an ulp of dx·dx: added one at
      // a time they leave it; added to each other first they make a whole ulp.
      {"added in turn", {x, y, y}, std::bit_cast<float>(0x3F356001u)},
      // single(0.09f) + single(0.4225f) = 0x3F033332; with 0.65f × 0.65f unrounded, 0x3F033333.
      {"dy·dy rounded first", {0.3f, 0.65f, 0}, r},
      {"dz·dz rounded first", {0.3f, 0, 0.65f}, r},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_v3(kCentreA, k.d);
    put_v3(kCentreB, {0, 0, 0});
    EXPECT_EQ(math::intersect_sphere_sphere(&c, kCentreA, kCentreB, 0.5f, k.r - 0.5f, kNormal, 0u),
              1u);
    EXPECT_EQ(math::intersect_point_sphere(&c, kCentreA, kCentreB, k.r, kNormal, 0u), 1u);
  }
}

TEST_F(IntersectTest, PointSphereEitherOrderPointsFromTheCentreToThePoint) {
  for (bool sphere_first : {true, false}) {
    SCOPED_TRACE(sphere_first);
    SetUp();
    sphere(sphere_first ? kA : kB, kCentreA, {1, 1, 1}, 2);
    point(sphere_first ? kB : kA, kPointB, {1, 2, 1});
    EXPECT_EQ(intersect(kA, kB), 1u);
    EXPECT_EQ(RF32(kRec + 12), 1.0f);
    EXPECT_EQ(get_v3(kNormal), (V3{0, 1, 0}));
    for (uint32_t a : {kRec, kRec + 4, kRec + 8}) EXPECT_EQ(R32(a), kSentinel);
  }
}

TEST_F(IntersectTest, PointSphereWorkerCases) {
  struct Case {
    const char* what;
    V3 p;
    float r;
    uint32_t normal, depth;
    uint32_t hit;
    V3 n;
    float d;
  } cases[] = {
      {"inside with depth", {0, 0, 1.5f}, 2, kNormal, kDepth, 1, {0, 0, 1}, 0.5f},
      {"inside, no depth: raw difference", {0, 0, 1.5f}, 2, kNormal, 0, 1, {0, 0, 1.5f}, 0},
      // 1.3f × 1.3f rounds down to q: q is not under it.
      {"on the surface", {0, 1.3f, 0}, 1.3f, kNormal, kDepth, 0, {}, 0},
      {"outside", {3, 0, 0}, 2, kNormal, kDepth, 0, {}, 0},
      {"depth only", {-1, 0, 0}, 4, 0, kDepth, 1, {}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    put_v3(kPointB, k.p);
    put_v3(kCentreA, {0, 0, 0});
    size_t roots = vec.sqrt.count();
    EXPECT_EQ(math::intersect_point_sphere(&c, kPointB, kCentreA, k.r, k.normal, k.depth), k.hit);
    if (k.hit && k.normal) {
      EXPECT_EQ(get_v3(kNormal), k.n);
    } else {
      EXPECT_EQ(R32(kNormal), kSentinel);
    }
    if (k.hit && k.depth) {
      EXPECT_EQ(RF32(kDepth), k.d);
    } else {
      EXPECT_EQ(R32(kDepth), kSentinel);
    }
    EXPECT_EQ(vec.sqrt.count() - roots, k.hit && k.depth ? 1u : 0u);
  }
}

TEST_F(IntersectTest, SphereCapsuleEitherOrder) {
  struct Case {
    const char* what;
    V3 centre, e1, e2;
    uint32_t hit;
    V3 point, normal;
    float depth;
  } cases[] = {
      {"beside the axis", {1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 1, {1, 0, 0}, {0, 2, 0}, 2.6f - 2},
      {"past the end", {6, 0, 1}, {0, 0, 0}, {4, 0, 0}, 1, {4, 0, 0}, {2, 0, 1}, 2.6f - 2.236068f},
      {"coincident ends act as a sphere",
       {0, 2, 0},
       {0, 0, 0},
       {0, 0, 0},
       1,
       {0, 0, 0},
       {0, 2, 0},
       2.6f - 2},
      // The point is E1 + t × (E2 − E1), each product rounded to single before the sum
      // (t = 0x3F04CA9D); unrounded, each component moves an ulp.
      {"off the axes",
       {1, 2.1f, 0.5f},
       {0.1f, 0.3f, 0.7f},
       {2.3f, 1.7f, 3.1f},
       1,
       {0x1.9bb844p-1f, 0x1.7f058cp-1f, 0x1.77d8dcp+0f},
       {0x1.911ef0p-3f, 0x1.5a16d2p+0f, -0x1.efb1b8p-1f},
       0x1.d9f2e0p-1f},
      // 1 + 1.6f = 2.6f, whose square rounds down to q: q is not under it.
      {"exactly touching", {1, 2.6f, 0}, {0, 0, 0}, {4, 0, 0}, 0, {}, {}, 0},
      {"far", {1, 9, 0}, {0, 0, 0}, {4, 0, 0}, 0, {}, {}, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(vec.normalize.count(), 0u);
    for (bool sphere_first : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << k.what << (sphere_first ? " sphere first" : " capsule first"));
      SetUp();
      sphere(sphere_first ? kA : kB, kCentreA, k.centre, 1.0f);
      two_ends(sphere_first ? kB : kA, S::kCapsule, k.e1, k.e2, 1.6f);
      EXPECT_EQ(intersect(kA, kB), k.hit);
      if (k.hit) {
        EXPECT_EQ(get_v3(kRec), k.point);
        EXPECT_EQ(get_v3(kNormal), k.normal);  // not normalised
        EXPECT_FLOAT_EQ(RF32(kRec + 12), k.depth);
      } else {
        EXPECT_EQ(R32(kRec), kSentinel);
        EXPECT_EQ(R32(kNormal), kSentinel);
      }
    }
  }
}

TEST_F(IntersectTest, NullOutputsThatTheGameWouldWriteAtZeroAreSkipped) {
  // Sphere-capsule with no normal, sphere-point with no record: contact is still reported.
  sphere(kA, kCentreA, {1, 2, 0}, 1.0f);
  two_ends(kB, S::kCapsule, {0, 0, 0}, {4, 0, 0}, 1.5f);
  EXPECT_EQ(intersect(kA, kB, 0), 1u);
  EXPECT_EQ(get_v3(kRec), (V3{1, 0, 0}));
  point(kB, kPointB, {1, 2.5f, 0});
  EXPECT_EQ(intersect(kA, kB, kNormal, 0, 0), 1u);
  EXPECT_EQ(get_v3(kNormal), (V3{0, 1, 0}));
}

TEST_F(IntersectTest, SphereHullCases) {
  struct Case {
    const char* what;
    V3 centre;
    float r;
    uint32_t hit;
    V3 point;
    float depth;
    uint32_t faces_tested;
    bool edge_pass;  // the face went to the candidate list
  } cases[] = {
      {"beyond a bounding plane", {1, 2.5f, 1}, 1, 0, {}, 0, 0, false},
      {"above the face", {1, 0.5f, 1}, 1, 1, {1, 0, 1}, 0.5f, 1, false},
      {"behind the face", {1, -0.5f, 1}, 1, 1, {1, 0, 1}, -1.5f, 1, false},
      {"on the plane", {1, 0, 1}, 1, 1, {1, 0, 1}, -1.0f, 1, false},
      {"touching the plane at r", {1, 1, 1}, 1, 1, {1, 0, 1}, 0.0f, 1, false},
      {"plane out of reach", {1, 0.9f, 1}, 0.5f, 0, {}, 0, 1, false},
      {"on edge 0 counts inside", {0, 0.5f, 2}, 1, 1, {0, 0, 2}, 0.5f, 1, false},
      {"on edge 2 goes to the edge pass", {2, 0.5f, 0}, 1, 1, {2, 0, 0}, 0.5f, 1, true},
      {"beside edge 0", {-0.5f, 0, 2}, 1, 1, {0, 0, 2}, 0.5f, 1, true},
      {"exactly r from edge 0", {-1, 0, 2}, 1, 0, {}, 0, 1, true},
      {"on edge 1 counts inside", {2, 0.5f, 2}, 1, 1, {2, 0, 2}, 0.5f, 1, false},
      {"touching a bounding plane at r: the faces are tried", {1, 2, 1}, 1, 0, {}, 0, 1, false},
      // Within r only of the segment a fourth corner, or a pass over the list's next entry,
      // would test.
      {"beside no edge of the three", {0.5f, 0, -0.7f}, 0.5f, 0, {}, 0, 1, true},
  };
  triangle_hull();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(kRec, kSentinel);
    put_u16(kHullCandidateList, 0xFFFF);
    put_u16(kHullCandidateList + 2, 1);  // past the list: the face past the count
    put_u32(kHullFaceTestCount, 10);
    put_v3(kCentreA, k.centre);
    EXPECT_EQ(math::intersect_sphere_hull(&c, kCentreA, kHull, k.r, kRec), k.hit);
    EXPECT_EQ(R32(kHullFaceTestCount), 10 + k.faces_tested);
    EXPECT_EQ(R16(kHullCandidateList), k.edge_pass ? 0u : 0xFFFFu);
    if (k.hit) {
      EXPECT_EQ(get_v3(kRec), k.point);
      EXPECT_EQ(RF32(kRec + 12), k.depth);
    } else {
      EXPECT_EQ(R32(kRec), kSentinel);
    }
  }
}

// The projected centre C − dist × N and the point on an edge V + t × E round each product to
// single before the sum; unrounded, each component of these moves an ulp. A tilted normal
// (not a unit one: the test takes it as it is) gives the first; the second is a hit on edge 1
// from a centre outside edge 0, which the face pass decides without reading edge 1.
TEST_F(IntersectTest, SphereHullPointsRoundEachProductToSingle) {
  struct Case {
    const char* what;
    V3 centre, normal, vertex1, edge1;
    std::vector<uint32_t> rec;  // the point, then the depth
    bool edge_pass;
  } cases[] = {
      {"inside the face",
       {0.7f, 0.1f, 1},
       {0.1f, 0.7f, 0.3f},
       {0, 0, 4},
       {4, 0, -4},
       {0x3F27EF9E, 0xBE54FDF4, 0x3F5E3540, 0x3F0F5C29},
       false},
      {"on an edge",
       {-1.2f, 0, 2},
       {0, 1, 0},
       {-0.7f, 0.7f, 1.3f},
       {0.3f, -0.3f, 1.3f},
       {0xBF0B5CD0, 0x3F0B5CD0, 0x3FFCB6E6, 0x3E16FC98},
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    triangle_hull();
    put_v3(kNormals + 12, k.normal);
    put_v3(kVerts + 12, k.vertex1);
    put_v3(kEdges + 12, k.edge1);
    put_u16(kHullCandidateList, 0xFFFF);
    put_v3(kCentreA, k.centre);
    EXPECT_EQ(math::intersect_sphere_hull(&c, kCentreA, kHull, 1.0f, kRec), 1u);
    EXPECT_EQ(R16(kHullCandidateList), k.edge_pass ? 0u : 0xFFFFu);
    EXPECT_EQ(words(kRec, 4), k.rec);
  }
}

TEST_F(IntersectTest, EmptyHullStillAppliesThePlanes) {
  triangle_hull();
  put_u16(kHull + H::kFaceCount, 0);
  put_v3(kCentreA, {1, 0.5f, 1});
  EXPECT_EQ(math::intersect_sphere_hull(&c, kCentreA, kHull, 1.0f, kRec), 0u);
  EXPECT_EQ(vec.sub.count(), 6u);
  EXPECT_EQ(R32(kHullFaceTestCount), 0u);
}

TEST_F(IntersectTest, SphereHullThroughShapeIntersectNormalisesTowardTheSphere) {
  sphere(kA, kCentreA, {1, 0.5f, 1}, 1);
  hull_shape(kB);
  EXPECT_EQ(intersect(kA, kB), 1u);
  EXPECT_EQ(get_v3(kRec), (V3{1, 0, 1}));
  EXPECT_EQ(get_v3(kNormal), (V3{0, 1, 0}));
  EXPECT_EQ(vec.normalize.count(), 1u);
  EXPECT_EQ(R32(kFaceNormal), kSentinel);
}

TEST_F(IntersectTest, SegmentHullCases) {
  struct Case {
    const char* what;
    V3 s0, s1;
    uint32_t hit;
    V3 point;
    float frac;
  } cases[] = {
      {"front to back", {1, 1, 1}, {1, -1, 1}, 1, {1, 0, 1}, 0.5f},
      {"back to front", {1, -1, 1}, {1, 1, 1}, 0, {}, 0},
      {"start on the plane", {1, 0, 1}, {1, -1, 1}, 1, {1, 0, 1}, 0.0f},
      {"end on the plane", {1, 1, 1}, {1, 0, 1}, 1, {1, 0, 1}, 1.0f},
      {"both in front", {1, 2, 1}, {1, 1, 1}, 0, {}, 0},
      {"misses the triangle", {5, 1, 5}, {5, -1, 5}, 0, {}, 0},
      {"through a point of an edge", {2, 1, 0}, {2, -1, 0}, 1, {2, 0, 0}, 0.5f},
      {"only through the face past the count", {-1, 1, -1}, {-1, -1, -1}, 0, {}, 0},
  };
  triangle_hull();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u32(kRec, kSentinel);
    put_u32(kFaceNormal, kSentinel);
    put_u32(kHullLastFace, 77);
    put_v3(kCentreA, k.s0);
    put_v3(kCentreB, k.s1);
    EXPECT_EQ(math::intersect_segment_hull(&c, kCentreA, kCentreB, kHull, kRec, kFaceNormal),
              k.hit);
    if (k.hit) {
      EXPECT_EQ(get_v3(kRec), k.point);
      EXPECT_EQ(f32_bits(RF32(kRec + 12)), f32_bits(k.frac));
      EXPECT_EQ(get_v3(kFaceNormal), (V3{0, 1, 0}));
      EXPECT_EQ(R32(kHullLastFace), 0u);
    } else {
      EXPECT_EQ(R32(kRec), kSentinel);
      EXPECT_EQ(R32(kFaceNormal), kSentinel);
      EXPECT_EQ(R32(kHullLastFace), 77u);
    }
  }
  // Without a face-normal output the face is still reported.
  put_v3(kCentreA, {1, 1, 1});
  put_v3(kCentreB, {1, -1, 1});
  EXPECT_EQ(math::intersect_segment_hull(&c, kCentreA, kCentreB, kHull, kRec, 0u), 1u);
  EXPECT_EQ(R32(kHullLastFace), 0u);
  EXPECT_EQ(R32(kFaceNormal), kSentinel);
}

TEST_F(IntersectTest, SegmentHullThroughShapeIntersectTurnsTheFractionIntoDepth) {
  for (uint32_t face_normal : {kFaceNormal, 0u}) {
    SCOPED_TRACE(face_normal);
    SetUp();
    two_ends(kA, S::kSegment, {1, 1, 1}, {1, -3, 1}, 4.0f);
    hull_shape(kB);
    EXPECT_EQ(intersect(kA, kB, kNormal, face_normal), 1u);
    EXPECT_EQ(get_v3(kRec), (V3{1, 0, 1}));
    EXPECT_EQ(RF32(kRec + 12), 3.0f);  // 4 * (1 - 0.25)
    EXPECT_EQ(get_v3(kNormal), (V3{0, 1, 0}));
    if (face_normal) {
      EXPECT_EQ(get_v3(kFaceNormal), (V3{0, 1, 0}));
    } else {
      EXPECT_EQ(R32(kFaceNormal), kSentinel);
    }
  }
}

// X = S0 + f × (S1 − S0) and depth = length factor × (1 − f), f = 0x3F2D6B5B: the blends
// S0 × (1 − f) + S1 × f and S0 + (f × S1 − f × S0), and f × (S1 − S0) unrounded, move x and z
// (0x3EF7BDF0); 3 − 3 × f moves the depth.
TEST_F(IntersectTest, SegmentHullHitPointAndDepthRoundInTheirOrder) {
  two_ends(kA, S::kSegment, {0.1f, 0.7f, 0.1f}, {2.0f / 3.0f, -1.0f / 3.0f, 2.0f / 3.0f}, 3.0f);
  hull_shape(kB);
  EXPECT_EQ(intersect(kA, kB), 1u);
  EXPECT_EQ(words(kRec, 4),
            (std::vector<uint32_t>{0x3EF7BDEFu, 0x00000000u, 0x3EF7BDEFu, 0x3F77BDEFu}));
}

constexpr uint32_t kSlot = 0x80500000;
constexpr uint32_t kHeap = 0x80600000;

class ShapeEnsureTest : public GuestTest {
 protected:
  // The counts as the caller leaves them in r4-r7: only their low halves count.
  uint32_t hull_ensure(uint32_t slot, uint32_t f, uint32_t v, uint32_t e, uint32_t n) {
    c.r[3] = slot, c.r[4] = f, c.r[5] = v, c.r[6] = e, c.r[7] = n;
    return math::shape_hull_ensure.tail(&c);
  }
  uint32_t small_ensure(uint32_t slot) { return math::shape_small_ensure(&c, slot); }

  GuestHeap heap{kHeap, 32, 0xEE};
  Fake& alloc = heap.alloc;
  Fake& free = heap.free;
  MatrixFakes mtx;
};

TEST_F(ShapeEnsureTest, HullEnsureLaysOutANewBlock) {
  uint32_t b = hull_ensure(kSlot, 2, 3, 4, 5);
  ASSERT_EQ(b, kHeap);
  ASSERT_EQ(alloc.count(), 1u);
  EXPECT_EQ(alloc.call(0).arg(0), 200u + 12 * (3 + 4 + 5) + 14 * 2);
  EXPECT_EQ(alloc.call(0).arg(1), 4u);
  EXPECT_EQ(R32(kSlot), b);
  EXPECT_EQ(R16(b + S::kKind), S::kHull);
  EXPECT_EQ(R16(b + 2), 0xEEEEu);  // not written
  EXPECT_EQ(R32(b + S::kHullPtr), b + H::kBlockHull);
  uint32_t h = b + 32;
  EXPECT_EQ(words(h, 6),
            (std::vector<uint32_t>{0x00030004, 0x00050002, b + 200, b + 236, b + 284, b + 344}));
  EXPECT_EQ(R32(b + 8), 0xEEEEEEEEu);
  EXPECT_EQ(R32(h + 24), 0xEEEEEEEEu);
}

TEST_F(ShapeEnsureTest, HullEnsureReusesMatchingCountsAndReplacesOthers) {
  uint32_t b = hull_ensure(kSlot, 2, 3, 4, 5);
  EXPECT_EQ(hull_ensure(kSlot, 2, 3, 4, 5), b);
  put_u16(b + S::kKind, S::kHullB);                    // a second-variant hull is reused too
  EXPECT_EQ(hull_ensure(kSlot, 0x10002, 3, 4, 5), b);  // only the low halves count
  EXPECT_EQ(alloc.count(), 1u);
  EXPECT_EQ(free.count(), 0u);

  struct Case {
    const char* what;
    uint32_t f, v, e, n;
  } cases[] = {{"faces", 9, 3, 4, 5},
               {"vertices", 2, 9, 4, 5},
               {"edges", 2, 3, 9, 5},
               {"normals", 2, 3, 4, 9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    hull_ensure(kSlot, 2, 3, 4, 5);
    uint32_t old = R32(kSlot);
    size_t frees = free.count();
    uint32_t nb = hull_ensure(kSlot, k.f, k.v, k.e, k.n);
    ASSERT_EQ(free.count(), frees + 1);
    EXPECT_EQ(free.calls().back().arg(0), old);
    EXPECT_EQ(free.calls().back().arg(1), 4u);
    EXPECT_NE(nb, old);
    EXPECT_EQ(R32(kSlot), nb);
  }
}

TEST_F(ShapeEnsureTest, HullEnsureFreesAFixedSizeRecordAndHandlesFailure) {
  uint32_t small = small_ensure(kSlot);
  put_u16(small + S::kKind, S::kSphere);
  heap.fail = true;
  EXPECT_EQ(hull_ensure(kSlot, 1, 1, 1, 1), 0u);
  ASSERT_EQ(free.count(), 1u);
  EXPECT_EQ(free.call(0).arg(0), small);
  EXPECT_EQ(R32(kSlot), 0u);
  // A slot address of 0 always allocates and stores nothing.
  heap.fail = false;
  uint32_t a = hull_ensure(0, 1, 1, 1, 1), b = hull_ensure(0, 1, 1, 1, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(R32(kSlot), 0u);
}

TEST_F(ShapeEnsureTest, SmallEnsureCases) {
  // Empty slot: a new record, not cleared.
  uint32_t b = small_ensure(kSlot);
  EXPECT_EQ(R32(kSlot), b);
  EXPECT_EQ(alloc.call(0).arg(0), 32u);
  EXPECT_EQ(alloc.call(0).arg(1), 4u);
  EXPECT_EQ(R32(b), 0xEEEEEEEEu);
  EXPECT_EQ(mtx.memset.count(), 0u);
  // A fixed-size record in the slot is zeroed and kept.
  put_u16(b + S::kKind, S::kCapsule);
  EXPECT_EQ(small_ensure(kSlot), b);
  EXPECT_EQ(get_bytes(b, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(alloc.count(), 1u);
  // A hull block in the slot is freed and replaced.
  uint32_t h = hull_ensure(kSlot, 1, 1, 1, 1);
  uint32_t nb = small_ensure(kSlot);
  EXPECT_EQ(free.calls().back().arg(0), h);
  EXPECT_NE(nb, h);
  EXPECT_EQ(R32(kSlot), nb);
  // Allocation failure leaves 0 in the slot; slot address 0 allocates without storing.
  W32(kSlot, 0);
  heap.fail = true;
  EXPECT_EQ(small_ensure(kSlot), 0u);
  EXPECT_EQ(R32(kSlot), 0u);
  heap.fail = false;
  EXPECT_NE(small_ensure(0), 0u);
  EXPECT_EQ(R32(kSlot), 0u);
}
}  // namespace
