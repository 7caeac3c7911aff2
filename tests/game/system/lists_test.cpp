/*
 * Tests a priority queue kept in guest memory as a binary heap: a record points to two parallel
 * arrays, one of values and one of single-precision keys, and slot i of both forms a pair. The
 * fixture wraps the calls, so a test usually creates a list, inserts pairs, checks the raw key
 * array and walks the list until it answers 0. A successful walk removes the root pair, so
 * draining a list leaves it empty. The guest heap logs allocations and frees in order and can be
 * told to fail, which lets the tests check sizes, ownership and clean-up.
 */
#include "game/system/lists.h"

#include <vector>

#include "tests/support/guest_heap.h"
#include "tests/support/guest_test.h"

namespace {
namespace ls = sys::list;

class ListTest : public GuestTest {
 protected:
  GuestHeap heap;
  // Walks write to these two fixed guest words by default, so a test has to read them before the
  // next walk overwrites them.
  static constexpr uint32_t kOutValue = 0x80310000u, kOutKey = 0x80310004u;

  uint32_t create(uint32_t capacity, uint32_t order, uint32_t growable) {
    c.r[3] = capacity;
    c.r[4] = order;
    c.r[5] = growable;  // whole words: only the low bytes count
    return sys::list_create.tail(&c);
  }
  uint32_t insert(uint32_t list, uint32_t value, double key) {
    c.r[3] = list;
    c.r[4] = value;
    c.f[1][0] = key;  // as a double: the list rounds it to single
    return sys::list_insert.tail(&c);
  }
  uint32_t walk(uint32_t list, uint32_t out_value = kOutValue, uint32_t out_key = kOutKey) {
    return sys::list_walk(&c, list, out_value, out_key);
  }
  std::vector<float> keys(uint32_t list) {
    std::vector<float> out;
    for (uint32_t i = 0; i < R32(list + ls::kCount); ++i)
      out.push_back(RF32(R32(list + ls::kKeys) + 4 * i));
    return out;
  }
  // Takes every pair off the list: the values in the order they come out.
  std::vector<uint32_t> drain(uint32_t list) {
    std::vector<uint32_t> out;
    while (walk(list) == 1) out.push_back(R32(kOutValue));
    return out;
  }
};

TEST_F(ListTest, CreateLaysOutTheRecordInCategoryThree) {
  uint32_t list = create(6, 0x101, 0x200);  // only the low bytes are flags
  ASSERT_NE(list, 0u);
  ASSERT_EQ(heap.allocs.size(), 3u);
  EXPECT_EQ(heap.allocs[0].size, ls::kSize);
  EXPECT_EQ(heap.allocs[1].size, 24u);
  EXPECT_EQ(heap.allocs[2].size, 24u);
  for (const auto& b : heap.allocs) EXPECT_EQ(b.category, 3u);
  EXPECT_EQ(list, heap.allocs[0].addr);
  EXPECT_EQ(R32(list + ls::kValues), heap.allocs[1].addr);
  EXPECT_EQ(R32(list + ls::kKeys), heap.allocs[2].addr);
  EXPECT_EQ(R32(list + ls::kCount), 0u);
  EXPECT_EQ(R32(list + ls::kCapacity), 6u);
  EXPECT_EQ(R8(list + ls::kSmallestFirst), 1u);
  EXPECT_EQ(R8(list + ls::kGrowable), 0u);
}

TEST_F(ListTest, CreateFailuresGiveBackWhatWasAllocated) {
  // A capacity of 0 is refused before anything is allocated, even the record.
  EXPECT_EQ(create(0, 1, 1), 0u);
  EXPECT_TRUE(heap.allocs.empty());
  for (int fail_at = 0; fail_at < 3; ++fail_at) {
    SCOPED_TRACE(fail_at);
    heap.allocs.clear();
    heap.frees.clear();
    // The failing index counts from the cleared log, so 0, 1 and 2 hit the record, the values and
    // the keys in turn. Whatever was allocated before the failure has to be freed again.
    heap.fail_from = fail_at;
    EXPECT_EQ(create(4, 1, 0), 0u);
    EXPECT_TRUE(heap.live().empty());
    for (const auto& f : heap.frees) EXPECT_EQ(f.category, 3u);
  }
}

// In the first case 3 goes in under 5 and takes the root, 8 stays below it, and 1 starts in slot
// 3, passes 5 in slot 1 and then 3 in slot 0. The parent of slot i is slot (i - 1) / 2.
TEST_F(ListTest, InsertSiftsUpAndWalkTakesTheBestFirst) {
  struct Case {
    uint32_t order;
    std::vector<float> in;
    std::vector<float> heap_after;  // the key array after all inserts
    std::vector<uint32_t> out;      // values (index into `in`) in walk order
  } cases[] = {
      {1, {5, 3, 8, 1}, {1, 3, 8, 5}, {3, 1, 0, 2}},
      {0, {5, 3, 8, 1}, {8, 3, 5, 1}, {2, 0, 1, 3}},
      {1, {2, 2, 1}, {1, 2, 2}, {2, 0, 1}},  // equal keys do not pass each other on the way up
      {0, {-1, -0.5f, 4, 4, 0}, {4, 4, -0.5f, -1, 0}, {2, 3, 4, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.order);
    uint32_t list = create(8, k.order, 0);
    for (uint32_t i = 0; i < k.in.size(); ++i) EXPECT_EQ(insert(list, i, k.in[i]), 1u);
    EXPECT_EQ(R32(list + ls::kCount), k.in.size());
    EXPECT_EQ(keys(list), k.heap_after);
    EXPECT_EQ(drain(list), k.out);
    EXPECT_EQ(R32(list + ls::kCount), 0u);
  }
}

TEST_F(ListTest, WalkWritesRootPairAndSiftsTheLastDown) {
  uint32_t list = create(8, 1, 0);
  const float in[] = {4, 7, 1, 9, 3, 6};
  for (uint32_t i = 0; i < 6; ++i) insert(list, 100 + i, in[i]);
  put_u32(kOutValue, 0);
  EXPECT_EQ(walk(list), 1u);
  EXPECT_EQ(R32(kOutValue), 102u);
  EXPECT_EQ(RF32(kOutKey), 1.0f);
  // The last pair, key 6, moves to the root and sinks below its smaller child 3. In slot 1 its
  // children are 9 and 7, so it stops there.
  EXPECT_EQ(keys(list), (std::vector<float>{3, 6, 4, 9, 7}));
  // Either output address may be 0.
  EXPECT_EQ(walk(list, 0, kOutKey), 1u);
  EXPECT_EQ(RF32(kOutKey), 3.0f);
  EXPECT_EQ(walk(list, kOutValue, 0), 1u);
  EXPECT_EQ(R32(kOutValue), 100u);
  EXPECT_EQ(R32(list + ls::kCount), 3u);
}

// A list reached through the uncached mirror (the record, or its arrays), or walked into an
// output word inside its own record, keeps the same heap and hands out the same pairs.
TEST_F(ListTest, MirroredRecordsArraysAndOutputsInTheRecordBehaveAlike) {
  const float in[] = {4, 7, 1, 9, 3, 6, 2};
  enum Way { kPlain, kRecordMirrored, kArraysMirrored, kOutputInRecord };
  std::vector<std::vector<float>> heaps;
  std::vector<std::vector<uint32_t>> outs;
  for (Way way : {kPlain, kRecordMirrored, kArraysMirrored, kOutputInRecord}) {
    SCOPED_TRACE(int(way));
    const uint32_t list = create(8, 1, 0);
    if (way == kArraysMirrored) {
      W32(list + ls::kValues, R32(list + ls::kValues) + kUncachedFold);
      W32(list + ls::kKeys, R32(list + ls::kKeys) + kUncachedFold);
    }
    const uint32_t l = way == kRecordMirrored ? list + kUncachedFold : list;
    for (uint32_t i = 0; i < 7; ++i) ASSERT_EQ(insert(l, 100 + i, in[i]), 1u);
    heaps.push_back(keys(way == kArraysMirrored ? l : list));
    std::vector<uint32_t> out;
    // The capacity word as the key output: the walk does not read it again.
    const uint32_t key_out = way == kOutputInRecord ? list + ls::kCapacity : kOutKey;
    while (walk(l, kOutValue, key_out) == 1) out.push_back(R32(kOutValue));
    if (way == kOutputInRecord) {
      // Keys leave smallest first, so the last one written over the capacity is 9, the largest.
      // The inserts have to come before the walks, because an insert needs the capacity that these
      // overwrite.
      EXPECT_EQ(R32(list + ls::kCapacity), f32_bits(9.0f));
    }
    outs.push_back(out);
  }
  EXPECT_EQ(heaps[0], (std::vector<float>{1, 3, 2, 9, 7, 6, 4}));
  EXPECT_EQ(outs[0], (std::vector<uint32_t>{102, 106, 104, 100, 105, 101, 103}));
  for (size_t i = 1; i < heaps.size(); ++i) {
    EXPECT_EQ(heaps[i], heaps[0]);
    EXPECT_EQ(outs[i], outs[0]);
  }
}

TEST_F(ListTest, KeysAreStoredInSinglePrecision) {
  uint32_t list = create(2, 1, 0);
  insert(list, 1, 0.1);
  // 0.1 has no exact binary form, so its double and single values differ, and the raw word
  // 0x3DCCCCCD shows that the key was rounded to single.
  EXPECT_EQ(R32(R32(list + ls::kKeys)), f32_bits(0.1f));
}

TEST_F(ListTest, NullAndEmptyListsAreRefused) {
  // Marker words in both outputs show that a refused walk writes neither of them.
  put_u32(kOutValue, 0x11111111);
  put_u32(kOutKey, 0x22222222);
  EXPECT_EQ(walk(0), 0u);
  uint32_t list = create(2, 1, 0);
  EXPECT_EQ(walk(list), 0u);
  EXPECT_EQ(R32(kOutValue), 0x11111111u);
  EXPECT_EQ(R32(kOutKey), 0x22222222u);
  EXPECT_EQ(insert(0, 1, 1.0), 0u);
  EXPECT_EQ(sys::list_clear(&c, 0u), 0u);
  size_t frees = heap.frees.size();
  sys::list_destroy(&c, 0u);
  EXPECT_EQ(heap.frees.size(), frees);
}

TEST_F(ListTest, AFullListGrowsOnlyWhenGrowable) {
  uint32_t fixed = create(2, 1, 0);
  EXPECT_EQ(insert(fixed, 1, 1.0), 1u);
  EXPECT_EQ(insert(fixed, 2, 2.0), 1u);
  // Key 0.5 would become the root, yet a full fixed list refuses it with count and capacity
  // unchanged.
  EXPECT_EQ(insert(fixed, 3, 0.5), 0u);
  EXPECT_EQ(R32(fixed + ls::kCount), 2u);
  EXPECT_EQ(R32(fixed + ls::kCapacity), 2u);

  uint32_t list = create(2, 1, 1);
  uint32_t old_values = R32(list + ls::kValues), old_keys = R32(list + ls::kKeys);
  insert(list, 10, 3.0);
  insert(list, 11, 2.0);
  heap.frees.clear();
  size_t allocs = heap.allocs.size();
  EXPECT_EQ(insert(list, 12, 1.0), 1u);
  ASSERT_EQ(heap.allocs.size(), allocs + 2);
  // The capacity goes from 2 to 4 entries, so each new array takes 4 * 4 = 16 bytes, values first.
  // The old arrays are freed but the record stays in place, so the list address remains valid.
  EXPECT_EQ(heap.allocs[allocs].size, 16u);
  EXPECT_EQ(heap.allocs[allocs + 1].size, 16u);
  EXPECT_EQ(R32(list + ls::kCapacity), 4u);
  EXPECT_EQ(R32(list + ls::kValues), heap.allocs[allocs].addr);
  EXPECT_EQ(R32(list + ls::kKeys), heap.allocs[allocs + 1].addr);
  ASSERT_EQ(heap.frees.size(), 2u);
  EXPECT_EQ(heap.frees[0].addr, old_values);
  EXPECT_EQ(heap.frees[1].addr, old_keys);
  EXPECT_EQ(drain(list), (std::vector<uint32_t>{12, 11, 10}));

  // A growth that cannot allocate leaves the list as it was.
  uint32_t small = create(1, 1, 1);
  insert(small, 1, 1.0);
  heap.fail_from = int(heap.allocs.size()) + 1;  // the second array fails
  heap.frees.clear();
  EXPECT_EQ(insert(small, 2, 2.0), 0u);
  EXPECT_EQ(R32(small + ls::kCapacity), 1u);
  EXPECT_EQ(R32(small + ls::kCount), 1u);
  ASSERT_EQ(heap.frees.size(), 1u);
  // The failed request is logged too, so the entry second from the end is the values array
  // obtained just before it, and that one is given back.
  EXPECT_EQ(heap.frees[0].addr, heap.allocs[heap.allocs.size() - 2].addr);
}

TEST_F(ListTest, ClearEmptiesAndDestroyFreesKeysValuesThenRecord) {
  uint32_t list = create(4, 0, 0);
  insert(list, 1, 1.0);
  insert(list, 2, 2.0);
  EXPECT_EQ(sys::list_clear(&c, list), 1u);
  EXPECT_EQ(R32(list + ls::kCount), 0u);
  EXPECT_EQ(walk(list), 0u);
  // The array addresses are read before the destroy, which frees the record holding them. The
  // total of three frees below also shows that the clear released nothing.
  uint32_t values = R32(list + ls::kValues), keys_at = R32(list + ls::kKeys);
  sys::list_destroy(&c, list);
  ASSERT_EQ(heap.frees.size(), 3u);
  EXPECT_EQ(heap.frees[0].addr, keys_at);
  EXPECT_EQ(heap.frees[1].addr, values);
  EXPECT_EQ(heap.frees[2].addr, list);
  for (const auto& f : heap.frees) EXPECT_EQ(f.category, 3u);
}

}  // namespace
