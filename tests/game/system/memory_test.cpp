#include "game/system/memory.h"

#include <random>
#include <set>

#include "game/video/movie_manager.h"
#include "sdk/cache/cache.h"
#include "tests/game/system/system_fixture.h"
#include "tests/support/mem_fakes.h"

namespace {
class MemTest : public SystemTest {
 protected:
  uint32_t alloc(uint32_t size, int32_t cat) { return sys::mem_alloc(&c, size, cat); }
  void free_block(uint32_t p, int32_t cat) { sys::mem_free(&c, p, cat); }
  uint32_t heap(int i) { return R32(sys::kHeapHandles + 4 * uint32_t(i)); }
  uint32_t stat(int32_t cat, uint32_t off) {
    return R32(sys::kMemCategoryStats + uint32_t(cat * int32_t(sys::mem_category_stats::kSize)) +
               off);
  }
  bool in_heap(uint32_t p, int i) {
    uint32_t h = heap(i);
    return p > h && p < R32(h + sys::heap::kEnd);
  }
};

TEST_F(MemTest, CategoriesChooseTheirHeapOverBothArenas) {
  struct Case {
    int32_t cat;
    int heap;
  } cases[] = {{0, sys::kHeapMem1},       {4, sys::kHeapMem1},       {5, sys::kHeapMem1},
               {-1, sys::kHeapMem1},      {11, sys::kHeapMem2Movie}, {12, sys::kHeapMem2Movie},
               {13, sys::kHeapMem2Sound}, {14, sys::kHeapMem2Last},  {15, sys::kHeapMem2Last}};
  for (const Case& k : cases) {
    uint32_t p = alloc(100, k.cat);
    ASSERT_NE(p, 0u) << k.cat;
    EXPECT_TRUE(in_heap(p, k.heap)) << "category " << k.cat << " at " << std::hex << p;
    EXPECT_EQ(p % 4, 0u);
  }
  EXPECT_GE(heap(sys::kHeapMem1), kTestMem1Lo);
  EXPECT_LT(R32(heap(sys::kHeapMem1) + sys::heap::kEnd), kTestMem1Hi + 1);
  EXPECT_GE(heap(sys::kHeapMem2Main), kTestMem2Lo);
  EXPECT_EQ(R32(heap(sys::kHeapMem2Last) + sys::heap::kEnd), kTestMem2Hi);
  // The movie heap is the 30 MiB one; the arenas are taken.
  EXPECT_NEAR(double(R32(heap(sys::kHeapMem2Movie) + sys::heap::kSize)), double(30u << 20), 4096.0);
  EXPECT_EQ(hle_OSGetMEM1ArenaLo(), kTestMem1Hi);
  EXPECT_EQ(hle_OSGetMEM2ArenaLo(), kTestMem2Hi);
  for (int i = 0; i < sys::kHeapCount; ++i) EXPECT_TRUE(mem_heap_check(heap(i)));
}

TEST_F(MemTest, BlocksAreZeroFilledAndDoNotOverlap) {
  uint32_t a = alloc(64, 4);
  mem_fill(a, 0xAB, 64);
  free_block(a, 4);
  uint32_t b = alloc(64, 4);
  EXPECT_EQ(b, a);  // the freed block is reused
  EXPECT_EQ(get_bytes(b, 64), std::vector<uint8_t>(64, 0));
  uint32_t z = sys::mem_calloc(&c, 10, 12, 8);
  ASSERT_NE(z, 0u);
  uint32_t d = alloc(8, 4);
  EXPECT_TRUE(d >= z + 120 || d + 8 <= z);
  // A product past 32 bits is refused at once; one that just fits goes to the allocator,
  // which has no room for it.
  struct Refused {
    uint32_t count, size;
    const char* log;
  } refused[] = {{0x10000, 0x10000, ""},
                 {0xFFFFFFFF, 1, "[mem] no room for 4294967295 bytes of category 4"}};
  for (const Refused& k : refused) {
    LogCapture log;
    EXPECT_EQ(sys::mem_calloc(&c, k.count, k.size, 4), 0u) << k.count;
    const std::string text = log.text();
    if (*k.log)
      EXPECT_EQ(text.rfind(k.log, 0), 0u) << k.count << ": " << text;
    else
      EXPECT_EQ(text, "") << k.count;
  }
}

TEST_F(MemTest, AFreedBlockIsSplitWhenItsRestHoldsTheSmallestBlock) {
  uint32_t a = alloc(64, 4);  // an 80-byte block, kept apart from the free rest by b
  uint32_t b = alloc(64, 4);
  ASSERT_EQ(b, a + 80);
  free_block(a, 4);
  // 32 bytes take a 48-byte block out of the 80: the default alignment needs no front gap.
  EXPECT_EQ(alloc(32, 4), a);
  // The 32 bytes left over are a block of their own, and the smallest request fits it.
  EXPECT_EQ(alloc(16, 4), a + 48);
  EXPECT_TRUE(mem_heap_check(heap(sys::kHeapMem1)));
}

TEST_F(MemTest, AFreed256ByteBlockIsFoundByTheNextRequestOfItsSize) {
  // 240 bytes make a block of 256, the first size past the 16-byte classes.
  uint32_t a = alloc(240, 4);
  uint32_t b = alloc(64, 4);
  ASSERT_EQ(b, a + 256);
  free_block(a, 4);
  EXPECT_EQ(alloc(240, 4), a);
  EXPECT_TRUE(mem_heap_check(heap(sys::kHeapMem1)));
}

TEST_F(MemTest, AlignmentIsKept) {
  for (uint32_t size : {1u, 31u, 32u, 100u, 4000u}) {
    uint32_t p = sys::mem_alloc_align32(&c, size, 11);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(p % 32, 0u) << size;
    alloc(size % 48 + 1, 11);  // stagger the next block
  }
  for (uint32_t align : {64u, 256u, 4096u}) {
    uint32_t p = sys::mem_alloc_aligned(&c, 40, 4, align);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(p % align, 0u) << align;
  }
  EXPECT_TRUE(mem_heap_check(heap(sys::kHeapMem1)));
  EXPECT_TRUE(mem_heap_check(heap(sys::kHeapMem2Movie)));
}

TEST_F(MemTest, StatisticsCountBlocksOfTheCategory) {
  uint32_t a = alloc(100, 7), b = alloc(1000, 7);
  EXPECT_EQ(stat(7, sys::mem_category_stats::kCount), 2u);
  // Bytes in use: what the heap's free size dropped by, headers included.
  uint32_t used = stat(7, sys::mem_category_stats::kBytes);
  EXPECT_GE(used, 1100u);
  EXPECT_LE(used, 1100u + 2 * 48);
  free_block(a, 7);
  EXPECT_EQ(stat(7, sys::mem_category_stats::kCount), 1u);
  free_block(b, 7);
  EXPECT_EQ(stat(7, sys::mem_category_stats::kCount), 0u);
  EXPECT_EQ(stat(7, sys::mem_category_stats::kBytes), 0u);
  // Category -1 keeps no statistics when allocating; its free goes to the running totals.
  uint32_t m = alloc(64, -1);
  EXPECT_EQ(stat(-1, sys::mem_category_stats::kCount), 0u);
  free_block(m, -1);
  EXPECT_EQ(stat(-1, sys::mem_category_stats::kCount), 0xFFFFFFFFu);
}

// A failed allocation answers 0 and leaves the heaps and the category's statistics as they were.
TEST_F(MemTest, ExhaustionAnswersZeroAndCountsNothing) {
  uint32_t h = heap(sys::kHeapMem1);
  (void)alloc(4, 3);
  h = heap(sys::kHeapMem1);
  uint32_t before = mem_heap_free_bytes(h);
  uint32_t bytes = stat(3, sys::mem_category_stats::kBytes);
  EXPECT_EQ(alloc(64u << 20, 3), 0u);  // more than MEM1 and the MEM2 main heap hold
  EXPECT_EQ(stat(3, sys::mem_category_stats::kCount), 1u);
  EXPECT_EQ(stat(3, sys::mem_category_stats::kBytes), bytes);
  EXPECT_EQ(mem_heap_free_bytes(h), before);
  EXPECT_EQ(sys::mem_alloc_align32(&c, 40u << 20, 12), 0u);
  EXPECT_EQ(stat(12, sys::mem_category_stats::kCount), 0u);
  EXPECT_EQ(stat(12, sys::mem_category_stats::kBytes), 0u);
  // Fill the sound heap to the last byte it can give, then one more fails.
  std::vector<uint32_t> blocks;
  while (uint32_t p = alloc(256 * 1024, 13)) blocks.push_back(p);
  EXPECT_GT(blocks.size(), 10u);
  EXPECT_EQ(alloc(256 * 1024, 13), 0u);
  for (uint32_t p : blocks) free_block(p, 13);
  EXPECT_EQ(mem_heap_free_bytes(heap(sys::kHeapMem2Sound)),
            R32(heap(sys::kHeapMem2Sound) + sys::heap::kSize));
  EXPECT_NE(alloc(5u << 20, 13), 0u);  // coalesced again
}

TEST_F(MemTest, LowMemoryRoutinesRunWhenAMem2HeapIsShort) {
  uint32_t hog = 0;
  Fake evict(video::movie_evict_idle, [&](Ctx*) {  // frees what it holds
    if (hog) free_block(hog, 12), hog = 0;
  });
  sys::mem_new(&c, 16);  // heaps exist
  sys::heap_table_register(&c, video::movie_evict_idle.addr);
  hog = alloc(20u << 20, 12);
  ASSERT_NE(hog, 0u);
  EXPECT_NE(alloc(20u << 20, 12), 0u);  // fits only after the routine released the hog
  EXPECT_EQ(evict.count(), 1u);
  EXPECT_EQ(alloc(100, 12) != 0, true);
  EXPECT_EQ(evict.count(), 1u);  // not called when there is room
  EXPECT_EQ(alloc(20u << 20, 4), 0u);
  EXPECT_EQ(evict.count(), 2u);  // MEM1 could not, the MEM2 main heap asked the routines
}

// Every one of the ten routine slots is called, the last one too; the word after them is no
// slot, and a routine address there is never called.
TEST_F(MemTest, TheLowMemoryRoutineInTheLastSlotRuns) {
  uint32_t hog = 0;
  Fake other(0x80100000), past(0x80100040);
  Fake evict(video::movie_evict_idle, [&](Ctx*) {
    if (hog) free_block(hog, 12), hog = 0;
  });
  sys::mem_new(&c, 16);
  for (uint32_t i = 0; i + 1 < sys::kHeapTableSlots; ++i)
    sys::heap_table_register(&c, other.addr());
  sys::heap_table_register(&c, video::movie_evict_idle.addr);
  put_u32(sys::kHeapTable + 4 * sys::kHeapTableSlots, past.addr());
  hog = alloc(20u << 20, 12);
  ASSERT_NE(hog, 0u);
  EXPECT_NE(alloc(20u << 20, 12), 0u);
  EXPECT_EQ(evict.count(), 1u);
  EXPECT_EQ(other.count(), sys::kHeapTableSlots - 1);
  EXPECT_EQ(past.count(), 0u);
}

TEST_F(MemTest, HeapTableTakesTenRoutines) {
  sys::mem_new(&c, 16);
  for (uint32_t i = 0; i < 11; ++i) sys::heap_table_register(&c, 0x80100000 + 4 * i);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(R32(sys::kHeapTable + 4 * i), 0x80100000 + 4 * i);
  EXPECT_EQ(R32(sys::kHeapTable + 40), 0u);  // the eleventh was dropped, nothing written past
}

TEST_F(MemTest, BadFreesAreLoggedAndIgnored) {
  uint32_t a = alloc(100, 4), b = alloc(100, 4);
  uint32_t h = heap(sys::kHeapMem1);
  free_block(a, 4);
  uint32_t free_now = mem_heap_free_bytes(h);
  // The word after the five handles (another counter of the game) holding what looks like a
  // heap handle: a header whose range covers `stray`. It is no heap of the manager's.
  constexpr uint32_t kLookalike = 0x80300000, stray = kLookalike + 0x200;
  put_words(kLookalike, {sys::heap::kMagicWord, kLookalike + 0x100, kLookalike + 0x400});
  put_u32(sys::kHeapHandles + 4 * sys::kHeapCount, kLookalike);
  const std::string outside = "not in any heap", unallocated = "not an allocated block";
  struct Case {
    uint32_t p;
    const char* what;
    std::string log;  // what the line says ("" for no line)
  } cases[] = {{0, "null", ""},
               {a, "double free", unallocated},
               {b + 8, "inside a block", unallocated},
               {0x80001000, "outside every heap", outside},
               {h + 4, "heap header", outside},
               {R32(h + sys::heap::kEnd), "the heap's end", outside},
               {stray, "in the range of the word past the handles", outside}};
  for (const Case& k : cases) {
    LogCapture log;
    free_block(k.p, 4);
    EXPECT_EQ(mem_heap_free_bytes(h), free_now) << k.what;
    EXPECT_TRUE(mem_heap_check(h)) << k.what;
    const std::string text = log.text();
    if (k.log.empty()) {
      EXPECT_EQ(text, "") << k.what;
    } else {
      EXPECT_EQ(text.rfind("[mem] free of", 0), 0u) << k.what << ": " << text;
      EXPECT_NE(text.find(k.log), std::string::npos) << k.what << ": " << text;
    }
  }
  EXPECT_EQ(stat(4, sys::mem_category_stats::kCount), 1u);
  sys::mem_free_alt(&c, b, 4);
  EXPECT_EQ(stat(4, sys::mem_category_stats::kCount), 0u);
  EXPECT_EQ(mem_heap_free_bytes(h), R32(h + sys::heap::kSize));
}

TEST_F(MemTest, RandomTrafficKeepsTheHeapsSound) {
  std::mt19937 rng(1234);
  struct Live {
    uint32_t p, size;
    int32_t cat;
  };
  std::vector<Live> live;
  const int32_t cats[] = {4, 8, 12, 13, 15};
  for (int step = 0; step < 4000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      uint32_t size = rng() % 2 ? rng() % 256 + 1 : rng() % 16384 + 1;
      int32_t cat = cats[rng() % 5];
      uint32_t p = rng() % 4 ? alloc(size, cat) : sys::mem_alloc_align32(&c, size, cat);
      ASSERT_NE(p, 0u);
      W32(p, p);
      if (size > 4) W32(p + ((size - 1) & ~3u), ~p);
      live.push_back({p, size, cat});
    } else {
      size_t i = rng() % live.size();
      Live l = live[i];
      ASSERT_EQ(R32(l.p), l.p) << "block overwritten";
      if (l.size > 4) {
        ASSERT_EQ(R32(l.p + ((l.size - 1) & ~3u)), ~l.p);
      }
      free_block(l.p, l.cat);
      live[i] = live.back();
      live.pop_back();
    }
  }
  for (int i = 0; i < sys::kHeapCount; ++i) ASSERT_TRUE(mem_heap_check(heap(i)));
  for (const Live& l : live) free_block(l.p, l.cat);
  for (int i = 0; i < sys::kHeapCount; ++i)
    EXPECT_EQ(mem_heap_free_bytes(heap(i)), R32(heap(i) + sys::heap::kSize)) << i;
}

TEST_F(MemTest, NewAndDeleteBuildTheHeapsOnFirstUse) {
  EXPECT_EQ(heap(sys::kHeapMem1), 0u);
  // The set-up empties the routine table, up to its last slot, and not the word after it.
  put_u32(sys::kHeapTable + 4 * (sys::kHeapTableSlots - 1), 0x80100000);
  put_u32(sys::kHeapTable + 4 * sys::kHeapTableSlots, 0x80100004);
  uint32_t p = sys::mem_new(&c, 244);
  ASSERT_NE(p, 0u);
  EXPECT_NE(heap(sys::kHeapMem1), 0u);
  EXPECT_EQ(R32(sys::kHeapTable + 4 * (sys::kHeapTableSlots - 1)), 0u);
  EXPECT_EQ(R32(sys::kHeapTable + 4 * sys::kHeapTableSlots), 0x80100004u);
  sys::mem_delete(&c, p);
  sys::mem_delete(&c, 0);
  EXPECT_EQ(mem_heap_free_bytes(heap(sys::kHeapMem1)),
            R32(heap(sys::kHeapMem1) + sys::heap::kSize));
}

TEST_F(MemTest, NoArenaMeansNoMemory) {
  hle_OSSetMEM1ArenaHi(kTestMem1Lo);
  hle_OSSetMEM2ArenaHi(kTestMem2Lo);
  // The set-up writes the handles of the heaps it builds only: a word already in the sound
  // heap's handle stays.
  put_u32(sys::kHeapHandles + 4 * sys::kHeapMem2Sound, 0x80300000);
  EXPECT_EQ(alloc(16, 4), 0u);
  EXPECT_EQ(heap(sys::kHeapMem2Sound), 0x80300000u);
  EXPECT_EQ(hle_OSGetMEM2ArenaLo(), kTestMem2Lo);
  put_u32(sys::kHeapHandles + 4 * sys::kHeapMem2Sound, 0);
  EXPECT_EQ(alloc(16, 12), 0u);
}

// The smallest MEM1 arena that makes a heap: its header and room for four of the smallest
// blocks. The one free block is then taken whole and given back, and the word after the arena
// (with a free-looking size and the bit a block's successor carries) is never touched.
TEST_F(MemTest, TheSmallestHeapIsUsedToItsEnd) {
  constexpr uint32_t kTail = 0x00000062;
  struct Case {
    uint32_t room;  // arena bytes past the heap header
    bool heap;
  } cases[] = {{96, false}, {128, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.room);
    for (int i = 0; i < sys::kHeapCount; ++i) put_u32(sys::kHeapHandles + 4 * uint32_t(i), 0);
    const uint32_t end = kTestMem1Lo + sys::heap::kHeaderSize + k.room;
    hle_OSSetMEM1ArenaLo(kTestMem1Lo);
    hle_OSSetMEM1ArenaHi(end);
    hle_OSSetMEM2ArenaLo(kTestMem2Lo);
    put_words(end, {kTail, 0, 0});
    uint32_t p = alloc(k.room - 16, 4);
    ASSERT_NE(p, 0u);
    uint32_t h = heap(sys::kHeapMem1);
    if (!k.heap) {
      EXPECT_EQ(h, 0u);
      EXPECT_TRUE(in_heap(p, sys::kHeapMem2Main));  // MEM1 has none: the MEM2 main heap serves
      continue;
    }
    ASSERT_EQ(h, kTestMem1Lo);
    const uint32_t start = h + sys::heap::kHeaderSize;
    EXPECT_EQ(p, start + sys::heap::kBlockHeader);
    EXPECT_EQ(mem_heap_free_bytes(h), 0u);
    EXPECT_EQ(R32(end), kTail);
    free_block(p, 4);
    EXPECT_EQ(mem_heap_free_bytes(h), k.room);
    EXPECT_EQ(R32(start), k.room) << "one free block, nothing merged from past the end";
    EXPECT_EQ(R32(end), kTail);
    EXPECT_TRUE(mem_heap_check(h));
  }
}

TEST_F(MemTest, FlagAndCopyWithFlush) {
  for (auto [v, expect] : {std::pair{0u, 0}, {1u, 1}, {0x100u, 1}, {0xFFFFFFFFu, 1}}) {
    sys::mem_set_flag(&c, v);
    EXPECT_EQ(R8(sys::kMemFlagByte), expect) << v;
  }
  put_str(0x80300000, "twelve bytes");
  // Faked to see the order of the two calls.
  Fake copy(crt::memcpy, fake_memcpy_body), flush(cache::DCFlushRange);
  fake_call_order().clear();
  EXPECT_EQ(sys::memcpy_flush(&c, 0x80300100u, 0x80300000u, 12u), 0x80300100u);
  EXPECT_EQ(get_str(0x80300100, 12), "twelve bytes");
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{crt::memcpy, cache::DCFlushRange}));
  EXPECT_EQ(flush.call(0).arg(0), 0x80300100u);
  EXPECT_EQ(flush.call(0).arg(1), 12u);
}

TEST_F(MemTest, HeapPressureMask) {
  put_f32(sys::kPressureOne, 1.0f);
  sys::mem_new(&c, 16);
  uint32_t movie = heap(sys::kHeapMem2Movie);
  uint32_t p = alloc(R32(movie + sys::heap::kSize) / 2, 12);  // movie heap half used
  ASSERT_NE(p, 0u);
  struct Case {
    float movie_limit, last_limit;
    uint32_t mask;
  } cases[] = {{0.9f, 0.9f, 0},
               {0.4f, 0.9f, 1},
               {0.9f, -0.1f, 2},
               {0.4f, -0.1f, 3},
               {0.9f, 0.0f, 0}};  // the empty last heap's 0 used is not over a limit of 0
  for (const Case& k : cases) {
    put_f32(sys::kPressureLimitMovie, k.movie_limit);
    put_f32(sys::kPressureLimitLast, k.last_limit);
    EXPECT_EQ(sys::mem_heap_locked_free(&c), k.mask) << k.movie_limit << " " << k.last_limit;
  }
}
}  // namespace
