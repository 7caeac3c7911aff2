/*
 * Checks a hit reaction that works in two stages. The hit releases the node's shapes, throws two
 * particle cones and installs a step routine; that step, run on the following frame, sets a flag
 * on the node and removes itself. The fixture lays out the node, mesh and object in guest memory,
 * and recording fakes catch the frees, cones and cues, so a test calls the routine and then reads
 * back both memory and recordings.
 */
#include "game/behaviours/burst_disable.h"

#include <vector>

#include "game/behaviours/object_groups.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/object_pool_b.h"
#include "game/pools/pool_b_camera.h"
#include "game/system/memory.h"
#include "tests/game/behaviours/flight_reaction_fakes.h"

namespace {
using namespace behaviours;
using namespace flight_test;
namespace sn = scene_node;
namespace ms = mesh::mesh_object;
namespace bd = burst_disable_object;

constexpr uint32_t kNode = 0x80500000u, kObject = 0x80500200u, kMesh = 0x80500400u;
constexpr uint32_t kMeshShape = 0x80500700u, kWorldShape = 0x80500780u;

class BurstDisableTest : public FlightReactionTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_pool();
    put_u32(kNode + sn::kMesh, kMesh);
    put_u32(kNode + sn::kFlags, 0x05);
    put_v3(kNode + sn::kPosition, {4, 50, 7});
    // Node minus camera is (3, 70, 4). Its x and z give a horizontal length of 5, which keeps the
    // expected direction at 0.6 and 0.8.
    put_v3(pools::kCameraPosition, {1, -20, 3});
    put_v3(kImgReactionAxis, {0, 1, 0});
    put_u32(kObject + group_object::kHitRoutine, 0x80700000u);
  }
  uint8_t hit() { return burst_disable_hit(&c, kNode, 0x80500600u, 0x80500610u, kObject, 0, 0); }

  Fake free_block{sys::mem_free};
};

TEST_F(BurstDisableTest, HitFreesWhatShapesThereAreAndThrowsTheBurst) {
  struct Case {
    uint32_t mesh_shape, world_shape;
    std::vector<uint32_t> freed;
  };
  for (const Case& k : std::vector<Case>{{kMeshShape, kWorldShape, {kMeshShape, kWorldShape}},
                                         {0, kWorldShape, {kWorldShape}},
                                         {kMeshShape, 0, {kMeshShape}},
                                         {0, 0, {}}}) {
    SCOPED_TRACE(k.freed.size());
    put_u32(kMesh + ms::kShape, k.mesh_shape);
    put_u32(kNode + sn::kBlock, k.world_shape);
    // The recorders run on through all four cases, so a case looks only at entries past these
    // marks.
    const size_t base = free_block.count(), cone_base = parts.seen.size();
    EXPECT_EQ(hit(), 0u);
    std::vector<uint32_t> freed;
    for (size_t i = base; i < free_block.count(); ++i) {
      freed.push_back(free_block.call(i).arg(0));
      EXPECT_EQ(free_block.call(i).arg(1), 4u);
    }
    // The order counts as well: the mesh's shape is freed before the node's.
    EXPECT_EQ(freed, k.freed);
    EXPECT_EQ(R32(kMesh + ms::kShape), 0u);
    EXPECT_EQ(R32(kNode + sn::kBlock), 0u);
    EXPECT_EQ(R32(kObject + group_object::kHitRoutine), 0u);
    EXPECT_EQ(R32(kObject + group_object::kStepRoutine), burst_disable_step.addr);
    EXPECT_EQ(RF32(kObject + bd::kHeight), 50.0f);
    EXPECT_EQ(RF32(kObject + bd::kHitValue), K(kImgReactionHalf));
    // (3, 70, 4) with y replaced by the zero: (3, 0, 4) / 5.
    EXPECT_EQ(get_v3(kObject + bd::kDirection), (V3{0.6f, 0.0f, 0.8f}));
    const V3 pos = {4, 50, 7}, up = {0, 1, 0};
    const std::vector<Cone> expect = {{8, 0, pos, up, 60, K(kImgLiftSpeed), K(kImgReactionOne)},
                                      {6, 0, pos, up, 40, K(kImgBlastSpeed), K(kImgSwingDuration)}};
    EXPECT_EQ(std::vector<Cone>(parts.seen.begin() + long(cone_base), parts.seen.end()), expect);
    EXPECT_EQ(cues.names().back(), kCueBlast);
    EXPECT_TRUE(cues.all_in_bank());
    EXPECT_EQ(R32(kNode + sn::kFlags), 0x05u);  // the flag waits for the next frame
  }
  // One cue per hit, including the hit that had no shape to free.
  EXPECT_EQ(cues.play.count(), 4u);
}

TEST_F(BurstDisableTest, TheNextFrameSetsTheIdleFlagOnceAndRemovesTheRoutine) {
  // With both shape words zero the hit frees nothing, which leaves the flag and the step routine
  // to follow.
  put_u32(kMesh + ms::kShape, 0);
  put_u32(kNode + sn::kBlock, 0);
  hit();
  burst_disable_step(&c, kNode, kObject, 0.5f);
  // The flag is ORed in, so the bits of 0x05 must survive.
  EXPECT_EQ(R32(kNode + sn::kFlags), 0x05u | sn::kFlagSkipped);
  EXPECT_EQ(R32(kObject + group_object::kStepRoutine), 0u);
  EXPECT_EQ(parts.seen.size(), 2u);  // the step throws nothing
}
}  // namespace
