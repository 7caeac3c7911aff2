/*
 * Checks a table that gives equal vectors one shared index: its allocation, the search or append,
 * and the clear. Keys and vectors are parallel arrays, and a short key made from the float bits is
 * compared before the floats themselves. The add tests set up the table's words by hand, so they
 * need no heap.
 */
#include "game/system/weld_tables.h"

#include <limits>
#include <vector>

#include "game/system/memory.h"
#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"
#include "tests/support/mem_fakes.h"

namespace {
namespace wt = sys::weld_table;

class WeldTableTest : public GuestTest {};

TEST_F(WeldTableTest, AllocationAndItsFailures) {
  GuestHeap heap;
  // The low 16 bits are 300, which asks for 300 * 4 = 1200 bytes of keys and 300 * 12 = 3600 of
  // vectors.
  c.r[3] = 0x10000 + 300;  // only the low 16 bits count
  uint32_t t = sys::resource_record_alloc.tail(&c);
  ASSERT_NE(t, 0u);
  ASSERT_EQ(heap.allocs.size(), 3u);
  EXPECT_EQ(heap.allocs[1].size, 1200u);
  EXPECT_EQ(heap.allocs[2].size, 3600u);
  EXPECT_EQ(R32(t + wt::kKeys), heap.allocs[1].addr);
  EXPECT_EQ(R32(t + wt::kVectors), heap.allocs[2].addr);
  EXPECT_EQ(R16(t + wt::kCount), 0u);
  EXPECT_EQ(R16(t + wt::kCapacity), 300u);
  // Fails at the table, the keys and the vectors in turn; blocks already obtained must be freed
  // before the null answer.
  for (int fail_at = 0; fail_at < 3; ++fail_at) {
    SCOPED_TRACE(fail_at);
    heap.allocs.clear();
    heap.frees.clear();
    heap.fail_from = fail_at;
    EXPECT_EQ(sys::resource_record_alloc(&c, 8), 0u);
    EXPECT_TRUE(heap.live().empty());
  }
}

TEST_F(WeldTableTest, AddFindsEqualVectorsOrAppends) {
  Fake flush(sys::memcpy_flush, fake_memcpy_body);
  constexpr uint32_t kTable = 0x80340000, kKeys = 0x80341000, kVecs = 0x80342000, kIn = 0x80343000;
  put_words(kTable, {kKeys, kVecs, 0});
  auto add = [&](float x, float y, float z) -> uint32_t {
    put_floats(kIn, {x, y, z});
    return sys::weld_table_add(&c, kIn, kTable);
  };
  EXPECT_EQ(add(1.0f, 2.0f, 3.0f), 0u);
  // For (1, 2, 3) this is 0xF8000000 | 0 | 0x10 = 0xF8000010; sign bits and low mantissa bits are
  // left out.
  EXPECT_EQ(R32(kKeys), ((0x3F800000u & 0x0FFE0000u) << 4) | ((0x40000000u & 0x0FFE0000u) >> 7) |
                            ((0x40400000u >> 18) & 0x3FFu));
  EXPECT_EQ(get_bytes(kVecs, 12), get_bytes(kIn, 12));
  EXPECT_EQ(add(4.0f, 5.0f, 6.0f), 1u);
  EXPECT_EQ(add(1.0f, 2.0f, 3.0f), 0u);        // found
  EXPECT_EQ(add(1.0f, 2.0f, 3.0000002f), 2u);  // same key, different value
  EXPECT_EQ(R32(kKeys + 8), R32(kKeys));
  EXPECT_EQ(add(-0.0f, 0.0f, 0.0f), 3u);
  EXPECT_EQ(add(0.0f, -0.0f, 0.0f), 3u);  // equal as floats, same key
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(add(nan, 0.0f, 0.0f), 4u);
  EXPECT_EQ(add(nan, 0.0f, 0.0f), 5u);  // NaN never equals itself
  EXPECT_EQ(R16(kTable + wt::kCount), 6u);
  // One copy for each append; the two adds that found their vector copied nothing.
  EXPECT_EQ(flush.count(), 6u);
  EXPECT_EQ(flush.call(1).arg(0), kVecs + 12);
  EXPECT_EQ(flush.call(1).arg(2), 12u);
  sys::weld_table_clear(&c, kTable);
  EXPECT_EQ(R16(kTable + wt::kCount), 0u);
  EXPECT_EQ(add(4.0f, 5.0f, 6.0f), 0u);
  sys::weld_table_clear(&c, 0u);  // a null table is left alone
}
}  // namespace
