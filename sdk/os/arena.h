// The console OS's memory arenas: the free ranges of MEM1 and MEM2 that the game's heaps take.
#pragma once
#include <cstdint>

// Low-memory words that start-up writes and the arena getters start from.
inline constexpr uint32_t kBootMem1ArenaLo = 0x80000030u;
inline constexpr uint32_t kBootMem1ArenaHi = 0x80000034u;
inline constexpr uint32_t kBootMem2ArenaLo = 0x80003124u;
inline constexpr uint32_t kBootMem2ArenaHi = 0x80003128u;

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
