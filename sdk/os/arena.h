// The console OS's memory arenas: the free ranges of MEM1 and MEM2 that the game's heaps take.
#pragma once
#include <cstdint>

#include "runtime/boot_globals.h"

// Takes the arena bounds from the boot block's words boot::kMem1ArenaLo .. boot::kMem2ArenaHi
// (OSInit does this).
void os_arena_init();
uint32_t hle_OSGetMEM1ArenaLo();
uint32_t hle_OSGetMEM1ArenaHi();
uint32_t hle_OSGetMEM2ArenaLo();
uint32_t hle_OSGetMEM2ArenaHi();
void hle_OSSetMEM1ArenaLo(uint32_t addr);
void hle_OSSetMEM1ArenaHi(uint32_t addr);
void hle_OSSetMEM2ArenaLo(uint32_t addr);
void hle_OSSetMEM2ArenaHi(uint32_t addr);
