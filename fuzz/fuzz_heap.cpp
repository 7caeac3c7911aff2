// The game's heaps under sequences of allocations and frees, bad frees and double frees among
// them, and the name registry under sequences of adds, finds and removes; the input bytes drive
// each sequence.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "game/system/memory.h"
#include "game/system/registry.h"
#include "runtime/guest.h"

namespace {
using namespace fuzz_guest;
namespace st = sys::mem_category_stats;

// Categories tried: the game's, -1 (kept out of the allocation statistics) and some outside
// the statistics' range.
constexpr int32_t kCategories[] = {0, 3, 4, 7, 10, 11, 12, 13, 14, 15, -1, 16, -2, 99};

struct Block {
  uint32_t p, size, block, heap;  // payload, size asked for, block bytes, heap handle
  int32_t category;
};

// The heap holding a payload, and its block's size (header included).
uint32_t heap_of(uint32_t p) {
  for (int i = 0; i < sys::kHeapCount; ++i) {
    uint32_t h = heap(i);
    if (h && p >= R32(h + sys::heap::kStart) && p < R32(h + sys::heap::kEnd)) return h;
  }
  return 0;
}
uint32_t block_size(uint32_t p) { return R32(p - sys::heap::kBlockHeader) & ~15u; }

// The words a live block carries at its ends, to see that no other block overwrites it.
uint32_t mark(uint32_t p) { return p ^ 0x5EEDF00Du; }
void put_marks(const Block& b) {
  if (b.size >= 4) W32(b.p, mark(b.p));
  if (b.size >= 8) W32(b.p + ((b.size - 4) & ~3u), ~mark(b.p));
}
void check_marks(const Block& b) {
  if (b.size >= 4) FUZZ_CHECK(R32(b.p) == mark(b.p), "a live block's first word was overwritten");
  if (b.size >= 8)
    FUZZ_CHECK(R32(b.p + ((b.size - 4) & ~3u)) == ~mark(b.p),
               "a live block's last word was overwritten");
}

// Statistics kept by the allocator, as the model of live blocks and frees says they must be.
struct StatsModel {
  std::map<int32_t, int64_t> count, bytes;
  void alloc(const Block& b) {
    if (b.category < 0 || b.category > sys::kMemCategoryMax) return;
    ++count[b.category];
    bytes[b.category] += b.block;
  }
  void freed(const Block& b, int32_t category) {
    if (category < -1 || category > sys::kMemCategoryMax) return;
    --count[category];
    bytes[category] -= b.block;
  }
  void check() {
    for (int32_t k = -1; k <= sys::kMemCategoryMax; ++k) {
      FUZZ_CHECK(stat(k, st::kCount) == uint32_t(count[k]),
                 "category " + std::to_string(k) + ": count differs from the live blocks");
      FUZZ_CHECK(stat(k, st::kBytes) == uint32_t(bytes[k]),
                 "category " + std::to_string(k) + ": bytes differ from the live blocks");
    }
  }
};
}  // namespace

// Each operation byte's low three bits: 0-3 allocate (mem_alloc, mem_alloc_align32,
// mem_alloc_aligned with an alignment byte, mem_calloc) a size of two bytes (times 64 with bit
// 4) in a category of kCategories; 4 frees a live block (with bit 4 in another category); 5 a
// bad free (inside a block, a freed block again, outside every heap, a heap header, an address
// that is not 16-byte aligned); 6 operator new or delete; 7 mem_free_alt of a live block.
DM_FUZZ_TARGET(heap) {
  Ctx c;
  reset(&c);
  std::vector<Canary> canaries = far_canaries(c);
  fill_canaries(canaries);
  StackWatch stack(&c);
  std::vector<Block> live;
  std::vector<uint32_t> freed;
  StatsModel stats;
  size_t at = 0;
  auto pick = [&](size_t n) { return n ? size_t(take_byte(input, at)) % n : 0; };
  auto category = [&] { return kCategories[pick(std::size(kCategories))]; };
  auto add = [&](uint32_t p, uint32_t size, int32_t cat, uint32_t align) {
    if (!p) return;
    FUZZ_CHECK(p % align == 0, "a block misses its alignment");
    Block b{p, size, block_size(p), heap_of(p), cat};
    FUZZ_CHECK(b.heap != 0, "a block outside every heap");
    FUZZ_CHECK(b.block >= size + sys::heap::kBlockHeader, "a block smaller than asked for");
    FUZZ_CHECK(p - sys::heap::kBlockHeader + b.block <= R32(b.heap + sys::heap::kEnd),
               "a block past its heap's end");
    for (const Block& o : live)
      FUZZ_CHECK(p + size <= o.p - sys::heap::kBlockHeader ||
                     p - sys::heap::kBlockHeader >= o.p - sys::heap::kBlockHeader + o.block,
                 "two live blocks overlap");
    for (uint32_t i = 0; i < std::min<uint32_t>(size, 64); ++i)
      FUZZ_CHECK(R8(p + i) == 0 && R8(p + size - 1 - i) == 0, "a block not zero-filled");
    put_marks(b);
    live.push_back(b);
    freed.erase(std::remove(freed.begin(), freed.end(), p), freed.end());
    stats.alloc(b);
  };
  auto release = [&](size_t i, int32_t cat, bool alt) {
    Block b = live[i];
    check_marks(b);
    if (alt)
      sys::mem_free_alt(&c, b.p, cat);
    else
      sys::mem_free(&c, b.p, cat);
    live.erase(live.begin() + std::ptrdiff_t(i));
    freed.push_back(b.p);
    stats.freed(b, cat);
  };

  while (at < input.size()) {
    uint8_t op = take_byte(input, at);
    switch (op & 7) {
      case 0:
      case 1:
      case 2:
      case 3: {
        uint32_t size = uint32_t(take_byte(input, at)) << 8 | take_byte(input, at);
        if (op & 0x10) size *= 64;
        int32_t cat = category();
        uint32_t align = 4, p = 0;
        if ((op & 7) == 0) {
          p = sys::mem_alloc(&c, size, cat);
        } else if ((op & 7) == 1) {
          p = sys::mem_alloc_align32(&c, size, cat);
          align = 32;
        } else if ((op & 7) == 2) {
          uint32_t a = take_byte(input, at);
          align = a & 0x80 ? 1u << (a % 14) : a;  // a power of two, or any byte
          p = sys::mem_alloc_aligned(&c, size, cat, align);
          if (align == 0 || (align & (align - 1))) align = 4;
        } else {
          uint32_t count = take_byte(input, at);
          p = sys::mem_calloc(&c, count, size / 64 + 1, cat);
          size = count * (size / 64 + 1);
        }
        add(p, size, cat, align);
        break;
      }
      case 4:
        if (!live.empty()) {
          size_t i = pick(live.size());
          release(i, op & 0x10 ? category() : live[i].category, false);
        }
        break;
      case 5: {
        HeapLevels before;
        uint8_t kind = take_byte(input, at);
        uint32_t p = 0;
        switch (kind % 5) {
          case 0:
            if (!live.empty()) p = live[kind / 5 % live.size()].p + 16 * (1 + kind % 3);
            break;
          case 1:
            if (!freed.empty()) p = freed[kind / 5 % freed.size()];
            break;
          case 2:
            p = 0x80001000u + kind;
            break;
          case 3:
            p = heap(kind % sys::kHeapCount) + 4 * (kind / 5 % 8);
            break;
          default:
            if (!live.empty()) p = live[kind / 5 % live.size()].p + 4 * (1 + kind % 3);
            break;
        }
        // An address past a small block can be the next block's payload: that is no bad free.
        bool is_live =
            std::any_of(live.begin(), live.end(), [&](const Block& b) { return b.p == p; });
        if (p && !is_live) {
          sys::mem_free(&c, p, category());
          for (int i = 0; i < sys::kHeapCount; ++i)
            FUZZ_CHECK(mem_heap_free_bytes(heap(i)) == before.free[i], "a bad free changed a heap");
        }
        break;
      }
      case 6:
        if (op & 0x10 || live.empty()) {
          uint32_t size = take_byte(input, at) * 3u;
          add(sys::mem_new(&c, size), size, 0, 4);
        } else {
          size_t i = pick(live.size());
          if (live[i].category == 0) {
            Block b = live[i];
            check_marks(b);
            sys::mem_delete(&c, b.p);
            live.erase(live.begin() + std::ptrdiff_t(i));
            freed.push_back(b.p);
            stats.freed(b, 0);
          }
        }
        break;
      default:
        if (!live.empty()) {
          size_t i = pick(live.size());
          release(i, live[i].category, true);
        }
        break;
    }
    stack.check("a heap call");
  }

  check_heaps("the heap traffic");
  stats.check();
  // What is in use in each heap is what is live.
  for (int i = 0; i < sys::kHeapCount; ++i) {
    uint32_t h = heap(i), in_use = 0;
    for (const Block& b : live)
      if (b.heap == h) in_use += b.block;
    FUZZ_CHECK(R32(h + sys::heap::kSize) - mem_heap_free_bytes(h) == in_use,
               "heap " + std::to_string(i) + ": the bytes in use are not the live blocks'");
  }
  for (const Block& b : live) check_marks(b);
  while (!live.empty()) release(live.size() - 1, live.back().category, false);
  check_heaps("the heap emptied");
  for (int i = 0; i < sys::kHeapCount; ++i)
    FUZZ_CHECK(mem_heap_free_bytes(heap(i)) == R32(heap(i) + sys::heap::kSize),
               "heap " + std::to_string(i) + " is not whole again");
  stats.check();
  check_canaries(canaries, "the heaps");
}
DM_FUZZ_SEEDS(heap) {
  return {
      // Allocations of every kind, frees, a double free, a free in another category, bad frees.
      {0x00, 0x00, 0x40, 2,    0x01, 0x01, 0x00, 5,    0x02, 0x00, 0x30,
       3,    0x86, 0x03, 0x00, 0x10, 4,    7,    0x04, 0x05, 0x06, 0x05,
       0x07, 0x05, 0x08, 0x05, 0x09, 0x14, 0x01, 0x16, 0x20, 0x06, 0x07},
      // Large blocks until the heaps run out, then all freed.
      {0x10, 0xFF, 0xFF, 0,    0x10, 0xFF, 0xFF, 0,    0x10, 0xFF,
       0xFF, 5,    0x10, 0xFF, 0xFF, 6,    0x04, 0x04, 0x04, 0x04},
      // The movie heap and the last heap, aligned.
      {0x02, 0x10, 0x00, 5, 0x8C, 0x11, 0x00, 0x10, 8, 0x02, 0x20, 0x00, 9, 0x07, 0x05},
  };
}

// Input: a capacity byte, then operations: the low two bits add (a name of a length byte and
// that many bytes), find and remove (of a name used before, or a new one); names reach past
// the 127 characters an entry keeps.
DM_FUZZ_TARGET(registry) {
  namespace nr = sys::name_registry;
  namespace nre = sys::name_registry_entry;
  Ctx c;
  reset(&c);
  constexpr uint32_t kKey = kScratch, kOut = kScratch + 0x400;
  std::vector<Canary> canaries = far_canaries(c);
  canaries.push_back({kOut + 4, 0x40});
  fill_canaries(canaries);
  StackWatch stack(&c);
  HeapLevels levels;
  size_t at = 0;
  uint32_t reg = sys::name_registry_create(&c, take_byte(input, at) % 40, 0u);
  FUZZ_CHECK(reg != 0, "no registry");
  // The model: names as an entry keeps them, in order, equal ones in the order added.
  std::vector<std::pair<std::string, uint32_t>> model;
  std::vector<std::string> used;
  uint32_t next_value = 1;
  auto kept = [](const std::string& s) { return s.substr(0, nre::kNameMax); };
  auto name = [&](uint8_t op) {
    if ((op & 4) && !used.empty()) return used[(op >> 3) % used.size()];
    std::vector<uint8_t> bytes = take(input, at, take_byte(input, at));
    std::string s(bytes.begin(), bytes.end());
    std::replace(s.begin(), s.end(), '\0', '_');
    if (op & 0x80) s = std::string(120, 'k') + s;  // long names sharing their start
    used.push_back(s);
    return s;
  };
  while (at < input.size()) {
    uint8_t op = take_byte(input, at);
    std::string key = name(op);
    put_guest_str(kKey, key);
    switch (op & 3) {
      case 0:
      case 1: {
        uint32_t value = next_value++;
        uint8_t r = sys::name_registry_add(&c, reg, kKey, value);
        FUZZ_CHECK(r == 1, "add failed with room in the heap");
        auto pos = std::upper_bound(
            model.begin(), model.end(), kept(key),
            [](const std::string& k, const std::pair<std::string, uint32_t>& e) {
              return std::lexicographical_compare(
                  k.begin(), k.end(), e.first.begin(), e.first.end(),
                  [](char x, char y) { return uint8_t(x) < uint8_t(y); });  // as strcmp
            });
        model.insert(pos, {kept(key), value});
        break;
      }
      case 2: {
        W32(kOut, 0xEEEEEEEEu);
        uint8_t r = sys::name_registry_find(&c, reg, kKey, kOut);
        auto hit = std::find_if(model.begin(), model.end(),
                                [&](const auto& e) { return e.first == kept(key); });
        FUZZ_CHECK(r == (hit != model.end() ? 1 : 0), "find disagrees with what was added");
        FUZZ_CHECK(R32(kOut) == (hit != model.end() ? hit->second : 0xEEEEEEEEu), "found value");
        break;
      }
      default: {
        uint32_t r = sys::name_registry_remove(&c, reg, kKey);
        auto hit = std::find_if(model.begin(), model.end(),
                                [&](const auto& e) { return e.first == kept(key); });
        FUZZ_CHECK(r == (hit != model.end() ? 1u : 0u), "remove disagrees with what was added");
        if (hit != model.end()) model.erase(hit);
        break;
      }
    }
    stack.check("a registry call");
  }
  FUZZ_CHECK(R32(reg + nr::kCount) == model.size(), "entry count");
  FUZZ_CHECK(R32(reg + nr::kCapacity) >= model.size(), "capacity");
  for (uint32_t i = 0; i < model.size(); ++i) {
    uint32_t e = R32(R32(reg + nr::kEntries) + 4 * i);
    FUZZ_CHECK(crt_strnlen(e + nre::kName, nre::kNameMax + 1) <= nre::kNameMax,
               "an entry's name is not terminated");
    FUZZ_CHECK(crt_read_str(e + nre::kName) == model[i].first, "entries out of order");
    FUZZ_CHECK(R32(e + nre::kValue) == model[i].second, "an entry's value");
  }
  check_heaps("the registry");
  sys::name_registry_destroy(&c, reg);
  levels.check_same("the destroyed registry");
  check_canaries(canaries, "the registry");
}
DM_FUZZ_SEEDS(registry) {
  auto op = [](std::vector<uint8_t>& v, uint8_t code, const std::string& s) {
    v.push_back(code);
    if (!(code & 4)) {
      v.push_back(uint8_t(s.size()));
      v.insert(v.end(), s.begin(), s.end());
    }
  };
  std::vector<uint8_t> a = {2};
  for (const char* n : {"tex_b", "tex_a", "tex_c", "tex_a", "z"}) op(a, 0, n);
  op(a, 0x06, "");  // find a name used before
  op(a, 0x0F, "");  // remove one
  op(a, 0x02, "absent");
  std::vector<uint8_t> b = {1};
  op(b, 0x80, std::string(20, 'x'));  // 140 characters
  op(b, 0x80, std::string(20, 'y'));  // the same first 127
  op(b, 0x86, "");
  op(b, 0x8B, "");
  op(b, 0x02, std::string(127, 'k'));
  return {a, b};
}
