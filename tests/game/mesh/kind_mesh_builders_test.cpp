/*
 * Drives the builders that turn a short scaled outline into either a flat two-sided mesh or a
 * closed pyramid. The dispatch finds a kind through a table in guest memory, the kind's builder
 * lays out its points on the stack, and the low byte of a flag chooses the maker. The flat maker
 * allocates its coordinate and index arrays, sets a texture and frees the arrays; the pyramid
 * maker works in fixed scratch arrays and sets no texture. Both end in the faked mesh creation,
 * whose record is compared with the outlines and index lists restated here.
 */
#include "game/mesh/kind_mesh_builders.h"

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/debug_print.h"
#include "game/video/movie_frame_textures.h"
#include "tests/game/mesh/kind_mesh_image.h"
#include "tests/game/mesh/mesh_shape_fakes.h"
#include "tests/support/guest_heap.h"

namespace {
using Tri = std::vector<uint16_t>;
// Guest address of the outlines that go straight to a maker, without a kind's builder in between.
constexpr uint32_t kOutlineAt = 0x80500000;
constexpr int32_t kTexture = 0x4321;

// An outline coordinate as the table lists it: the low byte of the constant's address
// (0x80389E..), 0x2C being the unscaled z constant.
float coord(uint8_t low, float s) {
  if (low == 0x2C) return kind_image::kZ;
  if (low == 0x30) return kind_image::kLow * s;
  // The constants are four-byte floats starting at 0x48, so 0x48 is entry 0, 0x54 is entry 3 and
  // 0x7C is entry 13.
  return kind_image::kOutline[(low - 0x48) / 4] * s;
}
// xy holds the low address bytes of each point's x and y, and only the first n pairs count. The
// points are in strip order, so three consecutive ones form a triangle.
struct KindOutline {
  int n;
  uint8_t xy[6][2];
};
// The outline of every kind, in strip order.
const KindOutline kKinds[16] = {
    {3, {{0x48, 0x4C}, {0x50, 0x48}, {0x48, 0x54}}},
    {3, {{0x58, 0x48}, {0x50, 0x48}, {0x5C, 0x50}}},
    {4, {{0x70, 0x60}, {0x50, 0x2C}, {0x58, 0x60}, {0x48, 0x78}}},
    {3, {{0x60, 0x48}, {0x64, 0x48}, {0x58, 0x50}}},
    {4, {{0x74, 0x2C}, {0x70, 0x60}, {0x68, 0x5C}, {0x70, 0x6C}}},
    {5, {{0x6C, 0x78}, {0x68, 0x78}, {0x70, 0x68}, {0x68, 0x68}, {0x70, 0x30}}},
    {4, {{0x2C, 0x7C}, {0x70, 0x50}, {0x68, 0x58}, {0x68, 0x64}}},
    {4, {{0x70, 0x74}, {0x5C, 0x70}, {0x68, 0x2C}, {0x68, 0x78}}},
    {3, {{0x48, 0x60}, {0x5C, 0x2C}, {0x68, 0x6C}}},
    {3, {{0x68, 0x68}, {0x70, 0x48}, {0x2C, 0x70}}},
    {3, {{0x48, 0x58}, {0x50, 0x2C}, {0x58, 0x6C}}},
    {3, {{0x50, 0x74}, {0x5C, 0x5C}, {0x4C, 0x64}}},
    {3, {{0x5C, 0x58}, {0x5C, 0x5C}, {0x58, 0x50}}},
    {4, {{0x70, 0x4C}, {0x70, 0x5C}, {0x68, 0x58}, {0x2C, 0x64}}},
    {6, {{0x54, 0x7C}, {0x50, 0x48}, {0x5C, 0x58}, {0x68, 0x64}, {0x4C, 0x5C}, {0x7C, 0x64}}},
    {4, {{0x50, 0x4C}, {0x50, 0x50}, {0x48, 0x58}, {0x74, 0x50}}},
};

// The offset and the bias are added in two steps, each rounded to single precision. Adding them to
// each other first could change the last bit, and the callers compare bits.
float uv_u(float x, uint32_t k) {
  const float t = x + kind_image::uv_offset_u(k);
  return t + kind_image::kBias;
}
float uv_v(float y, uint32_t k) {
  const float t = y + kind_image::uv_offset_v(k);
  return t + kind_image::kBias;
}

class KindMeshBuilderTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    kind_image::put_all();
  }
  // Writes n outline points (x, y, z) at kOutlineAt.
  void put_outline(const std::vector<std::pair<float, float>>& xy, float z = 0.5f) {
    for (size_t i = 0; i < xy.size(); ++i)
      put_floats(kOutlineAt + 12 * uint32_t(i), {xy[i].first, xy[i].second, z});
  }
  // A linear x with a quadratic y puts the points on a parabola, so they are distinct and no three
  // lie on one line. Point 2 is about (-0.1, 1.3).
  std::vector<std::pair<float, float>> points(int n) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < n; ++i) out.push_back({0.5f * float(i) - 1.1f, 0.3f * float(i * i) + 0.1f});
    return out;
  }
  // Every undirected edge of a closed, consistently wound surface is walked once each way.
  static void expect_closed(const std::vector<uint16_t>& idx) {
    // Counts the triangle edges together with their direction. A count of 2 means two triangles
    // that share an edge are wound against each other, and a missing reverse means the surface has
    // a hole there.
    std::map<std::pair<int, int>, int> directed;
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
      for (int e = 0; e < 3; ++e) ++directed[{idx[t + e], idx[t + (e + 1) % 3]}];
    for (const auto& [edge, n] : directed) {
      EXPECT_EQ(n, 1) << edge.first << "->" << edge.second << " walked twice the same way";
      EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
          << edge.first << "->" << edge.second << " has no reverse";
    }
  }

  GuestHeap heap;
  MeshCreateFake create;
  // Answers 1 for a mesh and -1 for address 0, so a maker that returned this answer in place of
  // the mesh would be caught.
  Fake texture{mesh::mesh_set_texture, [](Ctx* c) { c->r[3] = c->r[3] ? 1u : uint32_t(-1); }};
  Fake print{sys::debug_print};
  Fake print_alt{sys::debug_print_alt};
  Fake assertion{video::assert_fail};
};

// ---- The flat maker ---------------------------------------------------------------------------

TEST_F(KindMeshBuilderTest, FlatMakerWindsTheStripBothWays) {
  // Triangle t of the strip is (t, t+1, t+2) for even t and (t+1, t, t+2) for odd t, which keeps
  // all of them facing one way. The second half of a list is the first half read backwards, for
  // the other side. Five points give 3 triangles each way, so 18 indices.
  struct Case {
    int n;
    std::vector<uint16_t> indices;
  } cases[] = {
      {3, {0, 1, 2, 2, 1, 0}},
      {4, {0, 1, 2, 2, 1, 3, 3, 1, 2, 2, 1, 0}},
      {5, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 2, 3, 1, 2, 2, 1, 0}},
      {6, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 5, 3, 4, 4, 3, 2, 3, 1, 2, 2, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n);
    create.made.clear();
    heap.allocs.clear();
    heap.frees.clear();
    // This fake's count runs on through the cases, unlike the lists cleared above, so the
    // difference is what one call adds.
    const size_t textures = texture.count();
    const auto xy = points(k.n);
    put_outline(xy);
    const uint32_t kind = 9;
    // The index block follows the coordinates': the halfword past it stays.
    const uint32_t past_indices = heap.next + 8u * uint32_t(k.n) + 12u * uint32_t(k.n - 2);
    // For five points there are 40 bytes of coordinates and 36 of indices, which puts the guard 76
    // bytes past heap.next. The address is worked out before the call, and the later check on
    // q.indices confirms that the two blocks were adjacent.
    put_u16(past_indices, 0x5A5A);
    const uint32_t m = mesh::mesh_kind_make_flat(&c, kOutlineAt, k.n, kTexture, int32_t(kind));
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh& q = create.made[0];
    EXPECT_EQ(m, q.mesh);
    EXPECT_NE(m, 0u);
    EXPECT_EQ(q.index_list, k.indices);
    EXPECT_EQ(q.index_count, 6u * uint32_t(k.n - 2));
    EXPECT_EQ(q.vertex_count, uint32_t(k.n));
    EXPECT_EQ(q.vertices, kOutlineAt) << "the outline itself is the vertex array";
    EXPECT_EQ(q.unused, 0u);
    EXPECT_EQ(q.colour, 0xFFBFBFBFu);
    EXPECT_EQ(q.name, mesh::kMeshKindName);
    EXPECT_EQ(q.flags, 275u);
    ASSERT_EQ(q.uv_bits.size(), 2u * uint32_t(k.n));
    for (int i = 0; i < k.n; ++i) {
      EXPECT_EQ(f32_bits(q.u(i)), f32_bits(uv_u(xy[i].first, kind))) << i;
      EXPECT_EQ(f32_bits(q.v(i)), f32_bits(uv_v(xy[i].second, kind))) << i;
    }
    // The texture goes on the new mesh; both temporary arrays come from category 7 and are
    // freed after the mesh took its copies, the indices first.
    ASSERT_EQ(texture.count(), textures + 1);
    EXPECT_EQ(texture.calls().back().arg(0), m);
    EXPECT_EQ(int32_t(texture.calls().back().arg(1)), kTexture);
    ASSERT_EQ(heap.allocs.size(), 2u);
    EXPECT_EQ(heap.allocs[0].size, 8u * uint32_t(k.n));
    EXPECT_EQ(heap.allocs[1].size, 2u * 6u * uint32_t(k.n - 2));
    ASSERT_EQ(heap.frees.size(), 2u);
    EXPECT_EQ(heap.frees[0].addr, heap.allocs[1].addr);
    EXPECT_EQ(heap.frees[1].addr, heap.allocs[0].addr);
    EXPECT_EQ(q.uvs, heap.allocs[0].addr);
    EXPECT_EQ(q.indices, heap.allocs[1].addr);
    EXPECT_EQ(q.indices + 12u * uint32_t(k.n - 2), past_indices);
    EXPECT_EQ(R16(past_indices), 0x5A5Au);
    for (const auto& b : heap.allocs) EXPECT_EQ(b.category, 7u);
    for (const auto& b : heap.frees) EXPECT_EQ(b.category, 7u);
  }
  EXPECT_EQ(texture.count(), 4u);
}

TEST_F(KindMeshBuilderTest, FlatMakerFailedCreateStillSetsTheTextureAndFrees) {
  put_outline(points(4));
  create.fail = true;
  // A failed create does not cut the maker short: the texture call still runs, with 0 as its mesh,
  // and both arrays are released. The result is the mesh address 0, not the texture fake's -1.
  EXPECT_EQ(mesh::mesh_kind_make_flat(&c, kOutlineAt, 4, kTexture, 3), 0u);
  ASSERT_EQ(texture.count(), 1u);
  EXPECT_EQ(texture.call(0).arg(0), 0u);
  EXPECT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.live_count(), 0u);
}

TEST_F(KindMeshBuilderTest, FlatMakerWithoutItsArraysBuildsNothing) {
  // The first or the second temporary allocation fails: no mesh, nothing written through the
  // null pointer, nothing left allocated.
  for (uint32_t failing : {0u, 1u}) {
    SCOPED_TRACE(failing);
    // fail_at is an absolute allocation number, so the position within this call is offset by the
    // allocations already recorded.
    heap.fail_at = uint32_t(heap.allocs.size()) + failing;
    put_outline(points(5));
    EXPECT_EQ(mesh::mesh_kind_make_flat(&c, kOutlineAt, 5, kTexture, 1), 0u);
    // When the second allocation fails, the first block has already been handed out and must be
    // given back.
    EXPECT_EQ(heap.live_count(), 0u);
  }
  EXPECT_EQ(create.create.count(), 0u);
  EXPECT_EQ(texture.count(), 0u);
}

// ---- The pyramid maker ------------------------------------------------------------------------

TEST_F(KindMeshBuilderTest, PyramidMakerClosesTheStripOverItsCentre) {
  // The strip is wound once as the base. Then each outer edge is walked against the base and
  // joined to the centre, which has index n. Four points give the base 0 1 2, 2 1 3 and the sides
  // 1 0, 0 2, 2 3 and 3 1, each closed with 4.
  struct Case {
    int n;
    std::vector<uint16_t> indices;
  } cases[] = {
      {3, {0, 1, 2, 1, 0, 3, 0, 2, 3, 2, 1, 3}},
      {4, {0, 1, 2, 2, 1, 3, 1, 0, 4, 0, 2, 4, 2, 3, 4, 3, 1, 4}},
      {5, {0, 1, 2, 2, 1, 3, 2, 3, 4, 1, 0, 5, 0, 2, 5, 4, 3, 5, 3, 1, 5, 2, 4, 5}},
      {6,
       {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 1, 0, 6, 0, 2, 6, 4, 5, 6, 3, 1, 6, 2, 4, 6, 5, 3, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n);
    create.made.clear();
    put_outline(points(k.n));
    const uint32_t m = mesh::mesh_kind_make_pyramid(&c, kOutlineAt, k.n, 2);
    ASSERT_EQ(create.made.size(), 1u);
    EXPECT_EQ(m, create.made[0].mesh);
    EXPECT_EQ(create.made[0].index_list, k.indices);
    expect_closed(create.made[0].index_list);
  }
  // Every outline that fits the scratch gives a closed surface of 6 (n - 1) indices.
  for (int n = 3; n <= 11; ++n) {
    SCOPED_TRACE(n);
    create.made.clear();
    put_outline(points(n));
    mesh::mesh_kind_make_pyramid(&c, kOutlineAt, n, 0);
    ASSERT_EQ(create.made.size(), 1u);
    // There are n - 2 base triangles and n sides, so 3 (n - 2) + 3 n = 6 (n - 1) indices: 12 for
    // three points and 60 for eleven.
    EXPECT_EQ(create.made[0].index_count, 6u * uint32_t(n - 1));
    EXPECT_EQ(create.made[0].vertex_count, uint32_t(n + 1));
    expect_closed(create.made[0].index_list);
  }
  // The pyramid carries no texture and its arrays are the module's scratch, nothing allocated.
  EXPECT_EQ(texture.count(), 0u);
  EXPECT_TRUE(heap.allocs.empty());
}

TEST_F(KindMeshBuilderTest, PyramidCentreIsTheWeightedSumAtTheFixedDepth) {
  // A weight of 1 gives the plain mean. With 1.3 over five points the factor is 0.26, which shows
  // that the weight is read from memory and not taken as 1.
  struct Case {
    float weight;
    std::vector<std::pair<float, float>> xy;
  } cases[] = {
      {1.0f, {{0, 0}, {2, 0}, {1, 3}}},
      {1.0f, {{0.1f, -0.7f}, {2.3f, 0.2f}, {1.9f, 3.3f}, {-0.4f, 1.1f}}},
      {1.3f, {{0.1f, -0.7f}, {2.3f, 0.2f}, {1.9f, 3.3f}, {-0.4f, 1.1f}, {5.5f, -2.25f}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.xy.size());
    create.made.clear();
    put_f32(mesh::kImgMeshKindScale, k.weight);
    // Differs from the centre's fixed depth, so a centre that took its z from the outline would
    // fail below.
    const float z = 0.625f;
    put_outline(k.xy, z);
    const int n = int(k.xy.size());
    // A point past the outline is no part of the centre.
    put_floats(kOutlineAt + 12 * uint32_t(n), {100.0f, 100.0f, 100.0f});
    const uint32_t kind = 6;
    mesh::mesh_kind_make_pyramid(&c, kOutlineAt, n, int32_t(kind));
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh& q = create.made[0];
    // The flat maker passes the outline on as the vertex array. Here the points are copied to
    // scratch, as the centre has to follow them in the same array.
    EXPECT_EQ(q.vertices, mesh::kMeshKindScratchPositions);
    EXPECT_EQ(q.uvs, mesh::kMeshKindScratchUvs);
    EXPECT_EQ(q.indices, mesh::kMeshKindScratchIndices);
    EXPECT_EQ(q.unused, 0u);
    EXPECT_EQ(q.colour, 0xFFBFBFBFu);
    EXPECT_EQ(q.name, mesh::kMeshKindName);
    EXPECT_EQ(q.flags, 275u);
    // The outline points first, unchanged, then the centre.
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(q.x(i), k.xy[i].first);
      EXPECT_EQ(q.y(i), k.xy[i].second);
      EXPECT_EQ(q.z(i), z);
    }
    float sx = 0, sy = 0;
    // Added in point order in single precision, with the weight divided by n before the
    // multiplication. Another order of operations could differ in the last bit, which the
    // comparison below would notice.
    for (const auto& p : k.xy) sx += p.first, sy += p.second;
    const float w = k.weight / float(n);
    EXPECT_EQ(f32_bits(q.x(n)), f32_bits(sx * w));
    EXPECT_EQ(f32_bits(q.y(n)), f32_bits(sy * w));
    // Entry 11 is the constant at 0x74, which some outlines also use as a scaled coordinate. Here
    // it is taken unscaled.
    EXPECT_EQ(q.z(n), kind_image::kOutline[11]);
    // Texture coordinates of the points, and the centre shares point 0's.
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(f32_bits(q.u(i)), f32_bits(uv_u(k.xy[i].first, kind)));
      EXPECT_EQ(f32_bits(q.v(i)), f32_bits(uv_v(k.xy[i].second, kind)));
    }
    // The centre's own position plays no part in its texture coordinates.
    EXPECT_EQ(q.u(n), q.u(0));
    EXPECT_EQ(q.v(n), q.v(0));
  }
}

TEST_F(KindMeshBuilderTest, PyramidMeanOfTheDocumentedTriangle) {
  put_f32(mesh::kImgMeshKindScale, 1.0f);
  put_outline({{0, 0}, {2, 0}, {1, 3}});
  mesh::mesh_kind_make_pyramid(&c, kOutlineAt, 3, 0);
  ASSERT_EQ(create.made.size(), 1u);
  // The x and y sums are both 3, and 3 times 1/3 rounds to exactly 1.
  EXPECT_EQ(create.made[0].x(3), 1.0f);
  EXPECT_EQ(create.made[0].y(3), 1.0f);
  EXPECT_EQ(create.made[0].z(3), -2.0f);
}

TEST_F(KindMeshBuilderTest, PyramidOfTooManyPointsIsNotBuilt) {
  // More than 12 points are reported and, like 12 (which pass the report but do not fit the
  // scratch with their centre) and fewer than 3, not built; nothing past the scratch changes.
  const uint32_t after = mesh::kMeshKindScratchIndices + 144;
  // The report starts above 12 points but building already stops above 11, because the centre
  // needs a place too. So 12 is refused silently and 13 with a report. Fewer than 3 points make no
  // triangle and are refused silently as well.
  struct Case {
    int n;
    bool reported;
  } cases[] = {{12, false}, {13, true}, {40, true}, {2, false}, {0, false}, {-5, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n);
    const size_t prints = print.count();
    // The pattern covers memory from the coordinate array to 64 bytes past the index array, so the
    // byte loop below shows that a refused outline is turned away before anything is written
    // there.
    mem_fill(mesh::kMeshKindScratchUvs, 0x5A, after + 64 - mesh::kMeshKindScratchUvs);
    put_outline(points(k.n > 0 ? k.n : 1));
    EXPECT_EQ(mesh::mesh_kind_make_pyramid(&c, kOutlineAt, k.n, 1), 0u);
    EXPECT_EQ(print.count() - prints, k.reported ? 1u : 0u);
    for (uint32_t a = mesh::kMeshKindScratchUvs; a < after + 64; ++a) ASSERT_EQ(R8(a), 0x5A) << a;
  }
  EXPECT_EQ(create.create.count(), 0u);
  ASSERT_EQ(print.count(), 2u);
  const FakeCall& p = print.call(0);
  EXPECT_EQ(p.arg(0), mesh::kMeshKindTooLongFormat);
  EXPECT_EQ(p.arg(1), mesh::kMeshKindPyramidName);
  EXPECT_EQ(p.arg(2), mesh::kMeshKindSourceFileText);
  EXPECT_EQ(p.arg(3), 1195u);
  // The faked assertion returns to its caller, so the maker has to refuse by itself after
  // reporting. The two calls belong to 13 and 40 points.
  ASSERT_EQ(assertion.count(), 2u);
  const FakeCall& a = assertion.call(0);
  EXPECT_EQ(a.arg(0), 0u);
  EXPECT_EQ(a.arg(1), mesh::kMeshKindTooLongAssertText);
  EXPECT_EQ(a.arg(2), mesh::kMeshKindSourceFileText);
  EXPECT_EQ(a.arg(3), 1196u);
}

TEST_F(KindMeshBuilderTest, PyramidOfElevenPointsFillsTheScratchExactly) {
  // Eleven points and the centre make 12 vertices. Their 60 indices take 120 of the 144 bytes that
  // end at this address.
  const uint32_t after = mesh::kMeshKindScratchIndices + 144;
  mem_fill(after, 0x5A, 32);
  put_outline(points(11));
  EXPECT_NE(mesh::mesh_kind_make_pyramid(&c, kOutlineAt, 11, 1), 0u);
  EXPECT_EQ(create.made[0].index_count, 60u);
  for (uint32_t a = after; a < after + 32; ++a) EXPECT_EQ(R8(a), 0x5A) << a;
}

// ---- Outlines of the kinds, through the dispatch and the builders ----------------------------

uint32_t shape(Ctx* c, uint32_t k, int32_t texture, uint8_t flag, float s) {
  switch (k) {
    case 2:
      return mesh::mesh_kind_shape_2(c, texture, flag, s);
    case 4:
      return mesh::mesh_kind_shape_4(c, texture, flag, s);
    case 5:
      return mesh::mesh_kind_shape_5(c, texture, flag, s);
    case 6:
      return mesh::mesh_kind_shape_6(c, texture, flag, s);
    case 7:
      return mesh::mesh_kind_shape_7(c, texture, flag, s);
    case 13:
      return mesh::mesh_kind_shape_13(c, texture, flag, s);
    case 14:
      return mesh::mesh_kind_shape_14(c, texture, flag, s);
    case 15:
      return mesh::mesh_kind_shape_15(c, texture, flag, s);
  }
  ADD_FAILURE() << "kind " << k << " has no builder";
  return 0;
}
// Has to list the same kinds as the switch in shape. A kind named only here fails there with a
// message, while one named only there would be run through the dispatch alone.
bool has_builder(uint32_t k) { return std::set<uint32_t>{2, 4, 5, 6, 7, 13, 14, 15}.count(k); }

TEST_F(KindMeshBuilderTest, EveryKindBuildsItsOutlineFlatOrAsAPyramid) {
  // 1.3 has no exact binary form, so a coordinate scaled or rounded differently can show in the
  // bit comparisons.
  const float s = 1.3f;
  // The outline lives in the builder's own frame: the caller's stack above it stays.
  const uint32_t caller = c.r[1];
  for (uint32_t i = 0; i < 3; ++i) put_u32(caller + 4 * i, 0x5A5A5A5A);
  // Both the dispatch and, where the kind has one, its own builder; flag 0 and 0x100 (low byte
  // 0) flat, 1 and 0x201 a pyramid.
  for (uint32_t k = 0; k < 16; ++k) {
    for (int via = 0; via < (has_builder(k) ? 2 : 1); ++via) {
      // The dispatch receives the whole word and has to look at the low byte itself, while the
      // direct builders get the flag already cut down to a byte.
      for (uint32_t flag : {0u, 0x100u, 1u, 0x201u}) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << k << (via ? " builder" : " dispatch") << " flag " << flag);
        create.made.clear();
        const size_t textures = texture.count();
        const uint32_t m = via ? shape(&c, k, kTexture, uint8_t(flag), s)
                               : mesh::mesh_kind_build(&c, int32_t(k), kTexture, flag, s);
        ASSERT_EQ(create.made.size(), 1u);
        const CreatedMesh& q = create.made[0];
        EXPECT_EQ(m, q.mesh);
        const KindOutline& o = kKinds[k];
        const bool flat = (flag & 0xFF) == 0;
        EXPECT_EQ(q.vertex_count, uint32_t(flat ? o.n : o.n + 1));
        // Kind 14 with its six points has 6 vertices and 24 indices when flat, and 7 vertices and
        // 30 indices as a pyramid.
        EXPECT_EQ(q.index_count, uint32_t(flat ? 6 * (o.n - 2) : 6 * (o.n - 1)));
        EXPECT_EQ(texture.count() - textures, flat ? 1u : 0u);
        if (flat) {
          EXPECT_EQ(int32_t(texture.calls().back().arg(1)), kTexture);
        }
        // Covers the outline points, which are the same for both makers. The pyramid's centre at
        // index n is checked in a test of its own.
        for (int i = 0; i < o.n; ++i) {
          const float x = coord(o.xy[i][0], s), y = coord(o.xy[i][1], s);
          EXPECT_EQ(f32_bits(q.x(i)), f32_bits(x)) << i;
          EXPECT_EQ(f32_bits(q.y(i)), f32_bits(y)) << i;
          EXPECT_EQ(q.z(i), kind_image::kZ) << i;
          EXPECT_EQ(f32_bits(q.u(i)), f32_bits(uv_u(x, k))) << i;
          EXPECT_EQ(f32_bits(q.v(i)), f32_bits(uv_v(y, k))) << i;
        }
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(R32(caller + 4 * i), 0x5A5A5A5Au) << i;
      }
    }
  }
}

TEST_F(KindMeshBuilderTest, DispatchRefusesKindsAboveFifteen) {
  // The negative kinds have to be refused just like 16. A signed comparison with 15 alone would
  // let them through and read in front of the table.
  for (int32_t kind : {16, -1, 255, std::numeric_limits<int32_t>::min()}) {
    for (uint32_t flag : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << kind << " flag " << flag);
      const size_t before = print_alt.count();
      EXPECT_EQ(mesh::mesh_kind_build(&c, kind, kTexture, flag, 1.0f), 0u);
      ASSERT_EQ(print_alt.count(), before + 1);
      // This report goes through the other print function, not the one the pyramid maker uses for
      // long outlines.
      EXPECT_EQ(print_alt.calls().back().arg(0), mesh::kMeshKindRangeText);
    }
  }
  EXPECT_EQ(create.create.count(), 0u);
}

TEST_F(KindMeshBuilderTest, DispatchFollowsATableWordOutsideItsCases) {
  // A table word that is none of the sixteen cases is called with the dispatch's arguments.
  constexpr uint32_t kElsewhere = 0x80500800;
  // Entries are four bytes wide, so kind 7 sits at offset 28. Changing the word takes effect on
  // the next call, which shows that the dispatch reads the table each time it runs here.
  put_u32(mesh::kMeshKindBuildTable + 4 * 7, kElsewhere);
  Fake elsewhere(kElsewhere, [](Ctx* c) { c->r[3] = 0x1234; });
  // Whatever the target leaves in r3 becomes the result, so the dispatch adds nothing of its own
  // after the call.
  EXPECT_EQ(mesh::mesh_kind_build(&c, 7, kTexture, 1u, 2.5f), 0x1234u);
  ASSERT_EQ(elsewhere.count(), 1u);
  EXPECT_EQ(elsewhere.call(0).arg(0), 7u);
  EXPECT_EQ(int32_t(elsewhere.call(0).arg(1)), kTexture);
  EXPECT_EQ(elsewhere.call(0).arg(2), 1u);
  EXPECT_EQ(elsewhere.call(0).farg(0), 2.5);
  EXPECT_EQ(create.create.count(), 0u);
}

TEST_F(KindMeshBuilderTest, DispatchHandsTheScaleToTheOutline) {
  // A scale that is inexact in binary: each coordinate is the constant times the scale, rounded
  // once to single precision.
  for (float s : {0.1f, 7.77f, -3.0f}) {
    SCOPED_TRACE(s);
    create.made.clear();
    // Kind 14 has the longest outline and does not use the unscaled constant 0x2C, so all twelve
    // of its coordinates carry the scale. Flag 0 selects the flat maker, which leaves just the six
    // outline points to compare.
    mesh::mesh_kind_build(&c, 14, kTexture, 0u, s);
    ASSERT_EQ(create.made.size(), 1u);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(f32_bits(create.made[0].x(i)), f32_bits(coord(kKinds[14].xy[i][0], s)));
      EXPECT_EQ(f32_bits(create.made[0].y(i)), f32_bits(coord(kKinds[14].xy[i][1], s)));
    }
  }
}
}  // namespace
