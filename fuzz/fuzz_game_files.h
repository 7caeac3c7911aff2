// What the targets of the game files read by the flow and texture code share: a runtime with the
// heaps over arenas like the tests' and the scratch folder as the disc, neighbours stood in at
// their guest addresses for one input, and the checks of the heaps, of the caller's stack frame
// and of the guest ranges nothing may write.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_guest.h"
#include "fuzz/fuzz_target.h"
#include "game/play/players.h"
#include "game/system/files.h"
#include "game/system/memory.h"
#include "runtime/boot_globals.h"
#include "runtime/guest.h"
#include "runtime/table.h"

namespace fuzz_game {
// The arenas, the harness's guest memory below them, the clean runtime (reset: its scratch
// folder's files/ must exist by then) and the heap checks are the system services targets'.
using fuzz_guest::check_heaps;
using fuzz_guest::heap;
using fuzz_guest::kMem1Hi;
using fuzz_guest::kMem1Lo;
using fuzz_guest::kMem2Hi;
using fuzz_guest::kMem2Lo;
using fuzz_guest::kScratch;
using fuzz_guest::reset;

inline void put_str(uint32_t a, const std::string& s) { fuzz_guest::put_guest_str(a, s); }

// Free bytes of every heap, to compare with once everything is given back.
struct HeapLevels {
  uint32_t free[sys::kHeapCount];
  HeapLevels() {
    for (int i = 0; i < sys::kHeapCount; ++i) free[i] = mem_heap_free_bytes(heap(i));
  }
  void check_same(const char* what) const {
    for (int i = 0; i < sys::kHeapCount; ++i)
      FUZZ_CHECK(mem_heap_free_bytes(heap(i)) == free[i],
                 std::string(what) + ": heap " + std::to_string(i) + " did not get all back");
  }
};

// A first open of a missing file, named at `name`, makes the file table, which stays: the heaps
// return to what they hold then.
inline HeapLevels open_file_table(Ctx* c, uint32_t name, const char* missing) {
  put_str(name, missing);
  FUZZ_CHECK(sys::file_load(c, name, 0u) == 0, "a missing file was loaded");
  return HeapLevels();
}

// Both players in play.
inline void players_in_play() {
  namespace pr = play::player_record;
  for (uint32_t p = 0; p < 2; ++p) W32(play::kPlayerTable + p * pr::kSize + pr::kState, 1);
}

// The guest ranges no code under test writes: the page after low memory, the pages around the
// MEM1 arena and after the MEM2 arena, and the caller's part of the stack (from its back chain
// word on, which gets a marker).
struct Untouched {
  explicit Untouched(Ctx* c)
      : c_(c),
        sp_(c->r[1]),
        ranges_{{boot::kLowMemEnd, 0x1000},
                {kMem1Lo - 0x1000, 0x1000},
                {kMem1Hi, 0x1000},
                {kMem2Hi, 0x1000},
                {c->r[1] + 8, kMem1Base + kMem1Size - c->r[1] - 8}},
        low_(boot::kLowMemEnd - kMem1Base) {
    fill_canaries(ranges_);
    W32(sp_, kChainMarker);
    mem_read_block(kMem1Base, low_.data(), uint32_t(low_.size()));
  }
  // Low memory (the boot words) may change only where `allowed` says.
  void check(const char* what, const std::vector<Canary>& allowed = {}) const {
    FUZZ_CHECK(c_->r[1] == sp_, std::string(what) + ": r1 not restored");
    FUZZ_CHECK(R32(sp_) == kChainMarker, std::string(what) + ": the back chain word changed");
    check_canaries(ranges_, what);
    std::vector<uint8_t> now(low_.size());
    mem_read_block(kMem1Base, now.data(), uint32_t(now.size()));
    for (uint32_t i = 0; i < now.size(); ++i) {
      bool ok = now[i] == low_[i];
      for (const Canary& a : allowed) ok = ok || kMem1Base + i - a.addr < a.size;
      FUZZ_CHECK(ok, std::string(what) + ": low memory byte " + std::to_string(i) + " changed");
    }
  }
  static constexpr uint32_t kChainMarker = 0x5EEDF00Du;
  Ctx* c_;
  uint32_t sp_;
  std::vector<Canary> ranges_;
  std::vector<uint8_t> low_;
};

// Host functions stood in at guest addresses for the length of one input (restored after).
class StandIns {
 public:
  void put(uint32_t addr, HostFn fn) { saved_.push_back({addr, fn_override(addr, fn)}); }
  ~StandIns() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) fn_override(it->first, it->second);
  }

 private:
  std::vector<std::pair<uint32_t, HostFn>> saved_;
};
// A neighbour that does nothing.
inline void does_nothing(Ctx*) {}
// A neighbour that returns 0 in r3.
inline void returns_zero(Ctx* c) { c->r[3] = 0; }
}  // namespace fuzz_game
