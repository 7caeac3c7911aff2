/*
 * Runs one guest routine three times with the texture load and release calls faked, and checks the
 * order of those calls, the handles passed between them and the counter word.
 */
#include "game/flow/game_mode.h"
#include "game/flow/scene_table.h"
#include "tests/game/flow/flow_fakes.h"

void f_80038DF4(Ctx*);

namespace {
constexpr uint32_t kTextureLoad = 0x80037780, kTextureRelease = 0x80038594;

using TextureModeTest = GuestTest;

TEST_F(TextureModeTest, LoadsTwentyNamesReleasesInSlotOrderAndCountsDown) {
  uint32_t next = 100;
  Fake load(kTextureLoad, [&](Ctx* t) { t->r[3] = next++; });
  Fake release(kTextureRelease);
  put_u32(0x80388188, 2);
  std::vector<uint32_t> results;
  for (int i = 0; i < 3; ++i) {
    f_80038DF4(&c);
    results.push_back(c.r[3]);
  }
  // Each call returns the counter as it was before the decrement, so a start of 2 gives 2, 1, 0
  // and leaves -1 in memory.
  EXPECT_EQ(results, (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_EQ(int32_t(R32(0x80388188)), -1);
  ASSERT_EQ(load.count(), 60u);
  EXPECT_EQ(load.call(0).arg(0), 0x80191932u);
  EXPECT_EQ(load.call(1).arg(0), 0x80191932u);
  EXPECT_EQ(load.call(2).arg(0), 0x80191949u);
  EXPECT_EQ(load.call(19).arg(0), 0x80191AA0u);
  EXPECT_EQ(load.call(0).arg(1), 3u);
  ASSERT_EQ(release.count(), 60u);
  for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(release.call(k).arg(0), 100 + k);
  EXPECT_EQ(calls_among({kTextureLoad, kTextureRelease})[20], kTextureRelease);
}
}  // namespace
