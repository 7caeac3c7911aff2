/*
 * Runs the scene-node routines and the placement of collision shapes on guest memory, then checks
 * the words they leave there. The first fixture lays out eight nodes, joined by link(), and
 * follows the pending flag: a transform or a bake sets it on the nodes below, and
 * node_transform_apply later rebuilds the matrix, clears the flag and draws. The second reaches a
 * source shape from an object through its mesh and lets place() build the world-space record.
 * Points are row vectors with the translation in elements 12 to 14, so a world matrix is local
 * times parent and a parent must be built before its child.
 */
#include "game/math/node_tree.h"

#include "game/flow/view_setup.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/mesh_draw.h"
#include "game/mesh/mesh_objects.h"
#include "game/system/debug_print.h"
#include "game/system/mem_blocks.h"
#include "game/system/resource_sets.h"
#include "tests/game/math/math_support.h"

namespace {
using namespace vecmat;
namespace N = sys::scene_node;
namespace Mesh = mesh::mesh_object;

constexpr uint32_t kNodes = 0x80500000;  // node i at kNodes + 144·i
constexpr uint32_t MESH = 0x80510000, VERTS = 0x80510100, POS = 0x80510200, ANG = 0x80510210;
constexpr uint32_t node_at(int i) { return kNodes + N::kSize * uint32_t(i); }

class NodeTreeTest : public MathTest {
 protected:
  void SetUp() override {
    MathTest::SetUp();
    for (int i = 0; i < 8; ++i) {
      // Position and angles differ from node to node, so a routine that reads the wrong node gives
      // a different matrix.
      uint32_t n = node_at(i);
      put_m44(n + N::kMatrix, kIdentity44);
      put_v3(n + N::kPosition, {float(i), 2, -1});
      put_v3(n + N::kAngles, {0.1f * float(i), 0.2f, -0.3f});
    }
  }
  // A negative index stands for no link and stores a null address. The links are written one way,
  // so a test has to set both the parent's first child and the child's owner itself.
  void link(int node, int parent, int first_child, int next) {
    uint32_t n = node_at(node);
    put_u32(n + N::kOwner, parent < 0 ? 0 : node_at(parent));
    put_u32(n + N::kFirstChild, first_child < 0 ? 0 : node_at(first_child));
    put_u32(n + N::kNext, next < 0 ? 0 : node_at(next));
  }
  // Built by the guest's own rotation routine, so callers can compare bits. The scratch matrix is
  // overwritten by the next call, which is why the result is returned as a copy.
  M44 local(uint32_t pos, uint32_t ang) {
    math::mtx44_rotation_xyz(&c, 0x80520000, pos, ang);
    return get_m44(0x80520000);
  }
};

TEST_F(NodeTreeTest, WalkFlagsTheLinkedNodesOnly) {
  // 0 → first child 1; 1's siblings 2, 3; 2's child 4. 5 is 0's parent, 6 is 0's sibling.
  link(5, -1, 0, -1);
  link(0, 5, 1, 6);
  link(1, 0, -1, 2);
  link(2, 0, 4, 3);
  link(3, 0, -1, -1);
  link(4, 2, -1, -1);
  link(6, 5, -1, -1);
  // A bit the walk has no business with: 0x104 afterwards shows that 0x04 was ORed in and the rest
  // of the word kept.
  for (int i = 0; i < 7; ++i) put_u32(node_at(i), 0x100);
  math::node_tree_walk(&c, node_at(1));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(R32(node_at(i)), (i >= 1 && i <= 4) ? 0x104u : 0x100u) << i;
  math::node_tree_walk(&c, node_at(0));  // a start node's own siblings are walked too
  EXPECT_EQ(R32(node_at(6)), 0x104u);
  EXPECT_EQ(R32(node_at(5)), 0x100u);
  // Node 7 was left out of the preset loop, so its word holds 0x04 alone. With no links at all,
  // the walk still flags its start node.
  link(7, -1, -1, -1);
  math::node_tree_walk(&c, node_at(7));
  EXPECT_EQ(R32(node_at(7)), 0x04u);
}

// The start node gets its matrix at once and its flag word stays 0; the nodes below are merely
// marked, for a later rebuild.
TEST_F(NodeTreeTest, TransformBuildsLocalTimesParentAndFlagsOnlyTheSubtree) {
  link(0, -1, 1, -1);
  link(1, 0, 2, -1);
  link(2, 1, -1, -1);
  put_v3(POS, {1, -2, 3});
  put_v3(ANG, {0.5f, -0.25f, 1.0f});
  math::node_tree_transform(&c, node_at(0), POS, ANG);
  EXPECT_EQ(m44_bits(node_at(0) + N::kMatrix), m44_bits(local(POS, ANG)));  // a root
  EXPECT_EQ(R32(node_at(0)), 0u);
  EXPECT_EQ(R32(node_at(1)), N::kFlagTransformPending);
  EXPECT_EQ(R32(node_at(2)), N::kFlagTransformPending);

  // A child: its world position equals its position transformed by the parent's world matrix.
  uint32_t child = node_at(1);
  // The parent's matrix from the call above is read here through the owner link, so the two calls
  // can't be swapped. The child's own position and angles serve as the inputs.
  math::node_tree_transform(&c, child, child + N::kPosition, child + N::kAngles);
  // POS is free to be the output now, since the root's matrix has already been built from it.
  math::mtx44_transform_point(&c, POS, child + N::kPosition, node_at(0) + N::kMatrix);
  EXPECT_EQ(v3_bits(child + N::kWorldPosition), v3_bits(POS));
}

TEST_F(NodeTreeTest, ApplyWithoutNodeOrMeshDoesNothing) {
  Fake view(flow::view_depth_test), draw(mesh::mesh_draw_with_matrix),
      rot(math::mtx44_rotation_xyz);
  math::node_transform_apply(&c, 0);
  put_u32(node_at(0), N::kFlagTransformPending);
  put_u32(node_at(0) + N::kMesh, 0);
  math::node_transform_apply(&c, node_at(0));
  // The pending flag has to survive a node without a mesh, so that the rebuild is still due once
  // it gets one.
  EXPECT_EQ(R32(node_at(0)), N::kFlagTransformPending);
  EXPECT_TRUE(fake_call_order().empty());
}

// The rows fix how the flags combine. Pending forces a rebuild even on a baked node, while baked
// holds back the rebuild that the always flag asks for. A skipped node returns early with its
// pending bit intact (0x24). A baked node is drawn with the image's matrix, because its vertices
// already hold world coordinates and its own matrix would move them twice.
TEST_F(NodeTreeTest, ApplyRebuildsViewTestsAndDraws) {
  struct Case {
    uint32_t flags;
    uint32_t view_result;
    bool rebuilt, tested, drawn;
    uint32_t flags_after;
    uint32_t matrix;  // 1 = the node's own
  } cases[] = {
      {0, 0, false, true, true, 0, 1},
      {N::kFlagTransformPending, 0, true, true, true, 0, 1},
      {N::kFlagAlways, 0, true, true, true, N::kFlagAlways, 1},
      {N::kFlagAlways | N::kFlagBaked, 0, false, true, true, 0x42, math::kImgBakedMatrix},
      {N::kFlagTransformPending | N::kFlagBaked, 0, true, true, true, 0x40, math::kImgBakedMatrix},
      {N::kFlagTransformPending | N::kFlagNoViewTest, 7, true, false, true, 0x08, 1},
      {N::kFlagTransformPending, 0x101, true, true, false, 0, 1},  // outside: no draw, rebuild kept
      {N::kFlagTransformPending, 0x100, true, true, true, 0, 1},   // only the low byte counts
      {N::kFlagTransformPending | N::kFlagSkipped, 0, false, false, false, 0x24, 1},
  };
  // Node 1 is the parent, and its matrix has a rotation as well as a translation, so multiplying
  // in the wrong order would show.
  link(0, 1, -1, -1);
  M44 parent = local(node_at(1) + N::kPosition, node_at(1) + N::kAngles);
  put_m44(node_at(1) + N::kMatrix, parent);
  M44 want = mul44_exact(local(node_at(0) + N::kPosition, node_at(0) + N::kAngles), parent);
  put_u32(MESH + Mesh::kRadius, f32_bits(2.5f));
  for (const Case& k : cases) {
    uint32_t n = node_at(0);
    // An all-zero matrix can't come out of a rebuild, so finding it unchanged proves that none
    // took place.
    put_m44(n + N::kMatrix, M44{});
    put_u32(n, k.flags);
    put_u32(n + N::kMesh, MESH);
    fake_call_order().clear();
    // Both fakes live for one pass of the loop, so their counts start from zero for each row. The
    // view result goes back in r3, where a low byte of zero means draw: 0x100 draws, 0x101 does
    // not.
    Fake view(flow::view_depth_test, [&](Ctx* c) { c->r[3] = k.view_result; });
    Fake draw(mesh::mesh_draw_with_matrix);
    math::node_transform_apply(&c, n);
    EXPECT_EQ(R32(n), k.flags_after) << k.flags;
    M44 got = get_m44(n + N::kMatrix);
    if (k.rebuilt) {
      for (int e = 0; e < 16; ++e) EXPECT_NEAR(got[e], want[e], 1e-5) << k.flags;
    } else {
      EXPECT_EQ(m44_bits(got), m44_bits(M44{})) << k.flags;
    }
    ASSERT_EQ(view.count(), k.tested ? 1u : 0u) << k.flags;
    if (k.tested) {
      // The view test receives the address of the world position, the address where the depth
      // goes, and the mesh radius as its first float argument.
      EXPECT_EQ(view.call(0).arg(0), n + N::kWorldPosition);
      EXPECT_EQ(view.call(0).arg(1), n + N::kDepth);
      EXPECT_EQ(view.call(0).farg(0), 2.5);
    }
    ASSERT_EQ(draw.count(), k.drawn ? 1u : 0u) << k.flags;
    if (k.drawn) {
      EXPECT_EQ(draw.call(0).arg(0), MESH);
      EXPECT_EQ(draw.call(0).arg(1), k.matrix == 1 ? n + N::kMatrix : k.matrix);
    }
  }
}

TEST_F(NodeTreeTest, TransformPointsBakesTheMeshOnce) {
  link(0, -1, 1, -1);
  link(1, 0, -1, -1);
  uint32_t n = node_at(0);
  put_u32(n + N::kMesh, MESH);
  put_u16(MESH + Mesh::kVertexCount, 2);
  put_u32(MESH + Mesh::kVertices, VERTS);
  // Unit vectors along x and z pick out single matrix rows: (1, 0, 0) gives x' = w[0] + w[12], and
  // (0, 0, 1) gives z' = w[10] + w[14].
  put_v3(VERTS, {1, 0, 0});
  put_v3(VERTS + 12, {0, 0, 1});
  put_u32(n, N::kFlagTransformPending);
  math::node_tree_transform_points(&c, n);
  M44 w = local(n + N::kPosition, n + N::kAngles);
  EXPECT_EQ(m44_bits(n + N::kMatrix), m44_bits(w));
  EXPECT_EQ(R32(n), N::kFlagTransformPending | N::kFlagBaked);  // bit 0x04 kept
  // The child was built against the old parent matrix, if at all, so the bake leaves it pending.
  EXPECT_EQ(R32(node_at(1)), N::kFlagTransformPending);
  EXPECT_EQ(R8(MESH + Mesh::kVerticesCopied), 1u);
  EXPECT_EQ(RF32(VERTS), w[0] + w[12]);
  EXPECT_EQ(RF32(VERTS + 12 + 8), w[10] + w[14]);
  // A second call changes nothing.
  auto verts = get_bytes(VERTS, 24);
  // Clearing the matrix first shows that the second call stops before the rebuild, not just before
  // the vertices. Transforming them again would apply the world matrix twice.
  put_m44(n + N::kMatrix, M44{});
  math::node_tree_transform_points(&c, n);
  EXPECT_EQ(get_bytes(VERTS, 24), verts);
  EXPECT_EQ(m44_bits(n + N::kMatrix), m44_bits(M44{}));
}

// Having nothing to transform doesn't stop the marking: an empty mesh still gets its copied byte,
// and the node its baked flag.
TEST_F(NodeTreeTest, TransformPointsWithoutVerticesOrMesh) {
  uint32_t n = node_at(0);
  link(0, -1, -1, -1);
  put_u32(n + N::kMesh, MESH);
  put_u16(MESH + Mesh::kVertexCount, 0);
  Fake tp(math::mtx44_transform_point);
  math::node_tree_transform_points(&c, n);
  EXPECT_EQ(tp.count(), 0u);
  EXPECT_EQ(R8(MESH + Mesh::kVerticesCopied), 1u);
  EXPECT_EQ(R32(n), N::kFlagBaked);
  EXPECT_EQ(m44_bits(n + N::kMatrix), m44_bits(local(n + N::kPosition, n + N::kAngles)));
  // No mesh at all: the matrix is still rebuilt and the node marked, nothing read at 0.
  uint32_t m = node_at(2);
  link(2, -1, -1, -1);
  put_u32(m, 0);
  put_u32(m + N::kMesh, 0);
  math::node_tree_transform_points(&c, m);
  EXPECT_EQ(R32(m), N::kFlagBaked);
}

namespace S = math::collision_shape;
namespace O = sys::scene_node;
namespace H = math::collision_hull;
constexpr uint32_t kHeap = 0x80600000;
constexpr uint32_t kObj = 0x80510000, kDef = 0x80511000, kSrc = 0x80512000;

class ShapeWorldTest : public GuestTest {
 protected:
  // The hull test calls this again for its second kind, so the heap position and the failure
  // switch are put back here. The fakes are members and keep their counts across such a call.
  void SetUp() override {
    GuestTest::SetUp();
    heap.next = kHeap;
    heap.fail = false;
    put_u32(math::kImgShapeTranslationZero, 0);
    put_u32(kObj + O::kMesh, kDef);
    put_u32(kDef + mesh::mesh_object::kShape, kSrc);
    // World matrix: a quarter turn about z (x -> y) then a move by (10, 20, 30).
    put_m44(kObj + O::kMatrix, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
    // Deliberately unlike the matrix's translation of (10, 20, 30), so a result tells which of the
    // two the routine used.
    put_v3(kObj + O::kPosition, {1, 2, 3});
  }
  // The keep flag as the caller leaves it in r4: only its low byte counts.
  uint32_t place(uint32_t keep) {
    c.r[3] = kObj, c.r[4] = keep;
    return math::shape_transform_to_world.tail(&c);
  }
  // A hull block as the ensure routine makes it for a slot of 0.
  uint32_t hull_block(uint16_t f, uint16_t v, uint16_t e, uint16_t n) {
    return math::shape_hull_ensure(&c, 0u, f, v, e, n);
  }
  GuestHeap heap{kHeap, 32, 0xEE};
  Fake& alloc = heap.alloc;
  MatrixFakes mtx;
  VectorFakes vec;
  Fake copy{sys::resource_set_step, [](Ctx* c) { mem_copy(c->r[3], c->r[4], c->r[5]); }};
  Fake print{sys::debug_print};
};

TEST_F(ShapeWorldTest, NoSourceShapeGivesZero) {
  put_u32(kDef + mesh::mesh_object::kShape, 0);
  EXPECT_EQ(place(1), 0u);
  EXPECT_EQ(alloc.count(), 0u);
}

TEST_F(ShapeWorldTest, SphereFollowsTheObjectsLivePosition) {
  put_u16(kSrc + S::kKind, S::kSphere);
  put_f32(kSrc + S::kRadius, 2.5f);
  uint32_t w = place(0x01);
  EXPECT_EQ(R32(kObj + O::kBlock), w);
  EXPECT_EQ(R16(w + S::kKind), S::kSphere);
  // The record holds the address of the object's position, not its value, so the sphere moves with
  // the object without being placed again. The radius is copied.
  EXPECT_EQ(R32(w + S::kCentrePtr), kObj + O::kPosition);
  EXPECT_EQ(RF32(w + S::kRadius), 2.5f);
  // The keep flag is its low byte only: 0x100 allocates a record the caller holds.
  uint32_t w2 = place(0x100);
  EXPECT_NE(w2, w);
  EXPECT_EQ(R32(kObj + O::kBlock), w);
}

// The ends are offset by the object's position and the matrix is not used: (1, 0, 0) becomes (2,
// 2, 3), where the matrix would give (10, 21, 30). Both source kinds come out as the plain capsule
// kind.
TEST_F(ShapeWorldTest, CapsuleEndsAreTranslatedOnly) {
  for (uint16_t kind : {S::kCapsule, S::kCapsuleLocal}) {
    SCOPED_TRACE(kind);
    put_u16(kSrc + S::kKind, kind);
    put_floats(kSrc + S::kEndA, {1, 0, 0, 5, 0, 0, 0.75f});
    uint32_t w = place(1);
    EXPECT_EQ(R16(w + S::kKind), S::kCapsule);
    EXPECT_EQ(get_v3(w + S::kEndA), (V3{2, 2, 3}));
    EXPECT_EQ(get_v3(w + S::kEndB), (V3{6, 2, 3}));
    EXPECT_EQ(RF32(w + S::kExtent), 0.75f);
  }
}

// Points take the full matrix: (0, 2, 0) turns to (-2, 0, 0) and moves to (8, 20, 30). Edges and
// normals take the turn without the move, so (0, 1, 0) ends as (-1, 0, 0). Unlike a capsule, a
// hull keeps its source kind.
TEST_F(ShapeWorldTest, HullPointsMoveWithTheMatrixDirectionsOnlyTurn) {
  for (uint16_t kind : {S::kHullB, S::kHull}) {
    SCOPED_TRACE(kind);
    SetUp();
    uint32_t src_block = hull_block(2, 2, 1, 1);
    uint32_t h = src_block + H::kBlockHull;
    put_u16(kSrc + S::kKind, kind);
    put_u32(kSrc + S::kHullPtr, h);
    put_floats(R32(h + H::kVertices), {1, 0, 0, 0, 2, 0});
    put_floats(R32(h + H::kEdges), {1, 0, 0});
    put_floats(R32(h + H::kNormals), {0, 0, 1});
    // Two faces of 14 bytes, which must arrive unchanged.
    std::vector<uint8_t> faces = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_bytes(R32(h + H::kFaces), faces);
    for (int k = 0; k < 6; ++k) {
      put_v3(h + H::kPlanePoints + 12 * k, {float(k), 0, 0});
      put_v3(h + H::kPlaneNormals + 12 * k, {0, 1, 0});
    }
    // The object's matrix is shared with drawing, so it must hold the same 64 bytes after the
    // directions have been turned without its translation.
    auto matrix_before = get_bytes(kObj + O::kMatrix, 64);
    // The fake's count runs on from the first kind to the second, so the calls are measured as a
    // difference.
    size_t transforms = mtx.transform.count();

    uint32_t w = place(1);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(R32(kObj + O::kBlock), w);
    EXPECT_EQ(R16(w + S::kKind), kind);
    uint32_t d = R32(w + S::kHullPtr);
    EXPECT_EQ(get_bytes(R32(d + H::kFaces), 28), faces);
    EXPECT_EQ(get_v3(R32(d + H::kVertices)), (V3{10, 21, 30}));
    EXPECT_EQ(get_v3(R32(d + H::kVertices) + 12), (V3{8, 20, 30}));
    EXPECT_EQ(get_v3(R32(d + H::kEdges)), (V3{0, 1, 0}));
    EXPECT_EQ(get_v3(R32(d + H::kNormals)), (V3{0, 0, 1}));
    EXPECT_EQ(get_v3(d + H::kPlanePoints + 12 * 3), (V3{10, 23, 30}));
    EXPECT_EQ(get_v3(d + H::kPlaneNormals + 12 * 5), (V3{-1, 0, 0}));
    EXPECT_EQ(get_bytes(kObj + O::kMatrix, 64), matrix_before);
    // 2 vertices + 6 plane points + 1 edge + 1 normal + 6 plane normals.
    EXPECT_EQ(mtx.transform.count() - transforms, 16u);
  }
}

TEST_F(ShapeWorldTest, UnknownKindsPrintAndLeaveTheSlot) {
  // A sentinel in the slot: an unknown kind must be turned down before the slot is written or
  // memory allocated, even with the keep flag set.
  put_u32(kObj + O::kBlock, 0x12345678);
  for (uint16_t kind : {0, 2, 7, 8, 9}) {
    SCOPED_TRACE(kind);
    put_u16(kSrc + S::kKind, kind);
    EXPECT_EQ(place(1), 0u);
    EXPECT_EQ(print.calls().back().arg(0), math::kShapeUnknownKindText);
  }
  EXPECT_EQ(R32(kObj + O::kBlock), 0x12345678u);
  EXPECT_EQ(alloc.count(), 0u);
}

TEST_F(ShapeWorldTest, AllocationFailureGivesZero) {
  heap.fail = true;
  for (uint16_t kind : {S::kSphere, S::kCapsule}) {
    put_u16(kSrc + S::kKind, kind);
    EXPECT_EQ(place(1), 0u);
    // With the keep flag set, a failed allocation leaves a null slot rather than a stale address.
    EXPECT_EQ(R32(kObj + O::kBlock), 0u);
  }
}
}  // namespace
