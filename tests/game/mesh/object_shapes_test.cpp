/*
 * Builds collision shapes from a mesh in guest memory and checks the record written for each kind:
 * a sphere from the mesh radius, a capsule from a scan of the vertices, and a hull from triangles
 * welded into shared vertices, edges and normals. A non-zero attach argument makes the mesh's
 * shape word the slot to reuse or replace, and that word then receives the result, 0 included;
 * with attach 0 the word stays untouched. Most hull tests run the real weld tables and allocator,
 * which need the three work tables set up first, and one test fakes the neighbours to fix the
 * order of calls.
 */
#include "game/mesh/object_shapes.h"

#include <cmath>
#include <map>
#include <vector>

#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/mesh_tables.h"
#include "game/system/debug_print.h"
#include "game/system/mem_blocks.h"
#include "game/system/weld_tables.h"
#include "game/video/movie_frame_textures.h"
#include "sdk/crt/crt.h"
#include "tests/game/math/unit_constants.h"
#include "tests/support/guest_heap.h"
#include "tests/support/mem_fakes.h"
#include "tests/support/vecmat.h"

namespace {
using namespace vecmat;
namespace mo = mesh::mesh_object;
namespace S = math::collision_shape;
namespace H = math::collision_hull;
namespace F = math::hull_face;
namespace wt = sys::weld_table;

// The regions bound what a test may plant: 0x2000 bytes between kVerts and kIndices hold 682
// vertices of 12 bytes, and more would run into the indices.
constexpr uint32_t kMesh = 0x80500000, kVerts = 0x80501000, kIndices = 0x80503000;
constexpr uint32_t kRec = 0x80510000;  // a record handed out by a faked allocator
// A marker, not a real record. It suits builds that do not attach or whose allocator is faked; the
// real hull allocator would look at the record the slot names.
constexpr uint32_t kOldShape = 0x12345678;

class ObjectShapeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    mem_fill(kMesh, 0, mo::kSize);
    put_u32(kMesh + mo::kVertices, kVerts);
    put_u32(kMesh + mo::kIndices, kIndices);
  }
  void set_vertices(const std::vector<V3>& vs) {
    // The count is 16 bits wide and decides how much the builder reads. A shorter second set
    // leaves the older vertices in memory behind it, out of the builder's reach.
    put_u16(kMesh + mo::kVertexCount, uint16_t(vs.size()));
    for (size_t i = 0; i < vs.size(); ++i) put_v3(kVerts + 12 * uint32_t(i), vs[i]);
  }
  void set_indices(const std::vector<uint16_t>& is) {
    put_u16(kMesh + mo::kIndexCount, uint16_t(is.size()));
    for (size_t i = 0; i < is.size(); ++i) put_u16(kIndices + 2 * uint32_t(i), is[i]);
  }
  uint32_t build(int32_t kind, int32_t attach) {
    return mesh::object_shape_build(&c, kMesh, kind, attach);
  }
};

// ---- Sphere -----------------------------------------------------------------------------------

TEST_F(ObjectShapeTest, SphereCopiesTheMeshRadiusIntoTheRecord) {
  Fake small(math::shape_small_ensure);
  small.returns(kRec);
  // The slot column is what the allocator is given: 0 for a free-standing record, or the address
  // of the mesh's shape word. The value -2 shows that attaching is decided by non-zero, not by 1.
  struct Case {
    int32_t attach;
    uint32_t slot, shape_after;
  } cases[] = {{0, 0, kOldShape}, {1, kMesh + mo::kShape, kRec}, {-2, kMesh + mo::kShape, kRec}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.attach);
    mem_fill(kRec, 0xEE, 32);
    put_f32(kMesh + mo::kRadius, 2.75f);
    put_u32(kMesh + mo::kShape, kOldShape);
    // The fake outlives the rounds of the loop, so the call is counted from here.
    const size_t before = small.count();
    EXPECT_EQ(build(mesh::kShapeSphere, k.attach), kRec);
    ASSERT_EQ(small.count(), before + 1);
    EXPECT_EQ(small.calls().back().arg(0), k.slot);
    EXPECT_EQ(R16(kRec + S::kKind), S::kSphere);
    // Compared as bits: the radius must be copied unchanged. The record has its kind in bytes 0
    // and 1 and the radius in bytes 8 to 11; the 0xEE filler around them has to survive.
    EXPECT_EQ(R32(kRec + S::kRadius), f32_bits(2.75f));
    // Nothing else of the record is written.
    EXPECT_EQ(get_bytes(kRec + 2, 6), std::vector<uint8_t>(6, 0xEE));
    EXPECT_EQ(get_bytes(kRec + 12, 20), std::vector<uint8_t>(20, 0xEE));
    // The faked allocator never writes to the slot, so the builder itself must have stored the
    // record there.
    EXPECT_EQ(R32(kMesh + mo::kShape), k.shape_after);
  }
}

TEST_F(ObjectShapeTest, RecordAllocationFailureGivesZeroAndClearsAnAttachedSlot) {
  Fake small(math::shape_small_ensure);
  small.returns(0);
  for (int32_t kind : {mesh::kShapeSphere, mesh::kShapeCylinder, mesh::kShapeCylinderAlt}) {
    SCOPED_TRACE(kind);
    put_u32(kMesh + mo::kShape, kOldShape);
    EXPECT_EQ(build(kind, 0), 0u);
    EXPECT_EQ(R32(kMesh + mo::kShape), kOldShape);
    // Attaching stores the failed result as well, so the mesh does not go on pointing at its
    // former shape.
    EXPECT_EQ(build(kind, 1), 0u);
    EXPECT_EQ(R32(kMesh + mo::kShape), 0u);
  }
}

// ---- Cylinder ---------------------------------------------------------------------------------

class CylinderShapeTest : public ObjectShapeTest {
 protected:
  void SetUp() override {
    ObjectShapeTest::SetUp();
    put_f32(mesh::kImgCylinderRadius, 3.0f);  // also the top of the band
    // The extents start inverted, lowest at 1000 and highest at -1000, so the first vertex with an
    // ordinary height replaces both.
    put_f32(mesh::kImgCylinderLowest, 1000.0f);
    put_f32(mesh::kImgCylinderHighest, -1000.0f);
    put_f32(mesh::kImgCylinderBandBottom, -2.0f);
    mem_fill(kRec, 0xEE, 32);
  }
  // The same record is handed out for every build, so a test that builds twice sees the second
  // result written over the first.
  Fake small{math::shape_small_ensure, [](Ctx* c) { c->r[3] = kRec; }};
  // The record's x and z come from vec3_zero: a marker shows that they do and that y is
  // stored after it.
  Fake zero{math::vec3_zero, [](Ctx* c) { put_v3(c->r[3], {7, 7, 7}); }};
};

TEST_F(CylinderShapeTest, BandOfHeightsWidensTheRadiusAndAllVerticesSetTheExtent) {
  // The band is open at both ends, -2 < y < 3. If an end counted, the radius would come out as 30
  // or 40 instead of 10, which is the root of 6 * 6 + 8 * 8. The vertices at -5 and 9 lie outside
  // the band but still set the lowest and highest ends.
  set_vertices({{4, 1, 3},      // inside the band: 5
                {30, 3, 0},     // at the top of the band: left out
                {0, -2, 40},    // at the bottom of the band: left out
                {6, 2.5f, 8},   // inside: 10
                {1, -1.5f, 1},  // inside, narrower
                {0, -5, 0},     // lowest
                {0, 9, 0}});    // highest
  for (int32_t kind : {mesh::kShapeCylinder, mesh::kShapeCylinderAlt}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(build(kind, 1), kRec);
    EXPECT_EQ(R16(kRec + S::kKind), S::kCapsule);  // 5 for kind 6 too
    EXPECT_EQ(get_v3(kRec + S::kEndA), (V3{7, -5, 7}));
    EXPECT_EQ(get_v3(kRec + S::kEndB), (V3{7, 9, 7}));
    EXPECT_EQ(RF32(kRec + S::kExtent), 10.0f);
    EXPECT_EQ(R32(kMesh + mo::kShape), kRec);
  }
  // Two builds with two end points each make four calls.
  ASSERT_EQ(zero.count(), 4u);
  EXPECT_EQ(zero.call(0).arg(0), kRec + S::kEndA);
  EXPECT_EQ(zero.call(1).arg(0), kRec + S::kEndB);
}

TEST_F(CylinderShapeTest, RadiusIsTheSingleRootOfSingleSquares) {
  // single(single(x^2) + single(z^2)) = 19.053; either square left in double gives a sum
  // whose root rounds one ulp lower (0x408BADDE).
  set_vertices({{2.13f, 0, 3.81f}});
  EXPECT_EQ(build(mesh::kShapeCylinder, 0), kRec);
  // About 4.365. The comparison is on bits because the roundings under test differ by a single
  // ulp, which a tolerance would hide.
  EXPECT_EQ(R32(kRec + S::kExtent), 0x408BADDFu);
}

TEST_F(CylinderShapeTest, WithoutVerticesInTheBandTheStartValuesStay) {
  struct Case {
    std::vector<V3> verts;
    float lowest, highest;
  } cases[] = {
      {{}, 1000.0f, -1000.0f},
      {{{50, 3, 50}, {50, -2, 50}, {50, 20, 50}}, -2.0f, 20.0f},
  };
  // With no vertices the ends keep their inverted start heights, 1000 and -1000. In the second
  // case the heights 3 and -2 sit on the band's ends and 20 lies above it, so the radius stays 3
  // although the vertices are about 70.7 from the axis, while the ends still move to -2 and 20.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.verts.size());
    set_vertices(k.verts);
    EXPECT_EQ(build(mesh::kShapeCylinder, 0), kRec);
    EXPECT_EQ(RF32(kRec + S::kExtent), 3.0f);
    EXPECT_EQ(RF32(kRec + S::kEndA + 4), k.lowest);
    EXPECT_EQ(RF32(kRec + S::kEndB + 4), k.highest);
  }
}

// Equal values replace nothing: only a strictly lower, higher or wider value is taken, which the
// signed zeros show (-0 and +0 compare equal but keep their own bits).
TEST_F(CylinderShapeTest, EqualValuesKeepTheStartValues) {
  // The results' bits: a signed zero compared by value would hide the sign.
  struct Case {
    const char* what;
    float radius, lowest, highest;
    V3 vertex;
    float extent, low, high;
  } cases[] = {
      {"y of -0 against extents of +0", 3.0f, 0.0f, 0.0f, {0, -0.0f, 0}, 3.0f, 0.0f, 0.0f},
      {"y of +0 against extents of -0", 3.0f, -0.0f, -0.0f, {0, 0.0f, 0}, 3.0f, -0.0f, -0.0f},
      // The band runs up to -0: a vertex on the axis in it is +0 away, equal to the start -0.
      {"width of +0 against a radius of -0",
       -0.0f,
       1000.0f,
       -1000.0f,
       {0, -1.0f, 0},
       -0.0f,
       -1.0f,
       -1.0f},
  };
  // In the first two cases the vertex is on the axis inside the band, so its width of 0 cannot
  // beat the radius of 3 and the signs of the two heights are what is tested.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_f32(mesh::kImgCylinderRadius, k.radius);
    put_f32(mesh::kImgCylinderLowest, k.lowest);
    put_f32(mesh::kImgCylinderHighest, k.highest);
    set_vertices({k.vertex});
    EXPECT_EQ(build(mesh::kShapeCylinder, 0), kRec);
    EXPECT_EQ(R32(kRec + S::kExtent), f32_bits(k.extent));
    EXPECT_EQ(R32(kRec + S::kEndA + 4), f32_bits(k.low));
    EXPECT_EQ(R32(kRec + S::kEndB + 4), f32_bits(k.high));
  }
}

// ---- Polyhedron, with the game's own weld tables, vector routines and hull allocator ---------

class PolyhedronShapeTest : public ObjectShapeTest {
 protected:
  void SetUp() override {
    ObjectShapeTest::SetUp();
    put_unit_constants(1e-6f);
    // The box starts inside out, so any ordinary coordinate replaces both the minimum and the
    // maximum.
    put_f32(math::kImgBoundsMinStart, 1e30f);
    put_f32(math::kImgBoundsMaxStart, -1e30f);
    put_f32(mesh::kImgMeshUnit, 1.0f);
    put_f32(mesh::kImgQuadZ, -1.0f);
    // Enough for 1024 triangles: three vertices and three edges for each make 3072, plus one
    // normal each.
    make_work_tables(3072, 3072, 1024);
  }
  // The three words are the vertex, edge and normal tables, in that order. A repeated call makes
  // new tables and drops the old addresses without freeing them, which also gives later rounds
  // empty tables.
  void make_work_tables(uint16_t v, uint16_t e, uint16_t n) {
    put_u32(mesh::kShapeWorkRecords, sys::resource_record_alloc(&c, v));
    put_u32(mesh::kShapeWorkRecords + 4, sys::resource_record_alloc(&c, e));
    put_u32(mesh::kShapeWorkRecords + 8, sys::resource_record_alloc(&c, n));
  }
  // The hull is not a separate allocation: it sits inside the record's block, and the vector and
  // triangle arrays share that block too.
  uint32_t hull(uint32_t rec) const { return rec + H::kBlockHull; }
  uint16_t count(uint32_t rec, uint32_t field) const { return R16(hull(rec) + field); }
  V3 vec(uint32_t rec, uint32_t array, uint32_t i) const {
    return get_v3(R32(hull(rec) + array) + 12 * i);
  }
  // A triangle is seven 16-bit words, 14 bytes: three vertex indices, three edge indices and one
  // normal index, each pointing into its own welded array.
  std::vector<uint16_t> triangle(uint32_t rec, uint32_t i) const {
    const uint32_t f = R32(hull(rec) + H::kFaces) + F::kSize * i;
    std::vector<uint16_t> out;
    for (uint32_t k = 0; k < 7; ++k) out.push_back(R16(f + 2 * k));
    return out;
  }
  // Planes 0, 1, 4 through the maximum corner with normals +x, +z, +y; 2, 3, 5 through the
  // minimum corner with -x, -z, -y.
  void expect_planes(uint32_t rec, V3 lo, V3 hi) {
    const V3 points[6] = {hi, hi, lo, lo, hi, lo};
    const V3 normals[6] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    for (uint32_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(get_v3(hull(rec) + H::kPlanePoints + 12 * i), points[i]);
      // Normals are compared as bits, so a component of -0 would fail where +0 is expected.
      EXPECT_EQ(v3_bits(hull(rec) + H::kPlaneNormals + 12 * i),
                bits3(normals[i].x, normals[i].y, normals[i].z));
    }
  }
  GuestHeap heap;
};

TEST_F(PolyhedronShapeTest, SquareOfTwoTrianglesWeldsVerticesEdgesAndNormals) {
  set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  set_indices({0, 1, 2, 2, 1, 3});
  put_u32(kMesh + mo::kShape, 0);
  // The work tables already came from this heap, so allocations are counted from here. The build
  // may add one block for the whole record.
  const size_t allocs = heap.allocs.size();
  const uint32_t rec = build(mesh::kShapePolyhedron, 1);
  ASSERT_NE(rec, 0u);
  ASSERT_EQ(heap.allocs.size(), allocs + 1);
  // Here 200 fixed bytes, 12 * 11 = 132 for the vectors and 14 * 2 = 28 for the triangles, 360 in
  // all.
  EXPECT_EQ(heap.size_of(rec), 200u + 12 * (4 + 6 + 1) + 14 * 2);
  EXPECT_EQ(heap.category_of(rec), 4u);
  EXPECT_EQ(R32(kMesh + mo::kShape), rec);
  EXPECT_EQ(R16(rec + S::kKind), S::kHull);
  EXPECT_EQ(R32(rec + S::kHullPtr), hull(rec));
  EXPECT_EQ(get_bytes(rec + 8, 24), std::vector<uint8_t>(24, 0xA5));  // left as allocated

  EXPECT_EQ(count(rec, H::kVertexCount), 4u);
  EXPECT_EQ(count(rec, H::kEdgeCount), 6u);
  EXPECT_EQ(count(rec, H::kNormalCount), 1u);
  EXPECT_EQ(count(rec, H::kFaceCount), 2u);
  const V3 verts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  // Edges are difference vectors taken around each triangle. The shared diagonal appears twice, as
  // (-1, 1, 0) from 1 to 2 and as (1, -1, 0) from 2 to 1, because opposite vectors are not equal
  // and do not weld. Two triangles therefore keep six edges.
  const V3 edges[] = {{1, 0, 0}, {-1, 1, 0}, {0, -1, 0}, {1, -1, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(vec(rec, H::kVertices, i), verts[i]) << i;
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(vec(rec, H::kEdges, i), edges[i]) << i;
  EXPECT_EQ(vec(rec, H::kNormals, 0), (V3{0, 0, 1}));
  EXPECT_EQ(triangle(rec, 0), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(triangle(rec, 1), (std::vector<uint16_t>{2, 1, 3, 3, 4, 5, 0}));
  expect_planes(rec, {0, 0, 0}, {1, 1, 0});
}

TEST_F(PolyhedronShapeTest, WeldingSharesEqualVectorsOnly) {
  struct Case {
    const char* what;
    std::vector<V3> verts;
    std::vector<uint16_t> indices;
    uint16_t v, e, n;
    std::vector<std::vector<uint16_t>> triangles;
  } cases[] = {
      {"equal indices: one vertex, a zero edge and a zero normal",
       {{2, 3, 4}},
       {0, 0, 0},
       1,
       1,
       1,
       {{0, 0, 0, 0, 0, 0, 0}}},
      {"a moved copy shares the edges and the normal",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
       {0, 1, 2, 3, 4, 5},
       6,
       3,
       1,
       {{0, 1, 2, 0, 1, 2, 0}, {3, 4, 5, 0, 1, 2, 0}}},
      {"the reversed triangle: same vertices, reversed edges, the opposite normal",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2, 0, 2, 1},
       3,
       6,
       2,
       {{0, 1, 2, 0, 1, 2, 0}, {0, 2, 1, 3, 4, 5, 1}}},
      {"seven indices: the last is ignored",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       {0, 1, 2, 2, 1, 3, 3},
       4,
       6,
       1,
       {{0, 1, 2, 0, 1, 2, 0}, {2, 1, 3, 3, 4, 5, 0}}},
      {"two indices: no triangle", {{0, 0, 0}, {1, 0, 0}}, {0, 1}, 0, 0, 0, {}},
  };
  // Each round builds without attaching and so gets a new record sized for its own counts. Indices
  // are taken in whole threes: seven give two triangles, and two give none, which still yields a
  // valid record of 200 bytes with all counts 0.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    set_vertices(k.verts);
    set_indices(k.indices);
    const uint32_t rec = build(mesh::kShapePolyhedron, 0);
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(heap.size_of(rec), 200u + 12 * (k.v + k.e + k.n) + 14 * k.triangles.size());
    EXPECT_EQ(count(rec, H::kVertexCount), k.v);
    EXPECT_EQ(count(rec, H::kEdgeCount), k.e);
    EXPECT_EQ(count(rec, H::kNormalCount), k.n);
    ASSERT_EQ(count(rec, H::kFaceCount), k.triangles.size());
    for (uint32_t i = 0; i < k.triangles.size(); ++i) EXPECT_EQ(triangle(rec, i), k.triangles[i]);
  }
}

TEST_F(PolyhedronShapeTest, PlanesBoundEveryVertexOfTheMeshReferencedOrNot) {
  // The fifth vertex is named by no index: the welded vertices leave it out, the box does not.
  set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, -9, 4}});
  set_indices({0, 1, 2, 2, 1, 3});
  const uint32_t rec = build(mesh::kShapePolyhedron, 0);
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(count(rec, H::kVertexCount), 4u);
  // The unreferenced vertex (9, -9, 4) alone sets the maximum x and z and the minimum y; the
  // square supplies the rest.
  expect_planes(rec, {0, -9, 0}, {9, 1, 4});
}

TEST_F(PolyhedronShapeTest, AttachedRecordIsReusedWhileTheCountsStay) {
  set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  set_indices({0, 1, 2, 2, 1, 3});
  put_u32(kMesh + mo::kShape, 0);
  const uint32_t first = build(mesh::kShapePolyhedron, 1);
  ASSERT_NE(first, 0u);
  const size_t allocs = heap.allocs.size();
  // Moved vertices, same counts: the same record, rewritten.
  set_vertices({{0, 0, 2}, {3, 0, 2}, {0, 3, 2}, {3, 3, 2}});
  // The counts are still 4 vertices, 6 edges, 1 normal and 2 triangles, so the block has the right
  // size. Its contents must be rewritten in full, which the new vertex and box values show.
  EXPECT_EQ(build(mesh::kShapePolyhedron, 1), first);
  EXPECT_EQ(heap.allocs.size(), allocs);
  EXPECT_EQ(vec(first, H::kVertices, 3), (V3{3, 3, 2}));
  expect_planes(first, {0, 0, 2}, {3, 3, 2});
  // One triangle less: the old record is freed and a new one made.
  set_indices({0, 1, 2});
  // The mesh still has four vertices, but one triangle welds to 3 vertices, 3 edges and 1 normal.
  // It is the welded counts that decide about reuse, not the mesh's own vertex count.
  const uint32_t second = build(mesh::kShapePolyhedron, 1);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_TRUE(heap.freed.count(first));
  EXPECT_EQ(R32(kMesh + mo::kShape), second);
  // Without attaching, a new record every time and the slot untouched.
  const uint32_t third = build(mesh::kShapePolyhedron, 0);
  EXPECT_NE(third, second);
  EXPECT_EQ(R32(kMesh + mo::kShape), second);
}

TEST_F(PolyhedronShapeTest, FailedAllocationGivesZero) {
  set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  set_indices({0, 1, 2});
  put_u32(kMesh + mo::kShape, kOldShape);
  // Set after SetUp, because the work tables have to be allocated first. From here the refused
  // block is the hull record.
  heap.fail = true;
  EXPECT_EQ(build(mesh::kShapePolyhedron, 0), 0u);
  EXPECT_EQ(R32(kMesh + mo::kShape), kOldShape);
  // An attached build looks at the record its slot names, so the marker has to go before the real
  // allocator sees it.
  put_u32(kMesh + mo::kShape, 0);
  EXPECT_EQ(build(mesh::kShapePolyhedron, 1), 0u);
  EXPECT_EQ(R32(kMesh + mo::kShape), 0u);
}

// More triangles than the work tables hold would be welded past their ends: such a mesh is
// refused before anything is written, and an attached record is given back.
TEST_F(PolyhedronShapeTest, MeshBeyondTheWorkTablesIsRefused) {
  struct Case {
    const char* what;
    uint16_t vcap, ecap, ncap;
    uint32_t triangles;
    bool built;
  } cases[] = {
      {"1024 triangles fit", 3072, 3072, 1024, 1024, true},
      {"1025 triangles overrun the triangle buffer", 3072, 3072, 1024, 1025, false},
      {"ten triangles fit thirty vertices", 30, 30, 10, 10, true},
      {"eleven overrun thirty vertices", 30, 60, 20, 11, false},
      {"eleven overrun thirty edges", 60, 30, 20, 11, false},
      {"eleven overrun ten normals", 60, 60, 10, 11, false},
  };
  set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    make_work_tables(k.vcap, k.ecap, k.ncap);
    std::vector<uint16_t> is;
    // All triangles are the same one, which would weld down to 3 vertices, 3 edges and 1 normal.
    // The refusal goes by the worst case, in which nothing is shared: ten triangles need 30
    // vertices, 30 edges and 10 normals and fit exactly, while eleven need 33, 33 and 11.
    for (uint32_t i = 0; i < k.triangles; ++i) is.insert(is.end(), {0, 1, 2});
    set_indices(is);
    // The attached record is a sphere, so it cannot be reused for a hull. It must be gone after a
    // successful build as well as after a refusal.
    const uint32_t old = heap.allocate(32, 4);
    put_u16(old + S::kKind, S::kSphere);
    put_u32(kMesh + mo::kShape, old);
    // Clearing the work tables is the first step of welding, so a count of 0 shows that a refused
    // mesh never reached them. The fake clears nothing; the rounds that do build rely on the fresh
    // tables made above.
    Fake clear(sys::weld_table_clear);
    const uint32_t rec = build(mesh::kShapePolyhedron, 1);
    EXPECT_EQ(rec != 0, k.built);
    EXPECT_TRUE(heap.freed.count(old));  // replaced either way
    EXPECT_EQ(R32(kMesh + mo::kShape), rec);
    if (!k.built) {
      EXPECT_EQ(clear.count(), 0u);
    }
  }
}

TEST_F(PolyhedronShapeTest, MissingWorkTableRefusesTheMesh) {
  set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  set_indices({0, 1, 2});
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    make_work_tables(3072, 3072, 1024);
    // One table is missing in each round. All three were remade just before, so the refusal can be
    // put down to this one.
    put_u32(mesh::kShapeWorkRecords + 4 * i, 0);
    Fake clear(sys::weld_table_clear);
    EXPECT_EQ(build(mesh::kShapePolyhedron, 0), 0u);
    EXPECT_EQ(clear.count(), 0u);
  }
}

// ---- Polyhedron: the calls, in their order, with every neighbour faked -----------------------

TEST_F(ObjectShapeTest, PolyhedronCallsItsNeighboursInTheWeldingOrder) {
  constexpr uint32_t kVt = 0x80520000, kEt = 0x80520100, kNt = 0x80520200;
  constexpr uint32_t kBlock = 0x80530000;
  put_u32(mesh::kShapeWorkRecords, kVt);
  put_u32(mesh::kShapeWorkRecords + 4, kEt);
  put_u32(mesh::kShapeWorkRecords + 8, kNt);
  for (uint32_t t : {kVt, kEt, kNt}) {
    put_u16(t + wt::kCapacity, 3072);
    // The vector arrays start 0x100 apart, which leaves room for 21 vectors of 12 bytes each. The
    // largest table here receives six.
    put_u32(t + wt::kVectors, t + 0x1000);
  }
  set_vertices({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1}});
  set_indices({0, 1, 2, 2, 1, 3});

  VectorFakes vec;
  Fake clear(sys::weld_table_clear);
  Fake memset(crt::memset, fake_memset_body);
  // Each table numbers vectors in first-seen order; the arguments are kept for the check.
  std::map<uint32_t, std::vector<V3>> tables;
  std::vector<std::pair<uint32_t, V3>> adds;
  // Stands in for the weld table: r3 points to the vector and r4 names the table. An equal vector
  // gets its existing index, a new one the next. The vector and the count are also written to
  // guest memory, since the builder later sizes and copies its arrays from there.
  Fake add(sys::weld_table_add, [&](Ctx* c) {
    const V3 v = get_v3(c->r[3]);
    adds.push_back({c->r[4], v});
    auto& t = tables[c->r[4]];
    uint32_t i = 0;
    while (i < t.size() && !(t[i] == v)) ++i;
    if (i == t.size()) t.push_back(v);
    put_v3(c->r[4] + 0x1000 + 12 * i, v);
    put_u16(c->r[4] + wt::kCount, uint16_t(t.size()));
    c->r[3] = i;
  });
  // Gives the plain cross product of b - a and d - b, without scaling it. The first triangle
  // yields (0, 0, 6), so the expected (0, 0, 1) proves that the builder normalises before it
  // welds.
  Fake normal(math::vec3_triangle_normal, [](Ctx* c) {
    const V3 a = get_v3(c->r[3]), b = get_v3(c->r[4]), d = get_v3(c->r[5]);
    const V3 u{b.x - a.x, b.y - a.y, b.z - a.z}, w{d.x - b.x, d.y - b.y, d.z - b.z};
    put_v3(c->r[6], {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x});
  });
  // Lays out the block as the real one would be used: vertices, edges, normals and triangles one
  // after another, sized from the counts in r5, r6 and r7. The builder needs the four pointers and
  // the kind to know where to copy.
  Fake ensure(math::shape_hull_ensure, [](Ctx* c) {
    const uint32_t v = c->r[5], e = c->r[6], n = c->r[7];
    put_u16(kBlock + S::kKind, S::kHull);
    put_u32(kBlock + S::kHullPtr, kBlock + H::kBlockHull);
    const uint32_t va = kBlock + H::kBlockArrays, ea = va + 12 * v, na = ea + 12 * e;
    put_words(kBlock + H::kBlockHull + H::kVertices, {va, ea, na, na + 12 * n});
    c->r[3] = kBlock;
  });
  Fake copy(sys::resource_set_step, fake_memcpy_body);
  // The six floats are minimum and maximum for x, then y, then z. The result 0 does not stop the
  // builder; it goes on to write the planes from the box.
  Fake bounds(math::points_bounds_cube_test, [](Ctx* c) {
    put_floats(c->r[5], {-1, 2, -3, 4, -5, 6});
    c->r[3] = 0;
  });
  Fake fill(sys::zero_fill, [](Ctx* c) { mem_fill(c->r[3], 0, c->r[4]); });

  EXPECT_EQ(build(mesh::kShapePolyhedron, 1), kBlock);

  const uint32_t A = sys::weld_table_add, D = math::vec3_sub, N = math::vec3_triangle_normal,
                 U = math::vec3_normalize, C = sys::weld_table_clear, M = crt::memset;
  std::vector<uint32_t> want = {C, C, C, M};
  // Twelve calls per triangle. For each side the start vertex is welded, then the difference to
  // the next vertex is formed and welded as an edge; the normal is computed, normalised and welded
  // last. The order matters because indices are given out in order of first sight.
  for (int t = 0; t < 2; ++t) want.insert(want.end(), {A, D, A, A, D, A, A, D, A, N, U, A});
  const uint32_t Y = sys::resource_set_step;
  // The record can be requested only now, when the welded counts are known. Four copies fill its
  // arrays, then the box is measured, and both plane arrays are zeroed before their values are
  // set.
  want.insert(want.end(), {math::shape_hull_ensure, Y, Y, Y, Y, math::points_bounds_cube_test,
                           sys::zero_fill, sys::zero_fill});
  EXPECT_EQ(fake_call_order(), want);

  EXPECT_EQ(clear.call(0).arg(0), kVt);
  EXPECT_EQ(clear.call(1).arg(0), kEt);
  EXPECT_EQ(clear.call(2).arg(0), kNt);
  EXPECT_EQ(memset.call(0).arg(0), mesh::kShapeTriangleBuffer);
  EXPECT_EQ(memset.call(0).arg(1), 0u);
  EXPECT_EQ(memset.call(0).arg(2), mesh::kShapeTriangleBufferSize);
  // p0, p1 - p0, p1, p2 - p1, p2, p0 - p2, the normalised normal, per triangle.
  const std::vector<std::pair<uint32_t, V3>> want_adds = {
      {kVt, {0, 0, 0}},  {kEt, {2, 0, 0}}, {kVt, {2, 0, 0}},   {kEt, {-2, 3, 0}}, {kVt, {0, 3, 0}},
      {kEt, {0, -3, 0}}, {kNt, {0, 0, 1}}, {kVt, {0, 3, 0}},   {kEt, {2, -3, 0}}, {kVt, {2, 0, 0}},
      {kEt, {0, 3, 1}},  {kVt, {2, 3, 1}}, {kEt, {-2, 0, -1}},
  };
  // Seven welds per triangle: three vertices, three edges and a normal.
  ASSERT_EQ(adds.size(), 14u);
  for (size_t i = 0; i < want_adds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(adds[i].first, want_adds[i].first);
    EXPECT_EQ(adds[i].second, want_adds[i].second);
  }
  // The last weld is the second triangle's normal. Its cross product is (-3, -2, 6), of length 7,
  // and sevenths have no exact float form, so the table is checked here and not the vector.
  EXPECT_EQ(adds[13].first, kNt);

  // The record's size and the copies follow the welded counts.
  const FakeCall& e = ensure.call(0);
  EXPECT_EQ(e.arg(0), kMesh + mo::kShape);
  EXPECT_EQ(e.arg(1), 2u);  // triangles
  EXPECT_EQ(e.arg(2), 4u);  // vertices
  EXPECT_EQ(e.arg(3), 6u);  // edges
  EXPECT_EQ(e.arg(4), 2u);  // normals
  // Sizes follow from the welded counts: 4 * 12, 6 * 12 and 2 * 12 bytes of vectors, and below
  // them 2 * 14 bytes of triangles.
  EXPECT_EQ(copy.call(0).arg(2), 48u);
  EXPECT_EQ(copy.call(1).arg(2), 72u);
  EXPECT_EQ(copy.call(2).arg(2), 24u);
  EXPECT_EQ(copy.call(3).arg(1), mesh::kShapeTriangleBuffer);
  EXPECT_EQ(copy.call(3).arg(2), 28u);
  EXPECT_EQ(bounds.call(0).arg(0), 4u);
  // The box is measured over the mesh's own vertex array, not over the welded copy, which is why
  // vertices that no index names still widen it.
  EXPECT_EQ(bounds.call(0).arg(1), kVerts);
  EXPECT_EQ(fill.call(0).arg(0), kBlock + H::kBlockHull + H::kPlanePoints);
  EXPECT_EQ(fill.call(0).arg(1), 72u);
  EXPECT_EQ(fill.call(1).arg(0), kBlock + H::kBlockHull + H::kPlaneNormals);
  EXPECT_EQ(fill.call(1).arg(1), 72u);
  // The box the bounds routine gave: minimum corner (-1, -3, -5), maximum (2, 4, 6).
  EXPECT_EQ(get_v3(kBlock + H::kBlockHull + H::kPlanePoints), (V3{2, 4, 6}));
  // Plane 2 starts at 2 * 12 = 24 bytes and is the first of the planes through the minimum corner.
  EXPECT_EQ(get_v3(kBlock + H::kBlockHull + H::kPlanePoints + 24), (V3{-1, -3, -5}));
  EXPECT_EQ(R32(kMesh + mo::kShape), kBlock);
}

// ---- Unknown kinds ----------------------------------------------------------------------------

TEST_F(ObjectShapeTest, UnknownKindReportsAndGivesZero) {
  Fake print(sys::debug_print_alt);
  Fake assertion(video::assert_fail);
  Fake small(math::shape_small_ensure);
  for (int32_t kind : {0, 2, 3, 7, 8, -1}) {
    SCOPED_TRACE(kind);
    // Both ways end in 0 with the same report and assertion; attaching differs in that the 0 also
    // replaces the mesh's shape word. Six kinds tried both ways give the 12 reports counted below.
    for (int32_t attach : {0, 1}) {
      put_u32(kMesh + mo::kShape, kOldShape);
      EXPECT_EQ(build(kind, attach), 0u);
      EXPECT_EQ(R32(kMesh + mo::kShape), attach ? 0u : kOldShape);
      const FakeCall& p = print.calls().back();
      EXPECT_EQ(p.arg(0), mesh::kShapeUnknownKindText);
      EXPECT_EQ(int32_t(p.arg(1)), kind);
      EXPECT_EQ(p.arg(2), kMesh);
      const FakeCall& a = assertion.calls().back();
      EXPECT_EQ(a.arg(0), 0u);
      EXPECT_EQ(a.arg(1), mesh::kShapeUnknownKindAssertText);
      EXPECT_EQ(a.arg(2), mesh::kMeshSourceFileText);
      EXPECT_EQ(int32_t(a.arg(3)), mesh::kShapeUnknownKindLine);
    }
  }
  EXPECT_EQ(print.count(), 12u);
  EXPECT_EQ(assertion.count(), 12u);
  // An unknown kind is turned away before any record is requested.
  EXPECT_EQ(small.count(), 0u);
}
}  // namespace
