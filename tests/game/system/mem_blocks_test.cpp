/*
 * Checks two guest memory helpers: a zero fill that must touch only its range, and a copy step
 * that goes through the flushing copy, tested once with that routine faked and once with the real
 * one.
 */
#include "game/system/mem_blocks.h"

#include <vector>

#include "game/system/memory.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace {
class MemBlocksTest : public GuestTest {};

TEST_F(MemBlocksTest, ZeroFillClearsExactlyTheRange) {
  mem_fill(0x80340000, 0xCC, 32);
  // Nine bytes from offset 4 end at offset 12, one byte into a word, and the 0xCC bytes on both
  // sides would expose an overrun.
  sys::zero_fill(&c, 0x80340004u, 9u);
  std::vector<uint8_t> want(32, 0xCC);
  for (int i = 4; i < 13; ++i) want[i] = 0;
  EXPECT_EQ(get_bytes(0x80340000, 32), want);
}

TEST_F(MemBlocksTest, StepCopiesThroughTheFlushingCopy) {
  Fake flush(sys::memcpy_flush, fake_memcpy_body);
  put_str(0x80300400, "0123456789AB");
  sys::resource_set_step(&c, 0x80300500u, 0x80300400u, 12u);
  EXPECT_EQ(c.r[3], 0x80300500u);  // memcpy_flush's answer, the destination
  EXPECT_EQ(get_str(0x80300500, 12), "0123456789AB");
  ASSERT_EQ(flush.count(), 1u);
  EXPECT_EQ(flush.call(0).arg(0), 0x80300500u);
  EXPECT_EQ(flush.call(0).arg(1), 0x80300400u);
  EXPECT_EQ(flush.call(0).arg(2), 12u);
}

// Through the real memcpy_flush: the C runtime's memcpy, then the data-cache flush.
TEST_F(MemBlocksTest, StepReachesTheCopyAndTheFlush) {
  // Faked to see the order of the two calls.
  Fake copy(crt::memcpy, fake_memcpy_body), flush(cache::DCFlushRange);
  put_str(0x80300400, "0123456789AB");
  sys::resource_set_step(&c, 0x80300500u, 0x80300400u, 12u);
  EXPECT_EQ(c.r[3], 0x80300500u);
  EXPECT_EQ(get_str(0x80300500, 12), "0123456789AB");
  // A flush before the copy could leave the new bytes in the cache, where hardware reading main
  // memory does not see them.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{crt::memcpy, cache::DCFlushRange}));
}
}  // namespace
