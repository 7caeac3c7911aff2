// The game's memory manager.
//
// Five heaps over the console arenas: the MEM1 main heap and four MEM2 heaps (general, sound,
// the 30 MiB movie heap and the last one for the system menus and saves). A category chooses
// its heap; the records live in guest memory:
//
// Heap header (at the heap handle): the record sys::heap in memory.h, its magic, bounds and free
// count, then the free lists' bitmaps and heads.
// Block (16-byte aligned, size a multiple of 16, header included):
//   +0 size | kUsed | kPrevFree; used: +4 signature (kSignature ^ block), payload at +16;
//   free: +4 next free, +8 previous free, last word = size (boundary tag for coalescing).
//
// Free blocks sit in two-level segregated lists (a power-of-two class split in 16), so an
// allocation and a free take a constant number of steps whatever the heap holds.
#include "game/system/memory.h"

#include "runtime/guest.h"
#include "runtime/log.h"
#include "sdk/cache/cache.h"
#include "sdk/crt/crt.h"
#include "sdk/os/arena.h"

namespace {
constexpr uint32_t kUsed = 1, kPrevFree = 2, kSizeMask = ~15u;
constexpr uint32_t kSignature = 0x6D656D21u;
constexpr uint32_t kMinBlock = 32;
constexpr int kFl = sys::heap::kFirstLevels, kSl = sys::heap::kSecondLevels, kSlLog2 = 4;
static_assert(1 << kSlLog2 == kSl);
constexpr uint32_t kSmallLimit = 256;  // below it, one class per 16 bytes
constexpr uint32_t kMovieHeapSize = 30u << 20;

uint32_t heap_handle(int i) { return R32(sys::kHeapHandles + 4 * uint32_t(i)); }

int msb(uint32_t v) { return 31 - __builtin_clz(v); }

void mapping(uint32_t size, int& fl, int& sl) {
  if (size < kSmallLimit) {
    fl = 0;
    sl = int(size >> 4);
    return;
  }
  int m = msb(size);
  fl = m - 7;
  sl = int((size >> (m - kSlLog2)) & (kSl - 1));
  if (fl >= kFl) fl = kFl - 1, sl = kSl - 1;
}

uint32_t head_addr(uint32_t h, int fl, int sl) {
  return h + sys::heap::kListHeads + 4 * uint32_t(fl * kSl + sl);
}

void list_insert(uint32_t h, uint32_t b, uint32_t size) {
  int fl, sl;
  mapping(size, fl, sl);
  uint32_t ha = head_addr(h, fl, sl);
  uint32_t first = R32(ha);
  W32(b + 4, first);
  W32(b + 8, 0);
  if (first) W32(first + 8, b);
  W32(ha, b);
  W32(h + sys::heap::kFirstLevelMap, R32(h + sys::heap::kFirstLevelMap) | (1u << fl));
  uint32_t sm = h + sys::heap::kSecondLevelMaps + 4 * uint32_t(fl);
  W32(sm, R32(sm) | (1u << sl));
}

void list_remove(uint32_t h, uint32_t b, uint32_t size) {
  int fl, sl;
  mapping(size, fl, sl);
  uint32_t next = R32(b + 4), prev = R32(b + 8);
  if (next) W32(next + 8, prev);
  if (prev) {
    W32(prev + 4, next);
    return;
  }
  uint32_t ha = head_addr(h, fl, sl);
  W32(ha, next);
  if (!next) {
    uint32_t sm = h + sys::heap::kSecondLevelMaps + 4 * uint32_t(fl);
    uint32_t bits = R32(sm) & ~(1u << sl);
    W32(sm, bits);
    if (!bits) W32(h + sys::heap::kFirstLevelMap, R32(h + sys::heap::kFirstLevelMap) & ~(1u << fl));
  }
}

// Marks b (of `size`) free, sets its boundary tag and tells the next block.
void make_free(uint32_t h, uint32_t b, uint32_t size, uint32_t prev_free_bit) {
  W32(b, size | prev_free_bit);
  W32(b + size - 4, size);
  uint32_t next = b + size;
  if (next < R32(h + sys::heap::kEnd)) W32(next, R32(next) | kPrevFree);
  list_insert(h, b, size);
}

// A free block of at least `size` bytes, taken off its list; 0 when none.
uint32_t find_block(uint32_t h, uint32_t size) {
  uint32_t rounded = size;
  if (size >= kSmallLimit) rounded += (1u << (msb(size) - kSlLog2)) - 1;
  int fl, sl;
  mapping(rounded, fl, sl);
  if (rounded < size) return 0;  // wrapped
  uint32_t sl_map = R32(h + sys::heap::kSecondLevelMaps + 4 * uint32_t(fl)) & (~0u << sl);
  if (!sl_map) {
    uint32_t fl_map = fl + 1 < kFl ? R32(h + sys::heap::kFirstLevelMap) & (~0u << (fl + 1)) : 0;
    if (!fl_map) return 0;
    fl = __builtin_ctz(fl_map);
    sl_map = R32(h + sys::heap::kSecondLevelMaps + 4 * uint32_t(fl));
  }
  sl = __builtin_ctz(sl_map);
  uint32_t b = R32(head_addr(h, fl, sl));
  uint32_t bsize = R32(b) & kSizeMask;
  if (bsize < size) return 0;  // only the clamped top class can hold smaller blocks
  list_remove(h, b, bsize);
  return b;
}

void set_used(uint32_t b, uint32_t size, uint32_t prev_free_bit) {
  W32(b, size | kUsed | prev_free_bit);
  W32(b + 4, kSignature ^ b);
}

// Allocates `size` payload bytes aligned to `align` (a power of two); returns the payload or 0.
uint32_t heap_alloc(uint32_t h, uint32_t size, uint32_t align) {
  if (!h || size > 0x7FFF0000u) return 0;
  if (align < sys::heap::kBlockHeader) align = sys::heap::kBlockHeader;
  uint32_t need = (sys::heap::kBlockHeader + size + 15) & kSizeMask;
  if (need < kMinBlock) need = kMinBlock;
  uint32_t extra = align > sys::heap::kBlockHeader ? align + kMinBlock : 0;
  uint32_t b = find_block(h, need + extra);
  if (!b) return 0;
  uint32_t bsize = R32(b) & kSizeMask;
  uint32_t flags = R32(b) & kPrevFree;
  uint32_t free_before = R32(h + sys::heap::kFree);
  W32(h + sys::heap::kFree, free_before - bsize);
  if (extra) {
    // Split off a free block in front so that the payload lands on the alignment.
    uint32_t u = (b + sys::heap::kBlockHeader + align - 1) & ~(align - 1);
    uint32_t gap = u - sys::heap::kBlockHeader - b;
    if (gap && gap < kMinBlock) gap += align * ((kMinBlock - gap + align - 1) / align);
    if (gap) {
      make_free(h, b, gap, flags);
      W32(h + sys::heap::kFree, R32(h + sys::heap::kFree) + gap);
      b += gap;
      bsize -= gap;
      flags = kPrevFree;
    }
  }
  uint32_t rest = bsize - need;
  if (rest >= kMinBlock) {
    set_used(b, need, flags);
    make_free(h, b + need, rest, 0);
    W32(h + sys::heap::kFree, R32(h + sys::heap::kFree) + rest);
    bsize = need;
  } else {
    set_used(b, bsize, flags);
    uint32_t next = b + bsize;
    if (next < R32(h + sys::heap::kEnd)) W32(next, R32(next) & ~kPrevFree);
  }
  return b + sys::heap::kBlockHeader;
}

bool heap_contains(uint32_t h, uint32_t p) {
  return h && p >= R32(h + sys::heap::kStart) + sys::heap::kBlockHeader &&
         p < R32(h + sys::heap::kEnd);
}

// Frees a payload; false (nothing changed) when it is not an allocated block of the heap.
bool heap_free(uint32_t h, uint32_t p) {
  uint32_t b = p - sys::heap::kBlockHeader;
  if ((p & 15) != 0) return false;
  uint32_t word = R32(b);
  uint32_t size = word & kSizeMask;
  uint32_t end = R32(h + sys::heap::kEnd);
  if (!(word & kUsed) || R32(b + 4) != (kSignature ^ b) || size < kMinBlock || size > end - b)
    return false;
  W32(h + sys::heap::kFree, R32(h + sys::heap::kFree) + size);
  W32(b + 4, 0);  // the signature goes: a second free of this address is refused
  uint32_t flags = word & kPrevFree;
  uint32_t next = b + size;
  if (next < end && !(R32(next) & kUsed)) {
    uint32_t nsize = R32(next) & kSizeMask;
    list_remove(h, next, nsize);
    size += nsize;
  }
  if (flags) {
    uint32_t psize = R32(b - 4);
    uint32_t prev = b - psize;
    list_remove(h, prev, psize);
    flags = R32(prev) & kPrevFree;
    b = prev;
    size += psize;
  }
  make_free(h, b, size, flags);
  return true;
}

uint32_t heap_create(uint32_t lo, uint32_t hi) {
  uint32_t h = (lo + 31) & ~31u;
  hi &= ~31u;
  if (hi <= h || hi - h < sys::heap::kHeaderSize + 4 * kMinBlock) return 0;
  mem_fill(h, 0, sys::heap::kHeaderSize);
  uint32_t start = h + sys::heap::kHeaderSize;
  W32(h, sys::heap::kMagicWord);
  W32(h + sys::heap::kStart, start);
  W32(h + sys::heap::kEnd, hi);
  W32(h + sys::heap::kSize, hi - start);
  W32(h + sys::heap::kFree, hi - start);
  make_free(h, start, hi - start, 0);
  return h;
}

uint32_t stats_record(int32_t category) {
  if (category < -1 || category > sys::kMemCategoryMax) return 0;
  return sys::kMemCategoryStats + uint32_t(category * int32_t(sys::mem_category_stats::kSize));
}

// The heap holding `p`, or 0.
uint32_t heap_of(uint32_t p) {
  for (int i = 0; i < sys::kHeapCount; ++i)
    if (heap_contains(heap_handle(i), p)) return heap_handle(i);
  return 0;
}

void call_low_memory_routines(Ctx* c) {
  for (uint32_t i = 0; i < sys::kHeapTableSlots; ++i)
    if (uint32_t fn = R32(sys::kHeapTable + 4 * i)) call(c, fn);
}

// Allocation from the category's heap; a MEM1 category that does not fit goes on to the MEM2
// main heap. A MEM2 heap that is short runs the low-memory routines once and is tried again.
uint32_t alloc_from_heaps(Ctx* c, int32_t category, uint32_t size, uint32_t align,
                          uint32_t& heap_used) {
  int first = mem_category_heap(category);
  for (int i = first; i >= 0; i = (i == sys::kHeapMem1) ? sys::kHeapMem2Main : -1) {
    uint32_t h = heap_handle(i);
    heap_used = h;
    if (!h) continue;
    uint32_t p = heap_alloc(h, size, align);
    if (!p && i != sys::kHeapMem1) {
      call_low_memory_routines(c);
      p = heap_alloc(h, size, align);
    }
    if (p) return p;
    if (i != sys::kHeapMem1) break;
  }
  return 0;
}

// The allocator proper: statistics, then the zero fill over the requested size.
uint32_t mem_alloc_impl(Ctx* c, uint32_t size, int32_t category, uint32_t align) {
  mem_heaps_init(c);
  if (align == 0 || (align & (align - 1))) align = 4;
  uint32_t heap = 0;
  uint32_t p = alloc_from_heaps(c, category, size, align, heap);
  if (!p) {  // nothing is counted: the statistics hold what is live
    log_line("mem", "no room for %u bytes of category %d (heap %08X)", size, category, heap);
    return 0;
  }
  // The heap's free size drops by exactly the block taken, header included.
  if (uint32_t rec = category == -1 ? 0 : stats_record(category)) {
    uint32_t used = R32(p - sys::heap::kBlockHeader) & kSizeMask;
    W32(rec + sys::mem_category_stats::kBytes, R32(rec + sys::mem_category_stats::kBytes) + used);
    W32(rec + sys::mem_category_stats::kCount, R32(rec + sys::mem_category_stats::kCount) + 1);
  }
  crt::memset(c, p, 0, size);
  return p;
}

void mem_free_impl(uint32_t p, int32_t category) {
  if (!p) return;
  uint32_t h = heap_of(p);
  if (!h) {
    log_line("mem", "free of %08X (category %d): not in any heap, ignored", p, category);
    return;
  }
  uint32_t before = R32(h + sys::heap::kFree);
  if (!heap_free(h, p)) {
    log_line("mem", "free of %08X (category %d): not an allocated block, ignored", p, category);
    return;
  }
  uint32_t grew = R32(h + sys::heap::kFree) - before;
  if (uint32_t rec = stats_record(category)) {
    W32(rec + sys::mem_category_stats::kBytes, R32(rec + sys::mem_category_stats::kBytes) - grew);
    W32(rec + sys::mem_category_stats::kCount, R32(rec + sys::mem_category_stats::kCount) - 1);
  }
}
}  // namespace

int mem_category_heap(int32_t category) {
  switch (category) {
    case 11:  // movie frame textures
    case 12:  // movie files and planes
      return sys::kHeapMem2Movie;
    case 13:  // the sound manager and the audio kit
      return sys::kHeapMem2Sound;
    case 14:  // system menu
    case 15:  // system menu resources, remotes, save data
      return sys::kHeapMem2Last;
    default:
      return sys::kHeapMem1;
  }
}

uint32_t mem_heap_free_bytes(uint32_t heap) {
  return heap && R32(heap) == sys::heap::kMagicWord ? R32(heap + sys::heap::kFree) : 0;
}

bool mem_heap_check(uint32_t h) {
  if (!h || R32(h) != sys::heap::kMagicWord) return false;
  uint32_t end = R32(h + sys::heap::kEnd), b = R32(h + sys::heap::kStart), free_sum = 0;
  bool prev_free = false;
  while (b < end) {
    uint32_t w = R32(b), size = w & kSizeMask;
    if (size < kMinBlock || size > end - b || bool(w & kPrevFree) != prev_free) {
      log_line("mem", "heap %08X: bad block at %08X (%08X)", h, b, w);
      return false;
    }
    prev_free = !(w & kUsed);
    if (prev_free) {
      if (R32(b + size - 4) != size) {
        log_line("mem", "heap %08X: bad tag at %08X", h, b);
        return false;
      }
      free_sum += size;
    }
    b += size;
  }
  if (free_sum != R32(h + sys::heap::kFree)) {
    log_line("mem", "heap %08X: free count %u, blocks %u", h, R32(h + sys::heap::kFree), free_sum);
    return false;
  }
  return true;
}

void mem_heaps_init(Ctx* c) {
  (void)c;
  if (heap_handle(sys::kHeapMem1) || heap_handle(sys::kHeapMem2Main)) return;
  for (uint32_t i = 0; i < sys::kHeapTableSlots; ++i) W32(sys::kHeapTable + 4 * i, 0);
  uint32_t m1lo = hle_OSGetMEM1ArenaLo(), m1hi = hle_OSGetMEM1ArenaHi();
  uint32_t m2lo = hle_OSGetMEM2ArenaLo(), m2hi = hle_OSGetMEM2ArenaHi();
  if (m1hi > m1lo) {
    W32(sys::kHeapHandles + 4 * sys::kHeapMem1, heap_create(m1lo, m1hi));
    hle_OSSetMEM1ArenaLo(m1hi);
  }
  if (m2hi > m2lo) {
    // General 8 MiB, sound 6 MiB, movies 30 MiB, the rest last; shrunk in proportion when
    // the arena is smaller than 48 MiB.
    uint64_t total = m2hi - m2lo;
    uint64_t main_sz = 8u << 20, sound_sz = 6u << 20, movie_sz = kMovieHeapSize;
    if (total < (48u << 20)) {
      main_sz = total * 8 / 48, sound_sz = total * 6 / 48, movie_sz = total * 30 / 48;
    }
    uint32_t a = m2lo, b = a + uint32_t(main_sz), s = b + uint32_t(sound_sz),
             m = s + uint32_t(movie_sz);
    W32(sys::kHeapHandles + 4 * sys::kHeapMem2Main, heap_create(a, b));
    W32(sys::kHeapHandles + 4 * sys::kHeapMem2Sound, heap_create(b, s));
    W32(sys::kHeapHandles + 4 * sys::kHeapMem2Movie, heap_create(s, m));
    W32(sys::kHeapHandles + 4 * sys::kHeapMem2Last, heap_create(m, m2hi));
    hle_OSSetMEM2ArenaLo(m2hi);
  }
}

// r3 = routine: stored in the first empty slot of `heap_table`; nothing when all are taken.
GUEST_FN(80049818, 64, sys::heap_table_register) {
  uint32_t fn = c->r[3];
  for (uint32_t i = 0; i < sys::kHeapTableSlots; ++i) {
    if (R32(sys::kHeapTable + 4 * i) == 0) {
      W32(sys::kHeapTable + 4 * i, fn);
      return;
    }
  }
}

// r3 = size, r4 = category: a zero-filled, 4-byte-aligned block, or 0.
GUEST_FN(80049AD0, 36, sys::mem_alloc) {
  c->r[3] = sys::mem_alloc_aligned(c, c->r[3], c->r[4], 4u);
}

// r3 = count, r4 = element size, r5 = category: a zero-filled block of count x size, or 0.
GUEST_FN(80049AF4, 80, sys::mem_calloc) {
  uint64_t total = uint64_t(c->r[3]) * c->r[4];
  if (total > 0xFFFFFFFFull) {
    c->r[3] = 0;
    return;
  }
  c->r[3] = sys::mem_alloc_aligned(c, uint32_t(total), c->r[5], 4u);
}

// r3 = size, r4 = category: a zero-filled, 32-byte-aligned block, or 0.
GUEST_FN(80049B44, 36, sys::mem_alloc_align32) {
  c->r[3] = sys::mem_alloc_aligned(c, c->r[3], c->r[4], 32u);
}

// r3 = block, r4 = category. Freeing 0 does nothing; an address that is no allocated block of a
// heap (a stray pointer, a second free) is logged and left alone.
GUEST_FN(80049B68, 512, sys::mem_free) { mem_free_impl(c->r[3], int32_t(c->r[4])); }

// r3 = size, r4 = category, r5 = alignment (a power of two; others count as 4).
GUEST_FN(80049D68, 528, sys::mem_alloc_aligned) {
  c->r[3] = mem_alloc_impl(c, c->r[3], int32_t(c->r[4]), c->r[5]);
}

// r3 = block, r4 = category: as mem_free (the video kit's free callback).
GUEST_FN(80049F78, 512, sys::mem_free_alt) { mem_free_impl(c->r[3], int32_t(c->r[4])); }

// The game's operator new: r3 = size; builds the heaps on first use; category 0.
GUEST_FN(8004A378, 72, sys::mem_new) {
  mem_heaps_init(c);
  c->r[3] = sys::mem_alloc_aligned(c, c->r[3], 0u, 4u);
}

// The game's operator delete: r3 = block from mem_new (0 does nothing).
GUEST_FN(8004A3C0, 64, sys::mem_delete) { mem_free_impl(c->r[3], 0); }

// r3 = destination, r4 = source, r5 = count: memcpy, then the data-cache flush; returns r3.
// memcpy takes the three argument registers as they stand (the same registers a call with
// them would load), so they are not read and written back. r3 and r5 are read one word each:
// the caller has just stored them one at a time, and the wider load the vectorizer makes of
// r3:r4 and r5:r6 (both going back to r3:r4 for the flush) would wait for those stores.
GUEST_FN(8004A574, 80, sys::memcpy_flush) {
  uint32_t dst = c->r[3], n = c->r[5];
  asm("" : "+r"(dst), "+r"(n));
  crt::memcpy.tail(c);
  cache::DCFlushRange(c, dst, n);
  c->r[3] = dst;
}

// r3 = value: the manager's flag byte becomes 1 when it is non-zero, else 0.
GUEST_FN(8004A5C4, 32, sys::mem_set_flag) { W8(sys::kMemFlagByte, c->r[3] != 0 ? 1 : 0); }

// No arguments: the heap-pressure mask (bit 0 the movie heap, bit 1 the last MEM2 heap).
GUEST_FN(8004A920, 228, sys::mem_heap_locked_free) {
  uint32_t mask = 0;
  struct Watch {
    int heap;
    uint32_t limit;
    uint32_t bit;
  } watches[] = {{sys::kHeapMem2Movie, sys::kPressureLimitMovie, 1},
                 {sys::kHeapMem2Last, sys::kPressureLimitLast, 2}};
  for (const Watch& w : watches) {
    uint32_t h = heap_handle(w.heap);
    if (!h || R32(h) != sys::heap::kMagicWord) continue;
    float ratio = float(R32(h + sys::heap::kFree)) / float(R32(h + sys::heap::kSize));
    float used = RF32(sys::kPressureOne) - ratio;
    if (used > RF32(w.limit)) mask |= w.bit;
  }
  c->r[3] = mask;
}

// Returns with its first argument unchanged.
GUEST_FN(8004AA04, 4, sys::empty_function_c) {}
