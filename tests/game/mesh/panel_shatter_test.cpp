// The panel shatter: corner ordering, the entry with its break award, the grid and the break
// propagation, the shard launch, the nearest kind and the panel's frames, and one whole shatter
// through the real routines.
#include "game/mesh/panel_shatter.h"

#include <array>
#include <limits>
#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/particle_spawn.h"
#include "game/flow/game_mode.h"
#include "game/flow/game_record.h"
#include "game/math/camera.h"
#include "game/math/matrix.h"
#include "game/math/orientation.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/mesh/kind_mesh_builders.h"
#include "game/mesh/kind_mesh_set.h"
#include "game/mesh/mesh_objects.h"
#include "game/scenes/game_stats.h"
#include "game/sound/sound_facade.h"
#include "game/system/debug_print.h"
#include "game/system/lists.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "runtime/irq.h"
#include "sdk/crt/crt.h"
#include "tests/game/mesh/shatter_fixture.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace shatter_test;
using vecmat::Bits16;
using vecmat::get_m44;
using vecmat::get_v3;
using vecmat::M44;
using vecmat::m44_bits;
using vecmat::put_m44;
using vecmat::put_v3;
using vecmat::V3;
namespace ks = mesh::mesh_kind_set;
namespace node = sys::scene_node;
namespace gr = flow::game_record;

constexpr uint32_t kCorners = 0x80500000;
constexpr uint32_t kHit = 0x80500100, kDirection = 0x80500110;
constexpr uint32_t kPanel = 0x80510000, kPanelMesh = 0x80511000, kVertices = 0x80512000;
constexpr uint32_t kShape = 0x80513000, kBlock = 0x80514000, kBehaviour = 0x80515000;
constexpr uint32_t kManager = 0x80516000;
constexpr uint32_t kW2U = 0x80520000, kU2W = 0x80520040, kWidth = 0x80520080, kHeight = 0x80520084;
constexpr uint32_t kLife = 0x80530000, kVelocity = 0x80530010, kPoint = 0x80530020;
constexpr uint32_t kA = 0x80540000, kAinv = 0x80540040, kL = 0x80540080;

using Quad = std::array<V3, 4>;
void put_quad(uint32_t a, const Quad& q) {
  for (int i = 0; i < 4; ++i) put_v3(a + 12 * i, q[i]);
}
Quad get_quad(uint32_t a) {
  Quad q;
  for (int i = 0; i < 4; ++i) q[i] = get_v3(a + 12 * i);
  return q;
}
vecmat::Bits3 bits(V3 v) { return vecmat::bits3(v.x, v.y, v.z); }

class ShatterTest : public GuestTest {
 protected:
  GuestHeap heap;
  void SetUp() override {
    GuestTest::SetUp();
    put_image();
    put_uv_offsets();
    put_neighbour_table();
    put_math_constants();
  }
};

// ---- quad_corners_order / quad_corners_rotate_shortest ------------------------------------------

// A 40 x 30 rectangle in a tilted plane: R0, R1 = R0 + u, R2 = R0 + u + v, R3 = R0 + v.
const Quad kRect = {V3{1, 2, 3}, V3{25, 2, 35}, V3{25, 32, 35}, V3{1, 32, 3}};

TEST_F(ShatterTest, CornersOrderGivesAClosedOutline) {
  struct Case {
    std::array<int, 4> in, out;  // corners of kRect
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 1, 2, 3}}, {{0, 3, 2, 1}, {0, 3, 2, 1}},  // closed outlines stay
      {{0, 2, 1, 3}, {0, 3, 2, 1}}, {{0, 1, 3, 2}, {0, 1, 2, 3}},
      {{0, 2, 3, 1}, {0, 1, 2, 3}}, {{0, 3, 1, 2}, {0, 3, 2, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.in[0] << k.in[1] << k.in[2] << k.in[3]);
    for (int i = 0; i < 4; ++i) put_v3(kCorners + 12 * i, kRect[k.in[i]]);
    mesh::quad_corners_order(&c, kCorners);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(vecmat::v3_bits(kCorners + 12 * i), bits(kRect[k.out[i]])) << i;
  }
}

// The normals' difference is compared with the image's half: one exactly that far apart is not
// yet parallel, at either test, so the corners take the last order (p0, p3, p1, p2).
TEST_F(ShatterTest, CornersOrderAtTheToleranceTakesTheLastOrder) {
  Fake length_sq(math::vec3_length_sq);
  length_sq.returns_float(0.5);
  put_quad(kCorners, kRect);
  mesh::quad_corners_order(&c, kCorners);
  EXPECT_EQ(length_sq.count(), 2u);
  const int out[4] = {0, 3, 1, 2};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(vecmat::v3_bits(kCorners + 12 * i), bits(kRect[out[i]])) << i;
}

TEST_F(ShatterTest, CornersRotateBringsTheShortestEdgeFirst) {
  struct Case {
    const char* what;
    Quad q;
    int k;  // corner that comes first
  };
  const Case cases[] = {
      {"40 x 30, a 40 side first", {V3{0, 0, 0}, V3{40, 0, 0}, V3{40, 30, 0}, V3{0, 30, 0}}, 1},
      {"30 x 40, a 30 side first", {V3{0, 0, 0}, V3{30, 0, 0}, V3{30, 40, 0}, V3{0, 40, 0}}, 0},
      {"square: not rotated", {V3{0, 0, 0}, V3{10, 0, 0}, V3{10, 10, 0}, V3{0, 10, 0}}, 0},
      {"shortest edge 2 to 3", {V3{0, 0, 0}, V3{10, 0, 0}, V3{10, 10, 0}, V3{9, 10, 0}}, 2},
      {"shortest edge 3 to 0", {V3{0, 0, 0}, V3{10, 0, 0}, V3{10, 10, 0}, V3{0, 1, 0}}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_quad(kCorners, k.q);
    put_v3(kCorners + 48, {-7, -7, -7});  // the word past the fourth corner
    mesh::quad_corners_rotate_shortest(&c, kCorners);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(vecmat::v3_bits(kCorners + 12 * i), bits(k.q[(i + k.k) % 4])) << i;
    EXPECT_EQ(get_v3(kCorners + 48), (V3{-7, -7, -7}));
  }
}

// ---- procedural_effect_create -------------------------------------------------------------------

// A panel with its mesh, block and behaviour record; the entry's neighbours faked.
class PanelTest : public ShatterTest {
 protected:
  Fake cue{sound::sound_play_cue};
  Fake detach{sys::instance_detach};
  Fake stats{scenes::game_stats_count_event};
  Fake cone{effects::particle_spawn_cone_default};
  Fake report{sys::debug_print_alt};

  void SetUp() override {
    ShatterTest::SetUp();
    // The panel: a 40 x 30 rectangle whose vertices come in the order 0, 2, 1, 3, turned a
    // quarter about z and moved.
    put_m44(kPanel + node::kMatrix, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 200, 300, 1});
    put_u32(kPanel + node::kMesh, kPanelMesh);
    put_u32(kPanel + node::kBlock, kBlock);
    put_u16(kPanelMesh + mesh::mesh_object::kVertexCount, 4);
    put_u32(kPanelMesh + mesh::mesh_object::kVertices, kVertices);
    put_u32(kPanelMesh + mesh::mesh_object::kShape, kShape);
    put_quad(kVertices, {V3{0, 0, 0}, V3{40, 30, 0}, V3{40, 0, 0}, V3{0, 30, 0}});
    put_u32(kBehaviour + behaviours::behaviour_record::kRoutineWord, 0x1234);
    put_u32(kBehaviour + behaviours::behaviour_record::kRoutine, 0x5678);
    put_floats(kHit, {120, 210, 300});
    put_floats(kDirection, {0, 0, -1});
    put_u32(behaviours::kObjectGroupManager, kManager);
    put_u32(flow::kCurrentScene, 3);
  }
  int32_t create() {
    return mesh::procedural_effect_create(&c, kPanel, kHit, kDirection, kBehaviour);
  }
};

// The entry with the build faked: the corners it is given recorded.
class EffectCreateTest : public PanelTest {
 protected:
  Quad built{};
  Fake build{mesh::shatter_build, [this](Ctx* c) {
               built = get_quad(c->r[3]);
               c->r[3] = 77;
             }};
};

TEST_F(EffectCreateTest, TakesThePanelApartAndShattersIt) {
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(fake_call_order(),
            (std::vector<uint32_t>{sound::sound_play_cue, sys::instance_detach, sys::mem_free,
                                   sys::mem_free, effects::particle_spawn_cone_default,
                                   mesh::shatter_build}));
  EXPECT_EQ(cue.call(0).arg(0), mesh::kShatterCueBank);
  EXPECT_EQ(cue.call(0).arg(1), mesh::kShatterCueName);
  EXPECT_EQ(detach.call(0).arg(0), kPanel);
  ASSERT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.frees[0].addr, kShape);
  EXPECT_EQ(heap.frees[0].category, 4u);
  EXPECT_EQ(heap.frees[1].addr, kBlock);
  EXPECT_EQ(heap.frees[1].category, 4u);
  EXPECT_EQ(R32(kPanelMesh + mesh::mesh_object::kShape), 0u);
  EXPECT_EQ(R32(kPanel + node::kBlock), 0u);
  EXPECT_EQ(R32(kBehaviour + behaviours::behaviour_record::kRoutineWord), 0u);
  EXPECT_EQ(R32(kBehaviour + behaviours::behaviour_record::kRoutine), 0u);
  // The cone: kind 6, byte 0, at the hit point along the direction, 50, the two constants.
  const FakeCall& k = cone.call(0);
  EXPECT_EQ(k.arg(0), 6u);
  EXPECT_EQ(k.arg(1), 0u);
  EXPECT_EQ(k.arg(2), kHit);
  EXPECT_EQ(k.arg(3), kDirection);
  EXPECT_EQ(k.arg(4), 50u);
  EXPECT_EQ(k.farg(0), 2.5);
  EXPECT_EQ(k.farg(1), 0.75);
  EXPECT_EQ(build.call(0).arg(1), kHit);
  EXPECT_EQ(build.call(0).arg(2) & 0xFF, 0u);
  EXPECT_EQ(report.count(), 0u);
  EXPECT_EQ(stats.count(), 0u);
}

// The corners reach the build as an outline, shortest edge first, in world space.
TEST_F(EffectCreateTest, CornersReachTheBuildOrderedAndInWorldSpace) {
  // The corners live in the entry's own frame: the caller's stack above it stays.
  const uint32_t caller = c.r[1];
  put_floats(caller, {-7, -7, -7});
  create();
  EXPECT_EQ(get_v3(caller), (V3{-7, -7, -7}));
  // Order 0, 2, 1, 3 becomes 0, 3, 2, 1; its first edge (0 to 3) is a 30 side already.
  const M44 world = get_m44(kPanel + node::kMatrix);
  const Quad local = {V3{0, 0, 0}, V3{0, 30, 0}, V3{40, 30, 0}, V3{40, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(built[i], vecmat::xform(local[i], world, false));
  }
  EXPECT_EQ(built[1], (V3{70, 200, 300}));
  // The mesh's own vertices stay as they were.
  EXPECT_EQ(get_v3(kVertices + 12), (V3{40, 30, 0}));
}

TEST_F(EffectCreateTest, BreakCounterAwardsInThePlaySceneAtTheThreshold) {
  struct Case {
    const char* what;
    int32_t scene, a, b;
    uint16_t before;
    uint8_t threshold;  // written at [a][b] of the table
    uint16_t after;
    bool award;
  };
  const Case cases[] = {
      {"selectors 1, 0 reach 3", 5, 1, 0, 2, 3, 3, true},
      {"selectors 1, 1 reach 5", 5, 1, 1, 4, 5, 5, true},
      {"selectors 2, 1 reach 1", 5, 2, 1, 0, 1, 1, true},
      {"below the threshold", 5, 1, 0, 1, 3, 2, false},
      {"past the threshold", 5, 1, 0, 3, 3, 4, false},
      {"selectors 2, 0 have no threshold", 5, 2, 0, 2, 3, 3, false},
      {"selectors 1, 2 have no threshold", 5, 1, 2, 2, 3, 3, false},
      {"selectors 0, 0 have no threshold", 5, 0, 0, 0, 1, 1, false},
      {"a zero threshold never awards", 5, 1, 0, 0xFFFF, 0, 0, false},
      {"other scenes do not count", 4, 1, 0, 2, 2, 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    namespace bt = mesh::break_thresholds;
    namespace ba = mesh::break_awards;
    Fake counted(scenes::game_stats_count_event);
    put_u32(flow::kCurrentScene, uint32_t(k.scene));
    put_u32(flow::kGameRecord + gr::kSelectorA, uint32_t(k.a));
    put_u32(flow::kGameRecord + gr::kSelectorB, uint32_t(k.b));
    put_u16(kManager + behaviours::object_group_manager::kPanelBreaks, k.before);
    put_u8(mesh::kBreakThresholds + bt::kStrideA * k.a + bt::kStrideB * k.b + bt::kThreshold,
           k.threshold);
    put_u32(mesh::kBreakAwards + ba::kStrideA * k.a + ba::kStrideB * k.b + ba::kAward,
            0xA0000000u + uint32_t(k.a * 16 + k.b));
    put_u32(flow::kGameRecord + gr::kAward, 0);
    put_u8(flow::kGameRecord + gr::kAwardKind, 0);
    put_u32(flow::kGameRecord + gr::kAwardCode, 0);
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(R16(kManager + behaviours::object_group_manager::kPanelBreaks), k.after);
    if (k.award) {
      EXPECT_EQ(R32(flow::kGameRecord + gr::kAward), 0xA0000000u + uint32_t(k.a * 16 + k.b));
      EXPECT_EQ(R8(flow::kGameRecord + gr::kAwardKind), 2u);
      EXPECT_EQ(RS32(flow::kGameRecord + gr::kAwardCode), 28);
      ASSERT_EQ(counted.count(), 1u);
      EXPECT_EQ(counted.call(0).arg(0), 2u);
      EXPECT_EQ(counted.call(0).arg(1), 2u);
    } else {
      EXPECT_EQ(R32(flow::kGameRecord + gr::kAward), 0u);
      EXPECT_EQ(R8(flow::kGameRecord + gr::kAwardKind), 0u);
      EXPECT_EQ(R32(flow::kGameRecord + gr::kAwardCode), 0u);
      EXPECT_EQ(counted.count(), 0u);
    }
    // Fresh table entries for the next case.
    put_u8(mesh::kBreakThresholds + bt::kStrideA * k.a + bt::kStrideB * k.b + bt::kThreshold, 0);
  }
}

TEST_F(EffectCreateTest, MeshWithFewerThanFourVerticesOnlyTakesThePanelApart) {
  put_u16(kPanelMesh + mesh::mesh_object::kVertexCount, 3);
  put_u32(flow::kCurrentScene, 5);
  put_u16(kManager + behaviours::object_group_manager::kPanelBreaks, 6);
  EXPECT_EQ(create(), 0);
  ASSERT_EQ(report.count(), 1u);
  EXPECT_EQ(report.call(0).arg(0), mesh::kShatterMsgFewCorners);
  EXPECT_EQ(cone.count(), 0u);
  EXPECT_EQ(build.count(), 0u);
  EXPECT_EQ(cue.count(), 1u);
  EXPECT_EQ(detach.count(), 1u);
  EXPECT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(R16(kManager + behaviours::object_group_manager::kPanelBreaks), 7u);
  EXPECT_EQ(R32(kBehaviour + behaviours::behaviour_record::kRoutine), 0u);
}

TEST_F(EffectCreateTest, EmptyShapeAndBlockAreSkipped) {
  put_u32(kPanelMesh + mesh::mesh_object::kShape, 0);
  put_u32(kPanel + node::kBlock, 0);
  EXPECT_EQ(create(), 0);
  EXPECT_TRUE(heap.frees.empty());
  EXPECT_EQ(build.count(), 1u);
}

// ---- shatter_build ------------------------------------------------------------------------------

// The build with its frame faked: W2U the identity (hit points are given in unit-square
// coordinates), U2W as the test sets it, the extents chosen per test; the launch faked, its
// arguments and the key array as it sees them recorded.
class ShatterBuildTest : public ShatterTest {
 protected:
  float width = 40, height = 30;
  M44 u2w = vecmat::kIdentity44;
  Fake frame{mesh::quad_local_frame, [this](Ctx* c) {
               put_m44(c->r[3], vecmat::kIdentity44);
               put_m44(c->r[4], u2w);
               put_f32(c->r[5], width);
               put_f32(c->r[6], height);
             }};
  struct Launch {
    uint32_t u2w;
    M44 u2w_seen;
    int32_t cols, rows;
    uint32_t layout;
    std::vector<float> keys;
  };
  std::vector<Launch> launches;
  Fake spawn{mesh::shard_spawn_all, [this](Ctx* c) {
               const int32_t cols = int32_t(c->r[4]), rows = int32_t(c->r[5]);
               launches.push_back({c->r[3], get_m44(c->r[3]), cols, rows, c->r[6],
                                   keys(uint32_t(cols * rows * 16))});
               c->r[3] = 123;
             }};
  Fake report{sys::debug_print_alt};

  void SetUp() override {
    ShatterTest::SetUp();
    put_kind_set(&c);
  }
  int32_t build(float u, float v, uint32_t layout = 0) {
    put_floats(kHit, {u, v, 0});
    c.r[3] = kCorners;
    c.r[4] = kHit;
    c.r[5] = layout;  // whole word: the build looks at its low byte
    return int32_t(mesh::shatter_build.tail(&c));
  }
  // The frees of key arrays (the list's own growth frees its arrays in category 3).
  static std::vector<GuestHeap::Block> of_keys(const std::vector<GuestHeap::Block>& blocks) {
    std::vector<GuestHeap::Block> out;
    for (const auto& b : blocks)
      if (b.category == 7u) out.push_back(b);
    return out;
  }
  std::vector<GuestHeap::Block> key_frees() const { return of_keys(heap.frees); }
  std::vector<GuestHeap::Block> key_allocs() const { return of_keys(heap.allocs); }
  // The code whose key is the start key (there is exactly one).
  int32_t start_code(const std::vector<float>& keys) {
    int32_t code = -1, n = 0;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == 0.0f) code = int32_t(i), ++n;
    EXPECT_EQ(n, 1);
    return code;
  }
};

TEST_F(ShatterBuildTest, GridSizeFromThePanelOrFixed) {
  struct Case {
    float width, height;
    uint32_t layout;
    int32_t cols, rows;
    float cell = 10, goal = 20;
  };
  const Case cases[] = {
      {25, 15, 0, 3, 2},        // 6 cells: kept
      {39.9f, 29.9f, 0, 4, 3},  // 12 cells
      {0, 0, 0, 1, 1},
      {40, 30, 0, 5, 4},    // 20 cells: reduced, ratio 1.25, sqrt(25) = 5, 5 / 1.25 = 4
      {60, 60, 0, 4, 4},    // 49 cells: sqrt(20) = 4.47
      {100, 10, 0, 10, 1},  // 22 cells: ratio 5.5, sqrt(110) = 10.5, 10 / 5.5 = 1.8
      {100, 100, 1, 2, 2},
      {0, 0, 0x7F, 2, 2},
      {25, 15, 0x100, 3, 2},  // only the low byte counts
      // 51 x 1 cells reduce to 31 columns and 31 / 51 = 0 rows: held at one row.
      {500, 5, 0, 31, 1},
      // single(2.1 / 0.7) is 3 (the double quotient is just under it): 4 x 4 cells.
      {2.1f, 2.1f, 0, 4, 4, 0.7f},
      // 7 x 10 reduced: single(70 x 0.7) is 49 (the double product just under it), 7 / 0.7 = 10.
      {65, 95, 0, 7, 10, 10, 70},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " layout " << k.layout);
    launches.clear();
    Image img;
    img.cell = k.cell;
    img.goal = k.goal;
    put_image(img);
    width = k.width;
    height = k.height;
    EXPECT_EQ(build(0, 0, k.layout), 123);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].cols, k.cols);
    EXPECT_EQ(launches[0].rows, k.rows);
    EXPECT_EQ(launches[0].layout, k.layout & 0xFF);
  }
}

TEST_F(ShatterBuildTest, ReductionTakesTheDoubleRootOfTheSingleProduct) {
  Fake root(crt::square_root, &hle_adapt<hle_square_root>);
  build(0, 0);
  ASSERT_EQ(root.count(), 1u);
  EXPECT_EQ(root.call(0).farg(0), double(20.0f * 1.25f));
  width = 25;
  build(0, 0);
  EXPECT_EQ(root.count(), 1u);  // no reduction below 20 cells
}

TEST_F(ShatterBuildTest, LayoutIsPassedOnSignExtended) {
  build(0, 0, 0x80);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].layout, 0xFFFFFF80u);
  EXPECT_EQ(launches[0].cols, 2);
  EXPECT_EQ(launches[0].rows, 2);
}

TEST_F(ShatterBuildTest, FrameElementFourBelowTheLimitIsReplaced) {
  struct Case {
    float element, seen;
  };
  const Case cases[] = {{-5.0f, -1.0f}, {-4.0f, -4.0f}, {0.25f, 0.25f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.element);
    launches.clear();
    u2w = vecmat::kIdentity44;
    u2w[4] = k.element;
    build(0, 0);
    ASSERT_EQ(launches.size(), 1u);
    M44 want = u2w;
    want[4] = k.seen;
    EXPECT_EQ(launches[0].u2w_seen, want);
    EXPECT_EQ(frame.call(0).arg(1), launches[0].u2w);
  }
  // The frame gets the corners, and its own W2U, U2W and extents.
  EXPECT_EQ(frame.call(0).arg(4), kCorners);
}

TEST_F(ShatterBuildTest, KeyArrayGrowsWhenTheGridNeedsMoreAndNeverShrinks) {
  const uint32_t first = key_array();
  build(0, 0);  // 5 x 4 cells: 320 keys
  ASSERT_EQ(key_frees().size(), 1u);
  EXPECT_EQ(key_frees()[0].addr, first);
  ASSERT_EQ(key_allocs().size(), 2u);  // the set's own, then the enlargement
  EXPECT_EQ(key_allocs().back().size, 1280u);
  EXPECT_EQ(key_array(), key_allocs().back().addr);
  EXPECT_EQ(R32(kSet + ks::kSlotCapacity), 320u);

  width = height = 5;  // one cell
  build(0, 0);
  EXPECT_EQ(key_allocs().size(), 2u);
  EXPECT_EQ(R32(kSet + ks::kSlotCapacity), 320u);
  EXPECT_EQ(key_frees().size(), 1u);
}

TEST_F(ShatterBuildTest, KeyArrayOfExactlyTheNeededSizeIsKept) {
  const uint32_t first = key_array();
  build(0, 0, 1);  // 2 x 2 cells: 64 keys, the array's capacity
  EXPECT_EQ(key_array(), first);
  EXPECT_TRUE(key_frees().empty());
}

TEST_F(ShatterBuildTest, KeysPastTheGridAreLeftAlone) {
  put_u32(kSet + ks::kSlotCapacity, 400);
  const uint32_t big = sys::mem_alloc(&c, 1600u, 7);
  put_u32(kSet + ks::kSlotArray, big);
  // 99 is no key the propagation writes (its keys stay below the goal of 20).
  for (uint32_t i = 0; i < 400; ++i) put_f32(big + 4 * i, 99.0f);
  build(0, 0);
  EXPECT_EQ(key_array(), big);
  const std::vector<float> all = keys(400);
  for (uint32_t i = 0; i < 320; ++i) EXPECT_NE(all[i], 99.0f) << i;
  for (uint32_t i = 320; i < 400; ++i) EXPECT_EQ(all[i], 99.0f) << i;
}

TEST_F(ShatterBuildTest, FailedEnlargementReportsAndLaunchesNothing) {
  heap.fail = true;
  EXPECT_EQ(build(0, 0), -1);
  ASSERT_EQ(report.count(), 1u);
  EXPECT_EQ(report.call(0).arg(0), mesh::kShatterMsgNoKeys);
  EXPECT_EQ(key_array(), 0u);
  EXPECT_EQ(R32(kSet + ks::kSlotCapacity), 320u);
  EXPECT_TRUE(launches.empty());

  // A later build that fits the recorded size allocates again instead of filling address 0.
  heap.fail = false;
  width = height = 5;
  EXPECT_EQ(build(0, 0), 123);
  EXPECT_NE(key_array(), 0u);
  EXPECT_EQ(key_allocs().back().size, 1280u);
  EXPECT_EQ(R32(kSet + ks::kSlotCapacity), 320u);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_GE(start_code(launches[0].keys), 0);
}

// The cell under the hit point, clamped; the kind from the point's place in the cell.
TEST_F(ShatterBuildTest, HitCellAndThePointInIt) {
  struct Case {
    const char* what;
    float u, v;
    int32_t cell;
    float px, py;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"centre: fu 2.5, fv 2.0", 0.0f, 0.0f, 12, 0.0f, -0.5f},
      {"left of the lower limit: the centre column", -0.7f, 0.25f, 17, 0.0f, -0.5f},
      {"at the lower limits", -0.375f, -0.5f, 0, 0.125f, -0.5f},
      {"right edge: the middle cell, px from column 5", 0.7f, 0.125f, 12, -0.5f, 0.0f},
      {"bottom edge: the middle cell, px from column 3", 0.25f, 0.5f, 12, 0.25f, -0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    launches.clear();
    float px = 0, py = 0;
    Fake nearest(mesh::shard_kind_nearest, [&](Ctx* c) {
      px = RF32(c->r[3]);
      py = RF32(c->r[3] + 4);
      c->r[3] = 7;
    });
    build(k.u, k.v);
    ASSERT_EQ(launches.size(), 1u);
    ASSERT_EQ(launches[0].cols, 5);
    EXPECT_EQ(start_code(launches[0].keys), k.cell * 16 + 7);
    EXPECT_EQ(px, k.px);
    EXPECT_EQ(py, k.py);
  }
  // A hit point that projects to NaN (a degenerate panel) starts in the middle cell too.
  launches.clear();
  Fake nearest(mesh::shard_kind_nearest, [](Ctx* c) { c->r[3] = 3; });
  build(nan, 0.0f);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(start_code(launches[0].keys), 12 * 16 + 3);
}

// In one cell the keys are the steps from the hit shard over the kinds' adjacency.
TEST_F(ShatterBuildTest, KeysCountTheStepsFromTheHitShard) {
  width = height = 5;
  build(-0.4f, -0.1f);  // kind 0's reference point
  ASSERT_EQ(launches.size(), 1u);
  const std::vector<float> want = {0, 1, 3, 4, 5, 1, 2, 3, 4, 4, 4, 4, 4, 2, 3, 4};
  EXPECT_EQ(launches[0].keys, want);
}

TEST_F(ShatterBuildTest, PropagationEndsAtTheKeyLimit) {
  Image img;
  img.goal = 3.0f;
  put_image(img);
  width = height = 5;
  build(-0.4f, -0.1f);
  ASSERT_EQ(launches.size(), 1u);
  const std::vector<float> want = {0, 1, -1, -1, -1, 1, 2, -1, -1, -1, -1, -1, -1, 2, -1, -1};
  EXPECT_EQ(launches[0].keys, want);
  // The pop at the limit ends the search with entries still in the list.
  EXPECT_GT(R32(R32(kSet + ks::kEntryList) + sys::list::kCount), 0u);
}

TEST_F(ShatterBuildTest, PropagationCrossesIntoTheNextCell) {
  width = 15;
  height = 5;            // 2 x 1 cells
  build(-0.05f, -0.1f);  // cell 0, kind 4's reference point
  ASSERT_EQ(launches.size(), 1u);
  ASSERT_EQ(launches[0].cols, 2);
  const std::vector<float>& k = launches[0].keys;
  EXPECT_EQ(k[4], 0.0f);
  EXPECT_EQ(k[3], 1.0f);
  EXPECT_EQ(k[9], 1.0f);
  EXPECT_EQ(k[10], 1.0f);
  EXPECT_EQ(k[16 + 0], 1.0f);  // the right cell's kind 0
  EXPECT_EQ(k[16 + 1], 2.0f);
  EXPECT_EQ(k[16 + 5], 2.0f);
  for (float key : k) EXPECT_NE(key, -1.0f);  // 32 shards, all reached below 20
}

// The key fill and the propagation loop poll interrupts: one posted before the call runs while
// the keys are being filled (the last key still holds what was there); one posted from the
// first neighbour push has run by the second.
TEST_F(ShatterBuildTest, FillAndPropagationPollInterrupts) {
  width = height = 5;  // one cell: 16 keys
  put_f32(key_array() + 4 * 15, 99.0f);
  float last_key_seen = 0;
  post_irq([&](Ctx*) { last_key_seen = RF32(key_array() + 4 * 15); });
  bool ran = false;
  std::vector<bool> seen;
  // Each shard pushes the next code, so the search walks codes 0, 1, 2, ...
  Fake push(mesh::shard_neighbours_push, [&](Ctx* c) {
    seen.push_back(ran);
    if (seen.size() == 1) post_irq([&](Ctx*) { ran = true; });
    if (c->r[4] < 15) sys::list_insert(c, c->r[3], c->r[4] + 1, float(c->f[1][0]));
  });
  build(-0.4f, -0.1f);  // kind 0 of the one cell is hit
  EXPECT_EQ(last_key_seen, 99.0f);
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(std::vector<bool>(seen.begin(), seen.begin() + 2), (std::vector<bool>{false, true}));
  EXPECT_EQ(RF32(key_array() + 4 * 15), 15.0f);
}

// ---- shard_launch_params ------------------------------------------------------------------------

class LaunchParamsTest : public ShatterTest {
 protected:
  std::vector<int32_t> rolls = {3, 12, 7};
  size_t next_roll = 0;
  Fake rand{crt::rand, [this](Ctx* c) { c->r[3] = uint32_t(rolls[next_roll++ % rolls.size()]); }};
  void SetUp() override {
    ShatterTest::SetUp();
    put_kind_set(&c);
  }
};

TEST_F(LaunchParamsTest, WhichShardsFlyAndTheirLifeValues) {
  struct Case {
    uint32_t layout;
    float key;
    bool flies;
    int life;  // entry of the life table
    float factor;
  };
  const Case cases[] = {
      {0, 0.0f, false, 0, 0},
      {0, 1.0f, false, 0, 0},
      {0, 0.5f, false, 0, 0},
      {0x100, 1.0f, false, 0, 0},  // only the low byte counts
      {0, 2.0f, true, 2, 1},
      {0, 3.5f, true, 3, 1},
      {0, 1.0001f, true, 1, 1},
      {0, -1.0f, true, 19, 1},
      {0, 19.9f, true, 19, 1},
      {1, 0.0f, true, 0, 2.5f},
      {1, 1.0f, true, 1, 2.5f},
      {0xFF, -1.0f, true, 19, 2.5f},
      // Keys outside the table (an image whose limit is past it) are held to it.
      {0, 25.0f, true, 19, 1},
      {0, -3.0f, true, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << k.layout << " key " << k.key);
    put_f32(kLife, -99.0f);
    put_floats(kVelocity, {-99.0f, -99.0f, -99.0f});
    const size_t before = rand.count();
    c.r[3] = kLife;
    c.r[4] = kVelocity;
    c.r[5] = k.layout;
    vecmat::set_f1(&c, k.key);
    EXPECT_EQ(mesh::shard_launch_params.tail(&c), k.flies ? 1u : 0u);
    if (!k.flies) {
      EXPECT_EQ(rand.count(), before);
      EXPECT_EQ(RF32(kLife), -99.0f);
      EXPECT_EQ(get_v3(kVelocity), (V3{-99.0f, -99.0f, -99.0f}));
      continue;
    }
    EXPECT_EQ(RF32(kLife), life_entry(k.life));
    EXPECT_EQ(rand.count(), before + 3);
    // Rolls 3, 12, 7: (-5, 4, -1) speed units, times the factor of the fixed layout.
    const float s = 0.125f;
    EXPECT_EQ(get_v3(kVelocity), (V3{-5 * s * k.factor, 4 * s * k.factor, -1 * s * k.factor}));
  }
}

TEST_F(LaunchParamsTest, VelocityFromThreeRollsInOrder) {
  EXPECT_EQ(mesh::shard_launch_params(&c, kLife, kVelocity, 0, 4.0f), 1u);
  EXPECT_EQ(get_v3(kVelocity), (V3{-5 * 0.125f, 4 * 0.125f, -1 * 0.125f}));
  rolls = {0x7FFF0000 | 15, 0, 8};  // only the low four bits count
  next_roll = 0;
  EXPECT_EQ(mesh::shard_launch_params(&c, kLife, kVelocity, 1, 4.0f), 1u);
  EXPECT_EQ(get_v3(kVelocity), (V3{7 * 0.125f * 2.5f, -8 * 0.125f * 2.5f, 0.0f}));
}

// ---- shard_spawn_all ----------------------------------------------------------------------------

class SpawnAllTest : public ShatterTest {
 protected:
  vecmat::MatrixFakes matrices;
  Fake rand{crt::rand, [](Ctx* c) { c->r[3] = 8; }};  // velocity 0
  struct Spawn {
    uint32_t mesh;
    M44 m;
    V3 p, v;
    uint32_t byte;
    float life;
  };
  std::vector<Spawn> spawns;
  int32_t answer = 1;
  Fake spawn{effects::particle_spawn_with_instance, [this](Ctx* c) {
               spawns.push_back({c->r[3], get_m44(c->r[4]), get_v3(c->r[5]), get_v3(c->r[6]),
                                 c->r[7], float(c->f[1][0])});
               c->r[3] = uint32_t(answer);
             }};
  void SetUp() override {
    ShatterTest::SetUp();
    put_kind_set(&c);
    put_m44(kU2W, vecmat::kIdentity44);
  }
  void set_keys(uint32_t n, float key) {
    for (uint32_t i = 0; i < n; ++i) put_f32(key_array() + 4 * i, key);
  }
};

TEST_F(SpawnAllTest, ShardsThatVanishAreSkippedAndTheRestLaunched) {
  set_keys(16, -1.0f);
  put_f32(key_array() + 4 * 5, 0.0f);  // the hit shard
  put_f32(key_array() + 4 * 6, 1.0f);  // next to it
  put_f32(key_array() + 4 * 7, 3.5f);
  EXPECT_EQ(mesh::shard_spawn_all(&c, kU2W, 1, 1, 0), 14);
  ASSERT_EQ(spawns.size(), 14u);
  std::vector<uint32_t> meshes;
  for (const Spawn& s : spawns) meshes.push_back(s.mesh);
  std::vector<uint32_t> want;
  for (uint32_t k = 0; k < 16; ++k)
    if (k != 5 && k != 6) want.push_back(kFlatMesh0 + kMeshStride * k);
  EXPECT_EQ(meshes, want);
  EXPECT_EQ(spawns[0].life, life_entry(19));
  EXPECT_EQ(spawns[5].life, life_entry(3));  // kind 7
  EXPECT_EQ(spawns[0].byte, 0u);
  EXPECT_EQ(spawns[0].v, (V3{0, 0, 0}));
}

// In a 1 x 1 grid with the identity frame a shard sits at its kind's reference point, its matrix
// the cell scale with the position taken out.
TEST_F(SpawnAllTest, ShardMatrixAndPositionInASingleCell) {
  set_keys(16, -1.0f);
  put_floats(mesh::kMeshKindUvOffsets + 8 * 3, {0.25f, -0.375f});
  mesh::shard_spawn_all(&c, kU2W, 1, 1, 0);
  ASSERT_EQ(spawns.size(), 16u);
  const Spawn& s = spawns[3];
  EXPECT_EQ(s.p, (V3{0.25f, -0.375f, 0.0f}));
  EXPECT_EQ(s.m, vecmat::kIdentity44);
  // A moving shard: the position comes out of the first three columns only, the w column kept.
  rand.body([](Ctx* c) { c->r[3] = 9; });
  spawns.clear();
  mesh::shard_spawn_all(&c, kU2W, 1, 1, 0);
  ASSERT_EQ(spawns.size(), 16u);
  EXPECT_EQ(spawns[3].v, (V3{0.125f, 0.125f, 0.125f}));
  EXPECT_EQ(spawns[3].m, vecmat::kIdentity44);
}

// A general frame: T = cell scale and place, times U2W, divided by its w; P = the place through
// U2W; M = T with P taken out of every row by that row's w column. The place is
// ((unit + 2 col) + far x offset) / (2 cols) - half in single, and the divisor unit / T's w
// rounded to single; the second frame's constants and entries round at each of those steps.
TEST_F(SpawnAllTest, ShardMatrixAndPositionThroughAProjectiveFrame) {
  struct Case {
    float unit, far, half;
    M44 frame;
    int32_t cols, rows;
  } cases[] = {
      {1.0f, 2.0f, 0.5f, {40, 0, 0, 0.125f, 0, 30, 0, 0.0625f, 0, 0, 1, 0, 100, 200, 300, 1}, 3, 2},
      {1.3f,
       0.7f,
       0.3f,
       {40.3f, 0.7f, 0, 0.13f, 0.3f, 30.1f, 0, 0.07f, 0, 0, 1, 0, 100.7f, 200.3f, 300.1f, 1.3f},
       3,
       5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.unit);
    Image img;
    img.unit = k.unit;
    img.far = k.far;
    img.half = k.half;
    put_image(img);
    spawns.clear();
    put_m44(kU2W, k.frame);
    const uint32_t n = uint32_t(k.cols * k.rows) * 16;
    set_keys(n, -1.0f);
    EXPECT_EQ(mesh::shard_spawn_all(&c, kU2W, k.cols, k.rows, 0), int32_t(n));
    ASSERT_EQ(spawns.size(), n);
    const float sx = k.unit / float(k.cols), sy = k.unit / float(k.rows);
    for (int col = 0; col < k.cols; ++col)
      for (int row = 0; row < k.rows; ++row)
        for (int kind = 0; kind < 16; ++kind) {
          SCOPED_TRACE(testing::Message() << col << " " << row << " " << kind);
          const Spawn& s = spawns[size_t((col * k.rows + row) * 16 + kind)];
          const float cx =
              ((k.unit + float(2 * col)) + k.far * kUv[kind][0]) / float(2 * k.cols) - k.half;
          const float cy =
              ((k.unit + float(2 * row)) + k.far * kUv[kind][1]) / float(2 * k.rows) - k.half;
          M44 t = vecmat::kIdentity44;
          t[0] = sx;
          t[5] = sy;
          t[12] = cx;
          t[13] = cy;
          t = vecmat::mul44(t, k.frame);
          const float w = k.unit / t[15];
          for (float& e : t) e = e * w;
          const V3 p = vecmat::xform({cx, cy, 0.0f}, k.frame, true);
          M44 m = t;
          const float pj[3] = {p.x, p.y, p.z};
          for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) m[4 * i + j] = t[4 * i + j] - pj[j] * t[4 * i + 3];
          EXPECT_EQ(bits(s.p), bits(p));
          EXPECT_EQ(vecmat::m44_bits(s.m), vecmat::m44_bits(m));
          EXPECT_EQ(s.mesh, kFlatMesh0 + kMeshStride * uint32_t(kind));
        }
  }
}

// Columns outside, rows inside, kinds innermost.
TEST_F(SpawnAllTest, LaunchOrderIsColumnThenRowThenKind) {
  set_keys(64, -1.0f);
  put_floats(mesh::kMeshKindUvOffsets, {0.0f, 0.0f});
  mesh::shard_spawn_all(&c, kU2W, 2, 2, 0);
  ASSERT_EQ(spawns.size(), 64u);
  // Kind 0 sits at the cell centre: (-0.25 or 0.25, -0.25 or 0.25).
  EXPECT_EQ(spawns[0].p, (V3{-0.25f, -0.25f, 0}));
  EXPECT_EQ(spawns[16].p, (V3{-0.25f, 0.25f, 0}));
  EXPECT_EQ(spawns[32].p, (V3{0.25f, -0.25f, 0}));
  EXPECT_EQ(spawns[48].p, (V3{0.25f, 0.25f, 0}));
}

TEST_F(SpawnAllTest, FixedLayoutLaunchesEveryPyramid) {
  set_keys(64, 0.0f);  // keys that would vanish in the sized layout
  put_f32(key_array() + 4 * 40, 2.0f);
  EXPECT_EQ(mesh::shard_spawn_all(&c, kU2W, 2, 2, -1), 64);
  ASSERT_EQ(spawns.size(), 64u);
  // Code (row x 2 + col) x 16 + kind takes pyramid mesh [code]; the byte goes on sign-extended.
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 2; ++row)
      for (int kind = 0; kind < 16; ++kind) {
        const Spawn& s = spawns[(col * 2 + row) * 16 + kind];
        const uint32_t code = uint32_t((row * 2 + col) * 16 + kind);
        EXPECT_EQ(s.mesh, kPyramidMesh0 + kMeshStride * code) << code;
        EXPECT_EQ(s.byte, 0xFFFFFFFFu);
        EXPECT_EQ(s.life, life_entry(code == 40 ? 2 : 0)) << code;
      }
}

TEST_F(SpawnAllTest, ARefusedSpawnEndsTheLaunch) {
  set_keys(16, -1.0f);
  Fake refusing(effects::particle_spawn_with_instance, [this](Ctx* c) {
    c->r[3] = spawns.size() == 2 ? 0u : 1u;
    spawns.push_back({});
  });
  EXPECT_EQ(mesh::shard_spawn_all(&c, kU2W, 1, 1, 0), 2);
  EXPECT_EQ(spawns.size(), 3u);
}

TEST_F(SpawnAllTest, AnEmptyMeshAnsweredWithMinusOneStillCounts) {
  set_keys(16, -1.0f);
  put_u32(kSet + ks::kFlatMeshes + 4 * 2, 0);
  answer = -1;
  EXPECT_EQ(mesh::shard_spawn_all(&c, kU2W, 1, 1, 0), 16);
  EXPECT_EQ(spawns[2].mesh, 0u);
}

// The kind loop polls interrupts: one posted before the call has run by the second shard's
// spawn, not before the first's.
TEST_F(SpawnAllTest, TheShardLoopPollsInterrupts) {
  set_keys(16, -1.0f);
  bool ran = false;
  std::vector<bool> seen;
  Fake watching(effects::particle_spawn_with_instance, [&](Ctx* c) {
    seen.push_back(ran);
    c->r[3] = 1;
  });
  post_irq([&](Ctx*) { ran = true; });
  EXPECT_EQ(mesh::shard_spawn_all(&c, kU2W, 1, 1, 0), 16);
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(std::vector<bool>(seen.begin(), seen.begin() + 2), (std::vector<bool>{false, true}));
}

// ---- shard_kind_nearest -------------------------------------------------------------------------

TEST_F(ShatterTest, NearestKindBySummedCoordinateDistances) {
  struct Case {
    const char* what;
    std::vector<std::array<float, 2>> refs;  // the first kinds' points; the rest far away
    float x, y;
    int32_t kind;
  };
  const Case cases[] = {
      {"on a point", {{0.1f, 0.1f}, {0.25f, -0.25f}, {-0.25f, 0.25f}}, 0.25f, -0.25f, 1},
      {"by coordinate sums, not straight lines", {{0.3f, 0.3f}, {0.5f, 0.0f}}, 0.0f, 0.0f, 1},
      {"below and left", {{0.0f, 0.0f}, {-0.25f, -0.25f}}, -0.375f, -0.375f, 1},
      {"a tie keeps the lower kind", {{0.25f, 0.0f}, {0.0f, 0.25f}, {0.125f, 0.125f}}, 0, 0, 0},
      {"a tie of later kinds", {{1.0f, 1.0f}, {0.25f, 0.0f}, {0.0f, 0.25f}}, 0, 0, 1},
      {"the last kind", {}, 0.5f, 0.5f, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t i = 0; i < 16; ++i) put_floats(mesh::kMeshKindUvOffsets + 8 * i, {9.0f, 9.0f});
    for (size_t i = 0; i < k.refs.size(); ++i)
      put_floats(mesh::kMeshKindUvOffsets + 8 * uint32_t(i), {k.refs[i][0], k.refs[i][1]});
    if (k.refs.empty()) put_floats(mesh::kMeshKindUvOffsets + 8 * 15, {0.5f, 0.5f});
    put_floats(kPoint, {k.x, k.y});
    EXPECT_EQ(mesh::shard_kind_nearest(&c, kPoint), k.kind);
  }
}

// The image's zero is where a difference turns over: one equal to it is not flipped, and a y
// difference equal to it is added.
TEST_F(ShatterTest, NearestKindAtTheImageZero) {
  struct Case {
    const char* what;
    float x, y;
    std::array<float, 2> ref1;
    int32_t kind;  // kind 0 is at (0, 0)
  };
  const Case cases[] = {
      // Kind 0: dx = zero stays, d = 0.5 + 0.25; kind 1: dx 0 flipped, d = 0.5 - 0.
      {"x difference at the zero", 0.25f, 0.5f, {0.25f, 0.0f}, 1},
      // Kind 0: dy = zero, d = 0.25 + 0.5; kind 1: dy 0, d = 0.5 - 0.
      {"y difference at the zero", 0.5f, 0.25f, {0.0f, 0.25f}, 1},
  };
  Image img;
  img.zero = 0.25f;
  put_image(img);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t i = 2; i < 16; ++i) put_floats(mesh::kMeshKindUvOffsets + 8 * i, {9.0f, 9.0f});
    put_floats(mesh::kMeshKindUvOffsets, {0.0f, 0.0f});
    put_floats(mesh::kMeshKindUvOffsets + 8, {k.ref1[0], k.ref1[1]});
    put_floats(kPoint, {k.x, k.y});
    EXPECT_EQ(mesh::shard_kind_nearest(&c, kPoint), k.kind);
  }
}

TEST_F(ShatterTest, NearestKindIsZeroWhenNoneIsNearerThanTheStartDistance) {
  for (uint32_t i = 0; i < 16; ++i)
    put_floats(mesh::kMeshKindUvOffsets + 8 * i, {float(i) + 3.0f, 2.0f});
  put_floats(kPoint, {0.0f, 0.0f});
  EXPECT_EQ(mesh::shard_kind_nearest(&c, kPoint), 0);
  // Exactly the start distance (0 + 2) away is not nearer.
  put_floats(mesh::kMeshKindUvOffsets + 8 * 5, {0.0f, -2.0f});
  EXPECT_EQ(mesh::shard_kind_nearest(&c, kPoint), 0);
  put_floats(mesh::kMeshKindUvOffsets + 8 * 5, {0.0f, -1.75f});
  EXPECT_EQ(mesh::shard_kind_nearest(&c, kPoint), 5);
}

// ---- quad_unit_frame ----------------------------------------------------------------------------

class UnitFrameTest : public ShatterTest {
 protected:
  vecmat::VectorFakes vectors;
  vecmat::MatrixFakes matrices;
  uint32_t l(int i) const { return kL + 12 * uint32_t(i); }
  void put_points(V3 p0, V3 p1, V3 p2) {
    put_v3(l(0), p0);
    put_v3(l(1), p1);
    put_v3(l(2), p2);
    put_v3(l(3), {-7, -7, -7});
  }
  int32_t frame(uint32_t a = kA, uint32_t inv = kAinv) {
    return mesh::quad_unit_frame(&c, a, inv, l(0), l(1), l(2), l(3));
  }
};

TEST_F(UnitFrameTest, NullMatrixOrPointWritesNothing) {
  put_points({2, 3, 0}, {6, 3, 0}, {6, 8, 0});
  const M44 garbage = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  for (int which = 0; which < 5; ++which) {
    SCOPED_TRACE(which);
    put_m44(kA, garbage);
    put_m44(kAinv, garbage);
    uint32_t args[5] = {kA, l(0), l(1), l(2), l(3)};
    args[which] = 0;
    EXPECT_EQ(mesh::quad_unit_frame(&c, args[0], kAinv, args[1], args[2], args[3], args[4]), -1);
    EXPECT_EQ(get_m44(kA), garbage);
    EXPECT_EQ(get_m44(kAinv), garbage);
  }
  EXPECT_EQ(matrices.identity.count(), 0u);
}

TEST_F(UnitFrameTest, MatrixCarriesTheUnitSquareOntoTheQuad) {
  put_points({2, 3, 0}, {6, 3, 0}, {6, 8, 0});
  put_m44(kAinv, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  EXPECT_EQ(frame(), 0);
  // e1 = (4, 0), e2 = (0, 5): A = [e1; e2; z; l0 + (e1 + e2) / 2].
  EXPECT_EQ(get_m44(kA), (M44{4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 4, 5.5f, 0, 1}));
  // Ainv with the image's zero: (e2.y, -e1.y, 0, 0 | -e2.x, e1.x, 0, 0 | 0, 0, 1, 0 | ...).
  EXPECT_EQ(get_m44(kAinv), (M44{5, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, -10 - 10, -12 - 10, 0, 20}));
  ASSERT_EQ(matrices.memset.count(), 1u);
  EXPECT_EQ(matrices.memset.call(0).arg(0), kAinv);
  EXPECT_EQ(matrices.memset.call(0).arg(1), 0u);
  EXPECT_EQ(matrices.memset.call(0).arg(2), 64u);
  // Ainv over w takes the quad's corners to the unit square's.
  const M44 inv = get_m44(kAinv);
  EXPECT_EQ(vecmat::xform({2, 3, 0}, inv, true), (V3{-0.5f, -0.5f, 0}));
  EXPECT_EQ(vecmat::xform({6, 3, 0}, inv, true), (V3{0.5f, -0.5f, 0}));
  EXPECT_EQ(vecmat::xform({6, 8, 0}, inv, true), (V3{0.5f, 0.5f, 0}));
  EXPECT_EQ(vecmat::xform({-0.5f, -0.5f, 0}, get_m44(kA), false), (V3{2, 3, 0}));
}

// A nonzero image zero shows where it enters the inverse: the w column and the first two rows.
// Edges, zero and half that round at every step tell the groupings apart: A's row 3 is
// l0 + (e2 half + e1 half), each inverse term (p - q) - half r with every product rounded, and
// d = e1.x e2.y - e2.x e1.y. The bits are worked out step by step in single; the last two quads
// are nearly degenerate, so that the differences cancel and a product's rounding shows.
TEST_F(UnitFrameTest, InverseTermsOfTheImageZero) {
  struct Case {
    V3 l0, l1, l2;
    float zero, half;
    Bits16 a, inverse;
  } cases[] = {
      {{2.6f, 1.52f, 0},
       {4.18f, 2.23f, 0},
       {5.25f, 2.71f, 0},
       0.18f,
       0.24f,
       {0x3FCA3D70, 0x3F35C290, 0, 0, 0x3F88F5C4, 0x3EF5C290, 0, 0, 0, 0, 0x3F800000, 0, 0x404F1AA0,
        0x3FE71DE6, 0, 0x3F800000},
       {0x3E492DDC, 0xBEE48628, 0, 0x3D29930E, 0xBF1478CC, 0x3F9127F6, 0, 0xBDBC019C, 0, 0,
        0x3F800000, 0, 0x3EC1E692, 0xBF0E2757, 0, 0xBAAA6A00}},
      {{1.93f, 1.99f, 0},
       {3.03f, 3.1f, 0},
       {4.37f, 4.43f, 0},
       0.74f,
       0.91f,
       {0x3F8CCCCD, 0x3F8E147A, 0, 0, 0x3FAB851E, 0x3FAA3D70, 0, 0, 0, 0, 0x3F800000, 0, 0x4084D013,
        0x4086BB98, 0, 0x3F800000},
       {0x3BB5CBA0, 0x3F02C063, 0, 0xBE26B50C, 0xBD965B10, 0xBEFAC928, 0, 0x3E35DCC4, 0, 0,
        0x3F800000, 0, 0x3DF9A8BC, 0xBCC8AD12, 0, 0xBCC7E240}},
      {{2.45f, 2.34f, 0},
       {4.88f, 0.44f, 0},
       {2.75f, 8.88f, 0},
       0.37f,
       0.52f,
       {0x401B851F, 0xBFF33332, 0, 0, 0xC00851EC, 0x41070A3E, 0, 0, 0, 0, 0x3F800000, 0, 0x4026C8B4,
        0x40B7B4A2, 0, 0x3F800000},
       {0x41190493, 0x40982ABA, 0, 0xC074D9EA, 0x407A7C6C, 0x4019A76E, 0, 0xBFD7F62C, 0, 0,
        0x3F800000, 0, 0xC208E3E3, 0xC197365C, 0, 0x4183B296}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.l0.x << ", " << k.l0.y);
    Image img;
    img.zero = k.zero;
    img.half = k.half;
    put_image(img);
    put_points(k.l0, k.l1, k.l2);
    frame();
    EXPECT_EQ(m44_bits(kA), k.a);
    EXPECT_EQ(m44_bits(kAinv), k.inverse);
  }
}

TEST_F(UnitFrameTest, TurnedWhenAnEdgeLeavesItsAxis) {
  struct Case {
    const char* what;
    V3 p1, p2;
    int32_t turned;
    size_t abs_calls;
  };
  const Case cases[] = {
      {"along the axes", {4, 0, 0}, {4, 5, 0}, 0, 2},
      {"first edge within the tolerance", {4, 0.001f, 0}, {4.001f, 5, 0}, 0, 2},
      {"first edge off the x axis", {4, -0.01f, 0}, {4, 5, 0}, 1, 1},
      {"second edge off the y axis", {4, 0, 0}, {3.98f, 5, 0}, 1, 2},
      {"second edge exactly at the tolerance", {0, 0, 0}, {0.001f, 5, 0}, 0, 2},
      {"first edge along y", {0, 4, 0}, {-5, 4, 0}, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_points({0, 0, 0}, k.p1, k.p2);
    const size_t before = vectors.abs.count();
    EXPECT_EQ(frame(), k.turned);
    EXPECT_EQ(vectors.abs.count() - before, k.abs_calls);
  }
}

TEST_F(UnitFrameTest, NoInverseWanted) {
  put_points({2, 3, 0}, {6, 3, 0}, {6, 8, 0});
  EXPECT_EQ(frame(kA, 0), 0);
  EXPECT_EQ(get_m44(kA)[12], 4.0f);
  EXPECT_EQ(matrices.memset.count(), 0u);
}

TEST_F(UnitFrameTest, CollinearPointsStoreAZeroDeterminant) {
  put_points({0, 0, 0}, {2, 2, 0}, {4, 4, 0});
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(get_m44(kAinv)[15], 0.0f);
}

// ---- quad_local_frame ---------------------------------------------------------------------------

class LocalFrameTest : public ShatterTest {
 protected:
  vecmat::VectorFakes vectors;
  vecmat::MatrixFakes matrices;
  M44 turn = vecmat::kIdentity44;  // what the turn writes into both outputs
  V3 normal_seen{};
  Fake toward{math::mtx44_turn_toward, [this](Ctx* c) {
                normal_seen = get_v3(c->r[5]);
                put_m44(c->r[3], turn);
                if (c->r[4]) put_m44(c->r[4], turn);
              }};
  void frame(uint32_t w2u = kW2U, uint32_t u2w = kU2W, uint32_t width = kWidth,
             uint32_t height = kHeight, uint32_t corners = kCorners) {
    mesh::quad_local_frame(&c, w2u, u2w, width, height, corners);
  }
};

TEST_F(LocalFrameTest, FramesCarryTheCornersToTheUnitSquareAndBack) {
  put_quad(kCorners, {V3{10, 20, 5}, V3{10, 50, 5}, V3{50, 50, 5}, V3{50, 20, 5}});
  frame();
  const M44 w2u = get_m44(kW2U), u2w = get_m44(kU2W);
  EXPECT_EQ(vecmat::xform({10, 20, 5}, w2u, true), (V3{-0.5f, -0.5f, 0}));
  EXPECT_EQ(vecmat::xform({10, 50, 5}, w2u, true), (V3{0.5f, -0.5f, 0}));
  EXPECT_EQ(vecmat::xform({50, 50, 5}, w2u, true), (V3{0.5f, 0.5f, 0}));
  EXPECT_EQ(vecmat::xform({-0.5f, -0.5f, 0}, u2w, true), (V3{10, 20, 5}));
  EXPECT_EQ(vecmat::xform({0.5f, -0.5f, 0}, u2w, true), (V3{10, 50, 5}));
  EXPECT_EQ(vecmat::xform({0.5f, 0.5f, 0}, u2w, true), (V3{50, 50, 5}));
  // The first edge runs along y: the quad is turned, the width is the first edge's extent.
  EXPECT_EQ(RF32(kWidth), 30.0f);
  EXPECT_EQ(RF32(kHeight), 40.0f);
  // The normal (e1 x e2, normalised) is turned onto the reference direction, by the table.
  ASSERT_EQ(toward.count(), 1u);
  EXPECT_EQ(toward.call(0).arg(0), kW2U);
  EXPECT_EQ(toward.call(0).arg(1), kU2W);
  EXPECT_EQ(toward.call(0).arg(3), math::kImgCameraHeadingRef);
  EXPECT_EQ(toward.call(0).arg(4) & 0xFF, 1u);
  EXPECT_EQ(normal_seen, (V3{0, 0, -1}));
}

TEST_F(LocalFrameTest, ExtentsOfAnUnturnedQuad) {
  put_quad(kCorners, {V3{10, 20, 5}, V3{50, 20, 5}, V3{50, 50, 5}, V3{10, 50, 5}});
  frame();
  EXPECT_EQ(RF32(kWidth), 40.0f);
  EXPECT_EQ(RF32(kHeight), 30.0f);
  // The last corner reaching past the others widens both extents.
  put_quad(kCorners, {V3{10, 20, 5}, V3{50, 20, 5}, V3{50, 50, 5}, V3{5, 60, 5}});
  frame();
  EXPECT_EQ(RF32(kWidth), 45.0f);
  EXPECT_EQ(RF32(kHeight), 40.0f);
}

// A corner level with a start value leaves the start in place: only a corner strictly past it
// moves the extent. With the starts +0 (least) and -0 (greatest) and every corner at a zero, the
// extents are -0 - +0 = -0; a corner that replaced a start would leave +0.
TEST_F(LocalFrameTest, ACornerLevelWithAStartKeepsTheStart) {
  put_f32(mesh::kImgShatterMinStart, 0.0f);
  put_f32(mesh::kImgShatterMaxStart, -0.0f);
  put_quad(kCorners, {V3{10, 20, 5}, V3{50, 20, 5}, V3{50, 50, 5}, V3{10, 50, 5}});
  for (const float zero : {-0.0f, 0.0f}) {  // level with the least start, then the greatest
    Fake local(math::mtx44_transform_point, [zero](Ctx* c) {
      put_floats(c->r[3], {zero, zero, 0.0f});
    });
    frame();
    EXPECT_EQ(R32(kWidth), f32_bits(-0.0f)) << zero;
    EXPECT_EQ(R32(kHeight), f32_bits(-0.0f)) << zero;
  }
}

// The translation of W2U moves corner 0 to the origin through the turn: with a quarter turn the
// turned corners lie along the axes again.
TEST_F(LocalFrameTest, TranslationTakesCornerZeroThroughTheTurn) {
  turn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 7, 7, 1};  // its translation is replaced
  put_quad(kCorners, {V3{10, 20, 5}, V3{50, 20, 5}, V3{50, 50, 5}, V3{10, 50, 5}});
  M44 before_multiply{};
  Fake multiply(math::mtx44_multiply, [&](Ctx* c) {
    if (c->r[4] == kW2U) before_multiply = get_m44(kW2U);
    put_m44(c->r[3], vecmat::mul44(get_m44(c->r[4]), get_m44(c->r[5])));
  });
  frame();
  const M44 want = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 20, -10, -5, 1};
  EXPECT_EQ(before_multiply, want);
  // U2W keeps the turn with corner 0 as its translation, then takes A first.
  ASSERT_EQ(multiply.count(), 2u);
  EXPECT_EQ(multiply.call(1).arg(0), kU2W);
  EXPECT_EQ(multiply.call(1).arg(2), kU2W);
  // The turned corners run along y first: turned, width the y extent (40).
  EXPECT_EQ(RF32(kWidth), 40.0f);
  EXPECT_EQ(RF32(kHeight), 30.0f);

  // A turn whose products round: each term of the translation ((-x m0j + -y m1j) + -z m2j)
  // is rounded, and the sums taken in that order.
  turn = {0.36f, 0.48f, -0.8f, 0, -0.8f, 0.6f, 0.1f, 0, 0.48f, 0.64f, 0.6f, 0, 7, 7, 7, 1};
  put_quad(kCorners, {V3{10.7f, 21.9f, 6.9f}, V3{50, 20, 5}, V3{50, 50, 5}, V3{10, 50, 5}});
  frame();
  EXPECT_EQ((vecmat::Bits3{f32_bits(before_multiply[12]), f32_bits(before_multiply[13]),
                           f32_bits(before_multiply[14])}),
            (vecmat::Bits3{0x4125B22D, 0xC1B58938, 0x400EB852}));
}

TEST_F(LocalFrameTest, MissingOutputsAndInputs) {
  put_quad(kCorners, {V3{10, 20, 5}, V3{50, 20, 5}, V3{50, 50, 5}, V3{10, 50, 5}});
  put_f32(kWidth, -9.0f);
  put_f32(kHeight, -9.0f);
  frame(0);
  frame(kW2U, kU2W, kWidth, kHeight, 0);
  EXPECT_EQ(toward.count(), 0u);
  EXPECT_EQ(RF32(kWidth), -9.0f);
  EXPECT_EQ(RF32(kHeight), -9.0f);

  // Without U2W the world-to-unit frame is still built, with no copy and one product.
  put_m44(kU2W, vecmat::kIdentity44);
  frame(kW2U, 0, 0, kHeight);
  EXPECT_EQ(toward.call(0).arg(1), 0u);
  EXPECT_EQ(matrices.multiply.count(), 1u);
  EXPECT_EQ(vecmat::xform({50, 50, 5}, get_m44(kW2U), true), (V3{0.5f, 0.5f, 0}));
  EXPECT_EQ(get_m44(kU2W), vecmat::kIdentity44);
  EXPECT_EQ(RF32(kWidth), -9.0f);
  EXPECT_EQ(RF32(kHeight), 30.0f);
}

// ---- One whole shatter --------------------------------------------------------------------------

// A 40 x 30 panel in the xy plane shot at its centre, through the real frame, grid, propagation
// and launch routines. Its corners come out as (40, 0), (40, 30), (0, 30), (0, 0): a 30 side
// first, so the grid has 4 columns across it and 5 rows; the centre is the corner of cells, at
// the left edge of cell 10 (row 2, column 2), nearest to kind 0, which pushes 1, 5 and the left
// cell's 4: those four vanish with the panel and the other 316 fly.
TEST_F(PanelTest, WholeShatterLaunchesTheShardsThatFly) {
  put_kind_set(&c);
  put_m44(kPanel + node::kMatrix, vecmat::kIdentity44);
  put_quad(kVertices, {V3{0, 0, 0}, V3{40, 0, 0}, V3{40, 30, 0}, V3{0, 30, 0}});
  put_floats(kHit, {20, 15, 0});
  Fake rand(crt::rand, [](Ctx* c) { c->r[3] = 9; });
  std::vector<V3> positions;
  Fake spawn(effects::particle_spawn_with_instance, [&](Ctx* c) {
    positions.push_back(get_v3(c->r[5]));
    c->r[3] = 1;
  });
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(cone.count(), 1u);
  const std::vector<float> k = keys(320);
  std::vector<int> vanishing;
  for (int i = 0; i < 320; ++i) {
    EXPECT_NE(k[i], -1.0f) << i;
    if (k[i] == 0.0f || k[i] == 1.0f) vanishing.push_back(i);
  }
  EXPECT_EQ(vanishing, (std::vector<int>{9 * 16 + 4, 10 * 16 + 0, 10 * 16 + 1, 10 * 16 + 5}));
  EXPECT_EQ(k[160], 0.0f);
  EXPECT_EQ(positions.size(), 316u);
  for (const V3& p : positions) {
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LE(p.x, 40.0f);
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 30.0f);
    EXPECT_EQ(p.z, 0.0f);
  }
}
}  // namespace
