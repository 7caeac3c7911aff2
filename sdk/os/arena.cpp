#include "sdk/os/arena.h"

#include "runtime/memory.h"
#include "runtime/runtime.h"

namespace {
uint32_t g_mem1_lo, g_mem1_hi, g_mem2_lo, g_mem2_hi;

// A fresh OS: no bounds until OSInit reads the boot globals.
void arena_reset() { g_mem1_lo = g_mem1_hi = g_mem2_lo = g_mem2_hi = 0; }
}  // namespace

// Fresh state for each test run of the runtime.
static const ResetHook k_reset_arena_reset{&arena_reset};

void os_arena_init() {
  g_mem1_lo = R32(boot::kMem1ArenaLo);
  g_mem1_hi = R32(boot::kMem1ArenaHi);
  g_mem2_lo = R32(boot::kMem2ArenaLo);
  g_mem2_hi = R32(boot::kMem2ArenaHi);
}

uint32_t hle_OSGetMEM1ArenaLo() { return g_mem1_lo; }
uint32_t hle_OSGetMEM1ArenaHi() { return g_mem1_hi; }
uint32_t hle_OSGetMEM2ArenaLo() { return g_mem2_lo; }
uint32_t hle_OSGetMEM2ArenaHi() { return g_mem2_hi; }
void hle_OSSetMEM1ArenaLo(uint32_t addr) { g_mem1_lo = addr; }
void hle_OSSetMEM1ArenaHi(uint32_t addr) { g_mem1_hi = addr; }
void hle_OSSetMEM2ArenaLo(uint32_t addr) { g_mem2_lo = addr; }
void hle_OSSetMEM2ArenaHi(uint32_t addr) { g_mem2_hi = addr; }
