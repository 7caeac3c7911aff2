// The DOL's entry point: the console SDK's start-up code is not translated; this stand-in takes
// its place at the entry address read from main.dol's header.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// What the stand-in hands the game: its guest main, and the two small-data bases the game's image
// is linked with, which the start-up code loads into r13 and r2 before it calls main. The runtime
// knows no address of the game but these: program_main sets the entry the program's entry hands
// it (and a test that enters the game sets its own) before entering; runtime_reset clears it, and
// a call made while main is 0 misses.
struct GameEntry {
  uint32_t main = 0;
  uint32_t sda_base = 0;   // r13
  uint32_t sda2_base = 0;  // r2
};
void entry_set_game(const GameEntry& game);
const GameEntry& entry_game();

// Sets up the registers the start-up code leaves for main (r1 = the boot stack, r2 and r13
// the small-data bases, argc = argv = 0) and calls main through the runtime; returns when it does.
void entry_start(Ctx* c);
// Puts entry_start at `entry` (whatever was registered there is replaced).
void entry_install(uint32_t entry);
