// The block routines: the start-up code's memcpy and memset, the memory module's memmove and
// memcmp.
#include <algorithm>
#include <vector>

#include "tests/sdk/crt/crt_test.h"

namespace {
constexpr uint32_t kA = 0x80300000, kB = 0x80300400;

class MemoryTest : public CrtTest {
 protected:
  int sign(int32_t r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }
};

TEST_F(MemoryTest, MemcpyMemmoveAndMemsetReturnTheDestination) {
  put_str(kA, "0123456789");
  EXPECT_EQ(crt::memcpy(&c, kB, kA, 11u), kB);
  EXPECT_EQ(get_str(kB), "0123456789");
  EXPECT_EQ(crt::memset(&c, kB + 2, 0x17A, 3u), kB + 2);  // only the low byte
  EXPECT_EQ(get_str(kB), "01zzz56789");
  EXPECT_EQ(crt::memcpy(&c, kB, kA, 0u), kB);
  EXPECT_EQ(crt::memset(&c, kB, 0, 0u), kB);
  EXPECT_EQ(get_str(kB), "01zzz56789");
  EXPECT_EQ(crt::memmove(&c, kB + 1, kA, 2u), kB + 1);
  EXPECT_EQ(get_str(kB), "001zz56789");
}

// Fills of every size class (short, the few-kilobyte tables, large), at odd offsets, in both
// memory windows: exactly the n bytes take the value.
TEST_F(MemoryTest, MemsetFillsExactlyItsBytes) {
  constexpr uint32_t kMem2 = 0x90100000;
  for (uint32_t base : {kA, kMem2}) {
    for (uint32_t n : {1u, 31u, 33u, 2047u, 2048u, 2049u, 10240u, 10271u, 65536u, 65537u, 70001u}) {
      for (uint32_t off : {0u, 5u, 8u, 31u, 33u}) {
        SCOPED_TRACE(base);
        SCOPED_TRACE(n);
        SCOPED_TRACE(off);
        const uint32_t d = base + 64 + off;
        mem_fill(base, 0x11, n + 128);
        EXPECT_EQ(crt::memset(&c, d, 0x1AB, n), d);
        std::vector<uint8_t> got = get_bytes(base, n + 128);
        std::vector<uint8_t> want(n + 128, 0x11);
        std::fill(want.begin() + 64 + off, want.begin() + 64 + off + n, 0xAB);
        EXPECT_EQ(got, want);
      }
    }
  }
}

TEST_F(MemoryTest, OverlappingMovesAreSafeBothWays) {
  const struct {
    const char* name;
    void (*move)(Ctx*, uint32_t, uint32_t, uint32_t);
  } moves[] = {
      {"memmove", [](Ctx* c, uint32_t d, uint32_t s, uint32_t n) { crt::memmove(c, d, s, n); }},
      {"memcpy", [](Ctx* c, uint32_t d, uint32_t s, uint32_t n) { crt::memcpy(c, d, s, n); }},
  };
  for (const auto& m : moves) {
    put_str(kA, "abcdefgh");
    m.move(&c, kA + 2, kA, 6u);  // destination above the source: copied backward
    EXPECT_EQ(get_str(kA), "ababcdef") << m.name;
    put_str(kA, "abcdefgh");
    m.move(&c, kA, kA + 2, 6u);
    EXPECT_EQ(get_str(kA), "cdefghgh") << m.name;
  }
}

TEST_F(MemoryTest, CopiesWorkAcrossTheUncachedMirrorAndLargeBlocks) {
  std::vector<uint8_t> block(100000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
  put_bytes(kMem2Base, block);
  // MEM2 to MEM1's uncached mirror.
  crt::memcpy(&c, kUncachedBase + 0x400000u, kMem2Base, uint32_t(block.size()));
  EXPECT_EQ(get_bytes(kMem1Base + 0x400000u, block.size()), block);
}

// In plain memory, and byte by byte through the accessors from the hardware window (whose
// registers read back what was written there): the last byte counts, the one after it not.
TEST_F(MemoryTest, MemoryCompare) {
  constexpr uint32_t kHardware = 0xCC002000;
  for (uint32_t a : {kA, kHardware}) {
    SCOPED_TRACE(a);
    put_bytes(a, {1, 2, 3, 0x80});
    put_bytes(kB, {1, 2, 3, 0x7F});
    EXPECT_EQ(crt::memory_compare(&c, a, kB, 3u), 0);
    EXPECT_EQ(sign(crt::memory_compare(&c, a, kB, 4u)), 1);  // bytes compare unsigned
    EXPECT_EQ(sign(crt::memory_compare(&c, kB, a, 4u)), -1);
    EXPECT_EQ(crt::memory_compare(&c, a, kB, 0u), 0);
  }
}
}  // namespace
