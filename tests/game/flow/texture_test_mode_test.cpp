/*
 * Steps the texture test mode three times and checks that a step loads twenty textures, releases
 * them in the order loaded, and returns the frame counter as it was before being decremented.
 */
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/test_modes.h"
#include "tests/game/flow/flow_fakes.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

using TextureModeTest = GuestTest;

TEST_F(TextureModeTest, LoadsTwentyNamesReleasesInSlotOrderAndCountsDown) {
  uint32_t next = 100;
  Fake load(draw2d::texture_load, [&](Ctx* t) { t->r[3] = next++; });
  Fake release(draw2d::texture_release);
  put_u32(kTextureTestFrames, 2);
  std::vector<uint32_t> results;
  for (int i = 0; i < 3; ++i) results.push_back(texture_test_mode_step(&c, 1.0f / 60));
  EXPECT_EQ(results, (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_EQ(int32_t(R32(kTextureTestFrames)), -1);
  ASSERT_EQ(load.count(), 60u);
  EXPECT_EQ(load.call(0).arg(0), kTextureTestName0);
  EXPECT_EQ(load.call(1).arg(0), kTextureTestName0);
  EXPECT_EQ(load.call(2).arg(0), kTextureTestName1);
  EXPECT_EQ(load.call(19).arg(0), kTextureTestName16);
  EXPECT_EQ(load.call(0).arg(1), 3u);
  ASSERT_EQ(release.count(), 60u);
  // The load fake hands out 100, 101 and so on, so the first step's releases must name 100 to 119,
  // and the first of them follows the twentieth load.
  for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(release.call(k).arg(0), 100 + k);
  EXPECT_EQ(calls_among({draw2d::texture_load, draw2d::texture_release})[20],
            draw2d::texture_release.addr);
}
}  // namespace
