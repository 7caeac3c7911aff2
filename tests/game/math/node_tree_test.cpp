#include "game/math/transform_node.h"
#include "tests/game/math/math_support.h"

namespace {
constexpr uint32_t kNodes = 0x80500000;  // node i at kNodes + 144·i
constexpr uint32_t MESH = 0x80510000, VERTS = 0x80510100, POS = 0x80510200, ANG = 0x80510210;
constexpr uint32_t node_at(int i) { return kNodes + kNodeSize * uint32_t(i); }

class NodeTreeTest : public MathTest {
 protected:
  void SetUp() override {
    MathTest::SetUp();
    for (int i = 0; i < 8; ++i) {
      uint32_t n = node_at(i);
      put_mtx(n + kNodeWorld, identity_mtx());
      put_vec3(n + kNodePosition, float(i), 2, -1);
      put_vec3(n + kNodeAngles, 0.1f * float(i), 0.2f, -0.3f);
    }
  }
  void link(int node, int parent, int first_child, int next) {
    uint32_t n = node_at(node);
    put_u32(n + kNodeParent, parent < 0 ? 0 : node_at(parent));
    put_u32(n + kNodeFirstChild, first_child < 0 ? 0 : node_at(first_child));
    put_u32(n + kNodeNextSibling, next < 0 ? 0 : node_at(next));
  }
  void run(uint32_t fn, uint32_t node, uint32_t r4 = 0, uint32_t r5 = 0) {
    c.r[3] = node, c.r[4] = r4, c.r[5] = r5;
    dispatch(&c, fn);
  }
  Mtx local(uint32_t pos, uint32_t ang) {
    c.r[3] = 0x80520000, c.r[4] = pos, c.r[5] = ang;
    dispatch(&c, kFnMtx44RotationXyz);
    return get_mtx(0x80520000);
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
  for (int i = 0; i < 7; ++i) put_u32(node_at(i), 0x100);
  run(kFnNodeTreeWalk, node_at(1));
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(R32(node_at(i)), (i >= 1 && i <= 4) ? 0x104u : 0x100u) << i;
  run(kFnNodeTreeWalk, node_at(0));  // a start node's own siblings are walked too
  EXPECT_EQ(R32(node_at(6)), 0x104u);
  EXPECT_EQ(R32(node_at(5)), 0x100u);
  link(7, -1, -1, -1);
  run(kFnNodeTreeWalk, node_at(7));
  EXPECT_EQ(R32(node_at(7)), 0x04u);
}

TEST_F(NodeTreeTest, TransformBuildsLocalTimesParentAndFlagsOnlyTheSubtree) {
  link(0, -1, 1, -1);
  link(1, 0, 2, -1);
  link(2, 1, -1, -1);
  put_vec3(POS, 1, -2, 3);
  put_vec3(ANG, 0.5f, -0.25f, 1.0f);
  run(kFnNodeTreeTransform, node_at(0), POS, ANG);
  EXPECT_EQ(mtx_bits(node_at(0) + kNodeWorld), mtx_bits(local(POS, ANG)));  // a root
  EXPECT_EQ(R32(node_at(0)), 0u);
  EXPECT_EQ(R32(node_at(1)), kNodeFlagDirty);
  EXPECT_EQ(R32(node_at(2)), kNodeFlagDirty);

  // A child: its world position equals its position transformed by the parent's world matrix.
  uint32_t child = node_at(1);
  run(kFnNodeTreeTransform, child, child + kNodePosition, child + kNodeAngles);
  c.r[3] = POS, c.r[4] = child + kNodePosition, c.r[5] = node_at(0) + kNodeWorld;
  dispatch(&c, kFnMtx44TransformPoint);
  EXPECT_EQ(vec3_bits(child + kNodeWorldPos), vec3_bits(POS));
}

TEST_F(NodeTreeTest, ApplyWithoutNodeOrMeshDoesNothing) {
  Fake view(kFnViewDepthTest), draw(kFnRegisteredMeshDraw), rot(kFnMtx44RotationXyz);
  run(kFnNodeTransformApply, 0);
  put_u32(node_at(0), kNodeFlagDirty);
  put_u32(node_at(0) + kNodeMesh, 0);
  run(kFnNodeTransformApply, node_at(0));
  EXPECT_EQ(R32(node_at(0)), kNodeFlagDirty);
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(NodeTreeTest, ApplyRebuildsViewTestsAndDraws) {
  struct Case {
    uint32_t flags;
    uint32_t view_result;
    bool rebuilt, tested, drawn;
    uint32_t flags_after;
    uint32_t matrix;  // 1 = the node's own
  } cases[] = {
      {0, 0, false, true, true, 0, 1},
      {kNodeFlagDirty, 0, true, true, true, 0, 1},
      {kNodeFlagAlways, 0, true, true, true, kNodeFlagAlways, 1},
      {kNodeFlagAlways | kNodeFlagBaked, 0, false, true, true, 0x42, kImgBakedMatrix},
      {kNodeFlagDirty | kNodeFlagBaked, 0, true, true, true, 0x40, kImgBakedMatrix},
      {kNodeFlagDirty | kNodeFlagNoViewTest, 7, true, false, true, 0x08, 1},
      {kNodeFlagDirty, 0x101, true, true, false, 0, 1},  // outside: no draw, rebuild kept
      {kNodeFlagDirty, 0x100, true, true, true, 0, 1},   // only the low byte counts
      {kNodeFlagDirty | kNodeFlagSkipped, 0, false, false, false, 0x24, 1},
  };
  link(0, 1, -1, -1);
  Mtx parent = local(node_at(1) + kNodePosition, node_at(1) + kNodeAngles);
  put_mtx(node_at(1) + kNodeWorld, parent);
  Mtx want = mtx_product(local(node_at(0) + kNodePosition, node_at(0) + kNodeAngles), parent);
  put_u32(MESH + kMeshRadius, f32_bits(2.5f));
  for (const Case& k : cases) {
    uint32_t n = node_at(0);
    put_mtx(n + kNodeWorld, Mtx{});
    put_u32(n, k.flags);
    put_u32(n + kNodeMesh, MESH);
    fake_call_order().clear();
    Fake view(kFnViewDepthTest, [&](Ctx* c) { c->r[3] = k.view_result; });
    Fake draw(kFnRegisteredMeshDraw);
    run(kFnNodeTransformApply, n);
    EXPECT_EQ(R32(n), k.flags_after) << k.flags;
    Mtx got = get_mtx(n + kNodeWorld);
    if (k.rebuilt) {
      for (int e = 0; e < 16; ++e) EXPECT_NEAR(got[e], want[e], 1e-5) << k.flags;
    } else {
      EXPECT_EQ(mtx_bits(got), mtx_bits(Mtx{})) << k.flags;
    }
    ASSERT_EQ(view.count(), k.tested ? 1u : 0u) << k.flags;
    if (k.tested) {
      EXPECT_EQ(view.call(0).arg(0), n + kNodeWorldPos);
      EXPECT_EQ(view.call(0).arg(1), n + kNodeViewDepth);
      EXPECT_EQ(view.call(0).farg(0), 2.5);
    }
    ASSERT_EQ(draw.count(), k.drawn ? 1u : 0u) << k.flags;
    if (k.drawn) {
      EXPECT_EQ(draw.call(0).arg(0), MESH);
      EXPECT_EQ(draw.call(0).arg(1), k.matrix == 1 ? n + kNodeWorld : k.matrix);
    }
  }
}

TEST_F(NodeTreeTest, TransformPointsBakesTheMeshOnce) {
  link(0, -1, 1, -1);
  link(1, 0, -1, -1);
  uint32_t n = node_at(0);
  put_u32(n + kNodeMesh, MESH);
  put_u16(MESH + kMeshVertexCount, 2);
  put_u32(MESH + kMeshVertices, VERTS);
  put_vec3(VERTS, 1, 0, 0);
  put_vec3(VERTS + 12, 0, 0, 1);
  put_u32(n, kNodeFlagDirty);
  run(kFnNodeTreeTransformPoints, n);
  Mtx w = local(n + kNodePosition, n + kNodeAngles);
  EXPECT_EQ(mtx_bits(n + kNodeWorld), mtx_bits(w));
  EXPECT_EQ(R32(n), kNodeFlagDirty | kNodeFlagBaked);  // bit 0x04 kept
  EXPECT_EQ(R32(node_at(1)), kNodeFlagDirty);
  EXPECT_EQ(R8(MESH + kMeshRewritten), 1u);
  EXPECT_EQ(RF32(VERTS), w[0] + w[12]);
  EXPECT_EQ(RF32(VERTS + 12 + 8), w[10] + w[14]);
  // A second call changes nothing.
  auto verts = get_bytes(VERTS, 24);
  put_mtx(n + kNodeWorld, Mtx{});
  run(kFnNodeTreeTransformPoints, n);
  EXPECT_EQ(get_bytes(VERTS, 24), verts);
  EXPECT_EQ(mtx_bits(n + kNodeWorld), mtx_bits(Mtx{}));
}

TEST_F(NodeTreeTest, TransformPointsWithoutVerticesOrMesh) {
  uint32_t n = node_at(0);
  link(0, -1, -1, -1);
  put_u32(n + kNodeMesh, MESH);
  put_u16(MESH + kMeshVertexCount, 0);
  Fake tp(kFnMtx44TransformPoint);
  run(kFnNodeTreeTransformPoints, n);
  EXPECT_EQ(tp.count(), 0u);
  EXPECT_EQ(R8(MESH + kMeshRewritten), 1u);
  EXPECT_EQ(R32(n), kNodeFlagBaked);
  EXPECT_EQ(mtx_bits(n + kNodeWorld), mtx_bits(local(n + kNodePosition, n + kNodeAngles)));
  // No mesh at all: the matrix is still rebuilt and the node marked, nothing read at 0.
  uint32_t m = node_at(2);
  link(2, -1, -1, -1);
  put_u32(m, 0);
  put_u32(m + kNodeMesh, 0);
  run(kFnNodeTreeTransformPoints, m);
  EXPECT_EQ(R32(m), kNodeFlagBaked);
}
}  // namespace
