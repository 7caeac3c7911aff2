/*
 * Covers an effect that runs only while some top corner of a mesh's box is on screen. Init loads
 * the effect and reduces the vertices to four top corners and a top centre, stored relative to the
 * node. Each step adds the node's world position to the corners, projects them and compares the
 * outcome with a running flag: it starts the effect when a corner comes into view and stops it by
 * its stored handle when none is left. Release unloads it. The camera is an identity matrix here,
 * so screen coordinates can be read straight from the world points.
 */
#include "game/behaviours/top_corners_effect.h"

#include "game/behaviours/object_groups.h"
#include "game/behaviours/reaction_data.h"
#include "game/effects/effect_hooks.h"
#include "game/effects/texture_effect.h"
#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/mesh/mesh_objects.h"
#include "tests/game/behaviours/reaction_fakes.h"
#include "tests/support/guest_test.h"
#include "tests/support/vecmat.h"

namespace {
using namespace behaviours;
using namespace reaction_test;
namespace sn = scene_node;
namespace tc = top_corners_object;
namespace mo = mesh::mesh_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kVertices = 0x80500600u;
constexpr uint32_t kScreen = math::kMainCamera + math::camera_record::kWorldToScreen;
constexpr float kWidth = 640, kHeight = 480;

class TopCornersEffectTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kImgReactionZero, 0.0f);
    put_f32(kImgSwingDuration, 1.5f);
    put_f32(kImgReactionHalf, 0.5f);
    // The searches for the lowest and highest values start from opposite extremes, so the first
    // ordinary vertex replaces both.
    put_f32(kImgCornerLowStart, 1e6f);
    put_f32(kImgCornerHighStart, -1e6f);
    put_f32(flow::kViewWidth, kWidth);
    put_f32(flow::kViewHeight, kHeight);
    vecmat::put_m44(kScreen, vecmat::kIdentity44);  // screen point = world point
    put_u32(kNode + sn::kMesh, kMesh);
    // With the node at (100, 100, 5), an offset of (-100, -100, -5) lands exactly on the screen's
    // origin at depth 0.
    put_v3(kNode + sn::kWorldPosition, {100, 100, 5});
  }
  // All four corners at one offset from the node point, the top centre at another.
  void corners(V3 offset) {
    // Corners are packed as three floats, 12 bytes apart.
    for (uint32_t k = 0; k < tc::kCornerCount; ++k) put_v3(kObject + tc::kCorners + 12 * k, offset);
  }
  vecmat::VectorFakes vec;
  vecmat::MatrixFakes mtx;
  Fake load{effects::texture_effect_load};
  Fake release{effects::texture_effect_release};
  // The default handle, 11, lies within the range that the step is willing to stop.
  Fake spawn{effects::texture_effect_spawn, [](Ctx* c) { c->r[3] = 11; }};
  Fake stop{effects::texture_effect_stop};
};

TEST_F(TopCornersEffectTest, InitKeepsTheTopOfTheMeshBox) {
  put_u16(kMesh + mo::kVertexCount, 3);
  put_u32(kMesh + mo::kVertices, kVertices);
  put_floats(kVertices, {-1, 5, 2, 3, -7, -4, 1, 2, 6});
  top_corners_effect_init(&c, kNode, kObject);
  EXPECT_EQ(load.count(), 1u);
  // x runs from -1 to 3 and z from -4 to 6, so the middle is (1, 1); the height is the maximum, 5,
  // not the middle of -7 and 5.
  EXPECT_EQ(get_v3(kObject + tc::kTopCentre), (V3{1, 5, 1}));
  // The corners are stored with x as the slower index: low x with low z, low x with high z, then
  // the same for high x.
  EXPECT_EQ(get_v3(kObject + tc::kCorners), (V3{-1, 5, -4}));
  EXPECT_EQ(get_v3(kObject + tc::kCorners + 12), (V3{-1, 5, 6}));
  EXPECT_EQ(get_v3(kObject + tc::kCorners + 24), (V3{3, 5, -4}));
  EXPECT_EQ(get_v3(kObject + tc::kCorners + 36), (V3{3, 5, 6}));
  // No vertices: the starting extremes stay.
  put_u16(kMesh + mo::kVertexCount, 0);
  top_corners_effect_init(&c, kNode, kObject);
  EXPECT_EQ(get_v3(kObject + tc::kCorners), (V3{1e6f, -1e6f, 1e6f}));
  EXPECT_EQ(get_v3(kObject + tc::kCorners + 36), (V3{-1e6f, -1e6f, -1e6f}));
  // Only a vertex beyond a start replaces it: with both starts +0, a vertex at -0 leaves every
  // extreme +0.
  put_f32(kImgCornerLowStart, 0.0f);
  put_f32(kImgCornerHighStart, 0.0f);
  put_u16(kMesh + mo::kVertexCount, 1);
  put_floats(kVertices, {-0.0f, -0.0f, -0.0f});
  top_corners_effect_init(&c, kNode, kObject);
  // Bits are compared because -0 and +0 are equal as floats.
  for (uint32_t k = 0; k < tc::kCornerCount; ++k)
    EXPECT_EQ(vecmat::v3_bits(kObject + tc::kCorners + 12 * k), (vecmat::Bits3{0, 0, 0})) << k;
}

TEST_F(TopCornersEffectTest, ACornerOnTheScreenEdgesCountsAsVisible) {
  struct Case {
    V3 offset;
    bool visible;
  };
  // All limits are inclusive. 540 + 100 = 640 is still visible and 541 + 100 = 641 isn't; likewise
  // 0 counts and -1 doesn't, for x, y and depth.
  for (const Case& k :
       {Case{{0, 0, 0}, true}, Case{{-100, -100, -5}, true},
        Case{{kWidth - 100, kHeight - 100, 0}, true}, Case{{kWidth - 99, 0, 0}, false},
        Case{{0, kHeight - 99, 0}, false}, Case{{-101, 0, 0}, false}, Case{{0, -101, 0}, false},
        Case{{0, 0, -6}, false}}) {
    SCOPED_TRACE(k.offset.x * 1000 + k.offset.y * 10 + k.offset.z);
    corners(k.offset);
    // With the flag left at 1 from an earlier case, a visible corner would start nothing.
    put_u8(kObject + tc::kRunning, 0);
    const size_t started = spawn.count();
    top_corners_effect_step(&c, kNode, kObject, 0.0f);
    EXPECT_EQ(spawn.count() - started, k.visible ? 1u : 0u);
    EXPECT_EQ(R8(kObject + tc::kRunning), k.visible ? 1u : 0u);
  }
}

TEST_F(TopCornersEffectTest, TheEffectStartsAtTheTopCentreOnceAndStopsWhenNoCornerShows) {
  corners({0, 0, -6});
  put_v3(kObject + tc::kCorners + 24, {1, 1, 1});  // only corner 3 on screen
  put_v3(kObject + tc::kTopCentre, {0, 0, -50});   // itself behind the view
  top_corners_effect_step(&c, kNode, kObject, 0.0f);
  ASSERT_EQ(spawn.count(), 1u);
  // One visible corner is enough, and the top centre is never tested itself: the effect starts at
  // depth 5 - 50 = -45, behind the view.
  EXPECT_EQ(get_v3(spawn.call(0).arg(0)), (V3{100, 100, -45}));
  EXPECT_EQ(spawn.call(0).farg(0), 1.5);
  EXPECT_EQ(R32(kObject + tc::kHandle), 11u);  // the unaligned word
  // Guest words are big-endian, so the low byte of the handle sits at offset 3.
  EXPECT_EQ(R8(kObject + tc::kHandle + 3), 11u);
  top_corners_effect_step(&c, kNode, kObject, 0.0f);
  // The corner still shows, but the running flag keeps the effect from starting again every frame.
  EXPECT_EQ(spawn.count(), 1u);
  EXPECT_EQ(stop.count(), 0u);
  corners({0, 0, -6});
  top_corners_effect_step(&c, kNode, kObject, 0.0f);
  ASSERT_EQ(stop.count(), 1u);
  EXPECT_EQ(stop.call(0).arg(0), 11u);
  EXPECT_EQ(R8(kObject + tc::kRunning), 0u);
  // The cleared flag makes further hidden frames do nothing, so the same handle isn't stopped
  // twice.
  top_corners_effect_step(&c, kNode, kObject, 0.0f);
  EXPECT_EQ(stop.count(), 1u);
}

// Only a handle of one of the effect's 16 entries is stopped: a failed start left -1.
TEST_F(TopCornersEffectTest, AFailedStartIsNeverStopped) {
  struct Case {
    int32_t handle;
    bool stopped;
  };
  // -1 and 16 lie just outside the accepted handles, 0 and 15 at their ends.
  for (const Case& k : {Case{-1, false}, Case{0, true}, Case{15, true}, Case{16, false}}) {
    SCOPED_TRACE(k.handle);
    spawn.returns(uint32_t(k.handle));
    corners({0, 0, 0});
    put_u8(kObject + tc::kRunning, 0);
    top_corners_effect_step(&c, kNode, kObject, 0.0f);
    EXPECT_EQ(RS32(kObject + tc::kHandle), k.handle);
    // The flag is set even when the start failed, so the step doesn't retry while the corner stays
    // in view.
    EXPECT_EQ(R8(kObject + tc::kRunning), 1u);
    corners({0, 0, -6});
    const size_t stops = stop.count();
    top_corners_effect_step(&c, kNode, kObject, 0.0f);
    ASSERT_EQ(stop.count() - stops, k.stopped ? 1u : 0u);
    if (k.stopped) {
      EXPECT_EQ(int32_t(stop.calls().back().arg(0)), k.handle);
    }
    // The flag is cleared whether or not a stop was made, so the next appearance tries a fresh
    // start.
    EXPECT_EQ(R8(kObject + tc::kRunning), 0u);
  }
}

TEST_F(TopCornersEffectTest, ReleaseUnloadsTheEffect) {
  top_corners_effect_release(&c, kNode, kObject);
  EXPECT_EQ(release.count(), 1u);
  EXPECT_EQ(load.count(), 0u);
}
}  // namespace
