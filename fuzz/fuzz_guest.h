// What the targets of the game's system services share: a runtime with the heaps over the
// arenas the system tests use and a disc rooted at the scratch folder, the guest ranges nothing
// may write, and the checks of the caller's stack frame and of the heaps.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "game/system/memory.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "sdk/crt/guest_text.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/arena.h"

namespace fuzz_guest {
// The arenas of the system tests: 12 MiB of MEM1, the first 48 MiB of MEM2.
inline constexpr uint32_t kMem1Lo = 0x80400000u, kMem1Hi = 0x81000000u;
inline constexpr uint32_t kMem2Lo = kMem2Base, kMem2Hi = kMem2Base + (48u << 20);
// Guest memory of the harness (names, formats, destinations): below the MEM1 arena.
inline constexpr uint32_t kScratch = 0x80300000u, kScratchEnd = 0x80400000u;

// Ranges no system service writes: the first page of the image's text, the page below each
// arena and above its end, the caller's part of the stack.
inline std::vector<Canary> far_canaries(const Ctx& c) {
  return {{boot::kLowMemEnd, 0x1000},
          {kMem1Lo - 0x1000, 0x1000},
          {kMem1Hi, 0x1000},
          {kMem2Hi, 0x1000},
          {c.r[1] + 4, 0x81800000u - c.r[1] - 4}};
}

// A clean runtime (fuzz_reset) with the heaps built and the scratch folder as the disc.
inline void reset(Ctx* c) {
  fuzz_reset(c);
  hle_OSSetMEM1ArenaLo(kMem1Lo);
  hle_OSSetMEM1ArenaHi(kMem1Hi);
  hle_OSSetMEM2ArenaLo(kMem2Lo);
  hle_OSSetMEM2ArenaHi(kMem2Hi);
  mem_heaps_init(c);
  dvd_set_root(fuzz_scratch_dir());
}

inline uint32_t heap(int i) { return R32(sys::kHeapHandles + 4 * uint32_t(i)); }
inline uint32_t stat(int32_t category, uint32_t field) {
  return R32(sys::kMemCategoryStats + uint32_t(category * int32_t(sys::mem_category_stats::kSize)) +
             field);
}

// Every heap's block chain and free lists check out.
inline void check_heaps(const char* what) {
  for (int i = 0; i < sys::kHeapCount; ++i)
    FUZZ_CHECK(mem_heap_check(heap(i)), std::string(what) + ": heap " + std::to_string(i));
}

// Free bytes of every heap, to compare with once everything is given back.
struct HeapLevels {
  uint32_t free[sys::kHeapCount];
  uint32_t count4;  // live blocks of category 4 (the file layer's)
  HeapLevels() {
    for (int i = 0; i < sys::kHeapCount; ++i) free[i] = mem_heap_free_bytes(heap(i));
    count4 = stat(4, sys::mem_category_stats::kCount);
  }
  void check_same(const char* what) const {
    for (int i = 0; i < sys::kHeapCount; ++i)
      FUZZ_CHECK(mem_heap_free_bytes(heap(i)) == free[i],
                 std::string(what) + ": heap " + std::to_string(i) + " did not get all back");
    FUZZ_CHECK(stat(4, sys::mem_category_stats::kCount) == count4,
               std::string(what) + ": category 4 count");
  }
};

// The caller's stack pointer and the back chain word at it, which the callee must leave as they
// were; the word gets a marker so that a change shows.
struct StackWatch {
  explicit StackWatch(Ctx* c) : c_(c), r1_(c->r[1]) { W32(r1_, kChainMarker); }
  void check(const char* what) const {
    FUZZ_CHECK(c_->r[1] == r1_, std::string(what) + ": r1 not restored");
    FUZZ_CHECK(R32(r1_) == kChainMarker, std::string(what) + ": back chain word changed");
  }
  static constexpr uint32_t kChainMarker = 0x817FFFC0u;
  Ctx* c_;
  uint32_t r1_;
};

// Bytes of the input from `at`, at most `n` (fewer at its end); `at` moves on.
inline std::vector<uint8_t> take(FuzzInput in, size_t& at, size_t n) {
  size_t k = at < in.size() ? std::min(n, in.size() - at) : 0;
  std::vector<uint8_t> out(in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at + k));
  at += k;
  return out;
}
inline uint8_t take_byte(FuzzInput in, size_t& at) { return at < in.size() ? in[at++] : 0; }
inline std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }
inline void put_bytes_guest(uint32_t a, const std::vector<uint8_t>& bytes) {
  mem_write_block(a, bytes.data(), uint32_t(bytes.size()));
}
// Writes `s` and a terminator.
inline void put_guest_str(uint32_t a, const std::string& s) {
  mem_write_block(a, s.data(), uint32_t(s.size()));
  W8(a + uint32_t(s.size()), 0);
}
}  // namespace fuzz_guest
