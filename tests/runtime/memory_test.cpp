/*
 * Checks the guest memory accessors by writing through one width, address or window and reading
 * back through another, so a wrong byte order or address fold shows as a wrong value. The cases
 * share the fixture's guest memory and use fixed addresses in MEM1, MEM2 and the locked cache.
 * Some expect zero in bytes they have not written, so they rely on starting from cleared memory.
 */
#include "runtime/mmio.h"
#include "runtime/runtime.h"
#include "tests/support/guest_test.h"

namespace {
class RuntimeMemoryTest : public GuestTest {};

TEST_F(RuntimeMemoryTest, LoadsAndStoresAreBigEndian) {
  W32(0x80001000, 0x11223344);
  EXPECT_EQ(R8(0x80001000), 0x11);
  EXPECT_EQ(R16(0x80001002), 0x3344);
  W16(0x80001004, 0xABCD);
  // The halfword lands in the upper half of the word; the lower half is still zero.
  EXPECT_EQ(R32(0x80001004), 0xABCD0000u);
  W8(0x80001007, 0x5A);
  EXPECT_EQ(R32(0x80001004), 0xABCD005Au);
  WF32(0x90000010, 1.5f);
  EXPECT_EQ(R32(0x90000010), 0x3FC00000u);
  WF64(0x90000020, -2.0);
  EXPECT_EQ(R32(0x90000020), 0xC0000000u);
  EXPECT_EQ(R32(0x90000024), 0u);
  EXPECT_EQ(RF64(0x90000020), -2.0);
}

TEST_F(RuntimeMemoryTest, UncachedMirrorFoldsOntoCachedMemory) {
  struct Case {
    uint32_t cached, uncached;
  } cases[] = {{kMem1Base, 0xC0000000},
               {0x817FFFFC, 0xC17FFFFC},
               {kMem2Base, 0xD0000000},
               {0x93FFFFFC, 0xD3FFFFFC}};
  for (auto [cached, uncached] : cases) {
    W32(uncached, 0xCAFEF00D);
    EXPECT_EQ(R32(cached), 0xCAFEF00Du) << std::hex << uncached;
    W16(cached, 0x1234);
    EXPECT_EQ(R16(uncached), 0x1234) << std::hex << uncached;
  }
  // The locked cache is not mirrored.
  W32(0xE0000000, 7);
  EXPECT_EQ(R32(0xE0000000), 7u);
  // The locked cache's last word, still zero after the write to its first.
  EXPECT_EQ(R32(0xE000FFFC), 0u);
}

TEST_F(RuntimeMemoryTest, ResetGivesZeroedMemory) {
  W32(0x80003000, 1);
  W32(0x93FFFFF0, 2);
  W32(0xE0000100, 3);
  runtime_reset();
  EXPECT_EQ(R32(0x80003000), 0u);
  EXPECT_EQ(R32(0x93FFFFF0), 0u);
  EXPECT_EQ(R32(0xE0000100), 0u);
}

TEST_F(RuntimeMemoryTest, ValidRangesStayInsideOneWindow) {
  EXPECT_TRUE(mem_valid(kMem1Base, kMem1Size));
  EXPECT_FALSE(mem_valid(kMem1Base, kMem1Size + 1));
  // Ends exactly at 0xC1800000, the mirror's end of MEM1; one byte more would cross it.
  EXPECT_TRUE(mem_valid(0xC17FFFF0, 16));
  EXPECT_FALSE(mem_valid(0x81800000, 1));
  EXPECT_FALSE(mem_valid(0xCC000000, 4));
  EXPECT_TRUE(mem_valid(0xE000FFFF, 1));
  EXPECT_FALSE(mem_valid(0xE0010000, 1));
}

TEST_F(RuntimeMemoryTest, BlockTransfersAndCopies) {
  put_str(0x80002000, "hello, guest");
  EXPECT_EQ(get_str(0x80002000), "hello, guest");
  // A plain ascending byte copy would reread bytes it had just written and give "hehehehguest".
  mem_copy(0x80002002, 0x80002000, 5);  // overlapping, memmove order
  EXPECT_EQ(get_str(0x80002000), "hehelloguest");
  mem_fill(0xC0002000, 'x', 3);  // through the mirror
  EXPECT_EQ(get_str(0x80002000), "xxxelloguest");
  std::vector<uint8_t> bytes = get_bytes(0x80002000, 3);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 'x', 'x'}));
}
// Copies at the edges of the windows, between them and through the mirror, each checked byte
// for byte against the source as it stood, the byte below the destination left alone.
TEST_F(RuntimeMemoryTest, CopiesReachEveryWindowEdge) {
  struct Case {
    const char* what;
    uint32_t dst, src, len;
  };
  // In the mirror case 0xC0001302 folds to 0x80001302, two bytes above the source, so the overlap
  // shows only once addresses are folded.
  const Case cases[] = {
      {"to the last bytes of MEM1", 0x817FFFF4, 0x80001000, 12},
      {"from the last bytes of MEM2", 0x80001100, 0x93FFFFF0, 16},
      {"MEM1 to MEM2", 0x90000010, 0x80001200, 24},
      {"through the mirror, overlapping", 0xC0001302, 0x80001300, 12},
      {"into the locked cache's end", 0xE000FFF8, 0x80001400, 8},
      {"forward overlap in MEM2", 0x90001000, 0x90001004, 20},
      {"12 bytes one word up", 0x80001504, 0x80001500, 12},
      {"12 bytes one word down", 0x80001600, 0x80001604, 12},
      {"6 bytes two up", 0x80001702, 0x80001700, 6},
      {"16 bytes, halves apart", 0x80001800, 0x80001900, 16},
      {"3 bytes one up", 0x80001A01, 0x80001A00, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    W8(k.dst - 1, 0xA5);
    // Steps of 7 stay distinct and below 256 for the longest case (0x40 + 7 * 23 = 225), so a
    // shifted copy cannot match.
    for (uint32_t i = 0; i < k.len; ++i) W8(k.src + i, uint8_t(0x40 + 7 * i));
    // Taken before the copy, which overwrites part of the source when the ranges overlap.
    const std::vector<uint8_t> want = get_bytes(k.src, k.len);
    const uint32_t before = k.dst - 1;
    // Read after the fill, since the byte below may belong to the source: with dst 0x80001504 and
    // src 0x80001500 it is source byte 3, now 0x55 and not 0xA5.
    const uint8_t guard = R8(before);
    mem_copy(k.dst, k.src, k.len);
    EXPECT_EQ(get_bytes(k.dst, k.len), want);
    EXPECT_EQ(R8(before), guard);
  }
}
}  // namespace
