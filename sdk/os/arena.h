// The console OS's memory arenas: the free ranges of MEM1 and MEM2 that the game's heaps take.
#pragma once
#include <cstdint>

#include "runtime/boot_globals.h"

// Low-memory words that start-up writes and the arena getters start from (the boot block's).
inline constexpr uint32_t kBootMem1ArenaLo = boot::kMem1ArenaLo;
inline constexpr uint32_t kBootMem1ArenaHi = boot::kMem1ArenaHi;
inline constexpr uint32_t kBootMem2ArenaLo = boot::kMem2ArenaLo;
inline constexpr uint32_t kBootMem2ArenaHi = boot::kMem2ArenaHi;

// Takes the arena bounds from the boot globals (OSInit does this).
void os_arena_init();
uint32_t hle_OSGetMEM1ArenaLo();
uint32_t hle_OSGetMEM1ArenaHi();
uint32_t hle_OSGetMEM2ArenaLo();
uint32_t hle_OSGetMEM2ArenaHi();
void hle_OSSetMEM1ArenaLo(uint32_t addr);
void hle_OSSetMEM1ArenaHi(uint32_t addr);
void hle_OSSetMEM2ArenaLo(uint32_t addr);
void hle_OSSetMEM2ArenaHi(uint32_t addr);
